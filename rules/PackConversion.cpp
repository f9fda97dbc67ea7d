/*
 * Plans and carries out the day closing's alias and pack conversion over ITEMS and the line
 * tables. Packing rewrites each item's mark from its description. PlanPacking2 only reads which
 * alias and pack lines would move. Packing2 makes the same plan again inside its own transaction,
 * under the posting lock, and applies it: alias moves first, so that the pack plan sees their
 * result. Packing and Packing2 both end by zeroing every item's PurchaseQty and SaleQty before the
 * commit.
 */
#include "rules/PackConversion.h"

#include <QString>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "core/ItemRules.h"
#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/PostingLock.h"
#include "rules/StockLedger.h"

namespace rules::day_closing {

namespace {

std::string Whole(long long v) {
    return std::to_string(v);
}

// A NULL column reads as the empty string, so no null reaches the core mark and pack tests.
std::string TextOf(const sql::Value& v) {
    return v.IsNull() ? std::string() : v.Text();
}

// The description has the shape of a pack's (three words or more, the
// first two numbers) but its divisor is 0.
bool PackOfNothing(const std::string& description) {
    return core::HasPackShape(description) && !core::PackOf(description);
}

std::string DivisorZeroNote(long long barcode, const std::string& description) {
    return "Item " + Whole(barcode) + " (\"" + description +
           "\"): a pack divisor of 0 is no pack; its lines stay as they are.";
}

// A code the alias walk looks up: the item whose barcode the text reads as
// whole.
std::optional<core::AliasStep> FindItem(sql::Connection& c, const std::string& code) {
    // Blanks and tabs around the code are ignored; text that is not a number names no item.
    const std::string_view t = sql::TrimBlanksAndTabsView(code);
    if (!core::IsNumberText(t)) return std::nullopt;
    const double v = sql::LeadingNumber(t);
    // A fraction such as 120.5 names no item, and the 9e15 bound keeps the value below 2^53, where
    // every whole number is exact in a double, before it is cast to a 64-bit barcode.
    if (v != std::floor(v) || std::fabs(v) > 9e15) return std::nullopt;
    sql::Recordset rs = c.Execute("select BARCODE, Description from ITEMS where BARCODE=?",
                                  {sql::Value(static_cast<std::int64_t>(v))});
    if (rs.Eof()) return std::nullopt;
    // No row means the code names no item; otherwise the walk gets the found item's barcode and
    // description as its next step.
    return core::AliasStep{rs.Field(0).AsInteger(), TextOf(rs.Field(1))};
}

// The alias items' real items: barcode -> real barcode, for the alias
// items that reach one; notes for the others.
std::map<long long, long long> AliasTargets(sql::Connection& c, std::vector<std::string>& notes) {
    std::map<long long, long long> targets;
    // Only alias-marked items are walked, in barcode order, so the notes come out in barcode order
    // too.
    sql::Recordset rs = c.Execute("select BARCODE, Description from ITEMS where ItemCode='" +
                                  std::string(core::kMarkAlias) + "' order by BARCODE");
    for (; !rs.Eof(); rs.MoveNext()) {
        const long long barcode = rs.Field(0).AsInteger();
        const std::string description = TextOf(rs.Field(1));
        if (!core::IsNumberText(description)) continue;  // not an alias by its description
        const core::AliasWalk walk = core::FollowAliases(
            Whole(barcode), [&](const std::string& code) { return FindItem(c, code); });
        switch (walk.end) {
            case core::AliasEnd::Item:
                // A move is kept only when the walk ends at an item other than the alias itself;
                // for example, alias 501 whose chain ends at item 502 maps 501 to 502.
                if (walk.barcode != barcode) targets[barcode] = walk.barcode;
                break;
            // The alias gets no target, so PlanAliases leaves its lines where they are.
            case core::AliasEnd::NotFound:
                notes.push_back("Alias item " + Whole(barcode) + " (\"" + description +
                                "\") leads to " + Whole(walk.barcode) +
                                ", which is no item: its lines stay as they are.");
                break;
            case core::AliasEnd::Loop:
                notes.push_back("Alias item " + Whole(barcode) + " (\"" + description +
                                "\") leads round in a circle back to item " + Whole(walk.barcode) +
                                ": its lines stay as they are.");
                break;
        }
    }
    return targets;
}

std::vector<AliasMove> PlanAliases(sql::Connection& c, std::vector<std::string>& notes) {
    const std::map<long long, long long> targets = AliasTargets(c, notes);
    std::vector<AliasMove> moves;
    // With no targets, no line table is queried at all.
    if (targets.empty()) return moves;
    for (const std::string& table : AliasLineTables()) {
        sql::Recordset rs =
            c.Execute("select BarCode, count(*) from " + table +
                      " where BarCode in (select BARCODE from ITEMS where "
                      "ItemCode='" +
                      std::string(core::kMarkAlias) + "') group by BarCode order by BarCode");
        for (; !rs.Eof(); rs.MoveNext()) {
            const long long from = rs.Field(0).AsInteger();
            const auto it = targets.find(from);
            // Barcodes with a note, or with no target, are skipped here, so every move names a
            // known real item.
            if (it == targets.end()) continue;
            // The count is the plan's; Packing2 replaces it with the rows it actually changed.
            moves.push_back({table, from, it->second, rs.Field(1).AsInteger()});
        }
    }
    return moves;
}

// The goods-received lines that the pack conversion takes: lines of a
// document with a header, carrying the mark 'Packing', of the item.
std::string PackLinesOf(long long barcode) {
    // Only lines whose header exists in Purchase with the same GrnNo and Types are converted;
    // detail lines without a header stay as they are.
    return " where BarCode=" + Whole(barcode) + " and ItemCode='" + std::string(core::kMarkPack) +
           "' and exists (select * from Purchase where Purchase.GrnNo = PurchaseDetail.GrnNo "
           "and Purchase.Types = PurchaseDetail.types)";
}

std::vector<PackMove> PlanPacks(sql::Connection& c, std::vector<std::string>& notes) {
    std::vector<PackMove> packs;
    // Candidates and their counts come from PurchaseReport, grouped by barcode and description,
    // while the update itself goes through PurchaseDetail using PackLinesOf.
    sql::Recordset rs = c.Execute(
        "select BarCode, Description, count(*) from PurchaseReport where ItemCode='" +
        std::string(core::kMarkPack) + "' group by BarCode, Description order by BarCode");
    for (; !rs.Eof(); rs.MoveNext()) {
        // A line without a barcode cannot be converted and gives no note.
        if (rs.Field(0).IsNull()) continue;
        const long long barcode = rs.Field(0).AsInteger();
        const std::string description = TextOf(rs.Field(1));
        const std::optional<core::PackDescription> pack = core::PackOf(description);
        if (!pack) {
            // A pack-marked line whose description fails the pack test is skipped; it gets a note
            // only when the description has a pack's shape with divisor 0.
            if (PackOfNothing(description)) notes.push_back(DivisorZeroNote(barcode, description));
            continue;
        }
        if (pack->baseBarcode == barcode) {
            // Converted, such a line would be taken again by every run.
            notes.push_back("Item " + Whole(barcode) + " (\"" + description +
                            "\") is a pack of itself: its lines stay as they are.");
            continue;
        }
        packs.push_back({barcode, pack->baseBarcode, pack->divisor, rs.Field(2).AsInteger()});
    }
    return packs;
}

void ZeroItemQuantities(sql::Connection& c) {
    c.Execute("update items set PurchaseQty=0,SaleQty=0");
}

}  // namespace

PackingResult Packing(sql::Connection& c) {
    PackingResult out;
    // Every mark change and the zeroing below take effect together at Commit; a throw before that
    // leaves nothing committed.
    sql::Transaction t(c);
    sql::Recordset rs = c.Execute("select BARCODE, ItemCode, Description from ITEMS");
    for (; !rs.Eof(); rs.MoveNext()) {
        const long long barcode = rs.Field(0).AsInteger();
        const std::string old = TextOf(rs.Field(1));
        const std::string description = TextOf(rs.Field(2));
        // The trimmed copy serves only the comparison; the skip test below compares against the
        // stored text as it is.
        const std::string oldMark(sql::TrimBlanksView(old));
        std::string mark = old;
        // The mark is compared as the database compares it: case and
        // trailing blanks aside.
        const QString o = QString::fromStdString(oldMark);
        if (o.compare(QString::fromUtf8(core::kMarkAlias), Qt::CaseInsensitive) == 0 ||
            o.compare(QString::fromUtf8(core::kMarkPack), Qt::CaseInsensitive) == 0)
            mark = core::kMarkFormer;
        const std::string derived = core::ItemMarkOf(description);
        // A non-ordinary derived mark always wins. An ordinary description keeps the old mark, or
        // the former mark when the old one was alias or pack. For example, an item marked "packing
        // " whose description passes neither test gets the former mark and counts as marked.
        if (derived != core::kMarkOrdinary) mark = derived;
        // The note is written for such an item whether or not its mark changes.
        if (PackOfNothing(description)) out.notes.push_back(DivisorZeroNote(barcode, description));
        // A NULL mark is written only when a non-empty mark results; otherwise the update runs
        // only when the new mark differs from the stored text, trailing blanks included.
        if (rs.Field(1).IsNull() ? mark.empty() : mark == old) continue;
        c.Execute("update ITEMS set ItemCode=? where BARCODE=?",
                  {sql::Value(mark), sql::Value(static_cast<std::int64_t>(barcode))});
        ++out.marked;
    }
    ZeroItemQuantities(c);
    t.Commit();
    return out;
}

const std::vector<std::string>& AliasLineTables() {
    static const std::vector<std::string> tables = {"BillDetail", "PoDetail", "PurchaseDetail",
                                                    "StockDetail"};
    return tables;
}

long long Packing2Plan::Lines() const {
    long long n = 0;
    for (const AliasMove& m : aliases) n += m.lines;
    for (const PackMove& p : packs) n += p.lines;
    return n;
}

std::string Packing2Plan::Text() const {
    std::string out;
    for (const AliasMove& m : aliases)
        out += m.table + ": " + Whole(m.lines) + " line(s) of alias item " + Whole(m.from) +
               " move to item " + Whole(m.to) + "\n";
    for (const PackMove& p : packs)
        out += "PurchaseDetail: " + Whole(p.lines) + " goods-received line(s) of pack item " +
               Whole(p.barcode) + " become lines of item " + Whole(p.base) + " (divisor " +
               sql::FormatNumber(p.divisor) + ")\n";
    if (aliases.empty() && packs.empty()) out += "No line moves.\n";
    for (const std::string& n : notes) out += n + "\n";
    return out;
}

std::string Packing2Refusal(int userAdmin) {
    // Only the value 1 admits; any other value refuses.
    if (userAdmin == 1) return "";
    return "Packing2 moves the lines of alias and pack items to other items for good: only an "
           "administrator may run it.";
}

Packing2Plan PlanPacking2(sql::Connection& c) {
    Packing2Plan plan;
    // Unlike Packing2, the pack plan here reads lines as they stand before any alias move, so its
    // counts can differ from what a run then moves.
    plan.aliases = PlanAliases(c, plan.notes);
    plan.packs = PlanPacks(c, plan.notes);
    return plan;
}

Packing2Plan Packing2(sql::Connection& c, std::string_view station) {
    Packing2Plan done;
    // Declared before the transaction, the lock is destroyed after it, so it is held until the
    // transaction has ended.
    const PostingLock lock(c, station, "Packing2");
    if (!lock.Held()) {
        // No transaction begins: the plan comes back with no moves and only the refusal text.
        done.busy = lock.Refusal("moved", "Packing2");
        return done;
    }
    sql::Transaction t(c);
    // The plan is made again inside the transaction, so the moves act on the data as it stands
    // under the lock, not on an earlier PlanPacking2.
    for (AliasMove m : PlanAliases(c, done.notes)) {
        // Ledger lines go through the stock ledger's own barcode move, and the other tables are
        // updated directly; either way the move's count becomes the rows changed.
        if (m.table == "StockDetail")
            m.lines = rules::stock::MoveBarcode(c, m.from, m.to);
        else
            m.lines = c.Execute("update " + m.table + " set BarCode=" + Whole(m.to) +
                                " where BarCode=" + Whole(m.from))
                          .RecordsAffected();
        done.aliases.push_back(m);
    }
    // The pack lines as they stand after the alias moves.
    for (PackMove p : PlanPacks(c, done.notes)) {
        const std::string n = sql::FormatNumber(p.divisor);
        // Every right-hand side reads the line as it was: AcceptQty comes
        // from the line's Qty, not from its former AcceptQty.
        p.lines = c.Execute("update PurchaseDetail set BarCode=" + Whole(p.base) + ", Qty=Qty / " +
                            n + ", AcceptQty=Qty / " + n + ", Price=Price * " + n +
                            ", Cost=Cost * " + n + PackLinesOf(p.barcode))
                      .RecordsAffected();
        done.packs.push_back(p);
    }
    ZeroItemQuantities(c);
    t.Commit();
    return done;
}

}  // namespace rules::day_closing
