#pragma once
// The shop of a year's size the window benchmarks share: 300,000 items,
// 2,000,000 bill lines, 500,000 goods-received lines (25,000 notes), 400,000
// vouchers over 308 parties, 20,000 orders ($BENCH_WINDOW_SCALE divides
// every count). Made once with the set-up scripts and bulk inserts, then the
// program's start-up statements, and kept in the bench cache
// (bench/ShopCache.h). Besides it, how a benchmark catches the statements
// SQLite ran for the program, to run them bare beside it.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "app/startup/Main.h"
#include "bench/ShopCache.h"
#include "core/SchemaScripts.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace bench::year {

inline constexpr const char* kGenerator = "window_open v4";

inline int Scale() {
    const char* e = std::getenv("BENCH_WINDOW_SCALE");
    const int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : 1;
}

inline void Raw(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n  in %s\n", error ? error : "?", sql.substr(0, 300).c_str());
        sqlite3_free(error);
        std::exit(1);
    }
}

// n rows numbered 0 .. n-1 as `i`.
inline std::string Numbers(long long n) {
    return "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < " +
           std::to_string(n) + ") ";
}

// A date of 2024 from a day number 0..363.
inline std::string DayOf(const std::string& day) {
    return "strftime('%Y-%m-%d 00:00:00', '2024-01-01', '+' || ((" + day + ") % 364) || ' days')";
}

inline void BuildShop(const std::string& file, int scale) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    sql::SqliteConnection db(p, file, true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::setup::RunAllSetupScriptsForNewDatabase);
    sqlite3* h = db.Handle();
    const long long items = 300000 / scale, billLines = 2000000 / scale, grnLines = 500000 / scale,
                    vouchers = 400000 / scale, orders = 20000 / scale;
    const long long notes = grnLines / 20;
    Raw(h, "BEGIN");
    for (int d = 1; d <= 12; ++d) {
        const std::string n = std::to_string(d);
        Raw(h, "INSERT INTO Department (DepartmentID, DepartmentName, Types) VALUES (" + n +
                   ", 'Department " + n + "', 1)");
        Raw(h, "INSERT INTO Category (CategoryID, CategoryName, DepartmentID) VALUES (" + n +
                   ", 'Category " + n + "', " + n + ")");
        Raw(h, "INSERT INTO Sections (DepartmentID, CategoryID, SectionID, SectionName) VALUES (" +
                   n + ", " + n + ", " + n + ", 'Section " + n + "')");
    }
    Raw(h, Numbers(items) +
               "INSERT INTO ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
               "DepartmentID, CategoryID, SectionID, COST, Price, NetCost, Less, iDiscount, CRate, "
               "Packing, Stocked, OpeningQty, CurrentQty, ItemDate, StockDate, Closing) SELECT "
               "8960000000000 + i, '--', 'AR-' || (100000 + i), "
               "'Item ' || (i * 7919 % " +
               std::to_string(items) +
               ") || ' pack', 'x', 1 + i % 12, 1 + i % 12, 1 + i % 12, 40 + i % 900, "
               "48 + i % 900, 40 + i % 900, 0, 0, 1, '12', 1, 10, 10, '2024-01-02 00:00:00', "
               "'2024-01-02 00:00:00', 0 FROM k");
    Raw(h, Numbers(400) +
               "INSERT INTO Supplier (SupplierID, SupplierName, City, Country, PaymentBal) "
               "SELECT 1 + i, 'Supplier ' || (1 + i), 'City', 'Country', 0 FROM k");
    Raw(h, Numbers(308) +
               "INSERT INTO Parties (PCode, PNAME, Area, Dr, Cr) SELECT 1000 + i, 'Party ' || "
               "(1000 + i), 'Area ' || (i % 9), 0, 0 FROM k");
    // vouchers: one in fifty set aside (BILLNO -1)
    Raw(h, Numbers(vouchers) +
               "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
               "TransType, Store, cDates, Post, RNo) SELECT 1 + i, " +
               DayOf("i / 1100") +
               ", 'Journal Voucher', 'n', 1000 + i % 308, 1000 + (i / 308 * 7 + 3) % 308, 1 + i % "
               "997, "
               "CASE WHEN i % 50 = 0 THEN -1 ELSE 0 END, 'JV', 'Main', " +
               DayOf("i / 1100") + ", 0, 1 + i FROM k");
    // goods-received notes of twenty lines each
    Raw(h, Numbers(notes) +
               "INSERT INTO Purchase (GrnNo, GrnDate, Types, SupplierId, BillNo, PoNO, Total, "
               "NetTotal, GTotal, Discount, Post, UserName, EntryDate) SELECT 1 + i, " +
               DayOf("i * 364 / " + std::to_string(notes)) +
               ", 1, 1 + i % 400, 'B' || i, 0, 1000, 1000, 1000, 0, 1, 'Bench', " +
               DayOf("i * 364 / " + std::to_string(notes)) + " FROM k");
    Raw(h, Numbers(grnLines) +
               "INSERT INTO PurchaseDetail (GrnNo, types, R, BarCode, Qty, FreeQty, AcceptQty, "
               "RejectQty, Cost, Price, Total, Discount, TotalDiscount, DNetTotal, ItemCode, Post) "
               "SELECT 1 + i / 20, 1, i % 20, 8960000000000 + (i * 31) % " +
               std::to_string(items) + ", 2, 0, 2, 0, 40, 48, 80, 0, 80, 80, '--', 1 FROM k");
    Raw(h, Numbers(orders) +
               "INSERT INTO PoMaster (PoNo, Types, PoDate, SupplierID, Remarks, Discount) SELECT "
               "1 + i, 1, " +
               DayOf("i * 364 / " + std::to_string(orders)) + ", 1 + i % 400, '', 0 FROM k");
    Raw(h, Numbers(orders * 10) +
               "INSERT INTO PODetail (PoNo, Types, R, BarCode, Qty, FreeQty, Cost, Discount, "
               "Price, ItemCode) SELECT 1 + i / 10, 1, i % 10, 8960000000000 + (i * 17) % " +
               std::to_string(items) + ", 3, 0, 40, 0, 48, '--' FROM k");
    // bill lines: 40 a bill, 2 counters
    Raw(h, Numbers(billLines / 40) +
               "INSERT INTO BillMaster (BillNo, BillDate, CounterID, Total, Cash, Less, Types, "
               "UserName, post) SELECT 1 + i, " +
               DayOf("i * 364 / " + std::to_string(billLines / 40)) +
               ", 1 + i % 2, 100, 100, 0, 1, 'Bench', 1 FROM k");
    Raw(h, Numbers(billLines) +
               "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
               "Types, CounterID, Post, DepartmentID) SELECT " +
               DayOf("(i / 40) * 364 / " + std::to_string(billLines / 40)) +
               ", 1 + i / 40, 8960000000000 + (i * 13) % " + std::to_string(items) +
               ", 1, 48 + i % 900, 40 + i % 900, '--', 1, 1 + (i / 40) % 2, 1, 1 + i % 12 FROM k");
    Raw(h, "COMMIT");
    // what the program's start adds to a shop (its indexes among them)
    // (and no ANALYZE: the program never runs one, so a shop's plans are
    // made without statistics)
    for (const std::string& st : core::startup::StartUpStatements()) db.Execute(st);
    sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    db.Close();
}

// Every statement SQLite ran on the connection while it was caught, as it
// ran it, with its time.
struct Caught {
    std::vector<std::string> statements;
    std::vector<double> ms;
};

inline int Trace(unsigned type, void* context, void* p, void* x) {
    auto* caught = static_cast<Caught*>(context);
    if (type == SQLITE_TRACE_PROFILE) {
        auto* st = static_cast<sqlite3_stmt*>(p);
        if (sqlite3_stmt_readonly(st) == 0) return 0;
        char* sql = sqlite3_expanded_sql(st);
        caught->statements.push_back(sql ? sql : sqlite3_sql(st));
        sqlite3_free(sql);
        caught->ms.push_back(static_cast<double>(*static_cast<sqlite3_int64*>(x)) / 1e6);
    }
    return 0;
}

// The shop's file, built when it is missing.
inline std::string ShopFile() {
    namespace fs = std::filesystem;
    const int scale = Scale();
    const std::string file =
        bench::CachedShopFile(std::string(kGenerator) + "/" + std::to_string(scale),
                              "windowopen-" + std::to_string(scale));
    if (!fs::exists(file)) {
        std::fprintf(stderr, "building the shop %s\n", file.c_str());
        const std::string part = file + ".part";
        fs::remove(part);
        BuildShop(part, scale);
        fs::rename(part, file);
    }
    return file;
}

// A read-only handle on the file with the layer's runtime loaded (the
// functions and collations the statements name): bare SQLite.
inline sqlite3* BareHandle(const std::string& file) {
    sqlite3* bare = nullptr;
    sqlite3_open_v2(file.c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_enable_load_extension(bare, 1);
    char* loadError = nullptr;
    if (sqlite3_load_extension(bare, BACKOFFICE_SQLITE_EXTENSION, nullptr, &loadError) !=
        SQLITE_OK) {
        std::fprintf(stderr, "the runtime did not load: %s\n", loadError ? loadError : "?");
        std::exit(1);
    }
    return bare;
}

// Steps through every row of the statements, each field read as text: the
// rows gone through.
inline long long StepBare(sqlite3* bare, const std::vector<std::string>& statements) {
    long long rows = 0;
    for (const std::string& q : statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(bare, q.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare: %s in %s\n", sqlite3_errmsg(bare),
                         q.substr(0, 200).c_str());
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int f = 0; f < sqlite3_column_count(st); ++f) sqlite3_column_text(st, f);
            ++rows;
        }
        sqlite3_finalize(st);
    }
    return rows;
}

}  // namespace bench::year
