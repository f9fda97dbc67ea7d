#include "core/sql/DbError.h"
#include "core/sql/dialect/SqlTokenizer.h"
#include "core/sql/odbc/OdbcInternal.h"

namespace sql {

using namespace odbc;

namespace {

OdbcConnection::Recorder* gRecorder = nullptr;

}  // namespace

void OdbcConnection::SetRecorder(Recorder* recorder) {
    gRecorder = recorder;
}

bool OdbcConnection::Impl::Record(std::string_view text, Recordset* answer) {
    if (!gRecorder) return false;
    Recordset ignored;
    return gRecorder->Sent(text, answer ? *answer : ignored) && answer;
}

OdbcConnection::Impl::Impl(OdbcConnection& conn) : c(conn) {}

OdbcConnection::Impl::~Impl() {
    Disconnect();
}

void OdbcConnection::Impl::Connect() {
    if (!env) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            throw DbError("The ODBC driver manager cannot be used.");
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    SQLHDBC h = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &h)))
        Throw(SQL_HANDLE_ENV, env, "connection handle");
    const int timeout = c.props_.ConnectionTimeout > 0 ? c.props_.ConnectionTimeout : 15;
    SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    SQLSetConnectAttr(h, SQL_ATTR_CONNECTION_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    std::u16string in = Wide(OdbcConnectionString(c.options_, c.props_, true));
    SQLRETURN rc = SQLDriverConnectW(h, nullptr, W(in), static_cast<SQLSMALLINT>(in.size()),
                                     nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // the password is not kept in memory longer than needed
    std::fill(in.begin(), in.end(), u' ');
    if (!SQL_SUCCEEDED(rc)) {
        auto diags = Diagnostics(SQL_HANDLE_DBC, h);
        SQLFreeHandle(SQL_HANDLE_DBC, h);
        if (diags.empty())
            throw DbError("Cannot open database \"" + c.props_.InitialCatalog + "\" on \"" +
                          c.props_.DataSource + "\" through the ODBC driver " + c.options_.driver +
                          ".");
        DbError e = MapOdbcError(diags, true);
        // The SQLite driver's own words name neither the database nor why.
        if (c.options_.translate)
            throw DbError("Cannot open database \"" + c.props_.InitialCatalog + "\" on \"" +
                          c.props_.DataSource + "\": " + e.Description() + " (" +
                          c.options_.database + ").");
        throw e;
    }
    dbc = h;
    ++connections;
    SQLWCHAR name[128] = {};
    SQLSMALLINT len = 0;
    product.clear();
    if (SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, sizeof name, &len)))
        product = Narrow(name, std::min<std::size_t>(len / sizeof(SQLWCHAR), 127));
    if (gRecorder && !gRecorder->Product().empty()) product = gRecorder->Product();
    sqlite = Lower(product).find("sqlite") != std::string::npos;
    autoCommit = true;
    writeLocked = false;
    schemaVersion = -1;
    SchemaChanged();
    if (sqlite) {
        // A missing file is no database (the driver made an empty one
        // otherwise); an unreadable one fails here rather than later.
        try {
            Direct("SELECT count(*) FROM sqlite_master");
        } catch (const DbError& e) {
            Disconnect();
            throw DbError("Cannot open database \"" + c.props_.InitialCatalog + "\" on \"" +
                          c.props_.DataSource + "\": " + e.Description());
        }
    }
}

void OdbcConnection::Impl::Disconnect() {
    writeLocked = false;
    cache.Clear();
    catalog.reset();
    if (dbc) {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        dbc = SQL_NULL_HDBC;
    }
    if (env) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        env = SQL_NULL_HENV;
    }
    product.clear();
}

void OdbcConnection::Impl::SetAutoCommit(bool on) {
    if (!on) Record("{autocommit off}");
    SQLRETURN rc = SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                         on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                     0);
    if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_DBC, dbc, "transaction");
    autoCommit = on;
}

void OdbcConnection::Impl::EndTransaction(bool commit) {
    Record(commit ? "{commit}" : "{rollback}");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
        auto diags = Diagnostics(SQL_HANDLE_DBC, dbc);
        // a failed commit leaves the transaction, and its lock, for the
        // caller to roll back
        if (commit) throw MapOdbcError(diags);
        RollbackFailed(diags);
        return;
    }
    // the transaction's end released its write lock
    writeLocked = false;
    SetAutoCommit(true);
}

void OdbcConnection::Impl::TakeWriteLock() {
    if (sqlite || writeLocked) return;
    // An application lock of the database, exclusive and owned by the
    // transaction: every save of every computer takes it first, so saves
    // run one after another; the commit or rollback gives it back.
    const int waitMs = (c.props_.ConnectionTimeout > 0 ? c.props_.ConnectionTimeout : 15) * 1000;
    Recordset r =
        Direct(std::string("DECLARE @granted int; EXEC @granted = sp_getapplock @Resource = N'") +
               OdbcConnection::kWriteLock +
               "', @LockMode = N'Exclusive', @LockOwner = N'Transaction', @LockTimeout = " +
               std::to_string(waitMs) + "; SELECT @granted AS Granted");
    const long long granted = r.Eof() ? -999 : r.Field(0).Int();
    if (granted >= 0) {  // 0 at once, 1 after waiting
        writeLocked = true;
        return;
    }
    if (granted == -1)
        throw DbError("Another computer is saving to the database and did not finish within " +
                      std::to_string(waitMs / 1000) + " seconds. Nothing was saved; try again.");
    if (granted == -3)
        throw DbError(
            "The database stopped this save to let another one finish (a deadlock). Nothing was "
            "saved; try again.");
    throw DbError("The database's write lock could not be taken (sp_getapplock returned " +
                  std::to_string(granted) + "). Nothing was saved.");
}

void OdbcConnection::Impl::RollbackFailed(const std::vector<OdbcDiagnostic>& diags) {
    // Whether a transaction is still open is unknown now: SQLite ends one
    // itself on a full disk, and the SQLite driver, whose rollback then
    // fails, goes on counting it open (its later commits fail, and what it
    // runs meanwhile is stored statement by statement). A new connection
    // starts clean; closing this one undoes whatever it still held.
    const DbError why = MapOdbcError(diags);
    Reconnect();
    const std::string text = why.Description();
    if (text.find("no transaction is active") != std::string::npos) return;  // it was undone
    throw DbError("The transaction could not be rolled back (" + text +
                  "); the connection to the database was closed and opened again, which "
                  "undid the whole transaction.");
}

void OdbcConnection::Impl::Reconnect() {
    c.depth_ = 0;
    Disconnect();
    Connect();
}

void OdbcConnection::Impl::Savepoint(int level, SavepointStep step) {
    const std::string name = "bo_tx" + std::to_string(level);
    if (sqlite) {
        switch (step) {
            case SavepointStep::Begin:
                Direct("SAVEPOINT " + name);
                break;
            case SavepointStep::Release:
                Direct("RELEASE " + name);
                break;
            case SavepointStep::Rollback:
                RollbackTo(name);
                break;
        }
        return;
    }
    // SQL Server: a savepoint is released with the transaction itself.
    switch (step) {
        case SavepointStep::Begin:
            Direct("SAVE TRANSACTION " + name);
            break;
        case SavepointStep::Release:
            break;
        case SavepointStep::Rollback:
            RollbackTo(name);
            break;
    }
}

void OdbcConnection::Impl::RollbackTo(const std::string& savepoint) {
    try {
        Direct(sqlite ? "ROLLBACK TO " + savepoint : "ROLLBACK TRANSACTION " + savepoint);
    } catch (const DbError& e) {
        RollbackFailed({OdbcDiagnostic{"HY000", 0, e.Description()}});
        return;
    }
    // once rolled back to, a savepoint left unreleased holds nothing: the
    // outer transaction's end releases it
    if (sqlite) {
        try {
            Direct("RELEASE " + savepoint);
        } catch (const DbError&) {
        }
    }
}

void OdbcConnection::Impl::Prepare(Statement& s) {
    if (s.h && s.prepared) return;
    if (!s.h && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s.h))) {
        s.h = SQL_NULL_HSTMT;
        Throw(SQL_HANDLE_DBC, dbc, "statement handle");
    }
    s.wide = Wide(s.sql);
    if (!SQL_SUCCEEDED(SQLPrepareW(s.h, W(s.wide), static_cast<SQLINTEGER>(s.wide.size()))))
        Throw(SQL_HANDLE_STMT, s.h, "prepare");
    s.prepared = true;
}

void OdbcConnection::Impl::RunOne(Statement& s, const std::vector<Value>* params, int& paramBase,
                                  RunResult& out) {
    Prepare(s);
    RunStatement(s.h, nullptr, true, params, paramBase, s.rules.empty() ? nullptr : &s.rules,
                 !sqlite, sqlite, out);
}

Recordset OdbcConnection::Impl::Direct(const std::string& sql, const std::vector<Value>* params) {
    if (Recordset answer; Record(sql, &answer)) return answer;
    Statement s(sql);
    RunResult out;
    int base = 0;
    if (params) {
        RunOne(s, params, base, out);
    } else {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s.h))) {
            s.h = SQL_NULL_HSTMT;
            Throw(SQL_HANDLE_DBC, dbc, "statement handle");
        }
        std::u16string text = Wide(sql);
        RunStatement(s.h, &text, false, nullptr, base, nullptr, !sqlite, sqlite, out);
    }
    out.result.SetRecordsAffected(out.changed);
    out.result.MoveFirst();
    return std::move(out.result);
}

Plan& OdbcConnection::Impl::GetPlan(std::string_view text) {
    if (Plan* kept = cache.Find(text)) return *kept;
    auto plan = std::make_unique<Plan>();
    Tokens all = Tokenize(text);
    auto statements = SplitStatements(all);
    plan->count = statements.size();
    for (auto& st : statements) {
        // BACKUP and RESTORE run outside any transaction
        if (run::OutsideTransactions(st)) plan->guard = false;
        if (c.options_.translate)
            plan->statements.push_back(std::make_unique<run::Stmt>(std::move(st)));
    }
    if (plan->count <= 1) plan->guard = false;
    if (!c.options_.translate) plan->whole = std::make_unique<Statement>(std::string(text));
    return cache.Keep(text, std::move(plan));
}

Recordset OdbcConnection::Impl::Run(std::string_view text, const std::vector<Value>* params) {
    Record(text);
    Plan& plan = GetPlan(text);
    RunResult out;
    const bool guard = c.options_.translate ? TranslatedGuard(plan) : plan.guard;
    // Several statements in one text run whole or not at all: in a
    // transaction of their own, or a savepoint inside the caller's.
    const bool outer = guard && c.depth_ == 0;
    const std::string savepoint = "bo_text";
    const unsigned long connectionsBefore = connections;
    if (guard) {
        if (outer)
            SetAutoCommit(false);
        else
            Direct(sqlite ? "SAVEPOINT " + savepoint : "SAVE TRANSACTION " + savepoint);
    }
    try {
        if (c.options_.translate) {
            RunTranslated(plan, params, out);
        } else {
            int base = 0;
            RunOne(*plan.whole, params, base, out);
        }
        if (guard) {
            if (outer)
                EndTransaction(true);
            else if (sqlite)
                Direct("RELEASE " + savepoint);
        }
    } catch (...) {
        // The text's own error is the one reported; a rollback that failed
        // has connected again (see RollbackFailed).
        if (guard) {
            try {
                if (outer)
                    EndTransaction(false);
                else
                    RollbackTo(savepoint);
            } catch (...) {
            }
            // connected again: the plan went with the old connection
            if (connections != connectionsBefore) throw;
        }
        // a text that failed is prepared afresh next time (the schema it was
        // prepared against may have changed)
        if (plan.whole) {
            plan.whole.reset(new Statement(plan.whole->sql));
        }
        throw;
    }
    out.result.SetRecordsAffected(out.changed);
    out.result.MoveFirst();
    return std::move(out.result);
}

}  // namespace sql
