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

// Whether a text holds a right-to-left letter (Arabic, Urdu, Hebrew...).
bool HasRightToLeft(const QString& t) {
    for (const QChar ch : t) {
        const QChar::Direction d = ch.direction();
        if (d == QChar::DirR || d == QChar::DirAL) return true;
    }
    return false;
}

// A cell's text as the row carries it: a text with right-to-left letters is
// isolated (first-strong isolate), so that it is shaped in its own direction
// inside its column and neither turns the row round nor moves the cells
// beside it.
QString Isolated(const QString& t) {
    if (!HasRightToLeft(t)) return t;
    return QChar(0x2068) + t + QChar(0x2069);
}

// Writes lines into a document through a cursor; the first line takes the
// document's first (empty) block. Every block is laid out left to right:
// left and right mean the page's left and right, and a row's columns run
// from the left margin whatever script its first text is in.
class Writer {
  public:
    explicit Writer(QTextDocument& doc) : doc_(doc), cursor_(&doc) {}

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
        cursor_.insertText(Isolated(QString::fromStdString(c.text)), cf);
    }

    // left: the columns' edges (ColumnEdges).
    void Row(const Line& l, const std::vector<qreal>& left, int indent) {
        if (l.cells.size() == 1 && l.cells.front().span > 1) {
            Line text = l;
            Text(text, indent + (l.kind == LineKind::GroupHeader ? 10 * (l.level - 1) : 0));
            return;
        }
        QTextBlockFormat bf;
        bf.setLeftMargin(indent);
        if (l.newPage) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QList<QTextOption::Tab> tabs;
        QString text;
        QFont font = FontFor(l);
        QFontMetricsF fm(font);
        const size_t ncols = left.size() - 1;
        size_t col = 0;  // the column the next cell starts in
        for (size_t i = 0; i < l.cells.size(); ++i) {
            const Cell& c = l.cells[i];
            QString t = QString::fromStdString(c.text);
            if (col >= ncols) {
                text += '\t';  // cells past the columns follow at the default stops
                text += Isolated(t);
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
            text += Isolated(t);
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
    void Block(QTextBlockFormat bf) {
        bf.setLayoutDirection(Qt::LeftToRight);
        if (first_) {
            cursor_.setBlockFormat(bf);
            first_ = false;
        } else {
            cursor_.insertBlock(bf);
        }
    }

    QTextDocument& doc_;
    QTextCursor cursor_;
    bool first_ = true;
};

// The columns' edges across `avail`, the left edge of each and the right
// edge of the last: each column takes its share of the width by its width
// in characters, but a column whose values print whole (dates, figures)
// takes at least the room of its widest value, from the shares of the
// columns whose texts may be cut. Where even that is too little, the whole
// columns keep their room and the table runs past the right margin.
std::vector<qreal> ColumnEdges(const Block& b, qreal avail) {
    const size_t n = b.widths.size();
    const int total = std::max(1, std::accumulate(b.widths.begin(), b.widths.end(), 0));
    std::vector<qreal> room(n, 0), need(n, 0);
    for (size_t i = 0; i < n; ++i) room[i] = avail * b.widths[i] / total;
    auto measure = [&](const Line& l) {
        if (l.cells.size() == 1 && l.cells.front().span > 1) return;  // a text across the row
        const QFontMetricsF fm(FontFor(l));
        size_t col = 0;
        for (const Cell& c : l.cells) {
            if (col >= n) break;
            if (c.span <= 1 && col < b.whole.size() && b.whole[col] && !c.text.empty())
                need[col] = std::max(need[col],
                                     fm.horizontalAdvance(QString::fromStdString(c.text)) + kPad);
            col += static_cast<size_t>(std::max(1, c.span));
        }
    };
    for (const Line& l : b.head) measure(l);
    for (const Line& l : b.body) measure(l);
    qreal short_ = 0, spare = 0;
    for (size_t i = 0; i < n; ++i) {
        if (need[i] > room[i])
            short_ += need[i] - room[i];
        else if (!(i < b.whole.size() && b.whole[i]))
            spare += room[i];
    }
    if (short_ > 0) {
        // The cut columns give up the same part of their room each; the
        // whole columns keep what they have beyond their need.
        const qreal part = spare > 0 ? std::min<qreal>(1, short_ / spare) : 0;
        for (size_t i = 0; i < n; ++i) {
            if (need[i] > room[i])
                room[i] = need[i];
            else if (!(i < b.whole.size() && b.whole[i]))
                room[i] -= room[i] * part;
        }
    }
    std::vector<qreal> left(n + 1, 0);
    for (size_t i = 0; i < n; ++i) left[i + 1] = left[i] + room[i];
    return left;
}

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
    Writer body(*doc_);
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
        const std::vector<qreal> edges = ColumnEdges(b, width - indent);
        for (const auto& l : b.head) body.Row(l, edges, indent);
        for (const auto& l : b.body) body.Row(l, edges, indent);
        any = any || !b.head.empty() || !b.body.empty();
        h.lastBlock = body.BlockNumber();
        if (!b.head.empty()) {
            h.doc = NewDocument();
            h.doc->setTextWidth(page.width());
            Writer head(*h.doc);
            for (const auto& l : b.head) head.Row(l, edges, indent);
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
