// ROUND, CONVERT/CAST and the run-time "+" of the SQL Server runtime.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "runtime_support.h"

namespace {

using runtime_test::ExpectQuoted;
using runtime_test::RuntimeDb;

// ROUND is expected to round the decimal the literal spells, not the double stored for it. So
// 2.675 goes to 2.68 even though its double lies just below 2.675. Halves go away from zero for
// both signs. A negative length rounds to tens or hundreds. An integer input keeps an integer
// result, and a length past all its digits gives 0. A non-zero third argument truncates instead.
// Text is converted first. NULL in either argument gives NULL. A single argument rounds to no
// places, so 2.5 gives 3.0.
TEST(RuntimeRound, HalvesAwayFromZeroOnTheDecimalValue) {
    RuntimeDb db;
    ExpectQuoted(
        db, {
                {"round(2.675, 2)", "2.68"},  // the double is 2.67499999..., the decimal is 2.675
                {"round(1.005, 2)", "1.01"},
                {"round(0.285, 2)", "0.29"},
                {"round(-2.5, 0)", "-3.0"},
                {"round(52.5, 0)", "53.0"},
                {"round(45.0 / 6, 0)", "8.0"},
                {"round(0.5, 0)", "1.0"},
                {"round(0.49999, 0)", "0.0"},
                {"round(1234.5678, 2)", "1234.57"},
                {"round(1234.5678, -2)", "1200.0"},
                {"round(748.58, -3)", "1000.0"},
                {"round(0.004, 2)", "0.0"},
                {"round(7.25, 5)", "7.25"},
                {"round(2.675, 2, 1)", "2.67"},  // a non-zero third argument truncates
                {"round(-2.679, 2, 1)", "-2.67"},
                {"round(1234, -2)", "1200"},  // an integer stays an integer
                {"round(1250, -2)", "1300"},
                {"round(-1250, -2)", "-1300"},
                {"round(1299, -2, 1)", "1200"},
                {"round(748, -3)", "1000"},
                {"round(5, 2)", "5"},
                {"round(5, -20)", "0"},
                {"round('2.675', 2)", "2.68"},
                {"round('abc', 2)", "ERR: Error converting data type varchar to float."},
                {"round(NULL, 2)", "NULL"},
                {"round(2.5, NULL)", "NULL"},
                {"round(2.5)", "3.0"},
            });
}

// Decimals with k places rounded to k-1 places: the last digit decides, halves
// go away from zero, whatever the double nearest the decimal is.
TEST(RuntimeRound, AgreesWithDecimalArithmeticOnRandomValues) {
    // Each case has an answer known without floating arithmetic. Take m = -12345 and k = 3. Then x
    // = -12.345, am = 12345, down = 1234, and up = 1235 because the last digit is 5. So round(x,
    // 2) must equal -12.35, and round(x, 2, 1) must equal -12.34.
    RuntimeDb db;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db.db(), "SELECT round(?1, ?2), round(?1, ?2, 1)", -1, &st, nullptr),
        SQLITE_OK);
    // A fixed seed draws the same 20000 cases on every run, so a failing case repeats.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        // m runs from -99999999 to 99999999, and a separate draw picks its sign.
        const long long m = static_cast<long long>(rng() % 100000000) * ((rng() & 1) ? -1 : 1);
        // k is 1 to 6 places, so the rounding length k-1 is 0 to 5.
        const int k = 1 + static_cast<int>(rng() % 6);
        // strtod on the decimal text gives the double nearest m·10^-k, the same double the literal
        // would hold in SQL.
        const double x =
            std::strtod((std::to_string(m) + "e-" + std::to_string(k)).c_str(), nullptr);
        // Rounding is done on the magnitude, and value() puts the sign back. This makes a final 5
        // always carry away from zero.
        const long long am = m < 0 ? -m : m;
        const long long down = am / 10;
        const long long up = down + (am % 10 >= 5 ? 1 : 0);
        // The expected double is built through the same text route as x, so the exact ASSERT_EQ on
        // doubles compares like with like.
        auto value = [&](long long digits) {
            double v = std::strtod((std::to_string(digits) + "e-" + std::to_string(k - 1)).c_str(),
                                   nullptr);
            return m < 0 ? -v : v;
        };
        // One prepared statement serves every case. The reset at the end of each pass is needed,
        // because binding a stepped statement that was not reset fails with SQLITE_MISUSE.
        sqlite3_bind_double(st, 1, x);
        // The length is bound as an integer, the type a literal length would have.
        sqlite3_bind_int(st, 2, k - 1);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The first wrong value stops the test, and the message names its case as m and k.
        ASSERT_EQ(sqlite3_column_double(st, 0), value(up)) << m << "e-" << k;
        ASSERT_EQ(sqlite3_column_double(st, 1), value(down)) << m << "e-" << k << " truncated";
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// The style number picks the layout. Styles 0 and 100, and no style at all, give "Mon dd yyyy
// hh:miAM" with the day and the hour padded by spaces. The target length cuts the text, and char
// pads it. A bare char in CAST behaves as char(30). A text that is no date is handed through as
// text and only cut. An unknown style raises an error.
TEST(RuntimeConvert, DatesToTextInSqlServerStyles) {
    RuntimeDb db;
    // d has an afternoon time to test the 12-hour clock with PM; m is midnight, which must show as
    // 12:00AM.
    const std::string d = "'2011-07-04 13:05:09'";
    const std::string m = "'2011-07-04 00:00:00'";
    ExpectQuoted(
        db,
        {
            {"bo_convert('char(10)', " + m + ", 103)", "'04/07/2011'"},
            {"bo_convert('nvarchar(50)', " + m + ", 6)", "'04 Jul 11'"},
            {"bo_convert('varchar(30)', " + m + ", 0)", "'Jul  4 2011 12:00AM'"},
            {"bo_convert('varchar(30)', " + d + ", 0)", "'Jul  4 2011  1:05PM'"},
            {"bo_convert('varchar(30)', " + d + ", 100)", "'Jul  4 2011  1:05PM'"},
            {"bo_convert('varchar(30)', '2011-12-25 10:30:00')", "'Dec 25 2011 10:30AM'"},
            {"bo_convert('varchar', " + d + ", 1)", "'07/04/11'"},
            {"bo_convert('varchar', " + d + ", 3)", "'04/07/11'"},
            {"bo_convert('varchar', " + d + ", 101)", "'07/04/2011'"},
            {"bo_convert('varchar', " + d + ", 106)", "'04 Jul 2011'"},
            {"bo_convert('varchar', " + d + ", 108)", "'13:05:09'"},
            {"bo_convert('varchar', " + d + ", 111)", "'2011/07/04'"},
            {"bo_convert('varchar', " + d + ", 112)", "'20110704'"},
            {"bo_convert('varchar', " + d + ", 120)", "'2011-07-04 13:05:09'"},
            {"bo_convert('varchar', " + d + ", 121)", "'2011-07-04 13:05:09.000'"},
            {"bo_convert('char(8)', " + d + ", 112)", "'20110704'"},
            {"bo_convert('varchar(5)', " + d + ", 103)", "'04/07'"},  // cut to the length
            {"bo_convert('varchar', " + d + ", 999)",
             "ERR: 999 is not a valid style number when converting from datetime to a character "
             "string."},
            {"bo_cast(" + m + ", 'char')", "'Jul  4 2011 12:00AM           '"},  // char(30), padded
            {"bo_left(bo_cast(" + m + ", 'char'), 12)", "'Jul  4 2011 '"},
            {"bo_cast(" + m + ", 'varchar(11)')", "'Jul  4 2011'"},
            {"bo_convert('varchar(10)', 'remarks text', 103)",
             "'remarks te'"},  // no date: the text itself
        });
}

// An integer too long for its target gives '*', padded for char and bare for varchar. Text is cut
// silently, and nvarchar counts characters rather than UTF-8 bytes. A float becomes text with six
// significant digits, so 1234567.0 becomes 1.23457e+006. Text to int trims spaces, reads '' as 0,
// and refuses a decimal point. A float to int truncates toward zero. Numeric rounds half away from
// zero to its scale. Money keeps four places and reads '$' and ','. Numeric(5,2) holds three
// integer digits, so 12345.6 overflows.
TEST(RuntimeConvert, NumbersAndTextsBetweenTypes) {
    RuntimeDb db;
    ExpectQuoted(
        db,
        {
            {"bo_cast(2011, 'varchar(5)')", "'2011'"},
            {"bo_cast(123456, 'char(3)')", "'*  '"},
            {"bo_cast(123456, 'varchar(3)')", "'*'"},
            {"bo_cast(12, 'char(4)')", "'12  '"},
            {"bo_cast('abcdef', 'varchar(3)')", "'abc'"},
            {"bo_cast('ab', 'char(4)')", "'ab  '"},
            {"bo_convert('char(4)', 'ab')", "'ab  '"},
            {"bo_cast('écoles', 'nvarchar(4)')", "'écol'"},
            {"bo_cast(7.5, 'varchar')", "'7.5'"},
            {"bo_cast(100.0, 'varchar')", "'100'"},
            {"bo_cast(1234567.0, 'varchar(20)')", "'1.23457e+006'"},
            {"bo_cast(0.1 + 0.2, 'varchar(10)')", "'0.3'"},
            {"bo_cast('12', 'int')", "12"},
            {"bo_cast(' -7 ', 'int')", "-7"},
            {"bo_cast('', 'int')", "0"},
            {"bo_cast('12.5', 'int')",
             "ERR: Conversion failed when converting the varchar value '12.5' to data type int."},
            {"bo_cast('abc', 'integer')",
             "ERR: Conversion failed when converting the varchar value 'abc' to data type int."},
            {"bo_cast(12.9, 'int')", "12"},
            {"bo_cast(-12.9, 'int')", "-12"},
            {"bo_cast(3000000000, 'int')",
             "ERR: Arithmetic overflow error converting expression to data type int."},
            {"bo_cast(3000000000, 'bigint')", "3000000000"},
            {"bo_cast(12.6, 'numeric(18,0)')", "13.0"},
            {"bo_cast(2.675, 'numeric(18,2)')", "2.68"},
            {"bo_cast(-2.5, 'decimal(18,0)')", "-3.0"},
            {"bo_cast(12, 'numeric(18,2)')", "12.0"},
            {"bo_cast('12.345', 'money')", "12.345"},
            {"bo_cast(1.23456, 'money')", "1.2346"},
            {"bo_cast('$1,234.56', 'money')", "1234.56"},
            {"bo_cast('', 'money')", "0.0"},
            {"bo_cast('abc', 'numeric(18,2)')",
             "ERR: Error converting data type varchar to numeric."},
            {"bo_cast('abc', 'money')",
             "ERR: Cannot convert a char value to money. The char value has incorrect syntax."},
            {"bo_cast(12345.6, 'numeric(5,2)')",
             "ERR: Arithmetic overflow error converting float to data type numeric."},
            {"bo_cast('1e3', 'float')", "1000.0"},
            {"bo_cast(NULL, 'int')", "NULL"},
            {"bo_cast(1, 'nosuchtype')", "ERR: Type nosuchtype is not a defined system type."},
            {"bo_cast(1, '[int]')", "1"},
            {"bo_cast('a', 'varchar(0)')", "ERR: Type varchar(0) is not a defined system type."},
        });
}

// After a cast, numeric and money print with their scale: money as 12.50, numeric(18,2) of 5 as
// 5.00. Money '12.345' prints rounded to two places, as 12.35. With money, style 1 adds thousands
// separators and style 2 shows four places. A numeric too long for its text raises an overflow
// error rather than giving '*'.
TEST(RuntimeConvert, NumericAndMoneyKeepTheirScaleIntoText) {
    RuntimeDb db;
    ExpectQuoted(db,
                 {
                     {"bo_cast(bo_cast(12.5, 'money'), 'varchar')", "'12.50'"},
                     {"bo_cast(bo_cast('12.345', 'money'), 'varchar(10)')", "'12.35'"},
                     {"bo_convert('varchar', bo_cast(1234567.891, 'money'), 1)", "'1,234,567.89'"},
                     {"bo_convert('varchar', bo_cast(-1234.5, 'money'), 1)", "'-1,234.50'"},
                     {"bo_convert('varchar', bo_cast(12.5, 'money'), 2)", "'12.5000'"},
                     {"bo_cast(bo_cast(5, 'numeric(18,2)'), 'varchar(10)')", "'5.00'"},
                     {"bo_cast(bo_cast(-1234.5, 'decimal(18,3)'), 'varchar')", "'-1234.500'"},
                     {"bo_cast(bo_cast(12.6, 'numeric(18,0)'), 'varchar')", "'13'"},
                     {"bo_cast(bo_cast(12345.5, 'numeric(18,2)'), 'varchar(4)')",
                      "ERR: Arithmetic overflow error converting numeric to data type varchar."},
                     {"bo_cast(12.5, 'varchar')", "'12.5'"},  // a float keeps its own form
                 });
}

// Two integers divide with truncation toward zero, so -7/2 gives -3. A decimal operand makes the
// result real. Text is read as int, or as numeric when it has a point. A zero divisor raises an
// error in any form, but a NULL operand gives NULL before the divisor is checked. Modulo takes the
// dividend's sign. It works on exact decimals: 0.3 mod 0.1 is 0.0, where fmod on the doubles
// leaves almost 0.1. Only 1e-30, past the exact decimals, falls back to fmod, which returns it
// unchanged.
TEST(RuntimeDivide, RaisesSqlServersErrorForAZeroDivisor) {
    RuntimeDb db;
    ExpectQuoted(
        db,
        {
            {"bo_div(45, 6)", "7"},
            {"bo_div(-7, 2)", "-3"},
            {"bo_div(45.0, 6)", "7.5"},
            {"bo_div('10', 4)", "2"},
            {"bo_div('7.5', 3)", "2.5"},
            {"bo_div(1, 0)", "ERR: Divide by zero error encountered."},
            {"bo_div(1.5, 0.0)", "ERR: Divide by zero error encountered."},
            {"bo_div(1, '0')", "ERR: Divide by zero error encountered."},
            {"bo_div('abc', 1)",
             "ERR: Conversion failed when converting the varchar value 'abc' to data type int."},
            {"bo_div(NULL, 0)", "NULL"},
            {"bo_div(1, NULL)", "NULL"},
            {"bo_mod(7, 2)", "1"},
            {"bo_mod(-7, 2)", "-1"},  // the sign of the dividend
            {"bo_mod(7.5, 2)", "1.5"},
            {"bo_mod(0.3, 0.1)", "0.0"},
            {"bo_mod(10.25, 0.5)", "0.25"},
            {"bo_mod(-7.5, 2)", "-1.5"},
            {"bo_mod(7, 0)", "ERR: Divide by zero error encountered."},
            {"bo_mod(7.5, 0.0)", "ERR: Divide by zero error encountered."},
            {"bo_mod(NULL, 2)", "NULL"},
            {"bo_mod(1e-30, 3.0) = 1e-30", "1"},  // beyond the exact decimals, fmod
        });
}

// Smalldatetime rounds to the minute: 30 seconds go up and 29 go down, carrying even across a year
// end. Date drops the time. Style 103 reads the day first, and with no style the month comes
// first. A number counts days from 1900-01-01 and keeps its fraction as part of a day, so 1.5 is
// noon on 1900-01-02.
TEST(RuntimeConvert, TextsToDates) {
    RuntimeDb db;
    ExpectQuoted(
        db, {
                {"bo_cast('12/12/12', 'datetime')", "'2012-12-12 00:00:00'"},
                {"bo_cast('2011-07-04 10:30:30', 'smalldatetime')", "'2011-07-04 10:31:00'"},
                {"bo_cast('2011-07-04 10:30:29', 'smalldatetime')", "'2011-07-04 10:30:00'"},
                {"bo_cast('2011-12-31 23:59:45', 'smalldatetime')", "'2012-01-01 00:00:00'"},
                {"bo_cast('2011-07-04 10:30:29', 'date')", "'2011-07-04 00:00:00'"},
                {"bo_convert('datetime', '04/07/2011', 103)", "'2011-07-04 00:00:00'"},
                {"bo_convert('datetime', '04/07/2011')", "'2011-04-07 00:00:00'"},
                {"bo_cast('garbage', 'datetime')",
                 "ERR: Conversion failed when converting date and/or time from character string."},
                {"bo_cast(0, 'datetime')", "'1900-01-01 00:00:00'"},
                {"bo_cast(1.5, 'datetime')", "'1900-01-02 12:00:00'"},
            });
}

// Two texts concatenate. A text beside an integer is read as int, with spaces trimmed, so '12.5'
// fails. Beside a decimal, the text is read as numeric instead. NULL on either side gives NULL. A
// stored date plus 1 moves it forward one day.
TEST(RuntimePlus, ConcatenatesTextsAndAddsNumbers) {
    RuntimeDb db;
    ExpectQuoted(
        db,
        {
            {"bo_plus('2010', '06')", "'201006'"},
            {"bo_plus('a', '')", "'a'"},
            {"bo_plus(1, 2)", "3"},
            {"bo_plus('12', 1)", "13"},
            {"bo_plus(1, ' 12 ')", "13"},
            {"bo_plus(1.5, '2.25')", "3.75"},
            {"bo_plus('abc', 1)",
             "ERR: Conversion failed when converting the varchar value 'abc' to data type int."},
            {"bo_plus('12.5', 1)",
             "ERR: Conversion failed when converting the varchar value '12.5' to data type int."},
            {"bo_plus('x', 1.5)", "ERR: Error converting data type varchar to numeric."},
            {"bo_plus(NULL, 'a')", "NULL"},
            {"bo_plus('a', NULL)", "NULL"},
            {"bo_plus('2011-07-04 00:00:00', 1)", "'2011-07-05 00:00:00'"},
        });

    // the month key of the sales summaries: year + two-digit month
    db.Exec(
        "CREATE TABLE BillDetail (BillDate TEXT COLLATE BO_DATE);"
        "INSERT INTO BillDetail VALUES ('2010-06-15 00:00:00'), ('2010-11-02 00:00:00'), "
        "('2010-06-01 00:00:00');");
    // Year and month are joined into a sortable key. June 2010 gives '2010' + right('06', 2) =
    // '201006'. November gives right('011', 2) = '11', so '201011'. DISTINCT folds the two June
    // rows into one.
    EXPECT_EQ(
        db.Rows("SELECT DISTINCT bo_plus(bo_cast(year(BillDate), 'varchar(5)'), "
                "bo_right(bo_plus('0', bo_cast(month(BillDate), 'varchar(5)')), 2)) AS SaleDate "
                "FROM BillDetail ORDER BY SaleDate"),
        "201006;201011");
}

}  // namespace

namespace {

// Sum and avg must land exactly on the decimal, which adding the doubles need not do: 0.1 + 0.2 as
// doubles is not the double of 0.3. NULL rows are skipped, so the avg of group 'b' divides by 2.
// An integer column sums and averages as an integer: 10 and 10/4 = 2. With no rows, sum gives
// NULL. Sum(Qty + 0.5) over the four non-NULL rows is 10 + 2 = 12.0.
TEST(RuntimeSum, AddsDecimalsExactly) {
    RuntimeDb db;
    db.Exec(
        "CREATE TABLE B (Dept TEXT, NetTotal REAL, Qty INTEGER);"
        "INSERT INTO B VALUES ('a', 10.4, 1), ('a', 20.3, 2), ('b', 0.1, 3), ('b', 0.2, 4), ('b', "
        "NULL, NULL);");
    // compared for exact equality: quote() would hide the last digits
    EXPECT_EQ(db.Rows("SELECT sum(NetTotal) = 30.7 FROM B WHERE Dept = 'a'"), "1");
    EXPECT_EQ(db.Rows("SELECT sum(NetTotal) = 0.3, avg(NetTotal) = 0.15 FROM B WHERE Dept = 'b'"),
              "1|1");
    EXPECT_EQ(db.Rows("SELECT quote(sum(Qty)), quote(avg(Qty)) FROM B"),
              "10|2");  // integers stay whole
    EXPECT_EQ(db.Rows("SELECT quote(sum(NetTotal)) FROM B WHERE Dept = 'none'"), "NULL");
    EXPECT_EQ(db.Rows("SELECT quote(sum(Qty + 0.5)) FROM B"), "12.0");

    // 0.1 added a thousand times, then a half-way ROUND: the exact sum decides
    db.Exec("CREATE TABLE L (v REAL)");
    // A thousand rows of 0.1 plus one 0.5 make exactly 100.5. A double running total drifts off
    // that value and would leave the half-way ROUND to chance; the exact total rounds away from
    // zero to 101.0.
    db.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO L SELECT 0.1 FROM n");
    db.Exec("INSERT INTO L VALUES (0.5)");
    EXPECT_EQ(db.Rows("SELECT sum(v) = 100.5, quote(round(sum(v), 0)) FROM L"), "1|101.0");

    // as a window function too, where rows also leave the frame
    EXPECT_EQ(
        db.Rows("SELECT group_concat(ok, ',') FROM (SELECT sum(NetTotal) OVER "
                "(ORDER BY rowid ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) = CASE rowid WHEN 1 "
                "THEN 10.4 "
                "WHEN 2 THEN 30.7 WHEN 3 THEN 20.4 WHEN 4 THEN 0.3 ELSE 0.2 END AS ok FROM B)"),
        "1,1,1,1,1");
}

}  // namespace

namespace {

// Arguments far outside what the program sends must fail the one statement
// (or give SQL Server's answer), never hang, crash or wrap around, and the
// connection must stay usable afterwards.
TEST(RuntimeLimits, ExtremeArgumentsGiveAnAnswerOrAnErrorAndTheConnectionGoesOn) {
    // A huge repeat count must raise SQLite's size error, yet an empty text repeated any number of
    // times stays empty. Stuff with the largest length deletes to the end. The int64 minimum is
    // written as -9223372036854775807 - 1, because the literal 9223372036854775808 would be read
    // as real. Round with either extreme length gives zero or the value unchanged. Char sizes stop
    // at 8000 and nvarchar at 4000, and the final 1 + 1 shows the connection still answers.
    RuntimeDb db;
    ExpectQuoted(db, {
                         {"replicate('ab', 5000000000000000000)", "ERR: string or blob too big"},
                         {"replicate('', 1000000000000)", "''"},
                         {"stuff('abc', 2, 9223372036854775807, 'x')", "'ax'"},
                         {"round(0.04, -9223372036854775807 - 1)", "0.0"},
                         {"round(0.04, 9223372036854775807)", "0.04"},
                         {"round(1234, -9223372036854775807 - 1)", "0"},
                         {"bo_cast('a', 'char(8001)')",
                          "ERR: The size (8001) given to the type 'char' exceeds the maximum "
                          "allowed for any data type (8000)."},
                         {"bo_convert('nvarchar(4001)', 'a')",
                          "ERR: The size (4001) given to the type 'nvarchar' exceeds the maximum "
                          "allowed for any data type (4000)."},
                         {"length(bo_cast('a', 'char(8000)'))", "8000"},
                         {"bo_cast('a', 'varchar(max)')", "'a'"},
                         {"1 + 1", "2"},
                     });
    // an exact sum that more decimal places would take past 128 bits goes on
    // as a double
    db.Exec("CREATE TABLE Big (v)");
    // Twenty rows of 9e18 add up past the int64 range. The last row's 1e-18 is lost once the sum
    // goes on as a double, so it compares equal to 1.8e20.
    db.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO Big SELECT 9000000000000000000 FROM n");
    db.Exec("INSERT INTO Big VALUES (0.000000000000000001)");
    EXPECT_EQ(db.Rows("SELECT sum(v) = 1.8e20 FROM Big"), "1");
}

}  // namespace
