// The day-closing window on the demo shop after the till checks of the
// demo's two counters; with BACKOFFICE_SCREENSHOTS set, written there as a
// picture (run under a real display server, such as xvfb-run with
// QT_QPA_PLATFORM=xcb, to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "app/startup/Main.h"
#include "core/QueryRoutines.h"
#include "core/report/Format.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Clock.h"
#include "day_closing/CounterReport.h"
#include "day_closing/FrmDailyReport.h"
#include "fixtures/ShownReport.h"
#include "reports/ReportDesigns.h"
#include "screens/DemoScreen.h"
#include "tests/fixtures/Waits.h"

namespace {

using screens::Settle;

TEST(DayClosingScreen, TheTillChecksOfTheDemoCounters) {
    screens::DemoScreen screen("day_closing_screen", {day_closing::RegisterWindows});
    auto& main = screen.main;
    // what the program's start does to the shop database, SaleCheckTable
    // among it
    for (const std::string& s : core::startup::StartUpStatements())
        screen.session.MainConnection->Execute(s);
    main->mnuDepartmentWiseSale_Click();
    auto* w = screen.Child<day_closing::FrmDailyReport>();
    ASSERT_NE(w, nullptr);
    Settle();
    // the menu shows the one shared window
    main->mnuDepartmentWiseSale_Click();
    EXPECT_EQ(screen.Child<day_closing::FrmDailyReport>(), w);

    w->CounterList->SetText("12");
    w->TillChecks->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);  // both counters checked, nothing to report
    // both shifts of both counters, then the day's totals
    ASSERT_EQ(w->Grid->Rows(), 5);
    EXPECT_EQ(w->Grid->CellText(0, "Till"), "1");
    EXPECT_EQ(w->Grid->CellText(1, "Shift"), "Evening");
    EXPECT_EQ(w->Grid->CellText(4, "Till"), "All");
    double total = 0;
    for (int r = 0; r < 4; ++r) total += w->Grid->CellNumber(r, "Total");
    EXPECT_EQ(w->Grid->CellNumber(4, "Total"), total);
    EXPECT_EQ(w->Grid2->Rows(), 5);    // a cleared bill in each shift
    EXPECT_EQ(w->DelGrid->Rows(), 3);  // a deleted bill on each counter
    EXPECT_EQ(screen.session.MainConnection->Execute("select count(*) from SaleCheckTable")
                  .Field(0)
                  .Number(),
              4);

    // The window within the main window's area; its controls inside it.
    const QRect inMain(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(main->rect().contains(inMain));
    for (QWidget* c : std::initializer_list<QWidget*>{
             w->FDate, w->TDate, w->CounterList, w->ShiftID, w->ReportList, w->cmdOpen,
             w->btnPostStock, w->Bar, w->BtnPrint, w->cmdEndDay, w->TillChecks, w->btnClearPost,
             w->btnClose, w->Grid, w->Grid2, w->DelGrid}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_TRUE(c->isVisible());
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8);
        }
    }
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("day_closing_demo.png")));
    }
    main.reset();
    Settle();
}

TEST(DayClosingScreen, PostOfTheDemoCountersAndItsCounterReport) {
    screens::DemoScreen screen("day_closing_post_screen", {day_closing::RegisterWindows},
                               screens::WithReports::Yes);
    auto& main = screen.main;
    for (const std::string& s : core::startup::StartUpStatements())
        screen.session.MainConnection->Execute(s);
    main->mnuDepartmentWiseSale_Click();
    auto* w = screen.Child<day_closing::FrmDailyReport>();
    ASSERT_NE(w, nullptr);
    Settle();
    w->CounterList->SetText("12");
    w->ShiftID->ChooseRow(0);
    w->cmdEndDay->click();
    Settle();
    // every bill of the demo day posted, the summary says so
    ASSERT_GE(screen.prompt.Count(), 1);
    const std::string& summary = screen.prompt.shown[0].text;
    EXPECT_EQ(screen.prompt.shown[0].icon, ui::Icon::Information) << summary;
    EXPECT_NE(summary.find("Counter 1 (Counter1): 11 posted"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Counter 2 (Counter2): 13 posted"), std::string::npos) << summary;
    EXPECT_EQ(w->Caption(), day_closing::FrmDailyReport::TransferredCaption());
    // the report: a row per counter and shift under its title, the day's totals
    const std::vector<std::string>& lines = fixtures::ShownLinesOf(*w->CRVS);
    int rows = 0;
    for (const std::string& l : lines)
        if (l.find("Morning") != std::string::npos || l.find("Evening") != std::string::npos)
            ++rows;
    EXPECT_EQ(rows, 4) << ::testing::PrintToString(lines);
    // the PDF of the report holds the title and the rows
    const QString path = QString::fromStdString(screen.folder.File("counter_report.pdf"));
    ASSERT_TRUE(w->CRVS->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part : {"Counter Wise Sale Report From", "Morning", "Evening", "Credit Bills",
                             "Returns", "Total"})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
    // the figures are those of the office's posted bills
    const double cash = screen.session.MainConnection
                            ->Execute("select sum(gTotal) from BillDetail where Types in (1, 6)")
                            .Field(0)
                            .Number();
    EXPECT_GT(cash, 0);
    EXPECT_TRUE(text.contains(QString::fromStdString(report::FormatNumber(cash, {2, true}))))
        << cash << "\n"
        << text.toStdString();
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("day_closing_post.png")));
    }
    main.reset();
    Settle();
}

// The demo day posted, then the sale reports of the window's report list in
// the report window: the sheet's figures are the office's, its PDF holds
// them.
TEST(DayClosingScreen, TheSaleReportsOfTheDemoDay) {
    screens::DemoScreen screen("day_closing_sale_screen", {day_closing::RegisterWindows},
                               screens::WithReports::Yes);
    auto& main = screen.main;
    auto& s = screen.session;
    for (const std::string& st : core::startup::StartUpStatements()) s.MainConnection->Execute(st);
    main->mnuDepartmentWiseSale_Click();
    auto* w = screen.Child<day_closing::FrmDailyReport>();
    ASSERT_NE(w, nullptr);
    Settle();
    w->CounterList->SetText("12");
    w->ShiftID->ChooseRow(0);
    w->cmdEndDay->click();
    Settle();
    screen.prompt.shown.clear();

    ASSERT_TRUE(w->ReportList->ChooseRowWhere("ReportName", " Sale Report "));
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        // the list dropped down, as the operator sees it (the whole screen:
        // the list is a window of its own)
        QDir().mkpath(folderName);
        w->ReportList->showPopup();
        Settle();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folderName).filePath("day_closing_report_list.png")));
        w->ReportList->hidePopup();
        Settle();
    }
    w->BtnPrint->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0) << screen.prompt.shown[0].text;
    report::frmPrint* v = s.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    // the rows are read off the window's thread: the sheet is whole once counted
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    const std::vector<std::string> lines = fixtures::ShownLinesOf(*v->CRV);
    const std::string today = core::SqlDateLiteral(ui::Today());
    auto number = [&](const std::string& sql) {
        return s.MainConnection->Execute(sql).Field(0).Number();
    };
    const double cash =
        number("select sum(Total) from DepartmentView where types in (1,6) and BillDate=" + today);
    const double bills =
        number("select count(*) from BillMaster where types in (1,6) and BillDate=" + today);
    EXPECT_GT(cash, 0);
    std::string grand;
    for (const std::string& l : lines)
        if (l.rfind("Grand Total", 0) == 0) grand = l;
    EXPECT_NE(grand.find(report::FormatNumber(cash, {2, true})), std::string::npos)
        << cash << "\n"
        << ::testing::PrintToString(lines);
    const std::string cashBills = "Cash Bills: " + report::FormatNumber(bills, {0, false});
    bool counted = false;
    for (const std::string& l : lines) counted = counted || l.find(cashBills) != std::string::npos;
    EXPECT_TRUE(counted) << cashBills << "\n" << ::testing::PrintToString(lines);
    if (!folderName.isEmpty()) {
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("day_closing_sale_report.png")));
    }

    // its PDF
    const QString path = QString::fromStdString(screen.folder.File("sale_report.pdf"));
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const std::string& part :
         {std::string("Department Wise Sale"), std::string("Month Sale"), std::string("Food"),
          cashBills, report::FormatNumber(cash, {2, true})})
        EXPECT_TRUE(text.contains(QString::fromStdString(part))) << part << "\n"
                                                                 << text.toStdString();

    // the blank sheet after it
    ASSERT_TRUE(w->ReportList->ChooseRowWhere("ReportName", " Blanck Report "));
    w->BtnPrint->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);
    bool anyCount = false;
    for (const std::string& l : fixtures::ShownLinesOf(*v->CRV))
        anyCount = anyCount || l.find("Bills:") != std::string::npos;
    EXPECT_FALSE(anyCount);
    if (!folderName.isEmpty()) {
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("day_closing_blank_sheet.png")));
    }

    // the per-department sheet (no control starts it): its own names, the
    // same cash
    w->ShowSaleReportByDepartment();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);
    std::string byDepartment;
    for (const std::string& l : fixtures::ShownLinesOf(*v->CRV)) {
        if (l.find("| Grocery |") != std::string::npos) byDepartment += "Grocery ";
        if (l.rfind("Grand Total", 0) == 0) byDepartment += l;
    }
    EXPECT_NE(
        byDepartment.find("Grocery Grand Total |  | " + report::FormatNumber(cash, {2, true})),
        std::string::npos)
        << byDepartment;

    // the day-wise cross report of the day: its total is the day's net sale
    ASSERT_TRUE(w->ReportList->ChooseRowWhere("ReportName", " Day Wise Sale Cross Report "));
    w->BtnPrint->click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);
    const double day = number("select sum(Total) from DepartmentView where BillDate=" + today);
    const std::vector<std::string> cross = fixtures::ShownLinesOf(*v->CRV);
    ASSERT_FALSE(cross.empty());
    EXPECT_EQ(cross.back(), "Total | " + report::FormatNumber(day, {2, true}) + " | " +
                                report::FormatNumber(day, {2, true}))
        << ::testing::PrintToString(cross);
    if (!folderName.isEmpty()) {
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("day_closing_cross_report.png")));
    }
    main.reset();
    Settle();
}

}  // namespace
