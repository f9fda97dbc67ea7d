#include "rules/StockMovement.h"

#include <map>
#include <vector>

#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/ReportFilters.h"

namespace rules::stock {

namespace {

// The two tables a run fills: the database's own work tables, or the
// connection's private stand-ins whose rows go into them at the end.
struct StockWorkTables {
    std::string rows;  // stockreport, or its stand-in
    std::string bars;  // BARS2, or its stand-in
};

// The stand-ins' names: no table of the database has them.
const char* const kStockRowsWork = "StockReportWork";
const char* const kStockBarsWork = "Bars2Work";

// One build or refresh at a time on a shop: a refresh puts back the rows it
// read, so a build between its reading and its writing would be lost.
const char* const kStockMovementLock = "stock movement";

const char* const kStockColumns =
    "StockDate,OpenQty,Department,BarCode,Description,PQty,PRQty,Sale,SReturn,Change,PCost,"
    "SPrice,Rno";

// Only barcodes of the item set's source lines.
std::string StockInSet(const StockWorkTables& w) {
    return " and  BARCODE IN(SELECT Distinct BARCODE FROM " + w.bars + ") ";
}

// A sum over the lines of one row's item: `what` of `source` where `cond`.
std::string Sub(const StockWorkTables& w, const std::string& what, const std::string& source,
                const std::string& cond) {
    return "(SELECT " + what + " FROM " + source + " WHERE BarCode = " + w.rows + ".BarCode " +
           cond + ")";
}

// Sets `column` := sum when the item has lines (a column without lines keeps
// its value).
void SetWhereLines(sql::Connection& c, const StockWorkTables& w, const std::string& column,
                   const std::string& sum, const std::string& source, const std::string& cond) {
    c.Execute("update " + w.rows + " set " + column + "=" + Sub(w, sum, source, cond) +
              " where exists " + Sub(w, "1", source, cond));
}

// Sets quantity and average when the quantity's sum is not 0 (a sum of 0, or
// no lines, leaves both as they were).
void SetAverageWhereNotZero(sql::Connection& c, const StockWorkTables& w,
                            const std::string& qtyColumn, const std::string& avgColumn,
                            const std::string& qty, const std::string& amount,
                            const std::string& source, const std::string& cond) {
    const std::string sum = Sub(w, "SUM(" + qty + ")", source, cond);
    c.Execute("update " + w.rows + " set " + qtyColumn + "=" + sum + "," + avgColumn + "=" +
              Sub(w, "SUM(" + amount + ")/SUM(" + qty + ")", source, cond) + " where " + sum +
              " <> 0");
}

// Each row's number in the item set: the Rno of its barcode's row of
// `w.bars` read last.
void WriteRowNumbersByReading(sql::Connection& c, const StockWorkTables& w) {
    std::map<long long, sql::Value> last;
    sql::Recordset bars = c.Execute("Select * from " + w.bars);
    const int rno = bars.FieldIndex("Rno"), barcode = bars.FieldIndex("BarCode");
    for (const auto& row : bars.Rows()) {
        if (row[barcode].IsNull()) continue;
        const long long b = static_cast<long long>(row[barcode].Number());
        last[b] = row[rno];
    }
    // The rows are written again with their numbers in one pass: an update
    // per barcode would read the whole table each time (it has no index on
    // BarCode), and the build would grow with the square of the shop.
    const sql::Recordset rows =
        c.Execute(std::string("select ") + kStockColumns + " from " + w.rows);
    c.Execute(" delete from  " + w.rows);
    const std::string insert =
        "insert into " + w.rows + " (" + kStockColumns + ") values (?,?,?,?,?,?,?,?,?,?,?,?,?)";
    for (const auto& row : rows.Rows()) {
        std::vector<sql::Value> values(row.begin(), row.end());
        if (!values[3].IsNull()) {
            const auto found = last.find(static_cast<long long>(values[3].Number()));
            if (found != last.end()) values[12] = found->second;
        }
        c.Execute(insert, values);
    }
}

// The same for the connection's own stand-ins, in one statement: their
// source lines carry the order they were read in (Seq), and the stand-in of
// BARS2 is indexed by barcode.
void WriteRowNumbersFromWork(sql::Connection& c, const std::string& rows) {
    c.Execute("update " + rows + " set Rno = b.Rno from " + rows + " inner join " + kStockBarsWork +
              " b on b.BarCode = " + rows + ".BarCode where b.Seq = (select max(m.Seq) from " +
              kStockBarsWork + " m where m.BarCode = b.BarCode)");
}

// Makes the connection's stand-in of BARS2: the source lines in the order
// they are written.
void MakeStockBarsWork(sql::Connection& c) {
    c.Execute(std::string("CREATE TABLE ") + kStockBarsWork +
              " (Seq int IDENTITY(1,1) NOT NULL, Rno int NULL, BarCode bigint NULL)");
    c.Execute(std::string("CREATE INDEX IX_") + kStockBarsWork + "_BarCode ON " + kStockBarsWork +
              " (BarCode, Seq)");
}

void WriteRowNumbers(sql::Connection& c, const StockWorkTables& w) {
    if (w.bars == kStockBarsWork)
        WriteRowNumbersFromWork(c, w.rows);
    else
        WriteRowNumbersByReading(c, w);
}

int RowCount(sql::Connection& c, const std::string& table) {
    return static_cast<int>(c.Execute(" Select count(*) as MaxR from " + table).Field(0).Number());
}

// Tells the progress in `steps` even chunks of the table's rows: 0 when the
// rows are counted, then a chunk at each Step, all of them at the last.
class ChunkProgress {
  public:
    ChunkProgress(const StockProgress& progress, int steps) : progress_(progress), steps_(steps) {}
    void Start(int total) {
        total_ = total;
        if (progress_) progress_(0, total_);
    }
    void Step() {
        ++done_;
        if (progress_)
            progress_(static_cast<int>(static_cast<long long>(total_) * done_ / steps_), total_);
    }

  private:
    const StockProgress& progress_;
    int total_ = 0, steps_, done_ = 0;
};

const char* const kPurchases = "PurchaseReport";
const char* const kSales = "BillDetail";
const char* const kPurchaseQty = "AcceptQty+FreeQty";

// What a second station is told while another builds or refreshes.
std::string StockMovementBusyText(const std::string& holder) {
    return "Another computer is building or refreshing the stock movement table" +
           (holder.empty() ? std::string() : " (" + holder + ")") +
           ": nothing was changed here. Try again when it has finished.";
}

// Empties the database's work tables and puts the stand-ins' rows in, in one
// short write transaction: a reader sees the last whole run, never half of
// one. `bars` false: BARS2 is left as it is (a refresh only reads it).
void PutStockWorkInPlace(sql::Connection& c, bool bars) {
    sql::Transaction tx(c);
    if (bars) {
        c.Execute("DELETE FROM BARS2");
        c.Execute(std::string("INSERT INTO BARS2 (Rno, BarCode) SELECT Rno, BarCode FROM ") +
                  kStockBarsWork + " ORDER BY Seq");
    }
    c.Execute(" delete from  stockreport ");
    c.Execute(std::string("insert into stockreport (") + kStockColumns + ") select " +
              kStockColumns + " from " + kStockRowsWork);
    tx.Commit();
}

// The build's work once the source lines are known: both tables of `w`
// filled, each column's movements summed, the row numbers written. Returns
// the number of rows.
int FillStockMovement(sql::Connection& c, const StockWorkTables& w, const StockMovementInput& in,
                      StockItemSet set, const std::string& source,
                      const std::vector<sql::Value>& params, ChunkProgress& bar) {
    c.Execute("INSERT INTO " + w.bars + " (Rno, BarCode) " + source, params);
    // One row per item, however many source lines it stands on; the texts
    // go from view to table without passing through the statement.
    const bool stocked = in.stockedOnly || set == StockItemSet::Department;
    c.Execute("INSERT INTO " + w.rows +
              " (StockDate,OpenQty,Department,BarCode, Description, PQty, "
              "PRQty, Sale, SReturn, Change) SELECT StockDate, OpeningQty, DepartmentName, "
              "BarCode, Description, 0, 0, 0, 0, 0 from ItemView where " +
              std::string(stocked ? "Stocked=1  " : "1=1  ") + StockInSet(w));
    const int total = RowCount(c, w.rows);
    bar.Start(total);

    const std::string from = core::SqlDateLiteral(in.from);
    // An item with no stock date counts its movements from the first day
    // there is, not none of them.
    const std::string since =
        "coalesce(" + w.rows + ".StockDate, " + core::SqlDateLiteral(QDate(1900, 1, 1)) + ")";
    const std::string G = " and  (GrnDate BETWEEN " + since + " and " + from + ")" + StockInSet(w);
    if (in.amount) {
        SetAverageWhereNotZero(c, w, "PQty", "PCost", kPurchaseQty, "dNetTotal", kPurchases,
                               " and  types in (1,0,9) " + G);
        bar.Step();
    } else {
        SetWhereLines(c, w, "PQty", "Sum(AcceptQty+FreeQty)", kPurchases,
                      " and types in (1,9) " + G);
        bar.Step();
        SetWhereLines(c, w, "PRQty", "-Sum(AcceptQty+FreeQty)", kPurchases,
                      " and types in (0) " + G);
        bar.Step();
        SetWhereLines(c, w, "Change", "Sum(AcceptQty+FreeQty)", kPurchases,
                      " and types in (7) " + G);
        bar.Step();
    }
    std::string S = " and (BillDate between " + since + " and " + from + ")";
    if (in.amount) {
        if (in.datewise)
            S = " and (BillDate between " + from + " and " + core::SqlDateLiteral(in.to) + ")";
        SetAverageWhereNotZero(c, w, "Sale", "SPrice", "Qty", "GTotal", kSales,
                               "  and (TYPES IN (1, 2, 3,6,0,4))   " + S + StockInSet(w));
        bar.Step();
    } else {
        SetWhereLines(c, w, "Sale", "SUM(Qty)", kSales,
                      " and  (TYPES IN (1, 2, 3,6))   " + S + StockInSet(w));
        bar.Step();
        SetWhereLines(c, w, "SReturn", "SUM(Qty)", kSales,
                      " and (TYPES IN (0,4))  " + S + StockInSet(w));
        bar.Step();
    }
    WriteRowNumbers(c, w);
    bar.Step();
    return total;
}

// The refresh's updates of the rows `w.rows` holds, and the row numbers.
void RefreshStockRows(sql::Connection& c, const StockWorkTables& w, const QDate& from,
                      const QDate& to, ChunkProgress& bar) {
    const std::string f = core::SqlDateLiteral(from), t = core::SqlDateLiteral(to);
    const std::string G2 = " and  (GrnDate >" + f + " and grndate<=" + t + ")";
    SetWhereLines(c, w, "PQty", "Sum(AcceptQty+FreeQty)", kPurchases, " and types in (1,9) " + G2);
    bar.Step();
    SetWhereLines(c, w, "PRQty", "Sum(AcceptQty+FreeQty)", kPurchases, " and  types in (0)  " + G2);
    bar.Step();
    const std::string S2 = " and (BillDate >" + f + " and BillDate <=" + t + ")";
    SetWhereLines(c, w, "Sale", "SUM(Qty)", kSales, " and    (TYPES IN (1, 2, 3,6))   " + S2);
    bar.Step();
    SetWhereLines(c, w, "SReturn", "SUM(Qty)", kSales, " and    (TYPES IN (0,4))  " + S2);
    bar.Step();
    WriteRowNumbers(c, w);
    bar.Step();
}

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
            // named by the caption the operator sees beside the box
            const rules::documents::BoxNumber n = rules::documents::ReadBoxNumber(text, "Po .NO.");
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

    const sql::Connection::LockTry lock = c.TryLock(kStockMovementLock, in.holder);
    if (!lock.hold) {
        out.state = StockMovementOutcome::State::Refused;
        out.refusal = StockMovementBusyText(lock.holder);
        return out;
    }
    if (emptyBox) {
        sql::Transaction tx(c);
        c.Execute("DELETE FROM BARS2");
        c.Execute(" delete from  stockreport ");
        tx.Commit();
        out.state = StockMovementOutcome::State::EmptyBox;
        return out;
    }
    // The bar moves after each statement over the table, the chunks of
    // work, and at the end.
    ChunkProgress bar(progress, in.amount ? 4 : 7);
    if (!c.PrivateTablesKeepChanges()) {
        // Without tables of its own the run fills the database's tables in
        // one write transaction: other writers wait for it.
        sql::Transaction tx(c);
        c.Execute("DELETE FROM BARS2");
        c.Execute(" delete from  stockreport ");
        out.rows = FillStockMovement(c, {"stockreport", "BARS2"}, in, set, source, params, bar);
        tx.Commit();
    } else {
        // The long work goes into tables of this connection, which hold no
        // lock of the database: other stations save meanwhile, and readers
        // see the last whole table until the short write at the end.
        core::PrivateTable rowsWork(c, kStockRowsWork), barsWork(c, kStockBarsWork);
        c.Execute(std::string("select * into ") + kStockRowsWork + " from stockreport where 1=0");
        MakeStockBarsWork(c);
        out.rows =
            FillStockMovement(c, {kStockRowsWork, kStockBarsWork}, in, set, source, params, bar);
        PutStockWorkInPlace(c, true);
    }
    bar.Step();
    out.state = StockMovementOutcome::State::Done;
    return out;
}

StockMovementOutcome RefreshStockMovementPeriod(sql::Connection& c, const QDate& from,
                                                const QDate& to, const StockProgress& progress,
                                                const std::string& holder) {
    StockMovementOutcome out;
    const sql::Connection::LockTry lock = c.TryLock(kStockMovementLock, holder);
    if (!lock.hold) {
        out.state = StockMovementOutcome::State::Refused;
        out.refusal = StockMovementBusyText(lock.holder);
        return out;
    }
    out.state = StockMovementOutcome::State::Done;
    if (!c.PrivateTablesKeepChanges()) {
        sql::Transaction tx(c);
        const int total = RowCount(c, "StockReport");
        if (total == 0) return out;  // nothing to refresh; the progress keeps its maximum
        ChunkProgress bar(progress, 6);
        bar.Start(total);
        RefreshStockRows(c, {"stockreport", "Bars2"}, from, to, bar);
        tx.Commit();
        bar.Step();
        out.rows = total;
        return out;
    }
    // The rows are read into a table of this connection, refreshed there and
    // put back in one short write, as the build does.
    core::PrivateTable rowsWork(c, kStockRowsWork), barsWork(c, kStockBarsWork);
    c.Execute(std::string("select * into ") + kStockRowsWork + " from stockreport");
    const int total = RowCount(c, kStockRowsWork);
    if (total == 0) return out;  // nothing to refresh; the progress keeps its maximum
    ChunkProgress bar(progress, 6);
    bar.Start(total);
    // the row numbers come from BARS2 as it is now
    MakeStockBarsWork(c);
    c.Execute(std::string("INSERT INTO ") + kStockBarsWork +
              " (Rno, BarCode) SELECT Rno, BarCode FROM BARS2");
    RefreshStockRows(c, {kStockRowsWork, kStockBarsWork}, from, to, bar);
    PutStockWorkInPlace(c, false);
    bar.Step();
    out.rows = total;
    return out;
}

}  // namespace rules::stock
