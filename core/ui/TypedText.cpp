#include "core/ui/TypedText.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/Window.h"

namespace ui {

namespace {

// The layout, under `layout`, that holds the widget as one of its own items.
QLayout* LayoutHolding(QLayout* layout, const QWidget* w) {
    if (!layout) return nullptr;
    if (layout->indexOf(const_cast<QWidget*>(w)) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* held = LayoutHolding(layout->itemAt(i)->layout(), w)) return held;
    return nullptr;
}

// The label laid out beside the box: the label of its form row, the label
// left of it in a grid row, or the label just before it in a row of boxes.
const QLabel* LaidOutLabel(const QWidget& box) {
    QWidget* parent = box.parentWidget();
    QLayout* layout = parent ? LayoutHolding(parent->layout(), &box) : nullptr;
    if (!layout) return nullptr;
    QWidget* w = const_cast<QWidget*>(&box);
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        return qobject_cast<QLabel*>(form->labelForField(w));
    const int index = layout->indexOf(w);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        QLayoutItem* left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        return left ? qobject_cast<QLabel*>(left->widget()) : nullptr;
    }
    if (qobject_cast<QBoxLayout*>(layout) && index > 0)
        return qobject_cast<QLabel*>(layout->itemAt(index - 1)->widget());
    return nullptr;
}

std::string CaptionOf(const QLabel& label) {
    QString caption = label.text().remove(QLatin1Char('&')).simplified();
    while (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed().toStdString();
}

// Turns back an edit that would put a control character into the box, and
// tells the operator once the box is done with the edit.
class ControlCharacterGuard : public QValidator {
  public:
    ControlCharacterGuard(QLineEdit& line, QWidget& named)
        : QValidator(&line), line_(&line), named_(&named) {}

    State validate(QString& input, int& /*pos*/) const override {
        // Only the operator's own edits: the box has the focus while typing
        // or pasting into it; a text the program sets stays as it is.
        if (!HasControlCharacter(input) || !line_->hasFocus()) return Acceptable;
        QPointer<QWidget> named = named_;
        QMetaObject::invokeMethod(
            named_,
            [named] {
                if (!named) return;
                const std::string caption = CaptionOfBox(*named);
                TellAbout(*named, (caption.empty() ? std::string("This box") : caption) +
                                      ": a control character (such as a NUL or an escape) "
                                      "cannot be typed or pasted here. The box keeps what it "
                                      "held.");
            },
            Qt::QueuedConnection);
        return Invalid;
    }

  private:
    QLineEdit* line_;
    QWidget* named_;
};

}  // namespace

bool HasControlCharacter(const QString& text) {
    for (const QChar ch : text)
        if (ch.category() == QChar::Other_Control) return true;
    return false;
}

void RefuseControlCharacters(QLineEdit& line, QWidget& named) {
    line.setValidator(new ControlCharacterGuard(line, named));
}

std::string CaptionOfBox(const QWidget& box) {
    const QString name = box.objectName();
    // the label named after the box, by the windows' naming
    const QWidget* scope = nullptr;
    for (const QWidget* w = box.parentWidget(); w; w = w->parentWidget()) {
        scope = w;
        if (dynamic_cast<const Window*>(w)) break;
    }
    if (scope && !name.isEmpty())
        for (const QLabel* label : scope->findChildren<QLabel*>())
            if (!label->objectName().compare(QStringLiteral("lbl") + name, Qt::CaseInsensitive))
                if (std::string caption = CaptionOf(*label); !caption.empty()) return caption;
    if (const QLabel* label = LaidOutLabel(box))
        if (std::string caption = CaptionOf(*label); !caption.empty()) return caption;
    // "GrnDate": "Grn Date"
    std::string words;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (i > 0 && c.isUpper() && name.at(i - 1).isLower()) words += ' ';
        words += QString(c).toStdString();
    }
    return words;
}

void TellAbout(const QWidget& control, const std::string& text) {
    const Window* win = nullptr;
    for (const QWidget* w = control.parentWidget(); w && !win; w = w->parentWidget())
        win = dynamic_cast<const Window*>(w);
    if (win)
        win->Prompt().Message(text, Buttons::Ok, Icon::Exclamation, win->Caption());
    else
        DesktopPrompt().Message(text, Buttons::Ok, Icon::Exclamation);
}

}  // namespace ui
