#include "core/ShowReport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/Errors.h"
#include "core/Session.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Connection.h"
#include "core/ui/Prompt.h"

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

// Steps 6 to 9 into a viewer; `read`, when given, shows the report once
// its rows are read, in place of ViewReport.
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
    frmPrint* window = reports.Viewer();
    if (read && o.bringToFront) {
        // in front first: the read shows its bar there
        reports.BringToFront();
        Into(*window->CRV, design, texts, o, read);
        return;
    }
    Into(*window->CRV, design, texts, o, read);
    if (o.bringToFront) reports.BringToFront();
}

// The rows of a read that went on in the background, for the viewer: to the
// design unless `accept` refuses them.
ReportViewer::RowsFeed FeedWhenRead(core::Session& s, const std::shared_ptr<Design>& design,
                                    std::function<bool(const sql::Recordset&)> accept,
                                    bool keepRows = false) {
    return [&s, design, accept = std::move(accept),
            keepRows](const std::shared_ptr<const sql::Recordset>& rows) {
        if (accept && !accept(*rows)) return false;
        s.SharedRs = keepRows ? *rows : sql::Recordset();
        Feed(*design, rows);
        return true;
    };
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

// Steps 1 to 5 with the rows read off the window's thread where the database
// allows: a short read is in when this returns (the rows in SharedRs, as
// Fetch leaves them); a long one is returned, not Done.
std::shared_ptr<RowsRead> FetchOrStart(core::Session& s, const std::shared_ptr<Design>& design,
                                       const std::string& query, const ShowOptions& o) {
    if (!design) throw std::logic_error("ShowReport without a design");
    if (o.keepQuery) s.SqlText = query;
    design->DiscardSavedData();
    std::shared_ptr<RowsRead> read = StartReadingRows(core::MainConnectionOf(s), query, *design);
    if (!read) {
        Fetch(s, design, query, o);
        return nullptr;
    }
    if (!read->DoneAtOnce()) return read;
    s.SharedRs = *read->Rows();
    Feed(*design, std::make_shared<const sql::Recordset>(s.SharedRs));
    return nullptr;
}

// The rows of a read that is one step of a longer run, counted for the bar
// on from what the run's steps before it counted: the bar goes on up through
// the run's work and then its rows, never back to nought.
class CountedOn : public sql::RowStream {
  public:
    CountedOn(std::unique_ptr<sql::RowStream> rows, std::atomic<long long>* count)
        : rows_(std::move(rows)), count_(count), from_(count ? count->load() : 0) {}
    int FieldCount() const override { return rows_->FieldCount(); }
    const std::string& FieldName(int index) const override { return rows_->FieldName(index); }
    bool Next() override {
        const bool more = rows_->Next();
        if (more) ++n_;
        if (count_ && (!more || n_ % 1024 == 0)) count_->store(from_ + n_);
        return more;
    }
    const sql::Value& Field(int index) const override { return rows_->Field(index); }
    long long RecordsAffected() const override { return rows_->RecordsAffected(); }

  private:
    std::unique_ptr<sql::RowStream> rows_;
    std::atomic<long long>* count_;
    long long from_;
    long long n_ = 0;
};

}  // namespace

std::shared_ptr<RowsRead> StartReadingRows(sql::Connection& db, const std::string& query,
                                           const Design& design) {
    std::shared_ptr<sql::Connection> reader = db.NewReader();
    if (!reader) return nullptr;
    return RowsRead::Start(
        std::move(reader),
        [query, keep = design.FieldsRead()](sql::Connection& c, std::atomic<long long>* read,
                                            const std::atomic<bool>* stop,
                                            const RowsRead::Watch& watch) {
            const std::unique_ptr<sql::RowStream> rows = watch(c.Stream(query));
            return sql::Recordset::Packed(*rows, keep, read, stop);
        },
        RowsRead::ShortRead::Rows(), RowsRead::ShortRead::WaitMs());
}

std::shared_ptr<RowsRead> StartFillingRows(sql::Connection& db, FillRows fill, const Design& design,
                                           bool rewrites) {
    std::shared_ptr<sql::Connection> worker = rewrites ? db.NewWriter() : db.NewWorker();
    if (!worker) return nullptr;
    return RowsRead::Start(
        std::move(worker),
        [fill = std::move(fill), keep = design.FieldsRead()](
            sql::Connection& c, std::atomic<long long>* read, const std::atomic<bool>* stop,
            const RowsRead::Watch& watch) {
            sql::RunWatch w;
            w.stop = stop;
            w.rows = read;
            w.read = [&](sql::Connection& on, const std::string& query) {
                CountedOn rows(watch(on.Stream(query)), read);
                return sql::Recordset::Packed(rows, keep, nullptr, stop);
            };
            return fill(c, w);
        },
        RowsRead::ShortRead::Rows(), RowsRead::ShortRead::WaitMs());
}

sql::Recordset FetchRows(sql::Connection& db, const std::string& query, const Design& design) {
    const std::unique_ptr<sql::RowStream> rows = db.Stream(query);
    return sql::Recordset::Packed(*rows, design.FieldsRead());
}

void Show(core::Session& s, ShowRequest r) {
    const std::shared_ptr<Design>& design = r.design;
    const ShowOptions& o = r.options;
    // Steps 6 to 10, into the request's viewer or the report window.
    auto shown = [&](const std::function<void(ReportViewer&)>& read = {}) {
        if (r.viewer)
            Into(*r.viewer, design, r.texts, o, read);
        else
            Present(s, design, r.texts, o, read);
    };
    // A read still under way: its rows to the design once in.
    if (!r.failed)
        r.failed = [&s](const std::exception_ptr& error) {
            ui::Prompt& prompt = s.prompt ? *s.prompt : ui::DesktopPrompt();
            prompt.Message(core::DescribeError(error), ui::Buttons::Ok, ui::Icon::Critical);
        };
    auto whenRead = [&](std::shared_ptr<RowsRead> read) {
        shown([&s, design, read = std::move(read), accept = std::move(r.accept),
               failed = std::move(r.failed), keepRows = o.keepRows,
               soFar = o.noticeSoFar](ReportViewer& viewer) mutable {
            viewer.ViewRead(design, std::move(read),
                            FeedWhenRead(s, design, std::move(accept), keepRows), soFar,
                            std::move(failed));
        });
    };
    if (r.read) {
        if (!design) throw std::logic_error("ShowReport without a design");
        whenRead(std::move(r.read));
        return;
    }
    if (r.rows) {
        if (!design) throw std::logic_error("ShowReport without a design");
        Feed(*design, std::make_shared<const sql::Recordset>(std::move(*r.rows)));
        shown();
        return;
    }
    if (r.query) {
        if (!r.viewer) ReportsOf(s);  // no window to show it in: fail before the query runs
        if (std::shared_ptr<RowsRead> read = FetchOrStart(s, design, *r.query, o)) {
            whenRead(std::move(read));
            return;
        }
        shown();
        return;
    }
    if (!design) throw std::logic_error("ShowReport without a design");
    design->DiscardSavedData();
    const std::string stored = design->StoredQueryText();
    if (!stored.empty()) {
        // A stored query may list every item of the shop: its rows are read
        // off the window's thread where the database allows, with the report
        // window's bar and Cancel. SharedRs is not touched either way.
        std::shared_ptr<RowsRead> read =
            StartReadingRows(core::MainConnectionOf(s), stored, *design);
        if (read && !read->DoneAtOnce()) {
            shown([design, read](ReportViewer& viewer) mutable {
                viewer.ViewRead(design, std::move(read),
                                [design](const std::shared_ptr<const sql::Recordset>& rows) {
                                    Feed(*design, rows);
                                    return true;
                                });
            });
            return;
        }
        Feed(*design,
             std::make_shared<const sql::Recordset>(
                 read ? *read->Rows() : FetchRows(core::MainConnectionOf(s), stored, *design)));
    }
    shown();
}

namespace {
ShowRequest RequestOf(const std::shared_ptr<Design>& design, const TextValues& texts,
                      const ShowOptions& options) {
    ShowRequest r;
    r.design = design;
    r.texts = texts;
    r.options = options;
    return r;
}
}  // namespace

void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const std::string& query,
                const TextValues& texts, const ShowOptions& options) {
    ShowRequest r = RequestOf(design, texts, options);
    r.query = query;
    Show(s, std::move(r));
}

void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const sql::Recordset& rows,
                const TextValues& texts, const ShowOptions& options) {
    ShowRequest r = RequestOf(design, texts, options);
    r.rows = rows;
    Show(s, std::move(r));
}

}  // namespace report
