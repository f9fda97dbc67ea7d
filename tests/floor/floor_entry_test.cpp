// The floor window's entry grid and header: the item look-up, Enter
// navigation, line arithmetic, the recount, the change list, the bulk fill,
// the numbering per supplier and type, and the item picker's hand-over.
#include <gtest/gtest.h>

#include <utility>

#include "FloorTestShop.h"
#include "core/ItemPicker.h"
#include "fixtures/GridOperator.h"
#include "items/frmItemManager.h"

namespace {

using floortest::FloorWindowTest;
using Cells = std::vector<std::pair<std::string, std::string>>;

// Tests the floor window's line entry against sale-to-floor windows made by the fixture or by
// NewWindow. It covers barcode look-up, the Enter key's path through a line, the line arithmetic,
// the recount, the change list and bulk fill. It also covers document numbering, a typed supplier,
// the purchase-order list, the item picker's hand-over, the date drop-down, and New and Close.
// SetUp's items are chosen for the look-up rules: a UAN, leading zeros, an alias whose description
// is another barcode, packs whose description starts with a base barcode and a divisor, an alias
// loop, and an item without cost. Most tests run a table of cases and read cells by column name
// through Cell.
class FloorEntryTest : public FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        // The fifth argument is the UAN and the sixth the pack size, as the look-up cases expect:
        // 555XY finds 124, and 101 fills Packing with 12.
        AddItem(101, "Tea", 20, 25, "TEA1", "12");
        AddItem(123, "Rice", 30, 40, "-", "6");
        AddItem(124, "Bread", 10, 12, "555XY", "1");
        AddItem(7, "Salt", 5, 8, "-", "24");
        AddItem(4567, "Sugar", 50, 60, "-", "10");
        AddItem(900, "4567", 1, 1);                 // an alias of 4567
        AddItem(321, "Juice", 200, 250, "-", "1");  // a base item
        // The pack cases expect the base item's 250 divided by the number in the description: 250
        // / 6 = 41.67 is shown as 42. The description loses its leading barcode and number.
        AddItem(600, "321 6 Juice Carton", 1000, 1500, "-", "6");
        AddItem(601, "321 0 Juice Box", 10, 15);   // divisor 0: no pack
        AddItem(602, "321 4 Juice Four", 60, 70);  // 250 / 4 = 62.5
        AddItem(801, "802", 0, 0);                 // an alias loop
        AddItem(802, "801", 0, 0);
        AddItem(55, "Loose Nuts", 0, 9, "-", "0");
        // Only supplier 7 has a row for item 101, so picking that supplier makes the look-up take
        // its cost of 45.5 and quantity of 24.
        Exec(
            "insert into SupplierItems (SupplierId, SupplierName, BarCode, Qty, Price) values "
            "(7, 'Zenith', 101, 24, 45.5)");
        // This stock row gives item 101 the 10, 5, 1 and 0 that the look-up shows as wStock, FQty,
        // DStock and Theft; their sum is the tStock of 16.
        Exec(
            "insert into StockDetail (sDate, SrNo, BarCode, wQty, fQty, dQty, tQty, Post, Types) "
            "values ('2024-01-01', 1, 101, 10, 5, 1, 0, 1, 1)");
    }
    std::string Cell(const std::string& col) const { return w->GrdDetails.Text(col); }
};

TEST_F(FloorEntryTest, LookUpFillsTheLineByTheRules) {
    struct Case {
        const char* name;
        const char* supplier;  // "" for none
        Cells before;
        const char* code;
        Cells expected;
    };
    // The supplier case totals 24 × 45.5 = 1092. With 2 cartons of 12 and 3 units the quantity is
    // 27 and the total 27 × 45.5 = 1228.5, and a line's own 44 × 5 gives 220. Margins is sale less
    // cost, 25 − 20 = 5, and Margin is that as a percent of cost, 5 / 20 = 25.
    const Case cases[] = {
        {"an item without a supplier row",
         "",
         {},
         "101",
         {{"BarCode", "101"},
          {"Description", "Tea"},
          {"Packing", "12"},
          {"Cost", "20"},
          {"OldCost", "20"},
          {"Qty", "1"},
          {"Total", "0"},
          {"Sale", "25"},
          {"OldSale", "25"},
          {"Margins", "5"},
          {"Margin", "25"},
          {"Department", "Grocery"},
          {"ItemCode", "--"},
          {"wStock", "10"},
          {"FQty", "5"},
          {"DStock", "1"},
          {"Theft", "0"},
          {"tStock", "16"}}},
        {"the supplier's cost and quantity",
         "Zenith",
         {},
         "101",
         {{"Cost", "45.5"}, {"Qty", "24"}, {"Total", "1092"}}},
        {"units make the quantity from cartons",
         "Zenith",
         {{"Packing", "12"}, {"Ctn", "2"}, {"Unit", "3"}},
         "101",
         {{"Qty", "27"}, {"Cost", "45.5"}, {"Total", "1228.5"}}},
        {"a line's own cost and quantity stay",
         "Zenith",
         {{"Cost", "44"}, {"Qty", "5"}},
         "101",
         {{"Cost", "44"}, {"Qty", "5"}, {"Total", "220"}}},
        {"a UAN finds its item", "", {}, "555XY", {{"BarCode", "124"}, {"Description", "Bread"}}},
        {"leading zeros read as the number", "", {}, "007", {{"BarCode", "7"}, {"Sale", "8"}}},
        {"an alias leads to the real item",
         "",
         {},
         "900",
         {{"BarCode", "4567"}, {"Description", "Sugar"}, {"Sale", "60"}, {"Cost", "50"}}},
        {"a pack is priced from its base item",
         "",
         {},
         "600",
         {{"Description", "Juice Carton"}, {"Sale", "42"}, {"OldSale", "1500"}}},
        {"a pack price goes to the nearest whole unit, a half to the even one",
         "",
         {},
         "602",
         {{"Description", "Juice Four"}, {"Sale", "62"}}},
        {"a divisor of 0 is no pack: the item's own price",
         "",
         {},
         "601",
         {{"Description", "321 0 Juice Box"}, {"Sale", "15"}}},
        {"a pack size of its own stays", "", {{"Packing", "12"}}, "123", {{"Packing", "12"}}},
        {"a pack size of 1 takes the item's", "", {{"Packing", "1"}}, "123", {{"Packing", "6"}}},
        {"a pack size of 0 takes the item's", "", {{"Packing", "0"}}, "123", {{"Packing", "6"}}},
        {"an item without cost has no margin percent",
         "",
         {},
         "55",
         {{"Packing", "0"}, {"Cost", "0"}, {"Margins", "9"}, {"Margin", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so neither a supplier nor a line from the previous case
        // carries over.
        w = NewWindow(rules::floor::kSaleToFloor);
        // An empty supplier name leaves the supplier unpicked.
        if (*c.supplier) PickSupplier(*w, c.supplier);
        // Cells set before the look-up stand for what the operator typed on the line first.
        for (const auto& [col, text] : c.before) w->GrdDetails.SetCellText(0, col, text);
        prompt.Clear();
        EnterCode(*w, c.code);
        EXPECT_EQ(prompt.Count(), 0);
        for (const auto& [col, text] : c.expected) EXPECT_EQ(Cell(col), text) << col;
        // After a found item the cursor waits in Unit.
        EXPECT_EQ(w->GrdDetails.ColumnName(w->GrdDetails.Col()), "Unit");
    }
}

TEST_F(FloorEntryTest, ACodeThatFindsNothingSaysSoAndWritesNothing) {
    struct Case {
        const char* code;
        const char* message;  // "" for none
    };
    // 801 and 802 name each other, so the alias chain comes back to its start and the message
    // names 801. An empty code shows nothing.
    const Case cases[] = {
        {"999", "Item Not Found"},
        {"801", "the alias items lead back to item 801"},
        {"", ""},
        {"O'Brien", "Item Not Found"},  // a quote in the UAN is only text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        w = NewWindow(rules::floor::kSaleToFloor);
        // The caption is set so the message's title can be checked against it.
        w->SetCaption("Sale To Floor 1");
        prompt.Clear();
        EnterCode(*w, c.code);
        if (*c.message) {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_NE(prompt.shown[0].text.find(c.message), std::string::npos);
            EXPECT_EQ(prompt.shown[0].title, "Sale To Floor 1");
            EXPECT_EQ(prompt.shown[0].icon, ui::Icon::Information);
        } else {
            EXPECT_EQ(prompt.Count(), 0);
        }
        for (const char* col : {"Description", "Sale", "Cost", "Qty", "Packing"})
            EXPECT_EQ(Cell(col), "") << col;
        // The cursor stays in BarCode for another try.
        EXPECT_EQ(w->GrdDetails.ColumnName(w->GrdDetails.Col()), "BarCode");
    }
}

TEST_F(FloorEntryTest, ALookUpTheDatabaseRefusesShowsItsMessage) {
    // Dropping the view makes the look-up fail in the database. The message must carry the
    // database's text, which names the view, and use the Critical icon.
    fixtures::Raw(*db, "DROP VIEW ItemView");
    prompt.Clear();
    EnterCode(*w, "101");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.shown[0].text.find("ItemView"), std::string::npos) << prompt.shown[0].text;
    EXPECT_EQ(prompt.shown[0].icon, ui::Icon::Critical);
    EXPECT_EQ(Cell("Description"), "");
    EXPECT_EQ(w->GrdDetails.ColumnName(w->GrdDetails.Col()), "BarCode");
}

TEST_F(FloorEntryTest, EnterMovesThroughTheLine) {
    // Sale and Cost keep the cursor where it is, while R and Description send it back to BarCode.
    const std::pair<const char*, const char*> moves[] = {
        {"R", "BarCode"},   {"Description", "BarCode"}, {"Packing", "Ctn"}, {"Ctn", "Unit"},
        {"Unit", "BarQty"}, {"Sale", "Sale"},           {"Cost", "Cost"},
    };
    for (const auto& [from, to] : moves) {
        SCOPED_TRACE(from);
        auto& g = w->GrdDetails;
        g.SetCurrentCell(0, g.ColumnAt(from));
        int key = 13;
        w->GrdDetails_KeyStroke(key, 0);
        EXPECT_EQ(g.ColumnName(g.Col()), to);
        EXPECT_EQ(g.Row(), 0);
    }
    // From BarQty of the last line to the barcode of a new line below it.
    auto& g = w->GrdDetails;
    // On the last row, Enter from BarQty appends a row and moves to its BarCode.
    const int rows = g.Rows();
    g.SetCurrentCell(rows - 1, g.ColumnAt("BarQty"));
    int key = 13;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_EQ(g.Row(), rows);
    EXPECT_EQ(g.ColumnName(g.Col()), "BarCode");
    EXPECT_EQ(g.Rows(), rows + 1);
}

TEST_F(FloorEntryTest, SpaceTakesTheBarcodeFromTheEditRowsBox) {
    auto& g = w->GrdDetails;
    g.SetCurrentCell(0, g.ColumnAt("BarCode"));
    w->Barcode2.SetText("101");
    // Space (key 32) in the BarCode cell takes the code from Barcode2, looks it up and empties the
    // box.
    int key = 32;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_EQ(Cell("Description"), "Tea");
    EXPECT_EQ(w->Barcode2.Text(), "");
}

TEST_F(FloorEntryTest, EditsRecomputeTheLine) {
    struct Case {
        const char* name;
        const char* pack;
        const char* ctn;
        const char* unit;
        const char* cost;
        const char* discount;
        const char* edited;
        const char* qty;
        const char* total;
    };
    // Qty is cartons times pack plus units, and Total is Qty times cost less the discount percent:
    // 2 × 12 + 3 = 27, 27 × 10 = 270, less 5% is 256.5. Rounding is half to even, so 0.125 becomes
    // 0.12, and text such as abc counts as 0. Editing a column outside the arithmetic leaves the
    // preset 99 and 7.
    const Case cases[] = {
        {"cartons with a discount", "12", "2", "3", "10", "5", "Ctn", "27", "256.5"},
        {"units alone", "12", "", "7", "2.5", "", "Unit", "7", "17.5"},
        {"a pack size of 0 adds no cartons", "0", "3", "2", "1", "", "Ctn", "2", "2"},
        {"the total rounds half to even", "1", "0", "1", "0.125", "", "Unit", "1", "0.12"},
        {"text in a cell reads as 0", "12", "abc", "4", "1", "", "Ctn", "4", "4"},
        {"another column changes nothing", "12", "2", "3", "10", "", "Description", "99", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& g = w->GrdDetails;
        // Row 0 is made current, the row the cells below are written to.
        g.SetCurrentCell(0, 0);
        for (const auto& [col, text] : Cells{{"Packing", c.pack},
                                             {"Ctn", c.ctn},
                                             {"Unit", c.unit},
                                             {"Cost", c.cost},
                                             {"Discount", c.discount},
                                             {"Qty", "99"},
                                             {"Total", "7"}})
            g.SetCellText(0, col, text);
        // Only the edited column's index is passed, and that column decides whether the line is
        // recomputed.
        w->GrdDetails_CellEdited(g.ColumnAt(c.edited));
        EXPECT_EQ(Cell("Qty"), c.qty);
        EXPECT_EQ(Cell("Total"), c.total);
    }
}

TEST_F(FloorEntryTest, TheRecountSetsQuantitiesOfLinesWithUnits) {
    auto& g = w->GrdDetails;
    g.RemoveAll();
    g.AddRow({});
    g.AddRow({});
    g.AddRow({});
    const Cells lines[] = {
        {{"BarCode", "101"}, {"Packing", "12"}, {"Ctn", "2"}, {"Unit", "3"}, {"Qty", "99"}},
        {{"BarCode", "123"}, {"Packing", "6"}, {"Ctn", "4"}, {"Unit", "0"}, {"Qty", "24"}},
        {{"BarCode", ""}, {"Packing", "12"}, {"Ctn", "1"}, {"Unit", "1"}, {"Qty", ""}},
    };
    for (int r = 0; r < 3; ++r)
        for (const auto& [col, text] : lines[r]) g.SetCellText(r, col, text);
    g.SetCurrentCell(0, 0);
    w->UpdateTotal();
    EXPECT_EQ(reftest::Column(g, "Qty"), (std::vector<std::string>{"27", "24", ""}));
    // The recount leaves the last row, row 2, current.
    EXPECT_EQ(g.Row(), 2);
}

TEST_F(FloorEntryTest, TheChangeListFollowsTheUsersRights) {
    // An admin is offered codes 1 to 3 after the empty first row; other users get only code 1.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {1, {"", "1", "2", "3"}},
        {0, {"", "1"}},
    };
    for (const auto& [admin, codes] : cases) {
        SCOPED_TRACE(admin);
        session.UserAdmin = admin;
        w->FillChangeCombo();
        std::vector<std::string> got;
        for (int r = 0; r < w->dbChange.Rows(); ++r) got.push_back(w->dbChange.CellText(r, "Code"));
        EXPECT_EQ(got, codes);
    }
    // Row 1, code 1, reads Retail Price. It is checked after the non-admin case, so the entry is
    // in both lists.
    EXPECT_EQ(w->dbChange.CellText(1, "Text"), "Retail Price");
}

TEST_F(FloorEntryTest, BulkFillMakesNumberedLinesOfOneBarcode) {
    struct Case {
        const char* count;
        int lines;
        bool refused;
    };
    // The count is rounded half to even, 2.5 to 2 and 3.5 to 4, and 0, empty and negative counts
    // make no lines. 40000 is refused with one message, and the grid keeps the one line New gave
    // it.
    const Case cases[] = {{"3", 3, false},   {"0", 0, false},   {"", 0, false},    {"-2", 0, false},
                          {"2.5", 2, false}, {"3.5", 4, false}, {"40000", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        w = NewWindow(rules::floor::kSaleToFloor);
        w->BarNo.SetText(c.count);
        w->txtBarCode.SetText("007");
        prompt.Clear();
        w->BarNo_DblClick();
        auto& g = w->GrdDetails;
        EXPECT_EQ(g.Rows(), c.lines);
        EXPECT_EQ(prompt.Count(), c.refused ? 1 : 0);
        if (c.refused) continue;
        for (int r = 0; r < g.Rows(); ++r) {
            EXPECT_EQ(g.CellText(r, "R"), std::to_string(r + 1));
            // The code "007" is written as 7 and not looked up, so Description stays empty while R
            // counts from 1.
            EXPECT_EQ(g.CellText(r, "BarCode"), "7");
            EXPECT_EQ(g.CellText(r, "Description"), "");
        }
    }
}

TEST_F(FloorEntryTest, NumbersRunPerSupplierAndType) {
    // Supplier 7 has damage documents and a purchase order, no sale to floor.
    Exec("insert into PoMaster (PoNo, Types, SupplierID) values (7000005, 6, 7)");
    Exec("insert into PoMaster (PoNo, Types, SupplierID) values (7000009, 1, 7)");
    Exec("insert into PoMaster (PoNo, Types, SupplierID) values (41, 5, 4)");
    Exec("insert into PoMaster (PoNo, Types, SupplierID) values (7000020, 3, 7)");
    struct Case {
        int type;
        const char* supplier;
        const char* number;
    };
    // Each number is the highest for that supplier and type plus one, in seven digits. The damage
    // document 7000005 gives 7000006, and the type 5 row 41 gives 0000042. Supplier 7 has no sale
    // to floor, so it starts at 7000001. The rows of types 1 and 3 count for neither.
    const Case cases[] = {
        {rules::floor::kSaleToFloor, "Zenith", "7000001"},
        {rules::floor::kDamageOnFloor, "Zenith", "7000006"},
        {rules::floor::kSaleToFloor, "Acme", "0000042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.supplier);
        auto win = NewWindow(c.type);
        // PoNo is disabled first so the test can see that picking a supplier enables it.
        win->PoNo.setEnabled(false);
        PickSupplier(*win, c.supplier);
        EXPECT_EQ(win->PoNo.Text(), c.number);
        EXPECT_TRUE(win->PoNo.isEnabled());
    }
}

// A supplier typed into "Supplier:" and confirmed with Enter: before New
// (the list is empty until then) the operator is told to press New; after
// it the typed name numbers the document as a pick from the list does; a
// name that is no supplier is named. Both kinds of floor window.
TEST_F(FloorEntryTest, ATypedSupplierGetsItsNumberOrAWordOnWhatToDo) {
    for (int type : {rules::floor::kSaleToFloor, rules::floor::kDamageOnFloor}) {
        SCOPED_TRACE(type);
        session.OrderFormMode = type;
        // The window is made and loaded without New, so the supplier list is still empty for the
        // first typed name.
        auto win = std::make_unique<floor_transfers::frmFloorSale>(session);
        win->Load();
        ASSERT_TRUE(fixtures::ShowActive(*win));
        // Types the name key by key into the emptied supplier box and presses Return, as the
        // operator does.
        auto type_in = [&](const char* name) {
            win->SupplierId.setFocus();
            win->SupplierId.SetText("");
            fixtures::Settle();
            fixtures::TypeKeys(win->SupplierId, name);
            fixtures::PressKey(win->SupplierId, Qt::Key_Return);
        };
        prompt.Clear();
        type_in("Zenith");
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find("press New"), std::string::npos) << prompt.Last().text;
        EXPECT_EQ(win->PoNo.Text(), "");

        win->BtnNew_Click();
        prompt.Clear();
        type_in("Zenith");
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        EXPECT_EQ(win->PoNo.Text(), "7000001");

        // A name that is not in the list is refused, and the message quotes it.
        type_in("Zenit");
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find("\"Zenit\" is not in the list"), std::string::npos)
            << prompt.Last().text;
        win->close();
    }
}

TEST_F(FloorEntryTest, OnlyASaleWindowOffersPurchaseOrders) {
    // A purchase order (type 1) of supplier 7; only the sale window lists it.
    Exec("insert into PoMaster (PoNo, Types, SupplierID) values (7000003, 1, 7)");
    auto damage = NewWindow(rules::floor::kDamageOnFloor);
    EXPECT_EQ(damage->DocType(), rules::floor::kDamageOnFloor);
    EXPECT_TRUE(damage->PriceList.isHidden());
    PickSupplier(*damage, "Zenith");
    EXPECT_EQ(damage->PriceList.Rows(), 0);
    PickSupplier(*w, "Zenith");
    EXPECT_FALSE(w->PriceList.isHidden());
    EXPECT_EQ(reftest::Column(w->PriceList, "PoNo"), std::vector<std::string>{"7000003"});
}

// Both windows carry the same caption, which the picker records as its caller. The test checks
// that each pick still lands only in the window that asked for it.
TEST_F(FloorEntryTest, TwoWindowsOfOneCaptionEachReceiveOnlyTheirOwnPicks) {
    // The first window of each menu item: both are "Sale To Floor 1".
    auto sale = NewWindow(rules::floor::kSaleToFloor);
    auto damage = NewWindow(rules::floor::kDamageOnFloor);
    sale->SetCaption("Sale To Floor 1");
    damage->SetCaption("Sale To Floor 1");
    items::frmItemManager picker(session);
    picker.Load();
    picker.Show();
    picker.ShowItems("Select * from ItemView Order by BARCODE");
    auto pick = [&](floor_transfers::frmFloorSale& asking, const std::string& barcode) {
        auto& g = asking.GrdDetails;
        // The pick starts at column 1 of row 0. The cell action opens picking in mode 2 with the
        // caption as caller, and the double-click hands the item over and resets the mode to 0.
        g.SetCurrentCell(0, 1);
        asking.GrdDetails_CellAction();
        EXPECT_EQ(session.ItemPickerMode, 2);
        EXPECT_EQ(session.ItemPickerCaller, "Sale To Floor 1");
        ASSERT_TRUE(reftest::GoToRow(picker.ItemGrid, "BARCODE", barcode));
        picker.ItemGrid_DblClick();
        EXPECT_EQ(session.ItemPickerMode, 0);
    };
    pick(*damage, "101");
    EXPECT_EQ(damage->GrdDetails.CellText(0, "BarCode"), "101");
    EXPECT_EQ(damage->GrdDetails.CellText(0, "Description"), "Tea");
    EXPECT_EQ(sale->GrdDetails.CellText(0, "BarCode"), "");
    pick(*sale, "4567");
    EXPECT_EQ(sale->GrdDetails.CellText(0, "Description"), "Sugar");
    // The picked line gets a quantity of 1.
    EXPECT_EQ(sale->GrdDetails.CellText(0, "Qty"), "1");
    EXPECT_EQ(damage->GrdDetails.CellText(0, "Description"), "Tea");
}

TEST_F(FloorEntryTest, TheDropDownsWriteTheCurrentLine) {
    w->adoItem.Refresh();  // the items came after the window
    // Choosing Sugar in the item drop-down writes its barcode into the current line. ItemCode
    // reads -- as it does for the other items here.
    ASSERT_TRUE(w->dditem.ChooseRowWhere("Description", "Sugar"));
    EXPECT_EQ(Cell("BarCode"), "4567");
    EXPECT_EQ(Cell("ItemCode"), "--");
    w->ddDate.SetValue(QDate(2024, 3, 5));
    int key = 13;
    // Enter in the date box writes the date day first; any other key, with the cell empty, leaves
    // it empty.
    w->ddDate_KeyPress(key);
    EXPECT_EQ(Cell("Expirey"), "05/03/2024");
    key = 'x';
    w->GrdDetails.SetText("Expirey", "");
    w->ddDate_KeyPress(key);
    EXPECT_EQ(Cell("Expirey"), "");
}

TEST_F(FloorEntryTest, F4InTheExpiryColumnDropsTheDateBoxDownOverTheCell) {
    auto& g = w->GrdDetails;
    g.AddItem("");
    g.AddItem("");
    g.SetCellText(0, "Expirey", "31/12/2024");
    struct Case {
        int row;
        QDate shown;   // the date the box opens with
        QDate chosen;  // the date chosen in it
        const char* written;
    };
    const Case cases[] = {
        {0, QDate(2024, 12, 31), QDate(2025, 1, 15), "15/01/2025"},  // the cell's own date
        {1, ui::Today(), QDate(2025, 2, 3), "03/02/2025"},           // none: today
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        g.SetCurrentCell(c.row, g.ColumnAt("Expirey"));
        EXPECT_TRUE(w->ddDate.isHidden());
        // The box opens with the cell's date, or today's when the cell is empty, at the cell's
        // top-left corner mapped into the window.
        int key = 115;  // F4
        w->GrdDetails_KeyStroke(key, 0);
        ASSERT_FALSE(w->ddDate.isHidden());
        EXPECT_EQ(w->ddDate.Value(), c.shown);
        const QRect cell = g.visualRect(g.model()->index(c.row, g.ColumnAt("Expirey")));
        EXPECT_EQ(w->ddDate.pos(), g.viewport()->mapTo(w.get(), cell.topLeft()));
        w->ddDate.SetValue(c.chosen);
        key = 13;
        w->ddDate_KeyPress(key);
        // Enter is consumed: the handler sets the key to 0.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(g.CellText(c.row, "Expirey"), c.written);
        EXPECT_TRUE(w->ddDate.isHidden());
    }
    // F4 in another column drops nothing down.
    g.SetCurrentCell(0, g.ColumnAt("Unit"));
    int key = 115;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_TRUE(w->ddDate.isHidden());
}

TEST_F(FloorEntryTest, EnterInTheHeaderBoxesMovesOnAndTheUserLabelFlashes) {
    using Handler = void (floor_transfers::frmFloorSale::*)(int&);
    for (Handler h : {&floor_transfers::frmFloorSale::SupplierId_KeyPress,
                      &floor_transfers::frmFloorSale::PoDate_KeyPress,
                      &floor_transfers::frmFloorSale::Remarks_KeyPress}) {
        // Each handler takes the key by reference. Enter is set to 0 and any other key passes
        // unchanged.
        int enter = 13, other = 'a';
        (w.get()->*h)(enter);
        (w.get()->*h)(other);
        EXPECT_EQ(enter, 0);
        EXPECT_EQ(other, 'a');
    }
    // The two timers flash the user label: one writes Manager and the other clears it.
    w->Timer1_Timer();
    EXPECT_EQ(w->lblUser.text().toStdString(), "Manager");
    w->Timer2_Timer();
    EXPECT_EQ(w->lblUser.text().toStdString(), "");
}

TEST_F(FloorEntryTest, NewClearsTheDocumentAndCloseAsksBeforeLosingALine) {
    PickSupplier(*w, "Zenith");
    EnterCode(*w, "101");
    w->Remarks.SetText("old");
    w->BtnNew_Click();
    // New leaves one empty line, no number, no remarks, today's date and a filled supplier list.
    EXPECT_EQ(w->GrdDetails.Rows(), 1);
    EXPECT_EQ(Cell("BarCode"), "");
    EXPECT_EQ(w->PoNo.Text(), "");
    EXPECT_EQ(w->Remarks.Text(), "");
    EXPECT_EQ(w->PoDate.Value(), ui::Today());
    EXPECT_GT(w->SupplierId.Rows(), 0);
    prompt.Clear();
    w->btnClose_Click();  // nothing typed since New: no question
    EXPECT_EQ(prompt.Count(), 0);
    // Closing unloads the window; Load brings it back for the second half of the test.
    EXPECT_FALSE(w->IsLoaded());
    w->Load();
    EnterCode(*w, "101");
    // The question is answered Yes, so the window closes and the line is lost.
    prompt.answers = {ui::Answer::Yes};
    w->btnClose_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "The grid holds 1 line that is not saved. Close the window and lose them?");
    EXPECT_FALSE(w->IsLoaded());
}

}  // namespace

// The window opens empty and its supplier list is filled by New: a code typed
// into the grid before that is looked up as with no supplier chosen, not
// refused with the list's inner column name.
TEST_F(FloorEntryTest, ACodeTypedBeforeNewIsLookedUpWithNoSupplier) {
    session.OrderFormMode = rules::floor::kSaleToFloor;
    // A window made here rather than by NewWindow, so BtnNew_Click never runs and its supplier
    // list stays empty.
    floor_transfers::frmFloorSale fresh(session);
    fresh.Load();
    prompt.Clear();
    EnterCode(fresh, "101");
    // On failure, the first message shown is printed.
    ASSERT_EQ(prompt.Count(), 0) << prompt.shown[0].text;
    EXPECT_EQ(fresh.GrdDetails.Text("Description"), "Tea");
}
