/*
 * Supports the day closing's sale checks. SaleCheckRefusal is meant to be asked before
 * SaleCheckQuery, which writes date literals for both days. The query picks a base condition by
 * list kind, then adds the date range. BillsMatchingTheirLines walks one counter's bills of a day
 * and compares each bill's Total with the sum of its lines.
 */
#include "rules/SaleChecks.h"

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"
#include "core/sql/Value.h"

namespace rules::day_closing {

std::string SaleCheckRefusal(const QDate& from, const QDate& to) {
    // From is checked first, so when both boxes are empty only the From box is named.
    if (!from.isValid()) return "The From box holds no date: choose the first day of the list.";
    if (!to.isValid()) return "The To box holds no date: choose the last day of the list.";
    return {};
}

std::string SaleCheckQuery(SaleCheckList list, const QDate& from, const QDate& to) {
    // The "All" list uses "where 1=1", so the date condition can be appended with " and " in all
    // three cases.
    const char* base = list == SaleCheckList::Excess
                           ? " SELECT     *  FROM         SaleCheckTable where Difference>0 "
                       : list == SaleCheckList::Short
                           ? " SELECT     *  FROM         SaleCheckTable where Difference<0 "
                           : " SELECT     *  FROM         SaleCheckTable where 1=1 ";
    return std::string(base) + " and Saledate between " + core::SqlDateLiteral(from) + " and " +
           core::SqlDateLiteral(to);
}

std::vector<std::string> BillsMatchingTheirLines(sql::Connection& main, int counter,
                                                 const QDate& day) {
    std::vector<std::string> out;
    const std::string date = core::SqlDateLiteral(day);
    const std::string n = std::to_string(counter);
    sql::Recordset bills =
        main.Execute("Select *  from billmaster where counterid=" + n + " and billdate=" + date);
    // One scalar query runs per bill, matching its lines by counter, bill number, day and Types.
    for (; !bills.Eof(); bills.MoveNext()) {
        const double billNo = bills.Field("Billno").Number();
        const double types = bills.Field("Types").Number();
        // Both sides are rounded half-even to two places before comparing. Lines summing to 10.004
        // match a Total of 10.00, while 10.006 rounds to 10.01 and does not.
        const double lines = sql::LeadingNumber(core::GetScalar(
            main, "Select sum(Qty*Price) from billdetail where counterid=" + n +
                      " and billno=" + sql::FormatNumber(billNo) + " and Billdate=" + date +
                      " and Types=" + sql::FormatNumber(types) + " group by Billno"));
        // amounts of money: equal to the cent
        if (sql::RoundHalfEven(lines, 2) == sql::RoundHalfEven(bills.Field("Total").Number(), 2))
            out.push_back(sql::FormatNumber(billNo));
    }
    return out;
}

}  // namespace rules::day_closing
