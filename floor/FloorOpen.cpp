// Opening saved floor documents (the lists of the number box, the load, F3),
// copying a purchase order into the window, and deleting and printing the
// window's document.
#include "floor/FloorOpen.h"

#include <QDate>
#include <QPointer>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DocumentReport.h"
#include "core/ItemRules.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/WindowRoutines.h"
#include "floor/frmFloorSale.h"
#include "rules/DocumentLines.h"
#include "rules/DocumentOpen.h"
#include "rules/KeptLines.h"
#include "rules/StockLedger.h"
#include "windows/DocumentPrint.h"
#include "windows/EntryLines.h"

namespace floor_transfers {

namespace {

// Numbers shown back in boxes and cells are formatted through sql::FormatNumber.
std::string NumberText(double v) {
    return sql::FormatNumber(v);
}

// The cast truncates toward zero, so 12.9 gives "12". Document numbers go into statements and
// messages through this.
std::string Whole(double v) {
    return std::to_string(static_cast<long long>(v));
}

// The document type is always spliced as digits from an int.
std::string T(int type) {
    return std::to_string(type);
}

}  // namespace

// ---- Queries ----

std::string FloorDocumentList(int type) {
    return "Select * from PoMasterView where Types=" + T(type);
}

// The day goes in through SqlDateLiteral and must equal PODATE exactly.
std::string FloorDocumentsOfDay(int type, const QDate& day) {
    return "Select * from PoMasterView where Types=" + T(type) +
           " and PODATE=" + core::SqlDateLiteral(day);
}

// Types=1 is fixed here: these are the supplier's purchase orders, whatever the window's own type.
std::string SupplierOrdersList(long long supplierId) {
    return "Select * from PoMasterView where Types=1 and Supplierid=" + std::to_string(supplierId);
}

// Both the chosen name and the listed names are trimmed before comparing. Example: a list holding
// "BarCode " accepts "BarCode". The name is spliced unquoted, and only the value is quoted.
std::optional<std::string> LineSearchQuery(int type, const std::vector<std::string>& columns,
                                           const std::string& chosen, const std::string& value) {
    const std::string column = sql::TrimWhite(chosen);
    if (column.empty()) return std::nullopt;
    bool known = false;
    // The loop does not stop at the first match; any match sets known.
    for (const std::string& c : columns)
        if (sql::TrimWhite(c) == column) known = true;
    if (!known) return std::nullopt;
    return "Select * from PoMasterView where Types=" + T(type) +
           " and pono in (Select Pono from PoDetailView Where Types=" + T(type) + " and " + column +
           " =" + sql::QuoteN(sql::TrimWhite(value)) + ")";
}

// max returns one row, which holds NULL when the supplier has no orders.
std::string LatestOrderQuery(long long supplierId) {
    return " Select max(pono) as Pono from PoMasterView where Types=1 and Supplierid=" +
           std::to_string(supplierId);
}

// The number is spliced as given; the caller passes digits from Whole. Lines whose Cost*Qty is
// zero or less are left out, and R sets the printed order.
std::string PrintQuery(int type, const std::string& number) {
    return " Select * from PoReport Where Cost*Qty>0 and   types=" + T(type) +
           " and PoNo=" + number + " Order by R ";
}

std::string PrintedTitle(int type) {
    // Any type other than damage prints the sale-to-floor title.
    return type == rules::floor::kDamageOnFloor ? "Damage Stock Floor" : "Sale To Floor";
}

DeleteOutcome DeleteFloorDocument(sql::Connection& c, int type, long long number,
                                  const rules::records::Snapshot& stored) {
    DeleteOutcome out;
    const std::string n = Whole(static_cast<double>(number));
    sql::Transaction t(c);
    // Check runs inside the transaction before any delete, so a changed or deleted document throws
    // before a row goes. Commit is reached only after all three deletes.
    rules::records::Check(c, stored);
    out.header = c.Execute("delete from PoMaster where PoNo=" + n + " and Types=" + T(type))
                     .RecordsAffected();
    out.lines = c.Execute("delete from PoDetail where PoNo=" + n + " and Types=" + T(type))
                    .RecordsAffected();
    // The stock postings are removed by DeletePosting under the same type and number key.
    out.ledger = rules::stock::DeletePosting(c, {type, number});
    t.Commit();
    return out;
}

// ---- The window ----

void frmFloorSale::WireOpening() {
    PoDate.DateChosen = [this] { PoDate_DateChosen(); };
    SearchV.KeyStroke = [this](int& k, int s) { SearchV_KeyStroke(k, s); };
    SearchV.setToolTip("F4: the documents with a line whose chosen column holds this value");
    PoNo.RowChosen = [this] { PoNo_RowChosen(); };
    PoNo.KeyPress = [this](int& k) { PoNo_KeyPress(k); };
    PoNo.KeyStroke = [this](int& k, int s) { PoNo_KeyStroke(k, s); };
    // The document list lays out its columns through the shared ShowDocumentListColumns.
    PriceList.InitColumns = [this] { core::ShowDocumentListColumns(PriceList); };
    PriceList.RowChosen = [this] { PriceList_RowChosen(); };
    btnDelete.Click = [this] { btnDelete_Click(); };
    BtnPrint.Click = [this] { BtnPrint_Click(); };
}

void frmFloorSale::PoDate_DateChosen() {
    try {
        ShowDocumentList(FloorDocumentsOfDay(docType_, PoDate.Value()));
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmFloorSale::SearchV_KeyStroke(int& keyCode, int /*shift*/) {
    if (keyCode != ui::kKeyF4) return;
    std::vector<std::string> columns;
    // The search list's first column holds the names that may be searched. The chosen name is the
    // current row's first cell, or empty when there is no row or no column.
    for (int r = 0; r < SearchH.Rows(); ++r) columns.push_back(SearchH.CellText(r, 0));
    const std::string chosen =
        SearchH.Row() >= 0 && SearchH.Cols() > 0 ? SearchH.CellText(SearchH.Row(), 0) : "";
    // Passing every listed name lets LineSearchQuery refuse any name the list does not hold.
    const auto query = LineSearchQuery(docType_, columns, chosen, SearchV.Text());
    if (!query) {
        Prompt().Message(kChooseSearchColumn, ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    try {
        ui::BusyCursor busy;
        ShowDocumentList(*query);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    // The number box is enabled only after the list is shown; a failure returns before this.
    PoNo.setEnabled(true);
}

void frmFloorSale::PoNo_RowChosen() {
    const double chosen = sql::LeadingNumber(PoNo.Text());
    // A blank or non-numeric number box reads as 0, and so does nothing.
    if (chosen <= 0) return;
    const std::string n = Whole(chosen);
    // Everything is read before the window changes: a failing query leaves
    // the window as it was.
    rules::documents::OpenedDocument opened;
    try {
        ui::BusyCursor busy;
        opened = rules::documents::OpenDocument(core::MainConnectionOf(Session()), docType_,
                                                static_cast<long long>(chosen));
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    FillChangeCombo();
    ShowDocumentHeader(opened.header);
    // The book number the save stored goes back into its box, so that the
    // next save writes this document's book number, not the previous one's.
    G.SetText(NumberText(opened.header.grnNo));
    ShowOpenedLines(opened.lines, false);
    // An opened document takes typing, whether or not New came first.
    OpenLinesForTyping();
    auto& g = GrdDetails;
    // An empty document still gets one blank row to type into.
    if (g.Rows() == 0) g.AddItem("");
    g.Refresh();
    // The number box is disabled once a document is open. PoRefresh_Click and the F4 search enable
    // it again.
    PoNo.setEnabled(false);
    Discount.SetText(NumberText(opened.header.discount));
    try {
        // A failing item list is reported but does not undo the opening; the total and the
        // document's ownership are still taken.
        ShowDocumentItems(core::kByRowAndDescription);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    UpdateTotal();
    // This runs last and takes the kept lines and the snapshot out of `opened`, which is not used
    // after this call.
    TakeOpenedDocument(n, std::move(opened.kept), std::move(opened.stored));
}

void frmFloorSale::PoNo_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kKeyEnter) return;
    // Zeroing the key swallows Enter before focus moves on.
    keyAscii = 0;
    ui::FocusNext(PoNo);
}

void frmFloorSale::PoNo_KeyStroke(int& keyCode, int /*shift*/) {
    // F3 works only in the sale-to-floor window.
    if (keyCode != ui::kKeyF3 || docType_ != rules::floor::kSaleToFloor) return;
    auto& s = Session();
    // The latest order number goes into the box even when blank. The note is shown only for a
    // positive number already held by a floor document of this type that the window does not own.
    // Example: latest 57, with a PoMaster row PoNo 57 of this type not opened here.
    const std::string latest = core::GetScalar(s, LatestOrderQuery(ChosenSupplierId()));
    PoNo.SetText(latest);
    const double n = sql::LeadingNumber(latest);
    if (n <= 0) return;
    const bool own = own_.Owns(Whole(n));
    const double held = sql::LeadingNumber(core::GetScalar(
        s, "select count(*) from PoMaster where PoNo=" + Whole(n) + " and Types=" + T(docType_)));
    if (!own && held > 0)
        Prompt().Message(TakenNumberMessage(latest), ui::Buttons::Ok, ui::Icon::Information,
                         Caption());
}

std::string TakenNumberMessage(const std::string& number) {
    return "A floor document numbered " + sql::TrimWhite(number) +
           " already exists. Saving this document will give it the next free number of the "
           "supplier instead; open the saved one from the list to change it.";
}

// ---- Copying a purchase order ----

void frmFloorSale::PriceList_RowChosen() {
    // Only the sale-to-floor window copies purchase orders; any other type ignores the choice.
    if (docType_ != rules::floor::kSaleToFloor) return;
    rules::documents::CopiedOrder copy;
    try {
        ui::BusyCursor busy;
        // The order is read before the window changes, so a failing read leaves every line in
        // place.
        copy = rules::documents::CopyOrderLines(
            core::MainConnectionOf(Session()),
            static_cast<long long>(sql::LeadingNumber(PriceList.Text())));
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    ShowDocumentHeader(copy.header);
    auto& g = GrdDetails;
    // Redraw stays off while every line is replaced, and is turned back on after the last row.
    g.SetRedraw(false);
    g.RemoveAll();
    for (const rules::documents::CopiedLine& l : copy.lines) {
        // Each row is sized to the grid's column count and filled by column name; any column not
        // set stays empty.
        std::vector<std::string> row(static_cast<size_t>(g.Cols()));
        auto set = [&](const char* col, std::string v) {
            row[static_cast<size_t>(g.ColumnAt(col))] = std::move(v);
        };
        // Missing optional values leave their cell blank rather than "0".
        auto optional = [](const std::optional<double>& v) {
            return v ? NumberText(*v) : std::string();
        };
        set("R", optional(l.r));
        set("BarCode", NumberText(l.barcode));
        set("Description", l.description);
        set("Packing", l.packing);
        set("Ctn", "0");
        set("Unit", NumberText(l.unit));
        set("Qty", "0");
        set("FreeQty", optional(l.freeQty));
        set("Cost", NumberText(l.cost));
        set("Discount", optional(l.discount));
        set("OldCost", NumberText(l.cost));
        set("Total", optional(l.total));
        set("ItemCode", l.itemCode);
        set("Margin", NumberText(l.margin));
        set("Margins", NumberText(l.margins));
        set("Sale", NumberText(l.sale));
        set("OldSale", NumberText(l.sale));
        g.AddRow(std::move(row));
    }
    if (g.Rows() == 0) g.AddItem("");
    g.SetRedraw(true);
    // The copied lines take typing, as an opened document's do.
    OpenLinesForTyping();
    Discount.SetText(NumberText(copy.header.discount));
    // The copy replaces every line: the hidden lines of an opened document
    // go with the others.
    unshown_ = {};
    UpdateTotal();
    KeepLines();
    // The lines that were not copied are named after the window is filled.
    if (!copy.notCopied.empty())
        Prompt().Message(rules::documents::NotCopiedLinesMessage(copy.notCopied), ui::Buttons::Ok,
                         ui::Icon::Exclamation, Caption());
}

// ---- Delete and print ----

void frmFloorSale::btnDelete_Click() {
    const double n = sql::LeadingNumber(PoNo.Text());
    // MayDelete judges the number text before any question is asked.
    if (!own_.MayDelete(PoNo.Text())) {
        Prompt().Message(kDeleteOnlyOwn, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const std::string number = Whole(n);
    if (Prompt().AskDestructive(
            "Delete document " + number + " with its lines and its stock postings?",
            ui::Icon::Question, Caption()) != ui::Answer::Yes)
        return;
    DeleteOutcome out;
    try {
        ui::BusyCursor busy;
        out = DeleteFloorDocument(core::MainConnectionOf(Session()), docType_,
                                  static_cast<long long>(n), own_.Stored());
    } catch (const std::exception& e) {
        // Nothing is committed when the delete throws, so the message can say that nothing went.
        Prompt().Message(std::string("Nothing was deleted: ") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    // Ownership is dropped once the delete committed, even when no row was removed.
    own_.Deleted(number);
    // All three counts at zero mean that the number had no saved rows.
    if (out.header + out.lines + out.ledger == 0) {
        Prompt().Message("Nothing was deleted: document " + number + " is not saved.",
                         ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    Prompt().Message("Record is Deleted", ui::Buttons::Ok, ui::Icon::Information, Caption());
}

void frmFloorSale::BtnPrint_Click() {
    auto& s = Session();
    if (sql::TrimWhite(PoNo.Text()).empty()) {
        Prompt().Message("No document is chosen: open one in \"Po .NO.\" first.", ui::Buttons::Ok,
                         ui::Icon::Exclamation, Caption());
        return;
    }
    // The check runs first, because its findings land in txtError, which the print carries as
    // print.errors.
    cmdCheck_Click();
    const std::string n = Whole(sql::LeadingNumber(PoNo.Text()));
    ui::BusyCursor busy;
    core::OrderDocumentPrint print;
    print.what = "Document " + n;
    print.query = PrintQuery(docType_, n);
    print.type = docType_;
    // The number comes from the digits of n, the same text the query and the heading use.
    print.number = static_cast<long long>(sql::LeadingNumber(n));
    print.texts = {{"Title", PrintedTitle(docType_)},
                   // the number the window's "Po .NO." box shows
                   {"PoNo", "Document No. " + n}};
    print.errors = sql::TrimWhite(txtError.Text());
    print.window = this;
    core::PrintOrderDocument(s, std::move(print));
}

}  // namespace floor_transfers
