// A Post of many bills gives way between its chunks to a save that waits
// for the office on another connection: the save lands right after the chunk
// during which it began waiting, not after the whole Post; every bill still
// lands once, and Stop pressed while Post gives way ends it there, the
// chunks before it whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/sql/ForwardingConnection.h"
#include "core/sql/LockWait.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/PostShop.h"
#include "fixtures/WaitingSign.h"
#include "rules/BillPost.h"

namespace {

using dayclosingtest::AddTillBill;
using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;

constexpr int kChunk = rules::day_closing::kBillsPerCommit;
// Three chunks, the last one short.
constexpr int kBills = 2 * kChunk + 37;

// Calls `committed` after each outermost commit of the connection it wraps
// (`before` just before it).
class CommitWatch : public sql::ForwardingConnection {
  public:
    CommitWatch(sql::Connection& inner, std::function<void()> before, std::function<void()> after)
        : ForwardingConnection(inner), before_(std::move(before)), after_(std::move(after)) {}
    void BeginTrans() override {
        ForwardingConnection::BeginTrans();
        if (TransactionDepth() == 1) ++begun;
    }
    void CommitTrans() override {
        const bool outer = TransactionDepth() == 1;
        if (outer && before_) before_();
        ForwardingConnection::CommitTrans();
        if (outer && after_) after_();
    }
    int begun = 0;

  private:
    std::function<void()> before_, after_;
};

class PostGivesWayTest : public dayclosingtest::PostShop {
  protected:
    void SetUp() override {
        PostShop::SetUp();
        auto t = tills.Open(1);
        sql::Transaction tx(*t);
        for (int no = 1; no <= kBills; ++no) {
            const int types = no % 9 == 0 ? 4 : 1;  // some returns
            const int shift = no <= kBills / 2 ? 1 : 2;
            if (no % 5 == 0) {
                AddTillBill(*t, 1, no, types, 70, 0,
                            {{200, 1, 10, 8, "."}, {300, 6, 10, 8, "Packing"}}, shift);
                hand += (types == 4 ? -1 : 1) * (1 * 10 + 6 * 10);
            } else {
                const double qty = 1 + no % 3;
                AddTillBill(*t, 1, no, types, qty * 10, 0, {{100, qty, 10, 8}}, shift);
                hand += (types == 4 ? -1 : 1) * qty * 10;
            }
        }
        t->Execute(
            "update BillMaster set UserName = N'\u0639\u0644\u06cc \u0631\u0636\u0627' where "
            "BillNo % 4 = 0");
        tx.Commit();
        Main().Execute("CREATE TABLE WaitedSave (Who nvarchar(40) NULL, BillsIn int NULL)");
    }
    void TearDown() override {
        sql::SetWriteLockWait({});
        PostShop::TearDown();
    }

    std::unique_ptr<sql::SqliteConnection> OpenOffice() {
        auto& main = dynamic_cast<sql::SqliteConnection&>(Main());
        auto c = std::make_unique<sql::SqliteConnection>(main.Properties(), main.FilePath());
        c->Open();
        return c;
    }

    // Every bill once in the office, its lines' sum the hand sum, every bill
    // marked on the till.
    void ExpectEveryBillOnce() {
        EXPECT_EQ(RowsOf(Main(), "select count(*), count(distinct BillNo) from BillMaster"),
                  (Rows{std::to_string(kBills) + "|" + std::to_string(kBills)}));
        EXPECT_EQ(RowsOf(Main(),
                         "select count(*) from (select BillNo from BillDetail group by BillNo, "
                         "BarCode, Qty having count(*) > 1) x"),
                  Rows{"0"});
        const sql::Recordset sum = Main().Execute("select sum(Qty * Price) from BillDetail");
        EXPECT_NEAR(sum.Field(0).Number(), hand, 1e-6);
        EXPECT_EQ(RowsOf(Main(),
                         "select count(*) from BillMaster where UserName = "
                         "N'\u0639\u0644\u06cc \u0631\u0636\u0627'"),
                  Rows{std::to_string(kBills / 4)});
        auto till = tills.Open(1);
        EXPECT_EQ(RowsOf(*till, "select count(*) from BillMaster where post = 0"), Rows{"0"});
        EXPECT_EQ(RowsOf(*till, "select count(*) from BillDetail where Post = 0"), Rows{"0"});
    }

    double hand = 0;
};

// The save begins waiting while the first chunk holds the office. Its tries
// are held while the till marks the chunk, the one moment a Post that does
// not give way leaves the office free by chance; from the till's commit on,
// it tries at will. A Post that gives way lets it in before the second
// chunk: it finds the first chunk's bills and no more.
TEST_F(PostGivesWayTest, ASaveThatWaitsLandsBetweenTwoChunks) {
    std::mutex m;
    std::condition_variable changed;
    bool waiting = false;
    std::atomic<bool> mayTry{true};
    std::thread saver;
    auto startSaver = [&] {
        saver = std::thread([&] {
            auto office = OpenOffice();
            // The save's wait as the window's thread has it: a first short
            // wait, then tries.
            sql::SetWriteLockWait([&](const sql::LockWaitRequest& r) {
                {
                    std::lock_guard<std::mutex> hold(m);
                    waiting = true;
                }
                changed.notify_all();
                for (;;) {
                    if (mayTry && r.tryTake()) return sql::LockWaitEnd::Taken;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            sql::Transaction t(*office);
            office->Execute(
                "insert into WaitedSave (Who, BillsIn) select N'\u0646\u0648\u0631', count(*) "
                "from BillMaster");
            t.Commit();
        });
        std::unique_lock<std::mutex> hold(m);
        changed.wait(hold, [&] { return waiting; });
    };
    CommitWatch office(Main(), [&] { mayTry = false; }, {});
    auto tillConnection = tills.Open(1);
    CommitWatch till(*tillConnection, {}, [&] { mayTry = true; });
    bool started = false;
    const rules::day_closing::PostedCounter r =
        rules::day_closing::PostTillBills(office, till, kDay, [&](int done, int) {
            if (done == 10 && !started) {
                started = true;
                startSaver();
            }
        });
    saver.join();
    EXPECT_EQ(r.posted, kBills);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(RowsOf(Main(), "select Who, BillsIn from WaitedSave"),
              (Rows{"\u0646\u0648\u0631|" + std::to_string(kChunk)}));
    EXPECT_EQ(office.begun, 3);
    ExpectEveryBillOnce();
}

// Stop pressed while Post waits for a save that does not come (its box is
// under another that waits for a person) ends the Post there, without
// another chunk begun: the first chunk whole, the rest untouched on the
// till, and the next Post brings each of those once.
TEST_F(PostGivesWayTest, StopPressedWhilePostGivesWayLeavesWholeChunks) {
    sql::SqliteConnection::SetGiveWayMostMs(60000);
    const std::string file = dynamic_cast<sql::SqliteConnection&>(Main()).FilePath();
    std::unique_ptr<fixtures::WaitingSign> waiter;
    // After the first chunk, a save waits.
    CommitWatch office(Main(), {}, [&] {
        if (!waiter) waiter = std::make_unique<fixtures::WaitingSign>(file);
    });
    auto tillConnection = tills.Open(1);
    bool givingWay = false;
    const rules::day_closing::PostedCounter first = rules::day_closing::PostTillBills(
        office, *tillConnection, kDay,
        // the bar is told again, with the same count, while Post gives way
        [&](int done, int) { givingWay = waiter && done == kChunk; }, [&] { return givingWay; });
    sql::SqliteConnection::SetGiveWayMostMs(-1);
    ASSERT_TRUE(waiter && waiter->Held());
    EXPECT_TRUE(first.stopPressed);
    EXPECT_NE(first.stopped.find("Stop was pressed before"), std::string::npos) << first.stopped;
    EXPECT_EQ(first.posted, kChunk);
    EXPECT_EQ(office.begun, 1);
    EXPECT_EQ(RowsOf(Main(), "select count(*), min(BillNo), max(BillNo) from BillMaster"),
              (Rows{std::to_string(kChunk) + "|1|" + std::to_string(kChunk)}));
    EXPECT_EQ(RowsOf(*tillConnection, "select count(*), min(BillNo) from BillMaster where post=0"),
              (Rows{std::to_string(kBills - kChunk) + "|" + std::to_string(kChunk + 1)}));
    waiter.reset();
    const rules::day_closing::PostedCounter second =
        rules::day_closing::PostTillBills(Main(), *tillConnection, kDay);
    EXPECT_EQ(second.posted, kBills - kChunk);
    EXPECT_EQ(second.alreadyPosted, 0);
    ExpectEveryBillOnce();
}

}  // namespace
