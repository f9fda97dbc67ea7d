#pragma once

#include <QBasicTimer>
#include <QFont>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/Controls.h"
#include "core/ui/Keys.h"
#include "core/ui/ListModel.h"

namespace sql {
class Recordset;
}

namespace ui {

class Adodc;
class DataCombo;

// How a list control gets its rows: bound to a data control, or filled row by
// row by the program (add-item).
enum class DataMode { Bound = 0, AddItem = 2 };

// A list grid: columns with names and captions, rows of texts, a current row
// and column, button cells and the events the windows handle.
//
// Row and Col are the current cell; Col is -1 while no column is current.
// Events are plain functions; a window wires its handler methods to them.
// CellChosen reports the operator's moves (clicks, keys, edits, cell
// buttons, ChooseCell); moves made by the program (SetRow, SetCol, Move*,
// the fills) are silent, so that refilling a list never runs a row pick.
class DataGrid : public QTableView, public KeyEvents {
    Q_OBJECT
  public:
    explicit DataGrid(QWidget* parent = nullptr, const char* name = nullptr);
    ~DataGrid() override;

    ListModel& Model() { return *model_; }
    const ListModel& Model() const { return *model_; }

    // ---- Columns ----
    int Cols() const { return model_->ColumnCount(); }
    // Adds a column; the caption defaults to the name.
    int AddColumn(const std::string& name, const std::string& caption = {}, int width = -1);
    // Makes the grid have exactly these columns (names, captions = names).
    void SetColumns(const std::vector<std::string>& names);
    void SetColumnCount(int count) { model_->SetColumnCount(count); }
    const std::string& ColumnName(int col) const { return model_->Column(col).name; }
    void SetColumnName(int col, const std::string& name);
    const std::string& ColumnCaption(int col) const { return model_->Column(col).caption; }
    void SetColumnCaption(int col, const std::string& caption);
    bool ColumnVisible(int col) const { return model_->Column(col).visible; }
    void SetColumnVisible(int col, bool visible);
    bool ColumnLocked(int col) const { return model_->Column(col).locked; }
    void SetColumnLocked(int col, bool locked);
    bool ColumnButton(int col) const { return model_->Column(col).button; }
    void SetColumnButton(int col, bool button);
    int ColumnWidth(int col) const;
    void SetColumnWidth(int col, int width);
    // The position the column is shown at (columns can be moved).
    int ColumnPosition(int col) const;
    // The order the named columns are shown in, first to last, whenever the
    // grid gets a new set of columns (a bound grid's query of another shape);
    // other columns follow. The operator's own moves stay until then.
    void SetColumnOrder(std::vector<std::string> names);
    // First column of that name ignoring case; -1 when none.
    int FindColumn(std::string_view name) const { return model_->FindColumn(name); }
    // The same, throwing when there is none.
    int ColumnAt(std::string_view name) const;

    // ---- Rows ----
    int Rows() const { return model_->RowCount(); }
    void AddItem(std::string_view tabText) { model_->AddItem(tabText); }
    void AddRow(std::vector<std::string> values) { model_->AddRow(std::move(values)); }
    void RemoveItem(int row);
    void RemoveAll();
    std::string CellText(int row, int col) const { return model_->Cell(row, col); }
    std::string CellText(int row, std::string_view col) const {
        return model_->Cell(row, ColumnAt(col));
    }
    void SetCellText(int row, int col, std::string text);
    void SetCellText(int row, std::string_view col, std::string text) {
        SetCellText(row, ColumnAt(col), std::move(text));
    }
    double CellNumber(int row, std::string_view col) const { return NumberOf(CellText(row, col)); }

    // ---- The current cell ----
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetRow(int row) { SetCurrentCell(row, col_); }
    void SetCol(int col) { SetCurrentCell(row_, col); }
    void SetCurrentCell(int row, int col);
    // Makes a cell current as the operator's click does: CellChosen follows.
    void ChooseCell(int row, int col);
    // The text of a column in the current row ("" when there is no row).
    std::string Text(std::string_view col) const;
    std::string Text() const;  // the current cell
    double Number(std::string_view col) const { return NumberOf(Text(col)); }
    // Writes a column of the current row; on the add-new line it starts a row.
    void SetText(std::string_view col, std::string text);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // ---- Modes ----
    DataMode Mode() const { return mode_; }
    void SetDataMode(DataMode m) { mode_ = m; }
    bool Redraw() const { return model_->Redraw(); }
    void SetRedraw(bool on) { model_->SetRedraw(on); }
    // Draws the grid again.
    void Refresh() { viewport()->update(); }
    // Whether the operator may type into cells (locked columns never).
    bool AllowUpdate() const { return model_->Editable(); }
    void SetAllowUpdate(bool on);
    // A blank row after the last, where typing starts a new row.
    bool AllowAddNew() const { return model_->AddNewLine(); }
    void SetAllowAddNew(bool on) { model_->SetAddNewLine(on); }

    // ---- Acting as the operator ----
    // Selects the whole text of the current cell so that typing replaces it
    // (the cell's editor opens when the grid can edit it).
    void SelectCurrentCellText();
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    // Types a text into a cell and confirms it: the cell becomes current,
    // the edit goes through the same checks as typing, CellEdited follows.
    // Returns false when the edit was refused (locked, not updatable, or the
    // write-back failed).
    bool EditCell(int row, int col, const std::string& text);
    // Presses the button of a cell: the cell becomes current, CellAction.
    void PressCellButton(int row, int col);
    // Runs the InitColumns event (after the columns were set up).
    void FireInitColumns();
    // Confirms the cell being typed, as Enter or Tab would: the edit goes
    // through the same checks and CellEdited follows. True when no cell is
    // being typed after it; false when the grid kept the cell open.
    bool ConfirmTyping();
    // The way out of the grid (Ctrl+Tab, Ctrl+Shift+Tab, which the window
    // routes here): a typed cell is confirmed as Tab would confirm it, then
    // the focus goes to the next control after the grid, or the one before
    // it. False when the window has no other control.
    bool LeaveGrid(bool forward);

    // ---- Drop-down lists attached to columns ----
    // Attaches a drop-down list to the column of that name (null detaches).
    // Its cells carry a button that opens the list; choosing a row there
    // puts the list's display value into the current cell, then the list
    // reports RowChosen. Attachments go by column name, so they survive a
    // refill; InitColumns is the place to make them.
    void SetColumnDropDown(std::string_view col, DataCombo* dropDown);
    DataCombo* ColumnDropDown(int col) const;
    // Opens the drop-down of the current cell's column, if it has one.
    void DropDownCurrentCell();

    // ---- Layout files ----
    // A text file of the columns in shown order: name, caption, width and
    // visibility. Save writes it whole or not at all: false, the earlier
    // file as it was, when it cannot be written. Load applies it to the
    // columns of those names; false when the file cannot be read or is no
    // layout file (the grid is unchanged).
    bool SaveLayout(const std::string& path) const;
    bool LoadLayout(const std::string& path);

    // ---- Events ----
    std::function<void(int lastRow, int lastCol)> CellChosen;
    std::function<void()> CellAction;
    std::function<void(int col)> CellEdited;
    std::function<void()> InitColumns;
    // A double-click on the grid; Ctrl+Enter runs it too, and so does Enter
    // in a grid that takes no typing, unless the window's key handlers
    // cancel that Enter.
    std::function<void()> DblClick;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void(int col)> ColumnPicked;

    using QTableView::edit;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    // A click on the current cell opens its editor once the double-click
    // time is over, unless a key or a second click comes first: a typed key
    // opens the editor itself, so no key is ever lost to the wait.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Typing into a grid that takes typing goes into cells, never into a
    // search of the rows that moves the current cell.
    void keyboardSearch(const QString& search) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    // Before an edit through the view changes a cell; false refuses it.
    virtual bool BeforeCellEdit(int row, int col, const std::string& text) { return true; }
    // After such an edit changed the cell (a typed new row exists by now),
    // before CellEdited.
    virtual void AfterCellEdit(int row, int col) {}

  private:
    friend class GridDelegate;
    // Runs DblClick, as a double-click on the grid does; false when the
    // grid has none.
    bool RunDoubleClick();
    // F4 on a cell with a drop-down list or a button: the list drops down or
    // the button is pressed (CellAction). False for another cell.
    bool PressCurrentCellButton();
    void EditorCreated(QWidget* editor);
    // Confirms the text typed into the open cell editor, as Enter or Tab
    // does, and closes the editor; nothing without one.
    void ConfirmEditor();
    // A key in a cell editor, before the editor and the delegate see it; true
    // when the grid took it.
    bool EditorEvent(QObject* watched, QEvent* event);
    // A cell editor lost the focus: LostFocus when it went out of the grid.
    void EditorFocusOut();
    void MoveTo(int row, int col, bool report);
    void ApplyColumn(int col);
    void SyncView();
    // Sizes the columns without a width of their own to their caption and
    // content, unless the operator has sized them.
    void FitColumns();
    // Widens a column that the grid sizes itself so that a cell's text shows
    // whole (never narrows it).
    void WidenToShow(int row, int col);
    // The width of a cell's text in the grid's font.
    int TextWidth(std::string_view text);
    void ClampRow();

    ListModel* model_;
    DataMode mode_ = DataMode::AddItem;
    int row_ = 0;
    int col_ = -1;
    int selStart_ = 0;
    int selLength_ = 0;
    bool syncing_ = false;
    bool focusLeftForEditor_ = false;  // the focus is in a cell editor of this grid
    int rowChanges_ = 0;
    bool sizing_ = false;
    std::vector<std::string> columnOrder_;
    void ApplyColumnOrder();
    std::vector<bool> sizedByOperator_;
    // The advances of printable ASCII in the font they were measured in.
    std::array<qreal, 95> advances_{};
    std::unique_ptr<QFont> advancesFor_;
    const QKeyEvent* forwarded_ = nullptr;
    QPointer<QWidget> editor_;
    // The editor a click on the current cell opens after the double-click
    // time, and the cell it is for.
    QBasicTimer clickEdit_;
    QPersistentModelIndex clickEditCell_;
    std::vector<std::pair<std::string, QPointer<DataCombo>>> dropDowns_;
};

}  // namespace ui
