#pragma once
// The printed stock document: the report design PurchaseReport over the
// note's lines (the view of the same name), with seven texts set by the print.
#include <functional>
#include <string>

#include "core/ShowReport.h"

namespace core {
struct Session;
}
namespace report {
class Reports;
}
namespace sql {
class Recordset;
}

namespace goods_received {

// Declares the design PurchaseReport. Its text objects: GrnNo, PoNo, FileNo,
// BillNo, ShopName, ShopAddress, ShopPhone.
void DeclareGoodsReceivedDesigns(report::Reports& reports);

// The rows printed: the note's lines by line number, or by barcode; with
// `duplicates` the lines of items on more than one line, by description;
// with `belowCost` every line of an item the note has at or below cost, by
// description, whatever else was asked.
std::string PrintQuery(int type, long long number, bool byBarcode, bool belowCost,
                       bool duplicates = false);

// The serial of a document number: the number without its supplier id in
// front, leading zeros dropped (note 4000012 of supplier 4 prints as 12). A
// number that does not start with the supplier's id prints whole.
std::string SerialOf(long long number, long long supplierId);

// The saved date, total, discount and net of a note, from its Purchase row,
// as the printed note shows them.
report::TextValues NoteTotals(const sql::Recordset& note);

struct PrintRequest {
    int type = 0;
    long long number = 0;
    bool byBarcode = false;      // "Barcode Print"
    bool belowCost = false;      // "Price"
    std::string fileNo, billNo;  // the boxes' texts
    bool duplicates = false;     // "Name": items entered on several lines
};

// Prints the live note of that type and number in the report window at zoom
// 95. The note's header and lines are read on a connection of their own off
// the window's thread where the database gives one, with the report
// window's bar and Cancel, else here; SqlText := the lines' query once a
// saved note is found, SharedRs := the printed lines. Returns why nothing
// was printed (no such note, no line to print) when that is known before
// it returns, else the empty text: for rows that come in later, `later` is
// told why, and no report window is left open. A failing read or design
// is told.
std::string PrintNote(core::Session& s, const PrintRequest& r,
                      std::function<void(const std::string&)> later = {});

}  // namespace goods_received
