#include "core/ui/LockWait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

namespace ui {

namespace {
constexpr int kTryEveryMs = 100;
}

sql::LockWaitEnd WaitForWriteLock(const sql::LockWaitRequest& request) {
    QElapsedTimer waited;
    waited.start();
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        // No window to keep answering: tries at intervals up to the limit.
        while (!request.tryTake()) {
            if (waited.elapsed() >= request.timeoutMs) return sql::LockWaitEnd::TimedOut;
            std::this_thread::sleep_for(std::chrono::milliseconds(kTryEveryMs));
        }
        return sql::LockWaitEnd::Taken;
    }
    enum class Outcome { Waiting, Taken, Cancelled, TimedOut };
    Outcome outcome = Outcome::Waiting;
    // The box's own loop is the one level above this.
    const int ownLevel = QThread::currentThread()->loopLevel() + 1;
    // The box stands over the active window. A window closed and deleted
    // while the wait is up (by the program: a report window's end, a
    // window it replaces) takes its box with it: the wait goes on in a new
    // box over the window active then.
    while (outcome == Outcome::Waiting) {
        const QPointer<QDialog> box = new QDialog(QApplication::activeWindow());
        box->setObjectName("frmLockWait");
        box->setWindowTitle(QString::fromStdString("Waiting for " + request.what));
        box->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(box);
        auto* text = new QLabel(QString::fromStdString(sql::LockWaitingText(request.what)), box);
        text->setWordWrap(true);
        text->setMinimumWidth(420);
        layout->addWidget(text);
        auto* bar = new QProgressBar(box);
        bar->setRange(0, 0);  // running: how long the other holds the lock is not known
        layout->addWidget(bar);
        auto* cancel = new QPushButton("Cancel", box);
        cancel->setObjectName("cmdCancelWait");
        layout->addWidget(cancel, 0, Qt::AlignRight);
        // Cancel, Esc and the title bar's close all reject the box.
        QObject::connect(cancel, &QPushButton::clicked, box, &QDialog::reject);
        QObject::connect(box, &QDialog::rejected, box, [&] {
            if (outcome == Outcome::Waiting) outcome = Outcome::Cancelled;
        });
        QTimer tries;
        tries.setInterval(kTryEveryMs);
        QObject::connect(&tries, &QTimer::timeout, box, [&] {
            if (!box || !box->isVisible()) return;  // already answered
            // A box or dialog opened above this one (a message shown
            // meanwhile) waits for a person: the lock is not taken under it,
            // or it would be held until the person answers. The try comes
            // again after it.
            const bool innermost = QThread::currentThread()->loopLevel() == ownLevel;
            if (innermost && request.tryTake()) {
                outcome = Outcome::Taken;
                box->accept();
            } else if (waited.elapsed() >= request.timeoutMs) {
                outcome = Outcome::TimedOut;
                box->reject();
            }
        });
        tries.start();
        box->exec();
        tries.stop();
        delete box.data();
    }
    if (outcome == Outcome::Taken) return sql::LockWaitEnd::Taken;
    return outcome == Outcome::TimedOut ? sql::LockWaitEnd::TimedOut : sql::LockWaitEnd::Cancelled;
}

WriteLockWaitOnScreen::WriteLockWaitOnScreen() : before_(sql::SetWriteLockWait(WaitForWriteLock)) {}

WriteLockWaitOnScreen::~WriteLockWaitOnScreen() {
    sql::SetWriteLockWait(std::move(before_));
}

}  // namespace ui
