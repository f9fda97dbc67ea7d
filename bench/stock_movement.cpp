// The floor window's stock movement table ("Sale Stock", "All Items") at a
// shop's size: 50,000 and 300,000 items ($BENCH_SIZES), each item with two
// purchase lines and four bill lines over a year, in a shop database made
// with the set-up scripts. Built once per size and kept on disk
// ($BENCH_CACHE, else ~/.cache/backoffice-bench), keyed by a hash of the
// schema and of this generator.
//
// Measured in alternating rounds on the same file against bare SQLite (the
// layer's runtime installed for the views' functions and collations, the
// program's page cache and journal mode) running the same statements in
// SQLite's own form: the source lines and the item rows written, the five
// column updates over the purchase and sale lines, and the row numbers as
// one UPDATE ... FROM. The anchor does it as the program does, in temporary
// tables of its connection that are then put into the two work tables in
// one short write transaction; a second anchor works in the work tables
// themselves in one write transaction, as the program did before.
//
// Then the wait: another connection saves a row every 50 ms while the
// program builds the table; the longest a save waited is printed.
#include <sqlite3.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "bench/ItemCatalogue.h"
#include "bench/PlainShop.h"
#include "bench/ShopCache.h"
#include "core/SchemaScripts.h"
#include "core/sql/Connection.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/StockMovement.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGenerator = "stock_movement v1";

sql::ConnectionProperties Props() {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    return p;
}

std::string DayOf2024(int day) {  // day 0..363
    static const int month[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0, d = day % 364;
    while (d >= month[m]) d -= month[m++];
    char buf[48];
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", m + 1, d + 1);
    return buf;
}

std::string CacheFile(int items) {
    return bench::CachedShopFile(kGenerator, "stockmove-" + std::to_string(items));
}

// The catalogue with shelf rows, a purchase document per ten items (a
// receipt line and, for every fifth item, a return or a short/excess line)
// and four bill lines per item (one in ten a customer's return).
void BuildShop(const std::string& path, int items) {
    sql::SqliteConnection db(Props(), path, true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::setup::RunAllSetupScriptsForNewDatabase);
    bench::FillCatalogue(db, items);
    sql::Transaction t(db);
    db.Execute("UPDATE ITEMS SET [Row] = 1 + (BARCODE % 997)");
    db.Execute("CREATE TABLE BenchSaves (n int NULL)");
    for (int i = 0; i < items; ++i) {
        const long long barcode = bench::kFirstBarcode + i;
        const int grn = 1 + i / 10;
        const std::string day = DayOf2024((i * 13) % 364);
        if (i % 10 == 0)
            for (int types : {1, 0, 7})
                db.Execute(
                    "INSERT INTO Purchase (GrnNo, Types, GrnDate, SupplierId, UserName) VALUES "
                    "(?, ?, ?, 4, 'Bench')",
                    {grn, types, sql::Value::Date(day)});
        db.Execute(
            "INSERT INTO PurchaseDetail (GrnNo, types, R, BarCode, AcceptQty, FreeQty, Qty, "
            "DNetTotal, Cost, Price, Total) VALUES (?, 1, ?, ?, 12, 1, 12, 480, 40, 48, 480)",
            {grn, 1 + i % 10, sql::Value(static_cast<std::int64_t>(barcode))});
        if (i % 5 == 0)
            db.Execute(
                "INSERT INTO PurchaseDetail (GrnNo, types, R, BarCode, AcceptQty, FreeQty, Qty, "
                "DNetTotal, Cost, Price, Total) VALUES (?, ?, ?, ?, 2, 0, 2, 80, 40, 48, 80)",
                {grn, i % 10 == 0 ? 0 : 7, 1 + i % 10,
                 sql::Value(static_cast<std::int64_t>(barcode))});
        for (int k = 0; k < 4; ++k) {
            const int types = (i + k) % 10 == 0 ? 4 : 1 + k % 3;
            db.Execute(
                "INSERT INTO BillDetail (BillNo, BillDate, CounterID, Types, BarCode, Qty, Price, "
                "Cost, iDiscount) VALUES (?, ?, ?, ?, ?, ?, 48, 40, 0)",
                {i / 3, sql::Value::Date(DayOf2024((i * 7 + k * 91) % 364)), 1 + k, types,
                 sql::Value(static_cast<std::int64_t>(barcode)), types == 4 ? -1.0 : 1.0 + k});
        }
    }
    t.Commit();
    db.MakeSelfContained();
}

const char* const kFrom = "'2024-06-30 00:00:00'";

// The program's statements of an "All Items" build without "Amount", in
// SQLite's form, over the tables named `rows` and `bars`.
void BareFill(sqlite3* db, const std::string& rows, const std::string& bars) {
    const std::string inSet = " AND BarCode IN (SELECT DISTINCT BarCode FROM " + bars + ")";
    const std::string since = "coalesce(" + rows + ".StockDate, '1900-01-01 00:00:00')";
    auto update = [&](const char* column, const char* sum, const char* source,
                      const std::string& cond) {
        const std::string sub =
            std::string(" FROM ") + source + " WHERE BarCode = " + rows + ".BarCode " + cond + ")";
        bench::BareExec(db, "UPDATE " + rows + " SET " + column + " = (SELECT " + sum + sub +
                                " WHERE EXISTS (SELECT 1" + sub);
    };
    bench::BareExec(db, "INSERT INTO " + bars + " (Rno, BarCode) SELECT [Row], BARCODE FROM ITEMS");
    bench::BareExec(db, "INSERT INTO " + rows +
                            " (StockDate, OpenQty, Department, BarCode, "
                            "Description, PQty, PRQty, Sale, SReturn, Change) SELECT StockDate, "
                            "OpeningQty, DepartmentName, BarCode, Description, 0, 0, 0, 0, 0 FROM "
                            "ItemView WHERE 1=1" +
                            inSet);
    const std::string g = " AND (GrnDate BETWEEN " + since + " AND " + kFrom + ")" + inSet;
    update("PQty", "SUM(AcceptQty+FreeQty)", "PurchaseReport", " AND Types IN (1,9)" + g);
    update("PRQty", "-SUM(AcceptQty+FreeQty)", "PurchaseReport", " AND Types IN (0)" + g);
    update("Change", "SUM(AcceptQty+FreeQty)", "PurchaseReport", " AND Types IN (7)" + g);
    const std::string s = " AND (BillDate BETWEEN " + since + " AND " + kFrom + ")" + inSet;
    update("Sale", "SUM(Qty)", "BillDetail", " AND Types IN (1,2,3,6)" + s);
    update("SReturn", "SUM(Qty)", "BillDetail", " AND Types IN (0,4)" + s);
}

// The same statements over the two work tables in one write transaction:
// other connections' saves wait for all of it.
void BareBuildInPlace(sqlite3* db) {
    bench::BareExec(db, "BEGIN IMMEDIATE");
    bench::BareExec(db, "DELETE FROM BARS2");
    bench::BareExec(db, "DELETE FROM stockreport");
    BareFill(db, "stockreport", "BARS2");
    bench::BareExec(db,
                    "UPDATE stockreport SET Rno = l.Rno FROM (SELECT BarCode, Rno, max(rowid) "
                    "FROM BARS2 GROUP BY BarCode) AS l WHERE l.BarCode = stockreport.BarCode");
    bench::BareExec(db, "COMMIT");
}

// The program's way: the same statements over temporary tables of the
// connection (the source lines numbered in their order, indexed by
// barcode), then both work tables emptied and filled from them in one short
// write transaction.
void BareBuildAside(sqlite3* db) {
    bench::BareExec(db,
                    "CREATE TEMP TABLE StockReportWork (StockDate smalldatetime, OpenQty "
                    "numeric(18,3), Department nvarchar(50), BarCode bigint, Description "
                    "nvarchar(250), PQty numeric(18,3), PRQty numeric(18,3), Sale numeric(18,3), "
                    "SReturn numeric(18,3), Change numeric(18,3), PCost money, SPrice money, Rno "
                    "int)");
    bench::BareExec(db,
                    "CREATE TEMP TABLE Bars2Work (Seq INTEGER PRIMARY KEY AUTOINCREMENT, Rno int, "
                    "BarCode bigint)");
    bench::BareExec(db, "CREATE INDEX temp.IX_Bars2Work_BarCode ON Bars2Work (BarCode, Seq)");
    BareFill(db, "StockReportWork", "Bars2Work");
    bench::BareExec(db,
                    "UPDATE StockReportWork SET Rno = b.Rno FROM Bars2Work b WHERE b.BarCode = "
                    "StockReportWork.BarCode AND b.Seq = (SELECT max(m.Seq) FROM Bars2Work m "
                    "WHERE m.BarCode = b.BarCode)");
    const char* const columns =
        "StockDate, OpenQty, Department, BarCode, Description, PQty, PRQty, Sale, SReturn, "
        "Change, PCost, SPrice, Rno";
    bench::BareExec(db, "BEGIN IMMEDIATE");
    bench::BareExec(db, "DELETE FROM BARS2");
    bench::BareExec(db,
                    "INSERT INTO BARS2 (Rno, BarCode) SELECT Rno, BarCode FROM Bars2Work ORDER "
                    "BY Seq");
    bench::BareExec(db, "DELETE FROM stockreport");
    bench::BareExec(db, std::string("INSERT INTO stockreport (") + columns + ") SELECT " + columns +
                            " FROM StockReportWork");
    bench::BareExec(db, "COMMIT");
    bench::BareExec(db, "DROP TABLE temp.StockReportWork");
    bench::BareExec(db, "DROP TABLE temp.Bars2Work");
}

rules::stock::StockMovementInput AllItems() {
    rules::stock::StockMovementInput in;
    in.code = "4";
    in.from = QDate(2024, 6, 30);
    in.to = QDate(2024, 9, 11);
    return in;
}

// The longest time one save of another connection waited while `work` ran:
// a row written in its own write transaction every 50 ms.
double LongestSaveWait(const std::string& file, const std::function<void()>& work) {
    std::atomic<bool> done{false};
    double longest = 0;
    int saves = 0;
    std::thread saver([&] {
        sqlite3* other = bench::OpenBare(file);
        sqlite3_busy_timeout(other, 600000);
        while (!done.load()) {
            const double s = bench::Seconds([&] {
                bench::BareExec(other, "BEGIN IMMEDIATE");
                bench::BareExec(other, "INSERT INTO BenchSaves (n) VALUES (1)");
                bench::BareExec(other, "COMMIT");
            });
            longest = std::max(longest, s);
            ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        bench::BareExec(other, "DELETE FROM BenchSaves");
        sqlite3_close(other);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    work();
    done = true;
    saver.join();
    if (saves == 0) return -1;
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = {50000, 300000};
    if (std::getenv("BENCH_SIZES")) sizes = bench::Sizes();
    const int rounds = bench::Rounds(3);
    bench::PrintHeader();
    for (const int items : sizes) {
        const std::string file = CacheFile(items);
        if (!fs::exists(file)) {
            std::fprintf(stderr, "building %s (once)\n", file.c_str());
            fs::remove(file + ".new");
            BuildShop(file + ".new", items);
            fs::rename(file + ".new", file);
        }
        sql::SqliteConnection db(Props(), file);
        db.Open();
        bench::Bare bare(file);
        sql::RuntimeOptions options;
        options.catalog = "Shop";
        sql::InstallSqlServerRuntime(bare.db, options);

        // Both sides leave the same rows: checked once before timing.
        const auto built = rules::stock::BuildStockMovementTable(db, AllItems());
        const std::string rowsOf =
            "SELECT count(*), total(PQty), total(PRQty), total(Change), total(Sale), "
            "total(SReturn), total(Rno) FROM stockreport";
        auto sums = [&] {
            std::string out;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(bare.db, rowsOf.c_str(), -1, &st, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < 7; ++c)
                    out += std::to_string(sqlite3_column_double(st, c)) + " ";
            sqlite3_finalize(st);
            return out;
        };
        const std::string programSums = sums();
        BareBuildAside(bare.db);
        const std::string asideSums = sums();
        BareBuildInPlace(bare.db);
        const std::string inPlaceSums = sums();
        if (built.rows != items || programSums != asideSums || programSums != inPlaceSums) {
            std::fprintf(stderr, "the sides differ: %d rows; program %s; bare %s; in place %s\n",
                         built.rows, programSums.c_str(), asideSums.c_str(), inPlaceSums.c_str());
            return 1;
        }

        const bench::Paired p = bench::Pair(
            rounds, [&] { rules::stock::BuildStockMovementTable(db, AllItems()); },
            [&] { BareBuildAside(bare.db); });
        bench::PrintRow("stock_movement", "All Items build", items,
                        "same statements, bare SQLite, same file: temporary tables, then one "
                        "short write",
                        p);
        const bench::Paired q = bench::Pair(
            rounds, [&] { rules::stock::BuildStockMovementTable(db, AllItems()); },
            [&] { BareBuildInPlace(bare.db); });
        bench::PrintRow("stock_movement", "All Items build", items,
                        "same statements, bare SQLite, same file: in the work tables in one "
                        "write transaction (others wait)",
                        q);
        const double wait =
            LongestSaveWait(file, [&] { rules::stock::BuildStockMovementTable(db, AllItems()); });
        char text[160];
        std::snprintf(text, sizeof text, "another connection's save waited at most %.2f s", wait);
        bench::PrintFigure("stock_movement", "All Items build", items, text);
    }
    return 0;
}
