#pragma once

// What the item window writes into the asking window's entry line when the
// operator double-clicks an item of its list.

#include <string>

namespace ui {
class DataGrid;
}

namespace items {

// The item as the item list holds it.
struct PickedItem {
    std::string barcode;
    std::string description;
    std::string itemCode;  // the item's mark
    double cost = 0;
    double price = 0;
};

// Writes the item into the grid's current row, by column name: BarCode,
// Description, ItemCode, OldCost; Cost only when the row's cost reads 0 (a
// blank cell counts as 0); Total := Qty x Cost; Sale and OldSale the price
// rounded to a whole number; Margins the price less the cost and Margin that
// as a percent of the item's cost (kept when the cost is 0), both to 2
// decimals; Qty 1 when blank or 0. Rounding goes halves to even. A failure
// of the first eight writes throws; the last three are skipped on failure.
void WritePickedItem(ui::DataGrid& grid, const PickedItem& item);

}  // namespace items
