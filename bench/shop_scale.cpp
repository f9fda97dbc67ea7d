// Bill lines and items at four sizes: 10,000, 100,000 and 1,000,000 bill
// lines ($BENCH_SIZES) with items in proportion, then a shop's size (300,000
// items, 2,000,000 bill lines). Each size is a new shop database (the layer's
// schema) and a plain copy of its ITEMS and BillDetail tables for bare SQLite
// (bench/PlainShop.h: every column, the computed ones too, the same indexes
// and rows, NOCASE text, plain dates; the same page cache and journal mode).
// Both are built once and kept on disk ($BENCH_CACHE, else
// ~/.cache/backoffice-bench), keyed by a hash of the schema scripts and of
// this generator, so a changed schema builds anew.
// Measured in alternating rounds against bare SQLite on the plain copy:
//   posting bill lines, each round's COMMIT included (bound values; values
//   written into each text; with each line's stock change) -- "--posting"
//   runs only these
//   the item list fill and its peak memory (the shop's size), against two
//   bare sides: stepping that reads each value and keeps nothing, and
//   stepping that keeps each row as text, as the grid keeps its rows
//   a month-by-department sale query, a date-range query.
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "bench/PlainShop.h"
#include "core/SchemaScripts.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/DataGrid.h"
#include "core/ui/WindowRoutines.h"

namespace fs = std::filesystem;

namespace {

// This string is hashed into SchemaKey with the scripts, so changing it makes every cached shop
// and plain file be built anew.
constexpr const char* kGenerator = "shop_scale v2";

// The one item list text is shared by the grid fill, both bare sides and the memory child
// processes, so they all read the same columns.
const char* kItemList =
    "SELECT BARCODE, ItemCode, Description, Packing, COST, Price, DepartmentID FROM ITEMS";

struct Scale {
    int items;
    int lines;
};

// Days are counted off month by month through 2024 (February has 29): 40 leaves 9 after January,
// giving "2024-02-10 00:00:00". The % 364 wraps day 364 back to 1 January.
std::string Date(int dayOfYear) {  // 2024, day 0..363
    static const int month[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0, d = dayOfYear % 364;
    while (d >= month[m]) d -= month[m++];
    char buf[48];
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", m + 1, d + 1);
    return buf;
}

// The key is the hash of the generator name followed by the text of every base schema script, so
// an edit to any script changes every cache file name.
std::string SchemaKey() {
    std::string all = kGenerator;
    for (const auto& f : core::ScriptsIn(std::string(BACKOFFICE_SCHEMA_DIR) + "/base"))
        all += core::ReadScriptFile(f);
    return std::to_string(std::hash<std::string>{}(all));
}

// BENCH_CACHE is used as given; without it the cache is $HOME/.cache/backoffice-bench, and /tmp
// stands in for an unset HOME.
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
Line LineAt(int i, const Scale& s) {
    const int item = static_cast<int>((static_cast<long long>(i) * 7919) % s.items);
    return {Date(i / (s.lines / 364 + 1)),
            i / 5,
            1000000 + item,
            1.0 + i % 3,
            10.5 + item % 200,
            8.25 + item % 150,
            1 + item % 12};
}

// Items and bill lines go into one transaction. Every item starts with CurrentQty 100, which the
// stock rounds lower.
void BuildLayer(const std::string& path, const Scale& s) {
    sql::SqliteConnection db(Props(), path, true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::SetUpScripts());  // the base schema only
    sql::Transaction t(db);
    for (int i = 0; i < s.items; ++i)
        db.Execute(
            "INSERT INTO ITEMS (BARCODE, ItemCode, Description, Packing, COST, Price, "
            "DepartmentID, ItemDate, CurrentQty) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 100)",
            {sql::Value(std::int64_t{1000000 + i}), sql::Value("C" + std::to_string(i)),
             sql::Value("Item number " + std::to_string(i)), sql::Value("12"),
             sql::Value(8.25 + i % 150), sql::Value(10.5 + i % 200), sql::Value(1 + i % 12),
             sql::Value::Date(Date(i % 364))});
    // The built history uses CounterID 1, so the timed posting's CounterID 2 lines can be deleted
    // without touching it.
    for (int i = 0; i < s.lines; ++i) {
        const Line l = LineAt(i, s);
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

// Peak memory of one item list fill in a process of its own.
int FillMemory(const std::string& file, bool bare, bool keepText = false) {
    // The bare modes either only count the rows read or keep each row as text. Every mode prints
    // "rows MiB" on one line, which MemoryOf parses.
    if (bare) {
        bench::Bare b(file);
        const long long n =
            keepText ? static_cast<long long>(b.KeepAsText(kItemList).size()) : b.Read(kItemList);
        std::printf("%lld %.0f\n", n, bench::PeakRssMiB());
        return 0;
    }
    // The layer's mode fills a DataGrid as the program's item list does.
    sql::SqliteConnection db(Props(), file);
    db.Open();
    ui::DataGrid grid;
    ui::FillGrid(grid, db, kItemList);
    std::printf("%d %.0f\n", grid.Rows(), bench::PeakRssMiB());
    return 0;
}

// Running this same executable in a child process makes the peak resident size that of one fill
// alone. The file is quoted for the shell. Only the text after the first space is kept: "300000
// 85" becomes "85 MiB", and no output or no space gives "?".
std::string MemoryOf(const std::string& self, const char* mode, const std::string& file) {
    std::string out;
    if (FILE* p = popen((self + " " + mode + " '" + file + "'").c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const auto space = out.find(' ');
    return space == std::string::npos ? "?" : out.substr(space + 1) + " MiB";
}

struct Files {
    std::string shop, plain;
};

Files FilesOf(const Scale& s) {
    const fs::path cache = CacheDir();
    // The tag joins the schema key, item count and line count, so each size and schema has its own
    // pair of files.
    const std::string tag =
        SchemaKey() + "-" + std::to_string(s.items) + "-" + std::to_string(s.lines);
    return {(cache / ("shop-" + tag + ".sqlite")).string(),
            (cache / ("plain-" + tag + ".sqlite")).string()};
}

// Each file is built under a ".new" name and renamed only once it is complete, so an interrupted
// build never leaves a file that exists() would accept. The plain copy is read from the shop file,
// so the shop is built first.
Files Build(const Scale& s) {
    fs::create_directories(CacheDir());
    const Files f = FilesOf(s);
    if (!fs::exists(f.shop)) {
        std::fprintf(stderr, "building %s (once)\n", f.shop.c_str());
        BuildLayer(f.shop + ".new", s);
        fs::rename(f.shop + ".new", f.shop);
    }
    if (!fs::exists(f.plain)) {
        std::fprintf(stderr, "building %s (once)\n", f.plain.c_str());
        bench::CopyPlain(f.shop, f.plain + ".new", {"ITEMS", "BillDetail"});
        fs::rename(f.plain + ".new", f.plain);
    }
    return f;
}

// One size's measurements.
void Run(const Scale& s, const Files& f, bool postingOnly, bool shopSize, const char* self) {
    sql::SqliteConnection db(Props(), f.shop);
    db.Open();
    bench::Bare bare(f.plain);
    // Three rounds are asked for at a million lines and more, five below, both passed through
    // bench::Rounds.
    const int rounds = bench::Rounds(s.lines >= 1000000 ? 3 : 5);
    // Posting is capped at 100,000 lines: a 10,000-line shop posts all 10,000, and larger shops
    // post 100,000.
    const int posting = std::min(100000, s.lines);
    const std::string rows = std::to_string(s.lines) + " lines";

    // Posting: each round's lines (counter 2) are taken out again before the
    // next side runs, untimed; the stock changes stay.
    auto clear = [&] {
        // Both files are cleared together, so the two sides keep the same rows between rounds.
        db.Execute("DELETE FROM BillDetail WHERE CounterID = 2");
        bare.Exec("DELETE FROM BillDetail WHERE CounterID = 2");
    };
    const std::string bareInsert =
        "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, CounterID, "
        "DepartmentID) VALUES (?, ?, ?, ?, ?, ?, 1, 2, ?)";
    const std::string bareStock =
        "UPDATE ITEMS SET CurrentQty = CurrentQty - ?1 WHERE BARCODE = ?2";
    // One BEGIN and COMMIT per round, as the layer side's BeginTrans and CommitTrans, so both
    // times include the commit. The stock update runs only for the third comparison.
    auto bareLines = [&](bool stock) {
        bare.Exec("BEGIN");
        for (int i = 0; i < posting; ++i) {
            const Line l = LineAt(i, s);
            bare.Run(bareInsert, [&](sqlite3_stmt* st) {
                // The date is bound in the plain copy's form. SQLITE_TRANSIENT makes SQLite take
                // its own copy of the text.
                sqlite3_bind_text(st, 1, l.date.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 2, l.billNo);
                sqlite3_bind_int64(st, 3, l.barcode);
                sqlite3_bind_double(st, 4, l.qty);
                sqlite3_bind_double(st, 5, l.price);
                sqlite3_bind_double(st, 6, l.cost);
                sqlite3_bind_int(st, 7, l.department);
            });
            if (stock)
                bare.Run(bareStock, [&](sqlite3_stmt* st) {
                    sqlite3_bind_double(st, 1, l.qty);
                    sqlite3_bind_int64(st, 2, l.barcode);
                });
        }
        bare.Exec("COMMIT");
    };
    // The month-first date is cut from the ISO text by offsets: "2024-03-05 00:00:00" gives
    // '03/05/2024'. %g writes 1 and 10.5 without trailing zeros.
    auto textOf = [](const Line& l, char* text, size_t size) {
        // as the posting writes it: values in the text, the date month first
        std::snprintf(text, size,
                      "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
                      "CounterID, DepartmentID) VALUES ('%.2s/%.2s/%.4s', %d, %lld, %g, %g, %g, "
                      "1, 2, %d)",
                      l.date.c_str() + 5, l.date.c_str() + 8, l.date.c_str(), l.billNo, l.barcode,
                      l.qty, l.price, l.cost, l.department);
    };
    // The texts of the posting written before the rounds: writing them is
    // the caller's work, which the bare side does not do either.
    std::vector<std::string> lineTexts(static_cast<size_t>(posting)),
        stockTexts(static_cast<size_t>(posting));
    for (int i = 0; i < posting; ++i) {
        const Line l = LineAt(i, s);
        char text[400];
        textOf(l, text, sizeof text);
        lineTexts[static_cast<size_t>(i)] = text;
        std::snprintf(text, sizeof text,
                      "UPDATE ITEMS SET CurrentQty = CurrentQty - %g WHERE BARCODE = %lld", l.qty,
                      l.barcode);
        stockTexts[static_cast<size_t>(i)] = text;
    }
    auto r = bench::Pair(
        rounds,
        [&] {
            // The transaction is opened and committed inside the timed body, so each round's
            // COMMIT is counted.
            db.BeginTrans();
            for (int i = 0; i < posting; ++i) {
                const Line l = LineAt(i, s);
                db.Execute(
                    "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
                    "CounterID, DepartmentID) VALUES (?, ?, ?, ?, ?, ?, 1, 2, ?)",
                    {sql::Value::Date(l.date), sql::Value(l.billNo),
                     sql::Value(std::int64_t{l.barcode}), sql::Value(l.qty), sql::Value(l.price),
                     sql::Value(l.cost), sql::Value(l.department)});
            }
            db.CommitTrans();
        },
        [&] { bareLines(false); }, clear);
    bench::PrintRow(
        "shop_scale",
        "posting " + std::to_string(posting) + " bill lines, bound values, COMMIT (" + rows + ")",
        s.lines, "bare SQLite, plain schema", r);
    // The bare side is the same bound-value insert as above. Only the layer side changes, to run
    // the pre-written texts.
    r = bench::Pair(
        rounds,
        [&] {
            db.BeginTrans();
            for (int i = 0; i < posting; ++i) db.Execute(lineTexts[static_cast<size_t>(i)]);
            db.CommitTrans();
        },
        [&] { bareLines(false); }, clear);
    bench::PrintRow("shop_scale",
                    "posting " + std::to_string(posting) +
                        " bill lines, values in the text, COMMIT (" + rows + ")",
                    s.lines, "bare SQLite, plain schema", r);
    // Here each line is followed by its stock update on both sides, and the bare side uses its
    // bound-value stock statement.
    r = bench::Pair(
        rounds,
        [&] {
            db.BeginTrans();
            for (int i = 0; i < posting; ++i) {
                db.Execute(lineTexts[static_cast<size_t>(i)]);
                db.Execute(stockTexts[static_cast<size_t>(i)]);
            }
            db.CommitTrans();
        },
        [&] { bareLines(true); }, clear);
    bench::PrintRow("shop_scale",
                    "posting " + std::to_string(posting) +
                        " lines and their stock, values in the text, COMMIT (" + rows + ")",
                    s.lines, "bare SQLite, plain schema", r);
    // A last clear leaves BillDetail with the built lines only before the queries below run.
    // ITEMS' stock changes from the rounds remain.
    clear();
    // With --posting the size ends after the three posting comparisons.
    if (postingOnly) return;

    // Each side runs once untimed before the rounds, so both start the timed rounds with the item
    // list already read once.
    ui::DataGrid grid;
    ui::FillGrid(grid, db, kItemList);
    bare.Read(kItemList);
    r = bench::Pair(
        rounds, [&] { ui::FillGrid(grid, db, kItemList); }, [&] { bare.Read(kItemList); });
    bench::PrintRow("shop_scale", "item list fill (FillGrid)", s.items,
                    "bare SQLite stepping that keeps nothing, plain schema", r);
    r = bench::Pair(
        rounds, [&] { ui::FillGrid(grid, db, kItemList); },
        [&] {
            // The bare side's kept row count is checked against the grid's on every round. A
            // mismatch is only reported and the timing goes on.
            if (bare.KeepAsText(kItemList).size() != static_cast<size_t>(grid.Rows()))
                std::fprintf(stderr, "the bare side kept another number of rows\n");
        });
    bench::PrintRow("shop_scale", "item list fill (FillGrid)", s.items,
                    "bare SQLite keeping each row as text, plain schema", r);
    // Peak memory is measured only at the shop's size, each fill in a child process of its own.
    if (shopSize)
        bench::PrintFigure("shop_scale", "item list fill, peak memory (own process)", s.items,
                           "FillGrid " + MemoryOf(self, "--fill-memory", f.shop) +
                               ", bare stepping that keeps nothing " +
                               MemoryOf(self, "--fill-memory-bare", f.plain) +
                               ", bare keeping each row as text " +
                               MemoryOf(self, "--fill-memory-bare-text", f.plain));

    // The program's month query sums the computed Total; the plain copy has
    // the same computed column.
    const std::string monthLayer =
        "SELECT DepartmentID, YEAR(BillDate) AS Y, MONTH(BillDate) AS M, SUM(Total) AS Sale FROM "
        "BillDetail WHERE BillDate >= '01/01/2024' AND BillDate < '01/01/2025' GROUP BY "
        "DepartmentID, YEAR(BillDate), MONTH(BillDate) ORDER BY DepartmentID, Y, M";
    // Year and month come from the ISO text by position: "2024-03-05" gives substr(1, 4) = 2024
    // and substr(6, 2) = "03", cast to 3. GROUP BY and ORDER BY refer to columns by number.
    const std::string monthPlain =
        "SELECT DepartmentID, CAST(substr(BillDate, 1, 4) AS INTEGER) AS Y, "
        "CAST(substr(BillDate, 6, 2) AS INTEGER) AS M, SUM(Total) AS Sale FROM BillDetail "
        "WHERE BillDate >= '2024-01-01' AND BillDate < '2025-01-01' GROUP BY 1, 2, 3 ORDER BY "
        "1, 2, 3";
    r = bench::Pair(
        rounds, [&] { db.Execute(monthLayer); }, [&] { bare.Read(monthPlain); });
    bench::PrintRow("shop_scale", "month-by-department sale", s.lines, "bare SQLite, plain schema",
                    r);

    const std::string rangeLayer =
        "SELECT BillNo, BarCode, Qty, Price, BillDate FROM BillDetail WHERE BillDate BETWEEN "
        "'03/01/2024' AND '03/07/2024' ORDER BY BillDate, BillNo";
    const std::string rangePlain =
        "SELECT BillNo, BarCode, Qty, Price, BillDate FROM BillDetail WHERE BillDate BETWEEN "
        "'2024-03-01 00:00:00' AND '2024-03-07 00:00:00' ORDER BY BillDate, BillNo";
    // Both date-range queries must return the same number of rows before they are timed; otherwise
    // the run stops with status 1.
    if (db.Execute(rangeLayer).RecordCount() != static_cast<int>(bare.Read(rangePlain))) {
        std::fprintf(stderr, "the date-range queries differ in rows\n");
        std::exit(1);
    }
    r = bench::Pair(
        rounds, [&] { db.Execute(rangeLayer); }, [&] { bare.Read(rangePlain); });
    bench::PrintRow("shop_scale", "date-range query (a week of lines)", s.lines,
                    "bare SQLite, plain schema", r);
}

}  // namespace

// The child modes are checked first, so a memory child only opens its file and fills. The
// QApplication is made before them because the DataGrid needs one.
int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--fill-memory" && argc > 2) return FillMemory(argv[2], false);
    if (mode == "--fill-memory-bare" && argc > 2) return FillMemory(argv[2], true);
    if (mode == "--fill-memory-bare-text" && argc > 2) return FillMemory(argv[2], true, true);
    const Scale shop{300000, 2000000};
    // --paths prints the shop-size cache paths without building anything. --build builds that
    // size's two files and exits.
    if (mode == "--paths") {
        const Files f = FilesOf(shop);
        std::printf("%s\n%s\n", f.shop.c_str(), f.plain.c_str());
        return 0;
    }
    if (mode == "--build") {
        Build(shop);
        return 0;
    }
    bench::PrintHeader();
    for (int lines : bench::Sizes()) {
        // Items are 3/20 of the lines, kept within 1,000 to 300,000: 10,000 lines give 1,500 items
        // and 1,000,000 lines give 150,000.
        const Scale s{std::min(300000, std::max(1000, lines * 3 / 20)), lines};
        Run(s, Build(s), mode == "--posting", false, argv[0]);
    }
    // Setting BENCH_NO_SHOP skips the shop's size, which is the only run that passes shopSize and
    // so measures memory.
    if (std::getenv("BENCH_NO_SHOP") == nullptr)
        Run(shop, Build(shop), mode == "--posting", true, argv[0]);
    return 0;
}
