// The write lock of a transaction on the ODBC backend. No SQL Server runs
// here, so the statements a SQL Server connection sends are watched over
// the SQLite driver: a recorder takes the server for SQL Server, answers the
// lock and the savepoints in its place, and lets the driver run the rest.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/OdbcPaths.h"
#include "fixtures/TempFolder.h"

namespace {

using Sent = std::vector<std::string>;

const std::string kLock =
    "DECLARE @granted int; EXEC @granted = sp_getapplock @Resource = N'backoffice write', "
    "@LockMode = N'Exclusive', @LockOwner = N'Transaction', @LockTimeout = 20000; SELECT "
    "@granted AS Granted";

class Recording : public sql::OdbcConnection::Recorder {
  public:
    explicit Recording(std::string product) : product_(std::move(product)) {
        sql::OdbcConnection::SetRecorder(this);
    }
    ~Recording() override { sql::OdbcConnection::SetRecorder(nullptr); }

    std::string Product() override { return product_; }
    bool Sent(std::string_view text, sql::Recordset& answer) override {
        // the transaction's steps, the lock and the test's own writes; the
        // catalog reads of the translation are left out
        const bool lock = text.find("sp_getapplock") != std::string_view::npos;
        for (const char* kept : {"{", "SAVE", "RELEASE", "ROLLBACK", "insert into T"})
            if (lock || text.rfind(kept, 0) == 0) {
                sent.emplace_back(text);
                break;
            }
        if (product_.empty()) return false;
        if (lock) {
            answer = sql::Recordset({"Granted"});
            answer.AddRow({sql::Value(static_cast<std::int64_t>(granted))});
            return true;
        }
        return text.rfind("SAVE TRANSACTION", 0) == 0 || text.rfind("ROLLBACK TRANSACTION", 0) == 0;
    }
    // What was sent since the last call.
    std::vector<std::string> Take() { return std::exchange(sent, {}); }

    long long granted = 0;  // sp_getapplock's answer
    std::vector<std::string> sent;

  private:
    std::string product_;
};

class WriteLock : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = fixtures::OdbcSqliteMissing();
        if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
        sql::SqliteConnection make({}, file, true);
        make.Open();
        make.Execute("create table T (A int NULL)");
    }
    sql::ConnectionProperties Props() const {
        sql::ConnectionProperties p;
        p.ConnectionTimeout = 20;
        return p;
    }
    fixtures::TempFolder dir{"write_lock"};
    const std::string file = dir.File("t.sqlite");
};

// Every transaction a save begins takes the lock first, before any of the
// save's statements; a nested one does not take it again; the end of the
// transaction gives it back, so the next one takes it anew.
TEST_F(WriteLock, OnSqlServerEveryTransactionTakesTheLockBeforeItsFirstStatement) {
    Recording rec("Microsoft SQL Server");
    sql::OdbcConnection c(Props(), fixtures::OdbcSqliteOptions(file));
    c.Open();
    rec.Take();

    c.BeginTrans();
    c.Execute("insert into T values (1)");
    c.BeginTrans();
    c.Execute("insert into T values (2)");
    c.CommitTrans();
    c.CommitTrans();
    EXPECT_EQ(rec.Take(),
              (Sent{"{autocommit off}", kLock, "insert into T values (1)",
                    "SAVE TRANSACTION bo_tx1", "insert into T values (2)", "{commit}"}));

    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (3)");
    }
    EXPECT_EQ(rec.Take(),
              (Sent{"{autocommit off}", kLock, "insert into T values (3)", "{rollback}"}));

    // a private table's transaction takes none; a save inside it does
    c.BeginPrivateTable("T");
    c.Execute("insert into T values (4)");
    c.BeginTrans();
    c.CommitTrans();
    c.BeginTrans();
    c.CommitTrans();
    c.EndPrivateTable("T");
    EXPECT_EQ(rec.Take(),
              (Sent{"{autocommit off}", "insert into T values (4)", kLock,
                    "SAVE TRANSACTION bo_tx1", "SAVE TRANSACTION bo_tx1", "{rollback}"}));
    c.BeginTrans();
    c.CommitTrans();
    EXPECT_EQ(rec.Take(), (Sent{"{autocommit off}", kLock, "{commit}"}));
}

// A lock not given (another computer's save did not end in time, a
// deadlock) begins no transaction: the caller is told, nothing is left
// open, and the next save takes the lock again.
TEST_F(WriteLock, ALockNotGivenBeginsNoTransaction) {
    Recording rec("Microsoft SQL Server");
    sql::OdbcConnection c(Props(), fixtures::OdbcSqliteOptions(file));
    c.Open();
    const struct {
        long long granted;
        const char* said;
    } cases[] = {
        {-1,
         "Another computer is saving to the database and did not finish within 20 seconds. "
         "Nothing was saved; try again."},
        {-3, "(a deadlock)"},
        {-999, "sp_getapplock returned -999"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.granted);
        rec.granted = k.granted;
        rec.Take();
        try {
            sql::Transaction tx(c);
            c.Execute("insert into T values (1)");
            tx.Commit();
            ADD_FAILURE() << "saved without the lock";
        } catch (const sql::DbError& e) {
            EXPECT_NE(e.Description().find(k.said), std::string::npos) << e.Description();
        }
        EXPECT_EQ(rec.Take(), (Sent{"{autocommit off}", kLock, "{rollback}"}));
        EXPECT_EQ(c.TransactionDepth(), 0);
        EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
    }
    rec.granted = 1;  // given after waiting
    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (1)");
        tx.Commit();
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 1);
}

// The SQLite driver's own transactions: no lock statement is sent (SQLite
// refuses the later of two writers itself), savepoints as SQLite writes them.
TEST_F(WriteLock, TheSqliteDriverSendsNoLockStatement) {
    Recording rec("");  // the driver's own product
    sql::OdbcConnection c(Props(), fixtures::OdbcSqliteOptions(file));
    c.Open();
    rec.Take();
    c.BeginTrans();
    c.BeginTrans();
    c.Execute("insert into T values (1)");
    c.CommitTrans();
    c.CommitTrans();
    EXPECT_EQ(rec.Take(), (Sent{"{autocommit off}", "SAVEPOINT bo_tx1", "insert into T values (1)",
                                "RELEASE bo_tx1", "{commit}"}));
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 1);
}

}  // namespace
