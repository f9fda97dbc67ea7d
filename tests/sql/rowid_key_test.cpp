// A key of one whole-number column is made SQLite's rowid (looked up without
// an index of its own). SQLite would number a NULL written into it or a row
// that leaves it out; the layer refuses both by every write path with SQL
// Server's message, and keeps the range of the column's own type. Tables made
// before keep their shape.

#include <sqlite3.h>

#include <string>

#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

using RowidKey = DialectDb;

// Prepends EXPLAIN QUERY PLAN and joins the detail column (column 3) of every plan row, each
// followed by ";". If preparing fails it returns "ERR " and the message, so a search for a plan
// phrase in the result fails instead of crashing.
std::string QueryPlan(sqlite3* db, const std::string& query) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + query).c_str(), -1, &st, nullptr) !=
        SQLITE_OK)
        return std::string("ERR ") + sqlite3_errmsg(db);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* d = sqlite3_column_text(st, 3);
        out += d ? reinterpret_cast<const char*>(d) : "";
        out += ";";
    }
    sqlite3_finalize(st);
    return out;
}

// Replaces each "%T" with the table name, including several in one text: the "insert expression"
// path below names its table twice.
std::string Fill(std::string s, const std::string& table) {
    for (std::size_t p; (p = s.find("%T")) != std::string::npos;) s.replace(p, 2, table);
    return s;
}

// The tables whose key becomes the rowid, each with a row K = 1.
struct KeyTable {
    const char* name;
    const char* create;
};
// The same kind of key spelled four ways: inline, bracketed with CLUSTERED and ON [PRIMARY], as a
// table constraint, and as a named column constraint. TTiny's key has no NOT NULL, yet the null
// tests below expect it to refuse NULL like the others.
const KeyTable kKeyTables[] = {
    {"TInt", "CREATE TABLE TInt (K int NOT NULL PRIMARY KEY, v varchar(10) NULL)"},
    {"TBig",
     "CREATE TABLE [dbo].[TBig] ([K] [bigint] NOT NULL PRIMARY KEY CLUSTERED, [v] "
     "[varchar] (10) NULL) ON [PRIMARY]"},
    {"TSmall",
     "CREATE TABLE TSmall (K smallint NOT NULL, v varchar(10) NULL, CONSTRAINT "
     "PK_TSmall PRIMARY KEY CLUSTERED (K))"},
    {"TTiny", "CREATE TABLE TTiny (K tinyint CONSTRAINT PK_TTiny PRIMARY KEY, v varchar(10) NULL)"},
};

// "USING INTEGER PRIMARY KEY" is the phrase SQLite's plan shows for a lookup by rowid, so finding
// it proves the key is the rowid and not an indexed column.
TEST_F(RowidKey, AWholeNumberKeyIsTheRowidAndOtherKeysAreNot) {
    for (const auto& t : kKeyTables) {
        Exec(t.create);
        EXPECT_NE(QueryPlan(db_->Handle(), Fill("SELECT v FROM %T WHERE K = 1", t.name))
                      .find("USING INTEGER PRIMARY KEY"),
                  std::string::npos)
            << t.name;
    }
    // composite, exact-numeric, descending and identity keys keep their shapes
    Exec(
        "CREATE TABLE TPair (A int NOT NULL, B int NOT NULL, CONSTRAINT PK_TPair PRIMARY KEY (A, "
        "B))");
    Exec("CREATE TABLE TNum (K numeric(18,0) NOT NULL PRIMARY KEY)");
    Exec("CREATE TABLE TDesc (K int NOT NULL PRIMARY KEY DESC)");
    Exec("CREATE TABLE TIdent (K int IDENTITY(1,1) NOT NULL PRIMARY KEY, v int NULL)");
    // These keys must still be looked up through SQLite's automatic index for the PRIMARY KEY
    // constraint. TIdent is checked by the numbering its identity gives instead.
    for (const char* q : {"SELECT * FROM TPair WHERE A = 1 AND B = 1",
                          "SELECT * FROM TNum WHERE K = 1", "SELECT * FROM TDesc WHERE K = 1"})
        EXPECT_NE(QueryPlan(db_->Handle(), q).find("USING COVERING INDEX sqlite_autoindex"),
                  std::string::npos)
            << q;
    // One batch inserts without the key and then selects, so "1|5" shows that the identity
    // numbered the first row 1.
    EXPECT_EQ(Rows("insert into TIdent (v) values (5) select K, v from TIdent"), "1|5");
}

// Every way a NULL reaches the key, and the rows that leave it out.
struct NullPath {
    const char* name;
    const char* sql;  // %T: the table
    bool boundNull;   // binds one NULL
    const char* verb;
};
// The NULL reaches the key as a literal, a bound parameter, a subquery over no rows (only K = 1
// exists, so MAX over K > 9 is NULL), Src's NULL column, or an omitted or defaulted key. verb
// picks the last word of the expected message.
const NullPath kNullPaths[] = {
    {"insert literal", "INSERT INTO %T (K, v) VALUES (NULL, 'x')", false, "INSERT"},
    {"insert positional", "INSERT INTO %T VALUES (NULL, 'x')", false, "INSERT"},
    {"insert bound", "INSERT INTO %T (v, K) VALUES ('x', ?)", true, "INSERT"},
    {"insert expression", "INSERT INTO %T (K, v) VALUES ((SELECT MAX(K) FROM %T WHERE K > 9), 'x')",
     false, "INSERT"},
    {"insert select", "INSERT INTO %T (K, v) SELECT NULL, 'x'", false, "INSERT"},
    {"insert select of a column", "INSERT INTO %T (K, v) SELECT n, 'x' FROM Src", false, "INSERT"},
    {"insert without the key", "INSERT INTO %T (v) VALUES ('x')", false, "INSERT"},
    {"insert select without the key", "INSERT INTO %T (v) SELECT 'x'", false, "INSERT"},
    {"insert default values", "INSERT INTO %T DEFAULT VALUES", false, "INSERT"},
    {"update literal", "UPDATE %T SET K = NULL WHERE K = 1", false, "UPDATE"},
    {"update bound", "UPDATE dbo.%T SET v = 'y', K = ? WHERE K = 1", true, "UPDATE"},
    {"update expression", "UPDATE %T SET K = (SELECT n FROM Src) WHERE K = 1", false, "UPDATE"},
    {"update join", "UPDATE t SET K = s.n FROM %T t INNER JOIN Src s ON 1 = 1 WHERE t.K = 1", false,
     "UPDATE"},
};

TEST_F(RowidKey, NullOrNoKeyIsRefusedByEveryWritePath) {
    // Src holds exactly one NULL row, so the select, subquery and join paths each deliver one NULL
    // key.
    Exec("CREATE TABLE Src (n int NULL)");
    Exec("INSERT INTO Src VALUES (NULL)");
    for (const auto& t : kKeyTables) {
        Exec(t.create);
        // Each table is seeded once with K = 1. Every path must fail and leave this row as it was,
        // so the check below also proves that a refused UPDATE changed neither K nor v.
        Exec(Fill("INSERT INTO %T (K, v) VALUES (1, 'a')", t.name));
        for (const auto& p : kNullPaths) {
            std::string text = Fill(p.sql, t.name);
            SCOPED_TRACE(std::string(t.name) + " by " + p.name + ": " + text);
            // The placeholder makes a write that wrongly succeeds show up as a message mismatch
            // rather than pass silently.
            std::string error = "(no error)";
            try {
                if (p.boundNull)
                    db_->Execute(text, {sql::Value()});
                else
                    db_->Execute(text);
            } catch (const sql::DbError& e) {
                error = e.what();
            }
            // The table name is spliced into SQL Server's wording; only the verb changes between
            // INSERT and UPDATE paths.
            EXPECT_EQ(error, std::string("Cannot insert the value NULL into column 'K', table '") +
                                 t.name + "'; column does not allow nulls. " + p.verb + " fails.");
            EXPECT_EQ(Rows(Fill("SELECT K, v FROM %T", t.name)), "1|a");
        }
    }
}

TEST_F(RowidKey, KeysTakeTheRangeAndFormOfTheirType) {
    // One value per case, tried once as a SQL literal and once as a bound parameter; both forms
    // must give the same result.
    struct RangeCase {
        const char* table;
        const char* literal;
        sql::Value param;
        const char* result;  // the stored key, or "ERR: " and the refusal
    };
    // Worked bounds: 2147483647 is int's maximum and is stored, while one more overflows. '12' is
    // converted and 7.9 is cut to 7. tinyint takes 255 but not -1, and smallint refuses -40000.
    // bigint keeps 3000000000.
    const RangeCase cases[] = {
        {"TInt", "2147483647", sql::Value(std::int64_t{2147483647}), "2147483647"},
        {"TInt", "2147483648", sql::Value(std::int64_t{2147483648LL}),
         "ERR: Arithmetic overflow error converting expression to data type int."},
        {"TInt", "'12'", sql::Value("12"), "12"},
        {"TInt", "7.9", sql::Value(7.9), "7"},
        {"TInt", "'abc'", sql::Value("abc"),
         "ERR: Conversion failed when converting the varchar value 'abc' to data type int."},
        {"TBig", "3000000000", sql::Value(std::int64_t{3000000000LL}), "3000000000"},
        {"TSmall", "-40000", sql::Value(-40000),
         "ERR: Arithmetic overflow error converting expression to data type smallint."},
        {"TTiny", "255", sql::Value(255), "255"},
        {"TTiny", "-1", sql::Value(-1),
         "ERR: Arithmetic overflow error converting expression to data type tinyint."},
    };
    for (const auto& t : kKeyTables) Exec(t.create);
    for (const auto& k : cases) {
        for (bool bound : {false, true}) {
            SCOPED_TRACE(std::string(k.table) + " " + k.literal + (bound ? " bound" : " literal"));
            // Emptying the table first keeps an earlier successful insert of the same key from
            // turning the next attempt into a duplicate-key error.
            Exec(std::string("DELETE FROM ") + k.table);
            std::string insert = std::string("INSERT INTO ") + k.table + " (K, v) VALUES (" +
                                 (bound ? "?" : k.literal) + ", 'a')";
            std::string got;
            try {
                if (bound)
                    db_->Execute(insert, {k.param});
                else
                    db_->Execute(insert);
                // The key is read back only after the insert succeeded, so a stored value and a
                // refusal never mix in got.
                got = Rows(std::string("SELECT K FROM ") + k.table);
            } catch (const sql::DbError& e) {
                got = std::string("ERR: ") + e.what();
            }
            EXPECT_EQ(got, k.result);
        }
    }
}

TEST_F(RowidKey, DuplicatesAndColumnChangesBehaveAsBefore) {
    Exec(kKeyTables[0].create);
    Exec("INSERT INTO TInt VALUES (1, 'a')");
    // The second row reuses key 1 and must be refused with exactly this error number.
    try {
        db_->Execute("INSERT INTO TInt VALUES (1, 'b')");
        ADD_FAILURE() << "no error for a duplicate key";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), -2147217873);
    }
    // a rebuild for another column's change keeps the key as the rowid and
    // its refusals
    Exec("ALTER TABLE TInt ALTER COLUMN v varchar(20) NULL");
    EXPECT_NE(QueryPlan(db_->Handle(), "SELECT v FROM TInt WHERE K = 1")
                  .find("USING INTEGER PRIMARY KEY"),
              std::string::npos);
    // Rows returns "ERR: " and the message on failure, so a refusal can be compared as text.
    EXPECT_EQ(Rows("INSERT INTO TInt (v) VALUES ('c')"),
              "ERR: Cannot insert the value NULL into column 'K', table 'TInt'; column does not "
              "allow nulls. INSERT fails.");
    EXPECT_EQ(Rows("INSERT INTO TInt VALUES (3000000000, 'c')"),
              "ERR: Arithmetic overflow error converting expression to data type int.");
    // Moving the only key from 1 to 2 through the rowid keeps the row's other value: "2|a".
    EXPECT_EQ(Rows("UPDATE TInt SET K = K + 1 SELECT K, v FROM TInt"), "2|a");
}

// Created straight through sqlite3_exec, bypassing the layer, so the bigint key gets plain
// SQLite's shape: only a column typed exactly INTEGER becomes the rowid there.
TEST_F(RowidKey, TablesMadeBeforeKeepTheirShape) {
    // the shape the layer gave a whole-number key before: an index of its own
    ASSERT_EQ(sqlite3_exec(db_->Handle(),
                           "CREATE TABLE Old ([K] bigint NOT NULL PRIMARY KEY, [v] varchar(10) "
                           "COLLATE SQL_Latin1_General_CP1_CI_AS NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Each pair is a statement and its expected rows; "" is used for statements that return none.
    dialect_test::RunCases(*db_, {
                                     {"insert into Old values (5, 'a')", ""},
                                     {"select K, v from Old where K = 5", "5|a"},
                                     {"update Old set K = 6 where K = 5", ""},
                                     {"select K from Old", "6"},
                                 });
    // The old table still answers through its automatic index, so using it did not rebuild it into
    // the new shape.
    EXPECT_NE(QueryPlan(db_->Handle(), "SELECT v FROM Old WHERE K = 6").find("sqlite_autoindex"),
              std::string::npos);
}

}  // namespace
