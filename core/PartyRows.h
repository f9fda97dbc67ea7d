#pragma once
// The voucher account of a credit customer: the Parties row whose PCode is
// the customer's code. Every writer of these rows (the customer window's
// Save, the party list rebuilds, the accounts set-up script) builds it here
// from the stored Customer row.
#include <string>

namespace sql {
class Recordset;
}

namespace core {

// The insert of the Parties row of the customer at the recordset's current
// row: Phone, Email and Fax 0, Area '-', PCode the code as text, PNAME,
// ADR2, CITY and Country the trimmed name, address, city and type (quoted),
// Dr and Cr the customer's totals. A null code, Dr or Cr cannot be written
// as a number: DbError, naming the column.
std::string PartiesRowInsert(const sql::Recordset& customer);
// The same with the given Area (quoted): the area an account of the code
// already had, which the rows written for it again keep.
std::string PartiesRowInsertInArea(const sql::Recordset& customer, const std::string& area);

}  // namespace core
