#pragma once

namespace report {
class Reports;
}

namespace items {

// Declares the item catalogue's report designs: the bill-line listings
// AllBillReport and AllBillReportClear, ItemPurchaseReport and ItemReports.
void DeclareItemDesigns(report::Reports& reports);

}  // namespace items
