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

namespace {

// Looks that take nothing: a Post, UnPost or Shift Open started on another
// computer at the moment of a look is never refused for it.
class Looks : public core::ReadingLooks {
  public:
    explicit Looks(sql::Connection& office) : office_(office) {}
    void Begin() override { before_ = office_.LookAtLock(kPostingLockName); }
    std::string End() override {
        const sql::Connection::LockLook after = office_.LookAtLock(kPostingLockName);
        // Held before or after, or taken and given back in between (the
        // count moved): the figures may miss bills, or count bills taken
        // back.
        if (!before_.held && !after.held && before_.turns == after.turns) return {};
        const std::string& said = before_.held ? before_.holder : after.holder;
        const std::string holder = said.empty() ? std::string("another computer") : said;
        return "Not final: another computer was working on the counters' bills (" + holder +
               ") while this sheet was made; bills it had not finished are missing from these "
               "figures or counted in them.";
    }

  private:
    sql::Connection& office_;
    sql::Connection::LockLook before_;
};

}  // namespace

std::string ReadWatchingPosting(sql::Connection& office, const std::function<void()>& read) {
    Looks looks(office);
    looks.Begin();
    read();
    return looks.End();
}

std::shared_ptr<core::ReadingLooks> PostingLooks(sql::Connection& office) {
    return std::make_shared<Looks>(office);
}

}  // namespace rules::day_closing
