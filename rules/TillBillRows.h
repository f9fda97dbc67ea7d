#pragma once

// The counters' bills and bill lines as the transfers (Post, Clear Bill) read
// them from a till: each row's values read once, by column name, with the
// number every numeric value reads as. A value that reads as no number where
// a number belongs (a null, a text that begins with none) is named in `bad`,
// and the transfers refuse that bill.

#include <QDate>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/sql/Value.h"

namespace sql {
class Connection;
class RowStream;
}  // namespace sql

namespace rules::day_closing {

// A bill's identity on its counter and in the office: CounterID, BillNo and
// Types (the day is the transfer's).
using BillKey = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

struct TillBill {
    std::int64_t counterId = 0, billNo = 0, types = 0;
    QDate billDate;
    sql::Value billTime;
    std::string userName, shiftName, cardNo;  // trimmed; cardNo "" for a null
    double total = 0, cash = 0, less = 0, userId = 0, shiftId = 0;
    int post = 0;     // the transfer mark, where the rows carry it
    std::string bad;  // "Total holds \"abc\"": a value that reads as no number

    BillKey Key() const { return {counterId, billNo, types}; }
    bool IsReturn() const { return types == 0 || types == 4; }
};

struct TillLine {
    std::int64_t counterId = 0, billNo = 0, types = 0;
    double barCode = 0, qty = 0, price = 0, cost = 0, userId = 0, shiftId = 0;
    std::string itemCode;          // the number the till's text reads as ("0" for a mark)
    sql::Value cPrice, iDiscount;  // copied unchanged
    std::string saleId, free;      // trimmed ('-' on an upgraded till)
    std::string longDescription;   // the till item's, when read through the view
    std::string bad;

    BillKey Key() const { return {counterId, billNo, types}; }
};

// Whether a till value reads as a number, and which: a number itself, or a
// text (a date's text) whose leading characters form one (blanks skipped).
bool ReadsAsNumber(const sql::Value& v, double& out);

// A number for a bound value: an integer when it is whole.
sql::Value Bound(double v);

// Reads every row of a bill query (BillMasterpost, BillMasterClear).
std::vector<TillBill> ReadBills(sql::RowStream& rows);
// Reads every row of a line query, grouped by bill. `withItem`: the rows are
// the bill-line view's, with SaleID, Free and the item's LongDescription;
// otherwise those stay empty.
std::map<BillKey, std::vector<TillLine>> ReadLines(sql::RowStream& rows, bool withItem);

// "bill 12 (type 1)".
std::string BillName(std::int64_t billNo, std::int64_t types);

}  // namespace rules::day_closing
