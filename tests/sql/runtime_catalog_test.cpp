// object_id, OBJECTPROPERTY and the catalog views of the SQL Server runtime,
// and the database copy behind BACKUP/RESTORE.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "fixtures/TempFolder.h"
#include "runtime_support.h"

namespace {

namespace fs = std::filesystem;
using runtime_test::RuntimeDb;

// The objects cover several catalog edge cases. NicTable's AUTOINCREMENT makes SQLite create
// sqlite_sequence, which must stay out of the catalog. PoTesting is a TEMP table, which must still
// be found. GPrice is a generated column, which must still be listed.
void MakeShop(RuntimeDb& db) {
    db.Exec(
        "CREATE TABLE Items (Barcode INTEGER, Description TEXT COLLATE "
        "SQL_Latin1_General_CP1_CI_AS,"
        " Price REAL, GPrice REAL GENERATED ALWAYS AS (Price * 2) VIRTUAL);"
        "CREATE TABLE NicTable (SrNo INTEGER PRIMARY KEY AUTOINCREMENT, Computers TEXT);"
        "INSERT INTO NicTable (Computers) VALUES ('OFFICE1');"
        "CREATE VIEW ItemView AS SELECT Barcode, Description FROM Items;"
        "CREATE TEMP TABLE PoTesting (PoNo INTEGER);");
}

TEST(RuntimeCatalog, ObjectIdAndObjectProperty) {
    RuntimeDb db;
    MakeShop(db);
    // Each expression is evaluated by Q and compared with its expected rendering. A name resolves
    // regardless of brackets, case, the dbo schema or a leading database name. Internal tables,
    // unknown names, NULL and unknown property names all give NULL, and property names ignore case
    // ('isview').
    const std::pair<std::string, std::string> cases[] = {
        {"object_id('[dbo].[Items]')", "'Items'"},
        {"object_id('dbo.items')", "'Items'"},
        {"object_id('ITEMS')", "'Items'"},
        {"object_id('[Items]')", "'Items'"},
        {"object_id('Brivalto.dbo.ItemView')", "'ItemView'"},
        {"object_id('[dbo].[PoTesting]')", "'PoTesting'"},
        {"object_id('Missing')", "NULL"},
        {"object_id('sqlite_sequence')", "NULL"},
        {"object_id('sysobjects')", "NULL"},
        {"object_id(NULL)", "NULL"},
        {"objectproperty(object_id('Items'), 'IsUserTable')", "1"},
        {"objectproperty(object_id('Items'), 'isview')", "0"},
        {"objectproperty(object_id('Items'), 'IsTable')", "1"},
        {"objectproperty(object_id('ItemView'), 'IsView')", "1"},
        {"objectproperty(object_id('ItemView'), 'IsUserTable')", "0"},
        {"objectproperty(object_id('Missing'), 'IsView')", "NULL"},
        {"objectproperty(object_id('Items'), 'IsNothingKnown')", "NULL"},
    };
    for (const auto& [expr, quoted] : cases) EXPECT_EQ(db.Q(expr), quoted) << expr;
}

TEST(RuntimeCatalog, ExistenceIdiomOverSysobjects) {
    RuntimeDb db;
    MakeShop(db);
    // Builds the usual existence check, which joins sysobjects.id to object_id and filters on a
    // property. A count of "1" means the object exists with that property; "0" means it does not.
    auto exists = [&](const std::string& name, const std::string& prop) {
        return db.Rows("SELECT count(*) FROM sysobjects WHERE id = object_id('" + name +
                       "') AND objectproperty(id, '" + prop + "') = 1");
    };
    EXPECT_EQ(exists("[dbo].[Items]", "IsUserTable"), "1");
    EXPECT_EQ(exists("[dbo].[Items]", "IsView"), "0");
    EXPECT_EQ(exists("[dbo].[ItemView]", "IsView"), "1");
    EXPECT_EQ(exists("[dbo].[PoTesting]", "IsUserTable"), "1");
    EXPECT_EQ(exists("[dbo].[SaleCheckTable]", "IsUserTable"), "0");
    // Only the four user objects are listed, and temp tables are included. Both xtype and type
    // read U for tables and V for views.
    EXPECT_EQ(db.Rows("SELECT name, xtype, type FROM sysobjects ORDER BY name"),
              "Items|U|U;ItemView|V|V;NicTable|U|U;PoTesting|U|U");
    // Both the name and the xtype comparisons ignore case here.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM sysobjects WHERE name = 'ITEMVIEW' AND xtype = 'v'"),
              "1");
    // a table dropped afterwards is gone from the view at once
    db.Exec("DROP TABLE PoTesting");
    // The lookup is made again after the drop, so the view reflects the schema at query time.
    EXPECT_EQ(exists("PoTesting", "IsUserTable"), "0");
}

TEST(RuntimeCatalog, SyscolumnsAndInformationSchemaTables) {
    // The second argument is the catalog name that appears as TABLE_CATALOG below.
    RuntimeDb db("", "Brivalto");
    MakeShop(db);
    // colid follows declaration order, and the generated GPrice is listed too.
    EXPECT_EQ(
        db.Rows("SELECT Name FROM syscolumns WHERE id = object_id('[dbo].[Items]') ORDER BY colid"),
        "Barcode;Description;Price;GPrice");
    // xtype reports the declared type text, and PRICE matches Price without regard to case.
    EXPECT_EQ(
        db.Rows(
            "SELECT colid, xtype FROM syscolumns WHERE id = object_id('items') AND name = 'PRICE'"),
        "3|REAL");
    EXPECT_EQ(
        db.Rows("SELECT name FROM syscolumns WHERE id = object_id('ItemView') ORDER BY colid"),
        "Barcode;Description");
    EXPECT_EQ(
        db.Rows("SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM "
                "INFORMATION_SCHEMA_TABLES "
                "ORDER BY TABLE_NAME"),
        "Brivalto|dbo|Items|BASE TABLE;Brivalto|dbo|ItemView|VIEW;Brivalto|dbo|NicTable|BASE TABLE;"
        "Brivalto|dbo|PoTesting|BASE TABLE");
    EXPECT_EQ(
        db.Rows("SELECT TABLE_NAME FROM INFORMATION_SCHEMA_TABLES WHERE Table_Name LIKE '%VIEW%' "
                "AND TABLE_TYPE = 'view'"),
        "ItemView");
    // installing again on the same connection renews the views
    sql::InstallSqlServerRuntime(db.db(), {"Other's shop"});
    EXPECT_EQ(db.Rows("SELECT DISTINCT TABLE_CATALOG FROM INFORMATION_SCHEMA_TABLES"),
              "Other's shop");
}

// ---------------------------------------------------------------------------
// CopyDatabase / CopyDatabaseFile

class RuntimeCopy : public ::testing::Test {
  protected:
    // The folder name holds the process id and the test name, so parallel runs and tests never
    // share files. Clearing it first removes anything left by an earlier run that crashed.
    void SetUp() override {
        dir_ = fixtures::TestRoot() /
               ("bo_runtime_copy_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A shop database file in WAL mode holding `rows` rows.
    void MakeDb(const std::string& path, int rows) {
        // The rows go in as one transaction in WAL mode, so the database file alone may lag behind
        // what the connection sees.
        RuntimeDb db(path);
        db.Exec(
            "PRAGMA journal_mode=WAL; CREATE TABLE Items (Barcode INTEGER, Description TEXT); "
            "BEGIN");
        for (int i = 0; i < rows; ++i)
            db.Exec("INSERT INTO Items VALUES (" + std::to_string(i) + ", 'item " +
                    std::to_string(i) + "')");
        db.Exec("COMMIT");
    }
    std::string Count(const std::string& path) {
        // A fresh connection each time, so the count reflects what is on disk plus any WAL, not
        // another open handle.
        RuntimeDb db(path);
        return db.Rows("SELECT count(*) FROM Items");
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes so a refused restore can be checked byte for byte.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Files of the folder other than the ones named.
    int Leftovers() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_)) {
            // Counts entries whose names contain ".copy-", the leftovers a copy could leave
            // behind; every test expects none.
            if (e.path().string().find(".copy-") != std::string::npos) ++n;
        }
        return n;
    }

    fs::path dir_;
};

TEST_F(RuntimeCopy, BacksUpAnOpenDatabaseAndReplacesTheDestination) {
    MakeDb(Path("shop.sqlite"), 50);
    MakeDb(Path("backup.sqlite"), 3);  // an older backup, replaced whole
    {
        RuntimeDb source(Path("shop.sqlite"));
        // Row 999 sits only in the source's WAL; the copy must include it, giving 50 + 1 = 51. The
        // older three-row backup must be replaced, not merged.
        source.Exec("INSERT INTO Items VALUES (999, 'still in the WAL')");
        sql::CopyDatabase(source.db(), Path("backup.sqlite"));
    }
    EXPECT_EQ(Count(Path("backup.sqlite")), "51");
    EXPECT_EQ(Leftovers(), 0);
}

TEST_F(RuntimeCopy, RestoreIgnoresAStaleWalOfTheOldDestination) {
    MakeDb(Path("backup.sqlite"), 5);
    MakeDb(Path("shop.sqlite"), 20);
    // The old shop file's WAL still holds frames never copied into it (its
    // last connection ended without a checkpoint); replayed into the
    // restored file they would bring the old pages back over the backup's.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(Path("shop.sqlite").c_str(), &raw), SQLITE_OK);
        // With no checkpoint on close, the 300 new rows stay in shop.sqlite-wal after the
        // connection ends.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(
            raw,
            "PRAGMA journal_mode=WAL; BEGIN; DELETE FROM Items; "
            "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 300) "
            "INSERT INTO Items SELECT v, 'x' FROM n; COMMIT;",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    ASSERT_TRUE(fs::exists(Path("shop.sqlite-wal")));
    ASSERT_GT(fs::file_size(Path("shop.sqlite-wal")), 0u);
    // The copy must remove the old WAL and shm files. Otherwise the 300-row frames would replay
    // over the backup, and the count would not be 5.
    sql::CopyDatabaseFile(Path("backup.sqlite"), Path("shop.sqlite"));
    EXPECT_FALSE(fs::exists(Path("shop.sqlite-wal")));
    EXPECT_FALSE(fs::exists(Path("shop.sqlite-shm")));
    EXPECT_EQ(Count(Path("shop.sqlite")), "5");
    EXPECT_EQ(Leftovers(), 0);
}

TEST_F(RuntimeCopy, RefusesSourcesThatAreNoDatabaseAndLeavesTheDestination) {
    MakeDb(Path("shop.sqlite"), 7);
    const std::string before = Bytes(Path("shop.sqlite"));
    {
        std::ofstream junk(Path("notes.bak"), std::ios::binary);
        junk << "these are not the pages of a database, only some text that is long enough";
    }
    {
        std::ofstream fake(Path("fake.bak"), std::ios::binary);
        // It starts with SQLite's real 16-byte header text, but what follows is not valid pages,
        // so it must be refused as well.
        fake << std::string("SQLite format 3") + '\0' + std::string(200, '\x01');
    }
    EXPECT_THROW(sql::CopyDatabaseFile(Path("notes.bak"), Path("shop.sqlite")), sql::DbError);
    EXPECT_THROW(sql::CopyDatabaseFile(Path("fake.bak"), Path("shop.sqlite")), sql::DbError);
    EXPECT_THROW(sql::CopyDatabaseFile(Path("missing.bak"), Path("shop.sqlite")), sql::DbError);
    // All three refusals leave the destination byte for byte as before, with no temporary files.
    EXPECT_EQ(Bytes(Path("shop.sqlite")), before);
    EXPECT_EQ(Count(Path("shop.sqlite")), "7");
    EXPECT_EQ(Leftovers(), 0);
}

TEST_F(RuntimeCopy, RestoresIntoTheOpenConnectionAtomically) {
    MakeDb(Path("backup.sqlite"), 4);
    MakeDb(Path("shop.sqlite"), 9);
    RuntimeDb shop(Path("shop.sqlite"));
    // A second connection to the same file checks that the restore is visible to other readers,
    // not only to the connection restored into.
    RuntimeDb other(Path("shop.sqlite"));
    shop.Exec("CREATE TABLE Extra (x INTEGER)");
    ASSERT_EQ(other.Rows("SELECT count(*) FROM Items"), "9");

    sql::CopyDatabaseInto(Path("backup.sqlite"), shop.db());
    EXPECT_EQ(shop.Rows("SELECT count(*) FROM Items"), "4");
    EXPECT_EQ(other.Rows("SELECT count(*) FROM Items"), "4");
    // Extra was created after the backup, so its absence shows the whole schema was replaced.
    EXPECT_EQ(shop.Q("object_id('Extra')"), "NULL");  // the schema is the backup's
    // the catalog views of the connection still work on the restored schema
    EXPECT_EQ(shop.Rows("SELECT name FROM sysobjects"), "Items");

    // a file that is no database changes nothing; nor does a restore inside a transaction
    {
        std::ofstream junk(Path("notes.bak"), std::ios::binary);
        junk << "not a database, only words";
    }
    EXPECT_THROW(sql::CopyDatabaseInto(Path("notes.bak"), shop.db()), sql::DbError);
    // A restore attempted while the target connection has an open transaction must throw and
    // change nothing. The other connection still sees the restored 4 rows.
    shop.Exec("BEGIN");
    EXPECT_THROW(sql::CopyDatabaseInto(Path("backup.sqlite"), shop.db()), sql::DbError);
    shop.Exec("ROLLBACK");
    EXPECT_EQ(other.Rows("SELECT count(*) FROM Items"), "4");
}

TEST_F(RuntimeCopy, RestoresABackupWithAnotherPageSizeIntoAWalDatabase) {
    {
        RuntimeDb backup(Path("small-pages.bak"));
        // The page size takes effect at VACUUM, so the backup really has 1024-byte pages, unlike
        // the destination's 4096.
        backup.Exec(
            "PRAGMA page_size=1024; VACUUM; CREATE TABLE Items (Barcode INTEGER, Description TEXT);"
            "INSERT INTO Items VALUES (1, 'from the backup')");
    }
    MakeDb(Path("shop.sqlite"), 3);  // WAL, 4096-byte pages
    RuntimeDb shop(Path("shop.sqlite"));
    sql::CopyDatabaseInto(Path("small-pages.bak"), shop.db());
    EXPECT_EQ(shop.Rows("SELECT Description FROM Items"), "from the backup");
    // After the restore the destination keeps WAL mode rather than taking the backup's journal
    // mode.
    EXPECT_EQ(shop.Rows("PRAGMA journal_mode"), "wal");
}

TEST_F(RuntimeCopy, FailsCleanlyWhenTheDestinationCannotBeWritten) {
    MakeDb(Path("shop.sqlite"), 2);
    RuntimeDb source(Path("shop.sqlite"));
    // A destination in a folder that does not exist must throw. Copying onto the open database's
    // own file must throw as well, and the source must keep its rows.
    EXPECT_THROW(sql::CopyDatabase(source.db(), Path("no/such/folder/backup.sqlite")),
                 sql::DbError);
    // the open database itself cannot be the destination
    EXPECT_THROW(sql::CopyDatabase(source.db(), Path("shop.sqlite")), sql::DbError);
    EXPECT_EQ(source.Rows("SELECT count(*) FROM Items"), "2");
    EXPECT_EQ(Leftovers(), 0);
}

}  // namespace
