/*
 * Reads a saved order or floor document from PoMasterView and PoDetailView into plain values, and
 * turns a purchase order's lines into lines for a floor document. OpenDocument and CopyOrderLines
 * share the header reader and the line query, which returns lines in R order. Both then read the
 * lines the view leaves out with ReadUnshownLines. Opening keeps them as KeptLines, while copying
 * only lists them, with a reason, among the lines not copied. A null value becomes an empty
 * optional or text, so the window can tell a missing value from zero.
 */
#include "rules/DocumentOpen.h"

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "rules/DocumentLines.h"
#include "rules/DocumentTypes.h"

namespace rules::documents {

namespace {

// A null field becomes nullopt rather than 0, so a grid cell saved empty reads back empty.
std::optional<double> OpenedNumberField(const sql::Recordset& rs, const char* field) {
    const sql::Value& v = rs.Field(field);
    if (v.IsNull()) return std::nullopt;
    return v.Number();
}

// Gives a default header with found false when no row has this number and type. The supplier id,
// pay days, discount and GRN number are read as text and converted by sql::LeadingNumber.
DocumentHeader ReadDocumentHeader(sql::Connection& c, int type, long long number) {
    DocumentHeader h;
    sql::Recordset rs =
        c.Execute("Select * from PoMasterView where PoNo=" + std::to_string(number) +
                  " and Types=" + std::to_string(type));
    if (rs.Eof()) return h;
    h.found = true;
    h.supplierId = static_cast<long long>(sql::LeadingNumber(rs.Text("SupplierId")));
    h.supplierName = rs.Text("SupplierName");
    h.status = rs.Text("Status");
    h.termName = rs.Text("TermName");
    h.payMode = rs.Text("PayMode");
    h.branchName = rs.Text("BranchName");
    h.remarks = rs.Text("Remarks");
    h.date = core::StoredDate(rs.Field("PoDate"));
    h.payDays = sql::LeadingNumber(rs.Text("PayDays"));
    h.discount = sql::LeadingNumber(rs.Text("Discount"));
    h.grnNo = sql::LeadingNumber(rs.Text("GrnNo"));
    h.billNo = rs.Text("Billno");
    h.bookNo = rs.Text("Bookno");
    h.billPages = rs.Text("BillPages");
    return h;
}

// The order by R is what gives OpenedDocument::lines its line order.
sql::Recordset ReadDocumentLineRows(sql::Connection& c, int type, long long number) {
    return c.Execute("Select * from PoDetailView Where Types=" + std::to_string(type) +
                     " and Pono=" + std::to_string(number) + " order by R ");
}

// Returns the kept row's value as text: empty for a null value, and empty when no column matches
// the name. The row must be below kept.rows.size().
std::string KeptLineField(const KeptLines& kept, size_t row, const char* name) {
    for (size_t f = 0; f < kept.columns.size(); ++f)
        if (sql::SameName(kept.columns[f], name))
            return kept.rows[row][f].IsNull() ? std::string() : kept.rows[row][f].Text();
    return {};
}

// A saved line's total as the entry grid works it out while it is typed
// (LineTotal: halves to the even cent), not the view's ROUND, which takes
// halves away from zero: a line reads back as it was typed. The view's
// total where the line lacks a quantity or a cost.
std::optional<double> OpenedLineTotal(const sql::Recordset& rs) {
    const std::optional<double> qty = OpenedNumberField(rs, "Qty"),
                                cost = OpenedNumberField(rs, "Cost");
    // Example: a line with no Cost reads back the view's stored Total unchanged.
    if (!qty || !cost) return OpenedNumberField(rs, "Total");
    // A missing discount counts as 0.
    return LineTotal(*qty, *cost, OpenedNumberField(rs, "Discount").value_or(0));
}

// Used in the not-copied messages: a null R gives "line , bar code 77: ...".
std::string OpenedNumberText(const std::optional<double>& v) {
    return v ? sql::FormatNumber(*v) : std::string();
}

}  // namespace

OpenedDocument OpenDocument(sql::Connection& c, int type, long long number) {
    OpenedDocument d;
    // The line query runs even when the header was not found, so the caller must check
    // header.found itself.
    d.header = ReadDocumentHeader(c, type, number);
    sql::Recordset rs = ReadDocumentLineRows(c, type, number);
    for (; !rs.Eof(); rs.MoveNext()) {
        OpenedLine l;
        l.r = OpenedNumberField(rs, "R");
        l.barcode = OpenedNumberField(rs, "BarCode");
        l.ctn = OpenedNumberField(rs, "Ctn");
        l.unit = OpenedNumberField(rs, "Unit");
        l.qty = OpenedNumberField(rs, "Qty");
        l.wQty = OpenedNumberField(rs, "wQty");
        l.freeQty = OpenedNumberField(rs, "FreeQty");
        l.cost = OpenedNumberField(rs, "Cost");
        l.discount = OpenedNumberField(rs, "Discount");
        l.oldCost = OpenedNumberField(rs, "OldCost");
        l.total = OpenedLineTotal(rs);
        l.price = OpenedNumberField(rs, "Price");
        l.retail = OpenedNumberField(rs, "Retail");
        l.description = rs.Text("Description");
        l.packing = rs.Text("Packing");
        l.packText = rs.Text("P");
        l.itemCode = rs.Text("ItemCode");
        l.department = rs.Text("DepartmentName");
        // An expiry equal to NoExpiryDate marks a line saved without one, so expiry stays invalid
        // as OpenedLine documents.
        const QDate exp = core::StoredDate(rs.Field("Expirey"));
        if (exp != NoExpiryDate()) l.expiry = exp;
        d.lines.push_back(std::move(l));
    }
    // The kept lines are read last, with the document number passed as text.
    d.kept = ReadUnshownLines(c, type, std::to_string(number));
    return d;
}

// Example: "(12x3+4)+1" has its 'x' at index 3, so first is "(12" and the result is "12". With no
// 'x', find gives npos and the whole text is kept. An empty text, or one starting with 'x', gives
// an empty result.
std::string PackOfPackText(const std::string& packText) {
    const std::string first = packText.substr(0, packText.find('x'));
    return first.empty() ? std::string() : first.substr(1);
}

CopiedOrder CopyOrderLines(sql::Connection& c, long long number) {
    const int order = rules::documents::order::kPurchaseOrder;
    CopiedOrder out;
    out.header = ReadDocumentHeader(c, order, number);
    sql::Recordset rs = ReadDocumentLineRows(c, order, number);
    // The lines the view cannot show are listed before any line skipped for a null value.
    const KeptLines gone = ReadUnshownLines(c, order, std::to_string(number));
    for (size_t i = 0; i < gone.rows.size(); ++i)
        out.notCopied.push_back("line " + KeptLineField(gone, i, "R") + ", bar code " +
                                KeptLineField(gone, i, "BarCode") +
                                ": its item or the item's department no longer exists");
    for (; !rs.Eof(); rs.MoveNext()) {
        // A line without one of the values the row is made of is not copied.
        std::string missing;
        // Collects every missing field, not just the first. Example: null Qty and Retail give "no
        // value for Qty, Retail".
        for (const char* f : {"BarCode", "Qty", "Price", "OldCost", "Retail"})
            if (rs.Field(f).IsNull()) missing += (missing.empty() ? "" : ", ") + std::string(f);
        if (!missing.empty()) {
            out.notCopied.push_back(
                "line " + OpenedNumberText(OpenedNumberField(rs, "R")) + ", bar code " +
                OpenedNumberText(OpenedNumberField(rs, "BarCode")) + ": no value for " + missing);
            continue;
        }
        CopiedLine l;
        // These reads are safe from nulls only because the check above skipped any line with a
        // null in these fields.
        const double oldCost = rs.Number("OldCost");
        const double retail = rs.Number("Retail");
        l.r = OpenedNumberField(rs, "R");
        l.barcode = rs.Number("BarCode");
        l.unit = rs.Number("Qty");
        l.cost = oldCost;
        l.sale = retail;
        // The margin percent is worked from the order's Price, while the margin amount uses
        // Retail, both against OldCost.
        l.margin = OpenedMarginPercent(rs.Number("Price"), oldCost);
        l.margins = OpenedMarginAmount(retail, oldCost);
        l.freeQty = OpenedNumberField(rs, "FreeQty");
        l.discount = OpenedNumberField(rs, "Discount");
        l.total = OpenedLineTotal(rs);
        l.description = rs.Text("Description");
        l.packing = rs.Text("Packing");
        l.itemCode = rs.Text("ItemCode");
        out.lines.push_back(std::move(l));
    }
    return out;
}

// Example: two entries give "2 lines of the order were not copied:" followed by each entry on its
// own line.
std::string NotCopiedLinesMessage(const std::vector<std::string>& lines) {
    if (lines.empty()) return {};
    std::string text = std::to_string(lines.size()) +
                       (lines.size() == 1 ? " line of the order was" : " lines of the order were") +
                       " not copied:";
    for (const std::string& l : lines) text += "\n" + l;
    return text;
}

}  // namespace rules::documents
