/*
 * Edits Sections rows, each keyed by department, category and section code together. Choosing a
 * department refills the category combo with that department's categories. The grid lists sections
 * joined to their department and category names. A double-clicked row fills the boxes, including
 * the hidden SectionID box, and save and delete take their three keys from the two combos and that
 * box. After a save that went through, or after any delete, btnNew_Click resets the window.
 */
#include "reference/frmSections.h"

#include <QBoxLayout>
#include <QGridLayout>

#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

namespace {

// Category is joined on both DepartmentID and CategoryID because category codes are numbered
// within their department, so a CategoryID alone can match several categories.
const std::string kSectionListHead =
    std::string(
        " SELECT     DEPARTMENT.DepartmentName, Category.CategoryName, Sections.SectionName, "
        "Sections.DepartmentID, Sections.CategoryID,") +
    "                      Sections.SectionID " + " FROM         DEPARTMENT INNER JOIN " +
    "                      Category ON DEPARTMENT.DepartmentID = Category.DepartmentID INNER "
    "JOIN " +
    "                      Sections ON Category.DepartmentID = Sections.DepartmentID AND "
    "Category.CategoryID = "
    "Sections.CategoryID ";
// Kept apart from the head so that list_ can place a filter between them.
const std::string kSectionListOrder =
    " ORDER BY DEPARTMENT.DepartmentName, Category.CategoryName, Sections.SectionName ";

}  // namespace

frmSections::frmSections(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(session, SectionGrid) {
    SetCaption("Sections");
    auto* g = new QGridLayout(this);
    g->addWidget(&lblDepartment, 0, 0);
    g->addWidget(&DepartmentId, 0, 1);
    g->addWidget(&lblCategory, 1, 0);
    g->addWidget(&CategoryID, 1, 1);
    g->addWidget(&lblSection, 2, 0);
    g->addWidget(&SectionName, 2, 1);
    g->addWidget(&SectionID, 2, 2);
    auto* buttons = new QHBoxLayout;
    for (ui::CommandButton* b : {&btnNew, &btnSave, &btnDelete, &btnPrint, &btnClose})
        buttons->addWidget(b);
    g->addLayout(buttons, 3, 0, 1, 3);
    g->addWidget(&SectionGrid, 4, 0, 1, 3);
    resize(560, 460);
    // The code lives only in this hidden box, filled from a picked row and emptied by New.
    SectionID.hide();  // the operator cannot type a code

    DepartmentId.SetColumns({"DepartmentId", "DepartmentName"});
    DepartmentId.SetDisplayColumn(1);
    // The third column carries each category's department.
    CategoryID.SetColumns({"CategoryID", "CategoryName", "DepartmentID"});
    CategoryID.SetDisplayColumn(1);
    DepartmentId.RowChosen = [this] { DepartmentId_RowChosen(); };
    SectionName.Change = [this] { SectionName_Change(); };
    SectionGrid.DblClick = [this] { SectionGrid_DblClick(); };
    btnNew.Click = [this] { btnNew_Click(); };
    btnSave.Click = [this] { btnSave_Click(); };
    btnDelete.Click = [this] { btnDelete_Click(); };
    btnPrint.Click = [this] { btnPrint_Click(); };
    WireClose(btnClose, true);
    // The typing starts at the name; the code is numbered on save.
    SetFirstFocus(&SectionName);
}

void frmSections::Form_Load() {
    ui::MoveFormToOrigin(*this);
    list_.SetQuery(kSectionListHead, kSectionListOrder);
    LimitToColumns("Sections", {{&SectionName, "SectionName"}});
    // Called after the query is set, so the first fill uses it.
    btnNew_Click();
}

void frmSections::btnNew_Click() {
    // Clearing every box also empties the hidden code, so the next save makes a new section.
    ui::ClearForm(*this);
    ui::FillCombo(DepartmentId, Main(),
                  "SELECT DepartmentId,DepartmentName FROM Department ORDER BY DepartmentName");
    DepartmentId.SetDisplayColumn("DepartmentName");
    // The empty filter shows every section, and SqlText is then copied to match.
    list_.SetFilter("");
    Session().SqlText = list_.Sql();
    list_.Requery();
}

void frmSections::DepartmentId_RowChosen() {
    // The category combo is emptied first, so a category of the previous department cannot stay
    // chosen; with no department text it stays empty.
    CategoryID.RemoveAll();
    CategoryID.ClearValues();
    CategoryID.SetText("");
    if (sql::TrimBlanksAndTabs(DepartmentId.Text()).empty()) return;
    ui::FillCombo(CategoryID, Main(),
                  "SELECT     *  FROM         Category  WHERE     DepartmentID =" +
                      DepartmentKey() + " ORDER BY CategoryName");
    CategoryID.SetDisplayColumn("CategoryName");
}

void frmSections::SectionName_Change() {
    if (!IsLoaded()) return;
    // The list follows the chosen department and category, whatever is typed.
    list_.SetFilter(
        " Where  DEPARTMENT.DepartmentName=" +
        sql::Quote(sql::TrimBlanksAndTabs(DepartmentId.Text())) +
        " and Category.CategoryName=" + sql::Quote(sql::TrimBlanksAndTabs(CategoryID.Text())));
    Session().SqlText = list_.Sql();
    list_.Requery();
}

void frmSections::SectionGrid_DblClick() {
    if (SectionGrid.Rows() == 0) return;
    // The code is read as a number; the other keys are read as text and passed through NumberText
    // at the pick.
    const std::string code = RowNumber(SectionGrid, "SectionID");
    const std::string name = RowText(SectionGrid, "SectionName");
    const std::string department = RowText(SectionGrid, "DepartmentID");
    const std::string departmentName = RowText(SectionGrid, "DepartmentName");
    const std::string category = RowText(SectionGrid, "CategoryID");
    if (!TakePicked("Section " + code, "Sections",
                    SectionKey(NumberText(department), NumberText(category), code), SectionGrid)) {
        // On a refused pick only the grid is requeried, and the boxes keep what they held.
        list_.Requery();
        return;
    }
    const std::string categoryName = RowText(SectionGrid, "CategoryName");
    SectionID.SetText(code);
    SetComboRow(DepartmentId, "DepartmentId", department, departmentName);
    SetComboRow(CategoryID, "CategoryID", category, categoryName);
    SectionName.SetText(name);
}

std::string frmSections::SectionKey(const std::string& department, const std::string& category,
                                    const std::string& section) {
    // Builds the three-key condition used for picking, deleting and replacing a section.
    return "DepartmentID=" + department + " and CategoryID=" + category +
           " and SectionID=" + section;
}

std::string frmSections::DeleteStatement() const {
    // Reads the keys from the combos and the hidden code box, not from the picked row.
    return " DELETE FROM Sections  WHERE   DepartmentID = " + DepartmentKey() +
           " AND CategoryID =" + CategoryKey() + " AND SectionID =" + NumberText(SectionID.Text());
}

void frmSections::btnSave_Click() {
    const std::string name = sql::TrimBlanksAndTabs(SectionName.Text());
    // An empty name stops the save before any message.
    if (name.empty()) return;
    const std::string department = DepartmentKey(), category = CategoryKey();
    // A section belongs to a category of a department; without both chosen
    // it would be stored where no list shows it. The operator is told, as
    // the category editor tells.
    if (!RequiredFilled(
            {{&DepartmentId, ChosenKey(DepartmentId, "DepartmentId"), "Choose the department."},
             {&CategoryID, ChosenKey(CategoryID, "CategoryID"), "Choose the category."}}))
        return;
    // The hidden box can hold only codes taken from the grid, but it is checked as a typed one.
    if (!WholeNumbersOnly({{&SectionID, "Section"}})) return;
    // An empty code box is a new section, numbered within its department
    // and category inside the save.
    const std::string typed = sql::TrimBlanksAndTabs(SectionID.Text());
    const RowSaved saved = SaveEdited(
        {"Sections", "SectionID", "DepartmentID= " + department + " and CategoryID = " + category,
         "Section"},
        typed.empty() ? std::string() : NumberText(typed), "", [&](const std::string& code) {
            // The stored section is replaced by deleting it under all three keys and inserting the
            // new values.
            RowSave save = Replacing("Sections", SectionKey(department, category, code));
            save.deleteSql = " DELETE FROM Sections  WHERE   DepartmentID = " + department +
                             " AND CategoryID =" + category + " AND SectionID =" + code;
            save.insertSql = std::string("INSERT INTO Sections ") +
                             "                      (DepartmentID, CategoryID, SectionID, "
                             "SectionName) " +
                             " VALUES     (" + department + "," + category + "," + code + "," +
                             sql::Quote(name) + ")";
            const std::string departmentShown = sql::TrimBlanksAndTabs(DepartmentId.Text());
            const std::string categoryShown = sql::TrimBlanksAndTabs(CategoryID.Text());
            // Both parents are listed: the department by its key, and the category by department
            // and category together, each with the name its combo shows.
            save.parents = {{"Department " + department + " \"" + departmentShown + "\"",
                             "Department", "DepartmentID=" + department,
                             "Choose another department.", "DepartmentName", departmentShown},
                            {"Category " + category + " \"" + categoryShown + "\"", "Category",
                             "DepartmentID=" + department + " and CategoryID=" + category,
                             "Choose another category.", "CategoryName", categoryShown}};
            return save;
        });
    if (saved.declined) return;
    TellSaved(saved);
    // Nothing saved: the typing stays for the operator to mend.
    if (!saved.saved) return;
    // The pick is dropped only after a save went through, so an unsaved edit still compares with
    // the picked row.
    DropPicked();
    btnNew_Click();
}

void frmSections::btnDelete_Click() {
    const std::string key =
        SectionKey(DepartmentKey(), CategoryKey(), NumberText(SectionID.Text()));
    const std::string name = sql::TrimBlanksAndTabs(SectionName.Text());
    DeleteRow(
        Session(), DeleteStatement(), Picked("Sections", key),
        {"select count(*) from ITEMS where " + key,
         "Section " + NumberText(SectionID.Text()) + (name.empty() ? "" : " \"" + name + "\""),
         "Move its items to another section first: in the Item Manager, pick each item, "
         "choose another section and press Save."});
    // Runs whatever DeleteRow did, so the boxes, combos and grid are reset either way.
    btnNew_Click();
}

}  // namespace reference

#include "moc_frmSections.cpp"
