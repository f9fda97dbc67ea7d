#pragma once

// The transfer of the counters' bills of one day into the back office
// ("Post"), built so that every bill lands there exactly once, however often
// the transfer runs and wherever it stops:
//
// - A bill is copied (header, all its lines, the alias and pack conversions,
//   the BillDate row) inside one office transaction, a savepoint per bill,
//   committed in chunks of bills. No till mark is written before the office
//   commit of its bill.
// - After the commit each bill is marked posted on the till in a till
//   transaction, a savepoint per bill; when the lines marked are not the
//   lines copied (the counter program added one meanwhile) the bill's marks
//   are undone and the bill is listed.
// - When the office already holds a bill (its key refuses the header), the
//   office header (Total, Cash, Less, UserID, ShiftID, CardNo) and its line
//   count are compared with the till's bill: all equal, it is marked and
//   counted as already posted; the same header with another line count (a
//   copy left partial, or stale), the office copy is replaced in the same
//   transaction; another header, nothing changes and the bill is listed.
// - A bill whose lines exceed its amount by more than 10, a bill whose lines
//   on the till are not the lines the bill-line view gives (an item missing
//   from the till's items, or there twice), and a bill with a value that
//   reads as no number are refused: neither copied nor marked, listed, and
//   tried again by every run.

#include <QDate>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CounterWalk.h"

namespace sql {
class Connection;
}

namespace rules::day_closing {

// Why a transfer cannot start, naming the box ("" when it can): the To box
// (the day whose bills go) or the From box (the day of the report after it)
// holds no date.
std::string TransferRefusal(const QDate& from, const QDate& to);

// A bill the transfer did not post, and why.
struct RefusedBill {
    std::int64_t billNo = 0;
    std::int64_t types = 0;
    std::string why;
    std::string Text() const;
};

// What the transfer did on one counter.
struct PostedCounter {
    core::CounterVisit visit;
    int posted = 0;         // copied and marked
    int alreadyPosted = 0;  // the office held it whole: only marked
    int replaced = 0;       // the office held it partly: copied afresh and marked
    std::vector<RefusedBill> refused;
    // Why the counter's transfer stopped before its last bill ("" when it
    // did not): the bills not reached stay unposted.
    std::string stopped;
    // It stopped because Stop was pressed (between two bills).
    bool stopPressed = false;

    bool AllPosted() const;
};

struct PostResult {
    bool cleared = false;    // the cleared bills' transfer (Clear Bill)
    bool blankList = false;  // the list held only blanks: nothing was visited
    bool cancelled = false;
    // Another station held the posting lock (rules/PostingLock.h): nothing
    // was visited. busyWith: who, as that station said ("" when not known).
    bool busy = false;
    std::string busyWith;
    // Why the office database could not be written ("" when it could, or when
    // what failed is not known to be the office's): this computer's disk,
    // which holds it, is full. The text leads with it.
    std::string officeNotWritten;
    std::vector<PostedCounter> counters;

    // Every counter of the list reached, and every bill of the day posted.
    bool AllPosted() const;
    // A line per counter: posted, already posted, replaced, refused (with
    // each bill and why), not reached, not a counter number.
    std::string Text() const;
};

// Told as the bills of a counter are worked through: `done` of `total`.
using BillProgress = std::function<void(int done, int total)>;

// How many bills go to the office in one commit.
inline constexpr int kBillsPerCommit = 500;

// Asked before each bill (WalkHooks::StopAsked): true ends the counter's
// transfer there; the bills before it stay posted whole, it and the bills
// after it stay as they are on the counter.
using BillStop = std::function<bool()>;

// Posts the unposted bills of `day` of one till into the office (`main`).
PostedCounter PostTillBills(sql::Connection& main, sql::Connection& till, const QDate& day,
                            const BillProgress& progress = {}, const BillStop& stop = {});

// The transfer, while no other station posts or clears bills on the shop
// (else nothing is done and the result says who is busy): the office's
// SaleCheckTable is emptied (the till checks after
// the transfer fill it again), then each counter of the list is visited (the
// digit 0 is the till on this computer's database server, ".") and its bills
// of `day` posted; hooks.StopAsked is asked before each bill. Call TransferRefusal first.
// `counters` names this station in the lock and holds the walk's state.
PostResult PostBills(sql::Connection& main, core::CounterAccess& counters,
                     std::string_view counterList, const QDate& day,
                     const core::WalkHooks& hooks = {},
                     const core::CounterOpener& open = core::TillOpener(),
                     const BillProgress& progress = {});

// Clear Bill: the bills cleared at the counters (BillMasterClear and
// BillDetailClear of each till) of `day`, copied into the office's tables of
// the same names as the counter holds them (returns keep the counter's sign),
// under the digit of the counter visited, each exactly once: a bill the
// office holds already (looked up by counter, day, number and type) is only
// marked when its header and line count are the till's, copied afresh when
// only its line count differs, and listed untouched when its header differs
// or the office holds it more than once. Marks follow the office commit, as
// for Post.
PostedCounter ClearTillBills(sql::Connection& main, sql::Connection& till, int counter,
                             const QDate& day, const BillProgress& progress = {},
                             const BillStop& stop = {});
// Clear Bill takes turns with Post as the transfer does.
PostResult ClearBills(sql::Connection& main, core::CounterAccess& counters,
                      std::string_view counterList, const QDate& day,
                      const core::WalkHooks& hooks = {},
                      const core::CounterOpener& open = core::TillOpener(),
                      const BillProgress& progress = {});

}  // namespace rules::day_closing
