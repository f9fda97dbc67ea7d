#include "core/report/ColumnFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace report {

TypeWidths::TypeWidths(qreal letter, std::function<qreal(qreal)> narrowing)
    : letter_(letter), narrowing_(std::move(narrowing)) {}

qreal TypeWidths::In(qreal w, qreal s) const {
    if (s >= 1 || w <= 0) return w;
    auto it = narrowings_.find(qRound(s * 100));
    if (it == narrowings_.end()) it = narrowings_.emplace(qRound(s * 100), narrowing_(s)).first;
    return (w - kColumnPad) * it->second + kColumnPad;
}

bool TypeWidths::Fits(const std::vector<qreal>& least, qreal s, qreal avail) const {
    qreal sum = 0;
    for (const qreal w : least) sum += In(w, s);
    return sum <= avail + 0.5;
}

std::optional<qreal> TypeWidths::Largest(const std::vector<qreal>& least, qreal smallest,
                                         qreal avail) const {
    for (qreal s = 1; s > smallest - 1e-9; s -= 0.05)
        if (Fits(least, s, avail)) return s;
    return std::nullopt;
}

namespace {

bool Short(const ColumnNeeds& c, size_t i) {
    return !c.whole[i] && !c.wrapping[i];
}

const std::vector<qreal>& Words(const ColumnNeeds& c, ColumnFit& fit) {
    if (fit.word.empty()) {
        fit.word = c.longestWords ? c.longestWords() : std::vector<qreal>();
        fit.word.resize(c.need.size(), 0);
    }
    return fit.word;
}

}  // namespace

// A pack text, a book number or a code is not cut while a smaller type
// holds it, nor while a long text beside it can give room by wrapping.
void EveryTextWhole(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit) {
    fit.least = c.need;
    fit.scale = type.Largest(fit.least, kSmallest, c.avail);
}

void LongTextsWrap(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit) {
    const std::vector<qreal>& word = Words(c, fit);
    const qreal reads = type.Letter() * kLongLetters + kColumnPad;
    for (size_t i = 0; i < c.need.size(); ++i)
        if (c.wraps[i])
            fit.least[i] = std::min(c.need[i], std::max({word[i], c.caption[i], reads}));
    fit.scale = type.Largest(fit.least, kSmallest, c.avail);
    fit.wraps = fit.scale.has_value();
}

// Beyond that, with the long texts wrapped, a short text that does not say
// which row it is keeps up to kShortLetters; longer (a remark of a hundred
// letters) it is cut rather than sending the table onto a wider page.
void ShortTextsKeepTheirLetters(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit) {
    const qreal shortRoom = type.Letter() * kShortLetters + kColumnPad;
    for (size_t i = 0; i < c.need.size(); ++i)
        if (Short(c, i)) {
            fit.least[i] = std::min(c.need[i], std::max(c.share[i], shortRoom));
            // whether the room it keeps holds it in the smallest type
            if (type.In(fit.least[i], kSmallest) < type.In(c.need[i], kSmallest)) fit.cuts = true;
        }
    fit.scale = type.Largest(fit.least, kSmallest, c.avail);
    fit.wraps = fit.scale.has_value();
}

void TextsWrapToTheirWords(const ColumnNeeds& c, const TypeWidths& type, ColumnFit& fit) {
    const std::vector<qreal>& word = Words(c, fit);
    fit.overflows = fit.wraps = true;
    for (size_t i = 0; i < c.need.size(); ++i)
        if (c.wrapping[i]) fit.least[i] = std::min(c.need[i], std::max(word[i], kColumnPad));
    fit.scale = type.Largest(fit.least, kSmallestWrapped, c.avail);
    if (fit.scale) return;
    // the short texts that do not say which row it is give way last
    const qreal letters = type.Letter() * 3 + kColumnPad;
    for (size_t i = 0; i < c.need.size(); ++i)
        if (Short(c, i)) fit.least[i] = std::min(c.share[i], letters);
    fit.scale = type.Largest(fit.least, kSmallestWrapped, c.avail);
}

ColumnFit FitColumns(const ColumnNeeds& c, const TypeWidths& type) {
    ColumnFit fit;
    for (auto step :
         {EveryTextWhole, LongTextsWrap, ShortTextsKeepTheirLetters, TextsWrapToTheirWords}) {
        step(c, type, fit);
        if (fit.scale) break;
    }
    return fit;
}

bool FiguresMeasured::NoWider(size_t col, double x) {
    if (col >= positive_.size() || !std::isfinite(x)) return false;
    double& most = x < 0 ? negative_[col] : positive_[col];
    if (std::fabs(x) <= most) return true;
    most = std::fabs(x);
    return false;
}

std::vector<qreal> SpreadRoom(const ColumnNeeds& c, const TypeWidths& type,
                              const std::vector<qreal>& least, qreal scale) {
    const size_t n = c.need.size();
    std::vector<qreal> room(n, 0), want(n, 0);
    qreal over = -c.avail;
    for (size_t i = 0; i < n; ++i) {
        want[i] = type.In(c.need[i], scale);
        room[i] = std::max(c.share[i], want[i]);
        over += room[i];
    }
    for (const bool giving : {false, true}) {
        if (over <= 0) break;
        auto floorOf = [&](size_t i) { return giving ? type.In(least[i], scale) : want[i]; };
        qreal spare = 0;
        for (size_t i = 0; i < n; ++i) spare += std::max<qreal>(0, room[i] - floorOf(i));
        if (spare <= 0) continue;
        const qreal part = std::min<qreal>(1, over / spare);
        for (size_t i = 0; i < n; ++i) {
            const qreal give = std::max<qreal>(0, room[i] - floorOf(i)) * part;
            room[i] -= give;
            over -= give;
        }
    }
    // The edges stand on whole 64ths of a pixel (as the glyphs' advances
    // do), each column's room rounded up: a column's room read back from its
    // edges is then exactly what it was given. Added as they came, an edge
    // minus the one before could fall a hair short of the room (239.890625
    // came back as 239.89062499999997), and a description given exactly its
    // width wrapped its last word.
    std::vector<qreal> left(n + 1, 0);
    for (size_t i = 0; i < n; ++i) left[i + 1] = left[i] + std::ceil(room[i] * 64) / 64;
    return left;
}

}  // namespace report
