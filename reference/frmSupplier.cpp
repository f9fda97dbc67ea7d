/*
 * Runs the supplier master window. The constructor lays out fifteen labelled fields, the buttons
 * and the grid, then wires keys and clicks to the handlers. Form_Load points the supplier, city
 * and country data controls at their tables, ties the text boxes to their Supplier columns and
 * clears the form. F4 in the name box narrows the grid, F5 lists every supplier, and a
 * double-click copies the picked row into the boxes. Save checks the boxes and replaces or inserts
 * the row through SaveEdited. list_ runs the grid queries and remembers the last one, so a refused
 * pick can read the list again.
 */
#include "reference/frmSupplier.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/WindowRoutines.h"
#include "reference/LookupKeys.h"

namespace reference {

namespace {
// The unfiltered list, used at load, by F5, and by a refused pick when list_ has run nothing yet.
const char* const kAllSuppliers = " Select * from Supplier order by SupplierName";
}

// list_ is given AdoSupplier, the same data control the grid reads (see SetDataSource below).
frmSupplier::frmSupplier(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(AdoSupplier) {
    // Named in the Window menu and on its messages as its frame names it,
    // apart from the customer window.
    SetCaption("Supplier Information");
    auto* outer = new QVBoxLayout(this);
    auto* Frame1 = new QGroupBox("Supplier Information", this);
    Frame1->setObjectName("Frame1");
    FrameRows rows(Frame1);
    // Each call hands one label and its box to FrameRows; extra is an optional third widget, left
    // null for every row here.
    auto line = [&](ui::Label& label, QWidget& box, QWidget* extra = nullptr) {
        rows.Add(label, box, extra);
    };
    line(lblSupplier, SupplierId);
    line(lblSupplierName, SupplierName);
    line(lblContactPerson, ContactPerson);
    line(lblAddress, Address);
    line(lblPhone, PHONE);
    line(lblMobile, Mobile);
    line(lblFax, FAX);
    line(lblCountry, Country);
    line(lblCity, City);
    line(lblDate, SDate);
    line(lblZipCode, ZipCode);
    line(lblCreditLimit, CreditLimit);
    line(lblPaymentBal, PaymentBal);
    line(lblEMail, EMail);
    line(lblWebSite, WebSite);
    outer->addWidget(Frame1);
    outer->addWidget(ButtonFrame(this, {&btnSave, &btnClose, &btnDelete}));
    outer->addWidget(&SupplierGrid);
    resize(760, 640);

    TabOrder({&SupplierId, &SupplierName, &ContactPerson, &Address, &PHONE, &Mobile, &FAX, &Country,
              &City, &SDate, &ZipCode, &CreditLimit, &PaymentBal, &EMail, &WebSite, &btnSave,
              &btnClose, &btnDelete, &SupplierGrid});
    // The code box holds the next code already: the typing starts at the name.
    SetFirstFocus(&SupplierName);
    SupplierGrid.SetDataSource(&AdoSupplier);
    // The list's columns: the supplier's name first, then the others as the
    // operator knows them; the account-head column holds only "-".
    const std::vector<std::string> shown = {
        "SupplierName", "SupplierID", "ContactPerson", "Address",   "Phone",       "Mobile",
        "Fax",          "Country",    "City",          "SDate",     "CreditLimit", "PaymentBal",
        "ZipCode",      "Email",      "WebSite",       "PartyName", "STypes"};
    // The grid gets every column, MainHeads included, and MainHeads is then hidden; SetColumnOrder
    // is given only the shown ones, so the name leads.
    std::vector<std::string> designed = shown;
    designed.push_back("MainHeads");
    SupplierGrid.SetColumns(designed);
    SupplierGrid.SetColumnVisible(SupplierGrid.ColumnAt("MainHeads"), false);
    SupplierGrid.SetColumnOrder(shown);
    Country.SetDataSource(&adoCountry);
    City.SetDataSource(&adoCity);
    // The key handlers receive the key code by reference and the shift state; the handlers here
    // read only the code.
    SupplierName.KeyStroke = [this](int& k, int s) { SupplierName_KeyStroke(k, s); };
    City.KeyStroke = [this](int& k, int s) { City_KeyStroke(k, s); };
    Country.KeyStroke = [this](int& k, int s) { Country_KeyStroke(k, s); };
    SupplierGrid.DblClick = [this] { SupplierGrid_DblClick(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnDelete.Click = [this] { btnDelete_Click(); };
    WireClose(btnClose, true);
}

// The data controls get their connections before their queries; ResetForm comes last, so the boxes
// start empty and the controls run the queries just set.
void frmSupplier::Form_Load() {
    ui::MoveFormToOrigin(*this);
    core::SetAdodcConnections(*this, Session());
    AdoSupplier.SetRecordSource(kAllSuppliers);
    adoCity.SetRecordSource(" Select City From city Order by City ");
    adoCountry.SetRecordSource(" Select Country from Country Order by Country ");
    // The nine text boxes are paired with their Supplier columns. The code, date, number and combo
    // fields are not in the list.
    LimitToColumns("Supplier", {{&SupplierName, "SupplierName"},
                                {&ContactPerson, "ContactPerson"},
                                {&Address, "Address"},
                                {&PHONE, "Phone"},
                                {&Mobile, "Mobile"},
                                {&FAX, "Fax"},
                                {&ZipCode, "ZipCode"},
                                {&EMail, "Email"},
                                {&WebSite, "WebSite"}});
    ResetForm();
}

// ClearForm empties the boxes. The two combos also lose their values through ClearValues before
// the data controls read again.
void frmSupplier::ResetForm() {
    ui::ClearForm(*this);
    City.ClearValues();
    Country.ClearValues();
    // Each data control reruns its current query: a list narrowed by F4 stays.
    ui::RefreshAdodcs(*this);
}

// F4 keeps the narrowed statement in the session's SqlText as well as running it: typing "ab"
// gives "Select * from Supplier Where " plus the Contains condition for "ab", then the order. F5
// shows every supplier; other keys pass through unchanged.
void frmSupplier::SupplierName_KeyStroke(int& keyCode, int) {
    if (keyCode == ui::kKeyF4) {
        Session().SqlText = "Select * from Supplier Where " +
                            Contains("SupplierName", SupplierName.Text()) +
                            " Order by SupplierName";
        list_.Run(Session().SqlText);
    } else if (keyCode == ui::kKeyF5) {
        list_.Run(kAllSuppliers);
    }
}

void frmSupplier::City_KeyStroke(int& keyCode, int) {
    LookupComboKeyStroke(LookupCombo::City, City, *this, keyCode);
}

void frmSupplier::Country_KeyStroke(int& keyCode, int) {
    LookupComboKeyStroke(LookupCombo::Country, Country, *this, keyCode);
}

// With no rows nothing happens. For supplier 12, TakePicked is given "Supplier 12", the table and
// "SupplierID=12"; when it refuses, the boxes keep what they held.
void frmSupplier::SupplierGrid_DblClick() {
    if (SupplierGrid.Rows() == 0) return;
    const ui::DataGrid& g = SupplierGrid;
    if (!TakePicked("Supplier " + RowNumber(g, "SupplierID"), "Supplier",
                    "SupplierID=" + RowNumber(g, "SupplierID"), g)) {
        // The list read again as it was last read.
        const std::string last = list_.LastSql();
        list_.Run(last.empty() ? std::string(kAllSuppliers) : last);
        return;
    }
    // The code and the payment balance are read with RowNumber; every other box takes the row's
    // text with RowText.
    SupplierId.SetText(RowNumber(g, "SupplierID"));
    SupplierName.SetText(RowText(g, "SupplierName"));
    Address.SetText(RowText(g, "Address"));
    PHONE.SetText(RowText(g, "Phone"));
    Mobile.SetText(RowText(g, "Mobile"));
    FAX.SetText(RowText(g, "Fax"));
    EMail.SetText(RowText(g, "Email"));
    WebSite.SetText(RowText(g, "WebSite"));
    ZipCode.SetText(RowText(g, "ZipCode"));
    ContactPerson.SetText(RowText(g, "ContactPerson"));
    City.SetText(RowText(g, "City"));
    Country.SetText(RowText(g, "Country"));
    PaymentBal.SetText(RowNumber(g, "PaymentBal"));
    CreditLimit.SetText(RowText(g, "CreditLimit"));
    // The list holds the date as the database returned it.
    if (const QDate d = core::StoredDate(sql::Value(RowText(g, "SDate"))); d.isValid())
        SDate.SetValue(d);
}

// The checks run in order and the first failure stops the save: a name, a whole-number code,
// credit limit and balance fitting their columns, CodeAboveZero, then the typed dates. Only then
// is the row written.
void frmSupplier::btnSave_Click() {
    const std::string name = sql::TrimBlanksAndTabs(SupplierName.Text());
    if (!RequiredFilled({{&SupplierName, name, "Enter the supplier's name."}})) return;
    if (!WholeNumbersOnly({{&SupplierId, "Supplier"}}) ||
        !NumbersFit("Supplier", {{&CreditLimit, "Credit Limit", "CreditLimit"},
                                 {&PaymentBal, "Payment Bal", "PaymentBal"}}))
        return;
    if (!CodeAboveZero({&SupplierId, "Supplier"})) return;
    if (TypedDatesRefused()) return;
    // Trims a box and quotes it with QuoteN for the insert.
    auto n = [](const ui::TextBox& box) { return sql::QuoteN(sql::TrimBlanksAndTabs(box.Text())); };
    // (A database the set-up script has not reached has no such column.)
    const bool hasTypes = HasColumn(Main(), "Supplier", "STypes");
    // An empty code box is a new supplier, numbered inside the save.
    const std::string typed = sql::TrimBlanksAndTabs(SupplierId.Text());
    // The callback gets the key as SQL text, typed or numbered by the save, and returns the delete
    // and insert that replace the row. A typed " 12 " becomes NumberText("12"), so the delete is
    // "delete from Supplier where SupplierId=12".
    const RowSaved saved = SaveEdited(
        {"Supplier", "SupplierId", "", "Supplier"},
        typed.empty() ? std::string() : NumberText(typed), "", [&](const std::string& key) {
            // The supplier's type is set by other parts of the program; it stays.
            RowSave save = Replacing("Supplier", "SupplierID=" + key);
            if (hasTypes) save.keep = {"STypes"};
            save.deleteSql = "delete from Supplier where SupplierId=" + key;
            // MainHeads and PartyName are always written as "-". The credit limit and balance go
            // in bare through NumberText, and the date through SqlDateLiteral.
            save.insertSql =
                std::string(" INSERT INTO Supplier ") +
                "(MainHeads, PartyName,SupplierID, SupplierName, ContactPerson, Address, "
                "Phone, Mobile, Fax, Country, City, "
                "SDate, CreditLimit, PaymentBal, ZipCode, Email, WebSite) " +
                " VALUES (N'-',N'-'," + key + "," + sql::Quote(name) + "," + n(ContactPerson) +
                "," + n(Address) + "," + n(PHONE) + "," + n(Mobile) + "," + n(FAX) + "," +
                sql::QuoteN(sql::TrimBlanksAndTabs(Country.Text())) + "," +
                sql::QuoteN(sql::TrimBlanksAndTabs(City.Text())) + "," +
                core::SqlDateLiteral(SDate.Value()) + "," + NumberText(CreditLimit.Text()) + "," +
                NumberText(PaymentBal.Text()) + "," + n(ZipCode) + "," + n(EMail) + "," +
                n(WebSite) + ")";
            return save;
        });
    // A declined save returns before TellSaved, so no report is shown for it.
    if (saved.declined) return;
    TellSaved(saved);
    // Nothing saved: the typing stays for the operator to mend.
    if (!saved.saved) return;
    // The pick taken at the double-click is dropped only once the row is saved; the form then
    // clears for the next supplier.
    DropPicked();
    ResetForm();
}

}  // namespace reference

#include "moc_frmSupplier.cpp"
