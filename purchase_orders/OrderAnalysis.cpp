// The order window's party-bill comparison ("::" beside the order number)
// and its below-cost list ("Price-Duplicates" on the "Sale Stock" page).
#include <exception>

#include "core/Connections.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "rules/PartyBills.h"
#include "windows/DocumentCheckWindow.h"

namespace purchase_orders {

void frmPurchaseOrder::btnPartyPurchase_Click() {
    // A blank supplier box runs nothing; the operator is told what to choose.
    const std::string supplier = sql::TrimBlanks(SupplierID.Text());
    if (supplier.empty()) {
        Prompt().Message(
            "Choose a supplier first: \"::\" compares one supplier's notes with "
            "the bills its accounts hold.",
            ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    auto& s = Session();
    try {
        ui::BusyCursor busy;
        s.SqlText = rules::stock::PartyNotesQuery(supplier);
        rules::stock::PartyBillsOutcome r;
        const bool ran =
            core::RunWithAccounts(s, [&](sql::Connection& main, sql::Connection& accounts) {
                r = rules::stock::ReconcilePartyBillsOn(main, accounts, supplier);
            });
        if (!ran || r.state != rules::stock::PartyBillsOutcome::State::Done) return;
        s.SharedRs = r.rows;
        if (r.rows.RecordCount() == 0) {
            Prompt().Message(supplier +
                                 " has no goods-received note and no bill in the accounts: the "
                                 "comparison has nothing to list.",
                             ui::Buttons::Ok, ui::Icon::Information, Caption());
            return;
        }
        if (!s.reports) return;
        // The report window gets the comparison where it is: it is not
        // brought forward, and the operator stays on the order.
        report::ShowOptions o;
        o.bringToFront = false;
        o.keepQuery = false;
        report::ShowReport(s, s.reports->New("ACITGrnReport"), r.rows, {}, o);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmPurchaseOrder::cmdPriceDup_Click() {
    core::DocumentCheckControls v{PurchaseTab, PriceGrid, DuplicateGrid, UanDuplicate,
                                  txtError,    adoItem,   Prompt(),      Caption()};
    core::ShowBelowCostGrnLines(Session(), v, PoDate.Value(), txtuser.Text());
}

}  // namespace purchase_orders
