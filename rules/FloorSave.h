#pragma once
// Saving a floor document: its lines and header replace the saved version of
// its number and type, the chosen price or cost changes go to the items, and
// its quantities are posted to the stock ledger, all in one transaction.
#include <string>
#include <vector>

#include "rules/DocumentLines.h"
#include "rules/DocumentNumbers.h"
#include "rules/DocumentTypes.h"
#include "rules/KeptLines.h"

namespace sql {
class Connection;
}

namespace rules::floor {

// The document types of PoMaster / PODetail that a floor window uses.
using rules::documents::order::kDamageOnFloor;
using rules::documents::order::kPreviousVersion;
using rules::documents::order::kSaleToFloor;

// The series of floor document numbers: PoMaster per SupplierID and Types.
const rules::documents::NumberSeries& FloorSeries();

// One grid line as the save writes it (a line with a barcode): the order
// window's line too.
using FloorLine = rules::documents::DocumentLine;

// A floor document as the window holds it.
struct FloorDocument {
    int type = kSaleToFloor;
    std::string proposedNumber;  // the number box's text, trimmed
    bool ownDocument = false;    // the number is the document this window opened or saved
    // That document as the window read it when it opened or saved it: the
    // save refuses when another computer changed or deleted it since.
    rules::records::Snapshot stored;
    long long supplier = 0;
    std::string supplierName;  // as the Supplier box showed it
    QDate date;                // the document date
    QDate today;               // the day of the save
    std::string user;          // the logged-on user, trimmed
    // Whether the user may change item costs (change codes 2 and 3); a save
    // by anyone else with such a line is refused as a whole.
    bool administrator = false;
    std::string remarks, termName, payMode, status, branchName;  // trimmed
    double discount = 0, payDays = 0, bookNo = 0;
    std::vector<FloorLine> lines;
    // Saved lines of the opened document that the grid cannot show; written
    // back as stored when the save replaces that document.
    rules::documents::KeptLines kept;
};

struct FloorSaveResult {
    rules::documents::SaveNumber number;
    // The saved document as this save left it, for the window's next save.
    rules::records::Snapshot stored;
    rules::documents::SaveNotes notes;
    int keptWritten = 0;  // kept lines written back
};

// Why a document cannot be saved ("Information Missing" for a document with
// no supplier or no number; the administrator's refusal for a cost change by
// anyone else); empty when it can. A document without lines is saved: that
// is how all lines of a saved document are removed.
std::string RefusalOf(const FloorDocument& d);

// Saves the document in one transaction: marks the saved version of the
// number and type as the previous one, writes the lines (with their item
// changes), the header and the ledger rows, and removes the previous
// version. The window's own document that another computer changed or
// deleted since the window read it is not written
// (rules::records::RecordChanged). An error rolls everything back and
// reaches the caller.
FloorSaveResult Save(sql::Connection& c, const FloorDocument& d);

// The "P" text of a line: "(" pack "x" cartons "+" units ")+" free quantity.
using rules::documents::PackText;

}  // namespace rules::floor
