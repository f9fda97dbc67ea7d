// SQL Server's text and number functions that SQLite lacks or computes
// differently: UPPER/LOWER of every letter (SQLite's change ASCII only),
// REPLACE under the case-insensitive collation, PATINDEX, SPACE, REPLICATE,
// STR, STUFF, REVERSE, DATALENGTH, ASCII, NCHAR, ISNUMERIC, CONCAT, and LOG
// (natural; SQLite's log(x) is base 10 and its log(b, x) takes the base first),
// POWER (the type of its first argument), SQUARE.

#include <sqlite3.h>

#include <QChar>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/sql/RuntimeText.h"
#include "core/sql/sqlite/RuntimeFunctions.h"

namespace sql::runtime {

namespace {

namespace rt = runtimetext;

// Text of an argument as SQL Server converts it (floats in style 0).
std::string TextOf(sqlite3_value* v) {
    return ValueAsText(v);
}

void Encode(char32_t c, std::string& out) {
    if (c >= 0xDC80 && c <= 0xDCFF) {  // a byte that was no UTF-8 stays as it was
        out += static_cast<char>(c - 0xDC00);
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <bool Upper>
void FnCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    std::string_view s = ArgText(argv[0]);
    std::string out;
    out.reserve(s.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = p + s.size();
    while (p < e) {
        if (*p < 0x80) {
            char c = static_cast<char>(*p++);
            if (Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (!Upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            out += c;
            continue;
        }
        char32_t c = rt::Decode(p, e);
        if (!(c >= 0xD800 && c <= 0xDFFF)) c = Upper ? QChar::toUpper(c) : QChar::toLower(c);
        Encode(c, out);
    }
    ResultText(ctx, out);
}

// Length in bytes of the characters of s from p that equal find ignoring
// case, or 0 when they do not.
size_t MatchCiAt(const unsigned char* p, const unsigned char* e, std::string_view find) {
    const unsigned char* f = reinterpret_cast<const unsigned char*>(find.data());
    const unsigned char* fe = f + find.size();
    const unsigned char* q = p;
    while (f < fe) {
        if (q >= e) return 0;
        if (rt::Fold(rt::Decode(f, fe)) != rt::Fold(rt::Decode(q, e))) return 0;
    }
    return static_cast<size_t>(q - p);
}

void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    std::string s = TextOf(argv[0]);
    std::string find = TextOf(argv[1]);
    std::string rep = TextOf(argv[2]);
    if (find.empty()) return ResultText(ctx, s);
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = p + s.size();
    while (p < e) {
        if (size_t n = MatchCiAt(p, e, find)) {
            out += rep;
            p += n;
            continue;
        }
        const unsigned char* start = p;
        rt::Decode(p, e);
        out.append(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    }
    ResultText(ctx, out);
}

// PATINDEX: the position of the first place where the pattern matches; a
// pattern that does not begin with % must match at the start.
void FnPatIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    std::string pattern = TextOf(argv[0]);
    std::string s = TextOf(argv[1]);
    size_t lead = 0;
    while (lead < pattern.size() && pattern[lead] == '%') ++lead;
    rt::LikePattern rest(std::string_view(pattern).substr(lead), 0);
    std::string_view sv(s);
    size_t count = rt::CharCount(sv);
    size_t last = lead > 0 ? count : 0;
    for (size_t i = 0; i <= last; ++i) {
        if (rest.Matches(sv.substr(rt::ByteOffsetOfChar(sv, i)))) {
            sqlite3_result_int64(ctx, static_cast<long long>(i + 1));
            return;
        }
    }
    sqlite3_result_int64(ctx, 0);
}

constexpr long long kMaxText = 100000000;

void FnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    long long n = ArgInt(argv[0]);
    if (n < 0) return;
    if (n > 8000) n = 8000;
    ResultText(ctx, std::string(static_cast<size_t>(n), ' '));
}

void FnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    long long n = ArgInt(argv[1]);
    if (n < 0) return;
    std::string s = TextOf(argv[0]);
    // An empty text repeated is empty, however often; compare by division so
    // that a huge count cannot overflow the size.
    if (s.empty()) return ResultText(ctx, s);
    if (n > kMaxText / static_cast<long long>(s.size())) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (long long i = 0; i < n; ++i) out += s;
    ResultText(ctx, out);
}

// STR(x [, length [, decimals]]): right-aligned in `length` (10) characters
// with `decimals` (0) places, halves away from zero; asterisks when it does
// not fit.
void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    double x = sqlite3_value_double(argv[0]);
    long long len = argc >= 2 ? ArgInt(argv[1]) : 10;
    long long dec = argc >= 3 ? ArgInt(argv[2]) : 0;
    if (len <= 0 || len > 8000 || dec < 0) return;
    if (dec > 16) dec = 16;
    auto rounded = [x](long long places) {
        double r = RoundHalfAway(x, places, false);
        return r == 0 ? 0.0 : r;  // no "-0"
    };
    char b[400];
    int n = std::snprintf(b, sizeof b, "%.*f", static_cast<int>(dec), rounded(dec));
    std::string s(b, n > 0 ? static_cast<size_t>(n) : 0);
    if (static_cast<long long>(s.size()) > len) {
        // fewer decimals when that makes it fit, else asterisks
        size_t point = s.find('.');
        if (point != std::string::npos && static_cast<long long>(point) <= len) {
            long long keep = len - static_cast<long long>(point) - 1;
            if (keep < 0) keep = 0;
            n = std::snprintf(b, sizeof b, "%.*f", static_cast<int>(keep), rounded(keep));
            s.assign(b, static_cast<size_t>(n));
        }
        if (static_cast<long long>(s.size()) > len) s.assign(static_cast<size_t>(len), '*');
    }
    if (static_cast<long long>(s.size()) < len)
        s.insert(0, static_cast<size_t>(len) - s.size(), ' ');
    ResultText(ctx, s);
}

// STUFF(s, start, length, insert): NULL when start is outside s or length
// is negative.
void FnStuff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(3, argv)) return;
    std::string s = TextOf(argv[0]);
    long long start = ArgInt(argv[1]);
    long long len = ArgInt(argv[2]);
    long long count = static_cast<long long>(rt::CharCount(s));
    if (start < 1 || start > count || len < 0) return;
    size_t from = rt::ByteOffsetOfChar(s, static_cast<size_t>(start - 1));
    // the characters left after start bound the length (len may be huge)
    size_t to = rt::ByteOffsetOfChar(
        s, static_cast<size_t>(start - 1 + std::min(len, count - (start - 1))));
    std::string out = s.substr(0, from);
    if (sqlite3_value_type(argv[3]) != SQLITE_NULL) out += TextOf(argv[3]);
    out += s.substr(to);
    ResultText(ctx, out);
}

void FnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    std::string s = TextOf(argv[0]);
    std::string out;
    out.reserve(s.size());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = b + s.size();
    // collect character boundaries, then copy them back to front
    std::basic_string<size_t> starts;
    for (const unsigned char* p = b; p < e;) {
        starts.push_back(static_cast<size_t>(p - b));
        rt::Decode(p, e);
    }
    size_t end = s.size();
    for (size_t k = starts.size(); k-- > 0;) {
        out.append(s, starts[k], end - starts[k]);
        end = starts[k];
    }
    ResultText(ctx, out);
}

// DATALENGTH: bytes as SQL Server stores the value (varchar text one byte a
// character, int 4, bigint and float 8).
void FnDataLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER: {
            long long v = sqlite3_value_int64(argv[0]);
            sqlite3_result_int(ctx, v >= -2147483648LL && v <= 2147483647LL ? 4 : 8);
            return;
        }
        case SQLITE_FLOAT:
            sqlite3_result_int(ctx, 8);
            return;
        case SQLITE_BLOB:
            sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
            return;
        default:
            sqlite3_result_int64(ctx, static_cast<long long>(rt::CharCount(ArgText(argv[0]))));
    }
}

void FnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    std::string s = TextOf(argv[0]);
    if (s.empty()) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    char32_t c = rt::Decode(p, p + s.size());
    if (c >= 0xDC80 && c <= 0xDCFF) c -= 0xDC00;
    sqlite3_result_int(ctx, c < 256 ? static_cast<int>(c) : '?');
}

void FnNChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    long long n = ArgInt(argv[0]);
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return;
    std::string out;
    Encode(static_cast<char32_t>(n), out);
    ResultText(ctx, out);
}

// ISNUMERIC: 1 for what SQL Server would convert to some numeric type,
// including its oddities ('.', '+', '$' alone, thousands commas, 1d5).
void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_int(ctx, 1);
    std::string_view s = ArgText(argv[0]);
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    if (b == e) return sqlite3_result_int(ctx, 0);
    size_t i = b;
    if (i < e && s[i] == '$') ++i;
    if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
    if (i < e && s[i] == '$') ++i;
    while (i < e && ((s[i] >= '0' && s[i] <= '9') || s[i] == ',')) ++i;
    if (i < e && s[i] == '.') {
        ++i;
        while (i < e && s[i] >= '0' && s[i] <= '9') ++i;
    }
    if (i < e && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        ++i;
        if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
        size_t digits = i;
        while (i < e && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == digits) return sqlite3_result_int(ctx, 0);
    }
    sqlite3_result_int(ctx, i == e ? 1 : 0);
}

// CONCAT: NULL counts as an empty text.
void FnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) out += TextOf(argv[i]);
    }
    ResultText(ctx, out);
}

void InvalidFloat(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "An invalid floating point operation occurred.", -1);
}

// LOG(x [, base]): natural logarithm, or to the base given second.
void FnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    double x = sqlite3_value_double(argv[0]);
    if (!(x > 0)) return InvalidFloat(ctx);
    if (argc == 1) return sqlite3_result_double(ctx, std::log(x));
    double base = sqlite3_value_double(argv[1]);
    if (!(base > 0) || base == 1) return InvalidFloat(ctx);
    sqlite3_result_double(ctx, std::log(x) / std::log(base));
}

// POWER(x, y) has the type of x: POWER(2, -1) is 0, POWER(2.0, -1) is 0.5.
void FnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    double x = sqlite3_value_double(argv[0]);
    double y = sqlite3_value_double(argv[1]);
    double r = std::pow(x, y);
    if (!std::isfinite(r)) return InvalidFloat(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        if (!(r > -9.2e18 && r < 9.2e18)) {
            return sqlite3_result_error(
                ctx, "Arithmetic overflow error converting expression to data type int.", -1);
        }
        // an exact integer power may come out a hair below the whole number
        double nearest = std::nearbyint(r);
        if (std::fabs(r - nearest) < 1e-9 * std::max(1.0, std::fabs(r))) r = nearest;
        return sqlite3_result_int64(ctx, static_cast<long long>(std::trunc(r)));
    }
    sqlite3_result_double(ctx, r);
}

void FnSquare(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    double x = sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, x * x);
}

}  // namespace

int RegisterStringFunctions(sqlite3* db) {
    const int pure = PureFlags();
    struct Def {
        const char* name;
        int nArg;
        ScalarFn fn;
    };
    const Def defs[] = {
        {"upper", 1, Guarded<FnCase<true>>},
        {"lower", 1, Guarded<FnCase<false>>},
        {"replace", 3, Guarded<FnReplace>},
        {"patindex", 2, Guarded<FnPatIndex>},
        {"space", 1, Guarded<FnSpace>},
        {"replicate", 2, Guarded<FnReplicate>},
        {"str", 1, Guarded<FnStr>},
        {"str", 2, Guarded<FnStr>},
        {"str", 3, Guarded<FnStr>},
        {"stuff", 4, Guarded<FnStuff>},
        {"reverse", 1, Guarded<FnReverse>},
        {"datalength", 1, Guarded<FnDataLength>},
        {"ascii", 1, Guarded<FnAscii>},
        {"nchar", 1, Guarded<FnNChar>},
        {"isnumeric", 1, Guarded<FnIsNumeric>},
        {"concat", -1, Guarded<FnConcat>},
        {"log", 1, Guarded<FnLog>},
        {"log", 2, Guarded<FnLog>},
        {"power", 2, Guarded<FnPower>},
        {"square", 1, Guarded<FnSquare>},
    };
    for (const Def& d : defs) {
        int rc = sqlite3_create_function_v2(db, d.name, d.nArg, pure, nullptr, d.fn, nullptr,
                                            nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace sql::runtime
