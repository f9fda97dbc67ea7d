#pragma once

// The translator's own pieces, shared by its files and nothing else:
//   Syntax.cpp       reading tokens: parentheses, commas, keywords, names
//   Types.cpp        SQL Server types to SQLite declared types, collations
//   Expressions.cpp  SELECT, select lists, function calls, operators (Xl)
//   Walk.cpp         the walk that turns an expression's tokens into items,
//                    one handler per construct
//   Statements.cpp   splitting a text into statements, the statement table
//   Dml.cpp          SELECT [INTO], INSERT, UPDATE, DELETE, TRUNCATE
//   Ddl.cpp          CREATE/ALTER/DROP of tables, views and indexes
//   Control.cpp      IF, USE, SET, BACKUP and RESTORE DATABASE

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/sql/dialect/SqlServerDialect.h"

namespace sql::dialect {

using TK = TokenKind;

inline constexpr const char* kTextCollation = "SQL_Latin1_General_CP1_CI_AS";
inline constexpr const char* kDateCollation = "BO_DATE";

// ---- Syntax.cpp

[[noreturn]] void Unsupported(const std::string& what);
[[noreturn]] void Syntax(const Tokens& t, std::size_t at);

bool IsWordIn(const Token& t, std::initializer_list<const char*> words);
// Index of the ")" matching the "(" at open; throws when there is none.
std::size_t MatchParen(const Tokens& t, std::size_t open, std::size_t end);
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
// Ranges of the comma-separated parts of [b, e) at paren depth 0.
Ranges SplitCommas(const Tokens& t, std::size_t b, std::size_t e);
// Index of the first Word kw at depth 0 in [b, e), or e.
std::size_t FindWord(const Tokens& t, std::size_t b, std::size_t e, const char* kw);
bool IsDbo(const Token& t);
// A dotted object name at i ("dbo.T", "[dbo].[T]", "T"); returns the object's
// own name and moves i past it. Cross-database names are refused.
std::string ObjectName(const Tokens& t, std::size_t& i, std::size_t e);
// A name part as SQLite text.
std::string NamePart(const Token& t);
inline std::string QName(const std::string& n) {
    return QuoteIdent(n);
}
// "(a [ASC], b)" at i -> "([a] ASC, [b])"; moves i past it.
std::string ColumnList(const Tokens& t, std::size_t& i, std::size_t e);

// ---- Types.cpp

inline bool IsNumeric(ColumnType c) {
    return c == ColumnType::Integer || c == ColumnType::Number;
}

// SQL Server converts a text meeting a number to the number's type, and
// stops on a text that is no number ('007' = 7; 'abc' = 7 is an error).
std::string TextAsNumber(const std::string& text, bool whole);

// SQL Server type name + arguments -> SQLite declared type and kind.
struct MappedType {
    std::string sql;
    ColumnType type = ColumnType::Unknown;
};
MappedType MapServerType(std::string base, std::vector<std::string> args);
// Reads a type name at i: name [ ( n [, m] | max ) ]; moves i past it.
// serverText: the type as SQL Server text, lower case.
MappedType ReadType(const Tokens& t, std::size_t& i, std::size_t e,
                    std::string* serverText = nullptr);
std::string MapCollation(const std::string& name);

// ---- Expressions.cpp

// The tables and views a statement names, for the types of its columns.
struct Ctx {
    Catalog& cat;
    std::vector<const TableInfo*> tables;

    ColumnType TypeOf(std::string_view column) const;
    // The date type of a date column ("smalldatetime", "date", "datetime"),
    // "" unless every table naming the column agrees.
    std::string DateBase(std::string_view column) const;
};

void CollectTables(const Tokens& t, Ctx& ctx);

// One piece of an expression as the walk reads it.
struct Item {
    enum Kind { Operand, Op, Other } kind = Other;
    std::string text;
    ColumnType type = ColumnType::Unknown;
    bool isString = false;
    std::string str;     // string literal value
    std::string column;  // the column an operand names
    bool isComma = false;
    bool isNumber = false;  // a number literal
};

struct Typed {
    std::string text;
    ColumnType type = ColumnType::Unknown;
};

// Expression and SELECT translation over one statement's tokens.
class Xl {
  public:
    Xl(const Tokens& t, Ctx& ctx) : t_(t), ctx_(ctx) {}

    Typed Expr(std::size_t b, std::size_t e);
    // A SELECT (with UNION members) over [b, e); t_[b] is SELECT or "(".
    std::string Select(std::size_t b, std::size_t e);
    // The SELECT of a view: its computed numeric columns get NUMERIC
    // affinity (see ViewColumn).
    std::string ViewSelect(std::size_t b, std::size_t e);

    bool convertDates = false;  // string literals in the current list are dates

  private:
    std::string Member(std::size_t b, std::size_t e, bool alone);
    std::string ViewColumn(const Typed& x, std::size_t b, std::size_t e, bool named) const;
    std::string List(std::size_t b, std::size_t e, bool order, bool selectList,
                     bool viewColumns = false);
    std::string Body(std::size_t b, std::size_t e, bool selectList, bool viewColumns = false);
    Typed Call(std::size_t n, std::size_t open, std::size_t close);
    std::string ScalarSelect(std::size_t b, std::size_t e);
    Typed Join(std::vector<Item>& items);
    std::string Chain(const Typed& first, const std::vector<std::pair<std::string, Typed>>& rest);

    // ---- Walk.cpp: tokens [b, e) to items. Each construct has a handler
    // that reads it at w.i, appends its items and moves w.i past it; a
    // keyword's handler returns false when the keyword is not that construct
    // here, and the walk reads it by its token kind.
    struct Walker {
        std::size_t i, e;
        std::vector<Item> items;
        bool inFrom = false;  // a subquery here is a derived table
    };
    using Handler = bool (Xl::*)(Walker&);
    static const std::unordered_map<std::string, Handler>& KeywordHandlers();
    static Handler KindHandler(TokenKind kind);

    std::vector<Item> Walk(std::size_t b, std::size_t e);
    bool WalkSelect(Walker& w);
    bool WalkCase(Walker& w);
    bool WalkNull(Walker& w);
    bool WalkCurrentTimestamp(Walker& w);
    bool WalkCollate(Walker& w);
    bool WalkTableHints(Walker& w);
    bool WalkInList(Walker& w);
    bool WalkWordOrName(Walker& w);
    bool WalkCall(Walker& w, std::size_t name, std::size_t open);
    bool WalkKeyword(Walker& w);
    bool WalkName(Walker& w);
    bool WalkString(Walker& w);
    bool WalkNumber(Walker& w);
    bool WalkVariable(Walker& w);
    bool WalkParam(Walker& w);
    bool WalkOp(Walker& w);
    bool WalkParen(Walker& w);
    bool WalkStrayParen(Walker& w);
    bool WalkComma(Walker& w);
    bool WalkSemicolon(Walker& w);
    bool WalkDot(Walker& w);

    const Tokens& t_;
    Ctx& ctx_;
    ColumnType chainType_ = ColumnType::Unknown;
    int depth_ = 0;
    bool viewTop_ = false;  // the next SELECT is a view's own
};

// ---- Statements.cpp

// The end of the statement starting at b (exclusive), within [b, e).
std::size_t StatementEnd(const Tokens& t, std::size_t b, std::size_t e);
// Where an IF's condition ends (the body starts).
std::size_t IfConditionEnd(const Tokens& t, std::size_t b, std::size_t e);
// The end of an IF's or ELSE's body starting at b.
std::size_t BodyEnd(const Tokens& t, std::size_t b, std::size_t e);
// Splits [b, e) into statements, BEGIN ... END blocks opened.
void SplitInto(const Tokens& t, std::size_t b, std::size_t e, std::vector<Tokens>& out);

inline Translation Simple(std::string sql, bool schemaChange = false) {
    return translated::Sql{{std::move(sql)}, schemaChange};
}

// ---- Dml.cpp

// The number of parameters ("?") in translated SQL text.
std::size_t CountParams(std::string_view sql);
// How values written into the column are stored (None for a computed or
// identity column, or none known).
StoreRule ColumnRule(const ColumnInfo* ci);
// A value [b, e) written into a column of `rule`, in the column's stored
// form: a literal converted now, a parameter when it is bound (param points
// to its rule), anything else through bo_store when it runs.
struct Written {
    std::string text;
    const StoreRule* param = nullptr;
};
Written WriteValue(const Tokens& t, std::size_t b, std::size_t e, Xl& x, const StoreRule& rule);
std::string StoreCall(const std::string& value, const StoreRule& rule);

Translation TranslateSelect(const Tokens& t, Ctx& ctx);
Translation TranslateInsert(const Tokens& t, Ctx& ctx);
Translation TranslateUpdate(const Tokens& t, Ctx& ctx);
Translation TranslateDelete(const Tokens& t, Ctx& ctx);
Translation TranslateTruncate(const Tokens& t, Ctx& ctx);

// ---- Ddl.cpp
Translation TranslateCreate(const Tokens& t, Ctx& ctx);
Translation TranslateAlter(const Tokens& t, Ctx& ctx);
Translation TranslateDrop(const Tokens& t, Ctx& ctx);

// ---- Control.cpp
Translation TranslateIf(const Tokens& t, Ctx& ctx);
Translation TranslateUse(const Tokens& t, Ctx& ctx);
Translation TranslateSet(const Tokens& t, Ctx& ctx);
Translation TranslateBackup(const Tokens& t, Ctx& ctx);
Translation TranslateRestore(const Tokens& t, Ctx& ctx);

}  // namespace sql::dialect
