// The order and floor windows opened from the menu in the 1280x800 main
// window fit its window area whole: the window with its frame inside the
// area, no scroll bar, and no page of their tabs asking for more room than
// the window has.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <functional>

#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

void ExpectFitsTheWindowArea(screens::DemoScreen& screen, QWidget& w, const char* shot) {
    const QWidget* frame = w.parentWidget();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->parentWidget(), nullptr);
    const QSize area = frame->parentWidget()->size();
    EXPECT_TRUE(frame->parentWidget()->rect().contains(frame->geometry()))
        << frame->geometry().width() << "x" << frame->geometry().height() << " in " << area.width()
        << "x" << area.height();
    // What the window's layout needs at the least, with the frame's
    // decorations, is no more than the area either.
    const QSize decorations = frame->size() - w.size();
    const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize()) + decorations;
    EXPECT_LE(least.height(), area.height()) << least.width() << "x" << least.height();
    EXPECT_LE(least.width(), area.width()) << least.width() << "x" << least.height();
    // Nor does the size it asks for: the tallest of its tab pages decides
    // how tall it opens.
    const QSize asked = w.sizeHint() + decorations;
    EXPECT_LE(asked.height(), area.height()) << asked.width() << "x" << asked.height();
    EXPECT_LE(asked.width(), area.width()) << asked.width() << "x" << asked.height();
    for (const QMdiArea* a : screen.main->findChildren<QMdiArea*>()) {
        EXPECT_FALSE(a->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(a->verticalScrollBar()->isVisible());
    }
    screens::SaveShot(*screen.main, shot);
}

TEST(EntryWindowsScreen, TheOrderAndFloorWindowsFitTheWindowArea) {
    screens::DemoScreen screen("entry_fit_screen",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows,
                                floor_transfers::RegisterWindows});
    {
        SCOPED_TRACE("order");
        screen.main->mnuPurchaseOrder_Click();
        Settle();
        auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
        ASSERT_NE(w, nullptr);
        w->BtnNew_Click();
        Settle();
        ExpectFitsTheWindowArea(screen, *w, "order_window_fit.png");
        w->Unload();
        Settle();
    }
    {
        SCOPED_TRACE("floor");
        screen.main->mnuPurchaseSaleFloor_Click();
        Settle();
        auto* w = screen.Child<floor_transfers::frmFloorSale>();
        ASSERT_NE(w, nullptr);
        w->BtnNew_Click();
        Settle();
        ExpectFitsTheWindowArea(screen, *w, "floor_window_fit.png");
    }
    EXPECT_EQ(screen.prompt.Count(), 0);
    screen.main.reset();
    Settle();
}

// The report window maximised over the order window and closed: the area
// maximises the windows shown after it, as it does after any maximised
// window; restored, each is as wide as the order window laid out, not the
// area's narrower guess of its size (which hid more of the grid).
TEST(EntryWindowsScreen, AfterTheReportWindowClosesTheOrderWindowsComeBackAsWide) {
    screens::DemoScreen screen("entry_wide_screen",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows},
                               screens::WithReports::Yes);
    auto openOrder = [&]() -> QMdiSubWindow* {
        screen.main->mnuPurchaseOrder_Click();
        Settle();
        auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
        return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    };
    QMdiSubWindow* first = openOrder();
    ASSERT_NE(first, nullptr);
    const QSize laidOut = first->size();
    ASSERT_FALSE(first->isMaximized());

    report::frmPrint* viewer = screen.session.reports->Viewer();
    ASSERT_NE(viewer, nullptr);
    Settle();
    QPointer<QMdiSubWindow> report = qobject_cast<QMdiSubWindow*>(viewer->parentWidget());
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->isMaximized());
    report->close();
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle();
    ASSERT_FALSE(report);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QMdiSubWindow* again = openOrder();
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again, first);
        if (again->isMaximized()) {
            again->showNormal();
            Settle();
        }
        EXPECT_EQ(again->size(), laidOut) << again->width() << "x" << again->height() << " against "
                                          << laidOut.width() << "x" << laidOut.height();
        screens::SaveShot(*screen.main,
                          i ? "order_3_after_report.png" : "order_2_after_report.png");
        again->showMaximized();
        Settle();
    }
    first->showNormal();
    Settle();
    EXPECT_EQ(first->size(), laidOut);
}

}  // namespace
