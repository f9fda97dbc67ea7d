#pragma once

#include "app/main/MessageSettings.h"
#include "core/SessionWindow.h"
#include "core/ui/Controls.h"

class QComboBox;
class QGroupBox;
class QTcpSocket;

namespace core {

struct Session;

// The message window: sends a text to a counter's listener and opens the
// cash drawers on this computer's serial ports.
class frmMessage : public core::SessionWindow {
    Q_OBJECT
  public:
    frmMessage(core::Session& session, MessageSettings settings, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    ui::Label* lblComputer = nullptr;
    QComboBox* CounterList = nullptr;  // "Computer": the receiver's host name
    ui::Label* lblMessage = nullptr;
    ui::MemoBox* MessageBox = nullptr;      // "Message"
    ui::CommandButton* Command1 = nullptr;  // "Connect"
    ui::CommandButton* cmdSend = nullptr;   // "Send"
    ui::CommandButton* CashDraw = nullptr;  // "Cash Draw"
    QTcpSocket* TCP1 = nullptr;             // the sending end

    void Form_Load() override;
    void Command1_Click();
    void cmdSend_Click();
    void CashDraw_Click();
    // Socket events.
    void TCP1_Connect();
    void TCP1_Error();

    const MessageSettings& settings() const { return settings_; }

  private:
    void Tell(const QString& text);

    MessageSettings settings_;
    bool kicking_ = false;
};

}  // namespace core
