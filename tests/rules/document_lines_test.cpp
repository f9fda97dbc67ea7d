// The line rules that the order and floor saves share, called directly: the
// arithmetic of a line, the refusal of a cost change, and the writing of the
// lines with their item changes.
#include <gtest/gtest.h>

#include <QDate>
#include <stdexcept>

#include "core/sql/Connection.h"
#include "fixtures/RulesShop.h"
#include "rules/DocumentLines.h"

namespace {

using rulestest::RulesShop;

// The cases expect packing times cartons plus units: 12x2+3 gives 27, 24x1+0 gives 24 and
// 1.5x2+0.5 gives 3.5. A packing of 0 drops the cartons, so 5 cartons and 4 units give just 4, and
// an empty line gives 0.
TEST(LineArithmetic, QuantityIsCartonsOfThePackPlusUnits) {
    struct Case {
        double packing, ctn, unit, qty;
    } cases[] = {{12, 2, 3, 27}, {0, 5, 4, 4}, {6, 0, 0, 0}, {24, 1, 0, 24}, {1.5, 2, 0.5, 3.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(rules::documents::LineQty(c.packing, c.ctn, c.unit), c.qty)
            << c.packing << "x" << c.ctn << "+" << c.unit;
}

TEST(LineArithmetic, TotalIsQuantityTimesCostLessTheDiscountToCentsHalvesToEven) {
    struct Case {
        double qty, cost, discount, total;
    } cases[] = {
        {10, 2.5, 0, 25},      {4, 10, 12.5, 35},  {1, 0.125, 0, 0.12},  // half to the even cent
        {3, 0.125, 0, 0.38},   {2, 7, 100, 0},     {0, 9.99, 10, 0},
        {-2, 3.333, 0, -6.67}, {7, 1.1, 10, 6.93},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(rules::documents::LineTotal(c.qty, c.cost, c.discount), c.total)
            << c.qty << " x " << c.cost << " less " << c.discount << "%";
}

// The amount is price less cost and the percent is that amount over the cost, to two decimals. For
// example, 1 over 3 gives -2 and -66.67. A zero cost gives a percent of 0 instead of a division,
// so 10 over 0 gives 10 and 0.
TEST(LineArithmetic, MarginIsPriceLessCostAndItsPercentOfTheCost) {
    struct Case {
        double price, cost, amount, percent;
    } cases[] = {{12, 10, 2, 20}, {10, 0, 10, 0}, {9, 12, -3, -25}, {1, 3, -2, -66.67}};
    for (const auto& c : cases) {
        const rules::documents::ItemMargin m = rules::documents::MarginOf(c.price, c.cost);
        EXPECT_DOUBLE_EQ(m.amount, c.amount) << c.price << " over " << c.cost;
        EXPECT_DOUBLE_EQ(m.percent, c.percent) << c.price << " over " << c.cost;
    }
}

// Builds a line whose r is one more than its position, so position 0 is written as R 1. It has a
// pack of "6" with one carton and no expiry. The P text "(6x1+0)+0" that the save test expects
// matches these fields.
rules::documents::DocumentLine Line(int position, long long barcode, double qty, double cost,
                                    double sale, int change) {
    rules::documents::DocumentLine l;
    l.position = position;
    l.barcode = barcode;
    l.r = position + 1;
    l.expiry = rules::documents::NoExpiryDate();
    l.packing = "6";
    l.ctn = 1;
    l.qty = qty;
    l.cost = cost;
    l.sale = sale;
    l.change = change;
    return l;
}

TEST(CostChangeRefusal, OnlyAnAdministratorChangesCosts) {
    const std::vector<rules::documents::DocumentLine> lines = {
        Line(0, 1, 1, 1, 1, rules::documents::kChangePrice),
        Line(1, 2, 1, 1, 1, rules::documents::kChangeCost), Line(2, 3, 1, 1, 1, 0),
        Line(3, 4, 1, 1, 1, rules::documents::kChangeBoth)};
    EXPECT_EQ(rules::documents::CostChangeRefusal(lines, true, "order"), "");
    const std::string refused = rules::documents::CostChangeRefusal(lines, false, "order");
    EXPECT_NE(refused.find("lines 2, 4 "), std::string::npos) << refused;
    EXPECT_NE(refused.find("save this order."), std::string::npos) << refused;
    // With only the price change and the unchanged line left, even a non-administrator gets an
    // empty refusal.
    EXPECT_EQ(rules::documents::CostChangeRefusal({lines[0], lines[2]}, false, "order"), "");
}

class SaveLinesTest : public RulesShop {};

TEST_F(SaveLinesTest, LinesAreWrittenAndTheirChangesReachTheItems) {
    AddItem(1001, "Rice 5kg", 10, 12);
    AddItem(1002, "Rice 1kg", 2, 3);
    const std::vector<rules::documents::DocumentLine> lines = {
        Line(0, 1001, 6, 11, 13, rules::documents::kChangeBoth),
        Line(1, 1002, 2, 2, 4, rules::documents::kChangePrice),
        Line(2, 999, 1, 1, 1, rules::documents::kChangePrice)};  // no such item
    rules::documents::SaveNotes notes;
    // The item changes are dated by the first argument: Items get ItemDate 3/4. The document lines
    // get the separate date: PoDate is 2/5.
    rules::documents::SaveDocumentLines(*db, lines, {QDate(2026, 3, 4), "Manager", true},
                                        QDate(2026, 2, 5), 4000001, 1, notes);
    EXPECT_EQ(Rows("select PoNo, Types, BarCode, Qty, Cost, Price, P, R, MONTH(PoDate), "
                   "DAY(PoDate) from PODetail order by R"),
              (std::vector<std::string>{"4000001|1|1001|6|11|13|(6x1+0)+0|1|2|5",
                                        "4000001|1|1002|2|2|4|(6x1+0)+0|2|2|5",
                                        "4000001|1|999|1|1|1|(6x1+0)+0|3|2|5"}));
    // The price change writes the price only, the both change cost and price.
    EXPECT_EQ(Rows("select BarCode, Cost, Price, Packing, Row, MONTH(ItemDate), DAY(ItemDate) "
                   "from Items order by BarCode"),
              (std::vector<std::string>{"1001|11|13|6|1|3|4", "1002|2|4|6|2|3|4"}));
    // Each changed item leaves a ChangeRate row holding its new and old cost and price. Item 1002
    // changed its price only, so its old cost 2 equals its new one.
    EXPECT_EQ(
        Rows("select BarCode, Name, userid, Cost, Price, oldCost, OldPrice from ChangeRate "
             "order by BarCode"),
        (std::vector<std::string>{"1001|Bill|Manager|11|13|10|12", "1002|Bill|Manager|2|4|2|3"}));
    // Barcode 999 is still written to PODetail, but it gets no Items or ChangeRate row and is only
    // noted.
    EXPECT_EQ(notes.noItem, std::vector<std::string>{"999"});
    EXPECT_EQ(rules::documents::SaveNotesText(notes),
              "Not in the item list, so no price was changed for barcode(s) 999.");
}

// The clerk is not an administrator, so the cost-change line throws. The Transaction then leaves
// scope without a commit, and the checks after it expect no lines, no change rows and the item's
// cost still 10.
TEST_F(SaveLinesTest, ACostChangeByAnotherUserThrowsAndTheSaveRollsBack) {
    AddItem(1001, "Rice 5kg", 10, 12);
    rules::documents::SaveNotes notes;
    {
        sql::Transaction t(*db);
        EXPECT_THROW(rules::documents::SaveDocumentLines(
                         *db,
                         {Line(0, 1001, 1, 1, 12, rules::documents::kChangePrice),
                          Line(1, 1001, 1, 9, 12, rules::documents::kChangeCost)},
                         {QDate(2026, 3, 4), "Clerk", false}, QDate(2026, 3, 4), 7, 1, notes),
                     std::runtime_error);
    }
    EXPECT_EQ(Scalar("select count(*) from PODetail"), "0");
    EXPECT_EQ(Scalar("select count(*) from ChangeRate"), "0");
    EXPECT_EQ(Scalar("select Cost from Items"), "10");
}

// The item keeps the packing, price and row that AddItem gave it. No change row is written, and
// the line is noted in emptyValue by its number counted from one.
TEST_F(SaveLinesTest, AnEmptyPackOrZeroPriceLeavesTheItemAndIsNoted) {
    AddItem(1001, "Rice 5kg", 10, 12);
    rules::documents::DocumentLine l = Line(0, 1001, 1, 10, 0, rules::documents::kChangePrice);
    l.packing = "";
    rules::documents::SaveNotes notes;
    rules::documents::ApplyLineItemChanges(*db, l, {QDate(2026, 3, 4), "Manager", true}, notes);
    EXPECT_EQ(Scalar("select Packing, Price, Row from Items"), "12|12|1");
    EXPECT_EQ(notes.emptyValue, std::vector<std::string>{"1"});
    EXPECT_EQ(Scalar("select count(*) from ChangeRate"), "0");
}

}  // namespace
