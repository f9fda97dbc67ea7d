#pragma once
// The frame of a child window in the main window's window area. Coming back
// to a window (the Window menu, Ctrl+Tab, a click on its title), the area
// gives the keyboard back to the control that held it when the window was
// left; this frame keeps that control what it was.
#include <QMdiSubWindow>

namespace ui {

class ChildFrame : public QMdiSubWindow {
  public:
    explicit ChildFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  protected:
    // A frame going from maximised to normal or back (as another window
    // becomes the active one over a maximised one) hides itself for a
    // moment; the keyboard must not move to the next control meanwhile, or
    // the window comes back with the keyboard one control further on.
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* e) override;

  private:
    int changingState_ = 0;
};

// The child frame a widget lies in; null outside a window area.
QMdiSubWindow* ChildFrameOf(const QWidget* w);

}  // namespace ui
