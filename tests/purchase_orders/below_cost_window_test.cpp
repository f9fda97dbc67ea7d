// "Price-Duplicates" on the order and the floor window: the month's lines of
// the items received at or below cost in the "Price" grid and as GrnErrors.
#include <gtest/gtest.h>

#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <thread>

#include "OrderTestShop.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "fixtures/BelowCostShop.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "floor/frmFloorSale.h"
#include "tests/fixtures/BusyReport.h"

namespace {

constexpr int kPriceTab = 3;

// BarCode|UserName|GrnDate|Grnno of each grid row, and every row whole.
std::vector<std::string> GridLines(const ui::DataGrid& g) {
    std::vector<std::string> out;
    for (int r = 0; r < g.Rows(); ++r)
        out.push_back(g.CellText(r, "BarCode") + "|" + g.CellText(r, "UserName") + "|" +
                      g.CellText(r, "GrnDate") + "|" + g.CellText(r, "Grnno"));
    return out;
}

std::vector<std::string> WholeRows(const ui::DataGrid& g) {
    std::vector<std::string> out;
    for (int r = 0; r < g.Rows(); ++r) {
        std::string line;
        for (int c = 0; c < g.Cols(); ++c) line += g.CellText(r, c) + "|";
        out.push_back(line);
    }
    return out;
}

class BelowCostWindows : public ordertest::OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        session.reports = std::make_unique<report::Reports>();
        session.reports->SetHost({[](QWidget* v) { v->show(); }, [&](QWidget*) { ++fronts; }});
        shop = std::make_unique<fixtures::BelowCostShop>(*session.MainConnection);
        session.OrderFormMode = 5;
        floorWindow = std::make_unique<floor_transfers::frmFloorSale>(session);
        floorWindow->Load();
        floorWindow->BtnNew_Click();
    }

    // The page gets the month's lines, or the operator is told there are
    // none, once the report run's rows are in: the click may return before.
    bool RunEnded() { return fixtures::ReportRunEnded(*session.reports); }

    int fronts = 0;
    std::unique_ptr<fixtures::BelowCostShop> shop;
    std::unique_ptr<floor_transfers::frmFloorSale> floorWindow;
};

TEST_F(BelowCostWindows, TheOrderWindowListsTheMonthAndShowsGrnErrors) {
    w->PoDate.SetValue(QDate(2012, 1, 10));
    w->show();
    w->PurchaseTab.SetTab(5);
    session.SqlText = "kept";
    QTest::mouseClick(&w->cmdPriceDup, Qt::LeftButton);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(GridLines(w->PriceGrid), fixtures::BelowCostJanuary());
    EXPECT_EQ(w->PurchaseTab.TabCaption(kPriceTab), "Price= 8");
    EXPECT_EQ(session.SqlText, "kept");
    EXPECT_EQ(session.SharedRs.RecordCount(), 8);
    report::frmPrint* viewer = session.reports->OpenViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(fronts, 1);
    EXPECT_EQ(viewer->CRV->Zoom(), 95);
    std::string shown;
    for (const std::string& line : fixtures::ShownLinesOf(*viewer->CRV)) shown += line + "\n";
    EXPECT_NE(shown.find("Cream"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Cheese"), std::string::npos) << shown;
    const auto firstDesign = viewer->CRV->ReportSource();

    // The user box, typed: only Ann's lines; the grid is emptied first and
    // the caption counts again; each run has a new report instance.
    w->txtuser.setFocus();
    QTest::keyClicks(&w->txtuser, "Ann");
    QTest::mouseClick(&w->cmdPriceDup, Qt::LeftButton);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(GridLines(w->PriceGrid),
              (std::vector<std::string>{"101|Ann|03/01/2012|1001", "101|Ann|09/01/2012|1005",
                                        "102|Ann|04/01/2012|1004", "106|Ann|08/01/2012|1006"}));
    EXPECT_EQ(w->PurchaseTab.TabCaption(kPriceTab), "Price= 4");
    EXPECT_NE(viewer->CRV->ReportSource(), firstDesign);

    // Nothing found: the grid empties, the caption stays, and instead of a
    // sheet without a line the operator is told what was looked for.
    w->PoDate.SetValue(QDate(2012, 3, 3));
    w->cmdPriceDup_Click();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(w->PriceGrid.Rows(), 0);
    EXPECT_EQ(w->PurchaseTab.TabCaption(kPriceTab), "Price= 4");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text,
              "No goods-received line of 03/03/2012 was received below its cost: the below-cost "
              "list has nothing to show.");
}

// The same document date and user box give the same rows in both windows.
TEST_F(BelowCostWindows, BothWindowsGiveTheSameLines) {
    for (const std::string user : {"", "Bob"}) {
        SCOPED_TRACE(user);
        w->PoDate.SetValue(QDate(2012, 1, 6));
        floorWindow->PoDate.SetValue(QDate(2012, 1, 6));
        w->txtuser.SetText(user);
        floorWindow->txtuser.SetText(user);
        w->cmdPriceDup_Click();
        // the floor window's run in the one report window would stop the
        // order window's still under way
        ASSERT_TRUE(RunEnded());
        floorWindow->cmdPriceDup.click();
        ASSERT_TRUE(RunEnded());
        ASSERT_GT(w->PriceGrid.Rows(), 0);
        EXPECT_EQ(WholeRows(w->PriceGrid), WholeRows(floorWindow->PriceGrid));
        EXPECT_EQ(floorWindow->PurchaseTab.TabCaption(kPriceTab),
                  w->PurchaseTab.TabCaption(kPriceTab));
    }
    EXPECT_EQ(floorWindow->PurchaseTab.TabCaption(kPriceTab), "Price= 4");
    EXPECT_TRUE(prompt.shown.empty());
}

// A failing statement is told; grid and caption stay as they were.
TEST_F(BelowCostWindows, AFailureIsToldAndChangesNothing) {
    floorWindow->PoDate.SetValue(QDate(2012, 1, 6));
    floorWindow->cmdPriceDup_Click();
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(floorWindow->PriceGrid.Rows(), 8);
    Exec("drop view PurchaseDetailView");
    floorWindow->cmdPriceDup_Click();
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(floorWindow->PriceGrid.Rows(), 8);
    EXPECT_EQ(floorWindow->PurchaseTab.TabCaption(kPriceTab), "Price= 8");
}

// The month's lines are read and listed off the window's thread (here the
// workers wait at a gate the test opens: a long read however small the
// shop), with the report window's bar and Cancel. Cancel leaves the page as
// it was and shows nothing; run again, the page and the report get the
// lines, an Arabic-named cheese among them. Before, the click read them on
// the window's thread.
TEST_F(BelowCostWindows, TheFloorWindowListsTheMonthOffTheWindowsThreadWithItsBarAndCancel) {
    shop->Item(107, "جبنة بيضاء", 2);
    shop->Note(1009, 1, "2012-01-06", 11, "سامي");
    shop->Line(1009, 1, 1, 107, 20, 18, 2, 0);  // 2 at 18.00 against a cost of 20.00
    shop->Line(1002, 1, 3, 107, 20, 25, 1, 0);  // Bob's, above cost
    auto gate = std::make_shared<fixtures::WorkerGate>();
    floorWindow.reset();
    session.MainConnection =
        std::make_unique<fixtures::GatedMain>(std::move(session.MainConnection), gate);
    floorWindow = std::make_unique<floor_transfers::frmFloorSale>(session);
    floorWindow->Load();
    floorWindow->BtnNew_Click();
    floorWindow->PoDate.SetValue(QDate(2012, 1, 10));
    floorWindow->show();
    report::RowsRead::ShortRead background(0, 0);
    const std::thread::id windowThread = std::this_thread::get_id();
    session.SqlText = "kept";

    QTest::mouseClick(&floorWindow->cmdPriceDup, Qt::LeftButton);
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_FALSE(v.isNull());
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() > 0; }, 60000));
    EXPECT_TRUE(v->CRV->Busy());
    QToolButton* cancel = fixtures::BusyReportCancel(*v);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v.isNull(); }, 60000));
    EXPECT_EQ(floorWindow->PriceGrid.Rows(), 0);
    EXPECT_EQ(floorWindow->PurchaseTab.TabCaption(kPriceTab), "Price");
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;

    QTest::mouseClick(&floorWindow->cmdPriceDup, Qt::LeftButton);
    v = session.reports->OpenViewer();
    ASSERT_FALSE(v.isNull());
    EXPECT_TRUE(v->CRV->Busy());
    EXPECT_EQ(floorWindow->PriceGrid.Rows(), 0);  // not before the lines are in
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }, 60000));
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown[0].text;
    EXPECT_NE(gate->RanOn(), windowThread);
    std::vector<std::string> expected = fixtures::BelowCostJanuary();
    expected.push_back("107|Bob|05/01/2012|1002");
    expected.push_back("107|سامي|06/01/2012|1009");
    EXPECT_EQ(GridLines(floorWindow->PriceGrid), expected);
    ASSERT_EQ(floorWindow->PriceGrid.Rows(), 10);
    EXPECT_EQ(floorWindow->PriceGrid.CellText(9, 1), "جبنة بيضاء");
    EXPECT_EQ(floorWindow->PriceGrid.CellText(9, 7), "18");
    EXPECT_EQ(floorWindow->PriceGrid.CellText(9, 8), "40");  // 2 x 20.00
    EXPECT_EQ(floorWindow->PurchaseTab.TabCaption(kPriceTab), "Price= 10");
    EXPECT_EQ(session.SharedRs.RecordCount(), 10);
    EXPECT_EQ(session.SqlText, "kept");
    EXPECT_EQ(v->CRV->Zoom(), 95);
    std::string shown;
    for (const std::string& line : fixtures::ShownLinesOf(*v->CRV)) shown += line + "\n";
    EXPECT_NE(shown.find("جبنة بيضاء"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Cream"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Cheese"), std::string::npos) << shown;
}

}  // namespace
