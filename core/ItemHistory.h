#pragma once

// An item's sales and goods received shown as reports: the item window calls
// them from its Sale and Cost labels, the purchase-order window from its
// entry grid. Both leave their query in SqlText and their rows in SharedRs.

namespace core {

struct Session;

// The item's bill lines of types 0 to 5 (returns included; deleted bills and
// type 6 left out) from BillReport: kind 1 in a new AllBillReportClear, kind
// 2 in a new AllBillReport, with the discount fields shown. A failure is
// shown, naming what failed (the query, the report design or the report
// window). Returns whether the report was shown.
bool ShowItemSaleHistory(Session& s, int kind, long long barcode);

// The item's goods-received lines from PurchaseReport in a new
// ItemPurchaseReport at zoom 125. A failure is shown as above.
bool ShowItemPurchaseHistory(Session& s, long long barcode);

}  // namespace core
