#pragma once
// The bill report window's reports: the four bill listings of the posted
// and the cleared bills, and the item summaries of the sales (quantity and
// value, or profit) and of the purchases and purchase returns. The window
// turns its boxes into BillReportBoxes; each report is built from them into
// a report run, or refused with the box that stops it named.
#include <QDate>
#include <QTime>
#include <string>

#include "core/ReportRun.h"

namespace rules::reports {

// The sale-type options of the window.
enum class SaleType { Cash, Credit, CrBill, Return };

// What the window's filter boxes hold. Number boxes are given as typed; a
// list row's value as the list holds it ("" when no row is chosen).
struct BillReportBoxes {
    SaleType saleType = SaleType::Cash;
    bool allSale = true;  // "All": every sale type, over the option
    QDate from, to;
    bool allDates = false;
    QTime fromTime, toTime;
    bool allTimes = true;
    bool timeOrder = true;  // listings 1 and 2 by bill time first
    std::string counter;    // CounterList's text
    bool allCounters = true;
    std::string shiftId;  // the chosen shift's ShiftID
    bool allShifts = true;
    std::string userId;  // the chosen user's UserId
    bool allUsers = true;
    std::string fromBill, toBill;
    bool allBills = true;
    std::string department;    // the department list's shown text
    std::string departmentId;  // the chosen department's DepartmentID
    bool allDepartments = true;
    std::string items;  // barcodes separated by commas
    bool allItems = true;
    std::string fromValue, toValue;
    bool allValues = true;
    bool discount = true;  // listings 1 and 2 show their discount fields
    bool stocked = true;   // the purchase summaries take stocked items only
};

// The codes of the report list (PrintNo).
enum PrintCode {
    kAllBillReport = 1,
    kAllBillReportDepartmentWise = 2,
    kAllBillReportClear = 3,
    kAllBillReportDepartmentWiseClear = 4,
    kSaleSummary = 5,
    kPurchaseSummary = 6,
    kPurchaseReturnSummary = 7,
    kProfitOfSaleSummary = 8,
};

// The rows of the report list after its blank row: "PrintNo\tPrintReport",
// in the order the list shows them (5 and 8 before 6 and 7).
const std::vector<std::string>& PrintListRows();

// The sale-type fragment of the listings and the sale summaries: the
// option's, or every sale type when "All" is ticked. Cash sales are bills of
// types 1 and 6.
std::string SaleTypeFragment(SaleType type, bool allSale);

// A report built from the boxes: the run to show, or why not (the box
// named). A code the builder does not know gives neither: nothing to show.
struct BuiltReport {
    core::ReportRun run;
    std::string refusal;
    // The run reads the posted or cleared bills: the window reads it
    // watching the posting lock, so that a sheet made while another
    // computer posts or clears says so.
    bool overBills = false;
    bool Refused() const { return !refusal.empty(); }
    bool Empty() const { return run.query.empty() && refusal.empty(); }
};

// Codes 1 to 4: the bill listings of BillReport (1, 2) and BillReportClear
// (3, 4) in the designs AllBillReportClear (1, 3) and AllBillReport (2, 4).
BuiltReport BillListing(int code, const BillReportBoxes& boxes);
// Codes 5 and 8: the items sold (BillSumQty) with their value or profit.
BuiltReport SaleSummary(int code, const BillReportBoxes& boxes, const std::string& shopName);
// Codes 6 and 7: the items bought or returned to suppliers (TransDetail).
BuiltReport PurchaseSummary(int code, const BillReportBoxes& boxes);
// The print dispatcher: the report of a code of the report list; no code
// (the list left blank) is refused, naming the list.
BuiltReport ReportOfCode(int code, const BillReportBoxes& boxes, const std::string& shopName);

// The title of listings 3 and 4, of the bills cleared at the counters (the
// designs' own title names posted bills).
inline constexpr const char* kClearedListingTitle = "Cleared Bill Detail Report";

// The summaries' design and titles.
inline constexpr const char* kSummaryDesign = "SummrySalesRpt";
inline constexpr const char* kSaleSummaryTitle = " DEPARTMENT ITEM SUMMRY SALE REPORT ";
inline constexpr const char* kProfitSummaryTitle = " DEPARTMENT ITEM SUMMRY PROFIT REPORT ";
inline constexpr const char* kPurchaseSummaryTitle = " DEPARTMENT ITEM SUMMRY PURCHASE REPORT ";
inline constexpr const char* kPurchaseReturnSummaryTitle =
    " DEPARTMENT ITEM SUMMRY PURCHASE RETURN REPORT ";

// The lists the window loads.
inline constexpr const char* kUserListQuery = "Select UserID,UserName from UserMaster";
inline constexpr const char* kDepartmentListQuery =
    "Select distinct DepartmentID,DepartmentName from Department Order by DepartmentName";
inline constexpr const char* kItemListQuery =
    "Select  BarCode,Description from Items Order by Description";
// The item list narrowed to the chosen department: every item when "All
// Department" is ticked or no department is shown.
std::string ItemsOfDepartmentQuery(bool allDepartments, const std::string& departmentText,
                                   const std::string& departmentId);

}  // namespace rules::reports
