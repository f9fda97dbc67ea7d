// The voucher rules called directly on a small shop: the party balance
// recalculation, the save of the voucher grid's rows, the search and the
// two voucher lists.
#include "rules/Vouchers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "core/QueryRoutines.h"
#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/ShopDb.h"
#include "tests/rules/AccountsShop.h"

namespace {

using Rows_ = std::vector<std::string>;
using rules::accounts::VoucherLine;

// Tests the voucher rules of rules::accounts against a small shop database that the AccountsShop
// base builds: matching party codes, recalculating party and customer totals, saving the voucher
// grid's rows, searching, the live and void lists, and the voucher type table. VoucherRulesTest
// turns the Parties and Customer tables into short text rows that the tests compare.
// VoucherSaveTest and VoucherSearchTest each seed their own vouchers in SetUp. Table-driven tests
// call TearDown and SetUp before each case so that each case starts from the same database. Fault
// runs make each statement fail in turn and then check that the vouchers and balances are exactly
// as they were.
const QDate kJul4(2011, 7, 4);
const QDate kJun5(2011, 6, 5);

// Test base that reads party and customer totals back as short comparable strings, so that an
// expected state fits on one line per party.
class VoucherRulesTest : public rulestest::AccountsShop {
  protected:
    // The totals of the parties that have any, by code, then the payment
    // balances of the customers that have one: "101 100 50", "c101 50".
    Rows_ Totals() {
        // Rows joins columns with '|'. Each bar becomes a space so that Parties rows read as "code
        // Dr Cr", for example "101 100 50".
        Rows_ out =
            Rows("select PCode, Dr, Cr from Parties where Dr <> 0 or Cr <> 0 order by PCode");
        for (std::string& r : out)
            for (char& ch : r)
                if (ch == '|') ch = ' ';
        // A customer row shows when any of Dr, Cr or PaymentBal is nonzero, but only its
        // PaymentBal is printed. So a customer whose stale Dr remains while its balance is zero
        // still shows, as "cNNN 0".
        for (const std::string& r :
             Rows("select SupplierID, PaymentBal from Customer where PaymentBal <> 0 or Dr <> 0 or "
                  "Cr <> 0 order by SupplierID")) {
            // The "c" prefix keeps customer rows apart from Parties rows of the same code, and it
            // sorts them after every Parties row in the comparison.
            std::string t = "c" + r;
            for (char& ch : t)
                if (ch == '|') ch = ' ';
            out.push_back(t);
        }
        return out;
    }
    // Returns "Dr|Cr" for one Parties code, for example "0|0". The code is pasted into the quoted
    // literal, so callers pass only the fixed codes these tests use.
    std::string Party(const std::string& code) {
        return Scalar("select Dr, Cr from Parties where PCode = N'" + code + "'");
    }
    // Returns "Dr|Cr|PaymentBal" of one Customer row. A test expecting "0|0|0" shows that all
    // three were reset.
    std::string Customer(long long code) {
        return Scalar("select Dr, Cr, PaymentBal from Customer where SupplierID = " +
                      std::to_string(code));
    }
};

// ---- RecalcPartyBalance ----

TEST_F(VoucherRulesTest, PartyCodeConditionMatchesDigitsOnly) {
    // These codes only look like existing ones: padded with spaces and a leading zero, negative,
    // empty, too long for the number, or a fraction. The cases below check which of them
    // PartyCodeIs matches.
    AddParty(" 0101 ", "Karim Again");
    AddParty("-3", "Minus");
    AddParty("", "Blank");
    AddParty("12345678901234567890", "Too Long");
    AddParty("7.0", "Fraction");
    // Each case is the code passed to PartyCodeIs and the names it must find, joined in name
    // order. Code 101 finds " 0101 " as well as the stored party, but 7 does not find "7.0", and 0
    // does not find the empty code.
    struct Case {
        long long code;
        const char* names;
    } cases[] = {
        {101, "Karim Again|Karim Stores"},
        {7, "Cash"},
        {-3, "Minus"},
        {0, "(none)"},
        {123, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Rows_ names = Rows("select PNAME from Parties where " +
                                 rules::accounts::PartyCodeIs("PCode", c.code) + " order by PNAME");
        std::string joined;
        // Joins the found names with '|'. "(none)" stands for an empty result, so a case that
        // finds nothing can still be written as text.
        for (const std::string& n : names) joined += (joined.empty() ? "" : "|") + n;
        EXPECT_EQ(joined.empty() ? "(none)" : joined, c.names);
    }
}

// Each case seeds vouchers, recalculates one party code and expects the Totals rows. An empty list
// means that every party and customer ends at zero, which shows that the other shop parties start
// at zero.
TEST_F(VoucherRulesTest, RecalcPartyBalanceEdgeCases) {
    struct Case {
        const char* what;
        std::function<void(VoucherRulesTest&)> vouchers;
        std::int32_t code;
        Rows_ totals;
    } cases[] = {
        {"a party without live vouchers ends at 0, stale totals gone",
         [](VoucherRulesTest& t) {
             // Stale totals are set on purpose. The recalculation must rebuild from the vouchers
             // rather than add to what is stored, so 55/5 and balance 50 must all become 0.
             t.Exec("update Parties set Dr = 55, Cr = 5 where PCode = N'101'");
             t.Exec("update Customer set Dr = 55, Cr = 5, PaymentBal = 50 where SupplierID = 101");
             // Only a void voucher (bill number -1) names 101, so nothing live remains and every
             // total of 101 goes to 0.
             t.AddVoucher(1, kJul4, "void", 101, 102, 100, "-1");
         },
         101,
         {}},
        {"a void voucher counts on neither side",
         [](VoucherRulesTest& t) {
             // The live 100 counts; both void 40s count on neither side. Result: Dr 100, Cr 0,
             // balance 100.
             t.AddVoucher(1, kJul4, "live", 101, 102, 100);
             t.AddVoucher(2, kJul4, "void", 101, 102, 40, "-1");
             t.AddVoucher(3, kJul4, "void", 102, 101, 40, "-1");
         },
         101,
         {"101 100 0", "c101 100"}},
        {"a voucher whose BILLNO is null counts on neither side",
         [](VoucherRulesTest& t) {
             t.AddVoucher(1, kJul4, "live", 101, 102, 30);
             // "NULL" is passed as SQL text, so BILLNO is stored as NULL. That voucher is left out
             // like a void one, leaving Dr 30 and balance 30.
             t.AddVoucher(2, kJul4, "no bill number", 101, 102, 40, "NULL");
         },
         101,
         {"101 30 0", "c101 30"}},
        {"the same party on both sides adds to both totals, not to the balance",
         [](VoucherRulesTest& t) {
             // A voucher from 101 to 101 adds 70 to both Dr and Cr. The balance is Dr minus Cr:
             // (70+30) - 70 = 30.
             t.AddVoucher(1, kJul4, "both sides", 101, 101, 70);
             t.AddVoucher(2, kJul4, "debit", 101, 102, 30);
         },
         101,
         {"101 100 70", "c101 30"}},
        {"a party without a customer row gets its Parties totals, '007' is code 7",
         [](VoucherRulesTest& t) { t.AddVoucher(1, kJul4, "cash", 7, 101, 25); },
         7,
         {"007 25 0"}},
        {"499 and 500 are recomputed on both sides and from 0",
         [](VoucherRulesTest& t) {
             // Stale totals on 499 and 500 show that recalculating 101 also rebuilds these two
             // from zero. 499 ends with Cr 60 from the sale and ignores the void 500. 500 ends
             // with Dr 20. The customer balances are -60 and 20.
             t.Exec("update Parties set Dr = 999, Cr = 888 where PCode = N'499'");
             t.Exec("update Parties set Dr = 777, Cr = 666 where PCode = N'500'");
             t.Exec("update Customer set Dr = 999, Cr = 888 where SupplierID = 499");
             t.AddVoucher(1, kJul4, "sale", 101, 499, 60);
             t.AddVoucher(2, kJul4, "purchase", 500, 102, 20);
             t.AddVoucher(3, kJul4, "old sale, void", 499, 101, 500, "-1");
         },
         101,
         {"101 60 0", "499 0 60", "500 20 0", "c101 60", "c499 -60", "c500 20"}},
        {"the party's call for 499 itself",
         [](VoucherRulesTest& t) { t.AddVoucher(1, kJul4, "sale", 499, 101, 15); },
         499,
         {"499 15 0", "c499 15"}},
    };
    // TearDown then SetUp rebuilds the shop, so each case's vouchers and stale totals do not carry
    // into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.vouchers(*this);
        rules::accounts::RecalcPartyBalance(*db, c.code);
        EXPECT_EQ(Totals(), c.totals);
        // the code that is no number is never touched, and never fails
        EXPECT_EQ(Party("A1"), "0|0");
    }
}

// Every party and customer total is set to a stale value first. A run stopped by a fault must
// leave these values exactly, and only the final complete run may change them.
TEST_F(VoucherRulesTest, RecalcPartyBalanceIsAllOrNothing) {
    AddVoucher(1, kJul4, "sale", 101, 499, 60);
    AddVoucher(2, kJul4, "purchase", 500, 101, 20);
    Exec("update Parties set Dr = 1, Cr = 2");
    Exec("update Customer set Dr = 3, Cr = 4, PaymentBal = 5");
    const Rows_ before = Balances();
    // Runs the recalculation once for each statement, with that statement failing. The callback
    // checks that the thrown text carries the injected fault and that Balances did not move. It
    // returns true so that the runs go on.
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        *db, [](sql::Connection& c) { rules::accounts::RecalcPartyBalance(c, 101); },
        [&](const fixtures::FaultRun& run) {
            EXPECT_NE(run.thrown.find("injected fault"), std::string::npos) << run.thrown;
            EXPECT_EQ(Balances(), before);
            return true;
        });
    // After the last run, 101 is Dr 60, Cr 20 and balance 40, and 499 and 500 are rebuilt, while
    // 007, 102, A1 and customer 102 keep the stale 1/2 and 5.
    EXPECT_GT(last.failAt, 5);  // every statement of the recalculation was tried
    // 101, 499 and 500 recomputed; the other parties keep their totals
    EXPECT_EQ(Totals(), (Rows_{"007 1 2", "101 60 20", "102 1 2", "499 0 60", "500 20 0", "A1 1 2",
                               "c101 40", "c102 5", "c499 -60", "c500 20"}));
}

// ---- The save ----

VoucherLine Line(const std::string& number, const QDate& date, const std::string& dr,
                 const std::string& cr, const std::string& amount,
                 const std::string& narration = "Milk bill") {
    // Builds one grid line as a journal voucher (caption "Journal Voucher", code "JV"). An empty
    // number is what the save tests use for a row that is to become a new voucher.
    VoucherLine l;
    l.number = number;
    l.date = date;
    l.typeCaption = "Journal Voucher";
    l.typeCode = "JV";
    l.narration = narration;
    l.debitCode = dr;
    l.creditCode = cr;
    l.amount = amount;
    return l;
}

// Seeds the three vouchers that every save test compares against: 1 and 2 as loaded by the window,
// 4 as one the window does not own. It then recalculates 101, 102 and 7 so that the totals agree
// with those vouchers.
class VoucherSaveTest : public VoucherRulesTest {
  protected:
    void SetUp() override {
        VoucherRulesTest::SetUp();
        // Vouchers 1 and 2 the window loaded; 4 is another's.
        AddVoucher(1, kJul4, "Rice", 101, 102, 100);
        AddVoucher(2, kJul4, "Return", 102, 101, 40);
        AddVoucher(4, kJun5, "Cash sale", 7, 101, 10);
        rules::accounts::RecalcPartyBalances(*db, {101, 102, 7});
    }
    // Rows in the column order of the raw insert further down: VCode, VDate, Vname, Narration, DR,
    // CR, Amount, BILLNO, TransType, Store, cDates, Post, RNo.
    const Rows_ kStored = {
        "1|2011-07-04|Journal Voucher|Rice|101|102|100|0|JV|Main Store|2011-07-04|0|0",
        "2|2011-07-04|Journal Voucher|Return|102|101|40|0|JV|Main Store|2011-07-04|0|0",
        "4|2011-06-05|Journal Voucher|Cash sale|7|101|10|0|JV|Main Store|2011-06-05|0|0",
    };
    // From the seeded vouchers: 101 has Dr 100 and Cr 40+10 = 50, balance 50. 102 has Dr 40 and Cr
    // 100, balance -60. 007 has Dr 10.
    const Rows_ kStoredTotals = {"007 10 0", "101 100 50", "102 40 100", "c101 50", "c102 -60"};
};

TEST_F(VoucherSaveTest, TheFixtureStartsBalanced) {
    EXPECT_EQ(Vouchers(), kStored);
    EXPECT_EQ(Totals(), kStoredTotals);
}

// Each case saves some lines with a set of owned voucher numbers. It expects either a refusal that
// leaves everything as stored, or the given rows added or replaced, the given totals, and the
// saved numbers in grid order.
TEST_F(VoucherSaveTest, SavesAndRefusals) {
    struct Case {
        const char* what;
        std::vector<VoucherLine> lines;
        std::set<long long> own;
        const char* refusal;  // empty: saved
        Rows_ added;          // rows beyond the stored ones (or replacing them, by number)
        Rows_ totals;
        std::vector<std::int32_t> numbers;
    };
    // These variants set the one field each case is about on a line that is otherwise ordinary: no
    // date, a moved debit with RNo 3, a void bill number, a typed or untyped second date, and bill
    // number 5.
    VoucherLine noDate = Line("", QDate(), "101", "102", "5");
    VoucherLine edited = Line("1", kJul4, "7", "102", "100", "Rice");
    edited.rowNumber = "3";
    VoucherLine voided = Line("2", kJul4, "102", "101", "40", "Return");
    voided.billNo = "-1";
    VoucherLine second = Line("", kJun5, "101", "102", "9");
    second.secondDateTyped = true;
    second.secondDate = QDate(2011, 8, 3);
    VoucherLine badSecond = Line("", kJun5, "101", "102", "9");
    badSecond.secondDateTyped = true;
    VoucherLine billFive = Line("", kJun5, "101", "102", "8");
    billFive.billNo = "5";
    const std::string fifty(50, 'x');
    // 50 two-byte characters (100 bytes) must fit a 50-character narration, so the limit has to
    // count characters, not bytes.
    const std::string arabic50 = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "\xd8\xa8";  // ب, one character each
        return s;
    }();
    // The worked case is the first one. Numbers "", "0" and " " all count as new and are numbered
    // 5, 6, 7 after the highest stored 4. 7.4 is stored as 7. RNo follows the grid position 0, 1,
    // 2. 101 goes to Dr 105 and Cr 56, balance 49.
    const Case cases[] = {
        {"new rows numbered in grid order, RNo from the grid position",
         {Line("", kJun5, "101", "102", "5"), Line("0", kJun5, "102", "101", "6"),
          Line(" ", kJun5, "7", "102", "7.4")},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|Milk bill|101|102|5|0|JV|Main Store|2011-06-05|0|0",
          "6|2011-06-05|Journal Voucher|Milk bill|102|101|6|0|JV|Main Store|2011-06-05|0|1",
          "7|2011-06-05|Journal Voucher|Milk bill|7|102|7|0|JV|Main Store|2011-06-05|0|2"},
         {"007 17 0", "101 105 56", "102 46 112", "c101 49", "c102 -66"},
         {5, 6, 7}},
        {"an edit that moves the debit to another party recalculates the old one too",
         {edited},
         {1},
         "",
         {"1|2011-07-04|Journal Voucher|Rice|7|102|100|0|JV|Main Store|2011-07-04|0|3"},
         {"007 110 0", "101 0 50", "102 40 100", "c101 -50", "c102 -60"},
         {1}},
        {"a void voucher stays, out of every balance",
         {voided},
         {2},
         "",
         {"2|2011-07-04|Journal Voucher|Return|102|101|40|-1|JV|Main Store|2011-07-04|0|0"},
         {"007 10 0", "101 100 10", "102 0 100", "c101 90", "c102 -100"},
         {2}},
        {"a row without a date stops the whole save and is named",
         {Line("", kJun5, "101", "102", "5"), noDate, Line("", kJun5, "102", "101", "6")},
         {},
         "Row 2, vDate: the voucher has no date",
         {},
         {},
         {}},
        {"a quoted narration is stored as typed",
         {Line("", kJun5, "101", "102", "12", "Ali's 'best' tea")},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|Ali's 'best' tea|101|102|12|0|JV|Main "
          "Store|2011-06-05|0|0"},
         {"007 10 0", "101 112 50", "102 40 112", "c101 62", "c102 -72"},
         {5}},
        {"a narration of 51 characters is refused, naming the row",
         {Line("", kJun5, "101", "102", "5"), Line("", kJun5, "101", "102", "5", fifty + "y")},
         {},
         "Row 2, Narration: 51 characters; it holds at most 50.",
         {},
         {},
         {}},
        {"50 characters of Arabic script fit",
         {Line("", kJun5, "101", "102", "1", arabic50)},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|" + arabic50 + "|101|102|1|0|JV|Main Store|2011-06-05|0|0"},
         {"007 10 0", "101 101 50", "102 40 101", "c101 51", "c102 -61"},
         {5}},
        {"a party whose code is no number (A1) is passed over, the party 007 found",
         {Line("", kJun5, "007", "101", "3")},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|Milk bill|7|101|3|0|JV|Main Store|2011-06-05|0|0"},
         {"007 13 0", "101 100 53", "102 40 100", "c101 47", "c102 -60"},
         {5}},
        {"amounts round half to even: 2.5 to 2, 3.5 to 4",
         {Line("", kJun5, "101", "102", "2.5"), Line("", kJun5, "101", "102", "3.5")},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|Milk bill|101|102|2|0|JV|Main Store|2011-06-05|0|0",
          "6|2011-06-05|Journal Voucher|Milk bill|101|102|4|0|JV|Main Store|2011-06-05|0|1"},
         {"007 10 0", "101 106 50", "102 40 106", "c101 56", "c102 -66"},
         {5, 6}},
        {"an amount that does not read whole is refused, naming row and column",
         {Line("", kJun5, "101", "102", "1,250")},
         {},
         "Row 1, Amount: \"1,250\" is not a number",
         {},
         {},
         {}},
        {"a code with letters after its digits is refused",
         {Line("", kJun5, "101", "1O2", "5")},
         {},
         "Row 1, CrCode: \"1O2\" is not a number",
         {},
         {},
         {}},
        {"a typed number of a voucher the window did not load is refused, naming it",
         {Line("4", kJun5, "101", "102", "5")},
         {1, 2},
         "Row 1, VCode: voucher 4 is another voucher already stored (05/06/2011, Cash sale, 10)",
         {},
         {},
         {}},
        {"a typed number that no voucher holds is written; the new row after it passes it",
         {Line("9", kJun5, "101", "102", "5"), Line("", kJun5, "101", "102", "1")},
         {},
         "",
         {"9|2011-06-05|Journal Voucher|Milk bill|101|102|5|0|JV|Main Store|2011-06-05|0|0",
          "10|2011-06-05|Journal Voucher|Milk bill|101|102|1|0|JV|Main Store|2011-06-05|0|1"},
         {"007 10 0", "101 106 50", "102 40 106", "c101 56", "c102 -66"},
         {9, 10}},
        {"two rows with one number are refused",
         {Line("1", kJul4, "101", "102", "100"), Line("1", kJul4, "101", "102", "50")},
         {1},
         "Row 2, VCode: Row 1 carries the same voucher number 1",
         {},
         {},
         {}},
        {"a typed second date is kept; one that is no date is refused",
         {second},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|Milk bill|101|102|9|0|JV|Main Store|2011-08-03|0|0"},
         {"007 10 0", "101 109 50", "102 40 109", "c101 59", "c102 -69"},
         {5}},
        {"a second date that is no date", {badSecond}, {}, "Row 1, cDate: not a date", {}, {}, {}},
        {"a bill number other than 0 and -1 is written and counts",
         {billFive},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|Milk bill|101|102|8|5|JV|Main Store|2011-06-05|0|0"},
         {"007 10 0", "101 108 50", "102 40 108", "c101 58", "c102 -68"},
         {5}},
        {"a row without codes or amount is written, as code 0",
         {Line("", kJun5, "", "", "")},
         {},
         "",
         {"5|2011-06-05|Journal Voucher|Milk bill|0|0|0|0|JV|Main Store|2011-06-05|0|0"},
         kStoredTotals,
         {5}},
    };
    // Each case starts from the seeded shop, because a successful save changes the vouchers and
    // totals that the next case expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        rules::accounts::VoucherSave s;
        s.lines = c.lines;
        s.own = c.own;
        const rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
        // A refusal must write nothing: the vouchers and totals stay as seeded and no saved number
        // is returned.
        if (*c.refusal) {
            EXPECT_NE(r.refusal.find(c.refusal), std::string::npos) << r.refusal;
            EXPECT_EQ(Vouchers(), kStored);
            EXPECT_EQ(Totals(), kStoredTotals);
            EXPECT_TRUE(r.saved.empty());
            continue;
        }
        EXPECT_EQ(r.refusal, "");
        // the stored rows with the added ones in place, by number
        std::map<int, std::string> expected;
        // stoi reads the leading voucher number of each row. An added row with a stored number,
        // such as an edit of 1, takes that stored row's place. The map then orders all rows by
        // number, as Vouchers lists them.
        for (const Rows_* rows : {&kStored, &c.added})
            for (const std::string& row : *rows) expected[std::stoi(row)] = row;
        Rows_ want;
        for (auto& [n, row] : expected) want.push_back(row);
        EXPECT_EQ(Vouchers(), want);
        EXPECT_EQ(Totals(), c.totals);
        std::vector<std::int32_t> numbers;
        for (const rules::accounts::SavedVoucher& v : r.saved) numbers.push_back(v.number);
        EXPECT_EQ(numbers, c.numbers);
        // Party A1 must stay 0|0 after every save, which shows that the recalculation does not
        // touch a code that is not a number.
        EXPECT_EQ(Party("A1"), "0|0");
    }
}

// A typed number is the number alone: text after its digits is a slip
// ("10O" for 100), never a smaller number stored as if it were meant.
TEST_F(VoucherSaveTest, ANumberWithTextAfterItIsRefusedNamingRowAndColumn) {
    // A pointer to member lets one loop put each bad text into a different column of row 2. Row 1
    // is valid, so the refusal must name row 2 and quote the text exactly as typed, including
    // "1e309", which is too large for a double.
    struct Case {
        const char* column;
        std::string VoucherLine::*member;
        const char* typed;
    } cases[] = {
        {"Amount", &VoucherLine::amount, "12abc"},     {"Amount", &VoucherLine::amount, "10O"},
        {"Amount", &VoucherLine::amount, "1e309"},     {"DrCode", &VoucherLine::debitCode, "101x"},
        {"CrCode", &VoucherLine::creditCode, "102 x"}, {"BillNo", &VoucherLine::billNo, "-1x"},
        {"VCode", &VoucherLine::number, "9 rice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rules::accounts::VoucherSave s;
        s.lines = {Line("", kJun5, "101", "102", "5"), Line("", kJun5, "101", "102", "6")};
        s.lines[1].*c.member = c.typed;
        const rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
        EXPECT_NE(r.refusal.find(std::string("Row 2, ") + c.column + ": \"" + c.typed + "\""),
                  std::string::npos)
            << r.refusal;
        EXPECT_TRUE(r.saved.empty());
        EXPECT_EQ(Vouchers(), kStored);
        EXPECT_EQ(Totals(), kStoredTotals);
    }
}

// A fraction in a cell of a whole-number column is refused naming the row
// and column, never cut off: a bill number of -1.5 stored as -1 would void
// the voucher.
TEST_F(VoucherSaveTest, AFractionInAWholeNumberCellIsRefusedNamingRowAndColumn) {
    // Same layout as the test above. Each text is a fraction in a whole-number column, and the
    // refusal must say "is not a whole number" rather than store a truncated value.
    struct Case {
        const char* column;
        std::string VoucherLine::*member;
        const char* typed;
    } cases[] = {
        {"BillNo", &VoucherLine::billNo, "-1.5"},
        {"BillNo", &VoucherLine::billNo, "0.5"},
        {"DrCode", &VoucherLine::debitCode, "101.5"},
        {"CrCode", &VoucherLine::creditCode, "102.25"},
        {"VCode", &VoucherLine::number, "4.5"},
        {"RNo", &VoucherLine::rowNumber, "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rules::accounts::VoucherSave s;
        s.lines = {Line("", kJun5, "101", "102", "5"), Line("", kJun5, "101", "102", "6")};
        s.lines[1].*c.member = c.typed;
        const rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
        EXPECT_NE(r.refusal.find(std::string("Row 2, ") + c.column + ": \"" + c.typed +
                                 "\" is not a whole number"),
                  std::string::npos)
            << r.refusal;
        EXPECT_TRUE(r.saved.empty());
        EXPECT_EQ(Vouchers(), kStored);
        EXPECT_EQ(Totals(), kStoredTotals);
    }
}

// A day the month has not is typed, not missing: the refusal names the date
// as typed; a blank date is still the voucher's missing date.
TEST_F(VoucherSaveTest, AnImpossibleDateIsNamedAsNotADate) {
    struct Case {
        const char* typed;   // vDate as the cell shows it
        const char* second;  // cDate as typed ("" none)
        const char* refusal;
    } cases[] = {
        {"31/04/2026", "", "Row 1, vDate: 31/04/2026 is not a date."},
        {"31/02/2026", "", "Row 1, vDate: 31/02/2026 is not a date."},
        {"29/2/2025", "", "Row 1, vDate: 29/2/2025 is not a date."},
        {"", "", "Row 1, vDate: the voucher has no date."},
        {"//", "", "Row 1, vDate: the voucher has no date."},
        {"05/06/2011", "31/04/2011", "Row 1, cDate: 31/04/2011 is not a date."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.second);
        // ReadScreenDate yields no value for a day the month lacks, so the line's date is an empty
        // QDate. dateText then tells a date typed but impossible apart from a cell left blank;
        // "//" counts as blank.
        VoucherLine l =
            Line("", core::ReadScreenDate(c.typed).value_or(QDate()), "101", "102", "5");
        l.dateText = c.typed;
        if (*c.second) {
            l.secondDateTyped = true;
            l.secondDateText = c.second;
        }
        rules::accounts::VoucherSave s;
        s.lines = {l};
        const rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
        // rfind with position 0 tests that the refusal starts with the expected text. The next
        // check makes sure "has no date" appears only for the blank cases.
        EXPECT_EQ(r.refusal.rfind(c.refusal, 0), 0u) << r.refusal;
        EXPECT_EQ(r.refusal.find("has no date") != std::string::npos,
                  std::string(c.refusal).find("has no date") != std::string::npos)
            << r.refusal;
        EXPECT_EQ(Vouchers(), kStored);
    }
}

// What the party totals or the date columns cannot hold is refused before
// anything is written, naming the row and column, never left to the
// database's own error.
TEST_F(VoucherSaveTest, ValuesTheColumnsCannotHoldAreRefusedBeforeAnythingIsWritten) {
    // 1899-07-05 and 2079-06-07 each fall one step outside the range that the refusal names,
    // 01/01/1900 to 06/06/2079. lastDay sits on the upper edge and must be saved.
    VoucherLine early = Line("", QDate(1899, 7, 5), "101", "102", "5");
    VoucherLine late = Line("", QDate(2079, 6, 7), "101", "102", "5");
    VoucherLine lastDay = Line("", QDate(2079, 6, 6), "101", "102", "5");
    VoucherLine earlySecond = Line("", kJun5, "101", "102", "5");
    earlySecond.secondDateTyped = true;
    earlySecond.secondDate = QDate(1899, 12, 31);
    struct Case {
        const char* what;
        std::vector<VoucherLine> lines;
        const char* refusal;  // empty: saved
    } cases[] = {
        {"an amount of 1e17",
         {Line("", kJun5, "101", "102", "100000000000000000")},
         "Row 1, Amount: 100000000000000000 is more than"},
        {"a negative amount the totals cannot hold",
         {Line("", kJun5, "101", "102", "5"), Line("", kJun5, "101", "102", "-10000000000000000")},
         "Row 2, Amount: -10000000000000000 is more than"},
        {"two amounts whose sum the debit total cannot hold",
         {Line("", kJun5, "101", "102", "6000000000000000"), Line("", kJun5, "7", "102", "1"),
          Line("", kJun5, "101", "7", "6000000000000000")},
         "Row 3, Amount: the debit total of party 101 would be 12000000000000100"},
        {"a date before 1900",
         {Line("", kJun5, "101", "102", "5"), early},
         "Row 2, vDate: 05/07/1899 is outside the dates this column holds (01/01/1900 to "
         "06/06/2079)"},
        {"a date after 6 June 2079", {late}, "Row 1, vDate: 07/06/2079 is outside"},
        {"a second date before 1900", {earlySecond}, "Row 1, cDate: 31/12/1899 is outside"},
        {"the last day the column holds", {lastDay}, ""},
    };
    // ASSERT_NO_THROW requires each of these values to come back as a refusal rather than an
    // exception from the database.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        rules::accounts::VoucherSave s;
        s.lines = c.lines;
        rules::accounts::VoucherSaveResult r;
        ASSERT_NO_THROW(r = rules::accounts::Save(*db, s));
        if (!*c.refusal) {
            EXPECT_EQ(r.refusal, "");
            EXPECT_EQ(Scalar("select VDate from Vouchers where VCode = 5"), "2079-06-06");
            continue;
        }
        // The third case's number is worked out as 101's stored Dr 100 plus 6000000000000000
        // twice, which gives 12000000000000100. The refusal names row 3, where the debit total
        // first grows too large.
        EXPECT_NE(r.refusal.find(c.refusal), std::string::npos) << r.refusal;
        EXPECT_TRUE(r.saved.empty());
        EXPECT_EQ(Vouchers(), kStored);
        EXPECT_EQ(Totals(), kStoredTotals);
    }
}

// The voucher type is the list's row its caption names; a caption typed
// rather than chosen takes that row's code, and one that names no row is
// refused.
TEST_F(VoucherSaveTest, ATypedVoucherTypeTakesTheRowItNames) {
    // The caption is matched to the type list ignoring case and surrounding blanks, and its code
    // replaces any code typed on the line ("Opening" with JV stores OV). An empty caption stores
    // an empty name and type, shown as "|".
    struct Case {
        const char* caption;
        const char* code;
        const char* stored;  // "Vname|TransType"; empty: refused
    } cases[] = {
        {"Cash Payment Voucher", "", "Cash Payment Voucher|CPV"},
        {"  cash received voucher ", "", "Cash Received Voucher|CRV"},
        {"Sales Return", "", "Sales Return|Sales Return"},
        {"Journal Voucher", "JV", "Journal Voucher|JV"},
        // the caption decides: a code left from an earlier choice follows it
        {"Opening", "JV", "Opening|OV"},
        {"Jornal Voucher", "", ""},
        {"", "", "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TearDown();
        SetUp();
        rules::accounts::VoucherSave s;
        s.lines = {Line("", kJun5, "101", "102", "5")};
        s.lines[0].typeCaption = c.caption;
        s.lines[0].typeCode = c.code;
        const rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
        // Only the misspelled caption reaches this branch, so the expected refusal quotes it
        // directly.
        if (!*c.stored) {
            EXPECT_NE(r.refusal.find("Row 1, Voucher Types: \"Jornal Voucher\" is no voucher type"),
                      std::string::npos)
                << r.refusal;
            EXPECT_EQ(Vouchers(), kStored);
            continue;
        }
        EXPECT_EQ(r.refusal, "");
        EXPECT_EQ(Scalar("select Vname, TransType from Vouchers where VCode = 5"), c.stored);
    }
}

// A refusal names the row of the grid the line was typed in, blank rows
// left out between them.
TEST_F(VoucherSaveTest, ARefusalNamesTheGridRowOfItsLine) {
    // gridRow is zero-based: the second line sits at grid row 3 and is named "Row 4". Once saved,
    // its RNo is 3, the grid position, not its place in the list of lines.
    rules::accounts::VoucherSave s;
    s.lines = {Line("", kJun5, "101", "102", "5"), Line("", kJun5, "101", "102", "12abc")};
    s.lines[0].gridRow = 0;
    s.lines[1].gridRow = 3;
    const std::string why = rules::accounts::RefusalOf(*db, s);
    EXPECT_NE(why.find("Row 4, Amount"), std::string::npos) << why;
    // saved, a new row's Sr# is its place in the grid
    s.lines[1].amount = "7";
    const rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(Rows("select VCode, RNo from Vouchers where VCode > 4 order by VCode"),
              (Rows_{"5|0", "6|3"}));
}

TEST_F(VoucherSaveTest, EveryRefusalIsNamedAtOnce) {
    // Row 1 has no date, and row 3 has a debit code that is not a number and a 60-character
    // narration. All three must appear in one refusal, while valid row 2 must not be named.
    rules::accounts::VoucherSave s;
    s.lines = {Line("", QDate(), "101", "102", "5"), Line("", kJun5, "101", "102", "5"),
               Line("", kJun5, "x", "102", "5", std::string(60, 'n'))};
    const std::string why = rules::accounts::RefusalOf(*db, s);
    EXPECT_NE(why.find("Row 1, vDate"), std::string::npos) << why;
    EXPECT_NE(why.find("Row 3, DrCode"), std::string::npos) << why;
    EXPECT_NE(why.find("Row 3, Narration: 60 characters"), std::string::npos) << why;
    EXPECT_EQ(why.find("Row 2"), std::string::npos) << why;
}

TEST_F(VoucherSaveTest, SavingTheSameRowsAgainChangesNothing) {
    rules::accounts::VoucherSave s;
    s.lines = {Line("", kJun5, "101", "102", "5"), Line("", kJun5, "7", "101", "6")};
    const rules::accounts::VoucherSaveResult first = rules::accounts::Save(*db, s);
    ASSERT_EQ(first.refusal, "");
    const Rows_ vouchers = Vouchers();
    const Rows_ totals = Totals();
    // The window writes the numbers back into its rows and owns them now.
    for (size_t i = 0; i < s.lines.size(); ++i) {
        s.lines[i].number = std::to_string(first.saved[i].number);
        s.lines[i].rowNumber = std::to_string(first.saved[i].rowNumber);
        s.own.insert(first.saved[i].number);
    }
    const rules::accounts::VoucherSaveResult again = rules::accounts::Save(*db, s);
    EXPECT_EQ(again.refusal, "");
    EXPECT_EQ(Vouchers(), vouchers);
    EXPECT_EQ(Totals(), totals);
}

TEST_F(VoucherSaveTest, VoidingTheLastVoucherOf499And500ZeroesThem) {
    rules::accounts::VoucherSave s;
    s.lines = {Line("", kJun5, "101", "499", "60"), Line("", kJun5, "500", "102", "20")};
    rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(Party("499"), "0|60");
    EXPECT_EQ(Party("500"), "20|0");
    // Voiding both saved vouchers leaves 499 and 500 with no live voucher. Their totals and
    // customer 499's Dr, Cr and balance must drop to zero instead of keeping the last values.
    for (size_t i = 0; i < s.lines.size(); ++i) {
        s.lines[i].number = std::to_string(r.saved[i].number);
        s.lines[i].billNo = "-1";
        s.own.insert(r.saved[i].number);
    }
    r = rules::accounts::Save(*db, s);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(Party("499"), "0|0");
    EXPECT_EQ(Party("500"), "0|0");
    EXPECT_EQ(Customer(499), "0|0|0");
}

TEST_F(VoucherSaveTest, AFaultAtEveryStatementLeavesEverythingUnchanged) {
    VoucherLine edited = Line("1", kJul4, "7", "102", "100", "Rice");
    VoucherLine voided = Line("2", kJul4, "102", "101", "40", "Return");
    voided.billNo = "-1";
    rules::accounts::VoucherSave s;
    // One save that edits 1, adds a row, voids 2 and adds another row. This touches parties 7,
    // 101, 102, 499 and 500, so that the fault runs cover inserts, updates and recalculations.
    s.lines = {edited, Line("", kJun5, "101", "499", "60"), voided,
               Line("", kJun5, "500", "102", "20")};
    s.own = {1, 2};
    const Rows_ vouchers = Vouchers();
    const Rows_ balances = Balances();
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        *db,
        [&](sql::Connection& c) {
            const rules::accounts::VoucherSaveResult r = rules::accounts::Save(c, s);
            EXPECT_EQ(r.refusal, "");
        },
        [&](const fixtures::FaultRun& run) {
            EXPECT_NE(run.thrown.find("injected fault"), std::string::npos) << run.thrown;
            EXPECT_EQ(Vouchers(), vouchers);
            EXPECT_EQ(Balances(), balances);
            return true;
        });
    // More than 20 failing positions were tried. The final run without a fault went through, so
    // the vouchers now differ from the seeded ones.
    EXPECT_GT(last.failAt, 20);  // every statement of the save was tried
    EXPECT_NE(Vouchers(), vouchers);
}

TEST_F(VoucherSaveTest, ADatabaseErrorNamesItsRow) {
    // A trigger refuses the third row's insert: the error names row 3 and
    // the rows before it are rolled back with it.
    fixtures::Raw(*db,
                  "CREATE TRIGGER refuse_big BEFORE INSERT ON Vouchers WHEN NEW.Amount > 1000 "
                  "BEGIN SELECT RAISE(ABORT, 'amount refused'); END");
    // Rows 1 and 2 pass the trigger, and row 3's amount of 5000 is aborted. Save throws a DbError
    // whose text names "Row 3: ", and the two earlier inserts are rolled back with it.
    rules::accounts::VoucherSave s;
    s.lines = {Line("", kJun5, "101", "102", "5"), Line("", kJun5, "101", "102", "6"),
               Line("", kJun5, "101", "102", "5000")};
    try {
        rules::accounts::Save(*db, s);
        FAIL() << "saved";
    } catch (const sql::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("Row 3: "), std::string::npos) << e.what();
    }
    EXPECT_EQ(Vouchers(), kStored);
    EXPECT_EQ(Totals(), kStoredTotals);
}

// ---- The search and the lists ----

class VoucherSearchTest : public VoucherRulesTest {
  protected:
    // Voucher 4 is void and voucher 5 credits code 999, which the tests show has no Parties row.
    // Neither is ever found by the searches or lists below.
    void SetUp() override {
        VoucherRulesTest::SetUp();
        AddVoucher(1, kJul4, "Basmati rice", 101, 102, 500);
        AddVoucher(2, kJun5, "Ali's tea", 102, 7, 250);
        AddVoucher(3, kJun5, "50% off rice", 7, 101, 500);
        AddVoucher(4, kJun5, "void rice", 101, 7, 500, "-1");
        AddVoucher(5, kJun5, "nameless party", 101, 999, 75);
    }
    // Plans the search, expects it to be runnable, and returns the numbers of the vouchers that
    // FindVouchers lists for the planned SQL.
    std::vector<int> Found(const std::string& column, const std::string& text) {
        const rules::accounts::VoucherSearchPlan p =
            rules::accounts::PlanVoucherSearch(column, text);
        EXPECT_TRUE(p.run) << p.refusal;
        std::vector<int> out;
        for (const rules::accounts::ListedVoucher& v : rules::accounts::FindVouchers(*db, p.sql))
            out.push_back(v.number);
        return out;
    }
};

// A party name is matched ignoring case on either side: "karim stores" finds 1 as debit and 3 as
// credit, but not void 4 or 5, whose credit party 999 has no row. Dates must match the dd/MM/yyyy
// form exactly, so "5/6/2011" finds nothing.
TEST_F(VoucherSearchTest, SearchesByColumn) {
    struct Case {
        const char* column;
        const char* text;
        std::vector<int> found;
    } cases[] = {
        // a party's name finds it on either side, ordered by debit code
        {"DR", "karim stores", {3, 1}},
        {"Cr", "Cash", {3, 2}},
        {"vDate", "05/06/2011", {3, 2}},
        {"vDate", "5/6/2011", {}},
        {"VCode", "2", {2}},
        {"VCode", " 3 ", {3}},
        {"Amount", "500", {3, 1}},
        {"Vname", "journal voucher", {1, 2, 3}},
        {"Narration", "RICE", {3, 1}},
        {"Narration", "Ali's", {2}},
        {"Narration", "'", {2}},
        // a column that no search knows empties the grid
        {"BillNo", "0", {}},
        {"cDate", "05/06/2011", {}},
        {"DrBalance", "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        std::vector<int> found = Found(c.column, c.text);
        // the order within one debit code is the database's
        EXPECT_EQ(found.size(), c.found.size());
        // The row count is checked, and then both lists are sorted before comparing, because the
        // order within one debit code is the database's.
        std::vector<int> a = found, b = c.found;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
    // ordered by the debit code
    EXPECT_EQ(Found("Dr", "Karim Stores"), (std::vector<int>{3, 1}));
}

TEST_F(VoucherSearchTest, WhatIsNotSearched) {
    // An empty or blank narration plans no search. For VCode and Amount, letters, a comma, a quote
    // or text with a semicolon and a statement must all be refused with "takes a number", not
    // placed into SQL.
    EXPECT_FALSE(rules::accounts::PlanVoucherSearch("Narration", "").run);
    EXPECT_FALSE(rules::accounts::PlanVoucherSearch("Narration", "   ").run);
    for (const char* col : {"VCode", "Amount"}) {
        SCOPED_TRACE(col);
        for (const char* text : {"abc", "12x", "1,250", "1;delete from Vouchers", "'"}) {
            const rules::accounts::VoucherSearchPlan p =
                rules::accounts::PlanVoucherSearch(col, text);
            EXPECT_FALSE(p.run);
            EXPECT_NE(p.refusal.find("takes a number"), std::string::npos) << p.refusal;
        }
    }
}

TEST_F(VoucherSearchTest, ALoadedVoucherCarriesItsCells) {
    // Voucher 2 is read through the VCode search. Its second date equals its date because the
    // seeded voucher stores both the same, and the row number comes back as text.
    const std::vector<rules::accounts::ListedVoucher> v =
        rules::accounts::FindVouchers(*db, rules::accounts::PlanVoucherSearch("VCode", "2").sql);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].date, kJun5);
    EXPECT_EQ(v[0].secondDate, kJun5);
    EXPECT_EQ(v[0].debitCode, 102);
    EXPECT_EQ(v[0].debitName, "Bilal Traders");
    EXPECT_EQ(v[0].creditCode, 7);
    EXPECT_EQ(v[0].creditName, "Cash");
    EXPECT_EQ(v[0].amount, 250);
    EXPECT_EQ(v[0].typeCaption, "Journal Voucher");
    EXPECT_EQ(v[0].typeCode, "JV");
    EXPECT_EQ(v[0].narration, "Ali's tea");
    EXPECT_EQ(v[0].rowNumber, "0");
}

// The vouchers a search found and their rows as stored are one read of the
// database: another computer that corrects a found voucher while the
// search's rows are still being read changes neither what is listed nor the
// row a later save compares with, so that save sees the correction and is
// refused instead of writing the old amount back over it.
TEST_F(VoucherSearchTest, TheStoredRowsAreTheOnesTheSearchListed) {
    // A second connection to the same database stands for the other computer.
    auto other = fixtures::OpenAgain(*db);
    // The search's own connection; once the first voucher's stored row has
    // been read, the other computer corrects voucher 1.
    class CorrectedMeanwhile : public sql::ForwardingConnection {
      public:
        CorrectedMeanwhile(std::unique_ptr<sql::Connection> inner, sql::Connection& other)
            : ForwardingConnection(std::move(inner)), other_(other) {}
        // Forwards each statement. After the first one has returned its rows, it runs the
        // correction on the other connection, once only, so the change lands while the search is
        // still reading.
        sql::Recordset Execute(std::string_view text) override {
            sql::Recordset rows = ForwardingConnection::Execute(text);
            if (!done_) {
                done_ = true;
                other_.Execute("update Vouchers set Amount = 450 where VCode = 1");
            }
            return rows;
        }

      private:
        sql::Connection& other_;
        bool done_ = false;
    } search(fixtures::OpenAgain(*db), *other);
    const rules::accounts::FoundVouchers found = rules::accounts::FindVouchersAsStored(
        search, rules::accounts::PlanVoucherSearch("Narration", "rice").sql);
    // The listed amount of voucher 1 is still 500 while the database holds 450. The stored row
    // kept for voucher 1 therefore reports the change, and voucher 3's reports nothing.
    ASSERT_EQ(found.vouchers.size(), 2u);
    EXPECT_EQ(found.vouchers[0].number, 3);  // by debit code: 7, then 101
    EXPECT_EQ(found.vouchers[1].number, 1);
    EXPECT_EQ(found.vouchers[1].amount, 500);
    ASSERT_EQ(found.stored.count(1), 1u);
    ASSERT_EQ(found.stored.count(3), 1u);
    EXPECT_EQ(Scalar("select Amount from Vouchers where VCode = 1"), "450");
    // voucher 1 as listed is not as stored now: a save of it is refused
    EXPECT_NE(found.stored.at(1).ChangedSince(*db).find("Voucher 1 was changed"),
              std::string::npos);
    EXPECT_EQ(found.stored.at(3).ChangedSince(*db), "");
}

TEST_F(VoucherSearchTest, TheTwoLists) {
    auto numbers = [&](const char* sql) {
        std::vector<int> out;
        for (const rules::accounts::ListedVoucher& v : rules::accounts::FindVouchers(*db, sql))
            out.push_back(v.number);
        return out;
    };
    // voucher 5 names a party without a Parties row: in neither list
    EXPECT_EQ(numbers(rules::accounts::kLiveVoucherList), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(numbers(rules::accounts::kVoidVoucherList), (std::vector<int>{4}));
}

// The lists give the rows of the shop's view MultiVouchers, whose join
// compares a voucher's number-typed party code with the party's text code:
// as numbers where the text reads as one, as texts (byte for byte)
// otherwise. Party codes as shops hold them: leading zeros, a blank before,
// a decimal point, an exponent, letters in either case, an empty code, a
// code that starts with a number; voucher codes stored as numbers, as
// texts, as a fraction and as NULL, on either side. Each case's names are
// worked out by hand, and the list's rows equal the view's.
TEST_F(VoucherSearchTest, TheListsGiveTheViewsRowsWhateverTheCodesHold) {
    // Party codes that equal 7 as numbers (" 7", "7.0"), other numbers ("7.50", "1e1" = 10),
    // letters in both cases, an empty code and "7x". The names are used to see which code each
    // voucher joins to.
    for (const auto& [code, name] :
         std::vector<std::pair<std::string, std::string>>{{"7", "سبعة"},
                                                          {" 7", "Spaced seven"},
                                                          {"7.0", "Seven point"},
                                                          {"7.50", "Seven and a half"},
                                                          {"1e1", "Ten"},
                                                          {"A7", "Letter seven"},
                                                          {"a7", "small seven"},
                                                          {"", "بلا رمز"},
                                                          {"7x", "Seven x"}})
        AddParty(code, name);
    Exec("delete from Vouchers");
    // The raw SQLite handle writes DR and CR exactly as given, numbers or quoted texts, without
    // going through the connection layer.
    sqlite3* h = db->Handle();
    // DR and CR as SQLite stores them (written past the layer, as an older
    // program may have left them)
    struct Stored {
        int vcode;
        const char* dr;
        const char* cr;
        int billNo;
    } stored[] = {
        {1, "7", "101", 0},   {2, "'A7'", "101", 0},   {3, "'a7'", "101", 0},
        {4, "''", "101", 0},  {5, "NULL", "101", 0},   {6, "7.5", "101", 0},
        {7, "10", "101", 0},  {8, "'7x'", "101", 0},   {9, "'007'", "101", 0},
        {10, "101", "7", 0},  {11, "'A1'", "''", 0},   {12, "102", "8", 0},
        {13, "7", "102", -1}, {14, "' 7 '", "102", 0}, {15, "1.0", "'A1'", 0},
    };
    // DR and CR are pasted in as SQL literals, so 'A7' is stored as text, 7.5 as a number and NULL
    // as null. The assert prints SQLite's message and the statement if an insert fails.
    for (const Stored& v : stored) {
        const std::string insert =
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (" +
            std::to_string(v.vcode) + ", '2011-06-05 00:00:00', 'Journal Voucher', 'قيد " +
            std::to_string(v.vcode) + "', " + v.dr + ", " + v.cr + ", 50, " +
            std::to_string(v.billNo) + ", 'JV', 'Main Store', '2011-06-05 00:00:00', 0, 0)";
        ASSERT_EQ(sqlite3_exec(h, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(h) << "\n"
            << insert;
    }
    // Every stored 7 (and ' 7 ', '007' stored as the number they read as)
    // finds "7", "007", " 7" and "7.0"; texts find their own bytes only.
    const std::vector<std::string> seven = {"Cash", "Seven point", "Spaced seven", "سبعة"};
    // with adds one expected row for each pair of debit and credit names, so a code that joins
    // four parties gives four rows. Voucher 1 gives four rows; vouchers 5, 12 and 15 give none.
    std::vector<std::string> live;
    auto with = [&](int vcode, const std::vector<std::string>& drs,
                    const std::vector<std::string>& crs) {
        for (const std::string& d : drs)
            for (const std::string& c : crs)
                live.push_back(std::to_string(vcode) + "|" + d + "|" + c);
    };
    with(1, seven, {"Karim Stores"});
    with(2, {"Letter seven"}, {"Karim Stores"});
    with(3, {"small seven"}, {"Karim Stores"});
    with(4, {"بلا رمز"}, {"Karim Stores"});
    with(6, {"Seven and a half"}, {"Karim Stores"});
    with(7, {"Ten"}, {"Karim Stores"});
    with(8, {"Seven x"}, {"Karim Stores"});
    with(9, seven, {"Karim Stores"});
    with(10, {"Karim Stores"}, seven);
    with(11, {"Old Ledger"}, {"بلا رمز"});
    with(14, seven, {"Bilal Traders"});
    std::vector<std::string> voided;
    for (const std::string& d : seven) voided.push_back("13|" + d + "|Bilal Traders");
    struct List {
        const char* list;
        const char* view;
        std::vector<std::string> named;  // VCode|ADr|ACr, sorted
    } lists[] = {
        {rules::accounts::kLiveVoucherList,
         " Select * from  MultiVouchers where Billno=0  Order by VCode ", live},
        {rules::accounts::kVoidVoucherList,
         " Select * from  MultiVouchers where Billno=-1  Order by VCode ", voided},
    };
    for (List& l : lists) {
        SCOPED_TRACE(l.view);
        const std::vector<std::string> rows = Rows(l.list);
        std::vector<std::string> named, codes;
        for (const std::string& r : rows) {
            std::vector<std::string> f;
            // Splits a row on '|', keeping empty fields. The final field runs to the end, where
            // find returns npos.
            for (size_t at = 0, bar;; at = bar + 1) {
                bar = r.find('|', at);
                f.push_back(r.substr(at, bar == std::string::npos ? bar : bar - at));
                if (bar == std::string::npos) break;
            }
            // The list must have the view's 13 columns. Fields 4 and 5 are the debit and credit
            // names that the expectations use.
            ASSERT_EQ(f.size(), 13u) << r;
            named.push_back(f[0] + "|" + f[4] + "|" + f[5]);
            codes.push_back(f[0]);
        }
        std::sort(named.begin(), named.end());
        std::sort(l.named.begin(), l.named.end());
        EXPECT_EQ(named, l.named);
        // the view's rows, column for column, in the same VCode order
        std::vector<std::string> view = Rows(l.view), viewCodes;
        for (const std::string& r : view) viewCodes.push_back(r.substr(0, r.find('|')));
        EXPECT_EQ(codes, viewCodes);
        std::vector<std::string> sorted = rows;
        std::sort(sorted.begin(), sorted.end());
        std::sort(view.begin(), view.end());
        EXPECT_EQ(sorted, view);
    }
    // the same columns under the same names as the view's
    sql::Recordset listRs = db->Execute(rules::accounts::kLiveVoucherList);
    sql::Recordset viewRs = db->Execute(lists[0].view);
    ASSERT_EQ(listRs.FieldCount(), viewRs.FieldCount());
    for (int i = 0; i < listRs.FieldCount(); ++i)
        EXPECT_EQ(listRs.FieldName(i), viewRs.FieldName(i));
}

TEST(VoucherTypes, TheTenInTheirOrder) {
    std::string all;
    // Writes every type as code=caption; and compares the list, in its order, with the ten known
    // types.
    for (const rules::accounts::VoucherType& t : rules::accounts::VoucherTypes())
        all += std::string(t.code) + "=" + t.caption + ";";
    EXPECT_EQ(all,
              "OV=Opening;BPV=Bank Payment Voucher;BRV=Bank Received Voucher;CPV=Cash Payment "
              "Voucher;CRV=Cash Received Voucher;JV=Journal Voucher;Sales=Sales;Purchase=Purchase;"
              "Sales Return=Sales Return;Purchase Return=Purchase Return;");
}

}  // namespace

namespace {

// A voucher this window saved, voided in another window or on another
// computer: the refusal says it was voided (the search no longer finds it)
// and what the clerk can do; doing it saves the row as a new voucher.
TEST_F(VoucherSaveTest, AVoucherVoidedElsewhereIsRefusedWithANextStepThatWorks) {
    // Saves a new voucher, then turns it into this window's own: its number, ownership, and the
    // stored rows returned by the save, against which the next save compares.
    rules::accounts::VoucherSave s;
    s.lines = {Line("", kJun5, "101", "102", "75", "دودھ کا بل")};
    rules::accounts::VoucherSaveResult r = rules::accounts::Save(*db, s);
    ASSERT_EQ(r.refusal, "");
    const std::string number = std::to_string(r.saved[0].number);
    s.lines[0].number = number;
    s.own.insert(r.saved[0].number);
    s.stored = r.stored;

    auto office2 = fixtures::OpenAgain(*db);
    // The second connection voids the voucher behind the window's back, before the edited amount
    // 80 is saved.
    office2->Execute("update Vouchers set BILLNO=-1 where VCode=" + number);
    const Rows_ before = Vouchers();
    s.lines[0].amount = "80";
    s.lines[0].changed = true;
    r = rules::accounts::Save(*db, s);
    // The refusal names the row, says that nothing was written, and says what the clerk can do
    // instead. The vouchers are unchanged, so the void row still reads as voided.
    EXPECT_EQ(r.refusal, "Row 1: Voucher " + number +
                             " was voided in another window or on another computer after this "
                             "window opened it: nothing was written. A void voucher is listed "
                             "only under \"Delete Records History\" and is not changed any more: "
                             "remove this row from the grid with Ctrl+Delete, and type it again "
                             "as a new voucher if it is still wanted.");
    EXPECT_EQ(Vouchers(), before);

    // Clearing the number makes the line a new voucher. It saves with a fresh number, amount 80
    // and bill number 0, while the voided voucher keeps BILLNO -1.
    s.lines[0].number = "";
    r = rules::accounts::Save(*db, s);
    ASSERT_EQ(r.refusal, "");
    ASSERT_EQ(r.saved.size(), 1u);
    EXPECT_NE(std::to_string(r.saved[0].number), number);
    EXPECT_EQ(Scalar("select Amount, BILLNO from Vouchers where VCode=" +
                     std::to_string(r.saved[0].number)),
              "80|0");
    EXPECT_EQ(Scalar("select BILLNO from Vouchers where VCode=" + number), "-1");
}

}  // namespace
