// The one posting lock of a shop, held by every operation that changes the
// counters' bills or the office's bill tables: two office computers on one
// shop never interleave them, and the second is told who holds the lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Connections.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/PostShop.h"
#include "fixtures/Shop.h"
#include "rules/BillDeletion.h"
#include "rules/BillPost.h"
#include "rules/ClosingStock.h"
#include "rules/CounterUpgrade.h"
#include "rules/DailySaleReports.h"
#include "rules/PackConversion.h"
#include "rules/PostingLock.h"
#include "rules/Shifts.h"
#include "rules/StockRebuild.h"

namespace {

using dayclosingtest::AddTillBill;
using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;

// A till connection that runs `beforeMarks` once, just before the
// transaction in which Post marks its first chunk of bills on the counter:
// the chunk's copies are committed in the office by then, and not yet
// marked on the till.
class MarksWatch : public sql::ForwardingConnection {
  public:
    MarksWatch(std::unique_ptr<sql::Connection> inner, std::function<void()> beforeMarks)
        : ForwardingConnection(std::move(inner)), beforeMarks_(std::move(beforeMarks)) {}
    void BeginTrans() override {
        // the first transaction reads the bills; the second marks them
        if (++begun_ == 2 && beforeMarks_) beforeMarks_();
        ForwardingConnection::BeginTrans();
    }

  private:
    std::function<void()> beforeMarks_;
    int begun_ = 0;
};

// Two office computers on one shop: this test's session is OFFICE1's user
// Ali; `second` is another computer's session (its own connection to the
// office, user Sara).
class PostingLockTest : public dayclosingtest::PostShop {
  protected:
    void SetUp() override {
        PostShop::SetUp();
        tills.Settings().Set("Computer/Name", "OFFICE1");
        session.LoggedUserName = "Ali";
        second.settings = &tills.Settings();
        tills.Settings().ApplyTo(second);
        second.LoggedUserName = "Sara";
        sql::ConnectionProperties p;
        p.InitialCatalog = "shop";
        second.MainConnection = std::make_unique<sql::SqliteConnection>(
            p, dynamic_cast<sql::SqliteConnection&>(Main()).FilePath());
        second.MainConnection->Open();
    }

    // Every bill marked posted on a counter, with its lines marked there,
    // that the office does not hold with as many lines: "counter|bill|type|lines".
    Rows PostedButNotInTheOffice(int counter) {
        const Rows onTill = RowsOf(
            *tills.Open(counter),
            "select m.CounterID, m.BillNo, m.Types, (select count(*) from BillDetail d where "
            "d.BillNo=m.BillNo and d.Types=m.Types and d.BillDate=m.BillDate and d.Post=1) "
            "from BillMaster m where m.post=1 order by m.BillNo, m.Types");
        const Rows inOffice =
            RowsOf(Main(),
                   "select m.CounterID, m.BillNo, m.Types, (select count(*) from BillDetail d "
                   "where d.CounterID=m.CounterID and d.BillNo=m.BillNo and d.Types=m.Types and "
                   "d.BillDate=m.BillDate) from BillMaster m order by m.CounterID, m.BillNo, "
                   "m.Types");
        Rows missing;
        for (const std::string& bill : onTill)
            if (std::find(inOffice.begin(), inOffice.end(), bill) == inOffice.end())
                missing.push_back(bill);
        return missing;
    }

    core::Session second;
};

// Computer B takes the evening shift back while A posts the day, at the
// worst moment: A's copies of the evening's bills are committed in the
// office and not yet marked on the counter. The UnPost must not delete them:
// it is refused, naming A, and every bill A marks posted is in the office.
TEST_F(PostingLockTest, AnUnPostDuringAPostIsRefusedAndNoPostedBillIsLost) {
    {
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}}, 1);
        AddTillBill(*t1, 1, 2, 4, 20, 0, {{100, 2, 10, 8}}, 1);
        AddTillBill(*t1, 1, 3, 1, 80, 0, {{100, 4, 10, 8}, {100, 4, 10, 8}}, 2);
        AddTillBill(*t1, 1, 4, 2, 50, 0, {{100, 5, 10, 8}}, 2);
    }
    std::vector<rules::day_closing::UnpostResult> meanwhile;
    const core::CounterOpener racing = [&](core::CounterAccess& s) {
        const std::string why = core::OpenTillConnectionWithReason(s);
        if (s.CounterConnection)
            s.CounterConnection = std::make_unique<MarksWatch>(std::move(s.CounterConnection), [&] {
                meanwhile.push_back(rules::day_closing::UnpostShift(
                    *second.MainConnection, *fixtures::CountersOf(second), "1", 2, kDay));
            });
        return why;
    };
    const rules::day_closing::PostResult post = rules::day_closing::PostBills(
        Main(), *fixtures::CountersOf(session), "1", kDay, {}, racing);
    ASSERT_EQ(meanwhile.size(), 1u);
    EXPECT_TRUE(post.AllPosted()) << post.Text();
    EXPECT_EQ(PostedButNotInTheOffice(1), Rows{});
    EXPECT_FALSE(meanwhile[0].AllDone());
    EXPECT_TRUE(meanwhile[0].counters.empty());
    EXPECT_EQ(meanwhile[0].Text(),
              "Another computer is working on the counters' bills (OFFICE1 (user Ali), running "
              "Post): nothing was taken back here. UnPost again when it has finished.");
    // once A has finished, B's UnPost goes through, and the next Post brings
    // the evening back whole
    const rules::day_closing::UnpostResult unpost = rules::day_closing::UnpostShift(
        *second.MainConnection, *fixtures::CountersOf(second), "1", 2, kDay);
    EXPECT_TRUE(unpost.AllDone()) << unpost.Text();
    EXPECT_EQ(unpost.counters.at(0).officeBills, 2);
    EXPECT_EQ(PostedButNotInTheOffice(1), Rows{});
    const rules::day_closing::PostResult again =
        rules::day_closing::PostBills(Main(), *fixtures::CountersOf(session), "1", kDay);
    EXPECT_TRUE(again.AllPosted()) << again.Text();
    EXPECT_EQ(again.counters.at(0).posted, 2);
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"4"});
    EXPECT_EQ(PostedButNotInTheOffice(1), Rows{});
}

// And the other way round: a Post pressed on A while B's UnPost runs is
// refused, naming B, and posts nothing.
TEST_F(PostingLockTest, APostDuringAnUnPostIsRefusedNamingTheUnPost) {
    {
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}}, 1);
        AddTillBill(*t1, 1, 2, 1, 40, 0, {{100, 4, 10, 8}}, 2);
    }
    ASSERT_TRUE(rules::day_closing::PostBills(Main(), *fixtures::CountersOf(session), "1", kDay)
                    .AllPosted());
    std::vector<rules::day_closing::PostResult> meanwhile;
    core::WalkHooks hooks;
    hooks.Starting = [&](const core::CounterVisit&) {
        meanwhile.push_back(
            rules::day_closing::PostBills(Main(), *fixtures::CountersOf(session), "1", kDay));
    };
    const rules::day_closing::UnpostResult unpost = rules::day_closing::UnpostShift(
        *second.MainConnection, *fixtures::CountersOf(second), "1", 2, kDay, hooks);
    EXPECT_TRUE(unpost.AllDone()) << unpost.Text();
    ASSERT_EQ(meanwhile.size(), 1u);
    EXPECT_TRUE(meanwhile[0].busy);
    EXPECT_TRUE(meanwhile[0].counters.empty());
    EXPECT_EQ(meanwhile[0].Text(),
              "Another computer is working on the counters' bills (OFFICE1 (user Sara), running "
              "UnPost): nothing was posted here. Post again when it has finished.");
    EXPECT_EQ(PostedButNotInTheOffice(1), Rows{});
    EXPECT_EQ(RowsOf(Main(), "select BillNo from BillMaster"), Rows{"1"});
}

// Every operation that changes the counters' bills or the office's bill
// tables, run on B while A holds the posting lock: each is refused naming A
// and changes nothing on the counters or in the office.
class EveryBillOperationTest : public PostingLockTest {
  protected:
    void SetUp() override {
        PostingLockTest::SetUp();
        // counter 2 posted (its copies in the office, BillDate written);
        // counter 1 not yet, with a cleared bill and a line the upgrade
        // would give '-'
        {
            auto t2 = tills.Open(2);
            AddTillBill(*t2, 2, 1, 1, 30, 0, {{100, 3, 10, 8}}, 1);
            AddTillBill(*t2, 2, 2, 1, 40, 0, {{100, 4, 10, 8}}, 2);
        }
        ASSERT_TRUE(rules::day_closing::PostBills(Main(), *fixtures::CountersOf(session), "2", kDay)
                        .AllPosted());
        {
            auto t1 = tills.Open(1);
            AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}}, 1);
            Cleared(*t1, 1, 20, 1, 1, 2, 100);
            t1->Execute("update BillDetail set Saleid=null");
        }
        // an item whose quantities Packing2 zeroes, and a closing cost that
        // Rate would copy into its bill lines
        fixtures::ItemRow rice = fixtures::BareItem(100, "Rice");
        rice.saleQty = 7;
        fixtures::Shop(Main()).AddItem(rice);
        Main().Execute("insert into ClosingStock (Barcode, PQty, Cost) values (100, 1, 9)");
    }

    // What the operations could change, on the counters and in the office.
    Rows Everything() {
        Rows all;
        auto add = [&](sql::Connection& c, const char* where, const std::string& query) {
            for (const std::string& r : RowsOf(c, query)) all.push_back(std::string(where) + r);
        };
        for (int counter : {1, 2}) {
            auto t = tills.Open(counter);
            const std::string where = "till " + std::to_string(counter) + ": ";
            add(*t, where.c_str(),
                "select BillNo, Types, post, BillDate from BillMaster order by BillNo, Types");
            add(*t, where.c_str(),
                "select BillNo, Types, BarCode, Post, Saleid from BillDetail order by BillNo, "
                "Types, BarCode");
            add(*t, where.c_str(), "select BillNo, Post from BillDetailClear order by BillNo");
            add(*t, where.c_str(), "select Shiftid, ShiftOpen, ShiftClose from Shifting");
        }
        add(Main(), "office: ",
            "select CounterID, BillNo, Types from BillMaster order by CounterID, BillNo, Types");
        add(Main(), "office: ",
            "select CounterID, BillNo, Types, BarCode, Cost from BillDetail order by CounterID, "
            "BillNo, Types");
        add(Main(), "office: ", "select CounterID, BillNo from BillDetailClear");
        add(Main(), "office: ", "select SaleDate from BillDate");
        add(Main(), "office: ", "select count(*) from StockDetail");
        add(Main(), "office: ", "select BARCODE, SaleQty from ITEMS");
        return all;
    }
};

TEST_F(EveryBillOperationTest, EachIsRefusedNamingTheHolderAndChangesNothing) {
    const sql::Connection::LockTry held =
        Main().TryLock("posting", "OFFICE1 (user Ali), running Post");
    ASSERT_TRUE(held.hold);
    const Rows before = Everything();
    // Post Stock has a day to take off BillDate
    ASSERT_EQ(RowsOf(Main(), "select count(*) from BillDate"), Rows{"1"});
    sql::Connection& b = *second.MainConnection;
    const std::string station = core::LockHolderText(second);
    struct Case {
        const char* name;
        std::function<std::string()> run;  // the refusal it gave
        const char* refusal;
    };
    const Case cases[] = {
        {"Post",
         [&] {
             return rules::day_closing::PostBills(b, *fixtures::CountersOf(second), "12", kDay)
                 .Text();
         },
         "nothing was posted here. Post again"},
        {"Clear Bill",
         [&] {
             return rules::day_closing::ClearBills(b, *fixtures::CountersOf(second), "1", kDay)
                 .Text();
         },
         "nothing was transferred here. Clear Bill again"},
        {"UnPost",
         [&] {
             return rules::day_closing::UnpostShift(b, *fixtures::CountersOf(second), "2", 1, kDay)
                 .Text();
         },
         "nothing was taken back here. UnPost again"},
        {"Shift Open",
         [&] {
             return rules::day_closing::OpenShift(b, *fixtures::CountersOf(second), "1",
                                                  " Morning ", kDay)
                 .refusal;
         },
         "nothing was changed here. Shift Open again"},
        {"Delete (bill report)",
         [&] {
             rules::reports::DeletionRequest request;
             request.counter = "2";
             request.billNumber = "1";
             request.day = kDay;
             return rules::reports::DeleteBillFromReport(b, *fixtures::CountersOf(second), request,
                                                         [](const std::string&) { return true; })
                 .message;
         },
         "nothing was deleted here. Delete the bill again"},
        {"Press IT",
         [&] {
             return rules::day_closing::UpgradeCounters(b, *fixtures::CountersOf(second), "1")
                 .Text();
         },
         "nothing was upgraded here. Press IT again"},
        {"Post Stock", [&] { return rules::stock::PostStock(b, station).busy; },
         "nothing was rebuilt here. Post Stock again"},
        {"Sale",
         [&] {
             return rules::stock::RebuildSaleMonth(b, {2011, 7}, station).busy;
         },
         "nothing was rebuilt here. Sale again"},
        {"Packing2", [&] { return rules::day_closing::Packing2(b, station).busy; },
         "nothing was moved here. Packing2 again"},
        {"Rate", [&] { return rules::day_closing::Rate(b, station).busy; },
         "nothing was changed here. Rate again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = c.run();
        EXPECT_EQ(refusal,
                  std::string("Another computer is working on the counters' bills (OFFICE1 (user "
                              "Ali), running Post): ") +
                      c.refusal + " when it has finished.");
        EXPECT_EQ(Everything(), before);
    }
}

// The lock is given back when an operation ends, whatever it did: the next
// one, on either computer, takes it.
TEST_F(EveryBillOperationTest, AnOperationThatEndedLeavesTheLockFree) {
    sql::Connection& b = *second.MainConnection;
    const std::string station = core::LockHolderText(second);
    EXPECT_TRUE(rules::stock::PostStock(b, station).busy.empty());
    EXPECT_TRUE(rules::day_closing::Rate(Main(), core::LockHolderText(session)).busy.empty());
    const rules::day_closing::UnpostResult unpost =
        rules::day_closing::UnpostShift(b, *fixtures::CountersOf(second), "2", 1, kDay);
    EXPECT_TRUE(unpost.AllDone()) << unpost.Text();
    const rules::day_closing::PostResult post =
        rules::day_closing::PostBills(Main(), *fixtures::CountersOf(session), "12", kDay);
    EXPECT_TRUE(post.AllPosted()) << post.Text();
    const rules::day_closing::PostingLock lock(b, station, "Post");
    EXPECT_TRUE(lock.Held());
}

}  // namespace

namespace {

// A report's reading watched for a Post: one that held the lock before the
// reading, or took it while the rows were read, is named on the sheet; the
// watch itself leaves the lock free.
TEST_F(PostingLockTest, AReportReadWhileAnotherComputerPostsIsToldWho) {
    const std::string notice =
        "Not final: another computer was working on the counters' bills (OFFICE1 (user Sara), "
        "running Post) while this sheet was made; bills it had not finished are missing from "
        "these figures or counted in them.";
    sql::Connection& b = *second.MainConnection;
    int reads = 0;
    EXPECT_EQ(rules::day_closing::ReadWatchingPosting(Main(), [&] { ++reads; }), "");
    {
        const rules::day_closing::PostingLock before(b, core::LockHolderText(second), "Post");
        ASSERT_TRUE(before.Held());
        EXPECT_EQ(rules::day_closing::ReadWatchingPosting(Main(), [&] { ++reads; }), notice);
    }
    std::unique_ptr<rules::day_closing::PostingLock> during;
    EXPECT_EQ(rules::day_closing::ReadWatchingPosting(
                  Main(),
                  [&] {
                      ++reads;
                      during = std::make_unique<rules::day_closing::PostingLock>(
                          b, core::LockHolderText(second), "Post");
                  }),
              notice);
    ASSERT_TRUE(during->Held());
    during.reset();
    EXPECT_EQ(reads, 3);
    EXPECT_TRUE(rules::day_closing::PostingLock(b, "", "Post").Held());
}

}  // namespace

namespace {

// The office connection a report reads through, which lets another computer
// act at one moment of the reading: at the report's look at the posting lock
// (`atLook`), or once `afterStatements` statements of the reading have run.
class ReadingWatch : public sql::ForwardingConnection {
  public:
    explicit ReadingWatch(sql::Connection& inner) : ForwardingConnection(inner) {}
    std::function<void()> atLook;
    std::function<void()> afterStatements;
    int statements = 0, after = 1;

    LockTry TryLock(const std::string& name, const std::string& holder) override {
        LockTry t = ForwardingConnection::TryLock(name, holder);
        Fire(atLook);
        return t;
    }
    LockLook LookAtLock(const std::string& name) override {
        LockLook l = ForwardingConnection::LookAtLock(name);
        Fire(atLook);
        return l;
    }
    sql::Recordset Execute(std::string_view sqlText) override {
        sql::Recordset r = ForwardingConnection::Execute(sqlText);
        if (++statements == after) Fire(afterStatements);
        return r;
    }
    sql::Recordset Execute(std::string_view sqlText, const std::vector<sql::Value>& p) override {
        sql::Recordset r = ForwardingConnection::Execute(sqlText, p);
        if (++statements == after) Fire(afterStatements);
        return r;
    }

  private:
    static void Fire(std::function<void()>& f) {
        if (!f) return;
        std::function<void()> once = std::move(f);
        f = nullptr;
        once();
    }
};

// A report's look at the posting lock takes nothing: a Post that another
// computer starts at the very moment of the look goes on, and the sheet
// still names it.
TEST_F(PostingLockTest, AReportsLookNeverRefusesAPostStartedAtThatMoment) {
    sql::Connection& b = *second.MainConnection;
    ReadingWatch report(Main());
    std::unique_ptr<rules::day_closing::PostingLock> post;
    report.atLook = [&] {
        post = std::make_unique<rules::day_closing::PostingLock>(b, core::LockHolderText(second),
                                                                 "Post");
    };
    const std::string notice = rules::day_closing::ReadWatchingPosting(report, [] {});
    ASSERT_TRUE(post);
    EXPECT_TRUE(post->Held()) << post->Refusal("posted", "Post");
    EXPECT_NE(notice.find("(OFFICE1 (user Sara), running Post)"), std::string::npos) << notice;
    post.reset();
    // A whole Post at the moment of the look: nothing refused.
    report.atLook = [&] {
        const rules::day_closing::PostResult r =
            rules::day_closing::PostBills(b, *fixtures::CountersOf(second), "12", kDay);
        EXPECT_FALSE(r.busy) << r.Text();
    };
    rules::day_closing::ReadWatchingPosting(report, [] {});
    EXPECT_FALSE(report.atLook);  // it ran
    EXPECT_TRUE(rules::day_closing::PostingLock(b, "", "Post").Held());
}

// A Post that starts and ends while a report reads (the day sheet reads its
// figures and its bill counts in separate statements) leaves the lock free
// at both of the report's looks; the sheet is still marked not final.
TEST_F(PostingLockTest, APostThatStartsAndEndsInsideAReportsReadingMarksItNotFinal) {
    const std::string notice =
        "Not final: another computer was working on the counters' bills (OFFICE1 (user Sara), "
        "running Post) while this sheet was made; bills it had not finished are missing from "
        "these figures or counted in them.";
    sql::Connection& b = *second.MainConnection;
    auto post = [&] {
        const rules::day_closing::PostResult r =
            rules::day_closing::PostBills(b, *fixtures::CountersOf(second), "12", kDay);
        EXPECT_FALSE(r.busy) << r.Text();
    };
    EXPECT_EQ(rules::day_closing::ReadWatchingPosting(Main(), post), notice);
    EXPECT_EQ(rules::day_closing::ReadWatchingPosting(Main(), [] {}), "");

    for (rules::day_closing::SaleSheetKind kind :
         {rules::day_closing::SaleSheetKind::Sale,
          rules::day_closing::SaleSheetKind::ByDepartment}) {
        ReadingWatch report(Main());
        report.afterStatements = post;  // after the sheet's first statement
        const rules::day_closing::SaleSheet sheet =
            rules::day_closing::BuildSaleSheet(report, kind, {kDay, kDay});
        EXPECT_FALSE(report.afterStatements);  // the Post ran inside the reading
        EXPECT_EQ(sheet.notice, notice);
    }
}

}  // namespace
