#pragma once

#include <QComboBox>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/Controls.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "core/ui/ListModel.h"

class QTableView;

namespace ui {

// A multi-column drop-down: a text box with a list of rows of several named
// columns. Choosing a row puts the value of its display column into the text
// and makes that row's values the combo's values (read by column name).
// Typing changes the text; a typed text equal to a row's display value (case
// and outer blanks aside) makes that row the chosen one, and leaving the box
// then takes it as a pick from the list (RowChosen), whatever its case.
class DataCombo : public QComboBox, public KeyEvents, public FocusEvents {
    Q_OBJECT
  public:
    explicit DataCombo(QWidget* parent = nullptr, const char* name = nullptr);
    ~DataCombo() override;

    ListModel& Model() { return *model_; }
    const ListModel& Model() const { return *model_; }

    // ---- Columns ----
    int Cols() const { return model_->ColumnCount(); }
    int AddColumn(const std::string& name, const std::string& caption = {}, int width = -1);
    void SetColumns(const std::vector<std::string>& names);
    void SetColumnCount(int count) { model_->SetColumnCount(count); }
    const std::string& ColumnName(int col) const { return model_->Column(col).name; }
    void SetColumnName(int col, const std::string& name);
    const std::string& ColumnCaption(int col) const { return model_->Column(col).caption; }
    void SetColumnCaption(int col, const std::string& caption);
    void SetColumnVisible(int col, bool visible);
    bool ColumnVisible(int col) const { return model_->Column(col).visible; }
    void SetColumnWidth(int col, int width);
    int FindColumn(std::string_view name) const { return model_->FindColumn(name); }
    int ColumnAt(std::string_view name) const;
    // The column whose value a chosen row puts into the text (0 at first).
    int DisplayColumn() const { return displayColumn_; }
    void SetDisplayColumn(int col);
    void SetDisplayColumn(std::string_view name) { SetDisplayColumn(ColumnAt(name)); }

    // ---- Rows ----
    int Rows() const { return model_->RowCount(); }
    void AddItem(std::string_view tabText) { model_->AddItem(tabText); }
    void AddRow(std::vector<std::string> values) { model_->AddRow(std::move(values)); }
    void RemoveItem(int row) { model_->RemoveRow(row); }
    // Empties the list; the text and the chosen values stay.
    void RemoveAll() { model_->RemoveAll(); }
    std::string CellText(int row, int col) const { return model_->Cell(row, col); }
    std::string CellText(int row, std::string_view col) const {
        return model_->Cell(row, ColumnAt(col));
    }

    // ---- Text and the chosen row ----
    std::string Text() const { return currentText().toStdString(); }
    void SetText(std::string_view t);
    double Number() const { return NumberOf(Text()); }
    // The row last chosen from the list; -1 when none.
    int Row() const { return chosenRow_; }
    // Whether the operator typed the text since a row was last chosen or the
    // program last set the text.
    bool Typed() const { return typed_; }
    // A column of the chosen values ("" when nothing was chosen).
    std::string Value(std::string_view col) const;
    double ValueNumber(std::string_view col) const { return NumberOf(Value(col)); }
    // Sets a column of the chosen values, as a window does when it loads a
    // record into its boxes.
    void SetValue(std::string_view col, std::string value);
    // Forgets the chosen values.
    void ClearValues();
    // Chooses a row as the operator does: the values become the row's, the
    // text its display column's value, then RowChosen.
    void ChooseRow(int row);
    // Chooses the first row whose column holds a text, ignoring case; false
    // when there is none (nothing changes and RowChosen is not reported).
    bool ChooseRowWhere(std::string_view col, std::string_view value);
    // Makes the chosen values agree with the text, as a save needs them: a
    // text naming a row (its display value, or the value of keyColumn, which
    // may be empty) makes that row the chosen one, without RowChosen; the row
    // chosen before wins over another of the same name; a code the program
    // set that the list does not hold (a loaded record) stays. An empty
    // text, or one naming no row, forgets the chosen values; false for the
    // latter.
    bool SettleText(std::string_view keyColumn = {});
    // A text the operator typed (Typed()) that names a row (its display
    // value, case and outer blanks aside) is chosen as a pick from the list
    // is: the row's text, values and RowChosen. Leaving the box does this;
    // a window whose Save may be pressed by its key with the keyboard still
    // in the box does it first, and takes the value of `keyColumn` (a typed
    // code) too. False when nothing is typed or the text names no row.
    bool TakeTypedText(std::string_view keyColumn = {});

    // The list's own position (MoveFirst / MoveLast after a fill).
    int ListRow() const { return listRow_; }
    void MoveFirst() { listRow_ = 0; }
    void MoveLast() { listRow_ = Rows() > 0 ? Rows() - 1 : 0; }
    void MoveNext() {
        if (listRow_ + 1 < Rows()) ++listRow_;
    }

    // ---- Modes ----
    DataMode Mode() const { return mode_; }
    void SetDataMode(DataMode m) { mode_ = m; }
    bool Redraw() const { return model_->Redraw(); }
    void SetRedraw(bool on) { model_->SetRedraw(on); }
    void FireInitColumns();
    void Refresh() { update(); }

    QTableView* ListView() const { return view_; }
    void showPopup() override;
    // Why the box last took the focus: its own list closing gives it back
    // with Qt::PopupFocusReason.
    Qt::FocusReason LastFocusReason() const { return lastFocusReason_; }

    // ---- Events ----
    std::function<void()> RowChosen;
    // Runs before RowChosen with the chosen row: the grid a drop-down is
    // attached to puts the value into its cell here.
    std::function<void(int row)> BeforeRowChosen;
    std::function<void()> Change;
    std::function<void()> InitColumns;
    std::function<void()> Click;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PositionOnText(const std::string& typed);
    void SaveText();
    void RestoreText();
    void ApplyColumn(int col);
    // The box's own current index back off the list, its text kept.
    void StayOffList();

    ListModel* model_;
    QTableView* view_;
    DataMode mode_ = DataMode::AddItem;
    int displayColumn_ = 0;
    Qt::FocusReason lastFocusReason_ = Qt::OtherFocusReason;
    int chosenRow_ = -1;
    int listRow_ = 0;
    std::vector<std::string> values_;  // the chosen values, by column
    QString savedText_;
    int textGuard_ = 0;
    int passing_ = 0;  // the focus is leaving the box without a typed text
    bool typed_ = false;
};

// Why a combo whose value is an entry of its list cannot be saved as it
// stands: its text names no row of the list (SettleText). Empty when it
// does, or when the text is empty (the caller says what is missing).
std::string ListEntryRefusal(DataCombo& combo, std::string_view boxName,
                             std::string_view keyColumn);

// A text the operator typed and confirmed (Enter): when it names a row
// (SettleText), that row is chosen as a pick from the list is, RowChosen
// included, and the result is empty; so it is when nothing was typed.
// Otherwise what to tell the operator: the list is empty (followed by
// `whenEmpty`, what to do about it), or the text names no row.
std::string ConfirmTypedText(DataCombo& combo, std::string_view boxName,
                             std::string_view whenEmpty);

}  // namespace ui
