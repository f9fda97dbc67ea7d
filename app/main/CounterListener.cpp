#include "app/main/CounterListener.h"

#include <QTcpSocket>
#include <QTimer>

#include "core/CodePage.h"
#include "core/sql/LockWait.h"

namespace core {

CounterListener::CounterListener(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &CounterListener::TCP1_ConnectionRequest);
}

bool CounterListener::Listen(quint16 port, const QHostAddress& address) {
    connectionCount_ = 0;
    errorText_.clear();
    if (server_.isListening()) server_.close();
    if (server_.listen(address, port)) return true;
    errorText_ = server_.errorString();
    return false;
}

void CounterListener::TCP1_ConnectionRequest() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        if (openConnections_ >= maxConnections_) {
            s->abort();
            s->deleteLater();
            continue;
        }
        ++connectionCount_;
        ++openConnections_;
        s->setParent(this);
        connect(s, &QObject::destroyed, this, [this] { --openConnections_; });
        // Qt keeps at most this much unread; the rest waits in the network.
        s->setReadBufferSize(4 * kMaxMessageBytes);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { TCP1_DataArrival(s); });
        // An ended connection frees its socket; the count keeps growing.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        if (s->bytesAvailable() > 0) TCP1_DataArrival(s);
    }
}

void CounterListener::TCP1_DataArrival(QTcpSocket* socket) {
    QByteArray bytes = socket->read(kMaxMessageBytes);
    // What is beyond the limit in this arrival is dropped, not kept for later.
    bool cut = false;
    char sink[4096];
    while (socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(sink, sizeof sink);
        if (n <= 0) break;
        cut = true;
    }
    if (bytes.isEmpty()) return;
    if (static_cast<int>(waiting_.size()) >= kMaxWaitingTexts) {
        ++dropped_;
        if (Dropped) Dropped(dropped_);
        return;
    }
    QString text = DecodeText(bytes, codePage_);
    // The operator sees that the text goes on beyond what is shown.
    if (cut) text += QString::fromUtf16(kCutMark);
    waiting_.push_back(std::move(text));
    if (!showing_)
        QMetaObject::invokeMethod(this, &CounterListener::ShowWaiting, Qt::QueuedConnection);
}

void CounterListener::ShowWaiting() {
    if (showing_) return;  // the open box's loop shows the rest when it closes
    showing_ = true;
    while (!waiting_.empty()) {
        // A box waits for a person: not while a save of this thread waits
        // for the write lock or holds it, which would keep the lock until
        // the box is answered. The texts wait, in their order, for the
        // write to end.
        if (sql::WriteUnderWayHere()) {
            showing_ = false;
            if (!retryPending_) {
                retryPending_ = true;
                QTimer::singleShot(kRetryShowMs, this, [this] {
                    retryPending_ = false;
                    ShowWaiting();
                });
            }
            return;
        }
        QString text = std::move(waiting_.front());
        waiting_.pop_front();
        if (Show) Show(text);
    }
    showing_ = false;
}

}  // namespace core

#include "moc_CounterListener.cpp"
