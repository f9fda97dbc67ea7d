#include "reference/frmOption.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QMdiSubWindow>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

frmOption::frmOption(core::Session& session, QWidget* parent)
    : EditorWindow(session, parent), list_(session, grid) {
    SetCaption(".::: GENERAL OPTION :::.");
    auto* g = new QGridLayout(this);
    g->addWidget(&lblCode, 0, 0);
    g->addWidget(&IntCode, 0, 1);
    g->addWidget(&lblDescription, 1, 0);
    g->addWidget(&txtDescription, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(&cmdSave);
    buttons->addWidget(&cmdDelete);
    buttons->addWidget(&cmdClose);
    g->addLayout(buttons, 2, 0, 1, 2);
    g->addWidget(&grid, 3, 0, 1, 2);
    resize(420, 420);

    // The code box has no key handling of its own: Enter there does nothing.
    EnterStays({&IntCode});
    txtDescription.KeyPress = [this](int& k) { txtDescription_KeyPress(k); };
    grid.InitColumns = [this] { grid_InitColumns(); };
    grid.CellChosen = [this](int r, int c) { grid_CellChosen(r, c); };
    grid.KeyPress = [this](int& k) { grid_KeyPress(k); };
    cmdSave.Click = [this] { cmdSave_Click(); };
    cmdDelete.Click = [this] { cmdDelete_Click(); };
    WireClose(cmdClose, false);
    // The code box holds the next code already: the typing starts at the
    // description.
    SetFirstFocus(&txtDescription);
}

void frmOption::Form_Load() {
    // The hand-over values are read once: each open editor stays on its table.
    table_ = sql::TrimBlanksAndTabs(Session().OptionTable);
    key_ = sql::TrimBlanksAndTabs(Session().OptionKeyColumn);
    ui::MoveFormToOrigin(*this);
    list_.SetQuery("select * from " + table_ + " ORDER BY " + key_, "");
    FillList();
    // The description box takes the length of the table's text column.
    if (grid.Cols() >= 2) LimitToColumns(table_, {{&txtDescription, grid.ColumnName(1).c_str()}});
    // Beside the menus' usual place, at the top of the window area.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (!frame->isWindow()) frame->move(3435 / 15, 0);
    OfferNextCode();
    txtDescription.SetText("");
}

void frmOption::OfferNextCode() {
    offered_ = NextKey(table_, key_);
    IntCode.SetText(offered_);
}

void frmOption::FillList() {
    list_.Requery();
}

void frmOption::grid_InitColumns() {
    for (int c = 2; c < grid.Cols(); ++c) grid.SetColumnVisible(c, false);
}

void frmOption::PickRow() {
    if (grid.Rows() == 0 || grid.Cols() < 2) return;
    const std::string code = NumberText(grid.CellText(grid.Row(), 0));
    // Named as the operator knows the row: its code and its text, never the
    // table's name.
    const std::string text = sql::TrimBlanksAndTabs(grid.CellText(grid.Row(), 1));
    if (!TakePicked("Code " + code + (text.empty() ? "" : " \"" + text + "\""), table_,
                    key_ + "=" + code, grid)) {
        FillList();
        return;
    }
    IntCode.SetText(NumberText(grid.CellText(grid.Row(), 0)));
    txtDescription.SetText(sql::TrimBlanksAndTabs(grid.CellText(grid.Row(), 1)));
}

void frmOption::grid_CellChosen(int, int) {
    PickRow();
}

void frmOption::grid_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    PickRow();
    keyAscii = 0;
}

void frmOption::txtDescription_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    keyAscii = 0;
    cmdSave_Click();
}

void frmOption::cmdSave_Click() {
    if (!WholeNumbersOnly({{&IntCode, "Code"}})) return;
    const std::string typed = sql::TrimBlanksAndTabs(IntCode.Text());
    // A code below 0 would be stored, and the next code offered after it.
    if (IntCode.Number() < 0) {
        Prompt().Message("Code: \"" + typed +
                             "\" is no code. A code is a number from 1 up; 0 or an empty "
                             "code box saves a new row.",
                         ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        IntCode.setFocus();
        return;
    }
    // An empty code, 0 or the code the window offered is a new row: it is
    // numbered inside the save, and never replaces a row another computer
    // saved under the offered code meanwhile.
    const bool isNew = typed.empty() || IntCode.Number() == 0 || typed == offered_;
    if (typed.empty() || IntCode.Number() == 0) OfferNextCode();
    const std::string description = sql::TrimBlanksAndTabs(txtDescription.Text());
    if (description.empty()) return;
    // The list's second column is the table's text column.
    const std::string textColumn = grid.Cols() >= 2 ? grid.ColumnName(1) : std::string();
    const RowSaved saved =
        SaveEdited({table_, key_, "", "Code"}, isNew ? std::string() : NumberText(typed),
                   isNew ? offered_ : std::string(), [&](const std::string& code) {
                       RowSave save = Replacing(table_, key_ + "=" + code);
                       // Each text is unique in its table: saving it under a code
                       // removes the other rows that carry it, so a rename onto an
                       // existing text merges. A new row never removes one.
                       save.deleteSql = "delete from " + table_ + "  where " + key_ + " = " + code;
                       if (!textColumn.empty()) {
                           save.deleteSql += " or " + textColumn + " =" + sql::Quote(description);
                           save.clashSql = "select " + key_ + " from " + table_ + " where " +
                                           textColumn + " =" + sql::Quote(description);
                           save.text = "\"" + description + "\"";
                       }
                       save.insertSql = "Insert into " + table_ + " values(" + code + "," +
                                        sql::Quote(description) + ")";
                       return save;
                   });
    if (saved.declined) return;
    TellSaved(saved);
    DropPicked();
    if (!saved.saved) return;
    txtDescription.SetText("");
    OfferNextCode();
    txtDescription.setFocus();
    FillList();
}

RowOwns frmOption::OwnedRows(const std::string& code) const {
    // A country keeps its currencies under its code; the other code tables
    // are kept by name where they are used, or not at all.
    if (!sql::SameName(table_, "Country")) return {};
    const std::string description = sql::TrimBlanksAndTabs(txtDescription.Text());
    return {"select Description from Currency where Countryid=" + code + " order by Description",
            "Country " + code + (description.empty() ? "" : " \"" + description + "\""), "currency",
            "currencies",
            "A country with currencies is kept; to correct it, type its new name here and "
            "press Save."};
}

void frmOption::cmdDelete_Click() {
    if (sql::TrimBlanksAndTabs(txtDescription.Text()).empty() ||
        sql::TrimBlanksAndTabs(IntCode.Text()).empty())
        return;
    const std::string code = NumberText(IntCode.Text());
    if (core::GetScalar(Session(),
                        "select count(*) from " + table_ + "  where " + key_ + " = " + code) == "0")
        return;
    DeleteRow(Session(), " delete from " + table_ + "  where " + key_ + " = " + code,
              Picked(table_, key_ + "=" + code), {}, OwnedRows(code));
    DropPicked();
    Prompt().Message("Record Deleted", ui::Buttons::Ok);
    FillList();
}

}  // namespace reference

#include "moc_frmOption.cpp"
