// Posting a day of five counters (2,000 bills of 10 lines each per counter)
// into the office, against two baselines measured in the same rounds:
//  - a raw copy: per till, the till attached to the office and its unposted
//    bills and lines of the day copied by INSERT ... SELECT and marked, in
//    one transaction (no checks, no conversions, nothing done per bill);
//  - a chunked copy written by hand on the program's connections: the bills
//    and lines read, a savepoint per bill, a commit per 500 bills, the marks
//    after each commit in a till transaction (no comparison, no refusal, no
//    conversion).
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

#include "bench/BenchRounds.h"
#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/setup/SetupScripts.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/startup/Main.h"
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

// The chunked copy written by hand on the program's connections.
void ChunkedCopy(sql::Connection& main, sql::Connection& till) {
    using Key = std::tuple<double, double, double>;
    const sql::Value day("07/05/2011");
    sql::Recordset b =
        till.Execute("select * from BillMasterpost where BillDate=? order by BillNo", {day});
    // the lines' values in the insert's order, by bill
    std::map<Key, std::vector<std::vector<sql::Value>>> lines;
    for (sql::Recordset l = till.Execute(
             "select * from v_BillDetail where Post=0 and BillDate=? order by BillNo", {day});
         !l.Eof(); l.MoveNext()) {
        const double sign = l.Number("Types") == 0 || l.Number("Types") == 4 ? -1 : 1;
        lines[{l.Number("CounterID"), l.Number("BillNo"), l.Number("Types")}].push_back(
            {day, l.Field("BillNo"), l.Field("BarCode"), sql::Value(sign * l.Number("Qty")),
             l.Field("Price"), l.Field("Cost"), l.Field("Types"), l.Field("UserID"),
             l.Field("ShiftID"), l.Field("CounterID"), l.Field("cPrice"), l.Field("iDiscount"),
             l.Field("Saleid"), l.Field("Free")});
    }
    std::vector<Key> copied;
    auto mark = [&] {
        sql::Transaction t(till);
        for (const auto& [c, n, types] : copied) {
            const std::vector<sql::Value> key = {sql::Value(c), sql::Value(n), day,
                                                 sql::Value(types)};
            till.Execute(
                "update BillMaster set post=1 where CounterID=? and BillNo=? and "
                "BillDate=? and Types=? and post=0",
                key);
            till.Execute(
                "update BillDetail set Post=1 where CounterID=? and BillNo=? and "
                "BillDate=? and Types=? and Post=0",
                key);
        }
        t.Commit();
        copied.clear();
    };
    while (!b.Eof()) {
        {
            sql::Transaction office(main);
            for (int i = 0; i < 500 && !b.Eof(); ++i, b.MoveNext()) {
                sql::Transaction one(main);
                const double sign = b.Number("Types") == 0 || b.Number("Types") == 4 ? -1 : 1;
                main.Execute(
                    "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, "
                    "ShiftName, Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values "
                    "(?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
                    {b.Field("BillNo"), day, b.Field("BillTime"), b.Field("UserName"),
                     b.Field("CounterID"), b.Field("ShiftName"),
                     sql::Value(sign * b.Number("Total")), b.Field("Cash"), b.Field("Less"),
                     b.Field("Types"), b.Field("UserID"), b.Field("ShiftID"), b.Field("CardNo")});
                const Key key{b.Number("CounterID"), b.Number("BillNo"), b.Number("Types")};
                for (const std::vector<sql::Value>& v : lines[key])
                    main.Execute(
                        "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, "
                        "ItemCode, Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount, "
                        "Saleid, Free) values (?,?,?,?,?,?,'0',?,?,?,?,0,?,?,?,?)",
                        v);
                one.Commit();
                copied.push_back(key);
            }
            office.Commit();
        }
        mark();
    }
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
            day_closing::UpgradeTill(*c);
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
            const day_closing::PostResult r = day_closing::PostBills(session, list, kDay);
            if (!r.AllPosted()) failure = r.Text();
        };
        auto chunked = [&] {
            for (int counter = 1; counter <= kCounters; ++counter) {
                session.CurrentCounter = std::to_string(counter);
                session.CounterHost = settings.CounterHostPrefix() + session.CurrentCounter;
                auto till = sources.Make(core::TillProperties(session));
                till->Open();
                ChunkedCopy(*session.MainConnection, *till);
                till->Close();
            }
            // the baseline copies what the transfer copies
            const double copied = session.MainConnection->Execute("select count(*) from BillDetail")
                                      .Field(0)
                                      .Number();
            if (copied != static_cast<double>(bills) * kCounters * kLines)
                failure = "the chunked copy copied " + sql::FormatNumber(copied) + " lines";
        };
        auto raw = [&] {
            session.MainConnection.reset();
            for (const std::string& t : tills) RawCopy(officeFile, t);
        };
        auto posted = [&] {
            auto c = sources.Make(core::MainProperties(session));
            c->Open();
            return c->Execute("select count(*) from BillDetail").Field(0).Number();
        };
        const bench::Paired versusChunked = bench::Pair(rounds, post, chunked, fresh);
        if (!failure.empty()) {
            std::fprintf(stderr, "a side failed: %s\n", failure.c_str());
            return 1;
        }
        bench::PrintRow("post_bills", "5 counters, 10 lines a bill", bills * kCounters,
                        "chunked copy by hand", versusChunked);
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
