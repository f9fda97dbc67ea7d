#include "rules/DailySaleReports.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/DepartmentReports.h"
#include "rules/PostingLock.h"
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
    if (!b.allDates && b.from > b.to)
        return "The From box's day " + core::ScreenDate(b.from) + " is after the To box's " +
               core::ScreenDate(b.to) + ": no bill can fall between them.";
    return {};
}

// The figures of one department name: the period's sums per bill type, the
// month's sum (each null where no bill line has them) and the month's latest
// sale day. The sums are the department view's (its Total is the lines' net),
// read from the bill lines themselves: the view would first group every line
// of the month by day, type and profit, only for the sheet to add its rows up
// again per name. The lines are summed per department key first and the few
// sums then per name: grouping every line by its department's name sorts the
// month's lines by a text.
std::string FiguresQuery(const std::string& period, const std::string& month, bool allDates) {
    auto periodSum = [&](const char* types, const char* as) {
        return std::string("Sum(Case When BillDetail.TYPES in(") + types + ") " + period +
               " Then BillDetail.gTotal End) as " + as;
    };
    // The period lies in the month, so the month's lines hold every figure;
    // with "All " the period takes every date and so does the read.
    return "Select Department.DepartmentName,Sum(k.CashSale) as CashSale,Sum(k.CreditSale) as "
           "CreditSale,Sum(k.CrBiills) as CrBiills,Sum(k.ReturnSale) as ReturnSale,Sum(Case When "
           "not Department.DepartmentName='-' Then k.MonthSale End) as "
           "TNetSale,day(Max(k.LastDate)) "
           "as LastDay from (Select ITEMS.DepartmentID," +
           periodSum("1,6", "CashSale") + "," + periodSum("2", "CreditSale") + "," +
           periodSum("3", "CrBiills") + "," + periodSum("0,4", "ReturnSale") +
           ",Sum(Case When 1=1 " + month +
           " Then BillDetail.gTotal End) as MonthSale,Max(Case When 1=1 " + month +
           " Then BillDetail.BillDate End) as LastDate " + reports::DepartmentKeyLines() + " " +
           (allDates ? std::string() : month) +
           " GROUP BY ITEMS.DepartmentID) as k INNER JOIN dbo.Department ON k.DepartmentID = "
           "Department.DepartmentID GROUP BY Department.DepartmentName ";
}

// The period's and the month's figures of each department name, read from
// the bill lines in one pass, as the work table's columns they set; a figure no
// bill line has is left out (its column stays 0).
struct NameFigures {
    std::string name;
    std::string sets;  // "CashSale=..,TNetSale=.."
};

struct SheetFigures {
    std::vector<NameFigures> names;
    int lastDay = 0;  // the day of the month's latest sale, 0 without one
};

SheetFigures ReadFigures(sql::Connection& c, const std::string& figuresQuery,
                         const sql::RunWatch& watch) {
    SheetFigures out;
    watch.Check();
    for (sql::Recordset r = c.Execute(figuresQuery); !r.Eof(); r.MoveNext()) {
        watch.Check();
        NameFigures n{r.Field("DepartmentName").Text(), {}};
        for (const char* column : {"CashSale", "CreditSale", "CrBiills", "ReturnSale", "TNetSale"})
            if (!r.Field(column).IsNull())
                n.sets +=
                    std::string(n.sets.empty() ? "" : ",") + column + "=" + Amount(r.Field(column));
        if (!n.sets.empty()) out.names.push_back(std::move(n));
        if (!r.Field("LastDay").IsNull())
            out.lastDay = std::max(out.lastDay, static_cast<int>(r.Field("LastDay").Int()));
    }
    return out;
}

// Steps shared by the three sheets: the department rows, then (not on the
// blank sheet) their figures.
void FillFigures(sql::Connection& c, SaleSheetKind kind, const SheetFigures& figures,
                 const sql::RunWatch& watch) {
    watch.Check();
    const sql::Recordset departments = c.Execute(DepartmentListQuery(kind));
    for (sql::Recordset d = departments; !d.Eof(); d.MoveNext()) {
        watch.Check();
        c.Execute("Insert into DepartmentNetSale values(" + WholeOrNull(d.Field("DepartmentID")) +
                  "," + sql::QuoteN(d.Field("DepartmentName").Text()) + ",0,0,0,0,0,0," +
                  WholeOrNull(d.Field("Types")) + ")");
    }
    if (kind == SaleSheetKind::Blank) return;
    for (const NameFigures& n : figures.names) {
        watch.Check();
        c.Execute("update DepartmentNetSale Set " + n.sets +
                  " Where DepartmentName=" + sql::QuoteN(n.name));
    }
}

// The grouped sheets: each department's own name by its key, then its group's.
void NameGroups(sql::Connection& c, const sql::RunWatch& watch) {
    watch.Check();
    for (sql::Recordset d = c.Execute(" select * from Department "); !d.Eof(); d.MoveNext()) {
        watch.Check();
        c.Execute(" update DepartmentNetSale set DepartmentName=" +
                  sql::QuoteN(d.Field("DepartmentName").Text()) +
                  " where Departmentid=" + WholeOrNull(d.Field("DepartmentID")));
    }
    watch.Check();
    for (sql::Recordset d = c.Execute(DepartmentListQuery(SaleSheetKind::Sale)); !d.Eof();
         d.MoveNext()) {
        watch.Check();
        c.Execute("update DepartmentNetSale Set DepartmentName=" +
                  sql::QuoteN(sql::TrimBlanks(d.Field("Departments").Text())) +
                  " Where DepartmentName=" + sql::QuoteN(d.Field("DepartmentName").Text()));
    }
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

// The bill counts of the period per type and the month's count, in one read
// of the bills (the month's, or every date with "All ").
SaleSheetCounts CountBills(sql::Connection& c, const std::string& period, const std::string& month,
                           bool allDates, const sql::RunWatch& watch) {
    watch.Check();
    long long cash = 0, card = 0, credit = 0, returns = 0, inMonth = 0;
    bool hasCash = false, hasCard = false, hasCredit = false, hasReturns = false;
    for (sql::Recordset r =
             c.Execute(" SELECT TYPES,Sum(Case When 1=1 " + period +
                       " Then 1 Else 0 End) AS PeriodBills,Count(Case When 1=1 " + period +
                       " Then BillNo End) AS TotalBills,Count(Case When 1=1 " + month +
                       " Then BillNo End) AS MonthBills FROM BillMaster where 1=1 and types in "
                       "(1,2,3,0,4,6,6)  " +
                       (allDates ? std::string() : month) + " GROUP BY TYPES");
         !r.Eof(); r.MoveNext()) {
        inMonth += r.Field("MonthBills").Int();
        // A type counts as present only with a bill in the period.
        if (r.Field("PeriodBills").Int() == 0) continue;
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
    out.month = std::to_string(inMonth);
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

namespace {

// The sheet's rows and counts, read from the posted bills.
void ReadSheet(sql::Connection& main, SaleSheetKind kind, const SaleReportBoxes& boxes,
               const std::string& period, const std::string& month, SaleSheet& out,
               const sql::RunWatch& watch) {
    // The day of the latest sale of the month up to the To date (not the
    // number of days with sales, nor the To date's day) divides the month's
    // sale into PerDay.
    SheetFigures figures;
    if (kind != SaleSheetKind::Blank) {
        figures = ReadFigures(main, FiguresQuery(period, month, boxes.allDates), watch);
        out.dayCount = figures.lastDay;
    }
    const int divisor = kind == SaleSheetKind::Blank ? 1 : out.dayCount;

    out.rows = rules::documents::RefillWorkTable(
        main, kWorkTable,
        [&](sql::Connection& c) {
            FillFigures(c, kind, figures, watch);
            if (kind != SaleSheetKind::ByDepartment) NameGroups(c, watch);
        },
        SheetQuery(kind, divisor), watch);

    if (kind != SaleSheetKind::Blank)
        out.counts = CountBills(main, period, month, boxes.allDates, watch);
}

}  // namespace

std::string ReportChoiceRefusal(int code) {
    if (code == kSaleReport || code == kDayWiseSaleCrossReport || code == kBlankReport) return {};
    return "Choose a report in \"Reports List\": Print has nothing to print without one.";
}

SaleSheet PlanSaleSheet(SaleSheetKind kind, const SaleReportBoxes& boxes) {
    SaleSheet out;
    out.refusal = RefusalOfDates(boxes);
    if (out.Refused()) return out;
    if (boxes.from.month() != boxes.to.month() || boxes.from.year() != boxes.to.year()) {
        out.refusal = kMonthCheckMessage;
        return out;
    }
    // The figures are read from the bill lines in one pass; what the
    // operator sees on F9 is the month's sale per department in the shop's
    // own view, which gives the sheet's TNetSale.
    if (kind != SaleSheetKind::Blank)
        out.monthQuery =
            " Select DepartmentName,Sum(Total) as TotalAmount,sum(Discount) as Discount  from "
            "DepartmentView   Where    not departmentName='-' " +
            SaleMonthFilter(boxes.to) + " GROUP BY DepartmentName  ORDER BY DepartmentName ";
    if (!boxes.allDates) out.dateRange = rules::documents::ReportDateRange(boxes.from, boxes.to);
    return out;
}

void FillSaleSheet(sql::Connection& c, SaleSheetKind kind, const SaleReportBoxes& boxes,
                   SaleSheet& sheet, const sql::RunWatch& watch) {
    ReadSheet(c, kind, boxes, SalePeriodFilter(boxes), SaleMonthFilter(boxes.to), sheet, watch);
}

SaleSheet BuildSaleSheet(sql::Connection& main, SaleSheetKind kind, const SaleReportBoxes& boxes) {
    SaleSheet out = PlanSaleSheet(kind, boxes);
    if (out.Refused()) return out;
    // The blank sheet prints no figure that a Post could leave short.
    if (kind == SaleSheetKind::Blank)
        FillSaleSheet(main, kind, boxes, out);
    else
        out.notice = ReadWatchingPosting(main, [&] { FillSaleSheet(main, kind, boxes, out); });
    return out;
}

// The department view's rows of the period, in the view's columns: the lines
// grouped by day, type, department key and profit first, and the groups then
// joined to their department and grouped as the view groups them (a
// department listed twice under one key still adds up as in the view).
std::string DayWiseSaleCrossQuery(const SaleReportBoxes& boxes) {
    return "Select k.BillDate AS BillDate,k.TYPES AS TYPES,Department.DepartmentID AS "
           "DepartmentID,Department.DepartmentName AS DepartmentName,Department.Types AS dTypes,"
           "SUM(k.Total) AS Total,SUM(k.gTotal) AS gTotal,SUM(k.Discount) AS Discount,k.Profit AS "
           "Profit from (Select BillDetail.BillDate,"
           "BillDetail.TYPES,ITEMS.DepartmentID,BillDetail.Profit,SUM(BillDetail.gTotal) AS "
           "Total,SUM(BillDetail.Total) AS gTotal,SUM(BillDetail.Total - BillDetail.gTotal) AS "
           "Discount " +
           reports::DepartmentKeyLines() + " " + SalePeriodFilter(boxes) +
           " GROUP BY BillDetail.BillDate,BillDetail.TYPES,ITEMS.DepartmentID,BillDetail.Profit) "
           "as k INNER JOIN dbo.Department ON k.DepartmentID = Department.DepartmentID GROUP BY "
           "k.BillDate,k.TYPES,Department.DepartmentID,Department.DepartmentName,"
           "Department.Types,k.Profit Order by BillDate,Dtypes,Total Desc,DepartmentName ";
}

DayWiseSaleCross PlanDayWiseSaleCross(const SaleReportBoxes& boxes) {
    DayWiseSaleCross out;
    out.refusal = RefusalOfDates(boxes);
    if (out.Refused()) return out;
    out.query = DayWiseSaleCrossQuery(boxes);
    out.title = kDayWiseSaleCrossTitle;
    out.empty = "No posted bill line " +
                rules::documents::PeriodWords(boxes.from, boxes.to, boxes.allDates) +
                ": the day wise sale cross report has nothing to list.";
    out.monthHeading = rules::documents::MonthHeading(boxes.from);
    if (!boxes.allDates) out.dateRange = rules::documents::ReportDateRange(boxes.from, boxes.to);
    return out;
}

DayWiseSaleCross BuildDayWiseSaleCross(sql::Connection& main, const SaleReportBoxes& boxes) {
    DayWiseSaleCross out = PlanDayWiseSaleCross(boxes);
    if (out.Refused()) return out;
    out.notice = ReadWatchingPosting(main, [&] { out.rows = main.Execute(out.query); });
    return out;
}

}  // namespace rules::day_closing
