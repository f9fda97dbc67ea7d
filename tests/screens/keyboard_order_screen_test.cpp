// The purchase-order window driven by the keyboard alone: the header's Enter
// walk reaches the entry grid on its barcode column, never on the row number.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>

#include "items/ItemsRegistration.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

TEST(KeyboardOrderScreen, TheHeaderWalkReachesTheGridOnItsBarcodeColumn) {
    DemoScreen screen("kb_order", {reference::RegisterWindows, items::RegisterWindows,
                                   purchase_orders::RegisterWindows});
    ActivateMain(*screen.main);
    ChooseMenuItem(*screen.main, "mnuPurchaseOrder");
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    auto& g = w->GrdDetails;
    auto column = [&g] { return g.Col() >= 0 ? g.ColumnName(g.Col()) : std::string("(none)"); };
    struct Step {
        const char* keys;
        std::function<void()> press;
        const char* focus;
        const char* gridColumn;  // the grid's current column when it holds the focus
    };
    const Step steps[] = {
        {"(the window opens)", [] {}, "SupplierID", nullptr},
        {"F4, Down, Enter: a supplier",
         [] {
             Key(Qt::Key_F4);
             Key(Qt::Key_Down);
             Key(Qt::Key_Return);
         },
         "SupplierID", nullptr},
        {"Enter", [] { Key(Qt::Key_Return); }, "PoNo", nullptr},
        {"Enter", [] { Key(Qt::Key_Return); }, "PoDate", nullptr},
        {"Enter", [] { Key(Qt::Key_Return); }, "GrdDetails", "BarCode"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        s.press();
        EXPECT_EQ(FocusName(), s.focus);
        if (s.gridColumn) {
            EXPECT_EQ(g.Row(), 0);
            EXPECT_EQ(column(), s.gridColumn);
        }
    }
    EXPECT_FALSE(w->SupplierID.Text().empty());
    EXPECT_FALSE(w->PoNo.Text().empty());
    SaveShot(*screen.main, "order_window_keys.png");
    screen.main.reset();
    Settle();
}

}  // namespace
