/*
 * Edits a child code table whose rows each carry the key of a parent row. Form_Load reads the
 * table, the grid's query and the parent query from the session once. It binds them to two data
 * sources: ado feeds the Category combo with parent rows and adoGrid feeds the grid with child
 * rows. Columns are found by position: in the grid, 0 is the child key, 1 the parent name, 2 the
 * text and 3 the parent key; in the combo, 0 is the parent key. Save and delete build their
 * statements from those column names, then clear the form and refresh both lists.
 */
#include "reference/frmOption2.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QRegularExpression>

#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

frmOption2::frmOption2(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(adoGrid) {
    auto* g = new QGridLayout(this);
    g->addWidget(&Label1, 0, 0);
    g->addWidget(&Category, 0, 1);
    g->addWidget(&lblCode, 1, 0);
    g->addWidget(&IntCode, 1, 1);
    g->addWidget(&lblDescription, 2, 0);
    g->addWidget(&Description, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(&cmdSave);
    buttons->addWidget(&cmdDelete);
    buttons->addWidget(&cmdClose);
    g->addLayout(buttons, 3, 0, 1, 2);
    g->addWidget(&grid, 4, 0, 1, 2);
    resize(460, 440);

    // The record sources are set only in Form_Load, once the session has handed them over.
    Category.SetDataSource(&ado);
    grid.SetDataSource(&adoGrid);
    EnterStays({&IntCode});
    Category.InitColumns = [this] { Category_InitColumns(); };
    Description.Change = [this] { Description_Change(); };
    Description.KeyPress = [this](int& k) { Description_KeyPress(k); };
    grid.InitColumns = [this] { grid_InitColumns(); };
    grid.DblClick = [this] { grid_DblClick(); };
    cmdSave.Click = [this] { cmdSave_Click(); };
    cmdDelete.Click = [this] { cmdDelete_Click(); };
    WireClose(cmdClose, false);
    // The code box holds the next code already: the typing starts at the
    // description.
    SetFirstFocus(&Description);
}

// Connections are set before the record sources and the refresh, and the display column is chosen
// only after the refresh, when the combo has columns to search.
void frmOption2::Form_Load() {
    table_ = sql::TrimBlanksAndTabs(Session().OptionTable);
    gridSql_ = Session().OptionGridSql;
    parentSql_ = Session().SqlText;
    ui::MoveFormToOrigin(*this);
    core::SetAdodcConnections(*this, Session());
    list_.SetQuery(gridSql_, "");
    adoGrid.SetRecordSource(gridSql_);
    ado.SetRecordSource(parentSql_);
    RefreshLists();
    // Only a parent query that returns a Description column changes the shown column.
    if (Category.FindColumn("Description") >= 0) Category.SetDisplayColumn("Description");
    LimitToColumns(table_, {{&Description, "Description"}});
}

void frmOption2::RefreshLists() {
    ado.Refresh();
    adoGrid.Refresh();
}

void frmOption2::Category_InitColumns() {
    // Hides the parent key and blanks the caption over the name column.
    if (Category.Cols() > 0) Category.SetColumnVisible(0, false);
    if (Category.Cols() > 1) Category.SetColumnCaption(1, "");
}

void frmOption2::grid_InitColumns() {
    // The fourth column, the parent key, stays loaded for picking and saving but is hidden.
    if (grid.Cols() > 3) grid.SetColumnVisible(3, false);
}

// Column names come from the grid's current result; before it has that many columns they are
// empty.
std::string frmOption2::ChildKeyColumn() const {
    return grid.Cols() > 0 ? grid.ColumnName(0) : std::string();
}
std::string frmOption2::ParentKeyColumn() const {
    return grid.Cols() > 3 ? grid.ColumnName(3) : std::string();
}

std::string frmOption2::ParentKey() const {
    // "0" when the combo has no columns yet, so the statements still get a number.
    return Category.Cols() > 0 ? ComboKey(Category, Category.ColumnName(0)) : std::string("0");
}

std::string frmOption2::ParentTable() const {
    // Takes the first word after "from", dots and brackets included: "select * from dbo.[Country]
    // where x" yields dbo.[Country]; a query with no match yields an empty string, and the save
    // then names no parent.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([\\w.\\[\\]]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(QString::fromStdString(parentSql_));
    return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

void frmOption2::Description_Change() {
    if (!IsLoaded()) return;
    const std::string third = grid.Cols() > 2 ? grid.ColumnName(2) : std::string("Description");
    // gridSql_ must end where a WHERE clause can follow; for table Currency and column Description
    // the list runs with a prefix test on Currency.Description and is ordered by it.
    list_.Run(gridSql_ + " where " + StartsWith(table_ + "." + third, Description.Text()) +
              " order by " + table_ + "." + third);
}

void frmOption2::Description_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    cmdSave_Click();
}

void frmOption2::grid_DblClick() {
    // A row is taken only when the grid has all four columns.
    if (grid.Rows() == 0 || grid.Cols() < 4) return;
    const int r = grid.Row();
    const std::string code = sql::TrimBlanksAndTabs(grid.CellText(r, 0));
    const std::string parentName = sql::TrimBlanksAndTabs(grid.CellText(r, 1));
    const std::string parentKey = sql::TrimBlanksAndTabs(grid.CellText(r, 3));
    const std::string description = grid.CellText(r, "Description");
    // When the pick is refused, both lists are refreshed and the boxes keep what they held.
    if (!TakePicked(table_ + " " + NumberText(code), table_,
                    ChildKeyColumn() + "=" + NumberText(code), grid)) {
        RefreshLists();
        return;
    }
    IntCode.SetText(code);
    // The combo row is chosen by its key column, with the parent name from the grid.
    if (Category.Cols() > 0) SetComboRow(Category, Category.ColumnName(0), parentKey, parentName);
    Description.SetText(description);
}

void frmOption2::cmdSave_Click() {
    const std::string description = sql::TrimBlanksAndTabs(Description.Text());
    // An empty key when the combo has no columns, which RequiredFilled then reports.
    const std::string chosen =
        Category.Cols() > 0 ? ChosenKey(Category, Category.ColumnName(0)) : "";
    if (!RequiredFilled({{&Category, chosen, "Choose the category."},
                         {&Description, description, "Enter the description."}}))
        return;
    const std::string k = ChildKeyColumn(), p = ParentKeyColumn();
    if (!WholeNumbersOnly({{&IntCode, "Code"}})) return;
    const std::string parent = ParentKey();
    // An empty code box is a new row, numbered inside the save; it never
    // replaces a row of the same text and parent, which a save of a picked
    // row merges into itself.
    const std::string typed = sql::TrimBlanksAndTabs(IntCode.Text());
    // The empty scope numbers a new code across the whole table, not within a parent.
    const RowSaved saved = SaveEdited(
        {table_, k, "", "Code"}, typed.empty() ? std::string() : NumberText(typed), "",
        [&](const std::string& code) {
            RowSave save = Replacing(table_, k + "=" + code);
            // Besides the row under this code, this removes any row with the same text under the
            // same parent, so a picked row saved onto existing text takes that row's place;
            // clashSql finds those rows.
            save.deleteSql = "Delete from " + table_ + " where " + k + "=" + code +
                             " or ( Description=" + sql::Quote(description) + " and " + p + "=" +
                             parent + ")";
            save.clashSql = "select " + k + " from " + table_ +
                            " where Description=" + sql::Quote(description) + " and " + p + "=" +
                            parent;
            save.text = "\"" + description + "\"";
            save.insertSql = "INSERT INTO " + table_ + " (" + k + ", Description, " + p +
                             " ) values ( " + code + "," + sql::Quote(description) + "," + parent +
                             " ) ";
            if (const std::string t = ParentTable(); !t.empty()) {
                const std::string shown = sql::TrimBlanksAndTabs(Category.Text());
                // The list shows the parent's own column: its name as chosen.
                const std::string nameColumn =
                    Category.DisplayColumn() > 0 && Category.DisplayColumn() < Category.Cols()
                        ? Category.ColumnName(Category.DisplayColumn())
                        : std::string();
                save.parents = {
                    {t + " " + parent + " \"" + shown + "\"", t,
                     Category.ColumnName(0) + "=" + parent,
                     "Choose another " + QString::fromStdString(t).toLower().toStdString() + ".",
                     nameColumn, shown}};
            }
            return save;
        });
    if (saved.declined) return;
    TellSaved(saved);
    // The pick is dropped here even when nothing was saved.
    DropPicked();
    if (!saved.saved) return;
    // After a save the form, the combo's choice and both lists start over.
    ui::ClearForm(*this);
    Category.ClearValues();
    RefreshLists();
    Category.setFocus();
}

void frmOption2::cmdDelete_Click() {
    // Only the code is checked by DeleteRow, with no owned rows; the form is cleared and the lists
    // refreshed whatever the outcome.
    const std::string key = ChildKeyColumn() + "=" + NumberText(IntCode.Text());
    DeleteRow(Session(), "Delete from " + table_ + " where " + key, Picked(table_, key));
    DropPicked();
    ui::ClearForm(*this);
    Category.ClearValues();
    RefreshLists();
}

}  // namespace reference

#include "moc_frmOption2.cpp"
