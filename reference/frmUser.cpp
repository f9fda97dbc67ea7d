/*
 * Runs the user editor, which only an administrator may open. It lists UserMaster, copies a picked
 * user into the boxes, saves it back, and copies the whole user table into a chosen year database.
 * Every list shares kListHead: ShowList appends a filter and order tail, keeps the statement in
 * the session's SqlText and refreshes adoUser, which the grid reads. Ticking a right box lists the
 * users holding that right, and clearing it lists all users again. The year copy opens a fresh
 * counter connection and runs inside one transaction.
 */
#include "reference/frmUser.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <exception>
#include <optional>

#include "core/Connections.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

// Each right is selected twice, plainly and under a v alias, and the pick reads the aliases.
// CounterID is not selected here, so the pick fetches it with a query of its own.
const char* const frmUser::kListHead =
    " SELECT     UserId, UserName, UserPassword, Admin, Inventory, Accounts, Sale, POS, Floats, "
    "BarCode, "
    "Designation, JoinDate, Address, Admin AS VAdmin,"
    " Inventory As vInventory, Accounts As vAccounts, Sale As vSale, Pos As vPOS, Floats As "
    "vFloats, BarCode As "
    "vBarCode From UserMaster";

namespace {

const char* const kLoadTail = " ORDER BY UserName ";
const char* const kAdminOnly = "Only an administrator can open the user editor.";

// The counter digits of the box as they are stored: the digits as typed,
// leading 0 included (counter 0 is the server), the blanks between them
// skipped ("1 3 5" is 135); an empty box stands for counter 0. Nothing when
// the box holds anything but digits and blanks.
std::optional<std::string> CounterDigits(const std::string& box) {
    std::string digits;
    for (char ch : box) {
        if (ch == ' ' || ch == '\t') continue;
        // Any other character, such as the comma in "1,2", rejects the whole box.
        if (ch < '0' || ch > '9') return std::nullopt;
        digits += ch;
    }
    return digits.empty() ? std::string("0") : digits;
}

// A stored value for an insert: a number as plain text, null as NULL.
std::string StoredNumber(const sql::Value& v) {
    return v.IsNull() ? std::string("NULL") : sql::NumberLiteral(v.Number());
}

// The text counterpart of StoredNumber: a null stays NULL, anything else is quoted, with the N
// prefix when unicode is set.
std::string StoredText(const sql::Value& v, bool unicode) {
    if (v.IsNull()) return "NULL";
    return unicode ? sql::QuoteN(v.Text()) : sql::Quote(v.Text());
}

}  // namespace

// The boxes sit on a grid inside Frame1. The rights check boxes stack in their own group, spanning
// rows 0 to 4 of columns 3 and 4.
frmUser::frmUser(core::Session& session, QWidget* parent) : EditorWindow(session, parent) {
    SetCaption("Use Information");
    auto* outer = new QVBoxLayout(this);
    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* g = new QGridLayout(Frame1);
    // setParent moves the member widget into the frame before it is laid out; colSpan widens it
    // over that many columns.
    auto place = [&](QWidget& w, int row, int col, int colSpan = 1) {
        w.setParent(Frame1);
        g->addWidget(&w, row, col, 1, colSpan);
    };
    place(lblUserId, 0, 0);
    place(UserId, 0, 1);
    place(lblUserName, 1, 0);
    place(UserName, 1, 1, 2);
    place(lblUserPassword, 2, 0);
    place(UserPassword, 2, 1, 2);
    place(lblJoinDate, 3, 0);
    place(JoinDate, 3, 1);
    place(lblCounterID, 4, 0);
    place(CounterID, 4, 1);
    place(lblAddress, 5, 0);
    place(Address, 5, 1, 4);
    place(lblDesignation, 6, 0);
    place(Designation, 6, 1);
    place(Phones, 6, 2);
    auto* rights = new QGroupBox("Rights", Frame1);
    rights->setObjectName("fraRights");
    auto* r = new QVBoxLayout(rights);
    for (ui::CheckBox* b : {&Pos, &Inventory, &Admin, &Accounts, &BarCode, &Sale, &Floats}) {
        b->setParent(rights);
        r->addWidget(b);
    }
    g->addWidget(rights, 0, 3, 5, 2);
    place(dbYear, 6, 3);
    place(btnRefresh, 6, 4);
    outer->addWidget(Frame1);
    outer->addWidget(ButtonFrame(this, {&btnSave, &btnClose}));
    outer->addWidget(&UserGrid, 1);
    resize(720, 600);

    // Sale and Floats stay hidden because reset, pick and insert all set them to 1, so the
    // operator never chooses them.
    Sale.hide();
    Floats.hide();
    Designation.hide();
    lblDesignation.hide();
    Phones.hide();
    UserPassword.setEchoMode(QLineEdit::Password);
    btnRefresh.setToolTip("Copy every user into the chosen year database");

    // Each item is "year<tab>database" (see FillYears), shown by its Year column.
    dbYear.SetColumns({"Year", "Database"});
    dbYear.SetDisplayColumn("Year");
    dbYear.SetDataMode(ui::DataMode::AddItem);
    UserGrid.SetDataSource(&adoUser);
    Designation.SetDataSource(&adoDesignation);
    // The list never shows passwords: the column is there for the row pick
    // only.
    UserGrid.SetColumns({"UserId", "UserName", "UserPassword"});
    UserGrid.SetColumnVisible(UserGrid.ColumnAt("UserPassword"), false);

    TabOrder({&UserId, &UserName, &UserPassword, &JoinDate, &CounterID, &Address, &Pos, &Inventory,
              &Admin, &Accounts, &BarCode, &btnSave, &btnClose, &dbYear, &btnRefresh, &UserGrid});
    // Enter moves on in the boxes the window names; the user number stays.
    EnterStays({&UserId});
    UserName.KeyStroke = [this](int& k, int s) { UserName_KeyStroke(k, s); };
    UserGrid.DblClick = [this] { UserGrid_DblClick(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnRefresh.Click = [this] { btnRefresh_Click(); };
    // A tick, or Pos in its partial state, runs the box's filter: ticking Admin lists " Where
    // Admin=1 ORDER BY UserName ". Clearing any box lists every user.
    auto filter = [this](ui::CheckBox& box, void (frmUser::*on)()) {
        box.Click = [this, &box, on] {
            if (box.Value() != 0 || box.checkState() == Qt::PartiallyChecked)
                (this->*on)();
            else
                RightBox_FilterOff();
        };
    };
    filter(Accounts, &frmUser::Accounts_FilterOn);
    filter(Admin, &frmUser::Admin_FilterOn);
    filter(BarCode, &frmUser::BarCode_FilterOn);
    filter(Floats, &frmUser::Floats_FilterOn);
    filter(Inventory, &frmUser::Inventory_FilterOn);
    filter(Pos, &frmUser::Pos_FilterOn);
    filter(Sale, &frmUser::Sale_FilterOn);
    WireClose(btnClose, true);
    // The typing starts at the name; the code is numbered on save.
    SetFirstFocus(&UserName);
}

void frmUser::Form_Load() {
    // The window can make anyone an administrator and shows every user's
    // rights: only an administrator may open it.
    if (Session().UserAdmin != 1) {
        Prompt().Message(kAdminOnly, ui::Buttons::Ok, ui::Icon::Exclamation);
        Unload();
        return;
    }
    // Connections come first, then the unfiltered user list, the designation list and the column
    // limits; FillYears last fills the year combo.
    ui::MoveFormToOrigin(*this);
    core::SetAdodcConnections(*this, Session());
    Session().SqlText = std::string(kListHead) + kLoadTail;
    adoUser.SetRecordSource(Session().SqlText);
    adoDesignation.SetRecordSource(" SELECT Description FROM Designation order by Description ");
    LimitToColumns("UserMaster", {{&UserName, "UserName"},
                                  {&UserPassword, "UserPassword"},
                                  {&CounterID, "CounterID"},
                                  {&Address, "Address"}});
    ResetForm();
    FillYears();
}

// Empties the combo's rows and value, then adds one tab-separated item per entry from
// YearDatabases.
void frmUser::FillYears() {
    dbYear.RemoveAll();
    dbYear.ClearValues();
    for (const core::YearDatabase& y : core::YearDatabases())
        dbYear.AddItem(std::string(y.year) + "\t" + y.database);
}

// The defaults for a new user: no rights, except Sale and Floats, which are ticked. Pos goes
// through SetPosValue, so it also leaves the tristate mode.
void frmUser::ResetForm() {
    ClearBoxes();
    ui::RefreshAdodcs(*this);
    SetPosValue(0);
    Inventory.SetValue(0);
    Sale.SetValue(1);
    Floats.SetValue(1);
    Admin.SetValue(0);
    Accounts.SetValue(0);
    BarCode.SetValue(0);
}

// Pos has three values, stored the same way in the POS column: unticked 0, ticked 1, partial 2.
// The Pos filter lists both 1 and 2.
int frmUser::PosValue() const {
    switch (Pos.checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

// Tristate is on only for 2, so a plain tick clicks between two states. Any other non-zero value
// counts as ticked, so 5 gives Checked.
void frmUser::SetPosValue(int v) {
    Pos.setTristate(v == 2);
    Pos.setCheckState(v == 2 ? Qt::PartiallyChecked : v != 0 ? Qt::Checked : Qt::Unchecked);
}

// The tail supplies everything after the FROM clause, its leading blank included, since it is
// joined directly to kListHead.
void frmUser::ShowList(const std::string& tail) {
    Session().SqlText = std::string(kListHead) + tail;
    adoUser.SetRecordSource(Session().SqlText);
    adoUser.Refresh();
}

void frmUser::Accounts_FilterOn() {
    ShowList(" Where Accounts=1 ORDER BY UserName ");
}
void frmUser::Admin_FilterOn() {
    ShowList(" Where Admin=1 ORDER BY UserName ");
}
void frmUser::BarCode_FilterOn() {
    ShowList(" Where BarCode=1 ORDER BY UserName ");
}
void frmUser::Floats_FilterOn() {
    ShowList(" Where Floats=1 ORDER BY UserName ");
}
void frmUser::Inventory_FilterOn() {
    ShowList(" Where  Inventory=1 ORDER BY UserName ");
}
void frmUser::Pos_FilterOn() {
    ShowList(" Where Pos IN (1,2) ORDER BY UserName ");
}
void frmUser::Sale_FilterOn() {
    ShowList(" Where Sale=1 ORDER BY UserName ");
}
void frmUser::RightBox_FilterOff() {
    ShowList("   ORDER BY UserName ");
}

// Only F4 acts, narrowing the list to names matching the box through Contains; other keys pass
// through unchanged.
void frmUser::UserName_KeyStroke(int& keyCode, int) {
    if (keyCode != ui::kKeyF4) return;
    ShowList(" Where " + Contains("UserName", UserName.Text()) + " ORDER BY UserName ");
}

// With no rows or no current row nothing happens. A refused pick clears the boxes and rereads the
// lists through ResetForm.
void frmUser::UserGrid_DblClick() {
    if (UserGrid.Rows() == 0 || UserGrid.Row() < 0) return;
    const std::string id = RowNumber(UserGrid, "userid");
    if (!TakePicked("User " + id, "UserMaster", "UserId=" + id, UserGrid)) {
        ResetForm();
        return;
    }
    UserId.SetText(id);
    UserName.SetText(RowText(UserGrid, "UserName"));
    UserPassword.SetText(RowText(UserGrid, "UserPassword"));
    // NumberOf reads the alias text and the cast truncates it, so a stored Pos of 2 brings back
    // the partial state.
    SetPosValue(static_cast<int>(ui::NumberOf(RowText(UserGrid, "vPos"))));
    Sale.SetValue(1);
    Floats.SetValue(1);
    Inventory.SetValue(static_cast<int>(ui::NumberOf(RowText(UserGrid, "vInventory"))));
    BarCode.SetValue(static_cast<int>(ui::NumberOf(RowText(UserGrid, "vBarCode"))));
    Admin.SetValue(static_cast<int>(ui::NumberOf(RowText(UserGrid, "vAdmin"))));
    Accounts.SetValue(static_cast<int>(ui::NumberOf(RowText(UserGrid, "vAccounts"))));
    // CounterID is not in the list's select, so it is read for the picked id with a query of its
    // own.
    CounterID.SetText(
        core::GetScalar(Session(), "Select Counterid from usermaster where userid=" + id));
    // The address too: a save right after the pick must not blank it.
    Address.SetText(RowText(UserGrid, "Address"));
}

// The checks run in order, and each failure stops the save with the focus or message on the box
// concerned. A counter box of "0 12" passes CounterDigits as "012".
void frmUser::btnSave_Click() {
    const std::string name = sql::TrimBlanksAndTabs(UserName.Text());
    const std::string password = sql::TrimBlanksAndTabs(UserPassword.Text());
    if (!RequiredFilled({{&UserName, name, "Enter the user's name."},
                         {&UserPassword, password, "Enter the password."}}))
        return;
    if (!WholeNumbersOnly({{&UserId, "User"}})) return;
    if (!CodeAboveZero({&UserId, "User"})) return;
    if (TypedDatesRefused()) return;
    const std::optional<std::string> counters = CounterDigits(CounterID.Text());
    if (!counters) {
        Prompt().Message("Computers: \"" + CounterID.Text() +
                             "\" is not a list of counters. Type the digits of the counters the "
                             "user may log on from, 0 to 9, for example 0123 (0 is the server).",
                         ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        CounterID.setFocus();
        return;
    }
    // Only a new user, with a blank code box, is refused a name already in UserMaster; an edited
    // user may keep its own name.
    if (sql::TrimBlanksAndTabs(UserId.Text()).empty()) {
        Session().SharedRs =
            Main().Execute("Select UserName from UserMaster Where UserName=" + sql::QuoteN(name));
        if (!Session().SharedRs.Eof()) {
            Prompt().Message("user name already exist", ui::Buttons::Ok, ui::Icon::None);
            return;
        }
    }
    // An empty code box is a new user, numbered inside the save.
    const std::string typed = sql::TrimBlanksAndTabs(UserId.Text());
    // For id 7 the delete is "Delete from userMaster where userid=7". The insert writes Sale and
    // Floats as 1, Pos through PosValue, and the counters as quoted digits.
    const RowSaved saved = SaveEdited(
        {"UserMaster", "UserID", "", "User"}, typed.empty() ? std::string() : NumberText(typed), "",
        [&](const std::string& id) {
            // The designation and the joining date have no box that writes them: the
            // new row keeps what the stored one holds.
            RowSave save = Replacing("UserMaster", "UserId=" + id, {"Designation", "JoinDate"});
            save.deleteSql = "Delete from userMaster where userid=" + id;
            save.insertSql =
                std::string("INSERT INTO UserMaster ") +
                " (address,UserId, UserName, UserPassword, POS, Inventory, Floats, Sale, "
                "admin,Accounts,BarCode,"
                "counterid) " +
                " VALUES  (" + sql::Quote(sql::TrimBlanksAndTabs(Address.Text())) + "," + id + "," +
                sql::QuoteN(name) + "," + sql::Quote(password) + "," + std::to_string(PosValue()) +
                "," + std::to_string(Inventory.Value()) + "," + "1" + "," + "1" + "," +
                std::to_string(Admin.Value()) + "," + std::to_string(Accounts.Value()) + "," +
                std::to_string(BarCode.Value()) + "," + sql::Quote(*counters) + ")";
            return save;
        });
    if (saved.declined) return;
    TellSaved(saved);
    // Nothing saved: the typing stays for the operator to mend.
    if (!saved.saved) return;
    // After a successful save the pick is dropped, the form cleared and the year combo filled
    // again.
    DropPicked();
    ResetForm();
    FillYears();
}

// A chosen row with a non-blank database is required. A database error shows its own description
// and any other exception its what() text.
void frmUser::btnRefresh_Click() {
    const std::string catalog = sql::TrimBlanksAndTabs(dbYear.Value("Database"));
    if (dbYear.Row() < 0 || catalog.empty()) {
        Prompt().Message("Choose the year database to copy the users into.", ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
        return;
    }
    try {
        CopyUsersToYear(catalog);
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const sql::DbError*>(&e);
        Prompt().Message("The users were not copied into " + catalog +
                             "; its user table is as it was.\n\n" +
                             (db ? db->Description() : std::string(e.what())),
                         ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

// CounterConnected is set to 0 and the old counter connection is released before a new one is
// built for the catalog. The first busy cursor covers only the open; the second covers the whole
// copy.
void frmUser::CopyUsersToYear(const std::string& catalog) {
    core::Session& s = Session();
    s.CounterConnected = 0;
    s.CounterConnection.reset();
    s.CounterConnection = core::MakeConnection(s, core::YearProperties(s, catalog));
    {
        ui::BusyCursor hourglass;
        s.CounterConnection->Open();
    }
    sql::Connection& year = *s.CounterConnection;
    ui::BusyCursor hourglass;
    // All of it lands, or the year's user table stays as it was.
    sql::Transaction t(year);
    // Every row is deleted, then each main-database user is inserted again with nulls kept by
    // StoredNumber and StoredText. Address, designation and join date are not copied.
    year.Execute(" Delete from Usermaster ");
    s.SharedRs2 = Main().Execute(" Select * from UserMaster ");
    for (sql::Recordset& rs = s.SharedRs2; !rs.Eof(); rs.MoveNext()) {
        s.SqlText = std::string("INSERT INTO UserMaster ") +
                    " (UserId, UserName, UserPassword, POS,Floats, "
                    "Sale,Admin,Inventory,Accounts,BarCode,counterid) " +
                    " VALUES  (" + StoredNumber(rs.Field("UserId")) + "," +
                    StoredText(rs.Field("UserName"), true) + "," +
                    StoredText(rs.Field("UserPassword"), false) + "," +
                    StoredNumber(rs.Field("POS")) + "," + StoredNumber(rs.Field("Floats")) + "," +
                    StoredNumber(rs.Field("Sale")) + "," + StoredNumber(rs.Field("Admin")) + "," +
                    StoredNumber(rs.Field("Inventory")) + "," + StoredNumber(rs.Field("Accounts")) +
                    "," + StoredNumber(rs.Field("BarCode")) + "," +
                    StoredText(rs.Field("CounterID"), false) + ")";
        year.Execute(s.SqlText);
    }
    // Commit is reached only when every insert has run; an exception from any statement skips it.
    t.Commit();
}

}  // namespace reference

#include "moc_frmUser.cpp"
