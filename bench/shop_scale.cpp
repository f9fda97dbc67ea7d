// A shop at a real shop's size: 300,000 items and 2,000,000 bill lines, in a
// new shop database (the layer's schema) and in the same tables written
// plainly for SQLite (NOCASE text, plain dates, same indexes, no triggers),
// queried by hand with kept prepared statements. Both are built once and
// kept on disk ($BENCH_CACHE, else ~/.cache/backoffice-bench), keyed by a hash
// of the schema scripts and of this generator, so a changed schema builds anew.
// Measured in alternating rounds against the plain side:
//   posting 100,000 bill lines (bound values; values written into each text;
//   with each line's stock change) -- "--posting" runs only these
//   the item list fill (300,000 rows) and its peak memory
//   a month-by-department sale query, a date-range query.
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "core/SchemaScripts.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/DataGrid.h"
#include "core/ui/WindowRoutines.h"

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 300000;
constexpr int kLines = 2000000;
constexpr int kPosting = 100000;
constexpr const char* kGenerator = "shop_scale v1";

const char* kItemList =
    "SELECT BARCODE, ItemCode, Description, Packing, COST, Price, DepartmentID FROM ITEMS";

std::string Date(int dayOfYear) {  // 2024, day 0..363
    static const int month[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0, d = dayOfYear % 364;
    while (d >= month[m]) d -= month[m++];
    char buf[32];
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", m + 1, d + 1);
    return buf;
}

std::string SchemaKey() {
    std::string all = kGenerator;
    for (const auto& f : core::ScriptsIn(std::string(BACKOFFICE_SCHEMA_DIR) + "/base"))
        all += core::ReadScriptFile(f);
    return std::to_string(std::hash<std::string>{}(all));
}

fs::path CacheDir() {
    if (const char* e = std::getenv("BENCH_CACHE")) return e;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/tmp") / ".cache" / "backoffice-bench";
}

sql::ConnectionProperties Props() {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    return p;
}

// The i-th bill line's values, the same on both sides.
struct Line {
    std::string date;
    int billNo;
    long long barcode;
    double qty, price, cost;
    int department;
};
Line LineAt(int i) {
    const int item = static_cast<int>((static_cast<long long>(i) * 7919) % kItems);
    return {Date(i / (kLines / 364 + 1)),
            i / 5,
            1000000 + item,
            1.0 + i % 3,
            10.5 + item % 200,
            8.25 + item % 150,
            1 + item % 12};
}

void BuildLayer(const std::string& path) {
    sql::SqliteConnection db(Props(), path, true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::SetUpScripts());  // the base schema only
    sql::Transaction t(db);
    for (int i = 0; i < kItems; ++i)
        db.Execute(
            "INSERT INTO ITEMS (BARCODE, ItemCode, Description, Packing, COST, Price, "
            "DepartmentID, ItemDate) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {sql::Value(std::int64_t{1000000 + i}), sql::Value("C" + std::to_string(i)),
             sql::Value("Item number " + std::to_string(i)), sql::Value("12"),
             sql::Value(8.25 + i % 150), sql::Value(10.5 + i % 200), sql::Value(1 + i % 12),
             sql::Value::Date(Date(i % 364))});
    for (int i = 0; i < kLines; ++i) {
        const Line l = LineAt(i);
        db.Execute(
            "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID, "
            "DepartmentID) VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?)",
            {sql::Value::Date(l.date), sql::Value(l.billNo), sql::Value(std::int64_t{l.barcode}),
             sql::Value(l.qty), sql::Value(l.price), sql::Value(l.cost), sql::Value(l.department)});
    }
    t.Commit();
    db.MakeSelfContained();
}

void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "");
        std::exit(1);
    }
}

void BuildPlain(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db,
         "CREATE TABLE ITEMS (BARCODE INTEGER NOT NULL PRIMARY KEY, ItemCode TEXT COLLATE NOCASE, "
         "Description TEXT "
         "COLLATE NOCASE, Packing TEXT COLLATE NOCASE, COST REAL, Price REAL, DepartmentID "
         "INTEGER, ItemDate TEXT);"
         "CREATE INDEX IX_ITEMS_Department ON ITEMS (DepartmentID);"
         "CREATE INDEX IX_ITEMS_ItemDate ON ITEMS (ItemDate);"
         "CREATE TABLE BillDetail (BillDate TEXT, BillNo INTEGER, BarCode INTEGER, Qty REAL, Price "
         "REAL, Cost REAL, "
         "ItemCode TEXT COLLATE NOCASE, Types INTEGER, CounterID INTEGER, DepartmentID INTEGER);"
         "CREATE INDEX IX_BillDetail_Date ON BillDetail (BillDate, Types);"
         "CREATE INDEX IX_BillDetail_BarCode ON BillDetail (BarCode);"
         "CREATE INDEX IX_BillDetail_Bill ON BillDetail (CounterID, BillDate, BillNo, Types);"
         "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ITEMS VALUES (?, ?, ?, '12', ?, ?, ?, ?)", -1, &st,
                       nullptr);
    for (int i = 0; i < kItems; ++i) {
        const std::string code = "C" + std::to_string(i), d = "Item number " + std::to_string(i),
                          day = Date(i % 364);
        sqlite3_bind_int64(st, 1, 1000000 + i);
        sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, d.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, 8.25 + i % 150);
        sqlite3_bind_double(st, 5, 10.5 + i % 200);
        sqlite3_bind_int(st, 6, 1 + i % 12);
        sqlite3_bind_text(st, 7, day.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO BillDetail VALUES (?, ?, ?, ?, ?, ?, NULL, 1, 1, ?)", -1,
                       &st, nullptr);
    for (int i = 0; i < kLines; ++i) {
        const Line l = LineAt(i);
        sqlite3_bind_text(st, 1, l.date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, l.billNo);
        sqlite3_bind_int64(st, 3, l.barcode);
        sqlite3_bind_double(st, 4, l.qty);
        sqlite3_bind_double(st, 5, l.price);
        sqlite3_bind_double(st, 6, l.cost);
        sqlite3_bind_int(st, 7, l.department);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The plain side's reader: a kept prepared statement, rows read into values
// as the layer's recordsets hold them.
struct Bare {
    sqlite3* db = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt*>> kept;
    sqlite3_stmt* Statement(const std::string& text) {
        for (auto& [t, st] : kept)
            if (t == text) return st;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", text.c_str(), sqlite3_errmsg(db));
            std::exit(1);
        }
        kept.emplace_back(text, st);
        return st;
    }
    size_t Query(const std::string& text) {
        sqlite3_stmt* st = Statement(text);
        const int n = sqlite3_column_count(st);
        std::vector<std::vector<sql::Value>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<sql::Value> row;
            row.reserve(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) switch (sqlite3_column_type(st, c)) {
                    case SQLITE_NULL:
                        row.emplace_back();
                        break;
                    case SQLITE_INTEGER:
                        row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st, c)));
                        break;
                    case SQLITE_FLOAT:
                        row.emplace_back(sqlite3_column_double(st, c));
                        break;
                    default:
                        row.emplace_back(std::string_view(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                            static_cast<size_t>(sqlite3_column_bytes(st, c))));
                }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        return rows.size();
    }
    // Bare stepping for a list: each column's text copied into the rows.
    size_t Fill(const std::string& text) {
        sqlite3_stmt* st = Statement(text);
        const int n = sqlite3_column_count(st);
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            row.reserve(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        return rows.size();
    }
    ~Bare() {
        for (auto& [t, st] : kept) sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }
};

// Peak memory of one item list fill in a process of its own.
int FillMemory(const std::string& shop, const std::string& plain, bool bare) {
    if (bare) {
        Bare b;
        sqlite3_open(plain.c_str(), &b.db);
        const size_t n = b.Fill(kItemList);
        std::printf("%zu %.0f\n", n, bench::PeakRssMiB());
        return 0;
    }
    sql::SqliteConnection db(Props(), shop);
    db.Open();
    ui::DataGrid grid;
    ui::FillGrid(grid, db, kItemList);
    std::printf("%d %.0f\n", grid.Rows(), bench::PeakRssMiB());
    return 0;
}

std::string MemoryOf(const std::string& self, const char* mode) {
    std::string out;
    if (FILE* p = popen((self + " " + mode).c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const auto space = out.find(' ');
    return space == std::string::npos ? "?" : out.substr(space + 1) + " MiB";
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path cache = CacheDir();
    fs::create_directories(cache);
    const std::string key = SchemaKey();
    const std::string shop = (cache / ("shop-" + key + ".sqlite")).string();
    const std::string plain = (cache / ("plain-" + key + ".sqlite")).string();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--fill-memory") return FillMemory(shop, plain, false);
    if (mode == "--fill-memory-bare") return FillMemory(shop, plain, true);
    if (mode == "--paths") {
        std::printf("%s\n%s\n", shop.c_str(), plain.c_str());
        return 0;
    }
    if (!fs::exists(shop)) {
        std::fprintf(stderr, "building %s (once)\n", shop.c_str());
        BuildLayer(shop + ".new");
        fs::rename(shop + ".new", shop);
    }
    if (!fs::exists(plain)) {
        std::fprintf(stderr, "building %s (once)\n", plain.c_str());
        fs::remove(plain + ".new");
        BuildPlain(plain + ".new");
        fs::rename(plain + ".new", plain);
    }
    if (mode == "--build") return 0;

    bench::PrintHeader();
    sql::SqliteConnection db(Props(), shop);
    db.Open();
    Bare bare;
    sqlite3_open(plain.c_str(), &bare.db);
    Exec(bare.db, "PRAGMA journal_mode=WAL");
    // the plain side's stock column (a plain schema built before it had one
    // gains it; adding a column rewrites nothing)
    if (sqlite3_exec(bare.db, "SELECT CurrentQty FROM ITEMS LIMIT 0", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        Exec(bare.db, "ALTER TABLE ITEMS ADD COLUMN CurrentQty REAL");
    const int rounds = bench::Rounds(5);

    // Posting: each round's lines are rolled back before the next side runs.
    bool layerOpen = false, bareOpen = false;
    auto rollback = [&] {
        if (layerOpen) db.RollbackTrans();
        if (bareOpen) Exec(bare.db, "ROLLBACK");
        layerOpen = bareOpen = false;
    };
    auto bareLines = [&] {
        Exec(bare.db, "BEGIN");
        bareOpen = true;
        sqlite3_stmt* st =
            bare.Statement("INSERT INTO BillDetail VALUES (?, ?, ?, ?, ?, ?, NULL, 1, 2, ?)");
        for (int i = 0; i < kPosting; ++i) {
            const Line l = LineAt(i);
            sqlite3_bind_text(st, 1, l.date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, l.billNo);
            sqlite3_bind_int64(st, 3, l.barcode);
            sqlite3_bind_double(st, 4, l.qty);
            sqlite3_bind_double(st, 5, l.price);
            sqlite3_bind_double(st, 6, l.cost);
            sqlite3_bind_int(st, 7, l.department);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
    };
    auto r = bench::Pair(
        rounds,
        [&] {
            db.BeginTrans();
            layerOpen = true;
            for (int i = 0; i < kPosting; ++i) {
                const Line l = LineAt(i);
                db.Execute(
                    "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
                    "CounterID, "
                    "DepartmentID) VALUES (?, ?, ?, ?, ?, ?, 1, 2, ?)",
                    {sql::Value::Date(l.date), sql::Value(l.billNo),
                     sql::Value(std::int64_t{l.barcode}), sql::Value(l.qty), sql::Value(l.price),
                     sql::Value(l.cost), sql::Value(l.department)});
            }
        },
        bareLines, rollback);
    rollback();
    bench::PrintRow("shop_scale", "posting 100,000 bill lines, bound values", kPosting,
                    "bare SQLite, plain schema", r);
    r = bench::Pair(
        rounds,
        [&] {
            db.BeginTrans();
            layerOpen = true;
            for (int i = 0; i < kPosting; ++i) {
                const Line l = LineAt(i);
                char text[400];
                // as the posting writes it: values in the text, the date month first
                std::snprintf(
                    text, sizeof text,
                    "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
                    "CounterID, "
                    "DepartmentID) VALUES ('%.2s/%.2s/%.4s', %d, %lld, %g, %g, %g, 1, 2, %d)",
                    l.date.c_str() + 5, l.date.c_str() + 8, l.date.c_str(), l.billNo, l.barcode,
                    l.qty, l.price, l.cost, l.department);
                db.Execute(text);
            }
        },
        bareLines, rollback);
    rollback();
    bench::PrintRow("shop_scale", "posting 100,000 bill lines, values in the text", kPosting,
                    "bare SQLite, plain schema", r);

    // The same with each line's stock change, as a posting writes it: one
    // new INSERT text and one new UPDATE text per line.
    sqlite3_stmt* bareStock =
        bare.Statement("UPDATE ITEMS SET CurrentQty = CurrentQty - ? WHERE BARCODE = ?");
    r = bench::Pair(
        rounds,
        [&] {
            db.BeginTrans();
            layerOpen = true;
            for (int i = 0; i < kPosting; ++i) {
                const Line l = LineAt(i);
                char text[400];
                std::snprintf(
                    text, sizeof text,
                    "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
                    "CounterID, "
                    "DepartmentID) VALUES ('%.2s/%.2s/%.4s', %d, %lld, %g, %g, %g, 1, 2, %d)",
                    l.date.c_str() + 5, l.date.c_str() + 8, l.date.c_str(), l.billNo, l.barcode,
                    l.qty, l.price, l.cost, l.department);
                db.Execute(text);
                std::snprintf(text, sizeof text,
                              "UPDATE ITEMS SET CurrentQty = CurrentQty - %g WHERE BARCODE = %lld",
                              l.qty, l.barcode);
                db.Execute(text);
            }
        },
        [&] {
            bareLines();
            for (int i = 0; i < kPosting; ++i) {
                const Line l = LineAt(i);
                sqlite3_bind_double(bareStock, 1, l.qty);
                sqlite3_bind_int64(bareStock, 2, l.barcode);
                sqlite3_step(bareStock);
                sqlite3_reset(bareStock);
            }
        },
        rollback);
    rollback();
    bench::PrintRow("shop_scale", "posting 100,000 lines and their stock, values in the text",
                    kPosting, "bare SQLite, plain schema", r);
    if (mode == "--posting") return 0;

    ui::DataGrid grid;
    ui::FillGrid(grid, db, kItemList);
    bare.Fill(kItemList);
    r = bench::Pair(
        rounds, [&] { ui::FillGrid(grid, db, kItemList); }, [&] { bare.Fill(kItemList); });
    bench::PrintRow("shop_scale", "item list fill (FillGrid)", kItems,
                    "bare SQLite stepping, plain schema", r);
    bench::PrintFigure("shop_scale", "item list fill, peak memory (own process)", kItems,
                       "FillGrid " + MemoryOf(argv[0], "--fill-memory") + ", bare stepping " +
                           MemoryOf(argv[0], "--fill-memory-bare"));

    const std::string monthLayer =
        "SELECT DepartmentID, YEAR(BillDate) AS Y, MONTH(BillDate) AS M, SUM(Total) AS Sale FROM "
        "BillDetail "
        "WHERE BillDate >= '01/01/2024' AND BillDate < '01/01/2025' GROUP BY DepartmentID, "
        "YEAR(BillDate), "
        "MONTH(BillDate) ORDER BY DepartmentID, Y, M";
    const std::string monthPlain =
        "SELECT DepartmentID, CAST(substr(BillDate, 1, 4) AS INTEGER) AS Y, CAST(substr(BillDate, "
        "6, 2) AS INTEGER) "
        "AS M, SUM(round(Qty * Price, 2)) AS Sale FROM BillDetail WHERE BillDate >= '2024-01-01' "
        "AND BillDate < "
        "'2025-01-01' GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
    r = bench::Pair(
        rounds, [&] { db.Execute(monthLayer); }, [&] { bare.Query(monthPlain); });
    bench::PrintRow("shop_scale", "month-by-department sale", kLines, "bare SQLite, plain schema",
                    r);

    const std::string rangeLayer =
        "SELECT BillNo, BarCode, Qty, Price, BillDate FROM BillDetail WHERE BillDate BETWEEN "
        "'03/01/2024' AND "
        "'03/07/2024' ORDER BY BillDate, BillNo";
    const std::string rangePlain =
        "SELECT BillNo, BarCode, Qty, Price, BillDate FROM BillDetail WHERE BillDate BETWEEN "
        "'2024-03-01 00:00:00' "
        "AND '2024-03-07 00:00:00' ORDER BY BillDate, BillNo";
    if (db.Execute(rangeLayer).RecordCount() != static_cast<int>(bare.Query(rangePlain))) {
        std::fprintf(stderr, "the date-range queries differ in rows\n");
        return 1;
    }
    r = bench::Pair(
        rounds, [&] { db.Execute(rangeLayer); }, [&] { bare.Query(rangePlain); });
    bench::PrintRow("shop_scale", "date-range query (a week of lines)", kLines,
                    "bare SQLite, plain schema", r);
    return 0;
}
