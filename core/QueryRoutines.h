#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/sql/Value.h"

class QDate;

namespace sql {
class Connection;
}

namespace core {

struct Session;

// The shared query routines. They run on session.MainConnection and keep no
// state of their own.

// The highest value of `column` in `table` plus one; 1 when there is none.
// `table` may carry a where clause to number within a parent ("Items where
// barcode<91127 "). Runs "select Max(<column>) from <table>", leaving that
// text in session.SqlText. A text column counts by the number its highest
// value begins with ("007" gives 8, "abc" gives 1). Errors of the query reach
// the caller (DbError), and so does a result beyond the 64-bit range.
std::int64_t NextId(Session& session, std::string_view table, std::string_view column);

// The first field of the first row as text ("5", "7.5", "Soap", a date as
// "2011-03-04"); "0" when the query fails, returns no row or a null value. No
// message; neither SqlText nor the shared recordsets are touched.
std::string GetScalar(Session& session, std::string_view sqlText);
// The same on a connection the caller gives.
std::string GetScalar(sql::Connection& connection, std::string_view sqlText);

// Dates travel inside the program as dates: a QDate, or the value the
// database returned. Text is made only at the two edges, and read only there:
// the screen (DD/MM/YYYY) and the SQL text (a 'MM/DD/YYYY' literal). No path
// writes a date as text and reads that text again: the text overloads of
// FormatDate are deleted so that no such path compiles.

// A date as the screens and the SQL text want it:
//   style 1     DD/MM/YYYY   (boxes and report texts)
//   style 2, 3  MM/DD/YYYY   (date literals in SQL text)
//   style 4     YYYY-MM-DD
//   any other   the empty text
// A null or invalid date, and a value that is no stored date, give the empty
// text, so that no stray text ever reaches SQL through a date.
std::string FormatDate(const QDate& date, int style);
// A value as the database returned it: a date, or a text in the stored form
// "YYYY-MM-DD[ HH:MM:SS]". Any other text is no date here.
std::string FormatDate(const sql::Value& value, int style);
std::string FormatDate(std::string_view value, int style) = delete;
std::string FormatDate(const std::string& value, int style) = delete;
std::string FormatDate(const char* value, int style) = delete;

// The day of a value the database returned (a date, or a text in the stored
// form "YYYY-MM-DD[ HH:MM:SS]", as a grid or list filled from a query holds
// it); a null QDate for null and for anything else.
QDate StoredDate(const sql::Value& value);

// A date as the operator types it or a screen shows it, read once by the
// screen's rule: day first ("05/03/2026", "5-3-26", "05.03.2026",
// "5 Mar 2026"), or year first ("2026-03-05", "20260305"); a time after it
// is ignored. Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999.
// Nothing when the text is no date: a text that is no date day first is never
// taken month first.
std::optional<QDate> ReadScreenDate(std::string_view text);

// The screen's form, DD/MM/YYYY; empty for a null date.
std::string ScreenDate(const QDate& date);

// The one form in which a date enters SQL: the quoted literal 'MM/DD/YYYY'
// for SQL text, and the same text as a bound value. A null date gives the
// literal null and a null value.
std::string SqlDateLiteral(const QDate& date);
sql::Value SqlDateValue(const QDate& date);
// A day as a date value in the stored form ("YYYY-MM-DD 00:00:00"), which a
// date column compares without parsing; NULL for an invalid date.
sql::Value StoredDateValue(const QDate& date);

}  // namespace core
