#pragma once

#include <QDate>
#include <QDateTime>
#include <string>
#include <string_view>

#include "core/sql/Value.h"

namespace report {

// How a number is printed: a fixed count of decimals (halves rounded away
// from zero), optionally with thousands grouping ("1,234.50"). decimals -1
// prints the number as it reads, without rounding.
struct NumberFormat {
    int decimals = -1;
    bool thousands = false;
};

std::string FormatNumber(double v, const NumberFormat& f);

// A date written with a pattern in the style the program's date formats are
// given in: d dd ddd dddd (day, two-digit day, "Sat", "Saturday"), m mm mmm
// mmmm (month, two-digit month, "Dec", "December"), yy yyyy, h hh, n nn
// (minutes; "m" right after an hour means minutes too), s ss. Letters match
// in either case; anything else is copied as it stands. Month and weekday
// names are English whatever the computer's language:
// "d mmmm yyyy" -> "12 December 2026", "dddd/dd/mmmm/yyyy" ->
// "Saturday/12/December/2026".
std::string FormatDate(const QDateTime& when, std::string_view pattern);
std::string FormatDate(const QDate& day, std::string_view pattern);

// The date a value holds (a date, or a text in the stored date shape); an
// invalid QDateTime when it holds none.
QDateTime ValueDate(const sql::Value& v);

// A field value as a report prints it: dates by the pattern when one is given
// (else as the value reads), numbers by the number format when it fixes the
// decimals or the grouping, anything else as its text; null prints empty.
std::string FormatValue(const sql::Value& v, const NumberFormat& number,
                        const std::string& datePattern);

// Orders two values as the reports sort and group them: nulls first, numbers
// by value, dates by time, texts ignoring case and trailing blanks.
int CompareValues(const sql::Value& a, const sql::Value& b);

}  // namespace report
