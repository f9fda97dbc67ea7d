// The comparison every save and delete makes with the record as its window
// read it: what counts as a change of the record and what does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/RulesShop.h"
#include "fixtures/ShopDb.h"
#include "rules/ItemRecord.h"
#include "rules/StoredRecord.h"

namespace {

class StoredRecordTest : public rulestest::RulesShop {};

// An order of two lines and its item, read as a window reads them; then
// another connection (a second window or computer) does one thing, and the
// comparison says whether the record changed.
TEST_F(StoredRecordTest, WhatCountsAsAChangeOfTheRecordAsRead) {
    struct Case {
        const char* what;
        std::vector<std::string> statements;  // run on the other connection
        bool take = true;                     // the window read the record
        std::string refusal;                  // "" none, else the start of the text
    };
    const Case cases[] = {
        {"nothing done", {}, true, ""},
        {"the lines rewritten in another order",
         {"delete from PODetail where PoNo=4000001",
          "insert into PODetail (PoNo, Types, BarCode, Qty, Cost) values (4000001, 1, 30, 12, "
          "98.35)",
          "insert into PODetail (PoNo, Types, BarCode, Qty, Cost) values (4000001, 1, 10, 5, "
          "1416.1)"},
         true,
         ""},
        {"a cost changed in its last digit (money keeps four)",
         {"update PODetail set Cost=1416.1001 where BarCode=10"},
         true,
         "Order 4000001 was changed in another window or on another computer"},
        {"a carried column changed (the item's line position and order figures)",
         {"update ITEMS set [Row]=7, PurchaseQty=24, SaleQty=10, Packing='6' where BARCODE=10"},
         true,
         ""},
        {"a shown column of the item changed",
         {"update ITEMS set Price=1650 where BARCODE=10"},
         true,
         "Item 10 was changed in another window or on another computer"},
        {"the record deleted",
         {"delete from PODetail where PoNo=4000001", "delete from ITEMS where BARCODE=10"},
         true,
         "Order 4000001 was deleted in another window or on another computer"},
        {"a snapshot never taken", {"update PODetail set Cost=1 where BarCode=10"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from PODetail");
        Exec("delete from ITEMS");
        AddItem(10, "Basmati Rice 5 kg", 1416.1, 1600);
        AddItem(30, "Sugar 1 kg", 98.35, 120);
        Exec("update ITEMS set [Row]=1, PurchaseQty=0, SaleQty=0, Packing='12' where BARCODE=10");
        Exec(
            "insert into PODetail (PoNo, Types, BarCode, Qty, Cost) values (4000001, 1, 10, 5, "
            "1416.1)");
        Exec(
            "insert into PODetail (PoNo, Types, BarCode, Qty, Cost) values (4000001, 1, 30, 12, "
            "98.35)");
        rules::records::Snapshot order(
            "Order 4000001", {"select BarCode, Qty, Cost from PODetail where PoNo=4000001"});
        rules::records::Snapshot item = rules::items::StoredItem(10);
        if (c.take) {
            order.Take(*db);
            item.Take(*db);
        }
        auto other = fixtures::OpenAgain(*db);
        for (const std::string& s : c.statements) other->Execute(s);
        std::string why = order.ChangedSince(*db);
        const std::string itemWhy = item.ChangedSince(*db);
        if (why.empty()) why = itemWhy;
        if (c.refusal.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << why;
            // The text names what the clerk can do next.
            EXPECT_NE(why.find("nothing was written. "), std::string::npos) << why;
            EXPECT_THROW(rules::records::Check(*db, c.refusal.rfind("Item", 0) == 0 ? item : order),
                         rules::records::RecordChanged);
        }
    }
}

}  // namespace
