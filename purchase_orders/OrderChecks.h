#pragma once
// The order check: the shared document check (core/DocumentChecks.h) run on
// the order window's controls for its own document type.
#include "core/ItemTools.h"
#include "windows/DocumentCheckWindow.h"

namespace purchase_orders {

using core::ProperCase;

}  // namespace purchase_orders
