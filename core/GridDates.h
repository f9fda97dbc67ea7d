#pragma once
// A grid that shows a query's rows brings its dates in their stored form
// (2011-05-07 00:00:00); the screen writes dates as DD/MM/YYYY.

#include <string_view>

namespace ui {
class DataGrid;
}

namespace core {

// Rewrites every cell of the named column that holds a stored date as the
// screen writes it; other cells (blank, not a date) stay as they are. A grid
// without the column is left alone. Call it from the grid's InitColumns, so
// that every refill shows its dates the same way.
void ShowStoredDatesOnScreen(ui::DataGrid& grid, std::string_view column);

}  // namespace core
