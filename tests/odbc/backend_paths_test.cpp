// The database layer's behaviour on every backend path: the embedded SQLite
// backend, ODBC through the SQLite ODBC driver (the dialect translated on this
// side), and ODBC to a SQL Server when the environment names one. The same
// text gives the same recordset, errors and transactions on each.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "fixtures/OdbcPaths.h"
#include "fixtures/ShopDb.h"
#include "fixtures/TempFolder.h"

namespace {

enum class Path { Embedded, OdbcSqlite, OdbcSqlServer };

std::string PathName(const ::testing::TestParamInfo<Path>& p) {
    switch (p.param) {
        case Path::Embedded:
            return "Embedded";
        case Path::OdbcSqlite:
            return "OdbcSqlite";
        case Path::OdbcSqlServer:
            return "OdbcSqlServer";
    }
    return "?";
}

class BackendPath : public ::testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        static int n = 0;
        const std::string name = "paths" + std::to_string(++n);
        switch (GetParam()) {
            case Path::Embedded:
                db = fixtures::NewShopDatabase(name);
                break;
            case Path::OdbcSqlite: {
                const std::string missing = fixtures::OdbcSqliteMissing();
                if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
                db = fixtures::NewOdbcShopDatabase(name);
                // really through the driver manager and the SQLite driver
                ASSERT_EQ(dynamic_cast<sql::OdbcConnection&>(*db).ServerProduct(), "SQLite");
                break;
            }
            case Path::OdbcSqlServer: {
                const std::string missing = fixtures::SqlServerMissing();
                if (!missing.empty()) GTEST_SKIP() << "ODBC+SQL Server skipped: " << missing;
                db = std::make_unique<sql::OdbcConnection>(fixtures::SqlServerProperties(),
                                                           fixtures::SqlServerOptions());
                db->Open();
                break;
            }
        }
        // Each test's own table, made anew.
        db->Execute(
            "if exists (select * from sysobjects where name = 'BoPathTest') drop table "
            "BoPathTest");
        db->Execute(
            "CREATE TABLE BoPathTest (Code int NOT NULL PRIMARY KEY, Name varchar(40) NULL, "
            "Wide nvarchar(40) NULL, Price numeric(18, 2) NULL, Rate float NULL, Active bit NULL, "
            "Made datetime NULL, Day smalldatetime NULL)");
    }
    void TearDown() override {
        if (db && db->IsOpen()) {
            while (db->TransactionDepth() > 0) db->RollbackTrans();
            db->Execute("DROP TABLE BoPathTest");
        }
    }
    long long Count() { return db->Execute("SELECT COUNT(*) FROM BoPathTest").Field(0).Int(); }

    std::unique_ptr<sql::Connection> db;
};

// Every kind of value the program reads, written as literals and as bound
// parameters, reads back the same on every path.
TEST_P(BackendPath, ValuesReadTheSameThroughTheRecordset) {
    db->Execute(
        "INSERT INTO BoPathTest (Code, Name, Wide, Price, Rate, Active, Made, Day) VALUES (1, "
        "'Soap bar', N'Cr\xC3\xA8me \xE2\x9C\x93 \xD0\x96', 12.345, 0.5, 1, '03/05/2024 14:30:15', "
        "'2024-03-05')");
    db->Execute("INSERT INTO BoPathTest (Code) VALUES (2)");
    db->Execute(
        "INSERT INTO BoPathTest (Code, Name, Wide, Price, Rate, Active, Made) VALUES (?, ?, ?, ?, "
        "?, ?, ?)",
        {sql::Value(3), sql::Value("O'Neil"), sql::Value("\xE2\x82\xAC 5"), sql::Value(7.125),
         sql::Value(2.25), sql::Value(0), sql::Value::Date("2011-12-31 23:59:59")});

    sql::Recordset rs = db->Execute("SELECT * FROM BoPathTest ORDER BY Code");
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs["code"].kind(), sql::Value::Kind::Integer);
    EXPECT_EQ(rs["NAME"].Text(), "Soap bar");
    EXPECT_EQ(rs["Wide"].Text(), "Cr\xC3\xA8me \xE2\x9C\x93 \xD0\x96");
    // an exact numeric keeps its scale, rounded as the server stores it
    EXPECT_EQ(rs["Price"].kind(), sql::Value::Kind::Real);
    EXPECT_DOUBLE_EQ(rs["Price"].Number(), 12.35);
    EXPECT_DOUBLE_EQ(rs["Rate"].Number(), 0.5);
    EXPECT_EQ(rs["Active"].Int(), 1);
    EXPECT_TRUE(rs["Made"].IsDate());
    EXPECT_EQ(rs["Made"].DateText(), "2024-03-05 14:30:15");
    EXPECT_EQ(rs["Day"].DateText(), "2024-03-05 00:00:00");

    rs.MoveNext();
    for (const char* f : {"Name", "Wide", "Price", "Rate", "Active", "Made", "Day"})
        EXPECT_TRUE(rs.IsNull(f)) << f;

    rs.MoveNext();
    EXPECT_EQ(rs["Name"].Text(), "O'Neil");
    EXPECT_EQ(rs["Wide"].Text(), "\xE2\x82\xAC 5");
    EXPECT_DOUBLE_EQ(rs["Price"].Number(), 7.13);
    EXPECT_EQ(rs["Active"].Int(), 0);
    EXPECT_EQ(rs["Made"].DateText(), "2011-12-31 23:59:59");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

// Division as SQL Server divides: exact numerics keep their fraction, whole
// numbers stay whole.
TEST_P(BackendPath, ArithmeticFollowsTheServersTypes) {
    db->Execute("INSERT INTO BoPathTest (Code, Price) VALUES (45, 45)");
    sql::Recordset rs = db->Execute("SELECT Price / 6 AS Q, Code / 6 AS W FROM BoPathTest");
    EXPECT_DOUBLE_EQ(rs["Q"].Number(), 7.5);
    EXPECT_EQ(rs["W"].Number(), 7);
}

TEST_P(BackendPath, ADuplicateKeyKeepsTheNumberTheProgramTests) {
    db->Execute("INSERT INTO BoPathTest (Code, Name) VALUES (1, 'a')");
    try {
        db->Execute("INSERT INTO BoPathTest (Code, Name) VALUES (1, 'b')");
        FAIL() << "the duplicate key was accepted";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), sql::kDuplicateKeyError);
        EXPECT_FALSE(e.Description().empty());
        // the server's words, not the driver manager's tags
        EXPECT_EQ(e.Description().find("[unixODBC]"), std::string::npos) << e.Description();
    }
    try {
        db->Execute("SELECT Nothing FROM NoSuchTable");
        FAIL() << "an unknown table was accepted";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), sql::kGeneralError);
        EXPECT_NE(e.Description().find("NoSuchTable"), std::string::npos) << e.Description();
        EXPECT_EQ(e.Description().find('['), std::string::npos) << e.Description();
    }
}

// Several statements in one text: the first result set is the recordset,
// and a failing statement leaves nothing of the others.
TEST_P(BackendPath, SeveralStatementsRunWholeOrNotAtAll) {
    sql::Recordset rs = db->Execute(
        "INSERT INTO BoPathTest (Code, Name) VALUES (1, 'a'); INSERT INTO BoPathTest (Code, "
        "Name) VALUES (2, 'b'); SELECT Name FROM BoPathTest ORDER BY Code; SELECT 99 AS Other");
    ASSERT_TRUE(rs.HasField("Name"));
    EXPECT_FALSE(rs.HasField("Other"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs["Name"].Text(), "a");

    EXPECT_THROW(db->Execute("INSERT INTO BoPathTest (Code) VALUES (3); INSERT INTO BoPathTest "
                             "(Code) VALUES (1)"),
                 sql::DbError);
    EXPECT_EQ(Count(), 2);
    // the same inside a transaction of the caller: the text goes, the
    // transaction stays
    db->BeginTrans();
    db->Execute("INSERT INTO BoPathTest (Code) VALUES (4)");
    EXPECT_THROW(db->Execute("INSERT INTO BoPathTest (Code) VALUES (5); INSERT INTO BoPathTest "
                             "(Code) VALUES (1)"),
                 sql::DbError);
    db->CommitTrans();
    EXPECT_EQ(Count(), 3);
}

TEST_P(BackendPath, ChangedRowsAreCounted) {
    db->Execute(
        "INSERT INTO BoPathTest (Code) VALUES (1); INSERT INTO BoPathTest (Code) VALUES (2)");
    EXPECT_EQ(db->Execute("UPDATE BoPathTest SET Name = 'x'").RecordsAffected(), 2);
    EXPECT_EQ(db->Execute("UPDATE BoPathTest SET Name = 'y' WHERE Code = 7").RecordsAffected(), 0);
    EXPECT_EQ(db->Execute("DELETE FROM BoPathTest WHERE Code = 1").RecordsAffected(), 1);
}

TEST_P(BackendPath, TransactionsCommitRollBackAndNest) {
    {
        sql::Transaction t(*db);
        db->Execute("INSERT INTO BoPathTest (Code) VALUES (1)");
        t.Commit();
    }
    {
        sql::Transaction t(*db);
        db->Execute("INSERT INTO BoPathTest (Code) VALUES (2)");
        // leaving without Commit rolls back
    }
    EXPECT_EQ(Count(), 1);
    db->BeginTrans();
    db->Execute("INSERT INTO BoPathTest (Code) VALUES (3)");
    db->BeginTrans();
    db->Execute("INSERT INTO BoPathTest (Code) VALUES (4)");
    EXPECT_EQ(db->TransactionDepth(), 2);
    db->RollbackTrans();
    db->CommitTrans();
    EXPECT_EQ(db->TransactionDepth(), 0);
    sql::Recordset rs = db->Execute("SELECT Code FROM BoPathTest ORDER BY Code");
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.MoveNext();
    EXPECT_EQ(rs["Code"].Int(), 3);
    EXPECT_THROW(db->CommitTrans(), sql::DbError);
}

TEST_P(BackendPath, StreamsReadWhatExecuteReads) {
    db->Execute(
        "INSERT INTO BoPathTest (Code, Name) VALUES (1, 'a'); INSERT INTO BoPathTest (Code, "
        "Name) VALUES (2, 'b')");
    auto s = db->Stream("SELECT Code, Name FROM BoPathTest WHERE Code >= ? ORDER BY Code",
                        {sql::Value(1)});
    ASSERT_EQ(s->FieldCount(), 2);
    std::vector<std::string> names;
    while (s->Next()) names.push_back(s->Field(1).Text());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST_P(BackendPath, AClosedConnectionRefusesWork) {
    db->Execute("DROP TABLE BoPathTest");
    db->Close();
    EXPECT_FALSE(db->IsOpen());
    try {
        db->Execute("SELECT 1");
        FAIL();
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Description(), "Operation is not allowed when the object is closed.");
    }
    EXPECT_THROW(db->Close(), sql::DbError);
    db.reset();
}

// An operator's typed query (ExecuteReadOnly) may only read. Every text is
// checked whole before any of it runs: a refused text wrote no file, changed
// no row and replaced no database, so "Nothing was changed" is true. The
// texts hide what they would do in chains, comments and quotes.
TEST_P(BackendPath, ATypedQueryOnlyReadsAndARefusedOneChangesNothing) {
    fixtures::TempFolder folder("readonly");
    const std::string db1 = db->Properties().InitialCatalog;
    const bool localFiles = !db->BackupFilesOnServer();
    db->Execute(
        "INSERT INTO BoPathTest (Code, Name) VALUES (1, 'Soap'); INSERT INTO BoPathTest "
        "(Code, Name) VALUES (2, 'Tea')");
    // a sound backup for the restores below, made as the backup window makes it
    const std::string good = folder.File("good.bak");
    if (localFiles) db->Execute("BACKUP DATABASE [" + db1 + "] TO DISK = '" + good + "' WITH INIT");
    db->Execute("INSERT INTO BoPathTest (Code, Name) VALUES (3, 'Rice')");
    const std::string copy = folder.File("copy.bak");
    const std::string backup = "BACKUP DATABASE [" + db1 + "] TO DISK = '" + copy + "' WITH INIT";
    const std::string other =
        (std::filesystem::path(fixtures::Folder()) / "BoOther.sqlite").string();

    auto state = [&] {
        std::string s;
        sql::Recordset rs = db->Execute("SELECT Code, Name FROM BoPathTest ORDER BY Code");
        for (; !rs.Eof(); rs.MoveNext()) s += rs["Code"].Text() + "=" + rs["Name"].Text() + ";";
        rs = db->Execute("SELECT name FROM sysobjects ORDER BY name");
        for (; !rs.Eof(); rs.MoveNext()) s += rs.Field(0).Text() + ",";
        return s;
    };
    const std::string before = state();

    const std::vector<std::string> refused = {
        // backups and restores: the layer's own work on the embedded backend
        backup,
        "backup database " + db1 + " to disk='" + copy + "'",
        "RESTORE DATABASE [" + db1 + "] FROM DISK = '" + good + "'",
        "restore database BoOther from disk = '" + good + "'",
        // chains: a reading statement first, with and without separators
        "select Code from BoPathTest where Code in (1); " + backup +
            "; select Code from BoPathTest where (1=1)",
        "select Code from BoPathTest where Code in (1) " + backup,
        "select 1 as A\n" + backup + "\nselect 2 as B",
        "select Code from BoPathTest; restore database BoOther from disk = '" + good + "'",
        // comments and quotes around the statement that writes
        "select 1 as A /* a note */ " + backup,
        "select 1 as A -- a note\n" + backup,
        "select 1 as A /* /* */ ' */ " + backup + " --'",
        "select 'a' as A;/**/" + backup,
        "select 1 as A\xC2\xA0" + backup,
        // every other kind of statement that changes something
        "INSERT INTO BoPathTest (Code) VALUES (9)",
        "select 1 as A; insert into BoPathTest (Code) select Code + 10 from BoPathTest",
        "UPDATE BoPathTest SET Name = 'x'",
        "DELETE FROM BoPathTest",
        "delete BoPathTest where Code = 1",
        "truncate table BoPathTest",
        "merge BoPathTest as t using BoPathTest as s on t.Code = s.Code when matched then "
        "delete;",
        "with x as (select Code from BoPathTest) delete from BoPathTest",
        "select * into BoPathCopy from BoPathTest",
        "select Code into #Scratch from BoPathTest",
        "CREATE TABLE BoPathOther (A int)",
        "create view BoPathView as select Code from BoPathTest",
        "ALTER TABLE BoPathTest ADD Extra int",
        "alter table BoPathTest alter column Name varchar(80)",
        "DROP TABLE BoPathTest",
        "if exists (select * from BoPathTest) delete from BoPathTest",
        "exec sp_who",
        "execute ('delete from BoPathTest')",
        "sp_who",
        "use master",
        "begin transaction",
        "commit",
        "select 1 as A; rollback",
        "set nocount on",
        "declare @x int",
        "waitfor delay '00:00:01'",
        "dbcc checkdb",
        "shutdown",
        "PRAGMA user_version = 7",
        "ATTACH DATABASE '" + folder.File("attached.sqlite") + "' AS other",
        "select load_extension('nothing')",
        "select * from openrowset('SQLNCLI', 'Server=x;', 'select 1')",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        try {
            db->ExecuteReadOnly(text);
            ADD_FAILURE() << "ran";
        } catch (const sql::DbError& e) {
            const std::string m = e.Description();
            EXPECT_NE(m.find("Only a query that reads is allowed here"), std::string::npos) << m;
            EXPECT_NE(m.find("Nothing was changed."), std::string::npos) << m;
        }
        EXPECT_EQ(db->TransactionDepth(), 0);
        EXPECT_EQ(state(), before);
        if (localFiles) {
            EXPECT_FALSE(std::filesystem::exists(copy));
            EXPECT_FALSE(std::filesystem::exists(folder.File("attached.sqlite")));
            EXPECT_FALSE(std::filesystem::exists(other));
        }
    }

    // Reading texts run, keywords in strings, names and comments included.
    const std::vector<std::pair<std::string, std::string>> reads = {
        {"select Name from BoPathTest where Code = 2", "Tea"},
        {"select 'backup database x to disk=''f''' as T", "backup database x to disk='f'"},
        {"select Name as [Delete] from BoPathTest where Code = 1 -- ; delete from BoPathTest",
         "Soap"},
        {"select Name from BoPathTest where Code = 3 /* " + backup + " */", "Rice"},
        {"select Name from BoPathTest where Code = 1 /* /* */ drop table BoPathTest */", "Soap"},
        {"select count(*) as N from BoPathTest where Name <> 'drop table BoPathTest'", "3"},
        {"with x as (select Code from BoPathTest) select count(*) as N from x", "3"},
        {"select Name from BoPathTest where Code = 1; select 2 as B", "Soap"},
    };
    for (const auto& [text, first] : reads) {
        SCOPED_TRACE(text);
        sql::Recordset rs = db->ExecuteReadOnly(text);
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.Field(0).Text(), first);
    }
    EXPECT_EQ(state(), before);
}

// SQL Server binds a view when it is made: one over a column or a table that
// is not there is refused, in the database's words and naming the view, and
// nothing of it is left.
TEST_P(BackendPath, AViewOverWhatIsNotThereIsRefusedAndLeavesNothing) {
    const struct {
        const char* text;
        const char* missing;
    } cases[] = {
        {"CREATE VIEW BoPathView AS SELECT Code, Missing FROM BoPathTest", "Missing"},
        {"CREATE VIEW BoPathView AS SELECT Code FROM BoPathNoTable", "BoPathNoTable"},
    };
    for (const auto& k : cases) {
        try {
            db->Execute(k.text);
            ADD_FAILURE() << k.text << ": made";
        } catch (const sql::DbError& e) {
            EXPECT_NE(e.Description().find(k.missing), std::string::npos) << e.Description();
            if (GetParam() != Path::OdbcSqlServer) {
                EXPECT_NE(e.Description().find("BoPathView"), std::string::npos) << e.Description();
            }
        }
        EXPECT_EQ(
            db->Execute("SELECT COUNT(*) FROM sysobjects WHERE name = 'BoPathView'").Field(0).Int(),
            0)
            << k.text;
    }
    db->Execute("CREATE VIEW BoPathView AS SELECT Code, Name FROM BoPathTest");
    db->Execute("INSERT INTO BoPathTest (Code, Name) VALUES (1, 'one')");
    EXPECT_EQ(db->Execute("SELECT Name FROM BoPathView").Field(0).Text(), "one");
    db->Execute("DROP VIEW BoPathView");
}

// A script may drop a table a view reads and make it again: in between, the
// view stands over nothing, and the texts that ask after it still run.
TEST_P(BackendPath, AViewOverADroppedTableLetsTheTableBeMadeAgain) {
    db->Execute("CREATE VIEW BoPathView AS SELECT Code, Name FROM BoPathTest");
    db->Execute("DROP TABLE BoPathTest");
    EXPECT_EQ(
        db->Execute("SELECT COUNT(*) FROM sysobjects WHERE name = 'BoPathView'").Field(0).Int(), 1);
    db->Execute(
        "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[BoPathView]')) "
        "drop view [dbo].[BoPathView]");
    db->Execute("CREATE TABLE BoPathTest (Code int NOT NULL PRIMARY KEY, Name varchar(40) NULL)");
    db->Execute("CREATE VIEW BoPathView AS SELECT Code, Name FROM BoPathTest");
    db->Execute("INSERT INTO BoPathTest (Code, Name) VALUES (2, 'two')");
    EXPECT_EQ(db->Execute("SELECT Name FROM BoPathView").Field(0).Text(), "two");
    db->Execute("DROP VIEW BoPathView");
}

INSTANTIATE_TEST_SUITE_P(Paths, BackendPath,
                         ::testing::Values(Path::Embedded, Path::OdbcSqlite, Path::OdbcSqlServer),
                         PathName);

}  // namespace
