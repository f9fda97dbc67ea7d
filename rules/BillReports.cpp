#include "rules/BillReports.h"

#include <optional>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/TypedNumbers.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/ReportFilters.h"

namespace rules::reports {

namespace {

using rules::documents::Filter;

// A number box's value, or its refusal kept for the report: a text that is
// no number, or a number the column it is compared with cannot hold
// ("1e309", a thousand digits), which would reach the SQL as a number of
// another size.
double Number(const std::string& text, const char* box, const char* columnType,
              std::string& refusal) {
    const rules::documents::BoxNumber n = rules::documents::ReadBoxNumber(text, box);
    if (n.Refused()) {
        if (refusal.empty()) refusal = n.refusal;
        return 0;
    }
    const std::optional<core::NumericColumn> column = core::NumericColumnOfDeclared(columnType);
    if (column && core::FractionOfWhole(*column, n.value)) {
        if (refusal.empty())
            refusal = "\"" + std::string(box) + "\" holds " +
                      std::string(sql::TrimBlanksAndTabsView(text)).substr(0, 40) +
                      ", which is not a whole number: the bills hold whole numbers there.";
        return 0;
    }
    if (column && !core::ColumnHolds(*column, n.value)) {
        if (refusal.empty())
            refusal = "\"" + std::string(box) + "\" holds " +
                      std::string(sql::TrimBlanksAndTabsView(text)).substr(0, 40) +
                      (sql::TrimBlanksAndTabsView(text).size() > 40 ? "..." : "") +
                      ", more than the bills hold there: the largest is " + column->largestText +
                      ".";
        return 0;
    }
    return n.value;
}

std::string TimeLiteral(const QTime& time) {
    return "'" + time.toString(QStringLiteral("HH:mm:ss")).toStdString() + "'";
}

// The time window: the bills made between the two times of day, on every
// day the date filter keeps (every day with "All Date"). A bill's time is
// stored with its day, so the time of day is compared alone (style 108,
// "hh:mi:ss"). A From later than the To is the night across midnight
// (22:00 to 02:00): the bills at or after From or at or before To. A bill
// after midnight counts for the day it carries, the next day's date.
std::string TimeOfDayFilter(const QTime& from, const QTime& to) {
    const std::string time = "CONVERT(varchar(8), BillTime, 108)";
    if (from <= to)
        return " and (" + time + " Between " + TimeLiteral(from) + " and " + TimeLiteral(to) + ") ";
    return " and (" + time + " >= " + TimeLiteral(from) + " or " + time + " <= " + TimeLiteral(to) +
           ") ";
}

// A date range whose From is after its To holds no bill: refused, saying
// so, rather than shown as an empty report.
std::string DateRangeRefusal(const BillReportBoxes& b) {
    if (b.allDates) return {};
    return rules::documents::FromAfterToRefusal(b.from, b.to, "bill", "All Date");
}

// The same for a range of numbers ("Bill From", "Value From").
void RangeRefusal(double low, double high, const char* box, const char* all, std::string& refusal) {
    if (!refusal.empty() || !(low > high)) return;
    refusal = "\"" + std::string(box) + "\" " + sql::FormatNumber(low) +
              " is more than its \"To\" " + sql::FormatNumber(high) +
              ": no bill can fall between them. Put the smaller one in \"" + box +
              "\", or tick \"" + all + "\".";
}

// The filters of the listings, each from its box, in the order the listings
// join them (the sale type and the value range are placed by the caller).
struct ListingFilters {
    Filter date, time, counter, user, shift, department, item, bills, value;
    std::string refusal;
};

// values: whether the listing reads the value range (listings 3 and 4 do
// not, and a box they do not read is not checked for them).
ListingFilters ListingFiltersOf(const BillReportBoxes& b, bool values) {
    ListingFilters f;
    std::string& refusal = f.refusal;
    refusal = DateRangeRefusal(b);
    f.date = {rules::documents::DateFilter("Billdate", b.from, b.to), b.allDates};
    f.time = {TimeOfDayFilter(b.fromTime, b.toTime), b.allTimes};
    f.counter.all = b.allCounters;
    if (!b.allCounters)
        f.counter.fragment = rules::documents::NumberFilter(
            "CounterID", Number(b.counter, "Counter", "int", refusal));
    f.user = {rules::documents::NumberFilter("UserID", sql::LeadingNumber(b.userId)), b.allUsers};
    f.shift = {rules::documents::NumberFilter("ShiftID", sql::LeadingNumber(b.shiftId)),
               b.allShifts};
    f.department = {
        rules::documents::TextFilter("DepartmentName", sql::TrimBlanksAndTabs(b.department)),
        b.allDepartments};
    f.item.all = b.allItems;
    if (!b.allItems) {
        const rules::documents::CodeList items =
            rules::documents::ReadCodeList(b.items, "ITEM", rules::documents::EmptyList::Refused);
        if (items.Refused() && refusal.empty()) refusal = items.refusal;
        f.item.fragment = rules::documents::CodesFilter("BarCode", items.codes);
    }
    f.bills.all = b.allBills;
    if (!b.allBills) {
        const double first = Number(b.fromBill, "Bill From", "int", refusal);
        const double last = Number(b.toBill, "Bill To", "int", refusal);
        RangeRefusal(first, last, "Bill From", "All Bill", refusal);
        f.bills.fragment = rules::documents::RangeFilter("BillNo", first, last);
    }
    f.value.all = b.allValues || !values;
    if (!f.value.all) {
        const double low = Number(b.fromValue, "Value From", "money", refusal);
        const double high = Number(b.toValue, "Value To", "money", refusal);
        RangeRefusal(low, high, "Value From", "All Value", refusal);
        f.value.fragment = rules::documents::RangeFilter("Total", low, high);
    }
    return f;
}

BuiltReport RefusedReport(std::string why) {
    BuiltReport r;
    r.refusal = std::move(why);
    return r;
}

// The item filter of the summaries ("ITEM" box).
Filter SummaryItems(const BillReportBoxes& b, std::string& refusal) {
    Filter f;
    f.all = b.allItems;
    if (b.allItems) return f;
    const rules::documents::CodeList items =
        rules::documents::ReadCodeList(b.items, "ITEM", rules::documents::EmptyList::Refused);
    if (items.Refused() && refusal.empty()) refusal = items.refusal;
    f.fragment = rules::documents::CodesFilter("BarCode", items.codes);
    return f;
}

// What a listing or a summary says instead of a sheet of headings when no
// row matches: what was looked for, over which days, and which report has
// nothing to list.
std::string NothingToList(const char* what, const BillReportBoxes& b, const char* report) {
    return std::string("No ") + what + " " +
           rules::documents::PeriodWords(b.from, b.to, b.allDates) +
           " matches the boxes as they stand: the " + report + " has nothing to list.";
}

// The summaries print the period they cover; none when "All Date" is ticked.
std::string SummaryPeriod(const BillReportBoxes& b) {
    return b.allDates ? std::string() : rules::documents::SummaryDateRange(b.from, b.to);
}

}  // namespace

const std::vector<std::string>& PrintListRows() {
    static const std::vector<std::string> rows = {
        "1\t All Bill Report ",        "2\t All Bill Report Department Wise ",
        "3\t All Bill Report Clear ",  "4\t All Bill Report Department Wise Clear ",
        "5\t Sale Summary Print ",     "8\t Profit of Sale Summary Print ",
        "6\t Purchase Summary Print ", "7\t Purchase Return Summary Print ",
    };
    return rows;
}

std::string SaleTypeFragment(SaleType type, bool allSale) {
    if (allSale) return " and Types in (1,2,3,0,4,6) ";
    switch (type) {
        case SaleType::Cash:
            return "   and Types in (1,6) ";
        case SaleType::Credit:
            return " and Types= 2 ";
        case SaleType::CrBill:
            return " and Types= 3 ";
        case SaleType::Return:
            return " and Types in (0,4) ";
    }
    return {};
}

BuiltReport BillListing(int code, const BillReportBoxes& b) {
    if (code < kAllBillReport || code > kAllBillReportDepartmentWiseClear) return {};
    const ListingFilters f = ListingFiltersOf(b, code < kAllBillReportClear);
    BuiltReport out;
    out.overBills = true;
    core::ReportRun& run = out.run;
    run.design = (code == kAllBillReport || code == kAllBillReportClear) ? "AllBillReportClear"
                                                                         : "AllBillReport";
    const char* const byDepartment = " Order by Departmentid,BillDate,Billtime,BillNo,UserName ";
    if (code >= kAllBillReportClear) {
        // The counter-cleared bills: neither the sale type nor the value
        // range applies, the order is fixed, the Discount box does not act.
        if (!f.refusal.empty()) return RefusedReport(f.refusal);
        run.what = "The cleared bill listing";
        run.empty = NothingToList("cleared bill", b, "cleared bill listing");
        run.texts = {{"Title", kClearedListingTitle}};
        run.query = rules::documents::FilterQuery(
            " Select * from BillReportClear WHERE BILLNo IS NOT NULL  ",
            {f.date, f.time, f.counter, f.user, f.shift, f.department, f.item, f.bills},
            byDepartment);
        return out;
    }
    if (!f.refusal.empty()) return RefusedReport(f.refusal);
    run.what = "The bill listing";
    run.empty = NothingToList("bill", b, "bill listing");
    const std::vector<Filter> filters = {
        f.value, f.date,       f.time, f.counter, f.user,
        f.shift, f.department, f.item, f.bills,   {SaleTypeFragment(b.saleType, b.allSale)}};
    run.query = b.timeOrder ? rules::documents::FilterQuery(
                                  "Select * from BillReport WHERE BILLNo IS NOT NULL  ", filters,
                                  " Order by BillTime,Counterid,BillDate,BillNo,UserName ")
                            : rules::documents::FilterQuery(
                                  " Select * from BillReport WHERE BILLNo IS NOT NULL  ", filters,
                                  byDepartment);
    if (!b.discount) run.hidden = {"Discounts"};
    return out;
}

BuiltReport SaleSummary(int code, const BillReportBoxes& b, const std::string& shopName) {
    if (code != kSaleSummary && code != kProfitOfSaleSummary) return {};
    std::string refusal = DateRangeRefusal(b);
    if (!refusal.empty()) return RefusedReport(refusal);
    Filter department;
    department.all = b.allDepartments;
    if (!b.allDepartments) {
        if (sql::TrimBlanksAndTabs(b.departmentId).empty())
            return RefusedReport(
                "Choose a department in \"Department\", or tick \"All Department\": the sale "
                "summary needs one.");
        department.fragment = " and Departmentid in (" +
                              sql::NumberLiteral(sql::LeadingNumber(b.departmentId)) + ") ";
    }
    const Filter date{rules::documents::DateFilter("Billdate", b.from, b.to), b.allDates};
    const Filter item = SummaryItems(b, refusal);
    if (!refusal.empty()) return RefusedReport(refusal);
    BuiltReport out;
    out.overBills = true;
    core::ReportRun& run = out.run;
    const bool profit = code == kProfitOfSaleSummary;
    run.what = profit ? "The profit of sale summary" : "The sale summary";
    run.empty =
        NothingToList("sale of an item", b, profit ? "profit of sale summary" : "sale summary");
    run.design = kSummaryDesign;
    run.query = rules::documents::FilterQuery(
        profit ? "SELECT DepartmentName,BarCode, Description, SUM(Qty) AS TotalQty, SUM(Profit) AS "
                 "TotalPrice FROM BillSumQty where  1=1 "
               : "SELECT DepartmentName,BarCode, Description, SUM(Qty) AS TotalQty, SUM(Price * "
                 "Qty) AS TotalPrice FROM BillSumQty where  1=1 ",
        {department, date, item, {SaleTypeFragment(b.saleType, b.allSale)}},
        "  GROUP BY DepartmentName, BarCode, Description HAVING      (SUM(Qty) > 0)  ORDER BY "
        "DepartmentName, Description");
    run.texts = {{"Title", profit ? kProfitSummaryTitle : kSaleSummaryTitle},
                 {"DateRange", SummaryPeriod(b)},
                 {"ShopName", shopName}};
    run.zoom = 95;
    return out;
}

BuiltReport PurchaseSummary(int code, const BillReportBoxes& b) {
    if (code != kPurchaseSummary && code != kPurchaseReturnSummary) return {};
    std::string refusal = DateRangeRefusal(b);
    if (!refusal.empty()) return RefusedReport(refusal);
    const Filter date{rules::documents::DateFilter("BillDate", b.from, b.to), b.allDates};
    // No department chosen selects department 0, which has no items.
    const Filter department{
        " and Departmentid in (" + sql::NumberLiteral(sql::LeadingNumber(b.departmentId)) + ") ",
        b.allDepartments};
    const Filter item = SummaryItems(b, refusal);
    if (!refusal.empty()) return RefusedReport(refusal);
    const bool returns = code == kPurchaseReturnSummary;
    BuiltReport out;
    core::ReportRun& run = out.run;
    run.what = returns ? "The purchase return summary" : "The purchase summary";
    const char* const summary = returns ? "purchase return summary" : "purchase summary";
    if (!b.allDepartments && sql::TrimBlanksAndTabs(b.departmentId).empty())
        run.empty = std::string(
                        "No department is chosen in \"Department\": choose one, or tick "
                        "\"All Department\"; the ") +
                    summary + " has nothing to list.";
    else
        run.empty = NothingToList(
            returns ? (b.stocked ? "return of a stocked item to a supplier"
                                 : "return of an item to a supplier")
                    : (b.stocked ? "goods-received line of a stocked item" : "goods-received line"),
            b, summary);
    run.design = kSummaryDesign;
    run.query = rules::documents::FilterQuery(
        " SELECT DepartmentName,BarCode,Description, SUM(Qty) AS TotalQty,Sum(Total) as "
        "TotalPrice FROM TransDetail SummrySales WHERE 1 = 1 ",
        {date,
         department,
         item,
         {returns ? " and Types=0 " : " and Types=1 "},
         {b.stocked ? " And Stocked=1 " : ""}},
        " GROUP BY DepartmentName, BarCode, Description ORDER BY DepartmentName, Description");
    run.texts = {{"Title", returns ? kPurchaseReturnSummaryTitle : kPurchaseSummaryTitle},
                 {"DateRange", SummaryPeriod(b)}};
    run.zoom = 95;
    return out;
}

BuiltReport ReportOfCode(int code, const BillReportBoxes& boxes, const std::string& shopName) {
    if (code >= kAllBillReport && code <= kAllBillReportDepartmentWiseClear)
        return BillListing(code, boxes);
    if (code == kSaleSummary || code == kProfitOfSaleSummary)
        return SaleSummary(code, boxes, shopName);
    if (code == kPurchaseSummary || code == kPurchaseReturnSummary)
        return PurchaseSummary(code, boxes);
    return RefusedReport(
        "Choose a report in \"PrintType\": Print has nothing to print without one.");
}

std::string ItemsOfDepartmentQuery(bool allDepartments, const std::string& departmentText,
                                   const std::string& departmentId) {
    if (allDepartments || sql::TrimBlanksAndTabs(departmentText).empty())
        return "Select  BarCode,Description from Items  Order by Description";
    return "Select  BarCode,Description from Items where Departmentid=" +
           sql::NumberLiteral(sql::LeadingNumber(departmentId)) + " Order by Description";
}

}  // namespace rules::reports
