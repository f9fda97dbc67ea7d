// The department reports of the purchase report window (the purchase-versus-
// sale sheet, the profit sheet, the margin report) and its percentage
// what-if: the window's boxes turned into the rules' structs
// (rules/DepartmentReports.h), and the results back into boxes and the
// report window.

#include "reports/PurchaseReportDepartment.h"

#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/ItemRules.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/report/ReportViewer.h"
#include "core/sql/Connection.h"
#include "core/sql/LockWait.h"
#include "core/sql/Rounding.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Value.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "reports/frmPurchaseReportDetail.h"
#include "rules/DepartmentReports.h"
#include "rules/PostingLock.h"

namespace reports {

namespace {

rules::reports::DepartmentBoxes DepartmentBoxesOf(const rules::reports::PurchaseReportBoxes& b) {
    rules::reports::DepartmentBoxes d;
    d.from = b.from;
    d.to = b.to;
    d.allDates = b.allDates;
    d.invoice = b.invoice;
    d.afterToday = b.afterToday;
    d.suppliers = b.suppliers;
    d.allSuppliers = b.allSuppliers;
    d.departments = b.departments;
    d.allDepartments = b.allDepartments;
    d.dashDepartments = b.departmentChoice;
    d.allItems = b.allItems;
    d.profitTable = b.profitTable;
    return d;
}

rules::reports::DepartmentFilters DepartmentFiltersOf(const rules::reports::PurchaseFilters& f) {
    return {f.DateFilter, f.SupplierFilter, f.DepartmentFilter};
}

// Runs a department rule over the window's filter texts: the rule rebuilds
// the ones it uses, and what it leaves stays for the next report, even when
// it stops half-way.
template <class Rule>
auto WithFilters(rules::reports::PurchaseFilters& f, Rule&& rule) {
    struct Back {
        rules::reports::PurchaseFilters& f;
        rules::reports::DepartmentFilters d;
        ~Back() {
            f.DateFilter = d.DateFilter;
            f.SupplierFilter = d.SupplierFilter;
            f.DepartmentFilter = d.DepartmentFilter;
        }
    } back{f, DepartmentFiltersOf(f)};
    return rule(back.d);
}

rules::reports::PurchaseReport AsPurchaseReport(rules::reports::DepartmentReport r) {
    rules::reports::PurchaseReport out;
    out.run = std::move(r.run);
    out.rows = std::move(r.rows);
    out.refusal = std::move(r.refusal);
    return out;
}

}  // namespace

rules::reports::PurchaseReport DepartmentPurchaseSale(sql::Connection& main,
                                                      const rules::reports::PurchaseReportBoxes& b,
                                                      rules::reports::PurchaseFilters& f) {
    return AsPurchaseReport(WithFilters(f, [&](rules::reports::DepartmentFilters& d) {
        return PurchaseSaleSheet(main, DepartmentBoxesOf(b), d);
    }));
}

rules::reports::PurchaseReport DepartmentProfit(sql::Connection& main,
                                                const rules::reports::PurchaseReportBoxes& b,
                                                rules::reports::PurchaseFilters& f) {
    return AsPurchaseReport(WithFilters(f, [&](rules::reports::DepartmentFilters& d) {
        return ProfitSheet(main, DepartmentBoxesOf(b), d);
    }));
}

rules::reports::PurchaseReport DepartmentMargin(sql::Connection& main,
                                                const rules::reports::PurchaseReportBoxes& b,
                                                rules::reports::PurchaseFilters& f) {
    return AsPurchaseReport(WithFilters(f, [&](rules::reports::DepartmentFilters& d) {
        return MarginSheet(main, DepartmentBoxesOf(b), d);
    }));
}

// A department sheet over a year of a grown shop takes seconds: planned
// here, its tables filled and read on a connection of their own off the
// window's thread (the report window's bar and Cancel), or here where the
// database gives none. Once its rows are in, its tables are written into the
// shop's (a later margin or percentage report reads them) and, for report
// 3, the departments' margins; a run stopped part way writes nothing.
void frmPurchaseReportDetail::ShowDepartmentSheet(rules::reports::DepartmentSheet which) {
    namespace rr = rules::reports;
    core::Session& session = Session();
    const rr::DepartmentBoxes boxes = DepartmentBoxesOf(Boxes());
    rr::DepartmentFilters planned;
    rr::DepartmentReport plan;
    try {
        ui::BusyCursor busy;
        plan = WithFilters(Filters(), [&](rr::DepartmentFilters& d) {
            rr::DepartmentReport p =
                rr::PlanSheet(which, core::MainConnectionOf(session), boxes, d);
            planned = d;
            return p;
        });
    } catch (const std::exception& e) {
        const char* what = which == rr::DepartmentSheet::PurchaseSale
                               ? "The department wise purchase and sale report"
                           : which == rr::DepartmentSheet::Profit ? "The profit report"
                                                                  : "The margin report";
        Prompt().Message(std::string(what) + " cannot be shown: " + core::DescribeError(e),
                         ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    if (plan.Refused()) {
        Prompt().Message(plan.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    // Written by the fill, read here once its rows are in.
    struct Made {
        rr::DepartmentReport report;
        rr::DepartmentFilters filters;
    };
    auto made = std::make_shared<Made>();
    // The program's own connection (no worker to be had) fills the shop's
    // tables itself, as before; compared, never used, by the fill.
    const sql::Connection* program = &core::MainConnectionOf(session);
    auto fill = [which, boxes, planned, made, program](sql::Connection& c,
                                                       const sql::RunWatch& watch) {
        rr::DepartmentFilters f = planned;
        made->report = rr::MakeSheet(which, c, boxes, f, watch, &c != program);
        made->filters = f;
        return made->report.rows;
    };
    core::ReportRun run = plan.run;
    run.textsOfRows = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    QPointer<frmPurchaseReportDetail> window(this);
    auto done = [&session, window, made, which, texts = run.textsOfRows,
                 what = run.what](const sql::Recordset& rows) {
        ui::Prompt& prompt = session.prompt ? *session.prompt : ui::DesktopPrompt();
        const std::string caption = window ? window->Caption() : std::string();
        rr::DepartmentReport& r = made->report;
        if (r.Refused()) {
            prompt.Message(r.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, caption);
            return false;
        }
        if (window) {
            rr::PurchaseFilters& f = window->Filters();
            f.DateFilter = made->filters.DateFilter;
            f.SupplierFilter = made->filters.SupplierFilter;
            f.DepartmentFilter = made->filters.DepartmentFilter;
        }
        try {
            rr::KeepTables(core::MainConnectionOf(session), r.tables);
        } catch (const std::exception& e) {
            prompt.Message(what + " cannot be shown: its table was not written (" +
                               core::DescribeError(e) + ").",
                           ui::Buttons::Ok, ui::Icon::Exclamation, caption);
            return false;
        }
        *texts = r.run.texts;
        // The margins of a sheet that lists a line (an empty one is told
        // instead of shown).
        if (which == rr::DepartmentSheet::PurchaseSale && rows.RecordCount() > 0) {
            try {
                rr::WriteBackMargins(core::MainConnectionOf(session), r.margins);
            } catch (const std::exception& e) {
                prompt.Message(
                    "The departments' margins were not written: " + core::DescribeError(e),
                    ui::Buttons::Ok, ui::Icon::Exclamation, caption);
            }
        }
        r.rows = sql::Recordset();  // the report holds them
        return true;
    };
    std::shared_ptr<core::ReadingLooks> looks;
    if (rr::SheetReadsBills(which, boxes))
        looks = rules::day_closing::PostingLooks(core::MainConnectionOf(session));
    ui::BusyCursor busy;
    run.fill = fill;
    run.done = done;
    run.looks = looks;
    core::RunReport(session, run);
}

// Report 3: the sheet, and once its rows are in the departments' margins.
void frmPurchaseReportDetail::ShowDepartmentPurchaseSale() {
    ShowDepartmentSheet(rules::reports::DepartmentSheet::PurchaseSale);
}

void frmPurchaseReportDetail::ShowDepartmentProfit() {
    ShowDepartmentSheet(rules::reports::DepartmentSheet::Profit);
}

void frmPurchaseReportDetail::ShowMarginReport() {
    ShowDepartmentSheet(rules::reports::DepartmentSheet::Margin);
}

bool frmPurchaseReportDetail::Percent(double& sale, double& margin, double& result) {
    const std::optional<double> cost = core::Percent(sale, margin);
    if (!cost) return false;
    result = *cost;
    return true;
}

// "Calculate": the cost behind the typed sale at the typed margin, and the
// profit of the two boxes as they then read.
void frmPurchaseReportDetail::Command1_Click() {
    double sale = Sale->Number();
    double margin = P->Number();
    double cost = 0;
    if (!Percent(sale, margin, cost)) {
        Prompt().Message("No cost reaches a sale of " + sql::FormatNumber(sale) +
                             " at a margin of " + sql::FormatNumber(margin) +
                             " %: a margin of -100 % or less leaves nothing of any cost.",
                         ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    Cost->SetNumber(cost);
    Profit->SetNumber(sql::DecimalValue(Sale->Number() - Cost->Number()));
}

// "Calculate Percentage": the period's table rebuilt, its purchases and
// sales totalled and raised by the typed percents. Over a year of bills the
// rebuild takes seconds: it runs on a connection of its own off the
// window's thread (the table a copy private to it, so the shop's write lock
// is not held and saves elsewhere go on), with the bar and Cancel under the
// boxes; once it ends, the table's rows are written into the shop's in one
// short transaction and the totals shown. Cancel, or the window's closing,
// stops it with nothing written. Where the database gives no such
// connection it all runs here, as before.
struct frmPurchaseReportDetail::PercentRun {
    std::shared_ptr<report::RowsRead> read;
    // written by the run's thread, read here once it has ended
    rules::reports::PercentTotals totals;
    rules::reports::DepartmentFilters filters;
};

void frmPurchaseReportDetail::btnPercents_Click() {
    namespace rr = rules::reports;
    if (percentRun_) return;  // one at a time: its Cancel is beside it
    sql::Connection& main = core::MainConnectionOf(Session());
    std::shared_ptr<sql::Connection> worker = main.NewBulkWorker();
    if (!worker) {
        rr::PercentTotals totals;
        try {
            ui::BusyCursor busy;
            totals = WithFilters(Filters(), [&](rr::DepartmentFilters& d) {
                return rr::CalculatePercentage(main, DepartmentBoxesOf(Boxes()), d);
            });
        } catch (const std::exception& e) {
            Prompt().Message("The percentages cannot be calculated: " + core::DescribeError(e),
                             ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
            return;
        }
        auto run = std::make_shared<PercentRun>();
        run->totals = std::move(totals);
        run->filters = DepartmentFiltersOf(Filters());
        PercentDone(run);
        return;
    }
    auto run = std::make_shared<PercentRun>();
    run->filters = DepartmentFiltersOf(Filters());
    const rr::DepartmentBoxes boxes = DepartmentBoxesOf(Boxes());
    {
        ui::BusyCursor busy;
        run->read = report::RowsRead::Start(
            std::move(worker),
            [boxes, made = run.get()](sql::Connection& c, std::atomic<long long>* done,
                                      const std::atomic<bool>* stop,
                                      const report::RowsRead::Watch&) {
                sql::RunWatch watch;
                watch.stop = stop;
                watch.rows = done;
                made->totals = rr::MakePercentage(c, boxes, made->filters, watch, true);
                return sql::Recordset();
            },
            report::RowsRead::ShortRead::Rows(), report::RowsRead::ShortRead::WaitMs());
    }
    if (run->read->Done()) {
        PercentDone(run);
        return;
    }
    percentRun_ = run;
    btnPercents->setEnabled(false);
    btnPercentReport->setEnabled(false);
    lblPercentWork->SetCaption("Calculating the percentages");
    percentWork->show();
    btnPercentCancel->setEnabled(true);
    if (!percentTicker_) {
        percentTicker_ = new QTimer(this);
        percentTicker_->setInterval(50);
        connect(percentTicker_, &QTimer::timeout, this, [this] { PercentTick(); });
    }
    percentTicker_->start();
}

void frmPurchaseReportDetail::PercentTick() {
    if (!percentRun_) return;
    if (!percentRun_->read->Done()) {
        lblPercentWork->SetCaption(
            "Calculating the percentages: " + std::to_string(percentRun_->read->RowsSoFar()) +
            " statements run");
        return;
    }
    // Its rows go into the shop's table in a short transaction of this
    // thread, and its totals in a box: not while a save of this thread waits
    // for the write lock or holds it. The next tick looks again.
    if (sql::WriteUnderWayHere()) return;
    const std::shared_ptr<PercentRun> run = percentRun_;
    EndPercentRun();
    PercentDone(run);
}

// The run's bar and Cancel go, its thread stopped (when still at work) and
// ended; what it made is dropped unless the caller took it first.
void frmPurchaseReportDetail::EndPercentRun() {
    if (percentTicker_) percentTicker_->stop();
    const std::shared_ptr<PercentRun> run = std::move(percentRun_);
    percentRun_.reset();
    if (run && !run->read->Done()) run->read->Stop();
    percentWork->hide();
    btnPercents->setEnabled(true);
    btnPercentReport->setEnabled(true);
}

void frmPurchaseReportDetail::btnPercentCancel_Click() {
    if (!percentRun_) return;
    EndPercentRun();
    Prompt().Message(
        "The percentages were not calculated: Cancel was pressed before the run ended. Nothing "
        "was written: the department table and the four boxes stay as they were.",
        ui::Buttons::Ok, ui::Icon::Information, Caption());
}

void frmPurchaseReportDetail::Form_Unload(int& /*cancel*/) {
    EndPercentRun();
}

// A run that has ended: its filter texts kept for the next report, its
// table written into the shop's, then its totals shown (or why there are
// none).
void frmPurchaseReportDetail::PercentDone(const std::shared_ptr<PercentRun>& run) {
    namespace rr = rules::reports;
    auto keepFilters = [&] {
        rr::PurchaseFilters& f = Filters();
        f.DateFilter = run->filters.DateFilter;
        f.SupplierFilter = run->filters.SupplierFilter;
        f.DepartmentFilter = run->filters.DepartmentFilter;
    };
    if (run->read) {
        try {
            run->read->Rows();
        } catch (const std::exception& e) {
            keepFilters();
            Prompt().Message("The percentages cannot be calculated: " + core::DescribeError(e),
                             ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
            return;
        }
    }
    keepFilters();
    const rr::PercentTotals& totals = run->totals;
    if (!totals.saleQuery.empty()) Session().SqlText = totals.saleQuery;
    try {
        ui::BusyCursor busy;
        rr::KeepTables(core::MainConnectionOf(Session()), totals.tables);
    } catch (const std::exception& e) {
        Prompt().Message(
            "The percentages were not calculated: the department table could not be written (" +
                core::DescribeError(e) +
                "). The table and the four boxes stay as they were; press \"Calculate "
                "Percentage\" again.",
            ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    if (totals.Refused()) {
        Prompt().Message(totals.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    PA->SetNumber(totals.purchases);
    SA->SetNumber(totals.sales);
    TP->SetNumber(rr::Raised(PA->Number(), PP->Number()));
    TS->SetNumber(rr::Raised(SA->Number(), SP->Number()));
}

// "Percentage Report": the table's purchases and sales raised in place by
// the typed percents (again on every press), and the sheet of its rows.
void frmPurchaseReportDetail::btnPercentReport_Click() {
    rules::reports::DepartmentReport report;
    try {
        ui::BusyCursor busy;
        report = rules::reports::PercentageReport(
            core::MainConnectionOf(Session()), DepartmentBoxesOf(Boxes()),
            DepartmentFiltersOf(Filters()), PP->Number(), SP->Number());
    } catch (const std::exception& e) {
        Prompt().Message("The percentage report cannot be shown: " + core::DescribeError(e),
                         ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
        return;
    }
    ui::BusyCursor busy;
    report.run.rows = report.rows;
    core::RunReport(Session(), report.run);
}

}  // namespace reports
