#pragma once
// What the order and floor windows share about a document line: the item
// look-up of a typed barcode or UAN (along the alias chain), the line
// arithmetic, the margins of an item, the price-change codes and the notes a
// save gives about item changes it left out.
#include <string>
#include <vector>

#include "core/ItemRules.h"
#include "core/sql/Recordset.h"

namespace core {

struct Session;

// ---- Look-up ----

// The item a typed code finds: by barcode (the number the text starts with)
// or by UAN (the text trimmed), following aliases to the real item. `item`
// holds the ItemView row of the item found (BarCode, UAN, Description,
// ItemCode, Price, Cost, DepartmentID, CategoryID, SectionID, Packing,
// DepartmentName) when walk.end is AliasEnd::Item. A failing query finds
// nothing and leaves the database's message in `error`. The typed text
// reaches SQL quoted.
struct ItemLookup {
    AliasWalk walk;
    sql::Recordset item;
    std::string error;
};
ItemLookup LookUpItemCode(Session& s, const std::string& typed);

// What the operator is told when a look-up found no item.
std::string ItemNotFoundText(const AliasWalk& walk);

// ---- Arithmetic ----

// The quantity of a line in units: cartons of `packing` units and loose units.
double LineQty(double packing, double ctn, double unit);

// The line value after its discount percent, rounded to 2 decimals (halves to
// even).
double LineTotal(double qty, double cost, double discountPercent);

// An item's margin: sale price less cost, and that in percent of the cost
// (0 when the cost is 0), both rounded to 2 decimals.
struct ItemMargin {
    double amount = 0;
    double percent = 0;
};
ItemMargin MarginOf(double price, double cost);

// ---- Saving ----

// Price-change codes of the "Change" lists and the lines' Change cells.
inline constexpr int kChangePrice = 1;
inline constexpr int kChangeCost = 2;
inline constexpr int kChangeBoth = 3;

// Whether a change code writes the cost, which only administrators may do.
inline bool ChangesCost(int code) {
    return code == kChangeCost || code == kChangeBoth;
}
// Whether a change code writes the sale price.
inline bool ChangesPrice(int code) {
    return code == kChangePrice || code == kChangeBoth;
}

// What the operator is told after a save about lines whose item changes were
// left out, one text per reason; empty when every line went through.
struct SaveNotes {
    std::vector<std::string> noItem;      // barcodes with a change code but no item
    std::vector<std::string> emptyValue;  // lines whose pack, cost or price was empty
    int moved = 0;
};

// The text listing a save's left-out item changes; empty when there are none.
std::string SaveNotesText(const SaveNotes& notes);

}  // namespace core
