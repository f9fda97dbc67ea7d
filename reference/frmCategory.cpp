/*
 * Edits the Category table, whose rows are keyed by a code together with their department. The
 * constructor lays out the controls and wires each event to one handler, and Form_Load gives the
 * grid its joined query before starting the way btnNew_Click does. GridFilter is the state the
 * handlers share: choosing a department, typing in the name box and pressing Enter each rewrite it
 * before FillCategoryGrid applies it. A double-clicked row becomes the picked row and is copied
 * into the boxes, and Save and Delete then work on the code and department those boxes show.
 */
#include "reference/frmCategory.h"

#include <QBoxLayout>
#include <QGridLayout>

#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

frmCategory::frmCategory(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(session, GrdCategory) {
    SetCaption(".:::CATEGORY INFORMATION :::.");
    auto* g = new QGridLayout(this);
    g->addWidget(&lblDepartment, 0, 0);
    g->addWidget(&DepartmentId, 0, 1);
    g->addWidget(&lblCode, 1, 0);
    g->addWidget(&CategoryId, 1, 1);
    g->addWidget(&lblCategory, 2, 0);
    g->addWidget(&Description, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (ui::CommandButton* b : {&btnNew, &btnSave, &btnDelete, &btnPrint, &btnClose})
        buttons->addWidget(b);
    g->addLayout(buttons, 3, 0, 1, 2);
    g->addWidget(&GrdCategory, 4, 0, 1, 2);
    resize(520, 460);

    // Column 0 holds the department's key and column 1, the one shown, its name; DepartmentKey
    // reads the key back by column name.
    DepartmentId.SetColumns({"DepartmentId", "DepartmentName"});
    DepartmentId.SetDisplayColumn(1);
    DepartmentId.RowChosen = [this] { DepartmentId_RowChosen(); };
    Description.Change = [this] { Description_Change(); };
    Description.KeyPress = [this](int& k) { Description_KeyPress(k); };
    GrdCategory.DblClick = [this] { GrdCategory_DblClick(); };
    btnNew.Click = [this] { btnNew_Click(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnDelete.Click = [this] { btnDelete_Click(); };
    btnPrint.Click = [this] { btnPrint_Click(); };
    WireClose(btnClose, true);
    // The typing starts at the name; the code is numbered on save.
    SetFirstFocus(&Description);
}

void frmCategory::Form_Load() {
    ui::MoveFormToOrigin(*this);
    // Cleared so that the first fill lists the categories of every department.
    GridFilter.clear();
    // The query comes as a head and an ORDER BY tail; every GridFilter built below starts with "
    // where " so that it fits between the two.
    list_.SetQuery(
        std::string("SELECT Category.CategoryID,  Department.DepartmentName ,Category.CategoryName,"
                    "Category.DepartmentID ") +
            " FROM Category INNER JOIN " +
            "  Department ON Category.DepartmentID = Department.DepartmentId  ",
        "  ORDER BY Department.DepartmentName, Category.CategoryName");
    LimitToColumns("Category", {{&Description, "CategoryName"}});
    btnNew_Click();
}

// Refilled from the table on each New and after each successful save, so the combo shows the
// departments stored at that moment; the display column is set again by name after the fill.
void frmCategory::FillDepartments() {
    ui::FillCombo(DepartmentId, Main(),
                  "SELECT DepartmentId,DepartmentName FROM Department ORDER BY DepartmentName");
    DepartmentId.SetDisplayColumn("DepartmentName");
}

void frmCategory::FillCategoryGrid() {
    // The filter goes in before the SQL is copied to the session's SqlText, so SqlText matches
    // what the grid is about to show.
    list_.SetFilter(GridFilter);
    Session().SqlText = list_.Sql();
    list_.Requery();
}

void frmCategory::btnNew_Click() {
    // Dropping the pick first means a later save or delete no longer compares with the row picked
    // before; GridFilter is left alone, so the grid keeps its last filter.
    DropPicked();
    ClearBoxes();
    FillDepartments();
    FillCategoryGrid();
}

void frmCategory::DepartmentId_RowChosen() {
    // For department key 3 this gives " where Category.DepartmentID =3".
    GridFilter = " where Category.DepartmentID =" + DepartmentKey();
    FillCategoryGrid();
}

void frmCategory::Description_Change() {
    if (!Typing()) return;
    // The name prefix is joined to the department, so typing narrows the list only inside the
    // chosen department.
    GridFilter = " where " + StartsWith("Category.CategoryName", Description.Text()) +
                 " and Category.DepartmentID =" + DepartmentKey();
    FillCategoryGrid();
}

void frmCategory::Description_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;  // the focus stays in the name box
    // Enter drops every filter, so the grid lists all categories again.
    GridFilter.clear();
    FillCategoryGrid();
}

void frmCategory::GrdCategory_DblClick() {
    if (GrdCategory.Rows() == 0) return;
    const std::string code = RowText(GrdCategory, "CategoryID");
    const std::string name = RowText(GrdCategory, "CategoryName");
    const std::string department = RowText(GrdCategory, "DepartmentID");
    // The row is found by both code and department, for example CategoryID=5 and DepartmentID=2;
    // when TakePicked refuses, the grid is refilled and the boxes keep what they held.
    if (!TakePicked(
            "Category " + code, "Category",
            "CategoryID=" + NumberText(code) + " and DepartmentID=" + NumberText(department),
            GrdCategory)) {
        FillCategoryGrid();
        return;
    }
    const std::string departmentName = RowText(GrdCategory, "DepartmentName");
    CategoryId.SetText(code);
    // The department first: the name box's filter reads it.
    SetComboRow(DepartmentId, "DepartmentId", department, departmentName);
    Description.SetText(name);
}

void frmCategory::btnSave_Click() {
    const std::string name = sql::TrimBlanksAndTabs(Description.Text());
    // The checks run in this order: department and name present, then a whole-number code, then a
    // code above zero; the first failure stops the save.
    if (!RequiredFilled(
            {{&DepartmentId, ChosenKey(DepartmentId, "DepartmentId"), "Choose the department."},
             {&Description, name, "Enter the category's name."}}))
        return;
    // A code that reads as 0 would store a category no section can be saved
    // under.
    if (!WholeNumbersOnly({{&CategoryId, "Code"}})) return;
    if (!CodeAboveZero({&CategoryId, "Code"})) return;
    const std::string department = DepartmentKey();
    // An empty code box is a new category, numbered within its department
    // inside the save.
    const std::string typed = sql::TrimBlanksAndTabs(CategoryId.Text());
    // The scope DepartmentID=<key> makes SaveEdited number a new category within its department;
    // the lambda builds the statements for whatever code it settles on.
    const RowSaved saved = SaveEdited(
        {"Category", "CategoryId", "DepartmentID=" + department, "Category"},
        typed.empty() ? std::string() : NumberText(typed), "", [&](const std::string& code) {
            RowSave save =
                Replacing("Category", "CategoryID=" + code + " and DepartmentID=" + department);
            save.insertSql = std::string("INSERT INTO Category ") +
                             "(CategoryID, CategoryName, DepartmentID) " + " VALUES     (" + code +
                             "," + sql::Quote(name) + "," + department + ") ";
            save.deleteSql =
                "Delete from Category where CategoryID=" + code + " and DepartmentID=" + department;
            const std::string shown = sql::TrimBlanksAndTabs(DepartmentId.Text());
            save.parents = {{"Department " + department + " \"" + shown + "\"", "Department",
                             "DepartmentID=" + department, "Choose another department.",
                             "DepartmentName", shown}};
            return save;
        });
    // No to replacing a stored category saves nothing: every box keeps what
    // was typed.
    if (saved.declined) return;
    // The code box takes the key SaveEdited settled on, such as the number given to a new
    // category.
    CategoryId.SetText(saved.key);
    TellSaved(saved);
    // Nothing saved: the typing stays for the operator to mend.
    if (!saved.saved) return;
    // The boxes go on showing the saved category: the window keeps it as
    // saved (SaveEdited), so that its next save or delete compares with it.
    FillDepartments();
    FillCategoryGrid();
    btnNew.setFocus();
}

void frmCategory::btnDelete_Click() {
    const std::string key =
        "CategoryID=" + NumberText(CategoryId.Text()) + " and DepartmentID=" + DepartmentKey();
    const std::string name = sql::TrimBlanksAndTabs(Description.Text());
    // For code 5 and the name Soap this gives Category 5 "Soap"; with an empty name it gives just
    // Category 5.
    const std::string named =
        "Category " + NumberText(CategoryId.Text()) + (name.empty() ? "" : " \"" + name + "\"");
    // Both guards use the key taken from the boxes: a category that ITEMS rows or sections are
    // kept under is not deleted, and the last text tells the operator what to do first.
    DeleteRow(Session(), "Delete from Category where " + key, Picked("Category", key),
              {"select count(*) from ITEMS where " + key, named,
               "Move its items to another category first: in the Item Manager, pick each "
               "item, choose another category and press Save."},
              {"select SectionName from Sections where " + key + " order by SectionID", named,
               "section", "sections",
               "Delete its sections first: in the Item Manager, F2 in the Section box opens "
               "the section window."});
    // This runs whatever DeleteRow did, so the boxes and grid are reset either way.
    btnNew_Click();
}

}  // namespace reference

#include "moc_frmCategory.cpp"
