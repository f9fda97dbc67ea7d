#pragma once

// The floor document windows for the main window's menus. This is the one
// place where the floor transfers meet the main window.

namespace core {
class WindowRegistry;
}

namespace floor_transfers {

// Registers frmFloorSale: every click of "Sale To Floor ( Purchase )" or
// "Damage Stock Floor" opens a new window of its own.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace floor_transfers
