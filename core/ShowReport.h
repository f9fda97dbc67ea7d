#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ReportRun.h"
#include "core/report/Design.h"
#include "core/sql/Recordset.h"
#include "core/sql/RunWatch.h"

namespace core {
struct Session;
}

namespace sql {
class Connection;
}

namespace report {

class ReportViewer;
class RowsRead;

// Text objects to set, by object name: {{"ShopName", s.ShopName}, ...}.
using TextValues = std::vector<std::pair<std::string, std::string>>;

// The variant a report site uses.
struct ShowOptions {
    int zoom = 0;                       // percent (95, 125); 0 leaves the viewer's own zoom
    bool bringToFront = true;           // false: the viewer gets the report without coming forward
    bool keepQuery = true;              // the query text is left in SqlText
    std::vector<std::string> suppress;  // objects to hide on this run
    // A line above everything on the sheet, for this run only (Design::SetNotice).
    std::string notice;
    // While the rows are read off the window's thread: that line as far as
    // it can be told so far ("" for none), for the first look at page 1.
    std::function<std::string()> noticeSoFar;
    // The rows of a read that went on in the background go into SharedRs
    // too, where a report's handler must leave them there; otherwise
    // SharedRs is left empty (ShowRequest::read).
    bool keepRows = false;
};

// The rows of `query` as a report shown over them holds them: read forward
// and packed (sql::Recordset::Packed), keeping only the fields the design
// and its same-rows subreports read (Design::FieldsRead; every field when
// they name none). What every report fetched by query gets, so that a long
// listing is held in bytes, not Values.
sql::Recordset FetchRows(sql::Connection& db, const std::string& query, const Design& design);

// The same rows read off the window's thread through a connection of their
// own (Connection::NewReader, RowsRead), waiting for a short read; null when
// the database gives no such connection (the caller then fetches them
// itself).
std::shared_ptr<RowsRead> StartReadingRows(sql::Connection& db, const std::string& query,
                                           const Design& design);

// The rows a run of the rules makes with several statements (a work table
// filled, then read), on the connection given, watched through `watch`.
using core::FillRows;

// The same for such a run: `fill` runs off the window's thread on a
// connection of its own that may write only its own temporary tables
// (Connection::NewWorker), its finished rows read as the design holds them
// (watch.read), waiting for a short run; null when the database gives no
// such connection (the caller then runs it on its own connection).
// `rewrites`: the fill first rewrites tables of the database itself (the
// balances a summary is made of, in a transaction of its own, committed
// before the rows are made), so it runs on a connection that may write them
// (Connection::NewWriter); a stop before that commit rolls it back.
std::shared_ptr<RowsRead> StartFillingRows(sql::Connection& db, FillRows fill, const Design& design,
                                           bool rewrites = false);

// One report to show: the design, where its rows come from, where it is
// shown, and how.
struct ShowRequest {
    std::shared_ptr<Design> design;
    // Where the rows come from, the first of these given:
    //  - `read`: rows still being read (StartReadingRows or StartFillingRows
    //    gave a read that is not Done): the viewer shows its bar, and the
    //    rows, once in, go to the design unless `accept` refuses them (then
    //    a report window closes). SharedRs gets them only with
    //    ShowOptions::keepRows: it would keep every row of a long report
    //    after its window is closed;
    //  - `rows`: rows the site has read itself (SharedRs after a run of
    //    updates, say): they go to the design (steps 3 and 5 below);
    //  - `query`: read here, steps 1 to 5 below: SqlText := the query (unless
    //    keepQuery is off), the design's saved data discarded, the rows into
    //    SharedRs (FetchRows: only the fields the design reads; off the
    //    window's thread where the database allows, the report then shown
    //    as `read` is once a long read is under way) and to the design;
    //  - none: the design prints from its own data, the rows of its stored
    //    query (read as StartReadingRows reads, off the window's thread
    //    where the database allows, else on MainConnection; SharedRs and
    //    SqlText are not touched), or none when it has no stored query.
    std::shared_ptr<RowsRead> read;
    std::optional<sql::Recordset> rows;
    std::optional<std::string> query;
    std::function<bool(const sql::Recordset&)> accept;  // for rows read in the background
    // A background read that fails is told here, as the site tells a read
    // that fails at once; by default the error's text through the session's
    // prompt.
    std::function<void(const std::exception_ptr&)> failed;
    // A window with a viewer of its own (the day-closing window, the
    // goods-received checking window): the report goes there, and nothing is
    // brought forward. Null: the report window.
    ReportViewer* viewer = nullptr;
    TextValues texts;
    ShowOptions options;
};

// The one way a report is shown (over the session: the window layer and the
// report engine do not know it):
//  1. SqlText := query (unless keepQuery is off);
//  2./3. the design's saved data is discarded;
//  4. the query runs on MainConnection into SharedRs (FetchRows: only the
//     fields the design reads);
//  5. the design gets the rows of SharedRs (its same-rows subreports too);
//  6. its text objects are set, and the objects to hide hidden;
//  7./8. it becomes the viewer's report and is laid out;
//  9. the zoom, when one is given;
// 10. the report window comes to the front (unless bringToFront is off, or
//     the report goes into a window's own viewer).
// Errors are not trapped: a failing query throws sql::DbError with the
// viewer left as it was.
void Show(core::Session& s, ShowRequest request);

// Show over a query, and over rows the site has read, into the report window.
void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const std::string& query,
                const TextValues& texts = {}, const ShowOptions& options = {});
void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const sql::Recordset& rows,
                const TextValues& texts = {}, const ShowOptions& options = {});

}  // namespace report
