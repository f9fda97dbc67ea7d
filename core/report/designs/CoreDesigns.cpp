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
        .StoredQuery("SELECT BARCODE, Description, Price, DepartmentName FROM ItemView "
                     "ORDER BY DepartmentName, Description");
}

}  // namespace

void DeclareCoreDesigns() {
    static const bool declared = [] {
        DeclareDesign("BarCodeReport", BarCodeReport);
        return true;
    }();
    (void)declared;
}

}  // namespace report
