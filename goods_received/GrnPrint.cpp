/*
 * Defines the PurchaseReport design and prints one goods-received note through it. PrintQuery
 * chooses which rows of the PurchaseReport view are printed, and SerialOf and NoteTotals turn the
 * note's Purchase header into the texts the design shows. PrintNote ties these together in a
 * core::ReportRun: its fill reads the header and then streams the lines, and its done callback
 * either rejects the run with a reason or adds the number and total texts. The reason travels
 * through a shared Why that records whether PrintNote has already returned, which decides whether
 * the reason is returned or passed to `later`.
 */
#include "goods_received/GrnPrint.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/DocumentReport.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"
#include "core/ui/BusyCursor.h"
#include "rules/GrnSave.h"

namespace goods_received {

namespace {

using namespace report;

// The goods-received note as printed: the lines under the supplier, with the
// quantities, costs and amounts totalled.
void PurchaseReportDesign(Design& d) {
    // The note's number heads the report as "GRN No: " followed by its serial, which done
    // supplies.
    TextObject grn;
    grn.name = "GrnNo";
    grn.style = Style::Heading;
    grn.prefix = "GRN No: ";
    TextObject po;
    po.name = "PoNo";
    po.prefix = "PO No: ";
    // The shop's name, address and phone come from the session texts that PrintNote sets.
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

// Declared under the same name that PrintNote's run asks for.
void DeclareGoodsReceivedDesigns(Reports& reports) {
    reports.Declare("PurchaseReport", PurchaseReportDesign);
}

std::string PrintQuery(int type, long long number, bool byBarcode, bool belowCost,
                       bool duplicates) {
    const std::string N = std::to_string(number);
    const std::string T = std::to_string(type);
    // Checked first, so it wins over duplicates and byBarcode. It keeps every line of any barcode
    // that has at least one line with Price - Cost <= 0, including that item's lines above cost.
    if (belowCost)
        return " Select * from  PurchaseReport Where BarCode in ( SELECT  BarCode  FROM "
               "PurchaseReport  WHERE GrnNo = " +
               N + " AND types=" + T + " AND (Price - Cost <= 0) ) and GrnNo=" + N +
               "  and types=" + T + " order by Description ";
    // Keeps the barcodes that appear on more than one line. The grouping is by BarCode and
    // Description together, so one barcode under two descriptions does not count as a duplicate.
    if (duplicates)
        return " Select * from  PurchaseReport Where BarCode in ( SELECT BarCode FROM "
               "PurchaseReport WHERE GrnNo = " +
               N + " AND Types = " + T +
               "   GROUP BY BarCode, Description   HAVING      (COUNT(BarCode) > 1) ) and GrnNo=" +
               N + "  and types=" + T + " order by Description ";
    // With no filter, the note's lines are printed in line order R, or by barcode when asked.
    return " Select * from  PurchaseReport Where GrnNo=" + N + "  and types=" + T +
           (byBarcode ? " order by BarCode " : " order by R ");
}

std::string SerialOf(long long number, long long supplierId) {
    const std::string n = std::to_string(number);
    const std::string id = std::to_string(supplierId);
    // Strips the supplier id only when it is positive and is a true prefix of a longer number. For
    // example, 4000012 with supplier 4 leaves "000012", which prints as 12, while 12 with supplier
    // 4, or any number with supplier 0, prints whole.
    if (supplierId <= 0 || n.size() <= id.size() || n.compare(0, id.size(), id) != 0) return n;
    return sql::FormatNumber(sql::LeadingNumber(n.substr(id.size())));
}

// Gst and Less are read only where the row has those columns. A null NetTotal leaves the net at
// its default for DocumentTotals to work out.
report::TextValues NoteTotals(const sql::Recordset& note) {
    core::SavedTotals t;
    t.date = note.Field("GrnDate");
    t.total = note.Number("Total");
    t.discount = note.Number("Discount");
    // the sales tax and the deduction another station may have saved with it
    if (note.FieldIndex("Gst") >= 0) t.taxPercent = note.Number("Gst");
    if (note.FieldIndex("Less") >= 0) t.deduction = note.Number("Less");
    if (!note.IsNull("NetTotal")) t.net = note.Number("NetTotal");
    return core::DocumentTotals(t);
}

std::string PrintNote(core::Session& s, const PrintRequest& r,
                      std::function<void(const std::string&)> later) {
    ui::BusyCursor busy;
    const std::string N = std::to_string(r.number);
    const std::string T = std::to_string(r.type);
    const std::string word = rules::goods_received::NoteWord(r.type);
    const std::string query = PrintQuery(r.type, r.number, r.byBarcode, r.belowCost, r.duplicates);
    core::ReportRun run;
    run.what = "The " + word + " " + N;
    run.design = "PurchaseReport";
    run.zoom = 95;
    run.keepQuery = false;
    run.texts = {
        {"ShopName", s.ShopName}, {"ShopAddress", s.ShopAddress}, {"ShopPhone", s.ShopPhone}};
    if (!r.fileNo.empty()) run.texts.push_back({"FileNo", " File No-> " + r.fileNo});
    if (!r.billNo.empty()) run.texts.push_back({"BillNo", " Bill No-> " + r.billNo});
    // The numbers and totals come from the note's header, read with its lines.
    run.textsOfRows = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    // Written by the worker, read here once the lines are in.
    auto note = std::make_shared<sql::Recordset>();
    // Why nothing was printed: returned when known before this returns, else
    // told through `later`.
    struct Why {
        // Set only after RunReport returns. A done that runs before that stores its reason in
        // text, and one that runs later hands it to `later`.
        bool returned = false;
        std::string text;
    };
    auto why = std::make_shared<Why>();
    // The header is read before the lines. Each w.Check lets a Cancel stop the run before the next
    // query starts.
    run.fill = [N, T, query, note](sql::Connection& c, const sql::RunWatch& w) {
        w.Check();
        *note = c.Execute("Select * from Purchase Where Types=" + T + " and GrnNo=" + N);
        // No such note: its empty header is what is read.
        if (note->Eof()) return *note;
        w.Check();
        // counted for the bar and packed as they come, every field kept;
        // a stop is seen between rows
        const std::unique_ptr<sql::RowStream> rows = c.Stream(query);
        return sql::Recordset::Packed(*rows, {}, w.rows, w.stop);
    };
    run.done = [&s, r, N, word, query, note, why, later = std::move(later),
                texts = run.textsOfRows](const sql::Recordset& lines) {
        std::string nothing;
        // A missing header is reported first. Otherwise the message for an empty result depends on
        // which filter the query used.
        if (note->Eof()) {
            nothing = "There is no saved " + word + " " + N + ": nothing was printed.";
        } else {
            // SqlText is set for any saved note, even one with no line to print.
            s.SqlText = query;
            if (lines.RecordCount() == 0)
                nothing = r.belowCost ? "No line of " + word + " " + N +
                                            " is at or below cost: nothing was printed."
                          : r.duplicates ? "No item is on two lines of " + word + " " + N +
                                               ": nothing was printed."
                                         : rules::goods_received::NoteWord(r.type, true) + " " + N +
                                               " has no line: nothing was printed.";
        }
        // Even when nothing is printed, SharedRs gets the empty lines, and returning false keeps
        // the report from being shown.
        if (!nothing.empty()) {
            s.SharedRs = lines;
            if (!why->returned)
                why->text = nothing;
            else if (later)
                later(nothing);
            return false;
        }
        // Both numbers are printed with the note's supplier id stripped off the front.
        const long long supplier = static_cast<long long>(note->Number("SupplierId"));
        const long long order = static_cast<long long>(note->Number("PoNO"));
        texts->push_back({"GrnNo", SerialOf(r.number, supplier)});
        texts->push_back({"PoNo", SerialOf(order, supplier)});
        for (auto& t : NoteTotals(*note)) texts->push_back(std::move(t));
        *note = sql::Recordset();
        return true;
    };
    core::RunReport(s, run);
    // Marks the return point: any reason found from here on can only reach the caller through
    // `later`.
    why->returned = true;
    return why->text;
}

}  // namespace goods_received
