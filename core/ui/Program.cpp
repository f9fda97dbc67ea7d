#include "core/ui/Program.h"

#include <QApplication>
#include <QCursor>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "core/Session.h"
#include "core/ui/Prompt.h"
#include "core/ui/QtPrompt.h"
#include "core/ui/Window.h"

namespace ui {

namespace {
EndProgramHandler& EndHandlerSlot() {
    static EndProgramHandler h;
    return h;
}
bool g_ended = false;
int g_endCode = 0;
int g_busyDepth = 0;

ErrorReporter& ReporterSlot() {
    static ErrorReporter r;
    return r;
}

void DesktopEnd(int code) {
    // Ending runs no window's unload: every event loop stops and the windows
    // go with the application object.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(code);
        return;
    }
    std::exit(code);
}
}  // namespace

void EndProgram(int code) {
    g_ended = true;
    g_endCode = code;
    if (EndHandlerSlot()) EndHandlerSlot()(code);
    else DesktopEnd(code);
}

EndProgramHandler SetEndProgramHandler(EndProgramHandler handler) {
    EndProgramHandler old = std::move(EndHandlerSlot());
    EndHandlerSlot() = std::move(handler);
    return old;
}

bool ProgramEnded() { return g_ended; }
int ProgramEndCode() { return g_endCode; }
void ResetProgramEnded() {
    g_ended = false;
    g_endCode = 0;
}

EndProgramRecorder::EndProgramRecorder() {
    ResetProgramEnded();
    previous_ = SetEndProgramHandler([this](int code) {
        ++calls_;
        code_ = code;
    });
}

EndProgramRecorder::~EndProgramRecorder() {
    SetEndProgramHandler(std::move(previous_));
    ResetProgramEnded();
}

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    ErrorReporter old = std::move(ReporterSlot());
    ReporterSlot() = std::move(reporter);
    return old;
}

void ReportHandlerError(QWidget* origin, const std::string& message) {
    for (QWidget* w = origin; w; w = w->parentWidget()) {
        if (auto* win = dynamic_cast<Window*>(w)) {
            if (win->Session().prompt) {
                win->Session().prompt->Message(message, Buttons::Ok, Icon::Critical);
                return;
            }
            break;
        }
    }
    if (ReporterSlot()) {
        ReporterSlot()(message);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("offscreen")) {
        DesktopPrompt().Message(message, Buttons::Ok, Icon::Critical);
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
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
    active_ = true;
    ++g_busyDepth;
}

BusyCursor::~BusyCursor() { Release(); }

void BusyCursor::Release() {
    if (!active_) return;
    active_ = false;
    --g_busyDepth;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
}

int BusyCursor::Depth() { return g_busyDepth; }

Prompt& DesktopPrompt() {
    static QtPrompt prompt;
    return prompt;
}

}  // namespace ui
