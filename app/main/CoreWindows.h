#pragma once

namespace core {

class WindowRegistry;

// The windows of the main window's own folder that the menus open:
// frmMessage and frmSplash. The program registers the other folders' windows.
void RegisterCoreWindows(WindowRegistry& registry);

}  // namespace core
