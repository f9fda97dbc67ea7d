// SQL Server's ROUND, CONVERT/CAST and run-time "+" for the SQLite runtime.

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/sql/DateText.h"
#include "core/sql/Rounding.h"
#include "core/sql/RuntimeText.h"
#include "core/sql/Trim.h"
#include "core/sql/sqlite/RuntimeFunctions.h"

namespace sql::runtime {

namespace {}  // namespace

// "[+-]digits" with blanks around; empty text reads 0 as in SQL Server.
bool ParseIntText(std::string_view s, long long& v, bool& overflow) {
    // overflow is cleared first so callers can test it after any true return; a false return means
    // the text is not a plain integer, and v is then left as it was.
    overflow = false;
    s = sql::TrimWhiteView(s);
    // Blank text reads as 0 here, so callers that must reject it, such as FnRound and DivOperand,
    // test the trimmed text for emptiness themselves.
    if (s.empty()) {
        v = 0;
        return true;
    }
    size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        ++i;
    }
    // A sign with no digits after it, such as "-", is not a number.
    if (i == s.size()) return false;
    unsigned long long acc = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        // The check runs before the multiply, because the multiply could wrap 64 bits. Reading
        // continues after overflow, so a later non-digit still makes the whole text invalid rather
        // than just too large.
        if (acc > (~0ULL - 9) / 10) overflow = true;
        acc = acc * 10 + static_cast<unsigned>(s[i] - '0');
    }
    // A negative may reach 2^63, one past the positive limit. "-9223372036854775808" gives acc =
    // 2^63 without overflow, and 0 - acc then wraps to the bit pattern of the smallest long long.
    if (acc > 9223372036854775807ULL + (neg ? 1 : 0)) overflow = true;
    // When overflow is set, v holds wrapped bits; every caller here tests overflow before using v.
    v = neg ? static_cast<long long>(0 - acc) : static_cast<long long>(acc);
    return true;
}

// A decimal number text: "[+-]d[.d]" (and an exponent when allowed).
bool ParseNumberText(std::string_view s, double& v, bool allowExponent, bool emptyIsZero) {
    s = sql::TrimWhiteView(s);
    // emptyIsZero decides whether blank text is 0 or a failure; v is 0 either way.
    if (s.empty()) {
        v = 0;
        return emptyIsZero;
    }
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    // digits counts both sides of the point, so "5." and ".5" pass while ".", "+" or "-." fail.
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    if (!digits) return false;
    // An exponent needs at least one digit, so "1e" and "1e+" fail; without allowExponent, "1e5"
    // fails outright.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        if (!allowExponent) return false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool expDigits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    // Any trailing character rejects the text. Because only this grammar reaches strtod, forms
    // strtod would take on its own, such as hex, "inf" or "nan", are refused.
    if (i != s.size()) return false;
    // Copied so strtod gets a terminated string; the view may point into a longer buffer.
    std::string text(s);
    v = std::strtod(text.c_str(), nullptr);
    // Text within the grammar can still overflow, as "1e999" gives infinity, and that counts as a
    // failure.
    return std::isfinite(v);
}

namespace {

using datetext::DateParts;
namespace rt = runtimetext;

// The length is passed, so SQLite copies exactly the message's bytes.
void ResultError(sqlite3_context* ctx, const std::string& msg) {
    sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

// Rounds as the whole program does (see core/sql/Rounding.h).
double RoundDecimal(double x, long long n, bool truncate) {
    return RoundHalfAwayFromZero(x, n, truncate);
}

// SQL Server writes a float's exponent with three digits: 1.23457e+006.
std::string ThreeDigitExponent(std::string s) {
    // e + 2 skips the 'e' and its sign. "1.23457e+06" pads "06" to "006"; an exponent already
    // three digits long is left alone.
    size_t e = s.find('e');
    if (e != std::string::npos && e + 2 < s.size()) {
        std::string digits = s.substr(e + 2);
        while (digits.size() < 3) digits.insert(digits.begin(), '0');
        s = s.substr(0, e + 2) + digits;
    }
    return s;
}

// A double as the decimal it is written as, m * 10^-k, when m fits 17 digits.
bool DecimalParts(double x, long long& m, int& k) {
    // to_chars with no precision writes the shortest fixed text that reads back as x. So 0.3 gives
    // "0.3": digits "03", k = 1, m = 3, where the binary value would need many more places.
    if (!std::isfinite(x)) return false;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    size_t point = s.find('.');
    std::string digits;
    k = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '.' || s[i] == '-') continue;
        digits += s[i];
        if (point != std::string_view::npos && i > point) ++k;
    }
    // Leading zeros are skipped before counting digits; 0.0001 gives digits "00001", k = 4, m = 1.
    // Zero, including -0.0, yields m = 0.
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        m = 0;
        return true;
    }
    // Beyond 17 significant digits or 18 places the caller falls back to double arithmetic; 1e20
    // has 21 digits and fails here.
    if (digits.size() - first > 17 || k > 18) return false;
    m = std::atoll(digits.c_str() + first);
    if (x < 0) m = -m;
    return true;
}

// ---------------------------------------------------------------------------
// round(x, n [, f])

void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // With any NULL argument nothing is set, and SQLite returns NULL.
    if (AnyNull(argc, argv)) return;
    long long n = 0;
    if (argc >= 2) {
        // Beyond a thousand places either way the result no longer changes;
        // bounding the count keeps the arithmetic on it from overflowing.
        n = ArgInt(argv[1]);
        if (n > 1000) n = 1000;
        if (n < -1000) n = -1000;
    }
    // Any nonzero third argument truncates toward zero instead of rounding.
    bool truncate = argc == 3 && sqlite3_value_double(argv[2]) != 0;

    long long iv = 0;
    bool isInt = false;
    double dv = 0;
    // Dispatch is on the storage class. Text goes through the parsers below, so '12.5' rounds as a
    // float.
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
            iv = sqlite3_value_int64(argv[0]);
            isInt = true;
            break;
        case SQLITE_FLOAT:
            dv = sqlite3_value_double(argv[0]);
            break;
        default: {
            std::string_view s = ArgText(argv[0]);
            bool overflow;
            // Integer text must be non-blank and fit 64 bits. Other text, including a too-long
            // digit string, is read as a float. Blank text then fails, since emptyIsZero is false.
            if (ParseIntText(s, iv, overflow) && !overflow && !sql::TrimWhiteView(s).empty()) {
                isInt = true;
            } else if (!ParseNumberText(s, dv, true, false)) {
                ResultError(ctx, "Error converting data type varchar to float.");
                return;
            }
        }
    }
    // An integer rounded to zero or more places is already exact.
    if (isInt) {
        if (n >= 0) {
            sqlite3_result_int64(ctx, iv);
            return;
        }
        // 10^19 would not fit a long long, so such counts give 0 without computing p.
        if (n <= -19) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        // p = 10^-n, at most 10^18 here.
        long long p = 1;
        for (long long k = 0; k < -n; ++k) p *= 10;
        // C++ % truncates toward zero, so r has iv's sign and base is iv with its low digits
        // zeroed. For iv = -1250 and n = -2: p = 100, r = -50, base = -1200.
        long long r = iv % p;
        long long base = iv - r;
        long long ar = r < 0 ? -r : r;
        // ar >= p - ar tests ar >= p/2 without dividing. With the numbers above, 50 >= 50, so step
        // = -100 and the result is -1300: half goes away from zero.
        if (!truncate && ar >= p - ar) {
            long long step = iv < 0 ? -p : p;
            long long out;
            // Rounding a value near the 64-bit limit up can overflow; the builtin reports that
            // instead of wrapping.
            if (__builtin_add_overflow(base, step, &out)) {
                ResultError(ctx,
                            "Arithmetic overflow error converting expression to data type int.");
                return;
            }
            base = out;
        }
        sqlite3_result_int64(ctx, base);
        return;
    }
    // Non-integer values, from the column or from text, all round through the shared helper.
    sqlite3_result_double(ctx, RoundDecimal(dv, n, truncate));
}

// A numeric or money result keeps its type for a CAST/CONVERT around it (as in
// CAST(CAST(x AS money) AS varchar) = "12.50") through SQLite's subtype of a
// function result, which lives only from one function to the next.
constexpr unsigned kNumericSubtype = 0x40;  // | scale
// Money is 0x80 alone. Numeric is 0x40 with its scale in the low six bits, read back with the
// masks 0xC0 and 0x3F in ConvertValue; 38, the largest scale ParseType accepts, fits in six bits.
constexpr unsigned kMoneySubtype = 0x80;

// ---------------------------------------------------------------------------
// Target types of CONVERT / CAST

struct TargetType {
    // Kinds group SQL Server types by how ConvertValue handles them. For example, datetime2 and
    // datetimeoffset share DateTime, and money and smallmoney share Money.
    enum Kind {
        Text,
        Int,
        Numeric,
        Money,
        Float,
        Bit,
        DateTime,
        SmallDateTime,
        Date,
        Time,
        Unknown
    };
    Kind kind = Unknown;
    std::string name;       // as SQL Server names it in messages: "int", "varchar"...
    bool pad = false;       // char/nchar: padded with blanks to the length
    bool unicode = false;   // nchar/nvarchar/ntext
    // 30 applies when a text type is named without a length, as in CAST(x AS varchar); sysname
    // changes it to 128.
    long long length = 30;  // text types; -1 for max
    int precision = 18, scale = 0;
    // Set only for Int kinds; Bit and the other kinds leave both at 0.
    long long minInt = 0, maxInt = 0;
    std::string error;  // why the type cannot be used, for an Unknown kind
};

TargetType ParseType(std::string_view raw) {
    // t starts as Unknown; only a recognised name below gives it a kind.
    TargetType t;
    std::string s;
    // Brackets are dropped and ASCII capitals lowered, so "[NVarChar](10)" becomes "nvarchar(10)".
    for (char c : raw) {
        if (c == '[' || c == ']') continue;
        s += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    std::string_view v = sql::TrimWhiteView(s);
    size_t i = 0;
    // The name is the leading run of letters, digits and underscores; the rest must be empty or a
    // parenthesised list.
    while (i < v.size() &&
           ((v[i] >= 'a' && v[i] <= 'z') || (v[i] >= '0' && v[i] <= '9') || v[i] == '_'))
        ++i;
    t.name = std::string(v.substr(0, i));
    // a malformed type is named whole in the error
    auto bad = [&v] {
        TargetType u;
        u.name = std::string(v);
        return u;
    };
    std::string_view rest = sql::TrimWhiteView(v.substr(i));
    long long args[2] = {0, 0};
    int nargs = 0;
    bool max = false;
    if (!rest.empty()) {
        // Text after the name that is not one "(...)" group, such as "int x", makes the type
        // malformed.
        if (rest.front() != '(' || rest.back() != ')') return bad();
        std::string_view inner = rest.substr(1, rest.size() - 2);
        size_t start = 0;
        // At most two comma-separated arguments are read, into args[0] and args[1].
        while (start <= inner.size() && nargs < 2) {
            size_t comma = inner.find(',', start);
            std::string_view a = sql::TrimWhiteView(inner.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (a == "max") {
                max = true;
            } else {
                bool of;
                // ParseIntText reads blank text as 0, so a.empty() is tested separately; that
                // rejects "varchar()" and "numeric(10,)". "max" fills a slot but leaves its value
                // 0.
                if (!ParseIntText(a, args[nargs], of) || a.empty() || of) return bad();
            }
            ++nargs;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    const std::string& n = t.name;
    if (n == "char" || n == "nchar" || n == "varchar" || n == "nvarchar" || n == "text" ||
        n == "ntext" || n == "sysname" || n == "character") {
        t.kind = TargetType::Text;
        t.pad = n == "char" || n == "nchar" || n == "character";
        t.unicode = n[0] == 'n' || n == "sysname";
        // A length of -1 means no limit: ConvertValue neither cuts nor pads such text.
        if (n == "text" || n == "ntext" || max) {
            t.length = -1;
        } else if (nargs == 1) {
            t.length = args[0];
            // varchar(0) or a negative length is malformed.
            if (t.length < 1) return bad();
            // SQL Server refuses longer texts outright (max excepted); a
            // length taken as given would pad up to gigabytes.
            const long long limit = t.unicode ? 4000 : 8000;
            if (t.length > limit) {
                // The returned type is Unknown with an empty name. ConvertValue reports this error
                // text instead of "not a defined system type".
                TargetType u;
                u.error = "The size (" + std::to_string(t.length) + ") given to the type '" + n +
                          "' exceeds the maximum allowed for any data type (" +
                          std::to_string(limit) + ").";
                return u;
            }
        } else if (n == "sysname") {
            t.length = 128;
        }
    } else if (n == "int" || n == "integer" || n == "bigint" || n == "smallint" || n == "tinyint") {
        t.kind = TargetType::Int;
        // "integer" is renamed so messages say "int", as the other int types already do.
        if (n == "integer") t.name = "int";
        if (n == "bigint") {
            t.minInt = -9223372036854775807LL - 1;
            t.maxInt = 9223372036854775807LL;
        } else if (n == "smallint") {
            t.minInt = -32768;
            t.maxInt = 32767;
        } else if (n == "tinyint") {
            t.minInt = 0;
            t.maxInt = 255;
        } else {
            t.minInt = -2147483648LL;
            t.maxInt = 2147483647LL;
        }
    } else if (n == "numeric" || n == "decimal" || n == "dec") {
        t.kind = TargetType::Numeric;
        t.name = n == "dec" ? "decimal" : n;
        if (nargs >= 1) t.precision = static_cast<int>(args[0]);
        t.scale = nargs >= 2 ? static_cast<int>(args[1]) : 0;
        // numeric(p, s) needs 1 <= p <= 38 and 0 <= s <= p. numeric(5,6) is malformed; numeric(10)
        // has scale 0.
        if (t.precision < 1 || t.precision > 38 || t.scale < 0 || t.scale > t.precision)
            return bad();
    } else if (n == "money" || n == "smallmoney") {
        t.kind = TargetType::Money;
        // Scale 4 makes FitsNumeric allow 10^15 for money and 10^6 for smallmoney.
        t.precision = n == "money" ? 19 : 10;
        t.scale = 4;
    } else if (n == "float" || n == "real" || n == "double") {
        t.kind = TargetType::Float;
    } else if (n == "bit") {
        t.kind = TargetType::Bit;
    } else if (n == "datetime" || n == "datetime2" || n == "datetimeoffset") {
        t.kind = TargetType::DateTime;
    } else if (n == "smalldatetime") {
        t.kind = TargetType::SmallDateTime;
    } else if (n == "date") {
        t.kind = TargetType::Date;
    } else if (n == "time") {
        t.kind = TargetType::Time;
    }
    return t;
}

// The destructor SQLite calls for the heap copy kept by TypeArg.
void TypeDestroy(void* p) {
    delete static_cast<TargetType*>(p);
}

// The parsed type of argument i, kept by SQLite while the argument is constant.
const TargetType* TypeArg(sqlite3_context* ctx, sqlite3_value** argv, int i, TargetType& local) {
    // A hit is the copy kept by an earlier row of the same statement, so the type text is parsed
    // once while the argument stays constant.
    auto* t = static_cast<TargetType*>(sqlite3_get_auxdata(ctx, i));
    if (t) return t;
    // On a miss the parse goes into the caller's local. SQLite may destroy the stored copy at once
    // when the argument is not constant, so the pointer returned is &local, valid only while the
    // caller's local lives.
    local = ParseType(ArgText(argv[i]));
    sqlite3_set_auxdata(ctx, i, new TargetType(local), TypeDestroy);
    return &local;
}

// ---------------------------------------------------------------------------
// Dates to text

bool FormatDateStyle(const DateParts& d, long long style, std::string& out) {
    char b[64];
    // month must be 1 to 12 to index the month names.
    const char* mon = datetext::kMonthAbbrev[d.month - 1];
    // The 12-hour clock shows hour 0 as 12 and hour 15 as 3.
    int h12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
    const char* ampm = d.hour < 12 ? "AM" : "PM";
    // Styles below 100 print two-digit years; the same style plus 100 prints four.
    int yy = d.year % 100;
    int n = -1;
    switch (style) {
        case 0:
        case 100:
            // %2d pads the day and hour with a blank rather than a zero, so a single-digit day or
            // hour takes two characters.
            n = std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d%s", mon, d.day, d.year, h12,
                              d.minute, ampm);
            break;
        case 1:
            n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.month, d.day, yy);
            break;
        case 101:
            n = std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.month, d.day, d.year);
            break;
        case 2:
            n = std::snprintf(b, sizeof b, "%02d.%02d.%02d", yy, d.month, d.day);
            break;
        case 102:
            n = std::snprintf(b, sizeof b, "%04d.%02d.%02d", d.year, d.month, d.day);
            break;
        case 3:
            n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.day, d.month, yy);
            break;
        case 103:
            n = std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.day, d.month, d.year);
            break;
        case 4:
            n = std::snprintf(b, sizeof b, "%02d.%02d.%02d", d.day, d.month, yy);
            break;
        case 104:
            n = std::snprintf(b, sizeof b, "%02d.%02d.%04d", d.day, d.month, d.year);
            break;
        case 5:
            n = std::snprintf(b, sizeof b, "%02d-%02d-%02d", d.day, d.month, yy);
            break;
        case 105:
            n = std::snprintf(b, sizeof b, "%02d-%02d-%04d", d.day, d.month, d.year);
            break;
        case 6:
            n = std::snprintf(b, sizeof b, "%02d %s %02d", d.day, mon, yy);
            break;
        case 106:
            n = std::snprintf(b, sizeof b, "%02d %s %04d", d.day, mon, d.year);
            break;
        case 7:
            n = std::snprintf(b, sizeof b, "%s %02d, %02d", mon, d.day, yy);
            break;
        case 107:
            n = std::snprintf(b, sizeof b, "%s %02d, %04d", mon, d.day, d.year);
            break;
        case 8:
        case 108:
        // Style 24 gives the same time-only text as 8 and 108.
        case 24:
            n = std::snprintf(b, sizeof b, "%02d:%02d:%02d", d.hour, d.minute, d.second);
            break;
        case 9:
        case 109:
            n = std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d:%02d:%03d%s", mon, d.day, d.year,
                              h12, d.minute, d.second, d.millis, ampm);
            break;
        case 10:
            n = std::snprintf(b, sizeof b, "%02d-%02d-%02d", d.month, d.day, yy);
            break;
        case 110:
            n = std::snprintf(b, sizeof b, "%02d-%02d-%04d", d.month, d.day, d.year);
            break;
        case 11:
            n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", yy, d.month, d.day);
            break;
        case 111:
            n = std::snprintf(b, sizeof b, "%04d/%02d/%02d", d.year, d.month, d.day);
            break;
        case 12:
            n = std::snprintf(b, sizeof b, "%02d%02d%02d", yy, d.month, d.day);
            break;
        case 112:
            n = std::snprintf(b, sizeof b, "%04d%02d%02d", d.year, d.month, d.day);
            break;
        case 13:
        case 113:
            n = std::snprintf(b, sizeof b, "%02d %s %04d %02d:%02d:%02d:%03d", d.day, mon, d.year,
                              d.hour, d.minute, d.second, d.millis);
            break;
        case 14:
        case 114:
            n = std::snprintf(b, sizeof b, "%02d:%02d:%02d:%03d", d.hour, d.minute, d.second,
                              d.millis);
            break;
        case 20:
        case 120:
            n = std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                              d.hour, d.minute, d.second);
            break;
        case 21:
        case 121:
        case 25:
            n = std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month,
                              d.day, d.hour, d.minute, d.second, d.millis);
            break;
        case 22:
            n = std::snprintf(b, sizeof b, "%02d/%02d/%02d %2d:%02d:%02d %s", d.month, d.day, yy,
                              h12, d.minute, d.second, ampm);
            break;
        case 23:
            n = std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
            break;
        case 126:
        // Styles 126 and 127 both give the ISO form with a 'T' and no fraction of a second.
        case 127:
            n = std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day,
                              d.hour, d.minute, d.second);
            break;
        // An unknown style returns false with out untouched; the caller turns that into SQL
        // Server's style error.
        default:
            return false;
    }
    // n is the length snprintf wrote; every format above fits the 64-byte buffer for in-range
    // parts.
    out.assign(b, static_cast<size_t>(n));
    return true;
}

// Day-first input styles of CONVERT(datetime, text, style).
datetext::Order InputOrder(long long style) {
    // Styles 3, 4, 5 and 103 to 105 read day before month; any other style, or none, reads month
    // first.
    switch (style) {
        case 3:
        case 4:
        case 5:
        case 103:
        case 104:
        case 105:
            return datetext::Order::DayFirst;
        default:
            return datetext::Order::MonthFirst;
    }
}

// ---------------------------------------------------------------------------
// CONVERT / CAST

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Used only in overflow messages: text and blob sources are both named "varchar".
const char* SourceTypeName(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER:
            return "int";
        case SQLITE_FLOAT:
            return "float";
        default:
            return "varchar";
    }
}

// Number of digits before the point that fit numeric(p, s).
bool FitsNumeric(double v, const TargetType& t) {
    // numeric(p, s) holds p - s whole digits. For numeric(5,2) the limit is 10^3, so 999.99 fits
    // and 1000 does not.
    double limit = std::pow(10.0, t.precision - t.scale);
    return std::fabs(v) < limit;
}

void ConvertValue(sqlite3_context* ctx, const TargetType& t, sqlite3_value* x, long long style,
                  bool haveStyle) {
    // The storage class decides which conversion path is taken below.
    const int type = sqlite3_value_type(x);
    // NULL converts to NULL before the type is checked, so even an undefined type name yields NULL
    // here.
    if (type == SQLITE_NULL) return;
    // ParseType's own error text, such as an oversized length, wins over the generic message.
    if (t.kind == TargetType::Unknown) {
        return ResultError(
            ctx, !t.error.empty() ? t.error : "Type " + t.name + " is not a defined system type.");
    }
    switch (t.kind) {
        case TargetType::Text: {
            std::string out;
            bool cut = true;  // texts are cut silently; numbers that do not fit are not
            bool numericSource = false;
            if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                std::string_view s = ArgText(x);
                // Text in the stored date form is formatted by style. CAST passes no style, so it
                // gets style 0.
                if (datetext::IsStored(s)) {
                    DateParts d = datetext::FromStored(s);
                    if (!FormatDateStyle(d, haveStyle ? style : 0, out)) {
                        return ResultError(ctx,
                                           std::to_string(style) +
                                               " is not a valid style number when converting from "
                                               "datetime to a character string.");
                    }
                } else {
                    out.assign(s);
                }
            } else if (type == SQLITE_INTEGER) {
                out = std::to_string(sqlite3_value_int64(x));
                cut = false;
            } else if (const unsigned sub = sqlite3_value_subtype(x);
                       sub == kMoneySubtype || (sub & 0xC0) == kNumericSubtype) {
                // Subtypes arrive only when the value comes straight from a bo_convert or bo_cast
                // result that set one. A stored numeric column has none and takes the float path
                // below.
                double v = sqlite3_value_double(x);
                char b[400];
                if (sub == kMoneySubtype) {
                    // money: two decimals (style 2: four), style 1 groups thousands
                    int places = haveStyle && style == 2 ? 4 : 2;
                    // The value is rounded half away from zero first, so snprintf's own rounding
                    // of a trailing 5 does not decide the last digit.
                    std::snprintf(b, sizeof b, "%.*f", places, RoundDecimal(v, places, false));
                    out = b;
                    if (haveStyle && style == 1) {
                        size_t point = out.find('.');
                        // Commas go in leftward from the point. "-1234567.50" has point = 8 and
                        // first = 1: the first insert goes at 5, the next at 2, giving
                        // "-1,234,567.50". The loop then stops because 2 is not above 4.
                        size_t first = out[0] == '-' ? 1 : 0;
                        for (size_t k = point; k > first + 3; k -= 3) out.insert(k - 3, ",");
                    }
                } else {
                    // A numeric prints exactly its scale's places, so 12.5 as numeric(5,2) becomes
                    // "12.50".
                    std::snprintf(b, sizeof b, "%.*f", static_cast<int>(sub & 0x3F), v);
                    out = b;
                }
                cut = false;
                numericSource = true;
            } else {
                double v = sqlite3_value_double(x);
                // Style 1 shows 8 significant digits, style 2 shows 16, and style 3 shows 17 via
                // %.17g, which may print without an exponent; ThreeDigitExponent changes only text
                // containing an 'e'.
                if (haveStyle && (style == 1 || style == 2 || style == 3)) {
                    char b[64];
                    int n = style == 1   ? std::snprintf(b, sizeof b, "%.7e", v)
                            : style == 2 ? std::snprintf(b, sizeof b, "%.15e", v)
                                         : std::snprintf(b, sizeof b, "%.17g", v);
                    out = ThreeDigitExponent(std::string(b, static_cast<size_t>(n)));
                } else {
                    out = FloatText(v);
                }
                cut = false;
            }
            // Only a bounded length (not -1) cuts, fails, or pads.
            if (t.length >= 0) {
                size_t chars = rt::CharCount(out);
                if (chars > static_cast<size_t>(t.length)) {
                    if (!cut) {
                        // an int or float too long for char/varchar shows "*";
                        // numeric and money, or any number for nchar/nvarchar, fail
                        if (t.unicode || numericSource) {
                            return ResultError(
                                ctx, std::string("Arithmetic overflow error converting ") +
                                         (numericSource ? "numeric" : "expression") +
                                         " to data type " + t.name + ".");
                        }
                        // The whole value becomes "*", which still fits any length of 1 or more.
                        out = "*";
                    } else {
                        out.resize(rt::ByteOffsetOfChar(out, static_cast<size_t>(t.length)));
                    }
                    chars = rt::CharCount(out);
                }
                // Padding uses the count taken after any cut, so char(5) of "ab" gains three
                // blanks.
                if (t.pad && chars < static_cast<size_t>(t.length))
                    out.append(t.length - chars, ' ');
            }
            return ResultText(ctx, out);
        }
        case TargetType::Int:
        case TargetType::Bit: {
            long long v = 0;
            if (type == SQLITE_INTEGER) {
                v = sqlite3_value_int64(x);
            } else if (type == SQLITE_FLOAT) {
                // Truncation is toward zero: 2.9 gives 2, -2.9 gives -2.
                double d = std::trunc(sqlite3_value_double(x));
                // The bound stays below 2^63, so the cast below is defined. NaN fails too, because
                // both comparisons are false.
                if (!(d >= -9.2e18 && d <= 9.2e18)) {
                    return ResultError(
                        ctx,
                        "Arithmetic overflow error converting float to data type " + t.name + ".");
                }
                v = static_cast<long long>(d);
            } else {
                std::string_view s = ArgText(x);
                bool overflow = false;
                // Only int targets read stored date text; for bit such text reaches ParseIntText
                // and fails as varchar.
                if (datetext::IsStored(s) && t.kind == TargetType::Int) {
                    // a date counts days since 1900-01-01, from noon on the next day
                    DateParts d = datetext::FromStored(s);
                    v = datetext::DayNumber(d.year, d.month, d.day) + (d.hour >= 12 ? 1 : 0);
                } else if (t.kind == TargetType::Bit &&
                           (sql::TrimWhiteView(s) == "true" || sql::TrimWhiteView(s) == "TRUE" ||
                            sql::TrimWhiteView(s) == "True")) {
                    // Only these three spellings of each word are read; other casings go through
                    // ParseIntText and fail.
                    v = 1;
                } else if (t.kind == TargetType::Bit &&
                           (sql::TrimWhiteView(s) == "false" || sql::TrimWhiteView(s) == "FALSE" ||
                            sql::TrimWhiteView(s) == "False")) {
                    v = 0;
                } else if (!ParseIntText(s, v, overflow)) {
                    // Text with a point, such as '1.5', is no integer and fails here instead of
                    // truncating like a float.
                    return ResultError(ctx, "Conversion failed when converting the varchar value " +
                                                Quoted(s) + " to data type " + t.name + ".");
                } else if (overflow ||
                           (t.kind == TargetType::Int && (v < t.minInt || v > t.maxInt))) {
                    // For bit only a 64-bit overflow fails; any other nonzero text becomes 1.
                    return ResultError(ctx, "The conversion of the varchar value " + Quoted(s) +
                                                " overflowed an " + t.name + " column.");
                }
            }
            if (t.kind == TargetType::Bit) {
                // Any nonzero value is 1, so -5 gives 1.
                sqlite3_result_int(ctx, v != 0 ? 1 : 0);
                return;
            }
            // Integer and float sources are range-checked here; text was checked above with SQL
            // Server's varchar wording.
            if (v < t.minInt || v > t.maxInt) {
                return ResultError(
                    ctx,
                    "Arithmetic overflow error converting expression to data type " + t.name + ".");
            }
            sqlite3_result_int64(ctx, v);
            return;
        }
        case TargetType::Numeric:
        case TargetType::Money:
        case TargetType::Float: {
            double v = 0;
            // All three kinds are computed as doubles; only the rounding, range check, and subtype
            // differ.
            if (type == SQLITE_INTEGER) {
                v = static_cast<double>(sqlite3_value_int64(x));
            } else if (type == SQLITE_FLOAT) {
                v = sqlite3_value_double(x);
            } else {
                std::string_view s = ArgText(x);
                std::string cleaned;
                // Every comma and dollar sign is removed wherever it stands, so '$1,234.56' and
                // '1,2,3' both parse, giving 1234.56 and 123.
                if (t.kind == TargetType::Money) {
                    // money takes a dollar sign and thousands separators: '$1,234.56'
                    for (char c : s) {
                        if (c != ',' && c != '$') cleaned += c;
                    }
                    s = cleaned;
                }
                // Only float accepts an exponent. Blank text is 0 for float and money but an error
                // for numeric.
                bool ok =
                    ParseNumberText(s, v, t.kind == TargetType::Float,
                                    t.kind == TargetType::Float || t.kind == TargetType::Money);
                if (!ok) {
                    if (t.kind == TargetType::Money) {
                        return ResultError(
                            ctx,
                            "Cannot convert a char value to money. The char value has incorrect "
                            "syntax.");
                    }
                    return ResultError(ctx,
                                       "Error converting data type varchar to " + t.name + ".");
                }
            }
            // The value is rounded to the type's scale before the range test. 999.995 as
            // numeric(5,2) rounds to 1000 and overflows.
            if (t.kind != TargetType::Float) {
                v = RoundDecimal(v, t.scale, false);
                if (!FitsNumeric(v, t)) {
                    return ResultError(ctx, std::string("Arithmetic overflow error converting ") +
                                                SourceTypeName(type) + " to data type " + t.name +
                                                ".");
                }
            }
            // The subtype is set after the double so it attaches to this result; float gets none
            // and is formatted as a plain float later.
            sqlite3_result_double(ctx, v);
            if (t.kind == TargetType::Money) {
                sqlite3_result_subtype(ctx, kMoneySubtype);
            } else if (t.kind == TargetType::Numeric) {
                sqlite3_result_subtype(ctx, kNumericSubtype | static_cast<unsigned>(t.scale));
            }
            return;
        }
        case TargetType::DateTime:
        case TargetType::SmallDateTime:
        case TargetType::Date:
        case TargetType::Time: {
            DateParts d;
            if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                std::string_view s = ArgText(x);
                if (datetext::IsStored(s)) {
                    d = datetext::FromStored(s);
                } else if (sql::TrimWhiteView(s).empty()) {
                    d = DateParts{};  // '' converts to 1900-01-01
                } else if (!datetext::Parse(
                               s, d, haveStyle ? InputOrder(style) : datetext::Order::MonthFirst)) {
                    // Text that is neither stored form, blank, nor parseable in the chosen
                    // day/month order fails with the shared date message.
                    return ResultError(ctx, kDateConversionError);
                }
            } else {
                char buf[19];
                // Non-text values go through ReadDateArg into the 19-byte stored form; any return
                // other than 1 is reported as overflow.
                if (ReadDateArg(x, buf) != 1) {
                    return ResultError(
                        ctx,
                        "Arithmetic overflow error converting expression to data type datetime.");
                }
                d = datetext::FromStored(std::string_view(buf, 19));
            }
            if (t.kind == TargetType::SmallDateTime) {
                // smalldatetime rounds to the minute and can still fail on range, which
                // ToSmallDateTime reports.
                if (!ToSmallDateTime(d)) return ResultError(ctx, kSmallDateTimeRangeError);
            } else if (t.kind == TargetType::Date) {
                // Date keeps the day and zeroes hour, minute and second.
                d.hour = d.minute = d.second = 0;
            } else if (t.kind == TargetType::Time) {
                // Time keeps the clock and moves it to the base day.
                d.year = 1900;
                d.month = 1;
                d.day = 1;
            }
            char buf[19];
            datetext::WriteStored(d, buf);
            // SQLITE_TRANSIENT makes SQLite copy the stack buffer before it goes out of scope.
            sqlite3_result_text(ctx, buf, 19, SQLITE_TRANSIENT);
            return;
        }
        // Unknown returned before the switch, so no kind reaches here.
        default:
            return;
    }
}

void FnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    TargetType local;
    const TargetType* t = TypeArg(ctx, argv, 0, local);
    // A NULL style counts as no style at all rather than as style 0 for the checks that use
    // haveStyle.
    bool haveStyle = argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    long long style = haveStyle ? sqlite3_value_int64(argv[2]) : 0;
    ConvertValue(ctx, *t, argv[1], style, haveStyle);
}

void FnCast(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TargetType local;
    // CAST(value AS type) passes the value first, so the type text, cached by argument index, is
    // argument 1 here.
    const TargetType* t = TypeArg(ctx, argv, 1, local);
    ConvertValue(ctx, *t, argv[0], 0, false);
}

// ---------------------------------------------------------------------------
// "+" with operand types known only at run time

void FnPlus(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    // Either operand NULL gives NULL, as in SQL Server arithmetic.
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return;
    bool texta = ta == SQLITE_TEXT || ta == SQLITE_BLOB;
    bool textb = tb == SQLITE_TEXT || tb == SQLITE_BLOB;
    // Two texts concatenate, even when one is in the stored date form.
    if (texta && textb) {
        std::string_view a = ArgText(argv[0]);
        std::string s(a);
        s += ArgText(argv[1]);
        return ResultText(ctx, s);
    }
    if (texta || textb) {
        sqlite3_value* text = texta ? argv[0] : argv[1];
        sqlite3_value* num = texta ? argv[1] : argv[0];
        std::string_view s = ArgText(text);
        if (datetext::IsStored(s)) {
            // a date plus a number of days
            DateParts d = datetext::FromStored(s);
            // The number counts days and may have a fraction: 1.5 adds 129600 seconds. Adding 0.5
            // before floor rounds to the nearest second.
            double days = sqlite3_value_double(num);
            double secs =
                std::floor(static_cast<double>(datetext::SecondNumber(d)) + days * 86400.0 + 0.5);
            DateParts r = datetext::FromSecondNumber(static_cast<std::int64_t>(secs));
            // Only the year is tested against the datetext limits; any year outside them fails.
            if (r.year < datetext::kMinYear || r.year > datetext::kMaxYear) {
                return ResultError(
                    ctx, "Arithmetic overflow error converting expression to data type datetime.");
            }
            char buf[19];
            datetext::WriteStored(r, buf);
            sqlite3_result_text(ctx, buf, 19, SQLITE_TRANSIENT);
            return;
        }
        // With an integer operand the text must be an integer too, so '1.5' + 1 fails instead of
        // giving 2.5.
        if (sqlite3_value_type(num) == SQLITE_INTEGER) {
            long long v;
            bool overflow;
            if (!ParseIntText(s, v, overflow) || overflow) {
                return ResultError(ctx, "Conversion failed when converting the varchar value " +
                                            Quoted(s) + " to data type int.");
            }
            long long out;
            // The GCC/Clang builtin returns true when the sum does not fit 64 bits.
            if (__builtin_add_overflow(v, sqlite3_value_int64(num), &out)) {
                return ResultError(
                    ctx, "Arithmetic overflow error converting expression to data type int.");
            }
            sqlite3_result_int64(ctx, out);
            return;
        }
        double v;
        // With a float operand the text may have a point or exponent; blank text fails.
        if (!ParseNumberText(s, v, true, false)) {
            return ResultError(ctx, "Error converting data type varchar to numeric.");
        }
        sqlite3_result_double(ctx, v + sqlite3_value_double(num));
        return;
    }
    // Two integers add with an overflow check instead of SQLite's switch to a double.
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        long long out;
        if (__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]),
                                   &out)) {
            return ResultError(
                ctx, "Arithmetic overflow error converting expression to data type bigint.");
        }
        sqlite3_result_int64(ctx, out);
        return;
    }
    // What remains has at least one float operand and no text, so the sum is a double.
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
}

// A division operand: a number, or a text that reads as one.
bool DivOperand(sqlite3_context* ctx, sqlite3_value* v, bool& isInt, long long& i, double& d) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            isInt = true;
            i = sqlite3_value_int64(v);
            return true;
        case SQLITE_FLOAT:
            isInt = false;
            d = sqlite3_value_double(v);
            return true;
        default: {
            std::string_view s = ArgText(v);
            bool overflow;
            // Blank text is refused here and again by ParseNumberText, so it errors. Integer text
            // in range stays an integer; '2.5', or digits past 64 bits, is read as a double.
            if (!sql::TrimWhiteView(s).empty() && ParseIntText(s, i, overflow) && !overflow) {
                isInt = true;
                return true;
            }
            if (ParseNumberText(s, d, true, false)) {
                isInt = false;
                return true;
            }
            // The error is set here, so Read only has to return false.
            ResultError(ctx, "Conversion failed when converting the varchar value " + Quoted(s) +
                                 " to data type int.");
            return false;
        }
    }
}

// The two operands of "/" or "%". False when the result is already set: NULL
// for a NULL operand, or the error for text that is no number or a zero
// divisor (SQLite answers NULL there, SQL Server fails).
struct DivOperands {
    // ia and ib say whether a and b or da and db hold each operand's value.
    bool ia = false, ib = false;
    long long a = 0, b = 0;
    double da = 0, db = 0;

    bool Read(sqlite3_context* ctx, sqlite3_value** argv) {
        if (AnyNull(2, argv)) return false;
        // The second operand is read only when the first succeeded, so at most one error is set.
        if (!DivOperand(ctx, argv[0], ia, a, da) || !DivOperand(ctx, argv[1], ib, b, db))
            return false;
        // A float divisor of 0.0 or -0.0 is zero too.
        if (ib ? b == 0 : db == 0) {
            ResultError(ctx, "Divide by zero error encountered.");
            return false;
        }
        return true;
    }
};

// "/": integers divide whole, truncating toward zero.
void FnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DivOperands o;
    if (!o.Read(ctx, argv)) return;
    // The bindings refer into o in member order, so a and b are the integer values and da and db
    // the doubles.
    const auto& [ia, ib, a, b, da, db] = o;
    if (ia && ib) {
        // The smallest long long divided by -1 is the only integer quotient that does not fit 64
        // bits.
        if (a == (-9223372036854775807LL - 1) && b == -1) {
            return ResultError(
                ctx, "Arithmetic overflow error converting expression to data type bigint.");
        }
        // C++ truncates toward zero: -7 / 2 gives -3.
        sqlite3_result_int64(ctx, a / b);
        return;
    }
    // With any double operand both sides become doubles, so 7 / 2.0 gives 3.5.
    sqlite3_result_double(ctx,
                          (ia ? static_cast<double>(a) : da) / (ib ? static_cast<double>(b) : db));
}

// "%" as SQL Server computes it: decimals keep their fraction (7.5 % 2 is
// 1.5, where SQLite makes both operands whole), the sign follows the
// dividend, a zero divisor is an error.
void FnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DivOperands o;
    if (!o.Read(ctx, argv)) return;
    const auto& [ia, ib, a, b, da, db] = o;
    if (ia && ib) {
        // a % -1 is 0 for every a, and answering directly avoids evaluating the smallest long long
        // % -1. C++ gives the dividend's sign: -7 % 3 is -1.
        sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
        return;
    }
    const double x = ia ? static_cast<double>(a) : da;
    const double y = ib ? static_cast<double>(b) : db;
    // on the decimals as written, so that 0.3 % 0.1 is 0, not 0.09999999999999998
    long long mx, my;
    int kx, ky;
    double r;
    // 7.5 % 2: mx = 75, kx = 1, my = 2, ky = 0. So k = 1, sx = 75, sy = 20, rem = 15 and r = 1.5.
    // 0.3 % 0.1 gives 3 % 1 = 0.
    if (DecimalParts(x, mx, kx) && DecimalParts(y, my, ky)) {
        const int k = kx > ky ? kx : ky;
        // At most 17 digits times 10^18 is below 10^35, within the 128 bits.
        __int128 sx = static_cast<__int128>(mx), sy = static_cast<__int128>(my);
        for (int i = kx; i < k; ++i) sx *= 10;
        for (int i = ky; i < k; ++i) sy *= 10;
        const __int128 rem = sx % sy;
        // Dividing by 10^k puts the remainder back at the operands' common scale.
        r = static_cast<double>(static_cast<long long>(rem)) / std::pow(10.0, k);
    } else {
        // fmod, used when either operand has too many digits, also takes the dividend's sign.
        r = std::fmod(x, y);
    }
    sqlite3_result_double(ctx, r);
}

}  // namespace

double RoundHalfAway(double x, long long places, bool truncate) {
    // Exported for other files; it rounds with the same helper as ROUND and CONVERT.
    return RoundDecimal(x, places, truncate);
}

bool ToSmallDateTime(DateParts& d) {
    // whole minutes: 30 seconds and more go up
    std::int64_t secs = datetext::SecondNumber(d);
    // For non-negative seconds, adding 30 before integer division rounds half up: 89 s gives 1
    // minute, 90 s gives 2.
    std::int64_t mins = (secs + 30) / 60;
    // Division truncates toward zero, so negatives use the mirrored form: -90 s gives -1 minute
    // and -91 s gives -2. Halves go toward the later minute on both sides.
    if (secs < 0) mins = -((-secs + 29) / 60);
    d = datetext::FromSecondNumber(mins * 60);
    // d already holds the rounded value when false is returned for a result outside the bounds
    // tested here.
    return !(d.year < 1900 || d.year > 2079 ||
             (d.year == 2079 && (d.month > 6 || (d.month == 6 && d.day > 6))));
}

std::string FloatText(double v) {
    // -0.0 equals 0, so it also prints "0", as does NaN.
    if (v == 0 || std::isnan(v)) return "0";
    char b[64];
    // Six significant digits: 0.1 gives "0.1", while 1234567 gives "1.23457e+06", padded below to
    // "1.23457e+006".
    int n = std::snprintf(b, sizeof b, "%.6g", v);
    return ThreeDigitExponent(std::string(b, static_cast<size_t>(n)));
}

std::string DateStyle0(const DateParts& d) {
    std::string out;
    // Style 0 is always a case of FormatDateStyle, so its result can be ignored.
    FormatDateStyle(d, 0, out);
    return out;
}

std::string ValueAsText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        // NULL gives an empty string, the same text as an empty value.
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return FloatText(sqlite3_value_double(v));
        default:
            return std::string(ArgText(v));
    }
}

int RegisterConvertFunctions(sqlite3* db) {
    const int pure = PureFlags();
#ifdef SQLITE_RESULT_SUBTYPE
    // SQLITE_SUBTYPE lets the functions read argument subtypes; SQLITE_RESULT_SUBTYPE, added when
    // the header defines it, declares that they set result subtypes.
    const int subtypes = SQLITE_SUBTYPE | SQLITE_RESULT_SUBTYPE;
#else
    const int subtypes = SQLITE_SUBTYPE;
#endif
    struct Def {
        const char* name;
        int nArg;
        ScalarFn fn;
        int flags;
    };
    // round is registered once for each argument count, all with FnRound, which tells them apart
    // by argc.
    const Def defs[] = {
        {"round", 1, Guarded<FnRound>, pure},
        {"round", 2, Guarded<FnRound>, pure},
        {"round", 3, Guarded<FnRound>, pure},
        {"bo_convert", 2, Guarded<FnConvert>, pure | subtypes},
        {"bo_convert", 3, Guarded<FnConvert>, pure | subtypes},
        {"bo_cast", 2, Guarded<FnCast>, pure | subtypes},
        {"bo_plus", 2, Guarded<FnPlus>, pure},
        {"bo_div", 2, Guarded<FnDiv>, pure},
        {"bo_mod", 2, Guarded<FnMod>, pure},
    };
    for (const Def& d : defs) {
        int rc = sqlite3_create_function_v2(db, d.name, d.nArg, d.flags, nullptr, d.fn, nullptr,
                                            nullptr, nullptr);
        // The first failure stops the loop; functions registered before it stay registered.
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace sql::runtime
