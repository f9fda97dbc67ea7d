#pragma once
// Two repairs the item window offers: the catalogue repairs of New (UANs
// that mean none, missing prices, costs and descriptions, the item with
// barcode 0) and the tidy-up of document lines and the change log. Both
// change rows across the shop, which other users rely on: only an
// administrator runs them, after a question naming how many rows change,
// and each runs in one transaction.
#include <string>

namespace sql {
class Connection;
}

namespace rules::items {

// What New's repairs change in ITEMS.
struct CatalogueRepairPlan {
    long long blankUans = 0;       // UAN '0', '' or ' ': set to '-'
    long long noPrices = 0;        // no price: set to 0
    long long noCosts = 0;         // no cost: set to 0
    long long noDescriptions = 0;  // no description: set to '-'
    long long zeroBarcodes = 0;    // items with barcode 0: deleted
    long long items = 0;           // the items changed or deleted, each once
    std::string Text() const;      // one line per kind that changes
};

// Why the operator may not run New's repairs ("" when he may).
std::string CatalogueRepairRefusal(int userAdmin);

// What New's repairs would change now; changes nothing.
CatalogueRepairPlan PlanCatalogueRepairs(sql::Connection& c);

// New's repairs, in one transaction. Returns what they changed.
CatalogueRepairPlan RepairCatalogue(sql::Connection& c);

// What the tidy-up changes.
struct LineTidyUpPlan {
    long long changeLogRows = 0;  // ChangeRate rows that changed nothing: deleted
    long long orderLines = 0;     // PODetail lines without Unit, Ctn or P: set to 0
    long long noteLines = 0;      // PurchaseDetail lines without P, or with cost or
                                  // accepted quantity 0: P 0, cost and quantity .001
    long long packings = 0;       // items with packing '0' or '': set to '1'
    long long Lines() const { return changeLogRows + orderLines + noteLines + packings; }
    std::string Text() const;  // one line per table that changes
};

// Why the operator may not run the tidy-up ("" when he may).
std::string LineTidyUpRefusal(int userAdmin);

// What the tidy-up would change now; changes nothing.
LineTidyUpPlan PlanLineTidyUp(sql::Connection& c);

// The tidy-up, in one transaction. Returns what it changed.
LineTidyUpPlan TidyUpLines(sql::Connection& c);

}  // namespace rules::items
