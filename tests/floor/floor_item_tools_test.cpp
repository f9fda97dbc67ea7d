// The floor window's item tools: the loaders and the query box, the item
// drop-down, the supplier-item search with its price range, the document's
// items by cost, the line-range totals and the item clean-up.
#include <gtest/gtest.h>

#include <functional>

#include "FloorTestShop.h"
#include "core/ItemTools.h"
#include "core/ui/Keys.h"
#include "fixtures/ListsIn.h"
#include "fixtures/Shop.h"
#include "fixtures/TempFolder.h"
#include "floor/FloorItemTools.h"

namespace {

using floor_transfers::frmFloorSale;
using floortest::FloorWindowTest;
using Strings = std::vector<std::string>;

// Fixture on top of FloorWindowTest with a Tea department, six items, a Leaf category and supplier
// purchases; the helpers flatten grids into strings so each test compares whole vectors.
class FloorToolsTest : public FloorWindowTest {
  protected:
    // The base SetUp runs first because the session connection and the window w used below come
    // from it.
    void SetUp() override {
        FloorWindowTest::SetUp();
        fixtures::Shop(*session.MainConnection).AddDepartment(5, "Tea");
        AddItem(101, "Tea Green", 40, 60);
        AddItem(102, "Tea Black Leaf", 20, 30);
        AddItem(103, "Coffee", 55, 70);
        AddItem(104, "Soap Bar", 5, 1);
        AddItem(105, "Soap", 5, 1);
        AddItem(106, "Soap Liquid", 5, 2);
        fixtures::Shop(*session.MainConnection)
            .AddCategory(2, "Leaf", 5)
            .AddSection(5, 2, 2, "Loose");
        // Only 101 and 102 are moved into department 5, so the department loader later lists just
        // those two, "Tea Black Leaf" before "Tea Green".
        Exec(
            "update ITEMS set DepartmentID=5, CategoryID=2, SectionID=2 where BARCODE in (101, "
            "102)");
        // Last purchases: Acme supplies the teas and coffee, Zenith a tea too.
        Exec(
            "insert into SupplierItems (SupplierId, SupplierName, BarCode, Description, Qty, "
            "Price, Sdate) values (4, 'Acme', 101, 'x', 6, 38, '2024-03-01'), (4, 'Acme', 102, "
            "'x', 6, 18, '2024-03-01'), (4, 'Acme', 103, 'x', 2, 50, '2024-03-01'), (7, "
            "'Zenith', 102, 'x', 1, 19, '2024-03-01')");
        w->BtnNew_Click();  // the department list again, with Tea
        w->DepartmentId.ChooseRowWhere("DepartmentName", "Tea");
    }

    // The entry grid's lines as "R:BarCode:Description".
    Strings Lines() {
        Strings out;
        auto& g = w->GrdDetails;
        for (int r = 0; r < g.Rows(); ++r)
            out.push_back(g.CellText(r, "R") + ":" + g.CellText(r, "BarCode") + ":" +
                          g.CellText(r, "Description"));
        return out;
    }

    // Rows come out as "SupplierName:BarCode", for example "Acme:102", matching the expected lists
    // below.
    Strings SupplierRows() {
        Strings out;
        auto& g = w->SupplierGrid;
        for (int r = 0; r < g.Rows(); ++r)
            out.push_back(g.CellText(r, "SupplierName") + ":" + g.CellText(r, "BarCode"));
        return out;
    }

    // Copies the key into a local so the handler can take it as int& and change it without
    // touching the caller's value; the shift argument is always 0, so every key here arrives
    // unmodified.
    void Key(std::function<void(int&, int)> handler, int key) {
        int k = key;
        handler(k, 0);
    }
};

// Before each case Items is set to "left" and qText is emptied, so the after-values show that
// every loader clears Items while the barcode memo keeps its text.
TEST_F(FloorToolsTest, EachLoaderFillsTheGridFromItsList) {
    struct Case {
        const char* name;
        std::function<void(frmFloorSale&)> run;
        Strings lines;
        const char* memoAfter;
        const char* itemsAfter;
    };
    const Case cases[] = {
        {"department",
         [](frmFloorSale& win) { win.d_Click(); },
         {"1:102:Tea Black Leaf", "2:101:Tea Green"},
         "",
         ""},
        {"barcodes by barcode",
         [](frmFloorSale& win) {
             // F9 orders by barcode: "103, 101" comes back as 101 then 103, and the space after
             // the comma is accepted.
             win.qText.SetText("103, 101");
             int k = ui::kKeyF9;
             win.qText_KeyStroke(k, 0);
         },
         {"1:101:Tea Green", "2:103:Coffee"},
         "103, 101",
         ""},
        {"barcodes by description",
         [](frmFloorSale& win) {
             // F8 orders by description, so the same two barcodes give Coffee before Tea Green.
             win.qText.SetText("101,103");
             int k = ui::kKeyF8;
             win.qText_KeyStroke(k, 0);
         },
         {"1:103:Coffee", "2:101:Tea Green"},
         "101,103",
         ""},
        {"price-1 items by word",
         [](frmFloorSale& win) {
             // The word is padded with spaces and still finds a match; the single expected line
             // has barcode 104 and "-" as its description.
             win.Items.SetText(" Soap ");
             int k = ui::kKeyF9;
             win.Items_KeyStroke(k, 0);
         },
         {"1:104:-"},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->Items.SetText("left");
        w->qText.SetText("");
        prompt.Clear();
        c.run(*w);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(w->qText.Text(), c.memoAfter);
        EXPECT_EQ(w->Items.Text(), c.itemsAfter);
        // Streaming the last prompt's text makes an unexpected message show up in the failure
        // output.
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    }
}

// F7 runs the typed statement only for an administrator who answers Yes; a clerk is refused with
// kTypedSqlRefused even though a Yes is queued.
TEST_F(FloorToolsTest, TheQueryBoxFollowsTheTypedSqlRule) {
    const std::string statement = "update ITEMS set Price=99 where BARCODE=101";
    struct Case {
        const char* name;
        int admin;
        ui::Answer answer;
        const char* price;
    };
    for (const Case& c : {Case{"clerk", 0, ui::Answer::Yes, "60"},
                          Case{"administrator says No", 1, ui::Answer::No, "60"},
                          Case{"administrator says Yes", 1, ui::Answer::Yes, "99"}}) {
        SCOPED_TRACE(c.name);
        // Price is reset to 60 before each case so one case's update cannot leak into the next.
        Exec("update ITEMS set Price=60 where BARCODE=101");
        session.UserAdmin = c.admin;
        w->qText.SetText(statement);
        prompt.Clear();
        prompt.answers = {c.answer};
        Key([&](int& k, int s) { w->qText_KeyStroke(k, s); }, ui::kKeyF7);
        EXPECT_EQ(One("select Price from ITEMS where BARCODE=101"), c.price);
        if (c.admin == 0) {
            EXPECT_TRUE(Shown(core::kTypedSqlRefused));
        }
    }
    // Text that is no barcode list is refused to a clerk, and the grid stays.
    session.UserAdmin = 0;
    // Row 0 holds 103 first, so a refused F9 can be seen leaving the grid as it was.
    SetLine(*w, 0, "103", "1");
    w->qText.SetText("101) or (1=1");
    prompt.Clear();
    Key([&](int& k, int s) { w->qText_KeyStroke(k, s); }, ui::kKeyF9);
    EXPECT_EQ(w->GrdDetails.CellText(0, "BarCode"), "103");
    EXPECT_GT(prompt.Count(), 0);
}

// Acme is picked first, so F4 and F5 show only Acme rows; Zenith's 102 appears only through F6
// below.
TEST_F(FloorToolsTest, TheSupplierItemSearchByWordsRangeAndKey) {
    PickSupplier(*w, "Acme");
    struct Case {
        const char* name;
        const char* text;
        int rateCol;
        const char* cells;  // FSale, TSale, FCost, TCost
        int key;
        Strings rows;
    };
    // Each row is one tab-separated line of four bounds, and rateCol picks the current cell. With
    // column 3 and only "40" filled, all three items come back, so a blank from bound filters
    // nothing. With column 0, the filled cost pair is ignored. A quote in a word gives no rows and
    // no prompt.
    const Case cases[] = {
        {"two words", "Tea Leaf", 0, "\t\t\t", ui::kKeyF4, {"Acme:102"}},
        {"one word, no range", "Tea", 0, "\t\t\t", ui::kKeyF4, {"Acme:102", "Acme:101"}},
        {"cost range filters Price", "", 3, "\t\t30\t40", ui::kKeyF4, {"Acme:101"}},
        {"cost range without from",
         "",
         3,
         "\t\t\t40",
         ui::kKeyF4,
         {"Acme:103", "Acme:102", "Acme:101"}},
        {"sale column, sale from blank",
         "",
         0,
         "\t\t30\t40",
         ui::kKeyF4,
         {"Acme:103", "Acme:102", "Acme:101"}},
        {"sale range", "", 1, "10\t20", ui::kKeyF4, {"Acme:102"}},
        // A slip left in the sale pair stops no search by the cost pair.
        {"cost range beside a stale sale bound", "", 2, "1O\t20\t30\t40", ui::kKeyF4, {"Acme:101"}},
        {"a quote in a word", "O'Tea", 0, "\t\t\t", ui::kKeyF4, {}},
        {"all of the supplier",
         "ignored",
         0,
         "\t\t\t",
         ui::kKeyF5,
         {"Acme:103", "Acme:102", "Acme:101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->RateGrid_DblClick();
        w->RateGrid.RemoveAll();
        w->RateGrid.AddItem(c.cells);
        w->RateGrid.SetCurrentCell(0, c.rateCol);
        w->Description.SetText(c.text);
        prompt.Clear();
        Key([&](int& k, int s) { w->Description_KeyStroke(k, s); }, c.key);
        EXPECT_EQ(SupplierRows(), c.rows);
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    }
    // F6 and F7 keep the words of the last F4, even after the box is emptied.
    w->Description.SetText("Black");
    Key([&](int& k, int s) { w->Description_KeyStroke(k, s); }, ui::kKeyF4);
    w->Description.SetText("");
    Key([&](int& k, int s) { w->RateGrid_KeyStroke(k, s); }, ui::kKeyF6);
    EXPECT_EQ(SupplierRows(), (Strings{"Acme:102", "Zenith:102"}));
    Key([&](int& k, int s) { w->Description_KeyStroke(k, s); }, ui::kKeyF7);
    EXPECT_EQ(SupplierRows(), (Strings{"-:102"}));
    // Choosing a row hands its barcode to the entry grid's box.
    w->SupplierGrid.SetCurrentCell(0, 0);
    w->SupplierGrid_CellChosen();
    EXPECT_EQ(w->Barcode2.Text(), "102");
}

// Lines of type 5: R1 is 2×10=20, R2 is 3×5=15, R3 is 1×100=100. The type 1 line (50×50) is never
// counted.
TEST_F(FloorToolsTest, LineRangeTotalsReadTheSavedLines) {
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate) values (4000001, 5, 4, 0, "
        "'03/05/2024'), (4000001, 1, 4, 0, '03/05/2024')");
    const char* lines[] = {"5, 1, 2, 10", "5, 2, 3, 5", "5, 3, 1, 100", "1, 1, 50, 50"};
    for (const char* l : lines)
        Exec(std::string("insert into PODetail (PoNo, Types, R, Qty, Cost, BarCode) values "
                         "(4000001, ") +
             l + ", 101)");
    w->PoNo.SetText("4000001");
    w->Grid.RemoveAll();
    // Rows give From and To. 1 to 2 gives 20+15=35, 1 to 3 gives 135, and 2 with a blank To gives
    // 0.
    for (const char* row : {"a\t1\t2\t", "b\t1\t3\t", "c\t2\t\t", "d\t1'\t2 or 1=1\t"})
        w->Grid.AddItem(row);
    w->GridTotal_Click();
    Strings totals;
    for (int r = 0; r < w->Grid.Rows(); ++r) totals.push_back(w->Grid.CellText(r, "Total"));
    // a bound that is no number ("1'") gives no total, and is named
    EXPECT_EQ(totals, (Strings{"35", "135", "0", ""}));
    ASSERT_GT(prompt.Count(), 0);
    // The message must start with the row number and the exact From text, so the operator can find
    // the bad cell.
    EXPECT_EQ(prompt.Last().text.rfind("Row 4, From: \"1'\" is not a number this box can take.", 0),
              0u)
        << prompt.Last().text;
    // No number: nothing is worked out.
    w->PoNo.SetText("");
    // "x" stays because an empty PoNo stops GridTotal_Click before any total is written.
    w->Grid.SetCellText(0, "Total", "x");
    w->GridTotal_Click();
    EXPECT_EQ(w->Grid.CellText(0, "Total"), "x");
}

// Only the type 5 lines (102 and 101) are listed; 103 sits on a type 1 line.
TEST_F(FloorToolsTest, CostWiseListsTheItemsAndKeepsItsLayoutInTheDataFolder) {
    fixtures::TempFolder folder;
    // The "layouts" subfolder does not exist yet, so btnCost_Click must create it to write the
    // layout file.
    w->GridLayoutFile = (folder.Path() / "layouts" / "a.grd").string();
    Exec(
        "insert into PODetail (PoNo, Types, R, Qty, Cost, BarCode) values (4000001, 5, 1, 1, 1, "
        "101), (4000001, 5, 2, 1, 1, 102), (4000001, 1, 1, 1, 1, 103)");
    w->PoNo.SetText("4000001");
    w->btnCost_Click();
    Strings barcodes;
    for (int r = 0; r < w->ItemGrid.Rows(); ++r)
        barcodes.push_back(w->ItemGrid.CellText(r, "BarCode"));
    EXPECT_EQ(barcodes, (Strings{"102", "101"}));
    EXPECT_TRUE(std::filesystem::exists(w->GridLayoutFile));
    // A folder that cannot be written costs nothing but the layout.
    w->GridLayoutFile = "/proc/no-such-folder/a.grd";
    prompt.Clear();
    w->btnCost_Click();
    EXPECT_EQ(w->ItemGrid.Rows(), 2);
    EXPECT_EQ(prompt.Count(), 0);
}

// After the No, item 200's ItemCode reads "--" and 201's description is untouched. After the Yes,
// 200's code becomes ".", descriptions are recased word by word ("soap LIQUID" becomes "Soap
// Liquid"), and the last message equals CleanUpDoneMessage({1, 2}).
TEST_F(FloorToolsTest, TheCleanUpAsksFirstAndSaysWhatItDid) {
    AddItem(200, "12345", 1, 1);
    AddItem(201, "12345 apples", 1, 1);
    Exec("update ITEMS set ItemCode='-' where BARCODE=106");
    Exec("update ITEMS set Description='soap LIQUID' where BARCODE=106");
    prompt.answers = {ui::Answer::No};
    w->Command3_Click();
    EXPECT_EQ(One("select ItemCode from ITEMS where BARCODE=200"), "--");
    EXPECT_EQ(One("select Description from ITEMS where BARCODE=201"), "12345 apples");
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    w->Command3_Click();
    EXPECT_EQ(One("select ItemCode from ITEMS where BARCODE=200"), ".");
    EXPECT_EQ(One("select ItemCode from ITEMS where BARCODE=201"), "--");
    EXPECT_EQ(One("select Description from ITEMS where BARCODE=201"), "12345 Apples");
    EXPECT_EQ(One("select Description from ITEMS where BARCODE=106"), "Soap Liquid");
    EXPECT_EQ(prompt.Last().text, core::CleanUpDoneMessage({1, 2}));
}

TEST_F(FloorToolsTest, TheDropDownFollowsTheLastTickedBox) {
    AddItem(300, ".New Tea", 1, 1);
    // Barcodes are sorted so only the set is compared, not the drop-down's order.
    auto listed = [&] {
        Strings v;
        for (int r = 0; r < w->dditem.Rows(); ++r) v.push_back(w->dditem.CellText(r, "BARCODE"));
        std::sort(v.begin(), v.end());
        return v;
    };
    w->NewCodes.setChecked(true);
    w->NewCodes_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed(), (Strings{"300"}));
    PickSupplier(*w, "Zenith");
    w->SupItems.setChecked(true);
    w->SupItems_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed(), (Strings{"102"}));
    // Unticking SupItems lists all seven items, the six from SetUp plus 300, even though NewCodes
    // is still ticked.
    w->SupItems.setChecked(false);
    w->SupItems_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed().size(), 7u);
}

}  // namespace
