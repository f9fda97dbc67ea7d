// Whole runs: the floor run's command, two runs at once, the command file
// replaced whole.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "core/labels/Delivery.h"
#include "core/labels/LabelQueue.h"
#include "core/labels/LabelRuns.h"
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
    EXPECT_EQ(labels::RunFloorLabels(session, grid, {}), "");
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

}  // namespace
}  // namespace labeltest
