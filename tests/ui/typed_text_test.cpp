// A control character typed or pasted into a one-line box (a text box or an
// editable list) is refused, naming the box by its caption, and the box
// keeps what it held: such a text would reach SQL as a token the database
// cannot read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <memory>

#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/TypedText.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TypedKeys.h"

namespace {

// A "Search" window holding a text box and an editable list, each beside a label. The refusal
// message must begin with the label's text ("Supplier", "Department"), not the control's name.
class SearchWindow : public core::SessionWindow {
  public:
    explicit SearchWindow(core::Session& s) : core::SessionWindow(s) {
        SetCaption("Search");
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel("Supplier", this), 0, 0);
        grid->addWidget(txtSupplier, 0, 1);
        grid->addWidget(new QLabel("Department", this), 1, 0);
        grid->addWidget(DepartmentID, 1, 1);
        // Each Change is counted, so the test can check that a refused paste raises none.
        txtSupplier->Change = [this] { ++changes; };
    }
    // Default member initializers run before the constructor body, so these boxes exist when the
    // grid adds them.
    ui::TextBox* txtSupplier = new ui::TextBox(this, "txtSupplier");
    ui::DataCombo* DepartmentID = new ui::DataCombo(this, "DepartmentID");
    int changes = 0;
};

TEST(TypedText, AControlCharacterPastedIsRefusedNamingTheBox) {
    fixtures::ScriptedPrompt prompt;
    core::Session session;
    session.prompt = &prompt;
    SearchWindow w(session);
    w.Show();
    // The window is made active, so the focus and key clicks reach the line edits.
    QApplication::setActiveWindow(&w);
    struct Case {
        QLineEdit* line;
        const char* caption;
    };
    // For the list, the paste goes into its editable line.
    for (const Case& c :
         {Case{w.txtSupplier, "Supplier"}, Case{w.DepartmentID->lineEdit(), "Department"}}) {
        SCOPED_TRACE(c.caption);
        c.line->setFocus();
        typed::Into(*c.line, "Dai");
        ASSERT_EQ(c.line->text(), QStringLiteral("Dai"));
        const int changes = w.changes;
        // A NUL in the middle, a lone escape, and a tab between letters. Each paste must be
        // refused whole, leaving "Dai" and not its readable part.
        for (const QString& pasted : {QStringLiteral("ry") + QChar(0) + QStringLiteral("x"),
                                      QStringLiteral("\x1b"), QStringLiteral("a\tb")}) {
            prompt.Clear();
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(c.line, Qt::Key_V, Qt::ControlModifier);
            // Queued events are delivered, so any prompt or change is in before the checks.
            QCoreApplication::processEvents();
            EXPECT_EQ(c.line->text(), QStringLiteral("Dai"));
            // Exactly one prompt per paste, counted from the Clear above.
            ASSERT_EQ(prompt.Count(), 1);
            // rfind with position 0 tests only at the start, so it returns 0 only when the message
            // begins with the caption and ": a control character".
            EXPECT_EQ(prompt.Last().text.rfind(std::string(c.caption) + ": a control character", 0),
                      0u)
                << prompt.Last().text;
            EXPECT_EQ(prompt.Last().title, "Search");
        }
        // Only txtSupplier has a Change handler.
        if (c.line == w.txtSupplier) {
            EXPECT_EQ(w.changes, changes);
        }
        // Plain text pastes as ever.
        prompt.Clear();
        // A space and non-ASCII letters, none of them control characters.
        QApplication::clipboard()->setText(QStringLiteral("ry \u0646\u0642\u062f"));
        QTest::keyClick(c.line, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The paste lands at the cursor after "Dai".
        EXPECT_EQ(c.line->text(), QStringLiteral("Dairy \u0646\u0642\u062f"));
        EXPECT_EQ(prompt.Count(), 0);
    }
    // A text the program sets is its own affair.
    w.txtSupplier->SetText("a\tb");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.txtSupplier->Text(), "a\tb");
    EXPECT_EQ(prompt.Count(), 0);
}

TEST(TypedText, ControlCharacters) {
    EXPECT_TRUE(ui::HasControlCharacter(QString(QChar(0))));
    EXPECT_TRUE(ui::HasControlCharacter(QStringLiteral("a\rb")));
    // U+0085 is a C1 control and counts. Apostrophes, spaces, dots, digits and non-ASCII letters
    // do not.
    EXPECT_TRUE(ui::HasControlCharacter(QString(QChar(0x85))));
    EXPECT_FALSE(ui::HasControlCharacter(QStringLiteral("O'Brien \u0646\u0642\u062f 12.5")));
}

}  // namespace
