// The stock tools of the day-closing window, driven by clicks and typed
// keys: the month check's list and its double-click, the month rebuilds
// and Post Stock, the month text, Packing and Packing2 with their switch
// and confirmation, Closing and Rate.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "day_closing/FrmDailyReport.h"
#include "fixtures/DayClosingShop.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/Shop.h"
#include "fixtures/TypedKeys.h"

namespace {

using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;
using day_closing::FrmDailyReport;

// Joins each grid row's cells with "|" and no leading bar, so a row of cells 2100, 2100, 0 comes
// out as "2100|2100|0"; a grid with no rows gives an empty vector, which the double-click test
// checks after the rebuild.
Rows CheckGridRows(const ui::DataGrid& g) {
    Rows out;
    for (int r = 0; r < g.Rows(); ++r) {
        std::string line;
        for (int c = 0; c < g.Cols(); ++c) line += (c ? "|" : "") + g.CellText(r, c);
        out.push_back(line);
    }
    return out;
}

class StockToolsTest : public dayclosingtest::DayClosingShop {
  protected:
    // Each test starts as an administrator on the "office" connection, with one Grocery
    // department, items 100 and 777, and the window shown on tab index 2; the Post Stock test
    // switches to tab 0 itself.
    void SetUp() override {
        DayClosingShop::SetUp();
        session.prompt = &prompt;
        // Packing2 and Rate check this flag; the tests set it to 0 to get the "only an
        // administrator" prompt.
        session.UserAdmin = 1;
        session.MainConnectionString = "office";
        fixtures::Shop(Main()).AddDepartment({.id = 1, .name = "Grocery", .types = 1, .branch = 1});
        Item(100, "Rice", "--");
        Item(777, "Eggs", "--");
        w = std::make_unique<FrmDailyReport>(session);
        w->Show();
        w->SSIndexTab1->SetTab(2);
    }
    void TearDown() override { w.reset(); }

    // The mark becomes the item's ItemCode; every item costs 1 and sells at 2, so the bill lines'
    // own price and cost decide the figures below.
    void Item(long long barcode, const std::string& description, const std::string& mark) {
        fixtures::ItemRow item = fixtures::BareItem(barcode, description);
        item.itemCode = mark;
        item.uan = "-";
        item.category = item.section = 1;
        item.cost = 1;
        item.price = 2;
        fixtures::Shop(Main()).AddItem(item);
    }
    // Bill number, counter, Types 1 and cost 1 are fixed; qty and price go in through
    // std::to_string, so 3 is written as 3.000000.
    void BillLine(const std::string& date, long long barcode, double qty, double price) {
        Main().Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID, iDiscount) values ('" +
            date + "', 1, " + std::to_string(barcode) + ", " + std::to_string(qty) + ", " +
            std::to_string(price) + ", 1, 1, 1, 0)");
    }
    // Reads the Types 7 stock lines as "date|barcode|fQty|AvgSale", ordered by date then barcode;
    // the rebuild stores a sale as a negative quantity, so 3 sold shows as -3.
    Rows Sales() {
        return RowsOf(Main(),
                      "select sDate, BarCode, fQty, AvgSale from StockDetail where Types=7 order "
                      "by sDate, BarCode");
    }
    void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<FrmDailyReport> w;
};

TEST_F(StockToolsTest, ADoubleClickedMonthOfTheCheckIsRebuiltBySale) {
    BillLine("07/05/2011", 100, 3, 400);
    BillLine("07/06/2011", 777, 1, 900);
    EXPECT_EQ(w->CheckGrid->ColumnCaption(4), "Difference");
    Click(w->btnStockDate);
    // July's bills come to 3 × 400 + 1 × 900 = 2100, and nothing on the stock side, so the
    // Difference column shows the whole 2100 for month 201107.
    ASSERT_EQ(CheckGridRows(*w->CheckGrid), Rows{"2100|2100|0|0|2100|201107"});
    // the operator double-clicks the month's row
    const QRect cell = w->CheckGrid->visualRect(w->CheckGrid->model()->index(0, 1));
    // Double-clicking any cell of the month's row copies that row's month into dbBillDate, ready
    // for a rebuild.
    QTest::mouseDClick(w->CheckGrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->dbBillDate->Text(), "201107");
    Click(w->btnSaleStock);
    EXPECT_EQ(Sales(), (Rows{"2011-07-05|100|-3|400", "2011-07-06|777|-1|900"}));
    // the box is emptied and the check ran again: the month agrees now
    EXPECT_EQ(w->dbBillDate->Text(), "");
    EXPECT_EQ(w->CheckGrid->Rows(), 0);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(StockToolsTest, AMonthTextThatIsNoMonthIsRefusedBeforeAnythingRuns) {
    BillLine("07/05/2011", 100, 3, 400);
    // Both rebuild buttons share the month check, so each is tried in turn with the same inputs.
    for (QWidget* button : std::vector<QWidget*>{w->btnSaleStock, w->btnPurchase}) {
        prompt.Clear();
        w->dbBillDate->SetText("");
        // The leading space makes the text fail the YYYYMM check; the box keeps what was typed so
        // the operator can mend it.
        typed::Into(*w->dbBillDate, " 201107");
        Click(button);
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find("YYYYMM"), std::string::npos);
        EXPECT_EQ(w->dbBillDate->Text(), " 201107");  // kept for mending
        EXPECT_TRUE(Sales().empty());
        // a blank box does nothing at all
        prompt.Clear();
        // A box of spaces counts as empty, and the click neither prompts nor writes anything.
        w->dbBillDate->SetText("  ");
        Click(button);
        EXPECT_EQ(prompt.Count(), 0);
    }
}

// Only days listed in BillDate are rebuilt: 5 July is listed and 6 July is not, so one sale line
// results and the list is emptied afterwards.
TEST_F(StockToolsTest, PostStockRebuildsTheRecordedDays) {
    BillLine("07/05/2011", 100, 3, 400);
    BillLine("07/06/2011", 100, 1, 100);
    Main().Execute("insert into BillDate (SaleDate) values ('07/05/2011')");
    w->SSIndexTab1->SetTab(0);
    Click(w->btnPostStock);
    EXPECT_EQ(Sales(), Rows{"2011-07-05|100|-3|400"});
    EXPECT_TRUE(RowsOf(Main(), "select * from BillDate").empty());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(StockToolsTest, Packing2IsAnAdministratorsAfterAPreviewAndAYes) {
    // Item 900's description is "777": Packing marks it with ItemCode "." and enables Packing2,
    // which then moves 900's bill lines to item 777.
    Item(900, "777", "--");
    BillLine("07/05/2011", 900, 2, 5);
    EXPECT_FALSE(w->btnPacking2->isEnabled());
    Click(w->btnPacking);
    EXPECT_TRUE(w->btnPacking2->isEnabled());
    EXPECT_EQ(RowsOf(Main(), "select ItemCode from ITEMS where BARCODE=900"), Rows{"."});
    // someone else who found the hidden label
    session.UserAdmin = 0;
    Click(w->btnPacking2);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("only an administrator"), std::string::npos);
    // the administrator reads the preview and says No, the default
    session.UserAdmin = 1;
    // The confirmation defaults to No and previews the change; answering No leaves the line on 900
    // and the button enabled.
    prompt.answers = {ui::Answer::No};
    Click(w->btnPacking2);
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_NE(prompt.Last().text.find("BillDetail: 1 line(s) of alias item 900 move to item 777"),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(RowsOf(Main(), "select BarCode from BillDetail"), Rows{"900"});
    EXPECT_TRUE(w->btnPacking2->isEnabled());
    // and then Yes
    prompt.answers = {ui::Answer::Yes};
    // After Yes the line is on 777 and the button is disabled until lblClosing is clicked.
    Click(w->btnPacking2);
    EXPECT_EQ(RowsOf(Main(), "select BarCode from BillDetail"), Rows{"777"});
    EXPECT_FALSE(w->btnPacking2->isEnabled());
    // the hidden label offers it again
    QTest::mouseClick(w->lblClosing, Qt::LeftButton);
    EXPECT_TRUE(w->btnPacking2->isEnabled());
}

TEST_F(StockToolsTest, ClosingThenRateAfterAConfirmation) {
    Main().Execute(
        "insert into StockDetail (SrNo, sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types, "
        "AvgSale, AvgPurchase, SQty) values (1, '07/05/2011', 100, 0, 4, 0, 0, 1, 1, 0, 2.5, 0)");
    Main().Execute(
        "insert into PurchaseDetail (GrnNo, types, GrnDate, BarCode, AcceptQty) values (1, 1, "
        "'07/05/2011', 100, 4)");
    BillLine("07/05/2011", 100, 1, 5);
    w->ClosingDate->SetValue(QDate(2011, 7, 6));
    // Closing as of 6 July takes the 4 received units at the stock line's average purchase 2.5, so
    // Grocery's July closing is 4 × 2.5 = 10, filed under "072011".
    Click(w->btnClosing);
    EXPECT_EQ(RowsOf(Main(), "select Barcode, PQty, Cost from ClosingStock"), Rows{"100|4|2.5"});
    EXPECT_EQ(RowsOf(Main(), "select MonthClosing, DepartmentName, Amount from ClosingTable"),
              Rows{"072011|Grocery|10"});
    prompt.answers = {ui::Answer::No};
    // Rate asks first, defaulting to No and naming the count of lines and items; only Yes rewrites
    // the bill line's cost from 1 to the closing cost 2.5.
    Click(w->btnRate);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_NE(prompt.Last().text.find("cost of 1 bill line(s) of 1 item(s)"), std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(RowsOf(Main(), "select Cost from BillDetail"), Rows{"1"});
    prompt.answers = {ui::Answer::Yes};
    Click(w->btnRate);
    EXPECT_EQ(RowsOf(Main(), "select Cost from BillDetail"), Rows{"2.5"});
    // A non-administrator gets one refusal prompt from Rate.
    session.UserAdmin = 0;
    prompt.Clear();
    Click(w->btnRate);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("only an administrator"), std::string::npos);
}

}  // namespace
