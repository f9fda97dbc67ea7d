// The client-side translation of the ODBC backend: for the SQLite ODBC driver
// only (the backend's test path without a SQL Server). The program's SQL
// Server text is translated by the dialect layer as the embedded backend
// translates it, and each translated statement goes through the driver; the
// program's SQLite runtime (collations, functions) is loaded into the
// driver's SQLite as an extension. BACKUP and RESTORE DATABASE are the
// server's own work: the database engine of this computer does them on the
// database's file, as the embedded backend does.

#include <optional>
#include <variant>

#include "core/sql/DbError.h"
#include "core/sql/dialect/SqlTokenizer.h"
#include "core/sql/odbc/OdbcInternal.h"
#include "core/sql/sqlite/SqliteConnection.h"

namespace sql {

using namespace odbc;

namespace {

// The schema as the translator needs it, read through the driver.
class OdbcCatalog : public Catalog {
  public:
    explicit OdbcCatalog(OdbcConnection::Impl& impl) : impl_(impl) {}

    const TableInfo* FindTable(std::string_view name) override {
        std::string key = Lower(name);
        auto it = tables_.find(key);
        if (it == tables_.end()) it = tables_.emplace(key, Load(name)).first;
        return it->second ? &*it->second : nullptr;
    }

  private:
    std::optional<TableInfo> Load(std::string_view name) {
        // the connection's own table first: it hides the database's
        const std::vector<Value> p{Value(std::string(name)), Value(std::string(name))};
        Recordset r = impl_.Direct(
            "SELECT type, name, sql, 'temp' FROM sqlite_temp_master WHERE type IN "
            "('table','view') AND name = ? COLLATE NOCASE UNION ALL SELECT type, name, sql, "
            "'main' FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE",
            &p);
        if (r.RecordCount() == 0) return std::nullopt;
        TableInfo ti;
        ti.isView = r.Field(0).Text() == "view";
        ti.name = r.Field(1).Text();
        const std::string sql = Upper(r.Field(2).Text());
        const bool autoinc = sql.find("AUTOINCREMENT") != std::string::npos;
        const std::string keyType = autoinc ? std::string() : RowidKeyType(sql);
        const std::vector<Value> q{Value(ti.name), r.Field(3)};
        Recordset cols =
            impl_.Direct("SELECT name, type, pk, hidden FROM pragma_table_xinfo(?, ?)", &q);
        for (cols.MoveFirst(); !cols.Eof(); cols.MoveNext()) {
            ColumnInfo c;
            c.name = cols.Field(0).Text();
            c.declType = cols.Field(1).Text();
            c.type = ClassifyDeclType(c.declType);
            const auto hidden = cols.Field(3).Int();
            c.generated = hidden == 2 || hidden == 3;
            c.identity = autoinc && cols.Field(2).Int() == 1 && EqualsNoCase(c.declType, "INTEGER");
            if (!keyType.empty() && cols.Field(2).Int() == 1 &&
                EqualsNoCase(c.declType, "INTEGER")) {
                c.declType = keyType;
                c.rowidKey = true;
                c.nullError = NullRefusal(c.name, ti.name);
            }
            ti.columns.push_back(std::move(c));
        }
        return ti;
    }

    OdbcConnection::Impl& impl_;
    std::unordered_map<std::string, std::optional<TableInfo>> tables_;
};

// The statements of a translation that run as prepared statements, in order.
std::vector<std::string> PreparedTexts(const Translation& tr) {
    if (const auto* x = std::get_if<translated::Sql>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateTable>(&tr)) return {x->sql};
    if (const auto* x = std::get_if<translated::AlterTable>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateView>(&tr)) return {x->sql};
    return {};
}

std::string QuoteServerText(const std::string& s) {
    std::string out = "N'";
    for (char ch : s) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out + "'";
}

std::string Bracket(const std::string& s) {
    std::string out = "[";
    for (char ch : s) {
        out += ch;
        if (ch == ']') out += ']';
    }
    return out + "]";
}

}  // namespace

Catalog& OdbcConnection::Impl::TheCatalog() {
    if (!catalog) catalog = std::make_unique<OdbcCatalog>(*this);
    return *catalog;
}

void OdbcConnection::Impl::SchemaChanged() {
    ++gen;
    catalog.reset();
}

void OdbcConnection::Impl::CheckSchema() {
    Recordset r = Direct("PRAGMA schema_version");
    const int v = r.RecordCount() > 0 ? static_cast<int>(r.Field(0).Int()) : -1;
    if (v != schemaVersion) {
        schemaVersion = v;
        SchemaChanged();
    }
}

namespace {

class Runner {
  public:
    Runner(OdbcConnection::Impl& im, const std::vector<Value>* params, RunResult& out)
        : im_(im), params_(params), out_(out) {}

    void Translate(TStmt& s) {
        if (s.translated && s.gen == im_.gen) return;
        im_.CheckSchema();
        s.Reset();
        s.tr = TranslateStatement(s.tokens, im_.TheCatalog());
        ++im_.translations;
        s.gen = im_.gen;
        s.translated = true;
        for (auto& q : PreparedTexts(s.tr)) s.prepared.push_back(std::make_unique<Statement>(q));
        if (const auto* x = std::get_if<translated::Sql>(&s.tr))
            for (std::size_t k = 0; k < x->params.size() && k < s.prepared.size(); ++k)
                s.prepared[k]->rules = x->params[k];
    }

    void Exec(TStmt& s) {
        Translate(s);
        std::visit([&](const auto& tr) { Do(s, tr); }, s.tr);
    }

    int paramBase = 0;

  private:
    void Run(Statement& p) { im_.RunOne(p, params_, paramBase, out_); }
    void Exec(const std::string& sql) { im_.Direct(sql); }

    void Do(TStmt&, const translated::Noop& tr) {
        const std::string& own = im_.c.Properties().InitialCatalog;
        if (!tr.database.empty() && !EqualsNoCase(tr.database, own) &&
            !EqualsNoCase(tr.database, "master"))
            throw DbError("Unsupported SQL Server construct: USE " + tr.database +
                          " on a connection to " + own + ".");
    }
    void Do(TStmt& s, const translated::Sql& tr) {
        for (auto& p : s.prepared) Run(*p);
        if (tr.schemaChange) im_.SchemaChanged();
    }
    void Do(TStmt& s, const translated::If& tr) {
        if (!s.condition) s.condition = std::make_unique<Statement>(tr.condition);
        RunResult cond;
        im_.RunOne(*s.condition, params_, paramBase, cond);
        const bool holds =
            cond.haveResult && cond.result.RecordCount() > 0 && cond.result.Field(0).Int() != 0;
        auto& body = holds ? s.thenBody : s.elseBody;
        const auto& src = holds ? tr.thenBody : tr.elseBody;
        if (body.empty())
            for (auto& toks : src) body.push_back(std::make_unique<TStmt>(toks));
        for (auto& b : body) Exec(*b);
    }
    void Do(TStmt& s, const translated::CreateTable& tr) {
        Run(*s.prepared[0]);
        im_.SchemaChanged();
        if (tr.identitySeed != 0) {
            const TableInfo* ti = im_.TheCatalog().FindTable(tr.table);
            Exec(std::string("INSERT INTO ") + (tr.temp ? "temp" : "main") +
                 ".sqlite_sequence (name, seq) VALUES (" + QuoteText(ti ? ti->name : tr.table) +
                 ", " + std::to_string(tr.identitySeed - 1) + ")");
        }
    }
    void Do(TStmt& s, const translated::AlterTable&) {
        for (auto& p : s.prepared) Run(*p);
        im_.SchemaChanged();
    }
    void Do(TStmt&, const translated::AlterColumn& tr) {
        try {
            Rebuild(tr);
        } catch (...) {
            im_.SchemaChanged();
            throw;
        }
        im_.SchemaChanged();
    }
    void Do(TStmt& s, const translated::CreateView& tr) {
        // SQL Server binds a view when it is created: a missing column or
        // table refuses the view. EXPLAIN compiles the query without running it.
        Exec("EXPLAIN " + tr.select);
        if (tr.replace) Exec("DROP VIEW IF EXISTS " + QuoteIdent(tr.view));
        Run(*s.prepared[0]);
        im_.SchemaChanged();
    }
    void Do(TStmt&, const translated::SelectInto& tr) {
        SelectInto(tr);
        im_.SchemaChanged();
    }
    void Do(TStmt&, const translated::Backup& tr) {
        std::string text =
            "BACKUP DATABASE " + Bracket(tr.database) + " TO DISK = " + QuoteServerText(tr.path);
        if (tr.init) text += " WITH INIT";
        OnServer(text);
    }
    void Do(TStmt&, const translated::Restore& tr) {
        OnServer("RESTORE DATABASE " + Bracket(tr.database) +
                 " FROM DISK = " + QuoteServerText(tr.path));
        im_.SchemaChanged();
    }

    // The database engine of this computer runs the statement on the
    // database's file, as it runs it for the embedded backend.
    void OnServer(const std::string& text) {
        if (im_.c.TransactionDepth() > 0)
            throw DbError(
                "BACKUP and RESTORE DATABASE are not allowed within a multi-statement "
                "transaction.");
        ConnectionProperties props = im_.c.Properties();
        SqliteConnection engine(props, im_.c.Options().database, false);
        engine.Open();
        engine.Execute(text);
        engine.Close();
    }

    void Rebuild(const translated::AlterColumn& tr) {
        const TableInfo* ti = im_.TheCatalog().FindTable(tr.table);
        if (!ti || ti->isView)
            throw DbError("Cannot find the object \"" + tr.table + "\" because it does not exist.");
        const std::string name = ti->name;
        bool found = false, identity = false;
        std::string list;
        for (auto& c : ti->columns) {
            if (EqualsNoCase(c.name, tr.column)) found = true;
            identity |= c.identity;
            if (!c.generated) list += (list.empty() ? "" : ", ") + QuoteIdent(c.name);
        }
        if (!found) throw DbError("Invalid column name '" + tr.column + "'.");
        const std::vector<Value> p{Value(name)};
        Recordset objs = im_.Direct(
            "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL "
            "ORDER BY type = 'table' DESC",
            &p);
        std::string createSql;
        std::vector<std::string> extras;
        for (objs.MoveFirst(); !objs.Eof(); objs.MoveNext()) {
            const std::string type = objs.Field(0).Text(), n = objs.Field(1).Text();
            if (type == "table")
                createSql = objs.Field(2).Text();
            else if (n.rfind("bo_", 0) != 0)
                extras.push_back(objs.Field(2).Text());
        }
        long long seq = -1;
        if (identity) {
            Recordset r = im_.Direct("SELECT seq FROM sqlite_sequence WHERE name = ?", &p);
            if (r.RecordCount() > 0) seq = r.Field(0).Int();
        }
        const std::string tmp = "bo_new_" + name;
        const std::string create = RedefineColumn(createSql, tr.column, tr.columnDef, tmp);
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
            throw;
        }
        Exec("PRAGMA legacy_alter_table = OFF");
        im_.SchemaChanged();
        const TableInfo* changed = im_.TheCatalog().FindTable(name);
        const ColumnInfo* col = changed ? changed->Find(tr.column) : nullptr;
        StoreRule rule = StoreRuleOf(col ? col->declType : "");
        if (rule.kind != StoreRule::Kind::None) {
            const std::string c = QuoteIdent(tr.column);
            Exec("UPDATE " + QuoteIdent(name) + " SET " + c + " = bo_store(" + c + ", " +
                 QuoteText(rule.type) + ") WHERE " + c + " IS NOT NULL");
        }
    }

    void SelectInto(const translated::SelectInto& tr) {
        bool exists = false;
        if (tr.temp) {
            const std::vector<Value> p{Value(tr.table)};
            exists = im_.Direct(
                            "SELECT 1 FROM sqlite_temp_master WHERE type IN ('table','view') "
                            "AND name = ? COLLATE NOCASE",
                            &p)
                         .RecordCount() > 0;
        } else {
            exists = im_.TheCatalog().FindTable(tr.table) != nullptr;
        }
        if (exists)
            throw DbError("There is already an object named '" + tr.table + "' in the database.");
        // the columns' names and declared types, from the prepared query
        Statement probe(tr.select);
        im_.Prepare(probe);
        SQLSMALLINT n = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(probe.h, &n)))
            Throw(SQL_HANDLE_STMT, probe.h, "columns");
        auto shape = DescribeColumns(probe.h, n, true);
        std::string create = std::string(tr.temp ? "CREATE TEMP TABLE " : "CREATE TABLE ") +
                             QuoteIdent(tr.table) + " (";
        std::vector<std::string> names;
        for (SQLSMALLINT i = 0; i < n; ++i) {
            const std::string& cn = shape[static_cast<std::size_t>(i)].name;
            for (auto& prev : names)
                if (EqualsNoCase(prev, cn))
                    throw DbError("Column names in each table must be unique. Column name '" + cn +
                                  "' in table '" + tr.table + "' is specified more than once.");
            names.push_back(cn);
            std::string type = MapDeclType(shape[static_cast<std::size_t>(i)].typeName);
            if (type.empty()) type = "COLLATE SQL_Latin1_General_CP1_CI_AS";
            create += (i ? ", " : "") + QuoteIdent(cn) + " " + type;
        }
        Exec(create + ")");
        im_.SchemaChanged();
        Statement fill("INSERT INTO " + QuoteIdent(tr.table) + " " + tr.select);
        Run(fill);
    }

    OdbcConnection::Impl& im_;
    const std::vector<Value>* params_;
    RunResult& out_;
};

}  // namespace

bool OdbcConnection::Impl::TranslatedGuard(Plan& plan) {
    for (auto& s : plan.tstmts)
        if (!s->tokens.empty() && (s->tokens[0].Is("backup") || s->tokens[0].Is("restore")))
            return false;
    if (plan.tstmts.size() != 1) return plan.tstmts.size() > 1;
    RunResult none;
    Runner r(*this, nullptr, none);
    r.Translate(*plan.tstmts[0]);
    const Translation& tr = plan.tstmts[0]->tr;
    const auto* one = std::get_if<translated::Sql>(&tr);
    return !((one && one->sql.size() == 1) || std::holds_alternative<translated::Noop>(tr));
}

void OdbcConnection::Impl::RunTranslated(Plan& plan, const std::vector<Value>* params,
                                         RunResult& out) {
    const unsigned genBefore = gen;
    Runner r(*this, params, out);
    try {
        for (auto& s : plan.tstmts) r.Exec(*s);
    } catch (...) {
        // what failed is translated afresh next time: the schema it rests
        // on may have changed, here or through another connection
        if (gen != genBefore) SchemaChanged();
        for (auto& s : plan.tstmts) s->Reset();
        throw;
    }
}

}  // namespace sql
