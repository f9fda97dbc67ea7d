// The item save as a rule on an item record: numbering of new items, the
// refusals, the stored UAN, a series, the kept columns, the change log and a
// fault at any statement.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sql/Clock.h"
#include "core/sql/Quote.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/RulesShop.h"
#include "rules/ItemRecord.h"

namespace {

using Texts = std::vector<std::string>;

// The fixture gives each test a typed item, a run and a fixed day. The tests expect the stored
// ItemDate and StockDate to be that day, not the typed stockDate.
class ItemSaveRuleTest : public rulestest::RulesShop {
  protected:
    // An item as the editor holds it after New and the operator's typing:
    // department, category and section 1 chosen.
    static rules::items::ItemRecord Typed(const std::string& description,
                                          const std::string& barcode = "") {
        rules::items::ItemRecord r;
        r.barCode = barcode;
        r.description = description;
        r.person = "Asif";
        r.department = "Grocery";
        r.category = "Rice";
        r.section = "Basmati";
        r.departmentId = r.categoryId = r.sectionId = 1;
        r.packing = "12";
        r.cRate = 1;
        r.netCost = 1;
        r.cost = 80;
        r.price = 95;
        r.stockDate = QDate(2024, 3, 7);
        return r;
    }
    // With last 1 one item is saved. The series test's Run(3) stores three items numbered on and
    // named with 1 to 3.
    static rules::items::ItemSaveRun Run(int last = 1) {
        rules::items::ItemSaveRun run;
        run.last = last;
        run.user = "Manager";
        return run;
    }
    sql::FixedDate today{QDate(2024, 11, 5)};
};

// The numbers show the rules. An ordinary item takes one above the highest own positive number,
// and 91200 and a thirteen-digit barcode do not count. A numeric description takes the next
// negative number below -1 with the mark ".". A pack description gets the mark "Packing".
TEST_F(ItemSaveRuleTest, ANewItemTakesTheNextNumberOfItsKind) {
    struct Case {
        std::vector<long long> existing;
        std::string description;
        std::string barcode, mark;
    };
    const Case cases[] = {
        {{}, "Milk", "1", "--"},
        {{500, 8961234567890LL, 91200}, "Milk", "501", "--"},
        {{1}, "4501", "-1", "."},
        {{1, -1}, "4501", "-2", "."},
        {{5}, "4501", "-1", "."},
        {{-5, -1, 0, 91200}, "Milk", "1", "--"},
        {{-5, 3}, "Milk", "4", "--"},
        {{91126}, "Tea", "91127", "--"},
        {{1}, "123 6 Tea Bags", "2", "Packing"},
        {{1}, "دودھ", "2", "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description + " after " + std::to_string(c.existing.size()) + " items");
        Exec("delete from ITEMS");
        for (long long b : c.existing) AddItem(b, "Item " + std::to_string(b), 10, 12);
        rules::items::ItemRecord typed = Typed(c.description);
        typed.stocked = 0;
        // The stored row shows OpeningQty 0 and Stocked 1 whatever was typed.
        typed.openingQty = 7;  // replaced by the new item's defaults
        const rules::items::ItemSaveResult r = rules::items::Save(*db, typed, Run());
        EXPECT_FALSE(r.stop.has_value());
        EXPECT_TRUE(r.numbered);
        EXPECT_FALSE(r.provisional.has_value());
        EXPECT_EQ(r.shown.barCode, c.barcode);
        EXPECT_EQ(r.shown.itemCode, c.mark);
        EXPECT_EQ(r.shown.markPrice, 15);
        EXPECT_EQ(Rows("select ItemCode, CRate, NetCost, Stocked, OpeningQty, UAN, Description, "
                       "COST, Price, ItemDate, StockDate from ITEMS where BARCODE=" +
                       c.barcode),
                  (Texts{c.mark + "|1|1|1|0|-|" + c.description + "|80|95|2024-11-05|2024-11-05"}));
        // A new item writes no change log row.
        EXPECT_EQ(Scalar("select count(*) from ChangeRate"), "0");
    }
}

// A blank UAN is stored as "-". A number of at most six digits, 0 among them, is stored empty.
// Seven digits and more are kept once trimmed, and any text with a non-digit is kept as typed.
TEST_F(ItemSaveRuleTest, TheStoredUanFollowsTheTypedOne) {
    struct Case {
        std::string typed, stored;
    };
    const Case cases[] = {
        {"", "-"},      {"   ", "-"},           {"0", ""},
        {"123456", ""}, {"1234567", "1234567"}, {" 8961234567890 ", "8961234567890"},
        {"12a", "12a"}, {"AB'7", "AB'7"},       {"-", "-"}};
    // Each case saves under its own fresh barcode, 101 upward, so no case reads an earlier one's
    // row.
    long long barcode = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        rules::items::ItemRecord typed = Typed("Green Tea", std::to_string(++barcode));
        typed.uan = c.typed;
        const rules::items::ItemSaveResult r = rules::items::Save(*db, typed, Run());
        EXPECT_EQ(r.shown.uan, c.stored);
        // The StoredUan rule on its own must agree with what the save shows and stores.
        EXPECT_EQ(rules::items::StoredUan(c.typed), c.stored);
        EXPECT_EQ(Scalar("select UAN from ITEMS where BARCODE=" + std::to_string(barcode)),
                  c.stored);
    }
}

// Missing fields are gathered under one titled "Information Missing" text. A group refusal is
// passed on word for word. A barcode equal to the description gives an untitled stop.
TEST_F(ItemSaveRuleTest, ARefusedSaveWritesNothingAndSaysWhy) {
    struct Case {
        std::string description, department, section, groupRefusal, barcode;
        std::string text;
        bool titled;
    };
    const Case cases[] = {
        {"Tea", "", "Basmati", "", "", "Information Missing\nChoose the Department.", true},
        {"", "Grocery", "", "", "",
         "Information Missing\nEnter the Description.\nChoose the Section.", true},
        {"Tea", "Grocery", "Basmati", "Section: \"Bas\" is not in the list.", "",
         "Section: \"Bas\" is not in the list.", true},
        {"4501", "Grocery", "Basmati", "", "4501", "BarCode and Description are Same", false},
    };
    AddItem(10, "Rice", 10, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rules::items::ItemRecord typed = Typed(c.description, c.barcode);
        typed.department = c.department;
        typed.section = c.section;
        typed.groupRefusal = c.groupRefusal;
        const rules::items::ItemSaveResult r = rules::items::Save(*db, typed, Run());
        ASSERT_TRUE(r.stop.has_value());
        EXPECT_EQ(r.stop->text, c.text);
        EXPECT_EQ(r.stop->titled, c.titled);
        EXPECT_FALSE(r.checked);
        // Only the item added before the loop is in the table after every case, so no refused case
        // wrote a row.
        EXPECT_EQ(Rows("select BARCODE from ITEMS"), (Texts{"10"}));
        if (c.barcode.empty()) {
            // The number is shown, not written: the next save takes it afresh.
            EXPECT_EQ(r.shown.barCode, "11");
            EXPECT_EQ(r.provisional, 11);
        }
    }
}

// The run carries the first save's provisional number. When that number has been taken by then,
// the save takes the next free one, 12, and leaves item 11 as it is.
TEST_F(ItemSaveRuleTest, ANumberShownAndTakenMeanwhileIsNotReplaced) {
    AddItem(10, "Rice", 10, 12);
    rules::items::ItemRecord typed = Typed("Tea");
    typed.department.clear();
    const rules::items::ItemSaveResult first = rules::items::Save(*db, typed, Run());
    ASSERT_EQ(first.provisional, 11);
    AddItem(11, "Sugar", 50, 60);  // another computer saves item 11
    rules::items::ItemRecord again = first.shown;
    again.department = "Grocery";
    rules::items::ItemSaveRun run = Run();
    run.provisional = first.provisional;
    const rules::items::ItemSaveResult second = rules::items::Save(*db, again, run);
    EXPECT_FALSE(second.stop.has_value());
    EXPECT_EQ(second.shown.barCode, "12");
    EXPECT_EQ(Rows("select BARCODE, Description from ITEMS order by BARCODE"),
              (Texts{"10|Rice", "11|Sugar", "12|Tea"}));
}

// With 91127 taken the own numbers are used up. The save stops, shows no barcode and changes
// neither existing row.
TEST_F(ItemSaveRuleTest, TheOwnNumbersUsedUpStopTheSaveAndKeepItem91127) {
    AddItem(91126, "Rice", 10, 12);
    AddItem(91127, "Sugar", 80, 90);
    const rules::items::ItemSaveResult r = rules::items::Save(*db, Typed("Tea"), Run());
    ASSERT_TRUE(r.stop.has_value());
    EXPECT_NE(r.stop->text.find("used up"), std::string::npos);
    EXPECT_EQ(r.shown.barCode, "");
    EXPECT_EQ(Rows("select BARCODE, Description, COST from ITEMS order by BARCODE"),
              (Texts{"91126|Rice|10", "91127|Sugar|80"}));
}

// Whether the barcode is empty or names the existing 700, a series of three is stored as 701 to
// 703 with cost and price 1. Item 700 keeps its row, and the editor is emptied to 0 prices and a
// "-" UAN.
TEST_F(ItemSaveRuleTest, ASeriesNumbersNewItemsAndEmptiesTheEditor) {
    AddItem(700, "Trousers", 300, 450);
    for (const std::string barcode : {"", "700"}) {
        SCOPED_TRACE("barcode '" + barcode + "'");
        // Item 700 is kept between the two runs so both number on from it.
        Exec("delete from ITEMS where BARCODE<>700");
        const rules::items::ItemSaveResult r =
            rules::items::Save(*db, Typed("Shirt", barcode), Run(3));
        EXPECT_FALSE(r.stop.has_value());
        EXPECT_TRUE(r.seriesEmptied);
        EXPECT_EQ(r.shown.barCode, "");
        EXPECT_EQ(r.shown.price, 0);
        EXPECT_EQ(r.shown.cost, 0);
        EXPECT_EQ(r.shown.uan, "-");
        EXPECT_EQ(Rows("select BARCODE, Description, COST, Price, UAN, Stocked, NetCost from ITEMS "
                       "order by BARCODE"),
                  (Texts{"700|Trousers|300|450|-|NULL|NULL", "701|Shirt 1|1|1|0|1|0",
                         "702|Shirt 2|1|1|0|1|0", "703|Shirt 3|1|1|0|1|0"}));
        EXPECT_EQ(Scalar("select count(*) from ChangeRate"), "0");
    }
}

// The cases run in order on item 30, so each one's OldPrice is the price the case before stored:
// 120, then 125, then 130.
TEST_F(ItemSaveRuleTest, AnExistingItemKeepsItsOtherColumnsAndIsLogged) {
    AddItem(30, "Sugar 1 kg", 100, 120);
    Exec(
        "update ITEMS set OpenCost=95, Closing=5, Damage=2, Balance=3, fCurrentQty=4, [Row]=3 "
        "where BARCODE=30");
    struct Case {
        std::string description, longDescription;
        double price;
        std::string logged;
        size_t changes;
    };
    // Every save logs one row. A changed description also shows up in changes, and a long
    // description of "-" logs Deleted as 1.
    const Case cases[] = {
        {"Sugar 1 kg", "x", 125, "Asif|Sugar 1 kg|Sugar 1 kg|Manager|30|100|125|0|100|120", 0},
        {"چینی 1 kg", "x", 130, "Asif|Sugar 1 kg|چینی 1 kg|Manager|30|100|130|0|100|125", 1},
        {"چینی 1 kg", "-", 130, "Asif|چینی 1 kg|چینی 1 kg|Manager|30|100|130|1|100|130", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // The log is emptied so each case sees only its own row.
        Exec("delete from ChangeRate");
        rules::items::ItemRecord typed = Typed(c.description, "30");
        typed.cost = 100;
        typed.price = c.price;
        typed.longDescription = c.longDescription;
        const rules::items::ItemSaveResult r = rules::items::Save(*db, typed, Run());
        EXPECT_FALSE(r.stop.has_value());
        EXPECT_FALSE(r.numbered);
        EXPECT_EQ(Rows("select Name, OldDescription, NewDescription, userid, BarCode, Cost, Price, "
                       "Deleted, OldCost, OldPrice from ChangeRate"),
                  (Texts{c.logged}));
        ASSERT_EQ(r.changes.size(), c.changes);
        if (c.changes) {
            EXPECT_EQ(r.changes[0].before, "Sugar 1 kg");
            EXPECT_EQ(r.changes[0].after, c.description);
        }
        // The stock and position columns set before the loop survive every save, and ItemDate
        // becomes the fixed day.
        EXPECT_EQ(Rows("select Description, Price, OpenCost, Closing, Damage, Balance, "
                       "fCurrentQty, [Row], ItemDate from ITEMS where BARCODE=30"),
                  (Texts{c.description + "|" + sql::NumberLiteral(c.price) +
                         "|95|5|2|3|4|3|2024-11-05"}));  // the line position kept
    }
}

TEST_F(ItemSaveRuleTest, AFaultAtAnyStatementLeavesTheCatalogueAsItWas) {
    AddItem(40, "Tea 250 g", 200, 240);
    AddItem(41, "Tea 500 g", 380, 420);
    Exec("update ITEMS set OpenCost=190, Closing=7 where BARCODE=40");
    const auto items = [&] {
        return Rows(
            "select BARCODE, Description, COST, Price, OpenCost, Closing from ITEMS "
            "order by BARCODE");
    };
    // Both an edit of item 40 and a new series of two, from Run(2), are run against a fault at
    // each statement in turn.
    for (const std::string barcode : {"40", ""}) {
        SCOPED_TRACE("barcode '" + barcode + "'");
        const Texts before = items();
        rules::items::ItemRecord typed = Typed("Tea 250 g loose", barcode);
        typed.price = 260;
        fixtures::EveryStatementFailsInTurn(
            *db,
            [&](sql::Connection& c) { rules::items::Save(c, typed, Run(barcode.empty() ? 2 : 1)); },
            [&](const fixtures::FaultRun&) {
                // After each fault no transaction is left open and neither the catalogue nor the
                // log has changed.
                EXPECT_EQ(db->TransactionDepth(), 0);
                EXPECT_EQ(items(), before);
                EXPECT_EQ(Scalar("select count(*) from ChangeRate"), "0");
                return true;
            });
        // By the end the catalogue has changed, so the save took effect in some run.
        EXPECT_NE(items(), before);
        // The log is emptied so the next barcode's zero-count checks hold.
        Exec("delete from ChangeRate");
    }
}

}  // namespace
