// Saving a floor document: the rows of both document types with their stock
// ledger postings, saving again, the number rule, refusals, item changes,
// and that a save is whole or absent under injected faults and kills.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "FloorTestShop.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Clock.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/SteppedChild.h"
#include "rules/FloorSave.h"

namespace {

using floortest::FloorWindowTest;
using rules::floor::kDamageOnFloor;
using rules::floor::kSaleToFloor;
using Rows_ = std::vector<std::string>;

const char* const kLedger =
    "select SrNo, sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types from StockDetail "
    "where Types in (5, 6) order by Types, SrNo, BarCode";

class FloorSaveTest : public FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        AddItem(101, "Tea", 40, 60, "-", "12");
        AddItem(200, "Sugar", 30, 45, "-", "6");
    }

    // A document of supplier 7 dated 3 March 2024 with two lines of 101.
    std::unique_ptr<floor_transfers::frmFloorSale> Document(int type) {
        auto win = NewWindow(type);
        PickSupplier(*win, "Zenith");
        win->PoDate.SetValue(QDate(2024, 3, 3));
        SetLine(*win, 0, "101", "12");
        SetLine(*win, 1, "101", "6");
        return win;
    }

    // Every row of the tables a save writes, as text.
    Rows_ Dump() {
        Rows_ out;
        for (const char* q :
             {"select * from PoMaster order by PoNo, Types",
              "select * from PODetail order by PoNo, Types, R",
              "select BarCode, Packing, Row, Cost, Price, itemdate from ITEMS order by BarCode",
              "select * from ChangeRate order by BarCode, Cost", kLedger})
            for (std::string& r : Rows(q)) out.push_back(std::move(r));
        return out;
    }
};

TEST_F(FloorSaveTest, SaveAndSaveAgainPostEachTypeOnce) {
    struct Case {
        int type;
        Rows_ first;   // the ledger after the first save
        Rows_ second;  // after the second, one quantity changed and a line added
    };
    const Case cases[] = {
        {kSaleToFloor,
         {"7000001|2024-03-03|101|-18|18|0|0|1|5"},
         {"7000001|2024-03-03|101|-22|22|0|0|1|5", "7000001|2024-03-03|200|-3|3|0|0|1|5"}},
        {kDamageOnFloor,
         {"7000001|2024-03-03|101|0|-18|18|0|1|6"},
         {"7000001|2024-03-03|101|0|-22|22|0|1|6", "7000001|2024-03-03|200|0|-3|3|0|1|6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string T = std::to_string(c.type);
        auto win = Document(c.type);
        prompt.Clear();
        win->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.shown[0].text, "Record is saved");
        EXPECT_EQ(reftest::Column(win->ItemGrid, "BarCode"), Rows_{"101"});
        EXPECT_EQ(Rows("select PoNo, Types, SupplierID, PoDate from PoMaster where Types=" + T),
                  Rows_{"7000001|" + T + "|7|2024-03-03"});
        EXPECT_EQ(Rows("select R, BarCode, Qty, P, expirey from PODetail where Types=" + T +
                       " order by R"),
                  (Rows_{"1|101|12|(12x0+0)+0|1900-01-01", "2|101|6|(12x0+0)+0|1900-01-01"}));
        EXPECT_EQ(Rows(kLedger), c.first);
        EXPECT_FALSE(win->PoNo.isEnabled());
        EXPECT_EQ(win->GrdDetails.CellText(1, "R"), "2");

        // Again: one quantity changed, a line of 200 added behind an empty one.
        win->GrdDetails.SetCellText(1, "Qty", "10");
        SetLine(*win, 3, "200", "3", "30", "45", "6");
        win->btnSave_Click();
        EXPECT_EQ(
            Rows("select count(*) from PoMaster where PoNo=7000001 and Types in (3, " + T + ")"),
            Rows_{"1"});
        EXPECT_EQ(Rows("select R, BarCode, Qty from PODetail where Types=" + T + " order by R"),
                  (Rows_{"1|101|12", "2|101|10", "4|200|3"}));
        EXPECT_EQ(Rows("select count(*) from PODetail where Types=3"), Rows_{"0"});
        EXPECT_EQ(Rows(kLedger), c.second);

        // No line with a barcode: the header stays, lines and ledger rows go.
        for (int r = 0; r < win->GrdDetails.Rows(); ++r)
            win->GrdDetails.SetCellText(r, "BarCode", "");
        prompt.Clear();
        win->btnSave_Click();
        EXPECT_TRUE(Shown("Record is saved"));
        EXPECT_EQ(Rows("select count(*) from PoMaster where Types=" + T), Rows_{"1"});
        EXPECT_EQ(Rows("select count(*) from PODetail"), Rows_{"0"});
        EXPECT_TRUE(Rows(kLedger).empty());
        Exec("delete from PoMaster");
    }
}

TEST_F(FloorSaveTest, WindowsOfBothTypesPostTheirOwnDocuments) {
    auto sale = Document(kSaleToFloor);
    auto damage = Document(kDamageOnFloor);
    sale->btnSave_Click();
    damage->btnSave_Click();
    sale->btnSave_Click();
    EXPECT_EQ(Rows(kLedger), (Rows_{"7000001|2024-03-03|101|-18|18|0|0|1|5",
                                    "7000001|2024-03-03|101|0|-18|18|0|1|6"}));
    EXPECT_EQ(Rows("select Types, count(*) from PODetail group by Types order by Types"),
              (Rows_{"5|2", "6|2"}));
}

TEST_F(FloorSaveTest, ASecondWindowOnTheSameNumberTakesTheNextOne) {
    auto first = Document(kSaleToFloor);
    auto second = Document(kSaleToFloor);
    SetLine(*second, 0, "200", "5", "30", "45", "6");
    second->GrdDetails.SetCellText(1, "BarCode", "");
    ASSERT_EQ(second->PoNo.Text(), "7000001");
    first->btnSave_Click();
    prompt.Clear();
    second->btnSave_Click();
    EXPECT_TRUE(Shown("saved as number 7000002"));
    EXPECT_EQ(second->PoNo.Text(), "7000002");
    EXPECT_EQ(Rows("select PoNo, BarCode, Qty from PODetail order by PoNo, R"),
              (Rows_{"7000001|101|12", "7000001|101|6", "7000002|200|5"}));
    EXPECT_EQ(Rows(kLedger), (Rows_{"7000001|2024-03-03|101|-18|18|0|0|1|5",
                                    "7000002|2024-03-03|200|-5|5|0|0|1|5"}));
    // Each window goes on saving its own document.
    second->btnSave_Click();
    first->btnSave_Click();
    EXPECT_EQ(Rows("select PoNo from PoMaster order by PoNo"), (Rows_{"7000001", "7000002"}));
    // An overtyped number of another document is not taken over either.
    auto third = Document(kSaleToFloor);
    third->PoNo.SetText("7000001");
    third->btnSave_Click();
    EXPECT_EQ(third->PoNo.Text(), "7000003");
    EXPECT_EQ(Rows("select count(*) from PODetail where PoNo=7000001"), Rows_{"2"});
}

// Delete ends the window's claim on its number: saving again stores the
// document under it while nobody took it, and under the next free number once
// another window saved there, whose lines and ledger rows stay untouched.
TEST_F(FloorSaveTest, ASaveAfterDeleteNeverReplacesAnotherWindowsDocument) {
    auto a = Document(kSaleToFloor);
    a->btnSave_Click();
    a->btnDelete_Click();
    ASSERT_EQ(Rows("select count(*) from PoMaster"), Rows_{"0"});
    ASSERT_TRUE(Rows(kLedger).empty());
    a->btnSave_Click();  // nobody took 7000001: stored again under it
    EXPECT_EQ(a->PoNo.Text(), "7000001");
    EXPECT_EQ(Rows(kLedger), Rows_{"7000001|2024-03-03|101|-18|18|0|0|1|5"});

    a->btnDelete_Click();
    auto b = Document(kSaleToFloor);
    ASSERT_EQ(b->PoNo.Text(), "7000001");
    SetLine(*b, 0, "200", "5", "30", "45", "6");
    b->GrdDetails.SetCellText(1, "BarCode", "");
    b->btnSave_Click();
    prompt.Clear();
    a->btnSave_Click();
    EXPECT_EQ(a->PoNo.Text(), "7000002");
    EXPECT_TRUE(Shown("saved as number 7000002"));
    EXPECT_EQ(Rows("select PoNo, Types from PoMaster order by PoNo"),
              (Rows_{"7000001|5", "7000002|5"}));
    EXPECT_EQ(Rows("select PoNo, BarCode, Qty from PODetail order by PoNo, R"),
              (Rows_{"7000001|200|5", "7000002|101|12", "7000002|101|6"}));
    EXPECT_EQ(Rows(kLedger), (Rows_{"7000001|2024-03-03|200|-5|5|0|0|1|5",
                                    "7000002|2024-03-03|101|-18|18|0|0|1|5"}));
    // Delete of a document the window no longer owns is refused.
    a->PoNo.SetText("7000001");
    a->btnDelete_Click();
    EXPECT_EQ(Rows("select count(*) from PODetail where PoNo=7000001"), Rows_{"1"});
}

TEST_F(FloorSaveTest, ADocumentWithoutSupplierOrNumberIsRefused) {
    struct Case {
        const char* name;
        std::function<void(floor_transfers::frmFloorSale&)> spoil;
        const char* why;  // what the message says
    };
    const Case cases[] = {
        {"no number", [](auto& win) { win.PoNo.SetText(""); },
         "Information Missing\nThe document has no number"},
        {"a number of text", [](auto& win) { win.PoNo.SetText("abc"); },
         ": \"abc\" is not a number this box can take."},
        {"a number with grouping", [](auto& win) { win.PoNo.SetText("1,500"); },
         ": \"1,500\" is not a number this box can take."},
        {"no supplier", [](auto& win) { win.SupplierId.SetText(""); },
         "Information Missing\nChoose the supplier."},
        {"a supplier not in the list", [](auto& win) { win.SupplierId.SetText("Nobody"); },
         "Supplier: \"Nobody\" is not in the list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto win = Document(kSaleToFloor);
        c.spoil(*win);
        prompt.Clear();
        win->btnSave_Click();
        EXPECT_TRUE(Shown(c.why));
        EXPECT_FALSE(Shown("Record is saved"));
        EXPECT_EQ(Rows("select count(*) from PoMaster"), Rows_{"0"});
        EXPECT_EQ(Rows("select count(*) from PODetail"), Rows_{"0"});
        EXPECT_EQ(Rows("select count(*) from ITEMS where Row is not null"), Rows_{"0"});
        EXPECT_TRUE(win->PoNo.isEnabled());
    }
}

// A barcode that is no whole number within the column's range was stored
// as -9223372036854775808 in the document and its ledger rows (or 0, its
// line left out): the save is refused naming the line and nothing is
// written; a whole number written another way is that number.
TEST_F(FloorSaveTest, ALineWhoseBarcodeIsNoWholeNumberIsRefusedByRow) {
    auto win = Document(kSaleToFloor);
    const Rows_ before = Dump();
    for (const char* barcode : {"12345678901234567890", "1e25", "abc", "200.5", "-1e19",
                                "9223372036854775808", "2,00", "1e"}) {
        SCOPED_TRACE(barcode);
        SetLine(*win, 2, barcode, "3", "30", "45", "6");
        prompt.Clear();
        win->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind(
                      "Row 3, Bar Code: \"" + std::string(barcode) + "\" is no barcode.", 0),
                  0u)
            << prompt.Last().text;
        EXPECT_EQ(Dump(), before) << "something was written";
    }
    SetLine(*win, 2, "2e2", "3", "30", "45", "6");
    prompt.Clear();
    win->btnSave_Click();
    EXPECT_TRUE(Shown("Record is saved"));
    EXPECT_EQ(Rows("select BarCode from PODetail order by R"), (Rows_{"101", "101", "200"}));
    EXPECT_EQ(Rows("select distinct BarCode from StockDetail where Types in (5, 6) order by "
                   "BarCode"),
              (Rows_{"101", "200"}));
}

TEST_F(FloorSaveTest, LinesKeepTheirNumbersAndEmptyExpiries) {
    auto win = Document(kSaleToFloor);
    SetLine(*win, 2, "200", "1", "30", "45", "6");
    win->GrdDetails.SetCellText(0, "R", "7");
    win->GrdDetails.SetCellText(1, "Expirey", "01/01/1900");
    win->GrdDetails.SetCellText(2, "Expirey", "05/04/2025");
    win->GrdDetails.SetCellText(0, "FreeQty", "2");
    win->btnSave_Click();
    EXPECT_EQ(Rows("select R, expirey, FreeQty, P from PODetail order by R"),
              (Rows_{"2|1900-01-01|0|(12x0+0)+0", "3|2025-04-05|0|(6x0+0)+0",
                     "7|1900-01-01|2|(12x0+0)+2"}));
    EXPECT_EQ(reftest::Column(win->GrdDetails, "R"), (Rows_{"7", "2", "3"}));
    EXPECT_EQ(reftest::Column(win->GrdDetails, "Expirey"), (Rows_{"", "", "05/04/2025"}));
    // Free quantities are not posted.
    EXPECT_EQ(Rows("select BarCode, fQty from StockDetail order by BarCode"),
              (Rows_{"101|18", "200|1"}));
    EXPECT_EQ(Rows("select BarCode, Row from ITEMS order by BarCode"), (Rows_{"101|2", "200|3"}));
}

TEST_F(FloorSaveTest, RetailPriceChangesTheItemsAndLogsEachSave) {
    ui::FixedToday day(QDate(2024, 3, 5));
    auto win = Document(kSaleToFloor);
    win->GrdDetails.SetCellText(1, "Sale", "65");
    ASSERT_TRUE(win->dbChange.ChooseRowWhere("Code", "1"));
    win->btnSave_Click();
    EXPECT_EQ(Rows("select BarCode, Price, Cost, itemdate from ITEMS where BarCode=101"),
              Rows_{"101|65|40|2024-03-05"});
    EXPECT_EQ(Rows("select Name, userid, BarCode, Cost, Price, Deleted, OldCost, OldPrice from "
                   "ChangeRate order by Price"),
              (Rows_{"Bill|Manager|101|40|60|1|40|60", "Bill|Manager|101|40|65|1|40|60"}));
    EXPECT_EQ(win->GrdDetails.CellText(0, "Change"), "1");
    // The lines keep their codes: saving them again logs the changes again.
    win->btnSave_Click();
    EXPECT_EQ(Rows("select count(*) from ChangeRate"), Rows_{"4"});
    // Without a code, only the pack size and row of the items are written.
    auto plain = Document(kDamageOnFloor);
    plain->GrdDetails.SetCellText(0, "Sale", "99");
    plain->btnSave_Click();
    EXPECT_EQ(Rows("select Price from ITEMS where BarCode=101"), Rows_{"65"});
}

// The window's side of the cost rule (the rule's cases are in tests/rules):
// a clerk's cost code is refused with the reason and nothing written; an
// administrator's is saved.
TEST_F(FloorSaveTest, OnlyAnAdministratorChangesItemCosts) {
    ui::FixedToday day(QDate(2024, 3, 5));
    struct Case {
        const char* name;
        int admin;
        const char* change;  // the first line's Change cell
        bool saved;
        const char* item;  // 101's Price|Cost afterwards
    };
    const Case cases[] = {
        {"a cost code by a clerk is refused", 0, "2", false, "60|40"},
        {"both by an administrator is saved", 1, "3", true, "65|41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("update ITEMS set Price=60, Cost=40 where BarCode=101");
        session.UserAdmin = c.admin;
        auto win = Document(kSaleToFloor);
        win->GrdDetails.SetCellText(0, "Change", c.change);
        win->GrdDetails.SetCellText(0, "Sale", "65");
        win->GrdDetails.SetCellText(0, "Cost", "41");
        prompt.Clear();
        win->btnSave_Click();
        EXPECT_EQ(Rows("select Price, Cost from ITEMS where BarCode=101"), Rows_{c.item});
        if (c.saved) {
            EXPECT_TRUE(Shown("Record is saved"));
            EXPECT_EQ(Rows("select count(*) from PoMaster where Types=5"), Rows_{"1"});
        } else {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_NE(prompt.shown[0].text.find("Only an administrator"), std::string::npos);
            EXPECT_NE(prompt.shown[0].text.find("lines 1 "), std::string::npos);
            EXPECT_EQ(prompt.shown[0].icon, ui::Icon::Exclamation);
            EXPECT_TRUE(Rows("select * from PoMaster").empty());
            EXPECT_TRUE(Rows("select * from PODetail").empty());
            EXPECT_TRUE(Rows("select * from ChangeRate").empty());
            EXPECT_TRUE(Rows(kLedger).empty());
        }
        for (const char* t : {"PoMaster", "PODetail", "ChangeRate", "StockDetail"})
            Exec(std::string("delete from ") + t);
    }
}

TEST_F(FloorSaveTest, EmptyValuesAndMissingItemsNeverReachTheCatalogue) {
    auto win = Document(kSaleToFloor);
    // A bulk-filled line never looked up, and a barcode without an item.
    win->GrdDetails.SetCellText(1, "Packing", "");
    win->GrdDetails.SetCellText(1, "Sale", "");
    win->GrdDetails.SetCellText(1, "Cost", "");
    SetLine(*win, 2, "999", "4", "5", "7", "4");
    ASSERT_TRUE(win->dbChange.ChooseRowWhere("Code", "3"));
    win->btnSave_Click();
    // One box says the save and both notes.
    EXPECT_TRUE(
        Shown("Record is saved\n\nNot in the item list, so no price was changed for "
              "barcode(s) 999.\nLine(s) 2 left the pack size, cost or price empty: the "
              "item list keeps its own."));
    EXPECT_EQ(Rows("select BarCode, Packing, Cost, Price from ITEMS order by BarCode"),
              (Rows_{"101|12|40|60", "200|6|30|45"}));
    EXPECT_EQ(Rows("select BarCode, Cost, Price from ChangeRate"), Rows_{"101|40|60"});
    EXPECT_EQ(Rows("select BarCode, Qty from PODetail order by R"),
              (Rows_{"101|12", "101|6", "999|4"}));
    EXPECT_EQ(Rows("select BarCode, wQty from StockDetail order by BarCode"),
              (Rows_{"101|-18", "999|-4"}));
}

TEST_F(FloorSaveTest, AFailedCheckAfterTheSaveLeavesTheSaveStanding) {
    AddItem(300, "Salt", 5, 8, "0", "24");
    fixtures::Raw(*db,
                  "CREATE TRIGGER refuse_uan BEFORE UPDATE OF UAN ON ITEMS WHEN OLD.UAN = '0' "
                  "BEGIN SELECT RAISE(ABORT, 'uan repair refused'); END");
    auto win = Document(kSaleToFloor);
    prompt.Clear();
    win->btnSave_Click();
    ASSERT_GE(prompt.Count(), 2);
    EXPECT_EQ(prompt.shown[0].text, "Record is saved");
    EXPECT_TRUE(Shown("uan repair refused"));
    EXPECT_EQ(Rows(kLedger), Rows_{"7000001|2024-03-03|101|-18|18|0|0|1|5"});
    EXPECT_EQ(Rows("select count(*) from PODetail where Types=5"), Rows_{"2"});
    EXPECT_FALSE(win->PoNo.isEnabled());
}

TEST_F(FloorSaveTest, QuotesInTypedTextsAreKept) {
    auto win = Document(kSaleToFloor);
    win->Remarks.SetText("Bob's shelf");
    win->GrdDetails.SetCellText(0, "ItemCode", "A'1");
    win->btnSave_Click();
    EXPECT_EQ(Rows("select Remarks from PoMaster"), Rows_{"Bob's shelf"});
    EXPECT_EQ(Rows("select ItemCode from PODetail where R=1"), Rows_{"A'1"});
}

TEST_F(FloorSaveTest, AFaultAtAnyStatementLeavesTheDatabaseAsItWas) {
    auto win = Document(kSaleToFloor);
    win->btnSave_Click();
    win->GrdDetails.SetCellText(1, "Qty", "9");
    win->GrdDetails.SetCellText(1, "Sale", "66");
    SetLine(*win, 2, "200", "3", "31", "45", "6");
    ASSERT_TRUE(win->dbChange.ChooseRowWhere("Code", "3"));
    const Rows_ before = Dump();
    const std::string cells = reftest::Column(win->GrdDetails, "Change")[0] + win->PoNo.Text();
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        session.MainConnection,
        [&] {
            prompt.Clear();
            win->btnSave_Click();
        },
        [&](const fixtures::FaultRun&) {
            if (Shown("Record is saved")) {
                // The fault came after the commit, in the check: the save stands.
                EXPECT_NE(Dump(), before);
                return false;
            }
            EXPECT_EQ(Dump(), before);
            EXPECT_TRUE(Shown("injected fault"));
            EXPECT_EQ(reftest::Column(win->GrdDetails, "Change")[0] + win->PoNo.Text(), cells);
            return true;
        });
    EXPECT_GT(last.failAt, 12);  // every statement of the save was tried
    EXPECT_EQ(Rows(kLedger), (Rows_{"7000001|2024-03-03|101|-21|21|0|0|1|5",
                                    "7000001|2024-03-03|200|-3|3|0|0|1|5"}));
}

// Save i of the kill test's child: version A when i is even, B when odd.
rules::floor::FloorDocument KilledSaveVersion(int i) {
    rules::floor::FloorDocument d;
    d.type = kSaleToFloor;
    d.proposedNumber = "7000001";
    d.ownDocument = true;
    d.supplier = 7;
    d.date = QDate(2024, 3, 3);
    d.today = QDate(2024, 3, 5);
    d.user = "Manager";
    auto line = [](int pos, long long b, double qty) {
        rules::floor::FloorLine l;
        l.position = pos;
        l.barcode = b;
        l.r = pos + 1;
        l.expiry = rules::documents::NoExpiryDate();
        l.packing = "12";
        l.qty = qty;
        l.cost = 40;
        l.sale = 60;
        return l;
    };
    if (i % 2 == 0)
        d.lines = {line(0, 101, 12), line(1, 101, 6)};
    else
        d.lines = {line(0, 101, 10), line(1, 200, 4), line(2, 200, 1)};
    return d;
}

// The child's role: saves in steps on the shop file named first, from the
// save numbered second on.
const fixtures::ChildRole kSavingFloor("floor.SaveInSteps", [](fixtures::ChildSteps& steps,
                                                               const fixtures::ChildArgs& args) {
    sql::ConnectionProperties p;
    p.DataSource = "localhost";
    p.InitialCatalog = "kill";
    sql::SqliteConnection c(p, args.at(0), false);
    c.Open();
    for (int i = std::stoi(args.at(1));; ++i) {
        steps.Begin();
        rules::floor::Save(c, KilledSaveVersion(i));
        steps.End();
    }
});

// A save process killed at any moment leaves the document's previous version
// or its new one, each with its ledger rows; before the first commit, none.
TEST_F(FloorSaveTest, ASaveKilledAtRandomMomentsLeavesOneWholeVersion) {
    const std::string path = db->FilePath();
    const Rows_ linesA{"101|12", "101|6"}, linesB{"101|10", "200|4", "200|1"};
    const Rows_ ledgerA{"101|-18|18"}, ledgerB{"101|-10|10", "200|-5|5"};
    enum State { kNone, kA, kB };
    auto versionOf = [](int i) { return i % 2 == 0 ? kA : kB; };
    std::mt19937 random(20240303);
    std::vector<long long> durations;  // of whole saves, in microseconds
    State current = kNone;
    int seenA = 0, seenB = 0, seenInside = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // The moment of the kill, in the child's saves: after `done` whole
        // saves, either before the next begins or inside it.
        const int done = (round / 2) % 3;
        const bool inside = round % 2 == 1;
        fixtures::SteppedChild child(kSavingFloor, {path, std::to_string(round)});
        State expected = current;
        for (int k = 0; k < done; ++k) {
            long long micros = 0;
            ASSERT_TRUE(child.Step(&micros)) << child.Error();
            durations.push_back(micros);
            expected = versionOf(round + k);
        }
        std::set<State> allowed{expected};
        if (inside) {
            ASSERT_TRUE(child.BeginStep()) << child.Error();
            std::vector<long long> sorted = durations;
            std::sort(sorted.begin(), sorted.end());
            const long long typical = sorted.empty() ? 2000 : sorted[sorted.size() / 2];
            std::uniform_int_distribution<long long> at(0, typical);
            std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
            allowed.insert(versionOf(round + done));
        }
        ASSERT_TRUE(child.Kill()) << "the child stopped by itself";

        const Rows_ lines =
            Rows("select BarCode, Qty from PODetail where PoNo=7000001 order by Types, R");
        const Rows_ ledger = Rows(
            "select BarCode, wQty, fQty from StockDetail where SrNo=7000001 and Types=5 order "
            "by BarCode");
        const Rows_ head = Rows("select Types from PoMaster where PoNo=7000001");
        if (lines.empty() && head.empty()) {
            EXPECT_TRUE(allowed.count(kNone)) << "the document vanished";
            EXPECT_TRUE(ledger.empty());
            continue;
        }
        EXPECT_EQ(head, Rows_{"5"});
        EXPECT_EQ(Rows("select count(*) from PODetail where Types<>5"), Rows_{"0"});
        if (lines == linesA) {
            ++seenA;
            current = kA;
            EXPECT_EQ(ledger, ledgerA);
        } else {
            ++seenB;
            current = kB;
            EXPECT_EQ(lines, linesB);
            EXPECT_EQ(ledger, ledgerB);
        }
        EXPECT_TRUE(allowed.count(current)) << "an unexpected version";
        if (inside && current != expected) ++seenInside;
    }
    // The plan saves both versions whole at least once.
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
    std::printf(
        "[          ] kill rounds: version A %d, version B %d, inside a save that "
        "landed %d\n",
        seenA, seenB, seenInside);
}

}  // namespace

namespace {

// After a save posted the lines, the grid's stock columns show the stock as
// it stands after the save, not as it stood when the lines were typed.
TEST_F(FloorSaveTest, TheGridShowsTheStockAfterTheSave) {
    auto win = Document(kSaleToFloor);
    auto& g = win->GrdDetails;
    const auto stock = [&](const char* column) {
        const Rows_ r = Rows(std::string("select ") + column + " from StockView where BarCode=101");
        return r.empty() ? std::string("0") : r.front();
    };
    const std::string before = stock("fQty");
    win->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved"));
    const std::string after = stock("fQty");
    EXPECT_NE(after, before);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(g.CellText(row, "FQty"), after);
        EXPECT_EQ(g.CellText(row, "wStock"), stock("wQty"));
    }
}

}  // namespace
