/*
 * Rebuilds the stock ledger's sale and goods-received rows, either for the days recorded in
 * BillDate or for one month, and lists the months whose ledger sums disagree with their source
 * tables. PostStock and RebuildSaleMonth first take the posting lock, then run the StockLedger
 * rebuild routines over a LedgerDays set inside one transaction. NoteEmptyValues then adds notes
 * about source lines whose empty values counted as 0. RebuildSaleMonth first moves pack bill lines
 * onto their base item, so the rebuilt sale rows count base items. Each month check sums three
 * queries per year and month, rounds the sums, and keeps the months whose difference E exceeds
 * kMonthCheckLimit.
 */
#include "rules/StockRebuild.h"

#include <cmath>
#include <map>
#include <utility>

#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/PostingLock.h"
#include "rules/StockLedger.h"

namespace rules::stock {

namespace {

// Appended after a where condition to leave out the dot departments' barcodes; its leading " and"
// needs a condition before it.
const char* const kNotDotDepartment = " and BarCode not in (select barcode from DotDepartment)";

std::string WholeText(long long v) {
    return std::to_string(v);
}

std::string Num(double v) {
    return sql::FormatNumber(v);
}

// The source lines of the rebuilt days whose empty quantities or values
// count as 0, one note per day (or note) and barcode.
void NoteEmptyValues(sql::Connection& c, const rules::stock::LedgerDays& days, bool sales,
                     bool goodsReceived, std::vector<std::string>& notes) {
    if (sales) {
        // Each group of day and barcode gives one note, so three such lines of one item on one day
        // give one note that says 3.
        sql::Recordset rs = c.Execute(
            "select BillDate, BarCode, count(*) as n from BillDetail where Types >= 0 and " +
            days.Condition("BillDate") + kNotDotDepartment +
            " and (Qty is null or gTotal is null) group by BillDate, BarCode order by BillDate, "
            "BarCode");
        for (; !rs.Eof(); rs.MoveNext())
            notes.push_back("Bill lines of " + core::ScreenDate(core::StoredDate(rs["BillDate"])) +
                            ", item " + rs.Text("BarCode") + ": " + rs.Text("n") +
                            " with an empty quantity or price, counted as 0.");
    }
    if (goodsReceived) {
        // Goods-received lines (types=1) are grouped by GrnNo and barcode when any of their four
        // quantity or total columns is null.
        sql::Recordset rs = c.Execute(
            "select GrnNo, BarCode, count(*) as n from PurchaseDetail where types=1 and " +
            days.Condition("GrnDate") +
            " and (AcceptQty is null or FreeQty is null or wQty is null or DNetTotal is null) "
            "group by GrnNo, BarCode order by GrnNo, BarCode");
        for (; !rs.Eof(); rs.MoveNext())
            notes.push_back("Goods received " + rs.Text("GrnNo") + ", item " + rs.Text("BarCode") +
                            ": " + rs.Text("n") +
                            " line(s) with an empty quantity or net total, counted as 0.");
    }
}

// Turns the month's pack bill lines into lines of their base item: one
// statement per pack item, over every line of the item in the month that is
// not converted yet (several counters' lines alike).
long long ConvertPackBillLines(sql::Connection& c, const rules::stock::LedgerDays& month,
                               std::vector<std::string>& notes) {
    const std::string on = month.Condition("BillDate");
    // isnull makes a null ItemCode count as not converted; without it the comparison with null
    // would drop the line from both the item list and the update.
    const std::string unconverted =
        " and isnull(ItemCode,'') <> '" + std::string(core::kMarkConvertedLine) + "'";
    // Only pack items that still have unconverted bill lines in the month are read, so a second
    // run finds none and changes nothing.
    sql::Recordset items = c.Execute(
        "select BARCODE, Description from ITEMS where ItemCode='" + std::string(core::kMarkPack) +
        "' and BARCODE in (select BarCode from BillDetail where " + on + unconverted +
        ") and BARCODE not in (select barcode from DotDepartment) order by BARCODE");
    long long lines = 0;
    for (; !items.Eof(); items.MoveNext()) {
        const long long barcode = items["BARCODE"].AsInteger();
        const std::string description =
            items.IsNull("Description") ? std::string() : items.Text("Description");
        const std::optional<core::PackDescription> pack = core::PackOf(description);
        // When the description fails the pack test, a note is added and the item's lines are left
        // as pack lines.
        if (!pack) {
            notes.push_back("Item " + WholeText(barcode) + " (\"" + description +
                            "\") is marked Packing but " + core::WhyNoPack(description) +
                            ": its bill lines stay as they are.");
            continue;
        }
        const std::string n = Num(pack->divisor);
        // One update covers every unconverted line of the item in the month. Quantity is divided
        // by the divisor and price and cost are multiplied by it, so Qty × Price is kept: with n =
        // 12, Qty 24 at Price 10 becomes Qty 2 at Price 120. The same statement marks each line
        // converted.
        lines +=
            c.Execute("update BillDetail set ItemCode='" + std::string(core::kMarkConvertedLine) +
                      "', BarCode=" + WholeText(pack->baseBarcode) + ", Qty=Qty / " + n +
                      ", Price=Price * " + n + ", Cost=Cost * " + n +
                      " where BarCode=" + WholeText(barcode) + " and " + on + unconverted)
                .RecordsAffected();
    }
    // The count of bill lines rewritten, summed over all converted items.
    return lines;
}

// The sum per month of one query whose first two columns are the year and
// the month; rounded to whole units.
using MonthSums = std::map<std::pair<long long, long long>, double>;
// Column 0 is the year, 1 the month, 2 the sum. Rows with a null year or month are skipped, and a
// null sum counts as 0.
MonthSums SumsByMonth(sql::Connection& c, const std::string& query) {
    MonthSums out;
    for (sql::Recordset rs = c.Execute(query); !rs.Eof(); rs.MoveNext()) {
        if (rs.Field(0).IsNull() || rs.Field(1).IsNull()) continue;
        out[{rs.Field(0).AsInteger(), rs.Field(1).AsInteger()}] =
            rs.Field(2).IsNull() ? 0 : rs.Field(2).Number();
    }
    return out;
}

double Rounded(const MonthSums& sums, std::pair<long long, long long> key) {
    const auto it = sums.find(key);
    // A month absent from the sums counts as 0. Otherwise the sum is rounded half to even, so
    // 1234.5 gives 1234 and 1235.5 gives 1236.
    return it == sums.end() ? 0 : sql::RoundHalfEven(it->second, 0);
}

std::vector<MonthCheckRow> MonthCheck(sql::Connection& c, const std::string& monthsQuery,
                                      const std::string& aQuery, const std::string& bQuery,
                                      const std::string& cQuery, bool sales) {
    // Each sum query runs once, before the month list is walked; each listed month only looks its
    // key up.
    const MonthSums as = SumsByMonth(c, aQuery);
    const MonthSums bs = SumsByMonth(c, bQuery);
    const MonthSums cs = SumsByMonth(c, cQuery);
    std::vector<MonthCheckRow> out;
    for (sql::Recordset rs = c.Execute(monthsQuery); !rs.Eof(); rs.MoveNext()) {
        // Rows with a null month text, or one shorter than six characters, are not checked.
        if (rs.Field(0).IsNull()) continue;
        const std::string text = rs.Field(0).Text();
        // The month text is the year's digits and the month's two.
        if (text.size() < 6) continue;
        // The last two characters are the month and the rest is the year, so "201107" gives the
        // key (2011, 7), the same key SumsByMonth builds from year() and month().
        const std::pair<long long, long long> key{
            static_cast<long long>(sql::LeadingNumber(text.substr(0, text.size() - 2))),
            static_cast<long long>(sql::LeadingNumber(text.substr(text.size() - 2)))};
        MonthCheckRow row;
        row.a = Rounded(as, key);
        row.b = Rounded(bs, key);
        row.c = Rounded(cs, key);
        // Sales add C, purchases subtract it; e.g. B 10000 with C −9400 gives E = 600 for sales,
        // which is listed.
        row.e = std::fabs(sql::RoundHalfEven(sales ? row.b + row.c : row.b - row.c, 0));
        row.month = text;
        // Only a difference above the limit is listed, so E of exactly 500 is not.
        if (row.e > kMonthCheckLimit) out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

// Empty text, or text of blanks and tabs only.
bool MonthTextBlank(std::string_view text) {
    return sql::TrimBlanksAndTabsView(text).empty();
}

std::optional<YearMonth> ReadMonthText(std::string_view text) {
    // Only exactly six digits pass: "2011-7" and "20117" are refused.
    if (text.size() != 6) return std::nullopt;
    for (char ch : text)
        if (ch < '0' || ch > '9') return std::nullopt;
    YearMonth m;
    m.year = std::stoi(std::string(text.substr(0, 4)));
    m.month = std::stoi(std::string(text.substr(4, 2)));
    // The dates the database keeps begin in 1753.
    if (m.year < 1753 || m.month < 1 || m.month > 12) return std::nullopt;
    return m;
}

std::string MonthTextRefusal(std::string_view text) {
    // Blank text and a readable month both give "", so a caller must also test MonthTextBlank to
    // tell doing nothing from rebuilding.
    if (MonthTextBlank(text) || ReadMonthText(text)) return "";
    return "Month: write the year and the month as six digits, YYYYMM (for example 201107); \"" +
           std::string(text) + "\" is no month.";
}

StockRebuild PostStock(sql::Connection& c, std::string_view station) {
    StockRebuild out;
    // The lock is declared before the transaction, so it is released after the transaction has
    // committed or been abandoned.
    const rules::day_closing::PostingLock lock(c, station, "Post Stock");
    if (!lock.Held()) {
        out.busy = lock.Refusal("rebuilt", "Post Stock");
        return out;
    }
    // The dates are read before the transaction opens. An invalid stored date is not kept, so it
    // is neither deleted nor rebuilt.
    for (sql::Recordset rs = c.Execute("select distinct SaleDate from BillDate order by SaleDate");
         !rs.Eof(); rs.MoveNext()) {
        const QDate day = core::StoredDate(rs.Field(0));
        if (day.isValid()) out.days.push_back(day);
    }
    // When no valid date is found, nothing is deleted or rebuilt and every count stays 0.
    if (out.days.empty()) return out;
    const rules::stock::LedgerDays days = rules::stock::LedgerDays::Days(out.days);
    // The BillDate deletion, both rebuilds and the reads for the notes share this transaction, so
    // the dates leave BillDate only together with their rebuilt rows.
    sql::Transaction t(c);
    // Only the dates read above go: a Post elsewhere records its dates
    // again, and those stay for the next run.
    c.Execute("delete from BillDate where " + days.Condition("SaleDate"));
    out.saleRows = rules::stock::RebuildSales(c, days);
    out.goodsReceivedRows = rules::stock::RebuildGoodsReceived(c, days);
    NoteEmptyValues(c, days, true, true, out.notes);
    t.Commit();
    return out;
}

// No posting lock is taken here, unlike the sale rebuilds: this function writes neither BillDate
// nor bill lines itself.
StockRebuild RebuildPurchaseMonth(sql::Connection& c, YearMonth month) {
    StockRebuild out;
    const rules::stock::LedgerDays days = rules::stock::LedgerDays::Month(month.year, month.month);
    sql::Transaction t(c);
    out.goodsReceivedRows = rules::stock::RebuildGoodsReceived(c, days);
    NoteEmptyValues(c, days, false, true, out.notes);
    t.Commit();
    return out;
}

StockRebuild RebuildSaleMonth(sql::Connection& c, YearMonth month, std::string_view station) {
    StockRebuild out;
    // A station that cannot take the lock gets only the busy text; nothing is converted or
    // rebuilt.
    const rules::day_closing::PostingLock lock(c, station, "Sale (the month's stock rebuild)");
    if (!lock.Held()) {
        out.busy = lock.Refusal("rebuilt", "Sale");
        return out;
    }
    const rules::stock::LedgerDays days = rules::stock::LedgerDays::Month(month.year, month.month);
    sql::Transaction t(c);
    // Packs are converted before RebuildSales, so the rebuilt rows see base-item lines; both steps
    // share the transaction.
    out.packLines = ConvertPackBillLines(c, days, out.notes);
    out.saleRows = rules::stock::RebuildSales(c, days);
    NoteEmptyValues(c, days, true, false, out.notes);
    t.Commit();
    return out;
}

// The third cell is A − B taken from the already rounded values, so with A 1001 and B 999 it shows
// 2.
std::vector<std::string> MonthCheckRow::Cells() const {
    return {Num(a), Num(b), Num(a - b), Num(c), Num(e), month};
}

const std::vector<std::string>& MonthCheckColumns() {
    // Built on the first call and shared afterwards; the order matches Cells.
    static const std::vector<std::string> columns = {"Detail Sale", "Summary Sale", "Differance",
                                                     "Stock Sale",  "Difference",   "Date"};
    return columns;
}

std::vector<MonthCheckRow> SaleMonthCheck(sql::Connection& c) {
    // The sums group by the calendar year and month of BillDate, which is the key MonthCheck reads
    // out of each month text.
    const std::string ym = "year(BillDate), month(BillDate)";
    return MonthCheck(
        c,
        "SELECT DISTINCT CAST(YEAR(BillDate) AS varchar(5)) + RIGHT('0' + CAST(MONTH(BillDate) "
        "AS varchar(5)), 2) AS SaleDate FROM  BillDetail ORDER BY SaleDate",
        "select " + ym + ", sum(gTotal) from BillDetail where types>=0" + kNotDotDepartment +
            " group by " + ym,
        // the net of the month's lines, 0 when their quantities cancel out
        "select " + ym + ", SUM(gTotal) from BillDetail where Types in (0,1,2,3,4,5,6)" +
            kNotDotDepartment + " group by " + ym + " HAVING round(SUM(Qty), 3) <> 0",
        "select year(sDate), month(sDate), sum(sqty*avgSale) from StockDetail where types=7" +
            std::string(kNotDotDepartment) + " group by year(sDate), month(sDate)",
        true);
}

// Passes false, so E = |B − C|. The months come from GrnStock, not from the goods-received lines.
std::vector<MonthCheckRow> PurchaseMonthCheck(sql::Connection& c) {
    return MonthCheck(
        c,
        "SELECT DISTINCT CAST(YEAR(sDate) AS varchar(5)) + RIGHT('0' + CAST(MONTH(sDate) AS "
        "varchar(5)), 2) AS SaleDate FROM  GrnStock where types=1 ORDER BY SaleDate",
        "select year(GrnDate), month(GrnDate), sum(dNetTotal) from PurchaseReport where types=1" +
            std::string(kNotDotDepartment) + " group by year(GrnDate), month(GrnDate)",
        "select year(sDate), month(sDate), SUM(fqty*AvgPurchase) from GrnStock where Types=1" +
            std::string(kNotDotDepartment) + " group by year(sDate), month(sDate)",
        // The ledger keeps a receipt's floor part in fqty and its warehouse
        // part in wqty: their sum is the whole quantity that B counts.
        "select year(sDate), month(sDate), sum((fqty + isnull(wqty, 0))*avgPurchase) from "
        "StockDetail where types=1" +
            std::string(kNotDotDepartment) + " group by year(sDate), month(sDate)",
        false);
}

}  // namespace rules::stock
