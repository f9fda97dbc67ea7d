#include "core/report/PartFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/sql/sqlite/SqlServerRuntime.h"

namespace report {

namespace {

std::atomic<const PartFile::Calls*> calls{nullptr};

ssize_t Write(int fd, const void* data, size_t size) {
    const PartFile::Calls* c = calls;
    return c && c->write ? c->write(fd, data, size) : ::write(fd, data, size);
}
int Fsync(int fd) {
    const PartFile::Calls* c = calls;
    return c && c->fsync ? c->fsync(fd) : ::fsync(fd);
}
int Close(int fd) {
    const PartFile::Calls* c = calls;
    return c && c->close ? c->close(fd) : ::close(fd);
}

}  // namespace

PartFile::UseCalls::UseCalls(Calls c) : before_(calls), calls_(std::move(c)) {
    calls = &calls_;
}
PartFile::UseCalls::~UseCalls() {
    calls = before_;
}

PartFile::PartFile(const QString& target) : target_(target) {}

PartFile::~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!part_.isEmpty() && !kept_) ::unlink(QFile::encodeName(part_).constData());
}

bool PartFile::Seen::operator==(const Seen& o) const {
    return there == o.there &&
           (!there || (device == o.device && inode == o.inode && seconds == o.seconds &&
                       nanoseconds == o.nanoseconds && size == o.size));
}

PartFile::Seen PartFile::Look(const QString& path) {
    Seen seen;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return seen;
    seen.there = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.seconds = st.st_mtim.tv_sec;
    seen.nanoseconds = st.st_mtim.tv_nsec;
    seen.size = st.st_size;
    return seen;
}

bool PartFile::Create() {
    before_ = Look(target_);
    const QFileInfo target(target_);
    // A name of its own each time: two writers of one file (two report
    // windows exporting to the same name) never write into one part file.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const QString name =
            QStringLiteral(".%1.%2.part")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QChar('0'));
        part_ = target.dir().absoluteFilePath(name);
        // the owner's alone, whatever the umask (Keep gives a replaced
        // file's mode back)
        fd_ = ::open(QFile::encodeName(part_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     0600);
        if (fd_ < 0 && errno != EEXIST) {
            errno_ = errno;
            part_.clear();
            return false;
        }
    }
    if (fd_ < 0) {
        errno_ = EEXIST;
        part_.clear();
        return false;
    }
    return open(QIODevice::WriteOnly);
}

bool PartFile::Finish() {
    if (fd_ >= 0) {
        if (errno_ == 0 && Fsync(fd_) != 0) errno_ = errno;
        if (Close(fd_) != 0 && errno_ == 0) errno_ = errno;
        fd_ = -1;
    }
    QIODevice::close();
    if (errno_ == 0) {
        // the file holds every byte written, and no other
        struct stat st {};
        if (::stat(QFile::encodeName(part_).constData(), &st) != 0)
            errno_ = errno;
        else if (st.st_size != written_)
            errno_ = EIO;
    }
    return errno_ == 0;
}

bool PartFile::TargetChanged() const {
    return !(Look(target_) == before_);
}

bool PartFile::Keep() {
    // A replaced file keeps its mode (one the operator made readable to
    // others stays so); a new one is the owner's alone, as the program's
    // files are.
    struct stat earlier {};
    if (::stat(QFile::encodeName(target_).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
        ::chmod(QFile::encodeName(part_).constData(), earlier.st_mode & 07777) != 0) {
        errno_ = errno;
        return false;
    }
    if (::rename(QFile::encodeName(part_).constData(), QFile::encodeName(target_).constData()) !=
        0) {
        errno_ = errno;
        return false;
    }
    kept_ = true;
    // the new name reaches the disk too
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

qint64 PartFile::writeData(const char* data, qint64 len) {
    if (fd_ < 0 || errno_ != 0) return -1;
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = Write(fd_, data + done, static_cast<size_t>(len - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            errno_ = errno;
            return -1;
        }
        if (n == 0) {
            // no room, and the system says not why
            errno_ = ENOSPC;
            return -1;
        }
        done += n;
        written_ += n;
    }
    return done;
}

QString NotWritten(const QString& file, int error) {
    if (error == ENOSPC || error == EDQUOT)
        return QString::fromStdString(
            sql::FullDiskText(QFileInfo(file).absolutePath().toStdString()));
    return file + " could not be written (" + QString::fromLocal8Bit(std::strerror(error)) + ")";
}

}  // namespace report
