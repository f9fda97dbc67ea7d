// The column fit's order, a step at a time, on widths given here rather
// than measured: a smaller type is taken as exactly in proportion (so a
// column of width w with its 6-pixel space is (w - 6) * s + 6 wide in type
// s), and an average letter is 5 pixels wide.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/report/ColumnFit.h"

using namespace report;

// (a name of its own: the test programs are built a few files as one)
namespace column_fit_test {

const TypeWidths kType(5, [](qreal s) { return s; });

enum Kind { Whole, Key, Long, Short };

struct Col {
    Kind kind;
    qreal share;
    qreal need;
    qreal word = 0;     // its longest word (a text that wraps)
    qreal caption = 0;  // its caption
};

ColumnNeeds Needs(qreal avail, const std::vector<Col>& cols) {
    ColumnNeeds c;
    c.avail = avail;
    std::vector<qreal> words;
    for (const Col& col : cols) {
        c.share.push_back(col.share);
        c.need.push_back(col.need);
        c.caption.push_back(col.caption);
        c.whole.push_back(col.kind == Whole);
        c.wrapping.push_back(col.kind == Key || col.kind == Long);
        c.wraps.push_back(col.kind == Long);
        words.push_back(col.word);
    }
    c.longestWords = [words] { return words; };
    return c;
}

// A description, a pack and a figure on pages of several widths.
std::vector<Col> Order() {
    return {{Long, 200, 150, 60, 50}, {Short, 100, 160}, {Whole, 100, 100}};
}

struct FitCase {
    const char* what;
    qreal avail;
    std::vector<Col> cols;
    qreal scale;  // the type the table prints in
    bool cuts, wraps, overflows;
    std::vector<qreal> least;  // the least room each column is left
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.what;
}

class ColumnFitOrder : public ::testing::TestWithParam<FitCase> {};

TEST_P(ColumnFitOrder, TakesTheFirstStepThatHoldsTheTable) {
    const FitCase& c = GetParam();
    const ColumnFit fit = FitColumns(Needs(c.avail, c.cols), kType);
    ASSERT_TRUE(fit.scale.has_value());
    EXPECT_NEAR(*fit.scale, c.scale, 1e-9);
    EXPECT_EQ(fit.cuts, c.cuts);
    EXPECT_EQ(fit.wraps, c.wraps);
    EXPECT_EQ(fit.overflows, c.overflows);
    ASSERT_EQ(fit.least.size(), c.least.size());
    for (size_t i = 0; i < c.least.size(); ++i)
        EXPECT_NEAR(fit.least[i], c.least[i], 1e-9) << "column " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ColumnFitOrder,
    ::testing::Values(
        // 410 wide in the report's own type: everything whole in type 0.95
        // (392 * 0.95 + 18 = 390.4) rather than the pack cut to its 24
        // letters (126) in full type
        FitCase{"a pack kept whole by smaller type",
                400,
                Order(),
                0.95,
                false,
                false,
                false,
                {150, 160, 100}},
        // down to the smallest type (392 * 0.7 + 18 = 292.4): still whole,
        // so the viewer keeps the page it has
        FitCase{
            "whole in the smallest type", 300, Order(), 0.7, false, false, false, {150, 160, 100}},
        // not even in the smallest type: the description wraps to 16
        // letters (86) and the pack stays whole (328 * 0.7 + 18 = 247.6),
        // rather than the pack cut to its 24 letters with the description
        // wrapped all the same
        FitCase{"a pack kept whole while the description wraps",
                250,
                Order(),
                0.7,
                false,
                true,
                false,
                {86, 160, 100}},
        // on 225 not even that: the pack keeps its 24 letters (126) and is
        // cut (and the viewer takes a wider page), the description wrapped
        FitCase{"a pack cut only where a wrapped description leaves no room",
                225,
                {{Long, 110, 150, 60, 50}, {Short, 55, 160}, {Whole, 55, 100}},
                0.7,
                true,
                true,
                false,
                {86, 126, 100}},
        // a description of 400 beside a figure on 300: it wraps to what
        // reads (16 letters, 86) in full type, nothing cut
        FitCase{"a long text wraps once no smaller type holds it whole",
                300,
                {{Long, 200, 400, 60, 50}, {Whole, 100, 100}},
                1,
                false,
                true,
                false,
                {86, 100}},
        // on 120 even that does not fit in the smallest type: the page
        // overflows, the description wraps to its longest word
        FitCase{"a page too narrow for the words overflows",
                120,
                {{Long, 80, 400, 60, 50}, {Whole, 40, 100}},
                0.7,
                false,
                true,
                true,
                {60, 100}},
        // a code (says which row it is) never gives room before the page
        // overflows; the short text beside it gives way last, to 3 letters
        FitCase{"a short text gives way last",
                110,
                {{Key, 40, 120, 110}, {Short, 30, 90}, {Whole, 30, 40}},
                0.6,
                false,
                true,
                true,
                {110, 21, 40}}),
    [](const ::testing::TestParamInfo<FitCase>& param) {
        std::string n = param.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Each step alone, where the one before it failed: on 250 the whole texts
// do not fit in the smallest type, the description wrapped beside the whole
// pack does; on 225 that does not either, the pack's 24 letters beside the
// wrapped description do.
TEST(ColumnFitSteps, EachStepOnTheSameTable) {
    const ColumnNeeds c = Needs(250, Order());
    ColumnFit fit;
    EveryTextWhole(c, kType, fit);
    EXPECT_FALSE(fit.scale.has_value());
    LongTextsWrap(c, kType, fit);
    ASSERT_TRUE(fit.scale.has_value());
    EXPECT_NEAR(*fit.scale, 0.7, 1e-9);
    EXPECT_TRUE(fit.wraps);
    EXPECT_FALSE(fit.cuts);
    EXPECT_EQ(fit.least, (std::vector<qreal>{86, 160, 100}));

    const ColumnNeeds narrow = Needs(225, Order());
    ColumnFit cut;
    EveryTextWhole(narrow, kType, cut);
    EXPECT_FALSE(cut.scale.has_value());
    LongTextsWrap(narrow, kType, cut);
    EXPECT_FALSE(cut.scale.has_value());
    EXPECT_FALSE(cut.cuts);
    ShortTextsKeepTheirLetters(narrow, kType, cut);
    ASSERT_TRUE(cut.scale.has_value());
    EXPECT_NEAR(*cut.scale, 0.7, 1e-9);
    EXPECT_TRUE(cut.cuts);
    EXPECT_TRUE(cut.wraps);
    EXPECT_FALSE(cut.overflows);
    EXPECT_EQ(cut.least, (std::vector<qreal>{86, 126, 100}));
}

// The longest words are read only when a text has to wrap: a table that
// fits whole reads no row for them.
TEST(ColumnFitSteps, TheLongestWordsAreReadOnlyToWrap) {
    ColumnNeeds c = Needs(400, Order());
    int reads = 0;
    c.longestWords = [&] {
        ++reads;
        return std::vector<qreal>{60, 0, 0};
    };
    FitColumns(c, kType);
    EXPECT_EQ(reads, 0);
    c.avail = 100;
    FitColumns(c, kType);
    EXPECT_EQ(reads, 1);
}

// The room each column is given, read back from its edges, is at least its
// widest text in the type it prints in: a description given exactly its
// width holds it. The widths of an order on a landscape page, whose
// description's room came back from the edges a hair short when the edges
// were added as they came.
TEST(ColumnFitRoom, EachColumnsEdgesHoldItsWidestText) {
    const qreal avail = 1025;
    const int widths[] = {5, 19, 25, 14, 9, 7, 10, 10, 12};
    const qreal needs[] = {24.265625, 105.125, 239.890625, 88.28125, 74.625,
                           40.3125,   86.0625, 86.0625,    93.6875};
    std::vector<Col> cols;
    for (size_t i = 0; i < 9; ++i)
        cols.push_back({i == 2 ? Long : i < 4 ? Key : Whole, avail * widths[i] / 111, needs[i]});
    const ColumnNeeds c = Needs(avail, cols);
    const ColumnFit fit = FitColumns(c, kType);
    ASSERT_TRUE(fit.scale.has_value());
    ASSERT_EQ(*fit.scale, 1);
    const std::vector<qreal> left = SpreadRoom(c, kType, fit.least, 1);
    ASSERT_EQ(left.size(), 10u);
    EXPECT_EQ(left[3] - left[2], 239.890625);  // the description, exactly its width
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_GE(left[i + 1] - left[i], needs[i]) << "column " << i;
        EXPECT_GE(left[i + 1] - left[i] - kColumnPad, needs[i] - kColumnPad) << "column " << i;
    }
    EXPECT_LE(left[9], avail + 0.5);
}

// What a table takes beyond the page comes first from the room columns have
// beyond their widest text, then from the columns that give way, down to
// their least, in proportion to what each can give.
TEST(ColumnFitRoom, RoomBeyondTheWidestTextGoesFirstThenTheTextsThatWrap) {
    // 312 wide: the figure's share (164) has 64 to spare beyond its 100,
    // and gives the 32 the description takes beyond its share
    const ColumnNeeds c = Needs(312, {{Long, 148, 180, 60, 50}, {Whole, 164, 100}});
    std::vector<qreal> left = SpreadRoom(c, kType, {180, 100}, 1);
    EXPECT_EQ(left, (std::vector<qreal>{0, 180, 312}));
    // 248: the figure gives all it has beyond its 100, the description
    // half of what it has beyond its least (116) for the 32 still over
    const ColumnNeeds narrow = Needs(248, {{Long, 124, 180, 60, 50}, {Whole, 124, 100}});
    left = SpreadRoom(narrow, kType, {116, 100}, 1);
    EXPECT_EQ(left, (std::vector<qreal>{0, 148, 248}));
}

}  // namespace column_fit_test

// Figures set in plain digits: one needs no measuring only when a figure of
// the same sign and no smaller size was measured before it in its column.
TEST(FiguresMeasured, OnlyAFigureNoLargerThanOneOfItsSignMeasuredIsLeftOut) {
    struct Step {
        size_t col;
        double x;
        bool noWider;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Step steps[] = {
        {0, 1234.5, false},   // the first of its column
        {0, 999.99, true},    // fewer whole digits
        {0, 1234.5, true},    // as large
        {0, -5.0, false},     // a sign the column has not measured
        {0, -4.99, true},     //
        {0, -1234.5, false},  // larger than the negatives measured
        {0, 1234.51, false},  // larger than the positives
        {0, 0.0, true},       //
        {1, 0.0, false},      // another column measures its own
        {1, -0.0, true},      // prints as 0 does
        {1, 12.0, false},     //
        {0, inf, false},      // never taken for a size
        {0, 5.0, true},       // ... so the sizes stay as they were
        {0, std::nan(""), false}, {0, 1234.51, true},
        {2, 7.0, false},  // a column beyond the table's
    };
    report::FiguresMeasured measured(2);
    for (const Step& s : steps)
        EXPECT_EQ(measured.NoWider(s.col, s.x), s.noWider) << s.col << " " << s.x;
}
