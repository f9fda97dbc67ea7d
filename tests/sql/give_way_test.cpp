// A long run of short transactions (Post's chunks of bills) gives way between
// two of them to a connection that waits for the write lock, of this process
// or another: the waiter's save lands before the run's next transaction, and
// a waiter that never takes the lock holds the run up once, not at every
// chunk.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/SteppedChild.h"
#include "fixtures/TempFolder.h"
#include "fixtures/WaitingSign.h"
#include "fixtures/Waits.h"

namespace {

std::unique_ptr<sql::SqliteConnection> OpenShop(const std::string& path, bool create = false) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "shop";
    p.ConnectionTimeout = 60;
    auto c = std::make_unique<sql::SqliteConnection>(p, path, create);
    c->Open();
    return c;
}

// A save: its row, with how many chunks were in when it landed.
void Save(sql::Connection& c, const std::string& who) {
    sql::Transaction t(c);
    c.Execute("insert into Saves (Who, Chunks) select ?, count(*) from Chunks", {who});
    t.Commit();
}

// Another program's save on the shop file named, in one step.
const fixtures::ChildRole kSaving("sql.SaveInOneStep",
                                  [](fixtures::ChildSteps& steps, const fixtures::ChildArgs& args) {
                                      steps.Begin();
                                      auto c = OpenShop(args.at(0));
                                      Save(*c, "child");
                                      steps.End();
                                  });

class GiveWayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.File("shop.sqlite");
        writer_ = Open(true);
        writer_->Execute(
            "CREATE TABLE Saves (RNo int IDENTITY(1,1) NOT NULL PRIMARY KEY, Who nvarchar(40) "
            "NULL, Chunks int NULL)");
        writer_->Execute("CREATE TABLE Chunks (No int NOT NULL PRIMARY KEY)");
    }
    void TearDown() override { sql::SqliteConnection::SetGiveWayMostMs(-1); }

    std::unique_ptr<sql::SqliteConnection> Open(bool create = false) const {
        return OpenShop(path_, create);
    }

    // One chunk of the long writer: a row in Chunks, in a transaction.
    void Chunk(int no) {
        sql::Transaction t(*writer_);
        writer_->Execute("insert into Chunks (No) values (?)", {sql::Value(no)});
        t.Commit();
    }
    std::vector<std::string> Saves() {
        std::vector<std::string> out;
        for (sql::Recordset rs = writer_->Execute("select Who, Chunks from Saves order by RNo");
             !rs.Eof(); rs.MoveNext())
            out.push_back(rs.Text("Who") + "@" + rs.Text("Chunks"));
        return out;
    }

    fixtures::TempFolder folder_;
    std::string path_;
    std::unique_ptr<sql::SqliteConnection> writer_;
};

// A save that begins while a chunk holds the lock (on another thread, a
// connection of its own, or in another process) lands right after that
// chunk: the writer's next chunk begins only once it has.
TEST_F(GiveWayTest, AWaitingSaveOfAnotherConnectionOrProcessLandsBeforeTheNextChunk) {
    Chunk(1);
    // another connection of this process, on a thread of its own
    {
        sql::Transaction second(*writer_);
        writer_->Execute("insert into Chunks (No) values (2)");
        std::thread waiter([this] {
            auto c = Open();
            Save(*c, "\u0627\u0644\u0646\u0648\u0631 thread");
        });
        EXPECT_TRUE(fixtures::WaitUntil([&] { return fixtures::SomeoneWaits(path_); }));
        second.Commit();
        EXPECT_TRUE(writer_->GiveWay());
        // gone by the time the give-way ends: it ended its transaction
        EXPECT_FALSE(fixtures::SomeoneWaits(path_));
        Chunk(3);
        waiter.join();
    }
    // another process
    {
        fixtures::SteppedChild child(kSaving, {path_});
        sql::Transaction fourth(*writer_);
        writer_->Execute("insert into Chunks (No) values (4)");
        ASSERT_TRUE(child.BeginStep()) << child.Error();
        EXPECT_TRUE(fixtures::WaitUntil([&] { return fixtures::SomeoneWaits(path_); }));
        fourth.Commit();
        EXPECT_TRUE(writer_->GiveWay());
        Chunk(5);
        ASSERT_TRUE(child.AwaitEnd()) << child.Error();
    }
    EXPECT_EQ(Saves(),
              (std::vector<std::string>{"\u0627\u0644\u0646\u0648\u0631 thread@2", "child@4"}));
    // nobody waits: the writer goes on at once, and no sign is left up
    EXPECT_FALSE(writer_->GiveWay());
    EXPECT_FALSE(fixtures::SomeoneWaits(path_));
}

// Inside a transaction there is nothing to give: the lock is this one's.
TEST_F(GiveWayTest, InsideATransactionItNeverWaits) {
    const fixtures::WaitingSign waiter(path_);
    ASSERT_TRUE(waiter.Held());
    sql::Transaction t(*writer_);
    EXPECT_FALSE(writer_->GiveWay());
}

// A waiter that never takes the lock holds the writer up for one give-way,
// then not again until nobody has been seen waiting; a new waiter then is
// given way again. The window's events (`meanwhile`) run while it waits, and
// Stop among them ends the wait at once.
TEST_F(GiveWayTest, AWaiterThatNeverTakesTheLockHoldsTheWriterUpOnceAndStopEndsTheWait) {
    sql::SqliteConnection::SetGiveWayMostMs(50);
    {
        const fixtures::WaitingSign stuck(path_);
        ASSERT_TRUE(stuck.Held());
        int called = 0;
        EXPECT_TRUE(writer_->GiveWay([&] {
            ++called;
            return false;
        }));
        EXPECT_GT(called, 0);
        called = 0;
        EXPECT_FALSE(writer_->GiveWay([&] {
            ++called;
            return false;
        }));
        EXPECT_EQ(called, 0);
    }
    EXPECT_FALSE(writer_->GiveWay());  // seen clear
    sql::SqliteConnection::SetGiveWayMostMs(60000);
    const fixtures::WaitingSign next(path_);
    int called = 0;
    EXPECT_TRUE(writer_->GiveWay([&] { return ++called == 3; }));
    EXPECT_EQ(called, 3);
}

// A waiter that gives up (its limit passed) takes its sign down with it.
TEST_F(GiveWayTest, AWaitThatEndsWithoutTheLockLeavesNoSign) {
    sql::Transaction held(*writer_);
    sql::ConnectionProperties p;
    p.InitialCatalog = "shop";
    p.ConnectionTimeout = 1;
    sql::SqliteConnection other(p, path_);
    other.Open();
    EXPECT_THROW(Save(other, "late"), sql::DbError);
    EXPECT_FALSE(fixtures::SomeoneWaits(path_));
}

}  // namespace
