// The clerk types in a box or a grid cell of a child window of the main
// window, goes to another window and comes back (by the Window menu, Ctrl+Tab
// or a click on the title), the windows maximised or not: the keyboard is in
// the very box or cell it left, a cell's editor still open with its typing,
// so the next keys go on where the typing stopped, and Save stores what was
// typed where it was typed. One suite over the item, order, floor, voucher
// and code-table windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/main/frmMain.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/ui/DataCombo.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/GridOperator.h"
#include "fixtures/MainWindowTest.h"
#include "fixtures/Shop.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Waits.h"
#include "fixtures/WaysBack.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "reference/frmOption.h"

namespace {

using Strings = std::vector<std::string>;

class ComeBackTypingTest : public reftest::MainWindowTest {
  public:
    using reftest::MainWindowTest::main;
    using reftest::ShopTest::session;
    void RegisterWindows(core::WindowRegistry& windows) override {
        reference::RegisterWindows(windows);
        items::RegisterWindows(windows);
        purchase_orders::RegisterWindows(windows);
        floor_transfers::RegisterWindows(windows);
        customer_accounts::RegisterWindows(windows);
    }
    void TearDown() override { MainWindowTest::TearDown(); }
    void SetUp() override {
        MainWindowTest::SetUp();
        fixtures::Shop shop(*db);
        shop.AddGroceryShelf();
        for (const auto& [barcode, description] :
             {std::pair(1001LL, "Basmati Rice 5 kg"),
              std::pair(1002LL, "\u0686\u0627\u0648\u0644 Sella 2 kg")}) {
            shop.AddItem(fixtures::StockedItem(barcode, description, 986, 1100));
        }
        Exec("insert into BARCODEUSER (Userid, users) values (1, 'Asif')");
        shop.AddCustomer(101, "Karim Stores").AddCustomer(102, "\u0628\u0644\u0627\u0644 Traders");
        settings = std::make_unique<core::Settings>(
            core::Settings::Defaults((folder.Path() / "data").string()));
        session.settings = settings.get();
        session.LoggedUserName = "Manager";
        session.UserAdmin = 1;
        main->resize(1400, 900);
        QApplication::setActiveWindow(main.get());
        fixtures::SettleWindows();
    }

    fixtures::TempFolder folder;
    std::unique_ptr<core::Settings> settings;

    QWidget* Active() const {
        QMdiSubWindow* a = main->mdiArea()->activeSubWindow();
        return a ? a->widget() : nullptr;
    }

    static std::string FocusName() {
        QWidget* f = QApplication::focusWidget();
        if (!f) return "(none)";
        std::string name;
        for (QWidget* w = f; w && name.empty(); w = w->parentWidget())
            name = w->objectName().toStdString();
        return name + (f->objectName().isEmpty()
                           ? std::string(" [") + f->metaObject()->className() + "]"
                           : "");
    }
};

// One kind of window as the suite drives it: opens it (and the window the
// clerk goes to meanwhile), types the first part where the typing goes, the
// rest after coming back, and saves.
struct Kind {
    const char* name;
    // Opens the window, with the keyboard in the box or cell typed in, the
    // first part typed; returns the window.
    std::function<QWidget*(ComeBackTypingTest&)> start;
    const char* rest;  // typed after coming back
    // Presses Save (or what saves) as the clerk does.
    std::function<void(ComeBackTypingTest&, QWidget*)> save;
    const char* stored;  // a query of what was saved
    const char* expected;
};

// A line of item 1001 typed as the clerk types it, the keyboard left in its
// Unit cell with "1" typed.
void StartLine(ui::DataGrid& g) {
    fixtures::ClickCell(g, 0, "BarCode");
    fixtures::TypeKeys(g, "1001");
    fixtures::PressKey(g, Qt::Key_Return);
    fixtures::ClickCell(g, 0, "Unit");
    QTest::keyClick(fixtures::FocusOr(g), Qt::Key_A, Qt::ControlModifier);
    fixtures::TypeKeys(g, "1");
}

// The order window opened from the menu, New, supplier Acme, the line of
// StartLine begun; null when a step found nothing to take it.
purchase_orders::frmPurchaseOrder* NewOrderWithALine(ComeBackTypingTest& t) {
    t.main->mnuPurchaseOrder_Click();
    fixtures::SettleWindows();
    auto* w = dynamic_cast<purchase_orders::frmPurchaseOrder*>(t.Active());
    if (!w) return nullptr;
    QTest::mouseClick(&w->BtnNew, Qt::LeftButton);
    w->chkAuto.SetValue(0);
    if (!w->SupplierID.ChooseRowWhere("SupplierName", "Acme")) return nullptr;
    StartLine(w->GrdDetails);
    return w;
}

const Kind kKinds[] = {
    {"item window, the Description box",
     [](ComeBackTypingTest& t) -> QWidget* {
         t.main->mnuItemManager_Click();
         fixtures::SettleWindows();
         auto* w = dynamic_cast<items::frmItemManager*>(t.Active());
         if (!w) return nullptr;
         QTest::mouseClick(&w->btnNew, Qt::LeftButton);
         for (auto [combo, name] : {std::pair{&w->Names, "Asif"},
                                    {&w->DepartmentId, "Grocery"},
                                    {&w->CategoryId, "Rice"},
                                    {&w->SectionId, "Basmati"}})
             for (int r = 0; r < combo->Rows(); ++r)
                 if (combo->CellText(r, 1) == name) combo->ChooseRow(r);
         QTest::mouseClick(&w->Description, Qt::LeftButton);
         fixtures::TypeKeys(*w, "Brown Ri");
         return w;
     },
     "ce 1 kg",
     [](ComeBackTypingTest&, QWidget* w) {
         QTest::mouseClick(&static_cast<items::frmItemManager*>(w)->btnSave, Qt::LeftButton);
     },
     "select Description, DepartmentID from ITEMS where BARCODE not in (1001, 1002)",
     "Brown Rice 1 kg|1"},
    {"order window, a line's Unit cell",
     [](ComeBackTypingTest& t) -> QWidget* { return NewOrderWithALine(t); }, "5",
     [](ComeBackTypingTest&, QWidget* w) {
         QTest::mouseClick(&static_cast<purchase_orders::frmPurchaseOrder*>(w)->btnSave,
                           Qt::LeftButton);
     },
     "select PoNo, BarCode, Unit from PODetail where Types=1", "4000001|1001|15"},
    {"order window, the Remarks box",
     [](ComeBackTypingTest& t) -> QWidget* {
         auto* w = NewOrderWithALine(t);
         if (!w) return nullptr;
         fixtures::PressKey(w->GrdDetails, Qt::Key_Return);
         QTest::mouseClick(&w->Remarks, Qt::LeftButton);
         fixtures::TypeKeys(*w, "deliver");
         return w;
     },
     " soon",
     [](ComeBackTypingTest&, QWidget* w) {
         QTest::mouseClick(&static_cast<purchase_orders::frmPurchaseOrder*>(w)->btnSave,
                           Qt::LeftButton);
     },
     "select PoNo, Remarks from PoMaster where Types=1", "4000001|deliver soon"},
    {"voucher window, a row's Narration cell",
     [](ComeBackTypingTest& t) -> QWidget* {
         t.main->mnuPurchaseSummry_Click();
         fixtures::SettleWindows();
         auto* w = dynamic_cast<customer_accounts::frmVouchers*>(t.Active());
         if (!w) return nullptr;
         fixtures::ClickCell(w->Grd, 0, "DD");
         for (const char* cell : {"5", "6", "2011"}) {
             fixtures::TypeKeys(w->Grd, cell);
             fixtures::PressKey(w->Grd, Qt::Key_Return);
         }
         fixtures::TypeKeys(w->Grd, "Te");
         return w;
     },
     "a",
     [](ComeBackTypingTest&, QWidget* window) {
         auto* w = static_cast<customer_accounts::frmVouchers*>(window);
         fixtures::PressKey(w->Grd, Qt::Key_Return);
         for (const char* cell : {"101", "102", "30"}) {
             fixtures::TypeKeys(w->Grd, cell);
             fixtures::PressKey(w->Grd, Qt::Key_Return);
         }
         QTest::mouseClick(&w->btnOK, Qt::LeftButton);
     },
     "select Narration, DR, CR, Amount from Vouchers", "Tea|101|102|30"},
    {"floor window, a line's Unit cell",
     [](ComeBackTypingTest& t) -> QWidget* {
         t.main->mnuPurchaseSaleFloor_Click();
         fixtures::SettleWindows();
         auto* w = dynamic_cast<floor_transfers::frmFloorSale*>(t.Active());
         if (!w) return nullptr;
         QTest::mouseClick(&w->BtnNew, Qt::LeftButton);
         if (!w->SupplierId.ChooseRowWhere("SupplierName", "Acme")) return nullptr;
         StartLine(w->GrdDetails);
         return w;
     },
     "5",
     [](ComeBackTypingTest&, QWidget* w) {
         QTest::mouseClick(&static_cast<floor_transfers::frmFloorSale*>(w)->btnSave,
                           Qt::LeftButton);
     },
     "select PoNo, BarCode, Unit from PODetail where Types=5", "4000001|1001|15"},
    {"code table, the description box",
     [](ComeBackTypingTest& t) -> QWidget* {
         t.main->mnuCurrency_Click();  // not the code table: opened first, left behind
         fixtures::SettleWindows();
         t.main->mnuSaleMan_Click();
         fixtures::SettleWindows();
         auto* w = dynamic_cast<reference::frmOption*>(t.Active());
         if (!w) return nullptr;
         QTest::mouseClick(&w->txtDescription, Qt::LeftButton);
         fixtures::TypeKeys(*w, "No");
         return w;
     },
     "or",
     [](ComeBackTypingTest&, QWidget* w) {
         QTest::mouseClick(&static_cast<reference::frmOption*>(w)->cmdSave, Qt::LeftButton);
     },
     "select users from BARCODEUSER where Userid=2", "Noor"},
};

TEST_F(ComeBackTypingTest, TheTypingGoesOnWhereItWasAfterComingBack) {
    for (const Kind& k : kKinds)
        for (const bool maximised : {false, true})
            for (const char* way : {"Window menu", "Ctrl+Tab", "click on the title"}) {
                SCOPED_TRACE(std::string(k.name) + ", " + way + (maximised ? ", maximised" : ""));
                TearDown();
                SetUp();
                // The window the clerk goes to: a code table of its own.
                main->mnuStatus_Click();
                fixtures::SettleWindows();
                QWidget* other = Active();
                ASSERT_NE(other, nullptr);
                if (maximised) fixtures::FrameOf(other)->showMaximized();
                QWidget* w = k.start(*this);
                ASSERT_NE(w, nullptr);
                if (maximised)
                    fixtures::FrameOf(w)->showMaximized();
                else
                    fixtures::FrameOf(w)->showNormal();
                fixtures::SettleWindows();
                QWidget* typing = QApplication::focusWidget();
                ASSERT_NE(typing, nullptr);
                ASSERT_TRUE(w->isAncestorOf(typing));
                // A box or a cell's editor: what takes typed text.
                ASSERT_NE(qobject_cast<QLineEdit*>(typing), nullptr) << FocusName();
                // Away to the other window, by the Window menu, its box
                // clicked.
                fixtures::BackByWindowMenu(*main, other);
                fixtures::SettleWindows();
                ASSERT_EQ(Active(), other);
                if (auto* box = other->findChild<QWidget*>("txtDescription"))
                    QTest::mouseClick(box, Qt::LeftButton);
                fixtures::SettleWindows();
                // Back.
                for (const fixtures::WayBack& back : fixtures::WaysBack(*w))
                    if (back.name == way) back.go(*main, w);
                fixtures::SettleWindows();
                ASSERT_EQ(Active(), w);
                EXPECT_EQ(QApplication::focusWidget(), typing) << FocusName();
                fixtures::TypeKeys(*w, k.rest);
                prompt.Clear();
                k.save(*this, w);
                fixtures::SettleWindows();
                EXPECT_EQ(One(k.stored), k.expected)
                    << (prompt.Count() > 0 ? prompt.Last().text : std::string("no message"))
                    << " focus " << FocusName();
            }
}

}  // namespace
