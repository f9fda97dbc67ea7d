#pragma once

// The ODBC backend's own pieces, shared by its files and nothing else:
//   OdbcConnection.cpp  the driver manager's calls: text, diagnostics,
//                       binding, reading results; the connection's methods
//   OdbcSession.cpp     connecting, transactions, the kept statements and
//                       the plans of texts
//   OdbcTranslated.cpp  the client-side dialect translation (SQLite driver):
//                       what the translating runner (dialect/Runner.h),
//                       shared with the embedded backend, asks of the driver

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/StoredValue.h"
#include "core/sql/Value.h"
#include "core/sql/dialect/Runner.h"
#include "core/sql/dialect/SqlServerDialect.h"
#include "core/sql/odbc/OdbcConnection.h"
#include "core/sql/odbc/OdbcDiagnostics.h"

namespace sql {

namespace odbc {

std::u16string Wide(std::string_view s);
std::string Narrow(const SQLWCHAR* s, std::size_t n);
SQLWCHAR* W(std::u16string& s);
std::vector<OdbcDiagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle);
[[noreturn]] void Throw(SQLSMALLINT type, SQLHANDLE handle, const char* what);

// One statement handle, prepared once for its text and run again.
struct Statement : run::Prepared {
    explicit Statement(std::string s) : run::Prepared(std::move(s)) {}
    ~Statement() override;
    SQLHSTMT h = SQL_NULL_HSTMT;
    std::u16string wide;
    bool prepared = false;
};

struct ColumnShape {
    std::string name, typeName;
    SQLSMALLINT sqlType = 0;
    SQLSMALLINT scale = 0;
    bool declaredDate = false;    // SQLite: a date column
    bool numericStorage = false;  // SQLite: a value stored as a number reads as one
};

// What one run of a text collects (RunStatement fills its result).
using RunResult = run::RunState;

std::vector<ColumnShape> DescribeColumns(SQLHSTMT st, SQLSMALLINT cols, bool sqliteServer);
Value ReadCell(SQLHSTMT st, SQLUSMALLINT col, const ColumnShape& shape, bool sqliteServer);
// Runs a statement: `direct` text (SQLExecDirect) or the prepared one.
// Parameters from params[paramBase...] as the statement asks for them;
// paramBase moves past them. rules: how each parameter is stored.
void RunStatement(SQLHSTMT st, const std::u16string* direct, bool prepared,
                  const std::vector<Value>* params, int& paramBase,
                  const std::vector<StoreRule>* rules, bool server, bool sqliteServer,
                  RunResult& out);

// A text as the connection runs it, kept for the next run of the same text:
// the text as written (server), or its statements translated (SQLite driver).
struct Plan : run::Plan {
    std::size_t count = 0;             // its statements
    std::unique_ptr<Statement> whole;  // the text as written (server)
};

}  // namespace odbc

struct OdbcConnection::Impl : run::Executor {
    explicit Impl(OdbcConnection& c);
    ~Impl() override;

    void Connect();
    void Disconnect();
    void SetAutoCommit(bool on);
    void EndTransaction(bool commit);
    // A rollback the driver could not do: connects again (see the .cpp);
    // throws saying so unless the transaction had ended already.
    void RollbackFailed(const std::vector<OdbcDiagnostic>& diags);
    void RollbackTo(const std::string& savepoint);
    void Reconnect();
    // On SQL Server, takes the database's write lock for the open
    // transaction unless it holds it (see OdbcConnection::BeginTrans).
    void TakeWriteLock();
    // What the recorder, when there is one, is shown (see Recorder).
    bool Record(std::string_view text, Recordset* answer = nullptr);
    enum class SavepointStep { Begin, Release, Rollback };
    void Savepoint(int level, SavepointStep step);

    Recordset Run(std::string_view text, const std::vector<Value>* params);
    // A statement of the layer's own, run as it stands.
    Recordset Direct(const std::string& sql, const std::vector<Value>* params = nullptr) override;
    // Prepares a statement handle for its text when it has none.
    void Prepare(odbc::Statement& s);
    void RunOne(odbc::Statement& s, const std::vector<Value>* params, int& paramBase,
                odbc::RunResult& out);

    odbc::Plan& GetPlan(std::string_view text);

    // Client-side translation (OdbcTranslated.cpp).
    // Whether a text needs a transaction of its own to run whole: anything
    // but one statement that is one SQLite statement.
    bool TranslatedGuard(odbc::Plan& plan);
    void RunTranslated(odbc::Plan& plan, const std::vector<Value>* params, odbc::RunResult& out);
    // run::Executor
    std::unique_ptr<run::Prepared> NewStatement(std::string sql) override;
    std::vector<run::ColumnDecl> Describe(const std::string& sql,
                                          const std::string& context) override;
    void Step(run::Prepared& p, run::RunState& rs) override;
    Catalog& TheCatalog() override;
    void CheckSchema() override;
    void SchemaChanged() override;
    const std::string& Database() const override;
    void Backup(const translated::Backup& tr) override;
    void Restore(const translated::Restore& tr) override;

    OdbcConnection& c;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    std::string product;
    bool sqlite = false;
    bool autoCommit = true;
    bool writeLocked = false;       // the open transaction holds the write lock
    unsigned long connections = 0;  // how many times Connect succeeded

    // the texts run lately, with their statements
    run::PlanCache<odbc::Plan> cache{OdbcConnection::kCacheSize};

    // translation state
    int schemaVersion = -1;
    std::unique_ptr<Catalog> catalog;
};

}  // namespace sql
