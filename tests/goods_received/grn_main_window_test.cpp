// The goods-received window inside the main window: the four menu items, and
// the shortcuts that reach other windows by name.
#include <gtest/gtest.h>

#include "core/SessionWindow.h"
#include "fixtures/MainWindowTest.h"
#include "fixtures/Shop.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/frmPurchase.h"

namespace {

using goods_received::frmPurchase;

// A stand-in for a window another part of the program provides.
class Stub : public core::SessionWindow {
  public:
    using core::SessionWindow::SessionWindow;
};

// Registers the goods-received windows plus one Stub under each name the shortcuts open. Each
// Stub's object name is set to its registered name so the test can tell which window came up.
class GrnInMainWindowTest : public reftest::MainWindowTest {
  protected:
    void RegisterWindows(core::WindowRegistry& windows) override {
        goods_received::RegisterWindows(windows);
        for (const char* name : {"FrmBillReport", "frmPurchaseReportDetail", "TestPrint"})
            windows.Register(name, [name](core::Session& s, ui::WindowHost&) -> QWidget* {
                auto* w = new Stub(s);
                w->setObjectName(name);
                return w;
            });
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        // Supplier 7 is the one the goods-received window starts with.
        fixtures::Shop(*db).AddSupplier(7, "Zenith");
    }
};

TEST_F(GrnInMainWindowTest, EachMenuItemOpensAWindowOfItsKind) {
    struct Case {
        void (core::frmMain::*click)();
        int mode;
        const char* caption;
    };
    // The goods-received item is clicked twice, and each click opens a window of its own. The
    // checks below expect Open to list the windows in click order, with the captions exactly as
    // given, spaces included.
    const Case cases[] = {
        {&core::frmMain::mnuPurchaseGrn_Click, goods_received::kGoodsReceived,
         "Goods Receiving Note"},
        {&core::frmMain::mnuOpen_Click, goods_received::kOpeningStock, " Opening "},
        {&core::frmMain::mnuClosing_Click, goods_received::kClosingStock, " Closing "},
        {&core::frmMain::mnuTheft_Click, goods_received::kShortExcess, " Short Excess "},
        {&core::frmMain::mnuPurchaseGrn_Click, goods_received::kGoodsReceived,
         "Goods Receiving Note"},
    };
    for (const Case& c : cases) (main.get()->*c.click)();
    const auto windows = Open<frmPurchase>();
    ASSERT_EQ(windows.size(), std::size(cases));
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows[i]->DocumentType(), cases[i].mode);
        EXPECT_EQ(windows[i]->windowTitle().toStdString(), cases[i].caption);
        // In the top left corner of the window area.
        EXPECT_EQ(windows[i]->parentWidget()->pos(), QPoint(0, 0));
    }
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(GrnInMainWindowTest, ShortcutsShowTheOneSharedWindowOfTheirName) {
    main->mnuPurchaseGrn_Click();
    ASSERT_EQ(Open<frmPurchase>().size(), 1u);
    frmPurchase& w = *Open<frmPurchase>()[0];
    struct Case {
        std::function<void()> act;
        const char* name;
    };
    // Two different actions open the same report name.
    const Case cases[] = {
        {[&] { w.lblBillReport_DblClick(); }, "FrmBillReport"},
        {[&] { w.lblPurchase_DblClick(); }, "frmPurchaseReportDetail"},
        {[&] { w.btnReStockP_Click(); }, "frmPurchaseReportDetail"},
        {[&] { w.TotalItems_DblClick(); }, "TestPrint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        QWidget* shown = main->SharedWindow(c.name);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->objectName().toStdString(), c.name);
    }
    // Twice the same report: still one window.
    QWidget* first = main->SharedWindow("frmPurchaseReportDetail");
    w.lblPurchase_DblClick();
    EXPECT_EQ(main->SharedWindow("frmPurchaseReportDetail"), first);
    EXPECT_EQ(prompt.Count(), 0);
}

}  // namespace
