// The named lock of the ODBC backend (one Post or Clear Bill at a time on a
// shop). No SQL Server runs here: a recorder takes the SQLite driver's
// server for SQL Server and answers the lock's statements in its place.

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

using LockSent = std::vector<std::string>;

const std::string kTakePosting =
    "DECLARE @granted int; EXEC @granted = sp_getapplock @Resource = N'backoffice posting', "
    "@LockMode = N'Exclusive', @LockOwner = N'Session', @LockTimeout = 0; SELECT @granted AS "
    "Granted";
const std::string kGiveBackPosting =
    "EXEC sp_releaseapplock @Resource = N'backoffice posting', @LockOwner = N'Session'";

class PostLockRecording : public sql::OdbcConnection::Recorder {
  public:
    explicit PostLockRecording(std::string product) : product_(std::move(product)) {
        sql::OdbcConnection::SetRecorder(this);
    }
    ~PostLockRecording() override { sql::OdbcConnection::SetRecorder(nullptr); }

    std::string Product() override { return product_; }
    bool Sent(std::string_view text, sql::Recordset& answer) override {
        const bool take = text.find("sp_getapplock") != std::string_view::npos;
        const bool giveBack = text.find("sp_releaseapplock") != std::string_view::npos;
        if (take || giveBack) sent.emplace_back(text);
        if (product_.empty() || !(take || giveBack)) return false;
        if (take) {
            answer = sql::Recordset({"Granted"});
            answer.AddRow({sql::Value(static_cast<std::int64_t>(granted))});
        }
        return true;
    }
    LockSent Take() { return std::exchange(sent, {}); }

    long long granted = 0;  // sp_getapplock's answer
    LockSent sent;

  private:
    std::string product_;
};

class OdbcPostLock : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = fixtures::OdbcSqliteMissing();
        if (!missing.empty()) GTEST_SKIP() << "ODBC+SQLite skipped: " << missing;
        sql::SqliteConnection make({}, file, true);
        make.Open();
        make.Execute("create table T (A int NULL)");
    }
    fixtures::TempFolder dir{"post_lock"};
    const std::string file = dir.File("t.sqlite");
};

// On SQL Server the lock is the session's application lock, tried without
// waiting: given, it holds until the hold goes; held by another session, the
// try gives no hold (and no words: the server does not say who); any other
// answer is an error.
TEST_F(OdbcPostLock, OnSqlServerASessionLockTriedWithoutWaiting) {
    PostLockRecording rec("Microsoft SQL Server");
    sql::OdbcConnection c({}, fixtures::OdbcSqliteOptions(file));
    c.Open();
    rec.Take();
    {
        const sql::Connection::LockTry taken = c.TryLock("posting", "OFFICE1 (user Ali)");
        ASSERT_TRUE(taken.hold);
        EXPECT_EQ(rec.Take(), LockSent{kTakePosting});
    }
    EXPECT_EQ(rec.Take(), LockSent{kGiveBackPosting});

    rec.granted = -1;
    const sql::Connection::LockTry busy = c.TryLock("posting", "OFFICE2 (user Sara)");
    EXPECT_FALSE(busy.hold);
    EXPECT_EQ(busy.holder, "");
    EXPECT_EQ(rec.Take(), LockSent{kTakePosting});

    rec.granted = -999;
    EXPECT_THROW(c.TryLock("posting", "OFFICE2"), sql::DbError);
    rec.Take();

    // a hold outliving its connection's close gives nothing back: the
    // session's end did
    rec.granted = 1;
    auto late = c.TryLock("posting", "OFFICE1");
    ASSERT_TRUE(late.hold);
    c.Close();
    rec.Take();
    late.hold.reset();
    EXPECT_TRUE(rec.Take().empty());
}

// The SQLite driver has no application locks: the try is given a hold that
// keeps nothing, and sends nothing.
TEST_F(OdbcPostLock, TheSqliteDriverSendsNoLock) {
    PostLockRecording rec("");
    sql::OdbcConnection c({}, fixtures::OdbcSqliteOptions(file));
    c.Open();
    rec.Take();
    const sql::Connection::LockTry taken = c.TryLock("posting", "OFFICE1");
    EXPECT_TRUE(taken.hold);
    EXPECT_TRUE(rec.Take().empty());
}

}  // namespace
