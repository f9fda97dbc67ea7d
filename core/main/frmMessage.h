#pragma once

#include <QWidget>

#include "core/main/MessageSettings.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTcpSocket;

namespace core {

struct Session;

// The message window: sends a text to a counter's listener and opens the
// cash drawers on this computer's serial ports.
class frmMessage : public QWidget {
    Q_OBJECT
public:
    frmMessage(Session& session, MessageSettings settings, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* lblComputer = nullptr;
    QComboBox* CounterList = nullptr;  // "Computer": the receiver's host name
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* MessageBox = nullptr;  // "Message"
    QPushButton* Command1 = nullptr;       // "Connect"
    QPushButton* cmdSend = nullptr;        // "Send"
    QPushButton* CashDraw = nullptr;       // "Cash Draw"
    QTcpSocket* TCP1 = nullptr;            // the sending end

    void Form_Load();
    void Command1_Click();
    void cmdSend_Click();
    void CashDraw_Click();
    // Socket events.
    void TCP1_Connect();
    void TCP1_Error();

    const MessageSettings& settings() const { return settings_; }

private:
    void Show(const QString& text);

    Session& session_;
    MessageSettings settings_;
    bool kicking_ = false;
};

}  // namespace core
