/*
 * Builds a separate shop for each test: a copy of the small demo data in a temporary folder,
 * settings pointing at it, and a session answering through a scripted prompt. Connect opens the
 * session's main connection. Sql, Number and Text run checks through a fresh connection that is
 * opened and closed for each call.
 */
#include "StartupTestShop.h"

#include <unistd.h>

#include "app/startup/DemoShop.h"
#include "core/Connections.h"
#include "core/sql/DataSources.h"
#include "fixtures/DemoShops.h"

namespace startuptest {

namespace fs = std::filesystem;

// Members initialise in declaration order, so dataFolder is built from folder, and settings from
// dataFolder.
TestShop::TestShop(const std::string& name)
    : folder(name),
      dataFolder((folder.Path() / "data").string()),
      settings(core::Settings::Defaults(dataFolder)) {
    fixtures::CopyDataFolder(fixtures::SmallShopData(), dataFolder);
    shopFile = core::startup::ShopDatabaseFile(settings);
    settings.Set("Computer/Name", "OFFICE0");
    session.prompt = &prompt;
    settings.ApplyTo(session);
}

TestShop::~TestShop() {
    session.MainConnection.reset();
    session.CounterConnection.reset();
}

// Opened as the log-on opens it, the desktop's hourglass shown meanwhile.
void TestShop::Connect() {
    core::OpenMainConnection(session);
}

sql::Recordset TestShop::Sql(const std::string& text) {
    auto c = sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(session));
    c->Open();
    sql::Recordset rs = c->Execute(text);
    c->Close();
    return rs;
}

double TestShop::Number(const std::string& text) {
    sql::Recordset rs = Sql(text);
    // Gives -1 when there is no row.
    return rs.Eof() ? -1 : rs.Field(0).Number();
}

std::string TestShop::Text(const std::string& text) {
    sql::Recordset rs = Sql(text);
    // The "<no row>" and "<null>" markers keep a missing row and a NULL apart from real text.
    return rs.Eof() ? "<no row>" : (rs.Field(0).IsNull() ? "<null>" : rs.Field(0).Text());
}

}  // namespace startuptest
