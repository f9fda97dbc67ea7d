#include "core/ItemHistory.h"

#include <exception>
#include <memory>
#include <string>

#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"

namespace core {

namespace {

void Tell(Session& s, const std::string& text) {
    ui::Prompt& p = s.prompt ? *s.prompt : ui::DesktopPrompt();
    p.Message(text, ui::Buttons::Ok, ui::Icon::Information);
}

// The report-showing sequence with each step's failure named: the design is
// made, the query runs into SharedRs, the report goes to the viewer.
bool Show(Session& s, const std::string& what, const std::string& designName,
          const std::string& query, const std::vector<std::string>& shown,
          const report::ShowOptions& options) {
    std::shared_ptr<report::Design> design;
    try {
        if (!s.reports) throw std::runtime_error("the program has no report window");
        design = s.reports->New(designName);
        design->DiscardSavedData();
        for (const std::string& object : shown) design->Suppress(object, false);
    } catch (const std::exception& e) {
        Tell(s, what + " cannot be shown: the report design " + designName + " failed (" +
                    e.what() + ").");
        return false;
    }
    try {
        s.SqlText = query;
        s.SharedRs = MainConnectionOf(s).Execute(query);
    } catch (const std::exception& e) {
        Tell(s, what + " cannot be shown: its query failed (" + std::string(e.what()) + ").");
        return false;
    }
    try {
        report::ShowReport(s, design, s.SharedRs, {{"ShopName", s.ShopName}}, options);
    } catch (const report::DesignError& e) {
        Tell(s, what + " cannot be shown: the report design " + designName + " failed (" +
                    e.what() + ").");
        return false;
    } catch (const std::exception& e) {
        Tell(s,
             what + " cannot be shown: the report window failed (" + std::string(e.what()) + ").");
        return false;
    }
    return true;
}

}  // namespace

bool ShowItemSaleHistory(Session& s, int kind, long long barcode) {
    const std::string b = sql::NumberLiteral(static_cast<double>(barcode));
    const std::string query =
        "Select * from BillReport WHERE BILLNo IS NOT NULL   and barcode=" + b +
        " and Types>=0 and types<=5  Order by Counterid,BillDate,Types,BillNo,BillTime,UserName ";
    return Show(s, "The sale history of item " + b,
                kind == 2 ? "AllBillReport" : "AllBillReportClear", query, {"Discounts"}, {});
}

bool ShowItemPurchaseHistory(Session& s, long long barcode) {
    const std::string b = sql::NumberLiteral(static_cast<double>(barcode));
    report::ShowOptions o;
    o.zoom = 125;
    return Show(
        s, "The goods received of item " + b, "ItemPurchaseReport",
        "SELECT * from PurchaseReport where types=1 and barcode =" + b + " Order by GrnDate,Grnno ",
        {}, o);
}

}  // namespace core
