#pragma once

// The sale-check lists of the day closing (the counters' cash checks that
// the till checks copied into SaleCheckTable, over a date range) and the
// check of one counter's posted bills against their lines.

#include <QDate>
#include <string>
#include <vector>

namespace sql {
class Connection;
}

namespace rules::day_closing {

enum class SaleCheckList {
    All,     // every check
    Excess,  // more was counted than the computer recorded (Difference > 0)
    Short,   // less was counted (Difference < 0)
};

// Why the list cannot be made, naming the box ("" when it can): a box that
// holds no date.
std::string SaleCheckRefusal(const QDate& from, const QDate& to);
// The list's query: every column of the checks whose SaleDate lies between
// the two dates, both included, in the order the server returns them.
std::string SaleCheckQuery(SaleCheckList list, const QDate& from, const QDate& to);

// The counter whose bills the hidden bill check looks at.
inline constexpr int kBillCheckCounter = 3;
// The bill numbers of the counter's posted bills of the day whose lines
// (quantity times price) add up to the bill's Total; a bill whose line sum
// cannot be read counts as 0 (and is listed when its Total is 0).
std::vector<std::string> BillsMatchingTheirLines(sql::Connection& main, int counter,
                                                 const QDate& day);

}  // namespace rules::day_closing
