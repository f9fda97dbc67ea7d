/*
 * Builds a MessageSettings from the session's Settings one field at a time. When the session has
 * no settings, it returns the struct's defaults unchanged.
 */
#include "app/main/MessageSettings.h"

#include <QString>

#include "core/Session.h"
#include "core/Settings.h"

namespace core {

MessageSettings MessageSettingsOf(const Session& session) {
    MessageSettings s;
    const Settings* settings = session.settings;
    if (!settings) return s;
    s.MessagePort = settings->MessagePort();
    // Trimmed, so a value of only spaces counts as empty.
    s.ListenAddress =
        QString::fromStdString(settings->Value("Messages/ListenAddress")).trimmed().toStdString();
    s.CodePage = settings->CounterCodePage();
    s.CounterHostPrefix = settings->CounterHostPrefix();
    s.SerialPort1 = settings->CashDrawerDevice(1);
    s.SerialPort2 = settings->CashDrawerDevice(2);
    return s;
}

}  // namespace core
