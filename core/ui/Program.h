#pragma once

#include <functional>
#include <string>

class QWidget;

namespace ui {

class Prompt;

// ---- Ending the program -------------------------------------------------
// The one call that ends the program. First the windows that hold typed
// work are asked (the guard below); when one keeps its work the program
// runs on and the call returns false. Otherwise the desktop stops every
// event loop with the code (no window's unload runs) (or exits at once when
// no loop runs), and the call returns true: the caller returns right after
// it, nothing of its handler may run on.
using EndProgramHandler = std::function<void(int code)>;
bool EndProgram(int code = 0);
// What must agree before the program ends: the main window puts in place a
// guard that asks its windows to close, each asking about its unsaved work;
// false (one was kept) stops the ending. Returns the guard it replaces; an
// empty guard lets every ending through.
using EndProgramGuard = std::function<bool()>;
EndProgramGuard SetEndProgramGuard(EndProgramGuard guard);
// The one hook on the ending: a handler in place of the desktop's ending (tests
// record the calls); returns the one it replaces. An empty handler restores
// the desktop behaviour.
EndProgramHandler SetEndProgramHandler(EndProgramHandler handler);

// ---- Errors inside event handlers ---------------------------------------
// An error that escapes a window's event handler is shown to the operator and
// the program goes on. The message goes to the Prompt of the control's window
// (Window::WindowPrompt), else to the reporter the program puts in place (the
// desktop's message box), else to the standard error stream.
using ErrorReporter = std::function<void(const std::string& message)>;
ErrorReporter SetErrorReporter(ErrorReporter reporter);
void ReportHandlerError(QWidget* origin, const std::string& message);
// Runs a handler for an event of `origin`, reporting what it throws.
void RunHandler(QWidget* origin, const std::function<void()>& handler);

// ---- The hourglass -------------------------------------------------------
// Shows the hourglass for its life time. Nesting is safe: the pointer returns
// to normal when the last one ends. Does nothing without a QApplication.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // Returns the pointer to normal before the end of the scope.
    void Release();

  private:
    bool active_ = false;
};

// The desktop's prompt (Qt dialogs), for code that has no session at hand.
Prompt& DesktopPrompt();

}  // namespace ui
