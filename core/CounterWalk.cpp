/*
 * Walks a counter list one character at a time: each digit's till database is opened through a
 * CounterOpener, the caller's work runs on it, and each place is recorded as a CounterVisit in a
 * WalkResult. CounterAccess holds what is needed to find a counter's host, plus the walk's current
 * counter, host and connection; WalkCounters fills in the first two, the opener fills in the
 * connection, and WalkCounters reads it back. WalkHooks let callers watch the walk or stop it.
 * CheckTills reuses the same walk with empty work, timing each open, and Text, VisitHeading and
 * TillCheckText turn the results into report lines.
 */
#include "core/CounterWalk.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "core/Connections.h"
#include "core/DiskRoom.h"
#include "core/Errors.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/Value.h"

namespace core {

namespace {

std::string Prefix(const CounterAccess& s) {
    return s.settings ? s.settings->CounterHostPrefix() : std::string();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string NotADigitReason(char c) {
    if (c == ' ' || c == '\t') return "a blank is not a counter number";
    return "\"" + std::string(1, c) + "\" is not a counter number (counters are the digits 0 to 9)";
}

// Errors from closing are swallowed, so a counter whose close throws still has its visit recorded
// and the walk goes on to the next counter.
void CloseQuietly(sql::Connection& c) {
    try {
        if (c.IsOpen()) c.Close();
    } catch (const std::exception&) {
    }
}

}  // namespace

CounterAccess::CounterAccess(const Session& session)
    : settings(session.settings),
      prompt(session.prompt),
      DbServerName(session.DbServerName),
      DbName(session.DbName),
      LockHolder(LockHolderText(session)) {}

CounterAccess::~CounterAccess() = default;

CounterOpener TillOpener() {
    return [](CounterAccess& c) { return OpenTillConnectionWithReason(c); };
}

CounterOpener StockOpener() {
    return [](CounterAccess& c) { return OpenStockConnectionWithReason(c); };
}

// Only the digit 0 depends on the ZeroHost choice, and with ZeroHost::Prefix it falls through like
// any other digit. With a prefix of Till, '3' gives Till3, and '0' gives Till0, "." or
// DbServerName. Without settings the prefix is empty and the host is the bare digit.
std::string CounterHostOf(const CounterAccess& s, char digit, ZeroHost zero) {
    if (digit == '0') {
        if (zero == ZeroHost::Local) return ".";
        if (zero == ZeroHost::Server) return s.DbServerName;
    }
    return Prefix(s) + std::string(1, digit);
}

// Numbers 0 to 9 go through the digit form, so the zero rule still applies to them. Any other
// number is the prefix followed by its decimal text, so 12 with prefix Till gives Till12.
std::string CounterHostOf(const CounterAccess& s, long long counter, ZeroHost zero) {
    if (counter >= 0 && counter <= 9)
        return CounterHostOf(s, static_cast<char>('0' + counter), zero);
    return Prefix(s) + std::to_string(counter);
}

bool WalkResult::AllDone() const {
    return std::all_of(visits.begin(), visits.end(),
                       [](const CounterVisit& v) { return v.state == CounterVisit::State::Done; });
}

// Builds one line per visit from VisitHeading and the visit's state, adds the two end notes, and
// then drops every trailing newline so the text never ends in a blank line.
std::string WalkResult::Text() const {
    std::ostringstream t;
    for (const CounterVisit& v : visits) {
        t << VisitHeading(v);
        // A skipped place's heading is already a whole line ending in a newline, so nothing more
        // is added for it.
        if (v.state == CounterVisit::State::NotADigit) continue;
        switch (v.state) {
            case CounterVisit::State::Done:
                t << "done.";
                break;
            case CounterVisit::State::NotReached:
                t << "not reached: " << v.reason;
                break;
            case CounterVisit::State::Failed:
                t << "failed, nothing was changed there: " << v.reason;
                break;
            case CounterVisit::State::NotADigit:
                break;
        }
        t << "\n";
    }
    if (endedAtUnreachable) t << "The run ended at the counter that could not be reached.\n";
    if (cancelled) t << "The run was stopped before the next counter.\n";
    std::string text = t.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

WalkResult WalkCounters(CounterAccess& s, std::string_view counterList, const WalkOptions& options,
                        const CounterOpener& open,
                        const std::function<void(sql::Connection&, const CounterVisit&)>& work,
                        const WalkHooks& hooks) {
    WalkResult result;
    // A list of blanks only, such as "  ", is blank and returns at once with blankList set. An
    // empty list is not blank; it simply yields no visits.
    const bool blank = counterList.find_first_not_of(" \t") == std::string_view::npos;
    if ((blank && !counterList.empty()) ||
        (options.endWhenListReadsZero && sql::LeadingNumber(counterList) == 0)) {
        result.blankList = true;
        return result;
    }
    const size_t length = counterList.size();  // taken once
    for (size_t i = 0; i < length; ++i) {
        // Checked before every place, including the first, so a stop asked before the walk starts
        // visits nothing. Visits already recorded stay in the result.
        if ((hooks.Cancelled && hooks.Cancelled()) || (hooks.StopAsked && hooks.StopAsked())) {
            result.cancelled = true;
            break;
        }
        const char ch = counterList[i];
        CounterVisit v;
        v.place = static_cast<int>(i) + 1;
        v.counter = std::string(1, ch);
        if (!IsDigit(ch)) {
            v.state = CounterVisit::State::NotADigit;
            v.reason = NotADigitReason(ch);
            result.visits.push_back(v);
            if (hooks.Visited) hooks.Visited(v);
            continue;
        }
        s.CurrentCounter = v.counter;
        s.CounterHost = CounterHostOf(s, ch, options.zero);
        v.host = s.CounterHost;
        if (hooks.Starting) hooks.Starting(v);
        const std::string why = open(s);
        // The counter counts as reached only when both the flag and the connection are set. An
        // opener that returns an empty reason but leaves either unset still gives NotReached, with
        // the default reason.
        if (s.CounterConnected != 1 || !s.CounterConnection) {
            v.state = CounterVisit::State::NotReached;
            v.reason = why.empty() ? "its database cannot be opened" : why;
            // A full disk here would make the local database fail too, so the reason leads with
            // that and keeps the opener's reason inside the brackets.
            if (const std::string full = ThisComputersFullDisk(s.settings); !full.empty()) {
                v.thisDiskFull = true;
                v.reason = full +
                           ": free room on it, then run again (the counter's database "
                           "could not be opened from here: " +
                           v.reason + ")";
            }
            result.visits.push_back(v);
            if (hooks.Visited) hooks.Visited(v);
            if (options.endAtUnreachable) {
                result.endedAtUnreachable = true;
                break;
            }
            continue;
        }
        sql::Connection& till = *s.CounterConnection;
        // With tillTransaction, the work and its commit share one Transaction. When the work
        // throws, Commit is never reached, and the error is recorded as Failed instead of ending
        // the walk.
        try {
            if (options.tillTransaction) {
                sql::Transaction t(till);
                work(till, v);
                t.Commit();
            } else {
                work(till, v);
            }
            v.state = CounterVisit::State::Done;
        } catch (const std::exception& e) {
            v.state = CounterVisit::State::Failed;
            v.reason = DescribeError(e);
            if (const std::string full = ThisComputersFullDisk(s.settings); !full.empty()) {
                v.thisDiskFull = true;
                v.reason = full + ": free room on it, then run again (" + v.reason + ")";
            }
        }
        // Closed whether the work succeeded or failed, and before the visit is reported, so each
        // counter's connection is released before the next one is opened.
        CloseQuietly(till);
        result.visits.push_back(v);
        if (hooks.Visited) hooks.Visited(v);
    }
    return result;
}

std::string ConfiguredCounters(const Session& s) {
    return s.settings ? s.settings->Value("Counters/List") : std::string();
}

std::vector<TillCheck> CheckTills(CounterAccess& s, std::string_view counters, ZeroHost zero,
                                  const CounterOpener& open) {
    // Blanks only separate the digits here.
    std::string list(counters);
    // With blanks removed, place numbers count only the remaining characters. A list of blanks
    // only becomes empty, so it gives no checks rather than a blankList result.
    std::erase_if(list, [](char c) { return c == ' ' || c == '\t'; });
    std::vector<TillCheck> out;
    std::chrono::steady_clock::time_point t0;
    WalkOptions options;
    options.zero = zero;
    options.tillTransaction = false;
    WalkHooks hooks;
    // t0 is set just before a digit is opened, so the time measured in Visited runs from the open
    // attempt to the visit's report. Places that name no counter never reach Starting and get no
    // time.
    hooks.Starting = [&](const CounterVisit&) { t0 = std::chrono::steady_clock::now(); };
    hooks.Visited = [&](const CounterVisit& v) {
        TillCheck c;
        c.counter = v.counter;
        c.host = v.host;
        if (v.state == CounterVisit::State::NotADigit) {
            c.reason = v.reason;
        } else {
            c.catalog = TillProperties(s).InitialCatalog;
            c.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            c.reached = v.state == CounterVisit::State::Done;
            c.reason = c.reached ? std::string() : v.reason;
        }
        out.push_back(c);
    };
    // The work does nothing and runs without a transaction, so only whether each till opens is
    // tested; the results are gathered in out through the Visited hook.
    WalkCounters(
        s, list, options, open, [](sql::Connection&, const CounterVisit&) {}, hooks);
    return out;
}

std::string TillCheckText(const std::vector<TillCheck>& checks) {
    if (checks.empty())
        return "No counter to check: write the counter numbers, or list them in the settings "
               "(Counters/List, for example 12).";
    std::ostringstream t;
    t.setf(std::ios::fixed);
    t.precision(0);
    for (const TillCheck& c : checks) {
        if (c.host.empty()) {
            t << "\"" << c.counter << "\": " << c.reason << "\n";
            continue;
        }
        t << "Counter " << c.counter << " (" << c.host << ", " << c.catalog << "): ";
        if (c.reached)
            t << "opened in " << c.milliseconds << " ms";
        else
            t << "NOT reached after " << c.milliseconds << " ms: " << c.reason;
        t << "\n";
    }
    std::string text = t.str();
    // The list is not empty here and every entry ends with a newline, so this drops exactly the
    // last one.
    text.pop_back();
    return text;
}

std::string VisitHeading(const CounterVisit& v) {
    if (v.state == CounterVisit::State::NotADigit)
        return "Place " + std::to_string(v.place) + " of the counter list: " + v.reason +
               "; skipped.\n";
    return "Counter " + v.counter + " (" + v.host + "): ";
}

}  // namespace core
