// The item window's opening, New and its clean-ups, the tidy-up, the editor's
// arithmetic, shortcuts and group picks, and loading an item from the list.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "ItemTestShop.h"
#include "core/ui/Keys.h"
#include "fixtures/GridOperator.h"
#include "rules/ItemRecord.h"

namespace {

using itemtest::ItemWindowTest;
using reftest::Column;
using Strings = std::vector<std::string>;

// ItemEditorTest adds nothing to ItemWindowTest; the tests below use the fixture's window `w`,
// `session`, `prompt` and database helpers under one suite name.
class ItemEditorTest : public ItemWindowTest {};

// Checks the window as the fixture hands it over, before any handler runs: the editor is disabled,
// the item list is empty and the first tab is showing.
TEST_F(ItemEditorTest, OpeningShowsAnEmptyListAndADisabledEditor) {
    EXPECT_EQ(w->Caption(), "ITEMS INFORMATION");
    EXPECT_FALSE(w->EditorEnabled());
    EXPECT_EQ(w->ItemGrid.Rows(), 0);
    EXPECT_EQ(w->lblUser.Caption(), "Manager");
    EXPECT_EQ(w->TabList.Tab(), 0);
    EXPECT_EQ(w->TabList.TabCaption(0), "Items");
    EXPECT_EQ(w->txtTBar.Text(), "");
    EXPECT_EQ(w->RateGrid.Rows(), 1);
    EXPECT_EQ(w->DepartmentId.Rows(), 3);  // the blank row and two departments
    // dbChange holds four rows, yet its text is empty, so nothing in it is chosen yet.
    EXPECT_EQ(w->dbChange.Rows(), 4);
    EXPECT_EQ(w->dbChange.Text(), "");
    // Close is the cancel button, so Esc acts as Close; the Esc test at the end of the file relies
    // on this.
    EXPECT_EQ(w->CancelButton(), &w->btnClose);
}

// Item 0 is left as added, while items 1 to 4 are each spoiled by one of the updates below, so the
// tidy-up has five items to repair.
TEST_F(ItemEditorTest, NewAsksNothingAndTheTidyUpRepairsTheCatalogue) {
    AddItem(0, "Zero");
    AddItem(1, "One");
    AddItem(2, "Two");
    AddItem(3, "Three");
    AddItem(4, "Four");
    Exec("update ITEMS set UAN='0' where BARCODE=1");
    Exec("update ITEMS set UAN='' where BARCODE=2");
    Exec("update ITEMS set UAN=' ', Price=null, COST=null where BARCODE=3");
    Exec("update ITEMS set UAN='Dup', Description=null where BARCODE=4");
    // The catalogue before New, kept to prove New changes no row.
    const std::vector<std::string> before =
        Rows("select BARCODE, UAN, Price, COST, Description from ITEMS order by BARCODE");
    // Even an administrator's New asks nothing and changes nothing: the
    // clerk types straight after it.
    session.UserAdmin = 1;
    w->btnNew_Click();
    // Streaming the last text makes a failure show which box appeared unexpectedly.
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(Rows("select BARCODE, UAN, Price, COST, Description from ITEMS order by BARCODE"),
              before);
    // After New, the editor starts from its defaults: one rate row, rate and net cost 1, cost 0
    // and a toolbar count of 1.
    EXPECT_TRUE(w->EditorEnabled());
    EXPECT_EQ(w->RateGrid.Rows(), 1);
    EXPECT_EQ(w->CRate.Text(), "1");
    EXPECT_EQ(w->NetCost.Text(), "1");
    EXPECT_EQ(w->Cost.Text(), "0");
    EXPECT_EQ(w->txtTBar.Text(), "1");
    EXPECT_EQ(w->CategoryId.Rows(), 3);
    EXPECT_EQ(w->SectionId.Rows(), 3);
    // The administrator's tidy-up offers the repairs, and Yes makes them.
    prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
    w->txtPercents_DblClick();
    ASSERT_GE(prompt.Count(), 1);
    // rfind with position 0 returns 0 only when the text starts with the given words, so this is a
    // starts-with check.
    EXPECT_EQ(prompt.Last().text.rfind("The tidy-up repairs 5 item(s) of the catalogue", 0), 0u)
        << prompt.Last().text;
    // Item 0 is gone; the UANs '0', '' and ' ' all read '-'; item 3's null Price and COST read 0;
    // item 4's null Description reads '-' and its 'Dup' UAN stays.
    EXPECT_EQ(Rows("select BARCODE, UAN, Price, COST, Description from ITEMS order by BARCODE"),
              (Strings{"1|-|12|10|One", "2|-|12|10|Two", "3|-|0|0|Three", "4|Dup|12|10|-"}));
}

// Row 'a' logs no change (old and new cost and price are equal) and is not deleted. 'b' is the
// same but already marked deleted, and 'c' changes the price from 6 to 7; only 'a' is expected to
// go.
TEST_F(ItemEditorTest, TheTidyUpDeletesEmptyLogRowsAndRepairsDocumentLines) {
    Exec(
        "insert into ChangeRate (Name, OldDescription, NewDescription, BarCode, Cost, Price, "
        "OldCost, OldPrice, "
        "Deleted) values ('a', 'Tea', 'Tea', 1, 5, 6, 5, 6, 0)");
    Exec(
        "insert into ChangeRate (Name, OldDescription, NewDescription, BarCode, Cost, Price, "
        "OldCost, OldPrice, "
        "Deleted) values ('b', 'Tea', 'Tea', 1, 5, 6, 5, 6, 1)");
    Exec(
        "insert into ChangeRate (Name, OldDescription, NewDescription, BarCode, Cost, Price, "
        "OldCost, OldPrice, "
        "Deleted) values ('c', 'Tea', 'Tea', 1, 5, 7, 5, 6, 0)");
    Exec(
        "insert into PurchaseDetail (GrnNo, BarCode, Cost, AcceptQty, P, types) values (1, 1, 0, "
        "0, null, 1)");
    Exec("insert into ITEMS (BARCODE, Description, Packing) values (9, 'Salt', '0')");
    // No answers are queued here; the expectations below show the repairs made anyway.
    session.UserAdmin = 1;  // an administrator's tool, after his Yes
    w->txtPercents_DblClick();
    EXPECT_EQ(Rows("select Name from ChangeRate order by Name"), (Strings{"b", "c"}));
    // The zero Cost and AcceptQty both become 0.001, and the null P becomes 0.
    EXPECT_EQ(One("select Cost, AcceptQty, P from PurchaseDetail"), "0.001|0.001|0");
    // A packing of '0' is raised to '1'.
    EXPECT_EQ(One("select Packing from ITEMS where BARCODE=9"), "1");
}

// The tidy-up's line repairs and catalogue repairs change rows across the
// shop: only an administrator runs them, after a question each (default No)
// naming how many rows change, and Yes changes exactly those rows. New runs
// none of them and asks nothing.
TEST_F(ItemEditorTest, TheRepairsRunOnlyForAnAdministratorWhoSaysYes) {
    // Rebuilds the same broken rows before every case, so each case starts from identical data.
    // Only ChangeRate 'a', purchase line GrnNo 1 (cost 0) and order line R 1 (null Unit) need line
    // repairs.
    auto fill = [&] {
        Exec("delete from ITEMS");
        Exec("delete from ChangeRate");
        Exec("delete from PurchaseDetail");
        Exec("delete from PODetail");
        AddItem(0, "Zero");
        AddItem(1, "One");
        AddItem(2, "Two");
        AddItem(3, "Three");
        // Item 5 has a non-ASCII description, and all the log, purchase and order rows point at
        // it.
        AddItem(5, "چائے کی پتی");
        Exec("update ITEMS set UAN='0', Price=null where BARCODE=1");
        Exec("update ITEMS set UAN='Dup', Description=null where BARCODE=2");
        Exec("update ITEMS set Packing='0', COST=null where BARCODE=3");
        Exec(
            "insert into ChangeRate (Name, OldDescription, NewDescription, BarCode, Cost, Price, "
            "OldCost, OldPrice, Deleted) values ('a', 'Tea', 'Tea', 5, 5, 6, 5, 6, 0)");
        Exec(
            "insert into ChangeRate (Name, OldDescription, NewDescription, BarCode, Cost, Price, "
            "OldCost, OldPrice, Deleted) values ('b', 'Tea', 'Tea', 5, 5, 7, 5, 6, 0)");
        Exec(
            "insert into PurchaseDetail (GrnNo, BarCode, Cost, AcceptQty, P, types) values (1, "
            "5, 0, 4, 'x', 1)");
        Exec(
            "insert into PurchaseDetail (GrnNo, BarCode, Cost, AcceptQty, P, types) values (2, "
            "5, 9, 4, 'x', 1)");
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Unit, Ctn, P) values (7, "
            "1, 1, 5, 3, 9, null, 2, 'x')");
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Unit, Ctn, P) values (7, "
            "1, 2, 5, 3, 9, 1, 2, 'x')");
    };
    // Gathers every row of the four tables. Each row is tagged with a letter, so equal rows from
    // different tables stay distinct.
    auto state = [&] {
        Strings all;
        for (const char* q :
             {"select 'I', BARCODE, UAN, Price, COST, Description, Packing from ITEMS",
              "select 'C', Name from ChangeRate",
              "select 'G', GrnNo, Cost, AcceptQty, P from PurchaseDetail",
              "select 'O', R, Unit, Ctn, P from PODetail"})
            for (const std::string& r : Rows(q)) all.push_back(r);
        return all;
    };
    // The rows of `before` that are not in `after`, and the other way round.
    auto changed = [](Strings before, Strings after) {
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        Strings gone;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::back_inserter(gone));
        return gone.size();
    };
    // One run: which handler, the admin flag, the answer given to both questions, the expected
    // count of changed rows and the expected starts of up to two boxes.
    struct Case {
        bool tidyUp;
        int admin;
        ui::Answer answer;
        size_t rowsChanged;
        const char* shown;  // the start of the first box shown; empty: none
        const char* then;   // the start of the second box; empty: none
    };
    // In the last case, 'a', GrnNo 1, R 1 and item 3 change (4 rows), and then items 0 to 3
    // change. Item 3 appears in both groups, so `changed` counts 7 distinct rows, not 8.
    const Case cases[] = {
        // New: items 0, 1, 2 and 3 need repairs, and New leaves them.
        {false, 0, ui::Answer::Yes, 0, "", ""},
        {false, 1, ui::Answer::Yes, 0, "", ""},
        // The tidy-up: one change-log row, one goods-received line, one
        // order line and one packing; then the four items (one of them the
        // item whose packing the tidy-up changed).
        {true, 0, ui::Answer::Yes, 0, "The tidy-up changes", ""},
        {true, 1, ui::Answer::No, 0, "The tidy-up changes 4 row(s)",
         "The tidy-up repairs 4 item(s) of the catalogue"},
        {true, 1, ui::Answer::Yes, 7, "The tidy-up changes 4 row(s)",
         "The tidy-up repairs 4 item(s) of the catalogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tidyUp ? "tidy-up" : "New") + " admin " +
                     std::to_string(c.admin) + (c.answer == ui::Answer::Yes ? " Yes" : " No"));
        fill();
        session.UserAdmin = c.admin;
        prompt.Clear();
        // The same answer is given to both questions, so one case cannot say Yes to one and No to
        // the other.
        prompt.answers = {c.answer, c.answer};
        const Strings before = state();
        if (c.tidyUp)
            w->txtPercents_DblClick();
        else
            w->btnNew_Click();
        EXPECT_EQ(changed(before, state()), c.rowsChanged);
        // An empty `shown` means no box may appear; *c.shown == 0 tests for the empty string.
        if (*c.shown == 0) {
            EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
            continue;
        }
        // One box is expected when `then` is empty, otherwise two.
        ASSERT_EQ(prompt.Count(), *c.then == 0 ? 1 : 2);
        EXPECT_EQ(prompt.shown[0].text.rfind(c.shown, 0), 0u) << prompt.shown[0].text;
        if (*c.then != 0) {
            EXPECT_EQ(prompt.shown[1].text.rfind(c.then, 0), 0u) << prompt.shown[1].text;
        }
        // A question when the operator may run it, and its default is No.
        for (const ui::Shown& q : prompt.shown) EXPECT_EQ(q.defaultNo, c.admin == 1);
    }
}

// MarkPrice is cost times percent, and Price is cost plus that, rounded half to even. 80 at 12.5%
// gives 10 and 90; 81 at 10% gives 8.1 and 89.1, which is 89. The ties are 52.5, which goes to 52,
// and 31.5, which goes to 32.
TEST_F(ItemEditorTest, MarkupArithmeticRoundsHalvesToEven) {
    struct Case {
        double cost, percent;
        std::string markPrice, price;
    };
    const Case cases[] = {
        {80, 12.5, "10", "90"}, {81, 10, "8.1", "89"}, {50, 5, "2.5", "52"},
        {30, 5, "1.5", "32"},   {0, 25, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost);
        w->Cost.SetNumber(c.cost);
        w->MinMarkUp.SetNumber(c.percent);
        w->MinMarkUp_LostFocus();
        EXPECT_EQ(w->MarkPrice.Text(), c.markPrice);
        EXPECT_EQ(w->Price.Text(), c.price);
    }
    // A typed price gives the markup amount; the percent stays.
    w->Cost.SetText("80");
    w->MinMarkUp.SetText("7");
    w->Price.SetText("100");
    w->Price_LostFocus();
    EXPECT_EQ(w->MarkPrice.Text(), "20");
    EXPECT_EQ(w->MinMarkUp.Text(), "7");
}

TEST_F(ItemEditorTest, RoundingAndPercentRules) {
    // Ties round to the even digit: 52.5 to 52, 53.5 to 54, -2.5 to -2. At two places, 2.125 goes
    // to 2.12 and 2.135 to 2.14.
    EXPECT_DOUBLE_EQ(rules::items::RoundHalfEven(52.5, 0), 52);
    EXPECT_DOUBLE_EQ(rules::items::RoundHalfEven(53.5, 0), 54);
    EXPECT_DOUBLE_EQ(rules::items::RoundHalfEven(5.125 - 3, 2), 2.12);
    EXPECT_DOUBLE_EQ(rules::items::RoundHalfEven(2.135, 2), 2.14);
    EXPECT_DOUBLE_EQ(rules::items::RoundHalfEven(-2.5, 0), -2);
    // Each case gives a price, a margin percent and the cost Percent must return, or nullopt where
    // it returns none; at a price of 50, margins of -100 and -150 give none.
    struct Case {
        double price, margin;
        std::optional<double> cost;
    };
    const Case cases[] = {
        {100, 25, 80},
        {1, 10, 2},
        {101, 0, 101},
        {2, 0, 2},
        {100.5, 0, 101},
        {1000, -50, 2000},
        {50, -100, std::nullopt},
        {50, -150, std::nullopt},
        {-5, -100, 2},
        {1e12, 0, 1e12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " at " + std::to_string(c.margin));
        EXPECT_EQ(w->Percent(c.price, c.margin), c.cost);
    }
    // FindCost with a margin that never reaches the price says why.
    w->Price.SetText("50");
    w->P.SetText("-100");
    w->Cost.SetText("7");
    w->btnCalculate_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("-100"), std::string::npos);
    EXPECT_EQ(w->Cost.Text(), "7");
    // 25% on 100 gives 80, the same as the first Percent case.
    w->P.SetText("25");
    w->Price.SetText("100");
    w->btnCalculate_Click();
    EXPECT_EQ(w->Cost.Text(), "80");
}

// Two cartons of 12 plus 4 loose pieces make 28 pieces, and 1000 / 28 = 35.714…, shown as 35.71.
TEST_F(ItemEditorTest, TheCartonCalculatorGivesQuantityAndPieceCost) {
    w->TotalCost.SetText("1000");
    w->Pices2.SetText("4");
    w->Pices.SetText("12");
    w->Cotton.SetText("2");  // Change runs
    EXPECT_EQ(w->PQty.Text(), "28");
    EXPECT_EQ(w->PieceCost.Text(), "35.71");
}

// For item 60, the markup is 50 − 40 = 10, which is 25% of the cost; MinMarkUp2's 30 matches (50 −
// 38) / 40. NetPrice is 50 less its 10% discount, 45, and GPrice is 50 less 2, 48.
TEST_F(ItemEditorTest, LoadingAnItemFillsTheEditorAndItsDerivedBoxes) {
    AddItem(60, "Tea", 40, 50);
    Exec(
        "update ITEMS set NetCost=38, iDiscount=10, Less=2, OpeningQty=5, UAN='TEA-60', "
        "Packing='24', "
        "StockDate='2011-03-04' where BARCODE=60");
    AddItem(61, "Salt", 3, 4);
    AddItem(62, "Sugar", 3, 5.125);
    AddItem(63, "Free Sample", 0, 1);
    Exec("update ITEMS set iDiscount=10 where BARCODE=63");
    struct Case {
        long long barcode;
        std::string markPrice, minMarkUp, minMarkUp2, netPrice, gPrice;
    };
    const Case cases[] = {
        {60, "10", "25", "30", "45", "48"},
        {61, "1", "33.33", "33.33", "0", "4"},
        {62, "2.12", "70.67", "70.67", "0", "5.125"},
        {63, "1", "", "", "0", "1"},  // no cost: no markup percents, no net price at 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode);
        ASSERT_TRUE(Load(c.barcode));
        EXPECT_EQ(w->BarCode.Text(), std::to_string(c.barcode));
        EXPECT_EQ(w->MarkPrice.Text(), c.markPrice);
        EXPECT_EQ(w->MinMarkUp.Text(), c.minMarkUp);
        EXPECT_EQ(w->MinMarkUp2.Text(), c.minMarkUp2);
        EXPECT_EQ(w->NetPrice.Text(), c.netPrice);
        EXPECT_EQ(w->GPrice.Text(), c.gPrice);
        EXPECT_EQ(w->DDiscount.Text(), "0");  // the view has no department discount
    }
    // Item 60 is loaded again to check the boxes filled straight from its row; StockDate is shown
    // day first.
    ASSERT_TRUE(Load(60));
    EXPECT_EQ(w->UAN.Text(), "TEA-60");
    EXPECT_EQ(w->PackingUnit.Text(), "24");
    EXPECT_EQ(w->DepartmentId.Text(), "Grocery");
    EXPECT_EQ(w->DepartmentId.Value("DepartmentID"), "1");
    EXPECT_EQ(w->SectionId.Text(), "Basmati");
    EXPECT_EQ(w->StockDate.Text(), "04/03/2011");
    EXPECT_EQ(w->OpeningQty.Text(), "5");
    EXPECT_EQ(w->ItemCode.Text(), "--");
}

// Items 70 and 71 sit in department 4, category 7, section 3, and item 72 elsewhere. Each pick
// narrows the list further: Dairy gives 4 items, Milk 3 and Fresh 2.
TEST_F(ItemEditorTest, GroupPicksNarrowTheListAndComposeTheLongDescription) {
    AddItem(70, "Milk 1 litre", 100, 110, 4, 7, 3);
    AddItem(71, "Butter", 100, 110, 4, 7, 3);
    AddItem(72, "Rice 5 kg", 100, 110, 1, 1, 1);
    // Dairy's other category and Milk's other section
    Exec("insert into Category (CategoryID, CategoryName, DepartmentID) values (8, 'Cheese', 4)");
    Exec(
        "insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values (4, 7, 2, "
        "'Long Life')");
    Exec(
        "insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values (4, 8, 3, "
        "'Hard')");
    AddItem(73, "Cream", 100, 110, 4, 7, 2);   // Dairy, Milk, Long Life
    AddItem(74, "Cheese", 100, 110, 4, 8, 3);  // Dairy, Cheese, Hard
    w->btnNew_Click();
    w->Description.SetText("Yoghurt");
    Choose(w->DepartmentId, "Dairy");
    EXPECT_EQ(Column(w->ItemGrid, "Description"),
              (Strings{"Butter", "Cheese", "Cream", "Milk 1 litre"}));
    // The long description joins department, category, section and description with '-'; the empty
    // category and section leave the '---'.
    EXPECT_EQ(w->LongDescription.Text(), "Dairy---Yoghurt");
    Choose(w->CategoryId, "Milk");
    EXPECT_EQ(Column(w->ItemGrid, "Description"), (Strings{"Butter", "Cream", "Milk 1 litre"}));
    Choose(w->SectionId, "Fresh");
    EXPECT_EQ(w->LongDescription.Text(), "Dairy-Milk-Fresh-Yoghurt");
    EXPECT_EQ(Column(w->ItemGrid, "Description"), (Strings{"Butter", "Milk 1 litre"}));
    // A category picked while the department is blank does nothing.
    w->DepartmentId.SetText("");
    const std::string before = w->LongDescription.Text();
    Choose(w->CategoryId, "Rice");
    EXPECT_EQ(w->LongDescription.Text(), before);
    EXPECT_EQ(w->ItemGrid.Rows(), 2);
    // F5 in the department combo lists every item.
    int key = ui::kKeyF5;
    w->DepartmentId_KeyStroke(key, 0);
    EXPECT_EQ(w->ItemGrid.Rows(), 5);
}

// The search texts hold apostrophes, so they must reach the queries quoted. Each search is
// expected to find exactly one item.
TEST_F(ItemEditorTest, SearchTextsAreQuotedAndFindTheirItems) {
    AddItem(80, "O'Brien's Oats", 100, 110);
    AddItem(81, "Oat Biscuits", 100, 110);
    w->Description.SetText("O'Brien");
    int key = ui::kKeyF3;
    w->Description_KeyStroke(key, 0);
    EXPECT_EQ(Column(w->ItemGrid, "BARCODE"), (Strings{"80"}));
    // "oat 's" finds only item 80: "Oat Biscuits" has "oat" but no "'s", so both words must match,
    // and "oat" matches "Oats" despite the case.
    w->Description.SetText("oat 's");
    key = ui::kKeyF4;
    w->Description_KeyStroke(key, 0);
    EXPECT_EQ(Column(w->ItemGrid, "BARCODE"), (Strings{"80"}));
    w->UAN.SetText("81'");
    int enter = ui::kKeyEnter;
    w->UAN_KeyPress(enter);
    EXPECT_EQ(Column(w->ItemGrid, "BARCODE"), (Strings{"81"}));  // found by its barcode
}

TEST_F(ItemEditorTest, DoubleClickShortcutsAndTheOpeningQuantity) {
    AddItem(1234, "Tea", 40, 50);
    ASSERT_TRUE(Load(1234));
    w->UAN.SetText("X1");
    // Double-clicking the barcode turns the loaded item into a draft alias. Its barcode moves into
    // Description, BarCode and UAN are cleared, Names becomes "-" and the price 50 stays.
    w->BarCode_DblClick();
    EXPECT_EQ(w->Description.Text(), "1234");
    EXPECT_EQ(w->BarCode.Text(), "");
    EXPECT_EQ(w->UAN.Text(), "");
    EXPECT_EQ(w->Names.Text(), "-");
    EXPECT_EQ(w->Price.Text(), "50");
    w->BarCode_DblClick();  // empty barcode: nothing
    EXPECT_EQ(w->Description.Text(), "1234");
    // Saving it makes an alias of item 1234.
    w->btnSave_Click();
    // The saved alias takes the negative barcode -1 and ItemCode '.', and its Description holds
    // the source barcode.
    EXPECT_EQ(One("select BARCODE, ItemCode, Description from ITEMS where BARCODE<0"), "-1|.|1234");

    // Double-clicking the description copies its leading number into UAN; "Milk" has none and
    // gives "0".
    w->Description.SetText("750 ml");
    w->Description_DblClick();
    EXPECT_EQ(w->UAN.Text(), "750");
    w->Description.SetText("Milk");
    w->Description_DblClick();
    EXPECT_EQ(w->UAN.Text(), "0");

    // On a new item, OpeningQty is copied into CurrentQty. On a loaded item, a CurrentQty typed
    // afterwards is kept when OpeningQty changes.
    w->btnNew_Click();
    w->OpeningQty.SetText("24");
    EXPECT_EQ(w->CurrentQty.Text(), "24");
    ASSERT_TRUE(Load(1234));
    w->CurrentQty.SetText("3");
    w->OpeningQty.SetText("24");
    EXPECT_EQ(w->CurrentQty.Text(), "3");
}

// A non-administrator is refused with a box. An administrator sees "not available" until the
// WindowAvailable and ShowWindow hooks report frmUser; then it opens with no new box, so the count
// stays 2.
TEST_F(ItemEditorTest, TheUserEditorLabelIsForAdministratorsOnly) {
    session.UserAdmin = 0;
    w->lblPassword_DblClick();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("administrator"), std::string::npos);
    session.UserAdmin = 1;
    w->lblPassword_DblClick();
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_NE(prompt.Last().text.find("not available"), std::string::npos);
    std::string opened;
    w->WindowAvailable = [](const std::string& n) { return n == "frmUser"; };
    w->ShowWindow = [&](const std::string& n) -> QWidget* {
        opened = n;
        return nullptr;
    };
    w->lblPassword_DblClick();
    EXPECT_EQ(opened, "frmUser");
    EXPECT_EQ(prompt.Count(), 2);
}

// CounterList has a value but no mode is chosen. The press shows no box, leaves Bar hidden and
// does not write DisRange, which stays NULL.
TEST_F(ItemEditorTest, TheRefreshWithoutAChosenModeDoesNothing) {
    AddItem(1001, "Tea");
    Exec("update items set DisRange=null");
    w->CounterList.SetText("1");
    w->cmdCurrentItem.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(w->Bar->isHidden());
    EXPECT_EQ(One("select DisRange from ITEMS where barcode=1001"), "NULL");
}

}  // namespace

namespace {

// Esc presses Close: with typed boxes it asks first (No keeps them); an item
// just loaded, or just saved, closes without a word.
TEST_F(ItemEditorTest, EscWithTypedBoxesAsksFirst) {
    AddItem(100, "Rice");
    // The window must be shown and active so that the real mouse and key events below reach its
    // widgets.
    ASSERT_TRUE(fixtures::ShowActive(*w));
    QTest::mouseClick(&w->btnNew, Qt::LeftButton);
    ASSERT_TRUE(Load(100));
    QTest::mouseClick(&w->Price, Qt::LeftButton);
    // Ctrl+A and then typing 15 replace the price's text, so the boxes now hold an unsaved change.
    QTest::keyClick(fixtures::FocusOr(*w), Qt::Key_A, Qt::ControlModifier);
    fixtures::TypeKeys(*w, "15");
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    // The No answer keeps the window: the item stays loaded and Price still reads 15.
    fixtures::PressKey(*w, Qt::Key_Escape);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "The item's boxes hold changes that are not saved. Close the window and lose them?");
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(w->Price.Text(), "15");

    // Loading again clears the typed change, so the next Esc closes at once and IsLoaded turns
    // false.
    ASSERT_TRUE(Load(100));  // loaded again: nothing typed since
    prompt.Clear();
    fixtures::PressKey(*w, Qt::Key_Escape);
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_FALSE(w->IsLoaded());
}

}  // namespace
