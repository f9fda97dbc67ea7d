/*
 * Gathers, for one day, what each counter's own till holds, and copies its cash checks into the
 * back office. RunTillChecks walks the counter list through core::WalkCountersListing and, on each
 * counter reached, runs these steps in order: renew the view, read the sale, cleared and deleted
 * lists for shift 1 and then shift 2, and copy the checks. Each list reader hands a query to
 * RowOf, and the resulting rows are appended to the shared TillChecksResult. TotalsRow sums those
 * rows, while AllWell and Text report on each counter's CheckedCounter.
 */
#include "rules/TillChecks.h"

#include <sstream>

#include "core/Errors.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"
#include "rules/TillViews.h"

namespace rules::day_closing {

namespace {

// The figures of one counter and shift, by bill type, as a row.
std::vector<TillRow> RowOf(sql::Connection& till, const std::string& query, int counter,
                           int shift) {
    // Types 1 and 6 add into cash and types 0 and 4 add into returns, but types 2 and 3 overwrite
    // their field, which relies on the query giving at most one row per type. For example, type 1
    // at 500, type 6 at 200, type 0 at 100 and type 2 at 300 give cash 700, returns 100, totalCash
    // 600 and total 900.
    TillRow r;
    for (sql::Recordset rs = till.Execute(query); !rs.Eof(); rs.MoveNext()) {
        const double amount = rs.Field("TotalAmount").Number();
        const double types = rs.Field("Types").Number();
        if (types == 1 || types == 6)
            r.cash += amount;
        else if (types == 0 || types == 4)
            r.returns += amount;
        else if (types == 2)
            r.cards = amount;
        else if (types == 3)
            r.crBills = amount;
    }
    r.till = std::to_string(counter);
    r.shift = ShiftName(shift);
    r.totalCash = r.cash - r.returns;
    r.total = r.crBills + r.cash - r.returns + r.cards;
    // A shift whose returns equal or outweigh everything else (cash 100, returns 150, total -50)
    // yields no row, as does a shift with no bills.
    if (r.total > 0) return {r};
    return {};
}

// The leading blank lets callers glue this straight after "Where" or "and".
std::string DayAndShift(const QDate& day, int shift) {
    return " BillDate=" + core::SqlDateLiteral(day) + " and shiftid=" + std::to_string(shift);
}

// A text of the form "yyyy-mm-dd hh:mm:ss" gives "hh:mm"; any text shorter than 16 characters is
// returned whole.
std::string Time(const sql::Value& v) {
    const std::string t = v.Text();
    return t.size() >= 16 ? t.substr(11, 5) : t;
}

}  // namespace

// Nine cells, in the order of TillListColumns; the ninth, Cashier, is always empty.
std::vector<std::string> TillRow::Cells() const {
    return {till,
            shift,
            sql::FormatNumber(cash),
            sql::FormatNumber(returns),
            sql::FormatNumber(totalCash),
            sql::FormatNumber(crBills),
            sql::FormatNumber(cards),
            sql::FormatNumber(total),
            std::string()};
}

const std::vector<std::string>& TillListColumns() {
    static const std::vector<std::string> columns = {
        "Till", "Shift", "Cash", "Return", "TotalCash", "CrBills", "Cards", "Total", "Cashier"};
    return columns;
}

// Every shift other than 1 is named "Evening".
std::string ShiftName(int shift) {
    return shift == 1 ? "Morning" : "Evening";
}

std::vector<TillRow> SaleBillsRows(sql::Connection& till, int counter, int shift,
                                   const QDate& day) {
    // Each type is rounded to whole units before RowOf adds types together.
    return RowOf(till,
                 "Select round(sum(Total),0) as TotalAmount,Types from BillMaster Where" +
                     DayAndShift(day, shift) + "  Group by Types order by types desc",
                 counter, shift);
}

std::vector<TillRow> ClearBillsRows(sql::Connection& till, int counter, int shift,
                                    const QDate& day) {
    // Every group is labelled type 1, so each group's sum adds into cash.
    return RowOf(till,
                 "Select round(sum(gTotal),0) as TotalAmount,1 as Types from BillDetailClear "
                 "Where" +
                     DayAndShift(day, shift) + "  Group by BillDetailClear.Types",
                 counter, shift);
}

std::vector<TillRow> DeleteBillsRows(sql::Connection& till, int counter, int shift,
                                     const QDate& day) {
    // Each negative type forms its own group; all of them are labelled type 1 and so add up in
    // cash.
    return RowOf(till,
                 "Select round(sum(Total),0) as TotalAmount,1 as Types from BillMaster Where "
                 "Types <0 and" +
                     DayAndShift(day, shift) + "  Group by BillMaster.Types",
                 counter, shift);
}

// Only the four base figures are summed; totalCash and total are derived again with the same
// formulas RowOf uses, rather than by adding the rows' derived values.
TillRow TotalsRow(const std::vector<TillRow>& rows) {
    TillRow t;
    t.till = "All";
    t.shift = "Day";
    for (const TillRow& r : rows) {
        t.cash += r.cash;
        t.returns += r.returns;
        t.crBills += r.crBills;
        t.cards += r.cards;
    }
    t.totalCash = t.cash - t.returns;
    t.total = t.cash + t.crBills + t.cards - t.returns;
    return t;
}

// Commit is reached only when both the drop and the create have returned; an exception from either
// skips it.
void RenewBillLinesView(sql::Connection& till) {
    sql::Transaction t(till);
    till.Execute(rules::items::kDropBillLinesView);
    till.Execute(rules::items::kCreateBillLinesView);
    t.Commit();
}

CheckCopy CopySaleChecks(sql::Connection& main, sql::Connection& till, int counter,
                         const QDate& day) {
    CheckCopy copy;
    // The till's rows are read before the office transaction opens, and the counter's office rows
    // are deleted whatever the till holds: a till with no checks that day leaves the counter with
    // no rows at all in SaleCheckTable.
    sql::Recordset rs = till.Execute(" SELECT     *  FROM         SaleCheckTable where saledate=" +
                                     core::SqlDateLiteral(day));
    sql::Transaction t(main);
    main.Execute(" Delete  FROM   SaleCheckTable where counterid=?", {sql::Value(counter)});
    for (; !rs.Eof(); rs.MoveNext()) {
        const sql::Value& id = rs.Field("CounterID");
        // The comparison is numeric, so a CounterID stored as 2.0 still matches counter 2; a null
        // ID is always listed as "(none)".
        if (id.IsNull() || id.Number() != counter) {
            copy.otherCounters.push_back(
                "counter " +
                (id.IsNull() ? std::string("(none)") : sql::FormatNumber(id.Number())) +
                ", check of " + Time(rs.Field("CheckTime")) + " by " + rs.Text("Cashier"));
            continue;
        }
        main.Execute(
            "INSERT INTO SaleCheckTable     (SaleDate, CheckTime, Shift, Cashier, CounterID, "
            "LastBillno, ComputerSale, NetSale)  VALUES     (?,?,?,?,?,?,?,?)",
            {rs.Field("SaleDate"), rs.Field("CheckTime"), rs.Field("Shift"), rs.Field("Cashier"),
             sql::Value(counter), sql::Value(rs.Field("LastBillno").Number()),
             sql::Value(rs.Field("ComputerSale").Number()),
             sql::Value(rs.Field("NetSale").Number())});
        ++copy.copied;
    }
    t.Commit();
    return copy;
}

// Rows left out for carrying another counter's number also count against the result, even though
// the counter itself was checked.
bool TillChecksResult::AllWell() const {
    if (blankList || cancelled) return false;
    for (const CheckedCounter& c : counters)
        if (c.visit.state != core::CounterVisit::State::Done || !c.problems.empty() ||
            !c.copy.otherCounters.empty())
            return false;
    return true;
}

std::string TillChecksResult::Text() const {
    std::ostringstream t;
    if (blankList) t << "The counter list holds only blanks: no counter was checked.\n";
    for (const CheckedCounter& c : counters) {
        const core::CounterVisit& v = c.visit;
        t << core::VisitHeading(v);
        // A counter that is not a digit gets only its heading line.
        if (v.state == core::CounterVisit::State::NotADigit) continue;
        if (v.state == core::CounterVisit::State::NotReached) {
            t << "not reached, its cash checks in the office stay as they were: " << v.reason
              << "\n";
            continue;
        }
        if (v.state == core::CounterVisit::State::Failed) {
            t << "failed: " << v.reason << "\n";
            continue;
        }
        t << "checked, " << c.copy.copied << (c.copy.copied == 1 ? " cash check" : " cash checks")
          << " copied.";
        for (const std::string& p : c.problems) t << "\n  " << p;
        if (!c.copy.otherCounters.empty()) {
            t << "\n  Cash checks in its till that carry another counter's number, not copied:";
            for (const std::string& o : c.copy.otherCounters) t << "\n    " << o;
        }
        t << "\n";
    }
    if (cancelled) t << "The checks were stopped before the next counter.\n";
    std::string text = t.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TillChecksResult RunTillChecks(sql::Connection& main, core::CounterAccess& s,
                               std::string_view counterList, const QDate& toDate,
                               const core::WalkHooks& hooks, const core::CounterOpener& open) {
    TillChecksResult result;
    core::WalkOptions options;
    options.zero = core::ZeroHost::Server;
    options.tillTransaction = false;  // each step below keeps its own
    const core::WalkResult walk = core::WalkCountersListing(
        s, counterList, options, open,
        [&](sql::Connection& till, const core::CounterVisit& v) {
            CheckedCounter current;
            // Only the first character of the counter text is used, so "7" gives 7.
            const int n = v.counter[0] - '0';
            // Each step runs on its own: an exception is recorded as a problem together with its
            // message, and the counter's later steps still run.
            auto step = [&](const std::string& what, const auto& run) {
                try {
                    run();
                } catch (const std::exception& e) {
                    current.problems.push_back(what + ": " + core::DescribeError(e));
                }
            };
            step("the bill-line view could not be renewed (the old one stays)",
                 [&] { RenewBillLinesView(till); });
            struct List {
                const char* what;
                std::vector<TillRow>& rows;
                std::vector<TillRow> (*read)(sql::Connection&, int, int, const QDate&);
            };
            // The rows go into the result's shared lists, so each list holds every reached
            // counter's rows in walk order, with shift 1 before shift 2.
            const List lists[] = {
                {"the sale bills could not be read", result.saleBills, SaleBillsRows},
                {"the cleared bills could not be read", result.clearBills, ClearBillsRows},
                {"the deleted bills could not be read", result.deleteBills, DeleteBillsRows},
            };
            for (const List& l : lists)
                for (int shift : {1, 2})
                    step(std::string(l.what) + " (" + ShiftName(shift) + ")", [&] {
                        // RowOf returns only after reading its whole query, so a read that throws
                        // adds none of that shift's rows.
                        for (TillRow& r : l.read(till, n, shift, toDate)) l.rows.push_back(r);
                    });
            step("the cash checks were not copied (the office keeps the counter's earlier ones)",
                 [&] { current.copy = CopySaleChecks(main, till, n, toDate); });
            return current;
        },
        hooks, result.counters);
    // Both flags are copied from the walk; RunTillChecks itself never sets them.
    result.blankList = walk.blankList;
    result.cancelled = walk.cancelled;
    return result;
}

}  // namespace rules::day_closing
