/*
 * Registers frmFloorSale with the window registry, whose factory builds a new window from the
 * session on every request.
 */
#include "floor/FloorRegistration.h"

#include "core/WindowRegistry.h"
#include "core/ui/WindowHost.h"
#include "floor/frmFloorSale.h"

namespace floor_transfers {

void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("frmFloorSale", [](core::Session& s, ui::WindowHost&) -> QWidget* {
        return new frmFloorSale(s);
    });
}

}  // namespace floor_transfers
