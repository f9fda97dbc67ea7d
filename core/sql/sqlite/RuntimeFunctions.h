#pragma once

// Pieces of the SQLite runtime (SqlServerRuntime.h) split by subject. Each
// Register* adds its functions to a connection and returns an SQLite result code.

#include <sqlite3.h>

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sql::datetext {
struct DateParts;
}

namespace sql::runtime {

// Flags of a function whose result depends on its arguments only.
int PureFlags();

// ---------------------------------------------------------------------------
// Argument and result helpers shared by the runtime's functions.

// A text argument (numbers converted by SQLite); empty for NULL.
inline std::string_view ArgText(sqlite3_value* v) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!p) return {};
    return {p, static_cast<size_t>(sqlite3_value_bytes(v))};
}

inline void ResultText(sqlite3_context* ctx, std::string_view s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

inline bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    }
    return false;
}

// An integer argument as SQL Server converts it (a float truncates).
inline long long ArgInt(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
    double d = sqlite3_value_double(v);
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return 9200000000000000000LL;
    if (d <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(std::trunc(d));
}

using ScalarFn = void (*)(sqlite3_context*, int, sqlite3_value**);

// A C++ exception must never unwind through SQLite's C frames (it would leave
// the statement half-run and the connection unusable): every function the
// runtime registers runs inside this guard, which turns an exception into the
// statement's error.
template <ScalarFn F>
void Guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) noexcept {
    try {
        F(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::length_error&) {
        sqlite3_result_error_toobig(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "Internal error in a database function.", -1);
    }
}

template <void (*F)(sqlite3_context*)>
void GuardedFinal(sqlite3_context* ctx) noexcept {
    try {
        F(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (...) {
        sqlite3_result_error(ctx, "Internal error in a database function.", -1);
    }
}

// round, bo_convert, bo_cast, bo_plus, bo_div, bo_mod (RuntimeConvert.cpp).
int RegisterConvertFunctions(sqlite3* db);

// sum and avg adding decimals exactly (RuntimeAggregate.cpp).
int RegisterAggregateFunctions(sqlite3* db);

// A value's text the way SQL Server turns it into varchar: integers plainly,
// floats in style 0 (up to six significant digits, "1.23457e+006").
std::string ValueAsText(sqlite3_value* v);
// Rounds the decimal a double is written as to `places` (negative: tens,
// hundreds...), halves away from zero; truncates when truncate is set.
double RoundHalfAway(double x, long long places, bool truncate);

// "[+-]digits" with blanks around (empty reads 0); overflow set beyond 64 bits.
bool ParseIntText(std::string_view s, long long& v, bool& overflow);
// A decimal number text "[+-]d[.d]", with an exponent when allowExponent.
bool ParseNumberText(std::string_view s, double& v, bool allowExponent, bool emptyIsZero);
// A date brought to smalldatetime's whole minutes; false when it falls
// outside smalldatetime's range.
bool ToSmallDateTime(datetext::DateParts& d);
inline constexpr const char* kSmallDateTimeRangeError =
    "The conversion of a varchar data type to a smalldatetime data type resulted in an "
    "out-of-range value.";

// bo_store, bo_substring (RuntimeStore.cpp).
int RegisterStoreFunctions(sqlite3* db);

// upper, lower, replace, patindex, space, replicate, str, stuff, reverse,
// datalength, ascii, nchar, isnumeric, concat, log, power, square
// (RuntimeStrings.cpp).
int RegisterStringFunctions(sqlite3* db);

// A double in SQL Server's float-to-text style 0.
std::string FloatText(double v);

// A date as CONVERT(varchar, d, 0) writes it: "Jul  4 2011 12:00AM".
std::string DateStyle0(const datetext::DateParts& d);

// Reads a date argument: NULL -> returns 0; a date -> 1 and *stored19 filled
// with the stored form; no date -> -1.
int ReadDateArg(sqlite3_value* v, char* stored19);

inline constexpr const char* kDateConversionError =
    "Conversion failed when converting date and/or time from character string.";

}  // namespace sql::runtime
