#include "goods_received/CheckFramePanel.h"

#include <QGridLayout>
#include <atomic>
#include <memory>

#include "core/Connections.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/ShowReport.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/RunWatch.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "rules/NoteFinders.h"

namespace goods_received {

CheckFramePanel::CheckFramePanel(core::SessionWindow& window, QGroupBox& frame,
                                 QWidget& labelParent, std::function<int()> documentType,
                                 ui::Adodc& purchaseList)
    : CheckFrame(frame),
      lblCheck(&labelParent, "lblCheck"),
      FChkGrn(&frame, "FChkGrn"),
      tChkGrn(&frame, "tChkGrn"),
      chkError(&frame, "chkError", "chkErrors"),
      chkOne(&frame, "chkOne", "One Grns"),
      chkSupplier(&frame, "chkSupplier", "Suppliers"),
      chkAll(&frame, "chkAll", "All"),
      btnGrnDiff(&frame, "btnGrnDiff"),
      btnSupplierwise(&frame, "btnSupplierwise"),
      window_(window),
      documentType_(std::move(documentType)),
      purchaseList_(purchaseList) {
    CheckFrame.setObjectName("CheckFrame");
    lblCheck.SetCaption("    .");
    lblCheck.setToolTip("    .");
    btnGrnDiff.SetCaption("GrnReport");
    btnSupplierwise.SetCaption("SupplierWise");
    auto* grid = new QGridLayout(&frame);
    grid->addWidget(&FChkGrn, 0, 0);
    grid->addWidget(&tChkGrn, 0, 1);
    grid->addWidget(&chkError, 1, 0);
    grid->addWidget(&chkOne, 1, 1);
    grid->addWidget(&chkSupplier, 2, 0);
    grid->addWidget(&chkAll, 2, 1);
    grid->addWidget(&btnGrnDiff, 3, 0);
    grid->addWidget(&btnSupplierwise, 3, 1);
    grid->setColumnStretch(2, 1);
    CheckFrame.hide();

    lblCheck.DblClick = [this] { lblCheck_DblClick(); };
    btnGrnDiff.Click = [this] { btnGrnDiff_Click(); };
    btnSupplierwise.Click = [this] { btnSupplierwise_Click(); };
    FChkGrn.DateChosen = [this] { FChkGrn_DateChosen(); };
    tChkGrn.DateChosen = [this] { tChkGrn_DateChosen(); };
    Clear();
}

void CheckFramePanel::Clear() {
    FChkGrn.SetToday();
    tChkGrn.SetToday();
}

void CheckFramePanel::lblCheck_DblClick() {
    CheckFrame.show();
}

rules::goods_received::ReconcileList CheckFramePanel::ChosenList() const {
    if (chkError.Value()) return rules::goods_received::ReconcileList::Unbalanced;
    if (chkOne.Value()) return rules::goods_received::ReconcileList::Once;
    if (chkSupplier.Value()) return rules::goods_received::ReconcileList::SupplierOnce;
    if (chkAll.Value()) return rules::goods_received::ReconcileList::All;
    return rules::goods_received::ReconcileList::None;
}

void CheckFramePanel::btnGrnDiff_Click() {
    Run(rules::goods_received::ReconcileLayout::ByBookNumber);
}

void CheckFramePanel::btnSupplierwise_Click() {
    Run(rules::goods_received::ReconcileLayout::BySupplier);
}

void CheckFramePanel::Run(rules::goods_received::ReconcileLayout layout) {
    namespace gr = rules::goods_received;
    const gr::ReconcileList list = ChosenList();
    if (list == gr::ReconcileList::None) {
        window_.Prompt().Message("Choose the list to show: chkErrors, One Grns, Suppliers or All.",
                                 ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    core::Session& s = window_.Session();
    const QDate from = FChkGrn.Value(), to = tChkGrn.Value();
    s.SqlText = gr::ReconcileNotesQuery(gr::ReconcileRange(from, to));
    // The accounts database is another file, opened for this run. Where it
    // gives a reader of its own, its entries are read off the window's
    // thread at the start of the fill, on that reader (used and closed by
    // the fill alone); otherwise they are read here. Then, off the window's
    // thread with the report window's bar and Cancel, MixInvoice is filled
    // and its list read in a copy of a connection of its own, and the run's
    // rows are written into the shop's table in one transaction by that
    // connection (one that may write it) before the list is handed over:
    // what reads the table afterwards reads what this run did. A stopped or
    // failed run writes nothing.
    auto accounts = std::make_shared<gr::ReconcileAccounts>();
    auto accountsReader = std::make_shared<std::unique_ptr<sql::Connection>>();
    {
        ui::BusyCursor busy;
        const bool ran = core::RunWithAccounts(s, [&](sql::Connection&, sql::Connection& acc) {
            *accountsReader = acc.NewReader();
            if (!*accountsReader) *accounts = gr::ReadReconcileAccounts(acc, from, to, layout);
        });
        if (!ran) return;
    }
    const std::string shopName = s.ShopName;
    // Once the list is in: SharedRs gets it; an empty list is said instead
    // of a sheet.
    auto shown = [&s, from, to](const sql::Recordset& rows) {
        s.SharedRs = rows;
        if (rows.RecordCount() > 0) return true;
        ui::Prompt& prompt = s.prompt ? *s.prompt : ui::DesktopPrompt();
        prompt.Message("No goods-received note and no accounts entry from " +
                           core::FormatDate(from, 1) + " to " + core::FormatDate(to, 1) +
                           ": the list has nothing to show.",
                       ui::Buttons::Ok, ui::Icon::Information);
        return false;
    };
    ui::BusyCursor busy;
    std::shared_ptr<report::Design> design =
        s.reports ? s.reports->New(gr::ReconcileDesign(layout)) : nullptr;
    report::ShowRequest request;
    request.design = design;
    request.options.bringToFront = false;
    request.options.keepQuery = false;
    std::shared_ptr<report::RowsRead> read;
    auto kept = std::make_shared<std::atomic<bool>>(false);
    if (design)
        read = report::StartFillingRows(
            core::MainConnectionOf(s),
            [accounts, accountsReader, from, to, layout, shopName, list, kept](
                sql::Connection& c, const sql::RunWatch& watch) {
                if (std::unique_ptr<sql::Connection> reader = std::move(*accountsReader))
                    *accounts = gr::ReadReconcileAccounts(*reader, from, to, layout, watch);
                gr::ReconcileOutcome r = gr::ReconcileRows(c, *accounts, shopName, list, watch);
                gr::KeepReconcile(c, r.table, watch);
                *kept = true;
                return std::move(r.rows);
            },
            *design, true);
    if (!read) {
        // No connection of its own to be had (a server database, or the
        // program's connection inside a transaction), or no report window:
        // the run on the program's connection, here (the accounts entries
        // too, where they were left to the fill).
        if (std::unique_ptr<sql::Connection> reader = std::move(*accountsReader))
            *accounts = gr::ReadReconcileAccounts(*reader, from, to, layout);
        const gr::ReconcileOutcome r =
            gr::RefillReconcile(core::MainConnectionOf(s), *accounts, shopName, list);
        if (!shown(r.rows) || !design) return;
        request.rows = r.rows;
        report::Show(s, std::move(request));
        return;
    }
    if (read->Done()) {
        const sql::Recordset rows = *read->Rows();
        if (!shown(rows)) return;
        request.rows = rows;
        report::Show(s, std::move(request));
        return;
    }
    request.read = std::move(read);
    request.accept = shown;
    request.options.keepRows = true;
    report::Show(s, std::move(request));
    // A Cancel once MixInvoice holds the run's rows (the list still being
    // laid out) says so.
    if (report::frmPrint* viewer = s.reports ? s.reports->OpenViewer() : nullptr)
        viewer->CRV->WhenCancelled(s.reports->WhileAlive([&s, kept] {
            if (!kept->load()) return;
            ui::Prompt& prompt = s.prompt ? *s.prompt : ui::DesktopPrompt();
            prompt.Message(
                "MixInvoice holds this run's rows: they were written before the list "
                "was cancelled; the list was not shown.",
                ui::Buttons::Ok, ui::Icon::Information);
        }));
}

void CheckFramePanel::FChkGrn_DateChosen() {
    purchaseList_.SetRecordSource(
        rules::goods_received::CheckMonthQuery(documentType_(), FChkGrn.Value()));
    purchaseList_.Refresh();
}

void CheckFramePanel::tChkGrn_DateChosen() {
    purchaseList_.SetRecordSource(
        rules::goods_received::CheckRangeQuery(documentType_(), FChkGrn.Value(), tChkGrn.Value()));
    purchaseList_.Refresh();
}

}  // namespace goods_received
