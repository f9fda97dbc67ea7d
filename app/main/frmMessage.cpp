/*
 * A tool window for sending a typed text to a counter over one TCP socket and for opening the cash
 * drawers on two serial ports. The operator picks or types a host name, and Connect opens the
 * socket to it on the configured message port. The socket's connected and error signals report the
 * outcome through the prompt, and Send writes only once the socket is connected. The settings are
 * moved into the window's own copy when it is built, so changes made to them elsewhere afterwards
 * do not reach an open window.
 */
#include "app/main/frmMessage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTcpSocket>
#include <QVBoxLayout>

#include "app/main/CashDrawer.h"
#include "core/CodePage.h"
#include "core/Session.h"
#include "core/ui/Controls.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"

namespace core {

frmMessage::frmMessage(core::Session& session, MessageSettings settings, QWidget* parent)
    : core::SessionWindow(session, parent), settings_(std::move(settings)) {
    setObjectName("frmMessage");
    SetCaption("Message Box");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* grid = new QGridLayout(Frame1);
    lblComputer = new ui::Label(Frame1, "lblComputer", "Computer");
    CounterList = new QComboBox(Frame1);
    CounterList->setObjectName("CounterList");
    CounterList->setEditable(true);
    CounterList->setInsertPolicy(QComboBox::NoInsert);
    lblMessage = new ui::Label(Frame1, "lblMessage", "Message");
    MessageBox = new ui::MemoBox(Frame1, "MessageBox");
    Command1 = new ui::CommandButton(Frame1, "Command1", "Connect");
    cmdSend = new ui::CommandButton(Frame1, "cmdSend", "Send");
    CashDraw = new ui::CommandButton(Frame1, "CashDraw", "Cash Draw");
    grid->addWidget(lblComputer, 0, 0);
    grid->addWidget(CounterList, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(lblMessage, 1, 0, Qt::AlignTop);
    grid->addWidget(MessageBox, 1, 1, 2, 1);
    grid->addWidget(cmdSend, 1, 2, Qt::AlignTop);
    grid->addWidget(CashDraw, 2, 2, Qt::AlignTop);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Frame1);
    setFixedSize(420, 220);

    TCP1 = new QTcpSocket(this);
    TCP1->setObjectName("TCP1");
    connect(TCP1, &QTcpSocket::connected, this,
            [this] { ui::RunHandler(this, [this] { TCP1_Connect(); }); });
    connect(TCP1, &QTcpSocket::errorOccurred, this,
            [this] { ui::RunHandler(this, [this] { TCP1_Error(); }); });
    Command1->Click = [this] { Command1_Click(); };
    cmdSend->Click = [this] { cmdSend_Click(); };
    CashDraw->Click = [this] { CashDraw_Click(); };
}

void frmMessage::Tell(const QString& text) {
    Prompt().Message(text.toStdString(), ui::Buttons::Ok);
}

void frmMessage::Form_Load() {
    CounterList->clear();
    QString prefix = QString::fromStdString(settings_.CounterHostPrefix);
    // The list holds ten names, the settings' prefix followed by 1 to 10; with prefix P they run
    // from P1 to P10.
    for (int i = 1; i <= 10; ++i) CounterList->addItem(prefix + QString::number(i));
    // Nothing is selected and the text is empty, so Connect does nothing until the operator picks
    // or types a name.
    CounterList->setCurrentIndex(-1);
    CounterList->setEditText({});
}

void frmMessage::Command1_Click() {
    const QString host = CounterList->currentText();
    // A blank name, or one of spaces only, returns without any message.
    if (host.trimmed().isEmpty()) return;
    // One socket, one connection: a second Connect leaves the first alone.
    if (TCP1->state() != QAbstractSocket::UnconnectedState) {
        Tell("The window is already connecting or connected; the connection stays as it is.");
        return;
    }
    int port = settings_.MessagePort;
    // The range check comes before the cast to quint16, which would otherwise wrap a value such as
    // 70000 to a different port.
    if (port <= 0 || port > 65535) {
        Tell(QString("The message port %1 is not a valid port.").arg(port));
        return;
    }
    // The host is used as typed, blanks and all.
    TCP1->connectToHost(host, quint16(port));
}

void frmMessage::TCP1_Connect() {
    Tell(TCP1->state() == QAbstractSocket::ConnectedState ? "connection successful"
                                                          : "connection failed");
}

void frmMessage::TCP1_Error() {
    // Errors while sending are reported by Send; here the connection attempt
    // or an open connection failed.
    if (TCP1->error() == QAbstractSocket::RemoteHostClosedError) {
        Tell("The connection was closed by " + TCP1->peerName() + ".");
        return;
    }
    Tell("connection failed: " + TCP1->errorString());
}

void frmMessage::cmdSend_Click() {
    if (TCP1->state() != QAbstractSocket::ConnectedState) {
        Tell("The message cannot be sent: there is no connection (press Connect first).");
        return;
    }
    // Line breaks travel as the counters' text boxes keep them: CR LF.
    QString text = MessageBox->toPlainText();
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    // The text is encoded in the code page from the settings; when that yields no bytes, nothing
    // is sent and nothing is told.
    QByteArray bytes = EncodeText(text, settings_.CodePage);
    if (bytes.isEmpty()) return;
    // write returns the count of bytes accepted, or -1 on failure, so both a short write and a
    // failed one are reported.
    if (TCP1->write(bytes) != bytes.size())
        Tell("The message was not sent: " + TCP1->errorString());
}

void frmMessage::CashDraw_Click() {
    // Window events run between the port steps; a second click meanwhile
    // must not open the ports again.
    if (kicking_) return;
    kicking_ = true;
    // The operator may close the window while those events run; after the
    // kick only what outlives the window is touched.
    QPointer<frmMessage> alive(this);
    ui::Prompt& prompt = Prompt();
    const MessageSettings settings = settings_;
    QString error;
    // Both ports are given to KickBoth, which fills error on failure; the callback lets window
    // events run between the port steps.
    bool ok = CashDrawer::KickBoth(QString::fromStdString(settings.SerialPort1),
                                   QString::fromStdString(settings.SerialPort2), &error,
                                   [] { QCoreApplication::processEvents(); });
    // kicking_ is a member of this window, so it is cleared only while the window still exists.
    if (alive) kicking_ = false;
    if (!ok)
        prompt.Message(("The cash drawer was not opened: " + error + ".").toStdString(),
                       ui::Buttons::Ok);
}

}  // namespace core

#include "moc_frmMessage.cpp"
