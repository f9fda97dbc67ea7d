#pragma once
// Opening a saved order or floor document, and copying a purchase order's
// lines into a floor document: what the two windows read before they change
// anything, as plain values. A failing query throws before the caller has
// touched its window.
#include <QDate>
#include <optional>
#include <string>
#include <vector>

#include "rules/KeptLines.h"
#include "rules/StoredRecord.h"

namespace sql {
class Connection;
}

namespace rules::documents {

// A document's header as PoMasterView holds it; texts as stored.
struct DocumentHeader {
    bool found = false;  // false when no header row has the number and type
    long long supplierId = 0;
    std::string supplierName, status, termName, payMode, branchName, remarks;
    QDate date;  // invalid when the stored date is none
    double payDays = 0, discount = 0, grnNo = 0;
    std::string billNo, bookNo, billPages;
};

// A saved line as the line view holds it; a null number stays empty.
struct OpenedLine {
    std::optional<double> r, barcode, ctn, unit, qty, wQty, freeQty, cost, discount, oldCost, total,
        price, retail;
    std::string description;
    std::string packing;   // the item's pack size
    std::string packText;  // the line's own "(12x3+4)+1"
    std::string itemCode, department;
    QDate expiry;  // invalid for a line saved without one
};

struct OpenedDocument {
    // The document's stored rows, read before the rest: what a save or
    // delete of the window that opened it compares with.
    rules::records::Snapshot stored;
    DocumentHeader header;
    std::vector<OpenedLine> lines;  // in line order
    KeptLines kept;                 // the lines the line view leaves out
};

// The document `number` of PoMaster/PODetail's `type`: header, the lines the
// entry grid shows and the lines it cannot show.
OpenedDocument OpenDocument(sql::Connection& c, int type, long long number);

// The pack size an opened line shows: its pack text "(12x3+4)+1" up to the
// first "x", without the opening bracket.
std::string PackOfPackText(const std::string& packText);

// A purchase-order line as a floor document takes it: the order's quantity
// becomes the units to move, at the item's present cost and price.
struct CopiedLine {
    double barcode = 0, unit = 0, cost = 0, sale = 0, margin = 0, margins = 0;
    std::optional<double> r, freeQty, discount, total;
    std::string description, packing, itemCode;
};

struct CopiedOrder {
    DocumentHeader header;
    std::vector<CopiedLine> lines;
    // One text per order line left out and why ("line 3, bar code 77: no
    // value for Qty"), the lines whose item or department is gone first.
    std::vector<std::string> notCopied;
};

// The purchase order `number`'s header and lines for a floor document.
CopiedOrder CopyOrderLines(sql::Connection& c, long long number);

// What the operator is told about order lines a copy left out; empty for none.
std::string NotCopiedLinesMessage(const std::vector<std::string>& lines);

}  // namespace rules::documents
