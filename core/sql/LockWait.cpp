#include "core/sql/LockWait.h"

#include <mutex>
#include <thread>
#include <utility>

namespace sql {

namespace {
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
    WriteLockWait before = std::move(i.wait);
    i.wait = std::move(wait);
    i.thread = std::this_thread::get_id();
    return before;
}

WriteLockWait WriteLockWaitHere() {
    Installed& i = TheWait();
    std::lock_guard<std::mutex> hold(i.lock);
    if (!i.wait || i.thread != std::this_thread::get_id()) return {};
    return i.wait;
}

std::string LockWaitingText() {
    return "Waiting for the shop's database: another window of this program or another office "
           "computer is writing to it (a Post, a save, a report's update). This goes on by "
           "itself as soon as it is free. Cancel stops waiting: nothing is written and what you "
           "typed stays as it is.";
}

std::string LockNotTakenText(LockWaitEnd end, int waitedSeconds) {
    const std::string kept =
        " Nothing was written; what you typed is still there. Try again once the other work "
        "has finished.";
    if (end == LockWaitEnd::Cancelled)
        return "Waiting for the shop's database was cancelled: another window of this program "
               "or another office computer was writing to it." +
               kept;
    return "The shop's database stayed busy: another window of this program or another office "
           "computer was writing to it for more than " +
           std::to_string(waitedSeconds) + (waitedSeconds == 1 ? " second." : " seconds.") + kept;
}

}  // namespace sql
