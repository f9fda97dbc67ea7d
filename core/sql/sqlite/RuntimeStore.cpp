// Values written into columns (StoredValue.h), the functions bo_store and
// bo_substring, and the removal of the triggers that once did the storing.

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/RuntimeText.h"
#include "core/sql/StoredValue.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/sql/sqlite/RuntimeFunctions.h"
#include "core/sql/sqlite/SqlServerRuntime.h"

namespace sql {

namespace {

namespace rt = runtimetext;
using datetext::DateParts;

// Compares s with a text that must already be lowercase, folding only ASCII A to Z in s, so "TRUE"
// matches "true" while accented or other non-ASCII letters must match exactly.
bool EqualsLower(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != lower[i]) return false;
    }
    return true;
}

// Stores the message only when a target was given and always yields false, so a conversion can end
// with a single "return Refuse(...)".
bool Refuse(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
}

// Wraps a value in single quotes for error messages, the way the refusal texts quote the offending
// varchar.
std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

// Reads a column declaration by folding ASCII letters to lowercase, dropping square brackets,
// trimming, and taking the leading run of letters, digits and underscores as the base type. For
// example "[NVarChar](50)" becomes base "nvarchar" with one argument, 50. A base it does not know
// gives a default-built StoreRule.
StoreRule StoreRuleOf(std::string_view decl) {
    std::string l;
    l.reserve(decl.size());
    for (char c : decl) {
        if (c == '[' || c == ']') continue;
        l += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    std::string_view v = sql::TrimWhiteView(l);
    size_t i = 0;
    while (i < v.size() &&
           ((v[i] >= 'a' && v[i] <= 'z') || (v[i] >= '0' && v[i] <= '9') || v[i] == '_'))
        ++i;
    std::string base(v.substr(0, i));
    // the arguments: "(n)", "(p, s)" or "(max)", wherever the parenthesis is
    // ("numeric REAL(18,2)" as the column is declared in SQLite)
    long long args[2] = {0, 0};
    int nargs = 0;
    bool max = false;
    size_t open = v.find('(', i);
    size_t close = open == std::string_view::npos ? open : v.find(')', open);
    if (close != std::string_view::npos) {
        std::string_view inner = v.substr(open + 1, close - open - 1);
        size_t start = 0;
        while (nargs < 2) {
            size_t comma = inner.find(',', start);
            std::string_view a = sql::TrimWhiteView(inner.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (a == "max")
                max = true;
            else
                args[nargs] = std::atoll(std::string(a).c_str());
            ++nargs;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    StoreRule r;
    r.name = base;
    r.type = base;
    using K = StoreRule::Kind;
    if (base == "char" || base == "varchar" || base == "nchar" || base == "nvarchar" ||
        base == "character" || base == "sysname") {
        // sysname is fixed at 128. Otherwise a missing, zero, negative or max length gives -1, so
        // "varchar(max)" and a bare "varchar" both fall back to the default rule.
        long long n = base == "sysname" ? 128 : (nargs >= 1 && !max && args[0] > 0 ? args[0] : -1);
        if (n < 0) return StoreRule{};  // no limit: stored as it comes
        r.kind = K::Text;
        r.length = n;
        r.type = base + "(" + std::to_string(n) + ")";
    } else if (base == "int" || base == "integer" || base == "bigint" || base == "smallint" ||
               base == "tinyint") {
        r.kind = K::Whole;
        // "integer" is how SQLite's own texts (and an identity column copied
        // by SELECT INTO) declare a whole number: SQLite's 64 bits
        if (base == "bigint" || base == "integer") {
            r.name = r.type = "bigint";
            r.min = -9223372036854775807LL - 1;
            r.max = 9223372036854775807LL;
        } else if (base == "smallint") {
            r.min = -32768;
            r.max = 32767;
        } else if (base == "tinyint") {
            r.min = 0;
            r.max = 255;
        } else {
            r.min = -2147483648LL;
            r.max = 2147483647LL;
        }
    } else if (base == "bit") {
        r.kind = K::Bit;
    } else if (base == "numeric" || base == "decimal" || base == "dec" || base == "money" ||
               base == "smallmoney") {
        r.kind = K::Exact;
        // Precision defaults to 18 and scale to 0 unless the arguments are in range. Scale must
        // not exceed precision, so "decimal(5,9)" gets scale 0.
        int precision = 18;
        if (base == "money" || base == "smallmoney") {
            precision = base == "money" ? 19 : 10;
            r.scale = 4;
        } else {
            if (base == "dec") r.name = "decimal";
            if (nargs >= 1 && args[0] >= 1 && args[0] <= 38) precision = static_cast<int>(args[0]);
            r.scale =
                nargs >= 2 && args[1] >= 0 && args[1] <= precision ? static_cast<int>(args[1]) : 0;
            r.type = r.name + "(" + std::to_string(precision) + "," + std::to_string(r.scale) + ")";
        }
        // limit is 10^(precision - scale), and ToStored requires |v| < limit. decimal(5,2) gives
        // 1000, so 999.99 fits but 1000.00 does not. money gives 10^15 and smallmoney 10^6, but
        // for these two the high and low bounds set below take over.
        r.limit = std::pow(10.0, precision - r.scale);
        // money is a 64-bit count of ten-thousandths: it ends at
        // 922337203685477.5807, below 10^15; the largest double within it
        // is 922337203685477.5 (the next, ...477.625, is beyond). smallmoney
        // ends at 214748.3647 (-214748.3648 below).
        if (base == "money") {
            r.high = 922337203685477.5;
            r.low = -922337203685477.5;
        } else if (base == "smallmoney") {
            r.high = 214748.3647;
            r.low = -214748.3648;
        }
    } else if (base == "float" || base == "real" || base == "double") {
        r.kind = K::Float;
        // "real" keeps its name; "float" and "double" are both reported as float.
        r.name = r.type = base == "real" ? "real" : "float";
    } else if (base == "smalldatetime") {
        r.kind = K::Date;
        // The date letter chooses what ToStored does: 's' rounds to whole minutes, 'd' drops the
        // time, and 't' keeps the full stored form.
        r.date = 's';
    } else if (base == "date") {
        r.kind = K::Date;
        r.date = 'd';
    } else if (base == "datetime" || base == "datetime2" || base == "datetimeoffset" ||
               base == "time") {
        r.kind = K::Date;
        r.date = 't';
        r.name = r.type = "datetime";
    } else {
        return StoreRule{};
    }
    return r;
}

// Starts out as a copy of in, so every case that returns true without touching out stores the
// value unchanged. out.text may view in.text or buf, so both must outlive out.
bool ToStored(const StoreRule& rule, const StoreScalar& in, StoreScalar& out, std::string& buf,
              std::string* error) {
    using K = StoreRule::Kind;
    using V = StoreScalar::Kind;
    out = in;
    // A NULL is refused with the rule's nullError only when the column is notNull; otherwise it
    // passes for any kind.
    if (in.kind == V::Null) return rule.notNull ? Refuse(error, rule.nullError) : true;
    switch (rule.kind) {
        case K::None:
            return true;
        case K::Text: {
            // A text longer than its column is refused; trailing blanks
            // beyond the length are let go.
            std::string_view s = in.text;
            // An integer is measured by its decimal digits. For example 123456 into varchar(5) is
            // six characters and is refused. A real passes unchanged.
            if (in.kind == V::Integer) {
                buf = std::to_string(in.i);
                s = buf;
            } else if (in.kind != V::Text) {
                return true;
            }
            // Byte size is tried first, since no text has more characters than bytes; only a
            // longer text needs the character count.
            if (s.size() <= static_cast<size_t>(rule.length)) return true;
            if (rt::CharCount(s) <= static_cast<size_t>(rule.length)) return true;
            // Only blanks may lie beyond the length. For example 'ab   ' into char(3) trims to 2
            // characters, passes, and is cut to 'ab ' at the third character's byte offset.
            if (rt::CharCount(rt::TrimTrailingBlanks(s)) > static_cast<size_t>(rule.length))
                return Refuse(error, "String or binary data would be truncated.");
            out.kind = V::Text;
            out.text = s.substr(0, rt::ByteOffsetOfChar(s, static_cast<size_t>(rule.length)));
            return true;
        }
        // A real truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. Outside ±9.2e18, and for
        // NaN, which fails both comparisons, it is refused before the cast.
        case K::Whole: {
            long long v = 0;
            if (in.kind == V::Integer) {
                v = in.i;
            } else if (in.kind == V::Real) {
                double d = std::trunc(in.d);
                if (!(d >= -9.2e18 && d <= 9.2e18))
                    return Refuse(error,
                                  "Arithmetic overflow error converting float to data type " +
                                      rule.name + ".");
                v = static_cast<long long>(d);
            } else {
                bool overflow = false;
                if (!runtime::ParseIntText(in.text, v, overflow))
                    return Refuse(error, "Conversion failed when converting the varchar value " +
                                             Quoted(in.text) + " to data type " + rule.name + ".");
                // Text gets its own overflow message, naming the value, both for 64-bit overflow
                // and for the column's range.
                if (overflow || v < rule.min || v > rule.max)
                    return Refuse(error, "The conversion of the varchar value " + Quoted(in.text) +
                                             " overflowed an " + rule.name + " column.");
            }
            // An integer or a truncated real outside the type's range is refused here. For example
            // 256 into tinyint fails against max 255.
            if (v < rule.min || v > rule.max)
                return Refuse(error,
                              "Arithmetic overflow error converting expression to data type " +
                                  rule.name + ".");
            out.kind = V::Integer;
            out.i = v;
            return true;
        }
        // Any nonzero number stores 1. Text may be true or false in any case, or a whole number
        // with blanks around, so ' 5 ' gives 1. An overflowing number text is refused.
        case K::Bit: {
            bool on;
            if (in.kind == V::Integer) {
                on = in.i != 0;
            } else if (in.kind == V::Real) {
                on = in.d != 0;
            } else {
                std::string_view s = sql::TrimWhiteView(in.text);
                long long v = 0;
                bool overflow = false;
                if (EqualsLower(s, "true"))
                    on = true;
                else if (EqualsLower(s, "false"))
                    on = false;
                else if (runtime::ParseIntText(s, v, overflow) && !overflow)
                    on = v != 0;
                else
                    return Refuse(error, "Conversion failed when converting the varchar value " +
                                             Quoted(in.text) + " to data type bit.");
            }
            out.kind = V::Integer;
            out.i = on ? 1 : 0;
            return true;
        }
        case K::Exact: {
            double v = 0;
            // source names the input type for the overflow message; an integer within 32 bits is
            // reported as "int", a larger one as "bigint".
            const char* source = "numeric";
            if (in.kind == V::Integer) {
                v = static_cast<double>(in.i);
                source = in.i >= -2147483648LL && in.i <= 2147483647LL ? "int" : "bigint";
            } else if (in.kind == V::Real) {
                v = in.d;
            } else {
                source = "varchar";
                const bool money =
                    rule.scale == 4 && (rule.name == "money" || rule.name == "smallmoney");
                std::string_view s = in.text;
                // Every ',' and '$' anywhere in the text is removed, so '$1,234.56' reads as
                // 1234.56. Only money reads empty text as 0, and no decimal type accepts an
                // exponent.
                if (money) {
                    // money takes a dollar sign and thousands separators: '$1,234.56'
                    buf.clear();
                    for (char c : s)
                        if (c != ',' && c != '$') buf += c;
                    s = buf;
                }
                if (!runtime::ParseNumberText(s, v, false, money))
                    return Refuse(
                        error,
                        money
                            ? "Cannot convert a char value to money. The char value has incorrect "
                              "syntax."
                            : "Error converting data type varchar to " + rule.name + ".");
            }
            // Rounding to the scale comes before the range test, so 999.995 into decimal(5,2)
            // becomes 1000.00 and is refused. The result is kept as a double.
            v = runtime::RoundHalfAway(v, rule.scale, false);
            const bool fits =
                rule.high > rule.low ? v >= rule.low && v <= rule.high : std::fabs(v) < rule.limit;
            if (!fits)
                return Refuse(error, std::string("Arithmetic overflow error converting ") + source +
                                         " to data type " + rule.name + ".");
            out.kind = V::Real;
            out.d = v;
            return true;
        }
        // Numbers go into a float column unchanged; only text is parsed, with exponents allowed
        // and empty text read as 0.
        case K::Float: {
            if (in.kind != V::Text) return true;
            double v = 0;
            if (!runtime::ParseNumberText(in.text, v, true, true))
                return Refuse(error, "Error converting data type varchar to " + rule.name + ".");
            out.kind = V::Real;
            out.d = v;
            return true;
        }
        case K::Date: {
            DateParts d;
            if (in.kind == V::Text) {
                std::string_view s = in.text;
                // The stored form is 19 characters. Indexes 17 and 18 hold the seconds and the
                // text from index 11 on is the time, so a stored value that already has zero
                // seconds or a midnight time is returned as it came.
                if (datetext::IsStored(s)) {
                    // already stored: only the coarser types have more to do
                    if (rule.date == 't') return true;
                    if (rule.date == 's' && s[17] == '0' && s[18] == '0') return true;
                    if (rule.date == 'd' && s.substr(11) == "00:00:00") return true;
                    d = datetext::FromStored(s);
                } else if (sql::TrimWhiteView(s).empty()) {
                    d = DateParts{};  // '' is 1900-01-01
                } else if (!datetext::Parse(s, d, datetext::Order::MonthFirst)) {
                    return Refuse(error, runtime::kDateConversionError);
                }
            } else {
                // a number counts days since 1900-01-01
                double days = in.kind == V::Integer ? static_cast<double>(in.i) : in.d;
                // Fractional days become seconds rounded to the nearest one, so 1.5 gives 129600
                // seconds, noon on 1900-01-02. The bounds keep the cast within 64 bits before the
                // year range is checked.
                double secs = std::floor(days * 86400.0 + 0.5);
                bool ok = secs > -6.0e12 && secs < 3.0e11;
                if (ok) {
                    d = datetext::FromSecondNumber(static_cast<std::int64_t>(secs));
                    ok = d.year >= datetext::kMinYear && d.year <= datetext::kMaxYear;
                }
                if (!ok)
                    return Refuse(
                        error,
                        "Arithmetic overflow error converting expression to data type datetime.");
            }
            // smalldatetime can still fail after parsing when rounding to minutes leaves its
            // range; a date column keeps only the day.
            if (rule.date == 's') {
                if (!runtime::ToSmallDateTime(d))
                    return Refuse(error, runtime::kSmallDateTimeRangeError);
            } else if (rule.date == 'd') {
                d.hour = d.minute = d.second = 0;
            }
            // The new stored form is written into buf, and out.text views it.
            buf.resize(19);
            datetext::WriteStored(d, buf.data());
            out.kind = V::Text;
            out.text = buf;
            return true;
        }
    }
    return true;
}

namespace runtime {

namespace {

// Destructor handed to sqlite3_set_auxdata for rules allocated for one statement run only.
void RuleDestroy(void* p) {
    delete static_cast<StoreRule*>(p);
}

// The rule of a type declaration, read once per declaration for the
// process: SQLite drops a function's kept data whenever its statement is
// reset, and a posting runs one kept UPDATE per line. The declarations are
// the schema's column types, so the rules kept stay few; past kMostRules a
// rule is read anew for each statement run.
constexpr std::size_t kMostRules = 1024;
// std::map nodes never move, so the pointers returned stay valid for the process. The transparent
// std::less<> lets find take the string_view without building a string. The mutex serializes
// lookups made from several connections at once. Once kMostRules declarations are kept, the result
// is nullptr.
const StoreRule* KeptRule(std::string_view decl) {
    // never destroyed: a statement may still run while the process ends
    static auto* lock = new std::mutex;
    static auto* rules = new std::map<std::string, StoreRule, std::less<>>;
    std::lock_guard<std::mutex> hold(*lock);
    if (const auto it = rules->find(decl); it != rules->end()) return &it->second;
    if (rules->size() >= kMostRules) return nullptr;
    return &rules->emplace(std::string(decl), StoreRuleOf(decl)).first->second;
}

// bo_store(x, type [, refusal]): x as a column of that SQL Server type
// stores it; with a refusal, a NULL x is refused with that message.
void FnStore(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL with only two arguments returns without a result, which SQLite reads as NULL. With a
    // third argument, that argument's text becomes the statement's error.
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        if (argc < 3) return;
        std::string_view error = ArgText(argv[2]);
        sqlite3_result_error(ctx, error.data(), static_cast<int>(error.size()));
        return;
    }
    // Blobs are never converted; the argument itself is the result.
    if (type == SQLITE_BLOB) return sqlite3_result_value(ctx, argv[0]);
    StoreRule local;
    // Slot 1 ties the rule to the type argument, so SQLite keeps it across rows while that
    // argument stays the same in one statement run.
    const StoreRule* rule = static_cast<StoreRule*>(sqlite3_get_auxdata(ctx, 1));
    if (!rule) {
        // a kept rule lives as long as the process: nothing to destroy
        if ((rule = KeptRule(ArgText(argv[1])))) {
            sqlite3_set_auxdata(ctx, 1, const_cast<StoreRule*>(rule), nullptr);
        } else {
            // This call reads local, not the heap copy, because SQLite may run RuleDestroy on that
            // copy as soon as set_auxdata cannot keep it.
            local = StoreRuleOf(ArgText(argv[1]));
            rule = &local;
            sqlite3_set_auxdata(ctx, 1, new StoreRule(local), RuleDestroy);
        }
    }
    StoreScalar in, out;
    if (type == SQLITE_INTEGER) {
        in.kind = StoreScalar::Kind::Integer;
        in.i = sqlite3_value_int64(argv[0]);
    } else if (type == SQLITE_FLOAT) {
        in.kind = StoreScalar::Kind::Real;
        in.d = sqlite3_value_double(argv[0]);
    } else {
        in.kind = StoreScalar::Kind::Text;
        in.text = ArgText(argv[0]);
    }
    std::string buf, error;
    if (!ToStored(*rule, in, out, buf, &error)) {
        sqlite3_result_error(ctx, error.c_str(), static_cast<int>(error.size()));
        return;
    }
    switch (out.kind) {
        case StoreScalar::Kind::Null:
            return;
        case StoreScalar::Kind::Integer:
            sqlite3_result_int64(ctx, out.i);
            return;
        case StoreScalar::Kind::Real:
            sqlite3_result_double(ctx, out.d);
            return;
        case StoreScalar::Kind::Text:
            // When the text came back as the very same bytes, the original argument is returned
            // instead of the text being copied again through ResultText.
            if (in.kind == StoreScalar::Kind::Text && out.text.data() == in.text.data() &&
                out.text.size() == in.text.size())
                return sqlite3_result_value(ctx, argv[0]);
            return ResultText(ctx, out.text);
    }
}

// SUBSTRING(s, start, length): characters start .. start + length - 1, the
// ones before the first character left out (a start of 0 or less shortens
// the result); a negative length is an error.
void FnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL in any argument gives NULL, as SUBSTRING does.
    if (AnyNull(argc, argv)) return;
    long long start = ArgInt(argv[1]);
    long long length = ArgInt(argv[2]);
    if (length < 0) {
        sqlite3_result_error(ctx, "Invalid length parameter passed to the substring function.", -1);
        return;
    }
    std::string_view s = ArgText(argv[0]);
    // 1-based, end exclusive; computed wide so that no sum overflows
    const __int128 first = start < 1 ? 1 : start;
    const __int128 end = static_cast<__int128>(start) + length;
    if (end <= first) return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    // Positions are capped at size + 1, beyond any character index, before narrowing to size_t.
    const size_t n = s.size() + 1;  // no text has more characters than bytes
    const size_t b = static_cast<size_t>(first - 1 < static_cast<__int128>(n) ? first - 1 : n);
    const size_t e = static_cast<size_t>(end - 1 < static_cast<__int128>(n) ? end - 1 : n);
    const size_t from = rt::ByteOffsetOfChar(s, b);
    const size_t to = rt::ByteOffsetOfChar(s, e);
    ResultText(ctx, s.substr(from, to - from));
}

}  // namespace

// Registers bo_store for two and for three arguments, then bo_substring. It stops at the first
// failing registration and returns that code.
int RegisterStoreFunctions(sqlite3* db) {
    const int pure = PureFlags();
    int rc = sqlite3_create_function_v2(db, "bo_store", 2, pure, nullptr, Guarded<FnStore>, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "bo_store", 3, pure, nullptr, Guarded<FnStore>, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "bo_substring", 3, pure, nullptr, Guarded<FnSubstring>,
                                        nullptr, nullptr, nullptr);
    return rc;
}

}  // namespace runtime

// Lists triggers whose names begin with the four bo_ prefixes. It does nothing when there are
// none; otherwise it drops them all inside one IMMEDIATE transaction, so either every one is gone
// or, after a rollback, every one remains.
void DropStoredFormTriggers(sqlite3* db) {
    // Triggers that older versions of the layer kept in the file would check
    // every write a second time, by older rules: a file that keeps them is
    // refused rather than opened with them.
    auto fail = [db](const char* step) {
        throw DbError(std::string("the stored-form triggers of an older version cannot be ") +
                      step + ": " + sqlite3_errmsg(db));
    };
    std::vector<std::string> names;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT name FROM sqlite_master WHERE type = 'trigger' AND (name GLOB 'bo_ins_*' OR "
            "name "
            "GLOB 'bo_upd_*' OR name GLOB 'bo_len_ins_*' OR name GLOB 'bo_len_upd_*')",
            -1, &st, nullptr) != SQLITE_OK)
        fail("listed");
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* n = sqlite3_column_text(st, 0);
        if (n) names.emplace_back(reinterpret_cast<const char*>(n));
    }
    sqlite3_finalize(st);
    // rc is checked after the loop, so a failing step is reported instead of being read as a short
    // or empty list.
    if (rc != SQLITE_DONE) fail("listed");
    if (names.empty()) return;
    // Checked before BEGIN IMMEDIATE, which would fail inside an open transaction.
    if (!sqlite3_get_autocommit(db))
        throw DbError(
            "the stored-form triggers cannot be dropped "
            "inside a transaction");
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("dropped");
    for (const auto& n : names) {
        std::string q = "DROP TRIGGER IF EXISTS \"";
        // The name is double-quoted with embedded quotes doubled, so any trigger name forms one
        // identifier.
        for (char c : n) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        q += "\"";
        if (sqlite3_exec(db, q.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw DbError("the stored-form trigger " + n + " cannot be dropped: " + why);
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DbError("the stored-form triggers cannot be dropped: " + why);
    }
}

// The C++ counterpart of bo_store for a Value. It returns false when nothing needs converting (no
// rule, a None kind, NULL or a blob) and the caller stores v as it is, and it throws DbError on
// refusal. The notNull test comes first, so a NULL into such a column throws instead of returning
// false.
bool StoredFormOf(const Value& v, const StoreRule* rule, StoreScalar& out, std::string& buf) {
    if (rule && rule->notNull && v.IsNull()) throw DbError(rule->nullError);
    if (!rule || rule->kind == StoreRule::Kind::None || v.IsNull() || v.kind() == Value::Kind::Blob)
        return false;
    StoreScalar in;
    if (v.kind() == Value::Kind::Integer) {
        in.kind = StoreScalar::Kind::Integer;
        in.i = v.AsInteger();
    } else if (v.kind() == Value::Kind::Real) {
        in.kind = StoreScalar::Kind::Real;
        in.d = v.AsReal();
    } else {
        in.kind = StoreScalar::Kind::Text;
        in.text = v.StringView();
    }
    std::string error;
    // out.text may view v's text or buf, so both must outlive out.
    if (!ToStored(*rule, in, out, buf, &error)) throw DbError(error);
    return true;
}

}  // namespace sql
