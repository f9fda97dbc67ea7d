// The order window's item tools on the demo shop: the "Edit Rows" tab with
// the list boxes and the "Change Items" tab after "Cost Wise" on a demo
// order. With BACKOFFICE_SCREENSHOTS set, both tabs are written there as
// pictures (run under a real display server to look at them).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(OrderToolsScreen, TheToolTabsOfADemoOrder) {
    screens::DemoScreen screen("order_tools_screen",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows});
    auto& settings = screen.settings;
    auto& session = screen.session;
    auto& prompt = screen.prompt;
    auto& main = screen.main;
    main->mnuPurchaseOrder_Click();
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    w->BtnNew_Click();
    // The layout file goes to the installation's data folder.
    EXPECT_EQ(w->GridLayoutFile.rfind(settings.DataFolder(), 0), 0u);

    sql::Recordset head =
        session.MainConnection->Execute("select PoNo from PoMaster where Types=1 order by PoNo");
    ASSERT_FALSE(head.Eof());
    w->PoNo.SetText(head.Text("PoNo"));
    w->btnCost_Click();
    EXPECT_GT(w->ItemGrid.Rows(), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(w->GridLayoutFile)));
    w->cFbarcode.SetText("1");
    w->cTBarcode.SetText("99999999999999");
    w->btnChangeBarcode_Click();
    EXPECT_GT(w->GrdDetails.Rows(), 0);
    EXPECT_EQ(prompt.Count(), 0);

    const QString shots = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    const struct {
        const char* tab;
        std::vector<QWidget*> controls;
        const char* file;
    } pages[] = {
        {"Edit Rows",
         {&w->BarNo, &w->txtBarCode, &w->Items, &w->NewCodes, &w->qText},
         "purchase_order_edit_rows.png"},
        {"Change Items",
         {&w->cFbarcode, &w->cTBarcode, &w->btnChangeBarcode, &w->btnCost, &w->ItemGrid},
         "purchase_order_change_items.png"},
    };
    for (const auto& p : pages) {
        int tab = -1;
        for (int i = 0; i < w->PurchaseTab.count(); ++i)
            if (w->PurchaseTab.TabCaption(i) == p.tab) tab = i;
        ASSERT_GE(tab, 0) << p.tab;
        w->PurchaseTab.SetTab(tab);
        Settle();
        for (QWidget* c : p.controls) {
            SCOPED_TRACE(c->objectName().toStdString());
            EXPECT_TRUE(c->isVisible());
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            EXPECT_TRUE(w->rect().contains(r));
            EXPECT_GE(c->width(), c->minimumSizeHint().width());
        }
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            EXPECT_TRUE(main->grab().save(QDir(shots).filePath(p.file)));
        }
    }
    main.reset();
    Settle();
}

}  // namespace
