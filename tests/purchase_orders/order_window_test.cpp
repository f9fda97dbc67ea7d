// The order window: numbering, item lookup, line arithmetic and totals.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>

#include "core/WindowRegistry.h"
#include "core/sql/Connection.h"
#include "fixtures/GridOperator.h"
#include "purchase_orders/OrderTestShop.h"
#include "purchase_orders/OrdersRegistration.h"

namespace {

using ordertest::OrderWindowTest;
using purchase_orders::frmPurchaseOrder;

// ---- Numbering ----

TEST_F(OrderWindowTest, NumbersFollowTheSuppliersSeriesOfTheWindowsType) {
    struct Case {
        const char* name;
        // Each case's rows string is pasted verbatim after "values " in the insert at 495. The
        // empty string means no rows are inserted, so the supplier's series starts at its first
        // number.
        const char* rows;  // PoMaster rows inserted first (PoNo, Types, SupplierID)
        const char* supplier;
        const char* expected;
    };
    // Only type 1 rows of the same supplier move the number on; rows of type 5, type 3 or another
    // supplier are passed over. Example: type 1 rows 4000001 and 4000002 of supplier 4 give
    // 4000003.
    const Case cases[] = {
        {"first order of supplier 4", "", "Acme", "4000001"},
        {"next after the highest", "(4000001,1,4),(4000002,1,4)", "Acme", "4000003"},
        {"floor documents do not count", "(4000001,1,4),(4000009,5,4)", "Acme", "4000002"},
        {"previous versions do not count", "(4000005,3,4)", "Acme", "4000001"},
        {"another supplier's orders do not count", "(7000003,1,7)", "Acme", "4000001"},
        {"a two-digit id", "", "Zenith", "7000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty PoMaster, so it sees only the rows it inserts itself.
        Exec("delete from PoMaster");
        // This tests the first character, which skips the insert for an empty rows string; "values
        // " with nothing after it would not be a valid statement.
        if (*c.rows)
            Exec(std::string("insert into PoMaster (PoNo, Types, SupplierID) values ") + c.rows);
        // A fresh window per case takes its number from the rows just inserted, not from what an
        // earlier case's window showed.
        auto win = NewWindow();
        PickSupplier(*win, c.supplier);
        EXPECT_EQ(win->PoNo.Text(), c.expected);
        // A number proposed by picking a supplier stays editable until the order is saved.
        EXPECT_TRUE(win->PoNo.isEnabled());
    }
}

// A supplier's name typed into "Supplier" and confirmed with Enter numbers
// the order as a pick from the list does; a name that is no supplier is
// named, and the box keeps the focus.
TEST_F(OrderWindowTest, ATypedSupplierNumbersTheOrderOrIsNamed) {
    // Typing goes through real key events, so the window must be shown and active for the keys to
    // reach the box.
    ASSERT_TRUE(fixtures::ShowActive(*w));
    // This acts like a clerk: focus the box, clear it, let pending events run, type the name, then
    // press Enter.
    auto type_in = [&](const char* name) {
        w->SupplierID.setFocus();
        w->SupplierID.SetText("");
        fixtures::Settle();
        fixtures::TypeKeys(w->SupplierID, name);
        fixtures::PressKey(w->SupplierID, Qt::Key_Return);
    };
    // The lowercase name raises no prompt and numbers the order exactly as picking "Acme" from the
    // list does.
    type_in("acme");
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(w->PoNo.Text(), "4000001");
    // A longer name that only starts with a supplier's name is refused, and exactly one message
    // names it.
    type_in("Acme Foods");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("\"Acme Foods\" is not in the list"), std::string::npos)
        << prompt.Last().text;
    // Focus may land on the combo box itself or on its line edit, so either one counts as the box.
    EXPECT_TRUE(w->SupplierID.hasFocus() || w->SupplierID.lineEdit()->hasFocus());
    w->close();
}

// Picking a supplier reserves nothing: both windows propose the same number until one of them
// saves.
TEST_F(OrderWindowTest, TwoWindowsOnOneSupplierDoNotShareANumber) {
    auto a = NewWindow();
    auto b = NewWindow();
    PickSupplier(*a, "Acme");
    PickSupplier(*b, "Acme");
    ASSERT_EQ(a->PoNo.Text(), "4000001");
    ASSERT_EQ(b->PoNo.Text(), "4000001");
    auto& c = *session.MainConnection;
    {
        // Window a saves first: its number is free.
        sql::Transaction t(c);
        // TakeNumberForSave runs inside the transaction, as a save does, so the check for a free
        // number and the insert that claims it form one unit.
        const rules::documents::SaveNumber n = a->TakeNumberForSave(c);
        EXPECT_FALSE(n.moved);
        // This insert and commit stand in for the rest of a's save.
        Exec("insert into PoMaster (PoNo, Types, SupplierID) values (" + n.number + ", 1, 4)");
        t.Commit();
        // The number becomes a's own document, so a later save of a counts as a re-save and does
        // not move.
        a->SetOwnDocument(n.number);
    }
    {
        // Window b must not turn a's order into a previous version.
        sql::Transaction t(c);
        const rules::documents::SaveNumber n = b->TakeNumberForSave(c);
        // b's number is now held by an order b does not own, so it moves to the next free number,
        // and the box on b shows the new one.
        EXPECT_TRUE(n.moved);
        EXPECT_EQ(n.number, "4000002");
        EXPECT_EQ(b->PoNo.Text(), "4000002");
        t.Commit();
    }
    {
        // A re-save of a's own document keeps its number.
        sql::Transaction t(c);
        // No commit here: this block only reads which number a re-save of a would use.
        const rules::documents::SaveNumber n = a->TakeNumberForSave(c);
        EXPECT_FALSE(n.moved);
        EXPECT_EQ(n.number, "4000001");
    }
    // The message shown when a number moved must name the new number.
    EXPECT_NE(frmPurchaseOrder::NumberMovedMessage("4000001", "4000002").find("4000002"),
              std::string::npos);
}

// ---- Opening and New ----

TEST_F(OrderWindowTest, ChangeListOffersCostOnlyToAdministrators) {
    // The window is built and loaded without New, to show what Load alone fills.
    auto fresh = std::make_unique<frmPurchaseOrder>(session);
    fresh->Load();
    EXPECT_EQ(fresh->dbChange.Rows(), 0);  // empty until New
    EXPECT_EQ(fresh->dbStock.Rows(), 0);
    // The window's type matches the Types value 1 that orders are saved under.
    EXPECT_EQ(fresh->DocumentType(), 1);
    fresh->BtnNew_Click();
    EXPECT_EQ(fresh->dbChange.Rows(), 2);
    EXPECT_EQ(fresh->dbChange.CellText(1, 1), "Retail Price");
    EXPECT_EQ(fresh->dbStock.Rows(), 6);
    EXPECT_EQ(fresh->dbSaleReport.Rows(), 10);
    EXPECT_EQ(fresh->GrdDetails.Cols(), 33);
    EXPECT_EQ(fresh->NetGrid.Rows(), 1);
    // The administrator flag is read when the list is filled, so FillChangeCombo must run again
    // before the extra entries appear: 2 rows become 4.
    session.UserAdmin = 1;
    fresh->FillChangeCombo();
    EXPECT_EQ(fresh->dbChange.Rows(), 4);
    EXPECT_EQ(fresh->dbChange.CellText(3, 1), "Both");
    // The type stays the window's own when the menu later opens another type.
    session.OrderFormMode = 5;
    EXPECT_EQ(fresh->DocumentType(), 1);
}

TEST_F(OrderWindowTest, ControlsOfLaterSubsystemsExistByName) {
    // findChild matches on objectName, so each control must carry this exact name; only its
    // presence is checked.
    for (const char* name : {"btnPriceSs",    "btnBarCoe",
                             "chkAll",        "ChkP",
                             "ChkPu",         "Ch5",
                             "btnArt",        "BarCode3",
                             "ArtGrid",       "ColorGrid",
                             "ddColor",       "txtZebra",
                             "BarSize",       "btnPartyPurchase",
                             "lblSaleReport", "DepartGrid",
                             "cmdPriceDup",   "txtuser",
                             "FDate",         "TDate",
                             "chkDate",       "HideFrameItems",
                             "DepartmentId",  "PurchaseTab",
                             "PriceGrid",     "GrdDetails"})
        EXPECT_NE(w->findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(w->PurchaseTab.count(), 7);
    EXPECT_EQ(w->PurchaseTab.TabCaption(6), "Change Items");
}

TEST_F(OrderWindowTest, TheRegistryOpensTheWindowByName) {
    // A new registry starts empty; only RegisterWindows makes the window available by name.
    core::WindowRegistry registry;
    purchase_orders::RegisterWindows(registry);
    EXPECT_TRUE(registry.Has("frmPurchaseOrder"));
}

// ---- Item lookup ----

TEST_F(OrderWindowTest, LookupFindsItemsByBarcodeUanAndAlias) {
    AddItem(100, "Basmati Rice", 40, 60, "8961234567890");
    // In the test data an alias is an item with a negative barcode whose description holds the
    // barcode it leads to.
    AddItem(-1, "100", 0, 0);  // alias of 100
    AddItem(-2, "-3", 0, 0);   // alias loop -2 -> -3 -> -2
    AddItem(-3, "-2", 0, 0);
    AddItem(-4, "555", 0, 0);                 // alias of a missing item
    // The description reads as "base barcode, count, name"; with a count of 0 it is no pack, so
    // the text stays as the description.
    AddItem(200, "100 0 Broken pack", 5, 7);  // divisor 0: not a pack
    struct Case {
        const char* typed;
        bool found;
        const char* barcode;      // the BarCode cell afterwards
        const char* description;  // the Description cell afterwards
        const char* message;      // "" when none
    };
    // The cases cover these outcomes: surrounding spaces are trimmed; a UAN finds its item; an
    // alias leads to its target; an alias loop is reported; an alias to a missing item leaves the
    // target barcode in the cell; quote-laden input is looked up as plain text.
    const Case cases[] = {
        {" 100 ", true, "100", "Basmati Rice", ""},
        {"8961234567890", true, "100", "Basmati Rice", ""},
        {"-1", true, "100", "Basmati Rice", ""},
        {"-2", false, "-2", "", "Item Not Found: the alias items lead back to item -2"},
        {"-4", false, "555", "", "Item Not Found"},
        {"999", false, "999", "", "Item Not Found"},
        {"x' or '1'='1", false, "x' or '1'='1", "", "Item Not Found"},
        {"200", true, "200", "100 0 Broken pack", ""},
    };
    // Each case fills its own row, so earlier results stay in place while later cases run.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.shown.clear();
        EnterCode(c.typed, row);
        EXPECT_EQ(w->GrdDetails.CellText(row, "BarCode"), c.barcode);
        EXPECT_EQ(w->GrdDetails.CellText(row, "Description"), c.description);
        if (*c.message) {
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.Last().text, c.message);
        } else {
            EXPECT_TRUE(prompt.shown.empty());
        }
        ++row;
    }
    // An empty cell is no lookup and no message.
    prompt.shown.clear();
    EnterCode("", row);
    EXPECT_TRUE(prompt.shown.empty());
}

// The line lookup reaches the item by its key or by the UAN index, never by
// reading the whole catalogue: SQLite's own plan of the statement the lookup
// ran (the one the connection keeps prepared).
TEST_F(OrderWindowTest, TheLineLookupSearchesByKeyAndUanIndex) {
    AddItem(100, "Basmati Rice", 40, 60, "8961234567890");
    EnterCode("100", 0);
    ASSERT_EQ(w->GrdDetails.CellText(0, "Description"), "Basmati Rice");
    std::string lookup;
    // sqlite3_next_stmt walks the statements still prepared on the connection. The lookup is
    // recognised by naming ItemView and containing " or ", the barcode-or-UAN condition.
    for (sqlite3_stmt* st = sqlite3_next_stmt(db->Handle(), nullptr); st;
         st = sqlite3_next_stmt(db->Handle(), st)) {
        const std::string text = sqlite3_sql(st);
        // The match is done on lowercase text, so the case of keywords in the statement does not
        // matter.
        const std::string lower = QString::fromStdString(text).toLower().toStdString();
        if (lower.find("itemview") != std::string::npos && lower.find(" or ") != std::string::npos)
            lookup = text;
    }
    ASSERT_FALSE(lookup.empty());
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->Handle(), ("EXPLAIN QUERY PLAN " + lookup).c_str(), -1, &st,
                                 nullptr),
              SQLITE_OK)
        << lookup;
    std::string plan;
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text. The details are joined with ";" so
    // each expectation can search the whole plan.
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string(";");
    sqlite3_finalize(st);
    EXPECT_NE(plan.find("SEARCH ITEMS USING INTEGER PRIMARY KEY"), std::string::npos) << plan;
    EXPECT_NE(plan.find("SEARCH ITEMS USING INDEX IX_ITEMS_UAN"), std::string::npos) << plan;
    // Each side of the OR must use a key or index search. Any SCAN would mean the lookup reads the
    // catalogue row by row.
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
}

TEST_F(OrderWindowTest, ALookupTheDatabaseRefusesShowsItsMessage) {
    AddItem(100, "Basmati Rice", 40, 60);
    // Dropping the view makes the lookup fail inside the database rather than find nothing.
    fixtures::Raw(*db, "DROP VIEW ItemView");
    prompt.shown.clear();
    EnterCode("100", 0);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.Last().text.find("ItemView"), std::string::npos) << prompt.Last().text;
    // A database error is shown as a critical message carrying the database's own text, not as
    // "Item Not Found". The line stays empty and the cursor stays on BarCode.
    EXPECT_EQ(prompt.Last().text.find("Item Not Found"), std::string::npos);
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    EXPECT_EQ(Cell("Description"), "");
    EXPECT_EQ(w->GrdDetails.ColumnName(w->GrdDetails.Col()), "BarCode");
}

TEST_F(OrderWindowTest, LookupFillsDefaultsMarginsPacksAndStock) {
    AddItem(100, "Basmati Rice", 40, 60);
    AddItem(101, "Salt", 0, 15);
    AddItem(300, "Juice", 80, 110, "-", "12", 10);  // GPrice 100
    AddItem(301, "300 12 Juice can", 8, 10);
    // Supplier 4's last price 38.5 and quantity 24 replace the item's own cost 40 on the new line.
    Exec("insert into SupplierItems (SupplierId, BarCode, Qty, Price) values (4, 100, 24, 38.5)");
    // With wQty 5, fQty 7 and dQty 1 the line shows tStock 13 (5 + 7 + 1) and dStock 1.
    Exec(
        "insert into StockDetail (SrNo,sDate,BarCode,wQty,fQty,dQty,tQty,Post,Types) values "
        "(1,'01/02/2011',100,5,7,1,0,1,1)");
    PickSupplier(*w, "Acme");

    EnterCode("100", 0);
    EXPECT_EQ(Cell("Cost"), "38.5");  // the supplier's last price
    EXPECT_EQ(Cell("Qty"), "24");
    // 924 = Qty 24 × Cost 38.5.
    EXPECT_EQ(Cell("Total"), "924");
    EXPECT_EQ(Cell("OldCost"), "40");
    EXPECT_EQ(Cell("Sale"), "60");
    // Margins and Margin come from the item's cost 40, not the supplier price: 60 − 40 = 20, and
    // 20 / 40 = 50 percent.
    EXPECT_EQ(Cell("Margins"), "20");
    EXPECT_EQ(Cell("Margin"), "50");
    EXPECT_EQ(Cell("Packing"), "12");
    EXPECT_EQ(Cell("Department"), "Grocery");
    EXPECT_EQ(Cell("tStock"), "13");
    EXPECT_EQ(Cell("dStock"), "1");
    EXPECT_EQ(w->GrdDetails.ColumnName(w->GrdDetails.Col()), "Packing");

    // With a cost of 0 there is nothing to divide by: Margin stays 0, Margins equals the sale
    // price, and Qty defaults to 1.
    EnterCode("101", 1);  // cost 0: no margin percent, margins = price
    EXPECT_EQ(Cell("Margin"), "0");
    EXPECT_EQ(Cell("Margins"), "15");
    EXPECT_EQ(Cell("Qty"), "1");

    // Pack prices are always rounded up: 100 / 12 = 8.33 gives 9, and 100 / 8 = 12.5 gives 13
    // rather than the even 12.
    EnterCode("301", 2);  // pack of 12 of an item whose GPrice is 100: 8.33 -> 9
    EXPECT_EQ(Cell("Sale"), "9");
    EXPECT_EQ(Cell("Description"), "Juice can");
    AddItem(302, "300 8 Juice eight", 12, 13);
    EnterCode("302", 2);  // 12.5 goes up too, not to the even 12
    EXPECT_EQ(Cell("Sale"), "13");

    // A new row with Ctn 2, Packing 12, Unit 3 gets Qty 27.
    w->GrdDetails.AddItem("");
    w->GrdDetails.SetCellText(3, "Ctn", "2");
    w->GrdDetails.SetCellText(3, "Unit", "3");
    // Ctn and Unit are typed before the lookup, and the looked-up packing of 12 turns them into 12
    // × 2 + 3 = 27.
    EnterCode("101", 3);
    EXPECT_EQ(Cell("Qty"), "27");
}

// ---- Line arithmetic ----

TEST_F(OrderWindowTest, CellEditsRecomputeTheLine) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> row;  // cells before the edit
        const char* col;
        const char* text;
        std::vector<std::pair<const char*, const char*>> expected;
    };
    // Worked cases. Unit edit: Qty 12 × 2 + 3 = 27, Total 27 × 10 × 0.95 = 256.5. With no packing,
    // Qty is the unit count 4. Editing Total with no quantity sets Qty to 1; with Qty 3, Cost is
    // 100 / 3 = 33.33. Margin 25 on cost 9.9 gives 2.475 and a sale of 12.375, shown as 12.
    // Margins 2.5 gives a sale of 12.5, rounded half to even to 12. A sale of 13.5 gives 14.
    const std::vector<Case> cases = {
        {"unit edit: quantity and discounted total",
         {{"Packing", "12"},
          {"Ctn", "2"},
          {"Cost", "10"},
          {"Discount", "5"},
          {"FreeQty", "3"},
          {"wQty", "10"}},
         "Unit",
         "3",
         {{"Qty", "27"}, {"Total", "256.5"}, {"FloorQty", "20"}}},
        {"ctn edit without packing",
         {{"Unit", "4"}, {"Cost", "2"}},
         "Ctn",
         "5",
         {{"Qty", "4"}, {"Total", "8"}}},
        {"total edit with no quantity",
         {{"Cost", "7"}},
         "Total",
         "100",
         {{"Qty", "1"}, {"Cost", "100"}}},
        {"total edit with quantity 3", {{"Qty", "3"}}, "Total", "100", {{"Cost", "33.33"}}},
        {"margin percent",
         {{"Cost", "9.9"}},
         "Margin",
         "25",
         {{"Margins", "2.475"}, {"Sale", "12"}}},
        {"margins, half to even",
         {{"Cost", "10"}},
         "Margins",
         "2.5",
         {{"Margin", "25"}, {"Sale", "12"}}},
        {"margins with cost 0",
         {{"Margin", "7"}},
         "Margins",
         "13.5",
         {{"Margin", "7"}, {"Sale", "14"}}},
        {"sale edit changes no margin",
         {{"Cost", "10"}, {"Margin", "5"}, {"Margins", "0.5"}},
         "Sale",
         "30",
         {{"Margin", "5"}, {"Margins", "0.5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one empty row with the current cell at 0,0, so SetText writes the
        // case's cells into that row.
        w->GrdDetails.RemoveAll();
        w->GrdDetails.AddItem("");
        w->GrdDetails.SetCurrentCell(0, 0);
        for (const auto& [col, v] : c.row) w->GrdDetails.SetText(col, v);
        Edit(c.col, c.text);
        for (const auto& [col, v] : c.expected) EXPECT_EQ(Cell(col), v) << col;
    }
}

TEST_F(OrderWindowTest, LookupTotalIgnoresTheDiscountThatACtnEditApplies) {
    AddItem(100, "Rice", 10, 12);
    w->GrdDetails.SetCellText(0, "Discount", "10");
    w->GrdDetails.SetCellText(0, "Qty", "5");
    // The lookup sets Total to Qty × Cost, 5 × 10 = 50, ignoring the 10% discount. The Ctn edit at
    // 818 gives Qty 1 × 5 = 5 and Total 5 × 10 × 0.9 = 45.
    EnterCode("100", 0);
    EXPECT_EQ(Cell("Total"), "50");  // Qty x Cost, no discount
    w->GrdDetails.SetCellText(0, "Packing", "5");
    Edit("Ctn", "1");
    EXPECT_EQ(Cell("Total"), "45");
}

// ---- Totals ----

TEST_F(OrderWindowTest, TotalsCountLinesWithABarcode) {
    auto& g = w->GrdDetails;
    g.RemoveAll();
    for (int i = 0; i < 4; ++i) g.AddItem("");
    g.SetCellText(0, "BarCode", "100");
    g.SetCellText(0, "Total", "500.25");
    g.SetCellText(0, "Qty", "9");
    g.SetCellText(0, "FreeQty", "1");
    // Row 1 blank; row 2 recomputes its quantity from Unit.
    g.SetCellText(2, "BarCode", "101");
    g.SetCellText(2, "Total", "502.25");
    g.SetCellText(2, "Packing", "12");
    g.SetCellText(2, "Ctn", "2");
    g.SetCellText(2, "Unit", "3");
    g.SetCellText(2, "Qty", "1");
    w->NetGrid.SetCellText(0, "Discount", "0");
    w->NetGrid_CellChosen();
    EXPECT_EQ(w->NetGrid.CellText(0, "T.Items"), "3");
    // TQty 36 = 9 from row 0 + 27 from row 2, whose Qty is recomputed as 12 × 2 + 3. Total 500.25
    // + 502.25 = 1002.5, and GTotal rounds it half to even to 1002.
    EXPECT_EQ(w->NetGrid.CellText(0, "TQty"), "36");
    EXPECT_EQ(w->NetGrid.CellText(0, "TFQty"), "1");
    EXPECT_EQ(w->NetGrid.CellText(0, "Total"), "1002.5");
    EXPECT_EQ(w->NetGrid.CellText(0, "GTotal"), "1002");  // the tie goes to the even
    EXPECT_EQ(w->Total.Text(), "1002.5");
    EXPECT_EQ(g.CellText(2, "Qty"), "27");

    // Discount from a typed net amount.
    w->NetGrid.SetCellText(0, "Total", "1000.40");
    w->NetGrid.SetCellText(0, "Diffrence", "950");
    w->NetGrid_DblClick();
    // The discount is the difference between the gross and the typed net amount: 1000.40 − 950 =
    // 50.4.
    EXPECT_EQ(w->NetGrid.CellText(0, "Discount"), "50.4");
    EXPECT_EQ(w->NetGrid.CellText(0, "GTotal"), "950");

    // An empty grid: 0 everywhere, GTotal = -Discount in whole units.
    g.RemoveAll();
    w->ComputeTotals();
    EXPECT_EQ(w->NetGrid.CellText(0, "Total"), "0");
    // The discount 50.4 survives the emptied grid, so GTotal is 0 − 50.4 in whole units, −50.
    EXPECT_EQ(w->NetGrid.CellText(0, "GTotal"), "-50");
}

TEST_F(OrderWindowTest, PageCheckReadsNumbersOnly) {
    Exec(
        "insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Discount) values "
        "(4000001,1,1,100,2,10,50),(4000001,1,2,100,3,5,0),(4000001,1,3,100,1,1,0),"
        "(4000001,3,1,100,100,100,0)");
    w->PoNo.SetText("4000001");
    w->Grid.AddItem("1\t1\t2\t");
    w->Grid.AddItem("2\t3\t9\t");
    w->Grid.AddItem("3\t7\t9\t");
    w->Grid.AddItem("4\t1 or 1=1\t2\t");
    w->GridTotal_Click();
    EXPECT_EQ(w->Grid.CellText(0, "Total"), "35");  // quantity x cost, no discount
    EXPECT_EQ(w->Grid.CellText(1, "Total"), "1");
    EXPECT_EQ(w->Grid.CellText(2, "Total"), "0");
    EXPECT_EQ(w->Grid.CellText(3, "Total"), "");
    ASSERT_FALSE(prompt.shown.empty());

    prompt.shown.clear();
    // An order number that is not a number is refused with exactly one message.
    w->PoNo.SetText("4000001 or 1=1");
    w->GridTotal_Click();
    ASSERT_EQ(prompt.shown.size(), 1u);
    // With no order number the page check does nothing and shows no message.
    w->PoNo.SetText("");
    prompt.shown.clear();
    w->GridTotal_Click();
    EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace
