// Reading on the embedded backend: a read-only run, checked by SQLite as it
// prepares each statement, and rows stepped as the caller reads them.

#include <sqlite3.h>

#include <variant>

#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/ReadOnlyText.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/sql/sqlite/SqliteInternal.h"

namespace sql {

using namespace sqlite_exec;

namespace {

// What the read-only authorizer refused first, for the message.
struct ReadOnlyCheck {
    std::string refused;
};

// PRAGMAs that only read the catalog, whatever their argument; the layer's
// own catalog look-ups use some of them.
bool CatalogPragma(const char* name) {
    static const char* const kReading[] = {
        "table_info",       "table_xinfo",   "index_list",     "index_info", "index_xinfo",
        "foreign_key_list", "database_list", "collation_list", "table_list", "schema_version"};
    if (!name) return false;
    for (const char* r : kReading)
        if (sqlite3_stricmp(name, r) == 0) return true;
    return false;
}

int ReadOnlyAuthorizer(void* arg, int action, const char* a1, const char* a2, const char*,
                       const char*) {
    auto* check = static_cast<ReadOnlyCheck*>(arg);
    std::string what;
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_RECURSIVE:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            if (a2 && sqlite3_stricmp(a2, "load_extension") == 0) {
                what = "load an extension";
                break;
            }
            return SQLITE_OK;
        case SQLITE_PRAGMA:
            if (CatalogPragma(a1)) return SQLITE_OK;
            what = std::string("run PRAGMA ") + (a1 ? a1 : "");
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            // A schema change writes the catalog first.
            if (a1 && sqlite3_strnicmp(a1, "sqlite_", 7) == 0)
                what = "change the database's structure";
            else
                what = std::string("change the rows of ") + (a1 ? a1 : "a table");
            break;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            what = "attach or detach a database";
            break;
        default:
            what = "change the database's structure";
            break;
    }
    if (check->refused.empty()) check->refused = what;
    return SQLITE_DENY;
}

}  // namespace

namespace {

// What a translated statement would do beyond reading, or nullptr when it
// is one SQLite statement that SQLite's authorizer checks.
const char* BeyondReading(const Translation& tr) {
    if (const auto* x = std::get_if<translated::Sql>(&tr))
        return x->schemaChange ? "change the database's structure" : nullptr;
    if (std::holds_alternative<translated::Backup>(tr)) return "back up a database";
    if (std::holds_alternative<translated::Restore>(tr)) return "restore a database";
    if (std::holds_alternative<translated::SelectInto>(tr)) return "make a table";
    if (std::holds_alternative<translated::Noop>(tr)) return "switch to another database";
    if (std::holds_alternative<translated::If>(tr)) return "run a program";
    return "change the database's structure";
}

}  // namespace

Recordset SqliteConnection::ExecuteReadOnly(std::string_view sqlText) {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    RequirePrivateCopies();
    // The whole text before any of it runs: its words, then what each of its
    // statements translates to (the layer runs some kinds itself, where the
    // authorizer below cannot see them).
    RefuseUnlessReading(sqlText);
    {
        Plan& plan = impl_->GetPlan(sqlText);
        RunState rs;
        run::Runner runner(*impl_, rs);
        for (auto& s : plan.statements) {
            runner.Translate(*s);
            if (const char* what = BeyondReading(s->tr))
                throw DbError(ReadOnlyRefusalMessage(what));
        }
    }
    const bool outer = sqlite3_get_autocommit(db_) != 0;
    int rc = outer ? Step("begin", "BEGIN") : Step("begin", "SAVEPOINT bo_readonly");
    if (rc != SQLITE_OK) Fail(rc, "begin");
    ReadOnlyCheck check;
    // Setting an authorizer expires every prepared statement, so the kept
    // ones are prepared, and checked, again before they run.
    sqlite3_set_authorizer(db_, ReadOnlyAuthorizer, &check);
    impl_->readOnly = true;
    auto undo = [&] {
        impl_->readOnly = false;
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        if (!UndoText(outer, "bo_readonly")) Reopen();
    };
    Recordset rows;
    try {
        rows = Run(sqlText, nullptr);
    } catch (const DbError&) {
        undo();
        if (!check.refused.empty()) throw DbError(ReadOnlyRefusalMessage(check.refused));
        throw;
    } catch (...) {
        undo();
        throw;
    }
    undo();
    return rows;
}

// Steps a kept prepared statement as the caller reads. The statement leaves
// the translation cache while it is read, so that a run of the same text
// meanwhile prepares its own, and goes back to it when the rows are done.
class SqliteConnection::Reader : public RowStream {
  public:
    Reader(SqliteConnection& c, std::string text, std::string stmtSql, sqlite3_stmt* st)
        : c_(c), text_(std::move(text)), stmtSql_(std::move(stmtSql)), st_(st) {
        const int n = sqlite3_column_count(st_);
        names_.reserve(n);
        isDate_.resize(n);
        declared_.resize(n);
        for (int i = 0; i < n; ++i) {
            names_.emplace_back(sqlite3_column_name(st_, i));
            const char* decl = sqlite3_column_decltype(st_, i);
            isDate_[i] = DeclaredDate(decl);
            declared_[i] = decl != nullptr;
        }
        row_.resize(n);
    }
    ~Reader() override { Finish(); }

    int FieldCount() const override { return static_cast<int>(names_.size()); }
    const std::string& FieldName(int index) const override {
        if (index < 0 || index >= FieldCount())
            throw DbError(
                "Item cannot be found in the collection corresponding to the requested name or "
                "ordinal.");
        return names_[index];
    }
    bool Next() override {
        if (!st_ || failed_) return false;
        const int rc = sqlite3_step(st_);
        c_.LowerWaitSignIfQuiet();  // a read that had to wait
        if (rc == SQLITE_ROW) {
            // the row's texts are views of SQLite's: valid until the next step
            for (int i = 0; i < FieldCount(); ++i)
                row_[i] = ColumnValue<true>(st_, i, isDate_[i], declared_[i]);
            onRow_ = true;
            return true;
        }
        onRow_ = false;
        for (auto& v : row_) v = Value();  // no view outlives its row
        if (rc == SQLITE_DONE) {
            Finish();
            return false;
        }
        failed_ = true;  // the statement is put back when the reader goes
        c_.Fail(rc, "");
    }
    const Value& Field(int index) const override {
        if (!onRow_)
            throw DbError(
                "Either BOF or EOF is True, or the current record has been deleted. Requested "
                "operation "
                "requires a current record.");
        FieldName(index);
        return row_[index];
    }
    long long RecordsAffected() const override { return 0; }

  private:
    void Finish() {
        if (!st_) return;
        sqlite3_stmt* st = st_;
        st_ = nullptr;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 1) > 0 && c_.db_)
            c_.impl_->SchemaChanged();
        // back into the cache when the text still has its place there
        Plan* plan = c_.db_ ? c_.impl_->cache.Peek(text_) : nullptr;
        if (plan) {
            if (plan->statements.size() == 1 && plan->statements[0]->prepared.size() == 1) {
                SqlitePrepared& p = Of(*plan->statements[0]->prepared[0]);
                if (!p.st && p.sql == stmtSql_) {
                    p.st = st;
                    return;
                }
            }
        }
        sqlite3_finalize(st);
    }

    SqliteConnection& c_;
    std::string text_, stmtSql_;
    sqlite3_stmt* st_;
    std::vector<std::string> names_;
    std::vector<bool> isDate_, declared_;
    std::vector<Value> row_;
    bool onRow_ = false;
    bool failed_ = false;
};

std::unique_ptr<RowStream> SqliteConnection::Stream(std::string_view sqlText) {
    return OpenStream(sqlText, nullptr);
}

std::unique_ptr<RowStream> SqliteConnection::Stream(std::string_view sqlText,
                                                    const std::vector<Value>& params) {
    return OpenStream(sqlText, &params);
}

std::unique_ptr<RowStream> SqliteConnection::OpenStream(std::string_view sqlText,
                                                        const std::vector<Value>* params) {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    RequirePrivateCopies();
    Plan& plan = impl_->GetPlan(sqlText);
    if (plan.guard && plan.statements.size() == 1) {
        Stmt& s = *plan.statements[0];
        bool translated = true;
        try {
            RunState rs;
            run::Runner(*impl_, rs).Translate(s);
        } catch (const DbError&) {
            translated = false;  // Execute below reports it as it always does
        }
        const auto* one = translated ? std::get_if<translated::Sql>(&s.tr) : nullptr;
        if (one && one->sql.size() == 1 && !one->schemaChange && s.prepared.size() == 1) {
            SqlitePrepared& p = Of(*s.prepared[0]);
            if (!p.st)
                sqlite3_prepare_v2(db_, p.sql.c_str(), static_cast<int>(p.sql.size()), &p.st,
                                   nullptr);
            if (p.st && sqlite3_column_count(p.st) > 0 && sqlite3_stmt_readonly(p.st) &&
                !sqlite3_stmt_busy(p.st)) {
                const int np = sqlite3_bind_parameter_count(p.st);
                const int given = params ? static_cast<int>(params->size()) : 0;
                if (np <= given) {
                    sqlite3_stmt* st = p.st;
                    p.st = nullptr;
                    sqlite3_reset(st);
                    for (int i = 1; i <= np; ++i)
                        // a read stores nothing; the stream runs on after
                        // the caller's values are gone
                        Bind(st, i, (*params)[i - 1], nullptr, false);
                    return std::make_unique<Reader>(*this, std::string(sqlText), p.sql, st);
                }
            }
        }
    }
    return std::make_unique<RecordsetStream>(Run(sqlText, params));
}

}  // namespace sql
