// The item window's word search (F4 in the description box) over a catalogue
// of 300,000 items, against the raw query of the same rows, the two sides in
// alternating rounds; the figure is the median ratio window/raw with its
// spread. Cases: two words that meet a few thousand items, one word that
// meets a sixth of the catalogue, and two words within a price range (which
// also fills the bulk-change grid; its raw side runs both queries).
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRounds.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/setup/SetupScripts.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Keys.h"
#include "fixtures/ScriptedPrompt.h"
#include "items/ItemSearch.h"
#include "items/frmItemManager.h"

namespace {

const char* const kWords[] = {"Alpine", "Golden", "Sunny", "Royal", "Fresh", "Blue", "Meadow"};
const char* const kProducts[] = {"Basmati Rice",   "Wheat Flour", "Red Lentils", "Cola",
                                 "Mango Juice",    "Green Tea",   "Shampoo",     "Toothpaste",
                                 "Butter Cookies", "Chickpeas"};
const char* const kSizes[] = {"500 g", "1 kg", "12 x 250 ml", "1.5 litre", "200 ml", "family pack"};

void FillShop(sql::Connection& db, int items) {
    db.BeginTrans();
    for (int d = 1; d <= 12; ++d) {
        db.Execute("insert into Department (DepartmentID, DepartmentName) values (?, ?)",
                   {d, "Department " + std::to_string(d)});
        db.Execute("insert into Category (CategoryID, CategoryName, DepartmentID) values (?, ?, ?)",
                   {d, "Category " + std::to_string(d), d});
        db.Execute(
            "insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values "
            "(?, ?, ?, ?)",
            {d, d, d, "Section " + std::to_string(d)});
    }
    for (int i = 0; i < items; ++i) {
        const int d = 1 + i % 12;
        const std::string description = std::string(kWords[i % 7]) + " " + kProducts[(i / 7) % 10] +
                                        " " + kSizes[(i / 70) % 6] + " " + std::to_string(i);
        db.Execute(
            "insert into ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
            "DepartmentID, CategoryID, SectionID, COST, Price, NetCost, Less, iDiscount, CRate, "
            "Packing, Stocked, OpeningQty, CurrentQty, ItemDate, StockDate) values (?, '--', ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 1, '12', 1, 10, 10, '2024-01-02', '2024-01-02')",
            {sql::Value(static_cast<std::int64_t>(8960000000000LL + i)),
             "AR-" + std::to_string(100000 + i), description,
             "Department-Category-Section-" + description, d, d, d, 40.0 + i % 900, 48.0 + i % 900,
             40.0 + i % 900});
    }
    db.CommitTrans();
}

}  // namespace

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
        sql::ConnectionProperties p;
        p.InitialCatalog = "bench";
        auto db = std::make_unique<sql::SqliteConnection>(p, (dir / "shop.sqlite").string(), true);
        db->Open();
        core::BuildShopSchema(*db, BACKOFFICE_SCHEMA_DIR,
                              core::setup::RunAllSetupScriptsForNewDatabase);
        FillShop(*db, items);
        session.MainConnection = std::move(db);
        session.MainConnectionString = session.MainConnection->ConnectionString();
        sql::Connection& c = *session.MainConnection;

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
            // The same texts the window builds.
            std::string words;
            std::string rest = k.typed;
            for (size_t at; (at = rest.find(' ')) != std::string::npos; rest.erase(0, at + 1))
                words += " and description LIKE N'%" + rest.substr(0, at) + "%'";
            words += " and description LIKE N'%" + rest + "%'";
            std::string range;
            if (*k.fSale) range = std::string(" and Price between ") + k.fSale + " and " + k.tSale;
            const std::string list = "Select * from ItemView Where 1=1 " + words + range +
                                     (*k.fSale ? "  Order by Price,DepartmentName,Description"
                                               : "  Order by DepartmentName,Description");
            const std::string bulk = std::string(items::kBulkSelection) + " Where 1=1 " + words +
                                     range + "  Order by Price,Description";
            long long shown = 0;
            c.Execute(list);  // warm the cache once
            const bench::Paired r = bench::Pair(
                rounds,
                [&] {
                    int key = ui::kKeyF4;
                    w.Description_KeyStroke(key, 0);
                    shown = w.ItemGrid.Rows();
                },
                [&] {
                    sql::Recordset rs = c.Execute(list);
                    if (*k.fSale) sql::Recordset b = c.Execute(bulk);
                });
            bench::PrintRow("item_search", k.name, shown, "raw query", r);
        }
        if (!prompt.shown.empty())
            std::printf("unexpected message: %s\n", prompt.Last().text.c_str());
    }
    std::filesystem::remove_all(dir);
    return 0;
}
