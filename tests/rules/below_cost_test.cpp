// The below-cost purchase list: the month's lines of the items received at
// or below cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "core/QueryRoutines.h"
#include "core/sql/RunWatch.h"
#include "fixtures/BelowCostShop.h"
#include "fixtures/RulesShop.h"
#include "rules/BelowCost.h"

namespace {

class BelowCost : public rulestest::RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        shop = std::make_unique<fixtures::BelowCostShop>(*db);
    }

    // BarCode|UserName|GrnDate|Grnno of each listed line.
    std::vector<std::string> Listed(const QDate& day, const std::string& user) {
        std::vector<std::string> out;
        sql::Recordset rs = rules::documents::BelowCostGrnLines(*db, day, user);
        for (; !rs.Eof(); rs.MoveNext())
            out.push_back(rs.Text("BarCode") + "|" + rs.Text("UserName") + "|" +
                          core::FormatDate(rs.Field("GrnDate"), 1) + "|" + rs.Text("Grnno"));
        return out;
    }

    std::unique_ptr<fixtures::BelowCostShop> shop;
};

std::vector<std::string> Only(const std::string& user) {
    std::vector<std::string> out;
    for (const std::string& r : fixtures::BelowCostJanuary())
        if (r.find("|" + user + "|") != std::string::npos) out.push_back(r);
    return out;
}

// January of the document's year only, every line of the items found, in
// barcode, user, date and note order; equal price counts; the departments,
// barcodes, "Dept" descriptions and returns stay out.
TEST_F(BelowCost, TheMonthsLinesOfTheItemsReceivedAtOrBelowCost) {
    for (const QDate day : {QDate(2012, 1, 10), QDate(2012, 1, 1), QDate(2012, 1, 31)}) {
        SCOPED_TRACE(day.toString().toStdString());
        EXPECT_EQ(Listed(day, ""), fixtures::BelowCostJanuary());
    }
    // December: Milk and Cheese were below cost then
    EXPECT_EQ(Listed(QDate(2011, 12, 5), ""),
              (std::vector<std::string>{"101|Ann|05/12/2011|901", "103|Ann|05/12/2011|901"}));
    EXPECT_EQ(Listed(QDate(2013, 1, 3), ""), (std::vector<std::string>{"101|Ann|03/01/2013|1301"}));
    EXPECT_TRUE(Listed(QDate(2012, 3, 3), "").empty());
}

// A user name keeps that user's lines; an item counts as below cost whoever
// received it; blanks mean every user; a quote is only a character.
TEST_F(BelowCost, AUserNameListsThatUsersLinesOnly) {
    const QDate jan(2012, 1, 10);
    EXPECT_EQ(Listed(jan, "Ann"), Only("Ann"));
    EXPECT_EQ(Listed(jan, "  Bob "), Only("Bob"));
    EXPECT_EQ(Listed(jan, "   "), fixtures::BelowCostJanuary());
    EXPECT_TRUE(Listed(jan, "Cy").empty());  // Cy's Cheese was never below cost
    EXPECT_TRUE(Listed(jan, "O'Neil").empty());
    EXPECT_TRUE(Listed(jan, "Ann' or '1'='1").empty());
}

TEST_F(BelowCost, GridRowsCarryTheNineteenColumns) {
    const auto rows = rules::documents::BelowCostGridRows(
        rules::documents::BelowCostGrnLines(*db, QDate(2012, 1, 10), ""));
    ASSERT_EQ(rows.size(), 8u);
    auto joined = [](const std::vector<std::string>& r) {
        std::string s;
        for (size_t i = 0; i < r.size(); ++i) s += (i ? "|" : "") + r[i];
        return s;
    };
    for (const auto& r : rows) EXPECT_EQ(r.size(), 19u);
    EXPECT_EQ(joined(rows[0]),
              "101|Milk|3|1|3|1|50|45|150|0|150|0|0|45|Dairy|1001|Fresh Farms|"
              "03/01/2012|Ann");
    EXPECT_EQ(joined(rows[5]),
              "102|Butter|1.5|0|1.5|2|80|80|120|0|120|0|0|80|Dairy|1002|"
              "Hill Dairy|05/01/2012|Bob");
    // Cost x AcceptQty to two decimals, a half to the even neighbour
    EXPECT_EQ(joined(rows[6]),
              "106|Cream|1|0|1|1|1.125|2|1.12|0|1.125|0|0|2|Dairy|1006|"
              "Fresh Farms|08/01/2012|Ann");
    EXPECT_EQ(rows[4][8], "196.25");
}

TEST(BelowCostLists, TheExclusionsAreTheShopsLists) {
    EXPECT_EQ(rules::documents::kBelowCostSkippedBarcodes.size(), 28u);
    std::vector<long long> sorted(rules::documents::kBelowCostSkippedBarcodes.begin(),
                                  rules::documents::kBelowCostSkippedBarcodes.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 27);
}

// Items of the departments and the barcodes the shop keeps off the list stay
// off it though received below cost in the month; an item of another
// department received so is listed.
TEST_F(BelowCost, TheShopsSkippedDepartmentsAndBarcodesStayOff) {
    fixtures::Shop shelf(*db);
    long long note = 5000;
    auto receivedBelowCost = [&](long long barcode, int department) {
        fixtures::ItemRow item;
        item.barcode = barcode;
        item.description = "Item " + std::to_string(barcode);
        item.department = department;
        item.less = 0;
        item.packing = "1";
        shelf.AddItem(item);
        ++note;
        Exec(
            "insert into Purchase (Fileno, EntryDate, G, BillNo, Post, GrnNo, GrnDate, PoNO, "
            "PoDate, SupplierId, Types, UserName, Total, NetTotal) values ('0', '01/06/2012', 1, "
            "'', 0, " +
            std::to_string(note) + ", '01/06/2012', 0, '01/06/2012', 11, 1, 'Dee', 0, 0)");
        Exec(
            "insert into PurchaseDetail (GrnNo, types, R, BarCode, Cost, Price, Qty, AcceptQty, "
            "FreeQty, Total, DNetTotal) values (" +
            std::to_string(note) + ", 1, 1, " + std::to_string(barcode) +
            ", 10, 8, 1, 1, 0, 10, 10)");
        return note;
    };
    for (int department : {8, 10, 51, 12, 13, 27}) {
        shelf.AddDepartment(department, "Kept off " + std::to_string(department));
        receivedBelowCost(70000 + department, department);
    }
    std::set<long long> skipped(rules::documents::kBelowCostSkippedBarcodes.begin(),
                                rules::documents::kBelowCostSkippedBarcodes.end());
    skipped.erase(9820);  // Bread and Eggs are items of the shop already
    skipped.erase(14254);
    for (long long barcode : skipped) receivedBelowCost(barcode, 2);
    shelf.AddDepartment(9, "Bakery");
    const long long listedNote = receivedBelowCost(70009, 9);

    std::vector<std::string> expected = fixtures::BelowCostJanuary();
    expected.push_back("70009|Dee|06/01/2012|" + std::to_string(listedNote));
    EXPECT_EQ(Listed(QDate(2012, 1, 20), ""), expected);
}

// Watched (as the report window runs it off the window's thread): the lines
// are counted for the bar; a stop before the read or while the grid rows
// are made ends the run with ReadStopped.
TEST_F(BelowCost, AWatchCountsTheLinesAndItsStopEndsTheRun) {
    std::atomic<bool> stop{false};
    std::atomic<long long> counted{0};
    sql::RunWatch watch;
    watch.stop = &stop;
    watch.rows = &counted;
    const sql::Recordset lines =
        rules::documents::BelowCostGrnLines(*db, QDate(2012, 1, 10), "", watch);
    EXPECT_EQ(counted.load(), 8);
    EXPECT_EQ(rules::documents::BelowCostGridRows(lines, watch).size(), 8u);
    stop = true;
    EXPECT_THROW(rules::documents::BelowCostGrnLines(*db, QDate(2012, 1, 10), "", watch),
                 sql::ReadStopped);
    EXPECT_THROW(rules::documents::BelowCostGridRows(lines, watch), sql::ReadStopped);
}

}  // namespace
