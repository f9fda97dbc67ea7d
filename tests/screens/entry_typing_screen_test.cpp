// The order and floor windows on the demo shop with one line typed with the
// keyboard alone and the next with the mouse (a click on its barcode cell, a
// double click on its units), as the operator does; with
// BACKOFFICE_SCREENSHOTS set, written there as pictures to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>

#include "fixtures/GridOperator.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "items/ItemsRegistration.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

// Two demo items' barcodes.
std::pair<std::string, std::string> TwoDemoBarcodes(DemoScreen& screen) {
    sql::Recordset items = screen.session.MainConnection->Execute(
        "select BarCode from ITEMS where BarCode > 100 order by BarCode");
    std::pair<std::string, std::string> codes;
    if (items.Eof()) return codes;
    codes.first = sql::FormatNumber(items.Number("BarCode"));
    items.MoveNext();
    if (!items.Eof()) codes.second = sql::FormatNumber(items.Number("BarCode"));
    return codes;
}

// Tab until the entry grid holds the focus; false when it never does.
bool TabToTheGrid(ui::DataGrid& g) {
    for (int i = 0; i < 20 && FocusName() != g.objectName().toStdString(); ++i) Key(Qt::Key_Tab);
    return FocusName() == g.objectName().toStdString();
}

// The second line typed with the mouse: its barcode cell clicked, the code,
// Enter; its units double-clicked, the count, Enter.
void TypeLineWithTheMouse(ui::DataGrid& g, int row, const std::string& code, const char* units) {
    fixtures::ClickCell(g, row, "BarCode");
    fixtures::TypeKeys(g, code);
    fixtures::PressKey(g, Qt::Key_Return);
    fixtures::DoubleClickCell(g, row, "Unit");
    fixtures::TypeKeys(g, units);
    fixtures::PressKey(g, Qt::Key_Return);
}

TEST(EntryTypingScreen, AnOrderLineByKeysAndOneByTheMouse) {
    DemoScreen screen("typing_order", {reference::RegisterWindows, items::RegisterWindows,
                                       purchase_orders::RegisterWindows});
    ActivateMain(*screen.main);
    const auto [first, second] = TwoDemoBarcodes(screen);
    ASSERT_FALSE(second.empty());
    ChooseMenuItem(*screen.main, "mnuPurchaseOrder");
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    auto& g = w->GrdDetails;
    // The keyboard: a supplier, Enter through the header to the grid, the
    // barcode, Enter to the pack, Enter to the cartons, 2, Enter to the units,
    // 3, Enter to the total, Enter to the next line.
    AccessKey(Qt::Key_N);
    Key(Qt::Key_F4);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Return);
    ASSERT_EQ(FocusName(), "GrdDetails");
    Type(QString::fromStdString(first));
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Type("2");
    Key(Qt::Key_Return);
    Type("3");
    Key(Qt::Key_Return);
    EXPECT_EQ(g.ColumnName(g.Col()), "Total");
    Key(Qt::Key_Return);
    EXPECT_EQ(g.Row(), 1);
    TypeLineWithTheMouse(g, 1, second, "4");
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);
    EXPECT_EQ(g.CellText(0, "BarCode"), first);
    EXPECT_EQ(g.CellText(0, "Ctn"), "2");
    EXPECT_EQ(g.CellText(0, "Unit"), "3");
    EXPECT_EQ(g.CellText(1, "BarCode"), second);
    EXPECT_EQ(g.CellText(1, "Unit"), "4");
    for (int r = 0; r < 2; ++r) EXPECT_FALSE(g.CellText(r, "Description").empty()) << r;
    // The pack times the cartons and the units, the line's quantity.
    EXPECT_EQ(g.CellNumber(0, "Qty"), g.CellNumber(0, "Packing") * 2 + 3);
    SaveShot(*screen.main, "order_keys_and_mouse.png");
    w->chkAuto.SetValue(0);
    screen.prompt.answers = {ui::Answer::Yes};
    screen.main.reset();
    Settle();
}

TEST(EntryTypingScreen, AFloorLineByKeysAndOneByTheMouse) {
    DemoScreen screen("typing_floor", {reference::RegisterWindows, items::RegisterWindows,
                                       floor_transfers::RegisterWindows});
    ActivateMain(*screen.main);
    const auto [first, second] = TwoDemoBarcodes(screen);
    ASSERT_FALSE(second.empty());
    ChooseMenuItem(*screen.main, "mnuPurchaseSaleFloor");
    auto* w = screen.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(w, nullptr);
    auto& g = w->GrdDetails;
    // The keyboard: New, a supplier, Tab to the grid, Enter from the row
    // number to the barcode, the barcode, Enter to the units, 3, Enter to the
    // bar code count, Enter to the next line.
    AccessKey(Qt::Key_N);
    Key(Qt::Key_F4);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_TRUE(TabToTheGrid(g)) << FocusName();
    ASSERT_EQ(g.Row(), 0);
    ASSERT_EQ(g.ColumnName(g.Col()), "R");
    Key(Qt::Key_Return);
    ASSERT_EQ(g.ColumnName(g.Col()), "BarCode");
    Type(QString::fromStdString(first));
    Key(Qt::Key_Return);
    EXPECT_EQ(g.ColumnName(g.Col()), "Unit");
    Type("3");
    Key(Qt::Key_Return);
    EXPECT_EQ(g.ColumnName(g.Col()), "BarQty");
    Key(Qt::Key_Return);
    EXPECT_EQ(g.Row(), 1);
    TypeLineWithTheMouse(g, 1, second, "4");
    Settle();
    EXPECT_EQ(screen.prompt.Count(), 0);
    EXPECT_EQ(g.CellText(0, "BarCode"), first);
    EXPECT_EQ(g.CellText(0, "Unit"), "3");
    EXPECT_EQ(g.CellText(1, "BarCode"), second);
    EXPECT_EQ(g.CellText(1, "Unit"), "4");
    for (int r = 0; r < 2; ++r) EXPECT_FALSE(g.CellText(r, "Description").empty()) << r;
    SaveShot(*screen.main, "floor_keys_and_mouse.png");
    screen.prompt.answers = {ui::Answer::Yes};
    screen.main.reset();
    Settle();
}

}  // namespace
