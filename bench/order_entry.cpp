// Entering a 500-line purchase order through the order window's handlers
// (the barcode typed and Enter pressed, which runs the item lookup with its
// supplier defaults and stock columns, then cartons and units typed, which
// run the line arithmetic; the totals at the end) against bare SQLite looking
// up the same barcodes on a plain copy of the tables: the statements the
// lookup needs for a line (the item, the supplier's last price and quantity,
// the stock sums and the stock row). The two sides run in alternating
// rounds; prints the median ratio (window / bare) and its spread.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "bench/NewShop.h"
#include "bench/PlainShop.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Keys.h"
#include "fixtures/ScriptedPrompt.h"
#include "purchase_orders/frmPurchaseOrder.h"

int main(int argc, char** argv) {
    // Offscreen is only a default, so the window can be built without a display; a platform
    // already set in the environment is kept.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int lines = 500;
    const int rounds = bench::Rounds(9);
    const auto dir =
        std::filesystem::temp_directory_path() / ("bo_bench_orders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // This block scope destroys the window, the session and their connections before the
        // directory holding the database files is removed.
        core::Session session;
        // The scripted prompt stands in for any message the window raises; its count is printed at
        // the end as "messages".
        fixtures::ScriptedPrompt prompt;
        session.prompt = &prompt;
        session.LoggedUserName = "Bench";
        session.OrderFormMode = 1;
        auto db = bench::NewShop((dir / "shop.sqlite").string());
        // All setup rows are inserted in one transaction and committed together.
        db->BeginTrans();
        // Each department has one category and one section with the same id, so every item's d = 1
        // + i % 12 refers to existing rows; for example, item 13 gets d = 2.
        for (int d = 1; d <= 12; ++d) {
            db->Execute("insert into Department (DepartmentID, DepartmentName) values (?, ?)",
                        {d, "Department " + std::to_string(d)});
            db->Execute(
                "insert into Category (CategoryID, CategoryName, DepartmentID) values (?, ?, ?)",
                {d, "Category " + std::to_string(d), d});
            db->Execute(
                "insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values "
                "(?, ?, ?, ?)",
                {d, d, d, "Section " + std::to_string(d)});
        }
        db->Execute("insert into Supplier (SupplierID, SupplierName) values (4, 'Acme Foods')");
        for (int i = 0; i < items; ++i) {
            const int d = 1 + i % 12;
            const std::int64_t barcode = 8960000000000LL + i;
            const std::string description = "Item " + std::to_string(i) + " 500 g";
            db->Execute(
                "insert into ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
                "DepartmentID, CategoryID, SectionID, COST, Price, NetCost, Less, iDiscount, "
                "CRate, Packing, Stocked, OpeningQty, CurrentQty, ItemDate, StockDate) values "
                "(?, '--', ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 1, '12', 1, 10, 10, '2024-01-02', "
                "'2024-01-02')",
                {sql::Value(barcode), "AR-" + std::to_string(100000 + i), description,
                 "Department-Category-Section-" + description, d, d, d, 40.0 + i % 900,
                 48.0 + i % 900, 40.0 + i % 900});
            // Only even-numbered items get a supplier row. With 20000 items, line l looks up item
            // 37 * l, which never wraps for 500 lines, so even lines find the supplier's last
            // price and quantity and odd lines find none.
            if (i % 2 == 0)
                db->Execute(
                    "insert into SupplierItems (SupplierId, SupplierName, BarCode, Qty, Price, "
                    "Sdate) values (4, 'Acme Foods', ?, 24, ?, '2024-01-02')",
                    {sql::Value(barcode), 39.5 + i % 900});
            // Each item has exactly one stock row, with wQty 5 and fQty 7, which is what the stock
            // sums in the lookup add up.
            db->Execute(
                "insert into StockDetail (SrNo, sDate, BarCode, wQty, fQty, dQty, tQty, Post, "
                "Types) values (?, '2024-01-02', ?, 5, 7, 0, 0, 1, 1)",
                {i + 1, sql::Value(barcode)});
        }
        db->CommitTrans();
        // The connection moves into the session; c refers to it from here on.
        session.MainConnection = std::move(db);
        session.MainConnectionString = session.MainConnection->ConnectionString();
        sql::Connection& c = *session.MainConnection;

        std::vector<std::string> codes;
        for (int l = 0; l < lines; ++l)
            codes.push_back(
                std::to_string(8960000000000LL + (static_cast<long long>(l) * 37) % items));

        std::unique_ptr<purchase_orders::frmPurchaseOrder> w;
        // fresh replaces the window with a new one, starts a new order and picks the supplier
        // whose id 4 the bare statements also use.
        auto fresh = [&] {
            w = std::make_unique<purchase_orders::frmPurchaseOrder>(session);
            w->Load();
            w->BtnNew_Click();
            w->SupplierID.ChooseRowWhere("SupplierName", "Acme Foods");
        };
        double total = 0;
        int entered = 0;
        auto enter = [&] {
            auto& g = w->GrdDetails;
            for (int l = 0; l < lines; ++l) {
                // A row is added only when the grid has fewer than l + 1 rows, so entry works
                // whether the order starts empty or already has rows.
                if (g.Rows() <= l) g.AddItem("");
                g.SetCurrentCell(l, g.ColumnAt("BarCode"));
                g.SetText("BarCode", codes[static_cast<size_t>(l)]);
                // The key is passed in a local variable because the handler takes it by reference.
                int key = ui::kKeyEnter;
                w->GrdDetails_KeyStroke(key, 0);
                // Cartons are set to 2 and units to 3, chosen by the column name's first letter;
                // each edit runs the line arithmetic through the cell-edited handler.
                for (const char* col : {"Ctn", "Unit"}) {
                    g.SetCurrentCell(l, g.ColumnAt(col));
                    g.SetText(col, col[0] == 'C' ? "2" : "3");
                    w->GrdDetails_CellEdited(g.ColumnAt(col));
                }
            }
            // The total and the item count are kept outside the closure so the last round's
            // results can be printed after timing.
            total = w->ComputeTotals();
            entered = std::stoi(w->NetGrid.CellText(0, "T.Items"));
        };
        // The limit: bare SQLite running the statements a line's lookup
        // needs (the item, the supplier's last price and quantity, the stock
        // sums and the stock row) on a plain copy of the tables with the
        // program's cache and journal mode, each prepared once, values bound.
        sqlite3_wal_checkpoint_v2(static_cast<sql::SqliteConnection&>(c).Handle(), nullptr,
                                  SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        // The truncating checkpoint just above moves any write-ahead log content into shop.sqlite,
        // so the copy made from that file has every committed row.
        const std::string plainFile = (dir / "plain.sqlite").string();
        bench::CopyPlain(
            (dir / "shop.sqlite").string(), plainFile,
            {"ITEMS", "Department", "Category", "Sections", "SupplierItems", "StockDetail"});
        bench::Bare bare(plainFile);
        // The column list has no FROM, so ItemViewJoins() must supply the FROM, the joins and a
        // condition that the AND extends. ?1 takes the barcode as an integer and ?2 the same
        // digits as text for the UAN arm.
        const std::string lookup =
            "SELECT ITEMS.BarCode, ITEMS.UAN, ITEMS.Description, ITEMS.ItemCode, ITEMS.Price, "
            "ITEMS.Cost, ITEMS.DepartmentID, ITEMS.CategoryID, ITEMS.SectionID, ITEMS.Packing, "
            "Department.DepartmentName" +
            std::string(bench::ItemViewJoins()) +
            "AND (ITEMS.BARCODE = ?1 OR (ITEMS.UAN = ?2 AND NOT ITEMS.UAN = '')) ORDER BY "
            "ITEMS.BARCODE";
        // Each barcode runs six statements: the item lookup, the supplier price and quantity, the
        // two stock sums and the grouped stock row.
        auto raw = [&] {
            for (const std::string& b : codes) {
                const long long barcode = std::stoll(b);
                bare.Read(lookup, [&](sqlite3_stmt* st) {
                    sqlite3_bind_int64(st, 1, barcode);
                    // SQLITE_TRANSIENT makes SQLite copy the text at bind time.
                    sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
                });
                // The five statements that follow bind only ?1, so one binder serves all of them.
                auto byBarcode = [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, barcode); };
                bare.Read("SELECT Price FROM SupplierItems WHERE SupplierId = 4 AND BarCode = ?1",
                          byBarcode);
                bare.Read("SELECT Qty FROM SupplierItems WHERE SupplierId = 4 AND BarCode = ?1",
                          byBarcode);
                bare.Read("SELECT sum(wQty) FROM StockDetail WHERE BarCode = ?1", byBarcode);
                bare.Read("SELECT sum(fQty) FROM StockDetail WHERE BarCode = ?1", byBarcode);
                bare.Read(
                    "SELECT BarCode, CAST(SUM(wQty) AS NUMERIC), CAST(SUM(fQty) AS NUMERIC), "
                    "CAST(SUM(dQty) AS NUMERIC), CAST(SUM(tQty) AS NUMERIC) FROM StockDetail "
                    "WHERE BarCode = ?1 GROUP BY BarCode",
                    byBarcode);
            }
        };
        // One untimed entry warms the caches before the timed rounds.
        fresh();
        enter();  // warm the caches once
        // Entry through the window is the first side and bare SQLite the second, giving the window
        // / bare ratio; fresh is handed to Pair along with them.
        const bench::Paired pair = bench::Pair(rounds, enter, raw, fresh);
        bench::PrintHeader();
        bench::PrintRow("order_entry", "500 lines through the window", items,
                        "bare SQLite lookups of the same barcodes, plain schema", pair);
        // The order total, the line count from the net grid and the message count show whether the
        // lines were actually entered.
        std::printf("order total %.2f over %d lines, %d messages\n", total, entered,
                    prompt.Count());
    }
    // This runs after the block has closed every connection to files in the directory.
    std::filesystem::remove_all(dir);
    return 0;
}
