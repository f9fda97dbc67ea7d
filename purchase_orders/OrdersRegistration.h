#pragma once

// The purchase-order windows for the main window's menus. This is the one
// place where the purchase orders meet the main window.

namespace core {
class WindowRegistry;
}

namespace purchase_orders {

// Registers frmPurchaseOrder: every "PurchaseOrder" menu click opens a new
// window of its own.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace purchase_orders
