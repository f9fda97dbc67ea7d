#pragma once

// The till checks of the day closing: for each counter of a counter list and
// each shift of one day, what the counter's own till database holds (its
// sale bills by kind of payment, the bills cleared there, the bills deleted
// there), and the copy of the counter's cash checks of that day into the
// back office's SaleCheckTable. On each counter reached the bill-line view
// that the transfer reads is renewed.

#include <QDate>
#include <string>
#include <string_view>
#include <vector>

#include "core/CounterWalk.h"

namespace sql {
class Connection;
}

namespace rules::day_closing {

// One row of the three till-check lists: a counter and shift, or the totals
// row ("All", "Day"). Amounts are whole units (the queries round them).
struct TillRow {
    std::string till, shift;
    double cash = 0, returns = 0, totalCash = 0, crBills = 0, cards = 0, total = 0;

    // The values of the list's columns Till, Shift, Cash, Return, TotalCash,
    // CrBills, Cards, Total as the grid shows them; Cashier stays empty.
    std::vector<std::string> Cells() const;
};

// The columns of the three lists, in order (name = caption).
const std::vector<std::string>& TillListColumns();

// The shift's name: 1 "Morning", 2 "Evening".
std::string ShiftName(int shift);

// One counter's row of a shift, read on its till; none when the row's Total
// is not above 0. Sale bills: types 1 and 6 cash, 0 and 4 returns, 2 cards,
// 3 credit bills, other types nowhere. Cleared bills: the cleared lines'
// net values; deleted bills: the totals of the bills of a negative type.
// The cleared and deleted lists put their figure in Cash.
std::vector<TillRow> SaleBillsRows(sql::Connection& till, int counter, int shift, const QDate& day);
std::vector<TillRow> ClearBillsRows(sql::Connection& till, int counter, int shift,
                                    const QDate& day);
std::vector<TillRow> DeleteBillsRows(sql::Connection& till, int counter, int shift,
                                     const QDate& day);

// The totals row of a list: "All", "Day", ΣCash, ΣReturn, ΣCash - ΣReturn,
// ΣCrBills, ΣCards, ΣCash + ΣCrBills + ΣCards - ΣReturn.
TillRow TotalsRow(const std::vector<TillRow>& rows);

// Renews the till's bill-line view (the item send's text), in one
// transaction on the till: a failed create leaves the view as it was.
void RenewBillLinesView(sql::Connection& till);

// The copy of one counter's cash checks of a day: in one transaction on the
// back office, every SaleCheckTable row of the counter goes and the till's
// rows of that day that carry the counter's own number come. Rows carrying
// another counter's number are not copied: they are listed.
struct CheckCopy {
    int copied = 0;
    std::vector<std::string> otherCounters;  // "counter 2, check of 13:05" per row left out
};
CheckCopy CopySaleChecks(sql::Connection& main, sql::Connection& till, int counter,
                         const QDate& day);

// What the checks found on one counter of the list.
struct CheckedCounter {
    core::CounterVisit visit;
    // What failed on a reached counter (the view, a list, the copy), each
    // with the error; the rest of the counter's checks still ran.
    std::vector<std::string> problems;
    CheckCopy copy;
};

struct TillChecksResult {
    // The list held only blanks: nothing ran. The sale-bill list is then
    // emptied and the other two keep their rows.
    bool blankList = false;
    bool cancelled = false;
    std::vector<TillRow> saleBills, clearBills, deleteBills;  // without the totals rows
    std::vector<CheckedCounter> counters;

    // Every counter of the list reached and checked without a problem.
    bool AllWell() const;
    // A line per counter: checked (with the checks copied), checked with
    // its problems, not reached with the reason, not a counter number.
    std::string Text() const;
};

// The till checks of the To date over a counter list, each counter reached
// once (counter 0 is the back-office server, DbServerName): the view, the
// three lists for shift 1 and then 2, and the copy of the cash checks. A
// counter that cannot be reached keeps its SaleCheckTable rows.
TillChecksResult RunTillChecks(sql::Connection& main, core::CounterAccess& counters,
                               std::string_view counterList, const QDate& toDate,
                               const core::WalkHooks& hooks = {},
                               const core::CounterOpener& open = core::TillOpener());

}  // namespace rules::day_closing
