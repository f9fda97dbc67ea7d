#include "core/sql/Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sql {

double RoundHalfAwayFromZero(double x, long long n, bool truncate) {
    if (!std::isfinite(x) || x == 0) return x;
    if (n > 30) return x;
    // Fast path: scaled by 10^n the value stays below 10^10, so the product
    // is off by far less than 0.001 from the fifteen-digit decimal value; when
    // its fraction is not near the point where the result changes (a half
    // when rounding, a whole when truncating) that decision is the decimal
    // one, and m / 10^n is the double nearest to the decimal result, as the
    // exact path gives.
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                    1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    if (n >= 0 && n <= 12) {
        const double p = kPow10[n];
        const double sc = std::fabs(x) * p;
        if (sc < 1.0e10) {
            const double fl = std::floor(sc);
            const double frac = sc - fl;
            const bool clear =
                truncate ? (frac > 1e-3 && frac < 1 - 1e-3) : std::fabs(frac - 0.5) > 1e-3;
            if (clear) {
                const double m = (!truncate && frac > 0.5) ? fl + 1 : fl;
                if (m == 0) return 0.0;
                return std::copysign(m / p, x);
            }
        }
    }
    // The fifteen significant digits and the exponent of the first.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    const std::string s = buf;
    const std::size_t e = s.find('e');
    const int exp = std::atoi(s.c_str() + e + 1);
    char digits[32];
    int nd = 0;
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits[nd++] = s[i];
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    const long long keep = exp + n + 1;  // digits kept before the rounding point
    if (keep >= nd) {
        // nothing to round: the value is its fifteen-digit decimal
        const double r = std::strtod(buf, nullptr);
        return x < 0 ? -r : r;
    }
    if (keep < 0) return 0.0;
    unsigned long long mant = 0;
    for (long long i = 0; i < keep; ++i) mant = mant * 10 + static_cast<unsigned>(digits[i] - '0');
    if (!truncate && digits[keep] >= '5') ++mant;
    if (mant == 0) return 0.0;
    const std::string t = std::to_string(mant) + "e" + std::to_string(exp - keep + 1);
    const double r = std::strtod(t.c_str(), nullptr);
    return x < 0 ? -r : r;
}

}  // namespace sql
