#pragma once

// Sending the item list to the counters' till databases (the "refresh" of the
// item window's counter panel), the older copy into the counters' stock
// databases, and the check of which counters can be reached.
//
// Each counter of a counter list ("1235": counters 1, 2, 3 and 5, in that
// order) is opened in turn through the session's till opener. A till is
// written in one transaction: its sale program sees the old list or the new
// one, never a mix, and a counter that fails keeps its old list while the
// others go on. The run ends with a report per counter.

#include <QDate>
#include <functional>
#include <string>
#include <vector>

#include "core/CounterWalk.h"

namespace sql {
class Connection;
}

namespace rules::items {

// The opener of each counter (core/CounterWalk.h).
using core::CounterOpener;
using core::StockOpener;
using core::TillOpener;

// The condition the refresh mode adds to the item query; only the mode
// text's first character counts: "1" items changed on `today`, "2" changed
// this month up to `today`, anything else all items (empty).
std::string RefreshCondition(const std::string& modeText, const QDate& today);

// What happened to one counter of a run.
struct CounterOutcome {
    // Stopped: Stop was pressed while its work ran; its transaction was
    // rolled back, so it keeps what it had.
    enum class State { Updated, NotReached, Failed, Stopped };
    std::string counter;  // the character of the counter list
    std::string host;
    State state = State::NotReached;
    std::string reason;  // why it was not reached or failed
    long long items = 0, customers = 0, users = 0, departments = 0;
    // The department discount: the items whose discount or range changed.
    long long discounted = 0;
};

// A pack item left out of a run: its base item is missing (or has no price
// or cost) or its divisor is 0. Neither side is changed for it.
struct SkippedPack {
    long long barcode = 0;
    std::string description;
    std::string reason;
};

struct CounterReport {
    std::vector<CounterOutcome> counters;
    std::vector<SkippedPack> skippedPacks;
    // A failure of the back office's own part (its pack prices), if any.
    std::string backOfficeError;
    // A run of the department discount, and the back office's items whose
    // discount or range it changed.
    bool departmentDiscount = false;
    long long backOfficeDiscounted = 0;
    // Stop ended the run (in a counter's turn, or before the next counter),
    // and the part of the counter list it left unvisited.
    bool stopped = false;
    std::string notVisited;

    // Every counter updated, no pack left out, no back-office failure.
    bool FullSuccess() const;
    // A line per counter (reached and updated with its row counts, not
    // reached with the reason, failed with the error), then the packs left
    // out; a full success puts " Sucessfully Updated Items" first. The
    // department discount's text says what it changed: the success line when
    // every counter was updated, then the back office's line and one per
    // counter with the items changed there.
    std::string Text() const;
};

// The refresh's progress for the window's bar and label, and its Stop. Value
// never passes Maximum.
struct SendProgress {
    std::function<void(long long maximum)> CounterStarted;  // show the bar at 0
    std::function<void(long long value, long long barcode)> RowSent;
    std::function<void()> CounterEnded;  // bar back to 0, label empty
    // Asked before each counter and before each item sent to a counter
    // (core::WalkHooks::StopAsked): true ends the run there. A counter's
    // list goes in one transaction, so the counter being sent to is rolled
    // back whole and keeps the list it had; the counters before it keep
    // what they took, the ones after it are not visited. It runs no events.
    std::function<bool()> StopAsked;
};

// The message a run ends with when everything went through.
extern const char* const kSuccessText;

// The counter loop the refresh, the department discount and the stock copy
// share, on the one walk of core/CounterWalk.h: for each counter of the list
// (counter 0 addressed as `zero` says) the counter is opened by `open` and,
// when reached, `work` runs on its connection inside one transaction, which
// is committed when work returns and rolled back when it throws. Each
// counter's outcome is added to `report` (a character that is no digit is
// reported as not reached, with the reason). `stopAsked` is asked before
// each counter, and by the work through StopBetween: a counter whose work
// it ends is rolled back and reported as stopped, and the run ends there.
void RunCounterLoop(core::CounterAccess& counters, const std::string& counterList,
                    core::ZeroHost zero, const CounterOpener& open,
                    const std::function<void(sql::Connection& till, CounterOutcome& outcome)>& work,
                    CounterReport& report, const std::function<bool()>& stopAsked = {});

// Asked by a counter's work of RunCounterLoop between two of its pieces:
// when `stopAsked` says so, ends the work (throwing), which rolls the
// counter back.
void StopBetween(const std::function<bool()>& stopAsked);

// The refresh. Runs the back office's Disrange fix, then, when the counter
// list is not blank, sends the selected items (the mode's items, every pack
// item and every rate-list item), the credit customers, the users, Masters
// and the till's auxiliary tables and views to each counter; pack items get
// their base item's price and cost divided by the divisor on both sides.
// The back office's pack prices are written once at least one counter was
// updated. Counter 0 is the back-office server itself (DbServerName).
// The tills are told the office of `counters` (its server and catalog).
// `counterList` blank: empty report (nothing to say).
CounterReport SendItemList(sql::Connection& main, core::CounterAccess& counters,
                           const std::string& counterList, const std::string& modeText,
                           const QDate& today, const SendProgress& progress = {},
                           const CounterOpener& open = TillOpener());

// The older copy into each listed counter's stock database (items of the
// mode without packs or rate list, departments, users), one transaction
// per database.
CounterReport CopyToStock(sql::Connection& main, core::CounterAccess& counters,
                          const std::string& counterList, const std::string& modeText,
                          const QDate& today, const SendProgress& progress = {},
                          const CounterOpener& open = StockOpener());

}  // namespace rules::items
