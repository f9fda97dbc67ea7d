#include "core/ItemPicker.h"

#include "core/Session.h"
#include "core/ui/Window.h"
#include "core/ui/WindowHost.h"

namespace core {

bool AskForItem(Session& s, ui::Window& window, ItemPickerClient& client) {
    s.ItemPickerMode = 2;
    s.ItemPickerCaller = window.Caption();
    s.ItemPickerWindow = &window;
    s.ItemPickerTarget = &client;
    ui::WindowHost* host = ui::HostOf(window);
    if (!host || !host->Available("frmItemManager")) return false;
    return host->ShowShared("frmItemManager") != nullptr;
}

ItemPickerClient* PendingItemRequest(Session& s) {
    if (s.ItemPickerMode != 2 || !s.ItemPickerWindow) return nullptr;
    auto* window = qobject_cast<ui::Window*>(s.ItemPickerWindow.data());
    // A window unloaded is closed, even while its object waits to be deleted.
    if (!window || !window->IsLoaded()) return nullptr;
    return s.ItemPickerTarget;
}

void ItemRequestServed(Session& s) {
    s.ItemPickerMode = 0;
    s.ItemPickerWindow = nullptr;
    s.ItemPickerTarget = nullptr;
}

}  // namespace core
