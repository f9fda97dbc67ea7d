#pragma once
// Opening a saved order and the order lists of the number box. The queries
// are built here so that every list says which document type it shows.
#include <string>
#include <vector>

#include "core/sql/Value.h"
#include "rules/DocumentOpen.h"
#include "rules/KeptLines.h"

class QDate;

namespace sql {
class Connection;
}
namespace ui {
class Adodc;
class DataGrid;
}  // namespace ui

namespace purchase_orders {

// The lines the grid cannot show are kept as the shared core/KeptLines does.
using rules::documents::KeptLines;
using rules::documents::ReadUnshownLines;
using rules::documents::UnshownLinesMessage;
using rules::documents::WriteKeptLines;

// The document lists of the number box, for the window's document type.
std::string AllOrdersList(int type);
std::string UnreceivedOrdersList(int type);
std::string OrdersWithoutNoteList(int type);
std::string OrdersWithUnreceivedItemsList(int type);
std::string OrdersOfDayList(int type, const QDate& day);

// The pack size an opened line shows.
using rules::documents::PackOfPackText;

// Keeps the column widths a bound grid fitted to its first rows for the
// refreshes after it: fitting an order's items anew at every save costs more
// than reading them.
void KeepFittedWidths(ui::Adodc& source, ui::DataGrid& grid);

}  // namespace purchase_orders
