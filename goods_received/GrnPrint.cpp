#include "goods_received/GrnPrint.h"

#include "core/DocumentReport.h"
#include "core/Session.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/ui/BusyCursor.h"
#include "rules/GrnSave.h"

namespace goods_received {

namespace {

using namespace report;

// The goods-received note as printed: the lines under the supplier, with the
// quantities, costs and amounts totalled.
void PurchaseReportDesign(Design& d) {
    TextObject grn;
    grn.name = "GrnNo";
    grn.style = Style::Heading;
    grn.prefix = "GRN No: ";
    TextObject po;
    po.name = "PoNo";
    po.prefix = "PO No: ";
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("ShopAddress", Place::ReportHeader)
        .Text("ShopPhone", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Goods Received Note", Style::Heading)
        .Text(std::move(grn))
        .Text(std::move(po));
    // The note's date, and under its lines its total, discount and net as
    // saved: the note's discount is its own, not the lines'.
    core::DocumentTotalsTexts(d);
    d.Text("FileNo", Place::ReportHeader)
        .Text("BillNo", Place::ReportHeader)
        // The bar code's room holds a 13-digit code whole.
        .Columns({Txt("R", "Sr", 4), Txt("BarCode", "Bar Code", 18),
                  Txt("Description", "Description", 26), Txt("Packing", "Pack", 6),
                  Num("Qty", "Qty", 9, 3), Num("FreeQty", "Free", 8, 3),
                  Num("AcceptQty", "Accepted", 9, 3), Num("Cost", "Cost", 10),
                  Num("Price", "Sale", 10), Num("Total", "Amount", 12),
                  Num("Discount", "Line Disc", 9), Num("GTotal", "Line Net", 12)})
        .GroupBy(By("SupplierName", "Supplier: ", {}, "", Order::Original))
        .Totals({Sum("Qty"), Sum("FreeQty"), Sum("AcceptQty"), Sum("Total"), Sum("Discount"),
                 Sum("GTotal")},
                "Lines")
        .Landscape();
}

}  // namespace

void DeclareGoodsReceivedDesigns(Reports& reports) {
    reports.Declare("PurchaseReport", PurchaseReportDesign);
}

std::string PrintQuery(int type, long long number, bool byBarcode, bool belowCost,
                       bool duplicates) {
    const std::string N = std::to_string(number);
    const std::string T = std::to_string(type);
    if (belowCost)
        return " Select * from  PurchaseReport Where BarCode in ( SELECT  BarCode  FROM "
               "PurchaseReport  WHERE GrnNo = " +
               N + " AND types=" + T + " AND (Price - Cost <= 0) ) and GrnNo=" + N +
               "  and types=" + T + " order by Description ";
    if (duplicates)
        return " Select * from  PurchaseReport Where BarCode in ( SELECT BarCode FROM "
               "PurchaseReport WHERE GrnNo = " +
               N + " AND Types = " + T +
               "   GROUP BY BarCode, Description   HAVING      (COUNT(BarCode) > 1) ) and GrnNo=" +
               N + "  and types=" + T + " order by Description ";
    return " Select * from  PurchaseReport Where GrnNo=" + N + "  and types=" + T +
           (byBarcode ? " order by BarCode " : " order by R ");
}

std::string SerialOf(long long number, long long supplierId) {
    const std::string n = std::to_string(number);
    const std::string id = std::to_string(supplierId);
    if (supplierId <= 0 || n.size() <= id.size() || n.compare(0, id.size(), id) != 0) return n;
    return sql::FormatNumber(sql::LeadingNumber(n.substr(id.size())));
}

report::TextValues NoteTotals(const sql::Recordset& note) {
    core::SavedTotals t;
    t.date = note.Field("GrnDate");
    t.total = note.Number("Total");
    t.discount = note.Number("Discount");
    if (!note.IsNull("NetTotal")) t.net = note.Number("NetTotal");
    return core::DocumentTotals(t);
}

std::string PrintNote(core::Session& s, const PrintRequest& r) {
    ui::BusyCursor busy;
    auto& c = *s.MainConnection;
    const std::string N = std::to_string(r.number);
    sql::Recordset note = c.Execute("Select * from Purchase Where Types=" + std::to_string(r.type) +
                                    " and GrnNo=" + N);
    const std::string word = rules::goods_received::NoteWord(r.type);
    if (note.Eof()) return "There is no saved " + word + " " + N + ": nothing was printed.";
    const long long supplier = static_cast<long long>(note.Number("SupplierId"));
    const long long order = static_cast<long long>(note.Number("PoNO"));

    s.SqlText = PrintQuery(r.type, r.number, r.byBarcode, r.belowCost, r.duplicates);
    s.SharedRs = c.Execute(s.SqlText);
    if (s.SharedRs.Eof())
        return r.belowCost
                   ? "No line of " + word + " " + N + " is at or below cost: nothing was printed."
               : r.duplicates
                   ? "No item is on two lines of " + word + " " + N + ": nothing was printed."
                   : rules::goods_received::NoteWord(r.type, true) + " " + N +
                         " has no line: nothing was printed.";
    report::TextValues texts = {{"GrnNo", SerialOf(r.number, supplier)},
                                {"PoNo", SerialOf(order, supplier)},
                                {"ShopName", s.ShopName},
                                {"ShopAddress", s.ShopAddress},
                                {"ShopPhone", s.ShopPhone}};
    for (auto& t : NoteTotals(note)) texts.push_back(std::move(t));
    if (!r.fileNo.empty()) texts.push_back({"FileNo", " File No-> " + r.fileNo});
    if (!r.billNo.empty()) texts.push_back({"BillNo", " Bill No-> " + r.billNo});
    report::ShowOptions o;
    o.zoom = 95;
    report::ShowReport(s, s.reports->New("PurchaseReport"), s.SharedRs, texts, o);
    return {};
}

}  // namespace goods_received
