/*
 * Registers frmPurchaseOrder by name, so each request builds a new window on the given session;
 * the host is not used.
 */
#include "purchase_orders/OrdersRegistration.h"

#include "core/WindowRegistry.h"
#include "core/ui/WindowHost.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace purchase_orders {

void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("frmPurchaseOrder", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmPurchaseOrder(s);
    });
}

}  // namespace purchase_orders
