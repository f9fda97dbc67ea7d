#include "rules/ClosingStock.h"

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/DocumentTypes.h"
#include "rules/PostingLock.h"

namespace rules::day_closing {

namespace {

const char* const kNotDot = " and BarCode not in (select barcode from DotDepartment)";

double NumberOf(const sql::Value& v) {
    return v.IsNull() ? 0 : v.Number();
}

sql::Value Barcode(const sql::Value& v) {
    return sql::Value(static_cast<std::int64_t>(v.AsInteger()));
}

// An average to two decimals, half to even; 0 over a quantity that adds up
// to 0 (quantities are decimals of three places).
double Average(double total, double quantity) {
    if (sql::RoundHalfEven(quantity, 3) == 0) return 0;
    return sql::RoundHalfEven(total / quantity, 2);
}

// The ledger rows of a type up to the day, per item: the summed floor
// quantity and its value at the row's average.
std::string SumsUpTo(int type, const std::string& average, const std::string& before,
                     const std::string& more) {
    return "SELECT BarCode, SUM(isnull(fQty,0)) AS Qty, SUM(isnull(fQty,0) * isnull(" + average +
           ",0)) AS Total FROM StockDetail WHERE Types = " + std::to_string(type) +
           " and sDate < " + before + more + " GROUP BY BarCode";
}

}  // namespace

std::string ClosingMonth(const QDate& date) {
    return date.toString(QStringLiteral("MMyyyy")).toStdString();
}

std::string ClosingRefusal(const QDate& date) {
    if (date.isValid()) return "";
    return "Closing Date: enter the day whose closing stock is wanted.";
}

ClosingResult Closing(sql::Connection& c, const QDate& date) {
    if (!date.isValid()) throw sql::DbError(ClosingRefusal(date));
    ClosingResult out;
    out.month = ClosingMonth(date);
    // Up to the closing day, all of it: before the next day's start.
    const std::string before = core::SqlDateLiteral(date.addDays(1));
    sql::Transaction t(c);
    c.Execute("Delete from ClosingStock");
    // Received: every item with goods-received rows, its sale columns 0
    // until the sales fill them.
    sql::Recordset bought = c.Execute(SumsUpTo(1, "avgPurchase", before, kNotDot));
    for (; !bought.Eof(); bought.MoveNext()) {
        const double qty = NumberOf(bought["Qty"]), total = NumberOf(bought["Total"]);
        c.Execute(
            "insert into ClosingStock (Barcode, PQty, Cost, TotalPurchase, SQty, Sales, "
            "TotalSales) values (?, ?, ?, ?, 0, 0, 0)",
            {Barcode(bought["BarCode"]), qty, Average(total, qty), total});
        ++out.purchaseRows;
    }
    // Sold: the sale columns of the items received (dot departments
    // included; their items have no row to fill).
    sql::Recordset sold = c.Execute(SumsUpTo(7, "avgSale", before, ""));
    for (; !sold.Eof(); sold.MoveNext()) {
        const double qty = NumberOf(sold["Qty"]), total = NumberOf(sold["Total"]);
        out.soldRows += c.Execute(
                             "update ClosingStock set SQty=?, Sales=?, TotalSales=? where "
                             "Barcode=?",
                             {qty, Average(total, qty), total, Barcode(sold["BarCode"])})
                            .RecordsAffected();
    }
    // Sold and never received up to the day: the sales alone. Only a live
    // goods-received line counts as received: an item known only from
    // opening, closing or short/excess documents, or from versions set
    // aside or deleted, has no goods-received ledger row above, and its
    // sales would otherwise be in neither list.
    sql::Recordset salesOnly = c.Execute(SumsUpTo(
        7, "avgSale", before,
        " and BarCode not in (select BarCode from PurchaseDetail where BarCode is not null and "
        "Types = " +
            std::to_string(rules::documents::note::kGoodsReceived) + " and GrnDate < " + before +
            ")"));
    for (; !salesOnly.Eof(); salesOnly.MoveNext()) {
        const double qty = NumberOf(salesOnly["Qty"]), total = NumberOf(salesOnly["Total"]);
        c.Execute("insert into ClosingStock (Barcode, SQty, Sales, TotalSales) values (?, ?, ?, ?)",
                  {Barcode(salesOnly["BarCode"]), qty, Average(total, qty), total});
        ++out.salesOnlyRows;
    }
    sql::Recordset empty = c.Execute(
        "select Types, count(*) as n from StockDetail where Types in (1, 7) and sDate < " + before +
        " and (fQty is null or (Types = 1 and avgPurchase is null) or (Types = 7 and avgSale is "
        "null)) group by Types order by Types");
    for (; !empty.Eof(); empty.MoveNext())
        out.notes.push_back(empty.Text("n") +
                            (empty["Types"].AsInteger() == 1 ? " goods-received" : " sale") +
                            " ledger row(s) with an empty quantity or average, counted as 0.");
    // The month's department values: the month's rows go and come again.
    sql::Recordset departments =
        c.Execute("SELECT * FROM StockProfitView where (ClosingStock IS not NULL)");
    c.Execute("Delete from ClosingTable where MonthClosing=?", {sql::Value(out.month)});
    for (; !departments.Eof(); departments.MoveNext()) {
        const sql::Value& name = departments["DepartmentName"];
        c.Execute(
            "insert into ClosingTable (MonthClosing, Departmentid, DepartmentName, Amount) values "
            "(?, ?, ?, ?)",
            {sql::Value(out.month), departments["Departmentid"],
             name.IsNull() ? sql::Value() : sql::Value(sql::TrimBlanks(name.Text())),
             departments["ClosingStock"]});
        ++out.departments;
    }
    t.Commit();
    return out;
}

std::string RateRefusal(int userAdmin) {
    if (userAdmin == 1) return "";
    return "Rate rewrites the cost of bill lines of every date: only an administrator may run "
           "it.";
}

namespace {

// The closing costs Rate copies: items with a cost, dot departments left out.
const char* const kCosted =
    "select Barcode from ClosingStock where Cost is not null and Barcode not in (select BARCODE "
    "from DotDepartment)";

// A bill line's closing cost (the one costed row of its item).
const char* const kCostOfLine =
    "(select max(ClosingStock.Cost) from ClosingStock where ClosingStock.Barcode = "
    "BillDetail.BarCode and ClosingStock.Cost is not null)";

}  // namespace

RatePlan PlanRate(sql::Connection& c) {
    RatePlan plan;
    plan.items = c.Execute("select count(distinct Barcode) from ClosingStock where Barcode in (" +
                           std::string(kCosted) + ")")
                     .Field(0)
                     .AsInteger();
    plan.lines =
        c.Execute("select count(*) from BillDetail where BarCode in (" + std::string(kCosted) +
                  ") and (Cost is null or Cost <> " + kCostOfLine + ")")
            .Field(0)
            .AsInteger();
    return plan;
}

RatePlan Rate(sql::Connection& c, std::string_view station) {
    const PostingLock lock(c, station, "Rate");
    if (!lock.Held()) {
        RatePlan refused;
        refused.busy = lock.Refusal("changed", "Rate");
        return refused;
    }
    sql::Transaction t(c);
    RatePlan done = PlanRate(c);
    c.Execute("update BillDetail set Cost=" + std::string(kCostOfLine) + " where BarCode in (" +
              kCosted + ")");
    t.Commit();
    return done;
}

}  // namespace rules::day_closing
