// Clear Bill: the bills cleared at the counters into the office, each once,
// as the counter holds them and under the counter's own digit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Connections.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/PostShop.h"
#include "fixtures/ShopDb.h"
#include "rules/BillPost.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using dayclosingtest::TillLineDef;
using Rows = std::vector<std::string>;

// A cleared bill with its lines on a counter's till.
void AddCleared(sql::Connection& till, int counter, int no, int types, double total,
                const std::vector<TillLineDef>& lines, const QDate& day = kDay) {
    // The day as yyyy-MM-dd is used for BillDate, and with a time added it is used for BillTime.
    const std::string d = day.toString("yyyy-MM-dd").toStdString();
    // The header is written unposted (post 0), with Cash equal to Total and Less set to 0.
    till.Execute(
        "insert into BillMasterClear (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
        "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values (?, ?, ?, 'Ali', ?, "
        "'Morning', ?, ?, 0, ?, 7, 1, '', 0)",
        {no, sql::Value::Date(d), sql::Value::Date(d + " 11:30:00"), counter, total, total, types});
    // Each line takes the bill's date, number, type and counter and is written with Post 0. cPrice
    // is set to the line's price.
    for (const TillLineDef& l : lines)
        till.Execute(
            "insert into BillDetailClear (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
            "Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount) values (?, ?, ?, ?, ?, "
            "?, ?, ?, 7, 1, ?, 0, ?, 0)",
            {sql::Value::Date(d), no, static_cast<std::int64_t>(l.barcode), l.qty, l.price, l.cost,
             l.itemCode, types, counter, l.price});
}

// Reads the office's cleared copies and the counter tills' post marks back as pipe-joined rows, so
// the tests can compare whole tables at once.
class ClearBillTest : public dayclosingtest::PostShop {
  protected:
    Rows OfficeBills() {
        return RowsOf(Main(),
                      "select CounterID, BillNo, Types, Total, Cash, post from BillMasterClear "
                      "order by CounterID, BillNo, Types");
    }
    Rows OfficeLines() {
        return RowsOf(Main(),
                      "select CounterID, BillNo, Types, BarCode, Qty, Price, ItemCode from "
                      "BillDetailClear order by CounterID, BillNo, Types, BarCode, Qty");
    }
    // Each row is BillNo, Types, the header's post mark and the number of that bill's lines marked
    // Post=1. For example, "20|1|1|2" means bill 20 of type 1 is marked and both of its lines are
    // marked.
    Rows Marks(int counter) {
        auto till = tills.Open(counter);
        return RowsOf(*till,
                      "select BillNo, Types, post, (select count(*) from BillDetailClear d where "
                      "d.BillNo=m.BillNo and d.Types=m.Types and d.Post=1) from BillMasterClear m "
                      "order by BillNo, Types");
    }
    // Counter 1 gets a sale (bill 20) with a Packing line and a return (bill 21, type 4). Bill 22
    // is dated 7 May 2011, another day than kDay, so every run must leave it alone.
    void Day() {
        auto t1 = tills.Open(1);
        AddCleared(*t1, 1, 20, 1, 50, {{100, 2, 10, 8}, {300, 3, 10, 8, "Packing"}});
        AddCleared(*t1, 1, 21, 4, 30, {{100, 3, 10, 8}});
        AddCleared(*t1, 1, 22, 1, 99, {{100, 1, 99, 8}}, QDate(2011, 5, 7));
    }
};

TEST_F(ClearBillTest, TheDaysClearedBillsComeAsTheCounterHoldsThemAndOnlyOnce) {
    Day();
    // The first run transfers both bills. The second run finds both in the office already and must
    // change nothing.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const rules::day_closing::PostResult r = rules::day_closing::ClearBills(
            *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
        ASSERT_EQ(r.counters.size(), 1u);
        EXPECT_TRUE(r.AllPosted()) << r.Text();
        EXPECT_EQ(r.counters[0].posted, run == 1 ? 2 : 0) << r.Text();
        EXPECT_EQ(r.counters[0].alreadyPosted, run == 1 ? 0 : 2) << r.Text();
        // a return keeps the counter's sign; no alias or pack rewrite
        EXPECT_EQ(OfficeBills(), (Rows{"1|20|1|50|50|0", "1|21|4|30|30|0"}));
        // Every line arrives with ItemCode 0, the Packing line included, and its barcode stays 300
        // with no rewrite to a real item.
        EXPECT_EQ(OfficeLines(),
                  (Rows{"1|20|1|100|2|10|0", "1|20|1|300|3|10|0", "1|21|4|100|3|10|0"}));
        // Bill 22 of the other day stays unmarked, with none of its lines marked.
        EXPECT_EQ(Marks(1), (Rows{"20|1|1|2", "21|4|1|1", "22|1|0|0"}));
    }
    EXPECT_NE(rules::day_closing::ClearBills(*session.MainConnection,
                                             *fixtures::CountersOf(session), "1", kDay)
                  .Text()
                  .find("0 transferred, 2 already"),
              std::string::npos);
    // Clear Bill writes no BillDate row and leaves the cash checks alone
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillDate"), Rows{"0"});
}

// In the office, bill 20 is present with one of its two lines, so it is replaced whole. Bill 21 is
// present with Total 31 instead of 30, so it is refused and left as it is.
TEST_F(ClearBillTest, WhatTheOfficeHoldsIsMarkedReplacedOrListed) {
    Day();
    auto o = [&](const std::string& values) {
        Main().Execute(
            "insert into BillMasterClear (CounterID, BillNo, BillDate, Types, Total, Cash, Less, "
            "UserID, Shiftid, CardNo, post) values " +
            values);
    };
    // bill 20 partly there (one line of two), bill 21 there as another bill
    o("(1, 20, '07/05/2011', 1, 50, 50, 0, 7, 1, '', 0)");
    Main().Execute(
        "insert into BillDetailClear (CounterID, BillNo, BillDate, Types, BarCode, Qty, Price) "
        "values (1, 20, '07/05/2011', 1, 100, 2, 10)");
    o("(1, 21, '07/05/2011', 4, 31, 30, 0, 7, 1, '', 0)");
    rules::day_closing::PostResult r = rules::day_closing::ClearBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
    EXPECT_EQ(r.counters[0].replaced, 1) << r.Text();
    ASSERT_EQ(r.counters[0].refused.size(), 1u) << r.Text();
    EXPECT_NE(r.counters[0].refused[0].Text().find(
                  "bill 21 (type 4): the office already holds another bill"),
              std::string::npos)
        << r.Text();
    // Bill 21's office copy keeps its Total of 31 and gets no lines, and on the till bill 21 stays
    // unmarked.
    EXPECT_EQ(OfficeBills(), (Rows{"1|20|1|50|50|0", "1|21|4|31|30|0"}));
    EXPECT_EQ(OfficeLines(), (Rows{"1|20|1|100|2|10|0", "1|20|1|300|3|10|0"}));
    EXPECT_EQ(Marks(1), (Rows{"20|1|1|2", "21|4|0|0", "22|1|0|0"}));
}

// Once the unique index is dropped, the office can hold bill 20 twice. Bill 20 is then refused,
// while bill 21 is still transferred.
TEST_F(ClearBillTest, AnOlderOfficeTableHoldingABillTwiceIsListedAndLeftAlone) {
    Day();
    // a shop's table from before the key
    Main().Execute("drop index IX_BillMasterClear_Bill on BillMasterClear");
    for (int i = 0; i < 2; ++i)
        Main().Execute(
            "insert into BillMasterClear (CounterID, BillNo, BillDate, Types, Total, Cash, Less, "
            "UserID, Shiftid, CardNo, post) values (1, 20, '07/05/2011', 1, 50, 50, 0, 7, 1, '', "
            "0)");
    const rules::day_closing::PostResult r = rules::day_closing::ClearBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
    ASSERT_EQ(r.counters[0].refused.size(), 1u) << r.Text();
    EXPECT_NE(r.counters[0].refused[0].why.find("holds it 2 times"), std::string::npos);
    EXPECT_EQ(r.counters[0].posted, 1);
    // Both duplicate rows remain; the refusal deletes neither of them.
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMasterClear where BillNo=20"), Rows{"2"});
    EXPECT_EQ(Marks(1), (Rows{"20|1|0|0", "21|4|1|1", "22|1|0|0"}));
}

TEST_F(ClearBillTest, TheCopyCarriesTheDigitVisitedAndAnUnreachableCounterIsListed) {
    auto t2 = tills.Open(2);
    AddCleared(*t2, 2, 5, 1, 20, {{100, 2, 10, 8}});
    // The digits "32" are visited in order. Counter 3 cannot be reached and comes first in the
    // result, and counter 2's bill is copied under CounterID 2.
    const rules::day_closing::PostResult r = rules::day_closing::ClearBills(
        *session.MainConnection, *fixtures::CountersOf(session), "32", kDay);
    ASSERT_EQ(r.counters.size(), 2u);
    EXPECT_EQ(r.counters[0].visit.state, core::CounterVisit::State::NotReached);
    EXPECT_FALSE(r.AllPosted());
    EXPECT_EQ(OfficeBills(), Rows{"2|5|1|20|20|0"});
    EXPECT_EQ(OfficeLines(), Rows{"2|5|1|100|2|10|0"});
}

// The first pass injects faults into the office connection. The second pass injects them into each
// till connection through the opener.
TEST_F(ClearBillTest, AFaultAtAnyStatementKeepsEachBillWholeOrAbsentAndTheNextRunEndsIt) {
    Day();
    // For each of bills 20 and 21, the office must hold either nothing, with the till unmarked, or
    // exactly one header with all its lines: 2 lines for bill 20 and 1 for bill 21.
    auto wholeOrAbsent = [&] {
        const Rows bills = OfficeBills();
        const Rows marks = Marks(1);
        for (const char* bill : {"20", "21"}) {
            SCOPED_TRACE(bill);
            const Rows header = RowsOf(
                Main(), std::string("select count(*) from BillMasterClear where BillNo=") + bill);
            const Rows lines = RowsOf(
                Main(), std::string("select count(*) from BillDetailClear where BillNo=") + bill);
            const Rows mark =
                RowsOf(*tills.Open(1),
                       std::string("select post from BillMasterClear where BillNo=") + bill);
            const std::string whole = std::string(bill) == "20" ? "2" : "1";
            EXPECT_TRUE((header == Rows{"0"} && lines == Rows{"0"} && mark == Rows{"0"}) ||
                        (header == Rows{"1"} && lines == Rows{whole}))
                << header[0] << " " << lines[0] << " " << mark[0];
        }
    };
    // Reruns Clear Bill and expects it to complete. It then empties the office tables and clears
    // the till's marks, so that the next faulted run starts again from unposted bills.
    auto finish = [&] {
        const rules::day_closing::PostResult r = rules::day_closing::ClearBills(
            *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
        EXPECT_TRUE(r.AllPosted()) << r.Text();
        EXPECT_EQ(OfficeBills(), (Rows{"1|20|1|50|50|0", "1|21|4|30|30|0"}));
        EXPECT_EQ(Marks(1), (Rows{"20|1|1|2", "21|4|1|1", "22|1|0|0"}));
        Main().Execute("delete from BillMasterClear");
        Main().Execute("delete from BillDetailClear");
        auto till = tills.Open(1);
        till->Execute("update BillMasterClear set post=0");
        till->Execute("update BillDetailClear set Post=0");
    };
    fixtures::EveryStatementFailsInTurn(
        session.MainConnection,
        [&] {
            rules::day_closing::ClearBills(*session.MainConnection, *fixtures::CountersOf(session),
                                           "1", kDay);
        },
        [&](const fixtures::FaultRun&) {
            wholeOrAbsent();
            finish();
            return true;
        });
    finish();  // the last run went through whole: start the till's faults afresh
    fixtures::EveryStatementFailsInTurn(
        [&](const fixtures::Fault& fault) {
            // Opens the till as usual and wraps the connection only when one was made. The reason
            // string is returned unchanged, so an unreachable counter is still reported the same
            // way.
            const core::CounterOpener failing = [&fault](core::CounterAccess& s) {
                const std::string why = core::OpenTillConnectionWithReason(s);
                if (s.CounterConnection)
                    s.CounterConnection = fault.Wrap(std::move(s.CounterConnection));
                return why;
            };
            rules::day_closing::ClearBills(*session.MainConnection, *fixtures::CountersOf(session),
                                           "1", kDay, {}, failing);
        },
        [&](const fixtures::FaultRun&) {
            wholeOrAbsent();
            finish();
            return true;
        });
}

// Stop asked between bills (WalkHooks::StopAsked) ends Clear Bill there:
// the bills before it are in the office whole and marked on the counter,
// the rest are untouched on both sides, and the next counter is not
// visited; the next run brings the rest.
TEST_F(ClearBillTest, StopBetweenBillsKeepsTheBillsBeforeItWholeAndTouchesNoOther) {
    {
        auto t1 = tills.Open(1);
        // Bills 1 to 9 on counter 1, with bill 4 a return. Each bill has two lines priced 10 and
        // 2*no, so its Total of 10 + 2*no equals its line sum; bill 3, for example, gives 16.
        for (int no = 1; no <= 9; ++no)
            AddCleared(*t1, 1, no, no == 4 ? 4 : 1, 10 + 2 * no,
                       {{100, 1, 10, 8}, {100, 1, 2.0 * no, 1}});
        auto t2 = tills.Open(2);
        AddCleared(*t2, 2, 1, 1, 10, {{100, 1, 10, 8}});
    }
    int started = 0;
    core::WalkHooks hooks;
    // Stop is asked once the progress callback has reported 5 bills done, so the walk stops before
    // bill 6.
    hooks.StopAsked = [&] { return started >= 5; };
    const rules::day_closing::PostResult r = rules::day_closing::ClearBills(
        *session.MainConnection, *fixtures::CountersOf(session), "12", kDay, hooks,
        core::TillOpener(), [&](int done, int) { started = done; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.AllPosted());
    // Only counter 1 appears in the result, because counter 2 is never visited after the stop.
    ASSERT_EQ(r.counters.size(), 1u) << r.Text();
    EXPECT_TRUE(r.counters[0].stopPressed);
    EXPECT_EQ(r.counters[0].posted, 5);
    // The report names bill 6 and the 3 bills after it, 7 to 9, as not transferred.
    EXPECT_NE(r.Text().find("Stop was pressed before bill 6 (type 1): it and the 3 bills after it"),
              std::string::npos)
        << r.Text();
    EXPECT_NE(r.Text().find("5 bills were transferred before it"), std::string::npos) << r.Text();
    // The five transferred bills each have both lines in the office, with sums 12 to 20 that match
    // their totals.
    EXPECT_EQ(RowsOf(Main(),
                     "select BillNo, Types, count(*), sum(Qty * Price) from BillDetailClear group "
                     "by BillNo, Types order by BillNo"),
              (Rows{"1|1|2|12", "2|1|2|14", "3|1|2|16", "4|4|2|18", "5|1|2|20"}));
    EXPECT_EQ(Marks(1), (Rows{"1|1|1|2", "2|1|1|2", "3|1|1|2", "4|4|1|2", "5|1|1|2", "6|1|0|0",
                              "7|1|0|0", "8|1|0|0", "9|1|0|0"}));
    EXPECT_EQ(Marks(2), Rows{"1|1|0|0"});

    // A second run without a stop brings the rest: counter 1 ends with 9 bills and counter 2 with
    // 1.
    const rules::day_closing::PostResult again = rules::day_closing::ClearBills(
        *session.MainConnection, *fixtures::CountersOf(session), "12", kDay);
    EXPECT_TRUE(again.AllPosted()) << again.Text();
    EXPECT_EQ(RowsOf(Main(), "select CounterID, count(*) from BillMasterClear group by CounterID"),
              (Rows{"1|9", "2|1"}));
}

}  // namespace
