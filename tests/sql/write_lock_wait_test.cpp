// A text that writes, run on its own outside a transaction on a thread with
// a wait for the write lock in place (the window's thread), while another
// connection holds that lock: it waits through that wait, as a transaction's
// begin does, instead of standing still in SQLite's busy handler; a lock
// never taken says so plainly and writes nothing; reads and writes of the
// connection's own tables go on without waiting.

#include <string>
#include <vector>

#include "core/sql/LockWait.h"
#include "tests/sql/dialect_support.h"

namespace write_lock_wait_test {

using dialect_test::DialectDb;

class WriteOutsideATransaction : public DialectDb {
  protected:
    void SetUp() override {
        DialectDb::SetUp();
        db_->Properties().ConnectionTimeout = 1;
        Exec(
            "CREATE TABLE Parties (PCode int NOT NULL PRIMARY KEY, PNAME nvarchar(50) NULL, "
            "Balance money NULL)");
        Exec("insert into Parties values (101, N'Karim Stores', 10)");
        Exec(
            "insert into Parties values (102, N'\u0645\u062e\u0628\u0632 "
            "\u0627\u0644\u0646\u0648\u0631', 20)");
        other_ = std::make_unique<sql::SqliteConnection>(db_->Properties(), path_.string());
        other_->Open();
    }
    void TearDown() override {
        sql::SetWriteLockWait({});
        other_.reset();
        DialectDb::TearDown();
    }

    enum class Then { Cancel, OtherLetsGo };
    // Puts a wait in place for this thread that counts its calls and, while
    // the other connection holds the lock, either gives up or has the other
    // commit and then tries until the lock is taken.
    void WaitAndThen(Then then) {
        sql::SetWriteLockWait([this, then](const sql::LockWaitRequest& r) {
            ++waits_;
            if (r.tryTake()) return sql::LockWaitEnd::Taken;  // not held after all
            if (then == Then::Cancel) return sql::LockWaitEnd::Cancelled;
            other_->CommitTrans();
            while (!r.tryTake()) {
            }
            return sql::LockWaitEnd::Taken;
        });
    }
    std::string Stored() {
        return Rows("select PCode, PNAME, Balance from Parties order by PCode");
    }

    std::unique_ptr<sql::SqliteConnection> other_;
    int waits_ = 0;
};

const std::string kBefore =
    "101|Karim Stores|10;102|\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631|20";

struct WriteCase {
    const char* name;
    const char* sql;
    long long affected;  // as the text's result says
    const char* after;   // the stored parties once it ran
};
const WriteCase kWrites[] = {
    {"an insert", "insert into Parties values (103, N'\u062e\u0636\u0627\u0631', 0)", 1,
     "101|Karim Stores|10;102|\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631|20;103|"
     "\u062e\u0636\u0627\u0631|0"},
    {"an update", "update Parties set Balance = Balance + 5 where PCode = 102", 1,
     "101|Karim Stores|10;102|\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631|25"},
    {"a delete", "delete from Parties where PCode = 101", 1,
     "102|\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631|20"},
    {"two statements", "update Parties set Balance = 0; delete from Parties where PCode = 101", 3,
     "102|\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631|0"},
};

TEST_F(WriteOutsideATransaction, AWriteWaitsThroughTheWaitAndIsStoredOnceTheLockIsFree) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        Exec("delete from Parties");
        Exec("insert into Parties values (101, N'Karim Stores', 10)");
        Exec(
            "insert into Parties values (102, N'\u0645\u062e\u0628\u0632 "
            "\u0627\u0644\u0646\u0648\u0631', 20)");
        waits_ = 0;
        other_->BeginTrans();
        WaitAndThen(Then::OtherLetsGo);
        sql::Recordset result;
        ASSERT_NO_THROW(result = db_->Execute(c.sql));
        sql::SetWriteLockWait({});
        EXPECT_EQ(waits_, 1);
        EXPECT_EQ(result.RecordsAffected(), c.affected);
        EXPECT_EQ(Stored(), c.after);
        EXPECT_EQ(db_->TransactionDepth(), 0);
        // the lock is given back: the other connection writes at once
        other_->BeginTrans();
        other_->RollbackTrans();
    }
}

TEST_F(WriteOutsideATransaction, ACancelledWaitWritesNothingAndSaysSoPlainly) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        waits_ = 0;
        other_->BeginTrans();
        WaitAndThen(Then::Cancel);
        std::string said;
        try {
            db_->Execute(c.sql);
        } catch (const sql::DbError& e) {
            said = e.what();
        }
        sql::SetWriteLockWait({});
        EXPECT_EQ(waits_, 1);
        EXPECT_NE(said.find("Waiting for the shop's database was cancelled"), std::string::npos)
            << said;
        EXPECT_NE(said.find("Nothing was written"), std::string::npos) << said;
        EXPECT_EQ(said.find("database is locked"), std::string::npos) << said;
        other_->RollbackTrans();
        EXPECT_EQ(Stored(), kBefore);
        EXPECT_EQ(db_->TransactionDepth(), 0);
        // no lock kept: the other connection writes at once
        other_->BeginTrans();
        other_->RollbackTrans();
    }
}

// A failure of the text itself, once the lock is taken through the wait, is
// the one it gives without a wait, and leaves nothing written.
TEST_F(WriteOutsideATransaction, AWriteThatFailsAfterTheWaitFailsAsItWouldWithout) {
    other_->BeginTrans();
    WaitAndThen(Then::OtherLetsGo);
    int number = 0;
    try {
        db_->Execute("insert into Parties values (101, N'Again', 0)");
    } catch (const sql::DbError& e) {
        number = e.Number();
    }
    sql::SetWriteLockWait({});
    EXPECT_EQ(waits_, 1);
    EXPECT_EQ(number, sql::kDuplicateKeyError);
    EXPECT_EQ(Stored(), kBefore);
    other_->BeginTrans();
    other_->RollbackTrans();
}

// Reading, and writing the connection's own temporary tables, need no
// write lock: they run at once while another holds it, with no wait.
TEST_F(WriteOutsideATransaction, ReadsAndTheConnectionsOwnTablesNeverWait) {
    Exec("CREATE TABLE #Work (PCode int NULL, Note nvarchar(20) NULL)");
    other_->BeginTrans();
    other_->Execute("update Parties set Balance = 99 where PCode = 101");
    WaitAndThen(Then::Cancel);
    EXPECT_EQ(Rows("select PCode, Balance from Parties order by PCode"), "101|10;102|20");
    EXPECT_EQ(Rows("insert into #Work values (101, N'\u0634\u0627\u064a')"), "");
    EXPECT_EQ(Rows("update #Work set Note = N'tea' where PCode = 101"), "");
    EXPECT_EQ(Rows("select PCode, Note from #Work"), "101|tea");
    sql::SetWriteLockWait({});
    EXPECT_EQ(waits_, 0);
    other_->RollbackTrans();
}

}  // namespace write_lock_wait_test
