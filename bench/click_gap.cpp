// How long the window's thread is held at a click, and at the closing of a
// long report, on the shop of a year's size (bench/YearShop.h):
//   - the voucher window's Report List, "Summry" (option "All", every
//     account: the balances recomputed, the trial summary shown);
//   - the day-closing window's "Day Wise Sale Cross Report" over the year
//     (Print);
//   - the goods-received window's two "::" buttons (every order, the
//     orders not received) and the floor window's "::" (its documents);
//   - closing the report window over the bill listing of the whole year
//     (2,000,000 lines: "1 All Bill Report", All Date).
// For each, a 10 ms timer ticks on the window's thread:
//   "click, thread held": from the click (or the close) to the first tick
//   after it, the time the window's thread handled nothing else;
//   "longest gap": the longest gap between two ticks from the click until
//   the report is shown, the lists are in, or the report window is gone.
// Each stands against bare SQLite stepping through every row of the reading
// statements the action ran (as SQLite ran them, caught with its trace on a
// first run through a connection that gives no reader or worker, so that
// all of them run on the one handle traced; that run is not timed); for the
// close, the statements that read the report's rows. The program and bare
// SQLite run in alternating rounds; the figure is the median of the ratios
// with the smallest and largest. BENCH_ROUNDS sets the rounds (default 3);
// BENCH_CLICKS=summry,salecross,grnorders,grnunposted,floor,close some of
// them (whole words: "summry" is not "aftersummry"). Summry and the sale
// cross run once more with the report window showing the year's bill
// listing when the click comes (aftersummry, aftersalecross): the new run
// lets that report go.
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring/Wiring.h"
#include "bench/BenchRounds.h"
#include "bench/YearShop.h"
#include "core/ListFill.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/Freeing.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Window.h"
#include "customer_accounts/frmVouchers.h"
#include "day_closing/FrmDailyReport.h"
#include "fixtures/ScriptedPrompt.h"
#include "floor/frmFloorSale.h"
#include "goods_received/frmPurchase.h"
#include "rules/BillReports.h"
#include "rules/DocumentTypes.h"

namespace {

// The report window's viewer has shown its report whole.
bool ReportShown(core::Session& s) {
    report::frmPrint* v = s.reports ? s.reports->OpenViewer() : nullptr;
    return v && v->CRV->CurrentState() == report::ReportViewer::State::Shown;
}

void CloseReportWindow(core::Session& s) {
    if (report::frmPrint* v = s.reports->OpenViewer()) v->close();
    while (s.reports->OpenViewer()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void WaitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The bill listing of the whole year (2,000,000 lines) shown in the report
// window.
void ShowYearListing(core::Session& s) {
    rules::reports::BillReportBoxes b;
    b.from = QDate(2024, 1, 1);
    b.to = QDate(2024, 12, 31);
    b.allDates = true;
    core::RunReport(s, rules::reports::BillListing(rules::reports::kAllBillReport, b).run);
    WaitUntil([&] { return ReportShown(s); });
}

// Whether the comma-separated list `words` names `word` (whole: "summry"
// is not named by "aftersummry").
bool Named(const std::string& words, const std::string& word) {
    size_t from = 0;
    while (from <= words.size()) {
        const size_t comma = std::min(words.find(',', from), words.size());
        if (words.compare(from, comma - from, word) == 0) return true;
        from = comma + 1;
    }
    return false;
}

// One action as the operator takes it: `prepare` brings the window to it
// (not timed), `act` is the click, `done` says its work is over, `tidy`
// closes what it opened (not timed). `bareOfPrepare`: the bare side runs
// the statements `prepare` ran (the report whose closing is timed).
struct Action {
    const char* word = "";  // BENCH_CLICKS's
    const char* name = "";
    std::function<void(core::Session&)> prepare;
    std::function<void(core::Session&)> act;
    std::function<bool(core::Session&)> done;
    std::function<void(core::Session&)> tidy;
    bool bareOfPrepare = false;
};

struct Gaps {
    double click = 0;    // ms from the click to the first tick after it
    double longest = 0;  // ms, the longest between two ticks until done
};

// The action timed: a 10 ms timer on the window's thread, the click from
// the event loop.
Gaps Time(core::Session& s, const Action& a) {
    Gaps g;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 clickedAt = -1;
    bool ticked = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        g.longest = std::max(g.longest, (now - last) * 1e-6);
        last = now;
        if (clickedAt >= 0 && !ticked) {
            g.click = (now - clickedAt) * 1e-6;
            ticked = true;
        }
    });
    tick.start(10);
    bool acted = false;
    QTimer::singleShot(30, [&] {
        clickedAt = clock.nsecsElapsed();
        a.act(s);
        acted = true;
    });
    WaitUntil([&] { return acted && ticked && a.done(s); });
    const qint64 now = clock.nsecsElapsed();
    g.longest = std::max(g.longest, (now - last) * 1e-6);
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string file = bench::year::ShopFile();
    const char* only = std::getenv("BENCH_CLICKS");
    const int rounds = bench::Rounds(3);

    core::Session session;
    fixtures::ScriptedPrompt prompt;
    session.prompt = &prompt;
    session.LoggedUserName = "Bench";
    session.ShopName = "Bench Shop";
    session.UserAdmin = 1;
    session.OrderFormMode = rules::floor::kSaleToFloor;
    session.PurchaseFormMode = 1;
    session.reports = std::make_unique<report::Reports>();
    core::wiring::DeclareEveryDesign(*session.reports);
    sql::ConnectionProperties p;
    p.InitialCatalog = "Shop";
    auto db = std::make_unique<sql::SqliteConnection>(p, file);
    db->Open();
    sqlite3* handle = db->Handle();
    session.MainConnection = std::move(db);
    session.MainConnectionString = session.MainConnection->ConnectionString();
    sqlite3* bare = bench::year::BareHandle(file);

    std::unique_ptr<customer_accounts::frmVouchers> vouchers;
    std::unique_ptr<day_closing::FrmDailyReport> daily;
    std::unique_ptr<goods_received::frmPurchase> grn;
    std::unique_ptr<floor_transfers::frmFloorSale> floorWindow;
    const auto listsIn = [](const QWidget* w) { return w && !core::FillingLists(*w); };

    std::vector<Action> actions;
    actions.push_back({"summry", "Vouchers, Report List, Summry (All, every account)",
                       [&](core::Session& s) {
                           vouchers = std::make_unique<customer_accounts::frmVouchers>(s);
                           vouchers->Show();
                           WaitUntil([&] { return listsIn(vouchers.get()); });
                           vouchers->dbOption.ChooseRowWhere("Options", "All");
                           if (!vouchers->AllAccount.isChecked()) vouchers->AllAccount.click();
                       },
                       [&](core::Session&) { vouchers->cmdSummary.Press(); },
                       [&](core::Session& s) { return ReportShown(s) || !prompt.shown.empty(); },
                       [&](core::Session& s) {
                           CloseReportWindow(s);
                           vouchers.reset();
                       }});
    actions.push_back({"salecross", "Day closing, Day Wise Sale Cross Report, the year",
                       [&](core::Session& s) {
                           daily = std::make_unique<day_closing::FrmDailyReport>(s);
                           daily->Show();
                           WaitUntil([&] { return listsIn(daily.get()); });
                           daily->FDate->SetValue(QDate(2024, 1, 1));
                           daily->TDate->SetValue(QDate(2024, 12, 31));
                           daily->ReportList->ChooseRowWhere("ReportName",
                                                             " Day Wise Sale Cross Report ");
                       },
                       [&](core::Session&) { daily->BtnPrint->Press(); },
                       [&](core::Session& s) { return ReportShown(s) || !prompt.shown.empty(); },
                       [&](core::Session& s) {
                           CloseReportWindow(s);
                           daily.reset();
                       }});
    auto openGrn = [&](core::Session& s) {
        grn = std::make_unique<goods_received::frmPurchase>(s);
        grn->Show();
        WaitUntil([&] { return listsIn(grn.get()); });
    };
    actions.push_back({"grnorders", "Goods received, \"::\" (every order)", openGrn,
                       [&](core::Session&) { grn->PoRefresh.Press(); },
                       [&](core::Session&) { return listsIn(grn.get()); },
                       [&](core::Session&) { grn.reset(); }});
    actions.push_back({"grnunposted", "Goods received, \"::\" (the orders not received)", openGrn,
                       [&](core::Session&) { grn->btnUnPostPo.Press(); },
                       [&](core::Session&) { return listsIn(grn.get()); },
                       [&](core::Session&) { grn.reset(); }});
    actions.push_back({"floor", "Sale to floor, \"::\" (its documents)",
                       [&](core::Session& s) {
                           floorWindow = std::make_unique<floor_transfers::frmFloorSale>(s);
                           floorWindow->Show();
                           WaitUntil([&] { return listsIn(floorWindow.get()); });
                       },
                       [&](core::Session&) { floorWindow->PoRefresh.Press(); },
                       [&](core::Session&) { return listsIn(floorWindow.get()); },
                       [&](core::Session&) { floorWindow.reset(); }});
    {
        Action close;
        close.word = "close";
        close.name = "Closing the report window: bill listing, All Date (the year)";
        close.prepare = ShowYearListing;
        close.act = [](core::Session& s) { s.reports->OpenViewer()->close(); };
        close.done = [](core::Session& s) { return s.reports->OpenViewer() == nullptr; };
        // what the close let go is freed before the next round
        close.tidy = [](core::Session&) { sql::WaitFreed(); };
        close.bareOfPrepare = true;
        actions.push_back(close);
    }

    // Summry and the sale cross again, the report window showing the year's
    // bill listing when the click comes: the new run lets it go.
    for (const char* word : {"summry", "salecross"}) {
        for (const Action& a : std::vector<Action>(actions)) {
            if (std::string(a.word) != word) continue;
            Action after = a;
            after.word = a.word == std::string("summry") ? "aftersummry" : "aftersalecross";
            after.name = a.word == std::string("summry")
                             ? "Summry, the report window showing the year's bill listing"
                             : "Day Wise Sale Cross, the report window showing the year's bill "
                               "listing";
            after.prepare = [prepare = a.prepare](core::Session& s) {
                ShowYearListing(s);
                prepare(s);
            };
            after.tidy = [tidy = a.tidy](core::Session& s) {
                tidy(s);
                sql::WaitFreed();
            };
            actions.push_back(after);
        }
    }

    bench::PrintHeader();
    for (const Action& a : actions) {
        if (only && !Named(only, a.word)) continue;
        // the statements of one run, caught as SQLite runs them, on a
        // connection that gives no reader or worker
        bench::year::Caught caught;
        {
            std::unique_ptr<sql::Connection> real = std::move(session.MainConnection);
            session.MainConnection = std::make_unique<sql::ForwardingConnection>(*real);
            if (a.bareOfPrepare)
                sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, bench::year::Trace, &caught);
            a.prepare(session);
            if (!a.bareOfPrepare)
                sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, bench::year::Trace, &caught);
            a.act(session);
            WaitUntil([&] { return a.done(session); });
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
            a.tidy(session);
            session.MainConnection = std::move(real);
        }
        for (const ui::Shown& said : prompt.shown)
            std::fprintf(stderr, "%s said: %s\n", a.word, said.text.c_str());
        prompt.Clear();
        long long bareRows = 0;
        std::vector<double> clicks, longest, bares, clickRatios, longestRatios;
        for (int r = 0; r < rounds; ++r) {
            Gaps g;
            double b = 0;
            auto program = [&] {
                a.prepare(session);
                g = Time(session, a);
                a.tidy(session);
            };
            auto bareRun = [&] {
                b = bench::Seconds(
                    [&] { bareRows = bench::year::StepBare(bare, caught.statements); });
            };
            if (r % 2 == 0) {
                program();
                bareRun();
            } else {
                bareRun();
                program();
            }
            for (const ui::Shown& said : prompt.shown)
                std::fprintf(stderr, "%s said: %s\n", a.word, said.text.c_str());
            prompt.Clear();
            clicks.push_back(g.click / 1000);
            longest.push_back(g.longest / 1000);
            bares.push_back(b);
            clickRatios.push_back(b > 0 ? g.click / 1000 / b : 0);
            longestRatios.push_back(b > 0 ? g.longest / 1000 / b : 0);
        }
        auto paired = [&](const std::vector<double>& ratios, const std::vector<double>& times) {
            bench::Paired out;
            out.ratio = bench::Median(ratios);
            out.low = *std::min_element(ratios.begin(), ratios.end());
            out.high = *std::max_element(ratios.begin(), ratios.end());
            out.secondsA = bench::Median(times);
            out.secondsB = bench::Median(bares);
            return out;
        };
        const std::string versus = "bare SQLite, the same " +
                                   std::to_string(caught.statements.size()) + " reading statements";
        bench::PrintRow("click_gap", std::string(a.name) + ": click, thread held", bareRows, versus,
                        paired(clickRatios, clicks));
        bench::PrintRow("click_gap", std::string(a.name) + ": longest gap until done", bareRows,
                        versus, paired(longestRatios, longest));
    }
    sqlite3_close(bare);
    return 0;
}
