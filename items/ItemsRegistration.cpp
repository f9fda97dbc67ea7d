#include "items/ItemsRegistration.h"

#include "core/WindowRegistry.h"
#include "core/ui/WindowHost.h"
#include "items/frmItemManager.h"

namespace items {

void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("frmItemManager", [](core::Session& s, ui::WindowHost& host) -> QWidget* {
        auto* w = new frmItemManager(s);
        // The window opens the user editor by name, when this version has it.
        w->WindowAvailable = [&host](const std::string& name) { return host.Available(name); };
        w->ShowWindow = [&host](const std::string& name) { return host.ShowShared(name); };
        return w;
    });
}

}  // namespace items
