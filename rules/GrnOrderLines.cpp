/*
 * Turns a purchase order's lines into lines of a stock note. OrderLinesToTake reads the order's
 * lines, NoteLineOf converts each one for the note's document type, and NoteLinesFromOrder chains
 * the two. A closing note gets its quantities and total negated, and every other type keeps the
 * order's signs.
 */
#include "rules/GrnOrderLines.h"

#include <cstdint>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"
#include "rules/DocumentTypes.h"
#include "rules/StockLedger.h"

namespace rules::goods_received {

int QuantitySign(int documentType) {
    // -1 only for a closing note. Every other type gives 1.
    return documentType == rules::documents::note::kClosing ? -1 : 1;
}

NoteLineFromOrder NoteLineOf(const OrderLineToTake& line, int documentType) {
    const double sign = QuantitySign(documentType);
    NoteLineFromOrder n;
    n.barCode = line.barCode;
    n.row = line.r;
    n.description = line.description;
    n.p = line.p;
    n.itemCode = line.itemCode;
    n.qty = sign * line.qty;
    n.freeQty = sign * line.freeQty;
    // The accepted quantity starts as the full ordered quantity, without the free quantity.
    n.acceptQty = sign * line.qty;
    n.wQty = sign * line.wQty;
    n.fQty = sign * rules::stock::FloorPart(line.qty, line.freeQty, line.wQty);
    n.cost = line.cost;
    n.sale = line.price;
    // For example, qty 10 at cost 2.5 gives total 25, or -25 on a closing note. A 10% discount
    // then gives -2.5, and gTotal = -1 × (-25 + 2.5) = 22.5.
    n.total = sql::RoundHalfEven(sign * line.qty * line.cost, 2);
    n.discount = sql::RoundHalfEven(n.total * line.discountPercent / 100, 2);
    // The line's net amount is what the order line is worth, whatever the
    // sign the document gives its quantities and total.
    n.gTotal = sign * (n.total - n.discount);
    n.expirey = line.expirey;
    return n;
}

std::vector<OrderLineToTake> OrderLinesToTake(sql::Connection& c, long long orderNo) {
    sql::Recordset rs = c.Execute(
        "SELECT PODetail.BarCode, PODetail.R, ITEMS.Description, PODetail.P, PODetail.ItemCode, "
        "PODetail.Qty, PODetail.FreeQty, PODetail.wQty, PODetail.Cost, PODetail.Price, "
        "PODetail.Discount, PODetail.Expirey FROM PODetail INNER JOIN ITEMS ON PODetail.BarCode = "
        "ITEMS.BarCode WHERE PODetail.Types=1 and PODetail.PoNo=? ORDER BY PODetail.R",
        {sql::Value(static_cast<std::int64_t>(orderNo))});
    std::vector<OrderLineToTake> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        OrderLineToTake l;
        l.barCode = rs.Number("BarCode");
        l.r = rs.Number("R");
        l.description = rs.Text("Description");
        l.p = rs.Text("P");
        l.itemCode = rs.Text("ItemCode");
        l.qty = rs.Number("Qty");
        l.freeQty = rs.Number("FreeQty");
        l.wQty = rs.Number("wQty");
        l.cost = rs.Number("Cost");
        l.price = rs.Number("Price");
        l.discountPercent = rs.Number("Discount");
        l.expirey = core::StoredDate(rs.Field("Expirey"));
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<NoteLineFromOrder> NoteLinesFromOrder(sql::Connection& c, long long orderNo,
                                                  int documentType) {
    std::vector<NoteLineFromOrder> out;
    for (const OrderLineToTake& l : OrderLinesToTake(c, orderNo))
        out.push_back(NoteLineOf(l, documentType));
    return out;
}

}  // namespace rules::goods_received
