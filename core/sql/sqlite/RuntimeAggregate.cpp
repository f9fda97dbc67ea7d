// SUM and AVG as SQL Server computes them over decimal and money columns.
//
// Amounts are REAL in SQLite, and adding doubles drifts: 10.4 + 20.3 gives
// 30.700000000000003 where SQL Server's numeric sum is exactly 30.70, and a
// ROUND(SUM(...), 0) over many fractions can land on the wrong side of a half.
// Here each value counts as the decimal it is written as (10.4 is 104 tenths)
// and the decimals are added exactly as integers at a common scale; the
// result is the double nearest the exact sum. Integers alone give an integer
// (SQLite's sum; SQL Server's AVG of an int column is a whole number too).
// When the exact sum would not fit, the sum goes on as a compensated double.

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/sql/sqlite/RuntimeFunctions.h"

namespace sql::runtime {

namespace {

using i128 = __int128;

const i128 kLimit = static_cast<i128>(1000000000000000000LL) * 1000000000000000000LL;  // 1e36
constexpr int kMaxScale = 18;

i128 Pow10(int k) {
    i128 p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// The decimal a double is written as: m * 10^-k with the fewest places k.
bool Decompose(double x, long long& m, int& k) {
    static const double kPow[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    for (int s = 0; s <= 6; ++s) {
        const double scaled = x * kPow[s];
        if (std::fabs(scaled) >= 9007199254740992.0) break;  // 2^53
        if (scaled == std::floor(scaled) && scaled / kPow[s] == x) {
            m = static_cast<long long>(scaled);
            k = s;
            return true;
        }
    }
    // the shortest text that reads back as x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    size_t e = s.find('e');
    int exp = std::atoi(s.c_str() + e + 1);
    std::string digits;
    bool neg = false;
    for (size_t i = 0; i < e; ++i) {
        if (s[i] == '-')
            neg = true;
        else if (s[i] != '.')
            digits += s[i];
    }
    // value = 0.digits... * 10^(exp+1) = digits * 10^(exp + 1 - len)
    int places = static_cast<int>(digits.size()) - 1 - exp;
    if (places < 0) {
        if (static_cast<int>(digits.size()) - places > 18) return false;
        digits.append(static_cast<size_t>(-places), '0');
        places = 0;
    }
    if (places > kMaxScale || digits.size() > 18) return false;
    m = std::atoll(digits.c_str());
    if (neg) m = -m;
    k = places;
    return true;
}

// Lives in SQLite's aggregate context, which is zeroed memory aligned for 8
// bytes only: the 128-bit sum is kept as bytes and copied in and out.
struct Acc {
    long long count;
    bool anyReal;
    bool inexact;
    int scale;
    double sum, comp;                        // Neumaier's compensated sum, kept all along
    unsigned char exactBytes[sizeof(i128)];  // the exact sum times 10^scale

    i128 Exact() const {
        i128 v;
        std::memcpy(&v, exactBytes, sizeof v);
        return v;
    }
    void SetExact(i128 v) { std::memcpy(exactBytes, &v, sizeof v); }
};

void AddDouble(Acc& a, double v) {
    double t = a.sum + v;
    if (std::fabs(a.sum) >= std::fabs(v))
        a.comp += (a.sum - t) + v;
    else
        a.comp += (v - t) + a.sum;
    a.sum = t;
}

void Step(Acc& a, sqlite3_value* v, int sign) {
    int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL) return;
    a.count += sign;
    if (type == SQLITE_INTEGER) {
        long long i = sqlite3_value_int64(v);
        AddDouble(a, sign * static_cast<double>(i));
        if (!a.inexact) {
            i128 exact = a.Exact() + sign * static_cast<i128>(i) * Pow10(a.scale);
            a.SetExact(exact);
            if (exact > kLimit || exact < -kLimit) a.inexact = true;
        }
        return;
    }
    double d =
        type == SQLITE_FLOAT ? sqlite3_value_double(v) : 0.0;  // text that is no number counts 0
    a.anyReal = true;
    AddDouble(a, sign * d);
    if (a.inexact) return;
    long long m;
    int k;
    if (!std::isfinite(d) || !Decompose(d, m, k)) {
        a.inexact = true;
        return;
    }
    i128 exact = a.Exact();
    if (k > a.scale) {
        // more places: the exact sum is scaled up first, unless that would
        // take it past the limit (and the 128 bits)
        const i128 factor = Pow10(k - a.scale);
        if (exact > kLimit / factor || exact < -kLimit / factor) {
            a.inexact = true;
            return;
        }
        exact *= factor;
        a.scale = k;
    }
    exact += sign * static_cast<i128>(m) * Pow10(a.scale - k);
    a.SetExact(exact);
    if (exact > kLimit || exact < -kLimit) a.inexact = true;
}

// The double nearest exact / 10^scale.
double ExactValue(const Acc& a) {
    const i128 two53 = static_cast<i128>(1) << 53;
    const i128 exact = a.Exact();
    if (exact < two53 && exact > -two53 && a.scale <= 22) {
        return static_cast<double>(static_cast<long long>(exact)) /
               static_cast<double>(Pow10(a.scale));
    }
    i128 v = exact < 0 ? -exact : exact;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v > 0);
    std::string text = (exact < 0 ? "-" : "") + digits + "e-" + std::to_string(a.scale);
    return std::strtod(text.c_str(), nullptr);
}

void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* a = static_cast<Acc*>(sqlite3_aggregate_context(ctx, sizeof(Acc)));
    if (a) Step(*a, argv[0], 1);
}

void SumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* a = static_cast<Acc*>(sqlite3_aggregate_context(ctx, sizeof(Acc)));
    if (a) Step(*a, argv[0], -1);
}

// Whole-number results: the exact sum when it fits a 64-bit integer.
bool IntegerSum(const Acc& a, long long& out) {
    if (a.inexact) return false;
    i128 v = a.Exact() / Pow10(a.scale);
    if (v > static_cast<i128>(9223372036854775807LL) ||
        v < -static_cast<i128>(9223372036854775807LL) - 1)
        return false;
    out = static_cast<long long>(v);
    return true;
}

void SumValue(sqlite3_context* ctx) {
    auto* a = static_cast<Acc*>(sqlite3_aggregate_context(ctx, 0));
    if (!a || a->count == 0) return;  // NULL over no rows
    if (!a->anyReal) {
        long long v;
        if (IntegerSum(*a, v)) {
            sqlite3_result_int64(ctx, v);
        } else {
            sqlite3_result_error(
                ctx, "Arithmetic overflow error converting expression to data type bigint.", -1);
        }
        return;
    }
    sqlite3_result_double(ctx, a->inexact ? a->sum + a->comp : ExactValue(*a));
}

void AvgValue(sqlite3_context* ctx) {
    auto* a = static_cast<Acc*>(sqlite3_aggregate_context(ctx, 0));
    if (!a || a->count == 0) return;
    if (!a->anyReal) {
        long long v;
        if (IntegerSum(*a, v)) {
            sqlite3_result_int64(ctx, v / a->count);  // truncated, as SQL Server averages ints
        } else {
            sqlite3_result_double(ctx, (a->sum + a->comp) / static_cast<double>(a->count));
        }
        return;
    }
    double total = a->inexact ? a->sum + a->comp : ExactValue(*a);
    sqlite3_result_double(ctx, total / static_cast<double>(a->count));
}

}  // namespace

int RegisterAggregateFunctions(sqlite3* db) {
    const int flags = PureFlags();
    int rc = sqlite3_create_window_function(db, "sum", 1, flags, nullptr, Guarded<SumStep>,
                                            GuardedFinal<SumValue>, GuardedFinal<SumValue>,
                                            Guarded<SumInverse>, nullptr);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_create_window_function(db, "avg", 1, flags, nullptr, Guarded<SumStep>,
                                          GuardedFinal<AvgValue>, GuardedFinal<AvgValue>,
                                          Guarded<SumInverse>, nullptr);
}

}  // namespace sql::runtime
