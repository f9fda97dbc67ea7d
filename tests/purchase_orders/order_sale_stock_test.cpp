// The order window's "Sale Stock" page: the selectors New fills, their
// dispatch, the department pick, "PoSale" into the two grids, the reports in
// the report window, the minus-stock list that replaces the entry grid's
// lines, and "Transfer" and the corner label inside the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/SessionWindow.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Clock.h"
#include "core/sql/LockWait.h"
#include "core/sql/Quote.h"
#include "core/ui/LockWait.h"
#include "fixtures/CountedLockWaits.h"
#include "fixtures/GridOperator.h"
#include "fixtures/MainWindowTest.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "fixtures/WorkerThreads.h"
#include "items/ItemReports.h"
#include "purchase_orders/OrderDesigns.h"
#include "purchase_orders/OrderTestShop.h"
#include "purchase_orders/OrdersRegistration.h"
#include "reports/ReportDesigns.h"
#include "tests/fixtures/BusyReport.h"

namespace {

using ordertest::OrderWindowTest;
using purchase_orders::frmPurchaseOrder;
using Strings = std::vector<std::string>;

Strings ComboRows(const ui::DataCombo& c) {
    Strings out;
    for (int r = 0; r < c.Rows(); ++r) out.push_back(c.CellText(r, 0) + "=" + c.CellText(r, 1));
    return out;
}

Strings GridRows(const ui::DataGrid& g) {
    Strings out;
    for (int r = 0; r < g.Rows(); ++r) {
        std::string line;
        for (int c = 0; c < g.Cols(); ++c) line += (c ? "|" : "") + g.CellText(r, c);
        out.push_back(line);
    }
    return out;
}

class SaleStockPageTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        session.reports = std::make_unique<report::Reports>();
        items::DeclareItemDesigns(*session.reports);
        reports::DeclareReportDesigns(*session.reports);
        purchase_orders::DeclareOrderDesigns(*session.reports);
        fixtures::Shop(*db)
            .AddDepartment({.id = 2, .name = "Dairy", .types = 2, .margin = 50})
            .AddCategory(1, "Milk", 2)
            .AddSection(2, 1, 1, "Fresh");
        AddItem(1001, "Rice", 8, 10);
        AddItem(1002, "Milk", 4, 5);
        Exec("update ITEMS set DepartmentID=2 where BARCODE=1002");
        Exec("update ITEMS set [Row]=5 where BARCODE=1001");
        Exec("update ITEMS set [Row]=2 where BARCODE=1002");
        Exec("insert into PODetail (PoNo, Types, R, BarCode, Qty) values (12, 1, 1, 1001, 1)");
        Exec("insert into PODetail (PoNo, Types, R, BarCode, Qty) values (12, 1, 2, 1002, 1)");
        Bill(1, 1001, 2, 10, 8);
        Bill(2, 1002, 4, 5, 4);
        w->BtnNew_Click();
    }

    void Bill(int no, long long barcode, double qty, double price, double cost) {
        session.MainConnection->Execute(
            "insert into BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
            "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values (?, '2011-07-05', "
            "'2011-07-05 10:00:00', 'Ali', 1, 'Morning', 0, 0, 0, 1, 2, 1, '', 0)",
            {no});
        session.MainConnection->Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
            "UserID, shiftid, CounterID, Post, iDiscount) values ('2011-07-05', ?, ?, ?, ?, ?, "
            "'0', 1, 2, 1, 1, 0, 0)",
            {no, sql::Value(static_cast<std::int64_t>(barcode)), qty, price, cost});
    }

    // A bill line of a day, bill type and line discount of its own.
    void BillLine(const char* day, int bill, int types, long long barcode, double qty, double price,
                  double cost, double discount) {
        session.MainConnection->Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
            "UserID, shiftid, CounterID, Post, iDiscount) values (?, ?, ?, ?, ?, ?, '0', ?, 2, 1, "
            "1, 0, ?)",
            {std::string(day), bill, sql::Value(static_cast<std::int64_t>(barcode)), qty, price,
             cost, types, discount});
    }

    // A report chosen on the page is read off the window's thread: what
    // its run leaves (the sheet, SharedRs, a message) is in once it ends.
    bool RunEnded() { return fixtures::ReportRunEnded(*session.reports); }

    // The design the report window shows once its run has ended, or "" when
    // none is open.
    std::string Shown() {
        EXPECT_TRUE(RunEnded());
        report::frmPrint* v = session.reports->OpenViewer();
        return v && v->CRV->ReportSource() ? v->CRV->ReportSource()->Name() : std::string();
    }

    void Choose(ui::DataCombo& c, const std::string& caption) {
        ASSERT_TRUE(c.ChooseRowWhere("Stock", caption)) << caption;
    }

    void SetPeriod() {
        w->FDate.SetValue(QDate(2011, 7, 5));
        w->TDate.SetValue(QDate(2011, 7, 6));
        w->SPDate.SetValue(QDate(2011, 7, 5));
    }
};

TEST_F(SaleStockPageTest, TheSelectorsAreEmptyUntilNewAndNewDoesNotDoubleThem) {
    auto fresh = std::make_unique<frmPurchaseOrder>(session);
    fresh->Load();
    EXPECT_EQ(fresh->dbStock.Rows(), 0);
    EXPECT_EQ(fresh->dbPurchaseHistory.Rows(), 0);
    EXPECT_EQ(fresh->dbSaleReport.Rows(), 0);
    EXPECT_EQ(fresh->DepartGrid.Rows(), 0);
    w->DepartmentList.SetText("3,7");
    w->BtnNew_Click();
    EXPECT_EQ(w->DepartmentList.Text(), "");
    for (ui::DataCombo* c : {&w->dbStock, &w->dbPurchaseHistory, &w->dbSaleReport}) {
        EXPECT_EQ(c->ColumnName(0), "Stock");
        EXPECT_EQ(c->ColumnName(1), "StockCon");
    }
    EXPECT_EQ(ComboRows(w->dbStock),
              (Strings{"=", "Po Item =1", "Party  =2", "Department Wise=3",
                       "Minus Stock (all,Department wise) =4", "All Items=5"}));
    EXPECT_EQ(ComboRows(w->dbPurchaseHistory),
              (Strings{"=", "Po Item History =1", "Party=2", "Department Wise=3"}));
    EXPECT_EQ(ComboRows(w->dbSaleReport),
              (Strings{"=", "Sale (Department Item Wise )=1", "Sale (Bill Wise Department)=2", "=",
                       "Summary Sale Report=3", "=", "Bill Detail Report (Profit)=4",
                       "Department Report (Profit)=5", "=", "Minus Profit=6"}));
    // the department grid: margin, number, name, position
    EXPECT_EQ(GridRows(w->DepartGrid), (Strings{"|1|Grocery|1", "50|2|Dairy|2"}));
}

TEST_F(SaleStockPageTest, BlankRowsRunNothingAllItemsAndMinusProfitSayWhatToChoose) {
    // choosing a row runs its operation; a blank row has none
    w->dbSaleReport.ChooseRow(0);
    w->dbSaleReport.ChooseRow(3);
    w->dbStock.ChooseRow(0);
    w->dbPurchaseHistory.ChooseRow(0);
    EXPECT_EQ(prompt.Count(), 0);
    // the two rows with no report of their own say so
    Choose(w->dbSaleReport, "Minus Profit");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, rules::orders::kMinusProfitNote);
    Choose(w->dbStock, "All Items");
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_EQ(prompt.Last().text.rfind("\"All Items\" has no stock list of its own", 0), 0u);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(w->dbStock.Text(), "All Items");
}

TEST_F(SaleStockPageTest, ADoubleClickOnADepartmentReplacesTheTypedList) {
    w->DepartmentList.SetText("");
    QTest::keyClicks(&w->DepartmentList, "3,7");
    EXPECT_EQ(w->DepartmentList.Text(), "3,7");
    w->DepartGrid.SetRow(1);
    w->DepartGrid_DblClick();
    EXPECT_EQ(w->DepartmentList.Text(), "2");
    w->DepartGrid.SetRow(0);
    w->DepartGrid_DblClick();
    EXPECT_EQ(w->DepartmentList.Text(), "1");
}

TEST_F(SaleStockPageTest, TheListingsNeedADepartmentListAndShowTheSoldBills) {
    SetPeriod();
    Choose(w->dbSaleReport, "Sale (Department Item Wise )");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Put the departments' numbers in \"Departments\""),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
    EXPECT_EQ(Shown(), "");
    w->DepartmentList.SetText("1'; delete from ITEMS; --");
    w->dbSaleReport_RowChosen();
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_NE(prompt.Last().text.find("Department list"), std::string::npos);
    w->DepartmentList.SetText("2");
    {
        // A listing read at once leaves its rows in SharedRs too; one read
        // in the background keeps them only in its report, so that a long
        // listing is not held twice: held to the at-once path, however busy
        // the machine.
        fixtures::ReadAtOnce atOnce;
        Choose(w->dbSaleReport, "Sale (Bill Wise Department)");
    }
    EXPECT_EQ(prompt.Count(), 2);
    EXPECT_EQ(Shown(), "AllBillReportClear");
    EXPECT_EQ(session.SharedRs.RecordCount(), 1);
}

TEST_F(SaleStockPageTest, TheBillProfitReportHidesTheMainDetailAndWritesTheMargins) {
    SetPeriod();
    Choose(w->dbSaleReport, "Department Report (Profit)");
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(prompt.Count(), 0);
    ASSERT_EQ(Shown(), "BillDetailProfit");
    report::frmPrint* v = session.reports->OpenViewer();
    EXPECT_TRUE(v->CRV->ReportSource()->IsSectionSuppressed("DetailSection1"));
    EXPECT_TRUE(v->CRV->ReportSource()->IsSectionSuppressed("GroupHeaderSection1"));
    EXPECT_EQ(v->CRV->Zoom(), 95);
    // the main report prints one total line per department; the items come
    // from the subreport, once each
    int rice = 0, departmentTotals = 0;
    for (const std::string& line : fixtures::ShownLinesOf(*v->CRV)) {
        rice += line.find("Rice") != std::string::npos;
        departmentTotals += line.find("Department Grocery") != std::string::npos ||
                            line.find("Department Dairy") != std::string::npos;
    }
    EXPECT_EQ(rice, 1);
    EXPECT_EQ(departmentTotals, 2);
    // Rice: cost 16, profit 4: 25; Milk: cost 16, profit 4: 25; written
    // once the report is on screen
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !v->CRV->Following(); }));
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by DepartmentID"),
              (Strings{"1|25", "2|25"}));
}

// The bill profit report (code 4) over 1 to 12 March: each department's
// line and the grand total are the hand sums of the period's sold lines of
// every type (0 and 4 are returns, of negative quantity), a line's sale
// its amount less its discount; a line of 3 December or 3 May (day and
// month swapped), a deleted line (type -1) and a line of no quantity stay
// out. The subreport lists each line once.
TEST_F(SaleStockPageTest, TheBillProfitReportSumsThePeriodsLinesOfEveryType) {
    struct Line {
        int bill;
        const char* day;
        int types;
        long long barcode;
        double qty, price, cost, discount;
    };
    const Line lines[] = {
        {11, "2011-03-05", 1, 1001, 2, 10, 8, 0},     // cost 16, sale 20, profit 4
        {12, "2011-03-05", 2, 1001, 1.5, 10, 8, 10},  // 12, 13.50, 1.50
        {13, "2011-03-05", 3, 1001, 1, 10, 8, 0},     // 8, 10, 2
        {14, "2011-03-12", 6, 1001, 3, 10, 8, 0},     // 24, 30, 6
        {15, "2011-03-05", 0, 1002, -1, 5, 4, 0},     // -4, -5, -1
        {16, "2011-03-05", 4, 1002, -2, 5, 4, 0},     // -8, -10, -2
        {17, "2011-03-12", 1, 1002, 4, 5, 4, 0},      // 16, 20, 4
        {17, "2011-03-12", 1, 1002, 6, 5, 4, 50},     // 24, 15, -9
        {18, "2011-12-03", 1, 1001, 100, 10, 8, 0},   // out: 3 December
        {19, "2011-05-03", 1, 1002, 100, 5, 4, 0},    // out: 3 May
        {20, "2011-03-05", -1, 1001, 100, 10, 8, 0},  // out: deleted
        {21, "2011-03-12", 1, 1002, 0, 5, 4, 0},      // out: no quantity
    };
    for (const Line& l : lines)
        BillLine(l.day, l.bill, l.types, l.barcode, l.qty, l.price, l.cost, l.discount);
    w->FDate.SetValue(QDate(2011, 3, 1));
    w->TDate.SetValue(QDate(2011, 3, 12));
    Choose(w->dbSaleReport, "Bill Detail Report (Profit)");
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(prompt.Count(), 0);
    ASSERT_EQ(Shown(), "BillDetailProfit");
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    // The main report: a line a department and the grand total; the
    // subreport: the lines in the order the view gives them (by item and
    // day), department by department, each department's total, the total.
    EXPECT_EQ(fixtures::ShownLinesOf(*v->CRV),
              (Strings{"Bill Detail Report (Profit)",
                       "Date | Bar Code | Description | Qty | Cost | Sale | Profit",
                       "Department Dairy |  |  | 7.000 | 28.00 | 20.00 | -8.00",
                       "Department Grocery |  |  | 7.500 | 60.00 | 73.50 | 13.50",
                       "Grand Total |  |  | 14.500 | 88.00 | 93.50 | 5.50",
                       "Item Profit",
                       "Bar Code | Description | Qty | Cost | Sale | Profit",
                       "Department: Dairy",
                       "1002 | Milk | -1.000 | -4.00 | -5.00 | -1.00",
                       "1002 | Milk | -2.000 | -8.00 | -10.00 | -2.00",
                       "1002 | Milk | 4.000 | 16.00 | 20.00 | 4.00",
                       "1002 | Milk | 6.000 | 24.00 | 15.00 | -9.00",
                       "Total Dairy |  | 7.000 | 28.00 | 20.00 | -8.00",
                       "Department: Grocery",
                       "1001 | Rice | 2.000 | 16.00 | 20.00 | 4.00",
                       "1001 | Rice | 1.500 | 12.00 | 13.50 | 1.50",
                       "1001 | Rice | 1.000 | 8.00 | 10.00 | 2.00",
                       "1001 | Rice | 3.000 | 24.00 | 30.00 | 6.00",
                       "Total Grocery |  | 7.500 | 60.00 | 73.50 | 13.50",
                       "Grand Total |  | 14.500 | 88.00 | 93.50 | 5.50"}));
}

// A year of bill lines is laid out off the window's thread, the
// subreport's lines on a thread of their own beside the main table's
// department lines: the report so laid prints what the report laid out
// here prints, line for line, figures and all. Three departments of equal
// profit (one named in Arabic, which sorts after the Latin names), several
// lines a department and day, days 5, 7 and 12 of March.
TEST_F(SaleStockPageTest, TheBillProfitReportLaidOffTheWindowsThreadIsTheOneLaidHere) {
    const std::string vegetables = "\u062e\u0636\u0631\u0648\u0627\u062a";
    const std::string tomato = "\u0637\u0645\u0627\u0637\u0645";
    const std::string potato = "\u0628\u0637\u0627\u0637\u0633";
    fixtures::Shop(*db)
        .AddDepartment({.id = 3, .name = vegetables, .types = 1, .margin = 10})
        .AddCategory(1, "Fresh", 3)
        .AddSection(3, 1, 1, "Loose");
    AddItem(1003, tomato, 2, 3);
    AddItem(1004, "Sugar", 5, 6);
    AddItem(1005, "Yoghurt", 3, 4);
    AddItem(1006, potato, 1, 2);
    Exec("update ITEMS set DepartmentID=2 where BARCODE=1005");
    Exec("update ITEMS set DepartmentID=3 where BARCODE in (1003, 1006)");
    struct Line {
        int bill;
        const char* day;
        long long barcode;
        double qty, price, cost;
    };
    const Line lines[] = {
        {31, "2011-03-05", 1001, 1, 10, 8},  // Grocery: cost 8, sale 10, profit 2
        {31, "2011-03-05", 1004, 2, 6, 5},   // 10, 12, 2
        {32, "2011-03-12", 1001, 1, 10, 8},  // 8, 10, 2
        {33, "2011-03-07", 1002, 3, 5, 4},   // Dairy: 12, 15, 3
        {33, "2011-03-07", 1005, 1, 4, 3},   // 3, 4, 1
        {34, "2011-03-12", 1002, 2, 5, 4},   // 8, 10, 2
        {35, "2011-03-05", 1003, 2, 3, 2},   // vegetables: 4, 6, 2
        {35, "2011-03-05", 1006, 1, 2, 1},   // 1, 2, 1
        {36, "2011-03-07", 1003, 3, 3, 2},   // 6, 9, 3
    };
    for (const Line& l : lines) BillLine(l.day, l.bill, 1, l.barcode, l.qty, l.price, l.cost, 0);
    w->FDate.SetValue(QDate(2011, 3, 1));
    w->TDate.SetValue(QDate(2011, 3, 12));
    const Strings expected = {"Bill Detail Report (Profit)",
                              "Date | Bar Code | Description | Qty | Cost | Sale | Profit",
                              "Department Dairy |  |  | 6.000 | 23.00 | 29.00 | 6.00",
                              "Department Grocery |  |  | 4.000 | 26.00 | 32.00 | 6.00",
                              "Department " + vegetables + " |  |  | 6.000 | 11.00 | 17.00 | 6.00",
                              "Grand Total |  |  | 16.000 | 60.00 | 78.00 | 18.00",
                              "Item Profit",
                              "Bar Code | Description | Qty | Cost | Sale | Profit",
                              "Department: Dairy",
                              "1002 | Milk | 3.000 | 12.00 | 15.00 | 3.00",
                              "1002 | Milk | 2.000 | 8.00 | 10.00 | 2.00",
                              "1005 | Yoghurt | 1.000 | 3.00 | 4.00 | 1.00",
                              "Total Dairy |  | 6.000 | 23.00 | 29.00 | 6.00",
                              "Department: Grocery",
                              "1001 | Rice | 1.000 | 8.00 | 10.00 | 2.00",
                              "1001 | Rice | 1.000 | 8.00 | 10.00 | 2.00",
                              "1004 | Sugar | 2.000 | 10.00 | 12.00 | 2.00",
                              "Total Grocery |  | 4.000 | 26.00 | 32.00 | 6.00",
                              "Department: " + vegetables,
                              "1003 | " + tomato + " | 2.000 | 4.00 | 6.00 | 2.00",
                              "1003 | " + tomato + " | 3.000 | 6.00 | 9.00 | 3.00",
                              "1006 | " + potato + " | 1.000 | 1.00 | 2.00 | 1.00",
                              "Total " + vegetables + " |  | 6.000 | 11.00 | 17.00 | 6.00",
                              "Grand Total |  | 16.000 | 60.00 | 78.00 | 18.00"};
    auto shown = [&] {
        Choose(w->dbSaleReport, "Bill Detail Report (Profit)");
        EXPECT_EQ(prompt.Count(), 0);
        report::frmPrint* v = session.reports->OpenViewer();
        EXPECT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
        // the margins are written once the report is on screen
        EXPECT_TRUE(fixtures::WaitUntil([&] { return !v->CRV->Following(); }));
        return fixtures::ShownLinesOf(*v->CRV);
    };
    const Strings here = shown();
    EXPECT_EQ(here, expected);
    // every report from one row on is laid out off the window's thread
    session.reports->OpenViewer()->CRV->SetBackgroundFrom(1);
    EXPECT_EQ(shown(), here);
}

TEST_F(SaleStockPageTest, TheDepartmentProfitReportRunsFromItsHandler) {
    // Both items were bought; Rice was sold in the period (5 July), Milk
    // only after it (8 July).
    for (const char* note : {"1, 1001", "2, 1002"})
        Exec(std::string("insert into PurchaseDetail (GrnNo, BarCode, AcceptQty, FreeQty, "
                         "DNetTotal, types) values (") +
             note + ", 5, 0, 40, 1)");
    Exec(
        "insert into StockDetail (sDate, SrNo, BarCode, wQty, fQty, Post, Types, avgSale, "
        "avgPurchase) values ('07/05/2011', 1, 1001, 0, -2, 0, 7, 10, 8)");
    Exec(
        "insert into StockDetail (sDate, SrNo, BarCode, wQty, fQty, Post, Types, avgSale, "
        "avgPurchase) values ('07/08/2011', 1, 1002, 0, -4, 0, 7, 5, 4)");
    SetPeriod();
    w->DepartmentList.SetText("not a list");
    w->btnDepartmentProfit_Click();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(Shown(), "DepartmentProfit");
    report::frmPrint* v = session.reports->OpenViewer();
    EXPECT_EQ(v->CRV->Zoom(), 95);
    bool rice = false, milk = false;
    for (const std::string& line : fixtures::ShownLinesOf(*v->CRV)) {
        rice = rice || line.find("Rice") != std::string::npos;
        milk = milk || line.find("Milk") != std::string::npos;
    }
    EXPECT_TRUE(rice);
    EXPECT_FALSE(milk);
}

TEST_F(SaleStockPageTest, PoSaleFillsBothGridsAndSummaryPoSaleShowsTheSummary) {
    SetPeriod();
    Exec("insert into Purchase (GrnNo, GrnDate, Types, SupplierId) values (1, '2011-07-05', 1, 4)");
    Exec(
        "insert into PurchaseDetail (GrnNo, BarCode, AcceptQty, FreeQty, DNetTotal, types) values "
        "(1, 1001, 6, 1, 48, 1)");
    w->PoNo.SetText("");
    w->BtnSale_Click();
    EXPECT_EQ(w->Sales.Rows(), 0);
    w->PoNo.SetText("12");
    w->BtnSale_Click();
    EXPECT_EQ(GridRows(w->Sales), (Strings{"2|1002|Milk|4", "5|1001|Rice|2"}));
    EXPECT_EQ(GridRows(w->Purchase), (Strings{"5|1001|Rice|7"}));
    EXPECT_EQ(Shown(), "");
    // "Pring" prints the day's bill lines in the shared listing
    w->chkSale.SetValue(1);
    w->BtnSale_Click();
    EXPECT_EQ(Shown(), "AllBillReport");
    EXPECT_EQ(session.reports->OpenViewer()->CRV->ReportSource(),
              session.reports->Shared("AllBillReport"));
    w->btnSummary_Click();
    EXPECT_EQ(Shown(), "SummrySalesRpt");
    EXPECT_EQ(session.SharedRs.RecordCount(), 2);
    EXPECT_EQ(prompt.Count(), 0);
}

// Two office computers on one shop: while the other holds the posting lock
// (its Post of the day is under way), every sheet of this page that reads
// the posted bills says so on its first line, naming that computer; once the
// lock is free, none does.
TEST_F(SaleStockPageTest, ASheetOverTheBillsPrintedWhileAnotherComputerPostsSaysSo) {
    SetPeriod();
    w->DepartmentList.SetText("1,2");
    w->PoNo.SetText("12");
    w->chkSale.SetValue(1);
    const std::vector<fixtures::PrintedSheet> sheets = {
        {"Sale (Department Item Wise )",
         [&] { Choose(w->dbSaleReport, "Sale (Department Item Wise )"); }},
        {"Sale (Bill Wise Department)",
         [&] { Choose(w->dbSaleReport, "Sale (Bill Wise Department)"); }},
        {"Summary Sale Report", [&] { Choose(w->dbSaleReport, "Summary Sale Report"); }},
        {"Bill Detail Report (Profit)",
         [&] { Choose(w->dbSaleReport, "Bill Detail Report (Profit)"); }},
        {"PoSale printed", [&] { w->BtnSale_Click(); }},
        {"Summary PoSale", [&] { w->btnSummary_Click(); }},
    };
    auto other = fixtures::OpenAgain(*db);
    fixtures::ExpectSheetsTellAnotherComputerPosting(*other, prompt, sheets, [&] {
        report::frmPrint* v = session.reports->OpenViewer();
        EXPECT_NE(v, nullptr);
        return v ? fixtures::ShownLinesOf(*v->CRV) : Strings{};
    });
}

// A sale listing of many lines is read in the background, as the bill
// report window's are: the choice returns with the report window standing
// and its rows still coming (nothing kept beside the report's own), and the
// sheet, once they are in, still says "Not final" while another computer
// posts, and lists every line.
TEST_F(SaleStockPageTest, ALongSaleListingIsReadInTheBackgroundAndStillSaysNotFinal) {
    SetPeriod();
    w->DepartmentList.SetText("1,2");
    const std::string columns =
        "BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, UserID, shiftid, "
        "CounterID, Post, iDiscount";
    for (int i = 0; i < 15; ++i)  // the two bills' lines, 65,536 of them
        Exec("insert into BillDetail (" + columns + ") select " + columns + " from BillDetail");
    report::RowsRead::ShortRead background(0, 0);
    auto other = fixtures::OpenAgain(*db);
    sql::Connection::LockTry lock = other->TryLock("posting", "OFFICE2 (user Sara), running Post");
    ASSERT_TRUE(lock.hold);
    Choose(w->dbSaleReport, "Sale (Department Item Wise )");
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(session.SharedRs.RecordCount(), 0) << "the rows were read before the choice returned";
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }, 120000));
    EXPECT_EQ(prompt.Count(), 0);
    const Strings lines = fixtures::ShownLinesOf(*v->CRV);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("Not final: another computer was working on the counters' bills "
                                  "(OFFICE2 (user Sara), running Post)",
                                  0),
              0u)
        << lines.front();
    EXPECT_EQ(v->CRV->ReportSource()->Data()->RecordCount(), 65536);
}

TEST_F(SaleStockPageTest, TheMinusListAsksBeforeReplacingUnsavedLines) {
    Exec(
        "insert into StockDetail (sDate, SrNo, BarCode, wQty, fQty, Post, Types) values "
        "('2011-07-05', 1, 1002, 0, -3, 0, 7)");
    auto& g = w->GrdDetails;
    g.SetCellText(0, "BarCode", "1001");
    g.SetCellText(0, "Description", "Rice");
    w->DepartmentList.SetText("1");
    prompt.answers = {ui::Answer::No};
    Choose(w->dbStock, "Minus Stock (all,Department wise) ");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(g.CellText(0, "BarCode"), "1001");
    EXPECT_EQ(One("select SaleQty from ITEMS where BARCODE=1002"), "NULL");
    // Yes: department 1 has no minus item, the grid empties all the same and
    // no sheet is shown, the operator is told why; every minus item is
    // refreshed
    prompt.answers = {ui::Answer::Yes};
    w->dbStock_RowChosen();
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(prompt.Count(), 3);
    EXPECT_EQ(
        prompt.Last().text.rfind("No item of department(s) 1 has its floor stock below zero", 0),
        0u)
        << prompt.Last().text;
    EXPECT_EQ(g.Rows() == 0 || g.CellText(0, "BarCode").empty(), true);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(One("select SaleQty from ITEMS where BARCODE=1002"), "3");
    // department 2 fills the grid and shows the list
    w->DepartmentList.SetText("2");
    w->dbStock_RowChosen();
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(prompt.Count(), 3);
    EXPECT_EQ(g.CellText(0, "R"), "1");
    EXPECT_EQ(g.CellText(0, "BarCode"), "1002");
    EXPECT_EQ(Shown(), "ItemReports");
    // The list prints the quantities it refreshed under their headings.
    const std::vector<std::string> lines =
        fixtures::ShownLinesOf(*session.reports->OpenViewer()->CRV);
    std::string captions, item;
    for (const std::string& l : lines) {
        if (l.rfind("BarCode |", 0) == 0) captions = l;
        if (l.rfind("1002 |", 0) == 0) item = l;
    }
    EXPECT_NE(captions.find("| Purchased | Sold"), std::string::npos) << captions;
    EXPECT_NE(item.find("| 3.000"), std::string::npos) << item;
}

// The stock list carries the heading every report has: the shop's name, its
// title, the list's own heading and the day; and while a day's bills wait
// for Post Stock it says that its Sold column leaves them out.
TEST_F(SaleStockPageTest, TheStockListHasTheReportHeadingAndSaysWhatSoldLeavesOut) {
    session.ShopName = "Brivalto Test";
    sql::FixedDate today(QDate(2011, 7, 6));
    Exec("insert into BillDate (SaleDate) values ('2011-07-05')");
    w->DepartmentList.SetText("1,2");
    Choose(w->dbStock, "Department Wise");
    ASSERT_EQ(Shown(), "ItemReports");
    const std::vector<std::string> lines =
        fixtures::ShownLinesOf(*session.reports->OpenViewer()->CRV);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Brivalto Test");
    EXPECT_EQ(lines[1], "Stock List");
    const auto has = [&](const std::string& part) {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Date: 06/07/2011"));
    EXPECT_TRUE(has("the bills of 05/07/2011 are not in it until Post Stock has run"));
    // Headed with the departments it lists, not with the order's supplier.
    EXPECT_TRUE(has("Departments 1 Grocery, 2 Dairy"));

    // Posted: nothing is left out, and the list says nothing of it.
    Exec("delete from BillDate");
    w->dbStock_RowChosen();
    for (const std::string& l : fixtures::ShownLinesOf(*session.reports->OpenViewer()->CRV))
        EXPECT_EQ(l.find("Post Stock"), std::string::npos) << l;
}

// A department of a big shop holds tens of thousands of items: its stock
// list is read in the background, the choice returning with the report
// window standing, and once the rows are in it lists every item.
TEST_F(SaleStockPageTest, ABigDepartmentsStockListIsReadInTheBackground) {
    const std::string columns =
        "Description, LongDescription, DepartmentID, CategoryID, SectionID, COST, Price";
    for (int i = 0; i < 15; ++i)  // department 1's one item, 32,768 of them
        Exec("insert into ITEMS (BARCODE, " + columns +
             ") select BARCODE + (select max(BARCODE) from ITEMS), " + columns +
             " from ITEMS where DepartmentID = 1");
    report::RowsRead::ShortRead background(0, 0);
    w->DepartmentList.SetText("1");
    Choose(w->dbStock, "Department Wise");
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(session.SharedRs.RecordCount(), 0) << "the rows were read before the choice returned";
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }, 120000));
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(Shown(), "ItemReports");
    EXPECT_EQ(v->CRV->ReportSource()->Data()->RecordCount(), 32768);
}

TEST_F(SaleStockPageTest, ThePurchaseHistoriesSayWhatIsMissing) {
    w->PoNo.SetText("");
    Choose(w->dbPurchaseHistory, "Po Item History ");
    Choose(w->dbPurchaseHistory, "Party");
    Choose(w->dbPurchaseHistory, "Department Wise");
    Strings said;
    for (const ui::Shown& s : prompt.shown) said.push_back(s.text);
    EXPECT_EQ(said, (Strings{"enter Pono", "Select Supplier", "Enter Department"}));
    // Department 1 (the list's first) has goods received: its history shows.
    Exec(
        "insert into Purchase (GrnNo, GrnDate, SupplierId, Types, G) values (7, '2011-07-04', 4, "
        "1, 7)");
    Exec(
        "insert into PurchaseDetail (GrnNo, BarCode, AcceptQty, FreeQty, DNetTotal, types) values "
        "(7, 1001, 6, 0, 48, 1)");
    prompt.Clear();
    w->DepartmentList.SetText("1,2");
    w->dbPurchaseHistory_RowChosen();
    EXPECT_EQ(Shown(), "ItemPurchaseReport");
    EXPECT_EQ(prompt.Count(), 0);
}

// ---- Inside the main window ----

class Stub : public core::SessionWindow {
  public:
    using core::SessionWindow::SessionWindow;
};

class SaleStockInMainWindowTest : public reftest::MainWindowTest {
  protected:
    void RegisterWindows(core::WindowRegistry& windows) override {
        purchase_orders::RegisterWindows(windows);
        windows.Register("FrmDailyReport", [](core::Session& s, ui::WindowHost&) -> QWidget* {
            auto* w = new Stub(s);
            w->setObjectName("FrmDailyReport");
            return w;
        });
    }
};

TEST_F(SaleStockInMainWindowTest, TransferAndTheCornerLabelShowOneDayClosingWindow) {
    session.OrderFormMode = 1;
    main->mnuPurchaseOrder_Click();
    main->mnuPurchaseOrder_Click();
    const auto orders = Open<frmPurchaseOrder>();
    ASSERT_EQ(orders.size(), 2u);
    orders[0]->Command4_Click();
    QWidget* shown = main->SharedWindow("FrmDailyReport");
    ASSERT_NE(shown, nullptr);
    orders[1]->lblSaleReport_DblClick();
    EXPECT_EQ(main->SharedWindow("FrmDailyReport"), shown);
    QTest::mouseDClick(&orders[0]->lblSaleReport, Qt::LeftButton);
    EXPECT_EQ(main->SharedWindow("FrmDailyReport"), shown);
    EXPECT_EQ(Open<Stub>().size(), 1u);
    EXPECT_EQ(prompt.Count(), 0);
}

// "PoSale" printed and "Summary PoSale" read the day's bills of the order's
// items on a connection of their own off the window's thread (its workers
// wait at a gate the test opens), with the report window's bar and Cancel.
// BARS2 holds the order's barcodes as soon as the run starts (what reads it
// after finds them); Cancel shows nothing and leaves the grids and SqlText
// as they were; let go, the grids and the sheet have the day's figures.
TEST_F(SaleStockPageTest, TheDaysBillsOfTheOrdersItemsAreReadOffTheWindowsThread) {
    SetPeriod();
    report::RowsRead::ShortRead background(0, 0);
    // a second line of Milk on the day, an Arabic name for the rice, and a
    // bill of another day that does not count
    Exec("update ITEMS set Description=N'أرز' where BARCODE=1001");
    Bill(3, 1002, 1.5, 5, 4);
    Exec(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, iDiscount) values ('2011-07-06', 4, 1001, 9, 10, 8, "
        "'0', 1, 2, 1, 1, 0, 0)");
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    w = NewWindow();
    SetPeriod();
    w->PoNo.SetText("12");
    w->chkSale.SetValue(1);
    Exec("delete from BARS2");

    struct Case {
        const char* what;
        std::function<void()> press;
        std::string design;
        Strings lines;  // on the sheet
        long rows;      // in SharedRs
        bool keepsQuery;
    };
    const Case cases[] = {
        // bills 1, 2 and 3 of 5 July: rice 2 x 10, milk 4 x 5 and 1.5 x 5
        {"PoSale printed", [&] { w->BtnSale_Click(); }, "AllBillReport", {"أرز", "Milk"}, 3, true},
        // by department: milk 5.5 for 27.50, rice 2 for 20.00
        {"Summary PoSale",
         [&] { w->btnSummary_Click(); },
         "SummrySalesRpt",
         {"27.50", "20.00"},
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.SqlText = "what the last report left";
        const Strings grid = GridRows(w->Sales);
        c.press();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        EXPECT_EQ(Rows("select Rno, BarCode from BARS2 order by Rno"),
                  (Strings{"1|1001", "2|1002"}));
        QToolButton* cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
        EXPECT_EQ(GridRows(w->Sales), grid);
        EXPECT_EQ(session.SqlText, "what the last report left");
        EXPECT_EQ(prompt.Count(), 0);

        c.press();
        v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        EXPECT_EQ(prompt.Count(), 0);
        EXPECT_EQ(Shown(), c.design);
        const Strings shown = fixtures::ShownLinesOf(*v->CRV);
        for (const std::string& part : c.lines)
            EXPECT_TRUE(std::any_of(
                shown.begin(), shown.end(),
                [&](const std::string& l) { return l.find(part) != std::string::npos; }))
                << part << "\n"
                << ::testing::PrintToString(shown);
        EXPECT_EQ(session.SharedRs.RecordCount(), c.rows);
        if (c.keepsQuery) {
            EXPECT_EQ(session.SqlText, "what the last report left");
        } else {
            EXPECT_EQ(session.SqlText.rfind("SELECT DepartmentName,BarCode", 0), 0u)
                << session.SqlText;
        }
        gate->Close();
    }
    // "PoSale" filled the grids once its rows were in
    EXPECT_EQ(GridRows(w->Sales), (Strings{"2|1002|Milk|5.5", "5|1001|أرز|2"}));
    EXPECT_GE(gated->workers.load(), 4);
}

// The stock lists refresh the items' purchased and sold quantities from a
// year of ledger rows before they list them: done off the window's thread,
// on a connection that may write ITEMS (here its statements wait at a gate
// the test opens, so the run is long however small the shop), with the
// report window's bar and Cancel. Cancel part way through the refresh rolls
// it back: ITEMS, SqlText and the window stay as they were. Let go, the
// quantities are those summed by hand from the ledger, the sheet lists them
// under the departments' names, SqlText holds the items statement and
// SharedRs the items.
TEST_F(SaleStockPageTest, TheStockListsAreRefreshedAndListedOffTheWindowsThread) {
    report::RowsRead::ShortRead background(0, 0);
    Exec("update Department set DepartmentName=N'ألبان' where DepartmentID=2");
    fixtures::Shop(*db).AddDepartment({.id = 3, .name = "خضار", .types = 2});
    AddItem(1003, "جبنة", 6, 7);
    Exec("update ITEMS set DepartmentID=2, [Row]=3 where BARCODE=1003");
    // The ledger: several lines of an item on one day, receipts (1), sales
    // (7, negative), a transfer to the floor (5, never counted) and a
    // receipt after the period.
    const char* ledger[] = {
        "'2011-07-05', 1001, 10, 1",  "'2011-07-05', 1001, 2.5, 1", "'2011-07-09', 1001, 4, 1",
        "'2011-08-10', 1001, 100, 1", "'2011-07-05', 1001, -3, 7",  "'2011-07-05', 1001, -1.25, 7",
        "'2011-07-09', 1001, -2, 7",  "'2011-07-05', 1001, 7, 5",   "'2011-07-05', 1002, 6, 1",
        "'2011-07-05', 1002, 6, 1",   "'2011-07-09', 1002, -4, 7",  "'2011-07-09', 1002, -0.5, 7",
        "'2011-07-05', 1003, -2, 7",  "'2011-07-09', 1003, -1, 7",
    };
    for (const char* row : ledger)
        Exec(std::string("insert into StockDetail (sDate, BarCode, fQty, Types, Post) "
                         "values (") +
             row + ", 1)");
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    const std::shared_ptr<fixtures::StatementLog> log =
        fixtures::LogStatements(session.MainConnection);
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    w = NewWindow();
    const std::thread::id windowThread = std::this_thread::get_id();
    auto quantities = [&] {
        return Rows("select BARCODE, PurchaseQty, SaleQty from ITEMS order by BARCODE");
    };
    auto line = [](const Strings& shown, const std::string& part) {
        for (const std::string& l : shown)
            if (l.find(part) != std::string::npos) return l;
        return std::string();
    };

    struct Case {
        const char* what;
        std::function<void()> choose;
        Strings refreshed;  // BARCODE|PurchaseQty|SaleQty once let go
        Strings lines;      // the sheet's item lines, in Row order
        const char* heading;
        const char* query;  // the start of SqlText
    };
    // Days 5 to 9 July: rice bought 10 + 2.5 + 4 = 16.5 and sold 3 + 1.25 +
    // 2 = 6.25; milk bought 6 + 6 = 12 and sold 4 + 0.5 = 4.5; the cheese
    // bought nothing (keeps 0.5) and sold 2 + 1 = 3. Without the period rice
    // was bought 116.5. Only the cheese's floor stock is below zero (-3).
    const Case cases[] = {
        {"Department Wise, 1 and 2, over the period",
         [&] {
             w->DepartmentList.SetText("1,2");
             w->chkDate.SetValue(1);
             w->FDate.SetValue(QDate(2011, 7, 5));
             w->TDate.SetValue(QDate(2011, 7, 9));
             Choose(w->dbStock, "Department Wise");
         },
         {"1001|16.5|6.25", "1002|12|4.5", "1003|0.5|3"},
         {"1002 | Milk | 4.00 | 5.00 | 12.000 | 4.500", "1003 | جبنة | 6.00 | 7.00 | 0.500 | 3.000",
          "1001 | Rice | 8.00 | 10.00 | 16.500 | 6.250"},
         "Departments 1 Grocery, 2 ألبان",
         " Select * from ItemView where  Departmentid in (1,2)"},
        {"Minus Stock of every department",
         [&] {
             w->DepartmentList.SetText("");
             Choose(w->dbStock, "Minus Stock (all,Department wise) ");
         },
         {"1001|0.5|0.25", "1002|0.5|0.25", "1003|0.5|3"},
         {"1003 | جبنة | 6.00 | 7.00 | 0.500 | 3.000"},
         "Minus Stock",
         " Select * from ItemView where barcode  in (select barcode from stockview"},
        {"Po Item of order 12",
         [&] {
             w->PoNo.SetText("12");
             Choose(w->dbStock, "Po Item ");
         },
         {"1001|116.5|6.25", "1002|12|4.5", "1003|0.5|0.25"},
         {"1002 | Milk | 4.00 | 5.00 | 12.000 | 4.500",
          "1001 | Rice | 8.00 | 10.00 | 116.500 | 6.250"},
         "  12",
         " Select * from ItemView where barcode  in (SELECT     BarCode  FROM         PoDetail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("update ITEMS set PurchaseQty=0.5, SaleQty=0.25");
        const Strings before = quantities();
        session.SqlText = "what the last report left";
        log->Forget();
        // the refresh's one update, run inside its transaction
        gate->HoldAt("Update Items", 1);
        c.choose();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        // held inside the refresh's transaction, the write lock taken
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
        EXPECT_EQ(gate->Seen(), 1);
        QToolButton* cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        EXPECT_EQ(quantities(), before);
        EXPECT_EQ(session.SqlText, "what the last report left");
        // nothing of the run is left holding the write lock
        Exec("update ITEMS set MaxQty=1 where BARCODE=1001");
        EXPECT_EQ(One("select MaxQty from ITEMS where BARCODE=1001"), "1");

        // Cancel once the refresh has committed (held at the note of what
        // Sold leaves out): no list, and it is said what was written
        gate->HoldAt("BillDate", 1);
        w->dbStock_RowChosen();
        v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
        cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !v && prompt.Count() == 1; }));
        EXPECT_EQ(prompt.Last().text,
                  "The items' purchased and sold quantities were refreshed and saved before the "
                  "stock list was cancelled; the list was not shown.");
        EXPECT_EQ(quantities(), c.refreshed);
        EXPECT_EQ(session.SqlText, "what the last report left");
        prompt.Clear();
        Exec("update ITEMS set PurchaseQty=0.5, SaleQty=0.25");

        // again, let go
        log->Forget();
        gate->Open();
        w->dbStock_RowChosen();
        v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        EXPECT_EQ(quantities(), c.refreshed);
        const Strings shown = fixtures::ShownLinesOf(*v->CRV);
        Strings listed;
        for (const std::string& l : shown)
            if (l.rfind("100", 0) == 0) listed.push_back(l);
        EXPECT_EQ(listed, c.lines) << ::testing::PrintToString(shown);
        EXPECT_FALSE(line(shown, c.heading).empty()) << ::testing::PrintToString(shown);
        EXPECT_EQ(session.SqlText.rfind(c.query, 0), 0u) << session.SqlText;
        EXPECT_EQ(session.SharedRs.RecordCount(), static_cast<long>(c.lines.size()));
        // the items were written off the window's thread, none here
        const std::vector<fixtures::StatementLog::Ran> updates = log->Naming("Update Items");
        ASSERT_FALSE(updates.empty());
        for (const fixtures::StatementLog::Ran& r : updates) {
            EXPECT_TRUE(r.onWorker) << r.text;
            EXPECT_NE(r.thread, windowThread) << r.text;
        }
        gate->Close();
        session.reports->OpenViewer()->close();
        QApplication::processEvents();
    }
    EXPECT_GE(gated->workers.load(), 6);

    // A department without an item: said, with its name, once the run is in.
    gate->Open();
    w->DepartmentList.SetText("3");
    Choose(w->dbStock, "Department Wise");
    ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() == 1; }));
    EXPECT_EQ(prompt.Last().text,
              "Department 3 خضار has no item: the Department Wise stock list has nothing to list.");
}

// The minus list of chosen departments refreshes the minus items'
// quantities from the ledger and fills the entry grid with the
// departments' minus items before it shows them: the refresh and the reads
// off the window's thread (held here at a gate the test opens), the grid
// filled once the items are in. Cancel leaves the items and the grid as
// they were; a key typed into the grid while the list is made is not lost
// (asked about again, No keeps it); let go, the grid holds the items and
// the items the quantities summed by hand.
TEST_F(SaleStockPageTest, TheMinusListFillsTheGridOffTheWindowsThread) {
    report::RowsRead::ShortRead background(0, 0);
    Exec("update Department set DepartmentName=N'ألبان' where DepartmentID=2");
    fixtures::Shop(*db).AddDepartment({.id = 3, .name = "خضار", .types = 2});
    AddItem(1003, "جبنة", 6, 7);
    AddItem(1004, "سكر", 3, 4, "-", "6");
    AddItem(1005, "طماطم", 1, 2);
    Exec("update ITEMS set DepartmentID=2, [Row]=3 where BARCODE=1003");
    Exec("update ITEMS set DepartmentID=1, [Row]=4 where BARCODE=1004");
    Exec("update ITEMS set DepartmentID=3, [Row]=1 where BARCODE=1005");
    // Receipts (1), sales (7, negative), several on a day, on 5 and 9 July.
    // Rice: 10 + 2.5 - 3 = 9.5, milk 6 - 4 = 2: not minus. Sugar: bought 2 +
    // 1.5 = 3.5, sold 2 + 1.25 + 3 = 6.25, floor -2.75. Cheese: sold 2 + 1 =
    // 3, bought nothing. Tomatoes (department 3, not listed): sold 1.
    const char* ledger[] = {
        "'2011-07-05', 1001, 10, 1",  "'2011-07-05', 1001, 2.5, 1", "'2011-07-05', 1001, -3, 7",
        "'2011-07-05', 1002, 6, 1",   "'2011-07-09', 1002, -4, 7",  "'2011-07-05', 1004, 2, 1",
        "'2011-07-09', 1004, 1.5, 1", "'2011-07-05', 1004, -2, 7",  "'2011-07-05', 1004, -1.25, 7",
        "'2011-07-09', 1004, -3, 7",  "'2011-07-05', 1003, -2, 7",  "'2011-07-09', 1003, -1, 7",
        "'2011-07-09', 1005, -1, 7",
    };
    for (const char* row : ledger)
        Exec(std::string("insert into StockDetail (sDate, BarCode, fQty, Types, Post) values (") +
             row + ", 1)");
    Exec("update ITEMS set PurchaseQty=0.5, SaleQty=0.25");
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    const std::shared_ptr<fixtures::StatementLog> log =
        fixtures::LogStatements(session.MainConnection);
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    w = NewWindow();
    const std::thread::id windowThread = std::this_thread::get_id();
    w->resize(1260, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = w->GrdDetails;
    auto quantities = [&] {
        return Rows("select BARCODE, PurchaseQty, SaleQty from ITEMS order by BARCODE");
    };
    auto lines = [&] {
        Strings out;
        for (int r = 0; r < g.Rows(); ++r)
            if (!g.CellText(r, "BarCode").empty())
                out.push_back(g.CellText(r, "R") + "|" + g.CellText(r, "BarCode") + "|" +
                              g.CellText(r, "Description") + "|" + g.CellText(r, "Packing"));
        return out;
    };
    // A line typed and not saved: the list asks before it replaces it.
    g.SetCellText(0, "BarCode", "1001");
    g.SetCellText(0, "Description", "Rice");
    const Strings typed = lines();
    const Strings before = quantities();
    w->DepartmentList.SetText("1,2");
    session.SqlText = "what the last report left";
    // held at the refresh's one update, inside its transaction
    auto run = [&]() -> QPointer<report::frmPrint> {
        gate->HoldAt("Update Items", 1);
        prompt.answers = {ui::Answer::Yes};
        const int asked = prompt.Count();
        Choose(w->dbStock, "Minus Stock (all,Department wise) ");
        EXPECT_EQ(prompt.Count(), asked + 1) << "the question comes before the run";
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        if (!v) return v;
        EXPECT_TRUE(v->CRV->Busy());
        EXPECT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
        return v;
    };

    // Held inside the refresh's transaction, then Cancel: the grid and the
    // items as they were, nothing said.
    {
        QPointer<report::frmPrint> v = run();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(lines(), typed);
        QToolButton* cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
        EXPECT_EQ(prompt.Count(), 1) << prompt.Last().text;
        EXPECT_EQ(lines(), typed);
        EXPECT_EQ(quantities(), before);
        EXPECT_EQ(session.SqlText, "what the last report left");
    }

    // Sums by hand: the minus items refreshed whatever the departments, the
    // others as they were.
    const Strings refreshed = {"1001|0.5|0.25", "1002|0.5|0.25", "1003|0.5|3", "1004|3.5|6.25",
                               "1005|0.5|1"};
    const Strings listed = {"1|1003|جبنة|12", "2|1004|سكر|6"};

    // A key typed into the grid while the list is made: asked again once the
    // items are in, and No keeps what was typed; the list is shown.
    {
        QPointer<report::frmPrint> v = run();
        ASSERT_NE(v, nullptr);
        w->PurchaseTab.SetTab(0);
        ASSERT_TRUE(fixtures::ShowActive(*w));
        fixtures::Settle();
        fixtures::ClickCell(g, 0, "R");
        fixtures::ClickCell(g, 0, "Description");
        fixtures::TypeKeys(g, "x");
        fixtures::PressKey(g, Qt::Key_Return);
        const Strings changed = lines();
        ASSERT_NE(changed, typed);
        prompt.answers = {ui::Answer::No};
        const int asked = prompt.Count();
        gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        ASSERT_EQ(prompt.Count(), asked + 1);
        EXPECT_NE(prompt.Last().text.find("Replace them with the list?"), std::string::npos)
            << prompt.Last().text;
        EXPECT_EQ(lines(), changed);
        EXPECT_EQ(quantities(), refreshed);
        Strings shown;
        for (const std::string& l : fixtures::ShownLinesOf(*v->CRV))
            if (l.rfind("100", 0) == 0) shown.push_back(l);
        EXPECT_EQ(shown, (Strings{"1003 | جبنة | 6.00 | 7.00 | 0.500 | 3.000",
                                  "1004 | سكر | 3.00 | 4.00 | 3.500 | 6.250"}));
        gate->Close();
        v->close();
        QApplication::processEvents();
    }

    // Let go with nothing typed meanwhile: the grid holds the listed items,
    // kept as the window's lines (a new list asks nothing), SqlText the items
    // statement, SharedRs the items, every update off the window's thread.
    Exec("update ITEMS set PurchaseQty=0.5, SaleQty=0.25");
    log->Forget();
    QPointer<report::frmPrint> v = run();
    ASSERT_NE(v, nullptr);
    const int asked = prompt.Count();
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
    EXPECT_EQ(prompt.Count(), asked) << prompt.Last().text;
    EXPECT_EQ(lines(), listed);
    EXPECT_EQ(quantities(), refreshed);
    EXPECT_EQ(session.SqlText.rfind(" Select * from ItemView where Departmentid in (1,2)", 0), 0u)
        << session.SqlText;
    EXPECT_EQ(session.SharedRs.RecordCount(), 2);
    const std::vector<fixtures::StatementLog::Ran> updates = log->Naming("Update Items");
    ASSERT_FALSE(updates.empty());
    for (const fixtures::StatementLog::Ran& r : updates) {
        EXPECT_TRUE(r.onWorker) << r.text;
        EXPECT_NE(r.thread, windowThread) << r.text;
    }
    EXPECT_GE(gated->workers.load(), 3);
}

// Codes 4 and 5 write every sold department's margin once the report is
// on screen: a margin pass over a year of bills, made off the window's
// thread on a connection that may write the departments (here its
// statements wait at a gate the test opens), with its bar and Cancel under
// the report window's toolbar. A Cancel while the rows are read shows
// nothing and writes no margin. With the report on screen, Cancel or
// closing the report window part way through the pass rolls it back and
// says the margins were not updated. Let go, the margins are those worked
// out by hand and the sheet carries the departments' lines.
TEST_F(SaleStockPageTest, TheBillProfitMarginsAreWrittenOffTheWindowsThread) {
    report::RowsRead::ShortRead background(0, 0);
    SetPeriod();
    Exec("update Department set DepartmentName=N'ألبان' where DepartmentID=2");
    // Rice: 2 x 10 and 3 x 9 at a cost of 8: cost 16 + 24 = 40, profit 4 +
    // 3 = 7, 17.5 % to the even whole: 18. Milk: 4 x 5 and 2 x 6 at 4: cost
    // 16 + 8 = 24, profit 4 + 4 = 8, 33.33 %: 33.
    Bill(3, 1002, 2, 6, 4);
    Bill(4, 1001, 3, 9, 8);
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    const std::shared_ptr<fixtures::StatementLog> log =
        fixtures::LogStatements(session.MainConnection);
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    w = NewWindow();
    SetPeriod();
    const std::thread::id windowThread = std::this_thread::get_id();
    auto margins = [&] { return Rows("select DepartmentID, Margin from Department order by 1"); };
    Exec("update Department set Margin=7");
    const Strings before = margins();
    auto departmentLines = [&](report::frmPrint& v) {
        int n = 0;
        for (const std::string& l : fixtures::ShownLinesOf(*v.CRV))
            n += l.find("Department Grocery") != std::string::npos ||
                 l.find("Department ألبان") != std::string::npos;
        return n;
    };

    // Cancel while the rows are read: no sheet, no margin, nothing said
    session.SqlText = "what the last report left";
    log->Forget();
    Choose(w->dbSaleReport, "Bill Detail Report (Profit)");
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
    QToolButton* cancel = fixtures::BusyReportCancel(*v);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(margins(), before);
    EXPECT_EQ(session.SqlText, "what the last report left");
    EXPECT_TRUE(log->Naming("SUM(Cost)").empty());

    // The report on screen, the pass held inside its transaction (the first
    // margin written): Cancel, then closing the report window, each undo it
    // and say so; the sheet stays on screen after Cancel. Closed while a
    // save of the window's thread waits for the lock the pass holds, the
    // note waits until that save has ended: a box up meanwhile would keep
    // the lock the save then takes until someone answers it.
    enum class Stop { Cancel, CloseTheWindow, CloseTheWindowWhileASaveWaits };
    for (const Stop stop :
         {Stop::Cancel, Stop::CloseTheWindow, Stop::CloseTheWindowWhileASaveWaits}) {
        SCOPED_TRACE(stop == Stop::Cancel           ? "Cancel"
                     : stop == Stop::CloseTheWindow ? "closing the report window"
                                                    : "closing it while a save waits");
        prompt.Clear();
        gate->Close();
        gate->HoldAt("Update Department", 2);
        w->dbSaleReport_RowChosen();
        v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
        EXPECT_EQ(gate->Seen(), 2);
        EXPECT_EQ(v->CRV->CurrentState(), report::ReportViewer::State::Shown);
        EXPECT_TRUE(v->CRV->Following());
        EXPECT_EQ(departmentLines(*v), 2);
        EXPECT_EQ(fixtures::BusyReportSays(*v), "Writing the department margins");
        if (stop == Stop::Cancel) {
            cancel = fixtures::BusyReportCancel(*v);
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (stop == Stop::CloseTheWindow) {
            v->close();
        } else {
            ui::WriteLockWaitOnScreen onScreen;
            bool closed = false;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                QWidget* box = QApplication::activeModalWidget();
                if (closed || !box || box->objectName() != "frmLockWait") return;
                closed = true;
                if (v) v->close();
            });
            look.start(5);
            int saidDuringTheSave = -1;
            {
                sql::Connection& c = *session.MainConnection;
                sql::Transaction t(c);
                c.Execute("update ITEMS set [Row]=7 where BARCODE=1001");
                t.Commit();
                saidDuringTheSave = prompt.Count();
            }
            look.stop();
            EXPECT_TRUE(closed);
            EXPECT_EQ(saidDuringTheSave, 0)
                << (prompt.Count() ? prompt.Last().text : std::string());
            EXPECT_EQ(Rows("select [Row] from ITEMS where BARCODE=1001"), Strings{"7"});
        }
        ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() >= 1; }))
            << "nothing said; margins " << ::testing::PrintToString(margins());
        EXPECT_EQ(prompt.Count(), 1);
        EXPECT_EQ(
            prompt.Last().text,
            std::string("The department margins were not updated: ") +
                (stop == Stop::Cancel ? "Cancel was pressed" : "the report window was closed") +
                " while they were being written. Every margin stays as it was; run the "
                "report again to write them.");
        EXPECT_EQ(margins(), before);
        if (stop == Stop::Cancel) {
            ASSERT_TRUE(v);
            EXPECT_EQ(v->CRV->CurrentState(), report::ReportViewer::State::Shown);
            EXPECT_EQ(departmentLines(*v), 2);
        }
        // nothing of the run is left holding the write lock
        Exec("update Department set Margin=7 where DepartmentID=1");
    }

    // again, let go
    prompt.Clear();
    log->Forget();
    gate->Open();
    w->dbSaleReport_RowChosen();
    v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return v && v->CRV->Counted() && !v->CRV->Busy() && !v->CRV->Following(); }));
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(margins(), (Strings{"1|18", "2|33"}));
    EXPECT_EQ(Shown(), "BillDetailProfit");
    const Strings shown = fixtures::ShownLinesOf(*v->CRV);
    for (const char* part : {"Department Grocery", "Department ألبان", "47.00", "32.00"})
        EXPECT_TRUE(
            std::any_of(shown.begin(), shown.end(),
                        [&](const std::string& l) { return l.find(part) != std::string::npos; }))
            << part << "\n"
            << ::testing::PrintToString(shown);
    EXPECT_EQ(session.SqlText.rfind(" SELECT    *   FROM         BillDetailProfit", 0), 0u)
        << session.SqlText;
    // a long listing of bill lines is not held on in SharedRs
    EXPECT_EQ(session.SharedRs.RecordCount(), 0);
    // the margins were written off the window's thread, none here
    const std::vector<fixtures::StatementLog::Ran> updates = log->Naming("Update Department");
    ASSERT_EQ(updates.size(), 2u);
    for (const fixtures::StatementLog::Ran& r : updates) {
        EXPECT_TRUE(r.onWorker) << r.text;
        EXPECT_NE(r.thread, windowThread) << r.text;
    }
}

// The program closing while the margin pass works: the session's reports go
// with their window, whose pass is stopped, and its end (told from the event
// loop, after the session may be gone) touches nothing: nothing is said and
// every margin stays as it was.
TEST_F(SaleStockPageTest, AMarginPassStoppedAsTheReportsGoTellsNothingAfterThem) {
    report::RowsRead::ShortRead background(0, 0);
    SetPeriod();
    Bill(3, 1002, 2, 6, 4);
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    session.MainConnection.reset(new fixtures::GatedMain(std::move(session.MainConnection), gate));
    w = NewWindow();
    SetPeriod();
    Exec("update Department set Margin=7");
    const Strings before = Rows("select DepartmentID, Margin from Department order by 1");
    gate->Close();
    gate->HoldAt("Update Department", 2);
    Choose(w->dbSaleReport, "Bill Detail Report (Profit)");
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
    ASSERT_TRUE(v->CRV->Following());
    prompt.Clear();
    session.reports.reset();
    EXPECT_FALSE(v);
    gate->Open();
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select DepartmentID, Margin from Department order by 1"), before);
}

// An order saved in a second order window while this window's own writers
// work out what they write, each held at a gate in its long reading (the
// margin pass summing the bill lines, the stock list summing the ledger):
// the save lands at once, the window's thread never waiting for the write
// lock, and, let go, each writer writes what it worked out. By hand: rice
// and milk both cost 16 for a profit of 4: 25 %; rice bought 10 and sold
// 3, milk bought 6 (its sold quantity kept: no sale in the ledger).
TEST_F(SaleStockPageTest, AnOrderSavedInASecondWindowWhileAWriterWorksIsStoredAtOnce) {
    report::RowsRead::ShortRead background(0, 0);
    for (const char* row :
         {"'2011-07-05', 1001, 10, 1", "'2011-07-06', 1001, -3, 7", "'2011-07-05', 1002, 6, 1"})
        Exec(std::string("insert into StockDetail (sDate, BarCode, fQty, Types, Post) values (") +
             row + ", 1)");
    Exec("update ITEMS set PurchaseQty=0.5, SaleQty=0.25");
    Exec("update Department set Margin=7");
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    session.MainConnection.reset(new fixtures::GatedMain(std::move(session.MainConnection), gate));
    w = NewWindow();
    SetPeriod();
    const fixtures::CountedLockWaits lockWaits;
    struct Case {
        const char* what;
        const char* holdAt;  // the writer's long reading
        std::function<void()> choose;
        const char* written;
        Strings expected;
    };
    const Case cases[] = {
        {"the bill profit report's margin pass", "SUM(Cost)",
         [&] { Choose(w->dbSaleReport, "Bill Detail Report (Profit)"); },
         "select DepartmentID, Margin from Department order by 1", Strings{"1|25", "2|25"}},
        {"the Department Wise stock list's refresh", "SUM(fQty)",
         [&] {
             w->DepartmentList.SetText("1,2");
             Choose(w->dbStock, "Department Wise");
         },
         "select BARCODE, PurchaseQty, SaleQty from ITEMS where BARCODE in (1001, 1002) order by 1",
         Strings{"1001|10|3", "1002|6|0.25"}},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Strings before = Rows(c.written);
        gate->Close();
        gate->HoldAt(c.holdAt, 1);
        prompt.Clear();
        c.choose();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));

        auto second = NewWindow();
        PickSupplier(*second, "Acme");
        auto& g = second->GrdDetails;
        while (g.Rows() < 1) g.AddItem("");
        g.SetCurrentCell(0, g.ColumnAt("BarCode"));
        g.SetText("BarCode", "1002");
        int enter = 13;
        second->GrdDetails_KeyStroke(enter, 0);
        g.SetCurrentCell(0, g.ColumnAt("Unit"));
        g.SetText("Unit", "4");
        second->GrdDetails_CellEdited(g.ColumnAt("Unit"));
        second->btnSave.Press();
        ++saved;
        EXPECT_EQ(lockWaits.Count(), 0);
        ASSERT_GE(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.find("Record is saved"), 0u) << prompt.Last().text;
        EXPECT_EQ(Rows("select count(*) from PoMaster where Types=1"),
                  Strings{std::to_string(saved)});
        EXPECT_EQ(Rows(c.written), before);  // the writer still reading
        EXPECT_TRUE(v && (v->CRV->Busy() || v->CRV->Following()));

        gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] { return v && !v->CRV->Busy() && v->CRV->Counted() && !v->CRV->Following(); }));
        EXPECT_EQ(Rows(c.written), c.expected);
        second.reset();
    }
}

}  // namespace
