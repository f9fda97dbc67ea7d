/*
 * Translates SQL Server DML (SELECT and SELECT INTO, INSERT, UPDATE, DELETE and TRUNCATE) into
 * SQLite, writing each value bound for a table column in that column's stored form. A literal is
 * converted during translation with ToStored; any other expression is wrapped in a bo_store(value,
 * type[, nullError]) call; a lone parameter stays ? and its StoreRule is returned at its ?
 * position, counted with CountParams, so the value is stored when it is bound. UPDATE and DELETE
 * statements whose FROM names the target are rewritten around the target's rowid.
 * LiteralInsertShape and LiteralChangeShape recognise simple INSERT, UPDATE and DELETE statements
 * whose literals can be lifted into ? placeholders and a Value list.
 */
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

namespace {

struct TableRef {
    // The table is empty for a derived table, which has only an alias.
    std::string table;  // as written, dbo stripped
    std::string alias;
};

// The table references of a FROM clause [b, e).
std::vector<TableRef> FromRefs(const Tokens& t, std::size_t b, std::size_t e) {
    // expect is true at the start and after each comma or JOIN, where a table reference may begin.
    // depth counts parentheses inside ON conditions, so names there are not taken as tables.
    std::vector<TableRef> refs;
    bool expect = true;
    int depth = 0;
    for (std::size_t i = b; i < e; ++i) {
        if (t[i].kind == TK::LParen) {
            if (expect && depth == 0) {
                // a derived table
                std::size_t close = MatchParen(t, i, e);
                TableRef r;
                std::size_t j = close + 1;
                if (j < e && t[j].Is("as")) ++j;
                if (j < e && t[j].IsIdent()) r.alias = t[j].text;
                refs.push_back(r);
                expect = false;
                i = close;
                continue;
            }
            ++depth;
            continue;
        }
        if (t[i].kind == TK::RParen) {
            --depth;
            continue;
        }
        if (depth) continue;
        if (t[i].kind == TK::Comma || t[i].Is("join")) {
            expect = true;
            continue;
        }
        // For T a JOIN U ON a.x = U.x this yields {T, a} and {U, no alias}: ON is not an alias,
        // and a.x comes while expect is false.
        if (expect && t[i].IsIdent()) {
            std::size_t j = i;
            TableRef r;
            r.table = ObjectName(t, j, e);
            if (j < e && t[j].Is("as")) ++j;
            if (j < e && t[j].IsIdent() &&
                !IsWordIn(t[j], {"inner", "left", "right", "full", "cross", "join", "on", "where",
                                 "outer", "with", "group", "order", "having", "union"}))
                r.alias = t[j].text;
            refs.push_back(r);
            expect = false;
            // j - 1, because the loop's ++i moves on to the token after the reference.
            i = j - 1;
        }
    }
    return refs;
}

// The reference of the FROM list an UPDATE/DELETE target names: by alias
// first, then by table name.
const TableRef* FindTarget(const std::vector<TableRef>& refs, const std::string& target) {
    // Match order is an alias first, then a table without an alias, then any table by name. UPDATE
    // a ... FROM T a finds the reference through its alias. The result is null when the target is
    // not in the FROM list.
    for (auto& r : refs)
        if (!r.alias.empty() && EqualsNoCase(r.alias, target)) return &r;
    for (auto& r : refs)
        if (r.alias.empty() && EqualsNoCase(r.table, target)) return &r;
    for (auto& r : refs)
        if (EqualsNoCase(r.table, target)) return &r;
    return nullptr;
}

}  // namespace

// Counts ? outside '...', "..." and [...], so bo_store(?, 'x?') counts 1. An unclosed quote ends
// the count.
std::size_t CountParams(std::string_view sql) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '[') {
            // a doubled quote closes and reopens: counted the same
            std::size_t j = sql.find(c == '[' ? ']' : c, i + 1);
            if (j == std::string_view::npos) break;
            i = j;
        } else if (c == '?') {
            ++n;
        }
    }
    return n;
}

namespace {

// A literal at [b, e): a string, a number, a signed number.
bool LiteralScalar(const Tokens& t, std::size_t b, std::size_t e, StoreScalar& v) {
    // Accepts one string token, or a number with an optional sign before it.
    if (e == b + 1 && t[b].kind == TK::String) {
        v.kind = StoreScalar::Kind::Text;
        v.text = t[b].text;
        return true;
    }
    bool negative = false;
    if (e == b + 2 && (t[b].IsOp("-") || t[b].IsOp("+"))) {
        negative = t[b].IsOp("-");
        ++b;
    }
    if (e != b + 1 || t[b].kind != TK::Number) return false;
    const std::string& n = t[b].text;
    // Plain digits give an Integer unless strtoll overflows; then the number is read as a Real, so
    // 99999999999999999999 becomes 1e20.
    if (n.find_first_not_of("0123456789") == std::string::npos) {
        errno = 0;
        long long i = std::strtoll(n.c_str(), nullptr, 10);
        if (errno != ERANGE) {
            v.kind = StoreScalar::Kind::Integer;
            v.i = negative ? -i : i;
            return true;
        }
    } else if (n.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return false;  // 0x.. and the like
    }
    char* end = nullptr;
    double d = std::strtod(n.c_str(), &end);
    // strtod must consume the whole token; "1e" stops before the e and is refused.
    if (!end || *end) return false;
    v.kind = StoreScalar::Kind::Real;
    v.d = negative ? -d : d;
    return true;
}

std::string LiteralText(const StoreScalar& v) {
    switch (v.kind) {
        case StoreScalar::Kind::Null:
            return "NULL";
        case StoreScalar::Kind::Integer:
            return std::to_string(v.i);
        case StoreScalar::Kind::Real: {
            // to_chars writes the shortest text that reads back to the same double, so 0.1 becomes
            // "0.1".
            char b[64];
            auto r = std::to_chars(b, b + sizeof b, v.d);
            return std::string(b, r.ptr);
        }
        case StoreScalar::Kind::Text:
            return QuoteText(v.text);
    }
    return "NULL";
}

// The values of an INSERT ... SELECT (the SELECT at [b, e)) that are in
// their stored form already, one per target column: the text the outer
// SELECT takes for it ("bo_c<k>" for a column of the one table or view read
// whose values are stored by the target column's own rule, the stored
// literal for a literal), or "" where the value passes through bo_store.
// Passing a million values through bo_store that need nothing is most of
// such a copy's time.
std::vector<std::string> StoredAlready(const Tokens& t, std::size_t b, std::size_t e, Ctx& ctx,
                                       const std::vector<StoreRule>& rules) {
    std::vector<std::string> out(rules.size());
    // A plain SELECT only: set operators and TOP give up, which leaves every entry empty so every
    // value passes through bo_store.
    if (b >= e || !t[b].Is("select")) return out;
    if (std::min({FindWord(t, b, e, "union"), FindWord(t, b, e, "except"),
                  FindWord(t, b, e, "intersect")}) < e)
        return out;
    std::size_t list = b + 1;
    if (list < e && (t[list].Is("distinct") || t[list].Is("all"))) ++list;
    if (list < e && t[list].Is("top")) return out;
    const std::size_t from = FindWord(t, list, e, "from");
    if (from + 1 >= e || !t[from + 1].IsIdent()) return out;
    // one table or view, with or without an alias; no join, no second table
    std::size_t j = from + 1;
    std::vector<std::string> names{t[j++].text};
    while (j + 1 < e && t[j].kind == TK::Dot && t[j + 1].IsIdent())
        names.push_back(t[j + 1].text), j += 2;
    // One name, or a two-part name with dbo as the first part.
    if (names.size() > 2 || (names.size() == 2 && !IsDbo(t[from + 1]))) return out;
    const std::string table = names.back();
    std::string alias = table;
    if (j < e && t[j].Is("as")) ++j;
    if (j < e && t[j].IsIdent() && !IsWordIn(t[j], {"where", "group", "order", "having"}))
        alias = t[j++].text;
    // Anything after the table and alias other than these clauses, such as a JOIN or a comma,
    // gives up.
    if (j < e && !IsWordIn(t[j], {"where", "group", "order", "having"})) return out;
    const TableInfo* source = ctx.cat.FindTable(table);
    if (!source) return out;
    const Ranges parts = SplitCommas(t, list, from);
    // One select item per target column, or no shortcut at all.
    if (parts.size() != rules.size()) return out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto [pb, pe] = parts[k];
        const StoreRule& rule = rules[k];
        // A refusing rule always keeps its bo_store call, so NULL is refused when the statement
        // runs.
        if (rule.kind == StoreRule::Kind::None || rule.notNull) continue;
        StoreScalar lit, stored;
        std::string buf;
        if (LiteralScalar(t, pb, pe, lit)) {
            // A literal's stored form is computed now; if ToStored fails, the entry stays empty
            // and bo_store handles the value.
            if (ToStored(rule, lit, stored, buf, nullptr)) out[k] = LiteralText(stored);
            continue;
        }
        // the column's own name given after it (`c AS n`, `c n`) is not its value
        std::size_t ve = pe;
        // Strips a trailing column name: "x AS n" leaves x, and both "c n" and "a.c n" drop n.
        if (ve >= pb + 3 && t[ve - 2].Is("as") && t[ve - 1].IsIdent())
            ve -= 2;
        else if ((ve == pb + 2 || ve == pb + 4) && t[ve - 1].IsIdent() && t[ve - 2].IsIdent())
            ve -= 1;
        std::string column;
        if (ve == pb + 1 && t[pb].IsIdent())
            column = t[pb].text;
        else if (ve == pb + 3 && t[pb].IsIdent() && t[pb + 1].kind == TK::Dot &&
                 t[pb + 2].IsIdent() && EqualsNoCase(t[pb].text, alias))
            column = t[pb + 2].text;
        else
            continue;
        const ColumnInfo* ci = source->Find(column);
        // a computed column's values never passed through a rule
        if (!ci || ci->generated) continue;
        // a key that refuses NULL holds values of its type, none of them NULL
        StoreRule held = ColumnRule(ci);
        held.notNull = false;
        held.nullError.clear();
        // Equal rules mean the source already holds values in the target's stored form, so bo_ck
        // is copied as it is.
        if (held == rule) out[k] = "bo_c" + std::to_string(k);
    }
    return out;
}

}  // namespace

StoreRule ColumnRule(const ColumnInfo* ci) {
    // Missing, computed and identity columns have no rule.
    if (!ci || ci->generated || ci->identity) return {};
    // a schema has few declared types; each is read once
    thread_local std::unordered_map<std::string, StoreRule> known;
    auto it = known.find(ci->declType);
    if (it == known.end()) {
        // The per-thread cache is cleared once it holds more than 512 types, which bounds its
        // size.
        if (known.size() > 512) known.clear();
        it = known.emplace(ci->declType, StoreRuleOf(ci->declType)).first;
    }
    if (!ci->rowidKey) return it->second;
    // A rowid key works on a copy that refuses NULL with the column's own message, leaving the
    // cached rule untouched.
    StoreRule r = it->second;
    r.notNull = true;
    r.nullError = ci->nullError;
    return r;
}

static void CloseRefusal(StoreRule& rule, const char* verb) {
    // Completes the message, so a refused INSERT reads "<nullError> INSERT fails.".
    if (rule.notNull) rule.nullError += std::string(" ") + verb + " fails.";
}

Written WriteValue(const Tokens& t, std::size_t b, std::size_t e, Xl& x, const StoreRule& rule) {
    Written w;
    // A lone parameter stays ? and points at the caller's own rule object. Callers copy the rule
    // or only test that the pointer is set.
    if (e == b + 1 && t[b].kind == TK::Param) {
        w.text = "?";
        if (rule.kind != StoreRule::Kind::None) w.param = &rule;
        return w;
    }
    // NULL into a refusing column still goes through bo_store, so the refusal happens when the
    // statement runs, not during translation.
    if (rule.notNull && e == b + 1 && t[b].Is("null")) {
        // refused when the statement runs, as SQL Server refuses it
        w.text = StoreCall("NULL", rule);
        return w;
    }
    // Without a rule, or for NULL into a column that accepts it, the expression is translated as
    // it is.
    if (rule.kind == StoreRule::Kind::None || (e == b + 1 && t[b].Is("null"))) {
        w.text = x.Expr(b, e).text;
        return w;
    }
    StoreScalar lit, out;
    std::string buf;
    // A literal that converts is written already stored; a failed conversion falls through to a
    // bo_store call.
    if (LiteralScalar(t, b, e, lit) && ToStored(rule, lit, out, buf, nullptr)) {
        w.text = LiteralText(out);
        return w;
    }
    // known only when it runs, or refused: SQL Server refuses it when it runs
    w.text = StoreCall(x.Expr(b, e).text, rule);
    return w;
}

std::string StoreCall(const std::string& value, const StoreRule& rule) {
    if (rule.notNull)
        return "bo_store(" + value + ", " + QuoteText(rule.type) + ", " +
               QuoteText(rule.nullError) + ")";
    return "bo_store(" + value + ", " + QuoteText(rule.type) + ")";
}

Translation TranslateSelect(const Tokens& t, Ctx& ctx) {
    std::size_t from = FindWord(t, 0, t.size(), "from");
    std::size_t into = FindWord(t, 0, from, "into");
    // The smallest index of UNION, EXCEPT or INTERSECT; the statement is SELECT INTO only when
    // INTO comes before both FROM and that index.
    std::size_t union_ =
        std::min({FindWord(t, 0, t.size(), "union"), FindWord(t, 0, t.size(), "except"),
                  FindWord(t, 0, t.size(), "intersect")});
    if (into < from && into < union_) {
        std::size_t j = into + 1;
        std::string target = ObjectName(t, j, t.size());
        // The INTO target's tokens are removed and the rest is translated as a plain SELECT under
        // a context built from the catalog and the tables.
        Tokens rest(t.begin(), t.begin() + into);
        rest.insert(rest.end(), t.begin() + j, t.end());
        Ctx c2{ctx.cat, ctx.tables};
        Xl x(rest, c2);
        return translated::SelectInto{target, x.Select(0, rest.size()), ctx.cat.IsPrivate(target)};
    }
    Xl x(t, ctx);
    return Simple(x.Select(0, t.size()));
}

Translation TranslateInsert(const Tokens& t, Ctx& ctx) {
    std::size_t i = 1;
    if (i < t.size() && t[i].Is("or")) Unsupported("INSERT OR ...");
    if (i < t.size() && t[i].Is("top")) Unsupported("INSERT TOP");
    if (i < t.size() && t[i].Is("into")) ++i;
    std::string table = ObjectName(t, i, t.size());
    const TableInfo* ti = ctx.cat.FindTable(table);
    std::vector<std::string> cols;
    bool listed = false;
    // A parenthesis that opens a SELECT is the source, not a column list.
    if (i < t.size() && t[i].kind == TK::LParen && !(i + 1 < t.size() && t[i + 1].Is("select"))) {
        std::size_t close = MatchParen(t, i, t.size());
        for (auto [cb, ce] : SplitCommas(t, i + 1, close)) {
            std::size_t k = cb;
            std::string c = ObjectName(t, k, ce);
            // a qualified column (T.col) names the column
            while (k + 1 < ce && t[k].kind == TK::Dot) k += 2, c = t[k - 1].text;
            if (k != ce) Syntax(t, k);
            cols.push_back(c);
        }
        listed = true;
        i = close + 1;
    }
    bool skipped = false;
    // Without a list, the table's columns are used in order, minus computed and identity columns.
    // If any were skipped the list is written out, so (Id identity, Name) gives INSERT INTO T
    // (Name).
    if (!listed && ti && !ti->isView) {
        for (auto& c : ti->columns) {
            if (c.generated || c.identity) {
                skipped = true;
                continue;
            }
            cols.push_back(c.name);
        }
    }
    std::string out = "INSERT INTO " + QName(table);
    if (listed || skipped) {
        out += " (";
        for (std::size_t k = 0; k < cols.size(); ++k) out += (k ? ", " : "") + QName(cols[k]);
        out += ")";
    }
    Xl x(t, ctx);
    // each value in its column's stored form
    std::vector<StoreRule> rules(cols.size());
    bool anyRule = false;
    // Rules come only from a real table; a view or an unknown table writes values as they are.
    if (ti && !ti->isView)
        for (std::size_t k = 0; k < cols.size(); ++k) {
            rules[k] = ColumnRule(ti->Find(cols[k]));
            CloseRefusal(rules[k], "INSERT");
            anyRule |= rules[k].kind != StoreRule::Kind::None;
        }
    // A key that is SQLite's rowid would be numbered when left out; SQL
    // Server refuses the row.
    const bool defaults = !listed && i < t.size() && t[i].Is("default");
    // A rowid key that the column list omits, or any rowid key under DEFAULT VALUES, fails here
    // during translation.
    if (ti && !ti->isView && (listed || defaults))
        for (auto& c : ti->columns) {
            if (!c.rowidKey) continue;
            bool named = false;
            if (!defaults)
                for (auto& n : cols) named |= EqualsNoCase(n, c.name);
            if (!named) throw DbError(c.nullError + " INSERT fails.");
        }
    if (i < t.size() && t[i].Is("values")) {
        out += " VALUES ";
        std::size_t j = i + 1;
        bool firstRow = true;
        // params[n] is the rule of the n-th ? in `out`. A ? with no rule leaves a default
        // StoreRule gap, or no entry when it comes last. VALUES (?, ?+1, ?) with rules on columns
        // 0 and 2 yields [r0, none, r2].
        std::vector<StoreRule> params;
        std::size_t nparams = 0;
        static const StoreRule kNone;
        while (j < t.size()) {
            if (t[j].kind != TK::LParen) Syntax(t, j);
            std::size_t close = MatchParen(t, j, t.size());
            auto parts = SplitCommas(t, j + 1, close);
            std::string row = "(";
            for (std::size_t k = 0; k < parts.size(); ++k) {
                auto [ab, ae] = parts[k];
                // A value past the last column gets no rule.
                Written v = WriteValue(t, ab, ae, x, k < rules.size() ? rules[k] : kNone);
                if (v.param) {
                    params.resize(nparams + 1);
                    params[nparams] = *v.param;
                }
                nparams += CountParams(v.text);
                row += (k ? ", " : "") + v.text;
            }
            out += (firstRow ? "" : ", ") + row + ")";
            firstRow = false;
            j = close + 1;
            // Rows are separated by commas; any other token after a row is refused.
            if (j < t.size() && t[j].kind == TK::Comma)
                ++j;
            else if (j < t.size())
                Syntax(t, j);
        }
        translated::Sql tr{{std::move(out)}, false};
        // One parameter-rule list for the single statement.
        if (!params.empty()) tr.params.push_back(std::move(params));
        return tr;
    }
    if (i + 1 < t.size() && t[i].Is("default") && t[i + 1].Is("values"))
        return Simple(out + " DEFAULT VALUES");
    if (i < t.size() && (t[i].Is("select") || t[i].kind == TK::LParen)) {
        std::string select = x.Select(i, t.size());
        // Without any rule the SELECT is appended as it is.
        if (!anyRule) return Simple(out + " " + select);
        // The selected rows pass through bo_store on their way in.
        if (!select.empty() && select[0] == '(') select = "SELECT * FROM " + select;
        const std::vector<std::string> stored = StoredAlready(t, i, t.size(), ctx, rules);
        std::string names, values;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            std::string c = "bo_c" + std::to_string(k);
            names += (k ? ", " : "") + c;
            values += (k ? ", " : "") + (rules[k].kind == StoreRule::Kind::None ? c
                                         : !stored[k].empty()                   ? stored[k]
                                                              : StoreCall(c, rules[k]));
        }
        // For two columns this gives WITH bo_src(bo_c0, bo_c1) AS (<select>) INSERT INTO T (...)
        // SELECT bo_store(bo_c0, ...), bo_c1 FROM bo_src, where each entry is a stored literal, a
        // passed column, or a bo_store call.
        return Simple("WITH bo_src(" + names + ") AS (" + select + ") " + out + " SELECT " +
                      values + " FROM bo_src");
    }
    if (i < t.size() && IsWordIn(t[i], {"exec", "execute"})) Unsupported("INSERT ... EXEC");
    // Any other source is refused.
    Syntax(t, i);
}

namespace {

struct Assign {
    std::string column;
    Typed value;
    StoreRule rule;
    // The value is a lone parameter whose rule is `rule`.
    bool param = false;  // the value is a parameter stored with `rule`
};

// Reads "col = value" items. A qualified name keeps only its last part, and each value is written
// by that column's rule, refusing NULL with an UPDATE message.
std::vector<Assign> ReadAssignments(const Tokens& t, std::size_t b, std::size_t e, Xl& x,
                                    const TableInfo* target) {
    std::vector<Assign> out;
    for (auto [ab, ae] : SplitCommas(t, b, e)) {
        std::size_t k = ab;
        std::vector<std::string> parts;
        if (k >= ae || !t[k].IsIdent()) Syntax(t, k);
        parts.push_back(t[k++].text);
        while (k + 1 < ae && t[k].kind == TK::Dot && t[k + 1].IsIdent()) {
            parts.push_back(t[k + 1].text);
            k += 2;
        }
        if (k >= ae || !t[k].IsOp("=")) {
            // An operator other than = is refused as a compound assignment, for example "+=".
            if (k < ae && t[k].kind == TK::Op)
                Unsupported("compound assignment " + t[k].text + "=");
            Syntax(t, k);
        }
        Assign a;
        a.column = parts.back();
        a.rule = target && !target->isView ? ColumnRule(target->Find(a.column)) : StoreRule{};
        CloseRefusal(a.rule, "UPDATE");
        Written w = WriteValue(t, k + 1, ae, x, a.rule);
        a.value.text = std::move(w.text);
        a.param = w.param != nullptr;
        out.push_back(std::move(a));
    }
    return out;
}

// The rules of the parameters of `sql` so far (counted in `n`) after the
// assignment values written into it.
void NoteParams(const Assign& a, std::vector<StoreRule>& params, std::size_t& n) {
    if (a.param) {
        params.resize(n + 1);
        params[n] = a.rule;
    }
    n += CountParams(a.value.text);
}

Translation WithParams(std::string sql, std::vector<StoreRule> params) {
    translated::Sql tr{{std::move(sql)}, false};
    if (!params.empty()) tr.params.push_back(std::move(params));
    return tr;
}

}  // namespace

// Three forms: no FROM; a FROM that does not name the target, which uses SQLite's UPDATE ... FROM;
// and a FROM that names the target by alias or by name, which is rewritten through the rowid.
Translation TranslateUpdate(const Tokens& t, Ctx& ctx) {
    std::size_t i = 1;
    if (i < t.size() && t[i].Is("top")) Unsupported("UPDATE TOP");
    std::string target = ObjectName(t, i, t.size());
    if (i >= t.size() || !t[i].Is("set")) Syntax(t, i);
    std::size_t setB = i + 1;
    std::size_t from = FindWord(t, setB, t.size(), "from");
    std::size_t where = FindWord(t, setB, t.size(), "where");
    // The SET list ends at whichever comes first, FROM or WHERE.
    std::size_t setE = std::min(from, where);
    if (FindWord(t, setB, t.size(), "option") < t.size()) Unsupported("OPTION (...)");
    Xl x(t, ctx);
    if (from == t.size()) {
        const TableInfo* ti = ctx.cat.FindTable(target);
        auto as = ReadAssignments(t, setB, setE, x, ti);
        std::string out = "UPDATE " + QName(target) + " SET ";
        std::vector<StoreRule> params;
        std::size_t n = 0;
        for (std::size_t k = 0; k < as.size(); ++k) {
            out += (k ? ", " : "") + QName(as[k].column) + " = " + as[k].value.text;
            NoteParams(as[k], params, n);
        }
        if (where < t.size()) out += " WHERE " + x.Expr(where + 1, t.size()).text;
        return WithParams(std::move(out), std::move(params));
    }
    std::size_t whereAfter = FindWord(t, from, t.size(), "where");
    auto refs = FromRefs(t, from + 1, whereAfter);
    const TableRef* ref = FindTarget(refs, target);
    std::string fromText = x.Expr(from + 1, whereAfter).text;
    std::string whereText = whereAfter < t.size() ? x.Expr(whereAfter + 1, t.size()).text : "";
    if (!ref) {
        // UPDATE T SET ... FROM Other WHERE ...: SQLite's own form
        const TableInfo* ti = ctx.cat.FindTable(target);
        auto as = ReadAssignments(t, setB, setE, x, ti);
        std::string out = "UPDATE " + QName(target) + " SET ";
        std::vector<StoreRule> params;
        std::size_t n = 0;
        for (std::size_t k = 0; k < as.size(); ++k) {
            out += (k ? ", " : "") + QName(as[k].column) + " = " + as[k].value.text;
            NoteParams(as[k], params, n);
        }
        out += " FROM " + fromText;
        if (!whereText.empty()) out += " WHERE " + whereText;
        return WithParams(std::move(out), std::move(params));
    }
    if (ref->table.empty()) Unsupported("UPDATE of a derived table");
    // Rules come from the referenced table, because the target may be only an alias.
    const TableInfo* ti = ctx.cat.FindTable(ref->table);
    auto as = ReadAssignments(t, setB, setE, x, ti);
    std::string refName = QName(ref->alias.empty() ? ref->table : ref->alias);
    // The joined rows are computed first, keyed by the target's rowid; each
    // target row takes the values of its row in the join.
    std::string sub = "SELECT " + refName + ".rowid AS bo_rowid";
    std::vector<StoreRule> params;
    std::size_t n = 0;
    // The values are written in the subquery ahead of FROM and WHERE, so their ? positions match
    // the order NoteParams counts; the outer SET holds no ?. UPDATE a SET x = b.y FROM T a JOIN U
    // b ... sets x to bo_x.bo_v0 for each row whose rowid matches.
    for (std::size_t k = 0; k < as.size(); ++k) {
        sub += ", " + as[k].value.text + " AS bo_v" + std::to_string(k);
        NoteParams(as[k], params, n);
    }
    sub += " FROM " + fromText;
    if (!whereText.empty()) sub += " WHERE " + whereText;
    std::string out = "UPDATE " + QName(ref->table) + " SET ";
    for (std::size_t k = 0; k < as.size(); ++k)
        out += (k ? ", " : "") + QName(as[k].column) + " = bo_x.bo_v" + std::to_string(k);
    out += " FROM (" + sub + ") AS bo_x WHERE " + QName(ref->table) + ".rowid = bo_x.bo_rowid";
    return WithParams(std::move(out), std::move(params));
}

Translation TranslateDelete(const Tokens& t, Ctx& ctx) {
    std::size_t i = 1;
    if (i < t.size() && t[i].Is("top")) Unsupported("DELETE TOP");
    if (i < t.size() && t[i].Is("from")) ++i;
    std::string target = ObjectName(t, i, t.size());
    Xl x(t, ctx);
    // A second FROM after the table starts a join.
    std::size_t from = (i < t.size() && t[i].Is("from")) ? i : t.size();
    if (from == t.size()) {
        // Without a join only WHERE may follow the table, so an alias is refused.
        if (i < t.size() && !t[i].Is("where")) {
            // DELETE FROM T alias WHERE ...
            Syntax(t, i);
        }
        std::string out = "DELETE FROM " + QName(target);
        if (i < t.size()) out += " WHERE " + x.Expr(i + 1, t.size()).text;
        return Simple(out);
    }
    std::size_t where = FindWord(t, from, t.size(), "where");
    auto refs = FromRefs(t, from + 1, where);
    const TableRef* ref = FindTarget(refs, target);
    std::string fromText = x.Expr(from + 1, where).text;
    std::string whereText = where < t.size() ? x.Expr(where + 1, t.size()).text : "";
    // When the FROM list does not name the target, target rows are deleted whenever the FROM and
    // WHERE yield any row.
    if (!ref) {
        std::string out =
            "DELETE FROM " + QName(target) + " WHERE EXISTS (SELECT 1 FROM " + fromText;
        if (!whereText.empty()) out += " WHERE " + whereText;
        return Simple(out + ")");
    }
    if (ref->table.empty()) Unsupported("DELETE from a derived table");
    std::string refName = QName(ref->alias.empty() ? ref->table : ref->alias);
    // Deletes the target rows whose rowid appears in the joined rows, reached through the alias if
    // there is one.
    std::string out = "DELETE FROM " + QName(ref->table) + " WHERE rowid IN (SELECT " + refName +
                      ".rowid FROM " + fromText;
    if (!whereText.empty()) out += " WHERE " + whereText;
    return Simple(out + ")");
}

Translation TranslateTruncate(const Tokens& t, Ctx& ctx) {
    if (!(t.size() >= 3 && t[1].Is("table"))) Unsupported("the statement " + Upper(t[0].text));
    std::size_t i = 2;
    std::string table = ObjectName(t, i, t.size());
    if (i != t.size()) Syntax(t, i);
    translated::Sql tr{{"DELETE FROM " + QName(table)}, false};
    const TableInfo* ti = ctx.cat.FindTable(table);
    // Removing the table's sqlite_sequence row makes AUTOINCREMENT numbering start over.
    if (ti)
        for (auto& c : ti->columns)
            if (c.identity)
                tr.sql.push_back("DELETE FROM sqlite_sequence WHERE name = " + QuoteText(ti->name));
    return tr;
}

}  // namespace sql::dialect

namespace sql {

using namespace dialect;

// Reads a number token's digits, applying the caller's sign. Unlike LiteralScalar, a whole number
// too large for int64 is refused rather than read as real, so -9223372036854775808 is refused
// because its digits alone overflow.
bool ReadNumber(std::string_view n, bool negative, Value& out) {
    if (n.empty()) return false;
    bool whole = true;
    for (const char c : n) {
        if (c >= '0' && c <= '9') continue;
        // a point and an exponent, as the tokenizer reads a number (no sign
        // of its own: a minus before it is the caller's)
        if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') return false;
        whole = false;
    }
    const char* const end = n.data() + n.size();
    if (whole) {
        std::int64_t x = 0;
        const auto r = std::from_chars(n.data(), end, x);
        if (r.ec != std::errc() || r.ptr != end) return false;  // too large
        out = Value(negative ? -x : x);
        return true;
    }
    // A sign can appear only inside an exponent, as in 1.5e+3, which gives 1500.0.
    if (n[0] == '+' || n[0] == '-') return false;
    double d = 0;
    const auto r = std::from_chars(n.data(), end, d);
    if (r.ec != std::errc() || r.ptr != end) return false;
    out = Value(negative ? -d : d);
    return true;
}

// Matches only INSERT [INTO] T (cols) VALUES (...), ... where each value is a string, NULL or a
// number with an optional sign. On a match, shape gets a ? for each value, and values and intoText
// get one entry per value, in row order.
bool LiteralInsertShape(const Tokens& t, Catalog& catalog, std::string& shape,
                        std::vector<Value>& values, std::vector<bool>& intoText) {
    std::size_t i = 1;
    if (t.empty() || !t[0].Is("insert")) return false;
    if (i < t.size() && t[i].Is("into")) ++i;
    std::string table;
    try {
        table = ObjectName(t, i, t.size());
    } catch (const DbError&) {
        return false;
    }
    const TableInfo* ti = catalog.FindTable(table);
    if (!ti || ti->isView || i >= t.size() || t[i].kind != TK::LParen) return false;
    std::size_t close = i + 1;
    std::vector<std::string> cols;
    std::vector<bool> textCols;
    // Columns must be plain names that are not repeated, not computed and not identity, each with
    // a rule or a text type.
    for (; close < t.size() && t[close].kind != TK::RParen; ++close) {
        if (t[close].kind == TK::Comma) continue;
        if (!t[close].IsIdent() || close + 1 >= t.size() ||
            !(t[close + 1].kind == TK::Comma || t[close + 1].kind == TK::RParen))
            return false;
        const ColumnInfo* c = ti->Find(t[close].text);
        if (!c || c->generated || c->identity) return false;
        // a literal meeting a column without a rule is translated by its
        // own kind; only text columns take it exactly as a bound text
        if (ColumnRule(c).kind == StoreRule::Kind::None && c->type != ColumnType::Text)
            return false;
        for (auto& n : cols)
            if (EqualsNoCase(n, c->name)) return false;
        cols.push_back(c->name);
        textCols.push_back(c->type == ColumnType::Text);
    }
    // At least VALUES and one more token must follow the list.
    if (cols.empty() || close + 2 >= t.size() || !t[close + 1].Is("values")) return false;
    shape = "INSERT INTO " + QName(ti->name) + " (";
    for (std::size_t k = 0; k < cols.size(); ++k) shape += (k ? ", " : "") + QName(cols[k]);
    shape += ") VALUES ";
    values.clear();
    intoText.clear();
    std::size_t j = close + 2;
    // The loop succeeds only when the tokens end right after a row's ')'; a stray token returns
    // false.
    for (bool first = true; j < t.size(); first = false) {
        if (!first) {
            if (t[j].kind != TK::Comma) return false;
            ++j;
        }
        if (j >= t.size() || t[j].kind != TK::LParen) return false;
        ++j;
        shape += first ? "(" : ", (";
        for (std::size_t k = 0; k < cols.size(); ++k) {
            if (k) {
                if (j >= t.size() || t[j].kind != TK::Comma) return false;
                ++j;
            }
            if (j >= t.size()) return false;
            bool negative = false;
            if (t[j].IsOp("-") || t[j].IsOp("+")) {
                negative = t[j].IsOp("-");
                ++j;
                if (j >= t.size() || t[j].kind != TK::Number) return false;
            }
            const Token& v = t[j];
            if (v.kind == TK::String) {
                values.emplace_back(std::string_view(v.text));
            } else if (v.kind == TK::Word && v.Is("null") && !negative) {
                values.emplace_back();
            } else if (v.kind == TK::Number) {
                Value x;
                if (!ReadNumber(v.text, negative, x)) return false;
                // A real number bound into a text column is not lifted.
                if (textCols[k] && x.kind() == Value::Kind::Real) return false;
                values.push_back(std::move(x));
            } else {
                return false;
            }
            intoText.push_back(textCols[k]);
            ++j;
            shape += k ? ", ?" : "?";
        }
        if (j >= t.size() || t[j].kind != TK::RParen) return false;
        ++j;
        shape += ")";
    }
    return true;
}

}  // namespace sql

namespace sql {

using namespace dialect;

namespace {

// A number literal at j, with a sign when `signed` ("-5"): its value as the
// translator reads it (whole digits a whole number unless too large, else a
// real); moves j past it. False for anything else (0x.., a word, a string).
bool NumberAt(const Tokens& t, std::size_t& j, bool allowSign, Value& out) {
    bool negative = false;
    if (allowSign && j < t.size() && (t[j].IsOp("-") || t[j].IsOp("+"))) {
        negative = t[j].IsOp("-");
        ++j;
    }
    if (j >= t.size() || t[j].kind != TK::Number) return false;
    if (!ReadNumber(t[j].text, negative, out)) return false;
    ++j;
    return true;
}

// A column of the table at j (a plain or bracketed name); moves j past it.
const ColumnInfo* ColumnAt(const Tokens& t, std::size_t& j, const TableInfo& ti) {
    // A qualified name (T.c) is refused.
    if (j >= t.size() || !t[j].IsIdent() || (j + 1 < t.size() && t[j + 1].kind == TK::Dot))
        return nullptr;
    const ColumnInfo* c = ti.Find(t[j].text);
    if (c) ++j;
    return c;
}

bool IsNumericColumn(const ColumnInfo* c) {
    return c && !c->generated && IsNumeric(c->type);
}

// WHERE numcol <op> number [AND numcol <op> number]... from j to the end.
bool NumberConditions(const Tokens& t, std::size_t j, const TableInfo& ti, std::string& shape,
                      std::vector<Value>& values) {
    // No WHERE at all is a match. "WHERE a > 5 AND b = -2" gives " WHERE a > ? AND b = ?" with
    // values 5 and -2; OR and parentheses are refused.
    if (j == t.size()) return true;
    if (!t[j].Is("where")) return false;
    shape += " WHERE ";
    ++j;
    for (bool first = true; j < t.size(); first = false) {
        if (!first) {
            if (!t[j].Is("and")) return false;
            shape += " AND ";
            ++j;
        }
        const ColumnInfo* c = ColumnAt(t, j, ti);
        // a number column meets a bound number as it meets the literal; a
        // text or date column would not (the literal converts it)
        if (!IsNumericColumn(c) || j >= t.size() || t[j].kind != TK::Op) return false;
        const std::string& op = t[j].text;
        if (op != "=" && op != "<>" && op != "!=" && op != "<" && op != ">" && op != "<=" &&
            op != ">=")
            return false;
        ++j;
        Value v;
        if (!NumberAt(t, j, true, v)) return false;
        values.push_back(std::move(v));
        shape += QName(c->name) + " " + op + " ?";
    }
    return true;
}

}  // namespace

// Matches DELETE [FROM] T WHERE <number conditions>, or UPDATE T SET col = number or col = numcol
// +|-|* number, followed by optional number conditions. For example, UPDATE T SET a = 1, b = c + 2
// WHERE d = 3 gives UPDATE T SET a = ?, b = c + ? WHERE d = ? and the values 1, 2, 3.
bool LiteralChangeShape(const Tokens& t, Catalog& catalog, std::string& shape,
                        std::vector<Value>& values, std::vector<bool>& intoText) {
    if (t.empty()) return false;
    const bool update = t[0].Is("update");
    if (!update && !t[0].Is("delete")) return false;
    std::size_t i = 1;
    if (!update && i < t.size() && t[i].Is("from")) ++i;
    std::string table;
    try {
        table = ObjectName(t, i, t.size());
    } catch (const DbError&) {
        return false;
    }
    const TableInfo* ti = catalog.FindTable(table);
    if (!ti || ti->isView) return false;
    values.clear();
    intoText.clear();
    // the conditions' numbers meet number columns
    auto conditions = [&] {
        const bool ok = NumberConditions(t, i, *ti, shape, values);
        // The condition values are numbers bound into number columns, so their intoText entries
        // are false.
        intoText.resize(values.size(), false);
        return ok;
    };
    if (!update) {
        shape = "DELETE FROM " + QName(ti->name);
        // A DELETE must have a condition; a bare DELETE is not matched.
        return i < t.size() && conditions();
    }
    if (i >= t.size() || !t[i].Is("set")) return false;
    shape = "UPDATE " + QName(ti->name) + " SET ";
    ++i;
    for (bool first = true; i < t.size() && !t[i].Is("where"); first = false) {
        if (!first) {
            if (t[i].kind != TK::Comma) return false;
            shape += ", ";
            ++i;
        }
        const ColumnInfo* c = ColumnAt(t, i, *ti);
        if (!c || c->generated || c->identity || i >= t.size() || !t[i].IsOp("=")) return false;
        ++i;
        shape += QName(c->name) + " = ";
        Value v;
        const std::size_t at = i;
        if (NumberAt(t, i, true, v)) {
            // col = number: a bound value takes the column's stored form as
            // the literal does; a text column takes it as SQLite converts
            // the literal
            if (ColumnRule(c).kind == StoreRule::Kind::None && c->type != ColumnType::Text)
                return false;
            intoText.push_back(c->type == ColumnType::Text);
            if (intoText.back() && v.kind() == Value::Kind::Real) return false;
            shape += "?";
        } else {
            // col = numcol + number, numcol - number, numcol * number: the
            // sum of two numbers, whatever the number's value
            i = at;
            const ColumnInfo* from = ColumnAt(t, i, *ti);
            if (!IsNumericColumn(from) || i >= t.size() ||
                !(t[i].IsOp("+") || t[i].IsOp("-") || t[i].IsOp("*")))
                return false;
            const std::string op = t[i].text;
            ++i;
            // No sign is allowed after the operator, so c - -1 is refused.
            if (!NumberAt(t, i, false, v)) return false;
            intoText.push_back(false);
            shape += QName(from->name) + " " + op + " ?";
        }
        values.push_back(std::move(v));
        if (i < t.size() && !t[i].Is("where") && t[i].kind != TK::Comma) return false;
    }
    // At least one assignment is required.
    return !values.empty() && conditions();
}

}  // namespace sql
