// Every Print and report choice that has nothing to list, on the demo shop,
// chosen with the keys and pressed with the mouse: each says what it was
// asked to list and why nothing came of it, and no empty sheet is shown.

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <string>

#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Trim.h"
#include "core/ui/DataCombo.h"
#include "day_closing/CounterReport.h"
#include "day_closing/FrmDailyReport.h"
#include "fixtures/Waits.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemReports.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrderDesigns.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "rules/DepartmentReports.h"
#include "rules/OrderAnalysis.h"
#include "screens/KeyboardWalk.h"
#include "screens/TypedEntry.h"

namespace {

using screens::Key;
using screens::Settle;

// Chooses the row of the drop-down whose column holds the text, as the
// keyboard does: the list opened with F4, the arrows to the row, Enter.
void ChooseByKeys(ui::DataCombo& box, const char* column, const std::string& text) {
    int target = -1;
    for (int r = 0; r < box.Rows() && target < 0; ++r)
        if (box.CellText(r, column) == text) target = r;
    ASSERT_GE(target, 0) << text << " is not in " << box.objectName().toStdString() << " ("
                         << box.Rows() << " rows, the first "
                         << (box.Rows() ? box.CellText(0, column) : "") << ")";
    ASSERT_TRUE(screens::FocusOn(box));
    Key(Qt::Key_F4);
    ASSERT_TRUE(box.view()->isVisible());
    for (int guard = 0; box.view()->currentIndex().row() != target && guard < 50; ++guard)
        Key(box.view()->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box.view()->currentIndex().row(), target);
    Key(Qt::Key_Return);
}

void Click(QWidget& button) {
    ASSERT_TRUE(screens::FocusOn(button));
    QTest::mouseClick(&button, Qt::LeftButton);
    Settle();
}

void TypeInto(QWidget& box, const std::string& text) {
    ASSERT_TRUE(screens::FocusOn(box));
    screens::Key(Qt::Key_End);
    for (int i = 0; i < 20; ++i) screens::Key(Qt::Key_Backspace);
    screens::Type(QString::fromStdString(text));
}

TEST(EmptyChoiceScreen, EveryPrintWithNothingToListSaysWhatAndWhy) {
    screens::DemoScreen screen(
        "empty_choices",
        {reference::RegisterWindows, items::RegisterWindows, goods_received::RegisterWindows,
         purchase_orders::RegisterWindows, reports::RegisterWindows},
        screens::WithReports::Yes);
    auto& session = screen.session;
    // The demo has no department whose name starts with "-", the one the
    // purchase and sale sheet's tick lists; a bakery department without an
    // item.
    ASSERT_TRUE(session.MainConnection
                    ->Execute("select DepartmentID from Department where DepartmentName like '-%'")
                    .Eof());
    session.MainConnection->Execute(
        "insert into Department (DepartmentID, DepartmentName, Types, BranchID, Departments) "
        "values (97, N'مخبز', 9, 1, N'مخبز')");

    screens::ChooseMenuItem(*screen.main, "mnuItemReport");
    auto* purchase = screen.Child<reports::frmPurchaseReportDetail>();
    ASSERT_NE(purchase, nullptr);
    screens::ChooseMenuItem(*screen.main, "mnuPurchaseGrn");
    auto* grn = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(grn, nullptr);
    grn->lblBillReport_DblClick();
    Settle();
    auto* bills = screen.Child<reports::FrmBillReport>();
    ASSERT_NE(bills, nullptr);
    screens::ChooseMenuItem(*screen.main, "mnuPurchaseOrder");
    auto* order = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(order, nullptr);
    screens::BringForward(*order);
    screens::AccessKey(Qt::Key_N);  // New fills the page's selectors
    ASSERT_GT(order->dbStock.Rows(), 0);

    struct Case {
        const char* what;
        QWidget* window;
        std::function<void()> choose;
        std::string told;  // the start of what is told
    };
    const Case cases[] = {
        {"report 3 with the window's defaults and every supplier and department", purchase,
         [&] {
             ChooseByKeys(*purchase->ReportList, "Condition", "3");
             for (QWidget* all :
                  {static_cast<QWidget*>(purchase->AllU), static_cast<QWidget*>(purchase->AllD)}) {
                 ASSERT_TRUE(screens::FocusOn(*all));
                 Key(Qt::Key_Space);
             }
             ASSERT_TRUE(purchase->AllU->isChecked());
             ASSERT_TRUE(purchase->AllD->isChecked());
             ASSERT_TRUE(purchase->chkD->isChecked());  // the untitled tick, on at opening
             Click(*purchase->cmdPrint);
         },
         rules::reports::kNoDashDepartment},
        {"the bill report's Print with no print type", bills, [&] { Click(*bills->BtnPrint); },
         "Choose a report in \"PrintType\""},
        {"Department Wise with the Departments box empty", order,
         [&] { ChooseByKeys(order->dbStock, "Stock", "Department Wise"); },
         "Put the departments' numbers in \"Departments\""},
        {"Department Wise for a department without items", order,
         [&] {
             TypeInto(order->DepartmentList, "97");
             ChooseByKeys(order->dbStock, "Stock", "Department Wise");
         },
         "Department 97 مخبز has no item: the Department Wise stock list has nothing to list."},
        {"Party without a department", order,
         [&] {
             TypeInto(order->DepartmentList, "");
             ChooseByKeys(order->dbStock, "Stock", "Party  ");
         },
         "Put one department's number in \"Departments\""},
        {"Po Item without an order", order,
         [&] { ChooseByKeys(order->dbStock, "Stock", "Po Item "); },
         "Choose an order in \"Po No\" first"},
        {"All Items", order, [&] { ChooseByKeys(order->dbStock, "Stock", "All Items"); },
         "\"All Items\" has no stock list of its own"},
        {"Minus Profit", order, [&] { ChooseByKeys(order->dbSaleReport, "Stock", "Minus Profit"); },
         rules::orders::kMinusProfitNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.prompt.Clear();
        screens::BringForward(*c.window);
        c.choose();
        // said once the choice's work is done: on a busy machine, after the
        // few events the click settles
        EXPECT_TRUE(fixtures::WaitUntil([&] { return screen.prompt.Count() > 0; }))
            << "nothing was said";
        ASSERT_EQ(screen.prompt.Count(), 1);
        EXPECT_EQ(screen.prompt.Last().text.rfind(c.told, 0), 0u) << screen.prompt.Last().text;
        report::frmPrint* viewer = session.reports->OpenViewer();
        EXPECT_TRUE(viewer == nullptr || viewer->CRV->ReportSource() == nullptr)
            << "an empty sheet was shown: " << viewer->CRV->ReportSource()->Name();
    }
    screen.prompt.answers = {ui::Answer::No, ui::Answer::No, ui::Answer::No};
    screen.main.reset();
    Settle();
}

// A click on a label that acts, as the mouse gives it.
void ClickLabel(QWidget& label) {
    ASSERT_TRUE(label.isVisible());
    QTest::mouseClick(&label, Qt::LeftButton);
    Settle();
}

// A date typed into a date box as the clerk types it, taken by Tab.
void TypeDate(ui::DateBox& box, const char* date) {
    screens::TypeIntoBox(box, date);
    Key(Qt::Key_Tab);
    ASSERT_EQ(box.Text(), date);
}

// The design the report window shows, "" when it shows none.
std::string SheetShown(report::Reports& reports) {
    report::frmPrint* viewer = reports.OpenViewer();
    if (!viewer || !viewer->isVisible() || !viewer->CRV->ReportSource()) return {};
    return viewer->CRV->ReportSource()->Name();
}

// Every listing, summary and history whose query finds no row, over three
// days the demo shop has no record of (its bills are still on the counters,
// it has received nothing): each says what it listed and why it is empty,
// and shows no sheet of headings. The same choices once the office has the
// middle day's bills and goods received each show their sheet, unchanged.
TEST(EmptyChoiceScreen, EveryListingOfNoRowSaysWhatAndWhyAndWithRowsShowsItsSheet) {
    screens::DemoScreen screen(
        "empty_listings",
        {reference::RegisterWindows, items::RegisterWindows, goods_received::RegisterWindows,
         purchase_orders::RegisterWindows, reports::RegisterWindows,
         reports::RegisterPurchaseReportWindow, day_closing::RegisterWindows},
        screens::WithReports::Yes);
    auto& session = screen.session;
    sql::Connection& office = *session.MainConnection;
    const auto one = [&](const std::string& query) {
        sql::Recordset r = office.Execute(query);
        return r.Eof() ? std::string() : r.Field(0).Text();
    };
    // The first demo order, its first item and its supplier; an item of
    // department 1 given an Arabic name; the demo's bakery, the department
    // the difference report reads (13), given an Arabic name, and one of
    // its items.
    const std::string order = one("select min(PoNo) from PoMaster where Types = 1");
    const std::string ordered =
        one("select BarCode from PODetail where Types = 1 and PoNo = " + order + " order by R");
    const std::string supplierId = one("select SupplierID from PoMaster where PoNo = " + order);
    const std::string supplier =
        one("select SupplierName from Supplier where SupplierID = " + supplierId);
    const std::string grocery =
        one("select min(BARCODE) from ITEMS where DepartmentID = 1 and BARCODE > 1000 and "
            "BARCODE not in (select BarCode from PODetail where PoNo = " +
            order + ")");
    const std::string bakery =
        one("select max(BARCODE) from ITEMS where DepartmentID = 13 and BARCODE > 1000");
    ASSERT_FALSE(order.empty() || ordered.empty() || supplier.empty() || grocery.empty() ||
                 bakery.empty());
    ASSERT_NE(grocery, ordered);
    office.Execute("update ITEMS set Description = N'أرز بسمتي ٥ كغ' where BARCODE = " + grocery);
    office.Execute("update Department set DepartmentName = N'مخبز' where DepartmentID = 13");

    screens::ChooseMenuItem(*screen.main, "mnuItemReport");
    auto* purchase = screen.Child<reports::frmPurchaseReportDetail>();
    ASSERT_NE(purchase, nullptr);
    screens::ChooseMenuItem(*screen.main, "mnuPurchaseGrn");
    auto* grn = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(grn, nullptr);
    grn->lblBillReport_DblClick();
    Settle();
    auto* bills = screen.Child<reports::FrmBillReport>();
    ASSERT_NE(bills, nullptr);
    screens::ChooseMenuItem(*screen.main, "mnuPurchaseOrder");
    auto* orders = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(orders, nullptr);
    screens::ChooseMenuItem(*screen.main, "mnuItemManager");
    auto* itemWindow = screen.Child<items::frmItemManager>();
    ASSERT_NE(itemWindow, nullptr);
    screens::ChooseMenuItem(*screen.main, "mnuDepartmentWiseSale");
    auto* closing = screen.Child<day_closing::FrmDailyReport>();
    ASSERT_NE(closing, nullptr);

    // Each window's boxes, set once: 3 to 5 November 2026 (the order
    // window's sale day the 4th), every supplier and department of the
    // purchase reports, departments 1 and 2 and the first order in the
    // order window, the Arabic-named item in the item window.
    screens::BringForward(*bills);
    TypeDate(*bills->FDate, "03/11/2026");
    TypeDate(*bills->TDate, "05/11/2026");
    screens::BringForward(*purchase);
    TypeDate(*purchase->Fdate, "03/11/2026");
    TypeDate(*purchase->TDate, "05/11/2026");
    for (ui::CheckBox* all : {purchase->AllU, purchase->AllD}) {
        ASSERT_TRUE(screens::FocusOn(*all));
        Key(Qt::Key_Space);
        ASSERT_TRUE(all->isChecked());
    }
    screens::BringForward(*orders);
    screens::AccessKey(Qt::Key_N);  // New fills the order list and the page's selectors
    ChooseByKeys(orders->PoNo, "PoNo", order);
    ASSERT_EQ(sql::TrimWhite(orders->SupplierID.Text()), supplier);
    TypeDate(orders->FDate, "03/11/2026");
    TypeDate(orders->TDate, "05/11/2026");
    TypeDate(orders->SPDate, "04/11/2026");
    TypeInto(orders->DepartmentList, "1,2");
    ASSERT_TRUE(screens::FocusOn(orders->chkSale));
    if (!orders->chkSale.isChecked()) Key(Qt::Key_Space);
    ASSERT_TRUE(orders->chkSale.isChecked());
    screens::BringForward(*itemWindow);
    ASSERT_TRUE(screens::FocusOn(itemWindow->btnNew));
    Key(Qt::Key_Space);  // New opens the item's boxes
    screen.prompt.Clear();
    TypeInto(itemWindow->BarCode, grocery);
    Key(Qt::Key_Return);
    for (const ui::Shown& m : screen.prompt.shown) ADD_FAILURE() << m.text;
    ASSERT_EQ(itemWindow->BarCode.Text(), grocery);
    screens::BringForward(*closing);
    TypeDate(*closing->FDate, "03/11/2026");
    TypeDate(*closing->TDate, "05/11/2026");

    const std::string period = "from 03/11/2026 to 05/11/2026";
    const auto billCode = [&](const char* code) {
        return [&, code] {
            ChooseByKeys(*bills->dbPrint, "PrintNo", code);
            Click(*bills->BtnPrint);
        };
    };
    const auto purchaseCode = [&](const char* code) {
        return [&, code] {
            ChooseByKeys(*purchase->ReportList, "Condition", code);
            Click(*purchase->cmdPrint);
        };
    };
    // A selector runs its choice when a row is taken: the blank row first,
    // so that the same choice taken again runs again.
    const auto selector = [&](ui::DataCombo& box, const char* caption) {
        return [&box, caption] {
            ChooseByKeys(box, "Stock", "");
            ChooseByKeys(box, "Stock", caption);
        };
    };
    const auto listed = [&](const std::string& what, const std::string& report) {
        return "No " + what + " " + period + " matches the boxes as they stand: the " + report +
               " has nothing to list.";
    };
    struct Case {
        std::string what;
        QWidget* window;
        std::function<void()> choose;
        std::string told;
        std::string design;  // the sheet shown once the day has records
    };
    const std::vector<Case> cases = {
        {"bill report 1", bills, billCode("1"), listed("bill", "bill listing"),
         "AllBillReportClear"},
        {"bill report 2", bills, billCode("2"), listed("bill", "bill listing"), "AllBillReport"},
        {"bill report 3", bills, billCode("3"), listed("cleared bill", "cleared bill listing"),
         "AllBillReportClear"},
        {"bill report 4", bills, billCode("4"), listed("cleared bill", "cleared bill listing"),
         "AllBillReport"},
        {"bill report 5", bills, billCode("5"), listed("sale of an item", "sale summary"),
         "SummrySalesRpt"},
        {"bill report 8", bills, billCode("8"), listed("sale of an item", "profit of sale summary"),
         "SummrySalesRpt"},
        {"bill report 6", bills, billCode("6"),
         listed("goods-received line of a stocked item", "purchase summary"), "SummrySalesRpt"},
        {"bill report 7", bills, billCode("7"),
         listed("return of a stocked item to a supplier", "purchase return summary"),
         "SummrySalesRpt"},
        {"purchase report 1", purchase, purchaseCode("1"),
         listed("goods-received note", "daily GRN list"), "PurchaseMasterReport"},
        {"purchase report 2", purchase, purchaseCode("2"),
         listed("goods-received line", "day wise cross report"), "CrossWeekReport"},
        {"purchase report 4", purchase, purchaseCode("4"),
         listed("goods-received note", "department detail report"), "DepartmentWiseReport"},
        {"purchase report 5", purchase, purchaseCode("5"),
         listed("goods-received note", "supplier wise GRN report"), "SupplierWisePurchaseReport"},
        {"purchase report 6", purchase, purchaseCode("6"),
         listed("goods-received note", "supplier wise cross report"),
         "CrossSupplierWisePurchaseReport"},
        {"purchase report 7", purchase, purchaseCode("7"),
         listed("goods-received line", "purchase report"), "PurchaseDetailReport2"},
        {"purchase report 9", purchase, purchaseCode("9"),
         "No department of the list had goods received or sales " + period +
             ": the margin report has no line.",
         "MarginReport"},
        {"purchase report 10", purchase, purchaseCode("10"),
         "No department of the list had goods received or sales " + period +
             ": the profit report has no line.",
         "DepartmentNetPurchaseRpt"},
        {"purchase report 9 over the table as the last run left it", purchase,
         [&] {
             TypeInto(*purchase->ProfitTable, "keep");
             purchaseCode("9")();
             screens::BringForward(*purchase);  // from the sheet, when one is shown
             TypeInto(*purchase->ProfitTable, "");
         },
         "The margin table as the last margin report left it holds no line (\"Profit Table\" is "
         "filled, so the table is read as it stands): empty \"Profit Table\" to build it for the "
         "period; the margin report has no line.",
         "MarginReport"},
        {"the percentage report over the table as the last run left it", purchase,
         [&] { Click(*purchase->btnPercentReport); },
         "No department line is in the table that \"Calculate Percentage\" fills: press "
         "\"Calculate Percentage\" for the period first; the percentage report has nothing to "
         "list.",
         "DepartmentNetPurchaseRpt"},
        {"the mart and bakery difference", purchase, [&] { Click(*purchase->btnOther); },
         "No sale of department 13 (مخبز) and no goods received into it " + period +
             ": the mart and bakery difference report has nothing to list.",
         "MartBackeryDiffrence"},
        {"order window, sale report 1", orders,
         selector(orders->dbSaleReport, "Sale (Department Item Wise )"),
         "No posted bill line of the departments 1,2 " + period +
             ": the sale listing of the departments has nothing to list.",
         "AllBillReport"},
        {"order window, sale report 2", orders,
         selector(orders->dbSaleReport, "Sale (Bill Wise Department)"),
         "No posted bill line of the departments 1,2 " + period +
             ": the sale listing of the departments has nothing to list.",
         "AllBillReportClear"},
        {"order window, sale report 3", orders,
         selector(orders->dbSaleReport, "Summary Sale Report"),
         "No item of the departments 1,2 was sold " + period +
             ": the item sale summary has nothing to list.",
         "SummrySalesRpt"},
        {"order window, sale report 4", orders,
         selector(orders->dbSaleReport, "Bill Detail Report (Profit)"),
         "No posted bill line of the departments 1,2 " + period +
             ": the bill profit report has nothing to list.",
         "BillDetailProfit"},
        {"order window, sale report 5", orders,
         selector(orders->dbSaleReport, "Department Report (Profit)"),
         "No posted bill line of the departments 1,2 " + period +
             ": the bill profit report has nothing to list.",
         "BillDetailProfit"},
        {"order window, Po Item History", orders,
         selector(orders->dbPurchaseHistory, "Po Item History "),
         "No goods-received line holds an item of order " + order +
             ": the purchase history of the order's items has nothing to list.",
         "ItemPurchaseReport"},
        {"order window, Party history", orders, selector(orders->dbPurchaseHistory, "Party"),
         supplier +
             " has no goods-received line: the purchase history of the supplier has nothing to "
             "list.",
         "ItemPurchaseReport"},
        {"order window, Department Wise history", orders,
         selector(orders->dbPurchaseHistory, "Department Wise"),
         "No goods-received line holds an item of department 1: the purchase history of the "
         "department's items has nothing to list.",
         "ItemPurchaseReport"},
        {"order window, PoSale with its print", orders, [&] { Click(orders->BtnSale); },
         "No posted bill line of an item of order " + order +
             " on 04/11/2026: the day's bill listing of the order's items has nothing to list.",
         "AllBillReport"},
        {"order window, Summary PoSale", orders, [&] { Click(orders->btnSummary); },
         "No item of order " + order +
             " was sold on 04/11/2026: the summary of the order's items sold has nothing to "
             "list.",
         "SummrySalesRpt"},
        {"item window, Cost: the purchase history", itemWindow,
         [&] { ClickLabel(itemWindow->lblCost); },
         "Item " + grocery +
             " is on no goods-received note: its purchase history has nothing "
             "to list.",
         "ItemPurchaseReport"},
        {"item window, Sale: the sale history", itemWindow,
         [&] { ClickLabel(itemWindow->lblSale); },
         "Item " + grocery + " is on no posted bill: its sale history has nothing to list.",
         "AllBillReportClear"},
        {"day closing, the day wise sale cross report", closing,
         [&] {
             ChooseByKeys(*closing->ReportList, "Condition", "2");
             Click(*closing->BtnPrint);
         },
         "No posted bill line " + period + ": the day wise sale cross report has nothing to list.",
         "CrossWeekReport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + ", nothing on the days");
        screen.prompt.Clear();
        screens::BringForward(*c.window);
        c.choose();
        // The message comes once the choice's work is done, which a busy
        // machine does after the few events the click settles.
        EXPECT_TRUE(fixtures::WaitUntil([&] { return screen.prompt.Count() > 0; }))
            << "nothing was said";
        for (const ui::Shown& m : screen.prompt.shown) EXPECT_EQ(m.text, c.told);
        EXPECT_EQ(screen.prompt.Count(), 1);
        EXPECT_EQ(SheetShown(*session.reports), "") << "an empty sheet was shown";
    }

    // The office's records of the 4th: a posted bill of the Arabic-named
    // item, the order's item and the bakery's; a bill cleared at the
    // counter; goods received of the same from the order's supplier, and a
    // return to it.
    const QDate day(2026, 11, 4);
    const std::vector<long long> items = {std::stoll(grocery), std::stoll(ordered),
                                          std::stoll(bakery)};
    screens::AddOfficeBill(office, day, 41, items);
    screens::AddOfficeBill(office, day, 42, items, true);
    screens::AddGoodsReceived(office, day, 1000041, items, 1, std::stoll(supplierId));
    screens::AddGoodsReceived(office, day, 1000042, {std::stoll(grocery)}, 0,
                              std::stoll(supplierId));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + ", with the day's records");
        screen.prompt.Clear();
        // The last sheet closed, as its frame's close box does, once what
        // follows it (the bill profit report's margin pass) is done: closed
        // before, the program rightly says the margins were not updated.
        if (report::frmPrint* viewer = session.reports->OpenViewer()) {
            ASSERT_TRUE(fixtures::WaitUntil([&] {
                return !viewer->CRV->Busy() && !viewer->CRV->Following();
            })) << "the last report's work never ended";
            if (auto* frame = qobject_cast<QMdiSubWindow*>(viewer->parentWidget()))
                frame->close();
            else
                viewer->close();
            Settle();
        }
        ASSERT_EQ(SheetShown(*session.reports), "");
        screens::BringForward(*c.window);
        c.choose();
        // the sheet, or a message instead, once the choice's work is done
        EXPECT_TRUE(fixtures::WaitUntil([&] {
            return SheetShown(*session.reports) == c.design || screen.prompt.Count() > 0;
        })) << "no sheet was shown";
        for (const ui::Shown& m : screen.prompt.shown) ADD_FAILURE() << m.text;
        EXPECT_EQ(SheetShown(*session.reports), c.design);
    }
    screen.prompt.answers = {ui::Answer::No, ui::Answer::No, ui::Answer::No, ui::Answer::No,
                             ui::Answer::No};
    screen.main.reset();
    Settle();
}

}  // namespace
