#pragma once

#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "windows/EditorCommon.h"

namespace reference {

// The users of the shop's programs and their rights: the list (passwords are
// never shown), narrowed to the holders of one right or searched by name, the
// save of one user, and the copy of the whole user table into a year
// database. Administrators only: the window can make anyone an administrator.
class frmUser : public EditorWindow {
    Q_OBJECT
  public:
    explicit frmUser(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void ResetForm();
    void UserGrid_DblClick();
    void btnSave_Click();
    // The year copy.
    void btnRefresh_Click();
    void btnClose_Click() { Unload(); }
    void UserName_KeyStroke(int& keyCode, int shift);

    // A right box ticked narrows the list to the holders of that right;
    // cleared, the list shows every user again.
    void Accounts_FilterOn();
    void Admin_FilterOn();
    void BarCode_FilterOn();
    void Floats_FilterOn();
    void Inventory_FilterOn();
    void Pos_FilterOn();
    void Sale_FilterOn();
    void RightBox_FilterOff();

    // The list's query without its tail.
    static const char* const kListHead;

    ui::Label lblUserId{this, "lblUserId", "User:"};
    ui::TextBox UserId{this, "UserId"};
    ui::Label lblUserName{this, "lblUserName", "Name:"};
    ui::TextBox UserName{this, "UserName"};
    ui::Label lblUserPassword{this, "lblUserPassword", "Password:"};
    ui::TextBox UserPassword{this, "UserPassword"};
    ui::Label lblJoinDate{this, "lblJoinDate", "JoinDate:"};
    ui::DateBox JoinDate{this, "JoinDate"};
    ui::Label lblCounterID{this, "lblCounterID", "Computers"};
    ui::TextBox CounterID{this, "CounterID"};
    ui::Label lblAddress{this, "lblAddress", "Address:"};
    ui::TextBox Address{this, "Address"};
    ui::CheckBox Pos{this, "Pos", "Pos"};
    ui::CheckBox Inventory{this, "Inventory", "Inv"};
    ui::CheckBox Admin{this, "Admin", "Administrator"};
    ui::CheckBox Accounts{this, "Accounts", "Accounts"};
    ui::CheckBox BarCode{this, "BarCode", "BARCODE"};
    ui::CheckBox Sale{this, "Sale", "Sale"};
    ui::CheckBox Floats{this, "Floats", "Floats"};
    ui::Label lblDesignation{this, "lblDesignation", "Designation:"};
    ui::BoundCombo Designation{this, "Designation"};
    ui::TextBox Phones{this, "Phones"};
    ui::DataCombo dbYear{this, "dbYear"};
    ui::CommandButton btnRefresh{this, "btnRefresh", "::"};
    ui::BoundGrid UserGrid{this, "UserGrid"};
    ui::CommandButton btnSave{this, "btnSave", "&Save"};
    ui::CommandButton btnClose{this, "btnClose", "&Close"};
    ui::Adodc adoUser{this, "adoUser"};
    ui::Adodc adoDesignation{this, "adoDesignation"};

  private:
    void FillYears();
    void ShowList(const std::string& tail);
    // The POS box holds 0, 1 or 2 (a half tick).
    int PosValue() const;
    void SetPosValue(int v);
    // Copies every user of the back-office database into the year database.
    void CopyUsersToYear(const std::string& catalog);
};

}  // namespace reference
