// What a run prints and where: the TSPL bytes of each kind of label, control
// characters in texts, runs with nothing to print, the label folder, the
// position settings and the lines whose barcode the symbol cuts.
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "app/startup/Main.h"
#include "labels/LabelRuns.h"
#include "labels/LabelSettings.h"
#include "labels/LabelTestShop.h"
#include "labels/Tsc.h"
#include "labels/Zpl.h"

namespace labeltest {
namespace {

labels::QueueRow Row(std::int64_t barcode, const std::string& description, double price, int r) {
    return {sql::Value(barcode), description, sql::Value(price), sql::Value(r)};
}

labels::TscLayout Layout() {
    labels::TscLayout l;
    l.printerName = "TSC TTP-244 Plus";
    l.width = "104";
    l.height = "25";
    l.x1 = 16;
    l.x2 = 288;
    l.x3 = 560;
    l.y1 = 10;
    l.y2 = 40;
    l.y3 = 85;
    l.fontName = "Arial";
    l.shopName = "Brivalto";
    return l;
}

std::string Tspl(const std::vector<labels::QueueRow>& rows, labels::LabelKind kind,
                 const labels::TscLayout& layout = Layout()) {
    labels::TsplPort port([](const std::string&, const QByteArray&) {});
    labels::PrintTsc(rows, kind, layout, port);
    return port.Sent().toStdString();
}

const char* const kSetUp =
    "SIZE 104 mm,25 mm\r\nGAP 3 mm,0 mm\r\nSPEED 3\r\nDENSITY 10\r\nCODEPAGE 1252\r\n";

// The printer's own font stands in at the height asked for, in points
// (25 dots -> 9, 70 -> 25, 23 -> 8, 26 -> 9, 21 -> 7 at 203 dots an inch).
TEST(TsplBytes, APriceLabelWhole) {
    EXPECT_EQ(
        Tspl({Row(987, "  Basmati Rice Premium Quality 5kg", 120, 4)}, labels::LabelKind::Price),
        std::string(kSetUp) +
            "CLS\r\nCLS\r\n"
            "TEXT 16,20,\"0\",0,9,9,\"Brivalto\"\r\n"
            "TEXT 16,40,\"0\",0,25,25,\" Rs.120\"\r\n"
            "TEXT 8,105,\"0\",0,8,8,\"Basmati Rice Premium\"\r\n"
            "TEXT 16,130,\"0\",0,9,9,\"       987(4)  \"\r\n"
            "PRINT 1,1\r\n");
}

TEST(TsplBytes, ABarcodeLabelWhole) {
    EXPECT_EQ(Tspl({Row(8964000123456, "Basmati Rice Premium Quality 5kg", 120, 4)},
                   labels::LabelKind::Barcode),
              std::string(kSetUp) +
                  "CLS\r\nCLS\r\n"
                  "TEXT 16,10,\"0\",0,9,9,\"Brivalto\"\r\n"
                  "BARCODE 16,40,\"39\",40,0,0,2,4,\"123456\"\r\n"
                  "TEXT 16,125,\"0\",0,9,9,\"8964000123  Rs.120\"\r\n"
                  "TEXT 16,85,\"0\",0,7,7,\"Basmati Rice Premium\"\r\n"
                  "TEXT 16,105,\"0\",0,7,7,\"Quality 5kg\"\r\n"
                  "PRINT 1,1\r\n");
}

// A description Windows-1252 cannot hold goes in UTF-8, the printer switched
// to it for that line and back after it: never question marks.
TEST(TsplBytes, ArabicScriptPrintsInUtf8) {
    const std::string arabic = "زيت زيتون بكر ممتاز عبوة خمسة لتر";
    for (const labels::LabelKind kind : {labels::LabelKind::Price, labels::LabelKind::Barcode}) {
        const std::string tspl = Tspl({Row(8964000123456, arabic, 120, 4)}, kind);
        EXPECT_EQ(tspl.find('?'), std::string::npos) << tspl;
        const std::string first = "زيت زيتون بكر ممتاز عبوة";
        const size_t at = tspl.find("\"" + first + "\"");
        ASSERT_NE(at, std::string::npos) << tspl;
        const size_t line = tspl.rfind("\r\n", at) + 2;
        EXPECT_EQ(tspl.substr(line - 16, 16), "CODEPAGE UTF-8\r\n") << tspl;
        EXPECT_EQ(tspl.substr(tspl.find("\r\n", at) + 2, 15), "CODEPAGE 1252\r\n") << tspl;
    }
}

// A NUL or another control character in a description would end or corrupt
// a command: it prints as a blank on both routes.
TEST(LabelText, ControlCharactersPrintAsBlanks) {
    const std::string d = std::string("Tea") + '\0' + "Bag\x01" + "s\x7f";
    const std::string tspl = Tspl({Row(5, d, 20, 1)}, labels::LabelKind::Barcode);
    EXPECT_NE(tspl.find("\"Tea Bag s \""), std::string::npos) << tspl;
    EXPECT_EQ(tspl.find('\0'), std::string::npos);
    const QByteArray zpl = labels::ZplCommandFile({labels::ZplFloorLabel(Row(5, d, 20, 1), 1)});
    EXPECT_NE(zpl.indexOf("^FDTea Bag s ^FS"), -1) << zpl.toStdString();
    EXPECT_EQ(zpl.indexOf('\0'), -1);
    EXPECT_EQ(zpl.indexOf('\x01'), -1);
}

class ZplRun : public LabelShop {
  protected:
    void SetUp() override {
        LabelShop::SetUp();
        settings->Set("Labels/Folder", folder.File("labels"));
        // The default strip of a shop without label settings of its own.
        session.LabelX0 = 104.0;
        session.LabelX1 = 70.0;
        session.LabelX2 = 342.0;
        session.LabelX3 = 614.0;
        session.LabelY1 = 10.0;
        session.LabelY2 = 40.0;
        session.LabelY3 = 85.0;
    }
    bool NoFileIn(const std::string& dir) const {
        return QDir(QString::fromStdString(dir)).entryList(QDir::Files).isEmpty();
    }
};

// Nothing to print says so, leaves an empty command file in the label
// folder (nothing in the working folder) and leaves the counts.
TEST_F(ZplRun, NothingToPrintLeavesAnEmptyCommandFile) {
    AddSetting(kComputer, "ZEBRA", 70, 342, 614, 30);
    AddLine("1", "4021", "Sugar", "5", "2", "4.99");
    AddLine("2", "4022", "Salt", "5", "-", "20");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    const labels::RunResult run =
        labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Barcode);
    QDir::setCurrent(before);
    EXPECT_NE(run.note.find("Nothing was printed"), std::string::npos) << run.note;
    EXPECT_TRUE(run.labels.empty());
    EXPECT_TRUE(NoFileIn(folder.Path().string()));
    QFile txt(QString::fromStdString(folder.File("labels/ZEBRAzebra.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(txt.readAll(), QByteArray());
    EXPECT_EQ(reftest::Column(grid, "BarQty"), (std::vector<std::string>{"2", "-"}));
}

// The floor run with nothing to print writes nothing; the article run
// leaves an empty command file, as the order window's run does.
TEST_F(ZplRun, TheFloorAndArticleRunsWithNothingToPrint) {
    settings->Set(labels::kFloorCommandSetting, "/bin/true");
    grid.AddRow({"1", "4021", "Sugar", "0", "", "20"});
    EXPECT_NE(labels::RunFloorLabels(session, grid, {}).note.find("Nothing was printed"),
              std::string::npos);
    EXPECT_TRUE(NoFileIn(folder.File("labels")));
    EXPECT_NE(labels::RunArtLabels(session).note.find("Nothing was printed"), std::string::npos);
    QFile txt(QString::fromStdString(folder.File("labels/zebra.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(txt.readAll(), QByteArray());
}

// The command files go to the label folder; the printer's name starts their
// names and cannot lead out of the folder.
TEST_F(ZplRun, TheFilesGoToTheLabelFolder) {
    AddSetting(kComputer, "../ZEBRA", 70, 342, 614, 30);
    AddLine("1", "4021", "Sugar", "1", "1", "85");
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price);
    EXPECT_NE(Slurp(folder.File("labels/.._ZEBRAzebra.txt")).find("^FD Rs.85^FS"),
              std::string::npos);
    EXPECT_EQ(Slurp(folder.File("labels/.._ZEBRAzebra.bat")),
              "Copy zebra.txt Arial\r\ndel  zebra.txt\r\ndel  zebra.bat\r\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.File("ZEBRAzebra.txt"))));
}

// The label folder and its files are made the owner's alone, whatever the
// umask the program runs under: the data folder holds the shop's passwords.
TEST_F(ZplRun, TheLabelFolderAndItsFilesAreTheOwnersAlone) {
    const mode_t umaskBefore = ::umask(022);
    settings->Set(labels::kFloorCommandSetting, "/bin/true");
    AddSetting(kComputer, "ZEBRA", 70, 342, 614, 30);
    AddLine("1", "4021", "Sugar", "1", "1", "85");
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price);
    grid.SetCellText(0, "BarQty", "1");
    labels::RunFloorLabels(session, grid, {});
    ::umask(umaskBefore);
    auto mode = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return static_cast<unsigned>(st.st_mode & 0777);
    };
    EXPECT_EQ(mode(folder.File("labels")), 0700u);
    for (const char* file : {"labels/ZEBRAzebra.txt", "labels/ZEBRAzebra.bat", "labels/dorvel.txt"})
        EXPECT_EQ(mode(folder.File(file)), 0600u) << file;
}

// The ZPL symbol holds the last ten characters: the run names the lines.
TEST_F(ZplRun, LinesWhoseBarcodeTheSymbolCutsAreNamed) {
    AddSetting(kComputer, "ZEBRA", 70, 342, 614, 30);
    AddLine("1", "4021", "Sugar", "1", "1", "85");
    AddLine("2", "8964000123456", "Cooking Oil", "1", "1", "1250");
    const labels::RunResult run =
        labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Barcode);
    EXPECT_NE(run.note.find("last ten characters of the barcode of lines 2:"), std::string::npos)
        << run.note;
    EXPECT_EQ(run.note.find("lines 1"), std::string::npos) << run.note;
    // Price labels draw no symbol: nothing to say.
    grid.SetCellText(0, "BarQty", "1");
    grid.SetCellText(1, "BarQty", "1");
    EXPECT_EQ(labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price).note, "");
    // The floor run's symbol is the same.
    settings->Set(labels::kFloorCommandSetting, "/bin/true");
    EXPECT_NE(labels::RunFloorLabels(session, grid, {}).note.find("barcode of lines 2:"),
              std::string::npos);
}

// Settings that would put a field off the label are refused before anything
// is queued or marked, naming the setting.
TEST_F(ZplRun, PositionsOffTheLabelAreRefusedNamingTheSetting) {
    const struct {
        const char* printer;
        labels::LabelKind kind;
        double x1, x2, x3, y1;
        const char* refused;  // nullptr: the run prints
    } cases[] = {
        {"ZEBRA", labels::LabelKind::Price, 16, 342, 614, 30, "X1 (16) puts a field 29 dots left"},
        {"ZEBRA", labels::LabelKind::Price, 45, 342, 614, 30, nullptr},
        {"ZEBRA", labels::LabelKind::Price, 70, 60, 614, 30, "X2 (60) puts a field 10 dots left"},
        {"ZEBRA", labels::LabelKind::Barcode, 16, 342, 614, 30, "X1 (16) puts a field 19 dots"},
        {"ZEBRA", labels::LabelKind::Barcode, 35, 342, 614, 30, nullptr},
        {"ZEBRA", labels::LabelKind::Price, 70, 342, 900, 30, "X3 (900) lies beyond"},
        {"ZEBRA", labels::LabelKind::Price, 70, 342, 614, -5, "Y1 (-5) puts a field above"},
        {labels::kTscPrinterName, labels::LabelKind::Price, 16, 288, 560, 10, nullptr},
        {labels::kTscPrinterName, labels::LabelKind::Price, 4, 288, 560, 10, "X1 (4)"},
    };
    settings->Set(labels::kTscTargetSetting, "file:" + folder.File("tsc.prn"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " x1 " + std::to_string(c.x1));
        Exec("delete from TscSetting");
        AddSetting(kComputer, c.printer, c.x1, c.x2, c.x3, c.y1);
        grid.RemoveAll();
        AddLine("1", "4021", "Sugar", "1", "1", "85");
        if (!c.refused) {
            EXPECT_EQ(labels::RunOrderLabels(session, grid, {}, c.kind).labels.size(), 1u);
            continue;
        }
        try {
            labels::RunOrderLabels(session, grid, {}, c.kind);
            ADD_FAILURE() << "not refused";
        } catch (const labels::LabelRunRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
        }
        EXPECT_EQ(reftest::Column(grid, "BarQty"), (std::vector<std::string>{"1"}));
    }
}

// A shop without label settings for this computer prints with the strip of
// its FormPosition row as a new shop has it, or without that row with the
// program's own default; both keep every field on the label.
TEST_F(ZplRun, TheDefaultStripsPrintOnBothKinds) {
    for (const bool newShopRow : {true, false}) {
        SCOPED_TRACE(newShopRow ? "the new shop's row" : "no row");
        if (!newShopRow) Exec("delete from FormPosition");
        core::startup::ReadLabelGeometry(session);
        grid.RemoveAll();
        for (int i = 0; i < 3; ++i) AddLine(std::to_string(i + 1), "4021", "Sugar", "1", "1", "85");
        for (auto kind : {labels::LabelKind::Price, labels::LabelKind::Barcode}) {
            for (int i = 0; i < 3; ++i) grid.SetCellText(i, "BarQty", "1");
            EXPECT_EQ(labels::RunOrderLabels(session, grid, {}, kind).labels.size(), 3u);
            const std::string file = Slurp(folder.File("labels/zebra.txt"));
            EXPECT_EQ(file.find("^FO0-"), std::string::npos) << file;
            EXPECT_EQ(file.find(",-"), std::string::npos) << file;
        }
    }
}

}  // namespace
}  // namespace labeltest
