// The item picker: what a double-click in the item list writes into the
// asking window's entry line, and that only the window that asked, while it
// is open, ever receives the item.

#include <gtest/gtest.h>

#include <memory>

#include "ItemTestShop.h"
#include "core/ItemPicker.h"
#include "core/SessionWindow.h"
#include "core/ui/DataGrid.h"
#include "items/ItemPicker.h"

namespace {

using itemtest::ItemWindowTest;

// A stand-in for the order and floor windows: an entry grid GrdDetails with
// the picker's columns and one more that the picker must not touch.
class StandInWindow : public core::SessionWindow, public core::ItemPickerClient {
  public:
    StandInWindow(core::Session& s, const std::string& caption) : core::SessionWindow(s) {
        SetCaption(caption);
        GrdDetails.SetColumns({"Sr", "BarCode", "Description", "ItemCode", "OldCost", "Cost",
                               "Total", "Sale", "OldSale", "Margins", "Margin", "Qty", "Packing"});
        GrdDetails.AddRow({"1", "", "", "", "", "0", "", "", "", "", "", "", "12"});
        GrdDetails.SetCurrentCell(0, 1);
    }
    ui::DataGrid& ItemPickerGrid() override { return GrdDetails; }
    // The cell action of GrdDetails in the BarCode column.
    void GrdDetails_CellAction() {
        if (GrdDetails.Col() == 1) core::AskForItem(Session(), *this, *this);
    }
    std::string Line() const {
        std::string s;
        for (int c = 1; c < GrdDetails.Cols(); ++c) s += GrdDetails.CellText(0, c) + "|";
        return s;
    }
    ui::DataGrid GrdDetails{this, "GrdDetails"};
};

// The cell values of a line before and after a pick, as the table of the
// picker's steps gives them.
struct PickCase {
    const char* name;
    double itemCost, itemPrice;
    const char* cost;    // the line's Cost cell before
    const char* qty;     // the line's Qty cell before
    const char* margin;  // the line's Margin cell before
    const char* expected;
};

TEST(ItemPickerSteps, WritesTheLineByTheTable) {
    const PickCase cases[] = {
        {"a line with its own cost keeps it", 11, 14.5, "12.5", "10", "",
         "77|Tea|--|11|12.5|125|14|14|3.5|31.82|10|12|"},
        {"an empty line takes the item's cost and a quantity of 1", 20, 25, "0", "", "",
         "77|Tea|--|20|20|0|25|25|5|25|1|12|"},
        {"a blank cost counts as 0", 20, 25, "", "0", "", "77|Tea|--|20|20|0|25|25|5|25|1|12|"},
        {"an item without cost keeps the line's margin", 0, 7.255, "0", "2", "9",
         "77|Tea|--|0|0|0|7|7|7.26|9|2|12|"},
        {"a price half way rounds to the even whole number", 10, 98.5, "0", "3", "",
         "77|Tea|--|10|10|30|98|98|88.5|885|3|12|"},
        {"and upwards when that is even", 10, 99.5, "0", "1", "",
         "77|Tea|--|10|10|10|100|100|89.5|895|1|12|"},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DataGrid g;
        g.SetColumns({"BarCode", "Description", "ItemCode", "OldCost", "Cost", "Total", "Sale",
                      "OldSale", "Margins", "Margin", "Qty", "Packing"});
        g.AddRow({"", "", "", "", c.cost, "", "", "", "", c.margin, c.qty, "12"});
        g.SetCurrentCell(0, 0);
        items::WritePickedItem(g, {"77", "Tea", "--", c.itemCost, c.itemPrice});
        std::string line;
        for (int col = 0; col < g.Cols(); ++col) line += g.CellText(0, col) + "|";
        EXPECT_EQ(line, c.expected);
    }
}

TEST(ItemPickerSteps, AGridWithoutTheMarginColumnsStillGetsTheItem) {
    ui::DataGrid g;
    g.SetColumns({"BarCode", "Description", "ItemCode", "OldCost", "Cost", "Total", "Sale",
                  "OldSale", "Qty"});
    g.AddRow({"", "", "", "", "0", "", "", "", ""});
    g.SetCurrentCell(0, 0);
    items::WritePickedItem(g, {"5", "Salt", "--", 2, 3});
    EXPECT_EQ(g.CellText(0, "BarCode"), "5");
    EXPECT_EQ(g.CellText(0, "Qty"), "1");
}

class ItemPickerTest : public ItemWindowTest {
  protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        AddItem(101, "Basmati rice", 20, 25);
        AddItem(102, "Brown rice", 11, 14.5);
        w->Show();
        w->ShowItems("Select * from ItemView Order by BARCODE");
    }
    // The operator double-clicks the list's row of that barcode.
    void DoubleClick(const std::string& barcode) {
        ASSERT_TRUE(reftest::GoToRow(w->ItemGrid, "BARCODE", barcode));
        w->ItemGrid_DblClick();
    }
    static constexpr const char* kUntouched = "||||0|||||||12|";
};

TEST_F(ItemPickerTest, OnlyTheAskingWindowOfTwoWithTheSameCaptionReceivesTheItem) {
    // A sale and a damage floor window whose counters agree share a caption.
    StandInWindow sale(session, "Sale To Floor 2"), damage(session, "Sale To Floor 2");
    sale.Load();
    damage.Load();
    damage.GrdDetails_CellAction();
    EXPECT_EQ(session.ItemPickerMode, 2);
    EXPECT_EQ(session.ItemPickerCaller, "Sale To Floor 2");
    DoubleClick("101");
    EXPECT_EQ(damage.Line(), "101|Basmati rice|--|20|20|0|25|25|5|25|1|12|");
    EXPECT_EQ(sale.Line(), kUntouched);
    EXPECT_EQ(session.ItemPickerMode, 0);
    // Unloaded, so that its next showing starts as freshly loaded.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->IsLoaded());

    // After the pick a double-click does nothing until a window asks again.
    w->Show();
    w->ShowItems("Select * from ItemView Order by BARCODE");
    DoubleClick("102");
    EXPECT_EQ(damage.Line(), "101|Basmati rice|--|20|20|0|25|25|5|25|1|12|");
    EXPECT_EQ(sale.Line(), kUntouched);
    EXPECT_TRUE(w->isVisible());
}

// The item window shown again after a pick, from the menu or by another
// picker, is the freshly loaded one: no item of before, whatever the
// database holds now.
TEST_F(ItemPickerTest, AWindowShownAgainAfterAPickStartsAfresh) {
    StandInWindow order(session, "Purchase Order Information 1");
    order.Load();
    w->btnNew_Click();
    ASSERT_TRUE(Load(101));
    ASSERT_EQ(w->NetCost.Text(), "20");
    order.GrdDetails_CellAction();
    DoubleClick("101");
    Exec("update ITEMS set NetCost=18.75 where BARCODE=101");
    w->Show();
    EXPECT_EQ(w->BarCode.Text(), "");
    EXPECT_EQ(w->Description.Text(), "");
    EXPECT_EQ(w->NetCost.Text(), "");
    EXPECT_EQ(w->ItemGrid.Rows(), 0);
    EXPECT_FALSE(w->EditorEnabled());
    ASSERT_TRUE(Load(101));
    EXPECT_EQ(w->NetCost.Text(), "18.75");
}

TEST_F(ItemPickerTest, TheLatestRequestWins) {
    StandInWindow first(session, "Purchase Order Information 1"),
        second(session, "Purchase Order Information 3");
    first.Load();
    second.Load();
    first.GrdDetails_CellAction();
    second.GrdDetails_CellAction();
    DoubleClick("102");
    EXPECT_EQ(first.Line(), kUntouched);
    EXPECT_EQ(second.Line(), "102|Brown rice|--|11|11|0|14|14|3.5|31.82|1|12|");
}

TEST_F(ItemPickerTest, ARequestOfAClosedWindowIsDroppedNotGivenToItsNamesake) {
    auto asking = std::make_unique<StandInWindow>(session, "Sale To Floor 1");
    StandInWindow namesake(session, "Sale To Floor 1");
    asking->Load();
    namesake.Load();
    asking->GrdDetails_CellAction();
    asking->Unload();
    DoubleClick("101");
    EXPECT_EQ(namesake.Line(), kUntouched);
    EXPECT_TRUE(w->isVisible());
    // Deleted as well as unloaded: still nothing.
    asking.reset();
    DoubleClick("101");
    EXPECT_EQ(namesake.Line(), kUntouched);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ItemPickerTest, WithoutARequestADoubleClickChangesNothing) {
    StandInWindow order(session, "Purchase Order Information 1");
    order.Load();
    order.GrdDetails.SetCurrentCell(0, 2);  // not the BarCode column
    order.GrdDetails_CellAction();
    DoubleClick("101");
    EXPECT_EQ(order.Line(), kUntouched);
    EXPECT_EQ(session.ItemPickerMode, 0);
    EXPECT_TRUE(w->isVisible());
}

}  // namespace
