/*
 * Turns stored field values into the text a report prints, and orders values the way reports sort
 * them. FormatValue tries, in turn, the date pattern (when the value parses as a stored date),
 * then the number format, then the plain text. FormatNumber does its own rounding, sign and
 * thousands grouping. FormatDateParts expands pattern letters run by run. CompareValues ranks
 * nulls, then numbers, dates and texts.
 */
#include "core/report/Format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/sql/Rounding.h"

namespace report {

namespace {

// Indexed by QDate::month() - 1, which runs from 1 to 12.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
// Indexed by QDate::dayOfWeek() - 1, where Monday is 1 and Sunday is 7.
const char* const kWeekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

// Pads to at least two digits: 5 gives "05", while 2026 keeps all four digits.
std::string Two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Expects digits only, with no sign or point. A comma goes before each digit whose count of digits
// to its right is a multiple of three: "1234567" gets commas at i=1 and i=4, giving "1,234,567".
std::string GroupThousands(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

// Builds the unsigned body first and adds the "-" last, so the grouping only ever sees digits and
// a point. Non-finite values skip all formatting.
std::string FormatNumber(double v, const NumberFormat& f) {
    if (!std::isfinite(v)) return sql::FormatNumber(v);
    std::string body;
    bool negative = false;
    if (f.decimals < 0) {
        body = sql::FormatNumber(v);
        if (!body.empty() && body[0] == '-') {
            negative = true;
            body.erase(0, 1);
        }
    } else {
        // Rounded by the program's one rule (see core/sql/Rounding.h): 1.005
        // prints 1.01, a sum that came out as 1533.2499999999998 prints
        // 1533.25, as the figures on paper do, and as the database rounds.
        const int d = std::min(f.decimals, 15);
        // The absolute value of the rounded number, since the sign is decided separately from the
        // digits.
        const double r = std::fabs(sql::RoundHalfAwayFromZero(v, d));
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", d, r);
        std::string digits = buf;
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        // A value that rounds to all zeros prints without a minus: -0.001 at two decimals gives
        // "0.00".
        bool zero = digits.find_first_not_of('0') == std::string::npos;
        negative = v < 0 && !zero;
        const std::size_t dd = static_cast<std::size_t>(d);
        // Puts the point back d digits from the right. For -1234.5 with 2 decimals: "1234.50"
        // becomes "123450", then "1234.50", "1,234.50" after grouping, and "-1,234.50" in the end.
        body = dd > 0
                   ? digits.substr(0, digits.size() - dd) + "." + digits.substr(digits.size() - dd)
                   : digits;
    }
    if (f.thousands) {
        auto dot = body.find('.');
        std::string whole = body.substr(0, dot);
        body = GroupThousands(whole) + (dot == std::string::npos ? "" : body.substr(dot));
    }
    return negative ? "-" + body : body;
}

namespace {

// Reads the pattern in runs of one letter, matched without regard to case, and the run's length
// picks the form. "hh:mm" gives minutes because afterHour survives the ':'. A run of three or more
// m after an hour still prints the month name.
std::string FormatDateParts(const QDate& day, const QTime& time, std::string_view pattern) {
    std::string out;
    bool afterHour = false;  // "m" right after an hour is minutes
    size_t i = 0;
    while (i < pattern.size()) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        size_t run = 1;
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == c)
            ++run;
        switch (c) {
            case 'd':
                if (run == 1)
                    out += std::to_string(day.day());
                else if (run == 2)
                    out += Two(day.day());
                else if (run == 3)
                    out += std::string(kWeekdays[day.dayOfWeek() - 1]).substr(0, 3);
                else
                    out += kWeekdays[day.dayOfWeek() - 1];
                afterHour = false;
                break;
            case 'm':
                if (afterHour && run <= 2) {
                    out += run == 1 ? std::to_string(time.minute()) : Two(time.minute());
                } else if (run == 1)
                    out += std::to_string(day.month());
                else if (run == 2)
                    out += Two(day.month());
                else if (run == 3)
                    out += std::string(kMonths[day.month() - 1]).substr(0, 3);
                else
                    out += kMonths[day.month() - 1];
                afterHour = false;
                break;
            case 'y':
                // Both "y" and "yy" print the two-digit year.
                if (run <= 2)
                    out += Two(day.year() % 100);
                else
                    out += std::to_string(day.year());
                afterHour = false;
                break;
            case 'h':
                out += run == 1 ? std::to_string(time.hour()) : Two(time.hour());
                afterHour = true;
                break;
            case 'n':
                out += run == 1 ? std::to_string(time.minute()) : Two(time.minute());
                break;
            case 's':
                out += run == 1 ? std::to_string(time.second()) : Two(time.second());
                break;
            default:
                // Any other character run is copied as written, in its original case.
                out.append(pattern.substr(i, run));
                // separators between hour and minutes keep the minute reading
                if (c != ':' && c != ' ') afterHour = false;
                break;
        }
        i += run;
    }
    return out;
}

// The stored shape "YYYY-MM-DD HH:MM:SS", read by hand: this runs for every
// printed date field.
bool ParseStored(const std::string& s, QDate& day, QTime& time) {
    // Returns -1 on any non-digit, which makes the QDate or QTime built from it invalid. The
    // separator characters themselves are not checked.
    auto num = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    if (s.size() < 19) return false;
    day = QDate(num(0, 4), num(5, 2), num(8, 2));
    time = QTime(num(11, 2), num(14, 2), num(17, 2));
    return day.isValid() && time.isValid();
}

}  // namespace

std::string FormatDate(const QDateTime& when, std::string_view pattern) {
    return FormatDateParts(when.date(), when.time(), pattern);
}

std::string FormatDate(const QDate& day, std::string_view pattern) {
    return FormatDateParts(day, QTime(0, 0), pattern);
}

// Marked as UTC, so the clock fields are kept as they stand with no local time-zone conversion. A
// value that is not in the stored shape gives a default, invalid QDateTime.
QDateTime ValueDate(const sql::Value& v) {
    QDate day;
    QTime time;
    if (!ParseStored(v.DateText(), day, time)) return {};
    return QDateTime(day, time, Qt::UTC);
}

std::string FormatValue(const sql::Value& v, const NumberFormat& number,
                        const std::string& datePattern) {
    if (v.IsNull()) return {};
    // A dated column whose value does not parse as a date falls through to the number and text
    // rules below.
    if (!datePattern.empty()) {
        QDate day;
        QTime time;
        if (ParseStored(v.DateText(), day, time)) return FormatDateParts(day, time, datePattern);
    }
    if (number.decimals >= 0 || number.thousands) {
        if (v.IsNumber() || v.IsText()) return FormatNumber(v.Number(), number);
    }
    return v.Text();
}

namespace {

std::string Folded(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ') --end;
    std::string out(s, 0, end);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

// Returns only -1, 0 or 1. Two nulls compare equal.
int CompareValues(const sql::Value& a, const sql::Value& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    if (a.IsNumber() && b.IsNumber()) {
        double x = a.Number(), y = b.Number();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.IsDate() || b.IsDate()) {
        std::string x = a.DateText(), y = b.DateText();
        // The stored "YYYY-MM-DD HH:MM:SS" text sorts in time order character by character. When
        // either side has no date text, the texts are compared instead.
        if (!x.empty() && !y.empty()) return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
    }
    std::string x = Folded(a.Text()), y = Folded(b.Text());
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace report
