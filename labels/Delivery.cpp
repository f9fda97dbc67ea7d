/*
 * Turns a target text into a PrinterTarget and sends a run's printer bytes to it. ParseTarget
 * splits the text at its first colon into a scheme and the rest. Deliver then routes by kind:
 * devices are written directly, tcp targets go through a QTcpSocket, cups queues through an lp
 * process fed on its standard input, and files through WriteFileReplacing. Every route reports
 * failure by throwing LabelError, and routes that hold a target name its settings text through
 * Fail.
 */
#include "labels/Delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>

#include "core/sql/sqlite/SqlServerRuntime.h"
#include "labels/LabelText.h"

namespace labels {

namespace {

// Bounds the wait for a connection, for lp to start and for lp to be reaped after a kill.
constexpr int kConnectMs = 5000;
// Bounds flushing the socket, disconnecting and the whole lp run.
constexpr int kWriteMs = 30000;

// Every failure on a known target ends here, so the message always names the target as the
// settings wrote it.
[[noreturn]] void Fail(const PrinterTarget& t, const std::string& why) {
    throw LabelError("The label printer " + t.text + " could not be used: " + why);
}

bool IsRegularOrMissing(const std::string& path) {
    struct stat st {};
    // Any stat failure counts as missing, not only a missing path, so such a path takes the
    // temporary-file route of WriteFileReplacing.
    if (::stat(path.c_str(), &st) != 0) return true;
    return S_ISREG(st.st_mode);
}

// Writes to a device or a pipe that already exists. A pipe without a reader
// is refused at once rather than waited for.
void WriteDirect(const std::string& path, const QByteArray& bytes, const PrinterTarget* t) {
    // With no target, as in the call from WriteFileReplacing, the message names the path instead
    // of a printer.
    auto fail = [&](const std::string& why) {
        if (t) Fail(*t, why);
        throw LabelError("The file " + path + " could not be written: " + why);
    };
    struct stat st {};
    const bool pipe = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    // A pipe is opened non-blocking so that an open with no reader fails at once with ENXIO
    // instead of waiting for one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (pipe ? O_NONBLOCK : 0));
    if (fd < 0)
        fail(errno == ENXIO && pipe ? std::string("no program reads the pipe")
                                    : std::string(std::strerror(errno)));
    // Blocking is turned back on, so each write below waits for the reader instead of failing with
    // EAGAIN on a full pipe.
    if (pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take fewer bytes than asked, so the loop carries on from where it stopped; a
    // write cut short by a signal is retried.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            fail(why);
        }
        p += n;
        left -= n;
    }
    // A failed close is reported as a failed delivery too.
    if (::close(fd) != 0) fail(std::strerror(errno));
}

void SendTcp(const PrinterTarget& t, const QByteArray& bytes) {
    QTcpSocket s;
    s.connectToHost(QString::fromStdString(t.path), static_cast<quint16>(t.port));
    if (!s.waitForConnected(kConnectMs)) Fail(t, s.errorString().toStdString());
    qsizetype done = 0;
    while (done < bytes.size()) {
        // QTcpSocket::write only buffers the bytes; the waits below do the sending.
        const qint64 n = s.write(bytes.constData() + done, bytes.size() - done);
        if (n < 0) Fail(t, s.errorString().toStdString());
        done += n;
    }
    // Each wait must see progress within kWriteMs, and the loop ends when nothing is left
    // buffered.
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(kWriteMs)) Fail(t, s.errorString().toStdString());
    s.disconnectFromHost();
    // The wait is skipped when the disconnect has already completed.
    if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(kWriteMs);
}

void SendCups(const PrinterTarget& t, const QByteArray& bytes) {
    QProcess lp;
    // Fixed program and arguments; the queue is one argument, never shell text.
    lp.start("lp", {"-d", QString::fromStdString(t.path), "-o", "raw"});
    if (!lp.waitForStarted(kConnectMs))
        Fail(t, "lp did not start (" + lp.errorString().toStdString() + ")");
    lp.write(bytes);
    // Closing the write channel gives lp the end of its input; until then lp keeps waiting for
    // more bytes.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(kWriteMs)) {
        lp.kill();
        lp.waitForFinished(kConnectMs);
        Fail(t, "lp did not finish");
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const std::string err =
            QString::fromLocal8Bit(lp.readAllStandardError()).trimmed().toStdString();
        Fail(t, "lp refused the labels" + (err.empty() ? std::string() : ": " + err));
    }
}

}  // namespace

PrinterTarget ParseTarget(const std::string& text) {
    PrinterTarget t;
    t.text = text;
    const auto colon = text.find(':');
    // Without a colon both scheme and rest are empty, so the check below refuses the text.
    const std::string scheme = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    auto bad = [&] {
        throw LabelError("\"" + text +
                         "\" is no label printer target (device:<path>, tcp:<host>:<port>, "
                         "cups:<queue> or file:<path>).");
    };
    if (rest.empty()) bad();
    if (scheme == "device") {
        t.kind = PrinterTarget::Kind::Device;
        t.path = rest;
    } else if (scheme == "file") {
        t.kind = PrinterTarget::Kind::File;
        t.path = rest;
    } else if (scheme == "cups") {
        t.kind = PrinterTarget::Kind::Cups;
        t.path = rest;
    } else if (scheme == "tcp") {
        t.kind = PrinterTarget::Kind::Tcp;
        // The last colon splits host from port, so a host may itself contain colons.
        // "tcp:printer:9100" gives path "printer" and port 9100, while "tcp::9100" has c == 0 and
        // is refused.
        const auto c = rest.rfind(':');
        if (c == std::string::npos || c == 0) bad();
        t.path = rest.substr(0, c);
        const std::string port = rest.substr(c + 1);
        // At most five digits keeps std::stoi from overflowing; the range check then refuses 0 and
        // values such as 70000.
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos)
            bad();
        t.port = std::stoi(port);
        if (t.port < 1 || t.port > 65535) bad();
    } else {
        bad();
    }
    return t;
}

void Deliver(const PrinterTarget& target, const QByteArray& bytes) {
    switch (target.kind) {
        case PrinterTarget::Kind::Device:
            WriteDirect(target.path, bytes, &target);
            return;
        case PrinterTarget::Kind::Tcp:
            SendTcp(target, bytes);
            return;
        case PrinterTarget::Kind::Cups:
            SendCups(target, bytes);
            return;
        case PrinterTarget::Kind::File:
            try {
                WriteFileReplacing(target.path, bytes);
            } catch (const LabelError& e) {
                // The file's own reason follows the target text in the message.
                Fail(target, e.what());
            }
            return;
    }
}

void WriteFileReplacing(const std::string& path, const QByteArray& bytes) {
    // An existing device or pipe is written in place rather than replaced by rename.
    if (!IsRegularOrMissing(path)) {
        WriteDirect(path, bytes, nullptr);
        return;
    }
    // Written under a name of its own beside the file, every write, the
    // flush and the close checked, then moved into place in one step: an
    // earlier file is never left half written. Why it failed is told as the
    // system said it (a full disk as the database's full disk is told).
    const QFileInfo target(QString::fromStdString(path));
    const std::string folder = target.absolutePath().toStdString();
    // The temporary file sits in the same folder, so rename replaces the target in one step on one
    // filesystem. For "/out/zebra.txt" it is "/out/.zebra.txt.XXXXXX", and mkstemp replaces the
    // six X.
    std::string part = folder + "/." + target.fileName().toStdString() + ".XXXXXX";
    auto fail = [&](int error) {
        const std::string why = error == ENOSPC || error == EDQUOT
                                    ? sql::FullDiskText(folder)
                                    : std::string(std::strerror(error));
        throw LabelError("The file " + path + " could not be written: " + why);
    };
    const int fd = ::mkstemp(part.data());
    if (fd < 0) fail(errno);
    // Holds the first error only. Later steps run only while it is zero, except close, which
    // always runs so the descriptor is released.
    int error = 0;
    // the earlier file's mode, as a replacement keeps it
    struct stat before {};
    // When the path is missing, the temporary file keeps the mode mkstemp gave it.
    if (::stat(path.c_str(), &before) == 0 && ::fchmod(fd, before.st_mode & 07777) != 0)
        error = errno;
    const char* p = bytes.constData();
    for (qsizetype left = bytes.size(); error == 0 && left > 0;) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n == 0) error = ENOSPC;  // no room, and the system says not why
        if (n <= 0) break;
        p += n;
        left -= n;
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(part.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(part.c_str());
        fail(error);
    }
}

}  // namespace labels
