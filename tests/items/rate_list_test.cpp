// The rate list (LessTable) and the bulk-change grid: adding and removing
// items, the four lists, the double-click actions, and edits that reach the
// counters' day refresh and the price-change log.

#include <gtest/gtest.h>

#include <QDate>
#include <string>
#include <vector>

#include "ItemTestShop.h"
#include "core/QueryRoutines.h"

namespace {

using itemtest::ItemWindowTest;
using reftest::Column;
using Strings = std::vector<std::string>;

class RateListTest : public ItemWindowTest {
  protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        AddItem(101, "Basmati rice", 20, 25);
        AddItem(102, "Brown rice", 11, 14.5);
        AddItem(103, "Rice flour", 30, 40);
        Exec("update ITEMS set Less=2 where BARCODE=102");
        Exec("update ITEMS set ItemDate='01/01/2020'");
        Exec("insert into PODetail (PoNo, Types, BarCode) values (5, 1, 101)");
        Exec("insert into PODetail (PoNo, Types, BarCode) values (5, 1, 103)");
        Exec("insert into PODetail (PoNo, Types, BarCode) values (5, 4, 102)");
    }
    Strings RateList() { return Rows("select Barcode from LessTable order by Barcode"); }
    Strings Bulk() { return Column(w->ChangeItem, "BarCode"); }
    int Col(const char* name) { return w->ChangeItem.ColumnAt(name); }
    int RowOf(const std::string& barcode) {
        const Strings b = Bulk();
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i] == barcode) return static_cast<int>(i);
        return -1;
    }
    std::string Today() { return core::FormatDate(QDate::currentDate(), 2); }
};

TEST_F(RateListTest, AddingAnItemTwiceListsItOnce) {
    w->BarCode.SetText("101");
    w->Price_DblClick();
    w->Price_DblClick();
    w->BarCode.SetText("103");
    w->Price_DblClick();
    EXPECT_EQ(RateList(), (Strings{"101", "103"}));
    EXPECT_EQ(Bulk(), (Strings{"101", "103"}));  // the grid shows the rate list
    EXPECT_EQ(w->ChangeItem.ColumnCaption(Col("IDiscount")), "Disc%");
    EXPECT_EQ(w->ChangeItem.ColumnCaption(Col("Departmentid")), "Dept_ID");
}

TEST_F(RateListTest, AnEmptyOrTextBarcodeBoxNeverAddsBarcodeZero) {
    for (const char* box : {"", "  ", "abc", "0"}) {
        prompt.Clear();
        w->BarCode.SetText(box);
        w->Price_DblClick();
        EXPECT_EQ(RateList(), Strings{}) << box;
        EXPECT_EQ(prompt.shown.size(), 1u) << box;
    }
}

TEST_F(RateListTest, TheListsOfTheBulkGrid) {
    w->cPono.SetText("5");
    w->cPono_DblClick();  // the order's lines of type 1 only
    EXPECT_EQ(Bulk(), (Strings{"101", "103"}));
    w->BarCode.SetText("102");
    w->btnLessItems_Click();  // lists the order, then adds the editor's item
    EXPECT_EQ(Bulk(), (Strings{"101", "103"}));
    EXPECT_EQ(RateList(), (Strings{"102"}));
    w->cFbarcode.SetText("102");
    w->cTBarcode.SetText("103");
    w->btnChangeBarcode_Click();
    EXPECT_EQ(Bulk(), (Strings{"102", "103"}));
    w->cFbarcode.SetText("103");
    w->cTBarcode.SetText("101");
    w->btnChangeBarcode_Click();
    EXPECT_EQ(Bulk(), Strings{});
    // A bound with text beside its digits is a slip, named, not read as 102.
    w->cFbarcode.SetText("102a");
    w->cTBarcode.SetText("103");
    prompt.Clear();
    w->btnChangeBarcode_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text.rfind("From Bar Code", 0), 0u) << prompt.Last().text;
    EXPECT_EQ(Bulk(), Strings{});
    w->Less_DblClick();
    EXPECT_EQ(Bulk(), (Strings{"102"}));
    w->btnRateList_Click();
    EXPECT_EQ(Bulk(), (Strings{"102"}));
}

TEST_F(RateListTest, DoubleClicksInTheBulkGrid) {
    for (const char* b : {"101", "102"}) {
        w->BarCode.SetText(b);
        w->AddToRateList();
    }
    w->btnRateList_Click();
    // On a barcode: the item leaves the rate list; the grid keeps the row.
    w->ChangeItem.SetCurrentCell(RowOf("101"), Col("BarCode"));
    w->ChangeItem_DblClick();
    EXPECT_EQ(RateList(), (Strings{"102"}));
    EXPECT_EQ(Bulk(), (Strings{"101", "102"}));
    // On a description: the editor's boxes and the item list.
    w->ChangeItem.SetCurrentCell(RowOf("102"), Col("Description"));
    w->ChangeItem_DblClick();
    EXPECT_EQ(w->BarCode.Text(), "102");
    EXPECT_EQ(w->Description.Text(), "Brown rice");
    EXPECT_EQ(Column(w->ItemGrid, "BARCODE"), (Strings{"102"}));
    // On another column: only the side grids.
    w->ChangeItem.SetCurrentCell(RowOf("102"), Col("Price"));
    w->ChangeItem_DblClick();
    EXPECT_EQ(RateList(), (Strings{"102"}));
}

// A description double-click loads the whole item, as a click in the item
// list does: a save afterwards writes that item's own values back, never the
// previous item's cost, price, department or long description.
TEST_F(RateListTest, ADescriptionDoubleClickLoadsTheWholeItem) {
    AddItem(201, "Fresh milk", 50, 60, 4, 7, 3);
    Exec("update ITEMS set LongDescription='Dairy Milk Fresh', Less=1 where BARCODE=201");
    ASSERT_TRUE(Load(101));
    ASSERT_EQ(w->Cost.Text(), "20");
    w->cFbarcode.SetText("101");
    w->cTBarcode.SetText("201");
    w->btnChangeBarcode_Click();
    w->ChangeItem.SetCurrentCell(RowOf("201"), Col("Description"));
    w->ChangeItem_DblClick();
    EXPECT_EQ(w->BarCode.Text(), "201");
    EXPECT_EQ(w->Description.Text(), "Fresh milk");
    EXPECT_EQ(w->Cost.Number(), 50);
    EXPECT_EQ(w->Price.Number(), 60);
    EXPECT_EQ(w->LongDescription.Text(), "Dairy Milk Fresh");
    EXPECT_EQ(w->DepartmentId.Text(), "Dairy");
    EXPECT_EQ(Column(w->ItemGrid, "BARCODE"), (Strings{"201"}));

    Choose(w->Names, "Asif");
    w->btnSave_Click();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(One("select Description, COST, Price, Less, DepartmentID, CategoryID, SectionID, "
                  "LongDescription from ITEMS where BARCODE=201"),
              "Fresh milk|50|60|1|4|7|3|Dairy Milk Fresh");
    EXPECT_EQ(One("select Description, COST, Price, DepartmentID from ITEMS where BARCODE=101"),
              "Basmati rice|20|25|1");
    EXPECT_EQ(One("select count(*) from ChangeRate where BarCode=201 and (Price<>OldPrice or "
                  "Cost<>OldCost)"),
              "0");
}

TEST_F(RateListTest, APriceEditSetsTheDateAndLogsOneChange) {
    session.LoggedUserName = "Manager";
    Choose(w->Names, "Asif");
    w->cFbarcode.SetText("101");
    w->cTBarcode.SetText("103");
    w->btnChangeBarcode_Click();
    ASSERT_TRUE(w->ChangeItem.EditCell(RowOf("102"), Col("Price"), "16"));
    EXPECT_EQ(One("select Price, GPrice from ITEMS where BARCODE=102"), "16|14");
    EXPECT_EQ(One("select count(*) from ITEMS where ItemDate = '" + Today() + "'"), "1");
    EXPECT_EQ(Rows("select Name, userid, BarCode, OldPrice, Price, OldCost, Cost, Deleted, "
                   "OldDescription, NewDescription from ChangeRate where ItemDate = '" +
                   Today() + "'"),
              (Strings{"Asif|Manager|102|14.5|16|11|11|0|Brown rice|Brown rice"}));
    // A change of another column dates the item but logs no price change.
    ASSERT_TRUE(w->ChangeItem.EditCell(RowOf("103"), Col("Less"), "3"));
    EXPECT_EQ(One("select Less from ITEMS where BARCODE=103"), "3");
    EXPECT_EQ(One("select count(*) from ITEMS where ItemDate = '" + Today() + "'"), "2");
    EXPECT_EQ(One("select count(*) from ChangeRate"), "1");
    // The day's refresh picks both up by their date.
    EXPECT_EQ(Rows("select BARCODE from ITEMS where ItemDate = '" + Today() + "' order by BARCODE"),
              (Strings{"102", "103"}));
}

TEST_F(RateListTest, RefusedEditsChangeNothing) {
    w->cFbarcode.SetText("101");
    w->cTBarcode.SetText("103");
    w->btnChangeBarcode_Click();
    const Strings before = Rows("select * from ITEMS order by BARCODE");
    struct Refused {
        const char* column;
        const char* text;
        bool message;  // refused with a message (else the cell cannot be edited)
    };
    const Refused cases[] = {
        {"BarCode", "999", false},     {"GPrice", "1", false},
        {"Price", "abc", true},        {"Cost", "", true},
        {"Fix", "1x", true},           {"StockDate", "soon", true},
        {"Departmentid", "4 5", true},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        prompt.Clear();
        EXPECT_FALSE(w->ChangeItem.EditCell(RowOf("101"), Col(c.column), c.text));
        EXPECT_EQ(prompt.shown.size(), c.message ? 1u : 0u);
        EXPECT_EQ(Rows("select * from ITEMS order by BARCODE"), before);
    }
    EXPECT_EQ(One("select count(*) from ChangeRate"), "0");
    // A well-formed date and a text column are taken.
    EXPECT_TRUE(w->ChangeItem.EditCell(RowOf("101"), Col("StockDate"), "05/03/2024"));
    EXPECT_TRUE(w->ChangeItem.EditCell(RowOf("101"), Col("Packing"), "24"));
    EXPECT_EQ(One("select Packing, StockDate from ITEMS where BARCODE=101"), "24|2024-03-05");
}

// The bulk grid writes ITEMS directly: a fraction in a whole-number column
// (a group code, the row, Fix, Stocked) is refused naming the row and the
// column, never cut off.
TEST_F(RateListTest, AFractionInAWholeNumberColumnIsRefusedNamingRowAndColumn) {
    w->cFbarcode.SetText("101");
    w->cTBarcode.SetText("103");
    w->btnChangeBarcode_Click();
    const Strings before = Rows("select * from ITEMS order by BARCODE");
    for (const char* column :
         {"Departmentid", "Categoryid", "Sectionid", "Row", "Fix", "Stocked"}) {
        SCOPED_TRACE(column);
        prompt.Clear();
        EXPECT_FALSE(w->ChangeItem.EditCell(RowOf("101"), Col(column), "1.5"));
        ASSERT_EQ(prompt.Count(), 1);
        const std::string named = "Row " + std::to_string(RowOf("101") + 1) + ", " +
                                  w->ChangeItem.ColumnCaption(Col(column)) +
                                  ": \"1.5\" is not a whole number";
        EXPECT_NE(prompt.Last().text.find(named), std::string::npos) << prompt.Last().text;
        EXPECT_EQ(Rows("select * from ITEMS order by BARCODE"), before);
    }
    // a whole number in the same columns is taken
    EXPECT_TRUE(w->ChangeItem.EditCell(RowOf("101"), Col("Row"), "2"));
    EXPECT_EQ(One("select [Row] from ITEMS where BARCODE=101"), "2");
}

}  // namespace
