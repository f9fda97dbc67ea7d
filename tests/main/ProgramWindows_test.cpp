/*
 * Tests how frmMain opens ui::Window-based windows. Each window is built by a registry opener,
 * gets its Form_Load when first shown, and then takes the menu's numbered caption. LoadingWindow
 * records each load and can unload itself from within Form_Load, and one opener throws instead of
 * building. Frames are counted only after deferred deletes are flushed, because unloaded windows
 * go away through the event loop.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "MainTestSupport.h"
#include "app/main/OnScreen.h"
#include "core/SessionWindow.h"
#include "core/ui/Window.h"
#include "core/ui/WindowHost.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"

// The program's windows (ui::Window) load when first shown; the main window
// opens them through the registry like any other.
namespace {

// Shared by every LoadingWindow of a test: how many loads ran, and the OrderFormMode the last load
// saw.
struct Loads {
    int count = 0;
    int orderFormMode = -1;
};

class LoadingWindow : public core::SessionWindow {
  public:
    LoadingWindow(core::Session& s, Loads& loads, bool refuse)
        : core::SessionWindow(s), loads_(loads), refuse_(refuse) {}
    // Sets the designed caption, which the main window replaces afterwards. A refusing window
    // shows its own message and unloads during its load.
    void Form_Load() override {
        ++loads_.count;
        loads_.orderFormMode = Session().OrderFormMode;
        SetCaption("Purchase Order Information");  // the designed caption
        if (refuse_) {
            Prompt().Message("not for you");
            Unload();
        }
    }

  private:
    Loads& loads_;
    bool refuse_;
};

class ProgramWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.prompt = &prompt;
        // Each opener gives its window the fixture's Loads and says whether the window refuses.
        auto add = [this](const char* name, bool refuse) {
            registry.Register(name, [this, refuse](core::Session& s, ui::WindowHost&) -> QWidget* {
                return new LoadingWindow(s, loads, refuse);
            });
        };
        add("frmPurchaseOrder", false);
        add("frmItemManager", false);
        add("frmFloorSale", true);
        // An opener that throws, so the menu item's error path is taken.
        registry.Register("frmVouchers", [](core::Session&, ui::WindowHost&) -> QWidget* {
            throw std::runtime_error("Invalid object name 'Vouchers'.");
        });
        main = std::make_unique<core::frmMain>(session, registry);
        main->show();
    }
    // Counts the area's frames after flushing deferred deletes, so frames of unloaded windows no
    // longer count.
    int Frames() {
        maintest::FlushDeletes();
        return main->mdiArea()->subWindowList().size();
    }

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    core::WindowRegistry registry;
    Loads loads;
    fixtures::EndProgramRecorder ending;  // the main window closes in TearDown
    std::unique_ptr<core::frmMain> main;
};

// mnuPurchaseOrder hands over OrderFormMode 1 before the window loads. The caption set in
// Form_Load is then replaced by the numbered one.
TEST_F(ProgramWindowsTest, ANewWindowLoadsWithTheHandOverAndThenTakesTheMenusCaption) {
    main->mnuPurchaseOrder->trigger();
    EXPECT_EQ(loads.count, 1);
    EXPECT_EQ(loads.orderFormMode, 1);
    auto* w = dynamic_cast<LoadingWindow*>(main->FindChildWindow("Purchase Order Information 1"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Purchase Order Information 1");
}

// Unloading one of two order windows removes and deletes its frame and leaves the other window
// open.
TEST_F(ProgramWindowsTest, ANewWindowThatUnloadsIsGoneWithItsFrame) {
    main->mnuPurchaseOrder_Click();
    main->mnuPurchaseOrder_Click();
    ASSERT_EQ(Frames(), 2);
    QPointer<QWidget> first = main->FindChildWindow("Purchase Order Information 1");
    ASSERT_FALSE(first.isNull());
    static_cast<ui::Window*>(first.data())->Unload();  // its Close button
    EXPECT_EQ(Frames(), 1);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(main->FindChildWindow("Purchase Order Information 2"), nullptr);
}

// A window that unloads during Form_Load leaves no frame and no child. Its own message is the only
// box.
TEST_F(ProgramWindowsTest, AWindowWhoseLoadRefusesLeavesNothingBehind) {
    main->mnuPurchaseSaleFloor_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "not for you");
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(main->ChildWindows().isEmpty());
}

// After Unload the shared window is gone. The next click builds and loads a new one, and a further
// click only brings it forward.
TEST_F(ProgramWindowsTest, ASharedWindowUnloadedByItsCloseButtonLoadsAgainWhenShown) {
    main->mnuItemManager_Click();
    auto* w = dynamic_cast<ui::Window*>(main->SharedWindow("frmItemManager"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(loads.count, 1);
    QPointer<QWidget> unloaded(w);
    w->Unload();
    EXPECT_TRUE(main->ChildWindows().isEmpty());
    main->mnuItemManager_Click();
    EXPECT_EQ(loads.count, 2) << "the next showing runs its opening again";
    // On a new window: nothing of the unloaded one is kept.
    auto* again = dynamic_cast<ui::Window*>(main->SharedWindow("frmItemManager"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(main->ChildWindows().size(), 1);
    // Delivers the pending delete, so the QPointer sees the unloaded window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(unloaded.isNull());
    main->mnuItemManager_Click();
    EXPECT_EQ(loads.count, 2) << "an open window is only brought forward";
}

// The exception's text is shown with the critical icon, and a later menu item still opens its
// window.
TEST_F(ProgramWindowsTest, AnErrorWhileOpeningIsShownAndTheProgramGoesOn) {
    main->mnuPurchaseSummry->trigger();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Invalid object name 'Vouchers'.");
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Critical);
    main->mnuPurchaseOrder->trigger();
    EXPECT_EQ(main->ChildWindows().size(), 1);
}

}  // namespace
