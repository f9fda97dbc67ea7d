// Saving and deleting an order: versioning, item changes, refusals and the
// one transaction of a save.
#include <gtest/gtest.h>

#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/ui/Clock.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/ShopDb.h"
#include "purchase_orders/OrderTestShop.h"

namespace {

using ordertest::OrderWindowTest;

class OrderSaveTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "Brown Rice", 30, 45, "-", "6");
        w->chkAuto.SetValue(0);
        PickSupplier(*w, "Acme");
        SetLine(0, "100", "12", "2", "3", "40", "60");
        SetLine(2, "200", "6", "1", "0", "30", "45");  // row 1 stays empty
    }

    void SetLine(int row, const std::string& barcode, const std::string& pack,
                 const std::string& ctn, const std::string& unit, const std::string& cost,
                 const std::string& sale) {
        auto& g = w->GrdDetails;
        while (g.Rows() <= row) g.AddItem("");
        const double qty = std::stod(pack.empty() ? "0" : pack) * std::stod(ctn) + std::stod(unit);
        g.SetCellText(row, "BarCode", barcode);
        g.SetCellText(row, "Packing", pack);
        g.SetCellText(row, "Ctn", ctn);
        g.SetCellText(row, "Unit", unit);
        g.SetCellText(row, "Qty", sql::FormatNumber(qty));
        g.SetCellText(row, "Cost", cost);
        g.SetCellText(row, "OldCost", cost);
        g.SetCellText(row, "Sale", sale);
        g.SetCellText(row, "Total", sql::FormatNumber(qty * std::stod(cost)));
    }

    // Every row of the tables a save writes, as text.
    std::vector<std::string> Dump() {
        std::vector<std::string> out;
        for (const char* q :
             {"select * from PoMaster order by PoNo, Types",
              "select * from PODetail order by PoNo, Types, R",
              "select BarCode, Packing, Row, Cost, Price, itemdate from ITEMS order by BarCode",
              "select * from ChangeRate order by BarCode, Cost"})
            for (std::string& r : Rows(q)) out.push_back(std::move(r));
        return out;
    }

    bool Shown(const std::string& part) const {
        for (const ui::Shown& s : prompt.shown)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(OrderSaveTest, SaveResaveDeleteRoundTrip) {
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved"));
    EXPECT_EQ(Rows("select PoNo, Types, SupplierID, GrnNo, Total from PoMaster"),
              std::vector<std::string>{"4000001|1|4|0|1260"});
    EXPECT_EQ(Rows("select R, BarCode, P, Qty, Price, expirey from PODetail order by R"),
              (std::vector<std::string>{"1|100|(12x2+3)+0|27|60|1900-01-01",
                                        "3|200|(6x1+0)+0|6|45|1900-01-01"}));
    EXPECT_EQ(Rows("select BarCode, Row from ITEMS order by BarCode"),
              (std::vector<std::string>{"100|1", "200|3"}));
    EXPECT_EQ(w->GrdDetails.CellText(0, "R"), "1");
    EXPECT_EQ(w->GrdDetails.CellText(0, "Expirey"), "");
    EXPECT_FALSE(w->PoNo.isEnabled());

    // Again, without the check: the first version stays as type 3.
    w->GrdDetails.RemoveItem(2);
    w->btnSave_Click();
    EXPECT_EQ(Rows("select Types, count(*) from PODetail group by Types order by Types"),
              (std::vector<std::string>{"1|1", "3|2"}));
    EXPECT_EQ(Rows("select Types from PoMaster order by Types"),
              (std::vector<std::string>{"1", "3"}));

    prompt.Clear();
    w->BtnDelete_Click();
    ASSERT_GE(prompt.Count(), 2);
    // Deleting a saved order asks Yes/No with No as the default button, so an
    // Enter pressed by habit keeps the order.
    EXPECT_EQ(prompt.shown[0].buttons, ui::Buttons::YesNo);
    EXPECT_TRUE(prompt.shown[0].defaultNo);
    EXPECT_TRUE(Shown("Record is Deleted"));
    EXPECT_TRUE(Rows("select * from PoMaster where Types=1").empty());
    EXPECT_TRUE(Rows("select * from PODetail where Types=1").empty());

    prompt.Clear();
    w->BtnDelete_Click();
    EXPECT_TRUE(Shown("nothing was deleted"));
    EXPECT_FALSE(Shown("Record is Deleted"));

    // Answering No deletes nothing.
    w->btnSave_Click();
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    w->BtnDelete_Click();
    EXPECT_EQ(Rows("select count(*) from PoMaster where Types=1"), std::vector<std::string>{"1"});
}

// Delete ends the window's claim on its number: saving again stores the
// order under it while nobody took it, and under the next free number once
// another window saved an order there, whose lines stay untouched.
TEST_F(OrderSaveTest, ASaveAfterDeleteNeverReplacesAnotherWindowsOrder) {
    w->chkAuto.SetValue(1);
    w->btnSave_Click();
    w->BtnDelete_Click();
    ASSERT_TRUE(Rows("select * from PoMaster").empty());
    prompt.Clear();
    w->btnSave_Click();  // nobody took 4000001: stored again under it
    EXPECT_EQ(w->PoNo.Text(), "4000001");
    EXPECT_FALSE(Shown("4000002"));
    EXPECT_EQ(Rows("select PoNo, Types from PoMaster"), std::vector<std::string>{"4000001|1"});

    w->BtnDelete_Click();
    auto b = NewWindow();
    ASSERT_EQ(b->chkAuto.Value(), 1);
    std::swap(w, b);  // window b takes the freed number with one line
    PickSupplier(*w, "Acme");
    ASSERT_EQ(w->PoNo.Text(), "4000001");
    SetLine(0, "200", "6", "4", "0", "30", "45");
    w->btnSave_Click();
    std::swap(w, b);
    prompt.Clear();
    w->btnSave_Click();  // window a saves again
    EXPECT_EQ(w->PoNo.Text(), "4000002");
    EXPECT_TRUE(Shown("4000002"));
    EXPECT_EQ(Rows("select PoNo, Types, SupplierID from PoMaster order by PoNo"),
              (std::vector<std::string>{"4000001|1|4", "4000002|1|4"}));
    EXPECT_EQ(
        Rows("select PoNo, Types, BarCode, Qty from PODetail order by PoNo, R"),
        (std::vector<std::string>{"4000001|1|200|24", "4000002|1|100|27", "4000002|1|200|6"}));
}

// Two office computers on one shop: this window saved order 4000001, then
// the other computer corrected it or deleted it. This window's next Save or
// Delete writes nothing and names the order: the deleted order does not come
// back, the correction is not undone, and "Record is saved" is not said.
TEST_F(OrderSaveTest, ASaveOrDeleteAfterAnotherComputersChangeWritesNothing) {
    struct Other {
        const char* name;
        std::vector<std::string> statements;
        const char* said;
    };
    const Other others[] = {
        {"deleted the order",
         {"delete from PoMaster where PoNo=4000001 and Types=1",
          "delete from PODetail where PoNo=4000001 and Types=1"},
         "Order 4000001 was deleted in another window or on another computer"},
        {"corrected a line's quantity",
         {"update PODetail set Qty=30, Unit=6 where PoNo=4000001 and Types=1 and BarCode=100"},
         "Order 4000001 was changed in another window or on another computer"},
        {"changed the remarks",
         {"update PoMaster set Remarks='phoned' where PoNo=4000001 and Types=1"},
         "Order 4000001 was changed in another window or on another computer"},
    };
    for (const Other& o : others) {
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(o.name) + (save ? ", then Save" : ", then Delete"));
            Exec("delete from PoMaster");
            Exec("delete from PODetail");
            w = NewWindow();
            w->chkAuto.SetValue(0);
            PickSupplier(*w, "Acme");
            SetLine(0, "100", "12", "2", "3", "40", "60");
            SetLine(1, "200", "6", "1", "0", "30", "45");
            prompt.Clear();
            w->btnSave_Click();
            ASSERT_TRUE(Shown("Record is saved"));
            ASSERT_EQ(w->PoNo.Text(), "4000001");
            w->GrdDetails.SetCellText(0, "Unit", "9");
            auto other = fixtures::OpenAgain(*db);
            for (const std::string& st : o.statements) other->Execute(st);
            const std::vector<std::string> after = Dump();
            prompt.Clear();
            prompt.answers = {ui::Answer::Yes};
            if (save)
                w->btnSave_Click();
            else
                w->BtnDelete_Click();
            EXPECT_EQ(Dump(), after);
            EXPECT_TRUE(Shown(o.said));
            EXPECT_FALSE(Shown("Record is saved"));
            EXPECT_FALSE(Shown("Record is Deleted"));
        }
    }
}

// The refusal after the other computer deleted the order names the order
// and what the clerk can do next; doing it works: Save again stores what the
// window shows as the order anew.
TEST_F(OrderSaveTest, AnOrderDeletedElsewhereIsRefusedWithANextStepThatWorks) {
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved"));
    auto office2 = fixtures::OpenAgain(*db);
    office2->Execute("delete from PoMaster where PoNo=4000001 and Types=1");
    office2->Execute("delete from PODetail where PoNo=4000001 and Types=1");
    w->GrdDetails.SetCellText(0, "Unit", "9");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_TRUE(
        Shown("Order 4000001 was deleted in another window or on another computer after "
              "this window opened it: nothing was written. Save again to store what this "
              "window shows as a new order, or press New to drop it."))
        << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(One("select count(*) from PODetail"), "0");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Record is saved")) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select PoNo, BarCode, Unit from PODetail order by R"),
              (std::vector<std::string>{"4000001|100|9", "4000001|200|0"}));
}

TEST_F(OrderSaveTest, TheCheckAfterASaveRemovesThePreviousVersion) {
    w->chkAuto.SetValue(1);
    w->btnSave_Click();
    w->btnSave_Click();
    EXPECT_EQ(Rows("select count(*) from PODetail where Types=3"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from PoMaster where Types=3"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from PODetail where Types=1"), std::vector<std::string>{"2"});
}

// "Auto Check" is ticked whenever the window opens, also after it was
// unticked and the window unloaded, so a second save leaves no previous
// version behind.
TEST_F(OrderSaveTest, AutoCheckIsTickedWhenTheWindowOpens) {
    EXPECT_EQ(NewWindow()->chkAuto.Value(), 1);
    ASSERT_EQ(w->chkAuto.Value(), 0);  // unticked by the fixture
    ASSERT_TRUE(w->Unload());
    w->Load();
    w->BtnNew_Click();
    EXPECT_EQ(w->chkAuto.Value(), 1);
    PickSupplier(*w, "Acme");
    SetLine(0, "100", "12", "2", "3", "40", "60");
    w->btnSave_Click();
    w->btnSave_Click();
    EXPECT_EQ(Rows("select count(*) from PODetail where Types=3"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from PoMaster where Types=3"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from PODetail where Types=1"), std::vector<std::string>{"1"});
}

TEST_F(OrderSaveTest, AReceivedOrderStaysReceivedWhenSavedAgain) {
    w->btnSave_Click();
    Exec("update PoMaster set GrnNo=1 where PoNo=4000001 and Types=1");
    w->btnSave_Click();
    EXPECT_EQ(Rows("select GrnNo from PoMaster where Types=1"), std::vector<std::string>{"1"});
}

TEST_F(OrderSaveTest, AnIncompleteOrderIsRefused) {
    struct Case {
        const char* name;
        std::function<void(purchase_orders::frmPurchaseOrder&)> spoil;
        const char* why;  // what the message says besides "Information Missing"
    };
    const Case cases[] = {
        {"no number", [](auto& win) { win.PoNo.SetText(""); }, "has no number"},
        {"no supplier", [](auto& win) { win.SupplierID.SetText(""); }, "Choose the supplier."},
        {"a supplier not in the list", [](auto& win) { win.SupplierID.SetText("Nobody"); },
         "Supplier: \"Nobody\" is not in the list."},
        {"no line",
         [](auto& win) {
             for (int i = 0; i < win.GrdDetails.Rows(); ++i)
                 win.GrdDetails.SetCellText(i, "BarCode", "");
         },
         "has no lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto win = NewWindow();
        win->chkAuto.SetValue(0);
        std::swap(w, win);
        PickSupplier(*w, "Acme");
        SetLine(0, "100", "12", "2", "3", "40", "60");
        c.spoil(*w);
        const std::string number = w->PoNo.Text();
        prompt.Clear();
        w->btnSave_Click();
        EXPECT_TRUE(Shown(c.why));
        EXPECT_TRUE(Rows("select * from PoMaster").empty());
        EXPECT_TRUE(Rows("select * from PODetail").empty());
        EXPECT_EQ(w->PoNo.Text(), number);
        EXPECT_TRUE(w->PoNo.isEnabled());
    }
}

// A barcode that is no whole number within the column's range was stored
// as -9223372036854775808 (or 0, its line left out, with "Record is saved"):
// the save is refused naming the line and nothing is written; a whole
// number written another way is that number.
TEST_F(OrderSaveTest, ALineWhoseBarcodeIsNoWholeNumberIsRefusedByRow) {
    for (const char* barcode : {"12345678901234567890", "1e25", "abc", "200.5", "-1e19",
                                "9223372036854775808", "2,00", "1e"}) {
        SCOPED_TRACE(barcode);
        SetLine(2, barcode, "6", "1", "0", "30", "45");
        prompt.Clear();
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind(
                      "Row 3, Bar Code: \"" + std::string(barcode) + "\" is no barcode.", 0),
                  0u)
            << prompt.Last().text;
        EXPECT_TRUE(Rows("select * from PoMaster").empty());
        EXPECT_TRUE(Rows("select * from PODetail").empty());
        EXPECT_TRUE(w->PoNo.isEnabled());
    }
    SetLine(2, "2e2", "6", "1", "0", "30", "45");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Record is saved"));
    EXPECT_EQ(Rows("select BarCode from PODetail order by R"),
              (std::vector<std::string>{"100", "200"}));
}

// The window's side of the change codes (what a code writes is tested on the
// save in tests/rules): the list's code reaches every line, today and the
// logged-on user reach the log, the lines keep their codes.
TEST_F(OrderSaveTest, ChangeCodesWriteTheItemAndItsLog) {
    ui::FixedToday day(QDate(2024, 3, 5));
    ASSERT_TRUE(w->dbChange.ChooseRowWhere("Code", "1"));
    w->GrdDetails.SetCellText(0, "Sale", "65");
    w->btnSave_Click();
    EXPECT_EQ(Rows("select BarCode, Price, itemdate from ITEMS order by BarCode"),
              (std::vector<std::string>{"100|65|2024-03-05", "200|45|2024-03-05"}));
    EXPECT_EQ(Rows("select userid, BarCode from ChangeRate order by BarCode"),
              (std::vector<std::string>{"Manager|100", "Manager|200"}));
    EXPECT_EQ(w->GrdDetails.CellText(0, "Change"), "1");
    EXPECT_EQ(w->dbChange.Row(), -1);  // the list starts afresh
    // The cells keep their codes: a second save logs the change again.
    w->btnSave_Click();
    EXPECT_EQ(Rows("select count(*) from ChangeRate"), std::vector<std::string>{"4"});
}

TEST_F(OrderSaveTest, CostChangesNeedAnAdministrator) {
    w->GrdDetails.SetCellText(0, "Change", "2");
    w->GrdDetails.SetCellText(0, "Cost", "38");
    session.UserAdmin = 0;
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Only an administrator"));
    EXPECT_TRUE(Rows("select * from PoMaster").empty());
    session.UserAdmin = 1;
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Record is saved"));
    EXPECT_EQ(Rows("select Cost, Price from ITEMS where BarCode=100"),
              std::vector<std::string>{"38|60"});
}

TEST_F(OrderSaveTest, EmptyValuesAndMissingItemsNeverReachTheCatalogue) {
    session.UserAdmin = 1;
    w->FillChangeCombo();
    SetLine(3, "999", "4", "1", "0", "5", "7");  // no such item
    w->GrdDetails.SetCellText(0, "Packing", "");
    w->GrdDetails.SetCellText(2, "Sale", "");
    ASSERT_TRUE(w->dbChange.ChooseRowWhere("Code", "3"));
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Record is saved"));
    EXPECT_TRUE(Shown("999"));
    EXPECT_TRUE(Shown("1, 3"));
    EXPECT_EQ(Rows("select BarCode, Packing, Cost, Price from ITEMS order by BarCode"),
              (std::vector<std::string>{"100|12|40|60", "200|6|30|45"}));
    EXPECT_EQ(Rows("select BarCode from ChangeRate order by BarCode"),
              std::vector<std::string>{"100"});
    EXPECT_EQ(Rows("select BarCode from PODetail order by R"),
              (std::vector<std::string>{"100", "200", "999"}));
}

TEST_F(OrderSaveTest, QuotesInTypedTextsAreKept) {
    w->Remarks.SetText("Bob's order");
    w->GrdDetails.SetCellText(0, "ItemCode", "A'1");
    w->btnSave_Click();
    EXPECT_EQ(Rows("select Remarks from PoMaster"), std::vector<std::string>{"Bob's order"});
    EXPECT_EQ(Rows("select ItemCode from PODetail where R=1"), std::vector<std::string>{"A'1"});
}

TEST_F(OrderSaveTest, AFaultAtAnyStatementLeavesTheDatabaseAsItWas) {
    session.UserAdmin = 1;
    w->btnSave_Click();
    Exec("update PoMaster set GrnNo=1");
    w->GrdDetails.SetCellText(0, "Change", "3");
    w->GrdDetails.SetCellText(0, "Cost", "39");
    w->GrdDetails.SetCellText(2, "Change", "1");
    const std::vector<std::string> before = Dump();
    const std::string cells = w->GrdDetails.CellText(0, "Change") + w->PoNo.Text();
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        session.MainConnection,
        [&] {
            prompt.Clear();
            w->btnSave_Click();
        },
        [&](const fixtures::FaultRun&) {
            // Past the commit the order is saved: what follows only shows it.
            if (Shown("Record is saved")) return false;
            EXPECT_EQ(Dump(), before);
            EXPECT_TRUE(Shown("injected fault"));
            EXPECT_EQ(w->GrdDetails.CellText(0, "Change") + w->PoNo.Text(), cells);
            return true;
        });
    EXPECT_GT(last.failAt, 10);  // the save's statements were all tried
    EXPECT_TRUE(Shown("Record is saved"));
    EXPECT_NE(Dump(), before);
    EXPECT_EQ(Rows("select GrnNo from PoMaster where Types=1"), std::vector<std::string>{"1"});
}

}  // namespace

namespace {

// A quantity typed with more decimals than its column keeps: the line's
// arithmetic uses what the save stores, so the order's total is the sum of
// the stored lines.
TEST_F(OrderSaveTest, ATypedQuantityIsRoundedAsStoredBeforeTheLinesArithmetic) {
    auto& g = w->GrdDetails;
    ASSERT_TRUE(g.EditCell(0, g.ColumnAt("Ctn"), "1.23456"));
    EXPECT_EQ(g.CellText(0, "Ctn"), "1.235");
    prompt.Clear();
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
    const std::string stored = One("select Ctn from PODetail where Types=1 and R=1");
    EXPECT_EQ(stored, "1.235");
    EXPECT_EQ(One("select Total from PoMaster where Types=1"),
              One("select sum(Qty*Cost) from PODetail where Types=1"));
}

}  // namespace

namespace {

// The page check names the row whose bounds are no line numbers.
TEST_F(OrderSaveTest, ThePageCheckNamesTheRowItCannotTotal) {
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved"));
    auto& pages = w->Grid;
    pages.RemoveAll();
    pages.AddItem("1\t1\t1\t");
    pages.AddItem("2\tx\t3\t");
    prompt.Clear();
    w->GridTotal_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Row 2: a page's From and To must be line numbers (From \"x\", To \"3\").");
    EXPECT_EQ(pages.CellText(1, "Total"), "");
    EXPECT_NE(pages.CellText(0, "Total"), "");
}

}  // namespace
