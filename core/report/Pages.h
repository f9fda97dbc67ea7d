#pragma once

#include <QSizeF>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <vector>

#include "core/report/Render.h"

class QPainter;

namespace report {

// A laid-out report set in pages for the viewer, the printer and PDF files.
// Table rows are single lines with tab stops at the columns (long texts are
// cut to their column, except the ones that say which row it is: the other
// columns give way to them, then the table's type gets smaller, and at last
// they wrap onto lines of their own), which keeps a report of many thousand rows quick to
// page; a table that runs on over a page break gets its head (page-header
// texts and captions) again at the top of the next page, and every page its
// number under it.
class PagedReport {
  public:
    // page: the printable area of one page, in the document's pixels.
    // wider: where a table needs more than that page's width even in its
    // smallest type, the size of a wider page to set the report on instead
    // (asked only then); the columns are fitted to it before any row is
    // set, so no row is laid out twice.
    PagedReport(const Layout& layout, QSizeF page, const std::function<QSizeF()>& wider = {});

    int PageCount() const;
    // Paints page n (1-based) with its top-left corner at the painter's
    // origin, in the document's pixels: the painter scales to the device.
    void Paint(QPainter& p, int n) const;
    // The size Paint covers.
    QSizeF PageSize() const { return page_; }
    // Whether a table needs more than the page's width even in its smallest
    // type (its texts that say which row it is wrap): a wider page would
    // hold it on single lines.
    bool Overflows() const { return overflows_; }

    QTextDocument* Document() const { return doc_.get(); }
    // The page (1-based) that shows a character position of the document.
    int PageOfPosition(int position) const;

  private:
    struct Head {
        int firstBlock = 0;  // the table's first and last blocks in the document
        int lastBlock = 0;
        std::unique_ptr<QTextDocument> doc;  // its head, painted on the pages it runs on to
    };
    int PageOf(int block) const;

    QSizeF page_;
    qreal band_ = 0;
    bool pageNumbers_ = true;  // room at the top of each page for a repeated head
    bool overflows_ = false;
    std::unique_ptr<QTextDocument> doc_;
    std::vector<Head> heads_;
};

}  // namespace report
