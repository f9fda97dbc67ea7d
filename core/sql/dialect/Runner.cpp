#include "core/sql/dialect/Runner.h"

#include <variant>

#include "core/sql/DbError.h"
#include "core/sql/dialect/SqlTokenizer.h"

namespace sql::run {

namespace {

// The statements of a translation that run as prepared statements, in order.
std::vector<std::string> PreparedTexts(const Translation& tr) {
    if (const auto* x = std::get_if<translated::Sql>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateTable>(&tr)) return {x->sql};
    if (const auto* x = std::get_if<translated::AlterTable>(&tr)) return x->sql;
    if (const auto* x = std::get_if<translated::CreateView>(&tr)) return {x->sql};
    return {};
}

}  // namespace

bool OutsideTransactions(const Tokens& statement) {
    return !statement.empty() && (statement[0].Is("backup") || statement[0].Is("restore"));
}

bool AtomicByItself(const Translation& tr) {
    const auto* one = std::get_if<translated::Sql>(&tr);
    return (one && one->sql.size() == 1) || std::holds_alternative<translated::Noop>(tr);
}

const TableInfo* SchemaCatalog::FindTable(std::string_view name) {
    std::string key = Lower(name);
    auto it = tables_.find(key);
    if (it == tables_.end()) it = tables_.emplace(key, Load(name)).first;
    return it->second ? &*it->second : nullptr;
}

std::optional<TableInfo> SchemaCatalog::Load(std::string_view name) {
    // the connection's own table first: it hides the database's
    const std::vector<Value> p{Value(std::string(name)), Value(std::string(name))};
    Recordset r = ex_.Direct(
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
    Recordset cols;
    try {
        cols = ex_.Direct("SELECT name, type, pk, hidden FROM pragma_table_xinfo(?, ?)", &q);
    } catch (const DbError&) {
        // a view over a table that is gone (a script drops the table and
        // makes it again) has no columns to read until the table is back
        if (ti.isView) return ti;
        throw;
    }
    for (cols.MoveFirst(); !cols.Eof(); cols.MoveNext()) {
        ColumnInfo c;
        c.name = cols.Field(0).Text();
        c.declType = cols.Field(1).Text();
        c.type = ClassifyDeclType(c.declType);
        const auto hidden = cols.Field(3).Int();
        c.generated = hidden == 2 || hidden == 3;
        c.identity = autoinc && cols.Field(2).Int() == 1 && EqualsNoCase(c.declType, "INTEGER");
        if (!keyType.empty() && cols.Field(2).Int() == 1 && EqualsNoCase(c.declType, "INTEGER")) {
            c.declType = keyType;
            c.rowidKey = true;
            c.nullError = NullRefusal(c.name, ti.name);
        }
        ti.columns.push_back(std::move(c));
    }
    return ti;
}

void Runner::Translate(Stmt& s) {
    if (s.translated && s.gen == ex_.gen) return;
    ex_.CheckSchema();
    s.Reset();
    s.tr = TranslateStatement(s.tokens, ex_.TheCatalog());
    ++ex_.translations;
    s.gen = ex_.gen;
    s.translated = true;
    for (auto& q : PreparedTexts(s.tr)) s.prepared.push_back(ex_.NewStatement(std::move(q)));
    if (const auto* x = std::get_if<translated::Sql>(&s.tr))
        for (std::size_t k = 0; k < x->params.size() && k < s.prepared.size(); ++k)
            s.prepared[k]->rules = x->params[k];
}

void Runner::Exec(Stmt& s) {
    Translate(s);
    std::visit([&](const auto& tr) { Do(s, tr); }, s.tr);
}

void Runner::Do(Stmt&, const translated::Noop& tr) {
    // USE: statements of this connection always reach its own database;
    // "master" is where backups and restores are named from, which the
    // backends do by name anyway
    const std::string& own = ex_.Database();
    if (!tr.database.empty() && !EqualsNoCase(tr.database, own) &&
        !EqualsNoCase(tr.database, "master"))
        throw DbError("Unsupported SQL Server construct: USE " + tr.database +
                      " on a connection to " + own + ".");
}

void Runner::Do(Stmt& s, const translated::Sql& tr) {
    for (auto& p : s.prepared) Run(*p);
    if (tr.schemaChange) ex_.SchemaChanged();
}

void Runner::Do(Stmt& s, const translated::If& tr) {
    if (!s.condition) s.condition = ex_.NewStatement(tr.condition);
    // the condition's row is not the text's result
    RunState cs;
    cs.params = rs_.params;
    cs.paramBase = rs_.paramBase;
    try {
        ex_.Step(*s.condition, cs);
    } catch (...) {
        rs_.prepareFailed |= cs.prepareFailed;
        throw;
    }
    rs_.paramBase = cs.paramBase;
    const bool holds =
        cs.haveResult && cs.result.RecordCount() > 0 && cs.result.Field(0).Int() != 0;
    auto& body = holds ? s.thenBody : s.elseBody;
    const auto& src = holds ? tr.thenBody : tr.elseBody;
    if (body.empty())
        for (auto& toks : src) body.push_back(std::make_unique<Stmt>(toks));
    for (auto& b : body) Exec(*b);
}

void Runner::Do(Stmt& s, const translated::CreateTable& tr) {
    Run(*s.prepared[0]);
    ex_.SchemaChanged();
    if (tr.identitySeed != 0) {
        const TableInfo* ti = ex_.TheCatalog().FindTable(tr.table);
        Direct(std::string("INSERT INTO ") + (tr.temp ? "temp" : "main") +
               ".sqlite_sequence (name, seq) VALUES (" + QuoteText(ti ? ti->name : tr.table) +
               ", " + std::to_string(tr.identitySeed - 1) + ")");
    }
}

void Runner::Do(Stmt& s, const translated::AlterTable&) {
    for (auto& p : s.prepared) Run(*p);
    ex_.SchemaChanged();
}

void Runner::Do(Stmt&, const translated::AlterColumn& tr) {
    try {
        Rebuild(tr);
    } catch (...) {
        ex_.SchemaChanged();
        throw;
    }
    ex_.SchemaChanged();
}

void Runner::Do(Stmt& s, const translated::CreateView& tr) {
    // SQL Server binds a view when it is created: a missing column or table
    // refuses the view. Preparing the query compiles it without running it.
    ex_.Describe(tr.select, "CREATE VIEW " + tr.view);
    if (tr.replace) Direct("DROP VIEW IF EXISTS " + QuoteIdent(tr.view));
    Run(*s.prepared[0]);
    ex_.SchemaChanged();
}

void Runner::Do(Stmt&, const translated::SelectInto& tr) {
    SelectInto(tr);
    ex_.SchemaChanged();
}

void Runner::Do(Stmt&, const translated::Backup& tr) {
    ex_.Backup(tr);
}

void Runner::Do(Stmt&, const translated::Restore& tr) {
    ex_.Restore(tr);
    ex_.SchemaChanged();
}

// ALTER COLUMN: SQLite changes no column's definition, so the table is made
// again under a new name with the column's new definition, filled, and put
// in the old one's place with its indexes and triggers.
void Runner::Rebuild(const translated::AlterColumn& tr) {
    const TableInfo* ti = ex_.TheCatalog().FindTable(tr.table);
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
    Recordset objs = ex_.Direct(
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL "
        "ORDER BY type = 'table' DESC",
        &p);
    std::string createSql;
    std::vector<std::string> extras;  // the indexes and triggers, but the layer's own
    for (objs.MoveFirst(); !objs.Eof(); objs.MoveNext()) {
        const std::string type = objs.Field(0).Text(), n = objs.Field(1).Text();
        if (type == "table")
            createSql = objs.Field(2).Text();
        else if (n.rfind("bo_", 0) != 0)
            extras.push_back(objs.Field(2).Text());
    }
    // an identity column keeps counting where it was
    long long seq = -1;
    if (identity) {
        Recordset r = ex_.Direct("SELECT seq FROM sqlite_sequence WHERE name = ?", &p);
        if (r.RecordCount() > 0) seq = r.Field(0).Int();
    }
    const std::string tmp = "bo_new_" + name;
    const std::string create = RedefineColumn(createSql, tr.column, tr.columnDef, tmp);
    Direct("PRAGMA legacy_alter_table = ON");
    try {
        Direct(create);
        Direct("INSERT INTO " + QuoteIdent(tmp) + " (" + list + ") SELECT " + list + " FROM " +
               QuoteIdent(name));
        Direct("DROP TABLE " + QuoteIdent(name));
        Direct("ALTER TABLE " + QuoteIdent(tmp) + " RENAME TO " + QuoteIdent(name));
        for (auto& x : extras) Direct(x);
        if (seq >= 0) {
            Direct("DELETE FROM sqlite_sequence WHERE name = " + QuoteText(name));
            Direct("INSERT INTO sqlite_sequence (name, seq) VALUES (" + QuoteText(name) + ", " +
                   std::to_string(seq) + ")");
        }
    } catch (...) {
        Direct("PRAGMA legacy_alter_table = OFF");
        throw;
    }
    Direct("PRAGMA legacy_alter_table = OFF");
    ex_.SchemaChanged();
    // the column's values take its new type's stored form, or the change is
    // refused as SQL Server refuses it
    const TableInfo* changed = ex_.TheCatalog().FindTable(name);
    const ColumnInfo* col = changed ? changed->Find(tr.column) : nullptr;
    const StoreRule rule = col ? StoreRuleOf(col->declType) : StoreRule{};
    if (rule.kind != StoreRule::Kind::None) {
        const std::string c = QuoteIdent(tr.column);
        Direct("UPDATE " + QuoteIdent(name) + " SET " + c + " = bo_store(" + c + ", " +
               QuoteText(rule.type) + ") WHERE " + c + " IS NOT NULL");
    }
}

void Runner::SelectInto(const translated::SelectInto& tr) {
    // a private table may share its name with one of the database
    bool exists = false;
    if (tr.temp) {
        const std::vector<Value> p{Value(tr.table)};
        exists = ex_.Direct(
                        "SELECT 1 FROM sqlite_temp_master WHERE type IN ('table','view') "
                        "AND name = ? COLLATE NOCASE",
                        &p)
                     .RecordCount() > 0;
    } else {
        exists = ex_.TheCatalog().FindTable(tr.table) != nullptr;
    }
    if (exists)
        throw DbError("There is already an object named '" + tr.table + "' in the database.");
    // the columns' names and declared types, from the prepared query
    const std::vector<ColumnDecl> cols = ex_.Describe(tr.select, "");
    std::string create =
        std::string(tr.temp ? "CREATE TEMP TABLE " : "CREATE TABLE ") + QuoteIdent(tr.table) + " (";
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string& cn = cols[i].name;
        for (std::size_t k = 0; k < i; ++k)
            if (EqualsNoCase(cols[k].name, cn))
                throw DbError("Column names in each table must be unique. Column name '" + cn +
                              "' in table '" + tr.table + "' is specified more than once.");
        std::string type = MapDeclType(cols[i].declType);
        // an expression's column has no type and keeps values as they come;
        // its texts compare as text columns do
        if (type.empty()) type = "COLLATE SQL_Latin1_General_CP1_CI_AS";
        create += (i ? ", " : "") + QuoteIdent(cn) + " " + type;
    }
    Direct(create + ")");
    ex_.SchemaChanged();
    const auto fill = ex_.NewStatement("INSERT INTO " + QuoteIdent(tr.table) + " " + tr.select);
    Run(*fill);
}

}  // namespace sql::run
