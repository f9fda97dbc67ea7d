// The month end's closing stock and the cost rate: the rows Closing writes
// into ClosingStock and ClosingTable, what Rate changes in the bill lines,
// and that a stop at any statement leaves both as they were.

#include <gtest/gtest.h>

#include <QDate>
#include <string>
#include <vector>

#include "LedgerShop.h"
#include "core/sql/DbError.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/Shop.h"
#include "rules/ClosingStock.h"

namespace {

using Texts = std::vector<std::string>;

class ClosingStockTest : public rulestest::LedgerShop {
  protected:
    void SetUp() override {
        LedgerShop::SetUp();
        fixtures::Shop(*db).AddDepartment(3, " Baker's Corner ", 3);
        Item(400, "Salt", 1);
        Item(301, "Cake", 2);
        Item(500, "Flour", 3);
    }

    // The ledger up to 6 July 2011 and after it, with the notes' lines.
    void FillLedger() {
        // 100: received 10 for 25 in all; 2 sold for 6.25 (3.125 each);
        // later ones do not count
        LedgerRow(1, 1, "07/05/2011", 100, 0, 10, 0, 0, 2.5);
        LedgerRow(7, 0, "07/05/2011", 100, 0, -1, 0, 3.13, 0, -1);
        LedgerRow(7, 0, "07/06/2011", 100, 0, -1, 0, 3.12, 0, -1);
        LedgerRow(1, 9, "07/08/2011", 100, 0, 100, 0, 0, 9);
        LedgerRow(7, 0, "07/08/2011", 100, 0, -50, 0, 4, 0, -50);
        // 200: received 3 for 10 in all (2 at 3, 1 at 4); never sold
        LedgerRow(1, 1, "07/05/2011", 200, 0, 2, 0, 0, 3);
        LedgerRow(1, 2, "07/06/2011", 200, 0, 1, 0, 0, 4);
        // 777: received quantities that add up to 0
        LedgerRow(1, 1, "07/05/2011", 777, 0, 2, 0, 0, 5);
        LedgerRow(1, 3, "07/06/2011", 777, 0, -2, 0, 0, 5);
        // 300 (dot department): sold and never received: its sales only
        LedgerRow(7, 0, "07/06/2011", 300, 0, -1, 0, 2, 0, -1);
        // 301 (dot department): received and sold: no row at all
        LedgerRow(1, 1, "07/05/2011", 301, 0, 5, 0, 0, 1);
        LedgerRow(7, 0, "07/06/2011", 301, 0, -1, 0, 2, 0, -1);
        // 400: sold and never received up to the day (received after it)
        LedgerRow(7, 0, "07/05/2011", 400, 0, -3, 0, 1.5, 0, -3);
        // 500: received in another department with a quoted name
        LedgerRow(1, 4, "07/05/2011", 500, 0, 4, 0, 0, 2);
        for (long long barcode : {100, 200, 777, 301, 500})
            NoteLine(1, 1, "07/05/2011", barcode, 1, 0, 0, 1);
        NoteLine(9, 1, "07/08/2011", 400, 1, 0, 0, 1);
        // the rows of earlier closings: July's go, June's stay
        Exec(
            "insert into ClosingTable (MonthClosing, Departmentid, DepartmentName, Amount) values "
            "('072011', 1, 'Grocery', 999), ('072011', 7, 'Gone', 1), ('062011', 1, 'Grocery', "
            "55)");
        Exec("insert into ClosingStock (Barcode, PQty, Cost) values (999, 1, 1)");
    }

    Texts Stock() {
        return Rows(
            "select Barcode, PQty, Cost, TotalPurchase, SQty, Sales, TotalSales from ClosingStock "
            "order by Barcode");
    }
    Texts Table() {
        return Rows(
            "select MonthClosing, Departmentid, DepartmentName, Amount from ClosingTable order by "
            "MonthClosing, Departmentid");
    }
};

TEST_F(ClosingStockTest, ClosingValuesTheLedgerUpToTheDay) {
    FillLedger();
    const rules::day_closing::ClosingResult r = rules::day_closing::Closing(*db, QDate(2011, 7, 6));
    EXPECT_EQ(r.month, "072011");
    EXPECT_EQ(Stock(),
              (Texts{// 25 / 10; -6.25 / -2 = 3.125 to 3.12, half to even
                     "100|10|2.5|25|-2|3.12|-6.25",
                     // 10 / 3
                     "200|3|3.33|10|0|0|0", "300|NULL|NULL|NULL|-1|2|-2",
                     "400|NULL|NULL|NULL|-3|1.5|-4.5", "500|4|2|8|0|0|0", "777|0|0|0|0|0|0"}));
    EXPECT_EQ(r.purchaseRows, 4);
    EXPECT_EQ(r.soldRows, 1);
    EXPECT_EQ(r.salesOnlyRows, 2);
    // per department: (PQty + SQty) x Cost; the name trimmed
    EXPECT_EQ(Table(), (Texts{"062011|1|Grocery|55", "072011|1|Grocery|29.99", "072011|2|Bakery.|0",
                              "072011|3|Baker's Corner|8"}));
    EXPECT_EQ(r.departments, 3);
}

TEST_F(ClosingStockTest, TwoClosingsInAMonthLeaveTheSecondOnesRows) {
    FillLedger();
    rules::day_closing::Closing(*db, QDate(2011, 7, 6));
    rules::day_closing::Closing(*db, QDate(2011, 7, 9));
    // 100 now received 110 for 925, sold 52 for 206.25; 400's goods
    // received of 8 July make it no sales-only item, and it has no ledger
    // row of goods received: no row
    EXPECT_EQ(Stock(), (Texts{"100|110|8.41|925|-52|3.97|-206.25", "200|3|3.33|10|0|0|0",
                              "300|NULL|NULL|NULL|-1|2|-2", "500|4|2|8|0|0|0", "777|0|0|0|0|0|0"}));
    EXPECT_EQ(Table(), (Texts{"062011|1|Grocery|55", "072011|1|Grocery|497.77",
                              "072011|2|Bakery.|0", "072011|3|Baker's Corner|8"}));
    // and the same Closing again gives the same rows
    const Texts stock = Stock(), table = Table();
    rules::day_closing::Closing(*db, QDate(2011, 7, 9));
    EXPECT_EQ(Stock(), stock);
    EXPECT_EQ(Table(), table);
    EXPECT_THROW(rules::day_closing::Closing(*db, QDate()), sql::DbError);
    EXPECT_FALSE(rules::day_closing::ClosingRefusal(QDate()).empty());
}

// An item known only from stock documents (opening, closing, short/excess,
// a superseded and a deleted note) was never received: its sales stand in
// ClosingStock alone, and Rate leaves its bill lines at their own cost.
TEST_F(ClosingStockTest, AnItemOnlyInStockDocumentsIsSoldAndNeverReceived) {
    const std::string day = "03/11/2011";  // 11 March
    // 100 received 4 for 10 in all on 2 March and sold 1 at 3 on 4 March
    LedgerRow(1, 1, "03/02/2011", 100, 0, 4, 0, 0, 2.5);
    NoteLine(1, 1, "03/02/2011", 100, 4, 0, 0, 10);
    LedgerRow(7, 0, "03/04/2011", 100, 0, -1, 0, 3, 0, -1);
    // 400 only in stock documents up to the day, of every kind
    NoteLine(4000001, 4, "03/01/2011", 400, 20, 0, 0, 20);
    NoteLine(5000001, 5, "03/03/2011", 400, 2, 0, 0, 2);
    NoteLine(7000001, 7, "03/05/2011", 400, 1, 0, 0, 1);
    NoteLine(2, 12, "03/06/2011", 400, 6, 0, 0, 6);
    NoteLine(3, 13, "03/07/2011", 400, 5, 0, 0, 5);
    // sold 2 at 1.5 on 4 March and 1 at 2.25 on 11 March; the sale of the
    // 12th is after the day
    LedgerRow(7, 0, "03/04/2011", 400, 0, -2, 0, 1.5, 0, -2);
    LedgerRow(7, 0, day, 400, 0, -1, 0, 2.25, 0, -1);
    LedgerRow(7, 0, "03/12/2011", 400, 0, -7, 0, 9, 0, -7);
    const rules::day_closing::ClosingResult r =
        rules::day_closing::Closing(*db, QDate(2011, 3, 11));
    // 400: SQty -2 - 1 = -3, TotalSales -2 x 1.5 - 1 x 2.25 = -5.25,
    // Sales -5.25 / -3 = 1.75
    EXPECT_EQ(Stock(), (Texts{"100|4|2.5|10|-1|3|-3", "400|NULL|NULL|NULL|-3|1.75|-5.25"}));
    EXPECT_EQ(r.salesOnlyRows, 1);
    BillLine(day, 1, 1, 1, 100, 1, 3, 0, 1);
    BillLine(day, 1, 2, 1, 400, 1, 2.25, 0, 1.2);
    EXPECT_EQ(rules::day_closing::Rate(*db, "").lines, 1);
    // 100 takes its closing cost 10 / 4; 400 has none and keeps its own
    EXPECT_EQ(Rows("select BarCode, Cost from BillDetail order by BarCode"),
              (Texts{"100|2.5", "400|1.2"}));
}

TEST_F(ClosingStockTest, RateCopiesTheClosingCostsIntoEveryBillLineOfTheItem) {
    FillLedger();
    rules::day_closing::Closing(*db, QDate(2011, 7, 6));
    BillLine("07/05/2011", 1, 1, 1, 100, 1, 5, 0, 1);
    BillLine("03/09/2010", 2, 7, -1, 100, 1, 5, 0, 1);    // any date, type, counter
    BillLine("07/05/2011", 1, 1, 1, 200, 1, 5, 0, 3.33);  // already at its cost
    BillLine("07/05/2011", 1, 1, 1, 777, 1, 5, 0, 1);
    BillLine("07/05/2011", 1, 1, 1, 400, 1, 5, 0, 1);  // no closing cost
    BillLine("07/05/2011", 1, 1, 1, 300, 1, 5, 0, 1);  // dot department
    BillLine("07/05/2011", 1, 1, 1, 600, 1, 5, 0, 1);  // no ClosingStock row
    const rules::day_closing::RatePlan plan = rules::day_closing::PlanRate(*db);
    EXPECT_EQ(plan.items, 4);  // 100, 200, 500, 777
    EXPECT_EQ(plan.lines, 3);  // both of 100, 777's
    EXPECT_EQ(rules::day_closing::Rate(*db, "").lines, 3);
    EXPECT_EQ(
        Rows("select BarCode, BillDate, Cost from BillDetail order by BarCode, BillDate"),
        (Texts{"100|2010-03-09|2.5", "100|2011-07-05|2.5", "200|2011-07-05|3.33",
               "300|2011-07-05|1", "400|2011-07-05|1", "600|2011-07-05|1", "777|2011-07-05|0"}));
    EXPECT_EQ(rules::day_closing::PlanRate(*db).lines, 0);
    EXPECT_FALSE(rules::day_closing::RateRefusal(0).empty());
    EXPECT_TRUE(rules::day_closing::RateRefusal(1).empty());
}

TEST_F(ClosingStockTest, AFaultAtAnyStatementLeavesTheClosingTablesAndBillsAsTheyWere) {
    FillLedger();
    BillLine("07/05/2011", 1, 1, 1, 100, 1, 5, 0, 1);
    auto bills = [&] { return Rows("select BarCode, Cost from BillDetail order by BarCode"); };
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "Closing" : "Rate");
        const Texts stock = Stock(), table = Table(), lines = bills(), ledger = WholeLedger();
        fixtures::EveryStatementFailsInTurn(
            *db,
            [&](sql::Connection& c) {
                if (step == 0)
                    rules::day_closing::Closing(c, QDate(2011, 7, 6));
                else
                    rules::day_closing::Rate(c, "");
            },
            [&](const fixtures::FaultRun&) {
                EXPECT_EQ(db->TransactionDepth(), 0);
                EXPECT_EQ(Stock(), stock);
                EXPECT_EQ(Table(), table);
                EXPECT_EQ(bills(), lines);
                EXPECT_EQ(WholeLedger(), ledger);
                return true;
            });
        EXPECT_NE(step == 0 ? Stock() : bills(), step == 0 ? stock : lines);
    }
}

}  // namespace
