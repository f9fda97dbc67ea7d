#include "day_closing/CounterReport.h"

#include "core/report/Reports.h"
#include "day_closing/SaleReports.h"

namespace day_closing {

namespace {

using namespace report;

// Per counter and shift: cash, cards, credit bills and returns, with the
// day's totals.
void CounterReportDesign(Design& d) {
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("Title", Place::ReportHeader, "Counter Wise Sale Report", Style::Heading)
        .Columns({Txt("Counter", "Counter", 8), Txt("Shift", "Shift", 10), Num("Cash", "Cash"),
                  Num("Cards", "Cards"), Num("CrBills", "Credit Bills"),
                  Num("Returnss", "Returns")})
        .Totals({Sum("Cash"), Sum("Cards"), Sum("CrBills"), Sum("Returnss")}, "Total");
}

}  // namespace

void DeclareDayClosingDesigns(Reports& reports) {
    reports.Declare("CounterReport", CounterReportDesign);
    DeclareSaleSheetDesign(reports);
}

}  // namespace day_closing
