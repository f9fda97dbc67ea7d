#include "core/ui/DataCombo.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <stdexcept>

#include "core/ui/Program.h"
#include "core/ui/TypedText.h"

namespace ui {

DataCombo::DataCombo(QWidget* parent, const char* name)
    : QComboBox(parent), model_(new ListModel(this)) {
    if (name) setObjectName(QString::fromUtf8(name));
    setEditable(true);
    RefuseControlCharacters(*lineEdit(), *this);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Measuring every row would make a long list slow to show.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setMaxVisibleItems(12);

    view_ = new QTableView(this);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->verticalHeader()->setVisible(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    view_->horizontalHeader()->setVisible(true);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setWordWrap(false);
    view_->setShowGrid(true);
    setModel(model_);
    setView(view_);
    // Tab in the open list closes it and moves on, as from the box.
    view_->installEventFilter(this);
    setModelColumn(0);

    // The list changing under the box must not change what the box shows.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &DataCombo::SaveText);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, &DataCombo::SaveText);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &DataCombo::SaveText);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        RestoreText();
        for (int c = 0; c < Cols(); ++c) ApplyColumn(c);
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataCombo::RestoreText);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataCombo::RestoreText);
    connect(model_, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int c = first; c <= last; ++c) ApplyColumn(c);
            });
    connect(model_, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation o, int first, int last) {
                if (o != Qt::Horizontal) return;
                for (int c = first; c <= last; ++c) ApplyColumn(c);
            });

    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        // Qt takes the box's text leaving the box for a pick of the row it
        // names; passing through the box chooses nothing.
        if (passing_ > 0) {
            StayOffList();
            return;
        }
        ChooseRow(row);
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (textGuard_ == 0) RunHandler(this, Change);
    });
    if (lineEdit()) {
        lineEdit()->installEventFilter(this);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
            typed_ = true;
            PositionOnText(t.toStdString());
        });
    }
}

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

}  // namespace

void DataCombo::PositionOnText(const std::string& typed) {
    // A typed text that names a row (its display value, ignoring case and
    // outer blanks) makes that row the chosen one, without RowChosen. Any
    // other text names nothing: the values of a row chosen before would
    // otherwise be saved under a text that no longer shows them.
    if (displayColumn_ >= Cols()) return;
    const std::string_view wanted = TrimBlanks(typed);
    if (!wanted.empty())
        for (int r = 0; r < Rows(); ++r)
            if (SameName(TrimBlanks(model_->CellView(r, displayColumn_)), wanted)) {
                chosenRow_ = r;
                listRow_ = r;
                values_ = model_->RowAt(r);
                return;
            }
    ClearValues();
}

bool DataCombo::SettleText(std::string_view keyColumn) {
    const std::string text = Text();
    const std::string_view typed = TrimBlanks(text);
    if (typed.empty()) {
        ClearValues();
        return true;
    }
    const int key = keyColumn.empty() ? -1 : FindColumn(keyColumn);
    auto take = [&](int r) {
        chosenRow_ = r;
        listRow_ = r;
        values_ = model_->RowAt(r);
        return true;
    };
    auto shows = [&](int r) {
        return SameName(TrimBlanks(model_->CellView(r, displayColumn_)), typed);
    };
    if (displayColumn_ < Cols()) {
        if (key >= 0) {
            const std::string chosen = Value(keyColumn);
            const std::string_view code = TrimBlanks(chosen);
            if (!code.empty())
                for (int r = 0; r < Rows(); ++r)
                    if (shows(r) && SameName(TrimBlanks(model_->CellView(r, key)), code))
                        return take(r);
        }
        for (int r = 0; r < Rows(); ++r)
            if (shows(r)) return take(r);
    }
    if (key >= 0)
        for (int r = 0; r < Rows(); ++r)
            if (SameName(TrimBlanks(model_->CellView(r, key)), typed)) {
                take(r);
                // The box shows the entry the code names.
                if (displayColumn_ < Cols()) {
                    ++textGuard_;
                    SetText(model_->Cell(r, displayColumn_));
                    --textGuard_;
                }
                return true;
            }
    // A record loaded into the box (its code set by the program, the list
    // not holding that code: not filled yet, or narrowed) keeps its code;
    // typing over it would have forgotten the code.
    if (key >= 0) {
        const std::string chosen = Value(keyColumn);
        const std::string_view code = TrimBlanks(chosen);
        bool listed = false;
        for (int r = 0; r < Rows() && !listed; ++r)
            listed = SameName(TrimBlanks(model_->CellView(r, key)), code);
        if (!code.empty() && !listed) return true;
    }
    ClearValues();
    return false;
}

bool DataCombo::TakeTypedText(std::string_view keyColumn) {
    if (!typed_ || displayColumn_ >= Cols()) return false;
    const std::string text = Text();
    const std::string_view typed = TrimBlanks(text);
    if (typed.empty()) return false;
    const int key = keyColumn.empty() ? -1 : FindColumn(keyColumn);
    for (const int col : {displayColumn_, key}) {
        if (col < 0) continue;
        for (int r = 0; r < Rows(); ++r)
            if (SameName(TrimBlanks(model_->CellView(r, col)), typed)) {
                ChooseRow(r);
                return true;
            }
    }
    return false;
}

std::string ListEntryRefusal(DataCombo& combo, std::string_view boxName,
                             std::string_view keyColumn) {
    if (combo.SettleText(keyColumn)) return {};
    return std::string(boxName) + ": \"" + std::string(TrimBlanks(combo.Text())) +
           "\" is not in the list.\nChoose one of its entries" +
           (keyColumn.empty() ? std::string(".") : std::string(" or type the code of one.")) +
           " Nothing was saved.";
}

std::string ConfirmTypedText(DataCombo& combo, std::string_view boxName,
                             std::string_view whenEmpty) {
    if (!combo.Typed()) return {};
    const std::string text = combo.Text();
    const std::string typed(TrimBlanks(text));
    if (typed.empty()) return {};
    if (combo.SettleText() && combo.Row() >= 0) {
        combo.ChooseRow(combo.Row());
        return {};
    }
    if (combo.Rows() == 0)
        return std::string(boxName) + ": the list is empty. " + std::string(whenEmpty);
    return std::string(boxName) + ": \"" + typed +
           "\" is not in the list.\nChoose one of its entries or type one of its names.";
}

DataCombo::~DataCombo() = default;

int DataCombo::AddColumn(const std::string& name, const std::string& caption, int width) {
    model_->AddColumn({name, caption.empty() ? name : caption, true, false, false, width});
    return Cols() - 1;
}

void DataCombo::SetColumns(const std::vector<std::string>& names) {
    std::vector<ListColumn> cols;
    for (const auto& n : names) cols.push_back({n, n, true, false, false, -1});
    model_->SetColumns(std::move(cols));
}

void DataCombo::SetColumnName(int col, const std::string& name) {
    ListColumn c = model_->Column(col);
    c.name = name;
    model_->SetColumn(col, c);
}

void DataCombo::SetColumnCaption(int col, const std::string& caption) {
    ListColumn c = model_->Column(col);
    c.caption = caption;
    model_->SetColumn(col, c);
}

void DataCombo::SetColumnVisible(int col, bool visible) {
    ListColumn c = model_->Column(col);
    c.visible = visible;
    model_->SetColumn(col, c);
}

void DataCombo::SetColumnWidth(int col, int width) {
    ListColumn c = model_->Column(col);
    c.width = width;
    model_->SetColumn(col, c);
}

int DataCombo::ColumnAt(std::string_view name) const {
    const int i = FindColumn(name);
    if (i < 0)
        throw std::invalid_argument("The list " + objectName().toStdString() + " has no column " +
                                    std::string(name));
    return i;
}

void DataCombo::ApplyColumn(int col) {
    if (col < 0 || col >= Cols()) return;
    const ListColumn& c = model_->Column(col);
    view_->setColumnHidden(col, !c.visible);
    if (c.width >= 0 && c.visible) view_->setColumnWidth(col, c.width);
    if (col == displayColumn_ && modelColumn() != col) {
        ++textGuard_;
        const QString t = currentText();
        setModelColumn(col);
        setEditText(t);
        --textGuard_;
    }
}

void DataCombo::SetDisplayColumn(int col) {
    if (col < 0) throw std::out_of_range("Invalid column index " + std::to_string(col));
    displayColumn_ = col;
    ++textGuard_;
    const QString t = currentText();
    if (col < Cols()) setModelColumn(col);
    setEditText(t);
    --textGuard_;
}

void DataCombo::SaveText() {
    savedText_ = currentText();
    ++textGuard_;
}

void DataCombo::RestoreText() {
    // The box's own current index stays off the list, so that a row whose
    // text changes never rewrites what the box shows.
    if (currentIndex() != -1) setCurrentIndex(-1);
    if (currentText() != savedText_) setEditText(savedText_);
    if (textGuard_ > 0) --textGuard_;
}

void DataCombo::SetText(std::string_view t) {
    typed_ = false;
    setEditText(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
}

std::string DataCombo::Value(std::string_view col) const {
    const int c = ColumnAt(col);
    if (static_cast<size_t>(c) >= values_.size()) return {};
    return values_[static_cast<size_t>(c)];
}

void DataCombo::SetValue(std::string_view col, std::string value) {
    const int c = ColumnAt(col);
    if (static_cast<size_t>(c) >= values_.size()) values_.resize(static_cast<size_t>(c) + 1);
    values_[static_cast<size_t>(c)] = std::move(value);
}

void DataCombo::ClearValues() {
    values_.clear();
    chosenRow_ = -1;
}

void DataCombo::ChooseRow(int row) {
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Invalid row number " + std::to_string(row));
    chosenRow_ = row;
    listRow_ = row;
    values_ = model_->RowAt(row);
    typed_ = false;
    if (displayColumn_ < Cols()) SetText(model_->Cell(row, displayColumn_));
    if (BeforeRowChosen) RunHandler(this, [&] { BeforeRowChosen(row); });
    if (RowChosen) RunHandler(this, RowChosen);
}

bool DataCombo::ChooseRowWhere(std::string_view col, std::string_view value) {
    const int c = ColumnAt(col);
    for (int r = 0; r < Rows(); ++r)
        if (SameName(model_->CellView(r, c), value)) {
            ChooseRow(r);
            return true;
        }
    return false;
}

void DataCombo::FireInitColumns() {
    if (InitColumns) RunHandler(this, InitColumns);
}

void DataCombo::showPopup() {
    int width = 0;
    for (int c = 0; c < Cols(); ++c) {
        if (!ColumnVisible(c)) continue;
        if (model_->Column(c).width < 0) view_->resizeColumnToContents(c);
        width += view_->columnWidth(c);
    }
    width += view_->verticalScrollBar()->sizeHint().width() + 4;
    view_->setMinimumWidth(std::max(width, this->width()));
    QComboBox::showPopup();
    // The list opens on the chosen row.
    const int row = chosenRow_ >= 0 && chosenRow_ < Rows() ? chosenRow_ : -1;
    if (row >= 0) {
        const QModelIndex i = model_->index(row, displayColumn_ < Cols() ? displayColumn_ : 0);
        view_->setCurrentIndex(i);
        view_->scrollTo(i);
    }
}

void DataCombo::keyPressEvent(QKeyEvent* e) {
    if (RunDoubleClickKey(*this, DblClick, *e)) {
        e->accept();
        return;
    }
    const KeyOutcome o = DispatchKeyPress(*this, *this, *e);
    if (o.consumed) {
        e->accept();
        return;
    }
    if (o.replaced && lineEdit()) {
        lineEdit()->insert(QString(QChar(o.ascii)));
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

bool DataCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            hidePopup();
            QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
            QApplication::sendEvent(this, &again);
            return true;
        }
        // The box's function keys (F2 its editor, F3 its list read again)
        // work while the list is down as they do while it is folded: the
        // list folds and the box gets the key. F4 stays the list's own.
        // So does Ctrl+Enter, the box's double-click.
        const int code = KeyCodeOf(*k);
        const bool boxKey = code >= kKeyF1 && code <= kKeyF12 && code != kKeyF4;
        if ((boxKey && KeyStroke && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) ||
            (DblClick && IsCtrlEnter(*k))) {
            hidePopup();
            QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
            QApplication::sendEvent(this, &again);
            return true;
        }
    }
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            RunHandler(this, DblClick);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            RunHandler(this, Click);
        } else if (event->type() == QEvent::KeyPress && !hasFocus()) {
            // Keys reaching the text part directly go through the box's events.
            auto* ke = static_cast<QKeyEvent*>(event);
            if (RunDoubleClickKey(*this, DblClick, *ke)) return true;
            const KeyOutcome o = DispatchKeyPress(*this, *this, *ke);
            if (o.consumed) return true;
            if (o.replaced) {
                lineEdit()->insert(QString(QChar(o.ascii)));
                return true;
            }
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void DataCombo::focusInEvent(QFocusEvent* e) {
    lastFocusReason_ = e->reason();
    QComboBox::focusInEvent(e);
    RunHandler(this, GotFocus);
}

void DataCombo::focusOutEvent(QFocusEvent* e) {
    // Leaving the box after only looking at it (a click, Tab, a click on
    // another box) is no choice: a text the program set, a loaded record's,
    // stays what it is and reports no RowChosen. A name the clerk typed is
    // taken as typed names are.
    const bool passing = !typed_;
    if (passing) ++passing_;
    QComboBox::focusOutEvent(e);
    if (passing) --passing_;
    // Qt takes a typed name as a pick only as the list spells it; in
    // another case or with blanks around it the name is the same choice,
    // with the same consequences. The box's own list opening, or another
    // program's window, is no leaving.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        TakeTypedText();
    RunHandler(this, LostFocus);
}

void DataCombo::wheelEvent(QWheelEvent* e) {
    // The wheel scrolls what lies under the box; it never changes the
    // box's entry, which only a pick from the list or typing does.
    e->ignore();
}

void DataCombo::StayOffList() {
    ++textGuard_;
    const QString shown = currentText();
    if (currentIndex() != -1) setCurrentIndex(-1);
    if (currentText() != shown) setEditText(shown);
    --textGuard_;
}

void DataCombo::mouseDoubleClickEvent(QMouseEvent* e) {
    QComboBox::mouseDoubleClickEvent(e);
    RunHandler(this, DblClick);
}

}  // namespace ui

#include "moc_DataCombo.cpp"
