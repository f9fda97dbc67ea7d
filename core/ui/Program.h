#pragma once

#include <functional>
#include <string>

class QWidget;

namespace ui {

class Prompt;

// ---- Ending the program -------------------------------------------------
// The one call that ends the program. The desktop stops every event loop
// with the code (no window's unload runs) (or exits at once when no loop runs);
// tests put a handler of their own in place and read the code. The caller
// returns right after the call: nothing of its handler may run on.
using EndProgramHandler = std::function<void(int code)>;
void EndProgram(int code = 0);
// Installs a handler; returns the one it replaces. An empty handler restores
// the desktop behaviour.
EndProgramHandler SetEndProgramHandler(EndProgramHandler handler);
// True once EndProgram has been called (until ResetProgramEnded).
bool ProgramEnded();
int ProgramEndCode();
void ResetProgramEnded();

// Records the calls of EndProgram for the life of the object (tests).
class EndProgramRecorder {
public:
    EndProgramRecorder();
    ~EndProgramRecorder();
    EndProgramRecorder(const EndProgramRecorder&) = delete;
    EndProgramRecorder& operator=(const EndProgramRecorder&) = delete;
    bool Ended() const { return calls_ > 0; }
    int Calls() const { return calls_; }
    int Code() const { return code_; }

private:
    EndProgramHandler previous_;
    int calls_ = 0;
    int code_ = 0;
};

// ---- Errors inside event handlers ---------------------------------------
// An error that escapes a window's event handler is shown to the operator and
// the program goes on. The message goes to the Prompt of the control's window
// (a ui::Window with a session), else to the fallback reporter.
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
    // How many BusyCursors are showing the hourglass now.
    static int Depth();

private:
    bool active_ = false;
};

// The desktop's prompt (Qt dialogs), for code that has no session at hand.
Prompt& DesktopPrompt();

}  // namespace ui
