#pragma once
// One run of a report as the report windows start it: a design by name, the
// query whose rows it prints, its texts, the objects it hides, the zoom.
// The rules that build a report return one; RunReport shows it and, when a
// step fails, tells the operator which one (the design, the query, the
// report window) with the error, and the window stays usable.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sql/Recordset.h"

namespace sql {
class Connection;
struct RunWatch;
}  // namespace sql

namespace core {

struct Session;

// A watch over the reading of a run's rows, in two looks, for a read that
// may go on after RunReport has returned: Begin as the read starts, End
// once its rows are in, giving the line its sheet must carry ("" for
// none): the rules' watch over the posting lock, say.
class ReadingLooks {
  public:
    virtual ~ReadingLooks() = default;
    virtual void Begin() = 0;
    virtual std::string End() = 0;
};

// Rows the rules make with several statements (a work table filled, then
// read: the sheets whose sums, balances or cross-tabs the rules work out),
// on the connection given, looking at the watch's stop between statements
// and rows and reading their finished rows through watch.Read.
using FillRows = std::function<sql::Recordset(sql::Connection& c, const sql::RunWatch& watch)>;

struct ReportRun {
    std::string what;       // the report in the messages: "The sale summary"
    std::string design;     // the design's name, a new instance per run
    bool shared = false;    // the design's one shared instance instead
    std::string query;      // run on MainConnection into SharedRs; left in SqlText
    bool keepQuery = true;  // off: SqlText keeps what it held
    std::vector<std::pair<std::string, std::string>> texts;  // text objects to set
    std::vector<std::string> shown;                          // objects to show
    std::vector<std::string> hidden;                         // objects to hide
    std::vector<std::string> hiddenSections;  // whole sections to hide ("DetailSection1")
    int zoom = 0;                             // percent; 0 leaves the viewer's own
    // A line above everything on the sheet, for this run only (a report over
    // the posted bills read while another computer was posting says so).
    std::string notice;
    // What the operator is told instead of a sheet without a line: what the
    // run listed and why nothing came of it. Left empty, such a sheet is
    // shown (its headings and the design's own empty text).
    std::string empty;
    // Texts that only the making of the rows tells (a note on where a
    // sheet's figures come from), for a run whose rows the rules make: its
    // `done` fills them in, and they go on the sheet with the rows.
    std::shared_ptr<std::vector<std::pair<std::string, std::string>>> textsOfRows;
    // For rows the rules make (the fill below): the fill rewrites tables of
    // the database first (balances recomputed, committed in a transaction of
    // its own), so it runs on a connection that may write them.
    bool fillRewrites = false;
    // For rows the rules make: SharedRs keeps them after a long run too (a
    // sheet of sums, read after it by its handler). Off, a long run leaves
    // it empty, as a long listing's read does: a year of lines is not held
    // on once its sheet is closed.
    bool keepLongFilledRows = true;
    // For rows the rules make: set by the fill once it has written to the
    // database (balances recomputed and committed before the rows); a run
    // cancelled after that, its report not shown, tells `writtenNote`.
    std::shared_ptr<std::atomic<bool>> written;
    std::string writtenNote;

    // Where the rows come from: `query`, read as the report-showing sequence
    // reads it, unless one of these is given.
    //  - `rows`: rows the rules have read already (a work table filled and
    //    read, several statements in turn): SharedRs := the rows, SqlText :=
    //    the query unless it is empty.
    //  - `fill`: rows the rules make. Where the database gives a connection
    //    that may write only its own temporary tables
    //    (Connection::NewWorker), the fill runs on one off the window's
    //    thread with the report window's bar and Cancel; otherwise (a server
    //    database, or inside a transaction) on the program's connection,
    //    here. Make any lasting change (a balance rewritten) before, or in
    //    the fill with fillRewrites set: it then runs on a connection that
    //    may write the database (Connection::NewWriter), where there is one.
    //    `done`, when given, runs on the window's thread once the rows are
    //    in, before the sheet is shown (to take what the fill worked out
    //    besides its rows, textsOfRows among it; false: nothing is shown).
    //    SqlText := the query once the rows are in, unless it is empty or
    //    keepQuery is off. A fill that fails is told.
    std::optional<sql::Recordset> rows;
    FillRows fill;
    std::function<bool(const sql::Recordset&)> done;
    // For a query or a fill: a watch over the reading of the rows (over the
    // posting lock, say), the line its last look gives above the sheet.
    std::shared_ptr<ReadingLooks> looks;
};

// Shows the run through the report window (the report-showing sequence):
// a new instance of the design with its saved data discarded, SqlText :=
// the query, the rows into SharedRs (report::FetchRows: packed, only the
// fields the design reads), the texts, the report window in front.
// Returns whether it was shown; a failure has been told. No row and a run
// that says what its emptiness means (ReportRun::empty): no sheet, the
// operator is told that.
// Where the database allows, the rows are read off the window's thread
// (report::StartReadingRows): a long read goes on with the report window's
// bar and Cancel after this returns, and what is said of an empty result
// is said when the rows are in.
bool RunReport(Session& s, const ReportRun& run);

}  // namespace core
