// What the report windows share: the filter text, the boxes' values as SQL
// receives them, the date texts and the work tables.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/RulesShop.h"
#include "rules/ReportFilters.h"

namespace {

using rules::documents::Filter;
using Strings = std::vector<std::string>;

// The filters select rows of a small table of bill lines, as a report's
// query does once its fragments are joined to its base.
class ReportFilterRows : public rulestest::RulesShop {
  protected:
    // SetUp first runs the base fixture's SetUp, which prepares the database Exec writes to, and
    // then builds FilterLines. The rows cover several edge cases: quotes inside a text, a text
    // that looks like an added SQL condition, and non-Latin texts. They also include totals with
    // twelve digits before the point, bar codes shared by two bills, and dates whose day and month
    // give another row's date when swapped.
    void SetUp() override {
        RulesShop::SetUp();
        // Every column accepts NULL, and Total keeps two decimals, so a total such as
        // 123456789012.25 must come back with its cents.
        Exec(
            "create table FilterLines (BillNo int NULL, Billdate smalldatetime NULL, CounterID int "
            "NULL, UserID int NULL, Total numeric(18, 2) NULL, DepartmentName nvarchar(100) "
            "NULL, BarCode bigint NULL)");
        // Out of bill order, so that only the query's own order sorts them.
        const char* rows[] = {
            "(20, '2011-07-11', 3, 0, 123456789012.25, N'dairy', 1002)",
            "(1, '2011-07-03', 3, 5, 0.5, N'O''Brien', 1001)",
            "(5, '2011-05-07', 1, 0, 0.25, N'O''Brien'' or 1=1 --', 7)",
            "(0, '2011-07-02', 2, 2, 123456789012.5, N'dairy', 1001)",
            "(7, '2011-07-05', 3, 1, 12.75, N'\u0623\u0644\u0628\u0627\u0646', 7)",
            "(21, '2011-07-12', 1, 0, 40, N'Dairy Fresh', 1003)",
            "(9, '2011-11-07', 2, 3, 9, N'\u0623\u0644\u0628\u0627\u0646 "
            "\u0637\u0627\u0632\u062c\u0629', 10010)",
        };
        // Each row literal is appended to the same column list, so it must give its seven values
        // in that order.
        for (const char* r : rows)
            Exec(std::string("insert into FilterLines (BillNo, Billdate, CounterID, UserID, "
                             "Total, DepartmentName, BarCode) values ") +
                 r);
    }

    // The bill numbers the report's query selects with `filters`.
    Strings Selected(const std::vector<rules::documents::Filter>& filters) {
        // The base already holds its WHERE condition, so the fragments FilterQuery places between
        // base and tail have to extend that condition. The tail's Order by is the only thing that
        // makes the row order fixed.
        return Rows(rules::documents::FilterQuery(
            "select BillNo from FilterLines WHERE BillNo IS NOT NULL  ", filters,
            " Order by BillNo"));
    }
    // A Filter built from the fragment alone has its All box clear, as the cases below show by
    // passing true only where the box is ticked.
    Strings SelectedBy(const std::string& fragment) { return Selected({{fragment}}); }
};

// Filters apply in their order and a ticked "All" box leaves its own out;
// the tail orders the rows.
TEST_F(ReportFilterRows, OnlyTheFiltersWhoseAllBoxIsClearSelect) {
    // Each case holds a label for SCOPED_TRACE, the filters in the order given, and the bill
    // numbers expected in ascending order.
    struct FilterCase {
        const char* what;
        std::vector<rules::documents::Filter> filters;
        Strings billNos;
    };
    // Counter 3 holds bills 1, 7 and 20, and "dairy" holds bills 0 and 20. Both together therefore
    // leave 20 in either order, and ticking one box leaves the other filter's set.
    const std::string counter = rules::documents::NumberFilter("CounterID", 3);
    const std::string dairy = rules::documents::TextFilter("DepartmentName", "dairy");
    const FilterCase cases[] = {
        {"none", {}, {"0", "1", "5", "7", "9", "20", "21"}},
        {"both", {{counter}, {dairy}}, {"20"}},
        {"counter all", {{counter, true}, {dairy}}, {"0", "20"}},
        {"department all", {{counter}, {dairy, true}}, {"1", "7", "20"}},
        {"other order", {{dairy}, {counter}}, {"20"}},
        {"both all", {{counter, true}, {dairy, true}}, {"0", "1", "5", "7", "9", "20", "21"}},
    };
    // The trace names the failing case, because all six run in one test.
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Selected(c.filters), c.billNos);
    }
}

// A date range takes its first and last day and no day outside; a day and
// month read the other way round would take other lines (May 7th, July 2nd
// and 12th, November 7th).
TEST_F(ReportFilterRows, ADateRangeSelectsItsDaysWithBothEnds) {
    // The range 3 to 11 July takes bills 1, 7 and 20. Bill 0 on 2 July and bill 21 on 12 July lie
    // one day outside each end.
    EXPECT_EQ(
        SelectedBy(rules::documents::DateFilter("Billdate", QDate(2011, 7, 3), QDate(2011, 7, 11))),
        (Strings{"1", "7", "20"}));
    // A one-day range holds only bill 5. The same digits swapped give 5 July, which is bill 7's
    // day, and bill 7 must stay out.
    EXPECT_EQ(
        SelectedBy(rules::documents::DateFilter("Billdate", QDate(2011, 5, 7), QDate(2011, 5, 7))),
        Strings{"5"});
    // Both ends count: bill 21 on 12 July and bill 9 on 7 November. 7 November read the other way
    // round is 11 July, which is bill 20's day.
    EXPECT_EQ(SelectedBy(
                  rules::documents::DateFilter("Billdate", QDate(2011, 7, 12), QDate(2011, 11, 7))),
              (Strings{"9", "21"}));
    // Each end moves one day inward from the previous range, so bills 21 and 9 drop out and no
    // line lies between.
    EXPECT_TRUE(
        SelectedBy(rules::documents::DateFilter("Billdate", QDate(2011, 7, 13), QDate(2011, 11, 6)))
            .empty());
}

// A number filter is an equality test, and a range filter includes both its bounds.
TEST_F(ReportFilterRows, NumbersAndRangesSelectTheirValuesWithBothEnds) {
    EXPECT_EQ(SelectedBy(rules::documents::NumberFilter("CounterID", 3)),
              (Strings{"1", "7", "20"}));
    // Zero is a real value here, not "no filter": UserID 0 selects bills 5, 20 and 21 and leaves
    // out the others.
    EXPECT_EQ(SelectedBy(rules::documents::NumberFilter("UserID", 0)), (Strings{"5", "20", "21"}));
    // A decimal compares exactly, so 12.75 matches bill 7 only.
    EXPECT_EQ(SelectedBy(rules::documents::NumberFilter("Total", 12.75)), Strings{"7"});
    // The bounds 1 and 20 are bill numbers themselves and are included, while bills 0 and 21 lie
    // just outside.
    EXPECT_EQ(SelectedBy(rules::documents::RangeFilter("BillNo", 1, 20)),
              (Strings{"1", "5", "7", "9", "20"}));
    // Bill 5 (0.25) lies below the lower bound and bill 0 (123456789012.5) lies a quarter above
    // the upper bound. The twelve-digit bound must therefore reach SQL with its cents intact.
    EXPECT_EQ(SelectedBy(rules::documents::RangeFilter("Total", 0.5, 123456789012.25)),
              (Strings{"1", "7", "9", "20", "21"}));
    // A negative lower bound works like any other: only bill 5 lies in -1 to 0.25.
    EXPECT_EQ(SelectedBy(rules::documents::RangeFilter("Total", -1, 0.25)), Strings{"5"});
}

// A text is compared whole: a quote is a character of it, so a text that
// tries to end the quote and add a condition selects only its own line.
TEST_F(ReportFilterRows, ATextSelectsOnlyTheLinesHoldingItWhole) {
    struct TextCase {
        std::string text;
        Strings billNos;
    };
    // "dairy" takes bills 0 and 20 but not "Dairy Fresh", so neither a prefix nor a case-blind
    // match is made. "' or '1'='1" matches no line at all, so its text never acts as a condition.
    // The first non-Latin text selects bill 7 but not bill 9, whose text starts with the same
    // word.
    const TextCase cases[] = {
        {"dairy", {"0", "20"}},
        {"O'Brien", {"1"}},
        {"O'Brien' or 1=1 --", {"5"}},
        {"' or '1'='1", {}},
        {"\u0623\u0644\u0628\u0627\u0646", {"7"}},
        {"\u0623\u0644\u0628\u0627\u0646 \u0637\u0627\u0632\u062c\u0629", {"9"}},
        {"Dairy Fresh", {"21"}},
    };
    // The trace prints the text of the failing case.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SelectedBy(rules::documents::TextFilter("DepartmentName", c.text)), c.billNos);
    }
}

// A codes filter selects each line whose code is in the list, so one code can select several
// bills.
TEST_F(ReportFilterRows, ACodesListSelectsTheLinesOfEachCode) {
    // Code 1001 belongs to bills 0 and 1, and 1002 to bill 20.
    EXPECT_EQ(SelectedBy(rules::documents::CodesFilter("BarCode", {1001, 1002})),
              (Strings{"0", "1", "20"}));
    EXPECT_EQ(SelectedBy(rules::documents::CodesFilter("BarCode", {7})), (Strings{"5", "7"}));
    // Code 4 matches nothing and does not empty the result. 10010 selects bill 9 only, not the
    // 1001 lines.
    EXPECT_EQ(SelectedBy(rules::documents::CodesFilter("BarCode", {10010, 1003, 4})),
              (Strings{"9", "21"}));
    // A list whose only code matches no line selects nothing.
    EXPECT_TRUE(SelectedBy(rules::documents::CodesFilter("BarCode", {1000})).empty());
}

// ReadCodeList reads typed comma-separated codes. EmptyList decides whether a blank box means
// every code or is refused.
TEST(ReportFilterTest, TypedCodeListsAreReadAsNumbersOrRefusedNamingTheBox) {
    struct Case {
        const char* text;
        rules::documents::EmptyList empty;
        Strings codes;  // as text
        bool all;
        bool refused;
    };
    // Spaces around items are dropped, and a blank box gives all=true with no codes under MeansAll
    // but a refusal under Refused. An empty item (",," or a trailing comma), a decimal, a word or
    // SQL text is refused, and a refused list is expected to hold no codes.
    const Case cases[] = {
        {"1001,1002", rules::documents::EmptyList::Refused, {"1001", "1002"}, false, false},
        {" 15 , 13 ", rules::documents::EmptyList::Refused, {"15", "13"}, false, false},
        {"7", rules::documents::EmptyList::MeansAll, {"7"}, false, false},
        {"", rules::documents::EmptyList::MeansAll, {}, true, false},
        {"   ", rules::documents::EmptyList::MeansAll, {}, true, false},
        {"", rules::documents::EmptyList::Refused, {}, false, true},
        {"1,,2", rules::documents::EmptyList::MeansAll, {}, false, true},
        {"1,2,", rules::documents::EmptyList::MeansAll, {}, false, true},
        {"12.5", rules::documents::EmptyList::MeansAll, {}, false, true},
        {"abc", rules::documents::EmptyList::MeansAll, {}, false, true},
        {"1) or (1=1", rules::documents::EmptyList::MeansAll, {}, false, true},
        {"select barcode from items", rules::documents::EmptyList::MeansAll, {}, false, true},
        {"1;drop table ITEMS", rules::documents::EmptyList::MeansAll, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // "ITEM" is the box name that any refusal must quote.
        const rules::documents::CodeList list =
            rules::documents::ReadCodeList(c.text, "ITEM", c.empty);
        EXPECT_EQ(list.all, c.all);
        EXPECT_EQ(list.Refused(), c.refused);
        if (c.refused) {
            EXPECT_NE(list.refusal.find("\"ITEM\""), std::string::npos) << list.refusal;
        }
        Strings codes;
        // Codes are long long, so they are turned into text to compare them with the expected
        // strings.
        for (long long n : list.codes) codes.push_back(std::to_string(n));
        EXPECT_EQ(codes, c.codes);
    }
}

// ReadBoxNumber reads one number from a box's text and quotes the box's name in any refusal.
TEST(ReportFilterTest, ANumberBoxReadsItsLeadingNumberAndRefusesTextNamingTheBox) {
    struct Case {
        const char* text;
        double value;
        bool refused;
    };
    // A blank box reads as 0 and is not refused, and surrounding spaces, a sign and a decimal
    // point are accepted. A thousands comma, a leading letter, a second number or trailing words
    // are refused.
    const Case cases[] = {{"", 0, false},       {"57", 57, false},     {" 57 ", 57, false},
                          {"-3", -3, false},    {"12.5", 12.5, false}, {"abc", 0, true},
                          {"1,500", 0, true},   {"x1", 0, true},       {"2 3", 0, true},
                          {"5 or 1=1", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const rules::documents::BoxNumber n = rules::documents::ReadBoxNumber(c.text, "Bill From");
        EXPECT_EQ(n.Refused(), c.refused);
        // A refused box's value is expected to be exactly 0.
        EXPECT_EQ(n.value, c.value);
        if (c.refused) {
            EXPECT_NE(n.refusal.find("\"Bill From\""), std::string::npos);
        }
    }
}

// The report range uses "From:" with slash-separated parts, the summary range uses dashes without
// the colon, and the month heading puts the year before the month's name.
TEST(ReportFilterTest, DateTextsUseEnglishNamesInTheirPatterns) {
    const QDate from(2011, 7, 5), to(2011, 7, 10);
    EXPECT_EQ(rules::documents::ReportDateRange(from, to),
              "From: Tuesday/05/July/2011 To: Sunday/10/July/2011");
    EXPECT_EQ(rules::documents::SummaryDateRange(from, to),
              "From Tuesday-05-July-2011 To Sunday-10-July-2011");
    EXPECT_EQ(rules::documents::MonthHeading(QDate(2011, 3, 9)), "2011-March");
}

// KindOfWorkTable classifies a table by its name alone. For example, "DepartmentNetPurchaseSale"
// is kept while "DepartmentNetSale" is private.
TEST(ReportFilterTest, EachWorkTableIsKeptOrPrivateByItsName) {
    using K = rules::documents::WorkTableKind;
    EXPECT_EQ(rules::documents::KindOfWorkTable("DepartmentNetPurchaseSale"), K::Kept);
    EXPECT_EQ(rules::documents::KindOfWorkTable("StockReport"), K::Kept);
    EXPECT_EQ(rules::documents::KindOfWorkTable("Bars2"), K::Kept);
    EXPECT_EQ(rules::documents::KindOfWorkTable("DeptPurchaseSale"), K::Kept);
    EXPECT_EQ(rules::documents::KindOfWorkTable("mixinvoice"), K::Kept);
    EXPECT_EQ(rules::documents::KindOfWorkTable("tempgrns"), K::Private);
    EXPECT_EQ(rules::documents::KindOfWorkTable("MartBackeryDiffrence"), K::Private);
    EXPECT_EQ(rules::documents::KindOfWorkTable("DepartmentNetSale"), K::Private);
    EXPECT_EQ(rules::documents::KindOfWorkTable("SaleTable"), K::Private);
    EXPECT_EQ(rules::documents::KindOfWorkTable("balance2"), K::Private);
    EXPECT_EQ(rules::documents::KindOfWorkTable("TempVoucher"), K::Private);
    // A name outside both sets gives no kind, and RefillWorkTable refuses such a name (see the
    // ITEMS call below).
    EXPECT_EQ(rules::documents::KindOfWorkTable("ITEMS"), std::nullopt);
}

using WorkTableTest = rulestest::RulesShop;

// For a kept table, the rows of an earlier run are removed, the fill callback writes new rows, the
// read query returns them, and they stay in the database afterwards.
TEST_F(WorkTableTest, AKeptTableIsEmptiedFilledAndReadAndKeepsItsRows) {
    // Row 9 stands for an earlier run's result and must not appear in this run's read.
    Exec("insert into DeptPurchaseSale (DepartmentID, DepartmentName) values (9, 'Last run')");
    sql::Recordset rows = rules::documents::RefillWorkTable(
        *db, "DeptPurchaseSale",
        [](sql::Connection& c) {
            c.Execute(
                "insert into DeptPurchaseSale (DepartmentID, DepartmentName) values (1, "
                "'Grocery')");
            c.Execute(
                "insert into DeptPurchaseSale (DepartmentID, DepartmentName) values (2, "
                "'Dairy')");
        },
        "select DepartmentID, DepartmentName from DeptPurchaseSale order by DepartmentID");
    // Two rows, not three, shows that the earlier row 9 was removed before the fill.
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.Text("DepartmentName"), "Grocery");
    // Read later through the fixture's own query, the kept table still holds the run's rows 1 and
    // 2.
    EXPECT_EQ(Rows("select DepartmentID from DeptPurchaseSale order by DepartmentID"),
              (Strings{"1", "2"}));
}

// The second statement fails, so the whole refill must roll back, including its removal of old
// rows and the insert of bar code 6.
TEST_F(WorkTableTest, AFailedFillOfAKeptTableLeavesTheLastRunsRows) {
    Exec("insert into stockreport (BarCode, Description) values (5, 'last run')");
    EXPECT_THROW(rules::documents::RefillWorkTable(
                     *db, "stockreport",
                     [](sql::Connection& c) {
                         c.Execute("insert into stockreport (BarCode) values (6)");
                         c.Execute("insert into NoSuchTable values (1)");
                     },
                     "select * from stockreport"),
                 sql::DbError);
    // Rows joins columns with "|". Only the earlier row 5 remains, and bar code 6 is gone.
    EXPECT_EQ(Rows("select BarCode, Description from stockreport"), Strings{"5|last run"});
}

// A private table's fill and read see only the run's own rows, and the database's table keeps its
// rows as they were.
TEST_F(WorkTableTest, APrivateTableIsTheRunsOwnAndTheDatabasesTableStaysUntouched) {
    Exec("insert into tempgrns (GrnNo) values (99)");
    sql::Recordset rows = rules::documents::RefillWorkTable(
        *db, "tempgrns",
        [](sql::Connection& c) { c.Execute("insert into tempgrns (GrnNo) values (7)"); },
        "select GrnNo from tempgrns");
    // The single row 7 shows that the run's copy started without the database's row 99.
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.Field(0).Text(), "7");
    // After the run, the database table still holds 99 and never received 7.
    EXPECT_EQ(Rows("select GrnNo from tempgrns"), Strings{"99"});
    // a failed fill leaves nothing either
    EXPECT_THROW(rules::documents::RefillWorkTable(
                     *db, "tempgrns",
                     [](sql::Connection& c) {
                         c.Execute("insert into tempgrns (GrnNo) values (8)");
                         c.Execute("insert into NoSuchTable values (1)");
                     },
                     "select GrnNo from tempgrns"),
                 sql::DbError);
    EXPECT_EQ(Rows("select GrnNo from tempgrns"), Strings{"99"});
    // The fill is null here, so the refusal must come from the unknown name alone.
    EXPECT_THROW(rules::documents::RefillWorkTable(*db, "ITEMS", nullptr, "select 1"),
                 std::invalid_argument);
}

// The two runs are nested, so each private copy must be separate per connection.
TEST_F(WorkTableTest, TwoStationsFillingOnePrivateTableAtOnceEachReadTheirOwnRows) {
    // Two connections to one database: the second station's whole run
    // happens while the first one's copy holds its row.
    auto other = std::make_unique<sql::SqliteConnection>(db->Properties(), db->FilePath());
    other->Open();
    // Row 1 is the database's own row, and neither run may see it.
    Exec("insert into MartBackeryDiffrence (MartSale) values (1)");
    Strings first, second;
    sql::Recordset mine = rules::documents::RefillWorkTable(
        *db, "MartBackeryDiffrence",
        [&](sql::Connection& c) {
            c.Execute("insert into MartBackeryDiffrence (MartSale) values (100)");
            // The second station's refill runs inside the first one's fill, after 100 is inserted
            // and before the first read.
            sql::Recordset theirs = rules::documents::RefillWorkTable(
                *other, "MartBackeryDiffrence",
                [](sql::Connection& c2) {
                    c2.Execute("insert into MartBackeryDiffrence (MartSale) values (200)");
                    c2.Execute("insert into MartBackeryDiffrence (MartSale) values (300)");
                },
                "select MartSale from MartBackeryDiffrence order by MartSale");
            for (; !theirs.Eof(); theirs.MoveNext()) second.push_back(theirs.Field(0).Text());
        },
        "select MartSale from MartBackeryDiffrence order by MartSale");
    for (; !mine.Eof(); mine.MoveNext()) first.push_back(mine.Field(0).Text());
    // Each run reads only what it inserted, and the database's table keeps only its row 1.
    EXPECT_EQ(first, Strings{"100"});
    EXPECT_EQ(second, (Strings{"200", "300"}));
    EXPECT_EQ(Rows("select MartSale from MartBackeryDiffrence"), Strings{"1"});
}

}  // namespace
