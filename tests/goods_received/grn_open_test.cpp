// Opening a saved stock document, Edit (12) and Delete (13): round trips of
// every mode with the ledger and the order's received mark after each step.
#include <gtest/gtest.h>

#include "fixtures/Shop.h"
#include "goods_received/GrnShop.h"
#include "rules/GrnOpen.h"

namespace {

using grntest::GrnShopTest;
using grntest::SampleNote;
using rules::goods_received::GrnDocument;
using rules::goods_received::OpenNote;
using rules::goods_received::Save;
using rules::goods_received::SetAsideNote;

// The entry day given to every save; opening reads the note's own date back as 5 March, so the two
// dates stay distinguishable.
const QDate kToday(2026, 3, 9);

// Adds snapshot helpers, so that a round trip can compare tables before and after each step.
class GrnOpenTest : public GrnShopTest {
  protected:
    // The saved note without its serials and entry date, which a new save
    // renews.
    std::vector<std::string> Note() {
        // Header rows come first, ordered by Types so that a set-aside or deleted copy sorts after
        // the live one; detail rows follow in the same vector, so one equality checks both tables.
        std::vector<std::string> out = Rows(
            "select Fileno, NetProfit, G, PLess, Less, BillNo, Post, GrnNo, GrnDate, PoNO, "
            "PoDate, SupplierId, Discount, Gst, Remarks, Types, UserName, Total, Pdisc, GTotal, "
            "NetTotal from Purchase order by Types");
        // Details are ordered by types, then R (the grid position), so rows line up the same way
        // after every save.
        for (std::string& r :
             Rows("select GrnDate, Post, P, Price, TotalDiscount, dTotalGst, DNetTotal, dPdisc, "
                  "dGst, DPLess, R, GrnNo, BarCode, Qty, FreeQty, AcceptQty, RejectQty, Cost, "
                  "Total, Discount, ItemCode, Expirey, types, wQty from PurchaseDetail order by "
                  "types, R"))
            out.push_back(std::move(r));
        return out;
    }
    std::vector<std::string> Ledger() {
        // SrNo and BarCode break ties within a type, so two snapshots compare row by row.
        return Rows("select * from StockDetail order by Types, SrNo, BarCode");
    }
    // Rebuilds a saveable document from an opened note: the header as it is, and only each opened
    // line's inner line, dropping extras such as gTotal and department.
    static GrnDocument AsDocument(const rules::goods_received::OpenedNote& o) {
        GrnDocument d;
        d.header = o.header;
        for (const auto& l : o.lines) d.lines.push_back(l.line);
        return d;
    }
};

TEST_F(GrnOpenTest, EveryModeRoundTripsThroughOpenEditAndDelete) {
    for (int type :
         {rules::goods_received::doctype::kGoodsReceived, rules::goods_received::doctype::kOpening,
          rules::goods_received::doctype::kClosing, rules::goods_received::doctype::kShortExcess}) {
        SCOPED_TRACE(type);
        // Rebuilds the shop for each mode, so every mode starts empty and its first save again
        // gets 4000001.
        SetUp();
        const bool grn = type == rules::goods_received::doctype::kGoodsReceived;
        rules::goods_received::Save(*db, SampleNote(type), kToday);
        const auto saved = Note();
        const auto ledger = Ledger();
        // Only goods received posts to the ledger: three rows for the sample note, none for the
        // other modes.
        EXPECT_EQ(ledger.size(), grn ? 3u : 0u);

        // Opened and saved again unchanged: the same note, the same posting.
        auto opened = OpenNote(*db, type, 4000001);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->header.ownDocument);
        EXPECT_EQ(opened->header.book, "57");
        EXPECT_EQ(opened->header.grnDate, QDate(2026, 3, 5));
        EXPECT_EQ(opened->header.supplierName, "Acme");
        EXPECT_EQ(opened->total, "790");
        EXPECT_EQ(opened->pdisc, "3.8");
        EXPECT_EQ(opened->netTotal, "760");
        // Four lines, including the free-only line, which keeps its grid position 5.
        ASSERT_EQ(opened->lines.size(), 4u);
        const auto& second = opened->lines[1];
        EXPECT_EQ(second.line.acceptQty, "5");
        EXPECT_EQ(second.line.discount, "10");
        EXPECT_EQ(second.gTotal, "200");
        EXPECT_EQ(opened->lines[2].line.wQty, "6");
        EXPECT_EQ(opened->lines[3].r, "5");
        EXPECT_EQ(second.department, "Grocery");
        // Saving the opened document unchanged must reproduce header, details and ledger exactly;
        // Note() leaves out what a save renews.
        rules::goods_received::Save(*db, AsDocument(*opened), kToday);
        EXPECT_EQ(Note(), saved);
        EXPECT_EQ(Ledger(), ledger);
        // The order is marked received (1) only by a goods-received note; other modes leave it 0.
        EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{grn ? "1" : "0"});

        // Edit: set aside as 12, posting gone, order open again.
        auto edit = SetAsideNote(*db, type, 4000001, rules::goods_received::doctype::kSetAside);
        EXPECT_EQ(edit.headers, 1);
        EXPECT_EQ(edit.lines, 4);
        EXPECT_EQ(edit.ledgerRows, grn ? 3 : 0);
        // The reopened order number is reported only when a note had marked one.
        EXPECT_EQ(edit.order, grn ? 4000001 : 0);
        EXPECT_TRUE(Ledger().empty());
        EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
        // Once set aside, the note no longer opens under its original type.
        EXPECT_FALSE(OpenNote(*db, type, 4000001));
        // ... and saved again: live with its posting, the edited version kept.
        // A note taken back is held by its window, which compares nothing.
        GrnDocument takenBack = AsDocument(*opened);
        // With stored cleared, the save compares nothing against an earlier state of the note.
        takenBack.header.stored = {};
        rules::goods_received::Save(*db, takenBack, kToday);
        EXPECT_EQ(Ledger(), ledger);
        // The live copy under the original type and the set-aside copy under 12 both remain.
        EXPECT_EQ(Rows("select Types from Purchase order by Types"),
                  (std::vector<std::string>{std::to_string(type), "12"}));

        // Delete: marked 13, posting gone, order open again; nothing left to delete.
        auto del = SetAsideNote(*db, type, 4000001, rules::goods_received::doctype::kDeleted);
        EXPECT_EQ(del.headers, 1);
        EXPECT_TRUE(Ledger().empty());
        EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select Types, count(*) from PurchaseDetail group by Types"),
                  (std::vector<std::string>{"12|4", "13|4"}));
        EXPECT_EQ(
            SetAsideNote(*db, type, 4000001, rules::goods_received::doctype::kDeleted).headers, 0);
    }
}

// A type-5 ledger row sharing SrNo 4000001 must survive, and the order's mark must stay, so Edit
// removes postings by type and not by number alone.
TEST_F(GrnOpenTest, EditingAStockDocumentLeavesFloorPostingsAndOrdersAlone) {
    rules::goods_received::Save(*db, SampleNote(rules::goods_received::doctype::kClosing), kToday);
    Exec("update PoMaster set GrnNo=1");
    Exec(
        "insert into StockDetail (SrNo,sDate,BarCode,wQty,fQty,dQty,tQty,Post,Types) values "
        "(4000001,'03/09/2026',100,-3,3,0,0,1,5)");
    const auto before = Ledger();
    SetAsideNote(*db, rules::goods_received::doctype::kClosing, 4000001,
                 rules::goods_received::doctype::kSetAside);
    EXPECT_EQ(Ledger(), before);
    EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"1"});
}

// Only the pack item's description varies between cases; the first is shown as its base item 100,
// and the others stay as 500.
TEST_F(GrnOpenTest, PackLinesAreShownAsTheirBaseItem) {
    struct Case {
        const char* description;
        std::vector<std::string> shown;  // BarCode, Qty, AcceptQty, wQty, Cost, Sale, Total, P
    };
    const std::vector<Case> cases = {
        {"100 12 BISCUIT PACK", {"100", "2", "2", "1", "120", "60", "240", "False"}},
        {"100 12", {"500", "24", "24", "12", "10", "5", "240", "12"}},
        {"100 X PACK", {"500", "24", "24", "12", "10", "5", "240", "12"}},
        {"100 0 EMPTY PACK", {"500", "24", "24", "12", "10", "5", "240", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Exec("delete from ITEMS where BARCODE=500");
        fixtures::ItemRow pack = fixtures::BareItem(500, c.description);
        pack.itemCode = "Packing";
        pack.cost = 10;
        pack.price = 5;
        pack.packing = "12";
        fixtures::Shop(*db).AddItem(pack);
        GrnDocument d = SampleNote();
        d.header.discount = "";
        // Worked case: 24 units of 500 at cost 10 with a pack of 12 show as item 100 with qty
        // 24/12=2, wQty 12/12=1, cost 10×12=120, sale 5×12=60, and the total unchanged at 240.
        d.lines = {grntest::Line(0, "500", "24", "0", "24", "12", "10", "5", "240")};
        rules::goods_received::Save(*db, d, kToday);
        auto o = OpenNote(*db, 1, 4000001);
        ASSERT_TRUE(o);
        ASSERT_EQ(o->lines.size(), 1u);
        const auto& l = o->lines[0].line;
        EXPECT_EQ((std::vector<std::string>{l.barCode, l.qty, l.acceptQty, l.wQty, l.cost, l.sale,
                                            l.total, l.p}),
                  c.shown);
        // Clearing the saved note lets the next case's save take 4000001 again.
        Exec("delete from Purchase");
        Exec("delete from PurchaseDetail");
    }
}

TEST_F(GrnOpenTest, ANoteThatIsNotThereOpensNothing) {
    rules::goods_received::Save(*db, SampleNote(rules::goods_received::doctype::kOpening), kToday);
    // Lookups match type as well as number: the saved opening note is not found as goods received,
    // and number 0 finds nothing.
    EXPECT_FALSE(OpenNote(*db, rules::goods_received::doctype::kGoodsReceived, 4000001));
    EXPECT_FALSE(OpenNote(*db, rules::goods_received::doctype::kOpening, 0));
    EXPECT_EQ(SetAsideNote(*db, rules::goods_received::doctype::kGoodsReceived, 4000001,
                           rules::goods_received::doctype::kDeleted)
                  .headers,
              0);
    // Deleting under the wrong type left the opening note's header in place.
    EXPECT_EQ(Rows("select Types from Purchase"), std::vector<std::string>{"4"});
}

}  // namespace
