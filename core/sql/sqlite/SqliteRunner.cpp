// Running a text on the embedded backend: its plan (kept by text), the
// translation of each of its statements, their prepared statements, and the
// handlers of the kinds of translation SQLite cannot run as one statement.

#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <variant>

#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/ReadOnlyText.h"
#include "core/sql/sqlite/SqlServerRuntime.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/sql/sqlite/SqliteInternal.h"

namespace sql {

using namespace sqlite_exec;

namespace sqlite_exec {

bool DeclaredDate(const char* decl) {
    if (!decl) return false;
    std::string d(decl);
    for (auto& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos;
}

void Bind(sqlite3_stmt* st, int idx, const Value& v, const StoreRule* rule, bool valueOutlivesRun) {
    // SQLite copies a text only when the caller's value may be gone before
    // the statement has run
    const auto own = valueOutlivesRun ? SQLITE_STATIC : SQLITE_TRANSIENT;
    StoreScalar out;
    std::string buf;
    if (StoredFormOf(v, rule, out, buf)) {
        switch (out.kind) {
            case StoreScalar::Kind::Null:
                sqlite3_bind_null(st, idx);
                return;
            case StoreScalar::Kind::Integer:
                sqlite3_bind_int64(st, idx, out.i);
                return;
            case StoreScalar::Kind::Real:
                sqlite3_bind_double(st, idx, out.d);
                return;
            case StoreScalar::Kind::Text: {
                // a text the rule wrote anew lives in buf, gone on return
                const std::string_view held = v.IsNumber() ? std::string_view() : v.StringView();
                const bool inValue = !held.empty() && out.text.data() >= held.data() &&
                                     out.text.data() + out.text.size() <= held.data() + held.size();
                sqlite3_bind_text(st, idx, out.text.data(), static_cast<int>(out.text.size()),
                                  inValue ? own : SQLITE_TRANSIENT);
                return;
            }
        }
    }
    switch (v.kind()) {
        case Value::Kind::Null:
            sqlite3_bind_null(st, idx);
            break;
        case Value::Kind::Integer:
            sqlite3_bind_int64(st, idx, v.AsInteger());
            break;
        case Value::Kind::Real:
            sqlite3_bind_double(st, idx, v.AsReal());
            break;
        case Value::Kind::Blob:
            sqlite3_bind_blob(st, idx, v.StringView().data(),
                              static_cast<int>(v.StringView().size()), own);
            break;
        default:
            sqlite3_bind_text(st, idx, v.StringView().data(),
                              static_cast<int>(v.StringView().size()), own);
    }
}

// Runs one prepared statement, keeping it for the next run of the same text.
void RunPrepared(sqlite3* db, SqlitePrepared& p, RunState& rs,
                 const std::function<void(int)>& fail) {
    if (!p.st) {
        int rc =
            sqlite3_prepare_v2(db, p.sql.c_str(), static_cast<int>(p.sql.size()), &p.st, nullptr);
        if (rc != SQLITE_OK) {
            rs.prepareFailed = true;
            fail(rc);
        }
        if (!p.st) return;
    }
    sqlite3_stmt* st = p.st;
    sqlite3_reset(st);
    int np = sqlite3_bind_parameter_count(st);
    if (np > 0) {
        if (!rs.params) throw DbError("No value given for one or more required parameters.");
        for (int i = 1; i <= np; ++i) {
            if (rs.paramBase + i - 1 >= static_cast<int>(rs.params->size()))
                throw DbError("Too few values for the parameters of the statement.");
            // the values outlive this run, and the bindings are cleared
            // before it returns
            Bind(st, i, (*rs.params)[rs.paramBase + i - 1],
                 static_cast<std::size_t>(i) <= p.rules.size() ? &p.rules[i - 1] : nullptr, true);
        }
        rs.paramBase += np;
    }
    int cols = sqlite3_column_count(st);
    bool collect = cols > 0 && !rs.haveResult;
    std::vector<bool> isDate(cols), declared(cols);
    Recordset out;
    if (collect) {
        std::vector<std::string> names, types;
        for (int i = 0; i < cols; ++i) {
            names.emplace_back(sqlite3_column_name(st, i));
            const char* d = sqlite3_column_decltype(st, i);
            types.emplace_back(d ? d : "");
            isDate[i] = DeclaredDate(d);
            declared[i] = d != nullptr;
        }
        out = Recordset(std::move(names), std::move(types));
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!collect) continue;
        std::vector<Value> row;
        row.reserve(cols);
        for (int i = 0; i < cols; ++i)
            row.push_back(ColumnValue<false>(st, i, isDate[i], declared[i]));
        out.AddRow(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(st);
        fail(rc);
    }
    if (cols == 0 || sqlite3_stmt_readonly(st) == 0) rs.changed += sqlite3_changes(db);
    if (sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 1) > 0) rs.reprepared = true;
    sqlite3_reset(st);
    if (np > 0) sqlite3_clear_bindings(st);
    if (collect) {
        rs.result = std::move(out);
        rs.haveResult = true;
    }
}

}  // namespace sqlite_exec

namespace {

// What a text that may share a kept translation begins with: INSERT,
// UPDATE or DELETE (see LiteralInsertShape, LiteralChangeShape).
enum class Shapeable { No, Insert, Change };
Shapeable ShapeableText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (text.size() - i <= 6 || !std::isspace(static_cast<unsigned char>(text[i + 6])))
        return Shapeable::No;
    const std::string_view word = text.substr(i, 6);
    if (EqualsNoCase(word, "insert")) return Shapeable::Insert;
    if (EqualsNoCase(word, "update") || EqualsNoCase(word, "delete")) return Shapeable::Change;
    return Shapeable::No;
}

}  // namespace

Recordset SqliteConnection::Execute(std::string_view sqlText) {
    return Run(sqlText, nullptr);
}

Recordset SqliteConnection::Execute(std::string_view sqlText, const std::vector<Value>& params) {
    return Run(sqlText, &params);
}

// ---------------------------------------------------------------------------
// What the runner asks of SQLite.

std::unique_ptr<run::Prepared> SqliteConnection::Impl::NewStatement(std::string sql) {
    return std::make_unique<SqlitePrepared>(std::move(sql));
}

std::vector<run::ColumnDecl> SqliteConnection::Impl::Describe(const std::string& sql,
                                                              const std::string& context) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(c.db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        c.Fail(rc, context);
    }
    std::vector<run::ColumnDecl> cols;
    const int n = st ? sqlite3_column_count(st) : 0;
    for (int i = 0; i < n; ++i) {
        const char* d = sqlite3_column_decltype(st, i);
        cols.push_back({sqlite3_column_name(st, i), d ? d : ""});
    }
    sqlite3_finalize(st);
    return cols;
}

void SqliteConnection::Impl::Step(run::Prepared& p, RunState& rs) {
    RunPrepared(c.db_, Of(p), rs, [this](int rc) { c.Fail(rc, ""); });
}

Recordset SqliteConnection::Impl::Direct(const std::string& sql, const std::vector<Value>* params) {
    SqlitePrepared p(sql);
    RunState rs;
    rs.params = params;
    RunPrepared(c.db_, p, rs, [this](int rc) { c.Fail(rc, ""); });
    rs.result.SetRecordsAffected(rs.changed);
    rs.result.MoveFirst();
    return std::move(rs.result);
}

void SqliteConnection::Impl::CheckSchema() {
    // (a transaction SQLite rolled back itself holds no lock any more)
    const bool locked = c.depth_ > 0 && !sqlite3_get_autocommit(c.db_);
    if (locked && checkedIn == transactions) return;
    checkedIn = locked ? transactions : 0;
    if (!schemaStmt &&
        sqlite3_prepare_v2(c.db_, "PRAGMA schema_version", -1, &schemaStmt, nullptr) != SQLITE_OK)
        return;
    int v = sqlite3_step(schemaStmt) == SQLITE_ROW ? sqlite3_column_int(schemaStmt, 0) : -1;
    sqlite3_reset(schemaStmt);
    if (v != schemaVersion) {
        schemaVersion = v;
        SchemaChanged();
    }
}

void SqliteConnection::Impl::RefuseInReadOnly(const char* what) {
    if (readOnly) throw DbError(ReadOnlyRefusalMessage(what));
}

std::string SqliteConnection::Impl::DatabaseFile(const std::string& database) {
    if (EqualsNoCase(database, c.props_.InitialCatalog)) return c.path_;
    return (std::filesystem::path(c.path_).parent_path() / (database + ".sqlite")).string();
}

void SqliteConnection::Impl::Backup(const translated::Backup& tr) {
    RefuseInReadOnly("back up a database");
    if (c.depth_ > 0)
        throw DbError("BACKUP DATABASE is not allowed within a multi-statement transaction.");
    // SQL Server appends a backup set to an existing file unless INIT is
    // given; a file here holds one database, so that is refused.
    if (!tr.init && std::filesystem::exists(tr.path))
        throw DbError(
            "Unsupported SQL Server construct: BACKUP DATABASE to an existing file without "
            "INIT (appending "
            "a backup set to '" +
            tr.path + "').");
    if (EqualsNoCase(tr.database, c.props_.InitialCatalog)) {
        CopyDatabase(c.db_, tr.path);
        return;
    }
    std::string src = DatabaseFile(tr.database);
    if (!std::filesystem::exists(src))
        throw DbError("Database '" + tr.database +
                      "' does not exist. Make sure that the name is entered correctly.");
    CopyDatabaseFile(src, tr.path);
}

void SqliteConnection::Impl::Restore(const translated::Restore& tr) {
    RefuseInReadOnly("restore a database");
    if (c.depth_ > 0)
        throw DbError("RESTORE DATABASE is not allowed within a multi-statement transaction.");
    // The backup must be a readable database before anything is replaced.
    sqlite3* probe = nullptr;
    bool ok = sqlite3_open_v2(tr.path.c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    // A shop database's schema names the runtime's collations; without
    // them the check below cannot read it.
    if (ok) try {
            InstallSqlServerRuntime(probe, RuntimeOptions{});
        } catch (const DbError&) {
        }
    if (ok)
        ok = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
             SQLITE_OK;
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(probe, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
             sqlite3_step(st) == SQLITE_ROW && ColumnText(st, 0) == "ok";
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(probe);
    if (!ok)
        throw DbError("The media family on device '" + tr.path +
                      "' is incorrectly formed. SQL Server cannot process this media family. "
                      "RESTORE DATABASE "
                      "is terminating abnormally.");
    std::string dest = DatabaseFile(tr.database);
    if (dest == c.path_) {
        CopyDatabaseInto(tr.path, c.db_);
    } else if (std::filesystem::exists(dest)) {
        // pages replaced through a connection, so that connections that
        // have the database open see the restored database
        sqlite3* d = nullptr;
        if (sqlite3_open_v2(dest.c_str(), &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::string m = d ? sqlite3_errmsg(d) : "cannot open";
            sqlite3_close_v2(d);
            throw DbError("RESTORE DATABASE: " + m);
        }
        sqlite3_busy_timeout(d, 15000);
        try {
            CopyDatabaseInto(tr.path, d);
        } catch (...) {
            sqlite3_close_v2(d);
            throw;
        }
        sqlite3_close_v2(d);
    } else {
        CopyDatabaseFile(tr.path, dest);
    }
}

namespace {

// Whether a text may write: anything but plain SELECTs. A text that writes
// takes the write lock when it begins, so that it waits for another program's
// write (SQLite's busy handler cannot wait for a lock taken half-way through a
// transaction).
bool MayWrite(const Plan& plan) {
    for (const auto& st : plan.statements) {
        if (st->tokens.empty()) continue;
        if (!st->tokens[0].Is("select")) return true;
        for (const auto& t : st->tokens)
            if (t.Is("into")) return true;
    }
    return false;
}

}  // namespace

Recordset SqliteConnection::Run(std::string_view sqlText, const std::vector<Value>* params) {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    // A text that waited for the write lock on its own (outside a
    // transaction) has ended waiting once it has run, whichever way.
    struct Quiet {
        SqliteConnection& c;
        ~Quiet() { c.LowerWaitSignIfQuiet(); }
    } quiet{*this};
    RequirePrivateCopies();
    // A new text that only puts other literals into a kept INSERT's,
    // UPDATE's or DELETE's shape (a posting writes each line and each stock
    // change so) runs as that shape with the literals bound: one translation
    // and one prepared statement for all of them.
    const Shapeable kind = params ? Shapeable::No : ShapeableText(sqlText);
    if (kind != Shapeable::No && !impl_->cache.Has(sqlText)) {
        std::string shape;
        std::vector<Value> values;
        bool shaped = false;
        try {
            impl_->CheckSchema();
            shaped = impl_->shapes.Shape(sqlText, impl_->catalog, shape, values);
        } catch (const DbError&) {
            shaped = false;  // the text as written says what is wrong
        }
        if (shaped) return Run(shape, &values);
    }
    Plan& plan = impl_->GetPlan(sqlText);
    // A write run by what a wait on this thread let run (a timer, a posted
    // event, a button's delayed click) is refused, as a begin is: it would
    // write inside the wait, or into the transaction that waits.
    if (MayWrite(plan) && WaitUnderWayHere()) throw SaveAlreadyWaiting();
    // A text that writes, outside any transaction, on a thread with a wait
    // for the write lock in place (the window's thread: a Save that writes
    // one row): SQLite's busy handler would hold that thread still while
    // another holds the lock, and fail in its own words past the limit.
    if (depth_ == 0 && plan.guard && sqlite3_get_autocommit(db_) && MayWrite(plan))
        if (const WriteLockWait wait = LockWaitHere())
            return RunWaitingForLock(sqlText, params, wait);
    return RunPlan(plan, params);
}

Recordset SqliteConnection::RunWaitingForLock(std::string_view sqlText,
                                              const std::vector<Value>* params,
                                              const WriteLockWait& wait) {
    const int limit = BusyLimitMs();
    const int first = std::min(kFirstLockWaitMs, limit);
    // First as it stands, waiting in SQLite's busy handler no longer than a
    // begin does before its wait shows: the lock is nearly always free, or
    // held by one of this program's own short transactions, and a statement
    // that writes only this connection's own tables never needs it.
    try {
        waitingForLock_ = true;
        SetBusyMs(first);
        failedWith_ = SQLITE_OK;
        struct Back {
            SqliteConnection& c;
            int limit;
            ~Back() {
                // (the handle of now: a failed rollback opens the file again)
                c.SetBusyMs(limit);
                c.waitingForLock_ = false;
            }
        } back{*this, limit};
        return RunPlan(impl_->GetPlan(sqlText), params);
    } catch (const DbError&) {
        // Only a lock held by another is waited for. A text that failed
        // wrote nothing: a statement alone undoes itself, several are
        // rolled back together.
        if ((failedWith_ & 0xff) != SQLITE_BUSY || !db_ || !sqlite3_get_autocommit(db_)) throw;
    }
    // Still held: the lock is taken through the wait (the window answering,
    // Cancel offered), and the text runs inside the transaction that took
    // it, committed as the text's own would be. (The plan is looked up
    // again: the windows may have run other texts while the wait was up.)
    const int rc = BeginThroughWait(wait, 0, limit - first);
    if (rc != SQLITE_OK) Fail(rc, "begin");
    Recordset out;
    try {
        out = RunPlan(impl_->GetPlan(sqlText), params);
        const int done = Step("commit", "COMMIT");
        if (done != SQLITE_OK) Fail(done, "commit");
    } catch (...) {
        // As a text's own transaction: a rollback that fails is undone by
        // opening the connection again; a change of the schema undone with
        // it is read again.
        if (!UndoText(true, nullptr)) {
            Reopen();
            throw;
        }
        impl_->CheckSchema();
        throw;
    }
    return out;
}

Recordset SqliteConnection::RunPlan(Plan& plan, const std::vector<Value>* params) {
    RunState rs;
    rs.params = params;
    const unsigned genBefore = impl_->gen;
    // After a failure the kept translations stay good unless the schema
    // changed: by this text before it was rolled back, or by another
    // connection (seen now, or by SQLite refusing the text's statement).
    auto afterFailure = [&] {
        if (impl_->gen != genBefore)
            impl_->SchemaChanged();
        else
            impl_->CheckSchema();
        // a text SQLite could not prepare is translated afresh next time
        if (rs.prepareFailed)
            for (auto& st : plan.statements) st->Reset();
    };
    // Several statements in one text run whole or not at all.
    run::Runner runner(*impl_, rs);
    bool guard = plan.guard;
    if (guard && plan.statements.size() == 1) {
        // one SQLite statement is atomic by itself
        try {
            runner.Translate(*plan.statements[0]);
        } catch (...) {
            afterFailure();
            throw;
        }
        if (run::AtomicByItself(plan.statements[0]->tr)) guard = false;
    }
    // Outside a transaction the text is one: begun so that it waits for the
    // write lock. Inside one, a savepoint.
    const bool outer = guard && sqlite3_get_autocommit(db_) != 0;
    if (guard) {
        int rc = outer ? Step("begin", MayWrite(plan) ? "BEGIN IMMEDIATE" : "BEGIN")
                       : Step("begin", "SAVEPOINT bo_text");
        if (rc != SQLITE_OK) Fail(rc, "begin");
    }
    try {
        for (auto& s : plan.statements) runner.Exec(*s);
        if (guard) {
            int rc = outer ? Step("commit", "COMMIT") : Step("release", "RELEASE bo_text");
            if (rc != SQLITE_OK) Fail(rc, outer ? "commit" : "release");
        }
    } catch (...) {
        // SQLite may have rolled the transaction back itself (a full disk
        // at commit); nothing is left to undo then. A rollback that fails
        // leaves the text's changes in an open transaction: the connection
        // is opened again, which undoes them (and the caller's transaction,
        // whose commit then fails), and the text's own error is reported.
        if (guard && !UndoText(outer, "bo_text")) {
            Reopen();
            throw;
        }
        afterFailure();
        throw;
    }
    if (rs.reprepared) impl_->SchemaChanged();
    rs.result.SetRecordsAffected(rs.changed);
    rs.result.MoveFirst();
    return std::move(rs.result);
}

}  // namespace sql
