#pragma once
// The printed document of the order and floor windows: the report design
// "PoReport", which takes the rows of the view PoReport (a document's lines
// with its header and supplier) and the texts ShopName, ShopAddress,
// ShopPhone, PoNo (the printed number, left empty by the floor window) and
// Errors (the results of the document check).
//
// Every printed document ends with its totals as they were saved, not as its
// printed lines add up: the text objects DocDate (its date, in the report
// header), DocTotal, DocDiscount, DocTax, DocDeduction and DocNet (in the
// report footer), so that every amount the net is made of is printed.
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

// Adds the texts of the saved totals to a document's design.
void DocumentTotalsTexts(report::Design& d);

// A document's header as saved: its date, the total of its lines, its
// discount, the sales tax on what is left (a percent), a fixed deduction
// after it, and its net (the saved net where the header keeps one).
struct SavedTotals {
    sql::Value date;
    double total = 0, discount = 0;
    double taxPercent = 0, deduction = 0;
    // (total - discount) plus its tax less the deduction when the header
    // keeps none
    std::optional<double> net;
};

// The texts of the objects: "Date: 09/03/2026", "Total: 34,200.00",
// "Less 5 %: 1,710.00" (none without a discount), "Sales Tax 5 %: 1,624.50"
// (none without a tax), "Deduction: 2.50" (none without one), "Net:
// 32,490.00".
report::TextValues DocumentTotals(const SavedTotals& t);

// The saved header of an order or floor document (PoMaster), by type and
// number; nothing when none is saved. Where the header keeps no total (the
// floor's), the total is the sum of the Total of its printed lines.
std::optional<SavedTotals> OrderTotals(sql::Connection& c, int type, long long number,
                                       const sql::Recordset& lines);

}  // namespace core
