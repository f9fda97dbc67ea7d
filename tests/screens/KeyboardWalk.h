#pragma once
// Driving a window as a keyboard-only clerk does: every key goes where the
// keyboard sends it (an open pop-up list, else the focused control), and the
// focus is named by the control that holds it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "core/ui/DataGrid.h"
#include "core/ui/Window.h"
#include "screens/DemoScreen.h"
#include "tests/fixtures/Waits.h"

namespace screens {

// Where a key press lands: the open pop-up, else the control with the focus.
inline QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// The named control holding the focus: the focused widget, or the nearest of
// its parents that has a name (the text part of a drop-down, a cell editor).
inline std::string FocusName() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            return w->objectName().toStdString();
    return "(nothing)";
}

// The program window holding the focus, or null.
inline ui::Window* FocusWindow() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* window = dynamic_cast<ui::Window*>(w)) return window;
    return nullptr;
}

inline bool FocusInside(const QWidget& area) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == &area || area.isAncestorOf(f));
}

// Shows the page a control stands on, in every page control above it.
inline void ShowPagesOf(QWidget& control) {
    for (QWidget* w = &control; w; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (stack && qobject_cast<QTabWidget*>(stack->parentWidget()))
            qobject_cast<QTabWidget*>(stack->parentWidget())->setCurrentWidget(w);
    }
    Settle();
}

// The keyboard on a control, as Tab leaves it there (its pages shown first).
inline bool FocusOn(QWidget& box) {
    ShowPagesOf(box);
    if (!box.isVisible() || !box.isEnabled()) return false;
    box.setFocus(Qt::TabFocusReason);
    Settle();
    return FocusInside(box);
}

// The controls the keyboard can stand on in the window, on whichever page:
// enabled, shown once their page is, reached by Tab. The parts of a control
// (the text part of a drop-down or a date box, a list's scroll bars) count
// as the control. Turns the window's pages on the way.
inline std::vector<QWidget*> TabStopsOf(ui::Window& window) {
    std::vector<QWidget*> stops;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        bool part = false;
        for (QWidget* up = w->parentWidget(); up && up != &window && !part; up = up->parentWidget())
            part = qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
                   qobject_cast<QAbstractItemView*>(up) || dynamic_cast<ui::Window*>(up);
        if (part) continue;
        ShowPagesOf(*w);
        if (w->isVisibleTo(&window) && w->isEnabled()) stops.push_back(w);
    }
    return stops;
}

// The first of each kind (class) of control among them.
inline std::vector<QWidget*> OneOfEachKind(const std::vector<QWidget*>& controls) {
    std::vector<QWidget*> out;
    std::set<std::string> kinds;
    for (QWidget* w : controls)
        if (kinds.insert(w->metaObject()->className()).second) out.push_back(w);
    return out;
}

// The keys a window takes wherever the keyboard stands in it: Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp, its label keys and its other keys.
inline std::vector<QKeySequence> WindowKeysOf(const ui::Window& window) {
    std::vector<QKeySequence> keys;
    for (QShortcut* s : window.findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (s->isEnabled() && !s->key().isEmpty()) keys.push_back(s->key());
    return keys;
}

inline std::string KeysText(const QKeySequence& keys) {
    return keys.toString(QKeySequence::PortableText).toStdString();
}

// The program's windows open now: the main window's children and the
// windows of their own.
inline std::set<QWidget*> OpenWindows(const core::frmMain& main) {
    std::set<QWidget*> open;
    for (QWidget* w : main.ChildWindows()) open.insert(w);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<ui::Window*>(w) && w->isVisible()) open.insert(w);
    return open;
}

// Puts the window forward: its frame the active one of the main window's
// area, or the active window when it is one of its own.
inline void BringForward(QWidget& window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        window.raise();
        window.activateWindow();
    }
    Settle();
}

inline void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = KeyTarget();
    ASSERT_NE(to, nullptr) << "no control takes the key";
    QTest::keyClick(to, key, mods);
    Settle();
}

// A key with its modifiers, as a key sequence names it.
inline void Keys(const QKeySequence& keys) {
    const QKeyCombination k = keys[0];
    Key(k.key(), k.keyboardModifiers());
}

inline void Type(const QString& text) {
    for (const QChar c : text) {
        QWidget* to = KeyTarget();
        ASSERT_NE(to, nullptr) << "no control takes the key";
        if (c.unicode() < 128)
            QTest::keyClick(to, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    Settle();
}

// An access key (Alt and the underlined letter of a button's caption), as
// the keyboard sends it. The shortcut presses its button with a short
// animated click whose release, a moment later, is the click itself: this
// waits until no button of the program is held down any more.
inline void AccessKey(Qt::Key letter) {
    Key(letter, Qt::AltModifier);
    const auto anyButtonDown = [] {
        const auto widgets = QApplication::allWidgets();
        for (QWidget* w : widgets)
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isDown()) return true;
        return false;
    };
    EXPECT_TRUE(fixtures::WaitUntil([&] { return !anyButtonDown(); }))
        << "a button stays held down after its access key";
    Settle();
}

// Picks a row of the focused drop-down's list as the keyboard does: F4
// drops it down, Ctrl+Home goes to its first row, Down walks to the row,
// Enter takes it.
inline void PickListRow(int row) {
    Key(Qt::Key_F4);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "F4 drops the list down";
    Key(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i) Key(Qt::Key_Down);
    Key(Qt::Key_Return);
}

// Runs the main window's menu item of that name, as choosing it in the menu
// with the arrow keys and Enter does, and puts the main window forward.
inline void ChooseMenuItem(QWidget& main, const char* name) {
    auto* item = main.findChild<QAction*>(QString::fromUtf8(name));
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
    Settle();
}

// Opens the first cell of the grid's first row that takes typing, the
// keyboard typing in it; false when the grid takes no typing there.
inline bool TypeInFirstCell(ui::DataGrid& g) {
    if (!g.AllowUpdate()) return false;
    for (int c = 0; c < g.Cols() && g.Model().rowCount() > 0; ++c) {
        if (!g.ColumnVisible(c) || g.ColumnLocked(c)) continue;
        const QModelIndex i = g.Model().index(0, c);
        if (!(g.Model().flags(i) & Qt::ItemIsEditable)) continue;
        g.SetCurrentCell(0, c);
        g.edit(i);
        Settle();
        QWidget* f = QApplication::focusWidget();
        return f && f != &g && g.isAncestorOf(f);
    }
    return false;
}

// Puts the keyboard into the grid: on its current cell, or typing in its
// first cell that takes typing; false when that cannot be.
inline bool EnterGrid(ui::DataGrid& g, bool typing) {
    g.setFocus(Qt::OtherFocusReason);
    Settle();
    if (!typing) return FocusInside(g);
    return TypeInFirstCell(g);
}

}  // namespace screens
