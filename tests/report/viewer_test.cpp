#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "core/PrivateTable.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/WindowRegistry.h"
#include "core/report/PageView.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/DbError.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/Freeing.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/FreeingGate.h"
#include "fixtures/PdfText.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/ShownReport.h"
#include "fixtures/TempFolder.h"
#include "tests/fixtures/Waits.h"
#include "tests/fixtures/WorkerGate.h"

using namespace report;
using Lines = std::vector<std::string>;

namespace {

void TestBillList(Design& d) {
    d.Text("Title", Place::ReportHeader, "", Style::Title)
        .Text("ShopName", Place::ReportHeader)
        .Columns({Txt("BillNo", "Bill", 6), Txt("Item", "Item", 20), Num("Amount", "Amount", 12)})
        .GroupBy(By("BillNo", "Bill ", {Sum("Amount")}))
        .Totals({Sum("Amount")});
}

void TestItemList(Design& d) {
    d.Text("Title", Place::ReportHeader, "Items", Style::Title)
        .Text("DateRange", Place::PageHeader)
        .Columns({Txt("Item", "Item", 20), Num("Price", "Price", 10)});
}

void TestWithSub(Design& d) {
    auto sub = std::make_shared<Design>("TestSub");
    sub->Columns({Txt("Item", "Item"), Num("Amount", "Amount")})
        .Totals({Sum("Amount")}, "Sub total");
    d.Columns({Txt("BillNo", "Bill")}).AddSubreport("TestSub", sub);
}

// Reads its rows' fields only through a group level, a summary, a column and
// a same-rows subreport's column.
void TestDepartmentItems(Design& d) {
    auto codes = std::make_shared<Design>("TestCodes");
    codes->Columns({Txt("BARCODE", "Bar Code", 14)});
    d.Columns({Txt("Description", "Item", 20)})
        .GroupBy(By("DepartmentName", "Department: ", {Sum("Price")}))
        .AddSubreport("TestCodes", codes);
}

bool HasLine(const Lines& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

bool AnyLineContains(const Lines& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

class ShowReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fixtures::TestRoot() /
              ("bo_report_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        sql::ConnectionProperties p;
        p.InitialCatalog = "Shop";
        auto c = std::make_unique<sql::SqliteConnection>(p, (dir / "Shop.sqlite").string(), true);
        c->Open();
        c->Execute(
            "CREATE TABLE Bills (BillNo INTEGER, Item TEXT, Amount REAL);"
            "INSERT INTO Bills VALUES (1, 'Basmati 5kg', 1500.5), (1, 'Olive oil', 12.25),"
            " (2, 'Brown loaf', 7.5);"
            "CREATE TABLE Items (Item TEXT, Price REAL);"
            "INSERT INTO Items VALUES ('Plum cake', 4.75), ('White loaf', 2.5);"
            "CREATE TABLE ItemView (BARCODE INTEGER, Description TEXT, Price REAL, DepartmentName "
            "TEXT);"
            "INSERT INTO ItemView VALUES (4000000000017, 'Rice 1kg', 120, 'Grocery'),"
            " (4000000000024, 'Milk 1l', 95.5, 'Dairy'), (4000000000031, 'Tea 500g', 640, "
            "'Grocery');");
        s.MainConnection = std::move(c);
        s.ShopName = "Brivalto";
        s.reports = std::make_unique<Reports>();
        reports = s.reports.get();
        reports->SetHost({[this](QWidget* w) {
                              ++placed;
                              w->show();
                          },
                          [this](QWidget* w) { ++fronts; }});
        reports->Declare("TestBillList", TestBillList);
        reports->Declare("TestItemList", TestItemList);
        reports->Declare("TestWithSub", TestWithSub);
        reports->Declare("TestDepartmentItems", TestDepartmentItems);
    }
    void TearDown() override {
        s.reports.reset();
        reports = nullptr;
        s.MainConnection.reset();
        std::filesystem::remove_all(dir);
    }

    // The report window's viewer. With no window open a test that goes on
    // to read it fails there (gtest reports the throw), not in a crash that
    // loses the cases after it.
    ReportViewer& Viewer() {
        frmPrint* window = reports->OpenViewer();
        if (!window) throw std::runtime_error("no report window is open");
        return *window->CRV;
    }
    // The report window's viewer, once its report is read, laid out and
    // counted.
    ReportViewer& ShownViewer() {
        fixtures::ShownLinesOf(Viewer());
        return Viewer();
    }
    // The shown report's text, once its rows are read and laid out.
    QString ShownText() {
        fixtures::ShownLinesOf(Viewer());
        const QTextDocument* document = Viewer().Document();
        if (!document) throw std::runtime_error("the report window shows no report");
        return document->toPlainText();
    }

    // Items "Line 1" .. "Line n" priced 1 .. n.
    void AddItems(int n) {
        sql::Transaction t(*s.MainConnection);
        for (int i = 1; i <= n; ++i)
            s.MainConnection->Execute("INSERT INTO Items (Item, Price) VALUES (?, ?)",
                                      {sql::Value("Line " + std::to_string(i)), sql::Value(i)});
        t.Commit();
    }

    std::filesystem::path dir;
    core::Session s;
    Reports* reports = nullptr;  // the session's
    int placed = 0;
    int fronts = 0;
};

const std::string kBillQuery = "SELECT BillNo, Item, Amount FROM Bills ORDER BY BillNo";
const std::string kItemQuery = "SELECT Item, Price FROM Items ORDER BY Item";

}  // namespace

TEST_F(ShowReportTest, SecondReportReplacesTheFirst) {
    // Read within the window's wait: such a read leaves its rows in SharedRs
    // (one that goes on in the background hands them to the window alone).
    fixtures::ReadAtOnce atOnce;
    ShowReport(s, reports->New("TestBillList"), kBillQuery,
               {{"Title", "Bill List"}, {"ShopName", s.ShopName}});
    frmPrint* first = reports->OpenViewer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Print Form");
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Bill 1"));
    EXPECT_TRUE(HasLine(Viewer().ShownLines(), "Grand Total |  | 1,520.25"));
    EXPECT_EQ(s.SqlText, kBillQuery);
    EXPECT_EQ(s.SharedRs.RecordCount(), 3);

    auto items = reports->New("TestItemList");
    ShowReport(s, items, kItemQuery, {{"DateRange", "From: 1 December 2026"}});

    EXPECT_EQ(reports->OpenViewer(), first);  // the one report window
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(fronts, 2);
    EXPECT_EQ(Viewer().ReportSource(), items);
    const Lines expected = {"Items", "From: 1 December 2026", "Item | Price", "Plum cake | 4.75",
                            "White loaf | 2.50"};
    EXPECT_EQ(fixtures::ShownLinesOf(Viewer()), expected);
    QString shown = ShownText();
    EXPECT_TRUE(shown.contains("White loaf"));
    EXPECT_FALSE(shown.contains("Basmati"));
    EXPECT_FALSE(shown.contains("Bill List"));
    EXPECT_EQ(s.SqlText, kItemQuery);
    EXPECT_EQ(s.SharedRs.RecordCount(), 2);
}

// A report shown after the operator scrolled down the last one opens at the
// top of its first page, not where the last one was left.
TEST_F(ShowReportTest, ANewReportOpensAtTheTopOfItsFirstPage) {
    AddItems(300);
    ShowReport(s, reports->New("TestItemList"), kItemQuery, {});
    frmPrint* window = reports->OpenViewer();
    fixtures::ShownLinesOf(Viewer());
    window->resize(900, 700);
    QCoreApplication::processEvents();
    auto* view = Viewer().findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    QScrollBar* down = view->verticalScrollBar();
    ASSERT_GT(down->maximum(), down->minimum());  // the long report scrolls
    down->setValue(down->maximum() / 2);
    QCoreApplication::processEvents();
    ASSERT_GT(Viewer().CurrentPage(), 1);

    ShowReport(s, reports->New("TestBillList"), kBillQuery, {{"Title", "Bill List"}});
    fixtures::ShownLinesOf(Viewer());
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer().PageCount(), 1);
    EXPECT_EQ(Viewer().CurrentPage(), 1);
    EXPECT_EQ(down->value(), down->minimum());

    // A wider window fits the page to a new scale: the page's top stays in
    // view (it slid to the middle of the page before).
    window->resize(1300, 700);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_GT(down->maximum(), down->minimum());
    const int top = view->mapFromScene(view->scene()->itemsBoundingRect().topLeft()).y();
    EXPECT_GT(top, -view->viewport()->height() / 8);
    EXPECT_LT(top, view->viewport()->height() / 4);
}

TEST_F(ShowReportTest, VariantsOfZoomAndFront) {
    ShowOptions zoomed;
    zoomed.zoom = 125;
    ShowReport(s, reports->New("TestItemList"), kItemQuery, {}, zoomed);
    EXPECT_EQ(Viewer().Zoom(), 125);
    EXPECT_DOUBLE_EQ(Viewer().Preview()->ZoomFactor(), 1.25);
    EXPECT_EQ(Viewer().Preview()->ZoomMode(), PageView::Zoom::Custom);

    // A site that sets no zoom leaves the viewer's own.
    ShowReport(s, reports->New("TestBillList"), kBillQuery);
    EXPECT_EQ(Viewer().Zoom(), 125);
    EXPECT_EQ(fronts, 2);

    // A site that does not bring the window forward still hands it the report.
    ShowOptions quiet;
    quiet.bringToFront = false;
    quiet.zoom = 95;
    auto items = reports->New("TestItemList");
    ShowReport(s, items, kItemQuery, {}, quiet);
    fixtures::ShownLinesOf(Viewer());
    EXPECT_EQ(fronts, 2);
    EXPECT_EQ(Viewer().ReportSource(), items);
    EXPECT_EQ(Viewer().Zoom(), 95);

    // A query left out of SqlText.
    s.SqlText = "kept";
    ShowOptions unkept;
    unkept.keepQuery = false;
    unkept.suppress = {"Title"};
    ShowReport(s, items, kItemQuery, {}, unkept);
    EXPECT_EQ(s.SqlText, "kept");
    EXPECT_FALSE(HasLine(fixtures::ShownLinesOf(Viewer()), "Items"));
    EXPECT_TRUE(HasLine(Viewer().ShownLines(), "Plum cake | 4.75"));
}

TEST_F(ShowReportTest, ClosedWindowOpensAnewAndFillsItsArea) {
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    frmPrint* w = reports->OpenViewer();
    w->resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CRV->geometry(), QRect(0, 0, 640, 480));
    w->resize(300, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CRV->geometry(), QRect(0, 0, 300, 900));

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reports->OpenViewer(), nullptr);
    ShowReport(s, reports->New("TestBillList"), kBillQuery);
    ASSERT_NE(reports->OpenViewer(), nullptr);
    EXPECT_EQ(placed, 2);
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Bill 2"));
}

// A query that fails within the window's wait is thrown to the caller; one
// that fails later is told by the window (MdiReportTest).
TEST_F(ShowReportTest, FailingQueryLeavesTheViewerAsItWas) {
    auto items = reports->New("TestItemList");
    ShowReport(s, items, kItemQuery);
    ASSERT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Plum cake | 4.75"));
    fixtures::ReadAtOnce atOnce;
    EXPECT_THROW(ShowReport(s, reports->New("TestBillList"), "SELECT * FROM NoSuchTable"),
                 sql::DbError);
    EXPECT_EQ(Viewer().ReportSource(), items);
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Plum cake | 4.75"));
}

// The opener's Print pressed again on a shared design while its first run
// still reads: the new run stops the old one before it gives the design its
// new texts. When the new run's query then fails at once, the old run does
// not go on to show the new title over its old rows; the window shows
// nothing of either and says nothing of the new title.
TEST_F(ShowReportTest, ASharedDesignRunAgainWhoseQueryFailsShowsNoOldRowsUnderItsNewTitle) {
    auto gate = std::make_shared<fixtures::WorkerGate>();
    gate->HoldAt("FROM Items", 1);  // the first run's read waits; others go
    auto gated = std::make_unique<fixtures::GatedMain>(std::move(s.MainConnection), gate);
    gated->readers = true;
    s.MainConnection = std::move(gated);
    {
        report::RowsRead::ShortRead background(0, 0);  // read off the thread
        ShowReport(s, reports->Shared("TestItemList"), kItemQuery,
                   {{"Title", "Price list of 09/05/2026"}});
    }
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
    ASSERT_EQ(Viewer().CurrentState(), ReportViewer::State::Reading);
    gate->HoldAt("FROM Items", 2);  // the next statements go
    {
        fixtures::ReadAtOnce atOnce;  // fails at once
        EXPECT_THROW(
            ShowReport(s, reports->Shared("TestItemList"), "SELECT Item, Price FROM NoSuchTable",
                       {{"Title", "\u0642\u06cc\u0645\u062a\u06cc\u06ba of 11/06/2026"}}),
            sql::DbError);
    }
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !Viewer().Busy(); }));
    const Lines lines = Viewer().ShownLines();
    EXPECT_FALSE(AnyLineContains(lines, "11/06/2026")) << lines.size() << " lines shown";
    EXPECT_FALSE(AnyLineContains(lines, "Plum cake")) << lines.size() << " lines shown";
    EXPECT_EQ(Viewer().CurrentState(), ReportViewer::State::Empty);
}

// A query that runs until it is stopped: SQLite counts without end.
const std::string kEndlessQuery =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
    "SELECT count(*) AS Item, 0 AS Price FROM n";

// A read that goes on in the background leaves the window to its events:
// ShowReport returns with the bar running, the window's timers fire, and
// Cancel (or Esc) stops the query itself and leaves no report window. Were
// the rows read on the window's thread, ShowReport would never return here.
TEST_F(ShowReportTest, ALongReadGoesOnOffTheWindowsThreadAndCancelStopsIt) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        QSignalSpy progress(reports->Viewer()->CRV, &ReportViewer::Progress);
        int ticks = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        clock.start(10);
        ShowReport(s, reports->New("TestItemList"), kEndlessQuery);
        ASSERT_NE(reports->OpenViewer(), nullptr);
        ReportViewer& viewer = Viewer();
        EXPECT_TRUE(viewer.Busy());
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.last().at(0).toString(), "Reading rows");
        // the window answers while the database works, and says what it does
        const int before = ticks;
        ASSERT_TRUE(fixtures::WaitUntil([&] { return ticks > before + 2; }, 60000));
        EXPECT_TRUE(viewer.Busy());
        bool said = false;
        for (const QLabel* l : viewer.findChildren<QLabel*>())
            said = said || (l->isVisible() && l->text().contains("Reading rows"));
        EXPECT_TRUE(said);
        QPointer<frmPrint> window = reports->OpenViewer();
        QSignalSpy cancelled(&viewer, &ReportViewer::Cancelled);
        if (byEscape)
            QTest::keyClick(window.data(), Qt::Key_Escape);
        else
            viewer.Cancel();
        if (!byEscape) {
            EXPECT_EQ(cancelled.count(), 1);
        }
        ASSERT_TRUE(fixtures::WaitUntil([&] { return window.isNull(); }, 60000));
        EXPECT_EQ(reports->OpenViewer(), nullptr);
    }
    // the connection the program works on is free and unchanged
    EXPECT_EQ(s.MainConnection->Execute(kItemQuery).RecordCount(), 2);
}

// Closing the report window lets its report go off the window's thread:
// with the freeing held at a gate, the window is gone and its thread
// handles events while the report's rows are still held; once the gate
// opens they are freed. Freed on the window's thread, the close held it
// until every row was freed and the heap walked (most of a second for a
// year's lines).
TEST_F(ShowReportTest, AClosedReportIsLetGoOffTheWindowsThread) {
    AddItems(300);
    s.MainConnection->Execute(
        "INSERT INTO Items VALUES ('\u0634\u0627\u06cc \u0633\u0628\u0632', 9.5)");
    fixtures::FreeingGate gate;
    auto design = reports->New("TestItemList");
    ShowReport(s, design, kItemQuery, {});
    ASSERT_TRUE(
        fixtures::WaitUntil([&] { return Viewer().CurrentState() == ReportViewer::State::Shown; }));
    // the report's rows are the plain query's
    ASSERT_TRUE(design->Data());
    EXPECT_EQ(design->Data()->RecordCount(),
              s.MainConnection->Execute("SELECT COUNT(*) FROM Items").Field(0).Int());
    EXPECT_EQ(design->Data()->RecordCount(), 303);  // two items of the shop, 300, one more
    const std::weak_ptr<const sql::Recordset> rows = design->Data();
    design.reset();  // the report window holds it alone
    gate.Forget();
    QPointer<frmPrint> window = reports->OpenViewer();
    window->show();
    QTest::keyClick(window.data(), Qt::Key_Escape);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return window.isNull(); }));
    ASSERT_TRUE(gate.WaitHeld()) << "the report was not let go off the window's thread";
    // the window's thread goes on while the rows wait to be freed
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    ASSERT_TRUE(fixtures::WaitUntil([&] { return posted; }));
    EXPECT_FALSE(rows.expired());
    gate.Open();
    EXPECT_TRUE(rows.expired());
}

// The heap's pages are given back (a walk that holds the heap's locks for
// half a second after a year's report) only once the report window's own
// work is done: with a report's read held at a gate, the freeing thread
// puts the walk off rather than take the heap from under the read; once
// the report is shown, the walk comes.
TEST_F(ShowReportTest, TheHeapIsGivenBackOnlyOnceTheReportsWorkIsDone) {
    std::mutex lock;
    std::vector<sql::Trim> seen;
    sql::WatchTrims watch([&](sql::Trim t) {
        std::lock_guard<std::mutex> l(lock);
        seen.push_back(t);
    });
    auto seenSoFar = [&] {
        std::lock_guard<std::mutex> l(lock);
        return seen;
    };
    auto gate = std::make_shared<fixtures::WorkerGate>();
    gate->HoldAt("FROM Items", 1);
    auto gated = std::make_unique<fixtures::GatedMain>(std::move(s.MainConnection), gate);
    gated->readers = true;
    s.MainConnection = std::move(gated);
    {
        report::RowsRead::ShortRead background(0, 0);  // read off the thread
        ShowReport(s, reports->New("TestItemList"), kItemQuery, {});
    }
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }));
    ASSERT_EQ(Viewer().CurrentState(), ReportViewer::State::Reading);
    // something let go meanwhile (a grid replaced): its pages are due back
    sql::FreeElsewhere({std::make_shared<const std::vector<int>>(100000, 7)});
    auto given = [&] {
        const std::vector<sql::Trim> so = seenSoFar();
        return std::count(so.begin(), so.end(), sql::Trim::Given);
    };
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !seenSoFar().empty(); }));
    EXPECT_EQ(seenSoFar().front(), sql::Trim::PutOff);
    EXPECT_EQ(given(), 0) << "the pages were given back while the report was being read";
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !Viewer().Busy(); }));
    EXPECT_EQ(Viewer().CurrentState(), ReportViewer::State::Shown);
    EXPECT_TRUE(fixtures::WaitUntil([&] { return given() > 0; }))
        << "the pages were never given back after the report was shown";
}

// A new run in the report window lets the long report shown before go off
// the window's thread, whichever way it replaces it: a short report shown
// at once (the window's report replaced), a long one read off the thread
// (replaced once its rows are in), the same shared instance run again (its
// rows discarded for the new ones). With the freeing held at a gate, the
// new report is shown, the window's thread handles events, and the old
// rows are still held; once the gate opens they are freed. Freed on the
// window's thread, a year's rows held it for a good part of a second, at
// the click or later in the new run.
TEST_F(ShowReportTest, ANewRunLetsTheLongReportBeforeItGoOffTheWindowsThread) {
    // rows enough to be worth the freeing thread, some named in Urdu
    {
        sql::Transaction t(*s.MainConnection);
        for (int i = 1; i <= 12000; ++i)
            s.MainConnection->Execute(
                "INSERT INTO Items (Item, Price) VALUES (?, ?)",
                {sql::Value((i % 3 ? "Line " : "\u0686\u0627\u0626\u06d2 ") + std::to_string(i)),
                 sql::Value(i % 97 + 0.25)});
        t.Commit();
    }
    const int items = s.MainConnection->Execute("SELECT COUNT(*) FROM Items").Field(0).Int();
    ASSERT_EQ(items, 12002);
    enum class Next { ShortAtOnce, LongRead, SameSharedAgain };
    for (const Next next : {Next::ShortAtOnce, Next::LongRead, Next::SameSharedAgain}) {
        SCOPED_TRACE(next == Next::ShortAtOnce ? "a short report next"
                     : next == Next::LongRead  ? "a long read next"
                                               : "the same shared instance again");
        const bool shared = next == Next::SameSharedAgain;
        std::weak_ptr<const sql::Recordset> rows;
        {
            auto first = shared ? reports->Shared("TestItemList") : reports->New("TestItemList");
            ShowReport(s, first, kItemQuery, {{"DateRange", "From: 3 November 2026"}});
            ASSERT_TRUE(fixtures::WaitUntil(
                [&] { return Viewer().CurrentState() == ReportViewer::State::Shown; }, 60000));
            ASSERT_TRUE(first->Data());
            ASSERT_EQ(first->Data()->RecordCount(), items);
            rows = first->Data();
        }
        // The long report's rows are the one set the design holds: the
        // report window (or the shared instance) holds them alone. The
        // shown report's own hold, and what is left of the run, goes first.
        s.SharedRs = sql::Recordset();
        sql::WaitFreed();
        ASSERT_FALSE(rows.expired());

        fixtures::FreeingGate gate;
        std::shared_ptr<Design> second;
        if (next == Next::ShortAtOnce) {
            second = reports->New("TestBillList");
            ShowReport(s, second, kBillQuery, {{"Title", "Bill List"}});
        } else {
            report::RowsRead::ShortRead background(0, 0);  // read off the thread
            second = shared ? reports->Shared("TestItemList") : reports->New("TestItemList");
            ShowReport(s, second, kItemQuery + " DESC", {{"DateRange", "From: 4 November 2026"}});
        }
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] { return Viewer().CurrentState() == ReportViewer::State::Shown; }, 60000));
        EXPECT_EQ(Viewer().ReportSource(), second);
        if (next == Next::ShortAtOnce)
            EXPECT_TRUE(HasLine(Viewer().ShownLines(), "Grand Total |  | 1,520.25"));
        else
            EXPECT_TRUE(Viewer().PageLines(1).contains("From: 4 November 2026"))
                << Viewer().PageLines(1).mid(0, 4).join("|").toStdString();
        // the window's thread goes on while the old rows wait to be freed
        bool posted = false;
        QTimer::singleShot(0, [&] { posted = true; });
        ASSERT_TRUE(fixtures::WaitUntil([&] { return posted; }));
        EXPECT_FALSE(rows.expired()) << "the report before was freed on the window's thread";
        gate.Open();
        EXPECT_TRUE(rows.expired()) << "the report before is still held";
        EXPECT_GT(gate.Held(), 0);
    }
}

// A sheet whose rows the rules make with several statements (a work table
// filled, then read) is made off the window's thread on a connection of its
// own, with the bar and Cancel; its figures are the same as when it is made
// on the program's connection (inside a transaction, which no other
// connection sees).
TEST_F(ShowReportTest, AWorkTableSheetIsMadeOffTheWindowsThread) {
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<bool> offThread{false};
    std::atomic<int> filled{0};
    // per bill and item, the amounts summed into a work table of the run's own
    auto fill = [&](sql::Connection& c, const sql::RunWatch& watch) {
        ++filled;
        offThread = std::this_thread::get_id() != windowThread;
        core::PrivateTable work(c, "Work");
        c.Execute("CREATE TABLE Work (BillNo INTEGER, Item TEXT, Amount REAL)");
        const sql::Recordset bills = c.Execute("SELECT BillNo, Item, Amount FROM Bills");
        for (int i = 0; i < bills.RecordCount(); ++i) {
            watch.Check();
            const auto& r = bills.Rows()[static_cast<std::size_t>(i)];
            c.Execute("INSERT INTO Work VALUES (?, ?, ?)", {r[0], r[1], r[2]});
            watch.Count(i + 1);
        }
        sql::Recordset rows =
            watch.Read(c,
                       "SELECT BillNo, Item, sum(Amount) AS Amount FROM Work GROUP BY BillNo, Item "
                       "ORDER BY BillNo, Item");
        return rows;
    };
    // a failure is told in a box: read it and close it
    QString told;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->close();
        }
    });
    answer.start(5);
    s.MainConnection->Execute(
        "INSERT INTO Bills VALUES (2, '\u062e\u0628\u0632 \u0639\u0631\u0628\u064a', 3.25),"
        " (2, '\u062e\u0628\u0632 \u0639\u0631\u0628\u064a', 1.5)");
    core::ReportRun run;
    run.what = "The bill sheet";
    run.design = "TestBillList";
    run.query = "SELECT * FROM Work";
    run.texts = {{"Title", "Bills"}};
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "on a worker");
        s.SqlText.clear();
        s.SharedRs = sql::Recordset();
        std::optional<sql::Transaction> t;
        if (inTransaction) t.emplace(*s.MainConnection);
        report::RowsRead::ShortRead background(0, 0);
        std::thread::id doneOn;
        int doneRows = -1;
        run.fill = fill;
        run.done = [&](const sql::Recordset& rows) {
            doneOn = std::this_thread::get_id();
            doneRows = rows.RecordCount();
            return true;
        };
        ASSERT_TRUE(core::RunReport(s, run));
        ASSERT_NE(reports->OpenViewer(), nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !Viewer().Busy(); }, 60000));
        EXPECT_EQ(told.toStdString(), "");
        EXPECT_EQ(offThread.load(), !inTransaction);
        EXPECT_EQ(doneOn, windowThread);
        EXPECT_EQ(doneRows, 4);
        const Lines& lines = Viewer().ShownLines();
        EXPECT_TRUE(AnyLineContains(lines, "1,512.75")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(AnyLineContains(lines, "4.75")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(AnyLineContains(lines, "12.25")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(AnyLineContains(lines, "1,525.00")) << ::testing::PrintToString(lines);
        EXPECT_EQ(s.SharedRs.RecordCount(), 4);
        EXPECT_EQ(s.SqlText, run.query);
        // the program's connection has no work table left
        EXPECT_THROW(s.MainConnection->Execute("SELECT * FROM Work"), sql::DbError);
    }
    EXPECT_EQ(filled.load(), 2);
}

// Cancel while the rules fill their work table stops the fill between rows:
// nothing is shown, what it made is gone, SharedRs and SqlText stay.
TEST_F(ShowReportTest, CancelStopsAWorkTableSheetWhileItIsFilled) {
    std::atomic<bool> filling{false};
    std::atomic<bool> stopped{false};
    auto fill = [&](sql::Connection& c, const sql::RunWatch& watch) {
        core::PrivateTable work(c, "Work");
        c.Execute("CREATE TABLE Work (n INTEGER)");
        try {
            for (std::int64_t n = 0;; ++n) {
                watch.Check();
                c.Execute("INSERT INTO Work VALUES (?)", {sql::Value(n)});
                watch.Count(n + 1);
                filling = true;
            }
        } catch (...) {
            // stopped between rows (ReadStopped), or the insert under way
            // interrupted
            stopped = true;
            throw;
        }
        return sql::Recordset();
    };
    s.SqlText = "before";
    s.SharedRs = s.MainConnection->Execute(kItemQuery);
    core::ReportRun run;
    run.what = "The endless sheet";
    run.design = "TestItemList";
    run.query = "SELECT n FROM Work";
    report::RowsRead::ShortRead background(0, 0);
    bool done = false;
    run.fill = fill;
    run.done = [&](const sql::Recordset&) { return done = true; };
    ASSERT_TRUE(core::RunReport(s, run));
    QPointer<frmPrint> window = reports->OpenViewer();
    ASSERT_FALSE(window.isNull());
    ReportViewer& viewer = Viewer();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return filling.load(); }, 60000));
    EXPECT_TRUE(viewer.Busy());
    QSignalSpy cancelled(&viewer, &ReportViewer::Cancelled);
    viewer.Cancel();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(stopped.load());
    ASSERT_TRUE(fixtures::WaitUntil([&] { return window.isNull(); }, 60000));
    EXPECT_FALSE(done);
    EXPECT_EQ(s.SqlText, "before");
    EXPECT_EQ(s.SharedRs.RecordCount(), 2);
}

// Cancel stops a read whose statement starts only after it (its thread was
// still opening the connection or preparing when Cancel came): the query is
// interrupted, not left to run to its end.
TEST_F(ShowReportTest, AStopBeforeTheStatementStartsStillStopsIt) {
    const std::shared_ptr<sql::Connection> reader = s.MainConnection->NewReader();
    ASSERT_NE(reader, nullptr);
    auto read = RowsRead::Start(
        reader,
        [](sql::Connection& c, std::atomic<long long>*, const std::atomic<bool>* stop,
           const RowsRead::Watch&) {
            while (!stop->load()) std::this_thread::yield();
            return c.Execute(kEndlessQuery);
        },
        RowsRead::kShortRows, 0);
    auto stopped = std::async(std::launch::async, [&] { read->Stop(); });
    const bool ended = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // a stop that did not reach the statement: end it here, so that the
    // test fails rather than waits for ever
    while (stopped.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        reader->Interrupt();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(read->Done());
}

// A read started with no wait allowed ({0, 0}, as a test makes every read a
// long one) is never taken as read at once, however soon it ends: its
// report goes the long way (the report window's read, SharedRs untouched),
// not by a race between its thread and the caller's look. A read that may
// be waited for and has ended is.
TEST_F(ShowReportTest, AReadThatMayNotWaitIsNeverTakenAsReadAtOnce) {
    struct Case {
        long long rows;
        int waitMs;
        bool atOnce;
    };
    for (const Case c : {Case{0, 0, false}, Case{RowsRead::kShortRows, 0, true},
                         Case{0, RowsRead::kShortWait, true}}) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.waitMs) + " ms");
        auto read = RowsRead::Start(
            s.MainConnection->NewReader(),
            [](sql::Connection& conn, std::atomic<long long>*, const std::atomic<bool>*,
               const RowsRead::Watch&) { return conn.Execute("SELECT 1 AS One"); },
            c.rows, c.waitMs);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return read->Done(); }));
        EXPECT_EQ(read->DoneAtOnce(), c.atOnce);
        ASSERT_NE(read->Rows(), nullptr);
        EXPECT_EQ(read->Rows()->RecordCount(), 1);
    }
}

// However narrow the report window, the work under way shows whole: its
// words, its bar and Cancel, which a click on stops the read.
TEST_F(ShowReportTest, ANarrowReportWindowShowsItsBarAndCancelWhole) {
    for (const int width : {360, 520, 1200}) {
        SCOPED_TRACE(width);
        report::RowsRead::ShortRead background(0, 0);
        ShowReport(s, reports->New("TestItemList"), kEndlessQuery);
        QPointer<frmPrint> window = reports->OpenViewer();
        ASSERT_FALSE(window.isNull());
        window->resize(width, 420);
        ReportViewer& viewer = Viewer();
        ASSERT_TRUE(fixtures::WaitUntil(
            [&] {
                for (const QLabel* l : viewer.findChildren<QLabel*>())
                    if (l->isVisible() && l->text().contains("Reading rows")) return true;
                return false;
            },
            60000));
        EXPECT_TRUE(viewer.Busy());
        QAbstractButton* cancel = nullptr;
        for (QAbstractButton* b : viewer.findChildren<QAbstractButton*>())
            if (b->text() == "&Cancel") cancel = b;
        ASSERT_NE(cancel, nullptr);
        const QRect inViewer(viewer.mapFromGlobal(cancel->mapToGlobal(QPoint(0, 0))),
                             cancel->size());
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_TRUE(viewer.rect().contains(inViewer))
            << inViewer.x() << "," << inViewer.y() << " " << inViewer.width() << "x"
            << inViewer.height() << " in " << viewer.width() << "x" << viewer.height();
        const QProgressBar* bar = viewer.findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GE(bar->width(), 40);
        QSignalSpy cancelled(&viewer, &ReportViewer::Cancelled);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(cancelled.count(), 1);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return window.isNull(); }, 60000));
    }
}

// A long listing shows a first look at its page 1 from its first rows while
// the rest are read: the page says plainly that it is one, and carries the
// line above the sheet ("Not final") the report will; once every row is in,
// the report's own page 1 (without that word) takes its place. Where the
// first rows cannot say what page 1 holds (a group sorted by its values,
// whose first value may come last; a group that ends on page 1, whose total
// needs every row) no page shows before the rows are in.
TEST_F(ShowReportTest, ALongListingShowsItsOwnFirstPageWhileTheRestIsRead) {
    // 30,000 lines of five counters in turn; days 1 to 12 of March, the
    // day not the month; Arabic names; 13-digit barcodes; 9-digit figures
    {
        sql::Transaction t(*s.MainConnection);
        s.MainConnection->Execute(
            "CREATE TABLE Lines (Counter INTEGER, BillDate TEXT, BarCode TEXT, Item TEXT, "
            "Amount REAL)");
        for (int i = 0; i < 30000; ++i)
            s.MainConnection->Execute(
                "INSERT INTO Lines VALUES (?, ?, ?, ?, ?)",
                {sql::Value(1 + i % 5),
                 sql::Value::Date("2024-03-" + std::string(i % 12 < 9 ? "0" : "") +
                                  std::to_string(1 + i % 12) + " 00:00:00"),
                 sql::Value(std::to_string(4006381300000LL + i)),
                 sql::Value(i % 3 ? "Item " + std::to_string(i)
                                  : "\u062d\u0644\u064a\u0628 " + std::to_string(i)),
                 sql::Value(123456789.25 + i)});
        t.Commit();
    }
    // the rows come at once, then the query goes on a while without a row
    const std::string query =
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 4000000) "
        "SELECT Counter, BillDate, BarCode, Item, Amount FROM Lines UNION ALL "
        "SELECT 0, NULL, NULL, NULL, 0 FROM n WHERE x < 0";
    struct Case {
        const char* what;
        Order order;
        bool tinyGroups;  // a group per line: a footer on page 1
        bool early;       // a first page before the rows are in
    };
    for (const Case c : {Case{"groups as they come", Order::Original, false, true},
                         Case{"groups sorted by value", Order::Ascending, false, false},
                         Case{"a group ends on page 1", Order::Original, true, false}}) {
        SCOPED_TRACE(c.what);
        auto d = std::make_shared<Design>("Lines");
        d->Text("Title", Place::ReportHeader, "Bill lines", Style::Title)
            .Columns({Day("BillDate", "Date"), Txt("BarCode", "Bar Code", 14),
                      Txt("Item", "Item", 24), Num("Amount", "Amount", 14)})
            .GroupBy(By(c.tinyGroups ? "BarCode" : "Counter", "Counter: ", {Sum("Amount")}, "Total",
                        c.order))
            .Totals({Sum("Amount")})
            .Landscape();
        report::RowsRead::ShortRead background(0, 0);
        ReportViewer viewer;
        viewer.resize(1000, 700);
        viewer.show();
        QStringList early;
        QObject::connect(
            &viewer, &ReportViewer::Progress, &viewer,
            [&](const QString& what, long long, long long) {
                if (what == "Reading rows" && early.isEmpty() && viewer.PageCount() >= 1) {
                    early = viewer.PageLines(1);
                    EXPECT_EQ(viewer.PageCounterText(), " 1 / \u2026 ");
                }
            });
        QSignalSpy shown(&viewer, &ReportViewer::Shown);
        ShowOptions options;
        options.notice = "Not final: another computer was working on the counters' bills";
        // the line as far as it can be told while the rows are read: not
        // the run's own, so that the first look shows which one it carries
        options.noticeSoFar = [] {
            return std::string("Not final so far: OFFICE2 is posting the counters' bills");
        };
        ShowRequest request;
        request.design = d;
        request.query = query;
        request.viewer = &viewer;
        request.options = options;
        Show(s, std::move(request));
        ASSERT_TRUE(fixtures::WaitUntil([&] { return (shown.count()) == (1); }, 60000));
        EXPECT_EQ(viewer.ReportSource(), d);
        EXPECT_GT(viewer.PageCount(), 100);
        const QString final1 = viewer.PageLines(1).join("\n");
        EXPECT_TRUE(final1.contains("Not final: another computer")) << final1.toStdString();
        EXPECT_FALSE(final1.contains("so far")) << final1.toStdString();
        EXPECT_FALSE(final1.contains("first look")) << final1.toStdString();
        if (c.early) {
            ASSERT_FALSE(early.isEmpty());
            const QString look = early.join("\n");
            EXPECT_TRUE(look.contains(ReportViewer::kFirstLook)) << look.toStdString();
            EXPECT_TRUE(look.contains("Not final so far: OFFICE2 is posting"))
                << look.toStdString();
            EXPECT_TRUE(look.contains("123,456,789.25")) << look.toStdString();
            // its rows are the report's first rows, in their order
            EXPECT_TRUE(look.contains(viewer.PageLines(1).at(viewer.PageLines(1).size() / 2)))
                << look.toStdString();
        } else {
            EXPECT_TRUE(early.isEmpty()) << early.join("\n").toStdString();
        }
    }
}

// A read that fails after ShowReport has returned says why and shows nothing.
TEST_F(ShowReportTest, ALongReadThatFailsSaysWhyAndShowsNothing) {
    ReportViewer viewer;
    auto design = reports->New("TestItemList");
    QSignalSpy cancelled(&viewer, &ReportViewer::Cancelled);
    QString told;
    // the message box the failure opens, read and answered
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->close();
        }
    });
    answer.start(5);
    // read in the background from the start (no wait)
    auto read = RowsRead::Start(
        s.MainConnection->NewReader(),
        [](sql::Connection& c, std::atomic<long long>*, const std::atomic<bool>*,
           const RowsRead::Watch&) {
            return c.Execute("SELECT Item, abs(-9223372036854775807 - 1) AS Price FROM Items");
        },
        RowsRead::kShortRows, 0);
    viewer.ViewRead(design, read, {});
    ASSERT_TRUE(fixtures::WaitUntil([&] { return (cancelled.count()) == (1); }, 60000));
    EXPECT_TRUE(told.contains("overflow")) << told.toStdString();
    EXPECT_FALSE(viewer.Busy());
    EXPECT_EQ(viewer.PageCount(), 0);
    EXPECT_EQ(viewer.ReportSource(), nullptr);
}

// Rows changed in a transaction not yet committed, or kept in a table of the
// connection's own, are what the report shows: those reads stay on the
// program's own connection.
TEST_F(ShowReportTest, AReportSeesWhatTheProgramsConnectionSees) {
    {
        sql::Transaction t(*s.MainConnection);
        s.MainConnection->Execute("INSERT INTO Items VALUES ('\u0643\u0639\u0643', 3.25)");
        s.MainConnection->Execute(
            "UPDATE Items SET Item = 'Plum cake 1kg' WHERE Item = 'Plum cake'");
        ShowReport(s, reports->New("TestItemList"), kItemQuery);
        EXPECT_TRUE(HasLine(Viewer().ShownLines(), "Plum cake 1kg | 4.75"));
        EXPECT_EQ(s.SharedRs.RecordCount(), 3);
    }
    s.MainConnection->BeginPrivateTable("Items");
    s.MainConnection->Execute("INSERT INTO Items VALUES ('Only here', 1)");
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    EXPECT_EQ(Viewer().ShownLines().size(), 3u) << "the private table's one row";
    EXPECT_TRUE(HasLine(Viewer().ShownLines(), "Only here | 1.00"));
    s.MainConnection->EndPrivateTable("Items");
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Plum cake | 4.75"));
    EXPECT_EQ(Viewer().ReportSource()->Data()->RecordCount(), 2);
}

TEST_F(ShowReportTest, DesignKeepsItsRowsWhenSharedRsMovesOn) {
    auto bills = reports->New("TestBillList");
    ShowReport(s, bills, kBillQuery);
    ShownViewer();
    s.SharedRs = s.MainConnection->Execute(kItemQuery);
    s.MainConnection->Execute("DELETE FROM Bills");
    Viewer().ViewReport();
    EXPECT_TRUE(HasLine(Viewer().ShownLines(), "1 | Basmati 5kg | 1,500.50"));
    EXPECT_EQ(bills->Data()->RecordCount(), 3);
}

TEST_F(ShowReportTest, SharedInstanceKeepsTextsBetweenRuns) {
    ShowReport(s, reports->Shared("TestItemList"), kItemQuery,
               {{"DateRange", "From: 1 December 2026"}});
    ShowReport(s, reports->Shared("TestItemList"), "SELECT Item, Price FROM Items WHERE Price > 3");
    EXPECT_EQ(fixtures::ShownLinesOf(Viewer()),
              (Lines{"Items", "From: 1 December 2026", "Item | Price", "Plum cake | 4.75"}));
    // A new instance starts from the design's own texts.
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Plum cake | 4.75"));
    EXPECT_FALSE(AnyLineContains(Viewer().ShownLines(), "From:"));
}

TEST_F(ShowReportTest, SubreportGetsTheSameRows) {
    auto d = reports->New("TestWithSub");
    ShowReport(s, d, kBillQuery);
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Brown loaf | 7.50"));
    ASSERT_NE(d->Data(), nullptr);
    EXPECT_EQ(d->Subreport("TestSub").Data(), d->Data());
    EXPECT_TRUE(HasLine(Viewer().ShownLines(), "Sub total | 1,520.25"));
}

// A report shown over a query holds only the fields its design and its
// same-rows subreports read, and prints what it printed over all of them.
TEST_F(ShowReportTest, HoldsOnlyTheFieldsItsDesignReads) {
    // Read within the window's wait, so that the rows are in SharedRs too
    // (a read that goes on in the background hands them to the window alone).
    fixtures::ReadAtOnce atOnce;
    const std::string query =
        "SELECT BARCODE, 'unread' AS Note, Description, Price, DepartmentName FROM ItemView "
        "ORDER BY DepartmentName DESC, Description";
    auto d = reports->New("TestDepartmentItems");
    ShowReport(s, d, query);
    // the groups in their own order, the subreport in the query's
    const Lines expected = {"Item",
                            "Department: Dairy",
                            "Milk 1l",
                            "Total Dairy | Total Price 95.5",
                            "Department: Grocery",
                            "Rice 1kg",
                            "Tea 500g",
                            "Total Grocery | Total Price 760",
                            "Bar Code",
                            "4000000000017",
                            "4000000000031",
                            "4000000000024"};
    EXPECT_EQ(Viewer().ShownLines(), expected);
    const sql::Recordset* held = d->Data().get();
    for (const sql::Recordset* rows : {static_cast<const sql::Recordset*>(&s.SharedRs), held}) {
        ASSERT_EQ(rows->FieldCount(), 4);
        EXPECT_FALSE(rows->HasField("Note"));
        EXPECT_EQ(rows->FieldName(0), "BARCODE");
        EXPECT_EQ(rows->RecordCount(), 3);
    }
    EXPECT_EQ(d->Subreport("TestCodes").Data(), d->Data());

    // A design whose rows are read beyond what it prints, or whose same-rows
    // subreport's are, holds every field; it prints the same.
    for (const bool sub : {false, true}) {
        SCOPED_TRACE(sub);
        auto every = reports->New("TestDepartmentItems");
        (sub ? every->Subreport("TestCodes") : *every).HoldEveryField();
        ShowReport(s, every, query);
        EXPECT_EQ(Viewer().ShownLines(), expected);
        EXPECT_EQ(s.SharedRs.FieldCount(), 5);
        EXPECT_EQ(every->Data()->FieldCount(), 5);
        s.SharedRs.MoveFirst();
        EXPECT_EQ(s.SharedRs.Text("Note"), "unread");
    }
}

TEST_F(ShowReportTest, BarCodeReportPrintsFromItsOwnData) {
    s.SqlText = "earlier query";
    s.SharedRs = s.MainConnection->Execute(kItemQuery);
    ShowRequest request;
    request.design = reports->New("BarCodeReport");
    Show(s, std::move(request));
    EXPECT_EQ(s.SqlText, "earlier query");
    EXPECT_EQ(s.SharedRs.RecordCount(), 2);
    const Lines& lines = fixtures::ShownLinesOf(Viewer());
    EXPECT_TRUE(HasLine(lines, "Bar Code List"));
    EXPECT_TRUE(HasLine(lines, "Department: Grocery"));
    EXPECT_TRUE(HasLine(lines, "4000000000017 | Rice 1kg | 120.00"));
    EXPECT_TRUE(HasLine(lines, "Dairy |  | Items 1"));
    EXPECT_TRUE(HasLine(lines, "Grocery |  | Items 2"));
    EXPECT_TRUE(HasLine(lines, "All Departments |  | Items 3"));
}

TEST_F(ShowReportTest, PdfExportIsAValidPdfWithTheRows) {
    ShowReport(s, reports->New("TestBillList"), kBillQuery, {{"Title", "Bill List"}});
    QString path = QString::fromStdString((dir / "bills.pdf").string());
    ASSERT_TRUE(Viewer().ExportPdf(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(5), QByteArray("%PDF-"));
    f.close();

    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Bill List"));
    EXPECT_TRUE(text.contains("Basmati 5kg"));
    EXPECT_TRUE(text.contains("1,500.50"));
    EXPECT_TRUE(text.contains("1,520.25"));

    EXPECT_FALSE(
        Viewer().ExportPdf(QString::fromStdString((dir / "no" / "such" / "x.pdf").string())));
}

TEST_F(ShowReportTest, LongReportRepeatsItsHeadOnEveryPage) {
    AddItems(300);
    ShowReport(s, reports->New("TestItemList"), kItemQuery,
               {{"DateRange", "From: 1 December 2026"}});
    const int pages = ShownViewer().PageCount();
    ASSERT_GE(pages, 3);
    QString path = QString::fromStdString((dir / "items.pdf").string());
    ASSERT_TRUE(Viewer().ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    QStringList printed =
        QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    printed.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
    ASSERT_EQ(printed.size(), pages);
    for (int i = 0; i < pages; ++i) {
        EXPECT_TRUE(printed[i].contains("From: 1 December 2026")) << "page " << i + 1;
        EXPECT_TRUE(printed[i].contains(QRegularExpression("Item\\s+Price"))) << "page " << i + 1;
        EXPECT_TRUE(printed[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages)))
            << "page " << i + 1;
    }
    EXPECT_TRUE(printed.back().contains("White loaf"));
    EXPECT_FALSE(printed.front().contains("White loaf"));
}

// A stock list whose descriptions wrap under their column (too long for the
// page even in its smallest type), in two scripts: no row is split over a
// page break, so every row prints once, its code and the last word of its
// description on one page, and no page starts with a row's second line.
// Read back from the PDF, where a row split over a break also printed the
// part the page before had shown.
TEST_F(ShowReportTest, AWrappedRowIsNeverSplitOverAPageBreak) {
    sql::Recordset rows({"BarCode", "Description", "Packing", "Cost", "Price", "Qty"});
    const int count = 175;
    auto mark = [](char letter, int i) {
        return QStringLiteral("%1%2").arg(letter).arg(i, 4, 10, QChar('0'));
    };
    for (int i = 1; i <= count; ++i) {
        const std::string name =
            i % 5 == 0
                ? "\u062d\u0644\u064a\u0628 \u0637\u0627\u0632\u062c \u0643\u0627\u0645\u0644 "
                  "\u0627\u0644\u062f\u0633\u0645 \u0639\u0628\u0648\u0629 "
                  "\u0639\u0627\u0626\u0644\u064a\u0629 "
                : "Sunny Flavoured Milk Family Pack of the shop's own brand, chilled, ";
        rows.AddRow(
            {sql::Value("400638" + mark('K', i).toStdString()),
             sql::Value(name + "in a carton of twelve litre bottles " + mark('Z', i).toStdString()),
             sql::Value("(12x1+0)+0"), sql::Value(9999999.99), sql::Value(9999999.99),
             sql::Value(999999.999)});
    }
    auto d = std::make_shared<Design>("StockList");
    d->Text("Title", Place::ReportHeader, "Stock List", Style::Title)
        .Columns({Txt("BarCode", "Bar Code", 14), Txt("Description", "Description", 30),
                  Txt("Packing", "Pack", 12), Num("Cost", "Cost", 12), Num("Price", "Price", 12),
                  Num("Qty", "Qty", 12, 3)});
    ShowReport(s, d, rows);
    const int pages = Viewer().PageCount();
    ASSERT_GE(pages, 3);
    const QString path = QString::fromStdString((dir / "stock.pdf").string());
    ASSERT_TRUE(Viewer().ExportPdf(path));
    QStringList printed = fixtures::PdfLayoutText(path).split('\f');
    printed.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
    ASSERT_EQ(printed.size(), pages);

    bool wrapped = false;  // a row does take two lines
    for (int i = 1; i <= count; ++i) {
        const QString code = mark('K', i), end = mark('Z', i);
        std::vector<int> codeOn, endOn;
        for (int p = 0; p < pages; ++p) {
            if (printed[p].contains(code)) codeOn.push_back(p + 1);
            if (printed[p].contains(end)) endOn.push_back(p + 1);
            for (const QString& line : printed[p].split('\n'))
                if (line.contains(code) && !line.contains(end)) wrapped = true;
        }
        ASSERT_EQ(codeOn.size(), 1u) << code.toStdString() << " on pages " << codeOn.size();
        ASSERT_EQ(endOn.size(), 1u) << end.toStdString() << " on pages " << endOn.size();
        EXPECT_EQ(codeOn.front(), endOn.front()) << code.toStdString() << " is split";
    }
    EXPECT_TRUE(wrapped);
    // under the captions each page starts with a row's first line
    for (int p = 0; p < pages; ++p) {
        const QStringList lines = printed[p].split('\n');
        const auto captions = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.contains(QRegularExpression("Bar Code\\s+Description"));
        });
        ASSERT_NE(captions, lines.end()) << "page " << p + 1;
        const auto first = std::find_if(captions + 1, lines.end(),
                                        [](const QString& l) { return !l.trimmed().isEmpty(); });
        ASSERT_NE(first, lines.end()) << "page " << p + 1;
        EXPECT_TRUE(first->contains("400638K"))
            << "page " << p + 1 << " starts with: " << first->toStdString();
    }
}

// An order on a landscape page, with room for every text whole in the
// report's own type: each description prints whole on its row's line, in
// the row's type, whatever its length. A column given exactly its widest
// description once had its last word wrapped ("Sunny Flavoured Milk 1" /
// "Litre"), its room read back from its edges a hair short.
TEST_F(ShowReportTest, ADescriptionWithRoomForItPrintsOnOneLine) {
    const std::string longest =
        "Sunny Flavoured Milk 1 Litre Family Pack of Twelve Chilled Bottles";
    const std::string pack = "(24x250+12)+1";
    for (size_t length = 28; length <= longest.size(); ++length) {
        const std::string description = longest.substr(0, length);
        if (description.back() == ' ') continue;
        sql::Recordset rows(
            {"R", "Barcode", "Description", "P", "Qty", "FreeQty", "Cost", "Price", "Total"});
        rows.AddRow({sql::Value("1"), sql::Value("8901234500011"), sql::Value(description),
                     sql::Value(pack), sql::Value(12345.5), sql::Value(0.0), sql::Value(9999999.99),
                     sql::Value(9999999.99), sql::Value(99999999.99)});
        rows.AddRow({sql::Value("2"), sql::Value("8901234500028"),
                     sql::Value("Alpine Basmati Rice 500 g"), sql::Value("(144x1+0)+0"),
                     sql::Value(12345.5), sql::Value(1.0), sql::Value(9999999.99),
                     sql::Value(9999999.99), sql::Value(99999999.99)});
        auto d = std::make_shared<Design>("Order");
        d->Columns({Txt("R", "No", 5), Txt("Barcode", "Bar Code", 19),
                    Txt("Description", "Description", 25), Txt("P", "Pack", 14),
                    Num("Qty", "Qty", 9, 3), Num("FreeQty", "Free", 7, 3), Num("Cost", "Cost", 10),
                    Num("Price", "Sale", 10), Num("Total", "Amount", 12)})
            .Landscape();
        ShowReport(s, d, rows);
        const QString path = QString::fromStdString((dir / "order.pdf").string());
        ASSERT_TRUE(Viewer().ExportPdf(path));
        const QStringList lines = fixtures::PdfLayoutText(path).split('\n');
        for (const auto& [code, text] : {std::pair{"8901234500011", description},
                                         {"8901234500028", "Alpine Basmati Rice 500 g"}}) {
            const auto row = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                return l.contains(QLatin1String(code));
            });
            ASSERT_NE(row, lines.end()) << code;
            EXPECT_TRUE(row->contains(QString::fromStdString(text)))
                << length << " letters: " << row->toStdString();
        }
    }
}

TEST_F(ShowReportTest, PrintingAPageRangePrintsThosePages) {
    AddItems(300);
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    const int pages = ShownViewer().PageCount();
    ASSERT_GE(pages, 3);
    QString path = QString::fromStdString((dir / "range.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    Viewer().PrintTo(printer);
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    QStringList printed =
        QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    printed.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("Page 2 of %1").arg(pages)));
    EXPECT_TRUE(printed[1].contains(QStringLiteral("Page 3 of %1").arg(pages)));
}

TEST_F(ShowReportTest, EachGroupOnANewPage) {
    auto d = std::make_shared<Design>("PerBill");
    Group g = By("BillNo", "Bill ", {Sum("Amount")});
    g.newPage = true;
    d->Columns({Txt("Item", "Item"), Num("Amount", "Amount")}).GroupBy(g);
    ShowReport(s, d, s.MainConnection->Execute(kBillQuery));
    EXPECT_EQ(Viewer().PageCount(), 2);
    g.newPage = false;
    auto flowing = std::make_shared<Design>("Flowing");
    flowing->Columns({Txt("Item", "Item"), Num("Amount", "Amount")}).GroupBy(g);
    ShowReport(s, flowing, s.MainConnection->Execute(kBillQuery));
    EXPECT_EQ(Viewer().PageCount(), 1);
}

// A text that does not say which row it is (a remark) is cut to its room.
TEST_F(ShowReportTest, NarrowColumnsCutTextsButNeverFigures) {
    sql::Recordset rs({"Remark", "Amount"});
    rs.AddRow({std::string(200, 'x') + "END", 123456789012.5});
    auto d = std::make_shared<Design>("Narrow");
    d->Columns({Txt("Remark", "Remark", 10), Num("Amount", "Amount", 2)});
    ShowReport(s, d, rs);
    QString shown = ShownText();
    EXPECT_TRUE(shown.contains("123,456,789,012.50"));
    EXPECT_FALSE(shown.contains("xEND"));
    // the text renderer keeps everything
    EXPECT_TRUE(HasLine(Viewer().ShownLines(), std::string(200, 'x') + "END | 123,456,789,012.50"));
}

TEST_F(ShowReportTest, WindowWithAViewerOfItsOwn) {
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    ReportViewer own;
    ShowOptions zoomed;
    zoomed.zoom = 95;
    auto bills = reports->New("TestBillList");
    ShowRequest request;
    request.design = bills;
    request.query = kBillQuery;
    request.viewer = &own;
    request.texts = {{"Title", "Counter Report"}};
    request.options = zoomed;
    Show(s, std::move(request));
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(own), "Counter Report"));
    EXPECT_EQ(own.ReportSource(), bills);
    EXPECT_EQ(own.Zoom(), 95);
    EXPECT_EQ(s.SqlText, kBillQuery);
    // the report window keeps its own report and is not brought forward
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Plum cake | 4.75"));
    EXPECT_EQ(fronts, 1);
}

TEST_F(ShowReportTest, LandscapeDesignPrintsOnLandscapePages) {
    auto d = std::make_shared<Design>("Wide");
    d->Columns({Txt("Item", "Item"), Num("Price", "Price")}).Landscape();
    ShowReport(s, d, kItemQuery);
    QString path = QString::fromStdString((dir / "wide.pdf").string());
    ASSERT_TRUE(Viewer().ExportPdf(path));
    QProcess p;
    p.start("pdfinfo", {path});
    ASSERT_TRUE(p.waitForFinished(30000));
    QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)")
                                    .match(QString::fromUtf8(p.readAllStandardOutput()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());

    // the next, upright report is upright again
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    ASSERT_TRUE(Viewer().ExportPdf(path));
    p.start("pdfinfo", {path});
    ASSERT_TRUE(p.waitForFinished(30000));
    m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)")
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_LT(m.captured(1).toDouble(), m.captured(2).toDouble());
}

namespace {

// A word of a PDF page as pdftotext -bbox reads it back.
struct Word {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0;
};

std::vector<Word> PdfWords(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-bbox", path, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<Word> out;
    QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)"
        "</word>");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble()});
    }
    return out;
}

bool IsArabicScript(const QString& t) {
    for (const QChar ch : t)
        if ((ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF) ||
            (ch.unicode() >= 0xFB50 && ch.unicode() <= 0xFEFF))
            return true;
    return false;
}

}  // namespace

TEST_F(ShowReportTest, ARowWithArabicScriptKeepsItsColumnsFromLeftToRight) {
    // The first text of the first row is in Arabic script; the second row's
    // narration begins with it after a date-like text with no letter.
    sql::Recordset rs({"Party", "Narration", "Debit", "Credit"});
    rs.AddRow(
        {std::string("\u0639\u0644\u06cc"), std::string("\u0646\u0642\u062f Cash"), 1500.5, 0.0});
    rs.AddRow({std::string("05/07/2011"), std::string("\u0646\u0642\u062f"), 0.0, 250.0});
    rs.AddRow({std::string("Ali"), std::string("Rent"), 75.25, 12.0});
    auto d = std::make_shared<Design>("Ledger");
    d->Columns({Txt("Party", "Party", 14), Txt("Narration", "Narration", 24),
                Num("Debit", "Debit", 12), Num("Credit", "Credit", 12)});
    ShowReport(s, d, rs);
    const QString path = QString::fromStdString((dir / "ledger.pdf").string());
    ASSERT_TRUE(Viewer().ExportPdf(path));
    const std::vector<Word> words = PdfWords(path);
    auto find = [&](const QString& text) -> const Word* {
        for (const Word& w : words)
            if (w.text == text) return &w;
        return nullptr;
    };
    const Word* debit = find("Debit");
    const Word* credit = find("Credit");
    const Word* narration = find("Narration");
    ASSERT_TRUE(debit && credit && narration);
    struct Row {
        QString debit, credit;
    };
    // Each figure ends where its heading ends, and every text of its row
    // stands left of the Debit column.
    for (const Row& r : {Row{"1,500.50", "0.00"}, Row{"0.00", "250.00"}, Row{"75.25", "12.00"}}) {
        SCOPED_TRACE(r.debit.toStdString() + " " + r.credit.toStdString());
        const Word* dw = nullptr;
        for (const Word& w : words)
            if (w.text == r.debit && std::abs(w.xMax - debit->xMax) < 2) {
                for (const Word& c : words)
                    if (c.text == r.credit && std::abs(c.yMin - w.yMin) < 1 &&
                        std::abs(c.xMax - credit->xMax) < 2)
                        dw = &w;
            }
        ASSERT_TRUE(dw) << "no row with " << r.debit.toStdString() << " under Debit and "
                        << r.credit.toStdString() << " under Credit";
        for (const Word& w : words) {
            if (std::abs(w.yMin - dw->yMin) < 1 && w.text != r.debit && w.text != r.credit) {
                EXPECT_LT(w.xMax, debit->xMin) << w.text.toStdString();
            }
        }
    }
    // The Arabic-script texts print in the Party and Narration columns.
    int arabic = 0;
    for (const Word& w : words)
        if (IsArabicScript(w.text)) {
            ++arabic;
            EXPECT_LT(w.xMax, debit->xMin) << w.text.toStdString();
        }
    EXPECT_GE(arabic, 3);
    const Word* cash = find("Cash");
    ASSERT_TRUE(cash);
    EXPECT_GE(cash->xMin, narration->xMin - 1);
}

namespace {

// What the viewer draws on the screen, each sheet put on a PDF page of its
// own size: the sheets lie in the view's scene where the view says, and
// rendering one's part of the scene draws exactly what the screen shows of it.
bool ScreenPagesToPdf(ReportViewer& viewer, const QString& path) {
    PageView* view = viewer.Preview();
    if (!view || !view->scene() || view->PageCount() == 0) return false;
    QPdfWriter pdf(path);
    QPainter p;
    for (int n = 1; n <= view->PageCount(); ++n) {
        const QRectF source = view->SheetRect(n);
        pdf.setPageLayout(QPageLayout(QPageSize(source.size() * 72.0 / 96.0, QPageSize::Point),
                                      QPageLayout::Portrait, QMarginsF()));
        if (!p.isActive() ? !p.begin(&pdf) : !pdf.newPage()) return false;
        view->scene()->render(&p, QRectF(0, 0, pdf.width(), pdf.height()), source);
    }
    return true;
}

}  // namespace

// Texts that mix Arabic script with Latin letters and digits keep the blanks
// between them on the screen as on paper: what the viewer draws reads, word
// for word, as the exported PDF does (each drawn through the same layout).
TEST_F(ShowReportTest, TheScreenShowsMixedScriptTextsAsThePaperPrintsThem) {
    sql::Recordset rs({"Department", "BarCode", "Description", "Batch", "Expiry", "Qty", "Amount"});
    const std::string grocery = "\u0628\u0642\u0627\u0644\u0629 12";  // "grocery 12"
    // "extra virgin olive oil 1litre", "2231 batch"
    rs.AddRow({grocery, std::string("8964000123456"),
               std::string("\u0632\u064a\u062a \u0632\u064a\u062a\u0648\u0646 "
                           "\u0628\u0643\u0631 1\u0644\u062a\u0631"),
               std::string("2231 \u062f\u0641\u0639\u0629"), std::string("05/07/2027"), 12.0,
               1500.5});
    // "basmati rice 5 kg Basmati", "batch 18 B"
    rs.AddRow({grocery, std::string("8964000123463"),
               std::string("\u0623\u0631\u0632 \u0628\u0633\u0645\u062a\u064a 5 "
                           "\u0643\u063a Basmati"),
               std::string("\u062f\u0641\u0639\u0629 18 B"), std::string("11/03/2027"), 3.0,
               640.0});
    // "Sugar sugar 2kg", "Lot 7 batch"
    rs.AddRow({std::string("Dairy \u0623\u0644\u0628\u0627\u0646"), std::string("8964000123470"),
               std::string("Sugar \u0633\u0643\u0631 2kg"),
               std::string("Lot 7 \u062f\u0641\u0639\u0629"), std::string("02/01/2027"), 1.0,
               95.25});
    // enough rows of soap for a second page: "soap 3 pieces Soap n"
    for (int i = 1; i <= 60; ++i)
        rs.AddRow({std::string("Dairy \u0623\u0644\u0628\u0627\u0646"),
                   std::to_string(8964000200000LL + i),
                   "\u0635\u0627\u0628\u0648\u0646 3 \u0642\u0637\u0639 Soap " + std::to_string(i),
                   std::string("Lot ") + std::to_string(i % 12 + 1), std::string("09/10/2027"), 2.0,
                   10.0 * i});
    auto d = std::make_shared<Design>("MixedScripts");
    d->Text("Title", Place::ReportHeader, "", Style::Title)
        .Text("DateRange", Place::PageHeader)
        .Columns({Txt("BarCode", "Bar Code", 14), Txt("Description", "Description", 30),
                  Txt("Batch", "Batch", 14), Txt("Expiry", "Expiry", 10), Num("Qty", "Qty", 6),
                  Num("Amount", "Amount", 12)})
        .GroupBy(By("Department", "Department: ", {Sum("Amount")}, "Total"))
        .Totals({Sum("Amount")});
    ShowOptions o;
    // "read while 2 computers were posting"
    o.notice = "\u0642\u0631\u0627\u0621\u0629 2 of 3 \u0623\u062c\u0647\u0632\u0629";
    ShowReport(s, d, rs,
               {{"Title",
                 "\u062a\u0642\u0631\u064a\u0631 \u0627\u0644\u062f\u0641\u0639\u0627\u062a"
                 " Batch Report 2026"},
                {"DateRange", "\u0645\u0646 01/03/2026 \u0625\u0644\u0649 09/03/2026"}},
               o);
    reports->OpenViewer()->resize(1000, 700);
    QCoreApplication::processEvents();
    ASSERT_EQ(Viewer().PageCount(), 2);

    const QString paper = QString::fromStdString((dir / "paper.pdf").string());
    const QString screen = QString::fromStdString((dir / "screen.pdf").string());
    ASSERT_TRUE(Viewer().ExportPdf(paper));
    ASSERT_TRUE(ScreenPagesToPdf(Viewer(), screen));
    const std::vector<fixtures::PdfWord> paperWords = fixtures::PdfWords(paper);
    const std::vector<fixtures::PdfWord> screenWords = fixtures::PdfWords(screen);
    QStringList onPaper;
    for (const fixtures::PdfWord& w : paperWords) onPaper << w.text;

    // The paper keeps the figures and the words beside them apart.
    for (const char* word : {"2231", "8964000123456", "Basmati", "B", "Lot", "7", "kg",
                             "05/07/2027", "1,500.50", "Soap", "8964000200060"})
        EXPECT_TRUE(onPaper.contains(QString::fromUtf8(word))) << word;
    // Page by page (the second with the table's head again), the screen
    // draws the same words in the same order, each where the paper prints
    // it, every blank in its place: the screen's sheet is measured against
    // the paper's from the page's first word to its number at the foot,
    // across and down.
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::vector<fixtures::PdfWord> printed, shown;
        QStringList printedTexts, shownTexts;
        for (const fixtures::PdfWord& w : paperWords)
            if (w.page == page) {
                printed.push_back(w);
                printedTexts << w.text;
            }
        for (const fixtures::PdfWord& w : screenWords)
            if (w.page == page) {
                shown.push_back(w);
                shownTexts << w.text;
            }
        ASSERT_GT(printed.size(), 10u);
        ASSERT_EQ(shownTexts.join(' ').toStdString(), printedTexts.join(' ').toStdString());
        const fixtures::PdfWord &top = printed.front(), &foot = printed.back();
        const fixtures::PdfWord &topShown = shown.front(), &footShown = shown.back();
        const double across = (foot.xMax - top.xMin) / (footShown.xMax - topShown.xMin);
        const double down = (foot.yMin - top.yMin) / (footShown.yMin - topShown.yMin);
        for (size_t i = 0; i < printed.size(); ++i) {
            SCOPED_TRACE(printed[i].text.toStdString());
            EXPECT_NEAR(top.xMin + (shown[i].xMin - topShown.xMin) * across, printed[i].xMin, 0.6);
            EXPECT_NEAR(top.yMin + (shown[i].yMin - topShown.yMin) * down, printed[i].yMin, 0.6);
        }
    }
}

TEST_F(ShowReportTest, DatesAndFiguresPrintWholeBesideWideTextColumns) {
    // Wide text columns leave the date and the figures a narrow share of the
    // page: the date still prints whole, and each figure stays in its column.
    sql::Recordset rs({"Day", "Narration", "Account", "Debit", "Credit"});
    rs.AddRow({sql::Value::Date("2011-12-01 00:00:00"), std::string(80, 'n'),
               std::string("Cash in hand, counter two"), 6687.0, -244833000.5});
    rs.AddRow({sql::Value::Date("2011-02-09 00:00:00"), std::string("Rent"), std::string("Rent"),
               12.0, 3.0});
    auto d = std::make_shared<Design>("Crowded");
    d->Columns({Day("Day", "Date"), Txt("Narration", "Narration", 60),
                Txt("Account", "Account", 40), Num("Debit", "Debit", 8),
                Num("Credit", "Credit", 8)})
        .Totals({Sum("Debit"), Sum("Credit")});
    ShowReport(s, d, rs);
    const QString path = QString::fromStdString((dir / "crowded.pdf").string());
    ASSERT_TRUE(Viewer().ExportPdf(path));
    const std::vector<Word> words = PdfWords(path);
    auto find = [&](const QString& text) -> const Word* {
        for (const Word& w : words)
            if (w.text == text) return &w;
        return nullptr;
    };
    for (const char* whole :
         {"01/12/2011", "09/02/2011", "6,687.00", "-244,833,000.50", "6,699.00", "-244,832,997.50"})
        EXPECT_TRUE(find(whole)) << whole;
    const Word* debit = find("6,687.00");
    const Word* credit = find("-244,833,000.50");
    const Word* date = find("01/12/2011");
    ASSERT_TRUE(debit && credit && date);
    EXPECT_LT(debit->xMax, credit->xMin);
    for (const Word& w : words)
        if (std::abs(w.yMin - debit->yMin) < 1 && &w != debit && &w != credit) {
            EXPECT_LT(w.xMax, debit->xMin) << w.text.toStdString();
            if (&w != date) {
                EXPECT_GT(w.xMin, date->xMax) << w.text.toStdString();
            }
        }
}

TEST_F(ShowReportTest, NoReportWindowIsAnError) {
    s.reports = nullptr;
    EXPECT_THROW(ShowReport(s, report::Reports().New("BarCodeReport"), kItemQuery),
                 std::logic_error);
}

// The report window as a child of the program's main window, which puts it
// in its window area.
class MdiReportTest : public ShowReportTest {
  protected:
    void SetUp() override {
        ShowReportTest::SetUp();
        s.prompt = &prompt;
        main = std::make_unique<core::frmMain>(s, registry);
        main->resize(1000, 760);
        main->show();
        area = main->mdiArea();
    }
    void TearDown() override {
        // nothing reached the operator through the program's prompt (an
        // error out of a handler among it) that the test did not look for
        for (const ui::Shown& shown : prompt.shown) ADD_FAILURE() << shown.text;
        main.reset();
        s.reports.reset();
        reports = nullptr;
        ShowReportTest::TearDown();
    }
    QWidget* Active() const {
        return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr;
    }
    // what the program puts in place as it starts, over the scripted prompt
    fixtures::ScriptedPrompt prompt;
    core::ProgramOnScreen onScreen{prompt};
    fixtures::EndProgramRecorder ending;
    core::WindowRegistry registry;
    std::unique_ptr<core::frmMain> main;
    QMdiArea* area = nullptr;
};

// A report whose query fails is said in the same words through the
// program's prompt whether the query fails at once or once its read went on
// in the background (a long report, a busy machine), and no report window
// is left: never the database's bare words in a box of the report window's
// own, which also waited there outside the program's prompt.
TEST_F(MdiReportTest, AQueryThatFailsIsSaidAlikeAtOnceAndInTheBackground) {
    QStringList boxes;  // boxes of the report window's own: read and closed
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->close();
        }
    });
    answer.start(5);
    core::ReportRun run;
    run.what = "The bill sheet";
    run.design = "TestBillList";
    run.query = "SELECT BillNo, Item, Amount FROM NoSuchBills";
    std::string atOnce;
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        std::optional<report::RowsRead::ShortRead> late;
        if (background) late.emplace(0, 0);
        core::RunReport(s, run);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0; }))
            << boxes.join("\n").toStdString();
        EXPECT_EQ(prompt.Count(), 1);
        const std::string said = prompt.Last().text;
        prompt.Clear();
        EXPECT_EQ(said.rfind("The bill sheet cannot be shown: its query failed (", 0), 0u) << said;
        EXPECT_NE(said.find("NoSuchBills"), std::string::npos) << said;
        if (background)
            EXPECT_EQ(said, atOnce);
        else
            atOnce = said;
        EXPECT_TRUE(fixtures::NoReportWindowLeft(*reports));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(MdiReportTest, ReportWindowComesToTheFrontOfTheChildren) {
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    frmPrint* w = reports->OpenViewer();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(area->subWindowList().front()->isMaximized());
    EXPECT_EQ(Active(), w);

    // Another child opened over it.
    auto* other = new QWidget;
    other->setWindowTitle("Other");
    area->addSubWindow(other)->show();
    area->setActiveSubWindow(area->subWindowList().back());
    ASSERT_EQ(Active(), other);

    // A site that does not bring the window forward leaves the other in front.
    ShowOptions quiet;
    quiet.bringToFront = false;
    ShowReport(s, reports->New("TestBillList"), kBillQuery, {}, quiet);
    EXPECT_EQ(Active(), other);
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Bill 1"));

    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    EXPECT_EQ(Active(), w);
    EXPECT_EQ(area->subWindowList().size(), 2);  // still one report window

    // Its viewer fills it however the child is sized.
    QMdiSubWindow* sub = area->subWindowList().front();
    sub->showNormal();
    // un-maximised, a size that shows a page, inside the area
    EXPECT_GE(sub->width(), 600) << sub->width();
    EXPECT_GE(sub->height(), 450) << sub->height();
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()));
    sub->resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CRV->geometry(), w->rect());
    EXPECT_EQ(w->CRV->geometry().size(), w->size());

    // Closed by the operator, it opens anew with the next report.
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reports->OpenViewer(), nullptr);
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    ASSERT_NE(reports->OpenViewer(), nullptr);
    EXPECT_EQ(Active(), reports->OpenViewer());
}

namespace {

// The toolbar's page counter as the operator reads it.
QString CounterShown(report::ReportViewer& v) {
    for (QLabel* l : v.findChildren<QLabel*>())
        if (l->text().contains('/')) return l->text().trimmed();
    return "<no counter>";
}

TEST_F(ShowReportTest, ThePageCounterFollowsTheButtons) {
    AddItems(300);
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    ReportViewer& v = ShownViewer();
    const int pages = v.PageCount();
    ASSERT_GE(pages, 3);
    const QString of = QStringLiteral(" / %1").arg(pages);
    EXPECT_EQ(CounterShown(v), "1" + of);
    struct Step {
        void (ReportViewer::*button)();
        int page;
    };
    for (const Step& step :
         {Step{&ReportViewer::NextPage, 2}, Step{&ReportViewer::NextPage, 3},
          Step{&ReportViewer::PreviousPage, 2}, Step{&ReportViewer::LastPage, pages},
          Step{&ReportViewer::NextPage, pages}, Step{&ReportViewer::FirstPage, 1},
          Step{&ReportViewer::PreviousPage, 1}}) {
        (v.*step.button)();
        EXPECT_EQ(v.CurrentPage(), step.page);
        EXPECT_EQ(CounterShown(v), QString::number(step.page) + of);
    }
}

// The page at the top of the view, as the operator sees it: the sheet under
// a point just inside the view's top edge.
int PageAtTop(report::ReportViewer& v) {
    report::PageView* view = v.Preview();
    const QPointF probe = view->mapToScene(QPoint(view->viewport()->width() / 2, 24));
    for (int n = 1; n <= view->PageCount(); ++n)
        if (view->SheetRect(n).contains(probe)) return n;
    return 0;
}

// A zoom keeps the page shown: at page 5 a zoom to 200% showed page 3 and
// one to 50% page 9, while the counter still said 5 and Next went to 6.
TEST_F(ShowReportTest, AZoomKeepsThePageShown) {
    AddItems(700);
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    frmPrint* window = reports->OpenViewer();
    window->resize(900, 700);
    QCoreApplication::processEvents();
    ReportViewer& v = ShownViewer();
    ASSERT_GE(v.PageCount(), 9);
    for (const int zoom : {200, 50, 125, 0, 75}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        v.FirstPage();
        for (int i = 0; i < 4; ++i) v.NextPage();
        ASSERT_EQ(PageAtTop(v), 5);
        v.SetZoom(zoom);
        QCoreApplication::processEvents();
        EXPECT_EQ(PageAtTop(v), 5);
        EXPECT_EQ(v.CurrentPage(), 5);
        EXPECT_EQ(CounterShown(v), QStringLiteral("5 / %1").arg(v.PageCount()));
        v.NextPage();
        EXPECT_EQ(PageAtTop(v), 6);
        EXPECT_EQ(v.CurrentPage(), 6);
        v.SetZoom(100);
    }
}

// A text search goes from the place it last found its text onwards, shows
// the page that holds it, and starts from the top again past the end.
TEST_F(ShowReportTest, ASearchFindsTheTextAndShowsItsPage) {
    AddItems(300);
    ShowReport(s, reports->New("TestItemList"), kItemQuery);  // "Line 1", "Line 10", ...
    ReportViewer& v = ShownViewer();
    ASSERT_GE(v.PageCount(), 3);
    auto found = [&v] { return v.FoundLine().section('\t', 0, 0).trimmed().toStdString(); };
    EXPECT_TRUE(v.SearchText("line 1"));  // case ignored
    EXPECT_EQ(found(), "Line 1");
    EXPECT_EQ(v.CurrentPage(), 1);
    EXPECT_TRUE(v.SearchText("Line 1"));
    EXPECT_EQ(found(), "Line 10");
    // "Line 99" sorts last: its page is shown
    EXPECT_TRUE(v.SearchText("Line 99"));
    EXPECT_EQ(found(), "Line 99");
    EXPECT_GT(v.FoundPage(), 2);
    EXPECT_EQ(v.CurrentPage(), v.FoundPage());
    // nothing after it holds "Line 1": from the top again
    EXPECT_TRUE(v.SearchText("Line 1"));
    EXPECT_EQ(found(), "Line 1");
    EXPECT_EQ(v.CurrentPage(), 1);
    EXPECT_FALSE(v.SearchText("Line 301"));
    EXPECT_TRUE(v.FoundLine().isEmpty());
    EXPECT_FALSE(v.SearchText(""));
    // a new report starts the search afresh
    EXPECT_TRUE(v.SearchText("Line 150"));
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    fixtures::ShownLinesOf(v);
    EXPECT_TRUE(v.FoundLine().isEmpty());
    EXPECT_TRUE(v.SearchText("Line 1"));
    EXPECT_EQ(found(), "Line 1");
}

TEST(ReportViewerAlone, WithoutPagesTheCounterShowsNoPage) {
    ReportViewer v;
    EXPECT_EQ(CounterShown(v), "0 / 0");
    v.NextPage();
    EXPECT_EQ(CounterShown(v), "0 / 0");
}

// Where the export dialog opens: the last export's folder, else Documents
// where the home folder has one, else the home folder (a Documents folder
// that does not exist would leave the dialog in the program's working
// folder); a folder set for the viewer comes first.
TEST(ReportViewerAlone, ExportStartsWhereTheLastExportWentElseDocumentsElseHome) {
    fixtures::TempFolder home("export_home");
    const QString homePath = QString::fromStdString(home.Path().string());
    struct Variable {
        const char* name;
        QByteArray before;
        bool was;
        Variable(const char* n, const QString& value)
            : name(n), before(qgetenv(n)), was(qEnvironmentVariableIsSet(n)) {
            qputenv(name, value.toLocal8Bit());
        }
        ~Variable() {
            if (was)
                qputenv(name, before);
            else
                qunsetenv(name);
        }
    } homeVar("HOME", homePath), configVar("XDG_CONFIG_HOME", homePath + "/.config");
    const QString remembered = ReportViewer::LastExportFolder();
    ReportViewer::RememberExportFolder({});

    ReportViewer v;
    EXPECT_EQ(v.ExportFolder(), QDir::homePath());
    EXPECT_EQ(QDir(v.ExportFolder()).canonicalPath(), QDir(homePath).canonicalPath());
    ASSERT_TRUE(QDir(homePath).mkdir("Documents"));
    EXPECT_EQ(QDir(v.ExportFolder()).canonicalPath(),
              QDir(homePath + "/Documents").canonicalPath());
    ASSERT_TRUE(QDir(homePath).mkdir("lists"));
    ReportViewer::RememberExportFolder(homePath + "/lists");
    EXPECT_EQ(v.ExportFolder(), homePath + "/lists");
    EXPECT_EQ(ReportViewer().ExportFolder(), homePath + "/lists");  // any report window
    // a remembered folder taken away since: Documents again
    ASSERT_TRUE(QDir(homePath + "/lists").removeRecursively());
    EXPECT_EQ(QDir(v.ExportFolder()).canonicalPath(),
              QDir(homePath + "/Documents").canonicalPath());
    v.SetExportFolder("/srv/reports");
    EXPECT_EQ(v.ExportFolder(), "/srv/reports");
    ReportViewer::RememberExportFolder(remembered);
}

}  // namespace

namespace {

// Item lines "Line 1" .. "Line n" in memory: a report long enough to be set
// off the window's thread and counted in several slices.
sql::Recordset ManyItems(int n) {
    sql::Recordset rs({"Item", "Price"});
    for (int i = 1; i <= n; ++i) rs.AddRow({"Line " + std::to_string(i), 123456789.0 + i});
    return rs;
}

}  // namespace

// A long report is laid out off the window's thread and counted in slices:
// the first page shows while the pages are counted ("1 / ..."), and the
// pages in the end are the pages the report has when it is set at once.
TEST_F(ShowReportTest, ALongReportShowsItsFirstPageWhileItsPagesAreCounted) {
    const sql::Recordset rows = ManyItems(60000);
    ReportViewer& v = *reports->Viewer()->CRV;
    v.SetBackgroundFrom(1000);
    QSignalSpy shown(&v, &ReportViewer::Shown);
    int firstShown = 0;
    QString counterWhileCounting;
    long long laidOutOf = 0;
    QObject::connect(&v, &ReportViewer::Progress,
                     [&](const QString& what, long long, long long total) {
                         if (what == "Laying out rows") laidOutOf = total;
                         if (what == "Setting pages" && firstShown == 0) {
                             firstShown = v.PageCount();
                             counterWhileCounting = CounterShown(v);
                         }
                     });
    ShowReport(s, reports->New("TestItemList"), rows);
    EXPECT_FALSE(v.Counted());  // the call returned before the report was laid out
    ASSERT_TRUE(shown.wait(120000));
    EXPECT_EQ(laidOutOf, 60000);
    EXPECT_GE(firstShown, 1);
    EXPECT_EQ(counterWhileCounting, QStringLiteral("1 / \u2026"));
    ASSERT_TRUE(v.Counted());

    ReportViewer atOnce;
    atOnce.SetBackgroundFrom(1000000);
    ShowRequest request;
    request.design = reports->New("TestItemList");
    request.rows = rows;
    request.viewer = &atOnce;
    Show(s, std::move(request));
    ASSERT_TRUE(atOnce.Counted());
    EXPECT_EQ(v.PageCount(), atOnce.PageCount());
    EXPECT_GT(firstShown, 0);
    EXPECT_LT(firstShown, v.PageCount());
    EXPECT_EQ(CounterShown(v), QStringLiteral("1 / %1").arg(v.PageCount()));
    v.LastPage();
    EXPECT_EQ(v.CurrentPage(), v.PageCount());
    EXPECT_TRUE(v.SearchText("Line 59999"));
    EXPECT_EQ(v.FoundPage(), atOnce.PageCount());
}

// Cancel while the rows are laid out or the pages counted: no report window
// is left, nothing half-made was shown, and the next report shows.
TEST_F(ShowReportTest, CancelWhileAReportIsReadOrCountedLeavesNoViewer) {
    const sql::Recordset rows = ManyItems(60000);
    for (const QString phase : {"Laying out rows", "Setting pages"}) {
        SCOPED_TRACE(phase.toStdString());
        QPointer<frmPrint> window = reports->Viewer();
        ReportViewer& v = *window->CRV;
        v.SetBackgroundFrom(1000);
        bool cancelled = false;
        int pagesWhenCancelled = -1;
        QObject::connect(&v, &ReportViewer::Cancelled, [&] {
            cancelled = true;
            pagesWhenCancelled = v.PageCount();
        });
        QObject::connect(&v, &ReportViewer::Progress, &v, [&](const QString& what) {
            if (what == phase) v.Cancel();
        });
        ShowReport(s, reports->New("TestItemList"), rows);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return cancelled; }, 120000));
        EXPECT_EQ(pagesWhenCancelled, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(reports->OpenViewer(), nullptr);
    }
    // the program goes on: the next report shows in a new window
    ShowReport(s, reports->New("TestBillList"), kBillQuery, {{"Title", "Bill List"}});
    ASSERT_NE(reports->OpenViewer(), nullptr);
    EXPECT_TRUE(HasLine(fixtures::ShownLinesOf(Viewer()), "Grand Total |  | 1,520.25"));
}

// The report window shows a bill list; a second report is run in the same
// window and its read is held at the gate: from the moment the run starts
// the window shows none of the bill list, only the bar over an empty
// sheet, and once the rows are in the new report shows.
TEST_F(ShowReportTest, ARunInAReusedWindowClearsTheLastReportAtOnce) {
    ShowReport(s, reports->New("TestBillList"), kBillQuery, {{"Title", "Bill List"}});
    frmPrint* window = reports->OpenViewer();
    ASSERT_NE(window, nullptr);
    ReportViewer& v = Viewer();
    ASSERT_TRUE(HasLine(fixtures::ShownLinesOf(v), "Grand Total |  | 1,520.25"));
    ASSERT_GE(v.PageCount(), 1);

    auto gate = std::make_shared<fixtures::WorkerGate>();
    std::shared_ptr<sql::Connection> reader =
        std::make_shared<fixtures::GatedWorker>(s.MainConnection->NewReader(), gate);
    std::shared_ptr<RowsRead> read = RowsRead::Start(
        reader,
        [](sql::Connection& c, std::atomic<long long>* n, const std::atomic<bool>* stop,
           const RowsRead::Watch& watch) {
            const std::unique_ptr<sql::RowStream> rows = watch(c.Stream(kItemQuery));
            return sql::Recordset::Packed(*rows, {}, n, stop);
        },
        0, 0);
    struct OpenAtEnd {
        std::shared_ptr<fixtures::WorkerGate> gate;
        ~OpenAtEnd() { gate->Open(); }
    } openAtEnd{gate};
    ShowRequest request;
    request.design = reports->New("TestItemList");
    request.read = read;
    Show(s, std::move(request));
    ASSERT_EQ(reports->OpenViewer(), window);  // the same window, reused
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Waiting() == 1; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(v.CurrentState(), ReportViewer::State::Reading);
    EXPECT_EQ(v.PageCount(), 0);
    EXPECT_TRUE(v.PageLines(1).isEmpty()) << v.PageLines(1).join("\n").toStdString();
    EXPECT_TRUE(v.ShownLines().empty()) << ::testing::PrintToString(v.ShownLines());
    EXPECT_EQ(v.PageCounterText().trimmed().toStdString(), "0 / 0");
    EXPECT_EQ(window->CRV->findChild<QProgressBar*>()->format().toStdString(), "Reading rows");

    QSignalSpy shown(&v, &ReportViewer::Shown);
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return shown.count() == 1; }, 60000));
    EXPECT_TRUE(HasLine(v.ShownLines(), "Plum cake | 4.75"));
    EXPECT_FALSE(AnyLineContains(v.ShownLines(), "Basmati"));
}

namespace {

// Stops a run at the places a test marks, one after another, until the test
// lets it past each.
struct Holds {
    std::mutex lock;
    std::condition_variable changed;
    int reached = 0;
    int passed = 0;
    void Hold() {
        std::unique_lock<std::mutex> hold(lock);
        const int here = ++reached;
        changed.notify_all();
        changed.wait(hold, [&] { return passed >= here; });
    }
    int Reached() {
        std::lock_guard<std::mutex> hold(lock);
        return reached;
    }
    void Pass(int upTo) {
        {
            std::lock_guard<std::mutex> hold(lock);
            passed = std::max(passed, upTo);
        }
        changed.notify_all();
    }
};

// Rows that stop at their `at`-th row until the test lets them past.
class HeldRows : public sql::RowStream {
  public:
    HeldRows(std::unique_ptr<sql::RowStream> rows, long long at, Holds& holds)
        : rows_(std::move(rows)), at_(at), holds_(holds) {}
    int FieldCount() const override { return rows_->FieldCount(); }
    const std::string& FieldName(int index) const override { return rows_->FieldName(index); }
    bool Next() override {
        if (++n_ == at_) holds_.Hold();
        return rows_->Next();
    }
    const sql::Value& Field(int index) const override { return rows_->Field(index); }
    long long RecordsAffected() const override { return rows_->RecordsAffected(); }

  private:
    std::unique_ptr<sql::RowStream> rows_;
    long long at_;
    long long n_ = 0;
    Holds& holds_;
};

// A connection whose queries stop before they start and again at their
// 1,500th row.
class HoldingConnection : public sql::ForwardingConnection {
  public:
    HoldingConnection(std::unique_ptr<sql::Connection> inner, Holds& holds)
        : ForwardingConnection(std::move(inner)), holds_(holds) {}
    HoldingConnection(sql::Connection& inner, Holds& holds)
        : ForwardingConnection(inner), holds_(holds) {}
    std::unique_ptr<sql::RowStream> Stream(std::string_view text) override {
        holds_.Hold();
        return std::make_unique<HeldRows>(ForwardingConnection::Stream(text), 1500, holds_);
    }

  private:
    Holds& holds_;
};

const std::string kThreeThousandLines =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
    "SELECT 'Line ' || x AS Item, x AS Price FROM n";

}  // namespace

// The bar over a run, looked at on each of its words: every pass has words
// of its own, shown in one stretch, and the count under them only goes up.
// The run is held before its query starts, part way through its rows and
// once all its rows are in, and the bar is looked at there: a read whose
// rows are then laid out, and a work table filled (its rows counted) and
// then read.
TEST_F(ShowReportTest, EachPassHasItsOwnWordsAndItsCountOnlyGoesUp) {
    struct Case {
        const char* what;
        bool fill;
    };
    for (const Case& c :
         {Case{"rows read, then laid out", false}, Case{"a work table filled, then read", true}}) {
        SCOPED_TRACE(c.what);
        Holds holds;
        HoldWork allIn([&holds](HoldWork::Work work, const std::atomic<bool>&) {
            if (work == HoldWork::Work::Read) holds.Hold();
        });
        ReportViewer viewer;
        viewer.SetBackgroundFrom(1000);
        viewer.SetCountSlices(20, 20);
        viewer.resize(900, 600);
        viewer.show();
        std::shared_ptr<RowsRead> read;
        // a failed check lets the run go before the read and the viewer end
        struct PassAtEnd {
            Holds& holds;
            ~PassAtEnd() { holds.Pass(1000); }
        } passAtEnd{holds};
        std::vector<QString> passes;
        std::vector<std::string> wrong;
        long long last = -1;
        QObject::connect(&viewer, &ReportViewer::Progress, &viewer,
                         [&](const QString& what, long long done, long long) {
                             if (passes.empty() || passes.back() != what) {
                                 if (std::find(passes.begin(), passes.end(), what) != passes.end())
                                     wrong.push_back(what.toStdString() + " again");
                                 passes.push_back(what);
                                 last = -1;
                             }
                             if (done < last)
                                 wrong.push_back(what.toStdString() + ": " + std::to_string(last) +
                                                 " then " + std::to_string(done));
                             last = std::max(last, done);
                         });
        QSignalSpy told(&viewer, &ReportViewer::Progress);
        QSignalSpy shown(&viewer, &ReportViewer::Shown);
        if (c.fill) {
            read = StartFillingRows(
                *s.MainConnection,
                [&holds](sql::Connection& on, const sql::RunWatch& watch) {
                    // the work: 5,000 rows of it, counted
                    watch.Count(5000);
                    HoldingConnection held(on, holds);
                    return watch.Read(held, kThreeThousandLines);
                },
                *reports->New("TestItemList"));
        } else {
            read = RowsRead::Start(
                std::make_shared<HoldingConnection>(s.MainConnection->NewReader(), holds),
                [](sql::Connection& on, std::atomic<long long>* n, const std::atomic<bool>* stop,
                   const RowsRead::Watch& watch) {
                    const std::unique_ptr<sql::RowStream> rows =
                        watch(on.Stream(kThreeThousandLines));
                    return sql::Recordset::Packed(*rows, {}, n, stop);
                },
                0, 0);
        }
        ASSERT_NE(read, nullptr);
        auto design = reports->New("TestItemList");
        viewer.ViewRead(design, read, [design](const std::shared_ptr<const sql::Recordset>& rows) {
            design->SetDataSource(rows);
            return true;
        });
        // the bar looked at at each hold, then the run let past it
        for (int hold = 1; hold <= 3; ++hold) {
            ASSERT_TRUE(fixtures::WaitUntil([&] { return holds.Reached() == hold; }, 60000));
            const int before = told.count();
            ASSERT_TRUE(fixtures::WaitUntil([&] { return told.count() > before; }, 60000));
            holds.Pass(hold);
        }
        ASSERT_TRUE(fixtures::WaitUntil([&] { return shown.count() == 1; }, 60000));
        EXPECT_EQ(::testing::PrintToString(wrong), "{}");
        // each pass in its place; the fit may end between two looks
        const std::string said = QStringList(passes.begin(), passes.end()).join(", ").toStdString();
        EXPECT_EQ(said.rfind("Reading rows, Laying out rows, ", 0), 0u) << said;
        EXPECT_TRUE(QString::fromStdString(said).endsWith(", Setting pages")) << said;
        const std::vector<QString> order = {"Reading rows", "Laying out rows",
                                            "Fitting the columns", "Setting pages"};
        size_t at = 0;
        for (const QString& p : passes) {
            while (at < order.size() && order[at] != p) ++at;
            EXPECT_LT(at, order.size()) << p.toStdString() << " out of its place";
        }
        EXPECT_GT(viewer.ShownLines().size(), 3000u);
        EXPECT_TRUE(AnyLineContains(viewer.ShownLines(), "Line 3000"));
    }
}

// A PDF export cancelled part way leaves no file (nor a part of one), and a
// file written before stays as it was; the report stays shown.
TEST_F(ShowReportTest, ACancelledExportLeavesNoFile) {
    AddItems(700);
    ShowReport(s, reports->New("TestItemList"), kItemQuery);
    ReportViewer& v = ShownViewer();
    ASSERT_GE(v.PageCount(), 9);
    const QString path = QString::fromStdString((dir / "items.pdf").string());
    const QString before = QString::fromStdString((dir / "before.pdf").string());
    QFile old(before);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier export");
    old.close();
    int printed = 0;
    auto cancelAtPage3 =
        QObject::connect(&v, &ReportViewer::Progress, &v, [&](const QString& what, long long done) {
            if (what != "Printing pages") return;
            printed = static_cast<int>(done);
            if (done == 3) v.Cancel();
        });
    for (const QString& target : {path, before}) {
        printed = 0;
        EXPECT_FALSE(v.ExportPdf(target));
        EXPECT_EQ(printed, 3);
    }
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an earlier export"));
    old.close();
    EXPECT_EQ(QDir(QString::fromStdString(dir.string()))
                  .entryList({"*.pdf*"}, QDir::Files | QDir::Hidden),
              QStringList({"before.pdf"}));
    EXPECT_GE(v.PageCount(), 9);

    // not cancelled: the whole file
    QObject::disconnect(cancelAtPage3);
    ASSERT_TRUE(v.ExportPdf(path));
    QProcess p;
    p.start("pdfinfo", {path});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(p.readAllStandardOutput())
            .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(v.PageCount()))));
}
