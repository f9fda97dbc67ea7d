// A connection after a failure that ended the transaction under it (a full
// disk, a trigger's RAISE(ROLLBACK)): it says what failed, and the same
// connection then runs transactions whole again, on the embedded backend and
// through the SQLite ODBC driver. A real full disk needs a small file system
// of its own (fixtures/SmallDisk.h, which needs root); the rest runs
// anywhere.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/OdbcPaths.h"
#include "fixtures/SmallDisk.h"
#include "fixtures/TempFolder.h"

namespace {

enum class RecoveryPath { Embedded, OdbcSqlite };

std::string RecoveryPathName(const ::testing::TestParamInfo<RecoveryPath>& p) {
    return p.param == RecoveryPath::Embedded ? "Embedded" : "OdbcSqlite";
}

// A database file with one table T (A text) and a trigger that rolls the
// whole transaction back when a row 'stop' is inserted, as SQLite does itself
// on a full disk.
void MakeDatabase(const std::string& file) {
    sql::SqliteConnection c({}, file, true);
    c.Open();
    c.Execute("CREATE TABLE T (A nvarchar(4000) NULL)");
    // SQLite's own syntax, not the dialect
    ASSERT_EQ(sqlite3_exec(c.Handle(),
                           "CREATE TRIGGER stop AFTER INSERT ON T WHEN new.A = 'stop' "
                           "BEGIN SELECT RAISE(ROLLBACK, 'stopped'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
}

class Recovery : public ::testing::TestWithParam<RecoveryPath> {
  protected:
    void SetUp() override {
        if (GetParam() == RecoveryPath::OdbcSqlite) {
            const std::string missing = fixtures::OdbcSqliteMissing();
            if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
        }
    }
    std::unique_ptr<sql::Connection> Connect(const std::string& file) {
        std::unique_ptr<sql::Connection> c;
        if (GetParam() == RecoveryPath::Embedded)
            c = std::make_unique<sql::SqliteConnection>(sql::ConnectionProperties{}, file);
        else
            c = std::make_unique<sql::OdbcConnection>(sql::ConnectionProperties{},
                                                      fixtures::OdbcSqliteOptions(file));
        c->Open();
        return c;
    }
    static long long Rows(sql::Connection& c) {
        return c.Execute("select count(*) from T").Field(0).Int();
    }
    // The connection runs a transaction whole: a failing one stores nothing,
    // a committed one everything.
    static void ExpectWholeTransactions(sql::Connection& c) {
        const long long before = Rows(c);
        {
            sql::Transaction tx(c);
            c.Execute("insert into T values ('a')");
            c.Execute("insert into T values ('b')");
            EXPECT_THROW(c.Execute("insert into Missing values (1)"), sql::DbError);
        }
        EXPECT_EQ(Rows(c), before) << "a rolled-back transaction left rows";
        EXPECT_THROW(c.Execute("insert into T values ('c'); insert into Missing values (1)"),
                     sql::DbError);
        EXPECT_EQ(Rows(c), before) << "a failed text left rows";
        {
            sql::Transaction tx(c);
            c.Execute("insert into T values ('d')");
            c.Execute("insert into T values ('e')");
            EXPECT_NO_THROW(tx.Commit());
        }
        c.Execute("insert into T values ('f'); insert into T values ('g')");
        EXPECT_EQ(Rows(c), before + 4);
        EXPECT_EQ(c.TransactionDepth(), 0);
    }
};

TEST_P(Recovery, ATransactionEndedUnderTheConnectionLeavesItWorking) {
    fixtures::TempFolder dir("recovery");
    const std::string file = dir.File("t.sqlite");
    MakeDatabase(file);
    auto c = Connect(file);
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        try {
            if (how == 0) {  // a save's transaction
                sql::Transaction tx(*c);
                c->Execute("insert into T values ('x')");
                c->Execute("insert into T values ('stop')");
                tx.Commit();
            } else if (how == 1) {  // a text's own
                c->Execute("insert into T values ('x'); insert into T values ('stop')");
            } else {  // one statement
                c->Execute("insert into T values ('stop')");
            }
            ADD_FAILURE() << "the rollback was not reported";
        } catch (const sql::DbError& e) {
            EXPECT_NE(e.Description().find("stopped"), std::string::npos) << e.Description();
        }
        EXPECT_EQ(Rows(*c), 0);
        ExpectWholeTransactions(*c);
        c->Execute("delete from T");
    }
}

// A real full disk: a tmpfs of its own, filled up by another file. The
// operator is told the disk is full, nothing of the failed save is kept,
// and once the other file is gone the same connection saves again.
TEST_P(Recovery, AFullDiskIsReportedAndTheConnectionWorksWhenThereIsRoomAgain) {
    fixtures::SmallDisk disk(1024);
    if (!disk.Skipped().empty()) GTEST_SKIP() << disk.Skipped();
    const std::string file = disk.File("t.sqlite");
    MakeDatabase(file);
    auto c = Connect(file);
    const std::string big(3000, 'x');
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        disk.Fill();
        try {
            for (int i = 0; i < 1000; ++i) {
                if (how == 0) {
                    sql::Transaction tx(*c);
                    c->Execute("insert into T values ('" + big + "')");
                    c->Execute("insert into T values ('" + big + "')");
                    tx.Commit();
                } else if (how == 1) {
                    c->Execute("insert into T values ('" + big + "'); insert into T values ('" +
                               big + "')");
                } else {
                    c->Execute("insert into T values ('" + big + "')");
                }
            }
            ADD_FAILURE() << "the disk never filled";
        } catch (const sql::DbError& e) {
            EXPECT_NE(e.Description().find("database or disk is full"), std::string::npos)
                << e.Description();
        }
        EXPECT_EQ(c->TransactionDepth(), 0);
        if (how < 2) {
            EXPECT_EQ(Rows(*c) % 2, 0) << "half a save was kept";
        }
        disk.Free();
        c->Execute("delete from T");
        ExpectWholeTransactions(*c);
        c->Execute("delete from T");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Recovery,
                         ::testing::Values(RecoveryPath::Embedded, RecoveryPath::OdbcSqlite),
                         RecoveryPathName);

}  // namespace
