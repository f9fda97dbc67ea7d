#pragma once
// What the order and floor saves share about a document line: the item
// look-up of a typed barcode or UAN (along the alias chain), the line
// arithmetic, the margins of an item, the price-change codes, the writing of
// a saved line with its item changes and the notes a save gives about item
// changes it left out. The entry grids' side (filling a line, the date
// drop-down, reading the lines of a grid) is windows/EntryLines.h.
#include <QDate>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ItemRules.h"
#include "core/sql/Recordset.h"

namespace sql {
class RowStream;
}

namespace sql {
class Connection;
}

namespace rules::documents {

// ---- Look-up ----

// The item a typed code finds: by barcode (the number the text starts with)
// or by UAN (the text trimmed), following aliases to the real item. `item`
// holds the ItemView row of the item found (BarCode, UAN, Description,
// ItemCode, Price, Cost, DepartmentID, CategoryID, SectionID, Packing,
// DepartmentName) when walk.end is AliasEnd::Item. A failing query finds
// nothing and leaves the database's message in `error`. The typed text
// reaches SQL quoted. `sqlText` is the statement last run for the look-up
// (empty when none ran), for the caller to keep as the session's last SQL.
struct ItemLookup {
    core::AliasWalk walk;
    sql::Recordset item;
    std::string error;
    std::string sqlText;
};
ItemLookup LookUpItemCode(sql::Connection& main, const std::string& typed);

// What the operator is told when a look-up found no item.
std::string ItemNotFoundText(const core::AliasWalk& walk);

// ---- Arithmetic ----

// The quantity of a line in units: cartons of `packing` units and loose units.
double LineQty(double packing, double ctn, double unit);

// The line value after its discount percent, rounded to 2 decimals (halves to
// even): the one rounding of a line's total, typed, reopened or printed.
double LineTotal(double qty, double cost, double discountPercent);

// A document's printed lines (rows of the view PoReport) with each line's
// Total worked out by LineTotal from its Qty, Cost and Discount, in place of
// the view's ROUND (halves away from zero): the paper shows the totals the
// window shows.
sql::Recordset WithLineTotals(const sql::Recordset& rows);
// The same over rows as they are read: each row's Total worked out as it
// goes by (rows read off the window's thread and packed as they come).
std::unique_ptr<sql::RowStream> WithLineTotals(std::unique_ptr<sql::RowStream> rows);

// An item's margin: sale price less cost, and that in percent of the cost
// (0 when the cost is 0), both rounded to 2 decimals.
struct ItemMargin {
    double amount = 0;
    double percent = 0;
};
ItemMargin MarginOf(double price, double cost);

// The margins an opened line shows of its stored price over a cost: the
// percent rounded to 2 decimals (0 for a line without cost), and the amount
// to 4, where costs and prices carry four decimals and the difference is
// exact.
double OpenedMarginPercent(double price, double cost);
double OpenedMarginAmount(double price, double cost);

// The columns of an entry line whose edit changes other columns.
enum class EditedColumn { Packing, Ctn, Unit, Cost, Discount, Total, Margin, Margins, Other };
// The column a grid's column name stands for (case ignored); Other for the rest.
EditedColumn EditedColumnNamed(std::string_view name);

// An entry line's numbers as the operator left them.
struct EntryLineNumbers {
    double packing = 0, ctn = 0, unit = 0, qty = 0, freeQty = 0, wQty = 0;
    double cost = 0, discount = 0, total = 0, margin = 0, margins = 0;
};
// The columns an edit changes; a column without a value stays as it is.
struct EntryLineChange {
    std::optional<double> qty, total, cost, floorQty, margin, margins, sale;
};
// The arithmetic after an edit of one column. Every line: a pack, carton,
// unit, cost or discount edit gives the quantity and the total. Where the
// window edits margins (the order window) also: a Total edit gives the cost
// (a quantity of 0 becoming 1), every edit the floor quantity (quantity and
// free less the warehouse's), a Margin percent the margin amount and the
// sale price, a margin amount the percent and the sale price (prices whole).
EntryLineChange LineAfterEdit(const EntryLineNumbers& line, EditedColumn edited,
                              bool marginsEdited);

// ---- Saving ----

// What the operator is told after a save about lines whose item changes were
// left out, one text per reason; empty when every line went through.
struct SaveNotes {
    std::vector<std::string> noItem;      // barcodes with a change code but no item
    std::vector<std::string> emptyValue;  // lines whose pack, cost or price was empty
    int moved = 0;
};

// The expiry date a line without one is saved with, and its text on the
// screen (the same day first and month first).
inline QDate NoExpiryDate() {
    return QDate(1900, 1, 1);
}
inline constexpr const char* kNoExpiry = "01/01/1900";

// The whole part of a number as SQL text ("0" for a box without a number).
std::string WholeText(double v);

// One entry-grid line as a save writes it (a line with a barcode).
struct DocumentLine {
    int position = 0;  // 0-based place in the grid; the item's Row is position + 1
    long long barcode = 0;
    double r = 0;         // the line number written (the cell's, or position + 1)
    QDate expiry;         // NoExpiryDate() when the cell is empty
    std::string packing;  // the Packing cell, trimmed
    double ctn = 0, unit = 0, qty = 0, freeQty = 0, wQty = 0, bar = 0;
    double oldCost = 0, sale = 0, cost = 0, discount = 0;
    std::string itemCode;  // trimmed
    int change = 0;        // price-change code, 0 for none
};

// The "P" text of a line: "(" pack "x" cartons "+" units ")+" free quantity.
std::string PackText(const DocumentLine& l);

// Who saves and when, for the item changes of the lines.
struct ItemChangeContext {
    QDate today;
    std::string user;  // the logged-on user, trimmed
    bool administrator = false;
};

// Why a user who is not an administrator may not save these lines (some
// line's change code writes the item cost); empty when the save may go on.
// `document` names what is saved ("order", "document").
std::string CostChangeRefusal(const std::vector<DocumentLine>& lines, bool administrator,
                              std::string_view document);

// A saved line's changes to its item: its pack size and row, and by its
// change code the sale price and/or cost with a ChangeRate row. Lines whose
// changes are left out go into `notes`. A cost change by a user who is not
// an administrator throws and writes nothing: the caller's transaction then
// rolls the whole save back. Every value is bound.
void ApplyLineItemChanges(sql::Connection& c, const DocumentLine& l, const ItemChangeContext& who,
                          SaveNotes& notes);

// Writes a line into PODetail under the document's number and type; `date`
// is the document date. Every value is bound.
void InsertDocumentLine(sql::Connection& c, const DocumentLine& l, const QDate& date,
                        long long number, int type);

// Both of the above for every line, in order: what the order and floor
// saves do with their lines inside their transaction.
void SaveDocumentLines(sql::Connection& c, const std::vector<DocumentLine>& lines,
                       const ItemChangeContext& who, const QDate& date, long long number, int type,
                       SaveNotes& notes);

// What the operator is told when the proposed number was taken meanwhile
// and the document was saved under another; `document` names it ("order").
std::string NumberTakenMessage(std::string_view document, const std::string& proposed,
                               const std::string& taken);

// Price-change codes of the "Change" lists and the lines' Change cells.
inline constexpr int kChangePrice = 1;
inline constexpr int kChangeCost = 2;
inline constexpr int kChangeBoth = 3;

// Whether a change code writes the cost, which only administrators may do.
inline bool ChangesCost(int code) {
    return code == kChangeCost || code == kChangeBoth;
}
// Whether a change code writes the sale price.
inline bool ChangesPrice(int code) {
    return code == kChangePrice || code == kChangeBoth;
}

// The text listing a save's left-out item changes, in the words of the
// shop; empty when there are none.
std::string SaveNotesText(const SaveNotes& notes);

// The one message a save shows: what was saved, then each non-empty note in
// a paragraph of its own, so that no second box follows the save's.
std::string SavedWithNotes(std::string saved, const std::vector<std::string>& notes);

}  // namespace rules::documents
