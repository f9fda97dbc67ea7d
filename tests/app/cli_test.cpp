#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sstream>
#include <string>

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
// scripts, and a settings file that does not exist unless a test writes it.
class CliTest : public ::testing::Test {
protected:
    CliTest() {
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
        WriteScript("till/01_bills.sql", "CREATE TABLE BillMaster (BillNo int, Total real)\n");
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

    Result Cli(QStringList args, const std::string& input = {}) const {
        QStringList all = {"--settings", settingsFile_, "--data", Dir("data")};
        all += args;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("BACKOFFICE_SETTINGS");
        env.remove("BACKOFFICE_DATA");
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

    static bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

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
    Result q = Cli({"sql", "select DepartmentID, DepartmentName from Department order by DepartmentID"});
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
    EXPECT_EQ(Cli({"sql", "select DepartmentID, DepartmentName from Department", "order by DepartmentID"}).out,
              kDepartments);

    Result batches = Cli({"sql"}, "update Department set DepartmentName = 'Food' where DepartmentID = 1\n"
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

    Result partial =
        Cli({"sql", "insert into Department values (3, 'Three'); insert into NoSuchTable values (1)"});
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
    Result r = Cli({"sql", "--server", "Counter3", "--catalog", "Till3", "select count(*) as n from BillMaster"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "n\n-\n0\n(1 row)\n");
    Result missing = Cli({"sql", "--server", "Counter4", "--catalog", "Till4", "select 1"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("Till4"), std::string::npos) << missing.err;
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
            return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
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
    QFile::remove(settingsFile_);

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
    Result till = Cli({"create-till", "1"});
    ASSERT_EQ(till.code, 0) << till.err;
    Result q = Cli({"sql", "--server", "Counter1", "--catalog", "Till1", "select count(*) as n from BillMaster"});
    EXPECT_EQ(q.out, "n\n-\n0\n(1 row)\n") << q.err;
}

TEST_F(CliTest, BackupAndRestoreGoThroughTheDatabaseLayer) {
    ASSERT_EQ(CreateDb().code, 0);
    QString backup = Dir("backups/shop.bak");
    QDir().mkpath(Dir("backups"));
    Result b = Cli({"backup", backup});
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_TRUE(QFileInfo::exists(backup));

    ASSERT_EQ(Cli({"sql", "delete from Department where DepartmentID = 12"}).code, 0);
    Result r = Cli({"restore", backup});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Cli({"sql", "select DepartmentID, DepartmentName from Department order by DepartmentID"}).out,
              kDepartments);
    // The database as it was before the restore is kept in the restore folder.
    QStringList safety = QDir(QString::fromStdString(Data() + "/restore")).entryList(QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_TRUE(safety[0].startsWith("Brivalto-") && safety[0].endsWith("-R")) << safety[0].toStdString();

    EXPECT_EQ(Cli({"restore", Dir("backups/missing.bak")}).code, 1);
    EXPECT_EQ(Cli({"backup", Dir("no/such/folder/x.bak")}).code, 1);
}

}  // namespace
