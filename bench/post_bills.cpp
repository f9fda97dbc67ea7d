// Posting and clearing a day of five counters into the office.
//
// Post: 2,000 bills of 10 lines a counter ($BENCH_SIZES, bills per counter),
// their items spread over the 300,000 items of a shop. Measured in the same
// rounds:
//  - Post into an office that holds a year of sales (the one-year shop of
//    bench_shop_scale: 300,000 items, 2,000,000 bill lines, with their bills)
//    against Post into a new office: what the office's history costs;
//  - Post into the year's office against a chunked copy in Post's own shape,
//    written by hand in plain SQL on bare SQLite (the program's page cache and
//    journal mode, no layer): per till the bills and their lines read, each
//    bill and its lines inserted with bound values under a savepoint, a commit
//    per chunk of Post's size, the marks after each commit in a till
//    transaction (no comparison, no refusal, no conversion);
//  - the same against a raw INSERT ... SELECT of the same rows: per till, the
//    till attached to the office and its unposted bills and lines of the day
//    copied and marked in one transaction, nothing done per bill.
//  Both baselines keep one office connection through the five tills and
//  write its log into the file once, at the end, as Post does.
// Clear Bill: 200 cleared bills of 10 lines a counter, on tills that keep the
// cleared bills of 30 earlier days (transferred then, and held by the office),
// against the same day on new tills and a new office; then a second Clear
// Bill of the same day (every bill already in the office) on each.
// Every side starts each round from the same files, in alternating order;
// the figures are the median ratios with their spread, and each side's rows
// are checked before its figure is printed.
//
// A save during a Post of one till's 40,000 bills of 10 lines
// ($BENCH_SAVE_WAIT_BILLS) into a new office: another connection of the
// program saves a supplier's row every 137 ms, waiting for the lock as the
// window's thread does. The longest and the median of its saves' times (its
// wait and its commit), and the run's time, with Post giving way between
// its chunks to a save that waits, against Post never giving way (as it was)
// and against the chunked copy on bare SQLite, each side in the same rounds
// in alternating order, each side's rows checked.
//
//   bench_post_bills            BENCH_SIZES (bills per counter, default 2000), BENCH_ROUNDS (3),
//                               BENCH_PARTS ("post,clear,save": the parts run, default all)

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "app/startup/Main.h"
#include "bench/BenchRounds.h"
#include "bench/LockClock.h"
#include "bench/PlainShop.h"
#include "bench/ShopCache.h"
#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/LockWait.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/BillPost.h"
#include "rules/CounterUpgrade.h"

namespace fs = std::filesystem;

namespace {

// The day after the one-year shop's year.
const QDate kDay(2025, 1, 6);
const char* const kDayStored = "2025-01-06 00:00:00";
constexpr int kCounters = 5;
constexpr int kLines = 10;
// The one-year shop's items: barcodes 1000000 on.
constexpr int kShopItems = 300000;
constexpr long long kFirstBarcode = 1000000;
constexpr int kClearedPerDay = 200;
constexpr int kEarlierDays = 30;

void Must(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        throw sql::DbError(m + " in " + sql);
    }
}

// A bare connection to a database of the program, its collations installed.
sqlite3* OpenProgramFile(const std::string& file) {
    sqlite3* db = bench::OpenBare(file);
    sql::InstallSqlServerRuntime(db, {});
    return db;
}

double Count(const std::string& file, const std::string& query) {
    sqlite3* db = OpenProgramFile(file);
    sqlite3_stmt* st = nullptr;
    double n = -1;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

void RemoveDatabase(const std::string& file) {
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(file + end);
}

// A data folder of its own: an office and the tills of counters 1 to 5.
class Shop {
  public:
    explicit Shop(const fs::path& folder, int counters = kCounters)
        : counters_(counters),
          settings_(core::Settings::Defaults(folder.string())),
          sources_(settings_.DataSourceConfig()) {
        settings_.ApplyTo(session);
        session.settings = &settings_;
    }
    std::string Office() { return sources_.DatabaseFile(core::MainProperties(session)); }
    std::string Till(int counter) {
        session.CurrentCounter = std::to_string(counter);
        session.CounterHost = settings_.CounterHostPrefix() + session.CurrentCounter;
        return sources_.DatabaseFile(core::TillProperties(session));
    }
    std::vector<std::string> Tills() {
        std::vector<std::string> out;
        for (int counter = 1; counter <= counters_; ++counter) out.push_back(Till(counter));
        return out;
    }
    std::unique_ptr<sql::Connection> Creating(const sql::ConnectionProperties& p) {
        return sources_.MakeCreating(p);
    }
    std::unique_ptr<sql::Connection> Opening(const sql::ConnectionProperties& p) {
        return sources_.Make(p);
    }
    // Every file as it is now is where each round starts.
    void KeepStart() {
        for (const std::string& f : Files())
            fs::copy_file(f, f + ".start", fs::copy_options::overwrite_existing);
    }
    void Fresh() {
        session.MainConnection.reset();
        for (const std::string& f : Files()) {
            RemoveDatabase(f);
            fs::copy_file(f + ".start", f);
        }
        session.MainConnection = sources_.Make(core::MainProperties(session));
        session.MainConnection->Open();
    }
    void Close() { session.MainConnection.reset(); }
    rules::day_closing::PostResult Post() {
        core::CounterAccess counters(session);
        return rules::day_closing::PostBills(*session.MainConnection, counters,
                                             std::string("12345").substr(0, counters_), kDay);
    }
    int Counters() const { return counters_; }
    rules::day_closing::PostResult Clear() {
        core::CounterAccess counters(session);
        return rules::day_closing::ClearBills(*session.MainConnection, counters, "12345", kDay);
    }

    core::Session session;

  private:
    int counters_;
    std::vector<std::string> Files() {
        std::vector<std::string> files = Tills();
        files.push_back(Office());
        return files;
    }
    core::Settings settings_;
    const sql::DataSources sources_;
};

// The start-up's repairs, SaleCheckTable among them.
void StartUp(sql::Connection& c) {
    for (const std::string& st : core::startup::StartUpStatements()) c.Execute(st);
}

// A new office: the schema and the set-up scripts, as a new shop has them.
void MakeNewOffice(Shop& shop) {
    auto c = shop.Creating(core::MainProperties(shop.session));
    c->Open();
    core::BuildShopSchema(*c, BACKOFFICE_SCHEMA_DIR, core::setup::RunAllSetupScriptsForNewDatabase);
    StartUp(*c);
    c->MakeSelfContained();
    c->Close();
}

// The year's office: the one-year shop (made with the base schema) with the
// set-up scripts run over it, a bill header for each of its bills, and the
// start-up's repairs.
void MakeYearOffice(Shop& shop, const std::string& yearShop) {
    const std::string office = shop.Office();
    fs::create_directories(fs::path(office).parent_path());
    fs::copy_file(yearShop, office);
    {
        sqlite3* db = OpenProgramFile(office);
        Must(db,
             "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
             "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) SELECT BillNo, BillDate, "
             "BillDate, 'Ali', CounterID, 'Morning', sum(Qty * Price), sum(Qty * Price), 0, Types, "
             "7, 1, '', 0 FROM BillDetail GROUP BY CounterID, BillDate, BillNo, Types");
        sqlite3_close(db);
    }
    auto c = shop.Opening(core::MainProperties(shop.session));
    c->Open();
    core::setup::RunAllSetupScriptsForNewDatabase(*c);
    StartUp(*c);
    c->MakeSelfContained();
    c->Close();
}

// The tills: the schema and the counter upgrade, the shop's items, and the
// day's `bills` unposted bills of 10 lines, their items spread over the
// shop's; `cleared` cleared bills of the day, and with `earlierDays` the
// cleared bills of as many days before it, transferred.
void MakeTills(Shop& shop, int bills, int cleared, int earlierDays) {
    for (int counter = 1; counter <= shop.Counters(); ++counter) {
        const std::string file = shop.Till(counter);
        fs::create_directories(fs::path(file).parent_path());
        {
            auto c = shop.Creating(core::TillProperties(shop.session));
            c->Open();
            core::RunScriptFolder(*c, std::string(BACKOFFICE_SCHEMA_DIR) + "/till");
            sql::Transaction t(*c);
            rules::day_closing::UpgradeTill(*c);
            t.Commit();
            c->MakeSelfContained();
            c->Close();
        }
        sqlite3* db = OpenProgramFile(file);
        const std::string n = std::to_string(counter);
        Must(db, "BEGIN");
        Must(db, "WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < " +
                     std::to_string(kShopItems - 1) +
                     ") INSERT INTO Items (ItemCode, BARCODE, Description, LongDescription) "
                     "SELECT '--', " +
                     std::to_string(kFirstBarcode) + " + k, 'Item', 'Item' FROM i");
        // line k of bill b: item (b * 7919 + k * 104729 + counter * 31) of the shop's
        const std::string lines =
            "WITH RECURSIVE b(no) AS (SELECT 1 UNION ALL SELECT no + 1 FROM b WHERE no < %BILLS%), "
            "l(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM l WHERE k < " +
            std::to_string(kLines - 1) +
            ") INSERT INTO %TABLE% (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
            "UserID, shiftid, CounterID, Post, cPrice, iDiscount%EXTRA%) SELECT '" +
            std::string(kDayStored) + "', no, " + std::to_string(kFirstBarcode) +
            " + (no * 7919 + k * 104729 + " + n + " * 31) % " + std::to_string(kShopItems) +
            ", 1 + k % 3, 10 + (no + k) % 37, 8 + (no + k) % 37, '--', CASE WHEN no % 50 = 0 "
            "THEN 4 WHEN no % 7 = 0 THEN 2 ELSE 1 END, 7, CASE WHEN no <= %BILLS% / 2 THEN 1 "
            "ELSE 2 END, " +
            n + ", 0, 10 + (no + k) % 37, 0%EXTRAVALUES% FROM b, l";
        const std::string headers =
            "INSERT INTO %TABLE% (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
            "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) SELECT BillNo, BillDate, "
            "'2025-01-06 10:15:00', 'Ali', CounterID, CASE WHEN shiftid = 1 THEN 'Morning' ELSE "
            "'Evening' END, sum(Qty * Price), sum(Qty * Price), 0, Types, 7, shiftid, '', 0 FROM "
            "%LINES% GROUP BY BillNo, Types";
        auto fill = [](std::string text, const std::map<std::string, std::string>& with) {
            for (const auto& [from, to] : with)
                for (size_t at = 0; (at = text.find(from, at)) != std::string::npos;
                     at += to.size())
                    text.replace(at, from.size(), to);
            return text;
        };
        if (bills > 0) {
            Must(db, fill(lines, {{"%BILLS%", std::to_string(bills)},
                                  {"%TABLE%", "BillDetail"},
                                  {"%EXTRA%", ", Saleid, Free"},
                                  {"%EXTRAVALUES%", ", '-', '-'"}}));
            Must(db, fill(headers, {{"%TABLE%", "BillMaster"}, {"%LINES%", "BillDetail"}}));
        }
        if (cleared > 0) {
            Must(db, fill(lines, {{"%BILLS%", std::to_string(cleared)},
                                  {"%TABLE%", "BillDetailClear"},
                                  {"%EXTRA%", ""},
                                  {"%EXTRAVALUES%", ""}}));
            Must(db,
                 fill(headers, {{"%TABLE%", "BillMasterClear"}, {"%LINES%", "BillDetailClear"}}));
        }
        // the earlier days: the day's cleared bills again on each, transferred
        for (int day = 1; day <= earlierDays; ++day) {
            const std::string date =
                "datetime('" + std::string(kDayStored) + "', '-" + std::to_string(day) + " days')";
            Must(db,
                 "INSERT INTO BillDetailClear (BillDate, BillNo, BarCode, Qty, Price, Cost, "
                 "ItemCode, Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount) SELECT " +
                     date +
                     ", BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, UserID, shiftid, "
                     "CounterID, 1, cPrice, iDiscount FROM BillDetailClear WHERE BillDate = '" +
                     kDayStored + "'");
            Must(db,
                 "INSERT INTO BillMasterClear (BillNo, BillDate, BillTime, UserName, CounterID, "
                 "ShiftName, Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) SELECT "
                 "BillNo, " +
                     date +
                     ", BillTime, UserName, CounterID, ShiftName, Total, Cash, Less, Types, "
                     "UserID, Shiftid, CardNo, 1 FROM BillMasterClear WHERE BillDate = '" +
                     kDayStored + "'");
        }
        Must(db, "COMMIT");
        if (earlierDays > 0) {
            // the office took those days' cleared bills then
            Must(db, "ATTACH DATABASE '" + shop.Office() + "' AS office");
            Must(db, "BEGIN");
            Must(db,
                 "INSERT INTO office.BillMasterClear (BillNo, BillDate, BillTime, UserName, "
                 "CounterID, ShiftName, Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) "
                 "SELECT BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, Total, Cash, "
                 "Less, Types, UserID, Shiftid, CardNo, 0 FROM BillMasterClear WHERE post = 1");
            Must(db,
                 "INSERT INTO office.BillDetailClear (BillDate, BillNo, BarCode, Qty, Price, "
                 "Cost, ItemCode, Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount) "
                 "SELECT BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, UserID, "
                 "shiftid, CounterID, 0, cPrice, iDiscount FROM BillDetailClear WHERE Post = 1");
            Must(db, "COMMIT");
            Must(db, "DETACH DATABASE office");
        }
        Must(db, "PRAGMA journal_mode=DELETE");
        sqlite3_close(db);
    }
    // the office's log folded into it, for the copies
    sqlite3* office = OpenProgramFile(shop.Office());
    Must(office, "PRAGMA journal_mode=DELETE");
    sqlite3_close(office);
}

// The office as both baselines keep it through a run of the five tills, as
// Post keeps its connection: one connection with the program's page cache
// and journal mode, its log written into the file once, at the end.
class BareOffice {
  public:
    explicit BareOffice(const std::string& file) : db(bench::OpenBare(file)) {
        sql::InstallSqlServerRuntime(db, {"BackOffice"});
        Must(db, "PRAGMA wal_autocheckpoint=0");
    }
    ~BareOffice() {
        sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    BareOffice(const BareOffice&) = delete;
    BareOffice& operator=(const BareOffice&) = delete;
    sqlite3* const db;
};

// The raw copy of one till: attached to the office, one transaction.
void RawCopy(sqlite3* db, const std::string& tillFile) {
    const std::string day = std::string("'") + kDayStored + "'";
    Must(db, "ATTACH DATABASE '" + tillFile + "' AS till");
    Must(db, "BEGIN");
    Must(db,
         "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
         "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) SELECT BillNo, BillDate, "
         "BillTime, UserName, CounterID, ShiftName, CASE WHEN Types IN (0, 4) THEN -Total ELSE "
         "Total END, Cash, Less, Types, UserID, ShiftID, CardNo, 0 FROM till.BillMasterpost "
         "WHERE BillDate = " +
             day);
    Must(db,
         "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
         "UserID, shiftid, CounterID, Post, cPrice, iDiscount, Saleid, Free) SELECT BillDate, "
         "BillNo, BarCode, CASE WHEN Types IN (0, 4) THEN -Qty ELSE Qty END, Price, Cost, '0', "
         "Types, UserID, ShiftID, CounterID, 0, cPrice, iDiscount, Saleid, Free FROM "
         "till.v_BillDetail WHERE Post = 0 AND BillDate = " +
             day);
    Must(db, "UPDATE till.BillMaster SET post = 1 WHERE post = 0 AND BillDate = " + day);
    Must(db, "UPDATE till.BillDetail SET Post = 1 WHERE Post = 0 AND BillDate = " + day);
    Must(db, "COMMIT");
    Must(db, "DETACH DATABASE till");
}

// A kept statement of a bare connection; throws on a fault.
sqlite3_stmt* PrepareBare(sqlite3* db, const char* text) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text, -1, &st, nullptr) != SQLITE_OK)
        throw sql::DbError(std::string(sqlite3_errmsg(db)) + " in " + text);
    return st;
}

void StepToDone(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE)
        throw sql::DbError(std::string(sqlite3_errmsg(db)) + " in " + sqlite3_sql(st));
    sqlite3_reset(st);
}

// The chunked copy of one till, written by hand in plain SQL on bare SQLite
// (two connections with the program's page cache and journal mode, the
// runtime installed only for the tables' collation): the day's unposted lines
// read at once, the bills read, each bill and its lines inserted in the office
// with bound values under a savepoint, a commit per chunk of Post's size, the
// marks after each commit in a till transaction keyed like Post's (no
// comparison, no refusal, no conversion).
void ChunkedCopyBare(sqlite3* office, const std::string& tillFile) {
    const char* day = kDayStored;
    sqlite3* till = bench::OpenBare(tillFile);
    sql::InstallSqlServerRuntime(till, {});
    sqlite3_stmt* bills = PrepareBare(
        till,
        "SELECT BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, CASE WHEN Types IN "
        "(0, 4) THEN -Total ELSE Total END, Cash, Less, Types, UserID, ShiftID, CardNo FROM "
        "BillMasterpost WHERE BillDate = ?1 ORDER BY BillNo");
    sqlite3_stmt* lines = PrepareBare(
        till,
        "SELECT BillDate, BillNo, BarCode, CASE WHEN Types IN (0, 4) THEN -Qty ELSE Qty END, "
        "Price, Cost, Types, UserID, ShiftID, CounterID, cPrice, iDiscount, Saleid, Free FROM "
        "v_BillDetail WHERE Post = 0 AND BillDate = ?1");
    sqlite3_stmt* bill = PrepareBare(
        office,
        "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
        "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 0)");
    sqlite3_stmt* line = PrepareBare(
        office,
        "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, cPrice, iDiscount, Saleid, Free) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?6, '0', ?7, ?8, ?9, ?10, 0, ?11, ?12, ?13, ?14)");
    sqlite3_stmt* markBill = PrepareBare(
        till,
        "UPDATE BillMaster SET post = 1 WHERE CounterID = ?1 AND BillNo = ?2 AND BillDate = ?3 "
        "AND Types = ?4 AND post = 0");
    sqlite3_stmt* markLines = PrepareBare(
        till,
        "UPDATE BillDetail SET Post = 1 WHERE CounterID = ?1 AND BillNo = ?2 AND BillDate = ?3 "
        "AND Types = ?4 AND Post = 0");
    using Key = std::tuple<sqlite3_int64, sqlite3_int64, sqlite3_int64>;  // counter, no, type
    auto bindKey = [&](sqlite3_stmt* st, const Key& key) {
        sqlite3_bind_int64(st, 1, std::get<0>(key));
        sqlite3_bind_int64(st, 2, std::get<1>(key));
        sqlite3_bind_text(st, 3, day, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 4, std::get<2>(key));
    };
    // the day's unposted lines, read at once, by bill
    std::map<Key, std::vector<std::vector<sqlite3_value*>>> linesOf;
    sqlite3_bind_text(lines, 1, day, -1, SQLITE_STATIC);
    while (sqlite3_step(lines) == SQLITE_ROW) {
        std::vector<sqlite3_value*> v;
        for (int c = 0; c < 14; ++c) v.push_back(sqlite3_value_dup(sqlite3_column_value(lines, c)));
        linesOf[{sqlite3_column_int64(lines, 9), sqlite3_column_int64(lines, 1),
                 sqlite3_column_int64(lines, 6)}]
            .push_back(std::move(v));
    }
    sqlite3_reset(lines);
    // A chunk: the first unposted bills of the day (the marks of the chunk
    // before took its bills out of BillMasterpost).
    for (std::vector<Key> copied;; copied.clear()) {
        Must(office, "BEGIN");
        sqlite3_bind_text(bills, 1, day, -1, SQLITE_STATIC);
        int rc = SQLITE_DONE;
        while (copied.size() < static_cast<size_t>(rules::day_closing::kBillsPerCommit) &&
               (rc = sqlite3_step(bills)) == SQLITE_ROW) {
            Must(office, "SAVEPOINT one");
            for (int c = 0; c < 13; ++c)
                sqlite3_bind_value(bill, c + 1, sqlite3_column_value(bills, c));
            StepToDone(office, bill);
            const Key key{sqlite3_column_int64(bills, 4), sqlite3_column_int64(bills, 0),
                          sqlite3_column_int64(bills, 9)};
            for (const std::vector<sqlite3_value*>& v : linesOf[key]) {
                for (int c = 0; c < 14; ++c) sqlite3_bind_value(line, c + 1, v[c]);
                StepToDone(office, line);
            }
            Must(office, "RELEASE one");
            copied.push_back(key);
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw sql::DbError(sqlite3_errmsg(till));
        sqlite3_reset(bills);
        Must(office, "COMMIT");
        if (copied.empty()) break;
        Must(till, "BEGIN");
        for (const Key& key : copied) {
            bindKey(markBill, key);
            StepToDone(till, markBill);
            bindKey(markLines, key);
            StepToDone(till, markLines);
        }
        Must(till, "COMMIT");
    }
    for (auto& [key, rows] : linesOf)
        for (auto& v : rows)
            for (sqlite3_value* value : v) sqlite3_value_free(value);
    for (sqlite3_stmt* st : {bills, lines, bill, line, markBill, markLines}) sqlite3_finalize(st);
    sqlite3_close(till);
}

// The day's lines the office holds, and those its tills hold unmarked.
struct DayRows {
    double office = 0, unmarked = 0;
};
DayRows PostedRows(Shop& shop) {
    DayRows r;
    r.office =
        Count(shop.Office(),
              std::string("select count(*) from BillDetail where BillDate='") + kDayStored + "'");
    for (const std::string& t : shop.Tills())
        r.unmarked += Count(t, "select count(*) from BillDetail where Post=0") +
                      Count(t, "select count(*) from BillMaster where post=0");
    return r;
}
DayRows ClearedRows(Shop& shop) {
    DayRows r;
    r.office =
        Count(shop.Office(), std::string("select count(*) from BillDetailClear where BillDate='") +
                                 kDayStored + "'");
    for (const std::string& t : shop.Tills())
        r.unmarked += Count(t, "select count(*) from BillDetailClear where Post=0") +
                      Count(t, "select count(*) from BillMasterClear where post=0");
    return r;
}

// ---- A save on another connection during a Post of one till's bills ----

// A save in another window or on another office computer: a connection of
// the program's own to the office, on a thread of its own, saving a
// supplier's row in a transaction every kSaveGapMs from Start to Stop. It
// waits for the lock as the window's thread does: SQLite's busy handler for
// the first 200 ms, then a try every 100 ms (the waiting box's tries). Each
// save's time from its begin to its commit is what the clerk waits.
class Saver {
  public:
    static constexpr int kSaveGapMs = 137;  // no multiple of a chunk's time
    explicit Saver(std::unique_ptr<sql::Connection> c) : c_(std::move(c)) {}
    void Start() {
        stop_ = false;
        times_.clear();
        thread_ = std::thread([this] {
            sql::SetWriteLockWait([](const sql::LockWaitRequest& r) {
                const auto from = std::chrono::steady_clock::now();
                while (!r.tryTake()) {
                    if (std::chrono::steady_clock::now() - from >=
                        std::chrono::milliseconds(r.timeoutMs))
                        return sql::LockWaitEnd::TimedOut;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                return sql::LockWaitEnd::Taken;
            });
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kSaveGapMs));
                if (stop_) break;
                const auto from = std::chrono::steady_clock::now();
                try {
                    sql::Transaction t(*c_);
                    c_->Execute("UPDATE Supplier SET Phone = Phone WHERE SupplierID = 4");
                    t.Commit();
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "the save failed: %s\n", e.what());
                    failed_ = true;
                }
                times_.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
            }
            sql::SetWriteLockWait({});
        });
    }
    // The saves' times since Start, in seconds.
    std::vector<double> Stop() {
        stop_ = true;
        thread_.join();
        return times_;
    }
    bool Failed() const { return failed_; }

  private:
    std::unique_ptr<sql::Connection> c_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::vector<double> times_;
};

// One side of the save-wait comparison: what the saves waited while it ran,
// and how long it ran.
struct SaveWaits {
    double longest = 0, median = 0, run = 0;
};

void PrintSaveWaits(const char* what, long long bills, const char* versus,
                    const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size(); ++i) ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    bench::Paired p;
    p.ratio = bench::Median(ratios);
    p.low = *std::min_element(ratios.begin(), ratios.end());
    p.high = *std::max_element(ratios.begin(), ratios.end());
    p.secondsA = bench::Median(a);
    p.secondsB = bench::Median(b);
    bench::PrintRow("post_bills", what, bills, versus, p);
}

// The saves' waits during a Post of `bills` bills of one till into a new
// office: Post as it is (it gives way between its chunks to a save that
// waits), Post as it was (never giving way), and bare SQLite's chunked copy
// of the same bills in Post's shape. Returns false when a side failed.
bool SaveWaitDuringPost(const fs::path& data, int bills, int rounds) {
    fs::remove_all(data);
    Shop shop(data / "saving", 1);
    MakeNewOffice(shop);
    {
        sqlite3* db = OpenProgramFile(shop.Office());
        Must(db, "INSERT INTO Supplier (SupplierID, SupplierName) VALUES (4, 'Acme')");
        sqlite3_close(db);
    }
    MakeTills(shop, bills, 0, 0);
    shop.KeepStart();
    const double lines = static_cast<double>(bills) * kLines;
    enum Side { GivesWay, AsBefore, Bare };
    const char* const names[] = {"Post, gives way", "Post, never giving way", "bare chunked copy"};
    std::vector<double> longest[3], median[3], run[3];
    std::string failure;
    auto side = [&](Side which) {
        shop.Fresh();
        std::unique_ptr<sql::Connection> saving = shop.Opening(core::MainProperties(shop.session));
        saving->Open();
        Saver saver(std::move(saving));
        sql::SqliteConnection::SetGiveWayMostMs(which == AsBefore ? 0 : -1);
        double ran = 0;
        saver.Start();
        if (which == Bare) {
            shop.Close();
            ran = bench::Seconds([&] {
                BareOffice office(shop.Office());
                ChunkedCopyBare(office.db, shop.Till(1));
            });
        } else {
            ran = bench::Seconds([&] {
                const rules::day_closing::PostResult r = shop.Post();
                if (!r.AllPosted() && failure.empty())
                    failure = std::string(names[which]) + ": " + r.Text();
            });
            shop.Close();
        }
        std::vector<double> times = saver.Stop();
        sql::SqliteConnection::SetGiveWayMostMs(-1);
        if (saver.Failed() && failure.empty()) failure = std::string(names[which]) + ": a save";
        const DayRows got = PostedRows(shop);
        if (failure.empty() && (got.office != lines || got.unmarked != 0))
            failure = std::string(names[which]) + ": the office holds " +
                      sql::FormatNumber(got.office) + " of " + sql::FormatNumber(lines) +
                      " lines, the till " + sql::FormatNumber(got.unmarked) + " unmarked rows";
        if (times.empty()) times.push_back(0);
        longest[which].push_back(*std::max_element(times.begin(), times.end()));
        median[which].push_back(bench::Median(times));
        run[which].push_back(ran);
    };
    for (int r = 0; r < rounds && failure.empty(); ++r) {
        if (r % 2 == 0)
            for (Side s : {GivesWay, AsBefore, Bare}) side(s);
        else
            for (Side s : {Bare, AsBefore, GivesWay}) side(s);
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "a side failed: %s\n", failure.c_str());
        return false;
    }
    PrintSaveWaits("longest wait of a save during Post of one till (gives way)", bills,
                   "the same during Post never giving way", longest[GivesWay], longest[AsBefore]);
    PrintSaveWaits("longest wait of a save during Post of one till (gives way)", bills,
                   "the same during bare SQLite's chunked copy", longest[GivesWay], longest[Bare]);
    PrintSaveWaits("median wait of a save during Post of one till (gives way)", bills,
                   "the same during Post never giving way", median[GivesWay], median[AsBefore]);
    PrintSaveWaits("median wait of a save during Post of one till (gives way)", bills,
                   "the same during bare SQLite's chunked copy", median[GivesWay], median[Bare]);
    PrintSaveWaits("Post of one till, a save every 137 ms (gives way)", bills,
                   "Post never giving way, the same saves", run[GivesWay], run[AsBefore]);
    PrintSaveWaits("Post of one till, a save every 137 ms (gives way)", bills,
                   "bare SQLite's chunked copy, the same saves", run[GivesWay], run[Bare]);
    for (Side s : {GivesWay, AsBefore, Bare}) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%s: longest wait of a save %.0f ms (rounds %.0f..%.0f), median %.0f ms",
                      names[s], bench::Median(longest[s]) * 1e3,
                      *std::min_element(longest[s].begin(), longest[s].end()) * 1e3,
                      *std::max_element(longest[s].begin(), longest[s].end()) * 1e3,
                      bench::Median(median[s]) * 1e3);
        bench::PrintFigure("post_bills", "saves during a Post of one till", bills, text);
    }
    fs::remove_all(data);
    return true;
}

// Whether $BENCH_PARTS ("post,clear,save") names the part; every part when
// it is not set.
bool Wanted(const std::string& part) {
    const char* e = std::getenv("BENCH_PARTS");
    return !e || ("," + std::string(e) + ",").find("," + part + ",") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = bench::Sizes();
    if (!std::getenv("BENCH_SIZES")) sizes = {2000};
    const int rounds = bench::Rounds(3);
    const std::vector<std::string> yearShop =
        Wanted("post") ? bench::ShopScalePaths(argv[0]) : std::vector<std::string>{""};
    if (yearShop.empty()) return 1;
    const fs::path data =
        fs::temp_directory_path() / ("bench_post_bills_" + std::to_string(::getpid()));
    bench::PrintHeader();
    std::string failure;
    auto check = [&](const std::string& side, const DayRows& got, double lines) {
        if (failure.empty() && (got.office != lines || got.unmarked != 0))
            failure = side + ": the office holds " + sql::FormatNumber(got.office) +
                      " of the day's " + sql::FormatNumber(lines) + " lines, the tills " +
                      sql::FormatNumber(got.unmarked) + " unmarked rows";
    };
    auto failed = [&] {
        if (failure.empty()) return false;
        std::fprintf(stderr, "a side failed: %s\n", failure.c_str());
        return true;
    };
    for (int bills : Wanted("post") ? sizes : std::vector<int>{}) {
        fs::remove_all(data);
        const double lines = static_cast<double>(bills) * kCounters * kLines;
        // Post: the same tills, a year's office and a new one.
        Shop year(data / "year"), fresh(data / "new");
        MakeYearOffice(year, yearShop[0]);
        MakeNewOffice(fresh);
        MakeTills(year, bills, 0, 0);
        MakeTills(fresh, bills, 0, 0);
        year.KeepStart();
        fresh.KeepStart();
        auto post = [&](Shop& shop, const char* side) {
            return [&shop, side, &failure] {
                const rules::day_closing::PostResult r = shop.Post();
                if (!r.AllPosted()) failure = std::string(side) + ": " + r.Text();
            };
        };
        // Each side once, untimed, and its rows checked.
        auto verify = [&](Shop& shop, const std::function<void()>& side, const std::string& what,
                          DayRows (*rowsOf)(Shop&), double want) {
            shop.Fresh();
            side();
            shop.Close();
            check(what, rowsOf(shop), want);
        };
        verify(year, post(year, "Post, year"), "Post into the year's office", PostedRows, lines);
        verify(fresh, post(fresh, "Post, new"), "Post into a new office", PostedRows, lines);
        if (failed()) return 1;
        const bench::Paired history = bench::Pair(
            rounds, post(year, "Post, year"), post(fresh, "Post, new"), [&] { year.Fresh(); },
            [&] { fresh.Fresh(); });
        year.Close();
        fresh.Close();
        if (failed()) return 1;
        bench::PrintRow("post_bills", "Post, 5 counters, 10 lines a bill, office with a year",
                        bills * kCounters, "Post into a new office", history);

        auto chunked = [&] {
            year.Close();
            BareOffice office(year.Office());
            for (const std::string& t : year.Tills()) ChunkedCopyBare(office.db, t);
        };
        verify(year, chunked, "the chunked copy", PostedRows, lines);
        if (failed()) return 1;
        const bench::Paired versusChunked =
            bench::Pair(rounds, post(year, "Post"), chunked, [&] { year.Fresh(); });
        year.Close();
        if (failed()) return 1;
        bench::PrintRow("post_bills", "Post, 5 counters, 10 lines a bill, office with a year",
                        bills * kCounters,
                        "chunked copy in Post's per-bill shape, plain SQL, bare SQLite",
                        versusChunked);
        auto raw = [&] {
            year.Close();
            BareOffice office(year.Office());
            for (const std::string& t : year.Tills()) RawCopy(office.db, t);
        };
        verify(year, raw, "the raw copy", PostedRows, lines);
        if (failed()) return 1;
        const bench::Paired versusRaw =
            bench::Pair(rounds, post(year, "Post"), raw, [&] { year.Fresh(); });
        year.Close();
        if (failed()) return 1;
        bench::PrintRow("post_bills", "Post, 5 counters, 10 lines a bill, office with a year",
                        bills * kCounters, "raw INSERT...SELECT of the same rows, attached till",
                        versusRaw);
    }

    // Clear Bill: tills that keep 30 earlier days of cleared bills against
    // new tills, each with its office.
    if (Wanted("clear")) {
        fs::remove_all(data);
        const double lines = static_cast<double>(kClearedPerDay) * kCounters * kLines;
        Shop kept(data / "kept"), fresh(data / "new");
        MakeNewOffice(kept);
        MakeNewOffice(fresh);
        MakeTills(kept, 0, kClearedPerDay, kEarlierDays);
        MakeTills(fresh, 0, kClearedPerDay, 0);
        kept.KeepStart();
        fresh.KeepStart();
        auto clear = [&](Shop& shop, const char* side) {
            return [&shop, side, &failure] {
                const rules::day_closing::PostResult r = shop.Clear();
                if (!r.AllPosted()) failure = std::string(side) + ": " + r.Text();
            };
        };
        auto once = [&](Shop& shop, const std::function<void()>& side, const std::string& what) {
            shop.Fresh();
            side();
            shop.Close();
            check(what, ClearedRows(shop), lines);
        };
        once(kept, clear(kept, "Clear Bill, 30 days kept"), "Clear Bill, 30 days kept");
        once(fresh, clear(fresh, "Clear Bill"), "Clear Bill, new tills");
        if (failed()) return 1;
        const bench::Paired first = bench::Pair(
            rounds, clear(kept, "Clear Bill, 30 days kept"), clear(fresh, "Clear Bill"),
            [&] { kept.Fresh(); }, [&] { fresh.Fresh(); });
        kept.Close();
        fresh.Close();
        if (failed()) return 1;
        bench::PrintRow("post_bills", "Clear Bill, 5 counters, tills keeping 30 earlier days",
                        kClearedPerDay * kCounters, "Clear Bill on new tills", first);
        // The second Clear Bill of the day looks each bill up in the office.
        for (Shop* s : {&kept, &fresh}) {
            s->Fresh();
            const rules::day_closing::PostResult r = s->Clear();
            s->Close();
            if (!r.AllPosted()) failure = r.Text();
            if (failed()) return 1;
            s->KeepStart();
        }
        once(kept, clear(kept, "second Clear Bill, 30 days kept"),
             "second Clear Bill, 30 days kept");
        once(fresh, clear(fresh, "second Clear Bill"), "second Clear Bill, new tills");
        if (failed()) return 1;
        const bench::Paired second = bench::Pair(
            rounds, clear(kept, "second Clear Bill, 30 days kept"),
            clear(fresh, "second Clear Bill"), [&] { kept.Fresh(); }, [&] { fresh.Fresh(); });
        kept.Close();
        fresh.Close();
        if (failed()) return 1;
        bench::PrintRow(
            "post_bills", "second Clear Bill of the day, tills and office keeping 30 earlier days",
            kClearedPerDay * kCounters, "the same on new tills and a new office", second);
    }
    if (Wanted("save") &&
        !SaveWaitDuringPost(data, bench::Count("BENCH_SAVE_WAIT_BILLS", 40000), rounds))
        return 1;
    fs::remove_all(data);
    return 0;
}
