#include "rules/OrderAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/sql/WatchedConnection.h"
#include "rules/PostingLock.h"
#include "rules/ReportFilters.h"

namespace rules::orders {

namespace {

// The box names the refusals give.
constexpr const char* kDepartmentBox = "Department list";

std::string Day(const QDate& d) {
    return core::FormatDate(d, 2);
}

std::string Num(double v) {
    return sql::NumberLiteral(v);
}

BuiltAnalysis Refused(std::string why) {
    BuiltAnalysis out;
    out.refusal = std::move(why);
    return out;
}

// The department list read as numbers: the list as SQL gets it (empty for
// an empty box), or the refusal naming the box.
struct DepartmentList {
    std::string sql;
    std::string refusal;
    bool Empty() const { return sql.empty(); }
};
DepartmentList ReadDepartments(const std::string& text) {
    DepartmentList out;
    const rules::documents::CodeList list =
        rules::documents::ReadCodeList(text, kDepartmentBox, rules::documents::EmptyList::MeansAll);
    if (list.Refused())
        out.refusal = list.refusal;
    else if (!list.all)
        out.sql = core::BarcodeListText(list.codes);
    return out;
}

// The value of a recordset field read from its text as a number; an empty
// value reads 0.
double FieldNumber(const sql::Recordset& rs, const char* field) {
    const sql::Value v = rs.Field(field);
    return v.IsNull() ? 0 : sql::LeadingNumber(v.Text());
}

// The order number box's numeric value (0 when it holds no number).
double OrderNumber(const std::string& text) {
    return sql::LeadingNumber(text);
}

const char* kQtyGrouping =
    "SELECT     BarCode, SUM(fQty) AS Qty, Types   FROM    StockDetail where barcode in (";

std::string DateCondition(const SaleStockBoxes& b) {
    if (!b.datewise) return {};
    return " and sDate between '" + Day(b.from) + "' and '" + Day(b.to) + "'";
}

// A stock list's heading for its departments: their numbers and names
// ("Departments: 3 Grocery, 5 Dairy"), the numbers alone before the names
// are read.
std::string DepartmentsText(const std::string& numbers, const std::vector<std::string>& names) {
    std::string listed;
    if (names.empty()) {
        listed = numbers;
    } else {
        for (const std::string& n : names) listed += (listed.empty() ? "" : ", ") + n;
    }
    const bool one = names.size() == 1 || (names.empty() && numbers.find(',') == std::string::npos);
    return (one ? "Department " : "Departments ") + listed;
}

std::string StockEmptyNote(const std::string& heading, const std::string& list) {
    return heading + " has no item: the " + list + " stock list has nothing to list.";
}

// The departments a sale report's message names: "of department 3", "of
// the departments 3,5", "of any department" for an empty list.
std::string DepartmentsWords(const DepartmentList& list) {
    if (list.Empty()) return "of any department";
    return (list.sql.find(',') == std::string::npos ? "of department " : "of the departments ") +
           list.sql;
}

// The period of the page's From and To boxes in a message.
std::string PeriodWords(const SaleStockBoxes& b) {
    return rules::documents::PeriodWords(b.from, b.to, false);
}

// The order of the header's number box in a message: "order 17".
std::string OrderWords(const SaleStockBoxes& b) {
    return "order " + Num(OrderNumber(b.poNo));
}

std::string MarginDepartmentCondition(const DepartmentList& list) {
    return list.Empty() ? std::string() : " and Departmentid in (" + list.sql + ") ";
}

}  // namespace

// ---- The selectors ----

const std::vector<SelectorRow>& StockListRows() {
    static const std::vector<SelectorRow> rows = {{"", ""},
                                                  {"Po Item ", "1"},
                                                  {"Party  ", "2"},
                                                  {"Department Wise", "3"},
                                                  {"Minus Stock (all,Department wise) ", "4"},
                                                  {"All Items", "5"}};
    return rows;
}

const std::vector<SelectorRow>& PurchaseHistoryRows() {
    static const std::vector<SelectorRow> rows = {
        {"", ""}, {"Po Item History ", "1"}, {"Party", "2"}, {"Department Wise", "3"}};
    return rows;
}

const std::vector<SelectorRow>& SaleReportRows() {
    static const std::vector<SelectorRow> rows = {{"", ""},
                                                  {"Sale (Department Item Wise )", "1"},
                                                  {"Sale (Bill Wise Department)", "2"},
                                                  {"", ""},
                                                  {"Summary Sale Report", "3"},
                                                  {"", ""},
                                                  {"Bill Detail Report (Profit)", "4"},
                                                  {"Department Report (Profit)", "5"},
                                                  {"", ""},
                                                  {"Minus Profit", "6"}};
    return rows;
}

// ---- BARS2 ----

std::vector<Bars2Row> OrderLines(sql::Connection& c, double poNo) {
    std::vector<Bars2Row> out;
    sql::Recordset rs =
        c.Execute("SELECT R,barcode From PoDetail WHERE  types = 1 AND pono = " + Num(poNo));
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({FieldNumber(rs, "R"), FieldNumber(rs, "barcode")});
    return out;
}

void WriteBars2(sql::Connection& c, const std::vector<Bars2Row>& rows) {
    c.Execute("delete from BARS2");
    for (const Bars2Row& r : rows)
        c.Execute("INSERT INTO BARS2 VALUES(" + Num(r.rno) + "," + Num(r.barcode) + ")");
}

// The day's queries of "PoSale" and what an empty print says.
static OrderDay OrderDayQueries(const SaleStockBoxes& b) {
    OrderDay out;
    const std::string day = Day(b.saleDay);
    // Bills of every type but the deleted ones (-1): office returns carry
    // their own negative quantities.
    out.salesQuery =
        "select Row,Barcode,Description,sum(Qty) as TQty from BillReport where billdate='" + day +
        "' and Types >-1 and barcode in (select Distinct barcode from bars2) GROUP BY BarCode, "
        "Description, Row order by Row";
    out.purchaseQuery =
        " select  Row, BarCode, Description, SUM(AcceptQty + FreeQty) AS TQty from PurchaseReport "
        "where types in (1,0,9) and grndate='" +
        day +
        "' and barcode in (select Distinct barcode from bars2) GROUP BY BarCode, Description, Row "
        "order by Row";
    out.printEmpty = "No posted bill line of an item of " + OrderWords(b) + " on " +
                     core::ScreenDate(b.saleDay) +
                     ": the day's bill listing of the order's items has nothing to list.";
    if (b.printSale)
        out.printQuery =
            " Select * from BillReport WHERE BILLNo IS NOT NULL   and Billdate='" + day +
            "' and Types in (1,2,3,0,4) and barcode in( select Distinct barcode from bars2 )  "
            "Order by BillTime,Counterid,BillDate,BillNo,UserName ";
    return out;
}

OrderDay OrderItemsOfDay(sql::Connection& c, const SaleStockBoxes& b) {
    if (sql::TrimWhite(b.poNo).empty()) return {};
    OrderDay out = OrderDayQueries(b);
    const std::vector<Bars2Row> lines = OrderLines(c, OrderNumber(b.poNo));
    out.notice = day_closing::ReadWatchingPosting(c, [&] {
        sql::Transaction tx(c);
        WriteBars2(c, lines);
        out.sales = c.Execute(out.salesQuery);
        out.purchase = c.Execute(out.purchaseQuery);
        if (b.printSale) out.print = c.Execute(out.printQuery);
        tx.Commit();
    });
    out.ran = true;
    return out;
}

// The summary's run, before its rows are read.
static OrderDaySummary OrderDaySummaryRun(const SaleStockBoxes& b) {
    OrderDaySummary out;
    core::ReportRun& run = out.run;
    run.what = "The summary of the order's items sold";
    run.empty = "No item of " + OrderWords(b) + " was sold on " + core::ScreenDate(b.saleDay) +
                ": the summary of the order's items sold has nothing to list.";
    run.design = "SummrySalesRpt";
    run.texts = {{"Title", " DEPARTMENT ITEM SUMMRY SALE REPORT "}};
    run.zoom = 95;
    run.query =
        "SELECT DepartmentName,BarCode, Description, SUM(Qty) AS TotalQty, SUM(Price * Qty) AS "
        "TotalPrice FROM BillSumQty where  1=1  and (Billdate='" +
        Day(b.saleDay) +
        "') and BarCode in (select barcode from bars2) and Types >-1  GROUP BY DepartmentName, "
        "BarCode, Description HAVING      (SUM(Qty) > 0)  ORDER BY DepartmentName, Description";
    return out;
}

OrderDaySummary OrderItemsDaySummary(sql::Connection& c, const SaleStockBoxes& b) {
    if (sql::TrimWhite(b.poNo).empty()) return {};
    OrderDaySummary out = OrderDaySummaryRun(b);
    core::ReportRun& run = out.run;
    const std::vector<Bars2Row> lines = OrderLines(c, OrderNumber(b.poNo));
    run.notice = day_closing::ReadWatchingPosting(c, [&] {
        sql::Transaction tx(c);
        WriteBars2(c, lines);
        out.rows = c.Execute(run.query);
        tx.Commit();
    });
    out.ran = true;
    return out;
}

// The order's lines read and kept in BARS2 for what reads it after.
static std::vector<Bars2Row> KeepOrderLines(sql::Connection& main, const SaleStockBoxes& b) {
    std::vector<Bars2Row> lines = OrderLines(main, OrderNumber(b.poNo));
    sql::Transaction tx(main);
    WriteBars2(main, lines);
    tx.Commit();
    return lines;
}

OrderDay PlanOrderDay(sql::Connection& main, const SaleStockBoxes& b) {
    if (sql::TrimWhite(b.poNo).empty()) return {};
    OrderDay out = OrderDayQueries(b);
    out.lines = KeepOrderLines(main, b);
    out.ran = true;
    return out;
}

void ReadOrderDay(sql::Connection& c, OrderDay& day, const sql::RunWatch& watch) {
    sql::WatchedConnection watched(c, watch);
    core::PrivateTable copy(watched, "BARS2");
    WriteBars2(watched, day.lines);
    day.sales = watched.Execute(day.salesQuery);
    day.purchase = watched.Execute(day.purchaseQuery);
    if (!day.printQuery.empty()) day.print = watch.Read(watched, day.printQuery);
}

OrderDaySummary PlanOrderDaySummary(sql::Connection& main, const SaleStockBoxes& b) {
    if (sql::TrimWhite(b.poNo).empty()) return {};
    OrderDaySummary out = OrderDaySummaryRun(b);
    out.lines = KeepOrderLines(main, b);
    out.ran = true;
    return out;
}

void ReadOrderDaySummary(sql::Connection& c, OrderDaySummary& summary, const sql::RunWatch& watch) {
    sql::WatchedConnection watched(c, watch);
    core::PrivateTable copy(watched, "BARS2");
    WriteBars2(watched, summary.lines);
    summary.rows = watch.Read(watched, summary.run.query);
}

// ---- The sale and profit reports ----

BuiltAnalysis SaleBillsByDepartment(int code, const SaleStockBoxes& b) {
    if (code != kSaleDepartmentItemWise && code != kSaleBillWiseDepartment) return {};
    const DepartmentList list = ReadDepartments(b.departmentList);
    if (list.Empty() && list.refusal.empty()) return Refused(kChooseDepartments);
    if (!list.refusal.empty()) return Refused(list.refusal);
    BuiltAnalysis out;
    core::ReportRun& run = out.run;
    run.what = "The sale listing of the departments";
    run.empty = "No posted bill line " + DepartmentsWords(list) + " " + PeriodWords(b) +
                ": the sale listing of the departments has nothing to list.";
    out.overBills = true;
    run.design = code == kSaleBillWiseDepartment ? "AllBillReportClear" : "AllBillReport";
    run.shown = {"Discounts"};
    run.query =
        "Select * from BillReport WHERE BILLNo IS NOT NULL   and Billdate between '" + Day(b.from) +
        "' and '" + Day(b.to) + "' and Departmentid in (" + list.sql +
        "  ) and Types in (1,2,3,0,4,6)   Order by BillDate,BillTime,Types,BillNo,UserName ";
    return out;
}

BuiltAnalysis SummarySale(const SaleStockBoxes& b, const std::string& shopName) {
    const DepartmentList list = ReadDepartments(b.departmentList);
    if (!list.refusal.empty()) return Refused(list.refusal);
    BuiltAnalysis out;
    core::ReportRun& run = out.run;
    run.what = "The item sale summary";
    run.empty = "No item " + DepartmentsWords(list) + " was sold " + PeriodWords(b) +
                ": the item sale summary has nothing to list.";
    out.overBills = true;
    run.design = "SummrySalesRpt";
    run.texts = {{"Title", " DEPARTMENT ITEM SUMMRY SALE REPORT "},
                 {"DateRange", rules::documents::SummaryDateRange(b.from, b.to)},
                 {"ShopName", shopName}};
    run.zoom = 95;
    run.query =
        " SELECT     BarCode, Description, SUM(Qty) AS TotalQty, SUM(Cost * 1) AS Cost, "
        "SUM(Total) AS TotalPrice, SUM(Profit) AS Profit, DepartmentID,  DepartmentName FROM   "
        "BillDetailProfit ";
    run.query += list.Empty() ? " where  1=1  and   (Billdate between '"
                              : " where  1=1  and Departmentid in (" + list.sql +
                                    ")  and (Billdate between '";
    run.query += Day(b.from) + "' and '" + Day(b.to) +
                 "')   GROUP BY BarCode, Description, DepartmentID, DepartmentName ";
    return out;
}

BuiltAnalysis BillProfitReport(const SaleStockBoxes& b) {
    const DepartmentList list = ReadDepartments(b.departmentList);
    if (!list.refusal.empty()) return Refused(list.refusal);
    BuiltAnalysis out;
    core::ReportRun& run = out.run;
    run.what = "The bill profit report";
    run.empty = "No posted bill line " + DepartmentsWords(list) + " " + PeriodWords(b) +
                ": the bill profit report has nothing to list.";
    out.overBills = true;
    run.design = "BillDetailProfit";
    run.hiddenSections = {"DetailSection1", "GroupHeaderSection1"};
    run.zoom = 95;
    run.query = " SELECT    *   FROM         BillDetailProfit      WHERE   1=1 " +
                MarginDepartmentCondition(list) + " and   (BillDate >= '" + Day(b.from) +
                "') AND (BillDate <= '" + Day(b.to) + "') ";
    return out;
}

BuiltAnalysis DepartmentProfitReport(const SaleStockBoxes& b) {
    BuiltAnalysis out;
    core::ReportRun& run = out.run;
    run.what = "The department profit report";
    run.empty = "No item's profit is recorded " + PeriodWords(b) +
                ": the department profit report has nothing to list.";
    run.design = "DepartmentProfit";
    run.zoom = 95;
    run.query =
        "select   sDate, SrNo, BarCode, Qty, avgSale * Qty AS avgSale, avgPurchase * Qty AS "
        "avgPurchase, Profit * Qty AS Profit, Description, DepartmentID, Types,  DepartmentName  "
        "from  ProfitReport where sDate>='" +
        Day(b.from) + "' and  sDate<='" + Day(b.to) + "' Order by Types,DepartmentName,Description";
    return out;
}

double DepartmentMargin(double cost, double profit) {
    if (cost == 0) return 0;
    return core::RoundHalfEven(core::RoundHalfEven(profit * 100 / cost, 2), 0);
}

std::vector<MarginUpdate> UpdateDepartmentMargins(sql::Connection& main, const SaleStockBoxes& b,
                                                  const sql::RunWatch& watch) {
    const DepartmentList list = ReadDepartments(b.departmentList);
    if (!list.refusal.empty()) return {};
    sql::WatchedConnection c(main, watch);
    std::vector<MarginUpdate> out;
    // The bill lines are summed without the write lock (seconds over a
    // year): saves elsewhere go on meanwhile. The margins are written from
    // the sums alone, so nothing another wrote in between is lost; they
    // land together in one short transaction.
    sql::Recordset rs = c.Execute(
        " SELECT     DepartmentName, SUM(Cost) AS Cost, SUM(Total) AS Total, SUM(Profit) AS "
        "Profit, DepartmentId  FROM   BillDetailProfit  WHERE Barcode not in (select Barcode from "
        "DotDepartment) and 1=1  " +
        MarginDepartmentCondition(list) + " and   (BillDate >= '" + Day(b.from) +
        "') AND (BillDate <= '" + Day(b.to) +
        "') AND Description NOT LIKE '%..'  GROUP BY DepartmentId, DepartmentName ");
    for (; !rs.Eof(); rs.MoveNext()) {
        watch.Check();
        MarginUpdate u;
        u.departmentId = FieldNumber(rs, "DepartmentId");
        u.margin = DepartmentMargin(FieldNumber(rs, "Cost"), FieldNumber(rs, "Profit"));
        out.push_back(u);
    }
    rs = sql::Recordset();
    watch.Check();
    sql::Transaction tx(c);
    for (const MarginUpdate& u : out)
        c.Execute(" Update Department Set Margin=" + Num(u.margin) +
                  " where Departmentid=" + Num(u.departmentId));
    watch.Check();
    tx.Commit();
    return out;
}

// ---- The stock lists ----

StockListPlan PlanStockList(int code, const SaleStockBoxes& b) {
    StockListPlan p;
    const std::string supplier = sql::TrimWhite(b.supplier);
    const std::string tail = " GROUP BY BarCode, Types   ORDER BY BarCode";
    switch (code) {
        case kPoStock: {
            const std::string typed = sql::TrimWhite(b.poNo);
            if (typed.empty()) {
                p.refusal =
                    "Choose an order in \"Po No\" first: the Po Item stock list lists the items "
                    "on the order's lines.";
                return p;
            }
            if (!core::IsNumberText(typed)) {
                p.refusal = "The order number \"" + typed + "\" is not a number.";
                return p;
            }
            const std::string n = Num(OrderNumber(typed));
            p.refresh = std::string(kQtyGrouping) +
                        "Select barcode from PoDetail where Types=1 and Pono=" + n + ")  " + tail;
            p.refreshItems = "Select barcode from PoDetail where Types=1 and Pono=" + n;
            p.items =
                " Select * from ItemView where barcode  in (SELECT     BarCode  FROM         "
                "PoDetail where types=1 and pono=" +
                n + ") order by Row ";
            p.heading = supplier + "  " + n;
            p.empty = "Order " + n +
                      " has no line: the Po Item stock list has no item to list. Save the "
                      "order's lines first, or choose another order in \"Po No\".";
            return p;
        }
        case kPartyStock: {
            // The department is the combo's; without one, the one number in
            // "Departments" (the window's department pick).
            std::string d = sql::TrimWhite(b.departmentId);
            if (sql::TrimWhite(b.departmentText).empty()) d = sql::TrimWhite(b.departmentList);
            if (d.empty()) {
                p.refusal =
                    "Put one department's number in \"Departments\" (double-click it in the "
                    "department list): the Party stock list lists one department's items.";
                return p;
            }
            if (!core::IsNumberText(d)) {
                p.refusal = "The department \"" + d + "\" is not a department number.";
                return p;
            }
            const std::string n = Num(sql::LeadingNumber(d));
            p.refresh = std::string(kQtyGrouping) +
                        "Select barcode from Items where Departmentid=" + sql::Quote(n) + ") " +
                        DateCondition(b) + tail;
            p.refreshItems = "Select barcode from Items where Departmentid=" + sql::Quote(n);
            p.items = " Select * from SupplierWiseStock as ItemView where  Departmentid =" + n +
                      "  order by DepartmentName,Barcode ";
            p.departments = n;
            p.listName = "Party";
            p.heading = DepartmentsText(n, {});
            p.empty = StockEmptyNote(p.heading, p.listName);
            return p;
        }
        case kDepartmentStock: {
            const DepartmentList list = ReadDepartments(b.departmentList);
            if (!list.refusal.empty()) {
                p.refusal = list.refusal;
                return p;
            }
            if (list.Empty()) {
                p.refusal =
                    "Put the departments' numbers in \"Departments\" (double-click one in the "
                    "department list, or type 3,5): the Department Wise stock list lists their "
                    "items.";
                return p;
            }
            p.refresh = std::string(kQtyGrouping) +
                        "Select barcode from Items where Departmentid in (" + list.sql + ")) " +
                        DateCondition(b) + tail;
            p.refreshItems = "Select barcode from Items where Departmentid in (" + list.sql + ")";
            p.items =
                " Select * from ItemView where  Departmentid in (" + list.sql + ")  order by Row ";
            p.departments = list.sql;
            p.listName = "Department Wise";
            p.heading = DepartmentsText(list.sql, {});
            p.empty = StockEmptyNote(p.heading, p.listName);
            return p;
        }
        case kMinusStock: {
            const DepartmentList list = ReadDepartments(b.departmentList);
            if (!list.refusal.empty()) {
                p.refusal = list.refusal;
                return p;
            }
            p.refresh = std::string(kQtyGrouping) +
                        "select barcode from stockview WHERE  fQty < 0 ) and  barcode not in "
                        "(select barcode from dotDepartment ) GROUP BY BarCode, Types   ORDER BY "
                        "BarCode";
            p.refreshItems = "select barcode from stockview WHERE  fQty < 0";
            if (list.Empty()) {
                p.items =
                    " Select * from ItemView where barcode  in (select barcode from stockview "
                    "WHERE   fQty < 0) and  barcode not in (select barcode from dotDepartment ) "
                    "order by Row ";
            } else {
                p.items = " Select * from ItemView where Departmentid in (" + list.sql +
                          ") and barcode  in (select barcode from stockview WHERE    fQty < 0) "
                          "and  barcode not in (select barcode from dotDepartment ) order by Row ";
                p.fillsEntryGrid = true;
            }
            p.heading = "Minus Stock";
            p.empty = list.Empty()
                          ? std::string(
                                "No item's floor stock is below zero (the dot "
                                "departments left out): the Minus Stock list has "
                                "nothing to list.")
                          : "No item of department(s) " + list.sql +
                                " has its floor stock below zero (the dot departments left "
                                "out): the Minus Stock list has nothing to list.";
            return p;
        }
        case kAllItemsStock:
            p.refusal =
                "\"All Items\" has no stock list of its own: choose \"Department Wise\" with "
                "the departments in \"Departments\", or \"Minus Stock\".";
            return p;
        default:  // the blank row
            p.nothing = true;
            return p;
    }
}

void NameDepartments(sql::Connection& c, StockListPlan& plan) {
    if (plan.departments.empty()) return;
    std::vector<std::string> names;
    sql::Recordset rs =
        c.Execute("Select DepartmentID, DepartmentName from Department where DepartmentID in (" +
                  plan.departments + ") order by DepartmentID");
    for (; !rs.Eof(); rs.MoveNext())
        names.push_back(sql::TrimWhite(rs.Text("DepartmentID")) + " " +
                        sql::TrimWhite(rs.Text("DepartmentName")));
    if (names.empty()) return;
    plan.heading = DepartmentsText(plan.departments, names);
    plan.empty = StockEmptyNote(plan.heading, plan.listName);
}

core::ReportRun StockListReport(const StockListPlan& plan, const std::string& shopName,
                                const std::string& stockNote) {
    core::ReportRun run;
    run.empty = plan.empty;
    run.what = "The stock list";
    run.design = "ItemReports";
    run.query = plan.items;
    run.texts = {{"ShopName", shopName},  {"Title", "Stock List"},     {"ListName", plan.heading},
                 {"Heading1", "BarCode"}, {"Heading2", "Description"}, {"Heading3", "Cost"},
                 {"Heading4", "Sale"}};
    if (!stockNote.empty()) run.texts.push_back({"StockNote", stockNote});
    // What the list refreshed before it selected its items, and the day.
    run.shown = {"PurchaseQty", "SaleQty", "PrintDate"};
    run.zoom = 95;
    return run;
}

std::string UnpostedSalesNote(sql::Connection& c) {
    std::string days;
    int n = 0;
    for (sql::Recordset rs = c.Execute("select distinct SaleDate from BillDate order by SaleDate");
         !rs.Eof(); rs.MoveNext()) {
        if (rs.IsNull("SaleDate")) continue;
        if (++n <= 5)
            days += (days.empty() ? "" : ", ") + core::ScreenDate(core::StoredDate(rs["SaleDate"]));
    }
    if (n == 0) return {};
    if (n > 5) days += " and " + std::to_string(n - 5) + " more";
    return "Sold counts the bills posted to stock only: the bills of " + days +
           " are not in it until Post Stock has run.";
}

namespace {
// One quantity a refresh writes, and the value it held when read before the
// sums (null when not read). A year's refresh of every department reads
// two a stocked item (hundreds of thousands): each is kept as numbers, its
// text made as it is written.
struct QtyWrite {
    double barcode;
    double qty;   // the value its update's literal stands for
    bool bought;  // PurchaseQty; else SaleQty
    sql::Value held;
};
// An item's quantities as they were stored before the refresh read the
// ledger, by barcode.
struct StoredQty {
    double barcode;
    sql::Value purchase, sale;
};
// Whether x is a whole number whose text holds every digit (below 10^15):
// it reads back from its text as itself.
bool WholeAsWritten(double x) {
    return x == std::trunc(x) && std::fabs(x) < 1e15;
}
// A field's value read from its text as a number; null reads 0. A whole
// number (a barcode, a ledger type, most quantities) is taken as it is,
// without making its text to read it back.
double NumberOfField(const sql::Value& v) {
    if (v.IsNumber())
        if (const double x = v.Number(); WholeAsWritten(x)) return x == 0 ? 0.0 : x;
    return v.IsNull() ? 0 : sql::LeadingNumber(v.Text());
}
// The value of the literal Num(x) writes into an update.
double LiteralValue(double x) {
    if (WholeAsWritten(x)) return x == 0 ? 0.0 : x;
    return sql::LeadingNumber(Num(x));
}

// The quantities to write, one row an item, go into a table of the
// refreshing connection's own before the write: filling it takes no lock of
// the shop, and the write is then one statement that joins it to ITEMS by
// barcode (ITEMS' own key, walked in its order).
constexpr const char* kRefreshTable = "StockQtyRefresh";
constexpr std::size_t kItemsPerInsert = 100;

// An item's row of that table: its new quantities (null for one the
// refresh leaves as it is) and, for the compared write, both as read
// before the sums.
struct ItemWrite {
    double barcode = 0;
    sql::Value purchase, sale, heldPurchase, heldSale;
};

// A barcode as the table's key takes it: a whole number as one.
sql::Value BarcodeValue(double barcode) {
    const auto whole = static_cast<std::int64_t>(barcode);
    return static_cast<double>(whole) == barcode ? sql::Value(whole) : sql::Value(barcode);
}

// Makes the connection's table (made private by the caller) and puts the
// writes into it, one row an item, a hundred items a statement; `writes`
// is left empty. Of two writes of one quantity of an item the later
// counts, as its update ran later. The sums come in barcode order, so the
// writes need no sorting but where they do not.
void FillRefreshTable(sql::Connection& c, std::deque<QtyWrite>& writes) {
    const auto byBarcode = [](const QtyWrite& a, const QtyWrite& b) {
        return a.barcode < b.barcode;
    };
    if (!std::is_sorted(writes.begin(), writes.end(), byBarcode))
        std::stable_sort(writes.begin(), writes.end(), byBarcode);
    c.Execute(std::string("CREATE TABLE ") + kRefreshTable +
              " (BarCode bigint NOT NULL PRIMARY KEY, PurchaseQty numeric(18, 3) NULL, SaleQty "
              "numeric(18, 3) NULL, HeldPurchase sql_variant NULL, HeldSale sql_variant NULL)");
    const std::string head = std::string("INSERT INTO ") + kRefreshTable +
                             " (BarCode, PurchaseQty, SaleQty, HeldPurchase, HeldSale) VALUES ";
    std::string full;  // the text of a whole batch, made once
    std::vector<ItemWrite> batch;
    std::vector<sql::Value> values;
    auto put = [&] {
        std::string partial;
        std::string& text = batch.size() == kItemsPerInsert ? full : partial;
        if (text.empty()) {
            text = head;
            for (std::size_t k = 0; k < batch.size(); ++k)
                text += k ? ", (?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)";
        }
        values.clear();
        for (ItemWrite& i : batch) {
            values.push_back(BarcodeValue(i.barcode));
            values.push_back(std::move(i.purchase));
            values.push_back(std::move(i.sale));
            values.push_back(std::move(i.heldPurchase));
            values.push_back(std::move(i.heldSale));
        }
        c.Execute(text, values);
        batch.clear();
    };
    for (QtyWrite& w : writes) {
        if (batch.empty() || batch.back().barcode != w.barcode) {
            if (batch.size() == kItemsPerInsert) put();
            batch.emplace_back();
            batch.back().barcode = w.barcode;
        }
        ItemWrite& i = batch.back();
        (w.bought ? i.purchase : i.sale) = sql::Value(w.qty);
        (w.bought ? i.heldPurchase : i.heldSale) = std::move(w.held);
    }
    if (!batch.empty()) put();
    writes.clear();
}

// The one statement that writes the table's quantities into ITEMS. Compared,
// a quantity is written only where it still holds what was read, and an
// item neither of whose quantities still does is not written at all.
std::string RefreshUpdate(bool compare) {
    auto when = [&](const std::string& column, const std::string& held) {
        const std::string mine = "ITEMS." + column;
        std::string w = "q." + column + " IS NOT NULL";
        if (compare)
            w += " AND (" + mine + " = q." + held + " OR (" + mine + " IS NULL AND q." + held +
                 " IS NULL))";
        return w;
    };
    const std::string purchase = when("PurchaseQty", "HeldPurchase"),
                      sale = when("SaleQty", "HeldSale");
    std::string update = std::string(" Update Items Set PurchaseQty = CASE WHEN ") + purchase +
                         " THEN q.PurchaseQty ELSE ITEMS.PurchaseQty END, SaleQty = CASE WHEN " +
                         sale + " THEN q.SaleQty ELSE ITEMS.SaleQty END FROM " + kRefreshTable +
                         " q WHERE ITEMS.BARCODE = +q.BarCode";
    if (compare) update += " AND ((" + purchase + ") OR (" + sale + "))";
    return update;
}

// Whether a stored quantity is already the one the refresh's update would
// leave: a number equal to the literal the update sends.
bool HoldsAlready(const sql::Value& stored, double value) {
    return stored.IsNumber() && stored.Number() == value;
}
}  // namespace

int RefreshPurchaseSaleQty(sql::Connection& c, const std::string& grouping,
                           const std::string& items) {
    const bool aside = !items.empty() && c.TransactionDepth() == 0;
    // Without the write lock first: the quantities as they are stored, then
    // the ledger's sums (seconds over a year), so that saves elsewhere go
    // on meanwhile. Both are streamed, not read whole: only what is
    // compared and written is kept.
    const std::optional<unsigned long long> before =
        aside ? c.OthersCommits() : std::optional<unsigned long long>();
    std::vector<StoredQty> stored;
    if (aside) {
        const std::unique_ptr<sql::RowStream> rs = c.Stream(
            "SELECT BarCode, PurchaseQty, SaleQty FROM Items WHERE barcode in (" + items + ")");
        const int barcodeAt = rs->RequiredField("BarCode"),
                  purchaseAt = rs->RequiredField("PurchaseQty"),
                  saleAt = rs->RequiredField("SaleQty");
        while (rs->Next())
            stored.push_back({NumberOfField(rs->Field(barcodeAt)),
                              sql::Value(rs->Field(purchaseAt)), sql::Value(rs->Field(saleAt))});
        stored.shrink_to_fit();
        // by barcode; of two items of one barcode the one read last counts
        std::stable_sort(stored.begin(), stored.end(), [](const StoredQty& a, const StoredQty& b) {
            return a.barcode < b.barcode;
        });
    }
    auto storedOf = [&](double barcode) -> const StoredQty* {
        const auto after =
            std::upper_bound(stored.begin(), stored.end(), barcode,
                             [](double b, const StoredQty& q) { return b < q.barcode; });
        return after != stored.begin() && (after - 1)->barcode == barcode ? &*(after - 1) : nullptr;
    };
    // Declared before the transaction, the table is dropped after it ends:
    // a failure rolls the write back first.
    std::optional<core::PrivateTable> table;
    std::optional<sql::Transaction> tx;
    if (!aside) tx.emplace(c);
    std::deque<QtyWrite> writes;
    {
        const std::unique_ptr<sql::RowStream> rs = c.Stream(grouping);
        const int barcodeAt = rs->RequiredField("BarCode"), qtyAt = rs->RequiredField("Qty"),
                  typesAt = rs->RequiredField("Types");
        while (rs->Next()) {
            const double types = NumberOfField(rs->Field(typesAt));
            if (types != 1 && types != 7) continue;
            const bool bought = types == 1;
            // the value of the literal its update sends
            const double qty = LiteralValue(NumberOfField(rs->Field(qtyAt)) * (bought ? 1 : -1));
            const double barcode = NumberOfField(rs->Field(barcodeAt));
            sql::Value held;
            if (const StoredQty* at = storedOf(barcode)) {
                held = bought ? at->purchase : at->sale;
                // Most quantities are as the last refresh left them: their
                // update would change nothing and is left out, so that the
                // write lock is held only for the quantities that moved.
                // Were it changed meanwhile, the compared update below
                // would find it changed and leave it: nothing either.
                if (HoldsAlready(held, qty)) continue;
            }
            writes.push_back({barcode, qty, bought, std::move(held)});
        }
    }
    stored = {};
    const int written = static_cast<int>(writes.size());
    if (written == 0 && aside) return 0;
    // A backend that keeps a connection's own table only inside a
    // transaction (the server's) writes quantity by quantity below; else
    // the table takes every write (and `writes` is left empty).
    const bool byTable = c.PrivateTablesKeepChanges() && written > 0;
    if (byTable) {
        table.emplace(c, kRefreshTable);
        FillRefreshTable(c, writes);
    }
    if (aside) tx.emplace(c);
    // Something committed since the stored quantities were read (another
    // list's refresh, a tool that clears them): a quantity changed meanwhile
    // is left as the other wrote it.
    const std::optional<unsigned long long> now =
        aside ? c.OthersCommits() : std::optional<unsigned long long>();
    const bool compare = aside && (!before || !now || *before != *now);
    if (byTable) c.Execute(RefreshUpdate(compare));
    for (const QtyWrite& w : writes) {
        const char* column = w.bought ? "PurchaseQty" : "SaleQty";
        const std::string update = std::string(" Update Items Set ") + column + "=" + Num(w.qty) +
                                   " where barcode=" + Num(w.barcode);
        if (!compare)
            c.Execute(update);
        else if (w.held.IsNull())
            c.Execute(update + " and " + column + " is null");
        else
            c.Execute(update + " and " + column + "=?", {w.held});
    }
    tx->Commit();
    return written;
}

sql::Recordset MakeStockList(sql::Connection& c, StockListMade& made, const sql::RunWatch& watch,
                             const std::function<void()>& refreshed) {
    {
        sql::WatchedConnection watched(c, watch);
        NameDepartments(watched, made.plan);
        RefreshPurchaseSaleQty(watched, made.plan.refresh, made.plan.refreshItems);
        if (refreshed) refreshed();
        if (made.plan.fillsEntryGrid) made.gridItems = watched.Execute(made.plan.items);
        made.stockNote = UnpostedSalesNote(watched);
    }
    return watch.Read(c, made.plan.items);
}

// ---- The purchase histories ----

BuiltAnalysis PurchaseHistory(int code, const SaleStockBoxes& b) {
    BuiltAnalysis out;
    core::ReportRun& run = out.run;
    run.design = "ItemPurchaseReport";
    run.zoom = 95;
    switch (code) {
        case kPoItemHistory:
            if (b.poNo.empty()) return Refused("enter Pono");
            run.what = "The purchase history of the order's items";
            run.empty = "No goods-received line holds an item of " + OrderWords(b) +
                        ": the purchase history of the order's items has nothing to list.";
            run.query =
                "SELECT * from PurchaseReport where types=1 and barcode in (SELECT  Barcode FROM   "
                " Podetail where types=1 and pono=" +
                Num(OrderNumber(b.poNo)) + ") Order by GrnDate,Grnno ";
            return out;
        case kPartyHistory: {
            const std::string supplier = sql::TrimWhite(b.supplier);
            if (supplier.empty()) return Refused("Select Supplier");
            run.what = "The purchase history of the supplier";
            run.empty = supplier +
                        " has no goods-received line: the purchase history of the supplier has "
                        "nothing to list.";
            run.query = "SELECT * from PurchaseReport where types=1 and SupplierName=" +
                        sql::QuoteN(supplier) + " Order by GrnDate,Grnno ";
            return out;
        }
        case kDepartmentHistory:
            if (b.departmentList.empty()) return Refused("Enter Department");
            run.what = "The purchase history of the department's items";
            run.empty = "No goods-received line holds an item of department " +
                        Num(sql::LeadingNumber(b.departmentList)) +
                        ": the purchase history of the department's items has nothing to list.";
            run.query =
                "SELECT * from PurchaseReport where types=1 and barcode in (SELECT  Barcode FROM   "
                " items where Departmentid=" +
                Num(sql::LeadingNumber(b.departmentList)) + ") Order by GrnDate,Grnno ";
            return out;
        default:
            return {};
    }
}

}  // namespace rules::orders
