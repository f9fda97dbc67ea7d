// The program's own writers over a year of a grown shop: 300,000 items in
// 40 departments, 2,000,000 bill lines, 500,000 goods-received lines and a
// stock ledger of 2,500,000 rows ($BENCH_ITEMS, $BENCH_LINES scale it), built
// on a temporary file with one bulk insert per table (the build time is
// printed). Each is measured in alternating rounds against bare SQLite
// doing the same work on the connection's own handle (the same file, page
// cache and journal), and by how long it holds the shop's write lock, which
// a save in any other window or on another computer waits for:
//   the bill profit report's margin pass (rules::orders::
//     UpdateDepartmentMargins): the year's lines summed per department
//     through the profit view, the margins written; bare: the same sums
//     and the same updates in one transaction;
//   the Department Wise stock list's quantity refresh (rules::orders::
//     RefreshPurchaseSaleQty over every department): the ledger summed per
//     item and type, the items' bought and sold quantities that moved
//     written; bare: the same sum and every quantity's update, prepared
//     once, in one transaction (its length printed too); with the stored
//     quantities as the last refresh left them, one item in fifty moved,
//     and every one moved;
//   "Calculate Percentage" as the purchase report window runs it (rules::
//     reports::MakePercentage on a worker's private copy of the table, then
//     KeepTables), and as it ran before (CalculatePercentage, all in one
//     transaction); bare: the year's purchases, opening and closing
//     documents and net sales summed per department, the table written in
//     one transaction.
// Each bare side is first checked to leave the figures the program leaves.
// While the program's writer runs, another connection keeps saving (a
// supplier's row written back as it is, in a transaction of its own, every
// 25 ms, as a window's Save): the longest one of those saves took, its wait
// for the write lock and its commit included, is the figure the office
// feels. Its commits also make the writer compare what it writes with what
// it read, as on a busy shop.
// $BENCH_WRITERS ("margin,stock,percentage") runs some of them.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "bench/LockClock.h"
#include "core/SchemaScripts.h"
#include "core/sql/Connection.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/DepartmentReports.h"
#include "rules/OrderAnalysis.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDepartments = 40;

void Must(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n  in: %.300s\n", err ? err : "?", sql.c_str());
        std::exit(1);
    }
}

// Steps a query through, reading every value, and gives its rows as
// numbers.
std::vector<std::vector<double>> Read(sqlite3* db, const std::string& sql) {
    std::vector<std::vector<double>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n  in: %.300s\n", sqlite3_errmsg(db), sql.c_str());
        std::exit(1);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<double> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row.push_back(sqlite3_column_double(st, i));
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

// A query's rows as text, each value to two decimals: what a side left.
std::string Figures(sqlite3* db, const std::string& sql) {
    std::string out;
    char buf[64];
    for (const std::vector<double>& row : Read(db, sql)) {
        for (double v : row) {
            std::snprintf(buf, sizeof buf, "%.2f|", v);
            out += buf;
        }
        out += "\n";
    }
    return out;
}

// The day of the year (0..363) of 2024 as the layer stores a date.
const char* kDayOfYear =
    "strftime('%Y-%m-%d 00:00:00', '2024-01-01', '+' || (%N% % 364) || ' days')";

std::string DayOf(const std::string& n) {
    std::string t = kDayOfYear;
    t.replace(t.find("%N%"), 3, n);
    return t;
}

void BuildShop(sqlite3* db, int items, int lines) {
    Must(db, "BEGIN");
    Must(db,
         "WITH RECURSIVE d(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM d WHERE k < " +
             std::to_string(kDepartments) +
             ") INSERT INTO Department (DepartmentID, DepartmentName, Status, BranchID, Margin, "
             "DDiscount, Types) SELECT k, 'Department ' || k, 1, 1, 10, 0, 1 + k % 4 FROM d");
    Must(db,
         "INSERT INTO Category (CategoryID, CategoryName, DepartmentID) SELECT 1, 'Category', "
         "DepartmentID FROM Department");
    Must(db,
         "INSERT INTO Sections (DepartmentID, CategoryID, SectionID, SectionName) SELECT "
         "DepartmentID, 1, 1, 'Section' FROM Department");
    Must(db, "INSERT INTO Supplier (SupplierID, SupplierName) VALUES (4, 'Acme')");
    Must(db,
         "WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < " +
             std::to_string(items - 1) +
             ") INSERT INTO ITEMS (BARCODE, ItemCode, Description, LongDescription, Packing, "
             "COST, Price, DepartmentID, CategoryID, SectionID, ItemDate, PurchaseQty, SaleQty) "
             "SELECT 1000000 + k, '--', 'Item ' || k, '.', '1', 8.25 + k % 150, 10.5 + k % 200, "
             "1 + k % " +
             std::to_string(kDepartments) + ", 1, 1, '2023-12-01 00:00:00', 0, 0 FROM i");
    // A year of bill lines of every bill type (0 to 7), 20 lines a bill.
    Must(db,
         "WITH RECURSIVE l(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM l WHERE k < " +
             std::to_string(lines - 1) +
             ") INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
             "Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount) SELECT " +
             DayOf("k * 364 / " + std::to_string(lines)) + ", k / 20, 1000000 + (k * 7919) % " +
             std::to_string(items) +
             ", CASE WHEN k % 8 = 3 THEN -1 ELSE 1 + k % 3 END, 10.5 + k % 200, 8.25 + k % 150, "
             "'--', k % 8, 7, 1, 1 + k % 4, 1, 10.5 + k % 200, CASE WHEN k % 10 = 0 THEN 5 ELSE "
             "0 END FROM l");
    // Goods received: a document of 25 lines for every 100 bill lines;
    // every 50th an opening stock (4), every 51st a closing one (5).
    const int documents = std::max(1, lines / 100);
    Must(db, "WITH RECURSIVE g(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM g WHERE k < " +
                 std::to_string(documents) +
                 ") INSERT INTO Purchase (GrnNo, GrnDate, PoDate, EntryDate, SupplierId, Types, G, "
                 "PoNO) SELECT k, " +
                 DayOf("k * 364 / " + std::to_string(documents)) + ", " +
                 DayOf("k * 364 / " + std::to_string(documents)) + ", " +
                 DayOf("k * 364 / " + std::to_string(documents)) +
                 ", 4, CASE WHEN k % 50 = 0 THEN 4 WHEN k % 51 = 0 THEN 5 ELSE 1 END, k, k FROM g");
    Must(db, "WITH RECURSIVE l(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM l WHERE k < " +
                 std::to_string(documents * 25 - 1) +
                 ") INSERT INTO PurchaseDetail (GrnNo, BarCode, DNetTotal, Qty, AcceptQty, Cost, "
                 "types, R) SELECT 1 + k / 25, 1000000 + (k * 104729) % " +
                 std::to_string(items) +
                 ", (8.25 + k % 150) * 12, 12, 12, 8.25 + k % 150, CASE WHEN (1 + k / 25) % 50 = 0 "
                 "THEN 4 WHEN (1 + k / 25) % 51 = 0 THEN 5 ELSE 1 END, 1 FROM l");
    // The stock ledger: a sale row (7) for every bill line, a bought row (1)
    // for every goods-received line.
    Must(db,
         "INSERT INTO StockDetail (sDate, BarCode, fQty, Types, Post) SELECT BillDate, BarCode, "
         "-Qty, 7, 1 FROM BillDetail");
    Must(db,
         "INSERT INTO StockDetail (sDate, BarCode, fQty, Types, Post) SELECT p.GrnDate, "
         "d.BarCode, d.Qty, 1, 1 FROM PurchaseDetail d JOIN Purchase p ON p.GrnNo = d.GrnNo");
    Must(db, "COMMIT");
    Must(db, "ANALYZE");
}

// A save in another window while a writer runs: a connection of its own
// that saves every 25 ms from Start to Stop, which gives the longest a save
// took.
class Saver {
  public:
    Saver(const sql::ConnectionProperties& props, const std::string& file) : c_(props, file) {
        c_.Open();
        sqlite3_busy_timeout(c_.Handle(), 120000);
    }
    void Start() {
        stop_ = false;
        longest_ = 0;
        thread_ = std::thread([this] {
            while (!stop_) {
                const auto from = std::chrono::steady_clock::now();
                char* err = nullptr;
                if (sqlite3_exec(c_.Handle(),
                                 "BEGIN IMMEDIATE; UPDATE Supplier SET Phone = Phone WHERE "
                                 "SupplierID = 4; COMMIT;",
                                 nullptr, nullptr, &err) != SQLITE_OK) {
                    std::fprintf(stderr, "the save failed: %s\n", err ? err : "?");
                    sqlite3_free(err);
                    sqlite3_exec(c_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
                }
                longest_ = std::max(
                    longest_,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        });
    }
    // The longest save since Start, in seconds.
    double Stop() {
        stop_ = true;
        thread_.join();
        return longest_;
    }

  private:
    sql::SqliteConnection c_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    double longest_ = 0;
};

// Whether $BENCH_WRITERS ("margin,stock,percentage") names the writer;
// every writer when it is not set.
bool Wanted(const std::string& writer) {
    const char* e = std::getenv("BENCH_WRITERS");
    return !e || ("," + std::string(e) + ",").find("," + writer + ",") != std::string::npos;
}

}  // namespace

int main() {
    const int items = bench::Count("BENCH_ITEMS", 300000);
    const int lines = bench::Count("BENCH_LINES", 2000000);
    const fs::path file =
        fs::temp_directory_path() / ("own_writers_" + std::to_string(getpid()) + ".sqlite");
    sql::ConnectionProperties props;
    props.InitialCatalog = "Shop";
    sql::SqliteConnection db(props, file.string(), true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::setup::RunAllSetupScriptsForNewDatabase);
    sqlite3* raw = db.Handle();
    bench::PrintHeader();
    const double built = bench::Seconds([&] { BuildShop(raw, items, lines); });
    char text[64];
    std::snprintf(text, sizeof text, "built in %.1f s", built);
    bench::PrintFigure("own_writers", "the shop, one bulk insert per table", lines, text);
    const int rounds = bench::Rounds(3);
    Saver saver(props, file.string());

    // A writer's whole run against bare SQLite, and the write lock it holds
    // against that whole run; first, that both leave the same figures.
    auto measure = [&](const std::string& what, const std::function<void(sql::Connection&)>& run,
                       const std::function<void()>& bare, const std::string& left,
                       const std::function<void()>& setup = {}) {
        if (setup) setup();
        run(db);
        const std::string program = Figures(raw, left);
        if (setup) setup();
        bare();
        if (Figures(raw, left) != program) {
            std::fprintf(stderr, "%s: bare SQLite leaves other figures than the program:\n%s\n%s",
                         what.c_str(), program.c_str(), Figures(raw, left).c_str());
            std::exit(1);
        }
        std::vector<double> held, whole, committing, saved;
        const bench::Paired p = bench::Pair(
            rounds,
            [&] {
                bench::LockClock c(db);
                saver.Start();
                const double t = bench::Seconds([&] { run(c); });
                saved.push_back(saver.Stop());
                held.push_back(c.held);
                whole.push_back(t);
                committing.push_back(c.committing);
            },
            bare, setup);
        bench::PrintRow("own_writers", what + ": whole run", lines, "bare SQLite, same work", p);
        std::vector<double> share;
        for (size_t i = 0; i < held.size(); ++i)
            share.push_back(whole[i] > 0 ? held[i] / whole[i] : 0);
        bench::Paired h;
        h.ratio = bench::Median(share);
        h.low = *std::min_element(share.begin(), share.end());
        h.high = *std::max_element(share.begin(), share.end());
        h.secondsA = bench::Median(held);
        h.secondsB = bench::Median(whole);
        bench::PrintRow("own_writers", what + ": write lock held", lines, "its whole run", h);
        char split[160];
        std::snprintf(split, sizeof split, "of the lock, the commit %.0f ms (median)",
                      bench::Median(committing) * 1e3);
        bench::PrintFigure("own_writers", what, lines, split);
        std::snprintf(split, sizeof split,
                      "a save meanwhile took at most %.0f ms (median of the rounds; %.0f..%.0f)",
                      bench::Median(saved) * 1e3,
                      *std::min_element(saved.begin(), saved.end()) * 1e3,
                      *std::max_element(saved.begin(), saved.end()) * 1e3);
        bench::PrintFigure("own_writers", what, lines, split);
    };

    // ---- The margin pass ----
    rules::orders::SaleStockBoxes year;
    year.from = QDate(2024, 1, 1);
    year.to = QDate(2024, 12, 31);
    if (Wanted("margin"))
        measure(
            "margin pass",
            [&](sql::Connection& c) { rules::orders::UpdateDepartmentMargins(c, year); },
            [&] {
                const auto sums = Read(
                    raw,
                    "SELECT DepartmentId, SUM(Cost), SUM(Total), SUM(Profit), DepartmentName FROM "
                    "BillDetailProfit WHERE Barcode NOT IN (SELECT Barcode FROM DotDepartment) AND "
                    "BillDate >= '2024-01-01 00:00:00' AND BillDate <= '2024-12-31 00:00:00' AND "
                    "Description NOT LIKE '%..' GROUP BY DepartmentId, DepartmentName");
                Must(raw, "BEGIN IMMEDIATE");
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(raw, "UPDATE Department SET Margin=? WHERE DepartmentID=?", -1,
                                   &st, nullptr);
                for (const std::vector<double>& r : sums) {
                    const double cost = r[1], profit = r[3];
                    sqlite3_bind_double(
                        st, 1,
                        cost == 0
                            ? 0
                            : std::nearbyint(std::nearbyint(profit * 100 / cost * 100) / 100));
                    sqlite3_bind_double(st, 2, r[0]);
                    sqlite3_step(st);
                    sqlite3_reset(st);
                }
                sqlite3_finalize(st);
                Must(raw, "COMMIT");
            },
            "SELECT DepartmentID, Margin FROM Department ORDER BY 1");

    // ---- The stock list's quantity refresh ----
    std::string all;
    for (int d = 1; d <= kDepartments; ++d) all += (d > 1 ? "," : "") + std::to_string(d);
    rules::orders::SaleStockBoxes departments;
    departments.departmentList = all;
    const rules::orders::StockListPlan plan =
        rules::orders::PlanStockList(rules::orders::kDepartmentStock, departments);
    // Bare's write transaction, timed: the least the updates alone hold the
    // lock for on this file.
    std::vector<double> bareHeld;
    const auto bareRefresh = [&] {
        sqlite3_stmt* sum = nullptr;
        sqlite3_prepare_v2(raw,
                           ("SELECT BarCode, SUM(fQty), Types FROM StockDetail WHERE barcode "
                            "IN (SELECT barcode FROM Items WHERE Departmentid IN (" +
                            all + ")) GROUP BY BarCode, Types ORDER BY BarCode")
                               .c_str(),
                           -1, &sum, nullptr);
        struct Write {
            sqlite3_int64 barcode;
            double qty;
            bool bought;
        };
        std::vector<Write> writes;
        while (sqlite3_step(sum) == SQLITE_ROW) {
            const int types = sqlite3_column_int(sum, 2);
            if (types == 1 || types == 7)
                writes.push_back({sqlite3_column_int64(sum, 0),
                                  sqlite3_column_double(sum, 1) * (types == 7 ? -1 : 1),
                                  types == 1});
        }
        sqlite3_finalize(sum);
        const auto from = std::chrono::steady_clock::now();
        Must(raw, "BEGIN IMMEDIATE");
        sqlite3_stmt* bought = nullptr;
        sqlite3_stmt* sold = nullptr;
        sqlite3_prepare_v2(raw, "UPDATE Items SET PurchaseQty=? WHERE barcode=?", -1, &bought,
                           nullptr);
        sqlite3_prepare_v2(raw, "UPDATE Items SET SaleQty=? WHERE barcode=?", -1, &sold, nullptr);
        for (const Write& w : writes) {
            sqlite3_stmt* st = w.bought ? bought : sold;
            sqlite3_bind_double(st, 1, w.qty);
            sqlite3_bind_int64(st, 2, w.barcode);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(bought);
        sqlite3_finalize(sold);
        Must(raw, "COMMIT");
        bareHeld.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    };
    // The refresh writes only the quantities that moved since the last one;
    // bare SQLite writes every quantity each time, as the refresh did. Three
    // shops of stored quantities: as the last refresh left them, one item in
    // fifty moved (a few days' sales), and every one moved (the first
    // refresh, or a list over another period).
    const struct {
        const char* what;
        const char* moved;  // the statement that moves them, untimed
    } stockCases[] = {
        {"stock list refresh", nullptr},
        {"stock list refresh, one item in fifty moved",
         "UPDATE Items SET SaleQty = SaleQty + 1 WHERE barcode % 50 = 0"},
        {"stock list refresh, every quantity moved", "UPDATE Items SET PurchaseQty=0, SaleQty=0"},
    };
    for (const auto& sc : stockCases) {
        if (!Wanted("stock")) break;
        bareHeld.clear();
        measure(
            sc.what,
            [&](sql::Connection& c) {
                rules::orders::RefreshPurchaseSaleQty(c, plan.refresh, plan.refreshItems);
            },
            bareRefresh,
            "SELECT sum(PurchaseQty), sum(SaleQty), count(*) FROM Items WHERE PurchaseQty <> 0 "
            "OR SaleQty <> 0",
            sc.moved ? std::function<void()>([&] { Must(raw, sc.moved); })
                     : std::function<void()>());
        char held[64];
        std::snprintf(held, sizeof held, "bare's write transaction %.0f ms (median)",
                      bench::Median(bareHeld) * 1e3);
        bench::PrintFigure("own_writers", sc.what, lines, held);
    }

    // ---- Calculate Percentage ----
    rules::reports::DepartmentBoxes boxes;
    boxes.from = QDate(2024, 1, 1);
    boxes.to = QDate(2024, 12, 31);
    boxes.allSuppliers = true;
    boxes.allDepartments = true;
    const std::string kPercentageLeft =
        "SELECT DepartmentID, CashSale, CreditSale, CrBiills, ReturnSale, TNetSale FROM "
        "DepartmentNetPurchaseSale ORDER BY 1";
    const auto barePercentage = [&] {
        const char* period = " BETWEEN '2024-01-01 00:00:00' AND '2024-12-31 00:00:00' ";
        std::vector<std::vector<std::vector<double>>> sums;
        for (int types : {1, 4, 5})
            sums.push_back(Read(raw,
                                "SELECT DepartmentID, ROUND(SUM(NetTotal), 0) FROM "
                                "DepartmentPurChase WHERE types=" +
                                    std::to_string(types) + " AND GrnDate" + period +
                                    "GROUP BY DepartmentID"));
        sums.push_back(Read(raw, std::string("SELECT ITEMS.DepartmentID, SUM(BillDetail.gTotal) "
                                             "FROM BillDetail JOIN ITEMS ON BillDetail.BarCode = "
                                             "ITEMS.BARCODE WHERE BillDetail.Types IN (0, 1, 2, "
                                             "3, 4, 6) AND BillDate") +
                                     period + "GROUP BY ITEMS.DepartmentID"));
        std::vector<double> figures(static_cast<size_t>(kDepartments + 1) * 4, 0);
        for (size_t s = 0; s < sums.size(); ++s)
            for (const std::vector<double>& r : sums[s])
                if (r[0] >= 1 && r[0] <= kDepartments)
                    figures[static_cast<size_t>(r[0]) * 4 + s] = r[1];
        Must(raw, "BEGIN IMMEDIATE");
        Must(raw, "DELETE FROM DepartmentNetPurchaseSale");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO DepartmentNetPurchaseSale (DepartmentID, DepartmentName, "
                           "CashSale, CreditSale, CrBiills, ReturnSale, PerDay, TNetSale, Types, "
                           "Discount) SELECT DepartmentID, DepartmentName, ?, ?, ?, ?, ?, ?, "
                           "Types, 0 FROM Department WHERE DepartmentID=?",
                           -1, &st, nullptr);
        for (int d = 1; d <= kDepartments; ++d) {
            const double* f = &figures[static_cast<size_t>(d) * 4];
            const double cost = f[0] + f[1] + f[2];
            sqlite3_bind_double(st, 1, f[0]);
            sqlite3_bind_double(st, 2, f[1]);
            sqlite3_bind_double(st, 3, f[3]);
            sqlite3_bind_double(st, 4, f[2]);
            sqlite3_bind_double(st, 5, cost > 0 ? (f[3] - cost) * 100 / cost : 0);
            sqlite3_bind_double(st, 6, cost);
            sqlite3_bind_int(st, 7, d);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Read(raw, "SELECT sum(CashSale), sum(CrBiills) FROM DepartmentNetPurchaseSale");
        Must(raw, "COMMIT");
    };
    if (Wanted("percentage"))
        measure(
            "Calculate Percentage off the window's thread",
            [&](sql::Connection& c) {
                std::unique_ptr<sql::Connection> worker = c.NewBulkWorker();
                if (!worker) {
                    std::fprintf(stderr, "no worker connection\n");
                    std::exit(1);
                }
                rules::reports::DepartmentFilters f;
                const rules::reports::PercentTotals t =
                    rules::reports::MakePercentage(*worker, boxes, f, sql::RunWatch(), true);
                worker.reset();
                rules::reports::KeepTables(c, t.tables);
            },
            barePercentage, kPercentageLeft);
    if (Wanted("percentage"))
        measure(
            "Calculate Percentage as it ran before",
            [&](sql::Connection& c) {
                rules::reports::DepartmentFilters f;
                rules::reports::CalculatePercentage(c, boxes, f);
            },
            barePercentage, kPercentageLeft);

    db.Close();
    std::error_code ec;
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext, ec);
    return 0;
}
