#pragma once
// The document-entry window that the order and floor windows are: a header
// (supplier, number, date and the kept terms), the entry grid with its key
// path, item look-up, cell arithmetic, item and date drop-downs, the number
// box's lists and the document the window opened or saved. Each window keeps
// its own controls as members under their own names and hands them over
// once (EntryControls); what one window does otherwise is a trait
// (EntryWindowTraits), not a copy.
#include <QDate>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ItemPicker.h"
#include "core/SessionWindow.h"
#include "rules/DocumentNumbers.h"
#include "rules/DocumentOpen.h"
#include "rules/KeptLines.h"
#include "windows/EntryLines.h"

namespace ui {
class Adodc;
class BoundCombo;
class CheckBox;
class DataCombo;
class DataGrid;
class DateBox;
class Label;
class TextBox;
class Timer;
}  // namespace ui

namespace core {

struct EntryWindowTraits {
    // Where Enter goes from the BarCode cell once the item is found, and
    // from the Unit cell.
    const char* afterBarCode = "Unit";
    const char* afterUnit = "BarQty";
    // The cells whose Enter starts the next line.
    std::vector<std::string> lastColumns;
    // How the item look-up fills a line.
    PackPriceRounding packPrice = PackPriceRounding::NearestWholeUnit;
    bool warehouseSums = false;
    // Whether the operator edits margins, a line's total and its floor
    // quantity (the order window); else an edit gives quantity and total.
    bool marginsEdited = false;
    // Whether an opened line's Pack is its own pack text's (the order
    // window) or the item's pack size.
    bool packOfLineText = false;
    // Whether a list or fill that replaces the grid's lines asks first when
    // they hold typed lines not saved.
    bool askBeforeReplacingLines = false;
    // What the messages call a document ("order", "document").
    const char* documentWord = "document";
    // What a key, F2 or a double click in the lines says while they take no
    // typing (before New, or before a document is opened where that opens
    // them too).
    const char* linesClosed = "Press New: New opens the lines for typing.";
    // The number box's lists: every document of the type, and those of a day.
    std::string (*allDocumentsList)(int type) = nullptr;
    std::string (*documentsOfDayList)(int type, const QDate& day) = nullptr;
};

// The window's own controls that the shared handlers work on.
struct EntryControls {
    ui::DataGrid* grid = nullptr;
    ui::BoundCombo* supplier = nullptr;
    ui::BoundCombo* number = nullptr;
    ui::DateBox* date = nullptr;
    ui::DateBox* ddDate = nullptr;  // the Expirey column's date drop-down
    ui::BoundCombo* dditem = nullptr;
    ui::TextBox* barcode2 = nullptr;  // the code Space puts into a BarCode cell
    ui::Label* lblUser = nullptr;     // the logged user's name, blinking
    ui::Timer* timer1 = nullptr;
    ui::Timer* timer2 = nullptr;
    ui::DataCombo* dbChange = nullptr;
    ui::Adodc* numberList = nullptr;  // the number box's data control
    ui::CheckBox* rowwise = nullptr;  // "Rowwise": Enter goes down a column
    // "SupItems": the item drop-down lists the supplier's items only.
    ui::CheckBox* supItems = nullptr;
    ui::Adodc* itemList = nullptr;       // the item drop-down's data control
    ui::Adodc* supplierItems = nullptr;  // the "Supplier&Items" page's list
    ui::Adodc* documentItems = nullptr;  // the "Change Items" grid's items
    // The header's kept texts.
    ui::TextBox* remarks = nullptr;
    ui::TextBox* payDays = nullptr;
    std::function<void(std::string_view)> setTermName, setPayMode, setStatus, setBranchName;
};

// The shared controls of a document window whose members carry the names
// the document windows share (GrdDetails, PoNo, PoDate, ddDate, dditem,
// Barcode2, lblUser, Timer1, Timer2, dbChange, adoPoNo, Remarks, PayDays and
// the kept terms); the supplier box is named by each window.
template <class W>
EntryControls SharedEntryControls(W& w, ui::BoundCombo& supplier) {
    EntryControls c;
    c.grid = &w.GrdDetails;
    c.supplier = &supplier;
    c.number = &w.PoNo;
    c.date = &w.PoDate;
    c.ddDate = &w.ddDate;
    c.dditem = &w.dditem;
    c.barcode2 = &w.Barcode2;
    c.lblUser = &w.lblUser;
    c.timer1 = &w.Timer1;
    c.timer2 = &w.Timer2;
    c.dbChange = &w.dbChange;
    c.numberList = &w.adoPoNo;
    c.remarks = &w.Remarks;
    c.payDays = &w.PayDays;
    c.supItems = &w.SupItems;
    c.itemList = &w.adoItem;
    c.supplierItems = &w.adosupplieritem;
    c.documentItems = &w.adoItems;
    c.setTermName = [&w](std::string_view t) { w.TermName.SetText(t); };
    c.setPayMode = [&w](std::string_view t) { w.PayMode.SetText(t); };
    c.setStatus = [&w](std::string_view t) { w.Status.SetText(t); };
    c.setBranchName = [&w](std::string_view t) { w.BranchName.SetText(t); };
    return c;
}

class DocumentEntryWindow : public SessionWindow, public ItemPickerClient {
  public:
    DocumentEntryWindow(core::Session& session, QWidget* parent, EntryWindowTraits traits);

    ui::DataGrid& ItemPickerGrid() override { return *controls_.grid; }

    // ---- Shared handlers ----
    // Closing asks before unsaved lines are lost (No is the default).
    void Form_Unload(int& cancel) override;
    void GrdDetails_InitColumns();
    void GrdDetails_CellChosen();
    void GrdDetails_KeyStroke(int& keyCode, int shift);
    void GrdDetails_KeyPress(int& keyAscii);
    // While the lines take no typing, the operator is told what opens them
    // (true); no typed key is dropped without a word.
    bool TellLinesClosed();
    void GrdDetails_CellAction();
    void GrdDetails_CellEdited(int col);
    void dditem_RowChosen();
    void ddDate_KeyPress(int& keyAscii);
    // The expiry column's date drop-down, shown over the current cell.
    void ShowExpiryDropDown();
    void PoNo_InitColumns();
    void SupItems_Click();
    // The supplier's items, the documents of the date and the shown
    // document's items.
    void PoNo_DblClick();
    void Timer1_Timer();
    void Timer2_Timer();
    void NextPoNo();
    void FillChangeCombo();
    // The item look-up of the current row's BarCode cell; false when nothing
    // was found (the operator has been told, unless the cell was empty).
    bool LookupItem();
    // The entry grid's lines now match what was saved, opened or listed.
    void KeepLines();
    // Whether they still do: a label run's own marks on lines that were
    // saved as shown (the label counts it printed) are no typed change, so
    // the run keeps them as saved when this was true before it.
    bool LinesAsKept() const;
    // Whether New may empty the entry grid: asks (No the default) when it
    // holds lines that are not saved.
    bool MayClearEntry();
    // The document the window opened or saved last (its number), which a save
    // may replace.
    // `stored` is the document as the window read it then.
    void SetOwnDocument(std::string number, rules::records::Snapshot stored = {}) {
        own_.Claim(std::move(number), std::move(stored));
    }
    // The opened document's lines that the grid cannot show, which a save of
    // that document writes again.
    const rules::documents::KeptLines& UnshownLines() const { return unshown_; }

  protected:
    // Called once by the window's constructor, after its controls exist:
    // wires the shared handlers to them.
    void AttachEntry(EntryControls controls);
    const EntryWindowTraits& Traits() const { return traits_; }

    long long ChosenSupplierId() const;
    // A supplier's name typed into the Supplier box and not yet taken (Save
    // pressed by its key, the keyboard still in the box) is taken as a pick
    // from the list is, its next number proposed, before the save reads the
    // box: the document is never saved for a supplier under another one's
    // number.
    void TakeTypedSupplier();
    void GoToCell(int row, std::string_view col);
    void NextRow(std::string_view col);
    // Shows a query's documents in the number box's list. offThread: read
    // off the window's thread (a year's documents, every one listed), the
    // number box waiting disabled until the list is whole; a short list is
    // in when this returns, and a failing query is told when it fails.
    void ShowDocumentList(const std::string& sqlText, bool offThread = false);
    // Shows the items of the number box's document's lines in the "Change
    // Items" grid, in the given order.
    void ShowDocumentItems(const char* order);
    // The entry grid emptied to one blank line, and no document of its own.
    void ClearEntry();
    // The entry grid takes typing and new lines.
    void OpenLinesForTyping();
    // Replaces the grid's lines by a query's items (asking first where the
    // window does); false when nothing was listed.
    bool ListItems(const std::string& query, bool typedSql, bool dash);
    // The header boxes of an opened or copied document.
    void ShowDocumentHeader(const rules::documents::DocumentHeader& header);
    // The grid's lines replaced by an opened document's; `oldCost` shows
    // the item's cost and price in place of the line's.
    void ShowOpenedLines(const std::vector<rules::documents::OpenedLine>& lines, bool oldCost);
    // The opened document becomes the window's own: its number, its lines
    // as kept, the lines the grid cannot show (the operator is told).
    void TakeOpenedDocument(const std::string& number, rules::documents::KeptLines kept,
                            rules::records::Snapshot stored);

    int docType_ = 0;
    rules::documents::OwnDocument own_;
    rules::documents::KeptLines unshown_;
    std::string keptLines_;  // LinesSnapshot of the last save, opening or list

  private:
    EntryWindowTraits traits_;
    EntryControls controls_;
};

}  // namespace core
