#include "core/ui/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "core/ui/Controls.h"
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

Window::Window(QWidget* parent) : QWidget(parent) {}

ui::Prompt& Window::Prompt() const {
    ui::Prompt* own = WindowPrompt();
    return own ? *own : DesktopPrompt();
}

void Window::SetCaption(std::string_view caption) {
    setWindowTitle(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
}

void Window::Load() {
    if (loaded_) return;
    loaded_ = true;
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
        if (start) start->setFocus(Qt::OtherFocusReason);
    }
    shownSinceLoad_ = true;
}

bool Window::Unload() {
    if (!loaded_ || unloading_) return true;
    int cancel = 0;
    RunHandler(this, [&] { Form_Unload(cancel); });
    if (cancel != 0) return false;
    loaded_ = false;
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
