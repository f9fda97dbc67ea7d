// The stock ledger's postings: which rows each writes, and that a posting
// replaces its own rows and nothing else.
#include <gtest/gtest.h>

#include <QDate>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Recordset.h"
#include "fixtures/Rows.h"
#include "fixtures/ShopDb.h"
#include "rules/StockLedger.h"

namespace {

// Each test gets a new shop database named by a fixture-wide counter, so no test sees another's
// rows.
class StockLedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        db = fixtures::NewShopDatabase("ledger_" + std::to_string(n++));
    }

    void Exec(const std::string& sql) { db->Execute(sql); }

    std::vector<std::string> Rows(const std::string& sql) { return fixtures::RowsOf(*db, sql); }

    // The ledger as "Types|SrNo|sDate|BarCode|wQty|fQty|dQty|tQty|Post|AvgSale|AvgPurchase".
    std::vector<std::string> Ledger() {
        // The order by makes the comparison independent of the order rows were written.
        return Rows(
            "select Types, SrNo, sDate, BarCode, wQty, fQty, dQty, tQty, Post, AvgSale, "
            "AvgPurchase from StockDetail order by Types, SrNo, BarCode, sDate");
    }

    // A goods-received line: note, type, barcode, accepted, free, warehouse
    // part, net total.
    void Line(long long grn, int type, long long barcode, double accept, double free, double w,
              double net, const std::string& date = "03/05/2026") {
        // GrnDate is month/day/year text, while the ledger date comes from the date given to the
        // posting.
        db->Execute(
            "insert into PurchaseDetail (GrnNo, types, BarCode, AcceptQty, FreeQty, wQty, "
            "DNetTotal, GrnDate, Qty, Total) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {sql::Value(static_cast<std::int64_t>(grn)), type,
             sql::Value(static_cast<std::int64_t>(barcode)), accept, free, w, net, sql::Value(date),
             accept, net});
    }

    // A floor line: document number, type, barcode, quantity, date.
    void FloorLine(long long no, int type, long long barcode, double qty,
                   const std::string& date = "03/09/2026") {
        // Floor postings take their date from PoDate: "03/09/2026" shows in the ledger as
        // 2026-03-09.
        db->Execute(
            "insert into PODetail (PoNo, Types, BarCode, Qty, FreeQty, PoDate) values (?, ?, ?, "
            "?, 0, ?)",
            {sql::Value(static_cast<std::int64_t>(no)), type,
             sql::Value(static_cast<std::int64_t>(barcode)), qty, sql::Value(date)});
    }

    std::unique_ptr<sql::SqliteConnection> db;
};

TEST_F(StockLedgerTest, AGoodsReceivedNoteGivesOneRowPerBarcode) {
    // Two lines of 100 (weighted average), a line of 200 with a warehouse
    // part, a free-only line of 300, and 400 whose quantities cancel out.
    Line(4000001, 1, 100, 10, 2, 4, 100);
    Line(4000001, 1, 100, 5, 0, 0, 50.5);
    Line(4000001, 1, 200, 3, 0, 1, 10);
    Line(4000001, 1, 300, 0, 6, 0, 0);
    Line(4000001, 1, 400, 2, 0, 0, 20);
    Line(4000001, 1, 400, -2, 0, 0, -20);
    // The return value is the number of ledger rows written.
    EXPECT_EQ(rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 5)), 3);
    EXPECT_EQ(Ledger(),
              (std::vector<std::string>{// 150.5 / 17 = 8.8529...: the column keeps two decimals
                                        "1|4000001|2026-03-05|100|4|13|0|0|1|0|8.85",
                                        "1|4000001|2026-03-05|200|1|2|0|0|1|0|3.33",
                                        "1|4000001|2026-03-05|300|0|6|0|0|1|0|0"}));
}

TEST_F(StockLedgerTest, AGoodsReceivedPostingTakesOnlyTheNotesLiveLines) {
    Line(4000001, 1, 100, 1, 0, 0, 10);
    // the same number as an opening document, a set-aside and a deleted
    // version, and another note
    Line(4000001, 4, 100, 50, 0, 0, 500);
    // Only the type 1 lines of that note count, leaving 1 unit at 10; types 4, 12, 13 and the
    // other note number are ignored.
    Line(4000001, 12, 100, 70, 0, 0, 700);
    Line(4000001, 13, 100, 90, 0, 0, 900);
    Line(4000002, 1, 100, 5, 0, 0, 50);
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 5));
    EXPECT_EQ(Ledger(), std::vector<std::string>{"1|4000001|2026-03-05|100|0|1|0|0|1|0|10"});
}

TEST_F(StockLedgerTest, PostingTwiceLeavesOneSetOfRowsAndTouchesNoOtherPosting) {
    Line(4000001, 1, 100, 10, 0, 0, 100);
    // a floor document and a sale row that carry the same number
    FloorLine(4000001, 5, 100, 3);
    rules::stock::PostFloorDocument(*db, rules::stock::kSaleToFloor, 4000001);
    Exec(
        "insert into StockDetail (SrNo,sDate,BarCode,wQty,fQty,dQty,tQty,Post,Types) values "
        "(4000001,'03/01/2026',100,0,-1,0,0,1,7)");
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 5));
    // The note is changed and saved again under a later date.
    Exec("update PurchaseDetail set AcceptQty=12, DNetTotal=120 where GrnNo=4000001");
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 6));
    // A repeat posting on the same date still leaves one row.
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 6));
    EXPECT_EQ(Ledger(),
              (std::vector<std::string>{"1|4000001|2026-03-06|100|0|12|0|0|1|0|10",
                                        "5|4000001|2026-03-09|100|-3|3|0|0|1|NULL|NULL",
                                        "7|4000001|2026-03-01|100|0|-1|0|0|1|NULL|NULL"}));
}

TEST_F(StockLedgerTest, FloorPostingsMoveStockBetweenPlaces) {
    struct Case {
        int type;
        std::vector<std::string> rows;
    };
    // Sale-to-floor moves quantity from warehouse to floor, damage moves it from floor to damaged;
    // lines of one barcode are summed, 4+3 giving 7.
    const std::vector<Case> cases = {
        {rules::stock::kSaleToFloor,
         {"5|700|2026-03-09|100|-7|7|0|0|1|NULL|NULL",
          "5|700|2026-03-09|200|-5|5|0|0|1|NULL|NULL"}},
        // damage of 5 units: off the floor into damaged stock
        {rules::stock::kDamageOnFloor,
         {"6|700|2026-03-09|100|0|-7|7|0|1|NULL|NULL",
          "6|700|2026-03-09|200|0|-5|5|0|1|NULL|NULL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Exec("delete from StockDetail");
        Exec("delete from PODetail");
        FloorLine(700, c.type, 100, 4);
        FloorLine(700, c.type, 100, 3);
        FloorLine(700, c.type, 200, 5);
        // This type 1 line is left out, so barcode 200 shows 5 and not 104.
        FloorLine(700, 1, 200, 99);  // an order of the same number
        EXPECT_EQ(rules::stock::PostFloorDocument(*db, c.type, 700), 2);
        // Posting again returns the same count and leaves the same rows, so a posting replaces
        // rather than adds.
        EXPECT_EQ(rules::stock::PostFloorDocument(*db, c.type, 700), 2);
        EXPECT_EQ(Ledger(), c.rows);
    }
}

TEST_F(StockLedgerTest, DeletePostingRemovesOnlyThatPosting) {
    Line(4000001, 1, 100, 1, 0, 0, 10);
    Line(4000001, 1, 200, 1, 0, 0, 10);
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 5));
    FloorLine(4000001, 6, 100, 1);
    rules::stock::PostFloorDocument(*db, rules::stock::kDamageOnFloor, 4000001);
    // Removes only the goods-received rows of that number and returns how many; the damage row
    // with the same number survives, and a second delete finds nothing.
    EXPECT_EQ(rules::stock::DeletePosting(*db, {rules::stock::kGoodsReceived, 4000001}), 2);
    EXPECT_EQ(rules::stock::DeletePosting(*db, {rules::stock::kGoodsReceived, 4000001}), 0);
    EXPECT_EQ(Rows("select Types from StockDetail"), std::vector<std::string>{"6"});
}

TEST_F(StockLedgerTest, RefusedPostingsChangeNothing) {
    Line(4000001, 1, 100, 1, 0, 0, 10);
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 5));
    const auto before = Ledger();
    // A date that is none (null, or a day that does not exist).
    for (const QDate& date : {QDate(), QDate(2026, 2, 31)}) {
        SCOPED_TRACE(date.toString().toStdString());
        EXPECT_THROW(rules::stock::PostGoodsReceived(*db, 4000001, date), sql::DbError);
    }
    // Types 7 and 1 are not floor document types, so both postings are refused.
    EXPECT_THROW(rules::stock::PostFloorDocument(*db, 7, 4000001), sql::DbError);
    EXPECT_THROW(rules::stock::PostFloorDocument(*db, 1, 4000001), sql::DbError);
    // The refusals left the earlier posting intact.
    EXPECT_EQ(Ledger(), before);
}

TEST_F(StockLedgerTest, AFailingInsertKeepsTheRowsItFound) {
    Line(4000001, 1, 100, 1, 0, 0, 10);
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 5));
    const auto before = Ledger();
    Line(4000001, 1, 200, 1, 0, 0, 10);
    // The trigger makes every ledger insert fail, so the posting fails partway; the old row must
    // come back and no transaction may stay open.
    fixtures::Raw(*db,
                  "CREATE TRIGGER refuse_ledger BEFORE INSERT ON StockDetail BEGIN SELECT "
                  "RAISE(ABORT, 'insert refused'); END");
    EXPECT_THROW(rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 6)), sql::DbError);
    EXPECT_EQ(Ledger(), before);
    EXPECT_EQ(db->TransactionDepth(), 0);
}

TEST_F(StockLedgerTest, APostingInsideARolledBackSaveLeavesNothing) {
    Line(4000001, 1, 100, 1, 0, 0, 10);
    rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 5));
    const auto before = Ledger();
    {
        // The transaction is never committed, so leaving the scope undoes the update and the
        // nested posting together; the posting must not commit on its own.
        sql::Transaction save(*db);
        Exec("update PurchaseDetail set AcceptQty=5 where GrnNo=4000001");
        rules::stock::PostGoodsReceived(*db, 4000001, QDate(2026, 3, 7));
        EXPECT_EQ(Rows("select fQty, sDate from StockDetail"),
                  std::vector<std::string>{"5|2026-03-07"});
    }  // the caller's save fails after the posting
    EXPECT_EQ(Ledger(), before);
}

}  // namespace
