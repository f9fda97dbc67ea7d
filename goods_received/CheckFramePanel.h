#pragma once
// The hidden panel of the goods-received window's "Margins" tab: the check
// dates (whose own date handlers fill the purchase list) and the comparison
// of the notes with the accounts program's vouchers. A double-click on the
// label lblCheck shows it.
#include <QGroupBox>
#include <functional>

#include "core/ui/Adodc.h"
#include "core/ui/Controls.h"
#include "rules/AccountsReconciliation.h"

namespace core {
class SessionWindow;
}

namespace goods_received {

class CheckFramePanel {
  public:
    // The panel's controls go into `frame` (hidden until lblCheck is
    // double-clicked), lblCheck onto `labelParent`; `documentType` is the
    // window's type and `purchaseList` the data control of its purchase list.
    CheckFramePanel(core::SessionWindow& window, QGroupBox& frame, QWidget& labelParent,
                    std::function<int()> documentType, ui::Adodc& purchaseList);

    QGroupBox& CheckFrame;
    ui::Label lblCheck;
    ui::DateBox FChkGrn;
    ui::DateBox tChkGrn;
    ui::OptionButton chkError;
    ui::OptionButton chkOne;
    ui::OptionButton chkSupplier;
    ui::OptionButton chkAll;
    ui::CommandButton btnGrnDiff;
    ui::CommandButton btnSupplierwise;

    void lblCheck_DblClick();
    void btnGrnDiff_Click();
    void btnSupplierwise_Click();
    void FChkGrn_DateChosen();
    void tChkGrn_DateChosen();
    // New: both check dates today.
    void Clear();

    // The chosen option's list; None when no option is chosen.
    rules::goods_received::ReconcileList ChosenList() const;

  private:
    void Run(rules::goods_received::ReconcileLayout layout);

    core::SessionWindow& window_;
    std::function<int()> documentType_;
    ui::Adodc& purchaseList_;
};

}  // namespace goods_received
