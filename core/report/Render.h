#pragma once

#include <QTextDocument>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/report/Design.h"
#include "core/sql/Recordset.h"

namespace report {

// A report laid out: blocks of text lines and tables, in printing order. The
// text and HTML renderers below and the viewer's pages (Pages.h) all work
// from it, so what the tests read as text is what the viewer shows.
enum class LineKind {
    Text,      // a text object
    PageText,  // a page-header text object (repeats on every page)
    Captions,  // column captions
    GroupHeader,
    Detail,
    GroupFooter,
    Totals,  // report totals
    CrossRow,
    CrossTotals,
};

struct Cell {
    std::string text;
    Align align = Align::Left;
    int span = 1;
};

struct Line {
    LineKind kind = LineKind::Detail;
    int level = 0;         // group level (1 = outermost) of group headers and footers
    bool newPage = false;  // starts a page (the pages only; the text shows no break)
    Style style = Style::Normal;
    std::vector<Cell> cells;
};

// How a table's detail lines are set from the rows: the columns' fields and
// formats, and the rows themselves (a copy that shares them). A detail line is
// set when it is asked for, so a report of a million rows holds its rows once
// and a few bytes a line, not every cell's text.
struct DetailSource {
    struct Col {
        int field = -1;  // in the rows; -1: no rows
        Align align = Align::Left;
        NumberFormat number;
        std::string datePattern;
        bool blankZero = false;
        bool suppressRepeats = false;
    };
    sql::Recordset rows;
    std::vector<Col> cols;

    // Columns a caller has no use for: given a column's index and its value,
    // true leaves the cell blank, its text not set.
    using Unset = std::function<bool(size_t col, const sql::Value& v)>;
    // The detail line of `row`; `previous`: the row before it in its run
    // (which a column that blanks repeats compares with), or -1.
    Line Detail(long long row, long long previous, bool newPage, const Unset& unset = {}) const;
};

// The lines of a table's body in printing order: group headings, footers and
// totals held as lines, detail lines as the row each prints.
class Body {
  public:
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Line i, set from its row when it is a detail line.
    Line operator[](size_t i) const { return At(i); }
    // The same, the cells `unset` picks out of a detail line left blank.
    Line At(size_t i, const DetailSource::Unset& unset = {}) const;
    // Whether line i is a detail line, and which row it prints.
    bool IsDetail(size_t i) const { return entries_[i].previous != kHeld; }
    long long RowOf(size_t i) const { return IsDetail(i) ? entries_[i].row : -1; }
    bool NewPage(size_t i) const;

    void push_back(Line l);
    void PushDetail(long long row, long long previous, bool newPage);
    void SetDetails(std::shared_ptr<const DetailSource> d) { details_ = std::move(d); }
    const std::shared_ptr<const DetailSource>& Details() const { return details_; }

    class const_iterator {
      public:
        using value_type = Line;
        using difference_type = std::ptrdiff_t;
        const_iterator(const Body* b, size_t i) : b_(b), i_(i) {}
        Line operator*() const { return (*b_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

      private:
        const Body* b_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    static constexpr std::uint32_t kHeld = 0xFFFFFFFFu;
    // A detail line: its row and the row before it in its run plus one (0:
    // none), the top bit of that saying it starts a page. A held line: its
    // index in held_, previous == kHeld.
    struct Entry {
        std::uint32_t row;
        std::uint32_t previous;
    };
    std::vector<Entry> entries_;
    std::vector<Line> held_;
    std::shared_ptr<const DetailSource> details_;
};

struct Block {
    enum class Kind { Text, Table } kind = Kind::Text;
    int depth = 0;            // 1 inside a subreport, and so on
    Line text;                // Kind::Text
    std::vector<int> widths;  // Kind::Table: column widths in characters
    // Kind::Table: the columns whose values print whole (dates, figures):
    // the pages give each at least the room of its widest value.
    std::vector<bool> whole;
    // Kind::Table: the columns that say which row it is (Column::identifies,
    // a cross-tab's row labels): never cut on the pages; the other texts
    // give way, then the type gets smaller, then the text wraps.
    std::vector<bool> key;
    // Kind::Table: the long texts of words (Column::wraps): where the page
    // is short of room they wrap under their column before a short text is
    // cut.
    std::vector<bool> wraps;
    std::vector<Line> head;  // repeated on every page
    Body body;
};

struct Layout {
    std::vector<Block> blocks;
    bool landscape = false;
    bool pageNumbers = true;  // the page footer
};

// What laying a long report out tells while it runs (on another thread), and
// a way to stop it: Lay then throws LayStopped.
struct LayWatch {
    // The rows gone through so far, over every pass through them (the main
    // table's, each cross-tab's), of `total`, which Lay sets as it starts:
    // the count only goes up.
    std::atomic<long long> rows{0};
    std::atomic<long long> total{0};
    std::atomic<bool> stop{false};
};
struct LayStopped : std::exception {
    const char* what() const noexcept override { return "laying the report out was stopped"; }
};

// Lays the design out over its rows. DesignError when a field the design
// prints is missing from the rows it was given.
Layout Lay(const Design& design, LayWatch* watch = nullptr);

// Plain text, one line per printed line: the cells of a table row joined by
// " | " (trailing empty cells left off), texts as they stand, no blank lines.
std::vector<std::string> TextLines(const Layout& layout);
std::vector<std::string> RenderLines(const Design& design);
std::string RenderText(const Design& design);

// HTML for a QTextDocument: the columns' captions and the page-header texts
// sit in the table's head, which the document repeats on every page.
std::string RenderHtml(const Layout& layout);
std::string RenderHtml(const Design& design);

// A document holding the report, ready for the viewer, the printer or a PDF.
std::unique_ptr<QTextDocument> RenderDocument(const Design& design);

}  // namespace report
