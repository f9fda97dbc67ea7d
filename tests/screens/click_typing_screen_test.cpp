// A click on a grid cell, then the keys, as a clerk enters a value with the
// mouse: every key goes into the clicked cell, whether the cell was current
// before the click or not, and whether the keys come at once or a moment
// later (within the double-click time, while a second click could still
// come). One table over every kind of grid the windows give to type into:
// the order's and floor's entry grids, the order's totals row, the range and
// page grids, the goods-received lines, the voucher grid and the item-change
// grid; what the typing left is read back where it is kept (the database;
// the grid itself for the grids that only feed a tool).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/Clock.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/DemoAccounts.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/GridOperator.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/GrnOnOrder.h"
#include "screens/KeyboardWalk.h"

namespace click_typing_screen {

using screens::Settle;

std::string Scalar(core::Session& s, const std::string& sqlText) {
    sql::Recordset rs = s.MainConnection->Execute(sqlText);
    if (rs.Eof() || rs.Field(0).IsNull()) return "(none)";
    return rs.Field(0).IsNumber() ? sql::FormatNumber(rs.Field(0).Number())
                                  : sql::TrimBlanksAndTabs(rs.Field(0).Text());
}

// One grid of a window and the cell typed into.
struct GridUnderTest {
    const char* kind;
    ui::DataGrid* grid;
    int row;
    const char* col;
    const char* other;  // a cell of the same row, current before a click on another cell
    // What the typing left where it is kept (a save first where the window
    // keeps it in the database).
    std::function<std::string()> kept;
};

// The cell clicked once with the mouse, then the text's keys to whatever
// holds the keyboard, `waitMs` after the click; then Enter.
void ClickAndType(ui::DataGrid& g, int row, const char* col, const char* other, bool wasCurrent,
                  int waitMs, const std::string& text) {
    // The cell holds another number first: the keys have to replace it.
    g.EditCell(row, g.ColumnAt(col), "7");
    ASSERT_EQ(g.CellText(row, col), "7");
    g.ConfirmTyping();
    g.setFocus();
    g.SetCurrentCell(row, g.ColumnAt(wasCurrent ? col : other));
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), &g)
        << "the keyboard is in the grid, no cell editor open";
    // A click a while after the last one (and after the last cell editor
    // closed), as the clerk's next click: no double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, fixtures::CellPoint(g, row, col));
    if (waitMs > 0) QTest::qWait(waitMs);
    for (const char c : text) QTest::keyClick(fixtures::FocusOr(g), c);
    QTest::keyClick(fixtures::FocusOr(g), Qt::Key_Return);
    Settle();
}

// Every way of the table on one grid: 56 and 1234, on a cell that was
// current and one that was not, the keys at once and 0.2 s after the click.
void TypeEveryWay(const GridUnderTest& t) {
    for (const char* text : {"56", "1234"})
        for (const bool wasCurrent : {false, true})
            for (const int waitMs : {0, 200}) {
                SCOPED_TRACE(std::string(t.kind) + ": " + text +
                             (wasCurrent ? ", on the current cell" : ", on another cell") +
                             (waitMs ? ", keys after 0.2 s" : ", keys at once"));
                ClickAndType(*t.grid, t.row, t.col, t.other, wasCurrent, waitMs, text);
                EXPECT_EQ(t.grid->CellText(t.row, t.col), text);
                EXPECT_EQ(t.kept(), text);
                // Another row is current afterwards in none of the grids: no
                // key searched the rows.
                EXPECT_LE(t.grid->Row(), t.row + 1);
            }
}

// Presses a window's save button with the mouse; the last message shown.
std::string Save(screens::DemoScreen& screen, QWidget& button) {
    screen.prompt.Clear();
    QTest::mouseClick(&button, Qt::LeftButton);
    Settle();
    return screen.prompt.Count() ? screen.prompt.Last().text : std::string();
}

// Three items the first supplier sells: the order's and the floor's lines.
std::vector<std::string> SupplierItems(core::Session& s) {
    std::vector<std::string> barcodes;
    sql::Recordset rs = s.MainConnection->Execute(
        "select BARCODE from ITEMS where BARCODE > 1000 order by BARCODE");
    for (; !rs.Eof() && barcodes.size() < 3; rs.MoveNext()) barcodes.push_back(rs.Text("BARCODE"));
    return barcodes;
}

TEST(ClickTypingScreen, TheOrderWindowsGrids) {
    screens::DemoScreen screen("click_typing_order",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows});
    auto& s = screen.session;
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    screen.main->mnuPurchaseOrder_Click();
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    w->BtnNew_Click();
    w->chkAuto.SetValue(0);
    Settle();
    ASSERT_TRUE(w->SupplierID.ChooseRowWhere(
        "SupplierName", Scalar(s, "select SupplierName from Supplier where SupplierID = 1")));
    Settle();
    const std::vector<std::string> items = SupplierItems(s);
    ASSERT_EQ(items.size(), 3u);
    auto& g = w->GrdDetails;
    for (int row = 0; row < 3; ++row) {
        g.SetCurrentCell(row, g.ColumnAt("BarCode"));
        g.SetText("BarCode", items[static_cast<size_t>(row)]);
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        g.EditCell(row, g.ColumnAt("Packing"), "12");
        g.EditCell(row, g.ColumnAt("Ctn"), "2");
        g.EditCell(row, g.ColumnAt("Cost"), "3");
    }
    Settle();
    ASSERT_EQ(Save(screen, w->btnSave), "Record is saved");
    const std::string no = sql::TrimBlanksAndTabs(w->PoNo.Text());
    const auto saved = [&](const std::string& query) {
        EXPECT_EQ(Save(screen, w->btnSave), "Record is saved");
        return Scalar(s, query);
    };

    screens::ShowPagesOf(g);
    TypeEveryWay({"order lines", &g, 1, "Ctn", "Cost", [&] {
                      return saved("select Ctn from PODetail where Types=1 and PoNo=" + no +
                                   " and R=2");
                  }});
    TypeEveryWay({"order totals row", &w->NetGrid, 0, "BookNo", "Billno", [&] {
                      return saved("select Bookno from PoMaster where Types=1 and PoNo=" + no);
                  }});
    screens::ShowPagesOf(w->RateGrid);
    TypeEveryWay({"order range grid", &w->RateGrid, 0, "FCost", "TCost",
                  [&] { return w->RateGrid.CellText(0, "FCost"); }});
    screens::ShowPagesOf(w->Grid);
    TypeEveryWay({"order page grid", &w->Grid, 0, "From", "Page",
                  [&] { return w->Grid.CellText(0, "From"); }});

    // The item-change grid writes each edit to its item at once.
    w->btnCost_Click();
    Settle();
    auto& change = w->ItemGrid;
    ASSERT_GT(change.Rows(), 0);
    screens::ShowPagesOf(change);
    const std::string barcode = sql::TrimBlanksAndTabs(change.CellText(0, "BarCode"));
    TypeEveryWay({"item-change grid", &change, 0, "Price", "Less",
                  [&] { return Scalar(s, "select Price from ITEMS where BARCODE=" + barcode); }});
    screens::SaveShot(*screen.main, "click_typing_order.png");
    screen.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
    screen.main.reset();
    Settle();
}

TEST(ClickTypingScreen, TheFloorWindowsGrids) {
    screens::DemoScreen screen("click_typing_floor",
                               {reference::RegisterWindows, floor_transfers::RegisterWindows});
    auto& s = screen.session;
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    screen.main->mnuPurchaseSaleFloor_Click();
    auto* w = screen.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    w->BtnNew_Click();
    Settle();
    ASSERT_TRUE(w->SupplierId.ChooseRowWhere(
        "SupplierName", Scalar(s, "select SupplierName from Supplier where SupplierID = 1")));
    Settle();
    const std::vector<std::string> items = SupplierItems(s);
    ASSERT_EQ(items.size(), 3u);
    auto& g = w->GrdDetails;
    for (int row = 0; row < 3; ++row) {
        g.SetCurrentCell(row, g.ColumnAt("BarCode"));
        g.SetText("BarCode", items[static_cast<size_t>(row)]);
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        g.EditCell(row, g.ColumnAt("Unit"), "2");
    }
    Settle();
    ASSERT_EQ(Save(screen, w->btnSave).rfind("Record is saved", 0), 0u);
    const std::string no = sql::TrimBlanksAndTabs(w->PoNo.Text());

    screens::ShowPagesOf(g);
    TypeEveryWay({"floor lines", &g, 1, "Unit", "BarCode", [&] {
                      EXPECT_EQ(Save(screen, w->btnSave).rfind("Record is saved", 0), 0u);
                      return Scalar(
                          s, "select Unit from PODetail where Types=5 and PoNo=" + no + " and R=2");
                  }});
    screens::ShowPagesOf(w->RateGrid);
    TypeEveryWay({"floor range grid", &w->RateGrid, 0, "FSale", "TSale",
                  [&] { return w->RateGrid.CellText(0, "FSale"); }});
    screens::ShowPagesOf(w->Grid);
    TypeEveryWay(
        {"floor page grid", &w->Grid, 0, "To", "From", [&] { return w->Grid.CellText(0, "To"); }});
    screen.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
    screen.main.reset();
    Settle();
}

TEST(ClickTypingScreen, TheGoodsReceivedLines) {
    screens::DemoScreen screen("click_typing_grn", {goods_received::RegisterWindows});
    auto& s = screen.session;
    auto* w = screens::OpenNoteOnFirstOrder(screen);
    ASSERT_NE(w, nullptr);
    auto& g = w->GrdDetails;
    ASSERT_GE(g.Rows(), 2);
    w->G.SetText("57");  // the supplier's invoice
    TypeEveryWay({"goods-received lines", &g, 1, "AcceptQty", "Qty", [&] {
                      screen.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
                      const std::string said = Save(screen, w->btnSave);
                      EXPECT_NE(said.find("Record Saved Successfully"), std::string::npos) << said;
                      const std::string note = sql::TrimBlanksAndTabs(w->GrnNo.Text());
                      return Scalar(s,
                                    "select AcceptQty from PurchaseDetail where Types=1 and "
                                    "GrnNo=" +
                                        (note.empty() ? std::string("0") : note) + " and R=2");
                  }});
    screen.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
    screen.main.reset();
    Settle();
}

TEST(ClickTypingScreen, TheVoucherGrid) {
    screens::DemoScreen screen("click_typing_vouchers", {customer_accounts::RegisterWindows});
    auto& s = screen.session;
    customer_accounts::FillDemoAccounts(*s.MainConnection, ui::Today());
    screen.main->mnuPurchaseSummry_Click();
    auto* w = screen.Child<customer_accounts::frmVouchers>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    Settle();
    // A voucher typed with the keys and saved: its amount is typed again.
    auto& g = w->Grd;
    fixtures::ClickCell(g, 0, "Vname");
    w->VO.ChooseRow(3);  // Cash Payment Voucher
    fixtures::PressKey(g, Qt::Key_Return);
    for (const char* part : {"4", "5", "2011", "Gas bill", "501", "499", "2450"}) {
        fixtures::TypeKeys(g, part);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    w->btnOK.Press();
    Settle();
    ASSERT_EQ(screen.prompt.Count(), 0) << screen.prompt.Last().text;
    const std::string code = sql::TrimBlanksAndTabs(g.CellText(0, "VCode"));
    ASSERT_FALSE(code.empty());
    TypeEveryWay({"voucher grid", &g, 0, "Amount", "Narration", [&] {
                      screen.prompt.Clear();
                      w->btnOK.Press();
                      Settle();
                      EXPECT_EQ(screen.prompt.Count(), 0)
                          << (screen.prompt.Count() ? screen.prompt.Last().text : "");
                      return Scalar(s, "select Amount from Vouchers where VCode=" + code);
                  }});
    screen.main.reset();
    Settle();
}

}  // namespace click_typing_screen
