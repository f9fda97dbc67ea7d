#pragma once

// The counters' shifts as the day closing handles them: opening a shift on a
// counter (the shift state its sale program reads, table Shifting of its
// till), and taking a posted shift back (UnPost) so that the next Post brings
// its bills again.

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CounterWalk.h"

namespace sql {
class Connection;
}

namespace rules::day_closing {

enum class ShiftChoice {
    None,     // an empty shift text: the shift state is cleared
    Morning,  // the morning shift open
    Evening,  // the morning shift closed, the evening shift open
};

// The choice a shift text names ("Morning" or "Evening" with blanks around
// it, or nothing); none for any other text.
std::optional<ShiftChoice> ShiftChoiceOf(std::string_view shiftText);

// The message after the shift state was written.
std::string ShiftOpenMessage(ShiftChoice shift);

// Rewrites the till's Shifting in one transaction: every earlier row goes,
// and the rows of the choice come, for `day` and `counter`. A failure leaves
// the table as it was.
void WriteShiftState(sql::Connection& till, ShiftChoice shift, const QDate& day,
                     std::int64_t counter);

struct ShiftOpenResult {
    // Why nothing was done before the counter was reached ("" when it was
    // reached): an empty list, a list that names no counter, a shift text
    // that is no shift.
    std::string refusal;
    bool emptyList = false;  // nothing to say: the list is empty
    std::int64_t counter = 0;
    std::string host;
    bool reached = false;
    std::string notReached;  // why the till could not be opened
    std::string failure;     // the error that left Shifting as it was
};

// Shift Open: the whole counter list read as one counter number ("35" is
// counter 35), addressed on its host (counter 0 on this computer's database
// server, "."); its Shifting rewritten for the day. It holds the posting lock
// (rules/PostingLock.h) of the office `main`: while another computer holds
// it, nothing is done and the refusal says who does.
ShiftOpenResult OpenShift(sql::Connection& main, core::CounterAccess& counters,
                          std::string_view counterList, std::string_view shiftText,
                          const QDate& day, const core::CounterOpener& open = core::TillOpener());

// ---- UnPost ----

struct UnpostedCounter {
    core::CounterVisit visit;
    std::int64_t bills = 0, lines = 0;  // unposted again on the till
    std::vector<std::int64_t> counterIds;
    std::int64_t officeBills = 0, officeLines = 0;  // copies deleted in the office
    // The office copies could not be deleted (the till's bills are unposted
    // all the same; the next Post recognises the copies).
    std::string officeFailure;
};

struct UnpostResult {
    // Another computer holds the posting lock: nothing was visited, and this
    // says who holds it.
    std::string busy;
    bool blankList = false;  // blank, or read as 0: nothing was visited
    bool cancelled = false;
    std::vector<UnpostedCounter> counters;

    bool AllDone() const;
    std::string Text() const;
};

// The confirmation asked before UnPost.
std::string UnpostQuestion(std::string_view counterList, const std::string& shiftName,
                           const QDate& day);

// UnPost of one shift of `day` on each counter of the list (the digit 0 is
// addressed like any other; a list that is blank or reads as 0 visits
// nothing): on the till, in one transaction, the shift's bills and lines
// are marked unposted; then, in one office transaction, the office copies of
// the counters those bills carry, of that shift and day, are deleted. The
// whole run holds the posting lock, as Post does.
UnpostResult UnpostShift(sql::Connection& main, core::CounterAccess& counters,
                         std::string_view counterList, int shift, const QDate& day,
                         const core::WalkHooks& hooks = {},
                         const core::CounterOpener& open = core::TillOpener());

}  // namespace rules::day_closing
