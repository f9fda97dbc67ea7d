// The purchase-order window driven by the keyboard alone: New, the supplier,
// the header's Enter walk to the entry grid on its barcode column (never on
// the row number), and the first line typed into the grid.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>

#include "core/sql/Quote.h"
#include "items/ItemsRegistration.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

TEST(KeyboardOrderScreen, TheHeaderWalkReachesTheGridAndTheFirstLineIsTyped) {
    DemoScreen screen("kb_order", {reference::RegisterWindows, items::RegisterWindows,
                                   purchase_orders::RegisterWindows});
    ActivateMain(*screen.main);
    // The first item above barcode 100, in barcode order, is the one typed into the grid; the test
    // stops here if the demo data holds none.
    sql::Recordset item = screen.session.MainConnection->Execute(
        "select BarCode from ITEMS where BarCode > 100 order by BarCode");
    ASSERT_FALSE(item.Eof());
    const std::string barcode = sql::FormatNumber(item.Number("BarCode"));
    ChooseMenuItem(*screen.main, "mnuPurchaseOrder");
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    auto& g = w->GrdDetails;
    // Col() below zero means the grid has no current column, so "(none)" is reported instead of
    // asking ColumnName for a negative index.
    auto column = [&g] { return g.Col() >= 0 ? g.ColumnName(g.Col()) : std::string("(none)"); };
    struct Step {
        const char* keys;
        std::function<void()> press;
        const char* focus;
        // The grid checks run only when this is set, so header steps leave it null.
        const char* gridColumn;  // the grid's current column when it holds the focus
    };
    // Each step starts where the one before left the keyboard, so the order matters: the third
    // Enter only reaches the grid's BarCode column because New, the supplier, PoNo and PoDate came
    // first.
    const Step steps[] = {
        {"(the window opens)", [] {}, "SupplierID", nullptr},
        {"Alt+N: New", [] { AccessKey(Qt::Key_N); }, "SupplierID", nullptr},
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
        {"barcode, Enter",
         [&] {
             // The barcode goes into the grid cell the walk left current, which the step before
             // checked is BarCode.
             Type(QString::fromStdString(barcode));
             Key(Qt::Key_Return);
         },
         "GrdDetails", "Packing"},
        {"Enter", [] { Key(Qt::Key_Return); }, "GrdDetails", "Ctn"},
        {"3 cartons, Enter",
         [] {
             Type("3");
             Key(Qt::Key_Return);
         },
         "GrdDetails", "Unit"},
    };
    // SCOPED_TRACE puts the step's keys on any failure, so a wrong focus names the step that
    // caused it.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        s.press();
        EXPECT_EQ(FocusName(), s.focus);
        if (s.gridColumn) {
            // Every grid step stays on the first line and moves only across its columns.
            EXPECT_EQ(g.Row(), 0);
            EXPECT_EQ(column(), s.gridColumn);
        }
    }
    EXPECT_FALSE(w->SupplierID.Text().empty());
    EXPECT_FALSE(w->PoNo.Text().empty());
    ASSERT_GE(g.Rows(), 1);
    EXPECT_EQ(g.CellText(0, "BarCode"), barcode);
    // The typed barcode must be in BarCode alone and not also in the R column.
    EXPECT_NE(g.CellText(0, "R"), barcode);
    // Alt+S saves the order: its header and its one line are in the books.
    const std::string number = w->PoNo.Text();
    const std::string supplier = w->SupplierID.Text();
    // Clearing first lets the count below show that Alt+S showed exactly one message.
    screen.prompt.Clear();
    AccessKey(Qt::Key_S);
    ASSERT_EQ(screen.prompt.Count(), 1);
    EXPECT_EQ(screen.prompt.Last().text, "Record is saved");
    // Detail rows must match the master on both PoNo and Types, so lines with the same number but
    // another Types are not counted.
    sql::Recordset saved = screen.session.MainConnection->Execute(
        "select m.SupplierID, d.BarCode, d.Ctn from PoMaster m join PODetail d on d.PoNo = "
        "m.PoNo and d.Types = m.Types where m.Types = 1 and m.PoNo = " +
        sql::NumberLiteral(ui::NumberOf(number)));
    ASSERT_FALSE(saved.Eof()) << "order " << number << " of " << supplier << " not saved";
    EXPECT_EQ(sql::FormatNumber(saved.Number("BarCode")), barcode);
    EXPECT_EQ(saved.Number("Ctn"), 3);
    // With one matching row, MoveNext reaches the end; any further row means more lines were saved
    // than typed.
    saved.MoveNext();
    EXPECT_TRUE(saved.Eof()) << "one line typed, more saved";
    SaveShot(*screen.main, "order_window_keys.png");
    // The main window is released, then Settle runs the events its closing leaves.
    screen.main.reset();
    Settle();
}

// Tab walks the header the same way and leaves the date box whole, straight
// to the grid, past the check box, the list buttons and the tabs.
TEST(KeyboardOrderScreen, TabAfterTheDateReachesTheGrid) {
    DemoScreen screen("kb_order_tab", {reference::RegisterWindows, items::RegisterWindows,
                                       purchase_orders::RegisterWindows});
    ActivateMain(*screen.main);
    ChooseMenuItem(*screen.main, "mnuPurchaseOrder");
    ASSERT_NE(screen.Child<purchase_orders::frmPurchaseOrder>(), nullptr);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* focus;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, "PoNo"},
        {Qt::Key_Tab, Qt::NoModifier, "PoDate"},
        {Qt::Key_Tab, Qt::NoModifier, "GrdDetails"},
    };
    // The window opens with the keyboard on SupplierID, and each Tab below must move exactly one
    // box.
    EXPECT_EQ(FocusName(), "SupplierID");
    for (const auto& s : steps) {
        Key(s.key, s.mods);
        EXPECT_EQ(FocusName(), s.focus);
    }
    screen.main.reset();
    Settle();
}

}  // namespace
