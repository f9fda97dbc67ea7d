#include "core/ReportRun.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/Errors.h"
#include "core/Session.h"
#include "core/ShowReport.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Connection.h"
#include "core/sql/RunWatch.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"

namespace core {

namespace {

void Tell(Session& s, const std::string& text) {
    ui::Prompt& p = s.prompt ? *s.prompt : ui::DesktopPrompt();
    p.Message(text, ui::Buttons::Ok, ui::Icon::Information);
}

// The same words whether the query failed at once or in the background.
void TellQueryFailed(Session& s, const std::string& what, const std::string& why) {
    Tell(s, what + " cannot be shown: its query failed (" + why + ").");
}

// The design of the run, its saved data discarded; null when that failed
// (told).
std::shared_ptr<report::Design> DesignOf(Session& s, const ReportRun& run) {
    try {
        if (!s.reports) throw std::runtime_error("the program has no report window");
        std::shared_ptr<report::Design> design =
            run.shared ? s.reports->Shared(run.design) : s.reports->New(run.design);
        design->DiscardSavedData();
        for (const std::string& object : run.shown) design->Suppress(object, false);
        for (const std::string& section : run.hiddenSections) design->SuppressSection(section);
        return design;
    } catch (const std::exception& e) {
        Tell(s, run.what + " cannot be shown: the report design " + run.design + " failed (" +
                    e.what() + ").");
        return nullptr;
    }
}

// How the run is shown: its zoom, the objects it hides, its line above the
// sheet.
report::ShowOptions OptionsOf(const ReportRun& run) {
    report::ShowOptions options;
    options.zoom = run.zoom;
    options.suppress = run.hidden;
    options.notice = run.notice;
    return options;
}

bool Show(Session& s, const ReportRun& run, const std::shared_ptr<report::Design>& design) {
    // A sheet of headings and 0.00 totals looks like a report of nothing
    // sold or bought; say instead what was asked and why nothing came.
    if (!run.empty.empty() && s.SharedRs.RecordCount() == 0) {
        Tell(s, run.empty);
        return false;
    }
    try {
        report::ShowReport(s, design, s.SharedRs, run.texts, OptionsOf(run));
    } catch (const report::DesignError& e) {
        Tell(s, run.what + " cannot be shown: the report design " + run.design + " failed (" +
                    e.what() + ").");
        return false;
    } catch (const std::exception& e) {
        Tell(s,
             run.what + " cannot be shown: the report window failed (" + DescribeError(e) + ").");
        return false;
    }
    return true;
}

// The tail of a run whose rows are read (or made) by `read`, or were read
// here already when it is null or Done: the looks end, `done` takes the
// rows, then the sheet is shown; a long read shows the report window's bar
// and the rest follows once its rows are in.
bool ShowRead(Session& s, const ReportRun& run, const std::shared_ptr<report::Design>& design,
              std::shared_ptr<report::RowsRead> read, const std::shared_ptr<ReadingLooks>& looks,
              const std::function<bool(const sql::Recordset&)>& done, bool keepRows) {
    if (!read || read->DoneAtOnce()) {
        ReportRun shown = run;
        if (looks)
            if (std::string notice = looks->End(); !notice.empty())
                shown.notice = std::move(notice);
        if (done && !done(s.SharedRs)) return false;
        return Show(s, shown, design);
    }
    // A long read: the report window shows its bar; once the rows are in,
    // an empty result is said instead of a sheet, and the looks end.
    try {
        report::ShowOptions options = OptionsOf(run);
        options.keepRows = keepRows;
        // the early page carries the line the sheet will, as far as the
        // looks can tell it yet (once held or taken, the lock stays told)
        if (looks)
            options.noticeSoFar = [looks, run] {
                std::string notice = looks->End();
                return notice.empty() ? run.notice : notice;
            };
        report::ShowRequest request;
        request.design = design;
        request.read = std::move(read);
        request.accept = [&s, run, looks, design, done](const sql::Recordset& rows) {
            if (done && !done(rows)) return false;
            if (!run.empty.empty() && rows.RecordCount() == 0) {
                Tell(s, run.empty);
                return false;
            }
            if (looks)
                if (std::string notice = looks->End(); !notice.empty()) design->SetNotice(notice);
            return true;
        };
        // said as a query that fails at once is
        request.failed = [&s, what = run.what](const std::exception_ptr& error) {
            TellQueryFailed(s, what, DescribeError(error));
        };
        request.texts = run.texts;
        request.options = options;
        report::Show(s, std::move(request));
    } catch (const std::exception& e) {
        Tell(s,
             run.what + " cannot be shown: the report window failed (" + DescribeError(e) + ").");
        return false;
    }
    return true;
}

// The run over rows the rules have read already.
bool ShowRows(Session& s, const ReportRun& run, const std::shared_ptr<report::Design>& design) {
    if (!run.query.empty() && run.keepQuery) s.SqlText = run.query;
    s.SharedRs = *run.rows;
    return Show(s, run, design);
}

// The run over the rows of its query.
bool ReadQuery(Session& s, const ReportRun& run, const std::shared_ptr<report::Design>& design) {
    std::shared_ptr<report::RowsRead> read;
    try {
        if (run.keepQuery) s.SqlText = run.query;
        if (run.looks) run.looks->Begin();
        read = report::StartReadingRows(MainConnectionOf(s), run.query, *design);
        if (!read)
            s.SharedRs = report::FetchRows(MainConnectionOf(s), run.query, *design);
        else if (read->DoneAtOnce())
            s.SharedRs = *read->Rows();
    } catch (const std::exception& e) {
        TellQueryFailed(s, run.what, DescribeError(e));
        return false;
    }
    return ShowRead(s, run, design, std::move(read), run.looks, {}, false);
}

// The run over rows its fill makes.
bool MakeRows(Session& s, const ReportRun& run, const std::shared_ptr<report::Design>& design) {
    std::shared_ptr<report::RowsRead> read;
    try {
        if (run.looks) run.looks->Begin();
        read = report::StartFillingRows(MainConnectionOf(s), run.fill, *design, run.fillRewrites);
        if (!read)
            s.SharedRs = run.fill(MainConnectionOf(s), sql::RunWatch{});
        else if (read->DoneAtOnce())
            s.SharedRs = *read->Rows();
    } catch (const std::exception& e) {
        TellQueryFailed(s, run.what, DescribeError(e));
        return false;
    }
    // SqlText changes once the rows are in: a run stopped part way leaves
    // it as it was. The rows stay in SharedRs after a long run too: such a
    // sheet is of sums, and what its handler leaves there is read after it.
    auto finish = [&s, run, design](const sql::Recordset& rows) {
        if (run.done && !run.done(rows)) return false;
        if (run.textsOfRows)
            for (const auto& [name, text] : *run.textsOfRows) design->SetText(name, text);
        if (!run.query.empty() && run.keepQuery) s.SqlText = run.query;
        return true;
    };
    const bool shown =
        ShowRead(s, run, design, std::move(read), run.looks, finish, run.keepLongFilledRows);
    // A run cancelled once the fill has written says what it wrote.
    if (shown && run.written && s.reports)
        if (report::frmPrint* viewer = s.reports->OpenViewer())
            viewer->CRV->WhenCancelled(
                s.reports->WhileAlive([&s, written = run.written, note = run.writtenNote] {
                    if (written->load()) Tell(s, note);
                }));
    return shown;
}

}  // namespace

bool RunReport(Session& s, const ReportRun& run) {
    const std::shared_ptr<report::Design> design = DesignOf(s, run);
    if (!design) return false;
    if (run.rows) return ShowRows(s, run, design);
    if (run.fill) return MakeRows(s, run, design);
    return ReadQuery(s, run, design);
}

}  // namespace core
