#pragma once

// The alias and pack conversion of the day closing. Packing derives the
// items' alias ('.') and pack ('Packing') marks afresh from their
// descriptions; Packing2 moves the history of alias items onto the items
// they stand for (bill, order, goods-received and ledger lines) and turns
// the goods-received lines of pack items into lines of their base item.
// The alias and pack tests are the shared ones (core/ItemRules.h): a
// divisor of 0 is no pack, and an alias chain is followed to the real item
// and stops where it comes back to an item already met.

#include <string>
#include <string_view>
#include <vector>

namespace sql {
class Connection;
}

namespace rules::day_closing {

struct PackingResult {
    long long marked = 0;  // items whose mark changed
    // Items whose description looks like a pack's but whose divisor is 0:
    // not marked as a pack.
    std::vector<std::string> notes;
};

// Packing, in one transaction: every item whose description passes the
// alias test carries '.', every one that passes the pack test 'Packing'; an
// item that carried '.' or 'Packing' and passes neither now carries '...';
// other marks stay. Then every item's PurchaseQty and SaleQty are set to 0.
PackingResult Packing(sql::Connection& c);

// The tables whose barcode Packing2 rewrites for alias items, in order.
const std::vector<std::string>& AliasLineTables();

// Lines of one alias item in one table, moved to the real item.
struct AliasMove {
    std::string table;
    long long from = 0, to = 0;
    long long lines = 0;
};

// Goods-received lines of one pack item, turned into base-item lines:
// barcode the base, Qty and AcceptQty Qty / divisor, Price and Cost x
// divisor, ItemCode kept.
struct PackMove {
    long long barcode = 0, base = 0;
    double divisor = 0;
    long long lines = 0;
};

// What Packing2 moves (before it runs) or moved (after).
struct Packing2Plan {
    // Packing2 found the posting lock (rules/PostingLock.h) held by another
    // computer: nothing moved, and this says who holds it.
    std::string busy;
    std::vector<AliasMove> aliases;
    std::vector<PackMove> packs;
    // Alias and pack items whose lines stay where they are, and why: an
    // alias naming no item or going round in a circle, a pack of divisor 0,
    // a pack whose base is the item itself.
    std::vector<std::string> notes;

    long long Lines() const;
    // The lines per table and item, and the notes, as the operator reads
    // them.
    std::string Text() const;
};

// Why the operator may not run Packing2 ("" when he may): it moves history
// for good, so only an administrator runs it.
std::string Packing2Refusal(int userAdmin);

// What Packing2 would move now; changes nothing.
Packing2Plan PlanPacking2(sql::Connection& c);

// Packing2, in one transaction: the alias lines of the four tables, then
// the pack goods-received lines, then every item's PurchaseQty and SaleQty
// set to 0. Returns what it moved. Run again on the same data it moves
// nothing: no line keeps an alias barcode, and a converted line's item
// fails the pack test. It holds the posting lock, for `station`
// (core::LockHolderText): it rewrites bill lines.
Packing2Plan Packing2(sql::Connection& c, std::string_view station);

}  // namespace rules::day_closing
