/*
 * Declares the supplier master window: a labelled box for each supplier field, with combos for
 * city and country and a date box for the date, plus the Save, Close and Delete buttons and the
 * supplier grid. Three data controls feed the grid and the two combos. The key and click handlers
 * are public members; list_, which runs the grid's queries, is private.
 */
#pragma once

#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "windows/EditorCommon.h"

namespace reference {

// The supplier master.
class frmSupplier : public EditorWindow {
    Q_OBJECT
  public:
    explicit frmSupplier(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    // Clears the boxes and both combos and reruns every data control's current query; called at
    // load and after a successful save.
    void ResetForm();
    void btnSave_Click();
    void btnDelete_Click() {}
    void btnClose_Click() { Unload(); }
    // shift is passed by the key hooks but the definitions read only keyCode.
    void SupplierName_KeyStroke(int& keyCode, int shift);
    void City_KeyStroke(int& keyCode, int shift);
    void Country_KeyStroke(int& keyCode, int shift);
    void SupplierGrid_DblClick();

    ui::Label lblSupplier{this, "lblSupplier", "Supplier:"};
    ui::TextBox SupplierId{this, "SupplierId"};
    ui::Label lblSupplierName{this, "lblSupplierName", "Name:"};
    ui::TextBox SupplierName{this, "SupplierName"};
    ui::Label lblContactPerson{this, "lblContactPerson", "Contact Person:"};
    ui::TextBox ContactPerson{this, "ContactPerson"};
    ui::Label lblAddress{this, "lblAddress", "Address:"};
    ui::TextBox Address{this, "Address"};
    ui::Label lblPhone{this, "lblPhone", "Phones:"};
    ui::TextBox PHONE{this, "PHONE"};
    ui::Label lblMobile{this, "lblMobile", "Mobile:"};
    ui::TextBox Mobile{this, "Mobile"};
    ui::Label lblFax{this, "lblFax", "Faxes:"};
    ui::TextBox FAX{this, "FAX"};
    ui::Label lblCountry{this, "lblCountry", "Country"};
    ui::BoundCombo Country{this, "Country"};
    ui::Label lblCity{this, "lblCity", "City"};
    ui::BoundCombo City{this, "City"};
    ui::Label lblDate{this, "lblDate", "Date:"};
    ui::DateBox SDate{this, "SDate"};
    ui::Label lblZipCode{this, "lblZipCode", "ZipCode"};
    ui::TextBox ZipCode{this, "ZipCode"};
    ui::Label lblCreditLimit{this, "lblCreditLimit", "Credit Limit:"};
    ui::TextBox CreditLimit{this, "CreditLimit"};
    ui::Label lblPaymentBal{this, "lblPaymentBal", "Payment Bal"};
    ui::TextBox PaymentBal{this, "PaymentBal"};
    ui::Label lblEMail{this, "lblEMail", "EMail:"};
    ui::TextBox EMail{this, "EMail"};
    ui::Label lblWebSite{this, "lblWebSite", "Web Site:"};
    ui::TextBox WebSite{this, "WebSite"};
    ui::CommandButton btnSave{this, "btnSave", "&Save"};
    ui::CommandButton btnClose{this, "btnClose", "&Close"};
    ui::CommandButton btnDelete{this, "btnDelete", "&Delete"};
    // Reads AdoSupplier; its MainHeads column is hidden.
    ui::BoundGrid SupplierGrid{this, "SupplierGrid"};
    // Source of the grid, whose query list_ and Form_Load set; adoCountry and adoCity fill the two
    // combos.
    ui::Adodc AdoSupplier{this, "AdoSupplier"};
    ui::Adodc adoCountry{this, "adoCountry"};
    ui::Adodc adoCity{this, "adoCity"};

  private:
    // Runs the F4, F5 and reread queries on AdoSupplier and keeps the last one for LastSql.
    EditorList list_;
};

}  // namespace reference
