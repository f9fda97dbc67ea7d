#include "core/ShowReport.h"

#include <stdexcept>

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

// Steps 6 to 9 into a viewer.
void Into(ReportViewer& viewer, const std::shared_ptr<Design>& design, const TextValues& texts,
          const ShowOptions& o) {
    for (const auto& [name, text] : texts) design->SetText(name, text);
    for (const auto& name : o.suppress) design->Suppress(name);
    design->SetNotice(o.notice);
    viewer.SetReportSource(design);
    viewer.ViewReport();
    if (o.zoom > 0) viewer.SetZoom(o.zoom);
}

// Steps 6 to 10 in the report window.
void Present(core::Session& s, const std::shared_ptr<Design>& design, const TextValues& texts,
             const ShowOptions& o) {
    Reports& reports = ReportsOf(s);
    Into(*reports.Viewer()->CRV, design, texts, o);
    if (o.bringToFront) reports.BringToFront();
}

// Steps 1 to 5.
void Fetch(core::Session& s, const std::shared_ptr<Design>& design, const std::string& query,
           const ShowOptions& o) {
    if (!design) throw std::logic_error("ShowReport without a design");
    if (o.keepQuery) s.SqlText = query;
    design->DiscardSavedData();
    s.SharedRs = FetchRows(core::MainConnectionOf(s), query, *design);
    Feed(*design, std::make_shared<const sql::Recordset>(s.SharedRs));
}

}  // namespace

sql::Recordset FetchRows(sql::Connection& db, const std::string& query, const Design& design) {
    const std::unique_ptr<sql::RowStream> rows = db.Stream(query);
    return sql::Recordset::Packed(*rows, design.FieldsRead());
}

void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const std::string& query,
                const TextValues& texts, const ShowOptions& options) {
    ReportsOf(s);  // no window to show it in: fail before the query runs
    Fetch(s, design, query, options);
    Present(s, design, texts, options);
}

void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const sql::Recordset& rows,
                const TextValues& texts, const ShowOptions& options) {
    if (!design) throw std::logic_error("ShowReport without a design");
    Feed(*design, std::make_shared<const sql::Recordset>(rows));
    Present(s, design, texts, options);
}

void ShowReportIn(ReportViewer& viewer, core::Session& s, const std::shared_ptr<Design>& design,
                  const std::string& query, const TextValues& texts, const ShowOptions& options) {
    Fetch(s, design, query, options);
    Into(viewer, design, texts, options);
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
