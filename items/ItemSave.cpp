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
    const double r = core::RoundHalfEven(v, 0);
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int>(r);
}

}  // namespace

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
        loaded_.Name() == "Item " + sql::NumberLiteral(sql::LeadingNumber(r.barCode)))
        r.stored = loaded_;
    // A group box must hold an entry of its list, or the item would be saved
    // in no group and be missing from every list.
    const std::tuple<ui::DataCombo*, const char*, const char*, std::string*, double*> groups[] = {
        {&DepartmentId, "Department", "DepartmentID", &r.department, &r.departmentId},
        {&CategoryId, "Category", "CategoryID", &r.category, &r.categoryId},
        {&SectionId, "Section", "SectionId", &r.section, &r.sectionId},
    };
    for (const auto& [combo, name, key, typed, code] : groups) {
        *typed = combo->Text();
        if (sql::TrimBlanksAndTabs(*typed).empty()) continue;
        if (std::string why = ui::ListEntryRefusal(*combo, name, key); !why.empty()) {
            if (r.groupRefusal.empty()) r.groupRefusal = why;
            continue;
        }
        *code = ui::NumberOf(ComboKey(*combo, key));
    }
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

void frmItemManager::ShowSaved(const rules::items::ItemSaveResult& saved) {
    const rules::items::ItemRecord& r = saved.shown;
    auto show = [](ui::TextBox& box, const std::string& text) {
        if (box.Text() != text) box.SetText(text);
    };
    show(BarCode, r.barCode);
    show(UAN, r.uan);
    show(ItemCode, r.itemCode);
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
    if (saved.checked) MarkPrice.SetNumber(r.markPrice);
    if (saved.seriesEmptied) {
        Price.SetNumber(r.price);
        Cost.SetNumber(r.cost);
        CRate.SetNumber(r.cRate);
        Less.SetNumber(r.less);
    }
    if (!saved.changes.empty())
        lblOldNew.SetCaption("Old=" + saved.changes.back().before +
                             "\r\nNew= " + saved.changes.back().after);
}

void frmItemManager::RefreshList() {
    if (adoItem.RecordSource().empty()) return;
    if (listTyped_)
        adoItem.RefreshReadOnly();
    else
        adoItem.Refresh();
    adoItem.Recordset() = sql::Recordset();
    ItemGrid.SetCurrentCell(0, -1);
}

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

void frmItemManager::btnSave_Click() {
    if (sql::TrimBlanksAndTabs(Names.Text()).empty()) {
        Prompt().Message("Enter UserName");
        return;
    }
    if (!NumbersFit()) return;
    ui::BusyCursor busy;
    rules::items::ItemSaveRun run;
    run.first = RunningNumber(txtFBar.Number());
    run.last = RunningNumber(txtTBar.Number());
    run.user = Session().LoggedUserName;
    run.provisional = provisional_;
    rules::items::ItemSaveResult saved;
    try {
        saved = rules::items::Save(Main(), EditorRecord(), run);
    } catch (const std::exception& e) {
        busy.Release();
        Prompt().Message(std::string("The item was not saved:\n") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    busy.Release();
    if (saved.stored.Taken()) loaded_ = saved.stored;
    // The editor shows what the save did only now that its transaction ended.
    ShowSaved(saved);
    if (saved.stop) {
        Prompt().Message(saved.stop->text, ui::Buttons::Ok, ui::Icon::Information,
                         saved.stop->titled ? Caption() : std::string());
        return;
    }
    for (const rules::items::ItemDescriptionChange& m : saved.changes)
        Prompt().Message("Old Description " + m.before + "\r\n New Description " + m.after);
    txtTBar.SetText("1");
    txtFBar.SetText("1");
    RefreshList();
    KeepEditor();
    btnNew.setFocus();
}

}  // namespace items
