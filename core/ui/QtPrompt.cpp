#include "core/ui/QtPrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace ui {

namespace {

QMessageBox::StandardButtons StandardButtonsOf(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case Buttons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon QtIconOf(Icon i) {
    switch (i) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

Answer AnswerOf(int button, Buttons shown) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Retry:
            return Answer::Retry;
        case QMessageBox::Abort:
            return Answer::Abort;
        case QMessageBox::Ignore:
            return Answer::Ignore;
        default:
            break;
    }
    // Closed with the window's close box: the box's cancelling answer.
    switch (shown) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        default:
            return Answer::Cancel;
    }
}

// Texts come from the counters, the database and the operators: a box shows
// them as they stand, never as a page (headings, links, pictures read from
// this computer's files).
void ShowAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
}

// A box takes the keyboard while it is open. Once it closes, the window it
// was shown over is made the active one again: else, where the platform
// leaves no window active, the keys still reach the control that had them
// but its window's access keys (Alt+N) do not, and the letter is typed into
// the box instead.
class GiveBackActivation {
  public:
    GiveBackActivation() : window_(QApplication::activeWindow()) {}
    GiveBackActivation(const GiveBackActivation&) = delete;
    GiveBackActivation& operator=(const GiveBackActivation&) = delete;
    ~GiveBackActivation() {
        if (window_ && window_->isVisible() && QApplication::activeWindow() != window_)
            window_->activateWindow();
    }

  private:
    QPointer<QWidget> window_;
};

// A message box widens itself for its title; an input box does not, and a
// window manager then cuts the title short in the middle. Room for the
// title, the frame's icon and its three buttons, never wider than the screen.
void WideEnoughForItsTitle(QDialog& dialog) {
    // Window managers draw the title bold, beside an icon and three buttons.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics title(bold);
    int wanted = title.horizontalAdvance(dialog.windowTitle()) + 8 * title.height();
    if (const QScreen* screen = dialog.screen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 3 / 4);
    // The box's layout sets its own limits from what it holds: the typing
    // box is what widens.
    QWidget* box = dialog.findChild<QLineEdit*>();
    if (!box) return;
    const QMargins around = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
    box->setMinimumWidth(std::max(box->minimumWidth(), wanted - around.left() - around.right()));
}

}  // namespace

Answer QtPrompt::Message(const std::string& text, Buttons buttons, Icon icon,
                         const std::string& title) {
    GiveBackActivation back;
    QMessageBox box(QtIconOf(icon), QString::fromStdString(title.empty() ? programTitle_ : title),
                    QString::fromStdString(text), StandardButtonsOf(buttons),
                    QApplication::activeWindow());
    ShowAsPlainText(box);
    return AnswerOf(box.exec(), buttons);
}

Answer QtPrompt::AskDestructive(const std::string& text, Icon icon, const std::string& title) {
    GiveBackActivation back;
    QMessageBox box(QtIconOf(icon), QString::fromStdString(title.empty() ? programTitle_ : title),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    ShowAsPlainText(box);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return AnswerOf(box.exec(), Buttons::YesNo);
}

void QtPrompt::MessageWithDetails(const std::string& text, const std::string& details, Icon icon,
                                  const std::string& title) {
    GiveBackActivation back;
    QMessageBox box(QtIconOf(icon), QString::fromStdString(title.empty() ? programTitle_ : title),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    ShowAsPlainText(box);
    if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
    box.exec();
}

std::string QtPrompt::Input(const std::string& text, const std::string& title,
                            const std::string& defaultText) {
    GiveBackActivation back;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(title.empty() ? programTitle_ : title));
    dialog.setInputMode(QInputDialog::TextInput);
    // The label names the typing box as its buddy: an "&" would be taken
    // for a shortcut's mark and vanish.
    dialog.setLabelText(
        QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(QString::fromStdString(defaultText));
    WideEnoughForItsTitle(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue().toStdString() : std::string();
}

}  // namespace ui
