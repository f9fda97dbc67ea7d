#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Value.h"

namespace sql {

// The rows of one query, read whole, with a current-row cursor in the manner of
// the program's recordsets. Field names are looked up ignoring case. Copies
// share their rows (a report's rows and SharedRs are one set): a row added to
// a copy is added to its own rows only.
class Recordset {
  public:
    Recordset() = default;
    Recordset(std::vector<std::string> names, std::vector<std::string> declTypes = {});

    // Building (the layer).
    void AddRow(std::vector<Value> row);
    void SetRecordsAffected(long long n) { recordsAffected_ = n; }

    // Shape.
    int FieldCount() const { return static_cast<int>(names_.size()); }
    const std::string& FieldName(int index) const;
    // Declared type of the column as the database reports it ("" when unknown).
    const std::string& FieldType(int index) const;
    // Index of the field with that name, ignoring case; -1 when there is none.
    int FieldIndex(std::string_view name) const;
    bool HasField(std::string_view name) const { return FieldIndex(name) >= 0; }
    // True when the statement returned a result shape (a select), false for
    // statements that only changed rows.
    bool HasColumns() const { return !names_.empty(); }

    // Cursor.
    bool Eof() const { return pos_ >= RecordCount(); }
    bool Bof() const { return pos_ < 0 || RecordCount() == 0; }
    void MoveFirst() { pos_ = 0; }
    void MoveLast() { pos_ = RecordCount() > 0 ? RecordCount() - 1 : 0; }
    void MoveNext() {
        if (pos_ < RecordCount()) ++pos_;
    }
    void MovePrevious() {
        if (pos_ >= 0) --pos_;
    }
    int RecordCount() const { return rows_ ? static_cast<int>(rows_->size()) : 0; }
    int AbsolutePosition() const { return pos_; }
    void Move(int position) { pos_ = position; }
    long long RecordsAffected() const { return recordsAffected_; }

    // Fields of the current row. Reading at EOF or BOF, or an unknown name,
    // throws DbError with the provider's message.
    const Value& Field(int index) const;
    const Value& Field(std::string_view name) const;
    const Value& operator[](std::string_view name) const { return Field(name); }
    const Value& operator[](int index) const { return Field(index); }
    bool IsNull(std::string_view name) const { return Field(name).IsNull(); }
    std::string Text(std::string_view name) const { return Field(name).Text(); }
    double Number(std::string_view name) const { return Field(name).Number(); }

    // All rows, for fast list filling.
    const std::vector<std::vector<Value>>& Rows() const;

    // Field `field` of row `row` (0-based), the cursor left where it is: a
    // number as it is; a text, date or blob referring to the characters the
    // rows hold (Value::View), valid while any copy of this recordset
    // lives. For walking many rows without copying their texts.
    Value At(int row, int field) const;

  private:
    const std::vector<Value>& CurrentRow() const;

    std::vector<std::string> names_;
    std::vector<std::string> types_;
    std::shared_ptr<std::vector<std::vector<Value>>> rows_;  // null: none
    int pos_ = 0;
    long long recordsAffected_ = -1;
};

}  // namespace sql
