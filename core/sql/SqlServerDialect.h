#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/sql/SqlTokenizer.h"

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
//          as "YYYY-MM-DD HH:MM:SS" by per-table triggers; a date-shaped
//          literal meeting a date column (=, <>, <, >, BETWEEN, IN, INSERT
//          VALUES, UPDATE SET, DEFAULT) is converted when translated (month
//          first). The same literal meeting a text column stays as typed.
// Text     text columns get COLLATE SQL_Latin1_General_CP1_CI_AS; text
//          expressions get it where they are compared, grouped, sorted or
//          selected. A text column compared with a number compares as a
//          number.
// Numbers  numeric/decimal/money columns have REAL affinity ("numeric
//          REAL(18,2)"), values rounded to the scale when stored; int columns
//          keep whole numbers. A view's column computed by a numeric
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
};

struct TableInfo {
    std::string name;
    bool isView = false;
    std::vector<ColumnInfo> columns;
    const ColumnInfo* Find(std::string_view column) const;
};

// The schema as the translator sees it; the backend reads it from SQLite.
class Catalog {
public:
    virtual ~Catalog() = default;
    // The table or view of that name (any case), nullptr when there is none.
    virtual const TableInfo* FindTable(std::string_view name) = 0;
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

// One SQL Server statement translated. The backend runs it.
struct Translation {
    enum class Kind {
        Sql,          // run sql[] in order
        Noop,         // SET NOCOUNT ...; USE `database` (its own or master)
        If,           // run condition; when it gives 1 the then-statements, else the else-statements
        SelectInto,   // create table `table` shaped like `select`, fill it
        CreateTable,  // sql[0] creates `table`; then the stored-value rules are installed
        AlterTable,   // sql[] changes `table`; then the stored-value rules are reinstalled
        AlterColumn,  // rebuild `table` with `column` redefined as `columnDef`
        CreateView,   // validate `select`, then run sql[] (drop first when `replace`)
        Backup,       // copy `database` to `path`
        Restore,      // copy `path` over `database`
    };
    Kind kind = Kind::Sql;
    std::vector<std::string> sql;
    bool schemaChange = false;
    std::string table;
    std::string select;
    bool replace = false;
    long long identitySeed = 0;  // CreateTable: first identity value when not 1
    std::string column, columnDef;
    std::string condition;
    std::vector<Tokens> thenBody, elseBody;
    std::string database, path;
    bool init = false;
};

// Splits a text into statements: at ";" and where T-SQL lets one statement
// follow another without a separator. An IF statement keeps its body.
std::vector<Tokens> SplitStatements(const Tokens& text);

// Translates one statement (from SplitStatements) against the catalog. An
// unsupported construct throws DbError naming it.
Translation TranslateStatement(const Tokens& statement, Catalog& catalog);

// The SQLite statements that install (or reinstall) the triggers giving a
// table SQL Server's stored forms: dates as "YYYY-MM-DD HH:MM:SS", exact
// numerics rounded to their scale, whole-number columns truncated. The
// existing triggers are dropped first. Also returns, in normalizeAll, an
// UPDATE that brings existing rows to those forms ("" when none is needed).
std::vector<std::string> StoredFormTriggers(const TableInfo& table, std::string* normalizeAll = nullptr);

// For a column change: the table's CREATE TABLE text (as SQLite stores it)
// with column `column` redefined as `columnDef` and the table renamed to
// `newName`. Throws DbError when the column is not there.
std::string RedefineColumn(std::string_view createSql, std::string_view column, std::string_view columnDef,
                           std::string_view newName);

}  // namespace sql
