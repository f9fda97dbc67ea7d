/*
 * Declares the department editor: controls are members built with the window as parent, and the
 * constructor wires each control event to the handler of the matching name.
 */
#pragma once

#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "windows/EditorCommon.h"

namespace reference {

// The shop's departments: code, name, position in the sale reports and
// department discount. A save closes the window.
class FrmDepartment : public EditorWindow {
    Q_OBJECT
  public:
    explicit FrmDepartment(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void btnNew_Click();
    void btnSave_Click();
    void btnClose_Click() { Unload(); }
    void btnDelete_Click() {}
    void btnPrint_Click() {}
    void Command1_Click();
    void Description_Change();
    void Description_KeyPress(int& keyAscii);
    void GrdDepartment_DblClick();
    void FillBranchList();

    ui::Label lblDepartment{this, "lblDepartment", "Department:"};
    ui::TextBox DepartmentId{this, "DepartmentId"};
    ui::Label lblName{this, "lblName", "Name:"};
    ui::TextBox Description{this, "Description"};
    ui::Label lblTypes{this, "lblTypes", "Sale Report Position"};
    ui::TextBox types{this, "types"};
    ui::Label lblDiscount{this, "lblDiscount", "Discount"};
    ui::TextBox DDiscount{this, "DDiscount"};
    ui::Label lblPercent{this, "lblPercent", "%"};
    // Hidden; holds the picked row's stored margin so that the insert writes it back.
    ui::TextBox Margin{this, "Margin"};
    // Hidden; filled by AddStatusRows with two rows.
    ui::DataCombo Status{this, "Status"};
    // Hidden; refilled by FillBranchList on load and on New.
    ui::DataCombo BranchID{this, "BranchID"};
    ui::BoundGrid GrdDepartment{this, "GrdDepartment"};
    ui::Adodc adoDepartment{this, "adoDepartment"};
    ui::CommandButton btnNew{this, "btnNew", "&New"};
    ui::CommandButton btnSave{this, "btnSave", "&Save"};
    ui::CommandButton btnPrint{this, "btnPrint", "&Print"};
    ui::CommandButton btnClose{this, "btnClose", "&Close"};
    ui::CommandButton btnDelete{this, "btnDelete", "&Delete"};
    ui::CommandButton Command1{this, "Command1", "Command1"};

  private:
    void AddStatusRows();
    // Declared after adoDepartment, which the constructor hands it, so that the control exists
    // before list_ is built.
    EditorList list_;
};

}  // namespace reference
