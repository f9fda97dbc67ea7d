#pragma once

// The walk over the counters of a counter list, shared by every operation
// that visits the counters' till databases one after another (the item send,
// the department discount, the stock copy, the day closing's transfers,
// checks and upgrade), and the check of which counters can be reached.
//
// A counter list is a text of counter digits, one per counter ("1235":
// counters 1, 2, 3 and 5, in that order); 0 is the back-office server.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sql {
class Connection;
}

namespace ui {
class Prompt;
}

namespace core {

struct Session;
class Settings;

// A walk's hold on the counters, made from the session by the window that
// starts a counter operation: what finds and opens a counter's database (the
// settings, the back-office server that stands for counter 0 in some
// operations, where an opener's message goes), the office the tills are told
// they belong to, who walks (told to another station that finds the posting
// lock taken) and, as its own state while it walks, the current counter's
// digit, host and connection. The session's own counter members are left as
// they were.
struct CounterAccess {
    explicit CounterAccess(const Session& session);
    ~CounterAccess();
    CounterAccess(const CounterAccess&) = delete;
    CounterAccess& operator=(const CounterAccess&) = delete;

    Settings* settings = nullptr;
    ui::Prompt* prompt = nullptr;
    std::string DbServerName;  // the back-office server
    std::string DbName;        // the back-office catalog
    std::string LockHolder;    // this station as a held lock names it (LockHolderText)

    // The walk's state: the counter being visited.
    std::string CurrentCounter;  // the counter digit, as text
    std::string CounterHost;
    std::unique_ptr<sql::Connection> CounterConnection;
    int CounterConnected = 0;
};

// Opens the database of counters.CurrentCounter on counters.CounterHost into
// counters.CounterConnection (setting CounterConnected); returns the reason of
// a failure, "" when it opened. Tests wrap the connection it leaves.
using CounterOpener = std::function<std::string(CounterAccess&)>;
// OpenTillConnectionWithReason.
CounterOpener TillOpener();
// OpenStockConnectionWithReason (shows a failure's message box).
CounterOpener StockOpener();

// How an operation addresses the digit 0.
enum class ZeroHost {
    Prefix,  // like any digit: the counter host prefix followed by 0
    Local,   // "." : the database server of the computer that runs the program
    Server,  // the back-office server (DbServerName)
};

// The host name of a counter digit for an operation.
std::string CounterHostOf(const CounterAccess& counters, char digit, ZeroHost zero);
// The same for a counter number of one or more digits (the bill report's
// counters 1 to 12): the prefix followed by the number's digits.
std::string CounterHostOf(const CounterAccess& counters, long long counter, ZeroHost zero);

// What happened to one place of a walk.
struct CounterVisit {
    enum class State {
        Done,        // reached, and its work went through (committed)
        NotReached,  // its database could not be opened
        Failed,      // reached, but its work failed (rolled back)
        NotADigit,   // the character names no counter: skipped
    };
    int place = 0;        // 1 for the first character of the list
    std::string counter;  // the character
    std::string host;     // empty for a character that names no counter
    State state = State::NotReached;
    std::string reason;  // why it was not reached, failed or skipped
    // Not reached or failed because this computer's own disk is full: the
    // counter itself may be fine, and the reason says so.
    bool thisDiskFull = false;
};

// The start of a counter's line in a walk's report: "Counter 3 (Till3): ",
// or the whole line of a place that names no counter ("Place 2 of the
// counter list: … skipped.").
std::string VisitHeading(const CounterVisit& v);

struct WalkOptions {
    ZeroHost zero = ZeroHost::Prefix;
    // An unreachable counter ends the whole walk (the counters after it are
    // not visited) instead of being reported while the walk goes on.
    bool endAtUnreachable = false;
    // Nothing is visited when the list read as a number is 0 (the number it
    // begins with, 0 when it begins with none).
    bool endWhenListReadsZero = false;
    // The work of a counter runs in one transaction on its database:
    // committed when the work returns, rolled back when it throws.
    bool tillTransaction = true;
};

// Told while a walk runs, for a progress display; Cancelled is asked before
// each counter, and a true answer ends the walk there. StopAsked is asked
// by a counter's work between its pieces that each end whole (a transfer's
// bills), and before each counter: a true answer ends the work there, what
// it did staying done, and the walk with it. It runs no events: the work
// may be holding a transaction.
struct WalkHooks {
    std::function<void(const CounterVisit& starting)> Starting;
    std::function<void(const CounterVisit& visited)> Visited;
    std::function<bool()> Cancelled;
    std::function<bool()> StopAsked;
};

struct WalkResult {
    std::vector<CounterVisit> visits;  // one per place visited, in order
    // The list held only blanks, or (endWhenListReadsZero) read as 0:
    // nothing was visited and the operation ends before its first counter.
    bool blankList = false;
    bool endedAtUnreachable = false;
    bool cancelled = false;

    // Every place reached and done.
    bool AllDone() const;
    // A line per place: done, not reached with the reason, failed with the
    // error, not a counter number.
    std::string Text() const;
};

// For each character of the list, left to right: a character that is no
// digit is reported and skipped; otherwise CurrentCounter becomes the digit,
// CounterHost its host (CounterHostOf), the counter is opened by `open`, and
// when reached `work` runs on its connection (in one transaction unless the
// options say otherwise); the connection is closed afterwards. A throwing
// work marks the counter Failed with the error's description; the walk goes
// on with the next counter.
WalkResult WalkCounters(
    CounterAccess& counters, std::string_view counterList, const WalkOptions& options,
    const CounterOpener& open,
    const std::function<void(sql::Connection& till, const CounterVisit& visit)>& work,
    const WalkHooks& hooks = {});

// The same walk for an operation that reports an outcome per counter: `work`
// returns the outcome of a counter reached, and every place visited is added
// to `listed` with its visit (a place not done with an empty outcome).
// Outcome is a struct with a member `visit`.
template <class Outcome, class Work>
WalkResult WalkCountersListing(CounterAccess& counters, std::string_view counterList,
                               const WalkOptions& options, const CounterOpener& open,
                               const Work& work, const WalkHooks& hooks,
                               std::vector<Outcome>& listed) {
    Outcome current;
    WalkHooks listing = hooks;
    listing.Visited = [&](const CounterVisit& v) {
        Outcome o = v.state == CounterVisit::State::Done ? current : Outcome{};
        o.visit = v;
        listed.push_back(o);
        if (hooks.Visited) hooks.Visited(v);
    };
    return WalkCounters(
        counters, counterList, options, open,
        [&](sql::Connection& till, const CounterVisit& v) {
            current = Outcome{};
            current = work(till, v);
        },
        listing);
}

// Whether a counter's till database opens and how long the attempt took.
struct TillCheck {
    std::string counter, host, catalog;
    bool reached = false;
    double milliseconds = 0;
    std::string reason;
};

// The counters the settings name (Counters/List: their digits, "12"), used
// when a counter list is blank or reads as 0.
std::string ConfiguredCounters(const Session& session);
// Opens each counter's till in turn (and closes it again); blanks are passed
// over, counter 0 is addressed as `zero` says.
std::vector<TillCheck> CheckTills(CounterAccess& access, std::string_view counters,
                                  ZeroHost zero = ZeroHost::Server,
                                  const CounterOpener& open = TillOpener());
std::string TillCheckText(const std::vector<TillCheck>& checks);

}  // namespace core
