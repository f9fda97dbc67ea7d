#pragma once

// The counter-wise sale report that follows a transfer: for each counter and
// shift of one day, the cash sale, the card sale, the credit bills and the
// returns, from the bills the transfer brought into the office (the posted
// bills, or the cleared ones).

#include <QDate>
#include <string>

#include "core/sql/Recordset.h"

namespace sql {
class Connection;
}

namespace rules::day_closing {

enum class CounterWiseBillSource {
    Posted,   // BillMaster and BillDetail (or the view MSaleReport, see below)
    Cleared,  // BillMasterClear and BillDetailClear
};

// The report's rows, Counter, Shift, Cash, Cards, CrBills, Returnss, ordered
// by counter and, within it, Morning before Evening. Cash is the net value
// of the cash bills' lines (types 1 and 6); Cards the card bills' totals
// (2); CrBills the credit bills' (3); Returnss the totals of both kinds of
// return (0 and 4) negated. Every counter and shift with a bill of the day
// has its row, also without cash lines; a figure without bills is 0.
// With masterSaleMode 1 the posted figures come from the view MSaleReport
// (one row per cash row of the view); the cleared bills never do.
//
// The rows are gathered in the work table SaleTable made private to this run
// (core::PrivateTable), so that runs on two computers do not mix. Where the
// backend guards it with a transaction rolled back at the end, that
// transaction holds nothing else: call this after the transfer's commits.
sql::Recordset CounterWiseSaleRows(sql::Connection& main, CounterWiseBillSource source,
                                   int masterSaleMode, const QDate& day);

// " Counter Wise Sale Report From dd/mm/yyyy To dd/mm/yyyy".
std::string CounterReportTitle(const QDate& from, const QDate& to);

}  // namespace rules::day_closing
