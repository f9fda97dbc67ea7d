#include "purchase_orders/OrderPrint.h"

#include <stdexcept>

#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/ui/BusyCursor.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace purchase_orders {

namespace {

std::string Trim(std::string s) {
    auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

// An order's lines with the shop, the order's number and supplier, and the
// results of the order check under them.
void PoReport(report::Design& d) {
    using namespace report;
    TextObject number;
    number.name = "PoNo";
    number.place = Place::ReportHeader;
    number.prefix = "Order No. ";
    TextObject errors;
    errors.name = "Errors";
    errors.place = Place::ReportFooter;
    errors.align = Align::Left;
    errors.prefix = "Check: ";
    d.Text("ShopName", Place::ReportHeader, {}, Style::Title)
        .Text("ShopAddress", Place::ReportHeader)
        .Text("ShopPhone", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Purchase Order", Style::Heading)
        .Text(std::move(number))
        .Columns({Txt("R", "No", 5), Txt("Barcode", "Bar Code", 14),
                  Txt("Description", "Description", 30), Txt("P", "Pack", 14),
                  Num("Qty", "Qty", 9, 3), Num("FreeQty", "Free", 7, 3), Num("Cost", "Cost", 10),
                  Num("Price", "Sale", 10), Num("Total", "Amount", 12)})
        .GroupBy(By("SupplierName", "Supplier: ", {Sum("Qty"), Sum("FreeQty"), Sum("Total")},
                    "Total", Order::Original))
        .Text(std::move(errors));
}

}  // namespace

void DeclareOrderDesigns(report::Reports& reports) {
    reports.Declare("PoReport", PoReport);
}

std::string PrintedOrderNumber(const std::string& number, long long supplierId) {
    const size_t k = supplierId != 0 ? std::to_string(supplierId).size() : 0;
    const std::string serial = Trim(number).size() > k ? Trim(number).substr(k) : std::string();
    return std::to_string(static_cast<long long>(sql::LeadingNumber(serial)));
}

void frmPurchaseOrder::BtnPrint_Click() {
    auto& s = Session();
    const std::string typed = Trim(PoNo.Text());
    const double n = sql::LeadingNumber(typed);
    if (n <= 0) {
        Prompt().Message("No order is chosen.", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const std::string no = std::to_string(static_cast<long long>(n));
    if (chkAuto.Value() == 1) cmdCheck_Click();
    ui::BusyCursor busy;
    const std::string order = chkRow.Value() == 1 ? " Order by Barcode " : " Order by R ";
    s.SharedRs = core::MainConnectionOf(s).Execute(
        " Select * from PoReport Where not  Cost*Qty=0 and   types=" + std::to_string(type_) +
        " and PoNo=" + no + order);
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
        type_ == kPurchaseOrder ? PrintedOrderNumber(no, ChosenSupplierId()) : no;
    report::ShowReport(s, design, s.SharedRs,
                       {{"ShopName", s.ShopName},
                        {"ShopAddress", s.ShopAddress},
                        {"ShopPhone", s.ShopPhone},
                        {"PoNo", printed},
                        {"Errors", Trim(txtError.Text())}},
                       options);
}

}  // namespace purchase_orders
