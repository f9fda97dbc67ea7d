// The save of the item window: the item shown in the editor replaces its row
// in ITEMS (or becomes a new item), with the price-change log beside it.

#include <cmath>
#include <tuple>

#include "core/ItemChangeLog.h"
#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/ui/Clock.h"
#include "core/ui/Program.h"
#include "items/frmItemManager.h"
#include "reference/EditorCommon.h"
#include "rules/ItemRecord.h"

namespace items {

using reference::ComboKey;

namespace {

std::string BoxNumber(const ui::TextBox& box) {
    return sql::NumberLiteral(box.Number());
}

// A running number of the series box: rounded half to even as whole numbers
// are, and kept within what a series can run through.
int RunningNumber(double v) {
    const double r = RoundHalfEven(v, 0);
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int>(r);
}

const char* const kColumns1 =
    " (PurchaseQty,SaleQty,Less,Percents,DisRange,row,iDiscount,wOpeningQty, wCurrentQty, wDamage, "
    "wBalance, wCtn, "
    "Ctn, NetCost,Packing,CRate,ItemCode, BARCODE, UAN, Description, LongDescription, "
    "DepartmentID, CategoryID, "
    "SectionID, COST, Price, OpeningQty, CurrentQty, ReOrderQty, ";
const char* const kColumns2 = "  MaxQty, MinQty,ItemDate,StockDate,Stocked) ";

// Columns of ITEMS the window has no box for, which other parts of the
// program keep (opening cost, closing stock, damage, balance, floor stock).
const char* const kKeptColumns[] = {"OpenCost", "Closing", "Damage", "Balance", "fCurrentQty"};

}  // namespace

std::optional<long long> frmItemManager::NewNumber(bool alias) {
    sql::Connection& c = Main();
    if (alias) {
        // Aliases count down from the lowest barcode; they stay at or below
        // -1, where the shop's own numbers and typed barcodes never lie.
        const long long lowest = static_cast<long long>(std::llround(
            ui::NumberOf(core::GetScalar(Session(), "Select min(barcode)-1 from items"))));
        return lowest >= 0 ? -1 : lowest;
    }
    // The shop's own numbers run from 1 to 91127; aliases below them
    // (-1 down) do not count, so no ordinary item gets 0 or an alias's number.
    const long long n =
        core::NextId(Session(), "Items where barcode>=1 and barcode<91127 ", "Barcode");
    // The last own number is 91127: once it is used the rule gives it again,
    // and the item holding it must not be replaced.
    if (n >= kOwnNumberLimit) {
        sql::Recordset rs =
            c.Execute("Select Barcode from Items Where Barcode=" + sql::NumberLiteral(double(n)));
        if (!rs.Eof()) return std::nullopt;
    }
    return n;
}

std::optional<frmItemManager::SaveStop> frmItemManager::SavePass(
    int i, bool series, std::vector<std::string>& changes) {
    sql::Connection& c = Main();
    core::Session& s = Session();
    if (sql::TrimBlanksAndTabs(UAN.Text()).empty()) UAN.SetText("-");

    // A new item: no barcode yet, a number shown by a save that stopped
    // before writing it, or (in a series) a barcode some item already holds.
    bool isNew = sql::TrimBlanksAndTabs(BarCode.Text()).empty();
    if (!isNew && provisional_ &&
        static_cast<long long>(std::llround(BarCode.Number())) == *provisional_)
        isNew = true;
    if (!isNew && series &&
        !c.Execute("Select Barcode from Items Where Barcode=" + BoxNumber(BarCode)).Eof())
        isNew = true;
    if (isNew) {
        const bool alias = IsNumberText(Description.Text());
        if (alias) ItemCode.SetText(kMarkAlias);
        const std::optional<long long> n = NewNumber(alias);
        if (!n)
            return SaveStop{
                "The shop's own item numbers are used up: every number up to 91127 is taken.\n"
                "Type the item's barcode in the Bar Code box to save it.",
                Caption()};
        BarCode.SetText(std::to_string(*n));
        provisional_ = *n;
        Stocked.SetText("1");
        CRate.SetText("1");
        NetCost.SetText("1");
        StockDate.SetToday();
        for (ui::TextBox* b :
             {&OpeningQty, &CurrentQty, &ReOrderQty, &IDiscount, &DDiscount, &MaxQty, &MinQty})
            b->SetText("0");
        DItems.SetValue(0);
    }

    if (Description.Text() == BarCode.Text())
        return SaveStop{"BarCode and Description are Same", ""};
    // Every empty box is named; a group box must hold an entry of its list,
    // or the item would be saved in no group and be missing from every list.
    std::string missing;
    if (sql::TrimBlanksAndTabs(Description.Text()).empty()) missing = "Enter the Description.";
    const std::tuple<ui::DataCombo*, const char*, const char*> groups[] = {
        {&DepartmentId, "Department", "DepartmentID"},
        {&CategoryId, "Category", "CategoryID"},
        {&SectionId, "Section", "SectionId"},
    };
    for (const auto& [combo, name, key] : groups)
        if (sql::TrimBlanksAndTabs(combo->Text()).empty())
            missing += std::string(missing.empty() ? "" : "\n") + "Choose the " + name + ".";
    if (!missing.empty()) return SaveStop{"Information Missing\n" + missing, Caption()};
    for (const auto& [combo, name, key] : groups)
        if (std::string why = ui::ListEntryRefusal(*combo, name, key); !why.empty())
            return SaveStop{why, Caption()};

    MarkPrice.SetNumber(Price.Number() - Cost.Number());
    ItemCode.SetText(ItemMarkOf(Description.Text()));
    if (IsNumberText(UAN.Text()) && sql::TrimBlanksAndTabs(UAN.Text()).size() < 7) UAN.SetText("");

    const std::string barcode = BoxNumber(BarCode);
    bool found = false;
    std::string oldDescription;
    double oldCost = 0, oldPrice = 0;
    std::vector<std::pair<std::string, sql::Value>> kept;
    if (!isNew) {
        s.SharedRs = c.Execute("Select Description,Cost,Price from Items Where Barcode=" + barcode);
        found = !s.SharedRs.Eof();
        if (found) {
            oldDescription = s.SharedRs.Text("Description");
            oldCost = s.SharedRs.Number("Cost");
            oldPrice = s.SharedRs.Number("Price");
            const sql::Recordset row = c.Execute("Select * from Items Where Barcode=" + barcode);
            for (const char* col : kKeptColumns)
                if (row.HasField(col)) kept.emplace_back(col, row.Field(col));
        }
        c.Execute("Delete from ITEMS where barcode=" + barcode);
    }

    const std::string today = core::SqlDateLiteral(ui::Today());
    const std::string dept = ComboKey(DepartmentId, "DepartmentId");
    const std::string cat = ComboKey(CategoryId, "CategoryID");
    const std::string sect = ComboKey(SectionId, "SectionID");
    if (!series) {
        s.SqlText = std::string("  INSERT INTO ITEMS") + kColumns1 + kColumns2 + " VALUES      (" +
                    BoxNumber(PurchaseQty) + "," + BoxNumber(SaleQty) + "," + BoxNumber(Less) +
                    "," + BoxNumber(txtPercents) + "," + BoxNumber(DisRange) + ",1," +
                    BoxNumber(IDiscount) + ",0,0,0,0,0,0," + BoxNumber(NetCost) + "," +
                    sql::Quote(sql::TrimBlanksAndTabs(PackingUnit.Text())) + "," +
                    BoxNumber(CRate) + "," + sql::Quote(sql::TrimBlanksAndTabs(ItemCode.Text())) +
                    "," + barcode + "," + sql::Quote(sql::TrimBlanksAndTabs(UAN.Text())) + "," +
                    sql::QuoteN(sql::TrimBlanksAndTabs(Description.Text())) + "," +
                    sql::QuoteN(sql::TrimBlanksAndTabs(LongDescription.Text())) + "," + dept + "," +
                    cat + "," + sect + "," + BoxNumber(Cost) + "," + BoxNumber(Price) + "," +
                    BoxNumber(OpeningQty) + "," + BoxNumber(CurrentQty) + "," +
                    BoxNumber(ReOrderQty) + "," + BoxNumber(MaxQty) + "," + BoxNumber(MinQty) +
                    "," + today + "," + core::SqlDateLiteral(StockDate.Value()) + "," +
                    BoxNumber(Stocked) + ")";
    } else {
        UAN.SetText("-");
        Price.SetText("0");
        Cost.SetText("0");
        CRate.SetText("1");
        Less.SetText("0");
        std::string columns = kColumns1;
        columns.replace(columns.find(",row,"), 5, ",Row,");
        s.SqlText =
            "  INSERT INTO ITEMS" + columns + kColumns2 + " VALUES      (0,0,0," +
            BoxNumber(txtPercents) + "," + BoxNumber(DisRange) + ",1," + BoxNumber(IDiscount) +
            ",0,0,0,0,0,0,0," + sql::Quote(sql::TrimBlanksAndTabs(PackingUnit.Text())) + "," +
            BoxNumber(CRate) + "," + sql::Quote(sql::TrimBlanksAndTabs(ItemCode.Text())) + "," +
            barcode + ",'0'," +
            sql::QuoteN(sql::TrimBlanksAndTabs(Description.Text()) + " " + std::to_string(i)) +
            "," + sql::QuoteN(sql::TrimBlanksAndTabs(LongDescription.Text())) + "," + dept + "," +
            cat + "," + sect + ",1,1,0,0,0,0,0," + today + "," + today + ",1)";
        BarCode.SetText("");
        provisional_.reset();
    }
    c.Execute(s.SqlText);
    if (!kept.empty()) {
        std::string sets;
        std::vector<sql::Value> values;
        for (auto& [col, v] : kept) {
            sets += (sets.empty() ? "" : ", ") + col + " = ?";
            values.push_back(v);
        }
        values.emplace_back(static_cast<double>(std::llround(ui::NumberOf(barcode))));
        c.Execute("update ITEMS set " + sets + " where BARCODE = ?", values);
    }
    if (!series) provisional_.reset();

    if (found) {
        const bool deleted = sql::TrimBlanksAndTabs(LongDescription.Text()) == "-";
        core::ItemChange change;
        change.name = sql::TrimBlanksAndTabs(Names.Text());
        change.oldDescription = oldDescription;
        change.newDescription = sql::TrimBlanksAndTabs(Description.Text());
        change.user = sql::TrimBlanksAndTabs(s.LoggedUserName);
        change.barcode = std::llround(BarCode.Number());
        change.cost = Cost.Number();
        change.price = Price.Number();
        change.oldCost = oldCost;
        change.oldPrice = oldPrice;
        change.date = ui::Today();
        change.deleted = deleted;
        core::LogItemChange(c, change);
        const std::string before = sql::TrimBlanksAndTabs(oldDescription),
                          after = sql::TrimBlanksAndTabs(Description.Text());
        if (before != after) {
            lblOldNew.SetCaption("Old=" + before + "\r\nNew= " + after);
            changes.push_back("Old Description " + before + "\r\n New Description " + after);
        }
    }
    return std::nullopt;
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
        why = core::TypedNumberRefusal(
            name, b->Text(),
            column ? core::NumericColumnOf(Main(), "ITEMS", column) : std::nullopt);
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
    const int from = RunningNumber(txtFBar.Number());
    const int to = RunningNumber(txtTBar.Number());
    const bool series = to > 1;
    std::vector<std::string> changes;
    std::optional<SaveStop> stop;
    try {
        sql::Connection& c = Main();
        sql::Transaction t(c);
        // The save writes first, so that it holds the database's write lock
        // before it reads the numbers in use: two computers saving new items
        // at the same moment take turns and never get one barcode.
        c.Execute("update ITEMS set BARCODE=BARCODE where 1=0");
        for (int i = from; i <= to && !stop; ++i) stop = SavePass(i, series, changes);
        t.Commit();
    } catch (const std::exception& e) {
        busy.Release();
        Prompt().Message(std::string("The item was not saved:\n") + e.what(), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    busy.Release();
    if (stop) {
        Prompt().Message(stop->text, ui::Buttons::Ok, ui::Icon::Information, stop->title);
        return;
    }
    for (const std::string& m : changes) Prompt().Message(m);
    txtTBar.SetText("1");
    txtFBar.SetText("1");
    RefreshList();
    KeepEditor();
    btnNew.setFocus();
}

}  // namespace items
