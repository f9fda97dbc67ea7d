/*
 * Keeps one write-lock wait for the whole process, tagged with the thread that put it in place, so
 * that only that thread gets it back from WriteLockWaitHere. It also composes the operator's texts
 * for waiting, for giving up and for a second save refused while one waits. Per thread it counts
 * the waits that are up and the transactions that are open. The transaction count sits behind a
 * shared pointer, so an OpenTransactionNote can lower the count of the thread where Begun ran from
 * whichever thread ends it.
 */
#include "core/sql/LockWait.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace sql {

namespace {
// The single slot of the process: putting a wait in place on one thread takes it away from every
// other, since `thread` then names only the newest caller.
struct Installed {
    std::mutex lock;
    std::thread::id thread;
    WriteLockWait wait;
};
Installed& TheWait() {
    static Installed installed;
    return installed;
}
}  // namespace

WriteLockWait SetWriteLockWait(WriteLockWait wait) {
    Installed& i = TheWait();
    std::lock_guard<std::mutex> hold(i.lock);
    // The mutex makes the swap and the thread's id one step against a concurrent
    // WriteLockWaitHere.
    WriteLockWait before = std::move(i.wait);
    i.wait = std::move(wait);
    i.thread = std::this_thread::get_id();
    return before;
}

WriteLockWait WriteLockWaitHere() {
    Installed& i = TheWait();
    std::lock_guard<std::mutex> hold(i.lock);
    // A copy is handed out, so a later SetWriteLockWait does not change a wait already running.
    if (!i.wait || i.thread != std::this_thread::get_id()) return {};
    return i.wait;
}

namespace {
// Who else writes to the database `what`, as the operator knows them.
std::string OtherWriters(const std::string& what) {
    // Only the exact text of ShopDatabase gets the office wording; any other name, such as a
    // till's, gets the counter's.
    if (what == ShopDatabase()) return "another window of this program or another office computer";
    return "the counter or another window of this program";
}
std::string Capitalized(std::string s) {
    // Only an ASCII lower-case first letter changes: "the shop's database" becomes "The shop's
    // database".
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

struct ThreadWrites {
    int waits = 0;
    // Shared, so that a note begun here keeps this thread's counter and can lower it from another
    // thread or after this thread's data is gone.
    std::shared_ptr<std::atomic<int>> transactions = std::make_shared<std::atomic<int>>(0);
};
ThreadWrites& Here() {
    thread_local ThreadWrites here;
    return here;
}
}  // namespace

std::string ShopDatabase() {
    return "the shop's database";
}

std::string DatabaseNamed(const std::string& role, const std::string& dataSource) {
    // An empty data source gives the generic till name; a role other than "till" always means the
    // shop's database.
    if (role == "till")
        return dataSource.empty() ? "the counter's till database"
                                  : "the till database of counter " + dataSource;
    return ShopDatabase();
}

std::string LockWaitingText(const std::string& what) {
    return "Waiting for " + what + ": " + OtherWriters(what) +
           " is writing to it (a Post, a save, a report's update). This goes on by "
           "itself as soon as it is free. Cancel stops waiting: nothing is written and what you "
           "typed stays as it is.";
}

std::string LockNotTakenText(LockWaitEnd end, int waitedSeconds, const std::string& what) {
    const std::string kept =
        " Nothing was written; what you typed is still there. Try again once the other work "
        "has finished.";
    if (end == LockWaitEnd::Cancelled)
        return "Waiting for " + what + " was cancelled: " + OtherWriters(what) +
               " was writing to it." + kept;
    // Every end other than Cancelled reads as the limit having passed; waitedSeconds 1 gives
    // "second.", any other number "seconds.".
    return Capitalized(what) + " stayed busy: " + OtherWriters(what) +
           " was writing to it for more than " + std::to_string(waitedSeconds) +
           (waitedSeconds == 1 ? " second." : " seconds.") + kept;
}

std::string SaveAlreadyWaitingText(const std::string& what) {
    return "A save is already waiting for " + what +
           ": this was not done, so that nothing is written twice. Once the save that waits "
           "has ended (or was cancelled), try again.";
}

bool WaitUnderWayHere() {
    return Here().waits > 0;
}

bool WriteUnderWayHere() {
    const ThreadWrites& h = Here();
    return h.waits > 0 || h.transactions->load() > 0;
}

WaitUnderWay::WaitUnderWay() {
    ++Here().waits;
}

WaitUnderWay::~WaitUnderWay() {
    --Here().waits;
}

void OpenTransactionNote::Begun() {
    // Ending first keeps a second Begun without an Ended from counting the transaction twice.
    Ended();
    counter_ = Here().transactions;
    ++*counter_;
}

void OpenTransactionNote::Ended() {
    // Ended without Begun, or a second time, changes nothing.
    if (!counter_) return;
    --*counter_;
    counter_.reset();
}

}  // namespace sql
