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

TEST(ReportFilterTest, FragmentsFollowInTheirOrderAndAnAllBoxBlanksItsOwn) {
    struct Case {
        std::vector<Filter> filters;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "select * from BillReport WHERE BILLNo IS NOT NULL   Order by BillNo"},
        {{{" and CounterID=3"}, {" and ShiftID=1"}},
         "select * from BillReport WHERE BILLNo IS NOT NULL   and CounterID=3 and ShiftID=1 Order "
         "by BillNo"},
        {{{" and CounterID=3", true}, {" and ShiftID=1"}},
         "select * from BillReport WHERE BILLNo IS NOT NULL   and ShiftID=1 Order by BillNo"},
        {{{" and ShiftID=1"}, {" and CounterID=3"}},
         "select * from BillReport WHERE BILLNo IS NOT NULL   and ShiftID=1 and CounterID=3 Order "
         "by BillNo"},
        {{{" and CounterID=3", true}, {" and ShiftID=1", true}},
         "select * from BillReport WHERE BILLNo IS NOT NULL   Order by BillNo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            rules::documents::FilterQuery("select * from BillReport WHERE BILLNo IS NOT NULL  ",
                                          c.filters, " Order by BillNo"),
            c.expected);
}

TEST(ReportFilterTest, FragmentsAreWrittenAsTheReportsWriteThem) {
    EXPECT_EQ(rules::documents::DateFilter("Billdate", QDate(2011, 7, 1), QDate(2011, 7, 31)),
              " and (Billdate between '07/01/2011' and '07/31/2011')");
    EXPECT_EQ(rules::documents::NumberFilter("CounterID", 3), " and CounterID=3");
    EXPECT_EQ(rules::documents::NumberFilter("UserID", 0), " and UserID=0");
    EXPECT_EQ(rules::documents::RangeFilter("BillNo", 1, 20), " and BillNo Between 1 and 20");
    EXPECT_EQ(rules::documents::RangeFilter("Total", 0.5, 123456789012.25),
              " and Total Between 0.5 and 123456789012.25");
    EXPECT_EQ(rules::documents::TextFilter("DepartmentName", "dairy"),
              " and DepartmentName=N'dairy'");
    EXPECT_EQ(rules::documents::TextFilter("DepartmentName", "O'Brien' or 1=1 --"),
              " and DepartmentName=N'O''Brien'' or 1=1 --'");
    EXPECT_EQ(rules::documents::CodesFilter("BarCode", {1001, 1002}),
              " and BarCode in (1001,1002 )");
}

TEST(ReportFilterTest, TypedCodeListsAreReadAsNumbersOrRefusedNamingTheBox) {
    struct Case {
        const char* text;
        rules::documents::EmptyList empty;
        Strings codes;  // as text
        bool all;
        bool refused;
    };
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
        const rules::documents::CodeList list =
            rules::documents::ReadCodeList(c.text, "ITEM", c.empty);
        EXPECT_EQ(list.all, c.all);
        EXPECT_EQ(list.Refused(), c.refused);
        if (c.refused) {
            EXPECT_NE(list.refusal.find("\"ITEM\""), std::string::npos) << list.refusal;
        }
        Strings codes;
        for (long long n : list.codes) codes.push_back(std::to_string(n));
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(ReportFilterTest, ANumberBoxReadsItsLeadingNumberAndRefusesTextNamingTheBox) {
    struct Case {
        const char* text;
        double value;
        bool refused;
    };
    const Case cases[] = {{"", 0, false},       {"57", 57, false},     {" 57 ", 57, false},
                          {"-3", -3, false},    {"12.5", 12.5, false}, {"abc", 0, true},
                          {"1,500", 0, true},   {"x1", 0, true},       {"2 3", 0, true},
                          {"5 or 1=1", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const rules::documents::BoxNumber n = rules::documents::ReadBoxNumber(c.text, "Bill From");
        EXPECT_EQ(n.Refused(), c.refused);
        EXPECT_EQ(n.value, c.value);
        if (c.refused) {
            EXPECT_NE(n.refusal.find("\"Bill From\""), std::string::npos);
        }
    }
}

TEST(ReportFilterTest, DateTextsUseEnglishNamesInTheirPatterns) {
    const QDate from(2011, 7, 5), to(2011, 7, 10);
    EXPECT_EQ(rules::documents::ReportDateRange(from, to),
              "From: Tuesday/05/July/2011 To: Sunday/10/July/2011");
    EXPECT_EQ(rules::documents::SummaryDateRange(from, to),
              "From Tuesday-05-July-2011 To Sunday-10-July-2011");
    EXPECT_EQ(rules::documents::MonthHeading(QDate(2011, 3, 9)), "2011-March");
}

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
    EXPECT_EQ(rules::documents::KindOfWorkTable("ITEMS"), std::nullopt);
}

using WorkTableTest = rulestest::RulesShop;

TEST_F(WorkTableTest, AKeptTableIsEmptiedFilledAndReadAndKeepsItsRows) {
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
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.Text("DepartmentName"), "Grocery");
    EXPECT_EQ(Rows("select DepartmentID from DeptPurchaseSale order by DepartmentID"),
              (Strings{"1", "2"}));
}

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
    EXPECT_EQ(Rows("select BarCode, Description from stockreport"), Strings{"5|last run"});
}

TEST_F(WorkTableTest, APrivateTableIsTheRunsOwnAndTheDatabasesTableStaysUntouched) {
    Exec("insert into tempgrns (GrnNo) values (99)");
    sql::Recordset rows = rules::documents::RefillWorkTable(
        *db, "tempgrns",
        [](sql::Connection& c) { c.Execute("insert into tempgrns (GrnNo) values (7)"); },
        "select GrnNo from tempgrns");
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.Field(0).Text(), "7");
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
    EXPECT_THROW(rules::documents::RefillWorkTable(*db, "ITEMS", nullptr, "select 1"),
                 std::invalid_argument);
}

TEST_F(WorkTableTest, TwoStationsFillingOnePrivateTableAtOnceEachReadTheirOwnRows) {
    // Two connections to one database: the second station's whole run
    // happens while the first one's copy holds its row.
    auto other = std::make_unique<sql::SqliteConnection>(db->Properties(), db->FilePath());
    other->Open();
    Exec("insert into MartBackeryDiffrence (MartSale) values (1)");
    Strings first, second;
    sql::Recordset mine = rules::documents::RefillWorkTable(
        *db, "MartBackeryDiffrence",
        [&](sql::Connection& c) {
            c.Execute("insert into MartBackeryDiffrence (MartSale) values (100)");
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
    EXPECT_EQ(first, Strings{"100"});
    EXPECT_EQ(second, (Strings{"200", "300"}));
    EXPECT_EQ(Rows("select MartSale from MartBackeryDiffrence"), Strings{"1"});
}

}  // namespace
