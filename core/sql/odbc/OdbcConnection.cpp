/*
 * Connects the program to a database through ODBC's wide-character calls, converting UTF-8 text to
 * UTF-16 and turning driver diagnostics into DbError exceptions. RunStatement binds each parameter
 * with BindOne into ParamBuffers, then executes the statement. It collects the first result set
 * through DescribeColumns and ReadCell, and sums the row counts of the other results.
 * OdbcConnectionString builds the driver manager's attribute string, in one form for the SQLite
 * driver and another for a server. OdbcConnection forwards work to its Impl and keeps depth_ as
 * the transaction nesting level: level one is the driver's own transaction and deeper levels are
 * savepoints numbered by depth. Every public operation except Open requires an open connection.
 */
#include "core/sql/odbc/OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <unordered_map>

#include "core/sql/DateText.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/dialect/SqlServerDialect.h"
#include "core/sql/dialect/SqlTokenizer.h"
#include "core/sql/odbc/OdbcDiagnostics.h"
#include "core/sql/odbc/OdbcInternal.h"

namespace sql {

namespace odbc {

// ---------------------------------------------------------------------------
// Text between the program (UTF-8) and the driver manager's wide calls
// (UTF-16, SQLWCHAR).

std::u16string Wide(std::string_view s) {
    // q.size() counts UTF-16 code units, so a character outside the basic plane gives two units.
    // The result carries no terminator, so callers always pass its length to the driver.
    const QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()),
                          static_cast<std::size_t>(q.size()));
}

// n counts SQLWCHAR units, not bytes, and decoding stops at n rather than at a terminator.
std::string Narrow(const SQLWCHAR* s, std::size_t n) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), static_cast<qsizetype>(n))
        .toStdString();
}

// The pointer goes into the string's own buffer, so it stays valid only while that string lives
// and is not resized.
SQLWCHAR* W(std::u16string& s) {
    return reinterpret_cast<SQLWCHAR*>(s.data());
}

// Reads diagnostic records 1 to 20 in order and stops at the first call that does not succeed,
// which is how the end of the records shows. A null handle gives an empty list.
std::vector<OdbcDiagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<OdbcDiagnostic> out;
    if (!handle) return out;
    for (SQLSMALLINT rec = 1; rec <= 20; ++rec) {
        // Five SQLSTATE characters plus the driver's terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLRETURN rc = SQLGetDiagRecW(type, handle, rec, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &len);
        // A message longer than the buffer comes back truncated, with len giving its full length
        // in characters. The buffer then grows to len + 1 and the record is read again; a
        // 1500-character message, for example, resizes text to 1501.
        if (rc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<std::size_t>(len) + 1);
            rc = SQLGetDiagRecW(type, handle, rec, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &len);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        OdbcDiagnostic d;
        d.sqlState = Narrow(state, 5);
        d.nativeError = native;
        // len can still exceed what was copied, so the count is capped at the buffer less its
        // terminator slot.
        d.message = Narrow(text.data(), std::min<std::size_t>(len, text.size() - 1));
        out.push_back(std::move(d));
    }
    return out;
}

// With no diagnostic record to map, the error names only the step given in what.
[[noreturn]] void Throw(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    auto diags = Diagnostics(type, handle);
    if (diags.empty())
        throw DbError(std::string("The ODBC driver failed (") + what + ") without a description.");
    throw MapOdbcError(diags);
}

// ---------------------------------------------------------------------------
// Statements.

Statement::~Statement() {
    if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
}

namespace {

// Bound parameter values must stay where they are until the statement ran.
struct ParamBuffers {
    // The driver keeps pointers to the back() element of these vectors until the statement runs.
    // The vectors must therefore never reallocate while binding is under way.
    std::vector<std::u16string> texts;
    std::vector<std::string> bytes;
    std::vector<SQLBIGINT> ints;
    std::vector<double> reals;
    std::vector<SQL_TIMESTAMP_STRUCT> stamps;
    // Every bound parameter pushes exactly one entry here, a NULL included, so lengths fills
    // fastest and bounds every other vector.
    std::vector<SQLLEN> lengths;
    // Has to run before the first BindOne with the parameter count. A push_back past capacity
    // would move values, including the inline text of short strings, that the driver already
    // points at.
    void Reserve(std::size_t n) {
        texts.reserve(n);
        bytes.reserve(n);
        ints.reserve(n);
        reals.reserve(n);
        stamps.reserve(n);
        lengths.reserve(n);
    }
};

// Takes each character as a digit and stops early at the end of s. For example, Digits("12345", 1,
// 2) gives 23, and a range running past the end gives only the digits that exist.
int Digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n && i < s.size(); ++i) v = v * 10 + (s[i] - '0');
    return v;
}

// First lets StoredFormOf rewrite the value into the form the rule stores, then binds it by kind.
// Dates become timestamp structs only when server is set.
void BindOne(SQLHSTMT st, SQLUSMALLINT idx, const Value& given, const StoreRule* rule, bool server,
             ParamBuffers& b) {
    Value v = given;
    StoreScalar out;
    std::string buf;
    if (StoredFormOf(v, rule, out, buf)) {
        switch (out.kind) {
            case StoreScalar::Kind::Null:
                v = Value();
                break;
            case StoreScalar::Kind::Integer:
                v = Value(static_cast<std::int64_t>(out.i));
                break;
            case StoreScalar::Kind::Real:
                v = Value(out.d);
                break;
            case StoreScalar::Kind::Text:
                v = Value(std::string(out.text));
                break;
        }
    }
    SQLRETURN rc = SQL_SUCCESS;
    // The length slot is pushed before the switch so that every branch has an indicator. Its
    // address stays fixed because of Reserve.
    b.lengths.push_back(0);
    SQLLEN* len = &b.lengths.back();
    switch (v.kind()) {
        case Value::Kind::Null:
            *len = SQL_NULL_DATA;
            rc = SQLBindParameter(st, idx, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr,
                                  0, len);
            break;
        case Value::Kind::Integer:
            b.ints.push_back(v.AsInteger());
            rc = SQLBindParameter(st, idx, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &b.ints.back(), 0, len);
            break;
        case Value::Kind::Real:
            b.reals.push_back(v.AsReal());
            rc = SQLBindParameter(st, idx, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  &b.reals.back(), 0, len);
            break;
        case Value::Kind::Blob:
            b.bytes.emplace_back(v.StringView());
            *len = static_cast<SQLLEN>(b.bytes.back().size());
            rc = SQLBindParameter(st, idx, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                  std::max<SQLULEN>(1, b.bytes.back().size()), 0,
                                  b.bytes.back().data(), *len, len);
            break;
        case Value::Kind::Date:
            // Only a server connection with text in the stored date form binds a timestamp struct.
            // Any other date falls through and is bound as text.
            if (server && IsStoredDate(v.StringView())) {
                // a server takes a date as a date, whatever its date format
                const std::string_view s = v.StringView();
                SQL_TIMESTAMP_STRUCT ts{};
                // The offsets 0, 5, 8, 11, 14 and 17 read the fields of the "YYYY-MM-DD HH:MM:SS"
                // text that ReadCell writes. The fraction stays zero from ts{}.
                ts.year = static_cast<SQLSMALLINT>(Digits(s, 0, 4));
                ts.month = static_cast<SQLUSMALLINT>(Digits(s, 5, 2));
                ts.day = static_cast<SQLUSMALLINT>(Digits(s, 8, 2));
                ts.hour = static_cast<SQLUSMALLINT>(Digits(s, 11, 2));
                ts.minute = static_cast<SQLUSMALLINT>(Digits(s, 14, 2));
                ts.second = static_cast<SQLUSMALLINT>(Digits(s, 17, 2));
                b.stamps.push_back(ts);
                rc = SQLBindParameter(st, idx, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                      SQL_TYPE_TIMESTAMP, 23, 3, &b.stamps.back(), 0, len);
                break;
            }
            [[fallthrough]];
        default: {
            // The length is in bytes, two per UTF-16 unit, so a three-unit string has length 6.
            b.texts.push_back(Wide(v.StringView()));
            std::u16string& t = b.texts.back();
            *len = static_cast<SQLLEN>(t.size() * sizeof(SQLWCHAR));
            // Text longer than 4000 UTF-16 units is bound as long text: 4001 units gives
            // SQL_WLONGVARCHAR, while exactly 4000 stays SQL_WVARCHAR.
            const bool longText = t.size() > 4000;
            rc = SQLBindParameter(st, idx, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                  longText ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                                  std::max<SQLULEN>(1, t.size()), 0, W(t), *len, len);
        }
    }
    // A failed bind throws with the statement's diagnostics. The parameter's buffers stay pushed
    // either way.
    if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, st, "bind");
}

// Covers both the ODBC 3 date and time codes and the older ones, so either form a driver reports
// counts as a date.
bool IsDateType(SQLSMALLINT t) {
    return t == SQL_TYPE_TIMESTAMP || t == SQL_TYPE_DATE || t == SQL_TYPE_TIME ||
           t == SQL_DATETIME || t == SQL_TIMESTAMP || t == SQL_DATE || t == SQL_TIME ||
           t == -155 /* SQL Server's datetimeoffset */;
}

// Matches the substring anywhere, ignoring case, so "DATETIME", "TIMESTAMP" and "SMALLDATETIME"
// all count.
bool DeclaredDate(const std::string& typeName) {
    const std::string u = Upper(typeName);
    return u.find("DATE") != std::string::npos || u.find("TIME") != std::string::npos;
}

// Reads a long value in pieces.
bool ReadPieces(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT ctype, std::string& out,
                std::size_t unit) {
    // Returns false for NULL. Otherwise it appends piece after piece until the driver reports the
    // last piece (SQL_SUCCESS) or no further data (SQL_NO_DATA).
    out.clear();
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(st, col, ctype, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, st, "read");
        if (ind == SQL_NULL_DATA) return false;
        // a text piece ends in a terminator that is not part of the value
        const std::size_t room = ctype == SQL_C_BINARY ? sizeof buf : sizeof buf - unit;
        // A full piece carries at most room bytes. For wide text of 10000 bytes, the first call
        // reports 10000, more than the room of 8190, so 8190 bytes are appended; the next call
        // returns the remaining 1810 with SQL_SUCCESS.
        std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room)
                              ? room
                              : static_cast<std::size_t>(ind);
        out.append(buf, got);
        if (rc == SQL_SUCCESS) break;
    }
    return true;
}

}  // namespace

// Picks the C type from the column's SQL type. On a SQLite connection, every non-binary branch
// breaks out to the text path below instead.
Value ReadCell(SQLHSTMT st, SQLUSMALLINT col, const ColumnShape& shape, bool sqliteServer) {
    SQLLEN ind = 0;
    switch (shape.sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            if (sqliteServer) break;  // SQLite keeps whatever was stored
            SQLBIGINT v = 0;
            // For a fixed-size C type the buffer length is ignored, so 0 is passed.
            SQLRETURN rc = SQLGetData(st, col, SQL_C_SBIGINT, &v, 0, &ind);
            if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, st, "read");
            if (ind == SQL_NULL_DATA) return Value();
            return Value(static_cast<std::int64_t>(v));
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            if (sqliteServer) break;
            double v = 0;
            SQLRETURN rc = SQLGetData(st, col, SQL_C_DOUBLE, &v, 0, &ind);
            if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, st, "read");
            if (ind == SQL_NULL_DATA) return Value();
            return Value(v);
        }
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            if (sqliteServer) break;
            // exact numerics and money: read as the server writes them, then
            // the nearest number (amounts are doubles throughout the program)
            char buf[80];
            // The number arrives as the driver's text in at most 79 characters. from_chars parses
            // its leading number and leaves v at 0 when the text does not start with one; "12.50",
            // for example, gives 12.5.
            SQLRETURN rc = SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind);
            if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, st, "read");
            if (ind == SQL_NULL_DATA) return Value();
            double v = 0;
            std::from_chars(buf, buf + std::strlen(buf), v);
            return Value(v);
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: {
            std::string bytes;
            if (!ReadPieces(st, col, SQL_C_BINARY, bytes, 1)) return Value();
            return Value(std::string_view(bytes), Value::Kind::Blob);
        }
        default:
            // A date is read as a timestamp struct and written as text in whole seconds, which
            // drops any fraction.
            if (IsDateType(shape.sqlType) && !sqliteServer) {
                SQL_TIMESTAMP_STRUCT ts{};
                SQLRETURN rc = SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
                if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, st, "read");
                if (ind == SQL_NULL_DATA) return Value();
                // the stored form holds whole seconds
                char text[32];
                // Each field is reduced to its printed width, so the 19-character result always
                // fits in text.
                std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", ts.year % 10000,
                              ts.month % 100u, ts.day % 100u, ts.hour % 100u, ts.minute % 100u,
                              ts.second % 100u);
                return Value::Date(text);
            }
            break;
    }
    // Reached on SQLite for every non-binary type, including those that broke out of the switch
    // above.
    if (sqliteServer && shape.sqlType != SQL_BINARY && shape.sqlType != SQL_VARBINARY &&
        shape.sqlType != SQL_LONGVARBINARY) {
        // SQLite: the value's own storage class decides, as on the embedded
        // backend; the driver tells it through the text's shape only, so
        // whole numbers and reals come back from their text.
        std::string raw;
        // The value is read as UTF-16 bytes, so dividing by the unit size gives the count of code
        // units.
        if (!ReadPieces(st, col, SQL_C_WCHAR, raw, sizeof(SQLWCHAR))) return Value();
        std::string s =
            Narrow(reinterpret_cast<const SQLWCHAR*>(raw.data()), raw.size() / sizeof(SQLWCHAR));
        // A column declared as a date gives a Date whatever its text holds.
        if (shape.declaredDate) return Value::Date(s);
        if (shape.numericStorage && !s.empty()) {
            std::int64_t i = 0;
            // The whole text must parse. "42" becomes Integer 42. "4.5" stops at '.', fails the
            // end check, and then parses as the double 4.5. "4x" fails both and stays text.
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
            if (ec == std::errc() && p == s.data() + s.size()) return Value(i);
            double d = 0;
            auto [q, ec2] = std::from_chars(s.data(), s.data() + s.size(), d);
            if (ec2 == std::errc() && q == s.data() + s.size()) return Value(d);
        }
        // A column with no declared type, such as an expression, becomes a Date only when its text
        // has the stored date shape.
        if (shape.typeName.empty() && IsStoredDate(s)) return Value::Date(s);
        return Value(s);
    }
    // On a server, any type not handled above, character types included, is read as text.
    std::string raw;
    if (!ReadPieces(st, col, SQL_C_WCHAR, raw, sizeof(SQLWCHAR))) return Value();
    return Value(
        Narrow(reinterpret_cast<const SQLWCHAR*>(raw.data()), raw.size() / sizeof(SQLWCHAR)));
}

// Maps ODBC's 1-based column numbers onto the 0-based vector, one ColumnShape per column.
std::vector<ColumnShape> DescribeColumns(SQLHSTMT st, SQLSMALLINT cols, bool sqliteServer) {
    std::vector<ColumnShape> out(static_cast<std::size_t>(cols));
    for (SQLSMALLINT i = 1; i <= cols; ++i) {
        ColumnShape& c = out[static_cast<std::size_t>(i - 1)];
        SQLWCHAR name[512];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN rc = SQLDescribeColW(st, static_cast<SQLUSMALLINT>(i), name, 512, &nameLen, &type,
                                       &size, &digits, &nullable);
        if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, st, "describe");
        // nameLen counts characters and may exceed the buffer when the name is truncated, so it is
        // capped at 511 to leave room for the terminator.
        c.name = Narrow(name, std::min<std::size_t>(static_cast<std::size_t>(nameLen), 511));
        c.sqlType = type;
        c.scale = digits;
        SQLWCHAR typeName[256];
        SQLSMALLINT tlen = 0;
        // SQLColAttributeW reports the type name's length in bytes, hence the division. When the
        // call fails, typeName stays empty.
        if (SQL_SUCCEEDED(SQLColAttributeW(st, static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME,
                                           typeName, sizeof typeName, &tlen, nullptr)))
            c.typeName = Narrow(typeName, std::min<std::size_t>(tlen / sizeof(SQLWCHAR), 255));
        if (sqliteServer) {
            c.declaredDate = DeclaredDate(c.typeName);
            // what SQLite stores as a number comes back as one
            const std::string u = Upper(c.typeName);
            const bool textual = u.find("CHAR") != std::string::npos ||
                                 u.find("TEXT") != std::string::npos ||
                                 u.find("CLOB") != std::string::npos;
            // A column with no type name also counts as numeric. "INTEGER", "REAL" and "" all give
            // true, while "VARCHAR(20)" and "DATETIME" give false.
            c.numericStorage = !textual && !c.declaredDate;
        }
    }
    return out;
}

// Runs a prepared (or direct) statement and collects what it gives.
void RunStatement(SQLHSTMT st, const std::u16string* direct, bool prepared,
                  const std::vector<Value>* params, int& paramBase,
                  const std::vector<StoreRule>* rules, bool server, bool sqliteServer,
                  RunResult& out) {
    // Declared before cleanup, so the buffers outlive the SQL_RESET_PARAMS call in Cleanup's
    // destructor.
    ParamBuffers buffers;
    SQLSMALLINT np = 0;
    if (prepared) {
        // Only a prepared statement is asked for its parameter count. A direct statement binds
        // none, and a failed count is taken as zero.
        if (!SQL_SUCCEEDED(SQLNumParams(st, &np))) np = 0;
    }
    if (np > 0) {
        if (!params) throw DbError("No value given for one or more required parameters.");
        buffers.Reserve(static_cast<std::size_t>(np));
        for (SQLSMALLINT i = 1; i <= np; ++i) {
            // paramBase lets the statements of one text share a single list of values. With base 0
            // and two statements of 2 and 3 parameters, the first takes values 0 and 1, the base
            // becomes 2, and the second takes values 2 to 4.
            const int at = paramBase + i - 1;
            if (at >= static_cast<int>(params->size()))
                throw DbError("Too few values for the parameters of the statement.");
            // Rules are indexed by the parameter's position within this statement, not by at.
            const StoreRule* rule = rules && static_cast<std::size_t>(i) <= rules->size()
                                        ? &(*rules)[static_cast<std::size_t>(i - 1)]
                                        : nullptr;
            BindOne(st, static_cast<SQLUSMALLINT>(i), (*params)[static_cast<std::size_t>(at)], rule,
                    server, buffers);
        }
        paramBase += np;
    }
    // Runs on every exit after binding, throws included. It closes any open cursor and, when
    // parameters were bound, drops their bindings so the next run starts unbound.
    struct Cleanup {
        SQLHSTMT st;
        bool params;
        ~Cleanup() {
            SQLFreeStmt(st, SQL_CLOSE);
            if (params) SQLFreeStmt(st, SQL_RESET_PARAMS);
        }
    } cleanup{st, np > 0};

    SQLRETURN rc;
    if (direct) {
        // A copy, because W needs a mutable buffer.
        std::u16string text = *direct;
        rc = SQLExecDirectW(st, W(text), static_cast<SQLINTEGER>(text.size()));
    } else {
        rc = SQLExecute(st);
    }
    // SQL_SUCCESS_WITH_INFO counts as success, so only an error or an invalid handle throws here.
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) Throw(SQL_HANDLE_STMT, st, "execute");
    // No parameter is bound for data supplied at execution, so the statement cannot be completed.
    if (rc == SQL_NEED_DATA)
        throw DbError("The statement asked for data the program did not give.");
    // SQL_NO_DATA: a change that touched no row; nothing to read.
    while (rc != SQL_NO_DATA) {
        SQLSMALLINT cols = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(st, &cols))) Throw(SQL_HANDLE_STMT, st, "columns");
        if (cols > 0) {
            // Only the first result that has columns is collected. Later ones are still fetched to
            // the end so that SQLMoreResults can move past them.
            const bool collect = !out.haveResult;
            std::vector<ColumnShape> shape;
            Recordset rs;
            if (collect) {
                shape = DescribeColumns(st, cols, sqliteServer);
                std::vector<std::string> names, types;
                for (auto& c : shape) {
                    names.push_back(c.name);
                    types.push_back(c.typeName);
                }
                rs = Recordset(std::move(names), std::move(types));
            }
            for (;;) {
                SQLRETURN f = SQLFetch(st);
                if (f == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(f)) Throw(SQL_HANDLE_STMT, st, "fetch");
                if (!collect) continue;
                std::vector<Value> row;
                row.reserve(static_cast<std::size_t>(cols));
                for (SQLSMALLINT i = 1; i <= cols; ++i)
                    row.push_back(ReadCell(st, static_cast<SQLUSMALLINT>(i),
                                           shape[static_cast<std::size_t>(i - 1)], sqliteServer));
                rs.AddRow(std::move(row));
            }
            if (collect) {
                out.result = std::move(rs);
                out.haveResult = true;
            }
        } else {
            SQLLEN n = -1;
            // The count is -1 when unknown, and only a positive count adds to the total.
            if (SQL_SUCCEEDED(SQLRowCount(st, &n)) && n > 0) out.changed += n;
        }
        // SQL_NO_DATA ends the loop, and SQL_SUCCESS_WITH_INFO goes on to the next result.
        rc = SQLMoreResults(st);
        if (rc == SQL_ERROR) Throw(SQL_HANDLE_STMT, st, "more results");
    }
}

}  // namespace odbc

using namespace odbc;

// ---------------------------------------------------------------------------
// Connection string.

namespace {

// An attribute value as the driver manager reads it: braces around a value
// that holds a separator or a brace, a closing brace doubled.
std::string AttributeValue(const std::string& v) {
    // A value without ';', '{', '}' or '=' and without a leading space is returned as it is.
    // "pa;ss" becomes "{pa;ss}", and "a}b" becomes "{a}}b}".
    if (v.find_first_of(";{}=") == std::string::npos && (v.empty() || (v.front() != ' '))) return v;
    std::string out = "{";
    for (char c : v) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

// The database file as the SQLite driver reads it. That driver takes an
// attribute's value up to the next ';' and knows no braces, so a name
// holding ';', '{' or '}' cannot reach it as written (nor between braces,
// which it would keep as part of the name, and a ';' inside would still end
// the value and start another attribute). Such a name, and one the driver
// would itself read as a URI or trim, goes as a "file:" URI with every
// character outside the plain ones percent-encoded, which SQLite opens as
// the file of that name.
std::string SqliteDriverDatabase(const std::string& file) {
    const bool edgeBlank =
        !file.empty() && (std::isspace(static_cast<unsigned char>(file.front())) ||
                          std::isspace(static_cast<unsigned char>(file.back())));
    // A prefix of "file:" in any case goes the URI route, so the driver cannot read the name
    // itself as a URI.
    if (file.find_first_of(";{}") == std::string::npos && !edgeBlank &&
        Lower(file.substr(0, 5)) != "file:")
        return file;
    // an absolute path takes an empty authority: file:///folder/name
    std::string uri = !file.empty() && file.front() == '/' ? "file://" : "file:";
    for (const char ch : file) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (std::isalnum(u) || std::string_view("/-._~").find(ch) != std::string_view::npos) {
            uri += ch;
        } else {
            char hex[4];
            // Each byte, including each byte of a multi-byte UTF-8 character, becomes '%' and two
            // uppercase hex digits. The buffer holds those three characters and the terminator.
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            uri += hex;
        }
    }
    return uri;
}

}  // namespace

std::string OdbcConnectionString(const OdbcOptions& o, const ConnectionProperties& props,
                                 bool withPassword) {
    std::string s = "DRIVER=" + AttributeValue(o.driver) + ";";
    // A database set in the options wins over the properties' catalog.
    const std::string database = o.database.empty() ? props.InitialCatalog : o.database;
    if (o.translate) {
        // the SQLite driver: a database file; a missing one is no database
        s += "Database=" + SqliteDriverDatabase(database) + ";";
        // The file is opened but not created unless createDatabase is set.
        s += std::string("NoCreat=") + (o.createDatabase ? "0" : "1") + ";";
        // every commit on disk, as on the embedded backend (the driver's
        // default syncs less)
        s += "SyncPragma=FULL;";
        // The timeout is given in seconds and passed to the driver in milliseconds, with at least
        // 1 second: a timeout of 0 gives 1000 and 15 gives 15000.
        s += "Timeout=" + std::to_string(std::max(1, props.ConnectionTimeout) * 1000) + ";";
        if (!o.runtimeExtension.empty()) s += "LoadExt=" + AttributeValue(o.runtimeExtension) + ";";
    } else {
        const std::string server =
            sql::TrimBlanksAndTabs(o.server.empty() ? props.DataSource : o.server);
        s += "SERVER=" + AttributeValue(server) + ";";
        // A port of zero or less is left out, so the driver's default applies.
        if (o.port > 0) s += "PORT=" + std::to_string(o.port) + ";";
        s += "DATABASE=" + AttributeValue(sql::TrimBlanksAndTabs(database)) + ";";
        s += "UID=" + AttributeValue(props.UserId) + ";";
        if (withPassword) s += "PWD=" + AttributeValue(props.Password) + ";";
    }
    if (!o.attributes.empty()) {
        // Extra attributes are appended unbraced after the generated ones, and a closing ';' is
        // added when missing.
        s += o.attributes;
        if (s.back() != ';') s += ';';
    }
    return s;
}

// ---------------------------------------------------------------------------
// The connection.

OdbcConnection::OdbcConnection(ConnectionProperties props, OdbcOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(*this)) {
    props_ = std::move(props);
}

OdbcConnection::~OdbcConnection() {
    // Unlike Close, no open check is made and no rollback is sent here.
    impl_->Disconnect();
}

bool OdbcConnection::IsOpen() const {
    // The connection counts as open exactly while the Impl holds a connection handle.
    return impl_->dbc != SQL_NULL_HDBC;
}

const std::string& OdbcConnection::ServerProduct() const {
    return impl_->product;
}

std::size_t OdbcConnection::CachedTexts() const {
    return impl_->cache.Size();
}

namespace {

// A held application lock of a session; given back when the hold goes.
class SessionLockHold : public Connection::Hold {
  public:
    // giveBack runs once, when the hold is destroyed. Any exception it throws is swallowed, since
    // a destructor must not throw.
    explicit SessionLockHold(std::function<void()> giveBack) : giveBack_(std::move(giveBack)) {}
    ~SessionLockHold() override {
        try {
            giveBack_();
        } catch (...) {
            // a session that ended gave the lock back with it
        }
    }

  private:
    std::function<void()> giveBack_;
};

}  // namespace

Connection::LockTry OdbcConnection::TryLock(const std::string& name, const std::string& holder) {
    if (!IsOpen()) throw DbError("Operation is not allowed when the object is closed.");
    if (impl_->sqlite) return Connection::TryLock(name, holder);
    // The name is prefixed and quoted as a Unicode literal, and the same text is used later for
    // the release.
    const std::string resource = QuoteN("backoffice " + name);
    Recordset r = impl_->Direct(
        "DECLARE @granted int; EXEC @granted = sp_getapplock @Resource = " + resource +
        ", @LockMode = N'Exclusive', @LockOwner = N'Session', @LockTimeout = 0; SELECT @granted "
        "AS Granted");
    // A missing row is given the value -999 so that it falls into the error branch below. Zero and
    // positive results mean the lock was granted.
    const long long granted = r.Eof() ? -999 : r.Field(0).Int();
    if (granted == -1) return {nullptr, {}};  // another session holds it
    if (granted < 0)
        throw DbError("The lock \"" + name + "\" could not be taken (sp_getapplock returned " +
                      std::to_string(granted) + ").");
    // The release captures this, so a hold must not outlive the connection. While the connection
    // is closed, nothing is sent.
    return {std::make_unique<SessionLockHold>([this, resource] {
                if (IsOpen())
                    impl_->Direct("EXEC sp_releaseapplock @Resource = " + resource +
                                  ", @LockOwner = N'Session'");
            }),
            {}};
}

Connection::LockLook OdbcConnection::LookAtLock(const std::string& name) {
    if (!IsOpen()) throw DbError("Operation is not allowed when the object is closed.");
    if (impl_->sqlite) return Connection::LookAtLock(name);
    // The applock's state: whether an exclusive hold could be granted now,
    // asked without taking one. The server keeps no count of holds, nor the
    // holder's words.
    Recordset r = impl_->Direct("SELECT APPLOCK_TEST(N'public', " + QuoteN("backoffice " + name) +
                                ", N'Exclusive', N'Session') AS Free");
    LockLook out;
    // APPLOCK_TEST gives 0 when an exclusive hold could not be granted now. That counts as held,
    // while a missing row counts as free.
    out.held = !r.Eof() && r.Field(0).Int() == 0;
    return out;
}

bool OdbcConnection::BackupFilesOnServer() const {
    // The SQLite driver's "server" is this computer: its backups are files
    // here, as on the embedded backend.
    return !impl_->sqlite;
}

void OdbcConnection::Open() {
    if (IsOpen()) throw DbError("Operation is not allowed when the object is open.");
    impl_->Connect();
    // A newly opened connection has no transaction.
    depth_ = 0;
}

void OdbcConnection::Close() {
    if (!IsOpen()) throw DbError("Operation is not allowed when the object is closed.");
    // Any open transaction is rolled back on the driver before disconnecting, whatever the nesting
    // depth.
    if (depth_ > 0) SQLEndTran(SQL_HANDLE_DBC, impl_->dbc, SQL_ROLLBACK);
    depth_ = 0;
    impl_->Disconnect();
}

Recordset OdbcConnection::Execute(std::string_view sqlText) {
    return Run(sqlText, nullptr);
}

Recordset OdbcConnection::Execute(std::string_view sqlText, const std::vector<Value>& params) {
    return Run(sqlText, &params);
}

Recordset OdbcConnection::Run(std::string_view sqlText, const std::vector<Value>* params) {
    if (!IsOpen()) throw DbError("Operation is not allowed when the object is closed.");
    return impl_->Run(sqlText, params);
}

void OdbcConnection::BeginTrans() {
    Begin(true);
}

// The table name is unused. Changes inside such a transaction are never committed, because
// EndPrivateTable rolls them back.
void OdbcConnection::BeginPrivateTable(const std::string& table) {
    (void)table;
    Begin(false);
}

void OdbcConnection::EndPrivateTable(const std::string& table) {
    (void)table;
    RollbackTrans();
}

void OdbcConnection::Begin(bool writeLock) {
    if (!IsOpen()) throw DbError("Operation is not allowed when the object is closed.");
    // At depth 0, turning autocommit off starts the driver's transaction. If taking the lock then
    // fails, that transaction is rolled back, depth_ stays 0, and the lock failure is rethrown in
    // place of any rollback error.
    if (depth_ == 0) {
        impl_->SetAutoCommit(false);
        if (writeLock) {
            try {
                impl_->TakeWriteLock();
            } catch (...) {
                try {
                    impl_->EndTransaction(false);
                } catch (...) {
                }
                throw;
            }
        }
    } else {
        // inside a private table's transaction, which took none; taken
        // before the savepoint, so that rolling back to it keeps the lock
        if (writeLock) impl_->TakeWriteLock();
        // The savepoint is numbered by the depth before the increment, so going from depth 1 to 2
        // creates savepoint 1.
        impl_->Savepoint(depth_, Impl::SavepointStep::Begin);
    }
    ++depth_;
}

void OdbcConnection::CommitTrans() {
    if (!IsOpen() || depth_ == 0) throw DbError("No transaction is active.");
    // level is the depth left after the commit. At depth 2, for example, savepoint 1 is released
    // and depth_ becomes 1, while at depth 1 the whole transaction commits.
    const int level = depth_ - 1;
    if (level == 0) {
        impl_->EndTransaction(true);
    } else {
        impl_->Savepoint(level, Impl::SavepointStep::Release);
    }
    depth_ = level;
}

void OdbcConnection::RollbackTrans() {
    if (!IsOpen() || depth_ == 0) throw DbError("No transaction is active.");
    // Decrementing first gives the same numbering as Begin: rolling back from depth 2 goes to
    // savepoint 1.
    --depth_;
    if (depth_ == 0)
        impl_->EndTransaction(false);
    else
        impl_->Savepoint(depth_, Impl::SavepointStep::Rollback);
}

void OdbcConnection::MakeSelfContained() {
    if (!IsOpen()) throw DbError("Operation is not allowed when the object is closed.");
    if (depth_ > 0)
        throw DbError("The database cannot be made self-contained within a transaction.");
    // A server keeps its databases whole itself.
    if (!impl_->sqlite) return;
    impl_->Direct("PRAGMA wal_checkpoint(TRUNCATE)");
    Recordset mode = impl_->Direct("PRAGMA journal_mode=DELETE");
    const std::string m = mode.RecordCount() > 0 ? Lower(mode.Field(0).Text()) : "";
    if (m != "delete")
        throw DbError("The database " + props_.InitialCatalog +
                      " could not be made self-contained: its journal mode stays \"" + m +
                      "\" (is another connection using it?).");
}

void OdbcConnection::CheckIntegrity() {
    if (!IsOpen()) throw DbError("Operation is not allowed when the object is closed.");
    if (impl_->sqlite) {
        // The first row reads "ok" when no problem is found. Otherwise it is the first problem
        // found, and an empty result is reported as an empty message.
        Recordset r = impl_->Direct("PRAGMA quick_check");
        const std::string first = r.RecordCount() > 0 ? r.Field(0).Text() : "";
        if (first != "ok")
            throw DbError("The database " + props_.InitialCatalog + " is damaged: " + first);
        return;
    }
    // The server reads every page; a fault is an error of the statement.
    impl_->Direct("DBCC CHECKDB WITH PHYSICAL_ONLY, NO_INFOMSGS");
}

}  // namespace sql
