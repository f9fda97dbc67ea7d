// The bill report window's reports built from its boxes and run on a small
// office database: the four bill listings and the four item summaries, with
// exact rows; and the refusals of boxes that hold no number or list.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "fixtures/RulesShop.h"
#include "fixtures/Shop.h"
#include "rules/BillReports.h"

namespace {

using rules::reports::BillReportBoxes;
using rules::reports::BuiltReport;
using rules::reports::SaleType;
using Strings = std::vector<std::string>;

// Default From and To day for every test; the bills of the 7th and the note of the 9th lie outside
// it, so they count only when allDates is set.
const QDate kBillDay(2011, 7, 5);

// Fixture over the base fixture's database: it uses the db, AddItem, Exec and Rows from there, and
// fills one shared set of bills and goods notes that every test reads.
class BillReportsTest : public rulestest::RulesShop {
  protected:
    // The base SetUp must run first so that db exists before any insert. Department 2 is added
    // before Milk is moved into it.
    void SetUp() override {
        RulesShop::SetUp();
        // The apostrophe in this department's name lets the department filter case check that a
        // name holding a quote still matches.
        fixtures::Shop(*db).AddDepartment(2, "O'Brien Dairy", 2);
        AddItem(1001, "Rice", 8, 10);
        AddItem(1002, "Milk", 4, 5);
        AddItem(1003, "Tea", 15, 20);
        AddItem(1004, "Salt", 1, 2);
        // All items are marked stocked, then Tea alone is cleared, so Tea is the only item the
        // stocked purchase summary leaves out.
        Exec("update ITEMS set Stocked=1");
        // Only Milk moves to department 2; the other three stay in the department the summary rows
        // show as Grocery.
        Exec("update ITEMS set DepartmentID=2 where BARCODE=1002");
        Exec("update ITEMS set Stocked=0 where BARCODE=1003");
        // posted bills: counter, number, day, time, type, shift, user, one line
        Bill("BillMaster", "BillDetail", 1, 1, 5, "09:10", 1, 1, 2, "Ali", 1001, 2, 10, 8);
        // Type 6 counts with type 1 as a cash sale in the SaleType::Cash listing.
        Bill("BillMaster", "BillDetail", 1, 2, 5, "10:30", 6, 1, 2, "Ali", 1001, 1, 10, 8);
        // The trailing 10 is this line's iDiscount. The profit summary's -0.5 for Milk is worked
        // out from it.
        Bill("BillMaster", "BillDetail", 2, 1, 5, "16:00", 2, 2, 3, "Sara", 1002, 3, 5, 4, 10);
        Bill("BillMaster", "BillDetail", 2, 2, 5, "17:00", 3, 2, 3, "Sara", 1003, 1, 20, 15);
        // Types 0 and 4 carry negative quantities. These are the lines SaleType::Return keeps.
        Bill("BillMaster", "BillDetail", 1, 3, 5, "11:00", 0, 1, 2, "Ali", 1001, -1, 10, 8);
        Bill("BillMaster", "BillDetail", 1, 4, 5, "11:30", 4, 1, 2, "Ali", 1002, -2, 5, 4);
        // Dated the 7th, this bill appears only when allDates is set: last in listing 1, and as 4
        // extra Rice in the summary.
        Bill("BillMaster", "BillDetail", 1, 5, 7, "09:00", 1, 1, 2, "Ali", 1001, 4, 10, 8);
        // Bill number -6 with type -1 is kept out of every listing and summary, even with
        // allDates.
        Bill("BillMaster", "BillDetail", 1, -6, 5, "12:00", -1, 1, 2, "Ali", 1001, 9, 10, 8);
        // Salt is sold here and returned by bill 8, so its summary quantity nets to 0 and the row
        // is dropped.
        Bill("BillMaster", "BillDetail", 1, 7, 5, "12:30", 1, 1, 2, "Ali", 1004, 1, 2, 1);
        Bill("BillMaster", "BillDetail", 1, 8, 5, "12:45", 0, 1, 2, "Ali", 1004, -1, 2, 1);
        // a line whose header is missing
        Line("BillDetail", 1, 99, 5, 1, 1, 1001, 5, 10, 8, 0);
        // bills cleared at the counter
        Bill("BillMasterClear", "BillDetailClear", 1, 20, 5, "10:00", 1, 1, 2, "Ali", 1003, 2, 20,
             15);
        // Both cleared bills are read only by listings 3 and 4. They come out whatever the sale
        // type or value boxes hold.
        Bill("BillMasterClear", "BillDetailClear", 1, 21, 5, "15:00", 2, 2, 2, "Ali", 1001, 1, 10,
             8);
        // goods received: note 1 and a return of the day, note 3 of 9 July
        Note(1, 5, 1, {{1001, 10, 2, 80}, {1003, 5, 0, 75}, {1002, 4, 0, 16}});
        // Note 2 has type 0. Only the purchase return summary (code 7) counts it: Rice 1 for 8.
        Note(2, 5, 0, {{1001, 1, 0, 8}});
        // Note 3 is dated the 9th, so it adds its 3 Rice for 24 only under allDates.
        Note(3, 9, 1, {{1001, 3, 0, 24}});
        // Every other box keeps its default; each test then changes only the boxes it checks.
        boxes.from = boxes.to = kBillDay;
    }

    // Inserts one detail line. The date is "2011-07-0" plus day, so day must be a single digit
    // from 1 to 9. UserID 2, ItemCode '0' and Post 0 are fixed on every line.
    void Line(const char* table, int counter, int no, int day, int types, int shift,
              long long barcode, double qty, double price, double cost, double discount) {
        db->Execute(std::string("insert into ") + table +
                        " (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, UserID, "
                        "shiftid, CounterID, Post, iDiscount) values (?, ?, ?, ?, ?, ?, '0', ?, 2, "
                        "?, ?, 0, ?)",
                    {sql::Value::Date("2011-07-0" + std::to_string(day)), no,
                     sql::Value(static_cast<std::int64_t>(barcode)), qty, price, cost, types, shift,
                     counter, discount});
    }

    // Writes a bill header and then its single line with the same counter, number, day, type and
    // shift. Total and Cash are qty*price, Less is 0, and ShiftName is Morning only for shift 1.
    // BillTime holds the date joined to the time.
    void Bill(const char* master, const char* detail, int counter, int no, int day,
              const std::string& time, int types, int shift, int user, const std::string& name,
              long long barcode, double qty, double price, double cost, double discount = 0) {
        const std::string date = "2011-07-0" + std::to_string(day);
        db->Execute(
            std::string("insert into ") + master +
                " (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, Total, "
                "Cash, Less, Types, UserID, Shiftid, CardNo, post) values (?, ?, ?, ?, ?, "
                "?, ?, ?, 0, ?, ?, ?, '', 0)",
            {no, sql::Value::Date(date), sql::Value::Date(date + " " + time + ":00"), name, counter,
             shift == 1 ? "Morning" : "Evening", qty * price, qty * price, types, user, shift});
        Line(detail, counter, no, day, types, shift, barcode, qty, price, cost, discount);
    }

    // One goods-note line: accepted quantity, free quantity and the line's total value.
    struct NoteLine {
        long long barcode;
        double accept, free, total;
    };
    // Writes one Purchase header (supplier 4) and then a PurchaseDetail row per line. All rows
    // share the note's number and type.
    void Note(int grn, int day, int types, const std::vector<NoteLine>& lines) {
        const std::string date = "2011-07-0" + std::to_string(day);
        db->Execute("insert into Purchase (GrnNo, GrnDate, Types, SupplierId) values (?, ?, ?, 4)",
                    {grn, sql::Value::Date(date), types});
        for (const NoteLine& l : lines)
            db->Execute(
                "insert into PurchaseDetail (GrnNo, BarCode, AcceptQty, FreeQty, DNetTotal, types) "
                "values (?, ?, ?, ?, ?, ?)",
                {grn, sql::Value(static_cast<std::int64_t>(l.barcode)), l.accept, l.free, l.total,
                 types});
    }

    // A listing's lines as "BILLNo|BarCode|Types", in the report's order.
    Strings Listing(int code) {
        // The refusal is reported as a test failure, but the query still runs, so a refused
        // listing also shows up as missing rows.
        const BuiltReport r = rules::reports::BillListing(code, boxes);
        EXPECT_FALSE(r.Refused()) << r.refusal;
        Strings out;
        // Each row is reduced to bill number, barcode and type. The expected lists compare only
        // these three fields, in the query's own order.
        for (sql::Recordset rs = db->Execute(r.run.query); !rs.Eof(); rs.MoveNext())
            out.push_back(rs.Text("BILLNo") + "|" + rs.Text("BarCode") + "|" + rs.Text("Types"));
        return out;
    }

    // Rows, from the base fixture, turns every column of each result row into one "|"-joined
    // string.
    Strings Summary(const BuiltReport& r) {
        EXPECT_FALSE(r.Refused()) << r.refusal;
        return Rows(r.run.query);
    }

    // The boxes shared by the helpers. Tests change them in place, and SetUp sets only the two
    // dates.
    BillReportBoxes boxes;
};

// All eight rows of the 5th come out in time order. Counter 2's bills fall last only because they
// are the latest, at 16:00 and 17:00.
TEST_F(BillReportsTest, AtStartListingOneHoldsTheDaysLinesOfEverySaleTypeByTime) {
    // type 6 is a cash sale; the deleted bill, the line without its bill and
    // the next day's bill stay out
    EXPECT_EQ(Listing(1), (Strings{"1|1001|1", "2|1001|6", "3|1001|0", "4|1002|4", "7|1004|1",
                                   "8|1004|0", "1|1002|2", "2|1003|3"}));
    const BuiltReport r = rules::reports::BillListing(1, boxes);
    EXPECT_EQ(r.run.design, "AllBillReportClear");
    EXPECT_TRUE(r.run.hidden.empty());
    EXPECT_TRUE(r.run.texts.empty());
    // The bill of the 7th sorts after all of the 5th's, so it becomes the last row.
    boxes.allDates = true;
    EXPECT_EQ(Listing(1).back(), "5|1001|1");
}

// The expected rows show how sale types map to bill types: Return keeps types 0 and 4, Cash keeps
// 1 and 6, Credit keeps 2 and CrBill keeps 3. The cleared listings 3 and 4 ignore the choice.
TEST_F(BillReportsTest, TheSaleTypeOptionsActOnListingsOneAndTwoOnly) {
    // The saleType choice is read only while allSale is off.
    boxes.allSale = false;
    boxes.saleType = SaleType::Return;
    EXPECT_EQ(Listing(1), (Strings{"3|1001|0", "4|1002|4", "8|1004|0"}));
    EXPECT_EQ(Listing(2), (Strings{"3|1001|0", "4|1002|4", "8|1004|0"}));
    EXPECT_EQ(Listing(3), (Strings{"20|1003|1", "21|1001|2"}));
    EXPECT_EQ(Listing(4), (Strings{"20|1003|1", "21|1001|2"}));
    boxes.saleType = SaleType::Cash;
    EXPECT_EQ(Listing(1), (Strings{"1|1001|1", "2|1001|6", "7|1004|1"}));
    boxes.saleType = SaleType::Credit;
    EXPECT_EQ(Listing(2), Strings{"1|1002|2"});
    boxes.saleType = SaleType::CrBill;
    // a credit bill of the day whose number lies outside the bill range
    Bill("BillMaster", "BillDetail", 2, 9, 5, "17:30", 3, 2, 3, "Sara", 1002, 1, 5, 4);
    // Bill 9 is listed while allBills is on, even though its number is above the range the next
    // step sets.
    EXPECT_EQ(Listing(1), (Strings{"2|1003|3", "9|1002|3"}));
    // With the bill range 1 to 5, bill 9 drops out and only bill 2 of counter 2 is left.
    boxes.allBills = false;
    boxes.fromBill = "1";
    boxes.toBill = "5";
    EXPECT_EQ(Listing(1), Strings{"2|1003|3"});
}

TEST_F(BillReportsTest, WithoutTimeOrderListingsGoByDepartmentDateAndTime) {
    // The expected order is department, then date, then time. Grocery's lines come in time order,
    // from 09:10 through bill 2 of counter 2 at 17:00. Milk's 11:30 return and 16:00 credit bill
    // follow.
    boxes.timeOrder = false;
    EXPECT_EQ(Listing(1), (Strings{"1|1001|1", "2|1001|6", "3|1001|0", "7|1004|1", "8|1004|0",
                                   "2|1003|3", "4|1002|4", "1|1002|2"}));
}

// An empty counter box with allCounters off gives no rows rather than a refusal. A box filled
// while its all box stays ticked changes nothing.
TEST_F(BillReportsTest, EachFilterKeepsItsLinesAndItsAllBoxDropsIt) {
    struct Case {
        const char* name;
        std::function<void(BillReportBoxes&)> set;
        Strings expected;
    };
    // The value case keeps lines worth 15 to 100: bill 1 is 2×10 = 20, counter 2's bill 1 is 3×5 =
    // 15 (the bound is inclusive) and bill 2 is 20. Every other line is 10 or less, or negative.
    const std::vector<Case> cases = {
        {"counter 2",
         [](auto& b) { b.allCounters = false, b.counter = "2"; },
         {"1|1002|2", "2|1003|3"}},
        {"empty counter box", [](auto& b) { b.allCounters = false, b.counter = ""; }, {}},
        {"counter ticked",
         [](auto& b) { b.counter = "2"; },
         {"1|1001|1", "2|1001|6", "3|1001|0", "4|1002|4", "7|1004|1", "8|1004|0", "1|1002|2",
          "2|1003|3"}},
        {"shift 2",
         [](auto& b) { b.allShifts = false, b.shiftId = "2"; },
         {"1|1002|2", "2|1003|3"}},
        {"user 3", [](auto& b) { b.allUsers = false, b.userId = "3"; }, {"1|1002|2", "2|1003|3"}},
        {"two items",
         [](auto& b) { b.allItems = false, b.items = "1002, 1003"; },
         {"4|1002|4", "1|1002|2", "2|1003|3"}},
        {"a department with a quote",
         [](auto& b) { b.allDepartments = false, b.department = " O'Brien Dairy "; },
         {"4|1002|4", "1|1002|2"}},
        {"times",
         [](auto& b) { b.allTimes = false, b.fromTime = QTime(10, 0), b.toTime = QTime(11, 15); },
         {"2|1001|6", "3|1001|0"}},
        {"bill numbers",
         [](auto& b) { b.allBills = false, b.fromBill = "2", b.toBill = "3"; },
         {"2|1001|6", "3|1001|0", "2|1003|3"}},
        {"line values",
         [](auto& b) { b.allValues = false, b.fromValue = "15", b.toValue = "100"; },
         {"1|1001|1", "1|1002|2", "2|1003|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case so that one case's filter cannot leak into the next.
        boxes = BillReportBoxes();
        boxes.from = boxes.to = kBillDay;
        c.set(boxes);
        EXPECT_EQ(Listing(1), c.expected);
    }
}

// The window applies to every day in range. Bill 33 at 13:00 counts because the end is inclusive,
// while bill 35 (the 4th) and bill 34 (the 9th) fall outside the dates.
TEST_F(BillReportsTest, ATimeWindowKeepsThoseHoursOfEachDay) {
    // Bills at several hours over 4 to 9 July, beside those of the 5th and 7th.
    Bill("BillMaster", "BillDetail", 1, 35, 4, "12:20", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    Bill("BillMaster", "BillDetail", 1, 30, 6, "12:15", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    Bill("BillMaster", "BillDetail", 1, 31, 6, "14:00", 6, 1, 2, "Ali", 1002, 1, 5, 4);
    Bill("BillMaster", "BillDetail", 2, 32, 8, "11:00", 2, 1, 3, "Sara", 1001, 1, 10, 8);
    Bill("BillMaster", "BillDetail", 2, 33, 8, "13:00", 2, 1, 3, "Sara", 1003, 1, 20, 15);
    Bill("BillMaster", "BillDetail", 1, 34, 9, "12:30", 4, 1, 2, "Ali", 1002, -1, 5, 4);
    Bill("BillMasterClear", "BillDetailClear", 1, 40, 6, "12:10", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    Bill("BillMasterClear", "BillDetailClear", 1, 41, 7, "15:10", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    // The four-day range takes in bills of the 6th and 8th besides those of the 5th and 7th.
    boxes.from = QDate(2011, 7, 5);
    boxes.to = QDate(2011, 7, 8);
    boxes.allTimes = false;
    boxes.fromTime = QTime(12, 0);
    boxes.toTime = QTime(13, 0);
    // 12:00 to 13:00 of the 5th to the 8th: neither the afternoons of the
    // 5th and 6th nor the morning of the 8th; the deleted bill of 12:00
    // stays out by its type.
    EXPECT_EQ(Listing(1), (Strings{"7|1004|1", "8|1004|0", "30|1001|1", "33|1003|2"}));
    // Of the cleared bills, only 40 at 12:10 on the 6th falls inside the window; 41 at 15:10 is
    // outside the hours.
    EXPECT_EQ(Listing(3), Strings{"40|1001|1"});
    boxes.timeOrder = false;
    // The order matches the time-ordered listing because all four rows are Grocery items, so
    // department order changes nothing.
    EXPECT_EQ(Listing(2), (Strings{"7|1004|1", "8|1004|0", "30|1001|1", "33|1003|2"}));
    // With "All Date": those hours of every day.
    boxes.allDates = true;
    boxes.timeOrder = true;
    // With every date, bill 35 of the 4th leads and return bill 34 of the 9th ends, each kept by
    // the same hours.
    EXPECT_EQ(Listing(1), (Strings{"35|1001|1", "7|1004|1", "8|1004|0", "30|1001|1", "33|1003|2",
                                   "34|1002|4"}));
    // A window within the morning.
    boxes.fromTime = QTime(9, 5);
    boxes.toTime = QTime(11, 0);
    // 09:10 to 11:00 keeps bills 1, 2 and 3 (11:00, inclusive) and bill 32 of the 8th. Bill 5 at
    // 09:00 on the 7th is before From.
    EXPECT_EQ(Listing(1), (Strings{"1|1001|1", "2|1001|6", "3|1001|0", "32|1001|2"}));
}

// A From time later than the To time is the night across midnight: the
// bills at or after From and those at or before To, each on the day it
// carries (the small hours of a night are the next day's).
TEST_F(BillReportsTest, ANightWindowRunsAcrossMidnight) {
    // 21:59 is one minute before From, so bill 56 stays out.
    Bill("BillMaster", "BillDetail", 1, 56, 5, "21:59", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    Bill("BillMaster", "BillDetail", 1, 50, 5, "23:15", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    Bill("BillMaster", "BillDetail", 1, 51, 6, "00:40", 6, 1, 2, "Ali", 1002, 1, 5, 4);
    Bill("BillMaster", "BillDetail", 2, 52, 6, "01:59", 2, 1, 3, "Sara", 1001, 1, 10, 8);
    Bill("BillMaster", "BillDetail", 1, 53, 6, "22:00", 1, 1, 2, "Ali", 1003, 1, 20, 15);
    Bill("BillMaster", "BillDetail", 1, 54, 7, "02:00", 1, 1, 2, "Ali", 1004, 1, 2, 1);
    Bill("BillMaster", "BillDetail", 1, 55, 7, "02:01", 1, 1, 2, "Ali", 1004, 1, 2, 1);
    // 00:10 on the 8th would fall in the night window, but the 8th is past the To day.
    Bill("BillMaster", "BillDetail", 1, 57, 8, "00:10", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    Bill("BillMasterClear", "BillDetailClear", 1, 58, 6, "23:30", 1, 1, 2, "Ali", 1001, 1, 10, 8);
    boxes.from = QDate(2011, 7, 5);
    boxes.to = QDate(2011, 7, 7);
    boxes.allTimes = false;
    boxes.fromTime = QTime(22, 0);
    boxes.toTime = QTime(2, 0);
    // Bills 51 and 52 (00:40 and 01:59 on the 6th) and 54 (02:00 on the 7th, an inclusive end)
    // pass. Bill 55 at 02:01 does not.
    EXPECT_EQ(Listing(1),
              (Strings{"50|1001|1", "51|1002|6", "52|1001|2", "53|1003|1", "54|1004|1"}));
    // The cleared tables use the same night window: bill 58 at 23:30 on the 6th.
    EXPECT_EQ(Listing(3), Strings{"58|1001|1"});
    boxes.timeOrder = false;
    // The listing without time order keeps the same five bills.
    EXPECT_EQ(Listing(2).size(), 5u);
    // A day window still means that part of the day.
    boxes.fromTime = QTime(2, 0);
    boxes.toTime = QTime(22, 0);
    boxes.timeOrder = true;
    // rfind with position 0 tests whether a row begins with the given bill number; none of bills
    // 50, 51 and 52 may begin any row.
    for (const std::string& line : Listing(1))
        for (const char* night : {"50|", "51|", "52|"}) EXPECT_NE(line.rfind(night, 0), 0u) << line;
}

// A range that can hold no bill is refused, saying why, rather than shown
// as an empty report: a From day after its To day, a first bill number above
// the last, a lowest value above the highest.
TEST_F(BillReportsTest, ARangeThatHoldsNothingIsRefusedSayingWhy) {
    // Each case reverses one range and names text the refusal must contain. Dates are quoted as
    // dd/MM/yyyy.
    struct Case {
        const char* what;
        std::function<void(BillReportBoxes&)> set;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"dates", [](auto& b) { b.from = QDate(2011, 7, 9), b.to = QDate(2011, 7, 5); },
         "\"From\" 09/07/2011 is after \"To\" 05/07/2011"},
        {"bills", [](auto& b) { b.allBills = false, b.fromBill = "12", b.toBill = "3"; },
         "\"Bill From\" 12 is more than its \"To\" 3"},
        {"values", [](auto& b) { b.allValues = false, b.fromValue = "500", b.toValue = "20"; },
         "\"Value From\" 500 is more than its \"To\" 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy per case, so the fixture's boxes stay unchanged for the checks after the loop.
        BillReportBoxes b = boxes;
        c.set(b);
        const BuiltReport r = rules::reports::BillListing(1, b);
        EXPECT_NE(r.refusal.find(c.says), std::string::npos) << r.refusal;
    }
    BillReportBoxes reversed = boxes;
    reversed.from = QDate(2011, 7, 9);
    reversed.to = QDate(2011, 7, 5);
    // Both summary codes refuse reversed dates through ReportOfCode just as listing 1 does.
    for (int code : {rules::reports::kSaleSummary, rules::reports::kPurchaseSummary}) {
        reversed.allDepartments = true;
        EXPECT_NE(rules::reports::ReportOfCode(code, reversed, "Shop").refusal.find("is after"),
                  std::string::npos)
            << code;
    }
    // "All Date" sets the dates aside.
    reversed.allDates = true;
    // With allDates set, the reversed dates are neither read nor checked, so the listing is built.
    EXPECT_FALSE(rules::reports::BillListing(1, reversed).Refused());
}

// Each case lists the report codes that read the box. Every one of them must refuse with no query,
// and the refusal must name the box.
TEST_F(BillReportsTest, ABoxThatHoldsNoNumberOrListIsRefusedNamingIt) {
    struct Case {
        std::function<void(BillReportBoxes&)> set;
        const char* box;
        std::vector<int> codes;  // the reports that read the box
    };
    // Cases include text that is not a list of numbers, an empty list, values too large for a
    // double, 2147483648 (just above the largest 32-bit signed int), a 10000-digit bill number,
    // and fractions in boxes that take whole numbers.
    const std::vector<Case> cases = {
        {[](auto& b) { b.allItems = false, b.items = "1001) or (1=1"; }, "\"ITEM\"", {1, 3, 5, 6}},
        {[](auto& b) { b.allItems = false, b.items = ""; }, "\"ITEM\"", {1, 3, 5, 6}},
        {[](auto& b) { b.allCounters = false, b.counter = "two"; }, "\"Counter\"", {1, 3}},
        {[](auto& b) { b.allBills = false, b.fromBill = "1 or 1=1"; }, "\"Bill From\"", {1, 3}},
        {[](auto& b) { b.allValues = false, b.toValue = "1,000"; }, "\"Value To\"", {1, 2}},
        // numbers no column of the bills holds
        {[](auto& b) { b.allCounters = false, b.counter = "1e309"; }, "\"Counter\"", {1, 4}},
        {[](auto& b) { b.allCounters = false, b.counter = "2147483648"; }, "\"Counter\"", {2, 3}},
        {[](auto& b) { b.allBills = false, b.fromBill = "1", b.toBill = std::string(10000, '9'); },
         "\"Bill To\"",
         {1, 3}},
        {[](auto& b) { b.allValues = false, b.fromValue = "-1e309", b.toValue = "5"; },
         "\"Value From\"",
         {1, 2}},
        // a fraction where the bills hold whole numbers
        {[](auto& b) { b.allCounters = false, b.counter = "1.5"; },
         "\"Counter\" holds 1.5, which is not a whole number",
         {1, 3}},
        {[](auto& b) { b.allBills = false, b.fromBill = "2.5", b.toBill = "9"; },
         "\"Bill From\" holds 2.5, which is not a whole number",
         {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        boxes = BillReportBoxes();
        c.set(boxes);
        for (int code : c.codes) {
            const BuiltReport r = rules::reports::ReportOfCode(code, boxes, "Shop");
            EXPECT_TRUE(r.Refused()) << code;
            EXPECT_NE(r.refusal.find(c.box), std::string::npos) << r.refusal;
            // With a 10000-character box, the message stays under 300 characters, so the box's
            // text cannot be quoted in full.
            EXPECT_LT(r.refusal.size(), 300u);
            EXPECT_TRUE(r.run.query.empty());
        }
        // ticked, the same box does not matter
        boxes.allItems = boxes.allCounters = boxes.allBills = boxes.allValues = true;
        // The bad text is still in the boxes; ticking their all boxes is enough for report 1 to
        // build.
        EXPECT_FALSE(rules::reports::ReportOfCode(1, boxes, "Shop").Refused());
    }
}

// Listing 1 refuses these value boxes, while listings 3 and 4 still run with the same boxes.
TEST_F(BillReportsTest, TheClearedListingsNeitherReadNorCheckTheValueBoxes) {
    boxes.allValues = false;
    boxes.fromValue = "1,000";
    boxes.toValue = "1e309";
    EXPECT_TRUE(rules::reports::ReportOfCode(1, boxes, "Shop").Refused());
    // Listings 3 and 4 give the same rows while the value boxes are unreadable.
    EXPECT_EQ(Listing(3), (Strings{"20|1003|1", "21|1001|2"}));
    EXPECT_EQ(Listing(4), (Strings{"20|1003|1", "21|1001|2"}));
    // Only the cleared listings set a title text; listing 2 sets none.
    EXPECT_EQ(rules::reports::BillListing(3, boxes).run.texts,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Title", "Cleared Bill Detail Report"}}));
    EXPECT_TRUE(rules::reports::BillListing(2, boxes).run.texts.empty());
}

// Listings 1 and 3 use the Clear design, and 2 and 4 the plain one.
TEST_F(BillReportsTest, TheDesignsAndTheDiscountFields) {
    boxes.discount = false;
    // The discount box changes neither design.
    EXPECT_EQ(rules::reports::BillListing(1, boxes).run.design, "AllBillReportClear");
    EXPECT_EQ(rules::reports::BillListing(2, boxes).run.design, "AllBillReport");
    EXPECT_EQ(rules::reports::BillListing(3, boxes).run.design, "AllBillReportClear");
    EXPECT_EQ(rules::reports::BillListing(4, boxes).run.design, "AllBillReport");
    // Only listing 2 hides the Discounts field, and only while the discount box is off.
    EXPECT_EQ(rules::reports::BillListing(2, boxes).run.hidden, Strings{"Discounts"});
    EXPECT_TRUE(rules::reports::BillListing(4, boxes).run.hidden.empty());
    boxes.discount = true;
    EXPECT_TRUE(rules::reports::BillListing(2, boxes).run.hidden.empty());
    // No report chosen (or a code the list does not hold): Print says so
    // rather than end without a word.
    for (int code : {0, 9, -1}) {
        // Codes outside the report list, including 0 and negatives, get the same refusal, which
        // asks for a choice and carries no query.
        const BuiltReport r = rules::reports::ReportOfCode(code, boxes, "Shop");
        EXPECT_TRUE(r.run.query.empty()) << code;
        EXPECT_NE(r.refusal.find("Choose a report in \"PrintType\""), std::string::npos) << code;
    }
}

// Rice's 7 is 2 + 1 − 1 from bills 1 to 3, plus the 5 on the headerless line. At 10 each that is
// 70. Milk nets 3 − 2 = 1 for 5, and discount does not lower the sale value.
TEST_F(BillReportsTest, TheSaleSummariesSumTheItemsSoldWhoseQuantityIsAboveZero) {
    BuiltReport r = rules::reports::SaleSummary(5, boxes, "Brivalto");
    // Rice: 2 + 1 (type 6) - 1 returned, and the line whose bill header is
    // missing (the summaries read the lines); Salt sold and returned: left
    // out
    EXPECT_EQ(Summary(r), (Strings{"Grocery|1001|Rice|7|70", "Grocery|1003|Tea|1|20",
                                   "O'Brien Dairy|1002|Milk|1|5"}));
    EXPECT_EQ(r.run.design, "SummrySalesRpt");
    // Both summary families set zoom 95 and pass the shop name only to the sale summaries' texts.
    EXPECT_EQ(r.run.zoom, 95);
    EXPECT_EQ(r.run.texts, (std::vector<std::pair<std::string, std::string>>{
                               {"Title", " DEPARTMENT ITEM SUMMRY SALE REPORT "},
                               {"DateRange", "From Tuesday-05-July-2011 To Tuesday-05-July-2011"},
                               {"ShopName", "Brivalto"}}));
    r = rules::reports::SaleSummary(8, boxes, "Brivalto");
    // Profit is quantity × (price − cost): Rice 7 × 2 = 14 and Tea 1 × 5 = 5. Milk gives 3 × 1 −
    // 10% of 15 − 2 × 1 = −0.5, a figure that fits iDiscount taken as a percentage of the line
    // value.
    EXPECT_EQ(Summary(r), (Strings{"Grocery|1001|Rice|7|14", "Grocery|1003|Tea|1|5",
                                   "O'Brien Dairy|1002|Milk|1|-0.5"}));
    EXPECT_EQ(r.run.texts.front().second, " DEPARTMENT ITEM SUMMRY PROFIT REPORT ");
    boxes.allSale = false;
    // With allSale off, only type 1 and 6 lines count: Rice 2 + 1 + 5 = 8. Salt's return drops
    // out, leaving 1 for 2.
    EXPECT_EQ(Summary(rules::reports::SaleSummary(5, boxes, "B")),
              (Strings{"Grocery|1001|Rice|8|80", "Grocery|1004|Salt|1|2"}));
    boxes.allSale = true;
    boxes.allDepartments = false;
    boxes.departmentId = "2";
    // departmentId, not the department name box, selects the department here.
    EXPECT_EQ(Summary(rules::reports::SaleSummary(5, boxes, "B")),
              Strings{"O'Brien Dairy|1002|Milk|1|5"});
    boxes.allItems = false;
    boxes.items = "1001";
    // The item and department filters combine: Rice is not in department 2, so no row is left.
    EXPECT_EQ(Summary(rules::reports::SaleSummary(5, boxes, "B")), Strings{});
    // every date: the next day's Rice too, and no period printed
    boxes = BillReportBoxes();
    boxes.from = boxes.to = kBillDay;
    boxes.allDates = true;
    // Every date adds bill 5's 4 Rice: 7 + 4 = 11, for 110.
    r = rules::reports::SaleSummary(5, boxes, "B");
    // (the voided bill -6, of type -1, stays out; Salt still nets to 0)
    EXPECT_EQ(Summary(r), (Strings{"Grocery|1001|Rice|11|110", "Grocery|1003|Tea|1|20",
                                   "O'Brien Dairy|1002|Milk|1|5"}));
    // Under allDates the DateRange text is kept but left empty.
    EXPECT_EQ(r.run.texts[1], (std::pair<std::string, std::string>{"DateRange", ""}));
}

// Unlike the purchase summaries, which fall back to department 0, the sale summaries refuse when
// no department is given.
TEST_F(BillReportsTest, ASaleSummaryWithoutAChosenDepartmentAsksForOne) {
    boxes.allDepartments = false;
    for (int code : {5, 8}) {
        const BuiltReport r = rules::reports::SaleSummary(code, boxes, "B");
        EXPECT_TRUE(r.Refused());
        EXPECT_NE(r.refusal.find("\"Department\""), std::string::npos) << r.refusal;
    }
}

// Rice counts accepted plus free units, 10 + 2 = 12, but the value is only the note's 80. Tea is
// left out by the stocked box.
TEST_F(BillReportsTest, ThePurchaseSummariesListEveryItemBoughtOrReturned) {
    BuiltReport r = rules::reports::PurchaseSummary(6, boxes);
    // free units count; Tea is not stocked
    EXPECT_EQ(Summary(r), (Strings{"Grocery|1001|Rice|12|80", "O'Brien Dairy|1002|Milk|4|16"}));
    EXPECT_EQ(r.run.texts,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Title", " DEPARTMENT ITEM SUMMRY PURCHASE REPORT "},
                  {"DateRange", "From Tuesday-05-July-2011 To Tuesday-05-July-2011"}}));
    EXPECT_EQ(r.run.zoom, 95);
    boxes.stocked = false;
    // With the stocked box off, Tea's 5 for 75 appears.
    EXPECT_EQ(Summary(rules::reports::PurchaseSummary(6, boxes)),
              (Strings{"Grocery|1001|Rice|12|80", "Grocery|1003|Tea|5|75",
                       "O'Brien Dairy|1002|Milk|4|16"}));
    r = rules::reports::PurchaseSummary(7, boxes);
    // Code 7 reads only the type 0 note, so note 2's single Rice.
    EXPECT_EQ(Summary(r), Strings{"Grocery|1001|Rice|1|8"});
    EXPECT_EQ(r.run.texts.front().second, " DEPARTMENT ITEM SUMMRY PURCHASE RETURN REPORT ");
    // no department chosen: department 0, which has no items
    boxes.allDepartments = false;
    // An empty departmentId reads as department 0, which holds no items, so the result is empty
    // rather than refused.
    EXPECT_EQ(Summary(rules::reports::PurchaseSummary(6, boxes)), Strings{});
    boxes.departmentId = "1";
    boxes.allDates = true;
    // Rice 12 + 3 = 15 for 80 + 24 = 104 from notes 1 and 3. The return note is not subtracted.
    EXPECT_EQ(Summary(rules::reports::PurchaseSummary(6, boxes)),
              (Strings{"Grocery|1001|Rice|15|104", "Grocery|1003|Tea|5|75"}));
}

// Each row of the print list is the report code, a tab, then the label.
TEST_F(BillReportsTest, TheReportListAndTheItemListOfADepartment) {
    EXPECT_EQ(rules::reports::PrintListRows().size(), 8u);
    EXPECT_EQ(rules::reports::PrintListRows()[4], "5\t Sale Summary Print ");
    EXPECT_EQ(rules::reports::PrintListRows()[5], "8\t Profit of Sale Summary Print ");
    // "All" ticked, or no department named: every item, by description
    const Strings everyItem = {"1002|Milk", "1001|Rice", "1004|Salt", "1003|Tea"};
    // A ticked All box ignores both the name and the id; rows come ordered by description.
    EXPECT_EQ(Rows(rules::reports::ItemsOfDepartmentQuery(true, "O'Brien Dairy", "2")), everyItem);
    // A name of only spaces counts as no department named.
    EXPECT_EQ(Rows(rules::reports::ItemsOfDepartmentQuery(false, " ", "2")), everyItem);
    EXPECT_EQ(Rows(rules::reports::ItemsOfDepartmentQuery(false, "O'Brien Dairy", "2")),
              Strings{"1002|Milk"});
}

}  // namespace
