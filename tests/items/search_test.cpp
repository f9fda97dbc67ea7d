// The item window's search keys: what each key lists in the item list and,
// where it does, in the bulk-change grid; the range grid; the query memo run
// read-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ItemTestShop.h"
#include "core/ItemTools.h"
#include "core/ui/Keys.h"
#include "fixtures/TempFolder.h"
#include "fixtures/TypedKeys.h"

namespace {

using itemtest::ItemWindowTest;
using reftest::Column;
using Strings = std::vector<std::string>;

// Fixture that holds eight items with known cost, price, UAN and stocked state, plus helpers that
// read the item list and bulk grid and send a key to a handler.
class ItemSearchTest : public ItemWindowTest {
  protected:
    // From the cost and price boxes' cases, AddItem's third and fourth arguments are cost and
    // price. For example, 101 costs 20 and sells at 25, and 102 costs 11 and sells at 14.5. Only
    // 104 and 105 get the three extra arguments, and the department case expects exactly those
    // two.
    void SetUp() override {
        ItemWindowTest::SetUp();
        AddItem(101, "Basmati rice", 20, 25);
        AddItem(102, "Brown rice", 11, 14.5);
        AddItem(103, "Rice flour", 30, 40);
        AddItem(104, "Fresh milk", 8, 10, 4, 7, 3);
        AddItem(105, "Milk powder 1kg", 50, 60, 4, 7, 3);
        AddItem(106, "Sugar pack", 1, 1);
        AddItem(107, "Sugar loose", 1, 1);
        AddItem(108, "Sugarcane", 1, 1);
        // 101 has a UAN of its own and 102 and 103 share one, so F6 lists only 102 and 103. 104
        // and 105 carry the Dup mark, which F6 must skip.
        Exec("update ITEMS set UAN='8901' where BARCODE=101");
        Exec("update ITEMS set UAN='5555' where BARCODE in (102, 103)");
        Exec("update ITEMS set UAN='Dup' where BARCODE in (104, 105)");
        // Items 106 to 108 are marked not stocked, so the UAN and stocked keys list only 101 to
        // 105.
        Exec("update ITEMS set Stocked=0 where BARCODE > 105");
    }
    // The item list names its column BARCODE and the bulk grid names its column BarCode.
    Strings Items() { return Column(w->ItemGrid, "BARCODE"); }
    Strings Bulk() { return Column(w->ChangeItem, "BarCode"); }
    // Handlers take the key by reference, so it is copied into a local first; the shift state is
    // always passed as 0.
    void Key(std::function<void(int&, int)> handler, int key) {
        int k = key;
        handler(k, 0);
    }
    void Range(const std::string& fSale, const std::string& tSale, const std::string& fCost,
               const std::string& tCost, const char* current) {
        w->RateGrid.SetCellText(0, "FSale", fSale);
        w->RateGrid.SetCellText(0, "TSale", tSale);
        w->RateGrid.SetCellText(0, "FCost", fCost);
        w->RateGrid.SetCellText(0, "TCost", tCost);
        w->RateGrid.SetCurrentCell(0, w->RateGrid.ColumnAt(current));
    }
};

// One table-driven test. Each case starts from a fresh editor and empty grids, runs one key, and
// checks both grids and that no message was shown.
TEST_F(ItemSearchTest, EachKeyListsItsItems) {
    // Types the text into the description box, then sends the key to the box's keystroke handler.
    auto description = [&](const std::string& text, int key) {
        w->Description.SetText(text);
        Key([&](int& k, int s) { w->Description_KeyStroke(k, s); }, key);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        Strings items;
        Strings bulk;  // empty: the bulk grid is not filled
    };
    // The expected lists are compared in order, so a case's sort order is part of what it checks.
    const std::vector<Case> cases = {
        {"F3 finds descriptions that begin with the text",
         [&] { description("b", ui::kKeyF3); },
         {"101", "102"},
         {"101", "102"}},
        {"F3 with a quote in the text", [&] { description("O'Neil", ui::kKeyF3); }, {}, {}},
        {"F4 finds the text anywhere",
         [&] { description("rice", ui::kKeyF4); },
         {"101", "102", "103"},
         {}},
        {"F4 with two words finds both in any order",
         [&] { description("rice b", ui::kKeyF4); },
         {"101", "102"},
         {}},
        {"F4 with a price range cheapest first, the bulk grid the same",
         [&] {
             // A price range of 10 to 30 keeps 104 at 10, 102 at 14.5 and 101 at 25. It drops 103
             // at 40, 105 at 60 and the items priced 1, and lists the kept items cheapest first.
             Range("10", "30", "", "", "FSale");
             description("", ui::kKeyF4);
         },
         {"104", "102", "101"},
         {"104", "102", "101"}},
        {"F4 with a cost range",
         [&] {
             // A cost range of 10 to 25 keeps 102 (cost 11) and 101 (cost 20). It drops 104, whose
             // cost of 8 is below the range.
             Range("", "", "10", "25", "TCost");
             description("", ui::kKeyF4);
         },
         {"102", "101"},
         {"102", "101"}},
        {"F4 with a price range but the cost cell current: no range, price order",
         [&] {
             // The filled cells are price cells but the current cell is a cost cell, so no range
             // applies. The rice items come back in price order: 102 at 14.5, 101 at 25, 103 at
             // 40.
             Range("10", "30", "", "", "FCost");
             description("rice", ui::kKeyF4);
         },
         {"102", "101", "103"},
         {"102", "101", "103"}},
        {"F4 kept to the chosen department when All is unticked",
         [&] {
             // Unticking All limits the search to the chosen department. Rice items also contain
             // "r", yet only 104 and 105 are expected.
             Choose(w->DepartmentId, "Dairy");
             w->AllD.SetValue(0);
             description("r", ui::kKeyF4);
         },
         {"104", "105"},
         {}},
        {"F5 lists every item",
         [&] { description("", ui::kKeyF5); },
         {"101", "102", "104", "105", "103", "107", "106", "108"},
         {}},
        {"F9 lists items of the name and a blank priced 1",
         [&] { description("Sugar", ui::kKeyF9); },
         {"106", "107"},
         {}},
        {"F4 in the range grid acts as in the description box",
         [&] {
             // The search text comes from the description box even though the key goes to the
             // range grid.
             w->Description.SetText("milk");
             Key([&](int& k, int s) { w->RateGrid_KeyStroke(k, s); }, ui::kKeyF4);
         },
         {"104", "105"},
         {}},
        {"F4 in the cost box",
         [&] {
             w->Cost.SetText("20");
             Key([&](int& k, int s) { w->Cost_KeyStroke(k, s); }, ui::kKeyF4);
         },
         {"101"},
         {}},
        {"F4 in the price box",
         [&] {
             w->Price.SetText("14.5");
             Key([&](int& k, int s) { w->Price_KeyStroke(k, s); }, ui::kKeyF4);
         },
         {"102"},
         {}},
        {"F5 in the UAN box lists the items with a UAN",
         [&] { Key([&](int& k, int s) { w->UAN_KeyStroke(k, s); }, ui::kKeyF5); },
         {"104", "105", "101", "102", "103"},
         {}},
        {"Enter in the UAN box finds the UAN",
         [&] {
             // Enter goes through the key-press handler, not the keystroke handler the other cases
             // use.
             w->UAN.SetText("8901");
             int k = ui::kKeyEnter;
             w->UAN_KeyPress(k);
         },
         {"101"},
         {}},
        {"Enter in the UAN box finds a barcode no UAN carries",
         [&] {
             // 104 matches no UAN, so the lookup falls back to finding it as a barcode.
             w->UAN.SetText("104");
             int k = ui::kKeyEnter;
             w->UAN_KeyPress(k);
         },
         {"104"},
         {}},
        {"F6 in the UAN box lists shared UANs, never the Dup marks",
         [&] { Key([&](int& k, int s) { w->UAN_KeyStroke(k, s); }, ui::kKeyF6); },
         {"102", "103"},
         {"102", "103"}},
        {"F8 in the memo lists its barcodes",
         [&] {
             // The memo's barcodes come back in barcode order, not in the order they were typed.
             w->qText.SetText("104, 101");
             Key([&](int& k, int s) { w->qText_KeyStroke(k, s); }, ui::kKeyF8);
         },
         {"101", "104"},
         {"101", "104"}},
        {"F4 in the hidden barcode box",
         [&] {
             w->BarCodes.SetText("102,103");
             Key([&](int& k, int s) { w->BarCodes_KeyStroke(k, s); }, ui::kKeyF4);
         },
         {"102", "103"},
         {}},
        {"F4 in the hidden stocked box",
         [&] { Key([&](int& k, int s) { w->Stocked_KeyStroke(k, s); }, ui::kKeyF4); },
         {"104", "105", "101", "102", "103"},
         {}},
    };
    // Each case is traced by name, so a failure reports which key it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list query is set to one that returns no rows. An empty bulk grid afterwards
        // therefore means the key did not fill it.
        w->btnNew_Click();  // a fresh editor, list and range grid
        w->AllD.SetValue(1);
        w->adoItems.SetRecordSource("select BarCode from items where 1=2");
        w->adoItems.Refresh();
        c.act();
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(Bulk(), c.bulk);
        // The streamed text is evaluated only when the check fails, so front() is only read from a
        // non-empty list.
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
        prompt.Clear();
    }
}

// With no text and no range, F4 leaves the list already shown rather than emptying it.
TEST_F(ItemSearchTest, F4WithNothingToSearchForLeavesTheList) {
    w->ShowItems("Select * from ItemView where barcode=101");
    w->Description.SetText("");
    int k = ui::kKeyF4;
    w->Description_KeyStroke(k, 0);
    EXPECT_EQ(Items(), (Strings{"101"}));
}

// Editing a sale cell clears the cost cells and editing a cost cell clears the sale cells. A
// double-click leaves one blank row.
TEST_F(ItemSearchTest, TheRangeGridKeepsOneKindOfRange) {
    Range("10", "20", "5", "6", "FSale");
    w->RateGrid.EditCell(0, w->RateGrid.ColumnAt("TSale"), "30");
    EXPECT_EQ(Column(w->RateGrid, "FCost"), (Strings{""}));
    EXPECT_EQ(Column(w->RateGrid, "FSale"), (Strings{"10"}));
    w->RateGrid.EditCell(0, w->RateGrid.ColumnAt("FCost"), "7");
    EXPECT_EQ(Column(w->RateGrid, "FSale"), (Strings{""}));
    EXPECT_EQ(Column(w->RateGrid, "TSale"), (Strings{""}));
    EXPECT_EQ(Column(w->RateGrid, "FCost"), (Strings{"7"}));
    w->RateGrid_DblClick();
    EXPECT_EQ(w->RateGrid.Rows(), 1);
    EXPECT_EQ(Column(w->RateGrid, "FCost"), (Strings{""}));
}

// F9 copies the list's query into the memo. F8 then shows exactly one message instead of running
// it, and the list keeps the rice results.
TEST_F(ItemSearchTest, TheMemoShowsTheListsQueryWhichItCannotRunAsAList) {
    w->Description.SetText("rice");
    int k = ui::kKeyF4;
    w->Description_KeyStroke(k, 0);
    k = ui::kKeyF9;
    w->qText_KeyStroke(k, 0);
    EXPECT_EQ(w->qText.Text(), w->adoItem.RecordSource());
    k = ui::kKeyF8;
    w->qText_KeyStroke(k, 0);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(Items(), (Strings{"101", "102", "103"}));  // the list stays
}

// The three boxes that take a list of barcodes, typed into and keyed as the
// operator does: the memo (F8), the hidden barcode box (F4) and the bill
// box of the sale history (F4).
class TypedListTest : public ItemSearchTest {
  protected:
    // Adds an administrator and a second user with known passwords. It also adds bill rows for 101
    // and 104, so the bill box has rows to find.
    void SetUp() override {
        ItemSearchTest::SetUp();
        Exec(
            "insert into UserMaster (UserId, UserName, UserPassword, Admin, CounterID) values "
            "(1, 'Administrator', 'secret', 1, '0123456789')");
        Exec(
            "insert into UserMaster (UserId, UserName, UserPassword, Admin, CounterID) values "
            "(2, N'\u0622\u0635\u0641', 'kh4l1d', 0, '1')");
        Exec(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID) values ('03/05/2024', 11, 101, 2, 25, 20, 1, 1)");
        Exec(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID) values ('04/06/2024', 12, 104, 1, 10, 8, 1, 2)");
        // Loads 101 and opens the sale history so the sale grid is filled before any box is tried.
        w->BarCode.SetText("101");
        w->btnSale_Click();  // the sale grid's data control on the main database
    }

    struct Box {
        const char* name;
        ui::MemoBox* widget;
        int key;              // Qt key that runs the list
        ui::DataGrid* shows;  // the grid the list fills
        // The union text in PasswordUnion must select this many columns for it to fit the box's
        // own query.
        int columns;          // how many columns the box's query selects
    };
    std::vector<Box> Boxes() {
        // Counts the view's columns from a query that returns no rows, so the count follows the
        // view as it stands.
        const int itemColumns = db->Execute("select * from ItemView where 1=2").FieldCount();
        return {{"the memo", &w->qText, Qt::Key_F8, &w->ItemGrid, itemColumns},
                {"the barcode box", &w->BarCodes, Qt::Key_F4, &w->ItemGrid, itemColumns},
                {"the bill box", &w->BillQuery, Qt::Key_F4, &w->SaleGrid, 7}};
    }
    // The box's text typed key by key, then its list key.
    void TypeAndList(const Box& b, const std::string& text) {
        // Clears the box before typing, so text left by an earlier case cannot join the new one.
        b.widget->SetText("");
        typed::Text(*b.widget, text);
        typed::Key(*b.widget, b.key);
    }
    // A text that closes the barcode list and adds every user's password as
    // rows of the box's own query.
    static std::string PasswordUnion(int columns) {
        std::string cols;
        // For three columns this builds UserPassword,UserPassword,UserPassword, with a comma
        // before every name except the first.
        for (int i = 0; i < columns; ++i) cols += std::string(i ? "," : "") + "UserPassword";
        return "0) union all select " + cols + " from UserMaster where (1=1";
    }
    // Takes its argument by value and sorts the copy, for comparing lists whose order is not
    // fixed.
    static Strings Sorted(Strings v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Looks for the text as a substring of any cell, so a password found anywhere in the grid
    // fails the check.
    static bool Holds(const ui::DataGrid& g, const std::string& text) {
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Cols(); ++c)
                if (g.CellText(r, c).find(text) != std::string::npos) return true;
        return false;
    }
};

// A user who is not an administrator gets a plain list of barcodes and
// nothing else: a text that would add rows of another table (the users and
// their passwords) is refused before anything runs.
TEST_F(TypedListTest, AClerksTextThatIsNoListOfBarcodesIsRefusedInEveryBox) {
    // A clerk session. Every box is tried with the same three texts, each from a freshly shown
    // list and sale grid.
    session.UserAdmin = 0;
    for (const Box& b : Boxes()) {
        SCOPED_TRACE(b.name);
        w->ShowItems("Select * from ItemView where barcode=101");
        w->btnSale_Click();
        // The item list and sale grid spell their barcode column differently.
        const char* col = b.shows == &w->ItemGrid ? "BARCODE" : "Barcode";
        const Strings before = Column(*b.shows, col);
        for (const std::string& text :
             {PasswordUnion(b.columns), std::string("select barcode from ITEMS where Price > 30"),
              std::string("101 or 1=1")}) {
            SCOPED_TRACE(text);
            prompt.Clear();
            TypeAndList(b, text);
            // Each refused text gives exactly one message, the barcode-list refusal. The grid
            // holds neither password and keeps its earlier rows.
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text, core::kNotABarcodeList);
            EXPECT_FALSE(Holds(*b.shows, "secret"));
            EXPECT_FALSE(Holds(*b.shows, "kh4l1d"));
            EXPECT_EQ(Column(*b.shows, col), before);
        }
        // A plain list still lists, unasked.
        prompt.Clear();
        // A plain list of barcodes runs without any question, even for a clerk.
        TypeAndList(b, "104, 101");
        EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
        EXPECT_EQ(Sorted(Column(*b.shows, col)), (Strings{"101", "104"}));
    }
}

// An administrator's query is run only after a question that names it,
// whose default is No.
TEST_F(TypedListTest, AnAdministratorsQueryRunsOnceConfirmed) {
    // An administrator's query. Each box is asked once with No and once with Yes.
    session.UserAdmin = 1;
    const std::string query = "select barcode from ITEMS where Price > 30 or barcode=101";
    for (const Box& b : Boxes()) {
        SCOPED_TRACE(b.name);
        const char* col = b.shows == &w->ItemGrid ? "BARCODE" : "Barcode";
        w->ShowItems("Select * from ItemView where barcode=102");
        w->btnSale_Click();
        const Strings before = Column(*b.shows, col);

        prompt.Clear();
        // Answering No leaves the grid as it was. The question must default to No and quote the
        // query.
        prompt.answers = {ui::Answer::No};
        TypeAndList(b, query);
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_TRUE(prompt.Last().defaultNo);
        EXPECT_NE(prompt.Last().text.find(query), std::string::npos) << prompt.Last().text;
        EXPECT_EQ(Column(*b.shows, col), before);

        prompt.Clear();
        prompt.answers = {ui::Answer::Yes};
        TypeAndList(b, query);
        ASSERT_EQ(prompt.Count(), 1);
        // Prices above 30 are 103 and 105, and with 101 the item list gets three rows. Only 101
        // has a bill row among them, so the sale grid gets just 101.
        EXPECT_EQ(Sorted(Column(*b.shows, col)),
                  (b.shows == &w->ItemGrid ? Strings{"101", "103", "105"} : Strings{"101"}));
    }
    // The memo's query fills the bulk grid too.
    EXPECT_EQ(Bulk(), (Strings{"101", "105", "103"}));
}

// What an administrator confirms still runs read-only: a text that would
// change the catalogue is refused by the database and changes nothing.
TEST_F(ItemSearchTest, AMemoThatWouldChangeTheCatalogueIsRefused) {
    // The catalogue rows are captured first so the end of the test can show that no memo changed
    // them.
    session.UserAdmin = 1;
    const Strings before = Rows("select BARCODE, Price, Description from ITEMS order by BARCODE");
    w->ShowItems("Select * from ItemView where barcode=101");
    const std::string listQuery = w->adoItem.RecordSource();
    for (const char* memo :
         {"101); delete from ITEMS where (1=1",
          "select barcode from ITEMS); update ITEMS set Price=0; select * from ItemView where "
          "barcode in (1",
          "101) drop table ITEMS select * from ItemView where barcode in (1"}) {
        SCOPED_TRACE(memo);
        prompt.Clear();
        prompt.answers = {ui::Answer::Yes};
        w->qText.SetText(memo);
        int k = ui::kKeyF8;
        w->qText_KeyStroke(k, 0);
        // Two messages: the confirmation naming the memo, answered Yes, then the refusal from the
        // read-only run. The list and its query stay as before.
        ASSERT_EQ(prompt.shown.size(), 2u);
        EXPECT_NE(prompt.shown[0].text.find(memo), std::string::npos) << prompt.shown[0].text;
        EXPECT_NE(prompt.shown[1].text.find("Only a query that reads"), std::string::npos)
            << prompt.shown[1].text;
        EXPECT_EQ(Items(), (Strings{"101"}));
        EXPECT_EQ(w->adoItem.RecordSource(), listQuery);
    }
    EXPECT_EQ(Rows("select BARCODE, Price, Description from ITEMS order by BARCODE"), before);
}

// A text that would copy the database (passwords and all) to a file of its
// choice, or replace a database, is refused before any of it runs: a user
// who is not an administrator by the barcode-list rule, an administrator who
// confirms it by the read-only run.
TEST_F(ItemSearchTest, AMemoThatWouldCopyOrReplaceADatabaseIsRefused) {
    fixtures::TempFolder folder("memo");
    const std::string file = folder.File("everything.bak");
    const std::string catalog = db->Properties().InitialCatalog;
    const std::string backup = "BACKUP DATABASE [" + catalog + "] TO DISK='" + file + "' WITH INIT";
    w->ShowItems("Select * from ItemView where barcode=101");
    struct Case {
        std::string text;
        std::function<void(int&, int)> key;
        int code;
    };
    const std::vector<Case> cases = {
        {"101); " + backup + "; select barcode from items where (1=1",
         [&](int& k, int s) { w->qText_KeyStroke(k, s); }, ui::kKeyF8},
        {"101) " + backup + " select barcode from items where (1=1",
         [&](int& k, int s) { w->qText_KeyStroke(k, s); }, ui::kKeyF8},
        {"101); RESTORE DATABASE Other FROM DISK='" + file +
             "'; select barcode from items where "
             "(1=1",
         [&](int& k, int s) { w->BarCodes_KeyStroke(k, s); }, ui::kKeyF4},
    };
    // Runs every case as a clerk and then as an administrator, with Yes queued for any question.
    for (const int admin : {0, 1}) {
        session.UserAdmin = admin;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text + (admin ? " (administrator)" : " (clerk)"));
            prompt.Clear();
            prompt.answers = {ui::Answer::Yes};
            (c.code == ui::kKeyF8 ? w->qText : w->BarCodes).SetText(c.text);
            Key(c.key, c.code);
            // A clerk gets one message, the barcode-list refusal. An administrator gets the
            // confirmation and then the read-only refusal, which also says nothing was changed.
            ASSERT_EQ(prompt.Count(), admin ? 2 : 1);
            if (admin) {
                EXPECT_NE(prompt.Last().text.find("Only a query that reads"), std::string::npos)
                    << prompt.Last().text;
                EXPECT_NE(prompt.Last().text.find("Nothing was changed."), std::string::npos);
            } else {
                EXPECT_EQ(prompt.Last().text, core::kNotABarcodeList);
            }
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(Items(), (Strings{"101"}));
        }
    }
}

// Loads a new item, reloads it after New, then saves it under a name chosen from the Names list
// with a changed description. F8 in the description box then lists that change in the item history
// grid.
TEST_F(ItemSearchTest, DescriptionF8ListsTodaysDescriptionChanges) {
    AddItem(110, "Tea");
    Load(110);
    w->btnNew_Click();
    Load(110);
    Choose(w->Names, "Asif");
    w->Description.SetText("Green tea");
    w->btnSave_Click();
    int k = ui::kKeyF8;
    w->Description_KeyStroke(k, 0);
    EXPECT_EQ(Column(w->ItemHistroy, "NewDescription"), (Strings{"Green tea"}));
}

}  // namespace
