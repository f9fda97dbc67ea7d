/*
 * Shared helpers for the dialect translator: error throwing, keyword tests, and scans over token
 * ranges that skip whatever lies inside parentheses. Ranges are half-open [b, e) index pairs into
 * one Tokens vector. FindWord returns e when it finds nothing, while MatchParen, ObjectName and
 * ColumnList throw DbError instead. ObjectName, NamePart and ColumnList turn name tokens into
 * SQLite text, bracketing any word missing from the SQL Server reserved list.
 */
#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

[[noreturn]] void Unsupported(const std::string& what) {
    throw DbError("Unsupported SQL Server construct: " + what + ".");
}

// Quotes the token's stored text, so a string token appears without its own quotes; an index past
// the end reports the end of the statement.
[[noreturn]] void Syntax(const Tokens& t, std::size_t at) {
    if (at >= t.size()) throw DbError("Incorrect syntax near the end of the statement.");
    throw DbError("Incorrect syntax near '" + t[at].text + "'.");
}

// Only Word tokens can match, so bracketed or quoted names never count as keywords.
bool IsWordIn(const Token& t, std::initializer_list<const char*> words) {
    if (t.kind != TK::Word) return false;
    for (const char* w : words)
        if (EqualsNoCase(t.text, w)) return true;
    return false;
}

// open should index a (; returns the index of the matching ). For ( a ( b ) ) with open 0 the
// result is 5. An unclosed paren throws.
std::size_t MatchParen(const Tokens& t, std::size_t open, std::size_t end) {
    int depth = 0;
    for (std::size_t i = open; i < end; ++i) {
        if (t[i].kind == TK::LParen)
            ++depth;
        else if (t[i].kind == TK::RParen && --depth == 0)
            return i;
    }
    throw DbError("Incorrect syntax: a '(' is not closed.");
}

// Splits [b, e) at commas outside parentheses: a , f ( b , c ) gives two ranges. An empty range
// gives no parts; a trailing comma gives an empty last part.
Ranges SplitCommas(const Tokens& t, std::size_t b, std::size_t e) {
    Ranges parts;
    int depth = 0;
    std::size_t start = b;
    for (std::size_t i = b; i < e; ++i) {
        if (t[i].kind == TK::LParen)
            ++depth;
        else if (t[i].kind == TK::RParen)
            --depth;
        else if (t[i].kind == TK::Comma && depth == 0) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (b < e) parts.emplace_back(start, e);
    return parts;
}

// Returns the index of the first top-level occurrence of the keyword kw, or e.
std::size_t FindWord(const Tokens& t, std::size_t b, std::size_t e, const char* kw) {
    int depth = 0;
    for (std::size_t i = b; i < e; ++i) {
        if (t[i].kind == TK::LParen)
            ++depth;
        else if (t[i].kind == TK::RParen)
            --depth;
        else if (depth == 0 && t[i].Is(kw))
            return i;
    }
    return e;
}

bool IsDbo(const Token& t) {
    return t.IsIdent() && EqualsNoCase(t.text, "dbo");
}

// A dotted object name at i ("dbo.T", "[dbo].[T]", "T"); returns the object's
// own name and moves i past it. Cross-database names are refused.
std::string ObjectName(const Tokens& t, std::size_t& i, std::size_t e) {
    // The first part must be a Word or a Name.
    if (i >= e || !t[i].IsIdent()) Syntax(t, i);
    std::vector<std::string> parts{t[i].text};
    ++i;
    // Each dot followed by an identifier adds one part; a dot followed by anything else stays
    // unconsumed at i.
    while (i + 1 < e && t[i].kind == TK::Dot) {
        // A doubled dot, as in db..T, is refused.
        if (t[i + 1].kind == TK::Dot) Unsupported("the name " + parts[0] + "..");
        if (!t[i + 1].IsIdent()) break;
        parts.push_back(t[i + 1].text);
        i += 2;
    }
    // T and dbo.T both give T. Two catalog views map to single names. Any other multi-part name,
    // such as db.dbo.T, is refused.
    if (parts.size() == 1) return parts[0];
    if (parts.size() == 2 && EqualsNoCase(parts[0], "dbo")) return parts[1];
    if (parts.size() == 2 && EqualsNoCase(parts[0], "INFORMATION_SCHEMA") &&
        EqualsNoCase(parts[1], "TABLES"))
        return "INFORMATION_SCHEMA_TABLES";
    if (parts.size() == 2 && EqualsNoCase(parts[0], "sys") && EqualsNoCase(parts[1], "indexes"))
        return "sys_indexes";
    std::string all;
    for (auto& p : parts) all += (all.empty() ? "" : ".") + p;
    Unsupported("the object name " + all);
}

namespace {

// SQL Server's reserved words, and the few unreserved words of its syntax
// that reach the expression walker. Any other word is a name and is
// bracketed, so that a name SQLite reserves ("Nothing", "Action", "Plan"...)
// still reads as a name.
bool IsReservedWord(const std::string& lower) {
    // Entries are lower case, so callers must pass a lowered word.
    static const std::unordered_set<std::string> s{
        "add", "all", "alter", "and", "any", "as", "asc", "authorization", "backup", "begin",
        "between", "break", "browse", "bulk", "by", "cascade", "case", "check", "checkpoint",
        "close", "clustered", "coalesce", "collate", "column", "commit", "compute", "constraint",
        "contains", "continue", "convert", "create", "cross", "current", "current_date",
        "current_time", "current_timestamp", "current_user", "cursor", "database", "dbcc",
        "deallocate", "declare", "default", "delete", "deny", "desc", "disk", "distinct",
        "distributed", "double", "drop", "dump", "else", "end", "errlvl", "escape", "except",
        "exec", "execute", "exists", "exit", "external", "fetch", "file", "fillfactor", "for",
        "foreign", "freetext", "from", "full", "function", "goto", "grant", "group", "having",
        "holdlock", "identity", "identity_insert", "identitycol", "if", "in", "index", "inner",
        "insert", "intersect", "into", "is", "join", "key", "kill", "left", "like", "lineno",
        "load", "merge", "national", "nocheck", "nonclustered", "not", "null", "nullif", "of",
        "off", "offsets", "on", "open", "option", "or", "order", "outer", "over", "percent",
        "pivot", "plan", "precision", "primary", "print", "proc", "procedure", "public",
        "raiserror", "read", "readtext", "reconfigure", "references", "replication", "restore",
        "restrict", "return", "revert", "revoke", "right", "rollback", "rowcount", "rowguidcol",
        "rule", "save", "schema", "select", "session_user", "set", "setuser", "shutdown", "some",
        "statistics", "system_user", "table", "tablesample", "textsize", "then", "to", "top",
        "tran", "transaction", "trigger", "truncate", "try_convert", "union", "unique", "unpivot",
        "update", "updatetext", "use", "user", "values", "varying", "view", "waitfor", "when",
        "where", "while", "with", "within", "writetext",
        // unreserved words of the syntax
        "partition", "rows", "range", "unbounded", "preceding", "following", "ties", "offset",
        "next", "only", "first", "last", "nulls", "recursive"};
    return s.count(lower) > 0;
}

}  // namespace

std::string NamePart(const Token& t) {
    // A Word missing from the list is bracketed, e.g. Action becomes [Action], while from stays
    // from; other tokens go through RenderToken.
    if (t.kind == TK::Word && !IsReservedWord(Lower(t.text))) return QuoteIdent(t.text);
    return RenderToken(t);
}

// Reads ( c1 [ASC|DESC], ... ) at i and emits each column through QName, with its order word in
// upper case. Leaves i just past the ). An empty () yields ().
std::string ColumnList(const Tokens& t, std::size_t& i, std::size_t e) {
    if (i >= e || t[i].kind != TK::LParen) Syntax(t, i);
    std::size_t close = MatchParen(t, i, e);
    std::string r = "(";
    bool first = true;
    for (auto [b, ce] : SplitCommas(t, i + 1, close)) {
        // Each part must begin with a name; an empty part, as in (a,,b), is a syntax error.
        if (b >= ce || !t[b].IsIdent()) Syntax(t, b);
        r += (first ? "" : ", ") + QName(t[b].text);
        if (b + 1 < ce && IsWordIn(t[b + 1], {"asc", "desc"})) r += " " + Upper(t[b + 1].text);
        first = false;
    }
    i = close + 1;
    return r + ")";
}

}  // namespace sql::dialect
