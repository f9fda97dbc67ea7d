#pragma once
// Saving and deleting an order: the statements of one save, built from the
// window's header and lines, and run in one transaction by the window.
#include <string>
#include <vector>

namespace purchase_orders {

// Price-change codes of the "Change" list and the lines' Change cells.
inline constexpr int kChangePrice = 1;
inline constexpr int kChangeCost = 2;
inline constexpr int kChangeBoth = 3;

// Whether a change code writes the cost, which only administrators may do.
inline bool ChangesCost(int code) {
    return code == kChangeCost || code == kChangeBoth;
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

}  // namespace purchase_orders
