// An order's lines taken over by a stock document: the sign of every
// document type, the discount percent turned into an amount, the order of
// the lines and the lines that are not taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/RulesShop.h"
#include "rules/DocumentTypes.h"
#include "rules/GrnOrderLines.h"

namespace {

class GrnOrderLinesTest : public rulestest::RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        AddItem(101, "باسمتی چاول 5 kg", 70, 90);
        AddItem(102, "Salt 800 g", 2, 3);
        AddItem(103, "Tea 250 g", 40, 50);
        // Written out of their order; a line of an old version (types 3) and
        // a line whose item is gone are not taken.
        Line(7000012, 1, 3, 103, 6, 1, 7, 45, 50, 5, "'12/11/2012'");
        Line(7000012, 1, 1, 101, 10, 2, 4, 80, 95, 0, "'03/05/2011'");
        Line(7000012, 1, 2, 102, 3, 0, 0, 2.555, 3, 12.5, "null");
        Line(7000012, 3, 4, 101, 99, 0, 0, 1, 1, 0, "null");
        Line(7000012, 1, 5, 999, 5, 0, 0, 1, 1, 0, "null");
        Line(7000013, 1, 1, 102, 8, 0, 0, 2, 3, 0, "null");
    }
    void Line(long long poNo, int types, int r, long long barcode, double qty, double freeQty,
              double wQty, double cost, double price, double discount, const std::string& expiry) {
        db->Execute(
            "insert into PODetail (PoNo, Types, R, BarCode, Qty, FreeQty, wQty, Cost, Price, "
            "Discount, ItemCode, P, Expirey) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '--', "
            "'(12x1+0)+0', " +
                expiry + ")",
            {sql::Value(static_cast<std::int64_t>(poNo)), types, r,
             sql::Value(static_cast<std::int64_t>(barcode)), qty, freeQty, wQty, cost, price,
             discount});
    }
};

TEST_F(GrnOrderLinesTest, EveryDocumentTypeTakesTheLinesWithItsSignAndDiscountAmounts) {
    namespace note = rules::documents::note;
    struct TypeCase {
        int type;
        double sign;
    };
    const TypeCase types[] = {{note::kGoodsReceived, 1},
                              {note::kOpening, 1},
                              {note::kClosing, -1},
                              {note::kShortExcess, 1}};
    // The lines as a goods-received note takes them: barcode, row, qty, free,
    // accepted, warehouse, floor, cost, sale, total, discount, net, expiry.
    struct Expected {
        double barCode, row, qty, freeQty, acceptQty, wQty, fQty, cost, sale, total, discount,
            gTotal;
        QDate expirey;
        std::string description;
    };
    const Expected lines[] = {
        {101, 1, 10, 2, 10, 4, 8, 80, 95, 800, 0, 800, QDate(2011, 3, 5), "باسمتی چاول 5 kg"},
        // 3 x 2.555 is 7.665, to the even 7.66; 12.5 % of it 0.9575, so 0.96.
        {102, 2, 3, 0, 3, 0, 3, 2.555, 3, 7.66, 0.96, 6.7, QDate(), "Salt 800 g"},
        {103, 3, 6, 1, 6, 7, 0, 45, 50, 270, 13.5, 256.5, QDate(2012, 12, 11), "Tea 250 g"},
    };
    for (const TypeCase& t : types) {
        SCOPED_TRACE("type " + std::to_string(t.type));
        EXPECT_EQ(rules::goods_received::QuantitySign(t.type), t.sign);
        const std::vector<rules::goods_received::NoteLineFromOrder> got =
            rules::goods_received::NoteLinesFromOrder(*db, 7000012, t.type);
        ASSERT_EQ(got.size(), std::size(lines));
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            const rules::goods_received::NoteLineFromOrder& g = got[i];
            const Expected& e = lines[i];
            EXPECT_EQ(g.barCode, e.barCode);
            EXPECT_EQ(g.row, e.row);
            EXPECT_EQ(g.description, e.description);
            EXPECT_EQ(g.p, "(12x1+0)+0");
            EXPECT_EQ(g.itemCode, "--");
            EXPECT_DOUBLE_EQ(g.qty, t.sign * e.qty);
            EXPECT_DOUBLE_EQ(g.freeQty, t.sign * e.freeQty);
            EXPECT_DOUBLE_EQ(g.acceptQty, t.sign * e.acceptQty);
            EXPECT_DOUBLE_EQ(g.wQty, t.sign * e.wQty);
            EXPECT_DOUBLE_EQ(g.fQty, t.sign * e.fQty);
            EXPECT_DOUBLE_EQ(g.cost, e.cost);  // prices keep their sign
            EXPECT_DOUBLE_EQ(g.sale, e.sale);
            EXPECT_DOUBLE_EQ(g.total, t.sign * e.total);
            EXPECT_DOUBLE_EQ(g.discount, t.sign * e.discount);
            // the net amount is what the order line is worth, never negated
            EXPECT_DOUBLE_EQ(g.gTotal, e.gTotal);
            EXPECT_EQ(g.expirey, e.expirey);
        }
    }
}

TEST_F(GrnOrderLinesTest, DiscountsBecomeAmountsOfTheLineRoundedHalfToEven) {
    struct Case {
        double qty, cost, percent;
        double total, discount, gTotal;
    };
    const Case cases[] = {
        {4, 25, 0, 100, 0, 100},
        {4, 25, 100, 100, 100, 0},
        {1, 10.25, 10, 10.25, 1.02, 9.23},  // 1.025 goes to the even 1.02
        {1, 10.35, 10, 10.35, 1.04, 9.31},  // 1.035 goes to the even 1.04
        {2, 0.125, 0, 0.25, 0, 0.25},
        {3, 0.125, 0, 0.38, 0, 0.38},  // 0.375 to the even 0.38
        {0, 50, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.qty) + " x " + std::to_string(c.cost) + " less " +
                     std::to_string(c.percent) + "%");
        rules::goods_received::OrderLineToTake line;
        line.qty = c.qty;
        line.cost = c.cost;
        line.discountPercent = c.percent;
        const rules::goods_received::NoteLineFromOrder n =
            rules::goods_received::NoteLineOf(line, rules::documents::note::kGoodsReceived);
        EXPECT_DOUBLE_EQ(n.total, c.total);
        EXPECT_DOUBLE_EQ(n.discount, c.discount);
        EXPECT_DOUBLE_EQ(n.gTotal, c.gTotal);
    }
}

TEST_F(GrnOrderLinesTest, AnOrderWithoutLinesGivesNone) {
    EXPECT_TRUE(rules::goods_received::NoteLinesFromOrder(*db, 7000099,
                                                          rules::documents::note::kGoodsReceived)
                    .empty());
    EXPECT_EQ(
        rules::goods_received::NoteLinesFromOrder(*db, 7000013, rules::documents::note::kOpening)
            .size(),
        1u);
}

}  // namespace
