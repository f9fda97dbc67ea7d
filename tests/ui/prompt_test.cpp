// The desktop's message boxes: the default button of a destructive question
// and the details of a report.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/ui/QtPrompt.h"
#include "fixtures/ShownText.h"
#include "tests/fixtures/Waits.h"

namespace {

// Reads the box that opens next, then closes it with Enter (its default
// button) as a hasty operator would.
struct BoxReader {
    QString defaultText;
    QString detailedText;
    void ReadNext() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (box->defaultButton()) defaultText = box->defaultButton()->text();
            detailedText = box->detailedText();
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->accept();
        });
    }
};

TEST(QtPrompt, ADestructiveQuestionDefaultsToNo) {
    ui::QtPrompt prompt;
    BoxReader reader;
    reader.ReadNext();
    EXPECT_EQ(prompt.AskDestructive("Every row of the rate list will be deleted. Go on?"),
              ui::Answer::No);
    EXPECT_EQ(reader.defaultText.remove('&'), "No");
}

TEST(QtPrompt, DetailsStayBehindTheDetailsButton) {
    ui::QtPrompt prompt;
    BoxReader reader;
    reader.ReadNext();
    prompt.MessageWithDetails("Setting \"8\" finished; 1 of 1 statements failed.",
                              "ALTER TABLE Department ...");
    EXPECT_EQ(reader.detailedText, "ALTER TABLE Department ...");
}

// A counter's message, a database's error or a stored name may hold markup:
// every box shows it as the text it is, never as a page with pictures read
// from this computer's files or links.
TEST(QtPrompt, EveryBoxShowsItsTextAsItStands) {
    const std::string text =
        "<h1>Till 3</h1><img src=\"/etc/hostname\"> <a href=\"http://x\">read</a> & <b>bold</b>";
    struct Box {
        const char* name;
        std::function<void(ui::QtPrompt&)> show;
    };
    const Box boxes[] = {
        {"message", [&](ui::QtPrompt& p) { p.Message(text, ui::Buttons::Ok); }},
        {"question", [&](ui::QtPrompt& p) { p.Message(text, ui::Buttons::YesNo); }},
        {"destructive question", [&](ui::QtPrompt& p) { p.AskDestructive(text); }},
        {"message with details", [&](ui::QtPrompt& p) { p.MessageWithDetails(text, "details"); }},
        {"input box", [&](ui::QtPrompt& p) { p.Input(text); }},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        ui::QtPrompt prompt;
        QString shown;
        bool found = false;
        QTimer::singleShot(0, [&] {
            QWidget* open = QApplication::activeModalWidget();
            if (!open) return;
            QLabel* label = open->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (!label && qobject_cast<QInputDialog*>(open)) label = open->findChild<QLabel*>();
            if (label) {
                found = true;
                shown = fixtures::ShownText(*label);
            }
            if (auto* dialog = qobject_cast<QDialog*>(open)) dialog->reject();
        });
        box.show(prompt);
        ASSERT_TRUE(found);
        EXPECT_EQ(shown.toStdString(), text);
    }
}

}  // namespace

namespace {

// After a box closes, the window it was shown over is the active one again,
// so its buttons' access keys work at once instead of the letter being typed
// into the box that had the keyboard.
TEST(QtPrompt, AfterABoxTheWindowBehindTakesItsAccessKeysAgain) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("&New"), &window);
    button->move(0, 40);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    ui::QtPrompt prompt;
    BoxReader reader;
    reader.ReadNext();
    prompt.Message("Supplier: \"Gold\" is not in the list.");
    EXPECT_TRUE(fixtures::WaitUntil([&] { return QApplication::activeWindow() == &window; }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_N,
                    Qt::AltModifier);
    EXPECT_TRUE(fixtures::WaitUntil([&] { return pressed == 1; }));
    EXPECT_EQ(box->text(), QString());
}

}  // namespace

namespace {

// The title of an input box is read in full in its frame, as a message
// box's is: the box is at least as wide as the title bar needs.
TEST(QtPrompt, AnInputBoxIsWideEnoughForItsTitle) {
    const std::string title = "Back Up Dataabse of the shop, every till and the year";
    ui::QtPrompt prompt;
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        width = dialog->width();
        dialog->reject();
    });
    prompt.Input("Press (Y or y ) to Make Back up", title);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics bar(bold);
    EXPECT_GE(width, bar.horizontalAdvance(QString::fromStdString(title)) + 6 * bar.height());
}

}  // namespace
