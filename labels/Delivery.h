#pragma once
// Sending printer commands to a label printer. A target is named in the
// settings as one of:
//   device:<path>       a printer device (/dev/usb/lp0), written as it is
//   tcp:<host>:<port>   a network printer's raw port (usually 9100)
//   cups:<queue>        a CUPS queue, printed raw ("lp -d <queue> -o raw")
//   file:<path>         a file (written under a temporary name and renamed
//                       over the old one) or a named pipe (written to)
#include <QByteArray>
#include <string>

#include "labels/LabelText.h"

namespace labels {

struct PrinterTarget {
    enum class Kind { Device, Tcp, Cups, File };
    Kind kind = Kind::File;
    std::string path;  // device, file or pipe path; the host for tcp; the queue for cups
    int port = 0;
    std::string text;  // the target as the settings name it
};

// LabelError naming the text when it is no target.
PrinterTarget ParseTarget(const std::string& text);

// Sends the bytes to the target; LabelError naming the target when it cannot
// be opened or reached, or the bytes cannot all be written.
void Deliver(const PrinterTarget& target, const QByteArray& bytes);

// Writes a file whole: to a temporary name beside it, then renamed over the
// path, so a reader at work keeps the old file. A path that is a named pipe
// or a device is written directly. LabelError naming the path on failure.
void WriteFileReplacing(const std::string& path, const QByteArray& bytes);

}  // namespace labels
