#pragma once
// The order check: lines at or below cost, duplicate lines and shared UANs,
// listed from the connection's own PoTesting copy of the saved document.
#include "core/ItemTools.h"

namespace purchase_orders {

// A description with the first letter of every word in capitals and all
// other letters small, as the item clean-up writes it.
using core::ProperCase;

}  // namespace purchase_orders
