#pragma once
// The program from its start-up on, over a session whose settings are read
// and whose prompt is set: the report designs and windows of every folder,
// the start-up, the log-on window with the keyboard on the user's name and,
// after a successful log-on, the main window. The desktop program runs one
// over its Qt prompt; a test runs one over its scripted prompt, so that both
// start the same program.
#include <memory>

#include "app/startup/Main.h"
#include "core/WindowRegistry.h"

namespace core {

struct Session;
class Settings;
class frmMain;

namespace startup {
class frmODBCLogon;
}

namespace wiring {

class RunningProgram {
  public:
    explicit RunningProgram(Session& session);
    // The windows go before the session they use.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The start-up (startup::Main), which ends by showing the log-on window.
    startup::StartOutcome Start(Settings& settings);

    startup::frmODBCLogon* LogOn() const { return logon_.get(); }
    frmMain* MainWindow() const { return main_.get(); }

  private:
    Session& session_;
    WindowRegistry registry_;
    std::unique_ptr<startup::frmODBCLogon> logon_;
    std::unique_ptr<frmMain> main_;
};

}  // namespace wiring
}  // namespace core
