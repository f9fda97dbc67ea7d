// The item save: numbering of new items, marks and UANs, series, the change
// log, the kept columns, and a failed insert that leaves the old row.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "ItemTestShop.h"
#include "core/sql/Quote.h"
#include "core/ui/QtPrompt.h"
#include "fixtures/BeforeBegin.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ShopDb.h"
#include "rules/DocumentLines.h"
#include "rules/ItemRecord.h"

namespace {

using itemtest::ItemWindowTest;
using Strings = std::vector<std::string>;

class ItemSaveTest : public ItemWindowTest {};

TEST_F(ItemSaveTest, NewItemsAreNumberedByTheirKind) {
    struct Case {
        std::vector<long long> existing;
        std::string description;
        std::string barcode;
        std::string mark;
    };
    const Case cases[] = {
        {{}, "Milk", "1", "--"},
        {{500, 8961234567890LL, 91200}, "Milk", "501", "--"},  // typed barcodes above the own range
        {{1}, "4501", "-1", "."},  // an alias counts down below the lowest
        {{1, -1}, "4501", "-2", "."},
        {{5}, "4501", "-1", "."},         // aliases stay at or below -1
        {{91126}, "Tea", "91127", "--"},  // the last own number
        {{1}, "123 6 Tea Bags", "2", "Packing"},
        // Aliases lie below 1 and do not count for the own numbers, which
        // start at 1: never 0 (which New clears away) nor an alias's number.
        {{-1}, "Milk", "1", "--"},
        {{-5}, "Milk", "1", "--"},
        {{-5, -1, 0, 91200}, "Milk", "1", "--"},
        {{-5, 3}, "Milk", "4", "--"},
        {{-5}, "4501", "-6", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description + " after " + std::to_string(c.existing.size()) + " items");
        Exec("delete from ITEMS");
        for (long long b : c.existing) AddItem(b, "Item " + std::to_string(b));
        NewItem(c.description);
        w->btnSave_Click();
        EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
        prompt.Clear();
        EXPECT_EQ(w->BarCode.Text(), c.barcode);
        EXPECT_EQ(One("select ItemCode, CRate, NetCost, Stocked, UAN, Description from ITEMS where "
                      "BARCODE=" +
                      c.barcode),
                  c.mark + "|1|1|1|-|" + c.description);
        EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
    }
}

TEST_F(ItemSaveTest, AFullOwnRangeIsRefusedAndItem91127Stays) {
    AddItem(91126, "Rice");
    AddItem(91127, "Sugar", 80, 90);
    NewItem("Tea");
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("used up"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(One("select Description, COST, Price from ITEMS where BARCODE=91127"), "Sugar|80|90");
    EXPECT_EQ(One("select count(*) from ITEMS"), "2");
    EXPECT_EQ(w->BarCode.Text(), "");
}

TEST_F(ItemSaveTest, ANumberShownByAStoppedSaveIsTakenAgainAtTheNextSave) {
    AddItem(10, "Rice");
    NewItem("Tea", "");  // no department: the save stops after numbering
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Information Missing\nChoose the Department.");
    EXPECT_EQ(prompt.Last().title, "ITEMS INFORMATION");
    EXPECT_EQ(w->BarCode.Text(), "11");
    // Meanwhile another computer saves item 11.
    AddItem(11, "Sugar");
    Choose(w->DepartmentId, "Grocery");
    Choose(w->CategoryId, "Rice");
    Choose(w->SectionId, "Basmati");
    w->btnSave_Click();
    EXPECT_EQ(w->BarCode.Text(), "12");
    EXPECT_EQ(Rows("select BARCODE, Description from ITEMS order by BARCODE"),
              (Strings{"10|Rice", "11|Sugar", "12|Tea"}));
}

TEST_F(ItemSaveTest, InformationMissingSaysWhatIsMissing) {
    struct Case {
        std::string description, department, category, section;
        std::string second;  // the line under "Information Missing"
    };
    const Case cases[] = {
        {"", "Grocery", "Rice", "Basmati", "Enter the Description."},
        {"Tea", "", "Rice", "Basmati", "Choose the Department."},
        {"Tea", "Grocery", "", "Basmati", "Choose the Category."},
        {"Tea", "Grocery", "Rice", "", "Choose the Section."},
        {"", "", "Rice", "", "Enter the Description.\nChoose the Department.\nChoose the Section."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        NewItem(c.description, c.department, c.category, c.section);
        prompt.Clear();
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, "Information Missing\n" + c.second);
        EXPECT_EQ(One("select count(*) from ITEMS"), "0");
    }
}

// A group box typed by the operator takes only an entry of its list, or the
// code of one; anything else would save the item in no group, missing from
// every list.
TEST_F(ItemSaveTest, AGroupBoxTakesOnlyAnEntryOfItsList) {
    // the groups the saved cases name: Rice and Basmati under Dairy too, and
    // a section 3 under Grocery's Rice
    fixtures::Shop(*db)
        .AddCategory(1, "Rice", 4)
        .AddSection(4, 1, 1, "Basmati")
        .AddSection(1, 1, 3, "Brown");
    ASSERT_TRUE(fixtures::ShowActive(*w));
    struct Case {
        const char* box;
        const char* typed;
        const char* refusal;  // empty: saved with the codes below
        const char* codes;
    } cases[] = {
        {"Department", "12", "Department: \"12\" is not in the list.", nullptr},
        {"Category", "Spices", "Category: \"Spices\" is not in the list.", nullptr},
        {"Section", "Bas", "Section: \"Bas\" is not in the list.", nullptr},
        {"Department", "dairy", nullptr, "4|1|1"},  // a name, case aside
        {"Department", "4", nullptr, "4|1|1"},      // the code of an entry
        {"Section", "3", nullptr, "1|1|3"},
    };
    long long barcode = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        NewItem("Tea");
        w->BarCode.SetText(std::to_string(++barcode));
        ui::DataCombo& combo = std::string(c.box) == "Department" ? w->DepartmentId
                               : std::string(c.box) == "Category" ? w->CategoryId
                                                                  : w->SectionId;
        // The operator chose an entry, then typed over it.
        QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
        QTest::keyClick(fixtures::FocusOr(*w), Qt::Key_A, Qt::ControlModifier);
        fixtures::PressKey(*w, Qt::Key_Backspace);
        fixtures::TypeKeys(*w, c.typed);
        prompt.Clear();
        QTest::mouseClick(&w->btnSave, Qt::LeftButton);
        fixtures::Settle();
        const std::string saved =
            One("select DepartmentID || '|' || CategoryID || '|' || SectionID from ITEMS where "
                "BARCODE=" +
                std::to_string(barcode));
        if (c.refusal) {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text.rfind(c.refusal, 0), 0u) << prompt.Last().text;
            EXPECT_EQ(saved, "<none>");
        } else {
            EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
            EXPECT_EQ(saved, c.codes);
        }
    }
}

TEST_F(ItemSaveTest, MarksAndUansFollowTheTypedTexts) {
    struct Case {
        std::string description, uan;
        std::string mark, storedUan;
    };
    const Case cases[] = {
        {"123 6 Tea Bags", "", "Packing", "-"},
        {"123 Tea Bags", "123456", "--", ""},
        {"Tea 6 Bags", "0", "--", ""},
        {"123  6 Tea", "1234567", "--", "1234567"},  // two blanks: the second word is empty
        {"Green Tea", "12a", "--", "12a"},
        {"O'Brien's Oats", "AB'7", "--", "AB'7"},
        {"چائے کی پتی", " ", "--", "-"},
    };
    long long barcode = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        NewItem(c.description);
        w->BarCode.SetText(std::to_string(++barcode));
        w->UAN.SetText(c.uan);
        w->btnSave_Click();
        EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
        EXPECT_EQ(Rows("select ItemCode, UAN, Description from ITEMS where BARCODE=" +
                       std::to_string(barcode)),
                  (Strings{c.mark + "|" + c.storedUan + "|" + c.description}));
        // The stored row loads back exactly.
        ASSERT_TRUE(Load(barcode));
        EXPECT_EQ(w->Description.Text(), c.description);
    }
}

TEST_F(ItemSaveTest, ABarcodeEqualToTheDescriptionIsRefused) {
    NewItem("4501");
    w->BarCode.SetText("4501");
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "BarCode and Description are Same");
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
    EXPECT_EQ(One("select count(*) from ITEMS"), "0");
}

TEST_F(ItemSaveTest, AnEmptyNameChangesNothing) {
    w->btnSave_Click();  // right after opening, before New
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Enter UserName");
    EXPECT_EQ(w->BarCode.Text(), "");
    EXPECT_EQ(w->UAN.Text(), "");
}

TEST_F(ItemSaveTest, ASeriesCreatesNumberedItemsAndNeverReplacesOne) {
    AddItem(700, "Trousers", 300, 450);
    struct Case {
        std::string barcodeBox;  // what the barcode box holds when Save is pressed
    };
    for (const Case& c : {Case{""}, Case{"700"}}) {
        SCOPED_TRACE("barcode box '" + c.barcodeBox + "'");
        Exec("delete from ITEMS where BARCODE<>700");
        NewItem("Shirt");
        w->BarCode.SetText(c.barcodeBox);
        w->txtTBar.SetText("3");
        w->btnSave_Click();
        EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
        EXPECT_EQ(
            Rows(
                "select BARCODE, Description, COST, Price, UAN, CRate, Stocked, NetCost from ITEMS "
                "order by BARCODE"),
            (Strings{"700|Trousers|300|450|-|1|1|300", "701|Shirt 1|1|1|0|1|1|0",
                     "702|Shirt 2|1|1|0|1|1|0", "703|Shirt 3|1|1|0|1|1|0"}));
        EXPECT_EQ(w->txtTBar.Text(), "1");
        EXPECT_EQ(w->BarCode.Text(), "");
        EXPECT_EQ(w->Price.Text(), "0");
        EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
    }
}

TEST_F(ItemSaveTest, ChangingAnItemLogsItAndTellsADescriptionChange) {
    AddItem(20, "Basmati Rice 5 kg", 800, 900);
    struct Case {
        std::string description;
        double price;
        bool told;
    };
    const Case cases[] = {{"Basmati Rice 5 kg", 950, false},
                          {"Basmati Rice Extra 5 kg", 960, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        prompt.Clear();
        Exec("delete from ChangeRate");
        ASSERT_TRUE(Load(20));
        w->btnNew_Click();  // the editor opens; the list is emptied
        ASSERT_TRUE(Load(20));
        Choose(w->Names, "Bilal");
        const std::string before = w->Description.Text();
        w->Description.SetText(c.description);
        w->Price.SetNumber(c.price);
        w->btnSave_Click();
        EXPECT_EQ(One("select Name, OldDescription, NewDescription, userid, BarCode, Cost, Price, "
                      "Deleted, OldCost, "
                      "OldPrice from ChangeRate"),
                  "Bilal|" + before + "|" + c.description + "|Manager|20|800|" +
                      sql::NumberLiteral(c.price) + "|0|800|" + (c.told ? "950" : "900"));
        if (c.told) {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text,
                      "Old Description " + before + "\r\n New Description " + c.description);
            EXPECT_EQ(w->lblOldNew.Caption(), "Old=" + before + "\r\nNew= " + c.description);
        } else {
            EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
        }
    }
}

// Two office computers on one shop. This editor loaded item 1001 at cost
// 1,416; the other computer saves it at 1,500. This editor's save of a new
// name writes nothing and names the item: the cost stays 1,500, and the
// change log does not record a change from 1,500 back to 1,416. A list read
// before the other computer's save is read again rather than loaded.
TEST_F(ItemSaveTest, ASaveAfterAnotherComputersChangeWritesNothing) {
    const std::string item = "select Description, COST from ITEMS where BARCODE=1001";
    AddItem(1001, "Basmati Rice 5 kg", 1416, 1600);
    ASSERT_TRUE(Load(1001));
    ASSERT_EQ(w->Cost.Text(), "1416");
    auto other = fixtures::OpenAgain(*db);
    other->Execute("update ITEMS set COST=1500 where BARCODE=1001");
    Choose(w->Names, "Bilal");
    w->Description.SetText("Basmati Rice Extra 5 kg");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_EQ(Rows(item), (Strings{"Basmati Rice 5 kg|1500"}));
    EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(
        prompt.Last().text.find("Item 1001 was changed in another window or on another computer"),
        std::string::npos)
        << prompt.Last().text;

    // The list still shows 1,416: picking the item there reads the list
    // again and shows the item as stored now, 1,510; it saves.
    w->btnNew_Click();
    w->ShowItems("Select * from ItemView Order by BARCODE");
    other->Execute("update ITEMS set COST=1510 where BARCODE=1001");
    prompt.Clear();
    const int c = w->ItemGrid.FindColumn("BARCODE");
    w->ItemGrid.ChooseCell(0, c);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(
        prompt.Last().text.find("Item 1001 was changed in another window or on another computer"),
        std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(w->BarCode.Text(), "1001");
    EXPECT_EQ(w->Cost.Text(), "1510");
    ASSERT_TRUE(Load(1001));
    EXPECT_EQ(w->Cost.Text(), "1510");
    Choose(w->Names, "Bilal");
    w->Description.SetText("Basmati Rice Extra 5 kg");
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_EQ(Rows(item), (Strings{"Basmati Rice Extra 5 kg|1510"}));
    // Saved again from the same editor: its own save is no other's change.
    w->Price.SetNumber(1650);
    w->btnSave_Click();
    EXPECT_EQ(Rows("select Price from ITEMS where BARCODE=1001"), (Strings{"1650"}));
}

TEST_F(ItemSaveTest, ASaveKeepsTheColumnsTheWindowDoesNotEdit) {
    AddItem(30, "Sugar 1 kg", 100, 120);
    Exec(
        "update ITEMS set OpenCost=95, Closing=5, Damage=2, Balance=3, fCurrentQty=4, Row=6 "
        "where BARCODE=30");
    ASSERT_TRUE(Load(30));
    Choose(w->Names, "Asif");
    w->Price.SetText("125");
    w->btnSave_Click();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(One("select Price, OpenCost, Closing, Damage, Balance, fCurrentQty, [Row] from ITEMS "
                  "where BARCODE=30"),
              "125|95|5|2|3|4|6");
}

TEST_F(ItemSaveTest, ARefusedInsertLeavesTheOldRowAndItsKeptColumns) {
    AddItem(40, "Tea 250 g", 200, 240);
    Exec("update ITEMS set OpenCost=190, Closing=7 where BARCODE=40");
    ASSERT_TRUE(Load(40));
    Choose(w->Names, "Asif");
    w->Price.SetText("260");
    w->Description.SetText("Tea 500 g");
    RefuseInserts("ITEMS");
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    EXPECT_NE(prompt.Last().text.find("not saved"), std::string::npos);
    EXPECT_EQ(One("select Description, COST, Price, OpenCost, Closing from ITEMS where BARCODE=40"),
              "Tea 250 g|200|240|190|7");
    EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
}

TEST_F(ItemSaveTest, AnItemMarkedDeletedIsLoggedAsDeleted) {
    AddItem(50, "Old Soap", 30, 40);
    ASSERT_TRUE(Load(50));
    Choose(w->Names, "Asif");
    w->LongDescription.SetText("-");
    w->btnSave_Click();
    EXPECT_EQ(One("select Deleted from ChangeRate where BarCode=50"), "1");
    EXPECT_EQ(One("select count(*) from ItemView where BARCODE=50"), "0");
}

// The editor shows what a save did only once its transaction ended: a save
// that fails leaves the boxes as the operator typed them, with no number
// shown for an item that was never written.
TEST_F(ItemSaveTest, AFailedSaveLeavesTheEditorAsTyped) {
    AddItem(10, "Rice");
    NewItem("4501 Tea");
    w->UAN.SetText("123");
    w->OpeningQty.SetText("6");
    RefuseInserts("ITEMS");
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    EXPECT_EQ(w->BarCode.Text(), "");
    EXPECT_EQ(w->UAN.Text(), "123");
    EXPECT_EQ(w->OpeningQty.Text(), "6");
    EXPECT_EQ(w->Stocked.Text(), "0");
    EXPECT_EQ(w->ItemCode.Text(), "");
    EXPECT_EQ(w->MarkPrice.Text(), "");
    EXPECT_EQ(Rows("select BARCODE from ITEMS"), (Strings{"10"}));
}

}  // namespace

namespace {

// The lists offer every department's categories and sections; a save whose
// category is not under the chosen department, or whose section is not
// under the chosen department and category, is refused naming the box, so
// no item is stored where the item list (ItemView) cannot show it.
TEST_F(ItemSaveTest, AGroupOfAnotherDepartmentOrCategoryIsRefusedNamingTheBox) {
    struct Case {
        const char* department;
        const char* category;
        const char* section;
        const char* refusal;  // empty: saved
    } cases[] = {
        {"Grocery", "Rice", "Fresh",
         "Section: \"Fresh\" is not a section of \"Grocery\" / \"Rice\"."},
        {"Grocery", "Milk", "Basmati",
         "Category: \"Milk\" is not a category of the department "
         "\"Grocery\"."},
        {"Dairy", "Rice", "Fresh",
         "Category: \"Rice\" is not a category of the department "
         "\"Dairy\"."},
        {"Dairy", "Milk", "Basmati",
         "Section: \"Basmati\" is not a section of \"Dairy\" / "
         "\"Milk\"."},
        {"Grocery", "Rice", "Basmati", ""},
        {"Dairy", "Milk", "Fresh", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.department) + "/" + c.category + "/" + c.section);
        Exec("delete from ITEMS");
        NewItem("Powdered milk 400g", c.department, c.category, c.section);
        prompt.Clear();
        w->btnSave_Click();
        if (*c.refusal) {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text.rfind(c.refusal, 0), 0u) << prompt.Last().text;
            EXPECT_EQ(One("select count(*) from ITEMS"), "0");
        } else {
            EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
            // saved, and the item list shows it
            EXPECT_EQ(One("select count(*) from ItemView where Description='Powdered milk 400g'"),
                      "1");
        }
    }
}

}  // namespace

namespace {

// New, then a barcode typed into Bar Code that a stored item holds: the
// save asks first (default No), naming the item. No leaves the stored row as
// it was; Yes writes what the operator typed, and the boxes the operator
// left as New set them (net cost 1, cost 0, ...) keep the stored values.
TEST_F(ItemSaveTest, NewWithAStoredBarcodeAsksFirstAndNeverWritesNewsDefaults) {
    fixtures::ItemRow stored;
    stored.barcode = 8964000123457LL;
    stored.description = "Basmati Rice 5 kg";
    stored.longDescription = "Grocery-Rice-Basmati-Basmati Rice 5 kg";
    stored.cost = 1416;
    stored.price = 1600;
    stored.netCost = 1462.5;
    stored.less = 0;
    stored.discount = 2;
    stored.cRate = 0;
    stored.stocked = 1;
    stored.openingQty = 40;
    stored.uan = "6001234567890";
    fixtures::Shop(*db).AddItem(stored);
    const std::string row =
        "select Description, COST, Price, NetCost, iDiscount, CRate, OpeningQty, UAN from ITEMS "
        "where BARCODE=8964000123457";
    const std::string before = One(row);
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "Yes" : "No");
        w->btnNew_Click();
        Choose(w->Names, "Asif");
        if (answer == ui::Answer::No) {  // Yes: the groups left unchosen keep the stored ones
            Choose(w->DepartmentId, "Grocery");
            Choose(w->CategoryId, "Rice");
            Choose(w->SectionId, "Basmati");
        }
        w->BarCode.setFocus();
        QTest::keyClicks(&w->BarCode, "8964000123457");
        w->Description.setFocus();
        w->Description.SetText("چاول باسمتی");  // Urdu: the key simulator types ASCII only
        w->Price.setFocus();
        w->Price.SetText("");
        QTest::keyClicks(&w->Price, "1650");
        prompt.Clear();
        prompt.answers = {answer};
        w->btnSave.Press();
        ASSERT_GE(prompt.Count(), 1);
        EXPECT_TRUE(prompt.shown[0].defaultNo);
        EXPECT_NE(prompt.shown[0].text.find("Bar Code 8964000123457 is the stored item \"Basmati "
                                            "Rice 5 kg\""),
                  std::string::npos)
            << prompt.shown[0].text;
        if (answer == ui::Answer::No) {
            EXPECT_EQ(prompt.Count(), 1);
            EXPECT_EQ(One(row), before);
            EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
            EXPECT_EQ(w->Description.Text(), "چاول باسمتی");  // what was typed stays
        } else {
            EXPECT_EQ(prompt.Count(), 2);  // the description's change is told
            EXPECT_EQ(One(row), "چاول باسمتی|1416|1650|1462.5|2|0|40|6001234567890");
            EXPECT_EQ(One("select DepartmentID, CategoryID, SectionID from ITEMS where "
                          "BARCODE=8964000123457"),
                      "1|1|1");
            EXPECT_EQ(w->DepartmentId.Text(), "Grocery");
            EXPECT_EQ(w->NetCost.Text(), "1462.5");
            EXPECT_EQ(w->Cost.Text(), "1416");
        }
    }
}

// An order saved in another window of this same program rewrites the
// item's line position and pack: the item window's save of that item is
// not refused for it, and keeps what the order wrote; a change the window
// shows (the price) still refuses, naming another window or computer.
TEST_F(ItemSaveTest, AnOrderOfTheItemSavedInAnotherWindowRefusesNothing) {
    AddItem(1001, "Basmati Rice 5 kg", 1416, 1600);
    Exec("update ITEMS set Packing='12', [Row]=1, PurchaseQty=0 where BARCODE=1001");
    w->btnNew_Click();  // the editor opens for typing
    ASSERT_TRUE(Load(1001));
    // The order window's save of two lines, the item on the second.
    rules::documents::SaveNotes notes;
    const rules::documents::ItemChangeContext who{QDate(2026, 12, 7), "Manager", true};
    rules::documents::DocumentLine line;
    line.position = 1;
    line.barcode = 1001;
    line.r = 2;
    line.packing = "6";
    rules::documents::ApplyLineItemChanges(*session.MainConnection, line, who, notes);
    Exec("update ITEMS set PurchaseQty=24, SaleQty=10 where BARCODE=1001");  // the order analysis

    Choose(w->Names, "Bilal");
    w->Description.setFocus();
    QTest::keyClicks(&w->Description, " Extra");
    prompt.Clear();
    w->btnSave.Press();
    ASSERT_EQ(prompt.Count(), 1);  // only the description change is told
    EXPECT_EQ(prompt.Last().text.rfind("Old Description ", 0), 0u) << prompt.Last().text;
    EXPECT_EQ(One("select Description, Packing, [Row], PurchaseQty, SaleQty from ITEMS where "
                  "BARCODE=1001"),
              "Basmati Rice 5 kg Extra|6|2|24|10");

    // Its own save is what the next compares with; a price set elsewhere
    // is a change of what the window shows.
    Exec("update ITEMS set Price=1700 where BARCODE=1001");
    w->Price.SetText("1650");
    prompt.Clear();
    w->btnSave.Press();
    EXPECT_EQ(One("select Price from ITEMS where BARCODE=1001"), "1700");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(
        prompt.Last().text.find("Item 1001 was changed in another window or on another computer"),
        std::string::npos)
        << prompt.Last().text;
}

}  // namespace

namespace {

// An item the editor loaded, deleted in another window or on another
// computer: the save is refused naming the item and the next step, and
// that step (Save again) stores what the editor shows.
TEST_F(ItemSaveTest, AnItemDeletedElsewhereIsRefusedWithANextStepThatWorks) {
    AddItem(1001, "Basmati Rice 5 kg", 1416, 1600);
    w->btnNew_Click();
    ASSERT_TRUE(Load(1001));
    auto office2 = fixtures::OpenAgain(*db);
    office2->Execute("delete from ITEMS where BARCODE=1001");
    Choose(w->Names, "Bilal");
    w->Price.SetText("1650");
    prompt.Clear();
    w->btnSave.Press();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Item 1001 was deleted in another window or on another "
                                      "computer after this window opened it: nothing was "
                                      "written. Save again to store what this window shows as "
                                      "that item anew, or press New to drop it."),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(One("select count(*) from ITEMS"), "0");
    prompt.Clear();
    w->btnSave.Press();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(One("select Description, COST, Price from ITEMS where BARCODE=1001"),
              "Basmati Rice 5 kg|1416|1650");
}

}  // namespace

namespace {

// A row clicked in the list whose item another computer changed since the
// list was read: the program's own message box says so and the list is read
// again; as the keyboard comes back from the box, the boxes show the picked
// item as stored now, its row the current one, never the list's first item
// (which a Save would then write over).
TEST_F(ItemWindowTest, AStaleRowClickedShowsThePickedItemAsStoredNow) {
    AddItem(1001, "Basmati Rice 5 kg", 1416, 1600);
    AddItem(1002, "Brown Rice 1 kg", 300, 350);
    AddItem(1003, "Sella Rice 2 kg", 500, 560);
    w->show();
    ASSERT_TRUE(fixtures::ShowActive(*w));
    w->ShowItems("Select * from ItemView Order by BARCODE");
    auto& g = w->ItemGrid;
    ASSERT_EQ(g.Rows(), 3);
    auto other = fixtures::OpenAgain(*db);
    other->Execute("update ITEMS set COST=510 where BARCODE=1003");
    // The box takes the keyboard while it is shown, as on the desktop.
    ui::QtPrompt boxes;
    session.prompt = &boxes;
    std::vector<std::string> said;
    QTimer answer;  // answers each box as it shows, while the test runs
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                said.push_back(box->text().toStdString());
                box->buttons().front()->click();
                return;
            }
    });
    answer.start(0);
    fixtures::ClickCell(g, 2, "Description");
    fixtures::Settle();
    answer.stop();
    session.prompt = &prompt;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find("Item 1003 was changed"), std::string::npos) << said.front();
    ASSERT_TRUE(g.currentIndex().isValid());
    EXPECT_EQ(g.CellText(g.currentIndex().row(), "BARCODE"), "1003");
    EXPECT_EQ(w->BarCode.Text(), "1003");
    EXPECT_EQ(w->Cost.Text(), "510");
    EXPECT_EQ(w->Description.Text(), "Sella Rice 2 kg");
}

}  // namespace

namespace {

// A row clicked in the list whose item another computer deleted since the
// list was read: said, as a changed item is, and the list is read again
// without it; the boxes keep the item they showed, and the first row is not
// loaded as the keyboard comes back from the box.
TEST_F(ItemWindowTest, ARowOfAnItemDeletedElsewhereIsSaidAndNotLoaded) {
    AddItem(1001, "Basmati Rice 5 kg", 1416, 1600);
    AddItem(1110, "\u0686\u0627\u0648\u0644 Sella 2 kg", 500, 560);
    AddItem(1200, "Brown Rice 1 kg", 300, 350);
    w->show();
    ASSERT_TRUE(fixtures::ShowActive(*w));
    w->ShowItems("Select * from ItemView Order by BARCODE");
    auto& g = w->ItemGrid;
    ASSERT_EQ(g.Rows(), 3);
    fixtures::ClickCell(g, 2, "Description");
    ASSERT_EQ(w->BarCode.Text(), "1200");
    auto other = fixtures::OpenAgain(*db);
    other->Execute("delete from ITEMS where BARCODE=1110");
    ui::QtPrompt boxes;
    session.prompt = &boxes;
    std::vector<std::string> said;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                said.push_back(box->text().toStdString());
                box->buttons().front()->click();
                return;
            }
    });
    answer.start(0);
    fixtures::ClickCell(g, 1, "Description");
    fixtures::Settle();
    answer.stop();
    session.prompt = &prompt;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said.front(),
              "Item 1110 was deleted in another window or on another computer after this "
              "window's list was read: the list is read again.");
    EXPECT_EQ(w->BarCode.Text(), "1200");
    EXPECT_EQ(w->Description.Text(), "Brown Rice 1 kg");
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.CellText(0, "BARCODE"), "1001");
    EXPECT_EQ(g.CellText(1, "BARCODE"), "1200");
}

}  // namespace

namespace {

// Two office computers: the item's group deleted on the other one and its
// number given to a new group (the next new one takes the freed number)
// while this editor shows the item under the group the clerk chose. The
// save is refused naming the group the box shows, whether the other
// computer acts before Save is pressed or as the save's transaction
// begins; the item stays as it was.
TEST_F(ItemSaveTest, AnItemIsNeverSavedUnderAGroupThatTookAChosenGroupsNumber) {
    struct Case {
        const char* name;
        const char* there;
        const char* refusal;
    };
    const Case cases[] = {
        {"category and section",
         "delete from Sections where DepartmentID=1 and CategoryID=1; delete from Category where "
         "DepartmentID=1 and CategoryID=1; insert into Category (CategoryID, CategoryName, "
         "DepartmentID) values (1, 'Other Cat', 1); insert into Sections (DepartmentID, "
         "CategoryID, SectionID, SectionName) values (1, 1, 1, 'Other Sec')",
         "Category 1 \"Rice\" was deleted or changed in another window or on another computer "
         "after it was chosen here (its number now names \"Other Cat\"): nothing was saved under "
         "it. Choose the category again."},
        {"section",
         "delete from Sections where DepartmentID=1 and CategoryID=1 and SectionID=1; insert "
         "into Sections (DepartmentID, CategoryID, SectionID, SectionName) values (1, 1, 1, "
         "'Other Sec')",
         "Section 1 \"Basmati\" was deleted or changed in another window or on another computer "
         "after it was chosen here (its number now names \"Other Sec\"): nothing was saved under "
         "it. Choose the section again."},
        {"department",
         "delete from Department where DepartmentID=1; insert into Department (DepartmentID, "
         "DepartmentName) values (1, '\u0646\u06cc\u0627')",
         "Department 1 \"Grocery\" was deleted or changed in another window or on another "
         "computer after it was chosen here (its number now names \"\u0646\u06cc\u0627\"): "
         "nothing was saved under it. Choose the department again."},
    };
    for (const bool atBegin : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atBegin ? ", as the save begins" : ", before"));
            SetUp();
            fixtures::BeforeBegin& gate = fixtures::GateBeforeBegin(session);
            w = std::make_unique<items::frmItemManager>(session);
            w->Load();
            AddItem(1001, "Basmati Rice 5 kg", 986, 1100);
            ASSERT_TRUE(Load(1001));
            ASSERT_EQ(w->CategoryId.Text(), "Rice");
            Choose(w->Names, "Asif");
            w->Price.SetText("1150");
            const std::vector<std::string> before = Rows("select * from ITEMS");
            std::shared_ptr<sql::Connection> other = fixtures::OpenAgain(*db);
            if (atBegin)
                gate.AtNextBegin([other, sql = std::string(c.there)] { other->Execute(sql); });
            else
                other->Execute(c.there);
            prompt.Clear();
            w->btnSave.Press();
            EXPECT_EQ(gate.Ran(), atBegin ? 1 : 0);
            EXPECT_EQ(Rows("select * from ITEMS"), before);
            EXPECT_EQ(prompt.Count(), 1);
            if (prompt.Count() > 0) {
                EXPECT_EQ(prompt.Last().text, c.refusal);
            }
            EXPECT_EQ(w->Price.Text(), "1150");
        }
}

}  // namespace
