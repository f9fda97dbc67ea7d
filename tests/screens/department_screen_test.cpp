// The purchase report window's percentage what-if and department sheet on
// the demo shop: "Calculate Percentage" with a purchase percent typed, the
// "Percentage Report" it prints, "Calculate" on the "Department" tab, and the
// department wise purchase and sale report; with BACKOFFICE_SCREENSHOTS set,
// the window and the reports are written there as pictures (run under a real
// display server, such as xvfb-run with QT_QPA_PLATFORM=xcb, to look at them).

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "app/startup/Main.h"
#include "core/QueryRoutines.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Rounding.h"
#include "core/ui/Clock.h"
#include "fixtures/ShownReport.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"
#include "tests/fixtures/Waits.h"

namespace {

using screens::Settle;

void TypeInto(ui::TextBox* box, const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

TEST(DepartmentScreen, PercentagesAndTheDepartmentSheetOnTheDemoShop) {
    screens::DemoScreen screen("department_screen", {reports::RegisterWindows},
                               screens::WithReports::Yes);
    auto& session = screen.session;
    auto& main = screen.main;
    for (const std::string& s : core::startup::StartUpStatements())
        if (s.find("DepartmentView") != std::string::npos) session.MainConnection->Execute(s);
    // a goods-received note and a bill of today with a few of the demo's items
    const std::string today = core::SqlDateLiteral(ui::Today());
    session.MainConnection->Execute(
        "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, G, PoDate, EntryDate, Total, "
        "Discount, NetTotal) select 1000001, 1, " +
        today + ", min(SupplierID), 7, " + today + ", " + today + ", 0, 0, 0 from Supplier");
    session.MainConnection->Execute(
        "insert into PurchaseDetail (GrnNo, types, GrnDate, R, BarCode, Qty, AcceptQty, Cost, "
        "Total, DNetTotal) select top 12 1000001, 1, " +
        today +
        ", 1, BARCODE, 10, 10, COST, COST * 10, COST * 10 from ITEMS where BARCODE > 1000 and "
        "ItemCode = '--' order by BARCODE");
    session.MainConnection->Execute(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, iDiscount) select top 12 " +
        today +
        ", 1, BARCODE, 9, Price, COST, '0', 1, 1, 1, 1, 0, 0 from ITEMS where BARCODE > 1000 and "
        "ItemCode = '--' order by BARCODE");

    main->mnuItemReport_Click();
    Settle();
    auto* w = screen.Child<reports::frmPurchaseReportDetail>();
    ASSERT_NE(w, nullptr);
    w->AllU->setChecked(true);
    w->AllD->setChecked(true);
    w->chkD->setChecked(false);

    // the percentage page
    w->SSIndexTab2->SetTab(1);
    Settle();
    TypeInto(w->PP, "10");
    TypeInto(w->SP, "5");
    QTest::mouseClick(w->btnPercents, Qt::LeftButton);
    // worked out off the window's thread: the boxes are filled at its end
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !w->CalculatingPercentages(); }));
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0) << screen.prompt.Last().text;
    EXPECT_GT(w->PA->Number(), 0);
    EXPECT_GT(w->SA->Number(), 0);
    EXPECT_DOUBLE_EQ(w->TP->Number(), sql::DecimalValue(w->PA->Number() * 1.1));
    screens::SaveShot(*main, "department_percentages.png");
    QTest::mouseClick(w->btnPercentReport, Qt::LeftButton);
    Settle();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    // the rows are read off the window's thread: the sheet is whole once counted
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    EXPECT_GE(fixtures::ShownLinesOf(*v->CRV).size(), 5u);
    screens::SaveShot(*main, "department_percentage_report.png");

    // "Calculate" on the "Department" tab
    main->mnuItemReport_Click();
    Settle();
    w->SSIndexTab1->SetTab(1);
    Settle();
    TypeInto(w->Sale, "115");
    TypeInto(w->P, "15");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    Settle();
    EXPECT_EQ(w->Cost->Text(), "100");
    EXPECT_EQ(w->Profit->Text(), "15");
    screens::SaveShot(*main, "department_calculate.png");

    // the department wise purchase and sale report
    w->SSIndexTab1->SetTab(0);
    w->ReportList->ChooseRowWhere("Condition", "3");
    w->cmdPrint->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0) << screen.prompt.Last().text;
    const std::vector<std::string> sheet = fixtures::ShownLinesOf(*v->CRV);
    ASSERT_GE(sheet.size(), 5u);
    EXPECT_EQ(sheet.front(), "Department Wise Purchase - Sale Report 1");
    screens::SaveShot(*main, "department_sheet.png");
    main.reset();
    Settle();
}

}  // namespace
