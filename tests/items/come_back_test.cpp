// The item window the clerk leaves and comes back to keeps what was typed in
// it: coming back never loads a row of its item list into the boxes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <string>
#include <tuple>

#include "app/main/frmMain.h"
#include "core/WindowRegistry.h"
#include "core/ui/DataCombo.h"
#include "core/ui/Keys.h"
#include "fixtures/MainWindowTest.h"
#include "fixtures/Shop.h"
#include "fixtures/WaysBack.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "reference/LookupKeys.h"

namespace {

class ItemComeBackTest : public reftest::MainWindowTest {
  protected:
    void RegisterWindows(core::WindowRegistry& windows) override {
        reference::RegisterWindows(windows);
        items::RegisterWindows(windows);
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        fixtures::Shop shop(*db);
        for (const auto& [id, name] : {std::tuple(1, "Grocery"), std::tuple(4, "Dairy")}) {
            fixtures::DepartmentRow d;
            d.id = id;
            d.name = name;
            d.types = 1;
            d.status = 1;
            d.branch = 1;
            d.margin = 10;
            d.discount = 0;
            shop.AddDepartment(d);
        }
        shop.AddCategory(1, "Rice", 1).AddSection(1, 1, 1, "Basmati");
        for (const auto& [barcode, description] :
             {std::tuple(1001, "Basmati Rice 5 kg"),
              std::tuple(1002, "\u0686\u0627\u0648\u0644 Sella 2 kg")}) {
            shop.AddItem(fixtures::StockedItem(barcode, description, 1416, 1600));
        }
        Exec("insert into BARCODEUSER (Userid, users) values (1, 'Asif')");
        session.LoggedUserName = "Manager";
        main->resize(1200, 860);
        QApplication::setActiveWindow(main.get());
    }
    static void Choose(ui::DataCombo& combo, const std::string& name) {
        for (int r = 0; r < combo.Rows(); ++r)
            if (combo.CellText(r, 1) == name) {
                combo.ChooseRow(r);
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }
};

// The item list shown (F5), New, a new item typed, a click on the list
// below its rows; another window brought
// forward and this one back, each way, the windows maximised and not: the
// boxes hold the typing and Save stores it as a new item, item 1001 as it
// was.
TEST_F(ItemComeBackTest, TheItemWindowKeepsTheTypingWhenTheClerkComesBack) {
    main->mnuItemManager_Click();
    ASSERT_EQ(Open<items::frmItemManager>().size(), 1u);
    items::frmItemManager* w = Open<items::frmItemManager>().front();
    main->mnuSaleMan_Click();
    QWidget* other = main->mdiArea()->activeSubWindow()->widget();
    ASSERT_NE(other, w);
    const std::string item1001 =
        One("select Description, COST, Price, DepartmentID from ITEMS where BARCODE=1001");
    int n = 0;
    for (const bool maximised : {false, true})
        for (const fixtures::WayBack& way : fixtures::WaysBack(w->UAN)) {
            SCOPED_TRACE(way.name + (maximised ? ", maximised" : ""));
            fixtures::BackByWindowMenu(*main, w);
            fixtures::SettleWindows();
            if (maximised)
                fixtures::FrameOf(w)->showMaximized();
            else
                fixtures::FrameOf(w)->showNormal();
            // F5 in the department box lists the items; New; the new item.
            int f5 = ui::kKeyF5;
            w->DepartmentId_KeyStroke(f5, 0);
            fixtures::SettleWindows();
            ASSERT_EQ(w->ItemGrid.Rows(), 2 + n) << One("select count(*) from ItemView");
            QTest::mouseClick(&w->btnNew, Qt::LeftButton);
            const std::string typed = "Brown Rice " + std::to_string(++n) + " kg";
            Choose(w->Names, "Asif");
            QTest::mouseClick(&w->Description, Qt::LeftButton);
            QTest::keyClicks(&w->Description, QString::fromStdString(typed));
            Choose(w->DepartmentId, "Grocery");
            Choose(w->CategoryId, "Rice");
            Choose(w->SectionId, "Basmati");
            // A click on the list below its last row chooses no row, and
            // leaves the keyboard in the list.
            ASSERT_TRUE(w->ItemGrid.isVisible());
            QTest::mouseClick(w->ItemGrid.viewport(), Qt::LeftButton, {},
                              QPoint(5, w->ItemGrid.viewport()->height() - 3));
            ASSERT_TRUE(w->ItemGrid.hasFocus());
            ASSERT_EQ(w->Description.Text(), typed);
            for (int round = 0; round < 2; ++round) {
                fixtures::BackByWindowMenu(*main, other);
                fixtures::SettleWindows();
                ASSERT_EQ(main->mdiArea()->activeSubWindow(), fixtures::FrameOf(other));
                way.go(*main, w);
                fixtures::SettleWindows();
                ASSERT_EQ(main->mdiArea()->activeSubWindow(), fixtures::FrameOf(w));
                EXPECT_EQ(w->Description.Text(), typed);
                EXPECT_EQ(w->BarCode.Text(), "");
                EXPECT_EQ(w->ItemGrid.Col(), -1) << "no list row became current";
            }
            prompt.Clear();
            QTest::mouseClick(&w->btnSave, Qt::LeftButton);
            EXPECT_EQ(One("select count(*) from ITEMS where Description='" + typed + "'"), "1");
            EXPECT_EQ(
                One("select Description, COST, Price, DepartmentID from ITEMS where BARCODE=1001"),
                item1001);
        }
}

}  // namespace
