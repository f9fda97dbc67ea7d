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
    if (!catalog) catalog = std::make_unique<run::SchemaCatalog>(*this);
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
