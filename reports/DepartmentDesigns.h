#pragma once

namespace report {
class Reports;
}

namespace reports {

// Declares the department purchase-versus-sale sheet DepartmentNetPurchaseRpt
// (reports 3 and 10 of the purchase report window and its percentage
// report). The margin report's design is the core's MarginReport.
void DeclareDepartmentDesigns(report::Reports& reports);

}  // namespace reports
