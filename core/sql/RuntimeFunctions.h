#pragma once

// Pieces of the SQLite runtime (SqlServerRuntime.h) split by subject. Each
// Register* adds its functions to a connection and returns an SQLite result code.

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;

namespace sql::datetext {
struct DateParts;
}

namespace sql::runtime {

// Flags of a function whose result depends on its arguments only.
int PureFlags();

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
