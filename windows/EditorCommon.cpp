/*
 * Shared pieces of the reference editor windows: rows of labels and boxes, button frames, SQL
 * conditions built from typed text, a list that reruns its query into a grid or a data control,
 * and the saving and deleting of single rows inside a transaction. SaveRow either replaces the row
 * under a given key or inserts a new row under an offered or next free number, refusing clashes
 * and numbers past the largest code. EditorWindow reads a picked row as a snapshot, and SaveEdited
 * and Replacing hand that snapshot to SaveRow, so a save is checked against the row as the window
 * read it. After a save, picked_ holds the row as written. The remaining methods check typed boxes
 * before a save and tell the operator why one is refused.
 */
#include "windows/EditorCommon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QString>
#include <cctype>
#include <stdexcept>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/Adodc.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "core/ui/WindowRoutines.h"

namespace reference {

// Lays out rows on the frame in a three-column grid; row_ counts the rows added so far.
FrameRows::FrameRows(QWidget* frame) : frame_(frame), grid_(new QGridLayout(frame)) {}

// Each call fills the next grid row: the label in column 0, the box in column 1 and the optional
// extra in column 2.
void FrameRows::Add(QWidget& label, QWidget& box, QWidget* extra) {
    label.setParent(frame_);
    box.setParent(frame_);
    grid_->addWidget(&label, row_, 0);
    grid_->addWidget(&box, row_, 1);
    if (extra) {
        extra->setParent(frame_);
        grid_->addWidget(extra, row_, 2);
    }
    ++row_;
}

// The buttons sit left to right, in the order given, in a new frame named "Frame2".
QWidget* ButtonFrame(QWidget* parent, std::initializer_list<ui::CommandButton*> buttons) {
    auto* frame = new QWidget(parent);
    frame->setObjectName("Frame2");
    auto* row = new QHBoxLayout(frame);
    for (ui::CommandButton* b : buttons) {
        b->setParent(frame);
        row->addWidget(b);
    }
    return frame;
}

std::string NumberText(std::string_view boxText) {
    return sql::NumberLiteral(ui::NumberOf(boxText));
}

// Typed " ab " for column Name gives Name Like followed by the quoted pattern ab%: blanks and tabs
// are trimmed before the wildcard is added.
std::string StartsWith(std::string_view column, std::string_view typed) {
    return std::string(column) + " Like " + sql::Quote(sql::TrimBlanksAndTabs(typed) + "%");
}

// Same as StartsWith but matches anywhere: typed " ab " gives the quoted pattern %ab%.
std::string Contains(std::string_view column, std::string_view typed) {
    return std::string(column) + " like " + sql::Quote("%" + sql::TrimBlanksAndTabs(typed) + "%");
}

// ---- EditorList ----

EditorList::EditorList(core::Session& session, ui::DataGrid& grid)
    : session_(&session), grid_(&grid) {}

// With a data control, Run sets that control's record source instead of filling the grid the other
// constructor takes.
EditorList::EditorList(ui::Adodc& source) : source_(&source) {}

// Head and tail are only stored here; Requery runs the text that Sql() builds from them.
void EditorList::SetQuery(std::string head, std::string tail) {
    head_ = std::move(head);
    tail_ = std::move(tail);
}

void EditorList::Requery() {
    Run(Sql());
}

// last_ keeps the text that ran; the grid path runs it trimmed on the session's main connection.
void EditorList::Run(std::string_view sqlText) {
    last_ = std::string(sqlText);
    if (source_) {
        source_->SetRecordSource(last_);
        source_->Refresh();
        return;
    }
    ui::FillGrid(*grid_, core::MainConnectionOf(*session_), sql::TrimBlanksAndTabs(last_));
}

// ---- Saving ----

namespace {

// Deletes, then inserts; the columns in keep are read before the delete and written back after the
// insert. For example, keep {A, B} reads "select A, B from T where <key>" and then runs "update T
// set A = ?, B = ? where <key>" with the values read.
void ReplaceRow(core::Session& session, sql::Connection& c, const RowSave& save) {
    std::vector<sql::Value> kept;
    if (!save.keep.empty()) {
        std::string cols;
        for (const auto& k : save.keep) cols += (cols.empty() ? "" : ", ") + k;
        sql::Recordset rs =
            c.Execute("select " + cols + " from " + save.table + " where " + save.keyCondition);
        // No stored row means nothing is kept, and the update after the insert is skipped.
        if (!rs.Eof())
            for (int i = 0; i < rs.FieldCount(); ++i) kept.push_back(rs.Field(i));
    }
    c.Execute(save.deleteSql);
    session.SqlText = save.insertSql;
    c.Execute(save.insertSql);
    if (!kept.empty()) {
        std::string sets;
        for (const auto& k : save.keep) sets += (sets.empty() ? "" : ", ") + k + " = ?";
        c.Execute("update " + save.table + " set " + sets + " where " + save.keyCondition, kept);
    }
}

// What an editor's refusal tells the clerk to do next.
constexpr const char* kPickAgain = "Pick it from the list again to see it as stored.";
constexpr const char* kEnterAgain = "Press New to enter it again.";

// The same text serves the picked snapshot and the saved row; Picked compares the texts, so both
// must be built here.
std::string PickedQuery(const std::string& table, const std::string& keyCondition) {
    return "select * from " + table + " where " + keyCondition;
}

// The row `save` wrote, read again inside the save's transaction.
rules::records::Snapshot SavedRow(sql::Connection& c, const RowSave& save, std::string name) {
    // Without a table or key condition there is no row to read back, so the save returns an empty
    // snapshot.
    if (save.table.empty() || save.keyCondition.empty()) return {};
    rules::records::Snapshot s(std::move(name), {PickedQuery(save.table, save.keyCondition)});
    s.SetNextSteps(kPickAgain, kEnterAgain);
    s.Take(c);
    return s;
}

// The parent condition, when given, limits the search to the rows under that parent.
bool KeyHeld(sql::Connection& c, const RowNumbering& n, const std::string& key) {
    return !c.Execute("select " + n.column + " from " + n.table + " where " + n.column + " = " +
                      key + (n.parent.empty() ? "" : " and " + n.parent))
                .Eof();
}

}  // namespace

// A non-empty key replaces that row after checking the snapshot and parents. An empty key inserts
// a new row under the offered code if it is free, else under the next number.
RowSaved SaveRow(core::Session& session, const RowNumbering& numbering, const std::string& key,
                 const std::string& offered,
                 const std::function<RowSave(const std::string& key)>& statements) {
    sql::Connection& c = core::MainConnectionOf(session);
    RowSaved out;
    // The transaction holds the database's write lock from its start: the
    // number read below is still free when the row is inserted.
    sql::Transaction t(c);
    // Any failing check throws before Commit, so nothing of the save stays.
    if (!key.empty()) {
        const RowSave save = statements(key);
        rules::records::Check(c, save.stored);
        rules::records::CheckParents(c, save.parents);
        ReplaceRow(session, c, save);
        out.stored = SavedRow(
            c, save, save.stored.Taken() ? save.stored.Name() : numbering.noun + " " + key);
        t.Commit();
        out.saved = true;
        out.key = key;
        return out;
    }
    // An offered code already held falls back to the next number, and the operator is told of the
    // swap below.
    if (!offered.empty() && !KeyHeld(c, numbering, offered)) {
        out.key = offered;
    } else {
        // The parent condition becomes the where clause of the table text, so numbering counts
        // within the parent.
        const std::int64_t next = core::NextId(
            session,
            numbering.table + (numbering.parent.empty() ? "" : " where " + numbering.parent),
            numbering.column);
        // A stored code at the top of the range leaves no next one that the
        // rest of the program could use: the operator types a free one.
        if (next > core::kLargestCode) {
            out.told = "The next " + numbering.noun + " would be " + std::to_string(next) +
                       ", more than a code can be (the largest is " +
                       std::to_string(core::kLargestCode) +
                       "): nothing was saved. Type a free code in the box.";
            return out;  // the transaction is rolled back
        }
        out.key = std::to_string(next);
    }
    // The statements are built only now, since their text depends on the key that was chosen.
    const RowSave save = statements(out.key);
    rules::records::CheckParents(c, save.parents);
    // Any row from the clash query means the same text is stored under another number: the key is
    // cleared and no insert runs.
    if (!save.clashSql.empty()) {
        const sql::Recordset clash = c.Execute(save.clashSql);
        if (!clash.Eof()) {
            out.key.clear();
            out.told = numbering.noun + " " + sql::FormatNumber(clash.Field(0).Number()) +
                       " already holds " + save.text +
                       ": nothing was saved. Pick it from the list to change it.";
            return out;  // the transaction is rolled back
        }
    }
    session.SqlText = save.insertSql;
    c.Execute(save.insertSql);
    out.stored = SavedRow(c, save, numbering.noun + " " + out.key);
    t.Commit();
    out.saved = true;
    // A used offered code gives no message; no offered code reports the new number; a taken
    // offered code explains the change.
    if (offered.empty())
        out.told = "The new row is saved as " + numbering.noun + " " + out.key + ".";
    else if (out.key != offered)
        out.told = numbering.noun + " " + offered +
                   " was given to another row in another window or on another computer meanwhile: "
                   "the new row is "
                   "saved as " +
                   numbering.noun + " " + out.key + ".";
    return out;
}

// The snapshot is checked, then use and ownership are counted; a refusal throws before Commit, so
// nothing is deleted.
void DeleteRow(core::Session& session, const std::string& deleteSql,
               const rules::records::Snapshot& stored, const RowInUse& inUse, const RowOwns& owns) {
    sql::Connection& c = core::MainConnectionOf(session);
    sql::Transaction t(c);
    rules::records::Check(c, stored);
    if (!inUse.countSql.empty()) {
        const double n = c.Execute(inUse.countSql).Field(0).Number();
        if (n > 0)
            throw std::runtime_error(
                inUse.what + " is used by " + sql::FormatNumber(n) + (n == 1 ? " item" : " items") +
                ": nothing was deleted, since " + (n == 1 ? "it" : "they") +
                " would drop out of every item list and report. " + inUse.then);
    }
    if (!owns.namesSql.empty()) {
        std::vector<std::string> names;
        for (sql::Recordset rs = c.Execute(owns.namesSql); !rs.Eof(); rs.MoveNext())
            names.push_back("\"" + sql::TrimBlanksAndTabs(rs.Field(0).Text()) + "\"");
        if (!names.empty()) {
            // A long list is named by its first rows and a count.
            constexpr size_t kNamed = 10;
            std::string list;
            for (size_t i = 0; i < names.size() && i < kNamed; ++i)
                list += (i ? ", " : "") + names[i];
            if (names.size() > kNamed)
                list += " and " + std::to_string(names.size() - kNamed) + " more";
            throw std::runtime_error(owns.what + " has " + std::to_string(names.size()) + " " +
                                     (names.size() == 1 ? owns.noun : owns.nouns) + " (" + list +
                                     "): nothing was deleted, since the next one saved under " +
                                     "its number would take " +
                                     (names.size() == 1 ? "it" : "them") + " over. " + owns.then);
        }
    }
    c.Execute(deleteSql);
    t.Commit();
}

// ---- Row pick ----

std::string RowText(const ui::DataGrid& grid, std::string_view column) {
    // Returns empty when there is no current row or the grid has no such column.
    if (grid.Rows() == 0 || grid.Row() < 0 || grid.Row() >= grid.Rows()) return {};
    const int c = grid.FindColumn(column);
    if (c < 0) return {};
    return sql::TrimBlanksAndTabs(grid.CellText(grid.Row(), c));
}

std::string RowNumber(const ui::DataGrid& grid, std::string_view column) {
    return NumberText(RowText(grid, column));
}

// The key column is added when missing so the key value can be set on the combo.
void SetComboRow(ui::DataCombo& combo, std::string_view keyColumn, std::string key,
                 std::string text) {
    if (combo.FindColumn(keyColumn) < 0) combo.AddColumn(std::string(keyColumn));
    combo.SetValue(keyColumn, std::move(key));
    combo.SetText(text);
}

std::string ComboKey(const ui::DataCombo& combo, std::string_view keyColumn) {
    // A combo without the key column counts as having no key, "0".
    if (combo.FindColumn(keyColumn) < 0) return "0";
    return NumberText(combo.Value(keyColumn));
}

// The key "0" becomes empty, which reads as nothing chosen.
std::string ChosenKey(const ui::DataCombo& combo, std::string_view keyColumn) {
    const std::string key = ComboKey(combo, keyColumn);
    return key == "0" ? std::string() : key;
}

// ---- EditorWindow ----

EditorWindow::EditorWindow(core::Session& session, QWidget* parent)
    : core::SessionWindow(session, parent) {}

sql::Connection& EditorWindow::Main() const {
    return core::MainConnectionOf(Session());
}

// Table and column names are trimmed before the next id is looked up.
std::string EditorWindow::NextKey(std::string_view table, std::string_view column) const {
    return std::to_string(
        core::NextId(Session(), sql::TrimBlanksAndTabs(table), sql::TrimBlanksAndTabs(column)));
}

// Reads the picked row and keeps it as picked_ only when it still exists and matches what the list
// row shows; otherwise the operator is told and false returned.
bool EditorWindow::TakePicked(std::string name, const std::string& table,
                              const std::string& keyCondition, const ui::DataGrid& list) {
    rules::records::Snapshot read(std::move(name), {PickedQuery(table, keyCondition)});
    read.SetNextSteps(kPickAgain, kEnterAgain);
    read.Take(Main());
    // A pick that fails leaves the boxes as they were, and the row they
    // show as picked: a row said to be gone that the boxes still show (the
    // same row, picked before) is compared with as picked, so that a save
    // is refused and never writes it back under its number.
    if (!read.Existed()) {
        Prompt().Message(read.ListGoneText(), ui::Buttons::Ok, ui::Icon::Information, Caption());
        return false;
    }
    // Only a valid current row is compared; columns the list lacks give nullopt and are left out
    // of the comparison.
    const int row = list.Row();
    if (row >= 0 && row < list.Rows() &&
        !read.ColumnsNotAsShown([&](const std::string& col) -> std::optional<std::string> {
                 const int c = list.FindColumn(col);
                 if (c < 0) return std::nullopt;
                 return list.CellText(row, c);
             })
             .empty()) {
        Prompt().Message(read.ListOlderText(), ui::Buttons::Ok, ui::Icon::Information, Caption());
        return false;
    }
    picked_ = std::move(read);
    return true;
}

rules::records::Snapshot EditorWindow::Picked(const std::string& table,
                                              const std::string& keyCondition) const {
    // Only a snapshot taken with the same query text is returned; any other gives an empty one,
    // and SaveRow then checks nothing stored.
    if (!picked_.Taken() || picked_.Queries().empty() ||
        picked_.Queries().front() != PickedQuery(table, keyCondition))
        return {};
    return picked_;
}

// A key with no picked snapshot, for a row that is stored, asks before that row is overwritten; No
// returns declined without saving.
RowSaved EditorWindow::SaveEdited(
    const RowNumbering& numbering, const std::string& key, const std::string& offered,
    const std::function<RowSave(const std::string& key)>& statements) {
    if (!key.empty()) {
        const RowSave probe = statements(key);
        if (!probe.stored.Taken() && !probe.table.empty() && !probe.keyCondition.empty()) {
            const std::string name = numbering.noun + " " + key;
            rules::records::Snapshot now(name, {PickedQuery(probe.table, probe.keyCondition)});
            now.SetNextSteps(kPickAgain, kEnterAgain);
            now.Take(Main());
            if (now.Existed()) {
                // The stored row's name (or, failing one, its first text)
                // names it to the operator.
                std::string text, other;
                const sql::Recordset row = Main().Execute(now.Queries().front());
                // The first non-blank text column whose name contains "Name" or is "Description"
                // wins, and "-" is skipped. Otherwise the first other text is used: Unit "kg" then
                // ItemName "Rice" names the row "Rice".
                for (int i = 0; i < row.FieldCount() && text.empty(); ++i) {
                    if (row.Field(i).kind() != sql::Value::Kind::Text) continue;
                    const std::string t = sql::TrimBlanksAndTabs(row.Field(i).Text());
                    if (t.empty() || t == "-") continue;
                    const QString column = QString::fromStdString(row.FieldName(i));
                    if (column.contains("Name", Qt::CaseInsensitive) ||
                        column.compare("Description", Qt::CaseInsensitive) == 0)
                        text = t;
                    else if (other.empty())
                        other = t;
                }
                if (text.empty()) text = other;
                const std::string named = name + (text.empty() ? "" : " \"" + text + "\"");
                if (Prompt().AskDestructive(
                        named +
                            " is stored already, and this window did not open it.\nSaving "
                            "replaces it with what this window shows.\n\nReplace " +
                            named +
                            "?\n(No saves nothing: pick it from the list to change it, or empty "
                            "the code box for a new one.)",
                        ui::Icon::Question, Caption()) != ui::Answer::Yes) {
                    RowSaved declined;
                    declined.declined = true;
                    return declined;
                }
                // SaveRow calls the statements again, and Replacing then finds this fresh read
                // through Picked, so the save is checked against it.
                picked_ = std::move(now);
            }
        }
    }
    RowSaved saved = SaveRow(Session(), numbering, key, offered, statements);
    // The next save of the same row is then checked against what this one wrote.
    if (saved.saved && saved.stored.Taken()) picked_ = saved.stored;
    return saved;
}

RowSave EditorWindow::Replacing(std::string table, std::string keyCondition,
                                std::vector<std::string> keep) const {
    RowSave save;
    save.stored = Picked(table, keyCondition);
    save.table = std::move(table);
    save.keyCondition = std::move(keyCondition);
    save.keep = std::move(keep);
    return save;
}

// Stops at the first blank box, after telling what is missing and focusing that box when it has
// one.
bool EditorWindow::RequiredFilled(std::initializer_list<Required> boxes) {
    for (const Required& r : boxes) {
        if (!sql::TrimBlanksAndTabs(r.text).empty()) continue;
        Prompt().Message(std::string("Information Missing\n") + r.ask, ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
        if (r.box) r.box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void EditorWindow::TellSaved(const RowSaved& saved) {
    if (saved.told.empty()) return;
    Prompt().Message(saved.told, ui::Buttons::Ok,
                     saved.saved ? ui::Icon::Information : ui::Icon::Exclamation, Caption());
}

// With escCloses, Esc presses Close as the cancel button.
void EditorWindow::WireClose(ui::CommandButton& close, bool escCloses) {
    close.Click = [this] { Unload(); };
    if (escCloses) SetCancelButton(&close);
}

// In these boxes, Enter no longer moves focus to the next control.
void EditorWindow::EnterStays(std::initializer_list<ui::KeyEvents*> boxes) {
    for (ui::KeyEvents* b : boxes) b->EnterMovesFocus = false;
}

void EditorWindow::ClearBoxes() {
    // resetting_ is cleared even when ClearForm throws, before the exception is passed on.
    resetting_ = true;
    try {
        ui::ClearForm(*this);
    } catch (...) {
        resetting_ = false;
        throw;
    }
    resetting_ = false;
}

bool EditorWindow::Refused(const std::string& why, const ui::TextBox* box) {
    // An empty reason means no refusal and no message.
    if (why.empty()) return false;
    Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
    const_cast<ui::TextBox*>(box)->setFocus();
    return true;
}

// The first box that is not read as a whole number stops the check.
bool EditorWindow::NumbersReadWhole(std::initializer_list<Field> boxes) {
    for (const Field& f : boxes)
        if (Refused(core::TypedNumberRefusal(f.second, f.first->Text(), std::nullopt), f.first))
            return false;
    return true;
}

// Each box is checked against the numeric type of its table column, as read on the main
// connection.
bool EditorWindow::NumbersFit(std::string_view table, std::initializer_list<ColumnField> boxes) {
    for (const ColumnField& f : boxes)
        if (Refused(core::TypedNumberRefusal(f.caption, f.box->Text(),
                                             core::NumericColumnOf(Main(), table, f.column)),
                    f.box))
            return false;
    return true;
}

bool EditorWindow::WholeNumbersOnly(std::initializer_list<Field> boxes) {
    // Codes and positions: whole numbers that every part of the program
    // keeping them holds.
    for (const Field& f : boxes)
        if (Refused(core::CodeRefusal(f.second, f.first->Text()), f.first)) return false;
    return true;
}

// An empty box passes; "0" or "-3" is refused, since a code starts at 1.
bool EditorWindow::CodeAboveZero(const Field& f) {
    const std::string text = sql::TrimBlanksAndTabs(f.first->Text());
    if (text.empty() || ui::NumberOf(text) >= 1) return true;
    Prompt().Message(
        std::string(f.second) + ": \"" + text + "\" is no code. A code is a number from 1 up.",
        ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
    const_cast<ui::TextBox*>(f.first)->setFocus();
    return false;
}

void EditorWindow::LimitToColumns(
    std::string_view table, std::initializer_list<std::pair<ui::TextBox*, const char*>> boxes) {
    for (const auto& [box, column] : boxes) core::LimitToColumns(Main(), table, {{box, column}});
}

// Chains each control to the next one, so Tab follows the order of the list.
void EditorWindow::TabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* w : controls) {
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace reference

#include "moc_EditorCommon.cpp"
