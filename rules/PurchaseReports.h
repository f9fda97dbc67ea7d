#pragma once
// The purchase report window's reports: the goods-received listings (daily
// list, department detail, supplier-wise lists, the goods-received lines),
// the day-by-department cross reports, and the daily difference between the
// mart's sale of bakery goods and the bakery's own figures.
//
// The window turns its boxes into PurchaseReportBoxes and keeps one
// PurchaseFilters for its life: every report rebuilds the filter texts it
// uses and leaves them there, so the next report (the department reports
// among them) finds the conditions the last one set. A report reads its rows
// itself (some fill a work table first) and returns them with the design to
// show them in, or a refusal naming the box that stops it.
#include <QDate>
#include <optional>
#include <string>
#include <vector>

#include "core/ReportRun.h"
#include "core/sql/Recordset.h"

namespace sql {
class Connection;
}

namespace rules::reports {

// The codes of the report list ("Condition").
enum PurchaseReportCode {
    kDailyGrnList = 1,
    kDayWiseCross = 2,
    kDepartmentPurchaseSale = 3,
    kDepartmentDetail = 4,
    kSupplierWiseGrn = 5,
    kSupplierWiseCross = 6,
    kPurchaseDetail = 7,
    kGrnDifference = 8,
    kMarginReport = 9,
    kDepartmentProfit = 10,
};

// The rows of the report list, "caption\tcode", in the order the list shows
// them; " Grn Difference Report " (8) only for an administrator.
std::vector<std::string> PurchaseReportListRows(bool administrator);
// Why Print prints nothing for the list's choice: none chosen, the GRN
// difference (which has no sheet), an operator who is no administrator;
// "" when the choice prints.
std::string PrintChoiceRefusal(int code, bool administrator);

// What the window's boxes hold.
struct PurchaseReportBoxes {
    bool returns = false;  // "Return" chosen (Types 0); "Purchase" (Types 1) otherwise
    QDate from, to;
    bool allDates = false;    // "All ": everything up to today
    bool invoice = false;     // "Invoice": the range on the invoice (order) date
    bool entryDate = false;   // "Date": the range on the entry date
    bool afterToday = false;  // "Delete Bill": only documents dated after today
    std::string suppliers;    // "Sup ID", as typed (numbers separated by commas)
    bool allSuppliers = false;
    std::string departments;  // "Dept ID", as typed
    bool allDepartments = false;
    bool departmentChoice = true;  // the untitled department tick of the sheet
    std::string item;              // the BarCode of the item list's chosen row; "" none
    bool allItems = true;          // "All Items"
    bool itemOrder = false;        // "Items": the lines sorted by item too
    std::string profitTable;       // the "Department" tab's ProfitTable box
};

// The window-level filter texts; empty when the window is made.
struct PurchaseFilters {
    std::string DateFilter;
    std::string DepartmentFilter;
    std::string SupplierFilter;
    std::string GrnSetFilter;
    std::string ItemFilter;
};

// A report built and read: the run to show (design, texts, the query left in
// SqlText), its rows, or the refusal that stops it. `grnList` is the text
// the daily list leaves in the "Department" tab's GRN box.
struct PurchaseReport {
    core::ReportRun run;
    // The rows a report built from work of its own (a work table filled,
    // a list of numbers read first) shows.
    sql::Recordset rows;
    // Or none: the rows are those of the run's query, read where the report
    // is shown (core::RunReport: off the window's thread, with the report
    // window's bar and Cancel, where the database gives a reader).
    bool rowsOfQuery = false;
    // Or the rows are made by several statements (a work table filled, then
    // read), on the connection given: off the window's thread where the
    // database gives a connection that may write only tables of its own
    // (core::RunReport). The fill holds copies of all it needs.
    core::FillRows fill;
    // The rows are read from the posted bills: the window reads them
    // watching the posting lock, and the sheet says so when another
    // computer posts meanwhile.
    bool overBills = false;
    std::string refusal;
    std::optional<std::string> grnList;
    bool Refused() const { return !refusal.empty(); }
};

// ---- The filter fragments ----

// The goods-received date condition of the purchase and department reports.
// The boxes are tested in a fixed order and the last that applies wins:
// "Delete Bill" over "All ", "All " over "Date", "Date" over "Invoice".
// The invoice and entry-date ranges also leave out documents dated after
// today; the goods-received range does so where the report says.
struct GrnDateBoxes {
    QDate from, to;
    bool allDates = false;    // "All ": everything up to today
    bool invoice = false;     // "Invoice": the range on the invoice (order) date
    bool entryDate = false;   // "Date": the range on the entry date
    bool afterToday = false;  // "Delete Bill": only documents dated after today
};
struct DateBoxUse {
    bool invoice = true;     // the report honours "Invoice"
    bool entryDate = false;  // the report honours "Date"
    bool afterToday = true;  // the report honours "Delete Bill"
    // The goods-received range leaves out documents dated after today (the
    // department sheets take the range as it stands).
    bool rangeUpToToday = true;
};
// Why a goods-received date range holds no document: a From after its To
// (none when "All " or "Delete Bill" sets the range aside).
std::string GrnDateRefusal(const GrnDateBoxes& b, const DateBoxUse& use = {});
std::string GrnDateFilter(const GrnDateBoxes& b, const QDate& today, const DateBoxUse& use = {});

// The supplier and department list fragments; empty when the list's "All"
// box is ticked. A list that is not whole numbers separated by commas, or an
// empty one with its "All" box clear, is refused naming the box ("Sup ID",
// "Dept ID"). `close` is what follows the list (the reports differ in blanks).
struct ListFragment {
    std::string fragment;
    std::string refusal;
};
ListFragment SupplierListFilter(const std::string& typed, bool all);
ListFragment DepartmentListFilter(const std::string& typed, bool all, const char* close = ")  ");
ListFragment SupplierListFilter(const PurchaseReportBoxes& b);
ListFragment DepartmentListFilter(const PurchaseReportBoxes& b, const char* close = ")  ");

// ---- The lists of the window ----

std::string DepartmentListQuery(const std::string& search);  // search: DeptID's text
std::string SupplierListQuery(const std::string& search);    // search: txtSupplier's text
inline constexpr const char* kPurchaseItemListQuery =
    "Select BarCode,Description From Items Order by Description";

// ---- The reports ----
// Each takes the back-office connection, the boxes and the window's filter
// texts, which it rebuilds as it goes. Errors of the database are thrown
// (sql::DbError); what a report wrote into a work table is undone first.

// Report 1: the goods-received headers (PurchaseMaster) of the purchases or
// the returns; a department list keeps the documents with a line in one of
// those departments (the purchases' are made by the fill: their notes'
// numbers gathered in a work table first).
PurchaseReport DailyGrnList(sql::Connection& main, const PurchaseReportBoxes& b,
                            PurchaseFilters& f);
// Report 2: the goods received per department and day, in CrossWeekReport.
PurchaseReport DayWiseCross(sql::Connection& main, const PurchaseReportBoxes& b,
                            PurchaseFilters& f);
// Report 2 over every document type (opening and closing stock as well).
PurchaseReport MonthWiseCross(sql::Connection& main, const PurchaseReportBoxes& b,
                              PurchaseFilters& f);
// Report 4: each goods-received note's value per department.
PurchaseReport DepartmentDetail(sql::Connection& main, const PurchaseReportBoxes& b,
                                PurchaseFilters& f);
// Reports 5 and 6: the headers by GRN number, and by date.
PurchaseReport SupplierWiseGrn(sql::Connection& main, const PurchaseReportBoxes& b,
                               PurchaseFilters& f);
PurchaseReport SupplierWiseCross(sql::Connection& main, const PurchaseReportBoxes& b,
                                 PurchaseFilters& f);
// Report 7: the goods-received lines.
PurchaseReport PurchaseDetail(sql::Connection& main, const PurchaseReportBoxes& b,
                              PurchaseFilters& f);
// The mart and bakery difference, day by day over the From-To range (its
// rows made by the fill, over the posted bills).
PurchaseReport MartBakeryDifference(sql::Connection& main, const PurchaseReportBoxes& b,
                                    PurchaseFilters& f);

// The rows the report shows, read here (what the report window reads off
// its thread): its query's, those its fill makes, or those its own work
// left.
sql::Recordset RowsOf(sql::Connection& main, const PurchaseReport& r);

// The bakery department: its bills are the mart's sale of bakery goods (the
// view BackeryPurchase holds the same number).
inline constexpr int kBakeryDepartment = 13;

// The designs.
inline constexpr const char* kCrossWeekReport = "CrossWeekReport";
inline constexpr const char* kMartBakeryDesign = "MartBackeryDiffrence";
inline constexpr const char* kDayWiseCrossTitle = " Day Wise Department Wise Purchase Report ";

}  // namespace rules::reports
