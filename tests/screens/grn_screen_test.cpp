// The goods-received window on the demo shop as the operator sees it after
// loading a demo order; with BACKOFFICE_SCREENSHOTS set, written there as a
// picture (run under a real display server, such as xvfb-run with
// QT_QPA_PLATFORM=xcb, to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "core/ui/Keys.h"
#include "fixtures/ListsIn.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(GrnScreen, ADemoOrderLoadedIntoAGoodsReceivingNote) {
    screens::DemoScreen screen("grn_screen", {goods_received::RegisterWindows});
    auto& session = screen.session;
    auto& prompt = screen.prompt;
    auto& main = screen.main;
    main->mnuPurchaseGrn_Click();
    auto* w = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(w, nullptr);
    Settle();

    // The orders still to be received, then the first demo order.
    w->btnUnPostPo_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    ASSERT_GT(w->PoNo.Rows(), 0);
    sql::Recordset head = session.MainConnection->Execute(
        "select m.PoNo, s.SupplierName, (select count(*) from PODetail d where d.PoNo = m.PoNo "
        "and d.Types = 1) as Lines from PoMaster m join Supplier s on s.SupplierID = "
        "m.SupplierID where m.Types = 1 order by m.PoNo");
    ASSERT_FALSE(head.Eof());
    const std::string poNo = head.Text("PoNo");
    ASSERT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", head.Text("SupplierName")));
    ASSERT_TRUE(fixtures::ListsIn(*w));
    ASSERT_TRUE(w->PoNo.ChooseRowWhere("PoNo", poNo));
    Settle();
    EXPECT_EQ(prompt.Count(), 0);
    auto& g = w->GrdDetails;
    ASSERT_EQ(g.Rows(), static_cast<int>(head.Number("Lines")));
    EXPECT_EQ(w->TotalItems.Text(), std::to_string(g.Rows()));
    EXPECT_FALSE(w->GrnNo.Text().empty());
    EXPECT_EQ(w->SupplierID.Text(), head.Text("SupplierName"));

    // Typing into a cell and Enter from the keyboard: the line is recomputed,
    // and Enter walks the shown quantities, then the next row's Qty.
    auto typeHere = [](const char* text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        ui::TypeText(*target, text);
    };
    auto pressEnter = [] {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        ui::PressKey(*target, ui::kKeyEnter);
        Settle();
    };
    w->activateWindow();
    g.setFocus();
    Settle();
    g.SetCurrentCell(0, goods_received::colAcceptQty);
    g.SelectCurrentCellText();
    Settle();
    typeHere("5");
    pressEnter();
    EXPECT_EQ(g.CellText(0, "AcceptQty"), "5");
    EXPECT_EQ(g.CellNumber(0, "Total"), 5 * g.CellNumber(0, "Cost"));
    EXPECT_EQ(g.ColumnName(g.Col()), "wQty");
    pressEnter();
    EXPECT_EQ(g.ColumnName(g.Col()), "FQty");
    pressEnter();
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.ColumnName(g.Col()), "Qty");
    g.SetCurrentCell(0, goods_received::colAcceptQty);
    Settle();

    // The window within the main window's area, with no scrolling.
    const QRect inMain(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(main->rect().contains(inMain));
    // Every control of the header and the panel inside the window and wide
    // enough for its text.
    for (QWidget* c : std::initializer_list<QWidget*>{
             &w->btnErrors1,   &w->btnErrors2,  &w->btnErrors3,   &w->lblUser,
             &w->lblHead1,     &w->BtnNew,      &w->btnSave,      &w->BtnPrint,
             &w->chkBar,       &w->btnClose,    &w->btnEdit,      &w->btnDelete,
             &w->btnReStockP,  &w->lblPoNo,     &w->PoNo,         &w->lblGrnDate,
             &w->GrnDate,      &w->lblPoDate,   &w->PoDate,       &w->lblGrnNo,
             &w->GrnNo,        &w->lblSupplier, &w->Supplier,     &w->SupplierID,
             &w->lblG,         &w->G,           &w->lblBillPages, &w->lblBillno,
             &w->lblFileNo,    &w->chkPrice,    &w->chkName,      &w->lblTotalItems,
             &w->TotalItems,   &w->lblTotalQty, &w->lblFreeQty,   &w->lblTotal,
             &w->Total,        &w->lblDiscount, &w->lblNetTotal,  &w->NetTotal,
             &w->lblNetProfit, &w->lblMargin,   &w->lblRemarks,   &w->Remarks,
             &w->GrdDetails}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        if (auto* b = qobject_cast<QPushButton*>(c))
            // The style's own size for the caption, or the caption with a
            // margin where the style asks for a wider button.
            EXPECT_GE(b->width(), std::min(b->sizeHint().width(),
                                           b->fontMetrics().horizontalAdvance(b->text()) + 24));
        else
            EXPECT_GE(c->width(), c->minimumSizeHint().width());
        EXPECT_TRUE(c->isVisible());
    }
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("goods_received_demo.png")));
    }
    main.reset();
    Settle();
}

}  // namespace
