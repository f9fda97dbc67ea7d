// Rendering a 10,000-row report with two group levels and totals, against the
// query that feeds it: each stage and the query timed in alternating rounds,
// the median ratio (stage / query) and its spread printed as rows of the
// shared table; nothing is asserted.

#include <unistd.h>

#include <QApplication>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchRounds.h"
#include "core/report/Design.h"
#include "core/report/Render.h"
#include "core/report/ReportViewer.h"
#include "core/sql/sqlite/SqliteConnection.h"

int main(int argc, char** argv) {
    // When QT_QPA_PLATFORM is unset it is forced to offscreen, so the QApplication (and the viewer
    // widget below) can start without a display; a platform already chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The row count may be given for scaling runs: bench_report_render 2500
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    // The process id in the name keeps two runs at once from sharing one database file; the whole
    // directory is removed before exit.
    auto dir =
        std::filesystem::temp_directory_path() / ("bo_bench_report_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    sql::ConnectionProperties p;
    p.InitialCatalog = "Bench";
    sql::SqliteConnection c(p, (dir / "Bench.sqlite").string(), true);
    c.Open();
    c.Execute(
        "CREATE TABLE SaleLines (Department varchar(50), BillDate datetime, Item varchar(50), Qty "
        "int, "
        "Amount float)");
    {
        // All inserted rows go into one transaction, committed once after the loop.
        sql::Transaction t(c);
        // Each row is derived from i: i=3 gives "Department 3", day 4 of December, "Item 1257"
        // (23757 % 2500), Qty 4 and Amount round(111 / 7.0 * 100) / 100 = 15.86, so twelve
        // departments share the 28 days.
        for (int i = 0; i < count; ++i) {
            char day[32];
            std::snprintf(day, sizeof day, "2026-12-%02d 00:00:00", 1 + i % 28);
            c.Execute(
                "INSERT INTO SaleLines (Department, BillDate, Item, Qty, Amount) VALUES (?, ?, ?, "
                "?, ?)",
                {sql::Value("Department " + std::to_string(i % 12)), sql::Value::Date(day),
                 sql::Value("Item " + std::to_string(i * 7919 % 2500)), sql::Value(1 + i % 5),
                 sql::Value(std::round((i * 37 % 1000) / 7.0 * 100) / 100)});
        }
        t.Commit();
    }

    const char* query =
        "SELECT Department, BillDate, Item, Qty, Amount FROM SaleLines ORDER BY Department, "
        "BillDate, Item";
    // This recordset is the report's data source, read once; runQuery executes the same text again
    // each round as the comparison side and drops its result.
    sql::Recordset rows = c.Execute(query);
    auto runQuery = [&] { sql::Recordset again = c.Execute(query); };
    // The day group sums Amount per day and takes its date pattern before GroupBy receives it.
    report::Group byDay = report::By("BillDate", "  ", {report::Sum("Amount")}, "Day");
    byDay.datePattern = "dddd d mmmm yyyy";
    report::Design d("BenchSales");
    d.Text("Title", report::Place::ReportHeader, "Sale Report", report::Style::Title)
        .Text("DateRange", report::Place::PageHeader, "From: 1 December 2026 To: 28 December 2026")
        .Columns({report::Day("BillDate", "Date", "dd/mm/yyyy"), report::Txt("Item", "Item", 24),
                  report::Num("Qty", "Qty", 6, 0, false), report::Num("Amount", "Amount", 12)})
        .GroupBy(
            report::By("Department", "", {report::Sum("Amount"), report::Count("Lines", "Lines")}))
        .GroupBy(byDay)
        .Totals({report::Sum("Qty"), report::Sum("Amount")});
    d.SetDataSource(rows);

    // The stages write these figures, and PrintFigure reports them at the end; pages ends holding
    // the viewer's count, since that stage runs last.
    size_t lines = 0, htmlSize = 0;
    int pages = 0;
    const std::string versus = "the query that feeds it";
    bench::PrintHeader();
    // Each stage is paired with runQuery over the given rounds, and the report's row count is
    // printed with it.
    auto row = [&](const char* what, int rounds, const std::function<void()>& stage) {
        bench::PrintRow("report_render", what, rows.RecordCount(), versus,
                        bench::Pair(bench::Rounds(rounds), stage, runQuery));
    };
    row("layout + text lines", 7, [&] { lines = report::TextLines(report::Lay(d)).size(); });
    row("layout + HTML", 7, [&] { htmlSize = report::RenderHtml(d).size(); });
    // A new QTextDocument each round makes every round parse the whole HTML again.
    row("HTML into a QTextDocument", 5, [&] {
        QTextDocument doc;
        doc.setHtml(QString::fromStdString(report::RenderHtml(d)));
    });
    row("... and paginated for A4", 3, [&] {
        QTextDocument doc;
        doc.setHtml(QString::fromStdString(report::RenderHtml(d)));
        doc.setPageSize(QSizeF(794, 1123));  // A4 at 96 dpi
        // pageCount lays the document out at the page size just set, so this stage includes the
        // pagination.
        pages = doc.pageCount();
    });
    // What the operator waits for: the viewer lays the report out and
    // previews every page.
    auto shared = std::make_shared<report::Design>(d);
    // The design is copied into a shared pointer once, before the rounds, so that copy is not part
    // of the viewer's time.
    row("the viewer: laid out and previewed", 3, [&] {
        report::ReportViewer viewer;
        viewer.resize(900, 700);
        viewer.SetReportSource(shared);
        viewer.ViewReport();
        pages = viewer.PageCount();
    });
    bench::PrintFigure("report_render", "report size", rows.RecordCount(),
                       std::to_string(lines) + " printed lines, " + std::to_string(htmlSize) +
                           " bytes of HTML, " + std::to_string(pages) + " pages in the viewer");

    c.Close();
    std::filesystem::remove_all(dir);
    return 0;
}
