// The item window's word search (F4 in the description box) over a catalogue
// of 300,000 items, against bare SQLite reading the same rows from a plain
// copy of the tables (bench/PlainShop.h), the two sides in alternating
// rounds; the figure is the median ratio window/bare with its spread. Cases:
// two words that meet a few thousand items, one word that meets a sixth of
// the catalogue, and two words within a price range (which also fills the
// bulk-change grid; its bare side runs both queries).
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRounds.h"
#include "ItemCatalogue.h"
#include "NewShop.h"
#include "PlainShop.h"
#include "app/setup/SetupScripts.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Keys.h"
#include "fixtures/ScriptedPrompt.h"
#include "items/ItemSearch.h"
#include "items/frmItemManager.h"

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int rounds = bench::Rounds(7);
    const auto dir =
        std::filesystem::temp_directory_path() / ("bo_bench_search_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        core::Session session;
        fixtures::ScriptedPrompt prompt;
        session.prompt = &prompt;
        session.LoggedUserName = "Bench";
        auto db = bench::NewShop((dir / "shop.sqlite").string());
        bench::FillCatalogue(*db, items);
        sqlite3_wal_checkpoint_v2(db->Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                  nullptr);
        const std::string plainFile = (dir / "plain.sqlite").string();
        bench::CopyPlain((dir / "shop.sqlite").string(), plainFile,
                         {"ITEMS", "Department", "Category", "Sections"});
        bench::Bare bare(plainFile);
        session.MainConnection = std::move(db);
        session.MainConnectionString = session.MainConnection->ConnectionString();

        items::frmItemManager w(session);
        w.Load();
        bench::PrintHeader();
        struct Case {
            const char* name;
            const char* typed;
            const char* fSale;  // "" for no price range
            const char* tSale;
        };
        const Case cases[] = {{"F4 two words", "Golden Rice", "", ""},
                              {"F4 one word", "kg", "", ""},
                              {"F4 two words in a price range", "Fresh Tea", "100", "400"}};
        for (const Case& k : cases) {
            w.Description.SetText(k.typed);
            w.RateGrid.SetCellText(0, "FSale", k.fSale);
            w.RateGrid.SetCellText(0, "TSale", k.tSale);
            w.RateGrid.SetCurrentCell(0, w.RateGrid.ColumnAt("FSale"));
            // The same rows, read by bare SQLite from the plain tables.
            std::string words;
            std::string rest = k.typed;
            for (size_t at; (at = rest.find(' ')) != std::string::npos; rest.erase(0, at + 1))
                words += " AND ITEMS.Description LIKE '%" + rest.substr(0, at) + "%'";
            words += " AND ITEMS.Description LIKE '%" + rest + "%'";
            std::string range;
            if (*k.fSale)
                range = std::string(" AND ITEMS.Price BETWEEN ") + k.fSale + " AND " + k.tSale;
            const std::string list =
                std::string("SELECT ") + bench::ItemViewColumns() + bench::ItemViewJoins() + words +
                range +
                (*k.fSale ? " ORDER BY ITEMS.Price, Department.DepartmentName, ITEMS.Description"
                          : " ORDER BY Department.DepartmentName, ITEMS.Description");
            std::string bulkWords = words;
            for (size_t at; (at = bulkWords.find("ITEMS.")) != std::string::npos;)
                bulkWords.erase(at, 6);
            const std::string bulk =
                "SELECT Row, CRate AS Fix, iDiscount, UAN, BARCODE, Description, Packing, COST, "
                "Less, Price, GPrice, Stocked, StockDate, OpeningQty, DepartmentID, CategoryID, "
                "SectionID FROM ITEMS WHERE 1=1 " +
                bulkWords +
                (*k.fSale ? std::string(" AND Price BETWEEN ") + k.fSale + " AND " + k.tSale
                          : std::string()) +
                " ORDER BY Price, Description";
            long long shown = 0;
            bare.Read(list);  // warm the cache once
            const bench::Paired r = bench::Pair(
                rounds,
                [&] {
                    int key = ui::kKeyF4;
                    w.Description_KeyStroke(key, 0);
                    shown = w.ItemGrid.Rows();
                },
                [&] {
                    bare.Read(list);
                    if (*k.fSale) bare.Read(bulk);
                });
            bench::PrintRow("item_search", k.name, shown, "bare SQLite, plain schema", r);
        }
        if (!prompt.shown.empty())
            std::printf("unexpected message: %s\n", prompt.Last().text.c_str());
    }
    std::filesystem::remove_all(dir);
    return 0;
}
