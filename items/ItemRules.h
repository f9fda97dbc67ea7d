#pragma once

// The rules of the item record that do not depend on the window: the mark an
// item's description gives it, how a typed UAN is stored, the rounding of the
// price arithmetic and the cost a margin leads back to.

#include <optional>
#include <string>
#include <string_view>

namespace items {

// The item marks kept in ITEMS.ItemCode.
inline constexpr const char* kMarkOrdinary = "--";
inline constexpr const char* kMarkAlias = ".";
inline constexpr const char* kMarkPack = "Packing";

// The shop's own item numbers lie below this one; aliases at or below 0.
inline constexpr long long kOwnNumberLimit = 91127;

// Whether a text reads whole as a number: blanks around it, an optional sign,
// digits with at most one decimal point ("4501", " 12.5 ", "-3"). "750 ml",
// "" and "." are not numbers.
bool IsNumberText(std::string_view text);

// The mark a description gives an item: "." when it is a number (an alias
// naming the real item's barcode); "Packing" when, split at every single
// blank, it has at least three words and the first two are numbers (base
// barcode, divisor, the pack's name); "--" otherwise.
std::string ItemMarkOf(std::string_view description);

// The UAN a save stores for the typed one: "-" when nothing is typed, the
// empty text for a number of fewer than seven characters, else as typed
// (trimmed).
std::string StoredUan(std::string_view typed);

// Rounds to the given number of decimals, halves to the even neighbour
// (52.5 -> 52, 2.125 -> 2.12). A value within a hair of a half counts as the
// half, so that 5.125 - 3 rounds as the 2.125 it shows.
double RoundHalfEven(double value, int decimals);

// A number kept to 15 significant digits, as its plain decimal text keeps it.
double Significant15(double value);

// The cost, in whole units and at least 2, whose price marked up by the
// margin percent first reaches the sale price: the smallest c >= 2 with
// c + c * margin / 100 >= price. Empty when no cost can reach it (a margin of
// -100 % or less wipes every cost out while the price is above what 2 makes).
std::optional<double> Percent(double salePrice, double marginPercent);

}  // namespace items
