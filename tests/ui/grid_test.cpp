#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/sql/Freeing.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keys.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/Window.h"
#include "core/ui/WindowRoutines.h"
#include "fixtures/FreeingGate.h"
#include "fixtures/ScriptedPrompt.h"
#include "tests/fixtures/Waits.h"
#include "tests/ui/UiTestDb.h"

namespace {

using uitest::OpenDb;
using uitest::TempFolder;

ui::DataGrid& OrderGrid(ui::DataGrid& g) {
    g.SetColumns({"R", "BarCode", "Description", "Packing", "Qty", "Cost"});
    return g;
}

TEST(DataGrid, RowsFromTabSeparatedTextAndCellsByName) {
    ui::DataGrid g;
    OrderGrid(g);
    g.AddItem("1\t1001\tTea 250g\t12\t24\t150.5");
    g.AddItem("2\t1002\tSugar");  // fewer values: the rest read empty
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.CellText(0, "description"), "Tea 250g");
    EXPECT_EQ(g.CellText(0, 5), "150.5");
    EXPECT_DOUBLE_EQ(g.CellNumber(0, "COST"), 150.5);
    EXPECT_EQ(g.CellText(1, "Cost"), "");
    g.SetCellText(1, "Cost", "40");
    EXPECT_EQ(g.CellText(1, "cost"), "40");
    EXPECT_THROW(g.CellText(0, "NoSuchColumn"), std::invalid_argument);
    EXPECT_THROW(g.CellText(5, 0), std::out_of_range);
    g.RemoveItem(0);
    EXPECT_EQ(g.CellText(0, "BarCode"), "1002");
    g.RemoveAll();
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(g.Cols(), 6);
}

TEST(DataGrid, CurrentCellChangesAreReportedWithTheLastCell) {
    ui::DataGrid g;
    OrderGrid(g);
    for (int i = 0; i < 3; ++i) g.AddItem(std::to_string(i) + "\t" + std::to_string(1000 + i));
    EXPECT_EQ(g.Col(), -1);
    std::vector<std::pair<int, int>> chosen;
    g.CellChosen = [&](int r, int c) { chosen.push_back({r, c}); };
    // Moves by the program are silent.
    g.SetCurrentCell(1, g.ColumnAt("BarCode"));
    EXPECT_EQ(g.Text("barcode"), "1001");
    EXPECT_EQ(g.Text(), "1001");
    g.MoveNext();
    EXPECT_EQ(g.Row(), 2);
    g.MoveNext();  // no row after the last
    EXPECT_EQ(g.Row(), 2);
    g.MoveFirst();
    EXPECT_EQ(g.Row(), 0);
    EXPECT_TRUE(chosen.empty());
    // The operator's moves are reported with the cell left.
    g.ChooseCell(2, 1);
    g.ChooseCell(2, 1);  // no move, no report
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::make_pair(0, 1));
    // A click changes the view's current index.
    g.selectionModel()->setCurrentIndex(g.model()->index(1, 3),
                                        QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 3);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1], std::make_pair(2, 1));
}

TEST(DataGrid, EditsGoThroughLocksAndReportCellEdited) {
    ui::DataGrid g;
    OrderGrid(g);
    g.AddItem("1\t1001\tTea\t12\t24\t150");
    g.SetColumnLocked(g.ColumnAt("Qty"), true);
    std::vector<int> edited;
    g.CellEdited = [&](int col) { edited.push_back(col); };
    // A read-only grid refuses edits.
    EXPECT_FALSE(g.EditCell(0, 5, "160"));
    g.SetAllowUpdate(true);
    EXPECT_TRUE(g.EditCell(0, 5, "160"));
    EXPECT_FALSE(g.EditCell(0, g.ColumnAt("Qty"), "99"));
    EXPECT_EQ(g.CellText(0, "Qty"), "24");
    EXPECT_EQ(g.CellText(0, "Cost"), "160");
    EXPECT_EQ(edited, (std::vector<int>{5}));
    EXPECT_EQ(g.Col(), g.ColumnAt("Qty"));
    // Setting a cell from the program is no edit.
    g.SetCellText(0, "Cost", "170");
    EXPECT_EQ(edited.size(), 1u);
}

TEST(DataGrid, TypingOnTheNewRowLineAddsARow) {
    ui::DataGrid g;
    OrderGrid(g);
    g.SetAllowUpdate(true);
    g.SetAllowAddNew(true);
    g.AddItem("1\t1001");
    EXPECT_EQ(g.model()->rowCount(), 2);  // the row and the new-row line
    g.SetCurrentCell(0, 1);
    g.MoveNext();
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Text("BarCode"), "");
    EXPECT_TRUE(g.EditCell(1, 1, "1002"));
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.CellText(1, "BarCode"), "1002");
    // Writing from the program on the new-row line starts a row as well.
    g.MoveNext();
    EXPECT_EQ(g.Row(), 2);
    g.SetText("Description", "Rice");
    EXPECT_EQ(g.Rows(), 3);
}

TEST(DataGrid, ButtonCellsReportCellActionOnTheirCell) {
    ui::DataGrid g;
    OrderGrid(g);
    g.AddItem("1\t1001");
    g.AddItem("2\t1002");
    g.SetColumnButton(1, true);
    int actions = 0;
    int rowAtAction = -1, colAtAction = -1;
    g.CellAction = [&] {
        ++actions;
        rowAtAction = g.Row();
        colAtAction = g.Col();
    };
    g.PressCellButton(1, 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(rowAtAction, 1);
    EXPECT_EQ(colAtAction, 1);
}

TEST(DataGrid, KeysReachTheHandlersAndEnterConfirmsTheTypedText) {
    ui::DataGrid g;
    OrderGrid(g);
    g.SetAllowUpdate(true);
    g.AddItem("1\t");
    g.resize(500, 200);
    g.show();
    QApplication::setActiveWindow(&g);
    g.setFocus();
    g.SetCurrentCell(0, 1);
    std::string seenAtEnter;
    std::vector<int> strokes;
    g.KeyStroke = [&](int& k, int) {
        strokes.push_back(k);
        if (k == ui::kKeyEnter) seenAtEnter = g.Text("BarCode");
    };
    int edits = 0;
    g.CellEdited = [&](int) { ++edits; };
    // The first key opens the cell's editor, which then has the focus.
    for (const char* k : {"1", "0", "0", "1"}) ui::TypeText(*QApplication::focusWidget(), k);
    ASSERT_NE(g.findChild<QLineEdit*>(), nullptr);
    ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
    EXPECT_EQ(seenAtEnter, "1001");
    EXPECT_EQ(g.CellText(0, "BarCode"), "1001");
    EXPECT_EQ(edits, 1);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.back(), ui::kKeyEnter);
    // F-keys arrive too.
    ui::PressKey(g, ui::kKeyF4);
    EXPECT_EQ(strokes.back(), ui::kKeyF4);
}

TEST(DataGrid, RowsAddedWithDrawingOffAppearWhenItComesBack) {
    ui::DataGrid g;
    OrderGrid(g);
    g.SetRedraw(false);
    for (int i = 0; i < 50; ++i) g.AddItem(std::to_string(i));
    EXPECT_EQ(g.Rows(), 50);
    EXPECT_EQ(g.model()->rowCount(), 0);  // the view has not been told yet
    g.SetRedraw(true);
    EXPECT_EQ(g.model()->rowCount(), 50);
    EXPECT_EQ(g.model()->index(49, 0).data().toString(), "49");
}

TEST(DataGrid, LayoutFilesKeepCaptionsWidthsOrderAndVisibility) {
    TempFolder folder("layout");
    const std::string path = folder.File("VoucherList.grd");
    {
        ui::DataGrid g;
        OrderGrid(g);
        g.SetColumnCaption(1, "Bar Code");
        g.SetColumnWidth(2, 240);
        g.SetColumnVisible(4, false);
        g.horizontalHeader()->moveSection(5, 0);  // Cost shown first
        ASSERT_TRUE(g.SaveLayout(path));
    }
    ui::DataGrid g;
    OrderGrid(g);
    ASSERT_TRUE(g.LoadLayout(path));
    EXPECT_EQ(g.ColumnCaption(1), "Bar Code");
    EXPECT_EQ(g.ColumnWidth(2), 240);
    EXPECT_FALSE(g.ColumnVisible(4));
    EXPECT_TRUE(g.ColumnVisible(3));
    EXPECT_EQ(g.ColumnPosition(5), 0);
    EXPECT_EQ(g.ColumnPosition(0), 1);
    // Columns keep their names and indexes; only the showing moves.
    EXPECT_EQ(g.FindColumn("Cost"), 5);

    // A missing or foreign file leaves the grid as it is.
    ui::DataGrid other;
    OrderGrid(other);
    EXPECT_FALSE(other.LoadLayout(folder.File("missing.grd")));
    std::ofstream(folder.File("junk.grd")) << "not a layout\n";
    EXPECT_FALSE(other.LoadLayout(folder.File("junk.grd")));
    EXPECT_EQ(other.ColumnCaption(1), "BarCode");
    EXPECT_TRUE(other.ColumnVisible(4));
}

// A layout file is written whole or not at all: where the disk refuses the
// new layout part way (a file size limit below its size), the earlier file
// stays byte for byte, nothing is left beside it, and the save says so.
TEST(DataGrid, ALayoutTheDiskRefusesLeavesTheEarlierFileAsItWas) {
    TempFolder folder("layout_refused");
    const std::string path = folder.File("VoucherList.grd");
    ui::DataGrid g;
    OrderGrid(g);
    g.SetColumnWidth(2, 240);
    ASSERT_TRUE(g.SaveLayout(path));
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes(path);
    ASSERT_GT(before.size(), 64u);

    // the next layout, longer: captions in Arabic script
    g.SetColumnCaption(2, "\u0627\u0644\u0648\u0635\u0641 \u0627\u0644\u0643\u0627\u0645\u0644");
    g.SetColumnCaption(4, "\u0627\u0644\u0643\u0645\u064a\u0629");
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    void (*onTooLarge)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = g.SaveLayout(path);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, onTooLarge);

    EXPECT_FALSE(saved);
    EXPECT_EQ(bytes(path), before);
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(folder.Path()))
        files.push_back(f.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"VoucherList.grd"});

    // with room again the new layout takes its place whole
    ASSERT_TRUE(g.SaveLayout(path));
    ui::DataGrid other;
    OrderGrid(other);
    ASSERT_TRUE(other.LoadLayout(path));
    EXPECT_EQ(other.ColumnCaption(4), "\u0627\u0644\u0643\u0645\u064a\u0629");
    EXPECT_EQ(other.ColumnWidth(2), 240);
}

TEST(DataCombo, ChoosingARowSetsTextAndValues) {
    ui::DataCombo c(nullptr, "DepartmentId");
    c.SetColumns({"DepartmentID", "DepartmentName"});
    c.AddItem("");
    c.AddItem("1\tGrocery");
    c.AddItem("2\tBakery");
    c.SetDisplayColumn("DepartmentName");
    int chosen = 0;
    c.RowChosen = [&] { ++chosen; };
    c.ChooseRow(2);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(c.Text(), "Bakery");
    EXPECT_EQ(c.Value("departmentid"), "2");
    EXPECT_EQ(c.Row(), 2);
    // Typing changes the text only.
    c.SetText("Bak");
    EXPECT_EQ(c.Value("DepartmentID"), "2");
    // A window loading a record sets both.
    c.SetValue("DepartmentID", "1");
    c.SetText("Grocery");
    EXPECT_EQ(c.ValueNumber("DepartmentID"), 1);
    EXPECT_TRUE(c.ChooseRowWhere("departmentname", "GROCERY"));
    EXPECT_EQ(c.Row(), 1);
    EXPECT_FALSE(c.ChooseRowWhere("departmentname", "Dairy"));
    EXPECT_EQ(c.Row(), 1);
    EXPECT_THROW(c.Value("Nope"), std::invalid_argument);
}

TEST(DataCombo, TheListChangingKeepsTheText) {
    ui::DataCombo c;
    c.SetColumns({"Id", "Name"});
    c.SetDisplayColumn(1);
    c.SetText("typed");
    c.AddItem("1\tOne");
    c.AddItem("2\tTwo");
    EXPECT_EQ(c.Text(), "typed");
    c.RemoveAll();
    EXPECT_EQ(c.Text(), "typed");
}

TEST(DataCombo, FunctionKeysReachTheWindowAndEnterMovesOn) {
    QWidget w;
    ui::DataCombo c(&w, "CategoryId");
    ui::TextBox next(&w, "next");
    c.setGeometry(0, 0, 100, 20);
    next.setGeometry(0, 30, 100, 20);
    w.show();
    QApplication::setActiveWindow(&w);
    c.setFocus();
    std::vector<int> codes;
    c.KeyStroke = [&](int& k, int) { codes.push_back(k); };
    ui::PressKey(c, ui::kKeyF2);
    ui::PressKey(c, ui::kKeyF3);
    EXPECT_EQ(codes, (std::vector<int>{113, 114}));
    ui::PressKey(c, ui::kKeyEnter);
    EXPECT_TRUE(next.hasFocus());
}

class BoundGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = OpenDb(folder);
        db->Execute(
            "CREATE TABLE Items (BarCode INTEGER PRIMARY KEY, Description TEXT, Price REAL, Cost "
            "REAL NOT NULL);"
            "INSERT INTO Items VALUES (1001, 'Tea', 150, 120);"
            "INSERT INTO Items VALUES (1002, 'Sugar', 90.5, 80);");
        ado.SetConnection(db.get());
        ado.SetRecordSource("SELECT BarCode, Description, Price FROM Items ORDER BY BarCode");
        grid.SetDataSource(&ado);
        session.prompt = &prompt;
    }
    TempFolder folder{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<sql::SqliteConnection> db;
    fixtures::ScriptedPrompt prompt;
    core::Session session;
    core::SessionWindow window{session};
    ui::Adodc ado{&window, "adoItems"};
    ui::BoundGrid grid{&window, "ChangeItem"};
};

TEST_F(BoundGridTest, ShowsTheQueryAndKeepsDesignedColumns) {
    grid.AddColumn("Price", "Retail", 80);
    grid.SetColumnVisible(0, false);
    int inits = 0;
    grid.InitColumns = [&] { ++inits; };
    ado.Refresh();
    ASSERT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.ColumnName(0), "BarCode");
    EXPECT_EQ(grid.ColumnCaption(2), "Retail");
    EXPECT_FALSE(grid.ColumnVisible(2));  // designed Price was hidden
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.CellText(1, "price"), "90.5");
    EXPECT_EQ(inits, 1);
}

TEST_F(BoundGridTest, AFixedLayoutKeepsItsColumnsAndShowsFieldsByName) {
    grid.SetFixedLayout(true);
    for (const char* c : {"description", "Missing", "Price", "Price2"}) grid.AddColumn(c);
    grid.SetColumnField("PRICE2", "price");
    ado.Refresh();
    ASSERT_EQ(grid.Cols(), 4);  // BarCode is not one of the layout's columns
    EXPECT_EQ(grid.ColumnName(0), "description");
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.CellText(1, "description"), "Sugar");
    EXPECT_EQ(grid.CellText(1, "Missing"), "");
    EXPECT_EQ(grid.CellText(1, "Price"), "90.5");
    EXPECT_EQ(grid.CellText(1, "Price2"), "90.5");
    // A query of another shape keeps the layout.
    ado.SetRecordSource("SELECT Price, BarCode FROM Items WHERE BarCode=1001");
    ado.Refresh();
    ASSERT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.CellText(0, "description"), "");
    EXPECT_EQ(grid.CellText(0, "Price2"), "150");
}

// A data control that keeps no rows streams them into its grid: the grid
// shows what a kept refresh shows, the control holds the fields alone, and a
// query that fails while its rows are read leaves the grid as it was.
TEST_F(BoundGridTest, AControlThatKeepsNoRowsStreamsThemIntoTheGrid) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed layout" : "query's columns");
        ui::Adodc streamed{&window, "adoStreamed"};
        ui::BoundGrid g{&window, "StreamedGrid"};
        streamed.SetConnection(db.get());
        streamed.SetKeepRows(false);
        streamed.SetRecordSource(ado.RecordSource());
        g.SetFixedLayout(fixed);
        if (fixed)
            for (const char* c : {"Price", "Missing", "Description"}) g.AddColumn(c);
        g.SetDataSource(&streamed);
        streamed.Refresh();
        ASSERT_EQ(g.Rows(), 2);
        EXPECT_EQ(g.Cols(), 3);
        EXPECT_EQ(g.CellText(1, "Description"), "Sugar");
        EXPECT_EQ(g.CellText(1, "Price"), "90.5");
        if (fixed) {
            EXPECT_EQ(g.CellText(0, "Missing"), "");
        }
        EXPECT_EQ(streamed.Recordset().FieldCount(), 3);
        EXPECT_EQ(streamed.Recordset().RecordCount(), 0);
        EXPECT_EQ(streamed.RefreshCount(), 1);

        // The second row fails only once it is stepped to.
        streamed.SetRecordSource(
            "SELECT BarCode, Description, Price, CONVERT(datetime, CASE WHEN BarCode = 1002 "
            "THEN Description ELSE '01/02/2024' END) AS Bad FROM Items ORDER BY BarCode");
        EXPECT_THROW(streamed.Refresh(), std::exception);
        ASSERT_EQ(g.Rows(), 2);
        EXPECT_EQ(g.CellText(0, "Description"), "Tea");
        EXPECT_EQ(streamed.RefreshCount(), 1);
    }
}

TEST_F(BoundGridTest, EditsAreNotWrittenUnlessAsked) {
    ado.Refresh();
    EXPECT_FALSE(grid.EditCell(0, 1, "Green Tea"));
    EXPECT_EQ(db->Execute("SELECT Description FROM Items WHERE BarCode=1001").Text("Description"),
              "Tea");
}

TEST_F(BoundGridTest, WriteBackUpdatesTheRowByItsKey) {
    grid.SetWriteBack("Items", "BarCode");
    ado.Refresh();
    int edited = 0;
    grid.CellEdited = [&](int) { ++edited; };
    EXPECT_TRUE(grid.EditCell(1, grid.ColumnAt("Price"), "095.0"));
    // The cell shows the number as the table stored it.
    EXPECT_EQ(grid.CellText(1, "Price"), "95");
    EXPECT_TRUE(grid.EditCell(0, grid.ColumnAt("Description"), "Green Tea's"));
    EXPECT_EQ(edited, 2);
    auto rs = db->Execute("SELECT BarCode, Description, Price FROM Items ORDER BY BarCode");
    EXPECT_EQ(rs.Text("Description"), "Green Tea's");
    EXPECT_DOUBLE_EQ(rs.Number("Price"), 150);
    rs.MoveNext();
    EXPECT_DOUBLE_EQ(rs.Number("Price"), 95);
    // The key column is not written.
    EXPECT_FALSE(grid.EditCell(0, grid.ColumnAt("BarCode"), "5"));
    // An emptied number becomes null.
    EXPECT_TRUE(grid.EditCell(0, grid.ColumnAt("Price"), ""));
    EXPECT_TRUE(db->Execute("SELECT Price FROM Items WHERE BarCode=1001").IsNull("Price"));
}

TEST_F(BoundGridTest, ARefusedWriteLeavesTheCellAndIsShown) {
    grid.SetWriteBack("Items", "BarCode");
    ado.SetRecordSource("SELECT BarCode, Description, Price, Cost FROM Items ORDER BY BarCode");
    ado.Refresh();
    int edited = 0;
    grid.CellEdited = [&](int) { ++edited; };
    // The emptied cost would be null, which the table refuses.
    EXPECT_FALSE(grid.EditCell(0, grid.ColumnAt("Cost"), ""));
    EXPECT_EQ(grid.CellText(0, "Cost"), "120");
    EXPECT_EQ(edited, 0);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("NOT NULL"), std::string::npos) << prompt.Last().text;
    EXPECT_DOUBLE_EQ(db->Execute("SELECT Cost FROM Items WHERE BarCode=1001").Number("Cost"), 120);
}

TEST_F(BoundGridTest, BoundComboListsTheRowsWithoutABlankRow) {
    ui::BoundCombo combo(&window, "cboItems");
    combo.SetDataSource(&ado);
    combo.SetDisplayColumn(1);
    ado.Refresh();
    ASSERT_EQ(combo.Rows(), 2);
    combo.ChooseRow(1);
    EXPECT_EQ(combo.Text(), "Sugar");
    EXPECT_EQ(combo.Value("BarCode"), "1002");
}

}  // namespace

namespace {

TEST(DataGrid, AnAttachedDropDownFillsTheCellAndReportsRowChosen) {
    QWidget window;
    ui::DataGrid grid(&window, "GrdDetails");
    ui::DataCombo dditem(&window, "dditem");
    grid.SetColumns({"R", "BarCode", "Description", "ItemCode"});
    grid.SetAllowUpdate(true);
    grid.SetAllowAddNew(true);
    dditem.SetColumns({"BARCODE", "Description", "ItemCode"});
    dditem.AddItem("1001\tTea 250g\tT");
    dditem.AddItem("1002\tSugar 1kg\tS");
    dditem.SetDisplayColumn("Description");
    // The window's handler, as the order window has it.
    dditem.RowChosen = [&] {
        grid.SetText("BarCode", dditem.Value("BarCode"));
        grid.SetText("ItemCode", dditem.Value("ItemCode"));
    };
    grid.InitColumns = [&] { grid.SetColumnDropDown("description", &dditem); };
    grid.FireInitColumns();
    int actions = 0;
    grid.CellAction = [&] { ++actions; };
    int edits = 0;
    grid.CellEdited = [&](int) { ++edits; };

    grid.AddItem("1");
    grid.SetCurrentCell(0, grid.ColumnAt("Description"));
    dditem.ChooseRow(1);
    EXPECT_EQ(grid.CellText(0, "Description"), "Sugar 1kg");
    EXPECT_EQ(grid.CellText(0, "BarCode"), "1002");
    EXPECT_EQ(grid.CellText(0, "ItemCode"), "S");
    EXPECT_EQ(edits, 1);  // the chosen value counts as an edit of the cell

    // The button of an attached column opens the list rather than CellAction.
    EXPECT_EQ(grid.ColumnDropDown(2), &dditem);
    EXPECT_EQ(grid.ColumnDropDown(1), nullptr);
    grid.SetColumnDropDown("Description", nullptr);
    EXPECT_EQ(grid.ColumnDropDown(2), nullptr);
    grid.PressCellButton(0, 2);
    EXPECT_EQ(actions, 1);

    // Choosing in the list while another column is current leaves the cells.
    grid.SetColumnDropDown("Description", &dditem);
    grid.SetCurrentCell(0, grid.ColumnAt("R"));
    dditem.ChooseRow(0);
    EXPECT_EQ(grid.CellText(0, "Description"), "Sugar 1kg");
    EXPECT_EQ(grid.CellText(0, "BarCode"), "1001");  // the window's own handler still ran
}

}  // namespace

namespace {

TEST(DataGrid, WritingWithoutACurrentRowFails) {
    ui::DataGrid g;
    OrderGrid(g);
    EXPECT_EQ(g.Text("BarCode"), "");
    EXPECT_THROW(g.SetText("BarCode", "1"), std::out_of_range);
    EXPECT_EQ(g.Rows(), 0);
}

}  // namespace

namespace {

TEST(DataCombo, TypingARowsNameChoosesItWithoutRowChosen) {
    QWidget w;
    ui::DataCombo users(&w, "UserNames");
    users.SetColumns({"UserId", "UserName", "UserPassword"});
    users.SetColumnVisible(2, false);
    users.AddItem("");
    users.AddItem("1\tAli\tx");
    users.AddItem("2\tAlina\ty");
    users.SetDisplayColumn("UserName");
    int chosen = 0;
    users.RowChosen = [&] { ++chosen; };
    w.show();
    QApplication::setActiveWindow(&w);
    users.setFocus();
    ui::TypeText(users, "ALI");
    EXPECT_EQ(users.Text(), "ALI");
    EXPECT_EQ(users.Value("userid"), "1");
    ui::TypeText(users, "n");
    // "ALIn" names no row: nothing is chosen, so no value of Ali's row is
    // read under a text that is not Ali's.
    EXPECT_EQ(users.Value("UserID"), "");
    EXPECT_EQ(users.Row(), -1);
    ui::TypeText(users, "a");
    EXPECT_EQ(users.Value("UserId"), "2");
    EXPECT_EQ(chosen, 0);
    // Setting the text from the program positions nothing.
    users.SetText("Ali");
    EXPECT_EQ(users.Value("UserId"), "2");
}

}  // namespace

namespace {

TEST(DataGrid, AListAttachedToAGridOutlivesIt) {
    ui::DataCombo dd;
    dd.SetColumns({"Code"});
    dd.AddItem("A");
    {
        ui::DataGrid g;
        g.SetColumns({"Code"});
        g.AddItem("x");
        g.SetColumnDropDown("Code", &dd);
        g.SetCurrentCell(0, 0);
    }
    int chosen = 0;
    dd.RowChosen = [&] { ++chosen; };
    dd.ChooseRow(0);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(dd.Text(), "A");
}

}  // namespace

#include <QMouseEvent>

namespace {

void Click(QWidget* target, QPoint at, QEvent::Type type) {
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

TEST(DataGrid, MouseOnACellButtonAndADoubleClickReachTheHandlers) {
    ui::DataGrid g;
    OrderGrid(g);
    g.AddItem("1\t1001\tTea");
    g.AddItem("2\t1002\tSugar");
    g.SetColumnButton(1, true);
    g.resize(700, 200);
    g.show();
    QApplication::processEvents();
    int actions = 0, dbl = 0;
    std::vector<std::pair<int, int>> chosen;
    g.CellAction = [&] { ++actions; };
    g.DblClick = [&] { ++dbl; };
    g.CellChosen = [&](int r, int c) { chosen.push_back({r, c}); };

    const QRect cell = g.visualRect(g.model()->index(1, 1));
    const QPoint onButton(cell.right() - 3, cell.center().y());
    Click(g.viewport(), onButton, QEvent::MouseButtonPress);
    Click(g.viewport(), onButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    ASSERT_FALSE(chosen.empty());

    const QRect other = g.visualRect(g.model()->index(0, 2));
    Click(g.viewport(), other.center(), QEvent::MouseButtonPress);
    Click(g.viewport(), other.center(), QEvent::MouseButtonRelease);
    Click(g.viewport(), other.center(), QEvent::MouseButtonDblClick);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(actions, 1);
    // A read-only grid opens no editor on a double-click.
    EXPECT_EQ(g.findChild<QLineEdit*>(), nullptr);
}

TEST(DataCombo, PickingFromTheListIsARowChoice) {
    ui::DataCombo c;
    c.SetColumns({"Id", "Name"});
    c.AddItem("");
    c.AddItem("7\tSeven");
    c.SetDisplayColumn("Name");
    int chosen = 0;
    c.RowChosen = [&] { ++chosen; };
    emit c.activated(1);  // what the popup list reports when a row is clicked
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(c.Text(), "Seven");
    EXPECT_EQ(c.Value("id"), "7");
}

}  // namespace

namespace {

// The entry-grid flow of the document windows: Enter in one cell moves the
// cursor to the next with its text selected, and typing replaces that text.
TEST(DataGrid, EnterMovesOnAndTypingReplacesTheSelectedText) {
    ui::DataGrid g;
    OrderGrid(g);
    g.SetAllowUpdate(true);
    g.AddItem("1\t\tTea\t12");
    g.resize(700, 200);
    g.show();
    QApplication::setActiveWindow(&g);
    g.setFocus();
    g.KeyStroke = [&](int& k, int) {
        if (k != ui::kKeyEnter) return;
        if (g.Col() == g.ColumnAt("BarCode")) {
            g.SetCol(g.ColumnAt("Packing"));
            ui::SelectCellText(g);
        }
    };
    g.ChooseCell(0, 1);
    for (const char* k : {"5", "5"}) ui::TypeText(*QApplication::focusWidget(), k);
    ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
    EXPECT_EQ(g.CellText(0, "BarCode"), "55");
    EXPECT_EQ(g.Col(), g.ColumnAt("Packing"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), "12");
    ui::TypeText(*editor, "6");
    ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
    EXPECT_EQ(g.CellText(0, "Packing"), "6");
}

// A cell editor is part of its grid: opening one is no LostFocus (a handler
// that moves the current cell there would send the typed text to another
// row), and leaving the grid from one is, after the typed text is in.
TEST(DataGrid, ItsCellEditorsKeepTheFocusInTheGrid) {
    QWidget top;
    ui::DataGrid g(&top);
    QLineEdit elsewhere(&top);
    OrderGrid(g);
    g.SetAllowUpdate(true);
    g.SetAllowAddNew(true);
    g.AddItem("1\t101\tTea");
    g.setGeometry(0, 0, 600, 200);
    elsewhere.setGeometry(0, 210, 100, 20);
    top.resize(600, 240);
    top.show();
    QApplication::setActiveWindow(&top);
    std::vector<std::string> events;
    g.LostFocus = [&] {
        events.push_back("lost " + g.CellText(g.Rows() - 1, "BarCode"));
        // As the floor window's recount does: the last row becomes current.
        g.SetRow(g.Rows() - 1);
    };
    g.GotFocus = [&] { events.push_back("got"); };
    g.setFocus();
    QApplication::processEvents();
    events.clear();
    // Typing on the new-row line opens its editor.
    g.ChooseCell(1, 1);
    for (const char* k : {"1", "2", "4"}) ui::TypeText(*QApplication::focusWidget(), k);
    ASSERT_NE(QApplication::focusWidget(), &g);
    EXPECT_TRUE(g.isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(events.empty());
    ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.CellText(0, "BarCode"), "101");
    EXPECT_EQ(g.CellText(1, "BarCode"), "124");
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_TRUE(events.empty());
    // Leaving from an open editor: the text is committed, then LostFocus.
    g.ChooseCell(1, 3);
    ui::TypeText(*QApplication::focusWidget(), "6");
    elsewhere.setFocus();
    EXPECT_EQ(g.CellText(1, "Packing"), "6");
    EXPECT_EQ(events, std::vector<std::string>{"lost 124"});
    g.setFocus();
    EXPECT_EQ(events.back(), "got");
}

}  // namespace

namespace {

TEST(DataGrid, RefillingKeepsTheColumnsAsArrangedAndRunsNoRowPick) {
    TempFolder folder("refill");
    auto db = OpenDb(folder);
    db->Execute(
        "CREATE TABLE Voucher (vDate TEXT, Vname TEXT, Amount REAL);"
        "INSERT INTO Voucher VALUES ('2011-03-04', 'Cash', 10);");
    ui::DataGrid g;
    ui::FillGrid(g, *db, "SELECT vDate, Vname, Amount FROM Voucher");
    g.resize(600, 200);
    g.show();
    g.horizontalHeader()->moveSection(2, 0);
    g.SetColumnVisible(1, false);
    g.setColumnWidth(0, 150);  // widened by the operator
    g.ChooseCell(0, 2);
    int picks = 0;
    g.CellChosen = [&](int, int) { ++picks; };

    ui::ClearForm(g);
    ui::FillGrid(g, *db, "SELECT vDate, Vname, Amount FROM Voucher");
    g.AddItem("2011-03-05\tBank\t20");
    g.RemoveItem(0);
    EXPECT_EQ(g.ColumnPosition(2), 0);
    EXPECT_FALSE(g.ColumnVisible(1));
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_EQ(g.columnWidth(0), 150);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(g.Col(), 2);
}

TEST_F(BoundGridTest, ARefreshOfTheSameQueryKeepsTheColumnsAsArranged) {
    ado.Refresh();
    grid.horizontalHeader()->moveSection(2, 0);
    grid.setColumnWidth(1, 170);
    db->Execute("INSERT INTO Items VALUES (1003, 'Rice', 200, 150)");
    ado.Refresh();
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.ColumnPosition(2), 0);
    EXPECT_EQ(grid.columnWidth(1), 170);
    // Another query shape gives the query's columns.
    ado.SetRecordSource("SELECT Description FROM Items");
    ado.Refresh();
    EXPECT_EQ(grid.Cols(), 1);
    EXPECT_EQ(grid.ColumnName(0), "Description");
}

}  // namespace

namespace {

TEST(ListModel, TabSeparatedTextsSplitIntoCells) {
    struct Case {
        const char* text;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"a\tb\tc", {"a", "b", "c"}},
        {"a\t\tc", {"a", "", "c"}},
        {"a\t", {"a", ""}},
        {"\tb", {"", "b"}},
        {"", {""}},
        {" padded \tx", {" padded ", "x"}},  // AddItem keeps blanks; the fills trim
    };
    for (const auto& c : cases) {
        ui::ListModel m;
        m.SetColumnCount(3);
        m.AddItem(c.text);
        ASSERT_EQ(m.RowCount(), 1) << c.text;
        EXPECT_EQ(m.RowAt(0), c.cells) << c.text;
    }
}

// Rows are packed into one block each: cells read back exactly whatever
// their number and length (a row longer than 64 KB takes wide offsets),
// and changing one cell leaves the others as they were.
TEST(ListModel, PackedRowsKeepEveryCellExactly) {
    const std::string longText(70000, 'x');
    const std::vector<std::vector<std::string>> rows = {
        {},
        {""},
        {"", "", ""},
        {"a", "", "Unicode \xc3\xa9\xe2\x82\xac", "tab\tinside"},
        {longText, "after", ""},
        {std::string(65535, 'y'), "z"},
    };
    ui::ListModel m;
    m.SetColumnCount(4);
    m.SetRows(rows);
    ui::RowBatch batch;
    for (const auto& r : rows) {
        for (const auto& c : r) batch.AddCell(c);
        batch.EndRow();
    }
    ui::ListModel fromBatch;
    fromBatch.SetColumnCount(4);
    fromBatch.SetRows(std::move(batch));
    ASSERT_EQ(m.RowCount(), static_cast<int>(rows.size()));
    ASSERT_EQ(fromBatch.RowCount(), static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(m.RowAt(static_cast<int>(r)), rows[r]) << r;
        EXPECT_EQ(fromBatch.RowAt(static_cast<int>(r)), rows[r]) << r;
        EXPECT_EQ(m.Cell(static_cast<int>(r), 7), "") << r;  // past the row's cells
    }
    m.SetCell(4, 1, "changed");
    m.SetCell(0, 2, "grown");
    EXPECT_EQ(m.RowAt(4), (std::vector<std::string>{longText, "changed", ""}));
    EXPECT_EQ(m.RowAt(0), (std::vector<std::string>{"", "", "grown"}));
    EXPECT_EQ(m.index(3, 2).data().toString(), QString::fromUtf8("Unicode \xc3\xa9\xe2\x82\xac"));
}

// A long list whose grid goes (its window closed) is freed off the
// window's thread, as a replaced one is: with the freeing held at a gate,
// the window's thread goes on once the list is gone, its rows handed over.
TEST(ListModel, ALongListThatGoesIsFreedOffTheWindowsThread) {
    sql::WaitFreed();  // nothing handed over before is left
    fixtures::FreeingGate gate;
    const auto listOf = [](int rows) {
        auto m = std::make_unique<ui::ListModel>();
        m->SetColumnCount(3);
        ui::RowBatch batch;
        for (int i = 1; i <= rows; ++i) {
            batch.AddCell(std::to_string(4000000000000 + i));
            batch.AddCell((i % 2 ? "\u0622\u0679\u0627 " : "Flour ") + std::to_string(i));
            batch.AddCell(std::to_string(i % 50) + ".75");
            batch.EndRow();
        }
        m->SetRows(std::move(batch));
        return m;
    };
    {
        std::unique_ptr<ui::ListModel> shortList = listOf(40);
        EXPECT_EQ(shortList->Cell(1, 1), "Flour 2");
    }
    {
        std::unique_ptr<ui::ListModel> longList = listOf(12000);
        ASSERT_EQ(longList->RowCount(), 12000);
        EXPECT_EQ(longList->Cell(11998, 1), "\u0622\u0679\u0627 11999");
    }
    ASSERT_TRUE(gate.WaitHeld()) << "the long list was not handed to the freeing thread";
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    EXPECT_TRUE(fixtures::WaitUntil([&] { return posted; }));
    gate.Open();
}

// The gate the freeing tests hold is theirs alone: what earlier work
// handed over (a grid of the test before going late) passes it, even when
// it already waits at the gate as the test forgets it, and the batch the
// test hands over next is the one held. Before, the freeing thread stood at
// the gate with the earlier batch, and the test's own never came to it.
TEST(FreeingGate, WorkHandedOverBeforeTheTestsStepPassesTheGate) {
    sql::WaitFreed();
    fixtures::FreeingGate gate;
    auto earlier = std::make_shared<const std::string>("a list of the test before");
    std::weak_ptr<const std::string> earlierGone = earlier;
    sql::FreeElsewhere({std::move(earlier)});
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate.Held() == 1; }));
    EXPECT_FALSE(earlierGone.expired());
    gate.Forget();
    auto mine = std::make_shared<const std::string>("\u0622\u0679\u0627 the test's own rows");
    std::weak_ptr<const std::string> mineGone = mine;
    sql::FreeElsewhere({std::move(mine)});
    ASSERT_TRUE(gate.WaitHeld()) << "the test's own batch never came to the gate";
    EXPECT_EQ(gate.Held(), 1);
    EXPECT_TRUE(earlierGone.expired());
    EXPECT_FALSE(mineGone.expired());
    gate.Open();
    EXPECT_TRUE(mineGone.expired());
}

TEST(ListModel, InsertedRowsTakeTheirPlaceForTheViews) {
    ui::ListModel m;
    m.SetColumnCount(1);
    m.AddItem("b");
    m.InsertRow(0, {"a"});
    m.InsertRow(2, {"c"});
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.index(0, 0).data().toString(), "a");
    EXPECT_EQ(m.index(2, 0).data().toString(), "c");
    m.SetRedraw(false);
    m.InsertRow(1, {"a2"});
    m.AddItem("d");
    EXPECT_EQ(m.RowCount(), 5);
    m.SetRedraw(true);
    ASSERT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.index(1, 0).data().toString(), "a2");
    EXPECT_EQ(m.index(4, 0).data().toString(), "d");
    EXPECT_THROW(m.InsertRow(9, {}), std::out_of_range);
}

}  // namespace

namespace {

// On a fill the columns take the width of their caption and content; a column
// the operator has sized keeps its width through later fills.
TEST(DataGrid, ColumnsFitCaptionAndContentUntilTheOperatorSizesThem) {
    ui::DataGrid g(nullptr, "g");
    g.resize(600, 300);
    g.show();
    g.SetColumns({"Code", "A rather long caption"});
    const std::string text = "Basmati rice, extra long grain, 5 kg bag";
    g.AddItem("1\t" + text);
    g.AddItem("2\tTea");
    const QFontMetrics fm(g.font());
    EXPECT_GE(g.columnWidth(1), std::min(360, fm.horizontalAdvance(QString::fromStdString(text))));
    EXPECT_GE(g.columnWidth(0), fm.horizontalAdvance("Code"));
    EXPECT_LT(g.columnWidth(0), g.columnWidth(1));

    g.horizontalHeader()->resizeSection(1, 50);  // the operator drags the edge
    g.RemoveAll();
    g.AddItem("3\t" + text + text);
    EXPECT_EQ(g.columnWidth(1), 50);
}

}  // namespace

namespace {

// The keyboard coming into a grid with no current cell (a list just read,
// a window coming back) makes no cell current and reports no choice; the
// operator's first key does: an arrow key, or a typed key in a grid that
// takes typing, which then lands in the first cell.
TEST(DataGrid, TheKeyboardComingInChoosesNothingTheOperatorsFirstKeyDoes) {
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "a grid that takes typing" : "a list");
        QWidget top;
        ui::DataGrid g(&top);
        QLineEdit elsewhere(&top);
        OrderGrid(g);
        g.SetAllowUpdate(typing);
        g.AddItem("1\t1001\tTea");
        g.AddItem("2\t1002\tSugar");
        g.setGeometry(0, 0, 600, 200);
        elsewhere.setGeometry(0, 210, 100, 20);
        top.resize(600, 240);
        top.show();
        QApplication::setActiveWindow(&top);
        std::vector<int> chosen;
        g.CellChosen = [&](int, int) { chosen.push_back(g.Row()); };
        for (const Qt::FocusReason how :
             {Qt::ActiveWindowFocusReason, Qt::OtherFocusReason, Qt::PopupFocusReason}) {
            elsewhere.setFocus();
            g.setFocus(how);
            ASSERT_TRUE(g.hasFocus());
            EXPECT_FALSE(g.currentIndex().isValid()) << how;
            EXPECT_EQ(g.Col(), -1) << how;
        }
        EXPECT_TRUE(chosen.empty());
        if (typing) {
            ui::TypeText(g, "7");
            ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
            EXPECT_EQ(chosen, std::vector<int>{0});
            EXPECT_EQ(g.CellText(0, 0), "7");
            // The same where the choice opens the cell's editor with its
            // text selected, as the entry windows' handlers do: the key
            // replaces the text.
            g.SetCurrentCell(0, -1);
            g.CellChosen = [&](int, int) {
                chosen.push_back(g.Row());
                ui::SelectCellText(g);
            };
            elsewhere.setFocus();
            g.setFocus(Qt::ActiveWindowFocusReason);
            ui::TypeText(g, "8");
            ui::TypeText(*QApplication::focusWidget(), "9");
            ui::PressKey(*QApplication::focusWidget(), ui::kKeyEnter);
            EXPECT_EQ(chosen, (std::vector<int>{0, 0}));
            EXPECT_EQ(g.CellText(0, 0), "89");
            // Tab into a grid that takes typing walks to its first cell.
            g.SetCurrentCell(0, -1);
            chosen.clear();
            elsewhere.setFocus();
            QTest::keyClick(&elsewhere, Qt::Key_Tab);
            ASSERT_TRUE(g.hasFocus() || g.isAncestorOf(QApplication::focusWidget()));
            EXPECT_EQ(chosen, std::vector<int>{0});
            EXPECT_EQ(g.Col(), 0);
        } else {
            QTest::keyClick(&g, Qt::Key_Down);
            EXPECT_EQ(chosen, std::vector<int>{0});
            QTest::keyClick(&g, Qt::Key_Down);
            EXPECT_EQ(chosen, (std::vector<int>{0, 1}));
            // Tab into a list picks nothing.
            g.SetCurrentCell(0, -1);
            chosen.clear();
            elsewhere.setFocus();
            QTest::keyClick(&elsewhere, Qt::Key_Tab);
            ASSERT_TRUE(g.hasFocus());
            EXPECT_TRUE(chosen.empty());
            EXPECT_EQ(g.Col(), -1);
        }
    }
}

}  // namespace
