/*
 * Fills and checks the lines of the entry grids. A barcode typed into a line is looked up, and the
 * line is filled with the item's description, costs, prices, margins and stock. A date cell gets a
 * calendar drop-down. Number cells are rounded to the scale of their PODetail column. Before a
 * save, each row's numbers and dates are checked, and the rows that have a barcode become document
 * lines. kNumbers ties each grid column to the PODetail column that bounds it, and both the
 * rounding and the check use it. The last part chooses which columns a document list combo shows.
 */
#include "windows/EntryLines.h"

#include <QDate>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/Bound.h"
#include "core/ui/Clock.h"
#include "core/ui/Controls.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "core/ui/Prompt.h"
#include "core/ui/ScreenDate.h"
#include "core/ui/WindowRoutines.h"
#include "windows/EntryGrid.h"

namespace core {

namespace {

std::string Num(double v) {
    return sql::FormatNumber(v);
}

}  // namespace

bool FillLineFromItem(Session& s, ui::DataGrid& g, const LineFillRules& rules, ui::Prompt& prompt,
                      const std::string& caption) {
    // The look-up follows the barcode through the aliases it visits (walk.visited) and reports
    // where the walk ended (walk.end).
    const std::string typed = sql::TrimBlanksAndTabs(g.Text("BarCode"));
    rules::documents::ItemLookup found =
        rules::documents::LookUpItemCode(core::MainConnectionOf(s), typed);
    // The session keeps the look-up's text only when the look-up returned one.
    if (!found.sqlText.empty()) s.SqlText = found.sqlText;
    const AliasWalk& walk = found.walk;
    if (!found.error.empty() && !typed.empty()) {
        // A look-up the database refused found nothing: say why, not that
        // the item does not exist.
        prompt.Message(found.error, ui::Buttons::Ok, ui::Icon::Critical, caption);
        GoToCell(g, g.Row(), "BarCode");
        return false;
    }
    // When nothing was found for an empty barcode cell, the function returns quietly. A typed
    // barcode that found nothing is reported to the operator.
    if (walk.end != AliasEnd::Item) {
        if (typed.empty()) return false;
        // When the walk passed through aliases before finding nothing, the cell shows the barcode
        // the walk reached.
        if (walk.end == AliasEnd::NotFound && !walk.visited.empty())
            g.SetText("BarCode", Num(static_cast<double>(walk.barcode)));
        prompt.Message(rules::documents::ItemNotFoundText(walk), ui::Buttons::Ok,
                       ui::Icon::Information, caption);
        g.Refresh();
        GoToCell(g, g.Row(), "BarCode");
        return false;
    }
    sql::Recordset& item = found.item;
    s.SharedRs = item;
    const double price = item.Number("Price");
    const double cost = item.Number("Cost");
    g.SetText("Description", item.Text("Description"));
    g.SetText("BarCode", sql::TrimBlanksAndTabs(item.Text("BarCode")));
    g.SetText("ItemCode", item.Text("ItemCode"));
    g.SetText("OldCost", Num(cost));
    const std::string packing = sql::TrimBlanksAndTabs(g.Text("Packing"));
    // The item's packing replaces only a blank packing, a "0", or one that reads as 1. Any other
    // packing typed in the line stays.
    if (packing.empty() || packing == "0" || sql::LeadingNumber(packing) == 1)
        g.SetText("Packing", sql::TrimBlanksAndTabs(item.Text("Packing")));
    // The supplier's own price and quantity for this barcode, read from SupplierItems, fill Cost
    // and Qty only when those cells are blank.
    const std::string supplierRow = " Where Supplierid=" + std::to_string(rules.supplierId) +
                                    "  and BarCode=" + Num(g.Number("BarCode"));
    if (sql::TrimBlanksAndTabs(g.Text("Cost")).empty())
        g.SetText(
            "Cost",
            Num(sql::LeadingNumber(GetScalar(s, "Select Price from SupplierItems" + supplierRow))));
    if (sql::TrimBlanksAndTabs(g.Text("Qty")).empty())
        g.SetText(
            "Qty",
            Num(sql::LeadingNumber(GetScalar(s, "Select Qty from SupplierItems" + supplierRow))));
    // A cost that is still 0 falls back to the item's stored cost.
    if (g.Number("Cost") == 0) g.SetText("Cost", Num(cost));
    // When Unit is filled, LineQty recomputes Qty from Packing, Ctn and Unit, overriding the
    // quantity set above.
    if (g.Number("Unit") != 0)
        g.SetText("Qty", Num(rules::documents::LineQty(g.Number("Packing"), g.Number("Ctn"),
                                                       g.Number("Unit"))));
    // Total uses Qty and Cost as they stand after all the steps above, so it must come after them.
    g.SetText("Total", Num(g.Number("Qty") * g.Number("Cost")));
    // Sale and OldSale both start at the item's price. The pack rule below may change Sale only.
    g.SetText("Sale", Num(price));
    g.SetText("OldSale", Num(price));
    g.SetText("Department", item.Text("DepartmentName"));
    // A description that names a pack of a base item prices the line as a share of the base item's
    // GPrice, and the description becomes the pack's name.
    if (const auto pack = PackOf(g.Text("Description"))) {
        // A pack is priced as its share of the base item's price.
        const double gprice = sql::LeadingNumber(GetScalar(
            s, "select GPrice from Items where barcode=" + std::to_string(pack->baseBarcode)));
        double sale = 0;
        // Worked example: GPrice 10 over divisor 4 gives 2.5. UpToWholeUnit lifts this to 3, and
        // the other rule rounds half to even, giving 2.
        if (rules.packPrice == PackPriceRounding::UpToWholeUnit) {
            const double p = RoundHalfEven(gprice / pack->divisor, 2);
            // A price that is already whole stays. Any fraction lifts it to the next whole unit.
            sale = p == std::floor(p) ? p : std::floor(p) + 1;
        } else {
            sale = RoundHalfEven(gprice / pack->divisor, 0);
        }
        g.SetText("Sale", Num(sale));
        g.SetText("Description", pack->name);
    }
    // The margin comes from the item's stored price and cost, not from the line's Sale or Cost as
    // they were set above.
    const rules::documents::ItemMargin margin = rules::documents::MarginOf(price, cost);
    g.SetText("Margins", Num(margin.amount));
    g.SetText("Margin", Num(margin.percent));
    const std::string b = std::to_string(walk.barcode);
    // The warehouse sums are written first. ShowLineStock below overwrites wStock and FQty when
    // StockView has the barcode and the grid has those columns.
    if (rules.warehouseSums) {
        g.SetText("wStock",
                  GetScalar(s, "Select sum(wQty) as wQty from wStocks where barcode=" + b));
        g.SetText("FQty", GetScalar(s, "Select sum(fQty) as fQty from wStocks where barcode=" + b));
    }
    ShowLineStock(s, g, g.Row(), walk.barcode);
    // A filled line does not leave with Qty 0: it defaults to 1.
    if (g.Number("Qty") == 0) g.SetText("Qty", "1");
    return true;
}

void ShowLineStock(Session& s, ui::DataGrid& g, int row, long long barcode) {
    try {
        s.SharedRs2 = MainConnectionOf(s).Execute("Select * from StockView  where BarCode=" +
                                                  std::to_string(barcode));
        // When StockView has no row for the barcode, the stock cells keep what they held.
        if (!s.SharedRs2.Eof()) {
            // tStock is the sum of the four: wQty 10, fQty 5, dQty 2 and tQty 1 give 18.
            const double w = s.SharedRs2.Number("wQty"), f = s.SharedRs2.Number("fQty"),
                         d = s.SharedRs2.Number("dQty"), t = s.SharedRs2.Number("tQty");
            // Only columns the grid has are written, so a grid that lacks some stock columns still
            // gets the others.
            auto set = [&](const char* col, double v) {
                if (g.FindColumn(col) >= 0) g.SetCellText(row, col, Num(v));
            };
            set("wStock", w);
            set("FQty", f);
            set("dStock", d);
            set("Theft", t);
            set("tStock", f + w + d + t);
        }
    } catch (const std::exception&) {
        // The stock columns are for the operator's information: a failing
        // stock read leaves them as they were.
        s.SharedRs2 = sql::Recordset();
    }
}

void ShowDateDropDown(QWidget& window, ui::DataGrid& g, ui::DateBox& box, std::string_view col) {
    const int c = g.ColumnAt(col);
    const int row = g.Row();
    // When the current row lies outside the grid, no calendar opens.
    if (row < 0 || row >= g.Rows()) return;
    // A cell that holds no date, or the no-expiry mark, opens the calendar
    // at today.
    const std::optional<QDate> day = ReadScreenDate(g.CellText(row, c));
    box.SetValue(day && *day != rules::documents::NoExpiryDate() ? *day : ui::Today());
    // The cell is scrolled into view before its rectangle is read, so that the box is placed over
    // the visible cell.
    g.scrollTo(g.model()->index(row, c));
    const QRect cell = g.visualRect(g.model()->index(row, c));
    // The box is placed in the window's coordinates, so the cell's corner is mapped there from the
    // grid's viewport. The box is made at least as large as both the cell and its own size hint.
    const QPoint at = g.viewport()->mapTo(&window, cell.topLeft());
    const QSize size(std::max(cell.width(), box.sizeHint().width()),
                     std::max(cell.height(), box.sizeHint().height()));
    box.setGeometry(QRect(at, size));
    box.show();
    box.raise();
    box.setFocus();
}

void DateDropDownKey(int& keyAscii, ui::DataGrid& g, ui::DateBox& box, std::string_view col) {
    // Only Enter takes the date into the cell. Other keys pass on unchanged.
    if (keyAscii != ui::kKeyEnter) return;
    g.SetText(col, ScreenDate(box.Value()));
    keyAscii = 0;  // the focus goes back to the grid, not on to the next box
    box.hide();
    g.setFocus();
}

namespace {

// The entry grids' number columns and where each is stored.
struct Stored {
    const char* name;
    const char* column;
};
// Each entry pairs a grid column's name with the PODetail column whose type bounds it. Sale is
// stored as Price and B as Bar.
constexpr Stored kNumbers[] = {
    {"R", "R"},
    // the pack is kept as the line's text, but multiplies the cartons
    // into Qty
    {"Packing", "Qty"},
    {"Ctn", "Ctn"},
    {"Unit", "Unit"},
    {"Qty", "Qty"},
    {"FreeQty", "FreeQty"},
    {"wQty", "wQty"},
    {"B", "Bar"},
    {"Cost", "Cost"},
    {"OldCost", "OldCost"},
    {"Sale", "Price"},
    {"Discount", "Discount"},
    {"Change", "Change"},
};

}  // namespace

bool RoundToColumn(sql::Connection& c, ui::DataGrid& g, int row, int col, std::string_view table,
                   std::string_view column) {
    // A cell outside the grid is not rounded.
    if (row < 0 || row >= g.Rows() || col < 0 || col >= g.Cols()) return false;
    const std::string typed = sql::TrimBlanksAndTabs(g.CellText(row, col));
    if (!IsNumberText(typed)) return false;  // the save refuses it, naming it
    const std::optional<NumericColumn> stored = NumericColumnOf(c, table, column);
    // When NumericColumnOf gives no description for the column, nothing is rounded.
    if (!stored) return false;
    const double value = sql::LeadingNumber(typed);
    // Worked example: with scale 0, 2.5 is kept as 3 and -2.5 as -3. The rounded text is written
    // back, and true tells the caller that the cell changed.
    const double kept = sql::RoundHalfAwayFromZero(value, stored->scale);
    // A value that already fits leaves the cell's text exactly as typed.
    if (kept == value) return false;
    g.SetCellText(row, col, sql::FormatNumber(kept));
    return true;
}

bool RoundToStored(sql::Connection& c, ui::DataGrid& g, int row, int col) {
    if (col < 0 || col >= g.Cols()) return false;
    const std::string& name = g.ColumnName(col);
    // The pack is the line's text; the price-change code is a code.
    if (name == "Packing" || name == "Change") return false;
    // Packing maps to Qty in kNumbers, but it is excluded above, so it is never rounded to Qty's
    // scale.
    for (const Stored& n : kNumbers)
        if (name == n.name) return RoundToColumn(c, g, row, col, "PODetail", n.column);
    return false;
}

std::string GridNumbersRefusal(sql::Connection& c, const ui::DataGrid& g) {
    struct Checked {
        int col;
        std::optional<NumericColumn> stored;
    };
    std::vector<Checked> checked;
    // Change is held against a declared int, not against a PODetail column. Packing is checked
    // against Qty's column.
    for (const Stored& n : kNumbers)
        if (const int col = g.FindColumn(n.name); col >= 0)
            checked.push_back({col, std::string_view(n.name) == "Change"
                                        // a code of the price-change list
                                        ? NumericColumnOfDeclared("int")
                                        : NumericColumnOf(c, "PODetail", n.column)});
    const int barcode = g.FindColumn("BarCode");
    // A grid without a BarCode column is not checked at all.
    if (barcode < 0) return {};
    for (int i = 0; i < g.Rows(); ++i) {
        // Refusals name the row counting from 1 and the column's caption, for example "Row 3,
        // Cost".
        const std::string row = "Row " + std::to_string(i + 1) + ", ";
        // In each row the barcode is checked before the numbers. The first refusal found in row
        // order ends the scan.
        if (std::string why =
                BarcodeRefusal(row + g.ColumnCaption(barcode), g.CellText(i, barcode));
            !why.empty())
            return why;
        for (const Checked& k : checked)
            if (std::string why = TypedNumberRefusal(row + g.ColumnCaption(k.col),
                                                     g.CellText(i, k.col), k.stored);
                !why.empty())
                return why;
    }
    return {};
}

std::string DateCellRefusal(const ui::DataGrid& g, std::string_view col, std::string_view caption) {
    const int c = g.FindColumn(col);
    if (c < 0) return {};
    for (int i = 0; i < g.Rows(); ++i) {
        // Rows without a barcode are skipped, so their date cells are not checked.
        if (sql::TrimBlanksAndTabs(g.CellText(i, "BarCode")).empty()) continue;
        const std::string text = sql::TrimBlanksAndTabs(g.CellText(i, c));
        // An empty date is accepted. LinesOfGrid saves it as the no-expiry date.
        if (text.empty() || ReadScreenDate(text)) continue;
        return ui::NotADate("Row " + std::to_string(i + 1) + ", " + std::string(caption), text);
    }
    return {};
}

std::vector<rules::documents::DocumentLine> LinesOfGrid(const ui::DataGrid& g, int listCode) {
    std::vector<rules::documents::DocumentLine> lines;
    for (int i = 0; i < g.Rows(); ++i) {
        // A row whose barcode is empty, or does not read as a barcode, counts as 0 and is skipped.
        const long long b = BarcodeOf(g.CellText(i, "BarCode")).value_or(0);
        if (b == 0) continue;
        rules::documents::DocumentLine l;
        // The position is the grid's row index, counting from 0.
        l.position = i;
        l.barcode = b;
        const std::string r = sql::TrimBlanksAndTabs(g.CellText(i, "R"));
        // An empty R takes the row's number counting from 1, so row index 4 gives R 5.
        l.r = r.empty() ? i + 1 : sql::LeadingNumber(r);
        // The window refuses a cell that is no date before it takes the
        // lines (DateCellRefusal); one that reaches here anyway stops the save.
        const std::string exp = sql::TrimBlanksAndTabs(g.CellText(i, "Expirey"));
        const std::optional<QDate> expiry = ReadScreenDate(exp);
        if (!exp.empty() && !expiry)
            throw std::invalid_argument(
                DateCellRefusal(g, "Expirey", g.ColumnCaption(g.FindColumn("Expirey"))));
        l.expiry = exp.empty() ? rules::documents::NoExpiryDate() : *expiry;
        l.packing = sql::TrimBlanksAndTabs(g.CellText(i, "Packing"));
        auto n = [&](const char* col) { return g.CellNumber(i, col); };
        l.ctn = n("Ctn");
        l.unit = n("Unit");
        l.qty = n("Qty");
        l.freeQty = n("FreeQty");
        l.wQty = n("wQty");
        l.bar = n("B");
        l.oldCost = n("OldCost");
        l.sale = n("Sale");
        l.cost = n("Cost");
        l.discount = n("Discount");
        l.itemCode = sql::TrimBlanksAndTabs(g.CellText(i, "ItemCode"));
        // A list code above 0 replaces every line's own Change cell.
        l.change = listCode > 0 ? listCode : static_cast<int>(n("Change"));
        lines.push_back(std::move(l));
    }
    return lines;
}

// ---- Document lists ----

namespace {

// The columns a document list shows. The combo hides every other column.
constexpr const char* kListColumns[] = {
    "SupplierName", "PoNo",       "PoDate",        "ReMarks", "TermName",
    "Discount",     "PayMode",    "PayDays",       "Status",  "BranchName",
    "GrnNo",        "SupplierId", "ContactPerson", "Address", "Phone",
    "Mobile",       "Fax",        "Country",       "City",    "SDate",
    "CreditLimit",  "PaymentBal", "ZipCode",       "Email",   "WebSite"};

bool ListedColumn(const std::string& name) {
    // Names are matched through sql::SameName.
    for (const char* c : kListColumns)
        if (sql::SameName(name, c)) return true;
    return false;
}

}  // namespace

void ShowDocumentListColumns(ui::BoundCombo& box) {
    // A combo without a PoNo column is left as it is.
    if (box.FindColumn("PoNo") < 0) return;
    for (int c = 0; c < box.Cols(); ++c) box.SetColumnVisible(c, ListedColumn(box.ColumnName(c)));
    // PoNo is the column the combo displays.
    box.SetDisplayColumn("PoNo");
}

}  // namespace core
