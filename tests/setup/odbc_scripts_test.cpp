// The set-up scripts on the ODBC backend (the SQLite ODBC driver, the
// dialect translated on this side): a new database gets the same tables and
// views as on the embedded backend.

#include <gtest/gtest.h>

#include <string>

#include "SetupDb.h"
#include "app/setup/SetupScripts.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "fixtures/OdbcPaths.h"

namespace {

using namespace core::setup;

TEST(OdbcSetupScripts, EveryScriptRunsOnANewDatabaseThroughTheDriver) {
    const std::string missing = fixtures::OdbcSqliteMissing();
    if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
    auto base = setuptest::NewBaseDatabase("odbc_scripts");
    const std::string file = base->FilePath();
    const sql::ConnectionProperties props = base->Properties();
    base->Close();

    sql::OdbcConnection c(props, fixtures::OdbcSqliteOptions(file));
    c.Open();
    for (const auto& s : AllScripts()) {
        RunResult r = RunScript(c, s);
        ASSERT_FALSE(r.stopped) << s.caption << ": " << r.stopError.error << "\n"
                                << r.stopError.statement;
    }
    for (const char* t : {"Customer", "Parties", "Vouchers", "TscSetting", "BillDate"})
        EXPECT_EQ(c.Execute(std::string("SELECT COUNT(*) FROM sysobjects WHERE name = '") + t +
                            "' AND xtype = 'U'")
                      .Field(0)
                      .Int(),
                  1)
            << t;
    for (const char* v : {"PoMasterView", "PurchaseMaster", "ItemView", "ProfitReport"})
        EXPECT_NO_THROW(c.Execute(std::string("SELECT * FROM ") + v)) << v;
    c.Close();
    // the embedded backend reads what the driver wrote
    base->Open();
    EXPECT_TRUE(setuptest::HasObject(*base, "view", "BillDetailProfit"));
}

}  // namespace
