// The schema comparison tool on two small databases of a temporary data
// folder: the shop database "Brivalto" and the comparison database
// "BrivaltoOld" of the same server folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main/CoreWindows.h"
#include "app/main/frmMain.h"
#include "app/schematool/TableLists.h"
#include "core/Connections.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/ShowReport.h"
#include "core/WindowRegistry.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Prompt.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerThreads.h"

namespace fs = std::filesystem;
using core::schematool::TableLists;

namespace {

using Lines = std::vector<std::string>;

// Every row of a grid, its cells joined by "|".
Lines GridRows(const ui::DataGrid& g) {
    Lines out;
    for (int r = 0; r < g.Rows(); ++r) {
        std::string line;
        // The separator goes before every cell but the first, so a row with the cells "Items" and
        // "BASE TABLE" becomes "Items|BASE TABLE". An empty grid gives an empty list.
        for (int c = 0; c < g.Cols(); ++c) line += (c ? "|" : "") + g.CellText(r, c);
        out.push_back(line);
    }
    return out;
}

// Runs the query and turns each record into one line of field texts joined by "|", the same shape
// as GridRows, so results compare directly with Lines literals. A count query gives a single line
// such as "0".
Lines Rows(sql::Connection& c, const std::string& query) {
    sql::Recordset rs = c.Execute(query);
    Lines out;
    // Walks forward from the first record until Eof; a query without records gives an empty list.
    for (; !rs.Eof(); rs.MoveNext()) {
        std::string line;
        for (int f = 0; f < rs.FieldCount(); ++f) line += (f ? "|" : "") + rs.Field(f).Text();
        out.push_back(line);
    }
    return out;
}

// Matches a substring, not a whole line, so "Grocery" is found in a report line that also carries
// other cells. An empty list gives false.
bool Contains(const Lines& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// The newer database: Department has DepartmentName, Extra and OnlyNewView
// exist only here, Items.Price is money, ItemView has two columns, Shape is a
// table.
const char* const kNewSchema[] = {
    "CREATE TABLE Department (DepartmentID int, DepartmentName varchar(50), Types int)",
    "CREATE TABLE Items (Barcode int, Description varchar(50), Price money)",
    "CREATE TABLE Extra (Code int, Note varchar(20))",
    "CREATE TABLE Shape (A int)",
    "CREATE VIEW ItemView AS SELECT Barcode, Description FROM Items",
    "CREATE VIEW OnlyNewView AS SELECT DepartmentID FROM Department",
};
// The older database: Department lacks DepartmentName, Items.Price is text,
// ItemView has one column, Shape is a view, OldOnly exists only here.
const char* const kOldSchema[] = {
    "CREATE TABLE Department (DepartmentID int, Types int)",
    "CREATE TABLE Items (Barcode int, Description varchar(50), Price varchar(20))",
    "CREATE TABLE OldOnly (X int)",
    "CREATE VIEW Shape AS SELECT 1 AS A",
    "CREATE VIEW ItemView AS SELECT Barcode FROM Items",
};

// Each test gets a fresh data folder, a session set up from that folder's default settings, a
// scripted prompt that receives every message, and an administrator user; the window is made only
// when Window() is first called.
class SchemaTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name carries the process id and the test's name, so no two tests share
        // database files.
        dir_ = fs::temp_directory_path() /
               ("bo_schematool_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left in the folder by an earlier run before recreating it empty.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        settings_ = std::make_unique<core::Settings>(core::Settings::Defaults(dir_.string()));
        settings_->ApplyTo(session);
        // Messages go to the scripted prompt, which the tests count and read.
        session.prompt = &prompt;
        session.reports = std::make_unique<report::Reports>();
        // Administrator by default; the menu test lowers this to show the tool is refused to
        // others.
        session.UserAdmin = 1;
    }
    void TearDown() override {
        // The window is released first, then the session's connections, before the folder is
        // removed.
        window.reset();
        session.CounterConnection.reset();
        session.MainConnection.reset();
        fs::remove_all(dir_);
    }

    // A database of the data folder's local server, created when missing.
    std::unique_ptr<sql::Connection> Database(const std::string& catalog) {
        // Starts from the session's main connection properties and changes only the catalog, so
        // every database of a test lives in the same server folder.
        sql::ConnectionProperties p = core::MainProperties(session);
        p.InitialCatalog = catalog;
        // The creating data source opens a catalog even when it does not exist yet, as the comment
        // above states.
        auto c = sql::DataSources(settings_->DataSourceConfig()).MakeCreating(p);
        c->Open();
        return c;
    }
    std::string FileOf(const std::string& catalog) const {
        // The file a catalog gets under the folder's "localhost" folder: "BrivaltoOld" gives
        // <dir>/localhost/BrivaltoOld.sqlite. The tests use it to see whether the snapshot created
        // the comparison database.
        return (dir_ / "localhost" / (catalog + ".sqlite")).string();
    }

    // The two small databases; the shop database becomes the main connection.
    void TwoDatabases() {
        // Only the shop database becomes the session's main connection; the older one stays in
        // old_ so tests can query it directly.
        session.MainConnection = Database("Brivalto");
        for (const char* s : kNewSchema) session.MainConnection->Execute(s);
        old_ = Database("BrivaltoOld");
        for (const char* s : kOldSchema) old_->Execute(s);
    }

    TableLists& Window() {
        // The window is made and loaded on first use only, so data set up before the first call is
        // there at load; later calls return the same window.
        if (!window) {
            window = std::make_unique<TableLists>(session);
            window->Load();
        }
        return *window;
    }

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    // Null until Window() is first called.
    std::unique_ptr<TableLists> window;
    // The comparison database, opened directly; stays null in tests that never call TwoDatabases.
    std::unique_ptr<sql::Connection> old_;
    std::unique_ptr<core::Settings> settings_;
    fs::path dir_;
};

// ---------------------------------------------------------------------------
// Snapshot and comparison

TEST_F(SchemaTool, DifferenceListsShowExactlyTheTableColumnAndObjectTheOlderDatabaseLacks) {
    TwoDatabases();
    TableLists& w = Window();
    // The snapshot must come before the comparison: the comparison reads NewData and OldData, the
    // views over the TableDesign rows the snapshot writes.
    w.btnDesign_Click();
    w.btnDisplay_Click();
    // A column the older table lacks, a table it lacks, a table that is a
    // view there, and a view it lacks (collapsed to "-"). Column types are
    // not compared (Items.Price), nor is what only the older one has
    // (OldOnly), nor a view both have whatever its columns (ItemView).
    const Lines display = {
        "Department-DepartmentName-BASE TABLE|Department|DepartmentName|BASE TABLE",
        "Extra-Code-BASE TABLE|Extra|Code|BASE TABLE",
        "Extra-Note-BASE TABLE|Extra|Note|BASE TABLE",
        "Shape-A-BASE TABLE|Shape|A|BASE TABLE",
        "OnlyNewView---VIEW|OnlyNewView|-|VIEW",
    };
    // Field1 is TableName-FieldNames-Types. For a view missing from the older database, FieldNames
    // is replaced by "-", so OnlyNewView gives "OnlyNewView---VIEW".
    EXPECT_EQ(GridRows(w.GrdDisplay), display);
    // The first grid column takes its name from the views' Field1 column.
    EXPECT_EQ(w.GrdDisplay.ColumnName(0), "Field1");
    const Lines tables = {"Department|BASE TABLE", "Extra|BASE TABLE", "Shape|BASE TABLE",
                          "OnlyNewView|VIEW"};
    // One row per differing object: Department appears once for its single new column, and Extra
    // appears once for its two columns.
    EXPECT_EQ(GridRows(w.GrdDiffTable), tables);
    EXPECT_EQ(w.GrdDiffTable.ColumnName(0), "TableName");
    // A comparison that finds differences still shows no message.
    EXPECT_EQ(prompt.Count(), 0);

    // The comparison's own changes leave the lists as they are when run again.
    w.btnDisplay_Click();
    EXPECT_EQ(GridRows(w.GrdDisplay), display);
    EXPECT_EQ(GridRows(w.GrdDiffTable), tables);
}

TEST_F(SchemaTool, SnapshotFillsTableDesignOfTheShopDatabaseWithBothDatabasesColumns) {
    TwoDatabases();
    // Set beforehand so the test can show that the snapshot leaves this flag unchanged.
    session.CounterConnected = 1;
    TableLists& w = Window();
    w.btnDesign_Click();
    sql::Connection& main = *session.MainConnection;
    // The columns of both databases land in the shop database's TableDesign, told apart by
    // DatabaseName. The three columns of Items give three rows for each database, six in all.
    EXPECT_EQ(
        Rows(main,
             "SELECT DatabaseName, FieldNames, Types FROM TableDesign WHERE TableName = 'Items' "
             "ORDER BY DatabaseName, FieldNames"),
        (Lines{"Brivalto|Barcode|BASE TABLE", "Brivalto|Description|BASE TABLE",
               "Brivalto|Price|BASE TABLE", "BrivaltoOld|Barcode|BASE TABLE",
               "BrivaltoOld|Description|BASE TABLE", "BrivaltoOld|Price|BASE TABLE"}));
    // Never a row for TableDesign itself; the comparison views of both
    // databases are among the rows, alike.
    EXPECT_EQ(Rows(main, "SELECT count(*) FROM TableDesign WHERE TableName = 'TableDesign'"),
              Lines{"0"});
    // NewData has four columns (Field1, TableName, FieldNames, Types), so each database adds four
    // rows for it.
    EXPECT_EQ(Rows(main,
                   "SELECT DatabaseName, count(*) FROM TableDesign WHERE TableName = 'NewData' "
                   "GROUP BY DatabaseName ORDER BY DatabaseName"),
              (Lines{"Brivalto|4", "BrivaltoOld|4"}));
    // The comparison database got its own empty TableDesign and both views.
    EXPECT_EQ(Rows(*old_, "SELECT count(*) FROM TableDesign"), Lines{"0"});
    EXPECT_EQ(
        Rows(*old_,
             "SELECT TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME IN "
             "('TableDesign','NewData','OldData') ORDER BY TABLE_NAME"),
        (Lines{"NewData|VIEW", "OldData|VIEW", "TableDesign|BASE TABLE"}));
    // The counter connection now reaches the comparison database; the
    // counter's flag is left as it was.
    ASSERT_TRUE(session.CounterConnection && session.CounterConnection->IsOpen());
    EXPECT_EQ(session.CounterConnection->Properties().InitialCatalog, "BrivaltoOld");
    EXPECT_EQ(session.CounterConnection->Properties().DataSource, ".");
    // The flag keeps the value 1 it was given before the snapshot.
    EXPECT_EQ(session.CounterConnected, 1);
    // The box showed the walk's progress: the last object of the older one.
    EXPECT_EQ(w.TableName.Text(),
              Rows(*old_,
                   "SELECT TOP 1 TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY "
                   "Table_Type DESC, Table_Name DESC")[0]);

    // A second snapshot replaces the first.
    w.btnDesign_Click();
    // Six rows, not twelve: as the statement list below shows, the snapshot drops and recreates
    // TableDesign before it writes any rows.
    EXPECT_EQ(Rows(main, "SELECT count(*) FROM TableDesign WHERE TableName = 'Items'"), Lines{"6"});
}

TEST_F(SchemaTool, AMissingComparisonDatabaseIsMadeEmptyAndEveryObjectDiffers) {
    // The real shop schema against nothing.
    auto shop = fixtures::NewShopDatabase("schematool_shop");
    // The newer catalog's name in the settings must be the main connection's catalog; the next
    // test shows that nothing is listed otherwise.
    settings_->Set("Compare/NewDbName", "schematool_shop");
    // Counted before the snapshot, so TableDesign, NewData and OldData, which the snapshot adds,
    // are not among them.
    const std::string tables = Rows(*shop, "SELECT count(*) FROM INFORMATION_SCHEMA.TABLES")[0];
    session.MainConnection = std::move(shop);
    // The file must not exist yet, so the test can show that the snapshot creates it.
    ASSERT_FALSE(fs::exists(FileOf("BrivaltoOld")));
    TableLists& w = Window();
    w.btnDesign_Click();
    EXPECT_TRUE(fs::exists(FileOf("BrivaltoOld")));
    w.btnDisplay_Click();
    // Every table and view the shop had before the snapshot added the
    // comparison's own three.
    EXPECT_EQ(w.GrdDiffTable.Rows(), std::stoi(tables));
    // After the snapshot the comparison's own objects exist in both databases, so they never count
    // as differences.
    EXPECT_FALSE(Contains(GridRows(w.GrdDiffTable), "TableDesign|"));
    EXPECT_FALSE(Contains(GridRows(w.GrdDiffTable), "NewData|"));
    // Spelled in capitals as the shop schema spells it; the check is by substring.
    EXPECT_TRUE(Contains(GridRows(w.GrdDiffTable), "ITEMS|BASE TABLE"));
    // A view missing from the older database shows "-" in place of its column name.
    EXPECT_TRUE(Contains(GridRows(w.GrdDisplay), "|ItemView|-|VIEW"));
}

TEST_F(SchemaTool, WhenTheNewerNameIsNotTheShopsCatalogNothingIsListed) {
    TwoDatabases();
    settings_->Set("Compare/NewDbName", "SomeOtherShop");
    TableLists& w = Window();
    w.btnDesign_Click();
    w.btnDisplay_Click();
    // With a newer name that is not the shop's catalog, both lists stay empty and no error is
    // raised.
    EXPECT_EQ(w.GrdDisplay.Rows(), 0);
    EXPECT_EQ(w.GrdDiffTable.Rows(), 0);
}

TEST_F(SchemaTool, ASnapshotThatFailsLeavesTheLastOneInTheShopDatabase) {
    TwoDatabases();
    TableLists& w = Window();
    w.btnDesign_Click();
    sql::Connection& main = *session.MainConnection;
    const Lines before =
        Rows(main, "SELECT DatabaseName, TableName, FieldNames FROM TableDesign ORDER BY 1, 2, 3");
    ASSERT_FALSE(before.empty());
    // The second database cannot be reached: no file can carry this name.
    settings_->Set("Compare/OldDbName", "no/such");
    // The failure leaves the click handler as a DbError, not as a prompt.
    EXPECT_THROW(w.btnDesign_Click(), sql::DbError);
    // No transaction is left open on the shop connection after the throw.
    EXPECT_EQ(main.TransactionDepth(), 0);
    EXPECT_EQ(
        Rows(main, "SELECT DatabaseName, TableName, FieldNames FROM TableDesign ORDER BY 1, 2, 3"),
        before);
    // The last snapshot's views survive the failed one as well.
    EXPECT_EQ(
        Rows(main, "SELECT count(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'NewData'"),
        Lines{"1"});
}

TEST_F(SchemaTool, TheComparisonDatabaseMustNotBeTheShopDatabase) {
    TwoDatabases();
    // Catalog names are compared without regard to case, so "brivalto" names the shop database
    // too.
    settings_->Set("Compare/OldDbName", "brivalto");
    TableLists& w = Window();
    try {
        // The refusal must be thrown; reaching the next line fails the test.
        w.btnDesign_Click();
        FAIL() << "the snapshot ran against the shop database itself";
    } catch (const sql::DbError& e) {
        // The message must name the setting key, Compare/OldDbName.
        EXPECT_NE(std::string(e.what()).find("Compare/OldDbName"), std::string::npos) << e.what();
    }
    // The shop connection is left with no open transaction.
    EXPECT_EQ(session.MainConnection->TransactionDepth(), 0);
    // Nothing of the failed snapshot stays.
    EXPECT_EQ(Rows(*session.MainConnection,
                   "SELECT count(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = "
                   "'TableDesign'"),
              Lines{"0"});
}

TEST_F(SchemaTool, AComparisonThatFailsHalfWayChangesNoRow) {
    TwoDatabases();
    // A second view that exists only in the newer database, so the comparison must collapse two
    // views, one after the other.
    session.MainConnection->Execute("CREATE VIEW OnlyNewView2 AS SELECT Barcode FROM Items");
    TableLists& w = Window();
    w.btnDesign_Click();
    // The trigger is created through the SQLite connection directly, so the main connection must
    // be a SQLite one.
    auto* sqlite = dynamic_cast<sql::SqliteConnection*>(session.MainConnection.get());
    ASSERT_NE(sqlite, nullptr);
    // The second view's update is refused, after the first one's went in.
    fixtures::Raw(
        *sqlite,
        "CREATE TRIGGER refuse BEFORE UPDATE ON TableDesign WHEN NEW.TableName = 'OnlyNewView2' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // The refused update throws out of the comparison.
    EXPECT_THROW(w.btnDisplay_Click(), sql::DbError);
    // No view keeps "-": the first view's update, made before the refusal, does not stay either.
    EXPECT_EQ(
        Rows(*session.MainConnection, "SELECT count(*) FROM TableDesign WHERE FieldNames = '-'"),
        Lines{"0"});
    EXPECT_EQ(session.MainConnection->TransactionDepth(), 0);
}

// ---------------------------------------------------------------------------
// Table list and column list

TEST_F(SchemaTool, TableListAndTypedSearch) {
    TwoDatabases();
    TableLists& w = Window();
    EXPECT_EQ(w.Grd.Rows(), 0);  // nothing is filled at load
    // Lists every table and view of the shop database, ordered by type and then by name, so the
    // four tables come before the two views.
    w.btnTables_Click();
    const Lines all = GridRows(w.Grd);
    EXPECT_EQ(all, (Lines{"Brivalto|dbo|Department|BASE TABLE", "Brivalto|dbo|Extra|BASE TABLE",
                          "Brivalto|dbo|Items|BASE TABLE", "Brivalto|dbo|Shape|BASE TABLE",
                          "Brivalto|dbo|ItemView|VIEW", "Brivalto|dbo|OnlyNewView|VIEW"}));

    // Each typed text, and the TABLE_NAME values the list must then hold, in this order.
    struct Case {
        const char* typed;
        Lines names;
    } cases[] = {
        {"ite", {"Items", "ItemView"}},
        {"  view ", {"ItemView", "OnlyNewView"}},
        {"[xz]", {"Extra"}},  // "[" opens a class of characters, as in SQL Server
        {"[^a-z]", {}},       // no name holds anything but letters
        {"O'Brien", {}},      // the quote is text, not the statement's end
        {"%' OR 1=1 --", {}},
        {"", {"Department", "Extra", "Items", "Shape", "ItemView", "OnlyNewView"}},
    };
    // Setting the text alone runs the search. Blanks around the text are dropped and case is
    // ignored, so "  view " finds ItemView and OnlyNewView. Quote marks and "--" are plain text,
    // so "%' OR 1=1 --" matches nothing rather than every row.
    for (const auto& c : cases) {
        w.TableFind.SetText(c.typed);  // Change runs the search
        Lines names;
        // Read by column name, so the check does not depend on the grid's column order.
        for (int r = 0; r < w.Grd.Rows(); ++r) names.push_back(w.Grd.CellText(r, "TABLE_NAME"));
        EXPECT_EQ(names, c.names) << c.typed;
    }
    // None of the cases brings up a message, including the odd ones.
    EXPECT_EQ(prompt.Count(), 0);
}

TEST_F(SchemaTool, DoubleClickListsTheColumnsOfTheChosenTable) {
    TwoDatabases();
    TableLists& w = Window();
    w.btnTables_Click();
    // A stale line in the column list, to show that a double-click without a current column leaves
    // it untouched.
    w.GrdField.AddItem("left over");
    // No current column: nothing happens.
    w.Grd.SetCurrentCell(0, -1);
    w.Grd_DblClick();
    EXPECT_EQ(GridRows(w.GrdField), Lines{"left over"});
    EXPECT_EQ(w.TableName.Text(), "");

    // In the list's order (Department, Extra, Items) row 2 is Items.
    w.Grd.ChooseCell(2, 0);  // Items
    w.Grd_DblClick();
    EXPECT_EQ(w.TableName.Text(), "Items");
    EXPECT_EQ(GridRows(w.GrdField), (Lines{"Barcode", "Description", "Price"}));
    // Redraw must be on once the column list is filled.
    EXPECT_TRUE(w.GrdField.Redraw());
}

TEST_F(SchemaTool, ReopeningTheWindowStartsWithEmptyLists) {
    TwoDatabases();
    TableLists& w = Window();
    w.btnTables_Click();
    // A typed table name, so the test can show that reopening clears it as well.
    w.TableName.SetText("Items");
    w.btnDesign_Click();
    w.btnDisplay_Click();
    // Closing unloads the window; Show loads it again with every list empty and the first tab
    // chosen.
    w.btnClose.Press();
    EXPECT_FALSE(w.IsLoaded());
    w.Show();
    EXPECT_EQ(w.Grd.Rows(), 0);
    EXPECT_EQ(w.GrdDisplay.Rows(), 0);
    EXPECT_EQ(w.GrdDiffTable.Rows(), 0);
    EXPECT_EQ(w.TableName.Text(), "");
    EXPECT_EQ(w.SSIndexTab1.Tab(), 0);
}

// ---------------------------------------------------------------------------
// Margin report and barcode list

class MarginReport : public SchemaTool {
  protected:
    // Builds on the two small databases and adds the [Margin Work] table the margin report reads,
    // with two departments. The blank in its name needs the brackets.
    void SetUp() override {
        SchemaTool::SetUp();
        TwoDatabases();
        for (const char* s : {
                 "CREATE TABLE [Margin Work] (DepartmentID int, DepartmentName varchar(50), "
                 "CashSale money, "
                 "CreditSale money, ReturnSale money, CrBiills money, NetSale money, TNetSale "
                 "money, PerDay money, "
                 "Types int)",
                 "INSERT INTO [Margin Work] VALUES (2, 'Dairy', 150, 10, 5, 180, 180, 160, 12.5, "
                 "1)",
                 "INSERT INTO [Margin Work] VALUES (1, 'Grocery', 200, 20, 10, 260, 260, 230, 13, "
                 "1)",
             })
            session.MainConnection->Execute(s);
    }
    // The lines of the report the open viewer shows, to be searched with Contains.
    const Lines& Shown() { return fixtures::ShownLinesOf(*session.reports->OpenViewer()->CRV); }
};

TEST_F(MarginReport, RendersWithItsTitleAndTheMonthRange) {
    TableLists& w = Window();
    w.TableName.SetText("  margin work ");  // blanks and case as typed
    // Only the month and year of each date appear in the heading: 4 March 2011 shows as
    // March/2011.
    w.Fdate.SetValue(QDate(2011, 3, 4));
    w.TDate.SetValue(QDate(2011, 12, 31));
    // Set beforehand: the report must leave SqlText unchanged.
    session.SqlText = "kept";
    w.btnMargin_Click();
    ASSERT_NE(session.reports->OpenViewer(), nullptr);
    EXPECT_EQ(prompt.Count(), 0);
    const Lines& lines = Shown();
    EXPECT_TRUE(Contains(lines, "Department Wise Purchase - Sale Margin Report"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "From: March/2011 To: December/2011"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "Grocery"));
    EXPECT_TRUE(Contains(lines, "Dairy"));
    // 350.00 is the sum of the two CashSale values, 200 + 150.
    EXPECT_TRUE(Contains(lines, "350.00"))
        << ::testing::PrintToString(lines);  // the purchase total
    EXPECT_EQ(session.SqlText, "kept");
    // The report's rows are left in SharedRs: two departments.
    EXPECT_EQ(session.SharedRs.RecordCount(), 2);
}

// The sheet's rows are read by a worker, off the window's thread, with the
// report window's bar; a department named in Arabic among them. By hand:
// purchases 200 + 150 + 75.25 = 425.25, sales 260 + 180 + 99.50 = 539.50,
// target cost 230 + 160 + 80 = 470.00.
TEST_F(MarginReport, TheSheetIsReadOffTheWindowsThread) {
    // Kept for the whole test; with it in place the test expects the sheet's rows to be read on a
    // worker thread.
    report::RowsRead::ShortRead background(0, 0);
    // A third department, whose figures give the hand-made totals above.
    session.MainConnection->Execute(
        "INSERT INTO [Margin Work] VALUES (3, N'\u0623\u0644\u0628\u0627\u0646', 75.25, 4, 2, "
        "99.5, 99.5, 80, 24.38, 1)");
    // Records each statement the main connection runs, together with the thread it ran on.
    const std::shared_ptr<fixtures::StatementLog> log =
        fixtures::LogStatements(session.MainConnection);
    TableLists& w = Window();
    // Shown and driven by real key and mouse events, so the click goes through the window's own
    // event handling.
    w.show();
    w.TableName.setFocus();
    // Everything in the box is selected, so the typed name replaces it.
    w.TableName.selectAll();
    QTest::keyClicks(&w.TableName, "Margin Work");
    w.Fdate.SetValue(QDate(2011, 3, 4));
    w.TDate.SetValue(QDate(2011, 12, 31));
    session.SqlText = "kept";
    // Earlier statements are dropped from the log, so only the click's statements are searched.
    log->Forget();
    QTest::mouseClick(&w.btnMargin, Qt::LeftButton);
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    // The lambda checks the QPointer before touching the viewer, so a viewer that has closed is
    // never used.
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
    EXPECT_EQ(prompt.Count(), 0);
    // The report's statement is found by its alias; exactly one run of it is expected.
    const auto read = log->Naming("as DepartmentNetSale");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].onWorker);
    EXPECT_NE(read[0].thread, std::this_thread::get_id());
    const Lines& lines = Shown();
    // Rows and the totals line use two decimals: 99.5 shows as 99.50, and 24.38 shows unchanged.
    for (const char* line :
         {"From: March/2011 To: December/2011", "Grocery | 200.00 | 20.00 | 10.00 | 260.00",
          "\u0623\u0644\u0628\u0627\u0646 | 75.25 | 4.00 | 2.00 | 99.50 | 80.00 | 24.38",
          "425.25 | 34.00 | 17.00 | 539.50 | 470.00"})
        EXPECT_TRUE(Contains(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
    // SharedRs holds the rows ordered by DepartmentName, as the report's statement orders them.
    std::vector<std::string> shared;
    sql::Recordset rows = session.SharedRs;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        shared.push_back(rows.Field("DepartmentName").Text());
    EXPECT_EQ(shared,
              (std::vector<std::string>{"Dairy", "Grocery", "\u0623\u0644\u0628\u0627\u0646"}));
    EXPECT_EQ(session.SqlText, "kept");
}

TEST_F(MarginReport, AnEmptyTableSaysSoInsteadOfASheetOfHeadings) {
    session.MainConnection->Execute(
        "CREATE TABLE [Margin Empty] (DepartmentID int, DepartmentName varchar(50), CashSale "
        "money, CreditSale money, ReturnSale money, CrBiills money, NetSale money, TNetSale "
        "money, PerDay money, Types int)");
    TableLists& w = Window();
    w.show();
    // The empty table comes first and the filled one second, in the same window, so the second run
    // shows that the window still works after a refusal.
    for (const char* table : {"Margin Empty", "Margin Work"}) {
        SCOPED_TRACE(table);
        // The message count starts from zero for each table.
        prompt.Clear();
        w.TableName.setFocus();
        w.TableName.selectAll();
        QTest::keyClicks(&w.TableName, table);
        QTest::mouseClick(&w.btnMargin, Qt::LeftButton);
        // The rows are read off the window's thread: on a busy machine what
        // comes of them comes once they are in.
        if (std::string(table) == "Margin Empty") {
            ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0; }))
                << "nothing was said";
            // Exactly one message is expected.
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text,
                      "The table \"Margin Empty\" holds no row: the margin report has nothing to "
                      "list. Fill it with the margin report of the purchase reports first.");
            // the bar's window goes once it has said so
            EXPECT_TRUE(fixtures::NoReportWindowLeft(*session.reports));
        } else {
            ASSERT_NE(session.reports->OpenViewer(), nullptr);
            EXPECT_TRUE(Contains(Shown(), "Grocery"));
            EXPECT_EQ(prompt.Count(), 0);
        }
    }
}

TEST_F(MarginReport, ANameThatIsNoTableOrViewIsRefused) {
    TableLists& w = Window();
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "Pick a table or view in the table list, or type its name, first."},
        {"   ", "Pick a table or view in the table list, or type its name, first."},
        {"NoSuchTable", "The shop database has no table or view named \"NoSuchTable\"."},
        {"Items; DROP TABLE Items --",
         "The shop database has no table or view named \"Items; DROP TABLE Items --\"."},
        {"Items]", "The shop database has no table or view named \"Items]\"."},
        {"Ite%", "The shop database has no table or view named \"Ite%\"."},
    };
    for (const auto& c : cases) {
        prompt.Clear();
        w.TableName.SetText(c.typed);
        // Each refusal comes as one message, and no viewer opens.
        w.btnMargin_Click();
        ASSERT_EQ(prompt.Count(), 1) << c.typed;
        EXPECT_EQ(prompt.Last().text, c.message);
        EXPECT_EQ(session.reports->OpenViewer(), nullptr) << c.typed;
    }
    // Items still exists after the name carrying a DROP was refused.
    EXPECT_EQ(Rows(*session.MainConnection,
                   "SELECT count(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = "
                   "'Items'"),
              Lines{"1"});
}

// The list reads its own rows: SharedRs is not touched. A shop's whole
// item list is read off the window's thread, on a connection of its own,
// with the report window's bar; a short one may be in before the window
// shows. Both give the same sheet: two departments, an item named in
// Arabic, 3 items counted.
TEST_F(MarginReport, BarcodeListIsShownFromItsOwnData) {
    // ItemView is rebuilt with the columns the barcode list reads: BARCODE, Description, Price,
    // and a DepartmentName taken from the barcode, Dairy below 2000 and Bakery otherwise.
    session.MainConnection->Execute("DROP VIEW ItemView");
    session.MainConnection->Execute(
        "CREATE VIEW ItemView AS SELECT Barcode AS BARCODE, Description, Price, CASE WHEN "
        "Barcode < 2000 THEN 'Dairy' ELSE 'Bakery' END AS DepartmentName FROM Items");
    // 1001 and 1002 fall under Dairy, 2001 under Bakery.
    session.MainConnection->Execute("INSERT INTO Items VALUES (1001, 'Milk 1 l', 120)");
    session.MainConnection->Execute("INSERT INTO Items VALUES (1002, N'\u0644\u0628\u0646', 95.5)");
    session.MainConnection->Execute("INSERT INTO Items VALUES (2001, 'Rusk', 60)");
    const std::shared_ptr<fixtures::StatementLog> log =
        fixtures::LogStatements(session.MainConnection);
    // Both ways of reading must give the same sheet.
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "read in the background" : "a short read");
        std::optional<report::RowsRead::ShortRead> longRead;
        // Only on the background pass is the hold in place, for that pass alone.
        if (background) longRead.emplace(0, 0);
        // A viewer left open by the first pass is closed and waited on, so OpenViewer then returns
        // the new one.
        if (QPointer<report::frmPrint> open = session.reports->OpenViewer()) {
            open->close();
            ASSERT_TRUE(fixtures::WaitUntil([&] { return open.isNull(); }));
        }
        // A marker recordset; it must still read 7 afterwards, showing that the list did not pass
        // its rows through SharedRs.
        session.SharedRs = session.MainConnection->Execute("SELECT 7 AS Kept");
        log->Forget();
        TableLists& w = Window();
        w.Command2_Click();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        const auto read = log->Naming("FROM ItemView");
        ASSERT_EQ(read.size(), 1u);
        // Only the background pass must run on a worker; the short read may run on either thread.
        if (background) {
            EXPECT_TRUE(read[0].onWorker);
            EXPECT_NE(read[0].thread, std::this_thread::get_id());
        }
        const Lines& lines = Shown();
        // Departments appear by name, Bakery before Dairy, with each item under its department and
        // prices shown to two decimals.
        for (const char* line :
             {"Bar Code List", "Department: Bakery", "2001 | Rusk | 60.00", "Department: Dairy",
              "1001 | Milk 1 l | 120.00", "1002 | \u0644\u0628\u0646 | 95.50", "All Departments"})
            EXPECT_TRUE(Contains(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
        EXPECT_EQ(session.SharedRs.Field(0).Text(), "7");  // no data handed over
    }
}

TEST_F(SchemaTool, Command1WritesTheDisplayListsLayout) {
    TwoDatabases();
    TableLists& w = Window();
    // A file in the test's folder, so it is removed together with the folder.
    w.GridLayoutFile = (dir_ / "a.grd").string();
    w.Command1_Click();
    ASSERT_TRUE(fs::exists(w.GridLayoutFile));
    // A separate grid with the display list's four column names must accept the written layout.
    ui::DataGrid other;
    other.SetColumns({"Field1", "TableName", "FieldNames", "Types"});
    EXPECT_TRUE(other.LoadLayout(w.GridLayoutFile));
    EXPECT_EQ(prompt.Count(), 0);

    // A path through folders that do not exist: the failed write must come as a message, not as an
    // exception.
    w.GridLayoutFile = (dir_ / "missing" / "folder" / "a.grd").string();
    w.Command1_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("could not be written"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Opening

TEST_F(SchemaTool, OnlyAnAdministratorOpensItFromTheSetupMenu) {
    TwoDatabases();
    // The registry gets the core windows and this tool, so the main window can open the tool by
    // the name "TableLists".
    core::WindowRegistry registry;
    core::RegisterCoreWindows(registry);
    core::schematool::RegisterTableLists(registry);
    fixtures::EndProgramRecorder ending;
    core::frmMain main(session, registry);
    // A user who is not an administrator gets the admin-only message, and no window is made.
    session.UserAdmin = 0;
    main.mnuTables_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, core::schematool::kTableListsAdminOnlyText);
    EXPECT_EQ(main.SharedWindow("TableLists"), nullptr);

    session.UserAdmin = 1;
    main.mnuTables_Click();
    auto* w = dynamic_cast<TableLists*>(main.SharedWindow("TableLists"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Purchase Order Information"));
    EXPECT_TRUE(main.ChildWindows().contains(w));
    // Three tabs; the third is captioned "Tab 2".
    EXPECT_EQ(w->SSIndexTab1.count(), 3);
    EXPECT_EQ(w->SSIndexTab1.TabCaption(2), "Tab 2");
    // A second menu click brings back the same shared window and shows no new message.
    main.mnuTables_Click();
    EXPECT_EQ(main.SharedWindow("TableLists"), w);  // the one shared window
    EXPECT_EQ(prompt.Count(), 1);
}

// ---------------------------------------------------------------------------
// The tool's statements, as sent, on both databases

TEST_F(SchemaTool, TheToolsStatementsRunOnBothDatabases) {
    TwoDatabases();
    // The catalogs that the NewData and OldData views filter on.
    const std::string newDb = "Brivalto", oldDb = "BrivaltoOld";
    struct Statement {
        std::string text;
        // -2 marks a listing of every table and view, which is checked against the row count of
        // sysobjects.
        int rows;  // rows returned; -1: a statement without rows
    };
    // The text of each statement, blanks included. The catalog fills only the Items insert. On the
    // shop catalog, NewData ends with Items-Barcode-BASE TABLE and two ItemView rows that the
    // update collapses to one "ItemView---VIEW", so Distinct gives 2. On the older catalog the
    // Items row goes to OldData instead, which leaves 1.
    auto statements = [&](const std::string& catalog) -> std::vector<Statement> {
        return {
            {" if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[NewData]') "
             "and "
             "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[NewData] ",
             -1},
            {" if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[OldData]') "
             "and "
             "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[OldData]",
             -1},
            {" if exists (select * from dbo.sysobjects where id = "
             "object_id(N'[dbo].[TableDesign]') and "
             "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[TableDesign] ",
             -1},
            {" CREATE TABLE [dbo].[TableDesign] ( [DatabaseName] [varchar] (200) COLLATE "
             "SQL_Latin1_General_CP1_CI_AS "
             "NULL ,[TableName] [varchar] (200) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,     "
             "[FieldNames] [varchar] "
             "(200) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,[Types] [varchar] (200) COLLATE "
             "SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY] ",
             -1},
            {" CREATE VIEW dbo.NewData AS  SELECT     TableName + '-' + FieldNames + '-' + Types "
             "AS Field1, TableName, "
             "FieldNames, Types FROM         dbo.TableDesign WHERE     (DatabaseName = '" +
                 newDb + "') ",
             -1},
            {" CREATE VIEW dbo.OldData AS  SELECT     TableName + '-' + FieldNames + '-' + Types "
             "AS Field1, TableName, "
             "FieldNames, Types FROM         dbo.TableDesign WHERE     (DatabaseName = '" +
                 oldDb + "') ",
             -1},
            {"SELECT     *     FROM         INFORMATION_SCHEMA.TABLES    ORDER BY Table_Type, "
             "Table_Name ",
             -2},
            {" SELECT     *     FROM         INFORMATION_SCHEMA.TABLES    ORDER BY Table_Type, "
             "Table_Name ",
             -2},
            {"SELECT     *     FROM         INFORMATION_SCHEMA.TABLES WHERE     (Table_Name LIKE "
             "'%Item%')   "
             "ORDER BY Table_Type, Table_Name ",
             2},
            {"SELECT Name FROM syscolumns WHERE id = object_id(N'Items') ", 3},
            {"insert into TableDesign (DatabaseName,TableName,FieldNames,types) values('" +
                 catalog + "','Items','Barcode','BASE TABLE')",
             -1},
            {"insert into TableDesign (DatabaseName,TableName,FieldNames,types) values('" + newDb +
                 "','ItemView','Barcode','VIEW')",
             -1},
            {"insert into TableDesign (DatabaseName,TableName,FieldNames,types) values('" + newDb +
                 "','ItemView','Description','VIEW')",
             -1},
            {"SELECT     * From NewData WHERE     (Field1 NOT IN     (SELECT field1 FROM olddata)) "
             " and types='VIEW' "
             "ORDER BY Types, TableName, FieldNames",
             2},
            {"update TableDesign Set FieldNames='-' where TableName='ItemView' and Types='VIEW'",
             -1},
            {"SELECT   Distinct  * From NewData WHERE     (Field1 NOT IN                           "
             "(SELECT     "
             "field1                             FROM          olddata)) ORDER BY Types, "
             "TableName, FieldNames",
             catalog == newDb ? 2 : 1},
            {"SELECT   Distinct  TableName,Types From NewData WHERE     (Field1 NOT IN             "
             "              "
             "(SELECT     field1                             FROM          olddata)) ORDER BY "
             "Types, TableName",
             catalog == newDb ? 2 : 1},
        };
    };
    // The same list runs on each database in turn, and each gets its own TableDesign from the
    // first statements.
    for (sql::Connection* c : {session.MainConnection.get(), old_.get()}) {
        const std::string catalog = c == old_.get() ? oldDb : newDb;
        for (const auto& s : statements(catalog)) {
            sql::Recordset rs;
            try {
                // A statement that fails is reported and skipped, so the remaining ones still run.
                rs = c->Execute(s.text);
            } catch (const std::exception& e) {
                ADD_FAILURE() << catalog << ": " << s.text << "\n" << e.what();
                continue;
            }
            if (s.rows == -1) {
                // Drops, creates, inserts and updates return no columns.
                EXPECT_FALSE(rs.HasColumns()) << catalog << ": " << s.text;
            } else if (s.rows == -2) {
                // every table and view, the comparison's three among them
                EXPECT_EQ(std::to_string(rs.RecordCount()),
                          Rows(*c, "SELECT count(*) FROM sysobjects")[0])
                    << catalog << ": " << s.text;
                // The listing keeps the standard column order, with TABLE_CATALOG first, filled
                // with the connection's own catalog.
                EXPECT_EQ(rs.FieldName(0), "TABLE_CATALOG");
                rs.MoveFirst();
                EXPECT_EQ(rs.Field("TABLE_CATALOG").Text(), catalog);
            } else {
                EXPECT_EQ(rs.RecordCount(), s.rows) << catalog << ": " << s.text;
            }
        }
    }
    // The margin report's statement, on a table of the shop database.
    EXPECT_NO_THROW(session.MainConnection->Execute(
        "Select * from [Department]  as DepartmentNetSale   Order by DepartmentName"));
}

}  // namespace
