// Saving a stock document: what each mode writes, the ledger posting, the
// refusals, and that a save lands whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/sql/DbError.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/SmallDisk.h"
#include "goods_received/GrnShop.h"
#include "rules/GrnOpen.h"

namespace {

using grntest::GrnShopTest;
using grntest::SampleNote;
using rules::goods_received::GrnDocument;
using rules::goods_received::Save;

const QDate kSaveDay(2026, 3, 9);

class GrnSaveTest : public GrnShopTest {
  protected:
    std::vector<std::string> Ledger() {
        return Rows(
            "select Types, SrNo, sDate, BarCode, wQty, fQty, dQty, tQty, Post, AvgSale, "
            "AvgPurchase from StockDetail order by Types, SrNo, BarCode");
    }
    // Every row of every table a save may touch.
    std::vector<std::string> Dump() {
        std::vector<std::string> out;
        for (const char* q : {"select * from Purchase order by SrNo",
                              "select * from PurchaseDetail order by SrNo, GrnNo, types, R",
                              "select * from StockDetail order by Types, SrNo, BarCode",
                              "select * from PoMaster order by PoNo, Types",
                              "select * from SupplierItems order by SupplierId, BarCode",
                              "select BarCode, NetCost from ITEMS order by BarCode"})
            for (std::string& r : Rows(q)) out.push_back(std::move(r));
        return out;
    }
};

TEST_F(GrnSaveTest, EachModeWritesItsRowsAndOnlyGoodsReceivedPosts) {
    for (int type :
         {rules::goods_received::doctype::kGoodsReceived, rules::goods_received::doctype::kOpening,
          rules::goods_received::doctype::kClosing, rules::goods_received::doctype::kShortExcess}) {
        SCOPED_TRACE(type);
        SetUp();  // a fresh shop per mode
        const auto r = rules::goods_received::Save(*db, SampleNote(type), kSaveDay);
        EXPECT_EQ(r.number, "4000001");
        EXPECT_FALSE(r.moved);
        EXPECT_EQ(r.linesWritten, 4);
        EXPECT_DOUBLE_EQ(r.totals.total, 790);
        EXPECT_DOUBLE_EQ(r.totals.pdisc, 3.8);
        EXPECT_DOUBLE_EQ(r.totals.netTotal, 760);
        EXPECT_DOUBLE_EQ(r.netProfit, 419.64);
        EXPECT_EQ(r.margin, "55.22 %");
        const std::string T = std::to_string(type);
        EXPECT_EQ(
            Rows("select Fileno, NetProfit, EntryDate, G, PLess, Less, BillNo, Post, GrnNo, "
                 "GrnDate, PoNO, PoDate, SupplierId, Discount, Gst, Remarks, Types, "
                 "UserName, Total, Pdisc, GTotal, NetTotal, SrNo from Purchase"),
            std::vector<std::string>{"0|419.64|2026-03-09|57|0|0|B-1|0|4000001|2026-03-05|"
                                     "4000001|2026-03-01|4|30|0|first|" +
                                     T + "|Manager|790|3.8|0|760|" + std::to_string(r.serial)});
        // R keeps the grid positions; the free-only line is written too.
        EXPECT_EQ(
            Rows("select R, BarCode, Qty, FreeQty, AcceptQty, wQty, Cost, Total, Discount, "
                 "Price, TotalDiscount, DNetTotal, dPdisc, Expirey, types, SrNo, GrnDate "
                 "from PurchaseDetail order by R"),
            (std::vector<std::string>{"1|100|10|0|10|4|40|400|0|60|384.8|384.8|3.8|2026-12-07|" +
                                          T + "|" + std::to_string(r.serial) + "|2026-03-05",
                                      "2|100|5|1|5|0|42|210|10|60|192.4|192.4|3.8|1900-01-01|" + T +
                                          "|" + std::to_string(r.serial) + "|2026-03-05",
                                      "3|200|6|0|6|6|30|180|0|45|173.16|173.16|3.8|1900-01-01|" +
                                          T + "|" + std::to_string(r.serial) + "|2026-03-05",
                                      "5|300|0|6|0|0|0|0|0|12|0|0|3.8|1900-01-01|" + T + "|" +
                                          std::to_string(r.serial) + "|2026-03-05"}));
        if (type == rules::goods_received::doctype::kGoodsReceived) {
            EXPECT_EQ(r.ledgerRows, 3);
            EXPECT_EQ(Ledger(),
                      (std::vector<std::string>{"1|4000001|2026-03-05|100|4|12|0|0|1|0|36.08",
                                                "1|4000001|2026-03-05|200|6|0|0|0|1|0|28.86",
                                                "1|4000001|2026-03-05|300|0|6|0|0|1|0|0"}));
            EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"1"});
            // 100 came at two costs: the list keeps one row, the last group's.
            EXPECT_EQ(Rows("select SupplierId, SupplierName, BarCode, Description, Qty, Price, "
                           "Sdate from SupplierItems order by BarCode"),
                      (std::vector<std::string>{"4|Acme|100|Basmati Rice|5|42|2026-03-05",
                                                "4|Acme|200|Brown Rice|6|30|2026-03-05",
                                                "4|Acme|300|Cream Cake|0|0|2026-03-05"}));
            EXPECT_EQ(Rows("select BarCode, NetCost from ITEMS order by BarCode"),
                      (std::vector<std::string>{"100|36.08", "200|28.86", "300|0", "400|1"}));
        } else {
            EXPECT_EQ(r.ledgerRows, 0);
            EXPECT_TRUE(Ledger().empty());
            EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
            EXPECT_TRUE(Rows("select * from SupplierItems").empty());
            EXPECT_EQ(Rows("select NetCost from ITEMS where NetCost<>1"),
                      std::vector<std::string>{});
        }
    }
}

// Each written line keeps its own expiry, whatever the lines before it had:
// a date, none, the same date again, another date; a line left out between
// them changes nothing.
TEST_F(GrnSaveTest, EachLineKeepsItsOwnExpiry) {
    GrnDocument d = SampleNote();
    d.lines[0].expirey = QDate(2026, 12, 7);
    d.lines[1].expirey = QDate();
    d.lines[2].expirey = QDate(2026, 12, 7);
    d.lines[3].expirey = QDate(2027, 2, 11);
    rules::goods_received::GrnLine empty = grntest::Line(3, "", "", "", "", "", "", "", "");
    empty.expirey = QDate(2026, 4, 8);
    d.lines.insert(d.lines.begin() + 3, empty);
    rules::goods_received::Save(*db, d, kSaveDay);
    EXPECT_EQ(
        Rows("select R, Expirey from PurchaseDetail order by R"),
        (std::vector<std::string>{"1|2026-12-07", "2|1900-01-01", "3|2026-12-07", "5|2027-02-11"}));
}

TEST_F(GrnSaveTest, SavingAgainReplacesTheNoteAndItsPostingOnce) {
    GrnDocument d = SampleNote();
    const auto first = rules::goods_received::Save(*db, d, kSaveDay);
    d.header.ownDocument = true;
    d.header.grnDate = QDate(2026, 3, 6);
    d.lines[2].acceptQty = "8";
    d.lines[2].total = "240";
    rules::goods_received::Save(*db, d, kSaveDay);
    const auto third = rules::goods_received::Save(*db, d, kSaveDay);
    EXPECT_GT(third.serial, first.serial);
    EXPECT_EQ(Rows("select count(*), max(SrNo) from Purchase"),
              std::vector<std::string>{"1|" + std::to_string(third.serial)});
    EXPECT_EQ(Rows("select count(*), min(SrNo), max(SrNo), min(types), max(types) from "
                   "PurchaseDetail"),
              std::vector<std::string>{"4|" + std::to_string(third.serial) + "|" +
                                       std::to_string(third.serial) + "|1|1"});
    EXPECT_EQ(
        Rows("select BarCode, fQty, sDate from StockDetail order by BarCode"),
        (std::vector<std::string>{"100|12|2026-03-06", "200|2|2026-03-06", "300|6|2026-03-06"}));
    EXPECT_EQ(Rows("select count(*) from SupplierItems"), std::vector<std::string>{"3"});
}

TEST_F(GrnSaveTest, AnotherWindowsNoteIsNeverReplaced) {
    const auto first = rules::goods_received::Save(*db, SampleNote(), kSaveDay);
    const auto before = Rows("select * from PurchaseDetail order by R");
    // A second window proposed the same number before the first saved.
    GrnDocument other = SampleNote();
    other.lines = {grntest::Line(0, "400", "3", "0", "3", "0", "5", "8", "15")};
    other.header.discount = "";
    other.header.poNo = "4000002";  // another order of the supplier
    const auto r = rules::goods_received::Save(*db, other, kSaveDay);
    EXPECT_TRUE(r.moved);
    EXPECT_EQ(r.number, "4000002");
    EXPECT_EQ(Rows("select * from PurchaseDetail where GrnNo=4000001 order by R"), before);
    EXPECT_EQ(Rows("select SrNo, BarCode, fQty from StockDetail where BarCode=400"),
              std::vector<std::string>{"4000002|400|3"});
    EXPECT_EQ(Rows("select count(*) from StockDetail where SrNo=4000001"),
              std::vector<std::string>{"3"});
    (void)first;
}

TEST_F(GrnSaveTest, ANoteTakenBackByEditKeepsItsNumber) {
    rules::goods_received::Save(*db, SampleNote(), kSaveDay);
    // Taken back by Edit in one window ...
    rules::goods_received::SetAsideNote(*db, rules::goods_received::doctype::kGoodsReceived,
                                        4000001, rules::goods_received::doctype::kSetAside);
    // ... while another window proposes the same number for a new note.
    GrnDocument other = SampleNote();
    other.header.discount = "";
    other.header.poNo = "4000002";  // another order of the supplier
    other.lines = {grntest::Line(0, "400", "3", "0", "3", "0", "5", "8", "15")};
    const auto r = rules::goods_received::Save(*db, other, kSaveDay);
    EXPECT_TRUE(r.moved);
    EXPECT_EQ(r.number, "4000002");
    // The first window saves its note again under its own number.
    GrnDocument own = SampleNote();
    own.header.ownDocument = true;
    EXPECT_EQ(rules::goods_received::Save(*db, own, kSaveDay).number, "4000001");
    EXPECT_EQ(Rows("select GrnNo, Types, count(*) from PurchaseDetail group by GrnNo, Types "
                   "order by GrnNo, Types"),
              (std::vector<std::string>{"4000001|1|4", "4000001|12|4", "4000002|1|1"}));
}

// An order is received once: a save whose order another note already
// receives (live, or taken back by Edit and not saved again) writes nothing
// and says which note, unless the operator agreed to receive it again.
TEST_F(GrnSaveTest, AnOrderAnotherNoteReceivesIsNotReceivedAgainUnasked) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // statements run after note 4000001 was saved
        const char* receivedOn;           // what the second save reports
    };
    const Case cases[] = {
        {"a live note", {}, "4000001"},
        {"taken back by Edit",
         {"update Purchase set types=12", "delete from StockDetail",
          "insert into NoteHolds values (4000001, 1, '" + rules::goods_received::ThisProgram() +
              "')"},
         "4000001"},
        {"saved again after Edit",
         {"insert into Purchase (GrnNo, PoNO, Types) select GrnNo, PoNO, 12 from Purchase"},
         "4000001"},
        {"deleted", {"update Purchase set types=13"}, ""},
        {"deleted after an Edit",
         {"insert into Purchase (GrnNo, PoNO, Types) select GrnNo, PoNO, 12 from Purchase",
          "update Purchase set types=13 where Types=1"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        rules::goods_received::Save(*db, SampleNote(), kSaveDay);
        for (const std::string& s : c.before) Exec(s);
        const auto before = Dump();
        GrnDocument second = SampleNote();  // a second window's note of the same order
        second.header.discount = "";
        second.lines = {grntest::Line(0, "400", "3", "0", "3", "0", "5", "8", "15")};
        auto r = rules::goods_received::Save(*db, second, kSaveDay);
        EXPECT_EQ(r.receivedOn, c.receivedOn);
        if (!r.receivedOn.empty()) {
            EXPECT_EQ(Dump(), before);
            second.header.receiveAgain = true;  // the operator said Yes
            r = rules::goods_received::Save(*db, second, kSaveDay);
            EXPECT_EQ(r.receivedOn, "");
            EXPECT_EQ(r.number, "4000002");
        }
        EXPECT_EQ(Rows("select SrNo, fQty from StockDetail where BarCode=400"),
                  std::vector<std::string>{r.number + "|3"});
    }
    // Other stock documents receive no order: they are never asked.
    SetUp();
    rules::goods_received::Save(*db, SampleNote(), kSaveDay);
    EXPECT_EQ(rules::goods_received::Save(*db, SampleNote(rules::goods_received::doctype::kOpening),
                                          kSaveDay)
                  .receivedOn,
              "");
}

// A note taken back keeps its number only while the program whose window
// took it back runs; then a new note may take the number, and the set-aside
// version stays as history.
TEST_F(GrnSaveTest, AHoldKeepsTheNumberOnlyWhileItsProgramRuns) {
    const std::string me = rules::goods_received::ThisProgram();
    const size_t startAt = me.rfind(':');
    const size_t pidAt = me.rfind(':', startAt - 1);
    const std::string host = me.substr(0, pidAt);
    const std::string pid = me.substr(pidAt + 1, startAt - pidAt - 1);
    struct Case {
        const char* name;
        std::string holder;
        bool held;
    };
    const Case cases[] = {
        {"this program", me, true},
        {"a program of this computer that ended", host + ":99999999:5", false},
        {"a later program with the same id", host + ":" + pid + ":1", false},
        {"a program of another computer", "till-7.shop:4242:99", true},
        {"left by its window", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        rules::goods_received::Save(*db, SampleNote(), kSaveDay);
        rules::goods_received::SetAsideNote(*db, rules::goods_received::doctype::kGoodsReceived,
                                            4000001, rules::goods_received::doctype::kSetAside, {},
                                            c.holder);
        EXPECT_EQ(rules::goods_received::ProgramRuns(c.holder), c.held);
        GrnDocument other = SampleNote();
        other.header.poNo = "4000002";
        const auto r = rules::goods_received::Save(*db, other, kSaveDay);
        EXPECT_EQ(r.moved, c.held);
        EXPECT_EQ(r.number, c.held ? "4000002" : "4000001");
        // Saved over: the hold is gone with the note it held.
        EXPECT_EQ(Rows("select count(*) from NoteHolds"),
                  std::vector<std::string>{c.held ? "1" : "0"});
    }
}

TEST_F(GrnSaveTest, NetProfitAndNetCostCountOnlyWrittenLines) {
    GrnDocument d = SampleNote();
    d.header.discount = "";
    d.lines = {grntest::Line(0, "100", "4", "0", "4", "0", "40", "60", "160"),
               // no amount and no quantity: not written, adds no profit
               grntest::Line(1, "200", "9", "0", "0", "0", "30", "45", "0"),
               // returned as much as received: written, its net cost unknown
               grntest::Line(2, "400", "2", "0", "2", "0", "5", "8", "10"),
               grntest::Line(3, "400", "-2", "0", "-2", "0", "5", "8", "-10")};
    const auto r = rules::goods_received::Save(*db, d, kSaveDay);
    EXPECT_EQ(r.linesWritten, 3);
    EXPECT_DOUBLE_EQ(r.netProfit, 80);
    EXPECT_EQ(r.netCostSkipped, std::vector<std::string>{"400"});
    EXPECT_NE(rules::goods_received::NetCostNote(r).find("400"), std::string::npos);
    EXPECT_EQ(Rows("select BarCode, NetCost from ITEMS order by BarCode"),
              (std::vector<std::string>{"100|40", "200|1", "300|1", "400|1"}));
    EXPECT_EQ(Rows("select BarCode from StockDetail"), std::vector<std::string>{"100"});
}

TEST_F(GrnSaveTest, LargeAmountsAddUpToTheCent) {
    GrnDocument d = SampleNote();
    d.header.discount = "";
    d.lines = {grntest::Line(0, "100", "1", "0", "1", "0", "2500000", "2600000", "2500000"),
               grntest::Line(1, "200", "1", "0", "1", "0", "2500000.01", "2600000", "2500000.01")};
    const auto r = rules::goods_received::Save(*db, d, kSaveDay);
    EXPECT_EQ(r.totals.total, 5000000.01);
    EXPECT_EQ(r.totals.netTotal, 5000000.01);
    EXPECT_EQ(Rows("select Total, NetTotal from Purchase"),
              std::vector<std::string>{"5000000.01|5000000.01"});
    EXPECT_EQ(Rows("select BarCode, Total, DNetTotal from PurchaseDetail order by R"),
              (std::vector<std::string>{"100|2500000|2500000", "200|2500000.01|2500000.01"}));
}

TEST_F(GrnSaveTest, DocumentsThatCannotBeSavedAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::function<void(GrnDocument&)> change;
        const char* says;  // empty: the document is accepted
    };
    const std::vector<Case> cases = {
        {"no book number", [](GrnDocument& d) { d.header.book = ""; }, "Enter Invoice No"},
        {"book number 0", [](GrnDocument& d) { d.header.book = "0"; }, "Enter Invoice No"},
        {"book number of blanks", [](GrnDocument& d) { d.header.book = "   "; },
         "Enter Invoice No"},
        {"book number 12A", [](GrnDocument& d) { d.header.book = "12A"; }, ""},
        {"net total 0",
         [](GrnDocument& d) {
             d.header.discount = "";
             for (auto& l : d.lines) l.total = "0";
         },
         "net total is 0"},
        {"amount without barcode", [](GrnDocument& d) { d.lines[2].barCode = " "; },
         "Line 3 has an amount or a quantity but no barcode"},
        {"no line with a quantity",
         [](GrnDocument& d) {
             for (auto& l : d.lines) l.acceptQty = l.freeQty = "";
         },
         "No line has an accepted or free quantity"},
        {"no note number", [](GrnDocument& d) { d.header.grnNo = ""; }, "no note number"},
        // An expiry cell that is no date is refused by the window, which
        // reads the cell (grn_dates_test); a note without an expiry is saved.
        {"no date", [](GrnDocument& d) { d.header.grnDate = QDate(); }, "Grn Date"},
        {"no expiry", [](GrnDocument& d) { d.lines[1].expirey = QDate(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrnDocument d = SampleNote();
        c.change(d);
        const std::string why = rules::goods_received::RefusalOf(d);
        if (std::string(c.says).empty()) {
            EXPECT_EQ(why, "");
            continue;
        }
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_THROW(rules::goods_received::Save(*db, d, kSaveDay), std::invalid_argument);
        EXPECT_TRUE(Rows("select * from Purchase").empty());
    }
}

// Each typed number is held against its own column's range: a value one
// column holds and the next refuses tells whether the check read the right
// column's type (int, numeric(18, 3) or money).
TEST_F(GrnSaveTest, TypedNumbersAreHeldAgainstTheirOwnColumns) {
    struct Case {
        const char* what;
        std::function<void(GrnDocument&)> change;
        const char* says;  // empty: the document is accepted
    };
    const std::vector<Case> cases = {
        {"book number within int", [](GrnDocument& d) { d.header.book = "2147483647"; }, ""},
        {"book number beyond int", [](GrnDocument& d) { d.header.book = "2147483648"; },
         "Book No: 2147483648 is more than this field can hold. The largest is 2147483647."},
        {"less within money", [](GrnDocument& d) { d.header.discount = "922337203685477.5"; }, ""},
        {"less just beyond money", [](GrnDocument& d) { d.header.discount = "922337203685477.58"; },
         "Less: 922337203685477.58 is more than this field can hold"},
        {"less beyond money", [](GrnDocument& d) { d.header.discount = "10000000000000000"; },
         "Less: 10000000000000000 is more than this field can hold"},
        {"an exponent is no amount typed", [](GrnDocument& d) { d.header.discount = "1e3"; },
         "Less: \"1e3\" is not a number this box can take"},
        {"quantity within numeric(18, 3)",
         [](GrnDocument& d) { d.lines[1].qty = "99999999999999.999"; }, ""},
        {"quantity beyond numeric(18, 3)",
         [](GrnDocument& d) { d.lines[1].qty = "9999999999999999"; },
         "Row 2, Qty: 9999999999999999 is more than this field can hold. The largest is "
         "999999999999999.999."},
        {"cost beyond money, money holds more than a quantity",
         [](GrnDocument& d) { d.lines[0].cost = "9999999999999999"; },
         "Row 1, Cost: 9999999999999999 is more than this field can hold. The largest is "
         "922337203685477.5807."},
        {"warehouse quantity of the ledger's column",
         [](GrnDocument& d) { d.lines[2].wQty = "1000000000000000"; },
         "Row 3, W H Qty: 1000000000000000 is more than"},
        {"a word for a number", [](GrnDocument& d) { d.lines[0].acceptQty = "ten"; },
         "Row 1, A.Qty: \"ten\" is not a number this box can take"},
        // The note's only amount typed as a word: named where it stands,
        // never taken for a note whose net total is 0.
        {"the one line's quantity a word",
         [](GrnDocument& d) {
             d.lines.resize(1);
             d.lines[0].acceptQty = "abc";
             d.lines[0].total = "";
             d.lines[0].freeQty = "";
         },
         "Row 1, A.Qty: \"abc\" is not a number this box can take"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrnDocument d = SampleNote();
        c.change(d);
        const std::string why = rules::goods_received::RefusalOf(*db, d);
        if (std::string(c.says).empty()) {
            EXPECT_EQ(why, "");
            continue;
        }
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_THROW(rules::goods_received::Save(*db, d, kSaveDay), std::invalid_argument);
        EXPECT_TRUE(Rows("select * from Purchase").empty());
    }
}

// A barcode that is no whole number within the column's range was stored
// as -9223372036854775808 or 0: the save is refused naming the line, and
// nothing is written.
TEST_F(GrnSaveTest, ALineWhoseBarcodeIsNoWholeNumberIsRefusedByRow) {
    for (const char* barcode : {"12345678901234567890", "1e25", "abc", "200.5", "-1e19"}) {
        SCOPED_TRACE(barcode);
        GrnDocument d = SampleNote();
        d.lines[2].barCode = barcode;
        try {
            rules::goods_received::Save(*db, d, kSaveDay);
            ADD_FAILURE() << "saved";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("Row 3, BarCode: \"" + std::string(barcode)),
                      std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(Rows("select * from Purchase").empty());
        EXPECT_TRUE(Rows("select * from PurchaseDetail").empty());
        EXPECT_TRUE(Rows("select * from StockDetail").empty());
    }
    // a whole number written another way is that number
    GrnDocument d = SampleNote();
    d.lines[2].barCode = "2e2";
    rules::goods_received::Save(*db, d, kSaveDay);
    EXPECT_EQ(Rows("select distinct BarCode from PurchaseDetail order by BarCode"),
              (std::vector<std::string>{"100", "200", "300"}));
}

TEST_F(GrnSaveTest, AFaultAtAnyStatementLeavesTheDatabaseAsItWas) {
    // An earlier version of the note is there, so every step has work to do.
    GrnDocument d = SampleNote();
    rules::goods_received::Save(*db, d, kSaveDay);
    d.header.ownDocument = true;
    d.lines[0].acceptQty = "11";
    d.lines[0].total = "440";
    const auto before = Dump();
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        *db, [&](sql::Connection& c) { rules::goods_received::Save(c, d, kSaveDay); },
        [&](const fixtures::FaultRun& run) {
            // The save lets the fault out, and leaves nothing of itself.
            EXPECT_EQ(run.thrown, "injected fault at statement " + std::to_string(run.failAt));
            EXPECT_EQ(Dump(), before);
            EXPECT_EQ(db->TransactionDepth(), 0);
            return true;
        });
    EXPECT_GT(last.failAt, 12);  // every statement of the save was tried
    EXPECT_NE(Dump(), before);
    EXPECT_EQ(Rows("select AcceptQty from PurchaseDetail where R=1"),
              std::vector<std::string>{"11"});
}

TEST_F(GrnSaveTest, AFailedCommitIsAFailureAndLeavesNothing) {
    const auto before = Dump();
    sql::SqliteConnection::SetFaultHook(
        [](std::string_view step) { return step == "commit" ? 13 : 0; });  // a full disk
    EXPECT_THROW(rules::goods_received::Save(*db, SampleNote(), kSaveDay), sql::DbError);
    sql::SqliteConnection::SetFaultHook({});
    EXPECT_EQ(db->TransactionDepth(), 0);
    EXPECT_EQ(Dump(), before);
}

// A real full disk: the shop's database on a small disk that another file
// filled. The save is refused with SQLite's own words for it (never "not an
// error"), leaves nothing of itself, and goes through under the same
// number once there is room again.
TEST_F(GrnSaveTest, AFullDiskIsReportedAsSuchAndTheNoteSavesWhenThereIsRoom) {
    fixtures::SmallDisk disk(16 * 1024);
    if (!disk.Skipped().empty()) GTEST_SKIP() << disk.Skipped();
    const std::string file = disk.File("shop.sqlite");
    const sql::ConnectionProperties props = db->Properties();
    db->MakeSelfContained();
    const std::string from = db->FilePath();
    db->Close();
    std::filesystem::copy_file(from, file);
    db = std::make_unique<sql::SqliteConnection>(props, file, false);
    db->Open();
    const auto before = Dump();
    disk.Fill();
    for (int type : {rules::goods_received::doctype::kGoodsReceived,
                     rules::goods_received::doctype::kOpening}) {
        SCOPED_TRACE(type);
        try {
            rules::goods_received::Save(*db, SampleNote(type), kSaveDay);
            ADD_FAILURE() << "saved on a full disk";
        } catch (const sql::DbError& e) {
            EXPECT_NE(e.Description().find("database or disk is full"), std::string::npos)
                << e.Description();
            EXPECT_EQ(e.Description().find("not an error"), std::string::npos) << e.Description();
        }
        EXPECT_EQ(db->TransactionDepth(), 0);
        EXPECT_EQ(Dump(), before);
    }
    disk.Free();
    EXPECT_EQ(rules::goods_received::Save(*db, SampleNote(), kSaveDay).number, "4000001");
    EXPECT_EQ(Rows("select BarCode from StockDetail where Types=1 order by BarCode"),
              (std::vector<std::string>{"100", "200", "300"}));
}

}  // namespace
