#pragma once

#include <sys/types.h>

#include <QIODevice>
#include <QString>
#include <functional>

namespace report {

// A file being written (an export, a print to a PDF file): a file of its own
// beside the one asked for, under a name no other writer uses, whose every
// write, flush and close is checked, and whose size is compared with what
// was written. It takes the file's place only whole, in one step (Keep); it
// is removed unless it did.
class PartFile : public QIODevice {
  public:
    explicit PartFile(const QString& target);
    ~PartFile() override;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Makes the part file, and notes the file asked for as it is now (see
    // TargetChanged); false (Errno() says why) when the folder takes none.
    bool Create();

    const QString& Target() const { return target_; }
    const QString& Part() const { return part_; }
    bool Failed() const { return errno_ != 0; }
    int Errno() const { return errno_; }

    // Flushes the file to the disk and closes it; false when a write, the
    // flush or the close failed, or the file does not hold every byte
    // written.
    bool Finish();

    // Whether the file asked for is another than the one there (or not
    // there) when Create was called: one written meanwhile by someone else.
    bool TargetChanged() const;

    // The whole part file takes the place of the file asked for, in one
    // step: an earlier file is replaced, never removed first, and stays
    // where the part file cannot take its place.
    bool Keep();

    // The system calls a part file writes through. While one lives, every
    // part file makes its calls through it (a call left empty is the
    // system's own): a test's disk that refuses a write, a flush or a close.
    struct Calls {
        std::function<ssize_t(int fd, const void* data, size_t size)> write;
        std::function<int(int fd)> fsync;
        std::function<int(int fd)> close;
    };
    class UseCalls {
      public:
        explicit UseCalls(Calls calls);
        ~UseCalls();
        UseCalls(const UseCalls&) = delete;
        UseCalls& operator=(const UseCalls&) = delete;

      private:
        const Calls* before_;
        Calls calls_;
    };

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

  private:
    // What a file is: there or not, and which (device, inode, time, size).
    struct Seen {
        bool there = false;
        dev_t device = 0;
        ino_t inode = 0;
        long long seconds = 0, nanoseconds = 0, size = 0;
        bool operator==(const Seen& o) const;
    };
    static Seen Look(const QString& path);

    QString target_;
    QString part_;
    Seen before_;
    int fd_ = -1;
    int errno_ = 0;
    qint64 written_ = 0;
    bool kept_ = false;
};

// Why a file could not be written, in the words the database's full disk
// uses where the disk is full.
QString NotWritten(const QString& file, int error);

}  // namespace report
