#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ReportRun.h"
#include "core/report/Design.h"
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
    // SharedRs is left empty (ShowReportWhenRead).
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

// Shows the report of `design` over rows still being read (StartReadingRows
// gave a read that is not Done): the report window comes to the front with
// the bar, and the rows, once in, go to the design (SharedRs is left empty:
// it would keep every row of a long report after its window is closed) and
// the report is shown, unless `accept` refuses them: then the window closes
// (SharedRs gets them only with ShowOptions::keepRows).
void ShowReportWhenRead(core::Session& s, const std::shared_ptr<Design>& design,
                        std::shared_ptr<RowsRead> read, const TextValues& texts = {},
                        const ShowOptions& options = {},
                        std::function<bool(const sql::Recordset&)> accept = {});

// The one way a report is shown (over the session: the window layer and the
// report engine do not know it):
//  1. SqlText := query (unless keepQuery is off);
//  2./3. the design's saved data is discarded;
//  4. the query runs on MainConnection into SharedRs (FetchRows: only the
//     fields the design reads);
//  5. the design gets the rows of SharedRs (its same-rows subreports too);
//  6. its text objects are set, and the objects to hide hidden;
//  7./8. it becomes the report window's report and is laid out;
//  9. the zoom, when one is given;
// 10. the report window comes to the front.
// Errors are not trapped: a failing query throws sql::DbError with the
// viewer left as it was.
void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const std::string& query,
                const TextValues& texts = {}, const ShowOptions& options = {});

// The same for rows the site has read itself (SharedRs after a run of
// updates, say): steps 3 and 5 to 10.
void ShowReport(core::Session& s, const std::shared_ptr<Design>& design, const sql::Recordset& rows,
                const TextValues& texts = {}, const ShowOptions& options = {});

// No data handed over: the design prints from its own data, the rows of its
// stored query (read as StartReadingRows reads, off the window's thread
// where the database allows, else on MainConnection; SharedRs and SqlText
// are not touched), or none when it has no stored query.
void ShowReportWithoutData(core::Session& s, const std::shared_ptr<Design>& design,
                           const TextValues& texts = {}, const ShowOptions& options = {});

// The same sequences for a window with a viewer of its own (the day-closing
// window, the goods-received checking window): the report goes into that
// viewer, and nothing is brought forward.
void ShowReportIn(ReportViewer& viewer, core::Session& s, const std::shared_ptr<Design>& design,
                  const std::string& query, const TextValues& texts = {},
                  const ShowOptions& options = {});
void ShowReportIn(ReportViewer& viewer, core::Session& s, const std::shared_ptr<Design>& design,
                  const sql::Recordset& rows, const TextValues& texts = {},
                  const ShowOptions& options = {});
// ShowReportWhenRead into such a viewer: it shows its bar while the rows are
// read, and the report once they are in.
void ShowReportWhenReadIn(ReportViewer& viewer, core::Session& s,
                          const std::shared_ptr<Design>& design, std::shared_ptr<RowsRead> read,
                          const TextValues& texts = {}, const ShowOptions& options = {},
                          std::function<bool(const sql::Recordset&)> accept = {});

}  // namespace report
