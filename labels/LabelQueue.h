#pragma once
// The label queue PoBarCode: one row per label to print, filled by a run
// from a document's lines (or the article list) and read back in printing
// order. The queue is private to the connection, so two runs at once never
// see each other's labels.
#include <string>
#include <vector>

#include "core/PrivateTable.h"
#include "core/sql/Value.h"
#include "labels/LabelText.h"

namespace sql {
class Connection;
}
namespace ui {
class DataGrid;
}

namespace labels {

// One queued label as read back.
struct QueueRow {
    sql::Value BarCode;
    std::string Description;
    sql::Value Price;
    sql::Value R;
};

// The option boxes "All", "P", "Pu" and "Rs.5" of a document window.
struct RunOptions {
    bool all = false;
    bool p = false;
    bool pu = false;
    bool rs5 = false;
};

// The line number of a grid line whose R cell is empty.
enum class BlankLineNumber { Zero, RowPosition };

// A grid line that gave labels: its line number and barcode as typed.
struct QueuedLine {
    std::string line;
    std::string barcode;
};

// The run's queue: PoBarCode private to the connection from here to the end
// of the object's life, empty at the start. Read the rows back before it
// goes; make lasting changes (Barcode, tblArt) after it has gone.
class PrivateLabelQueue {
  public:
    explicit PrivateLabelQueue(sql::Connection& c);

  private:
    core::PrivateTable table_;
};

// Fills the queue from an order window's entry grid (columns R, BarCode,
// Description, Qty, BarQty, Sale): per line, its label count (BarQty, or its
// Qty when `applyAll` and "All" apply and the count is not "-") copies of
// (barcode, description in proper case, sale price, line number), when the
// price is 5 or more or "Rs.5" is ticked; then marks the count "-" (or empty
// for a negative count). Every count is checked first: one beyond 32767
// queues nothing and throws LabelError naming the line. The grid draws again
// when the fill ends, also on a failure. Returns the lines that gave labels.
std::vector<QueuedLine> FillLabelQueue(sql::Connection& c, ui::DataGrid& grid,
                                       const RunOptions& options, bool applyAll,
                                       BlankLineNumber blank);

// The floor window's fill: each line's Qty is its number of labels (32767 or
// more is refused before anything is queued); no "All", no marks; a blank R
// gives 0.
std::vector<QueuedLine> FillFloorLabelQueue(sql::Connection& c, ui::DataGrid& grid,
                                            const RunOptions& options);

// The article run's fill from tblArt: per row, Qty copies of (ID, ARTNO, ID,
// ID); counts beyond 32767 refused before anything is queued.
void FillArtLabelQueue(sql::Connection& c);

// The statement that reads the queue back, highest line number first,
// filtered by "P" or "Pu" ("Pu" wins).
std::string ReadBackSql(const RunOptions& options);
std::vector<QueueRow> ReadQueue(sql::Connection& c, const std::string& readBackSql);

}  // namespace labels
