#pragma once
// What the program puts in place on the window's thread as it starts, for
// as long as it runs: a save that finds the shop's database held by another
// window's writer or another computer waits with a box while the windows
// answer (ui::WriteLockWaitOnScreen), and an error out of a handler of a
// window without a prompt of its own is shown as a message of `prompt`.
// The program makes one over the desktop's prompt; what stands for the
// running program in a test makes one over its scripted prompt, so that
// both run the same wiring.
#include "core/ui/LockWait.h"
#include "core/ui/Program.h"

namespace ui {
class Prompt;
}

namespace core {

class ProgramOnScreen {
  public:
    explicit ProgramOnScreen(ui::Prompt& prompt);
    ~ProgramOnScreen();
    ProgramOnScreen(const ProgramOnScreen&) = delete;
    ProgramOnScreen& operator=(const ProgramOnScreen&) = delete;

  private:
    ui::WriteLockWaitOnScreen lockWait_;
    ui::ErrorReporter reporterBefore_;
};

}  // namespace core
