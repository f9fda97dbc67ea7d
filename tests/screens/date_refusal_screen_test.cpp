// A text typed into a date box that is no date, then Enter, Alt+S, Ctrl+F4
// or Tab: the program's own message box says so once, in every date box of
// every window that has one, and the typing stays in the box to be mended.
// The message box takes the keyboard from the date box while it is shown,
// as on the desktop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/wiring/Wiring.h"
#include "core/ui/Controls.h"
#include "core/ui/QtPrompt.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace date_refusal_screen {

using namespace screens;

// The program's message boxes, answered as they come: what each said.
class BoxWatcher {
  public:
    BoxWatcher() { Watch(); }
    ~BoxWatcher() { *alive_ = false; }
    std::vector<std::string> said;

  private:
    void Watch() {
        std::shared_ptr<bool> alive = alive_;
        QTimer::singleShot(0, [this, alive] {
            if (!*alive) return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    said.push_back(box->text().toStdString());
                    if (box->buttons().isEmpty())
                        box->accept();
                    else
                        box->buttons().front()->click();
                    break;
                }
            Watch();
        });
    }
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

struct Opened {
    const char* menuItem;  // the main menu's item, or null for a shared window
    const char* shared;    // a window opened through the host by name
};

TEST(DateRefusalScreen, ARefusedDateIsToldOnceInEveryDateBox) {
    DemoScreen screen("date_refusal", {core::wiring::RegisterEveryWindow});
    ActivateMain(*screen.main);
    const Opened windows[] = {
        {"mnuPurchaseOrder", nullptr},     {"mnuPurchaseGrn", nullptr},
        {"mnuPurchaseSaleFloor", nullptr}, {"mnuDepartmentWiseSale", nullptr},
        {"mnuItemReport", nullptr},        {"mnuCustomers", nullptr},
        {"mnuItemManager", nullptr},       {nullptr, "FrmBillReport"},
        {nullptr, "frmSupplier"},
    };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
                {"Alt+S", Qt::Key_S, Qt::AltModifier},
                {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier},
                {"Tab", Qt::Key_Tab, Qt::NoModifier}};
    ui::QtPrompt boxes;
    int checked = 0;
    for (const Opened& o : windows) {
        SCOPED_TRACE(o.menuItem ? o.menuItem : o.shared);
        if (o.menuItem)
            ChooseMenuItem(*screen.main, o.menuItem);
        else
            screen.main->ShowShared(o.shared);
        Settle();
        ui::Window* window = FocusWindow();
        ASSERT_NE(window, nullptr);
        QPointer<ui::Window> alive(window);
        for (ui::DateBox* box : window->findChildren<ui::DateBox*>()) {
            ShowPagesOf(*box);
            if (!box->isVisible() || !box->isEnabled()) continue;
            SCOPED_TRACE(box->objectName().toStdString());
            for (const auto& k : keys) {
                SCOPED_TRACE(k.name);
                ASSERT_TRUE(alive);
                ASSERT_TRUE(FocusOn(*box));
                Type("45/13/2026");
                screen.session.prompt = &boxes;
                BoxWatcher watcher;
                QTest::keyClick(KeyTarget(), k.key, k.mods);
                Settle();
                screen.session.prompt = &screen.prompt;
                std::string all;
                for (const std::string& t : watcher.said) all += "[" + t + "] ";
                ASSERT_EQ(watcher.said.size(), 1u) << all;
                EXPECT_NE(watcher.said.front().find("45/13/2026"), std::string::npos)
                    << watcher.said.front();
                // The typing stays, the keyboard in the box, to be mended.
                ASSERT_TRUE(box->Typed().has_value());
                EXPECT_EQ(box->Typed()->toStdString(), "45/13/2026");
                EXPECT_TRUE(FocusInside(*box)) << FocusName();
                Key(Qt::Key_Escape);  // the typing dropped
                EXPECT_FALSE(box->Typed().has_value());
                ++checked;
            }
        }
        screen.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
        if (alive) alive->Unload();
        Settle();
    }
    // Enough boxes were found to make the table mean something.
    EXPECT_GE(checked, 4 * 8);
    screen.main.reset();
    Settle();
}

}  // namespace date_refusal_screen
