#pragma once
// The printed document of the order and floor windows: the report design
// "PoReport", which takes the rows of the view PoReport (a document's lines
// with its header and supplier) and the texts ShopName, ShopAddress,
// ShopPhone, PoNo (the printed number, left empty by the floor window) and
// Errors (the results of the document check).
namespace report {
class Reports;
}

namespace core {

// Declares "PoReport" into the program's reports.
void DeclareDocumentDesigns(report::Reports& reports);

}  // namespace core
