// Smaller things a keyboard-only clerk meets: F4 presses a grid cell's
// button, the day-closing counter list offers the shop's counters, the
// backup window's Tab reaches Backup before the restore boxes, the opening
// focus shows its ring, the Margin box follows a corrected cost, and a save
// says everything in one box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStyleOption>
#include <string>

#include "app/main/CoreWindows.h"
#include "app/startup/frmBackup.h"
#include "core/sql/Quote.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/frmVouchers.h"
#include "day_closing/FrmDailyReport.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

struct DetailShop : DemoScreen {
    explicit DetailShop(const std::string& name)
        : DemoScreen(name, {core::RegisterCoreWindows, core::startup::RegisterBackupWindow,
                            reference::RegisterWindows, items::RegisterWindows,
                            purchase_orders::RegisterWindows, floor_transfers::RegisterWindows,
                            day_closing::RegisterWindows, customer_accounts::RegisterWindows}) {
        ActivateMain(*main);
    }
    std::string FirstBarcode() const {
        sql::Recordset item = session.MainConnection->Execute(
            "select BarCode from ITEMS where BarCode > 100 order by BarCode");
        return item.Eof() ? std::string() : sql::FormatNumber(item.Number("BarCode"));
    }
};

// F4 in the Bar Code cell of the order and floor grids asks the item
// picker for the line, as the cell's "..." button does.
TEST(KeyboardDetails, F4InTheBarCodeCellOpensTheItemPicker) {
    DetailShop shop("kb_f4_cell");
    for (const char* menuItem : {"mnuPurchaseOrder", "mnuPurchaseSaleFloor"}) {
        SCOPED_TRACE(menuItem);
        ChooseMenuItem(*shop.main, menuItem);
        ui::Window* w = nullptr;
        for (QWidget* x : shop.main->ChildWindows())
            if (x->isVisible() && x->findChild<ui::DataGrid*>("GrdDetails"))
                w = dynamic_cast<ui::Window*>(x);
        ASSERT_NE(w, nullptr);
        AccessKey(Qt::Key_N);
        auto* g = w->findChild<ui::DataGrid*>("GrdDetails");
        g->setFocus();
        g->SetCurrentCell(0, g->ColumnAt("BarCode"));
        shop.session.ItemPickerMode = 0;
        Key(Qt::Key_F4);
        EXPECT_EQ(shop.session.ItemPickerMode, 2);
        EXPECT_NE(shop.Child<items::frmItemManager>(), nullptr);
        shop.session.ItemPickerMode = 0;
        shop.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
        for (QWidget* x : shop.main->ChildWindows())
            if (auto* open = dynamic_cast<ui::Window*>(x)) open->Unload();
        Settle();
    }
    shop.main.reset();
    Settle();
}

TEST(KeyboardDetails, TheCounterListOffersTheShopsCounters) {
    DetailShop shop("kb_counters");
    shop.settings.Set("Counters/List", "130");
    ChooseMenuItem(*shop.main, "mnuDepartmentWiseSale");
    auto* w = shop.Child<day_closing::FrmDailyReport>();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> rows;
    for (int r = 0; r < w->CounterList->Rows(); ++r)
        rows.push_back(w->CounterList->CellText(r, "CounterID") + " " +
                       w->CounterList->CellText(r, "CounterName"));
    EXPECT_EQ(rows, (std::vector<std::string>{"130 All counters", "1 Counter 1", "3 Counter 3",
                                              "0 Server"}));
    // At load the list's text is empty; F4, Down to a counter and Enter
    // choose it.
    EXPECT_EQ(w->CounterListText(), "");
    w->CounterList->setFocus();
    Settle();
    Key(Qt::Key_F4);
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(w->CounterListText(), "1");
    shop.main.reset();
    Settle();
}

TEST(KeyboardDetails, TabReachesBackupBeforeTheRestoreBoxes) {
    DetailShop shop("kb_backup");
    QWidget* opened = shop.main->ShowShared("frmBackup");
    ASSERT_NE(opened, nullptr);
    auto* w = dynamic_cast<core::startup::frmBackup*>(opened);
    ASSERT_NE(w, nullptr);
    w->txtDatabase->setFocus();
    Settle();
    std::vector<std::string> walk{FocusName()};
    for (int i = 0; i < 7; ++i) {
        Key(Qt::Key_Tab);
        walk.push_back(FocusName());
    }
    EXPECT_EQ(walk,
              (std::vector<std::string>{"txtDatabase", "txtDate", "txtBackUpPath", "btnBackup",
                                        "txtRestore", "txtRestorePath", "btnRestore", "BtnClose"}));
    shop.main.reset();
    Settle();
}

// The item window opens on New with the button's focus ring drawn, as after
// a Tab, so that the clerk sees where Enter and Space go.
TEST(KeyboardDetails, TheItemWindowOpensOnNewWithItsFocusRing) {
    DetailShop shop("kb_ring");
    ChooseMenuItem(*shop.main, "mnuItemManager");
    auto* w = shop.Child<items::frmItemManager>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FocusName(), "btnNew");
    QStyleOptionButton o;
    o.initFrom(&w->btnNew);
    EXPECT_TRUE(o.state & QStyle::State_HasFocus);
    EXPECT_TRUE(o.state & QStyle::State_KeyboardFocusChange) << "no focus ring is drawn";
    shop.main.reset();
    Settle();
}

// A cost the save refused, corrected: the Margin box shows the price less
// the corrected cost, not a figure of the refused one.
TEST(KeyboardDetails, TheMarginFollowsACorrectedCost) {
    DetailShop shop("kb_margin");
    ChooseMenuItem(*shop.main, "mnuItemManager");
    auto* w = shop.Child<items::frmItemManager>();
    ASSERT_NE(w, nullptr);
    AccessKey(Qt::Key_N);
    w->Price.setFocus();
    w->Price.selectAll();
    Type("120");
    w->Cost.setFocus();
    w->Cost.selectAll();
    Type("1,00");
    shop.prompt.Clear();
    AccessKey(Qt::Key_S);
    ASSERT_GE(shop.prompt.Count(), 1);
    // Corrected in the box the refusal pointed at.
    w->Cost.setFocus();
    w->Cost.selectAll();
    Type("100");
    EXPECT_EQ(w->Cost.Text(), "100");
    EXPECT_EQ(w->MarkPrice.Text(), "20");
    shop.main.reset();
    Settle();
}

// An order saved with a line whose pack size was left empty: one box says
// the save and the note, in the shop's words.
TEST(KeyboardDetails, TheSaveAndItsNotesComeInOneBox) {
    DetailShop shop("kb_one_box");
    const std::string barcode = shop.FirstBarcode();
    ASSERT_FALSE(barcode.empty());
    ChooseMenuItem(*shop.main, "mnuPurchaseOrder");
    auto* w = shop.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    AccessKey(Qt::Key_N);
    Key(Qt::Key_F4);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    ASSERT_EQ(FocusName(), "GrdDetails");
    Type(QString::fromStdString(barcode));
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Type("3");
    Key(Qt::Key_Return);
    w->GrdDetails.SetCellText(0, "Packing", "");
    shop.prompt.Clear();
    AccessKey(Qt::Key_S);
    ASSERT_EQ(shop.prompt.Count(), 1);
    const std::string said = shop.prompt.Last().text;
    EXPECT_EQ(said.rfind("Record is saved\n\n", 0), 0u) << said;
    EXPECT_NE(said.find("Line(s) 1 left the pack size, cost or price empty"), std::string::npos)
        << said;
    shop.main.reset();
    Settle();
}

// An amount typed into a voucher row shows whole in its column, not "3...".
TEST(KeyboardDetails, ATypedVoucherAmountShowsWhole) {
    DetailShop shop("kb_voucher_width");
    ChooseMenuItem(*shop.main, "mnuPurchaseSummry");
    auto* w = shop.Child<customer_accounts::frmVouchers>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FocusName(), "Grd");
    auto& g = w->Grd;
    const int amount = g.ColumnAt("Amount");
    g.SetCurrentCell(0, amount);
    Type("3500000");
    Key(Qt::Key_Tab);
    ASSERT_EQ(g.CellText(0, amount), "3500000");
    EXPECT_GE(g.columnWidth(amount), g.fontMetrics().horizontalAdvance("3500000"));
    shop.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
    shop.main.reset();
    Settle();
}

}  // namespace
