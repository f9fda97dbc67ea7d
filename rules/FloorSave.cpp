/*
 * Decides whether a floor document may be saved and saves it in one transaction. RefusalOf gives
 * the text that stops a save. Save checks the window's snapshot and the chosen supplier, then
 * settles the number with NumberForSave. It replaces the saved version in steps: the old rows are
 * marked type 3, then the new lines, kept lines and header are written. Next the stock ledger is
 * posted and the type-3 rows are deleted before commit. The snapshot taken last is what the
 * window's next save checks against.
 */
#include "rules/FloorSave.h"

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "rules/StockLedger.h"

namespace rules::floor {

namespace {

std::string N(double v) {
    return sql::NumberLiteral(v);
}

std::string Whole(double v) {
    return rules::documents::WholeText(v);
}

}  // namespace

const rules::documents::NumberSeries& FloorSeries() {
    // Built once as a function-local static.
    static const rules::documents::NumberSeries s{"PoMaster", "PoNo", "SupplierID", "Types"};
    return s;
}

// The checks run in order, and the first one that fails is reported. Example: a document with
// supplier 0 and an empty number reports the missing supplier.
std::string RefusalOf(const FloorDocument& d) {
    // The window's text stays; the second line says what is missing.
    if (d.supplier <= 0) return "Information Missing\nChoose the supplier.";
    if (sql::LeadingNumber(d.proposedNumber) <= 0)
        return "Information Missing\nThe document has no number: choose the supplier again.";
    return rules::documents::CostChangeRefusal(d.lines, d.administrator, "document");
}

FloorSaveResult Save(sql::Connection& c, const FloorDocument& d) {
    FloorSaveResult out;
    const std::string T = std::to_string(d.type);
    sql::Transaction t(c);
    // Only the window's own document has a snapshot to compare with; a new document skips this
    // check.
    if (d.ownDocument) rules::records::Check(c, d.stored);
    rules::records::CheckParents(c,
                                 {rules::documents::SupplierAsChosen(d.supplier, d.supplierName)});
    // This must follow the Transaction's start, because NumberForSave throws DbError outside one.
    out.number = rules::documents::NumberForSave(c, FloorSeries(), d.supplier, d.type,
                                                 d.proposedNumber, d.ownDocument);
    const std::string no = Whole(sql::LeadingNumber(out.number.number));
    // The old version is marked type 3 (kPreviousVersion) rather than deleted, and it is removed
    // only after the ledger posting below. When the number moved, no rows of this type hold it, so
    // nothing is marked.
    c.Execute("update PoMaster set types=3 where PoNo=" + no + " and Types=" + T);
    c.Execute("update PoDetail set types=3 where PoNo=" + no + " and Types=" + T);
    rules::documents::SaveDocumentLines(c, d.lines, {d.today, d.user, d.administrator}, d.date,
                                        static_cast<long long>(sql::LeadingNumber(no)), d.type,
                                        out.notes);
    // The lines the grid could not show stay part of the document, and the
    // posting below reads them like the others.
    if (d.ownDocument && !out.number.moved && !d.kept.Empty()) {
        rules::documents::WriteKeptLines(c, d.kept, d.type, no);
        out.keptWritten = d.kept.Count();
    }
    c.Execute(
        "INSERT INTO POMaster  (PoNo, PoDate, SupplierID, Remarks, TermName, Discount, PayMode, "
        "PayDays, Status, BranchName,GrnNo,Types) VALUES     (" +
        no + "," + core::SqlDateLiteral(d.date) + "," + std::to_string(d.supplier) + "," +
        sql::QuoteN(d.remarks) + "," + sql::QuoteN(d.termName) + "," + N(d.discount) + "," +
        sql::QuoteN(d.payMode) + "," + N(d.payDays) + "," + sql::QuoteN(d.status) + "," +
        sql::QuoteN(d.branchName) + "," + N(d.bookNo) + " ," + T + ")");
    rules::stock::PostFloorDocument(c, d.type, static_cast<long long>(sql::LeadingNumber(no)));
    // Only the rows marked type 3 above are removed here, after the new version and its ledger
    // rows are written.
    c.Execute("delete from Podetail where types=3 and pono=" + no);
    c.Execute("delete from PoMaster where types=3 and pono=" + no);
    out.stored =
        rules::documents::StoredDocument(d.type, static_cast<long long>(sql::LeadingNumber(no)));
    // The snapshot is read inside the transaction, so it holds exactly what this save wrote.
    out.stored.Take(c);
    t.Commit();
    return out;
}

}  // namespace rules::floor
