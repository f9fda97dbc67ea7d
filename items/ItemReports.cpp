// The report designs of the item catalogue.

#include "items/ItemReports.h"

#include <string>

#include "core/report/Reports.h"

namespace items {

namespace {

using namespace report;

// A listing of bill lines, counter by counter, with the line discounts under
// a band that the bill report window hides unless asked for them.
void BillLines(Design& d, const std::string& title) {
    Column discountPercent = Num("iDiscount", "%", 7);
    discountPercent.blankZero = true;
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("Title", Place::ReportHeader, title, Style::Heading)
        .Text("DateRange", Place::PageHeader)
        .Columns({Day("BillDate", "Date"), Txt("BILLNo", "Bill", 7), Txt("UserName", "User", 12),
                  Txt("BarCode", "Bar Code", 14), Txt("Description", "Description", 30),
                  Num("Qty", "Qty", 9, 3), Num("Price", "Price", 10), Num("Total", "Amount", 12),
                  discountPercent, Num("Discount", "Amount", 10), Num("gTotal", "Net", 12)})
        .AddBand({"Discounts", "Discount", {"iDiscount", "Discount"}})
        .GroupBy(By("CounterID",
                    "Counter: ", {Sum("Qty"), Sum("Total"), Sum("Discount"), Sum("gTotal")},
                    "Counter Total", Order::Original))
        .Totals({Sum("Qty"), Sum("Total"), Sum("Discount"), Sum("gTotal")}, "Grand Total")
        .Landscape();
}

// Both listings print posted bills (BillReport) wherever the program shows
// them, save the bill report window's listings of the bills cleared at the
// counters, which give their own title.
void AllBillReport(Design& d) {
    BillLines(d, "Bill Detail Report");
}

void AllBillReportClear(Design& d) {
    BillLines(d, "Bill Detail Report");
}

// One item's goods-received lines, oldest first. A handful of rows, read
// after the run by their barcode (SharedRs), so they keep every field.
void ItemPurchaseReport(Design& d) {
    d.HoldEveryField();
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("Title", Place::ReportHeader, "Item Purchase History", Style::Heading)
        .Columns({Day("GrnDate", "Date"), Txt("GrnNo", "GRN", 7), Txt("G", "Book", 7),
                  Txt("SupplierName", "Supplier", 24), Txt("BillNo", "Bill", 9),
                  Txt("Packing", "Pack", 6), Num("Qty", "Qty", 9, 3), Num("FreeQty", "Free", 7, 3),
                  Num("Cost", "Cost", 10), Num("NetCost", "Net Cost", 10), Num("Price", "Sale", 10),
                  Num("Total", "Amount", 12)})
        .GroupBy(By("Description", "Item: ", {Sum("Qty"), Sum("FreeQty"), Sum("Total")}, "Total",
                    Order::Original))
        .Totals({Sum("Qty"), Sum("FreeQty"), Sum("Total")}, "Grand Total");
}

// A list of items; a site names the four columns through their heading
// text fields. The items' purchased and sold quantities print only where a
// site shows them (the order window's stock lists, which refresh them first).
void ItemReports(Design& d) {
    // The day the quantities were read, and what they leave out: printed
    // where a site shows them (the stock lists).
    TextObject printed;
    printed.name = "PrintDate";
    printed.datePattern = "dd/mm/yyyy";
    printed.prefix = "Date: ";
    printed.hidden = true;
    TextObject note;
    note.name = "StockNote";
    note.style = Style::Small;
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("Title", Place::ReportHeader, "Item List", Style::Heading)
        .Text("ListName", Place::ReportHeader)
        .Text(std::move(printed))
        .Text(std::move(note));
    const char* const fields[] = {"BARCODE", "Description", "COST", "Price"};
    const char* const captions[] = {"BarCode", "Description", "Cost", "Sale"};
    std::vector<Column> cols = {Txt(fields[0], captions[0], 14), Txt(fields[1], captions[1], 40),
                                Num(fields[2], captions[2], 12), Num(fields[3], captions[3], 12)};
    for (int i = 0; i < 4; ++i) {
        TextObject heading;
        heading.name = "Heading" + std::to_string(i + 1);
        heading.place = Place::PageHeader;
        heading.text = captions[i];
        heading.hidden = true;  // printed as its column's caption
        d.Text(std::move(heading));
        cols[static_cast<size_t>(i)].captionText = "Heading" + std::to_string(i + 1);
    }
    cols.push_back(Num("PurchaseQty", "Purchased", 11, 3));
    cols.push_back(Num("SaleQty", "Sold", 11, 3));
    d.Columns(std::move(cols)).Totals({Count("ItemCount", "Items")}, "Total");
    d.Suppress("PurchaseQty");
    d.Suppress("SaleQty");
}

}  // namespace

void DeclareItemDesigns(Reports& reports) {
    reports.Declare("AllBillReport", AllBillReport);
    reports.Declare("AllBillReportClear", AllBillReportClear);
    reports.Declare("ItemPurchaseReport", ItemPurchaseReport);
    reports.Declare("ItemReports", ItemReports);
}

}  // namespace items
