#pragma once
// The customer window: the shop's credit customers and, beside each, the
// voucher account the vouchers debit and credit (rules/Customers.h does the
// work), the customers' identity-card pictures, their balance list and the
// rebuild of the voucher accounts from the customers. One shared window,
// opened by "Transections" > "Customers".
#include <QImage>
#include <string>

#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Controls.h"
#include "rules/Customers.h"
#include "windows/EditorCommon.h"

namespace customer_accounts {

class frmCustomers : public reference::EditorWindow {
    Q_OBJECT
  public:
    explicit frmCustomers(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Activate() override;
    // Close, Esc and the close box: a customer typed or changed and not
    // saved is dropped only when the operator says so (No is the default).
    void Form_Unload(int& cancel) override;
    void ResetForm();
    void btnSave_Click();
    void btnClose_Click() { Unload(); }
    void SupplierGrid_DblClick();
    void NicGrid_DblClick();
    void SupplierName_DblClick();
    void SupplierName_KeyStroke(int& keyCode, int shift);
    void City_KeyStroke(int& keyCode, int shift);
    void Country_KeyStroke(int& keyCode, int shift);
    void Country_GotFocus();
    void btnSuppliers_Click();
    void btnSaveAll_Click();

    // The boxes as the save takes them.
    rules::accounts::CustomerEntry Entry() const;
    // This computer's folder of identity-card pictures ("0" when it has none).
    const std::string& PictureFolder() const { return pictureFolder_; }

    // "Supplier Information"
    ui::Label lblSupplier{this, "lblSupplier", "Customer"};
    ui::TextBox SupplierId{this, "SupplierId"};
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
    ui::Label lblCountry{this, "lblCountry", "Types"};
    ui::BoundCombo Country{this, "Country"};
    ui::Label lblCity{this, "lblCity", "City"};
    ui::BoundCombo City{this, "City"};
    ui::Label lblDate{this, "lblDate", "Date:"};
    ui::DateBox SDate{this, "SDate"};
    ui::Label lblZipCode{this, "lblZipCode", "NIC #"};
    ui::TextBox ZipCode{this, "ZipCode"};
    ui::Label lblCreditLimit{this, "lblCreditLimit", "Credit Limit:"};
    ui::TextBox CreditLimit{this, "CreditLimit"};
    ui::Label lblPaymentBal{this, "lblPaymentBal", "Balance"};
    ui::TextBox PaymentBal{this, "PaymentBal"};
    ui::Label lblEMail{this, "lblEMail", "EMail"};
    ui::TextBox EMail{this, "EMail"};
    ui::Label lblWebSite{this, "lblWebSite", "Web Site:"};
    ui::TextBox WebSite{this, "WebSite"};
    ui::Label lblCrTime{this, "lblCrTime", "Cr.Time"};
    ui::TextBox fpText1{this, "fpText1"};
    // The picked customer's totals, and two lists nothing reads; never shown.
    ui::TextBox Dr{this, "Dr"};
    ui::TextBox Cr{this, "Cr"};
    ui::BoundCombo PartyTypes{this, "PartyTypes"};
    ui::BoundCombo MainHeads{this, "MainHeads"};
    // The identity card: the "-2.jpg" side above, the "-1.jpg" side below.
    ui::Label Picture1{this, "Picture1"};
    ui::Label Picture2{this, "Picture2"};

    ui::CommandButton btnSave{this, "btnSave", "&Save"};
    ui::CommandButton btnClose{this, "btnClose", "&Close"};
    ui::CommandButton btnDelete{this, "btnDelete", "&Delete"};  // does nothing

    ui::TabControl CustomerTab{this, "CustomerTab"};
    ui::BoundGrid SupplierGrid{this, "SupplierGrid"};
    ui::BoundGrid NicGrid{this, "NicGrid"};
    ui::Label lblF{this, "lblF", "From code"};
    ui::TextBox txtF{this, "txtF"};
    ui::Label lblT{this, "lblT", "To code"};
    ui::TextBox txtT{this, "txtT"};
    ui::CommandButton btnSuppliers{this, "btnSuppliers", "Supplier List"};
    ui::CommandButton btnSaveAll{this, "btnSaveAll", "SaveAll"};

    ui::Adodc AdoSupplier{this, "AdoSupplier"};
    ui::Adodc adoCity{this, "adoCity"};
    ui::Adodc adoCountry{this, "adoCountry"};
    ui::Adodc adoNic{this, "adoNic"};
    ui::Adodc adoPartyTypes{this, "adoPartyTypes"};
    ui::Adodc adoHead{this, "adoHead"};

  private:
    void BuildLayout();
    void ReadPictureFolder();
    // Paints a picture file into a picture box, stretched to the box; false
    // when the file cannot be loaded.
    bool ShowNicPicture(const std::string& file, ui::Label& box);
    // The boxes as one text, to tell whether they still hold what the
    // reset or the pick left in them.
    std::string EntryText() const;
    void KeepEntry() { keptEntry_ = EntryText(); }
    reference::EditorList list_;
    std::string pictureFolder_ = "0";
    std::string keptEntry_;
    // The picked customer as the window read it when it was picked.
    rules::records::Snapshot picked_;
    // A code typed over the boxes that names a stored customer the window
    // did not pick: the operator is asked (default No), naming the
    // customer, before the save replaces it. False: nothing is to be saved.
    bool MayReplaceTyped(rules::accounts::CustomerEntry& e);
};

}  // namespace customer_accounts
