/*
 * Declares the branch editor: controls are members built with the window as parent, and the
 * constructor wires their events to the handlers of the matching names. The company combo is bound
 * to adoCompanyID, while AdoBranch feeds the grid through list_.
 */
#pragma once

#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "windows/EditorCommon.h"

namespace reference {

// The branches of the companies listed in Company.
class frmBranch : public EditorWindow {
    Q_OBJECT
  public:
    explicit frmBranch(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void ResetForm();
    void btnSave_Click();
    void btnDelete_Click();
    void btnClose_Click() { Unload(); }
    void BranchName_Change();
    void BranchName_KeyPress(int& keyAscii);
    void GridBranch_DblClick();

    ui::Label lblBranch{this, "lblBranch", "Branch:"};
    ui::TextBox BranchId{this, "BranchId"};
    ui::Label lblBranchName{this, "lblBranchName", "Name:"};
    ui::TextBox BranchName{this, "BranchName"};
    ui::Label lblNickName{this, "lblNickName", "NickName:"};
    ui::TextBox NickName{this, "NickName"};
    ui::Label lblAddress{this, "lblAddress", "Address:"};
    ui::TextBox Address{this, "Address"};
    ui::Label lblPhone{this, "lblPhone", "Phones:"};
    ui::TextBox PHONE{this, "PHONE"};
    ui::Label lblMobile{this, "lblMobile", "Mobile:"};
    ui::TextBox Mobile{this, "Mobile"};
    ui::Label lblFax{this, "lblFax", "Faxes:"};
    ui::TextBox FAX{this, "FAX"};
    ui::Label lblEMail{this, "lblEMail", "EMail:"};
    ui::TextBox EMail{this, "EMail"};
    ui::Label lblContactPerson{this, "lblContactPerson", "ContactPerson:"};
    ui::TextBox ContactPerson{this, "ContactPerson"};
    ui::Label lblCompany{this, "lblCompany", "Company:"};
    // Bound to adoCompanyID; ChosenKey and ComboKey read its CompanyID for the checks and the
    // insert.
    ui::BoundCombo CompanyId{this, "CompanyId"};
    ui::Label lblActive{this, "lblActive", "Active:"};
    // Rows Yes and No; its text is written to Branch.Active as it stands.
    ui::DataCombo Active{this, "Active"};
    ui::CommandButton btnSave{this, "btnSave", "&Save"};
    ui::CommandButton btnClose{this, "btnClose", "&Close"};
    ui::CommandButton btnDelete{this, "btnDelete", "&Delete"};
    ui::BoundGrid GridBranch{this, "GridBranch"};
    // The grid's data control; list_ sets its query.
    ui::Adodc AdoBranch{this, "AdoBranch"};
    ui::Adodc adoCompanyID{this, "adoCompanyID"};

  private:
    // Declared after AdoBranch, which the constructor hands it, so that the control exists before
    // list_ is built.
    EditorList list_;
};

}  // namespace reference
