#pragma once

// The month end's closing stock: Closing values the stock ledger up to a
// date into the work table ClosingStock (per item the quantities and values
// received and sold, with their average prices) and writes the month's
// closing value per department into ClosingTable from StockProfitView; Rate
// copies the closing costs into the bill lines.

#include <QDate>
#include <string>
#include <string_view>
#include <vector>

namespace sql {
class Connection;
}

namespace rules::day_closing {

// The month text of ClosingTable: MMYYYY of the date.
std::string ClosingMonth(const QDate& date);

// Why Closing cannot run for the date ("" when it can): no date.
std::string ClosingRefusal(const QDate& date);

struct ClosingResult {
    std::string month;            // MMYYYY
    long long purchaseRows = 0;   // items with goods-received ledger rows
    long long soldRows = 0;       // of those, items with sales
    long long salesOnlyRows = 0;  // items sold and never received
    long long departments = 0;    // ClosingTable rows written
    // Ledger rows whose empty quantities or averages counted as 0.
    std::vector<std::string> notes;
};

// Closing, in one transaction: ClosingStock emptied and refilled from the
// ledger up to the date (received: every item with goods-received rows, dot
// departments left out, Cost the average cost to two decimals, half to even,
// 0 when the quantities add up to 0; sold: the sale columns of those items,
// Sales the average sale price; sales only: the items sold up to the date
// without a live goods-received line (Types 1) up to it, so an item known
// only from stock documents counts among them), then the month's ClosingTable
// rows replaced by StockProfitView's departments with a closing value.
ClosingResult Closing(sql::Connection& c, const QDate& date);

// What Rate changes.
struct RatePlan {
    // Rate found the posting lock (rules/PostingLock.h) held by another
    // computer: nothing changed, and this says who holds it.
    std::string busy;
    long long items = 0;  // items with a closing cost (dot departments left out)
    long long lines = 0;  // bill lines whose cost changes
};

// Why the operator may not run Rate ("" when he may): it rewrites the cost
// of bill lines of every date, so only an administrator runs it.
std::string RateRefusal(int userAdmin);

// What Rate would change now; changes nothing.
RatePlan PlanRate(sql::Connection& c);

// Rate, in one transaction: every bill line of an item with a closing cost
// in ClosingStock, of any date, type or counter, takes that cost. Items
// without a closing cost (sold and never received) and the dot departments'
// items are left alone. Returns what it changed. It holds the posting lock,
// for `station` (core::LockHolderText): it rewrites bill lines.
RatePlan Rate(sql::Connection& c, std::string_view station);

}  // namespace rules::day_closing
