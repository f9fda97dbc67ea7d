#pragma once

namespace report {
class Reports;
}

namespace reports {

// Declares the sales reports' designs: SummrySalesRpt, the item summaries
// of the bill report window, which the order window's reports find by name.
void DeclareReportDesigns(report::Reports& reports);

// Declares the purchase report window's designs: the goods-received listings
// (PurchaseMasterReport, SupplierWisePurchaseReport,
// CrossSupplierWisePurchaseReport, DepartmentWiseReport, the shared
// PurchaseDetailReport2), the day-by-department cross report CrossWeekReport
// (one shared instance, which the day-closing window's day-wise sale cross
// report shows too) and the shared MartBackeryDiffrence.
void DeclarePurchaseDesigns(report::Reports& reports);

}  // namespace reports
