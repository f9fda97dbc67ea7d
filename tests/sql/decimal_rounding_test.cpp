// The decimal a double stands for, and the two roundings made on it: halves
// and near-halves from 0.005 to 1e15, values of fifteen significant digits,
// the money columns' four decimals, and the sums and products whose binary
// noise must not move a half.
#include <gtest/gtest.h>

#include <string>

#include "core/sql/Rounding.h"
#include "core/sql/Value.h"
#include "fixtures/ShopDb.h"

namespace {

struct RoundingCase {
    const char* what;  // the value as written (or computed)
    double value;
    int places;
    double halfEven;
    double halfAway;
};

const RoundingCase kCases[] = {
    // halves and near-halves of the smallest sizes
    {"0.005", 0.005, 2, 0.00, 0.01},
    {"0.015", 0.015, 2, 0.02, 0.02},
    {"0.025", 0.025, 2, 0.02, 0.03},
    {"0.0049", 0.0049, 2, 0.00, 0.00},
    {"0.0051", 0.0051, 2, 0.01, 0.01},
    {"-0.005", -0.005, 2, 0, -0.01},
    {"2.5", 2.5, 0, 2, 3},
    {"3.5", 3.5, 0, 4, 4},
    {"-2.5", -2.5, 0, -2, -3},
    {"-3.5", -3.5, 0, -4, -4},
    {"2.4999999", 2.4999999, 0, 2, 2},
    {"2.5000001", 2.5000001, 0, 3, 3},
    {"2.135", 2.135, 2, 2.14, 2.14},
    {"2.125", 2.125, 2, 2.12, 2.13},
    {"2.675", 2.675, 2, 2.68, 2.68},
    {"1.005", 1.005, 2, 1.00, 1.01},
    // a million
    {"1000000.5", 1000000.5, 0, 1000000, 1000001},
    {"1000001.5", 1000001.5, 0, 1000002, 1000002},
    {"1000000.005", 1000000.005, 2, 1000000.00, 1000000.01},
    {"1000000.015", 1000000.015, 2, 1000000.02, 1000000.02},
    {"1000000.0049", 1000000.0049, 2, 1000000.00, 1000000.00},
    // five hundred million, where a tolerance of 1e-9 x |x| reaches a half
    {"5000000.01", 5000000.01, 2, 5000000.01, 5000000.01},
    {"500000001", 500000001, 0, 500000001, 500000001},
    {"500000000.5", 500000000.5, 0, 500000000, 500000001},
    {"500000001.5", 500000001.5, 0, 500000002, 500000002},
    {"500000001.49", 500000001.49, 0, 500000001, 500000001},
    {"500000000.125", 500000000.125, 2, 500000000.12, 500000000.13},
    {"500000000.135", 500000000.135, 2, 500000000.14, 500000000.14},
    // a million million
    {"1e12 + 0.5", 1e12 + 0.5, 0, 1e12, 1e12 + 1},
    {"1e12 + 1.5", 1e12 + 1.5, 0, 1e12 + 2, 1e12 + 2},
    {"1000000000000.005", 1000000000000.005, 2, 1000000000000.00, 1000000000000.01},
    {"1000000000000.015", 1000000000000.015, 2, 1000000000000.02, 1000000000000.02},
    {"1000000000000.01", 1000000000000.01, 2, 1000000000000.01, 1000000000000.01},
    // 1e15: the double still holds the half
    {"1e15 + 0.5", 1e15 + 0.5, 0, 1e15, 1e15 + 1},
    {"1e15 + 1.5", 1e15 + 1.5, 0, 1e15 + 2, 1e15 + 2},
    {"1e15 + 2.5", 1e15 + 2.5, 0, 1e15 + 2, 1e15 + 3},
    {"1e15 + 3", 1e15 + 3, 0, 1e15 + 3, 1e15 + 3},
    // fifteen significant digits
    {"1234567890.12345", 1234567890.12345, 4, 1234567890.1234, 1234567890.1235},
    {"123456789012.345", 123456789012.345, 2, 123456789012.34, 123456789012.35},
    {"9999999999.99995", 9999999999.99995, 4, 10000000000, 10000000000},
    {"0.123456789012345", 0.123456789012345, 14, 0.12345678901234, 0.12345678901235},
    // the money columns' four decimals
    {"1.23445", 1.23445, 4, 1.2344, 1.2345},
    {"1.23455", 1.23455, 4, 1.2346, 1.2346},
    {"922337203685477.5", 922337203685477.5, 0, 922337203685478, 922337203685478},
    {"922337203685477.58", 922337203685477.58, 1, 922337203685477.6, 922337203685477.6},
    {"12345678.12345", 12345678.12345, 4, 12345678.1234, 12345678.1235},
    // sums and products: noise in the last bit is no half's business
    {"3 * 2.55", 3 * 2.55, 2, 7.65, 7.65},
    {"3 * 2.55", 3 * 2.55, 1, 7.6, 7.7},
    {"10.1 + 20.2", 10.1 + 20.2, 1, 30.3, 30.3},
    {"1.5 * 0.15", 1.5 * 0.15, 2, 0.22, 0.23},
    {"5.125 - 3", 5.125 - 3, 2, 2.12, 2.13},
    {"2500000 + 2500000.01", 2500000 + 2500000.01, 2, 5000000.01, 5000000.01},
    {"0.1 * 3", 0.1 * 3, 1, 0.3, 0.3},
    {"1 / 3", 1.0 / 3, 4, 0.3333, 0.3333},
    // tens and hundreds
    {"125", 125, -1, 120, 130},
    {"135", 135, -1, 140, 140},
    {"-150", -150, -2, -200, -200},
    {"49", 49, -2, 0, 0},
};

TEST(DecimalRounding, HalvesGoEvenOrAwayOnTheDecimalTheValueStandsFor) {
    for (const RoundingCase& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + " to " + std::to_string(c.places));
        EXPECT_EQ(sql::RoundHalfEven(c.value, c.places), c.halfEven);
        EXPECT_EQ(sql::RoundHalfAwayFromZero(c.value, c.places), c.halfAway);
    }
}

// SQL's ROUND is the runtime's half-away rounding, at any size.
TEST(DecimalRounding, SqlRoundAgreesAtEverySize) {
    auto db = fixtures::NewShopDatabase("decimal_rounding");
    for (const RoundingCase& c : kCases) {
        const std::string v = sql::FormatNumber(c.value);
        SCOPED_TRACE(std::string(c.what) + " as " + v);
        const double inDb =
            db->Execute("select round(" + v + ", " + std::to_string(c.places) + ") as r")
                .Field(0)
                .Number();
        EXPECT_EQ(inDb, c.halfAway);
    }
}

TEST(DecimalRounding, NumbersShowFifteenDigitsWithoutNoise) {
    struct Shown {
        double v;
        const char* text;
    };
    const Shown cases[] = {
        {3 * 2.55, "7.65"},
        {10.1 + 20.2, "30.3"},
        {0.1 + 0.2, "0.3"},
        {-(3 * 2.55), "-7.65"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100.0 / 3, "33.3333333333333"},
        {2.55 * 400000000000, "1020000000000"},
        {1e12 + 0.1 + 0.2, "1000000000000.3"},
        {1000000000000.005, "1000000000000.005"},
        {1e15 + 2.5, "1000000000000002.5"},
        {922337203685477.5, "922337203685477.5"},
        {1234567890123456, "1234567890123456"},
        {8901234567890, "8901234567890"},
        {2500000 + 2500000.01, "5000000.01"},
        {1e20, "100000000000000000000"},
        {0.00001, "0.00001"},
        {123456789.5, "123456789.5"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(sql::FormatNumber(c.v), c.text);
        // the text reads back as the decimal the value stands for
        EXPECT_EQ(std::stod(c.text), sql::DecimalValue(c.v)) << c.text;
    }
}

}  // namespace
