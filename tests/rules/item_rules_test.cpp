// The shared pack and alias rules.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/ItemRules.h"

namespace {

// Each description is read as a base barcode, a divisor and a name split at single blanks. It is a
// pack only when all three are there and the divisor is not 0, so a double blank, a missing name
// or a bare number such as an alias code gives no pack.
TEST(PackRule, DescriptionsThatAreAndAreNotPacks) {
    struct Case {
        const char* description;
        bool pack;
        long long base;
        double divisor;
        const char* name;
    };
    const Case cases[] = {
        {"100 12 Juice six pack", true, 100, 12, "Juice six pack"},
        {"100 0.5 Half", true, 100, 0.5, "Half"},
        {"100 0 Broken pack", false, 0, 0, ""},  // divisor 0: not a pack
        {"100 12", false, 0, 0, ""},             // no name
        {"Rice 5 kg", false, 0, 0, ""},
        {"100  12 Two blanks", false, 0, 0, ""},  // split at single blanks
        {"4501", false, 0, 0, ""},                // an alias, not a pack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const auto pack = core::PackOf(c.description);
        // ASSERT rather than EXPECT ends the case when presence differs, so the field checks below
        // never read an empty optional.
        ASSERT_EQ(pack.has_value(), c.pack);
        if (!pack) continue;
        EXPECT_EQ(pack->baseBarcode, c.base);
        EXPECT_DOUBLE_EQ(pack->divisor, c.divisor);
        EXPECT_EQ(pack->name, c.name);
    }
}

// The map models a catalogue where a description that is a barcode points on to that item. -2
// leads to -1 and then to 10, -3 points to the absent 99, -4 and -5 point at each other, and -6
// points at itself.
TEST(AliasRule, ChainsEndAtAnItemAMissingTargetOrALoop) {
    // barcode -> description
    const std::map<long long, std::string> items = {
        {10, "Rice"}, {-1, "10"}, {-2, "-1"}, {-3, "99"}, {-4, "-5"}, {-5, "-4"}, {-6, "-6"}};
    // A code absent from the map gives nullopt, which the walk reports as NotFound with that code
    // as its barcode.
    const core::AliasFinder find = [&](const std::string& code) -> std::optional<core::AliasStep> {
        const auto it = items.find(std::stoll(code));
        if (it == items.end()) return std::nullopt;
        return core::AliasStep{it->first, it->second};
    };
    struct Case {
        const char* code;
        core::AliasEnd end;
        long long barcode;
        size_t visited;
    };
    // visited counts the items reached. "-2" reaches -2, -1 and 10 for 3; "55" finds nothing for
    // 0; "-4" reaches -4 and -5 and then meets -4 again, so the loop ends on -4 with 2.
    const Case cases[] = {
        {"10", core::AliasEnd::Item, 10, 1},     {"-1", core::AliasEnd::Item, 10, 2},
        {"-2", core::AliasEnd::Item, 10, 3},     {"-3", core::AliasEnd::NotFound, 99, 1},
        {"55", core::AliasEnd::NotFound, 55, 0}, {"-4", core::AliasEnd::Loop, -4, 2},
        {"-6", core::AliasEnd::Loop, -6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const core::AliasWalk walk = core::FollowAliases(c.code, find);
        EXPECT_EQ(walk.end, c.end);
        EXPECT_EQ(walk.barcode, c.barcode);
        EXPECT_EQ(walk.visited.size(), c.visited);
    }
}

// 12.375 at no decimals is below the half, so it goes down to 12 whatever the tie rule.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_DOUBLE_EQ(core::RoundHalfEven(2.125, 2), 2.12);
    EXPECT_DOUBLE_EQ(core::RoundHalfEven(12.5, 0), 12);
    EXPECT_DOUBLE_EQ(core::RoundHalfEven(13.5, 0), 14);
    EXPECT_DOUBLE_EQ(core::RoundHalfEven(12.375, 0), 12);
}

// The cost search: the smallest whole cost from 2 whose mark-up reaches the
// sale, read at fifteen significant digits; nothing where no cost can reach.
TEST(CostSearch, SmallestWholeCostWhoseMarkUpReachesTheSale) {
    struct Case {
        const char* what;
        double sale, margin;
        std::optional<double> cost;
    };
    // Worked reaches: 10 marked up by 15 is 11.5, short of 11.51, and 11 gives 12.65, so the
    // answer is 11. At -50 a cost of 2000 gives 1000. At -100 every cost marks up to 0, so only a
    // sale of 0 is reached.
    const Case cases[] = {
        {"115 at 15", 115, 15, 100},
        {"100 at 0", 100, 0, 100},
        {"1 at 0: never below 2", 1, 0, 2},
        {"empty boxes", 0, 0, 2},
        {"no sale, a target margin", 0, 25, 2},
        {"an exact reach", 11.5, 15, 10},
        // 3 marked up by 10 shows 3.3; 1.1 * 3 is 3.3000000000000003 as a
        // double and must count as reached, not go on to 4.
        {"a reach only at fifteen digits", 1.1 * 3, 10, 3},
        {"just above a reach", 11.51, 15, 11},
        {"a loss margin", 1000, -50, 2000},
        {"a million at 0, found without a million steps", 1e6, 0, 1e6},
        {"-100 with a sale above 2", 50, -100, std::nullopt},
        {"-100 and any positive sale", 0.5, -100, std::nullopt},
        {"below -100", 50, -150, std::nullopt},
        {"-100 and no sale", 0, -100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The optionals are compared whole, so an expected nullopt fails against any cost and the
        // reverse.
        EXPECT_EQ(core::Percent(c.sale, c.margin), c.cost);
    }
}

}  // namespace
