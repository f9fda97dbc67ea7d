/*
 * Tells whether a stored record, or a parent row that a save relies on, has changed since a window
 * read it. Snapshot::Take runs the record's queries, reduces their rows to one SHA-256
 * fingerprint, and keeps the first query's row when there is exactly one. ChangedSince computes
 * the fingerprint again and compares it, and Check turns a difference into RecordChanged. Carried
 * columns are left out of both the fingerprint and the kept row. ParentRowNow reads a parent's
 * name column under its key, and CheckParents throws ParentGone for the first parent that is not
 * as chosen.
 */
#include "rules/StoredRecord.h"

#include <QCryptographicHash>
#include <QString>
#include <algorithm>
#include <charconv>

#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Recordset.h"
#include "core/sql/Shown.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace rules::records {

namespace {

// One field as an exact text: a real number keeps every bit, so that a cost
// changed in its last digit still counts as changed.
void AppendField(std::string& out, const sql::Value& v) {
    using K = sql::Value::Kind;
    // Each value is tagged with its kind, so an integer 5 and a text "5" encode differently.
    switch (v.kind()) {
        case K::Null:
            out += "N";
            break;
        case K::Integer:
            out += "I" + std::to_string(v.AsInteger());
            break;
        case K::Real: {
            char buf[40];
            // to_chars with no precision writes the shortest text that reads back as the same
            // double, so two costs that differ only in their last bit give different texts.
            const auto r = std::to_chars(buf, buf + sizeof buf, v.AsReal());
            out += "R";
            out.append(buf, r.ptr);
            break;
        }
        default: {
            const std::string_view s = v.StringView();
            // The length prefix keeps a text that contains the separator from shifting the
            // boundaries of later fields.
            out += "T" + std::to_string(s.size()) + ":";
            out.append(s);
        }
    }
    // A unit-separator byte ends every field.
    out += '\x1f';
}

}  // namespace

// The comparison ignores case, so a carried "Received" also matches a column read back as
// "RECEIVED".
bool Snapshot::Carried(const std::string& column) const {
    for (const std::string& k : carried_)
        if (QString::fromStdString(k).compare(QString::fromStdString(column),
                                              Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::string Snapshot::Fingerprint(sql::Connection& c, bool& any, sql::Recordset* first) const {
    any = false;
    // Every query feeds one hash, in the order the queries are listed.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string& q : queries_) {
        sql::Recordset rs = c.Execute(q);
        // The carried flags are worked out once per query, by column index.
        std::vector<bool> carried(static_cast<size_t>(rs.FieldCount()));
        for (int i = 0; i < rs.FieldCount(); ++i)
            carried[static_cast<size_t>(i)] = Carried(rs.FieldName(i));
        // Rows compare as a set: a rewrite that stores the same rows in
        // another order is no change.
        std::vector<std::string> rows;
        rows.reserve(rs.Rows().size());
        for (const std::vector<sql::Value>& row : rs.Rows()) {
            std::string text;
            for (size_t i = 0; i < row.size(); ++i)
                if (i >= carried.size() || !carried[i]) AppendField(text, row[i]);
            rows.push_back(std::move(text));
        }
        // Sorting makes the row order irrelevant, but duplicate rows still count.
        std::sort(rows.begin(), rows.end());
        any = any || !rows.empty();
        // Each query's row count comes before its rows, so rows moving from one query to another
        // still change the hash.
        const std::string head = "Q" + std::to_string(rows.size()) + "\n";
        hash.addData(QByteArrayView(head.data(), static_cast<qsizetype>(head.size())));
        for (const std::string& r : rows) {
            hash.addData(QByteArrayView(r.data(), static_cast<qsizetype>(r.size())));
            hash.addData(QByteArrayView("\n", 1));
        }
        // Only the first query's recordset is handed back, moved out after it has been hashed.
        if (first && &q == &queries_.front()) *first = std::move(rs);
    }
    const QByteArray h = hash.result();
    // The 32 raw digest bytes are returned as a string, not as hex.
    return std::string(h.constData(), static_cast<size_t>(h.size()));
}

void Snapshot::Take(sql::Connection& c) {
    bool any = false;
    sql::Recordset rs;
    fingerprint_ = Fingerprint(c, any, &rs);
    existed_ = any;
    taken_ = true;
    row_.clear();
    // row_ is filled only when the first query read exactly one row; otherwise ColumnsNotAsShown
    // has nothing to compare. taken_ and existed_ are set either way.
    if (rs.RecordCount() != 1) return;
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (!Carried(rs.FieldName(i))) row_.emplace_back(rs.FieldName(i), rs.Field(i));
}

std::vector<std::string> Snapshot::ColumnsNotAsShown(const ShownText& shown) const {
    std::vector<std::string> out;
    for (const auto& [column, v] : row_) {
        // A column for which the callback returns nothing is skipped.
        const std::optional<std::string> text = shown(column);
        if (text && !sql::ShownAs(v, *text)) out.push_back(column);
    }
    return out;
}

std::string Snapshot::ListOlderText() const {
    return name_ +
           " was changed in another window or on another computer after this window's list was "
           "read: the list is "
           "read again. Pick it again.";
}

std::string Snapshot::ListGoneText() const {
    return name_ +
           " was deleted in another window or on another computer after this window's list was "
           "read: the list is read again.";
}

std::string Snapshot::ChangedSince(sql::Connection& c) const {
    bool deleted = false;
    return ChangedSince(c, deleted);
}

std::string Snapshot::ChangedSince(sql::Connection& c, bool& deleted) const {
    deleted = false;
    if (!taken_) return {};
    bool any = false;
    // Equal fingerprints mean the same rows, as sets, outside the carried columns.
    if (Fingerprint(c, any) == fingerprint_) return {};
    // Deleted only when rows existed at Take and none exist now; a record that had no rows and now
    // has some counts as changed.
    deleted = existed_ && !any;
    if (deleted)
        return name_ +
               " was deleted in another window or on another computer after this window opened "
               "it: nothing was written. " +
               (deletedNext_.empty() ? std::string("Press New to enter it again.") : deletedNext_);
    return name_ +
           " was changed in another window or on another computer after this window opened it: "
           "nothing was written. " +
           (changedNext_.empty() ? std::string("Open it again to see it as stored.")
                                 : changedNext_);
}

// The deleted flag travels in the exception, so a window can tell gone from changed.
void Check(sql::Connection& c, const Snapshot& s) {
    bool deleted = false;
    if (std::string why = s.ChangedSince(c, deleted); !why.empty())
        throw RecordChanged(why, deleted);
}

ParentNow ParentRowNow(sql::Connection& c, const ParentRow& p, std::string* now) {
    // With no name column, the constant 1 is selected, which only tests whether the key finds a
    // row.
    const sql::Recordset rs =
        c.Execute("select " + (p.nameColumn.empty() ? std::string("1") : p.nameColumn) + " from " +
                  p.table + " where " + p.condition);
    if (rs.Eof()) return ParentNow::Gone;
    // Without a name column, any row under the key counts as the chosen one.
    if (p.nameColumn.empty()) return ParentNow::AsChosen;
    // Names compare as the database compares them: case and outer blanks
    // aside.
    const std::string stored = sql::TrimBlanksAndTabs(rs.Field(0).Text());
    // Blanks around the name are trimmed on both sides before SameName compares, so " Race Cat"
    // stored matches "Race Cat" shown.
    if (sql::SameName(stored, sql::TrimBlanksAndTabs(p.shown))) return ParentNow::AsChosen;
    if (now) *now = stored;
    return ParentNow::Other;
}

std::string ParentRefusal(const ParentRow& p, ParentNow state, const std::string& now) {
    if (state == ParentNow::Gone)
        return p.name +
               " was deleted in another window or on another computer after it was chosen here: "
               "nothing was saved under it. " +
               p.then;
    // Every state other than Gone gets this wording, which quotes `now`.
    return p.name +
           " was deleted or changed in another window or on another computer after it was "
           "chosen here (its number now names \"" +
           now + "\"): nothing was saved under it. " + p.then;
}

void CheckParents(sql::Connection& c, const std::vector<ParentRow>& parents) {
    for (const ParentRow& p : parents) {
        std::string now;
        const ParentNow state = ParentRowNow(c, p, &now);
        // Stops at the first parent that is not as chosen; later parents are not read.
        if (state != ParentNow::AsChosen) throw ParentGone(ParentRefusal(p, state, now));
    }
}

}  // namespace rules::records
