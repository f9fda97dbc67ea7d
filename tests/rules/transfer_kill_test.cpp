// A transfer killed at any moment leaves every bill either whole in the
// office or not there at all, and marked on its till only when it is whole
// there; the next Post (or Clear Bill) brings every bill exactly once. The
// same for UnPost followed by Post.
//
// Rounds per operation: $BACKOFFICE_KILL_ROUNDS (default 8); run with a
// larger number outside the suite for many trials.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/PostShop.h"
#include "fixtures/SteppedChild.h"
#include "rules/BillPost.h"
#include "rules/Shifts.h"

namespace {

using dayclosingtest::AddTillBill;
using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;

int Rounds() {
    const char* e = std::getenv("BACKOFFICE_KILL_ROUNDS");
    const int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : 8;
}

// Counter 1 has more bills than one commit takes; counter 2 a few. Bills of
// both shifts, returns, alias and pack lines.
constexpr int kBills1 = 620, kBills2 = 40;

// The work of a kill test's child in one step, over a session of the child's
// own on the test's databases (ChildArgs: the office's file, the tills' data
// folder).
void InOneStep(fixtures::ChildSteps& steps, const fixtures::ChildArgs& args,
               void (*work)(core::Session&)) {
    core::Settings settings = core::Settings::Defaults(args.at(1));
    core::Session s;
    settings.ApplyTo(s);
    sql::ConnectionProperties p;
    p.InitialCatalog = "shop";
    s.MainConnection = std::make_unique<sql::SqliteConnection>(p, args.at(0));
    s.MainConnection->Open();
    steps.Begin();
    work(s);
    steps.End();
}

const fixtures::ChildRole kPosting("rules.PostBills", [](fixtures::ChildSteps& steps,
                                                         const fixtures::ChildArgs& args) {
    InOneStep(steps, args, [](core::Session& s) {
        rules::day_closing::PostBills(*s.MainConnection, *fixtures::CountersOf(s), "12", kDay);
    });
});

const fixtures::ChildRole kClearing("rules.ClearBills", [](fixtures::ChildSteps& steps,
                                                           const fixtures::ChildArgs& args) {
    InOneStep(steps, args, [](core::Session& s) {
        rules::day_closing::ClearBills(*s.MainConnection, *fixtures::CountersOf(s), "12", kDay);
    });
});

const fixtures::ChildRole kUnpostingAndPosting(
    "rules.UnpostShiftAndPost", [](fixtures::ChildSteps& steps, const fixtures::ChildArgs& args) {
        InOneStep(steps, args, [](core::Session& s) {
            rules::day_closing::UnpostShift(*s.MainConnection, *fixtures::CountersOf(s), "12", 1,
                                            kDay);
            rules::day_closing::PostBills(*s.MainConnection, *fixtures::CountersOf(s), "12", kDay);
        });
    });

class TransferKillTest : public dayclosingtest::PostShop {
  protected:
    void SetUp() override {
        PostShop::SetUp();
        for (int counter : {1, 2}) {
            auto t = tills.Open(counter);
            sql::Transaction tx(*t);
            const int bills = counter == 1 ? kBills1 : kBills2;
            for (int no = 1; no <= bills; ++no) {
                const int types = no % 9 == 0 ? 4 : 1;
                const int shift = no <= bills / 2 ? 1 : 2;
                if (no % 5 == 0)
                    AddTillBill(*t, counter, no, types, 70, 0,
                                {{200, 1, 10, 8, "."}, {300, 6, 10, 8, "Packing"}}, shift);
                else
                    AddTillBill(*t, counter, no, types, 30, 0, {{100, 3, 10, 8}}, shift);
                // the same bills cleared, for Clear Bill
                if (no % 3 == 0) {
                    t->Execute(
                        "insert into BillMasterClear (BillNo, BillDate, BillTime, UserName, "
                        "CounterID, ShiftName, Total, Cash, Less, Types, UserID, Shiftid, CardNo, "
                        "post) values (?, '07/05/2011', '07/05/2011 11:00:00', 'Ali', ?, "
                        "'Morning', 20, 20, 0, 1, 7, 1, '', 0)",
                        {no, counter});
                    for (int k = 0; k < 2; ++k)
                        t->Execute(
                            "insert into BillDetailClear (BillDate, BillNo, BarCode, Qty, Price, "
                            "Cost, ItemCode, Types, UserID, shiftid, CounterID, Post, cPrice, "
                            "iDiscount) values ('07/05/2011', ?, 100, 1, 10, 8, '--', 1, 7, 1, ?, "
                            "0, 10, 0)",
                            {no, counter});
                }
            }
            tx.Commit();
        }
        officePath = dynamic_cast<sql::SqliteConnection&>(Main()).FilePath();
    }

    // Each bill whole in the office or absent; marked on its till only when
    // whole. `cleared`: the cleared tables.
    void ExpectWholeOrAbsent(bool cleared) {
        const std::string m = cleared ? "BillMasterClear" : "BillMaster";
        const std::string d = cleared ? "BillDetailClear" : "BillDetail";
        // office: header count and line count per bill
        EXPECT_EQ(RowsOf(Main(),
                         "select count(*) from (select CounterID, BillNo, Types, count(*) "
                         "n from " +
                             m + " group by CounterID, BillNo, Types having n > 1)"),
                  Rows{"0"});
        EXPECT_EQ(
            RowsOf(Main(), "select count(*) from " + d + " l where not exists (select * from " + m +
                               " h where h.CounterID=l.CounterID and h.BillNo=l.BillNo "
                               "and h.Types=l.Types)"),
            Rows{"0"});
        for (int counter : {1, 2}) {
            SCOPED_TRACE(counter);
            auto till = tills.Open(counter);
            // the lines each bill has on the till, and its mark
            std::vector<std::string> tillBills =
                RowsOf(*till, "select BillNo, Types, post, (select count(*) from " + d +
                                  " l where l.BillNo=h.BillNo and l.Types=h.Types) from " + m +
                                  " h order by BillNo, Types");
            for (const std::string& row : tillBills) {
                const auto bar = [&](int k) {
                    size_t at = 0;
                    for (int i = 0; i < k; ++i) at = row.find('|', at) + 1;
                    return row.substr(at, row.find('|', at) - at);
                };
                const std::string no = bar(0), types = bar(1), mark = bar(2), lines = bar(3);
                const Rows office =
                    RowsOf(Main(), "select count(*), (select count(*) from " + d +
                                       " where CounterID=" + std::to_string(counter) +
                                       " and BillNo=" + no + " and Types=" + types + ") from " + m +
                                       " where CounterID=" + std::to_string(counter) +
                                       " and BillNo=" + no + " and Types=" + types);
                const bool whole = office == Rows{"1|" + lines};
                const bool absent = office == Rows{"0|0"};
                EXPECT_TRUE(whole || absent) << "bill " << no << ": " << office[0];
                if (mark == "1") {
                    EXPECT_TRUE(whole) << "bill " << no << " marked, not whole";
                }
            }
        }
    }

    // After a full run: every bill once, whole, and marked.
    void ExpectEveryBillOnce(bool cleared) {
        const std::string m = cleared ? "BillMasterClear" : "BillMaster";
        const std::string d = cleared ? "BillDetailClear" : "BillDetail";
        const int bills = cleared ? kBills1 / 3 + kBills2 / 3 : kBills1 + kBills2;
        const int lines = cleared ? 2 * bills : (kBills1 + kBills2) + (kBills1 + kBills2) / 5;
        EXPECT_EQ(RowsOf(Main(),
                         "select count(*), count(distinct CounterID * 100000 + BillNo * "
                         "10 + Types) from " +
                             m),
                  Rows{std::to_string(bills) + "|" + std::to_string(bills)});
        EXPECT_EQ(RowsOf(Main(), "select count(*) from " + d), Rows{std::to_string(lines)});
        ExpectWholeOrAbsent(cleared);
        for (int counter : {1, 2})
            EXPECT_EQ(RowsOf(*tills.Open(counter), "select count(*) from " + m + " where post=0"),
                      Rows{"0"});
    }

    void Reset() {
        for (const char* t :
             {"BillMaster", "BillDetail", "BillDate", "BillMasterClear", "BillDetailClear"})
            Main().Execute(std::string("delete from ") + t);
        for (int counter : {1, 2}) {
            auto till = tills.Open(counter);
            for (const char* t : {"BillMaster", "BillDetail", "BillMasterClear", "BillDetailClear"})
                till->Execute(std::string("update ") + t + " set post=0");
        }
    }

    // What a child running `work` is told: the office's file and the tills'
    // data folder.
    fixtures::ChildArgs Databases() { return {officePath, tills.Folder().Path().string()}; }

    // Kills the child running `work` at a random moment of it, round after
    // round, and checks what each kill left and what the next run makes of
    // it. `before` prepares each round. A kill that lands after the work has
    // ended proves nothing, so rounds go on (earlier in the work each time)
    // until some kill has left bills to the next run.
    void KillRounds(const fixtures::ChildRole& work, const std::function<void()>& before,
                    bool cleared, const std::function<void()>& finish) {
        std::mt19937 random(37);
        long long whole = 0;  // a whole run, measured by the first round
        int unfinished = 0;   // kills that left bills to the next run
        int round = 0;
        for (; round < Rounds() || (unfinished == 0 && round < 3 * Rounds()); ++round) {
            SCOPED_TRACE(round);
            before();
            fixtures::SteppedChild child(work, Databases());
            if (round == 0) {
                ASSERT_TRUE(child.Step(&whole)) << child.Error();
            } else {
                ASSERT_TRUE(child.BeginStep()) << child.Error();
                // past the planned rounds, aim at the first half of the work
                const long long span = round < Rounds() ? whole : whole / 2;
                std::uniform_int_distribution<long long> at(0, span);
                std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
            }
            child.Kill();
            ExpectWholeOrAbsent(cleared);
            const std::string m = cleared ? "BillMasterClear" : "BillMaster";
            int left = 0;
            for (int counter : {1, 2})
                left += std::stoi(
                    RowsOf(*tills.Open(counter), "select count(*) from " + m + " where post=0")[0]);
            if (left > 0) ++unfinished;
            finish();
            ExpectEveryBillOnce(cleared);
        }
        EXPECT_GT(unfinished, 0) << "no kill of " << round << " landed before the work ended";
        std::printf("[          ] kills that left bills to the next run: %d of %d\n", unfinished,
                    round);
    }

    std::string officePath;
};

TEST_F(TransferKillTest, APostKilledAtAnyMomentIsEndedByTheNextPost) {
    KillRounds(
        kPosting, [&] { Reset(); }, false,
        [&] {
            const rules::day_closing::PostResult r = rules::day_closing::PostBills(
                *session.MainConnection, *fixtures::CountersOf(session), "12", kDay);
            EXPECT_TRUE(r.AllPosted()) << r.Text();
        });
}

TEST_F(TransferKillTest, AClearBillKilledAtAnyMomentIsEndedByTheNextClearBill) {
    KillRounds(
        kClearing, [&] { Reset(); }, true,
        [&] {
            const rules::day_closing::PostResult r = rules::day_closing::ClearBills(
                *session.MainConnection, *fixtures::CountersOf(session), "12", kDay);
            EXPECT_TRUE(r.AllPosted()) << r.Text();
        });
}

TEST_F(TransferKillTest, AnUnPostAndPostKilledAtAnyMomentIsEndedByTheNextPost) {
    KillRounds(
        kUnpostingAndPosting,
        [&] {
            // from a posted day
            const rules::day_closing::PostResult r = rules::day_closing::PostBills(
                *session.MainConnection, *fixtures::CountersOf(session), "12", kDay);
            EXPECT_TRUE(r.AllPosted()) << r.Text();
        },
        false,
        [&] {
            const rules::day_closing::PostResult r = rules::day_closing::PostBills(
                *session.MainConnection, *fixtures::CountersOf(session), "12", kDay);
            EXPECT_TRUE(r.AllPosted()) << r.Text();
        });
}

}  // namespace
