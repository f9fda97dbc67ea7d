#pragma once

// The shop's one posting lock. Every operation that changes the counters'
// bills on their tills or the office's bill tables (Post, Clear Bill,
// UnPost, Shift Open, a bill's deletion, the counters' upgrade, the stock
// rebuilds and conversions that rewrite bill lines) holds it for its whole
// run, so that no two of them interleave: an UnPost that deleted the office
// copies a Post had committed but not yet marked on the counter would leave
// those bills marked posted there and absent here, for good. A second
// operation that finds the lock taken does nothing and is told who holds it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/ReportRun.h"
#include "core/sql/Connection.h"

namespace rules::day_closing {

class PostingLock {
  public:
    // Tries to take the lock on the office database for `station` (this
    // computer and user, core::LockHolderText) running `operation` ("Post",
    // "UnPost"); the lock is held while the object lives.
    PostingLock(sql::Connection& office, std::string_view station, std::string_view operation);

    bool Held() const { return hold_ != nullptr; }
    // When not held: who holds it, as the holder said (its printable part;
    // "" when the database does not say).
    const std::string& Holder() const { return holder_; }
    // When not held: the refusal, see PostingLockRefusal.
    std::string Refusal(std::string_view nothingDone, std::string_view again) const;

  private:
    std::unique_ptr<sql::Connection::Hold> hold_;
    std::string holder_;
};

// What the lock names its holder by: "OFFICE1 (user Ali), running Post".
std::string PostingLockHolder(std::string_view station, std::string_view operation);

// "Another computer is working on the counters' bills (OFFICE1 (user Ali),
// running Post): nothing was taken back here. UnPost again when it has
// finished." -- with `nothingDone` "taken back" and `again` "UnPost"; the
// brackets are left out when the holder is not known.
std::string PostingLockRefusal(std::string_view holder, std::string_view nothingDone,
                               std::string_view again);

// Runs `read`, the reading of a report over the posted bills, and returns
// what its sheet must say when another computer held the posting lock before
// or after the reading, or took it and gave it back in between (its figures
// may then lack bills still being posted, or count bills taken back): "Not
// final: another computer was working on the counters' bills (OFFICE1 (user
// Ali), running Post) while this sheet was made; bills it had not finished
// are missing from these figures or counted in them." "" otherwise. The looks
// take nothing, so no Post is ever refused for them.
std::string ReadWatchingPosting(sql::Connection& office, const std::function<void()>& read);

// The same watch as two looks, for a report run's reading (core::RunReport),
// which may go on in the background: for the report windows whose runs read
// the posted or cleared bills.
std::shared_ptr<core::ReadingLooks> PostingLooks(sql::Connection& office);

}  // namespace rules::day_closing
