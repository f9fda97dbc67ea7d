#pragma once
// Driving a window as a keyboard-only clerk does: every key goes where the
// keyboard sends it (an open pop-up list, else the focused control), and the
// focus is named by the control that holds it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <string>

#include "core/ui/DataGrid.h"
#include "core/ui/Window.h"
#include "screens/DemoScreen.h"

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

inline void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = KeyTarget();
    ASSERT_NE(to, nullptr) << "no control takes the key";
    QTest::keyClick(to, key, mods);
    Settle();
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return !anyButtonDown(); }))
        << "a button stays held down after its access key";
    Settle();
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
