#pragma once
// What every report window of the sales, purchase and stock reports shares
// (the bill report, the purchase report, the order window's sale and stock
// pages, the day-closing window's sale reports):
//  - the filter text: a base query whose condition is always true, then one
//    fragment per filter in the report's fixed order, each beginning
//    " and ", a fragment made empty when its "All" box is ticked;
//  - the boxes' values as SQL receives them: numbers read from a box's text
//    and written as plain decimals, typed lists of codes read as numbers,
//    texts quoted, dates as 'MM/DD/YYYY' literals;
//  - the date texts printed on the reports;
//  - the work tables that a report empties, fills and reads.
#include <QDate>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"

namespace sql {
class Connection;
}

namespace rules::documents {

// ---- The filter text ----

// One filter of a report: its fragment (beginning " and ") and whether its
// "All" box is ticked, which makes the fragment empty.
struct Filter {
    std::string fragment;
    bool all = false;
};

// The report's SQL: `base`, then each filter's fragment in the order given
// (the report's fixed order), then `tail` (grouping, order).
std::string FilterQuery(std::string_view base, const std::vector<Filter>& filters,
                        std::string_view tail);

// The usual fragments, written the way the reports write them:
//   DateFilter("Billdate", from, to)      " and (Billdate between 'MM/DD/YYYY' and 'MM/DD/YYYY')"
//   NumberFilter("CounterID", 3)          " and CounterID=3"
//   RangeFilter("BillNo", 1, 20)          " and BillNo Between 1 and 20"
//   TextFilter("DepartmentName", "Dairy") " and DepartmentName=N'Dairy'" (quoted)
//   CodesFilter("BarCode", {15, 13})      " and BarCode in (15,13 )"
std::string DateFilter(std::string_view column, const QDate& from, const QDate& to);
std::string NumberFilter(std::string_view column, double value);
std::string RangeFilter(std::string_view column, double from, double to);
std::string TextFilter(std::string_view column, std::string_view text);
std::string CodesFilter(std::string_view column, const std::vector<long long>& codes);

// ---- The boxes' values ----

// A number box read by the number rule: the number its text begins with (0
// for a blank box). A text that is no number ("abc", "1,500", "x1") is
// refused, naming the box: `refusal` is set and the value is 0.
struct BoxNumber {
    double value = 0;
    std::string refusal;
    bool Refused() const { return !refusal.empty(); }
};
BoxNumber ReadBoxNumber(std::string_view text, std::string_view boxName);

// Where an empty list is allowed to mean "every code" (a report whose rule
// says so) and where it is refused.
enum class EmptyList { MeansAll, Refused };

// A typed list of codes (barcodes, department or supplier numbers): whole
// numbers separated by commas, blanks around them (core::ParseBarcodeList).
// `all` is set for an empty text where that means every code; anything else
// that is not such a list is refused, naming the box.
struct CodeList {
    std::vector<long long> codes;
    bool all = false;
    std::string refusal;
    bool Refused() const { return !refusal.empty(); }
};
CodeList ReadCodeList(std::string_view text, std::string_view boxName, EmptyList empty);

// Why a date range holds nothing: its From is after its To ("" when not).
// `what` names what cannot fall between the days ("bill", "document"),
// `allBox` the tick that sets the range aside ("All Date").
std::string FromAfterToRefusal(const QDate& from, const QDate& to, std::string_view what,
                               std::string_view allBox);

// The period a report's "nothing to list" message names, the days as the
// window shows them: "from 03/04/2026 to 05/04/2026", or `all` when the
// window's "All" tick sets the range aside.
std::string PeriodWords(const QDate& from, const QDate& to, bool allDates,
                        std::string_view all = "of any date");

// ---- The date texts printed on the reports (English names) ----

// "From: Tuesday/05/July/2011 To: Sunday/10/July/2011"
std::string ReportDateRange(const QDate& from, const QDate& to);
// The item summaries' form: "From Tuesday-05-July-2011 To Sunday-10-July-2011"
std::string SummaryDateRange(const QDate& from, const QDate& to);
// A month heading: "2011-July"
std::string MonthHeading(const QDate& day);

// ---- Work tables ----
//
// Some reports first empty a table of the shop database and fill it again,
// then read it. How a run treats the table depends on the table:
//  - Kept tables, whose rows a later run (or another window, or the schema
//    tool) reads: DepartmentNetPurchaseSale, stockreport, BARS2,
//    DeptPurchaseSale, MixInvoice. A run empties, fills and reads one in one
//    write transaction on the shop database, so runs of two stations take
//    turns and a failed fill leaves the table as the last run left it. A
//    run made off the window's thread, on a connection that may write only
//    tables of its own, fills a private copy instead, and the kept table
//    gets the same rows on the program's connection in one transaction:
//    the department sheets' tables and MixInvoice once the rows are in,
//    BARS2 before.
//  - Private tables, whose rows only the run itself reads: tempgrns,
//    MartBackeryDiffrence, DepartmentNetSale, SaleTable, balance2,
//    TempVoucher. The run gets a copy of its own (core::PrivateTable), empty
//    at the start, that no other station sees; the rows are read before the
//    copy goes, and the database's table is never touched. On a server
//    backend that cannot keep a table private the copy is a transaction
//    rolled back at the end: nothing lasting may be written in the fill.
enum class WorkTableKind { Kept, Private };
// The kind of a work table by its name (case ignored); nothing for a name
// that is no work table.
std::optional<WorkTableKind> KindOfWorkTable(std::string_view table);

// Runs a report over a work table: empties it (a kept table; a private copy
// starts empty), runs `fill` on the connection, reads `listQuery` and returns
// its rows (through the watch: a run off the window's thread reads them as
// its report holds them). A failure throws sql::DbError after undoing what
// the fill wrote. A name that is no work table throws std::invalid_argument.
sql::Recordset RefillWorkTable(sql::Connection& main, const std::string& table,
                               const std::function<void(sql::Connection&)>& fill,
                               const std::string& listQuery, const sql::RunWatch& watch = {});

}  // namespace rules::documents
