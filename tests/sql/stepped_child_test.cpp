// A kill test's child is started while other threads of the test program
// work: one of them may hold a lock at that moment (here SQLite's table of
// the files its connections hold, which a list read off the window's thread
// takes as it opens or closes a connection). The child still opens the shop
// and saves, whatever the test program's threads hold.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/SteppedChild.h"
#include "fixtures/TempFolder.h"

namespace {

// Another program's save on the shop file named: a row of its own, in a step.
const fixtures::ChildRole kSavingARow("sql.SaveARow", [](fixtures::ChildSteps& steps,
                                                         const fixtures::ChildArgs& args) {
    steps.Begin();
    sql::ConnectionProperties p;
    p.InitialCatalog = "shop";
    sql::SqliteConnection c(p, args.at(0));
    c.Open();
    c.Execute("insert into Saves (Who) values (N'\u0627\u0644\u0646\u0648\u0631')");
    c.Close();
    steps.End();
});

// Holds one of SQLite's own locks on a thread of its own until let go.
class HeldSqliteLock {
  public:
    explicit HeldSqliteLock(int which) : mutex_(sqlite3_mutex_alloc(which)) {
        thread_ = std::thread([this] {
            sqlite3_mutex_enter(mutex_);
            std::unique_lock<std::mutex> l(lock_);
            held_ = true;
            changed_.notify_all();
            changed_.wait(l, [this] { return letGo_; });
            sqlite3_mutex_leave(mutex_);
        });
        std::unique_lock<std::mutex> l(lock_);
        changed_.wait(l, [this] { return held_; });
    }
    ~HeldSqliteLock() {
        {
            std::lock_guard<std::mutex> l(lock_);
            letGo_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    HeldSqliteLock(const HeldSqliteLock&) = delete;
    HeldSqliteLock& operator=(const HeldSqliteLock&) = delete;

  private:
    sqlite3_mutex* mutex_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false, letGo_ = false;
    std::thread thread_;
};

TEST(SteppedChild, StartsAndSavesWhileAnotherThreadHoldsSqlitesFileTable) {
    fixtures::TempFolder folder("stepped_child");
    const std::string path = folder.File("shop.sqlite");
    sql::ConnectionProperties p;
    p.InitialCatalog = "shop";
    {
        sql::SqliteConnection made(p, path, true);
        made.Open();
        made.Execute("CREATE TABLE Saves (Who nvarchar(40) NULL)");
    }
    {
        // From the child's start to its save's end, this program's lock on
        // the table of open files stays taken: no connection of this
        // program opens or closes meanwhile.
        const HeldSqliteLock held(SQLITE_MUTEX_STATIC_VFS1);
        fixtures::SteppedChild child(kSavingARow, {path});
        ASSERT_TRUE(child.Step()) << child.Error();
    }
    sql::SqliteConnection check(p, path);
    check.Open();
    std::vector<std::string> who;
    for (sql::Recordset rs = check.Execute("select Who from Saves"); !rs.Eof(); rs.MoveNext())
        who.push_back(rs.Text("Who"));
    EXPECT_EQ(who, std::vector<std::string>{"\u0627\u0644\u0646\u0648\u0631"});
}

}  // namespace
