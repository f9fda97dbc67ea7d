#pragma once

#include <QString>
#include <functional>

namespace core {

// Opens the cash drawers that hang on the serial ports: the kick text is
// written once to each port, at 9600 baud, 8 data bits, no parity, one stop
// bit. A port is open only for its write.
class CashDrawer {
  public:
    static constexpr const char* kKickText = "Hello";

    // Writes the kick text to the device (a path such as /dev/ttyS0) and closes
    // it again, also after a failed write. false with the reason in error.
    static bool Kick(const QString& device, QString* error = nullptr);

    // The kick on port 1 and then on port 2. The first failure ends it: the
    // port after it is not tried. pendingEvents runs between the steps so the
    // window stays responsive. false with the reason in error.
    static bool KickBoth(const QString& device1, const QString& device2, QString* error,
                         const std::function<void()>& pendingEvents = {});
};

}  // namespace core
