#pragma once
// What a box or grid cell typed by the operator may hold when it feeds a
// column of the database: a number that reads whole (the number-box rule),
// within what the column holds; a barcode that is a whole number within the
// column's range; a text within the column's declared length. Every save
// checks its typed numbers with these before anything is written, so a
// typed line is never left out or stored as another number, and the
// database never answers with an overflow.
#include <QDate>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLineEdit;

namespace sql {
class Connection;
}

namespace core {

// The numbers a numeric column holds, from its declared type.
struct NumericColumn {
    double largest = 0;       // the largest value (the smallest is its negative)
    std::string largestText;  // as the operator is told it: "999999999999999.999"
    int scale = 0;            // decimals kept
    // numeric(p, s) and money: a value rounded to the scale stays below
    // this (10^(p - s)), which the largest as a double may round up to
    double below = 0;
};

// The range of a column declared numeric(p, s), decimal, money, smallmoney,
// bigint, int, smallint or tinyint (read from the catalog); nothing for any
// other type or an unknown column.
std::optional<NumericColumn> NumericColumnOf(sql::Connection& c, std::string_view table,
                                             std::string_view column);

// The range of a column of this declared type ("int", "money",
// "numeric(18,3)"): what a typed number compared with such a column may be;
// nothing for a type that is no number.
std::optional<NumericColumn> NumericColumnOfDeclared(std::string_view type);

// The same for several columns (table, column) in one read of the catalog,
// in the order asked: a save that checks many columns asks once.
struct ColumnName {
    std::string_view table, column;
};
std::vector<std::optional<NumericColumn>> NumericColumnsOf(sql::Connection& c,
                                                           const std::vector<ColumnName>& columns);

// The declared length of a text column (nvarchar(50) -> 50); 0 when the
// column is no text column of a declared length.
int ColumnTextLength(sql::Connection& c, std::string_view table, std::string_view column);
// Each box takes no more characters than its text column of the table holds,
// so a typed text is never cut or refused by the database; a box whose
// column has no declared length stays as it is.
void LimitToColumns(sql::Connection& c, std::string_view table,
                    std::initializer_list<std::pair<QLineEdit*, const char*>> boxes);

// Why a typed number cannot be stored, naming the field ("Qty", or "row 3,
// A.Qty" for a grid): empty when the text is blank (0) or the whole text is
// a number (an optional sign, digits, at most one point) that the column
// holds (no column: only the reading is checked). Text beside the digits
// ("7abc", "1,500", "1e3", " 1,5") is a slip, not a smaller number, and a
// fraction typed for a whole-number column is refused, not cut off.
std::string TypedNumberRefusal(const std::string& field, std::string_view text,
                               const std::optional<NumericColumn>& column);

// The largest code a box may give a row (a supplier, customer, department,
// category, user...): the vouchers and the tills keep codes as int, so a
// larger code would make a row no other part of the program can use.
constexpr long long kLargestCode = 2147483647;
// Why a typed code cannot be stored, naming the field: the number rule
// above, a whole number, and at most kLargestCode.
std::string CodeRefusal(const std::string& field, std::string_view text);

// The same rule under the name the money and code boxes have used.
std::string NumberAloneRefusal(const std::string& field, std::string_view text,
                               const std::optional<NumericColumn>& column);

// The dates a date column holds, from its declared type: smalldatetime from
// 01/01/1900 to 06/06/2079, datetime from 01/01/1753, date from the year 1;
// nothing for a column of another type or an unknown column.
struct DateColumn {
    QDate first, last;
};
std::optional<DateColumn> DateColumnOf(sql::Connection& c, std::string_view table,
                                       std::string_view column);
// Why a date cannot be stored in the column, naming the field; empty when
// the column holds it (or the date is null: whether one is needed is the
// caller's rule).
std::string DateRefusal(const std::string& field, const QDate& date,
                        const std::optional<DateColumn>& column);

// A typed text as the number box reads it, in one pass for the common case:
// its number (sql::LeadingNumber) and whether the whole text is that number
// (the rule of TypedNumberRefusal). A save that reads every cell of many
// lines reads each with this once.
struct TypedNumber {
    double value = 0;
    bool readsWhole = true;
};
TypedNumber ReadTypedNumber(std::string_view text);

// Whether the column keeps `value` (a typed number as sql::LeadingNumber
// reads it) as it is: without overflow, and whole where the column holds
// whole numbers only (codes, bill and row numbers, counts), so that no
// fraction is cut off; what TypedNumberRefusal holds a number against. A save that checks many
// cells reads each once and asks this, building the refusal's text only for a cell it refuses.
bool ColumnHolds(const NumericColumn& column, double value);
// Whether `value` has a fraction the column, which holds whole numbers
// only (no decimals), would cut off.
bool FractionOfWhole(const NumericColumn& column, double value);

// The barcode a typed text names: a whole number within the range of the
// barcode columns (bigint), read exactly. Nothing for "abc", "12.5", "1e25"
// or 20 digits.
std::optional<long long> BarcodeOf(std::string_view text);

// Why a typed barcode cannot be stored, naming the field; empty when it is
// one (or blank).
std::string BarcodeRefusal(const std::string& field, std::string_view text);

}  // namespace core
