// The day-closing window's sale reports: the department sale sheet (with
// figures, blank, per department) and the day-wise sale cross report, on a
// small office database with July's bills and a few around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/startup/Main.h"
#include "core/Session.h"
#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"
#include "fixtures/Rows.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "rules/DailySaleReports.h"

namespace {

using rules::day_closing::BuildDayWiseSaleCross;
using rules::day_closing::BuildSaleSheet;
using rules::day_closing::SaleReportBoxes;
using rules::day_closing::SaleSheetKind;
using Rows = std::vector<std::string>;

Rows Of(sql::Recordset rs) {
    return fixtures::RecordTexts(rs);
}

class DailySaleReportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        s.MainConnection = fixtures::NewShopDatabase("dailysale_" + std::to_string(n++));
        // DepartmentView, as every start makes it
        for (const std::string& st : core::startup::StartUpStatements()) Main().Execute(st);
        // id, name, branch, type, group
        Department(1, "Bakery", 1, 2, "Food");
        Department(2, "Grocery", 1, 1, "  Food ");  // the group is trimmed
        Department(3, "Babycare", 1, 1, "Baby");
        Department(4, "-", 1, 0, "Food");
        Department(5, "Barber", 2, 1, "Food");  // another branch
        Department(6, "O'Brien Bar", 1, 3, "Pat's");
        Department(7, "Dairy", 1, 1, "Food");       // Grocery's group and type
        Department(8, "Toys", 1, 1, std::nullopt);  // no group
        for (int d = 1; d <= 8; ++d) {
            fixtures::ItemRow item = fixtures::BareItem(100 + d, "Item " + std::to_string(d), d);
            item.itemCode = "--";
            item.cost = item.price = 1;
            fixtures::Shop(Main()).AddItem(item);
        }

        // The period 05/07 to 20/07/2011; sales in the month up to the 18th.
        Line("07/05/2011", 1, 102, 200);
        Line("07/05/2011", 6, 102, 50);
        Line("07/05/2011", 1, 107, 30);
        Line("07/05/2011", 2, 102, 70);
        Line("07/05/2011", 3, 101, 40);
        Line("07/05/2011", 0, 102, -10);  // returns as the counters write them
        Line("07/05/2011", 4, 102, -5);
        Line("07/05/2011", 1, 103, 20);
        Line("07/05/2011", 1, 106, 11);
        Line("07/05/2011", 1, 105, 999);  // another branch
        Line("07/05/2011", 1, 104, 7);    // the "-" department
        Line("07/05/2011", 1, 108, 3);
        Line("07/05/2011", 5, 102, 888);  // no sale type
        Line("07/18/2011", 1, 101, 60);
        Line("07/02/2011", 1, 102, 100);   // in the month, before the period
        Line("06/25/2011", 1, 102, 1000);  // the month before
        Line("07/21/2011", 1, 102, 500);   // after the To date

        // Bills: in the period three cash bills, one of type 6, a card sale,
        // a credit bill, a return of each type, one of type 5 and a deleted
        // one; a cash bill before the period, one the month before and one
        // after the To date.
        int no = 0;
        for (int t : {1, 1, 1, 6, 2, 3, 0, 4, 5, -1}) Bill(++no, "07/05/2011", t);
        Bill(++no, "07/02/2011", 1);
        Bill(++no, "06/25/2011", 1);
        Bill(++no, "07/21/2011", 1);
        // a row of another station's run, which no run here may touch
        Main().Execute("insert into DepartmentNetSale values(99,'Theirs',1,1,1,1,1,1,1)");
    }

    sql::Connection& Main() { return *s.MainConnection; }

    void Department(int id, const std::string& name, int branch, int type,
                    const std::optional<std::string>& group) {
        fixtures::Shop(Main()).AddDepartment(
            {.id = id, .name = name, .types = type, .group = group, .branch = branch});
    }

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

    static SaleReportBoxes Boxes(QDate from, QDate to, bool all = false) {
        SaleReportBoxes b;
        b.from = from;
        b.to = to;
        b.allDates = all;
        return b;
    }

    static SaleReportBoxes July(bool all = false) {
        return Boxes(QDate(2011, 7, 5), QDate(2011, 7, 20), all);
    }

    Rows TheirRow() { return Of(Main().Execute("select * from DepartmentNetSale")); }

    core::Session s;
};

// DepartmentName|CashSale|CreditSale|CrBiills|ReturnSale|NetSale|PerDay|TNetSale|Types
TEST_F(DailySaleReportsTest, TheSaleReportSumsEachGroupAndTypeOverThePeriod) {
    const rules::day_closing::SaleSheet r = BuildSaleSheet(Main(), SaleSheetKind::Sale, July());
    ASSERT_FALSE(r.Refused()) << r.refusal;
    // the latest sale of the month up to the 20th is on the 18th
    EXPECT_EQ(r.dayCount, 18);
    EXPECT_EQ(Of(r.rows), (Rows{
                              // Grocery and Dairy: one group and type; returns of both kinds summed
                              "Food|280|70|0|-15|0|24.1666666666667|435|1",
                              "Baby|20|0|0|0|0|1.11111111111111|20|1",
                              "|3|0|0|0|0|0.166666666666667|3|1",  // no group
                              // the same group with another type: a line of its own
                              "Food|60|0|40|0|0|5.55555555555556|100|2",
                              "Pat's|11|0|0|0|0|0.611111111111111|11|3",
                          }));
    EXPECT_EQ(r.dateRange, "From: Tuesday/05/July/2011 To: Wednesday/20/July/2011");
    // bills of every department count, the other branch's too
    EXPECT_EQ(r.counts.cash, "4");
    EXPECT_EQ(r.counts.card, "1");
    EXPECT_EQ(r.counts.credit, "1");
    EXPECT_EQ(r.counts.returns, "2");
    EXPECT_EQ(r.counts.total, "8");
    EXPECT_EQ(r.counts.month, "9");
    EXPECT_NE(r.monthQuery.find(" GROUP BY DepartmentName "), std::string::npos);
    // the shop's table is not the run's
    EXPECT_EQ(TheirRow(), (Rows{"99|Theirs|1|1|1|1|1|1|1"}));
}

TEST_F(DailySaleReportsTest, TwoRunsForTheSameDatesGiveTheSameSheet) {
    const rules::day_closing::SaleSheet a = BuildSaleSheet(Main(), SaleSheetKind::Sale, July());
    const rules::day_closing::SaleSheet b = BuildSaleSheet(Main(), SaleSheetKind::Sale, July());
    EXPECT_EQ(Of(a.rows), Of(b.rows));
    EXPECT_EQ(b.counts.cash, "4");
    EXPECT_EQ(b.counts.total, "8");
    EXPECT_EQ(b.counts.month, "9");
}

TEST_F(DailySaleReportsTest, AllDatesWidenThePeriodButNotTheMonth) {
    const rules::day_closing::SaleSheet r = BuildSaleSheet(Main(), SaleSheetKind::Sale, July(true));
    ASSERT_FALSE(r.Refused());
    EXPECT_EQ(r.dayCount, 18);
    ASSERT_FALSE(Of(r.rows).empty());
    // Grocery's and Dairy's cash of every date; the month's sale as before
    EXPECT_EQ(Of(r.rows)[0], "Food|1880|70|0|-15|0|24.1666666666667|435|1");
    EXPECT_EQ(r.dateRange, "");  // not the period's
    EXPECT_EQ(r.counts.cash, "7");
    EXPECT_EQ(r.counts.total, "11");
    EXPECT_EQ(r.counts.month, "9");
}

TEST_F(DailySaleReportsTest, NoCreditBillLeavesItsCountEmptyAndTheTotalCountsIt0) {
    Main().Execute("delete from BillMaster where Types=3");
    const rules::day_closing::SaleSheet r = BuildSaleSheet(Main(), SaleSheetKind::Sale, July());
    EXPECT_EQ(r.counts.credit, "");
    EXPECT_EQ(r.counts.total, "7");
    EXPECT_EQ(r.counts.month, "8");
}

TEST_F(DailySaleReportsTest, TheMonthCheckAndDatelessBoxesRefuseBeforeAnythingRuns) {
    struct Case {
        QDate from, to;
        std::string refusal;
    };
    const Case cases[] = {
        {QDate(2011, 2, 28), QDate(2011, 3, 1), "Month and Year Are Must be Same"},
        {QDate(2010, 7, 5), QDate(2011, 7, 5), "Month and Year Are Must be Same"},
        {QDate(), QDate(2011, 7, 5), "The From box holds no date"},
        {QDate(2011, 7, 5), QDate(), "The To box holds no date"},
    };
    // a failure would show if anything ran: the view is gone
    Main().Execute("drop view DepartmentView");
    for (const Case& c : cases)
        for (SaleSheetKind kind :
             {SaleSheetKind::Sale, SaleSheetKind::Blank, SaleSheetKind::ByDepartment}) {
            SCOPED_TRACE(c.refusal);
            const rules::day_closing::SaleSheet r =
                BuildSaleSheet(Main(), kind, Boxes(c.from, c.to));
            EXPECT_EQ(r.refusal.substr(0, c.refusal.size()), c.refusal);
            EXPECT_EQ(r.rows.RecordCount(), 0);
        }
    // the cross report needs its dates too
    EXPECT_NE(BuildDayWiseSaleCross(Main(), Boxes(QDate(), QDate(2011, 3, 1)))
                  .refusal.find("The From box holds no date"),
              std::string::npos);
}

TEST_F(DailySaleReportsTest, AMonthWithoutSaleGivesAPerDayOf0) {
    // nothing sold in August up to the 10th: no day to divide by
    const rules::day_closing::SaleSheet r =
        BuildSaleSheet(Main(), SaleSheetKind::Sale, Boxes(QDate(2011, 8, 1), QDate(2011, 8, 10)));
    ASSERT_FALSE(r.Refused());
    EXPECT_EQ(r.dayCount, 0);
    EXPECT_EQ(Of(r.rows), (Rows{"|0|0|0|0|0|0|0|1", "Baby|0|0|0|0|0|0|0|1", "Food|0|0|0|0|0|0|0|1",
                                "Food|0|0|0|0|0|0|0|2", "Pat's|0|0|0|0|0|0|0|3"}));
    EXPECT_EQ(r.counts.cash, "");
    EXPECT_EQ(r.counts.total, "0");
    EXPECT_EQ(r.counts.month, "0");
}

TEST_F(DailySaleReportsTest, TheBlankSheetAfterASaleReportHasGroupsAndNoFigures) {
    BuildSaleSheet(Main(), SaleSheetKind::Sale, July());
    const rules::day_closing::SaleSheet r = BuildSaleSheet(Main(), SaleSheetKind::Blank, July());
    ASSERT_FALSE(r.Refused());
    EXPECT_EQ(Of(r.rows), (Rows{"|0|0|0|0|0|0|0|1", "Baby|0|0|0|0|0|0|0|1", "Food|0|0|0|0|0|0|0|1",
                                "Food|0|0|0|0|0|0|0|2", "Pat's|0|0|0|0|0|0|0|3"}));
    EXPECT_EQ(r.dateRange, "From: Tuesday/05/July/2011 To: Wednesday/20/July/2011");
    for (const std::string* c : {&r.counts.cash, &r.counts.card, &r.counts.credit,
                                 &r.counts.returns, &r.counts.total, &r.counts.month})
        EXPECT_EQ(*c, "");
}

TEST_F(DailySaleReportsTest, ThePerDepartmentSheetHasEachDepartmentUnderItsOwnName) {
    const rules::day_closing::SaleSheet r =
        BuildSaleSheet(Main(), SaleSheetKind::ByDepartment, July());
    ASSERT_FALSE(r.Refused());
    // DepartmentID first; ordered by type, then by NetSale (always 0), then by name
    EXPECT_EQ(Of(r.rows), (Rows{
                              "3|Babycare|20|0|0|0|0|1.11111111111111|20|1",
                              "7|Dairy|30|0|0|0|0|1.66666666666667|30|1",
                              "2|Grocery|250|70|0|-15|0|22.5|405|1",
                              "8|Toys|3|0|0|0|0|0.166666666666667|3|1",
                              "1|Bakery|60|0|40|0|0|5.55555555555556|100|2",
                              "6|O'Brien Bar|11|0|0|0|0|0.611111111111111|11|3",
                          }));
    EXPECT_EQ(r.counts.total, "8");
}

TEST_F(DailySaleReportsTest, LinesOfEqualProfitOnOneDayEachCountInEveryFigure) {
    // Dairy: two more cash lines of the same profit on the 9th (one view row
    // of that profit), a card line and a return of it on the 3rd (in the
    // month, before the period), and a credit line of that profit too.
    Line("07/09/2011", 1, 107, 30);
    Line("07/09/2011", 1, 107, 30);
    Line("07/09/2011", 3, 107, 30);
    Line("07/03/2011", 2, 107, 30);
    Line("07/03/2011", 0, 107, -30);
    const rules::day_closing::SaleSheet r =
        BuildSaleSheet(Main(), SaleSheetKind::ByDepartment, July());
    ASSERT_FALSE(r.Refused());
    EXPECT_EQ(r.dayCount, 18);
    // Dairy's period: cash 30+30+30, credit 30; its month adds the card
    // line and the return of the 3rd: 90+30+30-30.
    EXPECT_EQ(Of(r.rows), (Rows{
                              "3|Babycare|20|0|0|0|0|1.11111111111111|20|1",
                              "7|Dairy|90|0|30|0|0|6.66666666666667|120|1",
                              "2|Grocery|250|70|0|-15|0|22.5|405|1",
                              "8|Toys|3|0|0|0|0|0.166666666666667|3|1",
                              "1|Bakery|60|0|40|0|0|5.55555555555556|100|2",
                              "6|O'Brien Bar|11|0|0|0|0|0.611111111111111|11|3",
                          }));
}

TEST_F(DailySaleReportsTest, TheQueryLeftForTheOperatorGivesTheMonthsSalePerDepartment) {
    const rules::day_closing::SaleSheet r =
        BuildSaleSheet(Main(), SaleSheetKind::ByDepartment, July());
    ASSERT_FALSE(r.Refused());
    // Run again from F9, the query gives each department name's net sale of
    // the month up to the To date, as the sheet's TNetSale has it (none for
    // "-"); the other branch's department too, which the sheet has no line
    // for.
    Rows got;
    for (sql::Recordset q = Main().Execute(r.monthQuery); !q.Eof(); q.MoveNext())
        got.push_back(q.Field("DepartmentName").Text() + "|" + q.Field("TotalAmount").Text());
    EXPECT_EQ(got, (Rows{
                       "Babycare|20",
                       "Bakery|100",
                       "Barber|999",
                       "Dairy|30",
                       "Grocery|405",
                       "O'Brien Bar|11",
                       "Toys|3",
                   }));
}

TEST_F(DailySaleReportsTest, AFailingStatementStopsTheRunAndLeavesNothing) {
    // The bill lines the figures are read from lose every column.
    Main().Execute("drop table BillDetail");
    Main().Execute("create view BillDetail as select 1 as Nothing");
    EXPECT_THROW(BuildSaleSheet(Main(), SaleSheetKind::Sale, July()), sql::DbError);
    EXPECT_THROW(BuildSaleSheet(Main(), SaleSheetKind::ByDepartment, July()), sql::DbError);
    EXPECT_EQ(TheirRow(), (Rows{"99|Theirs|1|1|1|1|1|1|1"}));
    // the blank sheet does not read the bill lines
    EXPECT_EQ(BuildSaleSheet(Main(), SaleSheetKind::Blank, July()).rows.RecordCount(), 5);
}

// The sheet made on a connection of its own that may write only its own
// temporary tables (what the report window runs it on, off the window's
// thread): the same rows, counts and day count as on the program's
// connection, its rows read through the watch.
TEST_F(DailySaleReportsTest, AWorkerConnectionMakesTheSameSheetThroughItsWatch) {
    for (const SaleSheetKind kind :
         {SaleSheetKind::Sale, SaleSheetKind::Blank, SaleSheetKind::ByDepartment}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const rules::day_closing::SaleSheet here = BuildSaleSheet(Main(), kind, July());
        std::unique_ptr<sql::Connection> worker = Main().NewWorker();
        ASSERT_NE(worker, nullptr);
        std::atomic<bool> stop{false};
        std::atomic<long long> counted{0};
        int reads = 0;
        sql::RunWatch watch;
        watch.stop = &stop;
        watch.rows = &counted;
        watch.read = [&](sql::Connection& c, const std::string& query) {
            ++reads;
            return c.Execute(query);
        };
        rules::day_closing::SaleSheet there = rules::day_closing::PlanSaleSheet(kind, July());
        ASSERT_FALSE(there.Refused());
        rules::day_closing::FillSaleSheet(*worker, kind, July(), there, watch);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(Of(there.rows), Of(here.rows));
        EXPECT_EQ(Of(there.rows).size(), kind == SaleSheetKind::ByDepartment ? 6u : 5u);
        EXPECT_EQ(there.dayCount, here.dayCount);
        EXPECT_EQ(there.dateRange, here.dateRange);
        EXPECT_EQ(there.monthQuery, here.monthQuery);
        for (const auto& [a, b] : {std::pair{&there.counts.cash, &here.counts.cash},
                                   std::pair{&there.counts.card, &here.counts.card},
                                   std::pair{&there.counts.credit, &here.counts.credit},
                                   std::pair{&there.counts.returns, &here.counts.returns},
                                   std::pair{&there.counts.total, &here.counts.total},
                                   std::pair{&there.counts.month, &here.counts.month}})
            EXPECT_EQ(*a, *b);
    }
    EXPECT_EQ(TheirRow(), (Rows{"99|Theirs|1|1|1|1|1|1|1"}));
}

// A statement of the sheet's own that sets the run's stop once it has run,
// as a Cancel pressed while the work table is filled would.
class StopAfter : public sql::ForwardingConnection {
  public:
    StopAfter(sql::Connection& inner, std::string start, std::atomic<bool>& stop)
        : ForwardingConnection(inner), start_(std::move(start)), stop_(stop) {}
    sql::Recordset Execute(std::string_view text) override {
        sql::Recordset r = ForwardingConnection::Execute(text);
        if (text.substr(0, start_.size()) == start_) stop_ = true;
        return r;
    }
    using ForwardingConnection::Execute;

  private:
    std::string start_;
    std::atomic<bool>& stop_;
};

// Stopped part way (while the work table is filled, while its names are
// set, or once it is read, before the bill counts), the run ends with
// ReadStopped and leaves no work table of its own on the connection; the
// next run on it gives the whole sheet.
TEST_F(DailySaleReportsTest, AStopPartWayThrowsAndLeavesNoWorkTable) {
    const rules::day_closing::SaleSheet whole = BuildSaleSheet(Main(), SaleSheetKind::Sale, July());
    std::unique_ptr<sql::Connection> worker = Main().NewWorker();
    ASSERT_NE(worker, nullptr);
    auto privateTables = [&] {
        return worker
            ->Execute(
                "select count(*) from sqlite_temp_master where type='table' and "
                "lower(name)='departmentnetsale'")
            .Rows()[0][0]
            .AsInteger();
    };
    for (const char* start :
         {"Insert into DepartmentNetSale", " update DepartmentNetSale", " SELECT "}) {
        SCOPED_TRACE(start);
        std::atomic<bool> stop{false};
        StopAfter stopping(*worker, start, stop);
        sql::RunWatch watch;
        watch.stop = &stop;
        rules::day_closing::SaleSheet sheet =
            rules::day_closing::PlanSaleSheet(SaleSheetKind::Sale, July());
        EXPECT_THROW(
            rules::day_closing::FillSaleSheet(stopping, SaleSheetKind::Sale, July(), sheet, watch),
            sql::ReadStopped);
        EXPECT_TRUE(stop.load());
        EXPECT_EQ(privateTables(), 0);
        EXPECT_EQ(sheet.counts.total, "");  // the counts come last: not reached
        // the name reaches the shop's table again, untouched
        EXPECT_EQ(Of(worker->Execute("select * from DepartmentNetSale")),
                  (Rows{"99|Theirs|1|1|1|1|1|1|1"}));
    }
    rules::day_closing::SaleSheet again =
        rules::day_closing::PlanSaleSheet(SaleSheetKind::Sale, July());
    rules::day_closing::FillSaleSheet(*worker, SaleSheetKind::Sale, July(), again);
    EXPECT_EQ(Of(again.rows), Of(whole.rows));
    EXPECT_EQ(again.counts.total, "8");
}

TEST_F(DailySaleReportsTest, TheCrossReportTakesEveryViewRowOfAPeriodOverTwoMonths) {
    // no month check: the period runs from June into July
    const rules::day_closing::DayWiseSaleCross r =
        BuildDayWiseSaleCross(Main(), Boxes(QDate(2011, 6, 25), QDate(2011, 7, 5)));
    ASSERT_FALSE(r.Refused());
    EXPECT_EQ(r.title, " Day Wise Department Wise Sale Report ");
    EXPECT_EQ(r.monthHeading, "2011-June");
    EXPECT_EQ(r.dateRange, "From: Saturday/25/June/2011 To: Tuesday/05/July/2011");
    Rows got;
    for (sql::Recordset rs = r.rows; !rs.Eof(); rs.MoveNext())
        got.push_back(rs.Field("BillDate").DateText().substr(0, 10) + " " +
                      rs.Field("TYPES").Text() + " " + rs.Field("DepartmentName").Text() + " " +
                      rs.Field("dTypes").Text() + " " + rs.Field("Total").Text());
    EXPECT_EQ(got, (Rows{
                       "2011-06-25 1 Grocery 1 1000",
                       "2011-07-02 1 Grocery 1 100",
                       // the "-" department and the other branch's are the view's too
                       "2011-07-05 1 - 0 7",
                       "2011-07-05 1 Barber 1 999",
                       "2011-07-05 1 Grocery 1 200",
                       "2011-07-05 2 Grocery 1 70",
                       "2011-07-05 6 Grocery 1 50",
                       "2011-07-05 1 Dairy 1 30",
                       "2011-07-05 1 Babycare 1 20",
                       "2011-07-05 1 Toys 1 3",
                       "2011-07-05 4 Grocery 1 -5",
                       "2011-07-05 0 Grocery 1 -10",
                       "2011-07-05 3 Bakery 2 40",
                       "2011-07-05 1 O'Brien Bar 3 11",
                   }));
    // "All ": every date of the view, no range
    const rules::day_closing::DayWiseSaleCross all =
        BuildDayWiseSaleCross(Main(), Boxes(QDate(2011, 6, 25), QDate(2011, 7, 5), true));
    EXPECT_EQ(all.rows.RecordCount(), 16);
    EXPECT_EQ(all.dateRange, "");
    EXPECT_EQ(all.monthHeading, "2011-June");
}

}  // namespace
