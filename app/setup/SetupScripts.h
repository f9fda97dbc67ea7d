#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"

namespace core {
struct Session;
}

namespace core::setup {

// How a script treats a statement that fails.
//   Skip: each statement runs in a savepoint of its own; a failing one is
//         rolled back and passed over, and the next one runs.
//   Stop: the whole script is one transaction; the first failing statement
//         rolls everything back and the script ends there.
enum class ErrorMode { Skip, Stop };

// When a statement of a skip script is expected to fail harmlessly.
enum class Tolerance {
    None,
    WhenPresent,  // creates a table or adds a column that may already be there
    WhenMissing,  // a plain drop of a view or table that may not be there
};

// One step of a script: either a fixed statement, or a row copy that reads a
// query and sends one statement per row it returns.
struct Statement {
    std::string text;
    Tolerance tolerance = Tolerance::None;

    // Row copy: the query that is read, and the statement made from its
    // current row. The builder throws (std::exception) when a value the
    // statement needs cannot be written (a null number).
    std::string query;
    std::function<std::string(const sql::Recordset&)> perRow;
    // Where the rows and the last statement built are handed over.
    bool rowsToSharedRs = false;
    bool statementToSqlText = false;

    bool IsRowCopy() const { return static_cast<bool>(perRow); }
};

struct Script {
    std::string caption;  // the button's caption: "Settings", "Setting2", "4" ...
    std::string control;  // the button's name: "btnParties", "btnSetting" ...
    ErrorMode mode = ErrorMode::Skip;
    bool hourglass = false;
    // Asked (Yes/No) before a script that drops or empties the shop's data;
    // empty when the script asks nothing.
    std::string confirmation;
    std::vector<Statement> statements;
};

// The thirteen scripts, in the order of their captions ("Settings",
// "Setting2", "Setting3", "4" ... "13"); running them in this order meets
// every need of a later script for what an earlier one adds.
const std::vector<Script>& AllScripts();
// The script behind a button, by caption or by control name; nullptr when
// there is none.
const Script* FindScript(const std::string& captionOrControl);

// One statement that failed.
struct Failure {
    int sent = -1;  // its place among the statements sent (0-based)
    int step = -1;  // its step in Script::statements
    int row = -1;   // the row of a row copy, -1 for a fixed statement or a read
    std::string statement;
    std::string error;
};

struct RunResult {
    int sent = 0;                  // statements sent, reads of row copies included
    std::vector<Failure> skipped;  // skip mode: the statements passed over
    bool stopped = false;          // stop mode: the script failed and was rolled back
    Failure stopError;             // ... at this statement
    bool Succeeded() const { return !stopped && skipped.empty(); }
};

struct RunOptions {
    // Sees each statement text just before it is sent, with its place among
    // the statements sent, and may change it (tests inject faults here).
    std::function<void(int sent, std::string& text)> beforeSend;
    // When given, the row copies leave their rows in SharedRs and their last
    // statement in SqlText, as the windows of the accounts expect.
    core::Session* session = nullptr;
};

// Runs one script on a connection. Shows nothing and never throws for a
// failing statement: the result tells what happened. Throws sql::DbError only
// when the transaction itself cannot be begun or committed.
RunResult RunScript(sql::Connection& connection, const Script& script,
                    const RunOptions& options = {});

// The message that reports a run to the operator; empty when there is
// nothing to report: every statement ran, or failed only where it is marked
// as failing harmlessly (a table or column already there, a view to drop not
// there). The statements themselves are in DescribeRunDetails.
std::string DescribeRun(const Script& script, const RunResult& result);
// The failed statements of a report, each with its error.
std::string DescribeRunDetails(const Script& script, const RunResult& result);

// Runs all thirteen scripts in order on a new shop database, without asking
// anything. Statements that may fail harmlessly are passed over there (drops
// of views that do not exist yet); a stop-mode script that fails, or any
// other statement that fails, throws sql::DbError naming the script.
void RunAllSetupScriptsForNewDatabase(sql::Connection& connection);

}  // namespace core::setup
