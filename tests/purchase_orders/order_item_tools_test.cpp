// The order window's item tools: the lists that replace the entry grid's
// lines, the query box and who may run what in it, the item drop-down, the
// order's items in the "Change Items" grid with its edit rules, the item
// clean-up and the range grid.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/ui/Keys.h"
#include "fixtures/ListsIn.h"
#include "fixtures/Shop.h"
#include "fixtures/TempFolder.h"
#include "purchase_orders/OrderTestShop.h"

namespace {

using ordertest::OrderWindowTest;
using reftest::Column;
using Strings = std::vector<std::string>;

// Fixture for the order window's item tools. It builds on OrderWindowTest and adds six items. It
// also adds ErrorPrice rows for 15 and 20 and points the grid layout file into a temporary folder,
// so a test can check that the file is written without touching any shared location.
class OrderItemToolsTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        // AddItem takes barcode, description, cost, price, then packing last: item 13 costs 50 and
        // sells at 55, which the price and cost tests below read back.
        AddItem(13, "Sugar 1kg", 50, 55, "-", "10");
        AddItem(15, "Basmati rice", 40, 60, "-", "12");
        // Items 20 and 21 sell at price 1, which the Price=1 sub-query later lists as exactly 20
        // and 21.
        AddItem(20, "Rice 5kg", 30, 1, "-", "4");
        AddItem(21, "Rice", 30, 1, "-", "4");        // the word alone
        AddItem(22, "Rice flour", 30, 2, "-", "4");  // price 2
        AddItem(23, ".new tea", 20, 25, "-", "6");   // a new item
        // These two ErrorPrice rows are what F6 in the query box lists, whatever text the box
        // holds: 15 then 20.
        Exec("insert into ErrorPrice (Barcode) values (15)");
        Exec("insert into ErrorPrice (Barcode) values (20)");
        // The layout file sits under the fixture's temporary folder, so every test gets a fresh
        // location that the cost list can write to.
        w->GridLayoutFile = (folder.Path() / "layouts" / "a.grd").string();
    }

    // Reads the BarCode column of the entry grid, one string per row, with empty strings for blank
    // rows.
    Strings Barcodes() { return Column(w->GrdDetails, "BarCode"); }
    // The window's KeyStroke handlers take the key by reference, so a copy is passed with shift
    // state 0 and any change the handler makes to it is dropped.
    void Key(std::function<void(int&, int)> handler, int code) {
        int k = code;
        handler(k, 0);
    }
    // Sets the query box's text first, because the key handler acts on the text it finds there
    // when the key arrives.
    void Memo(const std::string& text, int code) {
        w->qText.SetText(text);
        Key([&](int& k, int s) { w->qText_KeyStroke(k, s); }, code);
    }
    // Matches on part of a shown message, for messages whose full wording the test does not fix.
    bool Shown(const std::string& part) const {
        for (const ui::Shown& s : prompt.shown)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    }
    // A line typed by the operator.
    void TypeLine() {
        // Clearing first makes 13 the only line, and entering it by code leaves the grid changed
        // by the operator, which is the state in which list tools must ask before replacing it.
        w->GrdDetails.RemoveAll();
        EnterCode("13");
    }
    // Format code 2 matches the ItemDate text that price and cost edits write, so rows stamped
    // today can be selected by string equality.
    std::string Today() { return core::FormatDate(QDate::currentDate(), 2); }

    // Removed with the fixture, so layout files from one test never reach another.
    fixtures::TempFolder folder;
};

// ---- The list tools ----

TEST_F(OrderItemToolsTest, BarcodeRepeatMakesCountLinesOfOneBarcode) {
    // Count 3 with barcode "042" should give three lines numbered 1, 2, 3, each with barcode 42,
    // leading zero dropped, and every other cell empty.
    w->BarNo.SetText("3");
    w->txtBarCode.SetText("042");
    w->BarNo_DblClick();
    auto& g = w->GrdDetails;
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(Column(g, "R"), (Strings{"1", "2", "3"}));
    EXPECT_EQ(Barcodes(), (Strings{"42", "42", "42"}));
    for (int r = 0; r < g.Rows(); ++r) {
        for (int c = 0; c < g.Cols(); ++c) {
            if (g.ColumnName(c) != "R" && g.ColumnName(c) != "BarCode") {
                EXPECT_EQ(g.CellText(r, c), "") << g.ColumnName(c);
            }
        }
    }
    // An empty, zero or negative count is not an error: each leaves the grid with no rows and asks
    // nothing.
    for (const char* none : {"", "0", "-2"}) {
        w->BarNo.SetText(none);
        w->BarNo_DblClick();
        EXPECT_EQ(g.Rows(), 0) << none;
    }
    EXPECT_EQ(prompt.Count(), 0);  // listed lines are replaced without a question
    // a count that is no number is a slip: said, and the lines stay
    w->BarNo.SetText("2");
    w->BarNo_DblClick();
    w->BarNo.SetText("abc");
    w->BarNo_DblClick();
    EXPECT_EQ(g.Rows(), 2);
    ASSERT_EQ(prompt.Count(), 1);
    // rfind with position 0 returns 0 only when the message starts with the given text, so this
    // checks the prefix only.
    EXPECT_EQ(prompt.Last().text.rfind("Repeat: \"abc\"", 0), 0u) << prompt.Last().text;
}

// The grid first holds two lines of 13. Each count above kMaxRepeatCount, including one too large
// for a 32-bit int, must give exactly one message naming the maximum and leave those two lines.
TEST_F(OrderItemToolsTest, ARepeatCountAboveTheMaximumIsRefused) {
    w->BarNo.SetText("2");
    w->txtBarCode.SetText("13");
    w->BarNo_DblClick();
    for (const std::string& count : {std::to_string(core::kMaxRepeatCount + 1),
                                     std::string("70000"), std::string("99999999999")}) {
        prompt.Clear();
        w->BarNo.SetText(count);
        w->BarNo_DblClick();
        ASSERT_EQ(prompt.Count(), 1) << count;
        EXPECT_NE(prompt.Last().text.find(std::to_string(core::kMaxRepeatCount)),
                  std::string::npos);
        EXPECT_EQ(w->GrdDetails.Rows(), 2) << count;  // the grid as it was
    }
}

// The range is inclusive over existing barcodes: 13 to 20 picks 13, 15 and 20 but not 21.
// Description and Packing come from ITEMS, while Cost stays empty.
TEST_F(OrderItemToolsTest, BarcodeRange) {
    w->cFbarcode.SetText("13");
    w->cTBarcode.SetText("20");
    w->btnChangeBarcode_Click();
    EXPECT_EQ(Barcodes(), (Strings{"13", "15", "20"}));
    EXPECT_EQ(Column(w->GrdDetails, "R"), (Strings{"1", "2", "3"}));
    EXPECT_EQ(Column(w->GrdDetails, "Description"),
              (Strings{"Sugar 1kg", "Basmati rice", "Rice 5kg"}));
    EXPECT_EQ(Column(w->GrdDetails, "Packing"), (Strings{"10", "12", "4"}));
    EXPECT_EQ(Column(w->GrdDetails, "Cost"), (Strings{"", "", ""}));
    // From above To: an empty grid.
    w->cFbarcode.SetText("20");
    w->cTBarcode.SetText("13");
    // A reversed range matches nothing, so the grid is emptied without any message.
    w->btnChangeBarcode_Click();
    EXPECT_EQ(w->GrdDetails.Rows(), 0);
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(OrderItemToolsTest, DescriptionWordListsPriceOneItemsBeginningWithTheWord) {
    w->Items.SetText("Rice");
    // Enter is not a list key: the word stays in the box and the grid keeps its single blank line.
    Key([&](int& k, int s) { w->Items_KeyStroke(k, s); }, ui::kKeyEnter);
    EXPECT_EQ(w->Items.Text(), "Rice");  // another key changes nothing
    EXPECT_EQ(Barcodes(), (Strings{""}));
    // Of the items whose text begins with "Rice", only 20 is expected: 21 is the word alone and 22
    // has price 2. Listing empties the Items box.
    Key([&](int& k, int s) { w->Items_KeyStroke(k, s); }, ui::kKeyF9);
    EXPECT_EQ(Barcodes(), (Strings{"20"}));
    EXPECT_EQ(Column(w->GrdDetails, "Description"), (Strings{"-"}));
    EXPECT_EQ(w->Items.Text(), "");
    // A quote in the word is only a character of the pattern.
    w->Items.SetText("Rice' or 1=1 --");
    // The quote and the comment marker are matched literally, so no item qualifies and no error is
    // shown.
    Key([&](int& k, int s) { w->Items_KeyStroke(k, s); }, ui::kKeyF9);
    EXPECT_EQ(w->GrdDetails.Rows(), 0);
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(OrderItemToolsTest, BarcodeListsOfTheQueryBox) {
    w->Items.SetText("x");
    // F9 lists the given barcodes in ascending order, here 13 then 15. F8 keeps the typed order
    // and accepts spaces and a newline around the commas.
    Memo("15,13", ui::kKeyF9);
    EXPECT_EQ(Barcodes(), (Strings{"13", "15"}));
    EXPECT_EQ(w->Items.Text(), "");
    EXPECT_EQ(w->qText.Text(), "15,13");  // the memo keeps its text
    Memo(" 15 ,\n13 ", ui::kKeyF8);
    EXPECT_EQ(Barcodes(), (Strings{"15", "13"}));  // Basmati rice, Sugar 1kg
    Memo("anything", ui::kKeyF6);
    EXPECT_EQ(Barcodes(), (Strings{"15", "20"}));
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(OrderItemToolsTest, AKeyInTheQueryBoxEmptiesTheHeaderBoxesOnly) {
    PickSupplier(*w, "Acme");
    ASSERT_FALSE(w->PoNo.Text().empty());
    w->BarNo.SetText("1");
    w->txtBarCode.SetText("13");
    w->BarNo_DblClick();
    Memo("", 'A');
    EXPECT_EQ(w->PoNo.Text(), "");
    EXPECT_EQ(w->SupplierID.Text(), "");
    EXPECT_EQ(w->SupplierID.Value("SupplierID"), "");  // no supplier stays chosen
    EXPECT_EQ(Barcodes(), (Strings{"13"}));
    // The keyboard reaches the same handler.
    PickSupplier(*w, "Acme");
    w->qText.SetText("13");
    // Pressing F6 through the keyboard path clears the header the same way, then lists the
    // ErrorPrice items 15 and 20.
    ui::PressKey(w->qText, ui::kKeyF6);
    EXPECT_EQ(w->PoNo.Text(), "");
    EXPECT_EQ(Barcodes(), (Strings{"15", "20"}));
}

TEST_F(OrderItemToolsTest, ABarcodeListTakesOnlyNumbersFromOtherUsers) {
    w->BarNo.SetText("1");
    w->txtBarCode.SetText("99");
    w->BarNo_DblClick();
    const Strings items = Rows("select * from ITEMS order by BARCODE");
    for (const char* junk :
         {"15;13", "15,,13", "15,", "1.5", "13) or (1=1", "select barcode from items",
          "13); delete from items where (1=1", "abc"}) {
        for (int key : {ui::kKeyF8, ui::kKeyF9}) {
            SCOPED_TRACE(std::string(junk) + " " + std::to_string(key));
            prompt.Clear();
            Memo(junk, key);
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text, core::kNotABarcodeList);
            EXPECT_EQ(Barcodes(), Strings{"99"});
        }
    }
    // ITEMS is compared row for row, so none of the strings above was run as a statement.
    EXPECT_EQ(Rows("select * from ITEMS order by BARCODE"), items);
}

TEST_F(OrderItemToolsTest, AnAdministratorsSubQueryIsConfirmedAndOnlyReads) {
    // With administrator rights, text that is not a barcode list is run as a sub-query, but only
    // after a question that names it and defaults to No.
    session.UserAdmin = 1;
    const std::string sub = "select barcode from items where Price=1";
    prompt.answers = {ui::Answer::No};
    Memo(sub, ui::kKeyF9);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_NE(prompt.Last().text.find(sub), std::string::npos);
    EXPECT_EQ(Barcodes(), Strings{""});  // declined: nothing listed
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    Memo(sub, ui::kKeyF9);
    // After a Yes, the sub-query Price=1 lists 20 and 21.
    EXPECT_EQ(Barcodes(), (Strings{"20", "21"}));
    // A sub-query that would change something is refused whole.
    const Strings items = Rows("select * from ITEMS order by BARCODE");
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    // Text that would delete rows is refused even after a Yes: ITEMS is unchanged and the previous
    // list of 20 and 21 stays.
    Memo("select 13); delete from ITEMS; select (1", ui::kKeyF8);
    EXPECT_EQ(Rows("select * from ITEMS order by BARCODE"), items);
    EXPECT_EQ(Barcodes(), (Strings{"20", "21"}));
}

TEST_F(OrderItemToolsTest, TypedSqlRunsOnlyForAnAdministratorWhoConfirms) {
    const std::string update = "update ITEMS set Price=99 where BARCODE=13";
    w->BarNo.SetText("1");
    w->txtBarCode.SetText("15");
    w->BarNo_DblClick();
    // Not an administrator: refused, nothing asked, nothing run.
    Memo(update, ui::kKeyF7);
    // F7 runs typed SQL. A user without administrator rights gets one refusal and no question, and
    // the price of 13 stays 55.
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, core::kTypedSqlRefused);
    EXPECT_EQ(One("select Price from ITEMS where BARCODE=13"), "55");
    // An administrator is asked with the statement named; No runs nothing.
    session.UserAdmin = 1;
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    Memo(update, ui::kKeyF7);
    ASSERT_EQ(prompt.Count(), 1);
    // The question must equal TypedSqlQuestion for the statement and contain the statement itself.
    EXPECT_EQ(prompt.Last().text, core::TypedSqlQuestion(update));
    EXPECT_NE(prompt.Last().text.find(update), std::string::npos);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_EQ(One("select Price from ITEMS where BARCODE=13"), "55");
    // Yes runs it; the grid is not touched.
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    Memo(update, ui::kKeyF7);
    EXPECT_EQ(One("select Price from ITEMS where BARCODE=13"), "99");
    EXPECT_EQ(Barcodes(), Strings{"15"});
    EXPECT_EQ(prompt.Count(), 1);
    // A failing statement is shown.
    prompt.Clear();
    Memo("update NoSuchTable set x=1", ui::kKeyF7);
    // Two prompts are expected here: the confirmation and the error from the failing statement.
    EXPECT_EQ(prompt.Count(), 2);
}

TEST_F(OrderItemToolsTest, ListsAskBeforeReplacingUnsavedLines) {
    TypeLine();
    ASSERT_EQ(Barcodes(), Strings{"13"});
    w->cFbarcode.SetText("15");
    w->cTBarcode.SetText("20");
    prompt.answers = {ui::Answer::No};
    w->btnChangeBarcode_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_EQ(Barcodes(), Strings{"13"});  // kept
    // The same question for every list tool.
    for (int key : {ui::kKeyF6, ui::kKeyF9}) {
        prompt.answers = {ui::Answer::No};
        Memo("15", key);
        EXPECT_EQ(Barcodes(), Strings{"13"});
    }
    prompt.answers = {ui::Answer::No};
    w->BarNo.SetText("2");
    w->BarNo_DblClick();
    EXPECT_EQ(Barcodes(), Strings{"13"});
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    w->btnChangeBarcode_Click();
    // After a Yes, range 15 to 20 replaces the typed line with 15 and 20.
    EXPECT_EQ(Barcodes(), (Strings{"15", "20"}));
    // A listed grid is replaced without a question until it is changed.
    prompt.Clear();
    w->btnChangeBarcode_Click();
    EXPECT_EQ(prompt.Count(), 0);
    // Editing a cell of the listed grid marks it as changed again, so the next list asks once
    // more.
    w->GrdDetails.SetCellText(0, "Ctn", "3");
    prompt.answers = {ui::Answer::No};
    w->btnChangeBarcode_Click();
    EXPECT_EQ(prompt.Count(), 1);
}

TEST_F(OrderItemToolsTest, ASavedOrderIsReplacedWithoutAQuestion) {
    // Saving with chkAuto at 0 leaves the grid with no unsaved lines, so the range tool that
    // follows must not ask.
    w->chkAuto.SetValue(0);
    PickSupplier(*w, "Acme");
    TypeLine();
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved"));
    // The save shows the order's items in the "Change Items" grid.
    EXPECT_EQ(Column(w->ItemGrid, "BarCode"), Strings{"13"});
    prompt.Clear();
    w->cFbarcode.SetText("15");
    w->cTBarcode.SetText("15");
    w->btnChangeBarcode_Click();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(Barcodes(), Strings{"15"});
}

// ---- The item drop-down ----

TEST_F(OrderItemToolsTest, NewItemsAndSupplierItemsNarrowTheDropDown) {
    // The apostrophe in the supplier name is stored doubled in the SQL text below and must survive
    // the supplier filter without an error.
    fixtures::Shop(*db).AddSupplier(9, "O'Brien");
    Exec(
        "insert into SupplierItems (SupplierId, SupplierName, BarCode, Qty, Price) "
        "values (9, 'O''Brien', 15, 1, 40)");
    w->adoSupplier.Refresh();
    // Both sources are refreshed because the supplier and the items were added after the window
    // opened; without this the drop-down would not hold all six items.
    w->adoItem.Refresh();  // the items came after the window
    auto listed = [&] { return Column(w->dditem, "BARCODE"); };
    ASSERT_EQ(listed().size(), 6u);
    w->NewCodes.setChecked(true);
    w->NewCodes_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    // With NewCodes ticked, only item 23 remains, and ListsIn is checked after every change of the
    // list.
    EXPECT_EQ(listed(), Strings{"23"});
    // Ticked with no supplier chosen: the list stays.
    w->SupItems.setChecked(true);
    w->SupItems_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed(), Strings{"23"});
    PickSupplier(*w, "O'Brien");
    // Only the click applies the supplier filter: with O'Brien chosen it narrows the list to 15,
    // the item in its SupplierItems row.
    w->SupItems_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed(), Strings{"15"});
    EXPECT_EQ(prompt.Count(), 0);
    // Another supplier: the list stays until SupItems is clicked again.
    PickSupplier(*w, "Acme");
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed(), Strings{"15"});
    w->NewCodes.setChecked(false);
    w->NewCodes_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    // Unticking NewCodes restores all six items even though SupItems is still ticked and Acme is
    // chosen.
    EXPECT_EQ(listed().size(), 6u);
}

// ---- The order's items ----

class OrderItemGridTest : public OrderItemToolsTest {
  protected:
    // Order 4000001 gets Types 1 lines for 13, 15 and 20 and a Types 3 line for 22. Every ItemDate
    // is set to an old date so that rows dated today by an edit can be counted.
    void SetUp() override {
        OrderItemToolsTest::SetUp();
        for (const char* l : {"1, 13", "2, 15", "3, 20"})
            Exec(
                std::string("insert into PODetail (PoNo, Types, R, BarCode) values (4000001, 1, ") +
                l + ")");
        Exec("insert into PODetail (PoNo, Types, R, BarCode) values (4000001, 3, 1, 22)");
        Exec("update ITEMS set ItemDate='01/01/2020'");
        w->PoNo.SetText("4000001");
    }
    // Returns the row index of the barcode in ItemGrid, or -1 when it is absent.
    int RowOf(const std::string& barcode) {
        const Strings b = Column(w->ItemGrid, "BarCode");
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i] == barcode) return static_cast<int>(i);
        return -1;
    }
    int Col(const char* name) { return w->ItemGrid.ColumnAt(name); }
};

TEST_F(OrderItemGridTest, CostWiseListsTheOrdersItemsCheapestFirst) {
    // Only the order's Types 1 lines are listed, cheapest cost first: 20 at 30, 15 at 40, 13 at
    // 50. Item 22, a Types 3 line, is left out.
    w->btnCost_Click();
    EXPECT_EQ(Column(w->ItemGrid, "BarCode"), (Strings{"20", "15", "13"}));
    EXPECT_EQ(w->ItemGrid.ColumnCaption(Col("IDiscount")), "Disc%");
    EXPECT_EQ(w->ItemGrid.ColumnCaption(Col("Packing")), "Packing");
    EXPECT_TRUE(std::filesystem::exists(w->GridLayoutFile));
    // The layout file lies in the user's data folder, never beside the program.
    const std::string usual = core::GridLayoutPath(session, "a.grd");
    EXPECT_EQ(std::filesystem::path(usual).filename(), "a.grd");
    EXPECT_EQ(usual.find(QCoreApplication::applicationDirPath().toStdString() + "/a.grd"),
              std::string::npos);
    // No number: no items.
    w->PoNo.SetText("");
    // An empty order number lists no rows and shows no message.
    w->btnCost_Click();
    EXPECT_EQ(w->ItemGrid.Rows(), 0);
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(OrderItemGridTest, AnUnwritableLayoutFileNeverFailsTheList) {
    // A regular file used as the folder makes the layout path impossible to create, yet the list
    // must still fill and stay silent.
    const auto blocker = folder.Path() / "file";
    std::ofstream(blocker) << "x";
    w->GridLayoutFile = (blocker / "a.grd").string();
    w->btnCost_Click();
    EXPECT_EQ(Column(w->ItemGrid, "BarCode"), (Strings{"20", "15", "13"}));
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(OrderItemGridTest, APriceEditDatesTheItemAndLogsTheChange) {
    w->btnCost_Click();
    // Changing 15's price from 60 to 65 writes both Price and GPrice, dates only item 15 today,
    // and logs one ChangeRate row with the old and new price and the unchanged cost 40.
    ASSERT_TRUE(w->ItemGrid.EditCell(RowOf("15"), Col("Price"), "65"));
    EXPECT_EQ(One("select Price, GPrice from ITEMS where BARCODE=15"), "65|65");
    EXPECT_EQ(Rows("select BARCODE from ITEMS where ItemDate='" + Today() + "'"), Strings{"15"});
    EXPECT_EQ(Rows("select Name, userid, BarCode, OldPrice, Price, OldCost, Cost from ChangeRate"),
              Strings{"Manager|Manager|15|60|65|40|40"});
    // The key and the computed column cannot be edited.
    EXPECT_FALSE(w->ItemGrid.EditCell(RowOf("15"), Col("BarCode"), "16"));
    EXPECT_FALSE(w->ItemGrid.EditCell(RowOf("15"), Col("GPrice"), "1"));
    EXPECT_EQ(One("select count(*) from ITEMS where BARCODE=16"), "0");
}

TEST_F(OrderItemGridTest, OnlyAnAdministratorChangesACost) {
    w->btnCost_Click();
    // Without administrator rights the cost of 13 stays 50 and nothing is logged.
    EXPECT_FALSE(w->ItemGrid.EditCell(RowOf("13"), Col("Cost"), "45"));
    EXPECT_EQ(One("select COST from ITEMS where BARCODE=13"), "50");
    EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
    session.UserAdmin = 1;
    // The grid is listed again after the rights change before the cost edit is accepted: 50
    // becomes 45, it is logged, and item 13 is dated today.
    w->btnCost_Click();
    ASSERT_TRUE(w->ItemGrid.EditCell(RowOf("13"), Col("Cost"), "45"));
    EXPECT_EQ(One("select COST from ITEMS where BARCODE=13"), "45");
    EXPECT_EQ(Rows("select BarCode, OldCost, Cost from ChangeRate"), Strings{"13|50|45"});
    EXPECT_EQ(One("select count(*) from ITEMS where ItemDate='" + Today() + "'"), "1");
}

// The bulk grid holds an item's groups to the item window's rule: a
// section that is none of the item's department and category (another
// department's, or one that does not exist) is refused, naming the row and
// cell, and nothing is written; a section of its own category is stored.
TEST_F(OrderItemGridTest, AGroupEditKeepsTheItemInAGroupOfItsDepartment) {
    w->btnCost_Click();
    const std::string groups =
        "select DepartmentID, CategoryID, SectionID from ITEMS where "
        "BARCODE=13";
    const Strings before = Rows(groups);
    ASSERT_EQ(before.size(), 1u);
    const std::string d = One("select DepartmentID from ITEMS where BARCODE=13");
    const std::string k = One("select CategoryID from ITEMS where BARCODE=13");
    // Section 7 belongs to item 13's own department and category. Section 8 belongs to the next
    // department number, so it must be refused like the missing section 99.
    Exec("insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values (" + d +
         ", " + k + ", 7, 'Loose')");
    Exec("insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values (" + d +
         " + 1, " + k + ", 8, 'Elsewhere')");
    for (const char* section : {"99", "8"}) {
        SCOPED_TRACE(section);
        prompt.Clear();
        EXPECT_FALSE(w->ItemGrid.EditCell(RowOf("13"), Col("Sectionid"), section));
        ASSERT_GT(prompt.Count(), 0);
        // The message starts with the 1-based row, so row index 2 appears as "Row 3, ".
        EXPECT_EQ(prompt.Last().text.rfind("Row " + std::to_string(RowOf("13") + 1) + ", ", 0), 0u)
            << prompt.Last().text;
        EXPECT_NE(prompt.Last().text.find("is not a section of department"), std::string::npos)
            << prompt.Last().text;
        EXPECT_EQ(Rows(groups), before);
    }
    // A department that does not exist is refused as well, and the three group columns stay as
    // they were.
    EXPECT_FALSE(w->ItemGrid.EditCell(RowOf("13"), Col("Departmentid"), "99"));
    EXPECT_EQ(Rows(groups), before);
    prompt.Clear();
    ASSERT_TRUE(w->ItemGrid.EditCell(RowOf("13"), Col("Sectionid"), "7"));
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(One("select SectionID from ITEMS where BARCODE=13"), "7");
}

// ---- The item clean-up ----

TEST_F(OrderItemToolsTest, TheCleanUpAsksFirstAndCanBeRunTwice) {
    // These descriptions give the clean-up a mixed-case text, a number padded with spaces, a
    // number followed by a word and a NULL. Barcodes 0 and -3 are added as well.
    Exec("update ITEMS set Description='basmati RICE' where BARCODE=15");
    Exec("update ITEMS set Description=' 42 ' where BARCODE=20");
    Exec("update ITEMS set Description='42 Tea' where BARCODE=21");
    Exec("update ITEMS set Description=NULL where BARCODE=22");
    AddItem(0, "old ALIAS", 1, 1);
    AddItem(-3, "7", 1, 1);
    const std::string all = "select BARCODE, ItemCode, Description from ITEMS order by BARCODE";
    const Strings before = Rows(all);
    prompt.answers = {ui::Answer::No};
    // Answering No to the first question, which defaults to No, must leave every row as it was.
    w->Command3_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_EQ(Rows(all), before);

    // For example, 15's "basmati RICE" becomes "Basmati Rice" with ItemCode "--", while 20's " 42
    // " keeps its text and gets "." The descriptions of barcodes 0 and -3 are left as they are.
    const Strings after = {"-3|.|7",    "0|--|old ALIAS", "13|--|Sugar 1kg", "15|--|Basmati Rice",
                           "20|.| 42 ", "21|--|42 Tea",   "22|--|",          "23|--|.new Tea"};
    // A second run must give the same rows as the first. Each run shows two prompts, the question
    // and one more message.
    for (int run = 0; run < 2; ++run) {
        prompt.Clear();
        prompt.answers = {ui::Answer::Yes};
        w->Command3_Click();
        EXPECT_EQ(Rows(all), after) << run;
        EXPECT_EQ(prompt.Count(), 2);
    }
    // The clean-up writes no ChangeRate rows.
    EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
}

TEST_F(OrderItemToolsTest, TheFloorWindowsCleanUpMarksOnlyUnmarkedItems) {
    Exec("update ITEMS set Description='42' where BARCODE in (13, 15, 20)");
    Exec("update ITEMS set ItemCode='-' where BARCODE=15");
    Exec("update ITEMS set ItemCode='Packing' where BARCODE=20");
    Exec("update ITEMS set Description='42 Tea' where BARCODE=21");
    // With UnmarkedItems scope, 13 and 20 with description "42" get ".", and 20's earlier
    // "Packing" code is replaced. 15 keeps its "-", and 21 with "42 Tea" gets "--".
    const core::CleanUpCounts n =
        core::CleanUpItems(*session.MainConnection, core::CleanUpScope::UnmarkedItems);
    EXPECT_EQ(Rows("select BARCODE, ItemCode from ITEMS where BARCODE between 13 and 21 "
                   "order by BARCODE"),
              (Strings{"13|.", "15|-", "20|.", "21|--"}));
    EXPECT_EQ(n.aliases, 2);
    EXPECT_EQ(n.descriptions, 2);  // "Rice flour", ".new tea"
}

TEST_F(OrderItemToolsTest, AFailingCleanUpChangesNothing) {
    Exec("update ITEMS set Description='basmati RICE' where BARCODE=15");
    Exec("update ITEMS set Description='9' where BARCODE=13");
    fixtures::Raw(*db,
                  "CREATE TRIGGER refuse_desc BEFORE UPDATE OF Description ON ITEMS "
                  "BEGIN SELECT RAISE(ABORT, 'update refused'); END");
    const std::string all = "select BARCODE, ItemCode, Description from ITEMS order by BARCODE";
    const Strings before = Rows(all);
    prompt.answers = {ui::Answer::Yes};
    w->Command3_Click();
    // The ItemCode marks written earlier in the same run are undone as well, leaving every row
    // exactly as before.
    EXPECT_EQ(Rows(all), before);  // the alias mark went back too
    EXPECT_TRUE(Shown("Nothing was changed"));
}

TEST_F(OrderItemToolsTest, ADoubleClickLeavesOneEmptyRangeRow) {
    // The four values fill one range row; a double click must leave a single row with every cell
    // empty.
    w->RateGrid.AddItem("1\t2\t3\t4");
    w->RateGrid_DblClick();
    ASSERT_EQ(w->RateGrid.Rows(), 1);
    for (int c = 0; c < w->RateGrid.Cols(); ++c) EXPECT_EQ(w->RateGrid.CellText(0, c), "");
}

}  // namespace
