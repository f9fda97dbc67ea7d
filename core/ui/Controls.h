#pragma once

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/Clock.h"
#include "core/ui/Keys.h"

namespace ui {

// The number a box or cell reads as: the number at the start of its text,
// blanks skipped ("750 ml" reads 750); 0 when there is none.
double NumberOf(std::string_view text);
// Whether the text holds digits that NumberOf leaves out: a grouping comma
// ("1,500.50"), digits after a letter ("x1") or a second number ("1 2").
// "750 ml", "2.5 %", "abc" and "" read whole.
bool DropsDigits(std::string_view text);

// Events shared by the entry controls. Handlers are plain functions: a window
// wires its public handler methods to them, and tests call those methods
// directly or drive the control with real key and mouse events.
struct FocusEvents {
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void()> DblClick;
};

// A plain or formatted text box.
class TextBox : public QLineEdit, public KeyEvents, public FocusEvents {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent = nullptr, const char* name = nullptr);

    std::string Text() const { return text().toStdString(); }
    void SetText(std::string_view t) {
        setText(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
    }
    // The number the box reads as.
    double Number() const { return NumberOf(Text()); }
    // Writes a number as plain decimal text.
    void SetNumber(double v);
    // Moves the focus to the next control, as a Tab keystroke.
    void MoveFocusOn() { FocusNext(*this); }

    // The text changed (typed, or set by the program).
    std::function<void()> Change;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// A formatted text box that holds a number. With decimals >= 0 SetNumber
// writes that many decimals; the box still reads as the number at the start
// of whatever was typed.
class NumberBox : public TextBox {
    Q_OBJECT
  public:
    explicit NumberBox(QWidget* parent = nullptr, const char* name = nullptr, int decimals = -1);
    void SetNumber(double v);
    int Decimals() const { return decimals_; }
    void SetDecimals(int d) { decimals_ = d; }

  private:
    int decimals_;
};

// A multi-line memo box. ClearForm leaves it as it is.
class MemoBox : public QPlainTextEdit, public FocusEvents {
    Q_OBJECT
  public:
    explicit MemoBox(QWidget* parent = nullptr, const char* name = nullptr);
    std::string Text() const { return toPlainText().toStdString(); }
    void SetText(std::string_view t) {
        setPlainText(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
    }
    std::function<void()> Change;
    // A key went down (key codes as KeyEvents gives them); setting the code
    // to 0 cancels the key.
    std::function<void(int& keyCode, int shift)> KeyStroke;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// A check box: Value 1 ticked, 0 not.
class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit CheckBox(QWidget* parent = nullptr, const char* name = nullptr,
                      const QString& caption = {});
    int Value() const { return isChecked() ? 1 : 0; }
    void SetValue(int v) { setChecked(v != 0); }
    std::function<void()> Click;  // the tick changed

  protected:
    // Enter moves on like Tab, as in the entry boxes; Space ticks.
    void keyPressEvent(QKeyEvent* e) override;
};

// An option button; the option buttons of one parent form a group in which
// one at most is chosen.
class OptionButton : public QRadioButton {
    Q_OBJECT
  public:
    explicit OptionButton(QWidget* parent = nullptr, const char* name = nullptr,
                          const QString& caption = {});
    bool Value() const { return isChecked(); }
    void SetValue(bool v) { setChecked(v); }
    std::function<void()> Click;  // chosen by the operator

  protected:
    // Enter moves on like Tab, as in the entry boxes; Space chooses.
    void keyPressEvent(QKeyEvent* e) override;
};

// A timer control: Interval in milliseconds, Enabled; OnTimer at every tick.
class Timer : public QTimer {
    Q_OBJECT
  public:
    explicit Timer(QObject* parent = nullptr, const char* name = nullptr, int intervalMs = 0);
    bool Enabled() const { return isActive(); }
    void SetEnabled(bool on);
    std::function<void()> OnTimer;
    // Runs the tick's handler now, as the timer would.
    void Fire();
};

// A label. Click and DblClick are reported.
class Label : public QLabel {
    Q_OBJECT
  public:
    explicit Label(QWidget* parent = nullptr, const char* name = nullptr,
                   const QString& caption = {});
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(std::string_view t) {
        setText(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
    }
    std::function<void()> Click;
    std::function<void()> DblClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// A command button. A window marks one as its cancel button (Esc presses it).
// Enter and Space press the button that has the keyboard; no button is a
// default one that Enter in another control would press.
class CommandButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CommandButton(QWidget* parent = nullptr, const char* name = nullptr,
                           const QString& caption = {});
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(std::string_view t) {
        setText(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
    }
    // Presses the button as the operator would (nothing when disabled).
    void Press() { click(); }
    std::function<void()> Click;

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    bool running_ = false;  // its Click handler is under way
    // The access key was pressed and its click, which comes a moment later,
    // has not come yet; meanwhile a click or a key on the button itself ran
    // the handler (the same press, made twice at once).
    bool accessKeyClickDue_ = false;
    bool pressedSinceAccessKey_ = false;
    bool direct_ = false;  // a mouse release or a key on the button clicks it
};

// A date box showing dd/MM/yyyy with a calendar drop-down. ClearForm sets it
// to today.
//
// What the operator types is a text, read once by the screen's rule
// (ReadScreenDate) when Enter is pressed or the focus leaves the box; the
// box takes no day, month or year by itself on the way (typing "04032026"
// shows "04/03/2026" as it goes). A text that is no date, or a date outside
// the box's range, is refused: the operator is told, naming the box, the box
// keeps the date it had and the focus stays in it (Enter goes no further).
class DateBox : public QDateEdit, public KeyEvents, public FocusEvents {
    Q_OBJECT
  public:
    explicit DateBox(QWidget* parent = nullptr, const char* name = nullptr);
    // The box's date; while the operator types, the typed text's date when
    // it is one (the box takes it at Enter or when the focus leaves).
    QDate Value() const;
    // Sets the date without reporting DateChosen; typing in progress is
    // dropped.
    void SetValue(const QDate& d);
    // The name the operator is told the box by: the one set here, else the
    // caption of its label (the control named "lbl" + the box's name), else
    // its name in words ("GrnDate": "Grn Date").
    void SetFieldName(std::string name) { fieldName_ = std::move(name); }
    std::string FieldName() const;
    // The text typed since the box last held a date; nothing when none.
    const std::optional<QString>& Typed() const { return typed_; }
    void SetToday() { SetValue(Today()); }
    // "DD/MM/YYYY" as shown.
    std::string Text() const { return date().toString(QStringLiteral("dd/MM/yyyy")).toStdString(); }
    // "YYYY-MM-DD".
    std::string IsoText() const { return date().toString(Qt::ISODate).toStdString(); }
    // Takes a date as the operator does, reporting DateChosen.
    void ChooseDate(const QDate& d);
    // Why the typed text cannot be the box's date, naming the box ("Po.Date:
    // 31/04/2026 is not a date. ..."); empty when nothing is typed or the
    // typed text is a date the box takes. A refused text stays in the box
    // until it is mended or dropped (Esc), so a save asks this first.
    std::string Refusal() const;

    std::function<void()> DateChosen;
    std::function<void()> Change;

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Tab and Shift+Tab leave the box, as they leave every other box: the
    // date is typed whole, so there are no parts of it to step through.
    bool focusNextPrevChild(bool next) override;

  private:
    // The typed text's date when it is one the box takes.
    std::optional<QDate> TypedDate() const;
    // Reads the typed text, if any: true when the box holds a date after it
    // (a refused text has been told, and the box shows its date again).
    bool TakeTyped();
    void ShowTyped();
    void Type(QChar c);
    bool WholeTextSelected() const;

    bool programmatic_ = false;
    bool telling_ = false;  // the refusal of the typed text is on the screen
    std::optional<QString> typed_;
    std::string fieldName_;
};

// The refusal of the first date box inside the window that holds typing
// that is no date (DateBox::Refusal); empty when every box holds a date.
// A save asks this before it reads any date, so that it never goes on with
// the date the box held before the typing.
std::string TypedDatesRefusal(const QWidget& window);

// An index tab control. Tab() is the index of the shown tab.
class TabControl : public QTabWidget {
    Q_OBJECT
  public:
    explicit TabControl(QWidget* parent = nullptr, const char* name = nullptr);
    // Adds a page with a caption; the page is the parent of its controls.
    QWidget* AddPage(const QString& caption);
    int Tab() const { return currentIndex(); }
    void SetTab(int index) { setCurrentIndex(index); }
    std::string TabCaption(int index) const { return tabText(index).toStdString(); }
    void SetTabCaption(int index, std::string_view caption) {
        setTabText(index, QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
    }
    std::function<void(int previousTab)> TabChosen;

  private:
    int last_ = -1;
};

// A status bar of panels: text panels, and time and date panels that keep
// themselves current.
class StatusBar : public QStatusBar {
    Q_OBJECT
  public:
    enum class PanelStyle { Text, Time, Date };
    explicit StatusBar(QWidget* parent = nullptr, const char* name = nullptr);
    // Adds a panel; returns its index (0 for the first).
    int AddPanel(PanelStyle style = PanelStyle::Text, const std::string& text = {},
                 int minimumWidth = 0, const std::string& key = {});
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);
    // By key; unknown keys throw.
    int PanelIndex(std::string_view key) const;
    // Updates the time and date panels (a timer calls it every second).
    void Tick();

  private:
    struct Panel {
        PanelStyle style;
        std::string key;
        QLabel* label;
    };
    std::vector<Panel> panels_;
    QTimer* timer_ = nullptr;
};

}  // namespace ui
