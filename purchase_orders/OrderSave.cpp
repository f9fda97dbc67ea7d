/*
 * Gathers the purchase-order window's fields into an OrderDocument, checks the typed numbers,
 * dates and order rules, and only then passes the document to rules::orders::Save. After a save it
 * brings the window in line with what was written. It also deletes an order and its lines inside
 * one transaction. Both paths rely on own_, which holds the order this window read and stored, so
 * a record changed or deleted elsewhere is refused, and own_ is told when an order is gone. In
 * btnSave_Click each check returns at its first refusal, so nothing is written unless every check
 * passes.
 */
#include "purchase_orders/OrderSave.h"

#include <QString>

#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "core/ui/TypedText.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace purchase_orders {

namespace {

// Gives the whole-number text of v through WholeText; the delete statements and messages use it
// for the order number.
std::string Whole(double v) {
    return rules::documents::WholeText(v);
}

}  // namespace

// Builds the document from what the window shows. Header boxes are trimmed of blanks and tabs.
// Totals and bill fields come from NetGrid's single row 0. The lines come from GrdDetails, each
// tagged with the change code chosen in dbChange.
rules::orders::OrderDocument frmPurchaseOrder::DocumentOnWindow() {
    auto& s = Session();
    rules::orders::OrderDocument d;
    d.type = docType_;
    d.proposedNumber = sql::TrimBlanksAndTabs(PoNo.Text());
    d.ownDocument = own_.Owns(d.proposedNumber);
    // The stored record goes with the document only when own_ owns the typed number, so a number
    // typed over a different order carries no stored state.
    if (d.ownDocument) d.stored = own_.Stored();
    d.supplier = ChosenSupplierId();
    d.supplierName = sql::TrimBlanksAndTabs(SupplierID.Text());
    d.date = PoDate.Value();
    d.who = {ui::Today(), sql::TrimBlanksAndTabs(s.LoggedUserName), s.UserAdmin == 1};
    d.remarks = sql::TrimBlanksAndTabs(Remarks.Text());
    d.termName = sql::TrimBlanksAndTabs(TermName.Text());
    d.payMode = sql::TrimBlanksAndTabs(PayMode.Text());
    d.status = sql::TrimBlanksAndTabs(Status.Text());
    d.branchName = sql::TrimBlanksAndTabs(BranchName.Text());
    // PayDays has already been checked as a whole number in btnSave_Click before this runs; here
    // only its leading number is taken.
    d.payDays = sql::LeadingNumber(PayDays.Text());
    d.total = NetGrid.CellNumber(0, "Total");
    d.grandTotal = NetGrid.CellNumber(0, "GTotal");
    d.discount = NetGrid.CellNumber(0, "Discount");
    d.billPages = NetGrid.CellNumber(0, "BillPages");
    d.bookNo = NetGrid.CellNumber(0, "BookNo");
    d.billNo = sql::TrimBlanksAndTabs(NetGrid.CellText(0, "Billno"));
    // Every line carries the same price-change code, the Code chosen in dbChange, read as a
    // leading number.
    d.lines =
        core::LinesOfGrid(GrdDetails, static_cast<int>(sql::LeadingNumber(dbChange.Value("Code"))));
    // unshown_ goes with the document so the save can write it; btnSave_Click empties it
    // afterwards only when the result says it was not written.
    d.kept = unshown_;
    return d;
}

void frmPurchaseOrder::btnSave_Click() {
    auto& s = Session();
    chkOldCost.SetValue(0);
    // Recomputes T.Qty and NetGrid's Total and GTotal from the lines, so the sums checked and read
    // below match the grid.
    UpdateTotal();

    auto& g = GrdDetails;
    // Read before the save because dbChange is cleared afterwards, and this code is written back
    // into each line's Change cell.
    const int listCode = static_cast<int>(sql::LeadingNumber(dbChange.Value("Code")));

    if (TypedDatesRefused()) return;
    TakeTypedSupplier();
    // Every typed number reads whole and fits its column before anything
    // is written: no typed line is left out or stored as another number.
    std::string refused = ui::ListEntryRefusal(SupplierID, "Supplier", "SupplierID");
    try {
        auto& db = core::MainConnectionOf(s);
        // Only the first refusal is kept: every later check runs only while refused is still
        // empty.
        if (refused.empty()) refused = core::GridNumbersRefusal(db, g);
        for (const char* name : {"Discount", "BillPages", "BookNo"}) {
            // The loop ends at the first refusal or at the first of these columns NetGrid lacks,
            // and at once when NetGrid has no row to read.
            if (!refused.empty() || NetGrid.FindColumn(name) < 0 || NetGrid.Rows() == 0) break;
            refused = core::TypedNumberRefusal(NetGrid.ColumnCaption(NetGrid.ColumnAt(name)),
                                               NetGrid.CellText(0, name),
                                               core::NumericColumnOf(db, "PoMaster", name));
        }
        // The number as typed, whole: "1,500" is not saved as number 1.
        if (refused.empty())
            refused = core::TypedNumberRefusal(ui::CaptionOfBox(PoNo), PoNo.Text(),
                                               core::NumericColumnOf(db, "PoMaster", "PoNo"));
        if (refused.empty())
            refused = core::TypedNumberRefusal("Pay Days", PayDays.Text(),
                                               core::NumericColumnOf(db, "PoMaster", "PayDays"));
        if (refused.empty() && NetGrid.Rows() > 0)
            refused = core::TypedNumberRefusal("Total", NetGrid.CellText(0, "Total"),
                                               core::NumericColumnOf(db, "PoMaster", "Total"));
        // The supplier's bill number is kept as typed: never cut.
        if (refused.empty() && NetGrid.Rows() > 0) {
            const QString bill =
                QString::fromStdString(sql::TrimBlanksAndTabs(NetGrid.CellText(0, "Billno")));
            // most is the column's text length; 0 or less means no known limit and skips the
            // check. A 12-character bill against a 10-character column gives "Billno: 12
            // characters; it holds at most 10."
            const int most = core::ColumnTextLength(db, "PoMaster", "Billno");
            if (most > 0 && bill.size() > most)
                refused = "Billno: " + std::to_string(bill.size()) +
                          " characters; it holds at most " + std::to_string(most) + ".";
        }
    } catch (const std::exception& e) {
        // A failure reaching the database during the checks is shown like any refusal and stops
        // the save before anything is written.
        refused = std::string("The order was not saved: ") + e.what();
    }
    if (!refused.empty()) {
        Prompt().Message(refused, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    // Expiry cells are checked only after all the number checks have passed, and before the
    // document is built.
    if (const std::string why = core::DateCellRefusal(g, "Expirey", "Expiry"); !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    const rules::orders::OrderDocument doc = DocumentOnWindow();
    // RefusalOf applies the order rules to the assembled document; any text it returns is shown
    // and nothing is written.
    if (const std::string why = rules::orders::RefusalOf(doc); !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }

    // The busy cursor lasts for the rest of the click, through the refresh that follows the save.
    ui::BusyCursor busy;
    rules::orders::OrderSaveResult result;
    try {
        result = rules::orders::Save(core::MainConnectionOf(s), doc);
    } catch (const rules::records::RecordChanged& e) {
        // An order deleted meanwhile is this window's no longer: the next
        // save stores what the window shows anew, as the message says.
        if (e.deleted) own_.Deleted(doc.proposedNumber);
        Prompt().Message(std::string("The order was not saved: ") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    } catch (const std::exception& e) {
        // Nothing of the save stays: the window keeps what the operator typed.
        Prompt().Message(std::string("The order was not saved: ") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    const rules::documents::SaveNumber& number = result.number;
    // When the typed number was taken in the meantime, the save used another; the box now shows
    // the number written.
    if (number.moved) PoNo.SetText(number.number);

    // The grid shows what was written.
    for (const rules::documents::DocumentLine& l : doc.lines) {
        // Lines without a row number get the one the save gave them, so the grid matches the
        // stored R values.
        if (sql::TrimBlanksAndTabs(g.CellText(l.position, "R")).empty())
            g.SetCellText(l.position, "R", sql::FormatNumber(l.r));
        // The Change cells are overwritten only when a change code above 0 was chosen; otherwise
        // they stay as they were.
        if (listCode > 0) g.SetCellText(l.position, "Change", std::to_string(listCode));
    }
    FillChangeCombo();
    dbChange.ClearValues();
    // Makes the written number and its stored record this window's own, so the next save or delete
    // is checked against them.
    SetOwnDocument(number.number, result.stored);
    if (!result.keptWritten) unshown_ = {};
    KeepLines();
    {
        const std::string said = rules::documents::SavedWithNotes(
            "Record is saved",
            {number.moved ? NumberMovedMessage(doc.proposedNumber, number.number) : "",
             SaveNotesText(result.notes)});
        // SavedWithNotes adds the non-empty notes. With no notes the plain text is shown without
        // caption or icon; a moved number or save notes get an information box.
        if (said == "Record is saved")
            Prompt().Message(said);
        else
            Prompt().Message(said, ui::Buttons::Ok, ui::Icon::Information, Caption());
    }
    // The number box stays locked once saved; choosing a supplier enables it again.
    PoNo.setEnabled(false);
    try {
        // A failure reloading the lines is only reported: the save has already been committed.
        ShowDocumentItems(core::kByRowAndDescription);
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
    // With Auto Check ticked, the document check runs after every save.
    if (chkAuto.Value() == 1) cmdCheck_Click();
    // Saved: the keyboard goes back to the header, whatever pressed Save.
    FocusFirstBox();
}

void frmPurchaseOrder::BtnDelete_Click() {
    auto& s = Session();
    // The order number read from the front of the box; zero or less counts as no order chosen.
    const double n = sql::LeadingNumber(PoNo.Text());
    if (n <= 0) {
        Prompt().Message("No order is chosen.", ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    // Only an order this window owns may be deleted.
    if (!own_.MayDelete(PoNo.Text())) {
        Prompt().Message(rules::documents::kDeleteOnlyOwn, ui::Buttons::Ok, ui::Icon::Exclamation,
                         Caption());
        return;
    }
    // This whole-number text and docType_ key both delete statements, so only rows of this
    // window's document type are touched.
    const std::string no = Whole(n);
    const std::string T = std::to_string(docType_);
    if (Prompt().AskDestructive("Delete order " + no + "?", ui::Icon::Question, Caption()) !=
        ui::Answer::Yes)
        return;
    long long removed = 0;
    try {
        auto& c = core::MainConnectionOf(s);
        // The check and both deletes run inside one transaction; Commit is reached only when all
        // three succeed.
        sql::Transaction t(c);
        // The order as this window read it, or nothing is deleted.
        rules::records::Check(c, own_.Stored());
        removed += c.Execute("delete from PoMaster where PoNo=" + no + " and Types=" + T)
                       .RecordsAffected();
        removed += c.Execute("delete from PoDetail where PoNo=" + no + " and Types=" + T)
                       .RecordsAffected();
        t.Commit();
    } catch (const rules::records::RecordChanged& e) {
        // An order already deleted elsewhere is released from own_, so the window stops treating
        // it as stored.
        if (e.deleted) own_.Deleted(no);
        Prompt().Message(std::string("Nothing was deleted: ") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    } catch (const std::exception& e) {
        Prompt().Message(std::string("Nothing was deleted: ") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    // After the commit own_ forgets the order, whether or not any rows were found.
    own_.Deleted(no);
    // removed adds up the rows from both tables; 0 means neither table held this number and type.
    if (removed == 0)
        Prompt().Message("There is no order " + no + ": nothing was deleted.", ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
    else
        Prompt().Message("Record is Deleted");
}

}  // namespace purchase_orders
