// The report window shown by keys alone from the purchase report window, and
// closed by Esc, as a viewer closes everywhere.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "items/ItemReports.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

TEST(KeyboardReportScreen, EscClosesTheReportWindow) {
    DemoScreen screen("kb_report", {goods_received::RegisterWindows, reports::RegisterWindows,
                                    reports::RegisterPurchaseReportWindow});
    auto& session = screen.session;
    session.reports = std::make_unique<report::Reports>();
    items::DeclareItemDesigns(*session.reports);
    reports::DeclareReportDesigns(*session.reports);
    session.reports->SetHost(report::MdiHost(screen.main->mdiArea()));
    ActivateMain(*screen.main);
    // The bakery the difference report reads (the demo's department 13)
    // received goods today.
    session.MainConnection->Execute("update ITEMS set DepartmentID = 13 where BARCODE = 1004");
    AddGoodsReceived(*session.MainConnection, ui::Today(), 1000001, {1004});
    // The purchase report window: Esc presses its second Print button, which
    // shows the mart and bakery difference report.
    ChooseMenuItem(*screen.main, "mnuItemReport");
    EXPECT_EQ(FocusName(), "Fdate");
    Key(Qt::Key_Escape);
    for (const ui::Shown& m : screen.prompt.shown) ADD_FAILURE() << m.text;
    QPointer<report::frmPrint> viewer = session.reports->OpenViewer();
    ASSERT_NE(viewer.data(), nullptr);
    ASSERT_TRUE(viewer->isVisible());
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(!viewer || !viewer->isVisible());
    screen.main.reset();
    Settle();
}

}  // namespace
