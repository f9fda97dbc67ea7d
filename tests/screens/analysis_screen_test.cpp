// The order and floor windows' analysis on the demo shop: the party-bill
// comparison, "Price-Duplicates" and the floor window's stock movement table
// as the operator sees them; with BACKOFFICE_SCREENSHOTS set, written there
// as pictures (run under a real display server, such as xvfb-run with
// QT_QPA_PLATFORM=xcb, to look at them).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Clock.h"
#include "fixtures/ListsIn.h"
#include "fixtures/ShownReport.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "goods_received/DemoNotes.h"
#include "goods_received/ReconcileReports.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(AnalysisScreen, PartyBillsBelowCostAndStockMovement) {
    ui::FixedToday fixed(QDate(2026, 5, 12));
    screens::DemoScreen screen("analysis_screen",
                               {purchase_orders::RegisterWindows, floor_transfers::RegisterWindows},
                               screens::WithReports::Yes);
    auto& session = screen.session;
    auto& main = screen.main;
    // The demo's orders received, and their bills in the accounts database.
    {
        auto accounts = sql::DataSources(screen.settings.DataSourceConfig())
                            .Make(core::AccountsProperties(session));
        accounts->Open();
        goods_received::ReceiveDemoOrders(*session.MainConnection, *accounts, ui::Today());
    }
    const std::string supplier =
        session.MainConnection
            ->Execute(
                "select s.SupplierName from Purchase p join Supplier s on s.SupplierID = "
                "p.SupplierId where p.Types = 1 order by p.GrnNo")
            .Text("SupplierName");
    // One receipt below cost, so that the list has lines.
    session.MainConnection->Execute(
        "update PurchaseDetail set Price = Cost where types = 1 and R = 1");

    main->mnuPurchaseOrder_Click();
    auto* order = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(order, nullptr);
    order->BtnNew_Click();
    ASSERT_TRUE(order->SupplierID.ChooseRowWhere("SupplierName", supplier));
    order->btnPartyPurchase_Click();
    Settle();
    // each run's rows are read off the window's thread: looked at once in
    ASSERT_TRUE(fixtures::ReportRunEnded(*session.reports));
    report::frmPrint* viewer = session.reports->OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_GT(session.SharedRs.RecordCount(), 0);
    screens::SaveShot(*viewer, "order_party_bills_report.png");
    // A report window already open receives the next comparison where it
    // is: the order stays in front.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(order->parentWidget()));
    Settle();
    order->btnPartyPurchase_Click();
    Settle();
    ASSERT_TRUE(fixtures::ReportRunEnded(*session.reports));
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), order);
    screens::SaveShot(*main, "order_party_bills.png");

    order->PoDate.SetValue(ui::Today());
    order->PurchaseTab.SetTab(5);
    Settle();
    screens::SaveShot(*main, "order_sale_stock.png");
    order->cmdPriceDup_Click();
    ASSERT_TRUE(fixtures::ReportRunEnded(*session.reports));
    EXPECT_GT(order->PriceGrid.Rows(), 0);
    EXPECT_EQ(order->PurchaseTab.TabCaption(3),
              "Price= " + std::to_string(order->PriceGrid.Rows()));
    Settle();
    // The report window comes forward with the list.
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), session.reports->OpenViewer());
    screens::SaveShot(*main, "order_below_cost_report.png");
    order->PurchaseTab.SetTab(3);
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(order->parentWidget()));
    Settle();
    screens::SaveShot(*order, "order_price_page.png");

    main->mnuPurchaseSaleFloor_Click();
    auto* floorWindow = screen.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(floorWindow, nullptr);
    floorWindow->BtnNew_Click();
    floorWindow->PurchaseTab.SetTab(5);
    ASSERT_TRUE(floorWindow->dbStock.ChooseRowWhere("Stock", "All Items"));
    floorWindow->FDate.SetValue(ui::Today().addDays(-3));
    floorWindow->ChkAmount.setChecked(true);
    floorWindow->cmdStockBuild_Click();
    Settle();
    ASSERT_TRUE(fixtures::ListsIn(*floorWindow));
    EXPECT_GT(floorWindow->StockGrid.Rows(), 0);
    // the demo's receipts of the period are counted, with their average cost
    EXPECT_GT(session.MainConnection
                  ->Execute("select count(*) from stockreport where PQty > 0 and PCost > 0")
                  .Field(0)
                  .Number(),
              0);
    EXPECT_EQ(floorWindow->Bar.value(), floorWindow->Bar.maximum());
    EXPECT_TRUE(screen.prompt.shown.empty());
    for (QWidget* c : std::initializer_list<QWidget*>{
             &floorWindow->dbStock, &floorWindow->FDate, &floorWindow->TDate,
             &floorWindow->ChkStock, &floorWindow->ChkAmount, &floorWindow->chkDate,
             &floorWindow->cmdStockBuild, &floorWindow->cmdStockRefresh, &floorWindow->Bar,
             &floorWindow->StockGrid}) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(c->isVisible());
        EXPECT_GE(c->width(), c->minimumSizeHint().width());
    }
    screens::SaveShot(*floorWindow, "floor_stock_movement.png");
    main.reset();
    Settle();
}

}  // namespace
