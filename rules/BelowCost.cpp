/*
 * Lists one month's goods-received lines for items that were received that month at a price not
 * above cost. BelowCostQuery builds a statement whose inner select finds those barcodes, leaving
 * out descriptions starting with the placeholder prefix. The outer select returns every line of
 * those barcodes in the same month and type, minus the skipped departments and barcodes,
 * optionally for one user. BelowCostGrnLines runs it, and BelowCostGridRows turns each row into
 * the grid's strings.
 */
#include "rules/BelowCost.h"

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace rules::documents {

namespace {

// Comma-separated with no trailing comma; an empty list gives an empty string.
template <typename List>
std::string Joined(const List& list) {
    std::string out;
    for (const auto v : list) {
        if (!out.empty()) out += ",";
        out += std::to_string(v);
    }
    return out;
}

std::string CostText(double v) {
    return sql::FormatNumber(v);
}

// The statement for month `month` of `year`; with `byUser` it takes the user
// name as its one bound parameter.
std::string BelowCostQuery(int month, int year, bool byUser) {
    // Month and year are written into the text as numbers; only the user name is bound.
    const std::string m = std::to_string(month), y = std::to_string(year);
    std::string q = " Select * from    PurchaseDetailView Where ";
    // The user filter is on the outer select only; the inner barcode search has none.
    if (byUser) q += "username=? and ";
    // `Price - Cost <= 0` counts equal prices: cost 10 at price 10 makes the barcode listed.
    q += "departmentid not in(" + Joined(kBelowCostSkippedDepartments) + ") and BarCode in (";
    q += " SELECT  BarCode  FROM   PurchaseDetailView  WHERE description  not like '" +
         std::string(kBelowCostSkippedDescriptionStart) + "%' and month(GrnDate) = " + m +
         " and year(grndate)=" + y + " AND (Types =1 ) AND (Price - Cost <= 0) ";
    q += ") and month(grndate)=" + m + " and year(grndate)=" + y;
    // A barcode standing twice in the skip list changes nothing in NOT IN.
    q += "  and types=1  and  BARCODE not IN (" + Joined(kBelowCostSkippedBarcodes) +
         ") order by BarCode,username,grndate,Grnno,Description ";
    return q;
}

}  // namespace

sql::Recordset BelowCostGrnLines(sql::Connection& c, const QDate& documentDate,
                                 const std::string& userText, const sql::RunWatch& watch) {
    const std::string user = sql::TrimBlanks(userText);
    const std::string q = BelowCostQuery(documentDate.month(), documentDate.year(), !user.empty());
    watch.Check();
    // The parameter is bound exactly when BelowCostQuery added the "?", both decided by the
    // trimmed name being non-empty.
    sql::Recordset lines = user.empty() ? c.Execute(q) : c.Execute(q, {sql::Value(user)});
    watch.Count(lines.RecordCount());
    return lines;
}

std::vector<std::vector<std::string>> BelowCostGridRows(const sql::Recordset& lines,
                                                        const sql::RunWatch& watch) {
    std::vector<std::vector<std::string>> rows;
    // Field positions are looked up once rather than per row.
    const int barcode = lines.FieldIndex("BarCode"), description = lines.FieldIndex("Description"),
              accept = lines.FieldIndex("AcceptQty"), free = lines.FieldIndex("FreeQty"),
              r = lines.FieldIndex("R"), cost = lines.FieldIndex("Cost"),
              price = lines.FieldIndex("Price"), total = lines.FieldIndex("total"),
              department = lines.FieldIndex("DepartmentName"), grnno = lines.FieldIndex("Grnno"),
              supplier = lines.FieldIndex("SupplierName"), date = lines.FieldIndex("GrnDate"),
              user = lines.FieldIndex("UserName");
    std::size_t done = 0;
    for (const auto& row : lines.Rows()) {
        // Because of the post-increment the first row (0) is checked too, then every 256th.
        if (done++ % 256 == 0) watch.Check();
        auto text = [&](int i) { return row[i].IsNull() ? std::string() : row[i].Text(); };
        auto number = [&](int i) { return row[i].IsNull() ? 0.0 : row[i].Number(); };
        // AcceptQty is given twice. The product is rounded half to even, so cost 0.0625 times 2
        // gives 0.125, which becomes 0.12, not 0.13. The fixed "0" cells fill grid columns that
        // have no source field.
        rows.push_back({text(barcode), text(description), text(accept), text(free), text(accept),
                        text(r), text(cost), text(price),
                        CostText(sql::RoundHalfEven(number(cost) * number(accept), 2)), "0",
                        text(total), "0", "0", text(price), text(department), text(grnno),
                        text(supplier), core::FormatDate(row[date], 1), text(user)});
    }
    return rows;
}

}  // namespace rules::documents
