// The floor window's stock movement table: BARS2 and stockreport built for
// an item set and refreshed for a period.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/RulesShop.h"
#include "fixtures/Shop.h"
#include "rules/StockMovement.h"

namespace {

using rules::stock::BuildStockMovementTable;
using rules::stock::RefreshStockMovementPeriod;
using rules::stock::StockMovementInput;
using rules::stock::StockMovementOutcome;
using State = StockMovementOutcome::State;

const char* const kTable =
    "select BarCode, Department, Description, OpenQty, PQty, PRQty, Change, Sale, SReturn, "
    "PCost, SPrice, Rno from stockreport order by BarCode";

// Items (stock date, opening quantity, shelf row):
//   11 Rice      Grocery  stocked      02/01/2012  10  row 3
//   12 O'Hara Tea Grocery not stocked  02/01/2012   4  row 5
//   13 Salt      Baker's  stocked      05/01/2012   0  row 7
// Order 500: 11, 12, 11, 11 on lines 1 to 4. Acme's items: 11, 13.
// From 08/01/2012, To 11/01/2012.
class StockMovement : public rulestest::RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        fixtures::Shop(*db)
            .AddDepartment(2, "Baker's", 1)
            .AddCategory(2, "Flour", 2)
            .AddSection(2, 2, 2, "Fine");
        Item(11, "Rice", 1, 1, "2012-01-02", 10, 3);
        Item(12, "O'Hara Tea", 1, 0, "2012-01-02", 4, 5);
        Item(13, "Salt", 2, 1, "2012-01-05", 0, 7);
        int r = 0;
        for (long long b : {11, 12, 11, 11})
            db->Execute("insert into PODetail (PoNo, Types, R, BarCode) values (500, 1, ?, ?)",
                        {++r, static_cast<std::int64_t>(b)});
        db->Execute("insert into PODetail (PoNo, Types, R, BarCode) values (501, 5, 1, 13)");
        for (long long b : {11, 13})
            db->Execute(
                "insert into SupplierItems (SupplierId, SupplierName, BarCode) values (4, "
                "'Acme', ?)",
                {static_cast<std::int64_t>(b)});
        // Purchases: number, type, date, barcode, quantity, free, net total.
        Grn(1, 1, "2012-01-02", 11, 5, 1, 60);     // on the stock date
        Grn(2, 1, "2012-01-08", 11, 4, 0, 40);     // on the From date
        Grn(3, 0, "2012-01-06", 11, 2, 0, 20);     // a return to the supplier
        Grn(4, 7, "2012-01-07", 11, 3, 0, 30);     // short/excess
        Grn(5, 9, "2012-01-03", 13, 6, 0, 60);     // before Salt's stock date
        Grn(6, 1, "2012-01-11", 11, 7, 0, 70);     // on the To date
        Grn(7, 0, "2012-01-10", 11, 1, 0, 10);     // a return in the period
        Grn(8, 1, "2012-01-01", 11, 9, 0, 90);     // before Rice's stock date
        Grn(9, 1, "2012-01-03", 12, 2, 0, 20);     // Tea: 2 received ...
        Grn(10, 0, "2012-01-04", 12, -2, 0, -20);  // ... and 2 sent back as -2
        // Sales: date, type, barcode, quantity, price.
        Bill("2012-01-04", 1, 11, 2, 15);
        Bill("2012-01-05", 6, 11, 1, 15);
        Bill("2012-01-06", 4, 11, -1, 15);  // a customer's return
        Bill("2012-01-08", 1, 11, 1, 15);   // on the From date
        Bill("2012-01-09", 2, 11, 3, 16);
        Bill("2012-01-10", 3, 13, 2, 5);
        Bill("2012-01-10", 7, 11, 50, 1);  // no sale type
    }

    void Item(long long barcode, const std::string& description, int department, int stocked,
              const std::string& stockDate, double opening, int row) {
        fixtures::ItemRow item;
        item.barcode = barcode;
        item.description = description;
        item.department = department;
        item.category = item.section = department;
        item.less = 0;
        item.packing = "1";
        item.stocked = stocked;
        item.stockDate = stockDate;
        item.openingQty = opening;
        item.row = row;
        fixtures::Shop(*db).AddItem(item);
    }
    void Grn(long long no, int types, const std::string& day, long long barcode, double qty,
             double free, double net) {
        const sql::Value date = sql::Value::Date(day + " 00:00:00");
        db->Execute(
            "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, UserName) values (?, ?, ?, "
            "4, 'Ann')",
            {static_cast<std::int64_t>(no), types, date});
        db->Execute(
            "insert into PurchaseDetail (GrnNo, types, R, BarCode, AcceptQty, FreeQty, Qty, "
            "DNetTotal, Cost, Price, Total) values (?, ?, 1, ?, ?, ?, ?, ?, 1, 1, 1)",
            {static_cast<std::int64_t>(no), types, static_cast<std::int64_t>(barcode), qty, free,
             qty, net});
    }
    void Bill(const std::string& day, int types, long long barcode, double qty, double price) {
        static int billNo = 0;
        db->Execute(
            "insert into BillDetail (BillNo, BillDate, CounterID, Types, BarCode, Qty, Price, "
            "Cost, iDiscount) values (?, ?, 1, ?, ?, ?, ?, 1, 0)",
            {++billNo, sql::Value::Date(day + " 00:00:00"), types,
             static_cast<std::int64_t>(barcode), qty, price});
    }

    StockMovementInput Input(const std::string& code) {
        StockMovementInput in;
        in.code = code;
        in.poNoText = "500";
        in.supplierText = " Acme ";
        in.departmentText = "Grocery";
        in.departmentId = 1;
        in.from = QDate(2012, 1, 8);
        in.to = QDate(2012, 1, 11);
        return in;
    }

    StockMovementOutcome Build(const StockMovementInput& in) {
        return BuildStockMovementTable(*db, in);
    }

    // Rice after a build without "Amount" over its stock date to the From date.
    const std::string rice = "11|Grocery|Rice|10|10|-2|3|4|-1|NULL|NULL|";
};

TEST_F(StockMovement, EachItemSetGivesOneRowPerItem) {
    struct Case {
        std::string code;
        bool stockedOnly;
        std::vector<std::string> rows;
    };
    const std::string tea = "12|Grocery|O'Hara Tea|4|2|2|0|0|0|NULL|NULL|";
    const std::string salt = "13|Baker's|Salt|0|0|0|0|0|0|NULL|NULL|";
    const Case cases[] = {
        {"1", false, {rice + "4", tea + "2"}},  // Rice's last order line is 4
        {"1", true, {rice + "4"}},
        {"2", false, {rice + "3", salt + "7"}},
        {"3", false, {rice + "3"}},  // stocked items only, whatever ChkStock shows
        {"4", false, {rice + "3", tea + "5", salt + "7"}},
        {"4", true, {rice + "3", salt + "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + (c.stockedOnly ? " stocked" : ""));
        StockMovementInput in = Input(c.code);
        in.stockedOnly = c.stockedOnly;
        StockMovementOutcome out = Build(in);
        EXPECT_EQ(out.state, State::Done);
        EXPECT_EQ(out.rows, static_cast<int>(c.rows.size()));
        EXPECT_EQ(Rows(kTable), c.rows);
    }
    // BARS2 holds the source lines, in their order
    Build(Input("1"));
    EXPECT_EQ(Rows("select Rno, BarCode from BARS2"),
              (std::vector<std::string>{"1|11", "2|12", "3|11", "4|11"}));
    StockMovementInput salt2 = Input("3");
    salt2.departmentText = "Baker's";
    salt2.departmentId = 2;
    Build(salt2);
    EXPECT_EQ(Rows(kTable), (std::vector<std::string>{salt + "7"}));
}

// A build copies rows from table to table four times: the items' rows and
// barcodes, the item rows from ItemView, both work tables into the shop's.
// Every column copied is of the target column's type already, so no value
// passes through the storing function (on a shop's 300,000 items that was
// most of the copies' time), and the rows are the program's.
TEST_F(StockMovement, ItsCopiesTakeTheValuesAsTheyAreStored) {
    std::vector<std::string> copies;
    sqlite3_trace_v2(
        db->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* into, void* statement, void*) {
            const std::string text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (text.rfind("WITH bo_src", 0) == 0)
                static_cast<std::vector<std::string>*>(into)->push_back(text);
            return 0;
        },
        &copies);
    const StockMovementOutcome out = Build(Input("4"));
    sqlite3_trace_v2(db->Handle(), 0, nullptr, nullptr);
    EXPECT_EQ(out.state, State::Done);
    EXPECT_EQ(Rows(kTable),
              (std::vector<std::string>{rice + "3", "12|Grocery|O'Hara Tea|4|2|2|0|0|0|NULL|NULL|5",
                                        "13|Baker's|Salt|0|0|0|0|0|0|NULL|NULL|7"}));
    ASSERT_EQ(copies.size(), 4u);
    for (const std::string& copy : copies)
        EXPECT_EQ(copy.find("bo_store"), std::string::npos) << copy;
}

// An item whose stock date is missing counts every movement up to the From
// date: Rice's note of 1 January, before its stock date, joins its purchases.
TEST_F(StockMovement, AnItemWithNoStockDateCountsFromTheFirstDay) {
    db->Execute("update ITEMS set StockDate = NULL where BARCODE = 11");
    EXPECT_EQ(Build(Input("3")).state, State::Done);
    EXPECT_EQ(Rows(kTable),
              (std::vector<std::string>{"11|Grocery|Rice|10|19|-2|3|4|-1|NULL|NULL|3"}));
}

// "Amount": quantity and average cost of types 1, 0 and 9 together, sales
// of every type together; a purchase sum of 0 leaves both alone; with
// "Datewise" the sales run from the From to the To date.
TEST_F(StockMovement, AmountAndDatewise) {
    StockMovementInput in = Input("1");
    in.amount = true;
    Build(in);
    EXPECT_EQ(Rows(kTable),
              (std::vector<std::string>{"11|Grocery|Rice|10|12|0|0|3|0|10|15|4",
                                        "12|Grocery|O'Hara Tea|4|0|0|0|0|0|NULL|NULL|2"}));
    in.datewise = true;
    Build(in);
    EXPECT_EQ(Rows(kTable),
              (std::vector<std::string>{"11|Grocery|Rice|10|12|0|0|4|0|10|15.75|4",
                                        "12|Grocery|O'Hara Tea|4|0|0|0|0|0|NULL|NULL|2"}));
    // "Datewise" alone changes nothing
    in.amount = false;
    Build(in);
    EXPECT_EQ(Rows(kTable)[0], rice + "4");
}

// The refresh: after the From date up to the To date; the return not
// negated; columns without lines in the period keep the build's values.
TEST_F(StockMovement, TheRefreshTakesThePeriodAfterTheFromDate) {
    Build(Input("2"));
    const std::vector<std::string> built = Rows(kTable);
    StockMovementOutcome out =
        RefreshStockMovementPeriod(*db, QDate(2012, 2, 1), QDate(2012, 2, 6));
    EXPECT_EQ(out.rows, 2);
    EXPECT_EQ(Rows(kTable), built);  // nothing moved in February
    RefreshStockMovementPeriod(*db, QDate(2012, 1, 8), QDate(2012, 1, 11));
    EXPECT_EQ(Rows(kTable), (std::vector<std::string>{"11|Grocery|Rice|10|7|1|3|3|-1|NULL|NULL|3",
                                                      "13|Baker's|Salt|0|0|0|0|2|0|NULL|NULL|7"}));
    // Rno comes from BARS2 as it is now
    Exec("insert into BARS2 (Rno, BarCode) values (9, 13)");
    RefreshStockMovementPeriod(*db, QDate(2012, 1, 8), QDate(2012, 1, 11));
    EXPECT_EQ(Rows("select Rno from stockreport where BarCode = 13"),
              (std::vector<std::string>{"9"}));
}

// The progress moves through the work in chunks, not only at its ends: the
// build and the refresh, with and without "Amount".
TEST_F(StockMovement, TheProgressStepsThroughTheWork) {
    for (const bool amount : {false, true}) {
        SCOPED_TRACE(amount);
        StockMovementInput in = Input("4");
        in.amount = amount;
        std::vector<int> seen;
        const rules::stock::StockProgress note = [&](int done, int total) {
            EXPECT_EQ(total, 3);
            seen.push_back(done);
        };
        ASSERT_EQ(BuildStockMovementTable(*db, in, note).rows, 3);
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(seen.back(), 3);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int d) { return d > 0 && d < 3; }), 0);
        seen.clear();
        RefreshStockMovementPeriod(*db, in.from, in.to, note);
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen.back(), 3);
        EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int d) { return d > 0 && d < 3; }), 0);
    }
}

TEST_F(StockMovement, EmptyBoxesAndBadInput) {
    Build(Input("4"));
    const std::vector<std::string> all = Rows(kTable);
    ASSERT_EQ(all.size(), 3u);

    // no item set, or one the table does not know: nothing changes
    for (const std::string code : {"", "  ", "5", "x"}) {
        EXPECT_EQ(Build(Input(code)).state, State::NoItemSet) << code;
        EXPECT_EQ(Rows(kTable), all);
    }
    // what cannot be read is refused, naming the box; nothing changes
    StockMovementInput po = Input("1");
    po.poNoText = "5O0";
    StockMovementOutcome out = Build(po);
    EXPECT_EQ(out.state, State::Refused);
    // named by the caption beside the box, not the control's code name
    EXPECT_EQ(out.refusal, "\"Po .NO.\" must hold a number; it holds \"5O0\".");
    StockMovementInput dept = Input("3");
    dept.departmentId.reset();
    out = Build(dept);
    EXPECT_EQ(out.state, State::Refused);
    EXPECT_EQ(out.refusal,
              "Choose the department from the department list of the \"Sale Stock\" page.");
    EXPECT_EQ(Rows(kTable), all);

    // a blank box of the chosen set leaves both tables empty
    for (const std::string code : {"1", "2", "3"}) {
        Build(Input("4"));
        StockMovementInput in = Input(code);
        in.poNoText = in.supplierText = in.departmentText = "  ";
        EXPECT_EQ(Build(in).state, State::EmptyBox) << code;
        EXPECT_TRUE(Rows(kTable).empty());
        EXPECT_TRUE(Rows("select * from BARS2").empty());
    }
    // a refresh of an empty table changes nothing
    EXPECT_EQ(RefreshStockMovementPeriod(*db, QDate(2012, 1, 8), QDate(2012, 1, 11)).rows, 0);

    // a supplier name with a quote is only a name
    StockMovementInput quoted = Input("2");
    quoted.supplierText = "O'Brien' or '1'='1";
    EXPECT_EQ(Build(quoted).state, State::Done);
    EXPECT_TRUE(Rows(kTable).empty());
}

// A fault at any statement of a build or a refresh leaves both tables as the
// last whole run left them.
TEST_F(StockMovement, AFaultAtEveryStatementLeavesTheLastWholeRun) {
    Build(Input("4"));
    const std::vector<std::string> table = Rows(kTable), bars = Rows("select * from BARS2");
    for (bool amount : {false, true}) {
        StockMovementInput in = Input("1");
        in.amount = amount;
        const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
            *db, [&](sql::Connection& c) { BuildStockMovementTable(c, in); },
            [&](const fixtures::FaultRun& run) {
                EXPECT_EQ(Rows(kTable), table) << run.failAt;
                EXPECT_EQ(Rows("select * from BARS2"), bars) << run.failAt;
                return true;
            });
        EXPECT_GT(last.failAt, 8);
        Build(Input("4"));
    }
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        *db,
        [&](sql::Connection& c) {
            RefreshStockMovementPeriod(c, QDate(2012, 1, 8), QDate(2012, 1, 11));
        },
        [&](const fixtures::FaultRun& run) {
            EXPECT_EQ(Rows(kTable), table) << run.failAt;
            return true;
        });
    EXPECT_GT(last.failAt, 6);
    EXPECT_NE(Rows(kTable), table);
}

// A backend whose private tables are a transaction rolled back at their end
// (a server backend): the run fills the work tables in place.
class NoPrivateTables : public sql::ForwardingConnection {
  public:
    using sql::ForwardingConnection::ForwardingConnection;
    bool PrivateTablesKeepChanges() const override { return false; }
    void BeginPrivateTable(const std::string& table) override {
        ADD_FAILURE() << "private table " << table;
        ForwardingConnection::BeginPrivateTable(table);
    }
};

// Both ways of working give the same rows: the build of each item set, with
// and without "Amount", and the refresh.
TEST_F(StockMovement, ABackendWithoutPrivateTablesGivesTheSameRows) {
    NoPrivateTables inPlace(*db);
    for (const std::string code : {"1", "2", "3", "4"})
        for (const bool amount : {false, true}) {
            SCOPED_TRACE(code + (amount ? " amount" : ""));
            StockMovementInput in = Input(code);
            in.amount = amount;
            ASSERT_EQ(BuildStockMovementTable(*db, in).state, State::Done);
            const std::vector<std::string> aside = Rows(kTable),
                                           bars = Rows("select Rno, BarCode from BARS2");
            ASSERT_FALSE(aside.empty());
            Exec("delete from stockreport");
            ASSERT_EQ(BuildStockMovementTable(inPlace, in).state, State::Done);
            EXPECT_EQ(Rows(kTable), aside);
            EXPECT_EQ(Rows("select Rno, BarCode from BARS2"), bars);
        }
    Build(Input("4"));
    Exec("insert into BARS2 (Rno, BarCode) values (9, 13)");
    ASSERT_EQ(RefreshStockMovementPeriod(*db, QDate(2012, 1, 8), QDate(2012, 1, 11)).rows, 3);
    const std::vector<std::string> refreshed = Rows(kTable);
    Build(Input("4"));
    Exec("insert into BARS2 (Rno, BarCode) values (9, 13)");
    ASSERT_EQ(RefreshStockMovementPeriod(inPlace, QDate(2012, 1, 8), QDate(2012, 1, 11)).rows, 3);
    EXPECT_EQ(Rows(kTable), refreshed);
}

// While a build or a refresh works, another station saves at once (its write
// does not wait for the run) and reads the last whole table, never half of
// the new one; the run's table appears whole at its end.
TEST_F(StockMovement, OtherStationsSaveAndReadTheLastWholeTableMeanwhile) {
    Build(Input("1"));
    const std::vector<std::string> before = Rows(kTable);
    ASSERT_EQ(before.size(), 2u);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db->FilePath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(other, 0);  // a save that would have to wait fails at once
    auto otherRows = [&] {
        std::vector<std::string> rows;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other, "select BarCode, Rno from stockreport order by BarCode",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back(std::to_string(sqlite3_column_int64(st, 0)) + "|" +
                           (sqlite3_column_type(st, 1) == SQLITE_NULL
                                ? std::string("NULL")
                                : std::to_string(sqlite3_column_int(st, 1))));
        sqlite3_finalize(st);
        return rows;
    };
    int saves = 0;
    std::vector<std::vector<std::string>> seen;
    const rules::stock::StockProgress meanwhile = [&](int done, int total) {
        if (done == 0 || done == total) return;
        char* err = nullptr;
        const int rc = sqlite3_exec(
            other,
            "BEGIN IMMEDIATE; insert into Supplier (SupplierID, SupplierName) values (20 + "
            "(select count(*) from Supplier), 'Sara''s'); COMMIT;",
            nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " at " << done << " of " << total;
        sqlite3_free(err);
        if (rc != SQLITE_OK) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) ++saves;
        seen.push_back(otherRows());
    };
    StockMovementInput in = Input("4");
    ASSERT_EQ(BuildStockMovementTable(*db, in, meanwhile).state, State::Done);
    ASSERT_FALSE(seen.empty());
    for (const auto& rows : seen) EXPECT_EQ(rows, (std::vector<std::string>{"11|4", "12|2"}));
    EXPECT_EQ(otherRows(), (std::vector<std::string>{"11|3", "12|5", "13|7"}));
    const std::vector<std::string> built = Rows(kTable);

    seen.clear();
    ASSERT_EQ(
        RefreshStockMovementPeriod(*db, QDate(2012, 1, 8), QDate(2012, 1, 11), meanwhile).state,
        State::Done);
    ASSERT_FALSE(seen.empty());
    for (const auto& rows : seen)
        EXPECT_EQ(rows, (std::vector<std::string>{"11|3", "12|5", "13|7"}));
    EXPECT_NE(Rows(kTable), built);
    EXPECT_EQ(Rows("select count(*) from Supplier where SupplierName = 'Sara''s'"),
              (std::vector<std::string>{std::to_string(saves)}));
    EXPECT_GT(saves, 0);
    sqlite3_close(other);
}

// One build or refresh at a time on a shop: a second station is told who is
// running one and changes nothing; afterwards it runs.
TEST_F(StockMovement, ASecondStationIsToldWhoIsBuilding) {
    Build(Input("1"));
    const std::vector<std::string> table = Rows(kTable), bars = Rows("select * from BARS2");
    sql::SqliteConnection first(db->Properties(), db->FilePath());
    first.Open();
    {
        const sql::Connection::LockTry held = first.TryLock("stock movement", "OFFICE1 (user Ali)");
        ASSERT_TRUE(held.hold);
        const std::string busy =
            "Another computer is building or refreshing the stock movement table (OFFICE1 (user "
            "Ali)): nothing was changed here. Try again when it has finished.";
        StockMovementInput in = Input("4");
        in.holder = "OFFICE2 (user Sara)";
        StockMovementOutcome out = BuildStockMovementTable(*db, in);
        EXPECT_EQ(out.state, State::Refused);
        EXPECT_EQ(out.refusal, busy);
        in.poNoText = "  ";  // a blank box would empty both tables
        in.code = "1";
        out = BuildStockMovementTable(*db, in);
        EXPECT_EQ(out.state, State::Refused);
        out = RefreshStockMovementPeriod(*db, QDate(2012, 1, 8), QDate(2012, 1, 11), {},
                                         "OFFICE2 (user Sara)");
        EXPECT_EQ(out.state, State::Refused);
        EXPECT_EQ(out.refusal, busy);
        EXPECT_EQ(Rows(kTable), table);
        EXPECT_EQ(Rows("select * from BARS2"), bars);
    }
    // the first has finished
    EXPECT_EQ(Build(Input("4")).state, State::Done);
    EXPECT_EQ(Rows(kTable).size(), 3u);
    EXPECT_EQ(RefreshStockMovementPeriod(*db, QDate(2012, 1, 8), QDate(2012, 1, 11)).state,
              State::Done);
}

}  // namespace
