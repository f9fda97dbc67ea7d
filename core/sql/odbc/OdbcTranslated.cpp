// The client-side translation of the ODBC backend: for the SQLite ODBC driver
// only (the backend's test path without a SQL Server). The program's SQL
// Server text is translated by the dialect layer as the embedded backend
// translates it, and each translated statement goes through the driver; the
// program's SQLite runtime (collations, functions) is loaded into the
// driver's SQLite as an extension. BACKUP and RESTORE DATABASE are the
// server's own work: the database engine of this computer does them on the
// database's file, as the embedded backend does.

#include <optional>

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

// ---------------------------------------------------------------------------
// What the runner asks of the driver.

std::unique_ptr<run::Prepared> OdbcConnection::Impl::NewStatement(std::string sql) {
    return std::make_unique<Statement>(std::move(sql));
}

std::vector<run::ColumnDecl> OdbcConnection::Impl::Describe(const std::string& sql,
                                                            const std::string& context) {
    Statement probe(sql);
    SQLSMALLINT n = 0;
    try {
        Prepare(probe);
        if (!SQL_SUCCEEDED(SQLNumResultCols(probe.h, &n)))
            Throw(SQL_HANDLE_STMT, probe.h, "columns");
    } catch (const DbError& e) {
        if (context.empty()) throw;
        throw DbError(e.Description() + " (" + context + ")", e.Number());
    }
    std::vector<run::ColumnDecl> cols;
    for (auto& shape : DescribeColumns(probe.h, n, true))
        cols.push_back({std::move(shape.name), std::move(shape.typeName)});
    return cols;
}

void OdbcConnection::Impl::Step(run::Prepared& p, run::RunState& rs) {
    RunOne(static_cast<Statement&>(p), rs.params, rs.paramBase, rs);
}

const std::string& OdbcConnection::Impl::Database() const {
    return c.Properties().InitialCatalog;
}

namespace {

// The database engine of this computer runs BACKUP and RESTORE on the
// database's file, as it runs them for the embedded backend.
void OnServer(OdbcConnection& c, const std::string& text) {
    if (c.TransactionDepth() > 0)
        throw DbError(
            "BACKUP and RESTORE DATABASE are not allowed within a multi-statement "
            "transaction.");
    ConnectionProperties props = c.Properties();
    SqliteConnection engine(props, c.Options().database, false);
    engine.Open();
    engine.Execute(text);
    engine.Close();
}

}  // namespace

void OdbcConnection::Impl::Backup(const translated::Backup& tr) {
    std::string text =
        "BACKUP DATABASE " + Bracket(tr.database) + " TO DISK = " + QuoteServerText(tr.path);
    if (tr.init) text += " WITH INIT";
    OnServer(c, text);
}

void OdbcConnection::Impl::Restore(const translated::Restore& tr) {
    OnServer(
        c, "RESTORE DATABASE " + Bracket(tr.database) + " FROM DISK = " + QuoteServerText(tr.path));
}

bool OdbcConnection::Impl::TranslatedGuard(Plan& plan) {
    for (auto& s : plan.statements)
        if (run::OutsideTransactions(s->tokens)) return false;
    if (plan.statements.size() != 1) return plan.statements.size() > 1;
    run::RunState none;
    run::Runner(*this, none).Translate(*plan.statements[0]);
    return !run::AtomicByItself(plan.statements[0]->tr);
}

void OdbcConnection::Impl::RunTranslated(Plan& plan, const std::vector<Value>* params,
                                         RunResult& out) {
    const unsigned genBefore = gen;
    out.params = params;
    run::Runner r(*this, out);
    try {
        for (auto& s : plan.statements) r.Exec(*s);
    } catch (...) {
        // what failed is translated afresh next time: the schema it rests
        // on may have changed, here or through another connection
        if (gen != genBefore) SchemaChanged();
        for (auto& s : plan.statements) s->Reset();
        throw;
    }
}

}  // namespace sql
