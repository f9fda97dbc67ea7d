#pragma once
// Saving a purchase order: its lines and header replace the saved version of
// its number and type, and the chosen price or cost changes go to the items,
// all in one transaction. The window turns its boxes and grids into an
// OrderDocument and shows the result; the save itself knows no window.
#include <string>
#include <vector>

#include "rules/DocumentLines.h"
#include "rules/DocumentNumbers.h"
#include "rules/KeptLines.h"

namespace sql {
class Connection;
}

namespace rules::orders {

// The series of order numbers: PoMaster per SupplierID and Types.
const rules::documents::NumberSeries& OrderSeries();

// An order as the window holds it.
struct OrderDocument {
    int type = 1;
    std::string proposedNumber;  // the number box's text, trimmed
    bool ownDocument = false;    // the number is the order this window opened or saved
    // That order as the window read it when it opened or saved it: the save
    // refuses when another computer changed or deleted it since.
    rules::records::Snapshot stored;
    long long supplier = 0;
    std::string supplierName;  // as the Supplier box showed it
    QDate date;                // the order date
    // Who saves and when, for the item changes of the lines.
    rules::documents::ItemChangeContext who;
    std::string remarks, termName, payMode, status, branchName;  // trimmed
    double payDays = 0;
    // The totals row under the grid: the lines' total, the grand total and
    // the discount as shown, the bill's pages, book and number.
    double total = 0, grandTotal = 0, discount = 0, billPages = 0, bookNo = 0;
    std::string billNo;  // trimmed
    std::vector<rules::documents::DocumentLine> lines;
    // Saved lines of the opened order that the grid cannot show; written
    // back as stored when the save replaces that order.
    rules::documents::KeptLines kept;
};

struct OrderSaveResult {
    rules::documents::SaveNumber number;
    // The saved document as this save left it, for the window's next save.
    rules::records::Snapshot stored;
    rules::documents::SaveNotes notes;
    bool keptWritten = false;  // the kept lines were written back
};

// Why the order cannot be saved: "Information Missing" for an order with no
// number, no supplier or no line (the save would write number 0 or supplier
// 0); the administrator's refusal for a cost change by anyone else. Empty
// when it can.
std::string RefusalOf(const OrderDocument& d);

// Saves the order in one transaction: takes its number (the next free one
// when another order holds the proposed one), marks the saved version as the
// previous one (keeping its received mark, so a received order stays
// received), writes the lines with their item changes, the kept lines and
// the header, whose totals count the kept lines too. The window's own order
// that another computer changed or deleted since the window read it is not
// written (rules::records::RecordChanged). An error rolls everything back
// and reaches the caller.
OrderSaveResult Save(sql::Connection& c, const OrderDocument& d);

}  // namespace rules::orders
