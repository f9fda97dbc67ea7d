#include "core/report/Pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/report/ColumnFit.h"

namespace report {

namespace {

const qreal kFooter = 22;       // room under each page for its number
const qreal kMargin = 4;        // the documents' own margin
const qreal kPad = kColumnPad;  // space between columns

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
    // By column: its texts wrap under it where they are wider than its room
    // (the long texts of words and the texts that say which row it is);
    // the other texts are cut there.
    std::vector<bool> wrapping;
    // A long text has less room than its widest value: some rows take more
    // than one line.
    bool wraps = false;
    // Even in the smallest type, the columns that print whole and the ones
    // that say which row it is need more than the page's width: the texts of
    // the latter wrap onto a line of their own.
    bool overflows = false;
    // Even in the smallest type a short text (a pack, a book number) does
    // not fit whole: a wider page may hold it.
    bool cuts = false;
};

// Writes lines into a document through a cursor; the first line takes the
// document's first (empty) block. Every block is laid out left to right:
// left and right mean the page's left and right, and a row's columns run
// from the left margin whatever script its first text is in.
class Writer {
  public:
    // paginated: the document is set in pages, so a line that starts a
    // page breaks before it (a page set on its own starts with it anyway).
    explicit Writer(QTextDocument& doc, bool paginated = true)
        : doc_(doc), cursor_(&doc), paginated_(paginated) {}

    void Text(const Line& l, int indent = 0) {
        const Cell& c = l.cells.front();
        QTextBlockFormat bf;
        if (l.newPage && paginated_) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        bf.setAlignment(AlignOf(c.align));
        bf.setLeftMargin(indent);
        if (l.style == Style::Title) bf.setBottomMargin(4);
        Block(bf);
        QTextCharFormat cf;
        cf.setFont(FontFor(l));
        cursor_.insertText(Isolated(QString::fromStdString(c.text)), cf);
    }

    // edges: the columns' edges and the table's type (ColumnEdges).
    void Row(const Line& l, const Edges& edges, int indent);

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
    bool paginated_ = true;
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

// A summary line whose last text (a count with its label: "Items 112")
// is wider than the column it stands in, and has no empty cells after it
// to run on over, runs on to the left over the empty cells before it
// instead, ending where its column ends: whole, and clear of the figures
// of the columns before. Any other line as it stands.
Line RunOnLeft(const Line& l, const std::vector<qreal>& left, const QFontMetricsF& fm) {
    if (l.kind != LineKind::GroupFooter && l.kind != LineKind::Totals) return l;
    const size_t ncols = left.size() - 1;
    size_t last = l.cells.size();
    for (size_t i = 0; i < l.cells.size(); ++i) {
        if (l.cells[i].span != 1) return l;
        if (!l.cells[i].text.empty()) last = i;
    }
    if (last == l.cells.size() || last == 0 || last >= ncols) return l;
    const Cell& c = l.cells[last];
    if (c.align != Align::Left) return l;
    const qreal width = fm.horizontalAdvance(QString::fromStdString(c.text));
    const size_t end = std::min(ncols, l.cells.size());  // the empty cells after it, too
    if (width <= left[end] - left[last] - kPad) return l;
    // the text before it (a label runs on over the empty cells after it)
    size_t before = last - 1;
    while (before > 0 && l.cells[before].text.empty()) --before;
    const QString label = QString::fromStdString(l.cells[before].text);
    const qreal taken = label.isEmpty() ? left[before] : left[before] + fm.horizontalAdvance(label);
    size_t from = last;
    while (from > before + 1 && width > left[end] - left[from] - kPad) --from;
    if (width > left[end] - left[from] - kPad || left[end] - kPad - width < taken + kPad)
        return l;  // no room before it either: it stays as it is
    Line out = l;
    out.cells.resize(from);
    out.cells.push_back({c.text, Align::Right, static_cast<int>(end - from)});
    return out;
}

// Whether a line's summary texts (a footer's label, a count with its
// label) fit the room they take, running on over the empty cells after
// them as Writer::Row sets them: one that does not wraps there.
bool SummaryTextsFit(const Line& l, const std::vector<qreal>& left, const QFontMetricsF& fm) {
    if (l.kind != LineKind::GroupFooter && l.kind != LineKind::Totals) return true;
    const Line moved = RunOnLeft(l, left, fm);
    const std::vector<Cell>& cells = moved.cells;
    const size_t ncols = left.size() - 1;
    size_t col = 0;
    for (size_t i = 0; i < cells.size() && col < ncols; ++i) {
        const Cell& c = cells[i];
        size_t endCol = std::min(ncols, col + static_cast<size_t>(std::max(1, c.span)));
        size_t next = i + 1;
        if (c.align == Align::Left && !c.text.empty()) {
            const qreal width = fm.horizontalAdvance(QString::fromStdString(c.text));
            while (endCol < ncols && width > left[endCol] - left[col] - kPad &&
                   (next >= cells.size() || (cells[next].text.empty() && cells[next].span <= 1))) {
                ++endCol;
                ++next;
            }
            if (width > left[endCol] - left[col] - kPad) return false;
        }
        col = endCol;
        i = next - 1;
    }
    return true;
}

void Writer::Row(const Line& line, const Edges& edges, int indent) {
    const std::vector<qreal>& left = edges.left;
    const Line& l = line;
    if (l.cells.size() == 1 && l.cells.front().span > 1) {
        Line text = l;
        Text(text, indent + (l.kind == LineKind::GroupHeader ? 10 * (l.level - 1) : 0));
        return;
    }
    QTextBlockFormat bf;
    bf.setLeftMargin(indent);
    if (l.newPage && paginated_) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QList<QTextOption::Tab> tabs;
    QString text;
    QFont font = FontFor(l, edges.scale);
    QFontMetricsF fm(font);
    const size_t ncols = left.size() - 1;
    const Line moved = RunOnLeft(line, left, fm);
    const std::vector<Cell>& cells = moved.cells;
    // The rest of the wrapped texts, by the column they start in: the lines
    // under the row carry them.
    std::vector<std::pair<size_t, QStringList>> rest;
    size_t col = 0;  // the column the next cell starts in
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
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
                   (next >= cells.size() || (cells[next].text.empty() && cells[next].span <= 1))) {
                ++endCol;
                ++next;
            }
        qreal room = left[endCol] - left[col] - kPad;
        // Only texts are cut, and never a long text of words, one that says
        // which row it is or a footer's label (which names its group):
        // those wrap. A figure too wide prints whole, out of line rather
        // than wrong.
        if (c.align == Align::Left && !t.isEmpty() && fm.horizontalAdvance(t) > room) {
            const bool summary = l.kind == LineKind::GroupFooter || l.kind == LineKind::Totals;
            const bool whole = summary || (l.kind != LineKind::Captions && c.span <= 1 &&
                                           col < edges.wrapping.size() && edges.wrapping[col]);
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

// The widest of many texts in one font, laid out only where a text may be
// wider than the widest so far: a text of plain ASCII letters is no wider
// than the sum of its letters' own widths (a little over, for kerning), so
// the many that cannot pass the widest are not laid out. Of the rest, a text
// is laid out once: in a font whose digits are all as wide and kern with
// nothing, texts that differ only in their digits are as wide, so figures,
// barcodes and dates are laid out once for each way they are written. (A
// report of many thousand rows measures each of its figures and names.)
class Widest {
  public:
    explicit Widest(const QFont& f) : fm_(f) {
        for (int c = 32; c < 127; ++c) letter_[c] = fm_.horizontalAdvance(QChar(c));
        plainDigits_ = PlainDigits();
    }
    // Whether every digit is as wide as any other and kerns with no ASCII
    // letter: a figure's width is then the sum of its letters' widths.
    bool DigitsPlain() const { return plainDigits_; }
    // The width of t where it may be wider than `widest`, else `widest`.
    qreal Max(const std::string& t, qreal widest) {
        qreal bound = 0;
        for (const unsigned char ch : t) {
            if (ch < 32 || ch >= 127) {
                bound = -1;
                break;
            }
            bound += letter_[ch];
        }
        if (bound >= 0 && bound * 1.02 + 1 <= widest) return widest;
        std::string key = t;
        if (bound >= 0 && plainDigits_)
            for (char& ch : key)
                if (ch >= '1' && ch <= '9') ch = '0';
        auto it = seen_.find(key);
        if (it == seen_.end()) {
            if (seen_.size() >= 100000) seen_.clear();  // a bound on what is kept
            it = seen_.emplace(std::move(key), fm_.horizontalAdvance(QString::fromStdString(t)))
                     .first;
        }
        return std::max(widest, it->second);
    }

  private:
    // Whether every digit is as wide as the others and as wide beside any
    // ASCII letter as alone (no kerning pair holds a digit).
    bool PlainDigits() const {
        for (int d = '1'; d <= '9'; ++d)
            if (letter_[d] != letter_['0']) return false;
        for (int d = '0'; d <= '9'; ++d)
            for (int c = 32; c < 127; ++c) {
                const qreal alone = letter_[c] + letter_[d];
                const QChar cc(c), dd(d);
                if (std::abs(fm_.horizontalAdvance(QString(cc) + dd) - alone) > 1e-6 ||
                    std::abs(fm_.horizontalAdvance(QString(dd) + cc) - alone) > 1e-6)
                    return false;
            }
        return true;
    }

    QFontMetricsF fm_;
    qreal letter_[127] = {};
    bool plainDigits_ = false;
    std::unordered_map<std::string, qreal> seen_;
};

// The scripts of a line (ScriptsOf) as a small number: the lines of a long
// table keep which scripts each holds, not their texts.
class ScriptIds {
  public:
    std::uint16_t Of(const QString& scripts) {
        if (scripts.isEmpty()) return 0;
        auto it = ids_.find(scripts);
        if (it != ids_.end()) return it->second;
        names_.push_back(scripts);
        const auto id = static_cast<std::uint16_t>(std::min<size_t>(names_.size() - 1, 0xFFFF));
        ids_.emplace(scripts, id);
        return id;
    }
    const QString& Name(std::uint16_t id) const { return names_[id]; }
    size_t Size() const { return names_.size(); }

  private:
    std::map<QString, std::uint16_t> ids_;
    std::vector<QString> names_{QString()};
};

QString ScriptsOf(const Line& l);

// A long table's lines are set and measured in parts, each on a thread of
// its own: setting a line formats each of its figures, and a year of bill
// lines is two million of them.
constexpr size_t kLinesPerPart = 50000;

size_t PartsOf(size_t lines) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(lines / kLinesPerPart, 1, std::min<size_t>(cores, 8));
}

// The lines of part `part` of `parts`: [first, last).
std::pair<size_t, size_t> PartLines(size_t part, size_t parts, size_t lines) {
    return {lines * part / parts, lines * (part + 1) / parts};
}

// Calls each(part, line) for every line, the parts on threads of their own
// (the first on this one); a stop asked for ends each with LayStopped.
void ForEachPart(size_t parts, size_t lines, const std::atomic<bool>* stop,
                 const std::function<void(size_t part, size_t line)>& each) {
    std::vector<std::exception_ptr> errors(parts);
    auto run = [&](size_t part) {
        const auto [from, to] = PartLines(part, parts, lines);
        try {
            for (size_t i = from; i < to; ++i) {
                if (stop && (i - from) % 4096 == 0 && *stop) throw LayStopped();
                each(part, i);
            }
        } catch (...) {
            errors[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (size_t part = 1; part < parts; ++part) threads.emplace_back(run, part);
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

// The columns' edges across `avail`, by the column fit's order
// (ColumnFit.h) on the widths of the table's texts measured here.
// bodyScripts: where to keep the scripts of each body line (ScriptIds).
Edges ColumnEdges(const Block& b, qreal avail, std::vector<std::uint16_t>* bodyScripts = nullptr,
                  ScriptIds* ids = nullptr, const std::atomic<bool>* stop = nullptr) {
    const size_t n = b.widths.size();
    const int total = std::max(1, std::accumulate(b.widths.begin(), b.widths.end(), 0));
    auto whole = [&](size_t i) { return i < b.whole.size() && b.whole[i]; };
    auto key = [&](size_t i) { return !whole(i) && i < b.key.size() && b.key[i]; };
    auto wraps = [&](size_t i) { return !whole(i) && i < b.wraps.size() && b.wraps[i]; };
    std::vector<qreal> share(n, 0), need(n, 0), caption(n, 0);
    for (size_t i = 0; i < n; ++i) share[i] = avail * b.widths[i] / total;
    // Every column's widest text and caption. A footer's label is no
    // column's text: it runs on over the empty cells after it
    // (Writer::Row), so it widens nothing.
    using Fonts = std::map<std::pair<Style, bool>, Widest>;  // by the lines' type (FontFor)
    auto measure = [&](Fonts& fonts, std::vector<qreal>& needs, std::vector<qreal>& captions,
                       const Line& l) {
        if (l.cells.size() == 1 && l.cells.front().span > 1) return;  // a text across the row
        const bool summary = l.kind == LineKind::GroupFooter || l.kind == LineKind::Totals ||
                             l.kind == LineKind::CrossTotals;
        const QFont font = FontFor(l);
        Widest& widest = fonts.try_emplace({l.style, font.bold()}, font).first->second;
        size_t col = 0;
        for (size_t k = 0; k < l.cells.size(); ++k) {
            const Cell& c = l.cells[k];
            if (col >= n) break;
            const bool label = summary && c.align == Align::Left &&
                               (k + 1 >= l.cells.size() || l.cells[k + 1].text.empty());
            if (c.span <= 1 && !label && !c.text.empty()) {
                needs[col] = widest.Max(c.text, needs[col] - kPad) + kPad;
                if (l.kind == LineKind::Captions)
                    captions[col] = widest.Max(c.text, captions[col] - kPad) + kPad;
            }
            col += static_cast<size_t>(std::max(1, c.span));
        }
    };
    {
        Fonts fonts;
        for (const Line& l : b.head) measure(fonts, need, caption, l);
    }
    auto plainDigits = [](Fonts& fonts, const QFont& font) {
        return fonts.try_emplace({Style::Normal, font.bold()}, font).first->second.DigitsPlain();
    };
    if (bodyScripts) bodyScripts->assign(b.body.size(), 0);
    // The body's lines set and measured: a long table's on several threads
    // at once, each over a run of its lines with fonts of its own, their
    // widest texts and scripts put together after.
    // A detail line's figure no wider than one its column has measured
    // already is not set (FiguresMeasured), where the detail lines' digits
    // are plain: a year of bill lines has four figures a line.
    std::vector<bool> figure(n, false);
    if (const auto& d = b.body.Details())
        for (size_t k = 0; k < n && k < d->cols.size(); ++k) {
            const DetailSource::Col& c = d->cols[k];
            figure[k] = c.field >= 0 && c.datePattern.empty() && c.number.decimals >= 0 &&
                        !c.blankZero && !c.suppressRepeats;
        }
    Line detail;
    detail.kind = LineKind::Detail;
    const QFont detailFont = FontFor(detail);
    struct Run {
        Fonts fonts;
        std::vector<qreal> need, caption;
        ScriptIds ids;
        bool plain = false;
        FiguresMeasured figures{0};
    };
    const size_t lines = b.body.size();
    std::vector<Run> runs(PartsOf(lines));
    ForEachPart(runs.size(), lines, stop, [&](size_t part, size_t i) {
        Run& run = runs[part];
        if (run.need.empty()) {
            run.need.assign(n, 0);
            run.caption.assign(n, 0);
            run.figures = FiguresMeasured(n);
            run.plain = plainDigits(run.fonts, detailFont);
        }
        const Line l = !run.plain || !b.body.IsDetail(i)
                           ? b.body[i]
                           : b.body.At(i, [&](size_t k, const sql::Value& v) {
                                 return k < n && figure[k] && v.IsNumber() &&
                                        run.figures.NoWider(k, v.Number());
                             });
        measure(run.fonts, run.need, run.caption, l);
        if (bodyScripts) (*bodyScripts)[i] = run.ids.Of(ScriptsOf(l));
    });
    for (size_t part = 0; part < runs.size(); ++part) {
        Run& run = runs[part];
        for (size_t i = 0; i < run.need.size(); ++i) {
            need[i] = std::max(need[i], run.need[i]);
            caption[i] = std::max(caption[i], run.caption[i]);
        }
        if (!bodyScripts) continue;
        std::vector<std::uint16_t> shared(run.ids.Size());
        for (size_t k = 0; k < shared.size(); ++k)
            shared[k] = ids->Of(run.ids.Name(static_cast<std::uint16_t>(k)));
        const auto [from, to] = PartLines(part, runs.size(), lines);
        for (size_t i = from; i < to; ++i) (*bodyScripts)[i] = shared[(*bodyScripts)[i]];
    }

    ColumnNeeds c;
    c.avail = avail;
    c.share = std::move(share);
    c.need = std::move(need);
    c.caption = std::move(caption);
    for (size_t i = 0; i < n; ++i) {
        c.whole.push_back(whole(i));
        c.wrapping.push_back(key(i) || wraps(i));
        c.wraps.push_back(wraps(i));
    }
    // The longest word of each long text (and of each text that says which
    // row it is).
    c.longestWords = [&] {
        std::vector<qreal> word(n, 0);
        auto words = [&](std::vector<qreal>& into, const Line& l) {
            if (l.kind == LineKind::Captions) return;
            if (l.cells.size() == 1 && l.cells.front().span > 1) return;
            const QFontMetricsF fm(FontFor(l));
            size_t col = 0;
            for (const Cell& cell : l.cells) {
                if (col >= n) break;
                if (cell.span <= 1 && c.wrapping[col] && !cell.text.empty())
                    for (const QString& w :
                         QString::fromStdString(cell.text).split(' ', Qt::SkipEmptyParts))
                        into[col] = std::max(into[col], fm.horizontalAdvance(w) + kPad);
                col += static_cast<size_t>(std::max(1, cell.span));
            }
        };
        std::vector<std::vector<qreal>> parts(PartsOf(b.body.size()), std::vector<qreal>(n, 0));
        ForEachPart(parts.size(), b.body.size(), stop,
                    [&](size_t part, size_t i) { words(parts[part], b.body[i]); });
        for (const std::vector<qreal>& part : parts)
            for (size_t i = 0; i < n; ++i) word[i] = std::max(word[i], part[i]);
        return word;
    };

    const TypeWidths type(QFontMetricsF(BaseFont()).averageCharWidth(), Narrowing);
    const ColumnFit fit = FitColumns(c, type);
    Edges e;
    e.wrapping = c.wrapping;
    e.scale = fit.scale.value_or(kSmallestWrapped);
    e.wraps = fit.wraps;
    e.overflows = fit.overflows;
    e.cuts = fit.cuts;
    e.left = SpreadRoom(c, type, fit.least, e.scale);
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
// cuts: whether a short text of one of them is cut (Edges::cuts).
std::vector<Edges> TableEdges(const Layout& layout, qreal width, bool& overflows, bool& cuts,
                              std::vector<std::vector<std::uint16_t>>& scripts, ScriptIds& ids,
                              const std::atomic<bool>* stop) {
    std::vector<Edges> out(layout.blocks.size());
    scripts.assign(layout.blocks.size(), {});
    overflows = false;
    cuts = false;
    for (size_t i = 0; i < layout.blocks.size(); ++i) {
        const Block& b = layout.blocks[i];
        if (b.kind == Block::Kind::Text) continue;
        out[i] = ColumnEdges(b, width - 2 * kMargin - 12 * b.depth, &scripts[i], &ids, stop);
        overflows = overflows || out[i].overflows;
        cuts = cuts || out[i].cuts;
    }
    return out;
}

// Where a table's lines print: the first and last page it is on, and its
// head, painted again on the pages it runs on to.
struct PagedTable {
    int firstPage = 0;
    int lastPage = 0;
    std::unique_ptr<QTextDocument> head;
};

// The font a line prints in, as a small number: its style and whether it is
// bold (FontFor).
int FontClass(const Line& l) {
    const bool bold = l.kind == LineKind::Captions || l.kind == LineKind::GroupHeader ||
                      l.kind == LineKind::GroupFooter || l.kind == LineKind::Totals ||
                      l.kind == LineKind::CrossTotals;
    return static_cast<int>(l.style) * 2 + (bold ? 1 : 0);
}

// The scripts a line's texts are in beyond plain ASCII (empty for ASCII):
// a script the report's font lacks is drawn in another font, whose line may
// be higher.
QString ScriptsOf(const Line& l) {
    bool ascii = true;
    for (const Cell& c : l.cells)
        for (const char ch : c.text)
            if (static_cast<unsigned char>(ch) >= 0x80) ascii = false;
    if (ascii) return {};
    QString scripts;
    for (const Cell& c : l.cells)
        for (const QChar ch : QString::fromStdString(c.text)) {
            if (ch.unicode() < 0x80) continue;
            const QChar s(static_cast<ushort>(ch.script() + 1));
            if (!scripts.contains(s)) scripts += s;
        }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

}  // namespace

struct PagedReport::Fitted {
    Layout layout;
    QSizeF page;
    bool overflows = false;
    std::vector<Edges> edges;  // by block
    // by block, by body line: the scripts its texts are in (ScriptIds)
    std::vector<std::vector<std::uint16_t>> scripts;
    ScriptIds ids;
};

struct PagedReport::Table : PagedTable {};

// The heights of the lines a report line takes, found by setting lines in
// documents of their own: once for each kind of single line (its type and
// scripts), and for each line that may take more than one.
class LineHeights {
  public:
    LineHeights(const PagedReport::Fitted& f) : f_(f) {}

    // The visual lines of line i of block b and the space under it.
    void Of(size_t b, size_t i, std::vector<qreal>& lines, qreal& after) {
        lines.clear();
        after = 0;
        const Block& B = f_.layout.blocks[b];
        const int indent = 12 * B.depth;
        if (B.kind == Block::Kind::Text) return TextLine(B.text, indent, lines, after);
        const Edges& e = f_.edges[b];
        if (i >= B.head.size() && B.body.IsDetail(i - B.head.size()) && !e.overflows && !e.wraps &&
            e.scale == 1 && B.body.Details()->cols.size() <= e.left.size() - 1) {
            // a detail line in the table's own type is one line, as high as
            // its scripts make it: set only the first of each kind
            const size_t k = i - B.head.size();
            const std::uint16_t id = f_.scripts[b][k];
            lines.push_back(Single(
                false, 0, 1, f_.ids.Name(id), [&] { return B.body[k]; }, b));
            return;
        }
        const Line l = i < B.head.size() ? B.head[i] : B.body[i - B.head.size()];
        if (l.cells.size() == 1 && l.cells.front().span > 1)
            return TextLine(l, indent + (l.kind == LineKind::GroupHeader ? 10 * (l.level - 1) : 0),
                            lines, after);
        const size_t ncols = e.left.size() - 1;
        size_t cols = 0;
        for (const Cell& c : l.cells) cols += static_cast<size_t>(std::max(1, c.span));
        bool single = !e.overflows && cols <= ncols;
        if (single && (e.scale != 1 || e.wraps)) {
            // the texts that wrap were given their room in the report's own
            // type: in a smaller one they fit but for the hinting, which is
            // measured here; and a long text may have less room than it
            // takes
            const QFontMetricsF fm(FontFor(l, e.scale));
            size_t col = 0;
            for (const Cell& c : l.cells) {
                const size_t span = static_cast<size_t>(std::max(1, c.span));
                if (span == 1 && col < e.wrapping.size() && e.wrapping[col] &&
                    c.align == Align::Left && !c.text.empty() && l.kind != LineKind::Captions &&
                    fm.horizontalAdvance(QString::fromStdString(c.text)) >
                        e.left[col + 1] - e.left[col] - kPad)
                    single = false;
                col += span;
            }
        }
        if (single && !SummaryTextsFit(l, e.left, QFontMetricsF(FontFor(l, e.scale))))
            single = false;
        if (!single) return Measured(b, l, lines, after);
        lines.push_back(Single(
            false, FontClass(l), e.scale, ScriptsOf(l), [&] { return l; }, b));
    }

  private:
    void TextLine(const Line& l, int indent, std::vector<qreal>& lines, qreal& after) {
        after = l.style == Style::Title ? 4 : 0;
        const QString t = Isolated(QString::fromStdString(l.cells.front().text));
        const qreal room = f_.page.width() - 2 * kMargin - indent;
        if (QFontMetricsF(FontFor(l)).horizontalAdvance(t) < room - 1) {
            lines.push_back(Single(
                true, FontClass(l), 1, ScriptsOf(l), [&] { return l; }, std::nullopt, indent));
            return;
        }
        Set([&](Writer& w) { w.Text(l, indent); }, lines);
    }

    // The height of a line that is one line in its document, by its kind.
    // line: the line itself, asked for only when its kind is new.
    qreal Single(bool text, int font, qreal scale, const QString& scripts,
                 const std::function<Line()>& line, std::optional<size_t> b, int indent = 0) {
        const auto key = std::make_tuple(text, font, qRound(scale * 100), scripts);
        auto it = heights_.find(key);
        if (it != heights_.end()) return it->second;
        const Line l = line();
        std::vector<qreal> lines;
        if (text)
            Set([&](Writer& w) { w.Text(l, indent); }, lines);
        else
            Set(
                [&](Writer& w) {
                    const Block& B = f_.layout.blocks[*b];
                    w.Row(l, f_.edges[*b], 12 * B.depth);
                },
                lines);
        const qreal h = lines.empty() ? 0 : lines.front();
        heights_.emplace(key, h);
        return h;
    }

    void Measured(size_t b, const Line& l, std::vector<qreal>& lines, qreal& after) {
        const Block& B = f_.layout.blocks[b];
        after = 0;
        Set([&](Writer& w) { w.Row(l, f_.edges[b], 12 * B.depth); }, lines);
    }

    // Sets what `write` writes in a document of the page's width, not in
    // pages, and gives the height of each of its lines.
    void Set(const std::function<void(Writer&)>& write, std::vector<qreal>& lines) {
        auto doc = NewDocument();
        doc->setTextWidth(f_.page.width());
        Writer w(*doc, false);
        write(w);
        doc->documentLayout()->documentSize();  // lays it out
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            QTextLayout* tl = block.layout();
            for (int j = 0; j < tl->lineCount(); ++j) lines.push_back(tl->lineAt(j).height());
        }
    }

    const PagedReport::Fitted& f_;
    std::map<std::tuple<bool, int, int, QString>, qreal> heights_;
};

std::shared_ptr<PagedReport::Fitted> PagedReport::Fit(Layout layout, QSizeF page,
                                                      const std::function<QSizeF()>& wider,
                                                      const std::atomic<bool>* stop) {
    auto f = std::make_shared<Fitted>();
    // A table that overflows, or cuts a pack or a book number, goes onto the
    // wider page where there is one.
    bool cuts = false;
    f->edges = TableEdges(layout, page.width(), f->overflows, cuts, f->scripts, f->ids, stop);
    if ((f->overflows || cuts) && wider) {
        page = wider();
        f->edges = TableEdges(layout, page.width(), f->overflows, cuts, f->scripts, f->ids, stop);
    }
    f->page = page;
    f->layout = std::move(layout);
    return f;
}

PagedReport::PagedReport(Layout layout, QSizeF page, const std::function<QSizeF()>& wider)
    : PagedReport(Fit(std::move(layout), page, wider)) {
    while (!Count(100000)) {
    }
}

PagedReport::PagedReport(std::shared_ptr<Fitted> fitted) : fit_(std::move(fitted)) {
    const Layout& layout = fit_->layout;
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
        const Block& B = layout.blocks[b];
        blockStart_.push_back(items_);
        if (B.kind == Block::Kind::Text) {
            ++items_;
            tables_.push_back(nullptr);
            continue;
        }
        items_ += B.head.size() + B.body.size();
        auto t = std::make_unique<Table>();
        if (!B.head.empty()) {
            t->head = NewDocument();
            t->head->setTextWidth(fit_->page.width());
            Writer head(*t->head);
            for (const auto& l : B.head) head.Row(l, fit_->edges[b], 12 * B.depth);
            band_ = std::max(band_, t->head->size().height());
        }
        tables_.push_back(std::move(t));
    }
    height_ = std::max<qreal>(100, fit_->page.height() - band_ - kFooter);
    heights_ = std::make_unique<LineHeights>(*fit_);
    pages_.push_back({});
    y_ = kMargin;
    counted_ = items_ == 0;
}

PagedReport::~PagedReport() = default;

QSizeF PagedReport::PageSize() const {
    return fit_->page;
}

bool PagedReport::Overflows() const {
    return fit_->overflows;
}

const Layout& PagedReport::Laid() const {
    return fit_->layout;
}

int PagedReport::PageCount() const {
    return static_cast<int>(counted_ ? pages_.size() : pages_.size() - 1);
}

size_t PagedReport::BlockOf(size_t line) const {
    return static_cast<size_t>(std::upper_bound(blockStart_.begin(), blockStart_.end(), line) -
                               blockStart_.begin()) -
           1;
}

Line PagedReport::LineAt(size_t line) const {
    const Block& B = fit_->layout.blocks[BlockOf(line)];
    if (B.kind == Block::Kind::Text) return B.text;
    const size_t i = line - blockStart_[BlockOf(line)];
    return i < B.head.size() ? B.head[i] : B.body[i - B.head.size()];
}

LineKind PagedReport::KindOf(size_t line) const {
    const Block& B = fit_->layout.blocks[BlockOf(line)];
    if (B.kind == Block::Kind::Text) return B.text.kind;
    const size_t i = line - blockStart_[BlockOf(line)];
    if (i < B.head.size()) return B.head[i].kind;
    return B.body.IsDetail(i - B.head.size()) ? LineKind::Detail : B.body[i - B.head.size()].kind;
}

size_t PagedReport::LinesOnPage(int n) const {
    if (n < 1) return 0;
    if (static_cast<size_t>(n) >= pages_.size()) return next_;
    return pages_[n].line + (pages_[n].sub > 0 ? 1 : 0);
}

bool PagedReport::NewPageAt(size_t line) const {
    const Block& B = fit_->layout.blocks[BlockOf(line)];
    if (B.kind == Block::Kind::Text) return B.text.newPage;
    const size_t i = line - blockStart_[BlockOf(line)];
    return i < B.head.size() ? B.head[i].newPage : B.body.NewPage(i - B.head.size());
}

void PagedReport::StartPage(size_t line, int sub) {
    pages_.back().bottom = y_;
    pages_.back().cutAtEnd = sub > 0;
    PageStart s;
    s.line = line;
    s.sub = sub;
    pages_.push_back(s);
    y_ = kMargin;
}

// Places the lines as the document's layout places them in pages: a line
// that would run past the page's foot goes to the top of the next page, a
// line that starts a page does so, and the space under a line (a title's)
// comes before the next. A report line of several visual lines (a row whose
// texts wrap under it, a long title) is never split over a page break: it
// goes whole to the next page. Only a line higher than a page is split.
// The whole document (WholeDocument) breaks where this count moved a line.
bool PagedReport::Count(size_t lines) {
    std::vector<qreal> heights;
    qreal after = 0;
    const qreal foot = height_ - kMargin;
    for (; lines > 0 && next_ < items_; --lines, ++next_) {
        const size_t b = BlockOf(next_);
        const size_t i = next_ - blockStart_[b];
        if (NewPageAt(next_)) StartPage(next_, 0);
        y_ += after_;
        heights_->Of(b, i, heights, after);
        if (heights.size() > 1 && y_ > kMargin) {
            const qreal whole = std::accumulate(heights.begin(), heights.end(), qreal(0));
            if (y_ + whole > foot && kMargin + whole <= foot) {
                StartPage(next_, 0);
                pages_.back().moved = true;
            }
        }
        const int first = static_cast<int>(pages_.size());
        for (size_t j = 0; j < heights.size(); ++j) {
            // a line higher than the page stays on the page it starts
            if (y_ + heights[j] > foot && y_ > kMargin) StartPage(next_, static_cast<int>(j));
            y_ += heights[j];
        }
        after_ = after;
        if (PagedTable* t = tables_[b].get()) {
            if (i == 0) t->firstPage = first;
            t->lastPage = static_cast<int>(pages_.size());
        }
    }
    if (next_ >= items_) {
        pages_.back().bottom = y_;
        counted_ = true;
    }
    return counted_;
}

int PagedReport::PageOfLine(size_t line) const {
    if (line >= next_) return 0;
    auto it = std::upper_bound(pages_.begin(), pages_.end(), line,
                               [](size_t l, const PageStart& s) { return l < s.line; });
    int page = static_cast<int>(it - pages_.begin());  // the last page starting at or before
    if (page > 1 && pages_[page - 1].line == line && pages_[page - 1].sub > 0) --page;
    return page;
}

QString PagedReport::LineText(size_t line) const {
    const Line l = LineAt(line);
    QString t;
    for (size_t i = 0; i < l.cells.size(); ++i) {
        if (i > 0) t += '\t';
        t += QString::fromStdString(l.cells[i].text);
    }
    return t;
}

// Page n set as a document of its own: the report lines from the one it
// starts in to the one it ends in, whole.
const QTextDocument& PagedReport::PageDocument(int n) const {
    for (auto it = set_.begin(); it != set_.end(); ++it)
        if (it->first == n) {
            set_.splice(set_.begin(), set_, it);
            return *set_.front().second;
        }
    auto doc = NewDocument();
    doc->setTextWidth(fit_->page.width());
    Writer w(*doc, false);
    const PageStart& s = pages_[n - 1];
    size_t end = items_;
    if (static_cast<size_t>(n) < pages_.size()) end = pages_[n].line + (pages_[n].sub > 0 ? 1 : 0);
    for (size_t k = s.line; k < end; ++k) {
        const size_t b = BlockOf(k);
        const Block& B = fit_->layout.blocks[b];
        const int indent = 12 * B.depth;
        if (B.kind == Block::Kind::Text)
            w.Text(B.text, indent);
        else
            w.Row(LineAt(k), fit_->edges[b], indent);
    }
    doc->documentLayout()->documentSize();
    set_.emplace_front(n, std::move(doc));
    while (set_.size() > 4) set_.pop_back();
    return *set_.front().second;
}

// The height of the visual lines of a page's first report line that the
// page before holds.
qreal PagedReport::Skipped(const PageStart& s) const {
    qreal skipped = 0;
    if (s.sub > 0) {
        std::vector<qreal> heights;
        qreal after = 0;
        const size_t b = BlockOf(s.line);
        heights_->Of(b, s.line - blockStart_[b], heights, after);
        for (int j = 0; j < s.sub && j < static_cast<int>(heights.size()); ++j)
            skipped += heights[j];
    }
    return skipped;
}

QStringList PagedReport::PageLines(int n) const {
    QStringList out;
    if (n < 1 || n > PageCount()) return out;
    const PageStart& s = pages_[n - 1];
    const qreal skipped = Skipped(s);
    const qreal bottom = s.cutAtEnd ? s.bottom : height_;
    const QTextDocument& doc = PageDocument(n);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* tl = b.layout();
        if (tl->lineCount() == 0) continue;
        const qreal y = tl->position().y() + tl->lineAt(0).y() - skipped;
        if (y >= kMargin - 0.5 && y < bottom) out << b.text();
    }
    return out;
}

void PagedReport::Paint(QPainter& p, int n) const {
    if (n < 1 || n > PageCount()) return;
    p.save();
    // a table that began on an earlier page gets its head again
    for (const auto& t : tables_) {
        if (!t || !t->head) continue;
        if (t->firstPage < n && n <= t->lastPage) {
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.palette.setColor(QPalette::Text, Qt::black);
            ctx.clip = QRectF(QPointF(0, 0), t->head->size());
            t->head->documentLayout()->draw(&p, ctx);
            break;
        }
    }
    p.restore();

    const PageStart& s = pages_[n - 1];
    const QTextDocument& doc = PageDocument(n);
    const qreal skipped = Skipped(s);
    p.save();
    const qreal top = s.sub > 0 ? kMargin : 0;
    const qreal bottom = s.cutAtEnd ? s.bottom : height_;
    const QRectF area(0, skipped + top, fit_->page.width(), bottom - top);
    p.translate(0, band_ - skipped);
    p.setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = area;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&p, ctx);
    p.restore();

    if (!fit_->layout.pageNumbers) return;
    p.save();
    // in the painter's own units: a point size would follow the device's
    // resolution on top of the painter's scale
    QFont small = BaseFont();
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(Qt::black);
    const QString of =
        counted_ ? QString::number(PageCount()) : QStringLiteral("\u2026");  // still counting
    p.drawText(QRectF(0, band_ + height_, fit_->page.width() - kMargin, kFooter),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1 of %2").arg(n).arg(of));
    p.restore();
}

std::unique_ptr<QTextDocument> PagedReport::WholeDocument() const {
    auto doc = NewDocument();
    Writer body(*doc);
    const Layout& layout = fit_->layout;
    // The lines the count moved whole to the next page start it here too:
    // the document's own layout would split them.
    std::vector<size_t> moved;
    for (const PageStart& s : pages_)
        if (s.moved) moved.push_back(s.line);
    size_t line = 0;
    auto next = [&](const Line& l) {
        const bool starts = std::binary_search(moved.begin(), moved.end(), line++);
        if (!starts || l.newPage) return l;
        Line out = l;
        out.newPage = true;
        return out;
    };
    for (size_t i = 0; i < layout.blocks.size(); ++i) {
        const Block& b = layout.blocks[i];
        const int indent = 12 * b.depth;
        if (b.kind == Block::Kind::Text) {
            body.Text(next(b.text), indent);
            continue;
        }
        for (const auto& l : b.head) body.Row(next(l), fit_->edges[i], indent);
        for (const auto& l : b.body) body.Row(next(l), fit_->edges[i], indent);
    }
    doc->setPageSize(QSizeF(fit_->page.width(), height_));
    return doc;
}

}  // namespace report
