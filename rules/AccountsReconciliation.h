#pragma once
// The comparison of the goods-received notes with the accounts program's
// vouchers: both go into the work table MixInvoice under their book number
// (notes with their net total, accounts credits negated), and one of four
// lists of it is read back for a report.
#include <QDate>
#include <string>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Value.h"
#include "rules/MixInvoice.h"

namespace sql {
class Connection;
}

namespace rules::goods_received {

// How the report is arranged, and how an accounts entry's book number is read.
enum class ReconcileLayout {
    ByBookNumber,  // "GrnReport": design ACITGrnReport
    BySupplier,    // "SupplierWise": design ACITGrnPartWise
};

// The list of MixInvoice rows the report shows.
enum class ReconcileList {
    None,          // no option chosen: nothing runs
    Unbalanced,    // chkError: book numbers whose total lies outside -50 to 50
    Once,          // chkOne: book numbers that occur once
    SupplierOnce,  // chkSupplier: supplier names that occur once
    All,           // chkAll
};

// The marks of MixInvoice.ACIT for the two sources.
inline constexpr const char* kNoteMark = "-";
inline constexpr const char* kAccountsMark = "--";

// The date range clause of both sources, both days included.
std::string ReconcileRange(const QDate& from, const QDate& to);
// The goods-received notes of the range whose net total is above 5.
std::string ReconcileNotesQuery(const std::string& range);
// The accounts credits of kind 1 of the range.
std::string ReconcileVouchersQuery(const std::string& range);
// The list query of an option; empty for None.
std::string ReconcileListQuery(ReconcileList list, ReconcileLayout layout);
// How a layout reads an accounts entry's book number (rules::documents::AccountsBookNumber):
// by book number the number in Grn, else (0, blank or no number) the number
// in Billno; by supplier the number in Billno only when Grn is blank.
rules::documents::BookNumberRule BookNumberRuleOf(ReconcileLayout layout);
// The report design of a layout.
const char* ReconcileDesign(ReconcileLayout layout);

// What a run gives back.
struct ReconcileOutcome {
    enum class State {
        NoListChosen,  // nothing ran
        NoAccounts,    // the accounts database did not open (its opener told why)
        Done,          // `rows` holds the list
    } state = State::NoListChosen;
    sql::Recordset rows;
    int notes = 0;     // notes written into MixInvoice
    int vouchers = 0;  // accounts entries written into MixInvoice
    // ReconcileRows only: every row its copy of MixInvoice holds at the end
    // (GrnDate, SupplierName, BookNo, Total, ACIT), in the order written.
    sql::Recordset table;
};

// The run on the back-office connection and the open accounts database
// (core::RunWithAccounts opens it for one run). The list is checked before
// anything else: None runs nothing. The accounts entries are read first; then,
// in one write transaction on the back-office connection, MixInvoice is
// emptied, filled with the notes and the entries, the rows of the shop's own
// name taken out (by book number only; `shopName`, never when it is blank)
// and the list read, so that two runs take turns and each reads its own
// rows. Statement errors throw sql::DbError with MixInvoice as it was before
// the run.
ReconcileOutcome ReconcileOn(sql::Connection& main, sql::Connection& accounts,
                             const std::string& shopName, const QDate& from, const QDate& to,
                             ReconcileLayout layout, ReconcileList list);

// The same run in steps, for a window that makes the list off its thread.
// First the accounts entries of the range, read on the accounts database
// (another file, which a connection of the shop's cannot see), their book
// numbers read by the layout's rule.
struct ReconcileAccounts {
    ReconcileLayout layout = ReconcileLayout::ByBookNumber;
    std::string range;       // ReconcileRange of the dates
    bool haveRange = false;  // both dates are dates
    std::vector<rules::documents::AccountsEntry> entries;
};
// Read on the window's thread with an empty watch, or off it on a reader of
// the accounts database's own (Connection::NewReader) with the run's watch:
// its stop is looked at before the statement and between rows.
ReconcileAccounts ReadReconcileAccounts(sql::Connection& accounts, const QDate& from,
                                        const QDate& to, ReconcileLayout layout,
                                        const sql::RunWatch& watch = {});
// Then the list where no such connection is had: ReconcileOn's work on the
// program's connection (`main`) after its accounts read.
ReconcileOutcome RefillReconcile(sql::Connection& main, const ReconcileAccounts& accounts,
                                 const std::string& shopName, ReconcileList list);
// Or the list, as ReconcileOn fills and reads MixInvoice, on a connection
// that may write only tables of its own (or on the program's): MixInvoice
// there is a copy of its own, and MixInEqual one that sums that copy, every
// statement looking at the watch's stop first; the list is read through
// the watch. `table` gets every row of the copy, which KeepReconcile writes
// into the shop's MixInvoice once the list is made, so that the shop's
// table ends as ReconcileOn leaves it. A stop (sql::ReadStopped) or a
// failure leaves nothing behind. None runs nothing.
ReconcileOutcome ReconcileRows(sql::Connection& c, const ReconcileAccounts& accounts,
                               const std::string& shopName, ReconcileList list,
                               const sql::RunWatch& watch);
// The run's rows in one transaction on `c`, a connection that may write the
// shop's tables (off the window's thread: Connection::NewWriter): MixInvoice
// emptied and given `table` (ReconcileOutcome::table), every statement
// looking at the watch's stop first; a stop or a failure rolls it back.
void KeepReconcile(sql::Connection& c, const sql::Recordset& table,
                   const sql::RunWatch& watch = {});

}  // namespace rules::goods_received
