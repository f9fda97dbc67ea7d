// The day closing's rebuild of the stock ledger: Post Stock over the days
// that Post recorded, the month rebuilds of purchases and sales (with the
// pack bill lines), the month text, and what a failing statement or a Post
// on another station leaves.

#include <gtest/gtest.h>

#include <QDate>
#include <memory>
#include <string>
#include <vector>

#include "LedgerShop.h"
#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "fixtures/FailingConnection.h"
#include "rules/StockLedger.h"
#include "rules/StockRebuild.h"

namespace {

using Texts = std::vector<std::string>;

class StockRebuildTest : public rulestest::LedgerShop {
  protected:
    // Two posted days, 5 and 6 July 2011, and 8 July whose bills are not
    // recorded in BillDate; stale ledger rows, floor rows, stock documents.
    void FillDays() {
        PostedDay("07/05/2011");
        PostedDay("07/06/2011");
        // 5 July, item 100: cash 2 x 10, a return of 1, a type-6 sale of 3
        // at 10 less 10 %, a credit bill of 1 at 8 on counter 2, and a
        // deleted bill that does not count: q 5, t 20 - 10 + 27 + 8 = 45.
        BillLine("07/05/2011", 1, 1, 1, 100, 2, 10);
        BillLine("07/05/2011", 1, 2, 0, 100, -1, 10);
        BillLine("07/05/2011", 1, 3, 6, 100, 3, 10, 10);
        BillLine("07/05/2011", 2, 1, 3, 100, 1, 8);
        BillLine("07/05/2011", 1, 4, -1, 100, 5, 10);
        // item 200: a sale and a return that cancel out, whatever the totals
        BillLine("07/05/2011", 1, 5, 1, 200, 1, 5);
        BillLine("07/05/2011", 1, 6, 4, 200, -1, 7);
        // a dot department's item: no sale row
        BillLine("07/05/2011", 1, 7, 1, 300, 2, 4);
        // 6 July: 100 at 3.33; 777 with a line of empty quantity
        BillLine("07/06/2011", 1, 1, 1, 100, 3, 3.33);
        BillLine("07/06/2011", 1, 2, 2, 777, 2, 10);
        Exec(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Types, CounterID) "
            "values ('07/06/2011', 3, 777, null, 10, 1, 1)");
        // 8 July is not recorded: its bills and its ledger rows stay.
        BillLine("07/08/2011", 1, 1, 1, 100, 9, 1);
        LedgerRow(7, 0, "07/08/2011", 100, 0, -1, 0, 7, 0, -1);
        // stale rows of the recorded days, and floor rows of them
        LedgerRow(7, 0, "07/05/2011", 100, 0, -99, 0, 1, 0, -99);
        LedgerRow(7, 0, "07/06/2011", 200, 0, -4, 0, 1, 0, -4);
        LedgerRow(1, 11, "07/05/2011", 100, 0, 1, 0, 0, 3);
        LedgerRow(5, 40, "07/05/2011", 100, -6, 6, 0);
        LedgerRow(6, 41, "07/05/2011", 100, 0, -2, 2);
        // goods received on 5 July: note 11 (a warehouse part of 5 of 12,
        // and a dot department's item, which keeps its goods-received row),
        // an opening document of that day, and note 12 of 8 July
        Note(11, 1, "07/05/2011");
        NoteLine(11, 1, "07/05/2011", 100, 12, 0, 5, 120);
        NoteLine(11, 1, "07/05/2011", 300, 4, 0, 0, 8);
        Note(3, 4, "07/05/2011");
        NoteLine(3, 4, "07/05/2011", 200, 50, 0, 0, 500);
        Note(12, 1, "07/08/2011");
        NoteLine(12, 1, "07/08/2011", 200, 6, 0, 0, 60);
        LedgerRow(1, 12, "07/08/2011", 200, 0, 6, 0, 0, 10);
    }

    // What the ledger holds after Post Stock over FillDays.
    static Texts SalesAfter() {
        return {"2011-07-05|0|100|0|-5|0|0|1|9|0|-5", "2011-07-06|0|100|0|-3|0|0|1|3.33|0|-3",
                "2011-07-06|0|777|0|-2|0|0|1|10|0|-2", "2011-07-08|0|100|0|-1|0|0|1|7|0|-1"};
    }
    static Texts GoodsReceivedAfter() {
        return {"2011-07-05|11|100|5|7|0|0|1|0|10|0", "2011-07-05|11|300|0|4|0|0|1|0|2|0",
                "2011-07-08|12|200|0|6|0|0|1|0|10|0"};
    }
};

TEST_F(StockRebuildTest, PostStockRebuildsTheRecordedDaysAndEmptiesBillDate) {
    FillDays();
    const rules::stock::StockRebuild r = rules::stock::PostStock(*db, "");
    EXPECT_EQ(r.days, (std::vector<QDate>{QDate(2011, 7, 5), QDate(2011, 7, 6)}));
    EXPECT_EQ(r.saleRows, 3);
    EXPECT_EQ(r.goodsReceivedRows, 2);
    EXPECT_EQ(Ledger(7), SalesAfter());
    EXPECT_EQ(Ledger(1), GoodsReceivedAfter());
    // the floor rows are no rebuild's
    EXPECT_EQ(Ledger(5), Texts{"2011-07-05|40|100|-6|6|0|0|1|0|0|0"});
    EXPECT_EQ(Ledger(6), Texts{"2011-07-05|41|100|0|-2|2|0|1|0|0|0"});
    EXPECT_TRUE(PostedDays().empty());
    // the line of empty quantity counted as 0, and is named
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("06/07/2011, item 777: 1 with an empty quantity"), std::string::npos)
        << r.notes[0];
}

TEST_F(StockRebuildTest, ASecondPostStockOfTheSameDaysChangesNothing) {
    FillDays();
    rules::stock::PostStock(*db, "");
    const Texts once = WholeLedger();
    PostedDay("07/05/2011");
    PostedDay("07/06/2011");
    rules::stock::PostStock(*db, "");
    EXPECT_EQ(WholeLedger(), once);
    // and with nothing recorded, nothing happens at all
    const rules::stock::StockRebuild r = rules::stock::PostStock(*db, "");
    EXPECT_TRUE(r.days.empty());
    EXPECT_EQ(WholeLedger(), once);
}

// A connection that lets another station's Post run right after Post
// Stock has read the recorded days.
class PostBetween : public sql::ForwardingConnection {
  public:
    PostBetween(sql::Connection& inner, std::function<void()> post)
        : ForwardingConnection(inner), post_(std::move(post)) {}
    sql::Recordset Execute(std::string_view text) override {
        sql::Recordset rs = ForwardingConnection::Execute(text);
        if (!done_ && text.find("from BillDate") != std::string_view::npos) {
            done_ = true;
            post_();
        }
        return rs;
    }

  private:
    std::function<void()> post_;
    bool done_ = false;
};

TEST_F(StockRebuildTest, APostOnAnotherStationMeanwhileKeepsItsDates) {
    FillDays();
    sql::SqliteConnection other(db->Properties(), db->FilePath());
    other.Open();
    PostBetween c(*db, [&] {
        // Post records a date again for every bill it copies: one more bill
        // of 5 July, and the first bills of 7 July.
        sql::Transaction t(other);
        other.Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Types, CounterID, "
            "iDiscount) values ('07/05/2011', 9, 100, 1, 9, 1, 2, 0)");
        other.Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Types, CounterID, "
            "iDiscount) values ('07/07/2011', 1, 100, 4, 2, 1, 2, 0)");
        other.Execute("delete from BillDate where SaleDate='07/05/2011'");
        other.Execute("insert into BillDate (SaleDate) values ('07/05/2011')");
        other.Execute("insert into BillDate (SaleDate) values ('07/07/2011')");
        t.Commit();
    });
    const rules::stock::StockRebuild r = rules::stock::PostStock(c, "");
    EXPECT_EQ(r.days, (std::vector<QDate>{QDate(2011, 7, 5), QDate(2011, 7, 6)}));
    // 5 July's new bill is in its row (q 6, t 45 + 9); 7 July waits for the
    // next Post Stock, and is still recorded.
    EXPECT_EQ(Ledger(7)[0], "2011-07-05|0|100|0|-6|0|0|1|9|0|-6");
    EXPECT_EQ(Rows("select count(*) from StockDetail where sDate='07/07/2011'"), Texts{"0"});
    EXPECT_EQ(PostedDays(), Texts{"2011-07-07"});
    rules::stock::PostStock(*db, "");
    EXPECT_EQ(Rows("select fQty, AvgSale from StockDetail where sDate='07/07/2011'"),
              Texts{"-4|2"});
    EXPECT_TRUE(PostedDays().empty());
}

TEST_F(StockRebuildTest, ANoteSaveAndARebuildWriteTheSameRows) {
    // two lines of 100 (a weighted average, free units, a warehouse part)
    // and one of 200, received on 5 July
    Note(4000001, 1, "07/05/2011");
    NoteLine(4000001, 1, "07/05/2011", 100, 10, 2, 4, 100);
    NoteLine(4000001, 1, "07/05/2011", 100, 5, 0, 0, 50.5);
    NoteLine(4000001, 1, "07/05/2011", 200, 3, 0, 1, 10);
    const std::string columns =
        "select Types, sDate, SrNo, BarCode, wQty, fQty, dQty, tQty, Post, AvgSale, AvgPurchase "
        "from StockDetail order by BarCode";
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2011, 7, 5));
    const Texts saved = Rows(columns);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], "1|2011-07-05|4000001|100|4|13|0|0|1|0|8.85");
    PostedDay("07/05/2011");
    rules::stock::PostStock(*db, "");
    EXPECT_EQ(Rows(columns), saved);
    rules::stock::RebuildPurchaseMonth(*db, {2011, 7});
    EXPECT_EQ(Rows(columns), saved);
}

TEST_F(StockRebuildTest, ThePurchaseMonthRebuildsOnlyThatMonthsGoodsReceived) {
    FillDays();
    // June's and August's rows stay; July's come from the notes
    LedgerRow(1, 5, "06/09/2011", 100, 0, 3, 0, 0, 4);
    LedgerRow(1, 6, "08/09/2011", 100, 0, 3, 0, 0, 4);
    const rules::stock::StockRebuild r = rules::stock::RebuildPurchaseMonth(*db, {2011, 7});
    EXPECT_EQ(r.goodsReceivedRows, 3);
    EXPECT_EQ(Ledger(1),
              (Texts{"2011-06-09|5|100|0|3|0|0|1|0|4|0", "2011-07-05|11|100|5|7|0|0|1|0|10|0",
                     "2011-07-05|11|300|0|4|0|0|1|0|2|0", "2011-07-08|12|200|0|6|0|0|1|0|10|0",
                     "2011-08-09|6|100|0|3|0|0|1|0|4|0"}));
    // the sale rows (stale ones included) and the recorded days are not
    // this rebuild's
    EXPECT_EQ(Ledger(7),
              (Texts{"2011-07-05|0|100|0|-99|0|0|1|1|0|-99", "2011-07-06|0|200|0|-4|0|0|1|1|0|-4",
                     "2011-07-08|0|100|0|-1|0|0|1|7|0|-1"}));
    EXPECT_EQ(PostedDays().size(), 2u);
}

TEST_F(StockRebuildTest, TheSaleMonthConvertsPackLinesOnceAndRebuildsTheMonth) {
    FillDays();
    Item(888, "777 12 Eggs", 1, "Packing");
    Item(889, "777 Eggs", 1, "Packing");      // two words: no pack
    Item(890, "777 x12 Eggs", 1, "Packing");  // the divisor is no number
    Item(891, "777 0 Eggs", 1, "Packing");    // a divisor of 0 is no pack
    Item(892, "300 6 Buns", 2, "Packing");    // a dot department's pack
    BillLine("07/05/2011", 1, 8, 1, 888, 2, 15, 0, 10);
    BillLine("07/05/2011", 2, 8, 1, 888, 2, 15, 0, 10);  // the same on counter 2
    BillLine("07/06/2011", 1, 9, 1, 889, 1, 4);
    BillLine("07/06/2011", 1, 9, 1, 890, 1, 4);
    BillLine("07/06/2011", 1, 9, 1, 891, 1, 4);
    BillLine("07/06/2011", 1, 9, 1, 892, 1, 4);
    BillLine("08/09/2011", 1, 1, 1, 888, 24, 15, 0, 10);  // August's stays
    BillLine("06/09/2011", 1, 1, 1, 100, 1, 1);
    LedgerRow(7, 0, "06/09/2011", 100, 0, -1, 0, 1, 0, -1);
    const rules::stock::StockRebuild r = rules::stock::RebuildSaleMonth(*db, {2011, 7}, "");
    EXPECT_EQ(r.packLines, 2);
    // 2 of 12 eggs: a sixth of a tray at 180, cost 120
    EXPECT_EQ(Rows("select CounterID, BarCode, Qty, Price, Cost, ItemCode from BillDetail where "
                   "BillNo=8 order by CounterID"),
              (Texts{"1|777|0.167|180|120|NotPacking", "2|777|0.167|180|120|NotPacking"}));
    EXPECT_EQ(Rows("select BarCode, Qty, ItemCode from BillDetail where BillNo=9 or BillDate="
                   "'08/09/2011' order by BarCode"),
              (Texts{"888|24|0", "889|1|0", "890|1|0", "891|1|0", "892|1|0"}));
    // 889, 890 and 891 are named, and 777's line of empty quantity
    ASSERT_EQ(r.notes.size(), 4u);
    // each with its own reason
    EXPECT_EQ(r.notes[0],
              "Item 889 (\"777 Eggs\") is marked Packing but its description is not three words "
              "(the base item's barcode, the divisor and a name): its bill lines stay as they "
              "are.");
    EXPECT_EQ(r.notes[1],
              "Item 890 (\"777 x12 Eggs\") is marked Packing but its description's second word "
              "is no divisor: its bill lines stay as they are.");
    EXPECT_EQ(r.notes[2],
              "Item 891 (\"777 0 Eggs\") is marked Packing but its pack divisor is 0, which is "
              "no pack: its bill lines stay as they are.");
    EXPECT_NE(r.notes[3].find("item 777: 1 with an empty quantity"), std::string::npos);
    // July's sale rows with the converted lines (777 on 5 July: 0.167 twice
    // at 180), June's as it was, 8 July's rebuilt from its bill
    EXPECT_EQ(Ledger(7),
              (Texts{"2011-06-09|0|100|0|-1|0|0|1|1|0|-1", "2011-07-05|0|100|0|-5|0|0|1|9|0|-5",
                     "2011-07-05|0|777|0|-0.334|0|0|1|180|0|-0.33",
                     "2011-07-06|0|100|0|-3|0|0|1|3.33|0|-3", "2011-07-06|0|777|0|-2|0|0|1|10|0|-2",
                     "2011-07-06|0|889|0|-1|0|0|1|4|0|-1", "2011-07-06|0|890|0|-1|0|0|1|4|0|-1",
                     "2011-07-06|0|891|0|-1|0|0|1|4|0|-1", "2011-07-08|0|100|0|-9|0|0|1|1|0|-9"}));
    // a second run converts nothing again and writes the same rows
    const Texts ledger = WholeLedger(), lines = BillLines();
    EXPECT_EQ(rules::stock::RebuildSaleMonth(*db, {2011, 7}, "").packLines, 0);
    EXPECT_EQ(WholeLedger(), ledger);
    EXPECT_EQ(BillLines(), lines);
}

TEST_F(StockRebuildTest, TheMonthTextIsSixDigitsOfAYearAndAMonth) {
    struct Case {
        std::string text;
        bool blank, valid;
        int year, month;
    };
    const std::vector<Case> cases = {
        {"201107", false, true, 2011, 7}, {"201112", false, true, 2011, 12},
        {"201101", false, true, 2011, 1}, {"201113", false, false, 0, 0},
        {"201100", false, false, 0, 0},   {" 201107", false, false, 0, 0},
        {" 01107", false, false, 0, 0},   {"2011 7", false, false, 0, 0},
        {"20117", false, false, 0, 0},    {"2011-07", false, false, 0, 0},
        {"abcdef", false, false, 0, 0},   {"000107", false, false, 0, 0},
        {"", true, false, 0, 0},          {"   ", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(rules::stock::MonthTextBlank(c.text), c.blank);
        const auto m = rules::stock::ReadMonthText(c.text);
        ASSERT_EQ(m.has_value(), c.valid);
        if (m) {
            EXPECT_EQ(m->year, c.year);
            EXPECT_EQ(m->month, c.month);
        }
        EXPECT_EQ(rules::stock::MonthTextRefusal(c.text).empty(), c.valid || c.blank);
    }
}

TEST_F(StockRebuildTest, AFaultAtAnyStatementLeavesLedgerBillsAndDaysAsTheyWere) {
    FillDays();
    Item(888, "777 12 Eggs", 1, "Packing");
    BillLine("07/05/2011", 1, 8, 1, 888, 2, 15, 0, 10);
    struct Step {
        const char* name;
        std::function<void(sql::Connection&)> run;
    };
    const std::vector<Step> steps = {
        {"Post Stock", [](sql::Connection& c) { rules::stock::PostStock(c, ""); }},
        {"Purchase",
         [](sql::Connection& c) {
             rules::stock::RebuildPurchaseMonth(c, {2011, 7});
         }},
        {"Sale",
         [](sql::Connection& c) {
             rules::stock::RebuildSaleMonth(c, {2011, 7}, "");
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // rows each step replaces
        LedgerRow(1, 11, "07/05/2011", 100, 0, 1, 0, 0, 3);
        LedgerRow(7, 0, "07/05/2011", 100, 0, -99, 0, 1, 0, -99);
        const Texts ledger = WholeLedger(), lines = BillLines(), days = PostedDays();
        const fixtures::FaultRun last =
            fixtures::EveryStatementFailsInTurn(*db, step.run, [&](const fixtures::FaultRun&) {
                EXPECT_EQ(db->TransactionDepth(), 0);
                EXPECT_EQ(WholeLedger(), ledger);
                EXPECT_EQ(BillLines(), lines);
                EXPECT_EQ(PostedDays(), days);
                return true;
            });
        EXPECT_GT(last.failAt, 3);
        // the run that went through changed something
        EXPECT_NE(WholeLedger(), ledger);
    }
}

}  // namespace
