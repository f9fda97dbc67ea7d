#pragma once

// The rules of the item record that do not depend on the window: the mark an
// item's description gives it, how a typed UAN is stored, the rounding of the
// price arithmetic and the cost a margin leads back to (core/ItemRules.h).

#include <optional>
#include <string>
#include <string_view>

#include "core/ItemRules.h"

namespace items {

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

}  // namespace items
