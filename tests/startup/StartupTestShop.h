#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/Recordset.h"
#include "core/ui/Prompt.h"
#include "fixtures/DemoShops.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"

namespace startuptest {

// The administrator's password of the test shops.
inline constexpr const char* kAdminPassword = fixtures::kSmallShopPassword;

// A temporary folder of its own, removed afterwards.
using TempFolder = fixtures::TempFolder;

// A shop of its own for one test: a data folder holding a copy of a small demo
// shop (fixtures::SmallShopData: 24 items, counters 1 and 2), settings
// that point at it, and a session on those settings with a scripted prompt.
// The session's connection is not opened: Start() or Connect() do that.
class TestShop {
  public:
    explicit TestShop(const std::string& name);
    ~TestShop();

    TempFolder folder;
    std::string dataFolder;
    std::string shopFile;
    core::Settings settings;
    fixtures::ScriptedPrompt prompt;
    core::Session session;

    // Opens the session's back-office connection.
    void Connect();
    // Runs SQL on the shop through a connection of its own (set-up and checks).
    sql::Recordset Sql(const std::string& text);
    double Number(const std::string& text);
    std::string Text(const std::string& text);
};

}  // namespace startuptest
