/*
 * A department editor: a grid lists the departments, filtered as the name is typed, and boxes hold
 * one department's code, name, sale report position and discount. Form_Load connects the data
 * controls and has list_ requery the grid with SQL built from kListHead, an optional filter and
 * kListTail. A double-click on a grid row takes that row as picked and copies it into the boxes,
 * reading the margin separately from the table. Save checks the boxes, then hands SaveEdited a
 * callback that builds the replace, insert and delete SQL for the final code. A save that goes
 * through drops the picked row and unloads the window.
 */
#include "reference/FrmDepartment.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

namespace {
// The grid's select with no filter or order; list_ puts a filter such as " where ..." between this
// and kListTail, which is why it ends in a space.
const char* const kListHead =
    "select DepartmentID, DepartmentName, Types, DDiscount,Departments from Department ";
// Comes after any filter, so the grid stays in name order however it is narrowed.
const char* const kListTail = " order by DepartmentName ";
}  // namespace

// Lays the controls out on a grid: code and name on row 0, position on row 1, discount and its %
// sign on row 2, the buttons across row 3, then Command1's strip and the department grid.
FrmDepartment::FrmDepartment(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(adoDepartment) {
    SetCaption(".:::DEPARTMENT INFORMATION :::.");
    auto* g = new QGridLayout(this);
    g->addWidget(&lblDepartment, 0, 0);
    g->addWidget(&DepartmentId, 0, 1);
    g->addWidget(&lblName, 0, 2);
    g->addWidget(&Description, 0, 3);
    g->addWidget(&lblTypes, 1, 0);
    g->addWidget(&types, 1, 1);
    g->addWidget(&lblDiscount, 2, 0);
    g->addWidget(&DDiscount, 2, 1);
    g->addWidget(&lblPercent, 2, 2);
    auto* buttons = new QHBoxLayout;
    for (ui::CommandButton* b : {&btnNew, &btnSave, &btnPrint, &btnClose, &btnDelete})
        buttons->addWidget(b);
    g->addLayout(buttons, 3, 0, 1, 4);
    g->addWidget(&Command1, 4, 0);
    g->addWidget(&GrdDepartment, 5, 0, 1, 4);
    Command1.setMaximumHeight(4);  // only a strip of it shows under the bar
    resize(560, 480);
    // These stay hidden but keep their values: Margin is filled on a double-click and written back
    // by the insert.
    Margin.hide();
    Status.hide();
    BranchID.hide();
    btnDelete.hide();

    Description.setToolTip(QString::fromUtf8("شعبے کا نام لکھیں اور ٹیب دبائیں"));
    types.setToolTip("Write 1 or 2 or 3 or ..");
    DDiscount.setToolTip("Write Department Discount  This apply in all items of this department");

    // The grid shows adoDepartment's rows; list_ wraps that same control, so each requery of list_
    // redraws the grid.
    GrdDepartment.SetDataSource(&adoDepartment);
    Status.SetColumnCount(1);
    BranchID.SetColumns({"BranchID", "BranchName"});
    BranchID.SetDisplayColumn(1);
    // Enter in the code, position and discount boxes does nothing.
    EnterStays({&DepartmentId, &types, &DDiscount});
    // The handlers below are reached only through these hooks.
    Description.Change = [this] { Description_Change(); };
    Description.KeyPress = [this](int& k) { Description_KeyPress(k); };
    GrdDepartment.DblClick = [this] { GrdDepartment_DblClick(); };
    btnNew.Click = [this] { btnNew_Click(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnPrint.Click = [this] { btnPrint_Click(); };
    btnDelete.Click = [this] { btnDelete_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    WireClose(btnClose, true);
    // The typing starts at the name; the code is numbered on save.
    SetFirstFocus(&Description);
}

// Clears first, so calling it again from btnNew_Click still leaves exactly the two rows.
void FrmDepartment::AddStatusRows() {
    Status.RemoveAll();
    Status.AddItem("Local");
    Status.AddItem("Second Party");
}

// The data controls get the session's connection before list_ first requeries them.
void FrmDepartment::Form_Load() {
    ui::MoveFormToOrigin(*this);
    AddStatusRows();
    FillBranchList();
    core::SetAdodcConnections(*this, Session());
    list_.SetQuery(kListHead, kListTail);
    // An empty filter lists every department: head and tail are joined with nothing between them.
    list_.SetFilter("");
    list_.Requery();
    LimitToColumns("Department", {{&Description, "DepartmentName"}});
}

// Dropping the picked row and clearing the code box makes the next save a new department.
void FrmDepartment::btnNew_Click() {
    DropPicked();
    ClearBoxes();
    AddStatusRows();
    FillBranchList();
    Description.setFocus();
}

// Each combo row is "ID<tab>Name" with the name trimmed, e.g. 3 and "Main " become "3\tMain".
// Redraw is off while the rows are replaced.
void FrmDepartment::FillBranchList() {
    sql::Recordset rs =
        Main().Execute("SELECT DISTINCT  BranchID, BranchName  FROM Branch  ORDER BY BranchName");
    BranchID.SetRedraw(false);
    BranchID.RemoveAll();
    for (; !rs.Eof(); rs.MoveNext())
        BranchID.AddItem(rs.Field(0).Text() + "\t" + sql::TrimBlanksAndTabs(rs.Field(1).Text()));
    BranchID.SetRedraw(true);
}

// Checks run in order and each failure returns with the boxes untouched: name present, code and
// position whole numbers, discount within the DDiscount column, code above zero.
void FrmDepartment::btnSave_Click() {
    const std::string name = sql::TrimBlanksAndTabs(Description.Text());
    if (!RequiredFilled({{&Description, name, "Enter the department's name."}})) return;
    if (!WholeNumbersOnly({{&DepartmentId, "Department"}, {&types, "Sale Report Position"}}) ||
        !NumbersFit("Department", {{&DDiscount, "Discount", "DDiscount"}}))
        return;
    if (!CodeAboveZero({&DepartmentId, "Department"})) return;
    // An empty code box is a new department, numbered inside the save.
    const std::string typed = sql::TrimBlanksAndTabs(DepartmentId.Text());
    // The callback is given the final code, either the typed one or the number SaveEdited picks
    // for an empty box.
    const RowSaved saved = SaveEdited(
        {"Department", "DepartmentId", "", "Department"},
        typed.empty() ? std::string() : NumberText(typed), "", [&](const std::string& code) {
            // The margin is computed and written by the margin
            // analysis, and the group name has no box here: a save
            // keeps what the stored row holds.
            RowSave save =
                Replacing("Department", "DepartmentID=" + code, {"Margin", "Departments"});
            // Status and BranchId are written as 1 whatever the hidden combos hold. E.g. code 7,
            // margin 12, discount 5, position 2 gives VALUES (7, quoted name, 1, 1, 12, 5, 2).
            save.insertSql =
                std::string("INSERT INTO Department ") +
                "(DepartmentId, DepartmentName, Status,BranchId,Margin,DDiscount,types) " +
                " VALUES  (" + code + "," + sql::Quote(name) + "," + "1" + ",1," +
                NumberText(Margin.Text()) + "," + NumberText(DDiscount.Text()) + "," +
                NumberText(types.Text()) + ")";
            save.deleteSql = "Delete from Department where DepartmentID=" + code;
            return save;
        });
    // A declined save ends here with no message.
    if (saved.declined) return;
    TellSaved(saved);
    // Nothing saved: the typing stays for the operator to mend.
    if (!saved.saved) return;
    DropPicked();
    // Only a save that went through closes the window.
    Unload();
}

// An empty grid gives no row to read.
void FrmDepartment::GrdDepartment_DblClick() {
    if (GrdDepartment.Rows() == 0) return;
    const std::string code = RowNumber(GrdDepartment, "DepartmentId");
    // When the row cannot be taken, the list is read again and the boxes keep what they held.
    if (!TakePicked("Department " + code, "Department", "DepartmentID=" + code, GrdDepartment)) {
        list_.Requery();
        return;
    }
    const std::string name = RowText(GrdDepartment, "DepartmentName");
    const std::string discount = RowNumber(GrdDepartment, "dDiscount");
    const std::string position = RowNumber(GrdDepartment, "Types");
    DepartmentId.SetText(code);
    Description.SetText(name);
    // Margin is not in the grid's select, so it is read from the table by the code.
    Margin.SetText(
        core::GetScalar(Session(), "select Margin from Department where DepartmentID=" + code));
    DDiscount.SetText(discount);
    types.SetText(position);
}

// Only changes that Typing() accepts refilter the grid; text set by code does not.
void FrmDepartment::Description_Change() {
    if (!Typing()) return;
    // Narrows the grid to names starting with the typed text, e.g. "To" lists "Toys" and "Tools".
    list_.SetFilter(" where " + StartsWith("Department.DepartmentName", Description.Text()));
    list_.Requery();
}

// Enter shows every department again without leaving the name box.
void FrmDepartment::Description_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;  // the focus stays in the name box
    list_.SetFilter("");
    list_.Requery();
}

// Saves the grid's column layout as a.grd in the program's directory.
void FrmDepartment::Command1_Click() {
    GrdDepartment.SaveLayout((QCoreApplication::applicationDirPath() + "/a.grd").toStdString());
}

}  // namespace reference

#include "moc_FrmDepartment.cpp"
