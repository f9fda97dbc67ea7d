#pragma once

// The embedded backend's own pieces, shared by its files and nothing else:
//   SqliteConnection.cpp  opening and closing, transactions, private tables,
//                         the catalog the translator reads
//   SqliteRunner.cpp      running a text: its plan, the translations of its
//                         statements and their prepared statements
//   SqliteReading.cpp     read-only runs and rows read as the caller steps

#include <sqlite3.h>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/sql/DateText.h"
#include "core/sql/Recordset.h"
#include "core/sql/StoredValue.h"
#include "core/sql/Value.h"
#include "core/sql/dialect/Runner.h"
#include "core/sql/dialect/SqlServerDialect.h"
#include "core/sql/dialect/SqlTokenizer.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace sql {

namespace sqlite_exec {

using run::Plan;
using run::RunState;
using run::Stmt;

// A prepared statement of SQLite's, kept for the next run of its text.
struct SqlitePrepared : run::Prepared {
    using run::Prepared::Prepared;
    ~SqlitePrepared() override {
        if (st) sqlite3_finalize(st);
    }
    sqlite3_stmt* st = nullptr;
};

// The SQLite statement of a plan's prepared statement.
inline SqlitePrepared& Of(run::Prepared& p) {
    return static_cast<SqlitePrepared&>(p);
}

// The schema as the translator reads it, and the names this connection made
// private.
class SqliteCatalog : public run::SchemaCatalog {
  public:
    using run::SchemaCatalog::SchemaCatalog;

    bool IsPrivate(std::string_view name) override {
        return IsTempTableName(name) || (!privates.empty() && privates.count(Lower(name)) > 0);
    }
    // (Clear forgets the tables read; the private names stay.)

    // The names made private (lower case) and what each one's copy is made
    // from: the CREATE TABLE text of the copy and of its indexes, none when
    // the database has no table of that name.
    struct PrivateName {
        int uses = 0;
        std::vector<std::string> copy;
        // The copy a rollback took away could not be made again: until it
        // is, no statement may run, or it would reach the database's table.
        bool missing = false;
    };
    std::unordered_map<std::string, PrivateName> privates;
};

}  // namespace sqlite_exec

// The connection's state of its texts, and what the runner asks of SQLite.
struct SqliteConnection::Impl : run::Executor {
    explicit Impl(SqliteConnection& conn) : c(conn), catalog(*this) {}
    ~Impl() override { ReleaseStatements(); }

    SqliteConnection& c;
    sqlite_exec::SqliteCatalog catalog;
    run::PlanCache<run::Plan> cache{kCacheSize};

    int schemaVersion = -1;
    // A read-only run is under way (ExecuteReadOnly): whatever the layer
    // does itself, outside SQLite's authorizer, is refused.
    bool readOnly = false;

    // The shapes of texts differing only in their literals (a posting's).
    LiteralShapes shapes;

    // Another connection may have changed the schema since the catalog was
    // read: compare SQLite's schema cookie.
    sqlite3_stmt* schemaStmt = nullptr;
    void ReleaseStatements() {
        cache.Clear();
        if (schemaStmt) sqlite3_finalize(schemaStmt);
        schemaStmt = nullptr;
    }
    // The program's transactions, numbered: within one (it holds the write
    // lock from its start) no other connection can change the schema, so
    // it is read once per transaction, not once per text.
    unsigned long long transactions = 0, checkedIn = 0;

    run::Plan& GetPlan(std::string_view text) {
        if (run::Plan* kept = cache.Find(text)) return *kept;
        auto plan = std::make_unique<run::Plan>();
        Tokens all = Tokenize(text);
        for (auto& st : SplitStatements(all)) {
            if (run::OutsideTransactions(st)) plan->guard = false;
            plan->statements.push_back(std::make_unique<run::Stmt>(std::move(st)));
        }
        return cache.Keep(text, std::move(plan));
    }

    // run::Executor (SqliteRunner.cpp)
    std::unique_ptr<run::Prepared> NewStatement(std::string sql) override;
    std::vector<run::ColumnDecl> Describe(const std::string& sql,
                                          const std::string& context) override;
    void Step(run::Prepared& p, run::RunState& rs) override;
    Recordset Direct(const std::string& sql, const std::vector<Value>* params) override;
    Catalog& TheCatalog() override { return catalog; }
    void CheckSchema() override;
    void SchemaChanged() override {
        ++gen;
        catalog.Clear();
        shapes.Clear();
    }
    const std::string& Database() const override { return c.props_.InitialCatalog; }
    void Backup(const translated::Backup& tr) override;
    void Restore(const translated::Restore& tr) override;

  private:
    // The backup API and the file copies are no statements SQLite's
    // authorizer sees: a read-only run must never reach them.
    void RefuseInReadOnly(const char* what);
    std::string DatabaseFile(const std::string& database);
};

namespace sqlite_exec {

// Raised where a subquery used as a value returned more than one row.
void ScalarError(sqlite3_context* ctx, int, sqlite3_value**);

// A column of st's current row. kView: a view of SQLite's own bytes, valid
// until the next step (a reader's row: no copy per cell of a long list);
// else a copy. isDate: its declared type is a date's; declared: it has a
// declared type at all (an expression's date, DATEADD or MAX of a date
// column, has none but comes in the stored form).
template <bool kView>
Value ColumnValue(sqlite3_stmt* st, int i, bool isDate, bool declared) {
    const auto make = [](std::string_view s, Value::Kind kind) {
        if constexpr (kView)
            return Value::View(s, kind);
        else
            return Value(s, kind);
    };
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            return Value();
        case SQLITE_INTEGER:
            return Value(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(st, i));
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(st, i);
            const int n = sqlite3_column_bytes(st, i);
            return make(std::string_view(static_cast<const char*>(p), p ? n : 0),
                        Value::Kind::Blob);
        }
        default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int n = sqlite3_column_bytes(st, i);
            const std::string_view s(p ? p : "", p ? n : 0);
            if (isDate || (!declared && IsStoredDate(s))) return make(s, Value::Kind::Date);
            return make(s, Value::Kind::Text);
        }
    }
}

// Binds a value at idx, stored by rule when one is given. valueOutlivesRun:
// the value stays where it is until the statement has run and its bindings
// are cleared, so SQLite may read its characters in place.
void Bind(sqlite3_stmt* st, int idx, const Value& v, const StoreRule* rule, bool valueOutlivesRun);
// Whether a column's declared type makes its values dates.
bool DeclaredDate(const char* decl);
std::string ColumnText(sqlite3_stmt* st, int i);
// Whether the connection's temporary schema has a table or view of that name.
bool TempTableExists(sqlite3* db, const std::string& name);
// SQLite's schema cookie of one schema ("main", "temp"): it changes with
// every change of that schema and comes back when the change is rolled back.
int SchemaCookie(sqlite3* db, const char* schema);
// Runs one prepared statement, keeping it for the next run of the same text.
void RunPrepared(sqlite3* db, SqlitePrepared& p, RunState& rs,
                 const std::function<void(int)>& fail);

}  // namespace sqlite_exec
}  // namespace sql
