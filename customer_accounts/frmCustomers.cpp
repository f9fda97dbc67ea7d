#include "customer_accounts/frmCustomers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "core/GridDates.h"
#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/ShowReport.h"
#include "core/report/Reports.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"
#include "customer_accounts/ArabicFont.h"
#include "reference/LookupKeys.h"

namespace customer_accounts {

namespace {

using sql::TrimBlanksAndTabs;

// Twips as pixels.
int Twips(int twips) {
    return twips * 96 / 1440;
}

// The customer list's columns in their order, with their captions.
constexpr std::pair<const char*, const char*> kCustomerColumns[] = {
    {"SupplierID", "Custoemr Ac#"},
    {"Country", "Types"},
    {"CreditLimit", "CreditLimit"},
    {"SupplierName", "Customer Name"},
    {"Address", "Address"},
    {"PaymentBal", "PaymentBal"},
    {"Phone", "Phone"},
    {"ZipCode", "NIC #"},
    {"ContactPerson", "ContactPerson"},
    {"Mobile", "Mobile"},
    {"Fax", "Fax"},
    {"City", "City"},
    {"SDate", "SDate"},
    {"Email", "Email"},
    {"WebSite", "WebSite"},
    {"PartyName", "PartyName"},
    {"STypes", "STypes"},
};

}  // namespace

frmCustomers::frmCustomers(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(AdoSupplier) {
    setObjectName(QStringLiteral("frmCustomers"));
    // Named in the Window menu and on its messages as the operator knows
    // it, apart from the supplier editor.
    SetCaption("Customers");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    SupplierName.setFont(ArabicCapableFont(SupplierName.font(), "Jameel Noori Nastaleeq"));
    SupplierGrid.setFont(ArabicCapableFont(SupplierGrid.font()));
    BuildLayout();

    SupplierGrid.SetDataSource(&AdoSupplier);
    std::vector<std::string> columns;
    for (const auto& [name, caption] : kCustomerColumns) columns.push_back(name);
    columns.push_back("MainHeads");
    SupplierGrid.SetColumns(columns);
    for (const auto& [name, caption] : kCustomerColumns)
        SupplierGrid.SetColumnCaption(SupplierGrid.ColumnAt(name), caption);
    SupplierGrid.SetColumnVisible(SupplierGrid.ColumnAt("MainHeads"), false);
    SupplierGrid.SetFixedLayout(true);
    // the list's dates as the screen writes dates: the query brings them stored
    SupplierGrid.InitColumns = [this] { core::ShowStoredDatesOnScreen(SupplierGrid, "SDate"); };
    NicGrid.SetDataSource(&adoNic);
    NicGrid.SetColumns({"SrNo", "Computers", "NicPath", "Deleted"});
    NicGrid.SetFixedLayout(true);
    for (ui::BoundGrid* g : {&SupplierGrid, &NicGrid}) {
        g->SetAllowUpdate(false);
        g->SetAllowAddNew(false);
    }
    Country.SetDataSource(&adoCountry);
    City.SetDataSource(&adoCity);
    PartyTypes.SetDataSource(&adoPartyTypes);
    MainHeads.SetDataSource(&adoHead);

    SupplierName.KeyStroke = [this](int& k, int s) { SupplierName_KeyStroke(k, s); };
    SupplierName.DblClick = [this] { SupplierName_DblClick(); };
    City.KeyStroke = [this](int& k, int s) { City_KeyStroke(k, s); };
    Country.KeyStroke = [this](int& k, int s) { Country_KeyStroke(k, s); };
    Country.GotFocus = [this] { Country_GotFocus(); };
    SupplierGrid.DblClick = [this] { SupplierGrid_DblClick(); };
    NicGrid.DblClick = [this] { NicGrid_DblClick(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnSuppliers.Click = [this] { btnSuppliers_Click(); };
    btnSaveAll.Click = [this] { btnSaveAll_Click(); };
    WireClose(btnClose, true);
    // "&Delete" has no handler: the window never deletes a customer.
    btnDelete.setToolTip("Customers are not deleted here");
    // The payment balance follows the vouchers (debit less credit): the save
    // works it out from the stored totals, so the box only shows it.
    PaymentBal.setReadOnly(true);
    PaymentBal.setToolTip("Debit less credit of the customer's vouchers");

    // Enter moves on through the entry fields, then the buttons; the code
    // box and "Cr.Time" come last.
    TabOrder({&SupplierName, &ContactPerson, &Address, &PHONE, &Mobile, &FAX, &Country, &City,
              &SDate, &ZipCode, &CreditLimit, &PaymentBal, &EMail, &WebSite, &btnSave, &btnClose,
              &btnDelete, &SupplierId, &fpText1});
    EnterStays({&SupplierId, &fpText1});
}

void frmCustomers::BuildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    auto* Frame1 = new QGroupBox("Supplier Information", this);
    Frame1->setObjectName("Frame1");
    auto* grid = new QGridLayout(Frame1);
    // Two columns of labelled boxes, the identity card on their right.
    auto place = [&](int row, int col, ui::Label& label, QWidget& box, QWidget* extra = nullptr) {
        grid->addWidget(&label, row, col * 3);
        if (extra) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(&box);
            pair->addWidget(extra, 1);
            grid->addLayout(pair, row, col * 3 + 1);
        } else {
            grid->addWidget(&box, row, col * 3 + 1);
        }
    };
    SupplierId.setMaximumWidth(70);
    place(0, 0, lblSupplier, SupplierId, &SupplierName);
    place(1, 0, lblContactPerson, ContactPerson);
    place(2, 0, lblAddress, Address);
    place(3, 0, lblPhone, PHONE);
    place(4, 0, lblMobile, Mobile);
    place(5, 0, lblFax, FAX);
    place(6, 0, lblCountry, Country);
    place(7, 0, lblCity, City);
    place(1, 1, lblDate, SDate);
    place(2, 1, lblZipCode, ZipCode);
    place(3, 1, lblCreditLimit, CreditLimit);
    place(4, 1, lblPaymentBal, PaymentBal);
    place(5, 1, lblEMail, EMail);
    place(6, 1, lblWebSite, WebSite);
    place(7, 1, lblCrTime, fpText1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 12);
    auto* card = new QVBoxLayout;
    for (ui::Label* p : {&Picture1, &Picture2}) {
        p->setFixedSize(Twips(2775), Twips(1815));
        p->setFrameShape(QFrame::Box);
        p->setAlignment(Qt::AlignCenter);
        card->addWidget(p);
    }
    card->addStretch(1);
    grid->addLayout(card, 0, 6, 8, 1);
    top->addWidget(Frame1, 1);
    auto* Frame2 = new QGroupBox(this);
    Frame2->setObjectName("Frame2");
    auto* buttons = new QVBoxLayout(Frame2);
    for (QWidget* b : std::initializer_list<QWidget*>{&btnSave, &btnClose, &btnDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    top->addWidget(Frame2);
    outer->addLayout(top);
    outer->addWidget(&CustomerTab, 1);
    {
        QWidget* p = CustomerTab.AddPage("Customer Page");
        (new QVBoxLayout(p))->addWidget(&SupplierGrid);
    }
    {
        QWidget* p = CustomerTab.AddPage("NicPicture");
        (new QVBoxLayout(p))->addWidget(&NicGrid);
    }
    {
        QWidget* p = CustomerTab.AddPage("Tab 2");
        auto* l = new QGridLayout(p);
        l->addWidget(&lblF, 0, 0);
        l->addWidget(&txtF, 0, 1);
        l->addWidget(&lblT, 1, 0);
        l->addWidget(&txtT, 1, 1);
        l->addWidget(&btnSuppliers, 2, 0);
        l->addWidget(&btnSaveAll, 2, 1);
        l->setColumnStretch(2, 1);
        l->setRowStretch(3, 1);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{&Dr, &Cr, &PartyTypes, &MainHeads}) w->hide();
    resize(Twips(14820), Twips(9570));
}

void frmCustomers::Form_Load() {
    ui::MoveFormToOrigin(*this);
    core::SetAdodcConnections(*this, Session());
    AdoSupplier.SetRecordSource(rules::accounts::kAllCustomers);
    adoCity.SetRecordSource(" Select City From city Order by City ");
    adoCountry.SetRecordSource(" Select Country from Country Order by Country ");
    adoNic.SetRecordSource(" select * from NicTable ");
    adoPartyTypes.SetRecordSource(" Select * from city ");
    adoHead.SetRecordSource(" SELECT * FROM city ");
    LimitToColumns("Customer", {{&SupplierName, "SupplierName"},
                                {&ContactPerson, "ContactPerson"},
                                {&Address, "Address"},
                                {&PHONE, "Phone"},
                                {&Mobile, "Mobile"},
                                {&FAX, "Fax"},
                                {&ZipCode, "ZipCode"},
                                {&EMail, "Email"},
                                {&WebSite, "WebSite"}});
    // The name also becomes the voucher account's name.
    LimitToColumns("Parties", {{&SupplierName, "PNAME"}});
    ResetForm();
    CustomerTab.SetTab(0);
}

void frmCustomers::Form_Activate() {
    try {
        AdoSupplier.Refresh();
    } catch (const std::exception&) {
        // The list stays as it was.
    }
}

void frmCustomers::Form_Unload(int& cancel) {
    if (EntryText() == keptEntry_) return;
    if (Prompt().AskDestructive("The customer typed here is not saved. Close the window and lose "
                                "it?",
                                ui::Icon::Question, Caption()) != ui::Answer::Yes)
        cancel = 1;
}

std::string frmCustomers::EntryText() const {
    const rules::accounts::CustomerEntry e = Entry();
    std::string out;
    for (const std::string* t :
         {&e.code, &e.name, &e.contact, &e.address, &e.phone, &e.mobile, &e.fax, &e.type, &e.city,
          &e.creditLimit, &e.balance, &e.nic, &e.email, &e.web})
        out += *t + '\t';
    return out + e.date.toString(Qt::ISODate).toStdString();
}

void frmCustomers::ReadPictureFolder() {
    const core::Settings* settings = Session().settings;
    const std::string computer =
        QString::fromStdString(settings ? settings->ComputerName()
                                        : core::Settings::Defaults().ComputerName())
            .toUpper()
            .toStdString();
    pictureFolder_ = core::GetScalar(
        Session(), "select NicPath from NicTable where computers=" + sql::Quote(computer));
}

void frmCustomers::ResetForm() {
    picked_ = {};
    try {
        ClearBoxes();
        City.ClearValues();
        Country.ClearValues();
        // Each list reruns its current query: a list narrowed by a search or
        // a code range stays narrowed.
        ui::RefreshAdodcs(*this);
        ReadPictureFolder();
    } catch (const std::exception&) {
        // A reset that fails ends without a message.
    }
    KeepEntry();
}

rules::accounts::CustomerEntry frmCustomers::Entry() const {
    rules::accounts::CustomerEntry e;
    e.code = SupplierId.Text();
    e.name = SupplierName.Text();
    e.contact = ContactPerson.Text();
    e.address = Address.Text();
    e.phone = PHONE.Text();
    e.mobile = Mobile.Text();
    e.fax = FAX.Text();
    e.type = Country.Text();
    e.city = City.Text();
    e.date = SDate.Value();
    e.creditLimit = CreditLimit.Text();
    e.balance = PaymentBal.Text();
    e.nic = ZipCode.Text();
    e.email = EMail.Text();
    e.web = WebSite.Text();
    // The picked customer is replaced only as it was read; a code typed over
    // the box is another customer.
    if (picked_.Taken() && picked_.Name() == "Customer " + TrimBlanksAndTabs(e.code))
        e.stored = picked_;
    return e;
}

void frmCustomers::btnSave_Click() {
    if (!RequiredFilled({{&SupplierName, SupplierName.Text(), "Enter the customer's name."}}))
        return;
    if (TypedDatesRefused()) return;
    rules::accounts::CustomerSaveResult r;
    try {
        rules::accounts::CustomerEntry e = Entry();
        if (!MayReplaceTyped(e)) return;
        r = rules::accounts::Save(Main(), e);
    } catch (const std::exception& e) {
        // The boxes keep what was typed; nothing was written.
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    if (!r.refusal.empty()) {
        Prompt().Message(r.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    ResetForm();
}

bool frmCustomers::MayReplaceTyped(rules::accounts::CustomerEntry& e) {
    const std::string typed = TrimBlanksAndTabs(e.code);
    if (e.stored.Taken() || typed.empty() || !core::IsNumberText(typed)) return true;
    const long long code = static_cast<long long>(sql::LeadingNumber(typed));
    rules::records::Snapshot stored = rules::accounts::StoredCustomer(code);
    stored.Take(Main());
    if (!stored.Existed()) return true;
    const std::string name = TrimBlanksAndTabs(core::GetScalar(
        Session(), "select SupplierName from Customer where SupplierID=" + std::to_string(code)));
    const std::string named = "Customer " + std::to_string(code) + " \"" + name + "\"";
    if (Prompt().AskDestructive(named +
                                    " is stored already, and this window did not open it.\nSaving "
                                    "replaces it with what this window shows.\n\nReplace " +
                                    named +
                                    "?\n(No saves nothing: pick the customer from the list to "
                                    "change it, or empty the code box for a new customer.)",
                                ui::Icon::Question, Caption()) != ui::Answer::Yes) {
        SupplierId.setFocus();
        return false;
    }
    picked_ = stored;
    e.stored = std::move(stored);
    return true;
}

void frmCustomers::SupplierGrid_DblClick() {
    if (SupplierGrid.Rows() == 0 || SupplierGrid.Row() < 0) return;
    const ui::DataGrid& g = SupplierGrid;
    using reference::RowNumber;
    using reference::RowText;
    // The customer's stored row, read as it is picked: the save compares with
    // it. A list read before another computer changed the customer is read
    // again rather than shown: its old values in the boxes would pass the
    // save's comparison and undo that change.
    rules::records::Snapshot picked = rules::accounts::StoredCustomer(
        static_cast<long long>(sql::LeadingNumber(RowNumber(g, "SupplierID"))));
    try {
        picked.Take(Main());
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    // Deleted on another computer after the list was read: said, and the
    // list read again; the boxes, and the customer they show as picked,
    // stay, so that a Save never writes the gone customer back.
    if (!picked.Existed()) {
        Prompt().Message(picked.ListGoneText(), ui::Buttons::Ok, ui::Icon::Information, Caption());
        try {
            AdoSupplier.Refresh();
        } catch (const std::exception& e) {
            Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        }
        return;
    }
    const int row = g.Row();
    if (!picked
             .ColumnsNotAsShown([&](const std::string& col) -> std::optional<std::string> {
                 const int c = g.FindColumn(col);
                 if (c < 0) return std::nullopt;
                 return g.CellText(row, c);
             })
             .empty()) {
        Prompt().Message(picked.ListOlderText(), ui::Buttons::Ok, ui::Icon::Information, Caption());
        try {
            AdoSupplier.Refresh();
        } catch (const std::exception& e) {
            Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        }
        return;
    }
    picked_ = std::move(picked);
    SupplierId.SetText(RowNumber(g, "SupplierID"));
    SupplierName.SetText(RowText(g, "SupplierName"));
    Address.SetText(RowText(g, "Address"));
    PHONE.SetText(RowText(g, "Phone"));
    Mobile.SetText(RowText(g, "Mobile"));
    FAX.SetText(RowText(g, "Fax"));
    EMail.SetText(RowText(g, "Email"));
    WebSite.SetText(RowText(g, "WebSite"));
    ZipCode.SetText(RowText(g, "ZipCode"));
    City.SetText(RowText(g, "City"));
    Country.SetText(RowText(g, "Country"));
    ContactPerson.SetText(RowText(g, "ContactPerson"));
    PaymentBal.SetText(RowNumber(g, "PaymentBal"));
    CreditLimit.SetText(RowNumber(g, "CreditLimit"));
    if (const std::optional<QDate> d = core::ReadScreenDate(RowText(g, "SDate")); d && d->isValid())
        SDate.SetValue(*d);
    const std::string code = TrimBlanksAndTabs(SupplierId.Text());
    auto stored = [&](const char* column) {
        return core::GetScalar(
            Session(), std::string("Select ") + column +
                           " from Customer where supplierid=" + reference::NumberText(code));
    };
    PartyTypes.SetText("-");
    MainHeads.SetText(stored("MainHeads"));
    Dr.SetText(stored("Dr"));
    Cr.SetText(stored("Cr"));
    KeepEntry();

    // The identity card: without its first side neither side is shown.
    Picture1.clear();
    Picture2.clear();
    const std::string card = pictureFolder_ + RowText(g, "ZipCode");
    if (!ShowNicPicture(card + "-1.jpg", Picture2)) return;
    ShowNicPicture(card + "-2.jpg", Picture1);
}

bool frmCustomers::ShowNicPicture(const std::string& file, ui::Label& box) {
    QImage picture;
    if (!picture.load(QString::fromStdString(file))) return false;
    box.setPixmap(QPixmap::fromImage(picture.scaled(
        box.contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void frmCustomers::NicGrid_DblClick() {
    ReadPictureFolder();
    core::SaveGridLayoutQuietly(NicGrid, core::GridLayoutPath(Session(), "Nic.grd"));
    core::SaveGridLayoutQuietly(SupplierGrid, core::GridLayoutPath(Session(), "CustomerGrid.grd"));
}

void frmCustomers::SupplierName_DblClick() {
    ui::BusyCursor busy;
    core::Session& session = Session();
    core::ReportRun run;
    run.what = "The customer balances";
    run.design = "PartyBalanceReport";
    run.texts = {{"ShopName", session.ShopName}};
    run.zoom = 95;
    // SqlText keeps what it held. A shop of many customers is read on a
    // connection of its own, off the window's thread, with the report
    // window's bar and Cancel (here where the database gives none); the rows
    // end in SharedRs.
    run.fill = [](sql::Connection& c, const sql::RunWatch& w) {
        return w.Read(c, " Select * from Customer order by  SupplierID ");
    };
    run.done = [&session, caption = Caption()](const sql::Recordset& rows) {
        if (rows.RecordCount() > 0) return true;
        session.SharedRs = rows;
        ui::Prompt& p = session.prompt ? *session.prompt : ui::DesktopPrompt();
        p.Message("The shop has no customer yet: the customer balances have nothing to list.",
                  ui::Buttons::Ok, ui::Icon::Information, caption);
        return false;
    };
    core::RunReport(session, run);
}

void frmCustomers::SupplierName_KeyStroke(int& keyCode, int) {
    if (keyCode == ui::kKeyF4) {
        Session().SqlText = rules::accounts::CustomerSearchQuery(SupplierName.Text());
        list_.Run(Session().SqlText);
    } else if (keyCode == ui::kKeyF5) {
        list_.Run(rules::accounts::kAllCustomers);
    }
}

void frmCustomers::City_KeyStroke(int& keyCode, int) {
    reference::LookupComboKeyStroke(reference::LookupCombo::City, City, *this, keyCode);
}

void frmCustomers::Country_KeyStroke(int& keyCode, int) {
    reference::LookupComboKeyStroke(reference::LookupCombo::Country, Country, *this, keyCode);
}

void frmCustomers::Country_GotFocus() {
    // The types drop down as the box is reached from the keyboard. A click
    // drops the list by itself: opened here as well, while the click is
    // still under way, the list stayed hidden and held the mouse and keys.
    // The focus coming back from the list itself (a row chosen, or Esc) does
    // not drop it again: Enter then moves on and Esc reaches the window.
    if (Country.LastFocusReason() == Qt::PopupFocusReason) return;
    if (isVisible() && QGuiApplication::mouseButtons() == Qt::NoButton) Country.showPopup();
}

void frmCustomers::btnSuppliers_Click() {
    try {
        ui::BusyCursor busy;
        rules::accounts::RebuildParties(Main());
    } catch (const std::exception& e) {
        // The accounts stay as they were.
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    const std::string range = rules::accounts::CustomerRangeQuery(txtF.Text(), txtT.Text());
    if (!range.empty()) list_.Run(range);
}

void frmCustomers::btnSaveAll_Click() {
    try {
        ui::BusyCursor busy;
        rules::accounts::AddMissingParties(Main());
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

}  // namespace customer_accounts

#include "moc_frmCustomers.cpp"
