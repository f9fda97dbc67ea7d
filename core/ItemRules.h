#pragma once
// The item rules that every document window shares: what a number-shaped text
// is, the half-to-even rounding of the line arithmetic, the pack test and the
// walk along an alias chain. The item window, the order window, the
// goods-received load and the day closing all call these, so an item counts
// as a pack (or an alias) the same way everywhere.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Rounding.h"

namespace core {

// Whether a text reads whole as a number: blanks around it, an optional sign,
// digits with at most one decimal point ("4501", " 12.5 ", "-3"). "750 ml",
// "" and "." are not numbers.
bool IsNumberText(std::string_view text);

// The line arithmetic rounds to the given number of decimals, halves to the
// even neighbour (52.5 -> 52, 2.125 -> 2.12), on the decimal the value
// stands for: 5.125 - 3 rounds as the 2.125 it shows, 5000000.01 stays.
using sql::RoundHalfEven;

// A pack item's description: the base item's barcode, the divisor (pieces of
// the base item the pack price is shared over) and the pack's own name.
struct PackDescription {
    long long baseBarcode = 0;
    double divisor = 0;
    std::string name;  // the text after the two numbers, trimmed
};

// The pack test: the description split at single blanks has at least three
// words and the first two are numbers. A divisor of 0 shares the price over
// nothing, so such an item is not a pack.
std::optional<PackDescription> PackOf(std::string_view description);

// Whether a description has a pack's shape (three words or more at single
// blanks, the first two numbers), whatever its divisor: with a divisor of 0
// it has the shape and PackOf still finds no pack.
bool HasPackShape(std::string_view description);

// Why a description gives no pack, as a note says it ("" when it gives
// one): fewer than three words, a first or second word that is no number,
// or a divisor of 0.
std::string WhyNoPack(std::string_view description);

// The marks kept in ITEMS.ItemCode (and on a bill line, NotPacking).
inline constexpr const char* kMarkOrdinary = "--";
inline constexpr const char* kMarkAlias = ".";
inline constexpr const char* kMarkPack = "Packing";
// An item that carried "." or "Packing" and whose description no longer
// passes its test.
inline constexpr const char* kMarkFormer = "...";
// A bill line of a pack item already turned into a line of its base item.
inline constexpr const char* kMarkConvertedLine = "NotPacking";

// The mark a description gives an item: "." when it is a number (an alias
// naming the real item's barcode); "Packing" when it passes the pack test
// above (so a divisor of 0 is no pack); "--" otherwise. The item save and
// the day closing's Packing both mark items by it.
std::string ItemMarkOf(std::string_view description);

// How a walk along an alias chain ended.
enum class AliasEnd {
    Item,      // an item that is no alias: the barcode is its own
    NotFound,  // the code (or an alias's target) names no item
    Loop,      // the chain came back to an item already visited
};

struct AliasWalk {
    AliasEnd end = AliasEnd::NotFound;
    // The item found (Item), the code that found nothing (NotFound, as the
    // number it reads as when the chain reached it from an alias), or the
    // item met a second time (Loop).
    long long barcode = 0;
    // Every item met, in order.
    std::vector<long long> visited;
};

// One step of the walk: the item a code finds (its barcode and description),
// or nothing. The caller keeps the row it read for the last step.
struct AliasStep {
    long long barcode = 0;
    std::string description;
};
using AliasFinder = std::function<std::optional<AliasStep>(const std::string& code)>;

// Looks a code up and follows aliases (an item whose description is a number
// names the real item's barcode) until an item that is no alias, a code that
// finds nothing, or an item already visited.
AliasWalk FollowAliases(const std::string& code, const AliasFinder& find);

// The cost search of the margin calculators (the item window's and the
// purchase report window's): the smallest whole cost c from 2 up whose
// mark-up by the margin percent reaches the sale price, c + c * margin / 100
// >= price, each value read at fifteen significant digits so that an exact
// reach counts. A price at or below what 2 makes gives 2. Empty when no cost
// can reach the price: a margin of -100 % or less adds nothing per unit of
// cost while the price is above what 2 makes. Found by an estimate and a
// check of the few whole costs around it, not one step per unit.
std::optional<double> Percent(double salePrice, double marginPercent);

}  // namespace core
