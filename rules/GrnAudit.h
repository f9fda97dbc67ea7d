#pragma once
// The audit lists of the stock documents: the check of one note (lines at or
// below cost, lines entered twice), the month's below-cost lines, the note's
// repeated lines, notes whose lines repeat a row number, and the notes whose
// header and lines disagree (PDiffTotal). Each list comes back as grid rows,
// a row being one text with its cells joined by tab characters in the grid's
// column order.
#include <string>
#include <vector>

namespace sql {
class Connection;
}

namespace rules::goods_received {

using GridRows = std::vector<std::string>;

struct NoteCheck {
    GridRows price;      // PriceGrid: lines of items sold at or below cost
    GridRows duplicate;  // DuplicateGrid: items on two or more lines
};

// The note check: copies the note's lines into the scratch table PoTesting,
// private to this run, and lists from it. "-", "Expenses" and "test" lines
// cause no listing, but an item listed for another line shows all its lines.
NoteCheck CheckNote(sql::Connection& c, int type, long long number);

// The note's repeated lines straight from its lines, departments whose name
// ends with "." left out (DuplicateGrid).
GridRows DuplicateNoteLines(sql::Connection& c, int type, long long number);

// The month's lines of items sold below cost (or, with `atCost`, exactly at
// cost) on notes of the type, departments and descriptions ending with "."
// left out (the MonthPrice grid).
GridRows MonthPriceLines(sql::Connection& c, int type, int month, int year, bool atCost);

// The query listing notes of the type whose lines repeat a row number
// (PoDate, Grndate, G, BillNo, NetTotal).
std::string DoubleRowsQuery(int type);

// The query of the note picker for the Errors buttons: 1 notes whose header
// exceeds its lines by more than 100, 2 whose lines exceed the header by more
// than 300, 3 every note with a difference row.
std::string ErrorsQuery(int type, int which);

// The window's note lists after a save: the unfiled notes of the type in the
// note's month, for the list grid (adoGrnList) and the note picker (adoGrn).
std::string UnfiledListQuery(int type, int month, int year);
std::string UnfiledPickerQuery(int type, int month, int year);
// The notes of the type that carry one book number, for the same two lists,
// and how many there are.
std::string BookListQuery(int type, long long book);
std::string BookPickerQuery(int type, long long book);
long long BookCount(sql::Connection& c, int type, long long book);

}  // namespace rules::goods_received
