#include "core/report/PageView.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "core/report/Pages.h"

namespace report {

namespace {

const qreal kGap = 16;    // around and between the sheets, in the pages' units
const qreal kShadow = 4;  // under and right of each sheet

// One sheet: white paper with the page painted on its printable area.
class PageItem : public QGraphicsItem {
  public:
    PageItem(const PagedReport& pages, int n, QSizeF paper, QRectF printable)
        : pages_(pages), n_(n), paper_(paper), printable_(printable) {}

    QRectF boundingRect() const override {
        return QRectF(QPointF(0, 0), paper_ + QSizeF(kShadow, kShadow));
    }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF sheet(QPointF(0, 0), paper_);
        p->fillRect(sheet.translated(kShadow, kShadow), QColor(0, 0, 0, 110));
        p->fillRect(sheet, Qt::white);
        p->setPen(QPen(Qt::darkGray, 0));
        p->drawRect(sheet);
        p->save();
        p->translate(printable_.topLeft());
        pages_.Paint(*p, n_);
        p->restore();
    }

  private:
    const PagedReport& pages_;
    const int n_;
    const QSizeF paper_;
    const QRectF printable_;
};

}  // namespace

PageView::PageView(QWidget* parent) : QGraphicsView(parent) {
    scene_ = new QGraphicsScene(this);
    scene_->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    setScene(scene_);
    setBackgroundBrush(QColor(160, 160, 164));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // A new scale keeps the scroll position: a page shown from its top stays
    // at its top when the window is resized or the zoom changes.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

PageView::~PageView() = default;

void PageView::SetPages(const PagedReport* pages, QSizeF paper, QRectF printable, qreal dpi) {
    scene_->clear();
    items_.clear();
    pages_ = pages;
    paper_ = paper;
    printable_ = printable;
    dpi_ = dpi > 0 ? dpi : 96;
    AddItems();
    current_ = items_.empty() ? 0 : 1;
    ApplyZoom();
    moving_ = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    moving_ = false;
}

void PageView::AddItems() {
    const int count = pages_ ? pages_->PageCount() : 0;
    for (int n = static_cast<int>(items_.size()) + 1; n <= count; ++n) {
        auto* item = new PageItem(*pages_, n, paper_, printable_);
        item->setData(0, n);
        item->setPos(0, (n - 1) * (paper_.height() + kGap));
        scene_->addItem(item);
        items_.push_back(item);
    }
    setSceneRect(count == 0 ? QRectF()
                            : QRectF(-kGap, -kGap, paper_.width() + 2 * kGap,
                                     count * (paper_.height() + kGap) + kGap));
}

void PageView::PagesAdded() {
    const bool first = items_.empty();
    moving_ = true;
    AddItems();
    moving_ = false;
    if (first && !items_.empty()) current_ = 1;
    scene_->update();
}

int PageView::PageCount() const {
    return static_cast<int>(items_.size());
}

void PageView::FitToWidth() {
    mode_ = Zoom::FitToWidth;
    ApplyZoom();
}

void PageView::SetZoomFactor(qreal factor) {
    mode_ = Zoom::Custom;
    factor_ = factor > 0 ? factor : 1;
    ApplyZoom();
}

void PageView::ApplyZoom() {
    // the pages' units against the screen's
    const qreal screen = logicalDpiX() / dpi_;
    if (mode_ == Zoom::FitToWidth && paper_.width() > 0) {
        const qreal scale =
            std::max<qreal>(0.05, viewport()->width() / (paper_.width() + 2 * kGap));
        factor_ = scale / screen;
    }
    // The place on the page at the top of the view stays there: the scroll
    // bar counts screen pixels, so a new scale alone would show another page
    // under the same counter.
    const int keep = current_;
    const QPointF top = mapToScene(QPoint(0, 0));
    moving_ = true;
    setTransform(QTransform::fromScale(factor_ * screen, factor_ * screen));
    if (!items_.empty()) {
        QScrollBar* down = verticalScrollBar();
        down->setValue(down->value() + mapFromScene(top).y());
    }
    moving_ = false;
    current_ = keep;
}

void PageView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (mode_ == Zoom::FitToWidth) ApplyZoom();
}

void PageView::SetCurrentPage(int n) {
    if (items_.empty()) return;
    n = std::clamp(n, 1, PageCount());
    moving_ = true;
    const QPointF top = items_[n - 1]->scenePos() - QPointF(0, kGap / 2);
    QScrollBar* down = verticalScrollBar();
    down->setValue(down->value() + mapFromScene(top).y());
    moving_ = false;
    current_ = n;
}

int PageView::MostShownPage() const {
    const QRect shown = viewport()->rect();
    int best = current_, most = -1;
    for (QGraphicsItem* item : items(shown)) {
        const int n = item->data(0).toInt();
        if (n < 1) continue;
        const QRect seen = mapFromScene(item->sceneBoundingRect()).boundingRect() & shown;
        const int area = seen.width() * seen.height();
        if (area > most || (area == most && n < best)) {
            most = area;
            best = n;
        }
    }
    return best;
}

void PageView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    if (moving_ || items_.empty()) return;
    const int n = MostShownPage();
    if (n != current_) {
        current_ = n;
        emit CurrentPageChanged();
    }
}

}  // namespace report

#include "moc_PageView.cpp"
