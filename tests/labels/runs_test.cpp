// Whole runs: the floor run's command, two runs at once, the command file
// replaced whole.
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

#include "core/sql/sqlite/SqliteConnection.h"
#include "labels/Delivery.h"
#include "labels/LabelQueue.h"
#include "labels/LabelRuns.h"
#include "labels/LabelTestShop.h"

namespace labeltest {
namespace {

class Runs : public LabelShop {
  protected:
    void FloorGrid() {
        grid.SetColumns({"R", "BarCode", "Description", "Qty", "Sale"});
        grid.AddRow({"3", "4021", "Sugar", "2", "85"});
    }
    // Waits (for a started program) until the file is there; false if it
    // never comes.
    static bool AppearsSoon(const std::string& path) {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(QString::fromStdString(path)) && t.elapsed() < 20000)
            QThread::msleep(20);
        return QFile::exists(QString::fromStdString(path));
    }
};

TEST_F(Runs, TheFloorRunStartsTheInstallationsCommandWithTheFilesPath) {
    const std::string script = folder.File("send-labels");
    {
        QFile f(QString::fromStdString(script));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\ncp \"$1\" '" + folder.File("sent.part") + "' && mv '" +
                 folder.File("sent.part") + "' '" + folder.File("sent.txt") + "'\n")
                    .c_str());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    settings->Set("Labels/Folder", folder.File("out"));
    settings->Set("Labels/FloorCommand", script);
    FloorGrid();
    EXPECT_EQ(labels::RunFloorLabels(session, grid, {}).note, "");
    ASSERT_TRUE(AppearsSoon(folder.File("sent.txt")));
    EXPECT_EQ(Slurp(folder.File("sent.txt")), Slurp(folder.File("out") + "/dorvel.txt"));
    EXPECT_EQ(Slurp(folder.File("sent.txt")).find("^FD4021(3)     Rs.85^FS") != std::string::npos,
              true);
}

TEST_F(Runs, AFloorRunWithoutACommandWritesTheFileAndSaysWhatIsMissing) {
    settings->Set("Labels/Folder", folder.File("out"));
    FloorGrid();
    try {
        labels::RunFloorLabels(session, grid, {});
        FAIL() << "no error";
    } catch (const labels::LabelError& e) {
        EXPECT_NE(std::string(e.what()).find("Labels/FloorCommand"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Slurp(folder.File("out") + "/dorvel.txt").substr(0, 6), "\r\n^XA ");
    settings->Set("Labels/FloorCommand", folder.File("no-such-program"));
    EXPECT_THROW(labels::RunFloorLabels(session, grid, {}), labels::LabelError);
}

// A reader that holds the old command file open keeps reading the old file
// whole while a run replaces it.
TEST_F(Runs, ACommandFileIsReplacedWhole) {
    const std::string path = folder.File("zebra.txt");
    labels::WriteFileReplacing(path, "old labels\r\n");
    QFile reader(QString::fromStdString(path));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    labels::WriteFileReplacing(path, "new labels\r\n");
    EXPECT_EQ(reader.readAll().toStdString(), "old labels\r\n");
    EXPECT_EQ(Slurp(path), "new labels\r\n");
    EXPECT_THROW(labels::WriteFileReplacing(folder.File("no/such/folder/zebra.txt"), "x"),
                 labels::LabelError);
}

// A command file the disk refuses part way (a file size limit below the new
// file's size) is not put in place: the run is told why, and the earlier
// file stays as it was, with nothing beside it.
TEST_F(Runs, ACommandFileTheDiskRefusesLeavesTheEarlierFile) {
    const std::string path = folder.File("refused/zebra.txt");
    QDir().mkpath(QString::fromStdString(folder.File("refused")));
    labels::WriteFileReplacing(path, "old labels\r\n");
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    void (*onTooLarge)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool refused = false;
    try {
        labels::WriteFileReplacing(path,
                                   "^XA ^FO20,20 ^FD\u062d\u0644\u064a\u0628 1 Litre ^FS ^XZ\r\n");
    } catch (const labels::LabelError& e) {
        refused = std::string(e.what()).find(path) != std::string::npos;
    }
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, onTooLarge);
    EXPECT_TRUE(refused);
    EXPECT_EQ(Slurp(path), "old labels\r\n");
    EXPECT_EQ(
        QDir(QString::fromStdString(folder.File("refused"))).entryList(QDir::Files | QDir::Hidden),
        QStringList{"zebra.txt"});
}

// Two stations print at once on one shop database: each run's queue is its
// own connection's, so each prints only its own labels, whatever the other
// does between its filling and its read-back; the database's PoBarCode is
// not touched.
TEST_F(Runs, TwoRunsAtOnceEachPrintOnlyTheirOwnLabels) {
    Exec("insert into PoBarCode values (999, N'Left over', 9, 1)");
    auto other = std::make_unique<sql::SqliteConnection>(session.MainConnection->Properties(),
                                                         db->FilePath());
    other->Open();
    ui::DataGrid otherGrid;
    for (const char* c : {"R", "BarCode", "Description", "Qty", "BarQty", "Sale"})
        otherGrid.AddColumn(c);
    AddLine("1", "111", "Mine", "1", "2", "9");
    otherGrid.AddRow({"1", "222", "Theirs", "1", "3", "9"});

    sql::Connection& mine = *session.MainConnection;
    std::vector<labels::QueueRow> myRows, theirRows;
    {
        labels::PrivateLabelQueue myQueue(mine);
        labels::FillLabelQueue(mine, grid, {}, false, labels::BlankLineNumber::Zero);
        {
            // The other station starts, empties its queue and fills it ...
            labels::PrivateLabelQueue theirQueue(*other);
            labels::FillLabelQueue(*other, otherGrid, {}, false, labels::BlankLineNumber::Zero);
            myRows = labels::ReadQueue(mine, labels::ReadBackSql({}));
            // ... and this one starts again meanwhile.
            labels::PrivateLabelQueue again(mine);
            theirRows = labels::ReadQueue(*other, labels::ReadBackSql({}));
        }
    }
    ASSERT_EQ(myRows.size(), 2u);
    for (const auto& r : myRows) EXPECT_EQ(r.Description, "Mine");
    ASSERT_EQ(theirRows.size(), 3u);
    for (const auto& r : theirRows) EXPECT_EQ(r.Description, "Theirs");
    EXPECT_EQ(Rows("select Description from PoBarCode"), (std::vector<std::string>{"Left over"}));
    other->Close();
}

}  // namespace
}  // namespace labeltest
