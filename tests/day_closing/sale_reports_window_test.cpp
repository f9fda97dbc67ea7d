// The day-closing window's report list and Print: the department sale sheet
// (with figures, blank, per department) and the day-wise sale cross report
// in the report window, the month check, the "All " box and a failing statement, driven through the
// window's controls on a small office database.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/RowsRead.h"
#include "core/report/frmPrint.h"
#include "day_closing/CounterReport.h"
#include "day_closing/FrmDailyReport.h"
#include "day_closing/SaleReports.h"
#include "fixtures/DayClosingShop.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/Shop.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "reports/ReportDesigns.h"
#include "rules/DailySaleReports.h"
#include "tests/fixtures/BusyReport.h"

namespace {

using Lines = std::vector<std::string>;
using day_closing::FrmDailyReport;

bool Has(const Lines& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class SaleReportsWindowTest : public dayclosingtest::DayClosingShop {
  protected:
    void SetUp() override {
        DayClosingShop::SetUp();
        session.prompt = &prompt;
        session.reports = std::make_unique<report::Reports>();
        day_closing::DeclareDayClosingDesigns(*session.reports);
        // the day-by-department design is the purchase reports'
        reports::DeclarePurchaseDesigns(*session.reports);
        fixtures::Shop shop(Main());
        shop.AddDepartment({.id = 1, .name = "Bakery", .types = 2, .group = "Food", .branch = 1})
            .AddDepartment({.id = 2, .name = "Grocery", .types = 1, .group = "Food", .branch = 1})
            .AddDepartment({.id = 3, .name = "Dairy", .types = 1, .group = "Food", .branch = 1})
            .AddDepartment(
                {.id = 4, .name = "O'Brien Bar", .types = 3, .group = "Pat's", .branch = 1})
            .AddDepartment({.id = 5, .name = "-", .types = 0, .group = "Food", .branch = 1});
        for (int d = 1; d <= 5; ++d) {
            fixtures::ItemRow item = fixtures::BareItem(200 + d, "x", d);
            item.itemCode = "--";
            item.cost = item.price = 1;
            shop.AddItem(item);
        }
        Line("07/03/2011", 1, 202, 120);
        Line("07/03/2011", 2, 203, 30);
        Line("07/03/2011", 0, 202, -20);
        Line("07/03/2011", 1, 204, 9);
        Line("07/09/2011", 3, 201, 45);
        Line("06/30/2011", 1, 202, 1000);  // the month before
        int no = 0;
        for (int t : {1, 1, 2, 0, 3}) Bill(++no, t == 3 ? "07/09/2011" : "07/03/2011", t);
        Bill(++no, "06/30/2011", 1);
        w = std::make_unique<FrmDailyReport>(session);
        w->Show();
        Dates(QDate(2011, 7, 2), QDate(2011, 7, 10));
    }
    void TearDown() override { w.reset(); }

    void Line(const char* day, int type, int barcode, double amount) {
        Main().Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID, iDiscount) values ('" +
                std::string(day) + "', 1, ?, 1, ?, 0, ?, 1, 0)",
            {barcode, amount, type});
    }
    void Bill(int no, const char* day, int type) {
        Main().Execute(
            "insert into BillMaster (BillNo, BillDate, CounterID, Total, Types) values (?, '" +
                std::string(day) + "', 1, 1, ?)",
            {no, type});
    }
    void Dates(QDate from, QDate to) {
        w->FDate->SetValue(from);
        w->TDate->SetValue(to);
    }
    // Chooses an entry of the report list by its shown name and clicks Print.
    void Print(const char* entry) {
        ASSERT_TRUE(w->ReportList->ChooseRowWhere("ReportName", entry)) << entry;
        QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    }
    Lines Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : Lines{};
    }
    std::shared_ptr<report::Design> Sheet() {
        return session.reports->Shared(day_closing::kSaleSheetDesign);
    }

    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<FrmDailyReport> w;
};

TEST_F(SaleReportsWindowTest, PrintShowsTheSaleReportInTheReportWindow) {
    w->ReportList->SetText("");
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);  // no report while the list is empty
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text.rfind("Choose a report in \"Reports List\"", 0), 0u);
    prompt.Clear();

    Print(" Sale Report ");
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
    const Lines lines = Shown();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Has(lines, "Department Wise Sale"));
    EXPECT_TRUE(Has(lines, "From: Saturday/02/July/2011 To: Sunday/10/July/2011"))
        << ::testing::PrintToString(lines);
    // Grocery and Dairy, one group and type; the month's sale over the 9th
    EXPECT_TRUE(Has(lines, "Food | 120.00 | 30.00 | 0.00 | -20.00 | 14.44 | 130.00"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "Food | 0.00 | 0.00 | 45.00 | 0.00 | 5.00 | 45.00"));
    EXPECT_TRUE(Has(lines, "Pat's | 9.00 |"));
    EXPECT_TRUE(Has(lines, "Cash Bills: 2"));
    EXPECT_TRUE(Has(lines, "Total Bills: 5"));
    EXPECT_TRUE(Has(lines, "Bills of the Month: 5"));
    EXPECT_FALSE(Has(lines, " ID "));  // no department numbers on the grouped sheet
    // not in the window's own viewer
    EXPECT_TRUE(fixtures::ShownLinesOf(*w->CRVS).empty());
    EXPECT_EQ(Sheet()->GetText(day_closing::kCreditBillsText), "1");
}

// The three department sale sheets, with "All " ticked over a long history,
// are made by the rules on a connection of their own off the window's
// thread (here its workers wait at a gate the test opens: a long run
// however small the shop), with the report window's bar and Cancel. Cancel
// stops the run with nothing shown and SqlText as it was; run again, the
// sheet carries the sums done by hand, SharedRs its rows and SqlText the
// month query. Before, Print made every sheet on the window's thread.
TEST_F(SaleReportsWindowTest, TheSaleSheetsAreMadeOffTheWindowsThreadWithTheirBarAndCancel) {
    // An Arabic-named department of its own group; 3 July cash 12.50 and
    // 7.25, 9 July a card sale of 5.00 and its bill
    fixtures::ItemRow item = fixtures::BareItem(206, "x", 6);
    item.itemCode = "--";
    item.cost = item.price = 1;
    fixtures::Shop(Main())
        .AddDepartment({.id = 6, .name = "مخبز", .types = 2, .group = "معجنات", .branch = 1})
        .AddItem(item);
    Line("07/03/2011", 1, 206, 12.5);
    Line("07/03/2011", 1, 206, 7.25);
    Line("07/09/2011", 2, 206, 5);
    Bill(7, "07/09/2011", 2);
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    session.MainConnection =
        std::make_unique<fixtures::GatedMain>(std::move(session.MainConnection), gate);
    w = std::make_unique<FrmDailyReport>(session);
    w->Show();
    Dates(QDate(2011, 7, 2), QDate(2011, 7, 10));
    const std::string monthQuery =
        rules::day_closing::PlanSaleSheet(rules::day_closing::SaleSheetKind::Sale, w->SaleBoxes())
            .monthQuery;
    ASSERT_FALSE(monthQuery.empty());
    report::RowsRead::ShortRead background(0, 0);
    const std::thread::id windowThread = std::this_thread::get_id();

    struct Case {
        const char* name;
        std::function<void()> print;
        bool all;          // "All " ticked: June's cash counts
        Lines lines;       // on the sheet, besides its headings
        Lines absent;      // not on it
        int rows;          // in SharedRs
        std::string text;  // SqlText after it
    };
    // The month (1 to 10 July, latest sale on the 9th): Grocery 120 - 20,
    // Dairy 30 (one line: Food, type 1), 130 / 9 = 14.44 a day; Bakery 45
    // (Food, type 2) 5.00; O'Brien Bar 9 (Pat's) 1.00; the Arabic group
    // 19.75 + 5.00 = 24.75, 2.75 a day. Totals: cash 120 + 9 + 19.75 =
    // 148.75 (with June's 1,000 on the "All " sheet: 1,148.75), card 35.00,
    // credit 45.00, returns -20.00, per day 23.19, month 208.75. Bills of
    // the period: cash 2 (3 with June's), card 2, credit 1, returns 1.
    const Case cases[] = {
        {"the sale sheet, every date",
         [&] { Print(" Sale Report "); },
         true,
         {"Food | 1,120.00 | 30.00 | 0.00 | -20.00 | 14.44 | 130.00",
          "Food | 0.00 | 0.00 | 45.00 | 0.00 | 5.00 | 45.00",
          "معجنات | 19.75 | 5.00 | 0.00 | 0.00 | 2.75 | 24.75",
          "Pat's | 9.00 | 0.00 | 0.00 | 0.00 | 1.00 | 9.00",
          "1,148.75 | 35.00 | 45.00 | -20.00 | 23.19 | 208.75", "Cash Bills: 3", "Card Bills: 2",
          "Credit Bills: 1", "Return Bills: 1", "Total Bills: 7", "Bills of the Month: 6"},
         {"From: ", "Grocery", "مخبز |"},
         4,
         monthQuery},
        {"the sale sheet by department",
         [&] { w->ShowSaleReportByDepartment(); },
         false,
         {"2 | Grocery | 120.00 | 0.00 | 0.00 | -20.00 | 11.11 | 100.00",
          "3 | Dairy | 0.00 | 30.00 | 0.00 | 0.00 | 3.33 | 30.00",
          "6 | مخبز | 19.75 | 5.00 | 0.00 | 0.00 | 2.75 | 24.75",
          "148.75 | 35.00 | 45.00 | -20.00 | 23.19 | 208.75",
          "From: Saturday/02/July/2011 To: Sunday/10/July/2011", "Cash Bills: 2", "Total Bills: 6"},
         {"Food |", "معجنات"},
         5,
         monthQuery},
        {"the blank sheet",
         [&] { Print(" Blanck Report "); },
         false,
         {"Food | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00",
          "معجنات | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00",
          "From: Saturday/02/July/2011 To: Sunday/10/July/2011"},
         {"Cash Bills:", "Total Bills:", "24.75"},
         4,
         "what the last report left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->AllDa->SetValue(c.all ? 1 : 0);
        gate->Close();
        session.SqlText = "what the last report left";
        session.SharedRs = sql::Recordset();

        c.print();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_FALSE(v.isNull());
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() > 0; }, 60000));
        EXPECT_TRUE(v->CRV->Busy());
        QToolButton* cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_TRUE(v.isNull() || fixtures::ShownLinesOf(*v->CRV).empty());
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v.isNull(); }, 60000));
        EXPECT_EQ(gate->Waiting(), 0);
        EXPECT_EQ(session.SqlText, "what the last report left");
        EXPECT_EQ(session.SharedRs.RecordCount(), 0);
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;

        const int before = gate->Statements();
        c.print();
        v = session.reports->OpenViewer();
        ASSERT_FALSE(v.isNull());
        EXPECT_TRUE(v->CRV->Busy());
        gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }, 60000));
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
        // the rules' statements ran on the worker, not here
        EXPECT_GT(gate->Statements(), before);
        EXPECT_NE(gate->RanOn(), windowThread);
        const Lines lines = Shown();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Has(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
        for (const std::string& part : c.absent)
            EXPECT_FALSE(Has(lines, part)) << part << "\n" << ::testing::PrintToString(lines);
        EXPECT_EQ(session.SharedRs.RecordCount(), c.rows);
        EXPECT_EQ(session.SqlText, c.text);
        EXPECT_TRUE(fixtures::ShownLinesOf(*w->CRVS).empty());
    }
    // what the runs made for themselves is gone; the shop's table untouched
    EXPECT_EQ(Main().Execute("select count(*) from DepartmentNetSale").Rows()[0][0].AsInteger(), 0);
}

TEST_F(SaleReportsWindowTest, TheMonthCheckStopsThePrintAndKeepsTheLastReport) {
    Print(" Sale Report ");
    const Lines before = Shown();
    Dates(QDate(2011, 2, 28), QDate(2011, 3, 1));
    for (const char* entry : {" Sale Report ", " Blanck Report "}) {
        prompt.shown.clear();
        Print(entry);
        ASSERT_EQ(prompt.shown.size(), 1u) << entry;
        EXPECT_EQ(prompt.shown[0].text, "Month and Year Are Must be Same");
        EXPECT_EQ(prompt.shown[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(Shown(), before);
    }
}

TEST_F(SaleReportsWindowTest, TheBlankSheetAfterASaleReportHasNoFiguresNorCounts) {
    Print(" Sale Report ");
    Print(" Blanck Report ");
    const Lines lines = Shown();
    EXPECT_TRUE(Has(lines, "Food | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "From: Saturday/02/July/2011 To: Sunday/10/July/2011"));
    EXPECT_FALSE(Has(lines, "Cash Bills:"));
    EXPECT_FALSE(Has(lines, "Total Bills:"));
    for (const char* t :
         {day_closing::kCashBillsText, day_closing::kTotalBillsText, day_closing::kMonthBillsText})
        EXPECT_EQ(Sheet()->GetText(t), "");
}

TEST_F(SaleReportsWindowTest, AllDatesEmptyTheRangeALastRunLeft) {
    Print(" Sale Report ");
    ASSERT_TRUE(Has(Shown(), "From: Saturday/02/July/2011"));
    QTest::mouseClick(w->AllDa, Qt::LeftButton, {}, QPoint(5, w->AllDa->height() / 2));
    ASSERT_EQ(w->AllDa->Value(), 1);
    Print(" Sale Report ");
    const Lines lines = Shown();
    EXPECT_FALSE(Has(lines, "From: ")) << ::testing::PrintToString(lines);
    // June's cash counts now; the month's sale does not
    EXPECT_TRUE(Has(lines, "Food | 1,120.00 | 30.00 | 0.00 | -20.00 | 14.44 | 130.00"))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(Sheet()->GetText(day_closing::kCashBillsText), "3");
}

TEST_F(SaleReportsWindowTest, ThePerDepartmentSheetShowsEachDepartmentWithItsNumber) {
    w->ShowSaleReportByDepartment();
    const Lines lines = Shown();
    EXPECT_TRUE(Has(lines, "2 | Grocery | 120.00 | 0.00 | 0.00 | -20.00 | 11.11 | 100.00"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "3 | Dairy | 0.00 | 30.00 |"));
    EXPECT_FALSE(Has(lines, "Food |"));
    // the grouped sheet after it prints no numbers again
    Print(" Sale Report ");
    EXPECT_TRUE(Has(Shown(), "Food |"));
    EXPECT_FALSE(Has(Shown(), "2 | Food"));
}

TEST_F(SaleReportsWindowTest, AFailingStatementIsToldAndTheWindowGoesOn) {
    Print(" Sale Report ");
    const Lines before = Shown();
    // The bill lines the figures are read from lose every column.
    Main().Execute("drop table BillDetail");
    Main().Execute("create view BillDetail as select 1 as Nothing");
    prompt.shown.clear();
    {
        // a read that fails before the window's short wait is over leaves
        // the sheet as it was (one that fails later has cleared it for its
        // bar): held to that, however busy the machine
        fixtures::ReadAtOnce atOnce;
        Print(" Sale Report ");
    }
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("BillDetail"), std::string::npos) << prompt.shown[0].text;
    EXPECT_EQ(Shown(), before);  // the sheet keeps its last report
    // the blank sheet does not need the bill lines: the window still prints
    Print(" Blanck Report ");
    EXPECT_TRUE(Has(Shown(), "Food | 0.00"));
}

// ---- The day-wise sale cross report ----

TEST_F(SaleReportsWindowTest, TheCrossReportSpansTwoMonthsDayByDepartment) {
    Line("07/09/2011", 4, 203, -7);  // Dairy only takes a return that day
    Dates(QDate(2011, 6, 25), QDate(2011, 7, 9));
    Print(" Day Wise Sale Cross Report ");
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
    const Lines lines = Shown();
    EXPECT_EQ(lines, (Lines{
                         " Day Wise Department Wise Sale Report ",
                         "2011-June",
                         "From: Saturday/25/June/2011 To: Saturday/09/July/2011",
                         "Department | 30 Thu | 03 Sun | 09 Sat | Total",
                         "Bakery |  |  | 45.00 | 45.00",
                         "Dairy |  | 30.00 | -7.00 | 23.00",
                         "Grocery | 1,000.00 | 100.00 |  | 1,100.00",
                         "O'Brien Bar |  | 9.00 |  | 9.00",
                         "Total | 1,000.00 | 139.00 | 38.00 | 1,177.00",
                     }))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(fixtures::ShownLinesOf(*w->CRVS).empty());
}

// The cross of a long period is read and crossed off the window's thread
// (here every read is made a long one), and the sheet, once the rows are
// in, carries the sums done by hand; SqlText holds the query as a read at
// once leaves it. Before, Print read every row on the window's thread, the
// window frozen meanwhile.
TEST_F(SaleReportsWindowTest, TheCrossReportIsReadOffTheWindowsThreadWithTheSameSums) {
    fixtures::ItemRow item = fixtures::BareItem(206, "x", 6);
    item.itemCode = "--";
    item.cost = item.price = 1;
    fixtures::Shop(Main())
        .AddDepartment({.id = 6, .name = "مخبز", .types = 2, .group = "Food", .branch = 1})
        .AddItem(item);
    Line("07/03/2011", 1, 206, 12.5);
    Line("07/03/2011", 1, 206, 7.25);
    Line("07/09/2011", 1, 206, 5);
    report::RowsRead::ShortRead background(0, 0);
    session.SqlText.clear();
    Print(" Day Wise Sale Cross Report ");
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    // read by the report window: packed, kept with the report, SharedRs
    // left empty
    ASSERT_NE(v->CRV->ReportSource()->Data(), nullptr);
    EXPECT_TRUE(v->CRV->ReportSource()->Data()->IsPacked());
    EXPECT_EQ(session.SharedRs.RecordCount(), 0);
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
    // 3 July: Grocery 120 - 20 (a return), Dairy 30, O'Brien Bar 9, the
    // Arabic-named bakery 12.50 + 7.25; 9 July: Bakery 45, the other 5
    EXPECT_EQ(Shown(), (Lines{
                           " Day Wise Department Wise Sale Report ",
                           "2011-July",
                           "From: Saturday/02/July/2011 To: Sunday/10/July/2011",
                           "Department | 03 Sun | 09 Sat | Total",
                           "Bakery |  | 45.00 | 45.00",
                           "Dairy | 30.00 |  | 30.00",
                           "Grocery | 100.00 |  | 100.00",
                           "O'Brien Bar | 9.00 |  | 9.00",
                           "مخبز | 19.75 | 5.00 | 24.75",
                           "Total | 158.75 | 50.00 | 208.75",
                       }))
        << ::testing::PrintToString(Shown());
    EXPECT_EQ(session.SqlText, rules::day_closing::DayWiseSaleCrossQuery(w->SaleBoxes()));
}

TEST_F(SaleReportsWindowTest, TheCrossReportWithAllDatesShowsNoRangeOfAnEarlierRun) {
    Dates(QDate(2011, 7, 2), QDate(2011, 7, 4));
    Print(" Day Wise Sale Cross Report ");
    ASSERT_TRUE(Has(Shown(), "From: Saturday/02/July/2011 To: Monday/04/July/2011"));
    EXPECT_FALSE(Has(Shown(), "09 Sat"));
    w->AllDa->SetValue(1);
    Print(" Day Wise Sale Cross Report ");
    const Lines lines = Shown();
    EXPECT_FALSE(Has(lines, "From: ")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "2011-July"));  // the From date's month still heads it
    EXPECT_TRUE(Has(lines, "Department | 30 Thu | 03 Sun | 09 Sat | Total"))
        << ::testing::PrintToString(lines);
}

TEST_F(SaleReportsWindowTest, AFailingCrossReportIsToldAndKeepsTheLastReport) {
    Print(" Day Wise Sale Cross Report ");
    const Lines before = Shown();
    ASSERT_FALSE(before.empty());
    // the report reads the bill lines, their items and the departments
    Main().Execute("drop table Department");
    prompt.shown.clear();
    {
        // as above: a read that fails within the window's short wait
        fixtures::ReadAtOnce atOnce;
        Print(" Day Wise Sale Cross Report ");
    }
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("Department"), std::string::npos) << prompt.shown[0].text;
    EXPECT_EQ(Shown(), before);
}

}  // namespace

namespace {

// While another computer holds the posting lock (its Post of the day is
// under way), every sheet over the posted bills printed here says so on its
// first line, naming that computer; once it has finished, the sheets print
// without the notice. The blank sheet, which carries no figure, never does.
TEST_F(SaleReportsWindowTest, ASheetPrintedWhileAnotherComputerPostsSaysSoNamingIt) {
    const std::string notice =
        "Not final: another computer was working on the counters' bills (OFFICE1 (user Ali), "
        "running Post) while this sheet was made; bills it had not finished are missing from "
        "these figures or counted in them.";
    const std::function<void()> sheets[] = {
        [&] { Print(" Sale Report "); },
        [&] { w->ShowSaleReportByDepartment(); },
        [&] { Print(" Day Wise Sale Cross Report "); },
    };
    {
        const sql::Connection::LockTry held =
            Main().TryLock("posting", "OFFICE1 (user Ali), running Post");
        ASSERT_TRUE(held.hold);
        for (const auto& print : sheets) {
            print();
            const Lines lines = Shown();
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(Has(lines, notice)) << ::testing::PrintToString(lines);
            EXPECT_NE(lines.front().find("Not final"), std::string::npos) << lines.front();
        }
        Print(" Blanck Report ");
        EXPECT_FALSE(Has(Shown(), "Not final"));
    }
    for (const auto& print : sheets) {
        print();
        const Lines lines = Shown();
        ASSERT_FALSE(lines.empty());
        EXPECT_FALSE(Has(lines, "Not final")) << ::testing::PrintToString(lines);
    }
    EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace
