// A window the clerk leaves and comes back to shows what was typed in it:
// coming back (the Window menu, Ctrl+Tab, a click on the window) never picks
// a list row into the boxes; a row is picked when the clerk makes it current.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/main/frmMain.h"
#include "core/WindowRegistry.h"
#include "core/ui/DataGrid.h"
#include "fixtures/MainWindowTest.h"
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
    static void Settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    QMdiSubWindow* FrameOf(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }

  public:
    // The three ways back to a window of the window area.
    void BackByWindowMenu(QWidget* w) {
        // The menu lists the windows in the order they were opened (two
        // code-table editors share a caption).
        main->mnuWindow_AboutToShow();
        const QList<QMdiSubWindow*> open = main->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        const qsizetype at = open.indexOf(FrameOf(w));
        ASSERT_GE(at, 0);
        ASSERT_LT(at, main->mnuWindow->actions().size());
        main->mnuWindow->actions().at(at)->trigger();
    }
    void BackByCtrlTab(QWidget* w) {
        // Ctrl+Tab in the window in front goes round the open windows.
        for (int i = 0; i < 4 && main->mdiArea()->activeSubWindow() != FrameOf(w); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
            Settle();
        }
    }
    void BackByClickOnTitle(QWidget* w) {
        QMdiSubWindow* frame = FrameOf(w);
        ASSERT_NE(frame, nullptr);
        // The title bar is above the window's own widget.
        const QPoint title(frame->width() / 2, frame->widget()->geometry().top() / 2);
        QTest::mouseClick(frame, Qt::LeftButton, {}, title);
    }
    void BackByClickOnABox(QWidget* w) {
        auto* editor = dynamic_cast<reference::frmOption*>(w);
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(&editor->IntCode, Qt::LeftButton);
    }
};

struct Way {
    const char* name;
    void (ComeBackTest::*back)(QWidget*);
};

const Way kWays[] = {{"Window menu", &ComeBackTest::BackByWindowMenu},
                     {"Ctrl+Tab", &ComeBackTest::BackByCtrlTab},
                     {"click on the title", &ComeBackTest::BackByClickOnTitle},
                     {"click on the code box", &ComeBackTest::BackByClickOnABox}};

// Purchase Configuration > SaleMan: a new name typed, another window brought
// forward and this one back, each way, the windows maximised and not: the
// boxes hold the typing, and Save stores it as a new row beside row 1.
TEST_F(ComeBackTest, TheCodeTableEditorKeepsTheTypingWhenTheClerkComesBack) {
    for (const bool maximised : {false, true})
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + (maximised ? ", maximised" : ""));
            Exec("delete from BARCODEUSER where Userid > 2");
            main->mnuSaleMan_Click();
            auto* editor =
                dynamic_cast<reference::frmOption*>(main->mdiArea()->activeSubWindow()->widget());
            ASSERT_NE(editor, nullptr);
            main->mnuCrBills_Click();
            QWidget* other = main->mdiArea()->activeSubWindow()->widget();
            ASSERT_NE(other, editor);
            if (maximised) FrameOf(editor)->showMaximized();
            BackByWindowMenu(editor);
            Settle();
            ASSERT_EQ(main->mdiArea()->activeSubWindow(), FrameOf(editor));
            ASSERT_EQ(editor->IntCode.Text(), "3");
            // The clerk types a new name, as the window opened offering code 3.
            QTest::mouseClick(&editor->txtDescription, Qt::LeftButton);
            QTest::keyClicks(&editor->txtDescription, "Bilal");
            for (int round = 0; round < 2; ++round) {
                BackByWindowMenu(other);
                Settle();
                ASSERT_EQ(main->mdiArea()->activeSubWindow(), FrameOf(other));
                (this->*way.back)(editor);
                Settle();
                ASSERT_EQ(main->mdiArea()->activeSubWindow(), FrameOf(editor));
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
            Settle();
        }
}

}  // namespace
