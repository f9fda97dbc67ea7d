/*
 * Translates SQL Server DDL (CREATE, ALTER and DROP of tables, views and indexes) into SQLite SQL,
 * and provides RedefineColumn, which rewrites a stored CREATE TABLE with one column replaced.
 * ReadColumnDef turns one column definition into SQLite text and records its identity and key
 * facts in a ColumnDef. TranslateCreateTable then weighs all columns together to decide which one
 * becomes the AUTOINCREMENT key or the rowid key. Defaults pass through the same store rules as
 * written values, so each default lands in its column's stored form. SkipStorage drops storage
 * clauses wherever they may appear, and tables the catalog calls private become TEMP tables.
 */
#include <algorithm>
#include <cstdlib>

#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

namespace {

// ---- DDL

bool IsWholeKeyType(const std::string& type) {
    // The mapped types for which a one-column key may become SQLite's rowid; the match is on the
    // exact text.
    return type == "int" || type == "bigint" || type == "smallint" || type == "tinyint" ||
           type == "integer";
}

struct ColumnDef {
    // The column's finished SQLite definition, as placed into CREATE TABLE or ADD COLUMN.
    std::string sql;
    std::string name;
    bool identity = false;
    // Seed from IDENTITY(seed, increment); without that list the seed stays 1.
    long long seed = 1;
    bool primaryKey = false;
    bool primaryKeyDesc = false;
    std::string wholeType;  // "int", "bigint", ... for a whole-number column
    std::string quoted;     // the column's name as SQLite text
    std::string cons;       // its constraints, as SQLite text

    // The column as SQLite's rowid: a single whole-number key is looked up
    // straight, without an index of its own. SQLite would number a NULL
    // written into it; the layer refuses that as SQL Server does (the
    // catalog knows the column by the marker constraint, which keeps the
    // column's own type for the range of its values).
    void MakeRowidKey() {
        // The declared type is replaced by INTEGER because only that spelling makes a key column
        // SQLite's rowid; for example, a bigint key becomes INTEGER CONSTRAINT <marker>bigint
        // followed by its constraints.
        sql = quoted + " INTEGER CONSTRAINT " + QName(std::string(kRowidKeyMarker) + wholeType) +
              cons;
    }
    // An identity column is excluded because it takes the AUTOINCREMENT form instead.
    bool CanBeRowidKey() const { return !identity && !wholeType.empty(); }
};

// Skips "WITH (...)", "ON [PRIMARY]", "TEXTIMAGE_ON [PRIMARY]", CLUSTERED ...
std::size_t SkipStorage(const Tokens& t, std::size_t i, std::size_t e) {
    // Returns the first index that is not part of a storage clause. For example, NONCLUSTERED ON
    // [PRIMARY] x returns the index of x.
    while (i < e) {
        if (IsWordIn(t[i], {"clustered", "nonclustered"})) {
            ++i;
            continue;
        }
        // ON is skipped only before PRIMARY; TEXTIMAGE_ON is skipped together with whatever
        // filegroup name follows it.
        if ((t[i].Is("on") || t[i].Is("textimage_on")) && i + 1 < e && t[i + 1].IsIdent() &&
            (EqualsNoCase(t[i + 1].text, "primary") || t[i].Is("textimage_on"))) {
            i += 2;
            continue;
        }
        if (t[i].Is("with") && i + 1 < e && t[i + 1].kind == TK::LParen) {
            i = MatchParen(t, i + 1, e) + 1;
            continue;
        }
        if (t[i].Is("with") && i + 1 < e && t[i + 1].Is("fillfactor")) {
            // Taken as the four tokens WITH FILLFACTOR = n.
            i += 4;
            continue;
        }
        break;
    }
    return i;
}

std::string DefaultValue(const Tokens& t, std::size_t& i, std::size_t e, Ctx& ctx,
                         const std::string& declType) {
    // i moves past the default's extent: one parenthesized group, a minus and one token, a call
    // name(...), or a single token. So in DEFAULT 5 NOT NULL the default stops before NOT.
    std::size_t b = i;
    if (i < e && t[i].kind == TK::LParen) {
        i = MatchParen(t, i, e) + 1;
    } else if (i < e && t[i].IsOp("-") && i + 1 < e) {
        i += 2;
    } else if (i + 1 < e && t[i].kind == TK::Word && t[i + 1].kind == TK::LParen) {
        i = MatchParen(t, i + 1, e) + 1;
    } else {
        ++i;
    }
    // a default is a value written into the column: a literal in the
    // column's stored form, a date function's value to the column's precision
    std::size_t sb = b, se = i;
    while (se - sb >= 3 && t[sb].kind == TK::LParen && t[se - 1].kind == TK::RParen) ++sb, --se;
    Xl x(t, ctx);
    StoreRule rule = StoreRuleOf(declType);
    // A date rule other than 't' always takes WriteValue's form, literal or bo_store call.
    if (rule.kind == StoreRule::Kind::Date && rule.date != 't')
        return "DEFAULT (" + WriteValue(t, sb, se, x, rule).text + ")";
    if (rule.kind != StoreRule::Kind::None) {
        Written w = WriteValue(t, sb, se, x, rule);
        if (w.text.rfind("bo_store(", 0) != 0) {
            // a date as before; any other literal keeps its parentheses
            if (rule.kind != StoreRule::Kind::Date)
                for (std::size_t k = b; k < sb; ++k) w.text = "(" + w.text + ")";
            return "DEFAULT (" + w.text + ")";
        }
    }
    // Without a rule, or when the value needs bo_store, the default is translated as written,
    // parentheses included.
    return "DEFAULT (" + x.Expr(b, i).text + ")";
}

// Reads one column definition from [b, e), name first. inAlter marks an ALTER TABLE context, which
// blocks STORED computed columns, rowid keys and identity columns.
ColumnDef ReadColumnDef(const Tokens& t, std::size_t b, std::size_t e, Ctx& ctx, bool inAlter) {
    ColumnDef d;
    std::size_t i = b;
    if (!t[i].IsIdent()) Syntax(t, i);
    d.name = t[i].text;
    ++i;
    std::string out = QName(d.name);
    if (i < e && t[i].Is("as")) {
        // computed column
        ++i;
        std::size_t xe = e;
        bool persisted = false;
        // The expression ends at the first PERSISTED or NOT NULL. In AS a*b PERSISTED NOT NULL the
        // expression is a*b, and the later tokens are dropped.
        for (std::size_t k = i; k < e; ++k)
            if (t[k].Is("persisted")) {
                persisted = true;
                xe = std::min(xe, k);
            } else if (t[k].Is("not") && k + 1 < e && t[k + 1].Is("null")) {
                xe = std::min(xe, k);
            }
        Xl x(t, ctx);
        Typed tx = x.Expr(i, xe);
        std::string expr = tx.text;
        // Wrapped in parentheses unless the text already starts with '(' and ends with ')'.
        if (!(expr.size() > 1 && expr.front() == '(' && expr.back() == ')'))
            expr = "(" + expr + ")";
        // The column's declared type gives it the affinity of its values: a
        // quoted number compared with a numeric computed column converts to
        // a number, as SQL Server converts it ("float" keeps reals real; a
        // NUMERIC column would turn 50.0 into the integer 50). A text one
        // compares as the text columns do.
        std::string type;
        // A computed column whose expression has no known type gets no declared type.
        if (tx.type == ColumnType::Integer)
            type = " int";
        else if (tx.type == ColumnType::Number)
            type = " float";
        else if (tx.type == ColumnType::Text)
            type = " varchar COLLATE " + std::string(kTextCollation);
        // SQLite's ADD COLUMN does not accept a STORED generated column, so in ALTER the column is
        // always VIRTUAL.
        d.sql = out + type + " AS " + expr + ((persisted && !inAlter) ? " STORED" : " VIRTUAL");
        return d;
    }
    MappedType mt = ReadType(t, i, e);
    std::string type = mt.sql;
    // "integer" is recorded as "int", so both spellings carry the same marker in MakeRowidKey.
    if (IsWholeKeyType(type)) d.wholeType = Lower(type) == "integer" ? "int" : Lower(type);
    std::vector<std::string> cons;
    // Constraints may come in any order; a token that starts none of them is refused.
    while (i < e) {
        const Token& k = t[i];
        if (k.Is("null")) {
            cons.push_back("NULL");
            ++i;
            continue;
        }
        if (k.Is("not") && i + 1 < e && t[i + 1].Is("null")) {
            cons.push_back("NOT NULL");
            i += 2;
            continue;
        }
        // NOT FOR REPLICATION is dropped.
        if (k.Is("not") && i + 2 < e && t[i + 1].Is("for") && t[i + 2].Is("replication")) {
            i += 3;
            continue;
        }
        if (k.Is("identity")) {
            d.identity = true;
            ++i;
            if (i < e && t[i].kind == TK::LParen) {
                std::size_t close = MatchParen(t, i, e);
                auto ps = SplitCommas(t, i + 1, close);
                // Only a two-part list is read. The seed is read with atoll, and an increment
                // other than 1 is refused.
                if (ps.size() == 2) {
                    d.seed = std::atoll(Render(t, ps[0].first, ps[0].second).c_str());
                    long long inc = std::atoll(Render(t, ps[1].first, ps[1].second).c_str());
                    if (inc != 1) Unsupported("IDENTITY with an increment other than 1");
                }
                i = close + 1;
            }
            continue;
        }
        if (k.Is("primary") && i + 1 < e && t[i + 1].Is("key")) {
            d.primaryKey = true;
            // Storage words may come between KEY and ASC or DESC; the direction is kept on the
            // key.
            i = SkipStorage(t, i + 2, e);
            std::string pk = "PRIMARY KEY";
            if (i < e && IsWordIn(t[i], {"asc", "desc"})) {
                d.primaryKeyDesc = t[i].Is("desc");
                pk += " " + Upper(t[i++].text);
            }
            cons.push_back(pk);
            continue;
        }
        if (k.Is("unique")) {
            cons.push_back("UNIQUE");
            i = SkipStorage(t, i + 1, e);
            continue;
        }
        if (k.Is("constraint") && i + 1 < e) {
            cons.push_back("CONSTRAINT " + QName(t[i + 1].text));
            i += 2;
            continue;
        }
        if (k.Is("default")) {
            ++i;
            // The default is translated against the column's mapped type, so it is stored as a
            // written value would be.
            cons.push_back(DefaultValue(t, i, e, ctx, mt.sql));
            continue;
        }
        // COLLATE and its collation name are dropped.
        if (k.Is("collate") && i + 1 < e) {
            i += 2;
            continue;
        }
        if (IsWordIn(k, {"rowguidcol", "sparse", "filestream"})) {
            ++i;
            continue;
        }
        if (k.Is("check") && i + 1 < e && t[i + 1].kind == TK::LParen) {
            std::size_t close = MatchParen(t, i + 1, e);
            Xl x(t, ctx);
            cons.push_back("CHECK (" + x.Expr(i + 2, close).text + ")");
            i = close + 1;
            continue;
        }
        if (k.Is("references") || (k.Is("foreign") && i + 1 < e && t[i + 1].Is("key"))) {
            // foreign keys are not enforced by this backend; kept as written
            std::size_t j = i + (k.Is("foreign") ? 2 : 0);
            if (!t[j].Is("references")) Syntax(t, j);
            ++j;
            std::string ref = "REFERENCES " + QName(ObjectName(t, j, e));
            if (j < e && t[j].kind == TK::LParen) ref += " " + ColumnList(t, j, e);
            // Each ON DELETE or ON UPDATE action is copied as written. NO ACTION, SET NULL and SET
            // DEFAULT span two tokens and other actions span one, so ON DELETE SET NULL consumes
            // four tokens.
            while (j + 1 < e && t[j].Is("on") && IsWordIn(t[j + 1], {"delete", "update"})) {
                std::size_t s = j;
                j += 2;
                if (j < e && t[j].Is("no"))
                    j += 2;
                else if (j < e && t[j].Is("set"))
                    j += 2;
                else
                    ++j;
                ref += " " + Render(t, s, j);
            }
            cons.push_back(ref);
            i = j;
            continue;
        }
        Syntax(t, i);
    }
    // The identity column becomes INTEGER PRIMARY KEY AUTOINCREMENT. Its own NULL, NOT NULL and
    // PRIMARY KEY items are dropped because that text already makes it the key; other constraints
    // follow it.
    if (d.identity) {
        if (inAlter) Unsupported("ALTER TABLE ADD of an IDENTITY column");
        std::string c;
        for (auto& s : cons)
            if (s != "NOT NULL" && s != "NULL" && s.rfind("PRIMARY KEY", 0) != 0) c += " " + s;
        d.sql = out + " INTEGER PRIMARY KEY AUTOINCREMENT" + c;
        return d;
    }
    d.quoted = out;
    for (auto& s : cons) d.cons += " " + s;
    d.sql = out + " " + type + d.cons;
    // INTEGER PRIMARY KEY DESC is no rowid in SQLite
    if (d.primaryKey && !d.primaryKeyDesc && !inAlter && d.CanBeRowidKey()) d.MakeRowidKey();
    return d;
}

// Translates CREATE TABLE [IF NOT EXISTS] name (items) followed only by storage clauses. Each
// comma-separated item is a table constraint or a column.
Translation TranslateCreateTable(const Tokens& t, Ctx& ctx) {
    std::size_t i = 2;
    bool ifNotExists = false;
    if (i + 2 < t.size() && t[i].Is("if") && t[i + 1].Is("not") && t[i + 2].Is("exists")) {
        ifNotExists = true;
        i += 3;
    }
    std::string table = ObjectName(t, i, t.size());
    // Read from the catalog before the columns, so a private name yields CREATE TEMP TABLE.
    const bool temp = ctx.cat.IsPrivate(table);
    if (i >= t.size() || t[i].kind != TK::LParen) Syntax(t, i);
    std::size_t close = MatchParen(t, i, t.size());
    std::size_t tail = SkipStorage(t, close + 1, t.size());
    if (tail != t.size()) Syntax(t, tail);
    std::vector<ColumnDef> cols;
    std::vector<std::string> constraints;
    std::vector<std::string> pkCols;
    std::size_t pkConstraintIndex = std::string::npos;
    for (auto [b, e] : SplitCommas(t, i + 1, close)) {
        std::size_t k = b;
        std::string cname;
        if (t[k].Is("constraint")) {
            if (k + 1 >= e) Syntax(t, k);
            cname = "CONSTRAINT " + QName(t[k + 1].text) + " ";
            k += 2;
        }
        if (t[k].Is("primary") || t[k].Is("unique")) {
            bool pk = t[k].Is("primary");
            k += pk ? 2 : 1;
            k = SkipStorage(t, k, e);
            std::size_t lb = k;
            std::string list = ColumnList(t, k, e);
            if (pk) {
                // After ColumnList, lb holds the '(' and k - 1 the ')' of the list; each item's
                // first token is its column name, and any ASC or DESC after it is ignored.
                for (auto [cb, ce] : SplitCommas(t, lb + 1, k - 1)) pkCols.push_back(t[cb].text);
                // Remembered so the constraint can be removed when an identity column takes the
                // key.
                pkConstraintIndex = constraints.size();
            }
            k = SkipStorage(t, k, e);
            if (k != e) Syntax(t, k);
            constraints.push_back(cname + (pk ? "PRIMARY KEY " : "UNIQUE ") + list);
            continue;
        }
        if (t[k].Is("check")) {
            if (k + 1 >= e || t[k + 1].kind != TK::LParen) Syntax(t, k + 1);
            std::size_t c2 = MatchParen(t, k + 1, e);
            Xl x(t, ctx);
            constraints.push_back(cname + "CHECK (" + x.Expr(k + 2, c2).text + ")");
            continue;
        }
        if (t[k].Is("foreign")) {
            constraints.push_back(cname + Render(t, k, e));
            continue;
        }
        // A CONSTRAINT name is accepted only before a table constraint, never before a column.
        if (!cname.empty()) Syntax(t, k);
        cols.push_back(ReadColumnDef(t, b, e, ctx, false));
    }
    translated::CreateTable tr;
    tr.table = table;
    tr.temp = temp;
    const ColumnDef* ident = nullptr;
    for (auto& c : cols)
        if (c.identity) {
            if (ident)
                throw DbError("Multiple identity columns specified for table '" + table + "'.");
            ident = &c;
        }
    // An identity column must be the key or stand in a table with no other key. A table-level
    // PRIMARY KEY of that column alone is erased, since AUTOINCREMENT already makes it the key.
    if (ident) {
        bool pkElsewhere = false;
        for (auto& c : cols)
            if (c.primaryKey && !c.identity) pkElsewhere = true;
        if (!pkCols.empty() && !(pkCols.size() == 1 && EqualsNoCase(pkCols[0], ident->name)))
            pkElsewhere = true;
        if (pkElsewhere) Unsupported("an IDENTITY column outside the table's primary key");
        if (pkConstraintIndex != std::string::npos)
            constraints.erase(constraints.begin() + pkConstraintIndex);
        // A seed other than 1 is passed on in the translation; 1 is left unset.
        if (ident->seed != 1) tr.identitySeed = ident->seed;
    }
    // a key of one whole-number column named in the table's PRIMARY KEY
    if (!ident && pkCols.size() == 1)
        for (auto& c : cols)
            if (EqualsNoCase(c.name, pkCols[0]) && c.CanBeRowidKey()) c.MakeRowidKey();
    std::string sql = std::string(temp ? "CREATE TEMP TABLE " : "CREATE TABLE ") +
                      (ifNotExists ? "IF NOT EXISTS " : "") + QName(table) + " (";
    bool first = true;
    for (auto& c : cols) {
        sql += (first ? "" : ", ") + c.sql;
        first = false;
    }
    for (auto& c : constraints) sql += ", " + c;
    sql += ")";
    tr.sql = sql;
    return tr;
}

// Handles three forms after an optional WITH CHECK or NOCHECK: ADD (columns or keys), ALTER
// COLUMN, and DROP COLUMN. Any other action is refused.
Translation TranslateAlterTable(const Tokens& t, Ctx& ctx) {
    std::size_t i = 2;
    std::string table = ObjectName(t, i, t.size());
    if (i + 1 < t.size() && t[i].Is("with") && IsWordIn(t[i + 1], {"check", "nocheck"})) i += 2;
    if (i >= t.size()) Syntax(t, i);
    if (t[i].Is("add")) {
        translated::AlterTable tr;
        tr.table = table;
        for (auto [b, e] : SplitCommas(t, i + 1, t.size())) {
            std::size_t k = b;
            if (t[k].Is("column")) ++k;
            std::string cname;
            if (t[k].Is("constraint")) {
                cname = t[k + 1].text;
                k += 2;
            }
            // A PRIMARY KEY or UNIQUE key added later becomes a unique index. Unnamed, ADD UNIQUE
            // (a, b) on T is named UQ_T_a_b.
            if (t[k].Is("primary") || t[k].Is("unique")) {
                k += t[k].Is("primary") ? 2 : 1;
                k = SkipStorage(t, k, e);
                std::size_t lb = k;
                std::string list = ColumnList(t, k, e);
                if (SkipStorage(t, k, e) != e) Syntax(t, k);
                if (cname.empty()) {
                    cname = "UQ_" + table;
                    for (auto [cb, ce] : SplitCommas(t, lb + 1, k - 1)) cname += "_" + t[cb].text;
                }
                tr.sql.push_back("CREATE UNIQUE INDEX " + QName(cname) + " ON " + QName(table) +
                                 " " + list);
                continue;
            }
            // DEFAULT, CHECK and FOREIGN KEY constraints cannot be added this way.
            if (IsWordIn(t[k], {"default", "check", "foreign"}))
                Unsupported("ALTER TABLE ADD CONSTRAINT ... " + Upper(t[k].text));
            tr.sql.push_back("ALTER TABLE " + QName(table) + " ADD COLUMN " +
                             ReadColumnDef(t, k, e, ctx, true).sql);
        }
        return tr;
    }
    if (t[i].Is("alter") && i + 1 < t.size() && t[i + 1].Is("column")) {
        translated::AlterColumn tr;
        tr.table = table;
        std::size_t k = i + 2;
        if (k >= t.size() || !t[k].IsIdent()) Syntax(t, k);
        tr.column = t[k].text;
        // The whole text after ALTER COLUMN is read as a new column definition; only its SQL and
        // the column's name are passed on.
        ColumnDef d = ReadColumnDef(t, k, t.size(), ctx, true);
        tr.columnDef = d.sql;
        return tr;
    }
    if (t[i].Is("drop") && i + 1 < t.size() && t[i + 1].Is("column")) {
        translated::AlterTable tr;
        tr.table = table;
        for (auto [b, e] : SplitCommas(t, i + 2, t.size())) {
            // Each dropped column must be a single token and gets its own ALTER statement.
            if (e != b + 1) Syntax(t, b);
            tr.sql.push_back("ALTER TABLE " + QName(table) + " DROP COLUMN " + QName(t[b].text));
        }
        return tr;
    }
    Unsupported("ALTER TABLE ... " + Upper(t[i].text));
}

// nameAt is the index of the view's name; replace is true when the statement is ALTER VIEW. The
// SELECT is stored on its own as well as inside the CREATE VIEW text.
Translation TranslateCreateView(const Tokens& t, Ctx& ctx, std::size_t nameAt, bool replace) {
    std::size_t i = nameAt;
    std::string view = ObjectName(t, i, t.size());
    std::string cols;
    if (i < t.size() && t[i].kind == TK::LParen) cols = " " + ColumnList(t, i, t.size());
    while (i + 1 < t.size() && t[i].Is("with") &&
           IsWordIn(t[i + 1], {"schemabinding", "encryption", "view_metadata"}))
        i += 2;
    if (i >= t.size() || !t[i].Is("as")) Syntax(t, i);
    ++i;
    std::size_t end = t.size();
    // A trailing WITH CHECK OPTION is dropped.
    if (end >= 3 && t[end - 3].Is("with") && t[end - 2].Is("check") && t[end - 1].Is("option"))
        end -= 3;
    Xl x(t, ctx);
    translated::CreateView tr;
    tr.view = view;
    tr.select = x.ViewSelect(i, end);
    tr.replace = replace;
    tr.sql = "CREATE VIEW " + QName(view) + cols + " AS " + tr.select;
    return tr;
}

Translation TranslateCreateIndex(const Tokens& t, Ctx& ctx) {
    std::size_t i = 1;
    bool unique = false;
    if (t[i].Is("unique")) {
        unique = true;
        ++i;
    }
    while (i < t.size() && IsWordIn(t[i], {"clustered", "nonclustered"})) ++i;
    if (i >= t.size() || !t[i].Is("index")) Syntax(t, i);
    ++i;
    if (i >= t.size() || !t[i].IsIdent()) Syntax(t, i);
    std::string name = t[i++].text;
    if (i >= t.size() || !t[i].Is("on")) Syntax(t, i);
    ++i;
    std::string table = ObjectName(t, i, t.size());
    std::string list = ColumnList(t, i, t.size());
    // The INCLUDE column list is skipped and not carried into the index.
    if (i < t.size() && t[i].Is("include") && i + 1 < t.size() && t[i + 1].kind == TK::LParen)
        i = MatchParen(t, i + 1, t.size()) + 1;
    // A filtered index: only the rows its condition holds for, up to the
    // storage options.
    std::string filter;
    if (i < t.size() && t[i].Is("where")) {
        std::size_t end = i + 1;
        // The filter runs to the first token where a storage clause begins; a parenthesized group
        // is jumped whole. So WHERE a > 0 WITH (FILLFACTOR = 80) filters on a > 0.
        while (end < t.size() && SkipStorage(t, end, t.size()) == end) {
            if (t[end].kind == TK::LParen)
                end = MatchParen(t, end, t.size()) + 1;
            else
                ++end;
        }
        // An empty WHERE is refused.
        if (end == i + 1) Syntax(t, end);
        Xl x(t, ctx);
        filter = " WHERE " + x.Expr(i + 1, end).text;
        i = end;
    }
    i = SkipStorage(t, i, t.size());
    if (i != t.size()) Syntax(t, i);
    return Simple(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + QName(name) +
                      " ON " + QName(table) + " " + list + filter,
                  true);
}

}  // namespace

// Translates DROP TABLE, VIEW or INDEX [IF EXISTS] with a comma list of names, one DROP per name,
// marked as a schema change.
Translation TranslateDrop(const Tokens& t, Ctx& ctx) {
    if (t.size() < 3) Syntax(t, t.size());
    std::string what = Upper(t[1].text);
    if (what != "TABLE" && what != "VIEW" && what != "INDEX") Unsupported("DROP " + what);
    std::size_t i = 2;
    bool ifExists = false;
    if (i + 1 < t.size() && t[i].Is("if") && t[i + 1].Is("exists")) {
        ifExists = true;
        i += 2;
    }
    translated::Sql tr;
    tr.schemaChange = true;
    for (auto [b, e] : SplitCommas(t, i, t.size())) {
        std::size_t k = b;
        std::string name;
        if (what == "INDEX") {
            // DROP INDEX T.ix, or ix ON T
            std::vector<std::string> parts{t[k].text};
            ++k;
            while (k + 1 < e && t[k].kind == TK::Dot) parts.push_back(t[k + 1].text), k += 2;
            name = parts.back();
            if (k < e && t[k].Is("on")) {
                ++k;
                ObjectName(t, k, e);
            }
        } else {
            name = ObjectName(t, k, e);
        }
        if (k != e) Syntax(t, k);
        // the connection's own table goes, never the database's of that name
        const std::string schema = what == "TABLE" && ctx.cat.IsPrivate(name) ? "temp." : "";
        tr.sql.push_back("DROP " + what + (ifExists ? " IF EXISTS " : " ") + schema + QName(name));
    }
    return tr;
}

Translation TranslateCreate(const Tokens& t, Ctx& ctx) {
    if (t.size() <= 1) Unsupported("the statement " + Upper(t[0].text));
    if (t[1].Is("table")) return TranslateCreateTable(t, ctx);
    if (t[1].Is("view")) return TranslateCreateView(t, ctx, 2, false);
    if (IsWordIn(t[1], {"unique", "clustered", "nonclustered", "index"}))
        return TranslateCreateIndex(t, ctx);
    Unsupported("CREATE " + Upper(t[1].text));
}

Translation TranslateAlter(const Tokens& t, Ctx& ctx) {
    if (t.size() <= 1) Unsupported("the statement " + Upper(t[0].text));
    if (t[1].Is("table")) return TranslateAlterTable(t, ctx);
    // ALTER VIEW is translated as a new CREATE VIEW with replace set.
    if (t[1].Is("view")) return TranslateCreateView(t, ctx, 2, true);
    Unsupported("ALTER " + Upper(t[1].text));
}

}  // namespace sql::dialect

namespace sql {

using namespace dialect;

// Rewrites a stored CREATE TABLE as CREATE TABLE newName, replacing the item whose first token
// names `column` (ignoring case) with columnDef. Items that start with a constraint keyword never
// match, the other items are re-rendered from their tokens, and any text after the closing
// parenthesis is kept. A column that is not found raises DbError.
std::string RedefineColumn(std::string_view createSql, std::string_view column,
                           std::string_view columnDef, std::string_view newName) {
    Tokens t = Tokenize(createSql);
    std::size_t i = 0;
    while (i < t.size() && t[i].kind != TK::LParen) ++i;
    if (i >= t.size()) throw DbError("Cannot read the definition of the table.");
    std::size_t close = MatchParen(t, i, t.size());
    std::string out = "CREATE TABLE " + QuoteIdent(newName) + " (";
    bool found = false, first = true;
    for (auto [b, e] : SplitCommas(t, i + 1, close)) {
        std::string part;
        if (t[b].IsIdent() && EqualsNoCase(t[b].text, column) &&
            !IsWordIn(t[b], {"constraint", "primary", "unique", "check", "foreign"})) {
            part = std::string(columnDef);
            found = true;
        } else {
            part = Render(t, b, e);
        }
        out += (first ? "" : ", ") + part;
        first = false;
    }
    if (!found) throw DbError("Invalid column name '" + std::string(column) + "'.");
    return out + ")" + (close + 1 < t.size() ? " " + Render(t, close + 1, t.size()) : "");
}

}  // namespace sql
