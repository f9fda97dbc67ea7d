/*
 * Handles the day closing's shift work on the counters' tills. OpenShift checks the list, the
 * shift text and the date before it takes the posting lock. It then writes the counter's number
 * and host into the shared CounterAccess, which the opener reads to reach the till.
 * WriteShiftState rewrites Shifting there, and the till is closed afterwards. UnpostShift holds
 * the same lock while core::WalkCountersListing visits each counter: bills are unposted in one
 * till transaction, then office copies are deleted in one office transaction. UnpostResult's
 * AllDone and Text summarise those visits.
 */
#include "rules/Shifts.h"

#include <cmath>
#include <sstream>

#include "core/Errors.h"
#include "core/QueryRoutines.h"
#include "core/Settings.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/PostingLock.h"

namespace rules::day_closing {

std::optional<ShiftChoice> ShiftChoiceOf(std::string_view shiftText) {
    // The comparison is case-sensitive: " Morning " is accepted, but "morning" gets no choice and
    // is refused by OpenShift.
    const std::string t = sql::TrimBlanksAndTabs(shiftText);
    if (t.empty()) return ShiftChoice::None;
    if (t == "Morning") return ShiftChoice::Morning;
    if (t == "Evening") return ShiftChoice::Evening;
    return std::nullopt;
}

std::string ShiftOpenMessage(ShiftChoice shift) {
    switch (shift) {
        case ShiftChoice::Morning:
            return " Successfully Open Morning Shift ";
        case ShiftChoice::Evening:
            return " Successfully Open Eveing Shift ";
        case ShiftChoice::None:
            break;
    }
    // ShiftChoice::None falls out of the switch to the "cleared" message.
    return " Shift Status Has Been Clear ";
}

void WriteShiftState(sql::Connection& till, ShiftChoice shift, const QDate& day,
                     std::int64_t counter) {
    sql::Transaction t(till);
    // Every row goes, whatever its counter or day, so the till afterwards holds only the rows
    // written here, or none at all for None.
    till.Execute("delete from Shifting ");
    // Each row is written with ShiftOpen=1. Only the closed flag and the shift number vary between
    // rows.
    auto row = [&](int shiftId, int closed) {
        till.Execute(
            " INSERT INTO Shifting   ( Shiftid, ShiftOpen,ShiftClose,ShiftDate,CounterID) "
            "VALUES (?,1,?,?,?)",
            {sql::Value(shiftId), sql::Value(closed), core::SqlDateValue(day),
             sql::Value(static_cast<std::int64_t>(counter))});
    };
    // Morning writes shift 1 open. Evening writes shift 1 closed plus shift 2 open, two rows in
    // all. None writes nothing, which clears the state.
    if (shift == ShiftChoice::Morning) row(1, 0);
    if (shift == ShiftChoice::Evening) {
        row(1, 1);
        row(2, 0);
    }
    t.Commit();
}

ShiftOpenResult OpenShift(sql::Connection& main, core::CounterAccess& s,
                          std::string_view counterList, std::string_view shiftText,
                          const QDate& day, const core::CounterOpener& open) {
    ShiftOpenResult r;
    const std::string list = sql::TrimBlanksAndTabs(counterList);
    // An empty list returns with no refusal text, before the lock is asked for.
    if (list.empty()) {
        r.emptyList = true;
        return r;
    }
    const std::optional<ShiftChoice> shift = ShiftChoiceOf(shiftText);
    if (!shift) {
        r.refusal = "\"" + sql::TrimBlanksAndTabs(shiftText) +
                    "\" is no shift: choose Morning or Evening, or nothing to clear the "
                    "counter's shift state.";
        return r;
    }
    if (!day.isValid()) {
        r.refusal = "The From box holds no date: choose the day of the shift.";
        return r;
    }
    // Only the first character is checked: "35" passes and "x35" is refused.
    if (list[0] < '0' || list[0] > '9') {
        r.refusal = "The counter list names no counter: write the counter's number.";
        return r;
    }
    // The lock is taken only after every text check has passed, and it is held until the function
    // returns.
    const PostingLock lock(main, s.LockHolder, "Shift Open");
    if (!lock.Held()) {
        r.refusal = lock.Refusal("changed", "Shift Open");
        return r;
    }
    // The whole list is one counter's number.
    r.counter = static_cast<std::int64_t>(sql::LeadingNumber(list));
    // The cast truncates the number that was read. That number becomes the counter's text identity
    // in CounterAccess, which the opener reads below.
    const std::string number = std::to_string(r.counter);
    s.CurrentCounter = number;
    // Counter 0 means this computer's server, ".". Any other counter is the settings' host prefix
    // followed by the number, and a null settings pointer gives a prefix of "".
    s.CounterHost =
        r.counter == 0 ? "." : (s.settings ? s.settings->CounterHostPrefix() : "") + number;
    r.host = s.CounterHost;
    r.notReached = open(s);
    // Success needs both CounterConnected==1 and a connection. A failure that the opener left
    // without a reason gets a default one.
    if (s.CounterConnected != 1 || !s.CounterConnection) {
        if (r.notReached.empty()) r.notReached = "its database cannot be opened";
        return r;
    }
    r.reached = true;
    // This discards any text the opener returned while still succeeding, so notReached is empty
    // whenever reached is true.
    r.notReached.clear();
    sql::Connection& till = *s.CounterConnection;
    // A write error is recorded rather than thrown, so the till is still closed below.
    try {
        WriteShiftState(till, *shift, day, r.counter);
    } catch (const std::exception& e) {
        r.failure = core::DescribeError(e);
    }
    try {
        // Errors from closing are dropped, so they cannot replace the write's outcome in the
        // result.
        if (till.IsOpen()) till.Close();
    } catch (const std::exception&) {
    }
    return r;
}

// ---- UnPost ----

bool UnpostResult::AllDone() const {
    // When counters is empty and no flag is set, the run counts as all done.
    if (!busy.empty() || blankList || cancelled) return false;
    for (const UnpostedCounter& c : counters)
        if (c.visit.state != core::CounterVisit::State::Done || !c.officeFailure.empty())
            return false;
    return true;
}

std::string UnpostResult::Text() const {
    // When the lock is busy, its text alone is the whole report.
    if (!busy.empty()) return busy;
    std::ostringstream t;
    if (blankList) t << "The counter list names no counter: nothing was taken back.\n";
    for (const UnpostedCounter& c : counters) {
        const core::CounterVisit& v = c.visit;
        t << core::VisitHeading(v);
        // A NotADigit entry shows only its heading.
        if (v.state == core::CounterVisit::State::NotADigit) continue;
        if (v.state == core::CounterVisit::State::NotReached) {
            t << "not reached, nothing changed: " << v.reason << "\n";
            continue;
        }
        if (v.state == core::CounterVisit::State::Failed) {
            t << "failed, nothing changed there: " << v.reason << "\n";
            continue;
        }
        // Counts choose singular or plural, for example "1 bill unposted on the counter; 0 bills
        // and 0 lines deleted in the office."
        t << c.bills << (c.bills == 1 ? " bill" : " bills") << " unposted on the counter; "
          << c.officeBills << (c.officeBills == 1 ? " bill" : " bills") << " and " << c.officeLines
          << (c.officeLines == 1 ? " line" : " lines") << " deleted in the office.";
        if (!c.officeFailure.empty())
            t << "\n  The office copies could not be deleted (" << c.officeFailure
              << "); run UnPost again before the next Post, which would keep them and "
                 "refuse any of these bills changed on the counter meanwhile.";
        t << "\n";
    }
    if (cancelled) t << "UnPost was stopped before the next counter.\n";
    std::string text = t.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string UnpostQuestion(std::string_view counterList, const std::string& shiftName,
                           const QDate& day) {
    return "Take back the " + sql::TrimBlanksAndTabs(shiftName) + " shift of " +
           core::ScreenDate(day) + " on the counters " + sql::TrimBlanksAndTabs(counterList) +
           "? Their bills of that shift are marked unposted on the counters and their copies "
           "are deleted from the office until the next Post.";
}

UnpostResult UnpostShift(sql::Connection& main, core::CounterAccess& s,
                         std::string_view counterList, int shift, const QDate& day,
                         const core::WalkHooks& hooks, const core::CounterOpener& open) {
    UnpostResult result;
    const PostingLock lock(main, s.LockHolder, "UnPost");
    if (!lock.Held()) {
        result.busy = lock.Refusal("taken back", "UnPost");
        return result;
    }
    // The same two bound values serve all three till statements.
    const std::vector<sql::Value> where = {sql::Value(shift), core::SqlDateValue(day)};
    core::WalkOptions options;
    options.zero = core::ZeroHost::Prefix;
    options.endWhenListReadsZero = true;
    // The lambda opens its own till transaction and then a separate office transaction, so the
    // walk must not wrap the visit in another one.
    options.tillTransaction = false;  // the till, then the office, each in one
    const core::WalkResult walk = core::WalkCountersListing(
        s, counterList, options, open,
        [&](sql::Connection& till, const core::CounterVisit&) {
            UnpostedCounter current;
            {
                // The counter ids are read from the till's own bills of the shift and day, and the
                // office deletes use those ids rather than the list entry.
                sql::Transaction t(till);
                current.bills = till.Execute(
                                        "update BillMaster Set Post=0 where  1=1  and "
                                        "ShiftID=? and Billdate=?",
                                        where)
                                    .RecordsAffected();
                current.lines = till.Execute(
                                        "update BillDetail Set Post=0 where   1=1  and "
                                        "ShiftID=? and Billdate=?",
                                        where)
                                    .RecordsAffected();
                // Null counter ids are skipped, and the others are rounded to the nearest whole
                // number.
                for (sql::Recordset rs = till.Execute(
                         "select Distinct Counterid from billmaster where  1=1  and ShiftID=? "
                         "and Billdate=?",
                         where);
                     !rs.Eof(); rs.MoveNext())
                    if (!rs.Field(0).IsNull())
                        current.counterIds.push_back(std::llround(rs.Field(0).Number()));
                t.Commit();
            }
            try {
                sql::Transaction o(main);
                // When the till had no bills of the shift, no counter ids were found, and the
                // transaction commits with nothing deleted.
                for (std::int64_t c : current.counterIds) {
                    const std::vector<sql::Value> office = {sql::Value(c), sql::Value(shift),
                                                            core::SqlDateValue(day)};
                    current.officeBills += main.Execute(
                                                   "delete from  BillMaster  where  "
                                                   "counterid=? and ShiftID=? and Billdate=?",
                                                   office)
                                               .RecordsAffected();
                    current.officeLines += main.Execute(
                                                   "delete from  BillDetail  where  "
                                                   "counterid=? and ShiftID=? and Billdate=?",
                                                   office)
                                               .RecordsAffected();
                }
                o.Commit();
            } catch (const std::exception& e) {
                // The counts are reset so the text never reports office deletes that were rolled
                // back. The till's unposting stays committed.
                current.officeBills = current.officeLines = 0;
                current.officeFailure = core::DescribeError(e);
            }
            return current;
        },
        hooks, result.counters);
    result.blankList = walk.blankList;
    result.cancelled = walk.cancelled;
    return result;
}

}  // namespace rules::day_closing
