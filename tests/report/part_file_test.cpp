// The file every export and print to a PDF file is written through: it is
// whole or the earlier file is left as it was, whatever the disk refuses,
// and two writers of one name never write into one file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>

#include "core/report/PartFile.h"
#include "fixtures/TempFolder.h"

using report::PartFile;

namespace {

class PartFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = QString::fromStdString(folder.Path().string());
        target = dir + "/report.pdf";
        Put(target, earlier);
    }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    QStringList Parts() const {
        return QDir(dir).entryList({"*.part"}, QDir::Files | QDir::Hidden);
    }
    // A report's bytes: many writes, as a PDF writer makes them.
    static QByteArray Bytes(char fill, int size) { return QByteArray(size, fill); }
    static bool WriteInSteps(PartFile& f, const QByteArray& bytes) {
        for (qsizetype at = 0; at < bytes.size(); at += 4096)
            if (f.write(bytes.mid(at, 4096)) < 0) return false;
        return true;
    }

    fixtures::TempFolder folder{"part_file"};
    QString dir, target;
    const QByteArray earlier = "%PDF-1.4 the earlier report, whole";
};

TEST_F(PartFileTest, AWholeFileTakesThePlaceOfTheEarlierOne) {
    const QByteArray report = Bytes('r', 300000);
    {
        PartFile f(target);
        ASSERT_TRUE(f.Create());
        EXPECT_TRUE(f.Part().startsWith(dir + "/.report.pdf.")) << f.Part().toStdString();
        ASSERT_TRUE(WriteInSteps(f, report));
        // nothing of it shows under the file's own name until it is whole
        EXPECT_EQ(Read(target), earlier);
        ASSERT_TRUE(f.Finish());
        EXPECT_EQ(Read(target), earlier);
        ASSERT_TRUE(f.Keep());
    }
    EXPECT_EQ(Read(target), report);
    EXPECT_TRUE(Parts().isEmpty());
}

// Two report windows export to one name at once: each writes a file of its
// own, and the name holds the one put in place last, whole.
TEST_F(PartFileTest, TwoWritersOfOneNameEachWriteTheirOwnFile) {
    const QByteArray first = Bytes('1', 90000), second = Bytes('2', 50000);
    PartFile a(target), b(target);
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(WriteInSteps(a, first.left(40000)));
    ASSERT_TRUE(b.Create());
    EXPECT_NE(a.Part(), b.Part());
    ASSERT_TRUE(WriteInSteps(b, second));
    ASSERT_TRUE(WriteInSteps(a, first.mid(40000)));
    ASSERT_TRUE(a.Finish());
    ASSERT_TRUE(a.Keep());
    EXPECT_EQ(Read(target), first);
    ASSERT_TRUE(b.Finish());
    ASSERT_TRUE(b.Keep());
    EXPECT_EQ(Read(target), second);
    EXPECT_TRUE(Parts().isEmpty());
}

// The part file is gone when its time comes (another program removed it):
// the earlier file stays, for it is never removed to make room.
TEST_F(PartFileTest, TheEarlierFileStaysWhereThePartFileCannotTakeItsPlace) {
    PartFile f(target);
    ASSERT_TRUE(f.Create());
    ASSERT_TRUE(WriteInSteps(f, Bytes('r', 20000)));
    ASSERT_TRUE(f.Finish());
    ASSERT_TRUE(QFile::remove(f.Part()));
    EXPECT_FALSE(f.Keep());
    EXPECT_EQ(f.Errno(), ENOENT);
    EXPECT_EQ(Read(target), earlier);
}

// What the disk refuses, each at the file itself: a write the system cuts
// short for a file grown past its limit (a real one, set on this process),
// a full disk, a flush or close that fails, a part file shrunk by someone
// else while it was written. Each: the file is not whole, says why, and
// leaves the earlier file as it was and no part file.
TEST_F(PartFileTest, WhatTheDiskRefusesLeavesTheEarlierFile) {
    const auto fails = [](int error) {
        return [error](auto...) -> ssize_t { return errno = error, -1; };
    };
    struct Refusal {
        const char* what;
        PartFile::Calls calls;
        int error;
        std::function<void(PartFile&)> meanwhile;
        bool fileTooLarge = false;
    };
    const Refusal refusals[] = {
        {"the file grows past the process's limit", {}, EFBIG, {}, true},
        {"a full disk", {fails(ENOSPC), {}, {}}, ENOSPC, {}},
        {"a write the disk cuts short, then refuses",
         {[](int fd, const void* data, size_t size) -> ssize_t {
              if (::lseek(fd, 0, SEEK_CUR) >= 50000) return errno = ENOSPC, -1;
              return ::write(fd, data, std::min<size_t>(size, 1000));
          },
          {},
          {}},
         ENOSPC,
         {}},
        {"the flush", {{}, [](int) { return errno = EIO, -1; }, {}}, EIO, {}},
        {"the close",
         {{},
          {},
          [](int fd) {
              ::close(fd);
              return errno = EIO, -1;
          }},
         EIO,
         {}},
        {"the part file shrunk meanwhile",
         {},
         EIO,
         [](PartFile& f) {
             ASSERT_EQ(::truncate(QFile::encodeName(f.Part()).constData(), 100), 0);
         }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        {
            PartFile f(target);
            ASSERT_TRUE(f.Create());
            bool written = false;
            {
                PartFile::UseCalls calls(r.calls);
                rlimit before{};
                void (*signalBefore)(int) = SIG_DFL;
                if (r.fileTooLarge) {
                    // past the limit the system signals the process and
                    // refuses the write; the signal is not wanted here
                    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
                    signalBefore = std::signal(SIGXFSZ, SIG_IGN);
                    rlimit small = before;
                    small.rlim_cur = 64 * 1024 + 10;
                    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
                }
                written = WriteInSteps(f, Bytes('r', 200000));
                if (r.fileTooLarge) {
                    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
                    std::signal(SIGXFSZ, signalBefore);
                }
                if (r.meanwhile) r.meanwhile(f);
                EXPECT_FALSE(written && f.Finish());
            }
            EXPECT_EQ(f.Errno(), r.error) << f.Errno();
            EXPECT_EQ(Read(target), earlier);
        }
        EXPECT_EQ(Read(target), earlier);
        EXPECT_TRUE(Parts().isEmpty()) << Parts().join(", ").toStdString();
    }
    // a full disk is named as such
    EXPECT_TRUE(
        report::NotWritten(target, ENOSPC).contains("the disk that holds " + dir + " is full"))
        << report::NotWritten(target, ENOSPC).toStdString();
}

}  // namespace
