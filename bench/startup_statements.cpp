// Start-up's statements (core::startup::StartUpStatements, each in a write
// transaction of its own, as the start runs them) on a shop with a long
// purchase history, 24,000 goods-received notes and as many orders of ten
// lines each, against the same statements on a shop with 200 of each: the
// start must not grow with the history. Before each start a few new lines
// with no quantity and no expiry date wait to be set, as lines written by
// other programs do.
//
// Then the four repairs of those lines alone against bare SQLite running the
// same updates in SQLite's form on the same file (the layer's runtime
// installed, the program's page cache and journal mode).
//
// The shops are built once and kept ($BENCH_CACHE, else
// ~/.cache/backoffice-bench); each run works on copies.
#include <sqlite3.h>

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "app/startup/Main.h"
#include "bench/BenchRounds.h"
#include "bench/PlainShop.h"
#include "bench/ShopCache.h"
#include "core/SchemaScripts.h"
#include "core/sql/Connection.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStartGenerator = "startup_statements v1";
constexpr int kLinesPerNote = 10;

sql::ConnectionProperties ShopProps() {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    return p;
}

// `notes` goods-received notes and as many orders, ten lines each, every
// line with its quantity and expiry date set (as start-up left them).
void BuildHistoryShop(const std::string& path, int notes) {
    sql::SqliteConnection db(ShopProps(), path, true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::setup::RunAllSetupScriptsForNewDatabase);
    sql::Transaction t(db);
    for (int n = 1; n <= notes; ++n) {
        const sql::Value day = sql::Value::Date("2024-0" + std::to_string(1 + n % 9) + "-1" +
                                                std::to_string(n % 10) + " 00:00:00");
        db.Execute(
            "INSERT INTO Purchase (GrnNo, Types, GrnDate, SupplierId, UserName) VALUES (?, 1, ?, "
            "4, 'Bench')",
            {n, day});
        for (int r = 1; r <= kLinesPerNote; ++r) {
            const sql::Value barcode(static_cast<std::int64_t>(1000000 + (n * 7 + r) % 50000));
            db.Execute(
                "INSERT INTO PurchaseDetail (GrnNo, types, R, BarCode, AcceptQty, FreeQty, Qty, "
                "Cost, Price, Total, wqty, expirey) VALUES (?, 1, ?, ?, 12, 0, 12, 40, 48, 480, "
                "0, ?)",
                {n, r, barcode, day});
            db.Execute(
                "INSERT INTO PODetail (PoNo, Types, R, BarCode, Qty, wqty, expirey) VALUES (?, "
                "1, ?, ?, 12, 0, ?)",
                {n, r, barcode, day});
        }
    }
    t.Commit();
    db.MakeSelfContained();
}

std::string HistoryShop(int notes) {
    const std::string file =
        bench::CachedShopFile(kStartGenerator, "startup-" + std::to_string(notes));
    if (!fs::exists(file)) {
        std::fprintf(stderr, "building %s (once)\n", file.c_str());
        fs::remove(file + ".new");
        BuildHistoryShop(file + ".new", notes);
        fs::rename(file + ".new", file);
    }
    const std::string work = file + ".work";
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(work + tail);
    fs::copy_file(file, work);
    return work;
}

// New lines with no quantity and no expiry date, in both tables.
void AddUnsetLines(sql::Connection& c) {
    sql::Transaction t(c);
    for (int r = 1; r <= 5; ++r) {
        c.Execute("INSERT INTO PurchaseDetail (GrnNo, types, R, BarCode) VALUES (999999, 1, ?, 5)",
                  {r});
        c.Execute("INSERT INTO PODetail (PoNo, Types, R, BarCode) VALUES (999999, 1, ?, 5)", {r});
    }
    t.Commit();
}

// The start's statements as the start runs them.
void RunStartUp(sql::Connection& c) {
    for (const std::string& s : core::startup::StartUpStatements()) {
        sql::Transaction step(c);
        c.Execute(s);
        step.Commit();
    }
}

const char* const kProgramRepairs[] = {
    "update podetail set wqty=0 where wqty is null",
    "update Purchasedetail set wqty=0 where wqty is null",
    "update Purchasedetail set expirey='12/12/12'  where expirey is null",
    "update Podetail set expirey='12/12/12'  where expirey is null",
};
const char* const kBareRepairs[] = {
    "UPDATE PODetail SET wqty = 0 WHERE wqty IS NULL",
    "UPDATE PurchaseDetail SET wqty = 0 WHERE wqty IS NULL",
    "UPDATE PurchaseDetail SET expirey = '2012-12-12 00:00:00' WHERE expirey IS NULL",
    "UPDATE PODetail SET expirey = '2012-12-12 00:00:00' WHERE expirey IS NULL",
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = bench::Rounds(7);
    const int few = 200, many = 24000;
    const std::string fewFile = HistoryShop(few), manyFile = HistoryShop(many);
    sql::SqliteConnection small(ShopProps(), fewFile), large(ShopProps(), manyFile);
    small.Open();
    large.Open();
    // The first start on a shop does its one-time work (what it makes when
    // missing); the rounds time the starts after it.
    RunStartUp(small);
    RunStartUp(large);

    bench::PrintHeader();
    // Before each side's start both shops get their new unset lines.
    const auto addLines = [&] {
        AddUnsetLines(large);
        AddUnsetLines(small);
    };
    const bench::Paired flat = bench::Pair(
        rounds, [&] { RunStartUp(large); }, [&] { RunStartUp(small); }, addLines);
    bench::PrintRow("startup_statements", "start-up statements, 24,000 notes",
                    static_cast<long long>(many) * kLinesPerNote,
                    "the same statements on a shop of 200 notes", flat);

    // The repairs alone against bare SQLite on the large shop.
    bench::Bare bare(manyFile);
    sql::RuntimeOptions options;
    options.catalog = "Shop";
    sql::InstallSqlServerRuntime(bare.db, options);
    const bench::Paired repairs = bench::Pair(
        rounds,
        [&] {
            for (const char* s : kProgramRepairs) {
                sql::Transaction step(large);
                large.Execute(s);
                step.Commit();
            }
        },
        [&] {
            for (const char* s : kBareRepairs) {
                bench::BareExec(bare.db, "BEGIN IMMEDIATE");
                bench::BareExec(bare.db, s);
                bench::BareExec(bare.db, "COMMIT");
            }
        },
        [&] { AddUnsetLines(large); });
    bench::PrintRow("startup_statements", "null quantity and expiry repairs, 24,000 notes",
                    static_cast<long long>(many) * kLinesPerNote,
                    "the same updates, bare SQLite, same file", repairs);
    return 0;
}
