#pragma once
// What the order and floor windows' entry grids share: filling the current
// line from the item a typed code finds, the date drop-down of a date
// column, reading the lines of a grid into the documents' line structs and
// the columns of a document number list. The rules of the lines themselves
// are rules/DocumentLines.h.
#include <string>
#include <string_view>
#include <vector>

#include "rules/DocumentLines.h"

class QWidget;

namespace ui {
class BoundCombo;
class DataGrid;
class DateBox;
class Prompt;
}  // namespace ui

namespace core {

struct Session;

// How a pack item's sale price, its share of the base item's price, is
// rounded: the order window goes up to the next whole unit (after rounding to
// cents), the floor window to the nearest whole unit, halves to even.
enum class PackPriceRounding { UpToWholeUnit, NearestWholeUnit };

struct LineFillRules {
    long long supplierId = 0;  // the supplier whose item list gives cost and quantity
    PackPriceRounding packPrice = PackPriceRounding::UpToWholeUnit;
    // Whether the warehouse and floor sums of wStocks are read before the
    // stock row (the order window's buyer sees them for items without one).
    bool warehouseSums = false;
};

// Enter in the BarCode cell of an entry grid: looks the typed code up and
// fills the current line with the item (description, barcode, mark, pack,
// the supplier's cost and quantity, total, sale price, department, margins
// and stock), leaving SharedRs with the item and SharedRs2 with its stock
// row. When nothing is found the operator is told why (the database's own
// message when the look-up failed, "Item Not Found" otherwise; nothing for
// an empty cell) and the cursor stays in the BarCode cell. True when the
// line was filled.
bool FillLineFromItem(Session& s, ui::DataGrid& g, const LineFillRules& rules, ui::Prompt& prompt,
                      const std::string& caption);

// The date drop-down of an entry grid's date column (F4 in the cell): the
// window's hidden date box shown over the current cell of `col`, holding the
// cell's date (today when it holds none), with the focus.
void ShowDateDropDown(QWidget& window, ui::DataGrid& g, ui::DateBox& box, std::string_view col);
// A key in that date box: Enter writes its date into the current line's
// `col` (DD/MM/YYYY), hides the box and gives the focus back to the grid.
void DateDropDownKey(int& keyAscii, ui::DataGrid& g, ui::DateBox& box, std::string_view col);

// A grid's date column is read once, by the screen's rule (ReadScreenDate):
// what the operator is told about the first line with a barcode whose cell
// of `col` holds a text that is no date ("Row 2, Expiry: 04/25/2027 is not a
// date. Type a day the month has, its month and year."), `caption` naming the
// column as the grid shows it; empty when every such cell is empty or a date.
std::string DateCellRefusal(const ui::DataGrid& g, std::string_view col, std::string_view caption);

// The stock of an item as the stock view has it now, into the row's stock
// columns (those the grid has): after a line is filled, and after a save
// posted the lines.
void ShowLineStock(Session& s, ui::DataGrid& g, int row, long long barcode);

// The lines of an entry grid that have a barcode; `listCode`, the code of
// the window's "Change" list, replaces every line's own Change when above 0.
// The caller checks GridNumbersRefusal first.
// An Expirey cell that is no date throws std::invalid_argument with
// DateCellRefusal's text: the window asks that first.
std::vector<rules::documents::DocumentLine> LinesOfGrid(const ui::DataGrid& g, int listCode);

// Why the typed numbers of an order or floor grid cannot be saved, or
// empty: a barcode that is no whole number within its column's range, a
// cell whose text does not read whole as a number ("abc", "1,500.50") or
// holds more than its column. Names the row and the column's caption.
// Checked before anything is written, so no typed line is left out unsaid
// (a line whose barcode is cleared is no line: clearing it removes it).
std::string GridNumbersRefusal(sql::Connection& c, const ui::DataGrid& g);

// A number typed into an order or floor grid's cell, rounded to the decimals
// its PODetail column keeps (Ctn 1.23456 is stored 1.235), so that the
// line's arithmetic and the totals use what the save stores. Other texts
// stay as typed (the save refuses them). True when the cell changed.
bool RoundToStored(sql::Connection& c, ui::DataGrid& g, int row, int col);
// The same for a cell stored in `column` of `table`.
bool RoundToColumn(sql::Connection& c, ui::DataGrid& g, int row, int col, std::string_view table,
                   std::string_view column);

// ---- Document lists ----

// Shows in a document number box's list the header view's columns that the
// lists show, and the number as the box's text; the view's other columns
// stay hidden. Called when the list's columns are (re)made.
void ShowDocumentListColumns(ui::BoundCombo& box);

}  // namespace core
