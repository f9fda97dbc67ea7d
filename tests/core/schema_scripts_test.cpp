/*
 * Tests splitting SQL script text into batches at GO lines, and building an SQLite database file
 * by running a folder of scripts through a callback. A build is expected to be all or nothing: a
 * failing script raises a DbError naming that script, the previous database stays readable, and no
 * ".new" file is left behind. A finished build must be a single file with no WAL, shared-memory or
 * journal file beside it. Each fixture works in its own folder keyed by the process id, emptied
 * before and after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/SchemaScripts.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Each case pairs raw script text with the batches expected back. A GO counts only when it is the
// whole line after trimming, in any case, so the CRLF line "  go " still splits, while 'GO' inside
// a string, GOTO and "G O" stay in the text. Batches holding only separators or blank lines are
// dropped, so the fourth and the empty case give no batches. The second case also shows a final
// batch gaining a trailing newline it did not have, while the first keeps its CRLF.
TEST(SchemaScripts, GoAloneOnItsLineEndsABatch) {
    struct Case {
        const char* text;
        std::vector<std::string> batches;
    };
    const Case cases[] = {
        {"select 1\nGO\nselect 2\n", {"select 1\n", "select 2\n"}},
        {"select 1\r\n  go \r\nselect 2", {"select 1\r\n", "select 2\n"}},
        {"select 'GO'\nGOTO\nG O\n", {"select 'GO'\nGOTO\nG O\n"}},
        {"GO\n\nGO\n  \n", {}},
        {"", {}},
    };
    // Streaming the text makes a failing case name its own input.
    for (const auto& c : cases) EXPECT_EQ(core::SplitBatches(c.text), c.batches) << c.text;
}

class BuildDatabaseFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel test processes out of each other's folders; remove_all
        // first clears whatever an interrupted run left.
        dir = fixtures::TestRoot() / ("bo_schema_scripts_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scripts");
        file = (dir / "shop.sqlite").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void Script(const std::string& name, const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, so the script is flushed
        // and closed before anything reads the folder.
        std::ofstream(dir / "scripts" / name) << text;
    }
    int Rows(const std::string& table) {
        // A fresh connection per call makes the count reflect what is in the file on disk after
        // the build.
        sql::SqliteConnection c({}, file);
        c.Open();
        return static_cast<int>(c.Execute("select count(*) from " + table).Field(0).Int());
    }
    fs::path dir;
    std::string file;
};

TEST_F(BuildDatabaseFileTest, ScriptsRunInNameOrderAndAFailureLeavesTheOldDatabase) {
    // Written in reverse of name order: the inserts only work if 10_table.sql runs first, so
    // passing shows scripts run sorted by file name, not by creation order.
    Script("20_rows.sql", "insert into T values (1)\nGO\ninsert into T values (2)\n");
    Script("10_table.sql", "CREATE TABLE [dbo].[T] ([Code] [int] NULL) ON [PRIMARY]\n");
    core::BuildDatabaseFile(file, {}, [&](sql::Connection& c) {
        core::RunScriptFolder(c, (dir / "scripts").string());
    });
    EXPECT_EQ(Rows("T"), 2);

    // A broken script: the complete old database stays, nothing half made is left.
    Script("30_broken.sql", "insert into NoSuchTable values (1)\n");
    try {
        core::BuildDatabaseFile(file, {}, [&](sql::Connection& c) {
            core::RunScriptFolder(c, (dir / "scripts").string());
        });
        FAIL() << "the broken script was not reported";
    } catch (const sql::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("30_broken.sql"), std::string::npos) << e.what();
    }
    // Still two rows: nothing from the failed build replaced the old file.
    EXPECT_EQ(Rows("T"), 2);
    EXPECT_FALSE(fs::exists(file + ".new"));
}

TEST_F(BuildDatabaseFileTest, TheNewDatabaseIsOneSelfContainedFile) {
    // The build runs on the backend-neutral connection; the file it leaves
    // needs no log beside it and keeps what the build wrote.
    core::BuildDatabaseFile(file, {}, [&](sql::Connection& c) {
        c.Execute("CREATE TABLE T (Code int NULL)");
        c.Execute("insert into T values (1); insert into T values (2); insert into T values (3)");
    });
    for (const char* ext : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(file + ext)) << ext;
    EXPECT_FALSE(fs::exists(file + ".new"));
    fs::path copy = dir / "copy.sqlite";
    // copy_file takes only the main file, so if committed rows still sat in a log beside it the
    // count on the copy would fall short of 3.
    fs::copy_file(file, copy);  // the file alone is the whole database
    sql::SqliteConnection c({}, copy.string());
    c.Open();
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 3);
    EXPECT_EQ(c.Execute("PRAGMA journal_mode").Field(0).Text(),
              "wal");  // a later open goes back to WAL
}

TEST_F(BuildDatabaseFileTest, MakeSelfContainedReportsWhatItCannotDo) {
    // Only connection a is later made self-contained; b exists to hold the same file open.
    sql::SqliteConnection a({}, file, true), b({}, file);
    a.Open();
    a.Execute("CREATE TABLE T (Code int NULL)");
    b.Open();
    // another connection has the database open: the log cannot be folded in
    EXPECT_THROW(a.MakeSelfContained(), sql::DbError);
    b.Close();
    {
        // An open transaction also blocks the fold-in; the scope ends it before the next attempt
        // succeeds.
        sql::Transaction tx(a);
        EXPECT_THROW(a.MakeSelfContained(), sql::DbError);
    }
    EXPECT_NO_THROW(a.MakeSelfContained());
    // After success the journal mode is delete, so no log file stays beside the database.
    EXPECT_EQ(a.Execute("PRAGMA journal_mode").Field(0).Text(), "delete");
    a.Close();
    // A closed connection throws too rather than doing nothing.
    EXPECT_THROW(a.MakeSelfContained(), sql::DbError);
}

TEST_F(BuildDatabaseFileTest, AMissingOrEmptyFolderIsAnError) {
    sql::SqliteConnection c({}, file, true);
    c.Open();
    // The scripts folder made in SetUp is still empty here, so an existing folder with no scripts
    // is refused just like a missing one.
    EXPECT_THROW(core::RunScriptFolder(c, (dir / "missing").string()), sql::DbError);
    EXPECT_THROW(core::RunScriptFolder(c, (dir / "scripts").string()), sql::DbError);
}

}  // namespace
