// Sending the whole item list (300,000 items) to two counters' tills, as the
// counter panel's "3 All Items Refresh" does, against a raw SQLite copy of the
// same rows: per till, the shop database attached and the till's rows of
// those barcodes replaced by one DELETE and one INSERT ... SELECT in one
// transaction. Both sides start each round from the same tills (each holding
// the list of an earlier send), in alternating order; the figure is the
// median ratio send / raw copy with its spread.
//
//   bench_counter_send            BENCH_SIZES (default 300000), BENCH_ROUNDS (5)

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "rules/CounterSend.h"

namespace fs = std::filesystem;

namespace {

void Must(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        throw sql::DbError(m + " in " + sql);
    }
}

const char* const kTillColumns =
    "ItemCode, BARCODE, UAN, Description, Price, Cost, CRate, iDiscount, Departmentid, DisRange, "
    "LongDescription";
const char* const kShopColumns =
    "ItemCode, BARCODE, UAN, Description, Price - ifnull(Less, 0), COST, CRate, iDiscount, "
    "DepartmentID, ifnull(Less, 0), Description";

// The raw copy into one till: the shop attached, one transaction.
void RawCopy(const std::string& tillFile, const std::string& shopFile) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tillFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw sql::DbError("cannot open " + tillFile);
    // The till's text columns carry the layer's collation.
    sql::InstallSqlServerRuntime(db, {"Till"});
    Must(db, "ATTACH DATABASE '" + shopFile + "' AS shop");
    Must(db, "BEGIN");
    Must(db, "DELETE FROM Items WHERE BARCODE IN (SELECT BARCODE FROM shop.ITEMS)");
    Must(db, std::string("INSERT INTO Items (") + kTillColumns + ") SELECT " + kShopColumns +
                 " FROM shop.ITEMS ORDER BY BARCODE");
    Must(db, "COMMIT");
    sqlite3_close(db);
}

void RemoveDatabase(const std::string& file) {
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(file + end);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = bench::Sizes();
    if (!std::getenv("BENCH_SIZES")) sizes = {300000};
    const int rounds = bench::Rounds(5);
    const fs::path data =
        fs::temp_directory_path() / ("bench_counter_send_" + std::to_string(::getpid()));
    bench::PrintHeader();
    for (int n : sizes) {
        fs::remove_all(data);
        core::Settings settings = core::Settings::Defaults(data.string());
        core::Session session;
        settings.ApplyTo(session);
        const sql::DataSources sources(settings.DataSourceConfig());

        // The shop: n items, one in 300 a pack of an item, 1,000 on the rate list.
        const std::string shopFile = sources.DatabaseFile(core::MainProperties(session));
        {
            auto c = sources.MakeCreating(core::MainProperties(session));
            c->Open();
            core::BuildShopSchema(*c, BACKOFFICE_SCHEMA_DIR,
                                  core::setup::RunAllSetupScriptsForNewDatabase);
            sql::Transaction t(*c);
            for (int b = 1; b <= n; ++b) {
                const bool pack = b % 300 == 0;
                const std::string description =
                    pack ? std::to_string(b - 1) + " 6 Pack of " + std::to_string(b - 1)
                         : "Item number " + std::to_string(b);
                c->Execute(
                    "insert into ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
                    "DepartmentID, COST, Price, Less, iDiscount, CRate, ItemDate) values "
                    "(?, ?, '-', ?, ?, ?, ?, ?, ?, 0, 1, '01/02/2011')",
                    {sql::Value(std::int64_t{b}), pack ? "Packing" : "--", description, description,
                     1 + b % 20, 10.0 + b % 97, 12.0 + b % 113, b % 7 == 0 ? 1.0 : 0.0});
                if (b % (n / 1000 + 1) == 0)
                    c->Execute("insert into LessTable (Barcode) values (?)",
                               {sql::Value(std::int64_t{b})});
            }
            t.Commit();
            c->MakeSelfContained();
            c->Close();
        }

        // A till holding the list of an earlier send, kept as the start of
        // every round.
        const std::string baseline = (data / "baseline_till.sqlite").string();
        {
            session.CurrentCounter = "9";
            session.CounterHost = "Baseline";
            auto c = sql::MakeFileConnection(core::TillProperties(session), baseline, true);
            c->Open();
            core::RunScriptFolder(*c, std::string(BACKOFFICE_SCHEMA_DIR) + "/till");
            c->MakeSelfContained();
            c->Close();
            RawCopy(baseline, shopFile);
        }
        std::vector<std::string> tills;
        for (int counter : {1, 2}) {
            session.CurrentCounter = std::to_string(counter);
            session.CounterHost = settings.CounterHostPrefix() + session.CurrentCounter;
            const std::string file = sources.DatabaseFile(core::TillProperties(session));
            fs::create_directories(fs::path(file).parent_path());
            tills.push_back(file);
        }
        auto fresh = [&] {
            for (const std::string& t : tills) {
                RemoveDatabase(t);
                fs::copy_file(baseline, t);
            }
        };

        session.MainConnection = sources.Make(core::MainProperties(session));
        session.MainConnection->Open();
        std::string failure;
        const bench::Paired p = bench::Pair(
            rounds,
            [&] {
                core::CounterAccess counters(session);
                rules::items::CounterReport r =
                    rules::items::SendItemList(*session.MainConnection, counters, "12",
                                               "3 All Items Refresh", QDate(2011, 7, 4));
                if (r.counters.size() != 2 ||
                    r.counters[0].state != rules::items::CounterOutcome::State::Updated ||
                    r.counters[1].state != rules::items::CounterOutcome::State::Updated)
                    failure = r.Text();
            },
            [&] {
                for (const std::string& t : tills) RawCopy(t, shopFile);
            },
            fresh);
        if (!failure.empty()) {
            std::fprintf(stderr, "the send failed: %s\n", failure.c_str());
            return 1;
        }
        bench::PrintRow("counter_send", "all items to 2 tills", n,
                        "raw INSERT...SELECT, attached shop", p);
        session.MainConnection.reset();
    }
    fs::remove_all(data);
    return 0;
}
