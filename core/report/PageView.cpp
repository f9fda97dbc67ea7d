#include "core/report/PageView.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

#include "core/report/Pages.h"

namespace report {

namespace {

const qreal kGap = 16;    // around and between the sheets, in the pages' units
const qreal kShadow = 4;  // under and right of each sheet

}  // namespace

// Every sheet, one under the other: white paper with its page painted on
// its printable area. One item for all of them, whatever their number:
// where each sheet lies follows from its number, so a sheet counted adds
// nothing for the scene to index, and a paint draws the sheets the exposed
// part of the view shows and no other. (An item for each sheet made a long
// report's 25,000 sheets a scene index rebuilt on the window's thread as
// they were counted, and 25,000 items deleted when it went.)
class SheetsItem : public QGraphicsItem {
  public:
    SheetsItem(const PagedReport& pages, QSizeF paper, QRectF printable)
        : pages_(pages), paper_(paper), printable_(printable) {
        setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    }

    // The sheets shown: 1 to count.
    void SetCount(int count) {
        if (count == count_) return;
        prepareGeometryChange();
        count_ = count;
    }
    int Count() const { return count_; }
    qreal Pitch() const { return paper_.height() + kGap; }
    // Sheet n with its shadow, in the item's (and the scene's) units.
    QRectF Sheet(int n) const {
        return QRectF(QPointF(0, (n - 1) * Pitch()), paper_ + QSizeF(kShadow, kShadow));
    }

    QRectF boundingRect() const override {
        if (count_ < 1) return {};
        return QRectF(0, 0, paper_.width() + kShadow,
                      (count_ - 1) * Pitch() + paper_.height() + kShadow);
    }

    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*) override {
        if (count_ < 1) return;
        const QRectF exposed = option ? option->exposedRect : boundingRect();
        const int first = std::max(1, static_cast<int>(std::floor(exposed.top() / Pitch())));
        const int last =
            std::min(count_, static_cast<int>(std::floor(exposed.bottom() / Pitch())) + 1);
        for (int n = first; n <= last; ++n) {
            if (!Sheet(n).intersects(exposed)) continue;
            p->save();
            p->translate(0, (n - 1) * Pitch());
            const QRectF sheet(QPointF(0, 0), paper_);
            p->fillRect(sheet.translated(kShadow, kShadow), QColor(0, 0, 0, 110));
            p->fillRect(sheet, Qt::white);
            p->setPen(QPen(Qt::darkGray, 0));
            p->drawRect(sheet);
            p->translate(printable_.topLeft());
            pages_.Paint(*p, n);
            p->restore();
        }
    }

  private:
    const PagedReport& pages_;
    const QSizeF paper_;
    const QRectF printable_;
    int count_ = 0;
};

PageView::PageView(QWidget* parent) : QGraphicsView(parent) {
    scene_ = new QGraphicsScene(this);
    // one item (SheetsItem): nothing to index
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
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
    sheets_ = nullptr;
    pages_ = pages;
    paper_ = paper;
    printable_ = printable;
    dpi_ = dpi > 0 ? dpi : 96;
    if (pages_) {
        sheets_ = new SheetsItem(*pages_, paper_, printable_);
        scene_->addItem(sheets_);
    }
    AddItems();
    current_ = PageCount() == 0 ? 0 : 1;
    ApplyZoom();
    moving_ = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    moving_ = false;
}

void PageView::AddItems() {
    const int count = pages_ ? pages_->PageCount() : 0;
    if (sheets_) sheets_->SetCount(count);
    setSceneRect(count == 0 ? QRectF()
                            : QRectF(-kGap, -kGap, paper_.width() + 2 * kGap,
                                     count * (paper_.height() + kGap) + kGap));
}

void PageView::PagesAdded() {
    const bool first = PageCount() == 0;
    moving_ = true;
    AddItems();
    moving_ = false;
    if (first && PageCount() > 0) current_ = 1;
    scene_->update();
}

int PageView::PageCount() const {
    return sheets_ ? sheets_->Count() : 0;
}

QRectF PageView::SheetRect(int n) const {
    return sheets_ && n >= 1 && n <= PageCount() ? sheets_->Sheet(n) : QRectF();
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
    if (PageCount() > 0) {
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
    if (PageCount() == 0) return;
    n = std::clamp(n, 1, PageCount());
    moving_ = true;
    const QPointF top = sheets_->Sheet(n).topLeft() - QPointF(0, kGap / 2);
    QScrollBar* down = verticalScrollBar();
    down->setValue(down->value() + mapFromScene(top).y());
    moving_ = false;
    current_ = n;
}

int PageView::MostShownPage() const {
    const QRect shown = viewport()->rect();
    const QRectF seenInScene = mapToScene(shown).boundingRect();
    const qreal pitch = sheets_->Pitch();
    const int first = std::max(1, static_cast<int>(std::floor(seenInScene.top() / pitch)));
    const int last =
        std::min(PageCount(), static_cast<int>(std::floor(seenInScene.bottom() / pitch)) + 1);
    int best = current_, most = -1;
    for (int n = first; n <= last; ++n) {
        const QRect seen = mapFromScene(sheets_->Sheet(n)).boundingRect() & shown;
        if (seen.isEmpty()) continue;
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
    if (moving_ || PageCount() == 0) return;
    const int n = MostShownPage();
    if (n != current_) {
        current_ = n;
        emit CurrentPageChanged();
    }
}

}  // namespace report

#include "moc_PageView.cpp"
