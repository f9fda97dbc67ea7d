#include "core/sql/sqlite/SqliteConnection.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <list>
#include <optional>
#include <unordered_map>
#include <variant>

#include "core/sql/DbError.h"
#include "core/sql/ReadOnlyText.h"
#include "core/sql/dialect/SqlServerDialect.h"
#include "core/sql/dialect/SqlTokenizer.h"
#include "core/sql/sqlite/SqlServerRuntime.h"

namespace sql {

namespace {

bool DeclaredDate(const char* decl) {
    if (!decl) return false;
    std::string d(decl);
    for (auto& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos;
}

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

// A column of a reader's current row as a view of SQLite's own characters
// (valid until the next step): no copy per cell of a long list. declared:
// the column has a declared type (then only isDate makes a date).
Value ReadView(sqlite3_stmt* st, int i, bool isDate, bool declared) {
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
            return Value::View(std::string_view(static_cast<const char*>(p), p ? n : 0),
                               Value::Kind::Blob);
        }
        default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            int n = sqlite3_column_bytes(st, i);
            std::string_view s(p ? p : "", p ? n : 0);
            if (isDate || (!declared && IsStoredDate(s))) return Value::View(s, Value::Kind::Date);
            return Value::View(s);
        }
    }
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

// The statements of a translation that run as prepared statements, in order.
std::vector<std::string> PreparedTexts(const Translation& tr) {
    if (const auto* x = std::get_if<translated::Sql>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateTable>(&tr)) return {x->sql};
    if (const auto* x = std::get_if<translated::AlterTable>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateView>(&tr)) return {x->sql};
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------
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
    std::optional<TableInfo> Load(std::string_view name) {
        // the connection's own table first: it hides the database's
        static const char* q =
            "SELECT type, name, sql, 'temp' FROM sqlite_temp_master WHERE type IN "
            "('table','view') AND name = ?1 COLLATE NOCASE "
            "UNION ALL SELECT type, name, sql, 'main' FROM sqlite_master WHERE type IN "
            "('table','view') AND name = ?1 COLLATE NOCASE";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, q, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
        sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        std::optional<TableInfo> out;
        std::string sql, schema;
        if (sqlite3_step(st) == SQLITE_ROW) {
            TableInfo ti;
            ti.isView =
                std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "view") == 0;
            ti.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const unsigned char* s = sqlite3_column_text(st, 2);
            sql = s ? Upper(reinterpret_cast<const char*>(s)) : "";
            schema = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            out = std::move(ti);
        }
        sqlite3_finalize(st);
        if (!out) return out;
        st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name, type, pk, hidden FROM pragma_table_xinfo(?1, ?2)",
                               -1, &st, nullptr) != SQLITE_OK)
            return out;
        sqlite3_bind_text(st, 1, out->name.data(), static_cast<int>(out->name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
        bool autoinc = sql.find("AUTOINCREMENT") != std::string::npos;
        const std::string keyType = autoinc ? std::string() : RowidKeyType(sql);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ColumnInfo c;
            c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const unsigned char* d = sqlite3_column_text(st, 1);
            c.declType = d ? reinterpret_cast<const char*>(d) : "";
            c.type = ClassifyDeclType(c.declType);
            int hidden = sqlite3_column_int(st, 3);
            c.generated = hidden == 2 || hidden == 3;
            c.identity =
                autoinc && sqlite3_column_int(st, 2) == 1 && EqualsNoCase(c.declType, "INTEGER");
            if (!keyType.empty() && sqlite3_column_int(st, 2) == 1 &&
                EqualsNoCase(c.declType, "INTEGER")) {
                c.declType = keyType;
                c.rowidKey = true;
                c.nullError = NullRefusal(c.name, out->name);
            }
            out->columns.push_back(std::move(c));
        }
        sqlite3_finalize(st);
        return out;
    }

    sqlite3*& db_;
    std::unordered_map<std::string, std::optional<TableInfo>> tables_;
};

}  // namespace sqlite_exec

using namespace sqlite_exec;

struct SqliteConnection::Impl {
    explicit Impl(sqlite3*& db) : catalog(db) {}
    SqliteCatalog catalog;
    unsigned gen = 1;  // changes whenever the schema may have changed
    // LRU cache of texts
    std::list<std::pair<std::string, std::unique_ptr<Plan>>> lru;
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
    std::unique_ptr<Plan> uncached;

    static std::unique_ptr<Plan> MakePlan(std::string_view text) {
        auto plan = std::make_unique<Plan>();
        Tokens all = Tokenize(text);
        for (auto& st : SplitStatements(all)) {
            if (!st.empty() && (st[0].Is("backup") || st[0].Is("restore"))) plan->guard = false;
            plan->statements.push_back(std::make_unique<Stmt>(std::move(st)));
        }
        return plan;
    }

    Plan& GetPlan(std::string_view text) {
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
void ScalarError(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(
        ctx,
        "Subquery returned more than 1 value. This is not permitted when the subquery follows =, "
        "!=, <, <= , >, >= or when the subquery is used as an expression.",
        -1);
}

}  // namespace sqlite_exec

namespace {

SqliteConnection::FaultHook& Hook() {
    static SqliteConnection::FaultHook hook;
    return hook;
}

// The fault a test makes a step fail with, or 0.
int Injected(std::string_view step) {
    const auto& h = Hook();
    return h ? h(step) : 0;
}

// What went wrong with a database file, in the operator's words.
std::string FileProblem(int rc, const std::string& file) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return "the file " + file + " is not a database";
        case SQLITE_CORRUPT:
            return "the database file " + file + " is damaged";
        case SQLITE_READONLY:
            return "the database file " + file + " is read-only";
        case SQLITE_FULL:
            return "the disk that holds " + file + " is full";
        case SQLITE_CANTOPEN:
            return "the file " + file + " cannot be opened";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "no permission to use the file " + file;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the database file " + file + " is locked by another program";
        default:
            return "the database file " + file + " cannot be used";
    }
}

}  // namespace

void SqliteConnection::SetFaultHook(FaultHook hook) {
    Hook() = std::move(hook);
}

SqliteConnection::SqliteConnection(ConnectionProperties props, std::string filePath,
                                   bool createIfMissing)
    : path_(std::move(filePath)), create_(createIfMissing), impl_(std::make_unique<Impl>(db_)) {
    props_ = std::move(props);
}

SqliteConnection::~SqliteConnection() {
    impl_.reset();
    if (db_) sqlite3_close_v2(db_);
}

std::size_t SqliteConnection::CachedTexts() const {
    return impl_->lru.size();
}

bool SqliteConnection::LastErrorIs(int rc) const {
    // The connection's last error is this failure's only while its code is
    // rc: a statement run since (a PRAGMA, a rollback) or a fault that never
    // reached SQLite leaves another there ("not an error").
    return db_ && (sqlite3_extended_errcode(db_) == rc || sqlite3_errcode(db_) == (rc & 0xff));
}

std::string SqliteConnection::ErrorText(int rc) const {
    return LastErrorIs(rc) ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
}

void SqliteConnection::Fail(int rc, const std::string& context) const {
    std::string msg = ErrorText(rc);
    int ext = LastErrorIs(rc) ? sqlite3_extended_errcode(db_) : rc;
    if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
        throw DbError(msg, kDuplicateKeyError);
    if (!context.empty()) msg += " (" + context + ")";
    throw DbError(msg);
}

void SqliteConnection::OpenFailed(sqlite3* db, int rc, const std::string& what, bool created) {
    std::string msg =
        db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db) sqlite3_close_v2(db);
    // A file this open created is taken away again: an empty or half-made
    // database left behind would open "successfully" next time.
    if (created) {
        std::error_code ec;
        for (const char* ext : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_ + ext, ec);
    }
    throw DbError("Cannot open database \"" + props_.InitialCatalog + "\" on \"" +
                  props_.DataSource + "\": " + what + " (" + msg + ").");
}

void SqliteConnection::Open() {
    if (db_) throw DbError("Operation is not allowed when the object is open.");
    std::error_code ec;
    // An empty file counts as new: the data-source layer makes a new file
    // first (to give it its mode) and there is nothing in it to keep.
    const bool created = create_ && (!std::filesystem::exists(path_, ec) ||
                                     std::filesystem::file_size(path_, ec) == 0);
    // One connection, one thread: SQLite need not lock the handle.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create_ ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) OpenFailed(db, rc, FileProblem(rc, path_), created);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db,
                         props_.ConnectionTimeout > 0 ? props_.ConnectionTimeout * 1000 : 15000);
    // Reading the schema tells a foreign or damaged file from a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) OpenFailed(db, rc, FileProblem(rc, path_), created);
    // The program writes to every database it opens; a file it cannot write
    // would fail at the first save instead.
    if (sqlite3_db_readonly(db, "main") == 1)
        OpenFailed(db, SQLITE_READONLY, FileProblem(SQLITE_READONLY, path_), created);
    {
        sqlite3_stmt* st = nullptr;
        rc = Injected("journal mode");
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        std::string mode;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const unsigned char* m = sqlite3_column_text(st, 0);
                mode = m ? Lower(reinterpret_cast<const char*>(m)) : "";
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        // SQLite answers with the mode it kept when it cannot switch. A new
        // file that cannot even take its header (a full disk) is no
        // database; an existing one is used in the mode it has, so that a
        // full disk still lets the operator read.
        if (rc == SQLITE_OK && mode != "wal")
            rc = sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errcode(db) : SQLITE_FULL;
        if (created && rc != SQLITE_OK && rc != SQLITE_DONE)
            OpenFailed(db, rc, FileProblem(rc, path_), created);
    }
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF;", nullptr, nullptr, nullptr);
    // One page cache for the connection's life: a posting changes pages of
    // big indexes all over, and a cache built at each transaction's start and
    // thrown away at its end makes every transaction start cold (and the
    // heap shrink and grow again around it).
    sqlite3_exec(db, ("PRAGMA cache_size=" + std::to_string(-cacheKiB_)).c_str(), nullptr, nullptr,
                 nullptr);
    // "x" names a column; a misspelt name must not turn into a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_create_function_v2(db, "bo_scalar_error", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                               ScalarError, nullptr, nullptr, nullptr);
    try {
        InstallSqlServerRuntime(db, RuntimeOptions{props_.InitialCatalog});
        DropStoredFormTriggers(db);
    } catch (const DbError& e) {
        OpenFailed(db, sqlite3_errcode(db),
                   FileProblem(sqlite3_errcode(db), path_) + ": " + e.Description(), created);
    }
    db_ = db;
    depth_ = 0;
    impl_->ClearCache();
    impl_->catalog.privates.clear();
    impl_->SchemaChanged();
}

void SqliteConnection::Close() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    impl_->ReleaseStatements();
    impl_->catalog.Clear();
    impl_->catalog.privates.clear();
    sqlite3* db = db_;
    db_ = nullptr;
    depth_ = 0;
    int rc = Injected("close");
    if (rc == SQLITE_OK) rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw DbError("Cannot close the database " + path_ + ": " + msg + ".");
    }
}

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

namespace {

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

}  // namespace

namespace {

std::string ColumnText(sqlite3_stmt* st, int i) {
    const unsigned char* p = sqlite3_column_text(st, i);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// Whether the connection's temporary schema has a table or view of that name.
bool TempTableExists(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM temp.sqlite_master WHERE type IN ('table','view') AND "
                           "name = ?1 COLLATE NOCASE",
                           -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// SQLite's schema cookie of one schema ("main", "temp"): it changes with
// every change of that schema and comes back when the change is rolled back.
int SchemaCookie(sqlite3* db, const char* schema) {
    sqlite3_stmt* st = nullptr;
    const std::string q = std::string("PRAGMA ") + schema + ".schema_version";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
    const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
}

}  // namespace

class SqliteConnection::Runner {
  public:
    Runner(SqliteConnection& c, RunState& rs) : c_(c), rs_(rs) {}

    // Translates s when it has no translation for the current schema.
    void Translate(Stmt& s) {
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

    void Exec(Stmt& s) {
        Translate(s);
        std::visit([&](const auto& tr) { Do(s, tr); }, s.tr);
    }

  private:
    // One handler per kind of translation.
    void Do(Stmt&, const translated::Noop& tr) {
        // USE: statements of this connection always reach its own database;
        // "master" is where backups and restores are named from, which this
        // backend does by name anyway
        if (!tr.database.empty() && !EqualsNoCase(tr.database, c_.props_.InitialCatalog) &&
            !EqualsNoCase(tr.database, "master"))
            throw DbError("Unsupported SQL Server construct: USE " + tr.database +
                          " on a connection to " + c_.props_.InitialCatalog + ".");
    }
    void Do(Stmt& s, const translated::Sql& tr) {
        for (auto& p : s.prepared) Run(*p);
        if (tr.schemaChange) c_.impl_->SchemaChanged();
    }
    void Do(Stmt& s, const translated::If& tr) {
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
    void Do(Stmt& s, const translated::CreateTable& tr) {
        Impl& im = *c_.impl_;
        Run(*s.prepared[0]);
        im.SchemaChanged();
        if (tr.identitySeed != 0) {
            Exec(std::string("INSERT INTO ") + (tr.temp ? "temp" : "main") +
                 ".sqlite_sequence (name, seq) VALUES (" + QuoteText(TableName(tr.table)) + ", " +
                 std::to_string(tr.identitySeed - 1) + ")");
        }
    }
    void Do(Stmt& s, const translated::AlterTable&) {
        for (auto& p : s.prepared) Run(*p);
        c_.impl_->SchemaChanged();
    }
    void Do(Stmt&, const translated::AlterColumn& tr) {
        Rebuild(tr);
        c_.impl_->SchemaChanged();
    }
    void Do(Stmt& s, const translated::CreateView& tr) {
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
    void Do(Stmt&, const translated::SelectInto& tr) {
        SelectInto(tr);
        c_.impl_->SchemaChanged();
    }
    void Do(Stmt&, const translated::Backup& tr) {
        RefuseInReadOnly("back up a database");
        Backup(tr);
    }
    void Do(Stmt&, const translated::Restore& tr) {
        RefuseInReadOnly("restore a database");
        Restore(tr);
        c_.impl_->SchemaChanged();
    }

    // The backup API and the file copies are no statements SQLite's
    // authorizer sees: a read-only run must never reach them.
    void RefuseInReadOnly(const char* what) {
        if (c_.impl_->readOnly) throw DbError(ReadOnlyRefusalMessage(what));
    }

    std::function<void(int)> Failer() {
        return [this](int rc) { c_.Fail(rc, ""); };
    }
    void Run(Prepared& p) { RunPrepared(c_.db_, p, rs_, Failer()); }
    // A statement of the layer's own, run once.
    void Exec(const std::string& sql) {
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
    std::string TableName(const std::string& name) {
        const TableInfo* ti = c_.impl_->catalog.FindTable(name);
        return ti ? ti->name : name;
    }

    void Rebuild(const translated::AlterColumn& tr) {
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
            if (sqlite3_prepare_v2(c_.db_, "SELECT seq FROM sqlite_sequence WHERE name = ?1", -1,
                                   &st, nullptr) == SQLITE_OK) {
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
            changed
                ? StoreRuleOf(changed->Find(tr.column) ? changed->Find(tr.column)->declType : "")
                : StoreRule{};
        if (rule.kind != StoreRule::Kind::None) {
            std::string col = QuoteIdent(tr.column);
            Exec("UPDATE " + QuoteIdent(name) + " SET " + col + " = bo_store(" + col + ", " +
                 QuoteText(rule.type) + ") WHERE " + col + " IS NOT NULL");
        }
    }

    void SelectInto(const translated::SelectInto& tr) {
        Impl& im = *c_.impl_;
        // a private table may share its name with one of the database
        if (tr.temp ? TempTableExists(c_.db_, tr.table) : im.catalog.FindTable(tr.table) != nullptr)
            throw DbError("There is already an object named '" + tr.table + "' in the database.");
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(c_.db_, tr.select.c_str(), -1, &st, nullptr);
        if (rc != SQLITE_OK) c_.Fail(rc, "");
        std::string create = std::string(tr.temp ? "CREATE TEMP TABLE " : "CREATE TABLE ") +
                             QuoteIdent(tr.table) + " (";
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

    std::string DatabaseFile(const std::string& database) {
        if (EqualsNoCase(database, c_.props_.InitialCatalog)) return c_.path_;
        return (std::filesystem::path(c_.path_).parent_path() / (database + ".sqlite")).string();
    }

    void Backup(const translated::Backup& tr) {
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

    void Restore(const translated::Restore& tr) {
        if (c_.depth_ > 0)
            throw DbError("RESTORE DATABASE is not allowed within a multi-statement transaction.");
        // The backup must be a readable database before anything is replaced.
        sqlite3* probe = nullptr;
        bool ok =
            sqlite3_open_v2(tr.path.c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
        // A shop database's schema names the runtime's collations; without
        // them the check below cannot read it.
        if (ok) try {
                InstallSqlServerRuntime(probe, RuntimeOptions{});
            } catch (const DbError&) {
            }
        if (ok)
            ok = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                              nullptr) == SQLITE_OK;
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

    SqliteConnection& c_;
    RunState& rs_;
};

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

int SqliteConnection::Step(std::string_view step, const char* sql) {
    int rc = Injected(step);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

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
        Runner runner(*this, rs);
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
        if (rc == SQLITE_ROW) {
            // the row's texts are views of SQLite's: valid until the next step
            for (int i = 0; i < FieldCount(); ++i)
                row_[i] = ReadView(st_, i, isDate_[i], declared_[i]);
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
        Impl& im = *c_.impl_;
        auto it = c_.db_ ? im.index.find(text_) : im.index.end();
        if (it != im.index.end()) {
            Plan& plan = *it->second->second;
            if (plan.statements.size() == 1 && plan.statements[0]->prepared.size() == 1) {
                Prepared& p = *plan.statements[0]->prepared[0];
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
            Runner(*this, rs).Translate(s);
        } catch (const DbError&) {
            translated = false;  // Execute below reports it as it always does
        }
        const auto* one = translated ? std::get_if<translated::Sql>(&s.tr) : nullptr;
        if (one && one->sql.size() == 1 && !one->schemaChange && s.prepared.size() == 1) {
            Prepared& p = *s.prepared[0];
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
                        Bind(st, i, (*params)[i - 1], nullptr);  // a read stores nothing
                    return std::make_unique<Reader>(*this, std::string(sqlText), p.sql, st);
                }
            }
        }
    }
    return std::make_unique<RecordsetStream>(Run(sqlText, params));
}

void SqliteConnection::BeginTrans() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    RequirePrivateCopies();
    // The outermost transaction takes the write lock when it begins (a
    // transaction is begun to write), waiting up to the time-out for another
    // program's write; nested ones are savepoints.
    std::string sp =
        depth_ == 0 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT bo_tx" + std::to_string(depth_);
    int rc = Step("begin", sp.c_str());
    if (rc != SQLITE_OK) Fail(rc, "begin");
    if (depth_ == 0) ++impl_->transactions;
    ++depth_;
}

void SqliteConnection::CommitTrans() {
    if (!db_ || depth_ == 0) throw DbError("No transaction is active.");
    const int level = depth_ - 1;
    std::string sp = level == 0 ? std::string("COMMIT") : "RELEASE bo_tx" + std::to_string(level);
    int rc = Step(level == 0 ? "commit" : "release", sp.c_str());
    if (rc != SQLITE_OK) {
        // A commit that SQLite rolled back itself leaves no transaction;
        // otherwise the transaction stays for the caller to roll back.
        if (level == 0 && sqlite3_get_autocommit(db_)) depth_ = 0;
        Fail(rc, "commit");
    }
    depth_ = level;
}

void SqliteConnection::RollbackTrans() {
    if (!db_ || depth_ == 0) throw DbError("No transaction is active.");
    const int level = depth_ - 1;
    if (level == 0 && sqlite3_get_autocommit(db_)) {
        // nothing to undo when SQLite already rolled back (a failed commit)
        depth_ = 0;
        AfterRollback();
        return;
    }
    // A rolled-back change of the schema (a table made, a private copy
    // dropped) takes its cookie back to what it was before.
    const int mainBefore = SchemaCookie(db_, "main"), tempBefore = SchemaCookie(db_, "temp");
    std::string sp = level == 0 ? std::string("ROLLBACK")
                                : "ROLLBACK TO bo_tx" + std::to_string(level) + "; RELEASE bo_tx" +
                                      std::to_string(level);
    int rc = Step("rollback", sp.c_str());
    if (rc != SQLITE_OK) {
        // The transaction is still open in SQLite, with its changes and its
        // lock: counted as ended, every later BEGIN would fail and this
        // connection would read the changes as if they were stored. Closing
        // the handle undoes the whole transaction.
        const std::string why = ErrorText(rc);
        Reopen();
        throw DbError("The transaction could not be rolled back (" + why +
                      "); the connection to the database was closed and opened again, which "
                      "undid the whole transaction.");
    }
    depth_ = level;
    if (SchemaCookie(db_, "main") != mainBefore || SchemaCookie(db_, "temp") != tempBefore)
        impl_->SchemaChanged();
    AfterRollback();
}

bool SqliteConnection::UndoText(bool outer, const char* savepoint) {
    if (outer) return sqlite3_get_autocommit(db_) || Step("rollback", "ROLLBACK") == SQLITE_OK;
    // once rolled back to, a savepoint left unreleased holds nothing: the
    // outer transaction's end releases it
    const std::string name(savepoint);
    if (Step("rollback", ("ROLLBACK TO " + name).c_str()) != SQLITE_OK) return false;
    Step("release", ("RELEASE " + name).c_str());
    return true;
}

void SqliteConnection::Reopen() {
    // The names kept private stay private: their copies are made again in
    // the new handle, so that no later text reaches the shared table.
    auto privates = std::move(impl_->catalog.privates);
    impl_->ReleaseStatements();
    impl_->catalog.Clear();
    sqlite3* db = db_;
    db_ = nullptr;
    depth_ = 0;
    sqlite3_close_v2(db);
    Open();
    impl_->catalog.privates = std::move(privates);
    AfterRollback();
}

namespace {

// The CREATE texts that make a private copy of the database's table `name`
// (its columns, constraints and indexes, no rows), or none when the database
// has no table of that name. A view cannot be made private.
std::vector<std::string> PrivateCopy(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, sql FROM main.sqlite_master WHERE (type IN "
                           "('table','view') AND name = ?1 COLLATE NOCASE) OR (type = 'index' AND "
                           "tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL) "
                           "ORDER BY type <> 'index' DESC",
                           -1, &st, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errmsg(db));
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    bool isView = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string type = ColumnText(st, 0), sql = ColumnText(st, 2);
        if (type == "view") {
            isView = true;
        } else if (type == "table") {
            // "CREATE TABLE <name> (...)" -> "CREATE TEMP TABLE <name> (...)"
            const Tokens t = Tokenize(sql);
            std::size_t i = 0;
            while (i < t.size() && t[i].kind != TokenKind::LParen) ++i;
            if (i == t.size()) continue;
            out.insert(out.begin(), "CREATE TEMP TABLE " + QuoteIdent(ColumnText(st, 1)) + " " +
                                        sql.substr(t[i].offset));
        } else {
            // an index of a table goes into the table's schema: the copy's
            out.push_back(sql);
        }
    }
    sqlite3_finalize(st);
    if (isView)
        throw DbError("The view " + name +
                      " cannot be made private to a connection: only a table can.");
    return out;
}

}  // namespace

void SqliteConnection::AfterRollback() {
    // A private copy made inside the transaction went with it: it is made
    // again, empty, so that the text naming it never reaches the database's
    // table while the name is private.
    std::string failed;
    for (auto& [key, p] : impl_->catalog.privates) {
        if (p.copy.empty() || TempTableExists(db_, key)) {
            p.missing = false;
            continue;
        }
        int rc = Injected("private copy");
        for (std::size_t i = 0; rc == SQLITE_OK && i < p.copy.size(); ++i)
            rc = sqlite3_exec(db_, p.copy[i].c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = ErrorText(rc);
            // half a copy (a table without its indexes) is no copy
            sqlite3_exec(db_, ("DROP TABLE IF EXISTS temp." + QuoteIdent(key)).c_str(), nullptr,
                         nullptr, nullptr);
            p.missing = true;
            if (failed.empty()) failed = key + " (" + why + ")";
        } else {
            p.missing = false;
        }
        impl_->SchemaChanged();
    }
    if (!failed.empty())
        throw DbError("The private table " + failed +
                      " could not be made again after a rollback; no statement runs on this "
                      "connection until it is.");
}

void SqliteConnection::RequirePrivateCopies() {
    bool missing = false;
    for (const auto& [key, p] : impl_->catalog.privates) missing = missing || p.missing;
    // Made again here when it can be; otherwise AfterRollback refuses.
    if (missing) AfterRollback();
}

void SqliteConnection::BeginPrivateTable(const std::string& table) {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    auto& privates = impl_->catalog.privates;
    const std::string key = Lower(table);
    if (auto it = privates.find(key); it != privates.end()) {
        ++it->second.uses;
        return;
    }
    SqliteCatalog::PrivateName p;
    p.copy = PrivateCopy(db_, table);
    p.uses = 1;
    // whatever a run before left under this name goes first
    std::vector<std::string> steps{"DROP TABLE IF EXISTS temp." + QuoteIdent(table)};
    steps.insert(steps.end(), p.copy.begin(), p.copy.end());
    for (const auto& sql : steps) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string m = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            sqlite3_exec(db_, ("DROP TABLE IF EXISTS temp." + QuoteIdent(table)).c_str(), nullptr,
                         nullptr, nullptr);
            impl_->SchemaChanged();
            throw DbError("The table " + table + " cannot be made private: " + m);
        }
    }
    privates.emplace(key, std::move(p));
    // kept translations and the catalog were read with the name as the
    // database's; SQLite itself prepares its statements again after a change
    // of the temporary schema
    impl_->SchemaChanged();
}

void SqliteConnection::EndPrivateTable(const std::string& table) {
    auto& privates = impl_->catalog.privates;
    auto it = privates.find(Lower(table));
    if (it == privates.end()) return;
    if (--it->second.uses > 0) return;
    privates.erase(it);
    if (!db_) return;  // closing dropped it
    const std::string drop = "DROP TABLE IF EXISTS temp." + QuoteIdent(table);
    int rc = sqlite3_exec(db_, drop.c_str(), nullptr, nullptr, nullptr);
    impl_->SchemaChanged();
    if (rc != SQLITE_OK) Fail(rc, "drop the private table " + table);
}

void SqliteConnection::MakeSelfContained() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    if (depth_ > 0)
        throw DbError("The database cannot be made self-contained within a transaction.");
    // Everything the log holds goes into the file first, and the log is
    // emptied; a checkpoint that could not copy every page (a full disk,
    // another connection reading) stops here.
    int logFrames = 0, copied = 0;
    int rc = Injected("checkpoint");
    if (rc == SQLITE_OK)
        rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                       &copied);
    if (rc != SQLITE_OK || copied != logFrames)
        throw DbError("The database " + path_ +
                      " could not be made self-contained: its log could not be written "
                      "into it (" +
                      std::string(sqlite3_errstr(rc != SQLITE_OK ? rc : SQLITE_BUSY)) + ").");
    // Leaving WAL mode checkpoints the log into the file; SQLite stays in WAL
    // mode (and says so) when another connection has the database open.
    sqlite3_stmt* st = nullptr;
    rc = Injected("journal mode");
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=DELETE", -1, &st, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "journal mode");
    rc = sqlite3_step(st);
    std::string mode = rc == SQLITE_ROW ? Lower(ColumnText(st, 0)) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc, "journal mode");
    if (mode != "delete")
        throw DbError("The database " + path_ +
                      " could not be made self-contained: its journal mode stays \"" + mode +
                      "\" (is another connection using it?).");
}

void SqliteConnection::CheckIntegrity() {
    if (!db_) throw DbError("Operation is not allowed when the object is closed.");
    sqlite3_stmt* st = nullptr;
    int rc = Injected("quick check");
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    std::string first;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            first = ColumnText(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw DbError("The database " + path_ + " cannot be checked: " + FileProblem(rc, path_) +
                      " (" + sqlite3_errstr(rc) + ").");
    if (first != "ok") throw DbError("The database " + path_ + " is damaged: " + first);
}

}  // namespace sql
