// The floor window's item tools: the lists that replace the entry grid's
// lines, the query box, the narrowing of the item drop-down, the supplier-item
// search, the document's items by cost, the document list refresh, the
// line-range totals and the item clean-up. The work shared with the order
// window lives in core/ItemTools.
#include "floor/FloorItemTools.h"

#include <exception>
#include <string>
#include <vector>

#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Keys.h"
#include "core/ui/TypedText.h"
#include "floor/FloorOpen.h"
#include "floor/frmFloorSale.h"
#include "windows/EntryGrid.h"

namespace floor_transfers {

namespace {

// Every number put into the statements below passes through sql::NumberLiteral here, so it reaches
// SQL as a number literal and never as typed text.
std::string N(double v) {
    return sql::NumberLiteral(v);
}

// The shared head of the F4 to F6 searches. SDate comes back as text through convert style 6, and
// the text ends with "where " so that each caller appends its own condition.
const char* kSearchColumns =
    " SELECT  SupplierID, SupplierName, BarCode, Description, Packing,Qty, Price,Cost,Retail, "
    "convert(nvarchar(50),SDate,6) AS Sdate From SupplierItemViews where ";

}  // namespace

// ---- Queries ----

std::string DepartmentItemsQuery(double departmentId) {
    // d_Click passes 0 when no department row is chosen, and the statement then reads
    // "Departmentid= 0".
    return "select * from items where barcode in( Select  barcode from ItemView Where "
           "Departmentid= " +
           N(departmentId) + ") order by Description";
}

// rateColumn is the range grid's current column, or -1 when the grid has no rows; any column
// outside 0 to 3 gives no condition. Example: column 2 with FCost "5" and TCost "12" gives " and
// Price between  5 and 12".
std::string PriceRangeCondition(int rateColumn, const std::string& fSale, const std::string& tSale,
                                const std::string& fCost, const std::string& tCost) {
    // Both pairs filter the supplier item's Price: that is how the search has
    // always read its cost range.
    if ((rateColumn == 0 || rateColumn == 1) && !sql::TrimWhite(fSale).empty())
        return " and Price between " + N(sql::LeadingNumber(fSale)) + " and " +
               N(sql::LeadingNumber(tSale));
    // The two column pairs do not overlap, so at most one branch can apply, and the sale cells
    // never affect a cost column.
    if ((rateColumn == 2 || rateColumn == 3) && !sql::TrimWhite(fCost).empty())
        return " and Price between  " + N(sql::LeadingNumber(fCost)) + " and " +
               N(sql::LeadingNumber(tCost));
    // The empty text lets callers append the result without testing it first.
    return {};
}

// The words and the range are appended directly after the supplier condition or after "1=1 ", so
// each must be empty or begin with its own connective, as PriceRangeCondition's " and Price" does.
std::string SupplierItemSearch(int key, const std::string& supplier, const std::string& words,
                               const std::string& range) {
    // The supplier condition is built for every key, though F6 and F7 leave it out; the name is
    // trimmed and then quoted through QuoteN.
    const std::string who = "SupplierName=" + sql::QuoteN(sql::TrimWhite(supplier));
    switch (key) {
        case ui::kKeyF4:
            return kSearchColumns + who + " " + words + range + " order by Description";
        case ui::kKeyF5:
            return kSearchColumns + who + "  order by Description";
        case ui::kKeyF6:
            // kSearchColumns is a const char*, so it is wrapped in std::string: adding the literal
            // "1=1 " to a bare pointer would not compile, whereas F4 and F5 already start from the
            // std::string `who`.
            return std::string(kSearchColumns) + "1=1 " + words + "  order by Description";
        case ui::kKeyF7:
            // F7 reads the catalogue instead of SupplierItemViews. It fills the supplier columns
            // with '-' and Sdate with 1, shows Cost as Price and Price as Retail, so the result
            // carries the same column names as the other searches.
            return " SELECT  '-' as SupplierID, '-' as SupplierName, BarCode, Description,Packing, "
                   "1 as Qty, Cost as Price,Cost,Price as Retail, 1 AS Sdate From Items where "
                   "1=1 " +
                   words + " order by Description";
        // Any other key gives an empty statement.
        default:
            return {};
    }
}

// The document number is cast to long long, which drops any fraction (1500.7 becomes "1500").
// BETWEEN includes both ends, so from 1 to 10 sums lines R 1 through 10.
std::string LineRangeTotalQuery(double number, int type, double from, double to) {
    return "Select sum(Qty*Cost) as Total from PoDetail where Pono=" +
           std::to_string(static_cast<long long>(number)) + " and Types=" + std::to_string(type) +
           " and R between " + N(from) + " and " + N(to);
}

// ---- The window ----

void frmFloorSale::WireItemTools() {
    d.SetCaption("");
    Items.setToolTip("F9: price-1 items beginning with this word");
    qText.setToolTip("F9 barcodes (by barcode), F8 (by description), F7 run");
    Description.setToolTip("Press F4 For Search");
    d.Click = [this] { d_Click(); };
    qText.KeyStroke = [this](int& k, int s) { qText_KeyStroke(k, s); };
    Items.KeyStroke = [this](int& k, int s) { Items_KeyStroke(k, s); };
    NewCodes.Click = [this] { NewCodes_Click(); };
    Description.KeyStroke = [this](int& k, int s) { Description_KeyStroke(k, s); };
    RateGrid.KeyStroke = [this](int& k, int s) { RateGrid_KeyStroke(k, s); };
    RateGrid.DblClick = [this] { RateGrid_DblClick(); };
    // The row and column arguments are dropped; the handler reads SupplierGrid.Row() itself.
    SupplierGrid.CellChosen = [this](int, int) { SupplierGrid_CellChosen(); };
    btnCost.Click = [this] { btnCost_Click(); };
    PoRefresh.Click = [this] { PoRefresh_Click(); };
    GridTotal.Click = [this] { GridTotal_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    // The layout file name is fixed, and its path is resolved per session; btnCost_Click writes
    // the item grid's layout to it.
    GridLayoutFile = core::GridLayoutPath(Session(), "a.grd");
}

// With no department row chosen, 0 is used. Items and qText are cleared only when ListItems
// reports success, so a failed listing keeps the typed text for another try.
void frmFloorSale::d_Click() {
    const double department =
        DepartmentId.Row() >= 0 ? sql::LeadingNumber(DepartmentId.Value("DepartmentID")) : 0;
    if (ListItems(DepartmentItemsQuery(department), false, false)) {
        Items.SetText("");
        qText.SetText("");
    }
}

// F7 runs the box's text as a statement on the main connection, while F8 and F9 read it as a
// barcode list; a blank box returns before any key is looked at.
void frmFloorSale::qText_KeyStroke(int& keyCode, int /*shift*/) {
    const std::string memo = qText.Text();
    if (sql::TrimWhite(memo).empty()) return;
    if (keyCode == ui::kKeyF7) {
        // The statement runs only once ConfirmTypedSql returns true. A failure is shown as a
        // message, and the text stays in the box.
        if (!core::ConfirmTypedSql(Session(), Prompt(), memo, Caption())) return;
        try {
            ui::BusyCursor busy;
            core::MainConnectionOf(Session()).Execute(memo);
        } catch (const std::exception& e) {
            Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        }
        return;
    }
    // Every key other than F7, F8 and F9 stops here.
    if (keyCode != ui::kKeyF8 && keyCode != ui::kKeyF9) return;
    const auto list = core::BarcodeListOf(Session(), Prompt(), memo, Caption());
    // An empty result from BarcodeListOf stops the listing, and Items keeps its text.
    if (!list) return;
    // F9 orders the listed items by barcode and F8 by description.
    if (ListItems(core::BarcodeListQuery(list->inner, keyCode == ui::kKeyF9
                                                          ? core::ListOrder::Barcode
                                                          : core::ListOrder::Description),
                  list->typedSql, false))
        Items.SetText("");
}

// Only F9 with a non-blank word lists anything; Items is cleared only after a successful listing.
void frmFloorSale::Items_KeyStroke(int& keyCode, int /*shift*/) {
    const std::string word = sql::TrimWhite(Items.Text());
    if (word.empty() || keyCode != ui::kKeyF9) return;
    if (ListItems(core::DescriptionWordQuery(word), false, true)) Items.SetText("");
}

// The checkbox swaps the drop-down's source between new items and all items. If the refresh fails,
// the new source stays set and the error is shown.
void frmFloorSale::NewCodes_Click() {
    adoItem.SetRecordSource(core::ItemDropDownQuery(
        NewCodes.isChecked() ? core::ItemDropDown::NewItems : core::ItemDropDown::All));
    try {
        adoItem.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

// The key test relies on F4 to F7 being consecutive codes. Only F4 rebuilds RangeFilter and
// WordFilter from the range grid and the description box; F5 to F7 reuse whatever the last F4
// stored.
void frmFloorSale::Description_KeyStroke(int& keyCode, int /*shift*/) {
    if (keyCode < ui::kKeyF4 || keyCode > ui::kKeyF7) return;
    if (keyCode == ui::kKeyF4) {
        // An empty range grid gives -1, so nothing is checked and PriceRangeCondition returns no
        // condition.
        const int col = RateGrid.Rows() > 0 ? RateGrid.Col() : -1;
        auto cell = [&](const char* c) {
            return RateGrid.Rows() > 0 ? RateGrid.CellText(0, c) : std::string();
        };
        // A bound that is no number searches for nothing the clerk meant.
        // Only the pair the search reads is checked (the current cell's): a
        // stale bound of the other pair stops no search.
        const bool costPair = col == 2 || col == 3;
        // Example: with the current cell in column 3, only FCost and TCost are checked; in column
        // 0 or 1, only FSale and TSale.
        const std::vector<const char*> read =
            col < 0 ? std::vector<const char*>{}
                    : (costPair ? std::vector<const char*>{"FCost", "TCost"}
                                : std::vector<const char*>{"FSale", "TSale"});
        for (const char* c : read)
            if (const std::string why = core::TypedNumberRefusal(c, cell(c), std::nullopt);
                !why.empty()) {
                // The first refused cell stops the search before either stored filter is replaced.
                Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
                return;
            }
        RangeFilter =
            PriceRangeCondition(col, cell("FSale"), cell("TSale"), cell("FCost"), cell("TCost"));
        WordFilter = core::DescriptionWordConditions(Description.Text());
    }
    // SupplierId's text is passed untrimmed, because SupplierItemSearch trims and quotes it.
    const std::string query =
        SupplierItemSearch(keyCode, SupplierId.Text(), WordFilter, RangeFilter);
    try {
        ui::BusyCursor busy;
        // If Refresh throws, the new record source stays set and only the message tells of the
        // failure.
        adosupplieritem.SetRecordSource(query);
        adosupplieritem.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmFloorSale::RateGrid_KeyStroke(int& keyCode, int shift) {
    // Keys on the range grid run the same searches, so F4 to F7 work from there too.
    Description_KeyStroke(keyCode, shift);
}

void frmFloorSale::RateGrid_DblClick() {
    // Clearing the grid leaves RangeFilter as it was; F5 to F7 keep using it until the next F4
    // rebuilds it.
    core::ClearRangeGrid(RateGrid);
}

void frmFloorSale::SupplierGrid_CellChosen() {
    // Nothing is copied when no row is chosen or the result has no BarCode column.
    if (SupplierGrid.Row() < 0 || SupplierGrid.FindColumn("BarCode") < 0) return;
    Barcode2.SetText(SupplierGrid.CellText(SupplierGrid.Row(), "BarCode"));
}

void frmFloorSale::btnCost_Click() {
    try {
        // When the listing fails, the return skips saving the layout, so the layout is written
        // only for a list that was shown.
        ShowDocumentItems(core::kByCost);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    // The layout is a convenience: a file that cannot be written never costs
    // the operator the list.
    core::SaveGridLayoutQuietly(ItemGrid, GridLayoutFile);
}

void frmFloorSale::PoRefresh_Click() {
    // given back first: the list's fill holds it until the list is whole
    PoNo.setEnabled(true);
    try {
        ui::BusyCursor busy;
        ShowDocumentList(FloorDocumentList(docType_), true);
        // The document items are refreshed only when a record source was set earlier, by a save,
        // an opening or a cost listing.
        if (!adoItems.RecordSource().empty()) adoItems.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmFloorSale::GridTotal_Click() {
    // A blank document number does nothing and shows no message.
    if (sql::TrimWhite(PoNo.Text()).empty()) return;
    auto& s = Session();
    // The document number and each range as typed, whole: a text that is no
    // number is refused, naming its place, rather than read by its leading
    // digits.
    if (const std::string why =
            core::TypedNumberRefusal(ui::CaptionOfBox(PoNo), PoNo.Text(), std::nullopt);
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    // LeadingNumber is applied only after the whole text passed as a number, so it reads the full
    // value.
    const double number = sql::LeadingNumber(PoNo.Text());
    Grid.Refresh();
    std::string refused;
    // Every row is worked through, even after a refusal. Only the first refusal across all rows is
    // shown, once, after the loop.
    for (int r = 0; r < Grid.Rows(); ++r) {
        Grid.SetRow(r);
        const std::string from = sql::TrimWhite(Grid.CellText(r, "From"));
        const std::string to = sql::TrimWhite(Grid.CellText(r, "To"));
        std::string why;
        // "From" is checked first; once it is refused, "To" is not looked at, so each row names
        // one bad cell at most.
        for (const auto& [caption, text] : {std::pair{"From", &from}, std::pair{"To", &to}})
            if (why.empty())
                why = core::TypedNumberRefusal("Row " + std::to_string(r + 1) + ", " + caption,
                                               *text, std::nullopt);
        // A row with either bound blank gets "0", a refused row gets an empty Total, and a row
        // with From 1 and To 10 gets the value of lines R 1 to 10.
        std::string total = "0";
        if (!why.empty()) {
            // no total rather than the total of another range
            total.clear();
            if (refused.empty()) refused = why;
        } else if (!from.empty() && !to.empty()) {
            total =
                core::GetScalar(s, LineRangeTotalQuery(number, docType_, sql::LeadingNumber(from),
                                                       sql::LeadingNumber(to)));
        }
        // Each row's Total is rewritten, so no stale total from an earlier click remains.
        Grid.SetCellText(r, "Total", total);
    }
    if (!refused.empty())
        Prompt().Message(refused, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
}

void frmFloorSale::Command3_Click() {
    // The clean-up is limited to unmarked items; asking and running are both left to
    // AskAndCleanUpItems.
    core::AskAndCleanUpItems(Session(), Prompt(), Caption(), core::CleanUpScope::UnmarkedItems);
}

}  // namespace floor_transfers
