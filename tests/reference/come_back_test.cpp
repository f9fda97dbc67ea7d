// A window the clerk leaves and comes back to shows what was typed in it:
// coming back (the Window menu, Ctrl+Tab, a click on the window's title or
// on a box) never picks a list row into the boxes; a row is picked when the
// clerk makes it current.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <string>
#include <vector>

#include "app/main/frmMain.h"
#include "core/WindowRegistry.h"
#include "core/ui/DataGrid.h"
#include "fixtures/MainWindowTest.h"
#include "fixtures/WaysBack.h"
#include "reference/LookupKeys.h"
#include "reference/frmOption.h"

namespace {

class ComeBackTest : public reftest::MainWindowTest {
  protected:
    void RegisterWindows(core::WindowRegistry& windows) override {
        reference::RegisterWindows(windows);
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        main->resize(1000, 760);
        QApplication::setActiveWindow(main.get());
        Exec("insert into BARCODEUSER values (1, 'Asif'), (2, N'\u0639\u0644\u064a')");
        Exec("insert into CrUsers (Departmentid, DepartmentName) values (1, 'Walk In')");
    }
};

// Purchase Configuration > SaleMan: a new name typed, another window brought
// forward and this one back, each way, the windows maximised and not: the
// boxes hold the typing, and Save stores it as a new row beside row 1.
TEST_F(ComeBackTest, TheCodeTableEditorKeepsTheTypingWhenTheClerkComesBack) {
    for (const bool maximised : {false, true})
        for (int way = 0; way < 4; ++way) {
            Exec("delete from BARCODEUSER where Userid > 2");
            main->mnuSaleMan_Click();
            auto* editor =
                dynamic_cast<reference::frmOption*>(main->mdiArea()->activeSubWindow()->widget());
            ASSERT_NE(editor, nullptr);
            const fixtures::WayBack back = fixtures::WaysBack(editor->IntCode).at(way);
            SCOPED_TRACE(back.name + (maximised ? ", maximised" : ""));
            main->mnuCrBills_Click();
            QWidget* other = main->mdiArea()->activeSubWindow()->widget();
            ASSERT_NE(other, editor);
            if (maximised) fixtures::FrameOf(editor)->showMaximized();
            fixtures::BackByWindowMenu(*main, editor);
            fixtures::SettleWindows();
            ASSERT_EQ(main->mdiArea()->activeSubWindow(), fixtures::FrameOf(editor));
            ASSERT_EQ(editor->IntCode.Text(), "3");
            // The clerk types a new name, as the window opened offering code 3.
            QTest::mouseClick(&editor->txtDescription, Qt::LeftButton);
            QTest::keyClicks(&editor->txtDescription, "Bilal");
            for (int round = 0; round < 2; ++round) {
                fixtures::BackByWindowMenu(*main, other);
                fixtures::SettleWindows();
                ASSERT_EQ(main->mdiArea()->activeSubWindow(), fixtures::FrameOf(other));
                back.go(*main, editor);
                fixtures::SettleWindows();
                ASSERT_EQ(main->mdiArea()->activeSubWindow(), fixtures::FrameOf(editor));
                EXPECT_EQ(editor->IntCode.Text(), "3");
                EXPECT_EQ(editor->txtDescription.Text(), "Bilal");
                EXPECT_EQ(editor->grid.Col(), -1) << "no list row became current";
            }
            QTest::keyClick(&editor->txtDescription, Qt::Key_Return);
            EXPECT_EQ(Rows("select Userid, users from BARCODEUSER order by Userid"),
                      (std::vector<std::string>{"1|Asif", "2|\u0639\u0644\u064a", "3|Bilal"}));
            // A row the clerk makes current is still picked: a click on the
            // first row, the arrow key to the second.
            editor->grid.scrollToTop();
            const QRect first = editor->grid.visualRect(editor->grid.model()->index(0, 1));
            QTest::mouseClick(editor->grid.viewport(), Qt::LeftButton, {}, first.center());
            EXPECT_EQ(editor->IntCode.Text(), "1");
            EXPECT_EQ(editor->txtDescription.Text(), "Asif");
            QTest::keyClick(&editor->grid, Qt::Key_Down);
            EXPECT_EQ(editor->IntCode.Text(), "2");
            EXPECT_EQ(editor->txtDescription.Text(), "\u0639\u0644\u064a");
            for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) sub->close();
            fixtures::SettleWindows();
        }
}

}  // namespace
