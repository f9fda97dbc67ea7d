#include "rules/DailySaleReports.h"

#include <cmath>
#include <map>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/ReportFilters.h"

namespace rules::day_closing {

namespace {

constexpr const char* kWorkTable = "DepartmentNetSale";

// The sheet's departments: this shop's (branch 1), without the "-" row.
std::string DepartmentListQuery(SaleSheetKind kind) {
    return std::string("Select * from Department where Branchid=1 and not departmentname='-' ") +
           (kind == SaleSheetKind::ByDepartment ? " Order by DepartmentName"
                                                : " Order by departments");
}

// A key or a type as the statements take it; a department without one keeps
// a null there rather than breaking the statement.
std::string WholeOrNull(const sql::Value& v) {
    return v.IsNull() ? std::string("Null") : sql::NumberLiteral(v.Number());
}

std::string Amount(const sql::Value& v) {
    return sql::NumberLiteral(v.Number());
}

std::string RefusalOfDates(const SaleReportBoxes& b) {
    if (!b.from.isValid()) return "The From box holds no date: choose the first day of the report.";
    if (!b.to.isValid()) return "The To box holds no date: choose the last day of the report.";
    return {};
}

// Steps shared by the three sheets: the department rows, then (not on the
// blank sheet) the period's and the month's figures.
void FillFigures(sql::Connection& c, SaleSheetKind kind, const std::string& period,
                 const std::string& month, std::string& monthQuery) {
    const sql::Recordset departments = c.Execute(DepartmentListQuery(kind));
    for (sql::Recordset d = departments; !d.Eof(); d.MoveNext())
        c.Execute("Insert into DepartmentNetSale values(" + WholeOrNull(d.Field("DepartmentID")) +
                  "," + sql::QuoteN(d.Field("DepartmentName").Text()) + ",0,0,0,0,0,0," +
                  WholeOrNull(d.Field("Types")) + ")");
    if (kind == SaleSheetKind::Blank) return;

    // Cash: bills of types 1 and 6.
    for (sql::Recordset r = c.Execute(
             "Select departmentname,Sum(Total) as TotalAmount,sum(Discount) as Discount from "
             "DepartmentView where 1=1 and types in(1,6) " +
             period + " GROUP BY departmentname ");
         !r.Eof(); r.MoveNext())
        c.Execute("update DepartmentNetSale Set CashSale=" + Amount(r.Field("TotalAmount")) +
                  " Where DepartmentName=" + sql::QuoteN(r.Field("departmentname").Text()));

    // Cards (2), credit bills (3) and returns (0 and 4 together).
    std::map<std::string, double> returns;
    std::vector<std::string> returnOrder;
    for (sql::Recordset r = c.Execute(
             "Select departmentname,Sum(Total) as TotalAmount,Types,sum(Discount) as Discount "
             "from DepartmentView where 1=1 and types in(2,3,4,0)" +
             period + " GROUP BY departmentname,Types ");
         !r.Eof(); r.MoveNext()) {
        const std::string name = r.Field("departmentname").Text();
        const auto type = r.Field("Types").Int();
        const std::string where = " Where DepartmentName=" + sql::QuoteN(name);
        if (type == 2)
            c.Execute("update DepartmentNetSale Set CreditSale=" + Amount(r.Field("TotalAmount")) +
                      where);
        else if (type == 3)
            c.Execute("update DepartmentNetSale Set CrBiills=" + Amount(r.Field("TotalAmount")) +
                      where);
        else {
            if (!returns.count(name)) returnOrder.push_back(name);
            returns[name] += r.Field("TotalAmount").Number();
        }
    }
    for (const std::string& name : returnOrder)
        c.Execute("update DepartmentNetSale Set ReturnSale=" + sql::NumberLiteral(returns[name]) +
                  " Where DepartmentName=" + sql::QuoteN(name));

    // The month up to the To date, whatever "All " says.
    monthQuery =
        " Select DepartmentName,Sum(Total) as TotalAmount,sum(Discount) as Discount  from "
        "DepartmentView   Where    not departmentName='-' " +
        month + " GROUP BY DepartmentName  ORDER BY DepartmentName ";
    for (sql::Recordset r = c.Execute(monthQuery); !r.Eof(); r.MoveNext())
        c.Execute("update DepartmentNetSale Set TNetSale=" + Amount(r.Field("TotalAmount")) +
                  "  Where DepartmentName=" + sql::QuoteN(r.Field("DepartmentName").Text()));
}

// The grouped sheets: each department's own name by its key, then its group's.
void NameGroups(sql::Connection& c) {
    for (sql::Recordset d = c.Execute(" select * from Department "); !d.Eof(); d.MoveNext())
        c.Execute(" update DepartmentNetSale set DepartmentName=" +
                  sql::QuoteN(d.Field("DepartmentName").Text()) +
                  " where Departmentid=" + WholeOrNull(d.Field("DepartmentID")));
    for (sql::Recordset d = c.Execute(DepartmentListQuery(SaleSheetKind::Sale)); !d.Eof();
         d.MoveNext())
        c.Execute("update DepartmentNetSale Set DepartmentName=" +
                  sql::QuoteN(sql::TrimBlanks(d.Field("Departments").Text())) +
                  " Where DepartmentName=" + sql::QuoteN(d.Field("DepartmentName").Text()));
}

// How the sheet's per-day figure is computed: the month's net sale over
// the day count, or 0 when the month has no sale up to the To date (there is
// no day to divide by).
std::string PerDay(const std::string& netSale, int dayCount) {
    if (dayCount <= 0) return "0";
    return netSale + "  / " + std::to_string(dayCount);
}

std::string SheetQuery(SaleSheetKind kind, int dayCount) {
    if (kind == SaleSheetKind::ByDepartment)
        return "SELECT "
               "DepartmentID,DepartmentName,CashSale,CreditSale,CrBiills,ReturnSale,NetSale," +
               PerDay("TNetSale", dayCount) +
               " as PerDay,TNetSale,Types  FROM DepartmentNetSale ORDER BY "
               "types,NetSale desc,DepartmentName ";
    return " SELECT     DepartmentName, SUM(CashSale) AS CashSale, SUM(CreditSale) AS CreditSale, "
           "SUM(CrBiills) AS CrBiills, SUM(ReturnSale) AS ReturnSale,       SUM(NetSale) AS "
           "NetSale, " +
           PerDay("SUM(TNetSale)", dayCount) +
           "  AS PerDay, SUM(TNetSale) AS TNetSale, Types  From DepartmentNetSale GROUP BY "
           "DepartmentName, Types ORDER BY Types, TNetSale DESC, DepartmentName ";
}

SaleSheetCounts CountBills(sql::Connection& c, const std::string& period,
                           const std::string& month) {
    long long cash = 0, card = 0, credit = 0, returns = 0;
    bool hasCash = false, hasCard = false, hasCredit = false, hasReturns = false;
    for (sql::Recordset r = c.Execute(
             " SELECT COUNT(BillNo) AS TotalBills,TYPES FROM BillMaster where 1=1 and types in "
             "(1,2,3,0,4,6,6)  " +
             period + " GROUP BY TYPES");
         !r.Eof(); r.MoveNext()) {
        const long long n = r.Field("TotalBills").Int();
        switch (r.Field("TYPES").Int()) {
            case 1:
            case 6:
                cash += n;
                hasCash = true;
                break;
            case 2:
                card += n;
                hasCard = true;
                break;
            case 3:
                credit += n;
                hasCredit = true;
                break;
            default:  // 0 and 4
                returns += n;
                hasReturns = true;
                break;
        }
    }
    auto text = [](bool has, long long n) { return has ? std::to_string(n) : std::string(); };
    SaleSheetCounts out;
    out.cash = text(hasCash, cash);
    out.card = text(hasCard, card);
    out.credit = text(hasCredit, credit);
    out.returns = text(hasReturns, returns);
    out.total = std::to_string(cash + card + credit + returns);
    const sql::Recordset m = c.Execute(
        " SELECT COUNT(BillNo) AS TotalBills FROM BillMaster where 1=1 and types in "
        "(1,2,3,0,4,6,6) " +
        month);
    out.month = m.Eof() ? std::string("0") : std::to_string(m.Field(0).Int());
    return out;
}

}  // namespace

std::string SalePeriodFilter(const SaleReportBoxes& boxes) {
    if (boxes.allDates) return {};
    return rules::documents::DateFilter("Billdate", boxes.from, boxes.to);
}

std::string SaleMonthFilter(const QDate& to) {
    return " and billdate>=" + core::SqlDateLiteral(QDate(to.year(), to.month(), 1)) +
           " and billdate<=" + core::SqlDateLiteral(to);
}

SaleSheet BuildSaleSheet(core::Session& s, SaleSheetKind kind, const SaleReportBoxes& boxes) {
    SaleSheet out;
    out.refusal = RefusalOfDates(boxes);
    if (out.Refused()) return out;
    if (boxes.from.month() != boxes.to.month() || boxes.from.year() != boxes.to.year()) {
        out.refusal = kMonthCheckMessage;
        return out;
    }
    const std::string period = SalePeriodFilter(boxes);
    const std::string month = SaleMonthFilter(boxes.to);
    sql::Connection& main = core::MainConnectionOf(s);

    // The day of the latest sale of the month up to the To date: not the
    // number of days with sales, nor the To date's day.
    if (kind != SaleSheetKind::Blank)
        out.dayCount = static_cast<int>(std::lround(sql::LeadingNumber(core::GetScalar(
            s,
            " SELECT day(max(Billdate)) AS TotalDays FROM  DepartmentView where 1=1  " + month))));
    const int divisor = kind == SaleSheetKind::Blank ? 1 : out.dayCount;

    out.rows = rules::documents::RefillWorkTable(
        main, kWorkTable,
        [&](sql::Connection& c) {
            FillFigures(c, kind, period, month, out.monthQuery);
            if (kind != SaleSheetKind::ByDepartment) NameGroups(c);
        },
        SheetQuery(kind, divisor));

    if (!boxes.allDates) out.dateRange = rules::documents::ReportDateRange(boxes.from, boxes.to);
    if (kind != SaleSheetKind::Blank) out.counts = CountBills(main, period, month);
    return out;
}

std::string DayWiseSaleCrossQuery(const SaleReportBoxes& boxes) {
    return "Select * from DepartmentView Where 1=1 " + SalePeriodFilter(boxes) +
           " Order by BillDate,Dtypes,Total Desc,DepartmentName ";
}

DayWiseSaleCross BuildDayWiseSaleCross(sql::Connection& main, const SaleReportBoxes& boxes) {
    DayWiseSaleCross out;
    out.refusal = RefusalOfDates(boxes);
    if (out.Refused()) return out;
    out.query = DayWiseSaleCrossQuery(boxes);
    out.rows = main.Execute(out.query);
    out.title = kDayWiseSaleCrossTitle;
    out.monthHeading = rules::documents::MonthHeading(boxes.from);
    if (!boxes.allDates) out.dateRange = rules::documents::ReportDateRange(boxes.from, boxes.to);
    return out;
}

}  // namespace rules::day_closing
