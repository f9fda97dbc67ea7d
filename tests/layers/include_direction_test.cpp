// Every #include "..." of the program's code against the table of allowed
// directions beside this file (allowed_includes.txt): a library uses only the
// layers below it, so that the build's link order and the code agree.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layers/IncludeRules.h"

namespace {

namespace fs = std::filesystem;
using layers::IncludeRules;

const fs::path kRoot = fs::path(BACKOFFICE_TESTS_DIR).parent_path();

IncludeRules LoadRules() {
    std::ifstream in(fs::path(BACKOFFICE_TESTS_DIR) / "layers" / "allowed_includes.txt");
    std::ostringstream text;
    text << in.rdbuf();
    IncludeRules rules = IncludeRules::Parse(text.str());
    rules.KnowWidgetHeaders(QT_WIDGETS_INCLUDE_DIR);
    return rules;
}

std::string Listed(const std::vector<std::string>& bad) {
    std::string all;
    for (const auto& b : bad) all += "  " + b + "\n";
    return all;
}

TEST(IncludeDirection, EveryIncludeOfTheProgramGoesDownward) {
    const IncludeRules rules = LoadRules();
    const std::vector<std::string> bad = rules.Check(kRoot);
    EXPECT_TRUE(bad.empty()) << bad.size() << " include(s) against allowed_includes.txt:\n"
                             << Listed(bad);
}

// A rule takes the connections and values it uses, never the whole session
// (the windows make a core::CounterAccess or open the accounts for it), so
// no file of the rules library includes the session's header.
TEST(IncludeDirection, NoRulesFileIncludesTheSession) {
    const IncludeRules rules = LoadRules();
    std::vector<std::string> bad;
    for (const layers::Include& i : rules.Includes(kRoot))
        if (i.fromLayer == "rules" && i.header == "core/Session.h")
            bad.push_back(i.file + ":" + std::to_string(i.line));
    EXPECT_TRUE(bad.empty()) << Listed(bad);
}

// The rules library knows no window: a rules file that includes the window
// layer or a Qt Widgets header fails the check of the tree, with the
// tree's own table. The tree is a copy of the rules library with one such
// file added.
TEST(IncludeDirection, ARulesFileIncludingAWidgetIsRefused) {
    const IncludeRules rules = LoadRules();
    const fs::path tree =
        fs::temp_directory_path() / ("layers_rules_" + std::to_string(::getpid()));
    fs::remove_all(tree);
    fs::create_directories(tree / "rules");
    fs::copy(kRoot / "rules", tree / "rules", fs::copy_options::recursive);
    EXPECT_TRUE(rules.Check(tree).empty()) << Listed(rules.Check(tree));
    {
        std::ofstream bad(tree / "rules" / "WindowInRules.cpp");
        bad << "#include \"rules/StockLedger.h\"\n"
               "#include <QLabel>\n"
               "#include <QtWidgets/QTableView>\n"
               "#include \"core/ui/DataGrid.h\"\n"
               "#include \"core/sql/Connection.h\"\n"
               "#include \"core/Session.h\"\n"
               "#include <QDate>\n";
    }
    const std::vector<std::string> bad = rules.Check(tree);
    fs::remove_all(tree);
    const std::vector<std::string> expected = {
        "rules/WindowInRules.cpp:2: includes \"QtWidgets/QLabel\" (rules -> widgets)",
        "rules/WindowInRules.cpp:3: includes \"QtWidgets/QTableView\" (rules -> widgets)",
        "rules/WindowInRules.cpp:4: includes \"core/ui/DataGrid.h\" (rules -> ui)",
    };
    EXPECT_EQ(bad, expected) << Listed(bad);
}

TEST(IncludeDirection, TheTreeIsRead) {
    // A check that reads nothing passes anything: the tree's known headers are
    // seen, each in its layer.
    const IncludeRules rules = LoadRules();
    const auto seen = rules.Includes(kRoot);
    std::set<std::string> pairs;
    for (const auto& i : seen) pairs.insert(i.fromLayer + " -> " + i.toLayer);
    for (const char* p : {"ui -> sql", "services -> sql", "main -> services", "app -> main",
                          "subsystem -> services", "subsystem -> rules", "rules -> services",
                          "rules -> sql", "ui -> widgets", "subsystem -> widgets"})
        EXPECT_TRUE(pairs.count(p)) << p;
}

// The tree's own table, on the folders' layers: each include that goes up
// (or across to a peer) is refused, the downward ones allowed.
TEST(IncludeDirection, TheTreesTableRefusesEveryBackwardInclude) {
    const IncludeRules rules = LoadRules();
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"windows/EntryGrid.cpp", "rules/DocumentLines.h", true},
        {"windows/EntryGrid.cpp", "core/ui/DataGrid.h", true},
        {"rules/DocumentLines.cpp", "windows/EntryLines.h", false},  // rules below windows
        {"core/ui/Window.cpp", "windows/EntryGrid.h", false},
        {"windows/EntryGrid.cpp", "reference/LookupKeys.h", false},  // a subsystem above
        {"windows/EntryGrid.cpp", "floor/frmFloorSale.h", false},
        {"windows/EntryGrid.cpp", "labels/LabelQueue.h", false},
        {"windows/EntryGrid.cpp", "app/main/frmMain.h", false},
        {"floor/FloorSave.cpp", "windows/DocumentEntryWindow.h", true},
        {"items/ItemSave.cpp", "windows/EditorCommon.h", true},
        {"floor/FloorLabels.cpp", "labels/LabelQueue.h", true},
        {"labels/LabelQueue.cpp", "floor/frmFloorSale.h", false},
        {"labels/LabelQueue.cpp", "rules/DocumentLines.h", false},
        {"labels/LabelQueue.cpp", "app/main/frmMain.h", false},
        {"rules/GrnSave.cpp", "labels/LabelQueue.h", false},
        {"app/startup/Main.cpp", "rules/DocumentLines.h", true},  // downward
        {"app/startup/DemoShop.cpp", "app/setup/SetupScripts.h", true},
        {"app/startup/Main.cpp", "app/setup/frmSetting.h", false},
        {"app/startup/Main.cpp", "app/main/frmMain.h", false},  // peers
        {"app/main/frmMain.cpp", "app/startup/Main.h", false},
        {"app/main/frmMain.cpp", "floor/frmFloorSale.h", false},
        {"app/schematool/TableLists.cpp", "app/main/frmMain.h", false},
        {"app/setup/SetupScripts.cpp", "rules/DocumentLines.h", false},
        {"core/Session.cpp", "app/main/frmMain.h", false},  // services below the program
        {"core/sql/Recordset.cpp", "app/setup/SetupScripts.h", false},
        {"rules/GrnSave.cpp", "app/startup/Main.h", false},
        {"reference/frmOption.cpp", "app/main/frmMain.h", false},
        {"app/main/frmMain.cpp", "app/backoffice_main.h", false},
        {"app/backoffice_main.cpp", "app/main/frmMain.h", true},
        {"app/backoffice_main.cpp", "windows/EntryGrid.h", true},
        {"app/backoffice_main.cpp", "labels/LabelQueue.h", true},
        // the list of every design and window: above every folder, below the
        // programs
        {"app/wiring/Wiring.cpp", "floor/FloorRegistration.h", true},
        {"app/wiring/Wiring.cpp", "app/main/CoreWindows.h", true},
        {"app/wiring/Wiring.cpp", "app/startup/frmBackup.h", true},
        {"app/backoffice_main.cpp", "app/wiring/Wiring.h", true},
        {"app/main/frmMain.cpp", "app/wiring/Wiring.h", false},
        {"app/startup/Main.cpp", "app/wiring/Wiring.h", false},
        {"reports/FrmBillReport.cpp", "app/wiring/Wiring.h", false},
        {"core/report/Reports.cpp", "app/wiring/Wiring.h", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Allowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

// The rule itself, on a table of cases: (layer table, including file, included
// header) -> allowed.
TEST(IncludeDirection, RulesOfTheTable) {
    const IncludeRules rules = IncludeRules::Parse(
        "sql:\nui: sql widgets\nservices: sql ui\nrules: sql services\n"
        "startup: services app/setup/SetupScripts.h\n"
        "setup: services\nmain: services\nsubsystem: services rules widgets\n"
        "app: sql ui services main setup startup subsystem\n");
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"core/sql/Recordset.cpp", "core/sql/Connection.h", true},  // own layer
        {"core/sql/Recordset.cpp", "core/ui/Prompt.h", false},      // upward
        {"core/ui/Window.cpp", "core/sql/Connection.h", true},
        {"core/ui/Window.cpp", "core/Session.h", false},  // the window layer knows no session
        {"core/Session.cpp", "core/ui/Prompt.h", true},
        {"core/Session.cpp", "app/setup/SetupScripts.h", false},         // services below setup
        {"app/startup/DemoShop.cpp", "app/setup/SetupScripts.h", true},  // a single header
        {"app/startup/DemoShop.cpp", "app/setup/frmSetting.h", false},
        {"app/setup/frmSetting.cpp", "app/main/frmMain.h", false},  // peers
        {"reference/frmOption.cpp", "app/main/frmMain.h", false},
        {"reference/frmOption.cpp", "reference/EditorCommon.h", true},
        {"reference/frmOption.cpp", "items/frmItem.h", false},  // another subsystem
        {"app/backoffice_main.cpp", "reference/LookupKeys.h", true},
        {"app/main/frmMain.cpp", "app/cli_main.h", false},
        {"rules/GrnSave.cpp", "core/sql/Connection.h", true},
        {"rules/GrnSave.cpp", "core/QueryRoutines.h", true},  // the services
        {"rules/GrnSave.cpp", "rules/StockLedger.h", true},
        {"rules/GrnSave.cpp", "core/ui/DataGrid.h", false},  // no window layer
        {"rules/GrnSave.cpp", "QtWidgets/QLabel", false},    // no Qt Widgets
        {"rules/GrnSave.cpp", "goods_received/frmPurchase.h", false},
        {"goods_received/frmPurchase.cpp", "rules/GrnSave.h", true},
        {"goods_received/frmPurchase.cpp", "QtWidgets/QLabel", true},
        {"core/ui/Window.cpp", "QtWidgets/QWidget", true},
        {"core/sql/Recordset.cpp", "QtWidgets/QWidget", false},
        {"core/Session.cpp", "rules/GrnSave.h", false},  // the services are below the rules
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Allowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

}  // namespace
