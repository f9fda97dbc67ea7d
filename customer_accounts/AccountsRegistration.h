#pragma once

// The accounts windows for the main window's menus. This is the one place
// where customers and accounts meet the main window.

namespace core {
class WindowRegistry;
}

namespace customer_accounts {

// Registers frmVouchers: "Transections" > "Purchase List" shows its one
// shared window.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace customer_accounts
