#pragma once

#include <QTextDocument>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/report/Design.h"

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
    std::vector<Line> head;  // repeated on every page
    std::vector<Line> body;
};

struct Layout {
    std::vector<Block> blocks;
    bool landscape = false;
    bool pageNumbers = true;  // the page footer
};

// What laying a long report out tells while it runs (on another thread), and
// a way to stop it: Lay then throws LayStopped.
struct LayWatch {
    std::atomic<long long> rows{0};  // rows of the main table laid out so far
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
