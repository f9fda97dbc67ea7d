#pragma once

// The accounts windows for the main window's menus. This is the one place
// where customers and accounts meet the main window.

namespace core {
class WindowRegistry;
}

namespace customer_accounts {

// Registers frmVouchers and frmCustomers: "Transections" > "Purchase List"
// and "Customers" show their one shared windows.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace customer_accounts
