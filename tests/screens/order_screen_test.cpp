// The purchase-order window on the demo shop as the operator sees it after
// choosing the supplier of a demo order and entering its first lines; with
// BACKOFFICE_SCREENSHOTS set, written there as a picture (run under a real
// display server, such as xvfb-run with QT_QPA_PLATFORM=xcb, to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "core/ui/Keys.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(OrderScreen, ADemoOrdersSupplierWithItsFirstLinesEntered) {
    screens::DemoScreen screen("order_screen",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows});
    auto& session = screen.session;
    auto& prompt = screen.prompt;
    auto& main = screen.main;
    main->mnuPurchaseOrder_Click();
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    w->BtnNew_Click();
    Settle();

    // The first demo order: its supplier and its lines.
    sql::Recordset head = session.MainConnection->Execute(
        "select m.PoNo, s.SupplierName from PoMaster m join Supplier s on s.SupplierID = "
        "m.SupplierID order by m.PoNo");
    ASSERT_FALSE(head.Eof());
    const std::string supplier = head.Text("SupplierName");
    sql::Recordset lines = session.MainConnection->Execute(
        "select BarCode, Ctn, Unit from PODetail where PoNo = " + head.Text("PoNo") +
        " order by R");
    ASSERT_TRUE(w->SupplierID.ChooseRowWhere("SupplierName", supplier));
    EXPECT_FALSE(w->PoNo.Text().empty());

    auto& g = w->GrdDetails;
    auto enter = [&](int& key) {
        key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
    };
    int row = 0;
    for (; !lines.Eof() && row < 4; lines.MoveNext(), ++row) {
        // The operator's path: barcode, Enter (to Pack), Enter (to Ctn),
        // cartons, Enter (to Unit), units, Enter (to Total), Enter (next row).
        ASSERT_EQ(g.Row(), row);
        g.SetCurrentCell(row, g.ColumnAt("BarCode"));
        g.SetText("BarCode", lines.Text("BarCode"));
        int key = 0;
        enter(key);
        EXPECT_EQ(g.ColumnName(g.Col()), "Packing");
        enter(key);
        EXPECT_EQ(g.ColumnName(g.Col()), "Ctn");
        g.EditCell(row, g.Col(), sql::FormatNumber(lines.Number("Ctn")));
        enter(key);
        EXPECT_EQ(g.ColumnName(g.Col()), "Unit");
        g.EditCell(row, g.Col(), sql::FormatNumber(lines.Number("Unit")));
        enter(key);
        EXPECT_EQ(g.ColumnName(g.Col()), "Total");
        enter(key);
        EXPECT_EQ(g.Row(), row + 1);
        EXPECT_EQ(g.ColumnName(g.Col()), "BarCode");
    }
    w->UpdateTotal();
    w->Timer1_Timer();
    Settle();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(w->NetGrid.CellText(0, "T.Items"), std::to_string(row));

    // Every header control inside the window and wide enough for its text.
    for (QWidget* c : std::initializer_list<QWidget*>{
             &w->BtnDelete, &w->btnClose, &w->BtnNew, &w->BtnPrint, &w->btnSave, &w->SupplierID,
             &w->lblPo, &w->PoNo, &w->PoDate, &w->SupItems, &w->GrdDetails, &w->NetGrid}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_GE(c->width(), c->minimumSizeHint().width());
    }
    // The small "::" list buttons: inside the window, their caption readable.
    for (ui::CommandButton* b :
         {&w->PoRefresh, &w->btnUnPost, &w->btnNotZero, &w->UpPostedItems, &w->btnPartyPurchase}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())));
        EXPECT_GT(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8);
    }
    // The window, with its frame, inside the 1280-pixel window area.
    const QWidget* frame = w->parentWidget();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->parentWidget(), nullptr);
    EXPECT_TRUE(frame->parentWidget()->rect().contains(frame->geometry()))
        << frame->geometry().width() << "x" << frame->geometry().height();
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("purchase_order_demo.png")));
    }
    main.reset();
    Settle();
}

}  // namespace
