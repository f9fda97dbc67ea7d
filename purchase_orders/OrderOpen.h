#pragma once
// Opening a saved order and the order lists of the number box. The queries
// are built here so that every list says which document type it shows.
#include <string>
#include <vector>

#include "core/sql/Value.h"

namespace sql {
class Connection;
}
namespace ui {
class Adodc;
class DataGrid;
}  // namespace ui

namespace purchase_orders {

// The lines of a saved order that the entry grid cannot show, because their
// item or its department no longer exists. They are kept as stored, so that
// saving the order again writes them back instead of losing them.
struct KeptLines {
    std::vector<std::string> columns;  // PODetail's columns
    std::vector<std::vector<sql::Value>> rows;
    bool Empty() const { return rows.empty(); }
    int Count() const { return static_cast<int>(rows.size()); }
};

// The order's lines (type, number) that the line view leaves out.
KeptLines ReadUnshownLines(sql::Connection& c, int type, const std::string& number);

// Writes kept lines under a document number and type, every other column as
// it was stored; one bound insert per line.
void WriteKeptLines(sql::Connection& c, const KeptLines& lines, int type,
                    const std::string& number);

// What the operator is told when an opened order has lines the grid cannot
// show; empty for none.
std::string UnshownLinesMessage(int count);

// The document lists of the number box, for the window's document type.
std::string AllOrdersList(int type);
std::string UnreceivedOrdersList(int type);
std::string OrdersWithoutNoteList(int type);
std::string OrdersWithUnreceivedItemsList(int type);
std::string OrdersOfDayList(int type, const std::string& day);  // day 'MM/DD/YYYY'

// The pack size an opened line shows: its pack text "(12x3+4)+1" up to the
// first "x", without the opening bracket.
std::string PackOfPackText(const std::string& p);

// Keeps the column widths a bound grid fitted to its first rows for the
// refreshes after it: fitting an order's items anew at every save costs more
// than reading them.
void KeepFittedWidths(ui::Adodc& source, ui::DataGrid& grid);

}  // namespace purchase_orders
