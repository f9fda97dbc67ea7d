/*
 * Checks RunScript and DescribeRun on small hand-built scripts over a fresh SQLite file. Plain
 * builds four fixed statements plus a row-copy statement that reads table a and builds one insert
 * into b per row. Faults are injected through RunOptions::beforeSend, which gets the number of
 * each statement about to be sent and may rewrite its text. The tests cover stop-mode rollback,
 * skip-mode isolation, exceptions thrown while building a row, and the recordset and text handed
 * to a Session.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SetupDb.h"
#include "app/setup/SetupScripts.h"
#include "core/Session.h"
#include "fixtures/ShopDb.h"

using namespace core::setup;

namespace {

// The runner's rules on scripts of plain statements, on an empty database.
std::unique_ptr<sql::SqliteConnection> EmptyDb(const std::string& name) {
    // Any earlier file of the same name is removed so each call starts from an empty database.
    auto p = std::filesystem::path(fixtures::Folder()) / ("runner_" + name + ".sqlite");
    std::filesystem::remove(p);
    sql::ConnectionProperties props;
    props.InitialCatalog = name;
    auto c = std::make_unique<sql::SqliteConnection>(props, p.string(), true);
    c->Open();
    return c;
}

// The default Tolerance::None means a failure of this statement is always reported.
Statement Fixed(const char* text, Tolerance t = Tolerance::None) {
    Statement s;
    s.text = text;
    s.tolerance = t;
    return s;
}

Script Plain(ErrorMode mode) {
    Script s;
    s.caption = "test";
    s.mode = mode;
    s.statements = {Fixed("CREATE TABLE a (x int, y text)"),
                    Fixed("INSERT INTO a VALUES (1, 'one')"),
                    Fixed("INSERT INTO a VALUES (2, 'two')"), Fixed("CREATE TABLE b (x int)")};
    // Rows x = 1 and 2 become inserts of 10 and 20, so a clean run leaves SUM(x) in b at 30.
    Statement copy;
    copy.query = "SELECT x, y FROM a ORDER BY x";
    copy.perRow = [](const sql::Recordset& rs) {
        return "INSERT INTO b VALUES (" + sql::FormatNumber(rs.Number("x") * 10) + ")";
    };
    copy.rowsToSharedRs = true;
    copy.statementToSqlText = true;
    s.statements.push_back(copy);
    return s;
}

TEST(Runner, StopModeUndoesEveryEarlierStatementOfTheScript) {
    const Script s = Plain(ErrorMode::Stop);
    int total = 0;
    {
        auto c = EmptyDb("stopclean");
        RunResult r = RunScript(*c, s);
        ASSERT_TRUE(r.Succeeded());
        // Seven sends are counted: four fixed statements, one read and one insert per row of a.
        total = r.sent;
        EXPECT_EQ(total, 7);  // four fixed, one read, two rows
        EXPECT_EQ(c->Execute("SELECT SUM(x) FROM b").Field(0).Number(), 30);
    }
    // The fault is placed at each send number 0 to 6 in turn, so it hits fixed statements, the
    // read and the row inserts. Table keep shows that rows written before the script survive the
    // rollback.
    for (int k = 0; k < total; ++k) {
        SCOPED_TRACE(k);
        auto c = EmptyDb("stopfault");
        c->Execute("CREATE TABLE keep (v int)");
        c->Execute("INSERT INTO keep VALUES (7)");
        const std::string before = setuptest::Dump(*c);
        RunOptions o;
        // Send numbers start at 0, so k equals the number of statements sent before the failing
        // one.
        o.beforeSend = [k](int n, std::string& text) {
            if (n == k) text = "INSERT INTO missing VALUES (1)";
        };
        RunResult r = RunScript(*c, s, o);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.stopError.sent, k);
        EXPECT_EQ(r.stopError.statement, "INSERT INTO missing VALUES (1)");
        EXPECT_NE(r.stopError.error.find("missing"), std::string::npos) << r.stopError.error;
        EXPECT_EQ(r.sent, k + 1);
        EXPECT_EQ(before, setuptest::Dump(*c));
        EXPECT_EQ(c->TransactionDepth(), 0);
    }
}

TEST(Runner, SkipModePassesOverOnlyTheFailingStatement) {
    const Script s = Plain(ErrorMode::Skip);
    auto c = EmptyDb("skip");
    RunOptions o;
    // The second insert fails after changing nothing; a multi-statement text
    // that fails half-way is undone whole.
    o.beforeSend = [](int n, std::string& text) {
        // Send 2 is the second insert into a, so a keeps only x = 1 and b gets only 10. The report
        // says "1 of 6" because the copy now sends one row insert: four fixed statements, the read
        // and one row.
        if (n == 2) text = "INSERT INTO a VALUES (3, 'three'); INSERT INTO missing VALUES (1)";
    };
    RunResult r = RunScript(*c, s, o);
    EXPECT_FALSE(r.stopped);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].step, 2);
    EXPECT_EQ(r.skipped[0].sent, 2);
    EXPECT_EQ(c->Execute("SELECT COUNT(*) FROM a").Field(0).Number(), 1);
    EXPECT_EQ(c->Execute("SELECT SUM(x) FROM b").Field(0).Number(), 10);
    EXPECT_EQ(c->TransactionDepth(), 0);
    const std::string report = DescribeRun(s, r);
    EXPECT_NE(report.find("1 of 6"), std::string::npos) << report;
    EXPECT_NE(report.find("missing"), std::string::npos) << report;
}

TEST(Runner, ARowThatCannotBeWrittenIsSkippedOrStopsTheScript) {
    Script s;
    s.caption = "rows";
    s.statements = {Fixed("CREATE TABLE a (x int)"), Fixed("INSERT INTO a VALUES (1)"),
                    Fixed("INSERT INTO a VALUES (NULL)"), Fixed("INSERT INTO a VALUES (3)"),
                    Fixed("CREATE TABLE b (x int)")};
    Statement copy;
    copy.query = "SELECT x FROM a ORDER BY rowid";
    // The rows are 1, NULL and 3. The throw comes at the second row, reported as row 1, so row
    // numbers count from 0.
    copy.perRow = [](const sql::Recordset& rs) {
        if (rs.IsNull("x")) throw std::runtime_error("x is null");
        return "INSERT INTO b VALUES (" + rs.Text("x") + ")";
    };
    s.statements.push_back(copy);

    s.mode = ErrorMode::Skip;
    auto c = EmptyDb("rowskip");
    RunResult r = RunScript(*c, s);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].row, 1);
    EXPECT_EQ(r.skipped[0].sent, -1);  // nothing was sent for it
    EXPECT_EQ(r.skipped[0].error, "x is null");
    EXPECT_EQ(c->Execute("SELECT COUNT(*) FROM b").Field(0).Number(), 2);

    // In stop mode the throw undoes even the CREATE TABLE statements, so no table is left.
    s.mode = ErrorMode::Stop;
    auto d = EmptyDb("rowstop");
    RunResult stop = RunScript(*d, s);
    EXPECT_TRUE(stop.stopped);
    EXPECT_EQ(stop.stopError.row, 1);
    EXPECT_TRUE(setuptest::Objects(*d, "table").empty());
}

TEST(Runner, RowCopiesHandTheirRowsAndLastStatementToTheSession) {
    const Script s = Plain(ErrorMode::Stop);
    auto c = EmptyDb("session");
    core::Session session;
    RunOptions o;
    o.session = &session;
    ASSERT_TRUE(RunScript(*c, s, o).Succeeded());
    // The copy's two rows of a stay in the session with the cursor at the last one, which is why y
    // reads "two".
    EXPECT_EQ(session.SharedRs.RecordCount(), 2);
    ASSERT_FALSE(session.SharedRs.Eof());
    EXPECT_EQ(session.SharedRs.Text("y"), "two");  // at the last row
    EXPECT_EQ(session.SqlText, "INSERT INTO b VALUES (20)");
}

}  // namespace
