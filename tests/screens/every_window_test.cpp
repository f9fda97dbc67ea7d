// Every window the main window's menus and the windows' shortcuts open is
// there: with the program's full registry, no menu item and no shortcut says
// that its window is not available in this version, and each one leaves its
// window open on the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <functional>
#include <string>

#include "app/main/frmMain.h"
#include "app/schematool/TableLists.h"
#include "app/setup/frmSetting.h"
#include "app/wiring/Wiring.h"
#include "customer_accounts/frmCustomers.h"
#include "customer_accounts/frmVouchers.h"
#include "day_closing/FrmDailyReport.h"
#include "floor/frmFloorSale.h"
#include "goods_received/frmPurchase.h"
#include "items/frmItemManager.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/frmBranch.h"
#include "reference/frmOption.h"
#include "reference/frmOption2.h"
#include "reference/frmUser.h"
#include "reports/FrmBillReport.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

// Looks through every message the scripted prompt recorded since its last Clear and returns true
// on the first one that contains the phrase. It returns false when nothing was shown. Each opener
// clears the prompt first, so only that opener's messages count.
bool SaysNotAvailable(const fixtures::ScriptedPrompt& prompt) {
    for (const ui::Shown& s : prompt.shown)
        if (s.text.find("not available in this version") != std::string::npos) return true;
    return false;
}

// The open windows of one kind, wherever the program placed them (a child of
// the main window or a window of its own), and a way to close them, so that
// a handler is seen to open one itself.
struct EveryWindowKind {
    // Scans the application's widgets again on every call, so it sees windows opened after the
    // struct was built.
    std::function<int()> openCount;
    // Closes every visible window of the kind and settles, so a following openCount starts from
    // zero.
    std::function<void()> closeAll;
};

// Both functions share one widget filter: a widget counts when it casts to W and is visible. A
// window of the kind that is hidden but not deleted therefore counts as closed.
template <class W>
EveryWindowKind EveryWindowKindOf() {
    // Captures nothing and is copied into both std::function objects, so the result stays usable
    // after this call returns.
    auto openOnes = [] {
        std::vector<QWidget*> out;
        for (QWidget* x : QApplication::allWidgets())
            if (dynamic_cast<W*>(x) && x->isVisible()) out.push_back(x);
        return out;
    };
    return {[openOnes] { return static_cast<int>(openOnes().size()); },
            [openOnes] {
                for (QWidget* x : openOnes()) {
                    // A window placed in the main window's MDI area is closed through its
                    // QMdiSubWindow frame. A window of its own is closed directly.
                    if (auto* sub = qobject_cast<QMdiSubWindow*>(x->parentWidget()))
                        sub->close();
                    else
                        x->close();
                }
                // Lets the close events run before the caller checks openCount.
                Settle();
            }};
}

// Each opener must raise no "not available" message and must leave exactly one window of its kind
// open. Zero means nothing opened; two means a window was opened twice.
TEST(EveryWindow, NoMenuItemOrShortcutSaysItsWindowIsMissing) {
    // RegisterEveryWindow gives the full registry, so any "not available" message comes from a
    // handler and not from a missing registration.
    screens::DemoScreen screen("every_window", {core::wiring::RegisterEveryWindow});
    auto& main = *screen.main;
    auto& prompt = screen.prompt;
    // Holds the trace label, the action, and the kind of window the action must open.
    struct Opener {
        const char* name;
        std::function<void()> open;
        EveryWindowKind opens;
    };
    // Several rows share a kind. CrBills, SaleMan and Status all expect frmOption, and four rows
    // expect frmPurchase. That is why each row first closes every window of its kind.
    const Opener menus[] = {
        {"Setting", [&] { main.mnuSetting_Click(); }, EveryWindowKindOf<core::setup::frmSetting>()},
        {"Tables", [&] { main.mnuTables_Click(); },
         EveryWindowKindOf<core::schematool::TableLists>()},
        {"ItemManager", [&] { main.mnuItemManager_Click(); },
         EveryWindowKindOf<items::frmItemManager>()},
        {"CrBills", [&] { main.mnuCrBills_Click(); }, EveryWindowKindOf<reference::frmOption>()},
        {"SaleMan", [&] { main.mnuSaleMan_Click(); }, EveryWindowKindOf<reference::frmOption>()},
        {"Currency", [&] { main.mnuCurrency_Click(); }, EveryWindowKindOf<reference::frmOption2>()},
        {"Status", [&] { main.mnuStatus_Click(); }, EveryWindowKindOf<reference::frmOption>()},
        {"PurchaseOrder", [&] { main.mnuPurchaseOrder_Click(); },
         EveryWindowKindOf<purchase_orders::frmPurchaseOrder>()},
        {"PurchaseGrn", [&] { main.mnuPurchaseGrn_Click(); },
         EveryWindowKindOf<goods_received::frmPurchase>()},
        {"Open", [&] { main.mnuOpen_Click(); }, EveryWindowKindOf<goods_received::frmPurchase>()},
        {"Closing", [&] { main.mnuClosing_Click(); },
         EveryWindowKindOf<goods_received::frmPurchase>()},
        {"Theft", [&] { main.mnuTheft_Click(); }, EveryWindowKindOf<goods_received::frmPurchase>()},
        {"PurchaseSummry", [&] { main.mnuPurchaseSummry_Click(); },
         EveryWindowKindOf<customer_accounts::frmVouchers>()},
        {"Customers", [&] { main.mnuCustomers_Click(); },
         EveryWindowKindOf<customer_accounts::frmCustomers>()},
        {"PurchaseSaleFloor", [&] { main.mnuPurchaseSaleFloor_Click(); },
         EveryWindowKindOf<floor_transfers::frmFloorSale>()},
        {"DamageFloor", [&] { main.mnuDamageFloor_Click(); },
         EveryWindowKindOf<floor_transfers::frmFloorSale>()},
        {"Branch", [&] { main.mnuBranch_Click(); }, EveryWindowKindOf<reference::frmBranch>()},
        {"DepartmentWiseSale", [&] { main.mnuDepartmentWiseSale_Click(); },
         EveryWindowKindOf<day_closing::FrmDailyReport>()},
        {"ItemReport", [&] { main.mnuItemReport_Click(); },
         EveryWindowKindOf<reports::frmPurchaseReportDetail>()},
    };
    for (const Opener& m : menus) {
        SCOPED_TRACE(m.name);
        // Without this, a window left open by an earlier row of the same kind would make the count
        // 1 even if this handler opened nothing.
        m.opens.closeAll();
        ASSERT_EQ(m.opens.openCount(), 0);
        // Clearing here keeps the prompt check and the streamed Last() text limited to this
        // opener's messages.
        prompt.Clear();
        m.open();
        Settle();
        EXPECT_FALSE(SaysNotAvailable(prompt)) << prompt.Last().text;
        EXPECT_EQ(m.opens.openCount(), 1);
    }

    // The shortcuts of the windows to one another.
    main.mnuPurchaseGrn_Click();
    auto* grn = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(grn, nullptr);
    auto* item = screen.Child<items::frmItemManager>();
    ASSERT_NE(item, nullptr);
    // Label double-clicks on the two open windows, each expected to open a report or user window.
    const Opener shortcuts[] = {
        {"lblBillReport", [&] { grn->lblBillReport_DblClick(); },
         EveryWindowKindOf<reports::FrmBillReport>()},
        {"lblPurchase", [&] { grn->lblPurchase_DblClick(); },
         EveryWindowKindOf<reports::frmPurchaseReportDetail>()},
        {"lblPassword", [&] { item->lblPassword_DblClick(); },
         EveryWindowKindOf<reference::frmUser>()},
    };
    // Uses the same close, count, clear and open steps as the menu rows.
    for (const Opener& s : shortcuts) {
        SCOPED_TRACE(s.name);
        s.opens.closeAll();
        ASSERT_EQ(s.opens.openCount(), 0);
        prompt.Clear();
        s.open();
        Settle();
        EXPECT_FALSE(SaysNotAvailable(prompt)) << prompt.Last().text;
        EXPECT_EQ(s.opens.openCount(), 1);
    }
    // Resets the main window and settles, so its windows are torn down and their pending events
    // run while the rest of the screen still exists.
    screen.main.reset();
    Settle();
}

}  // namespace
