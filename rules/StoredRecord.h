#pragma once
// What a window read of a stored record (an item, a customer, a document
// with its lines, a row of a code table), so that its Save or Delete can
// tell, inside its own transaction, whether another computer changed or
// deleted the record since: then nothing is written and the operator is told
// to open the record again. The record is compared as stored, row for row,
// so no table needs a column of its own for it, and the peers that read the
// shop's tables see them as they always were.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/sql/Value.h"

namespace sql {
class Connection;
class Recordset;
}  // namespace sql

namespace rules::records {

// The stored rows of one record as a window read them.
class Snapshot {
  public:
    Snapshot() = default;
    // `name` names the record to the operator ("Item 1001", "Order 4000001");
    // `queries` read its rows (each a select; the order of rows is free).
    // Columns named in `carried` are left out of the comparison: values that
    // other work keeps in the record and its save carries over as stored
    // (an order's received mark), so that a change of them refuses nothing.
    Snapshot(std::string name, std::vector<std::string> queries,
             std::vector<std::string> carried = {})
        : name_(std::move(name)), queries_(std::move(queries)), carried_(std::move(carried)) {}

    // Whether the window read a record at all (a new record has nothing to
    // compare with).
    bool Taken() const { return taken_; }
    const std::string& Name() const { return name_; }
    const std::vector<std::string>& Queries() const { return queries_; }
    // Whether the record had any row when it was read.
    bool Existed() const { return existed_; }

    // What the clerk can do next when a save or delete is refused because
    // the record was changed, or deleted, since it was read; each window
    // that has a better way than the default ("Open it again ..." and
    // "Press New ...") names it here.
    void SetNextSteps(std::string changed, std::string deleted) {
        changedNext_ = std::move(changed);
        deletedNext_ = std::move(deleted);
    }

    // Reads the rows now: when the window opens the record, and again inside
    // the save that wrote it (so that the window's own save is what its next
    // save compares with).
    void Take(sql::Connection& c);

    // The reason a save or delete of the record may not go on, or empty: the
    // record's rows are no longer the ones read. Meant to run inside the
    // save's transaction, whose write lock keeps the rows as compared until
    // it commits. A snapshot never taken refuses nothing.
    std::string ChangedSince(sql::Connection& c) const;
    // The same, and whether the record is gone rather than changed.
    std::string ChangedSince(sql::Connection& c, bool& deleted) const;

    // A window that shows the record from a list read earlier: the columns
    // of the record's row (its first query, when it read one row) whose
    // value differs from the text the list shows for them (`shown` gives it,
    // or nothing for a column the list does not show). Blanks around a text
    // do not count, numbers compare as numbers, dates are not compared. Not
    // empty: the list is older than the stored record, and what the window
    // would show is not what it read.
    using ShownText = std::function<std::optional<std::string>(const std::string& column)>;
    std::vector<std::string> ColumnsNotAsShown(const ShownText& shown) const;
    // What a window says when ColumnsNotAsShown is not empty.
    std::string ListOlderText() const;
    // What a window says when the record of a list row it picks is no
    // longer stored (Existed() is false after Take): another computer
    // deleted it after the list was read.
    std::string ListGoneText() const;

  private:
    // `first`, when given, receives the rows the first query read.
    std::string Fingerprint(sql::Connection& c, bool& any, sql::Recordset* first = nullptr) const;

    bool Carried(const std::string& column) const;

    std::string name_;
    std::vector<std::string> queries_;
    std::vector<std::string> carried_;
    std::string changedNext_, deletedNext_;
    std::string fingerprint_;
    bool taken_ = false;
    bool existed_ = false;
    std::vector<std::pair<std::string, sql::Value>> row_;  // the first query's one row
};

// Thrown by Check: the save's transaction rolls back and the window shows the
// text, which names the record and what the clerk can do next ("Item 1001
// was changed in another window or on another computer after this window
// opened it: ...").
class RecordChanged : public std::runtime_error {
  public:
    explicit RecordChanged(const std::string& why, bool deletedSince = false)
        : std::runtime_error(why), deleted(deletedSince) {}
    // The record is no longer stored at all (the window may then store
    // what it shows anew).
    bool deleted = false;
};

// Throws RecordChanged when ChangedSince refuses.
void Check(sql::Connection& c, const Snapshot& s);

// The row a save stores its row under (a section's category, a currency's
// country, an item's department), as the clerk chose it from a list: its key
// and the name the box showed for it. A parent deleted and its number given
// to a new one is another row under the same key: the name tells them apart.
struct ParentRow {
    std::string name;       // as the clerk knows it: "Category 3 \"Race Cat\""
    std::string table;      // "Category"
    std::string condition;  // its key: "DepartmentID=1 and CategoryID=3"
    std::string then;       // what the clerk does instead: "Choose another category."
    // The parent's name column and the text the box showed for it; an empty
    // column compares the key only.
    std::string nameColumn;  // "CategoryName"
    std::string shown;       // "Race Cat"
};

// What the row of a parent's key holds now, against the parent as chosen.
enum class ParentNow { AsChosen, Gone, Other };
// `now`, when given, receives the stored name when it is another one.
ParentNow ParentRowNow(sql::Connection& c, const ParentRow& p, std::string* now = nullptr);
// The refusal of a save under a parent that is not the one chosen: "gone"
// when its key finds no row, else the row's name is `now`.
std::string ParentRefusal(const ParentRow& p, ParentNow state, const std::string& now);

// Thrown by CheckParents: the save's transaction rolls back, nothing is
// written and the window keeps what was typed.
class ParentGone : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws ParentGone, naming the first parent that is no longer stored as
// chosen (another computer deleted it after the clerk chose it, and maybe
// gave its number to a new one, or renamed it). Meant inside the save's
// transaction, whose write lock keeps the parents until it commits, so that
// a row is never stored under a number the next new parent takes.
void CheckParents(sql::Connection& c, const std::vector<ParentRow>& parents);

}  // namespace rules::records
