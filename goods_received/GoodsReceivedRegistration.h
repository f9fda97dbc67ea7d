#pragma once

// The goods-received windows for the main window's menus. This is the one
// place where the goods received meet the main window.

namespace core {
class WindowRegistry;
}

namespace goods_received {

// Registers frmPurchase: every "PurchaseGRN", "Opening", "Closing" and
// "Short/Excess" click opens a new window of its own; and the one checking
// window TestPrint.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace goods_received
