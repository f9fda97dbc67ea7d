// The report designs of the order window's sale and profit reports.

#include "purchase_orders/OrderDesigns.h"

#include <memory>

#include "core/report/Reports.h"

namespace purchase_orders {

namespace {

using namespace report;

// The sold lines item by item, department by department: printed inside the
// bill profit report, from the same rows.
void SubBillDetailProfit(Design& d) {
    d.Text("Title", Place::ReportHeader, "Item Profit", Style::Heading)
        .Columns({Txt("BarCode", "Bar Code", 14), Txt("Description", "Description", 32),
                  Num("Qty", "Qty", 10, 3), Num("Cost", "Cost", 12), Num("Total", "Sale", 12),
                  Num("Profit", "Profit", 12)})
        .GroupBy(By("DepartmentName", "Department: ",
                    {Sum("Qty"), Sum("Cost"), Sum("Total"), Sum("Profit")}, "Total"))
        .Totals({Sum("Qty"), Sum("Cost"), Sum("Total"), Sum("Profit")}, "Grand Total");
}

// The profit of the period's bill lines: the window hides the line details
// and the group headers, so the main report prints one total line per
// department and the subreport lists the items.
void BillDetailProfit(Design& d) {
    d.Text("Title", Place::ReportHeader, "Bill Detail Report (Profit)", Style::Title)
        .Columns({Day("BillDate", "Date"), Txt("BarCode", "Bar Code", 14),
                  Txt("Description", "Description", 32), Num("Qty", "Qty", 10, 3),
                  Num("Cost", "Cost", 12), Num("Total", "Sale", 12), Num("Profit", "Profit", 12)})
        .GroupBy(By("DepartmentName", "Department: ",
                    {Sum("Qty"), Sum("Cost"), Sum("Total"), Sum("Profit")}, "Department"))
        .Totals({Sum("Qty"), Sum("Cost"), Sum("Total"), Sum("Profit")}, "Grand Total");
    auto sub = std::make_shared<Design>("SubBillDetailProfit");
    SubBillDetailProfit(*sub);
    d.AddSubreport("SubBillDetailProfit", sub);
}

// The profit of the ledger's sales at average prices, department by
// department in report position order.
void DepartmentProfit(Design& d) {
    d.Text("Title", Place::ReportHeader, "Department Profit", Style::Title)
        .Columns({Day("sDate", "Date"), Txt("BarCode", "Bar Code", 14),
                  Txt("Description", "Description", 32), Num("Qty", "Qty", 10, 3),
                  Num("avgSale", "Sale", 12), Num("avgPurchase", "Cost", 12),
                  Num("Profit", "Profit", 12)})
        .GroupBy(By("DepartmentName",
                    "Department: ", {Sum("Qty"), Sum("avgSale"), Sum("avgPurchase"), Sum("Profit")},
                    "Total", Order::Original))
        .Totals({Sum("Qty"), Sum("avgSale"), Sum("avgPurchase"), Sum("Profit")}, "Grand Total");
}

}  // namespace

void DeclareOrderDesigns(Reports& reports) {
    reports.Declare("BillDetailProfit", BillDetailProfit);
    reports.Declare("SubBillDetailProfit", SubBillDetailProfit);
    reports.Declare("DepartmentProfit", DepartmentProfit);
}

}  // namespace purchase_orders
