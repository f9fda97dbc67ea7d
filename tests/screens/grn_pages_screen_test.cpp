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
#include "screens/GrnOnOrder.h"
#include "screens/TypedEntry.h"

namespace grn_pages_screen {

using screens::Settle;

TEST(GrnPagesScreen, ThePagesAreKeptAndTheTotalsTakeNoTyping) {
    screens::DemoScreen screen("grn_pages", {goods_received::RegisterWindows});
    auto& s = screen.session;
    auto* w = screens::OpenNoteOnFirstOrder(screen);
    ASSERT_NE(w, nullptr);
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
