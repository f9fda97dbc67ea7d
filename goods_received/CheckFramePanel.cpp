#include "goods_received/CheckFramePanel.h"

#include <QGridLayout>

#include "core/Connections.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/ui/Program.h"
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
    const rules::goods_received::ReconcileList list = ChosenList();
    if (list == rules::goods_received::ReconcileList::None) {
        window_.Prompt().Message("Choose the list to show: chkErrors, One Grns, Suppliers or All.",
                                 ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    core::Session& s = window_.Session();
    ui::BusyCursor busy;
    const QDate from = FChkGrn.Value(), to = tChkGrn.Value();
    s.SqlText =
        rules::goods_received::ReconcileNotesQuery(rules::goods_received::ReconcileRange(from, to));
    rules::goods_received::ReconcileOutcome r;
    const bool ran = core::RunWithAccounts(s, [&](sql::Connection& main,
                                                  sql::Connection& accounts) {
        r = rules::goods_received::ReconcileOn(main, accounts, s.ShopName, from, to, layout, list);
    });
    if (!ran || r.state != rules::goods_received::ReconcileOutcome::State::Done) return;
    s.SharedRs = r.rows;
    if (r.rows.RecordCount() == 0) {
        window_.Prompt().Message("No goods-received note and no accounts entry from " +
                                     core::FormatDate(from, 1) + " to " + core::FormatDate(to, 1) +
                                     ": the list has nothing to show.",
                                 ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    if (!s.reports) return;
    report::ShowOptions o;
    o.bringToFront = false;
    o.keepQuery = false;
    report::ShowReport(s, s.reports->New(ReconcileDesign(layout)), s.SharedRs, {}, o);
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
