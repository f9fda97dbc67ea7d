// Money as the order and goods-received windows show it, typed in with the
// mouse and the keyboard on the demo shop: a cost of 2.55 times 3 units is
// 7.65 in the line and in the totals, and a cost typed with grouping commas
// is refused by the save in the program's own message box. With
// BACKOFFICE_SCREENSHOTS set, both are written there as pictures (run under
// a real display server, such as xvfb-run with QT_QPA_PLATFORM=xcb).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "core/ui/QtPrompt.h"
#include "fixtures/GridOperator.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/GrnOnOrder.h"

namespace {

using screens::Settle;

// An empty result, with the variable unset or blank, makes every SaveScreen call return at once
// without taking a picture.
QString Shots() {
    return qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
}

void SaveScreen(const QString& name) {
    if (Shots().isEmpty()) return;
    QDir().mkpath(Shots());
    // Settle runs the pending events first, so the picture shows the screen as the test left it.
    Settle();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // grabWindow(0) takes the whole primary screen; the format comes from the name's suffix, so
    // each name given here ends in .png.
    EXPECT_TRUE(screen->grabWindow(0).save(QDir(Shots()).filePath(name)));
}

// Presses Save with the mouse, the program's own message boxes answering:
// the first box shown is photographed, its text returned, and closed.
std::string SaveAndReadTheBox(core::Session& session, QWidget& save, const QString& shot) {
    // The session's prompt is swapped for real Qt message boxes, so the save shows an actual
    // QMessageBox; the old prompt is put back at the end.
    ui::QtPrompt boxes;
    ui::Prompt* before = session.prompt;
    session.prompt = &boxes;
    std::string text;
    // Each run looks for a visible message box among the top-level windows and queues itself again
    // when none is up, so it keeps polling inside the modal loop the click starts.
    std::function<void()> answer = [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                // Only the first box is read and photographed; any later box is just closed.
                if (text.empty()) {
                    text = box->text().toStdString();
                    SaveScreen(shot);
                }
                // A box with no buttons is accepted; otherwise its first button is clicked to
                // close it.
                if (box->buttons().isEmpty())
                    box->accept();
                else
                    box->buttons().front()->click();
                return;
            }
        QTimer::singleShot(0, answer);
    };
    // The poll is queued before the click because the click does not return until the box is
    // closed, and the poll runs in that box's own event loop.
    QTimer::singleShot(0, answer);
    QTest::mouseClick(&save, Qt::LeftButton);
    Settle();
    session.prompt = before;
    return text;
}

TEST(NumbersScreen, AnOrderLineOf255Times3AndAGroupedCostRefused) {
    screens::DemoScreen screen("numbers_order",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows});
    auto& session = screen.session;
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    screen.main->mnuPurchaseOrder_Click();
    auto* w = screen.Child<purchase_orders::frmPurchaseOrder>();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    w->BtnNew_Click();
    w->chkAuto.SetValue(0);
    Settle();
    // The two lowest positive barcodes give the two order lines, so the demo shop must hold at
    // least two items.
    sql::Recordset items = session.MainConnection->Execute(
        "select BARCODE from ITEMS where BARCODE > 0 order by BARCODE");
    ASSERT_FALSE(items.Eof());
    const std::string first = items.Text("BARCODE");
    items.MoveNext();
    ASSERT_FALSE(items.Eof());
    const std::string second = items.Text("BARCODE");
    sql::Recordset supplier =
        session.MainConnection->Execute("select SupplierName from Supplier order by SupplierID");
    ASSERT_TRUE(w->SupplierID.ChooseRowWhere("SupplierName", supplier.Text("SupplierName")));
    Settle();

    auto& g = w->GrdDetails;
    // Ctrl+A selects what the Cost cell holds so the typed cost replaces it, rather than being
    // added to it.
    auto line = [&](int row, const std::string& code, const char* cost) {
        fixtures::ClickCell(g, row, "BarCode");
        fixtures::TypeKeys(g, code);
        fixtures::PressKey(g, Qt::Key_Return);
        fixtures::DoubleClickCell(g, row, "Cost");
        QTest::keyClick(fixtures::FocusOr(g), Qt::Key_A, Qt::ControlModifier);
        fixtures::TypeKeys(g, cost);
        fixtures::PressKey(g, Qt::Key_Return);
        fixtures::DoubleClickCell(g, row, "Unit");
        fixtures::TypeKeys(g, "3");
        fixtures::PressKey(g, Qt::Key_Return);
    };
    line(0, first, "2.55");
    EXPECT_EQ(g.CellText(0, "Cost"), "2.55");
    // 2.55 × 3 units = 7.65.
    EXPECT_EQ(g.CellText(0, "Total"), "7.65");
    // UpdateTotal is called outright before NetGrid is read, so the total row reflects the new
    // line.
    w->UpdateTotal();
    Settle();
    EXPECT_EQ(w->NetGrid.CellText(0, "Total"), "7.65");
    SaveScreen("order_255_times_3.png");

    // The second line's grouped cost is entered at grid row 1, which the message calls "Row 2".
    line(1, second, "1,500.50");
    const std::string said = SaveAndReadTheBox(session, w->btnSave, "order_grouped_cost.png");
    EXPECT_EQ(said.rfind("Row 2, Cost: \"1,500.50\" is not a number this box can take.", 0), 0u)
        << said;
    // No PoMaster row with the window's order number means the refused save stored nothing.
    EXPECT_EQ(
        session.MainConnection
            ->Execute("select count(*) from PoMaster where PoNo=" +
                      std::to_string(static_cast<long long>(sql::LeadingNumber(w->PoNo.Text()))))
            .Field(0)
            .Text(),
        "0");
    screen.main.reset();
    Settle();
}

TEST(NumbersScreen, AReceivedLineOf255Times3AndAGroupedCostRefused) {
    screens::DemoScreen screen("numbers_grn", {goods_received::RegisterWindows});
    auto& session = screen.session;
    auto* w = screens::OpenNoteOnFirstOrder(screen);
    ASSERT_NE(w, nullptr);
    auto& g = w->GrdDetails;
    // Two lines are needed: one for the 2.55 cost and one for the grouped cost.
    ASSERT_GE(g.Rows(), 2);
    auto type = [&](int row, const char* col, const char* text) {
        fixtures::DoubleClickCell(g, row, col);
        QTest::keyClick(fixtures::FocusOr(g), Qt::Key_A, Qt::ControlModifier);
        fixtures::TypeKeys(g, text);
        fixtures::PressKey(g, Qt::Key_Return);
    };
    type(0, "Cost", "2.55");
    type(0, "Qty", "3");
    // Both Qty and AcceptQty are set to 3 before the line's Total is checked against 7.65.
    type(0, "AcceptQty", "3");
    EXPECT_EQ(g.CellText(0, "Cost"), "2.55");
    EXPECT_EQ(g.CellText(0, "Total"), "7.65");
    SaveScreen("grn_255_times_3.png");

    type(1, "Cost", "1,500.50");
    w->G.SetText("57");
    auto notes = [&] {
        return session.MainConnection->Execute("select count(*) from Purchase").Field(0).Text();
    };
    const std::string before = notes();
    const std::string said = SaveAndReadTheBox(session, w->btnSave, "grn_grouped_cost.png");
    // Here only the quoted cost and its wording are checked, not the start of the message.
    EXPECT_NE(said.find("\"1,500.50\" is not a number this box can take."), std::string::npos)
        << said;
    // The count of received notes is unchanged, so nothing was stored.
    EXPECT_EQ(notes(), before);
    screen.main.reset();
    Settle();
}

}  // namespace
