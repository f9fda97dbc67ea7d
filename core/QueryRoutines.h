#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/sql/Value.h"

class QDate;

namespace core {

struct Session;

// The shared query routines. They run on session.MainConnection and keep no
// state of their own.

// The highest value of `column` in `table` plus one; 1 when there is none.
// `table` may carry a where clause to number within a parent ("Items where
// barcode<91127 "). Runs "select Max(<column>) from <table>", leaving that
// text in session.SqlText. A text column counts by the number its highest
// value begins with ("007" gives 8, "abc" gives 1). Errors of the query reach
// the caller (DbError); a result beyond the 32-bit range is an overflow error.
std::int32_t NextId(Session& session, std::string_view table, std::string_view column);

// The first field of the first row as text ("5", "7.5", "Soap", a date as
// "2011-03-04"); "0" when the query fails, returns no row or a null value. No
// message; neither SqlText nor the shared recordsets are touched.
std::string GetScalar(Session& session, std::string_view sqlText);

// A date as the screens and the SQL text want it:
//   style 1     DD/MM/YYYY   (boxes and report texts)
//   style 2, 3  MM/DD/YYYY   (date literals in SQL text)
//   style 4     YYYY-MM-DD
//   any other   the empty text
// The value is a date as the database returns it ("2011-03-04 00:00:00",
// "2011-03-04"), or a date text in the regional form the screens show,
// day first: "04/03/2011", "4-3-11", "04.03.2011"; month names ("4 Mar 2011",
// "Mar  4 2011") and "YYYYMMDD" read too, a time after the date is ignored.
// A day-first text that is no valid date but reads as one month first
// ("03/25/2011") is taken month first. Two-digit years 00-29 are 2000-2029,
// 30-99 are 1930-1999. A value that is no date gives the empty text, so that
// no stray text ever reaches SQL through a date.
std::string FormatDate(std::string_view value, int style);
std::string FormatDate(const std::string& value, int style);
std::string FormatDate(const char* value, int style);
std::string FormatDate(const sql::Value& value, int style);
std::string FormatDate(const QDate& date, int style);

// The calendar date a value of FormatDate's forms reads as.
struct CalendarDate {
    int year = 0, month = 0, day = 0;
};
std::optional<CalendarDate> ReadDisplayDate(std::string_view value);

}  // namespace core
