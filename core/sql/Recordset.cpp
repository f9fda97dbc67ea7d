#include "core/sql/Recordset.h"

#include "core/sql/DbError.h"
#include "core/sql/Names.h"

namespace sql {

Recordset::Recordset(std::vector<std::string> names, std::vector<std::string> declTypes)
    : names_(std::move(names)), types_(std::move(declTypes)) {
    types_.resize(names_.size());
}

void Recordset::AddRow(std::vector<Value> row) {
    row.resize(names_.size());
    if (!rows_)
        rows_ = std::make_shared<std::vector<std::vector<Value>>>();
    else if (rows_.use_count() > 1)
        rows_ = std::make_shared<std::vector<std::vector<Value>>>(*rows_);
    rows_->push_back(std::move(row));
}

const std::vector<std::vector<Value>>& Recordset::Rows() const {
    static const std::vector<std::vector<Value>> none;
    return rows_ ? *rows_ : none;
}

Value Recordset::At(int row, int field) const {
    const Value& v = (*rows_)[static_cast<size_t>(row)][static_cast<size_t>(field)];
    switch (v.kind()) {
        case Value::Kind::Text:
        case Value::Kind::Date:
        case Value::Kind::Blob:
            return Value::View(v.StringView(), v.kind());
        default:
            return v;
    }
}

const std::string& Recordset::FieldName(int index) const {
    if (index < 0 || index >= FieldCount())
        throw DbError(
            "Item cannot be found in the collection corresponding to the requested name or "
            "ordinal.");
    return names_[index];
}

const std::string& Recordset::FieldType(int index) const {
    FieldName(index);
    return types_[index];
}

int Recordset::FieldIndex(std::string_view name) const {
    for (int i = 0; i < FieldCount(); ++i) {
        const std::string& n = names_[i];
        if (SameName(n, name)) return i;
    }
    return -1;
}

const std::vector<Value>& Recordset::CurrentRow() const {
    if (pos_ < 0 || pos_ >= RecordCount())
        throw DbError(
            "Either BOF or EOF is True, or the current record has been deleted. Requested "
            "operation requires a current record.");
    return (*rows_)[pos_];
}

const Value& Recordset::Field(int index) const {
    if (index < 0 || index >= FieldCount())
        throw DbError(
            "Item cannot be found in the collection corresponding to the requested name or "
            "ordinal.");
    return CurrentRow()[index];
}

const Value& Recordset::Field(std::string_view name) const {
    int i = FieldIndex(name);
    if (i < 0)
        throw DbError(
            "Item cannot be found in the collection corresponding to the requested name or "
            "ordinal. (" +
            std::string(name) + ")");
    return CurrentRow()[i];
}

}  // namespace sql
