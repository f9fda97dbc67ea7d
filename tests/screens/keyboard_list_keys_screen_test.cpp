// What a double-click on a list does, the keyboard does too: Enter on a row
// of a list that takes no typing, Ctrl+Enter in every grid (also while a
// cell is being typed; in an entry grid Enter stays the walk along the
// line). The voucher window's search runs by keys from start to end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <memory>
#include <set>
#include <string>

#include "app/main/CoreWindows.h"
#include "core/ui/Clock.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/DemoAccounts.h"
#include "customer_accounts/frmVouchers.h"
#include "day_closing/FrmDailyReport.h"
#include "fixtures/ListsIn.h"
#include "floor/FloorRegistration.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "items/ItemsRegistration.h"
#include "purchase_orders/OrdersRegistration.h"
#include "reference/LookupKeys.h"
#include "reports/FrmBillReport.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

using ListShop = EveryWindowScreen;

// Puts the keyboard on the grid's first row (or the line where a new row
// begins) at its first shown column; with `typing`, a cell of it is being
// typed. False when that cannot be.
bool OnARow(ui::DataGrid& g, bool typing) {
    int first = -1;
    for (int c = 0; c < g.Cols() && first < 0; ++c)
        if (g.ColumnVisible(c)) first = c;
    if (first >= 0 && g.Model().rowCount() > 0) g.SetCurrentCell(0, first);
    return EnterGrid(g, typing);
}

// Every grid of every window whose double-click does something: Enter on a
// row does it where the grid takes no typing (and leaves it alone in an
// entry grid, where Enter walks the line), Ctrl+Enter does it everywhere.
TEST(ListKeys, EnterOrCtrlEnterDoesWhatTheDoubleClickDoesInEveryGrid) {
    ListShop shop("list_keys_every_grid");
    std::set<std::string> tried;
    std::string passedBy;
    ForEveryRegisteredWindow(
        shop, passedBy,
        [&](const std::string& name, ui::Window& window, const QPointer<ui::Window>& alive) {
            for (ui::DataGrid* g : window.findChildren<ui::DataGrid*>()) {
                if (!alive) break;
                const std::string grid = name + "." + g->objectName().toStdString();
                if (!g->DblClick) continue;
                ShowPagesOf(*g);
                if (!g->isVisibleTo(&window) || !g->isEnabled() ||
                    !(g->focusPolicy() & Qt::TabFocus)) {
                    passedBy += " " + grid + " (hidden)";
                    continue;
                }
                // The double-click's own work is another test's: here, that the
                // key reaches it.
                auto runs = std::make_shared<int>(0);
                g->DblClick = [runs] { ++*runs; };
                struct Try {
                    const char* how;
                    bool typing;
                    Qt::KeyboardModifiers mods;
                    bool runsIt;
                };
                const Try tries[] = {
                    {"Enter on a row", false, Qt::NoModifier, !g->AllowUpdate()},
                    {"Ctrl+Enter on a row", false, Qt::ControlModifier, true},
                    {"Ctrl+Enter in a cell being typed", true, Qt::ControlModifier, true},
                };
                for (const Try& t : tries) {
                    SCOPED_TRACE(grid + ", " + t.how);
                    if (!alive || !OnARow(*g, t.typing)) continue;
                    *runs = 0;
                    Key(Qt::Key_Return, t.mods);
                    EXPECT_EQ(*runs, t.runsIt ? 1 : 0);
                    if (*runs == 1) tried.insert(grid);
                }
            }
        });
    // The lists a clerk picks rows from, and the voucher grid whose
    // double-click chooses what the search looks for, are among them.
    for (const char* list :
         {"FrmDepartment.GrdDepartment", "frmCategory.GrdCategory", "frmSections.SectionGrid",
          "frmSupplier.SupplierGrid", "frmBranch.GridBranch", "frmUser.UserGrid",
          "frmCustomers.SupplierGrid", "frmVouchers.Grd"})
        EXPECT_TRUE(tried.count(list)) << list << " was not tried; passed by:" << passedBy;
    shop.main.reset();
    Settle();
}

// Enter on a row of the department editor's list takes that department into
// the editor's boxes, as a double-click on it does.
TEST(ListKeys, EnterOnARowOfAnEditorsListTakesIt) {
    ListShop shop("list_keys_department");
    shop.main->ShowShared("FrmDepartment");
    Settle();
    ui::Window* editor = FocusWindow();
    ASSERT_NE(editor, nullptr);
    auto* list = editor->findChild<ui::DataGrid*>("GrdDepartment");
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->Rows(), 2);
    auto* name = dynamic_cast<ui::TextBox*>(editor->Control("Description"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(OnARow(*list, false));
    Key(Qt::Key_Down);
    ASSERT_EQ(list->Row(), 1);
    const std::string second = list->CellText(1, "DepartmentName");
    ASSERT_FALSE(second.empty());
    EXPECT_NE(name->Text(), second);
    Key(Qt::Key_Return);
    EXPECT_EQ(name->Text(), second);
    shop.main.reset();
    Settle();
}

// The voucher search with the keys alone: Ctrl+Enter in a cell chooses what
// to search by, Enter in the Search box runs the search; Ctrl+Enter on a row
// found and Enter again find that one voucher.
TEST(ListKeys, TheVoucherSearchRunsByKeys) {
    ListShop shop("list_keys_vouchers");
    customer_accounts::FillDemoAccounts(*shop.session.MainConnection, ui::Today());
    shop.main->mnuPurchaseSummry_Click();
    Settle();
    auto* w = shop.Child<customer_accounts::frmVouchers>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FocusName(), "Grd");
    auto& g = w->Grd;

    // A narration typed into the new row, then Ctrl+Enter in the cell.
    g.SetCurrentCell(0, g.ColumnAt("Narration"));
    Type("e");
    ASSERT_NE(FocusName(), "SearchV");
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w->SearchH.Text(), "Narration");
    EXPECT_EQ(w->SearchV.Text(), "e");

    // To the Search box by keys, and Enter: the typed row gives way to the
    // vouchers found, after the question.
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(FocusName(), "SearchV");
    shop.prompt.Clear();
    shop.prompt.answers = {ui::Answer::Yes};
    Key(Qt::Key_Return);
    ASSERT_TRUE(fixtures::ListsIn(*w));  // the vouchers found are read off the window's thread
    sql::Recordset expected = shop.session.MainConnection->Execute(
        "select count(*) as n from MultiVouchers where Billno=0 and Narration like '%e%'");
    const int found = static_cast<int>(expected.Number("n"));
    ASSERT_GE(found, 2);
    EXPECT_EQ(shop.prompt.Count(), 1);
    EXPECT_EQ(g.Rows(), found);
    for (int r = 0; r < g.Rows(); ++r)
        EXPECT_NE(QString::fromStdString(g.CellText(r, "Narration")).toLower().indexOf('e'), -1)
            << g.CellText(r, "Narration");

    // Ctrl+Enter on the second voucher's number, then Enter in Search.
    const std::string number = g.CellText(1, "VCode");
    ASSERT_FALSE(number.empty());
    g.setFocus(Qt::OtherFocusReason);
    g.SetCurrentCell(1, g.ColumnAt("VCode"));
    Settle();
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w->SearchH.Text(), "VCode");
    EXPECT_EQ(w->SearchV.Text(), number);
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(FocusName(), "SearchV");
    shop.prompt.Clear();
    Key(Qt::Key_Return);
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(shop.prompt.Count(), 0);
    ASSERT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.CellText(0, "VCode"), number);
    shop.main.reset();
    Settle();
}

}  // namespace
