// Backup and restore of the working database through the backup window.

#include <gtest/gtest.h>

#include <QDate>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "StartupTestShop.h"
#include "core/Connections.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/startup/Backup.h"
#include "core/startup/frmBackup.h"
#include "core/ui/Program.h"
#include "fixtures/ProgramObservers.h"

namespace {

namespace fs = std::filesystem;
namespace st = core::startup;
using startuptest::TestShop;

TEST(BackupNames, DayWithoutLeadingZeroMonthByNameAndTheSafetyCopyByNumber) {
    const QDate fifth(2011, 3, 5);
    EXPECT_EQ(st::BackupFileName("Brivalto", fifth), "Brivalto-5-Mar-2011");
    EXPECT_EQ(st::SafetyBackupFileName("Brivalto", fifth), "Brivalto-5-03-2011-R");
    EXPECT_EQ(st::BackupFileName("Shop", QDate(2026, 12, 31)), "Shop-31-Dec-2026");
    EXPECT_EQ(st::SafetyBackupFileName("Shop", QDate(2026, 12, 31)), "Shop-31-12-2026-R");
}

// No name or folder can end the quoted parts of a statement.
TEST(BackupNames, NamesAndFoldersStayInsideTheirQuotes) {
    const std::string s = st::FullBackupStatement("Sh]op", "/tmp/o'neil", QDate(2011, 3, 5));
    EXPECT_EQ(s, "BACKUP DATABASE [Sh]]op] TO  DISK = N'/tmp/o''neil/Sh]op-5-Mar-2011' WITH NOFORMAT, INIT,  "
                 "NAME = N'Sh]op-Full Database Backup', SKIP, NOREWIND, NOUNLOAD,  STATS = 10");
    EXPECT_EQ(st::RestoreStatement("Brivalto", "/r", "x'; drop table ITEMS --"),
              " RESTORE DATABASE [Brivalto] FILE = N'NewBrivalto_Data' FROM  DISK = N'/r/x''; drop table ITEMS --' "
              "WITH  FILE = 1,  NOUNLOAD,  STATS = 10");
}

class BackupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(shop.settings.BackupFolder());
        fs::create_directories(shop.settings.RestoreFolder());
        shop.Connect();
        w = std::make_unique<st::frmBackup>(shop.session);
        w->Load();
    }

    double Items() {
        return shop.session.MainConnection->Execute("select count(*) from ITEMS").Field(0).Number();
    }

    TestShop shop{"backup"};
    std::unique_ptr<st::frmBackup> w;
    fixtures::EndProgramRecorder ending;
};

TEST_F(BackupWindowTest, LoadsWithTheWorkingDatabaseTodayAndTheFoldersOfTheSettings) {
    EXPECT_EQ(w->Caption(), "Back UP");
    EXPECT_EQ(w->txtDatabase->Text(), "Brivalto");
    EXPECT_EQ(w->txtDate->Value(), QDate::currentDate());
    EXPECT_EQ(w->txtBackUpPath->Text(), shop.settings.BackupFolder());
    EXPECT_EQ(w->txtRestorePath->Text(), shop.settings.RestoreFolder());
    EXPECT_EQ(w->txtRestore->Text(), "");
}

TEST_F(BackupWindowTest, ABackupAndARestoreBringTheDataBack) {
    const double items = Items();
    ASSERT_GT(items, 0);
    w->btnBackup->Press();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    const std::string file = st::BackupFileName("Brivalto", QDate::currentDate());
    EXPECT_EQ(w->LastBackupFile(), st::JoinPath(shop.settings.BackupFolder(), file));
    ASSERT_TRUE(fs::is_regular_file(w->LastBackupFile()));

    // The day's work that the restore undoes.
    shop.session.MainConnection->Execute("DELETE FROM ITEMS WHERE DepartmentID <> 1");
    const double left = Items();
    ASSERT_LT(left, items);

    w->txtRestorePath->SetText(shop.settings.BackupFolder());
    w->txtRestore->SetText("  " + file + " ");  // blanks around the name go
    w->btnRestore->Press();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_TRUE(w->LastRestoreDone());
    EXPECT_FALSE(ending.Ended());

    // Back on the working database, with the data of the backup.
    ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
    EXPECT_EQ(shop.session.MainConnection->Properties().InitialCatalog, "Brivalto");
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(shop.Number("select count(*) from ITEMS"), items);

    // The safety copy holds the database as it was before the restore.
    ASSERT_TRUE(fs::is_regular_file(w->LastSafetyFile()));
    EXPECT_EQ(fs::path(w->LastSafetyFile()).filename().string(),
              st::SafetyBackupFileName("Brivalto", QDate::currentDate()));
    fs::copy_file(w->LastSafetyFile(), shop.dataFolder + "/localhost/Safety.sqlite");
    core::Session other;
    other.DbServerName = "localhost";
    other.DbName = "Safety";
    auto c = sql::DataSources(shop.settings.DataSourceConfig()).Make(core::MainProperties(other));
    c->Open();
    EXPECT_EQ(c->Execute("select count(*) from ITEMS").Field(0).Number(), left);
}

TEST_F(BackupWindowTest, ASecondBackupOfTheDayReplacesTheFirst) {
    w->btnBackup->Press();
    shop.session.MainConnection->Execute("DELETE FROM ITEMS");
    w->btnBackup->Press();
    ASSERT_EQ(shop.prompt.Count(), 0);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(shop.settings.BackupFolder())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    fs::copy_file(w->LastBackupFile(), shop.dataFolder + "/localhost/Second.sqlite");
    core::Session other;
    other.DbServerName = "localhost";
    other.DbName = "Second";
    auto c = sql::DataSources(shop.settings.DataSourceConfig()).Make(core::MainProperties(other));
    c->Open();
    EXPECT_EQ(c->Execute("select count(*) from ITEMS").Field(0).Number(), 0);
}

// The database box takes another database of the data folder for a backup;
// a name that is no database there is refused before anything is sent.
TEST_F(BackupWindowTest, TheBackupTakesTheDatabaseNamedInTheBox) {
    EXPECT_FALSE(w->txtDatabase->isReadOnly());
    w->txtDatabase->SetText("2009Accounts2010");
    w->btnBackup->Press();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_EQ(fs::path(w->LastBackupFile()).filename().string(),
              st::BackupFileName("2009Accounts2010", QDate::currentDate()));
    EXPECT_TRUE(fs::is_regular_file(w->LastBackupFile()));

    struct Refused {
        const char* name;
        const char* says;
    };
    for (const Refused& r : {Refused{"NoSuchShop", "does not exist"}, Refused{"../localhost/Brivalto", "not the name"},
                             Refused{"", "Type the name"}}) {
        shop.prompt.Clear();
        w->txtDatabase->SetText(r.name);
        w->btnBackup->Press();
        ASSERT_EQ(shop.prompt.Count(), 1) << r.name;
        EXPECT_NE(shop.prompt.Last().text.find(r.says), std::string::npos) << shop.prompt.Last().text;
        EXPECT_EQ(w->LastBackupFile(), "") << r.name;
    }
}

// The restore works on the working database whatever the box says.
TEST_F(BackupWindowTest, RestoreStaysOnTheWorkingDatabase) {
    w->btnBackup->Press();
    ASSERT_TRUE(fs::is_regular_file(w->LastBackupFile()));
    fs::copy_file(w->LastBackupFile(), shop.settings.RestoreFolder() + "/good");
    w->txtDatabase->SetText("2009Accounts2010");
    w->txtRestore->SetText("good");
    w->btnRestore->Press();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_TRUE(w->LastRestoreDone());
    EXPECT_EQ(fs::path(w->LastSafetyFile()).filename().string(),
              st::SafetyBackupFileName("Brivalto", QDate::currentDate()));
}

TEST_F(BackupWindowTest, AFolderWithAQuoteOrBlanksIsUsedAsItStands) {
    const std::string folder = shop.folder.File("it's a folder ");
    fs::create_directories(folder);
    w->txtBackUpPath->SetText(folder);
    w->btnBackup->Press();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_TRUE(fs::is_regular_file(folder + "/" + st::BackupFileName("Brivalto", QDate::currentDate())));
}

TEST_F(BackupWindowTest, AMissingBackupFolderIsReportedNotACrash) {
    w->txtBackUpPath->SetText(shop.folder.File("gone"));
    w->btnBackup->Press();
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_NE(shop.prompt.Last().text.find("gone\" does not exist"), std::string::npos) << shop.prompt.Last().text;
    EXPECT_EQ(w->LastBackupFile(), "");
    EXPECT_FALSE(ending.Ended());
    EXPECT_TRUE(shop.session.MainConnection->IsOpen());
}

struct RefusedRestore {
    const char* file;
    const char* folder;  // relative to the test folder; "" the restore folder
    const char* says;
};

TEST_F(BackupWindowTest, ARestoreThatCannotFindItsFileTouchesNothing) {
    w->btnBackup->Press();
    fs::copy_file(w->LastBackupFile(), shop.settings.RestoreFolder() + "/good");
    const RefusedRestore cases[] = {
        {"", "", "Type the name"},
        {"   ", "", "Type the name"},
        {"../backup/x", "", "is not a file name"},
        {"/etc/passwd", "", "is not a file name"},
        {"..", "", "is not a file name"},
        {"missing", "", "does not exist"},
        {"good", "nowhere", "restore folder"},
    };
    const double items = Items();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        shop.prompt.Clear();
        w->txtRestore->SetText(c.file);
        w->txtRestorePath->SetText(*c.folder ? shop.folder.File(c.folder) : shop.settings.RestoreFolder());
        w->btnRestore->Press();
        ASSERT_EQ(shop.prompt.Count(), 1);
        EXPECT_NE(shop.prompt.Last().text.find(c.says), std::string::npos) << shop.prompt.Last().text;
        EXPECT_FALSE(w->LastRestoreDone());
        EXPECT_EQ(w->LastSafetyFile(), "");
    }
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(shop.settings.RestoreFolder())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no safety copy was made
    EXPECT_EQ(Items(), items);
    EXPECT_FALSE(ending.Ended());
}

// A file that is no backup: the restore fails after the safety copy, the
// error is shown with the safety copy's name, and the program is back on the
// working database, unchanged.
TEST_F(BackupWindowTest, AFailedRestoreIsShownAndTheConnectionComesBack) {
    {
        std::ofstream junk(shop.settings.RestoreFolder() + "/junk");
        junk << "not a database backup\n";
    }
    const double items = Items();
    w->txtRestore->SetText("junk");
    w->btnRestore->Press();
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_NE(shop.prompt.Last().text.find("was not restored"), std::string::npos) << shop.prompt.Last().text;
    EXPECT_NE(shop.prompt.Last().text.find(w->LastSafetyFile()), std::string::npos);
    EXPECT_FALSE(w->LastRestoreDone());
    EXPECT_FALSE(ending.Ended());
    ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
    EXPECT_EQ(shop.session.MainConnection->Properties().InitialCatalog, "Brivalto");
    EXPECT_EQ(Items(), items);
}

TEST_F(BackupWindowTest, CloseUnloadsTheWindowOnly) {
    w->BtnClose->Press();
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(ending.Ended());
}

}  // namespace
