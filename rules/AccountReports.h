#pragma once
// The account reports of the voucher window's "Report List" page: the trial
// summary (and its older form), the party ledger and the profit and expense
// summary. Each takes the page's selection and returns the rows its report
// design prints, with the texts the design is given.
//
// The reports' work tables (balance2, TempVoucher) are private to the run
// (core/PrivateTable.h): two office computers running a report at once each
// get their own rows. On a server backend that guard is a transaction rolled
// back at its end, so the trial summary's recalculation of the balances runs
// and commits before it.
#include <QDate>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"

namespace sql {
class Connection;
}

namespace rules::accounts {

// A row of the page's option list: the text shown, a voucher-type
// restriction, the reports' title and an area restriction.
struct ReportOption {
    const char* options;
    const char* vtypes;
    const char* summry;
    const char* area;
};
// The six options in their order: "All", "Purchase", "Sale", "Cheque",
// "Other", "Profit Expense".
const std::vector<ReportOption>& ReportOptions();
// The option whose text is exactly `text` (case included); null when none.
const ReportOption* FindReportOption(const std::string& text);

// What the page's selection controls hold.
struct ReportSelection {
    std::string option;        // the option box's text
    std::string area;          // the area box's text
    bool allAccounts = false;  // the party's "All"
    // The chosen party's code (its PCode as listed); blank when no party is
    // chosen, which reads as code 0.
    std::string partyCode;
    bool withDate = false;
    QDate from, to;
};

// The queries of the party list beside the area box: every party, or the
// parties of one area (the area quoted).
std::string PartiesOfArea(const std::string& area, bool allAreas);
// The areas of the area box.
extern const char* const kAreaList;

// A report's rows and the texts of its design.
struct AccountReport {
    bool run = false;     // false: nothing is shown
    std::string refusal;  // why not, when a box left empty leaves nothing to list
    std::string title;
    sql::Recordset rows;
    std::string empty;  // what is told, instead of a sheet, when rows has none
};

// The trial summary: every party of the chosen areas (and party) gets its
// balance recalculated; then the parties that stand in some voucher and
// whose debit and credit totals differ, one row each (Account, Area, Dr, Cr,
// Acode, Arcode, RCode = the area's main account title or "0", City),
// ordered by area and account. Option "All" regroups the areas holding
// "Parties" into "Debtors" and "Creditors" by the sign of the balance; the
// "Sale" and "Purchase" options keep to the chosen area, or to the two
// station areas when none is chosen. The summary covers all live vouchers:
// the date range does not apply to it.
AccountReport TrialSummary(sql::Connection& c, const ReportSelection& s);
// The older form (the hidden button): no station restriction for "Sale" and
// "Purchase", and for every option the station areas regrouped into
// "Debtors" and "Creditors" in place of the party areas.
AccountReport OlderTrialSummary(sql::Connection& c, const ReportSelection& s);

// The same in two steps, for a summary whose rows are made off the window's
// thread. First, on the program's connection: the refusal, the title and the
// empty text, and the balances of every party the summary may list
// recalculated and committed (rows stays empty).
enum class SummaryForm { Current, Older };
AccountReport PrepareTrialSummary(sql::Connection& c, const ReportSelection& s, SummaryForm form);
// The first step in two, for a summary whose balances are recalculated off
// the window's thread as well: the refusal, the title and the empty text (no
// statement runs), then the balances recalculated and committed on any
// connection that may write the shop's tables (Connection::NewWriter),
// watched as the rows are: a stop before the commit ends it with
// sql::ReadStopped and leaves every balance as it was.
AccountReport PlanTrialSummary(const ReportSelection& s);
void RecalcTrialBalances(sql::Connection& c, const ReportSelection& s, SummaryForm form,
                         const sql::RunWatch& watch = {});
// Then the rows, on any connection that may write its own temporary tables
// (Connection::NewWorker): the work table is private to the run, the stop is
// looked at before each statement (a stop ends the run with sql::ReadStopped
// and the work table is dropped), and the finished rows are read through
// watch.Read. Writes nothing of the shop's.
using RunWatch = sql::RunWatch;
sql::Recordset TrialSummaryRows(sql::Connection& c, const ReportSelection& s, SummaryForm form,
                                const RunWatch& watch = {});

// The party ledger: every live voucher of the chosen party, one row per side
// it stands on (VDate, Narration, PName = the other account's name or "0",
// DR, CR, R, PBal, vcode), in date and number order; with the date range,
// only the vouchers within it, and PBal on every row the opening balance
// (debit minus credit of the live vouchers before the From date). A party
// without a voucher row gets the one row "Previous Balance".
struct PartyLedger {
    std::string refusal;  // no party chosen: nothing was read
    double openingBalance = 0;
    int voucherRows = 0;
    sql::Recordset rows;
    // The last statement the ledger built: the "Previous Balance" insert,
    // or the credit side's selection of vouchers (what SqlText ends holding).
    std::string lastStatement;
};
// Why the ledger of the selection lists nothing ("" when it can run).
std::string PartyLedgerRefusal(const ReportSelection& s);
// A run watched from another thread (the report window's bar and Cancel):
// its stop is looked at before every row written (once it is set, the run
// ends with sql::ReadStopped and its work table is dropped).
// The connection may be one of its own on another thread
// (Connection::NewWorker): the work table is private to it.
PartyLedger PartyLedgerRows(sql::Connection& c, const ReportSelection& s,
                            const RunWatch& watch = {});

// The profit and expense summary: the debit and credit totals of each
// account of the chosen area (within the date range when it applies), one
// row per account (Account, Area, Dr, Cr, Acode), accounts of one name kept
// apart by code.
AccountReport ProfitExpenseSummary(sql::Connection& c, const ReportSelection& s);
// The same in two steps: the refusal, title and empty text (no statement
// runs), then the rows on any connection that may write its own temporary
// tables, watched as the trial summary's are (its bar counts the accounts
// written).
AccountReport PlanProfitExpenseSummary(const ReportSelection& s);
sql::Recordset ProfitExpenseRows(sql::Connection& c, const ReportSelection& s,
                                 const RunWatch& watch = {});
// The date text of its design: "DD/MM/YYYY To DD/MM/YYYY".
std::string ProfitExpenseDates(const ReportSelection& s);

}  // namespace rules::accounts
