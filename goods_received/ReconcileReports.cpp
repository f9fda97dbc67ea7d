#include "goods_received/ReconcileReports.h"

#include "core/report/Reports.h"

namespace goods_received {

namespace {

using namespace report;

std::vector<Column> MixColumns() {
    return {Day("GrnDate", "Date"), Txt("SupplierName", "Supplier", 34), Txt("BookNo", "Book", 9),
            Num("Total", "Amount", 14, 0), Txt("ACIT", "Source", 7)};
}

// The notes ("-") and the accounts credits ("--") of each book number one
// under the other, with what is left between them.
void ACITGrnReport(Design& d) {
    d.Text("Title", Place::ReportHeader, "Goods Received and Accounts", Style::Title)
        .Text("Legend", Place::PageHeader, "-, IT  goods received      --, AC  accounts",
              Style::Small)
        .Columns(MixColumns())
        .GroupBy(By("BookNo", "Book No: ", {Sum("Total")}, "Difference", Order::Original))
        .Totals({Sum("Total")}, "Difference");
}

// The same rows supplier by supplier.
void ACITGrnPartWise(Design& d) {
    d.Text("Title", Place::ReportHeader, "Goods Received and Accounts, Party Wise", Style::Title)
        .Text("Legend", Place::PageHeader, "-, IT  goods received      --, AC  accounts",
              Style::Small)
        .Columns(MixColumns())
        .GroupBy(By("SupplierName", "Party: ", {Sum("Total")}, "Difference", Order::Original))
        .Totals({Sum("Total")}, "Difference");
}

}  // namespace

void DeclareReconcileDesigns(Reports& reports) {
    reports.Declare("ACITGrnReport", ACITGrnReport);
    reports.Declare("ACITGrnPartWise", ACITGrnPartWise);
}

}  // namespace goods_received
