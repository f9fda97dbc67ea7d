#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// How a table's columns share the width of a page: the fit's order, a step
// at a time, on widths measured already (PagedReport measures a table's
// texts and sets its rows by what these steps give).
//
// Each column takes its share of the width by its width in characters, and
// at least the room of its widest value and its caption. Where that is more
// than the page holds, the steps are tried in order until one holds the
// table:
// 1. every text whole on its line, in type down to kSmallest;
// 2. the long texts of words (descriptions, names) give their room and wrap
//    under their column, down to a width that still reads (kLongLetters, or
//    their longest word), in type as large as that leaves; every short text
//    (a pack, a book number, a code, an amount) stays whole;
// 3. only then a short text that does not say which row it is (a remark)
//    keeps kShortLetters and is cut beyond that, the long texts still
//    wrapped;
// 4. the page is too narrow (the table "overflows": the viewer sets it on a
//    wider page): the texts that wrap go down to their longest word, in type
//    down to kSmallestWrapped, and then the short texts that do not say
//    which row it is get cut.
// Figures and dates are never cut; a text that says which row it is wraps,
// never cut.

namespace report {

// The smallest type a table prints in, against the report's own; and the
// smallest where the texts that say which row it is wrap.
inline constexpr qreal kSmallest = 0.7;
inline constexpr qreal kSmallestWrapped = 0.6;
// The least a long text of words wraps to, in average letters (where its
// longest word is not wider): narrower, a description reads a word a line.
inline constexpr int kLongLetters = 16;
// The room a short text that does not say which row it is keeps, in average
// letters (where its share of the width is less): a pack text, a book
// number, a count fit whole.
inline constexpr int kShortLetters = 24;
// The space between columns, in the document's pixels; every width below
// holds it once.
inline constexpr qreal kColumnPad = 6;

// What the fit knows of a table's columns, in the report's own type.
struct ColumnNeeds {
    qreal avail = 0;             // the page's width for the table
    std::vector<qreal> share;    // each column's part of avail by its width in characters
    std::vector<qreal> need;     // its widest text or caption
    std::vector<qreal> caption;  // its caption
    std::vector<bool> whole;     // figures and dates: printed whole, out of line if need be
    std::vector<bool> wrapping;  // a text that says which row it is or a long text: wraps
    std::vector<bool> wraps;     // a long text of words: gives its room before the others
    // The longest word of each column that wraps; asked for only when a
    // text has to wrap (it reads every row).
    std::function<std::vector<qreal>()> longestWords;
};

// A width in type smaller than the report's own: the widths were measured in
// the report's own type, the space between columns stays as it is, and a
// smaller type is not quite in proportion (its glyphs are hinted to whole
// pixels), so how much narrower it prints is measured.
class TypeWidths {
  public:
    // letter: an average letter's width in the report's own type;
    // narrowing(s): how much narrower a text prints in type s (below 1).
    TypeWidths(qreal letter, std::function<qreal(qreal)> narrowing);

    qreal Letter() const { return letter_; }
    // Width w (with its space) in type s.
    qreal In(qreal w, qreal s) const;
    // Whether columns of these widths fit `avail` in type s (half a pixel over
    // is still a fit).
    bool Fits(const std::vector<qreal>& least, qreal s, qreal avail) const;
    // The largest type, in steps of 0.05 from the report's own down to
    // `smallest`, at which they fit.
    std::optional<qreal> Largest(const std::vector<qreal>& least, qreal smallest,
                                 qreal avail) const;

  private:
    qreal letter_;
    std::function<qreal(qreal)> narrowing_;
    mutable std::map<int, qreal> narrowings_;
};

// Where the fit stands after a step: the least room each column can do
// with, the type that holds them (none yet: the next step is tried), and
// what gives.
struct ColumnFit {
    std::vector<qreal> least;
    std::optional<qreal> scale;
    bool cuts = false;        // a short text is cut even in the smallest type
    bool wraps = false;       // some rows take more than one line
    bool overflows = false;   // the page is too narrow even with texts wrapped
    std::vector<qreal> word;  // the longest words, once read
};

// The steps, in order; each sets fit.scale where it holds the table.
void EveryTextWhole(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit);
void LongTextsWrap(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit);
void ShortTextsKeepTheirLetters(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit);
void TextsWrapToTheirWords(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit);

// The steps in order, up to the first that holds the table.
ColumnFit FitColumns(const ColumnNeeds& c, const TypeWidths& type);

// Which figures of a table's columns of figures need not be measured, the
// digits being plain (each as wide as any other, kerning with no letter):
// a figure whose size is no larger than that of a figure of the same sign
// measured already in its column rounds to no more whole digits and
// thousands marks, with the same decimals and sign, and so is no wider.
class FiguresMeasured {
  public:
    explicit FiguresMeasured(size_t columns) : positive_(columns, -1), negative_(columns, -1) {}
    // Whether figure x of column col is no wider than one measured; when it
    // may be wider, it is counted as measured (the caller measures it).
    bool NoWider(size_t col, double x);

  private:
    std::vector<double> positive_, negative_;  // the largest sizes measured, -1: none
};

// The columns' edges in type `scale` (the left edge of each and the right
// edge of the last): each column its share, at least its widest text. What
// that takes beyond the page comes first from the room any column has beyond
// its widest text (nothing wraps or is cut), then from the columns that give
// way, down to their least.
std::vector<qreal> SpreadRoom(const ColumnNeeds& c, const TypeWidths& type,
                              const std::vector<qreal>& least, qreal scale);

}  // namespace report
