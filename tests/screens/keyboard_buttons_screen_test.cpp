// The buttons of every window as a keyboard-only clerk presses them: Enter
// on the focused button presses it (as Space does), while Enter in a box
// beside it walks on and presses none; on every page, each access key
// presses its one button, and a disabled button's key does nothing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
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
#include "core/ui/Keys.h"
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

// The letter of a caption's access key ("&Save": S), 0 when it has none.
int AccessLetter(const QString& caption) {
    const QKeySequence k = QKeySequence::mnemonic(caption);
    const int key = k.isEmpty() ? 0 : k[0].key();
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ? key
                                                                                            : 0;
}

// Every way the pages of the window can stand that shows each page once:
// for each page control, each of its pages in turn.
std::vector<std::function<std::string()>> PageViews(QWidget& window) {
    std::vector<std::function<std::string()>> views{[] { return std::string("as it opens"); }};
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) {
            const QPointer<QTabWidget> t(tabs);
            views.push_back([t, i]() -> std::string {
                if (!t || !t->isTabEnabled(i) || !t->isTabVisible(i)) return {};
                ShowPagesOf(*t);
                t->setCurrentIndex(i);
                Settle();
                if (!t->isVisible()) return {};
                // The keyboard on the page, as the page keys leave it.
                QWidget* first = t->widget(i) ? ui::FirstTabStopOf(*t->widget(i)) : nullptr;
                ui::GiveFocus(first ? *first : static_cast<QWidget&>(*t->tabBar()));
                Settle();
                return t->objectName().toStdString() + " page " + t->tabText(i).toStdString();
            });
        }
    return views;
}

// The first enabled text box shown in the window, to type into.
ui::TextBox* SomeTextBox(QWidget& window) {
    for (ui::TextBox* box : window.findChildren<ui::TextBox*>())
        if (box->isVisible() && box->isEnabled() && !box->isReadOnly()) return box;
    return nullptr;
}

// On each page of the window: every shown, enabled button with an access key
// is pressed by it, once, and no other button is; the key of a disabled
// button presses nothing and types nothing into the box holding the keyboard.
void AccessKeysOfEveryPage(const std::string& name, QWidget& window, std::set<std::string>& pressed,
                           std::set<std::string>& refused) {
    const QPointer<QWidget> alive(&window);
    CountedButtons counted(window);
    // The main window's menus have access keys of their own, hidden ones too.
    std::map<int, std::string> menus;
    if (auto* bar = window.window()->findChild<QMenuBar*>())
        for (QAction* menu : bar->actions())
            if (const int letter = AccessLetter(menu->text()))
                menus[letter] = menu->text().toStdString();
    for (const auto& view : PageViews(window)) {
        if (!alive) return;
        const std::string page = view();
        if (page.empty()) continue;
        SCOPED_TRACE(name + ", " + page);
        const QPointer<QWidget> start(QApplication::focusWidget());
        std::map<int, std::vector<ui::CommandButton*>> enabled;
        std::map<int, std::vector<ui::CommandButton*>> disabled;
        for (ui::CommandButton* b : counted.Buttons())
            if (const int letter = AccessLetter(b->text()); letter && b->isVisible())
                (b->isEnabled() ? enabled : disabled)[letter].push_back(b);
        // The other holders of access keys shown: tick boxes, option
        // buttons, the tabs of the pages.
        std::map<int, std::string> others;
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            if (const int letter = AccessLetter(b->text());
                letter && !qobject_cast<ui::CommandButton*>(b) && b->isVisible() && b->isEnabled())
                others[letter] = b->objectName().toStdString();
        for (QTabWidget* t : window.findChildren<QTabWidget*>())
            for (int i = 0; t->isVisible() && i < t->count(); ++i)
                if (const int letter = AccessLetter(t->tabText(i)); letter && t->isTabEnabled(i))
                    others[letter] = "the tab " + t->tabText(i).toStdString();
        for (const auto& [letter, buttons] : enabled) {
            ui::CommandButton* b = buttons.front();
            const std::string button =
                b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"";
            SCOPED_TRACE(button);
            EXPECT_EQ(buttons.size(), 1u) << "Alt+" << QKeySequence(letter).toString().toStdString()
                                          << " is on " << buttons.size() << " buttons";
            EXPECT_FALSE(others.count(letter))
                << "Alt+" << QKeySequence(letter).toString().toStdString() << " is "
                << others[letter] << " too";
            EXPECT_FALSE(menus.count(letter))
                << "Alt+" << QKeySequence(letter).toString().toStdString() << " is the menu "
                << menus[letter] << " too";
            if (start && !FocusInside(*start)) ui::GiveFocus(*start);
            Settle();
            const int before = counted.AllPresses();
            const int own = counted.Presses(b);
            AccessKey(static_cast<Qt::Key>(letter));
            ASSERT_TRUE(alive) << "the access key closed the window";
            EXPECT_EQ(counted.AllPresses(), before + 1) << "the key pressed no button, or two";
            EXPECT_EQ(counted.Presses(b), own + 1) << "the key did not press its button";
            if (counted.Presses(b) == own + 1 && counted.AllPresses() == before + 1)
                pressed.insert(name + "." + b->objectName().toStdString());
        }
        for (const auto& [letter, buttons] : disabled) {
            if (enabled.count(letter)) continue;
            ui::TextBox* box = SomeTextBox(window);
            if (!box || !FocusOn(*box)) continue;
            const std::string button = buttons.front()->objectName().toStdString();
            SCOPED_TRACE(button + " (disabled), the keyboard in " +
                         box->objectName().toStdString());
            const std::string text = box->Text();
            const int before = counted.AllPresses();
            AccessKey(static_cast<Qt::Key>(letter));
            ASSERT_TRUE(alive);
            EXPECT_EQ(box->Text(), text) << "the key of a disabled button typed into the box";
            EXPECT_EQ(counted.AllPresses(), before) << "the key of a disabled button pressed one";
            if (box->Text() == text && counted.AllPresses() == before)
                refused.insert(name + "." + button);
        }
    }
}

TEST(Buttons, EachAccessKeyPressesItsOneButtonOnEveryPage) {
    ButtonShop shop("buttons_access_keys");
    std::set<std::string> pressed;
    std::set<std::string> refused;
    std::string passedBy;
    // As the administrator, and as a clerk, who finds more buttons disabled.
    for (const int admin : {1, 0}) {
        SCOPED_TRACE(admin ? "the administrator" : "a clerk");
        shop.session.UserAdmin = admin;
        ForEveryRegisteredWindow(
            shop, passedBy,
            [&](const std::string& name, ui::Window& window, const QPointer<ui::Window>& alive) {
                if (alive) AccessKeysOfEveryPage(name, window, pressed, refused);
            });
    }
    std::string all;
    for (const std::string& b : pressed) all += " " + b;
    for (const char* button :
         {"frmVouchers.cmdSummary", "frmVouchers.btnOK", "frmVouchers.btnClr",
          "frmVouchers.cmdClose", "frmPurchase.btnSave", "frmItemManager.btnNew"})
        EXPECT_TRUE(pressed.count(button))
            << button << " was not pressed by its key; pressed:" << all;
    std::string none;
    for (const std::string& b : refused) none += " " + b;
    for (const char* button : {"frmPurchase.btnEdit", "frmPurchase.btnDelete"})
        EXPECT_TRUE(refused.count(button)) << button << " was not tried disabled; tried:" << none;
    if (qEnvironmentVariableIsSet("BACKOFFICE_WALK_LIST"))
        std::cout << "pressed:" << all << "\nrefused:" << none << "\n";
    shop.main.reset();
    Settle();
}

}  // namespace
