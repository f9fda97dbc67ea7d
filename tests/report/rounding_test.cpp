// One rounding rule for the database and the reports: a figure the report
// prints is the figure SQL's ROUND gives.

#include "core/sql/Rounding.h"

#include <gtest/gtest.h>

#include <string>

#include "core/report/Format.h"
#include "fixtures/ShopDb.h"

namespace {

struct Case {
    const char* sql;  // an expression, as a statement would compute it
    double value;     // the same computed in C++
    int places;
    const char* text;  // rounded, with `places` decimals
};

// halves away from zero on the fifteen-digit decimal value
const Case kCases[] = {
    {"1.5 * 0.15", 1.5 * 0.15, 2, "0.23"},        // 0.22499999999999998
    {"0.7 * 0.05", 0.7 * 0.05, 2, "0.04"},        // 0.034999999999999996
    {"0.001 + 1.184", 0.001 + 1.184, 2, "1.19"},  // 1.1849999999999998
    {"2.675", 2.675, 2, "2.68"},
    {"1.005", 1.005, 2, "1.01"},
    {"-2.5", -2.5, 0, "-3"},
    {"-1.5 * 0.15", -1.5 * 0.15, 2, "-0.23"},
    {"0.1 + 0.2", 0.1 + 0.2, 2, "0.30"},
    {"1533.2499999999998", 1533.2499999999998, 2, "1533.25"},
    {"0.0049999", 0.0049999, 2, "0.00"},
    {"123456789.125", 123456789.125, 2, "123456789.13"},
    {"999.995", 999.995, 2, "1000.00"},
    {"12.3449", 12.3449, 2, "12.34"},
    {"7.0 / 3", 7.0 / 3, 4, "2.3333"},
};

TEST(Rounding, TheDatabaseAndTheReportsRoundAlike) {
    auto db = fixtures::NewShopDatabase("rounding");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sql);
        const std::string p = std::to_string(c.places);
        const double inDb = db->Execute(std::string("select round(") + c.sql + ", " + p + ") as r")
                                .Field(0)
                                .Number();
        const double here = sql::RoundHalfAwayFromZero(c.value, c.places);
        EXPECT_EQ(report::FormatNumber(inDb, {c.places, false}), c.text);
        EXPECT_EQ(report::FormatNumber(here, {c.places, false}), c.text);
        EXPECT_EQ(report::FormatNumber(c.value, {c.places, false}), c.text);
        EXPECT_EQ(inDb, here);
        // a numeric column of that scale stores the same figure
        EXPECT_EQ(
            db->Execute(std::string("select cast(") + c.sql + " as numeric(18, " + p + ")) as r")
                .Field(0)
                .Number(),
            here);
    }
}

}  // namespace
