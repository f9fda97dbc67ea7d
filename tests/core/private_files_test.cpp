// Copies and new databases are the owner's alone from their first byte: a
// copy holds the whole database, the users' passwords too, and another user
// of the computer must not be able to open it while it is written. Every
// case runs under the common umask 022, which would give 0644.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/SchemaScripts.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;

unsigned Mode(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

class PrivateFiles : public ::testing::Test {
  protected:
    void SetUp() override { old_ = ::umask(022); }
    void TearDown() override { ::umask(old_); }
    fixtures::TempFolder dir{"private"};

  private:
    mode_t old_ = 0;
};

// A plain SQLite database file (rollback journal) with a few rows.
sqlite3* MakeSource(const std::string& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE T (A int); INSERT INTO T VALUES (1); "
                           "INSERT INTO T VALUES (2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    return db;
}

TEST_F(PrivateFiles, ANewDatabaseIsTheOwnersAloneWhileItIsBuilt) {
    const std::string file = dir.File("shop.sqlite");
    unsigned building = 0, log = 0;
    core::BuildDatabaseFile(file, {}, [&](sql::Connection& c) {
        c.Execute("CREATE TABLE T (A int NULL)");
        c.Execute("insert into T values (1)");
        building = Mode(file + ".new");
        log = Mode(file + ".new-wal");
    });
    EXPECT_EQ(building, 0600u);
    EXPECT_EQ(log, 0600u);
    EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(PrivateFiles, ABackupCopyIsTheOwnersAloneFromItsFirstByte) {
    const std::string sourceFile = dir.File("source.sqlite");
    sqlite3* source = MakeSource(sourceFile);
    // Another connection holds the source: the copy waits for it with its
    // file made and empty, so its mode can be seen before anything is in it.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(sourceFile.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const std::string dest = dir.File("backup.bak");
    std::string failed;
    std::thread copy([&] {
        try {
            sql::CopyDatabase(source, dest);
        } catch (const sql::DbError& e) {
            failed = e.Description();
        }
    });
    std::string temp;
    while (temp.empty()) {  // the copy's signal: its file exists
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("backup.bak.copy-", 0) == 0)
                temp = e.path().string();
        std::this_thread::yield();
    }
    const unsigned whileWaiting = Mode(temp);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    copy.join();
    sqlite3_close(holder);
    EXPECT_EQ(failed, "");
    EXPECT_EQ(whileWaiting, 0600u);
    EXPECT_EQ(Mode(dest), 0600u);

    // a copy over a file that others could read is the owner's alone too
    fs::permissions(dest, fs::perms(0644));
    sql::CopyDatabase(source, dest);
    EXPECT_EQ(Mode(dest), 0600u);
    const std::string other = dir.File("other.bak");
    std::ofstream(other) << "x";
    fs::permissions(other, fs::perms(0644));
    sql::CopyDatabaseFile(dest, other);
    EXPECT_EQ(Mode(other), 0600u);
    // one the owner made stricter stays so
    fs::permissions(other, fs::perms(0400));
    sql::CopyDatabaseFile(dest, other);
    EXPECT_EQ(Mode(other), 0400u);
    sqlite3_close(source);
}

}  // namespace
