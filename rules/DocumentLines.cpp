/*
 * Holds the line rules the order and floor saves share. LookUpItemCode drives core::FollowAliases
 * with a callback that runs one bound ItemView query per code in the chain. LineTotal is the
 * single rounding of a line value: LineAfterEdit and both forms of WithLineTotals go through it,
 * so the grid and the printed report agree. A save checks CostChangeRefusal first, then
 * SaveDocumentLines takes each line through ApplyLineItemChanges and InsertDocumentLine,
 * collecting skipped changes in SaveNotes for SaveNotesText and SavedWithNotes.
 */
#include "rules/DocumentLines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "core/ItemChangeLog.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/StockLedger.h"

namespace rules::documents {

namespace {

std::string NumberText(double v) {
    return sql::FormatNumber(v);
}

// A number as a bound value, whole numbers as integers: the same stored form
// as the number written as SQL text.
sql::Value Bound(double v) {
    // Whole values below 9e15 in magnitude go as 64-bit integers, inside the range where a double
    // holds every integer exactly: 12.0 binds as 12, and 12.5 stays a double. NaN and infinities
    // fail the test and bind as doubles.
    if (v == std::floor(v) && std::fabs(v) < 9e15) return sql::Value(static_cast<std::int64_t>(v));
    return sql::Value(v);
}

sql::Value Bound(long long v) {
    return sql::Value(static_cast<std::int64_t>(v));
}

// The statements a save runs once per line, with bound values: each is
// prepared once and run for every line.
constexpr const char* kLineInsert =
    " INSERT INTO PODetail (Podate,wQty,expirey,P,Ctn,Unit,Bar,OldCost,Price,PoNo, BarCode, "
    "Qty,FreeQty,Cost, Discount, ItemCode, Types,R)  VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kItemPackAndRow = "Update items set Packing=?,Row=? where  barcode=?";
constexpr const char* kItemRow = "Update items set Row=? where BarCode=?";
constexpr const char* kItemRead = "Select * from items where barcode=?";
// A typed code is an item's barcode or its UAN.
constexpr const char* kItemLookup =
    "Select BarCode,UAN,Description,ItemCode,Price,Cost,DepartmentID,CategoryID,SectionID,"
    "Packing,DepartmentName from ItemView  Where  BarCode=? or (UAN=? and not uan='')";

}  // namespace

// The cast drops the fraction toward zero: 3.9 gives "3" and -3.9 gives "-3".
std::string WholeText(double v) {
    return std::to_string(static_cast<long long>(v));
}

// The callback runs once per code the walk asks for. The barcode slot gets the code's leading
// number and the UAN slot gets the code with blanks and tabs trimmed. Returning nullopt reports
// that the code found nothing.
ItemLookup LookUpItemCode(sql::Connection& c, const std::string& typed) {
    ItemLookup out;
    // Each step reads into a recordset of its own: a failed statement finds
    // nothing rather than the row an earlier query left behind.
    out.walk =
        core::FollowAliases(typed, [&](const std::string& code) -> std::optional<core::AliasStep> {
            // One text with bound values: the connection keeps it prepared, so a
            // lookup costs the two index searches and no new statement.
            out.sqlText = kItemLookup;
            out.item = sql::Recordset();
            try {
                out.item = c.Execute(kItemLookup, {Bound(sql::LeadingNumber(code)),
                                                   sql::Value(sql::TrimBlanksAndTabs(code))});
            } catch (const std::exception& e) {
                // The message stays for the caller, and this code counts as not found.
                out.error = e.what();
                return std::nullopt;
            }
            // Only the current row is used, so when the barcode and the UAN match different items,
            // the first row the database returns wins.
            if (out.item.Eof()) return std::nullopt;
            return core::AliasStep{static_cast<long long>(out.item.Number("BarCode")),
                                   out.item.Text("Description")};
        });
    // After a loop or an unfound code the recordset is emptied, so a caller can't read a row from
    // a walk that ended without an item.
    if (out.walk.end != core::AliasEnd::Item) out.item = sql::Recordset();
    return out;
}

// A loop names the barcode the walk stopped at; every other end gives the plain text.
std::string ItemNotFoundText(const core::AliasWalk& walk) {
    if (walk.end == core::AliasEnd::Loop)
        return "Item Not Found: the alias items lead back to item " + std::to_string(walk.barcode);
    return "Item Not Found";
}

// Packing 12, 3 cartons and 5 loose units give 41.
double LineQty(double packing, double ctn, double unit) {
    return packing * ctn + unit;
}

// The discount comes off the unrounded gross and only the result is rounded: qty 4, cost 1.25 and
// discount 10 give 5 less 0.5, so 4.5.
double LineTotal(double qty, double cost, double discountPercent) {
    const double gross = qty * cost;
    return core::RoundHalfEven(gross - gross * discountPercent / 100, 2);
}

// Copies the columns and every row. Total is replaced only where the Total, Qty and Cost columns
// exist and the row's Qty and Cost are not null; a missing Discount column counts as 0.
sql::Recordset WithLineTotals(const sql::Recordset& rows) {
    std::vector<std::string> names;
    for (int i = 0; i < rows.FieldCount(); ++i) names.push_back(rows.FieldName(i));
    sql::Recordset out(names);
    const int total = rows.FieldIndex("Total"), qty = rows.FieldIndex("Qty"),
              cost = rows.FieldIndex("Cost"), discount = rows.FieldIndex("Discount");
    // Each row is taken by value, so the source keeps its own Total and the copy can be moved into
    // the result.
    for (std::vector<sql::Value> row : rows.Rows()) {
        if (total >= 0 && qty >= 0 && cost >= 0 && !row[qty].IsNull() && !row[cost].IsNull())
            row[total] = sql::Value(LineTotal(row[qty].Number(), row[cost].Number(),
                                              discount >= 0 ? row[discount].Number() : 0));
        out.AddRow(std::move(row));
    }
    return out;
}

namespace {

// A stream of printed lines whose Total is the one LineTotal gives.
class LineTotalsStream : public sql::RowStream {
  public:
    // rows_ is declared before the index fields, so it is set before they read from it; reordering
    // the members would read rows_ before it holds the stream.
    explicit LineTotalsStream(std::unique_ptr<sql::RowStream> rows)
        : rows_(std::move(rows)),
          total_(rows_->FieldIndex("Total")),
          qty_(rows_->FieldIndex("Qty")),
          cost_(rows_->FieldIndex("Cost")),
          discount_(rows_->FieldIndex("Discount")) {}
    int FieldCount() const override { return rows_->FieldCount(); }
    const std::string& FieldName(int index) const override { return rows_->FieldName(index); }
    bool Next() override {
        // Cleared for each row, so a row lacking Qty or Cost shows its own Total and not the one
        // worked out for the row before.
        worked_ = false;
        if (!rows_->Next()) return false;
        if (total_ >= 0 && qty_ >= 0 && cost_ >= 0 && !rows_->Field(qty_).IsNull() &&
            !rows_->Field(cost_).IsNull()) {
            line_ = sql::Value(LineTotal(rows_->Field(qty_).Number(), rows_->Field(cost_).Number(),
                                         discount_ >= 0 ? rows_->Field(discount_).Number() : 0));
            worked_ = true;
        }
        return true;
    }
    const sql::Value& Field(int index) const override {
        // The reference to line_ holds only until the next call to Next.
        return worked_ && index == total_ ? line_ : rows_->Field(index);
    }
    long long RecordsAffected() const override { return rows_->RecordsAffected(); }

  private:
    std::unique_ptr<sql::RowStream> rows_;
    const int total_, qty_, cost_, discount_;
    bool worked_ = false;
    sql::Value line_;
};

}  // namespace

std::unique_ptr<sql::RowStream> WithLineTotals(std::unique_ptr<sql::RowStream> rows) {
    return std::make_unique<LineTotalsStream>(std::move(rows));
}

// The percent is taken from the already rounded amount: price 12.5 and cost 10 give 2.5 and 25.
ItemMargin MarginOf(double price, double cost) {
    ItemMargin m;
    m.amount = core::RoundHalfEven(price - cost, 2);
    m.percent = cost != 0 ? core::RoundHalfEven(m.amount * 100 / cost, 2) : 0;
    return m;
}

// Unlike MarginOf, the percent comes from the unrounded difference.
double OpenedMarginPercent(double price, double cost) {
    return cost == 0 ? 0 : core::RoundHalfEven((price - cost) * 100 / cost, 2);
}

double OpenedMarginAmount(double price, double cost) {
    return core::RoundHalfEven(price - cost, 4);
}

// The first name that matches wins; a name outside the table gives Other.
EditedColumn EditedColumnNamed(std::string_view name) {
    static const std::pair<const char*, EditedColumn> kEditedColumnNames[] = {
        {"Packing", EditedColumn::Packing},   {"Ctn", EditedColumn::Ctn},
        {"Unit", EditedColumn::Unit},         {"Cost", EditedColumn::Cost},
        {"Discount", EditedColumn::Discount}, {"Total", EditedColumn::Total},
        {"Margin", EditedColumn::Margin},     {"Margins", EditedColumn::Margins}};
    for (const auto& [n, c] : kEditedColumnNames)
        if (sql::SameName(name, n)) return c;
    return EditedColumn::Other;
}

// qty and cost start from the line and are replaced as the edits work them out, so later steps use
// the new values. A Cost or Discount edit relies on line.cost and line.discount already holding
// the edited value.
EntryLineChange LineAfterEdit(const EntryLineNumbers& line, EditedColumn edited,
                              bool marginsEdited) {
    EntryLineChange out;
    double qty = line.qty;
    double cost = line.cost;
    switch (edited) {
        case EditedColumn::Packing:
        case EditedColumn::Ctn:
        case EditedColumn::Unit:
        case EditedColumn::Cost:
        case EditedColumn::Discount:
            qty = LineQty(line.packing, line.ctn, line.unit);
            out.qty = qty;
            out.total = LineTotal(qty, cost, line.discount);
            break;
        default:
            break;
    }
    // Windows that don't edit margins get only the quantity and the total.
    if (!marginsEdited) return out;
    if (edited == EditedColumn::Total) {
        // A quantity of 0 becomes 1 before the division, so Total 25 makes the cost 25; with
        // quantity 4 it would be 6.25.
        if (qty == 0) out.qty = qty = 1;
        out.cost = cost = core::RoundHalfEven(line.total / qty, 2);
    }
    // Worked out on every edit in a margin window, using the quantity after any change above.
    out.floorQty = rules::stock::FloorPart(qty, line.freeQty, line.wQty);
    // Cost 6.25 and Margin 20 give margins 1.25, and a sale of 7.5 rounded to a whole number with
    // halves to even: 8.
    if (edited == EditedColumn::Margin) {
        const double margins = cost * line.margin / 100;
        out.margins = margins;
        out.sale = core::RoundHalfEven(cost + margins, 0);
    } else if (edited == EditedColumn::Margins) {
        // With a cost of 0 the percent is left unset, but the sale is still cost plus margins.
        if (cost != 0) out.margin = line.margins * 100 / cost;
        out.sale = core::RoundHalfEven(cost + line.margins, 0);
    }
    return out;
}

// Each reason gives one sentence, the second on a new line. Barcodes and line numbers are joined
// with ", ": barcodes 123 and 456 read "barcode(s) 123, 456.".
std::string SaveNotesText(const SaveNotes& notes) {
    std::string out;
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
        return s;
    };
    if (!notes.noItem.empty())
        out += "Not in the item list, so no price was changed for barcode(s) " +
               list(notes.noItem) + ".";
    if (!notes.emptyValue.empty())
        out += std::string(out.empty() ? "" : "\n") + "Line(s) " + list(notes.emptyValue) +
               " left the pack size, cost or price empty: the item list keeps its own.";
    return out;
}

std::string SavedWithNotes(std::string saved, const std::vector<std::string>& notes) {
    for (const std::string& n : notes)
        if (!n.empty()) saved += "\n\n" + n;
    return saved;
}

// Only the number the Packing text starts with enters the text.
std::string PackText(const DocumentLine& l) {
    return "(" + NumberText(sql::LeadingNumber(l.packing)) + "x" + NumberText(l.ctn) + "+" +
           NumberText(l.unit) + ")+" + NumberText(l.freeQty);
}

// Administrators are never refused. For anyone else, the r of each line coded 2 or 3 is listed in
// grid order, comma separated.
std::string CostChangeRefusal(const std::vector<DocumentLine>& lines, bool administrator,
                              std::string_view document) {
    if (administrator) return {};
    std::string rows;
    for (const DocumentLine& l : lines)
        if (ChangesCost(l.change)) rows += (rows.empty() ? "" : ", ") + NumberText(l.r);
    if (rows.empty()) return {};
    return "Only an administrator may change item costs (Change 2 or 3). Clear the Change of "
           "lines " +
           rows + " or ask an administrator to save this " + std::string(document) + ".";
}

void ApplyLineItemChanges(sql::Connection& c, const DocumentLine& l, const ItemChangeContext& who,
                          SaveNotes& notes) {
    // Checked here too, not only by the windows: no path of a save writes a
    // cost for a user the change list does not offer it to.
    if (ChangesCost(l.change) && !who.administrator)
        throw std::runtime_error("Only an administrator may change item costs (Change 2 or 3).");
    const sql::Value barcode = Bound(l.barcode);
    const sql::Value position = Bound(static_cast<long long>(l.position + 1));
    bool listed = false;
    // listed keeps a line's number from entering emptyValue twice when both its pack size and its
    // cost or price are empty.
    auto list = [&] {
        if (!listed) notes.emptyValue.push_back(NumberText(l.r));
        listed = true;
    };
    // An empty pack size never replaces the item's own.
    if (l.packing.empty()) {
        list();
        c.Execute(kItemRow, {position, barcode});
    } else {
        c.Execute(kItemPackAndRow, {l.packing, position, barcode});
    }
    // Pack size and row are written for every line; a code of 0 or less stops here.
    if (l.change <= 0) return;
    const bool price = ChangesPrice(l.change);
    const bool cost = ChangesCost(l.change);
    sql::Recordset item = c.Execute(kItemRead, {barcode});
    if (item.Eof()) {
        notes.noItem.push_back(std::to_string(l.barcode));
        return;
    }
    // A 0 counts as empty. Code 3 with cost 0 changes neither the cost nor the price, even when a
    // sale price is given.
    if ((price && l.sale == 0) || (cost && l.cost == 0)) {
        list();
        return;
    }
    const std::string desc = item.Text("Description");
    core::ItemChange change;
    change.name = "Bill";
    change.oldDescription = change.newDescription = desc;
    change.user = who.user;
    change.barcode = l.barcode;
    change.cost = l.cost;
    change.price = l.sale;
    change.oldCost = item.Number("Cost");
    change.oldPrice = item.Number("Price");
    change.date = who.today;
    change.deleted = true;  // how the document saves have always marked their changes
    // The log records the item's old Cost and Price before the update below overwrites them.
    core::LogItemChange(c, change);
    // The set clause and the values grow together so the placeholders stay in order, with the
    // barcode always last for the where clause. itemdate is written whatever the code.
    std::string set = "itemdate=?";
    std::vector<sql::Value> values{core::SqlDateValue(who.today)};
    if (cost) {
        set += ",Cost=?";
        values.push_back(Bound(l.cost));
    }
    if (price) {
        set += ",Price=?";
        values.push_back(Bound(l.sale));
    }
    values.push_back(barcode);
    c.Execute("update items set " + set + " where barcode=?", values);
}

// The bound values follow the column order of kLineInsert one to one; adding a column means adding
// its value at the same place.
void InsertDocumentLine(sql::Connection& c, const DocumentLine& l, const QDate& date,
                        long long number, int type) {
    c.Execute(kLineInsert,
              {core::SqlDateValue(date), Bound(l.wQty), core::SqlDateValue(l.expiry), PackText(l),
               Bound(l.ctn), Bound(l.unit), Bound(l.bar), Bound(l.oldCost), Bound(l.sale),
               Bound(number), Bound(l.barcode), Bound(l.qty), Bound(l.freeQty), Bound(l.cost),
               Bound(l.discount), l.itemCode, Bound(static_cast<long long>(type)), Bound(l.r)});
}

// Each line's item changes run before its row is inserted; a throw on one line stops the lines
// after it.
void SaveDocumentLines(sql::Connection& c, const std::vector<DocumentLine>& lines,
                       const ItemChangeContext& who, const QDate& date, long long number, int type,
                       SaveNotes& notes) {
    for (const DocumentLine& l : lines) {
        ApplyLineItemChanges(c, l, who, notes);
        InsertDocumentLine(c, l, date, number, type);
    }
}

// Only the first character is capitalised: "order", "15" and "16" give "Order number 15 was taken
// by another order in the meantime. This order was saved as number 16."
std::string NumberTakenMessage(std::string_view document, const std::string& proposed,
                               const std::string& taken) {
    std::string name(document);
    std::string capital = name;
    if (!capital.empty()) capital[0] = static_cast<char>(std::toupper(capital[0]));
    return capital + " number " + proposed + " was taken by another " + name +
           " in the meantime. This " + name + " was saved as number " + taken + ".";
}

}  // namespace rules::documents
