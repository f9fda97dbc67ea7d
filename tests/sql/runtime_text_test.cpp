// Collations, LIKE and the text functions of the SQL Server runtime.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/sql/RuntimeText.h"
#include "runtime_support.h"

namespace {

using runtime_test::ExpectQuoted;
using runtime_test::RuntimeDb;

// Reduces any comparator result to -1, 0 or 1, so that results of any size can be checked for
// antisymmetry by plain negation: a result of -7 and one of 3 become -1 and 1.
int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Each pair is compared in SQL rather than through CompareCi, so the collation as it is registered
// on the connection is what gets checked.
TEST(RuntimeCollation, ComparesIgnoringCaseAndTrailingBlanks) {
    RuntimeDb db;
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // A prefix sorts before any longer text ("ab" before "ab!"), and a blank inside a text counts
    // ("a b" before "ab"). Digits compare one character at a time, so "10" sorts before "9".
    // Trailing blanks never change the sign, but leading ones do.
    const Case cases[] = {
        {"abc", "ABC ", 0},     {"", " ", 0},          {"Packing", "packing", 0},
        {"apple", "Zebra", -1}, {"ÉCOLE", "école", 0}, {"Ärger", "ärger   ", 0},
        {"ΩMEGA", "ωmega", 0},  {"é", "e", 1},  // accents count
        {"ab", "ab!", -1},      {"a b", "ab", -1},     {"a_b", "aab", -1},
        {"10", "9", -1},        {"Dup", "DUP", 0},     {" abc", "abc", -1},  // leading blanks count
    };
    for (const Case& c : cases) {
        // The texts are pasted unescaped into quoted SQL literals, so no case may contain a single
        // quote. Only the right operand carries COLLATE, but SQLite uses an explicit collation on
        // either side of a comparison, so both the = and the < run under it. The CASE gives 0 for
        // equal, -1 for less and 1 otherwise.
        std::string sql = "SELECT CASE WHEN '" + std::string(c.a) + "' = '" + c.b +
                          "' COLLATE SQL_Latin1_General_CP1_CI_AS THEN 0 WHEN '" + c.a + "' < '" +
                          c.b + "' COLLATE SQL_Latin1_General_CP1_CI_AS THEN -1 ELSE 1 END";
        // Rows returns the single value as text, so the expected sign is compared as its decimal
        // string, such as "-1".
        EXPECT_EQ(db.Rows(sql), std::to_string(c.sign)) << c.a << " vs " << c.b;
        // the same under SQL Server's other name for the collation
        EXPECT_EQ(db.Rows("SELECT '" + std::string(c.a) + "' = '" + c.b +
                          "' COLLATE Latin1_General_CI_AS"),
                  c.sign == 0 ? "1" : "0");
    }
}

// Checks the C++ comparator directly over random texts. If it broke these laws, sorting, grouping
// and unique indexes could disagree with one another.
TEST(RuntimeCollation, IsATotalOrderConsistentWithEquality) {
    // Texts built from letters in both cases, blanks, a tab, accented and
    // non-Latin letters and a stray byte that is no UTF-8.
    const std::vector<std::string> pieces = {"a", "A", " ", "\t", "é",    "É",
                                             "_", "z", "Ω", "ω",  "\xff", "1"};
    // A fixed seed makes the 300 texts the same on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) {
        std::string s;
        // Each text has 0 to 4 pieces, so the empty text is among the samples. Some pieces are
        // several bytes long, so a text can have more bytes than pieces.
        int n = static_cast<int>(rng() % 5);
        for (int k = 0; k < n; ++k) s += pieces[rng() % pieces.size()];
        texts.push_back(s);
    }
    // Lengths are passed in bytes, not characters.
    auto cmp = [](const std::string& a, const std::string& b) {
        return Sign(sql::runtimetext::CompareCi(a.data(), static_cast<int>(a.size()), b.data(),
                                                static_cast<int>(b.size())));
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = 0; j < texts.size(); ++j) {
            const int ij = cmp(texts[i], texts[j]);
            // If i sorts before j, then j must sort after i, and equal texts must be equal in both
            // orders. ASSERT stops at the first break instead of reporting thousands of them.
            ASSERT_EQ(ij, -cmp(texts[j], texts[i])) << "antisymmetry";
            // Every seventh text is used as the third one, 43 of the 300. This keeps the loop near
            // 3.9 million triples instead of 27 million.
            for (size_t k = 0; k < texts.size(); k += 7) {
                const int jk = cmp(texts[j], texts[k]);
                // Transitivity of "not greater": if i <= j and j <= k, then i <= k must hold.
                if (ij <= 0 && jk <= 0) {
                    ASSERT_LE(cmp(texts[i], texts[k]), 0) << "transitivity";
                }
                // Equality must be transitive too. Otherwise texts could land in different groups
                // depending on which member they were compared with first.
                if (ij == 0 && jk == 0) {
                    ASSERT_EQ(cmp(texts[i], texts[k]), 0) << "equality";
                }
            }
        }
    }
}

TEST(RuntimeCollation, GroupsDistinctsOrdersAndKeysLikeSqlServer) {
    RuntimeDb db;
    db.Exec(
        "CREATE TABLE Items (Uan TEXT COLLATE SQL_Latin1_General_CP1_CI_AS, "
        "Description TEXT COLLATE SQL_Latin1_General_CP1_CI_AS);"
        "INSERT INTO Items VALUES ('Dup','banana'),('DUP','Apple'),('dup "
        "','cherry'),('','Zebra'),(' ','apple ');");
    // 'Dup', 'DUP' and 'dup ' form one group, and '' and ' ' form the other, so there are two
    // groups.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM (SELECT Uan FROM Items GROUP BY Uan)"), "2");
    // 'Apple' and 'apple ' are equal under the collation. With banana, cherry and Zebra that makes
    // four distinct values.
    EXPECT_EQ(db.Rows("SELECT count(DISTINCT Description) FROM Items"), "4");
    // '' and ' ' each equal both '' and ' ' in the list, so two rows match; '0' matches none.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM Items WHERE Uan IN ('0','',' ')"), "2");
    EXPECT_EQ(db.Rows("SELECT count(*) FROM Items WHERE Uan = 'dup'"), "3");
    // 'Apple' and 'apple ' tie, so rowid decides (2 before 5). Zebra comes last, where a byte-wise
    // order would put it first.
    EXPECT_EQ(db.Rows("SELECT Description FROM Items ORDER BY Description, rowid"),
              "Apple;apple ;banana;cherry;Zebra");
    EXPECT_EQ(db.Rows("SELECT count(*) FROM Items WHERE Description = 'ZEBRA'"), "1");
    // a key that differs only in case or trailing blanks is a duplicate
    db.Exec("CREATE TABLE Users (UserName TEXT COLLATE SQL_Latin1_General_CP1_CI_AS PRIMARY KEY)");
    db.Exec("INSERT INTO Users VALUES ('Admin')");
    EXPECT_THROW(db.Exec("INSERT INTO Users VALUES ('ADMIN  ')"), std::runtime_error);
}

// BO_DATE compares the moments that texts name, not their spellings.
TEST(RuntimeCollation, DatesCompareChronologicallyWhateverTheirForm) {
    RuntimeDb db;
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // "12/12/12" equals 2012-12-12, so a two-digit year reads as 20xx here. A date with no time
    // equals its midnight. Two texts that are not dates compare as text.
    const Case cases[] = {
        {"12/12/12", "2012-12-12 00:00:00", 0},
        {"11/30/2010", "12/12/12", -1},
        {"12/12/12", "11/30/2010", 1},
        {"2010-11-30 10:00:00", "11/30/2010", 1},
        {"01/01/1900", "1900-01-01 00:00:00", 0},
        {"2011-07-04 00:00:00", "2011-07-04 00:00:01", -1},
        {"Jul  4 2011 12:00AM", "07/04/2011", 0},
        {"2011-07-04", "2011-07-04 00:00:00", 0},
        {"not a date", "9999-12-31 23:59:59", 1},  // texts that are no date come last
        {"abc", "abd", -1},
    };
    for (const Case& c : cases) {
        std::string sql = "SELECT CASE WHEN '" + std::string(c.a) + "' = '" + c.b +
                          "' COLLATE BO_DATE THEN 0 WHEN '" + c.a + "' < '" + c.b +
                          "' COLLATE BO_DATE THEN -1 ELSE 1 END";
        EXPECT_EQ(db.Rows(sql), std::to_string(c.sign)) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(db.Rows("SELECT '' = '1900-01-01 00:00:00' COLLATE BO_DATE"), "1");
    db.Exec(
        "CREATE TABLE S (sDate TEXT COLLATE BO_DATE);"
        "INSERT INTO S VALUES ('2010-11-30 00:00:00'),('2012-12-12 00:00:00'),('2011-01-15 "
        "00:00:00');");
    // sDate is declared with BO_DATE, so the comparison uses it even though the literal has no
    // collation. Of the three stored dates, only 2010-11-30 is on or before 11/30/2010.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM S WHERE sDate <= '11/30/2010'"), "1");
    // 2011-01-15 and 2012-12-12 fall within the range; 2010-11-30 does not.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM S WHERE sDate BETWEEN '01/01/2011' AND '12/12/12'"),
              "2");
    EXPECT_EQ(db.Rows("SELECT count(*) FROM S WHERE sDate = '12/12/12'"), "1");
}

TEST(RuntimeCollation, DateOrderIsTotalOverMixedTexts) {
    RuntimeDb db;
    db.Exec("CREATE TABLE S (x TEXT)");
    const char* samples[] = {"2011-07-04 00:00:00",
                             "07/04/2011",
                             "7/4/11",
                             "Jul  4 2011 12:00AM",
                             "2011-07-04",
                             "2011-07-04 10:00:00",
                             "07/04/2011 10:00 AM",
                             "12/12/12",
                             "2012-12-12 00:00:00",
                             "11/30/2010",
                             "2010-11-30 23:59:59",
                             "01/01/1900",
                             "",
                             " ",
                             "abc",
                             "ABC",
                             "Packing",
                             "13/13/2013",
                             "2011-02-30 00:00:00",
                             "9999-12-31 23:59:59",
                             "1753-01-01 00:00:00"};
    // Rows go into a fresh table in order, so sample i gets rowid i + 1. The query below relies on
    // this to index cmp.
    for (const char* s : samples) db.Exec(std::string("INSERT INTO S VALUES ('") + s + "')");
    const int n = static_cast<int>(std::size(samples));
    // cmp[i][j] from SQL: -1, 0 or 1
    std::vector<std::vector<int>> cmp(n, std::vector<int>(n));
    sqlite3_stmt* st = nullptr;
    // The cross join yields every ordered pair, 21 × 21 rows. x has no collation of its own, so
    // the explicit COLLATE on b.x decides each comparison.
    ASSERT_EQ(sqlite3_prepare_v2(
                  db.db(),
                  "SELECT a.rowid - 1, b.rowid - 1, CASE WHEN a.x = b.x COLLATE BO_DATE THEN 0 "
                  "WHEN a.x < b.x COLLATE BO_DATE THEN -1 ELSE 1 END FROM S a, S b",
                  -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        cmp[sqlite3_column_int(st, 0)][sqlite3_column_int(st, 1)] = sqlite3_column_int(st, 2);
    sqlite3_finalize(st);
    for (int i = 0; i < n; ++i) {
        // Every text equals itself, including texts that are not dates.
        EXPECT_EQ(cmp[i][i], 0) << samples[i];
        for (int j = 0; j < n; ++j) {
            ASSERT_EQ(cmp[i][j], -cmp[j][i]) << samples[i] << " / " << samples[j];
            // All n³ = 9261 triples are checked here, not a sample as in the previous test.
            for (int k = 0; k < n; ++k) {
                if (cmp[i][j] <= 0 && cmp[j][k] <= 0) {
                    ASSERT_LE(cmp[i][k], 0)
                        << samples[i] << " / " << samples[j] << " / " << samples[k];
                }
            }
        }
    }
    // five spellings of July 4th, two of 10 AM on it, two of 12/12/12, three of
    // 1900-01-01 (blank included); the rest stand alone
    EXPECT_EQ(db.Rows("SELECT count(DISTINCT x COLLATE BO_DATE) FROM S"), "13");
}

TEST(RuntimeLike, FollowsSqlServerPatterns) {
    RuntimeDb db;
    struct Case {
        const char* text;
        const char* pattern;
        const char* result;
    };
    // ß does not expand, so "straße" does not match "STRASSE". Ranges ignore case, so B matches
    // [a-c]. The pattern's own trailing blank must be matched in the text.
    const Case cases[] = {
        {"Abc", "abc", "1"},
        {"abc ", "abc", "1"},  // trailing blanks of the text are ignored
        {"Robert King     ", "% King", "1"},
        {"abc", "abc ", "0"},  // ... but not those of the pattern
        {"abc ", "abc ", "1"},
        {"ÉCOLE normale", "%école%", "1"},
        {"straße", "STRASSE", "0"},
        {"b", "[a-c]", "1"},
        {"B", "[a-c]", "1"},
        {"d", "[a-c]", "0"},
        {"d", "[^a-c]", "1"},
        {"a", "[^a-c]", "0"},
        {"x", "[xyz]", "1"},
        {"a[b", "a[[]b", "1"},
        {"a[b", "a[b", "0"},  // an unclosed class matches nothing
        {"50%", "50[%]", "1"},
        {"500", "50[%]", "0"},
        {"x_y", "x[_]y", "1"},
        {"xay", "x[_]y", "0"},
        {"xay", "x_y", "1"},
        {"Dept 12", "Dept%", "1"},
        {"-abc", "-%", "1"},
        {"abc.", "%.", "1"},
        {"abc", "%.", "0"},
        {"", "%", "1"},
        {"", "_", "0"},
        {"aXbXc", "a%b%c", "1"},
        {"aXbXd", "a%b%c", "0"},
        {"mississippi", "%iss%ipp_", "1"},
        {"Tea P", "% P", "1"},
        {"Tea Pu", "% P", "0"},
    };
    for (const Case& c : cases) {
        // LIKE yields "1" or "0". The texts go in unescaped, so none may hold a single quote.
        EXPECT_EQ(db.Rows("SELECT '" + std::string(c.text) + "' LIKE '" + c.pattern + "'"),
                  c.result)
            << "'" << c.text << "' LIKE '" << c.pattern << "'";
    }
    // With '!' as the escape, '!%' is a literal percent sign: '10%' matches and '100' does not.
    EXPECT_EQ(db.Rows("SELECT '10%' LIKE '10!%' ESCAPE '!', '100' LIKE '10!%' ESCAPE '!'"), "1|0");
    // Numbers are matched as their text. The real 12.0 matches '12', so its text has no ".0";
    // 8901234 matches '89%'.
    EXPECT_EQ(db.Rows("SELECT 12.0 LIKE '12', 12.5 LIKE '12.5', 8901234 LIKE '89%'"), "1|1|1");
    // NULL on either side makes LIKE, and NOT LIKE as well, NULL rather than false.
    EXPECT_EQ(db.Rows("SELECT NULL LIKE 'a', 'a' LIKE NULL, 'a' NOT LIKE NULL"), "NULL|NULL|NULL");
    // An escape longer than one character is an error, which Rows reports with its ERR prefix.
    EXPECT_EQ(db.Rows("SELECT 'a' LIKE 'a' ESCAPE 'xy'"),
              "ERR: ESCAPE expression must be a single character");
}

TEST(RuntimeLike, FiltersTableRowsWithOneCompiledPattern) {
    RuntimeDb db;
    db.Exec(
        "CREATE TABLE D (DepartmentName TEXT);"
        "INSERT INTO D VALUES ('Dairy'),('dairy "
        "products'),('DAIRY'),('Bakery'),('Dairy.'),('-Misc');");
    // 'Dairy', 'dairy products', 'DAIRY' and 'Dairy.' match whatever their case; 'Bakery' and
    // '-Misc' do not.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM D WHERE DepartmentName LIKE 'dairy%'"), "4");
    // Only 'Dairy.' ends in a period, so five of the six rows are left.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM D WHERE DepartmentName NOT LIKE '%.'"), "5");
    // A leading '-' outside brackets is an ordinary character.
    EXPECT_EQ(db.Rows("SELECT DepartmentName FROM D WHERE DepartmentName LIKE '-%'"), "-Misc");

    // the same pattern with an escape character taken from each row
    db.Exec(
        "CREATE TABLE E (t TEXT, e TEXT);"
        "INSERT INTO E VALUES ('a%', '!'), ('a%', '#'), ('a!x', '#'), ('a!x', '!');");
    // The pattern text is the same on every row but its escape is not, so the work done for one
    // row's escape must not carry over to the next. With '!', the pattern means exactly 'a%': 'a%'
    // matches and 'a!x' does not. With '#', it means 'a!' followed by anything: 'a%' fails and
    // 'a!x' matches. Hence 1,0,1,0.
    EXPECT_EQ(db.Rows("SELECT group_concat(t LIKE 'a!%' ESCAPE e, ',') FROM (SELECT * FROM E ORDER "
                      "BY rowid)"),
              "1,0,1,0");
}

// Lengths count characters, not bytes ('ÉC' for 2), and numbers are read as their text. A negative
// length is an error, while a NULL length gives NULL. len ignores trailing blanks only. charindex
// ignores case, treats a start of 0 as 1, and returns 0 for an empty search text.
TEST(RuntimeText, LeftRightLenCharIndex) {
    RuntimeDb db;
    ExpectQuoted(
        db,
        {
            {"bo_left('abcdef', 3)", "'abc'"},
            {"bo_left('abc', 10)", "'abc'"},
            {"bo_left('abc', 0)", "''"},
            {"bo_left('ÉCOLE', 2)", "'ÉC'"},
            {"bo_left(12345, 2)", "'12'"},
            {"bo_left(NULL, 2)", "NULL"},
            {"bo_left('abc', NULL)", "NULL"},
            {"bo_left('abc', -1)", "ERR: Invalid length parameter passed to the left function."},
            {"bo_left('2011-07-04 00:00:00', 11)", "'Jul  4 2011'"},  // a date reads as style 0
            {"bo_right('GR-2011-0042', 4)", "'0042'"},
            {"bo_right('abc', 10)", "'abc'"},
            {"bo_right('café', 2)", "'fé'"},
            {"bo_right('abc', -1)", "ERR: Invalid length parameter passed to the right function."},
            {"len('abc  ')", "3"},
            {"len('  abc')", "5"},
            {"len('')", "0"},
            {"len('   ')", "0"},
            {"len('école ')", "5"},
            {"len(NULL)", "NULL"},
            {"len(12345)", "5"},
            {"charindex('B', 'abc')", "2"},
            {"charindex('x', 'abc')", "0"},
            {"charindex('b', 'abcb', 3)", "4"},
            {"charindex('b', 'abcb', 0)", "2"},
            {"charindex('É', 'café école')", "4"},
            {"charindex('', 'abc')", "0"},
            {"charindex('-', 'Dept-12')", "5"},
            {"charindex(NULL, 'abc')", "NULL"},
        });
}

// str rounds halves away from zero (-2.5 to -3) into a right-aligned field 10 wide by default. It
// fills the field with '*' when the whole part does not fit, and drops decimals to fit the width
// (1234.567 in 6 gives 1234.6). power keeps its first argument's type, so 2 to the -1 is 0. stuff
// gives NULL for a start of 0 or one past the end, and a NULL replacement just deletes.
TEST(RuntimeText, SqlServerFunctionsSqliteLacksOrComputesDifferently) {
    RuntimeDb db;
    ExpectQuoted(db, {
                         {"upper('école Ωmega')", "'ÉCOLE ΩMEGA'"},
                         {"lower('ÉCOLE Straße')", "'école straße'"},
                         {"upper(NULL)", "NULL"},
                         {"replace('Packing PACKING packing', 'packing', 'Box')",
                          "'Box Box Box'"},  // under the CI collation
                         {"replace('École', 'é', 'E')", "'Ecole'"},
                         {"replace('abc', '', 'x')", "'abc'"},
                         {"replace('abc', 'b', NULL)", "NULL"},
                         {"patindex('%b%', 'aBc')", "2"},
                         {"patindex('%[0-9]%', 'Dept 12')", "6"},
                         {"patindex('b%', 'abc')", "0"},
                         {"patindex('a%', 'abc')", "1"},
                         {"patindex('%c', 'abc')", "3"},
                         {"patindex('%x%', 'abc')", "0"},
                         {"space(3)", "'   '"},
                         {"space(-1)", "NULL"},
                         {"replicate('ab', 3)", "'ababab'"},
                         {"replicate('ab', -1)", "NULL"},
                         {"str(123.45, 6, 1)", "' 123.5'"},
                         {"str(123.45)", "'       123'"},
                         {"str(-2.5)", "'        -3'"},
                         {"str(-0.2)", "'         0'"},
                         {"str(123456, 3)", "'***'"},
                         {"str(1234.567, 6, 2)", "'1234.6'"},
                         {"stuff('abcdef', 2, 3, 'XY')", "'aXYef'"},
                         {"stuff('abc', 2, 10, '')", "'a'"},
                         {"stuff('abc', 4, 1, 'x')", "NULL"},
                         {"stuff('abc', 0, 1, 'x')", "NULL"},
                         {"stuff('abc', 1, 1, NULL)", "'bc'"},
                         {"reverse('café')", "'éfac'"},
                         {"datalength('abc  ')", "5"},
                         {"datalength(12)", "4"},
                         {"datalength(NULL)", "NULL"},
                         {"ascii('A')", "65"},
                         {"ascii('é')", "233"},
                         {"ascii('')", "NULL"},
                         {"nchar(937)", "'Ω'"},
                         {"isnumeric('12.5')", "1"},
                         {"isnumeric(' -1,000 ')", "1"},
                         {"isnumeric('1e5')", "1"},
                         {"isnumeric('$')", "1"},
                         {"isnumeric('12a')", "0"},
                         {"isnumeric('')", "0"},
                         {"isnumeric(NULL)", "0"},
                         {"concat('a', NULL, 1, 'b')", "'a1b'"},
                         {"round(log(10), 6)", "2.302585"},  // natural, not base 10
                         {"log(8, 2)", "3.0"},
                         {"log(0)", "ERR: An invalid floating point operation occurred."},
                         {"power(2, 3)", "8"},
                         {"power(2, -1)", "0"},  // the type of the first argument
                         {"power(2.0, -1)", "0.5"},
                         {"power(10, 2)", "100"},
                         {"square(1.5)", "2.25"},
                     });
}

}  // namespace
