/*
 * Builds the SQL texts behind the goods-received window's finders by joining fixed PurchaseMaster
 * selects with a type number and with a month and year, a quoted day, a book number or a
 * line-search filter. Each finder fills a FinderQueries: a list query with chosen columns, and a
 * picker query of whole rows. DayFinder also fills a supplier query. LineSearchFilter turns a
 * column and a typed value into a PurchaseReport subquery, or into an error text, and SearchFinder
 * appends that filter. Typed values become number or date literals, or are quoted, before they are
 * joined in.
 */
#include "rules/NoteFinders.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/QueryRoutines.h"
#include "core/sql/Names.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace rules::goods_received {

namespace {

// Ends in "types=", so the type number must come straight after it, and each finder then appends
// its own " and ..." conditions.
const char* const kL =
    "Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, "
    "UserName, FileNo, Grn, GR, Post  from PurchaseMaster where types=";
// The same columns as kL, kept to documents whose Fileno is '0'.
const char* const kLU =
    "Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, "
    "UserName, FileNo, Grn, GR, Post  from PurchaseMaster where Fileno='0' and types=";
const char* const kK = "Select * from PurchaseMaster where  types=";

std::string T(int type) {
    return std::to_string(type);
}
std::string M(const QDate& d) {
    return std::to_string(d.month());
}
std::string Y(const QDate& d) {
    return std::to_string(d.year());
}
// Gives only the date text: every caller writes the single quotes around it.
std::string D(const QDate& d) {
    return core::FormatDate(d, 2);  // inside a quoted literal of the query
}

// After trimming, an optional sign and then an optional dot may come before the first digit. So
// "-.5" and "+7x" pass, while "abc", "-" and "" fail.
bool StartsWithNumber(std::string_view text) {
    const std::string t = sql::TrimBlanks(text);
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i < t.size() && t[i] == '.') ++i;
    return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));
}

}  // namespace

std::string BookNumberOf(std::string_view typed) {
    return sql::FormatNumber(sql::LeadingNumber(typed));
}

FinderQueries MonthFinder(int type, const QDate& day) {
    FinderQueries q;
    q.list = kL + T(type) + " and month(Grndate)=" + M(day) + " and year(grndate)=" + Y(day) +
             " Order by Grn,GrnDate,SupplierName ";
    q.picker = kK + T(type) + " and month(Grndate)=" + M(day) + " and year(grndate)=" + Y(day);
    return q;
}

// The book number goes in unquoted; BookNumberOf always yields formatted number text, with 0 when
// nothing numeric was typed.
FinderQueries BookFinder(int type, std::string_view typedBook) {
    const std::string b = BookNumberOf(typedBook);
    FinderQueries q;
    q.list = kL + T(type) + " and grn=" + b;
    q.picker = kK + T(type) + " and Grn=" + b;
    return q;
}

// The picker is sorted by supplier name, while the list is sorted by book, date and supplier.
FinderQueries UnfiledFinder(int type, const QDate& day) {
    FinderQueries q;
    q.list = kLU + T(type) + " and month(Grndate)=" + M(day) + " and year(GrnDate)=" + Y(day) +
             " Order by Grn,GrnDate,SupplierName ";
    q.picker = "Select * from PurchaseMaster where year(GrnDate)=" + Y(day) +
               "  and month(grndate)=" + M(day) + " and Fileno='0' and types=" + T(type) +
               " Order by suppliername";
    return q;
}

FinderQueries DayFinder(int type, const QDate& day) {
    FinderQueries q;
    q.list = kL + T(type) + " and Grndate='" + D(day) + "' Order by Grn,GrnDate,SupplierName ";
    q.picker = "Select * from PurchaseMaster where grndate='" + D(day) + "' and types=" + T(type) +
               " Order by Grnno,GrnDate, suppliername";
    // The purchase subquery has no types condition, so suppliers of any document type that day are
    // listed.
    q.suppliers =
        "Select * from Supplier where  supplierid in (Select Supplierid from purchase where "
        "grndate='" +
        D(day) + "') Order by SupplierName";
    return q;
}

// Each order text starts with the quote that closes the date literal, because the query ends open
// after "Grndate='". The column names are compared case-sensitively.
std::optional<std::string> DaySortQuery(int type, const QDate& day, std::string_view column) {
    const char* order = nullptr;
    // The picked column's name as the grid shows it, case and all.
    if (column == "NetTotal")
        order = "' Order by GrnDate,Nettotal,grn ";
    else if (column == "SupplierName")
        order = "' Order by Grn,GrnDate,SupplierName ";
    else if (column == "UserName")
        order = "' Order by GrnDate,UserName,grn";
    else if (column == "Grn")
        order = "' Order by GrnDate,Grn";
    if (!order) return std::nullopt;
    return kL + T(type) + " and Grndate='" + D(day) + order;
}

// Lowercases the type and matches substrings, date and time first, so "datetime" gives "date".
// "bigint" and "smallint" contain "int" and give "number". "varchar" gives "text".
std::string ColumnKind(std::string_view declaredType) {
    if (sql::TrimBlanks(declaredType).empty()) return {};
    std::string t;
    for (char ch : declaredType)
        t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (t.find("date") != std::string::npos || t.find("time") != std::string::npos) return "date";
    for (const char* n : {"int", "numeric", "decimal", "money", "real", "float", "double", "bit"})
        if (t.find(n) != std::string::npos) return "number";
    return "text";
}

SearchFilter LineSearchFilter(int type, std::string_view column, std::string_view value,
                              const std::vector<std::string>& columns, std::string_view kind) {
    SearchFilter out;
    const std::string c = sql::TrimBlanks(column);
    const std::string v = sql::TrimBlanks(value);
    const std::string* name = nullptr;
    for (const std::string& known : columns)
        if (!c.empty() && sql::SameName(known, c)) name = &known;
    if (!name) {
        out.error = c.empty() ? "Choose the column to search in."
                              : "\"" + c + "\" is no column of the goods-received lines.";
        return out;
    }
    std::string literal;
    // A column of no declared type (a computed column): a value that is a
    // number and nothing else is compared as a number.
    if (kind.empty()) {
        char* end = nullptr;
        const std::string t = sql::TrimBlanks(v);
        const double n = t.empty() ? 0 : std::strtod(t.c_str(), &end);
        // strtod must consume the whole trimmed text and give a finite result. "12.5" is a number;
        // "12abc" and "inf" are text.
        kind = (!t.empty() && end && *end == '\0' && std::isfinite(n)) ? "number" : "text";
    }
    if (kind == "date") {
        // Typed, so read once by the screen's rule: day first.
        const std::optional<QDate> d = core::ReadScreenDate(v);
        if (!d) {
            out.error = "Type a date (DD/MM/YYYY) to search " + *name + ".";
            return out;
        }
        literal = core::SqlDateLiteral(*d);
    } else if (kind == "number") {
        if (!StartsWithNumber(v)) {
            out.error = "Type a number to search " + *name + ".";
            return out;
        }
        // Only the leading number is used, so "12abc" searches a number column for 12.
        literal = sql::FormatNumber(sql::LeadingNumber(v));
    } else {
        literal = sql::Quote(v);
    }
    // The bracketed name comes from the columns list, never from the typed column text.
    out.filter = " and GrnNo in (Select GrnNo from PurchaseReport Where Types=" + T(type) +
                 " and [" + *name + "] =" + literal + ")";
    return out;
}

FinderQueries SearchFinder(int type, const std::string& filter) {
    FinderQueries q;
    // The filter must begin with " and". An empty filter lists every document of the type.
    q.list = kL + T(type) + filter + " Order by GrnDate,SupplierName";
    q.picker = kK + T(type) + filter + " Order by GrnDate,SupplierName";
    return q;
}

std::string CheckMonthQuery(int type, const QDate& day) {
    return " Select PoDate,Grndate,G,BillNo,NetTotal from Purchase Where month(GrnDate)=" + M(day) +
           " and Year(grndate)=" + Y(day) + " and  Types=" + T(type) + " Order by G";
}

// Both days are inclusive, since BETWEEN includes its ends.
std::string CheckRangeQuery(int type, const QDate& from, const QDate& to) {
    return " Select PoDate,Grndate,G,BillNo,NetTotal from Purchase Where  Types=" + T(type) +
           " and GrnDate Between '" + D(from) + "' and '" + D(to) + "' Order by G";
}

}  // namespace rules::goods_received
