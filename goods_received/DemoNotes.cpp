/*
 * Receives the oldest purchase orders of type 1 that have no note yet (GrnNo 0) as goods-received
 * notes, one per entry of a fixed receipts table, and writes an accounts voucher for each saved
 * note. Each order's lines are copied into a GrnDocument, with every ordered unit accepted and
 * each line total taken as quantity times cost. The document is checked by RefusalOf and then
 * saved through the rules' Save. The saved net total, shifted by the receipt's voucher difference,
 * becomes the voucher's credit, and the returned counts tell how many notes and vouchers were
 * written.
 */
#include "goods_received/DemoNotes.h"

#include <string>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "rules/DocumentNumbers.h"
#include "rules/GrnSave.h"

namespace goods_received {

namespace {

// A null field becomes empty text, so none of the note's text fields carries a null.
std::string Text(const sql::Value& v) {
    return v.IsNull() ? std::string() : v.Text();
}

}  // namespace

DemoNotes ReceiveDemoOrders(sql::Connection& shop, sql::Connection& accounts, const QDate& today) {
    // The book numbers of the suppliers' bills, and what the accountant
    // entered for each: the bill as it is, or 150 less. The other orders
    // stay to be received.
    struct Receipt {
        // The bill's book number, which is also spelled into the bill number, as in "B-3101".
        int book;
        // Added to the saved net total to give the voucher's credit: 0 keeps the bill as it is,
        // and -150 writes 150 less.
        double voucherDifference;
        // When false, the note is saved but no voucher is written for it.
        bool inAccounts;
    };
    // The table's length caps the run: at most two orders are received, whatever the number of
    // open orders.
    const Receipt receipts[] = {{3101, 0, true}, {3102, -150, true}};

    // Ordered by date and then number so that the oldest open orders are taken first.
    sql::Recordset orders = shop.Execute(
        "select m.PoNo, m.PoDate, m.SupplierID, s.SupplierName from PoMaster m inner join "
        "Supplier s on s.SupplierID = m.SupplierID where m.Types = 1 and m.GrnNo = 0 order by "
        "m.PoDate, m.PoNo");
    DemoNotes made;
    size_t next = 0;
    for (const auto& order : orders.Rows()) {
        if (next >= std::size(receipts)) break;
        // The entry is used up before the refusal check, so a refused order still consumes a
        // receipt.
        const Receipt& r = receipts[next++];
        const long long supplier = order[2].Int();
        const QDate orderDate = core::StoredDate(order[1]);
        // The order's next day, but never later than today: an order dated today is received
        // today.
        const QDate received = std::min(orderDate.addDays(1), today);

        rules::goods_received::GrnDocument d;
        rules::goods_received::GrnHeader& h = d.header;
        h.type = rules::goods_received::doctype::kGoodsReceived;
        // The next note number comes from the supplier's highest saved type-1 GrnNo, which is null
        // when the supplier has none.
        h.grnNo = rules::documents::NextSeriesNumber(
            supplier, shop.Execute("select max(GrnNo) from Purchase where SupplierId = " +
                                   std::to_string(supplier) + " and Types = 1")
                          .Field(0));
        h.book = std::to_string(r.book);
        h.grnDate = received;
        h.poDate = orderDate;
        h.poNo = Text(order[0]);
        h.supplierId = supplier;
        h.supplierName = Text(order[3]);
        h.billNo = "B-" + std::to_string(r.book);
        h.fileNo = "0";
        h.discount = "0";
        h.userName = "Administrator";
        sql::Recordset lines = shop.Execute(
            "select d.BarCode, d.P, d.Qty, d.FreeQty, d.Cost, d.Price, i.ItemCode from PODetail d "
            "inner join ITEMS i on i.BARCODE = d.BarCode where d.PoNo = " +
            Text(order[0]) + " and d.Types = 1 order by d.R");
        int row = 0;
        for (const auto& l : lines.Rows()) {
            rules::goods_received::GrnLine g;
            g.row = row++;
            g.barCode = Text(l[0]);
            g.p = Text(l[1]);
            g.qty = Text(l[2]);
            g.freeQty = Text(l[3]);
            // The whole ordered quantity is accepted, and nothing is rejected or held back.
            g.acceptQty = Text(l[2]);
            g.rejectQty = "0";
            g.wQty = "0";
            g.cost = Text(l[4]);
            g.sale = Text(l[5]);
            // For example, a quantity of 4 at a cost of 25.5 gives 102.
            g.total = sql::FormatNumber(l[2].Number() * l[4].Number());
            g.discount = "0";
            g.itemCode = Text(l[6]);
            d.lines.push_back(std::move(g));
        }
        // A document that RefusalOf objects to is skipped unsaved and is not counted.
        if (!rules::goods_received::RefusalOf(d).empty()) continue;
        const rules::goods_received::GrnSaveResult saved =
            rules::goods_received::Save(shop, d, today);
        ++made.notes;
        if (!r.inAccounts) continue;
        // The voucher is dated at midnight of the received day; a net of 2000 with a difference of
        // -150 gives a credit of 1850.
        accounts.Execute(
            "INSERT INTO Vouchers (GrnDate, VTypes, SupplierName, Grn, Cheque, Narration, Dr, Cr) "
            "VALUES (?, 1, ?, ?, ?, 'Bill received', 0, ?)",
            {sql::Value::Date(
                 received.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toStdString()),
             h.supplierName, h.book, h.billNo, saved.totals.netTotal + r.voucherDifference});
        ++made.vouchers;
    }
    return made;
}

}  // namespace goods_received
