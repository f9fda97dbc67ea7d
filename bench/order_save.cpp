// Saving a 500-line purchase order through the order window's Save (the
// number check, the previous version marked, each line's item pack and
// position written and the line inserted, the header, one transaction)
// against bare SQLite doing the same work on a plain copy of the tables.
// Both sides start from tables without the order. The two sides run in
// alternating rounds; prints the median ratio (save / bare) and its spread.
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
#include "fixtures/ScriptedPrompt.h"
#include "purchase_orders/frmPurchaseOrder.h"

int main(int argc, char** argv) {
    // The offscreen platform lets the window be built without a display; an existing
    // QT_QPA_PLATFORM is left as set.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int lines = 500;
    const int rounds = bench::Rounds(9);
    // The directory name carries the process id, so runs at the same time don't share files; it is
    // removed at the end.
    const auto dir =
        std::filesystem::temp_directory_path() / ("bo_bench_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // This block ends before remove_all, so the session, window and both connections are gone
        // before their files are deleted.
        core::Session session;
        fixtures::ScriptedPrompt prompt;
        session.prompt = &prompt;
        session.LoggedUserName = "Bench";
        session.OrderFormMode = 1;
        session.UserAdmin = 1;
        auto db = bench::NewShop((dir / "shop.sqlite").string());
        // Seeding in one transaction commits all rows at once instead of once per insert.
        db->BeginTrans();
        db->Execute("insert into Department (DepartmentID, DepartmentName) values (1, 'Grocery')");
        db->Execute(
            "insert into Category (CategoryID, CategoryName, DepartmentID) values (1, 'Rice', 1)");
        db->Execute(
            "insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values (1, 1, "
            "1, 'Basmati')");
        db->Execute("insert into Supplier (SupplierID, SupplierName) values (4, 'Acme Foods')");
        // Item i gets barcode 8960000000000 + i, cost 40 + i % 900 and price 48 + i % 900; for i =
        // 905 that is 8960000000905, 45 and 53.
        for (int i = 0; i < items; ++i)
            db->Execute(
                "insert into ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
                "DepartmentID, CategoryID, SectionID, COST, Price, Less, Packing) values "
                "(?, '--', '-', ?, 'x', 1, 1, 1, ?, ?, 0, '12')",
                {sql::Value(static_cast<std::int64_t>(8960000000000LL + i)),
                 "Item " + std::to_string(i), 40.0 + i % 900, 48.0 + i % 900});
        db->CommitTrans();
        // db is empty after the move, so the connection is reached through the session from here
        // on.
        session.MainConnection = std::move(db);
        session.MainConnectionString = session.MainConnection->ConnectionString();
        sql::Connection& c = *session.MainConnection;

        purchase_orders::frmPurchaseOrder w(session);
        w.Load();
        w.BtnNew_Click();
        w.chkAuto.SetValue(0);
        w.SupplierID.ChooseRowWhere("SupplierName", "Acme Foods");
        // The number the window shows after the supplier is chosen; the bare side binds the same
        // number.
        const std::string number = w.PoNo.Text();
        auto& g = w.GrdDetails;
        struct Row {
            long long barcode;
            double ctn, unit, qty, cost, sale;
        };
        std::vector<Row> rows;
        for (int l = 0; l < lines; ++l) {
            // Line l uses item (l * 37) % items; with 20000 items and 500 lines the largest is 499
            // * 37 = 18463, so no item repeats. For l = 10 the barcode is 8960000000370.
            const long long b = 8960000000000LL + (static_cast<long long>(l) * 37) % items;
            // ctn runs 2..4 and unit 0..4; cost is 0.25 above the item's stored cost pattern.
            const Row r{b, 2.0 + l % 3,           static_cast<double>(l % 5),
                        0, 40.0 + l % 900 + 0.25, 48.0 + l % 900};
            rows.push_back(r);
            // qty follows the packing of 12: for l = 1, ctn 3 and unit 1 give 3 * 12 + 1 = 37.
            rows.back().qty = 12 * r.ctn + r.unit;
            // A grid row is added only when the grid has fewer rows than l + 1, so rows it already
            // has are reused.
            if (g.Rows() <= l) g.AddItem("");
            g.SetCellText(l, "BarCode", std::to_string(b));
            g.SetCellText(l, "Description", "Item");
            g.SetCellText(l, "Packing", "12");
            g.SetCellText(l, "Ctn", sql::FormatNumber(r.ctn));
            g.SetCellText(l, "Unit", sql::FormatNumber(r.unit));
            g.SetCellText(l, "Qty", sql::FormatNumber(rows.back().qty));
            g.SetCellText(l, "Cost", sql::FormatNumber(r.cost));
            g.SetCellText(l, "OldCost", sql::FormatNumber(r.cost));
            g.SetCellText(l, "Sale", sql::FormatNumber(r.sale));
            // Total is qty times cost, the same qty the bare side binds.
            g.SetCellText(l, "Total", sql::FormatNumber(rows.back().qty * r.cost));
        }
        // Called once after every cell is filled, not per cell.
        w.UpdateTotal();

        // The limit: bare SQLite doing the save's work on a plain copy of the
        // tables (bench/PlainShop.h) with the program's cache and journal
        // mode: the number check, the replaced version's mark, each line's
        // item pack and position and the line, the header, one transaction;
        // each statement prepared once, its values bound.
        sqlite3_wal_checkpoint_v2(static_cast<sql::SqliteConnection&>(c).Handle(), nullptr,
                                  SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        // The checkpoint above truncates the write-ahead log first, so shop.sqlite alone holds
        // every committed row when it is copied.
        const std::string plainFile = (dir / "plain.sqlite").string();
        bench::CopyPlain((dir / "shop.sqlite").string(), plainFile,
                         {"ITEMS", "PODetail", "PoMaster"});
        bench::Bare bare(plainFile);
        // Run before every round, so each side starts from tables without the order.
        auto empty = [&] {
            c.Execute("delete from PODetail");
            c.Execute("delete from PoMaster");
            bare.Exec("DELETE FROM PODetail; DELETE FROM PoMaster");
        };
        auto save = [&] { w.btnSave_Click(); };
        // std::stoll throws if the window's number is not numeric.
        const std::int64_t no = std::stoll(number);
        auto raw = [&] {
            bare.Exec("BEGIN IMMEDIATE");
            // The counts and maxima read here are discarded; the reads are done only for their
            // cost.
            bare.Read("SELECT MAX(PoNo) FROM PoMaster WHERE SupplierID = 4 AND Types = 1");
            bare.Read("SELECT count(*) FROM PoMaster WHERE PoNo = ?1 AND Types = 1",
                      [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, no); });
            bare.Read("SELECT max(GrnNo) FROM PoMaster WHERE PoNo = ?1 AND Types = 1",
                      [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, no); });
            // The replaced version's header and lines are marked with Types 3 before the new ones
            // are written with Types 1.
            for (const char* mark : {"UPDATE PoMaster SET Types = 3 WHERE PoNo = ?1 AND Types = 1",
                                     "UPDATE PODetail SET Types = 3 WHERE PoNo = ?1 AND Types = 1"})
                bare.Run(mark, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, no); });
            // Positions count from 1 and go into both ITEMS.Row and PODetail.R.
            int i = 0;
            for (const Row& r : rows) {
                ++i;
                bare.Run("UPDATE ITEMS SET Packing = ?1, Row = ?2 WHERE BARCODE = ?3",
                         [&](sqlite3_stmt* st) {
                             sqlite3_bind_text(st, 1, "12", -1, SQLITE_STATIC);
                             sqlite3_bind_int(st, 2, i);
                             sqlite3_bind_int64(st, 3, r.barcode);
                         });
                // pack is rebuilt each line and gone after it, which is why it is bound with
                // SQLITE_TRANSIENT so SQLite keeps its own copy.
                const std::string pack =
                    "(12x" + sql::FormatNumber(r.ctn) + "+" + sql::FormatNumber(r.unit) + ")+0";
                bare.Run(
                    "INSERT INTO PODetail (Podate,wQty,expirey,P,Ctn,Unit,Bar,OldCost,Price,PoNo,"
                    "BarCode,Qty,FreeQty,Cost,Discount,ItemCode,Types,R) VALUES "
                    "('2026-12-13 00:00:00',0,'1900-01-01 00:00:00',?1,?2,?3,0,?4,?5,?6,?7,?8,0,"
                    "?4,0,'',1,?9)",
                    [&](sqlite3_stmt* st) {
                        sqlite3_bind_text(st, 1, pack.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_double(st, 2, r.ctn);
                        sqlite3_bind_double(st, 3, r.unit);
                        // ?4 appears twice in the insert, so OldCost and Cost both get this one
                        // cost.
                        sqlite3_bind_double(st, 4, r.cost);
                        sqlite3_bind_double(st, 5, r.sale);
                        sqlite3_bind_int64(st, 6, no);
                        sqlite3_bind_int64(st, 7, r.barcode);
                        sqlite3_bind_double(st, 8, r.qty);
                        sqlite3_bind_int(st, 9, i);
                    });
            }
            bare.Run(
                "INSERT INTO POMaster (BillPages,Bookno,Billno,Total,GrandTotal,PoNo,PoDate,"
                "SupplierID,Remarks,TermName,Discount,PayMode,PayDays,Status,BranchName,GrnNo,"
                "Types) VALUES (0,0,'',1,1,?1,'2026-12-13 00:00:00',4,'','',0,'',0,'','',0,1)",
                [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, no); });
            // Everything from BEGIN IMMEDIATE to here is one transaction.
            bare.Exec("COMMIT");
        };
        // One save and one bare run, each from empty tables, before timing starts, so neither
        // side's first round pays for cold caches or first preparation.
        empty();
        save();  // warm the caches once
        empty();
        raw();
        // empty is given as the step between runs, so every timed save and bare run starts without
        // the order.
        const bench::Paired pair = bench::Pair(rounds, save, raw, empty);
        bench::PrintHeader();
        bench::PrintRow("order_save", "500-line order saved through the window", items,
                        "bare SQLite doing the same work, plain schema", pair);
        // The line count left after the last round and the prompt's message count show whether the
        // saves stored their lines or stopped at a message.
        std::printf("lines stored %s, messages %d\n",
                    c.Execute("select count(*) from PODetail").Text("count(*)").c_str(),
                    prompt.Count());
    }
    // The directory and both database files go here, after the block has closed every connection.
    std::filesystem::remove_all(dir);
    return 0;
}
