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

#include "core/sql/Recordset.h"
#include "core/sql/StoredValue.h"
#include "core/sql/Value.h"
#include "core/sql/dialect/SqlServerDialect.h"
#include "core/sql/dialect/SqlTokenizer.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace sql {

// The translation layer: statements of a text, their translations and
// prepared statements, cached by text.

namespace sqlite_exec {

struct Prepared {
    std::string sql;
    sqlite3_stmt* st = nullptr;
    std::vector<StoreRule> params;  // how bound values are stored, by position
    Prepared() = default;
    explicit Prepared(std::string s) : sql(std::move(s)) {}
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() {
        if (st) sqlite3_finalize(st);
    }
};

struct Stmt {
    Tokens tokens;
    bool translated = false;
    unsigned gen = 0;
    Translation tr;
    std::vector<std::unique_ptr<Prepared>> prepared;
    std::unique_ptr<Prepared> condition;
    std::vector<std::unique_ptr<Stmt>> thenBody, elseBody;

    explicit Stmt(Tokens t) : tokens(std::move(t)) {}
    void Reset() {
        translated = false;
        prepared.clear();
        condition.reset();
        thenBody.clear();
        elseBody.clear();
    }
};

struct Plan {
    std::vector<std::unique_ptr<Stmt>> statements;
    bool guard = true;  // runs inside one savepoint
};

class SqliteCatalog : public Catalog {
  public:
    explicit SqliteCatalog(sqlite3*& db) : db_(db) {}

    const TableInfo* FindTable(std::string_view name) override {
        std::string key = Lower(name);
        auto it = tables_.find(key);
        if (it == tables_.end()) it = tables_.emplace(key, Load(name)).first;
        return it->second ? &*it->second : nullptr;
    }
    bool IsPrivate(std::string_view name) override {
        return IsTempTableName(name) || (!privates.empty() && privates.count(Lower(name)) > 0);
    }
    // Forgets the tables read; the private names stay.
    void Clear() { tables_.clear(); }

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

  private:
    std::optional<TableInfo> Load(std::string_view name);

    sqlite3*& db_;
    std::unordered_map<std::string, std::optional<TableInfo>> tables_;
};

}  // namespace sqlite_exec

struct SqliteConnection::Impl {
    explicit Impl(sqlite3*& db) : catalog(db) {}
    sqlite_exec::SqliteCatalog catalog;
    unsigned gen = 1;  // changes whenever the schema may have changed
    // LRU cache of texts
    std::list<std::pair<std::string, std::unique_ptr<sqlite_exec::Plan>>> lru;
    std::unordered_map<std::string_view, decltype(lru)::iterator> index;

    int schemaVersion = -1;
    // A read-only run is under way (ExecuteReadOnly): whatever the layer
    // does itself, outside SQLite's authorizer, is refused.
    bool readOnly = false;

    void SchemaChanged() {
        ++gen;
        catalog.Clear();
    }
    // Another connection may have changed the schema since the catalog was
    // read: compare SQLite's schema cookie.
    sqlite3_stmt* schemaStmt = nullptr;
    ~Impl() { ReleaseStatements(); }
    void ReleaseStatements() {
        ClearCache();
        if (schemaStmt) sqlite3_finalize(schemaStmt);
        schemaStmt = nullptr;
    }
    // The program's transactions, numbered: within one (it holds the write
    // lock from its start) no other connection can change the schema, so
    // it is read once per transaction, not once per text.
    unsigned long long transactions = 0, checkedIn = 0;
    void CheckSchema(sqlite3* db, int depth) {
        // (a transaction SQLite rolled back itself holds no lock any more)
        const bool locked = depth > 0 && !sqlite3_get_autocommit(db);
        if (locked && checkedIn == transactions) return;
        checkedIn = locked ? transactions : 0;
        if (!schemaStmt &&
            sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &schemaStmt, nullptr) != SQLITE_OK)
            return;
        int v = sqlite3_step(schemaStmt) == SQLITE_ROW ? sqlite3_column_int(schemaStmt, 0) : -1;
        sqlite3_reset(schemaStmt);
        if (v != schemaVersion) {
            schemaVersion = v;
            SchemaChanged();
        }
    }
    void ClearCache() {
        index.clear();
        lru.clear();
        uncached.reset();
    }
    // Texts longer than this (long generated batches) are translated for the
    // one run and not kept.
    static constexpr std::size_t kLongestCachedText = 64 * 1024;
    std::unique_ptr<sqlite_exec::Plan> uncached;

    static std::unique_ptr<sqlite_exec::Plan> MakePlan(std::string_view text) {
        auto plan = std::make_unique<sqlite_exec::Plan>();
        Tokens all = Tokenize(text);
        for (auto& st : SplitStatements(all)) {
            if (!st.empty() && (st[0].Is("backup") || st[0].Is("restore"))) plan->guard = false;
            plan->statements.push_back(std::make_unique<sqlite_exec::Stmt>(std::move(st)));
        }
        return plan;
    }

    sqlite_exec::Plan& GetPlan(std::string_view text) {
        auto it = index.find(text);
        if (it != index.end()) {
            if (it->second != lru.begin()) lru.splice(lru.begin(), lru, it->second);
            return *it->second->second;
        }
        auto plan = MakePlan(text);
        if (text.size() > kLongestCachedText) {
            uncached = std::move(plan);
            return *uncached;
        }
        lru.emplace_front(std::string(text), std::move(plan));
        index.emplace(std::string_view(lru.front().first), lru.begin());
        while (lru.size() > kCacheSize) {
            index.erase(std::string_view(lru.back().first));
            lru.pop_back();
        }
        return *lru.front().second;
    }
};

namespace sqlite_exec {

// What one run of a text collects.
struct RunState {
    const std::vector<Value>* params = nullptr;
    int paramBase = 0;
    Recordset result;
    bool haveResult = false;
    long long changed = 0;
    bool reprepared = false;  // SQLite saw a schema change under a kept statement
    // SQLite refused a translated statement (a table or column it does not
    // know): the translation may rest on a schema that has changed since
    bool prepareFailed = false;
};

// Raised where a subquery used as a value returned more than one row.
void ScalarError(sqlite3_context* ctx, int, sqlite3_value**);

// Binds a value at idx, stored by rule when one is given.
void Bind(sqlite3_stmt* st, int idx, const Value& v, const StoreRule* rule);
// Whether a column's declared type makes its values dates.
bool DeclaredDate(const char* decl);
std::string ColumnText(sqlite3_stmt* st, int i);
// Whether the connection's temporary schema has a table or view of that name.
bool TempTableExists(sqlite3* db, const std::string& name);
// SQLite's schema cookie of one schema ("main", "temp"): it changes with
// every change of that schema and comes back when the change is rolled back.
int SchemaCookie(sqlite3* db, const char* schema);
// Runs one prepared statement, keeping it for the next run of the same text.
void RunPrepared(sqlite3* db, Prepared& p, RunState& rs, const std::function<void(int)>& fail);

}  // namespace sqlite_exec

// Translates a text's statements and runs them, one handler per kind of
// translation.
class SqliteConnection::Runner {
  public:
    Runner(SqliteConnection& c, sqlite_exec::RunState& rs) : c_(c), rs_(rs) {}

    // Translates s when it has no translation for the current schema.
    void Translate(sqlite_exec::Stmt& s);
    void Exec(sqlite_exec::Stmt& s);

  private:
    void Do(sqlite_exec::Stmt&, const translated::Noop& tr);
    void Do(sqlite_exec::Stmt& s, const translated::Sql& tr);
    void Do(sqlite_exec::Stmt& s, const translated::If& tr);
    void Do(sqlite_exec::Stmt& s, const translated::CreateTable& tr);
    void Do(sqlite_exec::Stmt& s, const translated::AlterTable&);
    void Do(sqlite_exec::Stmt&, const translated::AlterColumn& tr);
    void Do(sqlite_exec::Stmt& s, const translated::CreateView& tr);
    void Do(sqlite_exec::Stmt&, const translated::SelectInto& tr);
    void Do(sqlite_exec::Stmt&, const translated::Backup& tr);
    void Do(sqlite_exec::Stmt&, const translated::Restore& tr);
    void RefuseInReadOnly(const char* what);
    std::function<void(int)> Failer();
    void Run(sqlite_exec::Prepared& p) { sqlite_exec::RunPrepared(c_.db_, p, rs_, Failer()); }
    // A statement of the layer's own, run once.
    void Exec(const std::string& sql);
    std::string TableName(const std::string& name);
    void Rebuild(const translated::AlterColumn& tr);
    void SelectInto(const translated::SelectInto& tr);
    std::string DatabaseFile(const std::string& database);
    void Backup(const translated::Backup& tr);
    void Restore(const translated::Restore& tr);

    SqliteConnection& c_;
    sqlite_exec::RunState& rs_;
};

}  // namespace sql
