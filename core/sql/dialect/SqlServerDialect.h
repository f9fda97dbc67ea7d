#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/sql/StoredValue.h"
#include "core/sql/Value.h"
#include "core/sql/dialect/SqlTokenizer.h"

// The SQL Server dialect on SQLite: the program's statements are translated
// token by token before SQLite runs them. The rules that decide results:
//
// "+"      two texts (string literals, text columns, CAST/CONVERT to a char
//          type, LEFT/RIGHT/SUBSTRING/LTRIM/RTRIM/UPPER/LOWER/REPLACE ...)
//          concatenate with ||. A number on either side adds, as SQL Server
//          converts the text to a number ('5' + 3 = 8). A date plus a number
//          adds days. Any other pair whose types are not known here (a view's
//          computed column, a parameter, CASE ...) goes to bo_plus, which
//          decides on the values: '2010' + '06' is '201006', never 2016.
// "/"      bo_div (SQL Server's divide-by-zero error) unless the divisor is a
//          nonzero number.
// Dates    date columns are declared "<type> TEXT COLLATE BO_DATE" and stored
//          as "YYYY-MM-DD HH:MM:SS"; a date-shaped literal meeting a date
//          column (=, <>, <, >, BETWEEN, IN, INSERT VALUES, UPDATE SET,
//          DEFAULT) is converted when translated (month first). The same
//          literal meeting a text column stays as typed. YEAR/MONTH/DAY of a
//          date column read the stored text (substr).
// Writing  a value written into a column (INSERT VALUES, INSERT ... SELECT,
//          UPDATE SET) takes the column's stored form (StoredValue.h): a
//          literal when translated, a parameter when bound (the rules in
//          translated::Sql::params), any other value through bo_store.
// Text     text columns get COLLATE SQL_Latin1_General_CP1_CI_AS; text
//          expressions get it where they are compared, grouped, sorted or
//          selected. A text column compared with a number compares as a
//          number.
// Numbers  numeric/decimal/money columns have REAL affinity ("numeric
//          REAL(18,2)"), values rounded to the scale when stored; int columns
//          keep whole numbers, bit columns 0 or 1. A view's column computed by a numeric
//          expression is CAST(... AS NUMERIC), and a numeric computed table
//          column is declared int or float, so a quoted number compared with
//          either converts to a number as SQL Server converts it ('810').
// IDENTITY an INTEGER PRIMARY KEY AUTOINCREMENT column (seed kept), left out
//          of a positional INSERT as are computed columns.

namespace sql {

// What the translator knows of a column's declared type.
enum class ColumnType { Unknown, Text, Integer, Number, Date };

struct ColumnInfo {
    std::string name;
    std::string declType;  // as SQLite reports it ("varchar(50)", "numeric REAL(18,2)", ...)
    ColumnType type = ColumnType::Unknown;
    bool generated = false;  // computed column
    bool identity = false;   // filled by the database on insert
    // A whole-number key stored as SQLite's rowid (declType is then its SQL
    // Server type, "int", "bigint", ...): SQLite would number a NULL written
    // into it, so the layer refuses NULL with nullError.
    bool rowidKey = false;
    std::string nullError;
};

// The constraint name that marks a table's whole-number key made SQLite's
// rowid, followed by the key's SQL Server type: "bo_key_int".
inline constexpr const char* kRowidKeyMarker = "bo_key_";
// The SQL Server type of the rowid key a table's CREATE text marks ("int"),
// "" when it marks none.
std::string RowidKeyType(std::string_view createSql);
// SQL Server's refusal of a NULL written into a column that takes none,
// without the closing "INSERT fails." / "UPDATE fails.".
std::string NullRefusal(std::string_view column, std::string_view table);

struct TableInfo {
    std::string name;
    bool isView = false;
    std::vector<ColumnInfo> columns;
    const ColumnInfo* Find(std::string_view column) const;
};

// SQL Server's name of a temporary table: "#name".
inline bool IsTempTableName(std::string_view name) {
    return !name.empty() && name[0] == '#';
}

// The schema as the translator sees it; the backend reads it from SQLite.
class Catalog {
  public:
    virtual ~Catalog() = default;
    // The table or view of that name (any case), nullptr when there is none.
    // A table private to the connection comes before a table of the
    // database with the same name, as SQLite looks a name up.
    virtual const TableInfo* FindTable(std::string_view name) = 0;
    // Whether a table of this name belongs to the connection alone: a
    // temporary table ("#name"), or a name the backend made private (see
    // Connection::BeginPrivateTable). Such a table is created in SQLite's
    // temporary schema, which only this connection sees and which SQLite
    // searches first for a name, and is dropped from there alone.
    virtual bool IsPrivate(std::string_view name) { return IsTempTableName(name); }
};

// Kind of a SQLite declared type, and for numeric types the scale values are
// rounded to when stored (-1: none).
ColumnType ClassifyDeclType(std::string_view decl);
int DeclScale(std::string_view decl);
bool DeclIsWholeNumber(std::string_view decl);  // int, bigint, smallint, tinyint

// The SQLite column type text for a declared type read back from SQLite (or a
// SQL Server type text): text types get the case-insensitive collation,
// exact numerics REAL affinity, dates the date collation.
std::string MapDeclType(std::string_view decl);

// One SQL Server statement translated: one of the kinds below, each holding
// only what the backend needs to run that kind. The backend runs it.
namespace translated {

// Runs `sql` in order. schemaChange: the statements change the schema (DROP,
// CREATE INDEX, SQLite's own maintenance statements). params[k] (when there)
// holds, by position, how the parameters of sql[k] are stored: a parameter
// written straight into a column is brought to the column's stored form as
// it is bound (kind None: bound as given).
struct Sql {
    std::vector<std::string> sql;
    bool schemaChange = false;
    std::vector<std::vector<StoreRule>> params = {};
};
// Runs nothing: SET NOCOUNT ..., PRINT, GO. A USE names `database` (the
// connection's own or master).
struct Noop {
    std::string database;
};
// Runs `condition`; when it gives 1 the then-statements, else the
// else-statements.
struct If {
    std::string condition;
    std::vector<Tokens> thenBody, elseBody;
};
// Creates `table` shaped like `select` and fills it; temp: the table is the
// connection's own (Catalog::IsPrivate), made in the temporary schema.
struct SelectInto {
    std::string table, select;
    bool temp = false;
};
// `sql` creates `table`; temp as for SelectInto.
// identitySeed: the first identity value when it is not 1 (else 0).
struct CreateTable {
    std::string table, sql;
    long long identitySeed = 0;
    bool temp = false;
};
// `sql` changes `table`.
struct AlterTable {
    std::string table;
    std::vector<std::string> sql;
};
// Rebuilds `table` with `column` redefined as `columnDef`.
struct AlterColumn {
    std::string table, column, columnDef;
};
// Validates `select`, then runs `sql` that creates `view` (the old view
// dropped first when `replace`).
struct CreateView {
    std::string view, select, sql;
    bool replace = false;
};
// Copies `database` to `path`; init: the backup may replace an existing file.
struct Backup {
    std::string database, path;
    bool init = false;
};
// Copies `path` over `database`.
struct Restore {
    std::string database, path;
};

}  // namespace translated

using Translation =
    std::variant<translated::Sql, translated::Noop, translated::If, translated::SelectInto,
                 translated::CreateTable, translated::AlterTable, translated::AlterColumn,
                 translated::CreateView, translated::Backup, translated::Restore>;

// Splits a text into statements: at ";" and where T-SQL lets one statement
// follow another without a separator. An IF statement keeps its body.
std::vector<Tokens> SplitStatements(const Tokens& text);

// The shape of an INSERT ... VALUES whose values are all literals: the same
// INSERT with a parameter for each literal (shape) and the literals as the
// values to bind. Only where binding is exactly the literal's translation:
// every column listed, of the table's own, stored through its column's rule
// (or a text column), each value a string, a plain number or NULL. False for
// any other text, which then translates as written. A number that reads as
// a real is no value for a text column (the literal written stores "5" where
// a bound 5.0 stores "5.0"): intoText says, value by value, which go into a
// text column.
bool LiteralInsertShape(const Tokens& text, Catalog& catalog, std::string& shape,
                        std::vector<Value>& values, std::vector<bool>& intoText);

// The same for an UPDATE or DELETE of one table whose literals are numbers
// meeting number columns: "UPDATE T SET a = 5, b = b - 2.5 WHERE k = 7 AND
// n > 1", "DELETE FROM T WHERE k = 7". Only those forms, where a bound number
// gives the literal's result whatever its value: each assigned value a
// number stored through the column's rule (or into a text column), or a
// number column plus, minus or times a number; each condition a number
// column compared with a number.
bool LiteralChangeShape(const Tokens& text, Catalog& catalog, std::string& shape,
                        std::vector<Value>& values, std::vector<bool>& intoText);

// A number literal's text as the translator reads it, negated when asked:
// whole digits a whole number unless too large, otherwise a real. False for
// anything else (0x1F, a number out of range).
bool ReadNumber(std::string_view text, bool negative, Value& out);

// LiteralInsertShape and LiteralChangeShape for texts that share their shape
// with one met before: a posting writes thousands of texts that differ only
// in their literals, and finding each one's table and columns anew cost more
// than writing it. A text's key is the text itself with each literal reduced
// to a mark of its kind, found by one pass over the characters that lexes
// strings, numbers, names and words as the tokenizer does; so two texts of
// one key tokenize alike but for their literals' values. A key's shape is
// kept only where every literal of the first text became the value bound in
// its place, so another text of that key binds its own literals to the same
// shape without being tokenized. Clear when the schema may have changed.
class LiteralShapes {
  public:
    // The shape `text` runs as and the values bound to it; false when it
    // takes none (it runs as written). Throws DbError only from the
    // tokenizer, for a text that is not SQL.
    bool Shape(std::string_view text, Catalog& catalog, std::string& shape,
               std::vector<Value>& values);
    void Clear() { known_.clear(); }

    // A literal found by the pass: its kind, and its text as written (a
    // string's between its quotes, quotes still doubled).
    struct Literal {
        TokenKind kind;
        std::string_view text;
    };
    // The pass: false for a text it leaves to the tokenizer (a comment, a
    // control character, an unclosed quote or name).
    static bool Scan(std::string_view text, std::string& key, std::vector<Literal>& literals);

  private:
    static constexpr std::size_t kMostKeys = 256;
    struct Known {
        bool shaped = false;
        std::string shape;
        std::vector<bool> negated;   // by literal: bound negated (a minus sign before it)
        std::vector<bool> intoText;  // by literal: bound into a text column
    };
    std::unordered_map<std::string, Known> known_;
    // kept between texts so that a posting's texts allocate nothing here
    std::string key_;
    std::vector<Literal> literals_;
};

// Translates one statement (from SplitStatements) against the catalog. An
// unsupported construct throws DbError naming it.
Translation TranslateStatement(const Tokens& statement, Catalog& catalog);

// For a column change: the table's CREATE TABLE text (as SQLite stores it)
// with column `column` redefined as `columnDef` and the table renamed to
// `newName`. Throws DbError when the column is not there.
std::string RedefineColumn(std::string_view createSql, std::string_view column,
                           std::string_view columnDef, std::string_view newName);

}  // namespace sql
