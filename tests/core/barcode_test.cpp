// A typed barcode is a whole number within the barcode columns' range
// (bigint), read exactly; anything else is no barcode, so that a line is
// refused by name instead of being stored under another number.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/TypedNumbers.h"

namespace {

TEST(Barcode, ATypedBarcodeIsAWholeNumberReadExactly) {
    struct Case {
        const char* text;
        std::optional<long long> barcode;
    };
    const Case cases[] = {
        {"12345", 12345},
        {" 42 ", 42},
        {"+7", 7},
        {"0", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"12.0", 12},
        {"12.", 12},
        {"1.2e3", 1200},
        {"1.5E1", 15},
        {"1e18", 1000000000000000000LL},
        {"120e-1", 12},
        // beyond a double's 53 bits: the digits typed, not the nearest double
        {"123456789012345678.0", 123456789012345678LL},
        {"9007199254740993", 9007199254740993LL},
        {"9.007199254740993e15", 9007199254740993LL},
        // no barcode
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"12.5", std::nullopt},
        {".5", std::nullopt},
        {"1e-1", std::nullopt},
        {"1e25", std::nullopt},
        {"12345678901234567890", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9.3e18", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1,234", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::BarcodeOf(c.text), c.barcode);
        const std::string why = core::BarcodeRefusal("Row 2, BarCode", c.text);
        if (c.barcode || std::string(c.text).empty())
            EXPECT_EQ(why, "");
        else
            EXPECT_EQ(why.rfind("Row 2, BarCode: \"", 0), 0u) << why;
    }
}

}  // namespace
