#include "core/report/Reports.h"

namespace report {

namespace {

// The list of the shop's items with their barcodes, department by
// department. The program hands it no data: it reads the live items itself.
void BarCodeReport(Design& d) {
    TextObject printed;
    printed.name = "PrintDate";
    printed.place = Place::PageHeader;
    printed.align = Align::Right;
    printed.style = Style::Small;
    printed.prefix = "Printed ";
    printed.datePattern = "d mmmm yyyy";

    d.Text("Title", Place::ReportHeader, "Bar Code List", Style::Title)
        .Text(std::move(printed))
        .Columns({Txt("BARCODE", "Bar Code", 16), Txt("Description", "Description", 40),
                  Num("Price", "Price", 12)})
        .GroupBy(By("DepartmentName", "Department: ", {Count("ItemCount", "Items")}, ""))
        .Totals({Count("TotalItems", "Items")}, "All Departments")
        .StoredQuery(
            "SELECT BARCODE, Description, Price, DepartmentName FROM ItemView "
            "ORDER BY DepartmentName, Description");
}

// The department purchase-sale margin sheet: one line per department group
// and sale-report position, with what was bought, held and sold against the
// cost the departments' target margins allow. The schema comparison tool
// shows it over a table the operator names; the purchase reports over their
// margin work table.
void MarginReport(Design& d) {
    Column margin = Num("PerDay", "Margin %", 11);
    d.Text("ShopName", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Department Wise Purchase - Sale Margin Report",
              Style::Title)
        .Text("DateRange", Place::PageHeader)
        .Columns({Txt("DepartmentName", "Department", 22), Num("CashSale", "Purchase"),
                  Num("CreditSale", "Opening"), Num("ReturnSale", "Closing"),
                  Num("CrBiills", "Sale"), Num("TNetSale", "Target Cost"), margin})
        .GroupBy(By("Types", "Position ",
                    {Sum("CashSale", "TypeCashSale"), Sum("CreditSale", "TypeCreditSale"),
                     Sum("ReturnSale", "TypeReturnSale"), Sum("CrBiills", "TypeCrBiills"),
                     Sum("TNetSale", "TypeTNetSale")},
                    "Total", Order::Original))
        .Totals({Sum("CashSale"), Sum("CreditSale"), Sum("ReturnSale"), Sum("CrBiills"),
                 Sum("TNetSale")});
    d.SuppressSection("GroupHeader1");
}

// The month's goods-received lines of the items received at or below cost,
// item by item (the order and floor windows' "Price-Duplicates").
void GrnErrors(Design& d) {
    d.Text("Title", Place::ReportHeader, "Goods Received At or Below Cost", Style::Title)
        .Text("Legend", Place::PageHeader,
              "Every receipt of the month of the items received at a sale price not above cost",
              Style::Small)
        .Columns({Txt("Description", "Description", 30), Txt("UserName", "User", 12),
                  Day("GrnDate", "Date", "dd/mm/yyyy", 11), Txt("Grnno", "Grn No", 10),
                  Txt("SupplierName", "Party", 22), Num("AcceptQty", "Qty", 9, 3),
                  Num("FreeQty", "Free", 7, 3), Num("Cost", "Cost", 11, 2),
                  Num("Price", "Sale", 11, 2), Num("total", "Total", 13, 2)})
        .GroupBy(
            By("BarCode", "Bar Code: ", {Sum("AcceptQty"), Sum("total")}, "Item", Order::Original))
        .Totals({Sum("total")})
        .Landscape();
}

}  // namespace

void DeclareCoreDesigns(Reports& reports) {
    reports.Declare("BarCodeReport", BarCodeReport);
    reports.Declare("MarginReport", MarginReport);
    reports.Declare("GrnErrors", GrnErrors);
}

}  // namespace report
