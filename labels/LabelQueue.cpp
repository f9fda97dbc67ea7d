/*
 * Fills the label queue table PoBarCode from an order or floor window's grid or from tblArt, and
 * reads the queue back. Each fill makes two passes. The first checks every label count and throws
 * a message naming the line before anything is inserted. The second inserts one row per label copy
 * inside a transaction committed at its end. Rows go in positionally as barcode, description,
 * price and line number, the four fields ReadQueue then requires to be non-null.
 */
#include "labels/LabelQueue.h"

#include "core/ProperCase.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/ui/DataGrid.h"
#include "labels/LabelText.h"

namespace labels {

namespace {

// The upper count handed to LabelCount; the floor fill uses one less.
constexpr int kMostLabels = 32767;

// The grid does not draw while a run walks it, and draws again however the
// walk ends.
class RedrawOff {
  public:
    explicit RedrawOff(ui::DataGrid& g) : g_(g) { g_.SetRedraw(false); }
    // Runs on any exit from a fill, an exception included, so the grid is redrawn and refreshed.
    ~RedrawOff() {
        g_.SetRedraw(true);
        g_.Refresh();
    }

  private:
    ui::DataGrid& g_;
};

// Numbers go in through DecimalText and the description through QuoteN; line is spliced as it
// stands, so callers build it only from number text.
std::string InsertSql(double barcode, const std::string& description, double price,
                      const std::string& line) {
    return "Insert into PoBarCode values (" + DecimalText(barcode) + "," +
           sql::QuoteN(description) + "," + DecimalText(price) + "," + line + ")";
}

std::string LineName(ui::DataGrid& g, int row) {
    const std::string r = sql::TrimBlanks(g.CellText(row, "R"));
    // A blank R names the line by its one-based grid position, so the first row is "row 1".
    return r.empty() ? "row " + std::to_string(row + 1) : "line " + r;
}

std::string TooMany(const std::string& line, const std::string& count, int most) {
    return "No labels were printed: " + line + " asks for " + count +
           " labels, more than one run can print (" + std::to_string(most) +
           " at most). Correct the count and print again.";
}

}  // namespace

PrivateLabelQueue::PrivateLabelQueue(sql::Connection& c) : table_(c, "PoBarCode") {
    // The table is emptied as the queue is made, so each run starts with no labels.
    c.Execute("Delete from Pobarcode");
}

std::vector<QueuedLine> FillLabelQueue(sql::Connection& c, ui::DataGrid& grid,
                                       const RunOptions& options, bool applyAll,
                                       BlankLineNumber blank) {
    // "All" applies only when both the caller and the option box allow it.
    const bool all = applyAll && options.all;
    auto countText = [&](int row) {
        const std::string barQty = grid.CellText(row, "BarQty");
        // A count marked "-" stays "-". Otherwise, under "All", the line's Qty replaces BarQty, so
        // BarQty "3" with Qty "12" gives "12".
        return all && barQty != "-" ? DecimalText(NumberValue(grid.CellText(row, "Qty"))) : barQty;
    };
    // Every count first: a count no run can print stops the run before a
    // label is queued or a line marked.
    for (int i = 0; i < grid.Rows(); ++i) {
        const std::string count = countText(i);
        LabelCount(NumberValue(count), -32768, kMostLabels,
                   TooMany(LineName(grid, i), count, kMostLabels));
    }
    std::vector<QueuedLine> queued;
    RedrawOff off(grid);
    sql::Transaction t(c);
    grid.MoveFirst();
    for (int i = 0; i < grid.Rows(); ++i) {
        grid.SetRow(i);
        if (all && grid.Text("BarQty") != "-") grid.SetText("BarQty", countText(i));
        const double count = NumberValue(grid.Text("BarQty"));
        // These counts already passed the first pass, so no message is given here.
        const int copies = LabelCount(count, -32768, kMostLabels, "");
        bool gave = false;
        for (int k = 0; k < copies; ++k) {
            const double price = NumberValue(grid.Text("Sale"));
            // The price test sits inside the copies loop, so a line under 5 without "Rs.5" breaks
            // before its first insert and gives nothing.
            if (!(price >= 5 || options.rs5)) break;
            const std::string rText = sql::TrimBlanks(grid.Text("R"));
            std::string line;
            // A blank R gives "0" under Zero and the one-based row under RowPosition. A filled R
            // is rounded through sql::RoundHalfEven to 0 places under RowPosition and kept as its
            // number under Zero.
            if (rText.empty())
                line = blank == BlankLineNumber::Zero ? "0" : std::to_string(i + 1);
            else if (blank == BlankLineNumber::RowPosition)
                line = DecimalText(sql::RoundHalfEven(NumberValue(rText), 0));
            else
                line = DecimalText(NumberValue(rText));
            c.Execute(InsertSql(NumberValue(grid.Text("BarCode")),
                                core::ProperCase(grid.Text("Description")), price, line));
            // Only the first copy is recorded, so each line appears once in the result however
            // many labels it gives.
            if (!gave) queued.push_back({line, sql::TrimBlanks(grid.Text("BarCode"))});
            gave = true;
        }
        // Any non-negative count is marked, a zero count or a line held back by its price
        // included.
        grid.SetText("BarQty", count >= 0 ? "-" : "");
    }
    t.Commit();
    return queued;
}

std::vector<QueuedLine> FillFloorLabelQueue(sql::Connection& c, ui::DataGrid& grid,
                                            const RunOptions& options) {
    // The floor run counts copies with a 16-bit counter that stops short of
    // 32767: such a count is refused before anything is queued.
    for (int i = 0; i < grid.Rows(); ++i) {
        const std::string qty = grid.CellText(i, "Qty");
        // The bound is kMostLabels - 1, so 32767 itself is refused here.
        LabelCount(NumberValue(qty), -32768, kMostLabels - 1,
                   TooMany(LineName(grid, i), qty, kMostLabels - 1));
    }
    std::vector<QueuedLine> queued;
    RedrawOff off(grid);
    sql::Transaction t(c);
    for (int i = 0; i < grid.Rows(); ++i) {
        grid.SetRow(i);
        const int copies = LabelCount(NumberValue(grid.Text("Qty")), -32768, kMostLabels - 1, "");
        bool gave = false;
        for (int k = 0; k < copies; ++k) {
            const double price = NumberValue(grid.Text("Sale"));
            if (!(price >= 5 || options.rs5)) break;
            // No blank-R rule applies here: R goes through NumberValue as it stands.
            const std::string line = DecimalText(NumberValue(grid.Text("R")));
            c.Execute(InsertSql(NumberValue(grid.Text("BarCode")),
                                core::ProperCase(grid.Text("Description")), price, line));
            if (!gave) queued.push_back({line, sql::TrimBlanks(grid.Text("BarCode"))});
            gave = true;
        }
    }
    t.Commit();
    return queued;
}

void FillArtLabelQueue(sql::Connection& c) {
    // The same recordset is walked twice; MoveFirst rewinds it for the insert pass.
    sql::Recordset walk = c.Execute("Select * from tblArt order by id");
    for (walk.MoveFirst(); !walk.Eof(); walk.MoveNext()) {
        const std::string qty = walk.Text("Qty");
        LabelCount(NumberValue(qty), -32768, kMostLabels,
                   TooMany("article " + walk.Text("ARTNO"), qty, kMostLabels));
    }
    sql::Transaction t(c);
    for (walk.MoveFirst(); !walk.Eof(); walk.MoveNext()) {
        const int copies = LabelCount(NumberValue(walk.Text("Qty")), -32768, kMostLabels, "");
        const std::string id = DecimalText(walk.Number("ID"));
        // The ID fills the barcode, price and line slots, and ARTNO the description.
        for (int k = 0; k < copies; ++k)
            c.Execute("Insert into PoBarCode values (" + id + "," +
                      sql::QuoteN(walk.Text("ARTNO")) + "," + id + "," + id + ")");
    }
    t.Commit();
}

std::string ReadBackSql(const RunOptions& options) {
    // Pu is tested first, so it wins when both are ticked. The patterns match descriptions ending
    // in a space followed by P or Pu.
    if (options.pu) return "Select * from PoBarCode where description like '% Pu' Order by R desc";
    if (options.p) return "Select * from PoBarCode where description like '% P' Order by R desc";
    return "Select * from PoBarCode  Order by R desc";
}

std::vector<QueueRow> ReadQueue(sql::Connection& c, const std::string& readBackSql) {
    sql::Recordset rs = c.Execute(readBackSql);
    std::vector<QueueRow> rows;
    rows.reserve(static_cast<size_t>(rs.RecordCount()));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // A null in any of the four fields throws and discards the rows read so far, so a partial
        // queue is never returned.
        for (const char* f : {"BarCode", "Description", "Price", "R"})
            if (rs.IsNull(f))
                throw LabelError(std::string("A queued label has no ") + f +
                                 ": nothing was printed.");
        rows.push_back({rs["BarCode"], rs.Text("Description"), rs["Price"], rs["R"]});
    }
    return rows;
}

}  // namespace labels
