#pragma once
// Typing into a window's boxes and grid cells as a clerk does: a mouse
// click into the place, then the keys, each one a key press delivered to
// the control that holds the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "core/ui/DataGrid.h"
#include "fixtures/GridOperator.h"
#include "screens/DemoScreen.h"
#include "tests/fixtures/Waits.h"

namespace screens {

// The keys of a text into the focused control, its old text replaced.
inline void TypeKeys(const std::string& text) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(to, Qt::Key_Delete);
    for (const char c : text) QTest::keyClick(QApplication::focusWidget(), c);
    Settle();
}

// A click into a box, then the keys.
inline void TypeIntoBox(QWidget& box, const std::string& text) {
    QWidget* target = &box;
    if (auto* edit = box.findChild<QLineEdit*>()) target = edit;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
    Settle();
    ASSERT_TRUE(QApplication::focusWidget() == target ||
                box.isAncestorOf(QApplication::focusWidget()))
        << box.objectName().toStdString() << " takes no click";
    TypeKeys(text);
}

// A click on a cell, the keys (the first opens the cell's editor), Enter.
// A click on the cell that is already current opens its editor once the
// double-click time is over, as on the desktop: the keys wait for it.
inline void TypeIntoCell(ui::DataGrid& g, int row, const char* col, const std::string& text) {
    const QModelIndex cell = g.model()->index(row, g.ColumnAt(col));
    const bool current = g.currentIndex() == cell;
    fixtures::ClickCell(g, row, col);
    const auto editing = [&g] {
        QWidget* f = QApplication::focusWidget();
        return f && f != &g && g.isAncestorOf(f);
    };
    if (current && !editing()) {
        ASSERT_TRUE(fixtures::WaitUntil(editing)) << col << " takes no typing";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    }
    for (const char c : text) QTest::keyClick(fixtures::FocusOr(g), c);
    Settle();
    fixtures::PressKey(g, Qt::Key_Return);
}

}  // namespace screens
