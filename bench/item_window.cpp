// The item window over 300,000 items, against the raw queries that feed it,
// within one run, the two sides in alternating rounds:
//   - opening the window and filling its list with every item (department F5)
//     against the raw query of the same rows;
//   - the description search pressed after each typed key (F3: the items
//     whose description begins with the text) against its raw query;
// and the memory of the process with the window open on the whole list.
// Prints the median ratio and its spread (lowest and highest round).
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/setup/SetupScripts.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Keys.h"
#include "core/ui/Prompt.h"
#include "fixtures/ScriptedPrompt.h"
#include "items/frmItemManager.h"

namespace {

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Spread {
    double median, low, high;
};
Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(4096, '\n');
    }
    return -1;
}

long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(4096, '\n');
    }
    return -1;
}

const char* const kWords[] = {"Alpine", "Golden", "Sunny", "Royal", "Fresh", "Blue", "Meadow"};
const char* const kProducts[] = {"Basmati Rice",   "Wheat Flour", "Red Lentils", "Cola",
                                 "Mango Juice",    "Green Tea",   "Shampoo",     "Toothpaste",
                                 "Butter Cookies", "Chickpeas"};
const char* const kSizes[] = {"500 g", "1 kg", "12 x 250 ml", "1.5 litre", "200 ml", "family pack"};

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int rounds = 5;
    const auto dir =
        std::filesystem::temp_directory_path() / ("bo_bench_items_" + std::to_string(::getpid()));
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
        db->BeginTrans();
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
        for (int i = 0; i < items; ++i) {
            const int d = 1 + i % 12;
            const std::string description = std::string(kWords[i % 7]) + " " +
                                            kProducts[(i / 7) % 10] + " " + kSizes[(i / 70) % 6] +
                                            " " + std::to_string(i);
            db->Execute(
                "insert into ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
                "DepartmentID, "
                "CategoryID, SectionID, COST, Price, NetCost, Less, iDiscount, CRate, Packing, "
                "Stocked, "
                "OpeningQty, CurrentQty, ItemDate, StockDate) values (?, '--', ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, 0, 0, "
                "1, '12', 1, 10, 10, '2024-01-02', '2024-01-02')",
                {sql::Value(static_cast<std::int64_t>(8960000000000LL + i)),
                 "AR-" + std::to_string(100000 + i), description,
                 "Department-Category-Section-" + description, d, d, d, 40.0 + i % 900,
                 48.0 + i % 900, 40.0 + i % 900});
        }
        db->CommitTrans();
        db->Execute("update Items set Closing=0");
        session.MainConnection = std::move(db);
        session.MainConnectionString = session.MainConnection->ConnectionString();
        sql::Connection& c = *session.MainConnection;

        const std::string all = "Select * from ItemView Order by DepartmentName,Description ";
        c.Execute(all);  // warm the page cache once

        // Opening and filling against the raw query, alternating.
        std::vector<double> openRatio, openSeconds, rawSeconds;
        int shown = 0;
        for (int r = 0; r < rounds; ++r) {
            double open = 0, raw = 0;
            auto runWindow = [&] {
                open = Seconds([&] {
                    items::frmItemManager w(session);
                    w.Load();
                    int key = ui::kKeyF5;
                    w.DepartmentId_KeyStroke(key, 0);
                    shown = w.ItemGrid.Rows();
                });
            };
            auto runRaw = [&] { raw = Seconds([&] { sql::Recordset rs = c.Execute(all); }); };
            if (r % 2 == 0) {
                runWindow();
                runRaw();
            } else {
                runRaw();
                runWindow();
            }
            openRatio.push_back(open / raw);
            openSeconds.push_back(open);
            rawSeconds.push_back(raw);
        }

        // The search after each key against its raw query, alternating.
        items::frmItemManager w(session);
        w.Load();
        const std::string typed = "Golden Bas";
        std::vector<double> keyRatio;
        for (int r = 0; r < 3; ++r) {
            for (size_t n = 1; n <= typed.size(); ++n) {
                const std::string prefix = typed.substr(0, n);
                const std::string query = "Select * from ItemView where Description LIKE N'" +
                                          prefix + "%' Order by Description,Price,Cost ";
                double win = 0, raw = 0;
                auto runWindow = [&] {
                    w.Description.SetText(prefix);
                    win = Seconds([&] {
                        int key = ui::kKeyF3;
                        w.Description_KeyStroke(key, 0);
                    });
                };
                auto runRaw = [&] { raw = Seconds([&] { sql::Recordset rs = c.Execute(query); }); };
                if ((r + n) % 2 == 0) {
                    runWindow();
                    runRaw();
                } else {
                    runRaw();
                    runWindow();
                }
                keyRatio.push_back(win / raw);
            }
        }

        // Memory with the window open on the whole list. What the rounds above
        // freed (the raw side's recordsets among it) goes back to the system
        // first, so that the figure is what the window holds.
        malloc_trim(0);
        const long before = ResidentKb();
        int key = ui::kKeyF5;
        w.DepartmentId_KeyStroke(key, 0);
        malloc_trim(0);
        const long open = ResidentKb();

        const Spread o = Of(openRatio), k = Of(keyRatio), os = Of(openSeconds), rs = Of(rawSeconds);
        std::printf("items: %d (list shows %d)\n", items, shown);
        std::printf(
            "open + fill / raw query: median %.2f (lowest %.2f, highest %.2f) over %d rounds; "
            "window %.2f s, raw %.2f s (medians)\n",
            o.median, o.low, o.high, rounds, os.median, rs.median);
        std::printf(
            "search per key / raw query: median %.2f (lowest %.2f, highest %.2f) over %zu keys\n",
            k.median, k.low, k.high, keyRatio.size());
        std::printf(
            "resident memory: %.0f MB with the window open on %d items (%.0f MB before the fill; "
            "peak of the whole run %.0f MB)\n",
            open / 1024.0, w.ItemGrid.Rows(), before / 1024.0, PeakKb() / 1024.0);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
