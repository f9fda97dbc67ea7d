// The department purchase-versus-sale sheet.

#include "reports/DepartmentDesigns.h"

#include "core/report/Reports.h"

namespace reports {

namespace {

using namespace report;

// One line per department (or department group) and sale-report position:
// the purchases, the opening and closing stock, the cost of goods, the sale,
// the profit and the margin in percent of the cost. Its short form leaves
// out the stock and cost columns and the profit, and the stock heading.
void DepartmentNetPurchaseRpt(Design& d) {
    Column margin = Num("PerDay", "Margin %", 10);
    d.Text("ShopName", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Department Wise Purchase - Sale Report", Style::Title)
        .Text("DateRange", Place::PageHeader)
        .Text("StockHeading", Place::PageHeader,
              "Opening is last month's closing stock; closing stock counts negative.", Style::Small)
        .Columns({Txt("DepartmentName", "Department", 22), Num("CashSale", "Purchase"),
                  Num("CreditSale", "Opening"), Num("ReturnSale", "Closing"),
                  Num("TNetSale", "Cost"), Num("CrBiills", "Sale"), Num("NetSale", "Profit"),
                  margin})
        .AddBand({"OpeningBand", "Stock", {"CreditSale"}})
        .AddBand({"ClosingBand", "Stock", {"ReturnSale"}})
        .AddBand({"CostBand", "Goods", {"TNetSale"}})
        .AddBand({"ProfitBand", "Gross", {"NetSale"}})
        .GroupBy(By("Types", "Position ",
                    {Sum("CashSale", "TypeCashSale"), Sum("CreditSale", "TypeCreditSale"),
                     Sum("ReturnSale", "TypeReturnSale"), Sum("TNetSale", "TypeTNetSale"),
                     Sum("CrBiills", "TypeCrBiills"), Sum("NetSale", "TypeNetSale")},
                    "Total", Order::Original))
        .Totals({Sum("CashSale"), Sum("CreditSale"), Sum("ReturnSale"), Sum("TNetSale"),
                 Sum("CrBiills"), Sum("NetSale")});
    d.SuppressSection("GroupHeader1");
}

}  // namespace

void DeclareDepartmentDesigns(Reports& reports) {
    reports.Declare("DepartmentNetPurchaseRpt", DepartmentNetPurchaseRpt);
}

}  // namespace reports
