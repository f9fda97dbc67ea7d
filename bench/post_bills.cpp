// Posting a day of five counters (2,000 bills of 10 lines each per counter)
// into the office, against two baselines measured in the same rounds:
//  - a raw copy: per till, the till attached to the office and its unposted
//    bills and lines of the day copied by INSERT ... SELECT and marked, in
//    one transaction (no checks, no conversions, nothing done per bill);
//  - a chunked copy written by hand in plain SQL on bare SQLite (the
//    program's page cache and journal mode, no layer): per till the bills
//    and their lines read, each bill and its lines inserted with bound values
//    under a savepoint, a commit per 500 bills, the marks after each commit in a till
//    transaction (no comparison, no refusal, no conversion).
// Every side starts each round from the same office and tills, in
// alternating order; the figures are the median ratios with their spread.
//
//   bench_post_bills            BENCH_SIZES (bills per counter, default 2000), BENCH_ROUNDS (3)

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "app/startup/Main.h"
#include "bench/BenchRounds.h"
#include "bench/PlainShop.h"
#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "rules/BillPost.h"
#include "rules/CounterUpgrade.h"

namespace fs = std::filesystem;

namespace {

const QDate kDay(2011, 7, 5);
constexpr int kCounters = 5;
constexpr int kLines = 10;

void Must(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        throw sql::DbError(m + " in " + sql);
    }
}

void RemoveDatabase(const std::string& file) {
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(file + end);
}

// The raw copy of one till: attached to the office, one transaction.
void RawCopy(const std::string& officeFile, const std::string& tillFile) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(officeFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw sql::DbError("cannot open " + officeFile);
    sql::InstallSqlServerRuntime(db, {"BackOffice"});
    Must(db, "ATTACH DATABASE '" + tillFile + "' AS till");
    Must(db, "BEGIN");
    Must(db,
         "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
         "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) SELECT BillNo, BillDate, "
         "BillTime, UserName, CounterID, ShiftName, CASE WHEN Types IN (0, 4) THEN -Total ELSE "
         "Total END, Cash, Less, Types, UserID, ShiftID, CardNo, 0 FROM till.BillMasterpost "
         "WHERE BillDate = '2011-07-05 00:00:00'");
    Must(db,
         "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
         "UserID, shiftid, CounterID, Post, cPrice, iDiscount, Saleid, Free) SELECT BillDate, "
         "BillNo, BarCode, CASE WHEN Types IN (0, 4) THEN -Qty ELSE Qty END, Price, Cost, '0', "
         "Types, UserID, ShiftID, CounterID, 0, cPrice, iDiscount, Saleid, Free FROM "
         "till.v_BillDetail WHERE Post = 0 AND BillDate = '2011-07-05 00:00:00'");
    Must(db,
         "UPDATE till.BillMaster SET post = 1 WHERE post = 0 AND BillDate = '2011-07-05 00:00:00'");
    Must(db,
         "UPDATE till.BillDetail SET Post = 1 WHERE Post = 0 AND BillDate = '2011-07-05 00:00:00'");
    Must(db, "COMMIT");
    sqlite3_close(db);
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
// with bound values under a savepoint, a commit per 500 bills, the marks
// after each commit in a till transaction keyed like Post's (no comparison,
// no refusal, no conversion).
void ChunkedCopyBare(const std::string& officeFile, const std::string& tillFile) {
    const char* day = "2011-07-05 00:00:00";
    sqlite3* office = bench::OpenBare(officeFile);
    sqlite3* till = bench::OpenBare(tillFile);
    sql::InstallSqlServerRuntime(office, {"BackOffice"});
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
    // A chunk: the first 500 unposted bills of the day (the marks of the
    // chunk before took its bills out of BillMasterpost).
    for (std::vector<Key> copied;; copied.clear()) {
        Must(office, "BEGIN");
        sqlite3_bind_text(bills, 1, day, -1, SQLITE_STATIC);
        int rc = SQLITE_DONE;
        while (copied.size() < 500 && (rc = sqlite3_step(bills)) == SQLITE_ROW) {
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
    sqlite3_close(office);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = bench::Sizes();
    if (!std::getenv("BENCH_SIZES")) sizes = {2000};
    const int rounds = bench::Rounds(3);
    const fs::path data =
        fs::temp_directory_path() / ("bench_post_bills_" + std::to_string(::getpid()));
    bench::PrintHeader();
    for (int bills : sizes) {
        fs::remove_all(data);
        core::Settings settings = core::Settings::Defaults(data.string());
        core::Session session;
        settings.ApplyTo(session);
        session.settings = &settings;
        const sql::DataSources sources(settings.DataSourceConfig());

        const std::string officeFile = sources.DatabaseFile(core::MainProperties(session));
        {
            auto c = sources.MakeCreating(core::MainProperties(session));
            c->Open();
            core::BuildShopSchema(*c, BACKOFFICE_SCHEMA_DIR,
                                  core::setup::RunAllSetupScriptsForNewDatabase);
            // the start-up's repairs, SaleCheckTable among them
            for (const std::string& st : core::startup::StartUpStatements()) c->Execute(st);
            c->MakeSelfContained();
            c->Close();
        }
        std::vector<std::string> tills;
        for (int counter = 1; counter <= kCounters; ++counter) {
            session.CurrentCounter = std::to_string(counter);
            session.CounterHost = settings.CounterHostPrefix() + session.CurrentCounter;
            const std::string file = sources.DatabaseFile(core::TillProperties(session));
            fs::create_directories(fs::path(file).parent_path());
            tills.push_back(file);
            auto c = sources.MakeCreating(core::TillProperties(session));
            c->Open();
            core::RunScriptFolder(*c, std::string(BACKOFFICE_SCHEMA_DIR) + "/till");
            sql::Transaction t(*c);
            rules::day_closing::UpgradeTill(*c);
            for (int item = 100; item < 400; ++item)
                c->Execute(
                    "insert into Items (ItemCode, BARCODE, Description, LongDescription) values "
                    "('--', ?, 'Item', 'Item')",
                    {item});
            for (int no = 1; no <= bills; ++no) {
                const int types = no % 50 == 0 ? 4 : no % 7 == 0 ? 2 : 1;
                double total = 0;
                for (int k = 0; k < kLines; ++k) {
                    const double price = 10 + (no + k) % 37;
                    total += price * (1 + k % 3);
                    c->Execute(
                        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, "
                        "ItemCode, Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount, "
                        "Saleid, Free) values ('07/05/2011', ?, ?, ?, ?, ?, '--', ?, 7, ?, ?, 0, "
                        "?, 0, '-', '-')",
                        {no, 100 + (no * 7 + k) % 300, 1 + k % 3, price, price - 2, types,
                         no <= bills / 2 ? 1 : 2, counter, price});
                }
                c->Execute(
                    "insert into BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, "
                    "ShiftName, Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values "
                    "(?, '07/05/2011', '07/05/2011 10:15:00', 'Ali', ?, ?, ?, ?, 0, ?, 7, ?, '', "
                    "0)",
                    {no, counter, no <= bills / 2 ? "Morning" : "Evening", total, total, types,
                     no <= bills / 2 ? 1 : 2});
            }
            t.Commit();
            c->MakeSelfContained();
            c->Close();
        }
        // Every round starts from these copies.
        std::vector<std::string> files = tills;
        files.push_back(officeFile);
        for (const std::string& f : files) fs::copy_file(f, f + ".start");
        auto fresh = [&] {
            session.MainConnection.reset();
            for (const std::string& f : files) {
                RemoveDatabase(f);
                fs::copy_file(f + ".start", f);
            }
            session.MainConnection = sources.Make(core::MainProperties(session));
            session.MainConnection->Open();
        };
        const std::string list = "12345";
        std::string failure;
        auto post = [&] {
            core::CounterAccess counters(session);
            const rules::day_closing::PostResult r =
                rules::day_closing::PostBills(*session.MainConnection, counters, list, kDay);
            if (!r.AllPosted()) failure = r.Text();
        };
        auto posted = [&] {
            auto c = sources.Make(core::MainProperties(session));
            c->Open();
            return c->Execute("select count(*) from BillDetail").Field(0).Number();
        };
        auto chunked = [&] {
            session.MainConnection.reset();
            for (const std::string& t : tills) ChunkedCopyBare(officeFile, t);
            // the baseline copies what the transfer copies
            const double copied = posted();
            if (copied != static_cast<double>(bills) * kCounters * kLines)
                failure = "the chunked copy copied " + sql::FormatNumber(copied) + " lines";
        };
        auto raw = [&] {
            session.MainConnection.reset();
            for (const std::string& t : tills) RawCopy(officeFile, t);
        };
        const bench::Paired versusChunked = bench::Pair(rounds, post, chunked, fresh);
        if (!failure.empty()) {
            std::fprintf(stderr, "a side failed: %s\n", failure.c_str());
            return 1;
        }
        bench::PrintRow("post_bills", "5 counters, 10 lines a bill", bills * kCounters,
                        "chunked copy in plain SQL, bare SQLite", versusChunked);
        const bench::Paired versusRaw = bench::Pair(rounds, post, raw, fresh);
        if (posted() != static_cast<double>(bills) * kCounters * kLines) {
            std::fprintf(stderr, "the raw copy did not copy every line\n");
            return 1;
        }
        bench::PrintRow("post_bills", "5 counters, 10 lines a bill", bills * kCounters,
                        "raw INSERT...SELECT, attached till", versusRaw);
        session.MainConnection.reset();
    }
    fs::remove_all(data);
    return 0;
}
