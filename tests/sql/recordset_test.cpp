#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Value.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/TempFolder.h"

namespace {

std::filesystem::path TempDb(const char* name) {
    static fixtures::TempFolder dir("sql");
    auto p = dir.Path() / name;
    std::filesystem::remove(p);
    return p;
}

TEST(FormatNumber, PlainDecimalsWithoutExponent) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{0, "0"},
                          {12, "12"},
                          {7.5, "7.5"},
                          {-3.25, "-3.25"},
                          {0.00001, "0.00001"},
                          {1e20, "100000000000000000000"},
                          {0.1 + 0.2, "0.3"},
                          {123456789.5, "123456789.5"}};
    for (const auto& c : cases) EXPECT_EQ(sql::FormatNumber(c.v), c.text) << c.v;
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double v;
    };
    const Case cases[] = {{"750 ml", 750}, {"  -12.5x", -12.5}, {"abc", 0}, {"", 0},
                          {".5", 0.5},     {"1e3", 1000},       {"2e", 2},  {"-", 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(sql::LeadingNumber(c.text), c.v) << c.text;
}

TEST(LeadingNumber, ReadsTheSameDoubleAsStrtod) {
    // the leading number's text, as strtod reads it: the same double to the
    // last bit, also beyond a double's range
    const std::pair<const char*, const char*> cases[] = {
        {"0.1", "0.1"},
        {" +3.25 kg", "3.25"},
        {"5.", "5."},
        {"-.75", "-.75"},
        {"922337203685477.5807", "922337203685477.5807"},
        {"0.30000000000000004441", "0.30000000000000004441"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"2.2250738585072011e-308", "2.2250738585072011e-308"},
        {"1e400", "1e400"},
        {"-1e400", "-1e400"},
        {"1e-400", "1e-400"},
        {"4.9e-324x", "4.9e-324"}};
    for (const auto& [text, number] : cases) {
        const double want = std::strtod(number, nullptr);
        const double got = sql::LeadingNumber(text);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << ": " << got << " " << want;
    }
}

TEST(Quote, DoublesQuotesInside) {
    EXPECT_EQ(sql::Quote("O'Brien"), "'O''Brien'");
    EXPECT_EQ(sql::QuoteN("a''b"), "N'a''''b'");
    EXPECT_EQ(sql::Quote(""), "''");
}

TEST(ConnectionString, NeverCarriesThePassword) {
    sql::ConnectionProperties p;
    p.DataSource = "SERVER";
    p.InitialCatalog = "Shop";
    p.UserId = "sa";
    p.Password = "secret-value";
    std::string s = p.ConnectionString();
    EXPECT_NE(s.find("Initial Catalog=Shop"), std::string::npos);
    EXPECT_NE(s.find("Data Source=SERVER"), std::string::npos);
    EXPECT_EQ(s.find("secret-value"), std::string::npos);
}

TEST(SqliteConnection, MissingFileFailsToOpen) {
    sql::ConnectionProperties p;
    p.InitialCatalog = "Till3";
    sql::SqliteConnection c(p, TempDb("missing.sqlite").string());
    EXPECT_THROW(c.Open(), sql::DbError);
    EXPECT_FALSE(c.IsOpen());
}

TEST(SqliteConnection, RecordsetReadsFieldsByNameIgnoringCase) {
    sql::SqliteConnection c({}, TempDb("rs.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int, Name varchar(20), Amount real)");
    c.Execute("insert into T values (1, 'a', 2.5); insert into T values (2, null, 3)");
    auto rs = c.Execute("select Code, Name, Amount from T order by Code");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Field("code").Text(), "1");
    EXPECT_EQ(rs["NAME"].Text(), "a");
    EXPECT_DOUBLE_EQ(rs.Number("amount"), 2.5);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsNull("Name"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Field("Code"), sql::DbError);
    rs.MoveFirst();
    EXPECT_THROW(rs.Field("NoSuchField"), sql::DbError);
}

TEST(SqliteConnection, DuplicateKeyCarriesTheProviderNumber) {
    sql::SqliteConnection c({}, TempDb("dup.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int primary key)");
    c.Execute("insert into T values (1)");
    try {
        c.Execute("insert into T values (1)");
        FAIL() << "no error";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), sql::kDuplicateKeyError);
    }
}

TEST(SqliteConnection, SeveralStatementsRunWholeOrNotAtAll) {
    sql::SqliteConnection c({}, TempDb("batch.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int primary key)");
    EXPECT_THROW(c.Execute("insert into T values (1); insert into T values (1)"), sql::DbError);
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
}

TEST(SqliteConnection, TransactionRollsBackWhenNotCommitted) {
    sql::SqliteConnection c({}, TempDb("tx.sqlite").string(), true);
    c.Open();
    c.Execute("create table T (Code int)");
    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (1)");
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 0);
    {
        sql::Transaction tx(c);
        c.Execute("insert into T values (2)");
        tx.Commit();
    }
    EXPECT_EQ(c.Execute("select count(*) from T").Field(0).Int(), 1);
    EXPECT_EQ(c.TransactionDepth(), 0);
}

}  // namespace

// A report's rows and SharedRs are copies of one recordset: they share their
// rows (a year of bill lines is held once), and a row added to one copy is
// not added to the other.
TEST(Recordset, CopiesShareTheirRowsUntilOneAddsARow) {
    sql::Recordset read({"BarCode", "Description", "Total"});
    read.AddRow({sql::Value("4006381333931"), sql::Value("\u0632\u064a\u062a 1 \u0644\u062a\u0631"),
                 sql::Value(123456789.25)});
    read.AddRow({sql::Value("4006381333948"), sql::Value("Brown loaf"), sql::Value(7.5)});
    const sql::Recordset shared = read;
    sql::Recordset kept = read;
    EXPECT_EQ(&shared.Rows(), &read.Rows());
    EXPECT_EQ(&kept.Rows(), &read.Rows());

    kept.AddRow({sql::Value("4006381333955"), sql::Value("Olive oil 1l"), sql::Value(12.25)});
    EXPECT_NE(&kept.Rows(), &read.Rows());
    EXPECT_EQ(kept.RecordCount(), 3);
    EXPECT_EQ(read.RecordCount(), 2);
    EXPECT_EQ(shared.RecordCount(), 2);
    EXPECT_EQ(read.Rows()[1][1].Text(), "Brown loaf");
    EXPECT_EQ(kept.Rows()[2][1].Text(), "Olive oil 1l");
    // the cursor is each copy's own
    kept.MoveLast();
    EXPECT_EQ(kept.Text("Description"), "Olive oil 1l");
    EXPECT_EQ(read.Text("description"), "\u0632\u064a\u062a 1 \u0644\u062a\u0631");

    const sql::Recordset empty({"BarCode"});
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_TRUE(empty.Rows().empty());
    EXPECT_TRUE(empty.Eof());
}
