// The till checks of the day closing: the three lists per counter and shift
// with their totals rows, the copy of the counters' cash checks, the renewal
// of the bill-line view, on an office database and the tills of counters 1
// and 2 (counter 3 cannot be reached).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sql/DbError.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/DayClosingShop.h"
#include "fixtures/FailingConnection.h"
#include "rules/TillChecks.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;

// A list as the grid shows it, closed by its totals row.
Rows Shown(const std::vector<rules::day_closing::TillRow>& rows) {
    Rows out;
    auto add = [&](const rules::day_closing::TillRow& r) {
        std::string line;
        for (const std::string& c : r.Cells()) line += (line.empty() ? "" : "|") + c;
        out.push_back(line);
    };
    for (const auto& r : rows) add(r);
    add(rules::day_closing::TotalsRow(rows));
    return out;
}

class TillChecksTest : public dayclosingtest::DayClosingShop {};

TEST_F(TillChecksTest, EachListHasARowPerCounterAndShiftAboveZeroAndItsTotals) {
    FillDay();
    const rules::day_closing::TillChecksResult r = rules::day_closing::RunTillChecks(
        *session.MainConnection, *fixtures::CountersOf(session), "123", kDay);
    // counter 1's morning: cash 4500.4 (rounded to 4500) + 500, returns of
    // types 0 and 4; its evening holds only a return: no row; type 5 and the
    // bill of 7 May count nowhere
    EXPECT_EQ(Shown(r.saleBills),
              (Rows{"1|Morning|5000|200|4800|250|300|5350|", "2|Evening|0|0|0|0|700|700|",
                    "All|Day|5000|200|4800|250|1000|6050|"}));
    // the cleared lines, one rounded total per line type: 200 + 51
    EXPECT_EQ(Shown(r.clearBills),
              (Rows{"1|Morning|251|0|251|0|0|251|", "All|Day|251|0|251|0|0|251|"}));
    EXPECT_EQ(Shown(r.deleteBills),
              (Rows{"1|Morning|400|0|400|0|0|400|", "1|Evening|100|0|100|0|0|100|",
                    "All|Day|500|0|500|0|0|500|"}));
    ASSERT_EQ(r.counters.size(), 3u);
    EXPECT_EQ(r.counters[2].visit.state, core::CounterVisit::State::NotReached);
    EXPECT_EQ(r.counters[2].visit.place, 3);
    EXPECT_FALSE(r.AllWell());
    const std::string text = r.Text();
    EXPECT_NE(text.find("Counter 1 (Counter1): checked, 2 cash checks copied."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Counter 3 (Counter3): not reached"), std::string::npos) << text;
    EXPECT_NE(text.find("counter 2, check of 14:00 by Guest"), std::string::npos) << text;
}

TEST_F(TillChecksTest, AReachedCountersOfficeChecksBecomeItsOwnChecksOfTheDay) {
    FillDay();
    const Rows before = OfficeChecks();
    rules::day_closing::RunTillChecks(*session.MainConnection, *fixtures::CountersOf(session),
                                      "123", kDay);
    const Rows after = OfficeChecks();
    // counter 1: its two checks of 5 July (not 4 July's, not the row that
    // carries counter 2's number); counter 2: its own; counter 3 not reached
    // keeps its row
    ASSERT_EQ(after.size(), 4u) << ::testing::PrintToString(after);
    EXPECT_NE(after[0].find("|Morning|Ali|12|5000|4990|-10"), std::string::npos) << after[0];
    EXPECT_EQ(after[0].substr(0, 12), "1|2011-07-05");
    EXPECT_NE(after[1].find("|Evening|Sara|12|0|1|1"), std::string::npos) << after[1];
    EXPECT_NE(after[2].find("|Evening|Omar|12|700|700|0"), std::string::npos) << after[2];
    EXPECT_EQ(after[2].substr(0, 12), "2|2011-07-05");
    EXPECT_EQ(after[3], before[2]);
    // the checks again: the same rows, nothing added
    rules::day_closing::RunTillChecks(*session.MainConnection, *fixtures::CountersOf(session),
                                      "123", kDay);
    EXPECT_EQ(OfficeChecks(), after);
    // a counter whose till holds no check of the day loses its office rows
    rules::day_closing::RunTillChecks(*session.MainConnection, *fixtures::CountersOf(session), "2",
                                      kDay.addDays(1));
    EXPECT_EQ(RowsOf(Main(), "select count(*) from SaleCheckTable where CounterID=2"), Rows{"0"});
}

TEST_F(TillChecksTest, EmptyBlankZeroAndOffCounterLists) {
    FillDay();
    const Rows before = OfficeChecks();
    // no characters: no counter, nothing copied, each list only its zero totals
    rules::day_closing::TillChecksResult r = rules::day_closing::RunTillChecks(
        *session.MainConnection, *fixtures::CountersOf(session), "", kDay);
    EXPECT_FALSE(r.blankList);
    EXPECT_TRUE(r.counters.empty());
    EXPECT_EQ(Shown(r.saleBills), Rows{"All|Day|0|0|0|0|0|0|"});
    EXPECT_EQ(OfficeChecks(), before);
    // blanks: the checks end before their first counter
    r = rules::day_closing::RunTillChecks(*session.MainConnection, *fixtures::CountersOf(session),
                                          "   ", kDay);
    EXPECT_TRUE(r.blankList);
    EXPECT_TRUE(r.counters.empty());
    EXPECT_EQ(OfficeChecks(), before);
    // "35": counter 3 is named by its place, 1; counter 5 has no till either
    r = rules::day_closing::RunTillChecks(*session.MainConnection, *fixtures::CountersOf(session),
                                          "35", kDay);
    ASSERT_EQ(r.counters.size(), 2u);
    EXPECT_EQ(r.counters[0].visit.place, 1);
    EXPECT_EQ(r.counters[0].visit.counter, "3");
    // "0": the till catalog Till0 on the back-office server
    tills.Make(0);
    r = rules::day_closing::RunTillChecks(*session.MainConnection, *fixtures::CountersOf(session),
                                          "0", kDay);
    ASSERT_EQ(r.counters.size(), 1u);
    EXPECT_EQ(r.counters[0].visit.host, session.DbServerName);
    EXPECT_EQ(r.counters[0].visit.state, core::CounterVisit::State::Done) << r.Text();
    // a letter is named, never opened
    r = rules::day_closing::RunTillChecks(*session.MainConnection, *fixtures::CountersOf(session),
                                          "1b", kDay);
    ASSERT_EQ(r.counters.size(), 2u);
    EXPECT_EQ(r.counters[1].visit.state, core::CounterVisit::State::NotADigit);
    EXPECT_NE(r.Text().find("\"b\" is not a counter number"), std::string::npos) << r.Text();
}

TEST_F(TillChecksTest, AFaultAtAnyStatementOfTheCopyLeavesTheOfficeAsItWas) {
    FillDay();
    const Rows before = OfficeChecks();
    auto till = tills.Open(1);
    int k = 1;
    for (;; ++k) {
        auto failing = std::make_unique<fixtures::FailingConnection>(
            fixtures::CopyDatabase(static_cast<sql::SqliteConnection&>(*session.MainConnection),
                                   "copy_fault_" + std::to_string(k)),
            k);
        try {
            rules::day_closing::CopySaleChecks(*failing, *till, 1, kDay);
        } catch (const sql::DbError&) {
            EXPECT_EQ(RowsOf(*failing->Release(),
                             "select CounterID, CheckTime from SaleCheckTable order by CounterID, "
                             "CheckTime")
                          .size(),
                      before.size())
                << "fault at statement " << k;
            continue;
        }
        EXPECT_LT(failing->Count(), k);  // every statement was tried
        break;
    }
    EXPECT_EQ(k, 4);  // the delete and the two inserts
}

TEST_F(TillChecksTest, TheBillLineViewIsRenewedWholeOrLeftAsItWas) {
    FillDay();
    auto till = tills.Open(1);
    auto lines = [&](sql::Connection& c) {
        return RowsOf(c, "select LongDescription, BillNo from v_BillDetail where BillNo=1");
    };
    till->Execute(
        "insert into Items (ItemCode, BARCODE, Description, LongDescription) values ('--', 100, "
        "'Rice', 'Rice 5kg')");
    // the create fails: the view stays as it was
    fixtures::FailingConnection failing(std::move(till), 2);
    EXPECT_THROW(rules::day_closing::RenewBillLinesView(failing), sql::DbError);
    till = failing.Release();
    EXPECT_EQ(lines(*till), Rows{"Rice 5kg|1"});
    // the upgrade added columns: the renewed view carries them
    till->Execute(" ALTER TABLE BillDetail ADD Saleid  Varchar(50) ");
    rules::day_closing::RenewBillLinesView(*till);
    EXPECT_EQ(lines(*till), Rows{"Rice 5kg|1"});
    EXPECT_EQ(RowsOf(*till, "select Saleid from v_BillDetail where BillNo=1"), Rows{"NULL"});
}

}  // namespace
