/*
 * Registers the openers for frmMessage and frmSplash. frmSplash is placed as
 * WindowPlacement::OwnWindow, and frmMessage is registered without a placement argument.
 */
#include "app/main/CoreWindows.h"

#include "app/main/frmMain.h"
#include "app/main/frmMessage.h"
#include "app/main/frmSplash.h"
#include "core/WindowRegistry.h"

namespace core {

void RegisterCoreWindows(WindowRegistry& registry) {
    registry.Register("frmMessage", [](Session& s, ui::WindowHost& host) -> QWidget* {
        // The main window's message settings (a copy), else the session's.
        if (auto* main = dynamic_cast<frmMain*>(&host))
            return new frmMessage(s, main->messageSettings());
        // A host that is not frmMain gets settings read from the session.
        return new frmMessage(s, MessageSettingsOf(s));
    });
    registry.Register(
        "frmSplash", [](Session&, ui::WindowHost&) -> QWidget* { return new frmSplash; },
        WindowPlacement::OwnWindow);
}

}  // namespace core
