// The buttons of every window as a keyboard-only clerk presses them: Enter
// on the focused button presses it (as Space does), while Enter in a box
// beside it walks on and presses none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/schematool/TableLists.h"
#include "app/setup/frmSetting.h"
#include "app/startup/frmBackup.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

// Every window of the program, the set-up, table and backup windows too.
struct ButtonShop : EveryWindowScreen {
    explicit ButtonShop(const std::string& name) : EveryWindowScreen(name, Reports::Yes) {
        core::setup::RegisterSettingWindow(registry);
        core::schematool::RegisterTableLists(registry);
        core::startup::RegisterBackupWindow(registry);
    }
};

// While it lives, every button of a window counts its presses in place of
// its work.
class CountedButtons {
  public:
    explicit CountedButtons(QWidget& window) {
        for (ui::CommandButton* b : window.findChildren<ui::CommandButton*>()) {
            own_.emplace_back(b, b->Click);
            b->Click = [this, b] { ++presses_[b]; };
        }
    }
    ~CountedButtons() {
        for (auto& [b, click] : own_)
            if (b) b->Click = click;
    }
    std::vector<ui::CommandButton*> Buttons() const {
        std::vector<ui::CommandButton*> out;
        for (const auto& [b, click] : own_)
            if (b) out.push_back(b.data());
        return out;
    }
    int Presses(ui::CommandButton* b) const {
        auto it = presses_.find(b);
        return it == presses_.end() ? 0 : it->second;
    }
    int AllPresses() const {
        int n = 0;
        for (const auto& [b, count] : presses_) n += count;
        return n;
    }

  private:
    std::vector<std::pair<QPointer<ui::CommandButton>, std::function<void()>>> own_;
    std::map<ui::CommandButton*, int> presses_;
};

// The box the keyboard stands on just before the button in the tab order,
// when it is a box that Enter walks on from; null otherwise.
QWidget* BoxBefore(QWidget& window, QWidget& button) {
    for (QWidget* w = button.previousInFocusChain(); w && w != &button;
         w = w->previousInFocusChain()) {
        if (!window.isAncestorOf(w)) return nullptr;
        if (w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&window) ||
            !w->isEnabled())
            continue;
        const bool box =
            (qobject_cast<ui::TextBox*>(w) && !qobject_cast<ui::TextBox*>(w)->isReadOnly()) ||
            qobject_cast<ui::DateBox*>(w) || qobject_cast<ui::DataCombo*>(w);
        return box ? w : nullptr;
    }
    return nullptr;
}

// Enter on each button of the window that the keyboard can reach presses
// it once, and no other; Enter in the box before it presses none and moves
// the keyboard on. Adds "window.button" to `pressed` for each button pressed
// and "window.box" to `walked` for each box walked from.
void EnterOnEveryButton(const std::string& name, QWidget& window, std::set<std::string>& pressed,
                        std::set<std::string>& walked) {
    const QPointer<QWidget> alive(&window);
    CountedButtons counted(window);
    for (ui::CommandButton* b : counted.Buttons()) {
        if (!alive) return;
        const std::string button = name + "." + b->objectName().toStdString();
        SCOPED_TRACE(button);
        if (!FocusOn(*b)) continue;
        for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
            const int before = counted.AllPresses();
            const int own = counted.Presses(b);
            Key(enter);
            ASSERT_TRUE(alive) << "Enter closed the window";
            EXPECT_EQ(counted.Presses(b), own + 1) << "Enter did not press the focused button";
            EXPECT_EQ(counted.AllPresses(), before + 1) << "Enter pressed another button too";
            if (counted.Presses(b) == own + 1) pressed.insert(button);
            if (!FocusOn(*b)) break;
        }
        if (QWidget* box = BoxBefore(window, *b); box && FocusOn(*box)) {
            SCOPED_TRACE("Enter in " + box->objectName().toStdString());
            const int before = counted.AllPresses();
            if (QApplication::activePopupWidget()) Key(Qt::Key_Escape);
            Key(Qt::Key_Return);
            if (QApplication::activePopupWidget()) Key(Qt::Key_Escape);
            ASSERT_TRUE(alive) << "Enter closed the window";
            EXPECT_EQ(counted.AllPresses(), before) << "Enter in a box pressed a button";
            EXPECT_FALSE(FocusInside(*box)) << "Enter in the box did not walk on";
            if (counted.AllPresses() == before && !FocusInside(*box))
                walked.insert(name + "." + box->objectName().toStdString());
        }
    }
}

TEST(Buttons, EnterOnAFocusedButtonPressesItInEveryWindow) {
    ButtonShop shop("buttons_enter");
    std::set<std::string> pressed;
    std::set<std::string> walked;
    std::string passedBy;
    ForEveryRegisteredWindow(
        shop, passedBy,
        [&](const std::string& name, ui::Window& window, const QPointer<ui::Window>& alive) {
            // The item window's boxes and buttons take the keyboard once New
            // is pressed.
            if (name == "frmItemManager") AccessKey(Qt::Key_N);
            if (alive) EnterOnEveryButton(name, window, pressed, walked);
        });
    // The Setting window is a dialog of its own.
    {
        SCOPED_TRACE("frmSetting");
        QWidget* setting = shop.main->ShowShared("frmSetting");
        ASSERT_NE(setting, nullptr);
        Settle();
        EnterOnEveryButton("frmSetting", *setting, pressed, walked);
        setting->close();
        Settle();
    }
    std::string all;
    for (const std::string& b : pressed) all += " " + b;
    // The buttons Enter was seen to leave alone.
    for (const char* button :
         {"frmPurchaseOrder.btnSave", "frmPurchase.btnSave", "frmVouchers.btnOK",
          "FrmDepartment.btnSave", "frmItemManager.btnNew", "frmItemManager.btnRateList",
          "FrmBillReport.BtnPrint", "FrmDailyReport.BtnPrint", "frmSetting.btnParties",
          "frmCustomers.btnSave", "frmBackup.btnBackup", "TableLists.btnMargin"})
        EXPECT_TRUE(pressed.count(button))
            << button << " was not pressed by Enter; pressed:" << all;
    std::string boxes;
    for (const std::string& b : walked) boxes += " " + b;
    for (const char* box : {"frmBackup.txtBackUpPath", "frmCustomers.WebSite",
                            "frmSupplier.WebSite", "frmFloorSale.PoDate", "frmPurchaseOrder.SPDate",
                            "FrmDailyReport.dbBillDate", "TableLists.TDate", "frmUser.dbYear"})
        EXPECT_TRUE(walked.count(box)) << box << " was not walked from; walked:" << boxes;
    if (qEnvironmentVariableIsSet("BACKOFFICE_WALK_LIST"))
        std::cout << "pressed:" << all << "\nwalked:" << boxes << "\n";
    shop.main.reset();
    Settle();
}

}  // namespace
