// The order window's "Sale Stock" page on the demo shop after New: every
// control inside the window and as wide as it needs, the department picked
// from the grid, a list typed, "PoSale" on a demo order. With
// BACKOFFICE_SCREENSHOTS set, the page is written there as a picture (run
// under a real display server to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "core/report/Reports.h"
#include "core/sql/Trim.h"
#include "items/ItemReports.h"
#include "purchase_orders/OrderDesigns.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(OrderSaleStockScreen, ThePageAfterNewOnTheDemoShop) {
    screens::DemoScreen screen("order_sale_stock_screen", {purchase_orders::RegisterWindows},
                               screens::WithReports::Yes);
    auto& session = screen.session;
    auto& prompt = screen.prompt;
    auto& main = screen.main;
    main->mnuPurchaseOrder_Click();
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    w->BtnNew_Click();
    int tab = -1;
    for (int i = 0; i < w->PurchaseTab.count(); ++i)
        if (w->PurchaseTab.TabCaption(i) == "Sale Stock") tab = i;
    ASSERT_EQ(tab, 5);
    w->PurchaseTab.SetTab(tab);
    Settle();
    EXPECT_GT(w->DepartGrid.Rows(), 0);
    EXPECT_EQ(w->dbSaleReport.Rows(), 10);

    // the department picked from the grid, then a list typed
    w->DepartGrid.SetRow(0);
    w->DepartGrid_DblClick();
    EXPECT_EQ(w->DepartmentList.Text(), sql::TrimWhite(w->DepartGrid.CellText(0, "ID")));
    w->DepartmentList.selectAll();
    QTest::keyClicks(&w->DepartmentList, "1,2");
    EXPECT_EQ(w->DepartmentList.Text(), "1,2");

    // "PoSale" on the first demo order, on the day of its bills
    sql::Recordset head =
        session.MainConnection->Execute("select PoNo from PoMaster where Types=1 order by PoNo");
    ASSERT_FALSE(head.Eof());
    w->PoNo.SetText(head.Text("PoNo"));
    // one posted bill of the order's first item on 5 July 2011
    sql::Recordset line = session.MainConnection->Execute(
        "select BarCode from PODetail where Types=1 and PoNo=" + head.Text("PoNo") + " order by R");
    ASSERT_FALSE(line.Eof());
    session.MainConnection->Execute(
        "insert into BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
        "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values (9001, '2011-07-05', "
        "'2011-07-05 10:00:00', 'Ali', 1, 'Morning', 0, 0, 0, 1, 2, 1, '', 0)");
    session.MainConnection->Execute(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, iDiscount) values ('2011-07-05', 9001, " +
        line.Text("BarCode") + ", 3, 10, 8, '0', 1, 2, 1, 1, 0, 0)");
    w->SPDate.SetValue(QDate(2011, 7, 5));
    QTest::mouseClick(&w->BtnSale, Qt::LeftButton);
    Settle();
    EXPECT_EQ(prompt.Count(), 0);
    ASSERT_EQ(w->Sales.Rows(), 1);
    EXPECT_EQ(w->Sales.CellText(0, "TQty"), "3");

    const std::vector<QWidget*> controls = {
        &w->FDate,          &w->TDate,      &w->chkDate,
        &w->DepartmentList, &w->dbStock,    &w->dbPurchaseHistory,
        &w->dbSaleReport,   &w->Command4,   &w->SPDate,
        &w->BtnSale,        &w->btnSummary, &w->chkSale,
        &w->Sales,          &w->Purchase,   &w->DepartGrid,
        &w->cmdPriceDup,    &w->txtuser,    &w->Command3,
        &w->lblMbSerial,    &w->txtZebra};
    for (QWidget* c : controls) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(c->isVisible());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_GE(c->width(), c->minimumSizeHint().width());
    }
    for (QLabel* l : w->PurchaseTab.widget(tab)->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        SCOPED_TRACE(l->text().toStdString());
        EXPECT_GE(l->width(), l->sizeHint().width());
    }
    EXPECT_FALSE(w->HideFrameItems.isVisible());
    EXPECT_FALSE(w->btnDepartmentProfit.isVisible());

    const QString shots = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(main->grab().save(QDir(shots).filePath("purchase_order_sale_stock.png")));
        // a selector dropped down
        w->dbSaleReport.showPopup();
        Settle();
        // the drop-down is a window of its own: the whole screen
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(shots).filePath("purchase_order_sale_stock_selector.png")));
        w->dbSaleReport.hidePopup();
    }
    main.reset();
    Settle();
}

}  // namespace
