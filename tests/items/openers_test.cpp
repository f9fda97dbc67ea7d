// The item window opened from the main window's menu, and the editors its
// lookup combos open.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "app/main/frmMain.h"
#include "core/WindowRegistry.h"
#include "core/ui/Keys.h"
#include "fixtures/MainWindowTest.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "reference/FrmDepartment.h"
#include "reference/LookupKeys.h"
#include "reference/frmCategory.h"
#include "reference/frmSections.h"
#include "reference/frmUser.h"

namespace {

// Fixture over the main-window harness that registers both the reference editors and the item
// window, so the lookup combos and the dot label have editors to open; SetUp adds one department
// named Grocery to the fixture's data.
class ItemOpenersTest : public reftest::MainWindowTest {
  protected:
    void RegisterWindows(core::WindowRegistry& windows) override {
        reference::RegisterWindows(windows);
        items::RegisterWindows(windows);
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        // The menu test below counts two rows in the DepartmentId combo once this department is
        // added.
        fixtures::Shop(*db).AddNamedDepartments({"Grocery"});
    }
};

TEST_F(ItemOpenersTest, TheMenuShowsOneSharedItemWindow) {
    // The second click must reuse the shared window rather than open another, so Open finds
    // exactly one frmItemManager.
    main->mnuItemManager_Click();
    main->mnuItemManager_Click();
    auto windows = Open<items::frmItemManager>();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0]->IsLoaded());
    EXPECT_EQ(windows[0]->DepartmentId.Rows(), 2);
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(ItemOpenersTest, F2OpensTheEditorsOfTheLookupCombosAndF3RefillsThem) {
    main->mnuItemManager_Click();
    auto* w = Open<items::frmItemManager>().at(0);
    // The key variable is set again before every call, so a handler that alters the key it is
    // given cannot carry that change into the next call.
    int key = ui::kKeyF2;
    w->DepartmentId_KeyStroke(key, 0);
    key = ui::kKeyF2;
    w->CategoryId_KeyStroke(key, 0);
    key = ui::kKeyF2;
    w->SectionId_KeyStroke(key, 0);
    EXPECT_EQ(Open<reference::FrmDepartment>().size(), 1u);
    EXPECT_EQ(Open<reference::frmCategory>().size(), 1u);
    EXPECT_EQ(Open<reference::frmSections>().size(), 1u);
    // Dairy is added after the combo was filled, so only the F3 refill can take its row count from
    // 2 to 3.
    fixtures::Shop(*db).AddDepartment({.id = 2, .name = "Dairy", .types = std::nullopt});
    key = ui::kKeyF3;
    w->DepartmentId_KeyStroke(key, 0);
    EXPECT_EQ(w->DepartmentId.Rows(), 3);
}

TEST_F(ItemOpenersTest, TheDotLabelOpensTheUserEditorForAdministratorsOnly) {
    session.UserAdmin = 1;
    main->mnuItemManager_Click();
    auto* w = Open<items::frmItemManager>().at(0);

    // Administrator rights are checked at the double-click, not when the window opened: the same
    // window first refuses with one prompt and no frmUser, then opens the editor once UserAdmin is
    // 1 again.
    session.UserAdmin = 0;
    w->lblPassword_DblClick();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("administrator"), std::string::npos);
    EXPECT_EQ(main->SharedWindow("frmUser"), nullptr);

    session.UserAdmin = 1;
    w->lblPassword_DblClick();
    EXPECT_NE(dynamic_cast<reference::frmUser*>(main->SharedWindow("frmUser")), nullptr);
}

// The item window's typed boxes are asked about before the program ends:
// No keeps the program running and the boxes as typed.
TEST_F(ItemOpenersTest, ClosingTheProgramKeepsTheTypedItemOnNo) {
    main->mnuItemManager_Click();
    QPointer<items::frmItemManager> w = Open<items::frmItemManager>().at(0);
    w->btnNew.Press();
    w->Description.SetText("Basmati rice 5kg");
    // Both ways of ending the program, the main window's close box and the Exit menu item, must
    // ask the same single question. Answering No keeps the main window visible, the item window
    // loaded and the typed description intact.
    for (const char* way : {"close box", "Exit"}) {
        SCOPED_TRACE(way);
        prompt.Clear();
        // The scripted prompt answers No to the one question expected in each pass.
        prompt.answers = {ui::Answer::No};
        if (std::string(way) == "Exit")
            main->mnuExit->trigger();
        else
            main->close();
        // Lets the queued close and its question run before anything is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text,
                  "The item's boxes hold changes that are not saved. Close the window and lose "
                  "them?");
        EXPECT_FALSE(ending.Ended());
        EXPECT_TRUE(main->isVisible());
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_EQ(w->Description.Text(), "Basmati rice 5kg");
    }
}

// A program built without the user editor says so instead of opening nothing.
class ItemWindowWithoutUserEditor : public reftest::MainWindowTest {
  protected:
    // Only the item window is registered, so no frmUser can be opened in this program.
    void RegisterWindows(core::WindowRegistry& windows) override {
        items::RegisterWindows(windows);
    }
};

TEST_F(ItemWindowWithoutUserEditor, TheDotLabelSaysTheEditorIsNotAvailable) {
    session.UserAdmin = 1;
    main->mnuItemManager_Click();
    auto* w = dynamic_cast<items::frmItemManager*>(main->SharedWindow("frmItemManager"));
    ASSERT_NE(w, nullptr);
    // Even for an administrator, the double-click gives one "not available" prompt and leaves
    // SharedWindow("frmUser") null.
    w->lblPassword_DblClick();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("not available"), std::string::npos);
    EXPECT_EQ(main->SharedWindow("frmUser"), nullptr);
}

}  // namespace
