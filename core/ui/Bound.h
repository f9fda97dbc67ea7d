#pragma once

#include <QPointer>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/Adodc.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"

namespace sql {
class Recordset;
}

namespace ui {

// The rows of a recordset as list rows: every value as text (numbers plain,
// null empty), untrimmed.
RowBatch RowsOf(const sql::Recordset& rs);

// A grid bound to a data control: it shows the columns and rows of the
// control's query after each refresh. Columns designed beforehand keep their
// caption, width, visibility and locks when a query brings a field of their
// name. Edits stay in the grid unless the window asks for them to be written
// back (SetWriteBack).
class BoundGrid : public DataGrid {
    Q_OBJECT
  public:
    explicit BoundGrid(QWidget* parent = nullptr, const char* name = nullptr);

    void SetDataSource(Adodc* source);
    Adodc* DataSource() const { return source_; }

    // Writes each edit of a cell to the table: UPDATE table SET column = the
    // new text WHERE keyColumn = the row's key, on the data control's
    // connection. The key column must be one of the grid's columns; it is
    // never written. With the add-new line on, typing on it inserts a row
    // holding that one value, and the key the database gives the new row
    // (an identity) fills the key cell. An edit the database refuses leaves
    // the cell as it was, and the error is reported.
    void SetWriteBack(std::string table, std::string keyColumn);
    const std::string& WriteBackTable() const { return table_; }

    // A row as stored: each column's name and its text.
    using StoredRow = std::vector<std::pair<std::string, std::string>>;
    // For a table whose values must be checked before they are stored: with
    // write-back on, each edit goes here in place of the plain UPDATE or
    // INSERT, with the row's key text ("" on the add-new line), the column's
    // name, the cell's text before the edit and the typed text. It returns
    // the row as stored, which the grid's row then shows (the key cell of a
    // new row included). Throwing refuses the edit: the cell stays as it was
    // and the error is reported.
    std::function<StoredRow(const std::string& key, const std::string& column,
                            const std::string& shown, const std::string& text)>
        WriteEdit;
    // Thrown by WriteEdit when the stored row is no longer what the grid
    // showed: the grid's row shows `stored` before the refusal is reported,
    // so that the cell typed again starts from what is stored.
    class RefusedAsStored : public std::runtime_error {
      public:
        RefusedAsStored(const std::string& why, StoredRow row)
            : std::runtime_error(why), stored(std::move(row)) {}
        StoredRow stored;
    };

    // Reloads from the data control's last rows (Refresh does this).
    void Reload();

    // A fixed column layout: the grid keeps the columns designed on it, in
    // their order, whatever fields a query brings; each column shows the
    // field of its own name (or the one given by SetColumnField), and a
    // column whose field the query lacks stays blank. Fields no column
    // shows are not copied into the grid.
    void SetFixedLayout(bool on) { fixed_ = on; }
    bool FixedLayout() const { return fixed_; }
    // The field a column of the fixed layout shows ("PurchaseQty1" showing
    // PurchaseQty a second time).
    void SetColumnField(std::string_view column, std::string field);

  protected:
    bool BeforeCellEdit(int row, int col, const std::string& text) override;
    void AfterCellEdit(int row, int col) override;

  private:
    QPointer<Adodc> source_;
    std::string newKey_;  // the key of the row just inserted, for its key cell
    StoredRow written_;   // the row WriteEdit stored, for the row's cells
    QMetaObject::Connection link_;
    std::string table_;
    std::string keyColumn_;
    bool fixed_ = false;
    std::vector<std::pair<std::string, std::string>> fields_;  // column -> field
};

// A combo whose list is the rows of a data control's query.
class BoundCombo : public DataCombo {
    Q_OBJECT
  public:
    explicit BoundCombo(QWidget* parent = nullptr, const char* name = nullptr);
    void SetDataSource(Adodc* source);
    Adodc* DataSource() const { return source_; }
    void Reload();

  private:
    QPointer<Adodc> source_;
    QMetaObject::Connection link_;
};

}  // namespace ui
