// The transfer of the counters' bills into the office: what each kind of bill
// becomes there, and that every bill lands exactly once whatever fails.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/FullDisk.h"
#include "fixtures/PostShop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/SmallDisk.h"
#include "fixtures/TempFolder.h"
#include "rules/BillPost.h"

namespace {

using dayclosingtest::AddTillBill;
using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using dayclosingtest::TillLineDef;
using Rows = std::vector<std::string>;

// Appends value tuples to the office's BillMaster. The caller passes the whole parenthesised list
// in the column order written here, so one call may add several bills. The cases use it to put an
// office copy in place before the transfer runs.
void Office(sql::Connection& office, const std::string& values) {
    office.Execute(
        "insert into BillMaster (CounterID, BillNo, BillDate, Types, Total, Cash, Less, UserName, "
        "ShiftName, UserID, Shiftid, CardNo, post) values " +
        values);
}
// Appends to the office's BillDetail in the same way. The caller supplies complete tuples whose
// last column is the line's Post flag.
void OfficeLine(sql::Connection& office, const std::string& values) {
    office.Execute(
        "insert into BillDetail (CounterID, BillNo, BillDate, Types, BarCode, Qty, Price, Cost, "
        "ItemCode, Post) values " +
        values);
}

// ---- What each kind of bill of counter 1 becomes ----

struct PostCase {
    // Becomes the test's name suffix and is also what PrintTo shows, so it must be a valid gtest
    // name.
    const char* name;
    // Writes the case's bills on till 1 (and what the office held before).
    std::function<void(sql::Connection& till, sql::Connection& office)> arrange;
    // Counts expected from the first run only. The test expects all three to be zero on the second
    // run over the same till.
    int posted, alreadyPosted, replaced;
    const char* refusal;  // part of the refusal's text, "" when none
    Rows bills;           // the office's bills afterwards
    Rows lines;           // the office's lines
    Rows marks;           // bill, type, mark, lines marked, lines unmarked on the till
};

// gtest calls this to print a failing parameter. It prints only the name, so the std::function
// member is never dumped.
void PrintTo(const PostCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case writes its bills on till 1 through its arrange function. The matching rows show
// AddTillBill's arguments as counter, bill number, type, total and less, with lines given as
// barcode, quantity, price and cost.
const PostCase kCases[] = {
    {"APlainBill",
     [](sql::Connection& t, sql::Connection&) {
         // A sale of type 1 with one line of 3 at 10. It posts unchanged, and the till marks the
         // bill and its single line.
         AddTillBill(t, 1, 1, 1, 30, 0, {{100, 3, 10, 8}});
     },
     1,
     0,
     0,
     "",
     {"1|1|1|30|35|0|Ali|Morning|0"},
     {"1|1|1|100|3|10|8|0|0"},
     {"1|1|1|1|0"}},
    {"AReturnIsNegatedButItsCashAndLessAreNot",
     [](sql::Connection& t, sql::Connection&) {
         // Type 4 is a return: Total 50 arrives as -50 and the line's quantity 2 as -2. The cash
         // value and Less 2 pass through with their signs unchanged.
         AddTillBill(t, 1, 2, 4, 50, 2, {{100, 2, 26, 20}});
     },
     1,
     0,
     0,
     "",
     {"1|2|4|-50|55|2|Ali|Morning|0"},
     {"1|2|4|100|-2|26|20|0|0"},
     {"2|4|1|1|0"}},
    {"LinesTenAndAHalfOverTheAmountPost",
     [](sql::Connection& t, sql::Connection&) {
         // The line comes to 1 × 110.5 against an amount of 100. That is 10.5 over, which the
         // expected results still post.
         AddTillBill(t, 1, 3, 1, 100, 0, {{100, 1, 110.5, 90}});
     },
     1,
     0,
     0,
     "",
     {"1|3|1|100|105|0|Ali|Morning|0"},
     {"1|3|1|100|1|110.5|90|0|0"},
     {"3|1|1|1|0"}},
    {"LinesTenPointSixOverTheAmountAreRefused",
     [](sql::Connection& t, sql::Connection&) {
         // The line comes to 110.6 against 100, which is 10.6 over. The bill is refused, the
         // reason rounds the excess to 11, nothing reaches the office and its one line stays
         // unmarked.
         AddTillBill(t, 1, 3, 1, 100, 0, {{100, 1, 110.6, 90}});
     },
     0,
     0,
     0,
     "its lines come to 11 more than its amount",
     {},
     {},
     {"3|1|0|0|1"}},
    {"LessCountsInTheAmountAndLinesBelowItPost",
     [](sql::Connection& t, sql::Connection&) {
         // Bill 4's line of 114 is 14 over its Total of 100, yet it posts because Less 15 counts
         // in the amount. Bill 5's line of 40 lies far below its amount and posts too, so lines
         // short of the amount are not refused.
         AddTillBill(t, 1, 4, 1, 100, 15, {{100, 1, 114, 90}});
         AddTillBill(t, 1, 5, 1, 100, 0, {{100, 1, 40, 30}});
     },
     2,
     0,
     0,
     "",
     {"1|4|1|100|105|15|Ali|Morning|0", "1|5|1|100|105|0|Ali|Morning|0"},
     {"1|4|1|100|1|114|90|0|0", "1|5|1|100|1|40|30|0|0"},
     {"4|1|1|1|0", "5|1|1|1|0"}},
    {"AnOfficeCopyThatIsWholeIsOnlyMarked",
     [](sql::Connection& t, sql::Connection& o) {
         // The office already holds this exact bill and line. The run counts it as already posted,
         // adds no second copy and only marks it on the till.
         AddTillBill(t, 1, 5, 1, 30, 0, {{100, 3, 10, 8}});
         Office(o, "(1, 5, '07/05/2011', 1, 30, 35, 0, 'Ali', 'Morning', 7, 1, '', 0)");
         OfficeLine(o, "(1, 5, '07/05/2011', 1, 100, 3, 10, 8, '0', 0)");
     },
     0,
     1,
     0,
     "",
     {"1|5|1|30|35|0|Ali|Morning|0"},
     {"1|5|1|100|3|10|8|0|0"},
     {"5|1|1|1|0"}},
    {"APartialOfficeCopyIsReplaced",
     [](sql::Connection& t, sql::Connection& o) {
         // The till's bill 6 has two lines, but the office copy holds only the first. The run
         // counts it replaced, the office ends with both lines and the till marks both.
         AddTillBill(t, 1, 6, 1, 50, 0, {{100, 3, 10, 8}, {100, 2, 10, 8}});
         Office(o, "(1, 6, '07/05/2011', 1, 50, 55, 0, 'Ali', 'Morning', 7, 1, '', 0)");
         OfficeLine(o, "(1, 6, '07/05/2011', 1, 100, 3, 10, 8, '0', 0)");
     },
     0,
     0,
     1,
     "",
     {"1|6|1|50|55|0|Ali|Morning|0"},
     {"1|6|1|100|2|10|8|0|0", "1|6|1|100|3|10|8|0|0"},
     {"6|1|1|2|0"}},
    {"AnotherBillUnderTheSameKeyInTheOfficeIsListedAndKept",
     [](sql::Connection& t, sql::Connection& o) {
         // An office bill under the same counter, number and type that differs in Total (999) and
         // user is refused. The reason names both totals, the office rows are kept as they were
         // and the till bill stays unmarked.
         AddTillBill(t, 1, 7, 1, 30, 0, {{100, 3, 10, 8}});
         Office(o, "(1, 7, '07/05/2011', 1, 999, 999, 0, 'Sara', 'Morning', 8, 1, '', 0)");
         OfficeLine(o, "(1, 7, '07/05/2011', 1, 100, 1, 999, 8, '0', 0)");
     },
     0,
     0,
     0,
     "Total 999 in the office, 30 on the counter",
     {"1|7|1|999|999|0|Sara|Morning|0"},
     {"1|7|1|100|1|999|8|0|0"},
     {"7|1|0|0|1"}},
    {"ALineWhoseItemTheTillLacksIsRefusedByBarcode",
     [](sql::Connection& t, sql::Connection&) {
         // Barcode 999 has no item on the till, so the whole bill is refused. Neither of its two
         // lines is copied, and both stay unmarked.
         AddTillBill(t, 1, 8, 1, 40, 0, {{100, 3, 10, 8}, {999, 1, 10, 8}});
     },
     0,
     0,
     0,
     "barcode 999 is not among the counter's items",
     {},
     {},
     {"8|1|0|0|2"}},
    {"ALineWhoseItemTheTillHasTwiceIsRefusedByBarcode",
     [](sql::Connection& t, sql::Connection&) {
         // Barcode 500 matches two of the till's items, so the line, and with it the bill, is
         // refused by barcode.
         AddTillBill(t, 1, 9, 1, 30, 0, {{500, 3, 10, 8}});
     },
     0,
     0,
     0,
     "barcode 500 is among the counter's items twice",
     {},
     {},
     {"9|1|0|0|1"}},
    {"AnAliasLineBecomesTheRealItemInEveryOfficeBill",
     [](sql::Connection& t, sql::Connection& o) {
         // A line marked "." with barcode 200 posts as item 1001. Bill 50's older office line of
         // barcode 200 is rewritten to 1001 as well, although bill 50 is not on the till.
         AddTillBill(t, 1, 10, 1, 110, 0, {{200, 2, 55, 40, "."}});
         // a line of the alias posted on 4 July
         OfficeLine(o, "(1, 50, '07/04/2011', 1, 200, 1, 55, 40, '0', 0)");
     },
     1,
     0,
     0,
     "",
     {"1|10|1|110|115|0|Ali|Morning|0"},
     {"1|10|1|1001|2|55|40|0|0", "1|50|1|1001|1|55|40|0|0"},
     {"10|1|1|1|0"}},
    {"APackLineBecomesTheBaseItemPerPiece",
     [](sql::Connection& t, sql::Connection&) {
         // A Packing line becomes the base item. Its quantity is divided and its price and cost
         // multiplied by one factor: 6 becomes 0.5, 10 becomes 120 and 8 becomes 96, so 0.5 × 120
         // still gives the bill's 60. Its flag becomes NotPacking.
         AddTillBill(t, 1, 11, 1, 60, 0, {{300, 6, 10, 8, "Packing"}});
     },
     1,
     0,
     0,
     "",
     {"1|11|1|60|65|0|Ali|Morning|0"},
     {"1|11|1|1001|0.5|120|96|NotPacking|0"},
     {"11|1|1|1|0"}},
    {"APackLineOfAReturn",
     [](sql::Connection& t, sql::Connection&) {
         // Type 0 is negated like type 4: the Total goes to -60 and the per-piece quantity to
         // -0.5, while price and cost stay positive.
         AddTillBill(t, 1, 12, 0, 60, 0, {{300, 6, 10, 8, "Packing"}});
     },
     1,
     0,
     0,
     "",
     {"1|12|0|-60|65|0|Ali|Morning|0"},
     {"1|12|0|1001|-0.5|120|96|NotPacking|0"},
     {"12|0|1|1|0"}},
    {"APackOfDivisorZeroIsNoPack",
     [](sql::Connection& t, sql::Connection&) {
         // Barcode 400's pack conversion does not apply. The line posts as barcode 400 with its
         // quantity, price and cost unchanged and flag 0.
         AddTillBill(t, 1, 13, 1, 60, 0, {{400, 6, 10, 8, "Packing"}});
     },
     1,
     0,
     0,
     "",
     {"1|13|1|60|65|0|Ali|Morning|0"},
     {"1|13|1|400|6|10|8|0|0"},
     {"13|1|1|1|0"}},
    {"TwoBillsOfOneNumberAndTwoTypesAreTwoBills",
     [](sql::Connection& t, sql::Connection&) {
         // The bill number alone is not the key. Bills 14 of type 1 and of type 2 post as two
         // bills, each with its own mark row.
         AddTillBill(t, 1, 14, 1, 30, 0, {{100, 3, 10, 8}});
         AddTillBill(t, 1, 14, 2, 20, 0, {{100, 2, 10, 8}});
     },
     2,
     0,
     0,
     "",
     {"1|14|1|30|35|0|Ali|Morning|0", "1|14|2|20|25|0|Ali|Morning|0"},
     {"1|14|1|100|3|10|8|0|0", "1|14|2|100|2|10|8|0|0"},
     {"14|1|1|1|0", "14|2|1|1|0"}},
    {"AValueThatReadsAsNoNumberRefusesTheBill",
     [](sql::Connection& t, sql::Connection&) {
         AddTillBill(t, 1, 15, 1, 30, 0, {{100, 3, 10, 8}});
         AddTillBill(t, 1, 16, 1, 30, 0, {{100, 3, 10, 8}});
         // A NULL Total refuses only bill 15. Bill 16 beside it still posts, so a single bad value
         // does not stop the counter.
         t.Execute("update BillMaster set Total=NULL where BillNo=15");
     },
     1,
     0,
     0,
     "its Total is empty where a number belongs",
     {"1|16|1|30|35|0|Ali|Morning|0"},
     {"1|16|1|100|3|10|8|0|0"},
     {"15|1|0|0|1", "16|1|1|1|0"}},
    {"ABillOfAnotherDayStays",
     [](sql::Connection& t, sql::Connection&) {
         // A bill dated away from kDay is not touched: it is not posted and not refused, and it
         // stays unmarked.
         AddTillBill(t, 1, 17, 1, 30, 0, {{100, 3, 10, 8}}, 1, QDate(2011, 5, 7));
     },
     0,
     0,
     0,
     "",
     {},
     {},
     {"17|1|0|0|1"}},
};

// PostShop supplies the tills, the session, Main() and the row readers used by every case.
class PostCaseTest : public dayclosingtest::PostShop,
                     public ::testing::WithParamInterface<PostCase> {};

// Each case is posted twice over the same data. The second run proves that nothing is posted twice
// and that a refused bill is refused again rather than lost.
TEST_P(PostCaseTest, TheBillIsPostedOnceOrRefusedAndListed) {
    const PostCase& c = GetParam();
    {
        // The inner scope closes the arranging till connection before the transfer opens its own.
        auto till = tills.Open(1);
        c.arrange(*till, Main());
    }
    const Rows officeBefore = OfficeBills();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The list "1" asks for counter 1 only, and kDay is the day being posted.
        const rules::day_closing::PostResult r = rules::day_closing::PostBills(
            *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
        // One entry per counter in the list, here exactly one.
        ASSERT_EQ(r.counters.size(), 1u);
        const rules::day_closing::PostedCounter& p = r.counters[0];
        // The visit ends Done even when bills are refused. Refusals are per bill, not a failure to
        // reach the counter.
        EXPECT_EQ(p.visit.state, core::CounterVisit::State::Done) << p.visit.reason;
        // the second run finds nothing left to post but the refused bills
        EXPECT_EQ(p.posted, run == 1 ? c.posted : 0) << r.Text();
        EXPECT_EQ(p.alreadyPosted, run == 1 ? c.alreadyPosted : 0) << r.Text();
        EXPECT_EQ(p.replaced, run == 1 ? c.replaced : 0) << r.Text();
        // An empty refusal string means none is expected; testing the first character
        // distinguishes the two.
        if (*c.refusal) {
            ASSERT_EQ(p.refused.size(), 1u) << r.Text();
            // The reason is matched by substring, so the wording around the quoted part may
            // change.
            EXPECT_NE(p.refused[0].why.find(c.refusal), std::string::npos) << r.Text();
            EXPECT_FALSE(r.AllPosted());
        } else {
            EXPECT_TRUE(p.refused.empty()) << r.Text();
            EXPECT_TRUE(r.AllPosted()) << r.Text();
        }
        // Compares against the same expected rows after both runs, so the second run must leave
        // office and till exactly as the first did.
        EXPECT_EQ(OfficeBills(), c.bills);
        EXPECT_EQ(OfficeLines(), c.lines);
        EXPECT_EQ(TillMarks(1), c.marks);
        // the day is noted for the stock-ledger rebuild when a bill came
        EXPECT_EQ(RowsOf(Main(), "select SaleDate from BillDate"),
                  c.posted + c.replaced > 0 ? Rows{"2011-07-05"} : Rows{});
    }
}

// Test names come from each case's name rather than from its index.
INSTANTIATE_TEST_SUITE_P(Post, PostCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PostCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- Counters ----

using PostTest = dayclosingtest::PostShop;

// Counters are visited in the list's order. One that cannot be reached is reported without
// stopping the others.
TEST_F(PostTest, EachCounterOfTheListIsPostedAndOneNotReachedIsListed) {
    {
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}});
        auto t2 = tills.Open(2);
        AddTillBill(*t2, 2, 1, 1, 20, 0, {{100, 2, 10, 8}});
    }
    // Puts a till-check row in the office before posting; the final assertion expects Post to have
    // emptied that table.
    CashCheck(Main(), "07/04/2011", "21:00:00", "Evening", "Ali", 1, 800, 800);
    // The list "132" gives three entries in that order, so counter 3 is the second entry.
    const rules::day_closing::PostResult r = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "132", kDay);
    ASSERT_EQ(r.counters.size(), 3u);
    EXPECT_EQ(r.counters[0].posted, 1);
    // Counter 3 is NotReached, yet counters 1 and 2 each post their bill. AllPosted turns false
    // and the text names the missing counter.
    EXPECT_EQ(r.counters[1].visit.state, core::CounterVisit::State::NotReached);
    EXPECT_EQ(r.counters[2].posted, 1);
    EXPECT_FALSE(r.AllPosted());
    EXPECT_NE(r.Text().find("Counter 3"), std::string::npos) << r.Text();
    EXPECT_NE(r.Text().find("not reached"), std::string::npos) << r.Text();
    EXPECT_EQ(OfficeBills(), (Rows{"1|1|1|30|35|0|Ali|Morning|0", "2|1|1|20|25|0|Ali|Morning|0"}));
    // the office's cash checks went: the till checks bring them again
    EXPECT_EQ(RowsOf(Main(), "select count(*) from SaleCheckTable"), Rows{"0"});
}

// The number of rows of `table` in a copy of the office's file alone, taken
// as it is now (its log left behind).
long long RowsInTheFileAlone(sql::Connection& office, const std::string& table) {
    // Fails with std::bad_cast unless the office connection is the SQLite one, since only that one
    // has a file path.
    const std::string file = dynamic_cast<sql::SqliteConnection&>(office).FilePath();
    const std::string copy = file + ".alone";
    // Removes leftovers of an earlier copy first. copy_file fails when the target exists, and a
    // stale -wal beside the copy would be read as its log.
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(copy + end);
    // Only the main file is copied, never its -wal, so rows still only in the log are absent from
    // the copy.
    std::filesystem::copy_file(file, copy);
    sqlite3* db = nullptr;
    long long n = -1;
    // n stays -1 when the copy cannot be opened or the count cannot be read, which no table's true
    // count can equal.
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // The same runtime the office connections use is installed on the raw handle before
        // querying.
        sql::InstallSqlServerRuntime(db, {});
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    // Runs even when open failed. sqlite3_open_v2 may still hand back a handle that must be
    // closed, and closing a null handle is harmless.
    sqlite3_close(db);
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(copy + end);
    return n;
}

// Post and Clear Bill commit a chunk of bills at a time into the office's log;
// by the time either ends, the log is in the office's file itself, so that a
// copy of the file alone (a backup taken by copying it) holds the whole day.
TEST_F(PostTest, WhenPostOrClearBillEndsTheOfficeFileAloneHoldsTheDay) {
    // Thirty more than one chunk guarantees at least one full commit and a partial last one.
    const int bills = rules::day_closing::kBillsPerCommit + 30;
    {
        auto t1 = tills.Open(1);
        // One transaction around all the inserts, committed once at the end.
        sql::Transaction t(*t1);
        for (int no = 1; no <= bills; ++no) {
            // Every seventh bill is type 2, so the chunks mix types.
            AddTillBill(*t1, 1, no, no % 7 == 0 ? 2 : 1, 30, 0, {{100, 3, 10, 8}});
            // Each bill and line is also copied into the Clear tables with its post flag 0, giving
            // Clear Bill the same day to transfer.
            t1->Execute(
                "insert into BillMasterClear (BillNo, BillDate, BillTime, UserName, CounterID, "
                "ShiftName, Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) select "
                "BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, Total, Cash, Less, "
                "Types, UserID, Shiftid, CardNo, 0 from BillMaster where BillNo=?",
                {no});
            t1->Execute(
                "insert into BillDetailClear (BillDate, BillNo, BarCode, Qty, Price, Cost, "
                "ItemCode, Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount) select "
                "BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, UserID, shiftid, "
                "CounterID, 0, cPrice, iDiscount from BillDetail where BillNo=?",
                {no});
        }
        t.Commit();
    }
    struct Run {
        const char* what;
        std::function<rules::day_closing::PostResult()> run;
        const char* lines;
    };
    // Post transfers BillDetail and Clear Bill transfers BillDetailClear. Each pairs with the
    // table it fills, and both run on the same till one after the other.
    const Run runs[] = {
        {"Post",
         [&] {
             return rules::day_closing::PostBills(*session.MainConnection,
                                                  *fixtures::CountersOf(session), "1", kDay);
         },
         "BillDetail"},
        {"Clear Bill",
         [&] {
             return rules::day_closing::ClearBills(*session.MainConnection,
                                                   *fixtures::CountersOf(session), "1", kDay);
         },
         "BillDetailClear"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        const rules::day_closing::PostResult result = r.run();
        ASSERT_TRUE(result.AllPosted()) << result.Text();
        // Clear Bill also reports its transfers through posted, and both runs must take every
        // bill.
        ASSERT_EQ(result.counters[0].posted, bills);
        // Each bill has one line, so the file alone must count as many lines as bills.
        EXPECT_EQ(RowsInTheFileAlone(Main(), r.lines), bills);
    }
}

// A list of only spaces is taken as blank: no counter is visited, blankList is set and the result
// is not all posted. An empty string is not blank: it visits nothing, counts as all posted and
// copies nothing.
TEST_F(PostTest, ABlankListVisitsNoCounterAndAnEmptyOneIsAllPosted) {
    auto t1 = tills.Open(1);
    AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}});
    rules::day_closing::PostResult r = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "  ", kDay);
    EXPECT_TRUE(r.blankList);
    EXPECT_FALSE(r.AllPosted());
    r = rules::day_closing::PostBills(*session.MainConnection, *fixtures::CountersOf(session), "",
                                      kDay);
    EXPECT_FALSE(r.blankList);
    EXPECT_TRUE(r.AllPosted());
    EXPECT_TRUE(OfficeBills().empty());
}

// An invalid date is named by its box, "To box" for the second argument and "From box" for the
// first. Two valid dates give no refusal text.
TEST_F(PostTest, ABoxWithoutADateIsNamed) {
    EXPECT_NE(rules::day_closing::TransferRefusal(kDay, QDate()).find("To box"), std::string::npos);
    EXPECT_NE(rules::day_closing::TransferRefusal(QDate(), kDay).find("From box"),
              std::string::npos);
    EXPECT_EQ(rules::day_closing::TransferRefusal(kDay, kDay), "");
}

// A till where the counter program (on a connection of its own) adds a line
// to bill 1 after the transfer has read the till and before it marks the
// bills: just before the transfer's second transaction on the till.
class LineAddedBeforeMark : public sql::ForwardingConnection {
  public:
    // Wraps the transfer's till connection. counterProgram is a separate connection to the same
    // till, standing in for the counter program.
    LineAddedBeforeMark(std::unique_ptr<sql::Connection> inner,
                        std::unique_ptr<sql::Connection> counterProgram)
        : ForwardingConnection(std::move(inner)), counterProgram_(std::move(counterProgram)) {}
    void BeginTrans() override {
        // Only outermost transactions are counted, since nested begins at depth above zero are
        // skipped. The insert happens once, just before the second outermost begin.
        if (TransactionDepth() == 0 && ++transactions_ == 2) {
            // Runs on its own connection outside the transfer's transactions, so the added line is
            // already on the till when the marking transaction starts.
            counterProgram_->Execute(
                "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
                "Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount, Saleid, Free) values "
                "('07/05/2011', 1, 100, 1, 10, 8, '--', 1, 7, 1, 1, 0, 10, 0, '-', '-')");
        }
        ForwardingConnection::BeginTrans();
    }

  private:
    // Owned by this wrapper and closed with it.
    std::unique_ptr<sql::Connection> counterProgram_;
    int transactions_ = 0;
};

TEST_F(PostTest, ALineAddedWhileTheBillIsPostedLeavesItUnmarkedAndTheNextPostReplacesIt) {
    {
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 40, 0, {{100, 3, 10, 8}});
    }
    // Opens the till as usual and wraps the connection only when one was opened. The reason text
    // is returned unchanged.
    const core::CounterOpener addingLine = [this](core::CounterAccess& s) {
        const std::string why = core::OpenTillConnectionWithReason(s);
        if (s.CounterConnection)
            s.CounterConnection = std::make_unique<LineAddedBeforeMark>(
                std::move(s.CounterConnection), tills.Open(1));
        return why;
    };
    rules::day_closing::PostResult r = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay, {}, addingLine);
    ASSERT_EQ(r.counters.size(), 1u);
    EXPECT_EQ(r.counters[0].posted, 0);
    ASSERT_EQ(r.counters[0].refused.size(), 1u);
    EXPECT_NE(r.counters[0].refused[0].why.find("changed on the counter"), std::string::npos);
    // the office holds the bill as it was read; the till marks nothing
    EXPECT_EQ(OfficeLines(), Rows{"1|1|1|100|3|10|8|0|0"});
    EXPECT_EQ(TillMarks(1), Rows{"1|1|0|0|2"});
    r = rules::day_closing::PostBills(*session.MainConnection, *fixtures::CountersOf(session), "1",
                                      kDay);
    // The next Post finds the office copy short of a line and replaces it. The office then holds
    // both lines and the till marks both.
    EXPECT_EQ(r.counters[0].replaced, 1) << r.Text();
    EXPECT_TRUE(r.AllPosted()) << r.Text();
    EXPECT_EQ(OfficeLines(), (Rows{"1|1|1|100|1|10|8|0|0", "1|1|1|100|3|10|8|0|0"}));
    EXPECT_EQ(TillMarks(1), Rows{"1|1|1|2|0"});
}

// A till whose counter program holds the write lock when the transfer comes
// to mark the bills: the transfer's second transaction on it cannot begin.
class BusyAtMark : public sql::ForwardingConnection {
  public:
    using ForwardingConnection::ForwardingConnection;
    // Refuses the second outermost transaction with a lock error, as a busy till would. The
    // copying transaction before it still succeeds.
    void BeginTrans() override {
        if (TransactionDepth() == 0 && ++transactions_ == 2)
            throw sql::DbError("database is locked");
        ForwardingConnection::BeginTrans();
    }

  private:
    int transactions_ = 0;
};

// Without the index, the office table itself cannot stop a second copy. Only the transfer's own
// check keeps bills single when it posts again.
TEST_F(PostTest, ABusyCounterAtTheMarksLeavesCopiesThatTheNextPostMarksOnceWithoutTheKey) {
    // an office table made before the key, or by another program
    Main().Execute("drop index IX_BillMaster_Bill on BillMaster");
    {
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}});
        AddTillBill(*t1, 1, 2, 1, 20, 0, {{100, 2, 10, 8}});
    }
    const core::CounterOpener busy = [](core::CounterAccess& s) {
        const std::string why = core::OpenTillConnectionWithReason(s);
        if (s.CounterConnection)
            s.CounterConnection = std::make_unique<BusyAtMark>(std::move(s.CounterConnection));
        return why;
    };
    rules::day_closing::PostResult r = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay, {}, busy);
    ASSERT_EQ(r.counters.size(), 1u);
    // The counter is still Done. Each bill is refused as copied but not marked, while the office
    // holds both and the till shows both unposted.
    EXPECT_EQ(r.counters[0].visit.state, core::CounterVisit::State::Done) << r.Text();
    ASSERT_EQ(r.counters[0].refused.size(), 2u) << r.Text();
    for (const auto& b : r.counters[0].refused)
        EXPECT_NE(b.why.find("copied, but not marked posted"), std::string::npos) << b.why;
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"2"});
    EXPECT_EQ(RowsOf(*tills.Open(1), "select count(*) from BillMaster where post=0"), Rows{"2"});

    r = rules::day_closing::PostBills(*session.MainConnection, *fixtures::CountersOf(session), "1",
                                      kDay);
    // The second run finds both office copies whole, counts them already posted and only marks
    // them. The office stays at two bills and two lines.
    EXPECT_EQ(r.counters[0].alreadyPosted, 2) << r.Text();
    EXPECT_TRUE(r.AllPosted()) << r.Text();
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"2"});
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillDetail"), Rows{"2"});
    EXPECT_EQ(RowsOf(*tills.Open(1), "select count(*) from BillMaster where post=0"), Rows{"0"});
}

// ---- Faults ----

class PostFaultTest : public dayclosingtest::PostShop {
  protected:
    // Four bills covering a plain sale, a type 4 return, an alias line and a pack line. Bill 4
    // also has a plain line of price 0, giving it two lines.
    void SetUp() override {
        PostShop::SetUp();
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}});
        AddTillBill(*t1, 1, 2, 4, 50, 0, {{100, 2, 25, 20}});
        AddTillBill(*t1, 1, 3, 1, 110, 0, {{200, 2, 55, 40, "."}});
        AddTillBill(*t1, 1, 4, 1, 60, 0, {{300, 6, 10, 8, "Packing"}, {100, 1, 0, 0}});
    }

    // Each bill either whole in the office or not there at all, and marked
    // on the till only when it is whole there.
    void ExpectEachBillWholeOrAbsent() {
        const Rows state = RowsOf(
            Main(),
            "select BillNo, (select count(*) from BillDetail d where d.BillNo=m.BillNo and "
            "d.Types=m.Types and d.CounterID=m.CounterID) from BillMaster m order by BillNo");
        // Lines each bill has when whole, as bill number and line count: bill 4 has 2.
        const Rows whole[] = {{"1|1"}, {"2|1"}, {"3|1"}, {"4|2"}};
        auto till = tills.Open(1);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE("bill " + std::to_string(n));
            const Rows office =
                RowsOf(Main(),
                       "select BillNo, (select count(*) from BillDetail d where d.BillNo=m.BillNo "
                       "and d.Types=m.Types and d.CounterID=m.CounterID) from BillMaster m where "
                       "BillNo=" +
                           std::to_string(n));
            const Rows lines =
                RowsOf(Main(), "select count(*) from BillDetail where BillNo=" + std::to_string(n));
            const Rows marked = RowsOf(
                *till,
                "select post, (select count(*) from BillDetail where BillNo=" + std::to_string(n) +
                    " and Post=1) from BillMaster where BillNo=" + std::to_string(n));
            // An absent bill may leave no stray lines and must be unmarked on the till.
            if (office.empty()) {
                EXPECT_EQ(lines, Rows{"0"});
                EXPECT_EQ(marked, Rows{"0|0"});
            } else {
                EXPECT_EQ(office, whole[n - 1]);
                // Drops the leading "n|", which works because the bill numbers here are single
                // digits.
                const std::string lineCount = whole[n - 1][0].substr(2);
                // A bill that is whole in the office may be unmarked, when the fault hit the
                // marks, or marked with all its lines, but never partly marked.
                EXPECT_TRUE(marked == Rows{"0|0"} || marked == Rows{"1|" + lineCount});
            }
        }
        (void)state;
    }

    // After a run without faults: all four bills whole and marked, once.
    void ExpectAllPosted() {
        // Bill 2 arrives negated, bill 3's alias line as 1001 and bill 4's pack line per piece
        // beside its plain line. The day appears once in BillDate.
        EXPECT_EQ(OfficeBills(),
                  (Rows{"1|1|1|30|35|0|Ali|Morning|0", "1|2|4|-50|55|0|Ali|Morning|0",
                        "1|3|1|110|115|0|Ali|Morning|0", "1|4|1|60|65|0|Ali|Morning|0"}));
        EXPECT_EQ(OfficeLines(),
                  (Rows{"1|1|1|100|3|10|8|0|0", "1|2|4|100|-2|25|20|0|0", "1|3|1|1001|2|55|40|0|0",
                        "1|4|1|100|1|0|0|0|0", "1|4|1|1001|0.5|120|96|NotPacking|0"}));
        EXPECT_EQ(TillMarks(1), (Rows{"1|1|1|1|0", "2|4|1|1|0", "3|1|1|1|0", "4|1|1|2|0"}));
        EXPECT_EQ(RowsOf(Main(), "select SaleDate from BillDate"), Rows{"2011-07-05"});
    }
};

// Each office statement of a Post fails in turn. After every fault the state is checked, a clean
// Post must complete the day, and office and till are reset for the next position.
TEST_F(PostFaultTest, AFaultAtAnyOfficeStatementKeepsEachBillWholeOrAbsentAndTheNextPostEndsIt) {
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        session.MainConnection,
        [&] {
            rules::day_closing::PostBills(*session.MainConnection, *fixtures::CountersOf(session),
                                          "1", kDay);
        },
        [&](const fixtures::FaultRun&) {
            ExpectEachBillWholeOrAbsent();
            // the next Post brings every bill, none twice
            const rules::day_closing::PostResult r = rules::day_closing::PostBills(
                *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
            EXPECT_TRUE(r.AllPosted()) << r.Text();
            ExpectAllPosted();
            // back to the start for the next fault
            Main().Execute("delete from BillMaster");
            Main().Execute("delete from BillDetail");
            Main().Execute("delete from BillDate");
            auto till = tills.Open(1);
            till->Execute("update BillMaster set post=0");
            till->Execute("update BillDetail set Post=0");
            return true;
        });
    // The final fault position must lie past ten, so the walk tried more than ten office
    // statements.
    EXPECT_GT(last.failAt, 10);
    ExpectAllPosted();
}

// Like the office walk, but each till statement of the Post fails in turn through the wrapped till
// connection.
TEST_F(PostFaultTest, AFaultAtAnyTillStatementIsCompletedByTheNextPostWithoutASecondCopy) {
    int alreadyPostedSeen = 0;
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        [&](const fixtures::Fault& fault) {
            const core::CounterOpener failing = [&fault](core::CounterAccess& s) {
                const std::string why = core::OpenTillConnectionWithReason(s);
                if (s.CounterConnection)
                    s.CounterConnection = fault.Wrap(std::move(s.CounterConnection));
                return why;
            };
            rules::day_closing::PostBills(*session.MainConnection, *fixtures::CountersOf(session),
                                          "1", kDay, {}, failing);
        },
        [&](const fixtures::FaultRun&) {
            ExpectEachBillWholeOrAbsent();
            const rules::day_closing::PostResult r = rules::day_closing::PostBills(
                *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
            EXPECT_TRUE(r.AllPosted()) << r.Text();
            // Sums the bills the clean Post found already in the office, which happens when a
            // fault struck after the copy but before the marks.
            alreadyPostedSeen += r.counters.at(0).alreadyPosted;
            ExpectAllPosted();
            Main().Execute("delete from BillMaster");
            Main().Execute("delete from BillDetail");
            Main().Execute("delete from BillDate");
            auto till = tills.Open(1);
            till->Execute("update BillMaster set post=0");
            till->Execute("update BillDetail set Post=0");
            return true;
        });
    EXPECT_GT(last.failAt, 4);
    // some faults hit the marks after the office kept the copies
    EXPECT_GT(alreadyPostedSeen, 0);
    ExpectAllPosted();
}

// ---- Two Posts at once ----

class TwoPostsTest : public dayclosingtest::PostShop {
  protected:
    // Six bills of types 1, 4, 2, 3, 6 and 0 with 2+1+2+1+1+1 = 8 lines, including an alias line
    // and a pack line.
    void SetUp() override {
        PostShop::SetUp();
        // bills of every type, several lines, a pack and an alias line
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 60, 0, {{100, 3, 10, 8}, {100, 3, 10, 8}});
        AddTillBill(*t1, 1, 2, 4, 30, 0, {{100, 3, 10, 8}});
        AddTillBill(*t1, 1, 3, 2, 70, 0, {{200, 1, 10, 8, "."}, {300, 6, 10, 8, "Packing"}});
        AddTillBill(*t1, 1, 4, 3, 20, 0, {{100, 2, 10, 8}});
        AddTillBill(*t1, 1, 5, 6, 50, 0, {{100, 5, 10, 8}});
        AddTillBill(*t1, 1, 6, 0, 10, 0, {{100, 1, 10, 8}});
        // The office file's path, kept so other stations can open their own connections to it.
        officePath = dynamic_cast<sql::SqliteConnection&>(Main()).FilePath();
    }
    // A connection of another station to the office.
    std::unique_ptr<sql::Connection> OtherOffice() {
        // A separate SQLite connection to the same office file, with the "shop" catalog the office
        // uses.
        sql::ConnectionProperties p;
        p.InitialCatalog = "shop";
        auto c = std::make_unique<sql::SqliteConnection>(p, officePath);
        c->Open();
        return c;
    }
    std::string officePath;
};

// A run that read the bills before another run posted and marked them finds
// them marked, with the office holding them whole: already posted, not
// changed on the counter.
TEST_F(TwoPostsTest, BillsTheOtherRunMarkedMeanwhileCountAsAlreadyPosted) {
    auto till = tills.Open(1);
    auto otherOffice = OtherOffice();
    auto otherTill = tills.Open(1);
    rules::day_closing::PostedCounter other;
    bool otherRan = false;
    // The progress callback fires with done 0 after the late run has read the till. The other run
    // posts everything once there, and otherRan stops it from doing so again.
    const rules::day_closing::BillProgress otherPostsFirst = [&](int done, int) {
        if (done != 0 || otherRan) return;
        otherRan = true;
        other = rules::day_closing::PostTillBills(*otherOffice, *otherTill, kDay);
    };
    const rules::day_closing::PostedCounter late =
        rules::day_closing::PostTillBills(Main(), *till, kDay, otherPostsFirst);
    ASSERT_TRUE(otherRan);
    EXPECT_EQ(other.posted, 6);
    EXPECT_TRUE(other.refused.empty());
    EXPECT_EQ(late.posted, 0);
    // The late run meets all six bills marked and whole in the office. It counts them already
    // posted, with no replacement and no refusal.
    EXPECT_EQ(late.alreadyPosted, 6);
    EXPECT_EQ(late.replaced, 0);
    for (const auto& r : late.refused) ADD_FAILURE() << r.Text();
    EXPECT_TRUE(late.stopped.empty());
    // every bill once in the office, every line once, all marked on the till
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"6"});
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillDetail"), Rows{"8"});
    EXPECT_EQ(TillMarks(1),
              (Rows{"1|1|1|2|0", "2|4|1|1|0", "3|2|1|2|0", "4|3|1|1|0", "5|6|1|1|0", "6|0|1|1|0"}));
}

// Only one Post or Clear Bill at a time: a second station pressing Post (or
// Clear Bill) while one posts is told who is posting and changes nothing;
// the first posts every bill; afterwards the second may post again.
TEST_F(TwoPostsTest, ASecondStationIsToldWhoIsPostingAndChangesNothing) {
    // Names the first station OFFICE1 with user Ali, which the second station's message must
    // quote.
    tills.Settings().Set("Computer/Name", "OFFICE1");
    session.LoggedUserName = "Ali";
    core::Session second;
    second.settings = &tills.Settings();
    tills.Settings().ApplyTo(second);
    second.LoggedUserName = "Sara";
    second.MainConnection = OtherOffice();
    std::vector<rules::day_closing::PostResult> meanwhile;
    // While the first Post is at its start, the second station presses Post and then Clear Bill,
    // each once.
    const rules::day_closing::BillProgress secondPresses = [&](int done, int) {
        if (done != 0 || !meanwhile.empty()) return;
        meanwhile.push_back(rules::day_closing::PostBills(
            *second.MainConnection, *fixtures::CountersOf(second), "12", kDay));
        meanwhile.push_back(rules::day_closing::ClearBills(
            *second.MainConnection, *fixtures::CountersOf(second), "12", kDay));
    };
    const rules::day_closing::PostResult first =
        rules::day_closing::PostBills(*session.MainConnection, *fixtures::CountersOf(session), "1",
                                      kDay, {}, core::TillOpener(), secondPresses);
    ASSERT_EQ(meanwhile.size(), 2u);
    for (const auto& r : meanwhile) {
        // Both are refused as busy without visiting any counter. The texts name the station, user
        // and running task, and end with the button to press again.
        EXPECT_TRUE(r.busy);
        EXPECT_FALSE(r.AllPosted());
        EXPECT_TRUE(r.counters.empty());
    }
    EXPECT_EQ(meanwhile[0].Text(),
              "Another computer is working on the counters' bills (OFFICE1 (user Ali), running "
              "Post): nothing was posted here. Post again when it has finished.");
    EXPECT_EQ(meanwhile[1].Text(),
              "Another computer is working on the counters' bills (OFFICE1 (user Ali), running "
              "Post): nothing was transferred here. Clear Bill again when it has finished.");
    EXPECT_TRUE(first.AllPosted()) << first.Text();
    // The first run is unaffected: six bills and eight lines, each once.
    EXPECT_NE(first.Text().find("6 posted, 0 already posted, 0 replaced, 0 not posted."),
              std::string::npos)
        << first.Text();
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"6"});
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillDetail"), Rows{"8"});
    // the first has finished: the second posts, finding nothing left
    const rules::day_closing::PostResult again = rules::day_closing::PostBills(
        *second.MainConnection, *fixtures::CountersOf(second), "1", kDay);
    EXPECT_FALSE(again.busy);
    EXPECT_TRUE(again.AllPosted()) << again.Text();
}

// ---- A full disk ----

// The office database and the counter's till on this computer's disk, and
// the disk full: Post says first that the office cannot be written (the
// counters are not to blame) and posts nothing; with room again it posts
// every bill once. `data` is the data folder on the disk; `fill` and `free`
// take its room and give it back.
void PostOntoAFullDisk(const std::string& data, const std::function<void()>& fill,
                       const std::function<void()>& free) {
    core::Session session;
    // Settings rooted at the data folder, so both the office file and the till land on the disk
    // under test.
    core::Settings settings = core::Settings::Defaults(data);
    session.settings = &settings;
    settings.ApplyTo(session);
    std::filesystem::create_directories(data);
    const std::string officeFile = data + "/office.sqlite";
    {
        auto made = fixtures::NewShopDatabase("fulldisk_office");
        // Copies a freshly made shop database into the office file through VACUUM INTO.
        fixtures::Raw(*made, "VACUUM INTO '" + officeFile + "'");
    }
    sql::ConnectionProperties p;
    p.InitialCatalog = "shop";
    session.MainConnection = std::make_unique<sql::SqliteConnection>(p, officeFile);
    session.MainConnection->Open();
    sql::Connection& office = *session.MainConnection;
    for (const std::string& st : core::startup::StartUpStatements()) office.Execute(st);
    // the last till check's rows, which Post empties first
    office.Execute(
        "insert into SaleCheckTable (CounterID, ComputerSale, NetSale) values (1, 60, 60)");
    session.CurrentCounter = "1";
    session.CounterHost = settings.CounterHostPrefix() + "1";
    {
        // Creates the till from the data-source settings, then builds its schema, upgrades it and
        // adds the Rice item for barcode 100.
        auto till = sql::DataSources(settings.DataSourceConfig())
                        .MakeCreating(core::TillProperties(session));
        till->Open();
        core::RunScriptFolder(*till, std::string(BACKOFFICE_SCHEMA_DIR) + "/till");
        rules::day_closing::UpgradeTill(*till);
        till->Execute(
            "insert into Items (ItemCode, BARCODE, Description, LongDescription) values ('--', "
            "100, 'Rice', 'Rice')");
        // Two bills with three lines in all, one of them type 0.
        dayclosingtest::AddTillBill(*till, 1, 1, 1, 60, 0, {{100, 3, 10, 8}, {100, 3, 10, 8}});
        dayclosingtest::AddTillBill(*till, 1, 2, 0, 10, 0, {{100, 1, 10, 8}});
        till->Close();
    }

    fill();
    const rules::day_closing::PostResult full = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
    EXPECT_FALSE(full.AllPosted());
    // The full-disk reason is reported for the office, with the data folder named, rather than
    // against counter 1.
    EXPECT_EQ(full.officeNotWritten, "this computer's disk is full (" + data + ")");
    // rfind at position 0 checks that the report begins with the office message.
    EXPECT_EQ(full.Text().rfind("The office database cannot be written: this computer's disk is "
                                "full (" +
                                    data + "): free room on it, then Post again.",
                                0),
              0u)
        << full.Text();
    free();
    // Checked after room is freed: nothing reached the office.
    EXPECT_EQ(RowsOf(office, "select count(*) from BillMaster"), Rows{"0"});
    EXPECT_EQ(RowsOf(office, "select count(*) from SaleCheckTable"), Rows{"1"});

    const rules::day_closing::PostResult again = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
    EXPECT_TRUE(again.AllPosted()) << again.Text();
    EXPECT_TRUE(again.officeNotWritten.empty());
    EXPECT_EQ(again.Text().find("office database"), std::string::npos) << again.Text();
    // With room again, both bills arrive once and the report no longer mentions the office
    // database.
    EXPECT_EQ(RowsOf(office, "select CounterID, BillNo, Types from BillMaster order by BillNo"),
              (Rows{"1|1|1", "1|2|0"}));
    EXPECT_EQ(RowsOf(office, "select count(*) from BillDetail"), Rows{"3"});
}

// A real small disk, filled: the program sees the disk's own room.
TEST(PostOnAFullDisk, TheOfficeThatCannotBeWrittenLeadsTheReport) {
    fixtures::SmallDisk disk(16 * 1024);
    // Skips, with the fixture's reason, where a small real disk cannot be made.
    if (!disk.Skipped().empty()) GTEST_SKIP() << disk.Skipped();
    PostOntoAFullDisk(
        disk.File("data"), [&] { disk.Fill(); }, [&] { disk.Free(); });
}

// A disk whose room the database meets only when it writes (a quota, another
// program filling it meanwhile): the disk shows room, but the office's
// write fails as full. Runs on any machine.
TEST(PostOnAFullDisk, AWriteRefusedForWantOfRoomLeadsTheReportToo) {
    fixtures::TempFolder folder("fulldisk_post");
    const std::string data = folder.File("data");
    // 2^40 bytes of room, far more than the test writes, restored after the full phase.
    constexpr std::int64_t kRoomy = std::int64_t(1) << 40;
    fixtures::FullDisk disk(data, kRoomy);
    PostOntoAFullDisk(
        data, [&] { disk.SetRoom(0); }, [&] { disk.SetRoom(kRoomy); });
    // Shows the office's write was really refused by the fixture, not skipped.
    EXPECT_TRUE(disk.Refused());
}

}  // namespace
