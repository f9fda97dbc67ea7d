/*
 * Counts, cuts and breaks label text by Unicode code points rather than bytes, and turns numbers
 * and texts into what labels and printers take. Each cut converts UTF-8 to code points, works on
 * those and converts back, so a multi-byte character is never split.
 */
#include "labels/LabelText.h"

#include <QList>
#include <QString>
#include <cmath>

#include "core/CodePage.h"
#include "core/sql/Rounding.h"
#include "core/sql/Value.h"

namespace labels {

namespace {

QString Wide(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// Code points of a UTF-8 text.
std::u32string Points(std::string_view t) {
    const QList<uint> ucs = Wide(t).toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

std::string Utf8(const std::u32string& p) {
    return QString::fromUcs4(p.data(), static_cast<qsizetype>(p.size())).toStdString();
}

}  // namespace

int Length(std::string_view text) {
    return static_cast<int>(Points(text).size());
}

std::string Left(std::string_view text, int count) {
    if (count <= 0) return {};
    const std::u32string p = Points(text);
    return Utf8(p.substr(0, static_cast<size_t>(count)));
}

std::string Right(std::string_view text, int count) {
    if (count <= 0) return {};
    const std::u32string p = Points(text);
    const size_t n = static_cast<size_t>(count);
    return Utf8(p.size() <= n ? p : p.substr(p.size() - n));
}

std::string Mid(std::string_view text, int start, int count) {
    const std::u32string p = Points(text);
    // A start past the end or a non-positive count gives an empty text; a count running past the
    // end is clipped, so Mid("abcd", 3, 9) is "cd".
    if (start < 1 || count <= 0 || static_cast<size_t>(start) > p.size()) return {};
    return Utf8(p.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

double NumberValue(std::string_view text) {
    return sql::LeadingNumber(text);
}

std::string DecimalText(double v) {
    return sql::FormatNumber(v);
}

int LabelCount(double v, int lowest, int highest, const std::string& what) {
    const double r = sql::RoundHalfEven(v, 0);
    // Written negated so a NaN, which fails both comparisons, also throws; 2.5 rounds to 2 and 3.5
    // to 4 before the check.
    if (!(r >= lowest && r <= highest)) throw LabelError(what);
    return static_cast<int>(r);
}

std::string ZplFieldText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are left alone, so a UTF-8 character passes unchanged and only
        // single-byte characters are blanked.
        if (c == '^' || c == '~' || u < 0x20 || u == 0x7f) c = ' ';
    }
    return out;
}

QByteArray PrinterBytes(std::string_view utf8) {
    return core::EncodeText(Wide(utf8), "Windows-1252");
}

bool FitsPrinterCodePage(std::string_view utf8) {
    const QString text = Wide(utf8);
    // The round trip gives back the same text only when encoding lost no character.
    return core::DecodeText(core::EncodeText(text, "Windows-1252"), "Windows-1252") == text;
}

namespace {

// The first line of at most `width` characters, ending at a blank where one
// is, and the rest after the blanks that follow it.
std::pair<std::u32string, std::u32string> BreakAtBlank(const std::u32string& p, size_t width) {
    if (p.size() <= width) return {p, {}};
    size_t cut = width;
    // A blank right after the width, or the last blank inside it.
    const size_t blank = p.rfind(U' ', width);
    // A blank at index 0 is ignored so the first line is never empty; a text with no usable blank
    // is cut hard at the width.
    if (blank != std::u32string::npos && blank > 0) cut = blank;
    std::u32string first = p.substr(0, cut);
    while (!first.empty() && first.back() == U' ') first.pop_back();
    size_t from = cut;
    while (from < p.size() && p[from] == U' ') ++from;
    // "abc def ghi" at width 5: the last blank at or before index 5 is index 3, so the first line
    // is "abc" and the rest, after its blanks, is "def ghi".
    return {first, p.substr(from)};
}

}  // namespace

TwoLines SplitAtBlank(std::string_view text, int width) {
    if (width <= 0) return {};
    const auto [first, rest] = BreakAtBlank(Points(text), static_cast<size_t>(width));
    // Only the second break's first part is kept, so "def ghi" at width 5 ends as "def" and "ghi"
    // is dropped.
    const auto second = BreakAtBlank(rest, static_cast<size_t>(width)).first;
    return {Utf8(first), Utf8(second)};
}

}  // namespace labels
