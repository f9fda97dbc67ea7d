// The checks every save runs on what the operator typed, against the shop's
// own columns: the number-box rule, the range of each column's type, exact
// barcodes and the declared text lengths.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <optional>
#include <string>

#include "core/ItemRules.h"
#include "core/TypedNumbers.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "fixtures/ShopDb.h"

namespace {

// Gives each test of this fixture its own database from fixtures::NewBaseDatabase, so the column
// lookups below read the shop's declared columns (PODetail, PoMaster, ITEMS) and not hand-built
// types; the test object owns the connection and drops it after each test.
class TypedNumbersTest : public ::testing::Test {
  protected:
    std::unique_ptr<sql::SqliteConnection> db = fixtures::NewBaseDatabase("typed_numbers");
};

// Every case passes the same field name "Qty" to TypedNumberRefusal, whatever the column, so each
// refusal must start with "Qty: ". Only the end of a refusal is compared, which leaves the quoted
// text in the middle free.
TEST_F(TypedNumbersTest, ATypedNumberReadsWholeAndFitsItsColumn) {
    struct Case {
        const char* text;
        const char* table;
        const char* column;   // nullptr: no column, the reading alone
        const char* refusal;  // empty: accepted; else the refusal's end
    } cases[] = {
        {"10", "PODetail", "Qty", ""},
        {"  7.5 ", "PODetail", "Qty", ""},
        {"", "PODetail", "Qty", ""},  // a blank box reads as 0
        {"12abc", "PODetail", "Qty", "without grouping commas, letters or other text."},
        {"-2.5", "PODetail", "Qty", ""},
        {"1,500.50", "PODetail", "Cost", "without grouping commas, letters or other text."},
        {"x1", "ITEMS", "Less", "without grouping commas, letters or other text."},
        {"2 3", "PODetail", "Qty", "without grouping commas, letters or other text."},
        {"abc", nullptr, nullptr, "without grouping commas, letters or other text."},
        // numeric(18, 3)
        // the typed texts a clerk slips into, each refused whole, never read
        // by its leading digits
        {"1,500", "PoMaster", "PoNo", "without grouping commas, letters or other text."},
        {"7abc", "PoMaster", "PoNo", "without grouping commas, letters or other text."},
        {"3abc", "PODetail", "Ctn", "without grouping commas, letters or other text."},
        {"abc", "PODetail", "Qty", "without grouping commas, letters or other text."},
        {"1e3", "PoMaster", "PayDays", "without grouping commas, letters or other text."},
        {" 1,5", "PODetail", "Qty", "without grouping commas, letters or other text."},
        {"750 ml", "PODetail", "Qty", "without grouping commas, letters or other text."},
        {"1.5", "PoMaster", "PayDays",
         "is not a whole number, and this field holds whole numbers only. Type it without a "
         "fraction."},
        {"99999999999", "PoMaster", "PayDays",
         "is more than this field can hold. The largest is 2147483647."},
        {"99999999999", "PoMaster", "PoNo", ""},
        {"+3", "PoMaster", "PayDays", ""},
        {".5", "PODetail", "Qty", ""},
        {"999999999999999.5", "PODetail", "Qty", ""},
        {"999999999999999", "PODetail", "Qty", ""},
        {"-999999999999999", "PODetail", "Qty", ""},
        {"999999999999999.9996", "PODetail", "Qty",
         "is more than this field can hold. The largest is 999999999999999.999."},
        {"1000000000000000", "PODetail", "Qty",
         "is more than this field can hold. The largest is 999999999999999.999."},
        {"-1000000000000000", "PODetail", "Qty",
         "is more than this field can hold. The largest is 999999999999999.999."},
        // int
        {"2147483647", "PoMaster", "PayDays", ""},
        {"2147483648", "PoMaster", "PayDays",
         "is more than this field can hold. The largest is 2147483647."},
        // money
        {"922337203685477", "PODetail", "Cost", ""},
        {"922337203685478", "PODetail", "Cost",
         "is more than this field can hold. The largest is 922337203685477.5807."},
        // no column: any size reads, but an exponent is no number typed
        {"123456789012345678901234567890", nullptr, nullptr, ""},
        {"1e300", nullptr, nullptr, "without grouping commas, letters or other text."},
        // a text column holds no number range: only the reading counts
        {"99999999999999999999", "PoMaster", "Remarks", ""},
    };
    // An accepted case stops at the empty-string check. A refused case checks the expected ending
    // first and then the field-name prefix.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + (c.column ? c.column : "no column"));
        // A null column gives std::nullopt, which leaves only the reading to judge. That is why
        // "123456789012345678901234567890" passes with no column while "1e300" is still refused.
        const std::optional<core::NumericColumn> column =
            c.column ? core::NumericColumnOf(*db, c.table, c.column) : std::nullopt;
        const std::string why = core::TypedNumberRefusal("Qty", c.text, column);
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(why, "");
            continue;
        }
        // This is an ASSERT because a refusal shorter than the expected ending would make the
        // size_t subtraction below wrap, and substr would then get a start past the end. A failure
        // here ends the whole test before substr runs.
        ASSERT_GE(why.size(), std::string(c.refusal).size()) << why;
        EXPECT_EQ(why.substr(why.size() - std::string(c.refusal).size()), c.refusal) << why;
        // rfind with a start of 0 can only match at position 0, so this is a prefix test: the
        // field name comes first.
        EXPECT_EQ(why.rfind("Qty: ", 0), 0u) << why;  // the field is named first
    }
}

// The one-pass reading gives the leading number, and says the text reads
// whole only when the whole text is that number (or blank).
TEST(TypedNumberReading, ReadsAsLeadingNumberAndReadsWholeDo) {
    // The texts cover blanks, a tab, signs, a leading dot, a grouping comma, exponents, and runs
    // of 16 or more digits. Each one checks that ReadTypedNumber's single pass agrees with both
    // sql::LeadingNumber for the value and IsNumberText on the trimmed text for readsWhole.
    for (const char* text : {"",
                             "0",
                             "007",
                             "42",
                             "123456789012345",
                             "1234567890123456",
                             "99999999999999999999",
                             " 42",
                             "42 ",
                             "\t5",
                             "  ",
                             "7.5",
                             "  7.5 ",
                             "-2.5",
                             "+3",
                             "12abc",
                             "1,500.50",
                             "2 3",
                             "x1",
                             "1e3",
                             "1e400",
                             ".5",
                             "-",
                             "abc"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const core::TypedNumber read = core::ReadTypedNumber(text);
        EXPECT_EQ(read.value, sql::LeadingNumber(text));
        const std::string trimmed = sql::TrimBlanksAndTabs(text);
        // A text that is blank or only tabs counts as reading whole, in line with the blank box
        // that is accepted as 0 in the column cases.
        EXPECT_EQ(read.readsWhole, trimmed.empty() || core::IsNumberText(trimmed));
    }
    // Fifteen digits are still exactly representable in a double, so the value is compared for
    // exact equality rather than near equality.
    EXPECT_EQ(core::ReadTypedNumber("123456789012345").value, 123456789012345.0);
    EXPECT_FALSE(core::ReadTypedNumber("1,500").readsWhole);
    EXPECT_FALSE(core::ReadTypedNumber("12abc").readsWhole);
    // An exponent does not make a typed number, just as "1e300" is refused even with no column.
    EXPECT_FALSE(core::ReadTypedNumber("1e3").readsWhole);
    EXPECT_TRUE(core::ReadTypedNumber(" -2.5 ").readsWhole);
}

TEST_F(TypedNumbersTest, SeveralColumnsAreReadAtOnceInTheOrderAsked) {
    // The five pairs include a text column and a table that does not exist. The result holds one
    // entry per pair in the order asked, and the entry is empty wherever there is no numeric
    // column.
    const auto columns = core::NumericColumnsOf(*db, {{"PODetail", "Qty"},
                                                      {"PoMaster", "Remarks"},
                                                      {"PoMaster", "PayDays"},
                                                      {"Nowhere", "Qty"},
                                                      {"PODetail", "Cost"}});
    ASSERT_EQ(columns.size(), 5u);
    ASSERT_TRUE(columns[0]);
    // numeric(18, 3) leaves 18 - 3 = 15 whole digits and 3 fraction digits, so the limit is
    // 999999999999999.999. This is the limit quoted by the PODetail.Qty refusals above.
    EXPECT_EQ(columns[0]->largestText, "999999999999999.999");
    EXPECT_EQ(columns[0]->scale, 3);
    EXPECT_FALSE(columns[1]);  // a text column
    ASSERT_TRUE(columns[2]);
    EXPECT_EQ(columns[2]->largestText, "2147483647");
    EXPECT_FALSE(columns[3]);  // no such table
    ASSERT_TRUE(columns[4]);
    // The money limit is the 64-bit maximum 9223372036854775807 read with four fraction digits,
    // which is why the scale is 4.
    EXPECT_EQ(columns[4]->largestText, "922337203685477.5807");
    EXPECT_EQ(columns[4]->scale, 4);
}

// A value that is whole passes even when it is written with a fraction or an exponent ("12.0",
// "1.2e3"). "9223372036854775808" is one past the long long maximum and gets no barcode.
TEST_F(TypedNumbersTest, ABarcodeIsAWholeNumberReadExactly) {
    struct Case {
        const char* text;
        std::optional<long long> barcode;
    } cases[] = {
        {"8901234500013", 8901234500013LL},
        {"000123", 123},
        {"0", 0},
        {"999999999999999999", 999999999999999999LL},
        {" 42 ", 42},
        {"-3", -3},  // an alias
        {"12.0", 12},
        {"1.2e3", 1200},
        {"9223372036854775807", 9223372036854775807LL},
        {"123456789012345678.0", 123456789012345678LL},
        {"9223372036854775808", std::nullopt},
        {"12345678901234567890", std::nullopt},
        {"12.5", std::nullopt},
        {"1e25", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1,234", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::BarcodeOf(c.text), c.barcode);
        // The refusal must be empty exactly when BarcodeOf gives a value, so the two functions can
        // never disagree on a text.
        EXPECT_EQ(core::BarcodeRefusal("Bar Code", c.text).empty(), c.barcode.has_value());
    }
    // A blank box is not refused. The case list above has no blank text, so this is checked on its
    // own.
    EXPECT_EQ(core::BarcodeRefusal("Bar Code", "  "), "");
    // The label is used exactly as it is given, so a caller can name a grid row and column in it.
    EXPECT_EQ(core::BarcodeRefusal("Row 2, BarCode", "12.5"),
              "Row 2, BarCode: \"12.5\" is no barcode. A barcode is a whole number up to "
              "9223372036854775807.");
}

TEST_F(TypedNumbersTest, BoxesTakeTheirTextColumnsLengths) {
    EXPECT_EQ(core::ColumnTextLength(*db, "PoMaster", "Remarks"), 250);
    EXPECT_EQ(core::ColumnTextLength(*db, "ITEMS", "Description"), 250);
    // 0 stands both for a column that holds no text and, on the next line, for a column that does
    // not exist.
    EXPECT_EQ(core::ColumnTextLength(*db, "PoMaster", "PoNo"), 0);  // no text
    EXPECT_EQ(core::ColumnTextLength(*db, "PoMaster", "Nothing"), 0);
    QLineEdit remarks, number;
    // The 12 is set beforehand to show that a box whose column gives 0 keeps its own limit and is
    // not cleared.
    number.setMaxLength(12);
    // Every box is paired with a column of the one table that is named. Only text columns change a
    // box's maxLength.
    core::LimitToColumns(*db, "PoMaster", {{&remarks, "Remarks"}, {&number, "PoNo"}});
    EXPECT_EQ(remarks.maxLength(), 250);
    EXPECT_EQ(number.maxLength(), 12);  // a number column leaves the box as it is
}

}  // namespace
