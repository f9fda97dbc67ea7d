/*
 * Kick opens one serial port, sets it to 9600 baud, 8 data bits, no parity, one stop bit and no
 * flow control, writes kKickText, waits for it to drain and closes the port on every path.
 * KickBoth calls Kick for two devices in order and runs pendingEvents before, between and after
 * the two kicks.
 */
#include "app/main/CashDrawer.h"

#include <QSerialPort>

namespace core {

namespace {
// Each wait for the port to drain gives up after this long, and the kick then fails as a write
// failure.
constexpr int kWriteWaitMs = 2000;
}

bool CashDrawer::Kick(const QString& device, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // A name that is blank or only spaces fails before any port is opened.
    if (device.trimmed().isEmpty()) return fail("no device is set for the port");
    QSerialPort port;
    port.setPortName(device);
    if (!port.open(QIODevice::ReadWrite))
        return fail(QString("%1 cannot be opened: %2").arg(device, port.errorString()));
    bool set = port.setBaudRate(QSerialPort::Baud9600) && port.setDataBits(QSerialPort::Data8) &&
               port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop) &&
               port.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        QString why = port.errorString();
        port.close();
        return fail(QString("%1 cannot be set to 9600 baud: %2").arg(device, why));
    }
    const QByteArray kick(kKickText);
    qint64 written = port.write(kick);
    // A short write counts as a failure. The loop waits only while bytes are still queued, and a
    // wait that times out leaves ok false.
    bool ok = written == kick.size();
    while (ok && port.bytesToWrite() > 0) ok = port.waitForBytesWritten(kWriteWaitMs);
    if (!ok) {
        QString why = port.errorString();
        port.close();
        return fail(QString("writing to %1 failed: %2").arg(device, why));
    }
    port.close();
    return true;
}

bool CashDrawer::KickBoth(const QString& device1, const QString& device2, QString* error,
                          const std::function<void()>& pendingEvents) {
    auto pending = [&] {
        if (pendingEvents) pendingEvents();
    };
    pending();
    // A failure returns at once, so no later pendingEvents call runs.
    if (!Kick(device1, error)) return false;
    pending();
    if (!Kick(device2, error)) return false;
    pending();
    return true;
}

}  // namespace core
