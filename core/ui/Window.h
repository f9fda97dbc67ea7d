#pragma once

#include <QKeySequence>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "core/ui/Prompt.h"

namespace ui {

class CommandButton;
class Label;

// The base of the program's windows: a caption, the Load and Unload steps,
// the prompt, a cancel button pressed by Esc, and its controls found by name.
// A window class names its controls as members (constructed with the window
// as parent and their names) and wires their events to its public handlers.
class Window : public QWidget {
    Q_OBJECT
  public:
    explicit Window(QWidget* parent = nullptr);

    // The prompt of the window's messages: WindowPrompt(), else the desktop's
    // dialogs.
    ui::Prompt& Prompt() const;
    // The prompt the window was given (a window over the session gives the
    // session's); null when it has none. Errors out of its handlers go there.
    virtual ui::Prompt* WindowPrompt() const { return nullptr; }

    std::string Caption() const { return windowTitle().toStdString(); }
    void SetCaption(std::string_view caption);

    // Says why, and returns true, when a date box of the window holds typing
    // that is no date (TypedDatesRefusal): a save stops there rather than
    // going on with the date the box held before the typing.
    bool TypedDatesRefused() const;

    // Loads the window once (runs Form_Load); showing it loads it first.
    void Load();
    bool IsLoaded() const { return loaded_; }
    // Unloaded since it was last loaded: closed to the operator, so that
    // nothing of it acts any more (a button's press that comes after the
    // window closed, as an access key's click comes a moment after the key).
    bool IsUnloaded() const { return unloaded_; }
    // Shows the window, loading it first when it is not loaded.
    void Show();
    // Runs Form_Unload; unless it cancels, the window hides and is no longer
    // loaded; a window with Qt::WA_DeleteOnClose (every window the main
    // window places) is then closed and deleted later, so that loading the
    // window again means making a new one. Returns false when cancelled.
    bool Unload();

    // The window's events; windows override the ones they handle.
    virtual void Form_Load() {}
    virtual void Form_Unload(int& cancel) {}
    // Each time the window becomes the active one (also as an MDI child).
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}

    // The box the keyboard starts in each time the window opens (its first
    // entry box), rather than the first control Qt finds, which may be a
    // button that Space or Enter would run.
    void SetFirstFocus(QWidget* box) { firstFocus_ = box; }

    // Puts the keyboard on the box the window starts in (SetFirstFocus, else
    // its first tab stop): where the next document's typing begins after New
    // and after a save.
    void FocusFirstBox();

    // A key of the window's own (F12), working wherever the keyboard is in
    // the window; errors of the action are reported as a handler's. A cell
    // being typed is confirmed first, so that the action sees the grid as
    // typed; when the grid keeps the cell open, the key does nothing.
    void AddWindowKey(const QKeySequence& keys, std::function<void()> action);

    // A label's action on a key of the window (a label cannot take the
    // keyboard): the key runs the label's own handler, its Click, else its
    // DblClick, so the same questions and rights checks apply as to the
    // mouse. As for the mouse, a disabled or hidden label does nothing; a
    // label on a page not shown brings its page forward first, with the
    // keyboard on the page's first box. A non-empty `what` becomes the
    // label's tool tip, naming the mouse's way and the key ("Click or F12:
    // what").
    void AddLabelKey(Label& label, const QKeySequence& keys, std::string_view what);

    // Brings forward the pages the control stands on (a list filled by an
    // action of another page). The keyboard goes to the first box of the
    // page brought forward when keyboardToPage, or when the control holding
    // it was left on a page behind. False when a page of the control cannot
    // be shown (disabled or hidden tab, hidden parent).
    bool BringPageForward(QWidget& control, bool keyboardToPage = false);

    // Esc presses this button.
    void SetCancelButton(CommandButton* button) { cancel_ = button; }
    CommandButton* CancelButton() const { return cancel_; }

    // A control of the window by its name, ignoring case; null when none.
    QWidget* Control(std::string_view name) const;
    template <class T>
    T* ControlAs(std::string_view name) const {
        return dynamic_cast<T*>(Control(name));
    }

    // Told after the window was unloaded. An opener that deletes the window
    // here uses deleteLater(): the window may be inside its own event.
    std::function<void()> Unloaded;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

  private:
    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp: out of a grid, else
    // to the next or previous page; else Ctrl+Tab and Ctrl+Shift+Tab go to
    // the next or previous window of the main window's area. Never sent on.
    void WindowKey(bool tabKey, bool forward);
    bool SwitchPage(QWidget* focus, bool forward);
    // Confirms the cell being typed in the grid holding the keyboard, before
    // a window key acts; false when the grid kept it open.
    bool ConfirmTypedCell();

    CommandButton* cancel_ = nullptr;
    QWidget* firstFocus_ = nullptr;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool shownSinceLoad_ = false;
    bool unloading_ = false;
    QObject* activationHookedTo_ = nullptr;
};

// The first control of the window's tab order that Tab would stop at now:
// shown, enabled, taking the focus by Tab; null when the window has none.
// The keyboard starts there in a window that names no box of its own.
QWidget* FirstTabStopOf(QWidget& window);

}  // namespace ui
