#pragma once

// The texts of the bill-line view of a counter's till database, which the
// item send creates and the day closing renews, and which the day closing's
// transfer reads: the till item's LongDescription followed by every column of
// the till's BillDetail. One text, so the two never drift apart.

namespace rules::items {

// Drops the view when it is there (a till that never had it takes the
// statement too).
extern const char* const kDropBillLinesView;
extern const char* const kCreateBillLinesView;

}  // namespace rules::items
