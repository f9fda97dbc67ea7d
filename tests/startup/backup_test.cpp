// Backup and restore of the working database through the backup window.

#include "app/startup/Backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "StartupTestShop.h"
#include "app/startup/frmBackup.h"
#include "core/Connections.h"
#include "core/sql/Connection.h"
#include "core/sql/DataSources.h"
#include "core/sql/Trim.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Program.h"
#include "fixtures/DamagedDb.h"
#include "fixtures/FullDisk.h"
#include "fixtures/ProgramObservers.h"

namespace {

namespace fs = std::filesystem;
namespace st = core::startup;
using startuptest::TestShop;

TEST(BackupNames, DayWithoutLeadingZeroMonthByNameAndTheSafetyCopyByNumberAndTime) {
    const QDate fifth(2011, 3, 5);
    EXPECT_EQ(st::BackupFileName("Brivalto", fifth), "Brivalto-5-Mar-2011");
    EXPECT_EQ(st::SafetyBackupFileName("Brivalto", QDateTime(fifth, QTime(9, 5, 7))),
              "Brivalto-5-03-2011-090507-R");
    EXPECT_EQ(st::BackupFileName("Shop", QDate(2026, 12, 31)), "Shop-31-Dec-2026");
    EXPECT_EQ(st::SafetyBackupFileName("Shop", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
              "Shop-31-12-2026-235959-R");
}

// A safety copy never takes the name of a file that is there.
TEST(BackupNames, ANewSafetyPathNamesNoExistingFile) {
    fixtures::TempFolder folder("safety_names");
    const QDateTime when(QDate(2011, 3, 5), QTime(9, 5, 7));
    const std::string first = st::NewSafetyBackupPath(folder.Path().string(), "Shop", when);
    EXPECT_EQ(first, folder.File("Shop-5-03-2011-090507-R"));
    std::ofstream(first) << "x";
    const std::string second = st::NewSafetyBackupPath(folder.Path().string(), "Shop", when);
    EXPECT_EQ(second, folder.File("Shop-5-03-2011-090507-2-R"));
    std::ofstream(second) << "x";
    EXPECT_EQ(st::NewSafetyBackupPath(folder.Path().string(), "Shop", when),
              folder.File("Shop-5-03-2011-090507-3-R"));
}

// No name or folder can end the quoted parts of a statement.
TEST(BackupNames, NamesAndFoldersStayInsideTheirQuotes) {
    const std::string s = st::FullBackupStatement("Sh]op", "/tmp/o'neil", QDate(2011, 3, 5));
    EXPECT_EQ(s,
              "BACKUP DATABASE [Sh]]op] TO  DISK = N'/tmp/o''neil/Sh]op-5-Mar-2011' WITH NOFORMAT, "
              "INIT,  "
              "NAME = N'Sh]op-Full Database Backup', SKIP, NOREWIND, NOUNLOAD,  STATS = 10");
    EXPECT_EQ(st::RestoreStatement("Brivalto", "/r", "x'; drop table ITEMS --"),
              " RESTORE DATABASE [Brivalto] FILE = N'NewBrivalto_Data' FROM  DISK = N'/r/x''; drop "
              "table ITEMS --' "
              "WITH  FILE = 1,  NOUNLOAD,  STATS = 10");
}

class BackupWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(shop.settings.BackupFolder());
        fs::create_directories(shop.settings.RestoreFolder());
        shop.Connect();
        // An administrator: the restore and another folder are theirs alone.
        shop.session.UserAdmin = 1;
        w = std::make_unique<st::frmBackup>(shop.session);
        w->Now = [this] { return now; };
        w->Load();
    }

    // Presses Restore and answers its question with `answer`; the question is
    // taken out of what was shown, so that the test reads the outcome alone.
    // A restore that succeeds says so, naming the file restored and where the
    // safety copy went; that message is checked and taken out too.
    void PressRestore(ui::Answer answer = ui::Answer::Yes) {
        const std::size_t before = shop.prompt.shown.size();
        shop.prompt.answers = {answer};
        w->btnRestore->Press();
        shop.prompt.answers.clear();
        if (shop.prompt.shown.size() > before && shop.prompt.shown[before].defaultNo)
            shop.prompt.shown.erase(shop.prompt.shown.begin() + static_cast<long>(before));
        if (!w->LastRestoreDone()) return;
        ASSERT_GT(shop.prompt.shown.size(), before) << "a restore that succeeded said nothing";
        const ui::Shown done = shop.prompt.shown.back();
        EXPECT_EQ(done.icon, ui::Icon::Information) << done.text;
        EXPECT_NE(done.text.find("was restored from " +
                                 st::JoinPath(w->txtRestorePath->Text(),
                                              sql::TrimBlanks(w->txtRestore->Text()))),
                  std::string::npos)
            << done.text;
        EXPECT_NE(done.text.find(w->LastSafetyFile()), std::string::npos) << done.text;
        shop.prompt.shown.pop_back();
    }

    // Presses Backup; a backup that succeeds says which file it wrote: that
    // message is checked and taken out, so that the test reads the rest.
    void PressBackup() {
        const std::size_t before = shop.prompt.shown.size();
        w->btnBackup->Press();
        if (w->LastBackupFile().empty()) return;
        ASSERT_EQ(shop.prompt.shown.size(), before + 1) << "a backup that succeeded said nothing";
        const ui::Shown done = shop.prompt.shown.back();
        EXPECT_EQ(done.icon, ui::Icon::Information) << done.text;
        EXPECT_NE(done.text.find("was backed up to " + w->LastBackupFile() + "."),
                  std::string::npos)
            << done.text;
        shop.prompt.shown.pop_back();
    }

    // The window as a user who is no administrator opens it.
    void AsClerk() {
        shop.session.UserAdmin = 0;
        w = std::make_unique<st::frmBackup>(shop.session);
        w->Now = [this] { return now; };
        w->Load();
    }

    double Items() {
        return shop.session.MainConnection->Execute("select count(*) from ITEMS").Field(0).Number();
    }

    // The window's clock, fixed: no test depends on the day it runs.
    QDateTime now{QDate(2011, 3, 5), QTime(14, 30, 5)};
    TestShop shop{"backup"};
    std::unique_ptr<st::frmBackup> w;
    fixtures::EndProgramRecorder ending;
};

TEST_F(BackupWindowTest, LoadsWithTheWorkingDatabaseTodayAndTheFoldersOfTheSettings) {
    EXPECT_EQ(w->Caption(), "Back UP");
    EXPECT_EQ(w->txtDatabase->Text(), "Brivalto");
    EXPECT_EQ(w->txtDate->Value(), now.date());
    EXPECT_EQ(w->txtBackUpPath->Text(), shop.settings.BackupFolder());
    EXPECT_EQ(w->txtRestorePath->Text(), shop.settings.RestoreFolder());
    EXPECT_EQ(w->txtRestore->Text(), "");
}

TEST_F(BackupWindowTest, ABackupAndARestoreBringTheDataBack) {
    const double items = Items();
    ASSERT_GT(items, 0);
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    const std::string file = st::BackupFileName("Brivalto", now.date());
    EXPECT_EQ(w->LastBackupFile(), st::JoinPath(shop.settings.BackupFolder(), file));
    ASSERT_TRUE(fs::is_regular_file(w->LastBackupFile()));

    // The day's work that the restore undoes.
    shop.session.MainConnection->Execute("DELETE FROM ITEMS WHERE DepartmentID <> 1");
    const double left = Items();
    ASSERT_LT(left, items);

    w->txtRestorePath->SetText(shop.settings.BackupFolder());
    w->txtRestore->SetText("  " + file + " ");  // blanks around the name go
    PressRestore();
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
              st::SafetyBackupFileName("Brivalto", now));
    fs::copy_file(w->LastSafetyFile(), shop.dataFolder + "/localhost/Safety.sqlite");
    core::Session other;
    other.DbServerName = "localhost";
    other.DbName = "Safety";
    auto c = sql::DataSources(shop.settings.DataSourceConfig()).Make(core::MainProperties(other));
    c->Open();
    EXPECT_EQ(c->Execute("select count(*) from ITEMS").Field(0).Number(), left);
}

// Enter (either key) on the focused Backup button presses it, as Space does:
// the keyboard walks to the button with Enter and goes on pressing Enter.
TEST_F(BackupWindowTest, EnterOnTheFocusedBackupButtonRunsTheBackup) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        fs::remove_all(shop.settings.BackupFolder());
        fs::create_directories(shop.settings.BackupFolder());
        w->show();
        w->activateWindow();
        w->btnBackup->setFocus(Qt::TabFocusReason);
        shop.prompt.Clear();
        QTest::keyClick(w->btnBackup, key);
        ASSERT_EQ(shop.prompt.Count(), 1) << shop.prompt.Last().text;
        EXPECT_EQ(shop.prompt.Last().icon, ui::Icon::Information) << shop.prompt.Last().text;
        const std::string file =
            st::JoinPath(shop.settings.BackupFolder(), st::BackupFileName("Brivalto", now.date()));
        EXPECT_TRUE(fs::is_regular_file(file));
    }
}

// The database box takes another database of the data folder for a backup;
// a name that is no database there is refused before anything is sent.
TEST_F(BackupWindowTest, TheBackupTakesTheDatabaseNamedInTheBox) {
    EXPECT_FALSE(w->txtDatabase->isReadOnly());
    w->txtDatabase->SetText("2009Accounts2010");
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_EQ(fs::path(w->LastBackupFile()).filename().string(),
              st::BackupFileName("2009Accounts2010", now.date()));
    EXPECT_TRUE(fs::is_regular_file(w->LastBackupFile()));

    struct Refused {
        const char* name;
        const char* says;
    };
    for (const Refused& r :
         {Refused{"NoSuchShop", "does not exist"}, Refused{"../localhost/Brivalto", "not the name"},
          Refused{"", "Type the name"}}) {
        shop.prompt.Clear();
        w->txtDatabase->SetText(r.name);
        PressBackup();
        ASSERT_EQ(shop.prompt.Count(), 1) << r.name;
        EXPECT_NE(shop.prompt.Last().text.find(r.says), std::string::npos)
            << shop.prompt.Last().text;
        EXPECT_EQ(w->LastBackupFile(), "") << r.name;
    }
}

// The restore works on the working database whatever the box says.
TEST_F(BackupWindowTest, RestoreStaysOnTheWorkingDatabase) {
    PressBackup();
    ASSERT_TRUE(fs::is_regular_file(w->LastBackupFile()));
    fs::copy_file(w->LastBackupFile(), shop.settings.RestoreFolder() + "/good");
    w->txtDatabase->SetText("2009Accounts2010");
    w->txtRestore->SetText("good");
    PressRestore();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_TRUE(w->LastRestoreDone());
    EXPECT_EQ(fs::path(w->LastSafetyFile()).filename().string(),
              st::SafetyBackupFileName("Brivalto", now));
}

TEST_F(BackupWindowTest, AFolderWithAQuoteOrBlanksIsUsedAsItStands) {
    const std::string folder = shop.folder.File("it's a folder ");
    fs::create_directories(folder);
    w->txtBackUpPath->SetText(folder);
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_TRUE(fs::is_regular_file(folder + "/" + st::BackupFileName("Brivalto", now.date())));
}

// A backup folder on a disk without room: the backup says which disk is full
// and what to do, and leaves no half-written file.
TEST_F(BackupWindowTest, ABackupOntoAFullDiskNamesTheDisk) {
    const std::string folder = shop.folder.File("small disk");
    fs::create_directories(folder);
    w->txtBackUpPath->SetText(folder);
    {
        fixtures::FullDisk disk(folder, 8 * 1024);
        PressBackup();
    }
    ASSERT_EQ(shop.prompt.Count(), 1);
    const std::string text = shop.prompt.Last().text;
    EXPECT_NE(text.find("The backup was not made."), std::string::npos) << text;
    EXPECT_NE(text.find("the disk that holds " + folder + " is full: make room on it"),
              std::string::npos)
        << text;
    EXPECT_EQ(w->LastBackupFile(), "");
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(BackupWindowTest, AMissingBackupFolderIsReportedNotACrash) {
    w->txtBackUpPath->SetText(shop.folder.File("gone"));
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_NE(shop.prompt.Last().text.find("gone\" does not exist"), std::string::npos)
        << shop.prompt.Last().text;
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
    PressBackup();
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
        w->txtRestorePath->SetText(*c.folder ? shop.folder.File(c.folder)
                                             : shop.settings.RestoreFolder());
        PressRestore();
        ASSERT_EQ(shop.prompt.Count(), 1);
        EXPECT_NE(shop.prompt.Last().text.find(c.says), std::string::npos)
            << shop.prompt.Last().text;
        EXPECT_FALSE(w->LastRestoreDone());
        EXPECT_EQ(w->LastSafetyFile(), "");
    }
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(shop.settings.RestoreFolder()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no safety copy was made
    EXPECT_EQ(Items(), items);
    EXPECT_FALSE(ending.Ended());
}

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xffff;
}

std::size_t SafetyFiles(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        n += name.size() > 2 && name.compare(name.size() - 2, 2, "-R") == 0;
    }
    return n;
}

// Rows of ITEMS in a backup file, read through a copy in the data folder.
double ItemsIn(TestShop& shop, const std::string& backup, const std::string& as) {
    fs::copy_file(backup, shop.dataFolder + "/localhost/" + as + ".sqlite");
    core::Session other;
    other.DbServerName = "localhost";
    other.DbName = as;
    auto c = sql::DataSources(shop.settings.DataSourceConfig()).Make(core::MainProperties(other));
    c->Open();
    return c->Execute("select count(*) from ITEMS").Field(0).Number();
}

// The morning's backup holds the shop from before the day's work: a later
// backup of the same day goes to a file of its own, named with its time, and
// never replaces it (nor a second one made in the same second).
TEST_F(BackupWindowTest, ASecondBackupOfTheDayKeepsTheFirst) {
    const double items = Items();
    PressBackup();
    const std::string morning = w->LastBackupFile();
    EXPECT_EQ(fs::path(morning).filename().string(), "Brivalto-5-Mar-2011");
    shop.session.MainConnection->Execute("DELETE FROM ITEMS WHERE DepartmentID <> 1");
    const double left = Items();
    ASSERT_LT(left, items);
    now = QDateTime(QDate(2011, 3, 5), QTime(9, 7, 3));
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    const std::string second = w->LastBackupFile();
    EXPECT_EQ(fs::path(second).filename().string(), "Brivalto-5-Mar-2011-090703");
    shop.session.MainConnection->Execute("DELETE FROM ITEMS");
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    const std::string third = w->LastBackupFile();
    EXPECT_EQ(fs::path(third).filename().string(), "Brivalto-5-Mar-2011-090703-2");
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(shop.settings.BackupFolder()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 3u);
    EXPECT_EQ(ItemsIn(shop, morning, "Morning"), items);
    EXPECT_EQ(ItemsIn(shop, second, "Second"), left);
    EXPECT_EQ(ItemsIn(shop, third, "Third"), 0);
    for (const std::string& f : {morning, second, third}) EXPECT_EQ(Mode(f), 0600u) << f;
}

// The day's safety copy can itself be restored: the restore's own safety
// copy goes to a new file and the one being restored stays as it was.
TEST_F(BackupWindowTest, TheSafetyBackupCanBeRestoredAndIsNeverOverwritten) {
    const double items = Items();
    PressBackup();
    shop.session.MainConnection->Execute("DELETE FROM ITEMS WHERE DepartmentID <> 1");
    const double left = Items();
    w->txtRestorePath->SetText(shop.settings.BackupFolder());
    w->txtRestore->SetText(st::BackupFileName("Brivalto", now.date()));
    PressRestore();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    const std::string first = w->LastSafetyFile();
    const std::string firstBytes = Bytes(first);
    ASSERT_EQ(Items(), items);

    // Undo the restore by restoring its safety copy, in the same second.
    EXPECT_EQ(fs::path(first).parent_path().string(), shop.settings.RestoreFolder());
    w->txtRestorePath->SetText(shop.settings.RestoreFolder());
    w->txtRestore->SetText(fs::path(first).filename().string());
    PressRestore();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_TRUE(w->LastRestoreDone());
    EXPECT_EQ(Items(), left);
    const std::string second = w->LastSafetyFile();
    EXPECT_NE(second, first);
    EXPECT_TRUE(Bytes(first) == firstBytes) << "the safety copy that was restored changed";
    EXPECT_EQ(ItemsIn(shop, first, "First"), left);
    EXPECT_EQ(ItemsIn(shop, second, "Second"), items);
    EXPECT_EQ(SafetyFiles(shop.settings.RestoreFolder()), 2u);
}

struct NoShop {
    const char* name;
    std::string folder, file;  // the file to restore
    const char* says;
};

// Only a sound shop database replaces the working one; anything else is
// refused before a safety copy or anything else is written.
TEST_F(BackupWindowTest, WhatIsNoSoundShopDatabaseIsRefusedBeforeAnythingIsWritten) {
    PressBackup();
    const std::string restore = shop.settings.RestoreFolder();
    fs::copy_file(w->LastBackupFile(), restore + "/damaged");
    fixtures::DamageTable(restore + "/damaged", "ITEMS");
    fs::copy_file(shop.dataFolder + "/Counter1/Till1.sqlite", restore + "/till");
    fs::copy_file(shop.dataFolder + "/localhost/Master.sqlite", restore + "/master");
    {
        sql::SqliteConnection foreign({}, restore + "/foreign", true);
        foreign.Open();
        foreign.Execute("create table Notes (Line varchar(50))");
        foreign.Close();
    }
    const NoShop cases[] = {
        {"till database", restore, "till", "no shop database"},
        {"master database", restore, "master", "no shop database"},
        {"foreign database", restore, "foreign", "no shop database"},
        {"damaged backup", restore, "damaged", "damaged"},
        {"the database itself", shop.dataFolder + "/localhost", "Brivalto.sqlite", "itself"},
    };
    const double items = Items();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shop.prompt.Clear();
        w->txtRestorePath->SetText(c.folder);
        w->txtRestore->SetText(c.file);
        PressRestore();
        ASSERT_EQ(shop.prompt.Count(), 1);
        EXPECT_NE(shop.prompt.Last().text.find("Nothing was restored"), std::string::npos)
            << shop.prompt.Last().text;
        EXPECT_NE(shop.prompt.Last().text.find(c.says), std::string::npos)
            << shop.prompt.Last().text;
        EXPECT_FALSE(w->LastRestoreDone());
        EXPECT_EQ(w->LastSafetyFile(), "");
        ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
        EXPECT_EQ(Items(), items);
    }
    EXPECT_EQ(SafetyFiles(restore), 0u);
    EXPECT_EQ(SafetyFiles(shop.dataFolder + "/localhost"), 0u);
    EXPECT_FALSE(ending.Ended());
}

// A working database that cannot be read is kept as a plain copy of its file,
// the operator is told where, and the restore goes on.
TEST_F(BackupWindowTest, ADamagedDatabaseIsKeptAsItStoodAndTheRestoreGoesOn) {
    const double items = Items();
    PressBackup();
    shop.session.MainConnection->Close();
    fixtures::DamageTable(shop.shopFile, "ITEMS");
    shop.Connect();
    const std::string damaged = Bytes(shop.shopFile);

    w->txtRestorePath->SetText(shop.settings.BackupFolder());
    w->txtRestore->SetText(st::BackupFileName("Brivalto", now.date()));
    PressRestore();
    EXPECT_TRUE(w->LastRestoreDone());
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_EQ(shop.prompt.Last().icon, ui::Icon::Exclamation);
    EXPECT_NE(shop.prompt.Last().text.find("damaged"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_NE(shop.prompt.Last().text.find(w->LastSafetyFile()), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_TRUE(Bytes(w->LastSafetyFile()) == damaged)
        << "the kept file differs from the damaged one";
    EXPECT_EQ(Mode(w->LastSafetyFile()), 0600u);
    ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
    EXPECT_EQ(Items(), items);
}

// A damaged database is not backed up: the day's backup stays as it was.
TEST_F(BackupWindowTest, ABackupOfADamagedDatabaseSaysSoAndKeepsTheDaysBackup) {
    PressBackup();
    const std::string file = w->LastBackupFile();
    const std::string good = Bytes(file);
    shop.session.MainConnection->Close();
    fixtures::DamageTable(shop.shopFile, "ITEMS");
    shop.Connect();
    shop.prompt.Clear();
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_NE(shop.prompt.Last().text.find("was not made"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_NE(shop.prompt.Last().text.find("damaged"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_EQ(w->LastBackupFile(), "");
    EXPECT_TRUE(Bytes(file) == good) << "the day's backup changed";
}

// Backups and safety copies hold the users' passwords: the owner's alone.
TEST_F(BackupWindowTest, BackupsAndSafetyCopiesAreTheOwnersAlone) {
    PressBackup();
    EXPECT_EQ(Mode(w->LastBackupFile()), 0600u);
    w->txtRestorePath->SetText(shop.settings.BackupFolder());
    w->txtRestore->SetText(st::BackupFileName("Brivalto", now.date()));
    PressRestore();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_EQ(Mode(w->LastSafetyFile()), 0600u);
    // A backup file the operator made stricter stays so; the next backup of
    // the day goes to a file of its own.
    const std::string first = w->LastBackupFile();
    ::chmod(first.c_str(), 0400);
    PressBackup();
    EXPECT_NE(w->LastBackupFile(), first);
    EXPECT_EQ(Mode(first), 0400u);
    EXPECT_EQ(Mode(w->LastBackupFile()), 0600u);
}

// Leftovers of a copy whose process was killed go at the next restore; the
// copy of a process that still runs stays.
TEST_F(BackupWindowTest, ARestoreRemovesTheLeftoversOfAKilledCopy) {
    PressBackup();
    const std::string restore = shop.settings.RestoreFolder();
    const std::string data = shop.dataFolder + "/localhost";
    const std::string dead = std::to_string(99999999);  // above any process number
    const std::string live = std::to_string(::getpid());
    const std::vector<std::string> gone = {
        restore + "/Brivalto-5-03-2011-R.copy-" + dead + "-0",
        restore + "/Brivalto-5-03-2011-R.copy-" + dead + "-0-journal",
        data + "/Brivalto.sqlite.copy-" + dead + "-4-wal-old"};
    const std::vector<std::string> kept = {restore + "/Brivalto-5-03-2011-R.copy-" + live + "-1",
                                           restore + "/notes.copy-of-list"};
    for (const auto& f : gone) std::ofstream(f) << "x";
    for (const auto& f : kept) std::ofstream(f) << "x";
    fs::copy_file(w->LastBackupFile(), restore + "/good");
    w->txtRestore->SetText("good");
    PressRestore();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    for (const auto& f : gone) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}

// A file that is no backup is refused before anything is written, and the
// program stays on the working database, unchanged.
TEST_F(BackupWindowTest, AFailedRestoreIsShownAndTheConnectionComesBack) {
    {
        std::ofstream junk(shop.settings.RestoreFolder() + "/junk");
        junk << "not a database backup\n";
    }
    const double items = Items();
    w->txtRestore->SetText("junk");
    PressRestore();
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_NE(shop.prompt.Last().text.find("Nothing was restored"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_NE(shop.prompt.Last().text.find("junk"), std::string::npos) << shop.prompt.Last().text;
    EXPECT_EQ(w->LastSafetyFile(), "");
    EXPECT_FALSE(w->LastRestoreDone());
    EXPECT_FALSE(ending.Ended());
    ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
    EXPECT_EQ(shop.session.MainConnection->Properties().InitialCatalog, "Brivalto");
    EXPECT_EQ(Items(), items);
}

// A restore hands out the rights the backup holds and drops the day's work: a
// clerk is refused before anything is read or written.
TEST_F(BackupWindowTest, AClerksRestoreIsRefusedAndTouchesNothing) {
    PressBackup();
    fs::copy_file(w->LastBackupFile(), shop.settings.RestoreFolder() + "/good");
    shop.session.MainConnection->Execute("DELETE FROM ITEMS WHERE DepartmentID <> 1");
    const double items = Items();
    AsClerk();
    EXPECT_TRUE(w->txtRestorePath->isReadOnly());
    w->txtRestore->SetText("good");
    w->btnRestore->Press();
    ASSERT_EQ(shop.prompt.Count(), 1);
    EXPECT_FALSE(shop.prompt.Last().defaultNo) << "refused, not asked";
    EXPECT_NE(shop.prompt.Last().text.find("Only an administrator can restore"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_FALSE(w->LastRestoreDone());
    EXPECT_EQ(w->LastSafetyFile(), "");
    EXPECT_EQ(SafetyFiles(shop.settings.RestoreFolder()), 0u);
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(shop.Number("select count(*) from ITEMS"), items);
}

// An administrator is asked first, naming the file and the database it
// replaces, with No as the default: No leaves everything as it was.
TEST_F(BackupWindowTest, AnAdministratorIsAskedBeforeTheDatabaseIsReplaced) {
    PressBackup();
    const std::string backup = shop.settings.RestoreFolder() + "/good";
    fs::copy_file(w->LastBackupFile(), backup);
    shop.session.MainConnection->Execute("DELETE FROM ITEMS WHERE DepartmentID <> 1");
    const double left = Items();
    w->txtRestore->SetText("good");

    shop.prompt.answers = {ui::Answer::No};
    w->btnRestore->Press();
    ASSERT_EQ(shop.prompt.Count(), 1);
    const ui::Shown question = shop.prompt.Last();
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(question.defaultNo);
    EXPECT_NE(question.text.find("\"" + backup + "\""), std::string::npos) << question.text;
    EXPECT_NE(question.text.find("\"Brivalto\""), std::string::npos) << question.text;
    EXPECT_FALSE(w->LastRestoreDone());
    EXPECT_EQ(w->LastSafetyFile(), "");
    EXPECT_EQ(SafetyFiles(shop.settings.RestoreFolder()), 0u);
    EXPECT_EQ(Items(), left);

    shop.prompt.Clear();
    shop.prompt.answers = {ui::Answer::Yes};
    w->btnRestore->Press();
    // The question, then what was done.
    ASSERT_EQ(shop.prompt.Count(), 2) << shop.prompt.Last().text;
    EXPECT_TRUE(shop.prompt.shown[0].defaultNo);
    EXPECT_EQ(shop.prompt.Last().icon, ui::Icon::Information) << shop.prompt.Last().text;
    EXPECT_TRUE(w->LastRestoreDone());
    EXPECT_GT(Items(), left);
}

// The backup carries every user's password: a clerk's goes into the backup
// folder of the settings and nowhere else.
TEST_F(BackupWindowTest, AClerksBackupIntoATypedFolderIsRefused) {
    AsClerk();
    EXPECT_TRUE(w->txtBackUpPath->isReadOnly());
    const std::string stick = shop.folder.File("usb stick");
    fs::create_directories(stick);
    const std::string file = st::BackupFileName("Brivalto", now.date());
    for (const std::string& typed : {stick, shop.folder.Path().string()}) {
        SCOPED_TRACE(typed);
        shop.prompt.Clear();
        w->txtBackUpPath->SetText(typed);
        PressBackup();
        ASSERT_EQ(shop.prompt.Count(), 1);
        EXPECT_NE(shop.prompt.Last().text.find("\"Path\" box"), std::string::npos)
            << shop.prompt.Last().text;
        EXPECT_NE(shop.prompt.Last().text.find(shop.settings.BackupFolder()), std::string::npos)
            << shop.prompt.Last().text;
        EXPECT_EQ(w->LastBackupFile(), "");
        EXPECT_FALSE(fs::exists(st::JoinPath(typed, file)));
    }
    // The backup folder itself, however written, takes the backup.
    shop.prompt.Clear();
    w->txtBackUpPath->SetText(shop.settings.BackupFolder() + "/");
    PressBackup();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    EXPECT_TRUE(fs::is_regular_file(st::JoinPath(shop.settings.BackupFolder(), file)));
}

// The safety copy of the working database holds the passwords too: it goes
// into the restore folder of the settings, not the folder the backup is read
// from.
TEST_F(BackupWindowTest, TheSafetyCopyGoesIntoTheRestoreFolderOfTheSettings) {
    PressBackup();
    const std::string stick = shop.folder.File("usb stick");
    fs::create_directories(stick);
    fs::copy_file(w->LastBackupFile(), stick + "/good");
    w->txtRestorePath->SetText(stick);
    w->txtRestore->SetText("good");
    PressRestore();
    ASSERT_EQ(shop.prompt.Count(), 0) << shop.prompt.Last().text;
    ASSERT_TRUE(w->LastRestoreDone());
    EXPECT_EQ(fs::path(w->LastSafetyFile()).parent_path().string(), shop.settings.RestoreFolder());
    EXPECT_TRUE(fs::is_regular_file(w->LastSafetyFile()));
    EXPECT_EQ(SafetyFiles(stick), 0u);
    EXPECT_EQ(SafetyFiles(shop.settings.RestoreFolder()), 1u);
}

TEST_F(BackupWindowTest, CloseUnloadsTheWindowOnly) {
    w->BtnClose->Press();
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(ending.Ended());
}

}  // namespace
