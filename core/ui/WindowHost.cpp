/*
 * Starts at the window itself and climbs its parents, so the nearest host wins; otherwise it takes
 * the first top-level widget that is a host.
 */
#include "core/ui/WindowHost.h"

#include <QApplication>
#include <QWidget>

namespace ui {

WindowHost* HostOf(QWidget& window) {
    for (QWidget* w = &window; w; w = w->parentWidget())
        if (auto* h = dynamic_cast<WindowHost*>(w)) return h;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = dynamic_cast<WindowHost*>(w)) return h;
    return nullptr;
}

}  // namespace ui
