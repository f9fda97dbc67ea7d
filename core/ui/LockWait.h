#pragma once
// The desktop's wait for the shop's write lock on the window's thread
// (sql::WriteLockWait): a box that says what is waited for, with a running
// bar and Cancel, over the window that saves; the windows keep answering
// (painting, timers, the reports' bars) while it is up. The box's Cancel
// button is named "cmdCancelWait".
#include "core/sql/LockWait.h"

namespace ui {

sql::LockWaitEnd WaitForWriteLock(const sql::LockWaitRequest& request);

// Puts WaitForWriteLock in place for the calling thread (the window's
// thread) for its life, and the one before back at its end.
class WriteLockWaitOnScreen {
  public:
    WriteLockWaitOnScreen();
    ~WriteLockWaitOnScreen();
    WriteLockWaitOnScreen(const WriteLockWaitOnScreen&) = delete;
    WriteLockWaitOnScreen& operator=(const WriteLockWaitOnScreen&) = delete;

  private:
    sql::WriteLockWait before_;
};

}  // namespace ui
