#pragma once
// Saving and deleting an order: the window's side. The save itself, on a
// plain OrderDocument, is rules/OrderSave.h.
#include "rules/OrderSave.h"
#include "windows/EntryLines.h"

namespace purchase_orders {

// The price-change codes and the save's notes are the floor window's too.
using rules::documents::ChangesCost;
using rules::documents::kChangeBoth;
using rules::documents::kChangeCost;
using rules::documents::kChangePrice;
using rules::documents::SaveNotes;
using rules::documents::SaveNotesText;

}  // namespace purchase_orders
