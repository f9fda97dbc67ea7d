// The keys a window takes wherever the keyboard is in it (Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp, the label keys): each does its work
// or nothing, in every window and in every window opened from one by a key,
// with the keyboard in every kind of control, and the program goes on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

// Presses every window key of a window from one control of each kind, and
// F2 in every control; a window that a key opens is walked the same way
// (down to `kDeepest` windows from the first), then closed.
class WindowKeyWalk {
  public:
    static constexpr int kDeepest = 2;

    explicit WindowKeyWalk(DemoScreen& shop) : shop_(shop) {}

    void Walk(ui::Window& window, const std::string& how, int depth) {
        SCOPED_TRACE(how);
        walked.insert(how);
        const QPointer<ui::Window> alive(&window);
        const std::vector<QWidget*> stops = TabStopsOf(window);
        struct Place {
            std::string kind;
            std::function<bool()> focus;
        };
        std::vector<Place> places;
        for (QWidget* w : OneOfEachKind(stops)) {
            const QPointer<QWidget> box(w);
            places.push_back(
                {w->metaObject()->className(), [box] { return box && FocusOn(*box); }});
        }
        // And typing in a cell of the first grid that takes typing.
        std::vector<QPointer<ui::DataGrid>> grids;
        for (QWidget* w : stops)
            if (auto* grid = qobject_cast<ui::DataGrid*>(w); grid && grid->AllowUpdate())
                grids.emplace_back(grid);
        if (!grids.empty())
            places.push_back({"a cell being typed", [grids] {
                                  for (const QPointer<ui::DataGrid>& g : grids)
                                      if (g && FocusOn(*g) && EnterGrid(*g, true)) return true;
                                  return false;
                              }});
        for (const Place& place : places)
            for (const QKeySequence& keys : WindowKeysOf(window)) {
                if (!alive) return;
                const std::string pressed = KeysText(keys) + " in " + place.kind;
                SCOPED_TRACE(pressed);
                BringForward(*alive);
                if (!place.focus()) continue;
                Press(
                    *alive, [&] { Keys(keys); }, how + " > " + pressed,
                    how + " > " + KeysText(keys), depth);
                if (!alive) {
                    ADD_FAILURE() << "the key closed its window";
                    return;
                }
                pressedKeys.insert(how + ": " + pressed);
            }
        // The windows F2 opens from a box (the editors of its list).
        for (QWidget* w : stops) {
            const QPointer<QWidget> box(w);
            if (!alive) return;
            BringForward(*alive);
            if (!box || !FocusOn(*box)) continue;
            const std::string pressed = how + " > F2 in " + box->objectName().toStdString();
            Press(
                *alive, [] { Key(Qt::Key_F2); }, pressed, pressed, depth);
        }
    }

    std::set<std::string> walked;       // each window, by how it was reached
    std::set<std::string> pressedKeys;  // window: keys in the kind of control

  private:
    // Presses the key with the keyboard in the window; then walks what it
    // opened (once for each way of opening it) and closes that again.
    void Press(ui::Window& window, const std::function<void()>& press, const std::string& how,
               const std::string& way, int depth) {
        const std::set<QWidget*> before = OpenWindows(*shop_.main);
        shop_.prompt.answers.assign(12, ui::Answer::No);
        press();
        if (QApplication::activePopupWidget()) Key(Qt::Key_Escape);
        EXPECT_NE(QApplication::focusWidget(), nullptr) << "nothing holds the keyboard";
        const QPointer<ui::Window> alive(&window);
        for (QWidget* opened : OpenWindows(*shop_.main)) {
            if (before.count(opened)) continue;
            const QPointer<QWidget> child(opened);
            auto* w = dynamic_cast<ui::Window*>(opened);
            if (w && depth < kDeepest && ways_.insert(way).second) Walk(*w, how, depth + 1);
            if (child) CloseWindow(child);
        }
        if (alive) BringForward(*alive);
    }

    void CloseWindow(const QPointer<QWidget>& w) {
        shop_.prompt.answers.assign(12, ui::Answer::No);
        if (auto* window = dynamic_cast<ui::Window*>(w.data())) window->Unload();
        Settle();
        if (!w) return;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->close();
        else
            w->close();
        Settle();
    }

    DemoScreen& shop_;
    std::set<std::string> ways_;  // the ways of opening a window walked
};

TEST(WindowKeys, EveryWindowKeyInEveryWindowDoesItsWorkOrNothing) {
    EveryWindowScreen shop("window_keys_every_window", EveryWindowScreen::Reports::Yes);
    WindowKeyWalk walk(shop);
    std::string passedBy;
    ForEveryRegisteredWindow(
        shop, passedBy,
        [&](const std::string& name, ui::Window& window, const QPointer<ui::Window>& alive) {
            // The item window's boxes take the keyboard once New is pressed.
            if (name == "frmItemManager") AccessKey(Qt::Key_N);
            if (alive) walk.Walk(window, name, 0);
        });
    // The splash window closes itself as it opens.
    EXPECT_EQ(passedBy, " frmSplash (not open)");
    std::string all;
    for (const std::string& w : walk.walked) all += "\n  " + w;
    // The windows the faults were seen in, and those opened from another by
    // a key, down to an editor opened from an editor.
    const auto walked = [&walk](const std::string& how) {
        for (const std::string& w : walk.walked)
            if (w.rfind(how, 0) == 0) return true;
        return false;
    };
    for (const char* must :
         {"frmOption", "frmSupplier", "frmPurchaseOrder > F2 in SupplierID",
          "frmPurchaseOrder > F2 in SupplierID > F2 in Country", "frmCustomers > F2 in City",
          "frmPurchase > F12 in", "frmItemManager > F12 in", "frmItemManager > F2 in DepartmentId"})
        EXPECT_TRUE(walked(must)) << must << " was not walked; walked:" << all;
    for (const char* must : {"frmOption: Ctrl+Shift+Backtab in ui::TextBox",
                             "frmOption: Ctrl+Shift+Tab in ui::TextBox",
                             "frmPurchaseOrder > F2 in SupplierID: Ctrl+Shift+Tab in ui::TextBox",
                             "frmPurchaseOrder: Ctrl+PgDown in a cell being typed"})
        EXPECT_TRUE(walk.pressedKeys.count(must)) << must << " was not pressed";
    if (qEnvironmentVariableIsSet("BACKOFFICE_WALK_LIST")) {
        std::cout << "walked:" << all << "\npressed:";
        for (const std::string& p : walk.pressedKeys) std::cout << "\n  " << p;
        std::cout << "\n";
    }
    shop.main.reset();
    Settle();
}

}  // namespace
