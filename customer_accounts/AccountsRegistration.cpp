/*
 * Hands the window registry two factories by name; each builds a new accounts window from the
 * session, with no parent, and leaves the host argument unused.
 */
#include "customer_accounts/AccountsRegistration.h"

#include "core/WindowRegistry.h"
#include "core/ui/WindowHost.h"
#include "customer_accounts/frmCustomers.h"
#include "customer_accounts/frmVouchers.h"

namespace customer_accounts {

void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("frmVouchers", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmVouchers(s);
    });
    registry.Register("frmCustomers", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmCustomers(s);
    });
}

}  // namespace customer_accounts
