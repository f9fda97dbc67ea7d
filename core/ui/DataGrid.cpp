#include "core/ui/DataGrid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <QToolTip>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "core/ui/ChildFrame.h"
#include "core/ui/DataCombo.h"
#include "core/ui/Program.h"

namespace ui {

// Draws button cells and tells the grid of the editors it opens.
class GridDelegate : public QStyledItemDelegate {
  public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    static QRect ButtonRect(const QRect& cell) {
        const int w = std::min(cell.height(), cell.width());
        return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!IsButton(index)) return;
        QStyleOptionButton b;
        b.rect = ButtonRect(option.rect);
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (IsButton(index) && event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (ButtonRect(option.rect).contains(me->position().toPoint())) {
                grid_->PressCellButton(index.row(), index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // The grid sees the editor's keys before the delegate does: the delegate
    // would otherwise queue a second commit of an editor the grid has closed
    // already (Enter), or move to the next cell on its own (Tab).
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The keyboard went to another window of the window area: the cell
        // stays open with its typing as it was (the delegate would write it
        // and close the editor, and the keyboard would come back to some
        // other control). Coming back, the window gives the keyboard back
        // to the editor, and the typing goes on.
        if (event->type() == QEvent::FocusOut && LeftForAnotherWindow(watched, event)) return true;
        if (grid_ && grid_->EditorEvent(watched, event)) return true;
        const bool taken = QStyledItemDelegate::eventFilter(watched, event);
        // The editor has written its text back by now (a click elsewhere
        // commits it), so the grid's LostFocus sees the typed text.
        if (grid_ && event->type() == QEvent::FocusOut) grid_->EditorFocusOut();
        return taken;
    }

    // The grid is going: the editors the view closes on its way out must not
    // reach it.
    void Detach() { grid_ = nullptr; }

    static void DetachFrom(QAbstractItemDelegate* d) {
        if (auto* g = dynamic_cast<GridDelegate*>(d)) g->Detach();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
        if (e) grid_->EditorCreated(e);
        return e;
    }

  private:
    static bool LeftForAnotherWindow(QObject* watched, QEvent* event) {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (!editor || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        QMdiSubWindow* own = ChildFrameOf(editor);
        if (!own) return false;
        QWidget* to = QApplication::focusWidget();
        if (to == editor) return false;
        // No control holds the keyboard: the window stopped being the
        // active one, which takes it from its control.
        if (!to) return !(own->windowState() & Qt::WindowActive);
        QMdiSubWindow* other = ChildFrameOf(to);
        return other && other != own && other->mdiArea() == own->mdiArea();
    }

    bool IsButton(const QModelIndex& index) const {
        return index.isValid() && index.column() < grid_->Cols() &&
               (grid_->ColumnButton(index.column()) || grid_->ColumnDropDown(index.column()));
    }
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent, const char* name)
    : QTableView(parent), model_(new ListModel(this)) {
    if (name) setObjectName(QString::fromUtf8(name));
    EnterMovesFocus = false;
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Fixed row heights keep hundreds of thousands of rows cheap to lay out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);

    model_->beforeEdit = [this](int row, int col, const std::string& text) {
        bool ok = false;
        RunHandler(this, [&] { ok = BeforeCellEdit(row, col, text); });
        return ok;
    };
    model_->afterEdit = [this](int row, int col) {
        AfterCellEdit(row, col);
        if (row != row_ || col != col_) MoveTo(row, col, true);
        if (CellEdited) RunHandler(this, [&] { CellEdited(col); });
    };
    connect(model_, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int c = first; c <= last; ++c) ApplyColumn(c);
            });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        sizedByOperator_.clear();
        for (int c = 0; c < Cols(); ++c) ApplyColumn(c);
        ApplyColumnOrder();
        FitColumns();
    });
    // A cell typed or written after the fill widens its column to show it
    // whole, as the fill's own fitting would have.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (!from.isValid() || !to.isValid() || rowChanges_ > 0) return;
                for (int c = from.column(); c <= to.column(); ++c)
                    for (int r = from.row(); r <= to.row(); ++r) WidenToShow(r, c);
            });
    // The view moves its current cell when rows go; the grid keeps its own.
    connect(model_, &ListModel::RowsChanging, this, [this] { ++rowChanges_; });
    connect(model_, &ListModel::RowsChanged, this, [this] {
        if (--rowChanges_ == 0) {
            SyncView();
            FitColumns();
        }
    });
    // Enough rows to judge a column's width by, few enough to stay quick.
    horizontalHeader()->setResizeContentsPrecision(200);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int) {
        if (sizing_ || col < 0) return;
        if (static_cast<size_t>(col) >= sizedByOperator_.size())
            sizedByOperator_.resize(static_cast<size_t>(col) + 1);
        sizedByOperator_[static_cast<size_t>(col)] = true;
    });
    connect(model_, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation o, int first, int last) {
                if (o != Qt::Horizontal) return;
                for (int c = first; c <= last; ++c) ApplyColumn(c);
            });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (ColumnPicked) RunHandler(this, [&] { ColumnPicked(col); });
    });
}

DataGrid::~DataGrid() {
    GridDelegate::DetachFrom(itemDelegate());
    // The model goes with the grid; no edit may reach it on the way out.
    model_->beforeEdit = nullptr;
    model_->afterEdit = nullptr;
    // Attached lists may outlive the grid.
    for (auto& [name, dd] : dropDowns_)
        if (dd) dd->BeforeRowChosen = nullptr;
}

// ---- Columns ----

int DataGrid::AddColumn(const std::string& name, const std::string& caption, int width) {
    model_->AddColumn({name, caption.empty() ? name : caption, true, false, false, width});
    return Cols() - 1;
}

void DataGrid::SetColumns(const std::vector<std::string>& names) {
    std::vector<ListColumn> cols;
    for (const auto& n : names) cols.push_back({n, n, true, false, false, -1});
    model_->SetColumns(std::move(cols));
}

void DataGrid::SetColumnName(int col, const std::string& name) {
    ListColumn c = model_->Column(col);
    c.name = name;
    model_->SetColumn(col, c);
}

void DataGrid::SetColumnCaption(int col, const std::string& caption) {
    ListColumn c = model_->Column(col);
    c.caption = caption;
    model_->SetColumn(col, c);
}

void DataGrid::SetColumnVisible(int col, bool visible) {
    ListColumn c = model_->Column(col);
    c.visible = visible;
    model_->SetColumn(col, c);
}

void DataGrid::SetColumnLocked(int col, bool locked) {
    ListColumn c = model_->Column(col);
    c.locked = locked;
    model_->SetColumn(col, c);
}

void DataGrid::SetColumnButton(int col, bool button) {
    ListColumn c = model_->Column(col);
    c.button = button;
    model_->SetColumn(col, c);
}

int DataGrid::ColumnWidth(int col) const {
    const ListColumn& c = model_->Column(col);
    if (c.visible) return columnWidth(col);
    return c.width;
}

void DataGrid::SetColumnWidth(int col, int width) {
    ListColumn c = model_->Column(col);
    c.width = width;
    model_->SetColumn(col, c);
}

int DataGrid::ColumnPosition(int col) const {
    model_->Column(col);
    return horizontalHeader()->visualIndex(col);
}

int DataGrid::ColumnAt(std::string_view name) const {
    const int i = FindColumn(name);
    if (i < 0)
        throw std::invalid_argument("The grid " + objectName().toStdString() + " has no column " +
                                    std::string(name));
    return i;
}

void DataGrid::ApplyColumn(int col) {
    if (col < 0 || col >= Cols()) return;
    const ListColumn& c = model_->Column(col);
    sizing_ = true;
    setColumnHidden(col, !c.visible);
    if (c.width >= 0 && c.visible && columnWidth(col) != c.width) setColumnWidth(col, c.width);
    sizing_ = false;
}

void DataGrid::SetColumnOrder(std::vector<std::string> names) {
    columnOrder_ = std::move(names);
    ApplyColumnOrder();
}

void DataGrid::ApplyColumnOrder() {
    int pos = 0;
    for (const std::string& name : columnOrder_) {
        const int col = FindColumn(name);
        if (col < 0) continue;
        const int from = horizontalHeader()->visualIndex(col);
        if (from != pos) horizontalHeader()->moveSection(from, pos);
        ++pos;
    }
}

int DataGrid::TextWidth(std::string_view text) {
    // Printable ASCII by its characters' advances, kept per font: laying out
    // each cell's text through the style, as the view does, cost more than
    // the query that filled a short list. Kerning only narrows a text, so
    // the sum never clips it.
    if (!advancesFor_ || *advancesFor_ != font()) {
        const QFontMetricsF fm(font());
        for (int c = 0; c < static_cast<int>(advances_.size()); ++c)
            advances_[static_cast<size_t>(c)] = fm.horizontalAdvance(QChar(0x20 + c));
        advancesFor_ = std::make_unique<QFont>(font());
    }
    qreal width = 0;
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u >= 0x20 + advances_.size())
            return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))));
        width += advances_[u - 0x20];
    }
    return static_cast<int>(std::ceil(width));
}

namespace {
constexpr int kWidest = 360;  // a long text does not push the others out of sight
}

void DataGrid::WidenToShow(int row, int col) {
    if (col < 0 || col >= Cols() || row < 0 || row >= model_->rowCount()) return;
    const ListColumn& c = model_->Column(col);
    const bool operatorSized = static_cast<size_t>(col) < sizedByOperator_.size() &&
                               sizedByOperator_[static_cast<size_t>(col)];
    if (!c.visible || c.width >= 0 || operatorSized) return;
    const std::string_view text = model_->CellView(row, col);
    if (text.empty()) return;
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int need = std::min(kWidest, TextWidth(text) + margin + (showGrid() ? 1 : 0));
    if (need <= columnWidth(col)) return;
    sizing_ = true;
    setColumnWidth(col, need);
    sizing_ = false;
}

void DataGrid::FitColumns() {
    if (Rows() == 0 && Cols() == 0) return;
    // As the view fits a column to its contents: the widest of the caption
    // and the first rows' texts, each with the style's margins.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // (the rows the view knows of: none of a fill made while drawing is off)
    const int sample = std::min(
        {Rows(), model_->rowCount(), std::max(1, horizontalHeader()->resizeContentsPrecision())});
    sizing_ = true;
    for (int c = 0; c < Cols(); ++c) {
        const ListColumn& col = model_->Column(c);
        const bool operatorSized = static_cast<size_t>(c) < sizedByOperator_.size() &&
                                   sizedByOperator_[static_cast<size_t>(c)];
        if (!col.visible || col.width >= 0 || operatorSized) continue;
        int content = 0;
        for (int r = 0; r < sample; ++r) {
            const std::string_view text = model_->CellView(r, c);
            if (!text.empty()) content = std::max(content, TextWidth(text) + margin);
        }
        if (showGrid()) ++content;
        const int caption =
            horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sectionSizeHint(c);
        setColumnWidth(c, std::min(kWidest, std::max(content, caption)));
    }
    sizing_ = false;
}

// ---- Rows ----

void DataGrid::RemoveItem(int row) {
    model_->RemoveRow(row);
    ClampRow();
}

void DataGrid::RemoveAll() {
    model_->RemoveAll();
    row_ = 0;
    SyncView();
}

void DataGrid::SetCellText(int row, int col, std::string text) {
    if (row == Rows() && AllowAddNew()) model_->AddRow({});
    model_->SetCell(row, col, std::move(text));
}

// ---- Current cell ----

void DataGrid::ClampRow() {
    const int limit = Rows() + (AllowAddNew() ? 1 : 0);
    if (row_ >= limit) row_ = limit > 0 ? limit - 1 : 0;
    SyncView();
}

void DataGrid::SyncView() {
    syncing_ = true;
    if (row_ >= 0 && col_ >= 0 && row_ < model_->rowCount() && col_ < Cols()) {
        const QModelIndex i = model_->index(row_, col_);
        if (currentIndex() != i)
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    } else if (currentIndex().isValid()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    syncing_ = false;
}

void DataGrid::SetCurrentCell(int row, int col) {
    MoveTo(row, col, false);
}

void DataGrid::ChooseCell(int row, int col) {
    MoveTo(row, col, true);
}

void DataGrid::MoveTo(int row, int col, bool report) {
    if (col < -1 || col >= Cols())
        throw std::out_of_range("Invalid column index " + std::to_string(col));
    const int limit = Rows() + (AllowAddNew() ? 1 : 0);
    if (row < 0 || (row >= limit && row != 0))
        throw std::out_of_range("Invalid row number " + std::to_string(row));
    const int lastRow = row_, lastCol = col_;
    row_ = row;
    col_ = col;
    SyncView();
    if (report && (lastRow != row_ || lastCol != col_) && CellChosen)
        RunHandler(this, [&] { CellChosen(lastRow, lastCol); });
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || rowChanges_ > 0 || !current.isValid()) return;
    if (current.row() == row_ && current.column() == col_) return;
    const int lastRow = row_, lastCol = col_;
    row_ = current.row();
    col_ = current.column();
    if (CellChosen) RunHandler(this, [&] { CellChosen(lastRow, lastCol); });
}

std::string DataGrid::Text(std::string_view col) const {
    const int c = ColumnAt(col);
    if (row_ < 0 || row_ >= Rows()) return {};
    return model_->Cell(row_, c);
}

std::string DataGrid::Text() const {
    if (row_ < 0 || row_ >= Rows() || col_ < 0) return {};
    return model_->Cell(row_, col_);
}

void DataGrid::SetText(std::string_view col, std::string text) {
    const int c = ColumnAt(col);
    if (row_ == Rows() && AllowAddNew()) {
        model_->AddRow({});
        SyncView();
    }
    if (row_ >= Rows())
        throw std::out_of_range("The grid " + objectName().toStdString() + " has no current row");
    model_->SetCell(row_, c, std::move(text));
}

void DataGrid::MoveFirst() {
    SetCurrentCell(0, col_);
}

void DataGrid::MoveLast() {
    SetCurrentCell(Rows() > 0 ? Rows() - 1 : 0, col_);
}

void DataGrid::MoveNext() {
    const int limit = Rows() + (AllowAddNew() ? 1 : 0);
    if (row_ + 1 < limit) SetCurrentCell(row_ + 1, col_);
}

void DataGrid::MovePrevious() {
    if (row_ > 0) SetCurrentCell(row_ - 1, col_);
}

// ---- Modes ----

void DataGrid::SetAllowUpdate(bool on) {
    model_->SetEditable(on);
    setEditTriggers(on ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked)
                       : QAbstractItemView::NoEditTriggers);
}

// ---- Acting as the operator ----

void DataGrid::SelectCurrentCellText() {
    if (col_ < 0) return;
    const std::string text = Text();
    selStart_ = 0;
    selLength_ = static_cast<int>(QString::fromStdString(text).size());
    if (row_ >= model_->rowCount()) return;
    const QModelIndex i = model_->index(row_, col_);
    if (!(model_->flags(i) & Qt::ItemIsEditable)) return;
    if (state() != QAbstractItemView::EditingState || !editor_) edit(i);
    if (auto* le = qobject_cast<QLineEdit*>(editor_.data())) le->selectAll();
}

bool DataGrid::EditCell(int row, int col, const std::string& text) {
    MoveTo(row, col, true);
    const QModelIndex i = model_->index(row, col);
    if (!(model_->flags(i) & Qt::ItemIsEditable)) return false;
    return model_->setData(i, QString::fromStdString(text), Qt::EditRole);
}

void DataGrid::PressCellButton(int row, int col) {
    if (row != row_ || col != col_) MoveTo(row, col, true);
    if (ColumnDropDown(col)) {
        DropDownCurrentCell();
        return;
    }
    if (CellAction) RunHandler(this, CellAction);
}

void DataGrid::SetColumnDropDown(std::string_view col, DataCombo* dropDown) {
    const std::string name = ColumnName(ColumnAt(col));
    for (auto it = dropDowns_.begin(); it != dropDowns_.end(); ++it)
        if (SameName(it->first, name)) {
            if (it->second) it->second->BeforeRowChosen = nullptr;
            dropDowns_.erase(it);
            break;
        }
    if (!dropDown) {
        viewport()->update();
        return;
    }
    dropDowns_.emplace_back(name, dropDown);
    dropDown->BeforeRowChosen = [this, dropDown](int row) {
        // The chosen value goes into the current cell when it is this list's.
        if (col_ < 0 || ColumnDropDown(col_) != dropDown) return;
        if (dropDown->DisplayColumn() >= dropDown->Cols()) return;
        const std::string value = dropDown->CellText(row, dropDown->DisplayColumn());
        if (row_ < Rows()) {
            const QModelIndex i = model_->index(row_, col_);
            if (model_->flags(i) & Qt::ItemIsEditable)
                model_->setData(i, QString::fromStdString(value), Qt::EditRole);
            else
                model_->SetCell(row_, col_, value);
        } else if (!value.empty()) {
            SetText(ColumnName(col_), value);
        }
    };
    viewport()->update();
}

DataCombo* DataGrid::ColumnDropDown(int col) const {
    if (col < 0 || col >= Cols()) return nullptr;
    const std::string& name = model_->Column(col).name;
    for (const auto& [n, dd] : dropDowns_)
        if (SameName(n, name)) return dd.data();
    return nullptr;
}

void DataGrid::DropDownCurrentCell() {
    DataCombo* dd = ColumnDropDown(col_);
    // The line where a new row begins takes a value from the list too.
    const bool newRowLine = AllowAddNew() && row_ == Rows();
    if (!dd || (row_ >= model_->rowCount() && !newRowLine)) return;
    // The list opens under the cell.
    const QRect cell = visualRect(model_->index(row_, col_));
    if (!dd->isEnabled()) {
        // its rows are still being read: nothing to choose from yet
        QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()),
                           dd->lineEdit() && !dd->lineEdit()->placeholderText().isEmpty()
                               ? dd->lineEdit()->placeholderText()
                               : QStringLiteral("The list is not ready."),
                           viewport());
        return;
    }
    QWidget* host = dd->parentWidget();
    const QPoint topLeft = host ? host->mapFromGlobal(viewport()->mapToGlobal(cell.topLeft()))
                                : viewport()->mapToGlobal(cell.topLeft());
    dd->setGeometry(QRect(topLeft, cell.size()));
    dd->showPopup();
}

void DataGrid::FireInitColumns() {
    if (InitColumns) RunHandler(this, InitColumns);
}

bool DataGrid::PressCurrentCellButton() {
    if (col_ < 0) return false;
    if (ColumnDropDown(col_)) {
        DropDownCurrentCell();
        return true;
    }
    const bool newRowLine = AllowAddNew() && row_ == Rows();
    if (!ColumnButton(col_) || (row_ >= Rows() && !newRowLine)) return false;
    PressCellButton(row_, col_);
    return true;
}

void DataGrid::ConfirmEditor() {
    QWidget* ed = editor_;
    if (!ed) return;
    commitData(ed);
    // The commit's handlers may have moved the current cell, which closes
    // the editor already.
    if (editor_ == ed) closeEditor(ed, QAbstractItemDelegate::NoHint);
}

bool DataGrid::ConfirmTyping() {
    ConfirmEditor();
    return !editor_;
}

bool DataGrid::LeaveGrid(bool forward) {
    ConfirmEditor();
    return FocusOutOf(*this, forward);
}

void DataGrid::EditorCreated(QWidget* editor) {
    editor_ = editor;
}

// ---- Keys and mouse ----

bool DataGrid::RunDoubleClick() {
    if (!DblClick) return false;
    RunHandler(this, DblClick);
    return true;
}

namespace {

// The key as the handlers left it: the character a KeyPress handler put in
// place of the one pressed types instead of it.
std::unique_ptr<QKeyEvent> KeyAsTyped(const QKeyEvent& e, const KeyOutcome& o) {
    return std::make_unique<QKeyEvent>(e.type(), e.key(), e.modifiers(),
                                       o.replaced ? QString(QChar(o.ascii)) : e.text());
}

}  // namespace

void DataGrid::keyPressEvent(QKeyEvent* e) {
    // A key after a click on the current cell: the key opens the editor
    // (when it is one that types), the click's late editor no longer comes.
    clickEdit_.stop();
    // What a double-click on a row does is never for the mouse only: Ctrl+Enter
    // does it in every grid, Enter too in a list that takes no typing (in
    // an entry grid Enter is the walk along the line).
    if (RunDoubleClickKey(*this, DblClick, *e)) {
        e->accept();
        return;
    }
    const KeyOutcome o = DispatchKeyPress(*this, *this, *e);
    if (KeyCodeOf(*e) == kKeyEnter && !o.cancelled && !AllowUpdate() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        RunDoubleClick();
    if (o.consumed) {
        e->accept();
        return;
    }
    // F4 drops down the list of a cell that has one, as it drops down the
    // list of a drop-down box, and presses a button cell's button: the
    // cell's button is not for the mouse only.
    if (KeyCodeOf(*e) == kKeyF4 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        PressCurrentCellButton()) {
        e->accept();
        return;
    }
    // With no cell current, a key that types or opens an editor starts at
    // the first cell, as the operator's move (the arrow and page keys find
    // the first cell themselves).
    if (!currentIndex().isValid() && AllowUpdate() &&
        (KeyCodeOf(*e) == kKeyF2 || (!e->text().isEmpty() && e->text().at(0).isPrint()))) {
        const QModelIndex first = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
        if (first.isValid()) MoveTo(first.row(), first.column(), true);
        // The window's handler may have opened the cell's editor already:
        // the key types there.
        if (QWidget* ed = editor_; ed && state() == QAbstractItemView::EditingState) {
            if (KeyCodeOf(*e) != kKeyF2) {
                const std::unique_ptr<QKeyEvent> typed = KeyAsTyped(*e, o);
                forwarded_ = typed.get();
                QApplication::sendEvent(ed, typed.get());
                forwarded_ = nullptr;
            }
            e->accept();
            return;
        }
    }
    forwarded_ = e;  // the editor this key may open must not run the handlers again
    if (o.replaced) {
        const std::unique_ptr<QKeyEvent> replaced = KeyAsTyped(*e, o);
        forwarded_ = replaced.get();
        QTableView::keyPressEvent(replaced.get());
    } else {
        QTableView::keyPressEvent(e);
    }
    forwarded_ = nullptr;
}

bool DataGrid::EditorEvent(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke == forwarded_) return false;
        const int code = KeyCodeOf(*ke);
        if (IsCtrlEnter(*ke) && DblClick) {
            // The typed text is kept first, as Enter keeps it.
            ConfirmEditor();
            if (state() != QAbstractItemView::EditingState) setFocus();
            RunDoubleClick();
            return true;
        }
        const bool leavesCell = code == kKeyEnter || code == kKeyTab ||
                                (code >= kKeyF1 && code <= kKeyF12) || code == kKeyUp ||
                                code == kKeyDown;
        if (leavesCell) {
            // The handlers read the typed text from the cell: confirm it first.
            ConfirmEditor();
            const KeyOutcome o = DispatchKeyPress(*this, *this, *ke);
            if (!o.consumed && code == kKeyF4 &&
                !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                PressCurrentCellButton())
                return true;
            if (!o.consumed && code != kKeyEnter) QTableView::keyPressEvent(ke);
            // A handler may have opened the next cell's editor; it keeps the focus.
            if (state() != QAbstractItemView::EditingState) setFocus();
            return true;
        }
        const KeyOutcome o = DispatchKeyPress(*this, *this, *ke);
        if (o.consumed) return true;
        if (o.replaced) {
            if (auto* le = qobject_cast<QLineEdit*>(editor_.data()))
                le->insert(QString(QChar(o.ascii)));
            return true;
        }
        return false;
    }
    return false;
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == editor_) editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

void DataGrid::EditorFocusOut() {
    if (!focusLeftForEditor_) return;
    QWidget* to = QApplication::focusWidget();
    if (to && (to == this || isAncestorOf(to))) return;
    // The focus left the grid from one of its cell editors.
    focusLeftForEditor_ = false;
    if (LostFocus) RunHandler(this, LostFocus);
}

void DataGrid::mousePressEvent(QMouseEvent* e) {
    clickEdit_.stop();
    QTableView::mousePressEvent(e);
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == QAbstractItemView::SelectedClicked) {
        // The view would wait for a double click with a timer of its own,
        // and refuse every key typed meanwhile: the grid waits instead, and
        // a key ends the wait.
        if (!(editTriggers() & trigger) || !index.isValid() ||
            !(model_->flags(index) & Qt::ItemIsEditable) ||
            state() == QAbstractItemView::EditingState)
            return false;
        clickEditCell_ = index;
        clickEdit_.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    if (trigger == QAbstractItemView::DoubleClicked || trigger == QAbstractItemView::AnyKeyPressed)
        clickEdit_.stop();
    return QTableView::edit(index, trigger, event);
}

void DataGrid::timerEvent(QTimerEvent* e) {
    if (e->timerId() != clickEdit_.timerId()) {
        QTableView::timerEvent(e);
        return;
    }
    clickEdit_.stop();
    const QModelIndex cell = clickEditCell_;
    clickEditCell_ = QPersistentModelIndex();
    if (cell.isValid() && cell == currentIndex() && state() != QAbstractItemView::EditingState &&
        hasFocus())
        edit(cell);
}

void DataGrid::keyboardSearch(const QString& search) {
    if (AllowUpdate()) return;
    QTableView::keyboardSearch(search);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    clickEdit_.stop();
    QTableView::mouseDoubleClickEvent(e);
    if (DblClick) RunHandler(this, DblClick);
}

void DataGrid::focusInEvent(QFocusEvent* e) {
    // The view makes its first cell current as the keyboard comes in while
    // no cell is current (after a list is read). Walking into a grid that
    // takes typing with Tab is the operator's move to its first cell, where
    // the typing starts. Any other way in (the window coming back by the
    // Window menu, Ctrl+Tab or a click, the program's own focus) is no move
    // of the operator's: a window that picks a row on CellChosen would load
    // the first row over what was typed. The current cell then stays as it
    // was; the operator's first key or click makes one current.
    const bool walkedIn = AllowUpdate() && (e->reason() == Qt::TabFocusReason ||
                                            e->reason() == Qt::BacktabFocusReason);
    if (walkedIn) {
        QTableView::focusInEvent(e);
    } else {
        syncing_ = true;
        QTableView::focusInEvent(e);
        syncing_ = false;
        SyncView();
    }
    const bool fromEditor = focusLeftForEditor_;
    focusLeftForEditor_ = false;
    if (fromEditor) return;
    if (GotFocus) RunHandler(this, GotFocus);
}

void DataGrid::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    // A cell editor taking the keys is part of the grid: the grid keeps the
    // focus as far as the window is concerned, and its handlers must not move
    // the current cell from under the open editor.
    QWidget* to = QApplication::focusWidget();
    if (to && to != this && isAncestorOf(to)) {
        focusLeftForEditor_ = true;
        return;
    }
    focusLeftForEditor_ = false;
    if (LostFocus) RunHandler(this, LostFocus);
}

// ---- Layout files ----

namespace {
constexpr const char* kLayoutHeader = "grid layout 1";

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t t = line.find('\t', start);
        if (t == std::string::npos) {
            out.push_back(line.substr(start));
            return out;
        }
        out.push_back(line.substr(start, t - start));
        start = t + 1;
    }
}
}  // namespace

// Written whole beside the file and put in its place, or not at all: a
// disk that refuses part of it leaves the earlier layout as it was. (The
// flush is checked here: QSaveFile's commit does not see a write the disk
// refused while its buffer was flushed, and would put the part in place.)
bool DataGrid::SaveLayout(const std::string& path) const {
    std::ostringstream out;
    out << kLayoutHeader << '\n';
    for (int pos = 0; pos < Cols(); ++pos) {
        const int col = horizontalHeader()->logicalIndex(pos);
        const ListColumn& c = model_->Column(col);
        out << c.name << '\t' << c.caption << '\t' << ColumnWidth(col) << '\t'
            << (c.visible ? 1 : 0) << '\n';
    }
    const QByteArray bytes = QByteArray::fromStdString(out.str());
    QSaveFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           file.commit();
}

bool DataGrid::LoadLayout(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != kLayoutHeader) return false;
    struct Entry {
        std::string name, caption;
        int width;
        bool visible;
    };
    std::vector<Entry> entries;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto f = SplitTabs(line);
        if (f.size() < 4) return false;
        try {
            entries.push_back({f[0], f[1], std::stoi(f[2]), f[3] != "0"});
        } catch (const std::exception&) {
            return false;
        }
    }
    std::vector<bool> used(static_cast<size_t>(Cols()), false);
    int pos = 0;
    for (const auto& e : entries) {
        int col = -1;
        for (int c = 0; c < Cols(); ++c)
            if (!used[static_cast<size_t>(c)] && SameName(model_->Column(c).name, e.name)) {
                col = c;
                break;
            }
        if (col < 0) continue;  // a column the grid no longer has
        used[static_cast<size_t>(col)] = true;
        ListColumn c = model_->Column(col);
        c.caption = e.caption;
        c.visible = e.visible;
        c.width = e.width;
        model_->SetColumn(col, c);
        const int from = horizontalHeader()->visualIndex(col);
        if (from != pos) horizontalHeader()->moveSection(from, pos);
        ++pos;
    }
    return true;
}

}  // namespace ui

#include "moc_DataGrid.cpp"
