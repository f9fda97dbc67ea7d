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
// Two reports whose rules fill a work table and read it run the same two
// ways, through the route the windows give them now (the fill on a
// connection of its own off the window's thread, report::StartFillingRows)
// and as before (the rules run on the window's thread, then shown):
// purchase report 3 "Department Wise Purchase & Sale" over the year, and
// the voucher window's party ledger (Report List) over a shop of its own
// (built once into the bench cache) where one party stands in 200,003
// vouchers. Their shell side is one plain query that gives the same rows,
// checked field by field against the rules' rows before the rounds: the
// ledger prints no running balance (its rows are the vouchers with the
// other account's name), so its query has none; what a running balance
// (a window function) would add in the shell is told beside it. Both
// need every row before their first line, so their first page stands
// against the shell's -list over all rows.
// The order window's "Department Wise" stock list of every department runs
// the same two ways: the items' purchased and sold quantities refreshed
// from the year's stock ledger (on a connection that may write ITEMS, now),
// then the items read; now twice, with nothing moved since the last
// refresh and with every quantity moved (each round starts so, untimed).
// Its shell side is the best plain query giving the same rows: the items
// of the departments with their quantities summed from the ledger (where
// the ledger has a row of the type), sorted as the list sorts, checked
// against the program's rows field by field (ties of the sort broken by
// barcode for the check only). The shell neither reads nor writes the
// stored quantities, which the program must keep.
// For every report read off the window's thread, Cancel is pressed (the
// bar's button) half way to its first page: the time until the work's
// threads have ended (the press returns then).
// Program and shell run in alternating rounds; each ratio is given as its
// median with the smallest and largest round. BENCH_ROUNDS sets the rounds
// (default 3), BENCH_LISTING_ONLY=month, year, salecross, grncross,
// grnlist, deptsheet, stocklist, ledger, billprofit or sameprofit some of
// them (BENCH_NO_CANCEL=1 leaves out the Cancel rounds); BENCH_OFFICE_FILE another shop
// file whose year starts on BENCH_YEAR_FROM. BENCH_PAGES_TO names a folder
// that gets the lines of every page each report shows (one file a report
// and way), to compare the pages of two builds; BENCH_LISTING_WAY=now or
// before runs one way only (under a heap profiler, say).
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFormLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "bench/BenchRounds.h"
#include "bench/ShopCache.h"
#include "core/SchemaScripts.h"
#include "core/ShowReport.h"
#include "core/report/Format.h"
#include "core/report/PageView.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/Freeing.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "customer_accounts/AccountDesigns.h"
#include "items/ItemReports.h"
#include "purchase_orders/OrderDesigns.h"
#include "reports/ReportDesigns.h"
#include "rules/AccountReports.h"
#include "rules/BillReports.h"
#include "rules/DailySaleReports.h"
#include "rules/DepartmentReports.h"
#include "rules/OrderAnalysis.h"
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
    // ms: the longest the window's thread went without an event while the
    // pages were counted, and how many times it went over 250 ms then
    double countGap = 0;
    int countStops = 0;
    // seconds from the start to the first word of each pass of the bar
    // ("Laying out rows", "Fitting the columns", "Setting pages"), in order
    std::vector<std::pair<std::string, double>> passes;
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

// One report as a window starts it: a query whose rows the design prints,
// or a run of the rules that fills a work table and reads it.
struct Case {
    std::string what;  // BENCH_LISTING_ONLY's word
    std::string name;  // as printed
    core::ReportRun run;
    bool onThread = false;  // read as before, on the window's thread
    // A run of the rules: `fill` as the window hands it to the report
    // window now (off the window's thread, StartFillingRows); `before` the
    // same rules run on the window's thread as before. `done` is the
    // window's own work once the rows are in (on the window's thread either
    // way): a text set from the run, its tables written back.
    report::FillRows fill;
    std::function<sql::Recordset()> before;
    std::function<void(report::Design&)> done;
    // The fill first rewrites tables of the shop (the stock list's
    // quantities): it runs on a connection that may write them, as the
    // window has it run (ReportRun::fillRewrites).
    bool rewrites = false;
    // The shell's query, when it is not the translated run.query, and what
    // it is.
    std::string shellQuery;
    std::string shellNote;
    // Another shop than the office file (the ledger's).
    sql::SqliteConnection* db = nullptr;
    std::string file;
    // Run before each of the program's rounds, untimed: the state the round
    // starts from (the stock list's quantities all moved since the last
    // refresh).
    std::function<void()> setup;
};

// Cancel pressed while the report is under way: how long the press took to
// come back (the viewer stops the read and waits for its thread, and for
// the layout's, before it returns), and where the work was.
struct Stopped {
    bool pressed = false;
    double ms = 0;
    long long rowsSoFar = 0;
    std::string state;
};

const char* StateName(report::ReportViewer::State s) {
    using S = report::ReportViewer::State;
    switch (s) {
        case S::Empty:
            return "empty";
        case S::Reading:
            return "reading";
        case S::EarlyPage:
            return "reading (first look shown)";
        case S::Fitting:
            return "fitting";
        case S::Counting:
            return "counting pages";
        case S::Shown:
            return "shown";
        case S::Printing:
            return "printing";
    }
    return "?";
}

// The program: the report's rows read (or made) as the window has them
// read, the design fed them, shown in a viewer as the report window shows
// it, until every page is counted; then the viewer closed and the rows let
// go. k.onThread: as a report was shown before its rows were read off the
// window's thread: read (or made) whole on it, then shown.
// cancelAt > 0: the viewer's Cancel is pressed that many seconds after the
// start, when its bar and Cancel show (into `stopped`).
Side RunProgram(sql::Connection& db, report::Reports& reports, const Case& k, double cancelAt = 0,
                Stopped* stopped = nullptr) {
    const core::ReportRun& run = k.run;
    if (k.setup) k.setup();
    malloc_trim(0);
    const long long before = RssKiB();
    ResetPeak();
    Side s;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer beat;
    beat.start();
    QTimer heartbeat;
    const report::ReportViewer* counting = nullptr;  // the viewer, to ask its state
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double gap = beat.nsecsElapsed() * 1e-6;
        s.gap = std::max(s.gap, gap);
        if (counting && counting->CurrentState() == report::ReportViewer::State::Counting) {
            s.countGap = std::max(s.countGap, gap);
            s.countStops += gap > 250 ? 1 : 0;
        }
        beat.restart();
    });
    heartbeat.start(10);
    {
        // BENCH_EDITOR_OVER=1: the viewer in a main window's area beside an
        // editor, which is brought forward over it and back every 300 ms
        // while the pages are counted
        const bool editorOver = std::getenv("BENCH_EDITOR_OVER") != nullptr;
        QMdiArea area;
        QTimer swap;
        auto design = run.shared ? reports.Shared(run.design) : reports.New(run.design);
        for (const auto& [name, text] : run.texts) design->SetText(name, text);
        for (const auto& name : run.hidden) design->Suppress(name);
        for (const auto& name : run.shown) design->Suppress(name, false);
        for (const auto& name : run.hiddenSections) design->SuppressSection(name);
        report::ReportViewer viewer;
        viewer.resize(1366, 700);
        if (editorOver) {
            area.resize(1366, 768);
            QMdiSubWindow* shown = area.addSubWindow(&viewer);
            shown->setGeometry(0, 0, 1366, 700);
            auto* editor = new QWidget;
            auto* form = new QFormLayout(editor);
            for (const char* label : {"Code", "Name", "Address", "City", "Phone", "Balance"})
                form->addRow(QString::fromUtf8(label), new QLineEdit);
            QMdiSubWindow* over = area.addSubWindow(editor);
            over->setGeometry(120, 80, 640, 420);
            area.show();
            over->show();
            shown->show();
            QObject::connect(&swap, &QTimer::timeout, &viewer, [&area, shown, over, &viewer] {
                if (viewer.CurrentState() != report::ReportViewer::State::Counting) return;
                area.setActiveSubWindow(area.activeSubWindow() == over ? shown : over);
            });
            swap.start(300);
        } else {
            viewer.show();
        }
        counting = &viewer;
        QEventLoop loop;
        auto firstPage = [&] {
            if (s.first > 0 || viewer.PageCount() < 1) return;
            // the first page painted now, as the screen paints it: into the
            // window's own backing store (an image of its own beside it
            // would count as the report's memory, and the program makes none)
            viewer.Preview()->viewport()->repaint();
            s.first = clock.nsecsElapsed() * 1e-9;
        };
        QObject::connect(&viewer, &report::ReportViewer::Progress, &viewer, firstPage);
        QObject::connect(&viewer, &report::ReportViewer::Progress, &viewer,
                         [&](const QString& what, long long, long long) {
                             const std::string w = what.toStdString();
                             if (s.passes.empty() || s.passes.back().first != w)
                                 s.passes.emplace_back(w, clock.nsecsElapsed() * 1e-9);
                         });
        QObject::connect(&viewer, &report::ReportViewer::Shown, &loop, [&] {
            firstPage();
            s.all = clock.nsecsElapsed() * 1e-9;
            loop.quit();
        });
        QObject::connect(&viewer, &report::ReportViewer::Cancelled, &loop, &QEventLoop::quit);
        std::shared_ptr<report::RowsRead> watched;  // the read Cancel stops, to count its rows
        QTimer cancel;
        cancel.setSingleShot(true);
        QObject::connect(&cancel, &QTimer::timeout, &viewer, [&] {
            // the bar's Cancel, as the operator presses it
            QToolButton* button = nullptr;
            for (QToolButton* b : viewer.findChildren<QToolButton*>())
                if (b->text() == "&Cancel" && b->isVisibleTo(&viewer)) button = b;
            if (!button || !viewer.Busy() || !stopped) return;
            stopped->pressed = true;
            stopped->state = StateName(viewer.CurrentState());
            if (watched) stopped->rowsSoFar = watched->RowsSoFar();
            QElapsedTimer pressed;
            pressed.start();
            button->click();
            stopped->ms = pressed.nsecsElapsed() * 1e-6;
        });
        auto feed = [&](const std::shared_ptr<const sql::Recordset>& rows) {
            design->SetDataSource(rows);
            // a subreport of the same rows is fed them too, as ShowReport does
            for (const auto& sub : design->Subreports())
                if (sub.sameRows && sub.design) sub.design->SetDataSource(rows);
            s.rows = rows->RecordCount();
            s.rowBytes = static_cast<long long>(rows->RowBytes());
            if (k.done) k.done(*design);
            return true;
        };
        if (k.onThread) {
            // the rows read whole (plain values) or made here, then shown
            auto rows = std::make_shared<const sql::Recordset>(k.before ? k.before()
                                                                        : db.Execute(run.query));
            feed(rows);
            viewer.SetReportSource(design);
            viewer.ViewReport();
        } else {
            // the rows read as the program reads a report's rows: off the
            // window's thread through a connection of their own, packed
            std::shared_ptr<report::RowsRead> read =
                k.fill ? report::StartFillingRows(db, k.fill, *design, k.rewrites)
                       : report::StartReadingRows(db, run.query, *design);
            if (!read) {
                std::fprintf(stderr, "%s: no connection of its own\n", k.name.c_str());
                std::exit(1);
            }
            if (cancelAt > 0) {
                watched = read;
                const double left = cancelAt - clock.nsecsElapsed() * 1e-9;
                cancel.start(std::max(0, static_cast<int>(left * 1000)));
            }
            viewer.ViewRead(design, std::move(read), feed);
        }
        if (!viewer.Counted() && viewer.Busy()) loop.exec();
        // a report made and shown whole before the first tick
        s.gap = std::max(s.gap, beat.nsecsElapsed() * 1e-6);
        // BENCH_PAGES_TO: every page's lines of the shown report into a file
        // of that folder, to compare the pages two builds show
        if (const char* to = std::getenv("BENCH_PAGES_TO");
            to && cancelAt == 0 && viewer.Counted()) {
            std::ofstream out(fs::path(to) / (k.what + (k.onThread ? "-before" : "-now") +
                                              (k.setup ? "-moved" : "") + ".txt"));
            for (int n = 1; n <= viewer.PageCount(); ++n) {
                out << "--- page " << n << " of " << viewer.PageCount() << "\n";
                for (const QString& line : viewer.PageLines(n)) out << line.toStdString() << "\n";
            }
        }
        watched.reset();
        // the shared design lets its rows go as the next report replaces them
        design->SetDataSource(std::shared_ptr<const sql::Recordset>());
        design.reset();
        s.pages = viewer.PageCount();
        s.added = PeakKiB() - before;
        counting = nullptr;
        swap.stop();
    }
    heartbeat.stop();
    // what the program gives back itself when the viewer closes (freed off
    // the window's thread)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sql::WaitFreed();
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

// The text SQLite runs for the layer: its translation of the query, as a
// reader of its own (SQLite's small page cache) starts it: its first row
// only, so that a long sort's memory is not the run's peak.
std::string Translated(sql::SqliteConnection& db, const std::string& query) {
    std::unique_ptr<sql::Connection> reader = db.NewReader();
    auto* on = dynamic_cast<sql::SqliteConnection*>(reader.get());
    if (!on) on = &db;
    std::string translated;
    sqlite3_trace_v2(
        on->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* into, void* st, void*) {
            if (const char* t = sqlite3_sql(static_cast<sqlite3_stmt*>(st)))
                *static_cast<std::string*>(into) = t;
            return 0;
        },
        &translated);
    {
        const std::unique_ptr<sql::RowStream> rows = on->Stream(query);
        rows->Next();
    }
    sqlite3_trace_v2(on->Handle(), 0, nullptr, nullptr);
    return translated;
}

// The party ledger's shop: the shop's schema with a few parties and one
// party (kLedgerParty) standing in kLedgerVouchers live vouchers over three
// years, on either side, against the others (one of them named in Arabic
// script), beside vouchers of other parties and deleted ones (bill -1).
// Amounts carry cents; one in 500 a half cent (x.125, x.375: the ledger
// rounds halves to even). Built once into the bench cache.
constexpr const char* kLedgerGenerator = "report_listing ledger v1";
constexpr int kLedgerVouchers = 200003;
constexpr int kLedgerParty = 103;

std::string LedgerShop() {
    const std::string file =
        bench::CachedShopFile(kLedgerGenerator, "ledger86-" + std::to_string(kLedgerVouchers));
    if (fs::exists(file)) return file;
    std::fprintf(stderr, "building %s (once)\n", file.c_str());
    const std::string part = file + ".new";
    fs::remove(part);
    {
        sql::ConnectionProperties props;
        props.InitialCatalog = "Shop";
        sql::SqliteConnection db(props, part, true);
        db.Open();
        core::BuildShopSchema(db, BACKOFFICE_SCHEMA_DIR,
                              core::setup::RunAllSetupScriptsForNewDatabase);
        sql::Transaction t(db);
        const std::vector<std::pair<int, std::string>> parties = {
            {101, "Karim Stores"}, {102, "Bilal Traders"}, {103, "Nadia Bakers"},
            {104, "مخبز النور"},   {499, "Cash in Hand"},  {500, "Sales"},
            {501, "Purchases"},    {502, "Meezan Bank"}};
        for (const auto& [code, name] : parties)
            db.Execute("INSERT INTO Parties (PCode, PNAME, Area, Dr, Cr) VALUES (?, ?, ?, 0, 0)",
                       {sql::Value(std::to_string(code)), sql::Value(name),
                        sql::Value(std::string(code < 499 ? "Parties" : "Accounts"))});
        const int others[] = {101, 102, 104, 499, 500, 501, 502};
        const QDate start(2024, 1, 1);
        int code = 1000, party = 0;
        for (int i = 0; party < kLedgerVouchers; ++i) {
            // one voucher in eight is between two other parties; one in a
            // thousand deleted
            const bool ours = i % 8 != 7;
            const bool deleted = i % 1000 == 999;
            const int other = others[i % 7];
            const int dr = ours ? (i % 2 ? other : kLedgerParty) : others[(i + 1) % 7];
            const int cr = ours ? (i % 2 ? kLedgerParty : other) : others[(i + 3) % 7];
            double amount = 1 + (i * 37) % 4999 + ((i * 13) % 100) / 100.0;
            if (i % 500 == 0) amount = 10 + (i / 500) % 90 + (i % 1000 ? 0.375 : 0.125);
            const std::string day =
                start.addDays(i / 200).toString("yyyy-MM-dd").toStdString() + " 00:00:00";
            db.Execute(
                "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
                "TransType, Store, cDates, Post, RNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                "0)",
                {sql::Value(code++), sql::Value::Date(day),
                 sql::Value(std::string(i % 2 ? "Receipt" : "Sales")),
                 sql::Value(i % 5 == 0 ? "دفعة رقم " + std::to_string(i)
                                       : "Voucher " + std::to_string(i)),
                 sql::Value(dr), sql::Value(cr), sql::Value(amount), sql::Value(deleted ? -1 : 0),
                 sql::Value(std::string("Sales")), sql::Value(std::string("Main Store")),
                 sql::Value::Date(day)});
            if (ours && !deleted) ++party;
        }
        t.Commit();
        db.MakeSelfContained();
    }
    fs::rename(part, file);
    return file;
}

// The ledger's rows as one plain query in the shell: the party's live
// vouchers on each side with the other account's name ("0" when it has
// none), the amount rounded to cents with halves to even as the ledger
// rounds it, in date and voucher order. With `balance`, a running balance
// besides (a window function over the same order).
std::string LedgerShellQuery(int party, bool balance) {
    const std::string a = "abs(v.Amount)";
    const std::string cents = "(CASE WHEN v.Amount < 0 THEN -1 ELSE 1 END) * (CASE WHEN abs(" + a +
                              " * 100 - CAST(" + a + " * 100 AS INTEGER) - 0.5) < 1e-3 AND CAST(" +
                              a + " * 100 AS INTEGER) % 2 = 0 THEN CAST(" + a +
                              " * 100 AS INTEGER) / 100.0 ELSE round(" + a + ", 2) END)";
    auto name = [](const char* other) {
        return std::string(
                   "coalesce((SELECT p.PNAME FROM Parties p WHERE trim(p.PCode) NOT GLOB "
                   "'*[^0-9]*' AND trim(p.PCode) <> '' AND CAST(trim(p.PCode) AS INTEGER) "
                   "= coalesce(v.") +
               other + ", 0) LIMIT 1), '0')";
    };
    const std::string p = std::to_string(party);
    const std::string rows =
        "SELECT v.VDate AS VDate, v.Narration AS Narration, " + name("CR") + " AS PName, " + cents +
        " AS DR, 0.0 AS CR, 0 AS R, 0.0 AS PBal, v.VCode AS vcode FROM Vouchers v WHERE "
        "NOT v.BILLNO = -1 AND v.DR = " +
        p + " UNION ALL SELECT v.VDate, v.Narration, " + name("DR") + ", 0.0, " + cents +
        ", 0, 0.0, v.VCode FROM Vouchers v WHERE NOT v.BILLNO = "
        "-1 AND v.CR = " +
        p;
    if (!balance) return rows + " ORDER BY VDate, vcode";
    return "SELECT *, PBal + sum(DR - CR) OVER (ORDER BY VDate, vcode ROWS UNBOUNDED PRECEDING) "
           "AS Balance FROM (" +
           rows + ") ORDER BY VDate, vcode";
}

// Page 1 of the bill profit report as one plain query over the tables: the
// year's sold lines (type 0 or more, quantity not 0) with their item's
// department, summed per department in name order, the grand total, then
// the first department's first 60 lines in the view's order (by item and
// day). Every figure needs every line: the sums are the work.
std::string BillProfitPageOneQuery(const QDate& from, const QDate& to) {
    const std::string lines =
        "SELECT d.DepartmentName AS Dept, b.BarCode AS BarCode, b.BillDate AS BillDate, b.Qty AS "
        "Qty, b.Qty * b.Cost AS Cost, b.gTotal AS Total, b.Profit AS Profit, i.Description AS "
        "Description FROM BillDetail b JOIN ITEMS i ON i.BARCODE = b.BarCode JOIN Department d "
        "ON d.DepartmentID = i.DepartmentID WHERE b.Types >= 0 AND b.Qty <> 0 AND b.BillDate >= "
        "'" +
        from.toString("yyyy-MM-dd").toStdString() + " 00:00:00' AND b.BillDate <= '" +
        to.toString("yyyy-MM-dd").toStdString() + " 00:00:00'";
    return "WITH l AS (" + lines +
           "), g AS MATERIALIZED (SELECT Dept, SUM(Qty) AS Qty, SUM(Cost) AS Cost, SUM(Total) AS "
           "Total, SUM(Profit) AS Profit FROM l GROUP BY Dept) SELECT * FROM (SELECT Dept, NULL, "
           "NULL, Qty, Cost, Total, Profit, NULL FROM g ORDER BY Dept) UNION ALL SELECT 'Grand "
           "Total', NULL, NULL, SUM(Qty), SUM(Cost), SUM(Total), SUM(Profit), NULL FROM g UNION "
           "ALL SELECT * FROM (SELECT * FROM l WHERE Dept = (SELECT MIN(Dept) FROM g) ORDER BY "
           "BarCode, BillDate LIMIT 60)";
}

// Report 3 ("Department Wise Purchase & Sale", every department) as one
// plain query, in the program's dialect over the filter texts the sheet's
// plan made: each department's goods-received documents by type (cash
// purchases, opening, closing), last month's closing stock where the shop
// has one, the period's sale, the departments with nothing left out, then
// one line per group name and position with the margin of its sums.
std::string DepartmentSheetQuery(const rules::reports::DepartmentBoxes& b,
                                 const rules::reports::DepartmentFilters& f,
                                 const std::string& saleQuery) {
    const std::string filters = f.DateFilter + f.SupplierFilter + f.DepartmentFilter;
    auto documents = [&](int types) {
        return "(SELECT DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount FROM "
               "DepartmentPurChase where types=" +
               std::to_string(types) + " " + filters + " GROUP BY DepartmentName)";
    };
    const std::string notDot =
        "departmentid in (select Departmentid from Department WHERE DepartmentName not like '%.')";
    return "SELECT Name AS DepartmentName, SUM(CashSale) AS CashSale, SUM(CreditSale) AS "
           "CreditSale, SUM(CrBiills) AS CrBiills, SUM(ReturnSale) AS ReturnSale, SUM(CrBiills - "
           "TNetSale) AS NetSale, CASE WHEN SUM(TNetSale) > 0 THEN ROUND((SUM(CrBiills) - "
           "SUM(TNetSale)) * 100 / SUM(TNetSale), 2) ELSE 0 END AS PerDay, SUM(TNetSale) AS "
           "TNetSale, SUM(Discount) AS Discount, Types FROM (SELECT Name, Types, CashSale, "
           "CreditSale, ReturnSale, CrBiills, CashSale + CreditSale + ReturnSale AS TNetSale, 0 AS "
           "Discount FROM (SELECT CASE WHEN g.DepartmentName IS NULL THEN d.DepartmentName ELSE "
           "LTRIM(RTRIM(g.Departments)) END AS Name, d.Types, ISNULL(p1.TotalAmount, 0) AS "
           "CashSale, ISNULL(o.Amount, ISNULL(p4.TotalAmount, 0)) AS CreditSale, CASE WHEN "
           "ISNULL(p5.TotalAmount, 0) = 0 AND c.Amount IS NOT NULL THEN -c.Amount ELSE "
           "ISNULL(p5.TotalAmount, 0) END AS ReturnSale, ISNULL(s.TotalAmount, 0) AS CrBiills FROM "
           "Department d LEFT JOIN " +
           documents(1) + " p1 ON p1.DepartmentName = d.DepartmentName LEFT JOIN " + documents(4) +
           " p4 ON p4.DepartmentName = d.DepartmentName LEFT JOIN " + documents(5) +
           " p5 ON p5.DepartmentName = d.DepartmentName LEFT JOIN (SELECT DepartmentName, "
           "MAX(Amount) AS Amount FROM ClosingTable WHERE MonthClosing='" +
           rules::reports::OpeningMonthKey(b.from) + "' AND " + notDot +
           " GROUP BY DepartmentName) o ON o.DepartmentName = d.DepartmentName LEFT JOIN (SELECT "
           "Departmentid, MAX(Amount) AS Amount FROM ClosingTable WHERE MonthClosing='" +
           rules::reports::MonthKey(b.to) + "' AND " + notDot +
           " GROUP BY Departmentid) c ON c.Departmentid = d.DepartmentID LEFT JOIN (" + saleQuery +
           ") s ON s.DepartmentName = d.DepartmentName LEFT JOIN (SELECT DepartmentName, "
           "Departments FROM Department WHERE Branchid=1 AND NOT departmentname='-' " +
           f.DepartmentFilter +
           ") g ON g.DepartmentName = d.DepartmentName WHERE NOT (d.departmentname='-' OR "
           "d.departmentname like '%..') " +
           f.DepartmentFilter +
           ") x WHERE NOT (CashSale = 0 AND CreditSale = 0 AND CrBiills = 0 AND ReturnSale = 0)) "
           "y GROUP BY Name, Types ORDER BY Types, Name";
}

// Whether the shell's query gives the program's rows: run on the same
// file through SQLite itself (the runtime the shell loads is the layer's),
// field by field, numbers to a millionth of a unit. Says the first
// difference on stderr.
bool SameRows(sqlite3* handle, const std::string& shellSql, const sql::Recordset& program) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, shellSql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "the shell's query: %s\n", sqlite3_errmsg(handle));
        return false;
    }
    sql::Recordset rows = program;
    rows.MoveFirst();
    long long n = 0;
    bool same = sqlite3_column_count(st) == rows.FieldCount();
    if (!same) std::fprintf(stderr, "the shell's query gives another number of fields\n");
    while (same && sqlite3_step(st) == SQLITE_ROW) {
        if (rows.Eof()) {
            std::fprintf(stderr, "the shell's query gives more rows than %lld\n", n);
            same = false;
            break;
        }
        for (int i = 0; i < rows.FieldCount() && same; ++i) {
            const sql::Value& v = rows.Field(i);
            const int type = sqlite3_column_type(st, i);
            if (v.IsNull() || type == SQLITE_NULL) {
                same = v.IsNull() && type == SQLITE_NULL;
            } else if (v.IsNumber()) {
                const double a = v.Number(), b = sqlite3_column_double(st, i);
                same = std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
            } else {
                // a day as the program gives it: the shell's text without
                // its midnight
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                const std::string shell = t ? t : "";
                same = v.Text() == shell || v.Text() + " 00:00:00" == shell;
            }
            if (!same)
                std::fprintf(stderr, "row %lld, %s: the program has \"%s\", the shell \"%s\"\n", n,
                             rows.FieldName(i).c_str(), v.Text().c_str(),
                             reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        }
        rows.MoveNext();
        ++n;
    }
    if (same && !rows.Eof()) {
        std::fprintf(stderr, "the shell's query gives fewer rows (%lld)\n", n);
        same = false;
    }
    sqlite3_finalize(st);
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // BENCH_OFFICE_FILE: another shop file (a copy of a shop's own, say),
    // its year starting on BENCH_YEAR_FROM (yyyy-mm-dd).
    const char* other = std::getenv("BENCH_OFFICE_FILE");
    const std::string office = other ? std::string(other) : OfficeFile(argv[0]);
    const char* yearFrom = std::getenv("BENCH_YEAR_FROM");
    const QDate from = yearFrom ? QDate::fromString(yearFrom, Qt::ISODate) : QDate(2024, 1, 1);
    const QDate to = from.addYears(1).addDays(-1);
    if (office.empty()) return 1;
    sql::ConnectionProperties props;
    props.InitialCatalog = "Shop";
    sql::SqliteConnection db(props, office);
    db.Open();
    report::Reports reports;
    items::DeclareItemDesigns(reports);
    reports::DeclareReportDesigns(reports);
    customer_accounts::DeclareAccountDesigns(reports);
    purchase_orders::DeclareOrderDesigns(reports);
    const char* only = std::getenv("BENCH_LISTING_ONLY");
    auto wanted = [&](const char* what) {
        return !only || std::string(only).find(what) != std::string::npos;
    };
    const int rounds = bench::Rounds(3);

    bench::PrintHeader();
    // The reports, each with the run the window hands the report window.
    std::vector<Case> cases;
    for (const bool year : {false, true}) {
        rules::reports::BillReportBoxes b;
        b.from = from.addMonths(2);
        b.to = from.addMonths(3).addDays(-1);
        b.allDates = year;
        Case k;
        k.what = year ? "year" : "month";
        k.name = std::string("bill listing (1 All Bill Report), ") + (year ? "year" : "month");
        k.run = rules::reports::BillListing(rules::reports::kAllBillReport, b).run;
        cases.push_back(k);
    }
    // The order window's bill profit report (Sale Stock, code 4) over the
    // year: every sold line of the year; its page 1 prints each
    // department's totals and the grand total, then the subreport's first
    // lines. The shell's side is the best plain query giving page 1's
    // figures and first lines (see BillProfitPageOneQuery).
    if (wanted("billprofit") || wanted("sameprofit")) {
        rules::orders::SaleStockBoxes b;
        b.from = from;
        b.to = to;
        Case k;
        k.what = "billprofit";
        k.name = "bill profit report (order window, Sale Stock, code 4), year";
        k.run = rules::orders::BillProfitReport(b).run;
        k.shellQuery = BillProfitPageOneQuery(from, to);
        k.shellNote =
            "one plain query of page 1's figures and first lines (the departments' sums and "
            "the grand total over the year's lines, then the first department's first 60 "
            "lines in the view's order)";
        if (std::getenv("BENCH_SHOW_SQL"))
            std::fprintf(stderr, "program's query as SQLite runs it:\n%s\nshell's:\n%s\n",
                         Translated(db, k.run.query).c_str(), k.shellQuery.c_str());
        cases.push_back(k);
        // the shell running the program's own query, beside it
        // (BENCH_LISTING_ONLY=sameprofit)
        Case same = k;
        same.what = "sameprofit";
        same.name = "bill profit report, year, against the shell's run of the same query";
        same.shellQuery.clear();
        same.shellNote.clear();
        cases.push_back(same);
    }
    {
        rules::day_closing::SaleReportBoxes b;
        b.from = from;
        b.to = to;
        const rules::day_closing::DayWiseSaleCross cross =
            rules::day_closing::PlanDayWiseSaleCross(b);
        Case k;
        k.what = "salecross";
        k.run.design = "CrossWeekReport";
        k.run.shared = true;
        k.run.query = cross.query;
        k.run.texts = {
            {"DateRange", cross.dateRange}, {"Title", cross.title}, {"Period", cross.monthHeading}};
        for (const bool before : {true, false}) {
            k.name = std::string("Day Wise Sale Cross Report, year, ") +
                     (before ? "before (on the window's thread)" : "now");
            k.onThread = before;
            cases.push_back(k);
        }
    }
    {
        rules::reports::PurchaseReportBoxes b;
        b.from = from;
        b.to = to;
        b.allSuppliers = true;
        b.allDepartments = true;
        rules::reports::PurchaseFilters f;
        Case cross, list;
        cross.what = "grncross";
        cross.run = rules::reports::DayWiseCross(db, b, f).run;
        list.what = "grnlist";
        list.run = rules::reports::DailyGrnList(db, b, f).run;
        for (const bool before : {true, false}) {
            const std::string when = before ? "before (on the window's thread)" : "now";
            cross.name = "Day Wise Cross Report (purchases), year, " + when;
            cross.onThread = before;
            list.name = "Daily Grn List, year, " + when;
            list.onThread = before;
            cases.push_back(cross);
            cases.push_back(list);
        }
    }
    // Purchase report 3, "Department Wise Purchase & Sale", every
    // department over the year: planned on the window's thread as the
    // window plans it; now its work tables filled on a connection of their
    // own, then written back here (KeepTables, the margins) once the rows
    // are in; before, all of it here.
    namespace rr = rules::reports;
    rr::DepartmentBoxes sheet;
    sheet.from = from;
    sheet.to = to;
    sheet.allSuppliers = true;
    sheet.allDepartments = true;
    sheet.dashDepartments = false;  // the shop names no department "-..."
    rr::DepartmentFilters planned;
    auto made = std::make_shared<rr::DepartmentReport>();
    if (wanted("deptsheet")) {
        const rr::DepartmentReport plan =
            rr::PlanSheet(rr::DepartmentSheet::PurchaseSale, db, sheet, planned);
        if (plan.Refused()) {
            std::fprintf(stderr, "report 3: %s\n", plan.refusal.c_str());
            return 1;
        }
        Case k;
        k.what = "deptsheet";
        k.run = plan.run;
        const sql::Connection* program = &db;
        k.fill = [sheet, planned, made, program](sql::Connection& c, const sql::RunWatch& watch) {
            rr::DepartmentFilters f = planned;
            *made =
                rr::MakeSheet(rr::DepartmentSheet::PurchaseSale, c, sheet, f, watch, &c != program);
            return made->rows;
        };
        k.before = [&db, sheet, planned, made] {
            rr::DepartmentFilters f = planned;
            *made = rr::PurchaseSaleSheet(db, sheet, f);
            return made->rows;
        };
        k.done = [&db, made](report::Design& d) {
            rr::KeepTables(db, made->tables);
            for (const auto& [name, text] : made->run.texts) d.SetText(name, text);
            if (made->rows.RecordCount() > 0) rr::WriteBackMargins(db, made->margins);
            *made = rr::DepartmentReport();
        };
        k.shellQuery = Translated(db, DepartmentSheetQuery(sheet, planned, plan.run.query));
        k.shellNote =
            "one query of the same rows (the documents, stock and sale summed per "
            "department, then per group line)";
        {
            rr::DepartmentFilters f = planned;
            const rr::DepartmentReport r = rr::PurchaseSaleSheet(db, sheet, f);
            const bool same = SameRows(db.Handle(), k.shellQuery, r.rows);
            char buf[256];
            std::snprintf(buf, sizeof buf, "the shell's query gives the sheet's %d rows: %s",
                          r.rows.RecordCount(), same ? "the same, field by field" : "NOT the same");
            bench::PrintFigure("report_listing", "Department Wise Purchase & Sale (report 3)",
                               r.rows.RecordCount(), buf);
        }
        for (const bool before : {true, false}) {
            k.name = std::string("Department Wise Purchase & Sale (report 3), year, ") +
                     (before ? "before (on the window's thread)" : "now");
            k.onThread = before;
            cases.push_back(k);
        }
    }
    // The order window's "Department Wise" stock list of every department:
    // the items' purchased and sold quantities refreshed from the stock
    // ledger, then the items read, on a connection that may write ITEMS (now)
    // or all on the window's thread (before); once the rows are in, the
    // heading and the note of what Sold leaves out, as the window sets them.
    // The shell runs one query of the same rows (see the top).
    if (wanted("stocklist")) {
        // the days waiting for Post Stock, which the list's note names: a
        // table the shop's set-up makes (none wait here)
        if (db.Execute("SELECT count(*) FROM sqlite_master WHERE name = 'BillDate'")
                .Field(0)
                .Number() == 0)
            db.Execute("CREATE TABLE BillDate (SaleDate smalldatetime NULL)");
        std::string departments;
        for (sql::Recordset rs = db.Execute("SELECT DepartmentID FROM Department ORDER BY 1");
             !rs.Eof(); rs.MoveNext())
            departments += (departments.empty() ? "" : ",") + rs.Field(0).Text();
        rules::orders::SaleStockBoxes b;
        b.departmentList = departments;
        const rules::orders::StockListPlan plan =
            rules::orders::PlanStockList(rules::orders::kDepartmentStock, b);
        if (!plan.refusal.empty()) {
            std::fprintf(stderr, "stock list: %s\n", plan.refusal.c_str());
            return 1;
        }
        auto listed = std::make_shared<rules::orders::StockListMade>();
        Case k;
        k.what = "stocklist";
        k.run = rules::orders::StockListReport(plan, "Bench Shop");
        k.rewrites = true;
        k.fill = [plan, listed](sql::Connection& c, const sql::RunWatch& watch) {
            listed->plan = plan;
            return rules::orders::MakeStockList(c, *listed, watch);
        };
        k.before = [&db, plan, listed] {
            listed->plan = plan;
            return rules::orders::MakeStockList(db, *listed);
        };
        k.done = [listed](report::Design& d) {
            for (const auto& [name, text] :
                 rules::orders::StockListReport(listed->plan, "Bench Shop", listed->stockNote)
                     .texts)
                if (name == "ListName" || name == "StockNote") d.SetText(name, text);
            *listed = rules::orders::StockListMade();
        };
        // The items with their quantities as the refresh leaves them, in one
        // query: each item's ledger summed per type beside it.
        std::string fields;
        {
            const sql::Recordset shape = db.Execute("SELECT * FROM ItemView WHERE 1 = 0");
            for (int i = 0; i < shape.FieldCount(); ++i) {
                const std::string f = shape.FieldName(i);
                fields += i ? ", " : "";
                if (sql::SameName(f, "PurchaseQty"))
                    fields += "coalesce(s.bought, v.PurchaseQty) AS PurchaseQty";
                else if (sql::SameName(f, "SaleQty"))
                    fields += "coalesce(s.sold, v.SaleQty) AS SaleQty";
                else
                    fields += "v.[" + f + "]";
            }
        }
        const std::string anchor =
            "SELECT " + fields +
            " FROM ItemView v LEFT JOIN (SELECT BarCode, SUM(CASE WHEN Types = 1 THEN fQty END) "
            "AS bought, -SUM(CASE WHEN Types = 7 THEN fQty END) AS sold FROM StockDetail WHERE "
            "Types IN (1, 7) GROUP BY BarCode) s ON s.BarCode = v.BARCODE WHERE v.DepartmentID "
            "IN (" +
            departments + ") ORDER BY v.[Row]";
        k.shellQuery = anchor;
        k.shellNote =
            "one query of the same rows (the departments' items with their quantities summed "
            "from the ledger, by Row; nothing written)";
        {
            rules::orders::StockListMade once;
            once.plan = plan;
            rules::orders::MakeStockList(db, once);
            const sql::Recordset mine =
                db.Execute(" Select * from ItemView where  Departmentid in (" + departments +
                           ")  order by Row, BARCODE");
            const bool same = SameRows(db.Handle(), anchor + ", v.BARCODE", mine);
            char buf[256];
            std::snprintf(buf, sizeof buf, "the shell's query gives the list's %d rows: %s",
                          mine.RecordCount(), same ? "the same, field by field" : "NOT the same");
            bench::PrintFigure("report_listing", "Department Wise stock list, every department",
                               mine.RecordCount(), buf);
        }
        for (const bool before : {true, false}) {
            k.name = std::string("Department Wise stock list, every department, ") +
                     (before ? "before (on the window's thread)" : "now");
            k.onThread = before;
            cases.push_back(k);
        }
        // Every quantity the refresh writes moved since the last one: each
        // round starts with them off by one.
        k.name = "Department Wise stock list, every department, now, every quantity moved";
        k.onThread = false;
        k.setup = [&db] {
            db.Execute(
                "UPDATE ITEMS SET SaleQty = SaleQty + 1 WHERE BARCODE IN (SELECT BarCode FROM "
                "StockDetail WHERE Types = 7)");
            db.Execute(
                "UPDATE ITEMS SET PurchaseQty = PurchaseQty + 1 WHERE BARCODE IN (SELECT BarCode "
                "FROM StockDetail WHERE Types = 1)");
        };
        cases.push_back(k);
    }
    // Vouchers, Report List: one party's ledger, every voucher.
    std::unique_ptr<sql::SqliteConnection> ledgerDb;
    auto ledger = std::make_shared<rules::accounts::PartyLedger>();
    if (wanted("ledger")) {
        const std::string file = LedgerShop();
        ledgerDb = std::make_unique<sql::SqliteConnection>(props, file);
        ledgerDb->Open();
        rules::accounts::ReportSelection s;
        s.option = "All";
        s.partyCode = std::to_string(kLedgerParty);
        Case k;
        k.what = "ledger";
        k.db = ledgerDb.get();
        k.file = file;
        k.run.design = "VoucherRpt";
        k.run.texts = {{"ShopName", "Bench Shop"},
                       {"PartyCode", s.partyCode},
                       {"PartyName", "Nadia Bakers"},
                       {"Text5", ""}};
        k.fill = [s, ledger](sql::Connection& c, const sql::RunWatch& w) {
            *ledger = rules::accounts::PartyLedgerRows(c, s, w);
            return ledger->rows;
        };
        sql::Connection& c = *ledgerDb;
        k.before = [&c, s, ledger] {
            *ledger = rules::accounts::PartyLedgerRows(c, s);
            return ledger->rows;
        };
        k.done = [ledger](report::Design& d) {
            d.SetText("OpeningBalance",
                      report::FormatNumber(ledger->openingBalance, report::NumberFormat{2, true}));
            ledger->rows = sql::Recordset();  // the viewer holds them
        };
        k.shellQuery = LedgerShellQuery(kLedgerParty, false);
        k.shellNote =
            "one query of the same rows (both sides, the other account's name, cents "
            "halves to even, date and voucher order)";
        // the shell's rows are the ledger's, field by field
        const sql::Recordset mine = rules::accounts::PartyLedgerRows(c, s).rows;
        const bool same = SameRows(ledgerDb->Handle(), k.shellQuery, mine);
        char buf[256];
        std::snprintf(buf, sizeof buf, "the shell's query gives the ledger's %d rows: %s",
                      mine.RecordCount(), same ? "the same, field by field" : "NOT the same");
        bench::PrintFigure("report_listing", "party ledger, every voucher", mine.RecordCount(),
                           buf);
        for (const bool before : {true, false}) {
            k.name = std::string("party ledger (Vouchers, Report List), every voucher, ") +
                     (before ? "before (on the window's thread)" : "now");
            k.onThread = before;
            cases.push_back(k);
        }
    }
    struct Medians {
        std::vector<double> v;
        std::string Text(const char* format) const {
            if (v.empty()) return "-";
            char buf[96];
            std::snprintf(buf, sizeof buf, format, bench::Median(v),
                          *std::min_element(v.begin(), v.end()),
                          *std::max_element(v.begin(), v.end()));
            return buf;
        }
    };
    // BENCH_LISTING_WAY=now or before: only that way of each report.
    const char* way = std::getenv("BENCH_LISTING_WAY");
    for (const Case& k : cases) {
        if (!wanted(k.what.c_str())) continue;
        if (way && k.onThread != (std::string(way) == "before")) continue;
        sql::SqliteConnection& on = k.db ? *k.db : db;
        const std::string file = k.file.empty() ? office : k.file;
        const std::string sql = k.shellQuery.empty() ? Translated(on, k.run.query) : k.shellQuery;
        const std::string load = ".load " + std::string(BACKOFFICE_SQLITE_EXTENSION);
        const std::vector<std::string> list = {"sqlite3", "-list", "-cmd", load, file, sql};
        const std::vector<std::string> column = {"sqlite3", "-column", "-cmd", load, file, sql};
        Ratios first, all, memory;
        std::vector<double> programFirst, programAll, shellFirst, shellAll;
        std::vector<double> added, after, shellList, shellColumn, gaps, countGaps;
        std::string stopsText;
        Side last;
        for (int r = 0; r < rounds; ++r) {
            Side p, l, c;
            if (r % 2 == 0) {
                p = RunProgram(on, reports, k);
                l = RunShell(list);
                c = RunShell(column);
            } else {
                c = RunShell(column);
                l = RunShell(list);
                p = RunProgram(on, reports, k);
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
            countGaps.push_back(p.countGap);
            stopsText += (stopsText.empty() ? "" : ", ") + std::to_string(p.countStops);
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
        {
            std::string said = "passes (from the start, last round):";
            for (const auto& [what, at] : last.passes) {
                char one[96];
                std::snprintf(one, sizeof one, " %s %.2f s;", what.c_str(), at);
                said += one;
            }
            bench::PrintFigure("report_listing", name, last.rows, said);
        }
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
        std::snprintf(buf, sizeof buf,
                      "while the pages are counted%s: longest %.0f ms (%.0f..%.0f), over 250 ms "
                      "%s times",
                      std::getenv("BENCH_EDITOR_OVER") ? " (an editor brought forward over the "
                                                         "report and back every 300 ms)"
                                                       : "",
                      bench::Median(countGaps),
                      *std::min_element(countGaps.begin(), countGaps.end()),
                      *std::max_element(countGaps.begin(), countGaps.end()), stopsText.c_str());
        bench::PrintFigure("report_listing", name, last.rows, buf);
        if (!k.shellNote.empty())
            bench::PrintFigure("report_listing", name, last.rows,
                               "the shell runs " + k.shellNote + ": " +
                                   std::to_string(RunShell(list).rows) + " rows");
        // A running balance over the same order costs the shell this much
        // more (the ledger prints none: its figures are the rows).
        if (k.what == "ledger" && !k.onThread) {
            Medians extra;
            const std::vector<std::string> balance = {
                "sqlite3", "-list", "-cmd", load, file, LedgerShellQuery(kLedgerParty, true)};
            for (int r = 0; r < rounds; ++r) extra.v.push_back(RunShell(balance).all);
            bench::PrintFigure("report_listing", name, last.rows,
                               "shell -list with a running balance (window function) besides: " +
                                   extra.Text("%.2f s (%.2f..%.2f)"));
        }
        // Cancel pressed half way to the first page, the bar showing: how
        // long until the work's threads have ended (the press returns then).
        if (!k.onThread && !std::getenv("BENCH_NO_CANCEL")) {
            Medians stop;
            std::string where;
            int missed = 0;
            for (int r = 0; r < rounds; ++r) {
                Stopped s;
                RunProgram(on, reports, k, bench::Median(programFirst) / 2, &s);
                if (!s.pressed) {
                    ++missed;
                    continue;
                }
                stop.v.push_back(s.ms);
                where += (where.empty() ? "" : "; ") + s.state + " at " +
                         std::to_string(s.rowsSoFar) + " rows";
            }
            std::snprintf(
                buf, sizeof buf,
                "Cancel at %.2f s: the threads ended %s ms after the press "
                "(min..max in brackets)%s; %s",
                bench::Median(programFirst) / 2, stop.Text("%.0f (%.0f..%.0f)").c_str(),
                missed ? (", " + std::to_string(missed) + " round(s) done before").c_str() : "",
                where.c_str());
            bench::PrintFigure("report_listing", name, last.rows, buf);
        }
    }
    return 0;
}
