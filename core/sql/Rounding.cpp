#include "core/sql/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sql {

namespace {

// The digits and point of a decimal text "d.ddde±x" (as printf's %e or
// to_chars' scientific form write it), zeros trimmed.
Decimal FromScientific(const char* s, bool negative) {
    Decimal d;
    d.negative = negative;
    const char* e = std::strchr(s, 'e');
    const int exp = std::atoi(e + 1);
    for (const char* p = s; p < e; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    d.point = exp + 1 - static_cast<int>(lead);
    if (d.digits.empty()) d.point = 0;
    return d;
}

// How many doubles lie between two positive finite doubles.
std::uint64_t UnitsApart(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? x - y : y - x;
}

double ValueOf(const std::string& mantissa, long long exp10, bool negative) {
    const std::string t = mantissa + "e" + std::to_string(exp10);
    const double r = std::strtod(t.c_str(), nullptr);
    return negative ? -r : r;
}

enum class Mode { HalfEven, HalfAway, Truncate };

// Whether dropping the digits from `keep` on rounds the kept ones up.
bool RoundsUp(const std::string& digits, long long keep, Mode mode, bool lastKeptOdd) {
    if (mode == Mode::Truncate || keep >= static_cast<long long>(digits.size())) return false;
    if (keep < 0) return false;  // the first dropped digit is a leading zero
    const char first = digits[static_cast<size_t>(keep)];
    if (first != '5') return first > '5';
    if (mode == Mode::HalfAway) return true;
    // digits carry no trailing zeros: a digit after the 5 makes it above half
    if (keep + 1 < static_cast<long long>(digits.size())) return true;
    return lastKeptOdd;
}

double Round(double x, long long places, Mode mode) {
    if (!std::isfinite(x) || x == 0) return x;
    if (places > 30) return x;
    // Fast path: scaled by 10^places the value stays below 10^10, so the
    // product is off by far less than 0.001 from the decimal it stands for;
    // when its fraction is not near the point where the result changes (a
    // half when rounding, a whole when truncating) that decision is the
    // decimal one, and m / 10^places is the double nearest to the result.
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                    1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    if (places >= 0 && places <= 12) {
        const double p = kPow10[places];
        const double sc = std::fabs(x) * p;
        if (sc < 1.0e10) {
            const double fl = std::floor(sc);
            const double frac = sc - fl;
            const bool clear = mode == Mode::Truncate ? (frac > 1e-3 && frac < 1 - 1e-3)
                                                      : std::fabs(frac - 0.5) > 1e-3;
            if (clear) {
                const double m = (mode != Mode::Truncate && frac > 0.5) ? fl + 1 : fl;
                if (m == 0) return 0.0;
                return std::copysign(m / p, x);
            }
        }
    }
    const Decimal d = DecimalOf(x);
    const long long keep = d.point + places;  // digits kept before the rounding point
    if (keep >= static_cast<long long>(d.digits.size())) {
        // nothing to round: the value is its decimal
        return ValueOf("0." + d.digits, d.point, d.negative);
    }
    std::string kept = keep > 0 ? d.digits.substr(0, static_cast<size_t>(keep)) : std::string();
    const bool odd = !kept.empty() && (kept.back() - '0') % 2 == 1;
    if (RoundsUp(d.digits, keep, mode, odd)) {
        // add one to the kept digits
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++kept[static_cast<size_t>(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    if (kept.find_first_not_of('0') == std::string::npos) return 0.0;
    return ValueOf(kept, -places, d.negative);
}

}  // namespace

Decimal DecimalOf(double x) {
    if (!std::isfinite(x) || x == 0) return {};
    const bool negative = x < 0;
    const double a = std::fabs(x);
    // Fifteen significant digits as "%.14e" writes them, and back, without
    // printf's and strtod's machinery: a list of numbers formats each one.
    char fifteen[40];
    char* const at =
        std::to_chars(fifteen, fifteen + sizeof fifteen - 1, a, std::chars_format::scientific, 14)
            .ptr;
    *at = '\0';
    double near = 0;
    std::from_chars(fifteen, at, near);
    // Fifteen digits reach the ten-thousandths (the money columns' scale)
    // up to eleven digits before the point.
    const int before = std::atoi(std::strchr(fifteen, 'e') + 1) + 1;
    if (before <= 11 || UnitsApart(near, a) <= 2) return FromScientific(fifteen, negative);
    char shortest[40];
    const auto end =
        std::to_chars(shortest, shortest + sizeof shortest - 1, a, std::chars_format::scientific)
            .ptr;
    *end = '\0';
    return FromScientific(shortest, negative);
}

double DecimalValue(double x) {
    if (!std::isfinite(x) || x == 0) return x;
    const Decimal d = DecimalOf(x);
    return ValueOf("0." + d.digits, d.point, d.negative);
}

double RoundHalfEven(double x, long long places) {
    return Round(x, places, Mode::HalfEven);
}

double RoundHalfAwayFromZero(double x, long long places, bool truncate) {
    return Round(x, places, truncate ? Mode::Truncate : Mode::HalfAway);
}

}  // namespace sql
