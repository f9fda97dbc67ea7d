// The goods-received window's header on the demo shop: the supplier's bill's
// pages typed with keys are kept with the note, and the boxes the save works
// out from the lines (the totals, "%", "Net Total") take no typing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

#include "fixtures/GridOperator.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "screens/DemoScreen.h"
#include "screens/TypedEntry.h"

namespace grn_pages_screen {

using screens::Settle;

TEST(GrnPagesScreen, ThePagesAreKeptAndTheTotalsTakeNoTyping) {
    screens::DemoScreen screen("grn_pages", {goods_received::RegisterWindows});
    auto& s = screen.session;
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    screen.main->mnuPurchaseGrn_Click();
    auto* w = screen.Child<goods_received::frmPurchase>();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    Settle();
    w->btnUnPostPo_Click();
    sql::Recordset head = s.MainConnection->Execute(
        "select m.PoNo, s.SupplierName from PoMaster m join Supplier s on s.SupplierID = "
        "m.SupplierID where m.Types = 1 order by m.PoNo");
    ASSERT_FALSE(head.Eof());
    ASSERT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", head.Text("SupplierName")));
    ASSERT_TRUE(w->PoNo.ChooseRowWhere("PoNo", head.Text("PoNo")));
    Settle();
    auto& g = w->GrdDetails;
    ASSERT_GE(g.Rows(), 1);
    screens::TypeIntoCell(g, 0, "AcceptQty", "3");

    // The worked-out boxes keep what the lines give, whatever is typed.
    for (ui::TextBox* box : {&w->TotalItems, &w->TotalQty, &w->FreeQty, &w->Total, &w->Pdisc,
                             &w->NetTotal, &w->NetProfit}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QString before = box->text();
        box->setFocus();
        QTest::keyClicks(box, "999");
        Settle();
        EXPECT_EQ(box->text(), before);
    }
    screens::TypeIntoBox(w->BillPages, "3");
    screens::TypeIntoBox(w->G, "57");
    screen.prompt.Clear();
    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    Settle();
    ASSERT_GT(screen.prompt.Count(), 0);
    sql::Recordset note =
        s.MainConnection->Execute("select BillPages, G from Purchase where G = 57 and Types = 1");
    ASSERT_FALSE(note.Eof()) << screen.prompt.Last().text;
    EXPECT_EQ(note.Text("BillPages"), "3");

    // Pages that are no count are refused, naming the box.
    screens::TypeIntoBox(w->BillPages, "3abc");
    screen.prompt.Clear();
    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    Settle();
    ASSERT_GT(screen.prompt.Count(), 0);
    EXPECT_EQ(screen.prompt.shown.front().text.rfind("Pages: \"3abc\" is not a number", 0), 0u)
        << screen.prompt.shown.front().text;
    screen.main.reset();
    Settle();
}

}  // namespace grn_pages_screen
