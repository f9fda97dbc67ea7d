#pragma once
// The department analysis of the purchase report window: what each
// department's goods cost the shop against what it sold them for.
//  - Report 3, the purchase-versus-sale sheet: the cost of goods is the
//    opening stock plus the purchases plus the (negative) closing stock, the
//    margin is the profit in percent of that cost; the margins found become
//    the departments' target margins.
//  - Report 10, the profit sheet: the cost is what the bills record.
//  - Report 9, the margin report: the cost that each department's target
//    margin allows for its sale, line by department group.
//  - The percentage what-if: the cost behind a sale at a margin, and the
//    period's purchases and sales raised by typed percentages.
//
// They share the work table DepartmentNetPurchaseSale (report 3 also fills
// DeptPurchaseSale). Each run empties, fills and reads the table in one write
// transaction, so runs of two stations take turns and a failed run leaves
// the table as the last whole run left it; a sheet made off the window's
// thread (MakeSheet) fills copies of its own instead and the window writes
// their rows into the tables in one transaction once it has them, so the
// tables again hold the last whole run. Database errors are thrown
// (sql::DbError) after that undo; a run that cannot go on for a reason of
// the boxes or the data returns a refusal instead.
//
// The sheets that read the posted bills (reports 3, 10, and 9 when it
// rebuilds its table) are read watching the posting lock: made while another
// computer posts, their run carries the notice that says so.
//
// The window keeps its filter texts for its life (DepartmentFilters): each
// run rebuilds the ones it uses and leaves them for the next report, and the
// percentage report and the margin report's reuse of the table read the
// department condition the last report left.
#include <QDate>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/ReportRun.h"
#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"

namespace sql {
class Connection;
}

namespace rules::reports {

// What the window's boxes hold, as the department reports read them.
struct DepartmentBoxes {
    QDate from, to;
    bool allDates = false;    // "All ": no lower bound, everything up to today
    bool invoice = false;     // "Invoice": the margin report's purchases by order date
    bool afterToday = false;  // "Delete Bill": only documents dated after today
    std::string suppliers;    // "Sup ID" as typed: numbers separated by commas
    bool allSuppliers = false;
    std::string departments;  // "Dept ID" as typed
    bool allDepartments = false;
    // The untitled tick of report 3 (ticked when the window opens): the sheet
    // lists the departments whose name begins with "-".
    bool dashDepartments = true;
    bool allItems = true;     // "All Items": clear shows the short form
    std::string profitTable;  // "ProfitTable": any text reuses the table as it stands
};

// The window's filter texts that these reports build and leave.
struct DepartmentFilters {
    std::string DateFilter;
    std::string SupplierFilter;
    std::string DepartmentFilter;
};

// A department margin that report 3 writes back once its sheet is shown.
struct MarginWrite {
    long long departmentId = 0;
    double margin = 0;
};

// A report built and read: the run to show (design, texts, hidden objects,
// the query left in SqlText) with its rows, or the refusal that stops it.
// Report 3 with the untitled tick beside the department list's "All" on,
// in a shop without such a department.
inline constexpr const char* kNoDashDepartment =
    "No department's name starts with \"-\": untick the box beside \"All\" of \"Dept ID\" to "
    "list every department (ticked, the sheet lists only the departments whose name starts "
    "with \"-\").";

// A work table's rows as a run on a connection of its own left them in its
// copy (MakeSheet), to be written into the shop's table (KeepTables).
struct KeptTable {
    std::string name;
    sql::Recordset rows;
};

struct DepartmentReport {
    core::ReportRun run;
    sql::Recordset rows;
    std::string refusal;
    std::vector<MarginWrite> margins;  // report 3 only
    std::vector<KeptTable> tables;     // MakeSheet's, with ownTables
    bool Refused() const { return !refusal.empty(); }
};

// ---- Shared pieces ----

// The month key of ClosingTable: "MMYYYY".
std::string MonthKey(const QDate& day);
// The month whose closing is the opening of a period: the month of the day
// before its first day (1 March 2010 -> "022010", 1 January 2011 ->
// "122010", 15 March 2010 -> "032010").
std::string OpeningMonthKey(const QDate& from);

// The FROM and WHERE of the bill lines of sales and returns (bill types 0,
// 1, 2, 3, 4 and 6: the lines the department view covers), joined to their
// item only ("from BillDetail ... where (TYPES in ...)"): a report that sums
// them per department key (ITEMS.DepartmentID) first, and joins the few sums
// to Department after, gets the view's figures without sorting every line by
// its department's name. The caller adds " and ..." filters.
std::string DepartmentKeyLines();

// The period's sale lines summed per department key and joined to their
// department, under the department view's column names: DepartmentID,
// DepartmentName, dTypes (the department's Types), Total (the net, the
// lines' gTotal), gTotal (the gross, the lines' Total), Discount (gross
// minus net) and Profit. A FROM item ("(...) as DepartmentLines"): a report
// that sums it per department name gets the view's sums without the view's
// grouping of every line by day, type and profit first, and without sorting
// the lines by name. `dateFilter` (" and ..." on Billdate, or empty) is
// applied to BillDetail itself, so a month's report reads the month's lines
// only.
std::string DepartmentKeySums(const std::string& dateFilter);

// A margin in percent of a cost, to two decimals with halves to the even
// neighbour; 0 when the cost is 0 or less (no division is made).
double MarginPercent(double sale, double cost);

// The department reports' design and its texts.
inline constexpr const char* kDepartmentSheetDesign = "DepartmentNetPurchaseRpt";
inline constexpr const char* kMarginDesign = "MarginReport";
inline constexpr const char* kPurchaseSaleTitle = "Department Wise Purchase - Sale Report 1";
inline constexpr const char* kProfitTitle = "Department Wise Purchase - Sale Report";
inline constexpr const char* kPercentageTitle = "Department Wise Purchase - Sale Report";
inline constexpr const char* kMarginTitle = "Department Wise Purchase - Sale Margin Report ";
// The note on the stock columns of the profit and percentage sheets, whose
// opening and closing are the period's stock documents only.
inline constexpr const char* kDocumentStockNote =
    "Opening and closing stock are the period's stock documents; closing stock counts "
    "negative.";
// What the sheet's short form hides ("All Items" clear): four columns with
// their totals and the stock heading.
const std::vector<std::string>& ShortFormObjects();

// Departments the rebuilt margin report always leaves out, whatever the
// department list says.
inline constexpr std::array<int, 2> kMarginLeftOutDepartments = {42, 45};

// ---- Report 3: the purchase-versus-sale sheet ----

// Fills both work tables for the period and returns the sheet (one line per
// department group name and Types) with the margins to write back: the
// departments whose group name ends with "-", each with its own percentage.
DepartmentReport PurchaseSaleSheet(sql::Connection& main, const DepartmentBoxes& b,
                                   DepartmentFilters& f);
// Writes the margins into Department, in one transaction.
void WriteBackMargins(sql::Connection& main, const std::vector<MarginWrite>& margins);

// ---- Report 10: the profit sheet ----

DepartmentReport ProfitSheet(sql::Connection& main, const DepartmentBoxes& b, DepartmentFilters& f);

// ---- Report 9: the margin report ----

// Rebuilds the table with each department's target cost (the cost search on
// its sale and its target margin), or, with "ProfitTable" filled, reports
// the table as another run left it. Either way the rows are renamed to the
// departments' group names and read one line per group and Types. A
// department whose target margin lets no cost reach its sale stops the run,
// named in the refusal.
DepartmentReport MarginSheet(sql::Connection& main, const DepartmentBoxes& b, DepartmentFilters& f);

// ---- The sheets made off the window's thread ----
//
// The window starts a sheet in two steps: PlanSheet on its own connection
// (the boxes' refusals, the filter texts rebuilt, the run to show), then
// MakeSheet, which may run on a connection of its own off the window's
// thread (Connection::NewWorker) with the report window's bar and Cancel;
// once its rows are in, the window writes its tables (KeepTables) and, for
// report 3, the margins. The figures are those of the sheets above: the same
// statements in the same order.

enum class DepartmentSheet { PurchaseSale, Profit, Margin };

// The run of the sheet (design, texts, hidden objects, the query left in
// SqlText, what an empty sheet says) or the refusal of the boxes, with the
// filter texts rebuilt in `f` as the sheet's own run rebuilds them. Report
// 3's note on its opening stock is told by the rows (MakeSheet's run).
DepartmentReport PlanSheet(DepartmentSheet which, sql::Connection& main, const DepartmentBoxes& b,
                           DepartmentFilters& f);
// Whether the sheet reads the posted bills (to be read watching the posting
// lock): all but the margin report that reuses its table as it stands.
bool SheetReadsBills(DepartmentSheet which, const DepartmentBoxes& b);
// Makes the sheet on `c`, looking at the watch's stop before every
// statement (a stop throws sql::ReadStopped) and counting statements for
// the bar. ownTables: the work tables are copies private to `c` that start
// with the shop's rows (for a connection that may write only tables of its
// own); their rows as the run leaves them come back in `tables`, and a run
// that stops or fails leaves nothing. Otherwise the shop's tables are
// filled in one write transaction, as the sheets above do. No posting watch:
// the caller's.
DepartmentReport MakeSheet(DepartmentSheet which, sql::Connection& c, const DepartmentBoxes& b,
                           DepartmentFilters& f, const sql::RunWatch& watch, bool ownTables);
// Writes a run's tables into the shop's (each emptied, then filled with the
// run's rows), in one transaction.
void KeepTables(sql::Connection& main, const std::vector<KeptTable>& tables);

// ---- The percentage what-if ----

// "Calculate": the cost behind a sale at a margin (the cost search of
// core/ItemRules.h) and the profit; no cost where none reaches the sale.
struct CostAndProfit {
    std::optional<double> cost;
    double profit = 0;
};
CostAndProfit CalculateCost(double sale, double margin);

// A total raised by a percent: total + percent x total / 100.
double Raised(double total, double percent);

// "Calculate Percentage": rebuilds the table for the period and totals its
// purchases and sales. An empty table has no totals: refused.
struct PercentTotals {
    double purchases = 0;
    double sales = 0;
    std::string saleQuery;  // the last query of the fill, for SqlText
    std::string refusal;
    // MakePercentage's with ownTables: the table as the run left it (emptied
    // too, when the period has nothing), for KeepTables.
    std::vector<KeptTable> tables;
    bool Refused() const { return !refusal.empty(); }
};
PercentTotals CalculatePercentage(sql::Connection& main, const DepartmentBoxes& b,
                                  DepartmentFilters& f);
// The same run on `c`, as MakeSheet makes a sheet: the watch's stop looked
// at before every statement (a stop throws sql::ReadStopped), the
// statements counted for the bar; with ownTables the table is a copy private
// to `c` and its rows come back in `tables` (a run that stops or fails
// leaves nothing), else the shop's table is rebuilt in one transaction. The
// totals are those of CalculatePercentage: the same statements in the same
// order.
PercentTotals MakePercentage(sql::Connection& c, const DepartmentBoxes& b, DepartmentFilters& f,
                             const sql::RunWatch& watch, bool ownTables);

// "Percentage Report": raises every listed department's purchases and sales
// in the table by the two percents (on top of any earlier raise) and returns
// the sheet of those rows. The department condition is the one the last
// report left.
DepartmentReport PercentageReport(sql::Connection& main, const DepartmentBoxes& b,
                                  const DepartmentFilters& f, double purchasePercent,
                                  double salePercent);

}  // namespace rules::reports
