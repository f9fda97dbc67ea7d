#pragma once

#include <QString>
#include <string>

class QWidget;

namespace ui {

// What a window opener and a window that opens others need from the main
// window: its window area, the shared and new windows by registered name, and
// the open windows by identity. Openers get this, never the main window
// itself, so that no subsystem depends on the main window's class.
class WindowHost {
  public:
    virtual ~WindowHost() = default;

    // The main window as a widget: the parent of a window of its own.
    virtual QWidget* HostWidget() = 0;
    // Places a window as a child of the window area, shows it and brings it
    // to the front (see frmMain::ShowChild).
    virtual QWidget* ShowChild(QWidget* window) = 0;
    // The open child window whose key or caption is the text.
    virtual QWidget* FindChildWindow(const QString& keyOrCaption) const = 0;
    // The one shared window of the registered name, opened or brought forward.
    virtual QWidget* ShowShared(const std::string& name) = 0;
    // A new window of the registered name (caption and key as frmMain::OpenNew).
    virtual QWidget* OpenNew(const std::string& name, const QString& caption = {},
                             const QString& key = {}) = 0;
    // The shared window of that name when it is open.
    virtual QWidget* SharedWindow(const std::string& name) const = 0;
    // Whether this version of the program has the window of that name.
    virtual bool Available(const std::string& name) const = 0;
    // The status bar's free text panel.
    virtual void SetStatusPanel4(const QString& text) = 0;
};

// The host a window lives in: the one among its parents, else the program's
// top-level host; nullptr when there is none.
WindowHost* HostOf(QWidget& window);

}  // namespace ui
