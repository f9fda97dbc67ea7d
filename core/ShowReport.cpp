#include "core/ShowReport.h"

#include <functional>
#include <memory>
#include <stdexcept>

#include <QMdiSubWindow>

#include "core/Session.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Connection.h"

namespace report {

namespace {

Reports& ReportsOf(core::Session& s) {
    if (!s.reports) throw std::logic_error("The session has no report window (Session::reports)");
    return *s.reports;
}

void Feed(Design& d, const std::shared_ptr<const sql::Recordset>& rows) {
    d.DiscardSavedData();
    d.SetDataSource(rows);
    for (const auto& sub : d.Subreports()) {
        if (sub.sameRows && sub.design) {
            sub.design->DiscardSavedData();
            sub.design->SetDataSource(rows);
        }
    }
}

// Steps 6 to 9 into a viewer; `read`, when given, reads the rows and shows
// them in place of ViewReport.
void Into(ReportViewer& viewer, const std::shared_ptr<Design>& design, const TextValues& texts,
          const ShowOptions& o, const std::function<void(ReportViewer&)>& read = {}) {
    for (const auto& [name, text] : texts) design->SetText(name, text);
    for (const auto& name : o.suppress) design->Suppress(name);
    design->SetNotice(o.notice);
    if (read) {
        read(viewer);
    } else {
        viewer.SetReportSource(design);
        viewer.ViewReport();
    }
    if (o.zoom > 0) viewer.SetZoom(o.zoom);
}

// Steps 6 to 10 in the report window.
void Present(core::Session& s, const std::shared_ptr<Design>& design, const TextValues& texts,
             const ShowOptions& o, const std::function<void(ReportViewer&)>& read = {}) {
    Reports& reports = ReportsOf(s);
    const bool opened = reports.OpenViewer() != nullptr;
    frmPrint* window = reports.Viewer();
    try {
        if (read && o.bringToFront) {
            // in front first: a long read shows its bar there
            reports.BringToFront();
            Into(*window->CRV, design, texts, o, read);
            return;
        }
        Into(*window->CRV, design, texts, o, read);
    } catch (...) {
        // a query that fails leaves no empty report window behind
        if (!opened && reports.OpenViewer() == window) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                frame->close();
            else
                window->close();
        }
        throw;
    }
    if (o.bringToFront) reports.BringToFront();
}

// Steps 1 to 5. Where the database gives a connection of its own for the
// read (Connection::NewReader), the rows are read in the viewer, off the
// window's thread (the returned function, for Into); else here.
std::function<void(ReportViewer&)> Fetch(core::Session& s, const std::shared_ptr<Design>& design,
                                         const std::string& query, const ShowOptions& o) {
    if (!design) throw std::logic_error("ShowReport without a design");
    if (o.keepQuery) s.SqlText = query;
    design->DiscardSavedData();
    sql::Connection& main = core::MainConnectionOf(s);
    if (std::shared_ptr<sql::Connection> reader = main.NewReader()) {
        return [&s, design, query, reader](ReportViewer& viewer) mutable {
            // A read that ends before the viewer returns leaves its rows in
            // SharedRs too, as every report does; a long one does not: it
            // would keep them (hundreds of megabytes) after the report is
            // closed, for nobody.
            viewer.ViewQuery(design, std::move(reader), query,
                [&s, design](const std::shared_ptr<const sql::Recordset>& rows, bool whole) {
                    s.SharedRs = whole ? *rows : sql::Recordset();
                    Feed(*design, rows);
                });
        };
    }
    s.SharedRs = main.Execute(query);
    Feed(*design, std::make_shared<const sql::Recordset>(s.SharedRs));
    return {};
}

}  // namespace

void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const std::string& query,
                const TextValues& texts, const ShowOptions& options) {
    ReportsOf(s);  // no window to show it in: fail before the query runs
    auto read = Fetch(s, design, query, options);
    Present(s, design, texts, options, read);
}

void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const sql::Recordset& rows,
                const TextValues& texts, const ShowOptions& options) {
    if (!design) throw std::logic_error("ShowReport without a design");
    Feed(*design, std::make_shared<const sql::Recordset>(rows));
    Present(s, design, texts, options);
}

void ShowReportIn(ReportViewer& viewer, core::Session& s, const std::shared_ptr<Design>& design,
                  const std::string& query, const TextValues& texts, const ShowOptions& options) {
    auto read = Fetch(s, design, query, options);
    Into(viewer, design, texts, options, read);
}

void ShowReportIn(ReportViewer& viewer, core::Session& s, const std::shared_ptr<Design>& design,
                  const sql::Recordset& rows, const TextValues& texts, const ShowOptions& options) {
    if (!design) throw std::logic_error("ShowReport without a design");
    Feed(*design, std::make_shared<const sql::Recordset>(rows));
    Into(viewer, design, texts, options);
}

void ShowReportWithoutData(core::Session& s, const std::shared_ptr<Design>& design,
                           const TextValues& texts, const ShowOptions& options) {
    if (!design) throw std::logic_error("ShowReport without a design");
    design->DiscardSavedData();
    if (!design->StoredQueryText().empty())
        Feed(*design, std::make_shared<const sql::Recordset>(
                          core::MainConnectionOf(s).Execute(design->StoredQueryText())));
    Present(s, design, texts, options);
}

}  // namespace report
