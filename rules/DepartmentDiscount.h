#pragma once

// The department discount of the item window's counter panel.

#include <string>

#include "rules/CounterSend.h"

namespace rules::items {

// Every item's iDiscount becomes its department's DDiscount (a department
// without one counts as 0; the department's value always wins over the
// item's own) and its DisRange 0; items priced 0 or below get 0. First on
// the back office, in one transaction, then on each counter of the list, one
// transaction each (counter 0 is this computer, "."). A blank list changes
// nothing and gives an empty report. A failure on the back office throws
// sql::DbError before any counter is touched.
CounterReport ApplyDepartmentDiscounts(sql::Connection& main, core::CounterAccess& counters,
                                       const std::string& counterList,
                                       const CounterOpener& open = TillOpener());

}  // namespace rules::items
