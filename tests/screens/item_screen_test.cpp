// The item window on the demo shop inside the 1280x800 main window: the
// whole window, its right-hand panel and the counter buttons in view, with
// no scroll bar; with BACKOFFICE_SCREENSHOTS set, written there as a
// picture (run under a real display server to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(ItemScreen, TheItemWindowFitsTheWindowArea) {
    screens::DemoScreen screen("item_screen", {reference::RegisterWindows, items::RegisterWindows});
    auto& main = screen.main;
    main->mnuItemManager_Click();
    Settle();
    auto* w = screen.Child<items::frmItemManager>();
    ASSERT_NE(w, nullptr);
    w->btnNew_Click();
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);

    const QWidget* frame = w->parentWidget();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->parentWidget(), nullptr);
    EXPECT_TRUE(frame->parentWidget()->rect().contains(frame->geometry()))
        << frame->geometry().width() << "x" << frame->geometry().height() << " in "
        << frame->parentWidget()->width() << "x" << frame->parentWidget()->height();
    // The window area shows no scroll bar: nothing lies beyond it.
    for (const QMdiArea* area : main->findChildren<QMdiArea*>()) {
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    }
    // The right-hand panel and the buttons of the counter panel, whole and
    // inside the window, their captions readable.
    for (QWidget* c : std::initializer_list<QWidget*>{
             &w->DeptDiscunts, &w->Tills, &w->cmdCurrentItem, &w->CounterList, &w->dbChange,
             &w->SupplierGrid, &w->RateGrid, &w->btnNew, &w->btnSave, &w->btnClose, &w->Description,
             &w->NetPrice, &w->IDiscount}) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(c->isVisible());
        EXPECT_TRUE(w->rect().contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size())));
        if (auto* b = qobject_cast<QPushButton*>(c))
            // The style's own size for the caption, or the caption with a
            // margin where the style asks for a wider button.
            EXPECT_GE(b->width(), std::min(b->sizeHint().width(),
                                           b->fontMetrics().horizontalAdvance(b->text()) + 24));
        else
            EXPECT_GE(c->width(), c->minimumSizeHint().width());
    }
    EXPECT_GT(w->DeptDiscunts.width(),
              w->DeptDiscunts.fontMetrics().horizontalAdvance(w->DeptDiscunts.text()) + 8);
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("item_window_demo.png")));
    }
    main.reset();
    Settle();
}

}  // namespace
