/*
 * Keeps the program-wide hooks for ending the program, for guarding that ending and for reporting
 * handler errors, each in a function-local static whose setter installs a new value and returns
 * the old one. RunHandler catches what an event handler throws and sends the message to the
 * nearest Window's prompt, else to the reporter, else to standard error. BusyCursor pairs one
 * cursor override with at most one restore.
 */
#include "core/ui/Program.h"

#include <QApplication>
#include <QCursor>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "core/ui/Prompt.h"
#include "core/ui/QtPrompt.h"
#include "core/ui/Window.h"

namespace ui {

namespace {
// Built on first use, so a setter called during another file's static start-up still finds the
// slot constructed.
EndProgramHandler& EndHandlerSlot() {
    static EndProgramHandler h;
    return h;
}

EndProgramGuard& EndGuardSlot() {
    static EndProgramGuard g;
    return g;
}

ErrorReporter& ReporterSlot() {
    static ErrorReporter r;
    return r;
}

void DesktopEnd(int code) {
    // Ending runs no window's unload: every event loop stops and the windows
    // go with the application object.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
        // In a running loop, exit makes the loop return the code instead of ending the process
        // here.
        QCoreApplication::exit(code);
        return;
    }
    std::exit(code);
}
}  // namespace

bool EndProgram(int code) {
    // A copy: the guard may close the window that put it in place.
    if (const EndProgramGuard guard = EndGuardSlot(); guard && !guard()) return false;
    if (EndHandlerSlot())
        EndHandlerSlot()(code);
    else
        DesktopEnd(code);
    return true;
}

EndProgramGuard SetEndProgramGuard(EndProgramGuard guard) {
    EndProgramGuard old = std::move(EndGuardSlot());
    EndGuardSlot() = std::move(guard);
    return old;
}

EndProgramHandler SetEndProgramHandler(EndProgramHandler handler) {
    EndProgramHandler old = std::move(EndHandlerSlot());
    EndHandlerSlot() = std::move(handler);
    return old;
}

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    ErrorReporter old = std::move(ReporterSlot());
    ReporterSlot() = std::move(reporter);
    return old;
}

void ReportHandlerError(QWidget* origin, const std::string& message) {
    // Only the innermost Window is asked: if it has no prompt the walk stops and the message falls
    // through to the reporter.
    for (QWidget* w = origin; w; w = w->parentWidget()) {
        if (auto* win = dynamic_cast<Window*>(w)) {
            if (ui::Prompt* prompt = win->WindowPrompt()) {
                prompt->Message(message, Buttons::Ok, Icon::Critical);
                return;
            }
            break;
        }
    }
    if (ReporterSlot()) {
        ReporterSlot()(message);
        return;
    }
    std::cerr << message << std::endl;
}

void RunHandler(QWidget* origin, const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        ReportHandlerError(origin, e.what());
    } catch (...) {
        ReportHandlerError(origin, "Unknown error");
    }
}

BusyCursor::BusyCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
    active_ = true;
}

BusyCursor::~BusyCursor() {
    Release();
}

void BusyCursor::Release() {
    // Each object restores at most once, so Release followed by the destructor pops the cursor
    // stack only once.
    if (!active_) return;
    active_ = false;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

Prompt& DesktopPrompt() {
    static QtPrompt prompt;
    return prompt;
}

}  // namespace ui
