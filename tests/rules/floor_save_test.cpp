// The floor save on a plain FloorDocument, called directly: who may change
// an item's cost with it, and what a refused save leaves.
#include <gtest/gtest.h>

#include <QDate>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/RulesShop.h"
#include "rules/FloorSave.h"

namespace {

using Rows_ = std::vector<std::string>;

class FloorSaveRuleTest : public rulestest::RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        AddItem(101, "Tea", 40, 60);
    }
    // One line of item 101: sale price 65, cost 41, with a change code.
    static rules::floor::FloorDocument Document(bool administrator, int change) {
        rules::floor::FloorDocument d;
        d.type = rules::floor::kSaleToFloor;
        d.proposedNumber = "7000001";
        d.supplier = 7;
        d.date = QDate(2024, 3, 3);
        d.today = QDate(2024, 3, 5);
        d.user = administrator ? "Manager" : "Clerk";
        d.administrator = administrator;
        rules::floor::FloorLine l;
        l.barcode = 101;
        l.r = 1;
        l.expiry = rules::documents::NoExpiryDate();
        l.packing = "24";
        l.qty = 2;
        l.cost = 41;
        l.sale = 65;
        l.change = change;
        d.lines = {l};
        return d;
    }
    Rows_ Dump() {
        Rows_ all;
        for (const char* t : {"PoMaster", "PODetail", "ChangeRate", "StockDetail", "ITEMS"})
            for (const std::string& r : Rows(std::string("select * from ") + t))
                all.push_back(std::string(t) + ":" + r);
        return all;
    }
};

// The change list offers costs to administrators only; a code left in a
// line's hidden Change cell (an opened document, a copied line) must not
// write a cost for anyone else either: the save itself refuses it, whoever
// calls it, and rolls the whole transaction back.
TEST_F(FloorSaveRuleTest, OnlyAnAdministratorChangesItemCosts) {
    struct Case {
        const char* name;
        bool admin;
        int change;
        bool saved;
        const char* item;  // 101's Packing|Price|Cost afterwards
    };
    const Case cases[] = {
        {"a cost code by a clerk is refused", false, 2, false, "12|60|40"},
        {"both by a clerk is refused", false, 3, false, "12|60|40"},
        {"the retail price by a clerk is saved", false, 1, true, "24|65|40"},
        {"no code by a clerk is saved", false, 0, true, "24|60|40"},
        {"a cost code by an administrator is saved", true, 2, true, "24|60|41"},
        {"both by an administrator is saved", true, 3, true, "24|65|41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("update ITEMS set Packing='12', Price=60, Cost=40 where BarCode=101");
        for (const char* t : {"PoMaster", "PODetail", "ChangeRate", "StockDetail"})
            Exec(std::string("delete from ") + t);
        const rules::floor::FloorDocument d = Document(c.admin, c.change);
        const Rows_ before = Dump();
        const std::string why = rules::floor::RefusalOf(d);
        if (c.saved) {
            EXPECT_EQ(why, "");
            rules::floor::Save(*db, d);
            EXPECT_EQ(Scalar("select count(*) from PoMaster where Types=5"), "1");
            EXPECT_EQ(Scalar("select count(*) from ChangeRate"), c.change ? "1" : "0");
        } else {
            EXPECT_EQ(why,
                      "Only an administrator may change item costs (Change 2 or 3). Clear the "
                      "Change of lines 1 or ask an administrator to save this document.");
            EXPECT_THROW(rules::floor::Save(*db, d), std::runtime_error);
            EXPECT_EQ(Dump(), before);
        }
        EXPECT_EQ(Scalar("select Packing, Price, Cost from ITEMS where BarCode=101"), c.item);
    }
}

}  // namespace
