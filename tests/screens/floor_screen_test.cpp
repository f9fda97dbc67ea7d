// The floor window on the demo shop as the operator sees it after choosing
// the supplier of a demo order for a sale to floor and entering its first
// lines; with BACKOFFICE_SCREENSHOTS set, written there as a picture (run
// under a real display server, such as xvfb-run with QT_QPA_PLATFORM=xcb, to
// look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>

#include "core/ui/Keys.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "screens/DemoScreen.h"

namespace {

using screens::Settle;

TEST(FloorScreen, ASaleToFloorWithDemoLines) {
    screens::DemoScreen screen("floor_screen", {floor_transfers::RegisterWindows});
    auto& session = screen.session;
    auto& prompt = screen.prompt;
    auto& main = screen.main;
    main->mnuPurchaseSaleFloor_Click();
    auto* w = screen.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Sale To Floor 1");
    EXPECT_EQ(w->DocType(), rules::floor::kSaleToFloor);
    w->BtnNew_Click();
    Settle();

    // The supplier of the first demo order and that order's lines.
    sql::Recordset head = session.MainConnection->Execute(
        "select m.PoNo, s.SupplierName from PoMaster m join Supplier s on s.SupplierID = "
        "m.SupplierID where m.Types = 1 order by m.PoNo");
    ASSERT_FALSE(head.Eof());
    ASSERT_TRUE(w->SupplierId.ChooseRowWhere("SupplierName", head.Text("SupplierName")));
    EXPECT_FALSE(w->PoNo.Text().empty());
    sql::Recordset lines = session.MainConnection->Execute(
        "select BarCode, Ctn, Unit from PODetail where Types = 1 and PoNo = " + head.Text("PoNo") +
        " order by R");
    w->Remarks.SetText("Morning shelf fill");

    auto& g = w->GrdDetails;
    auto enter = [&] {
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
    };
    int row = 0;
    for (; !lines.Eof() && row < 6; lines.MoveNext(), ++row) {
        // Barcode, Enter (to Unit), units, Enter (to BarQty), Enter (next line).
        ASSERT_EQ(g.Row(), row);
        g.SetCurrentCell(row, g.ColumnAt("BarCode"));
        g.SetText("BarCode", lines.Text("BarCode"));
        enter();
        ASSERT_EQ(g.ColumnName(g.Col()), "Unit");
        g.EditCell(row, g.ColumnAt("Ctn"), sql::FormatNumber(lines.Number("Ctn")));
        g.EditCell(row, g.ColumnAt("Unit"), sql::FormatNumber(lines.Number("Unit") + 1));
        g.SetCurrentCell(row, g.ColumnAt("Unit"));
        enter();
        ASSERT_EQ(g.ColumnName(g.Col()), "BarQty");
        enter();
        EXPECT_EQ(g.Row(), row + 1);
    }
    EXPECT_GE(row, 2);
    w->UpdateTotal();
    w->Timer1_Timer();
    Settle();
    EXPECT_EQ(prompt.Count(), 0);

    // The window within the main window's area, with no scrolling.
    const QRect inMain(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(main->rect().contains(inMain));
    // Every control of the header and the entry page inside the window and
    // wide enough for its text.
    for (QWidget* c : std::initializer_list<QWidget*>{
             &w->btnDelete, &w->btnClose,    &w->BtnNew,     &w->BtnPrint,   &w->btnSave,
             &w->cmdCheck,  &w->lblSupplier, &w->SupplierId, &w->lblPo,      &w->PoNo,
             &w->lblDate,   &w->PoDate,      &w->btnBarCoe,  &w->chkAll,     &w->ChkP,
             &w->ChkPu,     &w->Ch5,         &w->GrdDetails, &w->lblRemarks, &w->Remarks,
             &w->lblLess,   &w->Discount,    &w->lblBook,    &w->G,          &w->lblSearch,
             &w->SearchH,   &w->SearchV,     &w->lblChange,  &w->dbChange,   &w->lblPriceList,
             &w->PriceList, &w->lblUser}) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_GE(c->width(), c->minimumSizeHint().width());
        if (auto* l = qobject_cast<QLabel*>(c)) {
            EXPECT_GE(c->width(), l->fontMetrics().horizontalAdvance(l->text()));
        }
    }
    const QString folderName = qEnvironmentVariable("BACKOFFICE_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(main->grab().save(QDir(folderName).filePath("floor_sale_demo.png")));
    }
    // The tool pages: the department loader's button beside its list, the
    // "New Items" box beside the word box.
    struct Page {
        int tab;
        QWidget* control;
        const char* file;
    };
    for (const Page& p :
         {Page{5, &w->d, "floor_sale_stock.png"}, Page{4, &w->NewCodes, "floor_edit_rows.png"}}) {
        SCOPED_TRACE(p.file);
        w->PurchaseTab.SetTab(p.tab);
        Settle();
        EXPECT_TRUE(p.control->isVisible());
        const QRect r(p.control->mapTo(w, QPoint(0, 0)), p.control->size());
        EXPECT_TRUE(w->rect().contains(r));
        EXPECT_GE(p.control->width(), p.control->minimumSizeHint().width());
        if (!folderName.isEmpty()) {
            EXPECT_TRUE(main->grab().save(QDir(folderName).filePath(p.file)));
        }
    }
    main.reset();
    Settle();
}

}  // namespace
