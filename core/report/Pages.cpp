#include "core/report/Pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <numeric>

namespace report {

namespace {

const qreal kFooter = 22;  // room under each page for its number
const qreal kMargin = 4;   // the documents' own margin
const qreal kPad = 6;      // space between columns

QFont BaseFont() {
    QFont f("Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(9);
    return f;
}

QFont FontFor(const Line& l) {
    QFont f = BaseFont();
    switch (l.style) {
        case Style::Title:
            f.setPointSizeF(14);
            f.setBold(true);
            break;
        case Style::Heading:
            f.setBold(true);
            break;
        case Style::Small:
            f.setPointSizeF(7.5);
            break;
        case Style::Normal:
            break;
    }
    if (l.kind == LineKind::Captions || l.kind == LineKind::GroupHeader ||
        l.kind == LineKind::GroupFooter || l.kind == LineKind::Totals ||
        l.kind == LineKind::CrossTotals)
        f.setBold(true);
    return f;
}

Qt::Alignment AlignOf(Align a) {
    switch (a) {
        case Align::Left:
            return Qt::AlignLeft;
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// Writes lines into a document through a cursor; the first line takes the
// document's first (empty) block.
class Writer {
  public:
    Writer(QTextDocument& doc, qreal width) : doc_(doc), cursor_(&doc), width_(width) {}

    void Text(const Line& l, int indent = 0) {
        const Cell& c = l.cells.front();
        QTextBlockFormat bf;
        if (l.newPage) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        bf.setAlignment(AlignOf(c.align));
        bf.setLeftMargin(indent);
        if (l.style == Style::Title) bf.setBottomMargin(4);
        Block(bf);
        QTextCharFormat cf;
        cf.setFont(FontFor(l));
        cursor_.insertText(QString::fromStdString(c.text), cf);
    }

    void Row(const Line& l, const std::vector<int>& widths, int indent) {
        if (l.cells.size() == 1 && l.cells.front().span > 1) {
            Line text = l;
            Text(text, indent + (l.kind == LineKind::GroupHeader ? 10 * (l.level - 1) : 0));
            return;
        }
        const qreal avail = width_ - indent;
        const int total = std::max(1, std::accumulate(widths.begin(), widths.end(), 0));
        std::vector<qreal> left(widths.size() + 1, 0);
        for (size_t i = 0; i < widths.size(); ++i)
            left[i + 1] = left[i] + avail * widths[i] / total;

        QTextBlockFormat bf;
        bf.setLeftMargin(indent);
        if (l.newPage) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QList<QTextOption::Tab> tabs;
        QString text;
        QFont font = FontFor(l);
        QFontMetricsF fm(font);
        const size_t ncols = widths.size();
        size_t col = 0;  // the column the next cell starts in
        for (size_t i = 0; i < l.cells.size(); ++i) {
            const Cell& c = l.cells[i];
            QString t = QString::fromStdString(c.text);
            if (col >= ncols) {
                text += '\t';  // cells past the columns follow at the default stops
                text += t;
                continue;
            }
            size_t endCol = std::min(ncols, col + static_cast<size_t>(std::max(1, c.span)));
            // A left-aligned text too wide for its room runs on over the
            // empty cells after it (a footer's label); their stops are left
            // out so that the cells after them stay in place.
            size_t next = i + 1;
            if (c.align == Align::Left && !t.isEmpty())
                while (endCol < ncols &&
                       fm.horizontalAdvance(t) > left[endCol] - left[col] - kPad &&
                       (next >= l.cells.size() ||
                        (l.cells[next].text.empty() && l.cells[next].span <= 1))) {
                    ++endCol;
                    ++next;
                }
            qreal room = left[endCol] - left[col] - kPad;
            // Only texts are cut: a figure too wide prints whole, out of line
            // rather than wrong.
            if (c.align == Align::Left && !t.isEmpty() && fm.horizontalAdvance(t) > room)
                t = fm.elidedText(t, Qt::ElideRight, room);
            if (c.align == Align::Right)
                tabs << QTextOption::Tab(left[endCol] - kPad, QTextOption::RightTab);
            else if (c.align == Align::Center)
                tabs << QTextOption::Tab((left[col] + left[endCol] - kPad) / 2,
                                         QTextOption::CenterTab);
            else if (col > 0)
                tabs << QTextOption::Tab(left[col], QTextOption::LeftTab);
            if (col > 0 || c.align != Align::Left) text += '\t';
            text += t;
            col = endCol;
            i = next - 1;
        }
        bf.setTabPositions(tabs);
        Block(bf);
        QTextCharFormat cf;
        cf.setFont(font);
        cursor_.insertText(text, cf);
    }

    int BlockNumber() const { return cursor_.block().blockNumber(); }

  private:
    void Block(const QTextBlockFormat& bf) {
        if (first_) {
            cursor_.setBlockFormat(bf);
            first_ = false;
        } else {
            cursor_.insertBlock(bf);
        }
    }

    QTextDocument& doc_;
    QTextCursor cursor_;
    qreal width_;
    bool first_ = true;
};

std::unique_ptr<QTextDocument> NewDocument() {
    auto d = std::make_unique<QTextDocument>();
    d->setUndoRedoEnabled(false);
    d->setDefaultFont(BaseFont());
    d->setDocumentMargin(kMargin);
    return d;
}

}  // namespace

PagedReport::PagedReport(const Layout& layout, QSizeF page)
    : page_(page), pageNumbers_(layout.pageNumbers) {
    const qreal width = page.width() - 2 * kMargin;
    doc_ = NewDocument();
    Writer body(*doc_, width);
    bool any = false;
    for (const auto& b : layout.blocks) {
        const int indent = 12 * b.depth;
        if (b.kind == Block::Kind::Text) {
            body.Text(b.text, indent);
            any = true;
            continue;
        }
        Head h;
        h.firstBlock = any ? body.BlockNumber() + 1 : 0;
        for (const auto& l : b.head) body.Row(l, b.widths, indent);
        for (const auto& l : b.body) body.Row(l, b.widths, indent);
        any = any || !b.head.empty() || !b.body.empty();
        h.lastBlock = body.BlockNumber();
        if (!b.head.empty()) {
            h.doc = NewDocument();
            h.doc->setTextWidth(page.width());
            Writer head(*h.doc, width);
            for (const auto& l : b.head) head.Row(l, b.widths, indent);
            band_ = std::max(band_, h.doc->size().height());
        }
        heads_.push_back(std::move(h));
    }
    doc_->setPageSize(QSizeF(page.width(), std::max<qreal>(100, page.height() - band_ - kFooter)));
}

int PagedReport::PageCount() const {
    return doc_->pageCount();
}

int PagedReport::PageOf(int block) const {
    QTextBlock b = doc_->findBlockByNumber(block);
    if (!b.isValid()) return 0;
    qreal top = doc_->documentLayout()->blockBoundingRect(b).top();
    return static_cast<int>(top / doc_->pageSize().height()) + 1;
}

int PagedReport::PageOfPosition(int position) const {
    return PageOf(doc_->findBlock(position).blockNumber());
}

void PagedReport::Paint(QPainter& p, int n) const {
    const QSizeF body = doc_->pageSize();
    p.save();
    // a table that began on an earlier page gets its head again
    for (const auto& h : heads_) {
        if (!h.doc) continue;
        int first = PageOf(h.firstBlock), last = PageOf(h.lastBlock);
        if (first < n && n <= last) {
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.palette.setColor(QPalette::Text, Qt::black);
            ctx.clip = QRectF(QPointF(0, 0), h.doc->size());
            h.doc->documentLayout()->draw(&p, ctx);
            break;
        }
    }
    p.restore();

    p.save();
    const QRectF area(0, (n - 1) * body.height(), body.width(), body.height());
    p.translate(0, band_ - area.top());
    p.setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = area;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc_->documentLayout()->draw(&p, ctx);
    p.restore();

    if (!pageNumbers_) return;
    p.save();
    // in the painter's own units: a point size would follow the device's
    // resolution on top of the painter's scale
    QFont small = BaseFont();
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, band_ + body.height(), body.width() - kMargin, kFooter),
               Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Page %1 of %2").arg(n).arg(PageCount()));
    p.restore();
}

}  // namespace report
