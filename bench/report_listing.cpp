// The bill listing as the goods-received window prints it (F12, print type
// "1 All Bill Report") over the office file of bench_month_listings (one
// year of 2,000,000 bill lines), for one month (March) and for the whole
// year ("All Date"), shown in the report viewer, against the sqlite3 shell
// running the same query (the layer's translation of it, with the layer's
// runtime loaded for its functions and collations) on the same file:
//   - time to the first page on screen (the query run through the layer,
//     the report laid out, its first page counted and painted) against the
//     shell's time to its first output row (-list);
//   - time to the full page count against the shell's -list time over every
//     row;
//   - the memory the report adds to the program (its peak less what it held
//     before) against the shell's peak with -column (which keeps every row)
//     and with -list (which keeps none);
//   - the program's memory after the viewer closes, less what it held before.
// Beside the bill listing, over the same file and year (2024), the reports
// that read their rows through the report window as well: the day-closing
// window's "Day Wise Sale Cross Report", the purchase report window's
// "Day Wise Cross Report" (report 2) and "Daily Grn List" (report 1, every
// department). Each of these runs twice: as the program shows it now (the
// rows read off the window's thread, packed) and as it did before (the rows
// read whole, as plain values, on the window's thread, then shown), and
// each run says how long the window's thread went without handling an
// event (a 10 ms timer on it: the longest gap between two of its ticks).
// Program and shell run in alternating rounds; each ratio is given as its
// median with the smallest and largest round. BENCH_ROUNDS sets the rounds
// (default 3), BENCH_LISTING_ONLY=month, year, salecross, grncross or
// grnlist one of them; BENCH_OFFICE_FILE another shop file whose year
// starts on BENCH_YEAR_FROM.
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "bench/ShopCache.h"
#include "core/ShowReport.h"
#include "core/report/PageView.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "items/ItemReports.h"
#include "reports/ReportDesigns.h"
#include "rules/BillReports.h"
#include "rules/DailySaleReports.h"
#include "rules/PurchaseReports.h"

namespace fs = std::filesystem;

namespace {

// The process's resident memory now and at its peak since ResetPeak, in KiB.
long long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size());
    return 0;
}
long long RssKiB() {
    return StatusKiB("VmRSS");
}
long long PeakKiB() {
    return StatusKiB("VmHWM");
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Side {
    double first = 0;     // seconds to the first page / output row
    double all = 0;       // seconds to the full count / last row
    long long added = 0;  // KiB: peak less before (the program), peak (the shell)
    long long after = 0;  // KiB: after the viewer closed, less before
    int pages = 0;
    long long rows = 0;
    long long rowBytes = 0;  // the bytes the report's rows take (Recordset::RowBytes)
    double gap = 0;          // ms: the longest the window's thread went without an event
};

// The shell run as a child: the time to the first byte it writes and to its
// end, and its peak memory. The peak is taken by /usr/bin/time, whose own
// child the shell is: a child forked from this program would count the
// program's pages it started with (the program holds a report by then).
Side RunShell(std::vector<std::string> args) {
    const std::string peakFile =
        (fs::temp_directory_path() / ("bench_listing_peak_" + std::to_string(getpid()))).string();
    args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
    int out[2];
    if (pipe(out) != 0) return {};
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    Side s;
    std::vector<char> buf(1 << 16);
    bool first = true;
    for (ssize_t n; (n = read(out[0], buf.data(), buf.size())) > 0;) {
        if (first)
            s.first = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        first = false;
        for (ssize_t i = 0; i < n; ++i) s.rows += buf[i] == '\n';
    }
    close(out[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    s.all = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::ifstream peak(peakFile);  // its last word: a failing run says so first
    for (std::string word; peak >> word;)
        if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
            s.added = std::atoll(word.c_str());
    fs::remove(peakFile);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "the shell failed (%d)\n", status);
    return s;
}

// The program: the listing's query through the layer, the design fed its
// rows, shown in a viewer as the report window shows it, until every page
// is counted; then the viewer closed and the rows let go.
// onThread: as a report was shown before its rows were read off the
// window's thread: read whole (plain values) on it, then shown.
Side RunProgram(sql::Connection& db, report::Reports& reports, const core::ReportRun& run,
                bool onThread = false) {
    malloc_trim(0);
    const long long before = RssKiB();
    ResetPeak();
    Side s;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer beat;
    beat.start();
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        s.gap = std::max(s.gap, beat.nsecsElapsed() * 1e-6);
        beat.restart();
    });
    heartbeat.start(10);
    {
        auto design = run.shared ? reports.Shared(run.design) : reports.New(run.design);
        for (const auto& [name, text] : run.texts) design->SetText(name, text);
        for (const auto& name : run.hidden) design->Suppress(name);
        for (const auto& name : run.hiddenSections) design->SuppressSection(name);
        report::ReportViewer viewer;
        viewer.resize(1366, 700);
        viewer.show();
        QEventLoop loop;
        auto firstPage = [&] {
            if (s.first > 0 || viewer.PageCount() < 1) return;
            // the first page painted as the screen paints it
            QImage shot(viewer.Preview()->viewport()->size(), QImage::Format_RGB32);
            QPainter p(&shot);
            viewer.Preview()->viewport()->render(&p);
            s.first = clock.nsecsElapsed() * 1e-9;
        };
        QObject::connect(&viewer, &report::ReportViewer::Progress, &viewer, firstPage);
        QObject::connect(&viewer, &report::ReportViewer::Shown, &loop, [&] {
            firstPage();
            s.all = clock.nsecsElapsed() * 1e-9;
            loop.quit();
        });
        QObject::connect(&viewer, &report::ReportViewer::Cancelled, &loop, &QEventLoop::quit);
        // the rows read as the program reads a report's rows: off the
        // window's thread through a connection of their own, packed
        if (onThread) {
            auto rows = std::make_shared<const sql::Recordset>(db.Execute(run.query));
            design->SetDataSource(rows);
            s.rows = rows->RecordCount();
            s.rowBytes = static_cast<long long>(rows->RowBytes());
            viewer.SetReportSource(design);
            viewer.ViewReport();
        } else {
            std::shared_ptr<report::RowsRead> read =
                report::StartReadingRows(db, run.query, *design);
            auto feed = [&](const std::shared_ptr<const sql::Recordset>& rows) {
                design->SetDataSource(rows);
                s.rows = rows->RecordCount();
                s.rowBytes = static_cast<long long>(rows->RowBytes());
                return true;
            };
            viewer.ViewRead(design, std::move(read), feed);
        }
        if (!viewer.Counted()) loop.exec();
        // the shared design lets its rows go as the next report replaces them
        design->SetDataSource(std::shared_ptr<const sql::Recordset>());
        design.reset();
        s.pages = viewer.PageCount();
        s.added = PeakKiB() - before;
    }
    heartbeat.stop();
    // what the program gives back itself when the viewer closes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.after = RssKiB() - before;
    return s;
}

struct Ratios {
    std::vector<double> v;
    void Add(double a, double b) { v.push_back(b > 0 ? a / b : 0); }
    std::string Text() const {
        if (v.empty()) return "-";
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.2f (%.2f..%.2f)", bench::Median(v),
                      *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
        return buf;
    }
};

// The file the month listings bench reads (built by it when missing).
std::string OfficeFile(const std::string& self) {
    const std::vector<std::string> paths = bench::ShopScalePaths(self);
    if (paths.empty()) return {};
    const fs::path dir = fs::path(paths[0]).parent_path();
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const std::string end = "-1y.sqlite";  // not its -wal or -shm file, nor a .new one
        if (name.rfind("monthlistings-", 0) == 0 && name.size() > end.size() &&
            name.compare(name.size() - end.size(), end.size(), end) == 0)
            return e.path().string();
    }
    std::fprintf(stderr, "run bench_month_listings once first: it builds the office file\n");
    return {};
}

// The text SQLite runs for the layer: its translation of the query.
std::string Translated(sql::SqliteConnection& db, const std::string& query) {
    std::string translated;
    sqlite3_trace_v2(
        db.Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* into, void* st, void*) {
            if (const char* t = sqlite3_sql(static_cast<sqlite3_stmt*>(st)))
                *static_cast<std::string*>(into) = t;
            return 0;
        },
        &translated);
    sql::Recordset rs = db.Execute(query);
    sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
    return translated;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // BENCH_OFFICE_FILE: another shop file (a copy of a shop's own, say),
    // its year starting on BENCH_YEAR_FROM (yyyy-mm-dd).
    const char* other = std::getenv("BENCH_OFFICE_FILE");
    const std::string file = other ? std::string(other) : OfficeFile(argv[0]);
    const char* yearFrom = std::getenv("BENCH_YEAR_FROM");
    const QDate from = yearFrom ? QDate::fromString(yearFrom, Qt::ISODate) : QDate(2024, 1, 1);
    const QDate to = from.addYears(1).addDays(-1);
    if (file.empty()) return 1;
    sql::ConnectionProperties props;
    props.InitialCatalog = "Shop";
    sql::SqliteConnection db(props, file);
    db.Open();
    report::Reports reports;
    items::DeclareItemDesigns(reports);
    reports::DeclarePurchaseDesigns(reports);
    const char* only = std::getenv("BENCH_LISTING_ONLY");
    const int rounds = bench::Rounds(3);

    bench::PrintHeader();
    // The reports, each with the run the window hands the report window.
    struct Case {
        std::string what;  // BENCH_LISTING_ONLY's word
        std::string name;  // as printed
        core::ReportRun run;
        bool onThread;  // read as before, on the window's thread
    };
    std::vector<Case> cases;
    for (const bool year : {false, true}) {
        rules::reports::BillReportBoxes b;
        b.from = from.addMonths(2);
        b.to = from.addMonths(3).addDays(-1);
        b.allDates = year;
        cases.push_back(
            {year ? "year" : "month",
             std::string("bill listing (1 All Bill Report), ") + (year ? "year" : "month"),
             rules::reports::BillListing(rules::reports::kAllBillReport, b).run, false});
    }
    {
        rules::day_closing::SaleReportBoxes b;
        b.from = from;
        b.to = to;
        const rules::day_closing::DayWiseSaleCross cross =
            rules::day_closing::PlanDayWiseSaleCross(b);
        core::ReportRun run;
        run.design = "CrossWeekReport";
        run.shared = true;
        run.query = cross.query;
        run.texts = {
            {"DateRange", cross.dateRange}, {"Title", cross.title}, {"Period", cross.monthHeading}};
        for (const bool before : {true, false})
            cases.push_back({"salecross",
                             std::string("Day Wise Sale Cross Report, year, ") +
                                 (before ? "before (on the window's thread)" : "now"),
                             run, before});
    }
    {
        rules::reports::PurchaseReportBoxes b;
        b.from = from;
        b.to = to;
        b.allSuppliers = true;
        b.allDepartments = true;
        rules::reports::PurchaseFilters f;
        const core::ReportRun cross = rules::reports::DayWiseCross(db, b, f).run;
        const core::ReportRun list = rules::reports::DailyGrnList(db, b, f).run;
        for (const bool before : {true, false}) {
            const std::string when = before ? "before (on the window's thread)" : "now";
            cases.push_back(
                {"grncross", "Day Wise Cross Report (purchases), year, " + when, cross, before});
            cases.push_back({"grnlist", "Daily Grn List, year, " + when, list, before});
        }
    }
    for (const Case& k : cases) {
        if (only && std::string(only).find(k.what) == std::string::npos) continue;
        const core::ReportRun& run = k.run;
        const std::string sql = Translated(db, run.query);
        const std::string load = ".load " + std::string(BACKOFFICE_SQLITE_EXTENSION);
        const std::vector<std::string> list = {"sqlite3", "-list", "-cmd", load, file, sql};
        const std::vector<std::string> column = {"sqlite3", "-column", "-cmd", load, file, sql};
        Ratios first, all, memory;
        std::vector<double> programFirst, programAll, shellFirst, shellAll;
        std::vector<double> added, after, shellList, shellColumn, gaps;
        Side last;
        for (int r = 0; r < rounds; ++r) {
            Side p, l, c;
            if (r % 2 == 0) {
                p = RunProgram(db, reports, run, k.onThread);
                l = RunShell(list);
                c = RunShell(column);
            } else {
                c = RunShell(column);
                l = RunShell(list);
                p = RunProgram(db, reports, run, k.onThread);
            }
            first.Add(p.first, l.first);
            all.Add(p.all, l.all);
            memory.Add(static_cast<double>(p.added), static_cast<double>(c.added));
            programFirst.push_back(p.first);
            programAll.push_back(p.all);
            shellFirst.push_back(l.first);
            shellAll.push_back(l.all);
            added.push_back(p.added / 1024.0);
            after.push_back(p.after / 1024.0);
            shellList.push_back(l.added / 1024.0);
            shellColumn.push_back(c.added / 1024.0);
            gaps.push_back(p.gap);
            last = p;
        }
        const std::string& name = k.name;
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "first page %.2f s, shell's first row %.3f s: ratio %s; shell -list all "
                      "rows %.2f s: ratio %s",
                      bench::Median(programFirst), bench::Median(shellFirst), first.Text().c_str(),
                      bench::Median(shellAll),
                      [&] {
                          Ratios r;
                          for (size_t i = 0; i < programFirst.size(); ++i)
                              r.Add(programFirst[i], shellAll[i]);
                          return r.Text();
                      }()
                          .c_str());
        bench::PrintFigure("report_listing", name, last.rows, buf);
        std::snprintf(buf, sizeof buf, "full count %.2f s (%d pages), shell -list %.2f s: ratio %s",
                      bench::Median(programAll), last.pages, bench::Median(shellAll),
                      all.Text().c_str());
        bench::PrintFigure("report_listing", name, last.rows, buf);
        std::snprintf(buf, sizeof buf,
                      "memory added %.0f MiB; shell -column %.0f MiB, -list %.0f MiB: ratio to "
                      "-column %s",
                      bench::Median(added), bench::Median(shellColumn), bench::Median(shellList),
                      memory.Text().c_str());
        bench::PrintFigure("report_listing", name, last.rows, buf);
        std::snprintf(buf, sizeof buf, "memory after the viewer closed: %.0f MiB over before",
                      bench::Median(after));
        bench::PrintFigure("report_listing", name, last.rows, buf);
        std::snprintf(buf, sizeof buf, "rows held: %.1f MiB, %.1f bytes a row",
                      last.rowBytes / 1048576.0,
                      last.rows > 0 ? static_cast<double>(last.rowBytes) / last.rows : 0.0);
        bench::PrintFigure("report_listing", name, last.rows, buf);
        std::snprintf(buf, sizeof buf,
                      "the window's thread without an event: longest %.0f ms (%.0f..%.0f)",
                      bench::Median(gaps), *std::min_element(gaps.begin(), gaps.end()),
                      *std::max_element(gaps.begin(), gaps.end()));
        bench::PrintFigure("report_listing", name, last.rows, buf);
    }
    return 0;
}
