#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/DamagedDb.h"
#include "fixtures/TempFolder.h"

// The built command-line tool; tests/CMakeLists.txt passes its path.
#ifndef BACKOFFICE_CLI_PATH
#error "BACKOFFICE_CLI_PATH must name the backoffice-cli program"
#endif

namespace {

struct Result {
    int code = -1;
    std::string out, err;
};

// A temporary installation: a data folder, a schema folder with small
// scripts, and an empty settings file (the tool refuses a named file that is
// missing).
class CliTest : public ::testing::Test {
  protected:
    CliTest() {
        WriteSettings("");
        WriteScript("base/01_tables.sql",
                    "CREATE TABLE Department (DepartmentID int, DepartmentName varchar(50))\n"
                    "GO\n"
                    "CREATE TABLE Items (BarCode int, Description varchar(50), Price real)\n");
        // Runs only after 01: name order.
        WriteScript("base/02_rows.sql",
                    "INSERT INTO Department VALUES (1, 'Grocery');\n"
                    "INSERT INTO Department VALUES (12, 'Fruit and vegetables');\n");
        WriteScript("base/10_items.sql", "go\nINSERT INTO Items VALUES (5, 'Soap', 7.5)\n  GO  \n");
        WriteScript("base/readme.txt", "not a script");
        WriteScript(
            "till/01_bills.sql",
            "CREATE TABLE BillMaster (BillNo int, Total real)\nGO\n"
            "CREATE TABLE Masters (ServerName varchar(100), ServerDatabase varchar(100))\n");
    }

    QString Dir(const char* sub) const { return dir_.filePath(sub); }
    std::string Data() const { return Dir("data").toStdString(); }
    std::string ShopFile() const { return Data() + "/localhost/Brivalto.sqlite"; }

    void WriteScript(const QString& relative, const std::string& text) const {
        QString path = dir_.filePath("schema/" + relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    void WriteSettings(const std::string& text) const {
        QFile f(settingsFile_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Runs the tool on the test's settings and data folder.
    Result Cli(QStringList args, const std::string& input = {}) const {
        return Run(QStringList{"--settings", settingsFile_, "--data", Dir("data")} + args, input);
    }

    // Runs the tool with these arguments alone, and with these variables
    // added to the environment.
    Result Run(const QStringList& all, const std::string& input = {},
               const std::vector<std::pair<QString, QString>>& vars = {}) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("BACKOFFICE_SETTINGS");
        env.remove("BACKOFFICE_DATA");
        for (const auto& [k, v] : vars) env.insert(k, v);
        // Relative paths land in the test's own folder.
        p.setWorkingDirectory(dir_.path());
        p.setProcessEnvironment(env);
        p.start(QString::fromUtf8(BACKOFFICE_CLI_PATH), all);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input.data(), static_cast<qint64>(input.size()));
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        Result r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    Result CreateDb(QStringList extra = {}) const {
        return Cli(QStringList{"create-db", "--base-only", "--schema", Dir("schema")} + extra);
    }

    static bool Exists(const std::string& path) {
        return QFileInfo::exists(QString::fromStdString(path));
    }

    QTemporaryDir dir_{QString::fromStdString((fixtures::TestRoot() / "qtmp-XXXXXX").string())};
    QString settingsFile_ = dir_.filePath("backoffice.ini");
};

constexpr const char* kDepartments =
    "DepartmentID  DepartmentName\n"
    "------------  --------------------\n"
    "           1  Grocery\n"
    "          12  Fruit and vegetables\n"
    "(2 rows)\n";

TEST_F(CliTest, CreateDbRunsTheScriptsInNameOrder) {
    Result r = CreateDb();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Exists(ShopFile()));
    EXPECT_TRUE(Exists(Data() + "/localhost/Master.sqlite"));
    EXPECT_FALSE(Exists(ShopFile() + ".new"));
    Result q =
        Cli({"sql", "select DepartmentID, DepartmentName from Department order by DepartmentID"});
    ASSERT_EQ(q.code, 0) << q.err;
    EXPECT_EQ(q.out, kDepartments);
    q = Cli({"sql", "select BarCode, Description, Price from Items"});
    EXPECT_EQ(q.out,
              "BarCode  Description  Price\n"
              "-------  -----------  -----\n"
              "      5  Soap           7.5\n"
              "(1 row)\n");
}

TEST_F(CliTest, AnExistingDatabaseIsReplacedOnlyWithForce) {
    ASSERT_EQ(CreateDb().code, 0);
    ASSERT_EQ(Cli({"sql", "insert into Department values (40, 'Kept')"}).code, 0);
    Result again = CreateDb();
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(Cli({"sql", "select count(*) as n from Department where DepartmentID = 40"}).out,
              "n\n-\n1\n(1 row)\n");

    // A forced re-creation that fails keeps the old database whole.
    WriteScript("base/20_broken.sql", "CREATE TABLE Broken (\n");
    Result broken = CreateDb({"--force"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find("20_broken.sql"), std::string::npos) << broken.err;
    EXPECT_EQ(Cli({"sql", "select count(*) as n from Department where DepartmentID = 40"}).out,
              "n\n-\n1\n(1 row)\n");
    EXPECT_FALSE(Exists(ShopFile() + ".new"));

    QFile::remove(Dir("schema/base/20_broken.sql"));
    ASSERT_EQ(CreateDb({"--force"}).code, 0);
    EXPECT_EQ(Cli({"sql", "select count(*) as n from Department"}).out, "n\n-\n2\n(1 row)\n");
}

TEST_F(CliTest, AFailingScriptLeavesNoDatabase) {
    WriteScript("base/03_bad.sql", "INSERT INTO NoSuchTable VALUES (1)\n");
    Result r = CreateDb();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("03_bad.sql"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NoSuchTable"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(ShopFile()));
    EXPECT_FALSE(Exists(ShopFile() + ".new"));
    // and the tool says where a missing schema is
    Result none = Cli({"create-db", "--base-only", "--schema", Dir("nowhere")});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("nowhere"), std::string::npos);
}

TEST_F(CliTest, SqlTakesItsTextFromArgumentsOrStandardInput) {
    ASSERT_EQ(CreateDb().code, 0);
    const char* query = "select DepartmentID, DepartmentName from Department order by DepartmentID";
    EXPECT_EQ(Cli({"sql"}, query).out, kDepartments);
    EXPECT_EQ(Cli({"sql", "-"}, query).out, kDepartments);
    EXPECT_EQ(
        Cli({"sql", "select DepartmentID, DepartmentName from Department", "order by DepartmentID"})
            .out,
        kDepartments);

    Result batches =
        Cli({"sql"},
            "update Department set DepartmentName = 'Food' where DepartmentID = 1\n"
            "GO\n"
            "select DepartmentName, null as Note from Department where DepartmentID = 1\n");
    ASSERT_EQ(batches.code, 0) << batches.err;
    EXPECT_EQ(batches.out,
              "(1 row affected)\n"
              "\n"
              "DepartmentName  Note\n"
              "--------------  ----\n"
              "Food            NULL\n"
              "(1 row)\n");
}

TEST_F(CliTest, SqlFailsWithTheMessageAndWritesNothing) {
    ASSERT_EQ(CreateDb().code, 0);
    Result bad = Cli({"sql", "select * from NoSuchTable"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("NoSuchTable"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");

    Result partial = Cli(
        {"sql", "insert into Department values (3, 'Three'); insert into NoSuchTable values (1)"});
    EXPECT_EQ(partial.code, 1);
    EXPECT_EQ(Cli({"sql", "select count(*) as n from Department"}).out, "n\n-\n2\n(1 row)\n");

    EXPECT_EQ(Cli({"sql", "   "}).code, 2);

    // only a line that holds the word GO ends a batch: "G O" stays part of
    // the text, which then is no valid statement
    Result spaced = Cli({"sql"}, "select DepartmentName as Name from Department\nG O\n");
    EXPECT_EQ(spaced.code, 1) << spaced.out;
    EXPECT_EQ(spaced.out, "");
}

TEST_F(CliTest, SqlReachesOtherDatabasesOfTheDataFolder) {
    ASSERT_EQ(CreateDb().code, 0);
    ASSERT_EQ(Cli({"create-till", "3", "--schema", Dir("schema")}).code, 0);
    Result r = Cli({"sql", "--server", "Counter3", "--catalog", "Till3",
                    "select count(*) as n from BillMaster"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "n\n-\n0\n(1 row)\n");
    Result missing = Cli({"sql", "--server", "Counter4", "--catalog", "Till4", "select 1"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("Till4"), std::string::npos) << missing.err;
}

// The key columns of an index of a database file, comma-separated; empty
// when the file has no index of that name.
std::string IndexColumnsInFile(const std::string& file, const std::string& index) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, index.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                out += (out.empty() ? "" : ",") +
                       std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST_F(CliTest, CreateTillMakesTheCountersDatabase) {
    Result r = Cli({"create-till", "3", "--schema", Dir("schema")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Exists(Data() + "/Counter3/Till3.sqlite"));
    // Counter 0 is the server's own computer.
    ASSERT_EQ(Cli({"create-till", "0", "--schema", Dir("schema")}).code, 0);
    EXPECT_TRUE(Exists(Data() + "/localhost/Till0.sqlite"));
    for (const char* bad : {"x", "-1", "3a"}) {
        Result b = Cli({"create-till", bad, "--schema", Dir("schema")});
        EXPECT_EQ(b.code, 2) << bad;
    }
    EXPECT_EQ(Cli({"create-till", "3", "--schema", Dir("schema")}).code, 1);
}

// The demo shop's tills hold what a refresh of the item list leaves, and a
// till made later takes the same list with --send.
TEST_F(CliTest, TheDemoAndCreateTillSendTheItemList) {
    Result demo = Run({"--settings", settingsFile_, "--data", Dir("data"), "demo"}, {},
                      {{"BACKOFFICE_ADMIN_PASSWORD", "demo-pass-1"}});
    ASSERT_EQ(demo.code, 0) << demo.err;
    EXPECT_NE(demo.out.find("Sent the item list to counter 2"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("Received 2 demo orders as goods-received notes, with 2 vouchers"),
              std::string::npos)
        << demo.out;
    EXPECT_EQ(Cli({"sql", "select count(*) as n from Purchase where Types = 1"}).out,
              "n\n-\n2\n(1 row)\n");
    // the accounts: customers with their voucher accounts, one void voucher
    EXPECT_NE(demo.out.find("Added 8 customers with their accounts and 12 vouchers (1 void)"),
              std::string::npos)
        << demo.out;
    EXPECT_EQ(Cli({"sql", "select count(*) as n from MultiVouchers where BILLNO = -1"}).out,
              "n\n-\n1\n(1 row)\n");
    ASSERT_EQ(Cli({"create-till", "4", "--send"}).code, 0);
    const QString count =
        "select (select count(*) from Items) as items, (select count(*) from UserMaster) as users, "
        "(select count(*) from Masters) as masters";
    Result shop = Cli({"sql",
                       "select (select count(*) from ITEMS) as items, (select count(*) "
                       "from UserMaster) as users, 1 as masters"});
    ASSERT_EQ(shop.code, 0) << shop.err;
    for (const char* till : {"1", "2", "4"}) {
        SCOPED_TRACE(till);
        Result r = Cli({"sql", "--server", QString("Counter") + till, "--catalog",
                        QString("Till") + till, count});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, shop.out);
        // as the counter upgrade leaves a till: the salesman table, and
        // the bill lines' two columns filled
        Result upgraded =
            Cli({"sql", "--server", QString("Counter") + till, "--catalog", QString("Till") + till,
                 "select (select count(*) from SalemanID) as salesmen, (select "
                 "count(*) from BillDetail where Saleid is null or Free is null) "
                 "as empty"});
        EXPECT_EQ(upgraded.out, "salesmen  empty\n--------  -----\n       0      0\n(1 row)\n")
            << upgraded.err;
        // and the indexes by which Post and Clear Bill mark each bill (date,
        // number, type)
        for (const char* index :
             {"IX_BillMaster_Bill", "IX_BillMasterClear_Bill", "IX_BillDetailClear_Bill"})
            EXPECT_EQ(
                IndexColumnsInFile(Data() + "/Counter" + till + "/Till" + till + ".sqlite", index),
                "BillDate,BillNo,Types")
                << index;
    }
}

// --send reaches the till just made and no other; a till numbered above 9
// is refused before anything is made, since a list of counters names each
// counter by one digit and could never reach it.
TEST_F(CliTest, CreateTillSendsToTheTillItMade) {
    Result demo = Run({"--settings", settingsFile_, "--data", Dir("data"), "demo"}, {},
                      {{"BACKOFFICE_ADMIN_PASSWORD", "demo-pass-1"}});
    ASSERT_EQ(demo.code, 0) << demo.err;
    const QString items = "select count(*) as n from Items";
    Result shop = Cli({"sql", "select count(*) as n from ITEMS"});
    ASSERT_EQ(shop.code, 0) << shop.err;

    Result seven = Cli({"create-till", "7", "--send"});
    ASSERT_EQ(seven.code, 0) << seven.err;
    EXPECT_NE(seven.out.find("Sent the item list to counter 7:"), std::string::npos) << seven.out;
    EXPECT_EQ(seven.out.find("to counter 1"), std::string::npos) << seven.out;
    EXPECT_EQ(Cli({"sql", "--server", "Counter7", "--catalog", "Till7", items}).out, shop.out);

    for (const char* big : {"12", "10", "010"}) {
        SCOPED_TRACE(big);
        Result r = Cli({"create-till", big, "--send"});
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.err.find("0 to 9"), std::string::npos) << r.err;
        // the reason alone, not buried under the usage text
        EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out.find("Sent the item list"), std::string::npos) << r.out;
        EXPECT_FALSE(
            QDir(Dir("data") + "/Counter" + QString::number(QString(big).toInt())).exists());
    }
}

TEST_F(CliTest, TheSettingsFileNamesTheShopDatabase) {
    QFile f(settingsFile_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Profile]\nDbServerName=OFFICE\nDbName=Shop2011\n[Database]\nCounterHostPrefix=POS\n");
    f.close();
    ASSERT_EQ(CreateDb().code, 0);
    EXPECT_TRUE(Exists(Data() + "/OFFICE/Shop2011.sqlite"));
    EXPECT_TRUE(Exists(Data() + "/OFFICE/Master.sqlite"));
    ASSERT_EQ(Cli({"create-till", "2", "--schema", Dir("schema")}).code, 0);
    EXPECT_TRUE(Exists(Data() + "/POS2/Till2.sqlite"));
}

TEST_F(CliTest, SettingsAreShownWithoutPasswords) {
    QFile f(settingsFile_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Logins]\nMainPassword=hunter2secret\nTillPassword=\n[Profile]\nDbName=Shop2011\n");
    f.close();
    Result r = Cli({"settings"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("hunter2secret"), std::string::npos);
    EXPECT_NE(r.out.find(settingsFile_.toStdString()), std::string::npos);
    EXPECT_NE(r.out.find("Shop2011"), std::string::npos);
    EXPECT_NE(r.out.find("Database/DataFolder"), std::string::npos);
    EXPECT_NE(r.out.find(Data()), std::string::npos);
    // Every password line says only whether it is set.
    std::istringstream lines(r.out);
    std::string line;
    int passwords = 0;
    while (std::getline(lines, line)) {
        if (line.find("Password") == std::string::npos) continue;
        ++passwords;
        auto endsWith = [&](const std::string& tail) {
            return line.size() >= tail.size() &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        };
        bool setOrEmpty = endsWith("(set)") || endsWith("(empty)");
        EXPECT_TRUE(setOrEmpty) << line;
    }
    EXPECT_EQ(passwords, 5);
    EXPECT_NE(r.out.find("(empty)"), std::string::npos);
}

TEST_F(CliTest, BadSettingsAndBadCommandsExitWithTwo) {
    QFile f(settingsFile_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Messages]\nPort=none\n");
    f.close();
    Result r = Cli({"sql", "select 1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(settingsFile_.toStdString()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Messages/Port"), std::string::npos) << r.err;
    WriteSettings("");

    EXPECT_EQ(Cli({}).code, 2);
    EXPECT_EQ(Cli({"frobnicate"}).code, 2);
    EXPECT_EQ(Cli({"backup"}).code, 2);
    EXPECT_EQ(Cli({"create-db", "extra"}).code, 2);
}

// The shop's own schema: base tables, the program's set-up scripts, and the
// views over what they add; and a counter's till.
TEST_F(CliTest, CreateDbBuildsTheShopSchema) {
    Result r = Cli({"create-db"});
    ASSERT_EQ(r.code, 0) << r.err;
    struct Check {
        const char* sql;
        const char* out;
    };
    const Check checks[] = {
        {"select count(*) as n from ITEMS", "n\n-\n0\n(1 row)\n"},
        {"select count(*) as n from Customer", "n\n-\n0\n(1 row)\n"},
        {"select count(*) as n from GrnStock", "n\n-\n0\n(1 row)\n"},
        {"select count(*) as n from FormPosition", "n\n-\n1\n(1 row)\n"},
    };
    for (const auto& c : checks) {
        Result q = Cli({"sql", c.sql});
        EXPECT_EQ(q.code, 0) << c.sql << ": " << q.err;
        EXPECT_EQ(q.out, c.out) << c.sql;
    }
    // The accounts database, made beside it, is kept by a second create-db
    // and replaced only by create-accounts --force.
    Result acc = Cli({"sql", "--catalog", "2009Accounts2010",
                      "insert into Vouchers (GrnDate, VTypes, SupplierName, Grn, Cheque, Cr) "
                      "values ('07/04/2011', 1, 'Acme', '512', '', 1000)"});
    ASSERT_EQ(acc.code, 0) << acc.err;
    const QString vouchers = "select count(*) as n from VoucherGrns where Cr > 0 and vtypes = 1";
    ASSERT_EQ(Cli({"create-db", "--force"}).code, 0);
    EXPECT_EQ(Cli({"sql", "--catalog", "2009Accounts2010", vouchers}).out, "n\n-\n1\n(1 row)\n");
    EXPECT_EQ(Cli({"create-accounts"}).code, 1);
    ASSERT_EQ(Cli({"create-accounts", "--force"}).code, 0);
    EXPECT_EQ(Cli({"sql", "--catalog", "2009Accounts2010", vouchers}).out, "n\n-\n0\n(1 row)\n");
    // Its catalog comes from the settings.
    WriteSettings("[Database]\nAccountsCatalog=2011Accounts2012\n");
    ASSERT_EQ(Cli({"create-accounts"}).code, 0);
    EXPECT_TRUE(Exists(Data() + "/localhost/2011Accounts2012.sqlite"));
    WriteSettings("");

    Result till = Cli({"create-till", "1"});
    ASSERT_EQ(till.code, 0) << till.err;
    Result q = Cli({"sql", "--server", "Counter1", "--catalog", "Till1",
                    "select count(*) as n from BillMaster"});
    EXPECT_EQ(q.out, "n\n-\n0\n(1 row)\n") << q.err;
}

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xffff;
}

QStringList SafetyFiles(const std::string& folder) {
    return QDir(QString::fromStdString(folder)).entryList({"*-R"}, QDir::Files, QDir::Name);
}

// A shop database as create-db makes it, with one department of its own.
class CliShopTest : public CliTest {
  protected:
    void SetUp() override {
        Result r = Cli({"create-db"});
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(Cli({"sql",
                       "insert into Department (DepartmentID, DepartmentName) values (77, 'Kept')"})
                      .code,
                  0);
        QDir().mkpath(Dir("backups"));
    }
    std::string Departments() const {
        return Cli({"sql", "select count(*) as n from Department where DepartmentID = 77"}).out;
    }
    std::string Restore() const { return Data() + "/restore"; }
    static constexpr const char* kOne = "n\n-\n1\n(1 row)\n";
    static constexpr const char* kNone = "n\n-\n0\n(1 row)\n";
};

TEST_F(CliShopTest, BackupAndRestoreGoThroughTheDatabaseLayer) {
    QString backup = Dir("backups/shop.bak");
    Result b = Cli({"backup", backup});
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_TRUE(QFileInfo::exists(backup));

    ASSERT_EQ(Cli({"sql", "delete from Department where DepartmentID = 77"}).code, 0);
    Result r = Cli({"restore", backup});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Departments(), kOne);
    // The database as it was before the restore is kept in the restore folder.
    QStringList safety = SafetyFiles(Restore());
    ASSERT_EQ(safety.size(), 1);
    EXPECT_TRUE(safety[0].startsWith("Brivalto-")) << safety[0].toStdString();

    EXPECT_EQ(Cli({"restore", Dir("backups/missing.bak")}).code, 1);
    EXPECT_EQ(Cli({"backup", Dir("no/such/folder/x.bak")}).code, 1);
}

// A backup never replaces a file that exists (an earlier backup, or any
// other file under a mistyped name) unless --replace asks for it: without
// it the file stays as it was and the tool says why and what to do.
TEST_F(CliShopTest, ABackupReplacesAFileOnlyWhenAskedTo) {
    const QString earlier = Dir("backups/monday.bak");
    ASSERT_EQ(Cli({"backup", earlier}).code, 0);
    ASSERT_EQ(Cli({"sql", "delete from Department where DepartmentID = 77"}).code, 0);
    const QString text = Dir("backups/notes.txt");
    std::ofstream(text.toStdString()) << "notes\n";  // six bytes
    for (const QString& file : {earlier, text}) {
        const std::string before = Bytes(file.toStdString());
        Result b = Cli({"backup", file});
        EXPECT_EQ(b.code, 1) << file.toStdString();
        EXPECT_NE(b.err.find("exists already"), std::string::npos) << b.err;
        EXPECT_NE(b.err.find("--replace"), std::string::npos) << b.err;
        EXPECT_EQ(b.out, "");
        EXPECT_TRUE(Bytes(file.toStdString()) == before) << file.toStdString() << " changed";
    }
    // the earlier backup still brings back what it held
    ASSERT_EQ(Cli({"restore", earlier}).code, 0);
    EXPECT_EQ(Departments(), kOne);

    // asked for by name, the file is replaced by today's database
    ASSERT_EQ(Cli({"sql", "delete from Department where DepartmentID = 77"}).code, 0);
    Result replaced = Cli({"backup", "--replace", text});
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    ASSERT_EQ(Cli({"sql",
                   "insert into Department (DepartmentID, DepartmentName) values (77, "
                   "'Back')"})
                  .code,
              0);
    ASSERT_EQ(Cli({"restore", text}).code, 0);
    EXPECT_EQ(Departments(), kNone);

    // a folder's name, with --replace or without: the folder is named as
    // one, and stays as it was
    const QString folder = Dir("backups/old");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const bool replace : {false, true}) {
        Result b = replace ? Cli({"backup", "--replace", folder}) : Cli({"backup", folder});
        EXPECT_EQ(b.code, 1);
        EXPECT_NE(b.err.find(folder.toStdString() + " is a folder, not a file"), std::string::npos)
            << b.err;
        EXPECT_NE(b.err.find("No backup was made."), std::string::npos) << b.err;
        EXPECT_EQ(b.err.find("Cannot replace the database"), std::string::npos) << b.err;
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }

    // the usage names the option and no longer promises to replace
    Result help = Cli({"--help"});
    EXPECT_NE(help.out.find("backup [--replace] <file>"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("replaced when it exists"), std::string::npos) << help.out;
}

// The desktop program's --help prints the usage and ends, without a window
// system and without starting anything.
TEST(DesktopProgram, HelpPrintsTheUsageAndEnds) {
    for (const char* ask : {"--help", "-h"}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "no-such-platform");
        env.insert("BACKOFFICE_SETTINGS", "/nonexistent/settings.ini");
        p.setProcessEnvironment(env);
        p.start(BACKOFFICE_PROGRAM_PATH, {ask});
        ASSERT_TRUE(p.waitForFinished(30000)) << ask;
        EXPECT_EQ(p.exitCode(), 0) << ask << p.readAllStandardError().toStdString();
        const std::string out = p.readAllStandardOutput().toStdString();
        EXPECT_EQ(out.rfind("usage: backoffice ", 0), 0u) << out;
        EXPECT_NE(out.find("--settings"), std::string::npos);
    }
}

// Restoring a safety copy: the restore's own safety copy is a new file, and
// two restores of one day keep two safety copies.
TEST_F(CliShopTest, TheSafetyCopyCanBeRestoredAndIsNeverOverwritten) {
    const std::string backup = Dir("backups/shop.bak").toStdString();
    ASSERT_EQ(Cli({"backup", QString::fromStdString(backup)}).code, 0);
    ASSERT_EQ(Cli({"sql", "delete from Department where DepartmentID = 77"}).code, 0);
    ASSERT_EQ(Cli({"restore", QString::fromStdString(backup)}).code, 0);
    QStringList safety = SafetyFiles(Restore());
    ASSERT_EQ(safety.size(), 1);
    const std::string first = Restore() + "/" + safety[0].toStdString();
    const std::string firstBytes = Bytes(first);
    EXPECT_EQ(Departments(), kOne);

    Result undo = Cli({"restore", QString::fromStdString(first)});
    ASSERT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(Departments(), kNone);
    EXPECT_EQ(SafetyFiles(Restore()).size(), 2);
    EXPECT_TRUE(Bytes(first) == firstBytes) << "the safety copy that was restored changed";
}

// Only a sound shop database replaces the shop's; anything else is refused
// before a safety copy or anything else is written.
TEST_F(CliShopTest, WhatIsNoSoundShopDatabaseIsRefused) {
    ASSERT_EQ(Cli({"create-till", "3"}).code, 0);
    const std::string backup = Dir("backups/shop.bak").toStdString();
    ASSERT_EQ(Cli({"backup", QString::fromStdString(backup)}).code, 0);
    const std::string damaged = Dir("backups/damaged.bak").toStdString();
    QFile::copy(QString::fromStdString(backup), QString::fromStdString(damaged));
    fixtures::DamageTable(damaged, "ITEMS");
    std::ofstream(Dir("backups/text.bak").toStdString()) << "not a database\n";
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {Data() + "/Counter3/Till3.sqlite", "no shop database"},
        {Data() + "/localhost/Master.sqlite", "no shop database"},
        {damaged, "damaged"},
        {Dir("backups/text.bak").toStdString(), "Nothing was restored"},
        {ShopFile(), "itself"},
    };
    ASSERT_EQ(Cli({"sql", "delete from Department where DepartmentID = 77"}).code, 0);
    const std::string before = Bytes(ShopFile());
    for (const auto& c : cases) {
        Result r = Cli({"restore", QString::fromStdString(c.file)});
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.file;
        // the file named, never the tool's own copy of it
        EXPECT_EQ(r.err.find(".copy-"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(Restore()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    }
    EXPECT_TRUE(SafetyFiles(Restore()).isEmpty());
    EXPECT_TRUE(Bytes(ShopFile()) == before) << "the shop database changed";
}

// The demo shop made again while the program has the shop open (its
// connection in the program's journal mode, reading): the tool says that
// the program has the shop open and what to do, not SQLite's words, and the
// shop stays as it was.
TEST_F(CliShopTest, ADemoOverAShopTheProgramHasOpenSaysSo) {
    sqlite3* program = nullptr;
    ASSERT_EQ(sqlite3_open(ShopFile().c_str(), &program), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(program, "PRAGMA journal_mode=WAL; select count(*) from Department",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Result r = Run({"--settings", settingsFile_, "--data", Dir("data"), "demo", "--force"}, {},
                   {{"BACKOFFICE_ADMIN_PASSWORD", "demo-pass-1"}});
    sqlite3_close(program);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find("The database " + ShopFile() +
                         " is not replaced: the back-office program (or another backoffice-cli "
                         "command) has it open: close the program"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("database is locked"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("journal mode"), std::string::npos) << r.err;
    EXPECT_EQ(Departments(), kOne);
}

// A damaged shop database does not block its own restore: its file is kept
// as it stood, the tool says where, and the restore goes on.
TEST_F(CliShopTest, ADamagedDatabaseIsKeptAsItStoodAndTheRestoreGoesOn) {
    const QString backup = Dir("backups/shop.bak");
    ASSERT_EQ(Cli({"backup", backup}).code, 0);
    fixtures::DamageTable(ShopFile(), "ITEMS");

    // A backup of it says so, and leaves the good backup as it was, even
    // when asked to replace it.
    const std::string good = Bytes(backup.toStdString());
    Result b = Cli({"backup", "--replace", backup});
    EXPECT_EQ(b.code, 1);
    EXPECT_NE(b.err.find("damaged"), std::string::npos) << b.err;
    EXPECT_TRUE(Bytes(backup.toStdString()) == good) << "the good backup changed";

    const std::string damaged = Bytes(ShopFile());

    Result r = Cli({"restore", backup});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    QStringList kept = SafetyFiles(Restore());
    ASSERT_EQ(kept.size(), 1);
    const std::string keptFile = Restore() + "/" + kept[0].toStdString();
    EXPECT_NE(r.err.find(keptFile), std::string::npos) << r.err;
    EXPECT_TRUE(Bytes(keptFile) == damaged) << "the kept file is not the damaged database";
    EXPECT_EQ(Departments(), kOne);
    Result check = Cli({"sql", "select count(*) as n from ITEMS"});
    EXPECT_EQ(check.code, 0) << check.err;
}

// What the tool makes is the owner's alone: folders 0700, databases and
// backups 0600; a file the owner made stricter stays so.
TEST_F(CliShopTest, DatabasesBackupsAndTheirFoldersAreTheOwnersAlone) {
    ASSERT_EQ(Cli({"create-till", "4"}).code, 0);
    const std::string backup = Dir("backups/shop.bak").toStdString();
    ASSERT_EQ(Cli({"backup", QString::fromStdString(backup)}).code, 0);
    ASSERT_EQ(Cli({"restore", QString::fromStdString(backup)}).code, 0);
    const QStringList safety = SafetyFiles(Restore());
    ASSERT_EQ(safety.size(), 1);
    for (const std::string& folder :
         {Data(), Data() + "/localhost", Data() + "/Counter4", Restore()})
        EXPECT_EQ(Mode(folder), 0700u) << folder;
    for (const std::string& file :
         {ShopFile(), Data() + "/localhost/Master.sqlite", Data() + "/Counter4/Till4.sqlite",
          backup, Restore() + "/" + safety[0].toStdString()})
        EXPECT_EQ(Mode(file), 0600u) << file;
    ::chmod(backup.c_str(), 0400);
    ASSERT_EQ(Cli({"backup", "--replace", QString::fromStdString(backup)}).code, 0);
    EXPECT_EQ(Mode(backup), 0400u);
}

// Leftovers of a copy whose process was killed go at the next restore; the
// copy of a process that still runs stays.
TEST_F(CliShopTest, ARestoreRemovesTheLeftoversOfAKilledCopy) {
    const QString backup = Dir("backups/shop.bak");
    ASSERT_EQ(Cli({"backup", backup}).code, 0);
    QDir().mkpath(QString::fromStdString(Restore()));
    const std::string dead = "99999999";  // above any process number
    const std::vector<std::string> gone = {
        Restore() + "/Brivalto-5-03-2011-R.copy-" + dead + "-0",
        Data() + "/localhost/Brivalto.sqlite.copy-" + dead + "-2-wal-old"};
    const std::string live =
        Restore() + "/Brivalto-5-03-2011-R.copy-" + std::to_string(::getpid()) + "-1";
    for (const auto& f : gone) std::ofstream(f) << "x";
    std::ofstream(live) << "x";
    ASSERT_EQ(Cli({"restore", backup}).code, 0);
    for (const auto& f : gone) EXPECT_FALSE(Exists(f)) << f;
    EXPECT_TRUE(Exists(live));
}

// A settings file that was named must be there: the defaults would point at
// another shop's data folder.
TEST_F(CliTest, AMissingSettingsFileIsRefused) {
    ASSERT_EQ(CreateDb().code, 0);
    const std::string before = Bytes(ShopFile());
    const QString typo = Dir("typo.ini");
    Result byOption = Run({"--settings", typo, "--data", Dir("data"), "demo", "--force"});
    EXPECT_EQ(byOption.code, 2);
    EXPECT_NE(byOption.err.find(typo.toStdString()), std::string::npos) << byOption.err;
    EXPECT_NE(byOption.err.find("does not exist"), std::string::npos) << byOption.err;
    Result byEnvironment =
        Run({"--data", Dir("data"), "create-db", "--force"}, {}, {{"BACKOFFICE_SETTINGS", typo}});
    EXPECT_EQ(byEnvironment.code, 2);
    EXPECT_NE(byEnvironment.err.find(typo.toStdString()), std::string::npos) << byEnvironment.err;
    EXPECT_TRUE(Bytes(ShopFile()) == before) << "the shop database changed";
    // The settings file of the default place may be missing.
    Result defaults = Run({"--data", Dir("data"), "settings"}, {},
                          {{"HOME", Dir("home")}, {"XDG_CONFIG_HOME", Dir("home/.config")}});
    EXPECT_EQ(defaults.code, 0) << defaults.err;
}

// An argument that starts with "--" and is no option of the command is a
// mistake, never SQL text or a file name.
TEST_F(CliTest, UnknownOptionsAreUsageErrors) {
    ASSERT_EQ(CreateDb().code, 0);
    const QStringList cases[] = {
        {"sql", "--frob", "select 1"},
        {"sql", "select 1", "--catalogue", "x"},
        {"create-db", "--frce"},
        {"create-till", "5", "--forse"},
        {"backup", "--force", Dir("backups/x.bak")},
        {"restore", "--quiet", Dir("backups/x.bak")},
        {"demo", "--if-mising"},
    };
    for (const auto& args : cases) {
        Result r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("Unknown option"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(Exists(Data() + "/Counter5"));
    // SQL text that starts with a comment: after "--" or through standard input.
    const std::string expected = "n\n-\n1\n(1 row)\n";
    EXPECT_EQ(Cli({"sql", "--", "-- the count\nselect count(*) as n from Items"}).out, expected);
    EXPECT_EQ(Cli({"sql"}, "-- the count\nselect count(*) as n from Items\n").out, expected);
}

// Control characters in data reach the terminal as escapes, never raw.
TEST_F(CliTest, ControlCharactersInDataAreEscaped) {
    ASSERT_EQ(CreateDb().code, 0);
    const std::string name =
        std::string("Tea\x1b]0;owned\x07") + "\nline\tcol\x7f" + "\xc2\x9b" + "2J";
    ASSERT_EQ(Cli({"sql"}, "insert into Department values (5, N'" + name + "')").code, 0);
    Result r = Cli({"sql", "select DepartmentName from Department where DepartmentID = 5"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(r.out.find("Tea\\x1B]0;owned\\x07\\nline\\tcol\\x7F\\x9B2J"), std::string::npos)
        << r.out;
}

// A failed create-till leaves no empty counter folder behind.
TEST_F(CliTest, AFailedCreateTillLeavesNoFolder) {
    ASSERT_EQ(CreateDb().code, 0);
    WriteScript("till/02_broken.sql", "CREATE TABLE Broken (\n");
    Result r = Cli({"create-till", "6", "--schema", Dir("schema")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(Exists(Data() + "/Counter6"));
    EXPECT_TRUE(Exists(Data()));  // made before, stays
}

// "~" in the settings is the user's home folder, not a folder named "~".
TEST_F(CliTest, AHomeFolderInTheSettingsIsExpanded) {
    WriteSettings("[Database]\nDataFolder=~/shop\n");
    QDir().mkpath(Dir("home"));
    Result r =
        Run({"--settings", settingsFile_, "create-db", "--base-only", "--schema", Dir("schema")},
            {}, {{"HOME", Dir("home")}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Exists(Dir("home/shop/localhost/Brivalto.sqlite").toStdString()));
    EXPECT_FALSE(Exists(Dir("~").toStdString()));
}

}  // namespace
