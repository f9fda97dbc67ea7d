// INSERT texts that differ only in their literal values share one translation
// and one prepared statement, the literals bound; what is stored and what is
// refused stays what the literal text gives. Texts whose literals the
// translation could depend on translate as written.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sql/dialect/SqlServerDialect.h"
#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

class LiteralShape : public DialectDb {
  protected:
    // Runs each text on `db` as written (shaped where it can be) and on a second
    // database inside a batch (never shaped), both first given `setup`: results,
    // counts and the rows left behind agree.
    void ExpectTheLiteralTextsResults(const std::vector<std::string>& setup,
                                      const std::vector<std::string>& texts) {
        sql::SqliteConnection other(db_->Properties(), path_.string() + ".b", true);
        other.Open();
        for (sql::Connection* c :
             {static_cast<sql::Connection*>(db_.get()), static_cast<sql::Connection*>(&other)})
            for (const std::string& text : setup) c->Execute(text);
        auto run = [](sql::Connection& c, const std::string& text) {
            try {
                return "changed " + std::to_string(c.Execute(text).RecordsAffected());
            } catch (const sql::DbError& e) {
                return std::string("ERR: ") + e.what();
            }
        };
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            std::string shaped = run(*db_, text);
            std::string written = run(other, std::string("SET NOCOUNT OFF ") + text);
            EXPECT_EQ(shaped, written);
        }
        const std::string all = "SELECT * FROM Lines ORDER BY Id";
        EXPECT_EQ(dialect_test::Rows(*db_, all), dialect_test::Rows(other, all));
        EXPECT_NE(dialect_test::Rows(*db_, all), "");
        other.Close();
        for (const char* end : {".b", ".b-wal", ".b-shm"})
            std::filesystem::remove(path_.string() + end);
    }
};

const char* kLines =
    "CREATE TABLE Lines (Id int NOT NULL PRIMARY KEY, BillDate smalldatetime NULL, Qty "
    "numeric(18,3) NULL, Price money NULL, Code varchar(5) NULL, Note varchar(max) NULL, Flag bit "
    "NULL, Small smallint NULL, Total AS (Qty * Price))";

TEST_F(LiteralShape, TextsDifferingInLiteralsShareOneTranslation) {
    Exec(kLines);
    const std::size_t before = db_->Translations();
    for (int i = 1; i <= 50; ++i)
        Exec("INSERT INTO dbo.Lines (Id, BillDate, Qty, Price, Code, Note, Flag, Small) VALUES (" +
             std::to_string(i) + ", '07/" + std::to_string(1 + i % 28) + "/2011', " +
             std::to_string(i) + ".125, " + std::to_string(i) + ".55555, '" +
             std::to_string(i % 300) + "', N'line " + std::to_string(i) + "', " +
             std::to_string(i % 2) + ", -" + std::to_string(i) + ")");
    EXPECT_EQ(db_->Translations() - before, 1u);
    EXPECT_EQ(Rows("SELECT Id, BillDate, Qty, Price, Code, Note, Flag, Small FROM Lines "
                   "WHERE Id IN (1, 50) ORDER BY Id"),
              "1|2011-07-02|1.125|1.5556|1|line 1|1|-1;"
              "50|2011-07-23|50.125|50.5556|50|line 50|0|-50");
}

// Each text runs as written and as the shape would run it: the results agree.
TEST_F(LiteralShape, StoredAndRefusedValuesAreThoseOfTheLiteralText) {
    struct ShapeCase {
        const char* insert;
        const char* result;  // SELECT of the row, or the refusal
    };
    const ShapeCase cases[] = {
        {"INSERT INTO Lines (Id, Qty) VALUES (1, 2.0005)", "1|2.001"},
        {"INSERT INTO Lines (Id, Code) VALUES (2, 12345)", "2|12345"},
        {"INSERT INTO Lines (Id, Note) VALUES (3, 1.50)", "3|1.5"},
        {"INSERT INTO Lines (Id, Small) VALUES (4, '12')", "4|12"},
        {"INSERT INTO Lines (Id, Flag) VALUES (5, NULL)", "5|NULL"},
        {"INSERT INTO Lines (Id, Qty) VALUES (6, 1e3)", "6|1000"},
        {"insert into Lines (Id, BillDate) values (7, '2011-07-04 10:29:29')",
         "7|2011-07-04 10:29:00"},
        {"INSERT INTO Lines (Id, Code) VALUES (8, 'abcdef')",
         "ERR: String or binary data would be truncated."},
        {"INSERT INTO Lines (Id, Small) VALUES (9, 40000)",
         "ERR: Arithmetic overflow error converting expression to data type smallint."},
        {"INSERT INTO Lines (Id, BillDate) VALUES (10, 'not a date')",
         "ERR: Conversion failed when converting date and/or time from character string."},
        {"INSERT INTO Lines (Id, Qty) VALUES (NULL, 1)",
         "ERR: Cannot insert the value NULL into column 'Id', table 'Lines'; column does not "
         "allow nulls. INSERT fails."},
        // not shaped: an expression, an unknown column
        {"INSERT INTO Lines (Id, Qty) VALUES (11, 1 + 2)", "11|3"},
        {"INSERT INTO Lines (Id, Nope) VALUES (12, 1)", "ERR: Nope"},
    };
    Exec(kLines);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.insert);
        std::string got = Rows(k.insert);
        if (got.empty()) {
            // the row the text wrote: its id and the one other column named
            std::string text = k.insert;
            std::size_t open = text.find('(');
            std::string column = text.substr(text.find(", ", open) + 2);
            column = column.substr(0, column.find(')'));
            std::string id = text.substr(text.find('(', text.find(')')) + 1);
            id = id.substr(0, id.find(','));
            got = Rows("SELECT Id, " + column + " FROM Lines WHERE Id = " + id);
        }
        if (std::string(k.result).rfind("ERR: ", 0) == 0)
            EXPECT_NE(got.find(std::string(k.result).substr(5)), std::string::npos) << got;
        else
            EXPECT_EQ(got, k.result);
    }
}

TEST_F(LiteralShape, DuplicatesKeepTheProviderNumberAndBatchesRunWhole) {
    Exec(kLines);
    Exec("INSERT INTO Lines (Id, Qty) VALUES (1, 1)");
    try {
        db_->Execute("INSERT INTO Lines (Id, Qty) VALUES (1, 2)");
        ADD_FAILURE() << "no error for a duplicate key";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), -2147217873);
    }
    // several rows in one text, and two statements in one text
    EXPECT_EQ(Rows("INSERT INTO Lines (Id, Qty) VALUES (2, 1), (3, 2.5)"), "");
    EXPECT_EQ(Rows("INSERT INTO Lines (Id, Qty) VALUES (4, 1) INSERT INTO Lines (Id, Qty) VALUES "
                   "(1, 9)")
                  .rfind("ERR:", 0),
              0u);
    EXPECT_EQ(Rows("SELECT Id, Qty FROM Lines ORDER BY Id"), "1|1;2|1;3|2.5");
}

// UPDATE and DELETE texts whose literals are numbers meeting number columns
// share one translation too.
TEST_F(LiteralShape, StockChangesDifferingInNumbersShareOneTranslation) {
    Exec(kLines);
    for (int i = 1; i <= 20; ++i)
        Exec("INSERT INTO Lines (Id, Qty, Price) VALUES (" + std::to_string(i) + ", 100, 1)");
    const std::size_t before = db_->Translations();
    for (int i = 1; i <= 20; ++i)
        Exec("UPDATE Lines SET Qty = Qty - " + std::to_string(i) +
             ".5 WHERE Id = " + std::to_string(i));
    for (int i = 11; i <= 20; ++i) Exec("DELETE FROM Lines WHERE Id = " + std::to_string(i));
    EXPECT_EQ(db_->Translations() - before, 2u);
    EXPECT_EQ(Rows("SELECT count(*), sum(Qty) FROM Lines"), "10|940");
}

TEST_F(LiteralShape, UpdatesAndDeletesGiveTheLiteralTextsResults) {
    const std::vector<std::string> texts = {
        "UPDATE Lines SET Qty = Qty - 2.0005 WHERE Id = 1",
        "UPDATE Lines SET Qty = Qty + 3, Price = 1.23456 WHERE Id = 2",
        "update dbo.Lines set Small = Small * 2 where Id >= 3 and Id <= 4",
        "UPDATE Lines SET Small = Small * 1000 WHERE Id = 3",
        "UPDATE Lines SET Small = 40000 WHERE Id = 4",
        "UPDATE Lines SET Flag = 7 WHERE Id = 5",
        "UPDATE Lines SET Code = 123456 WHERE Id = 5",
        "UPDATE Lines SET Code = 12 WHERE Id <> 5",
        "UPDATE Lines SET Note = 1.50 WHERE Id = 6",
        "UPDATE Lines SET Id = NULL WHERE Id = 6",
        "UPDATE Lines SET Id = 1 WHERE Id = 2",
        "UPDATE Lines SET Price = -2 WHERE Id = -1",
        "UPDATE Lines SET Qty = 1e3 WHERE Small > +1",
        "UPDATE Lines SET Qty = Qty / 0 WHERE Id = 1",  // not shaped: a divisor
        "UPDATE Lines SET Price = 9 WHERE Code = 12",   // not shaped: a text column
        "UPDATE Lines SET BillDate = 5 WHERE Id = 7",
        "UPDATE Lines SET Total = 1 WHERE Id = 7",
        "UPDATE Lines SET Nope = 1 WHERE Id = 7",
        "UPDATE Lines SET Qty = Qty - 99999999999999999999 WHERE Id = 7",
        "DELETE FROM Lines WHERE Id = 8",
        "delete Lines where Small < 3 and Qty > 1.5",
        "DELETE FROM Lines WHERE Nope = 1",
        "DELETE FROM Lines WHERE Id = 9 OR Id = 10",
    };
    const std::string rows =
        "INSERT INTO Lines (Id, BillDate, Qty, Price, Code, Note, Flag, Small) VALUES "
        "(1, '07/01/2011', 1.5, 2, '10', 'a', 0, 1), (2, NULL, 2.25, 3.5, '012', 'b', 1, 2), "
        "(3, NULL, 3, 4, 'x', NULL, 0, 3), (4, NULL, 4, 5, '12', 'd', 1, 4), "
        "(5, NULL, 5, 6, NULL, 'e', 0, 5), (6, NULL, 6, 7, '6', 'f', 1, 6), "
        "(7, NULL, 7, 8, '7', 'g', 0, 7), (8, NULL, 8, 9, '8', 'h', 1, 8), "
        "(9, NULL, 9, 10, '9', 'i', 0, 9), (10, NULL, 10, 11, '10', 'j', 1, 10), "
        "(-1, NULL, 0, 0, '-1', 'k', 0, -1)";
    ExpectTheLiteralTextsResults({kLines, rows}, texts);
}

// A shape met again with other literals takes each text's own: a zero
// before a number, a minus sign of the number or of a subtraction, quotes
// in a string, a number too large to bind, and a column dropped between.
TEST_F(LiteralShape, AKeptShapeTakesEachTextsOwnLiterals) {
    const std::string insert = "INSERT INTO Lines (Id, Qty, Price, Code, Note, Small) VALUES ";
    const std::vector<std::string> texts = {
        insert + "(1, 0, -0, '0', N'a', 0)",
        insert + "(2, 2.5, -3, 'it''s', N'b''c', -7)",
        insert + "(3, -1.25, -0.0, '', N'', 99999999999999999999)",
        insert + "(3, -1.25, -0.5, '', N'', 7)",
        insert + "(-4, 1e2, +4, 'x', NULL, 3)",
        insert + "(5, 1, 2, 'abcdefg', N'c', 4)",
        "UPDATE Lines SET Qty = Qty - 0 WHERE Id = 1",
        "UPDATE Lines SET Qty = Qty - 2 WHERE Id = 2",
        "UPDATE Lines SET Qty = -0 WHERE Id = 1",
        "UPDATE Lines SET Qty = -5 WHERE Id = 2",
        "UPDATE Lines SET Qty = -6 WHERE Id = 3",
        "UPDATE Lines SET Small = Small - 1 WHERE Id = -4",
        "UPDATE Lines SET Small = Small - 2 WHERE Id = -1",
        "DELETE FROM Lines WHERE Id = 99999999999999999999",
        "DELETE FROM Lines WHERE Id = 5",
        "ALTER TABLE Lines DROP COLUMN Note",
        insert + "(6, 1, 2, 'y', N'd', 5)",
        "INSERT INTO Lines (Id, Qty, Price, Code, Small) VALUES (6, 1, 2, 'y', 5)",
    };
    ExpectTheLiteralTextsResults({kLines}, texts);
}

// The one pass that keys a text finds exactly the literals the tokenizer
// finds, in order and of the same kind, however they are glued to what is
// around them; and it leaves to the tokenizer what it does not read.
TEST(LiteralScan, FindsTheTokenizersLiterals) {
    const char* texts[] = {
        "INSERT INTO Lines (Id, Code) VALUES (1,'a')",
        "INSERT INTO Lines (Id, Note) VALUES (2, N'it''s'), (3, n'')",
        "UPDATE [Lines] SET Qty = Qty-2.5e3 WHERE Id=.5",
        "UPDATE \"it's\" SET [a'b]]c] = 1. WHERE x = 0x1F",
        "update t set x = 5and y = 1e where z = 1e+ or w = 1E-2",
        "INSERT INTO T (ColN, N) VALUES (XN'a', N 'b')",
        "SELECT @x, @@identity, a$b, #tmp.c, 3.14.15 FROM t",
        "INSERT INTO T VALUES ('\x01 inside a string', 7)",
        "UPDATE t SET a = 'x' + 'y''' WHERE b <> 7 AND c != 8 AND d !< 9",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string key;
        std::vector<sql::LiteralShapes::Literal> scanned;
        ASSERT_TRUE(sql::LiteralShapes::Scan(text, key, scanned));
        std::vector<std::pair<sql::TokenKind, std::string>> tokens;
        for (const sql::Token& t : sql::Tokenize(text))
            if (t.kind == sql::TokenKind::String || t.kind == sql::TokenKind::Number)
                tokens.emplace_back(t.kind, t.text);
        std::vector<std::pair<sql::TokenKind, std::string>> found;
        for (const auto& l : scanned) {
            std::string value(l.text);
            if (l.kind == sql::TokenKind::String)  // written with its quotes doubled
                for (std::size_t at = 0; (at = value.find("''", at)) != std::string::npos; ++at)
                    value.erase(at, 1);
            found.emplace_back(l.kind, value);
        }
        EXPECT_EQ(found, tokens);
    }
    // left to the tokenizer: comments, a control character, an unclosed
    // string or name
    for (const char* text :
         {"UPDATE t SET a = 1 -- the rest", "UPDATE t /* x */ SET a = 1", "UPDATE t SET a = 1\x01",
          "UPDATE t SET a = 'x", "UPDATE [t SET a = 1", "UPDATE \"t SET a = 1"}) {
        std::string key;
        std::vector<sql::LiteralShapes::Literal> scanned;
        EXPECT_FALSE(sql::LiteralShapes::Scan(text, key, scanned)) << text;
    }
}

// Texts that one key would join only if the pass misread them: each runs as
// its own text would, shaped or not.
TEST_F(LiteralShape, TextsThatDifferOutsideTheirLiteralsKeepTheirOwnResults) {
    const std::string insert = "INSERT INTO Lines (Id, Qty, Code, Note) VALUES ";
    const std::vector<std::string> texts = {
        insert + "(1, 1.5, 'a', N'x')",
        insert + "(2, 1.5, N'a', 'x')",
        insert + "(3,2.5,'b','y')",
        insert + "(4, .5, 'it''s', N'N''')",
        insert + "(5, 5., 'c', /* a comment */ 'z')",
        "INSERT INTO [Lines] ([Id], \"Qty\", Code) VALUES (6, 1e1, 'd')",
        "UPDATE Lines SET Qty = Qty - 1 WHERE Id = 1",
        "UPDATE Lines SET Qty = Qty -1 WHERE Id = 2",
        "UPDATE Lines SET Qty = Qty - -1 WHERE Id = 3",
        "UPDATE Lines SET Qty = Qty + 1e-1 WHERE Id = 4",
        "UPDATE Lines SET Qty = Qty * 2 WHERE Id = 5 -- doubled",
        "UPDATE Lines SET Qty = Qty * 2 WHERE Id = 6",
        "DELETE FROM Lines WHERE Id = 0x1",
        "DELETE FROM Lines WHERE Id = 2",
    };
    ExpectTheLiteralTextsResults({kLines}, texts);
}

// A number that is not whole-valued in the text's own reading stores in a
// text column as the text written would store it, whether it comes first
// in its shape or after a whole number took the same place.
TEST_F(LiteralShape, ANumberWrittenIntoATextColumnStoresAsTheTextWouldStoreIt) {
    const std::vector<std::string> texts = {
        "INSERT INTO Lines (Id, Code) VALUES (1, 12345.0)",
        "INSERT INTO Lines (Id, Code) VALUES (2, 12345)",
        "INSERT INTO Lines (Id, Code) VALUES (3, 5.)",
        "INSERT INTO Lines (Id, Code) VALUES (4, 1e2)",
        "INSERT INTO Lines (Id, Code) VALUES (5, -0.0)",
        "INSERT INTO Lines (Id, Note) VALUES (6, 7)",
        "INSERT INTO Lines (Id, Note) VALUES (7, 7.0)",
        "INSERT INTO Lines (Id, Note) VALUES (8, 1.25)",
        "UPDATE Lines SET Code = 12 WHERE Id = 1",
        "UPDATE Lines SET Code = 5. WHERE Id = 2",
        "UPDATE Lines SET Note = 3 WHERE Id = 6",
        "UPDATE Lines SET Note = 3.0 WHERE Id = 7",
        "UPDATE Lines SET Code = 0.0 WHERE Id = 3",
    };
    ExpectTheLiteralTextsResults({kLines}, texts);
}

}  // namespace
