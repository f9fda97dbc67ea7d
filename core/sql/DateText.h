#pragma once

// Date values as SQL Server has them, for the dialect and the SQLite runtime:
// reading date texts the way SQL Server reads them (us_english, month first), the stored form
// "YYYY-MM-DD HH:MM:SS", and the calendar arithmetic behind DATEADD/DATEDIFF.
// Nothing here allocates on the paths that run per row.

#include <cstdint>
#include <string>
#include <string_view>

namespace sql::datetext {

struct DateParts {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int millis = 0;  // kept while reading; the stored form has whole seconds
};

// How an all-numeric date with a two-digit first part is read.
enum class Order { MonthFirst, DayFirst };

// The earliest and latest year of SQL Server's datetime.
inline constexpr int kMinYear = 1753;
inline constexpr int kMaxYear = 9999;

bool IsLeapYear(int y);
int DaysInMonth(int y, int m);

// Reads a date text (see ParseDateText below for the forms).
bool Parse(std::string_view text, DateParts& out, Order order = Order::MonthFirst);

// The stored form: exactly "YYYY-MM-DD HH:MM:SS" of a valid date and time.
bool IsStored(std::string_view text);
// Reads a text already known to be in the stored form (IsStored).
DateParts FromStored(std::string_view stored);
// Writes the 19 characters of the stored form (no terminating zero).
void WriteStored(const DateParts& d, char* out19);
std::string ToStored(const DateParts& d);

// Days since 1900-01-01 (SQL Server's day 0); negative before it.
std::int64_t DayNumber(int y, int m, int d);
void FromDayNumber(std::int64_t n, int& y, int& m, int& d);
// Seconds since 1900-01-01 00:00:00 (whole seconds).
std::int64_t SecondNumber(const DateParts& d);
DateParts FromSecondNumber(std::int64_t s);

// 1 = Sunday .. 7 = Saturday (SET DATEFIRST 7, the us_english default).
int Weekday(const DateParts& d);
int DayOfYear(const DateParts& d);
// SQL Server's week number: week 1 holds January 1st, weeks begin on Sunday.
int Week(const DateParts& d);

extern const char* const kMonthNames[12];
extern const char* const kMonthAbbrev[12];
extern const char* const kDayNames[7];  // Sunday first

}  // namespace sql::datetext

namespace sql {

// Reads a date text the way SQL Server does with month-first dates: 'MM/DD/YYYY',
// 'M/D/YY' (two-digit years: 00-49 -> 20xx, 50-99 -> 19xx), 'MM-DD-YYYY',
// 'YYYY-MM-DD', 'YYYYMMDD', 'YYYY/MM/DD', each with an optional time
// "hh:mm[:ss[.fff]]" and optional AM/PM, and month-name forms "Jul  4 2011",
// "4 Jul 2011". Returns false when the text is no date; else `stored` holds
// it in the stored form "YYYY-MM-DD HH:MM:SS".
bool ParseDateText(std::string_view text, std::string& stored);
// True when text already has the stored form "YYYY-MM-DD HH:MM:SS".
bool IsStoredDate(std::string_view text);

}  // namespace sql
