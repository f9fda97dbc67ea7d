#include "rules/StockLedger.h"

#include <QDate>
#include <string>
#include <utility>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"

namespace rules::stock {

namespace {

std::string Whole(long long v) {
    return std::to_string(v);
}

// The posting's day as SQL text wants it; refuses a null date, so a posting
// never writes a row without its day.
std::string DateLiteral(const QDate& date) {
    if (!date.isValid()) throw sql::DbError("The stock posting has no valid date.");
    return core::SqlDateLiteral(date);
}

}  // namespace

long long DeletePosting(sql::Connection& c, Posting p) {
    return c
        .Execute("delete from StockDetail where types=" + Whole(p.type) +
                 " and  SrNo=" + Whole(p.number))
        .RecordsAffected();
}

long long PostGoodsReceived(sql::Connection& c, long long grnNo, const QDate& noteDate) {
    const std::string date = DateLiteral(noteDate);
    const sql::Value n(static_cast<std::int64_t>(grnNo));
    sql::Transaction t(c);
    DeletePosting(c, {kGoodsReceived, grnNo});
    // One row per line date and barcode: the warehouse part, the rest of the
    // quantity received onto the floor, and the net cost per unit received.
    // Free goods are stock the shop owns, so a barcode received only free is
    // posted too (its average cost is 0); only a barcode without quantity is
    // left out, having nothing to post and no average. The note's number is
    // bound, so that one text serves every note of a day (the day stays in
    // the text, where it costs less per row than bound).
    const long long rows =
        c.Execute(
             "INSERT INTO StockDetail (SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, "
             "Types,AvgSale,AvgPurchase) SELECT ?, " +
                 date +
                 ", BarCode, SUM(isnull(wQty,0)), SUM(isnull(FreeQty,0) + "
                 "isnull(AcceptQty,0)) - SUM(isnull(wQty,0)), 0, 0, 1, 1, 0, "
                 "SUM(isnull(DNetTotal,0)) / SUM(isnull(FreeQty,0) + isnull(AcceptQty,0)) "
                 "FROM PurchaseDetail WHERE Types = 1 and GrnNo=? GROUP BY GrnDate, GrnNo, "
                 "BarCode HAVING SUM(isnull(FreeQty,0) + isnull(AcceptQty,0)) <> 0",
             {n, n})
            .RecordsAffected();
    t.Commit();
    return rows;
}

long long PostFloorDocument(sql::Connection& c, int type, long long number) {
    if (type != kSaleToFloor && type != kDamageOnFloor)
        throw sql::DbError("Stock type " + std::to_string(type) + " is no floor posting.");
    const std::string n = Whole(number);
    const std::string T = Whole(type);
    sql::Transaction t(c);
    DeletePosting(c, {type, number});
    // The same values in both layouts; the column lists differ, so a sale to
    // floor takes q out of the warehouse and damage takes it off the floor.
    const std::string columns = type == kSaleToFloor
                                    ? "(SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types)"
                                    : "(SrNo,sDate, BarCode, fQty, DQty, wQty, tQty, Post, Types)";
    const long long rows = c.Execute("INSERT INTO StockDetail " + columns + " SELECT " + n +
                                     ", PoDate, BarCode, -SUM(Qty), SUM(Qty), 0, 0, 1, " + T +
                                     " FROM PODetail WHERE Types = " + T + " and PoNo=" + n +
                                     " GROUP BY PoDate, PoNo, BarCode")
                               .RecordsAffected();
    t.Commit();
    return rows;
}

LedgerDays LedgerDays::Days(std::vector<QDate> days) {
    LedgerDays d;
    d.days = std::move(days);
    return d;
}

LedgerDays LedgerDays::Month(int year, int month) {
    LedgerDays d;
    d.year = year;
    d.month = month;
    return d;
}

std::string LedgerDays::Condition(std::string_view column) const {
    const std::string col(column);
    // A range from the day's start to the next day's, so a stored time of
    // day does not take a row out of its day, and the date index serves.
    auto range = [&](const QDate& from, const QDate& to) {
        return "(" + col + " >= " + DateLiteral(from) + " and " + col + " < " + DateLiteral(to) +
               ")";
    };
    if (month != 0) {
        const QDate first(year, month, 1);
        return range(first, first.addMonths(1));
    }
    if (days.empty()) return "(1=0)";
    std::string out = "(";
    for (size_t i = 0; i < days.size(); ++i) {
        if (i) out += " or ";
        out += range(days[i], days[i].addDays(1));
    }
    return out + ")";
}

long long RebuildSales(sql::Connection& c, const LedgerDays& days) {
    const std::string on = days.Condition("BillDate");
    sql::Transaction t(c);
    c.Execute("delete from StockDetail where types=7 and " + days.Condition("sDate"));
    // The quantities are decimals of three places: a sum that only floating
    // noise keeps from 0 is 0, and gets no row (nor an average over nothing).
    const long long rows =
        c.Execute(
             "INSERT INTO StockDetail (SQty,SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, "
             "Types,AvgSale,AvgPurchase) SELECT -SUM(isnull(Qty,0)), 0, BillDate, BarCode, 0, "
             "-SUM(isnull(Qty,0)), 0, 0, 1, 7, SUM(isnull(gTotal,0)) / SUM(isnull(Qty,0)), 0 "
             "FROM BillDetail WHERE Types >= 0 and " +
             on +
             " and BarCode not in (select barcode from DotDepartment) GROUP BY BillDate, "
             "BarCode HAVING round(SUM(isnull(Qty,0)), 3) <> 0")
            .RecordsAffected();
    t.Commit();
    return rows;
}

long long RebuildGoodsReceived(sql::Connection& c, const LedgerDays& days) {
    sql::Transaction t(c);
    c.Execute("delete from StockDetail where types=1 and " + days.Condition("sDate"));
    const long long rows =
        c.Execute(
             "INSERT INTO StockDetail (SQty,SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, "
             "Types,AvgSale,AvgPurchase) SELECT 0, GrnNo, sDate, BarCode, wQty, fQty - wQty, 0, "
             "0, 1, 1, 0, avgPurchase FROM GrnStock WHERE types=1 and " +
             days.Condition("sDate"))
            .RecordsAffected();
    t.Commit();
    return rows;
}

long long MoveBarcode(sql::Connection& c, long long from, long long to) {
    return c
        .Execute("update StockDetail set BarCode=" + Whole(to) + " where BarCode=" + Whole(from))
        .RecordsAffected();
}

}  // namespace rules::stock
