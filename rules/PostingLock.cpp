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

}  // namespace rules::day_closing
