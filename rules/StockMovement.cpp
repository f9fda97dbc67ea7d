#include "rules/StockMovement.h"

#include <map>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/ReportFilters.h"

namespace stock_analysis {

namespace {

// Only barcodes of the item set's source lines.
const char* const kInSet = " and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2) ";

// A sum over the lines of one row's item: `what` of `source` where `cond`.
std::string Sub(const std::string& what, const std::string& source, const std::string& cond) {
    return "(SELECT " + what + " FROM " + source + " WHERE BarCode = stockreport.BarCode " + cond +
           ")";
}

// Sets `column` := sum when the item has lines (a column without lines keeps
// its value).
void SetWhereLines(sql::Connection& c, const std::string& column, const std::string& sum,
                   const std::string& source, const std::string& cond) {
    c.Execute("update stockreport set " + column + "=" + Sub(sum, source, cond) + " where exists " +
              Sub("1", source, cond));
}

// Sets quantity and average when the quantity's sum is not 0 (a sum of 0, or
// no lines, leaves both as they were).
void SetAverageWhereNotZero(sql::Connection& c, const std::string& qtyColumn,
                            const std::string& avgColumn, const std::string& qty,
                            const std::string& amount, const std::string& source,
                            const std::string& cond) {
    const std::string sum = Sub("SUM(" + qty + ")", source, cond);
    c.Execute("update stockreport set " + qtyColumn + "=" + sum + "," + avgColumn + "=" +
              Sub("SUM(" + amount + ")/SUM(" + qty + ")", source, cond) + " where " + sum +
              " <> 0");
}

// Each row's number in the item set: the Rno of its barcode's BARS2 row read
// last.
void WriteRowNumbers(sql::Connection& c) {
    std::map<long long, sql::Value> last;
    sql::Recordset bars = c.Execute("Select * from Bars2");
    const int rno = bars.FieldIndex("Rno"), barcode = bars.FieldIndex("BarCode");
    for (const auto& row : bars.Rows()) {
        if (row[barcode].IsNull()) continue;
        const long long b = static_cast<long long>(row[barcode].Number());
        last[b] = row[rno];
    }
    // The rows are written again with their numbers in one pass: an update
    // per barcode would read the whole table each time (it has no index on
    // BarCode), and the build would grow with the square of the shop.
    const char* const columns =
        "StockDate,OpenQty,Department,BarCode,Description,PQty,PRQty,Sale,SReturn,Change,PCost,"
        "SPrice,Rno";
    const sql::Recordset rows = c.Execute(std::string("select ") + columns + " from stockreport");
    c.Execute(" delete from  stockreport ");
    const std::string insert =
        std::string("insert into stockreport (") + columns + ") values (?,?,?,?,?,?,?,?,?,?,?,?,?)";
    for (const auto& row : rows.Rows()) {
        std::vector<sql::Value> values(row.begin(), row.end());
        if (!values[3].IsNull()) {
            const auto found = last.find(static_cast<long long>(values[3].Number()));
            if (found != last.end()) values[12] = found->second;
        }
        c.Execute(insert, values);
    }
}

int RowCount(sql::Connection& c) {
    return static_cast<int>(
        c.Execute(" Select count(*) as MaxR from StockReport ").Field(0).Number());
}

// Tells the progress in `steps` even chunks of `total`: 0 at once, then a
// chunk at each Step, `total` at the last.
class ChunkProgress {
  public:
    ChunkProgress(const StockProgress& progress, int total, int steps)
        : progress_(progress), total_(total), steps_(steps) {
        if (progress_) progress_(0, total_);
    }
    void Step() {
        ++done_;
        if (progress_)
            progress_(static_cast<int>(static_cast<long long>(total_) * done_ / steps_), total_);
    }

  private:
    const StockProgress& progress_;
    int total_, steps_, done_ = 0;
};

const char* const kPurchases = "PurchaseReport";
const char* const kSales = "BillDetail";
const char* const kPurchaseQty = "AcceptQty+FreeQty";

}  // namespace

StockMovementOutcome BuildStockMovementTable(sql::Connection& c, const StockMovementInput& in,
                                             const StockProgress& progress) {
    StockMovementOutcome out;
    const std::string code = sql::TrimBlanks(in.code);
    if (code != "1" && code != "2" && code != "3" && code != "4") return out;
    const auto set = static_cast<StockItemSet>(code[0] - '0');

    // The source lines, read from the boxes before anything changes.
    std::string source;
    std::vector<sql::Value> params;
    bool emptyBox = false;
    switch (set) {
        case StockItemSet::PoItems: {
            const std::string text = sql::TrimBlanks(in.poNoText);
            if (text.empty()) {
                emptyBox = true;
                break;
            }
            const core::BoxNumber n = core::ReadBoxNumber(text, "PoNo");
            if (n.Refused()) {
                out.state = StockMovementOutcome::State::Refused;
                out.refusal = n.refusal;
                return out;
            }
            source = "SELECT R,barcode From PoDetail WHERE  types = 1 AND pono = " +
                     sql::NumberLiteral(n.value);
            break;
        }
        case StockItemSet::Party: {
            const std::string supplier = sql::TrimBlanks(in.supplierText);
            if (supplier.empty()) {
                emptyBox = true;
                break;
            }
            source = " SELECT R,barcode From SupplierStock WHERE   SupplierName =?";
            params.emplace_back(supplier);
            break;
        }
        case StockItemSet::Department:
            if (sql::TrimBlanks(in.departmentText).empty()) {
                emptyBox = true;
                break;
            }
            if (!in.departmentId) {
                out.state = StockMovementOutcome::State::Refused;
                out.refusal =
                    "Choose the department from the department list of the \"Sale Stock\" page.";
                return out;
            }
            source = " Select row as R,barcode from Items where Departmentid=" +
                     std::to_string(*in.departmentId);
            break;
        case StockItemSet::AllItems:
            source = " Select row as R,barcode from Items  ";
            break;
    }

    sql::Transaction tx(c);
    c.Execute("DELETE FROM BARS2");
    c.Execute(" delete from  stockreport ");
    if (emptyBox) {
        tx.Commit();
        out.state = StockMovementOutcome::State::EmptyBox;
        return out;
    }
    c.Execute("INSERT INTO BARS2 (Rno, BarCode) " + source, params);
    // One row per item, however many source lines it stands on; the texts
    // go from view to table without passing through the statement.
    const bool stocked = in.stockedOnly || set == StockItemSet::Department;
    c.Execute(
        " INSERT INTO stockreport (StockDate,OpenQty,Department,BarCode, Description, PQty, "
        "PRQty, Sale, SReturn, Change) SELECT StockDate, OpeningQty, DepartmentName, BarCode, "
        "Description, 0, 0, 0, 0, 0 from ItemView where " +
        std::string(stocked ? "Stocked=1  " : "1=1  ") + kInSet);
    const int total = RowCount(c);
    // The bar moves after each statement over the table: the chunks of work.
    ChunkProgress bar(progress, total, in.amount ? 3 : 6);

    const std::string from = core::SqlDateLiteral(in.from);
    // An item with no stock date counts its movements from the first day
    // there is, not none of them.
    const std::string since =
        "coalesce(stockreport.StockDate, " + core::SqlDateLiteral(QDate(1900, 1, 1)) + ")";
    const std::string G = " and  (GrnDate BETWEEN " + since + " and " + from + ")" + kInSet;
    if (in.amount) {
        SetAverageWhereNotZero(c, "PQty", "PCost", kPurchaseQty, "dNetTotal", kPurchases,
                               " and  types in (1,0,9) " + G);
        bar.Step();
    } else {
        SetWhereLines(c, "PQty", "Sum(AcceptQty+FreeQty)", kPurchases, " and types in (1,9) " + G);
        bar.Step();
        SetWhereLines(c, "PRQty", "-Sum(AcceptQty+FreeQty)", kPurchases, " and types in (0) " + G);
        bar.Step();
        SetWhereLines(c, "Change", "Sum(AcceptQty+FreeQty)", kPurchases, " and types in (7) " + G);
        bar.Step();
    }
    std::string S = " and (BillDate between " + since + " and " + from + ")";
    if (in.amount) {
        if (in.datewise)
            S = " and (BillDate between " + from + " and " + core::SqlDateLiteral(in.to) + ")";
        SetAverageWhereNotZero(c, "Sale", "SPrice", "Qty", "GTotal", kSales,
                               "  and (TYPES IN (1, 2, 3,6,0,4))   " + S + kInSet);
        bar.Step();
    } else {
        SetWhereLines(c, "Sale", "SUM(Qty)", kSales,
                      " and  (TYPES IN (1, 2, 3,6))   " + S + kInSet);
        bar.Step();
        SetWhereLines(c, "SReturn", "SUM(Qty)", kSales, " and (TYPES IN (0,4))  " + S + kInSet);
        bar.Step();
    }
    WriteRowNumbers(c);
    tx.Commit();
    bar.Step();
    out.state = StockMovementOutcome::State::Done;
    out.rows = total;
    return out;
}

StockMovementOutcome RefreshStockMovementPeriod(sql::Connection& c, const QDate& from,
                                                const QDate& to, const StockProgress& progress) {
    StockMovementOutcome out;
    out.state = StockMovementOutcome::State::Done;
    sql::Transaction tx(c);
    const int total = RowCount(c);
    if (total == 0) return out;  // nothing to refresh; the progress keeps its maximum
    ChunkProgress bar(progress, total, 5);
    const std::string f = core::SqlDateLiteral(from), t = core::SqlDateLiteral(to);
    const std::string G2 = " and  (GrnDate >" + f + " and grndate<=" + t + ")";
    SetWhereLines(c, "PQty", "Sum(AcceptQty+FreeQty)", kPurchases, " and types in (1,9) " + G2);
    bar.Step();
    SetWhereLines(c, "PRQty", "Sum(AcceptQty+FreeQty)", kPurchases, " and  types in (0)  " + G2);
    bar.Step();
    const std::string S2 = " and (BillDate >" + f + " and BillDate <=" + t + ")";
    SetWhereLines(c, "Sale", "SUM(Qty)", kSales, " and    (TYPES IN (1, 2, 3,6))   " + S2);
    bar.Step();
    SetWhereLines(c, "SReturn", "SUM(Qty)", kSales, " and    (TYPES IN (0,4))  " + S2);
    bar.Step();
    WriteRowNumbers(c);
    tx.Commit();
    bar.Step();
    out.rows = total;
    return out;
}

}  // namespace stock_analysis
