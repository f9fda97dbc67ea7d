// A date box takes what the operator types as a text, read once by the
// screen's rule at Enter or when the focus leaves: a text that is no date is
// refused, naming the box; the box keeps its date and shows what was typed,
// and a save asks the window's boxes first. Typed with real key
// presses, so that the box's own key handling runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <memory>
#include <optional>

#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/ui/Controls.h"
#include "core/ui/Keys.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TypedKeys.h"
#include "tests/fixtures/Waits.h"

namespace {

class DateWindow : public core::SessionWindow {
  public:
    explicit DateWindow(core::Session& s) : core::SessionWindow(s) {
        SetCaption("Dates");
        lblBillDate.setGeometry(0, 0, 80, 20);
        BillDate.setGeometry(90, 0, 120, 20);
        DueDate.setGeometry(90, 30, 120, 20);
        txtNext.setGeometry(90, 60, 120, 20);
        BillDate.DateChosen = [this] { ++chosen; };
    }
    ui::Label lblBillDate{this, "lblBillDate", "Invoice Date:"};
    ui::DateBox BillDate{this, "BillDate"};
    ui::DateBox DueDate{this, "DueDate"};
    ui::TextBox txtNext{this, "txtNext"};
    int chosen = 0;
};

class DateBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.prompt = &prompt;
        w = std::make_unique<DateWindow>(session);
        w->Show();
        QApplication::setActiveWindow(w.get());
        w->BillDate.SetValue(kHeld);
        w->DueDate.SetValue(kHeld);
        QApplication::processEvents();
    }
    const QDate kHeld{2026, 1, 10};
    fixtures::ScriptedPrompt prompt;
    core::Session session;
    std::unique_ptr<DateWindow> w;
};

// What the box takes at Enter, typed key by key into a box holding the 10th
// of January 2026.
TEST_F(DateBoxTest, EnterTakesATypedDateOrRefusesItByName) {
    struct Case {
        const char* typed;
        std::optional<QDate> taken;   // nothing: refused
        const char* shown = nullptr;  // as the box shows the typing, when not as typed
    };
    const Case cases[] = {
        {"05/03/2026", QDate(2026, 3, 5)},
        {"04032026", QDate(2026, 3, 4)},  // the separators come by themselves
        {"5/3/2026", QDate(2026, 3, 5)},
        {"5-3-26", QDate(2026, 3, 5)},
        {"07.11.2026", QDate(2026, 11, 7)},
        {"8 Feb 2027", QDate(2027, 2, 8)},
        {"29/02/2028", QDate(2028, 2, 29)},
        {"31/02/2026", std::nullopt},  // no 31st of February, not the 28th
        {"31022026", std::nullopt, "31/02/2026"},
        {"29/02/2027", std::nullopt},
        {"12/13/2026", std::nullopt},  // never read month first
        {"99/99/9999", std::nullopt},
        {"0000", std::nullopt, "00/00"},
        {"5", std::nullopt},
        {"next week", std::nullopt},
        {"05/03/1600", std::nullopt},  // before the first date the box takes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->BillDate.SetValue(kHeld);
        w->chosen = 0;
        prompt.Clear();
        typed::Into(w->BillDate, c.typed);
        ui::PressKey(w->BillDate, ui::kKeyEnter);
        if (c.taken) {
            EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
            EXPECT_EQ(w->BillDate.Value(), *c.taken);
            EXPECT_EQ(w->BillDate.Text(), c.taken->toString("dd/MM/yyyy").toStdString());
            EXPECT_EQ(w->chosen, 1);
            // Enter moves on, as in every box
            EXPECT_TRUE(w->DueDate.hasFocus());
        } else {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().icon, ui::Icon::Exclamation);
            EXPECT_EQ(prompt.Last().text.rfind("Invoice Date: ", 0), 0u) << prompt.Last().text;
            const std::string shown = c.shown ? c.shown : c.typed;
            EXPECT_NE(prompt.Last().text.find(": " + shown + " is "), std::string::npos)
                << prompt.Last().text;
            // The box keeps its date and shows the typing to be mended; a
            // save is refused while it does. Enter goes no further.
            EXPECT_EQ(w->BillDate.Value(), kHeld);
            EXPECT_EQ(w->BillDate.text(), QString::fromStdString(shown));
            EXPECT_EQ(ui::TypedDatesRefusal(*w), prompt.Last().text);
            EXPECT_EQ(w->chosen, 0);
            EXPECT_TRUE(w->BillDate.hasFocus());
        }
    }
}

TEST_F(DateBoxTest, TheRefusalSaysWhatTheBoxTakes) {
    typed::Into(w->BillDate, "31/02/2026");
    ui::PressKey(w->BillDate, ui::kKeyEnter);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Invoice Date: 31/02/2026 is not a date. Type a day the month has, its month and "
              "year.");
    EXPECT_EQ(prompt.Last().title, "Dates");
    prompt.Clear();
    typed::Into(w->BillDate, "05/03/1600");
    ui::PressKey(w->BillDate, ui::kKeyEnter);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Invoice Date: 05/03/1600 is outside the dates this box takes (14/09/1752 to "
              "31/12/9999).");
    // Esc drops the refused typing, so the box may be left quietly.
    ui::PressKey(w->BillDate, ui::kKeyEscape);
    // A box without a label is named by its own name, in words.
    prompt.Clear();
    typed::Into(w->DueDate, "30/02/2026");
    ui::PressKey(w->DueDate, ui::kKeyEnter);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text.rfind("Due Date: 30/02/2026 is not a date", 0), 0u)
        << prompt.Last().text;
}

// Leaving the box reads the typing as Enter does; a refused text brings the
// focus back.
TEST_F(DateBoxTest, LeavingTheBoxTakesOrRefusesTheTyping) {
    typed::Into(w->BillDate, "06/04/2026");
    w->txtNext.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(w->BillDate.Value(), QDate(2026, 4, 6));
    EXPECT_EQ(w->chosen, 1);

    typed::Into(w->BillDate, "06/13/2026");
    w->txtNext.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Invoice Date: 06/13/2026 is not a date. Type a day the month has, its month and "
              "year.");
    EXPECT_EQ(w->BillDate.Value(), QDate(2026, 4, 6));
    EXPECT_EQ(w->BillDate.text(), QStringLiteral("06/13/2026"));
    EXPECT_TRUE(w->BillDate.hasFocus());
    EXPECT_EQ(w->chosen, 1);
}

// 31/04/2026 in a box holding 14/12/2026: refused at Enter, and the box
// neither takes the typed day on the month it held (31/12/2026) nor lets a
// save go on with 14/12/2026. Typing over the selected text mends it.
TEST_F(DateBoxTest, ARefusedDateKeepsTheTypingUntilItIsMended) {
    w->BillDate.SetValue(QDate(2026, 12, 14));
    typed::Into(w->BillDate, "31/04/2026");
    ui::PressKey(w->BillDate, ui::kKeyEnter);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Invoice Date: 31/04/2026 is not a date. Type a day the month has, its month and "
              "year.");
    EXPECT_EQ(w->BillDate.text(), QStringLiteral("31/04/2026"));
    // leaving the box: refused again, and the typing still stands
    w->txtNext.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w->BillDate.text(), QStringLiteral("31/04/2026"));
    EXPECT_EQ(w->BillDate.date(), QDate(2026, 12, 14));
    EXPECT_EQ(w->chosen, 0);
    EXPECT_EQ(ui::TypedDatesRefusal(*w), prompt.Last().text);
    // the focus came back with the typing selected: the keys type it over
    EXPECT_TRUE(fixtures::WaitUntil([&] { return w->BillDate.hasFocus(); }));
    typed::Text(w->BillDate, "30042026");
    EXPECT_EQ(w->BillDate.text(), QStringLiteral("30/04/2026"));
    ui::PressKey(w->BillDate, ui::kKeyEnter);
    EXPECT_EQ(w->BillDate.Value(), QDate(2026, 4, 30));
    EXPECT_EQ(ui::TypedDatesRefusal(*w), "");
}

// Backspace corrects the typing; Esc drops it and the box shows its date.
TEST_F(DateBoxTest, BackspaceAndEscapeEditTheTyping) {
    typed::Into(w->BillDate, "05/03/2027");
    ui::PressKey(w->BillDate, ui::kKeyBack);
    ui::TypeText(w->BillDate, "6");
    EXPECT_EQ(w->BillDate.text(), QStringLiteral("05/03/2026"));
    ui::PressKey(w->BillDate, ui::kKeyEnter);
    EXPECT_EQ(w->BillDate.Value(), QDate(2026, 3, 5));

    typed::Into(w->BillDate, "11/1");
    ui::PressKey(w->BillDate, ui::kKeyEscape);
    EXPECT_EQ(w->BillDate.text(), QStringLiteral("05/03/2026"));
    EXPECT_FALSE(w->BillDate.Typed().has_value());
    EXPECT_EQ(w->BillDate.Value(), QDate(2026, 3, 5));
}

// The program setting a date drops what was typed.
TEST_F(DateBoxTest, ADateSetByTheProgramEndsTheTyping) {
    typed::Into(w->BillDate, "1/2/");
    w->BillDate.SetValue(QDate(2026, 2, 3));
    EXPECT_EQ(w->BillDate.text(), QStringLiteral("03/02/2026"));
    w->txtNext.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(w->BillDate.Value(), QDate(2026, 2, 3));
}

// A window that lays its labels out beside its date boxes, as the report
// windows do, with the boxes' code names unlike their captions.
class LaidOutDates : public core::SessionWindow {
  public:
    explicit LaidOutDates(core::Session& s) : core::SessionWindow(s) {
        SetCaption("Laid out");
        auto* column = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel("From", this), 0, 0);
        grid->addWidget(FDate, 0, 1);
        grid->addWidget(new QLabel("To", this), 0, 2, Qt::AlignRight);
        grid->addWidget(TDate, 0, 3);
        column->addLayout(grid);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("&Expiry:", this));
        row->addWidget(ExpDt);
        column->addLayout(row);
        auto* form = new QFormLayout;
        form->addRow(new QLabel("Post  Date", this), PDate);
        column->addLayout(form);
        column->addWidget(Alone);
    }
    ui::DateBox* FDate = new ui::DateBox(this, "FDate");
    ui::DateBox* TDate = new ui::DateBox(this, "TDate");
    ui::DateBox* ExpDt = new ui::DateBox(this, "ExpDt");
    ui::DateBox* PDate = new ui::DateBox(this, "PDate");
    ui::DateBox* Alone = new ui::DateBox(this, "GrnDate");
};

TEST(DateBoxCaption, TheRefusalNamesTheLabelTheOperatorSees) {
    fixtures::ScriptedPrompt prompt;
    core::Session session;
    session.prompt = &prompt;
    LaidOutDates w(session);
    w.Show();
    QApplication::setActiveWindow(&w);
    struct Case {
        ui::DateBox* box;
        const char* caption;
    };
    for (const Case& c : {Case{w.FDate, "From"}, Case{w.TDate, "To"}, Case{w.ExpDt, "Expiry"},
                          Case{w.PDate, "Post Date"}, Case{w.Alone, "Grn Date"}}) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.box->FieldName(), c.caption);
        prompt.Clear();
        c.box->setFocus();
        typed::Into(*c.box, "31/02/2026");
        ui::PressKey(*c.box, ui::kKeyEnter);
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text,
                  std::string(c.caption) +
                      ": 31/02/2026 is not a date. Type a day the month has, its month and year.");
        ui::PressKey(*c.box, ui::kKeyEscape);
    }
}

}  // namespace
