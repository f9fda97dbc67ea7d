// The analyses of the order window's sale-and-stock page on a small shop:
// the order's items of one day through BARS2 (also with two stations at
// once), the sale and profit reports, the department margins, the stock
// lists with the quantity refresh, and the purchase histories, with exact
// rows; faults at every statement of the margin pass and of the refresh.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/RulesShop.h"
#include "fixtures/Shop.h"
#include "fixtures/WorkerGate.h"
#include "rules/OrderAnalysis.h"

namespace {

using rules::orders::SaleStockBoxes;
using Strings = std::vector<std::string>;

class OrderAnalysisTest : public rulestest::RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        fixtures::Shop shop(*db);
        shop.AddDepartment({.id = 2, .name = "Dairy", .types = 2, .margin = 50})
            .AddDepartment({.id = 3, .name = "Loose.", .types = 3, .margin = 40});
        for (int d : {2, 3}) shop.AddCategory(1, "All", d).AddSection(d, 1, 1, "All");
        Exec("update Department set Margin=30 where DepartmentID=1");
        AddItem(1001, "Rice", 8, 10);
        AddItem(1002, "Milk", 4, 5);
        AddItem(1003, "Sugar", 2, 3);
        AddItem(1004, "Tea..", 15, 20);
        AddItem(1005, "Cheese", 30, 40);
        Exec("update ITEMS set DepartmentID=2 where BARCODE in (1002, 1005)");
        Exec("update ITEMS set DepartmentID=3 where BARCODE=1003");
        // the order of the item list: Row
        Exec("update ITEMS set [Row]=5 where BARCODE=1001");
        Exec("update ITEMS set [Row]=2 where BARCODE=1002");
        Exec("update ITEMS set [Row]=7 where BARCODE=1003");
        Exec("update ITEMS set [Row]=1 where BARCODE=1004");
        Exec("update ITEMS set [Row]=3 where BARCODE=1005");
        Exec("update ITEMS set PurchaseQty=99, SaleQty=88");
        // order 12: Rice twice, Milk; a floor document 12 and order 13 stay out
        OrderLine(12, 1, 1, 1001);
        OrderLine(12, 1, 2, 1002);
        OrderLine(12, 1, 3, 1001);
        OrderLine(12, 5, 1, 1003);
        OrderLine(13, 1, 1, 1004);
        boxes.poNo = "12";
        boxes.saleDay = QDate(2011, 7, 5);
        boxes.from = QDate(2011, 7, 5);
        boxes.to = QDate(2011, 7, 6);
    }

    void OrderLine(int pono, int types, int r, long long barcode) {
        db->Execute("insert into PODetail (PoNo, Types, R, BarCode, Qty) values (?, ?, ?, ?, 1)",
                    {pono, types, r, sql::Value(static_cast<std::int64_t>(barcode))});
    }

    // A posted bill of one line.
    void Bill(int no, int day, int types, long long barcode, double qty, double price, double cost,
              const std::string& time = "10:00") {
        const std::string date = "2011-07-0" + std::to_string(day);
        db->Execute(
            "insert into BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
            "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values (?, ?, ?, 'Ali', 1, "
            "'Morning', ?, ?, 0, ?, 2, 1, '', 0)",
            {no, sql::Value::Date(date), sql::Value::Date(date + " " + time + ":00"), qty * price,
             qty * price, types});
        db->Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
            "UserID, shiftid, CounterID, Post, iDiscount) values (?, ?, ?, ?, ?, ?, '0', ?, 2, 1, "
            "1, 0, 0)",
            {sql::Value::Date(date), no, sql::Value(static_cast<std::int64_t>(barcode)), qty, price,
             cost, types});
    }

    void Note(int grn, int day, int types, long long barcode, double accept, double free) {
        db->Execute("insert into Purchase (GrnNo, GrnDate, Types, SupplierId) values (?, ?, ?, 4)",
                    {grn, sql::Value::Date("2011-07-0" + std::to_string(day)), types});
        db->Execute(
            "insert into PurchaseDetail (GrnNo, BarCode, AcceptQty, FreeQty, DNetTotal, types) "
            "values (?, ?, ?, ?, 0, ?)",
            {grn, sql::Value(static_cast<std::int64_t>(barcode)), accept, free, types});
    }

    void Ledger(int day, long long barcode, double fqty, int types) {
        db->Execute(
            "insert into StockDetail (sDate, SrNo, BarCode, wQty, fQty, Post, Types) values (?, "
            "1, ?, 0, ?, 0, ?)",
            {sql::Value::Date("2011-07-0" + std::to_string(day)),
             sql::Value(static_cast<std::int64_t>(barcode)), fqty, types});
    }

    static Strings Texts(sql::Recordset rs, const std::vector<const char*>& fields) {
        Strings out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            std::string line;
            for (const char* f : fields) {
                if (!line.empty()) line += "|";
                line += rs.Field(f).IsNull() ? std::string("NULL") : rs.Text(f);
            }
            out.push_back(line);
        }
        return out;
    }

    Strings Quantities() {
        return Rows("select BARCODE, PurchaseQty, SaleQty from ITEMS order by BARCODE");
    }

    SaleStockBoxes boxes;
};

TEST_F(OrderAnalysisTest, TheSelectorsHoldTheirRowsInOrder) {
    auto text = [](const std::vector<rules::orders::SelectorRow>& rows) {
        Strings out;
        for (const auto& r : rows) out.push_back(std::string(r.caption) + "=" + r.code);
        return out;
    };
    EXPECT_EQ(text(rules::orders::StockListRows()),
              (Strings{"=", "Po Item =1", "Party  =2", "Department Wise=3",
                       "Minus Stock (all,Department wise) =4", "All Items=5"}));
    EXPECT_EQ(text(rules::orders::PurchaseHistoryRows()),
              (Strings{"=", "Po Item History =1", "Party=2", "Department Wise=3"}));
    EXPECT_EQ(text(rules::orders::SaleReportRows()),
              (Strings{"=", "Sale (Department Item Wise )=1", "Sale (Bill Wise Department)=2", "=",
                       "Summary Sale Report=3", "=", "Bill Detail Report (Profit)=4",
                       "Department Report (Profit)=5", "=", "Minus Profit=6"}));
}

// ---- The order's items of one day ----

class OrderDayTest : public OrderAnalysisTest {
  protected:
    void SetUp() override {
        OrderAnalysisTest::SetUp();
        Bill(1, 5, 1, 1001, 2, 10, 8, "09:00");
        Bill(2, 5, 6, 1001, 1, 10, 8, "09:30");
        Bill(3, 5, 2, 1002, 3, 5, 4, "11:00");
        Bill(4, 5, 0, 1002, -1, 5, 4, "12:00");    // an office return
        Bill(-5, 5, -1, 1001, 9, 10, 8, "13:00");  // a deleted bill
        Bill(6, 5, 1, 1004, 5, 20, 15, "14:00");   // not on the order
        Bill(7, 6, 1, 1001, 4, 10, 8, "10:00");    // another day
        Note(1, 5, 1, 1001, 10, 2);
        Note(2, 5, 0, 1002, -1, 0);
        Note(3, 5, 9, 1001, 3, 0);
        Note(4, 5, 7, 1001, 50, 0);  // short/excess stays out
        Note(5, 6, 1, 1002, 8, 0);   // another day
    }
};

TEST_F(OrderDayTest, PoSaleShowsTheDaysSalesAndReceiptsOfTheOrdersItems) {
    const rules::orders::OrderDay day = rules::orders::OrderItemsOfDay(*db, boxes);
    ASSERT_TRUE(day.ran);
    // every bill type but the deleted one, each item once although Rice is
    // on two lines, by row position
    EXPECT_EQ(Texts(day.sales, {"Row", "BarCode", "Description", "TQty"}),
              (Strings{"2|1002|Milk|2", "5|1001|Rice|3"}));
    EXPECT_EQ(Texts(day.purchase, {"Row", "BarCode", "TQty"}), (Strings{"2|1002|-1", "5|1001|15"}));
    EXPECT_EQ(Rows("select Rno, BarCode from BARS2 order by Rno, BarCode"),
              (Strings{"1|1001", "2|1002", "3|1001"}));
    EXPECT_TRUE(day.printQuery.empty());
}

TEST_F(OrderDayTest, ThePrintTakesTheBillTypesOfASaleOnly) {
    boxes.printSale = true;
    const rules::orders::OrderDay day = rules::orders::OrderItemsOfDay(*db, boxes);
    EXPECT_EQ(Texts(day.print, {"BILLNo", "BarCode", "Types"}),
              (Strings{"1|1001|1", "3|1002|2", "4|1002|0"}));
}

TEST_F(OrderDayTest, LeadingZerosNameTheSameOrderAndABlankBoxDoesNothing) {
    boxes.poNo = " 0012";
    EXPECT_EQ(Texts(rules::orders::OrderItemsOfDay(*db, boxes).sales, {"BarCode", "TQty"}),
              (Strings{"1002|2", "1001|3"}));
    boxes.poNo = "  ";
    const rules::orders::OrderDay blank = rules::orders::OrderItemsOfDay(*db, boxes);
    EXPECT_FALSE(blank.ran);
    EXPECT_EQ(Rows("select count(*) from BARS2"), (Strings{"3"}));
    // an order without lines empties BARS2 and shows nothing
    boxes.poNo = "77";
    const rules::orders::OrderDay none = rules::orders::OrderItemsOfDay(*db, boxes);
    EXPECT_TRUE(none.ran);
    EXPECT_TRUE(none.sales.Eof());
    EXPECT_EQ(Rows("select count(*) from BARS2"), (Strings{"0"}));
}

TEST_F(OrderDayTest, TheSummaryListsTheDepartmentsItemsSoldAboveZero) {
    Bill(8, 5, 4, 1002, -2, 5, 4);  // Milk sold 3, returned 1 and 2: nothing left
    const rules::orders::OrderDaySummary s = rules::orders::OrderItemsDaySummary(*db, boxes);
    ASSERT_TRUE(s.ran);
    EXPECT_EQ(s.run.design, "SummrySalesRpt");
    EXPECT_EQ(s.run.zoom, 95);
    EXPECT_EQ(s.run.texts, (std::vector<std::pair<std::string, std::string>>{
                               {"Title", " DEPARTMENT ITEM SUMMRY SALE REPORT "}}));
    EXPECT_EQ(Texts(s.rows, {"DepartmentName", "BarCode", "TotalQty", "TotalPrice"}),
              (Strings{"Grocery|1001|3|30"}));
}

// The two runs in two steps, as the window makes them off its thread: the
// plan keeps the order's lines in BARS2; the rows, read on a connection
// that may write only tables of its own, are those of the one-step run,
// whatever another station's run leaves in BARS2 meanwhile. Stopped at any
// statement, a read ends with ReadStopped and leaves no copy of BARS2.
TEST_F(OrderDayTest, TheDaysRowsReadOnAWorkerAndStoppedAtAnyStatement) {
    boxes.printSale = true;
    const rules::orders::OrderDay once = rules::orders::OrderItemsOfDay(*db, boxes);
    const rules::orders::OrderDaySummary summaryOnce =
        rules::orders::OrderItemsDaySummary(*db, boxes);
    Exec("delete from BARS2");
    rules::orders::OrderDay day = rules::orders::PlanOrderDay(*db, boxes);
    ASSERT_TRUE(day.ran);
    rules::orders::OrderDaySummary summary = rules::orders::PlanOrderDaySummary(*db, boxes);
    ASSERT_TRUE(summary.ran);
    const Strings kept = {"1|1001", "2|1002", "3|1001"};
    EXPECT_EQ(Rows("select Rno, BarCode from BARS2 order by Rno, BarCode"), kept);
    // another station's run rewrites BARS2 with another order's barcode
    Exec("delete from BARS2");
    Exec("insert into BARS2 values (1, 1004)");
    std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long long> statements{0};
    sql::RunWatch watch;
    watch.stop = &stop;
    watch.rows = &statements;
    long long whole = 0;
    {
        fixtures::StopAtStatement count(*worker, stop, -1);
        rules::orders::ReadOrderDay(count, day, watch);
        rules::orders::ReadOrderDaySummary(count, summary, watch);
        whole = count.Statements();
    }
    EXPECT_EQ(Texts(day.sales, {"Row", "BarCode", "Description", "TQty"}),
              (Strings{"2|1002|Milk|2", "5|1001|Rice|3"}));
    EXPECT_EQ(Texts(day.sales, {"Row", "BarCode", "TQty"}),
              Texts(once.sales, {"Row", "BarCode", "TQty"}));
    EXPECT_EQ(Texts(day.purchase, {"Row", "BarCode", "TQty"}),
              Texts(once.purchase, {"Row", "BarCode", "TQty"}));
    EXPECT_EQ(Texts(day.print, {"BILLNo", "BarCode", "Types"}),
              (Strings{"1|1001|1", "3|1002|2", "4|1002|0"}));
    EXPECT_EQ(Texts(summary.rows, {"DepartmentName", "BarCode", "TotalQty", "TotalPrice"}),
              Texts(summaryOnce.rows, {"DepartmentName", "BarCode", "TotalQty", "TotalPrice"}));
    ASSERT_GT(whole, 8);
    for (long long at = 1; at < whole; ++at) {
        SCOPED_TRACE("statement " + std::to_string(at) + " of " + std::to_string(whole));
        stop = false;
        fixtures::StopAtStatement stopping(*worker, stop, at);
        EXPECT_THROW(
            {
                rules::orders::ReadOrderDay(stopping, day, watch);
                rules::orders::ReadOrderDaySummary(stopping, summary, watch);
            },
            sql::ReadStopped);
        // the shop's BARS2 as the other station left it, on both connections
        EXPECT_EQ(Rows("select Rno, BarCode from BARS2"), (Strings{"1|1004"}));
        EXPECT_EQ(fixtures::RowsOf(*worker, "select Rno, BarCode from BARS2"), (Strings{"1|1004"}));
    }
}

// Two stations check two orders at the same moment: each run's grids show
// the items of its own order, never the other's.
TEST_F(OrderDayTest, TwoStationsAtOnceEachSeeTheirOwnOrder) {
    Bill(9, 5, 1, 1004, 1, 20, 15);
    const std::string file = db->FilePath();
    auto station = [&](const std::string& order, const Strings& expected, int* wrong) {
        sql::ConnectionProperties p;
        p.DataSource = "localhost";
        p.InitialCatalog = "station";
        sql::SqliteConnection c(p, file, false);
        c.Open();
        SaleStockBoxes b = boxes;
        b.poNo = order;
        for (int i = 0; i < 30; ++i) {
            try {
                const rules::orders::OrderDay day = rules::orders::OrderItemsOfDay(c, b);
                if (Texts(day.sales, {"BarCode"}) != expected) ++*wrong;
            } catch (const std::exception&) {
                ++*wrong;
            }
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(station, "12", Strings{"1002", "1001"}, &wrongA);
    std::thread b(station, "13", Strings{"1004"}, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

// ---- The sale and profit reports ----

class SaleReportsTest : public OrderAnalysisTest {
  protected:
    void SetUp() override {
        OrderAnalysisTest::SetUp();
        Bill(1, 5, 1, 1001, 2, 10, 8);
        Bill(2, 5, 2, 1002, 4, 5, 4);
        Bill(3, 6, 6, 1005, 1, 40, 30);
        Bill(4, 6, 0, 1001, -1, 10, 8);
        Bill(5, 6, 1, 1003, 2, 3, 2);    // a dot department's item
        Bill(6, 6, 1, 1004, 1, 20, 15);  // a ".." item
        Bill(-7, 6, -1, 1001, 5, 10, 8);
        Bill(8, 7, 1, 1001, 9, 10, 8);  // after the period
    }
};

TEST_F(SaleReportsTest, TheListingsNeedADepartmentList) {
    for (int code : {1, 2}) {
        boxes.departmentList = "";
        EXPECT_EQ(rules::orders::SaleBillsByDepartment(code, boxes).refusal,
                  rules::orders::kChooseDepartments);
        boxes.departmentList = "2;drop table ITEMS";
        const rules::orders::BuiltAnalysis bad = rules::orders::SaleBillsByDepartment(code, boxes);
        EXPECT_NE(bad.refusal.find("Department list"), std::string::npos) << bad.refusal;
        EXPECT_TRUE(bad.run.query.empty());
    }
}

TEST_F(SaleReportsTest, CodesOneAndTwoListTheSoldBillsOfTheDepartments) {
    boxes.departmentList = " 1, 2 ";
    const rules::orders::BuiltAnalysis one = rules::orders::SaleBillsByDepartment(1, boxes);
    EXPECT_EQ(one.run.design, "AllBillReport");
    EXPECT_EQ(one.run.shown, (Strings{"Discounts"}));
    // the period's bills of the two departments, of every sale type, by day
    // and time; bill -7 (type -1) and bill 8 (after the period) stay out
    const Strings lines = {"1|1001", "2|1002", "4|1001", "6|1004", "3|1005"};
    EXPECT_EQ(Texts(db->Execute(one.run.query), {"BILLNo", "BarCode"}), lines);
    const rules::orders::BuiltAnalysis two = rules::orders::SaleBillsByDepartment(2, boxes);
    EXPECT_EQ(two.run.design, "AllBillReportClear");
    EXPECT_EQ(Texts(db->Execute(two.run.query), {"BILLNo", "BarCode"}), lines);
}

TEST_F(SaleReportsTest, TheSummaryGroupsEveryTypeFromZeroByItem) {
    const rules::orders::BuiltAnalysis s = rules::orders::SummarySale(boxes, "Corner Mart");
    EXPECT_EQ(s.run.zoom, 95);
    EXPECT_EQ(s.run.texts, (std::vector<std::pair<std::string, std::string>>{
                               {"Title", " DEPARTMENT ITEM SUMMRY SALE REPORT "},
                               {"DateRange", "From Tuesday-05-July-2011 To Wednesday-06-July-2011"},
                               {"ShopName", "Corner Mart"}}));
    Strings rows = Rows(s.run.query + " order by BarCode");
    EXPECT_EQ(rows, (Strings{"1001|Rice|1|8|10|2|1|Grocery", "1002|Milk|4|16|20|4|2|Dairy",
                             "1003|Sugar|2|4|6|2|3|Loose.", "1004|Tea..|1|15|20|5|1|Grocery",
                             "1005|Cheese|1|30|40|10|2|Dairy"}));
    boxes.departmentList = "2";
    EXPECT_EQ(Rows(rules::orders::SummarySale(boxes, "").run.query + " order by BarCode"),
              (Strings{"1002|Milk|4|16|20|4|2|Dairy", "1005|Cheese|1|30|40|10|2|Dairy"}));
}

TEST_F(SaleReportsTest, TheBillProfitReportHidesTheMainDetailAndFeedsTheSubreport) {
    const rules::orders::BuiltAnalysis r = rules::orders::BillProfitReport(boxes);
    EXPECT_EQ(r.run.design, "BillDetailProfit");
    EXPECT_EQ(r.run.hiddenSections, (Strings{"DetailSection1", "GroupHeaderSection1"}));
    EXPECT_EQ(r.run.zoom, 95);
    EXPECT_EQ(Texts(db->Execute(r.run.query), {"BarCode", "Qty"}),
              (Strings{"1001|2", "1001|-1", "1002|4", "1003|2", "1004|1", "1005|1"}));
    boxes.departmentList = "2";
    EXPECT_EQ(Texts(db->Execute(rules::orders::BillProfitReport(boxes).run.query), {"BarCode"}),
              (Strings{"1002", "1005"}));
}

TEST_F(SaleReportsTest, TheMarginPassWritesTheMarginsOfTheDepartmentsThatSold) {
    // Grocery: Rice cost 16-8=8, profit 4-2=2 (Tea.. left out): 25;
    // Dairy: cost 16+30=46, profit 4+10=14: 30.43 -> 30; Loose. is a dot
    // department and keeps its margin
    const auto updates = rules::orders::UpdateDepartmentMargins(*db, boxes);
    EXPECT_EQ(updates.size(), 2u);
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by DepartmentID"),
              (Strings{"1|25", "2|30", "3|40"}));
    // codes 4 and 5 run the same pass; a list limits it
    Exec("update Department set Margin=0");
    boxes.departmentList = "2";
    rules::orders::UpdateDepartmentMargins(*db, boxes);
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by DepartmentID"),
              (Strings{"1|0", "2|30", "3|0"}));
}

TEST_F(SaleReportsTest, ADepartmentWhoseItemsAllEndWithTwoDotsKeepsItsMargin) {
    Exec("update ITEMS set Description='Milk..' where BARCODE=1002");
    Exec("update ITEMS set Description='Cheese..' where BARCODE=1005");
    rules::orders::UpdateDepartmentMargins(*db, boxes);
    EXPECT_EQ(Scalar("select Margin from Department where DepartmentID=2"), "50");
}

TEST_F(SaleReportsTest, AnEmptyCostReadsZero) {
    Exec("update BillDetail set Cost=null where BarCode=1005");
    Exec("update BillDetail set Cost=null where BarCode=1002");
    rules::orders::UpdateDepartmentMargins(*db, boxes);
    // cost sum 0 (the view's Qty * null is null): margin 0
    EXPECT_EQ(Scalar("select Margin from Department where DepartmentID=2"), "0");
}

TEST(OrderAnalysisMargin, RoundsTwiceHalvesToEven) {
    struct Case {
        double profit, cost, margin;
    };
    for (const Case& c : std::vector<Case>{{125, 1000, 12},
                                           {135, 1000, 14},
                                           {2, 3, 67},
                                           {-125, 1000, -12},
                                           {-30, 200, -15},
                                           {50, 0, 0},
                                           {0.0625, 1, 6}})
        EXPECT_EQ(rules::orders::DepartmentMargin(c.cost, c.profit), c.margin)
            << c.profit << "/" << c.cost;
}

TEST_F(SaleReportsTest, AFaultAtAnyStatementOfTheMarginPassLeavesDepartmentAsItWas) {
    const Strings before = Rows("select DepartmentID, Margin from Department order by 1");
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        *db, [&](sql::Connection& c) { rules::orders::UpdateDepartmentMargins(c, boxes); },
        [&](const fixtures::FaultRun& run) {
            EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by 1"), before)
                << "fault at " << run.failAt;
            return true;
        });
    // the grouped read and one update per department
    EXPECT_EQ(last.failAt - 1, 3);
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by 1"),
              (Strings{"1|25", "2|30", "3|40"}));
}

// The margin pass as codes 4 and 5 run it off the window's thread, on a
// connection that may write the departments: a stop at any of its
// statements ends it with ReadStopped and every margin as it was.
TEST_F(SaleReportsTest, TheMarginPassOnAWriterStopsAtAnyStatement) {
    const Strings before = Rows("select DepartmentID, Margin from Department order by 1");
    std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    std::atomic<bool> stop{false};
    sql::RunWatch watch;
    watch.stop = &stop;
    // the grouped read and one update per department
    for (long long at = 1; at < 3; ++at) {
        SCOPED_TRACE("statement " + std::to_string(at));
        stop = false;
        fixtures::StopAtStatement stopping(*writer, stop, at);
        EXPECT_THROW(rules::orders::UpdateDepartmentMargins(stopping, boxes, watch),
                     sql::ReadStopped);
        EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by 1"), before);
    }
    stop = false;
    fixtures::StopAtStatement count(*writer, stop, -1);
    EXPECT_EQ(rules::orders::UpdateDepartmentMargins(count, boxes, watch).size(), 2u);
    EXPECT_EQ(count.Statements(), 3);
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by 1"),
              (Strings{"1|25", "2|30", "3|40"}));
}

TEST_F(SaleReportsTest, TheDepartmentProfitReportIgnoresTheList) {
    // Every department's lines of the period, whatever the department list
    // holds (even no list at all), each line's figures times its quantity;
    // bill 8 (after the period) stays out.
    // Rice, Milk and Cheese were bought; Sugar never was.
    Note(1, 4, 1, 1001, 10, 0);
    Note(2, 4, 1, 1002, 10, 0);
    Note(3, 4, 1, 1005, 10, 0);
    const auto sold = [&](int day, long long barcode, double qty, double sale, double cost,
                          int types) {
        db->Execute(
            "insert into StockDetail (sDate, SrNo, BarCode, wQty, fQty, Post, Types, avgSale, "
            "avgPurchase) values (?, 1, ?, 0, ?, 0, ?, ?, ?)",
            {sql::Value::Date("2011-07-0" + std::to_string(day)),
             sql::Value(static_cast<std::int64_t>(barcode)), -qty, types, sale, cost});
    };
    sold(5, 1001, 2, 10, 8, 7);
    sold(6, 1002, 3, 5, 4, 7);
    sold(6, 1005, 1, 40, 30, 7);
    sold(6, 1003, 4, 3, 2, 7);     // never bought
    sold(7, 1001, 9, 10, 8, 7);    // after the period
    sold(4, 1002, 1, 5, 4, 7);     // before it
    sold(5, 1001, -10, 10, 8, 1);  // the goods received, no sale
    const std::vector<const char*> fields = {"sDate",       "BarCode", "Qty",         "avgSale",
                                             "avgPurchase", "Profit",  "DepartmentID"};
    boxes.departmentList = "1";
    const rules::orders::BuiltAnalysis one = rules::orders::DepartmentProfitReport(boxes);
    ASSERT_FALSE(one.Refused()) << one.refusal;
    EXPECT_EQ(one.run.design, "DepartmentProfit");
    // by department type and name, then description: Grocery's Rice, then
    // Dairy's Cheese and Milk; each figure times the quantity sold
    const Strings expected = {"2011-07-05|1001|2|20|16|4|1", "2011-07-06|1005|1|40|30|10|2",
                              "2011-07-06|1002|3|15|12|3|2"};
    EXPECT_EQ(Texts(db->Execute(one.run.query), fields), expected);
    boxes.departmentList = "garbage";
    const rules::orders::BuiltAnalysis r = rules::orders::DepartmentProfitReport(boxes);
    EXPECT_FALSE(r.Refused());
    EXPECT_EQ(r.run.design, "DepartmentProfit");
    EXPECT_EQ(Texts(db->Execute(r.run.query), fields), expected);
}

// A month of the department profit report reaches the ledger's sale rows by
// their type and date: not by walking every sale row of the shop's history
// (Types = 7 alone), which grows with the years while the month stays the same.
TEST_F(SaleReportsTest, TheDepartmentProfitMonthReachesTheSaleRowsByTypeAndDate) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->Handle(),
                                 "EXPLAIN QUERY PLAN SELECT * FROM ProfitReport WHERE sDate >= "
                                 "'2011-07-05 00:00:00' AND sDate <= '2011-07-06 00:00:00'",
                                 -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db->Handle());
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + ";";
    sqlite3_finalize(st);
    EXPECT_NE(plan.find("SEARCH StockDetail USING INDEX IX_StockDetail_TypeDate (Types=? AND "
                        "sDate>? AND sDate<?)"),
              std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("IX_StockDetail_Posting"), std::string::npos) << plan;
}

// ---- The stock lists ----

class StockListsTest : public OrderAnalysisTest {
  protected:
    void SetUp() override {
        OrderAnalysisTest::SetUp();
        Ledger(5, 1001, 10, 1);
        Ledger(6, 1001, 5, 1);
        Ledger(6, 1001, -3, 7);
        Ledger(7, 1001, -2, 7);
        Ledger(5, 1002, 4, 1);   // received, never sold
        Ledger(6, 1002, -1, 5);  // a floor transfer: ignored
        Ledger(5, 1005, -6, 7);  // sold below zero
        Ledger(5, 1003, -2, 7);  // a dot department's minus stock
    }

    void Refresh(const rules::orders::StockListPlan& p) {
        ASSERT_TRUE(p.refusal.empty()) << p.refusal;
        ASSERT_FALSE(p.nothing);
        rules::orders::RefreshPurchaseSaleQty(*db, p.refresh);
    }

    // Runs `meanwhile` once, just before the ledger's sums are read.
    class WriteMeanwhile : public sql::ForwardingConnection {
      public:
        WriteMeanwhile(sql::Connection& inner, std::function<void()> meanwhile)
            : ForwardingConnection(inner), meanwhile_(std::move(meanwhile)) {}
        sql::Recordset Execute(std::string_view text) override {
            Saw(text);
            return ForwardingConnection::Execute(text);
        }
        sql::Recordset Execute(std::string_view text,
                               const std::vector<sql::Value>& params) override {
            Saw(text);
            return ForwardingConnection::Execute(text, params);
        }
        std::unique_ptr<sql::RowStream> Stream(std::string_view text) override {
            Saw(text);
            return ForwardingConnection::Stream(text);
        }
        using ForwardingConnection::Execute;
        using ForwardingConnection::Stream;

      private:
        void Saw(std::string_view text) {
            if (meanwhile_ && text.find("SUM(fQty)") != std::string_view::npos)
                std::exchange(meanwhile_, nullptr)();
        }
        std::function<void()> meanwhile_;
    };
};

TEST_F(StockListsTest, ThePoListRefreshesTheOrdersItemsWithoutADateLimit) {
    boxes.poNo = "0012";
    boxes.supplier = " Acme ";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(1, boxes);
    EXPECT_EQ(p.heading, "Acme  12");
    Refresh(p);
    EXPECT_EQ(Quantities(),
              (Strings{"1001|15|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|88"}));
    EXPECT_EQ(Texts(db->Execute(p.items), {"BARCODE"}), (Strings{"1002", "1001"}));
    const core::ReportRun run = rules::orders::StockListReport(p, "Brivalto");
    EXPECT_EQ(run.design, "ItemReports");
    EXPECT_EQ(run.zoom, 95);
    EXPECT_EQ(run.texts[0], (std::pair<std::string, std::string>{"ShopName", "Brivalto"}));
    EXPECT_EQ(run.texts[1], (std::pair<std::string, std::string>{"Title", "Stock List"}));
    EXPECT_EQ(run.texts[2], (std::pair<std::string, std::string>{"ListName", "Acme  12"}));
}

TEST_F(StockListsTest, ThePoListAsksForAnOrderAndRefusesANonNumber) {
    boxes.poNo = "  ";
    EXPECT_EQ(
        rules::orders::PlanStockList(1, boxes).refusal.rfind("Choose an order in \"Po No\"", 0),
        0u);
    boxes.poNo = "12) or (1=1";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(1, boxes);
    EXPECT_FALSE(p.refusal.empty());
    EXPECT_TRUE(p.refresh.empty());
}

TEST_F(StockListsTest, TheDepartmentListKeepsTheRefreshToThePeriodWhenDatewise) {
    boxes.departmentList = "1,2";
    boxes.datewise = true;
    boxes.from = boxes.to = QDate(2011, 7, 6);
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(3, boxes);
    Refresh(p);
    EXPECT_EQ(Quantities(),
              (Strings{"1001|5|3", "1002|99|88", "1003|99|88", "1004|99|88", "1005|99|88"}));
    // every item of the departments is listed, in Row order
    EXPECT_EQ(Texts(db->Execute(p.items), {"BARCODE"}), (Strings{"1004", "1002", "1005", "1001"}));
    boxes.datewise = false;
    Refresh(rules::orders::PlanStockList(3, boxes));
    EXPECT_EQ(Quantities(),
              (Strings{"1001|15|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"}));
}

TEST_F(StockListsTest, TheDepartmentListIsReadAsNumbers) {
    boxes.departmentList = "";
    EXPECT_EQ(rules::orders::PlanStockList(3, boxes).refusal.rfind(
                  "Put the departments' numbers in \"Departments\"", 0),
              0u);
    boxes.departmentList = "1) or (1=1";
    EXPECT_FALSE(rules::orders::PlanStockList(3, boxes).refusal.empty());
    EXPECT_FALSE(rules::orders::PlanStockList(4, boxes).refusal.empty());
}

TEST_F(StockListsTest, TheMinusListRefreshesEveryMinusItemOutsideTheDotDepartments) {
    boxes.departmentList = "1";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(4, boxes);
    EXPECT_TRUE(p.fillsEntryGrid);
    EXPECT_EQ(p.heading, "Minus Stock");
    Refresh(p);
    // Cheese (department 2) is refreshed although the list is department 1's
    EXPECT_EQ(Quantities(),
              (Strings{"1001|99|88", "1002|99|88", "1003|99|88", "1004|99|88", "1005|99|6"}));
    EXPECT_TRUE(db->Execute(p.items).Eof());
    boxes.departmentList = "";
    const rules::orders::StockListPlan all = rules::orders::PlanStockList(4, boxes);
    EXPECT_FALSE(all.fillsEntryGrid);
    EXPECT_EQ(Texts(db->Execute(all.items), {"BARCODE"}), (Strings{"1005"}));
}

TEST_F(StockListsTest, ThePartyListAsksForADepartmentOrTakesTheListedOne) {
    EXPECT_EQ(rules::orders::PlanStockList(2, boxes).refusal.rfind(
                  "Put one department's number in \"Departments\"", 0),
              0u);
    // without the combo, the one department of the list
    boxes.departmentList = "2";
    const rules::orders::StockListPlan listed = rules::orders::PlanStockList(2, boxes);
    EXPECT_TRUE(listed.refusal.empty()) << listed.refusal;
    EXPECT_NE(listed.items.find("Departmentid =2"), std::string::npos) << listed.items;
    boxes.departmentList.clear();
    boxes.departmentText = "Dairy";
    boxes.departmentId = "2";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(2, boxes);
    Refresh(p);
    EXPECT_EQ(Quantities(),
              (Strings{"1001|99|88", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"}));
    EXPECT_NO_THROW(db->Execute(p.items));
}

TEST_F(StockListsTest, AFaultAtAnyStatementOfTheRefreshLeavesItemsAsTheyWere) {
    boxes.departmentList = "1,2";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(3, boxes);
    const Strings before = Quantities();
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        *db, [&](sql::Connection& c) { rules::orders::RefreshPurchaseSaleQty(c, p.refresh); },
        [&](const fixtures::FaultRun& run) {
            EXPECT_EQ(Quantities(), before) << "fault at " << run.failAt;
            return true;
        });
    // the grouped read, the writer's table of the quantities to write made
    // and filled, and the one update from it
    EXPECT_EQ(last.failAt - 1, 4);
    EXPECT_EQ(Quantities(),
              (Strings{"1001|15|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"}));
}

// A stock list made in one go on a connection that may write ITEMS, as its
// report runs it off the window's thread: the same quantities, heading and
// items as the steps run one by one; a stop at any statement ends it with
// ReadStopped, and a stop before the refresh commits leaves ITEMS as it was.
TEST_F(StockListsTest, AListMadeOnAWriterStopsAtAnyStatement) {
    boxes.departmentList = "1,2";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(3, boxes);
    const Strings before = Quantities();
    const Strings refreshed = {"1001|15|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"};
    std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    std::atomic<bool> stop{false};
    sql::RunWatch watch;
    watch.stop = &stop;
    long long whole = 0;
    {
        rules::orders::StockListMade made{p, {}, {}};
        fixtures::StopAtStatement count(*writer, stop, -1);
        const sql::Recordset rows = rules::orders::MakeStockList(count, made, watch);
        whole = count.Statements();
        EXPECT_EQ(Texts(rows, {"BARCODE"}), (Strings{"1004", "1002", "1005", "1001"}));
        EXPECT_EQ(made.plan.heading, "Departments 1 Grocery, 2 Dairy");
        EXPECT_TRUE(made.stockNote.empty()) << made.stockNote;
    }
    EXPECT_EQ(Quantities(), refreshed);
    // the names, the stored quantities, the grouped read, the table of the
    // four quantities to write made and filled, the one update from it, the
    // unposted days, the items
    ASSERT_EQ(whole, 8);
    for (long long at = 1; at < whole; ++at) {
        SCOPED_TRACE("statement " + std::to_string(at) + " of " + std::to_string(whole));
        Exec("update ITEMS set PurchaseQty=99, SaleQty=88");
        stop = false;
        rules::orders::StockListMade made{p, {}, {}};
        fixtures::StopAtStatement stopping(*writer, stop, at);
        EXPECT_THROW(rules::orders::MakeStockList(stopping, made, watch), sql::ReadStopped);
        // stopped after the update, the refresh has committed
        EXPECT_EQ(Quantities(), at < 6 ? before : refreshed);
        // nothing left holding the write lock
        EXPECT_NO_THROW(Exec("update ITEMS set MaxQty=1 where BARCODE=1001"));
    }
}

// The refresh reads the stored quantities and the ledger without the write
// lock; a quantity another window writes meanwhile (as the ledger is summed)
// is kept as it wrote it, and the other quantities are refreshed, in one
// short transaction. Nothing written meanwhile: every quantity is refreshed.
TEST_F(StockListsTest, AQuantityWrittenElsewhereWhileTheRefreshReadsIsKept) {
    boxes.departmentList = "1,2";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(3, boxes);
    std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    struct Case {
        const char* meanwhile;  // "" for nothing
        Strings after;
    } cases[] = {
        {"update ITEMS set PurchaseQty=42 where BARCODE=1001",
         {"1001|42|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"}},
        {"update ITEMS set SaleQty=0.75 where BARCODE=1001",
         {"1001|15|0.75", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"}},
        {"", {"1001|15|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        Exec("update ITEMS set PurchaseQty=99, SaleQty=88");
        WriteMeanwhile reading(*writer, [&] {
            if (*c.meanwhile) Exec(c.meanwhile);
        });
        EXPECT_EQ(rules::orders::RefreshPurchaseSaleQty(reading, p.refresh, p.refreshItems), 4);
        EXPECT_EQ(Quantities(), c.after);
    }
}

// Most quantities are as the last refresh left them: only those that moved
// are written, so the refresh's transaction is as short as the change. By
// hand for departments 1 and 2: rice (1001) bought 10 + 5 = 15, sold 3 + 2 =
// 5; milk (1002) bought 4, no sale; 1005 sold 6; 1004 has no ledger row.
// Stored before: rice 15 bought (as summed) and 88 sold, milk nothing
// bought and 88 sold, 1005 sold 6 (as summed): two quantities written,
// rice's sold and milk's bought, and no other item's row. A quantity
// another window writes as the ledger is summed is kept as it wrote it,
// whether the refresh would have left it alone or written it. The rows of
// ITEMS written are logged by a trigger, with their quantities before and
// after.
TEST_F(StockListsTest, ARefreshWritesOnlyTheQuantitiesThatMoved) {
    boxes.departmentList = "1,2";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(3, boxes);
    std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    auto raw = [&](const char* sql) {
        ASSERT_EQ(sqlite3_exec(db->Handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db->Handle());
    };
    raw("CREATE TABLE ItemWrites (BarCode, Quantities)");
    raw("CREATE TRIGGER LogItemWrites AFTER UPDATE ON ITEMS BEGIN INSERT INTO ItemWrites VALUES "
        "(new.BARCODE, ifnull(old.PurchaseQty, 'null') || '>' || ifnull(new.PurchaseQty, 'null') "
        "|| ' ' || ifnull(old.SaleQty, 'null') || '>' || ifnull(new.SaleQty, 'null')); END");
    auto written = [&] { return Rows("select BarCode, Quantities from ItemWrites order by 1"); };
    const Strings both = {"1001|15.0>15.0 88.0>5.0", "1002|null>4.0 88.0>88.0"};
    struct Case {
        const char* meanwhile;  // "" for nothing
        Strings after;
        Strings written;  // the rows of ITEMS the refresh wrote
    } cases[] = {
        {"", {"1001|15|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"}, both},
        // left alone by the refresh, changed meanwhile
        {"update ITEMS set PurchaseQty=42 where BARCODE=1001",
         {"1001|42|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"},
         {"1001|42.0>42.0 88.0>5.0", "1002|null>4.0 88.0>88.0"}},
        {"update ITEMS set SaleQty=1.5 where BARCODE=1005",
         {"1001|15|5", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|1.5"},
         both},
        // written by the refresh, changed meanwhile: the compared write
        // finds it changed and leaves it
        {"update ITEMS set SaleQty=7 where BARCODE=1001",
         {"1001|15|7", "1002|4|88", "1003|99|88", "1004|99|88", "1005|99|6"},
         {"1002|null>4.0 88.0>88.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        Exec("update ITEMS set PurchaseQty=99, SaleQty=88");
        Exec("update ITEMS set PurchaseQty=15 where BARCODE=1001");
        Exec("update ITEMS set PurchaseQty=NULL where BARCODE=1002");
        Exec("update ITEMS set SaleQty=6 where BARCODE=1005");
        raw("DELETE FROM ItemWrites");
        WriteMeanwhile reading(*writer, [&] {
            if (!*c.meanwhile) return;
            Exec(c.meanwhile);
            raw("DELETE FROM ItemWrites");
        });
        EXPECT_EQ(rules::orders::RefreshPurchaseSaleQty(reading, p.refresh, p.refreshItems), 2);
        EXPECT_EQ(Quantities(), c.after);
        EXPECT_EQ(written(), c.written);
    }
    // Once refreshed, a refresh with nothing moved writes nothing.
    EXPECT_EQ(rules::orders::RefreshPurchaseSaleQty(*writer, p.refresh, p.refreshItems), 1);
    raw("DELETE FROM ItemWrites");
    EXPECT_EQ(rules::orders::RefreshPurchaseSaleQty(*writer, p.refresh, p.refreshItems), 0);
    EXPECT_TRUE(written().empty()) << ::testing::PrintToString(written());
    EXPECT_EQ(Quantities(), cases[0].after);
}

// However many quantities moved, the refresh's write transaction runs one
// statement: what it writes is worked out, and put where that statement
// finds it, before the write lock is taken. Here 250 more items of
// department 1 (names in Arabic script among them), each bought and sold
// over several days, every quantity moved; by hand, item k bought k +
// 0.125 + 2 and sold k % 7 + 0.5 + 1. A second refresh finds nothing moved
// and takes no lock at all.
TEST_F(StockListsTest, TheRefreshWritesEveryMovedQuantityInOneStatementUnderTheLock) {
    constexpr int kMore = 250;
    for (int k = 0; k < kMore; ++k) {
        const long long barcode = 2000 + k;
        AddItem(barcode, (k % 3 ? "Item " : "صنف ") + std::to_string(k), 1, 2);
        Ledger(5, barcode, k + 0.125, 1);
        Ledger(9, barcode, 2, 1);
        Ledger(6, barcode, -(k % 7) - 0.5, 7);
        Ledger(9, barcode, -1, 7);
        Ledger(9, barcode, 3, 5);  // a floor transfer: ignored
    }
    boxes.departmentList = "1";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(3, boxes);
    std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    // the statements given while a transaction is open
    class InTransaction : public sql::ForwardingConnection {
      public:
        using ForwardingConnection::ForwardingConnection;
        sql::Recordset Execute(std::string_view text) override {
            Saw(text);
            return ForwardingConnection::Execute(text);
        }
        sql::Recordset Execute(std::string_view text,
                               const std::vector<sql::Value>& params) override {
            Saw(text);
            return ForwardingConnection::Execute(text, params);
        }
        std::unique_ptr<sql::RowStream> Stream(std::string_view text) override {
            Saw(text);
            return ForwardingConnection::Stream(text);
        }
        std::unique_ptr<sql::RowStream> Stream(std::string_view text,
                                               const std::vector<sql::Value>& params) override {
            Saw(text);
            return ForwardingConnection::Stream(text, params);
        }
        void BeginTrans() override {
            ForwardingConnection::BeginTrans();
            ++transactions;
        }
        Strings statements;
        int transactions = 0;

      private:
        void Saw(std::string_view text) {
            if (TransactionDepth() > 0) statements.emplace_back(text.substr(0, 40));
        }
    };
    InTransaction first(*writer);
    // both of rice's quantities and of each new item's (1004 has no ledger
    // row)
    EXPECT_EQ(rules::orders::RefreshPurchaseSaleQty(first, p.refresh, p.refreshItems),
              2 + 2 * kMore);
    EXPECT_EQ(first.transactions, 1);
    EXPECT_EQ(first.statements.size(), 1u) << ::testing::PrintToString(first.statements);
    EXPECT_EQ(Scalar("select count(*) from ITEMS where BARCODE >= 2000 and PurchaseQty = "
                     "BARCODE - 2000 + 2.125 and SaleQty = (BARCODE - 2000) % 7 + 1.5"),
              std::to_string(kMore));
    EXPECT_EQ(Rows("select BARCODE, PurchaseQty, SaleQty from ITEMS where BARCODE < 2000 order "
                   "by 1"),
              (Strings{"1001|15|5", "1002|99|88", "1003|99|88", "1004|99|88", "1005|99|88"}));
    InTransaction again(*writer);
    EXPECT_EQ(rules::orders::RefreshPurchaseSaleQty(again, p.refresh, p.refreshItems), 0);
    EXPECT_EQ(again.transactions, 0);
    EXPECT_EQ(Scalar("select count(*) from ITEMS where BARCODE >= 2000 and PurchaseQty = "
                     "BARCODE - 2000 + 2.125 and SaleQty = (BARCODE - 2000) % 7 + 1.5"),
              std::to_string(kMore));
}

// The minus list of chosen departments also reads the entry grid's items,
// every field, once the quantities are refreshed: on the writer, stopped at
// any statement like the rest of the run.
TEST_F(StockListsTest, TheMinusListOfDepartmentsReadsTheGridsItemsOnTheWriter) {
    boxes.departmentList = "2";
    const rules::orders::StockListPlan p = rules::orders::PlanStockList(4, boxes);
    ASSERT_TRUE(p.fillsEntryGrid);
    const Strings before = Quantities();
    const Strings refreshed = {"1001|99|88", "1002|99|88", "1003|99|88", "1004|99|88", "1005|99|6"};
    std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    std::atomic<bool> stop{false};
    sql::RunWatch watch;
    watch.stop = &stop;
    long long whole = 0;
    {
        rules::orders::StockListMade made{p, {}, {}};
        fixtures::StopAtStatement count(*writer, stop, -1);
        const sql::Recordset rows = rules::orders::MakeStockList(count, made, watch);
        whole = count.Statements();
        EXPECT_EQ(Texts(rows, {"BARCODE"}), (Strings{"1005"}));
        EXPECT_EQ(Texts(made.gridItems, {"BarCode", "Description", "Packing"}),
                  Texts(db->Execute(p.items), {"BarCode", "Description", "Packing"}));
        EXPECT_EQ(Texts(made.gridItems, {"BarCode"}), (Strings{"1005"}));
    }
    EXPECT_EQ(Quantities(), refreshed);
    // the stored quantities, the grouped read, the table of the quantity to
    // write made and filled, the update from it, the grid's items, the
    // unposted days, the list's items (the minus list's heading names no
    // department)
    ASSERT_EQ(whole, 8);
    for (long long at = 1; at < whole; ++at) {
        SCOPED_TRACE("statement " + std::to_string(at) + " of " + std::to_string(whole));
        Exec("update ITEMS set PurchaseQty=99, SaleQty=88");
        stop = false;
        rules::orders::StockListMade made{p, {}, {}};
        fixtures::StopAtStatement stopping(*writer, stop, at);
        EXPECT_THROW(rules::orders::MakeStockList(stopping, made, watch), sql::ReadStopped);
        // stopped after the update, the refresh has committed; after the
        // grid's read, its items are in
        EXPECT_EQ(Quantities(), at < 5 ? before : refreshed);
        EXPECT_EQ(made.gridItems.RecordCount(), at < 6 ? 0 : 1);
        EXPECT_NO_THROW(Exec("update ITEMS set MaxQty=1 where BARCODE=1001"));
    }
}

// ---- The purchase histories ----

TEST_F(OrderAnalysisTest, ThePurchaseHistoriesAskForTheirInput) {
    SaleStockBoxes empty;
    EXPECT_EQ(rules::orders::PurchaseHistory(1, empty).refusal, "enter Pono");
    EXPECT_EQ(rules::orders::PurchaseHistory(2, empty).refusal, "Select Supplier");
    EXPECT_EQ(rules::orders::PurchaseHistory(3, empty).refusal, "Enter Department");
    empty.supplier = "   ";
    EXPECT_EQ(rules::orders::PurchaseHistory(2, empty).refusal, "Select Supplier");
}

TEST_F(OrderAnalysisTest, ThePurchaseHistoriesListTheReceiptsByDate) {
    fixtures::Shop(*db).AddSupplier(9, "O'Neil");
    Note(1, 6, 1, 1001, 10, 0);
    Note(2, 4, 1, 1002, 5, 0);
    Note(3, 5, 0, 1001, -1, 0);  // a return stays out
    Note(4, 7, 1, 1005, 2, 0);
    Exec("update Purchase set SupplierId=9 where GrnNo=4");
    auto grns = [&](int code) {
        const rules::orders::BuiltAnalysis r = rules::orders::PurchaseHistory(code, boxes);
        EXPECT_FALSE(r.Refused()) << r.refusal;
        EXPECT_EQ(r.run.design, "ItemPurchaseReport");
        return Texts(db->Execute(r.run.query), {"GrnNo", "BarCode"});
    };
    EXPECT_EQ(grns(1), (Strings{"2|1002", "1|1001"}));
    boxes.poNo = " ";  // blanks: order 0
    EXPECT_TRUE(grns(1).empty());
    boxes.supplier = " O'Neil ";
    EXPECT_EQ(grns(2), (Strings{"4|1005"}));
    boxes.departmentList = "2,1";  // the first number only
    EXPECT_EQ(grns(3), (Strings{"2|1002", "4|1005"}));
}

}  // namespace
