#pragma once
// Saving and deleting an order: the statements of one save, built from the
// window's header and lines, and run in one transaction by the window.
#include "core/DocumentLines.h"

namespace purchase_orders {

// The price-change codes and the save's notes are the floor window's too.
using core::ChangesCost;
using core::kChangeBoth;
using core::kChangeCost;
using core::kChangePrice;
using core::SaveNotes;
using core::SaveNotesText;

}  // namespace purchase_orders
