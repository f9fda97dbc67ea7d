#include "rules/ItemRecord.h"

#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "core/ItemChangeLog.h"
#include "core/QueryRoutines.h"
#include "core/sql/Clock.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"

namespace rules::items {

namespace {

// Columns of ITEMS the window has no box for, which other parts of the
// program keep (opening cost, closing stock, damage, balance, floor stock).
const char* const kItemSaveKeptColumns[] = {"OpenCost", "Closing", "Damage", "Balance",
                                            "fCurrentQty"};

const char* const kItemSaveInsert =
    "INSERT INTO ITEMS (PurchaseQty,SaleQty,Less,Percents,DisRange,Row,iDiscount,wOpeningQty, "
    "wCurrentQty, wDamage, wBalance, wCtn, Ctn, NetCost,Packing,CRate,ItemCode, BARCODE, UAN, "
    "Description, LongDescription, DepartmentID, CategoryID, SectionID, COST, Price, OpeningQty, "
    "CurrentQty, ReOrderQty, MaxQty, MinQty,ItemDate,StockDate,Stocked) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

double ItemSaveNumberOf(const sql::Value& v) {
    if (v.IsNull()) return 0;
    return v.IsNumber() ? v.Number() : sql::LeadingNumber(v.Text());
}

bool ItemSaveBarcodeHeld(sql::Connection& c, double barcode) {
    return !c.Execute("Select Barcode from Items Where Barcode=?",
                      {sql::Value(static_cast<std::int64_t>(std::llround(barcode)))})
                .Eof();
}

// The number a new item gets, read inside the save's transaction; nothing
// when the shop's own numbers are used up.
std::optional<long long> ItemSaveNewNumber(sql::Connection& c, bool alias) {
    if (alias) {
        // Aliases count down from the lowest barcode; they stay at or below
        // -1, where the shop's own numbers and typed barcodes never lie.
        const sql::Recordset rs = c.Execute("Select min(barcode)-1 from items");
        const long long lowest = std::llround(ItemSaveNumberOf(rs.Field(0)));
        return lowest >= 0 ? -1 : lowest;
    }
    // The shop's own numbers run from 1 to 91127; aliases below them
    // (-1 down) do not count, so no ordinary item gets 0 or an alias's number.
    const sql::Recordset rs =
        c.Execute("select Max(Barcode) from Items where barcode>=1 and barcode<91127");
    const sql::Value& highest = rs.Field(0);
    const long long n = highest.IsNull()
                            ? 1
                            : static_cast<long long>(std::nearbyint(ItemSaveNumberOf(highest) + 1));
    // The last own number is 91127: once it is used the rule gives it again,
    // and the item holding it must not be replaced.
    if (n >= kOwnNumberLimit && ItemSaveBarcodeHeld(c, static_cast<double>(n))) return std::nullopt;
    return n;
}

std::string ItemSaveTrim(std::string_view text) {
    return sql::TrimBlanksAndTabs(text);
}

// Why the item cannot be saved as it stands: every empty box is named.
std::string ItemSaveMissing(const ItemRecord& r) {
    std::string missing;
    if (ItemSaveTrim(r.description).empty()) missing = "Enter the Description.";
    const std::pair<const std::string*, const char*> groups[] = {
        {&r.department, "Department"}, {&r.category, "Category"}, {&r.section, "Section"}};
    for (const auto& [typed, name] : groups)
        if (ItemSaveTrim(*typed).empty())
            missing += std::string(missing.empty() ? "" : "\n") + "Choose the " + name + ".";
    return missing;
}

// Why the chosen category or section is no group of the chosen department
// (and category): numbers restart in every department and category, so a
// section of another category names another group, or none, and the item
// would be missing from the item list (ItemView joins all three). Each group
// is the one chosen: its number and the name its box showed, so that a group
// deleted and its number given to a new one meanwhile never takes the item.
std::string ItemGroupRefusal(sql::Connection& c, const ItemRecord& r) {
    const std::string d = sql::NumberLiteral(r.departmentId), k = sql::NumberLiteral(r.categoryId),
                      s = sql::NumberLiteral(r.sectionId);
    const std::string department = ItemSaveTrim(r.department), category = ItemSaveTrim(r.category),
                      section = ItemSaveTrim(r.section);
    const rules::records::ParentRow groups[] = {
        {"Department " + d + " \"" + department + "\"", "Department", "DepartmentID=" + d,
         "Choose the department again.", "DepartmentName", department},
        {"Category " + k + " \"" + category + "\"", "Category",
         "DepartmentID=" + d + " and CategoryID=" + k, "Choose the category again.", "CategoryName",
         category},
        {"Section " + s + " \"" + section + "\"", "Sections",
         "DepartmentID=" + d + " and CategoryID=" + k + " and SectionID=" + s,
         "Choose the section again.", "SectionName", section}};
    for (const rules::records::ParentRow& g : groups) {
        std::string now;
        const rules::records::ParentNow state = rules::records::ParentRowNow(c, g, &now);
        if (state == rules::records::ParentNow::AsChosen) continue;
        if (state == rules::records::ParentNow::Gone && &g == &groups[1])
            return "Category: \"" + category + "\" is not a category of the department \"" +
                   department + "\". Choose one of its categories.";
        if (state == rules::records::ParentNow::Gone && &g == &groups[2])
            return "Section: \"" + section + "\" is not a section of \"" + department + "\" / \"" +
                   category + "\". Choose one of the sections under that department and category.";
        return rules::records::ParentRefusal(g, state, now);
    }
    return {};
}

}  // namespace

std::string StoredUan(std::string_view typed) {
    const std::string t(sql::TrimBlanksAndTabsView(typed));
    if (t.empty()) return "-";
    if (IsNumberText(t) && t.size() < 7) return "";
    return t;
}

ItemSaveResult Save(sql::Connection& c, const ItemRecord& item, const ItemSaveRun& run) {
    ItemSaveResult out;
    out.shown = item;
    out.provisional = run.provisional;
    ItemRecord& r = out.shown;
    const bool series = run.last > 1;
    const QDate today = sql::Today();

    sql::Transaction t(c);
    // The save writes first, so that it holds the database's write lock
    // before it reads the numbers in use: two computers saving new items at
    // the same moment take turns and never get one barcode.
    c.Execute("update ITEMS set BARCODE=BARCODE where 1=0");
    for (int i = run.first; i <= run.last && !out.stop; ++i) {
        if (StoredUan(r.uan) == "-") r.uan = "-";

        // A new item: no barcode yet, a number shown by a save that stopped
        // before writing it, or (in a series) a barcode some item already holds.
        bool isNew = ItemSaveTrim(r.barCode).empty();
        if (!isNew && out.provisional &&
            std::llround(sql::LeadingNumber(r.barCode)) == *out.provisional)
            isNew = true;
        if (!isNew && series && ItemSaveBarcodeHeld(c, sql::LeadingNumber(r.barCode))) isNew = true;
        if (isNew) {
            const bool alias = IsNumberText(r.description);
            if (alias) r.itemCode = kMarkAlias;
            const std::optional<long long> n = ItemSaveNewNumber(c, alias);
            if (!n) {
                out.stop = ItemSaveStop{
                    "The shop's own item numbers are used up: every number up to 91127 is taken.\n"
                    "Type the item's barcode in the Bar Code box to save it.",
                    true};
                break;
            }
            r.barCode = std::to_string(*n);
            out.provisional = *n;
            out.numbered = true;
            r.stocked = 1;
            r.cRate = 1;
            r.netCost = 1;
            r.stockDate = today;
            r.openingQty = r.currentQty = r.reOrderQty = r.iDiscount = r.dDiscount = r.maxQty =
                r.minQty = 0;
        }

        if (r.description == r.barCode) {
            out.stop = ItemSaveStop{"BarCode and Description are Same", false};
            break;
        }
        if (const std::string missing = ItemSaveMissing(r); !missing.empty()) {
            out.stop = ItemSaveStop{"Information Missing\n" + missing, true};
            break;
        }
        if (!r.groupRefusal.empty()) {
            out.stop = ItemSaveStop{r.groupRefusal, true};
            break;
        }
        if (const std::string why = ItemGroupRefusal(c, r); !why.empty()) {
            out.stop = ItemSaveStop{why, true};
            break;
        }

        r.markPrice = r.price - r.cost;
        r.itemCode = ItemMarkOf(r.description);
        r.uan = StoredUan(r.uan);
        out.checked = true;

        const std::int64_t barcode = std::llround(sql::LeadingNumber(r.barCode));
        bool found = false;
        std::string oldDescription;
        double oldCost = 0, oldPrice = 0;
        std::vector<std::pair<std::string, sql::Value>> kept;
        if (!isNew) {
            // The item the editor loaded is replaced only as it was read.
            if (!series && r.stored.Taken()) rules::records::Check(c, r.stored);
            const sql::Recordset old =
                c.Execute("Select * from Items Where Barcode=?", {sql::Value(barcode)});
            found = !old.Eof();
            if (found) {
                oldDescription = old.Text("Description");
                oldCost = old.Number("Cost");
                oldPrice = old.Number("Price");
                for (const char* col : kItemSaveKeptColumns)
                    if (old.HasField(col)) kept.emplace_back(col, old.Field(col));
                // The line position is the documents'; the other columns the
                // record names are kept as stored where the operator left
                // their boxes alone.
                if (!series) {
                    std::vector<std::string> carry{"Row"};
                    carry.insert(carry.end(), r.carried.begin(), r.carried.end());
                    for (const std::string& col : carry)
                        if (old.HasField(col)) kept.emplace_back(col, old.Field(col));
                }
            }
            c.Execute("Delete from ITEMS where barcode=?", {sql::Value(barcode)});
        }

        const sql::Value todayValue = core::SqlDateValue(today);
        std::vector<sql::Value> values;
        if (!series) {
            values = {r.purchaseQty,
                      r.saleQty,
                      r.less,
                      r.percents,
                      r.disRange,
                      1,
                      r.iDiscount,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      r.netCost,
                      ItemSaveTrim(r.packing),
                      r.cRate,
                      ItemSaveTrim(r.itemCode),
                      barcode,
                      ItemSaveTrim(r.uan),
                      ItemSaveTrim(r.description),
                      ItemSaveTrim(r.longDescription),
                      r.departmentId,
                      r.categoryId,
                      r.sectionId,
                      r.cost,
                      r.price,
                      r.openingQty,
                      r.currentQty,
                      r.reOrderQty,
                      r.maxQty,
                      r.minQty,
                      todayValue,
                      core::SqlDateValue(r.stockDate),
                      r.stocked};
        } else {
            // A series item: cost and price 1, nothing in stock, numbered
            // after the description; the editor is emptied for the next one.
            r.uan = "-";
            r.price = 0;
            r.cost = 0;
            r.cRate = 1;
            r.less = 0;
            values = {0,
                      0,
                      0,
                      r.percents,
                      r.disRange,
                      1,
                      r.iDiscount,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      ItemSaveTrim(r.packing),
                      r.cRate,
                      ItemSaveTrim(r.itemCode),
                      barcode,
                      "0",
                      ItemSaveTrim(r.description) + " " + std::to_string(i),
                      ItemSaveTrim(r.longDescription),
                      r.departmentId,
                      r.categoryId,
                      r.sectionId,
                      1,
                      1,
                      0,
                      0,
                      0,
                      0,
                      0,
                      todayValue,
                      todayValue,
                      1};
            r.barCode.clear();
            out.seriesEmptied = true;
            out.provisional.reset();
        }
        c.Execute(kItemSaveInsert, values);
        if (!kept.empty()) {
            std::string sets;
            std::vector<sql::Value> keptValues;
            for (auto& [col, v] : kept) {
                sets += (sets.empty() ? "" : ", ") + col + " = ?";
                keptValues.push_back(v);
            }
            keptValues.emplace_back(barcode);
            c.Execute("update ITEMS set " + sets + " where BARCODE = ?", keptValues);
        }
        if (!series) out.provisional.reset();

        if (found) {
            core::ItemChange change;
            change.name = ItemSaveTrim(r.person);
            change.oldDescription = oldDescription;
            change.newDescription = ItemSaveTrim(r.description);
            change.user = ItemSaveTrim(run.user);
            change.barcode = std::llround(sql::LeadingNumber(r.barCode));
            change.cost = r.cost;
            change.price = r.price;
            change.oldCost = oldCost;
            change.oldPrice = oldPrice;
            change.date = today;
            change.deleted = ItemSaveTrim(r.longDescription) == "-";
            core::LogItemChange(c, change);
            const std::string before = ItemSaveTrim(oldDescription),
                              after = ItemSaveTrim(r.description);
            if (before != after) out.changes.push_back({before, after});
        }
        if (!series) {
            out.stored = StoredItem(barcode);
            out.stored.Take(c);
        }
    }
    t.Commit();
    return out;
}

rules::records::Snapshot StoredItem(long long barcode) {
    std::vector<std::string> book(std::begin(kItemBookColumns), std::end(kItemBookColumns));
    rules::records::Snapshot s(
        "Item " + std::to_string(barcode),
        {"select PurchaseQty, SaleQty, Less, Percents, DisRange, Row, iDiscount, wOpeningQty, "
         "wCurrentQty, wDamage, wBalance, wCtn, Ctn, NetCost, Packing, CRate, ItemCode, BARCODE, "
         "UAN, Description, LongDescription, DepartmentID, CategoryID, SectionID, COST, Price, "
         "OpeningQty, CurrentQty, ReOrderQty, MaxQty, MinQty, ItemDate, StockDate, Stocked from "
         "ITEMS where BARCODE=" +
         std::to_string(barcode)},
        std::move(book));
    s.SetNextSteps("Pick it from the item list again to see it as stored, then change it there.",
                   "Save again to store what this window shows as that item anew, or press New "
                   "to drop it.");
    return s;
}

}  // namespace rules::items
