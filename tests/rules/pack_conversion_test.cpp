// The alias and pack conversion of the day closing: the marks Packing
// derives, the lines Packing2 moves, and that either run twice, or stopped
// at any statement, leaves what it should.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LedgerShop.h"
#include "core/ItemRules.h"
#include "fixtures/FailingConnection.h"
#include "rules/PackConversion.h"

namespace {

using Texts = std::vector<std::string>;

class PackConversionTest : public rulestest::LedgerShop {
  protected:
    // Items whose descriptions make them aliases or packs, under marks that
    // may be out of date.
    void FillItems() {
        Item(900, "777", 1);       // an alias of 777, not yet marked
        Item(901, "900", 1, ".");  // an alias of an alias: 777 in the end
        Item(902, "903", 1, ".");  // 902 and 903 name each other
        Item(903, "902", 1, ".");
        Item(904, "123456", 1, ".");            // names no item
        Item(888, "777 12 Eggs", 1);            // a pack of 12 of 777
        Item(889, "777 12", 1, "Packing");      // two words: no pack
        Item(890, "777 x12 Eggs", 1, ".");      // the divisor is no number
        Item(891, "2 Litre Milk", 1);           // "Litre" is no number
        Item(892, "777 0 Eggs", 1, "Packing");  // a divisor of 0 is no pack
        Item(893, "Tea", 1, "...");             // a former mark stays
        Item(894, "894 6 Box", 1, "Packing");   // a pack of itself
    }

    std::vector<std::string> Marks() {
        return Rows("select BARCODE, ItemCode from ITEMS order by BARCODE");
    }

    // The lines of every table Packing2 rewrites, with their values.
    Texts AllLines() {
        Texts out;
        for (const std::string& table : rules::day_closing::AliasLineTables())
            for (const std::string& r : Rows("select BarCode, count(*) from " + table +
                                             " group by BarCode order by BarCode"))
                out.push_back(table + ":" + r);
        for (const std::string& r :
             Rows("select GrnNo, BarCode, Qty, AcceptQty, Price, Cost, ItemCode from "
                  "PurchaseDetail order by GrnNo, BarCode, Qty"))
            out.push_back("line:" + r);
        return out;
    }

    void PoLine(long long no, long long barcode, double qty) {
        db->Execute("insert into PODetail (PoNo, Types, BarCode, Qty) values (?, 1, ?, ?)",
                    {sql::Value(static_cast<std::int64_t>(no)),
                     sql::Value(static_cast<std::int64_t>(barcode)), qty});
    }

    // History of the aliases and packs in every table.
    void FillLines() {
        BillLine("07/05/2011", 1, 1, 1, 900, 2, 5);
        BillLine("07/06/2011", 2, 4, -1, 900, 1, 5);  // of any type
        BillLine("07/05/2011", 1, 2, 1, 901, 1, 5);
        BillLine("07/05/2011", 1, 3, 1, 902, 1, 5);
        BillLine("07/05/2011", 1, 3, 1, 904, 1, 5);
        PoLine(70, 900, 6);
        Note(50, 1, "07/05/2011");
        NoteLine(50, 1, "07/05/2011", 900, 3, 0, 0, 15);
        NoteLine(50, 1, "07/05/2011", 888, 24, 0, 0, 240, 24, 15, 10, "Packing");
        NoteLine(50, 1, "07/05/2011", 892, 5, 0, 0, 50, 5, 15, 10, "Packing");
        NoteLine(50, 1, "07/05/2011", 894, 6, 0, 0, 60, 6, 15, 10, "Packing");
        // a line of 888 that is not marked Packing is no pack line
        NoteLine(50, 1, "07/05/2011", 888, 12, 0, 0, 120, 12, 15, 10, "--");
        // a line of a note without header is not in the goods-received view
        NoteLine(51, 1, "07/05/2011", 888, 12, 0, 0, 120, 12, 15, 10, "Packing");
        LedgerRow(1, 50, "07/05/2011", 900, 0, 3, 0, 0, 5);
        LedgerRow(7, 0, "07/05/2011", 900, 0, -2, 0, 5, 0, -2);
    }
};

TEST_F(PackConversionTest, PackingDerivesTheMarksFromTheDescriptions) {
    FillItems();
    const rules::day_closing::PackingResult r = rules::day_closing::Packing(*db);
    EXPECT_EQ(Marks(), (Texts{"100|--", "200|--", "300|--", "777|--", "888|Packing", "889|...",
                              "890|...", "891|--", "892|...", "893|...", "894|Packing", "900|.",
                              "901|.", "902|.", "903|.", "904|."}));
    EXPECT_EQ(r.marked, 5);  // 900, 888, 889, 890, 892
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("Item 892 (\"777 0 Eggs\"): a pack divisor of 0"), std::string::npos);
    EXPECT_EQ(Rows("select distinct PurchaseQty, SaleQty from ITEMS"), Texts{"0|0"});
    // again: the same marks
    EXPECT_EQ(rules::day_closing::Packing(*db).marked, 0);
    // the item save marks by the same rule
    EXPECT_EQ(core::ItemMarkOf("777 0 Eggs"), "--");
    EXPECT_EQ(core::ItemMarkOf("777 12 Eggs"), "Packing");
    EXPECT_EQ(core::ItemMarkOf("777"), ".");
}

TEST_F(PackConversionTest, Packing2MovesAliasLinesAndConvertsPackLinesOnce) {
    FillItems();
    FillLines();
    rules::day_closing::Packing(*db);
    const rules::day_closing::Packing2Plan plan = rules::day_closing::PlanPacking2(*db);
    const rules::day_closing::Packing2Plan done = rules::day_closing::Packing2(*db, "");
    EXPECT_EQ(done.Text(), plan.Text());
    EXPECT_EQ(done.Text(),
              "BillDetail: 2 line(s) of alias item 900 move to item 777\n"
              "BillDetail: 1 line(s) of alias item 901 move to item 777\n"
              "PoDetail: 1 line(s) of alias item 900 move to item 777\n"
              "PurchaseDetail: 1 line(s) of alias item 900 move to item 777\n"
              "StockDetail: 2 line(s) of alias item 900 move to item 777\n"
              "PurchaseDetail: 1 goods-received line(s) of pack item 888 become lines of item "
              "777 (divisor 12)\n"
              "Alias item 902 (\"903\") leads round in a circle back to item 902: its lines stay "
              "as they are.\n"
              "Alias item 903 (\"902\") leads round in a circle back to item 903: its lines stay "
              "as they are.\n"
              "Alias item 904 (\"123456\") leads to 123456, which is no item: its lines stay as "
              "they are.\n"
              "Item 892 (\"777 0 Eggs\"): a pack divisor of 0 is no pack; its lines stay as they "
              "are.\n"
              "Item 894 (\"894 6 Box\") is a pack of itself: its lines stay as they are.\n");
    EXPECT_EQ(done.Lines(), 8);
    // 24 of 888 at 15, cost 10: 2 of 777 at 180, cost 120, still marked
    EXPECT_EQ(Rows("select GrnNo, BarCode, Qty, AcceptQty, Price, Cost, ItemCode from "
                   "PurchaseDetail order by GrnNo, BarCode, Qty"),
              (Texts{"50|777|2|2|180|120|Packing", "50|777|3|3|2|1|--", "50|888|12|12|15|10|--",
                     "50|892|5|5|15|10|Packing", "50|894|6|6|15|10|Packing",
                     "51|888|12|12|15|10|Packing"}));
    EXPECT_EQ(Rows("select BarCode, count(*) from BillDetail group by BarCode"),
              (Texts{"777|3", "902|1", "904|1"}));
    EXPECT_EQ(Rows("select BarCode from PODetail"), Texts{"777"});
    EXPECT_EQ(Rows("select distinct BarCode from StockDetail"), Texts{"777"});
    // A second Packing2, after a second Packing too, moves nothing: the
    // converted line's item (777, "Eggs") is no pack.
    const Texts after = AllLines();
    rules::day_closing::Packing(*db);
    const rules::day_closing::Packing2Plan again = rules::day_closing::Packing2(*db, "");
    EXPECT_EQ(again.Lines(), 0);
    EXPECT_EQ(AllLines(), after);
}

TEST_F(PackConversionTest, OnlyAnAdministratorRunsPacking2) {
    EXPECT_FALSE(rules::day_closing::Packing2Refusal(0).empty());
    EXPECT_FALSE(rules::day_closing::Packing2Refusal(2).empty());
    EXPECT_TRUE(rules::day_closing::Packing2Refusal(1).empty());
}

TEST_F(PackConversionTest, AFaultAtAnyStatementLeavesItemsAndLinesAsTheyWere) {
    FillItems();
    FillLines();
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "Packing" : "Packing2");
        const Texts marks = Marks(), lines = AllLines();
        const Texts quantities = Rows("select BARCODE, PurchaseQty, SaleQty from ITEMS");
        fixtures::EveryStatementFailsInTurn(
            *db,
            [&](sql::Connection& c) {
                if (step == 0)
                    rules::day_closing::Packing(c);
                else
                    rules::day_closing::Packing2(c, "");
            },
            [&](const fixtures::FaultRun&) {
                EXPECT_EQ(db->TransactionDepth(), 0);
                EXPECT_EQ(Marks(), marks);
                EXPECT_EQ(AllLines(), lines);
                EXPECT_EQ(Rows("select BARCODE, PurchaseQty, SaleQty from ITEMS"), quantities);
                return true;
            });
        EXPECT_NE(Rows("select BARCODE, PurchaseQty, SaleQty from ITEMS"), quantities);
        // restore the quantities so the next step has something to zero
        Exec("update ITEMS set PurchaseQty=5, SaleQty=6");
    }
}

}  // namespace
