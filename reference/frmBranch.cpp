/*
 * A branch editor in a maximised window: boxes for one branch, a company combo read from
 * adoCompanyID and a Yes/No Active combo above a grid of all branches with their company names.
 * Typing a name filters the grid through list_, and Enter shows every branch again. A double-click
 * takes a row as picked and copies it into the boxes; Save checks them and hands SaveEdited a
 * callback that builds the replace, insert and delete SQL. After a save or a delete, ResetForm
 * clears the boxes and rereads the data controls, and the window stays open.
 */
#include "reference/frmBranch.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>

#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

namespace {
// The inner join lists only branches whose CompanyID has a row in Company.
const char* const kBranchListHead =
    "SELECT Branch.BranchID, Branch.BranchName, Branch.NickName, Branch.Address, Branch.Phone, "
    "Branch.Fax, "
    "Branch.Email, Branch.ContactPerson,Branch.Mobile, Branch.Active, Company.CompanyName, "
    "Branch.CompanyID FROM "
    "Branch INNER JOIN  Company ON Branch.CompanyID = Company.CompanyID";
// Orders by company first, so a company's branches stay together.
const char* const kBranchListOrder = " ORDER BY Company.CompanyName, Branch.BranchName";
}  // namespace

frmBranch::frmBranch(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(AdoBranch) {
    SetCaption(":::..Branch Information..:::");
    // Maximised, with no minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* outer = new QVBoxLayout(this);
    auto* Frame1 = new QGroupBox("Brach Information", this);
    Frame1->setObjectName("Frame1");
    // FrameRows puts each label and its box on a line of their own in Frame1, in the order of the
    // calls below.
    FrameRows rows(Frame1);
    auto line = [&](ui::Label& label, QWidget& box, QWidget* extra = nullptr) {
        rows.Add(label, box, extra);
    };
    line(lblBranch, BranchId);
    line(lblBranchName, BranchName);
    line(lblNickName, NickName);
    line(lblAddress, Address);
    line(lblPhone, PHONE);
    line(lblMobile, Mobile);
    line(lblFax, FAX);
    line(lblEMail, EMail);
    line(lblContactPerson, ContactPerson);
    line(lblCompany, CompanyId);
    line(lblActive, Active);
    outer->addWidget(Frame1);
    outer->addWidget(ButtonFrame(this, {&btnSave, &btnClose, &btnDelete}));
    outer->addWidget(&GridBranch);

    TabOrder({&BranchId, &BranchName, &NickName, &Address, &PHONE, &Mobile, &FAX, &EMail,
              &ContactPerson, &CompanyId, &Active, &btnSave, &btnClose, &btnDelete, &GridBranch});
    // The typing starts at the name; the code is numbered on save.
    SetFirstFocus(&BranchName);
    GridBranch.SetDataSource(&AdoBranch);
    GridBranch.AddColumn("BranchName", "Branch");
    CompanyId.SetDataSource(&adoCompanyID);
    CompanyId.SetColumns({"CompanyId", "CompanyName"});
    CompanyId.SetDisplayColumn(1);
    // Active holds plain rows, refilled with Yes and No by ResetForm.
    Active.SetColumnCount(1);
    BranchName.Change = [this] { BranchName_Change(); };
    BranchName.KeyPress = [this](int& k) { BranchName_KeyPress(k); };
    GridBranch.DblClick = [this] { GridBranch_DblClick(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnDelete.Click = [this] { btnDelete_Click(); };
    WireClose(btnClose, true);
}

// Record sources are set after the connections; AdoBranch starts with list_'s unfiltered SQL, and
// ResetForm's refresh reads it.
void frmBranch::Form_Load() {
    ui::MoveFormToOrigin(*this);
    core::SetAdodcConnections(*this, Session());
    adoCompanyID.SetRecordSource("Select CompanyID,CompanyName from Company Order by CompanyName");
    list_.SetQuery(kBranchListHead, kBranchListOrder);
    AdoBranch.SetRecordSource(list_.Sql());
    LimitToColumns("Branch", {{&BranchName, "BranchName"},
                              {&NickName, "NickName"},
                              {&Address, "Address"},
                              {&PHONE, "Phone"},
                              {&FAX, "Fax"},
                              {&EMail, "Email"},
                              {&ContactPerson, "ContactPerson"},
                              {&Mobile, "Mobile"}});
    ResetForm();
}

// Clearing the form empties Active, so its two rows are added back; the refresh rereads the grid
// and the company list before the company column is shown.
void frmBranch::ResetForm() {
    ui::ClearForm(*this);
    CompanyId.ClearValues();
    Active.RemoveAll();
    Active.AddItem("Yes");
    Active.AddItem("No");
    ui::RefreshAdodcs(*this);
    CompanyId.SetDisplayColumn("CompanyName");
}

void frmBranch::BranchName_Change() {
    // Before the window is loaded, a change to the name, such as one from clearing the form,
    // leaves the list alone.
    if (!IsLoaded()) return;
    list_.SetFilter(" where " + StartsWith("Branch.BranchName", BranchName.Text()));
    list_.Requery();
}

void frmBranch::BranchName_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;  // the focus stays
    list_.SetFilter("");
    list_.Requery();
}

// The name is read first and written last: writing it fires BranchName_Change, which requeries the
// grid, so every other box is read from the clicked row before that happens.
void frmBranch::GridBranch_DblClick() {
    if (GridBranch.Rows() == 0) return;
    const ui::DataGrid& g = GridBranch;
    if (!TakePicked("Branch " + RowNumber(g, "BranchID"), "Branch",
                    "BranchID=" + RowNumber(g, "BranchID"), g)) {
        list_.Requery();
        return;
    }
    const std::string name = RowText(g, "BranchName");
    BranchId.SetText(RowNumber(g, "BranchID"));
    NickName.SetText(RowText(g, "NickName"));
    Address.SetText(RowText(g, "Address"));
    PHONE.SetText(RowText(g, "Phone"));
    Mobile.SetText(RowText(g, "Mobile"));
    FAX.SetText(RowText(g, "Fax"));
    EMail.SetText(RowText(g, "Email"));
    ContactPerson.SetText(RowText(g, "ContactPerson"));
    // Shows the row's company in the combo from both its key and its name.
    SetComboRow(CompanyId, "CompanyID", RowText(g, "CompanyID"), RowText(g, "CompanyName"));
    // The branch's stored state comes with it, so an unchanged save keeps it.
    Active.SetText(RowText(g, "Active"));
    BranchName.SetText(name);
}

// Name and company must be filled before any number checks run.
void frmBranch::btnSave_Click() {
    const std::string name = sql::TrimBlanksAndTabs(BranchName.Text());
    if (!RequiredFilled({{&BranchName, name, "Enter the branch's name."},
                         {&CompanyId, ChosenKey(CompanyId, "CompanyID"), "Choose the company."}}))
        return;
    if (!WholeNumbersOnly({{&BranchId, "Branch"}})) return;
    if (!CodeAboveZero({&BranchId, "Branch"})) return;
    // Each text box is trimmed, then quoted, before it goes into the insert.
    auto q = [](const std::string& text) { return sql::Quote(sql::TrimBlanksAndTabs(text)); };
    // An empty code box is a new branch, numbered inside the save.
    const std::string typed = sql::TrimBlanksAndTabs(BranchId.Text());
    const RowSaved saved = SaveEdited(
        {"Branch", "BranchId", "", "Branch"}, typed.empty() ? std::string() : NumberText(typed), "",
        [&](const std::string& key) {
            // No columns are kept from the stored row: each branch column is written from the
            // boxes.
            RowSave save = Replacing("Branch", "BranchID=" + key);
            save.deleteSql = "delete from branch where branchid=" + key;
            save.insertSql =
                std::string(
                    "INSERT INTO Branch  (BranchID, BranchName, NickName, Address, Phone, "
                    "Fax, Email, "
                    "ContactPerson, Mobile, Active, CompanyID)") +
                " values ( " + key + "," + q(name) + "," + q(NickName.Text()) + "," +
                q(Address.Text()) + "," + q(PHONE.Text()) + "," + q(FAX.Text()) + "," +
                q(EMail.Text()) + "," + q(ContactPerson.Text()) + "," + q(Mobile.Text()) + "," +
                q(Active.Text()) + "," + ComboKey(CompanyId, "CompanyID") + ") ";
            return save;
        });
    if (saved.declined) return;
    TellSaved(saved);
    // Nothing saved: the typing stays for the operator to mend.
    if (!saved.saved) return;
    // After a save, the boxes are cleared for the next branch rather than closing the window.
    DropPicked();
    ResetForm();
}

void frmBranch::btnDelete_Click() {
    // An empty code box names no branch: nothing is deleted.
    if (sql::TrimBlanksAndTabs(BranchId.Text()).empty()) return;
    const std::string key = NumberText(BranchId.Text());
    const std::string name = sql::TrimBlanksAndTabs(BranchName.Text());
    // The last argument gives DeleteRow a query for the branch's departments, the branch's label,
    // e.g. Branch 4 "Main", the singular and plural words and the message shown when such
    // departments exist.
    DeleteRow(
        Session(), "delete from branch where branchid=" + key, Picked("Branch", "BranchID=" + key),
        {},
        {"select DepartmentName from Department where BranchID=" + key + " order by DepartmentName",
         "Branch " + key + (name.empty() ? "" : " \"" + name + "\""), "department", "departments",
         "A branch with departments is kept (every department is saved under branch 1); to "
         "correct it, change its boxes here and press Save."});
    // The form is reset whatever DeleteRow did.
    ResetForm();
}

}  // namespace reference

#include "moc_frmBranch.cpp"
