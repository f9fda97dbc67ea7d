#pragma once

// How a value written into a column becomes what the column stores, as SQL
// Server converts a value it stores: dates in the stored form "YYYY-MM-DD
// HH:MM:SS" (smalldatetime to whole minutes, date to whole days), exact
// numerics and money rounded to their scale, whole numbers truncated, bit 0 or
// 1, and SQL Server's errors for what it refuses (a text that is no number, a
// number too large for the type, a text longer than its column).
//
// The dialect applies it to literals as it translates, the backend to bound
// values as it binds them, and the runtime function bo_store(x, type) to any
// other value written into a column, so every path stores the same form.

#include <string>
#include <string_view>

namespace sql {

struct StoreRule {
    enum class Kind : unsigned char { None, Text, Whole, Bit, Exact, Float, Date };
    Kind kind = Kind::None;
    long long length = -1;       // Text: characters; -1 without limit
    int scale = 0;               // Exact
    double limit = 0;            // Exact: values stay below 10^(precision - scale)
    double low = 0, high = 0;    // money, smallmoney: the values they hold, bounds included
    long long min = 0, max = 0;  // Whole
    char date = 't';             // Date: 't' datetime, 's' smalldatetime, 'd' date
    std::string name;            // the type's name in SQL Server's messages: "int", "numeric"
    std::string type;            // the type as bo_store takes it: "numeric(5,2)", "varchar(50)"
    // A column that refuses NULL where SQLite would take it (a whole-number
    // key that is SQLite's rowid), with SQL Server's message.
    bool notNull = false;
    std::string nullError;

    bool operator==(const StoreRule& o) const {
        return kind == o.kind && length == o.length && scale == o.scale && limit == o.limit &&
               low == o.low && high == o.high && min == o.min && max == o.max && date == o.date &&
               notNull == o.notNull && nullError == o.nullError;
    }
};

// The rule of a column of a declared type as SQLite reports it ("numeric
// REAL(18,2)", "varchar(50) COLLATE ...", "smalldatetime TEXT COLLATE
// BO_DATE") or of a SQL Server type ("numeric(5,2)"). Kind None for types
// whose values are stored as they come.
StoreRule StoreRuleOf(std::string_view declType);

// One value on its way into a column. text may point into another buffer.
struct StoreScalar {
    enum class Kind : unsigned char { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    long long i = 0;
    double d = 0;
    std::string_view text;
};

// Brings in to the rule's stored form in out (out.text points into in.text or
// into buf). Returns false with SQL Server's message in *error when SQL Server
// refuses to store the value.
bool ToStored(const StoreRule& rule, const StoreScalar& in, StoreScalar& out, std::string& buf,
              std::string* error);

class Value;

// A bound value written straight into a column, in the column's stored form,
// for every backend's binder: false when the value goes as it is (no rule,
// NULL, a blob); true with the stored form in out (out.text points into the
// value or into buf). Throws DbError with SQL Server's message for a NULL key
// or a value the column refuses.
bool StoredFormOf(const Value& v, const StoreRule* rule, StoreScalar& out, std::string& buf);

}  // namespace sql
