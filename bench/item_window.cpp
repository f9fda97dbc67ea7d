// Item lookups at a catalogue of 2,000, 20,000 and 300,000 items
// ($BENCH_ITEM_SIZES), each against bare SQLite doing the same work on a
// plain copy of the tables (bench/PlainShop.h), the two sides in alternating
// rounds:
//   - the order and floor windows' line lookup of a typed barcode (the
//     program's lookup routine) against the bare indexed query of the same
//     row; its time per lookup should not grow with the catalogue;
//   - the item window's F3 (descriptions that begin with the typed text) and
//     F4 (descriptions holding each typed word) searches against the bare
//     queries of the same rows;
//   - the item window's full list (F5) against the bare query of its rows;
// and the process's resident memory after the first and the tenth full list.
// --grouped-view measures the item view in the grouped form it once had.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRounds.h"
#include "ItemCatalogue.h"
#include "NewShop.h"
#include "PlainShop.h"
#include "app/setup/SetupScripts.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/sql/Freeing.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Keys.h"
#include "fixtures/ScriptedPrompt.h"
#include "items/frmItemManager.h"
#include "rules/DocumentLines.h"

namespace fs = std::filesystem;

namespace {

double ResidentMiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return static_cast<double>(kb) / 1024.0;
        }
        in.ignore(4096, '\n');
    }
    return -1;
}

std::vector<int> ItemSizes() {
    std::vector<int> out;
    if (const char* e = std::getenv("BENCH_ITEM_SIZES")) {
        std::stringstream ss(e);
        std::string item;
        while (std::getline(ss, item, ','))
            if (std::atoi(item.c_str()) > 0) out.push_back(std::atoi(item.c_str()));
    }
    if (out.empty()) out = {2000, 20000, 300000};
    return out;
}

// The item view as it was once written: grouped by every column it shows.
const char* kGroupedColumns =
    "ITEMS.BARCODE, ITEMS.UAN, ITEMS.Description, ITEMS.COST, ITEMS.Price, ITEMS.CurrentQty, "
    "ITEMS.OpeningQty, ITEMS.LongDescription, ITEMS.DepartmentID, ITEMS.CategoryID, "
    "ITEMS.SectionID, ITEMS.ReOrderQty, ITEMS.MaxQty, ITEMS.MinQty, ITEMS.ItemCode, "
    "ITEMS.Stocked, ITEMS.StockDate, ITEMS.Packing, ITEMS.ItemDate, ITEMS.CRate, "
    "ITEMS.wOpeningQty, ITEMS.wCurrentQty, ITEMS.wDamage, ITEMS.wBalance, ITEMS.Ctn, ITEMS.wCtn, "
    "ITEMS.NetCost, ITEMS.iDiscount, ITEMS.Percents, ITEMS.SaleQty, ITEMS.PurchaseQty, "
    "ITEMS.Less, ITEMS.GPrice, ITEMS.OpenCost, ITEMS.Closing, Department.DepartmentName, "
    "Category.CategoryName, Sections.SectionName, ITEMS.Row";

void MakeGroupedView(sql::Connection& c) {
    c.Execute("DROP VIEW ItemView");
    c.Execute(std::string("CREATE VIEW ItemView AS SELECT TOP 100 PERCENT ") + kGroupedColumns +
              " FROM ITEMS INNER JOIN Department ON ITEMS.DepartmentID = Department.DepartmentID "
              "INNER JOIN Category ON ITEMS.DepartmentID = Category.DepartmentID AND "
              "ITEMS.CategoryID = Category.CategoryID INNER JOIN Sections ON ITEMS.DepartmentID = "
              "Sections.DepartmentID AND ITEMS.CategoryID = Sections.CategoryID AND "
              "ITEMS.SectionID = Sections.SectionID GROUP BY " +
              kGroupedColumns +
              " HAVING (NOT (ITEMS.LongDescription = '-')) ORDER BY ITEMS.BARCODE, "
              "ITEMS.Description");
}

// The resident memory after the first and after the tenth full list (F5)
// of a new item window on the shop database `file`, as one line of text.
int MemoryLists(const std::string& file, bool grouped, int items) {
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    session.LoggedUserName = "Bench";
    sql::ConnectionProperties p;
    p.InitialCatalog = "bench";
    auto db = std::make_unique<sql::SqliteConnection>(p, file);
    db->Open();
    session.MainConnection = std::move(db);
    session.MainConnectionString = session.MainConnection->ConnectionString();
    items::frmItemManager w(session);
    w.Load();
    const double start = ResidentMiB();
    double first = 0, tenth = 0;
    const int lists = grouped && items > 20000 ? 3 : 10;
    for (int k = 1; k <= lists; ++k) {
        int key = ui::kKeyF5;
        w.DepartmentId_KeyStroke(key, 0);
        sql::WaitFreed();  // the list before is freed off the window's thread
        if (k == 1) first = ResidentMiB();
        tenth = ResidentMiB();
    }
    std::printf(
        "resident %.0f MiB before, %.0f after the first full list, %.0f after list %d (%+.1f%%)\n",
        start, first, tenth, lists, first > 0 ? (tenth / first - 1) * 100 : 0);
    return 0;
}

void RunSize(int items, bool grouped, int rounds, const char* self) {
    const fs::path dir =
        fs::temp_directory_path() / ("bo_bench_items_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string shopFile = (dir / "shop.sqlite").string();
    const std::string plainFile = (dir / "plain.sqlite").string();
    const std::string name = grouped ? "item_window (grouped view)" : "item_window";
    {
        core::Session session;
        fixtures::ScriptedPrompt prompt;
        session.prompt = &prompt;
        session.LoggedUserName = "Bench";
        auto db = bench::NewShop(shopFile);
        bench::FillCatalogue(*db, items);
        if (grouped) MakeGroupedView(*db);
        sqlite3_wal_checkpoint_v2(db->Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                  nullptr);
        bench::CopyPlain(shopFile, plainFile, {"ITEMS", "Department", "Category", "Sections"});
        session.MainConnection = std::move(db);
        session.MainConnectionString = session.MainConnection->ConnectionString();
        bench::Bare bare(plainFile);
        const std::string view =
            std::string("SELECT ") + bench::ItemViewColumns() + bench::ItemViewJoins();

        // The line lookup: a round looks up `lookups` barcodes spread over
        // the catalogue, typed as the operator types them.
        const int lookups = grouped && items > 20000 ? 3 : 200;
        const std::string bareLookup =
            "SELECT ITEMS.BarCode, ITEMS.UAN, ITEMS.Description, ITEMS.ItemCode, ITEMS.Price, "
            "ITEMS.Cost, ITEMS.DepartmentID, ITEMS.CategoryID, ITEMS.SectionID, ITEMS.Packing, "
            "Department.DepartmentName" +
            std::string(bench::ItemViewJoins()) +
            "AND (ITEMS.BARCODE = ?1 OR (ITEMS.UAN = ?2 AND NOT ITEMS.UAN = '')) ORDER BY "
            "ITEMS.BARCODE";
        auto code = [&](int k) {
            return std::to_string(bench::kFirstBarcode +
                                  (static_cast<long long>(k) * 7919) % items);
        };
        long long found = 0;
        auto r = bench::Pair(
            rounds,
            [&] {
                for (int k = 0; k < lookups; ++k)
                    found +=
                        rules::documents::LookUpItemCode(core::MainConnectionOf(session), code(k))
                                .item.Eof()
                            ? 0
                            : 1;
            },
            [&] {
                for (int k = 0; k < lookups; ++k) {
                    const std::string c = code(k);
                    found += bare.Read(bareLookup, [&](sqlite3_stmt* st) {
                        sqlite3_bind_int64(st, 1, std::stoll(c));
                        sqlite3_bind_text(st, 2, c.c_str(), -1, SQLITE_TRANSIENT);
                    });
                }
            });
        if (found != 2LL * rounds * lookups)
            std::fprintf(stderr, "the lookups found %lld of %lld items\n", found,
                         2LL * rounds * lookups);
        bench::PrintRow(name, "line lookup by barcode, " + std::to_string(lookups) + " lookups",
                        items, "bare indexed query, plain schema", r);

        items::frmItemManager w(session);
        w.Load();

        // F3: a prefix typed to its end.
        const std::string prefix = "Golden Bas";
        const std::string f3List = view +
                                   "AND ITEMS.Description LIKE ?1 ORDER BY "
                                   "ITEMS.Description, ITEMS.Price, ITEMS.Cost";
        const std::string f3Bulk =
            "SELECT Row, CRate AS Fix, iDiscount, UAN, BARCODE, Description, Packing, COST, Less, "
            "Price, GPrice, Stocked, StockDate, OpeningQty, DepartmentID, CategoryID, SectionID "
            "FROM ITEMS WHERE Description LIKE ?1 ORDER BY Description, Price, COST";
        const std::string like = prefix + "%";
        long long shown = 0;
        r = bench::Pair(
            rounds,
            [&] {
                w.Description.SetText(prefix);
                int key = ui::kKeyF3;
                w.Description_KeyStroke(key, 0);
                shown = w.ItemGrid.Rows();
            },
            [&] {
                auto bind = [&](sqlite3_stmt* st) {
                    sqlite3_bind_text(st, 1, like.c_str(), -1, SQLITE_TRANSIENT);
                };
                bare.Read(f3List, bind);
                bare.Read(f3Bulk, bind);
            });
        bench::PrintRow(name, "F3 \"" + prefix + "\" (" + std::to_string(shown) + " shown)", items,
                        "bare queries, plain schema", r);

        // F4: two words anywhere in the description, every department.
        const std::string f4List = view +
                                   "AND ITEMS.Description LIKE '%Golden%' AND ITEMS.Description "
                                   "LIKE '%Rice%' ORDER BY Department.DepartmentName, "
                                   "ITEMS.Description";
        r = bench::Pair(
            rounds,
            [&] {
                w.Description.SetText("Golden Rice");
                int key = ui::kKeyF4;
                w.Description_KeyStroke(key, 0);
                shown = w.ItemGrid.Rows();
            },
            [&] { bare.Read(f4List); });
        bench::PrintRow(name, "F4 \"Golden Rice\" (" + std::to_string(shown) + " shown)", items,
                        "bare query, plain schema", r);

        // F5: every item, and the memory it leaves behind list after list.
        const std::string f5List = view + "ORDER BY Department.DepartmentName, ITEMS.Description";
        const int listRounds = grouped && items > 20000 ? 3 : rounds;
        r = bench::Pair(
            listRounds,
            [&] {
                int key = ui::kKeyF5;
                w.DepartmentId_KeyStroke(key, 0);
                shown = w.ItemGrid.Rows();
            },
            [&] { bare.Read(f5List); });
        bench::PrintRow(name, "F5 full list", shown, "bare query, plain schema", r);
    }
    // The memory figure in a process of its own: this one's heap already
    // holds what the rounds above left, which a new list would only reuse.
    std::string figure;
    const std::string command = std::string(self) + (grouped ? " --grouped-view" : "") +
                                " --memory-lists '" + shopFile + "' " + std::to_string(items);
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) figure += buf;
        pclose(p);
    }
    while (!figure.empty() && figure.back() == '\n') figure.pop_back();
    bench::PrintFigure(name, "memory over full lists (own process)", items,
                       figure.empty() ? "?" : figure);
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool grouped = argc > 1 && std::string(argv[1]) == "--grouped-view";
    const int at = grouped ? 2 : 1;
    if (argc > at + 2 && std::string(argv[at]) == "--memory-lists")
        return MemoryLists(argv[at + 1], grouped, std::atoi(argv[at + 2]));
    const int rounds = bench::Rounds(5);
    bench::PrintHeader();
    for (int items : ItemSizes()) RunSize(items, grouped, rounds, argv[0]);
    return 0;
}
