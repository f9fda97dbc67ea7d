/*
 * Tests for the code that opens a session's main, till, stock, accounts and master connections,
 * and for the mapping of a server name and catalog to a database file and backend. Each
 * ConnectionsTest case starts from default settings whose data folder sits in a fresh temporary
 * directory. MakeDb lays out plain SQLite files as data/server/catalog.sqlite, each holding a
 * Marker row, and Mark reads that row back to show which file a connection reached. The recording
 * pointer and prompt let tests check that each opener sets the hourglass once and restores it, and
 * that any message box appears with the normal pointer. DataSourcesTest drives sql::DataSources
 * directly with a local server "SRV" and two aliases.
 */
#include "core/Connections.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"

namespace {

// Records the pointer's changes and whether it showed the hourglass when a
// message box came up.
class RecordingPointer : public core::PointerHook {
  public:
    // Counts every Busy call so tests can require exactly one per open; the flag stays set until
    // Normal clears it.
    void Busy() override {
        ++busyCalls;
        busy = true;
    }
    // Only clears the flag and leaves busyCalls untouched, so busyCalls keeps counting across
    // every open in a test.
    void Normal() override { busy = false; }
    bool busy = false;
    int busyCalls = 0;
};

// Wraps the scripted prompt so each message box also records whether the hourglass was showing at
// that moment; the tests expect false for every message.
class PointerAwarePrompt : public fixtures::ScriptedPrompt {
  public:
    ui::Answer Message(const std::string& text, ui::Buttons b, ui::Icon i,
                       const std::string& t) override {
        // With no pointer wired in, the entry is recorded as false.
        busyAtMessage.push_back(pointer && pointer->busy);
        return fixtures::ScriptedPrompt::Message(text, b, i, t);
    }
    RecordingPointer* pointer = nullptr;
    std::vector<bool> busyAtMessage;
};

// A data folder with databases made by plain SQLite, each holding a table
// Marker with one row naming the database.
class ConnectionsTest : public ::testing::Test {
  protected:
    // The prefix and computer name are set before ApplyTo hands the settings to the session. The
    // prompt and pointer are linked here, so every opener call in a test sees both without extra
    // setup.
    ConnectionsTest() : settings_(core::Settings::Defaults(dir_.path().toStdString() + "/data")) {
        settings_.Set("Database/CounterHostPrefix", "Counter");
        settings_.Set("Computer/Name", "OFFICE1");
        settings_.ApplyTo(session_);
        session_.prompt = &prompt_;
        prompt_.pointer = &pointer_;
    }

    std::string Data() const { return settings_.DataFolder(); }

    // Creates the folder and file with the creating flag set, in the same
    // data/server/catalog.sqlite layout that DataSources resolves names to. This lets an opener
    // find the database when the test expects it to.
    void MakeDb(const std::string& server, const std::string& catalog, const std::string& mark) {
        QDir().mkpath(QString::fromStdString(Data() + "/" + server));
        sql::ConnectionProperties p;
        sql::SqliteConnection c(p, Data() + "/" + server + "/" + catalog + ".sqlite", true);
        c.Open();
        c.Execute("create table Marker (Name text)");
        c.Execute("insert into Marker values ('" + mark + "')");
        c.Close();
    }

    // Reads the first field of the first Marker row. It throws sql::DbError when the database has
    // no Marker table, which the master test relies on.
    static std::string Mark(sql::Connection& c) {
        return c.Execute("select Name from Marker").Field(0).Text();
    }

    std::string Password() const { return settings_.MainLogin().Password; }

    // dir_ is declared before settings_, so it is constructed first; the settings_ initializer
    // uses dir_.path(). Reordering these members would read an unconstructed directory.
    QTemporaryDir dir_{QString::fromStdString((fixtures::TestRoot() / "qtmp-XXXXXX").string())};
    core::Settings settings_;
    core::Session session_;
    PointerAwarePrompt prompt_;
    RecordingPointer pointer_;
};

// The default main role is catalog Brivalto on localhost as user sa with a 60-second timeout. The
// password reaches the connection only through Properties and never appears in the recorded
// connection string.
TEST_F(ConnectionsTest, MainConnectionOpensTheShopDatabase) {
    MakeDb("localhost", "Brivalto", "main");
    core::OpenMainConnection(session_, &pointer_);
    ASSERT_TRUE(session_.MainConnection && session_.MainConnection->IsOpen());
    EXPECT_EQ(Mark(*session_.MainConnection), "main");
    EXPECT_EQ(prompt_.Count(), 0);
    EXPECT_EQ(pointer_.busyCalls, 1);
    EXPECT_FALSE(pointer_.busy);
    const std::string& cs = session_.MainConnectionString;
    EXPECT_NE(cs.find("Initial Catalog=Brivalto"), std::string::npos) << cs;
    EXPECT_NE(cs.find("Data Source=localhost"), std::string::npos) << cs;
    EXPECT_NE(cs.find("User ID=sa"), std::string::npos) << cs;
    EXPECT_EQ(cs.find(Password()), std::string::npos)
        << "the connection string carries the password";
    EXPECT_EQ(session_.MainConnection->Properties().ConnectionTimeout, 60);
    EXPECT_EQ(session_.MainConnection->Properties().Password, Password());
}

// No database has been made, so the open fails with exactly one OK message titled with the program
// title and naming the catalog. The hourglass is already back to normal when that message shows.
TEST_F(ConnectionsTest, FailedMainOpenShowsOneMessageWithTheNormalPointer) {
    core::OpenMainConnection(session_, &pointer_);
    ASSERT_EQ(prompt_.Count(), 1);
    EXPECT_NE(prompt_.Last().text.find("Brivalto"), std::string::npos) << prompt_.Last().text;
    EXPECT_EQ(prompt_.Last().buttons, ui::Buttons::Ok);
    EXPECT_EQ(prompt_.Last().title, prompt_.ProgramTitle());
    EXPECT_EQ(prompt_.busyAtMessage, std::vector<bool>{false});
    EXPECT_FALSE(pointer_.busy);
    // The connection object exists but is not open; the next statement fails.
    ASSERT_TRUE(session_.MainConnection);
    EXPECT_FALSE(session_.MainConnection->IsOpen());
    EXPECT_THROW(session_.MainConnection->Execute("select 1"), sql::DbError);
    // Nothing was created in the attempt.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Data() + "/localhost/Brivalto.sqlite")));
}

// The second open reaches the same file, so the row inserted through the first connection is still
// there: 'main' plus 'second' gives a count of 2.
TEST_F(ConnectionsTest, ReconnectGivesANewConnectionWithTheSameString) {
    MakeDb("localhost", "Brivalto", "main");
    core::OpenMainConnection(session_, &pointer_);
    std::string first = session_.MainConnectionString;
    session_.MainConnection->Execute("insert into Marker values ('second')");
    core::OpenMainConnection(session_, &pointer_);
    ASSERT_TRUE(session_.MainConnection->IsOpen());
    EXPECT_EQ(session_.MainConnectionString, first);
    EXPECT_EQ(session_.MainConnection->Execute("select count(*) from Marker").Field(0).Int(), 2);
    EXPECT_EQ(prompt_.Count(), 0);
}

// The catalog is "Till" followed by the counter number, read without surrounding blanks, and an
// empty counter counts as 0. DataSource stays exactly the host given. Counter 0 reaches the
// server's Till0 under "Counter0" (prefix plus 0), ".", "localhost" or "OFFICE1" (the computer
// name set in the constructor). "counter5" finds the Counter5 folder despite its case.
TEST_F(ConnectionsTest, TillOpensTheCounterCatalogOnTheCounterHost) {
    MakeDb("Counter3", "Till3", "till 3 on counter 3");
    MakeDb("Counter4", "Till3", "till 3 on counter 4");
    MakeDb("localhost", "Till0", "till 0 on the server");
    MakeDb("Counter5", "Till12", "till 12");
    struct Case {
        const char* counter;
        const char* host;
        const char* catalog;
        const char* mark;
    };
    const Case cases[] = {
        {"3", "Counter3", "Till3", "till 3 on counter 3"},
        {"3", "Counter4", "Till3", "till 3 on counter 4"},
        {" 3", "Counter3", "Till3", "till 3 on counter 3"},
        // Counter 0 is the server's own computer under any of its names.
        {"0", "Counter0", "Till0", "till 0 on the server"},
        {"0", ".", "Till0", "till 0 on the server"},
        {"0", "localhost", "Till0", "till 0 on the server"},
        {"0", "OFFICE1", "Till0", "till 0 on the server"},
        {"", "localhost", "Till0", "till 0 on the server"},
        {"12", "counter5", "Till12", "till 12"},
    };
    for (const auto& c : cases) {
        session_.CurrentCounter = c.counter;
        session_.CounterHost = c.host;
        core::OpenTillConnection(session_, &pointer_);
        ASSERT_EQ(session_.CounterConnected, 1) << c.counter << " on " << c.host;
        EXPECT_EQ(session_.CounterConnection->Properties().InitialCatalog, c.catalog);
        EXPECT_EQ(session_.CounterConnection->Properties().DataSource, c.host);
        EXPECT_EQ(Mark(*session_.CounterConnection), c.mark);
        EXPECT_FALSE(pointer_.busy);
    }
    EXPECT_EQ(prompt_.Count(), 0);
}

// CounterConnected reflects only the latest till open: 1 after a success and 0 after a failure,
// even after repeated failures. Till opens never show a message, and the failed opens create no
// Counter2 folder.
TEST_F(ConnectionsTest, TillFlagFollowsTheLastOpenWithoutMessages) {
    MakeDb("Counter1", "Till1", "one");
    // counter 2 is switched off: no database there
    struct Step {
        const char* counter;
        int connected;
    };
    const Step steps[] = {{"1", 1}, {"2", 0}, {"1", 1}, {"2", 0}, {"2", 0}, {"1", 1}};
    for (const auto& s : steps) {
        session_.CurrentCounter = s.counter;
        session_.CounterHost = std::string("Counter") + s.counter;
        core::OpenTillConnection(session_, &pointer_);
        EXPECT_EQ(session_.CounterConnected, s.connected) << s.counter;
        EXPECT_FALSE(pointer_.busy);
    }
    EXPECT_EQ(prompt_.Count(), 0);
    // A failed open leaves no database behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Data() + "/Counter2")));
}

// The stock catalog is "Stock" plus the counter, opened as user Administrator. Unlike a till open,
// a failure here shows one message naming the catalog, Stock4.
TEST_F(ConnectionsTest, StockOpenShowsItsFailure) {
    MakeDb("Counter3", "Stock3", "stock");
    session_.CurrentCounter = "3";
    session_.CounterHost = "Counter3";
    core::OpenStockConnection(session_, &pointer_);
    EXPECT_EQ(session_.CounterConnected, 1);
    EXPECT_EQ(Mark(*session_.CounterConnection), "stock");
    EXPECT_EQ(session_.CounterConnection->Properties().UserId, "Administrator");
    EXPECT_EQ(prompt_.Count(), 0);

    session_.CurrentCounter = "4";
    session_.CounterHost = "Counter4";
    core::OpenStockConnection(session_, &pointer_);
    EXPECT_EQ(session_.CounterConnected, 0);
    ASSERT_EQ(prompt_.Count(), 1);
    EXPECT_NE(prompt_.Last().text.find("Stock4"), std::string::npos) << prompt_.Last().text;
    EXPECT_FALSE(pointer_.busy);
}

// Host and server name are set after ApplyTo and are still used by the opener. Status panel 4
// receives the server name only after a successful open; the first, failed open gives one message
// and no panel text.
TEST_F(ConnectionsTest, AccountsOpenShowsTheServerNameOnlyWhenOpen) {
    std::vector<std::pair<int, std::string>> panels;
    session_.StatusPanelText = [&](int panel, const std::string& text) {
        panels.emplace_back(panel, text);
    };
    settings_.Set("Database/AccountsHost", "ACCOUNTS");
    settings_.Set("Database/AccountsServerName", "Accounts Server");

    core::OpenAccountsConnection(session_, &pointer_);
    EXPECT_EQ(prompt_.Count(), 1);
    EXPECT_TRUE(panels.empty());
    EXPECT_FALSE(session_.AccountsConnection->IsOpen());
    EXPECT_FALSE(pointer_.busy);

    MakeDb("ACCOUNTS", "2009Accounts2010", "accounts");
    core::OpenAccountsConnection(session_, &pointer_);
    EXPECT_EQ(prompt_.Count(), 1);
    ASSERT_TRUE(session_.AccountsConnection->IsOpen());
    EXPECT_EQ(Mark(*session_.AccountsConnection), "accounts");
    EXPECT_EQ(panels, (std::vector<std::pair<int, std::string>>{{4, "Accounts Server"}}));
    EXPECT_NE(session_.AccountsConnectionString.find("Initial Catalog=2009Accounts2010"),
              std::string::npos);
    EXPECT_EQ(session_.AccountsConnectionString.find(Password()), std::string::npos);
}

// ConnectToMaster swaps the main connection for catalog Master with a 500-second timeout, creating
// Master.sqlite if absent. Mark throws because that database has no Marker table. A later
// OpenMainConnection brings back Brivalto.
TEST_F(ConnectionsTest, MasterReplacesTheMainConnectionUntilItIsOpenedAgain) {
    MakeDb("localhost", "Brivalto", "main");
    core::OpenMainConnection(session_, &pointer_);
    core::ConnectToMaster(session_, &pointer_);
    ASSERT_TRUE(session_.MainConnection->IsOpen());
    EXPECT_EQ(prompt_.Count(), 0);
    EXPECT_NE(session_.MainConnectionString.find("Initial Catalog=Master"), std::string::npos)
        << session_.MainConnectionString;
    EXPECT_EQ(session_.MainConnectionString.find(Password()), std::string::npos);
    EXPECT_EQ(session_.MainConnection->Properties().ConnectionTimeout, 500);
    // The master database is made when the server has none yet.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Data() + "/localhost/Master.sqlite")));
    EXPECT_THROW(Mark(*session_.MainConnection), sql::DbError);

    core::OpenMainConnection(session_, &pointer_);
    EXPECT_NE(session_.MainConnectionString.find("Initial Catalog=Brivalto"), std::string::npos);
    EXPECT_EQ(Mark(*session_.MainConnection), "main");
}

// Master opens both when the main connection is closed and when it has been reset to null.
TEST_F(ConnectionsTest, MasterOpensWhenTheMainConnectionIsClosedOrMissing) {
    MakeDb("localhost", "Brivalto", "main");
    core::OpenMainConnection(session_, &pointer_);
    session_.MainConnection->Close();
    core::ConnectToMaster(session_, &pointer_);
    EXPECT_TRUE(session_.MainConnection->IsOpen());

    session_.MainConnection.reset();
    core::ConnectToMaster(session_, &pointer_);
    EXPECT_TRUE(session_.MainConnection->IsOpen());
    EXPECT_EQ(prompt_.Count(), 0);
    EXPECT_FALSE(pointer_.busy);
}

// Without settings, the main open fails with one message mentioning settings. The till open then
// fails silently, leaving CounterConnected at 0 and the message count at 1.
TEST_F(ConnectionsTest, WithoutSettingsTheOpenFailsAndSaysWhy) {
    session_.settings = nullptr;
    core::OpenMainConnection(session_, &pointer_);
    ASSERT_EQ(prompt_.Count(), 1);
    EXPECT_NE(prompt_.Last().text.find("settings"), std::string::npos);
    session_.CurrentCounter = "1";
    core::OpenTillConnection(session_, &pointer_);
    EXPECT_EQ(session_.CounterConnected, 0);
    EXPECT_EQ(prompt_.Count(), 1);
}

// Each desktop Busy raises the window layer's busy depth by one and each Normal lowers it. Openers
// called without a pointer use it and return the depth to its starting value after both failure
// and success.
TEST_F(ConnectionsTest, TheDesktopPointerIsTheWindowLayersHourglass) {
    core::PointerHook& desktop = core::DesktopPointer();
    int before = fixtures::BusyDepth();
    desktop.Busy();
    EXPECT_EQ(fixtures::BusyDepth(), before + 1);
    desktop.Normal();
    EXPECT_EQ(fixtures::BusyDepth(), before);
    // The openers use it when given no pointer of their own, and leave it
    // normal after a failure too.
    core::OpenMainConnection(session_);
    EXPECT_EQ(prompt_.Count(), 1);
    EXPECT_EQ(fixtures::BusyDepth(), before);
    MakeDb("localhost", "Brivalto", "main");
    core::OpenMainConnection(session_);
    EXPECT_TRUE(session_.MainConnection->IsOpen());
    EXPECT_EQ(fixtures::BusyDepth(), before);
}

// ---- data sources --------------------------------------------------------

class DataSourcesTest : public ::testing::Test {
  protected:
    // The temporary directory itself is the data folder. OFFICE1 and POS0 are further names for
    // the local server SRV.
    DataSourcesTest() {
        config_.dataFolder = dir_.path().toStdString();
        config_.localServer = "SRV";
        config_.localAliases = {"OFFICE1", "POS0"};
    }
    sql::ConnectionProperties Props(const std::string& server, const std::string& catalog) const {
        sql::ConnectionProperties p;
        p.DataSource = server;
        p.InitialCatalog = catalog;
        return p;
    }
    std::string Data() const { return config_.dataFolder; }
    QTemporaryDir dir_{QString::fromStdString((fixtures::TestRoot() / "qtmp-XXXXXX").string())};
    sql::DataSourceConfig config_;
};

// ".", "(local)", "localhost" and the aliases resolve to the SRV folder, in any letter case, as
// "LocalHost" and "office1" show. Any other server name gets a folder of its own name.
TEST_F(DataSourcesTest, RolesResolveToFilesInServerFolders) {
    sql::DataSources ds(config_);
    struct Case {
        const char* server;
        const char* catalog;
        const char* file;
    };
    const Case cases[] = {
        {"POS3", "Till3", "/POS3/Till3.sqlite"},
        {"SRV", "Brivalto", "/SRV/Brivalto.sqlite"},
        {".", "Till0", "/SRV/Till0.sqlite"},
        {"(local)", "Brivalto", "/SRV/Brivalto.sqlite"},
        {"LocalHost", "Brivalto", "/SRV/Brivalto.sqlite"},
        {"office1", "Brivalto", "/SRV/Brivalto.sqlite"},
        {"POS0", "Till0", "/SRV/Till0.sqlite"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds.DatabaseFile(Props(c.server, c.catalog)), Data() + c.file) << c.server;
}

// Once the folder "Srv" and the file Brivalto.sqlite exist, names differing in case or trailing
// blanks resolve to them. CatalogFile returns the existing file, or a path under the name as given
// when none matches, and throws on a path step.
TEST_F(DataSourcesTest, ExistingNamesMatchWithoutCaseOrTrailingBlanks) {
    QDir().mkpath(QString::fromStdString(Data() + "/Srv"));
    {
        // The inner scope ends this creating connection before DataSources looks the file up.
        sql::SqliteConnection c(Props("", ""), Data() + "/Srv/Brivalto.sqlite", true);
        c.Open();
        c.Execute("create table t (x int)");
    }
    sql::DataSources ds(config_);
    for (const char* catalog : {"Brivalto", "BRIVALTO", "brivalto ", "Brivalto  "}) {
        EXPECT_EQ(ds.DatabaseFile(Props("srv", catalog)), Data() + "/Srv/Brivalto.sqlite")
            << catalog;
        auto c = ds.Make(Props("SRV ", catalog));
        EXPECT_NO_THROW(c->Open()) << catalog;
        EXPECT_EQ(sql::DataSources::CatalogFile(Data() + "/Srv", catalog),
                  Data() + "/Srv/Brivalto.sqlite");
    }
    EXPECT_EQ(sql::DataSources::CatalogFile(Data() + "/Srv", "Other"),
              Data() + "/Srv/Other.sqlite");
    EXPECT_THROW(sql::DataSources::CatalogFile(Data() + "/Srv", "../Srv/Brivalto"), sql::DbError);
}

// Names holding separators, "..", a newline, or an empty part are refused. DatabaseFile throws at
// once, while Make returns a connection whose Open throws a DbError mentioning "Invalid" and
// leaves it closed.
TEST_F(DataSourcesTest, NamesThatAreNoPlainNamesAreRefused) {
    sql::DataSources ds(config_);
    const std::pair<const char*, const char*> bad[] = {
        {"SRV", "../SRV/Brivalto"}, {"SRV", ".."},   {"SRV", ""},      {"..", "Master"},
        {"a/b", "Master"},          {"SRV", "x\\y"}, {"", "Brivalto"}, {"SRV", "bad\nname"},
    };
    for (const auto& [server, catalog] : bad) {
        EXPECT_THROW(ds.DatabaseFile(Props(server, catalog)), sql::DbError)
            << server << " " << catalog;
        auto c = ds.Make(Props(server, catalog));
        try {
            c->Open();
            ADD_FAILURE() << server << " / " << catalog << " opened";
        } catch (const sql::DbError& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(c->IsOpen());
    }
    // Nothing was created anywhere.
    EXPECT_TRUE(QDir(QString::fromStdString(Data()))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// A plain Make for a missing till fails on Open and leaves no POS1 folder. Master, in either case
// of its name, is created on open, and MakeCreating creates both folder and file.
TEST_F(DataSourcesTest, OnlyMasterAndCreatingConnectionsMakeFiles) {
    sql::DataSources ds(config_);
    auto till = ds.Make(Props("POS1", "Till1"));
    EXPECT_THROW(till->Open(), sql::DbError);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Data() + "/POS1")));

    for (const char* master : {"Master", "master"}) {
        auto m = ds.Make(Props("SRV", master));
        EXPECT_NO_THROW(m->Open()) << master;
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Data() + "/SRV/Master.sqlite")));

    auto created = ds.MakeCreating(Props("POS1", "Till1"));
    EXPECT_NO_THROW(created->Open());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Data() + "/POS1/Till1.sqlite")));
}

// An ODBC role whose driver is not installed fails when it opens, with the
// driver manager's reason, and leaves nothing in the data folder.
TEST_F(DataSourcesTest, AnOdbcRoleWithoutItsDriverFailsWhenOpened) {
    // With ODBC chosen for every role, the unknown driver name must appear in the error, and
    // nothing is written under the data folder.
    config_.backend = "odbc";
    config_.odbc.driver = "NoSuchDriverForTheBackOffice";
    auto c = sql::DataSources(config_).Make(Props("SRV", "Master"));
    try {
        c->Open();
        FAIL();
    } catch (const sql::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchDriverForTheBackOffice"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(c->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Data() + "/SRV")));
}

// Each role takes its own backend; master follows main unless named.
TEST_F(DataSourcesTest, RolesChooseTheirBackendsOneByOne) {
    // roleBackends overrides the default per role, and an empty or unlisted role takes
    // config_.backend, which starts as sqlite. In the mixed setup master inherits main's sqlite
    // override while accounts and till get odbc, so Make builds an OdbcConnection only for the
    // till properties.
    config_.roleBackends["till"] = "odbc";
    sql::DataSources ds(config_);
    EXPECT_EQ(ds.BackendOf(""), "sqlite");
    EXPECT_EQ(ds.BackendOf("main"), "sqlite");
    EXPECT_EQ(ds.BackendOf("till"), "odbc");
    config_.backend = "odbc";
    config_.roleBackends = {{"main", "sqlite"}};
    sql::DataSources mixed(config_);
    EXPECT_EQ(mixed.BackendOf("master"), "sqlite");
    EXPECT_EQ(mixed.BackendOf("accounts"), "odbc");
    sql::ConnectionProperties till = Props("POS1", "Till1");
    till.Role = "Till";
    EXPECT_NE(dynamic_cast<sql::OdbcConnection*>(mixed.Make(till).get()), nullptr);
    sql::ConnectionProperties main = Props("SRV", "Shop");
    main.Role = "main";
    EXPECT_EQ(dynamic_cast<sql::OdbcConnection*>(mixed.Make(main).get()), nullptr);
}

}  // namespace
