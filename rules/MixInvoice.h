#pragma once
// The work table MixInvoice, where the comparisons of goods-received notes
// with the accounts program's vouchers put both sides under their book number
// (the goods-received reconciliation, the order window's party-bill
// comparison). It is one table for every station and both comparisons, and
// the view MixInEqual reads it, so it stays one real table: a run reads what
// it needs from the accounts database first, then empties, fills and reads the
// table in one write transaction on the shop database, and runs take turns
// (the order window's comparison and the goods-received window's check fill
// a copy of their own off the window's thread and write its rows into the
// table in one transaction once the list is made: rules/PartyBills.h,
// rules/AccountsReconciliation.h).
#include <functional>
#include <string>

#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

namespace sql {
class Connection;
}

namespace rules::documents {

// Empties MixInvoice, runs `fill` and reads `listQuery`, all in one write
// transaction on `main`; returns the list. A failure throws sql::DbError and
// leaves the table as it was.
sql::Recordset RefillMixInvoice(sql::Connection& main,
                                const std::function<void(sql::Connection&)>& fill,
                                const std::string& listQuery);

// Empties MixInvoice and writes `rows` (their GrnDate, SupplierName, BookNo,
// Total and ACIT, in their order) into it, in one write transaction on
// `main`: how a run made on a copy of its own leaves the table as a run on
// the table itself would. A failure leaves the table as it was.
void KeepMixInvoice(sql::Connection& main, const sql::Recordset& rows);

// One accounts entry as it goes into MixInvoice: its date, the supplier's
// name trimmed, its book number as the comparison reads it, and its credit
// negated.
struct AccountsEntry {
    sql::Value date;
    std::string supplier;
    long long bookNo = 0;
    double total = 0;
};

// One row of MixInvoice, its values bound (a supplier's name from another
// program's database never becomes part of the statement).
void InsertMixInvoiceRow(sql::Connection& main, const sql::Value& date, const std::string& supplier,
                         long long bookNo, double total, const std::string& mark);

// How the book number of an accounts entry is read from its Grn and its
// cheque number (Billno), both texts of the accounts program.
enum class BookNumberRule {
    // The number in Grn; when that is 0 or no number, the number in Billno.
    GrnElseCheque,
    // The number in Billno only when Grn is blank after trimming, else the
    // number in Grn (a Grn that is no number files the entry under 0).
    ChequeWhenGrnBlank,
};

// The book number under which an accounts entry goes into MixInvoice. A text
// counts by the number it begins with (none: 0); a null is blank.
long long AccountsBookNumber(const sql::Value& grn, const sql::Value& billno, BookNumberRule rule);

}  // namespace rules::documents
