// The document check's rule part, called directly: the lists it reads from a
// saved document, the previous version it removes, the UAN repair and the
// proper-case rewrite of the document's items.
#include <gtest/gtest.h>

#include "fixtures/RulesShop.h"
#include "rules/DocumentChecks.h"

namespace {

class DocumentCheckTest : public rulestest::RulesShop {
  protected:
    void DetailLine(long long no, int type, long long barcode, int r, double qty, double cost,
                    double price) {
        Exec(
            "insert into PODetail (PoNo, Types, BarCode, R, Qty, FreeQty, Cost, Price, Discount) "
            "values (" +
            std::to_string(no) + "," + std::to_string(type) + "," + std::to_string(barcode) + "," +
            std::to_string(r) + "," + std::to_string(qty) + ",0," + std::to_string(cost) + "," +
            std::to_string(price) + ",0)");
    }
    // The first cells of listed rows: barcode, description, quantity, row.
    static std::vector<std::string> Firsts(const std::vector<rules::documents::CheckRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) {
            EXPECT_EQ(r.size(), 15u);
            out.push_back(r[0] + "|" + r[1] + "|" + r[2] + "|" + r[5]);
        }
        return out;
    }
};

TEST_F(DocumentCheckTest, ListsLinesAtOrBelowCostRepeatedBarcodesAndSharedUans) {
    AddItem(1001, "BASMATI RICE", 10, 12);
    AddItem(1002, "brown rice", 5, 4, "U1");
    AddItem(1003, "Wild Rice", 6, 8, "U1");
    AddItem(1004, "Red Rice", 6, 8);
    DetailLine(4000001, 1, 1001, 1, 2, 10, 12);
    DetailLine(4000001, 1, 1002, 2, 3, 5, 4);    // sold below cost
    DetailLine(4000001, 1, 1001, 3, 1, 10, 12);  // the same barcode again
    DetailLine(4000001, 1, 1004, 4, 1, 8, 8);    // at cost
    DetailLine(4000001, 5, 1003, 1, 1, 9, 1);    // another type: not this document
    DetailLine(4000001, 3, 1003, 1, 1, 6, 8);    // the previous version a save left
    const rules::documents::DocumentCheckLists lists =
        rules::documents::RunDocumentCheck(*db, 1, 4000001);
    EXPECT_EQ(lists.listsRead, 3);
    EXPECT_EQ(lists.listError, "");
    EXPECT_EQ(Firsts(lists.price),
              (std::vector<std::string>{"1002|brown rice|3|2", "1004|Red Rice|1|4"}));
    EXPECT_EQ(Firsts(lists.duplicate),
              (std::vector<std::string>{"1001|BASMATI RICE|2|1", "1001|BASMATI RICE|1|3"}));
    EXPECT_EQ(Firsts(lists.uan), (std::vector<std::string>{"1002|brown rice|3|2"}));
    // The price list's fillers are 0, the line's cost value is quantity times cost.
    EXPECT_EQ(lists.price[0][8], "15");
    EXPECT_EQ(lists.price[0][11], "0");
    EXPECT_EQ(lists.duplicate[0][11], "");
    EXPECT_EQ(Scalar("select count(*) from PODetail where Types=3"), "0");
    EXPECT_EQ(Scalar("select count(*) from PODetail"), "5");
    // The scratch copy is the connection's own and gone after the check.
    EXPECT_EQ(Scalar("select count(*) from sqlite_temp_master where name like 'PoTesting'"), "0");
}

TEST_F(DocumentCheckTest, RewritesTheDocumentsItemDescriptionsOnly) {
    AddItem(1001, "BASMATI RICE", 10, 12);
    AddItem(1002, "BROWN RICE", 5, 4);
    DetailLine(4000001, 1, 1001, 1, 2, 10, 12);
    DetailLine(4000002, 1, 1002, 1, 2, 10, 12);
    rules::documents::ProperCaseDocumentItems(*db, 1, 4000001);
    EXPECT_EQ(Rows("select Description from Items order by BarCode"),
              (std::vector<std::string>{"Basmati Rice", "BROWN RICE"}));
}

TEST_F(DocumentCheckTest, ZeroUansBecomeNone) {
    AddItem(1001, "Rice", 10, 12, "0");
    AddItem(1002, "Rice", 10, 12, "10");
    rules::documents::RepairZeroUans(*db);
    EXPECT_EQ(Rows("select UAN from Items order by BarCode"),
              (std::vector<std::string>{"-", "10"}));
}

}  // namespace
