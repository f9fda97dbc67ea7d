// The translator on texts the program never sends: very long expressions, and
// random and mutated statements. Each must end in a result or a clean error.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/SchemaScripts.h"
#include "core/sql/DbError.h"
#include "core/sql/dialect/SqlServerDialect.h"
#include "fixtures/ShopDb.h"

namespace {

namespace fs = std::filesystem;

class NoTables : public sql::Catalog {
  public:
    const sql::TableInfo* FindTable(std::string_view) override { return nullptr; }
};

std::string TranslateOne(const std::string& text) {
    NoTables catalog;
    auto statements = sql::SplitStatements(sql::Tokenize(text));
    EXPECT_EQ(statements.size(), 1u);
    sql::Translation tr = sql::TranslateStatement(statements.at(0), catalog);
    const auto* x = std::get_if<sql::translated::Sql>(&tr);
    EXPECT_TRUE(x && x->sql.size() == 1);
    return x && !x->sql.empty() ? x->sql[0] : std::string();
}

// A chain of tens of thousands of "+" terms is written once, term by term
// (it used to copy the whole text for every term). Each kind of chain keeps
// its shape: texts concatenate, numbers add, unknown values go through
// bo_plus, a date moves by days.
TEST(TranslatorRobustness, ALongChainOfPlusTermsTranslatesWhole) {
    constexpr int kTerms = 60000;
    struct Case {
        const char* term;
        const char* joined;  // what stands between two translated terms
        const char* after;   // what follows the chain
    };
    const Case cases[] = {
        {"'ab'", " || ", " COLLATE SQL_Latin1_General_CP1_CI_AS"},
        {"12", " + ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        std::string text = "select ";
        std::string want = "SELECT ";
        for (int i = 0; i < kTerms; ++i) {
            text += (i ? " + " : "") + std::string(c.term);
            want += (i ? c.joined : "") + std::string(c.term);
        }
        want += c.after;
        std::string got = TranslateOne(text);
        EXPECT_TRUE(got == want) << got.substr(0, 100) << " ... " << got.substr(got.size() - 100);
    }
    // unknown on both sides: nested bo_plus calls
    std::string text = "select ?";
    for (int i = 1; i < kTerms; ++i) text += " + ?";
    std::string got = TranslateOne(text);
    std::string want = "SELECT " + [] {
        std::string calls;
        for (int i = 1; i < kTerms; ++i) calls += "bo_plus(";
        return calls;
    }() + "?";
    for (int i = 1; i < kTerms; ++i) want += ", ?)";
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << got.substr(0, 100) << " ... " << got.substr(got.size() - 100);
}

// A long chain that SQLite can still evaluate gives the sum and the text.
TEST(TranslatorRobustness, ALongChainRunsWithTheRightResult) {
    auto db = fixtures::NewShopDatabase("long_chain");
    constexpr int kTerms = 900;  // SQLite's expression depth ends at 1000
    std::string numbers = "select 0", texts = "select ''";
    for (int i = 1; i <= kTerms; ++i) {
        numbers += " + " + std::to_string(i);
        texts += " + '" + std::to_string(i % 10) + "'";
    }
    EXPECT_EQ(db->Execute(numbers + " as n").Field(0).Int(), kTerms * (kTerms + 1) / 2);
    std::string digits;
    for (int i = 1; i <= kTerms; ++i) digits += std::to_string(i % 10);
    EXPECT_EQ(db->Execute(texts + " as t").Field(0).Text(), digits);
}

// ---------------------------------------------------------------------------
// Fuzz-style: the corpus statements, mutated, and random token soups, with a
// fixed seed and a bounded count. Every text ends in rows or a DbError; the
// test fails on a crash, a hang (the test's time-out) or any other exception.

class Dice {
  public:
    explicit Dice(std::uint64_t seed) : s_(seed) {}
    std::size_t Below(std::size_t n) {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return n ? static_cast<std::size_t>(s_ % n) : 0;
    }

  private:
    std::uint64_t s_;
};

const char* const kPieces[] = {
    "select",
    "from",
    "where",
    "and",
    "or",
    "not",
    "in",
    "between",
    "like",
    "is",
    "null",
    "(",
    ")",
    "(",
    ")",
    ",",
    "+",
    "-",
    "*",
    "/",
    "%",
    "=",
    "<>",
    "<=",
    ">",
    "'",
    "''",
    "'07/04/2011'",
    "N'x'",
    "[",
    "]",
    "[Items]",
    "\"",
    "--",
    "/*",
    "*/",
    "\n",
    "GO",
    "go",
    ";",
    "0",
    "1",
    "-1",
    "1.5",
    "1e308",
    "99999999999999999999",
    "case",
    "when",
    "then",
    "else",
    "end",
    "if",
    "exists",
    "begin",
    "top",
    "distinct",
    "order by",
    "group by",
    "having",
    "union",
    "all",
    "into",
    "values",
    "insert",
    "update",
    "set",
    "delete",
    "create table",
    "alter table",
    "add",
    "drop table",
    "view",
    "as",
    "on",
    "join",
    "left",
    "convert(",
    "cast(",
    "varchar",
    "datetime",
    "isnull(",
    "getdate()",
    "dateadd(dd,",
    "datepart(",
    "len(",
    "left(",
    "right(",
    "charindex(",
    "round(",
    "substring(",
    "replicate(",
    "object_id(",
    "sysobjects",
    "syscolumns",
    "dbo.",
    "Items",
    "BarCode",
    "Description",
    "Department",
    "BillMaster",
    "@x",
    "?",
    "#t",
    "identity",
    "collate",
    "backup database",
    "restore database",
    "use",
    "master",
    "declare",
    "print",
    "exec",
    "\x01",
    "\xC3\xA9",
    "\xFF",
};

std::vector<std::string> CorpusStatements() {
    const fs::path data = fs::path(BACKOFFICE_SCHEMA_DIR).parent_path() / "tests" / "sql" / "data";
    std::vector<std::string> out;
    for (const char* f : {"orders_and_stock.sql", "day_closing_and_accounts.sql", "reports.sql"}) {
        std::ifstream in(data / f, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        for (auto& b : core::SplitBatches(s.str())) out.push_back(b);
    }
    return out;
}

std::string Mutate(const std::string& text, Dice& dice) {
    std::string t = text;
    const int edits = 1 + static_cast<int>(dice.Below(4));
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = dice.Below(t.size() + 1);
        const std::size_t len = 1 + dice.Below(12);
        switch (dice.Below(6)) {
            case 0:
                t.erase(at, len);
                break;  // cut
            case 1:
                t.insert(at, kPieces[dice.Below(std::size(kPieces))]);
                break;  // insert a piece
            case 2:
                t.insert(at, t.substr(dice.Below(t.size() + 1), len));
                break;  // copy a slice
            case 3:
                t.resize(at);
                break;  // truncate
            case 4:
                if (at < t.size()) {
                    static const char kMarks[] = "()'[]\",;+-*/=<>%@#?\n\x01";
                    t[at] = kMarks[dice.Below(std::size(kMarks) - 1)];  // not the closing NUL
                }
                break;
            default:
                t.insert(at, " " + std::string(kPieces[dice.Below(std::size(kPieces))]) + " ");
                break;
        }
    }
    return t;
}

TEST(TranslatorRobustness, MutatedAndRandomTextsEndInResultsOrCleanErrors) {
    auto db = fixtures::NewShopDatabase("translator_fuzz");
    const std::vector<std::string> corpus = CorpusStatements();
    ASSERT_GT(corpus.size(), 50u);
    Dice dice(20110704);
    std::vector<std::string> texts;
    for (int i = 0; i < 1500; ++i) texts.push_back(Mutate(corpus[dice.Below(corpus.size())], dice));
    for (int i = 0; i < 400; ++i) {
        std::string t;
        const std::size_t n = 1 + dice.Below(25);
        for (std::size_t k = 0; k < n; ++k)
            t += std::string(kPieces[dice.Below(std::size(kPieces))]) + " ";
        texts.push_back(t);
    }
    int ran = 0, refused = 0;
    for (const auto& text : texts) {
        // whatever a text changes is undone, so that the next one meets the
        // same database
        db->BeginTrans();
        try {
            db->Execute(text);
            ++ran;
        } catch (const sql::DbError&) {
            ++refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a clean error: " << e.what() << "\n  in: " << text;
        }
        ASSERT_EQ(db->TransactionDepth(), 1) << text;
        db->RollbackTrans();
    }
    // the mutations reach both ends
    EXPECT_GT(ran, 100);
    EXPECT_GT(refused, 100);
    // and the database still answers
    EXPECT_NO_THROW(db->Execute("select count(*) from Items"));
}

}  // namespace
