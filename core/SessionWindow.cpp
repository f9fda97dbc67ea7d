/*
 * Binds a program window to the session it was made with, lending it the session's prompt and, for
 * data controls, the back-office connection string and connection.
 */
#include "core/SessionWindow.h"

#include "core/Session.h"
#include "core/ui/WindowRoutines.h"

namespace core {

SessionWindow::SessionWindow(core::Session& session, QWidget* parent)
    : ui::Window(parent), session_(session) {}

ui::Prompt* SessionWindow::WindowPrompt() const {
    return session_.prompt;
}

// Checks the widget itself first, then each ancestor in turn; the nearest SessionWindow wins.
Session* SessionOf(QWidget& widget) {
    for (QWidget* w = &widget; w; w = w->parentWidget())
        if (auto* win = dynamic_cast<SessionWindow*>(w)) return &win->Session();
    return nullptr;
}

void SetAdodcConnections(QWidget& window, Session& session) {
    ui::SetAdodcConnections(window, session.MainConnectionString, &session.MainConnection);
}

}  // namespace core

#include "moc_SessionWindow.cpp"
