#include "core/ui/StopOnlyInput.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

namespace ui {

class StopOnlyInput::Filter : public QObject {
  public:
    explicit Filter(QWidget* stop) : stop_(stop), modalBefore_(QApplication::activeModalWidget()) {
        qApp->installEventFilter(this);
    }
    ~Filter() override {
        qApp->removeEventFilter(this);
        for (auto& [to, e] : held_)
            if (to) QCoreApplication::postEvent(to, e.release());
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

  protected:
    bool eventFilter(QObject* to, QEvent* e) override {
        if (!Held(to, e) || OnStop(to, e) || InBoxOpenedSince(to)) return false;
        held_.emplace_back(to, std::unique_ptr<QEvent>(e->clone()));
        return true;
    }

  private:
    static bool Held(QObject* to, const QEvent* e) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
                return true;
            case QEvent::Close:
                // the desktop's close of a window, not one the program sends
                // (a box that its own button or its limit closes)
                return to->isWindowType() && e->spontaneous();
            default:
                return false;
        }
    }
    // A press or release on Stop itself, given to Stop or to the window
    // that holds it.
    bool OnStop(QObject* to, QEvent* e) const {
        if (!stop_ || !stop_->isVisible() || !stop_->isEnabled()) return false;
        if (to == stop_) return true;
        if (!to->isWindowType()) return false;
        const auto* mouse = dynamic_cast<const QMouseEvent*>(e);
        return mouse &&
               stop_->rect().contains(stop_->mapFromGlobal(mouse->globalPosition()).toPoint());
    }
    // Input for a modal box opened while the run goes on (the wait for a
    // till's or the shop's lock, a message): it is the box's, and the run
    // goes on only once the box is answered, so it is never held.
    bool InBoxOpenedSince(QObject* to) const {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == modalBefore_) return false;
        if (to->isWindowType()) return box->windowHandle() == to;
        auto* w = qobject_cast<QWidget*>(to);
        return w && (w == box || box->isAncestorOf(w));
    }
    QPointer<QWidget> stop_;
    QPointer<QWidget> modalBefore_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

StopOnlyInput::StopOnlyInput(QWidget* stop) : filter_(std::make_unique<Filter>(stop)) {
    since_.start();
}

StopOnlyInput::~StopOnlyInput() = default;

void StopOnlyInput::Between() {
    if (since_.elapsed() < kEveryMs) return;
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    since_.start();
}

}  // namespace ui
