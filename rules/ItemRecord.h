#pragma once

// The rules of the item record that do not depend on the window: the mark an
// item's description gives it, how a typed UAN is stored, the rounding of the
// price arithmetic, the cost a margin leads back to (core/ItemRules.h), and
// the save of one item (or a numbered series) into ITEMS.

#include <QDate>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ItemRules.h"
#include "rules/StoredRecord.h"

namespace sql {
class Connection;
}

namespace rules::items {

// The item marks kept in ITEMS.ItemCode, and the mark a description gives
// (core/ItemRules.h).
using core::ItemMarkOf;
using core::kMarkAlias;
using core::kMarkOrdinary;
using core::kMarkPack;

// The shop's own item numbers lie below this one; aliases at or below 0.
inline constexpr long long kOwnNumberLimit = 91127;

// The shared number test and rounding (core/ItemRules.h).
using core::IsNumberText;
using core::RoundHalfEven;

// The UAN a save stores for the typed one: "-" when nothing is typed, the
// empty text for a number of fewer than seven characters, else as typed
// (trimmed).
std::string StoredUan(std::string_view typed);

// The cost search of the margin calculators (core/ItemRules.h).
using core::Percent;

// One item as the editor holds it: the texts as typed (the save trims them
// where it writes them), the numbers as the boxes read, the group codes the
// window read from its lists.
struct ItemRecord {
    std::string barCode;  // empty: a new item, numbered by the save
    std::string uan, description, longDescription, packing, itemCode;
    std::string person;  // who the change is logged under (the name box)
    // The group boxes as typed (empty: none chosen) and the codes of the
    // entries they name.
    std::string department, category, section;
    double departmentId = 0, categoryId = 0, sectionId = 0;
    // Why a group box names no entry of its list: the window reads the
    // lists, the save refuses with it after naming what is missing.
    std::string groupRefusal;
    // The stored item of `barCode` as the editor read it when it loaded it
    // (StoredItem); not taken for a new item. The save refuses when another
    // computer changed or deleted that item since.
    rules::records::Snapshot stored;
    // Columns of ITEMS that a save of a stored item writes as they are
    // stored rather than from this record: the boxes the operator left as
    // they were (the order figures and the pack, which order and floor saves
    // and the order analysis rewrite). Row is always carried.
    std::vector<std::string> carried;
    double purchaseQty = 0, saleQty = 0, less = 0, percents = 0, disRange = 0, iDiscount = 0,
           dDiscount = 0, netCost = 0, cRate = 0, cost = 0, price = 0, markPrice = 0,
           openingQty = 0, currentQty = 0, reOrderQty = 0, maxQty = 0, minQty = 0, stocked = 0;
    QDate stockDate;
};

// How one press of Save runs: the running numbers of a series (a last
// number above 1 makes a series of new items named after the description),
// the logged-on user, and a number an earlier save showed for a new item
// without writing it.
struct ItemSaveRun {
    int first = 1, last = 1;
    std::string user;
    std::optional<long long> provisional;
};

// A check that stopped the save: the text and title of its message.
struct ItemSaveStop {
    std::string text;
    bool titled = false;  // the message carries the window's caption as its title
};

// A saved item whose description changed.
struct ItemDescriptionChange {
    std::string before, after;  // both trimmed
};

// What the editor shows after the save, and what the operator is told.
struct ItemSaveResult {
    ItemRecord shown;
    bool numbered = false;       // a pass numbered a new item: its defaults are in `shown`
    bool checked = false;        // a pass got past the checks: the mark and margin are in `shown`
    bool seriesEmptied = false;  // a series pass emptied the barcode, price and cost
    std::optional<long long> provisional;  // the number shown and not written
    std::optional<ItemSaveStop> stop;
    std::vector<ItemDescriptionChange> changes;
    // The item this save wrote last (not a series), as the save left it:
    // what the editor's next save compares with.
    rules::records::Snapshot stored;
};

// The columns other work keeps in an item row, which the item save carries
// as stored and its comparison leaves out: the line position (Row), the pack
// and the order figures that every order or floor line save and the order
// analysis rewrite, and the date of the last change (the save writes
// today). Row is always carried; the others unless the operator changed
// their box (ItemRecord::carried).
inline constexpr const char* kItemBookColumns[] = {"Row", "Packing", "PurchaseQty", "SaleQty",
                                                   "ItemDate"};

// The columns of item `barcode` that the editor shows and writes (every one
// but the bookkeeping above and those a save keeps as stored), named "Item
// 1001" to the operator; not yet read.
rules::records::Snapshot StoredItem(long long barcode);

// The item save, in one transaction that takes the write lock before it
// reads the numbers in use. Each pass: a new item (no barcode, the number an
// earlier save only showed, or in a series a barcode some item holds) gets
// the next own number, or for a number-shaped description the next alias
// number below the lowest barcode, and the new-item defaults; the checks
// ("BarCode and Description are Same", "Information Missing", a group box
// that names no entry) stop the save, keeping earlier passes; the row is
// deleted and inserted with every column, keeping the columns the window has
// no box for (OpenCost, Closing, Damage, Balance, fCurrentQty); a save of an
// existing item is logged in ChangeRate. An item that another computer
// changed or deleted since the editor read it (`item.stored`) is not
// written (rules::records::RecordChanged). A database error rolls
// everything back and reaches the caller.
ItemSaveResult Save(sql::Connection& c, const ItemRecord& item, const ItemSaveRun& run = {});

}  // namespace rules::items
