// The note's save, opening, Edit, Delete and print, and the audit lists: the
// window's boxes and grid mapped to a plain document for the modules that do
// the work (GrnSave, GrnOpen, GrnPrint, GrnAudit).
#include <QBoxLayout>
#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <exception>
#include <stdexcept>

#include "core/ItemHistory.h"
#include "core/ItemTools.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Clock.h"
#include "core/ui/Program.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/frmPurchase.h"
#include "rules/DocumentLines.h"
#include "rules/GrnAudit.h"
#include "rules/GrnOpen.h"
#include "rules/GrnSave.h"
#include "windows/EntryLines.h"

namespace goods_received {

namespace {

// Reads the number that sql::LeadingNumber finds at the start of a box's text. Note, order and
// book numbers are compared with each other and handed to the rules as this number, not as the
// text shown.
long long NumberIn(const std::string& text) {
    return static_cast<long long>(sql::LeadingNumber(text));
}

// Tab captions the lists write.
constexpr int kPriceTab = 2;
constexpr int kDuplicateTab = 3;
constexpr int kMonthPriceTab = 4;
constexpr int kDuplicateGrnsTab = 8;

// Redraw is switched off while the rows are replaced, so the grid repaints once rather than once
// per row. Each string in rows is added to the grid as one whole item.
void Fill(ui::DataGrid& g, const rules::goods_received::GridRows& rows) {
    g.SetRedraw(false);
    g.RemoveAll();
    for (const std::string& r : rows) g.AddItem(r);
    g.SetRedraw(true);
}

}  // namespace

// Builds the plain document that the save checks and writes, read straight from the boxes and the
// grid as text. The fields ownDocument and stored depend on whether the window holds this number.
// That lets the save tell a note the window read apart from a number typed over it.
rules::goods_received::GrnDocument frmPurchase::NoteOnScreen() const {
    rules::goods_received::GrnDocument d;
    rules::goods_received::GrnHeader& h = d.header;
    h.type = type_;
    h.grnNo = NoteNumber();
    h.ownDocument = OwnsNote(h.grnNo);
    // StoredNoteShown gives an empty snapshot unless the window holds this number and did not take
    // it back by Edit.
    h.stored = StoredNoteShown(h.grnNo);
    h.book = G.Text();
    h.grnDate = GrnDate.Value();
    h.poDate = PoDate.Value();
    h.poNo = PoNo.Text();
    h.supplierId = NoteSupplierId();
    // The header carries both the id chosen in SupplierID and its shown text, with blanks and tabs
    // trimmed.
    h.supplierName = sql::TrimBlanksAndTabs(SupplierID.Text());
    h.billNo = Billno.Text();
    h.billPages = BillPages.Text();
    h.fileNo = FileNo.Text();
    h.remarks = Remarks.Text();
    h.discount = Discount.Text();
    h.userName = lblUserID.Caption();
    const auto& g = GrdDetails;
    // Every grid row becomes a line, blank rows included. Each line keeps its grid index in row.
    for (int i = 0; i < g.Rows(); ++i) {
        rules::goods_received::GrnLine l;
        l.row = i;
        l.barCode = g.CellText(i, "BarCode");
        l.p = g.CellText(i, "P");
        l.qty = g.CellText(i, "Qty");
        l.freeQty = g.CellText(i, "FreeQty");
        l.acceptQty = g.CellText(i, "AcceptQty");
        l.rejectQty = g.CellText(i, "RejectQty");
        l.wQty = g.CellText(i, "wQty");
        l.cost = g.CellText(i, "Cost");
        l.sale = g.CellText(i, "Sale");
        l.total = g.CellText(i, "Total");
        l.discount = g.CellText(i, "Discount");
        l.itemCode = g.CellText(i, "ItemCode");
        // Read once, day first, as the cell shows it; the save refuses a cell
        // that is no date before it gets here (DateCellRefusal).
        l.expirey = core::ReadScreenDate(g.CellText(i, "Expirey")).value_or(QDate());
        d.lines.push_back(std::move(l));
    }
    return d;
}

// Returns true at once when no note taken back by Edit is pending here. Otherwise the clerk is
// asked: Yes marks the note as left and clears editedNote_, so the question is not repeated; No
// returns false and the caller stops.
bool frmPurchase::MayLeaveEditedNote() {
    if (!editedNote_) return true;
    const bool leave =
        Prompt().AskDestructive(
            Word(true) + " " + *editedNote_ +
                " was taken back by Edit and is not saved again: until it is saved it is in "
                "no list" +
                std::string(type_ == kGoodsReceived
                                ? ", not in the stock, and its order counts as not received"
                                : "") +
                ".\n\nLeave it unsaved?",
            ui::Icon::Exclamation, Caption()) == ui::Answer::Yes;
    // The wording above adds the stock and order sentence only for goods-received notes.
    if (leave) {
        // Left unsaved: the note is listed as taken back, for any window.
        try {
            // A failure to mark the note is swallowed, so the clerk's Yes still lets the window
            // move on.
            rules::goods_received::LeaveNote(core::MainConnectionOf(Session()), type_,
                                             NumberIn(*editedNote_));
        } catch (const std::exception&) {
        }
        editedNote_.reset();
    }
    return leave;
}

// Records the grid and the header as they are now. This is the baseline that HoldsTypedChanges and
// Form_Unload compare against, so it is taken after every show and every save.
void frmPurchase::KeepLines() {
    keptLines_ = core::LinesSnapshot(GrdDetails);
    keptHeader_ = HeaderSnapshot();
}

// The header boxes a note's save writes, as one text to compare.
std::string frmPurchase::HeaderSnapshot() const {
    // The boxes are joined with the unit separator '\x1f' so their boundaries stay distinct:
    // "ab"+"c" and "a"+"bc" give different texts. Dates go in as ISO text, and the supplier goes
    // in both as the chosen id and as the typed text.
    std::string out;
    for (const std::string& t :
         {SupplierID.Value("SupplierID"), SupplierID.Text(), PoNo.Text(), GrnDate.IsoText(),
          PoDate.IsoText(), BillPages.Text(), Remarks.Text(), Discount.Text(), Billno.Text(),
          FileNo.Text(), G.Text()})
        out += t + '\x1f';
    return out;
}

// True when the grid or any saved header box differs from what the last KeepLines recorded.
bool frmPurchase::HoldsTypedChanges() const {
    return core::LinesSnapshot(GrdDetails) != keptLines_ || HeaderSnapshot() != keptHeader_;
}

// Because of the short-circuit, the edited-note question is only asked once the check on typed
// lines allows closing. Setting cancel to 1 keeps the window open.
void frmPurchase::Form_Unload(int& cancel) {
    if (!core::MayCloseWithLines(Prompt(), GrdDetails, keptLines_, Caption()) ||
        !MayLeaveEditedNote())
        cancel = 1;
}

// ---- Save ----

void frmPurchase::btnSave_Click() {
    // Every check below returns before anything is written, in this order: the hold refusal, typed
    // dates, expiry cells, the supplier entry, then RefusalOf against the database.
    auto& s = Session();
    // A saved note shown here is replaced only as the window holds it.
    if (OwnsNote(NoteNumber()))
        if (const std::string why =
                rules::goods_received::ChangeRefusalOf(hold_, s.UserAdmin == 1, type_, *OwnNote());
            !why.empty()) {
            Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
            return;
        }
    if (TypedDatesRefused()) return;
    // NetProfit is zeroed and the totals recomputed before the checks; once saved, NetProfit shows
    // r.netProfit.
    NetProfit.SetText("0");
    UpdateTotal();
    if (const std::string why = core::DateCellRefusal(GrdDetails, "Expirey", "ExpireDate");
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    if (const std::string why = ui::ListEntryRefusal(SupplierID, "Supplier", "SupplierID");
        !why.empty()) {
        Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    rules::goods_received::GrnDocument d = NoteOnScreen();
    // The note is signed by who saves this version of it: its author when
    // new, the administrator who took it back when changed (the version set
    // aside by Edit keeps the name it had).
    d.header.userName = sql::TrimBlanksAndTabs(s.LoggedUserName);
    std::string refused;
    try {
        // A check that throws is turned into a refusal text, so it is shown the same way as any
        // other refusal.
        refused = rules::goods_received::RefusalOf(core::MainConnectionOf(s), d);
    } catch (const std::exception& e) {
        refused = "The " + Word() + " was not saved: " + e.what();
    }
    if (!refused.empty()) {
        // Only this exact refusal text is shown as a bare message, without the icon and caption.
        if (refused == "Enter Invoice No")
            Prompt().Message(refused);
        else
            Prompt().Message(refused, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    rules::goods_received::GrnSaveResult r;
    // Save either writes the note or, when another note already receives the order, returns
    // receivedOn filled and writes nothing. The clerk is then asked; Yes sets receiveAgain and
    // saves again, No leaves the window as typed.
    for (;;) {
        {
            // The busy cursor lives in this inner block, so it is gone before the clerk is asked
            // whether to receive the order again.
            ui::BusyCursor busy;
            try {
                r = rules::goods_received::Save(core::MainConnectionOf(s), d, ui::Today());
            } catch (const std::exception& e) {
                // Nothing of the save stays; the window keeps what was typed.
                Prompt().Message("The " + Word() + " was not saved: " + e.what(), ui::Buttons::Ok,
                                 ui::Icon::Critical, Caption());
                return;
            }
        }
        // Another note receives the order (saved or taken back since this
        // window loaded it): nothing was written; the operator decides.
        if (r.receivedOn.empty()) break;
        if (!AgreesToReceiveAgain(NumberIn(d.header.poNo), r.receivedOn)) return;
        d.header.receiveAgain = true;
    }
    // Saved: the window shows what was written.
    for (int i = 0; i < GrdDetails.Rows(); ++i)
        if (sql::TrimBlanksAndTabs(GrdDetails.CellText(i, "Expirey")).empty() &&
            !sql::TrimBlanksAndTabs(GrdDetails.CellText(i, "BarCode")).empty())
            GrdDetails.SetCellText(i, "Expirey", rules::goods_received::kNoExpiry);
    NetProfit.SetText(sql::FormatNumber(r.netProfit));
    lblMargin.SetCaption(r.margin);
    GrnNo.SetText(r.number);
    // The window now holds the version just written (SavedHere with r.stored), so a later Save,
    // Edit or Delete is checked against it.
    SetOwnNote(r.number, rules::goods_received::NoteHold::SavedHere, r.stored);
    lblUserID.SetCaption(d.header.userName);
    // Re-taken after the save so closing does not warn about lines that are stored. The edit is
    // finished, so editedNote_ is cleared.
    KeepLines();
    editedNote_.reset();
    PoNo.setEnabled(false);
    GrnNo.setEnabled(false);

    // The lists and the check read what was committed; a failure there does
    // not undo the save, so it is told after the success.
    std::string later;
    // The unfiled lists follow the month and year of GrnDate. BookCount then counts the notes in
    // the same book: with 2 the tab reads "2" and both lists switch to that book's notes; with 1
    // the tab reads "1" and the unfiled lists stay.
    try {
        const QDate day = GrnDate.Value();
        adoGrnList.SetRecordSource(
            rules::goods_received::UnfiledListQuery(type_, day.month(), day.year()));
        adoGrnList.Refresh();
        adoGrn.SetRecordSource(
            rules::goods_received::UnfiledPickerQuery(type_, day.month(), day.year()));
        RefreshNoteList();
        const long long book = NumberIn(G.Text());
        const long long same =
            rules::goods_received::BookCount(core::MainConnectionOf(s), type_, book);
        PurchaseTab.SetTabCaption(kDuplicateGrnsTab, std::to_string(same));
        if (same > 1) {
            adoGrnList.SetRecordSource(rules::goods_received::BookListQuery(type_, book));
            adoGrnList.Refresh();
            adoGrn.SetRecordSource(rules::goods_received::BookPickerQuery(type_, book));
            RefreshNoteList();
            lblDup.SetCaption(std::to_string(same));
        }
        GrnNo.SetText(r.number);  // the picker's refill may have changed it
        CheckPoTesting();
    } catch (const std::exception& e) {
        later = "The " + Word() + "'s lists and check could not be shown: " + e.what();
    }
    // One box says the save and what the clerk should know of it.
    Prompt().Message(rules::documents::SavedWithNotes(
                         " Record Saved Successfully ",
                         {r.moved ? Word(true) + " " + sql::TrimBlanksAndTabs(d.header.grnNo) +
                                        " was saved meanwhile by another window, so this " +
                                        Word() + " was saved as " + r.number + "."
                                  : "",
                          rules::goods_received::NetCostNote(r)}),
                     ui::Buttons::Ok, ui::Icon::Information, Caption());
    // Problems with the lists come in a second box, after the success box has been shown.
    if (!later.empty()) Prompt().Message(later, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
    // Saved: the keyboard goes back to the header, whatever pressed Save.
    FocusFirstBox();
}

// ---- Opening a saved note ----

void frmPurchase::ShowNote(const rules::goods_received::OpenedNote& note) {
    // Fills the boxes and rebuilds the grid from an opened note, then recomputes the totals and
    // remembers the order number in loadedOrder_. It does not set the hold or take the baseline;
    // its callers follow it with SetOwnNote and KeepLines.
    const rules::goods_received::GrnHeader& h = note.header;
    SupplierID.SetValue("SupplierID", std::to_string(h.supplierId));
    SupplierID.SetValue("SupplierName", h.supplierName);
    SupplierID.SetText(h.supplierName);
    Supplier.SetText(h.supplierName);
    // An invalid stored date leaves the box with the date it already had.
    if (h.poDate.isValid()) PoDate.SetValue(h.poDate);
    if (h.grnDate.isValid()) GrnDate.SetValue(h.grnDate);
    PoNo.SetText(h.poNo);
    BillPages.SetText(note.billPages);
    Remarks.SetText(h.remarks);
    Discount.SetText(h.discount);
    Total.SetText(note.total);
    NetTotal.SetText(note.netTotal);
    Pdisc.SetText(note.pdisc);

    auto& g = GrdDetails;
    g.SetRedraw(false);
    g.RemoveAll();
    for (const rules::goods_received::OpenedLine& o : note.lines) {
        const rules::goods_received::GrnLine& l = o.line;
        g.AddItem("");
        // The row just added is the last one, and its cells are then filled by column name.
        const int i = g.Rows() - 1;
        g.SetCellText(i, "BarCode", l.barCode);
        g.SetCellText(i, "Description", o.description);
        g.SetCellText(i, "P", l.p);
        g.SetCellText(i, "Qty", l.qty);
        g.SetCellText(i, "FreeQty", l.freeQty);
        g.SetCellText(i, "AcceptQty", l.acceptQty);
        g.SetCellText(i, "RejectQty", l.rejectQty);
        g.SetCellText(i, "wQty", l.wQty);
        g.SetCellText(i, "Cost", l.cost);
        g.SetCellText(i, "Sale", l.sale);
        g.SetCellText(i, "Total", l.total);
        g.SetCellText(i, "Discount", l.discount);
        g.SetCellText(i, "GTotal", o.gTotal);
        g.SetCellText(i, "ItemCode", l.itemCode);
        g.SetCellText(i, "Expirey", core::ScreenDate(l.expirey));
        g.SetCellText(i, "Department", o.department);
        g.SetCellText(i, "Row", o.r);
        ShowFloorQty(i);
    }
    g.SetRedraw(true);
    g.Refresh();
    UpdateTotal();
    Billno.SetText(h.billNo);
    FileNo.SetText(h.fileNo);
    lblUserID.SetCaption(h.userName);
    G.SetText(h.book);
    loadedOrder_ = NumberIn(h.poNo);
}

// An empty number does nothing. Leaving a different note taken back by Edit needs the clerk's
// consent first. Then the note is opened, taken up or read, and a failure to read shows the error
// and leaves the window unchanged.
void frmPurchase::GrnNo_RowChosen() {
    auto& s = Session();
    const std::string text = NoteNumber();
    if (text.empty()) return;
    const long long n = NumberIn(text);
    // Choosing again the very note this window took back opens it without asking.
    if (editedNote_ && NumberIn(*editedNote_) != n && !MayLeaveEditedNote()) return;
    std::optional<rules::goods_received::OpenedNote> note;
    bool takenUp = false, shownTakenBack = false;
    try {
        note = rules::goods_received::OpenNote(core::MainConnectionOf(s), type_, n);
        // A note taken back by Edit in a window that no longer runs: an
        // administrator's window takes it up, and its save brings it back;
        // any other user's window only shows it.
        if (!note && !(editedNote_ && NumberIn(*editedNote_) == n)) {
            // Only UserAdmin equal to 1 may take the note up; every other user gets a read-only
            // view.
            if (s.UserAdmin == 1) {
                note = rules::goods_received::TakeUpNote(core::MainConnectionOf(s), type_, n);
                takenUp = note.has_value();
            } else {
                note =
                    rules::goods_received::ReadTakenBackNote(core::MainConnectionOf(s), type_, n);
                shownTakenBack = note.has_value();
            }
        }
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    // No saved note, and none taken back, has this number.
    if (!note) {
        Prompt().Message("There is no saved " + Word() + " " + text + ".", ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
        return;
    }
    ShowNote(*note);
    // The hold tells later Save, Edit and Delete how the window got the note: taken up, shown
    // read-only, or opened normally.
    SetOwnNote(std::to_string(n),
               takenUp          ? rules::goods_received::NoteHold::TakenBack
               : shownTakenBack ? rules::goods_received::NoteHold::ShownTakenBack
                                : rules::goods_received::NoteHold::Opened,
               note->header.stored);
    KeepLines();
    if (editedNote_ && NumberIn(*editedNote_) != n) editedNote_.reset();
    // A note taken up is held exactly as after Edit. Among the methods here, only ShowErrorNotes
    // enables the two number boxes again.
    if (takenUp) {
        editedNote_ = std::to_string(n);
        PoNo.setEnabled(false);
        GrnNo.setEnabled(false);
    }
    CheckPoTesting();
    if (takenUp)
        Prompt().Message(Word(true) + " " + std::to_string(n) +
                             " was taken back by Edit in a window that no longer runs. This "
                             "window holds it now: Save brings it back.",
                         ui::Buttons::Ok, ui::Icon::Information, Caption());
    if (shownTakenBack)
        Prompt().Message(Word(true) + " " + std::to_string(n) +
                             " was taken back by Edit in a window that no longer runs. Only an "
                             "administrator can finish it; this window shows it to read and print.",
                         ui::Buttons::Ok, ui::Icon::Information, Caption());
}

// ---- Edit and Delete ----

rules::records::Snapshot frmPurchase::StoredNoteShown(std::string_view number) const {
    // A note taken back is held by this window alone; any other saved note
    // is replaced or set aside only as the window read it.
    if (hold_ == rules::goods_received::NoteHold::TakenBack || !OwnsNote(number)) return {};
    return own_.Stored();
}

// A number of 0 or below, as from an empty box, is refused. After the clerk confirms, SetAsideNote
// moves the note aside against the snapshot the window read. Zero headers set aside means nothing
// was stored under that number.
void frmPurchase::btnEdit_Click() {
    auto& s = Session();
    const long long n = NumberIn(NoteNumber());
    if (n <= 0) {
        Prompt().Message("No " + Word() + " is chosen: nothing was taken back.", ui::Buttons::Ok,
                         ui::Icon::Exclamation, Caption());
        return;
    }
    const std::string N = std::to_string(n);
    if (Prompt().AskDestructive(
            "Take " + Word() + " " + N +
                " back for editing? Until it is saved again it is in no list" +
                std::string(type_ == kGoodsReceived
                                ? ", its goods leave the stock and its order counts as not "
                                  "received"
                                : "") +
                ".",
            ui::Icon::Question, Caption()) != ui::Answer::Yes)
        return;
    rules::goods_received::SetAside done;
    // Edit takes back exactly the note the window shows. When another
    // computer changed it since the window showed it, and nothing was typed
    // over it here, the window shows the note as stored now and takes that
    // back; typed work is never thrown away: then Edit is refused.
    std::string reloaded;
    try {
        // The inner try catches only RecordChanged. A rethrow from it reaches the outer handler,
        // whose message is prefixed with reloaded once the note has been shown again.
        try {
            done = rules::goods_received::SetAsideNote(core::MainConnectionOf(s), type_, n,
                                                       rules::goods_received::doctype::kSetAside,
                                                       StoredNoteShown(N));
        } catch (const rules::records::RecordChanged&) {
            // Reloading would overwrite what was typed, so the change refusal is passed on and
            // Edit is refused.
            if (HoldsTypedChanges()) throw;
            const std::optional<rules::goods_received::OpenedNote> note =
                rules::goods_received::OpenNote(core::MainConnectionOf(s), type_, n);
            // The note is gone from the database, so the original RecordChanged goes on to the
            // outer handler.
            if (!note) throw;  // deleted there: nothing to show
            ShowNote(*note);
            SetOwnNote(N, rules::goods_received::NoteHold::Opened, note->header.stored);
            KeepLines();
            reloaded =
                Word(true) + " " + N +
                " was changed in another window or on another computer and is shown as stored "
                "now.\n";
            // The second attempt uses the snapshot just stored by SetOwnNote; a second failure is
            // not retried.
            done = rules::goods_received::SetAsideNote(core::MainConnectionOf(s), type_, n,
                                                       rules::goods_received::doctype::kSetAside,
                                                       StoredNoteShown(N));
        }
    } catch (const std::exception& e) {
        Prompt().Message(reloaded + "The " + Word() + " was not taken back: " + e.what(),
                         ui::Buttons::Ok, ui::Icon::Critical, Caption());
        return;
    }
    if (done.headers == 0) {
        Prompt().Message("There is no saved " + Word() + " " + N + ": nothing was taken back.",
                         ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    editedNote_ = N;
    // TakenBack is set without a stored snapshot. From now on StoredNoteShown gives an empty
    // snapshot for this number.
    SetOwnNote(N, rules::goods_received::NoteHold::TakenBack);
    PoNo.setEnabled(false);
    GrnNo.setEnabled(false);
    Prompt().Message(
        reloaded + Word(true) + " " + N + " was taken back for editing. Save it to bring it back.",
        ui::Buttons::Ok, ui::Icon::Information, Caption());
}

// Follows Edit's checks with kDeleted but without the reload path, so a note changed elsewhere is
// simply not deleted.
void frmPurchase::btnDelete_Click() {
    auto& s = Session();
    const long long n = NumberIn(NoteNumber());
    if (n <= 0) {
        Prompt().Message("No " + Word() + " is chosen: nothing was deleted.", ui::Buttons::Ok,
                         ui::Icon::Exclamation, Caption());
        return;
    }
    const std::string N = std::to_string(n);
    if (Prompt().AskDestructive("Delete " + Word() + " " + N + "?", ui::Icon::Question,
                                Caption()) != ui::Answer::Yes)
        return;
    rules::goods_received::SetAside done;
    try {
        done = rules::goods_received::SetAsideNote(core::MainConnectionOf(s), type_, n,
                                                   rules::goods_received::doctype::kDeleted,
                                                   StoredNoteShown(N));
    } catch (const std::exception& e) {
        Prompt().Message("The " + Word() + " was not deleted: " + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    // The window stops holding the number even when no header was found to delete.
    own_.Deleted(N);
    hold_ = rules::goods_received::NoteHold::None;
    if (done.headers == 0) {
        Prompt().Message("There is no saved " + Word() + " " + N + ": nothing was deleted.",
                         ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    PoNo.setEnabled(false);
    GrnNo.setEnabled(false);
    Prompt().Message(Word(true) + " " + N + " was deleted.", ui::Buttons::Ok, ui::Icon::Information,
                     Caption());
}

// ---- Print ----

void frmPurchase::BtnPrint_Click() {
    // The request is built from the number shown and the three check boxes, each counted only when
    // its value is 1. PrintNote returns a non-empty reason when it refuses at once; a reason found
    // later goes through the callback.
    auto& s = Session();
    const long long n = NumberIn(NoteNumber());
    if (n <= 0) {
        Prompt().Message("No " + Word() + " is shown: nothing was printed.", ui::Buttons::Ok,
                         ui::Icon::Information, Caption());
        return;
    }
    PrintRequest r;
    r.type = type_;
    r.number = n;
    r.byBarcode = chkBar.Value() == 1;
    r.belowCost = chkPrice.Value() == 1;
    r.duplicates = chkName.Value() == 1;
    r.fileNo = sql::TrimBlanksAndTabs(FileNo.Text());
    r.billNo = sql::TrimBlanksAndTabs(Billno.Text());
    // Why nothing was printed, when the note's lines come in after the
    // print has returned (a long read): the window may be closed by then.
    QPointer<frmPurchase> window(this);
    // With the window gone, the callback falls back to the session's prompt, or else the desktop
    // prompt, and uses an empty caption.
    auto later = [&s, window](const std::string& why) {
        ui::Prompt& prompt =
            window ? window->Prompt() : (s.prompt ? *s.prompt : ui::DesktopPrompt());
        prompt.Message(why, ui::Buttons::Ok, ui::Icon::Information,
                       window ? window->Caption() : std::string());
    };
    std::string why;
    try {
        why = PrintNote(s, r, later);
    } catch (const std::exception& e) {
        why = "The " + Word() + " cannot be printed: " + e.what();
    }
    if (!why.empty()) Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Information, Caption());
}

// ---- The check and the audit lists ----

void frmPurchase::CheckPoTesting() {
    // Checks the note whose number is in GrnNo and fills the price and duplicate grids. Each count
    // goes into its tab caption, so three price rows give "Pr&ice= 3". Errors are not caught here
    // but go to the caller.
    const rules::goods_received::NoteCheck check = rules::goods_received::CheckNote(
        core::MainConnectionOf(Session()), type_, NumberIn(GrnNo.Text()));
    Fill(PriceGrid, check.price);
    // The counts keep the tabs' access keys.
    PurchaseTab.SetTabCaption(kPriceTab, "Pr&ice= " + std::to_string(check.price.size()));
    Fill(DuplicateGrid, check.duplicate);
    PurchaseTab.SetTabCaption(kDuplicateTab,
                              "D&uplicate= " + std::to_string(check.duplicate.size()));
}

// An invalid GrnDate is thrown into this method's own handler, so every failure ends in one plain
// message and leaves MonthPrice as it was.
void frmPurchase::ShowMonthPriceLines() {
    try {
        const QDate day = GrnDate.Value();
        if (!day.isValid()) throw std::runtime_error("The Grn Date is no valid date.");
        const rules::goods_received::GridRows rows = rules::goods_received::MonthPriceLines(
            core::MainConnectionOf(Session()), type_, day.month(), day.year(), chkEql.Value() == 1);
        Fill(MonthPrice, rows);
        PurchaseTab.SetTabCaption(kMonthPriceTab, "MonthPrice= " + std::to_string(rows.size()));
    } catch (const std::exception& e) {
        Prompt().Message(e.what());
    }
}

// Replaces the rows and caption that CheckPoTesting put on the duplicate tab; errors go to the
// caller.
void frmPurchase::ShowDuplicateGrnLines() {
    const rules::goods_received::GridRows rows = rules::goods_received::DuplicateNoteLines(
        core::MainConnectionOf(Session()), type_, NumberIn(GrnNo.Text()));
    Fill(DuplicateGrid, rows);
    PurchaseTab.SetTabCaption(kDuplicateTab, "D&uplicate= " + std::to_string(rows.size()));
}

// Whichever tab is chosen, both lists are read again; the tab index is dropped in the wiring.
void frmPurchase::PurchaseTab_TabChosen() {
    ShowMonthPriceLines();
    ShowDuplicateGrnLines();
}

void frmPurchase::DoubleRows_Click() {
    adoPurchase.SetRecordSource(rules::goods_received::DoubleRowsQuery(type_));
    adoPurchase.Refresh();
}

// Each Errors button passes its own which (1, 2 or 3). The number boxes are enabled so a listed
// note can be chosen.
void frmPurchase::ShowErrorNotes(int which) {
    adoGrn.SetRecordSource(rules::goods_received::ErrorsQuery(type_, which));
    RefreshNoteList();
    PoNo.setEnabled(true);
    GrnNo.setEnabled(true);
}

void frmPurchase::btnErrors1_Click() {
    ShowErrorNotes(1);
}

void frmPurchase::btnErrors2_Click() {
    ShowErrorNotes(2);
}

void frmPurchase::btnErrors3_Click() {
    ShowErrorNotes(3);
}

// The Qty column of MonthPrice is captioned Grnno in the wiring, and its cell is what goes into
// GrnNo. The focus moves to GrnNo even when no row is picked.
void frmPurchase::MonthPrice_DblClick() {
    const int row = MonthPrice.Row();
    if (row >= 0 && row < MonthPrice.Rows()) GrnNo.SetText(MonthPrice.CellText(row, "Qty"));
    GrnNo.setFocus();
}

// Nothing opens unless a column is picked and the row is in range; the row's barcode number
// chooses the item history.
void frmPurchase::PriceGrid_DblClick() {
    const int row = PriceGrid.Row();
    if (PriceGrid.Col() < 0 || row < 0 || row >= PriceGrid.Rows()) return;
    core::ShowItemPurchaseHistory(Session(), NumberIn(PriceGrid.CellText(row, "BarCode")));
}

// ---- Wiring ----

void frmPurchase::WireNoteActions() {
    // The price and duplicate grids share one column list. MonthPrice adds PoNO and BookNo to it,
    // and all three grids are read-only.
    const std::vector<std::string> lineColumns = {
        "BarCode", "Description", "Qty",        "FreeQty",    "AcceptQty",
        "Row",     "Cost",        "Sale",       "Total",      "Discount",
        "GTotal",  "ItemCode",    "ExpireDate", "dNetProfit", "Department"};
    PriceGrid.SetColumns(lineColumns);
    DuplicateGrid.SetColumns(lineColumns);
    MonthPrice.SetColumns({"BarCode", "Description", "PoNO", "Qty", "BookNo", "FreeQty",
                           "AcceptQty", "Row", "Cost", "Sale", "Total", "Discount", "GTotal",
                           "ItemCode", "ExpireDate", "dNetProfit", "Department"});
    MonthPrice.SetColumnCaption(MonthPrice.ColumnAt("Qty"), "Grnno");
    for (ui::DataGrid* g : {&PriceGrid, &DuplicateGrid, &MonthPrice}) g->SetAllowUpdate(false);

    btnErrors1.SetCaption("Errors");
    btnErrors2.SetCaption("Errors");
    btnErrors3.SetCaption("Errors3");
    // The Errors buttons are inserted before lblUser in the first row of the window's top box
    // layout, or appended when lblUser is not in it. at++ keeps them in order 1, 2, 3, and nothing
    // is placed when either layout is not a box layout.
    if (auto* top = qobject_cast<QBoxLayout*>(layout()))
        if (auto* bar =
                top->count() > 0 ? qobject_cast<QBoxLayout*>(top->itemAt(0)->layout()) : nullptr) {
            int at = bar->indexOf(&lblUser);
            for (ui::CommandButton* b : {&btnErrors1, &btnErrors2, &btnErrors3})
                bar->insertWidget(at < 0 ? bar->count() : at++, b);
            // Eleven buttons in one row: each as wide as its caption, close
            // together, so the row and the user's name fit the window.
            bar->setSpacing(3);
            for (int i = 0; i < bar->count(); ++i)
                if (auto* b = qobject_cast<QPushButton*>(bar->itemAt(i)->widget())) {
                    b->setMinimumWidth(0);
                    // Each button is capped at its caption's width plus 24 pixels of margin.
                    b->setMaximumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
                }
        }

    // Assignment replaces any handler these controls held before.
    GrnNo.RowChosen = [this] { GrnNo_RowChosen(); };
    PurchaseTab.TabChosen = [this](int) { PurchaseTab_TabChosen(); };
    DoubleRows.Click = [this] { DoubleRows_Click(); };
    btnErrors1.Click = [this] { btnErrors1_Click(); };
    btnErrors2.Click = [this] { btnErrors2_Click(); };
    btnErrors3.Click = [this] { btnErrors3_Click(); };
    MonthPrice.DblClick = [this] { MonthPrice_DblClick(); };
    PriceGrid.DblClick = [this] { PriceGrid_DblClick(); };
}

}  // namespace goods_received
