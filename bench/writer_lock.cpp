// How long the program's own writers hold the shop's write lock, which a
// save in any other window (or on another computer) waits for: the trial
// summaries' balance recompute over a shop's vouchers ($BENCH_VOUCHERS,
// 400,000 by default, over 308 parties), in a shop database made with the
// set-up scripts, on a temporary file.
//   "balances: lock held, now / all in one transaction": the time the
//   recompute holds the write lock (rules::accounts::RefreshPartyBalances:
//   the sums read first, the totals written in one short transaction)
//   against the same recompute in one transaction from its first read to
//   its commit (RecalcPartyBalances, as the summaries ran it before).
//   "balances: whole run / bare SQLite's sums": the whole recompute against
//   bare SQLite reading the same two grouped sums on the connection's own
//   handle.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "bench/LockClock.h"
#include "core/SchemaScripts.h"
#include "core/sql/Connection.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/Vouchers.h"

namespace fs = std::filesystem;

int main() {
    const int vouchers = bench::Count("BENCH_VOUCHERS", 400000);
    const int parties = 308;
    const fs::path file =
        fs::temp_directory_path() / ("writer_lock_" + std::to_string(getpid()) + ".sqlite");
    sql::ConnectionProperties props;
    props.InitialCatalog = "Shop";
    sql::SqliteConnection db(props, file.string(), true);
    db.Open();
    core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR, core::setup::RunAllSetupScriptsForNewDatabase);
    std::set<std::int32_t> codes;
    {
        sql::Transaction t(db);
        for (int p = 0; p < parties; ++p) {
            const int code = 1000 + p;
            codes.insert(code);
            db.Execute(
                "insert into Parties (PCode, PNAME, Area, Dr, Cr) values (?, ?, 'Retail "
                "Parties', 0, 0)",
                {std::to_string(code), "Party " + std::to_string(code)});
        }
        for (int v = 0; v < vouchers; ++v)
            db.Execute(
                "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
                "TransType, Store, cDates, Post, RNo) VALUES (?, '2024-03-05 00:00:00', 'Journal "
                "Voucher', 'n', ?, ?, ?, 0, 'JV', 'Main', '2024-03-05 00:00:00', 0, ?)",
                {v + 1, 1000 + v % parties, 1000 + (v * 7 + 3) % parties, (v % 997) + 1, v + 1});
        t.Commit();
    }
    sqlite3* raw = db.Handle();
    const auto bareSums = [raw] {
        for (const char* q :
             {"SELECT Dr, sum(amount) FROM Vouchers WHERE not billno=-1 GROUP BY Dr",
              "SELECT Cr, sum(amount) FROM Vouchers WHERE not billno=-1 GROUP BY Cr"}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, q, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                sqlite3_column_double(st, 0);
                sqlite3_column_double(st, 1);
            }
            sqlite3_finalize(st);
        }
    };
    const int rounds = bench::Rounds(3);
    bench::PrintHeader();
    // The lock held: the recompute now against it in one transaction.
    std::vector<double> ratios, heldNow, heldBefore;
    for (int r = 0; r < rounds; ++r) {
        auto now = [&] {
            bench::LockClock c(db);
            rules::accounts::RefreshPartyBalances(c, codes);
            heldNow.push_back(c.held);
        };
        auto before = [&] {
            bench::LockClock c(db);
            rules::accounts::RecalcPartyBalances(c, codes);
            heldBefore.push_back(c.held);
        };
        if (r % 2 == 0) {
            now();
            before();
        } else {
            before();
            now();
        }
        ratios.push_back(heldBefore.back() > 0 ? heldNow.back() / heldBefore.back() : 0);
    }
    bench::Paired held;
    held.ratio = bench::Median(ratios);
    held.low = *std::min_element(ratios.begin(), ratios.end());
    held.high = *std::max_element(ratios.begin(), ratios.end());
    held.secondsA = bench::Median(heldNow);
    held.secondsB = bench::Median(heldBefore);
    bench::PrintRow("writer_lock", "balances: lock held", vouchers, "all in one transaction", held);
    bench::PrintRow(
        "writer_lock", "balances: whole run", vouchers, "bare SQLite's sums",
        bench::Pair(
            rounds, [&] { rules::accounts::RefreshPartyBalances(db, codes); }, bareSums));
    db.Close();
    std::error_code ec;
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext, ec);
    return 0;
}
