// Every window the main window's menus and the windows' shortcuts open is
// there: with the program's full registry, no menu item and no shortcut says
// that its window is not available in this version.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>

#include "core/main/CoreWindows.h"
#include "core/main/frmMain.h"
#include "core/schematool/TableLists.h"
#include "core/setup/frmSetting.h"
#include "core/startup/frmBackup.h"
#include "customer_accounts/AccountsRegistration.h"
#include "day_closing/FrmDailyReport.h"
#include "floor/FloorRegistration.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrdersRegistration.h"
#include "reference/LookupKeys.h"
#include "reports/FrmBillReport.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

bool SaysNotAvailable(const fixtures::ScriptedPrompt& prompt) {
    for (const ui::Shown& s : prompt.shown)
        if (s.text.find("not available in this version") != std::string::npos) return true;
    return false;
}

TEST(EveryWindow, NoMenuItemOrShortcutSaysItsWindowIsMissing) {
    screens::DemoScreen screen(
        "every_window", {core::RegisterCoreWindows, core::setup::RegisterSettingWindow,
                         core::schematool::RegisterTableLists, core::startup::RegisterBackupWindow,
                         reference::RegisterWindows, items::RegisterWindows,
                         purchase_orders::RegisterWindows, goods_received::RegisterWindows,
                         floor_transfers::RegisterWindows, customer_accounts::RegisterWindows,
                         day_closing::RegisterWindows, reports::RegisterWindows});
    auto& main = *screen.main;
    auto& prompt = screen.prompt;
    struct Opener {
        const char* name;
        std::function<void()> open;
    };
    const Opener menus[] = {
        {"Setting", [&] { main.mnuSetting_Click(); }},
        {"Tables", [&] { main.mnuTables_Click(); }},
        {"ItemManager", [&] { main.mnuItemManager_Click(); }},
        {"CrBills", [&] { main.mnuCrBills_Click(); }},
        {"SaleMan", [&] { main.mnuSaleMan_Click(); }},
        {"Currency", [&] { main.mnuCurrency_Click(); }},
        {"Status", [&] { main.mnuStatus_Click(); }},
        {"PurchaseOrder", [&] { main.mnuPurchaseOrder_Click(); }},
        {"PurchaseGrn", [&] { main.mnuPurchaseGrn_Click(); }},
        {"Open", [&] { main.mnuOpen_Click(); }},
        {"Closing", [&] { main.mnuClosing_Click(); }},
        {"Theft", [&] { main.mnuTheft_Click(); }},
        {"PurchaseSummry", [&] { main.mnuPurchaseSummry_Click(); }},
        {"Customers", [&] { main.mnuCustomers_Click(); }},
        {"PurchaseSaleFloor", [&] { main.mnuPurchaseSaleFloor_Click(); }},
        {"DamageFloor", [&] { main.mnuDamageFloor_Click(); }},
        {"Branch", [&] { main.mnuBranch_Click(); }},
        {"DepartmentWiseSale", [&] { main.mnuDepartmentWiseSale_Click(); }},
        {"ItemReport", [&] { main.mnuItemReport_Click(); }},
    };
    for (const Opener& m : menus) {
        SCOPED_TRACE(m.name);
        prompt.Clear();
        m.open();
        Settle();
        EXPECT_FALSE(SaysNotAvailable(prompt)) << prompt.Last().text;
    }

    // The shortcuts of the windows to one another.
    main.mnuPurchaseGrn_Click();
    auto* grn = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(grn, nullptr);
    auto* item = screen.Child<items::frmItemManager>();
    ASSERT_NE(item, nullptr);
    const Opener shortcuts[] = {
        {"lblBillReport", [&] { grn->lblBillReport_DblClick(); }},
        {"lblPurchase", [&] { grn->lblPurchase_DblClick(); }},
        {"lblPassword", [&] { item->lblPassword_DblClick(); }},
    };
    for (const Opener& s : shortcuts) {
        SCOPED_TRACE(s.name);
        prompt.Clear();
        s.open();
        Settle();
        EXPECT_FALSE(SaysNotAvailable(prompt)) << prompt.Last().text;
    }
    screen.main.reset();
    Settle();
}

}  // namespace
