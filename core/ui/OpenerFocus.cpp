#include "core/ui/OpenerFocus.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <set>
#include <vector>

#include "core/ui/Keys.h"

namespace ui {

namespace {

QMdiSubWindow* FrameOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// The openers of the area's child windows, and the giving back.
class OpenerKeeper : public QObject {
  public:
    explicit OpenerKeeper(QMdiArea& area)
        : QObject(&area), area_(&area), areaObject_(&area), viewport_(area.viewport()) {
        setObjectName(QStringLiteral("OpenerKeeper"));
        // The control of the area's windows that held the keyboard last: a
        // report on its way to the screen may take the keyboard from its
        // opener for a moment before its window shows.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            QMdiSubWindow* frame = FrameOf(now);
            if (!frame || frame->mdiArea() != area_) return;
            // A control hidden with the keyboard on it hands it to the next
            // one of its window: the operator is still where they were.
            if (old && !old->isVisible() && FrameOf(old) == frame) return;
            if (frame != FrameOf(lastFocus_)) focusBefore_ = lastFocus_;
            lastFocus_ = now;
        });
        // A frame is watched from its first show on: it is polished, with
        // its parent told, just before.
        area.viewport()->installEventFilter(this);
        for (QMdiSubWindow* sub : area.subWindowList()) sub->installEventFilter(this);
    }

    void Note(QMdiSubWindow& child) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) focus = lastFocus_;
        // A window shown maximised over maximised ones is made the active
        // one, keyboard and all, before it is shown: its opener held the
        // keyboard just before, unless one was noted for it already.
        if (FrameOf(focus) == &child && !openers_.count(&child)) focus = focusBefore_;
        QMdiSubWindow* from = FrameOf(focus);
        if (!from || from == &child || from->mdiArea() != area_) return;
        // The opener first, then whoever opened it, and so on up.
        std::vector<Opener> chain{{from, focus}};
        auto up = openers_.find(from);
        if (up != openers_.end())
            for (const Opener& o : up->second)
                if (o.frame && o.frame != &child) chain.push_back(o);
        openers_[&child] = std::move(chain);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The area's own children (this keeper among them) go after the
        // area has stopped being one: nothing is judged then.
        QMdiArea* area = Area();
        if (!area) return false;
        if (watched == viewport_) {
            QObject* child = e->type() == QEvent::ChildPolished || e->type() == QEvent::ChildRemoved
                                 ? static_cast<QChildEvent*>(e)->child()
                                 : nullptr;
            if (e->type() == QEvent::ChildPolished)
                if (auto* sub = qobject_cast<QMdiSubWindow*>(child)) sub->installEventFilter(this);
            if (e->type() == QEvent::ChildRemoved) {
                // A frame leaves the area as it closes (or goes with it),
                // maybe from its own destructor: known by its address only.
                const QObject* key = child;
                if (closingActive_.data() == key) {
                    closingActive_ = nullptr;
                    Leaving(key, qobject_cast<QMdiSubWindow*>(child));
                } else if (!pending_.count(key)) {
                    openers_.erase(key);
                }
            }
            return false;
        }
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        if (!sub || e->spontaneous()) return false;
        if (e->type() == QEvent::Show) {
            // Shown anew: opened by whoever holds the keyboard now, unless
            // the window took it already (its opener was noted before).
            Note(*sub);
        } else if (e->type() == QEvent::Close) {
            // The area makes another window the active one before the
            // closing one hides.
            closingActive_ = area->activeSubWindow() == sub ? sub : nullptr;
        } else if (e->type() == QEvent::Hide) {
            const bool wasActive = area->activeSubWindow() == sub || closingActive_ == sub;
            if (closingActive_ == sub) closingActive_ = nullptr;
            if (wasActive) Leaving(sub, sub);
        }
        return false;
    }

  private:
    struct Opener {
        QPointer<QMdiSubWindow> frame;
        QPointer<QWidget> control;
    };

    // The child window in use closes or hides (`frame` null once it is
    // being destroyed). Judged once the area has made its own choice: a
    // window shown again at once (maximised) has not gone, and a window
    // opened meanwhile (the closing one's last act) keeps the keyboard.
    void Leaving(const QObject* key, QMdiSubWindow* frame) {
        QMdiArea* area = Area();
        if (!area || !openers_.count(key) || !pending_.insert(key).second) return;
        const QPointer<QMdiSubWindow> gone(frame);
        std::set<const QMdiSubWindow*> open{frame};
        for (const QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible()) open.insert(sub);
        QTimer::singleShot(0, this, [this, gone, key, open = std::move(open)] {
            pending_.erase(key);
            if (gone && gone->isVisible() && gone->mdiArea() == area_) return;
            const auto it = openers_.find(key);
            if (it == openers_.end()) return;
            const std::vector<Opener> chain = std::move(it->second);
            openers_.erase(it);
            QMdiArea* areaNow = Area();
            if (!areaNow) return;
            const QMdiSubWindow* now = areaNow->activeSubWindow();
            if (!now || open.count(now)) GiveBack(chain);
        });
    }

    void GiveBack(const std::vector<Opener>& chain) {
        QMdiArea* area = Area();
        if (!area) return;
        for (const Opener& o : chain) {
            QMdiSubWindow* frame = o.frame;
            if (!frame || !frame->isVisible() || frame->mdiArea() != area_) continue;
            if (frame->isMinimized()) frame->showNormal();
            area->setActiveSubWindow(frame);
            QWidget* control = o.control;
            if (control && frame->isAncestorOf(control) && control->isVisibleTo(frame) &&
                control->isEnabled())
                GiveFocus(*control, Qt::OtherFocusReason);
            return;
        }
    }

    // The area while it is one: null once its destruction has reached its
    // children (its type is then no longer QMdiArea).
    QMdiArea* Area() const { return qobject_cast<QMdiArea*>(areaObject_); }

    QMdiArea* area_;       // compared with frames' areas only
    QObject* areaObject_;  // the same object, as it stays to the end
    QWidget* viewport_;
    std::map<const QObject*, std::vector<Opener>> openers_;
    QPointer<QWidget> lastFocus_;
    QPointer<QWidget> focusBefore_;  // the last control of another window than lastFocus_'s
    QPointer<QMdiSubWindow> closingActive_;
    std::set<const QObject*> pending_;  // frames whose leaving is being judged
};

OpenerKeeper* KeeperOf(QMdiArea& area) {
    return area.findChild<OpenerKeeper*>(QStringLiteral("OpenerKeeper"),
                                         Qt::FindDirectChildrenOnly);
}

}  // namespace

void ReturnKeyboardToOpeners(QMdiArea& area) {
    if (!KeeperOf(area)) new OpenerKeeper(area);
}

void NoteOpener(QWidget& child) {
    QMdiSubWindow* frame = FrameOf(&child);
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (OpenerKeeper* keeper = area ? KeeperOf(*area) : nullptr) keeper->Note(*frame);
}

}  // namespace ui
