#pragma once
// A transaction begun on the window's thread while another connection holds
// the database's write lock (a writer of this program working for a report,
// another office computer's Post): instead of the window's thread standing
// still until the lock comes free or the busy limit passes, the wait put in
// place for that thread runs (the desktop: a box that says what is waited
// for, keeps the windows answering and offers Cancel). Every transaction's
// begin takes its lock through here, so every save waits the same way.
// Other threads (the program's writers off the window's thread) wait as
// before, blocked for up to the busy limit.
#include <functional>
#include <string>

namespace sql {

enum class LockWaitEnd {
    Taken,      // a try took the lock: the transaction goes on
    Cancelled,  // the operator gave up waiting
    TimedOut,   // the busy limit passed
};

struct LockWaitRequest {
    // One try without waiting: true once it ended (the lock taken, or a
    // failure other than a held lock, which the connection then reports);
    // false while the lock is still held by another. Never throws.
    std::function<bool()> tryTake;
    // How much longer to wait, in milliseconds, before giving up.
    int timeoutMs = 0;
};

// Taken: a try returned true. Otherwise the lock was never taken.
using WriteLockWait = std::function<LockWaitEnd(const LockWaitRequest&)>;

// Puts `wait` in place for transactions begun on the calling thread and on
// no other; an empty one takes the wait away. Returns the one it replaces.
WriteLockWait SetWriteLockWait(WriteLockWait wait);
// The wait in place for the calling thread; empty when there is none.
WriteLockWait WriteLockWaitHere();

// What a begin that never got the lock says, in the operator's words:
// nothing was written, the typing is kept.
std::string LockNotTakenText(LockWaitEnd end, int waitedSeconds);
// What the wait says while it waits.
std::string LockWaitingText();

}  // namespace sql
