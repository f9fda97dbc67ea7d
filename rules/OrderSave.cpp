#include "rules/OrderSave.h"

#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"

namespace rules::orders {

namespace {

std::string N(double v) {
    return sql::NumberLiteral(v);
}

}  // namespace

const rules::documents::NumberSeries& OrderSeries() {
    static const rules::documents::NumberSeries s{"PoMaster", "PoNo", "SupplierID", "Types"};
    return s;
}

std::string RefusalOf(const OrderDocument& d) {
    // The window's text stays; the second line says what is missing.
    if (d.supplier <= 0) return "Information Missing\nChoose the supplier.";
    if (sql::LeadingNumber(d.proposedNumber) <= 0)
        return "Information Missing\nThe order has no number: choose the supplier again.";
    if (d.lines.empty()) return "Information Missing\nThe order has no lines: enter an item.";
    return rules::documents::CostChangeRefusal(d.lines, d.who.administrator, "order");
}

OrderSaveResult Save(sql::Connection& c, const OrderDocument& d) {
    OrderSaveResult out;
    const std::string T = std::to_string(d.type);
    sql::Transaction t(c);
    if (d.ownDocument) rules::records::Check(c, d.stored);
    rules::records::CheckParents(c,
                                 {rules::documents::SupplierAsChosen(d.supplier, d.supplierName)});
    out.number = rules::documents::NumberForSave(c, OrderSeries(), d.supplier, d.type,
                                                 d.proposedNumber, d.ownDocument);
    const std::string no = rules::documents::WholeText(sql::LeadingNumber(out.number.number));
    // The received mark of the version being replaced: a received order
    // stays received, so it cannot be received a second time.
    double grnNo = 0;
    {
        sql::Recordset prev = c.Execute(
            "select max(GrnNo) as GrnNo from PoMaster where PoNo=" + no + " and Types=" + T);
        if (!prev.Eof() && !prev.IsNull("GrnNo")) grnNo = prev.Number("GrnNo");
    }
    c.Execute("update PoMaster set types=3 where PoNo=" + no + " and Types=" + T);
    c.Execute("update PoDetail set types=3 where PoNo=" + no + " and Types=" + T);
    rules::documents::SaveDocumentLines(c, d.lines, d.who, d.date,
                                        static_cast<long long>(sql::LeadingNumber(no)), d.type,
                                        out.notes);
    // The lines of the opened order that the grid could not show stay part
    // of it: saving the order again must not drop them.
    out.keptWritten = !d.kept.Empty() && !out.number.moved && d.ownDocument;
    if (out.keptWritten) rules::documents::WriteKeptLines(c, d.kept, d.type, no);
    const double discount = core::RoundHalfEven(d.discount, 2);
    // The header's totals are those of every line the order keeps, the ones
    // the grid could not show included.
    double total = d.total;
    double grandTotal = d.grandTotal;
    if (out.keptWritten) {
        total += d.kept.Total();
        grandTotal = core::RoundHalfEven(total - d.discount, 0);
    }
    c.Execute(
        "INSERT INTO POMaster  (BillPages,Bookno,Billno,Total,GrandTotal,PoNo, PoDate, "
        "SupplierID, Remarks, TermName, Discount, PayMode, PayDays, Status, "
        "BranchName,GrnNo,Types) VALUES     (" +
        N(d.billPages) + "," + N(d.bookNo) + "," + sql::Quote(d.billNo) + "," + N(total) + ", " +
        N(grandTotal) + ", " + no + "," + core::SqlDateLiteral(d.date) + "," +
        std::to_string(d.supplier) + "," + sql::QuoteN(d.remarks) + "," + sql::QuoteN(d.termName) +
        "," + N(discount) + "," + sql::QuoteN(d.payMode) + "," + N(d.payDays) + "," +
        sql::QuoteN(d.status) + "," + sql::QuoteN(d.branchName) + "," + N(grnNo) + " ," + T + ")");
    out.stored =
        rules::documents::StoredDocument(d.type, static_cast<long long>(sql::LeadingNumber(no)));
    out.stored.Take(c);
    t.Commit();
    return out;
}

}  // namespace rules::orders
