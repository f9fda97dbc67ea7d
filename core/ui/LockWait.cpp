#include "core/ui/LockWait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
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
    QDialog box(QApplication::activeWindow());
    box.setObjectName("frmLockWait");
    box.setWindowTitle(QString::fromStdString("Waiting for " + request.what));
    box.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&box);
    auto* text = new QLabel(QString::fromStdString(sql::LockWaitingText(request.what)), &box);
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    layout->addWidget(text);
    auto* bar = new QProgressBar(&box);
    bar->setRange(0, 0);  // running: how long the other holds the lock is not known
    layout->addWidget(bar);
    auto* cancel = new QPushButton("Cancel", &box);
    cancel->setObjectName("cmdCancelWait");
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // Cancel, Esc and the title bar's close all reject the box.
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    bool timedOut = false;
    QTimer tries;
    tries.setInterval(kTryEveryMs);
    // The box's own loop is the one level above this.
    const int ownLevel = QThread::currentThread()->loopLevel() + 1;
    QObject::connect(&tries, &QTimer::timeout, &box, [&] {
        if (!box.isVisible()) return;  // already answered
        // A box or dialog opened above this one (a message shown meanwhile)
        // waits for a person: the lock is not taken under it, or it would be
        // held until the person answers. The try comes again after it.
        const bool innermost = QThread::currentThread()->loopLevel() == ownLevel;
        if (innermost && request.tryTake()) {
            box.accept();
        } else if (waited.elapsed() >= request.timeoutMs) {
            timedOut = true;
            box.reject();
        }
    });
    tries.start();
    const int result = box.exec();
    tries.stop();
    if (result == QDialog::Accepted) return sql::LockWaitEnd::Taken;
    return timedOut ? sql::LockWaitEnd::TimedOut : sql::LockWaitEnd::Cancelled;
}

WriteLockWaitOnScreen::WriteLockWaitOnScreen() : before_(sql::SetWriteLockWait(WaitForWriteLock)) {}

WriteLockWaitOnScreen::~WriteLockWaitOnScreen() {
    sql::SetWriteLockWait(std::move(before_));
}

}  // namespace ui
