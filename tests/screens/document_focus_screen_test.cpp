// The document windows as the main menu opens them on the demo shop: the
// keyboard focus starts in the first entry box (the supplier), so that a
// stray Space or Enter never runs a button such as Delete.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "core/ui/Window.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

// The box that holds the focus, or the box whose text part holds it.
bool HasFocusIn(QWidget& box) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == &box || box.isAncestorOf(f));
}

// The program's window a control sits in.
ui::Window* WindowOf(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<ui::Window*>(w)) return window;
    return nullptr;
}

TEST(DocumentFocusScreen, EveryDocumentWindowOpensWithTheFocusInItsSupplierBox) {
    screens::DemoScreen screen("document_focus_screen",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows,
                                goods_received::RegisterWindows, floor_transfers::RegisterWindows});
    auto& main = *screen.main;
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> supplier;
    };
    const Case cases[] = {
        {"order", [&] { main.mnuPurchaseOrder_Click(); },
         [&]() -> QWidget* {
             auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
             return w ? &w->SupplierID : nullptr;
         }},
        {"goods received", [&] { main.mnuPurchaseGrn_Click(); },
         [&]() -> QWidget* {
             auto* w = screen.Child<goods_received::frmPurchase>();
             return w ? &w->Supplier : nullptr;
         }},
        {"sale to floor", [&] { main.mnuPurchaseSaleFloor_Click(); },
         [&]() -> QWidget* {
             auto* w = screen.Child<floor_transfers::frmFloorSale>();
             return w ? &w->SupplierId : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened, and opened again after it was closed.
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            c.open();
            Settle();
            QWidget* supplier = c.supplier();
            ASSERT_NE(supplier, nullptr);
            QWidget* f = QApplication::focusWidget();
            EXPECT_TRUE(HasFocusIn(*supplier))
                << (f ? f->objectName().toStdString() + " " + f->metaObject()->className()
                      : std::string("nothing"));
            // A stray Space types into the box and runs nothing.
            screen.prompt.Clear();
            QTest::keyClick(f ? f : supplier, Qt::Key_Space);
            Settle();
            EXPECT_EQ(screen.prompt.Count(), 0);
            ui::Window* window = WindowOf(supplier);
            ASSERT_NE(window, nullptr);
            screen.prompt.answers = {ui::Answer::Yes};  // discard, if asked
            ASSERT_TRUE(window->Unload());
            Settle();
        }
    }
    screen.main.reset();
    Settle();
}

}  // namespace
