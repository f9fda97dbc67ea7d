// Start-up: the steps before the log-on, on a shop database of their own.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "StartupTestShop.h"
#include "app/startup/Main.h"
#include "core/Connections.h"
#include "core/sql/Connection.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Program.h"
#include "fixtures/FullDisk.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/SteppedChild.h"
#include "fixtures/WaitingSign.h"
#include "fixtures/Waits.h"

namespace {

using startuptest::TestShop;
namespace st = core::startup;

// The result of one Start call: what Main returned, how many times the log-on hook ran, and
// whether the program was told to end while Main ran.
struct Started {
    st::StartOutcome outcome;
    int logOnShown = 0;
    bool ended = false;
};

// Runs the start on the shop; the log-on window is stood in for by a count.
Started Start(TestShop& shop, st::StartHooks hooks = {}) {
    // Made before Main and read only after it returns, so `ended` reflects this one start alone
    // and not an earlier test's.
    fixtures::EndProgramRecorder ending;
    Started r{};
    // Replaces any showLogOn the caller put in the hooks, so every test counts log-on windows the
    // same way; the other hooks pass through untouched.
    hooks.showLogOn = [&](core::Session&) { ++r.logOnShown; };
    r.outcome = st::Main(shop.session, shop.settings, hooks);
    r.ended = ending.Ended();
    return r;
}

// A plain start: session values set beforehand come back cleared, the shop name comes from the
// profile setting, and the main connection is left open on the catalog in DbName.
TEST(StartUp, GoesThroughToTheLogOnWithTheProfileAndFreshSharedState) {
    TestShop shop("profile");
    shop.settings.Set("Profile/ShopName", "Corner Mart");
    // Non-zero and non-empty on purpose, so the checks below pass only if the start resets them.
    shop.session.MasterSaleMode = 7;
    shop.session.UserAdmin = 1;
    shop.session.SharedRs2 = sql::Recordset({"x"});
    Started r = Start(shop);
    EXPECT_EQ(r.outcome, st::StartOutcome::LogOnShown);
    EXPECT_EQ(r.logOnShown, 1);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(shop.prompt.Count(), 0);
    EXPECT_EQ(shop.session.MasterSaleMode, 0);
    EXPECT_EQ(shop.session.UserAdmin, 0);
    EXPECT_EQ(shop.session.ShopName, "Corner Mart");
    EXPECT_EQ(shop.session.DbName, "Brivalto");
    EXPECT_FALSE(shop.session.SharedRs2.HasColumns());
    ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
    EXPECT_EQ(shop.session.MainConnection->Properties().InitialCatalog, "Brivalto");
}

// The start must create SaleCheckTable only when it is absent: a table with other columns and a
// row survives two starts with the same three columns and the same row.
TEST(StartUp, ASecondStartLeavesSaleCheckTableAndItsRowsAlone) {
    TestShop shop("salecheck");
    // A shop whose table was made by an older version, with other columns.
    shop.Sql(
        "CREATE TABLE SaleCheckTable (SaleDate smalldatetime NULL, Cashier nvarchar(50) NULL, "
        "Remark nvarchar(20) NULL)");
    shop.Sql(
        "INSERT INTO SaleCheckTable (SaleDate, Cashier, Remark) VALUES ('07/04/2011', 'Ann', "
        "'kept')");
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    // Drops the first start's main connection before the second start, so the second one opens its
    // own as a new run of the program would.
    shop.session.MainConnection.reset();
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    sql::Recordset rs = shop.Sql("select * from SaleCheckTable");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.Text("Remark"), "kept");
    EXPECT_FALSE(rs.HasField("Difference"));
}

// The table made by the start computes Difference as NetSale minus ComputerSale: 985 - 1000 = -15
// and 1012 - 1000 = 12.
TEST(StartUp, MakesSaleCheckTableWhenMissingWithItsComputedDifference) {
    TestShop shop("salecheck_new");
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    // Difference is never written by the inserts, so its value can only come from the table's own
    // definition.
    shop.Sql("INSERT INTO SaleCheckTable (CounterID, ComputerSale, NetSale) VALUES (2, 1000, 985)");
    shop.Sql(
        "INSERT INTO SaleCheckTable (CounterID, ComputerSale, NetSale) VALUES (3, 1000, 1012)");
    EXPECT_EQ(shop.Number("select Difference from SaleCheckTable where CounterID=2"), -15);
    EXPECT_EQ(shop.Number("select Difference from SaleCheckTable where CounterID=3"), 12);
}

// Each detail table gets three lines: 101 with both columns null, 102 with both set, and 103 with
// a zero quantity but no expiry.
TEST(StartUp, RepairsNullQuantitiesAndExpiryDatesAndKeepsSetValues) {
    TestShop shop("repairs");
    for (const char* table : {"PODetail", "PurchaseDetail"}) {
        const std::string t = table;
        // The two tables have different key columns, so each insert names the key of its own
        // table.
        const std::string key = t == "PODetail" ? "PoNo, Types, " : "GrnNo, types, ";
        shop.Sql("INSERT INTO " + t + " (" + key +
                 "BarCode, wqty, expirey) VALUES (1, 1, 101, NULL, NULL)");
        shop.Sql("INSERT INTO " + t + " (" + key +
                 "BarCode, wqty, expirey) VALUES (1, 1, 102, 4.5, '03/09/2013')");
        shop.Sql("INSERT INTO " + t + " (" + key +
                 "BarCode, wqty, expirey) VALUES (1, 1, 103, 0, NULL)");
    }
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    for (const std::string t : {"PODetail", "PurchaseDetail"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(shop.Number("select wqty from " + t + " where BarCode=101"), 0);
        EXPECT_EQ(shop.Text("select expirey from " + t + " where BarCode=101"), "2012-12-12");
        EXPECT_EQ(shop.Number("select wqty from " + t + " where BarCode=102"), 4.5);
        EXPECT_EQ(shop.Text("select expirey from " + t + " where BarCode=102"), "2013-03-09");
        EXPECT_EQ(shop.Text("select expirey from " + t + " where BarCode=103"), "2012-12-12");
        EXPECT_EQ(
            shop.Number("select count(*) from " + t + " where wqty is null or expirey is null"), 0);
    }
}

// Start-up finds the lines with no quantity or expiry date through indexes of
// those rows alone, made at the first start and found at the next: its work
// does not grow with the shop's purchase history.
TEST(StartUp, FindsTheUnsetLinesThroughIndexesOfTheirOwn) {
    // The first start makes the indexes; a line inserted after that must still be repaired by the
    // second start, which finds those indexes already there.
    TestShop shop("nullrows");
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    shop.Sql(
        "INSERT INTO PurchaseDetail (GrnNo, types, BarCode, wqty, expirey) VALUES (7, 1, 9, "
        "NULL, NULL)");
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    EXPECT_EQ(shop.Number("select count(*) from PurchaseDetail where wqty is null or expirey is "
                          "null"),
              0);
    // The '[_]' escapes LIKE's single-character wildcard so only names with a literal underscore
    // before Null match; the first field reads back as the table name, and has_filter 1 marks a
    // filtered index.
    sql::Recordset rs = shop.Sql(
        "select object_id, name, has_filter from sys.indexes where name like 'IX[_]%[_]Null' "
        "order by name");
    std::vector<std::string> indexes;
    for (; !rs.Eof(); rs.MoveNext())
        indexes.push_back(rs.Field(0).Text() + "|" + rs.Field(1).Text() + "|" + rs.Field(2).Text());
    EXPECT_EQ(indexes, (std::vector<std::string>{
                           "PODetail|IX_PODetail_expirey_Null|1",
                           "PODetail|IX_PODetail_wqty_Null|1",
                           "PurchaseDetail|IX_PurchaseDetail_expirey_Null|1",
                           "PurchaseDetail|IX_PurchaseDetail_wqty_Null|1",
                       }));
    // each repair reaches its rows through its index, not by reading the table
    sqlite3* raw = nullptr;
    // Opens the shop file directly and read-only, so the plan below is SQLite's own and nothing
    // the check runs can change the shop.
    ASSERT_EQ(sqlite3_open_v2(shop.shopFile.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sql::RuntimeOptions runtime;
    runtime.catalog = "Shop";
    sql::InstallSqlServerRuntime(raw, runtime);  // the tables' collations
    for (const char* table : {"PODetail", "PurchaseDetail"})
        for (const char* column : {"wqty", "expirey"}) {
            // EXPLAIN QUERY PLAN prepares the update without running it; each plan row's fourth
            // column (index 3) is the text of one step, joined with semicolons.
            const std::string update = std::string("EXPLAIN QUERY PLAN UPDATE ") + table + " SET " +
                                       column + " = 0 WHERE " + column + " IS NULL";
            sqlite3_stmt* plan = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(raw, update.c_str(), -1, &plan, nullptr), SQLITE_OK)
                << sqlite3_errmsg(raw);
            std::string steps;
            while (sqlite3_step(plan) == SQLITE_ROW)
                steps +=
                    reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)) + std::string(";");
            sqlite3_finalize(plan);
            // A plan that scans the whole table lacks this text, for example "INDEX
            // IX_PODetail_wqty_Null", and the failure prints the steps.
            EXPECT_NE(steps.find(std::string("INDEX IX_") + table + "_" + column + "_Null"),
                      std::string::npos)
                << steps;
        }
    sqlite3_close(raw);
}

// A shop made before the date indexes of bills, goods-received documents and
// stock lines, or before the key index of the cleared bill lines, gets them
// at its first start, on the columns the month reports and Clear Bill seek
// by; a second start finds them there and leaves them as they are.
TEST(StartUp, GivesAnOlderShopTheIndexesItsMonthReportsAndClearBillSeekBy) {
    // Dropping the four indexes makes the shop look like one made before them.
    TestShop shop("dateindexes");
    shop.Sql("DROP INDEX IX_BillMaster_Date ON BillMaster");
    shop.Sql("DROP INDEX IX_Purchase_Date ON Purchase");
    shop.Sql("DROP INDEX IX_StockDetail_TypeDate ON StockDetail");
    shop.Sql("DROP INDEX IX_BillDetailClear_Bill ON BillDetailClear");
    const std::string listing =
        "select object_id, name from sys.indexes where name in ('IX_BillMaster_Date', "
        "'IX_Purchase_Date', 'IX_StockDetail_TypeDate', 'IX_BillDetailClear_Bill') order by name";
    // None of the four exist before the start, so finding them afterwards shows the start made
    // them.
    ASSERT_TRUE(shop.Sql(listing).Eof());
    // Re-runs the listing each time and returns "table|index" pairs in name order, matching
    // `expected` below.
    auto indexesOf = [&]() {
        std::vector<std::string> found;
        for (sql::Recordset rs = shop.Sql(listing); !rs.Eof(); rs.MoveNext())
            found.push_back(rs.Field(0).Text() + "|" + rs.Field(1).Text());
        return found;
    };
    const std::vector<std::string> expected = {
        "BillDetailClear|IX_BillDetailClear_Bill",
        "BillMaster|IX_BillMaster_Date",
        "Purchase|IX_Purchase_Date",
        "StockDetail|IX_StockDetail_TypeDate",
    };
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    EXPECT_EQ(indexesOf(), expected);
    // The second start, on its own connection, must neither add nor change an index: the same four
    // pairs come back.
    shop.session.MainConnection.reset();
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    EXPECT_EQ(indexesOf(), expected);

    // Each index holds the columns in the order the month reports seek by.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(shop.shopFile.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const std::vector<std::pair<std::string, std::string>> columns = {
        {"IX_BillMaster_Date", "BillDate,Types,BillNo"},
        {"IX_Purchase_Date", "GrnDate,Types"},
        {"IX_StockDetail_TypeDate", "Types,sDate"},
        {"IX_BillDetailClear_Bill", "CounterID,BillDate,BillNo,Types"},
    };
    for (const auto& [index, want] : columns) {
        SCOPED_TRACE(index);
        const std::string info = "PRAGMA index_info('" + index + "')";
        sqlite3_stmt* rows = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, info.c_str(), -1, &rows, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw);
        std::string got;
        while (sqlite3_step(rows) == SQLITE_ROW)
            got += (got.empty() ? "" : ",") +
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)));
        sqlite3_finalize(rows);
        EXPECT_EQ(got, want);
    }
    sqlite3_close(raw);
}

TEST(StartUp, NullPaymentBalancesBecomeZeroAndOthersStay) {
    TestShop shop("balances");
    // A customer table of an older shop, where the balance may be null.
    shop.Sql("DROP TABLE Customer");
    shop.Sql(
        "CREATE TABLE Customer (SupplierID bigint NOT NULL, SupplierName varchar(250) NULL, "
        "PaymentBal numeric(18,2) NULL)");
    shop.Sql("INSERT INTO Customer (SupplierID, SupplierName, PaymentBal) VALUES (1, 'Ann', NULL)");
    shop.Sql(
        "INSERT INTO Customer (SupplierID, SupplierName, PaymentBal) VALUES (2, 'Bob', -250.5)");
    shop.Sql("INSERT INTO Customer (SupplierID, SupplierName, PaymentBal) VALUES (3, 'Cy', 1200)");
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    EXPECT_EQ(shop.Number("select PaymentBal from Customer where SupplierID=1"), 0);
    EXPECT_EQ(shop.Number("select PaymentBal from Customer where SupplierID=2"), -250.5);
    EXPECT_EQ(shop.Number("select PaymentBal from Customer where SupplierID=3"), 1200);
}

// Each test gets a fresh shop whose items and bill lines all fall on one date, so the view's rows
// differ only by type, department and profit.
class DepartmentViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two items of department 1, one of department 2.
        auto bill = [&](const char* date, int types, long long barcode, double qty, double price,
                        double cost, double discount) {
            shop.Sql(
                "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
                "CounterID, iDiscount) "
                "VALUES ('" +
                std::string(date) + "', 1, " + std::to_string(barcode) + ", " +
                std::to_string(qty) + ", " + std::to_string(price) + ", " + std::to_string(cost) +
                ", " + std::to_string(types) + ", 1, " + std::to_string(discount) + ")");
        };
        // Empties ITEMS first, so only these three items can join the bill lines.
        shop.Sql("DELETE FROM ITEMS");
        shop.Sql(
            "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Price, COST) VALUES (11, "
            "'Tea', 1, 100, 80)");
        shop.Sql(
            "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Price, COST) VALUES (12, "
            "'Milk', 1, 50, 40)");
        shop.Sql(
            "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Price, COST) VALUES (21, "
            "'Soap', 2, 30, 20)");
        bill("07/04/2011", 1, 11, 2, 100, 80, 0);   // profit 40
        bill("07/04/2011", 1, 11, 1, 100, 80, 0);   // profit 20: a second row
        bill("07/04/2011", 1, 12, 4, 50, 45, 0);    // profit 20: joins the row above
        bill("07/04/2011", 1, 21, 1, 30, 20, 10);   // department 2, with a discount
        bill("07/04/2011", -1, 11, 5, 100, 80, 0);  // a deleted bill
        bill("07/04/2011", 6, 21, 2, 30, 20, 0);
        bill("07/04/2011", 5, 21, 2, 30, 20, 0);  // no sale type
    }
    // A member built before SetUp runs, giving each test its own shop.
    TestShop shop{"deptview"};
};

// Before the first start the view does not exist; afterwards it is swapped for a one-column view,
// and the second start brings back all nine columns. The start therefore remakes the view each
// time, not only when it is missing.
TEST_F(DepartmentViewTest, ExistsAfterEveryStartEvenWhenMissingOrDifferentBefore) {
    ASSERT_EQ(shop.Number("select count(*) from sysobjects where name='DepartmentView'"), 0);
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    EXPECT_GT(shop.Number("select count(*) from DepartmentView"), 0);
    shop.session.MainConnection.reset();
    shop.Sql("DROP VIEW DepartmentView");
    shop.Sql("CREATE VIEW DepartmentView AS SELECT 1 AS Other");
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    sql::Recordset rs = shop.Sql("select * from DepartmentView");
    ASSERT_EQ(rs.FieldCount(), 9);
    const char* names[] = {"BillDate", "TYPES",  "DepartmentID", "DepartmentName", "dTypes",
                           "Total",    "gTotal", "Discount",     "Profit"};
    // Names are matched without regard to case, as the reports read them.
    for (int i = 0; i < 9; ++i) EXPECT_STRCASEEQ(rs.FieldName(i).c_str(), names[i]);
}

// Profit per line is (price - cost) × qty: Tea 2 × 20 = 40 and 1 × 20 = 20, Milk 4 × 5 = 20. The
// two lines with a profit of 20 make one row totalling 100 + 200 = 300. The Soap line's discount
// of 10 is a percentage: gross 30, net 27, discount 3.
TEST_F(DepartmentViewTest, LeavesOutDeletedBillsAndGroupsByProfit) {
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    // Type -1 (deleted) and type 5 lines are left out, while type 6 gives one row.
    EXPECT_EQ(shop.Number("select count(*) from DepartmentView where TYPES=-1"), 0);
    EXPECT_EQ(shop.Number("select count(*) from DepartmentView where TYPES=5"), 0);
    EXPECT_EQ(shop.Number("select count(*) from DepartmentView where TYPES=6"), 1);
    // Department 1, type 1: two profit values, two rows.
    sql::Recordset rs =
        shop.Sql("select * from DepartmentView where DepartmentID=1 and TYPES=1 order by Profit");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Number("Profit"), 20);
    EXPECT_EQ(rs.Number("Total"), 300);  // 100 + 200 of the two lines with a profit of 20
    rs.MoveNext();
    EXPECT_EQ(rs.Number("Profit"), 40);
    EXPECT_EQ(rs.Number("Total"), 200);
    // Total is the net amount, gTotal the gross, Discount their difference.
    rs = shop.Sql("select * from DepartmentView where DepartmentID=2 and TYPES=1");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Number("Total"), 27);
    EXPECT_EQ(rs.Number("gTotal"), 30);
    EXPECT_EQ(rs.Number("Discount"), 3);
    // dTypes comes from the department's own Types column, not from the bill line.
    EXPECT_EQ(rs.Number("dTypes"),
              shop.Number("select Types from Department where DepartmentID=2"));
}

// One computer's start on the shop whose data folder is named: gets ready,
// then starts when told; fails with what the start said when it does not
// reach the log-on.
const fixtures::ChildRole kStarting("startup.StartOnShop", [](fixtures::ChildSteps& steps,
                                                              const fixtures::ChildArgs& args) {
    // Each child builds its own settings, session and scripted prompt from the data folder passed
    // as its first argument, so no state is shared with the parent but the shop file.
    core::Settings settings = core::Settings::Defaults(args.at(0));
    settings.Set("Computer/Name", "OFFICE0");
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    settings.ApplyTo(session);
    fixtures::EndProgramRecorder ending;
    st::StartHooks hooks;
    bool logOn = false;
    hooks.showLogOn = [&](core::Session&) { logOn = true; };
    // The first step only reports ready; Main runs in the second step, which the parent begins
    // separately, so all six children can be ready before any starts.
    steps.Begin();
    steps.End();  // ready
    steps.Begin();
    const st::StartOutcome outcome = st::Main(session, settings, hooks);
    // Fails when Main gives another outcome or the log-on hook never ran, and the failure carries
    // every prompt text the start showed.
    if (outcome != st::StartOutcome::LogOnShown || !logOn) {
        std::string said = "a start did not reach the log-on:";
        for (const auto& shown : prompt.shown) said += " " + shown.text;
        steps.Fail(said);
    }
    // The connection is dropped before the step ends, so the child no longer holds the shop when
    // the parent goes on.
    session.MainConnection.reset();
    steps.End();
});

// Six computers started at the same moment on one shop, in three rounds: every
// start reaches the log-on. Each child opens the shop on its own and waits
// until all six are ready; then they are let go one right after another.
TEST(StartUp, StartsReleasedTogetherAllReachTheLogOn) {
    TestShop shop("together");
    constexpr int kGroup = 6;
    // Each round makes six new children, so each round is a fresh set of simultaneous starts on
    // the same shop.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<fixtures::SteppedChild>> children;
        for (int i = 0; i < kGroup; ++i) {
            children.push_back(std::make_unique<fixtures::SteppedChild>(
                kStarting, fixtures::ChildArgs{shop.dataFolder}));
        }
        // Every child must report ready before any is released.
        for (auto& child : children) ASSERT_TRUE(child->Step()) << child->Error();
        // Releases all six back to back, then waits for them afterwards, so their starts overlap.
        for (auto& child : children) ASSERT_TRUE(child->BeginStep()) << child->Error();
        for (auto& child : children) EXPECT_TRUE(child->AwaitEnd()) << child->Error();
    }
    // After eighteen overlapping starts there is exactly one DepartmentView.
    EXPECT_EQ(shop.Number("select count(*) from sysobjects where name='DepartmentView'"), 1);
}

// Only the first row is read: X3 is null there and stays null in the session instead of becoming
// 0, and the second row's 9s never appear.
TEST(StartUp, LabelGeometryComesFromTheFirstRowOfFormPosition) {
    TestShop shop("labels");
    shop.Sql("DELETE FROM FormPosition");
    shop.Sql(
        "INSERT INTO FormPosition (X0, X1, X2, X3, Y0, Y1, Y2, Y3, z0, z1) VALUES (100, 1, 2, "
        "NULL, 20, 4, 5, 6, 7, 8)");
    shop.Sql(
        "INSERT INTO FormPosition (X0, X1, X2, X3, Y0, Y1, Y2, Y3, z0, z1) VALUES (9, 9, 9, 9, 9, "
        "9, 9, 9, 9, 9)");
    ASSERT_EQ(Start(shop).outcome, st::StartOutcome::LogOnShown);
    const core::Session& s = shop.session;
    EXPECT_EQ(s.LabelX0.Number(), 100);
    EXPECT_EQ(s.LabelX1.Number(), 1);
    EXPECT_EQ(s.LabelX2.Number(), 2);
    EXPECT_TRUE(s.LabelX3.IsNull());
    EXPECT_EQ(s.LabelY0.Number(), 20);
    EXPECT_EQ(s.LabelY1.Number(), 4);
    EXPECT_EQ(s.LabelY2.Number(), 5);
    EXPECT_EQ(s.LabelY3.Number(), 6);
    EXPECT_EQ(s.LabelZ0.Number(), 7);
    EXPECT_EQ(s.LabelZ1.Number(), 8);
    // The rows stay in the shared recordset, on the first.
    EXPECT_EQ(s.SharedRs.RecordCount(), 2);
    EXPECT_EQ(s.SharedRs.AbsolutePosition(), 0);
}

// A shop without a FormPosition row starts with the default label strip
// instead of failing.
TEST(StartUp, FormPositionWithoutARowGivesTheDefaultGeometry) {
    // With no row, the session gets the default strip, checked here as X0 104, X3 614 and Y3 85,
    // and no prompt is shown.
    TestShop shop("labels_none");
    shop.Sql("DELETE FROM FormPosition");
    Started r = Start(shop);
    ASSERT_EQ(r.outcome, st::StartOutcome::LogOnShown);
    EXPECT_EQ(shop.prompt.Count(), 0);
    EXPECT_EQ(shop.session.LabelX0.Number(), 104);
    EXPECT_EQ(shop.session.LabelX3.Number(), 614);
    EXPECT_EQ(shop.session.LabelY3.Number(), 85);
}

// The start's connection, told of each outermost begin: `begun` after the
// first, `beginning` before each later one.
class StepWatch : public sql::ForwardingConnection {
  public:
    // Wraps the start's real connection and forwards everything to it, adding calls around each
    // outermost BeginTrans.
    StepWatch(std::unique_ptr<sql::Connection> inner, std::function<void()> begun,
              std::function<void()> beginning)
        : ForwardingConnection(std::move(inner)),
          begun_(std::move(begun)),
          beginning_(std::move(beginning)) {}
    void BeginTrans() override {
        // A depth of zero before the begin marks an outermost transaction; nested begins never
        // fire either callback.
        const bool outer = TransactionDepth() == 0;
        // Fires before the second outermost begin and every later one, but never before the first,
        // because steps_ is still 0 then.
        if (outer && steps_ > 0) beginning_();
        ForwardingConnection::BeginTrans();
        // Counted after the inner begin, so begun_ runs exactly once, while the first transaction
        // is already open.
        if (outer && ++steps_ == 1) begun_();
    }

  private:
    std::function<void()> begun_, beginning_;
    int steps_ = 0;
};

// Each start-up statement runs in a transaction of its own; a save on
// another computer that waits while one of them holds the shop goes before
// the next one.
TEST(StartUp, ASaveThatWaitsDuringAStepLandsBeforeTheNextStep) {
    TestShop shop("gives_way");
    shop.Sql("CREATE TABLE WaitedSave (Who nvarchar(40) NULL)");
    std::thread saver;
    std::string atSecondStep;
    st::StartHooks hooks;
    // Opens the connection as usual, then replaces it with a StepWatch around it. The file path
    // and properties are read before the move, because afterwards the cast would meet the wrapper
    // and throw.
    hooks.openMainConnection = [&](core::Session& s) {
        core::OpenMainConnection(s);
        const std::string file = dynamic_cast<sql::SqliteConnection&>(*s.MainConnection).FilePath();
        const sql::ConnectionProperties props = s.MainConnection->Properties();
        s.MainConnection = std::make_unique<StepWatch>(
            std::move(s.MainConnection),
            [&saver, &shop, file, props] {
                // While the start's first transaction is open, a second connection on the same
                // file tries to save, and it must wait for the start.
                saver = std::thread([file, props] {
                    sql::SqliteConnection other(props, file);
                    other.Open();
                    sql::Transaction t(other);
                    other.Execute(
                        "insert into WaitedSave (Who) values (N'\u0633\u0644\u0645\u06cc')");
                    t.Commit();
                });
                // The start goes on only once the saver is seen waiting on the shop file, so the
                // save is queued during the first step.
                EXPECT_TRUE(
                    fixtures::WaitUntil([&] { return fixtures::SomeoneWaits(shop.shopFile); }));
            },
            [&] {
                // Records the newest saved value just before the second step, once only; 'none'
                // means the save had not landed yet.
                if (atSecondStep.empty())
                    atSecondStep = shop.Text("select isnull(max(Who), N'none') from WaitedSave");
            });
    };
    const Started r = Start(shop, hooks);
    // Joined after Main returns, because the saver can commit only once the start lets go of the
    // shop.
    if (saver.joinable()) saver.join();
    EXPECT_EQ(r.outcome, st::StartOutcome::LogOnShown);
    EXPECT_EQ(atSecondStep, "\u0633\u0644\u0645\u06cc");
}

TEST(StartUp, OutsideTheSupportedPlatformsItEndsSilentlyAndWritesNothing) {
    TestShop shop("platform");
    int opened = 0;
    st::StartHooks hooks;
    // With the platform check failing, Main must end before opening anything: the counting opener
    // never runs, no prompt is shown, and no table is created.
    hooks.platformTest = [] { return false; };
    hooks.openMainConnection = [&](core::Session&) { ++opened; };
    Started r = Start(shop, hooks);
    EXPECT_EQ(r.outcome, st::StartOutcome::Ended);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.logOnShown, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(shop.prompt.Count(), 0);
    EXPECT_EQ(shop.Number("select count(*) from sysobjects where name='SaleCheckTable'"), 0);
}

TEST(StartUp, AFailingStatementIsShownAndTheProgramEndsBeforeTheLogOn) {
    TestShop shop("failing");
    // Without PurchaseDetail, a start-up statement that uses it fails; the single critical prompt
    // names the table as that statement spells it.
    shop.Sql("DROP TABLE PurchaseDetail");
    Started r = Start(shop);
    EXPECT_EQ(r.outcome, st::StartOutcome::Ended);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.logOnShown, 0);
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_NE(shop.prompt.Last().text.find("Purchasedetail"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_EQ(shop.prompt.Last().icon, ui::Icon::Critical);
    // The statements before the failing one ran.
    EXPECT_EQ(shop.Number("select count(*) from sysobjects where name='SaleCheckTable'"), 1);
}

// A disk with little room left: at every room the start either reaches the
// log-on or ends saying which disk is full and what to do, never with
// SQLite's bare words ("database or disk is full (commit)").
TEST(StartUp, ADiskWithoutRoomIsNamedWithWhatToDo) {
    // Room ranges from none to 16 MiB, each size on a fresh shop; the counts show which outcome
    // each size reached.
    int ended = 0, started = 0;
    for (unsigned kib : {0u, 4u, 8u, 16u, 32u, 40u, 64u, 128u, 256u, 1024u, 4096u, 16384u}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB of room");
        TestShop shop("fulldisk" + std::to_string(kib));
        Started r;
        {
            // The limit lasts only for this scope, and the connection is dropped inside it, so the
            // limit is still in place until the connection is gone.
            fixtures::FullDisk disk(shop.dataFolder, std::int64_t(kib) * 1024);
            r = Start(shop);
            shop.session.MainConnection.reset();
        }
        if (r.outcome == st::StartOutcome::LogOnShown) {
            ++started;
            EXPECT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
            continue;
        }
        ++ended;
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.logOnShown, 0);
        ASSERT_EQ(shop.prompt.Count(), 1);
        const std::string text = shop.prompt.Last().text;
        // An ended start shows exactly one prompt naming the shop file's disk and asking for room.
        EXPECT_NE(text.find("the disk that holds " + shop.shopFile + " is full: make room on it"),
                  std::string::npos)
            << text;
    }
    // Both counts must be non-zero, so the chosen sizes run both through a start that fits and
    // through one that does not.
    EXPECT_GT(ended, 0) << "the disk never ran out of room";
    EXPECT_GT(started, 0) << "the disk never had room enough";
}

TEST(StartUp, ADatabaseThatCannotBeOpenedIsReportedOnceAndTheProgramEnds) {
    TestShop shop("unreachable");
    // A DbName naming no shop makes opening fail; the single prompt shows the start reports
    // nothing more after it.
    shop.settings.Set("Profile/DbName", "NoSuchShop");
    Started r = Start(shop);
    EXPECT_EQ(r.outcome, st::StartOutcome::Ended);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.logOnShown, 0);
    ASSERT_EQ(shop.prompt.Count(), 1);  // the opener's message, nothing more
}

}  // namespace
