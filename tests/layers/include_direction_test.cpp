// Every #include "..." of the program's code against the table of allowed
// directions beside this file (allowed_includes.txt): a library uses only the
// layers below it, so that the build's link order and the code agree.

#include <gtest/gtest.h>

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
    return IncludeRules::Parse(text.str());
}

TEST(IncludeDirection, EveryIncludeOfTheProgramGoesDownward) {
    const IncludeRules rules = LoadRules();
    const std::vector<std::string> bad = rules.Check(kRoot);
    std::string all;
    for (const auto& b : bad) all += "  " + b + "\n";
    EXPECT_TRUE(bad.empty()) << bad.size() << " include(s) against allowed_includes.txt:\n" << all;
}

TEST(IncludeDirection, TheTreeIsRead) {
    // A check that reads nothing passes anything: the tree's known headers are
    // seen, each in its layer.
    const IncludeRules rules = LoadRules();
    const auto seen = rules.Includes(kRoot);
    std::set<std::string> pairs;
    for (const auto& i : seen) pairs.insert(i.fromLayer + " -> " + i.toLayer);
    for (const char* p : {"ui -> sql", "services -> sql", "main -> services", "app -> main",
                          "subsystem -> services"})
        EXPECT_TRUE(pairs.count(p)) << p;
}

// The rule itself, on a table of cases: (layer table, including file, included
// header) -> allowed.
TEST(IncludeDirection, RulesOfTheTable) {
    const IncludeRules rules = IncludeRules::Parse(
        "sql:\nui: sql\nservices: sql ui\nstartup: services core/setup/SetupScripts.h\n"
        "setup: services\nmain: services\nsubsystem: services\napp: sql ui services main setup "
        "startup subsystem\n");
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
        {"core/Session.cpp", "core/setup/SetupScripts.h", false},          // services below setup
        {"core/startup/DemoShop.cpp", "core/setup/SetupScripts.h", true},  // a single header
        {"core/startup/DemoShop.cpp", "core/setup/frmSetting.h", false},
        {"core/setup/frmSetting.cpp", "core/main/frmMain.h", false},  // peers
        {"reference/frmOption.cpp", "core/main/frmMain.h", false},
        {"reference/frmOption.cpp", "reference/EditorCommon.h", true},
        {"reference/frmOption.cpp", "items/frmItem.h", false},  // another subsystem
        {"app/backoffice_main.cpp", "reference/LookupKeys.h", true},
        {"core/main/frmMain.cpp", "app/cli_main.h", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Allowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

}  // namespace
