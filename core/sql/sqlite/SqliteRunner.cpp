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

namespace {

Value ReadColumn(sqlite3_stmt* st, int i, bool isDate) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            return Value();
        case SQLITE_INTEGER:
            return Value(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(st, i));
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(st, i);
            int n = sqlite3_column_bytes(st, i);
            return Value(std::string_view(static_cast<const char*>(p), p ? n : 0),
                         Value::Kind::Blob);
        }
        default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            int n = sqlite3_column_bytes(st, i);
            std::string_view s(p ? p : "", p ? n : 0);
            if (isDate) return Value::Date(s);
            // an expression's date (DATEADD, MAX of a date column ...) has no
            // declared type but comes in the stored form
            if (!sqlite3_column_decltype(st, i) && IsStoredDate(s)) return Value::Date(s);
            return Value(s);
        }
    }
}

// The statements of a translation that run as prepared statements, in order.
std::vector<std::string> PreparedTexts(const Translation& tr) {
    if (const auto* x = std::get_if<translated::Sql>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateTable>(&tr)) return {x->sql};
    if (const auto* x = std::get_if<translated::AlterTable>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateView>(&tr)) return {x->sql};
    return {};
}

}  // namespace

namespace sqlite_exec {

bool DeclaredDate(const char* decl) {
    if (!decl) return false;
    std::string d(decl);
    for (auto& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos;
}

void Bind(sqlite3_stmt* st, int idx, const Value& v, const StoreRule* rule) {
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
            case StoreScalar::Kind::Text:
                sqlite3_bind_text(st, idx, out.text.data(), static_cast<int>(out.text.size()),
                                  SQLITE_TRANSIENT);
                return;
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
                              static_cast<int>(v.StringView().size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_text(st, idx, v.StringView().data(),
                              static_cast<int>(v.StringView().size()), SQLITE_TRANSIENT);
    }
}

// Runs one prepared statement, keeping it for the next run of the same text.
void RunPrepared(sqlite3* db, Prepared& p, RunState& rs, const std::function<void(int)>& fail) {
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
            Bind(st, i, (*rs.params)[rs.paramBase + i - 1],
                 static_cast<std::size_t>(i) <= p.params.size() ? &p.params[i - 1] : nullptr);
        }
        rs.paramBase += np;
    }
    int cols = sqlite3_column_count(st);
    bool collect = cols > 0 && !rs.haveResult;
    std::vector<bool> isDate(cols);
    Recordset out;
    if (collect) {
        std::vector<std::string> names, types;
        for (int i = 0; i < cols; ++i) {
            names.emplace_back(sqlite3_column_name(st, i));
            const char* d = sqlite3_column_decltype(st, i);
            types.emplace_back(d ? d : "");
            isDate[i] = DeclaredDate(d);
        }
        out = Recordset(std::move(names), std::move(types));
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!collect) continue;
        std::vector<Value> row;
        row.reserve(cols);
        for (int i = 0; i < cols; ++i) row.push_back(ReadColumn(st, i, isDate[i]));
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

// Translates s when it has no translation for the current schema.
void SqliteConnection::Runner::Translate(Stmt& s) {
    Impl& im = *c_.impl_;
    if (!s.translated || s.gen != im.gen) {
        im.CheckSchema(c_.db_, c_.depth_);
        s.Reset();
        s.tr = TranslateStatement(s.tokens, im.catalog);
        ++c_.translations_;
        s.gen = im.gen;
        s.translated = true;
        for (auto& q : PreparedTexts(s.tr)) s.prepared.push_back(std::make_unique<Prepared>(q));
        if (const auto* x = std::get_if<translated::Sql>(&s.tr))
            for (std::size_t k = 0; k < x->params.size() && k < s.prepared.size(); ++k)
                s.prepared[k]->params = x->params[k];
    }
}

void SqliteConnection::Runner::Exec(Stmt& s) {
    Translate(s);
    std::visit([&](const auto& tr) { Do(s, tr); }, s.tr);
}

// One handler per kind of translation.
void SqliteConnection::Runner::Do(Stmt&, const translated::Noop& tr) {
    // USE: statements of this connection always reach its own database;
    // "master" is where backups and restores are named from, which this
    // backend does by name anyway
    if (!tr.database.empty() && !EqualsNoCase(tr.database, c_.props_.InitialCatalog) &&
        !EqualsNoCase(tr.database, "master"))
        throw DbError("Unsupported SQL Server construct: USE " + tr.database +
                      " on a connection to " + c_.props_.InitialCatalog + ".");
}
void SqliteConnection::Runner::Do(Stmt& s, const translated::Sql& tr) {
    for (auto& p : s.prepared) Run(*p);
    if (tr.schemaChange) c_.impl_->SchemaChanged();
}
void SqliteConnection::Runner::Do(Stmt& s, const translated::If& tr) {
    if (!s.condition) s.condition = std::make_unique<Prepared>(tr.condition);
    RunState cs;
    cs.params = rs_.params;
    cs.paramBase = rs_.paramBase;
    try {
        RunPrepared(c_.db_, *s.condition, cs, Failer());
    } catch (...) {
        rs_.prepareFailed |= cs.prepareFailed;
        throw;
    }
    rs_.paramBase = cs.paramBase;
    bool holds = cs.haveResult && cs.result.RecordCount() > 0 && cs.result.Field(0).Int() != 0;
    auto& body = holds ? s.thenBody : s.elseBody;
    const auto& src = holds ? tr.thenBody : tr.elseBody;
    if (body.empty())
        for (auto& toks : src) body.push_back(std::make_unique<Stmt>(toks));
    for (auto& b : body) Exec(*b);
}
void SqliteConnection::Runner::Do(Stmt& s, const translated::CreateTable& tr) {
    Impl& im = *c_.impl_;
    Run(*s.prepared[0]);
    im.SchemaChanged();
    if (tr.identitySeed != 0) {
        Exec(std::string("INSERT INTO ") + (tr.temp ? "temp" : "main") +
             ".sqlite_sequence (name, seq) VALUES (" + QuoteText(TableName(tr.table)) + ", " +
             std::to_string(tr.identitySeed - 1) + ")");
    }
}
void SqliteConnection::Runner::Do(Stmt& s, const translated::AlterTable&) {
    for (auto& p : s.prepared) Run(*p);
    c_.impl_->SchemaChanged();
}
void SqliteConnection::Runner::Do(Stmt&, const translated::AlterColumn& tr) {
    Rebuild(tr);
    c_.impl_->SchemaChanged();
}
void SqliteConnection::Runner::Do(Stmt& s, const translated::CreateView& tr) {
    // SQL Server binds a view when it is created: a missing column or
    // table refuses the view.
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(c_.db_, tr.select.c_str(), -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) c_.Fail(rc, "CREATE VIEW " + tr.view);
    if (tr.replace) Exec("DROP VIEW IF EXISTS " + QuoteIdent(tr.view));
    Run(*s.prepared[0]);
    c_.impl_->SchemaChanged();
}
void SqliteConnection::Runner::Do(Stmt&, const translated::SelectInto& tr) {
    SelectInto(tr);
    c_.impl_->SchemaChanged();
}
void SqliteConnection::Runner::Do(Stmt&, const translated::Backup& tr) {
    RefuseInReadOnly("back up a database");
    Backup(tr);
}
void SqliteConnection::Runner::Do(Stmt&, const translated::Restore& tr) {
    RefuseInReadOnly("restore a database");
    Restore(tr);
    c_.impl_->SchemaChanged();
}

// The backup API and the file copies are no statements SQLite's
// authorizer sees: a read-only run must never reach them.
void SqliteConnection::Runner::RefuseInReadOnly(const char* what) {
    if (c_.impl_->readOnly) throw DbError(ReadOnlyRefusalMessage(what));
}

std::function<void(int)> SqliteConnection::Runner::Failer() {
    return [this](int rc) { c_.Fail(rc, ""); };
}

// A statement of the layer's own, run once.
void SqliteConnection::Runner::Exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(c_.db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string m = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        int ext = sqlite3_extended_errcode(c_.db_);
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
            throw DbError(m, kDuplicateKeyError);
        throw DbError(m);
    }
}

std::string SqliteConnection::Runner::TableName(const std::string& name) {
    const TableInfo* ti = c_.impl_->catalog.FindTable(name);
    return ti ? ti->name : name;
}

void SqliteConnection::Runner::Rebuild(const translated::AlterColumn& tr) {
    Impl& im = *c_.impl_;
    const TableInfo* ti = im.catalog.FindTable(tr.table);
    if (!ti || ti->isView)
        throw DbError("Cannot find the object \"" + tr.table + "\" because it does not exist.");
    std::string name = ti->name;
    std::vector<std::string> cols;
    for (auto& c : ti->columns)
        if (!c.generated) cols.push_back(QuoteIdent(c.name));
    sqlite3_stmt* st = nullptr;
    std::string createSql;
    std::vector<std::string> extras;  // indexes and triggers of others
    sqlite3_prepare_v2(
        c_.db_,
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
        "ORDER BY type = 'table' DESC",
        -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string type = ColumnText(st, 0), n = ColumnText(st, 1), sql = ColumnText(st, 2);
        if (type == "table")
            createSql = sql;
        else if (n.rfind("bo_", 0) != 0)
            extras.push_back(sql);
    }
    sqlite3_finalize(st);
    // an identity column keeps counting where it was
    long long seq = -1;
    bool identity = false;
    for (auto& c : ti->columns) identity |= c.identity;
    if (identity) {
        st = nullptr;
        if (sqlite3_prepare_v2(c_.db_, "SELECT seq FROM sqlite_sequence WHERE name = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) seq = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    std::string tmp = "bo_new_" + name;
    std::string create = RedefineColumn(createSql, tr.column, tr.columnDef, tmp);
    std::string list;
    for (std::size_t i = 0; i < cols.size(); ++i) list += (i ? ", " : "") + cols[i];
    bool found = false;
    for (auto& c : ti->columns)
        if (EqualsNoCase(c.name, tr.column)) found = true;
    if (!found) throw DbError("Invalid column name '" + tr.column + "'.");
    Exec("PRAGMA legacy_alter_table = ON");
    try {
        Exec(create);
        Exec("INSERT INTO " + QuoteIdent(tmp) + " (" + list + ") SELECT " + list + " FROM " +
             QuoteIdent(name));
        Exec("DROP TABLE " + QuoteIdent(name));
        Exec("ALTER TABLE " + QuoteIdent(tmp) + " RENAME TO " + QuoteIdent(name));
        for (auto& x : extras) Exec(x);
        if (seq >= 0) {
            Exec("DELETE FROM sqlite_sequence WHERE name = " + QuoteText(name));
            Exec("INSERT INTO sqlite_sequence (name, seq) VALUES (" + QuoteText(name) + ", " +
                 std::to_string(seq) + ")");
        }
    } catch (...) {
        Exec("PRAGMA legacy_alter_table = OFF");
        im.SchemaChanged();
        throw;
    }
    Exec("PRAGMA legacy_alter_table = OFF");
    im.SchemaChanged();
    // the column's values take its new type's stored form, or the change
    // is refused as SQL Server refuses it
    const TableInfo* changed = im.catalog.FindTable(name);
    StoreRule rule =
        changed ? StoreRuleOf(changed->Find(tr.column) ? changed->Find(tr.column)->declType : "")
                : StoreRule{};
    if (rule.kind != StoreRule::Kind::None) {
        std::string col = QuoteIdent(tr.column);
        Exec("UPDATE " + QuoteIdent(name) + " SET " + col + " = bo_store(" + col + ", " +
             QuoteText(rule.type) + ") WHERE " + col + " IS NOT NULL");
    }
}

void SqliteConnection::Runner::SelectInto(const translated::SelectInto& tr) {
    Impl& im = *c_.impl_;
    // a private table may share its name with one of the database
    if (tr.temp ? TempTableExists(c_.db_, tr.table) : im.catalog.FindTable(tr.table) != nullptr)
        throw DbError("There is already an object named '" + tr.table + "' in the database.");
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(c_.db_, tr.select.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) c_.Fail(rc, "");
    std::string create =
        std::string(tr.temp ? "CREATE TEMP TABLE " : "CREATE TABLE ") + QuoteIdent(tr.table) + " (";
    int n = sqlite3_column_count(st);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        std::string cn = sqlite3_column_name(st, i);
        for (auto& prev : names)
            if (EqualsNoCase(prev, cn)) {
                sqlite3_finalize(st);
                throw DbError("Column names in each table must be unique. Column name '" + cn +
                              "' in table '" + tr.table + "' is specified more than once.");
            }
        names.push_back(cn);
        const char* d = sqlite3_column_decltype(st, i);
        std::string type = MapDeclType(d ? d : "");
        // an expression's column has no type and keeps values as they
        // come; its texts compare as text columns do
        if (type.empty()) type = "COLLATE SQL_Latin1_General_CP1_CI_AS";
        create += (i ? ", " : "") + QuoteIdent(cn) + " " + type;
    }
    sqlite3_finalize(st);
    Exec(create + ")");
    im.SchemaChanged();
    Prepared fill("INSERT INTO " + QuoteIdent(tr.table) + " " + tr.select);
    Run(fill);
}

std::string SqliteConnection::Runner::DatabaseFile(const std::string& database) {
    if (EqualsNoCase(database, c_.props_.InitialCatalog)) return c_.path_;
    return (std::filesystem::path(c_.path_).parent_path() / (database + ".sqlite")).string();
}

void SqliteConnection::Runner::Backup(const translated::Backup& tr) {
    if (c_.depth_ > 0)
        throw DbError("BACKUP DATABASE is not allowed within a multi-statement transaction.");
    // SQL Server appends a backup set to an existing file unless INIT is
    // given; a file here holds one database, so that is refused.
    if (!tr.init && std::filesystem::exists(tr.path))
        throw DbError(
            "Unsupported SQL Server construct: BACKUP DATABASE to an existing file without "
            "INIT (appending "
            "a backup set to '" +
            tr.path + "').");
    if (EqualsNoCase(tr.database, c_.props_.InitialCatalog)) {
        CopyDatabase(c_.db_, tr.path);
        return;
    }
    std::string src = DatabaseFile(tr.database);
    if (!std::filesystem::exists(src))
        throw DbError("Database '" + tr.database +
                      "' does not exist. Make sure that the name is entered correctly.");
    CopyDatabaseFile(src, tr.path);
}

void SqliteConnection::Runner::Restore(const translated::Restore& tr) {
    if (c_.depth_ > 0)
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
    if (dest == c_.path_) {
        CopyDatabaseInto(tr.path, c_.db_);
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
    c_.impl_->SchemaChanged();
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
    RequirePrivateCopies();
    // A new text that only puts other literals into a kept INSERT's,
    // UPDATE's or DELETE's shape (a posting writes each line and each stock
    // change so) runs as that shape with the literals bound: one translation
    // and one prepared statement for all of them.
    const Shapeable kind = params ? Shapeable::No : ShapeableText(sqlText);
    if (kind != Shapeable::No && !impl_->index.count(sqlText)) {
        std::string shape;
        std::vector<Value> values;
        bool shaped = false;
        try {
            impl_->CheckSchema(db_, depth_);
            const Tokens tokens = Tokenize(sqlText);
            shaped = kind == Shapeable::Insert
                         ? LiteralInsertShape(tokens, impl_->catalog, shape, values)
                         : LiteralChangeShape(tokens, impl_->catalog, shape, values);
        } catch (const DbError&) {
            shaped = false;  // the text as written says what is wrong
        }
        if (shaped) return Run(shape, &values);
    }
    Plan& plan = impl_->GetPlan(sqlText);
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
            impl_->CheckSchema(db_, depth_);
        // a text SQLite could not prepare is translated afresh next time
        if (rs.prepareFailed)
            for (auto& st : plan.statements) st->Reset();
    };
    // Several statements in one text run whole or not at all.
    Runner runner(*this, rs);
    bool guard = plan.guard;
    if (guard && plan.statements.size() == 1) {
        // one SQLite statement is atomic by itself
        try {
            runner.Translate(*plan.statements[0]);
        } catch (...) {
            afterFailure();
            throw;
        }
        const Translation& tr = plan.statements[0]->tr;
        const auto* one = std::get_if<translated::Sql>(&tr);
        if ((one && one->sql.size() == 1) || std::holds_alternative<translated::Noop>(tr))
            guard = false;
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
