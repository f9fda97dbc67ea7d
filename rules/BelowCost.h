#pragma once
// The below-cost purchase list of the order and floor windows: every
// goods-received line of one calendar month for the items that, in that
// month, were received at a sale price not above their cost, so that each
// such line is seen beside the item's other receipts of the month.
#include <QDate>
#include <array>
#include <string>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"

namespace sql {
class Connection;
}

namespace rules::documents {

// Departments whose lines are never listed (by department id).
inline constexpr std::array<int, 7> kBelowCostSkippedDepartments{7, 8, 10, 51, 12, 13, 27};

// Items whose lines are never listed: 27 barcodes, kept as the shop wrote
// the list, 9820 standing twice.
inline constexpr std::array<long long, 28> kBelowCostSkippedBarcodes{
    15588, 5616,  18533, 1629,  10140, 10307, 8521,  8520,  10114, 9869,
    13409, 13919, 9827,  9820,  10119, 14623, 15587, 15586, 14009, 18562,
    13500, 9820,  12770, 12150, 12149, 10911, 20369, 14254};

// Items whose description begins so do not count when the below-cost items
// are sought (the shop's department placeholder items).
inline constexpr const char* kBelowCostSkippedDescriptionStart = "Dept";

// The lines (every column of PurchaseDetailView, ordered by barcode, user
// name, date, note number and description) of the month and year of
// `documentDate`. A user name (trimmed; blank lists every user) keeps only
// the lines that user saved; an item counts as below cost whoever received
// it.
// The watch is looked at before the read (which its stop interrupts) and
// counts the lines read; the lines are read plainly, every field with its
// type, as the grid and SharedRs take them.
sql::Recordset BelowCostGrnLines(sql::Connection& c, const QDate& documentDate,
                                 const std::string& userText, const sql::RunWatch& watch = {});

// The price grid's 19 values of each line: BarCode, Description, AcceptQty,
// FreeQty, AcceptQty, R, Cost, Price, Cost x AcceptQty (two decimals, a half
// to the even neighbour), "0", total, "0", "0", Price, DepartmentName,
// Grnno, SupplierName, GrnDate as DD/MM/YYYY, UserName.
// The watch is looked at every few hundred lines.
std::vector<std::vector<std::string>> BelowCostGridRows(const sql::Recordset& lines,
                                                        const sql::RunWatch& watch = {});

}  // namespace rules::documents
