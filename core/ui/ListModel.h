#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One column of a list grid or drop-down.
struct ListColumn {
    std::string name;
    std::string caption;
    bool visible = true;
    bool locked = false;  // the operator cannot type into its cells
    bool button = false;  // its cells carry a button (CellAction)
    int width = -1;       // pixels; -1 the default
};

// Compares two names ignoring case (ASCII), as column look-ups do.
bool SameName(std::string_view a, std::string_view b);

// One row of a list kept compactly: all its texts in one block, after the
// offsets where each ends. A text object per cell would cost more than the
// texts themselves in a list of hundreds of thousands of rows.
class PackedRow {
  public:
    PackedRow() = default;
    explicit PackedRow(const std::vector<std::string>& cells);
    // The cells given as their texts laid end to end and where each ends.
    PackedRow(std::string_view text, const std::uint32_t* ends, size_t count);
    PackedRow(const PackedRow& o);
    PackedRow(PackedRow&&) noexcept = default;
    PackedRow& operator=(const PackedRow& o);
    PackedRow& operator=(PackedRow&&) noexcept = default;

    size_t Size() const;
    // The text of a cell; empty past the row's last cell.
    std::string_view Cell(size_t index) const;
    std::vector<std::string> Cells() const;

  private:
    size_t BlockSize() const;
    std::unique_ptr<char[]> block_;  // null for a row without cells
};

// Rows made one cell at a time, packed as they come, for a list filled from
// a query: no text object per cell is ever made.
class RowBatch {
  public:
    void Reserve(size_t rows) { rows_.reserve(rows); }
    // A cell of the row being made.
    void AddCell(std::string_view text) {
        text_.append(text);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    // Ends the row being made (a row without cells when none were added).
    void EndRow();
    void AddRow(const std::vector<std::string>& cells) { rows_.emplace_back(cells); }
    size_t Size() const { return rows_.size(); }
    const PackedRow& Row(size_t row) const { return rows_[row]; }

  private:
    friend class ListModel;
    std::vector<PackedRow> rows_;
    std::string text_;
    std::vector<std::uint32_t> ends_;
};

// The rows of a list grid or drop-down, each row's texts packed in one block
// (PackedRow), so that hundreds of thousands of rows cost no widget and no
// text object per cell. While drawing is off the views keep seeing the rows
// they had, and learn the new ones when drawing comes back on.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using Row = std::vector<std::string>;

    explicit ListModel(QObject* parent = nullptr);
    // A long list's rows go off the window's thread, as when replaced.
    ~ListModel() override;

    // ---- Columns ----
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const ListColumn& Column(int index) const;
    // Changes one column's properties; the views are told.
    void SetColumn(int index, const ListColumn& column);
    void SetColumnCount(int count);
    void AddColumn(ListColumn column);
    void SetColumns(std::vector<ListColumn> columns);
    // First column of that name ignoring case; -1 when none.
    int FindColumn(std::string_view name) const;
    // Last column of that name ignoring case; -1 when none.
    int FindLastColumn(std::string_view name) const;

    // ---- Rows ----
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // A copy of a row's texts.
    Row RowAt(int row) const { return rows_.at(static_cast<size_t>(row)).Cells(); }
    // The text of a cell; empty for a column the row has no value for.
    std::string Cell(int row, int column) const { return std::string(CellView(row, column)); }
    // The same without a copy; valid until the row changes.
    std::string_view CellView(int row, int column) const;
    void SetCell(int row, int column, std::string text);
    void AddRow(Row row);
    void InsertRow(int at, Row row);
    // A row given as one text, the values separated by tab characters.
    void AddItem(std::string_view tabText);
    void RemoveRow(int row);
    void RemoveAll();
    // Replaces every row at once.
    void SetRows(const std::vector<Row>& rows);
    void SetRows(RowBatch rows);

    // ---- Drawing ----
    bool Redraw() const { return redraw_; }
    void SetRedraw(bool on);

    // ---- Entry ----
    // The views may edit cells of unlocked columns.
    void SetEditable(bool on) { editable_ = on; }
    bool Editable() const { return editable_; }
    // An extra blank row after the last one, where typing adds a new row.
    void SetAddNewLine(bool on);
    bool AddNewLine() const { return addNewLine_; }

    // Called for an edit made through a view, before the cell changes; false
    // refuses the edit (the cell keeps its text).
    std::function<bool(int row, int column, const std::string& text)> beforeEdit;
    // Called after an edit through a view changed the cell.
    std::function<void(int row, int column)> afterEdit;

    // ---- Qt model ----
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // Around every change of the rows the views see: a view's own moves of its
    // current cell in between are no moves of the operator.
    void RowsChanging();
    void RowsChanged();

  private:
    void Sync();
    void HideRows();
    void ShowRows();

    std::vector<ListColumn> columns_;
    void SetPackedRows(std::vector<PackedRow> rows);

    std::vector<PackedRow> rows_;
    int shownRows_ = 0;  // rows the views know of
    bool redraw_ = true;
    bool editable_ = false;
    bool addNewLine_ = false;
};

}  // namespace ui
