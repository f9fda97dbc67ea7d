#pragma once
// Saving and deleting an order: the window's side. The save itself, on a
// plain OrderDocument, is rules/OrderSave.h.
#include "rules/OrderSave.h"
#include "windows/EntryLines.h"

namespace purchase_orders {

// The price-change codes and the save's notes are the floor window's too.
using core::ChangesCost;
using core::kChangeBoth;
using core::kChangeCost;
using core::kChangePrice;
using core::SaveNotes;
using core::SaveNotesText;

}  // namespace purchase_orders
