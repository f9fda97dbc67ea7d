#pragma once

// The item catalogue's windows for the main window's menus. This is the one
// place where the catalogue meets the main window.

namespace core {
class WindowRegistry;
}

namespace items {

// Registers frmItemManager.
void RegisterWindows(core::WindowRegistry& registry);

}  // namespace items
