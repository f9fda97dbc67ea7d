#pragma once

#include "core/ItemTools.h"

namespace items {

// The selection every list of the bulk-change grid starts with; a condition
// and an order follow it.
inline constexpr const char* kBulkSelection = core::kItemChangeSelection;

}  // namespace items
