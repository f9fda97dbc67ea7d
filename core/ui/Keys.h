#pragma once

#include <Qt>
#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

// Key codes as the windows test them (the codes of the key, not of Qt).
inline constexpr int kKeyBack = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyPageUp = 33;
inline constexpr int kKeyPageDown = 34;
inline constexpr int kKeyEnd = 35;
inline constexpr int kKeyHome = 36;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyInsert = 45;
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyF1 = 112;
inline constexpr int kKeyF2 = 113;
inline constexpr int kKeyF3 = 114;
inline constexpr int kKeyF4 = 115;
inline constexpr int kKeyF5 = 116;
inline constexpr int kKeyF6 = 117;
inline constexpr int kKeyF7 = 118;
inline constexpr int kKeyF8 = 119;
inline constexpr int kKeyF9 = 120;
inline constexpr int kKeyF10 = 121;
inline constexpr int kKeyF11 = 122;
inline constexpr int kKeyF12 = 123;

// Shift state passed with KeyStroke: a sum of these.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// The key code of a Qt key event (letters as upper-case letters, digits as
// digits, F1 112 .. F12 123, Enter 13); 0 for keys without one.
int KeyCodeOf(const QKeyEvent& e);
// The character code a key press types (Enter 13, Esc 27, Backspace 8); 0 when
// the key types no character.
int KeyAsciiOf(const QKeyEvent& e);
int ShiftOf(const QKeyEvent& e);
// Ctrl+Enter (without Alt): the keyboard's double-click, in a grid and in a
// box whose double-click does something.
bool IsCtrlEnter(const QKeyEvent& e);
// What a double-click on a control does is never for the mouse only:
// Ctrl+Enter does it too, in a grid and in a box. Runs `dblClick` for a
// Ctrl+Enter key press; true when there is one and it ran.
bool RunDoubleClickKey(QWidget& control, const std::function<void()>& dblClick, const QKeyEvent& e);

// Sends a key press and release for a key code to a widget, as the keyboard
// would. Letters are typed lower-case unless shift is given.
void PressKey(QWidget& target, int keyCode, int shift = 0);
// Types each character of a text into a widget, one key press each.
void TypeText(QWidget& target, const char* text);

// Puts the keyboard on a control for the operator (a window opening, Enter,
// the way out of a grid, the header after New) with its focus ring shown, as
// after a Tab: styles draw the ring only once the window has seen the
// keyboard move the focus.
void GiveFocus(QWidget& control, Qt::FocusReason reason = Qt::TabFocusReason);

// Moves the focus to the next control of the window in the tab order, as a Tab
// keystroke would.
void FocusNext(QWidget& from);
// Moves the focus out of an area of the window (a grid and its cell editors)
// to the next control after it in the tab order, or the one before it;
// false when the window has no other control to take it.
bool FocusOutOf(QWidget& area, bool forward);

// The key events of an entry control. A handler cancels a key by setting its
// code to 0, as the windows do; a KeyPress handler may also replace the
// character.
struct KeyEvents {
    std::function<void(int& keyCode, int shift)> KeyStroke;  // a key went down
    std::function<void(int& keyAscii)> KeyPress;             // a character key
    std::function<void(int& keyCode, int shift)> KeyUp;
    // Enter (13) not cancelled by KeyPress moves the focus on like Tab.
    bool EnterMovesFocus = true;
};

// The outcome of running a key press through KeyEvents.
struct KeyOutcome {
    bool consumed = false;   // the key was cancelled or handled (Enter moved on)
    bool cancelled = false;  // a handler cancelled it (set its code to 0)
    int ascii = 0;           // the character to type, when changed by KeyPress
    bool replaced = false;
};

// Runs KeyStroke, then KeyPress, for a key press arriving at a control; errors
// of the handlers are reported as handler errors. Enter moves the focus on
// unless cancelled or EnterMovesFocus is off.
KeyOutcome DispatchKeyPress(QWidget& control, KeyEvents& events, const QKeyEvent& e);

}  // namespace ui
