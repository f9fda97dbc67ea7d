// The save of the item window: the item shown in the editor replaces its row
// in ITEMS (or becomes a new item), with the price-change log beside it.

#include <cmath>
#include <tuple>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Clock.h"
#include "core/ui/Program.h"
#include "items/frmItemManager.h"
#include "rules/ItemRecord.h"
#include "windows/EditorCommon.h"

namespace items {

using reference::ComboKey;

namespace {

// A running number of the series box: rounded half to even as whole numbers
// are, and kept within what a series can run through.
int RunningNumber(double v) {
    // Rounds half to even before clamping to the signed 16-bit range, so 2.5 gives 2, 3.5 gives 4,
    // 40000 gives 32767 and -40000 gives -32768.
    const double r = core::RoundHalfEven(v, 0);
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int>(r);
}

}  // namespace

// Builds the record a save writes from the editor's boxes. It links the loaded snapshot only when
// the loaded item's name still matches the Bar Code box. It lists which book boxes are unchanged
// since they were shown, and resolves each group box to its entry's name and code.
rules::items::ItemRecord frmItemManager::EditorRecord() {
    rules::items::ItemRecord r;
    r.barCode = BarCode.Text();
    r.uan = UAN.Text();
    r.description = Description.Text();
    r.longDescription = LongDescription.Text();
    r.packing = PackingUnit.Text();
    r.itemCode = ItemCode.Text();
    r.person = Names.Text();
    // The loaded item is replaced only as the editor read it.
    if (loaded_.Taken() &&
        loaded_.Name() == "Item " + sql::NumberLiteral(sql::LeadingNumber(r.barCode))) {
        // Attaching the snapshot lets the save compare against what the editor read; if the
        // barcode no longer matches, the record is treated as unlinked and stays empty of stored
        // and carried values.
        r.stored = loaded_;
        // The pack and the order figures are the documents' unless the
        // operator changed their boxes.
        const auto now = BookBoxes();
        // Pairs are compared by position with bookShown_, so the order BookBoxes returns must stay
        // fixed. For example, if only Packing was retyped, carried gets PurchaseQty and SaleQty
        // but not Packing.
        for (size_t i = 0; i < now.size() && i < bookShown_.size(); ++i)
            if (now[i] == bookShown_[i]) r.carried.push_back(now[i].first);
    }
    // A group box must hold an entry of its list, or the item would be saved
    // in no group and be missing from every list.
    const std::tuple<ui::DataCombo*, const char*, const char*, std::string*, double*> groups[] = {
        {&DepartmentId, "Department", "DepartmentID", &r.department, &r.departmentId},
        {&CategoryId, "Category", "CategoryID", &r.category, &r.categoryId},
        {&SectionId, "Section", "SectionId", &r.section, &r.sectionId},
    };
    for (const auto& [combo, name, key, typed, code] : groups) {
        *typed = combo->Text();
        // A blank group box leaves that group's name text blank and its code at the record's
        // default.
        if (sql::TrimBlanksAndTabs(*typed).empty()) continue;
        // Only the first refused group's message is kept in groupRefusal; later refusals are
        // skipped, and a refused box's code is never set.
        if (std::string why = ui::ListEntryRefusal(*combo, name, key); !why.empty()) {
            if (r.groupRefusal.empty()) r.groupRefusal = why;
            continue;
        }
        // A typed code shows its entry's name now: the name the save checks
        // the group by.
        *typed = combo->Text();
        *code = ui::NumberOf(ComboKey(*combo, key));
    }
    // Each box's Number() is copied as it stands; NumbersFit has already refused any text that
    // does not fit its column.
    r.purchaseQty = PurchaseQty.Number();
    r.saleQty = SaleQty.Number();
    r.less = Less.Number();
    r.percents = txtPercents.Number();
    r.disRange = DisRange.Number();
    r.iDiscount = IDiscount.Number();
    r.dDiscount = DDiscount.Number();
    r.netCost = NetCost.Number();
    r.cRate = CRate.Number();
    r.cost = Cost.Number();
    r.price = Price.Number();
    r.markPrice = MarkPrice.Number();
    r.openingQty = OpeningQty.Number();
    r.currentQty = CurrentQty.Number();
    r.reOrderQty = ReOrderQty.Number();
    r.maxQty = MaxQty.Number();
    r.minQty = MinQty.Number();
    r.stocked = Stocked.Number();
    r.stockDate = StockDate.Value();
    return r;
}

// The order Packing, PurchaseQty, SaleQty is what EditorRecord's positional comparison relies on.
// Packing is trimmed, so blanks added around it do not count as a change.
std::vector<std::pair<std::string, std::string>> frmItemManager::BookBoxes() const {
    return {{"Packing", sql::TrimBlanksAndTabs(PackingUnit.Text())},
            {"PurchaseQty", PurchaseQty.Text()},
            {"SaleQty", SaleQty.Text()}};
}

// Each entry pairs an ITEMS column with a reader of the box's current text and a writer that shows
// a stored value. A null shows as 0 in a number box and as the empty text in a text box.
// MayReplaceTyped matches these entries to newDefaults_ by index, so the order here must match the
// order those defaults were taken in.
std::vector<frmItemManager::NewBox> frmItemManager::NewBoxes() {
    std::vector<NewBox> out;
    auto number = [&](const char* column, ui::TextBox& box) {
        out.push_back(
            {column, [&box] { return box.Text(); },
             [&box](const sql::Value& v) { box.SetNumber(v.IsNull() ? 0 : v.Number()); }});
    };
    auto text = [&](const char* column, auto& box) {
        out.push_back({column, [&box] { return box.Text(); },
                       [&box](const sql::Value& v) {
                           box.SetText(v.IsNull() ? std::string()
                                                  : sql::TrimBlanksAndTabs(v.Text()));
                       }});
    };
    number("COST", Cost);
    number("Price", Price);
    number("Less", Less);
    number("NetCost", NetCost);
    number("CRate", CRate);
    number("Percents", txtPercents);
    number("DisRange", DisRange);
    number("iDiscount", IDiscount);
    number("PurchaseQty", PurchaseQty);
    number("SaleQty", SaleQty);
    number("OpeningQty", OpeningQty);
    number("CurrentQty", CurrentQty);
    number("ReOrderQty", ReOrderQty);
    number("MaxQty", MaxQty);
    number("MinQty", MinQty);
    number("Stocked", Stocked);
    text("UAN", UAN);
    text("LongDescription", LongDescription);
    text("Packing", PackingUnit);
    // The date is read as ISO text for comparison. A stored date that is not valid leaves the
    // box's date unchanged.
    out.push_back({"StockDate", [this] { return StockDate.IsoText(); },
                   [this](const sql::Value& v) {
                       const QDate d = core::StoredDate(v);
                       if (d.isValid()) StockDate.SetValue(d);
                   }});
    return out;
}

// Returns true at once when the editor already holds a loaded item, the Bar Code box is blank, the
// barcode is this window's provisional one, or no stored item exists. Otherwise it asks before
// overwriting; on No it focuses Bar Code and returns false.
bool frmItemManager::MayReplaceTyped(rules::items::ItemRecord& r) {
    if (r.stored.Taken() || sql::TrimBlanksAndTabs(r.barCode).empty()) return true;
    // The leading number of the typed text is rounded to the nearest whole barcode.
    const long long barcode = std::llround(sql::LeadingNumber(r.barCode));
    if (provisional_ && *provisional_ == barcode) return true;
    rules::records::Snapshot stored = rules::items::StoredItem(barcode);
    stored.Take(Main());
    if (!stored.Existed()) return true;
    // The snapshot only tells whether the item exists; this query supplies the stored values that
    // the untouched boxes will show.
    const sql::Recordset row = Main().Execute("select * from ITEMS where BARCODE=?",
                                              {sql::Value(static_cast<std::int64_t>(barcode))});
    const std::string name = sql::TrimBlanksAndTabs(row.Text("Description"));
    if (Prompt().AskDestructive(
            "Bar Code " + std::to_string(barcode) + " is the stored item \"" + name +
                "\", which this window did not open.\nSaving replaces it with what this window "
                "shows; what you did not type keeps its stored value.\n\nReplace item " +
                std::to_string(barcode) + " \"" + name +
                "\"?\n(No saves nothing: pick the item from the list to change it, or empty the "
                "Bar Code box for a new item.)",
            ui::Icon::Question, Caption()) != ui::Answer::Yes) {
        BarCode.setFocus();
        return false;
    }
    // New's defaults are no values of the stored item: the boxes still
    // holding them show the stored ones, and the save writes those.
    std::vector<NewBox> boxes = NewBoxes();
    // A box whose text still equals its New default at the same index takes the stored column's
    // value, so the save writes what is stored rather than the default.
    for (size_t i = 0; i < boxes.size() && i < newDefaults_.size(); ++i)
        if (boxes[i].text() == newDefaults_[i]) boxes[i].show(row.Field(boxes[i].column));
    // So do the groups the operator did not choose.
    const std::string d = sql::NumberLiteral(row.Number("DepartmentID")),
                      k = sql::NumberLiteral(row.Number("CategoryID")),
                      n = sql::NumberLiteral(row.Number("SectionID"));
    // Each name query is scoped by its parents: a category under its department, a section under
    // both department and category.
    const std::tuple<ui::DataCombo*, const char*, std::string, std::string> groups[] = {
        {&DepartmentId, "DepartmentID", d,
         "select DepartmentName from Department where DepartmentID=" + d},
        {&CategoryId, "CategoryID", k,
         "select CategoryName from Category where DepartmentID=" + d + " and CategoryID=" + k},
        {&SectionId, "SectionID", n,
         "select SectionName from Sections where DepartmentID=" + d + " and CategoryID=" + k +
             " and SectionID=" + n},
    };
    for (const auto& [combo, key, code, nameSql] : groups) {
        // A group the operator typed or chose is kept as it is.
        if (!sql::TrimBlanksAndTabs(combo->Text()).empty()) continue;
        const sql::Recordset named = Main().Execute(nameSql);
        // A stored code with no matching name row leaves the box blank.
        if (named.Eof()) continue;
        reference::SetComboRow(*combo, key, code, sql::TrimBlanksAndTabs(named.Field(0).Text()));
    }
    // The snapshot is adopted before the record is rebuilt, because EditorRecord links the stored
    // item only through loaded_. Clearing newDefaults_ and resetting bookShown_ make the rebuilt
    // record carry the values just shown.
    loaded_ = stored;
    newDefaults_.clear();
    bookShown_ = BookBoxes();
    r = EditorRecord();
    return true;
}

// Writes a box only when its text differs from the saved value, and updates the rest only where
// the result's flags say the save changed them.
void frmItemManager::ShowSaved(const rules::items::ItemSaveResult& saved) {
    const rules::items::ItemRecord& r = saved.shown;
    auto show = [](ui::TextBox& box, const std::string& text) {
        if (box.Text() != text) box.SetText(text);
    };
    show(BarCode, r.barCode);
    show(UAN, r.uan);
    show(ItemCode, r.itemCode);
    // Taken from every result, so a later save of the same barcode passes MayReplaceTyped without
    // a prompt.
    provisional_ = saved.provisional;
    if (saved.numbered) {
        // A new item's defaults replace what was typed into these boxes.
        for (const auto& [box, value] : {std::pair<ui::TextBox*, double>{&Stocked, r.stocked},
                                         {&CRate, r.cRate},
                                         {&NetCost, r.netCost},
                                         {&OpeningQty, r.openingQty},
                                         {&CurrentQty, r.currentQty},
                                         {&ReOrderQty, r.reOrderQty},
                                         {&IDiscount, r.iDiscount},
                                         {&DDiscount, r.dDiscount},
                                         {&MaxQty, r.maxQty},
                                         {&MinQty, r.minQty}})
            box->SetNumber(value);
        StockDate.SetValue(r.stockDate);
        DItems.SetValue(0);
    }
    // The mark price is shown only when the save reports checked.
    if (saved.checked) MarkPrice.SetNumber(r.markPrice);
    // When the save empties the series, the pricing boxes show the values it stored.
    if (saved.seriesEmptied) {
        Price.SetNumber(r.price);
        Cost.SetNumber(r.cost);
        CRate.SetNumber(r.cRate);
        Less.SetNumber(r.less);
    }
    // Only the last change is shown on the label; every change is shown as a message after a
    // successful save.
    if (!saved.changes.empty())
        lblOldNew.SetCaption("Old=" + saved.changes.back().before +
                             "\r\nNew= " + saved.changes.back().after);
}

// Does nothing without a record source. A list from a typed query refreshes read-only, so the
// typed text is never run with write access.
void frmItemManager::RefreshList() {
    if (adoItem.RecordSource().empty()) return;
    if (listTyped_)
        adoItem.RefreshReadOnly();
    else
        adoItem.Refresh();
    adoItem.Recordset() = sql::Recordset();
    ItemGrid.SetCurrentCell(0, -1);
}

// Checks the Bar Code box, then each number box against its ITEMS column type in table order,
// stopping at the first refusal. The last box checked is the one focused. After all boxes pass,
// the Fix check runs and its refusal focuses CRate.
bool frmItemManager::NumbersFit() {
    // The boxes whose numbers the save writes, the names the window shows
    // them by and their columns of ITEMS.
    const std::tuple<ui::TextBox*, const char*, const char*> boxes[] = {
        {&Cost, "Cost", "COST"},
        {&NetCost, "Net Cost", "NetCost"},
        {&Price, "Sale", "Price"},
        {&CRate, "Fix", "CRate"},
        {&Less, "Less", "Less"},
        {&txtPercents, "%", "Percents"},
        {&DisRange, "Discount range", "DisRange"},
        {&IDiscount, "I.Disc.", "iDiscount"},
        {&OpeningQty, "Opening Qty", "OpeningQty"},
        {&PurchaseQty, "Purchase Qty", "PurchaseQty"},
        {&SaleQty, "Sale Qty", "SaleQty"},
        {&CurrentQty, "Current Qty", "CurrentQty"},
        {&ReOrderQty, "Re-order Qty", "ReOrderQty"},
        {&MaxQty, "Max Qty", "MaxQty"},
        {&MinQty, "Min Qty", "MinQty"},
        {&Stocked, "Stocked", "Stocked"},
        {&txtTBar, "BarCode Qty", nullptr},
    };
    std::string why = core::BarcodeRefusal("Bar Code", BarCode.Text());
    ui::TextBox* box = &BarCode;
    for (const auto& [b, name, column] : boxes) {
        if (!why.empty()) break;
        // A box without a column of its own is a count: whole numbers only.
        why = core::TypedNumberRefusal(name, b->Text(),
                                       column ? core::NumericColumnOf(Main(), "ITEMS", column)
                                              : core::NumericColumnOfDeclared("int"));
        box = b;
    }
    if (why.empty()) {
        why = FixBoxRefusal();
        box = &CRate;
    }
    if (why.empty()) return true;
    Prompt().Message(why, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
    if (box->isVisible()) box->setFocus();
    return false;
}

// The order of steps is: user name, number checks, the replace check (single item only), then the
// save. On success the editor adopts the snapshot and shows the result; unless the save stopped,
// it also resets the series boxes, refreshes the list and re-records the shown book boxes.
void frmItemManager::btnSave_Click() {
    if (sql::TrimBlanksAndTabs(Names.Text()).empty()) {
        Prompt().Message("Enter UserName");
        return;
    }
    if (!NumbersFit()) return;
    ui::BusyCursor busy;
    rules::items::ItemSaveRun run;
    // The series runs from the From box to the To box; a To of 1 or less means a single item.
    run.first = RunningNumber(txtFBar.Number());
    run.last = RunningNumber(txtTBar.Number());
    run.user = Session().LoggedUserName;
    run.provisional = provisional_;
    rules::items::ItemSaveResult saved;
    try {
        rules::items::ItemRecord record = EditorRecord();
        // The busy cursor is released before MayReplaceTyped can show its question.
        busy.Release();
        // A series never replaces an item: it numbers every item afresh.
        if (run.last <= 1 && !MayReplaceTyped(record)) return;
        saved = rules::items::Save(Main(), record, run);
    } catch (const rules::records::RecordChanged& e) {
        // An item deleted meanwhile is compared with no more: the next save
        // stores what the editor shows anew, as the message says.
        if (e.deleted) loaded_ = {};
        busy.Release();
        Prompt().Message(std::string("The item was not saved:\n") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    } catch (const std::exception& e) {
        busy.Release();
        Prompt().Message(std::string("The item was not saved:\n") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    busy.Release();
    // Kept only when the save returned a snapshot; otherwise the previous loaded_ and newDefaults_
    // stay.
    if (saved.stored.Taken()) {
        loaded_ = saved.stored;
        newDefaults_.clear();
    }
    // The editor shows what the save did only now that its transaction ended.
    ShowSaved(saved);
    // A stop returns before the series boxes reset and the list refreshes, so the typed series
    // stays for another try. Titled decides whether the window caption heads the message.
    if (saved.stop) {
        Prompt().Message(saved.stop->text, ui::Buttons::Ok, ui::Icon::Information,
                         saved.stop->titled ? Caption() : std::string());
        return;
    }
    for (const rules::items::ItemDescriptionChange& m : saved.changes)
        Prompt().Message("Old Description " + m.before + "\r\n New Description " + m.after);
    // Resetting both boxes to 1 makes the next save a single item again.
    txtTBar.SetText("1");
    txtFBar.SetText("1");
    RefreshList();
    // Recorded after the save so that the next save carries exactly the book values now shown.
    bookShown_ = BookBoxes();
    KeepEditor();
    btnNew.setFocus();
}

}  // namespace items
