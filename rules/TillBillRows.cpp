/*
 * Reads a counter's bill rows and bill line rows from a row stream into TillBill and TillLine
 * values. The required columns are looked up by name before any row is read, and a missing one
 * throws DbError. Each numeric field goes through Number, which accepts numbers or text that
 * begins with one and otherwise stores 0. Number also records the first bad value in the row's bad
 * text, so a malformed row is marked without stopping the read. Lines are grouped in a map under
 * their bill's key.
 */
#include "rules/TillBillRows.h"

#include <cmath>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Trim.h"

namespace rules::day_closing {

namespace {

// The column's index; a till whose rows lack it cannot be transferred.
int Need(const sql::RowStream& rows, std::string_view name) {
    // A negative index means the stream has no column of that name.
    const int i = rows.FieldIndex(name);
    if (i < 0)
        throw sql::DbError("the counter's bill rows have no column " + std::string(name) +
                           " (upgrade the counter's database with Press IT)");
    return i;
}

// Accepts optional blanks or tabs, then at most one sign, then a digit, or a point followed by a
// digit: " -5", "+.5" and "3x" pass, while ".", "-" and "" fail.
bool BeginsWithNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    if (i < t.size() && t[i] >= '0' && t[i] <= '9') return true;
    // The i + 1 test keeps the read of t[i + 1] inside the text.
    return i + 1 < t.size() && t[i] == '.' && t[i + 1] >= '0' && t[i + 1] <= '9';
}

// Reads a numeric column into `out`; a value that reads as no number is
// named in `bad` (the first one only).
void Number(const sql::Value& v, const char* column, double& out, std::string& bad) {
    // On failure the field becomes 0, and the row is still read.
    if (ReadsAsNumber(v, out)) return;
    out = 0;
    // The same bad string serves every column of a row, so only the row's first problem is named.
    if (!bad.empty()) return;
    bad = std::string(column) + (v.IsNull() ? " is empty" : " holds \"" + v.Text() + "\"");
}

// Rounds half away from zero: 2.5 gives 3 and −2.5 gives −3.
std::int64_t WholeNumber(double v) {
    return std::llround(v);
}

}  // namespace

// A null is never a number; a numeric value is taken as it is.
bool ReadsAsNumber(const sql::Value& v, double& out) {
    if (v.IsNull()) return false;
    if (v.IsNumber()) {
        out = v.Number();
        return true;
    }
    const std::string t = v.Text();
    // Text must begin with a number as BeginsWithNumber defines it; the rest of the text is
    // ignored.
    if (!BeginsWithNumber(t)) return false;
    out = sql::LeadingNumber(t);
    return true;
}

// Whole values below 9e15 in size bind as 64-bit integers, so 3.0 is bound as 3, and 9e15 lies
// below 2^53, where every whole double is exact. A fractional or larger value stays a double.
sql::Value Bound(double v) {
    if (std::floor(v) == v && std::fabs(v) < 9.0e15)
        return sql::Value(static_cast<std::int64_t>(v));
    return sql::Value(v);
}

// For example, bill 12 of type 0 gives "bill 12 (type 0)".
std::string BillName(std::int64_t billNo, std::int64_t types) {
    return "bill " + std::to_string(billNo) + " (type " + std::to_string(types) + ")";
}

std::vector<TillBill> ReadBills(sql::RowStream& rows) {
    // Post is looked up without Need, so a till without that column is still read and post keeps
    // its default.
    const int cBillNo = Need(rows, "BillNo"), cDate = Need(rows, "BillDate"),
              cTime = Need(rows, "BillTime"), cUser = Need(rows, "UserName"),
              cCounter = Need(rows, "CounterID"), cShiftName = Need(rows, "ShiftName"),
              cTotal = Need(rows, "Total"), cCash = Need(rows, "Cash"), cLess = Need(rows, "Less"),
              cTypes = Need(rows, "Types"), cUserId = Need(rows, "UserID"),
              cShift = Need(rows, "ShiftID"), cCard = Need(rows, "CardNo"),
              cPost = rows.FieldIndex("Post");
    std::vector<TillBill> out;
    while (rows.Next()) {
        TillBill b;
        double n = 0, c = 0, t = 0;
        Number(rows.Field(cBillNo), "BillNo", n, b.bad);
        Number(rows.Field(cCounter), "CounterID", c, b.bad);
        Number(rows.Field(cTypes), "Types", t, b.bad);
        b.billNo = WholeNumber(n);
        b.counterId = WholeNumber(c);
        b.types = WholeNumber(t);
        b.billDate = core::StoredDate(rows.Field(cDate));
        // A date that cannot be read is reported only when no number failed earlier in the row.
        if (!b.billDate.isValid() && b.bad.empty()) b.bad = "BillDate holds no date";
        b.billTime = rows.Field(cTime);
        b.userName = sql::TrimBlanks(rows.Field(cUser).Text());
        b.shiftName = sql::TrimBlanks(rows.Field(cShiftName).Text());
        b.cardNo = rows.Field(cCard).Text();
        Number(rows.Field(cTotal), "Total", b.total, b.bad);
        Number(rows.Field(cCash), "Cash", b.cash, b.bad);
        Number(rows.Field(cLess), "Less", b.less, b.bad);
        Number(rows.Field(cUserId), "UserID", b.userId, b.bad);
        Number(rows.Field(cShift), "ShiftID", b.shiftId, b.bad);
        // Post is read as a number only, without the checks the other fields get.
        if (cPost >= 0) b.post = static_cast<int>(rows.Field(cPost).Number());
        out.push_back(std::move(b));
    }
    return out;
}

std::map<BillKey, std::vector<TillLine>> ReadLines(sql::RowStream& rows, bool withItem) {
    const int cBillNo = Need(rows, "BillNo"), cCounter = Need(rows, "CounterID"),
              cTypes = Need(rows, "Types"), cBarCode = Need(rows, "BarCode"),
              cQty = Need(rows, "Qty"), cPrice = Need(rows, "Price"), cCost = Need(rows, "Cost"),
              cItemCode = Need(rows, "ItemCode"), cUserId = Need(rows, "UserID"),
              cShift = Need(rows, "ShiftID"), cCPrice = Need(rows, "CPrice"),
              cDiscount = Need(rows, "iDiscount");
    // SaleID, Free and LongDescription are required only when withItem is set; otherwise their
    // indices stay −1 and those fields are never read.
    const int cSale = withItem ? Need(rows, "SaleID") : -1;
    const int cFree = withItem ? Need(rows, "Free") : -1;
    const int cDescription = withItem ? Need(rows, "LongDescription") : -1;
    std::map<BillKey, std::vector<TillLine>> out;
    while (rows.Next()) {
        TillLine l;
        double n = 0, c = 0, t = 0;
        Number(rows.Field(cBillNo), "BillNo", n, l.bad);
        Number(rows.Field(cCounter), "CounterID", c, l.bad);
        Number(rows.Field(cTypes), "Types", t, l.bad);
        l.billNo = WholeNumber(n);
        l.counterId = WholeNumber(c);
        l.types = WholeNumber(t);
        Number(rows.Field(cBarCode), "BarCode", l.barCode, l.bad);
        Number(rows.Field(cQty), "Qty", l.qty, l.bad);
        Number(rows.Field(cPrice), "Price", l.price, l.bad);
        Number(rows.Field(cCost), "Cost", l.cost, l.bad);
        Number(rows.Field(cUserId), "UserID", l.userId, l.bad);
        Number(rows.Field(cShift), "ShiftID", l.shiftId, l.bad);
        // ItemCode holds a mark ("--", ".", "Packing"): the number it reads
        // as, 0 for a mark.
        l.itemCode = sql::FormatNumber(sql::LeadingNumber(rows.Field(cItemCode).Text()));
        l.cPrice = rows.Field(cCPrice);
        l.iDiscount = rows.Field(cDiscount);
        if (withItem) {
            l.saleId = sql::TrimBlanks(rows.Field(cSale).Text());
            l.free = sql::TrimBlanks(rows.Field(cFree).Text());
            l.longDescription = rows.Field(cDescription).Text();
        }
        // Lines are grouped under their bill's key, in key order; each bill's vector keeps the
        // order of the stream.
        out[l.Key()].push_back(std::move(l));
    }
    return out;
}

}  // namespace rules::day_closing
