// The order save on a plain OrderDocument, called directly: what it refuses,
// the rows it writes, the number it takes, the kept lines and the received
// mark it keeps.
#include <gtest/gtest.h>

#include <QDate>

#include "fixtures/RulesShop.h"
#include "rules/OrderSave.h"

namespace {

class OrderSaveRuleTest : public rulestest::RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        // Item 1001 starts at cost 10 and price 12. The change-code test reads these back as
        // OldCost and OldPrice, and the failure test checks that the price is still 12.
        AddItem(1001, "Rice", 10, 12);
    }
    // Builds an order that RefusalOf accepts: supplier 4 and one line of 2 of item 1001 at cost
    // 10. That line makes the total 20, and 20 less discount 2 gives grand total 18. Each test
    // takes a fresh copy and changes only what it checks.
    static rules::orders::OrderDocument Order(const std::string& number) {
        rules::orders::OrderDocument d;
        d.proposedNumber = number;
        d.supplier = 4;
        d.date = QDate(2026, 2, 5);
        // The first value in who is the save day. ITEMS.itemdate and the ChangeRate dates come
        // from it, not from d.date. The header's PoDate takes d.date, which is why the checks
        // expect month 2, day 5.
        d.who = {QDate(2026, 3, 4), "Manager", true};
        d.remarks = "Bill's order";
        d.payDays = 30;
        d.total = 20;
        d.grandTotal = 18;
        d.discount = 2;
        d.billNo = "B-7";
        rules::documents::DocumentLine l;
        l.barcode = 1001;
        l.r = 1;
        l.expiry = rules::documents::NoExpiryDate();
        l.packing = "12";
        l.qty = 2;
        l.cost = 10;
        l.sale = 12;
        d.lines = {l};
        return d;
    }
    // Lists every header sorted by number, then type, so a type 1 row comes before the type 3 row
    // with the same number. MONTH and DAY show which date each row carries.
    std::vector<std::string> Headers() {
        return Rows(
            "select PoNo, Types, SupplierID, Remarks, Total, GrandTotal, Discount, PayDays, "
            "Billno, GrnNo, MONTH(PoDate), DAY(PoDate) from PoMaster order by PoNo, Types");
    }
};

TEST_F(OrderSaveRuleTest, WhatIsRefused) {
    rules::orders::OrderDocument d = Order("4000001");
    EXPECT_EQ(rules::orders::RefusalOf(d), "");
    // Each case breaks one thing on a fresh valid order and expects exactly that refusal text. The
    // case name is printed beside a failure.
    struct Case {
        const char* what;
        void (*change)(rules::orders::OrderDocument&);
        const char* refusal;
    } cases[] = {
        {"no number", [](rules::orders::OrderDocument& o) { o.proposedNumber = ""; },
         "Information Missing\nThe order has no number: choose the supplier again."},
        {"no supplier", [](rules::orders::OrderDocument& o) { o.supplier = 0; },
         "Information Missing\nChoose the supplier."},
        {"no line", [](rules::orders::OrderDocument& o) { o.lines.clear(); },
         "Information Missing\nThe order has no lines: enter an item."},
        {"a clerk's cost change",
         [](rules::orders::OrderDocument& o) {
             // The user must be a non-administrator for this to be refused. The same cost change
             // passes in the last test, where who marks the user as administrator.
             o.who.administrator = false;
             o.lines[0].change = rules::documents::kChangeCost;
         },
         "Only an administrator may change item costs (Change 2 or 3). Clear the Change of "
         "lines 1 or ask an administrator to save this order."},
    };
    for (const auto& c : cases) {
        rules::orders::OrderDocument o = Order("4000001");
        c.change(o);
        EXPECT_EQ(rules::orders::RefusalOf(o), c.refusal) << c.what;
    }
}

TEST_F(OrderSaveRuleTest, ASaveReplacesItsOwnOrderAndKeepsTheReceivedMark) {
    // Seeds the order this window opened as type 1, with GrnNo 77 and a detail row of quantity 9.
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate) values (4000001, 1, 4, "
        "77, '01/01/2026')");
    Exec("insert into PODetail (PoNo, Types, BarCode, Qty) values (4000001, 1, 1001, 9)");
    rules::orders::OrderDocument d = Order("4000001");
    // ownDocument marks 4000001 as this window's own order. That lets the save replace it rather
    // than take a new number.
    d.ownDocument = true;
    const rules::orders::OrderSaveResult r = rules::orders::Save(*db, d);
    EXPECT_EQ(r.number.number, "4000001");
    EXPECT_FALSE(r.number.moved);
    // The replaced version stays as type 3 until the order's check removes it.
    EXPECT_EQ(Headers(),
              (std::vector<std::string>{"4000001|1|4|Bill's order|20|18|2|30|B-7|77|2|5",
                                        "4000001|3|4|NULL|NULL|NULL|NULL|NULL|NULL|77|1|1"}));
    // The new type 1 detail holds the document's quantity 2. The old quantity 9 moves to type 3
    // along with its header.
    EXPECT_EQ(Rows("select PoNo, Types, BarCode, Qty from PODetail order by Types"),
              (std::vector<std::string>{"4000001|1|1001|2", "4000001|3|1001|9"}));
}

TEST_F(OrderSaveRuleTest, AnotherOrdersNumberIsNeverReplaced) {
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID, PoDate) values (4000001, 1, 4, "
        "'01/01/2026')");
    Exec("insert into PODetail (PoNo, Types, BarCode, Qty) values (4000001, 1, 1001, 9)");
    // Without ownDocument, the existing 4000001 counts as another order's number. The save moves
    // to the next free number, 4000002, and leaves the old quantity 9 row alone.
    const rules::orders::OrderSaveResult r = rules::orders::Save(*db, Order("4000001"));
    EXPECT_EQ(r.number.number, "4000002");
    EXPECT_TRUE(r.number.moved);
    EXPECT_EQ(Rows("select PoNo, Qty from PODetail order by PoNo"),
              (std::vector<std::string>{"4000001|9", "4000002|2"}));
}

TEST_F(OrderSaveRuleTest, KeptLinesAreWrittenBackAndCountInTheTotals) {
    rules::orders::OrderDocument d = Order("4000001");
    d.ownDocument = true;
    // Kept lines are detail rows carried as raw columns: item 555, quantity 3 at cost 2.5, so 7.5
    // is added to the total.
    d.kept.columns = {"PoNo", "Types", "BarCode", "Qty", "Cost", "Discount"};
    d.kept.rows = {{sql::Value(static_cast<std::int64_t>(4000001)), sql::Value(1),
                    sql::Value(static_cast<std::int64_t>(555)), sql::Value(3), sql::Value(2.5),
                    sql::Value(0)}};
    const rules::orders::OrderSaveResult r = rules::orders::Save(*db, d);
    EXPECT_TRUE(r.keptWritten);
    // 20 + 7.5 kept; grand total 27.5 - 2 rounded to whole units.
    EXPECT_EQ(Scalar("select Total, GrandTotal from PoMaster"), "27.5|26");
    EXPECT_EQ(Scalar("select count(*) from PODetail where BarCode=555"), "1");
    // Not the window's own order: the kept lines stay out.
    rules::orders::OrderDocument other = d;
    other.ownDocument = false;
    // A fresh number keeps this second save's rows apart from the first one's.
    other.proposedNumber = "4000005";
    EXPECT_FALSE(rules::orders::Save(*db, other).keptWritten);
}

TEST_F(OrderSaveRuleTest, AFailureLeavesTheDatabaseAsItWas) {
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID, PoDate) values (4000001, 1, 4, "
        "'01/01/2026')");
    // The trigger aborts every insert into PoMaster, so Save throws. The checks then find only the
    // seeded header, no detail rows and the item price still 12, so nothing the save wrote
    // remains.
    fixtures::Raw(*db,
                  "create trigger refuse before insert on PoMaster begin select raise(abort, "
                  "'refused'); end");
    rules::orders::OrderDocument d = Order("4000001");
    d.ownDocument = true;
    EXPECT_ANY_THROW(rules::orders::Save(*db, d));
    EXPECT_EQ(Rows("select PoNo, Types from PoMaster"), std::vector<std::string>{"4000001|1"});
    EXPECT_EQ(Scalar("select count(*) from PODetail"), "0");
    EXPECT_EQ(Scalar("select Price from Items"), "12");
}

// A line's change code writes the item and logs the change, dated the day of
// the save, under "Bill" and the saving user; saved again, it logs again.
TEST_F(OrderSaveRuleTest, ChangeCodesWriteTheItemAndItsLog) {
    // A second item, cost 30 and price 45, for the line that changes both values.
    AddItem(1002, "Salt", 30, 45);
    rules::orders::OrderDocument d = Order("4000001");
    d.ownDocument = true;
    // kChangePrice writes only the price: item 1001 gets 65 and keeps cost 10.
    d.lines[0].change = rules::documents::kChangePrice;
    d.lines[0].sale = 65;
    // Copies the rice line so that the salt line keeps its packing, quantity and expiry. Only the
    // fields that differ are set below.
    rules::documents::DocumentLine salt = d.lines[0];
    salt.barcode = 1002;
    salt.r = 2;
    salt.position = 1;
    salt.cost = 31;
    salt.sale = 45;
    // kChangeBoth writes cost 31 and price 45. The log's OldCost 30 and OldPrice 45 show the
    // item's values from before the save.
    salt.change = rules::documents::kChangeBoth;
    d.lines.push_back(salt);
    rules::orders::Save(*db, d);
    EXPECT_EQ(Rows("select BarCode, Price, Cost, itemdate from ITEMS order by BarCode"),
              (std::vector<std::string>{"1001|65|10|2026-03-04", "1002|45|31|2026-03-04"}));
    EXPECT_EQ(Rows("select Name, userid, BarCode, Cost, Price, Deleted, OldCost, OldPrice, "
                   "DAY(ItemDate) from ChangeRate order by BarCode"),
              (std::vector<std::string>{"Bill|Manager|1001|10|65|1|10|12|4",
                                        "Bill|Manager|1002|31|45|1|30|45|4"}));
    // A second save of the same document adds another log row for each changed line, taking the
    // count from 2 to 4.
    rules::orders::Save(*db, d);
    EXPECT_EQ(Scalar("select count(*) from ChangeRate"), "4");
}

}  // namespace
