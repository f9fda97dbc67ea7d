#pragma once

// The upgrade of the counters' till databases ("Press IT" of the day
// closing): the salesman table SalemanID, the bill-line columns Saleid and
// Free (filled with '-' where empty), and the views VBillDetail (bill lines
// with item data and the two columns) and DepartmentSale (net sale per bill
// and department), which serve the counters' sale program.

#include <string>
#include <string_view>
#include <vector>

#include "core/CounterWalk.h"

namespace core {
struct Session;
}
namespace sql {
class Connection;
}

namespace day_closing {

// What the upgrade did to one till.
struct TillUpgrade {
    std::vector<std::string> added;  // "SalemanID", "Saleid", "Free": what was missing
    // Lines given '-' in Saleid or Free.
    long long filled = 0;
};

// Upgrades one till, in the caller's transaction: adds only what is missing,
// fills '-' into empty Saleid and Free, and creates both views anew with
// their texts. Throws when a statement fails (a till without DepartmentList
// refuses the department view).
TillUpgrade UpgradeTill(sql::Connection& till);

struct UpgradedCounter {
    core::CounterVisit visit;
    TillUpgrade upgrade;
};

struct UpgradeResult {
    bool blankList = false;
    bool cancelled = false;
    std::vector<UpgradedCounter> counters;

    bool AllDone() const;
    // A line per counter: upgraded (what was added), already had the table
    // and columns (views renewed), failed (nothing changed there), not
    // reached, not a counter number.
    std::string Text() const;
};

// Upgrades the till of each counter of the list, each in its own
// transaction (counter 0 is addressed as the counter host prefix followed by
// 0, like any digit). An unreachable counter is reported and the run goes
// on with the next.
UpgradeResult UpgradeCounters(core::Session& session, std::string_view counterList,
                              const core::WalkHooks& hooks = {},
                              const core::CounterOpener& open = core::TillOpener());

}  // namespace day_closing
