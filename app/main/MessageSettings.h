#pragma once

#include <string>

namespace core {

struct Session;

// The installation settings the counter messages and the cash drawer use.
struct MessageSettings {
    int MessagePort = 1007;                     // port of the counters' listeners (and ours)
    std::string ListenAddress;                  // where ours listens ("": every address)
    std::string CodePage = "Windows-1252";      // how message texts travel
    std::string CounterHostPrefix = "Counter";  // host of counter n: prefix followed by n
    std::string SerialPort1 = "/dev/ttyS0";     // the device of serial port 1 (first cash drawer)
    std::string SerialPort2 = "/dev/ttyS1";     // the device of serial port 2 (second cash drawer)
};

// The values of the session's settings; the defaults above when it has none.
MessageSettings MessageSettingsOf(const Session& session);

}  // namespace core
