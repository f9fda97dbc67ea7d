// Every grid of every window lets the keyboard out the same way: Tab walks
// the cells, Ctrl+Tab goes to the control after the grid and Ctrl+Shift+Tab
// to the one before it, from a cell or from a cell being typed; access keys
// of the window's buttons work from inside a grid; New and Save put the
// keyboard back on the header; Ctrl+Tab and Ctrl+PgDn turn the pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <set>
#include <string>
#include <vector>

#include "app/main/CoreWindows.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/frmVouchers.h"
#include "day_closing/FrmDailyReport.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "reports/FrmBillReport.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

using GridShop = EveryWindowScreen;

TEST(GridWayOut, CtrlTabLeavesEveryGridOfEveryWindowBothWays) {
    GridShop shop("grid_way_out");
    std::set<std::string> gridsLeft;
    std::string passedBy;  // the grids not tried, and why
    ForEveryRegisteredWindow(
        shop, passedBy,
        [&](const std::string& name, ui::Window& window, const QPointer<ui::Window>& alive) {
            for (ui::DataGrid* g : window.findChildren<ui::DataGrid*>()) {
                if (!alive) break;
                ShowPagesOf(*g);
                const std::string grid = g->objectName().toStdString();
                if (!g->isVisibleTo(&window) || !g->isEnabled() ||
                    !(g->focusPolicy() & Qt::TabFocus)) {
                    passedBy += " " + name + "." + grid + " (hidden)";
                    continue;
                }
                for (const bool typing : {false, true})
                    for (const bool forward : {true, false}) {
                        SCOPED_TRACE(grid + (typing ? ", typing in a cell" : ", on a cell") +
                                     (forward ? ", Ctrl+Tab" : ", Ctrl+Shift+Tab"));
                        if (!alive || !EnterGrid(*g, typing)) {
                            if (!typing) passedBy += " " + name + "." + grid + " (takes no focus)";
                            continue;
                        }
                        if (forward)
                            Key(Qt::Key_Tab, Qt::ControlModifier);
                        else
                            Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
                        if (!alive) {
                            ADD_FAILURE() << "the key closed the window";
                            break;
                        }
                        EXPECT_FALSE(FocusInside(*g)) << "the focus stays in the grid";
                        EXPECT_EQ(FocusWindow(), &window)
                            << "the focus left the window: " << FocusName();
                        if (!FocusInside(*g) && FocusWindow() == &window)
                            gridsLeft.insert(name + "." + grid);
                    }
            }
        });
    // The entry grids the clerks type documents into are among those left.
    for (const char* entry :
         {"frmPurchaseOrder.GrdDetails", "frmPurchase.GrdDetails", "frmFloorSale.GrdDetails",
          "frmVouchers.Grd", "frmItemManager.RateGrid"})
        EXPECT_TRUE(gridsLeft.count(entry))
            << entry << " was not left by its keys; passed by:" << passedBy;
    shop.main.reset();
    Settle();
}

// The document windows from inside their grid: the access key of a button
// works there, and New puts the keyboard on the header's first box.
TEST(GridWayOut, NewFromInsideTheGridGoesBackToTheHeader) {
    GridShop shop("grid_new");
    sql::Recordset item = shop.session.MainConnection->Execute(
        "select BarCode from ITEMS where BarCode > 100 order by BarCode");
    ASSERT_FALSE(item.Eof());
    const QString barcode = QString::fromStdString(sql::FormatNumber(item.Number("BarCode")));
    struct Case {
        const char* menuItem;
        const char* header;  // the box the keyboard starts a document in
    };
    const Case cases[] = {
        {"mnuPurchaseOrder", "SupplierID"},
        {"mnuPurchaseGrn", "Supplier"},
        {"mnuPurchaseSaleFloor", "SupplierId"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuItem);
        shop.prompt.Clear();
        ChooseMenuItem(*shop.main, c.menuItem);
        ui::Window* window = FocusWindow();
        ASSERT_NE(window, nullptr);
        auto* grid = window->findChild<ui::DataGrid*>("GrdDetails");
        ASSERT_NE(grid, nullptr);
        // A barcode typed into the grid's first line, the cell still open.
        ASSERT_TRUE(EnterGrid(*grid, false));
        grid->SetCurrentCell(0, grid->ColumnAt("BarCode"));
        Type(barcode);
        ASSERT_TRUE(FocusInside(*grid));
        shop.prompt.answers = {ui::Answer::Yes};
        AccessKey(Qt::Key_N);
        EXPECT_EQ(FocusName(), c.header);
        CloseOpened(shop, window);
    }
    shop.main.reset();
    Settle();
}

// The voucher window opens in its grid; its search box and its other pages
// are reached by keys, and the pages turn with Ctrl+Tab and Ctrl+PgDn once
// the keyboard is out of the grid.
TEST(GridWayOut, TheVoucherWindowsSearchAndPagesAreReachedByKeys) {
    GridShop shop("grid_vouchers");
    ChooseMenuItem(*shop.main, "mnuPurchaseSummry");
    auto* w = shop.Child<customer_accounts::frmVouchers>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FocusName(), "Grd");
    auto page = [w] { return w->SSIndexTab1.TabCaption(w->SSIndexTab1.Tab()); };
    // Back out of the grid, then Shift+Tab to the search box.
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(FocusName(), "Grd");
    for (int i = 0; i < 8 && FocusName() != "SearchV"; ++i) Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "SearchV");
    // Out of a grid Ctrl+Tab turns the pages; inside one it leaves the grid,
    // so the pages that open on their list turn on with Ctrl+PgDn.
    const struct {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* page;
        const char* focus;
    } steps[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "Ledger List", "VoucherList"},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, "Delete Records History",
         "VoucherDelList"},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, "Report List", "FDate"},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "Entry", "Grd"},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, "Report List", "FDate"},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         "Delete Records History", "VoucherDelList"},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, "Ledger List", "VoucherList"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.keys);
        Key(s.key, s.mods);
        EXPECT_EQ(page(), s.page);
        EXPECT_EQ(FocusName(), s.focus);
    }
    shop.prompt.answers = {ui::Answer::Yes};
    shop.main.reset();
    Settle();
}

}  // namespace
