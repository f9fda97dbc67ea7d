#pragma once

#include <functional>
#include <string>
#include <vector>

namespace core {
struct Session;
class Settings;
}  // namespace core

namespace core::startup {

// Whether the computer runs an operating system of the family the program is
// made for. Every system this program builds for counts as one.
bool IsWindowsNT();

// Holds the platform test's result; on a platform outside the family its
// creation ends the program at once, without a message.
class BiosData {
  public:
    explicit BiosData(const std::function<bool()>& platformTest = IsWindowsNT);
    bool WindowsNT() const { return nt_; }

  private:
    bool nt_ = false;
};

// The pieces of the start that tests and the desktop put in place.
struct StartHooks {
    std::function<bool()> platformTest;                // IsWindowsNT when empty
    std::function<void(Session&)> openMainConnection;  // core::OpenMainConnection when empty
    std::function<void(Session&)> showLogOn;           // shows the log-on window
};

enum class StartOutcome {
    LogOnShown,  // the start went through and the log-on window was shown
    Ended,       // the program was ended (ui::EndProgram)
};

// The program's start, before any window exists, in this order: the day
// closing's switch off, the platform test, no administrator yet, the
// installation profile from the settings, the shared recordsets, the
// back-office connection, the start-up statements (one table made when
// missing, four null repairs, DepartmentView made anew, one balance repair),
// the default label geometry from FormPosition, and the log-on window.
//
// A connection that does not open has been reported by its opener; the
// program then ends, as there is nothing to log on to. A start-up statement
// that fails is shown with the database's message and the program ends
// before the log-on: the windows rely on what these statements make.
// FormPosition without a row gives the default label geometry.
StartOutcome Main(Session& session, Settings& settings, const StartHooks& hooks = {});

// The start-up statements, each sent as it stands, in their order.
const std::vector<std::string>& StartUpStatements();
// The query of the default label geometry.
inline constexpr const char* kFormPositionQuery = "Select * from FormPosition ";

// Reads the label geometry from the first row of FormPosition into the
// session (a null column stays null), leaving the rows in SharedRs; without a
// row the default geometry. Errors of the query reach the caller.
void ReadLabelGeometry(Session& session);

}  // namespace core::startup
