#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/PackedRows.h"
#include "core/sql/Value.h"

namespace sql {

class RowStream;

// Thrown by Recordset::Packed when its stop flag is raised: the reading was
// abandoned and no rows are kept.
class ReadStopped : public std::runtime_error {
  public:
    ReadStopped() : std::runtime_error("The reading of the rows was stopped.") {}
};

// The rows of one query, read whole, with a current-row cursor in the manner of
// the program's recordsets. Field names are looked up ignoring case. Copies
// share their rows (a report's rows and SharedRs are one set): a row added to
// a copy is added to its own rows only.
//
// A recordset is plain (a vector of Values a row) or packed (PackedRows: the
// rows as bytes, for a report's long results). Both answer the whole
// interface alike; a packed one is read fastest through At(), and Rows()
// makes its plain rows once, on the first call.
class Recordset {
  public:
    Recordset() = default;
    Recordset(std::vector<std::string> names, std::vector<std::string> declTypes = {});

    // The rows of `rows` from where it stands to its end, packed, keeping
    // only the fields named in `keep` (names matched ignoring case; a name
    // the rows lack is passed over; empty keeps every field) in the rows'
    // own order. Every 1024 rows the rows read so far go into `*read` and
    // `*stop` is looked at: once it is set, the reading ends with
    // ReadStopped. The field types are not known ("").
    static Recordset Packed(RowStream& rows, const std::vector<std::string>& keep = {},
                            std::atomic<long long>* read = nullptr,
                            const std::atomic<bool>* stop = nullptr);
    bool IsPacked() const { return packed_ != nullptr; }
    // The bytes the rows take: a plain row its vector, 16 bytes a value and
    // the texts held on the heap; packed rows their bytes and index.
    std::size_t RowBytes() const;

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
    int RecordCount() const {
        return packed_ ? packed_->Count() : rows_ ? static_cast<int>(rows_->size()) : 0;
    }
    int AbsolutePosition() const { return pos_; }
    void Move(int position) { pos_ = position; }
    long long RecordsAffected() const { return recordsAffected_; }

    // Fields of the current row. Reading at EOF or BOF, or an unknown name,
    // throws DbError with the provider's message. Of packed rows, a value is
    // valid until the cursor moves.
    const Value& Field(int index) const;
    const Value& Field(std::string_view name) const;
    const Value& operator[](std::string_view name) const { return Field(name); }
    const Value& operator[](int index) const { return Field(index); }
    bool IsNull(std::string_view name) const { return Field(name).IsNull(); }
    std::string Text(std::string_view name) const { return Field(name).Text(); }
    double Number(std::string_view name) const { return Field(name).Number(); }

    // All rows, for fast list filling. Of packed rows, made once on the first
    // call and kept with them (as much memory again as plain rows take).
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
    std::shared_ptr<const PackedRows> packed_;               // set: the rows are these
    mutable std::vector<Value> current_;                     // a packed row, decoded
    mutable int currentRow_ = -1;                            // which one
    int pos_ = 0;
    long long recordsAffected_ = -1;
};

}  // namespace sql
