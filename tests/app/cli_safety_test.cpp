// The command-line tool with a second program on the same database and on a
// full disk: every text lands or is reported as failed, and a replacement
// that cannot be completed keeps the old database.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

#ifndef BACKOFFICE_CLI_PATH
#error "BACKOFFICE_CLI_PATH must name the backoffice-cli program"
#endif

namespace {

// The code is the tool's exit code, or -1 when Finish finds the process did not exit normally, so
// a crash can never pass as a success.
struct SafetyResult {
    int code = -1;
    std::string out, err;
};

// Each test gets its own temporary folder with settings naming the database Brivalto and a base
// schema of three tables, and runs the command-line tool as separate processes against that
// folder.
class CliSafety : public ::testing::Test {
  protected:
    CliSafety() {
        Write("settings.ini", "[Profile]\nDbName=Brivalto\n");
        Write("schema/base/01_tables.sql",
              "CREATE TABLE Department (DepartmentID int, DepartmentName varchar(50))\n"
              "GO\n"
              "CREATE TABLE Notes (Id int, Body varchar(8000))\n"
              "GO\n"
              "CREATE TABLE Copies (Id int, Body varchar(8000))\n");
    }
    ~CliSafety() override {
        // Unmounts the small file system if SmallDisk mounted one; otherwise the temporary folder
        // could not be removed.
        if (mounted_) ::umount(Dir("data").toUtf8().constData());
    }

    QString Dir(const char* sub) const { return dir_.filePath(sub); }
    std::string ShopFile() const {
        return Dir("data").toStdString() + "/localhost/Brivalto.sqlite";
    }

    void Write(const QString& relative, const std::string& text) const {
        QString path = dir_.filePath(relative);
        // Parent folders are made first, so a path such as schema/base/02_fill.sql can be written
        // into a fresh folder.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    // held: the standard input is given later by Feed.
    QProcess* Start(QStringList args, const std::string& input = {}, bool held = false) const {
        // The caller owns the process; Finish deletes it.
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Strips the two variables from the inherited environment, leaving the --settings and
        // --data arguments as the only paths the tool is given.
        env.remove("BACKOFFICE_SETTINGS");
        env.remove("BACKOFFICE_DATA");
        p->setProcessEnvironment(env);
        p->start(QString::fromUtf8(BACKOFFICE_CLI_PATH),
                 QStringList{"--settings", Dir("settings.ini"), "--data", Dir("data")} + args);
        EXPECT_TRUE(p->waitForStarted());
        // A held start with no input leaves standard input open until Feed; any other start writes
        // the input and closes it at once, and an empty input just ends it.
        if (!input.empty() || !held) Feed(p, input);
        return p;
    }
    static void Feed(QProcess* p, const std::string& input) {
        p->write(input.data(), static_cast<qint64>(input.size()));
        // written now, not when the test next waits on this process
        while (p->bytesToWrite() > 0 && p->waitForBytesWritten(30000)) {
        }
        // Closing the channel gives the tool end of input, which the sql command needs before it
        // can finish.
        p->closeWriteChannel();
    }
    static SafetyResult Finish(QProcess* p) {
        EXPECT_TRUE(p->waitForFinished(120000));
        SafetyResult r;
        // A process that did not exit normally reports -1, whatever its exit code reads.
        r.code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        r.out = p->readAllStandardOutput().toStdString();
        r.err = p->readAllStandardError().toStdString();
        delete p;
        return r;
    }
    SafetyResult Cli(QStringList args, const std::string& input = {}) const {
        return Finish(Start(args, input));
    }
    SafetyResult CreateDb(QStringList extra = {}) const {
        return Cli(QStringList{"create-db", "--base-only", "--schema", Dir("schema")} + extra);
    }
    std::string Scalar(const std::string& query) const {
        SafetyResult r = Cli({"sql", QString::fromStdString(query)});
        EXPECT_EQ(r.code, 0) << r.err;
        // "n\n-\n<value>\n(1 row)\n"
        auto lines = QString::fromStdString(r.out).split('\n');
        // The value is on the third line of the output; when there are fewer lines, the whole
        // output is returned so that a failed comparison shows it.
        return lines.size() > 2 ? lines[2].trimmed().toStdString() : r.out;
    }

    // The data folder on a file system of `kb` kilobytes; false when this
    // process may not mount one (the test is then skipped).
    bool SmallDisk(int kb) {
        // The folder is made before the root check, so it exists whether or not the mount happens.
        QDir().mkpath(Dir("data"));
        // Mounting needs root; returning false makes the test skip.
        if (::geteuid() != 0) return false;
        const std::string opts = "size=" + std::to_string(kb) + "k";
        mounted_ =
            ::mount("tmpfs", Dir("data").toUtf8().constData(), "tmpfs", 0, opts.c_str()) == 0;
        return mounted_;
    }
    // Fills the small disk up to `leaveKb` kilobytes.
    void Fill(int leaveKb) {
        const QString fill = Dir("data") + "/fill";
        {
            QFile f(fill);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            // Writes 4096-byte blocks until a write or flush comes up short, which happens when
            // the disk is full.
            while (f.write(block) == block.size() && f.flush()) {
            }
        }
        QFile f(fill);
        // Shrinking the file frees leaveKb kilobytes; Fill(96) frees 98304 bytes. The max keeps
        // the size from going below zero when the file is smaller than that.
        ASSERT_TRUE(f.resize(std::max<qint64>(0, f.size() - leaveKb * 1024)));
    }

    QTemporaryDir dir_;
    bool mounted_ = false;
};

// Each program's ids are program * 1000 + i, so 1000–1199 and 2000–2199, giving 400 departments
// and 400 notes; the join shows every note found its department.
TEST_F(CliSafety, TwoProgramsWritingAtOnceBothLandEveryText) {
    SafetyResult made = CreateDb();
    ASSERT_EQ(made.code, 0) << made.err;
    constexpr int kTexts = 200;
    auto texts = [](int program) {
        std::string in;
        for (int i = 0; i < kTexts; ++i) {
            const std::string id = std::to_string(program * 1000 + i);
            // a save's shape: read first (is the number free?), then write
            in += "if not exists (select * from Department where DepartmentID = " + id +
                  ") insert into Department values (" + id +
                  ", 'first');\n"
                  "insert into Notes select " +
                  id + ", max(DepartmentName) from Department\nGO\n";
        }
        return in;
    };
    // Both processes are started held, so both are running before either gets its statements and
    // the two write at once.
    QProcess* a = Start({"sql"}, {}, true);
    QProcess* b = Start({"sql"}, {}, true);
    const std::string ta = texts(1), tb = texts(2);
    Feed(a, ta);
    Feed(b, tb);
    SafetyResult ra = Finish(a), rb = Finish(b);
    EXPECT_EQ(ra.code, 0) << ra.err;
    EXPECT_EQ(rb.code, 0) << rb.err;
    // Both outputs must have no error text at all, not just exit with 0.
    EXPECT_EQ(ra.err + rb.err, "");
    EXPECT_EQ(Scalar("select count(*) as n from Department"), std::to_string(2 * kTexts));
    EXPECT_EQ(Scalar("select count(*) as n from Notes"), std::to_string(2 * kTexts));
    EXPECT_EQ(
        Scalar("select count(*) as n from Department d join Notes n on n.Id = d.DepartmentID"),
        std::to_string(2 * kTexts));
}

TEST_F(CliSafety, ACommitThatFindsTheDiskFullIsAFailure) {
    if (!SmallDisk(2048)) GTEST_SKIP() << "needs root to mount a small file system";
    ASSERT_EQ(CreateDb().code, 0);
    // about 240 kB to copy
    ASSERT_EQ(Cli({"sql"},
                  "insert into Notes values (1, replicate('n', 8000))\nGO\n"
                  "insert into Notes select Id + 1, Body from Notes\nGO\n"
                  "insert into Notes select Id + 2, Body from Notes\nGO\n"
                  "insert into Notes select Id + 4, Body from Notes\nGO\n"
                  "insert into Notes select Id + 8, Body from Notes\nGO\n"
                  "insert into Notes select Id + 16, Body from Notes where Id <= 14\n")
                  .code,
              0);
    // The inserts yield 1, then 2, 4, 8, 16, and finally 14 more rows: 30 rows of 8000 characters,
    // about 240 kB, and each statement copies all of them.
    ASSERT_EQ(Scalar("select count(*) as n from Notes"), "30");
    // Two copies of about 240 kB each cannot fit in 96 kB, so the batch fails only when it
    // commits.
    Fill(96);  // room for the shared-memory file, not for the copies
    SafetyResult r = Cli(
        {"sql", "insert into Copies select * from Notes; insert into Copies select * from Notes"});
    EXPECT_EQ(r.code, 1) << r.out;
    // Neither insert may be reported as done, and the count of 0 in Copies afterwards shows
    // neither of them landed.
    EXPECT_EQ(r.out.find("rows affected"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("full"), std::string::npos) << r.err;
    // The fill file is removed first so the checking queries have room to run.
    QFile::remove(Dir("data") + "/fill");
    EXPECT_EQ(Scalar("select count(*) as n from Copies"), "0");
    EXPECT_EQ(Scalar("select count(*) as n from Notes"), "30");
}

TEST_F(CliSafety, AReplacementOnAFullDiskKeepsTheOldDatabase) {
    if (!SmallDisk(3072)) GTEST_SKIP() << "needs root to mount a small file system";
    ASSERT_EQ(CreateDb().code, 0);
    ASSERT_EQ(Cli({"sql", "insert into Department values (2, 'Kept')"}).code, 0);
    // a new database whose log fits on the disk, but not the log and the
    // file it is written into
    std::string fill = "insert into Notes values (1, replicate('x', 1500))\n";
    // One row doubled ten times makes 1024 rows of 1500 characters, about 1.5 MB, on a 3 MB disk.
    for (int i = 0; i < 10; ++i) fill += "GO\ninsert into Notes select Id, Body from Notes\n";
    Write("schema/base/02_fill.sql", fill);
    SafetyResult r = CreateDb({"--force"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out.find("Created"), std::string::npos) << r.out;
    EXPECT_EQ(Scalar("select count(*) as n from Department where DepartmentName = 'Kept'"), "1");
    const QString folder = Dir("data") + "/localhost";
    // Only the two database files may remain in the folder; the failed replacement leaves no other
    // file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({"Brivalto.sqlite", "Master.sqlite"}));
    EXPECT_GT(QFileInfo(folder + "/Master.sqlite").size(), 0);
}

TEST_F(CliSafety, AMasterDatabaseThatCannotBeMadeIsNotLeftEmpty) {
    if (!SmallDisk(1024)) GTEST_SKIP() << "needs root to mount a small file system";
    ASSERT_EQ(CreateDb().code, 0);
    const QString master = Dir("data") + "/localhost/Master.sqlite";
    // With Master removed and the disk then filled to 0 kB, opening the Master catalog must create
    // the file and fail.
    ASSERT_TRUE(QFile::remove(master));
    Fill(0);
    SafetyResult r = Cli({"sql", "--catalog", "Master", "select 1 as n"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find("Master.sqlite"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("full"), std::string::npos) << r.err;
    // The failed creation must remove the file rather than leave an empty Master.sqlite.
    EXPECT_FALSE(QFileInfo::exists(master));
}

}  // namespace
