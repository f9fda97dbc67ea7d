// The goods-received window: its modes, header and numbering.
#include <gtest/gtest.h>

#include "goods_received/GrnTestShop.h"

namespace {

using grntest::GrnWindowTest;

TEST_F(GrnWindowTest, TheEntryGridHasItsNineteenColumnsInOrder) {
    auto w = NewWindow(goods_received::kGoodsReceived);
    const auto& g = w->GrdDetails;
    ASSERT_EQ(g.Cols(), 19);
    EXPECT_EQ(g.ColumnName(goods_received::colAcceptQty), "AcceptQty");
    EXPECT_EQ(g.ColumnName(goods_received::colExpirey), "Expirey");
    EXPECT_EQ(g.ColumnName(goods_received::colRow), "Row");
    EXPECT_FALSE(g.ColumnVisible(goods_received::colRejectQty));
    EXPECT_FALSE(g.ColumnVisible(goods_received::colDiscount));
    EXPECT_FALSE(g.ColumnVisible(goods_received::colItemCode));
}

}  // namespace
