#include "core/ui/ListModel.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/sql/Freeing.h"
#include "core/sql/Names.h"

namespace ui {

// Column names match as the database matches the names of its columns.
bool SameName(std::string_view a, std::string_view b) {
    return sql::SameName(a, b);
}

// ---- PackedRow ----
// The block: a 32-bit head (the cell count; the top bit set when the ends take
// 32 bits each, else 16), the end of each cell's text, then the texts.

namespace {

constexpr std::uint32_t kWideEnds = 0x80000000u;

std::uint32_t HeadOf(const char* block) {
    std::uint32_t head;
    std::memcpy(&head, block, sizeof head);
    return head;
}

std::uint32_t EndAt(const char* block, size_t i) {
    const bool wide = HeadOf(block) & kWideEnds;
    const char* at = block + 4 + i * (wide ? 4 : 2);
    if (wide) {
        std::uint32_t e;
        std::memcpy(&e, at, 4);
        return e;
    }
    std::uint16_t e;
    std::memcpy(&e, at, 2);
    return e;
}

}  // namespace

PackedRow::PackedRow(const std::vector<std::string>& cells) {
    std::string text;
    std::vector<std::uint32_t> ends;
    ends.reserve(cells.size());
    for (const auto& c : cells) {
        text += c;
        ends.push_back(static_cast<std::uint32_t>(text.size()));
    }
    *this = PackedRow(text, ends.data(), ends.size());
}

PackedRow::PackedRow(std::string_view text, const std::uint32_t* ends, size_t count) {
    if (count == 0) return;
    if (count >= kWideEnds) throw std::length_error("Too many cells in one row");
    const bool wide = text.size() > 0xFFFF;
    const size_t width = wide ? 4 : 2;
    block_ = std::make_unique_for_overwrite<char[]>(4 + count * width + text.size());
    char* b = block_.get();
    const std::uint32_t head = static_cast<std::uint32_t>(count) | (wide ? kWideEnds : 0);
    std::memcpy(b, &head, 4);
    char* at = b + 4;
    for (size_t i = 0; i < count; ++i, at += width) {
        if (wide) {
            std::memcpy(at, &ends[i], 4);
        } else {
            const auto e = static_cast<std::uint16_t>(ends[i]);
            std::memcpy(at, &e, 2);
        }
    }
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
}

size_t PackedRow::BlockSize() const {
    if (!block_) return 0;
    const size_t n = Size();
    const bool wide = HeadOf(block_.get()) & kWideEnds;
    return 4 + n * (wide ? 4 : 2) + EndAt(block_.get(), n - 1);
}

PackedRow::PackedRow(const PackedRow& o) {
    if (!o.block_) return;
    const size_t n = o.BlockSize();
    block_ = std::make_unique_for_overwrite<char[]>(n);
    std::memcpy(block_.get(), o.block_.get(), n);
}

PackedRow& PackedRow::operator=(const PackedRow& o) {
    if (this != &o) {
        PackedRow t(o);
        *this = std::move(t);
    }
    return *this;
}

size_t PackedRow::Size() const {
    return block_ ? HeadOf(block_.get()) & ~kWideEnds : 0;
}

std::string_view PackedRow::Cell(size_t index) const {
    const size_t n = Size();
    if (index >= n) return {};
    const char* b = block_.get();
    const bool wide = HeadOf(b) & kWideEnds;
    const char* text = b + 4 + n * (wide ? 4 : 2);
    const std::uint32_t begin = index == 0 ? 0 : EndAt(b, index - 1);
    return {text + begin, EndAt(b, index) - begin};
}

std::vector<std::string> PackedRow::Cells() const {
    std::vector<std::string> cells;
    const size_t n = Size();
    cells.reserve(n);
    for (size_t i = 0; i < n; ++i) cells.emplace_back(Cell(i));
    return cells;
}

void RowBatch::EndRow() {
    rows_.emplace_back(text_, ends_.data(), ends_.size());
    text_.clear();
    ends_.clear();
}

namespace {

// Brackets a change of the shown rows with RowsChanging / RowsChanged.
class RowChange {
  public:
    explicit RowChange(ListModel* m) : m_(m) { emit m_->RowsChanging(); }
    ~RowChange() { emit m_->RowsChanged(); }
    RowChange(const RowChange&) = delete;
    RowChange& operator=(const RowChange&) = delete;

  private:
    ListModel* m_;
};
}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

const ListColumn& ListModel::Column(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw std::out_of_range("Invalid column index " + std::to_string(index));
    return columns_[static_cast<size_t>(index)];
}

void ListModel::SetColumn(int index, const ListColumn& column) {
    Column(index);  // range check
    columns_[static_cast<size_t>(index)] = column;
    // Names, captions and the like are no cell data: the cells stay as shown.
    emit headerDataChanged(Qt::Horizontal, index, index);
}

void ListModel::SetColumnCount(int count) {
    if (count < 0) count = 0;
    const int n = ColumnCount();
    if (count > n) {
        beginInsertColumns({}, n, count - 1);
        for (int i = n; i < count; ++i)
            columns_.push_back({"Column " + std::to_string(i), {}, true, false, false, -1});
        endInsertColumns();
    } else if (count < n) {
        beginRemoveColumns({}, count, n - 1);
        columns_.resize(static_cast<size_t>(count));
        endRemoveColumns();
    }
}

void ListModel::AddColumn(ListColumn column) {
    const int n = ColumnCount();
    beginInsertColumns({}, n, n);
    columns_.push_back(std::move(column));
    endInsertColumns();
}

void ListModel::SetColumns(std::vector<ListColumn> columns) {
    RowChange change(this);
    beginResetModel();
    columns_ = std::move(columns);
    shownRows_ = RowCount();
    endResetModel();
}

int ListModel::FindColumn(std::string_view name) const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (SameName(columns_[static_cast<size_t>(i)].name, name)) return i;
    return -1;
}

int ListModel::FindLastColumn(std::string_view name) const {
    for (int i = ColumnCount() - 1; i >= 0; --i)
        if (SameName(columns_[static_cast<size_t>(i)].name, name)) return i;
    return -1;
}

std::string_view ListModel::CellView(int row, int column) const {
    if (row < 0 || row >= RowCount())
        throw std::out_of_range("Invalid row number " + std::to_string(row));
    if (column < 0) return {};
    return rows_[static_cast<size_t>(row)].Cell(static_cast<size_t>(column));
}

void ListModel::SetCell(int row, int column, std::string text) {
    if (row < 0 || row >= RowCount())
        throw std::out_of_range("Invalid row number " + std::to_string(row));
    if (column < 0) throw std::out_of_range("Invalid column index " + std::to_string(column));
    PackedRow& packed = rows_[static_cast<size_t>(row)];
    Row r = packed.Cells();
    if (static_cast<size_t>(column) >= r.size()) r.resize(static_cast<size_t>(column) + 1);
    r[static_cast<size_t>(column)] = std::move(text);
    packed = PackedRow(r);
    if (row < shownRows_ && column < ColumnCount()) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

void ListModel::AddRow(Row row) {
    if (!redraw_) {
        rows_.emplace_back(row);
        return;
    }
    const int at = shownRows_;
    RowChange change(this);
    if (addNewLine_) {
        // The blank add-new line becomes the row and a new blank line follows
        // it, so that a view's current cell and open editor on that line stay
        // on the row being typed instead of sliding down to the next blank.
        beginInsertRows({}, at + 1, at + 1);
        rows_.emplace_back(row);
        shownRows_ = RowCount();
        endInsertRows();
        if (ColumnCount() > 0) emit dataChanged(index(at, 0), index(at, ColumnCount() - 1));
        return;
    }
    beginInsertRows({}, at, at);
    rows_.emplace_back(row);
    shownRows_ = RowCount();
    endInsertRows();
}

void ListModel::InsertRow(int at, Row row) {
    if (at < 0 || at > RowCount())
        throw std::out_of_range("Invalid row number " + std::to_string(at));
    if (at > shownRows_) {
        // Among the rows the views learn of when drawing comes back on.
        rows_.insert(rows_.begin() + at, PackedRow(row));
        return;
    }
    RowChange change(this);
    beginInsertRows({}, at, at);
    rows_.insert(rows_.begin() + at, PackedRow(row));
    ++shownRows_;
    endInsertRows();
}

void ListModel::AddItem(std::string_view tabText) {
    Row row;
    size_t start = 0;
    while (true) {
        const size_t tab = tabText.find('\t', start);
        if (tab == std::string_view::npos) {
            row.emplace_back(tabText.substr(start));
            break;
        }
        row.emplace_back(tabText.substr(start, tab - start));
        start = tab + 1;
    }
    // A list without designed columns takes as many as the first row has.
    if (ColumnCount() == 0) SetColumnCount(static_cast<int>(row.size()));
    AddRow(std::move(row));
}

void ListModel::RemoveRow(int row) {
    if (row < 0 || row >= RowCount())
        throw std::out_of_range("Invalid row number " + std::to_string(row));
    if (row < shownRows_) {
        RowChange change(this);
        beginRemoveRows({}, row, row);
        rows_.erase(rows_.begin() + row);
        --shownRows_;
        endRemoveRows();
    } else {
        rows_.erase(rows_.begin() + row);
    }
}

// Rows come and go by removal and insertion, never by a reset of the model:
// a reset would make the views forget the columns' order and sizes.
void ListModel::HideRows() {
    if (shownRows_ == 0) return;
    RowChange change(this);
    beginRemoveRows({}, 0, shownRows_ - 1);
    shownRows_ = 0;
    endRemoveRows();
}

void ListModel::ShowRows() {
    if (shownRows_ >= RowCount()) return;
    RowChange change(this);
    beginInsertRows({}, shownRows_, RowCount() - 1);
    shownRows_ = RowCount();
    endInsertRows();
}

namespace {

// Rows enough that giving their memory back is worth a walk of the heap.
constexpr size_t kManyRows = 10000;

// A long list's rows are many small blocks; when a new list has been read
// beside them and they go, the heap keeps their pages, so that each refill
// of a long list would leave the program a list larger. They are freed and
// the pages given back off the window's thread (sql::FreeElsewhere): the
// walk of a heap that held a year's rows takes a good part of a second.
void LetGo(std::vector<PackedRow>& rows) {
    if (rows.size() < kManyRows) {
        rows.clear();
        return;
    }
    sql::FreeElsewhere({std::make_shared<const std::vector<PackedRow>>(std::move(rows))});
    rows.clear();
}

}  // namespace

// A window closing with a long list (every item of the shop) would free
// its rows on the window's thread as it goes.
ListModel::~ListModel() {
    LetGo(rows_);
}

void ListModel::RemoveAll() {
    HideRows();
    LetGo(rows_);
    rows_.shrink_to_fit();
}

void ListModel::SetRows(const std::vector<Row>& rows) {
    std::vector<PackedRow> packed;
    packed.reserve(rows.size());
    for (const Row& r : rows) packed.emplace_back(r);
    SetPackedRows(std::move(packed));
}

void ListModel::SetRows(RowBatch rows) {
    SetPackedRows(std::move(rows.rows_));
}

void ListModel::SetPackedRows(std::vector<PackedRow> rows) {
    HideRows();
    LetGo(rows_);
    rows_ = std::move(rows);
    rows_.shrink_to_fit();
    if (redraw_) ShowRows();
}

void ListModel::SetRedraw(bool on) {
    redraw_ = on;
    if (on) Sync();
}

void ListModel::Sync() {
    if (shownRows_ > RowCount()) HideRows();
    ShowRows();
}

void ListModel::SetAddNewLine(bool on) {
    if (on == addNewLine_) return;
    RowChange change(this);
    if (on) {
        beginInsertRows({}, shownRows_, shownRows_);
        addNewLine_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, shownRows_, shownRows_);
        addNewLine_ = false;
        endRemoveRows();
    }
}

int ListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return shownRows_ + (addNewLine_ ? 1 : 0);
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const int r = index.row();
    if (r >= shownRows_ || r >= RowCount()) return QString();
    const std::string_view text = CellView(r, index.column());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    int r = index.row();
    const int c = index.column();
    const std::string text = value.toString().toStdString();
    if (r >= shownRows_) {
        // Typing on the add-new line starts a new row; nothing typed, no row.
        if (!addNewLine_ || text.empty()) return false;
        if (beforeEdit && !beforeEdit(RowCount(), c, text)) return false;
        AddRow(Row{});
        r = RowCount() - 1;
        SetCell(r, c, text);
        if (afterEdit) afterEdit(r, c);
        return true;
    }
    if (CellView(r, c) == text) return false;
    if (beforeEdit && !beforeEdit(r, c, text)) return false;
    SetCell(r, c, text);
    if (afterEdit) afterEdit(r, c);
    return true;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= ColumnCount()) return {};
        return QString::fromStdString(columns_[static_cast<size_t>(section)].caption);
    }
    if (section >= shownRows_) return QStringLiteral("*");
    return section + 1;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_ && index.column() < ColumnCount() &&
        !columns_[static_cast<size_t>(index.column())].locked)
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace ui

#include "moc_ListModel.cpp"
