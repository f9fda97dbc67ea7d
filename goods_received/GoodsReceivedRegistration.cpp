/*
 * Registers two window factories by name: each request for "frmPurchase" or "TestPrint" builds a
 * new window on the session, and the host argument goes unused.
 */
#include "goods_received/GoodsReceivedRegistration.h"

#include "core/WindowRegistry.h"
#include "core/ui/WindowHost.h"
#include "goods_received/TestPrint.h"
#include "goods_received/frmPurchase.h"

namespace goods_received {

void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("frmPurchase", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmPurchase(s);
    });
    registry.Register("TestPrint", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new TestPrint(s);
    });
}

}  // namespace goods_received
