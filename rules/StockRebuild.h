#pragma once

// The day closing's stock tools: the rebuild of the stock ledger's sale
// and goods-received rows from the posted bills and the goods received
// (the dates that Post recorded in BillDate, or one month), and the month
// checks that list the months whose ledger disagrees with its sources.
// Each rebuild runs in one transaction: it lands whole or leaves the ledger,
// the bills and BillDate as they were. Running one twice leaves what running
// it once left.

#include <QDate>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sql {
class Connection;
}

namespace rules::stock {

// A month as the stock tools take it: the text YYYYMM.
struct YearMonth {
    int year = 0;
    int month = 0;
};

// The month a month text names: exactly six digits, the year (1753 to 9999)
// and then the month (01 to 12); nothing for any other text.
std::optional<YearMonth> ReadMonthText(std::string_view text);
// Why a month text cannot be rebuilt ("" when it can, or when it is blank:
// a blank month does nothing).
std::string MonthTextRefusal(std::string_view text);
// Whether a month text is blank (nothing is rebuilt then).
bool MonthTextBlank(std::string_view text);

// What a rebuild did.
struct StockRebuild {
    // Another computer holds the posting lock (rules/PostingLock.h): nothing
    // was rebuilt, and this says who holds it.
    std::string busy;
    std::vector<QDate> days;          // Post Stock: the dates it rebuilt and took off BillDate
    long long saleRows = 0;           // sale rows written
    long long goodsReceivedRows = 0;  // goods-received rows written
    long long packLines = 0;          // Sale: pack bill lines turned into base-item lines
    // What the operator should know: source lines whose empty quantities or
    // values counted as 0, pack lines left unconverted and why.
    std::vector<std::string> notes;
};

// Post Stock: the sale and goods-received rows of every date in BillDate.
// The dates are read first; then, in one transaction, exactly those dates
// are taken off BillDate and their rows rebuilt. A date that a Post on
// another station records meanwhile stays in BillDate for the next run.
// It holds the posting lock, for `station` (core::LockHolderText): it takes
// days off BillDate, which Post writes.
StockRebuild PostStock(sql::Connection& c, std::string_view station);

// Purchase: the goods-received rows of one month, from GrnStock.
StockRebuild RebuildPurchaseMonth(sql::Connection& c, YearMonth month);

// Sale: the month's pack bill lines first become lines of their base item
// (item marked 'Packing' whose description passes the pack test: barcode
// the base, Qty / n, Price and Cost x n, ItemCode 'NotPacking'; a line
// already converted is not converted again; the dot departments' lines are
// left alone), then the month's sale rows are rebuilt. One transaction,
// holding the posting lock as PostStock does: it rewrites bill lines.
StockRebuild RebuildSaleMonth(sql::Connection& c, YearMonth month, std::string_view station);

// One listed month of a month check. A, B and C are the month's sums
// rounded to whole units (half to even); A - B is taken from the rounded
// values; E the size of B + C (sales) or B - C (purchases).
struct MonthCheckRow {
    double a = 0, b = 0, c = 0, e = 0;
    std::string month;  // YYYYMM
    // The six cells in the order of the check list's columns.
    std::vector<std::string> Cells() const;
};

// The check list's columns: names (the last one, "Date", is read by name).
const std::vector<std::string>& MonthCheckColumns();

// A month is listed when E is more than this.
inline constexpr double kMonthCheckLimit = 500;

// The sale check, over the months that occur in BillDetail: A the net bill
// total of the lines of types 0 and up, B that of types 0 to 6 (0 when
// their quantities add up to 0), C the ledger's sale value (negative);
// E = |B + C|. The dot departments' items are left out of every sum.
std::vector<MonthCheckRow> SaleMonthCheck(sql::Connection& c);
// The purchase check, over the months of GrnStock's goods received: A the
// goods-received lines' net total, B quantity x average cost over GrnStock,
// C the ledger's purchase value; E = |B - C|.
std::vector<MonthCheckRow> PurchaseMonthCheck(sql::Connection& c);

}  // namespace rules::stock
