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

// scale: the table's type size against the report's own (a table too wide
// for the page prints in smaller type).
QFont FontFor(const Line& l, qreal scale = 1) {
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
    if (scale != 1) f.setPointSizeF(f.pointSizeF() * scale);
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

// Where a table's columns stand: the left edge of each and the right edge of
// the last, and the size of its type against the report's own.
struct Edges {
    std::vector<qreal> left;
    qreal scale = 1;
    // Even in the smallest type, the columns that print whole and the ones
    // that say which row it is need more than the page's width: the texts of
    // the latter wrap onto a line of their own.
    bool overflows = false;
};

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

    // edges: the columns' edges and the table's type (ColumnEdges).
    void Row(const Line& l, const Edges& edges, const std::vector<bool>& key, int indent);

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

// The pieces of a text that fit `room` each, broken at spaces (a word wider
// than the room is broken between its characters): a text that says which
// row it is prints whole on as many lines as it takes.
QStringList Wrapped(const QString& t, qreal room, const QFontMetricsF& fm) {
    QStringList out;
    QString line;
    auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= room; };
    for (const QString& word : t.split(' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + ' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty()) out << line;
        line.clear();
        for (const QChar ch : word) {
            if (!line.isEmpty() && !fits(line + ch)) {
                out << line;
                line.clear();
            }
            line += ch;
        }
    }
    if (!line.isEmpty() || out.isEmpty()) out << line;
    return out;
}

void Writer::Row(const Line& l, const Edges& edges, const std::vector<bool>& key, int indent) {
    const std::vector<qreal>& left = edges.left;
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
    QFont font = FontFor(l, edges.scale);
    QFontMetricsF fm(font);
    const size_t ncols = left.size() - 1;
    // The rest of the wrapped texts, by the column they start in: the lines
    // under the row carry them.
    std::vector<std::pair<size_t, QStringList>> rest;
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
            while (endCol < ncols && fm.horizontalAdvance(t) > left[endCol] - left[col] - kPad &&
                   (next >= l.cells.size() ||
                    (l.cells[next].text.empty() && l.cells[next].span <= 1))) {
                ++endCol;
                ++next;
            }
        qreal room = left[endCol] - left[col] - kPad;
        // Only texts are cut, and never one that says which row it is: that
        // one wraps. A figure too wide prints whole, out of line rather than
        // wrong.
        if (c.align == Align::Left && !t.isEmpty() && fm.horizontalAdvance(t) > room) {
            const bool whole =
                l.kind != LineKind::Captions && c.span <= 1 && col < key.size() && key[col];
            if (whole) {
                QStringList pieces = Wrapped(t, room, fm);
                t = pieces.takeFirst();
                if (!pieces.isEmpty()) rest.emplace_back(col, pieces);
            } else {
                t = fm.elidedText(t, Qt::ElideRight, room);
            }
        }
        if (c.align == Align::Right)
            tabs << QTextOption::Tab(left[endCol] - kPad, QTextOption::RightTab);
        else if (c.align == Align::Center)
            tabs << QTextOption::Tab((left[col] + left[endCol] - kPad) / 2, QTextOption::CenterTab);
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

    // The wrapped texts go on under their columns, a piece to a line.
    for (int k = 0; !rest.empty(); ++k) {
        QTextBlockFormat wf;
        wf.setLeftMargin(indent);
        QList<QTextOption::Tab> stops;
        QString more;
        bool any = false;
        for (const auto& [at, pieces] : rest) {
            if (k >= pieces.size()) continue;
            any = true;
            if (at > 0) {
                stops << QTextOption::Tab(left[at], QTextOption::LeftTab);
                more += '\t';
            }
            more += Isolated(pieces[k]);
        }
        if (!any) break;
        wf.setTabPositions(stops);
        Block(wf);
        cursor_.insertText(more, cf);
    }
}

// The smallest type a table prints in, against the report's own; and the
// smallest where the texts that say which row it is wrap.
const qreal kSmallest = 0.7;
const qreal kSmallestWrapped = 0.6;

// The columns' edges across `avail`. Each column takes its share of the
// width by its width in characters; a column whose values print whole
// (dates, figures) and one that says which row it is (Block::key) take at
// least the room of their widest value, from the shares of the other texts,
// which are cut (down to a few letters). Where that is not enough the
// table's type gets smaller, down to kSmallest; where even that is not
// enough the figures keep their room, and the texts that say which row it
// is share what is left and wrap.
// How much narrower a text prints in type `scale` times the report's own:
// at small sizes the glyphs' widths do not shrink quite in proportion
// (they are hinted to whole pixels), so this is measured, not assumed.
qreal Narrowing(qreal scale) {
    if (scale >= 1) return 1;
    static const QString sample = QStringLiteral(
        "0123456789,. ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz "
        "\u0627\u0644\u0639\u0631\u0628\u064a\u0629");
    QFont small = BaseFont();
    small.setPointSizeF(small.pointSizeF() * scale);
    qreal r = 0;
    for (const bool bold : {false, true}) {
        QFont base = BaseFont(), f = small;
        base.setBold(bold);
        f.setBold(bold);
        r = std::max(r, QFontMetricsF(f).horizontalAdvance(sample) /
                            QFontMetricsF(base).horizontalAdvance(sample));
    }
    return std::max(r, scale) * 1.03;
}

Edges ColumnEdges(const Block& b, qreal avail) {
    const size_t n = b.widths.size();
    const int total = std::max(1, std::accumulate(b.widths.begin(), b.widths.end(), 0));
    auto whole = [&](size_t i) { return i < b.whole.size() && b.whole[i]; };
    auto key = [&](size_t i) { return !whole(i) && i < b.key.size() && b.key[i]; };
    std::vector<qreal> share(n, 0), need(n, 0), least(n, 0);
    for (size_t i = 0; i < n; ++i) share[i] = avail * b.widths[i] / total;
    auto measure = [&](const Line& l) {
        if (l.cells.size() == 1 && l.cells.front().span > 1) return;  // a text across the row
        const QFontMetricsF fm(FontFor(l));
        size_t col = 0;
        for (const Cell& c : l.cells) {
            if (col >= n) break;
            if (c.span <= 1 && (whole(col) || (key(col) && l.kind != LineKind::Captions)) &&
                !c.text.empty())
                need[col] = std::max(need[col],
                                     fm.horizontalAdvance(QString::fromStdString(c.text)) + kPad);
            col += static_cast<size_t>(std::max(1, c.span));
        }
    };
    for (const Line& l : b.head) measure(l);
    for (const Line& l : b.body) measure(l);
    const qreal letters = QFontMetricsF(BaseFont()).averageCharWidth() * 3 + kPad;
    for (size_t i = 0; i < n; ++i)
        least[i] = whole(i) || key(i) ? need[i] : std::min(share[i], letters);

    // The type size: the largest (in steps) at which what cannot be cut fits.
    Edges e;
    const qreal fixed = std::accumulate(least.begin(), least.end(), qreal(0));
    while (e.scale > kSmallest + 1e-9 && fixed * Narrowing(e.scale) > avail) e.scale -= 0.05;
    e.overflows = fixed * Narrowing(e.scale) > avail + 0.5;
    if (e.overflows) {
        // The texts that say which row it is wrap at their blanks: each
        // needs the room of its longest word, in type as small as that takes.
        std::vector<qreal> word(n, 0);
        auto words = [&](const Line& l) {
            if (l.kind == LineKind::Captions) return;
            if (l.cells.size() == 1 && l.cells.front().span > 1) return;
            const QFontMetricsF fm(FontFor(l));
            size_t col = 0;
            for (const Cell& c : l.cells) {
                if (col >= n) break;
                if (c.span <= 1 && key(col) && !c.text.empty())
                    for (const QString& w :
                         QString::fromStdString(c.text).split(' ', Qt::SkipEmptyParts))
                        word[col] = std::max(word[col], fm.horizontalAdvance(w) + kPad);
                col += static_cast<size_t>(std::max(1, c.span));
            }
        };
        for (const Line& l : b.body) words(l);
        qreal wrapped = 0;
        for (size_t i = 0; i < n; ++i) wrapped += key(i) ? word[i] : least[i];
        e.scale = 1;
        while (e.scale > kSmallestWrapped + 1e-9 && wrapped * Narrowing(e.scale) > avail)
            e.scale -= 0.05;
        for (size_t i = 0; i < n; ++i)
            if (key(i)) least[i] = word[i];
    }
    const qreal s = e.scale;
    // A column's least room in the table's type: the widths were measured in
    // the report's own type, the space between columns stays as it is, and
    // a smaller type is not quite in proportion (hinting): a little over.
    const qreal narrowing = Narrowing(s);
    auto at = [&](size_t i) { return s >= 1 ? least[i] : (least[i] - kPad) * narrowing + kPad; };

    std::vector<qreal> room(n, 0);
    if (!e.overflows) {
        // Each column its share, at least what it cannot do without. What
        // that takes beyond the page comes first from the room the whole
        // and key columns have beyond their need (nothing is cut), then from
        // the other texts, down to their few letters.
        auto fixedColumn = [&](size_t i) { return whole(i) || key(i); };
        qreal over = -avail;
        for (size_t i = 0; i < n; ++i) {
            room[i] = fixedColumn(i) ? std::max(share[i], at(i)) : share[i];
            over += room[i];
        }
        for (const bool cut : {false, true}) {
            if (over <= 0) break;
            qreal spare = 0;
            for (size_t i = 0; i < n; ++i)
                if (fixedColumn(i) != cut) spare += std::max<qreal>(0, room[i] - at(i));
            if (spare <= 0) continue;
            const qreal part = std::min<qreal>(1, over / spare);
            for (size_t i = 0; i < n; ++i)
                if (fixedColumn(i) != cut) {
                    const qreal give = std::max<qreal>(0, room[i] - at(i)) * part;
                    room[i] -= give;
                    over -= give;
                }
        }
    } else {
        // The figures keep their room; the texts that say which row it is
        // get their longest word and share the rest by their widths, and
        // wrap; the other texts get a few letters.
        qreal left = avail;
        int keyWidths = 0;
        for (size_t i = 0; i < n; ++i) {
            room[i] = at(i);
            left -= room[i];
            if (key(i)) keyWidths += b.widths[i];
        }
        for (size_t i = 0; i < n; ++i)
            if (key(i)) room[i] += std::max<qreal>(0, left) * b.widths[i] / std::max(1, keyWidths);
    }
    e.left.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) e.left[i + 1] = e.left[i] + room[i];
    return e;
}

std::unique_ptr<QTextDocument> NewDocument() {
    auto d = std::make_unique<QTextDocument>();
    d->setUndoRedoEnabled(false);
    d->setDefaultFont(BaseFont());
    d->setDocumentMargin(kMargin);
    return d;
}

// The columns of each table block of the layout across a page `width` wide
// (text blocks get none); whether one of them overflows.
std::vector<Edges> TableEdges(const Layout& layout, qreal width, bool& overflows) {
    std::vector<Edges> out(layout.blocks.size());
    overflows = false;
    for (size_t i = 0; i < layout.blocks.size(); ++i) {
        const Block& b = layout.blocks[i];
        if (b.kind == Block::Kind::Text) continue;
        out[i] = ColumnEdges(b, width - 2 * kMargin - 12 * b.depth);
        overflows = overflows || out[i].overflows;
    }
    return out;
}

}  // namespace

PagedReport::PagedReport(const Layout& layout, QSizeF page, const std::function<QSizeF()>& wider)
    : pageNumbers_(layout.pageNumbers) {
    std::vector<Edges> columns = TableEdges(layout, page.width(), overflows_);
    if (overflows_ && wider) {
        page = wider();
        columns = TableEdges(layout, page.width(), overflows_);
    }
    page_ = page;
    doc_ = NewDocument();
    Writer body(*doc_);
    bool any = false;
    for (size_t i = 0; i < layout.blocks.size(); ++i) {
        const Block& b = layout.blocks[i];
        const int indent = 12 * b.depth;
        if (b.kind == Block::Kind::Text) {
            body.Text(b.text, indent);
            any = true;
            continue;
        }
        Head h;
        h.firstBlock = any ? body.BlockNumber() + 1 : 0;
        const Edges& edges = columns[i];
        for (const auto& l : b.head) body.Row(l, edges, b.key, indent);
        for (const auto& l : b.body) body.Row(l, edges, b.key, indent);
        any = any || !b.head.empty() || !b.body.empty();
        h.lastBlock = body.BlockNumber();
        if (!b.head.empty()) {
            h.doc = NewDocument();
            h.doc->setTextWidth(page.width());
            Writer head(*h.doc);
            for (const auto& l : b.head) head.Row(l, edges, b.key, indent);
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
