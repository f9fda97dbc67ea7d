#include "rules/PostingLock.h"

namespace rules::day_closing {

namespace {

const char* const kPostingLockName = "posting";

}  // namespace

std::string PostingLockHolder(std::string_view station, std::string_view operation) {
    std::string who(station);
    return who + (who.empty() ? "" : ", ") + "running " + std::string(operation);
}

PostingLock::PostingLock(sql::Connection& office, std::string_view station,
                         std::string_view operation) {
    sql::Connection::LockTry taken =
        office.TryLock(kPostingLockName, PostingLockHolder(station, operation));
    hold_ = std::move(taken.hold);
    if (!hold_) holder_ = std::move(taken.holder);
}

std::string PostingLock::Refusal(std::string_view nothingDone, std::string_view again) const {
    return PostingLockRefusal(holder_, nothingDone, again);
}

std::string PostingLockRefusal(std::string_view holder, std::string_view nothingDone,
                               std::string_view again) {
    return "Another computer is working on the counters' bills" +
           (holder.empty() ? std::string() : " (" + std::string(holder) + ")") + ": nothing was " +
           std::string(nothingDone) + " here. " + std::string(again) +
           " again when it has finished.";
}

std::string ReadWatchingPosting(sql::Connection& office, const std::function<void()>& read) {
    // Looks that take nothing: a Post, UnPost or Shift Open started on
    // another computer at the moment of a look is never refused for it.
    const sql::Connection::LockLook before = office.LookAtLock(kPostingLockName);
    read();
    const sql::Connection::LockLook after = office.LookAtLock(kPostingLockName);
    // Held before or after, or taken and given back in between (the count
    // moved): the figures may miss bills, or count bills taken back.
    if (!before.held && !after.held && before.turns == after.turns) return {};
    const std::string& said = before.held ? before.holder : after.holder;
    const std::string holder = said.empty() ? std::string("another computer") : said;
    return "Not final: another computer was working on the counters' bills (" + holder +
           ") while this sheet was made; bills it had not finished are missing from these "
           "figures or counted in them.";
}

core::ReadingWatch WatchingPosting(sql::Connection& office) {
    return
        [&office](const std::function<void()>& read) { return ReadWatchingPosting(office, read); };
}

}  // namespace rules::day_closing
