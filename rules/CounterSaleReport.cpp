/*
 * Builds the counter-wise sale rows of one day from the posted or cleared bills. Two queries read
 * the cash totals and the per-type bill totals. The private work table SaleTable is then emptied
 * and refilled one counter-and-shift row at a time, and its rows are returned sorted. The cash
 * pass inserts rows first; the figures pass adds any missing rows and fills the card, credit-bill
 * and return columns.
 */
#include "rules/CounterSaleReport.h"

#include <map>
#include <utility>

#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Value.h"

namespace rules::day_closing {

namespace {

// In master mode on posted bills, the view's cash rows are taken as they are, without grouping.
// Otherwise the line values gTotal of types 1 and 6 are summed per counter and shift.
std::string CashQuery(CounterWiseBillSource source, bool master, const std::string& day) {
    if (source == CounterWiseBillSource::Posted && master)
        return "SELECT     CounterId, ShiftID, Total From MSaleReport WHERE types in(1,6) and "
               "Billdate   = " +
               day;
    const char* table = source == CounterWiseBillSource::Cleared ? "BillDetailClear" : "BillDetail";
    return std::string(" SELECT     CounterID, ShiftID, SUM(gTotal) AS Total  FROM    ") + table +
           " WHERE types in(1,6) and Billdate   = " + day +
           "  GROUP BY CounterID, ShiftID  ORDER BY Shiftid,CounterID ";
}

// Bill totals per counter, shift and type. The master view gives ShiftID while the bill tables
// give ShiftName, which is why the caller reads the shift in two ways.
std::string FiguresQuery(CounterWiseBillSource source, bool master, const std::string& day) {
    if (source == CounterWiseBillSource::Posted && master)
        return "SELECT     CounterId, ShiftID, Total,types From MSaleReport WHERE  Billdate   = " +
               day;
    const char* table = source == CounterWiseBillSource::Cleared ? "BillMasterClear" : "BillMaster";
    return std::string(" SELECT     CounterID, ShiftName, SUM(Total) AS Total, TYPES  FROM    ") +
           table + "  WHERE Billdate   = " + day +
           "  GROUP BY CounterID, ShiftName, ShiftID, TYPES  ORDER BY Shiftid,CounterID ";
}

// Maps shift number 1 and shift number 2 to their names. Any other number gives "", and the caller
// drops that row.
std::string ShiftOfNumber(double shift) {
    if (shift == 1) return "Morning";
    if (shift == 2) return "Evening";
    return {};
}

}  // namespace

sql::Recordset CounterWiseSaleRows(sql::Connection& main, CounterWiseBillSource source,
                                   int masterSaleMode, const QDate& day) {
    const bool master = masterSaleMode == 1;
    const std::string d = core::SqlDateLiteral(day);
    const sql::Recordset cash = main.Execute(CashQuery(source, master, d));
    const sql::Recordset figures = main.Execute(FiguresQuery(source, master, d));

    core::PrivateTable table(main, "SaleTable");
    main.Execute("Delete from SaleTable");
    auto insert = [&](double counter, const std::string& shift, double amount) {
        main.Execute(
            "insert into SaleTable (Counter,Shift,Cash,Cards,CrBills,Returnss) "
            "values(?,?,?,0,0,0) ",
            {sql::Value(counter), shift, sql::Value(amount)});
    };
    for (sql::Recordset rs = cash; !rs.Eof(); rs.MoveNext()) {
        const std::string shift = ShiftOfNumber(rs.Field("ShiftID").Number());
        if (shift.empty()) continue;
        insert(rs.Field("CounterID").Number(), shift, rs.Field("Total").Number());
    }
    // Both return types go into one column, so they are summed here and written once after the
    // loop. A type-0 total of 50 and a type-4 total of 20 give Returnss -70.
    std::map<std::pair<double, std::string>, double> returns;
    for (sql::Recordset rs = figures; !rs.Eof(); rs.MoveNext()) {
        const std::string shift = master && source == CounterWiseBillSource::Posted
                                      ? ShiftOfNumber(rs.Field("ShiftID").Number())
                                      : rs.Field("ShiftName").Text();
        // Rows of any other shift name are left out of the report.
        if (shift != "Morning" && shift != "Evening") continue;
        const double counter = rs.Field("CounterID").Number();
        const double types = rs.Field("TYPES").Number();
        const double total = rs.Field("Total").Number();
        if (types < 0) continue;  // deleted bills sell nothing
        // A counter and shift without cash lines still has its row.
        if (main.Execute("select count(*) from SaleTable where Shift=? and Counter=?",
                         {shift, sql::Value(counter)})
                .Field(0)
                .Number() == 0)
            insert(counter, shift, 0);
        // Types 1 and 6 were already taken as cash; here only type 2 sets Cards and type 3 sets
        // CrBills.
        const char* column = types == 2 ? "Cards" : types == 3 ? "CrBills" : nullptr;
        if (column)
            main.Execute(
                std::string("update SaleTable set ") + column + "=? Where Shift=? and  Counter=?",
                {sql::Value(total), shift, sql::Value(counter)});
        if (types == 0 || types == 4) returns[{counter, shift}] += total;
    }
    for (const auto& [key, total] : returns)
        main.Execute("update SaleTable set Returnss=? *-1 Where Shift=? and  Counter=?",
                     {sql::Value(total), key.second, sql::Value(key.first)});
    // Sorting Shift descending puts "Morning" before "Evening", as the two names sort.
    return main.Execute("Select * from SaleTable Order by Counter,Shift desc ");
}

std::string CounterReportTitle(const QDate& from, const QDate& to) {
    return " Counter Wise Sale Report From " + core::ScreenDate(from) + " To " +
           core::ScreenDate(to);
}

}  // namespace rules::day_closing
