/*
 * Builds one supplier's party-bill rows in MixInvoice. The supplier's type 1 notes are copied by
 * one insert-select, then the accounts credit entries are added one by one. The accounts entries
 * are always read first, on their own connection. FillPartyBills then writes both sides either
 * into the shop's MixInvoice through RefillMixInvoice, or into a private copy on a watched
 * connection, and the list query reads the result back.
 */
#include "rules/PartyBills.h"

#include <vector>

#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/WatchedConnection.h"
#include "rules/MixInvoice.h"

namespace rules::stock {

namespace {

// Shared by the insert-select and PartyNotesQuery, so the query text kept for the report selects
// the same notes the insert copied; the supplier name follows the '='.
const char* const kNotesWhere = "From PurchaseMaster          Where Types=1  and SupplierName=";

// Fills MixInvoice (the shop's or a copy of the connection's own) with the
// supplier's notes and accounts entries.
void FillPartyBills(sql::Connection& c, const PartyAccounts& a, PartyBillsOutcome& out) {
    // The notes straight from the view, in their date and book order;
    // MixInvoice's columns make the book number and the net total whole
    // numbers.
    sql::Recordset notes = c.Execute(
        "INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT) "
        "SELECT GrnDate, LTRIM(RTRIM(SupplierName)), Grn, NetTotal, 'IT' " +
            std::string(kNotesWhere) + "? Order by grnDate,Grn ",
        {sql::Value(a.supplier)});
    // The notes count is the number of rows the insert-select wrote.
    out.notes = static_cast<int>(notes.RecordsAffected());
    for (const rules::documents::AccountsEntry& e : a.entries) {
        rules::documents::InsertMixInvoiceRow(c, e.date, e.supplier, e.bookNo, e.total,
                                              kPartyAccountsMark);
        ++out.entries;
    }
}

}  // namespace

std::string PartyNotesQuery(const std::string& supplier) {
    // The same clause, with the name quoted inline rather than bound, because the result is kept
    // as text.
    return std::string("Select * ") + kNotesWhere + sql::QuoteN(supplier) +
           " Order by grnDate,Grn ";
}

PartyAccounts ReadPartyAccounts(sql::Connection& accounts, const std::string& supplierText) {
    PartyAccounts out;
    out.supplier = sql::TrimBlanks(supplierText);
    // A blank box runs no query; the empty supplier makes both callers return the NoSupplier
    // state.
    if (out.supplier.empty()) return out;
    sql::Recordset rs = accounts.Execute(
        " SELECT   Srno, GrnDate, SupplierName, Grn,Cheque as Billno ,VTypes, Cr as NetTotal "
        "FROM     VoucherGrns WHERE  Cr>0  and vtypes=1 and SupplierName=?  Order by "
        "GrnDate,Srno",
        {sql::Value(out.supplier)});
    // Column positions are looked up once by name and reused for every row.
    const int date = rs.FieldIndex("GrnDate"), name = rs.FieldIndex("SupplierName"),
              grn = rs.FieldIndex("Grn"), billno = rs.FieldIndex("Billno"),
              credit = rs.FieldIndex("NetTotal");
    for (const auto& row : rs.Rows()) {
        rules::documents::AccountsEntry e;
        e.date = row[date];
        e.supplier = row[name].IsNull() ? std::string() : sql::TrimBlanks(row[name].Text());
        e.bookNo = rules::documents::AccountsBookNumber(
            row[grn], row[billno], rules::documents::BookNumberRule::ChequeWhenGrnBlank);
        // The credit is negated, and a NULL credit counts as 0. For example, a credit of 5000
        // becomes -5000, which cancels a note of net total 5000 under the same book number.
        e.total = -(row[credit].IsNull() ? 0.0 : row[credit].Number());
        out.entries.push_back(std::move(e));
    }
    return out;
}

PartyBillsOutcome ReconcilePartyBillsOn(sql::Connection& main, sql::Connection& accounts,
                                        const std::string& supplierText) {
    PartyBillsOutcome out;
    // The accounts side first, outside the shop database's transaction.
    const PartyAccounts a = ReadPartyAccounts(accounts, supplierText);
    // The accounts are read before the shop database is written, so a blank supplier touches
    // neither MixInvoice nor the transaction.
    if (a.supplier.empty()) return out;
    out.rows = rules::documents::RefillMixInvoice(
        main, [&](sql::Connection& c) { FillPartyBills(c, a, out); }, kPartyBillsList);
    out.state = PartyBillsOutcome::State::Done;
    return out;
}

PartyBillsOutcome PartyBillsRows(sql::Connection& c, const PartyAccounts& accounts,
                                 const sql::RunWatch& watch) {
    PartyBillsOutcome out;
    if (accounts.supplier.empty()) return out;
    sql::WatchedConnection watched(c, watch);
    // The private MixInvoice lives only while this function runs; filling and reading it through
    // the watched connection lets the watch stop the run at any statement.
    core::PrivateTable copy(watched, "MixInvoice");
    FillPartyBills(watched, accounts, out);
    out.rows = watched.Execute(kPartyBillsList);
    out.state = PartyBillsOutcome::State::Done;
    return out;
}

void KeepPartyBills(sql::Connection& main, const sql::Recordset& rows) {
    rules::documents::KeepMixInvoice(main, rows);
}

}  // namespace rules::stock
