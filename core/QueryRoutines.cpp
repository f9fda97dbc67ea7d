/*
 * Small shared query helpers and date conversions. NextId and GetScalar each run a one-value
 * query: NextId through the session's main connection, and GetScalar on the session's connection
 * or a given one, turning every failure into "0". The date functions convert between QDate, the
 * database's stored values and the fixed screen and SQL forms.
 */
#include "core/QueryRoutines.h"

#include <QDate>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"
#include "core/ui/ScreenDate.h"

namespace core {

std::int64_t NextId(Session& session, std::string_view table, std::string_view column) {
    session.SqlText = "select Max(" + std::string(column) + ") from " + std::string(table);
    sql::Recordset rs = MainConnectionOf(session).Execute(session.SqlText);
    const sql::Value& v = rs.Field(0);
    if (v.IsNull()) return 1;
    // A text maximum counts by its leading number, so "007" gives 7.
    double n = v.IsNumber() ? v.Number() : sql::LeadingNumber(v.Text());
    // Whole numbers round halves to the even neighbour.
    double next = std::nearbyint(n + 1);
    // 2^63 is the first double past the 64-bit range.
    if (!(next >= -9223372036854775808.0 && next < 9223372036854775808.0))
        throw sql::DbError("The next number after the highest " + std::string(column) + " (" +
                           sql::FormatNumber(n) + ") is more than a whole number can be.");
    return static_cast<std::int64_t>(next);
}

std::string GetScalar(Session& session, std::string_view sqlText) {
    // Without a main connection, no query runs at all.
    if (!session.MainConnection) return "0";
    return GetScalar(*session.MainConnection, sqlText);
}

std::string GetScalar(sql::Connection& connection, std::string_view sqlText) {
    try {
        sql::Recordset rs = connection.Execute(sqlText);
        const sql::Value& v = rs.Field(0);
        if (v.IsNull()) return "0";
        return v.Text();
    } catch (...) {
        return "0";
    }
}

std::optional<QDate> ReadScreenDate(std::string_view text) {
    return ui::ReadScreenDate(text);
}

QDate StoredDate(const sql::Value& value) {
    // Only the first ten characters are read, so "2011-03-04 12:00:00" gives 4 March 2011; a
    // shorter text gives a null QDate.
    const std::string stored = value.DateText();  // "YYYY-MM-DD HH:MM:SS" or empty
    if (stored.size() < 10) return {};
    return QDate::fromString(QString::fromLatin1(stored.data(), 10), Qt::ISODate);
}

std::string FormatDate(const QDate& date, int style) {
    if (!date.isValid()) return {};
    // Sixteen bytes hold each ten-character form and its terminator.
    char buf[16];
    switch (style) {
        case 1:
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.day(), date.month(), date.year());
            break;
        case 2:
        case 3:
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.month(), date.day(), date.year());
            break;
        case 4:
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year(), date.month(), date.day());
            break;
        default:
            return {};
    }
    return buf;
}

std::string FormatDate(const sql::Value& value, int style) {
    return FormatDate(StoredDate(value), style);
}

std::string ScreenDate(const QDate& date) {
    return FormatDate(date, 1);
}

std::string SqlDateLiteral(const QDate& date) {
    // For 4 March 2011 this gives '03/04/2011'.
    return date.isValid() ? "'" + FormatDate(date, 2) + "'" : std::string("null");
}

sql::Value SqlDateValue(const QDate& date) {
    return date.isValid() ? sql::Value(FormatDate(date, 2)) : sql::Value();
}

sql::Value StoredDateValue(const QDate& date) {
    // Built from the QDate directly, with midnight appended, not through FormatDate.
    return date.isValid()
               ? sql::Value::Date(date.toString("yyyy-MM-dd").toStdString() + " 00:00:00")
               : sql::Value();
}

}  // namespace core
