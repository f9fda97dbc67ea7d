// The keyboard's return to a closing child window's opener in a window area:
// to the opener's own opener when the opener has gone first, and never away
// from a window that the closing one opened as its last act. Each case has a
// window the area itself would choose instead, so a broken return shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/ui/OpenerFocus.h"

namespace opener_focus {

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

// A child window with two boxes; `closing` runs as it closes.
class Child : public QWidget {
  public:
    explicit Child(const QString& name) {
        setObjectName(name);
        first.setObjectName(name + "First");
        second.setObjectName(name + "Second");
        auto* l = new QVBoxLayout(this);
        l->addWidget(&first);
        l->addWidget(&second);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    std::function<void()> closing;
    QLineEdit first, second;

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (closing) closing();
        QWidget::closeEvent(e);
    }
};

class OpenerFocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        main.setCentralWidget(area);
        main.resize(900, 700);
        ui::ReturnKeyboardToOpeners(*area);
        main.show();
        main.activateWindow();
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }

    // A child shown in the area, opened by whoever holds the keyboard now.
    Child* Open(const QString& name) {
        auto* c = new Child(name);
        QMdiSubWindow* frame = area->addSubWindow(c);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->resize(300, 200);
        frame->show();
        Settle();
        return c;
    }

    // The keyboard put on a box, its window made the active one first.
    void Type(QLineEdit& box) {
        for (QWidget* w = &box; w; w = w->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) area->setActiveSubWindow(frame);
        box.setFocus(Qt::MouseFocusReason);
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), &box);
    }

    static QMdiSubWindow* FrameOf(QWidget* w) {
        for (; w; w = w->parentWidget())
            if (auto* f = qobject_cast<QMdiSubWindow*>(w)) return f;
        return nullptr;
    }

    static std::string FocusName() {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName().toStdString() : "(nothing)";
    }

    QMainWindow main;
    QMdiArea* area = new QMdiArea;
};

// A opens B, B opens C; B closes while C is in use, then C: the keyboard
// goes back to A's box it came from, not to D, the window the area would
// make active (the one used last before C).
TEST_F(OpenerFocusTest, TheOpenersOpenerTakesTheKeyboardWhenTheOpenerHasGone) {
    Child* d = Open("D");
    Child* a = Open("A");
    Type(a->second);
    Child* b = Open("B");
    Type(b->first);
    Child* c = Open("C");
    Type(c->first);
    // D used in between, then C again: the area's own choice after C is D.
    Type(d->first);
    Type(c->second);
    QPointer<QWidget> bAlive(b);
    FrameOf(b)->close();
    Settle();
    ASSERT_FALSE(bAlive);
    EXPECT_EQ(FocusName(), "CSecond");  // B was not in use: nothing moves
    FrameOf(c)->close();
    Settle();
    EXPECT_EQ(FocusName(), "ASecond");
    EXPECT_EQ(area->activeSubWindow(), FrameOf(a));
}

// C, closing, opens E as its last act (a moment after, as a window opened
// by the closing one's work comes up): E keeps the keyboard, never handed
// back to B, C's opener.
TEST_F(OpenerFocusTest, AWindowOpenedByTheClosingOneKeepsTheKeyboard) {
    Open("D");
    Child* b = Open("B");
    Type(b->second);
    Child* c = Open("C");
    Type(c->first);
    Child* e = nullptr;
    // E takes the keyboard as any window shown does: nothing here puts it
    // there, so that a return to B afterwards shows
    c->closing = [&] { QTimer::singleShot(0, area, [&] { e = Open("E"); }); };
    FrameOf(c)->close();
    Settle();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(FrameOf(QApplication::focusWidget()), FrameOf(e)) << FocusName();
    EXPECT_EQ(area->activeSubWindow(), FrameOf(e));
}

}  // namespace opener_focus
