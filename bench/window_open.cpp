// Opening the order window, the purchase report window, the voucher window,
// the goods-received window and the bill report window (F12 in goods
// received) on a shop of a year's size (bench/YearShop.h).
// For each window, in alternating rounds against bare SQLite:
//   "open, thread held": the longest the window's thread went without
//   handling its events (a 10 ms timer on it: the longest gap between two of
//   its ticks, the opening call itself included) from the opening until its
//   lists are filled, against bare SQLite stepping through every row of the
//   statements the window ran while it opened (as SQLite ran them, caught
//   with its trace on the first opening) on the same file;
//   "open, lists filled": the time from the opening until its lists are
//   filled, against the same bare statements.
// The statements are caught on an opening through a connection that gives
// no reader, so that the lists read off the window's thread are read on the
// traced handle too (that opening is not timed).
// BENCH_WINDOW_TRACE=1 prints each statement of the first opening with its
// time; BENCH_WINDOWS=order,purchase_report,vouchers,grn,bill_report some of
// them.
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "app/startup/Main.h"
#include "bench/BenchRounds.h"
#include "bench/ShopCache.h"
#include "bench/YearShop.h"
#include "core/ListFill.h"
#include "core/SchemaScripts.h"
#include "core/Session.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Window.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/ScriptedPrompt.h"
#include "goods_received/frmPurchase.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reports/FrmBillReport.h"
#include "reports/frmPurchaseReportDetail.h"

namespace {

// The longest gap between two ticks of a 10 ms timer on the window's thread
// while `work` runs and until `done` says so.
double LongestGap(const std::function<void()>& work, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(10);
    last = clock.elapsed();
    work();
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    return static_cast<double>(longest) / 1000.0;
}

struct WindowCase {
    const char* name;
    // Opens the window; `filled` says when its lists are all in.
    std::function<std::unique_ptr<ui::Window>(core::Session&)> open;
    std::function<bool(ui::Window&)> filled;
};

// Every list of the window is in.
bool Enabled(ui::Window& w) {
    return !core::FillingLists(w);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string file = bench::year::ShopFile();
    const char* only = std::getenv("BENCH_WINDOWS");
    const bool trace = std::getenv("BENCH_WINDOW_TRACE") != nullptr;
    const int rounds = bench::Rounds(3);

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    session.LoggedUserName = "Bench";
    session.UserAdmin = 1;
    session.OrderFormMode = 1;
    session.PurchaseFormMode = 1;
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    auto db = std::make_unique<sql::SqliteConnection>(p, file);
    db->Open();
    sqlite3* handle = db->Handle();
    session.MainConnection = std::move(db);
    session.MainConnectionString = session.MainConnection->ConnectionString();

    sqlite3* bare = bench::year::BareHandle(file);

    const std::vector<WindowCase> cases = {
        {"order",
         [](core::Session& s) -> std::unique_ptr<ui::Window> {
             auto w = std::make_unique<purchase_orders::frmPurchaseOrder>(s);
             w->Show();
             return w;
         },
         Enabled},
        {"purchase_report",
         [](core::Session& s) -> std::unique_ptr<ui::Window> {
             auto w = std::make_unique<reports::frmPurchaseReportDetail>(s);
             w->Show();
             return w;
         },
         Enabled},
        {"vouchers",
         [](core::Session& s) -> std::unique_ptr<ui::Window> {
             auto w = std::make_unique<customer_accounts::frmVouchers>(s);
             w->Show();
             return w;
         },
         Enabled},
        {"grn",
         [](core::Session& s) -> std::unique_ptr<ui::Window> {
             auto w = std::make_unique<goods_received::frmPurchase>(s);
             w->Show();
             return w;
         },
         Enabled},
        {"bill_report",
         [](core::Session& s) -> std::unique_ptr<ui::Window> {
             auto w = std::make_unique<reports::FrmBillReport>(s);
             w->Show();
             return w;
         },
         Enabled},
    };

    bench::PrintHeader();
    for (const WindowCase& c : cases) {
        if (only && std::string(only).find(c.name) == std::string::npos) continue;
        // the statements of one opening, caught as SQLite runs them
        // The window opened once on a connection that gives no reader, so
        // that every statement, its lists' included, runs on the one handle
        // traced.
        bench::year::Caught caught;
        std::unique_ptr<sql::Connection> real = std::move(session.MainConnection);
        session.MainConnection = std::make_unique<sql::ForwardingConnection>(*real);
        sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, bench::year::Trace, &caught);
        {
            std::unique_ptr<ui::Window> w;
            QElapsedTimer t;
            t.start();
            LongestGap([&] { w = c.open(session); }, [&] { return c.filled(*w); });
            for (const ui::Shown& said : prompt.shown)
                std::fprintf(stderr, "%s said: %s\n", c.name, said.text.c_str());
            prompt.Clear();
            if (trace) {
                std::printf("%s: opened in %lld ms\n", c.name, static_cast<long long>(t.elapsed()));
                for (size_t i = 0; i < caught.statements.size(); ++i)
                    if (caught.ms[i] >= 1)
                        std::printf("  %8.1f ms  %s\n", caught.ms[i],
                                    caught.statements[i].substr(0, 220).c_str());
            }
        }
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        session.MainConnection = std::move(real);
        const std::vector<std::string> statements = caught.statements;
        long long bareRows = 0;
        auto bareSide = [&] { bareRows += bench::year::StepBare(bare, statements); };
        std::vector<double> gaps, fills, bares, gapRatios, fillRatios;
        for (int r = 0; r < rounds; ++r) {
            double gap = 0, fill = 0, b = 0;
            auto program = [&] {
                std::unique_ptr<ui::Window> w;
                fill = bench::Seconds([&] {
                    gap = LongestGap([&] { w = c.open(session); }, [&] { return c.filled(*w); });
                });
            };
            auto bareRun = [&] { b = bench::Seconds(bareSide); };
            if (r % 2 == 0) {
                program();
                bareRun();
            } else {
                bareRun();
                program();
            }
            gaps.push_back(gap);
            fills.push_back(fill);
            bares.push_back(b);
            gapRatios.push_back(b > 0 ? gap / b : 0);
            fillRatios.push_back(b > 0 ? fill / b : 0);
        }
        auto paired = [&](const std::vector<double>& ratios, const std::vector<double>& a) {
            bench::Paired out;
            out.ratio = bench::Median(ratios);
            out.low = *std::min_element(ratios.begin(), ratios.end());
            out.high = *std::max_element(ratios.begin(), ratios.end());
            out.secondsA = bench::Median(a);
            out.secondsB = bench::Median(bares);
            return out;
        };
        const std::string bareWhat =
            "bare SQLite, the same " + std::to_string(statements.size()) + " statements";
        bench::PrintRow("window_open", std::string(c.name) + ": open, thread held",
                        static_cast<int>(bareRows / std::max(1, rounds)), bareWhat,
                        paired(gapRatios, gaps));
        bench::PrintRow("window_open", std::string(c.name) + ": open, lists filled",
                        static_cast<int>(bareRows / std::max(1, rounds)), bareWhat,
                        paired(fillRatios, fills));
    }
    sqlite3_close(bare);
    return 0;
}
