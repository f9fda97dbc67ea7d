#pragma once
// The document check that the order and floor saves share: lines at or below
// cost, barcodes on more than one line and items sharing a UAN, listed from
// the connection's own PoTesting copy of the saved document; with it the
// removal of the previous version a save left, the catalogue-wide UAN "0"
// repair and the proper-case rewrite of the document's item descriptions.
// The window's side (the pages and grids it fills) is
// windows/DocumentCheckWindow.h.
#include <string>
#include <vector>

namespace sql {
class Connection;
}

namespace rules::documents {

// One listed line: BarCode, Description, Qty, FreeQty, Qty, R, Cost, Price,
// the line's cost value, 0, Total, two fillers ("0" in the price list, empty
// in the others), Price, DepartmentName: the check grids' first 15 columns.
using CheckRow = std::vector<std::string>;

struct DocumentCheckLists {
    std::vector<CheckRow> price;      // lines sold at or below cost
    std::vector<CheckRow> duplicate;  // barcodes on more than one line
    std::vector<CheckRow> uan;        // items sharing a UAN with another item
    // A failing list ends the lists, not the check: the database's message,
    // with the lists read before it kept.
    std::string listError;
    int listsRead = 0;  // price, duplicate, uan: how many of them, in this order
};

// Items whose UAN is "0" get "-" (no UAN), over the whole catalogue.
void RepairZeroUans(sql::Connection& c);

// Checks the saved document `number` of document type `type`: removes the
// previous version (type 3) a save left of that number and lists the
// document's lines from a private PoTesting copy. A failure other than the
// lists' throws; what ran before stays done.
DocumentCheckLists RunDocumentCheck(sql::Connection& c, int type, long long number);

// The descriptions of the document's items rewritten in proper case, in one
// transaction.
void ProperCaseDocumentItems(sql::Connection& c, int type, long long number);

}  // namespace rules::documents
