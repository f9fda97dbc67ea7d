// Replacing a database, commits and open failures on a full disk or a locked
// or foreign file: nothing is lost and nothing is reported as done that was
// not done. Steps that fail on a full disk are made to fail through the
// backend's fault hook.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/SchemaScripts.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/FullDisk.h"
#include "fixtures/SmallDisk.h"
#include "fixtures/SteppedChild.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDiskFull = 13;  // SQLITE_FULL

sql::ConnectionProperties Props(const char* catalog) {
    sql::ConnectionProperties p;
    p.DataSource = "localhost";
    p.InitialCatalog = catalog;
    return p;
}

// Makes the named step fail as a full disk would while it lives.
struct FaultAt {
    explicit FaultAt(std::string step) {
        sql::SqliteConnection::SetFaultHook(
            [step](std::string_view s) { return s == step ? kDiskFull : 0; });
    }
    ~FaultAt() { sql::SqliteConnection::SetFaultHook({}); }
};

class DatabaseSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bo_db_safety_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "shop.sqlite").string();
    }
    void TearDown() override {
        sql::SqliteConnection::SetFaultHook({});
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // The shop's database of 40 rows as a new database is made
    // (self-contained, `file`) and as the program leaves it (in WAL mode,
    // the path returned).
    std::string BuildBothKinds() {
        Build(40);
        const std::string inWal = (dir / "wal.sqlite").string();
        fs::copy_file(file, inWal);
        sql::SqliteConnection c({}, inWal);
        c.Open();
        c.Close();
        return inWal;
    }
    void Build(int rows) {
        core::BuildDatabaseFile(file, {}, [&](sql::Connection& c) {
            c.Execute("CREATE TABLE T (Code int NULL)");
            for (int i = 1; i <= rows; ++i)
                c.Execute("insert into T values (" + std::to_string(i) + ")");
        });
    }
    long long Rows(const std::string& f) {
        sql::SqliteConnection c({}, f);
        c.Open();
        return c.Execute("select count(*) from T").Field(0).Int();
    }
    fs::path dir;
    std::string file;
};

TEST_F(DatabaseSafety, AFailedStepOfBuildingKeepsTheOldDatabase) {
    Build(2);
    for (const char* step : {"checkpoint", "journal mode", "quick check", "close"}) {
        SCOPED_TRACE(step);
        {
            FaultAt fault(step);
            EXPECT_THROW(Build(5), sql::DbError);
        }
        EXPECT_EQ(Rows(file), 2);
        for (const char* ext : {"", "-wal", "-journal"})
            EXPECT_FALSE(fs::exists(file + ".new" + ext)) << ext;
    }
    Build(5);
    EXPECT_EQ(Rows(file), 5);
}

TEST_F(DatabaseSafety, ADatabaseAnotherConnectionHasOpenIsNotReplaced) {
    Build(2);
    sql::SqliteConnection other({}, file);
    other.Open();
    // committed, and still in the old database's log only
    other.Execute("insert into T values (3)");
    ASSERT_TRUE(fs::exists(file + "-wal"));
    try {
        Build(7);
        FAIL() << "a database in use was replaced";
    } catch (const sql::DbError& e) {
        EXPECT_NE(e.Description().find("not replaced"), std::string::npos) << e.Description();
    }
    other.Execute("insert into T values (4)");
    other.Close();
    EXPECT_EQ(Rows(file), 4);
}

TEST_F(DatabaseSafety, TheOldDatabasesLogGoesIntoItBeforeItIsReplaced) {
    // A database whose program ended without folding its log in: the
    // replacement takes the log into the file first and leaves no log that
    // could meet the new file.
    Build(2);
    fs::path crashed = dir / "crashed.sqlite";
    {
        sql::SqliteConnection c({}, file);
        c.Open();
        c.Execute("insert into T values (3)");
        fs::copy_file(file, crashed);
        fs::copy_file(file + "-wal", crashed.string() + "-wal");
    }
    EXPECT_EQ(Rows(crashed.string()), 3);
    file = crashed.string();
    fs::copy_file(file, dir / "kept.sqlite");
    Build(6);
    EXPECT_EQ(Rows(file), 6);
    EXPECT_FALSE(fs::exists(file + "-wal"));
}

TEST_F(DatabaseSafety, AFailedCommitIsAnErrorAndStoresNothing) {
    Build(0);
    sql::SqliteConnection c({}, file);
    c.Open();
    // a text of two statements: its own transaction
    {
        FaultAt fault("commit");
        EXPECT_THROW(c.Execute("insert into T values (1); insert into T values (2)"), sql::DbError);
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
    EXPECT_EQ(c.TransactionDepth(), 0);

    // a save's transaction
    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (3)");
        FaultAt fault("commit");
        EXPECT_THROW(tx.Commit(), sql::DbError);
    }
    EXPECT_EQ(c.TransactionDepth(), 0);
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);

    // a text inside a transaction, and a nested transaction: their release
    {
        sql::Transaction tx(c);
        {
            FaultAt fault("release");
            EXPECT_THROW(c.Execute("insert into T values (4); insert into T values (5)"),
                         sql::DbError);
            c.BeginTrans();
            c.Execute("insert into T values (6)");
            EXPECT_THROW(c.CommitTrans(), sql::DbError);
            c.RollbackTrans();
        }
        EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
        c.Execute("insert into T values (7)");
        tx.Commit();
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 1);

    // a failed rollback is reported too
    c.BeginTrans();
    {
        FaultAt fault("rollback");
        EXPECT_THROW(c.RollbackTrans(), sql::DbError);
    }
}

// The operator is told what failed: SQLite's own words for the step's
// failure, never those of a statement the layer ran after it.
TEST_F(DatabaseSafety, AFailedStepSaysTheDiskIsFull) {
    Build(0);
    sql::SqliteConnection c({}, file);
    c.Open();
    struct Case {
        const char* step;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"commit",
         [&] {
             sql::Transaction tx(c);
             c.Execute("insert into T values (1)");
             tx.Commit();
         }},
        {"commit", [&] { c.Execute("insert into T values (1); insert into T values (2)"); }},
        {"release",
         [&] {
             sql::Transaction tx(c);
             c.BeginTrans();
             c.Execute("insert into T values (1)");
             c.CommitTrans();
         }},
        {"begin", [&] { sql::Transaction tx(c); }},
        {"rollback",
         [&] {
             c.BeginTrans();
             c.Execute("insert into T values (1)");
             c.RollbackTrans();
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        FaultAt fault(k.step);
        try {
            k.run();
            ADD_FAILURE() << "no error";
        } catch (const sql::DbError& e) {
            EXPECT_NE(e.Description().find("database or disk is full"), std::string::npos)
                << e.Description();
            EXPECT_EQ(e.Description().find("not an error"), std::string::npos) << e.Description();
        }
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
}

// A rollback that fails leaves SQLite's transaction open. The connection
// must not count it as ended: it is opened again (which undoes the
// transaction), says so, and works on as before, its private tables still
// its own.
TEST_F(DatabaseSafety, AFailedRollbackOpensTheConnectionAgain) {
    Build(2);
    sql::SqliteConnection c({}, file);
    c.Open();
    c.BeginPrivateTable("T");  // a scratch table under a shared table's name
    c.Execute("insert into T values (100)");

    // the outer transaction
    c.BeginTrans();
    c.Execute("update Code set Code = 9 from T Code");
    {
        FaultAt fault("rollback");
        try {
            c.RollbackTrans();
            ADD_FAILURE() << "a failed rollback passed";
        } catch (const sql::DbError& e) {
            EXPECT_NE(e.Description().find("opened again"), std::string::npos) << e.Description();
        }
    }
    EXPECT_EQ(c.TransactionDepth(), 0);
    // the private copy is there again, empty; the shared table kept its rows
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
    EXPECT_EQ(Rows(file), 2);

    // a nested one: the whole transaction is undone, and its commit fails
    c.EndPrivateTable("T");
    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (3)");
        c.BeginTrans();
        c.Execute("insert into T values (4)");
        {
            FaultAt fault("rollback");
            EXPECT_THROW(c.RollbackTrans(), sql::DbError);
        }
        EXPECT_EQ(c.TransactionDepth(), 0);
        EXPECT_THROW(tx.Commit(), sql::DbError);
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 2);

    // a text's own transaction: its error, nothing of it stored
    {
        FaultAt fault("rollback");
        EXPECT_THROW(c.Execute("insert into T values (5); insert into Missing values (1)"),
                     sql::DbError);
    }
    EXPECT_EQ(c.TransactionDepth(), 0);

    // the lock is free: another connection writes, and this one begins again
    sql::SqliteConnection other({}, file);
    other.Open();
    other.Execute("insert into T values (6)");
    sql::Transaction tx(c);
    c.Execute("insert into T values (7)");
    tx.Commit();
    EXPECT_EQ(Rows(file), 4);
}

TEST_F(DatabaseSafety, AFailedOpenOfANewFileLeavesNoEmptyDatabase) {
    const std::string master = (dir / "Master.sqlite").string();
    {
        FaultAt fault("journal mode");
        sql::SqliteConnection c(Props("Master"), master, true);
        EXPECT_THROW(c.Open(), sql::DbError);
    }
    EXPECT_FALSE(fs::exists(master));
    sql::SqliteConnection c(Props("Master"), master, true);
    c.Open();
    EXPECT_TRUE(fs::exists(master));
    EXPECT_GT(fs::file_size(master), 0u);
}

TEST_F(DatabaseSafety, AnOpenFailureSaysWhatFailedOnWhichFile) {
    Build(1);
    const std::string foreign = (dir / "foreign.sqlite").string();
    std::ofstream(foreign) << std::string(8192, 'x');
    const std::string damaged = (dir / "damaged.sqlite").string();
    fs::copy_file(file, damaged);
    {
        // the schema page past its header overwritten
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f << std::string(3000, '\x7f');
    }
    const std::string readOnly = (dir / "ro" / "shop.sqlite").string();
    fs::create_directories(dir / "ro");
    fs::copy_file(file, readOnly);
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;  // root writes read-only files

    struct Case {
        std::string file;
        const char* says;
    };
    std::vector<Case> cases = {
        {foreign, "is not a database"},
        {damaged, "is damaged"},
        {(dir / "missing.sqlite").string(), "cannot be opened"},
    };
    if (!root) cases.push_back({readOnly, "is read-only"});
    for (const auto& c : cases) {
        sql::SqliteConnection conn(Props("Shop"), c.file);
        try {
            conn.Open();
            ADD_FAILURE() << c.file << " opened";
        } catch (const sql::DbError& e) {
            const std::string m = e.Description();
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
            EXPECT_NE(m.find(c.file), std::string::npos) << m;
            EXPECT_EQ(m.find("catalog views"), std::string::npos) << m;
        }
    }
}

// Opens the shop database `shop` and writes to it; false when that failed,
// in which case the operator was told that the disk is full, naming the
// file and what to do.
bool WritesOrSaysTheDiskIsFull(const std::string& shop) {
    sql::SqliteConnection c(Props("Shop"), shop);
    try {
        c.Open();
        sql::Transaction tx(c);
        c.Execute("insert into T select Code + 100 from T");
        tx.Commit();
        return true;
    } catch (const sql::DbError& e) {
        const std::string m = e.Description();
        EXPECT_NE(m.find("the disk that holds " + shop + " is full: make room on it"),
                  std::string::npos)
            << m;
        EXPECT_EQ(m.find("cannot be used"), std::string::npos) << m;
        return false;
    }
}

// A nearly full disk fails the open or the first write at one size with
// "database or disk is full", at another with "disk I/O error" (no room for
// the log's shared index): whatever the room left, the operator is told that
// the disk is full, naming the file.
TEST_F(DatabaseSafety, ANearlyFullDiskIsNamedAtEverySize) {
    const std::string inWal = BuildBothKinds();
    int failed = 0;
    for (unsigned kib = 0; kib <= 96; kib += 4)
        for (const std::string& source : {file, inWal}) {
            SCOPED_TRACE(std::to_string(kib) + " KiB free, " + source);
            fixtures::SmallDisk disk(1024);
            if (!disk.Skipped().empty()) GTEST_SKIP() << disk.Skipped();
            const std::string shop = disk.File("shop.sqlite");
            fs::copy_file(source, shop);
            ASSERT_TRUE(disk.FillLeaving(kib));
            failed += !WritesOrSaysTheDiskIsFull(shop);
        }
    EXPECT_GT(failed, 0) << "the disk was never full";
}

// The same on any machine: a disk that refuses a write past its room
// (SQLITE_FULL at the commit, the statement or the open), at every room from
// none to more than the write needs.
TEST_F(DatabaseSafety, AWriteRefusedForWantOfRoomNamesTheDiskAtEveryRoom) {
    const std::string inWal = BuildBothKinds();
    int failed = 0, wrote = 0;
    for (unsigned kib = 0; kib <= 96; kib += 4)
        for (const std::string& source : {file, inWal}) {
            SCOPED_TRACE(std::to_string(kib) + " KiB of room, " + source);
            const fs::path folder = dir / ("room" + std::to_string(kib));
            fs::create_directories(folder);
            const std::string shop = (folder / fs::path(source).filename()).string();
            fs::copy_file(source, shop);
            fixtures::FullDisk disk(folder.string(), std::int64_t(kib) * 1024);
            if (WritesOrSaysTheDiskIsFull(shop))
                ++wrote;
            else
                ++failed;
        }
    EXPECT_GT(failed, 0) << "the disk was never full";
    EXPECT_GT(wrote, 0) << "the disk never had room enough";
}

// A program's start on the shop file named: opens the database, writes one
// row, closes, each when told.
const fixtures::ChildRole kStarting("core.StartOnShop", [](fixtures::ChildSteps& steps,
                                                           const fixtures::ChildArgs& args) {
    sql::ConnectionProperties p = Props("Shop");
    p.ConnectionTimeout = 1;  // gives up soon where a replacement holds the database
    sql::SqliteConnection c(p, args.at(0));
    steps.Begin();
    c.Open();
    steps.End();
    steps.Begin();
    c.Execute("insert into T values (100)");
    steps.End();
    steps.Begin();
    c.Close();
    steps.End();
});

// A database made again (the demo shop with --force) while programs start on
// it. A start that comes between the check that nobody uses the database and
// its replacement either waits for the replacement or says plainly that it
// could not open; no start reads a damaged database, and no row a start says
// it wrote is lost. Each start is a process of its own, driven step by step.
TEST_F(DatabaseSafety, AReplacementRacedAgainstStartsDamagesAndLosesNothing) {
    Build(2);
    auto plain = [](const std::string& why) {
        return why.find("malformed") == std::string::npos &&
               why.find("I/O error") == std::string::npos &&
               (why.find("locked by another program") != std::string::npos ||
                why.find("was replaced") != std::string::npos);
    };
    int written = 0;
    fixtures::SteppedChild between(kStarting, {file});
    bool betweenOpen = false;
    std::string replaced;
    try {
        core::BuildDatabaseFile(
            file, {},
            [&](sql::Connection& c) {
                c.Execute("CREATE TABLE T (Code int NULL)");
                for (int i = 1; i <= 7; ++i)
                    c.Execute("insert into T values (" + std::to_string(i) + ")");
            },
            [&] {
                betweenOpen = between.Step();
                if (!betweenOpen) {
                    EXPECT_TRUE(plain(between.Error())) << between.Error();
                }
            });
    } catch (const sql::DbError& e) {
        replaced = e.Description();
    }
    if (betweenOpen) {
        if (between.Step()) {
            ++written;
        } else {
            EXPECT_TRUE(plain(between.Error())) << between.Error();
        }
    }
    fixtures::SteppedChild after(kStarting, {file});
    ASSERT_TRUE(after.Step()) << after.Error();
    ASSERT_TRUE(after.Step()) << after.Error();
    ++written;
    ASSERT_TRUE(after.Step()) << after.Error();
    if (betweenOpen) between.Step();

    sql::SqliteConnection check({}, file);
    check.Open();
    check.CheckIntegrity();
    EXPECT_EQ(check.Execute("select count(*) from T where Code < 100").Field(0).Int(),
              replaced.empty() ? 7 : 2)
        << replaced;
    EXPECT_EQ(check.Execute("select count(*) from T where Code = 100").Field(0).Int(), written);
}

TEST_F(DatabaseSafety, AFailedStatementKeepsTheTranslationsUnlessTheSchemaChanged) {
    Build(0);
    sql::SqliteConnection c({}, file);
    c.Open();
    c.Execute("CREATE TABLE K (Code int NOT NULL PRIMARY KEY)");
    const std::string insert = "insert into K values (?)";
    const std::string select = "select count(*) from K where Code > 0";
    c.Execute(insert, {sql::Value(1)});
    c.Execute(select);
    const auto kept = c.Translations();
    // a refused duplicate: nothing about the schema changed
    EXPECT_THROW(c.Execute(insert, {sql::Value(1)}), sql::DbError);
    EXPECT_THROW(c.Execute("insert into K values (2); insert into K values (1)"), sql::DbError);
    const auto afterFailures = c.Translations();
    c.Execute(insert, {sql::Value(3)});
    EXPECT_EQ(c.Execute(select).Field(0).Int(), 2);
    EXPECT_EQ(c.Translations(), afterFailures);
    EXPECT_EQ(afterFailures, kept + 2);  // only the new two-statement text

    // a failed text that changed the schema before it was rolled back
    EXPECT_THROW(c.Execute("CREATE TABLE Gone (A int); insert into K values (1)"), sql::DbError);
    EXPECT_THROW(c.Execute("select * from Gone"), sql::DbError);
    c.Execute("select * into Gone from K");  // not "already an object named"
    EXPECT_EQ(c.Execute("select count(*) from Gone").Field(0).Int(), 2);

    // another connection changes the schema: the next failure notices
    sql::SqliteConnection other({}, file);
    other.Open();
    other.Execute("CREATE TABLE Added (A int)");
    EXPECT_THROW(c.Execute(insert, {sql::Value(1)}), sql::DbError);
    const auto before = c.Translations();
    c.Execute(select);
    EXPECT_GT(c.Translations(), before);
}

}  // namespace
