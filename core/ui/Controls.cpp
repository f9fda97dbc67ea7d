#include "core/ui/Controls.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QTime>
#include <QTimer>
#include <QValidator>
#include <cmath>
#include <stdexcept>

#include "core/sql/LockWait.h"
#include "core/sql/Value.h"
#include "core/ui/Clock.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Program.h"
#include "core/ui/ScreenDate.h"
#include "core/ui/TypedText.h"
#include "core/ui/Window.h"

namespace ui {

double NumberOf(std::string_view text) {
    return sql::LeadingNumber(text);
}

bool DropsDigits(std::string_view text) {
    return sql::DropsDigits(text);
}

namespace {
void NameControl(QObject* o, const char* name) {
    if (name) o->setObjectName(QString::fromUtf8(name));
}
}  // namespace

// ---- TextBox ----

TextBox::TextBox(QWidget* parent, const char* name) : QLineEdit(parent) {
    NameControl(this, name);
    RefuseControlCharacters(*this, *this);
    connect(this, &QLineEdit::textChanged, this, [this] { RunHandler(this, Change); });
}

void TextBox::SetNumber(double v) {
    SetText(sql::FormatNumber(v));
}

void TextBox::keyPressEvent(QKeyEvent* e) {
    if (RunDoubleClickKey(*this, DblClick, *e)) {
        e->accept();
        return;
    }
    const KeyOutcome o = DispatchKeyPress(*this, *this, *e);
    if (o.consumed) {
        e->accept();
        return;
    }
    if (o.replaced) {
        if (o.ascii == kKeyBack)
            backspace();
        else
            insert(QString(QChar(o.ascii)));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TextBox::keyReleaseEvent(QKeyEvent* e) {
    if (KeyUp) {
        int code = KeyCodeOf(*e);
        if (code) RunHandler(this, [&] { KeyUp(code, ShiftOf(*e)); });
    }
    QLineEdit::keyReleaseEvent(e);
}

void TextBox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    RunHandler(this, GotFocus);
}

void TextBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    RunHandler(this, LostFocus);
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QLineEdit::mouseDoubleClickEvent(e);
    RunHandler(this, DblClick);
}

// ---- NumberBox ----

NumberBox::NumberBox(QWidget* parent, const char* name, int decimals)
    : TextBox(parent, name), decimals_(decimals) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void NumberBox::SetNumber(double v) {
    if (decimals_ < 0) {
        TextBox::SetNumber(v);
        return;
    }
    SetText(QString::number(v, 'f', decimals_).toStdString());
}

// ---- MemoBox ----

MemoBox::MemoBox(QWidget* parent, const char* name) : QPlainTextEdit(parent) {
    NameControl(this, name);
    // Tab moves on to the next control, as from every other box; it types no
    // tab character into the text (a list of numbers, a message).
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { RunHandler(this, Change); });
}

void MemoBox::keyPressEvent(QKeyEvent* e) {
    if (RunDoubleClickKey(*this, DblClick, *e)) {
        e->accept();
        return;
    }
    if (KeyStroke) {
        int code = KeyCodeOf(*e);
        if (code) {
            RunHandler(this, [&] { KeyStroke(code, ShiftOf(*e)); });
            if (code == 0) {
                e->accept();
                return;
            }
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void MemoBox::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    RunHandler(this, GotFocus);
}
void MemoBox::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    RunHandler(this, LostFocus);
}
void MemoBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    RunHandler(this, DblClick);
}

// ---- CheckBox, Label, CommandButton ----

CheckBox::CheckBox(QWidget* parent, const char* name, const QString& caption)
    : QCheckBox(caption, parent) {
    NameControl(this, name);
    connect(this, &QCheckBox::clicked, this, [this] { RunHandler(this, Click); });
}

void CheckBox::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        FocusNext(*this);
        e->accept();
        return;
    }
    QCheckBox::keyPressEvent(e);
}

OptionButton::OptionButton(QWidget* parent, const char* name, const QString& caption)
    : QRadioButton(caption, parent) {
    NameControl(this, name);
    connect(this, &QRadioButton::clicked, this, [this] { RunHandler(this, Click); });
}

void OptionButton::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        FocusNext(*this);
        e->accept();
        return;
    }
    QRadioButton::keyPressEvent(e);
}

Timer::Timer(QObject* parent, const char* name, int intervalMs) : QTimer(parent) {
    NameControl(this, name);
    setInterval(intervalMs);
    connect(this, &QTimer::timeout, this, &Timer::Fire);
}

void Timer::SetEnabled(bool on) {
    if (on)
        start();
    else
        stop();
}

void Timer::Fire() {
    if (!OnTimer) return;
    try {
        OnTimer();
    } catch (const std::exception& e) {
        // A failing tick must not come back every interval with a box.
        stop();
        ReportHandlerError(qobject_cast<QWidget*>(parent()), e.what());
    }
}

Label::Label(QWidget* parent, const char* name, const QString& caption) : QLabel(caption, parent) {
    NameControl(this, name);
    // A caption may be a stored text (a user's or a shop's name): shown as
    // it stands, never rendered as markup.
    setTextFormat(Qt::PlainText);
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    RunHandler(this, Click);
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    QLabel::mouseDoubleClickEvent(e);
    RunHandler(this, DblClick);
}

namespace {

// A button pressed by its access key leaves the keyboard where it was: a
// cell of its window still being typed is confirmed first, as a click that
// takes the keyboard confirms it, so that the button acts on what the grid
// shows. False when the grid kept the cell open (it told why).
bool ConfirmCellBeingTyped(QWidget& button) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == &button) return true;
    Window* window = nullptr;
    for (QWidget* w = button.parentWidget(); w && !window; w = w->parentWidget())
        window = qobject_cast<Window*>(w);
    if (!window || !window->isAncestorOf(focus)) return true;
    for (QWidget* w = focus; w && w != window; w = w->parentWidget())
        if (auto* grid = qobject_cast<DataGrid*>(w)) return grid->ConfirmTyping();
    return true;
}

// Whether a window the button stands in was unloaded (and not loaded
// again).
bool InClosedWindow(const QWidget& button) {
    for (QWidget* w = button.parentWidget(); w; w = w->parentWidget())
        if (auto* window = qobject_cast<Window*>(w); window && window->IsUnloaded()) return true;
    return false;
}

}  // namespace

CommandButton::CommandButton(QWidget* parent, const char* name, const QString& caption)
    : QPushButton(caption, parent) {
    NameControl(this, name);
    // No button is a default that Enter in a box would press: Enter in a box
    // walks on, and a button takes Enter only when it has the keyboard.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // The access key's own click, which Qt sends a moment after the key.
        const bool accessKeysClick = accessKeyClickDue_ && !direct_;
        if (accessKeysClick) accessKeyClickDue_ = false;
        // One action at a time: a press that reaches a button while a save
        // waits for the write lock (an access key's click, which comes a
        // moment after the key, from a timer the wait runs) would run inside
        // that save. The box over the windows says what is waited for.
        if (sql::WaitUnderWayHere()) return;
        // Nor does a press of a button whose own handler is still running
        // (a box or a list it waits for runs the events): it would run the
        // same action inside itself.
        if (running_) return;
        // Nor does a press that comes after the button can no longer be
        // pressed (Qt's delayed click of an access key comes whatever
        // happened meanwhile): a button disabled, or its window closed. A
        // Save that closed its window would otherwise store the typing it
        // had saved a second time, as a new record.
        if (!isEnabled() || InClosedWindow(*this)) return;
        // Alt+S and a click on Save together are one press: the access
        // key's click does nothing when the button was clicked meanwhile (a
        // window that still shows what it saved would save it again).
        if (accessKeysClick && pressedSinceAccessKey_) return;
        if (accessKeyClickDue_) pressedSinceAccessKey_ = true;
        running_ = true;
        const QPointer<CommandButton> self(this);
        bool confirmed = true;
        RunHandler(this, [&] { confirmed = ConfirmCellBeingTyped(*this); });
        if (confirmed && self) RunHandler(this, Click);
        if (self) running_ = false;
    });
}

bool CommandButton::event(QEvent* e) {
    // The access key presses the button and clicks it a moment later (an
    // ambiguous key only gives the button the keyboard).
    if (e->type() == QEvent::Shortcut && isEnabled() &&
        !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
        if (!accessKeyClickDue_) pressedSinceAccessKey_ = false;
        accessKeyClickDue_ = true;
    }
    return QPushButton::event(e);
}

void CommandButton::keyPressEvent(QKeyEvent* e) {
    // Enter on the focused button presses it, as Space does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        e->accept();
        direct_ = true;
        if (!e->isAutoRepeat()) click();
        direct_ = false;
        return;
    }
    QPushButton::keyPressEvent(e);
}

void CommandButton::keyReleaseEvent(QKeyEvent* e) {
    // Space clicks as it is let go.
    const bool was = direct_;
    direct_ = true;
    QPushButton::keyReleaseEvent(e);
    direct_ = was;
}

void CommandButton::mouseReleaseEvent(QMouseEvent* e) {
    const bool was = direct_;
    direct_ = true;
    QPushButton::mouseReleaseEvent(e);
    direct_ = was;
}

// ---- DateBox ----

DateBox::DateBox(QWidget* parent, const char* name) : QDateEdit(parent) {
    NameControl(this, name);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    SetValue(Today());
    connect(this, &QDateEdit::dateChanged, this, [this] {
        RunHandler(this, Change);
        if (!programmatic_) RunHandler(this, DateChosen);
    });
}

void DateBox::SetValue(const QDate& d) {
    programmatic_ = true;
    typed_.reset();
    setDate(d);
    ShowTyped();
    programmatic_ = false;
}

void DateBox::ChooseDate(const QDate& d) {
    typed_.reset();
    if (d == date()) {
        ShowTyped();
        RunHandler(this, DateChosen);
        return;
    }
    setDate(d);
    ShowTyped();
}

std::string DateBox::FieldName() const {
    if (!fieldName_.empty()) return fieldName_;
    const std::string caption = CaptionOfBox(*this);
    return caption.empty() ? std::string("Date") : caption;
}

void DateBox::ShowTyped() {
    const QSignalBlocker quiet(lineEdit());
    // The date edit's own validator would "mend" a text that is no date
    // (31/04 into 30/04): the typing is shown as it was typed.
    const QValidator* validator = lineEdit()->validator();
    lineEdit()->setValidator(nullptr);
    lineEdit()->setText(typed_ ? *typed_ : date().toString(displayFormat()));
    lineEdit()->setValidator(validator);
    lineEdit()->setCursorPosition(static_cast<int>(lineEdit()->text().size()));
}

bool DateBox::WholeTextSelected() const {
    const QLineEdit* e = lineEdit();
    return !e->text().isEmpty() && e->selectedText().size() == e->text().size();
}

void DateBox::Type(QChar c) {
    // A refused text stays selected in the box: typing takes its place.
    if (!typed_ || WholeTextSelected()) typed_ = QString();
    QString& t = *typed_;
    // The separators come by themselves after the day and the month typed
    // as two digits each, as the box shows its dates: "04032026" is
    // "04/03/2026". A separator typed right after one is the same one.
    static const QRegularExpression dayOrDayMonth(QStringLiteral(R"(^\d\d$|^\d{1,2}/\d\d$)"));
    if (c.isDigit() && dayOrDayMonth.match(t).hasMatch()) t += QLatin1Char('/');
    if (c == QLatin1Char('/') && t.endsWith(QLatin1Char('/'))) return;
    t += c;
    ShowTyped();
}

QDate DateBox::Value() const {
    return TypedDate().value_or(date());
}

std::optional<QDate> DateBox::TypedDate() const {
    if (!typed_) return std::nullopt;
    const std::optional<QDate> d = ReadScreenDate(typed_->trimmed().toStdString());
    if (d && *d >= minimumDate() && *d <= maximumDate()) return d;
    return std::nullopt;
}

std::string DateBox::Refusal() const {
    if (!typed_) return {};
    const QString text = typed_->trimmed();
    if (text.isEmpty() || TypedDate()) return {};
    const std::string shown = text.toStdString();
    if (ReadScreenDate(shown))
        return FieldName() + ": " + shown + " is outside the dates this box takes (" +
               minimumDate().toString(displayFormat()).toStdString() + " to " +
               maximumDate().toString(displayFormat()).toStdString() + ").";
    return NotADate(FieldName(), shown);
}

bool DateBox::TakeTyped() {
    if (!typed_) return true;
    const std::optional<QDate> typedDate = TypedDate();
    const QString text = typed_->trimmed();
    // Nothing typed: the box shows its date again.
    if (text.isEmpty()) {
        typed_.reset();
        ShowTyped();
        return true;
    }
    if (typedDate) {
        typed_.reset();
        if (*typedDate != date()) setDate(*typedDate);  // reported as chosen by the operator
        ShowTyped();
        return true;
    }
    // Refused: the box keeps what was typed, selected to be typed over or
    // mended, never a third date made of the typed day and the month it
    // held.
    ShowTyped();
    {
        // The message box takes the keyboard from the box: that is no
        // leaving of the box, which would tell the same refusal again.
        const QScopedValueRollback<bool> telling(telling_, true);
        TellAbout(*this, Refusal());
    }
    lineEdit()->selectAll();
    return false;
}

bool DateBox::event(QEvent* e) {
    // A shortcut (Alt+S presses Save) works on what the box holds: the typed
    // text is read first, and a refused one stops the shortcut.
    if (e->type() == QEvent::ShortcutOverride && typed_) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Alt or Ctrl pressed alone is no shortcut yet: the key with it is.
        const bool modifierAlone = k->key() == Qt::Key_Alt || k->key() == Qt::Key_Control ||
                                   k->key() == Qt::Key_Shift || k->key() == Qt::Key_Meta ||
                                   k->key() == Qt::Key_AltGr;
        const bool shortcut =
            !modifierAlone && ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) ||
                               (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35));
        if (shortcut && !TakeTyped()) {
            e->accept();
            return true;
        }
    }
    return QDateEdit::event(e);
}

void DateBox::keyPressEvent(QKeyEvent* e) {
    // Enter reads what was typed first, so that the window's handlers see
    // the date; a text that is no date keeps the box where it is.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && typed_ && !TakeTyped()) {
        e->accept();
        return;
    }
    if (RunDoubleClickKey(*this, DblClick, *e)) {
        e->accept();
        return;
    }
    const KeyOutcome o = DispatchKeyPress(*this, *this, *e);
    if (o.consumed) {
        e->accept();
        return;
    }
    const bool plain =
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = o.replaced ? QString(QChar(o.ascii)) : e->text();
    if (plain && text.size() == 1 && text.at(0).isPrint()) {
        Type(text.at(0));
        e->accept();
        return;
    }
    switch (e->key()) {
        case Qt::Key_Backspace:
            if (typed_ && WholeTextSelected()) {
                typed_ = QString();
                ShowTyped();
                e->accept();
                return;
            }
            if (!typed_) typed_ = lineEdit()->text();
            typed_->chop(1);
            ShowTyped();
            e->accept();
            return;
        case Qt::Key_Delete:
            typed_ = QString();
            ShowTyped();
            e->accept();
            return;
        case Qt::Key_Escape:
            // Esc drops what was typed; with nothing typed it is the window's.
            if (!typed_) break;
            typed_.reset();
            ShowTyped();
            e->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            // The typed text stays as typed: stepping a part of the date
            // would write over it.
            if (typed_) {
                e->accept();
                return;
            }
            break;
        default:
            break;
    }
    QDateEdit::keyPressEvent(e);
}

void DateBox::focusInEvent(QFocusEvent* e) {
    QDateEdit::focusInEvent(e);
    // What the operator types takes the place of the whole date, or of a
    // refused typing the box still shows.
    if (typed_) ShowTyped();
    selectAll();
    RunHandler(this, GotFocus);
}
void DateBox::focusOutEvent(QFocusEvent* e) {
    // The box's own refusal on the screen, or another window made active
    // over a refused typing: the keyboard comes back to the box with its
    // typing as it was, and the refusal is told once.
    const bool stays =
        telling_ || (e->reason() == Qt::ActiveWindowFocusReason && typed_ && !Refusal().empty());
    if (typed_ && !stays) {
        if (e->reason() == Qt::PopupFocusReason) {
            // the calendar opens: the date is chosen there
            typed_.reset();
            ShowTyped();
        } else if (!TakeTyped()) {
            // refused: the focus comes back to have the date typed again
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && isEnabled()) {
                    setFocus(Qt::OtherFocusReason);
                    selectAll();
                }
            });
        }
    }
    if (typed_) {
        // The date edit reads its text as it loses the focus: it reads the
        // box's date, never the refused typing, which is shown again after.
        {
            const QSignalBlocker quiet(lineEdit());
            lineEdit()->setText(date().toString(displayFormat()));
        }
        QDateEdit::focusOutEvent(e);
        ShowTyped();
        RunHandler(this, LostFocus);
        return;
    }
    QDateEdit::focusOutEvent(e);
    RunHandler(this, LostFocus);
}
void DateBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QDateEdit::mouseDoubleClickEvent(e);
    RunHandler(this, DblClick);
}
bool DateBox::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

std::string TypedDatesRefusal(const QWidget& window) {
    for (const DateBox* box : window.findChildren<DateBox*>())
        if (std::string why = box->Refusal(); !why.empty()) return why;
    return {};
}

// ---- TabControl ----

TabControl::TabControl(QWidget* parent, const char* name) : QTabWidget(parent) {
    NameControl(this, name);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = last_;
        last_ = index;
        if (previous >= 0 && TabChosen) RunHandler(this, [&] { TabChosen(previous); });
    });
}

QWidget* TabControl::AddPage(const QString& caption) {
    auto* page = new QWidget(this);
    addTab(page, caption);
    if (last_ < 0) last_ = currentIndex();
    return page;
}

// ---- StatusBar ----

StatusBar::StatusBar(QWidget* parent, const char* name) : QStatusBar(parent) {
    NameControl(this, name);
    setSizeGripEnabled(false);
}

int StatusBar::AddPanel(PanelStyle style, const std::string& text, int minimumWidth,
                        const std::string& key) {
    auto* label = new QLabel(QString::fromStdString(text), this);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (minimumWidth > 0) label->setMinimumWidth(minimumWidth);
    // The first panel stretches; the others keep their size.
    addPermanentWidget(label, panels_.empty() ? 1 : 0);
    panels_.push_back({style, key, label});
    if (style != PanelStyle::Text) {
        if (!timer_) {
            timer_ = new QTimer(this);
            connect(timer_, &QTimer::timeout, this, &StatusBar::Tick);
            timer_->start(1000);
        }
        Tick();
    }
    return static_cast<int>(panels_.size()) - 1;
}

std::string StatusBar::PanelText(int index) const {
    return panels_.at(static_cast<size_t>(index)).label->text().toStdString();
}

void StatusBar::SetPanelText(int index, const std::string& text) {
    panels_.at(static_cast<size_t>(index)).label->setText(QString::fromStdString(text));
}

int StatusBar::PanelIndex(std::string_view key) const {
    for (size_t i = 0; i < panels_.size(); ++i)
        if (QString::fromStdString(panels_[i].key)
                .compare(QString::fromUtf8(key.data(), static_cast<int>(key.size())),
                         Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throw std::invalid_argument("No status bar panel named " + std::string(key));
}

void StatusBar::Tick() {
    for (auto& p : panels_) {
        if (p.style == PanelStyle::Time)
            p.label->setText(QTime::currentTime().toString(QStringLiteral("hh:mm AP")));
        else if (p.style == PanelStyle::Date)
            p.label->setText(Today().toString(QStringLiteral("dd/MM/yyyy")));
    }
}

}  // namespace ui

#include "moc_Controls.cpp"
