#pragma once

#include "core/ui/Window.h"

namespace core {

struct Session;

// A program window over the session: the window layer's Window, with the
// session its handlers work on. Its messages and the errors out of its
// handlers go to the session's prompt.
class SessionWindow : public ui::Window {
    Q_OBJECT
  public:
    explicit SessionWindow(core::Session& session, QWidget* parent = nullptr);

    core::Session& Session() const { return session_; }
    ui::Prompt* WindowPrompt() const override;

  private:
    core::Session& session_;
};

// The session a widget's window works on; nullptr outside a SessionWindow.
Session* SessionOf(QWidget& widget);

// Gives every data control of the window the back-office connection.
void SetAdodcConnections(QWidget& window, Session& session);

}  // namespace core
