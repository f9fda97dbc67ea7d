/*
 * Translates Qt key events into the program's key codes, character values and shift masks, and
 * builds Qt events back from those codes to imitate key presses and typing. KeyCodeOf, KeyAsciiOf
 * and ShiftOf read an event. QtKeyOf, TextOf and ModifiersOf build the press and release that
 * PressKey and TypeText send. DispatchKeyPress runs a control's KeyStroke handler and then its
 * KeyPress handler, either of which can cancel the key, and Enter can then move the focus.
 * FocusNext and FocusOutOf walk the Qt focus chain within the window that FocusScopeOf finds.
 */
#include "core/ui/Keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QWidget>

#include "core/ui/Program.h"
#include "core/ui/Window.h"

namespace ui {

// F1–F12 map onto consecutive codes from kKeyF1, so F3 gives kKeyF1 + 2. Letters and digits keep
// their Qt values, which are the ASCII upper-case letters and digits. Named keys map to their k*
// constants, and other keys go on to the punctuation table.
int KeyCodeOf(const QKeyEvent& e) {
    const int k = e.key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return kKeyF1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // 65..90
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;  // 48..57
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyEnter;
        case Qt::Key_Escape:
            return kKeyEscape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return kKeyTab;
        case Qt::Key_Backspace:
            return kKeyBack;
        case Qt::Key_Space:
            return kKeySpace;
        case Qt::Key_PageUp:
            return kKeyPageUp;
        case Qt::Key_PageDown:
            return kKeyPageDown;
        case Qt::Key_End:
            return kKeyEnd;
        case Qt::Key_Home:
            return kKeyHome;
        case Qt::Key_Left:
            return kKeyLeft;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Right:
            return kKeyRight;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Insert:
            return kKeyInsert;
        case Qt::Key_Delete:
            return kKeyDelete;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        default:
            break;
    }
    // Punctuation keys have codes of their own, apart from the codes of the
    // named keys (46 is Delete, never the full stop).
    switch (k) {
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return 186;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return 187;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return 188;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return 189;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return 190;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return 191;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return 192;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return 219;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return 220;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return 221;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return 222;
        default:
            // 0 means the key has no code, so DispatchKeyPress skips the KeyStroke handler for it.
            return 0;
    }
}

// Enter, Escape and Backspace are decided by the key alone, whatever text the event carries. Any
// other key gives the first character of its text. Empty text, control characters other than Tab,
// and 127 give 0, which DispatchKeyPress treats as a key with no character.
int KeyAsciiOf(const QKeyEvent& e) {
    switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyEnter;
        case Qt::Key_Escape:
            return kKeyEscape;
        case Qt::Key_Backspace:
            return kKeyBack;
        default:
            break;
    }
    const QString t = e.text();
    if (t.isEmpty()) return 0;
    const char16_t c = t.at(0).unicode();
    if (c < 32 && c != kKeyTab) return 0;
    if (c == 127) return 0;
    return c;
}

// One mask bit for each of Shift, Ctrl and Alt; any other modifier is dropped.
int ShiftOf(const QKeyEvent& e) {
    int s = 0;
    const auto m = e.modifiers();
    if (m & Qt::ShiftModifier) s |= kShiftMask;
    if (m & Qt::ControlModifier) s |= kCtrlMask;
    if (m & Qt::AltModifier) s |= kAltMask;
    return s;
}

// Alt must be up, so Ctrl+Alt+Enter does not count.
bool IsCtrlEnter(const QKeyEvent& e) {
    return KeyCodeOf(e) == kKeyEnter && (e.modifiers() & Qt::ControlModifier) &&
           !(e.modifiers() & Qt::AltModifier);
}

// True only when the handler ran, so the caller can treat the key as taken; without a DblClick
// handler the key goes on as usual.
bool RunDoubleClickKey(QWidget& control, const std::function<void()>& dblClick,
                       const QKeyEvent& e) {
    if (!dblClick || !IsCtrlEnter(e)) return false;
    RunHandler(&control, dblClick);
    return true;
}

namespace {

// The reverse of KeyCodeOf, used to imitate keys. Lower-case letter codes fold onto the upper-case
// key, so 'q' (113) gives Qt::Key_Q (81). Any other code is passed through as a Qt key value
// unchanged.
Qt::Key QtKeyOf(int code) {
    if (code >= kKeyF1 && code <= kKeyF12)
        return static_cast<Qt::Key>(Qt::Key_F1 + (code - kKeyF1));
    switch (code) {
        case kKeyEnter:
            return Qt::Key_Return;
        case kKeyEscape:
            return Qt::Key_Escape;
        case kKeyTab:
            return Qt::Key_Tab;
        case kKeyBack:
            return Qt::Key_Backspace;
        case kKeySpace:
            return Qt::Key_Space;
        case kKeyPageUp:
            return Qt::Key_PageUp;
        case kKeyPageDown:
            return Qt::Key_PageDown;
        case kKeyEnd:
            return Qt::Key_End;
        case kKeyHome:
            return Qt::Key_Home;
        case kKeyLeft:
            return Qt::Key_Left;
        case kKeyUp:
            return Qt::Key_Up;
        case kKeyRight:
            return Qt::Key_Right;
        case kKeyDown:
            return Qt::Key_Down;
        case kKeyInsert:
            return Qt::Key_Insert;
        case kKeyDelete:
            return Qt::Key_Delete;
        default:
            break;
    }
    if (code >= 'a' && code <= 'z') return static_cast<Qt::Key>(code - 'a' + 'A');
    return static_cast<Qt::Key>(code);
}

// The text a real press would carry: letters are lower-case unless the shift bit is set. Other
// printable codes give their character, except codes that also name the navigation, Insert and
// Delete keys, which give no text.
QString TextOf(int code, int shift) {
    switch (code) {
        case kKeyEnter:
            return QStringLiteral("\r");
        case kKeyEscape:
            return QString(QChar(27));
        case kKeyTab:
            return QStringLiteral("\t");
        case kKeyBack:
            return QString(QChar(8));
        case kKeySpace:
            return QStringLiteral(" ");
        default:
            break;
    }
    if (code >= 'A' && code <= 'Z')
        return QString(QChar(shift & kShiftMask ? code : code - 'A' + 'a'));
    if (code >= 32 && code < 127 && !(code >= kKeyPageUp && code <= kKeyDown) &&
        code != kKeyInsert && code != kKeyDelete)
        return QString(QChar(code));
    return {};
}

Qt::KeyboardModifiers ModifiersOf(int shift) {
    Qt::KeyboardModifiers m;
    if (shift & kShiftMask) m |= Qt::ShiftModifier;
    if (shift & kCtrlMask) m |= Qt::ControlModifier;
    if (shift & kAltMask) m |= Qt::AltModifier;
    return m;
}

// sendEvent delivers both events synchronously, so the target's handlers have run before this
// returns.
void SendKey(QWidget& target, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&target, &release);
}

}  // namespace

void PressKey(QWidget& target, int keyCode, int shift) {
    SendKey(target, QtKeyOf(keyCode), ModifiersOf(shift), TextOf(keyCode, shift));
}

// Each byte becomes a press and a release; only upper-case letters carry Shift. For example "Ab1"
// sends Key_A with Shift and text "A", then Key_B with text "b", then Key_1 with text "1".
void TypeText(QWidget& target, const char* text) {
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        Qt::Key key = Qt::Key_unknown;
        if (c >= 'a' && c <= 'z')
            key = static_cast<Qt::Key>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            key = static_cast<Qt::Key>(c);
        else if (c >= '0' && c <= '9')
            key = static_cast<Qt::Key>(c);
        else if (c == ' ')
            key = Qt::Key_Space;
        else
            key = static_cast<Qt::Key>(static_cast<unsigned char>(c));
        SendKey(target, key, (c >= 'A' && c <= 'Z') ? Qt::ShiftModifier : Qt::NoModifier,
                QString(QChar(c)));
    }
}

namespace {
// The window whose tab order Enter follows: the program's window holding the
// control (an MDI child is no top-level window), else the top-level window.
QWidget* FocusScopeOf(QWidget& from) {
    // The walk starts at the parent, so the control itself is never its own scope.
    for (QWidget* w = from.parentWidget(); w; w = w->parentWidget()) {
        // The program window is tested before isWindow, so an MDI child's window ends the walk
        // instead of the main window.
        if (dynamic_cast<Window*>(w) || qobject_cast<QMdiSubWindow*>(w)) return w;
        if (w->isWindow()) return w;
    }
    // Reached only when the control has no parent, and then window() is the control itself.
    return from.window();
}
}  // namespace

void GiveFocus(QWidget& control, Qt::FocusReason reason) {
    control.setFocus(reason);
    // Marks the move as a keyboard focus change, as Tab would make it, and the repaint shows the
    // result.
    control.window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
    control.update();
}

// Walks forward round the focus chain until it returns to the control. It takes the first widget
// inside the scope (not the scope itself) that is enabled, visible within it, accepts Tab focus
// and has no focus proxy. When there is none, the focus stays where it is.
void FocusNext(QWidget& from) {
    QWidget* top = FocusScopeOf(from);
    // The tab order runs through the focus proxies' owners; start from the
    // control itself.
    QWidget* w = from.nextInFocusChain();
    while (w && w != &from) {
        if (w != top && top->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(top) &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            GiveFocus(*w);
            return;
        }
        w = w->nextInFocusChain();
    }
}

// Like FocusNext, but it can go backwards and it skips every widget inside the area, so an area's
// own children are passed over. It returns false when the walk comes back to the area or the chain
// ends.
bool FocusOutOf(QWidget& area, bool forward) {
    QWidget* top = FocusScopeOf(area);
    const auto step = [forward](QWidget* w) {
        return forward ? w->nextInFocusChain() : w->previousInFocusChain();
    };
    for (QWidget* w = step(&area); w && w != &area; w = step(w)) {
        if (w == top || !top->isAncestorOf(w) || area.isAncestorOf(w)) continue;
        if (w->isEnabled() && w->isVisibleTo(top) && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy()) {
            GiveFocus(*w, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

KeyOutcome DispatchKeyPress(QWidget& control, KeyEvents& events, const QKeyEvent& e) {
    KeyOutcome out;
    int code = KeyCodeOf(e);
    // KeyStroke runs only for keys with a code. A handler that sets the code to 0 cancels the key:
    // it is consumed, and KeyPress never runs.
    if (code != 0 && events.KeyStroke) {
        RunHandler(&control, [&] { events.KeyStroke(code, ShiftOf(e)); });
        if (code == 0) {
            out.consumed = true;
            out.cancelled = true;
            return out;
        }
    }
    int ascii = KeyAsciiOf(e);
    // A key with no character leaves the outcome at its defaults, and nothing is consumed.
    if (ascii == 0) return out;
    // Kept so that a character the handler changed can be told apart from the original.
    const int before = ascii;
    if (events.KeyPress) {
        RunHandler(&control, [&] { events.KeyPress(ascii); });
        if (ascii == 0) {
            out.consumed = true;
            out.cancelled = true;
            return out;
        }
    }
    // Tested after KeyPress, so it also catches a key that the handler turned into Enter. Enter is
    // consumed even when the focus does not move.
    if (ascii == kKeyEnter) {
        out.consumed = true;
        if (events.EnterMovesFocus) FocusNext(control);
        return out;
    }
    // The caller is to use this character in place of the key's own text.
    if (ascii != before) {
        out.ascii = ascii;
        out.replaced = true;
    }
    return out;
}

}  // namespace ui
