#pragma once
// The analyses of the order window's "Sale Stock" page: the order's items
// sold and received on one day (through the work table BARS2), the sale and
// profit reports of a period, the department margins, the stock lists with
// their refresh of the items' purchase and sale quantities, and the purchase
// histories. The window reads its boxes into SaleStockBoxes; each operation
// here turns them into the rows or the report run to show, or into the
// reason nothing can be shown.
#include <QDate>
#include <functional>
#include <string>
#include <vector>

#include "core/ReportRun.h"
#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"

namespace sql {
class Connection;
}

namespace rules::orders {

// What the page's boxes (and the header's) hold when an analysis starts.
struct SaleStockBoxes {
    std::string poNo;            // the header's order number, as typed
    std::string supplier;        // the header's supplier box: the supplier's name
    std::string departmentList;  // "3" or "3,5,12": picked from the grid or typed
    std::string departmentText;  // the department combo's text (the party stock list)
    std::string departmentId;    // the DepartmentId of that combo's current row
    QDate from, to;              // the report period, both days included
    bool datewise = false;       // "Datewise": the stock refresh keeps to the period
    QDate saleDay;               // the one day of "PoSale" and "Summary PoSale"
    bool printSale = false;      // "Pring": "PoSale" also prints the day's bill lines
};

// ---- The selectors ----

// A selector row: the caption the box shows (column Stock) and its code
// (column StockCon); a blank row has both empty.
struct SelectorRow {
    const char* caption;
    const char* code;
};
const std::vector<SelectorRow>& StockListRows();
const std::vector<SelectorRow>& PurchaseHistoryRows();
const std::vector<SelectorRow>& SaleReportRows();

// The codes of the three selectors.
enum StockListCode {
    kPoStock = 1,
    kPartyStock = 2,
    kDepartmentStock = 3,
    kMinusStock = 4,
    kAllItemsStock = 5
};
enum PurchaseHistoryCode { kPoItemHistory = 1, kPartyHistory = 2, kDepartmentHistory = 3 };
enum SaleReportCode {
    kSaleDepartmentItemWise = 1,
    kSaleBillWiseDepartment = 2,
    kSummarySale = 3,
    kBillDetailProfit = 4,
    kDepartmentReportProfit = 5,
    kMinusProfit = 6,
};

// ---- BARS2: the barcodes one run looks at ----

// A row of BARS2: the line number of its source and a barcode.
struct Bars2Row {
    double rno = 0;
    double barcode = 0;
};
// The purchase-order lines (type 1) of an order number, in the order read.
std::vector<Bars2Row> OrderLines(sql::Connection& c, double poNo);
// Empties BARS2 and writes the rows, one insert each. Run it inside the
// transaction that also reads what the run needs from BARS2, so two
// stations' runs take turns and each reads its own barcodes.
void WriteBars2(sql::Connection& c, const std::vector<Bars2Row>& rows);

// "PoSale": the order's items sold (Sales grid) and received (Purchase
// grid) on the day, and the day's bill lines of them for the print.
struct OrderDay {
    bool ran = false;  // false: the order number box is blank, nothing was done
    std::string salesQuery, purchaseQuery, printQuery;
    sql::Recordset sales, purchase;
    sql::Recordset print;    // read only when "Pring" is ticked
    std::string printEmpty;  // what is told instead of a print without a line
    // The print's notice: the day's bills were read while another computer
    // was posting (rules/PostingLock.h ReadWatchingPosting); "" otherwise.
    std::string notice;
    std::vector<Bars2Row> lines;  // the order's lines (PlanOrderDay)
};
OrderDay OrderItemsOfDay(sql::Connection& c, const SaleStockBoxes& b);

// "Summary PoSale": the day's sales of the order's items by department.
struct OrderDaySummary {
    bool ran = false;
    core::ReportRun run;          // SummrySalesRpt with its title, at zoom 95; the notice when
                                  // the bills were read while another computer posted
    sql::Recordset rows;          // read in the run's own transaction
    std::vector<Bars2Row> lines;  // the order's lines (PlanOrderDay)
};
OrderDaySummary OrderItemsDaySummary(sql::Connection& c, const SaleStockBoxes& b);

// The same two runs in two steps, for a window that reads their rows off
// its thread. The plan, on the program's connection: the order's lines read
// and written into BARS2 (one transaction: what reads BARS2 later finds the
// order's barcodes), the queries set, nothing else read. Then the rows, on
// a connection that may write only tables of its own (or on the program's):
// BARS2 there is a copy of its own holding the order's lines, so another
// station's run meanwhile changes none of them; every statement looks at the
// watch's stop first, and the sheet's rows are read through the watch. No
// posting watch: the caller's.
OrderDay PlanOrderDay(sql::Connection& main, const SaleStockBoxes& b);
void ReadOrderDay(sql::Connection& c, OrderDay& day, const sql::RunWatch& watch);
OrderDaySummary PlanOrderDaySummary(sql::Connection& main, const SaleStockBoxes& b);
void ReadOrderDaySummary(sql::Connection& c, OrderDaySummary& summary, const sql::RunWatch& watch);

// ---- Reports built from the boxes ----

// A report run, or why not. Neither: nothing to do (a blank row, a missing
// input that ends the operation silently).
struct BuiltAnalysis {
    core::ReportRun run;
    std::string refusal;
    // The run reads the posted bills: the window reads it watching the
    // posting lock, so that a sheet made while another computer posts says so.
    bool overBills = false;
    bool Refused() const { return !refusal.empty(); }
    bool Empty() const { return run.query.empty() && refusal.empty(); }
};

// What "Minus Profit" (code 6), which has no report of its own, tells.
inline constexpr const char* kMinusProfitNote =
    "\"Minus Profit\" has no report of its own: \"Bill Detail Report (Profit)\" lists the "
    "bills' profit, a loss with a minus sign.";

// What the bill listings (codes 1 and 2) say without a department list.
inline constexpr const char* kChooseDepartments =
    "Put the departments' numbers in \"Departments\" (double-click one in the department "
    "list, or type 3,5): the sale listing lists the bill lines of those departments.";

// Codes 1 and 2: the sold bill lines of the period and the listed
// departments, in AllBillReport (1) or AllBillReportClear (2). An empty
// department list is refused with kChooseDepartments.
BuiltAnalysis SaleBillsByDepartment(int code, const SaleStockBoxes& b);
// Code 3: the item sale summary of the period (every department when the
// list is empty).
BuiltAnalysis SummarySale(const SaleStockBoxes& b, const std::string& shopName);
// Codes 4 and 5: the bill profit report (the main report prints its group
// footers and the subreport only).
BuiltAnalysis BillProfitReport(const SaleStockBoxes& b);
// The department profit report of the period (the list is not read).
BuiltAnalysis DepartmentProfitReport(const SaleStockBoxes& b);

// A department's margin in percent from its cost and profit sums: 0 for a
// cost of 0, else profit * 100 / cost rounded to two decimals and then to a
// whole number, exact halves to the even neighbour each time.
double DepartmentMargin(double cost, double profit);
// One department's new margin.
struct MarginUpdate {
    double departmentId = 0;
    double margin = 0;
};
// The margin pass of codes 4 and 5: every department that sold in the period
// (of the list, when one is given), leaving out the dot departments' items
// and the items whose description ends with "..", gets its margin. The bill
// lines are summed without the write lock; the updates then land in one
// short transaction, all or none. Returns what was written.
// The boxes must have passed BillProfitReport's check. The stop of `watch`
// is looked at before every statement: a stop before the commit rolls every
// margin back.
std::vector<MarginUpdate> UpdateDepartmentMargins(sql::Connection& c, const SaleStockBoxes& b,
                                                  const sql::RunWatch& watch = {});

// ---- The stock lists ----

// What a stock list runs: the grouping statement of the quantity refresh,
// then the items statement; list 4 with a department list first fills the
// entry grid with the items.
struct StockListPlan {
    std::string refusal;   // shown; nothing runs (a box the list needs left blank)
    bool nothing = false;  // the selector's blank row: nothing to do
    std::string refresh;
    std::string refreshItems;  // the items the refresh may name (a subquery's text)
    std::string items;
    std::string heading;      // what the list lists: the order, the department(s)
    std::string empty;        // what is told, instead of a sheet, when no item is listed
    std::string departments;  // the department numbers listed, as SQL takes them
    std::string listName;     // the selector's name of a department list
    bool fillsEntryGrid = false;
};
StockListPlan PlanStockList(int code, const SaleStockBoxes& b);
// The heading and the empty note of a department list with the departments'
// names as the shop keeps them ("Departments 3 Grocery, 5 Dairy").
void NameDepartments(sql::Connection& c, StockListPlan& plan);
// The report of a list's items (ItemReports): the shop's name, the title
// "Stock List" with the list's heading under it, the day it was printed,
// the column headings, and `stockNote` (UnpostedSalesNote) when not empty.
core::ReportRun StockListReport(const StockListPlan& plan, const std::string& shopName,
                                const std::string& stockNote = {});

// What the sold quantities of a stock list leave out: the bills of the days
// that wait for Post Stock (their sales are not in the stock ledger yet);
// empty when no day waits.
std::string UnpostedSalesNote(sql::Connection& c);

// Brings ITEMS.PurchaseQty (ledger type 1) and ITEMS.SaleQty (type 7, as a
// positive quantity) of the grouping statement's items up to date; items
// without rows of a type keep their old value. One transaction: a failure
// leaves ITEMS as it was. Returns the updates written.
// With `items` (the statement giving every item the grouping may name), a
// refresh outside a transaction of the caller's reads the stored
// quantities and the sums without the write lock and writes them in one
// short transaction; a quantity that another wrote meanwhile (anything
// committed since the reading began) is written only where it still holds
// what was read, so the other's write is not lost. A quantity already
// stored as its sum when read is not written at all (the return counts
// only the quantities sent to be written). Where the connection may keep
// a table of its own (PrivateTablesKeepChanges), the quantities to write
// go into one first, without the lock, and one statement writes them all:
// the transaction holds the write lock only for that statement; elsewhere
// each quantity is one update.
int RefreshPurchaseSaleQty(sql::Connection& c, const std::string& grouping,
                           const std::string& items = {});

// A stock list made in one go on one connection: the departments named in
// the plan's heading and empty text, the quantities refreshed, the note of what Sold leaves out
// (`stockNote`), then the items, read through watch.Read. On a year of
// ledger rows the refresh takes seconds, so a report runs this off the
// window's thread on a connection that may write ITEMS
// (Connection::NewWriter). The stop is looked at before every statement: a
// stop before the refresh commits rolls it back and ITEMS stays as it was.
// List 4 with departments (plan.fillsEntryGrid) also reads the items for
// the entry grid (`gridItems`, every field, read plainly) once they are
// refreshed, before the note and the list's own read.
struct StockListMade {
    StockListPlan plan;
    std::string stockNote;
    sql::Recordset gridItems;
};
// `refreshed`, when given, is called once the refresh has committed.
sql::Recordset MakeStockList(sql::Connection& c, StockListMade& made,
                             const sql::RunWatch& watch = {},
                             const std::function<void()>& refreshed = {});

// ---- The purchase histories ----

// Codes 1 to 3: the goods-received lines of the order's items, of the
// supplier, or of the department's items. A missing input is refused with
// the message the operator sees ("enter Pono", "Select Supplier", "Enter
// Department").
BuiltAnalysis PurchaseHistory(int code, const SaleStockBoxes& b);

}  // namespace rules::orders
