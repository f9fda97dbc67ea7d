/*
 * Registers the collations, scalar functions and temporary catalog views that let translated
 * queries behave as the SqlServer runtime expects on an SQLite connection, then adds the function
 * groups from RuntimeFunctions. Dates travel as 19-character stored texts: ReadDate and TextAsDate
 * turn numbers, stored texts, blank texts and parsed texts into DateParts, the date functions
 * compute on those, and ResultDate writes the stored form back. The BO_DATE collation orders texts
 * by the moment they stand for and puts texts that are no date after all dates. Catalog lookups
 * read main and then temp sqlite_master and identify an object by its stored name.
 * InstallSqlServerRuntime must run on a connection before any query uses these names, and it
 * throws DbError at the first registration that fails.
 */
#include "core/sql/sqlite/SqlServerRuntime.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "core/sql/Clock.h"
#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/RuntimeText.h"
#include "core/sql/sqlite/RuntimeFunctions.h"

namespace sql {

namespace runtime {

// Flags for functions whose result depends only on their arguments. DETERMINISTIC lets SQLite use
// them in index expressions and evaluate a constant call once. INNOCUOUS lets views, triggers and
// indexes call them while the connection's trusted_schema setting is off.
int PureFlags() {
    return SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
}

}  // namespace runtime

namespace {

using datetext::DateParts;
namespace rt = runtimetext;

using runtime::AnyNull;
using runtime::ArgInt;
using runtime::ArgText;
using runtime::Guarded;
using runtime::ResultText;

// ---------------------------------------------------------------------------
// Collations

int CollateCi(void*, int na, const void* a, int nb, const void* b) {
    // SQLite passes each text with its byte length and no terminator, so the lengths must travel
    // with the pointers.
    return rt::CompareCi(a, na, b, nb);
}

// An empty text counts as blank, so TextAsDate reads '' as the default date.
bool IsBlank(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// Reads a text in a date context: SQL Server converts an empty or blank text
// to 1900-01-01 there (CAST('' AS datetime)), though ISDATE('') is 0.
bool TextAsDate(std::string_view s, DateParts& d) {
    // The stored form is tested first so that the most common input skips the general parser.
    if (datetext::IsStored(s)) {
        d = datetext::FromStored(s);
        return true;
    }
    if (IsBlank(s)) {
        d = DateParts{};
        return true;
    }
    return datetext::Parse(s, d);
}

// Seconds since 1900 for a text that reads as a date; false otherwise.
bool DateKey(const void* p, int n, std::int64_t& key) {
    // n is the byte length SQLite gives the collation, and the text is not NUL-terminated.
    DateParts d;
    if (!TextAsDate(std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)), d))
        return false;
    key = datetext::SecondNumber(d);
    return true;
}

// Equal prefixes order the shorter text first, so "ab" sorts before "abc".
int CompareBytes(const void* a, int na, const void* b, int nb) {
    int r = std::memcmp(a, b, static_cast<size_t>(na < nb ? na : nb));
    if (r != 0) return r;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// Whether the search key of an index descent is a stored date. SQLite hands
// the collation the key it searches for as its second text, the same for
// every entry met on the way down: the last one found stored is remembered.
bool StoredSearchKey(const char* p) {
    // Caller guarantees at least 19 readable bytes at p, because CollateDate calls this only when
    // both lengths are 19. The cache is thread_local, so connections on different threads never
    // share it.
    thread_local char last[19];
    thread_local bool have = false;
    // A key equal to the remembered one was already checked, which saves repeating IsStored on
    // every comparison of one descent.
    if (have && std::memcmp(last, p, 19) == 0) return true;
    if (!datetext::IsStored(std::string_view(p, 19))) return false;
    std::memcpy(last, p, 19);
    have = true;
    return true;
}

// Dates in any accepted form compare by the moment they stand for; texts that
// are no date come after every date, ordered by their bytes.
int CollateDate(void*, int na, const void* a, int nb, const void* b) {
    // the same text is the same date, whatever it reads as (index entries
    // of one day meet often)
    if (na == nb && std::memcmp(a, b, static_cast<size_t>(na)) == 0) return 0;
    // two stored dates order as their characters do
    if (na == 19 && nb == 19 &&
        datetext::IsStored(std::string_view(static_cast<const char*>(a), 19)) &&
        StoredSearchKey(static_cast<const char*>(b)))
        return std::memcmp(a, b, 19);
    // Otherwise each side is read as a date, in any accepted form or blank, and turned into
    // seconds. For example, '2011-07-04' and 'Jul 4 2011' compare equal if both parse to the same
    // moment.
    std::int64_t ka = 0, kb = 0;
    bool da = DateKey(a, na, ka), db = DateKey(b, nb, kb);
    if (da && db) return ka < kb ? -1 : (ka > kb ? 1 : 0);
    // A date against a text that is no date: the date sorts first, so 'abc' comes after any date.
    if (da) return -1;
    if (db) return 1;
    return CompareBytes(a, na, b, nb);
}

// ---------------------------------------------------------------------------
// LIKE

void LikeDestroy(void* p) {
    // Destructor handed to sqlite3_set_auxdata. SQLite calls it when it drops the cached pattern.
    delete static_cast<rt::LikePattern*>(p);
}

void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite calls like(pattern, text[, escape]) for "text LIKE pattern", so argv[0] is the
    // pattern and argv[1] the tested text.
    if (AnyNull(argc, argv)) return;  // NULL in, NULL out
    char32_t escape = 0;
    if (argc == 3) {
        std::string_view e = ArgText(argv[2]);
        // CharCount counts code points, so a multibyte escape character is accepted, while an
        // empty escape or one of two characters raises the error.
        if (rt::CharCount(e) != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        const unsigned char* p = reinterpret_cast<const unsigned char*>(e.data());
        escape = rt::Decode(p, p + e.size());
    }
    // a float is tested as SQL Server writes it ("12", not SQLite's "12.0")
    std::string floatText;
    std::string_view text;
    // Only floats are rewritten. Integers and texts are tested in their own text form.
    if (sqlite3_value_type(argv[1]) == SQLITE_FLOAT) {
        floatText = runtime::FloatText(sqlite3_value_double(argv[1]));
        text = floatText;
    } else {
        text = ArgText(argv[1]);
    }
    // The compiled pattern is kept with argument 0; an escape that changes
    // from row to row (a column) needs the pattern compiled again.
    auto* pattern = static_cast<rt::LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    // A cached pattern built with a different escape is ignored, and a new one replaces it below.
    if (pattern && pattern->Escape() != escape) pattern = nullptr;
    if (!pattern) {
        pattern = new rt::LikePattern(ArgText(argv[0]), escape);
        // SQLite keeps the compiled pattern while argument 0 stays the same
        // (a literal), or destroys it at once.
        sqlite3_set_auxdata(ctx, 0, pattern, LikeDestroy);
        // Read back because SQLite may already have destroyed the pattern inside
        // sqlite3_set_auxdata, leaving the local pointer dangling.
        pattern = static_cast<rt::LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        // No cache was kept, so a stack pattern serves this one row and is freed at return.
        if (!pattern) {
            rt::LikePattern once(ArgText(argv[0]), escape);
            sqlite3_result_int(ctx, once.Matches(text) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, pattern->Matches(text) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Dates

bool ReadDate(sqlite3_value* v, DateParts& d, bool& isNull) {
    // Cleared first so that any failure other than SQL NULL is reported as a conversion error.
    isNull = false;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            isNull = true;
            return false;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            // A number is a count of days since 1900-01-01, as SQL Server reads it.
            double days = sqlite3_value_double(v);
            double secs = std::floor(days * 86400.0 + 0.5);
            // Bounds are checked before the cast to int64, which would be undefined for huge
            // values. A NaN fails both comparisons and is rejected.
            if (!(secs > -6.0e12 && secs < 3.0e11)) return false;
            d = datetext::FromSecondNumber(static_cast<std::int64_t>(secs));
            // The second count may land outside the years the stored form allows, so the year is
            // checked after the conversion.
            return d.year >= datetext::kMinYear && d.year <= datetext::kMaxYear;
        }
        default:
            return TextAsDate(ArgText(v), d);
    }
}

// Reads a date argument or sets the result (NULL, or the conversion error).
bool DateArgOrResult(sqlite3_context* ctx, sqlite3_value* v, DateParts& d) {
    bool isNull;
    if (ReadDate(v, d, isNull)) return true;
    // A SQL NULL leaves the result unset, which SQLite returns as NULL. Any other unreadable value
    // raises the conversion error.
    if (!isNull) sqlite3_result_error(ctx, runtime::kDateConversionError, -1);
    return false;
}

void ResultDate(sqlite3_context* ctx, const DateParts& d) {
    // Exactly 19 bytes with no terminator, so the length is passed explicitly. SQLITE_TRANSIENT
    // makes SQLite copy the stack buffer before it goes out of scope.
    char buf[19];
    datetext::WriteStored(d, buf);
    sqlite3_result_text(ctx, buf, 19, SQLITE_TRANSIENT);
}

void FnBoDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A text already in stored form is returned as the same value, without parsing and writing it
    // again.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        std::string_view s = ArgText(argv[0]);
        if (datetext::IsStored(s)) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
    }
    DateParts d;
    if (DateArgOrResult(ctx, argv[0], d)) ResultDate(ctx, d);
}

void FnIsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // ISDATE reads its argument as text: 20110704 is a date, 1.5 is none.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        // NULL gives 0 here rather than NULL.
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Parse is used rather than TextAsDate, so a blank text reads as no date and gives 0, even
    // though casts turn it into 1900-01-01.
    std::string text = runtime::ValueAsText(argv[0]);
    DateParts d;
    sqlite3_result_int(ctx, datetext::IsStored(text) || datetext::Parse(text, d) ? 1 : 0);
}

// year(), month(), day(): the stored form is read digit by digit.
template <int Which>
void FnDatePartFixed(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        std::string_view s = ArgText(argv[0]);
        if (datetext::IsStored(s)) {
            const char* p = s.data();
            int v;
            // Which is 0 for year, 1 for month and 2 for day. The digits sit at fixed offsets of
            // the stored form: 0 to 3, 5 to 6 and 8 to 9.
            if (Which == 0)
                v = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
            else if (Which == 1)
                v = (p[5] - '0') * 10 + (p[6] - '0');
            else
                v = (p[8] - '0') * 10 + (p[9] - '0');
            sqlite3_result_int(ctx, v);
            return;
        }
    }
    // A value that is not stored text takes the general path: a number, a parsed text, a blank
    // text or NULL.
    DateParts d;
    if (!DateArgOrResult(ctx, argv[0], d)) return;
    sqlite3_result_int(ctx, Which == 0 ? d.year : Which == 1 ? d.month : d.day);
}

enum class Part {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Invalid
};

Part PartFromName(std::string_view w) {
    char b[16];
    // Names of 16 characters or more cannot be any known part, and rejecting them keeps the copy
    // inside b. Only ASCII letters are folded to lower case.
    if (w.size() >= sizeof b) return Part::Invalid;
    size_t n = 0;
    for (char c : w) b[n++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    std::string_view s(b, n);
    if (s == "year" || s == "yy" || s == "yyyy") return Part::Year;
    if (s == "quarter" || s == "qq" || s == "q") return Part::Quarter;
    if (s == "month" || s == "mm" || s == "m") return Part::Month;
    if (s == "dayofyear" || s == "dy" || s == "y") return Part::DayOfYear;
    if (s == "day" || s == "dd" || s == "d") return Part::Day;
    if (s == "week" || s == "wk" || s == "ww") return Part::Week;
    if (s == "weekday" || s == "dw" || s == "w") return Part::Weekday;
    if (s == "hour" || s == "hh") return Part::Hour;
    if (s == "minute" || s == "mi" || s == "n") return Part::Minute;
    if (s == "second" || s == "ss" || s == "s") return Part::Second;
    if (s == "millisecond" || s == "ms") return Part::Millisecond;
    return Part::Invalid;
}

bool PartArg(sqlite3_context* ctx, sqlite3_value* v, Part& part) {
    std::string_view name = ArgText(v);
    part = PartFromName(name);
    if (part != Part::Invalid) return true;
    // The name appears as given, in its original case, in the error message.
    std::string msg = "'" + std::string(name) + "' is not a recognized datepart option.";
    sqlite3_result_error(ctx, msg.c_str(), -1);
    return false;
}

int PartValue(Part p, const DateParts& d) {
    switch (p) {
        case Part::Year:
            return d.year;
        case Part::Quarter:
            // Months 1 to 3 give 1, and 10 to 12 give 4. For example, August gives (8-1)/3+1 = 3.
            return (d.month - 1) / 3 + 1;
        case Part::Month:
            return d.month;
        case Part::DayOfYear:
            return datetext::DayOfYear(d);
        case Part::Day:
            return d.day;
        case Part::Week:
            return datetext::Week(d);
        case Part::Weekday:
            return datetext::Weekday(d);
        case Part::Hour:
            return d.hour;
        case Part::Minute:
            return d.minute;
        case Part::Second:
            return d.second;
        case Part::Millisecond:
            return 0;  // the stored form keeps whole seconds
        case Part::Invalid:
            break;
    }
    return 0;
}

void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    // The part is checked before the date, so a bad part name raises its error even when the date
    // is NULL or unreadable.
    if (!PartArg(ctx, argv[0], part)) return;
    DateParts d;
    if (!DateArgOrResult(ctx, argv[1], d)) return;
    sqlite3_result_int(ctx, PartValue(part, d));
}

void FnDateName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (!PartArg(ctx, argv[0], part)) return;
    DateParts d;
    if (!DateArgOrResult(ctx, argv[1], d)) return;
    if (part == Part::Month) {
        // kMonthNames is indexed from 0, hence month - 1. Weekday runs from 1, so it is lowered by
        // one the same way.
        ResultText(ctx, datetext::kMonthNames[d.month - 1]);
    } else if (part == Part::Weekday) {
        ResultText(ctx, datetext::kDayNames[datetext::Weekday(d) - 1]);
    } else {
        // Every other part gives its number as decimal text. For example, a day part on 2011-07-04
        // gives "4".
        ResultText(ctx, std::to_string(PartValue(part, d)));
    }
}

void FnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (!PartArg(ctx, argv[0], part)) return;
    // A NULL count gives NULL, but only after the part name has been checked.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
    long long n = ArgInt(argv[1]);
    DateParts d;
    if (!DateArgOrResult(ctx, argv[2], d)) return;
    const char* overflow = "Adding a value to a 'datetime' column caused an overflow.";
    // A span of 10000 years of 366 days in seconds. It bounds any seconds added, so
    // SecondNumber(d) + secs cannot overflow.
    const long long kMaxSpan = 10000LL * 366 * 86400;
    auto addMonths = [&](long long months) -> bool {
        // Rejecting large counts first keeps the month arithmetic inside long long.
        if (months > 120000 || months < -120000) return false;
        long long total = static_cast<long long>(d.year) * 12 + (d.month - 1) + months;
        // Floor division by 12 for negative totals. For example, total = -1 gives y = -1 and month
        // = -1 - (-12) + 1 = 12.
        long long y = total >= 0 ? total / 12 : -((-total + 11) / 12);
        d.year = static_cast<int>(y);
        d.month = static_cast<int>(total - y * 12) + 1;
        if (d.year < datetext::kMinYear || d.year > datetext::kMaxYear) return false;
        int dim = datetext::DaysInMonth(d.year, d.month);
        // Example: 2011-01-31 plus one month gives total 24133, so the year is 2011 and the month
        // 2. Day 31 then exceeds 28 and is clamped to 28.
        if (d.day > dim) d.day = dim;  // Jan 31 + 1 month = the last of February
        return true;
    };
    auto addSeconds = [&](long long secs) -> bool {
        if (secs > kMaxSpan || secs < -kMaxSpan) return false;
        d = datetext::FromSecondNumber(datetext::SecondNumber(d) + secs);
        return d.year >= datetext::kMinYear && d.year <= datetext::kMaxYear;
    };
    bool ok = true;
    switch (part) {
        case Part::Year:
            // Counts beyond ±10000 years map to 200000 so that addMonths rejects them before n *
            // 12 could overflow. Quarters use the same approach.
            ok = addMonths(n > 10000 || n < -10000 ? 200000 : n * 12);
            break;
        case Part::Quarter:
            ok = addMonths(n > 40000 || n < -40000 ? 200000 : n * 3);
            break;
        case Part::Month:
            ok = addMonths(n);
            break;
        case Part::DayOfYear:
        case Part::Day:
        case Part::Weekday:
            // Each bound keeps n times the unit inside long long before addSeconds applies
            // kMaxSpan. Weekday and day of year add whole days, the same as day.
            ok = n < 4000000 && n > -4000000 && addSeconds(n * 86400);
            break;
        case Part::Week:
            ok = n < 600000 && n > -600000 && addSeconds(n * 7 * 86400);
            break;
        case Part::Hour:
            ok = n < 100000000 && n > -100000000 && addSeconds(n * 3600);
            break;
        case Part::Minute:
            ok = n < 6000000000LL && n > -6000000000LL && addSeconds(n * 60);
            break;
        case Part::Second:
            ok = addSeconds(n);
            break;
        case Part::Millisecond:
            // Integer division truncates toward zero, so 1500 ms adds one second and -1500 ms
            // takes one away, while 999 adds nothing.
            ok = addSeconds(n / 1000);
            break;
        // Never reached, because PartArg rejects Invalid before this point.
        case Part::Invalid:
            break;
    }
    if (!ok) {
        sqlite3_result_error(ctx, overflow, -1);
        return;
    }
    ResultDate(ctx, d);
}

long long FloorDiv(long long a, long long b) {
    // Rounds toward minus infinity for negative a. For example, FloorDiv(-1, 7) = -((1 + 6) / 7) =
    // -1, where a / b would give 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// DATEDIFF counts the boundaries of the part crossed between the two dates.
void FnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (!PartArg(ctx, argv[0], part)) return;
    DateParts a, b;
    if (!DateArgOrResult(ctx, argv[1], a)) return;
    if (!DateArgOrResult(ctx, argv[2], b)) return;
    // Day numbers drop the time of day, so the day, week, hour and minute cases count calendar
    // boundaries, not elapsed spans.
    long long da = datetext::DayNumber(a.year, a.month, a.day);
    long long db = datetext::DayNumber(b.year, b.month, b.day);
    long long r = 0;
    switch (part) {
        case Part::Year:
            // Only years count. From 2010-12-31 to 2011-01-01 the result is 1, and from 2011-01-01
            // to 2011-12-31 it is 0.
            r = b.year - a.year;
            break;
        case Part::Quarter:
            r = (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
            break;
        case Part::Month:
            // Example: from 2011-01-31 to 2011-02-01 the result is (2011*12+2) - (2011*12+1) = 1.
            r = (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
            break;
        case Part::DayOfYear:
        case Part::Day:
        case Part::Weekday:
            r = db - da;
            break;
        case Part::Week:
            // weeks begin on Sunday; day 0 (1900-01-01) was a Monday
            r = FloorDiv(db + 1, 7) - FloorDiv(da + 1, 7);
            break;
        case Part::Hour:
            r = (db * 24 + b.hour) - (da * 24 + a.hour);
            break;
        case Part::Minute:
            r = (db * 1440 + b.hour * 60 + b.minute) - (da * 1440 + a.hour * 60 + a.minute);
            break;
        case Part::Second:
            r = datetext::SecondNumber(b) - datetext::SecondNumber(a);
            break;
        case Part::Millisecond:
            // Milliseconds are always whole thousands, because stored dates keep whole seconds.
            // Spans over about 2147483 seconds (roughly 24.8 days) exceed the int range below.
            r = (datetext::SecondNumber(b) - datetext::SecondNumber(a)) * 1000;
            break;
        case Part::Invalid:
            break;
    }
    // The result must fit a 32-bit int, as the datediff error requires. Larger counts raise that
    // error instead of returning.
    if (r > 2147483647LL || r < -2147483648LL) {
        sqlite3_result_error(
            ctx,
            "The datediff function resulted in an overflow. The number of dateparts "
            "separating two date/time instances is too large. Try to use datediff with "
            "a less precise datepart.",
            -1);
        return;
    }
    sqlite3_result_int64(ctx, r);
}

// The program's clock (core/sql/Clock.h): a date a test fixed reaches SQL.
void FnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    const QDateTime now = sql::Now();
    DateParts d;
    d.year = now.date().year();
    d.month = now.date().month();
    d.day = now.date().day();
    d.hour = now.time().hour();
    d.minute = now.time().minute();
    // A leap second of 60 is clamped to 59, and milliseconds are dropped, because the stored form
    // holds whole seconds in 0 to 59.
    d.second = now.time().second() > 59 ? 59 : now.time().second();
    ResultDate(ctx, d);
}

// ---------------------------------------------------------------------------
// Text

// The text SQL Server would see for a value passed where text is expected: a
// float in its style 0; with datesAsText, a date (stored form) as CONVERT
// style 0 writes it, as LEFT(BillDate, 11) gives "Jul  4 2011".
struct TextArg {
    // Holds any converted text. When view points into owned, it is valid only as long as this
    // object is and must not outlive it.
    std::string owned;
    std::string_view view;
    explicit TextArg(sqlite3_value* v, bool datesAsText = false) {
        if (sqlite3_value_type(v) == SQLITE_FLOAT) {
            owned = runtime::FloatText(sqlite3_value_double(v));
            view = owned;
            return;
        }
        // Other values use ArgText's reading. Only with datesAsText is a stored date rewritten, so
        // LEN and CHARINDEX see stored dates as their 19 characters.
        view = ArgText(v);
        if (datesAsText && datetext::IsStored(view)) {
            owned = runtime::DateStyle0(datetext::FromStored(view));
            view = owned;
        }
    }
};

template <bool Left>
void FnLeftRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    // Counts are in characters, not bytes, and ByteOffsetOfChar maps them onto the UTF-8 text.
    long long n = ArgInt(argv[1]);
    if (n < 0) {
        sqlite3_result_error(ctx,
                             Left ? "Invalid length parameter passed to the left function."
                                  : "Invalid length parameter passed to the right function.",
                             -1);
        return;
    }
    TextArg s(argv[0], true);
    if (Left) {
        size_t end = rt::ByteOffsetOfChar(s.view, static_cast<size_t>(n));
        ResultText(ctx, s.view.substr(0, end));
    } else {
        size_t count = rt::CharCount(s.view);
        // Example: "abcde" with n = 2 gives count 5 and skip 3, so the result is "de". When n is
        // at least the count, skip is 0 and the whole text is returned.
        size_t skip = static_cast<size_t>(n) >= count ? 0 : count - static_cast<size_t>(n);
        ResultText(ctx, s.view.substr(rt::ByteOffsetOfChar(s.view, skip)));
    }
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    TextArg s(argv[0]);
    // Trailing blanks are dropped before counting, so 'ab  ' gives 2, while leading blanks still
    // count.
    sqlite3_result_int64(ctx,
                         static_cast<long long>(rt::CharCount(rt::TrimTrailingBlanks(s.view))));
}

void FnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return;
    TextArg find(argv[0]);
    TextArg s(argv[1]);
    // The search starts at character 1 when no start is given. CharIndexCi compares without regard
    // to case.
    long long start = argc == 3 ? ArgInt(argv[2]) : 1;
    sqlite3_result_int64(ctx, rt::CharIndexCi(find.view, s.view, start));
}

// ---------------------------------------------------------------------------
// Catalog

// The object's own name from "[dbo].[X]", "dbo.X", "X", "[X]", "db.dbo.X".
std::string LastNamePart(std::string_view s) {
    std::string part;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        // Blanks outside brackets or quotes are skipped, so "dbo . X" gives "X".
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '.') {
            // Each dot starts a new part, so only the last part survives. A trailing dot leaves it
            // empty, and FnObjectId then returns NULL.
            part.clear();
            ++i;
        } else if (c == '[' || c == '"') {
            char close = c == '[' ? ']' : '"';
            part.clear();
            ++i;
            while (i < s.size()) {
                if (s[i] == close) {
                    // A doubled closing character stands for one literal character. For example,
                    // "[a]]b]" gives "a]b".
                    if (i + 1 < s.size() && s[i + 1] == close) {
                        part += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += s[i++];
            }
        } else {
            part.clear();
            while (i < s.size() && s[i] != '.' && s[i] != ' ' && s[i] != '\t') part += s[i++];
        }
    }
    return part;
}

// The stored name and type ("table"/"view") of a user table or view, main
// schema first, then the connection's temporary objects.
bool FindObject(sqlite3* db, std::string_view name, std::string& storedName, std::string& type) {
    // ?1 is used twice, bound once. Internal sqlite_ objects are skipped, as are the four temp
    // catalog views, so a catalog view is never found as a user object.
    static const char* kSql =
        "SELECT name, type FROM main.sqlite_master WHERE type IN ('table','view') AND name = ?1 "
        "COLLATE NOCASE AND lower(substr(name,1,7)) <> 'sqlite_' "
        "UNION ALL SELECT name, type FROM temp.sqlite_master WHERE type IN ('table','view') "
        "AND name = ?1 COLLATE NOCASE AND lower(substr(name,1,7)) <> 'sqlite_' "
        "AND name NOT IN ('sysobjects','syscolumns','INFORMATION_SCHEMA_TABLES','sys_indexes') "
        "LIMIT 1";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK) return false;
    // SQLITE_STATIC holds because name outlives the statement, which is finalized before
    // returning. A failed prepare just reports not found.
    sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    bool found = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        // The name comes back in its stored case, whatever case the query used.
        storedName = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        found = true;
    }
    sqlite3_finalize(st);
    return found;
}

void FnObjectId(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    // The id is the object's stored name, matching the id columns of sysobjects, syscolumns and
    // sys_indexes, so a comparison of OBJECT_ID(...) against those views finds the object.
    std::string name = LastNamePart(ArgText(argv[0]));
    if (name.empty()) return;
    std::string stored, type;
    if (FindObject(sqlite3_context_db_handle(ctx), name, stored, type)) ResultText(ctx, stored);
}

bool PropertyIs(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

void FnObjectProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return;
    std::string stored, type;
    // The argument is looked up as given, without LastNamePart. An object that cannot be found
    // gives NULL.
    if (!FindObject(sqlite3_context_db_handle(ctx), ArgText(argv[0]), stored, type)) return;
    std::string_view prop = ArgText(argv[1]);
    // FindObject returns only tables and views, so anything not a table is a view.
    bool table = type == "table";
    if (PropertyIs(prop, "IsUserTable") || PropertyIs(prop, "IsTable")) {
        sqlite3_result_int(ctx, table ? 1 : 0);
    } else if (PropertyIs(prop, "IsView")) {
        sqlite3_result_int(ctx, table ? 0 : 1);
    } else if (PropertyIs(prop, "IsSystemTable") || PropertyIs(prop, "IsProcedure") ||
               PropertyIs(prop, "IsTrigger") || PropertyIs(prop, "IsScalarFunction") ||
               PropertyIs(prop, "IsTableFunction") || PropertyIs(prop, "IsMSShipped")) {
        sqlite3_result_int(ctx, 0);
    }
    // any other property: NULL, as SQL Server answers an unknown one
}

// Drop statements first, so installing again on the same connection rebuilds the views. %Q is
// filled by sqlite3_mprintf with the catalog name as a quoted SQL literal. The names are given the
// case-insensitive collation, so filters on them ignore case. Hidden columns of value 1 are left
// out of syscolumns, and colid counts from 1.
const char* kCatalogViews =
    "DROP VIEW IF EXISTS temp.sysobjects;"
    "DROP VIEW IF EXISTS temp.syscolumns;"
    "DROP VIEW IF EXISTS temp.INFORMATION_SCHEMA_TABLES;"
    "DROP VIEW IF EXISTS temp.sys_indexes;"
    "CREATE TEMP VIEW sysobjects AS SELECT "
    "  name COLLATE SQL_Latin1_General_CP1_CI_AS AS id,"
    "  name COLLATE SQL_Latin1_General_CP1_CI_AS AS name,"
    "  (CASE type WHEN 'table' THEN 'U' ELSE 'V' END) COLLATE SQL_Latin1_General_CP1_CI_AS AS "
    "xtype,"
    "  (CASE type WHEN 'table' THEN 'U' ELSE 'V' END) COLLATE SQL_Latin1_General_CP1_CI_AS AS type "
    "FROM (SELECT name, type FROM main.sqlite_master UNION ALL "
    "      SELECT name, type FROM temp.sqlite_master "
    "      WHERE name NOT IN "
    "('sysobjects','syscolumns','INFORMATION_SCHEMA_TABLES','sys_indexes')) "
    "WHERE type IN ('table','view') AND lower(substr(name,1,7)) <> 'sqlite_';"
    "CREATE TEMP VIEW syscolumns AS "
    "SELECT m.name COLLATE SQL_Latin1_General_CP1_CI_AS AS id,"
    "  p.name COLLATE SQL_Latin1_General_CP1_CI_AS AS name, p.cid + 1 AS colid,"
    "  p.type COLLATE SQL_Latin1_General_CP1_CI_AS AS xtype "
    "FROM main.sqlite_master m JOIN pragma_table_xinfo(m.name, 'main') p "
    "WHERE m.type IN ('table','view') AND lower(substr(m.name,1,7)) <> 'sqlite_' AND p.hidden <> 1 "
    "UNION ALL "
    "SELECT m.name, p.name, p.cid + 1, p.type "
    "FROM temp.sqlite_master m JOIN pragma_table_xinfo(m.name, 'temp') p "
    "WHERE m.type IN ('table','view') AND lower(substr(m.name,1,7)) <> 'sqlite_' AND p.hidden <> 1 "
    "  AND m.name NOT IN ('sysobjects','syscolumns','INFORMATION_SCHEMA_TABLES','sys_indexes');"
    "CREATE TEMP VIEW INFORMATION_SCHEMA_TABLES AS SELECT "
    "  %Q COLLATE SQL_Latin1_General_CP1_CI_AS AS TABLE_CATALOG,"
    "  'dbo' COLLATE SQL_Latin1_General_CP1_CI_AS AS TABLE_SCHEMA,"
    "  name COLLATE SQL_Latin1_General_CP1_CI_AS AS TABLE_NAME,"
    "  (CASE type WHEN 'table' THEN 'BASE TABLE' ELSE 'VIEW' END) "
    "     COLLATE SQL_Latin1_General_CP1_CI_AS AS TABLE_TYPE "
    "FROM (SELECT name, type FROM main.sqlite_master UNION ALL "
    "      SELECT name, type FROM temp.sqlite_master "
    "      WHERE name NOT IN "
    "('sysobjects','syscolumns','INFORMATION_SCHEMA_TABLES','sys_indexes')) "
    "WHERE type IN ('table','view') AND lower(substr(name,1,7)) <> 'sqlite_';"
    "CREATE TEMP VIEW sys_indexes AS "
    "SELECT m.name COLLATE SQL_Latin1_General_CP1_CI_AS AS object_id,"
    "  i.name COLLATE SQL_Latin1_General_CP1_CI_AS AS name, i.[unique] AS is_unique,"
    "  i.partial AS has_filter "
    "FROM main.sqlite_master m JOIN pragma_index_list(m.name, 'main') i "
    "WHERE m.type = 'table' AND lower(substr(m.name,1,7)) <> 'sqlite_' "
    "UNION ALL "
    "SELECT m.name, i.name, i.[unique], i.partial "
    "FROM temp.sqlite_master m JOIN pragma_index_list(m.name, 'temp') i "
    "WHERE m.type = 'table' AND lower(substr(m.name,1,7)) <> 'sqlite_';";

void Check(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK) return;
    // what names the step that failed. With no connection, only the code's generic text is
    // available.
    std::string msg = std::string("Cannot install the SQL Server runtime (") + what +
                      "): " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    throw DbError(msg);
}

using Fn = runtime::ScalarFn;

// Raised where a subquery used as a value returned more than one row (the
// translation wraps such subqueries; views keep the call).
void FnScalarError(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(
        ctx,
        "Subquery returned more than 1 value. This is not permitted when the subquery follows =, "
        "!=, <, <= , >, >= or when the subquery is used as an expression.",
        -1);
}

}  // namespace

void InstallSqlServerRuntime(sqlite3* db, const RuntimeOptions& options) {
    // The views below name SQL_Latin1_General_CP1_CI_AS, so the collations must be registered
    // before the views are created and read.
    if (!db) throw DbError("Cannot install the SQL Server runtime: no connection.");
    // The default collation under SQL Server's names for it.
    for (const char* name :
         {"SQL_Latin1_General_CP1_CI_AS", "Latin1_General_CI_AS", "database_default"}) {
        Check(db, sqlite3_create_collation(db, name, SQLITE_UTF8, nullptr, CollateCi), "collation");
    }
    Check(db, sqlite3_create_collation(db, "BO_DATE", SQLITE_UTF8, nullptr, CollateDate),
          "collation");

    const int pure = runtime::PureFlags();
    struct Def {
        const char* name;
        int nArg;
        Fn fn;
        int flags;
    };
    // object_id/objectproperty read the catalog: the same within one
    // statement, but not innocuous.
    const int catalog = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Each name and argument count is one registration, so like and charindex appear once for each
    // arity.
    const Def defs[] = {
        {"like", 2, Guarded<FnLike>, pure},
        {"like", 3, Guarded<FnLike>, pure},
        {"bo_date", 1, Guarded<FnBoDate>, pure},
        {"bo_isdate", 1, Guarded<FnIsDate>, pure},
        {"year", 1, Guarded<FnDatePartFixed<0>>, pure},
        {"month", 1, Guarded<FnDatePartFixed<1>>, pure},
        {"day", 1, Guarded<FnDatePartFixed<2>>, pure},
        {"datepart", 2, Guarded<FnDatePart>, pure},
        {"datename", 2, Guarded<FnDateName>, pure},
        {"dateadd", 3, Guarded<FnDateAdd>, pure},
        {"datediff", 3, Guarded<FnDateDiff>, pure},
        // once per statement, as SQL Server reads the clock once per query
        {"getdate", 0, Guarded<FnGetDate>, SQLITE_UTF8 | SQLITE_DETERMINISTIC},
        {"bo_left", 2, Guarded<FnLeftRight<true>>, pure},
        {"bo_right", 2, Guarded<FnLeftRight<false>>, pure},
        {"len", 1, Guarded<FnLen>, pure},
        {"charindex", 2, Guarded<FnCharIndex>, pure},
        {"charindex", 3, Guarded<FnCharIndex>, pure},
        {"object_id", 1, Guarded<FnObjectId>, catalog},
        {"objectproperty", 2, Guarded<FnObjectProperty>, catalog},
        {"bo_scalar_error", 0, FnScalarError, SQLITE_UTF8 | SQLITE_INNOCUOUS},
    };
    // The first failed registration throws, and those done before it stay on the connection.
    for (const Def& d : defs) {
        Check(db,
              sqlite3_create_function_v2(db, d.name, d.nArg, d.flags, nullptr, d.fn, nullptr,
                                         nullptr, nullptr),
              d.name);
    }
    Check(db, runtime::RegisterConvertFunctions(db), "conversion functions");
    Check(db, runtime::RegisterAggregateFunctions(db), "sum and avg");
    Check(db, runtime::RegisterStringFunctions(db), "text functions");
    Check(db, runtime::RegisterStoreFunctions(db), "store functions");

    // Out of memory is the only case where sqlite3_mprintf returns null here.
    char* sql = sqlite3_mprintf(kCatalogViews, options.catalog.c_str());
    if (!sql) throw DbError("Cannot install the SQL Server runtime: out of memory.");
    char* err = nullptr;
    // The string holds several statements, and sqlite3_exec runs them in order, stopping at the
    // first error. err is allocated by SQLite and must be released with sqlite3_free.
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) {
        std::string msg =
            std::string("Cannot create the catalog views: ") + (err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw DbError(msg);
    }
}

namespace runtime {

// stored19 must hold at least 19 bytes. It receives the stored form with no terminator and is
// written only when 1 is returned. The result is 0 for SQL NULL and -1 for a value that is no
// date.
int ReadDateArg(sqlite3_value* v, char* stored19) {
    DateParts d;
    bool isNull;
    if (ReadDate(v, d, isNull)) {
        datetext::WriteStored(d, stored19);
        return 1;
    }
    return isNull ? 0 : -1;
}

}  // namespace runtime

}  // namespace sql
