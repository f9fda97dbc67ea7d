// The report designs of the sales reports.

#include "reports/ReportDesigns.h"

#include "core/report/Reports.h"

namespace reports {

namespace {

using namespace report;

// One line per item, department by department, with the item's quantity and
// its value (sale, profit, purchase or return, as the title says).
void SummrySalesRpt(Design& d) {
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("Title", Place::ReportHeader, {}, Style::Heading)
        .Text("DateRange", Place::PageHeader)
        .Columns({Txt("BarCode", "Bar Code", 15), Txt("Description", "Description", 40),
                  Num("TotalQty", "Qty", 11, 3), Num("TotalPrice", "Amount", 14)})
        .GroupBy(By("DepartmentName", "Department: ", {Sum("TotalQty"), Sum("TotalPrice")}, "Total",
                    Order::Original))
        .Totals({Sum("TotalQty"), Sum("TotalPrice")}, "Grand Total");
}

}  // namespace

void DeclareReportDesigns(Reports& reports) {
    reports.Declare("SummrySalesRpt", SummrySalesRpt);
    DeclarePurchaseDesigns(reports);
}

}  // namespace reports
