#include "purchase_orders/OrderPrint.h"

#include <stdexcept>

#include "core/DocumentReport.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "rules/DocumentLines.h"
#include "windows/EntryLines.h"

namespace purchase_orders {

namespace {}  // namespace

std::string PrintedOrderNumber(const std::string& number, long long supplierId) {
    const size_t k = supplierId != 0 ? std::to_string(supplierId).size() : 0;
    const std::string serial =
        sql::TrimWhite(number).size() > k ? sql::TrimWhite(number).substr(k) : std::string();
    return std::to_string(static_cast<long long>(sql::LeadingNumber(serial)));
}

void frmPurchaseOrder::BtnPrint_Click() {
    auto& s = Session();
    const std::string typed = sql::TrimWhite(PoNo.Text());
    const double n = sql::LeadingNumber(typed);
    if (n <= 0) {
        Prompt().Message("No order is chosen.", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const std::string no = std::to_string(static_cast<long long>(n));
    if (chkAuto.Value() == 1) cmdCheck_Click();
    ui::BusyCursor busy;
    const std::string order = chkRow.Value() == 1 ? " Order by Barcode " : " Order by R ";
    // The lines' totals as the window works them out.
    s.SharedRs = rules::documents::WithLineTotals(core::MainConnectionOf(s).Execute(
        " Select * from PoReport Where not  Cost*Qty=0 and   types=" + std::to_string(docType_) +
        " and PoNo=" + no + order));
    // Nothing printable: say so, rather than leave the operator waiting for
    // a report that never comes.
    if (s.SharedRs.Eof()) {
        Prompt().Message("Order " + no +
                             " has nothing to print: it has no line with both a cost and a "
                             "quantity.",
                         ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    if (!s.reports) throw std::runtime_error("The report designs are not loaded.");
    auto design = s.reports->New("PoReport");
    report::ShowOptions options;
    options.zoom = 95;
    const std::string printed =
        docType_ == kPurchaseOrder ? PrintedOrderNumber(no, ChosenSupplierId()) : no;
    report::TextValues texts = {{"ShopName", s.ShopName},
                                {"ShopAddress", s.ShopAddress},
                                {"ShopPhone", s.ShopPhone},
                                {"PoNo", "Order No. " + printed},
                                {"Errors", sql::TrimWhite(txtError.Text())}};
    // The order's date, discount and net as saved under its lines.
    if (const auto saved = core::OrderTotals(core::MainConnectionOf(s), docType_,
                                             static_cast<long long>(n), s.SharedRs))
        for (auto& t : core::DocumentTotals(*saved)) texts.push_back(std::move(t));
    report::ShowReport(s, design, s.SharedRs, texts, options);
}

}  // namespace purchase_orders
