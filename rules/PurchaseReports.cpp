/*
 * Builds each report of the purchase report window from its boxes. Each report function checks its
 * list and date boxes first and returns a refusal before it touches the shared PurchaseFilters. It
 * then rewrites the filter texts it uses and leaves them there for the next report. It returns a
 * PurchaseReport holding the design, the message for an empty result and one way to get rows: a
 * query read where the report is shown, or a fill closure that refills a work table on a watched
 * connection and reads it back. The helper fragments each begin with " and", so they append after
 * a WHERE that already holds a condition.
 */
#include "rules/PurchaseReports.h"

#include <set>

#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/sql/Clock.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/WatchedConnection.h"
#include "rules/ReportFilters.h"

namespace rules::reports {

namespace {

// The purchase report window's date boxes, as the date condition reads them.
GrnDateBoxes PurchaseDateBoxesOf(const PurchaseReportBoxes& b) {
    // Copies just the five date fields the date helpers read; the list, item and type boxes play
    // no part in the date condition.
    GrnDateBoxes d;
    d.from = b.from;
    d.to = b.to;
    d.allDates = b.allDates;
    d.invoice = b.invoice;
    d.entryDate = b.entryDate;
    d.afterToday = b.afterToday;
    return d;
}

std::string Day(const QDate& d) {
    // Cross and MartBakeryDifference wrap this text in quotes themselves, whereas GrnDateFilter
    // puts its SqlDateLiteral values in bare.
    return core::FormatDate(d, 2);
}

// A whole number list typed into a box, as the in-list receives it.
ListFragment ListFilter(const std::string& typed, bool all, const char* box, const char* head,
                        const char* close) {
    ListFragment out;
    // A ticked All box gives both texts empty, so the condition is simply left out of the query
    // and nothing is refused.
    if (all) return out;
    // EmptyList::Refused turns an empty box with All clear into a refusal rather than an empty
    // in-list; the box name is passed so the refusal can name it.
    const rules::documents::CodeList list =
        rules::documents::ReadCodeList(typed, box, rules::documents::EmptyList::Refused);
    if (list.Refused()) {
        out.refusal = list.refusal;
        return out;
    }
    // The fragment is head, the codes as BarcodeListText writes them, then close; callers pass
    // closes that differ only in trailing blanks.
    out.fragment = std::string(head) + core::BarcodeListText(list.codes) + close;
    return out;
}

// A refused run touches none of the filters: the window carries them to its
// next report, and an emptied one there would mean every row.
PurchaseReport Refused(std::string why) {
    PurchaseReport r;
    r.refusal = std::move(why);
    return r;
}

// The chosen document type: 1 purchases, 0 returns.
const char* TypesOf(const PurchaseReportBoxes& b) {
    return b.returns ? "0" : "1";
}

// The days a goods-received report's message names, as its date condition
// reads the boxes (the same order of precedence as GrnDateFilter).
std::string GrnPeriodWords(const PurchaseReportBoxes& b, const DateBoxUse& use) {
    // Mirrors GrnDateFilter read from its last test back, so the first match here is the one that
    // wins there; for example, All and Date both ticked gives "up to today".
    if (use.afterToday && b.afterToday) return "dated after today";
    if (b.allDates) return "up to today";
    const std::string range = rules::documents::PeriodWords(b.from, b.to, false);
    if (use.entryDate && b.entryDate) return "entered " + range;
    if (use.invoice && b.invoice) return "with an invoice dated " + range;
    return range;
}

// What a report says instead of a sheet of headings when no document
// matches: what was looked for, over which days, which report is empty.
std::string NothingToList(const std::string& what, const std::string& period, const char* report) {
    // Example: NothingToList("goods-received note", "up to today", "daily GRN list") gives "No
    // goods-received note up to today matches the boxes as they stand: the daily GRN list has
    // nothing to list."
    return "No " + what + " " + period + " matches the boxes as they stand: the " + report +
           " has nothing to list.";
}

// The documents of the chosen type, as the messages name them.
std::string NotesOf(const PurchaseReportBoxes& b) {
    return b.returns ? "purchase return" : "goods-received note";
}

// Reports 2 and the month-wise cross: goods received per department and day.
PurchaseReport Cross(sql::Connection& main, const PurchaseReportBoxes& b, PurchaseFilters& f,
                     const char* base, const char* what, const char* report, bool everyType) {
    // The department list is checked before any filter text is written, so a refused run leaves f
    // as it was; the cross reports read no supplier list and check no date refusal.
    const ListFragment departments = DepartmentListFilter(b);
    if (!departments.refusal.empty()) return Refused(departments.refusal);
    // Only All and the From-To range count here; the Invoice, Date and Delete Bill boxes have no
    // effect on the cross reports.
    f.DateFilter = b.allDates
                       ? std::string()
                       : " and GrnDate between  '" + Day(b.from) + "' and '" + Day(b.to) + "'";
    f.DepartmentFilter = departments.fragment;
    PurchaseReport r;
    r.run.what = what;
    // everyType picks the wording: the month-wise base query has no types condition, so its lines
    // cover every document type.
    r.run.empty = NothingToList(everyType ? "stock document line" : "goods-received line",
                                rules::documents::PeriodWords(b.from, b.to, b.allDates), report);
    // Both cross reports show the same design and title; only the base query and the wording
    // differ.
    r.run.design = kCrossWeekReport;
    r.run.shared = true;
    // The shared design keeps what the last report set there: this run sets
    // every text it shows, the date range empty when no range applies.
    r.run.texts = {{"Title", kDayWiseCrossTitle},
                   {"Period", rules::documents::MonthHeading(b.from)},
                   {"DateRange",
                    b.allDates ? std::string() : rules::documents::ReportDateRange(b.from, b.to)}};
    // Not left in SqlText: the report's query is the one it had.
    r.run.query = std::string(base) + f.DateFilter + f.DepartmentFilter + " Order by Total Desc ";
    r.run.keepQuery = false;
    r.rowsOfQuery = true;
    return r;
}

// Reports 5 and 6: the goods-received headers of the chosen type, narrowed
// by a department list through their lines.
PurchaseReport SupplierWise(sql::Connection& main, const PurchaseReportBoxes& b, PurchaseFilters& f,
                            bool cross) {
    // Today is read once, so the date refusal, the filter and the subquery all use the same day.
    const QDate today = sql::Today();
    // Defaults: Invoice and Delete Bill honoured, Date ignored, the goods-received range capped at
    // today.
    const DateBoxUse use;
    const ListFragment suppliers = SupplierListFilter(b);
    // The two variants differ only in the blanks after the list's closing parenthesis; the
    // subquery built below adds its own ")".
    const ListFragment departments = DepartmentListFilter(b, cross ? ")  " : " ) ");
    // Refusals are checked supplier first, then department, then dates, so the first box in that
    // order is the one named.
    if (!suppliers.refusal.empty()) return Refused(suppliers.refusal);
    if (!departments.refusal.empty()) return Refused(departments.refusal);
    if (const std::string why = GrnDateRefusal(PurchaseDateBoxesOf(b), use); !why.empty())
        return Refused(why);
    f.DateFilter = GrnDateFilter(PurchaseDateBoxesOf(b), today, use);
    f.SupplierFilter = suppliers.fragment;
    f.DepartmentFilter = departments.fragment;
    f.GrnSetFilter.clear();
    // With a department list, the headers are narrowed to GRN numbers g that have a line of the
    // same type in those departments, under the same date and supplier conditions; the department
    // filter goes on PurchaseMaster only through this subquery.
    if (!b.allDepartments)
        f.GrnSetFilter = std::string(" and g in (Select g from  PurchaseDetailView where Types=") +
                         TypesOf(b) + "  " + f.DateFilter + f.SupplierFilter + f.DepartmentFilter +
                         ")";
    PurchaseReport r;
    r.run.what = cross ? "The supplier wise cross report" : "The supplier wise GRN report";
    r.run.empty = NothingToList(NotesOf(b), GrnPeriodWords(b, use),
                                cross ? "supplier wise cross report" : "supplier wise GRN report");
    r.run.design = cross ? "CrossSupplierWisePurchaseReport" : "SupplierWisePurchaseReport";
    // The GRN variant sorts by g and the cross variant by grnDate; the rows are otherwise the
    // same.
    r.run.query = std::string("Select * from PurchaseMaster Where Types=") + TypesOf(b) + " " +
                  f.DateFilter + f.SupplierFilter + f.GrnSetFilter +
                  (cross ? " Order by grnDate" : " order by g ");
    r.rowsOfQuery = true;
    return r;
}

}  // namespace

std::vector<std::string> PurchaseReportListRows(bool administrator) {
    // Each row is a caption, a tab, then the report's code.
    std::vector<std::string> rows = {
        " Daily Grn List  \t1",
        " Day Wise Cross Report \t2",
        " Department Wise Purchase & Sale Report \t3",
        " Department Detail Report \t4",
        " Supplier Wise Grn Report  \t5",
        " Supplier Wise Cross Report \t6",
        " Purchase Report \t7",
    };
    // Row 8 is added only for an administrator, so another operator's list runs from 7 straight to
    // 9.
    if (administrator) rows.push_back(" Grn Difference Report \t8");
    rows.push_back(" Margin \t9");
    rows.push_back(" Profit \t10");
    return rows;
}

std::string PrintChoiceRefusal(int code, bool administrator) {
    // The administrator test comes first, so a non-administrator gets this refusal whatever the
    // code.
    if (!administrator)
        return "Only an administrator prints the purchase reports: log on as one to print.";
    if (code == kGrnDifference)
        return "\"Grn Difference Report\" has no sheet of its own: choose another report in "
               "\"Reports List\".";
    // Any code outside kDailyGrnList to kDepartmentProfit, for instance 0 or 11, counts as no
    // report chosen.
    if (code < kDailyGrnList || code > kDepartmentProfit)
        return "Choose a report in \"Reports List\": Print has nothing to print without one.";
    return {};
}

std::string GrnDateRefusal(const GrnDateBoxes& b, const DateBoxUse& use) {
    // An empty result means the range may be used; with All, or with Delete Bill where the report
    // honours it, From and To are not read at all.
    if (b.allDates || (use.afterToday && b.afterToday)) return {};
    return rules::documents::FromAfterToRefusal(b.from, b.to, "document", "All ");
}

std::string GrnDateFilter(const GrnDateBoxes& b, const QDate& today, const DateBoxUse& use) {
    const std::string F = core::SqlDateLiteral(b.from), T = core::SqlDateLiteral(b.to),
                      D = core::SqlDateLiteral(today);
    const std::string upToToday = " and grndate<=" + D;
    // Each later test replaces s entirely, so the last box that applies wins. Example: Date and
    // All both ticked with use.entryDate true: s first becomes the EntryDate range, then " and
    // GrnDate<=" followed by today's literal.
    std::string s = " and ( GrnDate between " + F + " and " + T + " )";
    if (use.rangeUpToToday) s += upToToday;
    // The invoice range tests PoDate and is capped at today even when rangeUpToToday is false; the
    // entry-date range below is capped the same way.
    if (use.invoice && b.invoice) s = " and ( PoDate between " + F + " and " + T + " )" + upToToday;
    if (use.entryDate && b.entryDate)
        s = " and ( EntryDate between " + F + " and " + T + " )" + upToToday;
    if (b.allDates) s = " and GrnDate<=" + D;
    if (use.afterToday && b.afterToday) s = " and grndate>" + D;
    return s;
}

ListFragment SupplierListFilter(const std::string& typed, bool all) {
    // The supplier and department fragments differ only in the box named, the column tested and
    // the close.
    return ListFilter(typed, all, "Sup ID", " and Supplierid in (", ")");
}

ListFragment DepartmentListFilter(const std::string& typed, bool all, const char* close) {
    return ListFilter(typed, all, "Dept ID", " and departmentid in (", close);
}

ListFragment SupplierListFilter(const PurchaseReportBoxes& b) {
    return SupplierListFilter(b.suppliers, b.allSuppliers);
}

ListFragment DepartmentListFilter(const PurchaseReportBoxes& b, const char* close) {
    return DepartmentListFilter(b.departments, b.allDepartments, close);
}

// A blank or all-whitespace search lists every branch-1 department except the one named '-'.
// Otherwise the name must contain the trimmed text, passed through QuoteN as a literal.
std::string DepartmentListQuery(const std::string& search) {
    const std::string base =
        "Select * from Department where Branchid=1 and not departmentname='-' ";
    const std::string typed = sql::TrimWhite(search);
    if (typed.empty()) return base + "Order by Types,DepartmentName";
    return base + "and DepartmentName like " + sql::QuoteN("%" + typed + "%") +
           " Order by Types,DepartmentName";
}

// Same search rule as the department list: blank lists every supplier, otherwise the name must
// contain the trimmed text.
std::string SupplierListQuery(const std::string& search) {
    const std::string typed = sql::TrimWhite(search);
    if (typed.empty())
        return " Select  DISTINCT SupplierId,SupplierName from Supplier  Order by SupplierName ";
    return " Select  DISTINCT SupplierId,SupplierName from Supplier WHERE SupplierName like " +
           sql::QuoteN("%" + typed + "%") + " Order by SupplierName ";
}

PurchaseReport DailyGrnList(sql::Connection& main, const PurchaseReportBoxes& b,
                            PurchaseFilters& f) {
    const QDate today = sql::Today();
    // Unlike the default, the daily list honours the Date box, so entry-date ranges apply here.
    DateBoxUse use;
    use.entryDate = true;
    const ListFragment suppliers = SupplierListFilter(b);
    const ListFragment departments = DepartmentListFilter(b);
    if (!suppliers.refusal.empty()) return Refused(suppliers.refusal);
    if (!departments.refusal.empty()) return Refused(departments.refusal);
    if (const std::string why = GrnDateRefusal(PurchaseDateBoxesOf(b), use); !why.empty())
        return Refused(why);
    f.DateFilter = GrnDateFilter(PurchaseDateBoxesOf(b), today, use);
    f.SupplierFilter = suppliers.fragment;
    f.DepartmentFilter = departments.fragment;
    // Cleared first so that, with all departments, no GRN set from an earlier report stays in f.
    f.GrnSetFilter.clear();

    PurchaseReport r;
    r.run.what = "The daily GRN list";
    r.run.empty = NothingToList(NotesOf(b), GrnPeriodWords(b, use), "daily GRN list");
    r.run.design = "PurchaseMasterReport";
    // grnList starts at "-1" and each number found is appended after a comma, so the text is never
    // an empty in-list. Example: GRNs 5 and 9 give "-1,5,9". For purchases, or with all
    // departments, it stays "-1".
    r.grnList = "-1";
    const std::string head = std::string("Select * from PurchaseMaster Where Types=") + TypesOf(b) +
                             " " + f.SupplierFilter + f.DateFilter;
    const char* const tail = " Order by grnDate";
    // With all departments no GRN set is needed: the header query alone is the report.
    if (b.allDepartments) {
        r.run.query = head + tail;
        r.rowsOfQuery = true;
        return r;
    }
    // Returns read their GRN numbers here, on main, while the report is built, and the numbers go
    // into the query text itself rather than into a work table.
    if (b.returns) {
        sql::Recordset found = main.Execute("Select g from  PurchaseDetailView where Types=0  " +
                                            f.DateFilter + f.SupplierFilter + f.DepartmentFilter);
        for (; !found.Eof(); found.MoveNext())
            *r.grnList += "," + sql::NumberLiteral(found.Field("g").Number());
        f.GrnSetFilter = " and g in (" + *r.grnList + ")";
        r.run.query = head + f.GrnSetFilter + tail;
        r.rowsOfQuery = true;
        return r;
    }
    // The GRN numbers of the listed departments' lines go into the run's
    // own copy of tempgrns, which the header list reads.
    f.GrnSetFilter = " and g in (select * from tempgrns) ";
    // The query is set now, but it gives the intended rows only after the fill has refilled
    // tempgrns.
    r.run.query = head + f.GrnSetFilter + tail;
    const std::string lines = "Select distinct g,grndate from  PurchaseDetailView where Types=1  " +
                              f.DateFilter + f.SupplierFilter + f.DepartmentFilter +
                              " order by Grndate ";
    // lines and the header query are captured by value, so the closure can run after this function
    // returns without reading f or b.
    r.fill = [lines, list = r.run.query](sql::Connection& on, const sql::RunWatch& watch) {
        sql::WatchedConnection c(on, watch);
        // RefillWorkTable is given the work table, a body that inserts its rows, and the query to
        // read once the body is done.
        return rules::documents::RefillWorkTable(
            c, "tempgrns",
            [&](sql::Connection& w) {
                sql::Recordset found = w.Execute(lines);
                for (; !found.Eof(); found.MoveNext())
                    w.Execute("insert into tempgrns values(" +
                              sql::NumberLiteral(found.Field("g").Number()) + ")");
            },
            list, watch);
    };
    return r;
}

PurchaseReport DayWiseCross(sql::Connection& main, const PurchaseReportBoxes& b,
                            PurchaseFilters& f) {
    // The base query already ends in a types condition, so the date and department fragments
    // append with " and".
    return Cross(main, b, f,
                 "SELECT   DepartmentName, GrnDate AS BillDate, NetTotal AS Total    FROM  "
                 "DepartmentPurChase  DepartmentView Where types=1 ",
                 "The day wise cross report", "day wise cross report", false);
}

PurchaseReport MonthWiseCross(sql::Connection& main, const PurchaseReportBoxes& b,
                              PurchaseFilters& f) {
    // "Where 1=1" gives the appended " and" conditions something to follow while keeping every
    // type in.
    return Cross(main, b, f,
                 "SELECT   DepartmentName, GrnDate AS BillDate, NetTotal AS Total    FROM  "
                 "DepartmentPurChase  DepartmentView Where 1=1 ",
                 "The month wise cross report", "month wise cross report", true);
}

PurchaseReport DepartmentDetail(sql::Connection& main, const PurchaseReportBoxes& b,
                                PurchaseFilters& f) {
    DateBoxUse use;
    // Delete Bill is not honoured here; Date stays ignored by default, so only All, Invoice and
    // the plain goods-received range apply.
    use.afterToday = false;
    const ListFragment suppliers = SupplierListFilter(b);
    const ListFragment departments = DepartmentListFilter(b);
    if (!suppliers.refusal.empty()) return Refused(suppliers.refusal);
    if (!departments.refusal.empty()) return Refused(departments.refusal);
    if (const std::string why = GrnDateRefusal(PurchaseDateBoxesOf(b), use); !why.empty())
        return Refused(why);
    f.DateFilter = GrnDateFilter(PurchaseDateBoxesOf(b), sql::Today(), use);
    f.SupplierFilter = suppliers.fragment;
    f.DepartmentFilter = departments.fragment;
    PurchaseReport r;
    r.run.what = "The department detail report";
    r.run.empty =
        NothingToList("goods-received note", GrnPeriodWords(b, use), "department detail report");
    r.run.design = "DepartmentWiseReport";
    // NetTotal is summed over the grouping columns, giving one row per note and department.
    r.run.query =
        " SELECT DepartmentName, GrnNo, Grn, PoDate, GrnDate, BillNo, FileNo, SUM(NetTotal) AS "
        "NetTotal, UserName, SupplierName,PoNo From DepartmentPurChase Where types=1  " +
        f.DateFilter + f.SupplierFilter + f.DepartmentFilter +
        " GROUP BY DepartmentName,grnno, Grn, PoDate, GrnDate, BillNo, FileNo, UserName, "
        "SupplierName, DepartmentName,PoNO  ORDER BY DepartmentName,GrnDate,grnno ";
    r.rowsOfQuery = true;
    return r;
}

PurchaseReport SupplierWiseGrn(sql::Connection& main, const PurchaseReportBoxes& b,
                               PurchaseFilters& f) {
    return SupplierWise(main, b, f, false);
}

PurchaseReport SupplierWiseCross(sql::Connection& main, const PurchaseReportBoxes& b,
                                 PurchaseFilters& f) {
    return SupplierWise(main, b, f, true);
}

PurchaseReport PurchaseDetail(sql::Connection& main, const PurchaseReportBoxes& b,
                              PurchaseFilters& f) {
    const ListFragment suppliers = SupplierListFilter(b);
    std::string itemFilter;
    // Refusals are kept in the order supplier, item, department, and only the first found is
    // returned; dates are checked only when none of these applies.
    std::string refusal = suppliers.refusal;
    if (!b.allItems) {
        const std::string item = sql::TrimWhite(b.item);
        const rules::documents::CodeList chosen =
            rules::documents::ReadCodeList(item, "ITEM", rules::documents::EmptyList::Refused);
        // An item box holding only blanks gets its own wording, not ReadCodeList's.
        if (item.empty()) {
            if (refusal.empty()) refusal = "Choose an item in \"ITEM\", or tick \"All Items\".";
        } else if (chosen.Refused() || chosen.codes.size() != 1) {
            if (refusal.empty())
                refusal = chosen.Refused() ? chosen.refusal : "\"ITEM\" holds more than one item.";
        } else {
            itemFilter = " and BarCode in (" + core::BarcodeListText(chosen.codes) + ")";
        }
    }
    const ListFragment departments = DepartmentListFilter(b);
    if (refusal.empty()) refusal = departments.refusal;
    if (!refusal.empty()) return Refused(refusal);
    // DateBoxUse{} keeps the defaults: Invoice and Delete Bill honoured, Date ignored.
    if (const std::string why = GrnDateRefusal(PurchaseDateBoxesOf(b), DateBoxUse{}); !why.empty())
        return Refused(why);
    f.DateFilter = GrnDateFilter(PurchaseDateBoxesOf(b), sql::Today());
    f.SupplierFilter = suppliers.fragment;
    f.ItemFilter = itemFilter;
    f.DepartmentFilter = departments.fragment;
    PurchaseReport r;
    r.run.what = "The purchase report";
    r.run.empty =
        NothingToList("goods-received line", GrnPeriodWords(b, DateBoxUse{}), "purchase report");
    r.run.design = "PurchaseDetailReport2";
    r.run.shared = true;
    // itemOrder changes only the order of the fragments and adds BarCode and Description to the
    // sort; the same rows are selected.
    if (b.itemOrder)
        r.run.query = " SELECT     *   FROM         PurchaseDetailView where types=1 " +
                      f.ItemFilter + f.DateFilter + f.SupplierFilter + f.DepartmentFilter +
                      " Order by GrnDate,G,R,BarCode,Description";
    else
        r.run.query = " SELECT     *   FROM         PurchaseDetailView where types=1  " +
                      f.DateFilter + f.SupplierFilter + f.ItemFilter + f.DepartmentFilter +
                      " Order by GrnDate,G,R ";
    r.rowsOfQuery = true;
    return r;
}

PurchaseReport MartBakeryDifference(sql::Connection& main, const PurchaseReportBoxes& b,
                                    PurchaseFilters& f) {
    // This report checks no date refusal and ignores All: the From-To range is always used.
    const std::string F = Day(b.from), T = Day(b.to);
    PurchaseReport r;
    r.run.what = "The mart and bakery difference report";
    // The bakery is named as the shop's own data names department 13.
    const std::string number = std::to_string(kBakeryDepartment);
    // The department's name is read now, on main, only for the empty message; with no such row the
    // message says the department is missing.
    sql::Recordset named =
        main.Execute("select DepartmentName from Department where DepartmentID = " + number);
    if (named.Eof())
        r.run.empty = "This shop has no department " + number +
                      ", the department the mart and bakery difference report reads as the "
                      "bakery: the report has nothing to list.";
    else
        r.run.empty = "No sale of department " + number + " (" +
                      sql::TrimWhite(named.Field(0).Text()) + ") and no goods received into it " +
                      rules::documents::PeriodWords(b.from, b.to, false) +
                      ": the mart and bakery difference report has nothing to list.";
    r.run.design = kMartBakeryDesign;
    r.run.shared = true;
    // DateFilter first holds the bill-date range, which the sales query below takes in; it is then
    // replaced with the GRN range.
    f.DateFilter = " and ( billdate between  '" + F + "' and  '" + T + "' ) ";
    const std::string sales =
        "SELECT BillDate, SUM(gTotal) AS Total   FROM DepartmentView2  WHERE     "
        "(DepartmentID IN (" +
        std::to_string(kBakeryDepartment) + "))  " + f.DateFilter +
        " GROUP BY BillDate  ORDER BY BillDate ";
    const std::string grnRange = " and ( GrnDate between  '" + F + "' and  '" + T + "' ) ";
    const std::string bakery =
        "SELECT  Grndate,   GrnDate, ROUND(SUM(NetTotal), 0) AS TotalAmount, Types FROM "
        "BackeryPurchase where 1=1 " +
        grnRange + " GROUP BY GrnDate,Types ";
    // The mart's sale is read from the posted bills: read watching the
    // posting lock, the sheet says so when another computer posts meanwhile.
    r.overBills = true;
    // what the report leaves for the next one
    f.DateFilter = grnRange;
    r.fill = [sales, bakery](sql::Connection& on, const sql::RunWatch& watch) {
        sql::WatchedConnection watched(on, watch);
        return rules::documents::RefillWorkTable(
            watched, "MartBackeryDiffrence",
            [&](sql::Connection& c) {
                // Inserts a row with only the day and the mart sale; the bakery columns are filled
                // by the updates below.
                auto addDay = [&](const std::string& day, double martSale) {
                    c.Execute(
                        " INSERT INTO MartBackeryDiffrence    (sDate, MartSale)    VALUES     ('" +
                        day + "'," + sql::NumberLiteral(martSale) + ") ");
                };
                // days holds each sDate already inserted, so every day gets exactly one row.
                std::set<std::string> days;
                sql::Recordset sold = c.Execute(sales);
                for (; !sold.Eof(); sold.MoveNext()) {
                    // Both loops format dates the same way, so the set and the update's Where
                    // sDate match.
                    const std::string day = core::FormatDate(sold.Field("BillDate"), 2);
                    addDay(day, sold.Field("Total").Number());
                    days.insert(day);
                }
                sql::Recordset entries = c.Execute(bakery);
                for (; !entries.Eof(); entries.MoveNext()) {
                    const char* set = nullptr;
                    // The Types value picks which column of the day's row takes the amount; any
                    // other type is skipped without adding a day.
                    switch (static_cast<int>(entries.Field("Types").Number())) {
                        case 6:
                            set = "update MartBackeryDiffrence  Set  BackerySale=";
                            break;
                        case 2:
                            set = "update MartBackeryDiffrence  Set  BackeryPurchase=";
                            break;
                        case 10:
                            set = "update MartBackeryDiffrence  Set BackerySaleReturn=";
                            break;
                        case 11:
                            set = "update MartBackeryDiffrence  Set OpeningMartSale=";
                            break;
                        default:
                            break;
                    }
                    if (!set) continue;
                    const std::string day = core::FormatDate(entries.Field("GrnDate"), 2);
                    // A day of bakery figures without a mart sale still gets
                    // its row: the difference is the point of the report.
                    if (days.insert(day).second) addDay(day, 0);
                    // The bakery query groups by GrnDate and Types, so each column of a day is set
                    // at most once.
                    c.Execute(set + sql::NumberLiteral(entries.Field("TotalAmount").Number()) +
                              " Where sDate='" + day + "'");
                }
            },
            " SELECT     *    FROM         MartBackeryDiffrence   ORDER BY sDate ", watch);
    };
    return r;
}

sql::Recordset RowsOf(sql::Connection& main, const PurchaseReport& r) {
    // A fill takes priority and runs with a default RunWatch. Otherwise the query is read on main,
    // or, failing that, the rows the report read itself are returned.
    if (r.fill) return r.fill(main, sql::RunWatch{});
    return r.rowsOfQuery ? main.Execute(r.run.query) : r.rows;
}

}  // namespace rules::reports
