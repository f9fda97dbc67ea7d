// Values written into columns take the column's stored form by every path
// (literal, bound parameter, INSERT ... SELECT, UPDATE ... SET from a value
// known only when it runs, UPDATE with a join), and values SQL Server refuses
// are refused with its messages. Also the date-part translations over stored
// dates and SUBSTRING's edges.

#include <sqlite3.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/sql/DbError.h"
#include "core/sql/dialect/SqlServerDialect.h"
#include "core/sql/dialect/SqlTokenizer.h"
#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

using Stored = DialectDb;

// "typeof:value" of each row of a query, straight from SQLite, so that the
// form a value is stored in shows (12 and 12.0 differ).
std::string Raw(sqlite3* db, const std::string& query) {
    sqlite3_stmt* st = nullptr;
    // A failed prepare returns "ERR " and SQLite's message instead of throwing.
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return std::string("ERR ") + sqlite3_errmsg(db);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Only the first column is read, and rows are joined by ';'. A query with no rows gives
        // "", which the refusal test relies on.
        if (!out.empty()) out += ";";
        const unsigned char* v = sqlite3_column_text(st, 0);
        switch (sqlite3_column_type(st, 0)) {
            // For NULL the text pointer is null, so the row reads just "null".
            case SQLITE_NULL:
                out += "null";
                break;
            case SQLITE_INTEGER:
                out += "int:";
                break;
            case SQLITE_FLOAT:
                out += "real:";
                break;
            default:
                out += "text:";
        }
        if (v) out += reinterpret_cast<const char*>(v);
    }
    sqlite3_finalize(st);
    return out;
}

// Each case gives one value in two forms: a literal for the textual paths and a bound Value for
// the bound ones. Both must store the same way.
struct WriteCase {
    const char* type;     // the column's SQL Server type
    const char* literal;  // the value as SQL text
    sql::Value param;     // the same value bound
    const char* stored;   // as Raw() shows the stored value
};

// The ways a value reaches a column. Each writes row `id` of T.
struct Path {
    const char* name;
    const char* setup;  // run first, with the id ("" for none)
    const char* sql;    // %V: the literal, %I: the id
    bool bound;         // binds the value (and then the id)
};

// Each test numbers these paths 1 to 9 and uses the number as the row id, so every path writes its
// own row of T. The update paths first insert a row with only id, leaving c NULL. The Src paths
// put the literal into the typeless Src.v, so the value reaches T only while the statement runs.
// The positional path relies on T's columns being id, then c.
const Path kPaths[] = {
    {"insert literal", "", "INSERT INTO T (id, c) VALUES (%I, %V)", false},
    {"insert bound", "", "INSERT INTO T (c, id) VALUES (?, %I)", true},
    {"insert select", "INSERT INTO Src (k, v) VALUES (%I, %V)",
     "INSERT INTO T (id, c) SELECT k, v FROM Src WHERE k = %I", false},
    {"insert select positional", "INSERT INTO Src (k, v) VALUES (%I, %V)",
     "INSERT INTO T SELECT k, v FROM Src WHERE k = %I", false},
    {"update literal", "INSERT INTO T (id) VALUES (%I)", "UPDATE T SET c = %V WHERE id = %I",
     false},
    {"update bound", "INSERT INTO T (id) VALUES (%I)", "UPDATE dbo.T SET c = ? WHERE id = %I",
     true},
    {"update expression", "INSERT INTO Src (k, v) VALUES (%I, %V); INSERT INTO T (id) VALUES (%I)",
     "UPDATE T SET c = (SELECT v FROM Src WHERE k = %I) WHERE id = %I", false},
    {"update join", "INSERT INTO Src (k, v) VALUES (%I, %V); INSERT INTO T (id) VALUES (%I)",
     "UPDATE T SET c = s.v FROM T INNER JOIN Src s ON s.k = T.id WHERE T.id = %I", false},
    {"update from other", "INSERT INTO Src (k, v) VALUES (%I, %V); INSERT INTO T (id) VALUES (%I)",
     "UPDATE T SET c = Src.v FROM Src WHERE Src.k = T.id AND T.id = %I", false},
};

// Replaces every %V first, then every %I, and each search restarts at the front. A literal holding
// "%V" would loop forever, and one holding "%I" would have it replaced by the id, so no literal
// may contain either.
std::string Fill(std::string s, const std::string& literal, int id) {
    for (std::size_t p; (p = s.find("%V")) != std::string::npos;) s.replace(p, 2, literal);
    for (std::size_t p; (p = s.find("%I")) != std::string::npos;)
        s.replace(p, 2, std::to_string(id));
    return s;
}

// Src.v has no type (made by SQLite itself): it keeps a value exactly as
// written, so that reading it into T is a value the translator cannot know.
void MakeTables(sql::SqliteConnection& c, const std::string& type) {
    // The drops are SQL Server text run through the translator. Src is dropped here but created by
    // the caller, because creating it through the translator would give v a type.
    c.Execute("IF OBJECT_ID('T') IS NOT NULL DROP TABLE T");
    c.Execute("IF OBJECT_ID('Src') IS NOT NULL DROP TABLE Src");
    c.Execute("CREATE TABLE T (id int NOT NULL, c " + type + " NULL)");
}

TEST_F(Stored, EveryWritePathStoresTheColumnsForm) {
    // smalldatetime rounds to the minute (10:30:40 up, 10:29:29 down). numeric rounds halves away
    // from zero (-0.125 to -0.13), int truncates (7.9 to 7), and bit makes any nonzero value 1.
    // varchar drops blanks past its length but keeps those within it.
    const WriteCase cases[] = {
        {"smalldatetime", "'07/04/2011 10:30:40'", sql::Value("7/4/2011 10:30:40"),
         "text:2011-07-04 10:31:00"},
        {"smalldatetime", "'2011-07-04 10:29:29'", sql::Value::Date("2011-07-04 10:29:29"),
         "text:2011-07-04 10:29:00"},
        {"datetime", "'7/4/2011 10:30:40 PM'", sql::Value("7/4/2011 10:30:40 PM"),
         "text:2011-07-04 22:30:40"},
        {"datetime", "'20110704'", sql::Value("20110704"), "text:2011-07-04 00:00:00"},
        {"date", "'2011-07-04 10:30:00'", sql::Value("2011-07-04 10:30:00"),
         "text:2011-07-04 00:00:00"},
        {"numeric(18,2)", "2.675", sql::Value(2.675), "real:2.68"},
        {"numeric(18,2)", "'12.345'", sql::Value("12.345"), "real:12.35"},
        {"numeric(18,2)", "-0.125", sql::Value(-0.125), "real:-0.13"},
        {"numeric(18,0)", "12.5", sql::Value(12.5), "real:13.0"},
        {"decimal(9,3)", "7", sql::Value(7), "real:7.0"},
        {"money", "1.23456", sql::Value(1.23456), "real:1.2346"},
        {"money", "-922337203685477", sql::Value(-922337203685477.0), "real:-922337203685477.0"},
        {"money", "'$922,337,203,685,477'", sql::Value("$922,337,203,685,477"),
         "real:922337203685477.0"},
        {"smallmoney", "214748.3647", sql::Value(214748.3647), "real:214748.3647"},
        {"smallmoney", "-214748.3648", sql::Value(-214748.3648), "real:-214748.3648"},
        {"int", "7.9", sql::Value(7.9), "int:7"},
        {"int", "'12'", sql::Value("12"), "int:12"},
        {"int", "-2147483648", sql::Value(std::int64_t{-2147483648LL}), "int:-2147483648"},
        {"bigint", "3000000000", sql::Value(std::int64_t{3000000000LL}), "int:3000000000"},
        {"bit", "5", sql::Value(5), "int:1"},
        {"bit", "0", sql::Value(0), "int:0"},
        {"bit", "'true'", sql::Value("true"), "int:1"},
        {"float", "'1e3'", sql::Value("1e3"), "real:1000.0"},
        {"varchar(5)", "'abcde   '", sql::Value("abcde   "), "text:abcde"},
        {"varchar(5)", "'ab '", sql::Value("ab "), "text:ab "},
        {"nvarchar(3)", "N'Čaj'", sql::Value("Čaj"), "text:Čaj"},
        {"numeric(18,2)", "NULL", sql::Value(), "null"},
    };
    for (const auto& k : cases) {
        // The tables are made anew for each case, so ids restart at 1 and no row from an earlier
        // case is left.
        MakeTables(*db_, k.type);
        // Created through the raw handle, so the dialect never sees it and v has no declared type.
        ASSERT_EQ(sqlite3_exec(db_->Handle(), "CREATE TABLE Src (k INTEGER, v)", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        int id = 0;
        for (const auto& p : kPaths) {
            ++id;
            SCOPED_TRACE(std::string(k.type) + " " + k.literal + " by " + p.name);
            // Bound paths get "NULL" for %V in their setup, so the literal never reaches the
            // tables by another route first.
            if (*p.setup) db_->Execute(Fill(p.setup, p.bound ? "NULL" : k.literal, id));
            // Only the value is bound; Fill has already put the id into the text.
            if (p.bound)
                db_->Execute(Fill(p.sql, k.literal, id), {k.param});
            else
                db_->Execute(Fill(p.sql, k.literal, id));
            EXPECT_EQ(Raw(db_->Handle(), "SELECT c FROM T WHERE id = " + std::to_string(id)),
                      k.stored);
        }
    }
}

// An INSERT ... SELECT takes a column of the one table it reads as it is
// stored when the target column stores by the same type; every other value
// (another type, a computed column, a second table) still takes the target's
// stored form, or is refused as SQL Server refuses it.
TEST_F(Stored, InsertSelectTakesASameTypedColumnAsItIsAndConvertsTheRest) {
    db_->Execute(
        "CREATE TABLE S (k int NULL, a numeric(18, 2) NULL, v varchar(10) NULL, d smalldatetime "
        "NULL, g AS (a / 3))");
    db_->Execute("CREATE TABLE S2 (k int NULL)");
    // a stores 0.335 as 0.34 and d stores 10:30:40 as 10:31:00 before any case reads them.
    db_->Execute("INSERT INTO S (k, a, v, d) VALUES (1, 0.335, 'abcdefgh', '07/04/2011 10:30:40')");
    db_->Execute("INSERT INTO S2 (k) VALUES (1)");
    // a whole-number key, kept as SQLite's row number
    db_->Execute("CREATE TABLE K (id bigint NOT NULL, CONSTRAINT PK_K PRIMARY KEY (id))");
    db_->Execute("INSERT INTO K (id) VALUES (3000000000)");
    struct Case {
        const char* type;    // the target column's
        const char* select;  // its value
        const char* stored;  // as Raw() shows it, or the refusal's words
    };
    // a is 0.34, so numeric(18,1) takes 0.3 and int takes 0. g and a / 3 give 0.34 / 3 = 0.113...,
    // stored as 0.11. d was already rounded in S, so datetime also gets 10:31:00. 'abcdefgh' fits
    // varchar(10) but not varchar(5). 3000000000 fits bigint but is above int's 2147483647.
    const Case cases[] = {
        {"numeric(18, 2)", "SELECT a FROM S", "real:0.34"},
        {"numeric(18, 2)", "SELECT S.a FROM S", "real:0.34"},
        {"numeric(18, 2)", "SELECT x.a FROM S AS x WHERE x.k = 1", "real:0.34"},
        {"numeric(18, 1)", "SELECT a FROM S", "real:0.3"},
        {"int", "SELECT a FROM S", "int:0"},
        {"numeric(18, 2)", "SELECT g FROM S", "real:0.11"},
        {"numeric(18, 2)", "SELECT a / 3 FROM S", "real:0.11"},
        {"numeric(18, 2)", "SELECT S.a / 3 FROM S JOIN S2 ON S2.k = S.k", "real:0.11"},
        {"numeric(18, 2)", "SELECT '12.345' FROM S", "real:12.35"},
        {"numeric(18, 2)", "SELECT 0 FROM S", "real:0.0"},
        {"smalldatetime", "SELECT d FROM S", "text:2011-07-04 10:31:00"},
        {"datetime", "SELECT d FROM S", "text:2011-07-04 10:31:00"},
        {"varchar(10)", "SELECT v FROM S", "text:abcdefgh"},
        {"varchar(5)", "SELECT v FROM S", "String or binary data would be truncated"},
        // a column named anew is still that column
        {"numeric(18, 2)", "SELECT a AS n FROM S", "real:0.34"},
        {"numeric(18, 1)", "SELECT a AS n FROM S", "real:0.3"},
        {"numeric(18, 1)", "SELECT a n FROM S", "real:0.3"},
        {"numeric(18, 1)", "SELECT x.a AS a FROM S x", "real:0.3"},
        {"numeric(18, 2)", "SELECT g AS a FROM S", "real:0.11"},
        {"varchar(5)", "SELECT v AS w FROM S", "String or binary data would be truncated"},
        {"bigint", "SELECT id FROM K", "int:3000000000"},
        {"bigint", "SELECT id AS n FROM K", "int:3000000000"},
        {"int", "SELECT id FROM K", "Arithmetic overflow error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " from " + c.select);
        // T is remade for each case, so SELECT c FROM T sees only the row this case wrote.
        db_->Execute("IF OBJECT_ID('T') IS NOT NULL DROP TABLE T");
        db_->Execute(std::string("CREATE TABLE T (c ") + c.type + " NULL)");
        // The stored field holds either Raw's output or words of the refusal. A case that should
        // be refused but stores a value fails the Raw comparison. A case that should store but
        // throws fails the search, because no message contains its "real:" or "text:" form.
        try {
            db_->Execute(std::string("INSERT INTO T (c) ") + c.select);
            EXPECT_EQ(Raw(db_->Handle(), "SELECT c FROM T"), c.stored);
        } catch (const sql::DbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.stored), std::string::npos) << e.what();
        }
    }
}

struct RefusedCase {
    const char* type;
    const char* literal;
    sql::Value param;
    const char* error;
};

TEST_F(Stored, ValuesSqlServerRefusesAreRefusedByEveryPath) {
    // 999.996 rounds to 1000.00, six digits where numeric(5,2) holds five, so it overflows. The
    // text '12.5' is refused for int even though the number 7.9 is truncated. smallmoney ends at
    // 214748.3647. 12345 becomes five characters, too many for varchar(3).
    const RefusedCase cases[] = {
        {"int", "'abc'", sql::Value("abc"),
         "Conversion failed when converting the varchar value 'abc' to data type int."},
        {"int", "'12.5'", sql::Value("12.5"),
         "Conversion failed when converting the varchar value '12.5' to data type int."},
        {"int", "3000000000", sql::Value(std::int64_t{3000000000LL}),
         "Arithmetic overflow error converting expression to data type int."},
        {"int", "'3000000000'", sql::Value("3000000000"),
         "The conversion of the varchar value '3000000000' overflowed an int column."},
        {"tinyint", "300", sql::Value(300),
         "Arithmetic overflow error converting expression to data type tinyint."},
        {"smallint", "-40000", sql::Value(-40000),
         "Arithmetic overflow error converting expression to data type smallint."},
        {"bigint", "1e19", sql::Value(1e19),
         "Arithmetic overflow error converting float to data type bigint."},
        {"numeric(5,2)", "123456.789", sql::Value(123456.789),
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"numeric(5,2)", "1000", sql::Value(1000),
         "Arithmetic overflow error converting int to data type numeric."},
        {"numeric(5,2)", "999.996", sql::Value(999.996),
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"numeric(18,2)", "'abc'", sql::Value("abc"),
         "Error converting data type varchar to numeric."},
        {"money", "'1.2.3'", sql::Value("1.2.3"), "Cannot convert a char value to money."},
        // money ends at 922337203685477.5807, below 10^15
        {"money", "922337203685477.58", sql::Value(922337203685477.58),
         "Arithmetic overflow error converting numeric to data type money."},
        {"money", "-922337203685477.59", sql::Value(-922337203685477.59),
         "Arithmetic overflow error converting numeric to data type money."},
        {"money", "'999999999999999'", sql::Value("999999999999999"),
         "Arithmetic overflow error converting varchar to data type money."},
        {"smallmoney", "214748.3648", sql::Value(214748.3648),
         "Arithmetic overflow error converting numeric to data type smallmoney."},
        {"smallmoney", "-214748.3649", sql::Value(-214748.3649),
         "Arithmetic overflow error converting numeric to data type smallmoney."},
        {"float", "'x1'", sql::Value("x1"), "Error converting data type varchar to float."},
        {"bit", "'abc'", sql::Value("abc"),
         "Conversion failed when converting the varchar value 'abc' to data type bit."},
        {"smalldatetime", "'not a date'", sql::Value("not a date"),
         "Conversion failed when converting date and/or time from character string."},
        {"smalldatetime", "'2080-01-01'", sql::Value("2080-01-01"),
         "The conversion of a varchar data type to a smalldatetime data type resulted in an "
         "out-of-range value."},
        {"varchar(3)", "'abcd'", sql::Value("abcd"), "String or binary data would be truncated."},
        {"varchar(3)", "12345", sql::Value(12345), "String or binary data would be truncated."},
    };
    for (const auto& k : cases) {
        MakeTables(*db_, k.type);
        ASSERT_EQ(sqlite3_exec(db_->Handle(), "CREATE TABLE Src (k INTEGER, v)", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        int id = 0;
        for (const auto& p : kPaths) {
            ++id;
            SCOPED_TRACE(std::string(k.type) + " " + k.literal + " by " + p.name);
            // As with the stored values, bound paths get "NULL" instead of the literal in their
            // setup.
            if (*p.setup) db_->Execute(Fill(p.setup, p.bound ? "NULL" : k.literal, id));
            // If a path throws nothing, this marker stays; it contains none of the expected
            // messages, so the check below fails and prints it.
            std::string error = "(no error)";
            try {
                if (p.bound)
                    db_->Execute(Fill(p.sql, k.literal, id), {k.param});
                else
                    db_->Execute(Fill(p.sql, k.literal, id));
            } catch (const sql::DbError& e) {
                error = e.what();
            }
            // The refusal only has to contain SQL Server's words; the message may say more around
            // them.
            EXPECT_NE(error.find(k.error), std::string::npos) << error;
            // nothing of the refused value was stored
            EXPECT_EQ(Raw(db_->Handle(), "SELECT c FROM T WHERE c IS NOT NULL"), "");
        }
    }
}

TEST_F(Stored, ParametersOutsideTheWrittenValuesAreBoundAsGiven) {
    Exec("CREATE TABLE P (a int, b smalldatetime, c numeric(18,1), d bit, e varchar(3))");
    // a takes 7.9 as int 7, and b rounds 10:30:40 up to 10:31. c takes 1.25 + 1 = 2.25 as
    // numeric(18,1), which is 2.3. d takes 5 as bit 1.
    db_->Execute(
        "INSERT INTO P (a, b, c, d, e) VALUES (?, ?, ? + 1, ?, 'xy')",
        {sql::Value(7.9), sql::Value("7/4/2011 10:30:40"), sql::Value(1.25), sql::Value(5)});
    EXPECT_EQ(Rows("select a, b, c, d, e from P"), "7|2011-07-04 10:31:00|2.3|1|xy");
    // the WHERE's parameter is compared as given: 7.9 matches no whole number
    db_->Execute("UPDATE P SET e = ?, a = ? WHERE a = ? OR a = ?",
                 {sql::Value("abc"), sql::Value(8.2), sql::Value(7.9), sql::Value(7)});
    EXPECT_EQ(Raw(db_->Handle(), "SELECT a FROM P"), "int:8");
    EXPECT_EQ(Rows("select e from P"), "abc");
    // the same prepared text again, other values
    db_->Execute("INSERT INTO P (a, b, c, d, e) VALUES (?, ?, ? + 1, ?, 'xy')",
                 {sql::Value("42"), sql::Value("2011-07-05"), sql::Value(0.04), sql::Value(0)});
    EXPECT_EQ(Rows("select a, b, c, d from P where a = 42"), "42|2011-07-05|1|0");
}

TEST_F(Stored, DefaultsAndAlteredColumnsTakeTheStoredForm) {
    Exec(
        "CREATE TABLE D (id int, s smalldatetime DEFAULT (getdate()), n numeric(18,2) DEFAULT "
        "(1.005), "
        "t datetime DEFAULT ('7/4/2011'))");
    Exec("INSERT INTO D (id) VALUES (1)");
    // Characters 18 and 19 of "YYYY-MM-DD HH:MM:SS" are the seconds. They must read 00 whatever
    // the clock said, because smalldatetime keeps only minutes.
    EXPECT_EQ(Raw(db_->Handle(), "SELECT substr(s, 18, 2) FROM D"), "text:00");
    // The default 1.005 is stored rounded to scale 2, as 1.01.
    EXPECT_EQ(Raw(db_->Handle(), "SELECT n FROM D"), "real:1.01");
    EXPECT_EQ(Raw(db_->Handle(), "SELECT t FROM D"), "text:2011-07-04 00:00:00");

    Exec("CREATE TABLE A (id int, q numeric(18,3), r varchar(20))");
    Exec("INSERT INTO A VALUES (1, 2.345, '12'), (2, -0.05, 'abc')");
    // Narrowing the scale rewrites rows already stored: 2.345 becomes 2.3 and -0.05 becomes -0.1,
    // halves going away from zero.
    Exec("ALTER TABLE A ALTER COLUMN q numeric(18,1)");
    EXPECT_EQ(Raw(db_->Handle(), "SELECT q FROM A ORDER BY id"), "real:2.3;real:-0.1");
    // 'abc' is no number: the change is refused and the column stays as it was
    EXPECT_EQ(Rows("ALTER TABLE A ALTER COLUMN r int"),
              "ERR: Conversion failed when converting the varchar value 'abc' to data type int.");
    // Both rows are unchanged and still text.
    EXPECT_EQ(Raw(db_->Handle(), "SELECT r FROM A ORDER BY id"), "text:12;text:abc");
    Exec("DELETE FROM A WHERE id = 2");
    // With 'abc' gone the change succeeds, and '12' is stored as the integer 12.
    Exec("ALTER TABLE A ALTER COLUMN r int");
    EXPECT_EQ(Raw(db_->Handle(), "SELECT r FROM A"), "int:12");
}

TEST_F(Stored, TablesCarryNoTriggersAndOldOnesGoAtOpen) {
    Exec(
        "CREATE TABLE Bills (BillNo int, BillDate smalldatetime, Total numeric(18,2), Note "
        "varchar(5))");
    Exec("ALTER TABLE Bills ADD Paid bit");
    // Neither ADD nor SELECT INTO may leave a trigger behind.
    Exec("SELECT * INTO BillsCopy FROM Bills");
    EXPECT_EQ(Raw(db_->Handle(), "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"),
              "int:0");
    // a database made when the stored forms were triggers
    const char* old[] = {
        "CREATE TRIGGER bo_ins_Bills AFTER INSERT ON Bills BEGIN SELECT 1; END",
        "CREATE TRIGGER bo_upd_Bills AFTER UPDATE OF Total ON Bills BEGIN SELECT 1; END",
        "CREATE TRIGGER bo_len_ins_Bills BEFORE INSERT ON Bills BEGIN SELECT 1; END",
        "CREATE TRIGGER bo_len_upd_Bills BEFORE UPDATE OF Note ON Bills BEGIN SELECT 1; END",
        "CREATE TRIGGER audit_Bills AFTER INSERT ON Bills BEGIN SELECT 1; END",
    };
    // Created through the raw handle, so the translator plays no part in them.
    for (const char* q : old)
        ASSERT_EQ(sqlite3_exec(db_->Handle(), q, nullptr, nullptr, nullptr), SQLITE_OK) << q;
    // Reopening removes the old triggers: the four named with the bo_ prefix go, and audit_Bills
    // stays.
    db_->Close();
    db_->Open();
    EXPECT_EQ(Raw(db_->Handle(), "SELECT name FROM sqlite_master WHERE type = 'trigger'"),
              "text:audit_Bills");
    // With no triggers, the insert still stores converted forms: 10:30:40 becomes 10:31, 2.675
    // becomes 2.68, and 7 becomes bit 1.
    Exec("INSERT INTO Bills VALUES (1, '07/04/2011 10:30:40', 2.675, 'ab', 7)");
    EXPECT_EQ(Rows("select BillDate, Total, Paid from Bills"), "2011-07-04 10:31:00|2.68|1");
}

// Old triggers that cannot be dropped (another program holds the write lock
// for longer than the connection waits) refuse the open and say why; they
// used to stay in the file without a word, checking every write twice.
TEST_F(Stored, OldTriggersThatCannotGoRefuseTheOpen) {
    Exec("CREATE TABLE Bills (BillNo int, Total numeric(18,2))");
    ASSERT_EQ(sqlite3_exec(db_->Handle(),
                           "CREATE TRIGGER bo_ins_Bills AFTER INSERT ON Bills BEGIN SELECT 1; END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The trigger stays in the file, for late's open to find.
    db_->Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.string().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until the rollback, so late cannot
    // drop the trigger.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sql::ConnectionProperties p;
    p.DataSource = "SERVER";
    p.InitialCatalog = "Shop";
    p.ConnectionTimeout = 1;
    sql::SqliteConnection late(p, path_.string());
    try {
        late.Open();
        ADD_FAILURE() << "opened with the old trigger in place";
    } catch (const sql::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("trigger"), std::string::npos) << e.what();
    }
    // Once the lock is released, the same object opens on its second try, so a failed Open must
    // leave it able to open again. This time the trigger is dropped.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    late.Open();
    EXPECT_EQ(Raw(late.Handle(), "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"),
              "int:0");
}

TEST_F(Stored, RuntimeArithmeticAndSubstringFollowSqlServer) {
    // "+" of values whose types are known only when it runs
    auto plus = [this](sql::Value a, sql::Value b) {
        try {
            auto rs = db_->Execute("select ? + ?", {std::move(a), std::move(b)});
            return rs.Field(0).Text();
        } catch (const sql::DbError& e) {
            return std::string("ERR: ") + e.what();
        }
    };
    // 9223372036854775807 is the int64 maximum, so adding 1 overflows and is refused. One less,
    // plus 1, lands exactly on it.
    EXPECT_EQ(plus(sql::Value(std::int64_t{9223372036854775807LL}), sql::Value(1)),
              "ERR: Arithmetic overflow error converting expression to data type bigint.");
    EXPECT_EQ(plus(sql::Value(std::int64_t{9223372036854775806LL}), sql::Value(1)),
              "9223372036854775807");

    Exec("CREATE TABLE S (s varchar(20), b int, n int)");
    struct Sub {
        const char* s;
        int start, length;
        const char* result;
    };
    // Positions count from 1, and the window from start to start + length - 1 is clipped to the
    // text. Start 0 with length 3 covers 0 to 2, leaving "ab"; start -1 leaves "a"; start -5 ends
    // at -3, leaving nothing; start 5 with length 10 keeps "ef". Čajík counts characters, not
    // bytes.
    const Sub subs[] = {
        {"abcdef", 2, 3, "bcd"},
        {"abcdef", 1, 0, ""},
        {"abcdef", 0, 3, "ab"},
        {"abcdef", -1, 3, "a"},
        {"abcdef", -5, 3, ""},
        {"abcdef", 5, 10, "ef"},
        {"abcdef", 7, 2, ""},
        {"Čajík", 2, 3, "ají"},
        {"abcdef", 2, -1, "ERR: Invalid length parameter passed to the substring function."},
    };
    for (const auto& k : subs) {
        SCOPED_TRACE(std::string(k.s) + " " + std::to_string(k.start) + " " +
                     std::to_string(k.length));
        // Cleared each time, so each query returns only the row just inserted.
        Exec("DELETE FROM S");
        db_->Execute("INSERT INTO S VALUES (?, ?, ?)",
                     {sql::Value(k.s), sql::Value(k.start), sql::Value(k.length)});
        // from columns (the runtime function) and as written (plain counts go to SQLite's substr)
        EXPECT_EQ(Rows("select substring(s, b, n) from S"), k.result);
        EXPECT_EQ(Rows("select substring(s, " + std::to_string(k.start) + ", " +
                       std::to_string(k.length) + ") from S"),
                  k.result);
    }
    Exec("UPDATE S SET s = NULL");
    // A NULL text or a NULL length gives NULL.
    EXPECT_EQ(Rows("select substring(s, b, 1), substring('abc', b, NULL) from S"), "NULL|NULL");
}

// A catalog of one table, to read what a statement translates to.
class OneTable : public sql::Catalog {
  public:
    // Owns its one TableInfo. FindTable matches the name ignoring case and returns a pointer into
    // this object, valid while it lives; any other name is unknown.
    explicit OneTable(sql::TableInfo ti) : ti_(std::move(ti)) {}
    const sql::TableInfo* FindTable(std::string_view name) override {
        return sql::EqualsNoCase(name, ti_.name) ? &ti_ : nullptr;
    }

  private:
    sql::TableInfo ti_;
};

TEST_F(Stored, DatePartsOfDateColumnsReadTheStoredTextWithTheRuntimesResults) {
    Exec("CREATE TABLE Days (id int, d smalldatetime, t datetime, v varchar(30))");
    Exec(
        "INSERT INTO Days VALUES (1, '07/04/2011 10:30', '12/31/1999 23:59:59', 'x'), (2, NULL, "
        "NULL, NULL), "
        "(3, '1/1/1900', '2/29/2012 12:00:00', '7/4/2011'), (4, '10/10/2010 00:00', '1/9/2079', "
        "'')");
    // each expression over d and t as written (the stored-text forms) and
    // over (d) and (t) (the runtime functions): the same rows
    const char* exprs[] = {
        "YEAR(%)",
        "MONTH(%)",
        "DAY(%)",
        "CAST(YEAR(%) AS varchar(5))",
        "CAST(MONTH(%) AS varchar(5))",
        "CAST(DAY(%) AS nvarchar(10))",
        "CAST(MONTH(%) AS varchar)",
        "RIGHT('0' + CAST(MONTH(%) AS varchar(5)), 2)",
        "RIGHT('0' + CAST(DAY(%) AS varchar(2)), 2)",
        "CAST(% AS date)",
        "CAST(% AS datetime)",
        "CAST(% AS smalldatetime)",
        "YEAR(%) * 100 + MONTH(%)",
    };
    // Each column spelling, bare or table-qualified, is tried both as written and in parentheses.
    // d is smalldatetime and t is datetime.
    for (const char* col : {"d", "t", "Days.t"}) {
        for (const char* e : exprs) {
            std::string direct = e, runtime = e;
            for (std::size_t p; (p = direct.find('%')) != std::string::npos;)
                direct.replace(p, 1, col);
            for (std::size_t p; (p = runtime.find('%')) != std::string::npos;)
                runtime.replace(p, 1, std::string("(") + col + ")");
            std::string q = "select id, " + direct + " from Days order by id";
            std::string r = "select id, " + runtime + " from Days order by id";
            std::string got = Rows(q);
            // The two forms must agree row for row, including id 2, whose dates are NULL.
            EXPECT_EQ(got, Rows(r)) << q;
            EXPECT_EQ(got.find("ERR"), std::string::npos) << q << ": " << got;
        }
    }
    // Row 1 has d 2011-07-04 and t 1999-12-31, giving 2011, 12 and 07. Row 3 gives 1900, 2 and 01.
    // Row 4 gives 2010, 1 and 10; the zero padding comes from RIGHT('0' + ..., 2).
    EXPECT_EQ(Rows("select YEAR(d), MONTH(t), RIGHT('0' + CAST(MONTH(d) AS varchar(5)), 2) from "
                   "Days order by id"),
              "2011|12|07;NULL|NULL|NULL;1900|2|01;2010|1|10");
    // a text column is no date column: its YEAR reads the text at run time
    EXPECT_EQ(Rows("select YEAR(v) from Days where id = 3"), "2011");
    // The empty text reads as 1900, as the empty text does under BO_DATE.
    EXPECT_EQ(Rows("select YEAR(v) from Days where id = 4"), "1900");

    // the translations read the stored text, not the runtime functions
    sql::TableInfo ti;
    ti.name = "Days";
    // The catalog is built by hand, so the translator knows only these three columns. Each
    // column's type is classified from its declaration text, and d's declaration carries the date
    // collation.
    for (auto [name, decl] : {std::pair{"id", "int"},
                              {"d", "smalldatetime TEXT COLLATE BO_DATE"},
                              {"v", "varchar(30)"}}) {
        sql::ColumnInfo c;
        c.name = name;
        c.declType = decl;
        c.type = sql::ClassifyDeclType(decl);
        ti.columns.push_back(c);
    }
    OneTable cat(ti);
    // std::get throws if the result is anything but SQL. The first statement is lowercased, so the
    // searches below do not depend on case.
    auto translate = [&cat](const std::string& text) {
        auto tr = sql::TranslateStatement(sql::Tokenize(text), cat);
        return sql::Lower(std::get<sql::translated::Sql>(tr).sql.at(0));
    };
    std::string fast = translate(
        "select YEAR(d), MONTH(d), DAY(d), RIGHT('0' + CAST(MONTH(d) AS varchar(5)), 2), "
        "CAST(YEAR(d) AS varchar(5)), CAST(d AS date) from Days");
    // The translation of the d expressions may contain none of these runtime calls.
    for (const char* runtimeFn : {"year(", "month(", "day(", "bo_right(", "bo_cast("})
        EXPECT_EQ(fast.find(runtimeFn), std::string::npos) << runtimeFn << " in " << fast;
    // For the varchar column, the call to year( stays.
    EXPECT_NE(translate("select YEAR(v) from Days").find("year("), std::string::npos);
}

}  // namespace
