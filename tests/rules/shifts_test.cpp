// Shift Open and UnPost: the shift state a counter's sale program reads, and
// a posted shift taken back so that the next Post brings it again.
#include "rules/Shifts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Connections.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/PostShop.h"
#include "fixtures/ShopDb.h"
#include "rules/BillPost.h"

namespace {

using dayclosingtest::AddTillBill;
using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using rules::day_closing::ShiftChoice;
using Rows = std::vector<std::string>;

// The fixture reads and seeds a counter's Shifting table through connections to that counter that
// it opens itself.
class ShiftsTest : public dayclosingtest::PostShop {
  protected:
    // Rows come back ordered by Shiftid, with columns joined by "|" and the day as yyyy-mm-dd.
    Rows Shifting(int counter) {
        return RowsOf(*tills.Open(counter),
                      "select Shiftid, ShiftOpen, ShiftClose, ShiftDate, CounterID from Shifting "
                      "order by Shiftid");
    }
    // A stale state (shift 2 open on 4 July) is written first, so each case can show that
    // OpenShift replaces it.
    void OldState(int counter) {
        tills.Open(counter)->Execute(
            "insert into Shifting (Shiftid, ShiftOpen, ShiftClose, ShiftDate, CounterID) values "
            "(2, 1, 0, '07/04/2011', 1)");
    }
};

TEST_F(ShiftsTest, ShiftOpenWritesTheStateOfTheChosenShift) {
    // Morning gives one row with shift 1 open. Evening gives shift 1 both opened and closed plus
    // shift 2 open. A blank text clears all rows. The messages are compared character for
    // character.
    struct Case {
        const char* shiftText;
        Rows rows;
        const char* message;
    } cases[] = {
        {" Morning ", {"1|1|0|2011-07-05|1"}, " Successfully Open Morning Shift "},
        {" Evening ",
         {"1|1|1|2011-07-05|1", "2|1|0|2011-07-05|1"},
         " Successfully Open Eveing Shift "},
        {"", {}, " Shift Status Has Been Clear "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shiftText);
        // The stale row is added again before each case on top of whatever the previous case left,
        // and the expected rows show that none of it survives.
        OldState(1);
        const rules::day_closing::ShiftOpenResult r = rules::day_closing::OpenShift(
            Main(), *fixtures::CountersOf(session), "1", c.shiftText, kDay);
        EXPECT_TRUE(r.reached) << r.notReached;
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.host, "Counter1");
        EXPECT_EQ(Shifting(1), c.rows);
        // ShiftChoiceOf is dereferenced, so all three texts, blank included, must be read as a
        // choice.
        EXPECT_EQ(
            rules::day_closing::ShiftOpenMessage(*rules::day_closing::ShiftChoiceOf(c.shiftText)),
            c.message);
    }
}

// A refused shift text writes nothing, and OpenShift reads its counter list as one number, not
// digit by digit.
TEST_F(ShiftsTest, ShiftOpenRefusesAnotherTextAndReadsTheListAsOneCounter) {
    OldState(1);
    rules::day_closing::ShiftOpenResult r =
        rules::day_closing::OpenShift(Main(), *fixtures::CountersOf(session), "1", "Noon", kDay);
    EXPECT_NE(r.refusal.find("\"Noon\" is no shift"), std::string::npos);
    EXPECT_FALSE(r.reached);
    EXPECT_EQ(Shifting(1), Rows{"2|1|0|2011-07-04|1"});
    // "12" is counter 12, not counters 1 and 2: it cannot be reached here
    r = rules::day_closing::OpenShift(Main(), *fixtures::CountersOf(session), "12", " Morning ",
                                      kDay);
    EXPECT_EQ(r.counter, 12);
    EXPECT_EQ(r.host, "Counter12");
    EXPECT_FALSE(r.reached);
    EXPECT_EQ(Shifting(1), Rows{"2|1|0|2011-07-04|1"});
    r = rules::day_closing::OpenShift(Main(), *fixtures::CountersOf(session), "  ", " Morning ",
                                      kDay);
    EXPECT_TRUE(r.emptyList);
    r = rules::day_closing::OpenShift(Main(), *fixtures::CountersOf(session), "x1", " Morning ",
                                      kDay);
    EXPECT_NE(r.refusal.find("names no counter"), std::string::npos);
    EXPECT_EQ(Shifting(1), Rows{"2|1|0|2011-07-04|1"});
}

// A trigger on the till aborts OpenShift's insert. The counter was reached, the trigger's text is
// reported, and the stale row survives, so anything removed before the insert is rolled back.
TEST_F(ShiftsTest, AShiftOpenThatFailsLeavesTheOldStateWhole) {
    OldState(1);
    {
        // The block ends this connection's life before OpenShift opens its own.
        auto till = tills.Open(1);
        // Raw needs the SQLite connection itself, and the ASSERT stops the test if the till is of
        // another kind.
        auto* lite = dynamic_cast<sql::SqliteConnection*>(till.get());
        ASSERT_NE(lite, nullptr);
        fixtures::Raw(*lite,
                      "CREATE TRIGGER refuse BEFORE INSERT ON Shifting BEGIN SELECT "
                      "RAISE(ABORT, 'the counter refuses'); END");
    }
    const rules::day_closing::ShiftOpenResult r = rules::day_closing::OpenShift(
        Main(), *fixtures::CountersOf(session), "1", " Evening ", kDay);
    EXPECT_TRUE(r.reached);
    EXPECT_NE(r.failure.find("the counter refuses"), std::string::npos) << r.failure;
    EXPECT_EQ(Shifting(1), Rows{"2|1|0|2011-07-04|1"});
}

// ---- UnPost ----

class UnpostTest : public dayclosingtest::PostShop {
  protected:
    void SetUp() override {
        PostShop::SetUp();
        // On counters 1 and 2, bills 1 and 2 get 1 as AddTillBill's last argument and bill 3 gets
        // 2. Unposting shift 1 later takes back bills 1 and 2 and leaves bill 3.
        for (int counter : {1, 2}) {
            auto t = tills.Open(counter);
            AddTillBill(*t, counter, 1, 1, 30, 0, {{100, 3, 10, 8}}, 1);
            AddTillBill(*t, counter, 2, 4, 20, 0, {{100, 2, 10, 8}}, 1);
            AddTillBill(*t, counter, 3, 1, 40, 0, {{100, 4, 10, 8}}, 2);
        }
        // PostBills reads "12" as counters 1 and 2, one digit each, unlike OpenShift's list.
        const rules::day_closing::PostResult r = rules::day_closing::PostBills(
            *session.MainConnection, *fixtures::CountersOf(session), "12", kDay);
        ASSERT_TRUE(r.AllPosted()) << r.Text();
        // posted is the office's state after a full post, which every later Post must restore.
        posted = Office();
    }
    // Each office bill is listed with its counter, number, type, total and the count of its own
    // lines.
    Rows Office() {
        return RowsOf(Main(),
                      "select m.CounterID, m.BillNo, m.Types, m.Total, (select count(*) from "
                      "BillDetail d where d.CounterID=m.CounterID and d.BillNo=m.BillNo and "
                      "d.Types=m.Types) from BillMaster m order by m.CounterID, m.BillNo");
    }
    // A till bill is listed with its post mark and the sum of its lines' Post marks.
    Rows Marks(int counter) {
        return RowsOf(*tills.Open(counter),
                      "select BillNo, post, (select sum(Post) from BillDetail d where "
                      "d.BillNo=m.BillNo and d.Types=m.Types) from BillMaster m order by BillNo");
    }
    Rows posted;
};

TEST_F(UnpostTest, TheShiftIsTakenBackOnEachCounterAndTheNextPostBringsItAgain) {
    // "132" names three counters in order. Counters 1 and 2 each have 2 bills taken back, with 2
    // office bills and 2 lines removed. Counter 3 is not reached, so AllDone is false.
    const rules::day_closing::UnpostResult r = rules::day_closing::UnpostShift(
        *session.MainConnection, *fixtures::CountersOf(session), "132", 1, kDay);
    ASSERT_EQ(r.counters.size(), 3u);
    EXPECT_EQ(r.counters[0].bills, 2);
    EXPECT_EQ(r.counters[0].officeBills, 2);
    EXPECT_EQ(r.counters[0].officeLines, 2);
    EXPECT_EQ(r.counters[1].visit.state, core::CounterVisit::State::NotReached);
    EXPECT_EQ(r.counters[2].bills, 2);
    EXPECT_FALSE(r.AllDone());
    EXPECT_NE(r.Text().find("Counter 3 (Counter3): not reached"), std::string::npos) << r.Text();
    // the evening stays posted
    EXPECT_EQ(Office(), (Rows{"1|3|1|40|1", "2|3|1|40|1"}));
    // Bills 1 and 2 are unmarked on the till and their lines sum to 0, while bill 3 keeps its
    // marks.
    EXPECT_EQ(Marks(1), (Rows{"1|0|0", "2|0|0", "3|1|1"}));
    // The next Post brings 2 bills per counter again, and the office matches the snapshot exactly.
    const rules::day_closing::PostResult again = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "12", kDay);
    EXPECT_TRUE(again.AllPosted()) << again.Text();
    EXPECT_EQ(again.counters[0].posted, 2);
    EXPECT_EQ(Office(), posted);
    EXPECT_EQ(Marks(1), (Rows{"1|1|1", "2|1|1", "3|1|1"}));
}

TEST_F(UnpostTest, AListThatReadsAsZeroTakesNothingBack) {
    // "0", a blank, spaces and "x" all count as a blank list, so no counter is visited and the
    // office keeps its bills.
    for (const char* list : {"0", "", "  ", "x"}) {
        SCOPED_TRACE(list);
        const rules::day_closing::UnpostResult r = rules::day_closing::UnpostShift(
            *session.MainConnection, *fixtures::CountersOf(session), list, 1, kDay);
        EXPECT_TRUE(r.blankList);
        EXPECT_TRUE(r.counters.empty());
        EXPECT_EQ(Office(), posted);
    }
}

TEST_F(UnpostTest, AFaultAnywhereIsMadeWholeByTheNextPost) {
    // After each faulted run, check posts counter 1 again and expects the office and the till's
    // marks to be whole.
    auto check = [&](const fixtures::FaultRun&) {
        const rules::day_closing::PostResult r = rules::day_closing::PostBills(
            *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
        EXPECT_TRUE(r.AllPosted()) << r.Text();
        EXPECT_EQ(Office(), posted);
        EXPECT_EQ(Marks(1), (Rows{"1|1|1", "2|1|1", "3|1|1"}));
        return true;
    };
    // the office: the till's bills are unposted and the copies stay; the
    // next Post finds them whole and only marks them
    fixtures::EveryStatementFailsInTurn(
        session.MainConnection,
        [&] {
            rules::day_closing::UnpostShift(*session.MainConnection, *fixtures::CountersOf(session),
                                            "1", 1, kDay);
        },
        check);
    // the last run went through whole: post the shift again
    ASSERT_TRUE(rules::day_closing::PostBills(*session.MainConnection,
                                              *fixtures::CountersOf(session), "1", kDay)
                    .AllPosted());
    ASSERT_EQ(Office(), posted);
    fixtures::EveryStatementFailsInTurn(
        [&](const fixtures::Fault& fault) {
            // The opener opens the till as usual and then wraps the connection, so the fault hits
            // till statements. The reason string is passed back unchanged.
            const core::CounterOpener failing = [&fault](core::CounterAccess& s) {
                const std::string why = core::OpenTillConnectionWithReason(s);
                if (s.CounterConnection)
                    s.CounterConnection = fault.Wrap(std::move(s.CounterConnection));
                return why;
            };
            const rules::day_closing::UnpostResult r = rules::day_closing::UnpostShift(
                *session.MainConnection, *fixtures::CountersOf(session), "1", 1, kDay, {}, failing);
            // a failed till step changes nothing there, nor in the office
            if (!r.counters.empty() &&
                r.counters[0].visit.state == core::CounterVisit::State::Failed) {
                EXPECT_EQ(Office(), posted);
            }
        },
        check);
}

}  // namespace
