#include "items/ItemsRegistration.h"

#include "core/main/WindowRegistry.h"
#include "core/main/frmMain.h"
#include "items/frmItemManager.h"

namespace items {

void RegisterWindows(core::WindowRegistry& registry) {
    registry.Register("frmItemManager", [](core::Session& s, core::frmMain& main) -> QWidget* {
        auto* w = new frmItemManager(s);
        // The window opens the user editor by name, when this version has it.
        w->WindowAvailable = [&main](const std::string& name) { return main.Available(name); };
        w->ShowWindow = [&main](const std::string& name) { return main.ShowShared(name); };
        return w;
    });
}

}  // namespace items
