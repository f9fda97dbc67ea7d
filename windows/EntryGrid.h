#pragma once
// The handlers that the order and floor windows' entry grids have alike: each
// window's handler of that name calls the one here, so the two grids behave
// the same for the same key or click.
#include <string>
#include <string_view>

#include "core/ItemTools.h"

namespace ui {
class BoundCombo;
class DataCombo;
class DataGrid;
class Prompt;
class Window;
}  // namespace ui

namespace core {

struct Session;
class ItemPickerClient;

// The "Change" list of the lines' price-change code: none, the retail price,
// and for an administrator the cost and both.
void FillChangeList(ui::DataCombo& box, bool administrator);

// Moves an entry grid's cursor to a cell, its text selected for typing over.
void GoToCell(ui::DataGrid& g, int row, std::string_view col);

// A click in an entry grid's Description cell (column 1) asks the item window
// for an item, which comes back through `client`; other cells do nothing.
void AskForItemFromDescription(Session& s, ui::DataGrid& g, ui::Window& window,
                               ItemPickerClient& client);

// The item chosen in a window's item drop-down: its barcode and item code go
// into the current line.
void TakeDropDownItem(ui::DataGrid& g, const ui::BoundCombo& dropDown);

// Empties the price-range grid of the supplier-item search to one blank row.
void ClearRangeGrid(ui::DataGrid& range);

// Lists the rows of `query` in an entry grid in place of its lines: the
// query runs first (an operator's typed text read-only), and a failure is
// shown, the grid left as it was. `dash` shows a dash for the description.
// True when the grid was filled.
bool ListIntoEntryGrid(Session& s, ui::Prompt& prompt, const std::string& caption, ui::DataGrid& g,
                       const std::string& query, bool typedSql, bool dash);

// The item clean-up button: asks first, then cleans the items of `scope` and
// tells the counts, or that nothing was changed and why.
void AskAndCleanUpItems(Session& s, ui::Prompt& prompt, const std::string& caption,
                        CleanUpScope scope);

}  // namespace core
