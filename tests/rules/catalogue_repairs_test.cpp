// The item window's two repairs as rules: what they would change, that
// they change exactly that, and that a fault at any statement leaves every
// row as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/FailingConnection.h"
#include "fixtures/RulesShop.h"
#include "rules/CatalogueRepairs.h"

namespace {

using Texts = std::vector<std::string>;

class CatalogueRepairsTest : public rulestest::RulesShop {
  protected:
    // Each seeded item carries the faults the repairs look for: items 1 to 3 have the UANs "0",
    // empty and a single space; item 3 also loses Price and COST; item 4 loses its Description and
    // gets an empty Packing; item 0 has barcode zero and Packing '0'. Item 6 is a sound row with
    // an Urdu description, which every repair must leave as it is.
    void SetUp() override {
        RulesShop::SetUp();
        AddItem(0, "Zero", 1, 2);
        AddItem(1, "One", 1, 2, "0");
        AddItem(2, "Two", 1, 2, "");
        AddItem(3, "Three", 1, 2, " ");
        AddItem(4, "Four", 1, 2, "Dup");
        AddItem(6, "چائے کی پتی", 1, 2, "8961234567890");
        Exec("update ITEMS set Price=null, COST=null where BARCODE=3");
        Exec("update ITEMS set Description=null, Packing='' where BARCODE=4");
        Exec("update ITEMS set Packing='0' where BARCODE=0");
        // Row 'a' has the same old and new description, cost and price and is not deleted, so the
        // tidy-up counts it. 'b' is marked deleted, 'c' changes the price from 6 to 7 and 'd'
        // changes the description, so all three stay.
        for (const char* row :
             {"('a', 'Tea', 'Tea', 5, 6, 5, 6, 0)", "('b', 'Tea', 'Tea', 5, 6, 5, 6, 1)",
              "('c', 'Tea', 'Tea', 5, 7, 5, 6, 0)", "('d', 'Tea', 'Black Tea', 5, 6, 5, 6, 0)"})
            Exec(std::string("insert into ChangeRate (Name, OldDescription, NewDescription, Cost, "
                             "Price, OldCost, OldPrice, Deleted) values ") +
                 row);
        // The columns are GrnNo, types, Cost, AcceptQty and P. Rows 1, 2, 3 and 5 each have a zero
        // or a null that the tidy-up targets; row 4 has none of these, which gives noteLines 4.
        for (const char* row : {"(1, 1, 0, 4, 'x')", "(2, 1, 9, 0, 'x')", "(3, 1, 9, 4, null)",
                                "(4, 1, 9, 4, 'x')", "(5, 1, 0, 0, null)"})
            Exec(std::string(
                     "insert into PurchaseDetail (GrnNo, types, Cost, AcceptQty, P) values ") +
                 row);
        // The columns are PoNo, Types, R, Unit, Ctn and P. Rows 1 to 3 each have one null, in
        // Unit, Ctn or P, and row 4 has none, which gives orderLines 3.
        for (const char* row : {"(7, 1, 1, null, 2, 'x')", "(7, 1, 2, 1, null, 'x')",
                                "(7, 1, 3, 1, 2, null)", "(7, 1, 4, 1, 2, 'x')"})
            Exec(std::string("insert into PODetail (PoNo, Types, R, Unit, Ctn, P) values ") + row);
    }
    // One row per item, in barcode order, so that whole-catalogue snapshots taken before and after
    // a run can be compared as plain vectors.
    Texts Catalogue() {
        return Rows(
            "select BARCODE, UAN, Price, COST, Description, Packing from ITEMS order by BARCODE");
    }
    // Joins four queries into one list, in this order: ChangeRate names, PurchaseDetail lines,
    // PODetail lines and then item Packings. This way a single comparison covers every row the
    // tidy-up may touch.
    Texts Lines() {
        Texts all;
        for (const char* q : {"select Name from ChangeRate order by Name",
                              "select GrnNo, Cost, AcceptQty, P from PurchaseDetail order by GrnNo",
                              "select R, Unit, Ctn, P from PODetail order by R",
                              "select BARCODE, Packing from ITEMS order by BARCODE"})
            for (const std::string& r : Rows(q)) all.push_back(r);
        return all;
    }
};

// Only the value 1 passes. The values 0, 2 and -1 are all refused, so a nonzero value alone does
// not allow either repair.
TEST_F(CatalogueRepairsTest, OnlyAnAdministratorMayRunThem) {
    EXPECT_TRUE(rules::items::CatalogueRepairRefusal(1).empty());
    EXPECT_TRUE(rules::items::LineTidyUpRefusal(1).empty());
    for (int userAdmin : {0, 2, -1}) {
        EXPECT_NE(rules::items::CatalogueRepairRefusal(userAdmin).find("only an administrator"),
                  std::string::npos);
        EXPECT_NE(rules::items::LineTidyUpRefusal(userAdmin).find("only an administrator"),
                  std::string::npos);
    }
}

// The plan counts 3 blank UANs, 1 missing price, 1 missing cost, 1 missing description and 1 zero
// barcode, 7 faults in all. Item 3 holds three of these faults, so the same faults cover only 5
// distinct items.
TEST_F(CatalogueRepairsTest, TheCatalogueRepairChangesExactlyWhatItsPlanCounts) {
    const rules::items::CatalogueRepairPlan plan = rules::items::PlanCatalogueRepairs(*db);
    EXPECT_EQ(plan.blankUans, 3);
    EXPECT_EQ(plan.noPrices, 1);
    EXPECT_EQ(plan.noCosts, 1);
    EXPECT_EQ(plan.noDescriptions, 1);
    EXPECT_EQ(plan.zeroBarcodes, 1);
    EXPECT_EQ(plan.items, 5);  // items 0 to 4; item 3 is counted once
    EXPECT_NE(plan.Text().find("3 item(s) whose UAN"), std::string::npos) << plan.Text();
    const Texts before = Catalogue();
    EXPECT_EQ(Catalogue(), before);  // planning changes nothing
    const rules::items::CatalogueRepairPlan done = rules::items::RepairCatalogue(*db);
    EXPECT_EQ(done.items, 5);
    // After the repair the zero-barcode item 0 is gone. The blank UANs of items 1 to 3 read "-",
    // and item 3's missing Price and COST become 0. Item 4 keeps its UAN "Dup" and its empty
    // Packing, because packing is left to the tidy-up.
    EXPECT_EQ(Catalogue(), (Texts{"1|-|2|1|One|12", "2|-|2|1|Two|12", "3|-|0|0|Three|12",
                                  "4|Dup|2|1|-|", "6|8961234567890|2|1|چائے کی پتی|12"}));
    // Planning again on the repaired data finds nothing left to change.
    EXPECT_EQ(rules::items::PlanCatalogueRepairs(*db).items, 0);
}

TEST_F(CatalogueRepairsTest, TheTidyUpChangesExactlyWhatItsPlanCounts) {
    const rules::items::LineTidyUpPlan plan = rules::items::PlanLineTidyUp(*db);
    EXPECT_EQ(plan.changeLogRows, 1);  // 'a': b is marked deleted, c and d changed something
    EXPECT_EQ(plan.noteLines, 4);
    EXPECT_EQ(plan.orderLines, 3);
    EXPECT_EQ(plan.packings, 2);  // items 0 and 4
    // Lines() adds up the four counts: 1 + 4 + 3 + 2 = 10.
    EXPECT_EQ(plan.Lines(), 10);
    const rules::items::LineTidyUpPlan done = rules::items::TidyUpLines(*db);
    EXPECT_EQ(done.Lines(), 10);
    // Row 'a' is gone. Zero Cost and AcceptQty become 0.001, and null P, Unit and Ctn become 0.
    // Packing '0' on item 0 and '' on item 4 both become 1, while the other items keep 12.
    EXPECT_EQ(Lines(), (Texts{"b", "c", "d", "1|0.001|4|x", "2|9|0.001|x", "3|9|4|0", "4|9|4|x",
                              "5|0.001|0.001|0", "1|0|2|x", "2|1|0|x", "3|1|2|0", "4|1|2|x", "0|1",
                              "1|12", "2|12", "3|12", "4|1", "6|12"}));
    EXPECT_EQ(rules::items::PlanLineTidyUp(*db).Lines(), 0);
}

// The catalogue repair runs first (step 0) and then the tidy-up (step 1). Each step takes its own
// snapshots, so the tidy-up starts from the data the catalogue repair has already changed.
TEST_F(CatalogueRepairsTest, AFaultAtAnyStatementLeavesEveryRowAsItWas) {
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "catalogue" : "tidy-up");
        const Texts catalogue = Catalogue(), lines = Lines();
        fixtures::EveryStatementFailsInTurn(
            *db,
            [&](sql::Connection& c) {
                if (step == 0)
                    rules::items::RepairCatalogue(c);
                else
                    rules::items::TidyUpLines(c);
            },
            [&](const fixtures::FaultRun&) {
                // A faulted run must not leave a transaction open on the connection, and neither
                // snapshot may change.
                EXPECT_EQ(db->TransactionDepth(), 0);
                EXPECT_EQ(Catalogue(), catalogue);
                EXPECT_EQ(Lines(), lines);
                return true;
            });
        // The catalogue must differ from its snapshot after the loop, which shows that a pass went
        // through whole. For the tidy-up step the difference comes from Packing, which Catalogue
        // also selects.
        EXPECT_NE(Catalogue(), catalogue);
    }
}

}  // namespace
