// The ZPL files of the order window, the article run and the floor window,
// compared whole, byte for byte.
#include <QDir>
#include <QFile>

#include "fixtures/PdfText.h"
#include "labels/LabelQueue.h"
#include "labels/LabelRuns.h"
#include "labels/LabelTestShop.h"
#include "labels/LabelText.h"
#include "labels/Zpl.h"

namespace labeltest {
namespace {

class ZplFiles : public LabelShop {
  protected:
    // Settings that send "R" and "BarCode" to the ZPL route of printer Z1,
    // the files into the test's folder as the label folder; returns the
    // files' path up to "zebra.txt".
    std::string UseZplFolder(double x1, double x2, double x3, double y1, const std::string& font) {
        settings->Set("Labels/Folder", folder.Path().string());
        AddSetting(kComputer, "Z1", x1, x2, x3, y1, font);
        return folder.Path().string() + "/Z1";
    }
};

// The worked example: left label, LabelX1 55, LabelY1 30, barcode 123 on
// line 3 at 125 with a 32-character description.
TEST_F(ZplFiles, PriceLabelOfTheWorkedExampleIsOneFramedStrip) {
    const std::string prefix = UseZplFolder(55, 327, 599, 30, " LPT1 ");
    AddLine("3", "123", "basmati rice PREMIUM quality 5kg", "10", "1", "125");
    EXPECT_EQ(labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price).note, "");
    EXPECT_EQ(Slurp(prefix + "zebra.txt"),
              "\r\n^XA \r\n"
              "^FO065,30^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO010,45^A0N,60,60^FD Rs.125^FS\r\n"
              "^FO020,100^A0N,18,20^FDBasmati Rice Premium^FS\r\n"
              "^FO20,120^A0N,18,20^FDQuality 5kg^FS\r\n"
              "^FO025,140^A0N,25,25^FD123(3)    ^FS\r\n"
              "^PR6\r\n^XZ\r\n");
    EXPECT_EQ(Slurp(prefix + "zebra.bat"),
              "Copy zebra.txt LPT1\r\ndel  zebra.txt\r\ndel  zebra.bat\r\n");
    EXPECT_EQ(Rows("select Itemcode, Bcode, Description, SalePrice from Barcode"),
              (std::vector<std::string>{"123|!0000000123!|Basmati Rice Premium Quality 5kg|125"}));
    EXPECT_EQ(grid.CellText(0, "BarQty"), "-");
}

TEST_F(ZplFiles, BarcodeLabelOfTheWorkedExample) {
    const std::string prefix = UseZplFolder(55, 327, 599, 30, "");
    AddLine("3", "123", "Basmati Rice Premium Quality 5kg", "10", "1", "125");
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Barcode);
    EXPECT_EQ(Slurp(prefix + "zebra.txt"),
              "\r\n^XA \r\n"
              "^FO065,30^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO025,45^BY1^B3N,N,50,N,N^FD       123^FS\r\n"
              "^FO020,100^A0N,18,20^FDBasmati Rice Premium^FS\r\n"
              "^FO20,120^A0N,18,20^FDQuality 5kg^FS\r\n"
              "^FO025,140^A0N,25,25^FD123(3)      Rs.125^FS\r\n"
              "^PR6\r\n^XZ\r\n");
    // An empty copy target leaves the copy line without one.
    EXPECT_EQ(Slurp(prefix + "zebra.bat"),
              "Copy zebra.txt \r\ndel  zebra.txt\r\ndel  zebra.bat\r\n");
}

// Four labels: a full strip (the middle and right price lines 70 dots left of
// the label, behind two blanks), then a strip with its left label alone.
TEST_F(ZplFiles, FourPriceLabelsMakeAFullStripAndAStripWithItsLeftLabel) {
    const std::string prefix = UseZplFolder(55, 327, 599, 30, "");
    AddLine("1", "4021", "sugar 1kg", "1", "1", "85");
    AddLine("2", "8964000123456", "COOKING OIL 5LTR P", "3", "3", "1250");
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price);
    EXPECT_EQ(Slurp(prefix + "zebra.txt"),
              "\r\n^XA \r\n"
              "^FO065,30^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO010,45^A0N,60,60^FD Rs.1250^FS\r\n"
              "^FO020,100^A0N,18,20^FDCooking Oil 5ltr P^FS\r\n"
              "^FO025,140^A0N,25,25^FD8964000123^FS\r\n"
              "^FO0337,30^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO0257,45^A0N,60,60^FD  Rs.1250^FS\r\n"
              "^FO0292,100^A0N,18,20^FDCooking Oil 5ltr P^FS\r\n"
              "^FO0297,140^A0N,25,25^FD8964000123^FS\r\n"
              "^FO0609,30^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO0529,45^A0N,60,60^FD  Rs.1250^FS\r\n"
              "^FO0564,100^A0N,18,20^FDCooking Oil 5ltr P^FS\r\n"
              "^FO0569,140^A0N,25,25^FD8964000123^FS\r\n"
              "^PR6\r\n^XZ\r\n"
              "\r\n^XA \r\n"
              "^FO065,30^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO010,45^A0N,60,60^FD Rs.85^FS\r\n"
              "^FO020,100^A0N,18,20^FDSugar 1kg^FS\r\n"
              "^FO025,140^A0N,25,25^FD4021(1)   ^FS\r\n"
              "^PR6\r\n^XZ\r\n");
    EXPECT_EQ(Rows("select count(*) from Barcode"), (std::vector<std::string>{"4"}));
}

// Article labels: IDs 1 and 2 with two labels each, highest ID first; the
// left label's field data follows a blank.
TEST_F(ZplFiles, ArticleLabelsAndTheEmptiedArticleList) {
    const std::string prefix = UseZplFolder(100, 420, 740, 20, "\\\\SHOP\\ZEBRA");
    Exec("insert into tblArt (Color, ARTNO, Qty) values ('Red', 'A-17', 2)");
    Exec("insert into tblArt (Color, ARTNO, Qty) values ('Blue', 'B 9', 2)");
    Exec("insert into tblArt (Color, ARTNO, Qty) values ('Blue', 'none', 0)");
    labels::RunArtLabels(session);
    EXPECT_EQ(Slurp(prefix + "zebra.txt"),
              "\r\n^XA \r\n"
              "^FO062,55^A0N,93,63 ^FDB 9^FS\r\n"
              "^FO0382,55^A0N,93,63^FDB 9^FS\r\n"
              "^FO0702,55^A0N,93,63^FDA-17^FS\r\n"
              "^PR6\r\n^XZ\r\n"
              "\r\n^XA \r\n"
              "^FO062,55^A0N,93,63 ^FDA-17^FS\r\n"
              "^PR6\r\n^XZ\r\n");
    EXPECT_EQ(Slurp(prefix + "zebra.bat"),
              "Copy zebra.txt \\\\SHOP\\ZEBRA\r\ndel  zebra.txt\r\ndel  zebra.bat\r\n");
    EXPECT_EQ(Rows("select Bcode from Barcode where Itemcode = 2"),
              (std::vector<std::string>{"!0000000002!", "!0000000002!"}));
    EXPECT_EQ(One("select count(*) from tblArt"), "0");
}

TEST_F(ZplFiles, AnArticleCountNoRunCanPrintKeepsTheListAndQueuesNothing) {
    UseZplFolder(100, 420, 740, 20, "");
    Exec("insert into tblArt (Color, ARTNO, Qty) values ('Red', 'A-17', 1)");
    Exec("insert into tblArt (Color, ARTNO, Qty) values ('Red', 'A-18', 40000)");
    EXPECT_THROW(labels::RunArtLabels(session), labels::LabelError);
    EXPECT_EQ(One("select count(*) from tblArt"), "2");
}

// The floor window's fixed places: a full strip of one line (its description
// on two lines, the right label's second line in the lower font) and the
// code-and-price example on a strip of its own.
TEST_F(ZplFiles, FloorLabelsAtTheirFixedPlaces) {
    settings->Set("Labels/Folder", folder.File("floor"));
    settings->Set("Labels/FloorCommand", "/bin/true");
    grid.SetColumns({"R", "BarCode", "Description", "Qty", "Sale"});
    grid.AddRow({"3", "4021", "sugar white 1kg", "1", "85"});
    grid.AddRow({"5", "8964000123456", "BASMATI RICE PREMIUM QUALITY 5KG", "3", "1250"});
    labels::RunFloorLabels(session, grid, {});
    EXPECT_EQ(Slurp(folder.File("floor") + "/dorvel.txt"),
              "\r\n^XA \r\n"
              "^FO060,20^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO030,35^BY1^B3N,N,50,N,N^FD4000123456^FS\r\n"
              "^FO25,90^A0N,18,20^FDBasmati Rice Premium^FS\r\n"
              "^FO25,110^A0N,18,20^FDQuality 5kg^FS\r\n"
              "^FO030,130^A0N,25,25^FD8964000123  Rs.1250^FS\r\n"
              "^FO340,20^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO310,35^BY1^B3N,N,50,N,N^FD4000123456^FS\r\n"
              "^FO310,90^A0N,18,20^FDBasmati Rice Premium^FS\r\n"
              "^FO310,110^A0N,18,20^FDQuality 5kg^FS\r\n"
              "^FO320,130^A0N,25,25^FD8964000123  Rs.1250^FS\r\n"
              "^FO630,20^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO590,35^BY1^B3N,N,50,N,N^FD4000123456^FS\r\n"
              "^FO592,90^A0N,18,20^FDBasmati Rice Premium^FS\r\n"
              "^FO592,110^A0N,15,20^FDQuality 5kg^FS\r\n"
              "^FO600,130^A0N,25,25^FD8964000123  Rs.1250^FS\r\n"
              "^PR6\r\n^XZ\r\n"
              "\r\n^XA \r\n"
              "^FO060,20^A0N,15,15^FDBrivalto^FS\r\n"
              "^FO030,35^BY1^B3N,N,50,N,N^FD      4021^FS\r\n"
              "^FO25,90^A0N,18,20^FDSugar White 1kg^FS\r\n"
              "^FO030,130^A0N,25,25^FD4021(3)     Rs.85^FS\r\n"
              "^PR6\r\n^XZ\r\n");
}

// A queue that reads back nothing leaves an empty command file, the batch
// file and an empty Barcode: running the batch file again cannot reprint
// the labels of the run before.
TEST_F(ZplFiles, NothingToPrintLeavesAnEmptyCommandFileAndAnEmptyBarcode) {
    const std::string prefix = UseZplFolder(55, 327, 599, 30, "");
    AddLine("1", "4021", "Sugar", "5", "1", "85");
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price);
    ASSERT_NE(Slurp(prefix + "zebra.txt"), "");
    ASSERT_EQ(Rows("select Description from Barcode"), (std::vector<std::string>{"Sugar"}));

    grid.SetCellText(0, "BarQty", "2");
    grid.SetCellText(0, "Sale", "4.99");
    EXPECT_NE(labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price)
                  .note.find("Nothing was printed"),
              std::string::npos);
    EXPECT_EQ(Slurp(prefix + "zebra.txt"), "");
    EXPECT_EQ(Slurp(prefix + "zebra.bat"),
              "Copy zebra.txt \r\ndel  zebra.txt\r\ndel  zebra.bat\r\n");
    EXPECT_TRUE(Rows("select Description from Barcode").empty());
}

// A run of the order window with an Arabic-script description writes a
// command file the printer can print: UTF-8 with its UTF-8 mode on, the
// description whole and broken at a blank, no question mark.
TEST_F(ZplFiles, AnArabicDescriptionIsWrittenInTheUtf8Mode) {
    const std::string prefix = UseZplFolder(55, 327, 599, 30, "");
    AddLine("1", "8964000123456", "زيت زيتون بكر ممتاز عبوة خمسة لتر", "1", "1", "1250");
    AddLine("2", "4021", "Sugar White 1kg", "1", "1", "85");
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price);
    const std::string file = Slurp(prefix + "zebra.txt");
    fixtures::KeepForLooking(QString::fromStdString(prefix + "zebra.txt"),
                             "issue-70-zebra-arabic.txt");
    EXPECT_EQ(file.find('?'), std::string::npos) << file;
    EXPECT_EQ(file.rfind("\r\n^XA \r\n^CI28\r\n", 0), 0u) << file;
    EXPECT_NE(file.find("^FDزيت زيتون بكر ممتاز^FS"), std::string::npos) << file;
    EXPECT_NE(file.find("^FDعبوة خمسة لتر^FS"), std::string::npos) << file;
    EXPECT_NE(file.find("^FDSugar White 1kg^FS"), std::string::npos) << file;
    EXPECT_EQ(Rows("select Description from Barcode order by Itemcode desc").front(),
              "زيت زيتون بكر ممتاز عبوة خمسة لتر");
}

// Barcode keeps the labels of the files last written: a run whose command
// file cannot be written leaves it as it was.
TEST_F(ZplFiles, BarcodeChangesOnlyWithTheFiles) {
    // A label folder that cannot be made: its parent is a file.
    QFile blocker(QString::fromStdString(folder.File("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings->Set("Labels/Folder", folder.File("blocker/labels"));
    AddSetting(kComputer, "Z1", 55, 327, 599, 30);
    Exec(
        "insert into Barcode (Itemcode, Bcode, Description, SalePrice) values (1, '!1!', 'old', "
        "1)");
    AddLine("1", "4021", "o'brien's tea", "1", "1", "85");
    EXPECT_THROW(labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price),
                 labels::LabelError);
    EXPECT_EQ(Rows("select Description from Barcode"), (std::vector<std::string>{"old"}));
    // The count is back for the next attempt.
    EXPECT_EQ(grid.CellText(0, "BarQty"), "1");
    settings->Set("Labels/Folder", folder.Path().string());
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price);
    EXPECT_EQ(Rows("select Description from Barcode"), (std::vector<std::string>{"O'brien's Tea"}));
}

// Without a settings row for this computer the files get their bare names
// in the label folder, never in the working folder.
TEST_F(ZplFiles, AComputerWithoutSettingsWritesIntoTheLabelFolder) {
    AddSetting("OTHER-PC", "elsewhere", 1, 2, 3, 4);
    settings->Set("Labels/Folder", folder.File("labels"));
    session.LabelX0 = 104.0;
    session.LabelX1 = 70.0;
    session.LabelX2 = 342.0;
    session.LabelX3 = 614.0;
    session.LabelY1 = 10.0;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    AddLine("1", "77", "Salt", "1", "1", "20");
    labels::RunOrderLabels(session, grid, {}, labels::LabelKind::Price);
    QDir::setCurrent(before);
    EXPECT_EQ(Slurp(folder.File("labels/zebra.txt"))
                  .rfind("\r\n^XA \r\n^FO080,10^A0N,15,15^FDBrivalto^FS", 0),
              0u);
    EXPECT_EQ(Slurp(folder.File("labels/zebra.bat")),
              "Copy zebra.txt \r\ndel  zebra.txt\r\ndel  zebra.bat\r\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.File("zebra.txt"))));
}

// A negative left position is written as computed.
TEST_F(ZplFiles, ALeftEdgeBelow45GivesANegativePricePosition) {
    labels::QueueRow row{sql::Value(std::int64_t{5}), "Salt", sql::Value(20.0), sql::Value(1)};
    EXPECT_EQ(labels::ZplPriceLabel(row, 1, 20, 30)[1], "^FO0-25,45^A0N,60,60^FD Rs.20^FS");
}

// Text reaches the printer in Windows-1252 where it can; '^' and '~' cannot
// start commands from a description.
TEST(ZplText, DescriptionsCannotInjectCommandsAndAreWindows1252) {
    labels::QueueRow row{sql::Value(std::int64_t{4021}),
                         "Caf\xc3\xa9 ^XZ~JA \xe2\x82\xac"
                         "5",
                         sql::Value(85.0), sql::Value(3)};
    const QByteArray file = labels::ZplCommandFile({labels::ZplFloorLabel(row, 1)});
    EXPECT_NE(file.indexOf(QByteArray("^FDCaf\xe9  XZ JA \x80"
                                      "5^FS")),
              -1)
        << file.toStdString();
    EXPECT_EQ(file.count("^XZ"), 1);
    EXPECT_EQ(file.count("~"), 0);
    EXPECT_EQ(file.count("^CI"), 0);
}

// A description Windows-1252 cannot hold (Arabic script, a Chinese letter)
// never prints as question marks: the file is UTF-8 and every format puts
// the printer in its UTF-8 mode first, on the floor's and the order's
// labels alike.
TEST(ZplText, ArabicScriptPrintsInTheUtf8Mode) {
    const std::string arabic = "زيت زيتون بكر 1 لتر";
    labels::QueueRow row{sql::Value(std::int64_t{8964000123456}), arabic, sql::Value(85.0),
                         sql::Value(3)};
    labels::QueueRow latin{sql::Value(std::int64_t{4021}), "Caf\xc3\xa9 \xe6\xbc\xa2",
                           sql::Value(20.0), sql::Value(4)};
    const std::vector<std::vector<labels::LabelLines>> files = {
        {labels::ZplFloorLabel(row, 1), labels::ZplFloorLabel(latin, 2)},
        {labels::ZplPriceLabel(row, 1, 55, 30), labels::ZplBarcodeLabel(latin, 2, 327, 30),
         labels::ZplPriceLabel(row, 3, 599, 30), labels::ZplBarcodeLabel(row, 1, 55, 30)}};
    for (const auto& labelsOfFile : files) {
        const QByteArray file = labels::ZplCommandFile(labelsOfFile);
        EXPECT_EQ(file.count("?"), 0) << file.toStdString();
        EXPECT_NE(file.indexOf(QByteArray::fromStdString("^FD" + arabic + "^FS")), -1)
            << file.toStdString();
        EXPECT_NE(file.indexOf(QByteArray("^FDCaf\xc3\xa9 \xe6\xbc\xa2")), -1)
            << file.toStdString();
        EXPECT_EQ(file.count("^XA \r\n^CI28\r\n"), file.count("^XA "));
    }
}

// A long description breaks at a blank, never inside a word; a word longer
// than a line is cut where the line ends.
TEST(LabelText, DescriptionsBreakAtABlank) {
    struct Case {
        const char* text;
        int width;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"Basmati Rice Premium Quality 5kg", 23, "Basmati Rice Premium", "Quality 5kg"},
        {"Cooking Oil 5ltr P", 23, "Cooking Oil 5ltr P", ""},
        {"Washing Powder Extra 5kg Bag", 24, "Washing Powder Extra 5kg", "Bag"},
        {"Washing Powder Extra 5kg", 23, "Washing Powder Extra", "5kg"},
        {"Abcdefghijklmnopqrstuvwxyz", 10, "Abcdefghij", "klmnopqrst"},
        {"Tea Bags Green Mint Family Pack Of Hundred", 23, "Tea Bags Green Mint",
         "Family Pack Of Hundred"},
        {"Tea Bags Green Mint Family Pack Of Hundred Bags", 23, "Tea Bags Green Mint",
         "Family Pack Of Hundred"},
        {"زيت زيتون بكر ممتاز عبوة خمسة لتر", 23, "زيت زيتون بكر ممتاز", "عبوة خمسة لتر"},
    };
    for (const Case& c : cases) {
        const labels::TwoLines l = labels::SplitAtBlank(c.text, c.width);
        EXPECT_EQ(l.first, c.first) << c.text;
        EXPECT_EQ(l.second, c.second) << c.text;
    }
}

}  // namespace
}  // namespace labeltest
