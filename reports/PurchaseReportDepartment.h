#pragma once
// The department reports of the purchase report window: the purchase-versus-
// sale sheet (report 3), the profit (10) and the margin (9) reports. Each
// takes the back-office connection, the window's boxes and its filter texts
// (which it rebuilds and leaves for the next report), and returns the report
// to show or a refusal, as the listings of rules/PurchaseReports.h do.
#include "rules/PurchaseReports.h"

namespace sql {
class Connection;
}

namespace reports {

rules::reports::PurchaseReport DepartmentPurchaseSale(sql::Connection& main,
                                                      const rules::reports::PurchaseReportBoxes& b,
                                                      rules::reports::PurchaseFilters& f);
rules::reports::PurchaseReport DepartmentProfit(sql::Connection& main,
                                                const rules::reports::PurchaseReportBoxes& b,
                                                rules::reports::PurchaseFilters& f);
rules::reports::PurchaseReport DepartmentMargin(sql::Connection& main,
                                                const rules::reports::PurchaseReportBoxes& b,
                                                rules::reports::PurchaseFilters& f);

}  // namespace reports
