/*
 * DocumentEntryWindow lets the operator type a document's lines into a grid and open a saved
 * document into it. AttachEntry must run first: it stores the controls and connects their events
 * to the handlers, and every handler reaches the controls through controls_. traits_ holds what
 * differs between entry windows: where Enter goes after BarCode and Unit, which columns end a
 * line, the messages, and the pricing switches. keptLines_ is a snapshot of the grid taken by
 * KeepLines after listing or opening, and closing, clearing and replacing compare the grid against
 * it. unshown_ holds the opened document's lines that the grid did not show.
 */
#include "windows/DocumentEntryWindow.h"

#include "core/Connections.h"
#include "core/ItemTools.h"
#include "core/ListFill.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Names.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowRoutines.h"
#include "rules/DocumentLines.h"
#include "windows/EntryGrid.h"

namespace core {

namespace {

// An absent value gives an empty cell rather than "0".
std::string EntryNumberText(const std::optional<double>& v) {
    return v ? sql::FormatNumber(*v) : std::string();
}

// The cast truncates toward zero, so 30.7 pay days shows as "30".
std::string EntryWholeText(double v) {
    return std::to_string(static_cast<long long>(v));
}

}  // namespace

// Only the traits are set here, and no handler may run before AttachEntry supplies the controls.
DocumentEntryWindow::DocumentEntryWindow(core::Session& session, QWidget* parent,
                                         EntryWindowTraits traits)
    : SessionWindow(session, parent), traits_(std::move(traits)) {}

// The handlers capture this, so these controls' events call back into this window for as long as
// they are connected.
void DocumentEntryWindow::AttachEntry(EntryControls controls) {
    controls_ = std::move(controls);
    EntryControls& c = controls_;
    c.grid->InitColumns = [this] { GrdDetails_InitColumns(); };
    c.grid->CellChosen = [this](int, int) { GrdDetails_CellChosen(); };
    c.grid->KeyStroke = [this](int& k, int s) { GrdDetails_KeyStroke(k, s); };
    c.grid->KeyPress = [this](int& k) { GrdDetails_KeyPress(k); };
    c.grid->DblClick = [this] { TellLinesClosed(); };
    c.grid->CellAction = [this] { GrdDetails_CellAction(); };
    c.grid->CellEdited = [this](int col) { GrdDetails_CellEdited(col); };
    c.dditem->RowChosen = [this] { dditem_RowChosen(); };
    c.ddDate->KeyPress = [this](int& k) { ddDate_KeyPress(k); };
    ui::DateBox* dd = c.ddDate;
    // Only the date box pointer is captured, so losing focus hides that box without going through
    // the window.
    c.ddDate->LostFocus = [dd] { dd->hide(); };
    c.number->InitColumns = [this] { PoNo_InitColumns(); };
    c.timer1->OnTimer = [this] { Timer1_Timer(); };
    c.timer2->OnTimer = [this] { Timer2_Timer(); };
    c.supItems->Click = [this] { SupItems_Click(); };
    c.number->DblClick = [this] { PoNo_DblClick(); };
}

// ---- Window ----

void DocumentEntryWindow::Form_Unload(int& cancel) {
    // Setting cancel to 1 keeps the window open when the operator declines to leave lines that
    // differ from keptLines_.
    if (!MayCloseWithLines(Prompt(), *controls_.grid, keptLines_, Caption())) cancel = 1;
}

// The snapshot is taken after listing and after opening a document, so LinesAsKept is true only
// while the grid matches what was last listed or opened.
void DocumentEntryWindow::KeepLines() {
    keptLines_ = LinesSnapshot(*controls_.grid);
}

bool DocumentEntryWindow::LinesAsKept() const {
    return LinesSnapshot(*controls_.grid) == keptLines_;
}

bool DocumentEntryWindow::MayClearEntry() {
    return MayClearLines(Prompt(), *controls_.grid, keptLines_, Caption());
}

void DocumentEntryWindow::Timer1_Timer() {
    controls_.lblUser->SetCaption(Session().LoggedUserName);
}

void DocumentEntryWindow::Timer2_Timer() {
    controls_.lblUser->SetCaption("");
}

void DocumentEntryWindow::FillChangeCombo() {
    // The full change list is offered only when UserAdmin is exactly 1.
    FillChangeList(*controls_.dbChange, Session().UserAdmin == 1);
}

void DocumentEntryWindow::OpenLinesForTyping() {
    controls_.grid->SetAllowUpdate(true);
    controls_.grid->SetAllowAddNew(true);
}

// The grid is reopened for typing and left with one blank row and the cursor on it, so typing can
// start at once. The owned document is released and the unshown lines are forgotten. Redraw is off
// so that the grid repaints once.
void DocumentEntryWindow::ClearEntry() {
    ui::DataGrid& g = *controls_.grid;
    OpenLinesForTyping();
    g.SetRedraw(false);
    g.RemoveAll();
    g.AddItem("");
    g.MoveFirst();
    g.SetRedraw(true);
    own_.Release();
    unshown_ = {};
}

// The grid is replaced only if the operator agrees (when the traits ask) and the listing succeeds.
// keptLines_ moves to the new lines only on success, so a failed listing keeps the old comparison.
bool DocumentEntryWindow::ListItems(const std::string& query, bool typedSql, bool dash) {
    ui::DataGrid& g = *controls_.grid;
    if (traits_.askBeforeReplacingLines && !MayReplaceLines(Prompt(), g, keptLines_, Caption()))
        return false;
    if (!ListIntoEntryGrid(Session(), Prompt(), Caption(), g, query, typedSql, dash)) return false;
    KeepLines();
    return true;
}

// ---- Supplier and number ----

long long DocumentEntryWindow::ChosenSupplierId() const {
    // Before New fills the supplier list, no supplier can have been chosen.
    if (controls_.supplier->FindColumn("SupplierID") < 0) return 0;
    // The value is truncated to a whole id.
    return static_cast<long long>(controls_.supplier->ValueNumber("SupplierID"));
}

void DocumentEntryWindow::TakeTypedSupplier() {
    controls_.supplier->TakeTypedText("SupplierID");
}

// The highest PoNo for this supplier and document type is read. An empty result passes a null
// Value on to NextSeriesNumber. The query stays in SqlText and its result stays in SharedRs.
// Before a supplier is chosen the query runs for supplier 0.
void DocumentEntryWindow::NextPoNo() {
    auto& s = Session();
    const long long supplier = ChosenSupplierId();
    s.SqlText = "SELECT MAX(PoNo) AS MaxPoNo From  POMaster Where  SupplierID =" +
                std::to_string(supplier) + " and types=" + std::to_string(docType_);
    s.SharedRs = MainConnectionOf(s).Execute(s.SqlText);
    const sql::Value highest = s.SharedRs.Eof() ? sql::Value() : s.SharedRs.Field("MaxPoNo");
    controls_.number->SetText(rules::documents::NextSeriesNumber(supplier, highest));
}

// SqlText is set as well as the list's source, so the shared text names the list on show.
void DocumentEntryWindow::ShowDocumentList(const std::string& sqlText, bool offThread) {
    Session().SqlText = sqlText;
    controls_.numberList->SetRecordSource(sqlText);
    if (offThread)
        RefreshOffThread(*controls_.numberList);
    else
        controls_.numberList->Refresh();
}

// Only the leading number of the number box counts, so "1205 x" reads as document 1205.
void DocumentEntryWindow::ShowDocumentItems(const char* order) {
    controls_.documentItems->SetRecordSource(
        DocumentItemsQuery(sql::LeadingNumber(controls_.number->Text()), docType_, order));
    controls_.documentItems->Refresh();
}

// The supplier's items, the day's documents and the open document's items are refreshed in that
// order. A failure stops the remaining steps and is shown under the window's caption.
void DocumentEntryWindow::PoNo_DblClick() {
    try {
        ui::BusyCursor busy;
        controls_.supplierItems->SetRecordSource(
            " SELECT  SupplierID, SupplierName, BarCode, Description, Qty, Price, "
            "convert(nvarchar(50),SDate,6) AS Sdate From SupplierItems where SupplierName=" +
            sql::QuoteN(sql::TrimWhite(controls_.supplier->Text())) + " order by Description");
        controls_.supplierItems->Refresh();
        ShowDocumentList(traits_.documentsOfDayList(docType_, controls_.date->Value()));
        ShowDocumentItems(kByRowAndDescription);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void DocumentEntryWindow::PoNo_InitColumns() {
    ShowDocumentListColumns(*controls_.number);
}

// Unticked shows every item. Ticked with an empty supplier box leaves the record source as it was,
// but it is still refreshed.
void DocumentEntryWindow::SupItems_Click() {
    ui::Adodc& items = *controls_.itemList;
    if (!controls_.supItems->isChecked()) {
        items.SetRecordSource(ItemDropDownQuery(ItemDropDown::All));
    } else {
        const std::string supplier = sql::TrimWhite(controls_.supplier->Text());
        if (!supplier.empty())
            items.SetRecordSource(ItemDropDownQuery(ItemDropDown::SupplierItems, supplier));
    }
    try {
        // every item of the shop, or a supplier's: off the window's thread
        RefreshOffThread(items);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

// ---- Entry grid ----

void DocumentEntryWindow::GrdDetails_InitColumns() {
    // The expiry column's drop-down is the date box ddDate, dropped down
    // over the cell by F4 in the column (a grid drop-down holds lists).
    controls_.grid->SetColumnDropDown("Description", controls_.dditem);
}

void DocumentEntryWindow::GrdDetails_CellChosen() {
    ui::SelectCellText(*controls_.grid);
}

void DocumentEntryWindow::GoToCell(int row, std::string_view col) {
    core::GoToCell(*controls_.grid, row, col);
}

// The grid is refreshed before the row is read. On the last row a blank row is added first: on row
// 4 of 5 rows, next is 5, which is at least 5, so row 5 is added and then entered.
void DocumentEntryWindow::NextRow(std::string_view col) {
    ui::DataGrid& g = *controls_.grid;
    g.Refresh();
    const int next = g.Row() + 1;
    if (next >= g.Rows()) g.AddItem("");
    GoToCell(next, col);
}

void DocumentEntryWindow::ShowExpiryDropDown() {
    ShowDateDropDown(*this, *controls_.grid, *controls_.ddDate, "Expirey");
}

// True means the lines take no typing and the operator has been told, and key handlers then
// swallow the key. A double-click only shows the message.
bool DocumentEntryWindow::TellLinesClosed() {
    if (controls_.grid->AllowUpdate()) return false;
    Prompt().Message(traits_.linesClosed, ui::Buttons::Ok, ui::Icon::Information, Caption());
    return true;
}

namespace {

// A key that types into a cell, or opens its editor, as opposed to one that
// moves about the grid or is a shortcut.
bool TypesIntoCell(int keyCode, int shift) {
    // Ctrl or Alt make a key a shortcut, so it is never treated as typing. Letters arrive as the
    // upper-case key codes A to Z.
    if (shift & (ui::kCtrlMask | ui::kAltMask)) return false;
    return keyCode == ui::kKeyF2 || keyCode == ui::kKeyDelete || keyCode == ui::kKeyBack ||
           keyCode == ui::kKeySpace || (keyCode >= '0' && keyCode <= '9') ||
           (keyCode >= 'A' && keyCode <= 'Z');
}

}  // namespace

// Characters below space, such as Enter and Backspace, pass through here, and KeyStroke deals with
// those.
void DocumentEntryWindow::GrdDetails_KeyPress(int& keyAscii) {
    // The characters no key code names (punctuation, letters of other
    // scripts) while the lines take no typing.
    if (keyAscii >= ui::kKeySpace && TellLinesClosed()) keyAscii = 0;
}

// Enter walks a line's typed cells in the window's order; from the last, the
// next line's BarCode. With "Rowwise" ticked Enter goes down the column.
void DocumentEntryWindow::GrdDetails_KeyStroke(int& keyCode, int shift) {
    ui::DataGrid& g = *controls_.grid;
    // Zeroing keyCode stops the grid from acting on the key.
    if (TypesIntoCell(keyCode, shift) && TellLinesClosed()) {
        keyCode = 0;
        return;
    }
    const int col = g.Col();
    // A negative column means no current cell, so nothing is done.
    if (col < 0) return;
    const std::string name = g.ColumnName(col);
    auto is = [&](std::string_view n) { return sql::SameName(name, n); };
    if (is("Expirey") && keyCode == ui::kKeyF4) {
        ShowExpiryDropDown();
        return;
    }
    ui::TextBox& barcode2 = *controls_.barcode2;
    // A space in BarCode while barcode2 holds text moves that text into the cell, clears barcode2,
    // and is then handled as Enter so the item lookup runs.
    if (keyCode == ui::kKeySpace && is("BarCode") && !barcode2.Text().empty()) {
        g.SetText("BarCode", barcode2.Text());
        barcode2.SetText("");
        keyCode = ui::kKeyEnter;
    }
    if (keyCode != ui::kKeyEnter) return;
    const bool rowwise = controls_.rowwise && controls_.rowwise->isChecked();
    const int row = g.Row();
    bool last = false;
    // The line is at its end if the current column matches any of the traits' last columns.
    for (const std::string& c : traits_.lastColumns) last = last || is(c);
    if (is("BarCode")) {
        // The cursor moves on only when the lookup succeeds, and a failed lookup stays in the
        // BarCode cell.
        if (LookupItem()) {
            if (rowwise)
                NextRow("BarCode");
            else
                GoToCell(g.Row(), traits_.afterBarCode);
        }
    } else if (col == 0 || is("Description")) {
        GoToCell(row, "BarCode");
    } else if (is("Packing")) {
        GoToCell(row, "Ctn");
    } else if (is("Ctn")) {
        GoToCell(row, "Unit");
    } else if (is("Unit")) {
        if (rowwise)
            NextRow("Unit");
        else
            GoToCell(row, traits_.afterUnit);
    } else if (last) {
        NextRow("BarCode");
    } else {
        // In any other column Enter is left for the grid's own handling.
        return;
    }
    // The move has been made here, so Enter is swallowed to keep the grid from moving a second
    // time.
    keyCode = 0;
}

bool DocumentEntryWindow::LookupItem() {
    LineFillRules rules;
    rules.supplierId = ChosenSupplierId();
    rules.packPrice = traits_.packPrice;
    rules.warehouseSums = traits_.warehouseSums;
    return FillLineFromItem(Session(), *controls_.grid, rules, Prompt(), Caption());
}

void DocumentEntryWindow::GrdDetails_CellAction() {
    AskForItemFromDescription(Session(), *controls_.grid, *this, *this);
}

// The line arithmetic after an edit: the rule names what the edited column
// changes, and only those cells are written.
void DocumentEntryWindow::GrdDetails_CellEdited(int col) {
    ui::DataGrid& g = *controls_.grid;
    if (col < 0 || col >= g.Cols()) return;
    // Rounding runs before the cells are read, so the arithmetic below sees whatever it leaves in
    // the cell.
    RoundToStored(MainConnectionOf(Session()), g, g.Row(), col);
    // A label count is no number of the line: typing one changes no other
    // cell (and leaves the line as it was saved).
    if (sql::SameName(g.ColumnName(col), "BarQty")) return;
    auto n = [&](const char* c) { return g.Number(c); };
    rules::documents::EntryLineNumbers line;
    line.packing = n("Packing");
    line.ctn = n("Ctn");
    line.unit = n("Unit");
    line.qty = n("Qty");
    line.freeQty = n("FreeQty");
    line.wQty = n("wQty");
    line.cost = n("Cost");
    line.discount = n("Discount");
    line.total = n("Total");
    line.margin = n("Margin");
    line.margins = n("Margins");
    // The rule is told which column was edited and whether margins were edited, and it returns
    // only the values that change.
    const rules::documents::EntryLineChange change = LineAfterEdit(
        line, rules::documents::EditedColumnNamed(g.ColumnName(col)), traits_.marginsEdited);
    // Values the rule leaves unset are not written, so those cells keep their text.
    auto put = [&](const char* c, const std::optional<double>& v) {
        if (v) g.SetText(c, sql::FormatNumber(*v));
    };
    put("Qty", change.qty);
    put("Total", change.total);
    put("Cost", change.cost);
    put("FloorQty", change.floorQty);
    put("Margin", change.margin);
    put("Margins", change.margins);
    put("Sale", change.sale);
}

void DocumentEntryWindow::dditem_RowChosen() {
    TakeDropDownItem(*controls_.grid, *controls_.dditem);
}

void DocumentEntryWindow::ddDate_KeyPress(int& keyAscii) {
    DateDropDownKey(keyAscii, *controls_.grid, *controls_.ddDate, "Expirey");
}

// ---- Opening ----

void DocumentEntryWindow::ShowDocumentHeader(const rules::documents::DocumentHeader& h) {
    // Names are trimmed of white space. ClearValues runs before the new values are set, so no
    // value from a previously chosen supplier remains.
    ui::BoundCombo& supplier = *controls_.supplier;
    const std::string name = sql::TrimWhite(h.supplierName);
    // Before New the supplier list is not read yet: the document's supplier
    // is shown all the same, in the columns the list will have.
    if (supplier.FindColumn("SupplierID") < 0 || supplier.FindColumn("SupplierName") < 0)
        supplier.SetColumns({"SupplierID", "SupplierName"});
    supplier.ClearValues();
    supplier.SetText(name);
    supplier.SetValue("SupplierID", std::to_string(h.supplierId));
    supplier.SetValue("SupplierName", name);
    controls_.setStatus(sql::TrimWhite(h.status));
    controls_.setTermName(sql::TrimWhite(h.termName));
    controls_.setPayMode(sql::TrimWhite(h.payMode));
    controls_.setBranchName(sql::TrimWhite(h.branchName));
    controls_.remarks->SetText(sql::TrimWhite(h.remarks));
    // An invalid date leaves the date box as it was.
    if (h.date.isValid()) controls_.date->SetValue(h.date);
    controls_.payDays->SetText(EntryWholeText(h.payDays));
}

// Each row is built by column name and then added whole. With oldCost the Cost and Sale columns
// show the old cost and retail price, but Margin and Margins are always worked from the current
// price and cost. BarQty always starts at "0".
void DocumentEntryWindow::ShowOpenedLines(const std::vector<rules::documents::OpenedLine>& lines,
                                          bool oldCost) {
    ui::DataGrid& g = *controls_.grid;
    g.SetRedraw(false);
    g.RemoveAll();
    for (const rules::documents::OpenedLine& l : lines) {
        std::vector<std::string> row(static_cast<size_t>(g.Cols()));
        auto set = [&](const char* col, std::string v) {
            row[static_cast<size_t>(g.ColumnAt(col))] = std::move(v);
        };
        // A missing cost or price counts as 0 in the margin figures.
        const double cost = l.cost.value_or(0);
        const double price = l.price.value_or(0);
        set("R", EntryNumberText(l.r));
        set("BarCode", EntryNumberText(l.barcode));
        set("Description", l.description);
        set("Packing",
            traits_.packOfLineText ? rules::documents::PackOfPackText(l.packText) : l.packing);
        set("Ctn", EntryNumberText(l.ctn));
        set("Unit", EntryNumberText(l.unit));
        set("Qty", EntryNumberText(l.qty));
        set("wQty", EntryNumberText(l.wQty));
        set("BarQty", "0");
        set("FreeQty", EntryNumberText(l.freeQty));
        set("Cost", EntryNumberText(oldCost ? l.oldCost : l.cost));
        set("Discount", EntryNumberText(l.discount));
        set("OldCost", EntryNumberText(l.oldCost));
        set("Total", EntryNumberText(l.total));
        set("ItemCode", l.itemCode);
        set("Margin", sql::FormatNumber(rules::documents::OpenedMarginPercent(price, cost)));
        set("Margins", sql::FormatNumber(rules::documents::OpenedMarginAmount(price, cost)));
        set("Sale", EntryNumberText(oldCost ? l.retail : l.price));
        set("OldSale", EntryNumberText(l.retail));
        set("Department", l.department);
        set("Expirey", l.expiry.isValid() ? ScreenDate(l.expiry) : std::string());
        // The row has one entry per grid column, so any column not set above is empty.
        g.AddRow(std::move(row));
    }
    g.SetRedraw(true);
}

void DocumentEntryWindow::TakeOpenedDocument(const std::string& number,
                                             rules::documents::KeptLines kept,
                                             rules::records::Snapshot stored) {
    // The document is made the window's own and its shown lines are snapshotted before the unshown
    // lines are stored. The operator is warned with their count only when there are any.
    SetOwnDocument(number, std::move(stored));
    KeepLines();
    unshown_ = std::move(kept);
    if (!unshown_.Empty())
        Prompt().Message(
            rules::documents::UnshownLinesMessage(unshown_.Count(), traits_.documentWord),
            ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
}

}  // namespace core
