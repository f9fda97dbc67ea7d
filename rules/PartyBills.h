#pragma once
// The order window's party-bill comparison: one supplier's goods-received
// notes set against the accounts program's credit entries, both in the work
// table MixInvoice under their book number (notes "IT" with their net total,
// accounts entries "AC" with their credit negated), so that a book number
// whose rows add up to 0 agrees.
#include <string>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Value.h"
#include "rules/MixInvoice.h"

namespace sql {
class Connection;
}

namespace rules::stock {

// The marks of MixInvoice.ACIT for the two sides.
inline constexpr const char* kPartyNoteMark = "IT";
inline constexpr const char* kPartyAccountsMark = "AC";

// The supplier's goods-received notes (type 1), as SqlText keeps them after
// a run; the name quoted.
std::string PartyNotesQuery(const std::string& supplier);
// The list the report shows.
inline constexpr const char* kPartyBillsList =
    " Select * from MixInvoice  Order by Bookno,SupplierName  ";

struct PartyBillsOutcome {
    enum class State {
        NoSupplier,  // the supplier box was blank: nothing ran
        NoAccounts,  // the accounts database did not open (its opener told why)
        Done,        // `rows` holds MixInvoice, ordered by book number and supplier
    } state = State::NoSupplier;
    sql::Recordset rows;
    int notes = 0;    // notes written into MixInvoice
    int entries = 0;  // accounts entries written into MixInvoice
};

// The run for the supplier named `supplierText` (trimmed; blank: nothing
// runs) on the back-office connection and the open accounts database
// (core::RunWithAccounts opens it for one run). The accounts entries are read
// first; then, in one write transaction on the back-office connection,
// MixInvoice is emptied, filled and read, so that two stations take turns and
// each reads its own supplier's rows. Statement errors throw sql::DbError with
// MixInvoice as it was before the run.
PartyBillsOutcome ReconcilePartyBillsOn(sql::Connection& main, sql::Connection& accounts,
                                        const std::string& supplierText);

// The same run in two steps, for a window that makes the comparison off its
// thread. First the supplier's accounts entries, read on the accounts
// database (a blank supplier reads nothing: `supplier` stays empty).
struct PartyAccounts {
    std::string supplier;  // trimmed; "" for a blank box
    std::vector<rules::documents::AccountsEntry> entries;
};
PartyAccounts ReadPartyAccounts(sql::Connection& accounts, const std::string& supplierText);
// Then the rows, on a connection that may write only tables of its own (or
// on the program's): MixInvoice there is a copy of its own, filled and read
// as the run above fills and reads the shop's, every statement looking at
// the watch's stop first; a stop or failure leaves nothing. Once the window
// has the rows, KeepPartyBills writes them into the shop's MixInvoice in one
// transaction (the view MixInEqual reads it), as the run above leaves it.
PartyBillsOutcome PartyBillsRows(sql::Connection& c, const PartyAccounts& accounts,
                                 const sql::RunWatch& watch);
void KeepPartyBills(sql::Connection& main, const sql::Recordset& rows);

}  // namespace rules::stock
