#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QTcpSocket;

namespace core {

// The receiving end of the counter messages: listens on one TCP port, accepts
// every connection on a socket of its own and hands each arrival of bytes on
// to Show as one text. Nothing is joined across arrivals and nothing is ever
// written back.
class CounterListener : public QObject {
    Q_OBJECT
  public:
    // A text longer than this (in bytes as they arrive) is cut to it and ends
    // with kCutMark; the rest of that arrival is dropped.
    static constexpr qint64 kMaxMessageBytes = 4096;
    // What a cut text ends with.
    static constexpr const char16_t* kCutMark = u" \u2026 [cut]";
    // Texts waiting for their box while one is open; further ones are
    // dropped, counted, and told through Dropped.
    static constexpr int kMaxWaitingTexts = 64;
    // Connections held open at once (a shop has ten counters); a connection
    // beyond it is closed at once.
    static constexpr int kDefaultMaxConnections = 64;

    explicit CounterListener(QObject* parent = nullptr);

    // Starts listening; false (with ErrorText) when the port cannot be taken.
    bool Listen(quint16 port, const QHostAddress& address = QHostAddress::Any);
    bool IsListening() const { return server_.isListening(); }
    quint16 Port() const { return server_.serverPort(); }
    QString ErrorText() const { return errorText_; }
    // Stops listening; connections already accepted stay.
    void Close() { server_.close(); }

    // Code page of the texts (see core/CodePage.h).
    void SetCodePage(std::string codePage) { codePage_ = std::move(codePage); }

    // Called with each decoded text, one at a time and outside the socket's
    // own signal (the box it opens runs its own event loop); the main window
    // shows it.
    std::function<void(const QString&)> Show;
    // Called with the number of texts dropped so far, after each drop.
    std::function<void(int dropped)> Dropped;
    int DroppedCount() const { return dropped_; }
    // Texts waiting for their box now.
    int WaitingCount() const { return static_cast<int>(waiting_.size()); }

    // The index of the last socket created for an accepted connection.
    int ConnectionCount() const { return connectionCount_; }
    // Connections open now.
    int OpenConnections() const { return openConnections_; }
    // Texts that wait for the open box.
    int WaitingTexts() const { return static_cast<int>(waiting_.size()); }
    void SetMaxConnections(int n) { maxConnections_ = n; }

    // Socket events, as the window handles them.
    void TCP1_ConnectionRequest();
    void TCP1_DataArrival(QTcpSocket* socket);

  private:
    void ShowWaiting();

    QTcpServer server_;
    std::deque<QString> waiting_;
    bool showing_ = false;
    bool retryPending_ = false;  // a later look for the end of a write is due
    // How often waiting texts look again whether the write has ended.
    static constexpr int kRetryShowMs = 50;
    std::string codePage_ = "Windows-1252";
    QString errorText_;
    int connectionCount_ = 0;
    int dropped_ = 0;
    int openConnections_ = 0;
    int maxConnections_ = kDefaultMaxConnections;
};

}  // namespace core
