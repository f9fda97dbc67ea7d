#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "core/report/Render.h"

class QPainter;

namespace report {

class LineHeights;

// A laid-out report set in pages for the viewer, the printer and PDF files.
// Table rows are single lines with tab stops at the columns (long texts are
// cut to their column, except the ones that say which row it is: the other
// columns give way to them, then the table's type gets smaller, and at last
// they wrap onto lines of their own); a table that runs on over a page break
// gets its head (page-header texts and captions) again at the top of the next
// page, and every page its number under it.
//
// A report of any length is kept as its laid-out lines and an index of where
// each page starts: a line's height follows from its type (and the scripts
// it holds), so which lines a page holds is counted, not laid out. A page is
// set as a document of its own only when it is painted, and the last few so
// set are kept for the next paint.
class PagedReport {
  public:
    // The columns of a laid-out report across a page, fitted before any page
    // is set. page: the printable area of one page, in the document's
    // pixels. wider: where a table needs more than that page's width even in
    // its smallest type, the size of a wider page to set the report on
    // instead (asked only then). Measures every row's texts that print
    // whole, so it may run off the window's thread: it makes no QObject.
    // stop: once set, the fitting ends with LayStopped.
    struct Fitted;
    static std::shared_ptr<Fitted> Fit(Layout layout, QSizeF page,
                                       const std::function<QSizeF()>& wider = {},
                                       const std::atomic<bool>* stop = nullptr);

    explicit PagedReport(std::shared_ptr<Fitted> fitted);
    // Fit and count at once.
    PagedReport(Layout layout, QSizeF page, const std::function<QSizeF()>& wider = {});
    ~PagedReport();

    // Counts on through up to `lines` more lines of the report; true when
    // every page is counted.
    bool Count(size_t lines);
    bool Counted() const { return counted_; }
    size_t LinesCounted() const { return next_; }
    size_t LineTotal() const { return items_; }

    // The pages counted so far (every page, once Counted): a page is counted
    // when the line after its last is placed.
    int PageCount() const;
    // Paints page n (1-based) with its top-left corner at the painter's
    // origin, in the document's pixels: the painter scales to the device.
    // Before the count is done its number reads "Page n of ...".
    void Paint(QPainter& p, int n) const;
    // The size Paint covers.
    QSizeF PageSize() const;
    // Whether a table needs more than the page's width even in its smallest
    // type (its texts that say which row it is wrap): a wider page would
    // hold it on single lines.
    bool Overflows() const;
    const Layout& Laid() const;

    // The report's lines in order (a table's head where it first prints,
    // then its body), as the pages hold them: a row's cells joined by tabs.
    QString LineText(size_t line) const;
    // The kind of a report line.
    LineKind KindOf(size_t line) const;
    // The report lines pages 1 to n show, whole or in part (n counted).
    size_t LinesOnPage(int n) const;

    // The page (1-based) that shows the first line of a report line; 0
    // before it is counted.
    int PageOfLine(size_t line) const;

    // The lines page n shows, as its document holds them (a row's cells
    // as printed, after tabs), from the top of the page down.
    QStringList PageLines(int n) const;

    // The whole report in one document, paginated (for reading the report
    // as plain text; its pages are the pages counted here).
    std::unique_ptr<QTextDocument> WholeDocument() const;

    // What holds the report's lines and its rows, the bulk of its memory:
    // a holder that lets the report go elsewhere (sql::FreeElsewhere) keeps
    // it, so that the report itself goes at once. It makes no QObject.
    std::shared_ptr<const void> Bulk() const { return fit_; }

  private:
    struct PageStart {
        size_t line = 0;        // the report line the page starts in
        int sub = 0;            // its visual line the page starts with
        qreal bottom = 0;       // where the page's last line ends
        bool cutAtEnd = false;  // its last report line runs on to the next page
        bool moved = false;     // its first line was moved whole off the page before
    };
    struct Table;
    size_t BlockOf(size_t line) const;
    Line LineAt(size_t line) const;
    bool NewPageAt(size_t line) const;
    void StartPage(size_t line, int sub);
    const QTextDocument& PageDocument(int n) const;
    qreal Skipped(const PageStart& s) const;

    std::shared_ptr<Fitted> fit_;
    std::vector<size_t> blockStart_;  // the first report line of each block
    size_t items_ = 0;
    qreal band_ = 0;
    qreal height_ = 0;                            // a page's body
    std::vector<std::unique_ptr<Table>> tables_;  // by block; null for texts
    std::unique_ptr<LineHeights> heights_;

    // the count
    std::vector<PageStart> pages_;
    size_t next_ = 0;  // the next report line to place
    qreal y_ = 0;      // where it goes on the last page
    qreal after_ = 0;  // the space the line before leaves under it
    bool counted_ = false;

    // the pages set last, newest first
    mutable std::list<std::pair<int, std::unique_ptr<QTextDocument>>> set_;
};

}  // namespace report
