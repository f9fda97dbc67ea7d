// Every document, account and report window as a keyboard-only clerk opens it
// on the demo shop: the keyboard starts inside the window, on the control
// where the window's work begins, and Esc with nothing typed acts as the
// window says (closes it, or leaves it open where closing is asked for).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <functional>
#include <string>

#include "app/main/CoreWindows.h"
#include "customer_accounts/AccountsRegistration.h"
#include "day_closing/FrmDailyReport.h"
#include "floor/FloorRegistration.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "items/ItemsRegistration.h"
#include "purchase_orders/OrdersRegistration.h"
#include "reference/LookupKeys.h"
#include "reports/FrmBillReport.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

TEST(KeyboardEveryWindow, OpensWithTheFocusWhereItsWorkStarts) {
    DemoScreen screen(
        "kb_every", {core::RegisterCoreWindows, reference::RegisterWindows, items::RegisterWindows,
                     purchase_orders::RegisterWindows, goods_received::RegisterWindows,
                     floor_transfers::RegisterWindows, customer_accounts::RegisterWindows,
                     day_closing::RegisterWindows, reports::RegisterWindows});
    ActivateMain(*screen.main);
    struct Case {
        const char* menuItem;  // the main menu's item, or null for a shared window
        const char* shared;    // the window opened through the host by name
        const char* focus;     // the control the keyboard starts on
        bool escCloses;        // Esc with nothing typed closes the window
    };
    const Case cases[] = {
        {"mnuItemManager", nullptr, "btnNew", true},
        // The document windows have no cancel button: Esc leaves a cell.
        {"mnuPurchaseOrder", nullptr, "SupplierID", false},
        {"mnuPurchaseGrn", nullptr, "Supplier", false},
        {"mnuPurchaseSaleFloor", nullptr, "SupplierId", false},
        // The day's work starts with its dates, not on the row of tabs.
        {"mnuDepartmentWiseSale", nullptr, "FDate", true},
        // The voucher window closes only by its Close button.
        {"mnuPurchaseSummry", nullptr, "Grd", false},
        {"mnuCustomers", nullptr, "SupplierName", true},
        // Esc presses the purchase report's second Print button.
        {"mnuItemReport", nullptr, "Fdate", false},
        {nullptr, "FrmBillReport", "FDate", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuItem ? c.menuItem : c.shared);
        screen.prompt.Clear();
        if (c.menuItem)
            ChooseMenuItem(*screen.main, c.menuItem);
        else
            screen.main->ShowShared(c.shared);
        Settle();
        EXPECT_EQ(FocusName(), c.focus);
        ui::Window* window = nullptr;
        for (QWidget* w = QApplication::focusWidget(); w && !window; w = w->parentWidget())
            window = dynamic_cast<ui::Window*>(w);
        ASSERT_NE(window, nullptr);
        QPointer<QWidget> alive(window);
        // Esc with nothing typed.
        Key(Qt::Key_Escape);
        Settle();
        const bool open = alive && alive->isVisible();
        EXPECT_EQ(open, !c.escCloses);
        screen.prompt.answers = {ui::Answer::Yes};
        if (open) dynamic_cast<ui::Window*>(alive.data())->Unload();
        Settle();
    }
    screen.main.reset();
    Settle();
}

// Among the editors Esc presses Close in the department, category, section,
// supplier, branch and user editors only; the code-table editor (the
// menu's Customer and SaleMan) stays open: Close or Ctrl+F4 closes it. The
// keys page says exactly this.
TEST(KeyboardEveryWindow, EscClosesTheSixEditorsButNotTheCodeTableEditor) {
    DemoScreen screen("kb_every_editor", {core::RegisterCoreWindows, reference::RegisterWindows});
    ActivateMain(*screen.main);
    struct Case {
        const char* menuItem;  // the main menu's item, or null for a shared window
        const char* shared;
        bool escCloses;
    };
    const Case cases[] = {
        {nullptr, "FrmDepartment", true}, {nullptr, "frmCategory", true},
        {nullptr, "frmSections", true},   {nullptr, "frmSupplier", true},
        {nullptr, "frmBranch", true},     {nullptr, "frmUser", true},
        {"mnuCrBills", nullptr, false},   {"mnuSaleMan", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuItem ? c.menuItem : c.shared);
        screen.prompt.Clear();
        if (c.menuItem)
            ChooseMenuItem(*screen.main, c.menuItem);
        else
            screen.main->ShowShared(c.shared);
        Settle();
        ui::Window* window = nullptr;
        for (QWidget* w = QApplication::focusWidget(); w && !window; w = w->parentWidget())
            window = dynamic_cast<ui::Window*>(w);
        ASSERT_NE(window, nullptr);
        QPointer<QWidget> alive(window);
        Key(Qt::Key_Escape);
        Settle();
        const bool open = alive && alive->isVisible();
        EXPECT_EQ(open, !c.escCloses);
        EXPECT_EQ(screen.prompt.Count(), 0);
        if (open) dynamic_cast<ui::Window*>(alive.data())->Unload();
        Settle();
    }
    screen.main.reset();
    Settle();
}

}  // namespace
