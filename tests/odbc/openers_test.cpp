// The openers of the database roles on the ODBC backend, and the mapping of
// the drivers' diagnostics to the program's errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Connections.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DbError.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "core/sql/odbc/OdbcDiagnostics.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/OdbcPaths.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"

namespace {

// SQL Server's diagnostics as FreeTDS hands them over through unixODBC
// (recorded from a server), and what the program sees.
struct Recorded {
    // Label streamed with each failing expectation, so a broken case can be told apart from the
    // others in the loop.
    const char* what;
    // The driver's records in the order they arrive, each a SQLSTATE, a native error number and
    // the message text with its bracketed prefixes.
    std::vector<sql::OdbcDiagnostic> diagnostics;
    // Passed straight to MapOdbcError; the cases marked true are the ones whose expected
    // description joins every record with a newline.
    bool connecting;
    int number;
    // Expected text: the leading bracketed driver-manager and driver prefixes are gone, but
    // brackets inside the server's own message stay.
    const char* description;
};

// Three cases share SQLSTATE 23000, yet only native numbers 2627, 2601 and the SQLite driver's 19
// give kDuplicateKeyError while 515 gives kGeneralError, so the mapping cannot go by the state
// alone. In the primary key case the trailing 01000 record is left out of the description; in the
// connecting cases both records appear, joined by a newline.
TEST(OdbcDiagnostics, SqlServersErrorsBecomeTheProgramsErrors) {
    const std::vector<Recorded> cases = {
        {"primary key",
         {{"23000", 2627,
           "[unixODBC][FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_ITEMS'. Cannot "
           "insert duplicate key in object 'dbo.ITEMS'. The duplicate key value is (1001)."},
          {"01000", 3621, "[unixODBC][FreeTDS][SQL Server]The statement has been terminated."}},
         false,
         sql::kDuplicateKeyError,
         "Violation of PRIMARY KEY constraint 'PK_ITEMS'. Cannot insert duplicate key in object "
         "'dbo.ITEMS'. The duplicate key value is (1001)."},
        {"unique index",
         {{"23000", 2601,
           "[unixODBC][FreeTDS][SQL Server]Cannot insert duplicate key row in object "
           "'dbo.UserMaster' with unique index 'IX_User'. The duplicate key value is (ann)."}},
         false,
         sql::kDuplicateKeyError,
         "Cannot insert duplicate key row in object 'dbo.UserMaster' with unique index 'IX_User'. "
         "The duplicate key value is (ann)."},
        {"SQLite driver's unique constraint",
         {{"23000", 19, "UNIQUE constraint failed: ITEMS.BARCODE"}},
         false,
         sql::kDuplicateKeyError,
         "UNIQUE constraint failed: ITEMS.BARCODE"},
        {"a NULL into a NOT NULL column is no duplicate",
         {{"23000", 515,
           "[unixODBC][FreeTDS][SQL Server]Cannot insert the value NULL into column 'Code', table "
           "'Shop.dbo.Dept'; column does not allow nulls. INSERT fails."}},
         false,
         sql::kGeneralError,
         "Cannot insert the value NULL into column 'Code', table 'Shop.dbo.Dept'; column does not "
         "allow nulls. INSERT fails."},
        {"unknown object",
         {{"42S02", 208, "[unixODBC][FreeTDS][SQL Server]Invalid object name 'Nothing'."}},
         false,
         sql::kGeneralError,
         "Invalid object name 'Nothing'."},
        {"failed log-in",
         {{"28000", 18456, "[unixODBC][FreeTDS][SQL Server]Login failed for user 'sa'."},
          {"08001", 0, "[unixODBC][FreeTDS][SQL Server]Unable to connect to data source"}},
         true,
         sql::kGeneralError,
         "Login failed for user 'sa'.\nUnable to connect to data source"},
        {"wrong database name",
         {{"42000", 4060,
           "[unixODBC][FreeTDS][SQL Server]Cannot open database \"Brivalt\" requested by the "
           "login. The login failed."},
          {"28000", 18456, "[unixODBC][FreeTDS][SQL Server]Login failed for user 'sa'."}},
         true,
         sql::kGeneralError,
         "Cannot open database \"Brivalt\" requested by the login. The login failed.\nLogin failed "
         "for user 'sa'."},
        {"unreachable server",
         {{"08S01", 20009,
           "[unixODBC][FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or "
           "does not exist"},
          {"08001", 0, "[unixODBC][FreeTDS][SQL Server]Unable to connect to data source"}},
         true,
         sql::kGeneralError,
         "Unable to connect: Adaptive Server is unavailable or does not exist\nUnable to connect "
         "to data source"},
        {"a bracket in the server's own text stays",
         {{"42000", 102, "[unixODBC][FreeTDS][SQL Server]Incorrect syntax near '[x]'."}},
         false,
         sql::kGeneralError,
         "Incorrect syntax near '[x]'."},
    };
    for (const auto& c : cases) {
        // Each case is mapped on its own; the expectations carry the case's label.
        sql::DbError e = sql::MapOdbcError(c.diagnostics, c.connecting);
        EXPECT_EQ(e.Number(), c.number) << c.what;
        EXPECT_EQ(e.Description(), c.description) << c.what;
    }
}

TEST(OdbcConnectionString, ThePasswordIsOnlyForTheDriverAndValuesStayWhole) {
    sql::ConnectionProperties p;
    p.DataSource = "SHOPSRV";
    p.InitialCatalog = "Brivalto";
    p.UserId = "sa";
    // A password holding both ';' and '}', the characters that could end a value early.
    p.Password = "p;w}d";
    sql::OdbcOptions o;
    // With false the PWD attribute is left out, as the expected string shows; the default
    // OdbcOptions supply DRIVER=FreeTDS and PORT=1433.
    const std::string shown = sql::OdbcConnectionString(o, p, false);
    EXPECT_EQ(shown, "DRIVER=FreeTDS;SERVER=SHOPSRV;PORT=1433;DATABASE=Brivalto;UID=sa;");
    const std::string full = sql::OdbcConnectionString(o, p, true);
    // a ';' or '}' cannot end the value and add an attribute
    EXPECT_NE(full.find("PWD={p;w}}d};"), std::string::npos) << full;
    // A catalog that looks like an extra DRIVER attribute must stay one braced value instead of
    // adding an attribute.
    p.InitialCatalog = "Shop;DRIVER=Other";
    EXPECT_NE(sql::OdbcConnectionString(o, p, false).find("DATABASE={Shop;DRIVER=Other};"),
              std::string::npos);
}

// A database file whose name holds what ends or wraps a value of the
// connection string (';', '{', '}') opens through the SQLite driver as that
// file: its rows are read, no other file is made, and nothing of the name
// becomes another attribute of the driver.
TEST(OdbcFileNames, AFileNameHoldingSeparatorsOrBracesOpensThatFile) {
    // The reason text is empty when the ODBC SQLite setup is available; otherwise the test is
    // skipped with that reason.
    const std::string missing = fixtures::OdbcSqliteMissing();
    if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
    // Names holding separators, braces, text that reads like driver options, URI-special
    // characters, leading or trailing spaces and non-ASCII UTF-8 bytes.
    const char* names[] = {
        "a;b.sqlite",      "a{b}.sqlite",         "}{;.sqlite",    "shop;NoCreat=0;x.sqlite",
        "100% #1?.sqlite", " lead.sqlite",        "trail.sqlite ", "x;LoadExt=nothing.sqlite",
        "plain.sqlite",    "caf\xc3\xa9;.sqlite",
    };
    fixtures::TempFolder dir("odbc names");
    // The folder name also holds ';', braces and a space, so the whole path is exercised, not only
    // the file name.
    const std::string folder = dir.File("da;ta {x}");
    std::filesystem::create_directories(folder);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string file = folder + "/" + name;
        {
            sql::SqliteConnection c({}, file, true);
            c.Open();
            c.Execute("create table Marker (Name nvarchar(60))");
            // The name is bound as a parameter, so the stored text is exactly the name the ODBC
            // read below is compared with.
            c.Execute("insert into Marker values (?)", {sql::Value(std::string(name))});
        }
        // Entries are counted before the ODBC open, so a file the driver made under a misread name
        // would change the count.
        const auto before = std::distance(std::filesystem::directory_iterator(folder),
                                          std::filesystem::directory_iterator());
        sql::OdbcConnection odbc({}, fixtures::OdbcSqliteOptions(file));
        ASSERT_NO_THROW(odbc.Open());
        // Reading back this file's own marker row proves the driver opened it rather than some
        // other, empty file.
        EXPECT_EQ(odbc.Execute("select Name from Marker").Field(0).Text(), name);
        // A write through ODBC, later seen by a separate embedded connection.
        odbc.Execute("insert into Marker values ('through odbc')");
        odbc.Close();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  before);
        // A fresh embedded connection counts two rows: the one written at creation and the one
        // written through ODBC.
        sql::SqliteConnection check({}, file, false);
        check.Open();
        EXPECT_EQ(check.Execute("select count(*) from Marker").Field(0).Int(), 2);
    }
    // a missing one stays missing: opening makes no file under any name
    const auto files = std::distance(std::filesystem::directory_iterator(folder),
                                     std::filesystem::directory_iterator());
    // A missing file whose name also holds ';' and braces: Open must throw and the folder's entry
    // count must not change.
    sql::OdbcConnection odbc({}, fixtures::OdbcSqliteOptions(folder + "/gone;{x}.sqlite"));
    EXPECT_THROW(odbc.Open(), sql::DbError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              files);
}

// A name the SQLite driver reads as written stays as written; SQL Server's
// values keep the braces the driver manager reads.
TEST(OdbcConnectionString, OnlyANameTheSqliteDriverCannotReadBecomesAUri) {
    // The driver name is replaced and the runtime extension cleared, so the expected string can
    // start with DRIVER=SQLite3.
    sql::OdbcOptions o = fixtures::OdbcSqliteOptions("/data/shop/Brivalto.sqlite");
    o.driver = "SQLite3";
    o.runtimeExtension.clear();
    sql::ConnectionProperties p;
    // rfind with position 0 only matches at the start, so this checks a prefix: a plain path is
    // passed as written, followed by NoCreat=1.
    EXPECT_EQ(sql::OdbcConnectionString(o, p, false)
                  .rfind("DRIVER=SQLite3;Database=/data/shop/"
                         "Brivalto.sqlite;NoCreat=1;",
                         0),
              0u);
    // A path the driver could not read as written becomes a file: URI, with ';' as %3B, '{' as
    // %7B, '}' as %7D and the space as %20.
    o.database = "/data/sh;op/{B}rivalto 2.sqlite";
    EXPECT_NE(sql::OdbcConnectionString(o, p, false)
                  .find("Database=file:///data/sh%3Bop/%7BB%7Drivalto%202.sqlite;"),
              std::string::npos)
        << sql::OdbcConnectionString(o, p, false);
    // A name already starting with "file:" gets a new file: prefix and its own colon escaped as
    // %3A, so it stays a file name.
    o.database = "file:relative.sqlite";
    EXPECT_NE(sql::OdbcConnectionString(o, p, false).find("Database=file:file%3Arelative.sqlite;"),
              std::string::npos)
        << sql::OdbcConnectionString(o, p, false);
}

// A session whose roles all run over ODBC through the SQLite driver.
class OdbcOpeners : public ::testing::Test {
  protected:
    // Skips without the ODBC SQLite setup; every setting is made before ApplyTo, and the scripted
    // prompt records each message the openers show so tests can count them.
    void SetUp() override {
        const std::string missing = fixtures::OdbcSqliteMissing();
        if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
        fixtures::UseOdbcSqlite(settings);
        settings.Set("Database/CounterHostPrefix", "Counter");
        settings.ApplyTo(session);
        session.prompt = &prompt;
    }
    // Lays a database out as data folder, server subfolder and catalog.sqlite; the marker row
    // holds the catalog name, so a read shows which file opened.
    void MakeDb(const std::string& server, const std::string& catalog) {
        std::filesystem::create_directories(settings.DataFolder() + "/" + server);
        sql::SqliteConnection c(
            {}, settings.DataFolder() + "/" + server + "/" + catalog + ".sqlite", true);
        c.Open();
        c.Execute("create table Marker (Name varchar(20))");
        c.Execute("insert into Marker values ('" + catalog + "')");
        c.Close();
    }

    // Declared before settings on purpose: members initialize in declaration order, and the
    // settings initializer calls folder.File.
    fixtures::TempFolder folder{"odbc_openers"};
    core::Settings settings = core::Settings::Defaults(folder.File("data"));
    core::Session session;
    fixtures::ScriptedPrompt prompt;
};

TEST_F(OdbcOpeners, TheMainConnectionOpensThroughTheDriver) {
    MakeDb("localhost", "Brivalto");
    core::OpenMainConnection(session);
    // The open succeeds with no message shown and through the ODBC backend, not the embedded one.
    ASSERT_TRUE(session.MainConnection && session.MainConnection->IsOpen());
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_NE(dynamic_cast<sql::OdbcConnection*>(session.MainConnection.get()), nullptr);
    EXPECT_EQ(session.MainConnection->Execute("select Name from Marker").Field(0).Text(),
              "Brivalto");
    // The opener sets a connection timeout of 60 on the main connection's properties.
    EXPECT_EQ(session.MainConnection->Properties().ConnectionTimeout, 60);
    // The connection string kept in the session must not contain the main login's password.
    EXPECT_EQ(session.MainConnectionString.find(settings.MainLogin().Password), std::string::npos);
}

// A wrong database name: one message box with the reason, the connection
// stays unopened, and no empty database is made in its place.
TEST_F(OdbcOpeners, AWrongDatabaseNameShowsOneMessageAndMakesNoDatabase) {
    // Only "Brivalto" exists, so the one-letter-shorter name names no database.
    MakeDb("localhost", "Brivalto");
    session.DbName = "Brivalt";
    core::OpenMainConnection(session);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Brivalt"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(prompt.Last().buttons, ui::Buttons::Ok);
    EXPECT_FALSE(session.MainConnection && session.MainConnection->IsOpen());
    // No empty file appears under the wrong name in the server's folder.
    EXPECT_FALSE(std::filesystem::exists(settings.DataFolder() + "/localhost/Brivalt.sqlite"));
}

// The till opener is silent and says through CounterConnected.
TEST_F(OdbcOpeners, TillOpensSetAndClearCounterConnectedSilently) {
    // Only Counter1 gets a database; Counter2 has none, so the second till open fails.
    MakeDb("Counter1", "Till1");
    session.CounterHost = "Counter1";
    session.CurrentCounter = "1";
    core::OpenTillConnection(session);
    EXPECT_EQ(session.CounterConnected, 1);
    session.CounterHost = "Counter2";
    session.CurrentCounter = "2";
    core::OpenTillConnection(session);
    // The failed till open clears CounterConnected back to 0 and shows no message.
    EXPECT_EQ(session.CounterConnected, 0);
    EXPECT_EQ(prompt.Count(), 0);
    // the stock opener says why
    core::OpenStockConnection(session);
    EXPECT_EQ(session.CounterConnected, 0);
    EXPECT_EQ(prompt.Count(), 1);
}

// A SQL Server that cannot be reached (FreeTDS to a port of this computer
// where nothing listens): the till is skipped silently, the main opener
// shows the driver's reason; the shop database stays embedded (a mix).
TEST_F(OdbcOpeners, AnUnreachableServerFailsAsTheOpenersSay) {
    // A fixed driver path; the test is skipped where it is absent.
    const char* tds = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
    if (!std::filesystem::exists(tds)) GTEST_SKIP() << "the FreeTDS driver is not installed";
    // The main role stays embedded while the till and accounts roles go over ODBC.
    settings.Set("Database/Backend", "sqlite");
    settings.Set("Database/TillBackend", "odbc");
    settings.Set("Database/AccountsBackend", "odbc");
    settings.Set("Odbc/Translate", "no");
    settings.Set("Odbc/Driver", tds);
    // Port 1 on this computer, where nothing is expected to listen, so the connection attempt
    // fails.
    settings.Set("Odbc/Port", "1");
    settings.Set("Odbc/TillServer", "127.0.0.1");
    settings.Set("Odbc/AccountsServer", "127.0.0.1");
    MakeDb("localhost", "Brivalto");
    core::OpenMainConnection(session);
    EXPECT_TRUE(session.MainConnection && session.MainConnection->IsOpen());
    // The main connection opened, and not through OdbcConnection.
    EXPECT_EQ(dynamic_cast<sql::OdbcConnection*>(session.MainConnection.get()), nullptr);

    session.CounterHost = "Counter1";
    session.CurrentCounter = "1";
    // The till open fails silently: CounterConnected is 0 and no message is shown.
    core::OpenTillConnection(session);
    EXPECT_EQ(session.CounterConnected, 0);
    EXPECT_EQ(prompt.Count(), 0);

    // The accounts opener shows one message that mentions connecting and has the driver-manager
    // prefix stripped.
    core::OpenAccountsConnection(session);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("connect"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(prompt.Last().text.find("[unixODBC]"), std::string::npos) << prompt.Last().text;
    EXPECT_FALSE(session.AccountsConnection && session.AccountsConnection->IsOpen());
}

}  // namespace
