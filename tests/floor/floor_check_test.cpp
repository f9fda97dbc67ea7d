// The floor check: the shared document check run for the window's own type,
// its lists and captions, the removal of previous versions and the number
// box that names no document.
#include <gtest/gtest.h>

#include "FloorTestShop.h"

namespace {

using floortest::FloorWindowTest;
using reftest::Column;
using Rows_ = std::vector<std::string>;

class FloorCheckTest : public FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        AddItem(100, "basmati RICE", 40, 60, "111");
        AddItem(200, "brown rice", 30, 45, "0");
        AddItem(300, "sugar", 50, 55, "222");
        AddItem(400, "salt", 5, 8, "222");  // shares 300's UAN, not on the document
        AddItem(500, "test", 9, 1);
        AddItem(600, "white FLOUR", 9, 12);  // only on the purchase order of the same number
        // Damage document 7000001: 100 twice, 200 at cost, 300, a "test" line below cost.
        Exec("insert into PoMaster (PoNo, Types, SupplierID, GrnNo) values (7000001, 6, 7, 0)");
        Exec("insert into PoMaster (PoNo, Types, SupplierID, GrnNo) values (7000001, 3, 7, 0)");
        Exec("insert into PoMaster (PoNo, Types, SupplierID, GrnNo) values (7000001, 1, 7, 0)");
        const char* lines[] = {"6, 1, 100, 12, 40, 60", "6, 2, 100, 6, 40, 60",
                               "6, 3, 200, 6, 30, 30",  "6, 4, 300, 2, 50, 55",
                               "6, 5, 500, 1, 9, 1",    "3, 1, 100, 1, 1, 1",
                               "1, 1, 600, 1, 1, 1"};
        for (const char* l : lines)
            Exec(std::string("insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Price, "
                             "FreeQty, Discount) values (7000001, ") +
                 l + ", 0, 0)");
        d = NewWindow(rules::floor::kDamageOnFloor);
        d->PoNo.SetText("7000001");
    }
    std::unique_ptr<floor_transfers::frmFloorSale> d;
};

TEST_F(FloorCheckTest, ListsTheWindowsOwnTypeAndRewritesItsItems) {
    d->cmdCheck_Click();
    EXPECT_EQ(Column(d->PriceGrid, "BarCode"), Rows_{"200"});
    EXPECT_EQ(Column(d->PriceGrid, "Total"), Rows_{"180"});
    EXPECT_EQ(Column(d->DuplicateGrid, "BarCode"), (Rows_{"100", "100"}));
    EXPECT_EQ(Column(d->DuplicateGrid, "R"), (Rows_{"1", "2"}));
    EXPECT_EQ(Column(d->UanDuplicate, "BarCode"), Rows_{"300"});
    EXPECT_EQ(d->PurchaseTab.TabCaption(1), "Bar.2 Uan.1");
    EXPECT_EQ(d->PurchaseTab.TabCaption(3), "Price= 1");
    EXPECT_EQ(d->txtError.Text(), "Bar.2 Uan.1\r\nPrice= 1");
    EXPECT_EQ(One("select Uan from ITEMS where BarCode=200"), "-");
    // The damage document's items in proper case; the order's item untouched.
    EXPECT_EQ(Rows("select Description from ITEMS where BarCode in (100, 200, 600) order by "
                   "BarCode"),
              (Rows_{"Basmati Rice", "Brown Rice", "white FLOUR"}));
    EXPECT_EQ(One("select count(*) from PODetail where Types=3"), "0");
    EXPECT_EQ(One("select count(*) from PoMaster where Types=3"), "0");
    EXPECT_EQ(One("select count(*) from PODetail where Types=1"), "1");
    // Twice in a row: the same lists, nothing more deleted.
    d->cmdCheck_Click();
    EXPECT_EQ(d->txtError.Text(), "Bar.2 Uan.1\r\nPrice= 1");
    EXPECT_EQ(One("select count(*) from PODetail"), "6");
}

TEST_F(FloorCheckTest, ASaleWindowSeesNoneOfTheDamageLines) {
    w->PoNo.SetText("7000001");
    w->cmdCheck_Click();
    EXPECT_EQ(w->PriceGrid.Rows(), 0);
    EXPECT_EQ(w->DuplicateGrid.Rows(), 0);
    EXPECT_EQ(w->PurchaseTab.TabCaption(1), "");
    EXPECT_EQ(w->txtError.Text(), "\r\n");
    EXPECT_EQ(One("select Description from ITEMS where BarCode=100"), "basmati RICE");
}

TEST_F(FloorCheckTest, ANumberBoxWithoutANumberChangesNothing) {
    for (const char* text : {"", "  ", "abc", "0"}) {
        SCOPED_TRACE(text);
        d->PoNo.SetText(text);
        prompt.Clear();
        d->cmdCheck_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.shown[0].text, "No document is chosen.");
        EXPECT_EQ(One("select count(*) from PODetail where Types=3"), "1");
        EXPECT_EQ(One("select Uan from ITEMS where BarCode=200"), "0");
    }
}

}  // namespace
