// The purchase report window on the demo shop, opened from the main menu and
// from the goods-received window, with the day-wise cross report of the
// demo's goods received; with BACKOFFICE_SCREENSHOTS set, the window and the
// report are written there as pictures (run under a real display server,
// such as xvfb-run with QT_QPA_PLATFORM=xcb, to look at them).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPixmap>

#include "core/QueryRoutines.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Clock.h"
#include "fixtures/ListsIn.h"
#include "fixtures/ShownReport.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemReports.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"
#include "tests/fixtures/Waits.h"

namespace {

using screens::Settle;

// Every control seen inside the window, with its caption whole.
void ExpectControlsWhole(QWidget& w) {
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&w) || c->parentWidget() == nullptr) continue;
        if (!c->isVisible()) continue;  // on a page not shown
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w.rect().contains(r));
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
        if (auto* l = qobject_cast<QLabel*>(c); l && !l->text().isEmpty()) {
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
    }
}

TEST(PurchaseReportScreen, OpenedFromTheMenuAndTheGoodsReceivedWindow) {
    screens::DemoScreen screen("purchase_report_screen",
                               {goods_received::RegisterWindows, reports::RegisterWindows},
                               screens::WithReports::Yes);
    auto& session = screen.session;
    auto& main = screen.main;
    // a goods-received note of today with a few of the demo's items
    const std::string today = core::SqlDateLiteral(ui::Today());
    session.MainConnection->Execute(
        "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, G, PoDate, EntryDate, Total, "
        "Discount, NetTotal) select 1000001, 1, " +
        today + ", min(SupplierID), 7, " + today + ", " + today + ", 0, 0, 0 from Supplier");
    session.MainConnection->Execute(
        "insert into PurchaseDetail (GrnNo, types, GrnDate, R, BarCode, Qty, AcceptQty, Cost, "
        "Total, DNetTotal) select top 8 1000001, 1, " +
        today +
        ", 1, BARCODE, 10, 10, COST, COST * 10, COST * 10 from ITEMS where BARCODE > 1000 and "
        "ItemCode = '--' order by BARCODE");

    ASSERT_TRUE(screen.registry.Has("frmPurchaseReportDetail"));
    main->mnuItemReport_Click();
    Settle();
    auto* w = screen.Child<reports::frmPurchaseReportDetail>();
    ASSERT_NE(w, nullptr) << (screen.prompt.Count() ? screen.prompt.Last().text : "");
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(screen.prompt.Count(), 0);
    EXPECT_EQ(w->ReportList->Rows(), 10);
    EXPECT_GT(w->dbITEMS->Rows(), 5);
    const QRect inMain(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(main->rect().contains(inMain));
    for (int tab = 0; tab < 3; ++tab) {
        w->SSIndexTab1->SetTab(tab);
        Settle();
        ExpectControlsWhole(*w);
        const std::string file = "purchase_report_tab" + std::to_string(tab) + ".png";
        screens::SaveShot(*main, file.c_str());
    }
    w->SSIndexTab2->SetTab(1);
    w->SSIndexTab1->SetTab(0);
    Settle();
    ExpectControlsWhole(*w);
    screens::SaveShot(*main, "purchase_report_percentages.png");
    w->SSIndexTab2->SetTab(0);

    // the goods-received window shows the same window, at the top left
    main->mnuPurchaseGrn_Click();
    Settle();
    auto* grn = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(grn, nullptr);
    grn->btnReStockP_Click();
    Settle();
    EXPECT_EQ(screen.Child<reports::frmPurchaseReportDetail>(), w);
    EXPECT_EQ(w->parentWidget()->pos(), QPoint(0, 0));

    // the day-wise cross report of the month
    w->Fdate->SetValue(w->TDate->Value().addDays(1 - w->TDate->Value().day()));
    w->AllD->setChecked(true);
    w->ReportList->ChooseRowWhere("Condition", "2");
    w->cmdPrint->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    // the rows are read off the window's thread: the sheet is whole once counted
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    EXPECT_GE(fixtures::ShownLinesOf(*v->CRV).size(), 6u);
    screens::SaveShot(*main, "purchase_report_cross.png");
    main.reset();
    Settle();
}

}  // namespace
