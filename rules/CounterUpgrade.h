#pragma once

// The upgrade of the counters' till databases ("Press IT" of the day
// closing): the salesman table SalemanID, the bill-line columns Saleid and
// Free (filled with '-' where empty), the index IX_BillMaster_Bill on the
// bills' date, number and type (by which Post marks each bill), and the views VBillDetail (bill
// lines with item data and the two columns) and DepartmentSale (net sale per bill and department),
// which serve the counters' sale program.

#include <string>
#include <string_view>
#include <vector>

#include "core/CounterWalk.h"

namespace sql {
class Connection;
}

namespace rules::day_closing {

// What the upgrade did to one till.
struct TillUpgrade {
    std::vector<std::string> added;  // "SalemanID", "Saleid", "Free": what was missing
    // Lines given '-' in Saleid or Free.
    long long filled = 0;
    // A view statement the till refused (a till without DepartmentList
    // refuses the department view): which view, and why.
    struct ViewNotMade {
        std::string view;
        std::string why;
    };
    std::vector<ViewNotMade> viewsNotMade;
};

// Upgrades one till: adds only what is missing and fills '-' into empty
// Saleid and Free, in one transaction (throws, changing nothing, when one of
// these fails); then drops and creates both views anew, each statement on
// its own, a refused one listed in viewsNotMade while the rest still runs
// and the columns stay.
TillUpgrade UpgradeTill(sql::Connection& till);

struct UpgradedCounter {
    core::CounterVisit visit;
    TillUpgrade upgrade;
};

struct UpgradeResult {
    // Another computer holds the posting lock: nothing was visited, and this
    // says who holds it.
    std::string busy;
    bool blankList = false;
    bool cancelled = false;
    std::vector<UpgradedCounter> counters;

    bool AllDone() const;
    // A line per counter: upgraded (what was added), already had the table
    // and columns (views renewed), failed (nothing changed there), not
    // reached, not a counter number.
    std::string Text() const;
};

// Upgrades the till of each counter of the list (counter 0 is addressed as the counter host prefix
// followed by 0, like any digit). An unreachable counter is reported and the run goes on with the
// next. The run holds the posting lock of the office `main` (rules/PostingLock.h): it rewrites
// the bill lines and the bills' index that Post reads and marks by.
UpgradeResult UpgradeCounters(sql::Connection& main, core::CounterAccess& counters,
                              std::string_view counterList, const core::WalkHooks& hooks = {},
                              const core::CounterOpener& open = core::TillOpener());

}  // namespace rules::day_closing
