// The goods-received window's save, opening, Edit, Delete and print: what the
// operator is asked and told, and what each leaves in the tables.
#include <gtest/gtest.h>

#include <QDate>
#include <QTextDocument>
#include <algorithm>
#include <string>
#include <vector>

#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ListsIn.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/SteppedChild.h"
#include "fixtures/Waits.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/GrnTestShop.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemReports.h"
#include "rules/GrnOpen.h"

namespace {

using grntest::GrnWindowTest;

class GrnNoteWindowTest : public GrnWindowTest {
  protected:
    void SetUp() override {
        GrnWindowTest::SetUp();
        session.UserAdmin = 1;
        AddItem(200, "Brown Rice", 30, 45);  // beside the shop's 100, Basmati Rice at 40 and 60
        Exec(
            "insert into PoMaster (PoNo, Types, PoDate, SupplierID, GrnNo) values (4000001, 1, "
            "'03/01/2026', 4, 0)");
        w = NewWindow(goods_received::kGoodsReceived);
    }

    // The header and two lines as receiving order 4000001 leaves them.
    void Fill() {
        w->SupplierID.SetValue("SupplierID", "4");
        w->SupplierID.SetText("Acme");
        w->GrnNo.SetText("4000001");
        w->PoNo.SetText("4000001");
        w->G.SetText("57");
        w->Billno.SetText("O'Neil 7");
        w->FileNo.SetText("0");
        w->GrnDate.SetValue(QDate(2026, 3, 5));
        w->PoDate.SetValue(QDate(2026, 3, 1));
        auto& g = w->GrdDetails;
        g.RemoveAll();
        const char* rows[][7] = {{"100", "10", "0", "10", "4", "40", "400"},
                                 {"200", "6", "2", "6", "0", "30", "180"}};
        for (const auto& r : rows) {
            g.AddItem("");
            const int i = g.Rows() - 1;
            g.SetCellText(i, "BarCode", r[0]);
            g.SetCellText(i, "Qty", r[1]);
            g.SetCellText(i, "FreeQty", r[2]);
            g.SetCellText(i, "AcceptQty", r[3]);
            g.SetCellText(i, "wQty", r[4]);
            g.SetCellText(i, "Cost", r[5]);
            g.SetCellText(i, "Total", r[6]);
            g.SetCellText(i, "Sale", i == 0 ? "60" : "45");
            g.SetCellText(i, "ItemCode", "--");
        }
    }

    bool Shown(const std::string& part) const {
        return std::any_of(prompt.shown.begin(), prompt.shown.end(), [&](const ui::Shown& s) {
            return s.text.find(part) != std::string::npos;
        });
    }

    std::unique_ptr<goods_received::frmPurchase> w;
};

TEST_F(GrnNoteWindowTest, SaveOpenEditAndDeleteThroughTheWindow) {
    Fill();
    w->btnSave_Click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(Rows("select GrnNo, G, BillNo, NetTotal, UserName from Purchase"),
              std::vector<std::string>{"4000001|57|O'Neil 7|580|Manager"});
    EXPECT_EQ(Rows("select BarCode, wQty, fQty from StockDetail order by BarCode"),
              (std::vector<std::string>{"100|4|6", "200|0|8"}));
    EXPECT_EQ(w->GrdDetails.CellText(0, "Expirey"), "01/01/1900");
    EXPECT_EQ(w->NetProfit.Text(), "290");
    EXPECT_FALSE(w->GrnNo.isEnabled());
    EXPECT_EQ(w->PurchaseTab.TabCaption(2), "Pr&ice= 0");

    // A new window opens the note from its picker, as saved.
    auto other = NewWindow(goods_received::kGoodsReceived);
    ASSERT_TRUE(other->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    EXPECT_EQ(other->G.Text(), "57");
    EXPECT_EQ(other->Billno.Text(), "O'Neil 7");
    EXPECT_EQ(other->GrdDetails.Rows(), 2);
    EXPECT_EQ(other->GrdDetails.CellText(0, "AcceptQty"), "10");
    EXPECT_EQ(other->GrdDetails.CellText(0, "wQty"), "4");
    EXPECT_EQ(other->Total.Text(), "580");
    EXPECT_EQ(other->GrnDate.Value(), QDate(2026, 3, 5));

    // Edit asks first; No changes nothing.
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    other->btnEdit_Click();
    EXPECT_EQ(Rows("select Types from Purchase"), std::vector<std::string>{"1"});
    prompt.answers = {ui::Answer::Yes};
    other->btnEdit_Click();
    EXPECT_TRUE(Shown("was taken back for editing"));
    EXPECT_EQ(Rows("select Types from Purchase"), std::vector<std::string>{"12"});
    EXPECT_TRUE(Rows("select * from StockDetail").empty());
    EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});

    // Closing with the taken-back note unsaved warns; No keeps the window.
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    EXPECT_FALSE(other->Unload());
    EXPECT_TRUE(Shown("is not saved again"));
    // Saved again: back in the lists and the stock, and the window closes freely.
    prompt.Clear();
    other->btnSave_Click();
    EXPECT_TRUE(Shown(" Record Saved Successfully "));
    EXPECT_EQ(Rows("select Types from Purchase order by Types"),
              (std::vector<std::string>{"1", "12"}));
    EXPECT_EQ(Rows("select count(*) from StockDetail"), std::vector<std::string>{"2"});
    prompt.Clear();
    EXPECT_TRUE(other->Unload());
    EXPECT_EQ(prompt.Count(), 0);

    // Delete asks, then says what it did; an empty box deletes nothing. The
    // first window opens the note again: the other window saved it since.
    ASSERT_TRUE(w->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    w->btnDelete_Click();
    EXPECT_TRUE(Shown("Note 4000001 was deleted."));
    EXPECT_EQ(Rows("select Types from Purchase order by Types"),
              (std::vector<std::string>{"12", "13"}));
    EXPECT_TRUE(Rows("select * from StockDetail").empty());
    w->GrnNo.SetText("");
    prompt.Clear();
    w->btnDelete_Click();
    w->btnEdit_Click();
    EXPECT_TRUE(Shown("No note is chosen: nothing was deleted."));
    EXPECT_TRUE(Shown("No note is chosen: nothing was taken back."));
}

// The opening, closing and short/excess windows name their document by its
// kind in what they ask and tell: Edit's and Delete's questions, the
// outcome, and the number that holds nothing.
TEST_F(GrnNoteWindowTest, StockDocumentsAreNamedByTheirKind) {
    struct Case {
        int mode;
        const char* number;
        const char* kind;      // inside a sentence
        const char* starting;  // opening one
    };
    const Case cases[] = {
        {goods_received::kOpeningStock, "4000001", "opening stock document",
         "Opening stock document"},
        {goods_received::kClosingStock, "5000001", "closing stock document",
         "Closing stock document"},
        {goods_received::kShortExcess, "7000001", "short/excess document", "Short/excess document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string n = c.number;
        Exec("insert into Purchase (GrnNo, Types, GrnDate, SupplierId, G) values (" + n + ", " +
             std::to_string(c.mode) + ", '03/05/2026', 4, 9)");
        Exec(
            "insert into PurchaseDetail (GrnNo, Types, GrnDate, BarCode, Qty, AcceptQty, Cost, "
            "Total, R) values (" +
            n + ", " + std::to_string(c.mode) + ", '03/05/2026', 100, 2, 2, 40, 80, 1)");
        auto win = NewWindow(c.mode);
        win->GrnNo.SetText(n);
        prompt.Clear();
        prompt.answers = {ui::Answer::No, ui::Answer::Yes};
        win->btnEdit_Click();
        win->btnDelete_Click();
        EXPECT_TRUE(Shown("Take " + std::string(c.kind) + " " + n + " back for editing?"));
        EXPECT_TRUE(Shown("Delete " + std::string(c.kind) + " " + n + "?"));
        EXPECT_TRUE(Shown(std::string(c.starting) + " " + n + " was deleted."));
        EXPECT_EQ(Rows("select Types from Purchase where GrnNo=" + n),
                  std::vector<std::string>{"13"});
        // Nothing is left under the number now.
        prompt.answers = {ui::Answer::Yes};
        win->btnDelete_Click();
        EXPECT_TRUE(
            Shown("There is no saved " + std::string(c.kind) + " " + n + ": nothing was deleted."));
        win->GrnNo.SetText("");
        win->btnDelete_Click();
        EXPECT_TRUE(Shown("No " + std::string(c.kind) + " is chosen: nothing was deleted."));
        for (const ui::Shown& shown : prompt.shown)
            EXPECT_EQ(shown.text.find("note"), std::string::npos) << shown.text;
    }
}

// Two windows load one order before either saves: the second save finds the
// first note inside its transaction, writes nothing and asks (default No);
// only a Yes receives the order a second time, under the next number.
TEST_F(GrnNoteWindowTest, TwoWindowsLoadingOneOrderReceiveItOnceUnlessTold) {
    const std::vector<std::string> once{"100|4|6", "200|0|8"};
    Fill();
    auto first = std::move(w);
    w = NewWindow(goods_received::kGoodsReceived);
    Fill();
    first->btnSave_Click();
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Order 4000001 has already been received on note 4000001. Receive it again?");
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_EQ(Rows("select GrnNo, Types from Purchase"), std::vector<std::string>{"4000001|1"});
    EXPECT_EQ(Rows("select BarCode, wQty, fQty from StockView order by BarCode"), once);
    EXPECT_EQ(w->GrnNo.Text(), "4000001");  // the window keeps what was typed

    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    w->btnSave_Click();
    EXPECT_TRUE(Shown("saved as 4000002"));
    EXPECT_EQ(w->GrnNo.Text(), "4000002");
    EXPECT_EQ(Rows("select GrnNo from Purchase order by GrnNo"),
              (std::vector<std::string>{"4000001", "4000002"}));
    // Each window goes on with its own note.
    prompt.Clear();
    w->btnSave_Click();
    first->btnSave_Click();
    EXPECT_FALSE(Shown("saved as"));
    EXPECT_EQ(Rows("select count(*) from PurchaseDetail"), std::vector<std::string>{"4"});
    EXPECT_EQ(Rows("select SrNo, count(*) from StockDetail group by SrNo"),
              (std::vector<std::string>{"4000001|2", "4000002|2"}));
}

// Delete ends the window's claim on its note's number: saving again stores
// the note under it while nobody took it, and under the next free number once
// another window saved a note there, whose lines and ledger rows stay.
TEST_F(GrnNoteWindowTest, ASaveAfterDeleteNeverReplacesAnotherWindowsNote) {
    Exec(
        "insert into PoMaster (PoNo, Types, PoDate, SupplierID, GrnNo) values (4000002, 1, "
        "'03/01/2026', 4, 0)");
    Fill();
    w->btnSave_Click();
    w->btnDelete_Click();
    ASSERT_TRUE(Rows("select * from StockDetail").empty());
    w->btnSave_Click();  // nobody took 4000001: stored again under it
    EXPECT_EQ(w->GrnNo.Text(), "4000001");
    EXPECT_EQ(Rows("select GrnNo, Types from Purchase where Types=1"),
              std::vector<std::string>{"4000001|1"});

    w->btnDelete_Click();
    auto a = std::move(w);
    w = NewWindow(goods_received::kGoodsReceived);
    Fill();  // window b receives the other order under the freed number
    w->PoNo.SetText("4000002");
    w->GrdDetails.RemoveItem(1);
    w->btnSave_Click();
    prompt.Clear();
    a->btnSave_Click();
    EXPECT_TRUE(Shown("saved as 4000002"));
    EXPECT_EQ(a->GrnNo.Text(), "4000002");
    EXPECT_EQ(Rows("select GrnNo, PoNO from Purchase where Types=1 order by GrnNo"),
              (std::vector<std::string>{"4000001|4000002", "4000002|4000001"}));
    EXPECT_EQ(Rows("select GrnNo, BarCode from PurchaseDetail where Types=1 order by GrnNo, R"),
              (std::vector<std::string>{"4000001|100", "4000002|100", "4000002|200"}));
    EXPECT_EQ(Rows("select SrNo, BarCode from StockDetail order by SrNo, BarCode"),
              (std::vector<std::string>{"4000001|100", "4000002|100", "4000002|200"}));
}

// Two office computers on one shop: note 4000001 is saved with 6 of item 200
// and the other computer corrects that to 8 while this window holds the note
// (opened from the list, or saved here). This window's Delete or Save
// writes nothing and names the note; the 8 stays, in the note and in stock.
// (Edit: the test below.)
TEST_F(GrnNoteWindowTest, DeleteOrSaveAfterAnotherComputersChangeWritesNothing) {
    const std::string stored =
        "select 'N', Types, BarCode, Qty, AcceptQty from PurchaseDetail where GrnNo=4000001 "
        "union all select 'L', Types, BarCode, fQty, wQty from StockDetail where SrNo=4000001 "
        "order by 1, 2, 3";
    struct Case {
        const char* name;
        bool openedHere;  // false: the window that saved the note acts
        void (goods_received::frmPurchase::*act)();
    };
    const Case cases[] = {
        {"opened, then Delete", true, &goods_received::frmPurchase::btnDelete_Click},
        {"saved here, then Save", false, &goods_received::frmPurchase::btnSave_Click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"Purchase", "PurchaseDetail", "StockDetail", "NoteHolds"})
            Exec(std::string("delete from ") + t);
        Exec("update PoMaster set GrnNo=0");
        w = NewWindow(goods_received::kGoodsReceived);
        Fill();
        w->btnSave_Click();
        ASSERT_TRUE(Shown(" Record Saved Successfully "));
        std::unique_ptr<goods_received::frmPurchase> b;
        if (c.openedHere) {
            b = NewWindow(goods_received::kGoodsReceived);
            ASSERT_TRUE(b->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
        } else {
            b = std::move(w);
        }
        ASSERT_EQ(b->GrdDetails.CellText(1, "Qty"), "6");
        auto other = fixtures::OpenAgain(*db);
        other->Execute(
            "update PurchaseDetail set Qty=8, AcceptQty=8, Total=240 where GrnNo=4000001 and "
            "Types=1 and BarCode=200");
        other->Execute("update StockDetail set fQty=10 where SrNo=4000001 and BarCode=200");
        const std::vector<std::string> after = Rows(stored);
        prompt.Clear();
        prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
        ((*b).*c.act)();
        EXPECT_EQ(Rows(stored), after);
        EXPECT_TRUE(Shown("Note 4000001 was changed in another window or on another computer"));
        EXPECT_FALSE(Shown("Record Saved Successfully"));
        EXPECT_FALSE(Shown("was deleted."));
        prompt.answers = {ui::Answer::Yes};
    }
}

// Two office computers on one shop: the other computer corrects item 200's
// 6 to 8 in note 4000001 while this window holds the note (opened from the
// list, or saved here). Edit in a window that holds no typed change since it
// showed the note shows the note as stored now, says so in one line, and
// takes back exactly that: Edit and Save keep the 8, in the note and in
// stock (8 received and 2 free: 10). A window holding typed changes (a line,
// or a header box) is refused instead: nothing is written, nothing taken
// back, and its typed work stays on screen.
TEST_F(GrnNoteWindowTest, EditReloadsANoteChangedOnAnotherComputerUnlessTypedOver) {
    const std::string stored =
        "select 'N', Types, BarCode, Qty, AcceptQty from PurchaseDetail where GrnNo=4000001 "
        "union all select 'L', Types, BarCode, fQty, wQty from StockDetail where SrNo=4000001 "
        "order by 1, 2, 3";
    enum class Typed { Nothing, Line, Header };
    for (const bool openedHere : {true, false}) {
        for (const Typed typed : {Typed::Nothing, Typed::Line, Typed::Header}) {
            SCOPED_TRACE(std::string(openedHere ? "opened here" : "saved here") +
                         (typed == Typed::Nothing ? ", nothing typed"
                          : typed == Typed::Line  ? ", a line typed"
                                                  : ", remarks typed"));
            for (const char* t : {"Purchase", "PurchaseDetail", "StockDetail", "NoteHolds"})
                Exec(std::string("delete from ") + t);
            Exec("update PoMaster set GrnNo=0");
            w = NewWindow(goods_received::kGoodsReceived);
            Fill();
            prompt.Clear();
            w->btnSave_Click();
            ASSERT_TRUE(Shown(" Record Saved Successfully "));
            std::unique_ptr<goods_received::frmPurchase> b;
            if (openedHere) {
                b = NewWindow(goods_received::kGoodsReceived);
                ASSERT_TRUE(b->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
            } else {
                b = std::move(w);
            }
            ASSERT_EQ(b->GrdDetails.CellText(1, "Qty"), "6");
            auto other = fixtures::OpenAgain(*db);
            other->Execute(
                "update PurchaseDetail set Qty=8, AcceptQty=8, Total=240 where GrnNo=4000001 and "
                "Types=1 and BarCode=200");
            other->Execute("update StockDetail set fQty=10 where SrNo=4000001 and BarCode=200");
            const std::vector<std::string> after = Rows(stored);
            if (typed == Typed::Line) b->GrdDetails.SetCellText(0, "Qty", "12");
            if (typed == Typed::Header) b->Remarks.SetText("checked twice");
            prompt.Clear();
            prompt.answers = {ui::Answer::Yes};
            b->btnEdit_Click();
            if (typed == Typed::Nothing) {
                EXPECT_TRUE(Shown(
                    "Note 4000001 was changed in another window or on another computer and is "
                    "shown as stored now."))
                    << (prompt.Count() ? prompt.Last().text : "");
                EXPECT_TRUE(Shown("was taken back for editing"));
                EXPECT_EQ(b->GrdDetails.CellText(1, "Qty"), "8");
                EXPECT_EQ(b->GrdDetails.CellText(1, "AcceptQty"), "8");
                EXPECT_EQ(Rows("select Types from Purchase where GrnNo=4000001"),
                          std::vector<std::string>{"12"});
                // taken back: exactly the stored note, its 8 included
                EXPECT_EQ(Rows("select Types, BarCode, Qty from PurchaseDetail where "
                               "GrnNo=4000001 order by 2"),
                          (std::vector<std::string>{"12|100|10", "12|200|8"}));
                prompt.Clear();
                b->btnSave_Click();
                EXPECT_TRUE(Shown(" Record Saved Successfully "))
                    << (prompt.Count() ? prompt.Last().text : "");
                const std::vector<std::string> rows = Rows(stored);
                for (const char* row : {"N|1|200|8|8", "L|1|200|10|0", "N|1|100|10|10"})
                    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end())
                        << row << " " << ::testing::PrintToString(rows);
                EXPECT_EQ(std::find(rows.begin(), rows.end(), "N|1|200|6|6"), rows.end());
            } else {
                EXPECT_TRUE(
                    Shown("Note 4000001 was changed in another window or on another computer"))
                    << (prompt.Count() ? prompt.Last().text : "");
                EXPECT_FALSE(Shown("was taken back for editing"));
                EXPECT_EQ(Rows(stored), after);
                EXPECT_EQ(Rows("select Types from Purchase where GrnNo=4000001"),
                          std::vector<std::string>{"1"});
                // the typed work is still on screen
                if (typed == Typed::Line) {
                    EXPECT_EQ(b->GrdDetails.CellText(0, "Qty"), "12");
                } else {
                    EXPECT_EQ(b->Remarks.Text(), "checked twice");
                }
                EXPECT_EQ(b->GrdDetails.CellText(1, "Qty"), "6");
            }
            b.reset();
            w.reset();
        }
    }
}

// A note taken back by Edit still receives its order until it is saved
// again: a third window is asked when it loads the order and again when it
// saves; No leaves the stock as the Edit left it, and the note saved again
// by its own window restores it once.
TEST_F(GrnNoteWindowTest, AnOrderWhoseNoteWasTakenBackIsNotReceivedAgainUnasked) {
    Fill();
    w->btnSave_Click();
    prompt.answers = {ui::Answer::Yes};
    w->btnEdit_Click();
    ASSERT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
    ASSERT_TRUE(Rows("select * from StockView").empty());

    auto third = NewWindow(goods_received::kGoodsReceived);
    third->PoRefresh_Click();
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    ChooseOrder(*third, 4000001);
    EXPECT_TRUE(Shown("Order 4000001 has already been received on note 4000001."));
    EXPECT_EQ(third->GrdDetails.Rows(), 0);  // not loaded
    prompt.answers = {ui::Answer::Yes};
    ChooseOrder(*third, 4000001);
    EXPECT_EQ(third->LoadedOrderNo(), 4000001);
    std::swap(w, third);
    Fill();  // the third window's lines, typed in
    w->G.SetText("58");
    std::swap(w, third);
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    third->btnSave_Click();
    EXPECT_TRUE(Shown("has already been received on note 4000001. Receive it again?"));
    EXPECT_FALSE(Shown("Record Saved"));
    EXPECT_TRUE(Rows("select * from StockView").empty());
    EXPECT_EQ(Rows("select GrnNo, Types from Purchase"), std::vector<std::string>{"4000001|12"});

    prompt.Clear();
    w->btnSave_Click();  // the note's own window: not asked
    EXPECT_FALSE(Shown("Receive it again?"));
    EXPECT_EQ(Rows("select BarCode, wQty, fQty from StockView order by BarCode"),
              (std::vector<std::string>{"100|4|6", "200|0|8"}));
    EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"1"});
}

// Another program's Edit: takes note 4000001 back in the shop file named
// first, and runs on.
const fixtures::ChildRole kTakingBack(
    "goods_received.TakeBack", [](fixtures::ChildSteps& steps, const fixtures::ChildArgs& args) {
        namespace doctype = rules::goods_received::doctype;
        sql::ConnectionProperties p;
        p.InitialCatalog = "shop";
        sql::SqliteConnection c(p, args.at(0));
        c.Open();
        steps.Begin();
        const auto done = rules::goods_received::SetAsideNote(c, doctype::kGoodsReceived, 4000001,
                                                              doctype::kSetAside);
        if (done.headers != 1) steps.Fail("the note was not taken back");
        steps.End();
    });

// A program killed after Edit took a note back, before it saved it again.
// While that program runs the note is in no list and keeps its number; once
// it is gone the window's list shows the note as taken back (Types 12),
// opening it takes it up, and the save brings it back under its own number
// with its ledger rows and its order's received mark.
TEST_F(GrnNoteWindowTest, ANoteTakenBackByAKilledProgramIsRecovered) {
    namespace doctype = rules::goods_received::doctype;
    Fill();
    w->btnSave_Click();
    const auto ledger = Rows("select SrNo, BarCode, wQty, fQty from StockDetail order by BarCode");
    ASSERT_EQ(ledger.size(), 2u);
    const std::string path = db->FilePath();
    fixtures::SteppedChild child(kTakingBack, {path});
    ASSERT_TRUE(child.Step()) << child.Error();  // Edit committed; the child runs on
    EXPECT_TRUE(Rows("select * from StockView").empty());
    EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});

    auto b = NewWindow(goods_received::kGoodsReceived);
    b->BtnNew_Click();
    ASSERT_TRUE(fixtures::ListsIn(*b));
    EXPECT_EQ(b->GrnNo.Rows(), 0);
    b->GrnNo.SetText("4000001");
    prompt.Clear();
    b->GrnNo_RowChosen();
    EXPECT_TRUE(Shown("There is no saved note 4000001."));
    EXPECT_FALSE(b->EditedNote());

    ASSERT_TRUE(child.Kill());
    b->BtnNew_Click();
    ASSERT_TRUE(fixtures::ListsIn(*b));
    ASSERT_EQ(b->GrnNo.Rows(), 1);
    EXPECT_EQ(b->GrnNo.CellText(0, "Types"), "12");
    prompt.Clear();
    ASSERT_TRUE(b->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    EXPECT_TRUE(Shown("was taken back by Edit in a window that no longer runs"));
    EXPECT_EQ(b->EditedNote(), std::optional<std::string>("4000001"));
    EXPECT_EQ(b->GrdDetails.Rows(), 2);
    EXPECT_EQ(b->GrdDetails.CellText(0, "AcceptQty"), "10");
    EXPECT_EQ(b->G.Text(), "57");
    // Taken up: another window neither lists it nor takes it.
    auto third = NewWindow(goods_received::kGoodsReceived);
    third->BtnNew_Click();
    ASSERT_TRUE(fixtures::ListsIn(*third));
    EXPECT_EQ(third->GrnNo.Rows(), 0);

    prompt.Clear();
    b->btnSave_Click();
    EXPECT_TRUE(Shown(" Record Saved Successfully "));
    EXPECT_FALSE(Shown("saved as"));
    EXPECT_FALSE(Shown("Receive it again?"));
    EXPECT_EQ(Rows("select GrnNo, Types from Purchase where Types=1"),
              std::vector<std::string>{"4000001|1"});
    EXPECT_EQ(Rows("select SrNo, BarCode, wQty, fQty from StockDetail order by BarCode"), ledger);
    EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"1"});
    EXPECT_TRUE(Rows("select * from NoteHolds").empty());
}

// A window that leaves its taken-back note unsaved lets it go: the other
// windows' lists show it as taken back.
TEST_F(GrnNoteWindowTest, ANoteLeftUnsavedIsListedAsTakenBack) {
    Fill();
    w->btnSave_Click();
    prompt.answers = {ui::Answer::Yes};
    w->btnEdit_Click();
    auto b = NewWindow(goods_received::kGoodsReceived);
    b->BtnNew_Click();
    ASSERT_TRUE(fixtures::ListsIn(*b));
    EXPECT_EQ(b->GrnNo.Rows(), 0);
    prompt.answers = {ui::Answer::Yes};
    ASSERT_TRUE(w->Unload());
    b->BtnNew_Click();
    ASSERT_TRUE(fixtures::ListsIn(*b));
    ASSERT_EQ(b->GrnNo.Rows(), 1);
    EXPECT_EQ(b->GrnNo.CellText(0, "Types"), "12");
}

TEST_F(GrnNoteWindowTest, NewWarnsOfATakenBackNoteOnce) {
    Fill();
    w->btnSave_Click();
    prompt.answers = {ui::Answer::Yes};
    w->btnEdit_Click();
    ASSERT_EQ(w->EditedNote(), std::optional<std::string>("4000001"));
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    w->BtnNew_Click();  // kept: the note stays on screen
    EXPECT_TRUE(Shown("Note 4000001 was taken back by Edit"));
    EXPECT_EQ(w->GrdDetails.Rows(), 2);
    prompt.answers = {ui::Answer::Yes};
    w->BtnNew_Click();  // left: the window is cleared and asks no more
    EXPECT_EQ(w->GrdDetails.Rows(), 0);
    EXPECT_FALSE(w->EditedNote());
    prompt.Clear();
    EXPECT_TRUE(w->Unload());
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(GrnNoteWindowTest, LoadingAnOrderWarnsOfATakenBackNote) {
    Fill();
    w->btnSave_Click();
    prompt.answers = {ui::Answer::Yes};
    w->btnEdit_Click();
    ASSERT_EQ(w->EditedNote(), std::optional<std::string>("4000001"));
    w->PoRefresh_Click();
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    ChooseOrder(*w, 4000001);  // kept: the edited note stays on screen
    EXPECT_TRUE(Shown("Note 4000001 was taken back by Edit"));
    EXPECT_EQ(w->GrdDetails.Rows(), 2);
    EXPECT_EQ(w->GrdDetails.CellText(0, "BarCode"), "100");
    EXPECT_EQ(w->EditedNote(), std::optional<std::string>("4000001"));
}

TEST_F(GrnNoteWindowTest, ThreeNotesOfOneBookNumberAreCountedAndListed) {
    // A note of the same day of another book number is no note of the book.
    Exec(
        "insert into Purchase (GrnNo, Types, G, GrnDate, SupplierId, Fileno, NetTotal) values "
        "(4000009, 1, 58, '03/05/2026', 4, '0', 10)");
    Fill();
    for (const char* number : {"4000001", "4000002", "4000003"}) {
        w->GrnNo.SetText(number);
        w->btnSave_Click();
    }
    EXPECT_EQ(Rows("select count(*) from Purchase where G=57 and Types=1"),
              std::vector<std::string>{"3"});
    EXPECT_EQ(w->PurchaseTab.TabCaption(8), "3");
    EXPECT_EQ(w->lblDup.Caption(), "3");
    EXPECT_EQ(w->GrnNo.Rows(), 3);
    std::vector<std::string> listed;
    for (int i = 0; i < w->GrnGrid.Rows(); ++i) listed.push_back(w->GrnGrid.CellText(i, "GrnNo"));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"4000001", "4000002", "4000003"}));
}

TEST_F(GrnNoteWindowTest, RefusedAndFailedSavesWriteNothingAndSaySo) {
    Fill();
    w->G.SetText("");
    w->btnSave_Click();
    EXPECT_EQ(prompt.Last().text, "Enter Invoice No");
    w->G.SetText("57");
    w->GrdDetails.SetCellText(1, "BarCode", "");
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Line 2 has an amount or a quantity but no barcode"));
    w->GrdDetails.SetCellText(1, "BarCode", "200");
    // A supplier text that names no supplier of the list: the code chosen
    // before must not be saved under it.
    w->SupplierID.SetText("Nobody");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Supplier: \"Nobody\" is not in the list.")) << prompt.Last().text;
    EXPECT_TRUE(Rows("select * from Purchase").empty());
    w->SupplierID.SetText("Acme");
    RefuseInserts("StockDetail");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_TRUE(Shown("The note was not saved"));
    EXPECT_FALSE(Shown("Record Saved Successfully"));
    EXPECT_TRUE(Rows("select * from Purchase").empty());
    EXPECT_TRUE(Rows("select * from PurchaseDetail").empty());
    EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
}

TEST_F(GrnNoteWindowTest, AShownNotePrintsWithoutAnOrderNumber) {
    session.reports = std::make_unique<report::Reports>();
    goods_received::DeclareGoodsReceivedDesigns(*session.reports);
    Fill();
    w->btnSave_Click();
    w->PoNo.SetText("");
    prompt.Clear();
    w->BtnPrint_Click();
    EXPECT_EQ(prompt.Count(), 0);
    auto* viewer = session.reports->OpenViewer();
    ASSERT_NE(viewer, nullptr);
    const auto lines = fixtures::ShownLinesOf(*viewer->CRV);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("GRN No: 1") != std::string::npos;
    }));
    w->GrnNo.SetText("");
    w->BtnPrint_Click();
    EXPECT_TRUE(Shown("No note is shown"));
}

// The page cuts a text too wide for its column: a 13-digit bar code is not
// one of them.
TEST_F(GrnNoteWindowTest, AThirteenDigitBarcodePrintsWhole) {
    session.reports = std::make_unique<report::Reports>();
    goods_received::DeclareGoodsReceivedDesigns(*session.reports);
    AddItem(8901234500013LL, "Green Tea", 10, 12);
    Fill();
    w->GrdDetails.SetCellText(1, "BarCode", "8901234500013");
    w->btnSave_Click();
    prompt.Clear();
    w->BtnPrint_Click();
    auto* viewer = session.reports->OpenViewer();
    ASSERT_NE(viewer, nullptr);
    // the note's lines come in off the window's thread
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !viewer->CRV->Busy(); }));
    ASSERT_NE(viewer->CRV->Document(), nullptr);
    const QString page = viewer->CRV->Document()->toPlainText();
    EXPECT_TRUE(page.contains("8901234500013")) << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
}

TEST_F(GrnNoteWindowTest, TheAuditListsFillTheirGridsTabsAndPicks) {
    Fill();
    w->GrdDetails.SetCellText(1, "Sale", "25");  // 200 now sells below its cost of 30
    w->btnSave_Click();
    EXPECT_EQ(w->PurchaseTab.TabCaption(2), "Pr&ice= 1");
    EXPECT_EQ(w->PriceGrid.CellText(0, "BarCode"), "200");
    EXPECT_EQ(w->PurchaseTab.TabCaption(3), "D&uplicate= 0");

    // A change of tab lists the month's below-cost lines under MonthPrice;
    // the check's count stays on its own tab.
    w->PurchaseTab_TabChosen();
    EXPECT_EQ(w->PurchaseTab.TabCaption(4), "MonthPrice= 1");
    EXPECT_EQ(w->PurchaseTab.TabCaption(2), "Pr&ice= 1");
    ASSERT_EQ(w->MonthPrice.Rows(), 1);
    EXPECT_EQ(w->MonthPrice.ColumnCaption(w->MonthPrice.ColumnAt("Qty")), "Grnno");

    // The month pick puts the note's number into the picker.
    w->GrnNo.SetText("");
    w->MonthPrice.SetCurrentCell(0, 0);
    w->MonthPrice_DblClick();
    EXPECT_EQ(w->GrnNo.Text(), "4000001");

    // The price pick shows the item's purchase history.
    session.reports = std::make_unique<report::Reports>();
    items::DeclareItemDesigns(*session.reports);
    w->PriceGrid.SetCurrentCell(0, 0);
    w->PriceGrid_DblClick();
    ASSERT_NE(session.reports->OpenViewer(), nullptr);
    const auto shown = fixtures::ShownLinesOf(*session.reports->OpenViewer()->CRV);
    const auto shows = [&](const char* part) {
        return std::any_of(shown.begin(), shown.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(shows("Item Purchase History"));
    // the history of the picked line's item (200) only
    EXPECT_TRUE(shows("Brown Rice"));
    EXPECT_FALSE(shows("Basmati Rice"));

    // DoubleRows lists the notes of the type holding a line number twice;
    // the Errors buttons fill the note picker.
    w->DoubleRows_Click();
    EXPECT_EQ(w->PurchaseList.Rows(), 0);
    Exec(
        "insert into PurchaseDetail (GrnNo, types, R, BarCode, Cost, Qty) values (4000001, 1, 2, "
        "999, 1, 1)");
    w->DoubleRows_Click();
    ASSERT_EQ(w->PurchaseList.Rows(), 1);
    EXPECT_EQ(w->PurchaseList.CellText(0, "G"), "57");
    EXPECT_EQ(w->PurchaseList.CellText(0, "BillNo"), "O'Neil 7");
    Exec("delete from PurchaseDetail where BarCode = 999");
    Exec("update Purchase set NetTotal = NetTotal + 150");
    w->btnErrors1_Click();
    EXPECT_TRUE(w->GrnNo.isEnabled());
    EXPECT_TRUE(w->PoNo.isEnabled());
    ASSERT_EQ(w->GrnNo.Rows(), 1);
    EXPECT_EQ(w->GrnNo.CellText(0, "GrnNo"), "4000001");
    w->btnErrors2_Click();
    EXPECT_EQ(w->GrnNo.Rows(), 0);
}

// ---- Who may change a saved note ----

class GrnRightsTest : public GrnNoteWindowTest {
  protected:
    // What the tables hold of the notes, every version, serials left out.
    std::vector<std::string> Written() {
        std::vector<std::string> all;
        for (const char* sql :
             {"select * from Purchase order by Types, SrNo",
              "select * from PurchaseDetail order by types, SrNo, R",
              "select * from StockDetail order by BarCode", "select * from PoMaster",
              "select GrnNo, Types, Holder from NoteHolds"})
            for (std::string& r : RowsWithout(sql, {"SrNo"})) all.push_back(std::move(r));
        return all;
    }
    // A window of the logged-on user as `name`, administrator or not.
    std::unique_ptr<goods_received::frmPurchase> WindowOf(const std::string& name, bool admin) {
        session.LoggedUserName = name;
        session.UserAdmin = admin ? 1 : 0;
        auto win = NewWindow(goods_received::kGoodsReceived);
        win->BtnNew_Click();
        return win;
    }
    // The first line changed as the issue's clerk did: 60 accepted at a cost of 1.
    static void Change(goods_received::frmPurchase& win) {
        Edit(win, 0, "AcceptQty", "60");
        Edit(win, 0, "Cost", "1");
    }
};

// A clerk who opens a saved note reads and prints it; Save refuses, naming
// why, and nothing of the note, its ledger rows or its author changes.
TEST_F(GrnRightsTest, AClerkCannotChangeAnOpenedNote) {
    session.reports = std::make_unique<report::Reports>();
    goods_received::DeclareGoodsReceivedDesigns(*session.reports);
    Fill();
    w->btnSave_Click();
    ASSERT_TRUE(Shown(" Record Saved Successfully "));
    const auto before = Written();

    auto clerk = WindowOf("Asif", false);
    ASSERT_TRUE(clerk->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    EXPECT_EQ(clerk->GrdDetails.CellText(0, "AcceptQty"), "10");
    EXPECT_EQ(clerk->lblUserID.Caption(), "Manager");
    Change(*clerk);
    prompt.Clear();
    clerk->btnSave.click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Note 4000001 is saved: only an administrator can change it, by taking it back "
              "with Edit. You can read and print it; nothing was saved.");
    EXPECT_EQ(Written(), before);
    EXPECT_EQ(Rows("select UserName, Total from Purchase"),
              std::vector<std::string>{"Manager|580"});

    // Printing is reading: it works.
    prompt.Clear();
    clerk->BtnPrint_Click();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_NE(session.reports->OpenViewer(), nullptr);

    // A new note of the clerk's own is the clerk's to save, and to save again.
    clerk->BtnNew_Click();
    AddItem(300, "Chickpeas", 5, 8);
    Exec(
        "insert into PoMaster (PoNo, Types, PoDate, SupplierID, GrnNo) values (7000001, 1, "
        "'03/02/2026', 7, 0)");
    clerk->SupplierID.SetValue("SupplierID", "7");
    clerk->SupplierID.SetText("Zenith");
    clerk->GrnNo.SetText("7000001");
    clerk->PoNo.SetText("7000001");
    clerk->G.SetText("9");
    clerk->GrnDate.SetValue(QDate(2026, 2, 4));
    AddRow(*clerk, {{"BarCode", "300"},
                    {"Qty", "5"},
                    {"AcceptQty", "5"},
                    {"Cost", "5"},
                    {"Total", "25"},
                    {"Sale", "8"}});
    prompt.Clear();
    clerk->btnSave.click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    Edit(*clerk, 0, "AcceptQty", "6");
    prompt.Clear();
    clerk->btnSave.click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(Rows("select GrnNo, Types, UserName, Total from Purchase order by GrnNo"),
              (std::vector<std::string>{"4000001|1|Manager|580", "7000001|1|Asif|30"}));
}

// An administrator changes a saved note through Edit: Save of a note only
// opened says so; after Edit the save writes the change, signed by the
// administrator, and the version set aside keeps its author.
TEST_F(GrnRightsTest, AnAdministratorChangesASavedNoteThroughEdit) {
    Fill();
    w->btnSave_Click();
    ASSERT_TRUE(Shown(" Record Saved Successfully "));
    const auto before = Written();

    auto admin = WindowOf("Sana", true);
    ASSERT_TRUE(admin->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    Change(*admin);
    prompt.Clear();
    admin->btnSave.click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Note 4000001 is saved: take it back with Edit before changing it. Nothing was "
              "saved.");
    EXPECT_EQ(Written(), before);

    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    admin->btnEdit.click();
    ASSERT_TRUE(Shown("was taken back for editing"));
    prompt.Clear();
    admin->btnSave.click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(Rows("select Types, UserName, Total from Purchase order by Types"),
              (std::vector<std::string>{"1|Sana|240", "12|Manager|580"}));
    EXPECT_EQ(admin->lblUserID.Caption(), "Sana");
    EXPECT_EQ(Rows("select BarCode, fQty from StockDetail order by BarCode"),
              (std::vector<std::string>{"100|56", "200|8"}));
}

// A note an administrator took back with Edit, in a window since closed, is
// the administrators' to finish: a clerk's window shows it but does not take
// it up, and its save refuses; an administrator's window still takes it up.
TEST_F(GrnRightsTest, ANoteTakenBackIsAnAdministratorsToFinish) {
    Fill();
    w->btnSave_Click();
    prompt.answers = {ui::Answer::Yes};
    w->btnEdit_Click();
    prompt.answers = {ui::Answer::Yes};
    ASSERT_TRUE(w->Unload());  // left unsaved
    const auto before = Written();

    auto clerk = WindowOf("Asif", false);
    ASSERT_EQ(clerk->GrnNo.Rows(), 1);
    prompt.Clear();
    ASSERT_TRUE(clerk->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    EXPECT_TRUE(Shown("Only an administrator can finish it"));
    EXPECT_EQ(clerk->GrdDetails.Rows(), 2);
    EXPECT_FALSE(clerk->EditedNote());
    Change(*clerk);
    prompt.Clear();
    clerk->btnSave.click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Note 4000001 was taken back with Edit by an administrator: only an administrator "
              "can finish it. You can read and print it; nothing was saved.");
    EXPECT_EQ(Written(), before);
    prompt.Clear();
    EXPECT_TRUE(clerk->Unload());  // nothing of the note is the clerk's to leave
    EXPECT_EQ(Written(), before);

    auto admin = WindowOf("Sana", true);
    prompt.Clear();
    ASSERT_TRUE(admin->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    EXPECT_TRUE(Shown("This window holds it now"));
    prompt.Clear();
    prompt.answers = {};
    admin->btnSave.click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(Rows("select Types, UserName from Purchase order by Types"),
              (std::vector<std::string>{"1|Sana", "12|Manager"}));
}

}  // namespace

namespace {

// The Floor Qty shown is the split the save stores: A.Qty + Free Qty - W H
// Qty, recomputed as W H Qty is typed and shown again when the note opens;
// the Floor Qty cell itself takes no typing.
TEST_F(GrnNoteWindowTest, TheFloorQtyShownIsTheSplitTheSaveStores) {
    Fill();
    auto& g = w->GrdDetails;
    // Line 2: 6 accepted, 2 free, nothing in the warehouse yet.
    ASSERT_TRUE(g.EditCell(1, g.ColumnAt("wQty"), "1"));
    EXPECT_EQ(g.CellText(1, "FQty"), "7");
    ASSERT_TRUE(g.EditCell(1, g.ColumnAt("wQty"), "6"));
    EXPECT_EQ(g.CellText(1, "FQty"), "2");
    ASSERT_TRUE(g.EditCell(1, g.ColumnAt("FreeQty"), "0"));
    EXPECT_EQ(g.CellText(1, "FQty"), "0");
    // Typed into Floor Qty: refused, the split stays.
    EXPECT_FALSE(g.EditCell(1, g.ColumnAt("FQty"), "6"));
    EXPECT_EQ(g.CellText(1, "FQty"), "0");
    prompt.Clear();
    w->btnSave_Click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(Rows("select BarCode, wQty, fQty from StockDetail order by BarCode"),
              (std::vector<std::string>{"100|4|6", "200|6|0"}));
    EXPECT_EQ(g.CellText(1, "FQty"), "0");

    // Opened again in another window: the same split.
    auto other = NewWindow(goods_received::kGoodsReceived);
    ASSERT_TRUE(other->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    ASSERT_EQ(other->GrdDetails.Rows(), 2);
    EXPECT_EQ(other->GrdDetails.CellText(0, "FQty"), "6");
    EXPECT_EQ(other->GrdDetails.CellText(1, "FQty"), "0");
}

}  // namespace

namespace {

// The tabs' access keys: each reaches its own tab (the list and the prices
// once shared Alt+I), also after the counts are written into the captions.
TEST_F(GrnNoteWindowTest, EachTabsAccessKeyReachesItsTab) {
    w->show();
    ASSERT_TRUE(fixtures::ShowActive(*w));
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(fixtures::FocusOr(*w), key, Qt::AltModifier);
        fixtures::Settle();
        return w->PurchaseTab.currentIndex();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "after the counts" : "as opened");
        EXPECT_EQ(press(Qt::Key_L), 1);
        EXPECT_EQ(press(Qt::Key_I), 2);
        EXPECT_EQ(press(Qt::Key_U), 3);
        EXPECT_EQ(press(Qt::Key_G), 0);
        if (round == 0) {
            Fill();
            w->btnSave_Click();
            ASSERT_EQ(w->PurchaseTab.TabCaption(2), "Pr&ice= 0");
        }
    }
}

}  // namespace
