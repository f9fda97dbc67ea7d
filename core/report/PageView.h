#pragma once

#include <QGraphicsView>
#include <QRectF>
#include <QSizeF>
#include <vector>

class QGraphicsScene;

namespace report {

class PagedReport;
class SheetsItem;

// The report's pages on the screen, one under the other. Each page is
// painted straight from the laid-out report when it comes into view, by the
// same drawing that prints it and writes the PDF, so the screen shows what
// the paper shows. (A page recorded and played back, as a print preview
// does, sets each run of text again on its own, left to right: the blank at
// the edge of a right-to-left run moves to its other side, and an Arabic
// word ran into the figure beside it.)
class PageView : public QGraphicsView {
    Q_OBJECT
  public:
    enum class Zoom { FitToWidth, Custom };

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // The pages to show (null: none); they must outlive the next call.
    // paper: the sheet; printable: where on it the pages' origin and area
    // are; both in the pages' own units, of which dpi make an inch. Shows
    // the first page from its top.
    void SetPages(const PagedReport* pages, QSizeF paper, QRectF printable, qreal dpi);
    // The pages counted since (they go under the ones shown), and the
    // pages painted again (their number says "of" how many, once known).
    void PagesAdded();

    void FitToWidth();
    // factor: 1 shows the sheet at its real size.
    void SetZoomFactor(qreal factor);
    Zoom ZoomMode() const { return mode_; }
    qreal ZoomFactor() const { return factor_; }

    int PageCount() const;
    // Where sheet n (1-based) lies in the scene, its shadow included; empty
    // for a sheet not shown.
    QRectF SheetRect(int n) const;
    // The page shown (the one that fills most of the view after a scroll);
    // 0 without pages.
    int CurrentPage() const { return current_; }
    // Shows page n from its top.
    void SetCurrentPage(int n);

  signals:
    // The page shown changed by a scroll.
    void CurrentPageChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void ApplyZoom();
    void AddItems();
    int MostShownPage() const;

    QGraphicsScene* scene_ = nullptr;  // a child of the view
    SheetsItem* sheets_ = nullptr;     // owned by the scene; null without pages
    const PagedReport* pages_ = nullptr;
    QSizeF paper_;
    QRectF printable_;
    qreal dpi_ = 96;
    Zoom mode_ = Zoom::FitToWidth;
    qreal factor_ = 1;
    int current_ = 0;
    bool moving_ = false;  // scrolling to a page: it is the page shown
};

}  // namespace report
