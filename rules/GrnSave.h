#pragma once
// Saving a stock document (a goods-received note, opening, closing or
// short/excess stock): the header into Purchase and the lines into
// PurchaseDetail under the document's number and type, replacing the earlier
// version of that number and type; for a goods-received note also the order's
// received mark, the stock ledger, the supplier's item list and the items' net
// cost. Everything is written in one transaction: all of it or nothing.
//
// The save works on a plain document (header and lines, as the window shows
// them), so that it can be run and tested without the window.
#include <QDate>
#include <string>
#include <string_view>
#include <vector>

#include "rules/DocumentLines.h"
#include "rules/DocumentNumbers.h"
#include "rules/DocumentTypes.h"
#include "rules/StoredRecord.h"

namespace sql {
class Connection;
}

namespace rules::goods_received {

// The document types of Purchase and PurchaseDetail.
namespace doctype = rules::documents::note;

// The series of note numbers: Purchase per SupplierId and Types.
const rules::documents::NumberSeries& NoteSeries();

// "01/01/1900" stands for "no expiry given": a line without an expiry is
// saved with that day, as the order's lines are.
using rules::documents::kNoExpiry;
using rules::documents::NoExpiryDate;

// One line of the entry grid: texts as the cells hold them (numbers count by
// their leading number, an empty cell as 0); the expiry as a date, read from
// its cell by the window (null: none given).
struct GrnLine {
    int row = 0;  // position in the grid from 0; the line is saved as R = row + 1
    std::string barCode, p, qty, freeQty, acceptQty, rejectQty, wQty, cost, sale, total, discount,
        itemCode;
    QDate expirey;
};

struct GrnHeader {
    int type = doctype::kGoodsReceived;
    std::string grnNo;  // the number shown
    // True when the window opened or saved this very note: a save then
    // replaces it. Otherwise a note of another window that holds the number
    // is never replaced: the save takes the next free number.
    bool ownDocument = false;
    std::string book;       // "Book No" (G)
    QDate grnDate, poDate;  // poDate may be null
    std::string poNo;
    long long supplierId = 0;
    std::string supplierName;
    std::string billNo, fileNo, remarks;
    std::string billPages;  // "Pages": the supplier's bill's pages, a whole number
    std::string discount;   // the document discount, an amount ("Less")
    std::string userName;   // stored with the note
    // The operator agreed to receive the order although another note
    // already receives it (`NoteReceivingOrder`).
    bool receiveAgain = false;
    // The saved note the window opened or saved, as it read it then
    // (StoredNote); not taken for a note the window took back with Edit,
    // which its hold keeps from anyone else. The save refuses when another
    // computer changed or deleted that note since.
    rules::records::Snapshot stored;
};

struct GrnDocument {
    GrnHeader header;
    std::vector<GrnLine> lines;
};

// The totals the save recounts from the lines first: Total the sum of the
// line totals of rows with a barcode (rounded to 2), Pdisc the discount as a
// percent of it, NetTotal = Total - Discount.
struct GrnTotals {
    double total = 0, discount = 0, pdisc = 0, netTotal = 0;
};
GrnTotals RecountTotals(const GrnDocument& d);

// Why the document cannot be saved as it stands, or empty: no book number
// ("Enter Invoice No"), a net total of 0, no note number or no note date, a
// line with an amount or quantity but no barcode, no line with a quantity.
std::string RefusalOf(const GrnDocument& d);

// Every reason the document cannot be saved, or empty. First why a typed
// number of it cannot be stored: a cell or box whose text does not read
// whole as a number ("ten", "1,500.50"), a number above what its column
// holds, a barcode that is no whole number within the barcode column's
// range; named by the box, or the row and column of the grid (such a cell
// reads as 0, and the reasons above would blame the note instead). Every
// line with anything typed is checked, so no typed line is left out of the
// save unsaid. Then the reasons above.
std::string RefusalOf(sql::Connection& c, const GrnDocument& d);

// How a window holds the saved note whose number it shows.
enum class NoteHold {
    None,       // no saved note: the window's save writes a new one
    SavedHere,  // the window saved it itself
    TakenBack,  // the window took it back with Edit, or took up one taken back
    Opened,     // opened from the lists, to read and print
    // taken back with Edit in a window since closed, shown to a user who
    // may not finish it
    ShownTakenBack,
};

// What the messages call a document of the goods-received window's kind:
// a goods-received note is a "note", a stock taking is named by its kind
// ("opening stock document", "closing stock document", "short/excess
// document"); capitalised to start a sentence.
std::string NoteWord(int type, bool startsSentence = false);

// Why the window's save may not replace the saved note it holds, or empty:
// a saved note is changed only by an administrator who took it back with
// Edit, and a note taken back is the administrators' to finish. A note the
// window saved itself may be saved again. Names the document (by the kind
// of `type`) and the way.
std::string ChangeRefusalOf(NoteHold hold, bool administrator, int type, std::string_view number);

struct GrnSaveResult {
    // Not empty: nothing was written, because this note (a goods-received
    // note not marked receiveAgain) names an order that the note of this
    // number already receives.
    std::string receivedOn;
    std::string number;    // the number saved under
    bool moved = false;    // another note held the number shown
    long long serial = 0;  // SrNo of the header this save wrote
    double netProfit = 0;  // over the lines written
    std::string margin;    // "12.5 %"
    GrnTotals totals;
    int linesWritten = 0;
    long long ledgerRows = 0;  // goods received: the type-1 rows posted
    // Goods received: barcodes whose net cost could not be worked out (no
    // accepted or free quantity), so ITEMS.NetCost was left as it was.
    std::vector<std::string> netCostSkipped;
    // The note as this save left it, for the window's next save.
    rules::records::Snapshot stored;
};

// The live rows of Purchase and PurchaseDetail that make note `number` of
// `type`, named "Note 1000001" to the operator; not yet read.
rules::records::Snapshot StoredNote(int type, long long number);

// Another goods-received note that receives order `order`: a live one naming
// it, or one taken back by Edit and not saved again (a set-aside version with
// no live or deleted version of its number), the note numbered `except` (the
// one being saved) left out. Its number, or empty when there is none or
// `order` is 0.
std::string NoteReceivingOrder(sql::Connection& c, long long order, long long except);

// Saves the document in one transaction on `c`; `today` is the entry date.
// Every date reaches SQL through core::SqlDateValue / SqlDateLiteral.
// The caller checks RefusalOf(c, d) first; a document it
// refuses is refused here too (std::invalid_argument with the same text). A note of
// the window's own that another computer changed or deleted since the window
// read it (header.stored) is not written (rules::records::RecordChanged). A failure of any
// statement rolls everything back and reaches the caller as sql::DbError.
GrnSaveResult Save(sql::Connection& c, const GrnDocument& d, const QDate& today);

// The text told after a save about items whose net cost was left unchanged;
// empty when there are none.
std::string NetCostNote(const GrnSaveResult& r);

}  // namespace rules::goods_received
