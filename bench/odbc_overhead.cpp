// The ODBC layer's own cost: the same SQL Server text, translation cached and
// statements kept, run on the embedded backend and on the ODBC backend over
// the SQLite ODBC driver (the same translation, the same SQLite file, the
// runtime loaded into the driver). A: ODBC+SQLite, B: embedded; the ratio is
// the cost per cached statement through the driver manager and the driver.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"

#ifndef BACKOFFICE_SQLITE_EXTENSION
#error "BACKOFFICE_SQLITE_EXTENSION must name the loadable runtime"
#endif

namespace {

std::string Driver() {
    for (const char* p :
         {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

}  // namespace

int main() {
    const std::string driver = Driver();
    // Returning 0 when no driver is found reports a skip, so a machine without the SQLite ODBC
    // driver does not fail the benchmark run.
    if (driver.empty()) {
        std::printf("odbc_overhead: the SQLite ODBC driver is not installed (libsqliteodbc)\n");
        return 0;
    }
    // The process id in the folder name keeps concurrent runs from sharing database files; the
    // whole folder is removed once every size has run.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bo_bench_odbc_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    bench::PrintHeader();
    for (int rows : bench::Sizes()) {
        // Sizes above 100000 rows are skipped, so only the smaller tables are built and measured.
        if (rows > 100000) continue;  // the per-statement cost does not grow with the table
        const std::string file = folder + "/Shop" + std::to_string(rows) + ".sqlite";
        sql::ConnectionProperties props;
        props.DataSource = "localhost";
        props.InitialCatalog = "Shop";
        sql::SqliteConnection embedded(props, file, true);
        embedded.Open();
        embedded.Execute(
            "CREATE TABLE ITEMS (BarCode int NOT NULL PRIMARY KEY, Description varchar(50), Price "
            "numeric(18, 2), Qty int, ItemDate datetime)");
        {
            // All inserts share one transaction and are committed before the ODBC side opens the
            // file. For example, row 150 gets Price 10.5 + 150 % 100 = 60.5 and Qty 150 % 50 = 0.
            sql::Transaction t(embedded);
            for (int i = 1; i <= rows; ++i)
                embedded.Execute(
                    "INSERT INTO ITEMS (BarCode, Description, Price, Qty, ItemDate) VALUES (?, ?, "
                    "?, ?, '01/01/2011')",
                    {sql::Value(i), sql::Value("Item " + std::to_string(i)),
                     sql::Value(10.5 + i % 100), sql::Value(i % 50)});
            t.Commit();
        }
        // The ODBC connection points at the same file the embedded side just filled, so both sides
        // read and update the same rows.
        sql::OdbcOptions o;
        o.driver = driver;
        o.port = 0;
        o.translate = true;
        o.runtimeExtension = BACKOFFICE_SQLITE_EXTENSION;
        o.database = file;
        sql::OdbcConnection odbc(props, o);
        odbc.Open();

        struct Case {
            const char* what;
            std::string text;
            bool write;
        };
        const std::vector<Case> cases = {
            {"point select by key",
             "SELECT Description, Price, ItemDate FROM ITEMS WHERE BarCode = ?", false},
            {"update by key", "UPDATE ITEMS SET Qty = Qty + 1 WHERE BarCode = ?", true},
            {"20-row range select",
             "SELECT BarCode, Description, Price FROM ITEMS WHERE BarCode BETWEEN ? AND ? + 19",
             false},
        };
        // The row label says "per 2000 statements", so changing loops also means changing that
        // label.
        const int loops = 2000, rounds = bench::Rounds(9);
        for (const auto& c : cases) {
            // run returns a closure that holds conn and the current case by reference; both
            // closures are used only inside this iteration, while those objects are still alive.
            auto run = [&](sql::Connection& conn) {
                return [&] {
                    for (int k = 0; k < loops; ++k) {
                        // Stepping by 7919 modulo rows spreads keys across the table and keeps
                        // them in 1..rows. For example, with rows = 1000 and k = 1, the key is 1 +
                        // 7919 % 1000 = 920. Near the top of the table, the range case's key + 19
                        // passes the last key and returns fewer rows.
                        const int key = 1 + (k * 7919) % rows;
                        // The two-parameter form is chosen by looking for "+ 19" in the text; only
                        // the range select contains it, so any new case with that text would also
                        // get two values.
                        if (c.text.find("+ 19") != std::string::npos)
                            conn.Execute(c.text, {sql::Value(key), sql::Value(key)});
                        else
                            conn.Execute(c.text, {sql::Value(key)});
                    }
                };
            };
            // ODBC is passed first and embedded second, which makes the ratio ODBC over embedded.
            // Both sides run the update case against the same file, so Qty keeps growing across
            // rounds.
            auto r = bench::Pair(rounds, run(odbc), run(embedded));
            bench::PrintRow("odbc_overhead", std::string(c.what) + " (per 2000 statements)", rows,
                            "embedded", r);
        }
        // Both connections are closed before the next size and before the folder is deleted.
        odbc.Close();
        embedded.Close();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
