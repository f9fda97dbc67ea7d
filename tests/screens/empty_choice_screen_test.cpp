// Every Print and report choice that has nothing to list, on the demo shop,
// chosen with the keys and pressed with the mouse: each says what it was
// asked to list and why nothing came of it, and no empty sheet is shown.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <string>

#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/DataCombo.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemReports.h"
#include "items/ItemsRegistration.h"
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

namespace {

using screens::Key;
using screens::Settle;

// Chooses the row of the drop-down whose column holds the text, as the
// keyboard does: the list opened with F4, the arrows to the row, Enter.
void ChooseByKeys(ui::DataCombo& box, const char* column, const std::string& text) {
    int target = -1;
    for (int r = 0; r < box.Rows() && target < 0; ++r)
        if (box.CellText(r, column) == text) target = r;
    ASSERT_GE(target, 0) << text;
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
         purchase_orders::RegisterWindows, reports::RegisterWindows});
    auto& session = screen.session;
    session.reports = std::make_unique<report::Reports>();
    items::DeclareItemDesigns(*session.reports);
    reports::DeclareReportDesigns(*session.reports);
    purchase_orders::DeclareOrderDesigns(*session.reports);
    session.reports->SetHost(report::MdiHost(screen.main->mdiArea()));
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

}  // namespace
