#pragma once

// What the reference editors share: the list they show (filled row by row or
// bound to a data control), the filter typed into the name box, the pick of a
// list row into the boxes, numbering of new rows and the save that replaces a
// row. Each editor keeps only its own statements and boxes.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Catalog.h"
#include "core/SessionWindow.h"
#include "core/TypedNumbers.h"
#include "rules/StoredRecord.h"

class QGridLayout;

namespace core {
struct Session;
}
namespace sql {
class Connection;
}
namespace ui {
class Adodc;
class CommandButton;
class DataCombo;
class DataGrid;
class TextBox;
struct KeyEvents;
}  // namespace ui

namespace reference {

// The number a box's text reads as, as SQL text ("750 ml" -> 750, "" -> 0).
std::string NumberText(std::string_view boxText);
// A Like condition on a column for a name typed into a box: the column starts
// with the trimmed text ("col Like 'ab%'"), the text quoted.
std::string StartsWith(std::string_view column, std::string_view typed);
// The column contains the trimmed text anywhere ("col like '%ab%'").
std::string Contains(std::string_view column, std::string_view typed);

// The list of an editor. List-filled: each run refills the grid through
// FillGrid. Bound: each run makes the text the data control's query and
// refreshes it, so its bound grid reloads.
class EditorList {
  public:
    EditorList(core::Session& session, ui::DataGrid& grid);  // list-filled
    explicit EditorList(ui::Adodc& source);                  // bound

    // The list's query in three parts: head (select ... from ...), the filter
    // (" where ..." or empty) and the tail (" order by ...").
    void SetQuery(std::string head, std::string tail);
    void SetFilter(std::string filter) { filter_ = std::move(filter); }
    const std::string& Filter() const { return filter_; }
    // head + filter + tail
    std::string Sql() const { return head_ + filter_ + tail_; }

    // Runs Sql().
    void Requery();
    // Runs a whole text of its own (the list narrowed some other way).
    void Run(std::string_view sqlText);
    // The last text run.
    const std::string& LastSql() const { return last_; }

  private:
    core::Session* session_ = nullptr;
    ui::DataGrid* grid_ = nullptr;
    ui::Adodc* source_ = nullptr;
    std::string head_, filter_, tail_, last_;
};

// The statements of a save of one row, for the key it is saved under. A
// row the window opened (or whose code the operator typed) is replaced: the
// delete, then the insert, in one transaction, so a rejected insert leaves
// the old row where it was. Columns in `keep` are the stored row's columns
// that the editor has no box for: they are read before the delete and
// written onto the new row, so that a save does not wipe what other parts of
// the program keep there. A new row is only inserted.
struct RowSave {
    std::string deleteSql;
    std::string insertSql;     // also left in session.SqlText
    std::string table;         // for `keep`
    std::string keyCondition;  // the row's key, "DepartmentID=5"
    std::vector<std::string> keep;
    // For a new row of a table whose texts are unique: a query whose first
    // column gives the key of a stored row that already holds the text
    // (`text`, as the operator is told it); such a row is never replaced by
    // a new one, so nothing is saved then.
    std::string clashSql;
    std::string text;
    // The row the editor picked from its list (EditorWindow::Picked, which
    // EditorWindow::Replacing fills in with `table` and `keyCondition`): when
    // another computer changed or deleted that row since, nothing is written
    // (rules::records::RecordChanged, which the button shows).
    rules::records::Snapshot stored;
    // The rows this one is saved under, as chosen from the window's lists:
    // each must still be stored when the save writes, or nothing is written
    // (rules::records::CheckParents, which the button shows).
    std::vector<rules::records::ParentRow> parents;
};

// How a new row is numbered: inside its save's transaction, the highest key
// stored (within the parent's rows) plus one, so that two computers saving
// new rows at once never take one number, and a new row never replaces
// another.
struct RowNumbering {
    std::string table;   // "Category"
    std::string column;  // "CategoryID"
    std::string parent;  // "DepartmentID=3": numbering within the parent's rows; "" none
    std::string noun;    // what the operator calls the number: "Category", "Code"
};

// What a save did.
struct RowSaved {
    bool saved = false;
    std::string key;   // the number the row was saved under (as SQL text)
    std::string told;  // what the operator is to be told ("" nothing)
    // The operator said No to replacing a stored row the window did not
    // open (EditorWindow::SaveEdited): nothing was saved, the boxes stay.
    bool declined = false;
    // The row as the save left it, read inside its transaction: what the
    // window's next save or delete of it compares with.
    rules::records::Snapshot stored;
};

// Saves a row. `key` is the number of the row the window replaces (its code
// box as the number it reads as); "" for a new row, which takes the number
// the window offered in its code box (`offered`, "" when it offered none)
// while no stored row holds it, and the next free number otherwise. The
// operator is told the number of a new row unless it is the one offered.
RowSaved SaveRow(core::Session& session, const RowNumbering& numbering, const std::string& key,
                 const std::string& offered,
                 const std::function<RowSave(const std::string& key)>& statements);

// Rows of other tables that need the row a delete would remove: `countSql`
// counts them inside the delete's transaction; when it finds any, nothing is
// deleted and the operator is told `what` (`what` + " is used by 23
// items"), and `then`, what to do first.
struct RowInUse {
    std::string countSql;
    std::string what;
    std::string then;
};

// Rows of a lower group kept under the row's number (a category's
// sections): `namesSql` lists their names inside the delete's transaction.
// While there are any, nothing is deleted and the operator is told their
// names (`what` + " has 2 sections: ..."), and `then`: the next row saved
// under the freed number would take them over unseen.
struct RowOwns {
    std::string namesSql;
    std::string what;
    std::string noun;  // "section" (one), "sections" (more)
    std::string nouns;
    std::string then;
};

// Runs an editor's delete of a row in one transaction, after the same
// comparison with the row as the editor picked it (`stored`); refused while
// `inUse` finds rows that need it, or `owns` rows kept under it.
void DeleteRow(core::Session& session, const std::string& deleteSql,
               const rules::records::Snapshot& stored, const RowInUse& inUse = {},
               const RowOwns& owns = {});

// The text of a column in the grid's current row, trimmed; "" when the grid
// has no row or no such column.
std::string RowText(const ui::DataGrid& grid, std::string_view column);
// The same read as a number and written as plain decimal text.
std::string RowNumber(const ui::DataGrid& grid, std::string_view column);
// Loads a lookup combo as a row pick does: its key column's value and its text.
void SetComboRow(ui::DataCombo& combo, std::string_view keyColumn, std::string key,
                 std::string text);
// The key a lookup combo holds, as SQL text (0 when nothing is chosen).
std::string ComboKey(const ui::DataCombo& combo, std::string_view keyColumn);
// The key of the row chosen in a lookup combo, "" when its text names no
// listed row (a typed text that matches none reads as key 0), so a save can
// ask for the choice instead of storing the row under no parent.
std::string ChosenKey(const ui::DataCombo& combo, std::string_view keyColumn);

// Whether the table has the column (a column a set-up script adds may be
// missing on an older database).
using core::HasColumn;

// The declared length of a text column (nvarchar(50) -> 50).
using core::ColumnTextLength;

// The base of the reference editors.
// The rows of labelled boxes inside a frame: a caption in the first column,
// the box in the second and an optional companion box in the third.
class FrameRows {
  public:
    explicit FrameRows(QWidget* frame);
    void Add(QWidget& label, QWidget& box, QWidget* extra = nullptr);

  private:
    QWidget* frame_;
    QGridLayout* grid_;
    int row_ = 0;
};

// The frame "Frame2" holding a row of command buttons, in their order.
QWidget* ButtonFrame(QWidget* parent, std::initializer_list<ui::CommandButton*> buttons);

class EditorWindow : public core::SessionWindow {
    Q_OBJECT
  public:
    explicit EditorWindow(core::Session& session, QWidget* parent = nullptr);

  protected:
    sql::Connection& Main() const;
    // The next key over a table's column (the table may carry a where
    // clause naming the parent), as SQL text.
    std::string NextKey(std::string_view table, std::string_view column) const;
    // A required box and what the operator is asked to do when it is empty
    // ("Enter the supplier's name.").
    struct Required {
        QWidget* box;
        std::string text;  // what the box holds
        const char* ask;
    };
    // The first required box left empty (after trimming) is named in the
    // "Information Missing" message (information icon, the window's caption
    // as title) and takes the focus; false when one was empty.
    bool RequiredFilled(std::initializer_list<Required> boxes);
    // Tells the operator what a save did (RowSaved::told), the window's
    // caption as title; nothing when there is nothing to tell.
    void TellSaved(const RowSaved& saved);
    // Close unloads the window; with escCloses Esc presses it too.
    void WireClose(ui::CommandButton& close, bool escCloses);
    // Boxes in which Enter does nothing (the others move the focus on).
    static void EnterStays(std::initializer_list<ui::KeyEvents*> boxes);
    // ClearForm for a reset (New): the boxes it empties report Change, but a
    // reset is no typing, so the typing filters leave the list alone.
    void ClearBoxes();
    // Whether a Change of a box comes from the operator (or a row pick)
    // rather than from the load or a reset.
    bool Typing() const { return IsLoaded() && !resetting_; }
    // The tab order, which Enter follows, through these controls.
    static void TabOrder(std::initializer_list<QWidget*> controls);

    // A box and the name the operator knows its field by.
    using Field = std::pair<const ui::TextBox*, const char*>;
    // Boxes whose numbers go into numeric columns: true when each text is
    // blank or a number as a whole (core::TypedNumberRefusal). Else the first
    // that is not ("1,500.50", "7abc", "1e3") is refused naming its field,
    // takes the focus, and the result is false, so that the save stops before
    // anything is written.
    bool NumbersReadWhole(std::initializer_list<Field> boxes);
    // The same, each box also held against the range of its column of
    // `table`, so that the database never answers with an overflow.
    struct ColumnField {
        const ui::TextBox* box;
        const char* caption;
        const char* column;
    };
    bool NumbersFit(std::string_view table, std::initializer_list<ColumnField> boxes);
    // The same for boxes that feed codes and positions: a whole number up to
    // core::kLargestCode, naming the largest when it is more.
    bool WholeNumbersOnly(std::initializer_list<Field> boxes);
    // A code box whose text is not empty must read as a code above 0; else
    // the operator is told, naming the field, and the result is false.
    bool CodeAboveZero(const Field& box);
    // Boxes that feed text columns of a table take the columns' declared
    // lengths as their maximum, so that a save never meets the database's
    // "String or binary data would be truncated.".
    void LimitToColumns(std::string_view table,
                        std::initializer_list<std::pair<ui::TextBox*, const char*>> boxes);

    // A row of `table` picked from the list `list` into the boxes, found by
    // `keyCondition` ("DepartmentID=5") and named `name` ("Department 5"):
    // read as it is picked, so that its save or delete compares with it. False
    // when the list shows the row otherwise than it is stored (read before
    // another computer changed it): the operator is told, and the caller
    // reads the list again instead of showing the row.
    bool TakePicked(std::string name, const std::string& table, const std::string& keyCondition,
                    const ui::DataGrid& list);
    // The picked row when `keyCondition` finds it; a row typed over the boxes
    // is another row, and compares with nothing.
    rules::records::Snapshot Picked(const std::string& table,
                                    const std::string& keyCondition) const;
    // New, a delete, or a save that empties the boxes: no row of the list is
    // picked any more.
    void DropPicked() { picked_ = {}; }
    // SaveRow for the row the boxes show. A code typed over the boxes that
    // names a stored row the window did not pick is asked about first
    // (default No), naming the row; No saves nothing. After the save the
    // window keeps the row as saved, so that its next save or delete
    // compares with it.
    RowSaved SaveEdited(const RowNumbering& numbering, const std::string& key,
                        const std::string& offered,
                        const std::function<RowSave(const std::string& key)>& statements);
    // The start of a save's statements for the row `keyCondition` finds in
    // `table`: it is compared with the row as picked (Picked), and the new
    // row takes over the stored row's columns `keep` (RowSave::keep).
    RowSave Replacing(std::string table, std::string keyCondition,
                      std::vector<std::string> keep = {}) const;

  private:
    // Shows a refusal and puts the focus on its box; false when there is none.
    bool Refused(const std::string& why, const ui::TextBox* box);
    bool resetting_ = false;
    rules::records::Snapshot picked_;
};

}  // namespace reference
