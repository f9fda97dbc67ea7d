// The order window's other ways of filling a line: the supplier-item search,
// the item and expiry drop-downs, the fixed-supplier loader, the item
// histories; and, inside the main window, the supplier editor on F2 and the
// item picker.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QToolTip>

#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "core/ListFill.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "fixtures/GridOperator.h"
#include "fixtures/HeldLists.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/Shop.h"
#include "fixtures/ShownReport.h"
#include "items/ItemReports.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrderTestShop.h"
#include "purchase_orders/OrdersRegistration.h"
#include "reference/LookupKeys.h"
#include "reference/frmSupplier.h"
#include "tests/fixtures/Waits.h"

namespace {

using ordertest::OrderWindowTest;
using purchase_orders::frmPurchaseOrder;

// The barcodes of the supplier grid's rows, joined by "|".
std::string Barcodes(const ui::DataGrid& g) {
    // Joins the BarCode cells in row order; an empty grid gives "", which is what the quote case
    // below expects.
    std::string out;
    for (int r = 0; r < g.Rows(); ++r) {
        // The separator goes only before the second and later rows, so rows 100, 101 and 103 give
        // "100|101|103" with no leading or trailing bar.
        if (r) out += "|";
        out += g.CellText(r, "BarCode");
    }
    return out;
}

// Adds four items and five supplier prices (Acme is supplier 4, Zenith is supplier 7), then opens
// a fresh window so its lists are read after the inserts.
class OrderEntryTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        AddItem(100, "Basmati Rice 5kg", 40, 60);
        AddItem(101, "Brown Rice 1kg", 12, 15, "-", "24");
        AddItem(102, "Rice Flour", 30, 40);
        AddItem(103, "Salt fine", 5, 7);
        // Acme sold both rices and salt; Zenith flour and salt.
        Exec(
            "insert into SupplierItems (SupplierId, SupplierName, BarCode, Qty, Price, Sdate) "
            "values (4, 'Acme', 100, 10, 38, '01/02/2024'), (4, 'Acme', 101, 24, 11, "
            "'01/02/2024'), (4, 'Acme', 103, 5, 4.5, '01/02/2024'), (7, 'Zenith', 102, 6, 29, "
            "'01/03/2024'), (7, 'Zenith', 103, 5, 4.8, '01/03/2024')");
        // The window from the base SetUp is replaced here because it was opened before these items
        // existed.
        w = NewWindow();  // its item drop-down lists the items above
    }
    // The handler takes the key as a modifiable int, so a local copy is passed with no shift;
    // whatever the handler leaves in it is dropped.
    void Key(int code) {
        int k = code;
        w->Description_KeyStroke(k, 0);
    }
};

TEST_F(OrderEntryTest, SupplierItemSearchKeysFillTheSupplierGrid) {
    PickSupplier(*w, "Acme");
    struct Case {
        const char* name;
        const char* words;  // the search box's text
        const char* from;   // RateGrid FCost ("" for none)
        const char* to;
        int key;
        const char* barcodes;
    };
    // The order of these cases matters: F6 and F7 reuse the words of the last F4, not the box's
    // text. The first F6 comes before any F4, so it lists every supplier row, and 103 appears
    // twice because both suppliers sell it.
    const Case cases[] = {
        {"F6 before any F4: every supplier, no filter", "", "", "", ui::kKeyF6,
         "100|101|102|103|103"},
        {"F4: the supplier's items with every word", "rice 1kg", "", "", ui::kKeyF4, "101"},
        {"F4: one word", "rice", "", "", ui::kKeyF4, "100|101"},
        {"F6: the last F4's words at every supplier", "ignored", "", "", ui::kKeyF6, "100|101|102"},
        {"F7: the last F4's words in the whole catalogue", "ignored", "", "", ui::kKeyF7,
         "100|101|102"},
        {"F5: all of the supplier's items", "ignored", "", "", ui::kKeyF5, "100|101|103"},
        {"F4 with a price range on the supplier's price", "", "4", "11", ui::kKeyF4, "101|103"},
        {"a quote in a word is a letter of the word", "o'brien", "", "", ui::kKeyF4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->Description.SetText(c.words);
        w->RateGrid.RemoveAll();
        // Builds one RateGrid row from tab-separated text: two empty cells, then the from and to
        // bounds, so "4" and "11" land in FCost and the column after it.
        w->RateGrid.AddItem(std::string("\t\t") + c.from + "\t" + c.to);
        // With a range, the cursor sits on FCost. From 4 to 11, Acme's 101 at 11 and 103 at 4.5
        // stay, and 100 at 38 drops, so 11 itself counts as inside the range.
        w->RateGrid.SetCurrentCell(0, w->RateGrid.ColumnAt(*c.from ? "FCost" : "FSale"));
        Key(c.key);
        EXPECT_EQ(Barcodes(w->SupplierGrid), c.barcodes);
    }
    // Another key changes nothing.
    const std::string before = Barcodes(w->SupplierGrid);
    // Enter is none of the search keys F4 to F7, so the supplier grid must keep the rows of the
    // last case.
    Key(ui::kKeyEnter);
    EXPECT_EQ(Barcodes(w->SupplierGrid), before);
}

TEST_F(OrderEntryTest, AChosenSupplierItemReachesTheGridBySpace) {
    PickSupplier(*w, "Zenith");
    Key(ui::kKeyF5);
    ASSERT_EQ(Barcodes(w->SupplierGrid), "102|103");
    w->SupplierGrid.SetCurrentCell(1, 0);
    // Choosing row 1 (Zenith's 103) copies its barcode into Barcode2, which the Space below
    // consumes.
    w->SupplierGrid_CellChosen();
    EXPECT_EQ(w->Barcode2.Text(), "103");
    auto& g = w->GrdDetails;
    g.SetCurrentCell(0, g.ColumnAt("BarCode"));
    int key = ui::kKeySpace;
    w->GrdDetails_KeyStroke(key, 0);
    // A key set to 0 means the window handled the Space itself, so the grid never sees it.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Cell("Description"), "Salt fine");
    EXPECT_EQ(Cell("Cost"), "4.8");  // Zenith's price, not Acme's
    EXPECT_EQ(w->Barcode2.Text(), "");
    // With Barcode2 empty a Space is an ordinary key.
    g.AddItem("");
    g.SetCurrentCell(1, g.ColumnAt("BarCode"));
    key = ui::kKeySpace;
    w->GrdDetails_KeyStroke(key, 0);
    // The key comes back unchanged, which shows the window passed it on to the grid.
    EXPECT_EQ(key, ui::kKeySpace);
    EXPECT_EQ(g.CellText(1, "Description"), "");
}

// Every item of the shop is read into the Description column's drop-down
// off the window's thread. With the read held at the gate the window is open
// and a barcode typed on a line is looked up; the drop-down waits disabled
// and empty, and F4 in the column opens no half list. Once read it lists
// exactly the item view's rows in description order, the fill chose none of
// them, and a description chosen from it fills the line.
TEST_F(OrderEntryTest, TheItemDropDownIsReadOffTheWindowsThread) {
    // The fixture's window is dropped first, so the new one is built after item 104 exists and
    // while the lists are held.
    w.reset();
    // A non-ASCII description, used to check that choosing by description carries the text through
    // unchanged.
    const std::string arabic = "\u0623\u0631\u0632 \u0628\u0633\u0645\u062a\u064a";
    AddItem(104, arabic, 50, 65);
    fixtures::HeldLists held(session);
    w = NewWindow(false);
    // Waits up to 10000 for exactly one list reader to block at the gate; a read made on the
    // window's own thread would never reach the gate.
    ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 1; }, 10000))
        << "the item list was not read off the window's thread";
    EXPECT_TRUE(core::FillingLists(*w));
    EXPECT_FALSE(w->dditem.isEnabled());
    EXPECT_EQ(w->dditem.Rows(), 0);
    auto& g = w->GrdDetails;
    PickSupplier(*w, "Acme");
    // A barcode lookup does not need the drop-down, so it works while the list is still unread.
    EnterCode("103");
    EXPECT_EQ(g.CellText(0, "Description"), "Salt fine");
    g.AddItem("");
    g.SetCurrentCell(1, g.ColumnAt("Description"));
    w->show();
    g.setFocus();
    // A real key press on the shown grid, so the drop-down's view and the tooltip can be checked.
    QTest::keyClick(&g, Qt::Key_F4);
    EXPECT_FALSE(w->dditem.view()->isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "Reading the list\u2026");

    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    std::vector<std::string> listed;
    for (int r = 0; r < w->dditem.Rows(); ++r)
        listed.push_back(w->dditem.CellText(r, "BARCODE") + "|" +
                         w->dditem.CellText(r, "Description"));
    // There are five rows: the four fixture items plus 104, in the same order the item view gives
    // them.
    EXPECT_EQ(listed, Rows("SELECT BARCODE, Description FROM ItemView ORDER BY Description"));
    EXPECT_EQ(listed.size(), 5u);
    EXPECT_TRUE(w->dditem.isEnabled());
    EXPECT_EQ(w->dditem.Row(), -1);
    EXPECT_EQ(g.CellText(1, "Description"), "");
    ASSERT_TRUE(w->dditem.ChooseRowWhere("Description", arabic));
    EXPECT_EQ(g.CellText(1, "Description"), arabic);
    EXPECT_EQ(g.CellText(1, "BarCode"), "104");
    EXPECT_EQ(g.CellText(0, "Description"), "Salt fine");
}

TEST_F(OrderEntryTest, TheItemDropDownFillsTheLineAndEnterLooksItUp) {
    auto& g = w->GrdDetails;
    PickSupplier(*w, "Acme");
    // Confirms that the Description column uses dditem, so a choice made in dditem reaches this
    // grid.
    ASSERT_EQ(g.ColumnDropDown(g.ColumnAt("Description")), &w->dditem);
    g.SetCurrentCell(0, g.ColumnAt("Description"));
    ASSERT_TRUE(w->dditem.ChooseRowWhere("Description", "Brown Rice 1kg"));
    EXPECT_EQ(Cell("Description"), "Brown Rice 1kg");
    EXPECT_EQ(Cell("BarCode"), "101");
    // A choice from the drop-down sets only the description, barcode and ItemCode "--"; cost waits
    // for the lookup.
    EXPECT_EQ(Cell("ItemCode"), "--");
    EXPECT_EQ(Cell("Cost"), "");  // no lookup yet
    // Enter in Description goes to BarCode; Enter there runs the lookup.
    int key = ui::kKeyEnter;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_EQ(g.ColumnName(g.Col()), "BarCode");
    key = ui::kKeyEnter;
    w->GrdDetails_KeyStroke(key, 0);
    // 11 is Acme's supplier price for 101, not the item's own cost of 12, because Acme is the
    // chosen supplier.
    EXPECT_EQ(Cell("Cost"), "11");
    EXPECT_EQ(Cell("Packing"), "24");
    EXPECT_EQ(g.ColumnName(g.Col()), "Packing");
}

TEST_F(OrderEntryTest, TheExpiryDateBoxWritesTheCellOnEnter) {
    auto& g = w->GrdDetails;
    g.SetCurrentCell(0, g.ColumnAt("Expirey"));
    w->ddDate.SetValue(QDate(2025, 3, 7));
    // Any key but Enter leaves the cell untouched.
    int key = 'a';
    w->ddDate_KeyPress(key);
    EXPECT_EQ(Cell("Expirey"), "");
    key = ui::kKeyEnter;
    w->ddDate_KeyPress(key);
    // The cell is written day first: 7 March 2025 becomes "07/03/2025".
    EXPECT_EQ(Cell("Expirey"), "07/03/2025");
    // Enter in Expirey goes on to the next row's BarCode.
    key = ui::kKeyEnter;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.ColumnName(g.Col()), "BarCode");
}

TEST_F(OrderEntryTest, F4InTheExpiryColumnDropsTheDateBoxDownOverTheCell) {
    auto& g = w->GrdDetails;
    w->show();
    // The text is day first, so "31/12/2024" can only be read one way, and the check below is
    // unambiguous.
    g.SetCellText(0, "Expirey", "31/12/2024");
    g.SetCurrentCell(0, g.ColumnAt("Expirey"));
    EXPECT_TRUE(w->ddDate.isHidden());
    int key = ui::kKeyF4;
    w->GrdDetails_KeyStroke(key, 0);
    ASSERT_FALSE(w->ddDate.isHidden());
    EXPECT_EQ(w->ddDate.Value(), QDate(2024, 12, 31));  // the cell's date
    // Over the cell: its top left corner is the cell's.
    const QRect cell = g.visualRect(g.model()->index(0, g.ColumnAt("Expirey")));
    // The cell rectangle is in viewport coordinates, so it is mapped into the window's coordinates
    // before being compared with the box's position.
    EXPECT_EQ(w->ddDate.pos(), g.viewport()->mapTo(w.get(), cell.topLeft()));
    w->ddDate.SetValue(QDate(2025, 1, 15));
    key = ui::kKeyEnter;
    w->ddDate_KeyPress(key);
    EXPECT_EQ(Cell("Expirey"), "15/01/2025");
    EXPECT_TRUE(w->ddDate.isHidden());
    // Enter in the box is consumed and hides the box again.
    EXPECT_EQ(key, 0);

    // An empty cell starts the box at today.
    ui::FixedToday day(QDate(2026, 2, 3));
    g.SetCellText(1, "Expirey", "");
    g.SetCurrentCell(1, g.ColumnAt("Expirey"));
    key = ui::kKeyF4;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_EQ(w->ddDate.Value(), QDate(2026, 2, 3));
}

TEST_F(OrderEntryTest, EnterWalksTheLineAndRowwiseWalksTheColumn) {
    auto& g = w->GrdDetails;
    struct Case {
        bool rowwise;
        const char* from;
        int row;
        const char* to;
    };
    // Without rowwise, Enter moves along the line (R, BarCode, then Packing, Ctn, Unit, Total),
    // and Total wraps to row 1's BarCode. With rowwise, Enter stays in the column and moves down a
    // row.
    const Case cases[] = {
        {false, "R", 0, "BarCode"},      {false, "Packing", 0, "Ctn"},   {false, "Ctn", 0, "Unit"},
        {false, "Unit", 0, "Total"},     {false, "Total", 1, "BarCode"}, {true, "Unit", 1, "Unit"},
        {true, "BarCode", 1, "BarCode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.rowwise ? " rowwise" : ""));
        w->chkRowwise.setChecked(c.rowwise);
        // Each case starts from a single empty row, so the expected row is counted from 0.
        g.RemoveAll();
        g.AddItem("");
        g.SetCurrentCell(0, g.ColumnAt(c.from));
        // Enter in BarCode runs the item lookup, so a real code is typed first.
        if (std::string(c.from) == "BarCode") g.SetText("BarCode", "100");
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(g.Row(), c.row);
        EXPECT_EQ(g.ColumnName(g.Col()), c.to);
    }
    // Enter in a column without a rule is left to the grid.
    g.SetCurrentCell(0, g.ColumnAt("Sale"));
    int key = ui::kKeyEnter;
    w->GrdDetails_KeyStroke(key, 0);
    EXPECT_EQ(key, ui::kKeyEnter);
}

TEST_F(OrderEntryTest, TheSupplierDoubleClickLoadsTheFixedSuppliersItems) {
    // The apostrophe in the name checks that the setting's value reaches the query as text.
    fixtures::Shop(*db).AddSupplier(9, "O'Brien Foods");
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID) values (4000001, 1, 4), (7000001, 1, 7), "
        "(9000001, 1, 9)");
    // Acme's order has 101 twice (R1 and R3) and 100 once. The expected result is two lines, 100
    // then 101, numbered 1 and 2, so each barcode is loaded once and the lines are renumbered.
    Exec(
        "insert into PODetail (PoNo, Types, R, BarCode, Qty) values (4000001, 1, 1, 101, 5), "
        "(4000001, 1, 2, 100, 5), (4000001, 1, 3, 101, 1), (7000001, 1, 1, 102, 1), "
        "(9000001, 1, 1, 103, 1)");
    core::Settings settings = core::Settings::Defaults();
    // The session keeps a pointer to this local, which lives until the end of the test.
    session.settings = &settings;
    struct Case {
        const char* supplier;  // the setting; "" for none
        std::vector<std::string> lines;
    };
    // "Nobody" names no supplier, so the grid is emptied. An empty setting leaves the "keep" row
    // in place.
    const Case cases[] = {
        {"", {"keep|"}},  // no setting: the grid stays as it was
        {"Acme", {"1|100|-|12", "2|101|-|24"}},
        {"O'Brien Foods", {"1|103|-|12"}},
        {"Nobody", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supplier);
        settings.Set(purchase_orders::kFixedSupplierSetting, c.supplier);
        auto& g = w->GrdDetails;
        g.RemoveAll();
        // A row of empty cells marked "keep" in R shows whether the double-click touched the grid
        // at all.
        g.AddRow(std::vector<std::string>(static_cast<size_t>(g.Cols())));
        g.SetCellText(0, "R", "keep");
        w->SupplierID_DblClick();
        std::vector<std::string> lines;
        for (int r = 0; r < g.Rows(); ++r)
            lines.push_back(g.CellText(r, "R") + "|" + g.CellText(r, "BarCode") +
                            (g.CellText(r, "R") == "keep" ? ""
                                                          : "|" + g.CellText(r, "Description") +
                                                                "|" + g.CellText(r, "Packing")));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(OrderEntryTest, ADoubleClickShowsTheItemsHistoryByColumn) {
    session.ShopName = "Brivalto Test";
    session.reports = std::make_unique<report::Reports>();
    items::DeclareItemDesigns(*session.reports);
    // A goods-received line for 100 at cost 39.5, which the purchase history at the end must show.
    Exec(
        "insert into Purchase (GrnNo, GrnDate, SupplierId, Types, G, BillNo) values (7, "
        "'02/01/2024', 4, 1, 31, 'B-77')");
    Exec(
        "insert into PurchaseDetail (GrnNo, BarCode, Qty, FreeQty, AcceptQty, Cost, Price, "
        "Total, Discount, DNetTotal, types) values (7, 100, 40, 0, 40, 39.5, 60, 1580, 0, "
        "1580, 1)");
    // and a posted bill of it, which the sale histories list
    Exec(
        "insert into BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
        "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values (3, '2024-02-03', "
        "'2024-02-03 10:00:00', 'Ali', 1, 'Morning', 120, 120, 0, 1, 2, 1, '', 0)");
    Exec(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, iDiscount) values ('2024-02-03', 3, 100, 2, 60, 39.5, "
        "'0', 1, 2, 1, 1, 0, 0)");
    EnterCode("100", 0);
    struct Case {
        const char* col;
        const char* title;  // the title of the history shown; "" for none
    };
    // Each history differs from the one before it, so each shows anew.
    const Case cases[] = {
        {"Total", ""},
        {"Description", ""},
        {"Cost", "Item Purchase History"},
        {"Sale", "Bill Detail Report"},
        {"tStock", "Item Purchase History"},
        {"OldSale", "Bill Detail Report"},
    };
    // Returns false when no viewer is open; otherwise it searches the viewer's shown lines for the
    // title.
    const auto showing = [&](const std::string& part) {
        report::frmPrint* v = session.reports->OpenViewer();
        if (!v) return false;
        for (const std::string& line : fixtures::ShownLinesOf(*v->CRV))
            if (line.find(part) != std::string::npos) return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        w->GrdDetails.SetCurrentCell(0, w->GrdDetails.ColumnAt(c.col));
        w->GrdDetails_DblClick();
        if (*c.title) {
            EXPECT_TRUE(showing(c.title));
        } else {
            EXPECT_EQ(session.reports->OpenViewer(), nullptr);
        }
    }
    // No history may raise a prompt, not even the columns that open nothing.
    EXPECT_EQ(prompt.Count(), 0);
    // The purchase history shows the goods-received line.
    w->GrdDetails.SetCurrentCell(0, w->GrdDetails.ColumnAt("Cost"));
    w->GrdDetails_DblClick();
    report::frmPrint* viewer = session.reports->OpenViewer();
    ASSERT_NE(viewer, nullptr);
    bool found = false;
    for (const std::string& line : fixtures::ShownLinesOf(*viewer->CRV))
        found = found || line.find("39.5") != std::string::npos;
    EXPECT_TRUE(found);
}

// ---- Inside the main window ----

class OrderInMainWindowTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        // This fixture works through the main window's menus, so the base window is dropped.
        w.reset();
        AddItem(100, "Basmati Rice 5kg", 40, 60);
        AddItem(101, "Brown Rice 1kg", 12, 15);
        // The menus can only open windows that are registered, so all three groups are registered
        // before frmMain is built.
        reference::RegisterWindows(registry);
        items::RegisterWindows(registry);
        purchase_orders::RegisterWindows(registry);
        main = std::make_unique<core::frmMain>(session, registry);
        main->show();
    }
    void TearDown() override {
        main.reset();
        // Posted deferred deletions are delivered explicitly, three times, so a deletion that
        // posts further ones also runs before the next test.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Filters the main window's children down to the order windows, in the order ChildWindows
    // gives them.
    std::vector<frmPurchaseOrder*> Orders() {
        std::vector<frmPurchaseOrder*> out;
        for (QWidget* x : main->ChildWindows())
            if (auto* o = dynamic_cast<frmPurchaseOrder*>(x)) out.push_back(o);
        return out;
    }

    core::WindowRegistry registry;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    fixtures::EndProgramRecorder ending;
    std::unique_ptr<core::frmMain> main;
};

TEST_F(OrderInMainWindowTest, F2OpensTheSupplierEditorAndF3ListsANewSupplier) {
    main->mnuPurchaseOrder_Click();
    ASSERT_EQ(Orders().size(), 1u);
    frmPurchaseOrder& order = *Orders()[0];
    order.BtnNew_Click();
    // Two suppliers are listed before F2.
    EXPECT_EQ(order.SupplierID.Rows(), 2);
    int key = ui::kKeyF2;
    order.SupplierID_KeyStroke(key, 0);
    EXPECT_NE(dynamic_cast<reference::frmSupplier*>(main->SharedWindow("frmSupplier")), nullptr);
    fixtures::Shop(*db).AddSupplier(8, "Bolan");
    // A supplier added meanwhile is not listed until F3 reads the list again.
    EXPECT_EQ(order.SupplierID.Rows(), 2);
    key = ui::kKeyF3;
    order.SupplierID_KeyStroke(key, 0);
    EXPECT_EQ(order.SupplierID.Rows(), 3);
    EXPECT_TRUE(order.SupplierID.ChooseRowWhere("SupplierName", "Bolan"));
    // Choosing supplier 8 gives order number 8000001, the same pattern as 4000001 for supplier 4.
    EXPECT_EQ(order.PoNo.Text(), "8000001");
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(OrderInMainWindowTest, ThePickedItemArrivesInTheAskingWindowOnly) {
    main->mnuPurchaseOrder_Click();
    main->mnuPurchaseOrder_Click();
    auto orders = Orders();
    ASSERT_EQ(orders.size(), 2u);
    for (auto* o : orders) o->BtnNew_Click();
    // Both windows are new and empty; only the second one asks for an item, so the first shows
    // whether the item leaks.
    frmPurchaseOrder& asking = *orders[1];
    frmPurchaseOrder& other = *orders[0];

    // The button outside the BarCode column asks for nothing.
    asking.GrdDetails.PressCellButton(0, asking.GrdDetails.ColumnAt("Description"));
    EXPECT_EQ(session.ItemPickerMode, 0);

    asking.GrdDetails.PressCellButton(0, asking.GrdDetails.ColumnAt("BarCode"));
    // Mode 2 together with the caller's caption is what sends the picked item to the asking
    // window.
    EXPECT_EQ(session.ItemPickerMode, 2);
    EXPECT_EQ(session.ItemPickerCaller, asking.Caption());
    auto* picker = dynamic_cast<items::frmItemManager*>(main->SharedWindow("frmItemManager"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    picker->ShowItems("Select * from ItemView Order by BARCODE");
    ASSERT_TRUE(reftest::GoToRow(picker->ItemGrid, "BARCODE", "101"));
    picker->ItemGrid_DblClick();

    EXPECT_EQ(asking.GrdDetails.CellText(0, "BarCode"), "101");
    EXPECT_EQ(asking.GrdDetails.CellText(0, "Description"), "Brown Rice 1kg");
    // 12 is the item's own cost; the picker does not use Acme's 11.
    EXPECT_EQ(asking.GrdDetails.CellText(0, "Cost"), "12");
    // The picker runs no lookup: the stock columns stay empty.
    EXPECT_EQ(asking.GrdDetails.CellText(0, "tStock"), "");
    EXPECT_EQ(other.GrdDetails.CellText(0, "BarCode"), "");
    EXPECT_EQ(other.GrdDetails.CellText(0, "Description"), "");
    // After delivery the picker mode returns to 0 and the picker hides, so a later pick asks
    // again.
    EXPECT_EQ(session.ItemPickerMode, 0);
    EXPECT_FALSE(picker->isVisible());
}

// A saved order opened again, with nothing typed but a label count: Ctrl+F4
// asks about the label counts (which no save keeps), not about lines that
// are not saved; No keeps the window and its counts. A line typed beside
// them is asked about as a line.
TEST_F(OrderInMainWindowTest, CtrlF4AfterOnlyLabelCountsAsksAboutTheLabelCounts) {
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate) values "
        "(4000003, 1, 4, 0, '05/07/2024')");
    Exec(
        "insert into PODetail (PoNo, Types, R, BarCode, P, Ctn, Unit, Qty, FreeQty, Cost, Price, "
        "Discount, ItemCode) values (4000003, 1, 1, 100, '(1x0+4)+0', 0, 4, 4, 0, 40, 60, 0, "
        "'--'), (4000003, 1, 2, 101, '(1x0+9)+0', 0, 9, 9, 0, 12, 15, 0, '--')");
    main->mnuPurchaseOrder_Click();
    ASSERT_EQ(Orders().size(), 1u);
    frmPurchaseOrder& order = *Orders()[0];
    // The shortcuts below go to the active window, so the main window must be shown and active
    // first.
    ASSERT_TRUE(fixtures::ShowActive(*main));
    order.BtnNew_Click();
    order.PoRefresh_Click();
    ASSERT_TRUE(order.PoNo.ChooseRowWhere("PoNo", "4000003"));
    ASSERT_EQ(order.GrdDetails.CellText(1, "BarCode"), "101");
    fixtures::Settle();

    // a label count typed on line 2
    fixtures::ClickCell(order.GrdDetails, 1, "BarQty");
    fixtures::TypeKeys(order.GrdDetails, "3");
    fixtures::PressKey(order.GrdDetails, Qt::Key_Return);
    ASSERT_EQ(order.GrdDetails.CellText(1, "BarQty"), "3");
    // A label count leaves the quantity at the saved 9.
    EXPECT_EQ(order.GrdDetails.CellText(1, "Qty"), "9");
    prompt.Clear();
    // Answering No must keep the window open and the typed count in place.
    prompt.answers = {ui::Answer::No};
    fixtures::PressKeyWith(order.GrdDetails, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Only the label counts typed in Bar Code Qty on 1 line changed: they are not "
              "printed yet, and no save keeps them. Close the window and lose the label counts?");
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(order.GrdDetails.CellText(1, "BarQty"), "3");

    // a quantity changed as well: that line is not saved
    fixtures::ClickCell(order.GrdDetails, 0, "Unit");
    // A change in Unit, unlike a change in BarQty, counts as an unsaved line.
    fixtures::TypeKeys(order.GrdDetails, "7");
    fixtures::PressKey(order.GrdDetails, Qt::Key_Return);
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    fixtures::PressKeyWith(order.GrdDetails, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_EQ(prompt.Count(), 1);
    // Once a line has changed, the question counts the grid's lines (2 here) and no longer
    // mentions the label counts.
    EXPECT_EQ(prompt.Last().text,
              "The grid holds 2 lines that are not saved. Close the window and lose them?");
    ASSERT_EQ(Orders().size(), 1u);
}

}  // namespace
