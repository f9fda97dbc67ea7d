#pragma once

// The shop's one posting lock. Every operation that changes the counters'
// bills on their tills or the office's bill tables (Post, Clear Bill,
// UnPost, Shift Open, a bill's deletion, the counters' upgrade, the stock
// rebuilds and conversions that rewrite bill lines) holds it for its whole
// run, so that no two of them interleave: an UnPost that deleted the office
// copies a Post had committed but not yet marked on the counter would leave
// those bills marked posted there and absent here, for good. A second
// operation that finds the lock taken does nothing and is told who holds it.

#include <memory>
#include <string>
#include <string_view>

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

}  // namespace rules::day_closing
