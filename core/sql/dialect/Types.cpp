/*
 * Maps SQL Server type names to SQLite declared types and a column kind, and inspects declared
 * types already stored in the catalog. ReadType reads a type's name and one-token arguments from
 * the token stream, can record the lower-case server spelling, then hands off to MapServerType.
 * MapDeclType re-tokenizes a stored declaration and feeds it through the same mapping.
 * ClassifyDeclType, DeclScale and DeclIsWholeNumber read declared-type text by substring or
 * prefix, so they must agree with the text MapServerType produces.
 */
#include <cctype>
#include <cstdlib>

#include "core/sql/DbError.h"
#include "core/sql/dialect/Translator.h"

namespace sql::dialect {

// SQL Server converts a text meeting a number to the number's type, and
// stops on a text that is no number ('007' = 7; 'abc' = 7 is an error).
std::string TextAsNumber(const std::string& text, bool whole) {
    // The conversion happens when the SQL runs, not here: text "[c]" with whole true becomes
    // "bo_convert('int', [c])".
    return std::string("bo_convert('") + (whole ? "int" : "float") + "', " + text + ")";
}

// args is taken by value because numeric/decimal without arguments fills in defaults below.
MappedType MapServerType(std::string base, std::vector<std::string> args) {
    std::string b = Lower(base);
    // Renders the kept arguments as "(a,b)", or "" when none remain; with dropMax a "max" argument
    // is removed, so varchar(max) maps to plain "varchar".
    auto argText = [&](bool dropMax) {
        std::vector<std::string> keep;
        for (auto& a : args)
            if (!(dropMax && EqualsNoCase(a, "max"))) keep.push_back(a);
        if (keep.empty()) return std::string();
        std::string r = "(";
        for (std::size_t i = 0; i < keep.size(); ++i) r += (i ? "," : "") + keep[i];
        return r + ")";
    };
    static const std::unordered_set<std::string> text{"char", "varchar", "nchar",  "nvarchar",
                                                      "text", "ntext",   "sysname"};
    static const std::unordered_set<std::string> dates{"datetime", "smalldatetime", "date",
                                                       "datetime2"};
    static const std::unordered_set<std::string> exact{"numeric", "decimal"};
    static const std::unordered_set<std::string> money{"money", "smallmoney"};
    static const std::unordered_set<std::string> whole{"int", "bigint", "smallint", "tinyint",
                                                       "integer"};
    // The lower-case name keeps its length and gets the text collation: NVarChar(50) becomes
    // "nvarchar(50) COLLATE SQL_Latin1_General_CP1_CI_AS".
    if (text.count(b)) return {b + argText(true) + " COLLATE " + kTextCollation, ColumnType::Text};
    // Date arguments are dropped: datetime2(7) becomes "datetime2 TEXT COLLATE BO_DATE".
    // ClassifyDeclType tests DATE before TEXT for this reason.
    if (dates.count(b)) return {b + " TEXT COLLATE " + kDateCollation, ColumnType::Date};
    if (exact.count(b)) {
        // The defaults make "decimal" become "decimal REAL(18,0)", from which DeclScale later
        // reads scale 0.
        if (args.empty()) args = {"18", "0"};
        return {b + " REAL" + argText(false), ColumnType::Number};
    }
    // Money types keep no arguments; DeclScale supplies their scale of 4.
    if (money.count(b)) return {b + " REAL", ColumnType::Number};
    if (b == "float" || b == "real" || b == "double")
        return {b + argText(false), ColumnType::Number};
    if (whole.count(b)) return {b, ColumnType::Integer};
    if (b == "bit") return {"bit", ColumnType::Integer};
    if (b == "varbinary" || b == "binary") return {b + argText(true), ColumnType::Unknown};
    // An unknown name keeps its original case and its arguments, except max.
    return {base + argText(true), ColumnType::Unknown};
}

// Every argument must be a single token; "(10 + 2)" is a syntax error. "double precision" is read
// as the base "double".
MappedType ReadType(const Tokens& t, std::size_t& i, std::size_t e, std::string* serverText) {
    if (i >= e || !t[i].IsIdent()) Syntax(t, i);
    std::string base = t[i].text;
    ++i;
    // two-word names
    if (EqualsNoCase(base, "double") && i < e && t[i].Is("precision")) ++i;
    std::vector<std::string> args;
    if (i < e && t[i].kind == TK::LParen) {
        std::size_t close = MatchParen(t, i, e);
        for (auto [ab, ae] : SplitCommas(t, i + 1, close)) {
            if (ae != ab + 1) Syntax(t, ab);
            args.push_back(t[ab].text);
        }
        i = close + 1;
    }
    if (serverText) {
        *serverText = Lower(base);
        if (!args.empty()) {
            *serverText += "(";
            for (std::size_t k = 0; k < args.size(); ++k)
                *serverText += (k ? "," : "") + Lower(args[k]);
            *serverText += ")";
        }
    }
    return MapServerType(base, args);
}

// SQLite's built-in collations and the date collation pass through unchanged; any other name, such
// as a SQL Server collation, becomes the text collation.
std::string MapCollation(const std::string& name) {
    if (EqualsNoCase(name, "BINARY") || EqualsNoCase(name, "NOCASE") ||
        EqualsNoCase(name, "RTRIM") || EqualsNoCase(name, kDateCollation))
        return name;
    return kTextCollation;
}

}  // namespace sql::dialect

namespace sql {

using namespace dialect;

// Case-insensitive linear scan returning the first match, or nullptr.
const ColumnInfo* TableInfo::Find(std::string_view column) const {
    for (auto& c : columns)
        if (EqualsNoCase(c.name, column)) return &c;
    return nullptr;
}

// The order of the tests decides the kind. "datetime TEXT COLLATE BO_DATE" contains TEXT but is a
// date, because DATE is tested first. An empty declaration is Unknown.
ColumnType ClassifyDeclType(std::string_view decl) {
    std::string u = Upper(decl);
    if (u.empty()) return ColumnType::Unknown;
    if (u.find("DATE") != std::string::npos || u.find("TIME") != std::string::npos)
        return ColumnType::Date;
    if (u.find("INT") != std::string::npos || u.rfind("BIT", 0) == 0) return ColumnType::Integer;
    if (u.find("CHAR") != std::string::npos || u.find("TEXT") != std::string::npos ||
        u.find("CLOB") != std::string::npos)
        return ColumnType::Text;
    if (u.find("REAL") != std::string::npos || u.find("FLOA") != std::string::npos ||
        u.find("DOUB") != std::string::npos || u.find("NUMERIC") != std::string::npos ||
        u.find("DECIMAL") != std::string::npos || u.find("MONEY") != std::string::npos)
        return ColumnType::Number;
    return ColumnType::Unknown;
}

// Returns 4 for money, -1 for anything not numeric/decimal, and 0 when there are no parentheses or
// no comma. Otherwise it returns the number after the comma: "DECIMAL REAL(18,2)" gives 2, since
// atoi stops at ")".
int DeclScale(std::string_view decl) {
    std::string u = Upper(decl);
    if (u.rfind("MONEY", 0) == 0 || u.rfind("SMALLMONEY", 0) == 0) return 4;
    if (u.rfind("NUMERIC", 0) != 0 && u.rfind("DECIMAL", 0) != 0) return -1;
    auto open = u.find('(');
    if (open == std::string::npos) return 0;
    auto comma = u.find(',', open);
    if (comma == std::string::npos) return 0;
    return std::atoi(u.c_str() + comma + 1);
}

// Only exact names match, so "integer" and "int(11)" are not whole numbers here.
bool DeclIsWholeNumber(std::string_view decl) {
    std::string l = Lower(decl);
    return l == "int" || l == "bigint" || l == "smallint" || l == "tinyint";
}

// An empty declaration gives "", and one not starting with a name is returned unchanged. Unlike
// ReadType, an argument may span several tokens, because each comma part is rendered back to text.
std::string MapDeclType(std::string_view decl) {
    if (decl.empty()) return "";
    Tokens t = Tokenize(decl);
    if (t.empty() || !t[0].IsIdent()) return std::string(decl);
    std::vector<std::string> args;
    std::size_t open = t.size();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].kind == TK::LParen) {
            open = i;
            break;
        }
    if (open < t.size()) {
        std::size_t close = MatchParen(t, open, t.size());
        for (auto [b, e] : SplitCommas(t, open + 1, close)) args.push_back(Render(t, b, e));
    }
    return MapServerType(t[0].text, args).sql;
}

// Candidate starts are the letters b/B. A match counts only when it is directly preceded by "[" or
// a double quote, and the letters right after the marker form the type. The first whole-number
// type found is returned; otherwise the result is "".
std::string RowidKeyType(std::string_view createSql) {
    const std::string_view marker = kRowidKeyMarker;
    for (std::size_t at = 0; at + marker.size() <= createSql.size(); ++at) {
        at = createSql.find_first_of("bB", at);
        if (at == std::string_view::npos || at + marker.size() > createSql.size()) break;
        if (!EqualsNoCase(createSql.substr(at, marker.size()), marker)) continue;
        // the marker is a name of its own: "[bo_key_int]"
        if (at == 0 || (createSql[at - 1] != '[' && createSql[at - 1] != '"')) continue;
        std::size_t e = at + marker.size();
        while (e < createSql.size() && std::isalpha(static_cast<unsigned char>(createSql[e]))) ++e;
        std::string type = Lower(createSql.substr(at + marker.size(), e - at - marker.size()));
        if (DeclIsWholeNumber(type)) return type;
    }
    return "";
}

std::string NullRefusal(std::string_view column, std::string_view table) {
    return "Cannot insert the value NULL into column '" + std::string(column) + "', table '" +
           std::string(table) + "'; column does not allow nulls.";
}

}  // namespace sql
