// The day closing's rebuild of the stock ledger at a shop's size: a year of
// bill lines (2,000,000, $BENCH_LINES) over 300,000 items in twelve
// departments, one of them a dot department, in a shop database made with
// the set-up scripts. Built once and kept on disk ($BENCH_CACHE, else
// ~/.cache/backoffice-bench), keyed by a hash of the schema and of this
// generator.
// Measured in alternating rounds on the same file and connection, against
// raw SQLite text run on the connection's own handle (no dialect, no
// transaction object): per month of the year, the DELETE of the month's sale
// rows and the aggregate INSERT ... SELECT that writes them again.
//   "sale rows of a year": rules::stock::RebuildSales per month
//   "Sale month, pack lines and notes": rules::stock::RebuildSaleMonth per
//   month (the pack-line conversion and the empty-value notes besides)
#include <sqlite3.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "bench/ShopCache.h"
#include "core/SchemaScripts.h"
#include "core/sql/Connection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/StockLedger.h"
#include "rules/StockRebuild.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGenerator = "ledger_rebuild v1";

std::string Date(int dayOfYear) {  // 2024, day 0..363
    static const int month[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0, d = dayOfYear % 364;
    while (d >= month[m]) d -= month[m++];
    char buf[48];
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", m + 1, d + 1);
    return buf;
}

std::string MonthStart(int month) {  // 1..13
    char buf[32];
    if (month == 13)
        std::snprintf(buf, sizeof buf, "2025-01-01 00:00:00");
    else
        std::snprintf(buf, sizeof buf, "2024-%02d-01 00:00:00", month);
    return buf;
}

sql::ConnectionProperties Props() {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    return p;
}

std::string CacheFile(int items, int lines) {
    return bench::CachedShopFile(kGenerator,
                                 "ledger-" + std::to_string(items) + "-" + std::to_string(lines));
}

void Build(const std::string& path, int items, int lines) {
    sql::SqliteConnection db(Props(), path, true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::setup::RunAllSetupScriptsForNewDatabase);
    sql::Transaction t(db);
    for (int d = 1; d <= 12; ++d)
        db.Execute(
            "INSERT INTO Department (DepartmentID, DepartmentName, BranchID, Types) VALUES (?, ?, "
            "1, ?)",
            {sql::Value(d),
             sql::Value(d == 12 ? std::string("Bakery.") : "Department " + std::to_string(d)),
             sql::Value(d)});
    for (int i = 0; i < items; ++i)
        db.Execute(
            "INSERT INTO ITEMS (BARCODE, ItemCode, Description, COST, Price, DepartmentID) "
            "VALUES (?, '--', ?, ?, ?, ?)",
            {sql::Value(std::int64_t{1000000 + i}), sql::Value("Item number " + std::to_string(i)),
             sql::Value(8.25 + i % 150), sql::Value(10.5 + i % 200), sql::Value(1 + i % 12)});
    for (int i = 0; i < lines; ++i) {
        const int item = static_cast<int>((static_cast<long long>(i) * 7919) % items);
        // a return now and then; cash, card and credit bills
        const int types = i % 50 == 0 ? 0 : 1 + i % 3;
        const double qty = (types == 0 ? -1.0 : 1.0) * (1 + i % 3);
        db.Execute(
            "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID, iDiscount, DepartmentID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {sql::Value::Date(Date(i / (lines / 364 + 1))), sql::Value(i / 5),
             sql::Value(std::int64_t{1000000 + item}), sql::Value(qty),
             sql::Value(10.5 + item % 200), sql::Value(8.25 + item % 150), sql::Value(types),
             sql::Value(1 + i % 4), sql::Value(i % 7 == 0 ? 5.0 : 0.0), sql::Value(1 + item % 12)});
    }
    t.Commit();
    db.MakeSelfContained();
}

void Raw(sqlite3* db, const std::string& text) {
    char* err = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), err ? err : "");
        std::exit(1);
    }
}

// The raw work of one month: its sale rows deleted and written again.
void RawMonth(sqlite3* db, int month) {
    const std::string from = "'" + MonthStart(month) + "'", to = "'" + MonthStart(month + 1) + "'";
    Raw(db, "BEGIN IMMEDIATE");
    Raw(db, "DELETE FROM StockDetail WHERE Types = 7 AND sDate >= " + from + " AND sDate < " + to);
    Raw(db,
        "INSERT INTO StockDetail (SQty, SrNo, sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types, "
        "AvgSale, AvgPurchase) SELECT -SUM(ifnull(Qty, 0)), 0, BillDate, BarCode, 0, "
        "-SUM(ifnull(Qty, 0)), 0, 0, 1, 7, SUM(ifnull(gTotal, 0)) / SUM(ifnull(Qty, 0)), 0 FROM "
        "BillDetail WHERE Types >= 0 AND BillDate >= " +
            from + " AND BillDate < " + to +
            " AND BarCode NOT IN (SELECT BARCODE FROM DotDepartment) GROUP BY BillDate, BarCode "
            "HAVING round(SUM(ifnull(Qty, 0)), 3) <> 0");
    Raw(db, "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const char* e = std::getenv("BENCH_LINES");
    const int lines = e && std::atoi(e) > 0 ? std::atoi(e) : 2000000;
    const int items = std::min(300000, std::max(1000, lines * 3 / 20));
    const std::string file = CacheFile(items, lines);
    if (!fs::exists(file)) {
        std::fprintf(stderr, "building %s (once)\n", file.c_str());
        Build(file + ".new", items, lines);
        fs::rename(file + ".new", file);
    }
    sql::SqliteConnection db(Props(), file);
    db.Open();
    const int rounds = bench::Rounds(3);
    auto raw = [&] {
        for (int m = 1; m <= 12; ++m) RawMonth(db.Handle(), m);
    };
    bench::PrintHeader();
    const bench::Paired ledger = bench::Pair(
        rounds,
        [&] {
            for (int m = 1; m <= 12; ++m)
                rules::stock::RebuildSales(db, rules::stock::LedgerDays::Month(2024, m));
        },
        raw);
    bench::PrintRow("ledger_rebuild", "sale rows of a year", lines,
                    "raw INSERT ... SELECT, same file", ledger);
    const bench::Paired sale = bench::Pair(
        rounds,
        [&] {
            for (int m = 1; m <= 12; ++m) rules::stock::RebuildSaleMonth(db, {2024, m}, "");
        },
        raw);
    bench::PrintRow("ledger_rebuild", "Sale month, pack lines and notes", lines,
                    "raw INSERT ... SELECT, same file", sale);
    return 0;
}
