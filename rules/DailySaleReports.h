#pragma once
// The day-closing window's sale reports: the department sale sheet (with
// its figures, blank, or one line per department) and the day-wise sale
// cross report. The window turns its From and To boxes and its "All " box
// into SaleReportBoxes; each report is built from them into rows and texts,
// or refused before anything runs. A failing statement throws
// sql::DbError; the sheet's work table is private to the run, so nothing of
// a failed run is left behind.
#include <QDate>
#include <string>

#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"

namespace sql {
class Connection;
}

namespace rules::day_closing {

// What the window's boxes hold.
struct SaleReportBoxes {
    QDate from;             // FDate
    QDate to;               // TDate
    bool allDates = false;  // AllDa: the period's figures and bill counts take every date
};

// The refusal of the month check: the sheet covers part of one month.
inline constexpr const char* kMonthCheckMessage = "Month and Year Are Must be Same";

// The three forms of the department sale sheet.
enum class SaleSheetKind {
    Sale,          // one line per department group and type, with figures
    Blank,         // the same lines, every figure 0, no bill counts
    ByDepartment,  // one line per department, with figures
};

// The bill counts printed under the sheet, as texts: a count whose bill
// types have no bill is empty; the total counts an empty count as 0.
struct SaleSheetCounts {
    std::string cash;     // types 1 and 6 in the period
    std::string card;     // type 2 in the period
    std::string credit;   // type 3 in the period
    std::string returns;  // types 0 and 4 in the period
    std::string total;    // the sum of the four
    std::string month;    // types 0, 1, 2, 3, 4 and 6 from the 1st of the To date's month to it
};

struct SaleSheet {
    std::string refusal;  // why nothing ran: a box without a date, the month check
    // One record per line: DepartmentName, CashSale, CreditSale, CrBiills,
    // ReturnSale, NetSale (always 0), PerDay, TNetSale, Types; the
    // per-department sheet has DepartmentID in front.
    sql::Recordset rows;
    // "From: <day> To: <day>"; empty with "All " ticked.
    std::string dateRange;
    SaleSheetCounts counts;  // all empty on the blank sheet
    // The day of the month of the latest sale from the 1st of the To date's
    // month to the To date (0 when there is none): PerDay's divisor.
    int dayCount = 0;
    // The month's net sale per department over DepartmentView, which the run
    // leaves in SqlText for F9: the same figures as the sheet's TNetSale.
    std::string monthQuery;
    // The line the sheet carries when another computer held the posting
    // lock while its figures were read (rules/PostingLock.h); "" otherwise.
    std::string notice;
    bool Refused() const { return !refusal.empty(); }
};

// The period's condition on Billdate: empty with "All " ticked.
std::string SalePeriodFilter(const SaleReportBoxes& boxes);
// The month's condition: from the 1st of the To date's month to the To date.
std::string SaleMonthFilter(const QDate& to);

// Builds the sheet on the back-office connection `main`. The work table
// DepartmentNetSale is filled in a copy private to the run (rows inserted by
// position, as the table's nine columns stand); the shop's table is not
// touched.
SaleSheet BuildSaleSheet(sql::Connection& main, SaleSheetKind kind, const SaleReportBoxes& boxes);

// The same in two steps, for a sheet made off the window's thread: what is
// known before anything is read (the refusal, the date range, the month
// query), then the rest read on `c` (a connection of its own may do it: the
// work table is private to the run). FillSaleSheet looks at the watch
// before every statement and row, and reads the sheet's rows through it
// (RunWatch::Read); a stop ends it with sql::ReadStopped, the private table
// gone. It does not watch the posting lock (the caller's looks do); the
// sheet must not be refused.
SaleSheet PlanSaleSheet(SaleSheetKind kind, const SaleReportBoxes& boxes);
void FillSaleSheet(sql::Connection& c, SaleSheetKind kind, const SaleReportBoxes& boxes,
                   SaleSheet& sheet, const sql::RunWatch& watch = {});

// The day-wise sale cross report: every DepartmentView row of the period
// (no month check: the period may span months), for the design's day by
// department table.
struct DayWiseSaleCross {
    std::string refusal;  // a box without a date
    std::string query;
    sql::Recordset rows;
    std::string title;         // " Day Wise Department Wise Sale Report "
    std::string monthHeading;  // the From date's "YYYY-MMMM"
    std::string dateRange;     // empty with "All " ticked
    std::string notice;        // as SaleSheet::notice
    // What is told instead of the report when the period has no posted bill
    // line: a cross of no day and no department is no report of the days.
    std::string empty;
    bool Refused() const { return !refusal.empty(); }
};

inline constexpr const char* kDayWiseSaleCrossTitle = " Day Wise Department Wise Sale Report ";

// The report's query for the boxes.
std::string DayWiseSaleCrossQuery(const SaleReportBoxes& boxes);
DayWiseSaleCross BuildDayWiseSaleCross(sql::Connection& main, const SaleReportBoxes& boxes);
// The same without its rows (and so without the notice): what the window
// hands the report window, which reads the query's rows off its thread
// under the posting watch (PostingLooks).
DayWiseSaleCross PlanDayWiseSaleCross(const SaleReportBoxes& boxes);

// The conditions of the window's report list.
enum ReportListCode { kSaleReport = 1, kDayWiseSaleCrossReport = 2, kBlankReport = 3 };
// Why Print prints nothing for the list's code (none chosen, or a text that
// names no row); "" for a report of the list.
std::string ReportChoiceRefusal(int code);

}  // namespace rules::day_closing
