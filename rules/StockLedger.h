#pragma once
// The stock ledger StockDetail: one row per item and posting, holding signed
// changes of the item's stock in the warehouse (wQty), on the sales floor
// (fQty), in damaged stock (dQty) and lost to theft (tQty). A posting is
// identified by its stock type and the posted document's number (SrNo).
//
// Every writer of the ledger goes through here. A posting deletes its own rows
// and inserts them again in one transaction (a savepoint inside the caller's
// transaction, which is where a document save calls it), so a document posted
// twice leaves one set of rows, and a failure leaves the rows it found.
// Errors of the database reach the caller (sql::DbError).
#include <string>
#include <string_view>
#include <vector>

#include "rules/DocumentTypes.h"

class QDate;

namespace sql {
class Connection;
}

namespace rules::stock {

// The stock types of the ledger's Types column.
using rules::documents::stock::kDamageOnFloor;
using rules::documents::stock::kGoodsReceived;
using rules::documents::stock::kSale;
using rules::documents::stock::kSaleToFloor;

// The rows of one posting: its stock type and the document number in SrNo.
struct Posting {
    int type = 0;
    long long number = 0;
};

// Removes the rows of one posting; returns how many went.
long long DeletePosting(sql::Connection& c, Posting p);

// Replaces the type-1 rows of goods-received note `grnNo` from the note's
// live lines (PurchaseDetail of type 1): one row per line date and barcode,
// dated `noteDate`, with wQty the
// warehouse part, fQty the rest of the accepted and free quantity, and
// AvgPurchase the net cost per unit received (free units included). A barcode
// whose accepted and free quantities sum to 0 gets no row; one received only
// free (net cost 0) is posted with AvgPurchase 0. Returns the rows written.
// A null date is refused before anything is changed.
long long PostGoodsReceived(sql::Connection& c, long long grnNo, const QDate& noteDate);

// A received line's floor part as the posting above splits it: what is
// accepted and free, less the warehouse's part. What the windows show as a
// line's floor quantity before it is saved.
inline double FloorPart(double accepted, double free, double warehouse) {
    return accepted + free - warehouse;
}

// Replaces the rows of floor document `number` of type kSaleToFloor or
// kDamageOnFloor from its lines (PODetail of that type and number): one row
// per line date and barcode with q the sum of the lines' Qty; a sale to
// floor moves q from the warehouse to the floor (wQty -q, fQty q), damage on
// floor from the floor to damaged stock (fQty -q, dQty q). Returns the rows
// written. Any other type is refused.
long long PostFloorDocument(sql::Connection& c, int type, long long number);

// The days a day-closing rebuild covers: some listed days, or one calendar
// month. The rebuilds below select their rows by type and day, never by
// SrNo: every sale row carries SrNo 0.
struct LedgerDays {
    std::vector<QDate> days;  // used when month is 0
    int year = 0;
    int month = 0;  // 1 to 12: the whole month of `year`

    static LedgerDays Days(std::vector<QDate> days);
    static LedgerDays Month(int year, int month);
    // The condition on a date column that holds these days (a time of day
    // stored with a date counts to its day); false for no days.
    std::string Condition(std::string_view column) const;
};

// Replaces the sale rows (type 7) of the days from the bill lines: one row
// per bill date and barcode of the lines of every bill type from 0 up,
// the items of the dot departments left out, with q the sum of the lines'
// Qty and t the sum of their net totals (gTotal): SQty and fQty -q, AvgSale
// t / q. A group whose quantities add up to 0 gets no row. An empty quantity
// or net total counts as 0. Returns the rows written.
long long RebuildSales(sql::Connection& c, const LedgerDays& days);

// Replaces the goods-received rows (type 1) of the days from the view
// GrnStock (grouped as PostGoodsReceived groups a note's lines): one row per
// note, date and barcode, wQty the warehouse part and fQty the rest.
// Returns the rows written.
long long RebuildGoodsReceived(sql::Connection& c, const LedgerDays& days);

// Moves every ledger row of barcode `from`, of any type and date, to
// barcode `to` (an alias item's history onto the real item). Returns the
// rows moved.
long long MoveBarcode(sql::Connection& c, long long from, long long to);

}  // namespace rules::stock
