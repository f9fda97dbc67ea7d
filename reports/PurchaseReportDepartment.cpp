// The department reports of the purchase report window and its percentage
// what-if. Not built yet: each says so when it is asked for.

#include "reports/PurchaseReportDepartment.h"

#include "core/ui/Prompt.h"
#include "reports/frmPurchaseReportDetail.h"

namespace reports {

namespace {

PurchaseReport NotBuilt(const char* what) {
    PurchaseReport r;
    r.refusal = std::string(what) + " is not built yet.";
    return r;
}

}  // namespace

PurchaseReport DepartmentPurchaseSale(sql::Connection&, const PurchaseReportBoxes&,
                                      PurchaseFilters&) {
    return NotBuilt("The department wise purchase and sale report");
}

PurchaseReport DepartmentProfit(sql::Connection&, const PurchaseReportBoxes&, PurchaseFilters&) {
    return NotBuilt("The profit report");
}

PurchaseReport DepartmentMargin(sql::Connection&, const PurchaseReportBoxes&, PurchaseFilters&) {
    return NotBuilt("The margin report");
}

void frmPurchaseReportDetail::ShowDepartmentPurchaseSale() {
    Present("The department wise purchase and sale report", DepartmentPurchaseSale);
}

void frmPurchaseReportDetail::ShowDepartmentProfit() {
    Present("The profit report", DepartmentProfit);
}

void frmPurchaseReportDetail::ShowMarginReport() {
    Present("The margin report", DepartmentMargin);
}

void frmPurchaseReportDetail::Command1_Click() {
    Prompt().Message("The cost calculator is not built yet.", ui::Buttons::Ok,
                     ui::Icon::Information, Caption());
}

void frmPurchaseReportDetail::btnPercents_Click() {
    Prompt().Message("The percentage calculation is not built yet.", ui::Buttons::Ok,
                     ui::Icon::Information, Caption());
}

void frmPurchaseReportDetail::btnPercentReport_Click() {
    Prompt().Message("The percentage report is not built yet.", ui::Buttons::Ok,
                     ui::Icon::Information, Caption());
}

void frmPurchaseReportDetail::Percent(double& /*sale*/, double& /*margin*/, double& result) {
    result = 0;
}

}  // namespace reports
