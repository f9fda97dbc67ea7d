/*
 * Builds the SQL text that inserts a Parties row from the current row of a customer recordset.
 * Text fields are trimmed and quoted with QuoteN. Numbers are written with FormatNumber, and a
 * null number throws DbError naming its column, while a null text becomes an empty quoted text.
 */
#include "core/PartyRows.h"

#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace core {

namespace {

std::string Num(const sql::Recordset& rs, const char* name) {
    const sql::Value& v = rs.Field(name);
    if (v.IsNull())
        throw sql::DbError(std::string("The value of ") + name +
                           " is null and cannot be written as a number.");
    // SupplierID goes through QuoteN after this, so PCode is written as text, while Dr and Cr stay
    // bare numbers.
    return sql::FormatNumber(v.Number());
}

std::string Trimmed(const sql::Recordset& rs, const char* name) {
    const sql::Value& v = rs.Field(name);
    // Null gives the empty text, so it is quoted as empty, not as NULL.
    return v.IsNull() ? std::string() : sql::TrimBlanks(v.Text());
}

}  // namespace

std::string PartiesRowInsert(const sql::Recordset& rs) {
    // Area "-" for a new account.
    return PartiesRowInsertInArea(rs, "-");
}

std::string PartiesRowInsertInArea(const sql::Recordset& rs, const std::string& area) {
    return std::string(
               " INSERT INTO Parties  (Phone,Email,Fax,Area,PCode, PNAME, ADR2, CITY, Country, "
               "Dr, Cr ) ") +
           "  VALUES     (0,0,0," + sql::QuoteN(area) + "," + sql::QuoteN(Num(rs, "SupplierID")) +
           ", " + sql::QuoteN(Trimmed(rs, "SupplierName")) + ", " +
           sql::QuoteN(Trimmed(rs, "Address")) + ", " + sql::QuoteN(Trimmed(rs, "City")) + ", " +
           sql::QuoteN(Trimmed(rs, "Country")) + "," + Num(rs, "Dr") + ", " + Num(rs, "Cr") + ")";
}

}  // namespace core
