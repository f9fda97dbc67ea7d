// The stock movement table on the floor window's "Sale Stock" page: the item
// sets New lists, Build and Refresh, the progress bar and the table shown.
#include <gtest/gtest.h>

#include <QTest>

#include "FloorTestShop.h"
#include "core/ui/Clock.h"

namespace {

class StockMovementWindow : public floortest::FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        AddItem(21, "Rice", 10, 12);
        AddItem(22, "O'Hara Tea", 5, 6);
        Exec(
            "update ITEMS set Stocked = 1, StockDate = '01/02/2012', OpeningQty = 5, [Row] = "
            "BARCODE - 20");
        Exec("update ITEMS set Stocked = 0 where BARCODE = 22");
        Exec("insert into PODetail (PoNo, Types, R, BarCode) values (700, 1, 1, 22)");
        Exec("insert into PODetail (PoNo, Types, R, BarCode) values (700, 1, 2, 21)");
        Exec(
            "insert into Purchase (GrnNo, Types, GrnDate, SupplierId) values (1, 1, "
            "'01/05/2012', 4)");
        Exec(
            "insert into PurchaseDetail (GrnNo, types, R, BarCode, AcceptQty, FreeQty, "
            "DNetTotal) values (1, 1, 1, 21, 6, 0, 60)");
        Exec(
            "insert into Purchase (GrnNo, Types, GrnDate, SupplierId) values (2, 0, "
            "'01/10/2012', 4)");
        Exec(
            "insert into PurchaseDetail (GrnNo, types, R, BarCode, AcceptQty, FreeQty, "
            "DNetTotal) values (2, 0, 1, 21, 2, 0, 20)");
        w->show();
        w->PurchaseTab.SetTab(5);
    }

    void Choose(const std::string& set) {
        ASSERT_TRUE(w->dbStock.ChooseRowWhere("Stock", set)) << set;
    }
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        auto& g = w->StockGrid;
        for (int r = 0; r < g.Rows(); ++r)
            out.push_back(g.CellText(r, "Rno") + "|" + g.CellText(r, "BarCode") + "|" +
                          g.CellText(r, "Description") + "|" + g.CellText(r, "PQty") + "|" +
                          g.CellText(r, "PRQty"));
        return out;
    }
    int Count(const char* table) {
        return std::stoi(One(std::string("select count(*) from ") + table));
    }
};

TEST_F(StockMovementWindow, NewListsTheItemSetsAndTodaysDates) {
    auto& s = w->dbStock;
    ASSERT_EQ(s.Rows(), 5);
    const char* captions[] = {"", "Po Item", "Party", "Department Wise", "All Items"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(s.CellText(r, "Stock"), captions[r]);
        EXPECT_EQ(s.CellText(r, "StockCon"), r == 0 ? "" : std::to_string(r));
    }
    EXPECT_EQ(w->FDate.Value(), ui::Today());
    EXPECT_EQ(w->TDate.Value(), ui::Today());
    // a second New lists them once
    w->BtnNew_Click();
    EXPECT_EQ(s.Rows(), 5);
}

TEST_F(StockMovementWindow, BuildAndRefreshShowTheTable) {
    Choose("Po Item");
    w->PoNo.SetText("700");
    w->FDate.SetValue(QDate(2012, 1, 8));
    w->TDate.SetValue(QDate(2012, 1, 11));
    QTest::mouseClick(&w->cmdStockBuild, Qt::LeftButton);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1|22|O'Hara Tea|0|0", "2|21|Rice|6|0"}));
    EXPECT_EQ(w->StockGrid.CellText(0, "StockDate"), "02/01/2012");
    EXPECT_EQ(w->Bar.maximum(), 2);
    EXPECT_EQ(w->Bar.value(), 2);

    QTest::mouseClick(&w->cmdStockRefresh, Qt::LeftButton);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1|22|O'Hara Tea|0|0", "2|21|Rice|6|2"}));

    // "Stock" keeps the stocked items
    w->ChkStock.setChecked(true);
    w->cmdStockBuild_Click();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2|21|Rice|6|0"}));

    // an empty number box leaves both tables empty, and says nothing
    w->PoNo.SetText("");
    w->cmdStockBuild_Click();
    EXPECT_EQ(Count("stockreport"), 0);
    EXPECT_EQ(Count("BARS2"), 0);
    EXPECT_EQ(w->StockGrid.Rows(), 0);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(StockMovementWindow, BadInputIsToldAndNoSetRunsNothing) {
    Choose("All Items");
    w->cmdStockBuild_Click();
    ASSERT_EQ(Count("stockreport"), 2);

    // the blank row: nothing happens
    Choose("");
    w->cmdStockBuild_Click();
    EXPECT_EQ(Count("stockreport"), 2);
    EXPECT_TRUE(prompt.shown.empty());

    Choose("Po Item");
    w->PoNo.SetText("7x0");
    w->cmdStockBuild_Click();
    ASSERT_EQ(prompt.shown.size(), 1u);
    // named by the caption the operator sees beside the box
    EXPECT_EQ(prompt.Last().text,
              "\"" + w->lblPo.Caption() + "\" must hold a number; it holds \"7x0\".");
    EXPECT_EQ(w->lblPo.Caption(), "Po .NO.");
    EXPECT_EQ(Count("stockreport"), 2);

    // the bar keeps what the last build showed when a build is refused
    ASSERT_EQ(w->Bar.value(), 2);
    Choose("Department Wise");
    w->DepartmentId.SetText("No Such Department");
    w->cmdStockBuild_Click();
    ASSERT_EQ(prompt.shown.size(), 2u);
    // the refusal names the list as the operator sees it, not the control
    EXPECT_EQ(prompt.Last().text,
              "Choose the department from the department list of the \"Sale Stock\" page.");
    EXPECT_EQ(Count("stockreport"), 2);
    EXPECT_EQ(w->Bar.value(), 2);

    ASSERT_TRUE(w->DepartmentId.ChooseRowWhere("DepartmentName", "Grocery"));
    w->cmdStockBuild_Click();
    EXPECT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1|21|Rice|6|-2"}));  // stocked only, up to today

    // a failure is told and the window stays
    Exec("drop view ItemView");
    Choose("All Items");
    w->cmdStockBuild_Click();
    EXPECT_EQ(prompt.shown.size(), 3u);
    EXPECT_EQ(Count("stockreport"), 1);
}

}  // namespace
