#include "core/DocumentReport.h"

#include "core/report/Reports.h"

namespace core {

namespace {

// A document's lines with the shop, the document's number and supplier, and
// the results of the document check under them.
void PoReport(report::Design& d) {
    using namespace report;
    TextObject number;
    number.name = "PoNo";
    number.place = Place::ReportHeader;
    number.prefix = "Order No. ";
    TextObject errors;
    errors.name = "Errors";
    errors.place = Place::ReportFooter;
    errors.align = Align::Left;
    errors.prefix = "Check: ";
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("ShopAddress", Place::ReportHeader)
        .Text("ShopPhone", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Purchase Order", Style::Heading)
        .Text(std::move(number))
        // The bar code's room holds a 13-digit code whole on a portrait page.
        .Columns({Txt("R", "No", 5), Txt("Barcode", "Bar Code", 19),
                  Txt("Description", "Description", 25), Txt("P", "Pack", 14),
                  Num("Qty", "Qty", 9, 3), Num("FreeQty", "Free", 7, 3), Num("Cost", "Cost", 10),
                  Num("Price", "Sale", 10), Num("Total", "Amount", 12)})
        .GroupBy(By("SupplierName", "Supplier: ", {Sum("Qty"), Sum("FreeQty"), Sum("Total")},
                    "Total", Order::Original))
        .Text(std::move(errors));
}

}  // namespace

void DeclareDocumentDesigns(report::Reports& reports) {
    reports.Declare("PoReport", PoReport);
}

}  // namespace core
