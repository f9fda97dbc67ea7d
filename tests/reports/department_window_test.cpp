// The department reports and the percentage what-if of the purchase report
// window, driven through its controls: report 3 printed with its margins
// written once it is on screen and exported to PDF, the margin report's stop
// at a margin no cost reaches, "Calculate" typed into, and "Calculate
// Percentage" with "Percentage Report" pressed twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Session.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/LockWait.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Clock.h"
#include "core/ui/LockWait.h"
#include "fixtures/CountedLockWaits.h"
#include "fixtures/DepartmentShop.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "reference/FrmDepartment.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "rules/DepartmentReports.h"
#include "tests/fixtures/BusyReport.h"

namespace {

using reports::frmPurchaseReportDetail;
using Strings = std::vector<std::string>;

bool AnyDepartmentLine(const Strings& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

QPoint DepartmentTickPoint(const QWidget& box) {
    return QPoint(8, box.height() / 2);
}

class DepartmentWindowTest : public rulestest::DepartmentShop {
  protected:
    void SetUp() override {
        DepartmentShop::SetUp();
        Dept(1, "Grocery", 1, "Food-", 10);
        Dept(2, "Dairy", 1, "Food-", 20);
        Dept(3, "Kid's Toys", 2, "Play", 12);
        Grn(1, 1, QDate(2011, 3, 2), 1, 1000);
        Grn(2, 1, QDate(2011, 3, 3), 2, 500);
        Grn(3, 1, QDate(2011, 3, 5), 3, 300);
        Grn(4, 4, QDate(2011, 3, 1), 2, 100);
        Grn(5, 5, QDate(2011, 3, 10), 2, -50);
        Sale(QDate(2011, 3, 6), 1, 11, 100, 80);
        Sale(QDate(2011, 3, 7), 2, 6, 110, 100);
        Closing("022011", 1, "Grocery", 250);
        Closing("032011", 1, "Grocery", 300);
        session.MainConnection =
            std::make_unique<sql::SqliteConnection>(sql::ConnectionProperties{}, db->FilePath());
        session.MainConnection->Open();
        session.prompt = &prompt;
        session.UserAdmin = 1;
        session.ShopName = "Brivalto Test";
        session.MainConnectionString = "office";
        session.reports = std::make_unique<report::Reports>();
        reports::DeclareReportDesigns(*session.reports);
        w = std::make_unique<frmPurchaseReportDetail>(session);
        w->Show();
        w->Fdate->SetValue(rulestest::kFrom);
        w->TDate->SetValue(rulestest::kTo);
        for (ui::CheckBox* all : {w->AllU, w->AllD})
            QTest::mouseClick(all, Qt::LeftButton, {}, DepartmentTickPoint(*all));
        QTest::mouseClick(w->chkD, Qt::LeftButton, {}, DepartmentTickPoint(*w->chkD));  // clear it
    }
    void TearDown() override {
        w.reset();
        session.reports.reset();
    }

    Strings Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : Strings{};
    }
    void Print(int code) {
        ASSERT_TRUE(w->ReportList->ChooseRowWhere("Condition", std::to_string(code))) << code;
        QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    }
    void Type(ui::TextBox* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    ui::FixedToday fixedToday{rulestest::kToday};
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<frmPurchaseReportDetail> w;
};

TEST_F(DepartmentWindowTest, ThePurchaseSaleSheetIsShownThenItsMarginsWrittenAndExported) {
    ASSERT_FALSE(w->chkD->isChecked());
    Print(3);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    const Strings shown = Shown();
    EXPECT_TRUE(AnyDepartmentLine(shown, "Department Wise Purchase - Sale Report 1"));
    EXPECT_TRUE(AnyDepartmentLine(shown, "From: Tuesday/01/March/2011 To: Thursday/10/March/2011"));
    // Grocery 1000 + 250 - 300 = 950 and Dairy 500 + 100 - 50 = 550 against
    // 1100 + 660: the group's margin is 260 on 1500.
    EXPECT_TRUE(AnyDepartmentLine(shown,
                                  "Food- | 1,500.00 | 350.00 | -350.00 | 1,500.00 | 1,760.00 | "
                                  "260.00 | 17.33"))
        << shown.size();
    EXPECT_TRUE(AnyDepartmentLine(shown,
                                  "Play | 300.00 | 0.00 | 0.00 | 300.00 | 0.00 | -300.00 | "
                                  "-100.00"));
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by DepartmentID"),
              (Strings{"1|15.79", "2|20", "3|12"}));

    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    fixtures::TempFolder folder("department_sheet_pdf");
    const QString path = QString::fromStdString(folder.File("sheet.pdf"));
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part :
         {"Department Wise Purchase - Sale Report 1", "Food-", "17.33", "-100.00", "Grand Total"})
        EXPECT_TRUE(text.contains(part)) << part;

    // "All Items" clear: the short form.
    QTest::mouseClick(w->AllI, Qt::LeftButton, {}, DepartmentTickPoint(*w->AllI));
    Print(10);
    EXPECT_FALSE(AnyDepartmentLine(Shown(), "Opening"));
    EXPECT_TRUE(AnyDepartmentLine(Shown(), "Dairy | 500.00 | 660.00 | 10.00"));
}

TEST_F(DepartmentWindowTest, TheMarginReportStopsNamingTheDepartment) {
    Exec("update Department set Margin=-100 where DepartmentID=2");
    Print(9);
    // told once its rows are in, which a busy machine reads late
    ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0; }));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown.front().text.find("Dairy"), std::string::npos);
    EXPECT_TRUE(fixtures::NoReportWindowLeft(*session.reports));
    Exec("update Department set Margin=20 where DepartmentID=2");
    Print(9);
    EXPECT_TRUE(AnyDepartmentLine(Shown(), "Department Wise Purchase - Sale Margin Report"));
    EXPECT_EQ(prompt.shown.size(), 1u);
}

TEST_F(DepartmentWindowTest, CalculateTheCostOfATypedSale) {
    struct Case {
        const char *sale, *percent, *cost, *profit;
    };
    const Case cases[] = {
        {"115", "15", "100", "15"},
        {"100", "0", "100", "0"},
        {"1", "0", "2", "-1"},
        {"", "", "2", "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sale) + " at " + c.percent);
        Type(w->Sale, c.sale);
        Type(w->P, c.percent);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        EXPECT_EQ(w->Cost->Text(), c.cost);
        EXPECT_EQ(w->Profit->Text(), c.profit);
    }
    EXPECT_TRUE(prompt.shown.empty());
    // No cost reaches a sale at -100 %: said, and the boxes keep their figures.
    Type(w->Sale, "50");
    Type(w->P, "-100");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(w->Cost->Text(), "2");
    EXPECT_EQ(w->Profit->Text(), "-2");
}

TEST_F(DepartmentWindowTest, PercentagesRaiseThePeriodsPurchasesAndSales) {
    // worked out off the window's thread: the boxes are filled at its end
    auto calculate = [&] {
        QTest::mouseClick(w->btnPercents, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !w->CalculatingPercentages(); }));
    };
    calculate();
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    EXPECT_EQ(w->PA->Text(), "1800");
    EXPECT_EQ(w->SA->Text(), "1760");
    EXPECT_EQ(w->TP->Text(), "1800");  // no percent typed
    EXPECT_EQ(w->TS->Text(), "1760");
    Type(w->PP, "10");
    Type(w->SP, "5");
    calculate();
    EXPECT_EQ(w->TP->Text(), "1980");
    EXPECT_EQ(w->TS->Text(), "1848");
    Type(w->SP, "");
    QTest::mouseClick(w->btnPercentReport, Qt::LeftButton);
    QTest::mouseClick(w->btnPercentReport, Qt::LeftButton);
    // 21 % in all on the purchases; every column shown.
    const Strings shown = Shown();
    EXPECT_TRUE(AnyDepartmentLine(shown, "Grocery | 1,210.00 | 0.00 | 0.00 | 1,000.00 | 1,100.00"))
        << ::testing::PrintToString(shown);
    EXPECT_TRUE(AnyDepartmentLine(shown, "Opening"));
}

// Two office computers on one shop: while the other holds the posting lock
// (its Post of the day is under way), every sheet of this window that reads
// the posted bills says so on its first line, naming that computer; the
// purchase listings, which read no bill, never do; once the lock is free,
// none does.
TEST_F(DepartmentWindowTest, ASheetOverTheBillsPrintedWhileAnotherComputerPostsSaysSo) {
    Dept(13, "Bakery", 1, "Food-", 10);
    Sale(QDate(2011, 3, 8), 13, 4, 50, 30);
    const std::vector<fixtures::PrintedSheet> sheets = {
        {"report 3, purchase and sale", [&] { Print(3); }, true},
        {"report 10, profit", [&] { Print(10); }, true},
        {"report 9, margin", [&] { Print(9); }, true},
        {"mart and bakery difference", [&] { QTest::mouseClick(w->btnOther, Qt::LeftButton); },
         true},
        {"report 1, daily goods-received list", [&] { Print(1); }, false},
        {"report 7, purchase report", [&] { Print(7); }, false},
    };
    fixtures::ExpectSheetsTellAnotherComputerPosting(*db, prompt, sheets, [&] { return Shown(); });
}

// The department sheets over a year of a grown shop take seconds: each is
// made on a connection of its own off the window's thread (here its workers
// wait at a gate the test opens, so the run is long however small the shop),
// with the report window's bar and Cancel. Cancel leaves everything as it
// was: no sheet, SqlText, the shop's work tables and the margins untouched.
// Run again, the sheet carries the sums done by hand, SqlText the sale query
// and SharedRs the lines; the work tables hold what the run made (a margin
// report over "Profit Table" reads them later) and report 3's margins are
// written.
TEST_F(DepartmentWindowTest, TheSheetsAreMadeOffTheWindowsThreadWithTheirBarAndCancel) {
    report::RowsRead::ShortRead background(0, 0);
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    w = std::make_unique<frmPurchaseReportDetail>(session);
    w->Show();
    w->Fdate->SetValue(rulestest::kFrom);
    w->TDate->SetValue(rulestest::kTo);
    for (ui::CheckBox* all : {w->AllU, w->AllD})
        QTest::mouseClick(all, Qt::LeftButton, {}, DepartmentTickPoint(*all));
    QTest::mouseClick(w->chkD, Qt::LeftButton, {}, DepartmentTickPoint(*w->chkD));
    // the tables as another station's run left them
    Exec("insert into DepartmentNetPurchaseSale values (2, N'حليب', 12.5, 0, 40, 0, 0, 30, 1, 0)");
    Exec(
        "insert into DeptPurchaseSale (DepartmentID, DepartmentName, Purchase) values (9, 'Old', "
        "1)");
    auto tables = [&] {
        Strings out = Rows(
            "select DepartmentID, DepartmentName, CashSale, CreditSale, CrBiills, ReturnSale, "
            "PerDay, TNetSale, Types, Discount from DepartmentNetPurchaseSale order by "
            "DepartmentID");
        for (const std::string& r : Rows("select DepartmentName, Purchase, Opening, Sales, "
                                         "Closing, TPurchase, Percents from DeptPurchaseSale "
                                         "order by DepartmentID"))
            out.push_back("plain " + r);
        return out;
    };

    struct Case {
        const char* what;
        int code;
        const char* query;   // in the sale query SqlText ends with
        Strings lines;       // the sheet's lines, summed by hand
        Strings tablesMade;  // the work tables once the sheet is shown
        Strings marginsMade;
    };
    // Grocery: bought 1000, opening 250 (February's closing), closing -300
    // (March's), sold 11 x 100 = 1100 at a cost of 80 (profit 220); Dairy:
    // bought 500, opening 100, closing -50, sold 6 x 110 = 660 at 100
    // (profit 60); the toys: bought 300, nothing sold.
    const Case cases[] = {
        {"report 3",
         3,
         "Sum(Total) as TotalAmount,Sum(Discount) as Discount",
         {"Food- | 1,500.00 | 350.00 | -350.00 | 1,500.00 | 1,760.00 | 260.00 | 17.33",
          "Play | 300.00 | 0.00 | 0.00 | 300.00 | 0.00 | -300.00 | -100.00"},
         {"1|Food-|1000|250|1100|-300|15.79|950|1|0", "2|Food-|500|100|660|-50|20|550|1|0",
          "3|Play|300|0|0|0|-100|300|2|0", "plain Grocery|1000|250|1100|-300|950|15.79",
          "plain Dairy|500|100|660|-50|550|20", "plain Kid's Toys|300|0|0|0|300|-100"},
         {"1|15.79", "2|20", "3|12"}},
        // the profit sheet: the stock columns are the period's documents,
        // the cost what the bills record (1100 - 220, 660 - 60)
        {"report 10",
         10,
         "Sum(Total) as TotalAmount,Sum(Discount) as Discount",
         {"Dairy | 500.00 | 100.00 | -50.00 | 600.00 | 660.00 | 60.00 | 10.00",
          "Grocery | 1,000.00 | 0.00 | 0.00 | 880.00 | 1,100.00 | 220.00 | 25.00",
          "Kid's Toys | 300.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00"},
         {"1|Grocery|1000|0|1100|0|25|880|1|0", "2|Dairy|500|100|660|-50|10|600|1|0",
          "3|Kid's Toys|300|0|0|0|0|0|2|0", "plain Grocery|1000|250|1100|-300|950|15.79",
          "plain Dairy|500|100|660|-50|550|20", "plain Kid's Toys|300|0|0|0|300|-100"},
         {"1|15.79", "2|20", "3|12"}},
        // the margin report at the margins report 3 wrote: 950 x 1.1579
        // reaches 1100, 550 x 1.20 reaches 660; 1760 on 1500 is 17.33 %
        {"report 9",
         9,
         "Sum(gTotal) as TotalAmount,sum(0) as Discount",
         {"Food- | 1,500.00 | 100.00 | -50.00 | 1,760.00 | 1,500.00 | 17.33",
          "Play | 300.00 | 0.00 | 0.00 | 0.00 | 2.00 | -100.00"},
         {"1|Food-|1000|0|1100|0|15.79|950|1|0", "2|Food-|500|100|660|-50|20|550|1|0",
          "3|Play|300|0|0|0|12|2|2|0", "plain Grocery|1000|250|1100|-300|950|15.79",
          "plain Dairy|500|100|660|-50|550|20", "plain Kid's Toys|300|0|0|0|300|-100"},
         {"1|15.79", "2|20", "3|12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Strings tablesBefore = tables();
        const Strings margins = Rows("select DepartmentID, Margin from Department order by 1");
        session.SqlText = "what the last report left";
        Print(c.code);
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        QToolButton* cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(fixtures::BusyReportSays(*v).rfind("Reading rows", 0), 0u)
            << fixtures::BusyReportSays(*v);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
        EXPECT_EQ(session.SqlText, "what the last report left");
        EXPECT_EQ(tables(), tablesBefore);
        EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by 1"), margins);
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;

        // again, let go
        Print(c.code);
        v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        EXPECT_TRUE(fixtures::ShownLinesOf(*v->CRV).empty());
        EXPECT_EQ(tables(), tablesBefore);
        gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
        const Strings shown = Shown();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(AnyDepartmentLine(shown, line)) << line << "\n"
                                                        << ::testing::PrintToString(shown);
        EXPECT_EQ(session.SqlText.rfind(" Select DepartmentName,", 0), 0u) << session.SqlText;
        EXPECT_NE(session.SqlText.find(c.query), std::string::npos) << session.SqlText;
        EXPECT_EQ(session.SharedRs.RecordCount(), static_cast<long>(c.lines.size()));
        EXPECT_EQ(tables(), c.tablesMade);
        EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by 1"), c.marginsMade);
        gate->Close();
    }
    EXPECT_GE(gated->workers.load(), 2);
}

// "Calculate Percentage" over a year of a grown shop takes seconds: it is
// worked out on a connection of its own off the window's thread (here its
// worker waits at a gate the test holds, at each step of the run in turn),
// with the bar and Cancel under the boxes; the window's thread goes on (a
// timer on it ticks, typing lands). Cancel at any step writes nothing: the
// table another station's run left, the boxes and SqlText stay, and the
// operator is told. A department saved in a second window meanwhile is
// stored at once, without waiting for the write lock. Let go, the run writes
// the table and shows the totals summed by hand, the same that the rules'
// own run on the shop's table gives.
TEST_F(DepartmentWindowTest, CalculatePercentageRunsOffTheWindowsThreadAndItsCancelWritesNothing) {
    report::RowsRead::ShortRead background(0, 0);
    // Several lines per department and day, every bill type (5 and 7 are
    // no sale of the department view), days of 12 or less that differ from
    // the month: 3 February and 3 October are out of the period (read the
    // other way round they would fall in it).
    Dept(4, "خضار", 1, "Food-", 5);
    Grn(6, 1, QDate(2011, 3, 8), 4, 40);
    Grn(7, 1, QDate(2011, 3, 8), 4, 20);
    Grn(8, 1, QDate(2011, 2, 3), 4, 700);
    Sale(QDate(2011, 3, 4), 1, 2, 10, 6, 0);       // 20
    Sale(QDate(2011, 3, 4), 1, 1, 7.5, 5, 2, 10);  // 6.75
    Sale(QDate(2011, 3, 4), 1, -1, 100, 80, 3);    // -100
    Sale(QDate(2011, 3, 4), 1, 3, 5, 4, 4);        // 15
    Sale(QDate(2011, 3, 4), 1, 4, 9, 8, 5);        // not a sale of the view
    Sale(QDate(2011, 3, 4), 1, 1, 12, 10, 6);      // 12
    Sale(QDate(2011, 3, 4), 1, 2, 50, 40, 7);      // not a sale of the view
    Sale(QDate(2011, 3, 4), 4, 2, 25, 20);         // 50
    Sale(QDate(2011, 3, 4), 4, 1, 25, 20, 1, 20);  // 20
    Sale(QDate(2011, 2, 3), 1, 1, 1000, 1);
    Sale(QDate(2011, 10, 3), 2, 1, 999, 1);

    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    w = std::make_unique<frmPurchaseReportDetail>(session);
    w->Show();
    w->Fdate->SetValue(rulestest::kFrom);
    w->TDate->SetValue(rulestest::kTo);
    for (ui::CheckBox* all : {w->AllU, w->AllD})
        QTest::mouseClick(all, Qt::LeftButton, {}, DepartmentTickPoint(*all));
    w->SSIndexTab2->SetTab(1);
    // the table as another station's run left it
    Exec("insert into DepartmentNetPurchaseSale values (2, N'حليب', 12.5, 0, 40, 0, 0, 30, 1, 0)");
    const std::string table =
        "select DepartmentID, DepartmentName, CashSale, CreditSale, CrBiills, ReturnSale, PerDay, "
        "TNetSale, Types, Discount from DepartmentNetPurchaseSale order by DepartmentID";
    const Strings tableBefore = Rows(table);
    auto boxes = [&] {
        return Strings{w->PA->Text(), w->SA->Text(), w->TP->Text(), w->TS->Text()};
    };
    const fixtures::CountedLockWaits lockWaits;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    Type(w->PP, "10");
    Type(w->SP, "4");
    const Strings boxesBefore = boxes();
    session.SqlText = "what the last report left";

    // Each step of the run, held at the statement that names it.
    struct Step {
        const char* statement;
        int nth;
    };
    const Step steps[] = {
        {"from DepartmentNetPurchaseSale", 1},  // the copy of the table
        {"Delete from DepartmentNetPurchaseSale", 1},
        {"values(?,?,0,0,0,0,?,0,?,0)", 2},  // the departments put in
        {"Set  CashSale", 1},                // the purchases
        {"types=4", 1},                      // the opening stock
        {"types=5", 1},                      // the closing stock
        {"Sum(Total) as TotalAmount", 1},    // the sales
        {"Set CrBiills", 2},
        {"(CashSale = 0)", 1},  // the departments with nothing dropped
        {"set TNetSale", 1},
        {"set PerDay", 2},
        {"sum(CashSale)", 1},                                  // the totals
        {"Select DepartmentID, DepartmentName, CashSale", 2},  // the copy read back
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.statement);
        gate->Close();
        gate->HoldAt(step.statement, step.nth);
        prompt.Clear();
        QTest::mouseClick(w->btnPercents, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
        EXPECT_TRUE(w->CalculatingPercentages());
        EXPECT_TRUE(w->percentWork->isVisible());
        EXPECT_TRUE(w->PercentBar->isVisible());
        EXPECT_FALSE(w->btnPercents->isEnabled());
        const int before = ticks;
        EXPECT_TRUE(fixtures::WaitUntil([&] { return ticks > before + 3; }));
        EXPECT_EQ(Rows(table), tableBefore);
        QTest::mouseClick(w->btnPercentCancel, Qt::LeftButton);
        EXPECT_FALSE(w->CalculatingPercentages());
        EXPECT_FALSE(w->percentWork->isVisible());
        EXPECT_TRUE(w->btnPercents->isEnabled());
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find("not calculated: Cancel was pressed"), std::string::npos)
            << prompt.Last().text;
        EXPECT_NE(prompt.Last().text.find("Nothing was written"), std::string::npos);
        EXPECT_EQ(Rows(table), tableBefore);
        EXPECT_EQ(boxes(), boxesBefore);
        EXPECT_EQ(session.SqlText, "what the last report left");
    }

    // Held in its reading of the sales: a department saved in a second
    // window is stored at once, the window takes typing, and, let go, the
    // run writes what it worked out.
    gate->Close();
    gate->HoldAt("Sum(Total) as TotalAmount", 1);
    prompt.Clear();
    QTest::mouseClick(w->btnPercents, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
    {
        auto second = std::make_unique<reference::FrmDepartment>(session);
        second->Load();
        second->Description.SetText("Spices");
        QTest::mouseClick(&second->btnSave, Qt::LeftButton);
    }
    EXPECT_EQ(lockWaits.Count(), 0);
    EXPECT_EQ(Rows("select DepartmentName from Department where DepartmentID=5"),
              Strings{"Spices"});
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("saved as Department 5"), std::string::npos)
        << prompt.Last().text;
    prompt.Clear();
    Type(w->SP, "5");
    Type(w->SP, "4");
    EXPECT_EQ(w->SP->Text(), "4");
    EXPECT_TRUE(w->CalculatingPercentages());
    EXPECT_EQ(Rows(table), tableBefore);
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !w->CalculatingPercentages(); }));
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    // By hand. Grocery: bought 1000; sold 1100 (6 March) + 20 + 6.75 - 100
    // + 15 + 12 (4 March) = 1053.75, 5.375 % on its cost, halved to the even
    // 5.38. Dairy: bought 500, opening 100, closing -50, sold 660: 20 % on
    // 550. The toys: bought 300, nothing sold. خضار: bought 40 + 20 (not the
    // 700 of 3 February), sold 50 + 20: 16.67 % on 60.
    const Strings made = {"1|Grocery|1000|0|1053.75|0|5.38|1000|1|0",
                          "2|Dairy|500|100|660|-50|20|550|1|0",
                          "3|Kid's Toys|300|0|0|0|-100|300|2|0", "4|خضار|60|0|70|0|16.67|60|1|0"};
    EXPECT_EQ(Rows(table), made);
    // 1000 + 500 + 300 + 60; 1053.75 + 660 + 70; raised by 10 % and 4 %
    EXPECT_EQ(boxes(), (Strings{"1860", "1783.75", "2046", "1855.1"}));
    EXPECT_EQ(session.SqlText.rfind(" Select DepartmentName,", 0), 0u) << session.SqlText;
    EXPECT_EQ(lockWaits.Count(), 0);

    // Its end comes while a department save in a second window waits for
    // another computer's lock in the program's own wait: the run's rows are
    // not written inside that wait (nor refused as if the shop stayed busy),
    // and land once the save has ended.
    {
        ui::WriteLockWaitOnScreen onScreen;
        Exec("delete from DepartmentNetPurchaseSale");
        const Strings emptied = Rows(table);
        gate->Close();
        gate->HoldAt("Select DepartmentID, DepartmentName, CashSale", 2);
        prompt.Clear();
        QTest::mouseClick(w->btnPercents, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
        auto other = fixtures::OpenAgain(*db);
        other->BeginTrans();
        auto second = std::make_unique<reference::FrmDepartment>(session);
        second->Load();
        second->Description.SetText("Herbs");
        bool looked = false, ranInTheWait = false;
        Strings tableInTheWait;
        int shownInTheWait = -1;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (looked || !box || box->objectName() != "frmLockWait") return;
            looked = true;
            gate->Open();
            // the run ends and its ticks come while the save waits
            ranInTheWait = fixtures::WaitUntil([&] { return !w->CalculatingPercentages(); }, 1500);
            tableInTheWait = Rows(table);
            shownInTheWait = prompt.Count();
            other->CommitTrans();
        });
        look.start(5);
        QTest::mouseClick(&second->btnSave, Qt::LeftButton);
        look.stop();
        ASSERT_TRUE(looked);
        EXPECT_FALSE(ranInTheWait);
        EXPECT_EQ(tableInTheWait, emptied);
        EXPECT_EQ(shownInTheWait, 0);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !w->CalculatingPercentages(); }));
        EXPECT_EQ(Rows(table), made);
        std::string shown;
        for (const ui::Shown& m : prompt.shown) shown += m.text + "\n";
        EXPECT_NE(shown.find("saved as Department 6"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("could not be written"), std::string::npos) << shown;
        EXPECT_EQ(Rows("select DepartmentName from Department where DepartmentID=6"),
                  Strings{"Herbs"});
    }

    // The rules' run on the shop's table itself gives the same.
    gate->Open();
    rules::reports::DepartmentBoxes b;
    b.from = rulestest::kFrom;
    b.to = rulestest::kTo;
    b.allSuppliers = true;
    b.allDepartments = true;
    rules::reports::DepartmentFilters f;
    Exec("delete from DepartmentNetPurchaseSale");
    const rules::reports::PercentTotals t = rules::reports::CalculatePercentage(*db, b, f);
    ASSERT_FALSE(t.Refused()) << t.refusal;
    EXPECT_DOUBLE_EQ(t.purchases, 1860);
    EXPECT_DOUBLE_EQ(t.sales, 1783.75);
    EXPECT_EQ(Rows(table), made);
    EXPECT_GE(gated->workers.load(), static_cast<int>(std::size(steps)) + 1);
}

}  // namespace
