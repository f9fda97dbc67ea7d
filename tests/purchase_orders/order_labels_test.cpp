// The order window's label buttons: the run each starts, the option boxes
// afterwards, the messages, and the article grid's colour list.
#include <QDir>
#include <QFile>
#include <QTest>
#include <fstream>
#include <iterator>

#include "core/Session.h"
#include "core/Settings.h"
#include "fixtures/GridOperator.h"
#include "fixtures/ShopDb.h"
#include "fixtures/SmallDisk.h"
#include "fixtures/TempFolder.h"
#include "purchase_orders/OrderTestShop.h"

namespace ordertest {
namespace {

class OrderLabels : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        settings =
            std::make_unique<core::Settings>(core::Settings::Defaults(folder.Path().string()));
        settings->Set("Computer/Name", "TILL-OFFICE");
        session.settings = settings.get();
        w->GrdDetails.RemoveAll();
    }
    void Setting(const std::string& printer) {
        session.MainConnection->Execute(
            "insert into TscSetting (X0, Y0, X1, Y1, X2, X3, ComputerName, PrinterName, FontNames) "
            "values (104, 25, 55, 30, 327, 599, 'TILL-OFFICE', ?, '')",
            {printer});
    }
    void Line(const std::string& r, const std::string& barcode, const std::string& barQty) {
        auto& g = w->GrdDetails;
        g.AddRow({});
        const int row = g.Rows() - 1;
        g.SetCellText(row, "R", r);
        g.SetCellText(row, "BarCode", barcode);
        g.SetCellText(row, "Description", "salt");
        g.SetCellText(row, "Qty", "4");
        g.SetCellText(row, "BarQty", barQty);
        g.SetCellText(row, "Sale", "20");
    }
    void TickAll() {
        for (ui::CheckBox* b : {&w->chkAll, &w->ChkP, &w->ChkPu, &w->Ch5}) b->SetValue(1);
    }
    std::vector<int> Ticks() {
        return {w->chkAll.Value(), w->ChkP.Value(), w->ChkPu.Value(), w->Ch5.Value()};
    }

    // Shows the window on its "Edit Rows" page, where the settings grid is.
    void ShowSettingsPage() {
        w->resize(1260, 700);
        ASSERT_TRUE(fixtures::ShowActive(*w));
        for (int i = 0; i < w->PurchaseTab.count(); ++i)
            if (w->PurchaseTab.TabCaption(i) == "Edit Rows") w->PurchaseTab.SetTab(i);
        ASSERT_EQ(w->PurchaseTab.TabCaption(w->PurchaseTab.currentIndex()), "Edit Rows");
        fixtures::Settle();
    }
    // Types a cell of the settings grid with the keys: a click on it, the
    // text, Enter.
    void TypeSetting(int row, const std::string& column, const std::string& text) {
        auto& g = w->BarCode3;
        // From the row's number, so that the click makes the cell current
        // (a click on the current cell would start its editor late).
        fixtures::ClickCell(g, row, "SrNO");
        fixtures::ClickCell(g, row, column);
        fixtures::TypeKeys(g, text);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    std::vector<std::string> Stored() {
        return Rows(
            "select SrNO, X0, Y0, X1, Y1, X2, X3, ComputerName, PrinterName, FontNames from "
            "TscSetting order by SrNO");
    }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fixtures::TempFolder folder{"order-labels"};
    std::unique_ptr<core::Settings> settings;
};

TEST_F(OrderLabels, PriceButtonWritesTheFilesAndUnticksTheBoxes) {
    settings->Set("Labels/Folder", folder.Path().string());
    Setting("");
    Line("1", "4021", "2");
    w->btnPriceSs.Click();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder.File("zebra.txt"))));
    EXPECT_EQ(One("select count(*) from Barcode"), "2");
    EXPECT_EQ(w->GrdDetails.CellText(0, "BarQty"), "-");
    EXPECT_EQ(prompt.Count(), 0);
    // Nothing left to print: the operator is told, the command file is left
    // empty and Barcode empty (the last run's labels cannot print again),
    // and the boxes are still unticked.
    TickAll();
    w->btnBarCoe.Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Nothing was printed"), std::string::npos)
        << prompt.Last().text;
    QFile txt(QString::fromStdString(folder.File("zebra.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(txt.readAll(), QByteArray());
    EXPECT_EQ(One("select count(*) from Barcode"), "0");
    EXPECT_EQ(Ticks(), (std::vector<int>{0, 0, 0, 0}));
}

// The label files on a nearly full disk: "R" pressed with the mouse says
// that the disk is full, naming its folder, as a full disk is told
// elsewhere; the earlier files stay as they were, with nothing beside them.
TEST_F(OrderLabels, APriceRunOnANearlyFullDiskNamesTheFullDisk) {
    fixtures::SmallDisk disk(1024);
    if (!disk.Skipped().empty()) GTEST_SKIP() << disk.Skipped();
    const std::string labelFolder = disk.File("labels");
    settings->Set("Labels/Folder", labelFolder);
    Setting("");
    Line("1", "4021", "2");
    w->btnPriceSs.Click();
    ASSERT_EQ(prompt.Count(), 0) << prompt.Last().text;
    const std::string before = Slurp(labelFolder + "/zebra.txt");
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(disk.FillLeaving(8));
    Line("2", "4022", "3000");
    ASSERT_TRUE(fixtures::ShowActive(*w));
    QTest::mouseClick(&w->btnPriceSs, Qt::LeftButton);
    ASSERT_EQ(prompt.Count(), 1);
    const std::string said = prompt.Last().text;
    EXPECT_NE(said.find("zebra.txt could not be written: the disk that holds " + labelFolder +
                        " is full"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Unknown error"), std::string::npos) << said;
    EXPECT_EQ(Slurp(labelFolder + "/zebra.txt"), before);
    EXPECT_EQ(QDir(QString::fromStdString(labelFolder)).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"zebra.bat", "zebra.txt"}));
}

// A new window's one blank line has nothing to print: "R" says so, with the
// boxes ticked or not, leaves an empty command file and leaves the line's
// Bar Code Qty as it was.
TEST_F(OrderLabels, PriceRunOnTheNewWindowsBlankLineSaysNothingWasPrinted) {
    settings->Set("Labels/Folder", folder.Path().string());
    Setting("");
    w->BtnNew_Click();
    ASSERT_EQ(w->GrdDetails.Rows(), 1);
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        if (ticked) TickAll();
        prompt.Clear();
        w->btnPriceSs.Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find("Nothing was printed"), std::string::npos)
            << prompt.Last().text;
        QFile txt(QString::fromStdString(folder.File("zebra.txt")));
        ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
        EXPECT_EQ(txt.readAll(), QByteArray());
        EXPECT_EQ(w->GrdDetails.CellText(0, "BarQty"), "");
        EXPECT_EQ(One("select count(*) from Barcode"), "0");
    }
}

// A run that fails on its way is reported and unticks the boxes; one
// refused before it began (no printer target) keeps them for the next try.
TEST_F(OrderLabels, AFailedRunIsReportedAndStillUnticksTheBoxes) {
    // A label folder that cannot be made: its parent is a file.
    QFile blocker(QString::fromStdString(folder.File("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings->Set("Labels/Folder", folder.File("blocker/labels"));
    Setting("");
    Line("1", "4021", "2");
    TickAll();
    // "P" and "Pu" would leave nothing to print ("salt" ends in neither).
    w->ChkP.SetValue(0);
    w->ChkPu.SetValue(0);
    w->btnPriceSs.Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("blocker/labels cannot be made"), std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(w->GrdDetails.CellText(0, "BarQty"), "2");
    EXPECT_EQ(Ticks(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(w->GrdDetails.Redraw());
}

TEST_F(OrderLabels, ARunRefusedForWantOfATargetKeepsTheBoxes) {
    Setting("TSC TTP-244 Plus");
    Line("1", "4021", "2");
    TickAll();
    w->btnBarCoe.Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Labels/TscTarget"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(Ticks(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(w->GrdDetails.CellText(0, "BarQty"), "2")
        << w->GrdDetails.Rows() << " rows; " << w->GrdDetails.CellText(0, "BarCode");
    EXPECT_TRUE(w->GrdDetails.Redraw());
}

TEST_F(OrderLabels, ArtCodeLeavesTheBoxesAndEmptiesTheArticleGrid) {
    settings->Set("Labels/Folder", folder.Path().string());
    Setting("");
    Exec("insert into tblArt (Color, ARTNO, Qty) values ('Red', 'A-17', 1)");
    w->adoArt.Refresh();
    ASSERT_EQ(w->ArtGrid.Rows(), 1);
    TickAll();
    w->btnArt.Click();
    EXPECT_EQ(Ticks(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(w->ArtGrid.Rows(), 0);
    EXPECT_EQ(One("select count(*) from tblArt"), "0");
    EXPECT_NE(QFile::exists(QString::fromStdString(folder.File("zebra.txt"))), false);
}

// Picking a colour fills the Color cell and the article number; the
// operator may then overtype the article number alone.
TEST_F(OrderLabels, PickingAColourFillsColourAndArticleNumber) {
    Exec("insert into tblColor (Color) values ('Red')");
    Exec("insert into tblColor (Color) values ('Navy Blue')");
    Exec("insert into tblArt (Color, ARTNO, Qty) values ('-', '-', 2)");
    w->adoColor.Refresh();
    w->adoArt.Refresh();
    auto& g = w->ArtGrid;
    ASSERT_EQ(g.Rows(), 1);
    ASSERT_EQ(g.ColumnDropDown(g.ColumnAt("Color")), &w->ddColor);
    g.SetCurrentCell(0, g.ColumnAt("Color"));
    w->ddColor.ChooseRow(1);
    EXPECT_EQ(One("select Color, ARTNO from tblArt"), "Navy Blue|Navy Blue");
    ASSERT_TRUE(g.EditCell(0, g.ColumnAt("ARTNO"), "NB-40"));
    EXPECT_EQ(One("select Color, ARTNO from tblArt"), "Navy Blue|NB-40");
}

// New articles and colours are typed on the grids' last line; the new row
// takes the key the table gives it, so later edits reach it.
TEST_F(OrderLabels, ArticlesAndColoursAreTypedIntoTheirTables) {
    auto& g = w->ArtGrid;
    ASSERT_EQ(g.Rows(), 0);
    ASSERT_TRUE(g.EditCell(0, g.ColumnAt("ARTNO"), "A-17"));
    ASSERT_EQ(g.Rows(), 1);
    ASSERT_TRUE(g.EditCell(0, g.ColumnAt("Qty"), "3"));
    ASSERT_TRUE(g.EditCell(1, g.ColumnAt("ARTNO"), "B-9"));
    EXPECT_EQ(Rows("select ID, Color, ARTNO, Qty from tblArt order by ID"),
              (std::vector<std::string>{"1|-|A-17|3", "2|-|B-9|0"}));
    EXPECT_EQ(g.CellText(1, "ID"), "2");
    auto& colours = w->ColorGrid;
    ASSERT_TRUE(colours.EditCell(0, colours.ColumnAt("Color"), "Red"));
    EXPECT_EQ(One("select Color from tblColor"), "Red");
}

// An article typed with the keys from its quantity on the empty line: the
// row the table stores (its colour and article number "-" by default) is
// what the grid shows, and typing the article number and colour next is
// stored, not taken for another window's change.
TEST_F(OrderLabels, AnArticleTypedFromItsQuantityShowsAndKeepsWhatWasStored) {
    ShowSettingsPage();
    auto& g = w->ArtGrid;
    ASSERT_EQ(g.Rows(), 0);
    auto type = [&](int row, const char* col, const std::string& text) {
        fixtures::ClickCell(g, row, "ID");
        fixtures::ClickCell(g, row, col);
        fixtures::TypeKeys(g, text);
        fixtures::PressKey(g, Qt::Key_Return);
    };
    type(0, "Qty", "3");
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    ASSERT_EQ(Rows("select ID, Color, ARTNO, Qty from tblArt"),
              std::vector<std::string>{"1|-|-|3"});
    ASSERT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.CellText(0, "ID"), "1");
    EXPECT_EQ(g.CellText(0, "Color"), "-");
    EXPECT_EQ(g.CellText(0, "ARTNO"), "-");
    EXPECT_EQ(g.CellText(0, "Qty"), "3");
    type(0, "ARTNO", "A-17");
    type(0, "Color", "Red");
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(Rows("select ID, Color, ARTNO, Qty from tblArt"),
              std::vector<std::string>{"1|Red|A-17|3"});
    EXPECT_EQ(g.CellText(0, "ARTNO"), "A-17");
    EXPECT_EQ(g.CellText(0, "Color"), "Red");
}

// This computer's label settings are made and changed in the "Edit Rows"
// grid with the keys: typing on the empty line adds this computer's row,
// each cell typed is stored, and a value a label cannot use is refused with
// the cell named, the table and the grid left as they were.
TEST_F(OrderLabels, TheSettingsGridAddsAndChangesThisComputersRowWithTheKeys) {
    settings->Set("Labels/Folder", folder.Path().string());
    ShowSettingsPage();
    auto& g = w->BarCode3;
    ASSERT_EQ(g.Rows(), 0);
    ASSERT_TRUE(g.AllowUpdate());
    // A row starts with its size: a position first is refused, naming X0.
    TypeSetting(0, "X1", "60");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text.rfind("The label setting X0 (the label's width) of this row is "
                                       "empty",
                                       0),
              0u)
        << prompt.Last().text;
    EXPECT_EQ(Stored(), std::vector<std::string>{});
    prompt.Clear();
    TypeSetting(0, "X0", "104");
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"1|104|NULL|NULL|NULL|NULL|NULL|TILL-OFFICE|NULL|NULL"}));
    ASSERT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.CellText(0, "SrNO"), "1");
    EXPECT_EQ(g.CellText(0, "ComputerName"), "TILL-OFFICE");
    // ... and its height before the rest.
    TypeSetting(0, "X1", "60");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text.rfind("The label setting Y0 (the label's height)", 0), 0u)
        << prompt.Last().text;
    prompt.Clear();
    for (const auto& [column, text] :
         std::vector<std::pair<std::string, std::string>>{{"Y0", "25"},
                                                          {"X1", "60"},
                                                          {"Y1", "30.5"},
                                                          {"X2", "327"},
                                                          {"X3", "599"},
                                                          {"PrinterName", "Zebra"},
                                                          {"FontNames", "LPT1"}})
        TypeSetting(0, column, text);
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"1|104|25|60|30.5|327|599|TILL-OFFICE|Zebra|LPT1"}));

    // Overtyped: X1 becomes 70.
    TypeSetting(0, "X1", "70");
    EXPECT_EQ(One("select X1 from TscSetting"), "70");

    // Refused, naming the cell: the table and the cell keep 70, 104, 30.5.
    struct Refused {
        const char* column;
        const char* typed;
        const char* named;
    };
    for (const Refused& r :
         {Refused{"X1", "6o", "X1"}, Refused{"X0", "0", "X0"}, Refused{"Y1", "-5", "Y1"},
          Refused{"X2", "32.7501", "X2"}, Refused{"FontNames", "LPT1 & del x", "FontNames"},
          Refused{"ComputerName", " TILL-OFFICE", "ComputerName"}}) {
        SCOPED_TRACE(r.column);
        const std::string before = g.CellText(0, r.column);
        prompt.Clear();
        TypeSetting(0, r.column, r.typed);
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_NE(prompt.Last().text.find(std::string("label setting ") + r.named),
                  std::string::npos)
            << prompt.Last().text;
        EXPECT_EQ(g.CellText(0, r.column), before);
    }
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"1|104|25|70|30.5|327|599|TILL-OFFICE|Zebra|LPT1"}));

    // A second row for this computer is refused; one for another computer
    // is added.
    prompt.Clear();
    TypeSetting(1, "X1", "5");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("\"TILL-OFFICE\" already has a row"), std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(g.Rows(), 1);
    prompt.Clear();
    TypeSetting(1, "ComputerName", "STORE-2");
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select SrNO, ComputerName from TscSetting order by SrNO"),
              (std::vector<std::string>{"1|TILL-OFFICE", "2|STORE-2"}));

    // The run reads the row just typed.
    Line("1", "4021", "2");
    w->btnBarCoe.Click();
    EXPECT_EQ(session.LabelX1.Number(), 70);
    EXPECT_EQ(session.LabelY2.Number(), 60.5);
    EXPECT_EQ(session.LabelPrinterName, "Zebra");
    w->close();
}

// A row changed on another computer: after any label run, the "Art Code"
// one too, the grid shows the table as it stands; an edit of a cell that
// was changed meanwhile is refused rather than written over it.
TEST_F(OrderLabels, AfterEveryRunTheSettingsGridShowsTheTable) {
    settings->Set("Labels/Folder", folder.Path().string());
    Setting("");
    w->adobar3.Refresh();
    auto& g = w->BarCode3;
    ASSERT_EQ(g.Rows(), 1);
    ASSERT_EQ(g.CellText(0, "X1"), "55");
    // An edit shows the whole row as stored, another computer's X1 too.
    Exec("update TscSetting set X1=61");
    ASSERT_TRUE(g.EditCell(0, g.ColumnAt("X2"), "330"));
    EXPECT_EQ(One("select X1, X2 from TscSetting"), "61|330");
    EXPECT_EQ(g.CellText(0, "X1"), "61");
    Exec("update TscSetting set X1=63");
    prompt.Clear();
    EXPECT_FALSE(g.EditCell(0, g.ColumnAt("X1"), "58"));
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("changed in another window or on another computer"),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(One("select X1 from TscSetting"), "63");

    Exec("update TscSetting set X1=62");
    w->btnArt.Click();
    EXPECT_EQ(g.CellText(0, "X1"), "62");
    EXPECT_EQ(session.LabelX1.Number(), 62);
    // A run refused for its settings re-reads them too.
    Exec("update TscSetting set X1=3");
    prompt.Clear();
    w->btnArt.Click();
    EXPECT_EQ(g.CellText(0, "X1"), "3");
    Exec("update TscSetting set X1=4");
    Line("1", "4021", "2");
    w->btnPriceSs.Click();
    EXPECT_NE(prompt.Last().text.find("X1"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(g.CellText(0, "X1"), "4");
}

// Two windows on one row of label settings: this one's edit of a cell the
// other changed meanwhile is refused, and the grid then shows the stored
// value, so that typing the cell again is stored. And a label run's own
// marks on the saved lines (the counts it printed) are no typed change:
// Close after Save and a run asks nothing.
TEST_F(OrderLabels, ARefusedSettingShowsTheStoredValueAndARunsMarksAreNoTypedChange) {
    settings->Set("Labels/Folder", folder.Path().string());
    Setting("");
    ShowSettingsPage();
    w->adobar3.Refresh();
    auto& g = w->BarCode3;
    ASSERT_EQ(g.Rows(), 1);
    auto office2 = fixtures::OpenAgain(*db);
    office2->Execute("update TscSetting set X2=340");
    prompt.Clear();
    TypeSetting(0, "X2", "330");
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("The label setting X2 of row 1 was changed in another "
                                      "window or on another computer to \"340\""),
              std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(g.CellText(0, "X2"), "340");
    EXPECT_EQ(One("select X2 from TscSetting"), "340");
    prompt.Clear();
    TypeSetting(0, "X2", "330");
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(One("select X2 from TscSetting"), "330");

    AddItem(4021, "Salt", 15, 20, "-", "1");
    PickSupplier(*w, "Acme");
    w->GrdDetails.RemoveAll();
    Line("1", "4021", "2");
    w->GrdDetails.SetCellText(0, "Cost", "15");
    w->GrdDetails.SetCellText(0, "Packing", "1");
    prompt.Clear();
    w->btnSave_Click();
    ASSERT_EQ(One("select count(*) from PODetail where BarCode=4021"), "1")
        << (prompt.Count() ? prompt.Last().text : "");
    w->btnBarCoe.Click();
    ASSERT_EQ(w->GrdDetails.CellText(0, "BarQty"), "-");
    prompt.Clear();
    w->close();
    EXPECT_FALSE(w->isVisible());
    for (const ui::Shown& m : prompt.shown)
        EXPECT_EQ(m.text.find("not saved"), std::string::npos) << m.text;
}

}  // namespace
}  // namespace ordertest
