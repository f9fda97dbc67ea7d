// The order window's party-bill comparison ("::" beside the order number)
// and its below-cost list ("Price-Duplicates" on the "Sale Stock" page).
#include <QPointer>
#include <exception>
#include <memory>

#include "core/Connections.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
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
    // The supplier's accounts entries are read here (the accounts database
    // is opened for this run); MixInvoice is filled and read on a connection
    // of its own off the window's thread, with the report window's bar and
    // Cancel, and its rows written into the shop's table once they are in.
    auto accounts = std::make_shared<rules::stock::PartyAccounts>();
    try {
        ui::BusyCursor busy;
        s.SqlText = rules::stock::PartyNotesQuery(supplier);
        const bool ran = core::RunWithAccounts(s, [&](sql::Connection&, sql::Connection& acc) {
            *accounts = rules::stock::ReadPartyAccounts(acc, supplier);
        });
        if (!ran || accounts->supplier.empty()) return;
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    QPointer<frmPurchaseOrder> window(this);
    // Once the rows are in: the shop's table gets them; none is said.
    auto keep = [&s, window, supplier](const sql::Recordset& rows) {
        ui::Prompt& prompt = s.prompt ? *s.prompt : ui::DesktopPrompt();
        const std::string caption = window ? window->Caption() : std::string();
        try {
            rules::stock::KeepPartyBills(core::MainConnectionOf(s), rows);
        } catch (const std::exception& e) {
            prompt.Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, caption);
            return false;
        }
        if (rows.RecordCount() == 0) {
            prompt.Message(supplier +
                               " has no goods-received note and no bill in the accounts: the "
                               "comparison has nothing to list.",
                           ui::Buttons::Ok, ui::Icon::Information, caption);
            return false;
        }
        return true;
    };
    try {
        ui::BusyCursor busy;
        std::shared_ptr<report::Design> design =
            s.reports ? s.reports->New("ACITGrnReport") : nullptr;
        // The report window gets the comparison where it is: it is not
        // brought forward, and the operator stays on the order.
        report::ShowRequest request;
        request.design = design;
        request.options.bringToFront = false;
        request.options.keepQuery = false;
        std::shared_ptr<report::RowsRead> read;
        if (design)
            read = report::StartFillingRows(
                core::MainConnectionOf(s),
                [accounts](sql::Connection& c, const sql::RunWatch& watch) {
                    return rules::stock::PartyBillsRows(c, *accounts, watch).rows;
                },
                *design);
        if (!read || read->Done()) {
            const sql::Recordset rows =
                read ? *read->Rows()
                     : rules::stock::PartyBillsRows(core::MainConnectionOf(s), *accounts, {}).rows;
            s.SharedRs = rows;
            if (!keep(rows) || !design) return;
            request.rows = rows;
        } else {
            request.read = std::move(read);
            request.accept = keep;
            request.options.keepRows = true;
        }
        report::Show(s, std::move(request));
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
