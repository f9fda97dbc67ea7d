#include "core/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <utility>
#include <vector>

#include "core/ui/Controls.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "core/ui/ListModel.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"

namespace ui {

QWidget* FirstTabStopOf(QWidget& window) {
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (!window.isAncestorOf(w) || w->focusProxy()) continue;
        if (w->isEnabled() && w->isVisibleTo(&window) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

namespace {

// An Alt+letter that no access key took (its button disabled or hidden, or
// no button has it) would reach the control with the keyboard and type its
// letter there: in the program's windows it does nothing instead.
class UnusedAccessKeys : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::AltModifier)
            return false;
        const int key = k->key();
        if (!(key >= Qt::Key_A && key <= Qt::Key_Z) && !(key >= Qt::Key_0 && key <= Qt::Key_9))
            return false;
        for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
            if (qobject_cast<Window*>(w)) return true;
        return false;
    }
};

void SwallowUnusedAccessKeys() {
    static bool installed = false;
    if (installed || !qApp) return;
    qApp->installEventFilter(new UnusedAccessKeys(qApp));
    installed = true;
}

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
    SwallowUnusedAccessKeys();
    // The same keys in every window: Ctrl+Tab and Ctrl+Shift+Tab take the
    // keyboard out of a grid (where Tab walks the cells) to the control after
    // or before it; elsewhere they and Ctrl+PgDn / Ctrl+PgUp turn the
    // window's pages. Shortcuts, so that they come before the focused
    // control, which would walk its cells, and before the main window's
    // area, which would switch windows with Ctrl+Tab.
    struct Binding {
        QKeySequence keys;
        bool tabKey;
        bool forward;
    };
    const Binding bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), true, true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), true, false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), true, false},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), false, true},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), false, false},
    };
    for (const Binding& b : bindings) {
        auto* shortcut = new QShortcut(b.keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const auto run = [this, b] { WindowKey(b.tabKey, b.forward); };
        connect(shortcut, &QShortcut::activated, this, run);
        // Shift+Tab comes as Backtab or as Tab with Shift, depending on the
        // keyboard; where one key matches both, it is the same key.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, run);
    }
}

bool Window::ConfirmTypedCell() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) return true;
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if (auto* grid = qobject_cast<DataGrid*>(w)) return grid->ConfirmTyping();
    return true;
}

void Window::WindowKey(bool tabKey, bool forward) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !(focus == this || isAncestorOf(focus))) return;
    // The page turned or the grid left sees the cell as typed.
    bool confirmed = true;
    RunHandler(this, [&] { confirmed = ConfirmTypedCell(); });
    if (!confirmed) return;
    focus = QApplication::focusWidget();
    if (!focus || !(focus == this || isAncestorOf(focus))) return;
    if (tabKey)
        for (QWidget* w = focus; w && w != this; w = w->parentWidget())
            if (auto* grid = qobject_cast<DataGrid*>(w)) {
                if (grid->LeaveGrid(forward)) return;
                break;
            }
    if (SwitchPage(focus, forward)) return;
    // Ctrl+Tab and Ctrl+Shift+Tab in a window with no grid to leave and no
    // page to turn: the next or previous window of the main window's area,
    // as the area's own key does. Asked of the area, never by sending the
    // key on: a key sent to a control goes through the shortcuts again and
    // comes back here. Ctrl+PgDn and Ctrl+PgUp then do nothing.
    if (!tabKey) return;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return;
    if (forward)
        area->activateNextSubWindow();
    else
        area->activatePreviousSubWindow();
}

bool Window::SwitchPage(QWidget* focus, bool forward) {
    // The pages holding the focus, else the window's first pages shown.
    QTabWidget* tabs = nullptr;
    for (QWidget* w = focus; w && w != this && !tabs; w = w->parentWidget())
        tabs = qobject_cast<QTabWidget*>(w);
    if (!tabs)
        for (QTabWidget* t : findChildren<QTabWidget*>())
            if (t->isVisibleTo(this) && t->count() > 1) {
                tabs = t;
                break;
            }
    if (!tabs || tabs->count() < 2) return false;
    const int n = tabs->count();
    int i = tabs->currentIndex();
    for (int step = 0; step < n; ++step) {
        i = (i + (forward ? 1 : n - 1)) % n;
        if (tabs->isTabEnabled(i) && tabs->isTabVisible(i)) break;
    }
    if (i == tabs->currentIndex()) return false;
    tabs->setCurrentIndex(i);
    // The keyboard goes onto the page shown, else onto its tab.
    QWidget* page = tabs->widget(i);
    QWidget* first = page ? FirstTabStopOf(*page) : nullptr;
    GiveFocus(first ? *first : static_cast<QWidget&>(*tabs->tabBar()));
    return true;
}

void Window::AddWindowKey(const QKeySequence& keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
        RunHandler(this, [&] {
            if (ConfirmTypedCell()) action();
        });
    });
}

void Window::AddLabelKey(Label& label, const QKeySequence& keys, std::string_view what) {
    if (!what.empty())
        label.setToolTip(QString::fromUtf8(label.Click ? "Click or " : "Double Click or ") +
                         keys.toString(QKeySequence::NativeText) + QStringLiteral(": ") +
                         QString::fromUtf8(what.data(), static_cast<int>(what.size())));
    QPointer<Label> target(&label);
    AddWindowKey(keys, [this, target] {
        if (!target || !target->isEnabled()) return;
        // As for the mouse: a label on a page that cannot be shown, or under
        // another hidden parent, does nothing.
        if (!BringPageForward(*target, true)) return;
        const std::function<void()> action = target->Click ? target->Click : target->DblClick;
        if (action) action();
    });
}

bool Window::BringPageForward(QWidget& control, bool keyboardToPage) {
    // The pages the control is on, innermost first.
    std::vector<std::pair<QTabWidget*, QWidget*>> pages;
    for (QWidget* w = &control; w && w != this; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        const int index = tabs ? tabs->indexOf(w) : -1;
        if (index >= 0) {
            if (!tabs->isTabEnabled(index) || !tabs->isTabVisible(index)) return false;
            pages.emplace_back(tabs, w);
        } else if (w->isHidden()) {
            return false;
        }
    }
    const QPointer<QWidget> focus(QApplication::focusWidget());
    QWidget* turned = nullptr;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (it->first->currentWidget() != it->second) {
            it->first->setCurrentWidget(it->second);
            turned = it->second;
        }
    const bool focusLeftBehind = focus && isAncestorOf(focus) && !focus->isVisible();
    if (turned && (keyboardToPage || focusLeftBehind))
        if (QWidget* first = FirstTabStopOf(*turned)) GiveFocus(*first);
    return true;
}

void Window::FocusFirstBox() {
    QWidget* box = firstFocus_ && firstFocus_->isEnabled() && firstFocus_->isVisibleTo(this)
                       ? firstFocus_
                       : FirstTabStopOf(*this);
    if (box) GiveFocus(*box, Qt::OtherFocusReason);
}

ui::Prompt& Window::Prompt() const {
    ui::Prompt* own = WindowPrompt();
    return own ? *own : DesktopPrompt();
}

bool Window::TypedDatesRefused() const {
    const std::string why = TypedDatesRefusal(*this);
    if (why.empty()) return false;
    Prompt().Message(why, Buttons::Ok, Icon::Exclamation, Caption());
    return true;
}

void Window::SetCaption(std::string_view caption) {
    setWindowTitle(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
}

void Window::Load() {
    if (loaded_) return;
    loaded_ = true;
    unloaded_ = false;
    RunHandler(this, [this] { Form_Load(); });
}

void Window::Show() {
    Load();
    if (!loaded_) return;  // Form_Load unloaded it
    // The box the load put the focus in, if it chose one (before the frame's
    // activation picks one of its own).
    QPointer<QWidget> chosenAtLoad = shownSinceLoad_ ? nullptr : focusWidget();
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub && activationHookedTo_ != sub) {
        // An MDI child is no window of its own: its frame tells when it
        // becomes the active one. Hooked before the window shows, since
        // showing it shows its frame, which the area makes the active one:
        // the first activation is one too.
        activationHookedTo_ = sub;
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    if ((now & Qt::WindowActive) && !(before & Qt::WindowActive) && loaded_)
                        RunHandler(this, [this] { Form_Activate(); });
                });
    }
    show();
    if (sub) {
        sub->show();
        sub->raise();
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        raise();
    }
    // Opening, not showing again a window already open: the keyboard starts
    // in the first entry box, or on the first tab stop of a window that names
    // none, so that typed keys, Enter and access keys work at once; a box the
    // load chose itself keeps it.
    if (!shownSinceLoad_) {
        QWidget* start = firstFocus_ && firstFocus_->isEnabled() ? firstFocus_ : nullptr;
        const bool loadChoseOne = chosenAtLoad && chosenAtLoad != this &&
                                  isAncestorOf(chosenAtLoad) && chosenAtLoad->isVisibleTo(this) &&
                                  chosenAtLoad->isEnabled();
        if (!start && loadChoseOne) start = chosenAtLoad;
        if (!start) start = FirstTabStopOf(*this);
        if (start) GiveFocus(*start, Qt::OtherFocusReason);
    }
    shownSinceLoad_ = true;
}

bool Window::Unload() {
    if (!loaded_ || unloading_) return true;
    int cancel = 0;
    RunHandler(this, [&] { Form_Unload(cancel); });
    if (cancel != 0) return false;
    loaded_ = false;
    unloaded_ = true;
    shownSinceLoad_ = false;
    unloading_ = true;
    hide();
    // An MDI child's frame goes with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->hide();
    // A window placed to go when it is closed goes now, so that the next
    // opening makes a new one: every box, list and value as its load leaves
    // them, nothing kept from the last use.
    if (testAttribute(Qt::WA_DeleteOnClose)) close();
    unloading_ = false;
    if (Unloaded) RunHandler(this, Unloaded);
    return true;
}

QWidget* Window::Control(std::string_view name) const {
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children)
        if (SameName(w->objectName().toStdString(), name)) return w;
    return nullptr;
}

void Window::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && cancel_ && cancel_->isEnabled() && cancel_->isVisible()) {
        cancel_->Press();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Window::closeEvent(QCloseEvent* e) {
    if (unloading_ || !loaded_) {
        QWidget::closeEvent(e);
        return;
    }
    if (Unload())
        e->accept();
    else
        e->ignore();
}

void Window::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (loaded_) RunHandler(this, [this] { Form_Resize(); });
}

bool Window::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && loaded_)
        RunHandler(this, [this] { Form_Activate(); });
    return QWidget::event(e);
}

}  // namespace ui

#include "moc_Window.cpp"
