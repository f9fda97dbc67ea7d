// The item window driven by the keyboard alone, from the menu to a saved
// item: where the focus stands after each key and where the typed text lands.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>

#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

struct KeyStep {
    const char* keys;  // what the clerk presses, for the failure message
    std::function<void()> press;
    const char* focus;                 // the control holding the focus after it
    std::function<std::string()> box;  // a box whose text is checked, or null
    const char* text;
};

void Walk(const std::vector<KeyStep>& steps) {
    for (const KeyStep& s : steps) {
        SCOPED_TRACE(s.keys);
        s.press();
        EXPECT_EQ(FocusName(), s.focus);
        if (s.box) {
            EXPECT_EQ(s.box(), s.text);
        }
    }
}

TEST(KeyboardItemScreen, FromTheMenuToASavedItemByKeysAlone) {
    DemoScreen screen("kb_item", {reference::RegisterWindows, items::RegisterWindows});
    ActivateMain(*screen.main);
    ChooseMenuItem(*screen.main, "mnuItemManager");
    auto* w = screen.Child<items::frmItemManager>();
    ASSERT_NE(w, nullptr);
    auto text = [](ui::TextBox& b) { return [&b] { return b.Text(); }; };
    // F4 opens a drop-down's list; Down and Enter choose its first row.
    const auto pick = [] {
        Key(Qt::Key_F4);
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
    };
    const QString tea = QString::fromUtf8("شاي أخضر");
    const std::vector<KeyStep> steps = {
        {"(the window opens)", [] {}, "btnNew", nullptr, ""},
        {"Space on New", [] { Key(Qt::Key_Space); }, "UAN", nullptr, ""},
        {"UAN 5012, Enter",
         [] {
             Type("5012");
             Key(Qt::Key_Return);
         },
         "Names", text(w->UAN), "5012"},
        {"name Ali, Enter",
         [] {
             Type("Ali");
             Key(Qt::Key_Return);
         },
         "Description", [w] { return w->Names.Text(); }, "Ali"},
        {"description, Enter",
         [&] {
             Type(tea);
             Key(Qt::Key_Return);
         },
         "CRate", text(w->Description), "شاي أخضر"},
        // "Fix" still holds the 1 that New put there: the description did not land in it.
        {"(Fix untouched)", [] {}, "CRate", text(w->CRate), "1"},
        {"Fix: x, Enter is refused",
         [] {
             Key(Qt::Key_Backspace);
             Type("x");
             Key(Qt::Key_Return);
         },
         "CRate", text(w->CRate), "x"},
        {"Fix: 1, Enter",
         [] {
             Key(Qt::Key_Backspace);
             Type("1");
             Key(Qt::Key_Return);
         },
         "DepartmentId", text(w->CRate), "1"},
        {"F4, Down, Enter: the first department", pick, "DepartmentId", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "CategoryId", nullptr, ""},
        {"F4, Down, Enter: the first category", pick, "CategoryId", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "SectionId", nullptr, ""},
        // the list offers every department's sections: one under Biscuits
        {"a section of Biscuits typed", [] { Type("Sweet Biscuits"); }, "SectionId", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "Cost", nullptr, ""},
        {"cost 40, Enter",
         [] {
             Type("40");
             Key(Qt::Key_Return);
         },
         "MinMarkUp2", text(w->Cost), "40"},
    };
    Walk(steps);
    // The refusal of "x" named the box.
    ASSERT_EQ(screen.prompt.Count(), 1);
    EXPECT_NE(screen.prompt.Last().text.find("Fix takes only 0 or 1"), std::string::npos);

    // Save by its access key; the item is in the catalogue as typed.
    screen.prompt.Clear();
    AccessKey(Qt::Key_S);
    EXPECT_EQ(FocusName(), "btnNew");
    for (const ui::Shown& m : screen.prompt.shown) ADD_FAILURE() << m.text;
    EXPECT_FALSE(w->DepartmentId.Text().empty());
    sql::Recordset r = screen.session.MainConnection->Execute(
        "select Description, CRate, Cost from ITEMS where Description = N'شاي أخضر'");
    ASSERT_FALSE(r.Eof());
    EXPECT_EQ(r.Number("CRate"), 1);
    EXPECT_EQ(r.Number("Cost"), 40);
    SaveShot(*screen.main, "item_window_keys.png");
    screen.main.reset();
    Settle();
}

// Esc acts the same wherever the focus stands: with typed work it asks first.
TEST(KeyboardItemScreen, EscAsksFromEveryBoxOfTheEnterWalk) {
    DemoScreen screen("kb_item_esc", {reference::RegisterWindows, items::RegisterWindows});
    ActivateMain(*screen.main);
    ChooseMenuItem(*screen.main, "mnuItemManager");
    auto* w = screen.Child<items::frmItemManager>();
    ASSERT_NE(w, nullptr);
    Key(Qt::Key_Space);  // New
    Type("77");
    const char* walk[] = {"Names",     "Description", "CRate",      "DepartmentId", "CategoryId",
                          "SectionId", "Cost",        "MinMarkUp2", "MarkPrice",    "Price"};
    Key(Qt::Key_Return);
    for (const char* box : walk) {
        SCOPED_TRACE(box);
        ASSERT_EQ(FocusName(), box);
        screen.prompt.Clear();
        screen.prompt.answers = {ui::Answer::No, ui::Answer::No};  // keep the work
        Key(Qt::Key_Escape);
        EXPECT_EQ(screen.prompt.Count(), 1);
        EXPECT_EQ(FocusName(), box);
        Key(Qt::Key_Escape);  // and again: asks again
        EXPECT_EQ(screen.prompt.Count(), 2);
        EXPECT_EQ(FocusName(), box);
        Key(Qt::Key_Return);
    }
    screen.main.reset();
    Settle();
}

// The rate list filled by Ctrl+Enter in Price or by the Rate List button
// shows: its page comes forward, from whichever page was shown; the keyboard
// stays in Price, and leaves the Rate List button's page for the list's.
TEST(KeyboardItemScreen, TheRateListComesForwardWhenFilled) {
    DemoScreen screen("kb_item_rate_list", {reference::RegisterWindows, items::RegisterWindows});
    ActivateMain(*screen.main);
    sql::Recordset item = screen.session.MainConnection->Execute(
        "select BarCode from ITEMS where BarCode > 100 order by BarCode");
    ASSERT_FALSE(item.Eof());
    const std::string barcode = sql::FormatNumber(item.Number("BarCode"));
    ChooseMenuItem(*screen.main, "mnuItemManager");
    auto* w = screen.Child<items::frmItemManager>();
    ASSERT_NE(w, nullptr);
    AccessKey(Qt::Key_N);
    w->BarCode.SetText(barcode);
    const auto listed = [w, &barcode] {
        for (int r = 0; r < w->ChangeItem.Rows(); ++r)
            if (sql::TrimBlanksAndTabs(w->ChangeItem.CellText(r, "BarCode")) == barcode)
                return true;
        return false;
    };
    struct Case {
        const char* how;
        std::function<void()> press;
        const char* focus;  // where the keyboard is after it
        bool adds;          // the key adds the item to the rate list
    };
    const Case cases[] = {
        {"Ctrl+Enter in Price",
         [w] {
             ASSERT_TRUE(FocusOn(w->Price));
             Key(Qt::Key_Return, Qt::ControlModifier);
         },
         "Price", true},
        {"Enter on Rate List",
         [w] {
             ASSERT_TRUE(FocusOn(w->btnRateList));
             Key(Qt::Key_Return);
         },
         "ChangeItem", false},
    };
    for (const Case& c : cases)
        for (QWidget* shown : {w->pageItems, w->pageHistory, w->pageNewBar}) {
            SCOPED_TRACE(std::string(c.how) + ", from the page " +
                         w->TabList.tabText(w->TabList.indexOf(shown)).toStdString());
            screen.session.MainConnection->Execute(
                c.adds ? std::string("delete from LessTable")
                       : "delete from LessTable; insert into LessTable values(" + barcode + ")");
            w->TabList.setCurrentWidget(shown);
            Settle();
            c.press();
            EXPECT_TRUE(listed()) << "the item is not in the rate list";
            EXPECT_EQ(w->TabList.currentWidget(), w->pageChangeItems)
                << "shown: " << w->TabList.tabText(w->TabList.currentIndex()).toStdString();
            EXPECT_EQ(FocusName(), c.focus);
        }
    screen.prompt.answers = {ui::Answer::No, ui::Answer::No};
    screen.main.reset();
    Settle();
}

}  // namespace
