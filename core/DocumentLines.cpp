/*
 * Looks up an item by barcode or Uan, following alias items, and holds the arithmetic for a
 * document line's quantity, total and margin, plus the wording of the notes left after saving.
 */
#include "core/DocumentLines.h"

#include <optional>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Value.h"

namespace core {

namespace {

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

}  // namespace

ItemLookup LookUpItemCode(Session& s, const std::string& typed) {
    auto& c = MainConnectionOf(s);
    ItemLookup out;
    // Each step reads into a recordset of its own: a failed statement finds
    // nothing rather than the row an earlier query left behind.
    out.walk = FollowAliases(typed, [&](const std::string& code) -> std::optional<AliasStep> {
        // Matches either the barcode taken from the code's leading number or the trimmed code as a
        // non-empty Uan.
        s.SqlText =
            "Select "
            "BarCode,UAN,Description,ItemCode,Price,Cost,DepartmentID,CategoryID,SectionID,"
            "Packing,DepartmentName from ItemView  Where  BarCode=" +
            sql::FormatNumber(sql::LeadingNumber(code)) + " or (UAN=" + sql::QuoteN(Trim(code)) +
            " and not uan='')";
        out.item = sql::Recordset();
        try {
            out.item = c.Execute(s.SqlText);
        } catch (const std::exception& e) {
            out.error = e.what();
            return std::nullopt;
        }
        if (out.item.Eof()) return std::nullopt;
        return AliasStep{static_cast<long long>(out.item.Number("BarCode")),
                         out.item.Text("Description")};
    });
    // Unless the walk ended on an item, the last row read is dropped, so callers never see a stale
    // or alias row.
    if (out.walk.end != AliasEnd::Item) out.item = sql::Recordset();
    return out;
}

std::string ItemNotFoundText(const AliasWalk& walk) {
    if (walk.end == AliasEnd::Loop)
        return "Item Not Found: the alias items lead back to item " + std::to_string(walk.barcode);
    return "Item Not Found";
}

// For example, packing 12 with 2 cartons and 3 units gives 27.
double LineQty(double packing, double ctn, double unit) {
    return packing * ctn + unit;
}

// For example, qty 10 at cost 2.5 with 10 percent off gives a gross of 25, less 2.5, which is
// 22.5.
double LineTotal(double qty, double cost, double discountPercent) {
    const double gross = qty * cost;
    return RoundHalfEven(gross - gross * discountPercent / 100, 2);
}

ItemMargin MarginOf(double price, double cost) {
    ItemMargin m;
    m.amount = RoundHalfEven(price - cost, 2);
    // A zero cost gives a zero percent rather than dividing by zero. Price 12 over cost 10 gives
    // 2, which is 20 percent.
    m.percent = cost != 0 ? RoundHalfEven(m.amount * 100 / cost, 2) : 0;
    return m;
}

std::string SaveNotesText(const SaveNotes& notes) {
    std::string out;
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
        return s;
    };
    // Each list is joined with commas. The second sentence starts on a new line only when the
    // first is present, and with no notes the text is empty.
    if (!notes.noItem.empty())
        out += "These barcodes have no item, so their lines were saved without a price change: " +
               list(notes.noItem) + ".";
    if (!notes.emptyValue.empty())
        out += std::string(out.empty() ? "" : "\n") +
               "An empty pack size, cost or price was not written to the items of these lines: " +
               list(notes.emptyValue) + ".";
    return out;
}

}  // namespace core
