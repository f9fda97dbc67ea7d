#pragma once

namespace report {
class Reports;
}

namespace purchase_orders {

// Declares the report designs of the order window's "Sale Stock" page: the
// bill profit report BillDetailProfit with its subreport SubBillDetailProfit,
// and DepartmentProfit.
void DeclareOrderDesigns(report::Reports& reports);

}  // namespace purchase_orders
