// The backup window on the ODBC backend (the SQLite ODBC driver): the
// working database is backed up and restored as on the embedded backend.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StartupTestShop.h"
#include "app/startup/Backup.h"
#include "app/startup/frmBackup.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "fixtures/OdbcPaths.h"
#include "fixtures/ProgramObservers.h"

namespace {

namespace fs = std::filesystem;
namespace st = core::startup;

TEST(OdbcBackupWindow, ABackupAndARestoreBringTheDataBack) {
    const std::string missing = fixtures::OdbcSqliteMissing();
    // OdbcSqliteMissing returns an empty string when the ODBC driver setup is usable, otherwise
    // the reason the test is skipped.
    if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
    startuptest::TestShop shop{"odbc_backup"};
    fixtures::EndProgramRecorder ending;
    fixtures::UseOdbcSqlite(shop.settings);
    fs::create_directories(shop.settings.BackupFolder());
    shop.Connect();
    ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
    // The cast shows that the session is running on the ODBC backend and not on the embedded one.
    ASSERT_NE(dynamic_cast<sql::OdbcConnection*>(shop.session.MainConnection.get()), nullptr);
    EXPECT_FALSE(shop.session.MainConnection->BackupFilesOnServer());

    const QDateTime now(QDate(2011, 3, 5), QTime(14, 30, 5));
    shop.session.UserAdmin = 1;  // only an administrator restores
    st::frmBackup w(shop.session);
    w.Now = [&] { return now; };
    w.Load();
    auto items = [&] {
        return shop.session.MainConnection->Execute("select count(*) from ITEMS").Field(0).Int();
    };
    const auto before = items();
    ASSERT_GT(before, 0);
    // A successful backup shows exactly one prompt, with an Information icon.
    w.btnBackup->Press();
    ASSERT_EQ(shop.prompt.Count(), 1) << shop.prompt.Last().text;
    EXPECT_EQ(shop.prompt.Last().icon, ui::Icon::Information) << shop.prompt.Last().text;
    const std::string file = st::BackupFileName("Brivalto", now.date());
    ASSERT_TRUE(fs::is_regular_file(st::JoinPath(shop.settings.BackupFolder(), file)));

    // Deleting every item outside department 1 changes the data, so the restore has a visible
    // effect; the check below needs at least one such item.
    shop.session.MainConnection->Execute("DELETE FROM ITEMS WHERE DepartmentID <> 1");
    ASSERT_LT(items(), before);

    w.txtRestorePath->SetText(shop.settings.BackupFolder());
    w.txtRestore->SetText(file);
    shop.prompt.Clear();
    w.btnRestore->Press();
    // The restore shows two prompts: a question whose default is No, then the message confirming
    // the restore.
    ASSERT_EQ(shop.prompt.Count(), 2) << shop.prompt.Last().text;
    EXPECT_TRUE(shop.prompt.shown[0].defaultNo);  // the question, answered Yes
    EXPECT_NE(shop.prompt.Last().text.find("was restored from"), std::string::npos)
        << shop.prompt.Last().text;
    EXPECT_TRUE(w.LastRestoreDone());
    EXPECT_FALSE(ending.Ended());
    // After the restore the session still holds an open ODBC connection, and the item count is
    // back to its earlier value.
    ASSERT_TRUE(shop.session.MainConnection && shop.session.MainConnection->IsOpen());
    EXPECT_NE(dynamic_cast<sql::OdbcConnection*>(shop.session.MainConnection.get()), nullptr);
    EXPECT_EQ(items(), before);
}

}  // namespace
