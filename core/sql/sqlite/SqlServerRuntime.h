#pragma once

#include <string>
#include <string_view>

#include "core/sql/DateText.h"  // ParseDateText, IsStoredDate

struct sqlite3;

namespace sql {

// SQL Server's behaviour that SQLite lacks, installed on every SQLite connection
// when it opens. The translator (SqlServerDialect) rewrites statement text so
// that it calls the functions below; everything here works on values only.
//
// Collations
//   SQL_Latin1_General_CP1_CI_AS  text: case-insensitive (Unicode letters too),
//                                 trailing blanks ignored. Given to every text
//                                 column the layer creates.
//   BO_DATE                       date columns: compares two date texts in any
//                                 accepted form ('MM/DD/YYYY', '12/12/12',
//                                 ISO...) chronologically; the stored form
//                                 "YYYY-MM-DD HH:MM:SS" compares by bytes.
//
// Functions (names as called in translated SQL)
//   like(pattern, text [, escape])  SQL Server LIKE: case-insensitive, trailing
//                                   blanks of the text ignored, [abc] [a-z] [^a]
//                                   classes, % and _.
//   bo_date(x)          a date value (text in any accepted form, or a stored
//                       date) in the stored form "YYYY-MM-DD HH:MM:SS"; NULL for
//                       NULL; an error "Conversion failed when converting date
//                       and/or time from character string." for non-dates.
//   bo_isdate(x)        1 when x reads as a date, else 0.
//   year(d) month(d) day(d)                 parts of a date, integers.
//   datepart(part, d)   part as text: 'yy','year','yyyy','mm','month','m',
//                       'dd','day','d','dw','weekday','dy','dayofyear','wk',
//                       'week','hh','hour','mi','minute','n','ss','second','s',
//                       'qq','quarter','q'.
//   datename(part, d)   month and weekday names in English.
//   dateadd(part, n, d) stored form.
//   datediff(part, a, b)  boundaries crossed, as SQL Server counts them.
//   getdate()           now, stored form (local time).
//   bo_left(s, n) bo_right(s, n)   LEFT / RIGHT.
//   len(s)              length without trailing blanks.
//   charindex(find, s [, start])   1-based, 0 when absent, case-insensitive.
//   round(x, n [, f])   halves away from zero on the decimal value; keeps an
//                       integer argument integer; f <> 0 truncates.
//   bo_convert(type, x [, style])  CONVERT(type, x, style); type is the target
//                       type's text as written ("char(10)", "nvarchar(50)",
//                       "int", "datetime", "money"...). Date to text styles at
//                       least 0/100 ("Jul  4 2011 12:00AM"), 1, 3, 6 ("04 Jul
//                       11"), 101, 103, 106, 108, 111, 112, 120; text length
//                       cut to the type's length.
//   bo_cast(x, type)    CAST(x AS type) for the types SQLite does not cast as
//                       SQL Server does (char/varchar of a date gives style 0;
//                       a char(n) pads to n; date types give the stored form).
//                       A numeric(p,s)/money result is a REAL that a CAST or
//                       CONVERT to text directly around it writes with its
//                       scale ("12.50"); any other REAL is written as SQL
//                       Server writes a float ("7.5", "1.23457e+006"), so a
//                       numeric column meant as text should be cast to its
//                       numeric type first: bo_cast(bo_cast(x, 'numeric(18,2)'),
//                       'varchar(20)').
//   bo_store(x, type)   x as a column of that SQL Server type stores it (see
//                       StoredValue.h): what every write of a value the
//                       translator cannot know goes through.
//   bo_substring(s, start, length)  SUBSTRING: a start before the first
//                       character shortens the result, a negative length is
//                       SQL Server's error.
//   bo_plus(a, b)       "+" where the operand types are known only at run time:
//                       text + text concatenates, otherwise numbers add; NULL
//                       propagates.
//   sum(x) avg(x)       (SQLite's own names, replaced) decimal and money
//                       values add exactly as the decimals they are written as
//                       (10.4 + 20.3 = 30.7, not 30.700000000000003); integers
//                       alone give an integer, avg of integers truncates.
//   upper lower replace log power   (SQLite's own names, replaced) every
//                       letter changes case; replace matches ignoring case as
//                       under the default collation; log is natural and
//                       log(x, base) takes the base second; power has the type
//                       of its first argument.
//   patindex space replicate str stuff reverse datalength ascii nchar
//   isnumeric concat square            as in SQL Server.
//   bo_div(a, b)        "/" with SQL Server's error "Divide by zero error
//                       encountered." where SQLite gives NULL; two integers
//                       divide whole; NULL propagates.
//   bo_mod(a, b)        "%" as SQL Server: 7.5 % 2 = 1.5 (SQLite makes both
//                       whole), the sign of a, the same divide-by-zero error.
//   object_id(name)     the object's name as stored when a table or view of
//                       that name exists ("[dbo].[X]", "dbo.X", "X"), else NULL.
//   objectproperty(id, property)  'IsUserTable', 'IsView', 'IsTable': 1 or 0;
//                       NULL when the object does not exist.
//
// Catalog views (temporary, per connection)
//   sysobjects          id, name, xtype ('U' table, 'V' view), type
//   syscolumns          id (the table's name, as object_id returns it), name,
//                       colid, xtype
//   INFORMATION_SCHEMA_TABLES  TABLE_CATALOG (the catalog the connection was
//                       opened on), TABLE_SCHEMA ('dbo'), TABLE_NAME,
//                       TABLE_TYPE ('BASE TABLE' or 'VIEW')
//   sys_indexes         (sys.indexes) object_id (the table's name, as object_id
//                       returns it), name, is_unique, has_filter: one row per
//                       index of a table
struct RuntimeOptions {
    std::string catalog;  // the connection's Initial Catalog
};

// Registers the collations and functions and creates the catalog views.
// Throws DbError on failure.
void InstallSqlServerRuntime(sqlite3* db, const RuntimeOptions& options);

// Drops the per-table triggers that databases made by earlier versions
// carry (bo_ins_T, bo_upd_T, bo_len_ins_T, bo_len_upd_T): the layer now
// writes the stored forms itself. Once, at open; a database that cannot be
// written keeps them (they only repeat the layer's work).
void DropStoredFormTriggers(sqlite3* db);

// What the operator is told when the disk that holds `path` (a database, a
// copy) has no room left: the disk, named by the file, and what to do.
std::string FullDiskText(const std::string& path);

// Copies a database file with SQLite's backup API (BACKUP DATABASE ... TO DISK
// and the restore's copy back); the destination is written whole or left as it
// was. Throws DbError. The source file of CopyDatabaseFile must be an SQLite
// database. No connection may have the destination open while it is replaced
// (close it first, reopen it after): its old WAL and journal are removed.
void CopyDatabase(sqlite3* source, const std::string& destinationPath);
void CopyDatabaseFile(const std::string& sourcePath, const std::string& destinationPath);
// Restores a database file into a database that is open on `destination`
// (RESTORE of the connection's own database): every page is replaced in one
// transaction, so the connection and any other connection see the whole
// backup or, on failure, the database as it was. Not inside a transaction.
void CopyDatabaseInto(const std::string& sourcePath, sqlite3* destination);

}  // namespace sql
