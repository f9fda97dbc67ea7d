#pragma once
// The printed document of the order and floor windows: the report design
// "PoReport", which takes the rows of the view PoReport (a document's lines
// with its header and supplier) and the texts ShopName, ShopAddress,
// ShopPhone, PoNo (the printed number, left empty by the floor window) and
// Errors (the results of the document check).
//
// Every printed document ends with its totals as they were saved, not as its
// printed lines add up: the text objects DocDate (its date, in the report
// header), DocTotal, DocDiscount and DocNet (in the report footer).
#include <optional>
#include <string>

#include "core/ShowReport.h"
#include "core/sql/Value.h"

namespace report {
class Design;
class Reports;
}  // namespace report
namespace sql {
class Connection;
class Recordset;
}  // namespace sql

namespace core {

// Declares "PoReport" into the program's reports.
void DeclareDocumentDesigns(report::Reports& reports);

// Adds the four texts of the saved totals to a document's design.
void DocumentTotalsTexts(report::Design& d);

// A document's header as saved: its date, the total of its lines, its
// discount and its net (the saved net where the header keeps one).
struct SavedTotals {
    sql::Value date;
    double total = 0, discount = 0;
    std::optional<double> net;  // total - discount when the header keeps none
};

// The texts of the four objects: "Date: 09/03/2026", "Total: 34,200.00",
// "Less 5 %: 1,710.00" (none without a discount), "Net: 32,490.00".
report::TextValues DocumentTotals(const SavedTotals& t);

// The saved header of an order or floor document (PoMaster), by type and
// number; nothing when none is saved. Where the header keeps no total (the
// floor's), the total is the sum of the Total of its printed lines.
std::optional<SavedTotals> OrderTotals(sql::Connection& c, int type, long long number,
                                       const sql::Recordset& lines);

}  // namespace core
