// The bill report window on the demo shop, opened from the goods-received
// window, with a listing of the day's bills; with BACKOFFICE_SCREENSHOTS
// set, the window and the report are written there as pictures (run under a
// real display server, such as xvfb-run with QT_QPA_PLATFORM=xcb, to look at
// them).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPixmap>

#include "core/ListFill.h"
#include "core/QueryRoutines.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Clock.h"
#include "fixtures/ShownReport.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemReports.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "screens/DemoScreen.h"
#include "tests/fixtures/Waits.h"

namespace {

using screens::Settle;

TEST(BillReportScreen, OpenedFromTheGoodsReceivedWindowOnTheDemoShop) {
    screens::DemoScreen screen("bill_report_screen",
                               {goods_received::RegisterWindows, reports::RegisterWindows},
                               screens::WithReports::Yes);
    auto& session = screen.session;
    auto& main = screen.main;
    const std::string today = core::SqlDateLiteral(ui::Today());
    // the office copies of a few of today's bills of counter 1
    session.MainConnection->Execute(
        "insert into BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
        "Total, Cash, Less, Types, UserID, Shiftid, post) select 1, " +
        today + ", GETDATE(), 'Demo', 1, 'Morning', 100, 100, 0, 1, 1, 1, 0");
    session.MainConnection->Execute(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, iDiscount) select top 5 " +
        today +
        ", 1, BARCODE, 2, Price, COST, '0', 1, 1, 1, 1, 0, 5 from ITEMS where BARCODE > 1000 and "
        "ItemCode = '--' order by BARCODE");

    main->mnuPurchaseGrn_Click();
    auto* grn = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(grn, nullptr);
    Settle();
    grn->lblBillReport_DblClick();
    Settle();
    auto* w = screen.Child<reports::FrmBillReport>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(screen.prompt.Count(), 0);
    // a further double-click shows the same window
    grn->lblBillReport_DblClick();
    Settle();
    EXPECT_EQ(screen.Child<reports::FrmBillReport>(), w);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    EXPECT_GT(w->Items->Rows(), 5);

    // The window within the main window's area; its controls inside it,
    // seen, and their captions whole.
    const QRect inMain(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(main->rect().contains(inMain));
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w) || c->parentWidget() == nullptr) continue;
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
        if (auto* l = qobject_cast<QLabel*>(c); l && !l->text().isEmpty()) {
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
    }
    screens::SaveShot(*main, "bill_report_window.png");

    // listing 2 of today's bills in the report window
    for (int r = 0; r < w->dbPrint->Rows(); ++r)
        if (w->dbPrint->CellText(r, "PrintNo") == "2") w->dbPrint->ChooseRow(r);
    w->BtnPrint->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    // the rows are read off the window's thread: the sheet is whole once counted
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    EXPECT_GE(fixtures::ShownLinesOf(*v->CRV).size(), 5u);
    screens::SaveShot(*main, "bill_report_listing.png");
    main.reset();
    Settle();
}

}  // namespace
