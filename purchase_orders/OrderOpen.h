#pragma once
// Opening a saved order and the order lists of the number box. The queries
// are built here so that every list says which document type it shows.
#include <string>
#include <vector>

#include "core/KeptLines.h"
#include "core/sql/Value.h"

namespace sql {
class Connection;
}
namespace ui {
class Adodc;
class DataGrid;
}  // namespace ui

namespace purchase_orders {

// The lines the grid cannot show are kept as the shared core/KeptLines does.
using core::KeptLines;
using core::ReadUnshownLines;
using core::UnshownLinesMessage;
using core::WriteKeptLines;

// The document lists of the number box, for the window's document type.
std::string AllOrdersList(int type);
std::string UnreceivedOrdersList(int type);
std::string OrdersWithoutNoteList(int type);
std::string OrdersWithUnreceivedItemsList(int type);
std::string OrdersOfDayList(int type, const std::string& day);  // day 'MM/DD/YYYY'

// The items of an order, for the "Change Items" grid.
std::string OrderItemsQuery(int type, const std::string& number);

// The pack size an opened line shows: its pack text "(12x3+4)+1" up to the
// first "x", without the opening bracket.
std::string PackOfPackText(const std::string& p);

// Shows the rows of a data control in a plain grid at each refresh.
void ShowOrderItemsIn(ui::Adodc& source, ui::DataGrid& grid);

}  // namespace purchase_orders
