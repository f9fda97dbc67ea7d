// The one walk over a counter list, on till databases of counters 1, 2 and 5
// in a data folder (counter 3 has none: it cannot be reached).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Connections.h"
#include "core/CounterWalk.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "fixtures/CounterTills.h"
#include "fixtures/SmallDisk.h"

namespace {

using State = core::CounterVisit::State;

// Each test gets a fresh session with tills for counters 0, 1, 2 and 5. Walk runs the real till
// opener with a small work that reads BillMaster, so a visit is Done only when a till opened and
// holds the till schema.
class CounterWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No till is made for counter 3, so every list that names 3 meets a counter that cannot be
        // reached. Counter 0 is made for the tests of how zero is addressed.
        for (int n : {0, 1, 2, 5}) tills.Make(n);
    }

    // "<counter>:<host>:<state>" per place, the work's counters in `worked`.
    std::vector<std::string> Walk(const std::string& list, core::WalkOptions options = {}) {
        // Cleared on each call, so a second Walk in one test reports only its own counters, as the
        // "5" after the walk of "35" shows.
        worked.clear();
        // Kept in the fixture so a test can look at AllDone, blankList, endedAtUnreachable and
        // Text of the last walk after Walk returns.
        result = core::WalkCounters(counters, list, options, core::TillOpener(),
                                    [&](sql::Connection& till, const core::CounterVisit& v) {
                                        till.Execute("select count(*) from BillMaster");
                                        worked += v.counter;
                                    });
        std::vector<std::string> out;
        for (const auto& v : result.visits) {
            // Any state other than the three named reads as "skipped", which is how blanks and
            // letters inside a list show up.
            const char* state = v.state == State::Done         ? "done"
                                : v.state == State::NotReached ? "off"
                                : v.state == State::Failed     ? "failed"
                                                               : "skipped";
            // The place is the one-based position in the list, so for "1 a2" the letter a is place
            // 3 and counter 2 is place 4.
            out.push_back(std::to_string(v.place) + ":" + v.counter + ":" + v.host + ":" + state);
        }
        return out;
    }

    core::Session session;
    // Declared after session and before counters, and members are built in declaration order, so
    // the tills' settings reach the session before CounterAccess is made from it.
    fixtures::CounterTills tills{session};
    core::CounterAccess counters{session};  // made once the tills' settings are in the session
    core::WalkResult result;
    std::string worked;
};

// Each digit is visited in list order. For "1235" counter 3 is reported off while 1, 2 and 5 still
// run, so worked is "125" and AllDone is false.
TEST_F(CounterWalkTest, VisitsEachDigitInOrderAndGoesOnPastAnUnreachableCounter) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Walk("1235"), (V{"1:1:Counter1:done", "2:2:Counter2:done", "3:3:Counter3:off",
                               "4:5:Counter5:done"}));
    EXPECT_EQ(worked, "125");
    EXPECT_FALSE(result.AllDone());
    EXPECT_NE(result.Text().find("Counter 3 (Counter3): not reached"), std::string::npos)
        << result.Text();
    // the place of the unreachable counter in the list, not its digit
    EXPECT_EQ(Walk("35"), (V{"1:3:Counter3:off", "2:5:Counter5:done"}));
    EXPECT_EQ(worked, "5");
}

// The same list "0" gives host "." for Local, the session's database server name for Server, and
// the prefix plus the digit, "Counter0", for Prefix.
TEST_F(CounterWalkTest, TheDigitZeroIsAddressedAsTheOperationSays) {
    using V = std::vector<std::string>;
    core::WalkOptions o;
    o.zero = core::ZeroHost::Local;
    EXPECT_EQ(Walk("0", o), V{"1:0:.:done"});
    o.zero = core::ZeroHost::Server;
    EXPECT_EQ(Walk("0", o), V{"1:0:" + session.DbServerName + ":done"});
    o.zero = core::ZeroHost::Prefix;
    EXPECT_EQ(Walk("0", o), V{"1:0:Counter0:done"});
    // After the walk, the access object's current counter is the one last visited, here 0.
    EXPECT_EQ(counters.CurrentCounter, "0");
    EXPECT_EQ(worked, "0");
}

// A list of blanks only and an empty list both visit nothing but differ in blankList, while blanks
// and letters between digits each take a place of their own.
TEST_F(CounterWalkTest, BlankAndEmptyListsAndCharactersThatAreNoDigits) {
    using V = std::vector<std::string>;
    // blanks only: the operation ends before its first counter
    EXPECT_EQ(Walk("   "), V{});
    EXPECT_TRUE(result.blankList);
    // empty: nothing visited, the operation goes on
    EXPECT_EQ(Walk(""), V{});
    EXPECT_FALSE(result.blankList);
    // With no visits at all AllDone holds, so an empty list counts as a walk that went through.
    EXPECT_TRUE(result.AllDone());
    // a blank or a letter inside a list names no counter: reported, skipped,
    // never opened as a till
    EXPECT_EQ(Walk("1 a2"),
              (V{"1:1:Counter1:done", "2: ::skipped", "3:a::skipped", "4:2:Counter2:done"}));
    // Only the two digits reached the work: the blank and the letter left no trace in worked.
    EXPECT_EQ(worked, "12");
    EXPECT_NE(result.Text().find("\"a\" is not a counter number"), std::string::npos)
        << result.Text();
}

// Two options are tried in turn. endAtUnreachable stops the walk at the first counter with no
// till, and endWhenListReadsZero ends it at once for the lists tried here.
TEST_F(CounterWalkTest, AnOperationCanEndAtTheFirstUnreachableCounterOrAtAListOfZero) {
    using V = std::vector<std::string>;
    core::WalkOptions o;
    o.endAtUnreachable = true;
    // In "1325" the walk stops at counter 3, so 2 and 5 are never visited and worked is only "1".
    EXPECT_EQ(Walk("1325", o), (V{"1:1:Counter1:done", "2:3:Counter3:off"}));
    EXPECT_TRUE(result.endedAtUnreachable);
    EXPECT_EQ(worked, "1");

    // Reset so endAtUnreachable does not carry into the cases that follow.
    o = {};
    o.endWhenListReadsZero = true;
    // Each of these, the empty list included, ends with blankList set and no visit.
    for (const char* zero : {"0", "00", "x1", ""}) {
        EXPECT_EQ(Walk(zero, o), V{}) << zero;
        EXPECT_TRUE(result.blankList) << zero;
    }
    // A list that starts with 0 but goes on with digits is walked: all three places, 0, 1 and 2,
    // come back.
    EXPECT_EQ(Walk("012", o).size(), 3u);
}

// The work inserts a row in each till and throws for counter 1 after its insert. That visit is
// Failed with the thrown text as its reason and its row is gone, while counter 2 still gets its
// row.
TEST_F(CounterWalkTest, AFailingCounterIsRolledBackAndTheWalkGoesOn) {
    std::vector<std::string> states;
    result = core::WalkCounters(counters, "12", {}, core::TillOpener(),
                                [&](sql::Connection& till, const core::CounterVisit& v) {
                                    till.Execute("insert into NewItems (BarCode) values (7)");
                                    if (v.counter == "1") throw sql::DbError("disk full");
                                });
    ASSERT_EQ(result.visits.size(), 2u);
    EXPECT_EQ(result.visits[0].state, State::Failed);
    EXPECT_EQ(result.visits[0].reason, "disk full");
    EXPECT_EQ(result.visits[1].state, State::Done);
    EXPECT_EQ(tills.Open(1)->Execute("select count(*) from NewItems").Field(0).Number(), 0);
    EXPECT_EQ(tills.Open(2)->Execute("select count(*) from NewItems").Field(0).Number(), 1);
    // After the walk the shared counter connection is left closed.
    EXPECT_FALSE(counters.CounterConnection->IsOpen());
}

TEST_F(CounterWalkTest, ACancelledWalkStopsBeforeTheNextCounter) {
    core::WalkHooks hooks;
    int asked = 0;
    // The hook answers false on its first call and true from the second. 1 > 1 is false, so
    // counter 1 is visited; then 2 > 1 stops the walk before counter 2.
    hooks.Cancelled = [&] { return ++asked > 1; };
    result = core::WalkCounters(
        counters, "125", {}, core::TillOpener(), [](sql::Connection&, const core::CounterVisit&) {},
        hooks);
    EXPECT_TRUE(result.cancelled);
    ASSERT_EQ(result.visits.size(), 1u);
    EXPECT_EQ(result.visits[0].counter, "1");
}

// Unlike the walk, the check of "1 3x" gives three entries, not four: the blank takes no entry,
// while the letter x does, as not reached.
TEST_F(CounterWalkTest, TheTillCheckOpensEachCounterOnceAndNamesTheOnesItCannot) {
    auto checks = core::CheckTills(counters, "1 3x", core::ZeroHost::Server);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_TRUE(checks[0].reached);
    // A reached till names its catalog, Till plus the digit.
    EXPECT_EQ(checks[0].catalog, "Till1");
    EXPECT_FALSE(checks[1].reached);
    EXPECT_EQ(checks[1].host, "Counter3");
    EXPECT_FALSE(checks[2].reached);
    const std::string text = core::TillCheckText(checks);
    EXPECT_NE(text.find("Counter 1 (Counter1, Till1): opened"), std::string::npos) << text;
    EXPECT_NE(text.find("Counter 3 (Counter3, Till3): NOT reached"), std::string::npos) << text;
    EXPECT_NE(text.find("\"x\": \"x\" is not a counter number"), std::string::npos) << text;
    // With ZeroHost::Server, counter 0 is looked for on the session's database server and is
    // reached there.
    checks = core::CheckTills(counters, "0", core::ZeroHost::Server);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].host, session.DbServerName);
    EXPECT_TRUE(checks[0].reached);
}

}  // namespace

// The office and its counters' tills on one small disk of this computer: a
// full disk is said to be full, not taken for counters that are off.
TEST(CounterWalkOnThisComputersDisk, AFullDiskIsNamedNotTakenForCountersThatAreOff) {
    fixtures::SmallDisk disk(8 * 1024);
    if (!disk.Skipped().empty()) GTEST_SKIP() << disk.Skipped();
    core::Session session;
    // The data folder lies on the small disk, so filling the disk fills the place where the tills
    // are kept.
    core::Settings settings = core::Settings::Defaults(disk.File("data"));
    session.settings = &settings;
    settings.ApplyTo(session);
    // Counter 1 is set as current with its host, so TillProperties names counter 1's till when it
    // is made below.
    session.CurrentCounter = "1";
    session.CounterHost = settings.CounterHostPrefix() + "1";
    {
        auto till = sql::DataSources(settings.DataSourceConfig())
                        .MakeCreating(core::TillProperties(session));
        till->Open();
        // The till schema is run into the new till so the walk's update of BillMaster can run. The
        // inner block closes the till before any walk.
        core::RunScriptFolder(*till, std::string(BACKOFFICE_SCHEMA_DIR) + "/till");
        till->Close();
    }
    auto walk = [&] {
        // A new CounterAccess per walk, so each of the three walks starts from the same session
        // state.
        core::CounterAccess counters(session);
        return core::WalkCounters(counters, "13", {}, core::TillOpener(),
                                  [](sql::Connection& till, const core::CounterVisit&) {
                                      // The work writes, so a full disk makes counter 1's visit
                                      // fail rather than only read.
                                      till.Execute("update BillMaster set Post = 1");
                                  });
    };
    // with room: counter 1 is done, counter 3 (no till) is off as ever
    core::WalkResult r = walk();
    ASSERT_EQ(r.visits.size(), 2u);
    EXPECT_EQ(r.visits[0].state, State::Done);
    EXPECT_EQ(r.visits[1].state, State::NotReached);
    // With room left, an unreachable counter is not blamed on the disk.
    EXPECT_FALSE(r.visits[1].thisDiskFull);
    EXPECT_EQ(r.Text().find("disk is full"), std::string::npos) << r.Text();

    disk.Fill();
    r = walk();
    ASSERT_EQ(r.visits.size(), 2u);
    EXPECT_NE(r.visits[0].state, State::Done);
    for (const core::CounterVisit& v : r.visits) {
        SCOPED_TRACE(v.counter);
        EXPECT_TRUE(v.thisDiskFull);
        // rfind at position 0 checks that the reason begins with the full-disk text naming the
        // data folder. This is asserted for every visit, counter 3 included, though it has no
        // till.
        EXPECT_EQ(v.reason.rfind("this computer's disk is full (" + disk.File("data") + ")", 0), 0u)
            << v.reason;
    }
    EXPECT_NE(r.Text().find("Counter 1 (Counter1): "), std::string::npos) << r.Text();

    // room again: the counter is reached as before
    disk.Free();
    r = walk();
    EXPECT_EQ(r.visits[0].state, State::Done);
    EXPECT_FALSE(r.visits[0].thisDiskFull);
}
