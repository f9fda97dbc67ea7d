// The keys a window takes wherever the keyboard is in it (Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp, the label keys): each does its work
// or nothing, in every window and in every window opened from one by a key,
// with the keyboard in every kind of control, and the program goes on; and
// pressed while a cell is being typed, each confirms the cell before it
// acts.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/ui/Controls.h"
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
    // The Setting and About windows are dialogs, not program windows with
    // window keys.
    EXPECT_EQ(passedBy, " frmSetting (a dialog) frmSplash (a dialog)");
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

// Whether a cell editor of the grid is open.
bool CellBeingTyped(const ui::DataGrid& grid) {
    for (const QWidget* w : grid.viewport()->findChildren<QWidget*>())
        if (w->isVisible()) return true;
    return false;
}

// What the grid looked like when a window key's action ran: whether its
// cell was still being typed, and the text of the typed cell.
struct SeenByAction {
    int runs = 0;
    bool typing = false;
    std::string cell;
};

// Every label action and page change of the window records what it sees of
// the grid instead of doing its work, while this lives.
class ActionsSeeGrid {
  public:
    ActionsSeeGrid(ui::Window& window, ui::DataGrid& grid, int row, int col) {
        const QPointer<ui::DataGrid> g(&grid);
        look_ = [this, g, row, col] {
            ++seen.runs;
            if (!g) return;
            seen.typing = CellBeingTyped(*g);
            seen.cell = g->CellText(row, col);
        };
        for (ui::Label* l : window.findChildren<ui::Label*>()) {
            labels_.emplace_back(l, l->Click, l->DblClick);
            if (l->Click) l->Click = look_;
            if (l->DblClick) l->DblClick = look_;
        }
        for (ui::TabControl* t : window.findChildren<ui::TabControl*>()) {
            tabs_.emplace_back(t, t->TabChosen);
            t->TabChosen = [this](int) { look_(); };
        }
    }
    ~ActionsSeeGrid() {
        for (auto& [l, click, dblClick] : labels_)
            if (l) {
                l->Click = click;
                l->DblClick = dblClick;
            }
        for (auto& [t, chosen] : tabs_)
            if (t) t->TabChosen = chosen;
    }
    SeenByAction seen;

  private:
    std::function<void()> look_;
    std::vector<std::tuple<QPointer<ui::Label>, std::function<void()>, std::function<void()>>>
        labels_;
    std::vector<std::pair<QPointer<ui::TabControl>, std::function<void(int)>>> tabs_;
};

// A window key pressed while a cell is being typed: the label keys and the
// page keys of every window with a grid that takes typing act on the grid
// with the typed cell confirmed, as the keys inside the cell (Enter, Tab, the
// F-keys) do.
TEST(WindowKeys, AWindowKeyConfirmsTheCellBeingTypedBeforeItActs) {
    EveryWindowScreen shop("window_keys_typed_cell", EveryWindowScreen::Reports::Yes);
    std::set<std::string> acted;  // window.grid: keys whose action saw the grid
    std::string passedBy;
    ForEveryRegisteredWindow(
        shop, passedBy,
        [&](const std::string& name, ui::Window& window, const QPointer<ui::Window>& alive) {
            if (name == "frmItemManager") AccessKey(Qt::Key_N);
            for (QWidget* stop : TabStopsOf(window)) {
                auto* grid = qobject_cast<ui::DataGrid*>(stop);
                if (!grid || !grid->AllowUpdate()) continue;
                const QPointer<ui::DataGrid> g(grid);
                for (const QKeySequence& keys : WindowKeysOf(window)) {
                    if (!alive || !g) return;
                    const std::string what =
                        name + "." + g->objectName().toStdString() + ", " + KeysText(keys);
                    SCOPED_TRACE(what);
                    BringForward(window);
                    if (!FocusOn(*g) || !EnterGrid(*g, true)) break;
                    const int row = g->currentIndex().row();
                    const int col = g->currentIndex().column();
                    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                    if (!editor) break;
                    editor->selectAll();
                    Type("7");
                    ActionsSeeGrid look(window, *g, row, col);
                    shop.prompt.answers.assign(12, ui::Answer::No);
                    Keys(keys);
                    if (QApplication::activePopupWidget()) Key(Qt::Key_Escape);
                    if (!alive || !g) return;
                    if (look.seen.runs == 0) continue;
                    EXPECT_FALSE(look.seen.typing) << "the action ran with the cell still open";
                    EXPECT_EQ(look.seen.cell, g->CellText(row, col))
                        << "the action saw the cell as it was before the typing";
                    acted.insert(name + "." + g->objectName().toStdString() + " " + KeysText(keys));
                    // Back to the window as it was, for the next key.
                    for (QWidget* other : shop.main->ChildWindows())
                        if (other != &window)
                            if (auto* w = dynamic_cast<ui::Window*>(other)) w->Unload();
                    Settle();
                }
            }
        });
    std::string all;
    for (const std::string& a : acted) all += " " + a;
    for (const char* must :
         {"frmVouchers.Grd F12", "frmVouchers.Grd Ctrl+PgDown", "frmItemManager.RateGrid F11",
          "frmItemManager.RateGrid Ctrl+PgUp", "frmPurchaseOrder.Grid Ctrl+PgDown"})
        EXPECT_TRUE(acted.count(must)) << must << " was not tried; tried:" << all;
    if (qEnvironmentVariableIsSet("BACKOFFICE_WALK_LIST")) std::cout << "acted:" << all << "\n";
    shop.main.reset();
    Settle();
}

}  // namespace
