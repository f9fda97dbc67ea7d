// The floor window's side of a save: the document read from the window, the
// save's result shown back, and the check after it. The save itself is
// rules/FloorSave.cpp.
#include "rules/FloorSave.h"

#include <tuple>

#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "core/ui/TypedText.h"
#include "floor/frmFloorSale.h"
#include "windows/DocumentCheckWindow.h"
#include "windows/EntryLines.h"

namespace floor_transfers {

namespace {}  // namespace

// Every field is read from the boxes and the grid: texts trimmed of blanks and tabs, numbers by
// LeadingNumber. This is why btnSave_Click refuses bad typed numbers before building the document.
rules::floor::FloorDocument frmFloorSale::DocumentOnWindow() {
    auto& s = Session();
    auto& g = GrdDetails;
    rules::floor::FloorDocument doc;
    doc.type = docType_;
    doc.proposedNumber = sql::TrimBlanksAndTabs(PoNo.Text());
    // Ownership follows the number now typed, so a number other than the opened one carries no
    // snapshot.
    doc.ownDocument = own_.Owns(doc.proposedNumber);
    if (doc.ownDocument) doc.stored = own_.Stored();
    doc.supplier = ChosenSupplierId();
    doc.supplierName = sql::TrimBlanksAndTabs(SupplierId.Text());
    doc.date = PoDate.Value();
    doc.today = ui::Today();
    doc.user = sql::TrimBlanksAndTabs(s.LoggedUserName);
    doc.remarks = sql::TrimBlanksAndTabs(Remarks.Text());
    doc.termName = sql::TrimBlanksAndTabs(TermName.Text());
    doc.payMode = sql::TrimBlanksAndTabs(PayMode.Text());
    doc.status = sql::TrimBlanksAndTabs(Status.Text());
    doc.branchName = sql::TrimBlanksAndTabs(BranchName.Text());
    doc.discount = sql::LeadingNumber(Discount.Text());
    doc.payDays = sql::LeadingNumber(PayDays.Text());
    doc.bookNo = sql::LeadingNumber(G.Text());
    // The hidden lines of an opened document go into the save along with the shown ones.
    doc.kept = unshown_;
    doc.administrator = s.UserAdmin == 1;
    // The code of the chosen list in dbChange is passed to LinesOfGrid for every line.
    doc.lines = core::LinesOfGrid(g, static_cast<int>(sql::LeadingNumber(dbChange.Value("Code"))));
    return doc;
}

// Totals, dates, supplier, numbers, expiry cells and the rules' refusal are all checked, in that
// order, before Save; each refusal returns before anything is written.
void frmFloorSale::btnSave_Click() {
    auto& s = Session();
    UpdateTotal();
    if (TypedDatesRefused()) return;
    TakeTypedSupplier();
    // Every typed number reads whole and fits its column before anything
    // is written: no typed line is left out or stored as another number.
    std::string refused = ui::ListEntryRefusal(SupplierId, "Supplier", "SupplierID");
    try {
        auto& db = core::MainConnectionOf(s);
        if (refused.empty()) refused = core::GridNumbersRefusal(db, GrdDetails);
        // The number as typed, whole: "1,500" is not saved as number 1.
        if (refused.empty())
            refused = core::TypedNumberRefusal(ui::CaptionOfBox(PoNo), PoNo.Text(),
                                               core::NumericColumnOf(db, "PoMaster", "PoNo"));
        // Each tuple pairs a box with the caption named in the refusal and the PoMaster column
        // whose size it must fit.
        for (const auto& [box, field, column] :
             {std::tuple{&Discount, "Less", "Discount"},
              std::tuple{&PayDays, "Pay Days", "PayDays"}, std::tuple{&G, "Book No", "GrnNo"}})
            if (refused.empty())
                refused = core::TypedNumberRefusal(field, box->Text(),
                                                   core::NumericColumnOf(db, "PoMaster", column));
    } catch (const std::exception& e) {
        // A failure while reading column sizes becomes a refusal, so nothing is saved.
        refused = std::string("The document was not saved: ") + e.what();
    }
    if (!refused.empty()) {
        Prompt().Message(refused, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    if (const std::string why = core::DateCellRefusal(GrdDetails, "Expirey", "Expiry");
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const rules::floor::FloorDocument doc = DocumentOnWindow();
    if (const std::string why = rules::floor::RefusalOf(doc); !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    rules::floor::FloorSaveResult result;
    {
        ui::BusyCursor busy;
        try {
            result = rules::floor::Save(core::MainConnectionOf(s), doc);
        } catch (const rules::records::RecordChanged& e) {
            // A document deleted meanwhile is this window's no longer: the
            // next save stores what the window shows anew.
            if (e.deleted) own_.Deleted(doc.proposedNumber);
            Prompt().Message(std::string("The document was not saved: ") + e.what(),
                             ui::Buttons::Ok, ui::Icon::Critical, Caption());
            return;
        } catch (const std::exception& e) {
            // Nothing of the save stays: the window keeps what the operator typed.
            Prompt().Message(std::string("The document was not saved: ") + e.what(),
                             ui::Buttons::Ok, ui::Icon::Critical, Caption());
            return;
        }
    }
    // The window shows what was written.
    auto& g = GrdDetails;
    const int listCode = static_cast<int>(sql::LeadingNumber(dbChange.Value("Code")));
    // R is filled only where it was blank, with the number the save assigned; the kNoExpiry marker
    // is blanked again; Change takes the list code when it is positive.
    for (const rules::floor::FloorLine& l : doc.lines) {
        if (sql::TrimBlanksAndTabs(g.CellText(l.position, "R")).empty())
            g.SetCellText(l.position, "R", sql::FormatNumber(l.r));
        if (sql::TrimBlanksAndTabs(g.CellText(l.position, "Expirey")) ==
            rules::documents::kNoExpiry)
            g.SetCellText(l.position, "Expirey", "");
        if (listCode > 0) g.SetCellText(l.position, "Change", std::to_string(listCode));
    }
    // When the typed number was taken, the box shows the number actually written.
    if (result.number.moved) PoNo.SetText(result.number.number);
    // The save posted the lines: the grid shows the stock after it.
    for (const rules::floor::FloorLine& l : doc.lines)
        core::ShowLineStock(s, g, l.position, l.barcode);
    // Owning the written number makes the next save update this document.
    SetOwnDocument(result.number.number, result.stored);
    KeepLines();
    // Hidden lines are dropped when the save wrote none of them.
    if (result.keptWritten == 0) unshown_ = {};
    FillChangeCombo();
    {
        const std::string said = rules::documents::SavedWithNotes(
            "Record is saved",
            {result.number.moved ? rules::documents::NumberTakenMessage(
                                       "document", doc.proposedNumber, result.number.number)
                                 : "",
             rules::documents::SaveNotesText(result.notes)});
        // A save with no notes gets the plain message; any note adds the information icon and the
        // caption.
        if (said == "Record is saved")
            Prompt().Message(said);
        else
            Prompt().Message(said, ui::Buttons::Ok, ui::Icon::Information, Caption());
    }
    PoNo.setEnabled(false);
    // The item list reads the written number, which may differ from the one typed.
    adoItems.SetRecordSource(core::DocumentItemsQuery(sql::LeadingNumber(result.number.number),
                                                      docType_, core::kByRowAndDescription));
    try {
        adoItems.Refresh();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    // The check runs against the saved document before focus returns to the header.
    cmdCheck_Click();
    // Saved: the keyboard goes back to the header, whatever pressed Save.
    FocusFirstBox();
}

void frmFloorSale::cmdCheck_Click() {
    core::DocumentCheckControls v{PurchaseTab, PriceGrid, DuplicateGrid, UanDuplicate,
                                  txtError,    adoItem,   Prompt(),      Caption()};
    // PoNo's text is passed as typed, and a blank number shows the given message.
    core::RunDocumentCheck(Session(), v, docType_, PoNo.Text(), "No document is chosen.");
}

}  // namespace floor_transfers
