#pragma once

class QMdiArea;
class QWidget;

namespace ui {

// The window area gives the keyboard back, when a child window closes or
// hides while it is the active one, to the window and the control that
// opened it: those that held the keyboard when the child was shown, or when
// NoteOpener named them since. When that window is gone too, the one that
// opened it, and so on up; with none left, the area chooses as it always
// does. Other windows open, and the order they were opened in, do not
// matter.
void ReturnKeyboardToOpeners(QMdiArea& area);

// Takes the window and the control that hold the keyboard now as the
// opener of a child window of such an area (the child, or a widget inside
// it), as a window brought forward by another one's action is opened by it.
// Nothing when the keyboard is in the child itself or outside the area.
void NoteOpener(QWidget& child);

}  // namespace ui
