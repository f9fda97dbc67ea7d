#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/ListModel.h"

class QWidget;

namespace sql {
class Connection;
}

namespace ui {

class DataCombo;
class DataGrid;

// The routines every window shares for its controls. They keep no state and
// open no connection of their own; errors of the database reach the caller.

// Moves the window to the top left corner of its parent area (an MDI child to
// 0,0 of the MDI area), keeping its size.
void MoveFormToOrigin(QWidget& window);

// For every control of the window: add-item grids and combos lose their rows,
// grids and combos bound to a data control keep them; date boxes show today;
// text boxes, number boxes and combos get an empty text. Check boxes, labels,
// memo boxes and buttons stay as they are.
void ClearForm(QWidget& window);

// Gives every data control of the window a connection: its connection text
// and the slot that holds the open connection (the session's main connection
// through core::SetAdodcConnections).
void SetAdodcConnections(QWidget& window, const std::string& connectionString,
                         const std::unique_ptr<sql::Connection>* slot);
// Refreshes every data control of the window that has a query (each runs it
// again and its bound controls reload).
void RefreshAdodcs(QWidget& window);

// Refills a combo with the rows of a query under a blank first row: the
// combo's columns take the fields' names by position, each value trimmed, a
// null value empty.
void FillCombo(DataCombo& combo, sql::Connection& connection, std::string_view sqlText);
// Refills a grid with the rows of a query: the columns take the fields' names
// as names and captions, values trimmed; no blank row.
void FillGrid(DataGrid& grid, sql::Connection& connection, std::string_view sqlText);
// Its second half, for rows read elsewhere (the fields' names, the rows
// trimmed as FillGrid trims them): they replace the grid's rows.
void PutListRows(DataGrid& grid, const std::vector<std::string>& names, RowBatch rows);
// Refills a combo with one row per field of the query: name, tab, name.
void FillComboWithFieldNames(DataCombo& combo, sql::Connection& connection,
                             std::string_view sqlText);

// Selects the whole text of the grid's current cell, so that typing replaces
// it; nothing when the grid has no current column.
void SelectCellText(DataGrid& grid);

// The index of the last column of that name, ignoring case; 0 when none.
int GridColumnIndex(const DataGrid& grid, std::string_view name);

// The characters before the first "." ("12.50" -> "12", "abc" -> "abc",
// ".5" -> "").
std::string TextBeforeDot(std::string_view text);

}  // namespace ui
