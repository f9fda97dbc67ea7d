// The goods-received window on the demo shop as the operator sees it after
// loading a demo order; with BACKOFFICE_SCREENSHOTS set, written there as a
// picture (run under a real display server, such as xvfb-run with
// QT_QPA_PLATFORM=xcb, to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "core/Connections.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/main/frmMain.h"
#include "core/sql/DataSources.h"
#include "core/startup/DemoShop.h"
#include "core/ui/Keys.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(GrnScreen, ADemoOrderLoadedIntoAGoodsReceivingNote) {
    fixtures::TempFolder folder("grn_screen");
    core::Settings settings = core::Settings::Defaults(folder.File("data"));
    core::startup::DemoOptions o;
    o.adminPassword = "screen-1";
    o.items = 60;
    core::startup::CreateDemoShop(settings, o);

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    fixtures::EndProgramRecorder ending;
    session.prompt = &prompt;
    session.settings = &settings;
    settings.ApplyTo(session);
    session.MainConnection =
        sql::DataSources(settings.DataSourceConfig()).Make(core::MainProperties(session));
    session.MainConnection->Open();
    session.MainConnectionString = session.MainConnection->ConnectionString();
    session.LoggedUserName = "Administrator";
    session.UserAdmin = 1;

    core::WindowRegistry registry;
    goods_received::RegisterWindows(registry);
    auto main = std::make_unique<core::frmMain>(session, registry);
    main->resize(1280, 800);
    main->show();
    Settle();
    main->mnuPurchaseGrn_Click();
    goods_received::frmPurchase* w = nullptr;
    for (QWidget* x : main->ChildWindows())
        if (auto* g = dynamic_cast<goods_received::frmPurchase*>(x)) w = g;
    ASSERT_NE(w, nullptr);
    Settle();

    // The orders still to be received, then the first demo order.
    w->btnUnPostPo_Click();
    ASSERT_GT(w->PoNo.Rows(), 0);
    sql::Recordset head = session.MainConnection->Execute(
        "select m.PoNo, s.SupplierName, (select count(*) from PODetail d where d.PoNo = m.PoNo "
        "and d.Types = 1) as Lines from PoMaster m join Supplier s on s.SupplierID = "
        "m.SupplierID where m.Types = 1 order by m.PoNo");
    ASSERT_FALSE(head.Eof());
    const std::string poNo = head.Text("PoNo");
    ASSERT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", head.Text("SupplierName")));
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

    // Every control of the header and the panel inside the window and wide
    // enough for its text.
    for (QWidget* c : std::initializer_list<QWidget*>{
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
