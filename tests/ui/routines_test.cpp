/*
 * Tests the window routines that fill combo and grid controls from a query, find grid columns by
 * name, cut text at a dot, clear a window's controls, rerun its data controls' queries, move a
 * window to its corner and select a cell's text. Each fixture test starts on its own database
 * holding a Users table and a three-row Department table. Tests that need a session move the
 * fixture's connection into it, so the fixture's db is empty after that. The remaining tests build
 * their controls alone, with no database.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/Session.h"
#include "core/SessionWindow.h"
#include "core/ui/Adodc.h"
#include "core/ui/Bound.h"
#include "core/ui/Clock.h"
#include "core/ui/Controls.h"
#include "core/ui/DataCombo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Prompt.h"
#include "core/ui/Window.h"
#include "core/ui/WindowRoutines.h"
#include "tests/ui/UiTestDb.h"

namespace {

using uitest::OpenDb;
using uitest::TempFolder;

class RoutinesTest : public ::testing::Test {
  protected:
    // The rows carry the cases the fills must handle: '  Ali  ' and 'Bilal ' have spaces to trim,
    // and Bilal's Pwd is NULL, which must come out as an empty cell.
    void SetUp() override {
        db = OpenDb(folder);
        db->Execute(
            "CREATE TABLE Users (UserId INTEGER, UserName TEXT, Pwd TEXT);"
            "INSERT INTO Users VALUES (1, '  Ali  ', 'x');"
            "INSERT INTO Users VALUES (2, 'Bilal ', NULL);"
            "CREATE TABLE Department (DepartmentID INTEGER, DepartmentName TEXT);"
            "INSERT INTO Department VALUES (1, 'Grocery');"
            "INSERT INTO Department VALUES (2, 'Bakery');"
            "INSERT INTO Department VALUES (3, 'Dairy');");
    }
    // The folder takes the running test's name, so each test's file stands apart. It is declared
    // before db, so db is destroyed first and the connection goes before the folder object does.
    TempFolder folder{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<sql::SqliteConnection> db;
};

TEST_F(RoutinesTest, FillComboPutsABlankRowFirstAndTrimsValues) {
    ui::DataCombo combo;
    combo.SetColumnCount(3);
    ui::FillCombo(combo, *db, "SELECT UserId, UserName, Pwd FROM Users ORDER BY UserId");
    // Three rows: the blank row plus the two users.
    ASSERT_EQ(combo.Rows(), 3);
    // The columns took the fields' names by position.
    EXPECT_EQ(combo.ColumnName(0), "UserId");
    EXPECT_EQ(combo.ColumnName(1), "UserName");
    EXPECT_EQ(combo.ColumnName(2), "Pwd");
    // Blank first row.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(combo.CellText(0, c), "");
    // The column names are given in other cases, so these reads show that a name lookup ignores
    // case.
    EXPECT_EQ(combo.CellText(1, "userid"), "1");
    EXPECT_EQ(combo.CellText(1, "USERNAME"), "Ali");
    EXPECT_EQ(combo.CellText(1, "pwd"), "x");
    // A null adds nothing, and the values after it keep their columns.
    EXPECT_EQ(combo.CellText(2, "UserName"), "Bilal");
    EXPECT_EQ(combo.CellText(2, "Pwd"), "");
}

// The NULL sits between two values: B's cell stays empty and ' c ' still lands in the third
// column, trimmed to "c".
TEST_F(RoutinesTest, FillComboNullInTheMiddleKeepsLaterValuesInPlace) {
    db->Execute(
        "CREATE TABLE T (A TEXT, B TEXT, C TEXT); INSERT INTO T VALUES ('a', NULL, ' c ');");
    ui::DataCombo combo;
    ui::FillCombo(combo, *db, "SELECT A, B, C FROM T");
    ASSERT_EQ(combo.Rows(), 2);
    EXPECT_EQ(combo.CellText(1, 0), "a");
    EXPECT_EQ(combo.CellText(1, 1), "");
    EXPECT_EQ(combo.CellText(1, 2), "c");
}

// The typed text survives RemoveAll, direct edits to the model and a refill; the refill gives 3
// rows: the blank row plus Bakery and Dairy.
TEST_F(RoutinesTest, FillComboReplacesEarlierRowsAndKeepsTheText) {
    ui::DataCombo combo;
    ui::FillCombo(combo, *db, "SELECT DepartmentID, DepartmentName FROM Department");
    combo.SetText("typed");
    ASSERT_EQ(combo.Text(), "typed");
    combo.RemoveAll();
    ASSERT_EQ(combo.Text(), "typed");
    combo.Model().SetRows({{"", ""}, {"1", "typed too"}});
    combo.Model().SetCell(0, 0, "changed");
    ASSERT_EQ(combo.Text(), "typed");
    ui::FillCombo(combo, *db,
                  "SELECT DepartmentID, DepartmentName FROM Department WHERE DepartmentID > 1");
    EXPECT_EQ(combo.Rows(), 3);  // blank + 2
    EXPECT_EQ(combo.Text(), "typed");
}

// With no records the combo still holds its blank row, and the columns are still named from the
// query's fields.
TEST_F(RoutinesTest, FillComboOfNoRowsLeavesOnlyTheBlankRow) {
    ui::DataCombo combo;
    ui::FillCombo(combo, *db, "SELECT DepartmentID, DepartmentName FROM Department WHERE 1=2");
    EXPECT_EQ(combo.Rows(), 1);
    EXPECT_EQ(combo.ColumnName(1), "DepartmentName");
}

// A grid gets no blank row, so three departments give three rows. InitColumns runs once per fill.
TEST_F(RoutinesTest, FillGridNamesAndCaptionsColumnsWithoutBlankRow) {
    ui::DataGrid grid;
    int inits = 0;
    grid.InitColumns = [&] { ++inits; };
    // Refilling a list never runs its row pick.
    int picks = 0;
    grid.CellChosen = [&](int, int) { ++picks; };
    ui::FillGrid(grid, *db,
                 "SELECT DepartmentID, DepartmentName FROM Department ORDER BY DepartmentID");
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.ColumnName(1), "DepartmentName");
    EXPECT_EQ(grid.ColumnCaption(1), "DepartmentName");
    EXPECT_EQ(grid.CellText(0, "departmentname"), "Grocery");
    EXPECT_EQ(grid.CellText(2, 0), "3");
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(inits, 1);
    // With column 1 chosen and the refill reversed, Text reads row 0, column 1: "Dairy". So the
    // chosen column outlives the refill without firing CellChosen.
    grid.SetCol(1);
    ui::FillGrid(grid, *db,
                 "SELECT DepartmentID, DepartmentName FROM Department ORDER BY DepartmentID DESC");
    EXPECT_EQ(grid.Text(), "Dairy");
    EXPECT_EQ(picks, 0);
}

// The stale column and row put in first must give way. Zero records still name and caption both
// columns from the query.
TEST_F(RoutinesTest, FillGridWithNoRecordsLeavesColumnsNamedAndCaptioned) {
    ui::DataGrid grid;
    grid.AddColumn("Old", "Old caption");
    grid.AddItem("stale");
    ui::FillGrid(grid, *db, "SELECT DepartmentID, DepartmentName FROM Department WHERE 1=2");
    EXPECT_EQ(grid.Rows(), 0);
    ASSERT_GE(grid.Cols(), 2);
    EXPECT_EQ(grid.ColumnName(0), "DepartmentID");
    EXPECT_EQ(grid.ColumnCaption(0), "DepartmentID");
    EXPECT_EQ(grid.ColumnName(1), "DepartmentName");
    EXPECT_EQ(grid.ColumnCaption(1), "DepartmentName");
}

TEST_F(RoutinesTest, FillErrorsReachTheCaller) {
    ui::DataGrid grid;
    ui::DataCombo combo;
    EXPECT_ANY_THROW(ui::FillGrid(grid, *db, "SELECT nothing FROM NoSuchTable"));
    EXPECT_ANY_THROW(ui::FillCombo(combo, *db, "SELECT nothing FROM NoSuchTable"));
}

// WHERE 1=2 returns no data, yet the three fields become three rows, each name in both columns.
TEST_F(RoutinesTest, FillComboWithFieldNamesListsTheFieldsTwice) {
    ui::DataCombo combo;
    combo.AddColumn("Name");
    combo.AddColumn("Field");
    ui::FillComboWithFieldNames(combo, *db, "SELECT UserId, UserName, Pwd FROM Users WHERE 1=2");
    ASSERT_EQ(combo.Rows(), 3);
    EXPECT_EQ(combo.CellText(0, 0), "UserId");
    EXPECT_EQ(combo.CellText(0, 1), "UserId");
    EXPECT_EQ(combo.CellText(2, 0), "Pwd");
    EXPECT_EQ(combo.CellText(2, 1), "Pwd");
}

// "Cost" and "COST" both match "cost", and the later one, at 9, wins. A name not found also gives
// 0, the same as a match on "R" at column 0.
TEST(GridColumnIndex, LastMatchIgnoringCaseElseZero) {
    ui::DataGrid grid;
    grid.SetColumns(
        {"R", "BarCode", "Description", "Packing", "Cost", "Ctn", "Unit", "Qty", "Total", "COST"});
    EXPECT_EQ(ui::GridColumnIndex(grid, "cost"), 9);
    EXPECT_EQ(ui::GridColumnIndex(grid, "Cost"), 9);
    EXPECT_EQ(ui::GridColumnIndex(grid, "barcode"), 1);
    EXPECT_EQ(ui::GridColumnIndex(grid, "Margin"), 0);
    EXPECT_EQ(ui::GridColumnIndex(grid, "r"), 0);
    // The grid's own look-up finds the first one.
    EXPECT_EQ(grid.FindColumn("cost"), 4);
}

// An empty text or a leading dot gives "". With no dot the whole text comes back, and "1.2.3"
// stops at its first dot.
TEST(TextBeforeDot, CharactersBeforeTheFirstDot) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"12.50", "12"}, {"abc", "abc"}, {".5", ""},
                          {"", ""},        {"1.2.3", "1"}, {"7.", "7"}};
    for (const auto& c : cases) EXPECT_EQ(ui::TextBeforeDot(c.in), c.out) << c.in;
}

// A window with one control of each kind.
class SampleWindow : public core::SessionWindow {
  public:
    // One control of each kind, each named as its member: some kinds ClearForm empties and others
    // it must leave alone.
    explicit SampleWindow(core::Session& s) : core::SessionWindow(s) {}
    ui::TextBox txtName{this, "txtName"};
    ui::NumberBox txtCost{this, "txtCost"};
    ui::MemoBox qText{this, "qText"};
    ui::CheckBox chkAll{this, "chkAll"};
    ui::Label lblUser{this, "lblUser"};
    ui::DateBox dtFrom{this, "dtFrom"};
    ui::DataCombo cboDepartment{this, "cboDepartment"};
    ui::DataGrid grid{this, "grid"};
    ui::Adodc adoList{this, "adoList"};
    ui::BoundGrid boundGrid{this, "boundGrid"};
    ui::BoundCombo boundCombo{this, "boundCombo"};
};

TEST_F(RoutinesTest, ClearFormEmptiesAddItemListsAndKeepsBoundRows) {
    core::Session session;
    SampleWindow w(session);
    session.MainConnectionString = "Provider=sqloledb;Data Source=local";
    // From here the session owns the connection; the fixture's db is null.
    session.MainConnection = std::move(db);

    ui::FillCombo(w.cboDepartment, *session.MainConnection,
                  "SELECT DepartmentID, DepartmentName FROM Department");
    // Choosing row 2 (Bakery) gives Text and Value something for ClearForm to clear.
    w.cboDepartment.ChooseRow(2);
    ui::FillGrid(w.grid, *session.MainConnection, "SELECT * FROM Department");
    // The bound controls read through adoList, which is given the session's connection before its
    // query is set and run.
    core::SetAdodcConnections(w, session);
    w.adoList.SetRecordSource("SELECT DepartmentID, DepartmentName FROM Department");
    w.boundGrid.SetDataSource(&w.adoList);
    w.boundCombo.SetDataSource(&w.adoList);
    ui::RefreshAdodcs(w);
    w.boundCombo.SetText("Dairy");

    w.txtName.SetText("Tea");
    w.txtCost.SetText("12.5");
    w.qText.SetText("select 1");
    w.chkAll.SetValue(1);
    w.lblUser.SetCaption("admin");
    w.dtFrom.SetValue(QDate(2011, 3, 4));

    // Today is pinned to 27 Feb 2011, unlike the 4 Mar set above, so the date box's reset to today
    // can be checked exactly.
    ui::FixedToday today(QDate(2011, 2, 27));
    ui::ClearForm(w);

    // Lists filled by FillCombo and FillGrid lose their rows but keep their columns. The bound
    // grid and combo keep their 3 rows, though the combo's text is cleared.
    EXPECT_EQ(w.cboDepartment.Rows(), 0);
    EXPECT_EQ(w.cboDepartment.Text(), "");
    EXPECT_EQ(w.cboDepartment.Value("DepartmentName"), "");
    EXPECT_EQ(w.grid.Rows(), 0);
    EXPECT_EQ(w.grid.Cols(), 2);  // the columns stay
    EXPECT_EQ(w.boundGrid.Rows(), 3);
    EXPECT_EQ(w.boundCombo.Rows(), 3);
    EXPECT_EQ(w.boundCombo.Text(), "");
    EXPECT_EQ(w.txtName.Text(), "");
    EXPECT_EQ(w.txtCost.Text(), "");
    EXPECT_EQ(w.dtFrom.Value(), QDate(2011, 2, 27));
    // Left as they were.
    EXPECT_EQ(w.qText.Text(), "select 1");
    EXPECT_EQ(w.chkAll.Value(), 1);
    EXPECT_EQ(w.lblUser.Caption(), "admin");
}

// SetAdodcConnections hands each data control the session's connection string and connection
// object.
TEST_F(RoutinesTest, RefreshAdodcsRerunsEachQuery) {
    core::Session session;
    SampleWindow w(session);
    session.MainConnectionString = "Provider=sqloledb;Data Source=local;Initial Catalog=shop";
    session.MainConnection = std::move(db);
    core::SetAdodcConnections(w, session);
    EXPECT_EQ(w.adoList.ConnectionString(), session.MainConnectionString);
    EXPECT_EQ(w.adoList.Connection(), session.MainConnection.get());

    w.adoList.SetRecordSource("SELECT DepartmentName FROM Department ORDER BY DepartmentName");
    w.boundGrid.SetDataSource(&w.adoList);
    ui::RefreshAdodcs(w);
    ASSERT_EQ(w.boundGrid.Rows(), 3);
    EXPECT_EQ(w.boundGrid.CellText(0, "departmentname"), "Bakery");

    // "Apparel" sorts before "Bakery", so a rerun query puts the new row at 0.
    session.MainConnection->Execute("INSERT INTO Department VALUES (4, 'Apparel')");
    ui::RefreshAdodcs(w);
    ASSERT_EQ(w.boundGrid.Rows(), 4);
    EXPECT_EQ(w.boundGrid.CellText(0, 0), "Apparel");

    // Re Connect and a restore replace the session's connection object; the
    // window's data controls must follow it rather than keep the old one.
    session.MainConnection.reset();
    // After the reset the session holds a new connection object. Five rows with "Aaa" first show
    // that the refresh used it and saw the rows added earlier.
    session.MainConnection = uitest::OpenDb(folder, "shop");
    session.MainConnection->Execute("INSERT INTO Department VALUES (5, 'Aaa')");
    ui::RefreshAdodcs(w);
    ASSERT_EQ(w.boundGrid.Rows(), 5);
    EXPECT_EQ(w.boundGrid.CellText(0, 0), "Aaa");
}

// With no connection set, Refresh throws rather than running the query.
TEST(Adodc, RefreshWithoutConnectionFails) {
    ui::Adodc a(nullptr, "adoItem");
    a.SetRecordSource("SELECT 1");
    EXPECT_ANY_THROW(a.Refresh());
}

// Given the inner widget, the routine moves the frame around it to the area's corner, and the size
// stays 300 by 200.
TEST(MoveFormToOrigin, MdiChildMovesToTheCornerKeepingItsSize) {
    QMdiArea area;
    area.resize(800, 600);
    auto* child = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(child);
    sub->setGeometry(120, 80, 300, 200);
    area.show();
    const QSize size = sub->size();
    ui::MoveFormToOrigin(*child);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
    EXPECT_EQ(sub->size(), size);
}

// A plain child moves to 0,0 in its parent and keeps its 100 by 60 size.
TEST(MoveFormToOrigin, ChildWidgetMovesToItsParentsCorner) {
    QWidget parent;
    QWidget child(&parent);
    child.setGeometry(40, 50, 100, 60);
    ui::MoveFormToOrigin(child);
    EXPECT_EQ(child.geometry(), QRect(0, 0, 100, 60));
}

// With no current cell, nothing is selected and no editor opens. Once cell (0, 1) is current, an
// editor opens holding "12 pcs" selected from 0 for 6 characters.
TEST(SelectCellText, SelectsTheWholeTextOfTheCurrentCell) {
    ui::DataGrid grid;
    grid.SetColumns({"BarCode", "Packing"});
    grid.SetAllowUpdate(true);
    grid.AddItem("1234\t12 pcs");
    grid.resize(400, 200);
    grid.show();

    // No current column: nothing happens.
    ui::SelectCellText(grid);
    EXPECT_EQ(grid.SelLength(), 0);
    EXPECT_EQ(grid.findChild<QLineEdit*>(), nullptr);

    grid.SetCurrentCell(0, 1);
    ui::SelectCellText(grid);
    EXPECT_EQ(grid.SelStart(), 0);
    EXPECT_EQ(grid.SelLength(), 6);
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), "12 pcs");
}

}  // namespace
