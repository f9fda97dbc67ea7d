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
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/sql/DbError.h"

namespace sql {

// The shop's database, as the operator names it.
std::string ShopDatabase();
// The database a connection of `role` on `dataSource` is, as the operator
// names it: a till is its counter's, every other role the shop's.
std::string DatabaseNamed(const std::string& role, const std::string& dataSource);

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
    // The database waited for, in the operator's words ("the shop's
    // database", a counter's till).
    std::string what = ShopDatabase();
};

// Taken: a try returned true. Otherwise the lock was never taken.
using WriteLockWait = std::function<LockWaitEnd(const LockWaitRequest&)>;

// Puts `wait` in place for transactions begun on the calling thread and on
// no other; an empty one takes the wait away. Returns the one it replaces.
WriteLockWait SetWriteLockWait(WriteLockWait wait);
// The wait in place for the calling thread; empty when there is none.
WriteLockWait WriteLockWaitHere();

// What a begin that never got the lock says, in the operator's words:
// nothing was written, the typing is kept. `waitedSeconds` is how long it
// waited, never more.
std::string LockNotTakenText(LockWaitEnd end, int waitedSeconds,
                             const std::string& what = ShopDatabase());
// What the wait says while it waits.
std::string LockWaitingText(const std::string& what = ShopDatabase());

// ---- One action at a time --------------------------------------------------
// A wait runs the window's events (timers, posted events, a button's
// delayed click, a counter's message): whatever they start must not write
// inside it. While a wait is up on a thread, every begin and every write on
// that thread, on any connection, is refused with SaveAlreadyWaiting (the
// save that waits goes on as it was); work that the program starts on its
// own waits its turn (WriteUnderWayHere) and runs after.

// A wait for a write lock is up on the calling thread.
bool WaitUnderWayHere();
// A wait is up, or a connection's transaction begun on the calling thread
// is open (the lock held): a box that waits for a person is not shown now.
bool WriteUnderWayHere();

// Counts a wait up on the calling thread for its life.
class WaitUnderWay {
  public:
    WaitUnderWay();
    ~WaitUnderWay();
    WaitUnderWay(const WaitUnderWay&) = delete;
    WaitUnderWay& operator=(const WaitUnderWay&) = delete;
};

// Counts a transaction open on the thread that began it, until Ended (or
// the end of the note), from whichever thread it ends.
class OpenTransactionNote {
  public:
    OpenTransactionNote() = default;
    ~OpenTransactionNote() { Ended(); }
    OpenTransactionNote(const OpenTransactionNote&) = delete;
    OpenTransactionNote& operator=(const OpenTransactionNote&) = delete;
    void Begun();
    void Ended();

  private:
    std::shared_ptr<std::atomic<int>> counter_;
};

// A write refused because a wait for the write lock is up on this thread.
std::string SaveAlreadyWaitingText(const std::string& what = ShopDatabase());

// A write that never took the write lock (cancelled, the limit passed, or
// refused while a wait was up): its text is in the operator's words, shown
// as it is, with no number before it.
class LockNotTaken : public DbError {
  public:
    using DbError::DbError;
};

class SaveAlreadyWaiting : public LockNotTaken {
  public:
    SaveAlreadyWaiting() : LockNotTaken(SaveAlreadyWaitingText()) {}
};

}  // namespace sql
