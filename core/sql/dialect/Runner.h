#pragma once

// Running the program's text on a backend that speaks SQLite's SQL: the text
// is split into statements, each statement translated (again when the schema
// may have changed) and its translation run. What only the backend can do
// (prepare and step a statement, run one of the layer's own, read the
// catalog) it does through an Executor; everything else happens here, once
// for every backend.

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/sql/Recordset.h"
#include "core/sql/StoredValue.h"
#include "core/sql/Value.h"
#include "core/sql/dialect/SqlServerDialect.h"

namespace sql::run {

// One statement of SQLite's SQL, prepared by the backend when it first runs
// and kept for the next run of the same text.
struct Prepared {
    explicit Prepared(std::string s) : sql(std::move(s)) {}
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    virtual ~Prepared() = default;

    std::string sql;
    std::vector<StoreRule> rules;  // how bound values are stored, by position
};

// What one run of a text collects.
struct RunState {
    const std::vector<Value>* params = nullptr;
    int paramBase = 0;  // the next parameter a statement takes
    Recordset result;
    bool haveResult = false;  // the first statement that gave rows did
    long long changed = 0;
    bool reprepared = false;  // the backend saw a schema change under a kept statement
    // The backend refused to prepare a translated statement (a table or
    // column it does not know): the translation may rest on a schema that
    // has changed since.
    bool prepareFailed = false;
};

// One statement of the program's text, with its translation for the schema
// it was made against and the prepared statements that run it.
struct Stmt {
    explicit Stmt(Tokens t) : tokens(std::move(t)) {}
    void Reset() {
        translated = false;
        prepared.clear();
        condition.reset();
        thenBody.clear();
        elseBody.clear();
    }

    Tokens tokens;
    bool translated = false;
    unsigned gen = 0;  // the schema generation it was translated for
    Translation tr;
    std::vector<std::unique_ptr<Prepared>> prepared;
    std::unique_ptr<Prepared> condition;  // IF's
    std::vector<std::unique_ptr<Stmt>> thenBody, elseBody;
};

// A text as a connection runs it, kept for the next run of the same text.
struct Plan {
    std::vector<std::unique_ptr<Stmt>> statements;
    bool guard = true;  // several statements: all or nothing
};

// Whether a statement of a text is one that runs outside any transaction
// (BACKUP, RESTORE).
bool OutsideTransactions(const Tokens& statement);
// Whether a translation is one statement of SQLite's, which is atomic by
// itself (or nothing to run): a text of it alone needs no transaction.
bool AtomicByItself(const Translation& tr);

// The texts run lately with their plans, the most recent first; at most
// `size` of them. A text longer than kLongestCachedText (a long generated
// batch) is planned for its one run and not kept.
template <class P>
class PlanCache {
  public:
    static constexpr std::size_t kLongestCachedText = 64 * 1024;

    explicit PlanCache(std::size_t size) : size_(size) {}

    // The plan kept for text, made the most recent; nullptr when none.
    P* Find(std::string_view text) {
        auto it = index_.find(text);
        if (it == index_.end()) return nullptr;
        if (it->second != lru_.begin()) lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second.get();
    }
    // The plan kept for text, its place unchanged; nullptr when none.
    P* Peek(std::string_view text) const {
        auto it = index_.find(text);
        return it == index_.end() ? nullptr : it->second->second.get();
    }
    bool Has(std::string_view text) const { return index_.count(text) > 0; }
    // Keeps plan for text (a text not kept yet); the least recent goes.
    P& Keep(std::string_view text, std::unique_ptr<P> plan) {
        if (text.size() > kLongestCachedText) {
            uncached_ = std::move(plan);
            return *uncached_;
        }
        lru_.emplace_front(std::string(text), std::move(plan));
        index_.emplace(std::string_view(lru_.front().first), lru_.begin());
        while (lru_.size() > size_) {
            index_.erase(std::string_view(lru_.back().first));
            lru_.pop_back();
        }
        return *lru_.front().second;
    }
    std::size_t Size() const { return lru_.size(); }
    void Clear() {
        index_.clear();
        lru_.clear();
        uncached_.reset();
    }

  private:
    std::size_t size_;
    std::list<std::pair<std::string, std::unique_ptr<P>>> lru_;
    std::unordered_map<std::string_view, typename decltype(lru_)::iterator> index_;
    std::unique_ptr<P> uncached_;
};

// A column of a query: its name and declared type ("" for an expression's).
struct ColumnDecl {
    std::string name, declType;
};

// What a backend does for the runner.
class Executor {
  public:
    virtual ~Executor() = default;

    // prepare: a statement for sql, prepared when it first runs.
    virtual std::unique_ptr<Prepared> NewStatement(std::string sql) = 0;
    // prepare: compiles sql without running it and gives its columns; the
    // backend's refusal is thrown, naming `context` when it is not empty.
    virtual std::vector<ColumnDecl> Describe(const std::string& sql,
                                             const std::string& context) = 0;
    // step: runs p with the parameters from rs.params[rs.paramBase] on,
    // moving paramBase past them; the rows of the first statement of the
    // text that gives rows are the text's result.
    virtual void Step(Prepared& p, RunState& rs) = 0;
    // direct: a statement of the layer's own, run once as it stands.
    virtual Recordset Direct(const std::string& sql,
                             const std::vector<Value>* params = nullptr) = 0;
    // catalog: the schema as the translator reads it.
    virtual Catalog& TheCatalog() = 0;
    // Compares the database's schema with the one the catalog read (another
    // connection may have changed it) and calls SchemaChanged when it differs.
    virtual void CheckSchema() = 0;
    // Forgets what was read of the schema; kept translations are made again.
    virtual void SchemaChanged() = 0;

    // The database the connection is on (USE names it).
    virtual const std::string& Database() const = 0;
    // BACKUP and RESTORE DATABASE: the backend's own work.
    virtual void Backup(const translated::Backup& tr) = 0;
    virtual void Restore(const translated::Restore& tr) = 0;

    // Changes whenever the schema may have changed (SchemaChanged bumps it).
    unsigned gen = 1;
    // How many statements have been translated: a kept translation is not
    // counted again.
    std::size_t translations = 0;
};

// The schema as the translator reads it: from SQLite's own tables, through
// the executor's direct statements. A table is read once, until Clear.
class SchemaCatalog : public Catalog {
  public:
    explicit SchemaCatalog(Executor& ex) : ex_(ex) {}

    const TableInfo* FindTable(std::string_view name) override;
    // Forgets the tables read.
    void Clear() { tables_.clear(); }

  private:
    std::optional<TableInfo> Load(std::string_view name);

    Executor& ex_;
    std::unordered_map<std::string, std::optional<TableInfo>> tables_;
};

// Translates and runs the statements of one run of a text.
class Runner {
  public:
    Runner(Executor& ex, RunState& rs) : ex_(ex), rs_(rs) {}

    // Translates s when it has no translation for the current schema.
    void Translate(Stmt& s);
    void Exec(Stmt& s);

  private:
    // one handler per kind of translation
    void Do(Stmt& s, const translated::Noop& tr);
    void Do(Stmt& s, const translated::Sql& tr);
    void Do(Stmt& s, const translated::If& tr);
    void Do(Stmt& s, const translated::CreateTable& tr);
    void Do(Stmt& s, const translated::AlterTable& tr);
    void Do(Stmt& s, const translated::AlterColumn& tr);
    void Do(Stmt& s, const translated::CreateView& tr);
    void Do(Stmt& s, const translated::SelectInto& tr);
    void Do(Stmt& s, const translated::Backup& tr);
    void Do(Stmt& s, const translated::Restore& tr);

    void Run(Prepared& p) { ex_.Step(p, rs_); }
    void Direct(const std::string& sql) { ex_.Direct(sql); }
    void Rebuild(const translated::AlterColumn& tr);
    void SelectInto(const translated::SelectInto& tr);

    Executor& ex_;
    RunState& rs_;
};

}  // namespace sql::run
