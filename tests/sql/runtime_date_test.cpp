// Date texts and the date functions of the SQL Server runtime.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "core/sql/sqlite/SqlServerRuntime.h"
#include "runtime_support.h"

namespace {

using runtime_test::ExpectQuoted;
using runtime_test::RuntimeDb;

// Slash, dash and dot forms read the month first. A two-digit year under 50 falls in the 2000s,
// and 50 and above in the 1900s. Leap days follow the Gregorian rule, so 1900 has none and 2000
// has one. Years before 1753 are refused. On the 12-hour clock, 12 AM becomes 00, and 13 with PM
// is refused. Fractional seconds are dropped, not rounded. A time alone gets 1900-01-01.
// Surrounding spaces are trimmed, and any trailing text is refused.
TEST(RuntimeDates, ParseDateTextReadsMonthFirstAndValidates) {
    struct Case {
        const char* text;
        const char* stored;  // "" when the text is no date
    };
    const Case cases[] = {
        {"12/12/12", "2012-12-12 00:00:00"},
        {"11/30/2010", "2010-11-30 00:00:00"},
        {"7/4/2011", "2011-07-04 00:00:00"},
        {"1/2/49", "2049-01-02 00:00:00"},
        {"1/2/50", "1950-01-02 00:00:00"},
        {"01/01/1900", "1900-01-01 00:00:00"},
        {"02/29/2012", "2012-02-29 00:00:00"},
        {"02/29/2011", ""},
        {"02/29/1900", ""},
        {"02/29/2000", "2000-02-29 00:00:00"},
        {"04/31/2011", ""},
        {"13/01/2011", ""},
        {"00/10/2011", ""},
        {"07-04-2011", "2011-07-04 00:00:00"},
        {"07.04.2011", "2011-07-04 00:00:00"},
        {"2011-07-04", "2011-07-04 00:00:00"},
        {"2011/07/04", "2011-07-04 00:00:00"},
        {"20110704", "2011-07-04 00:00:00"},
        {"2011-07-04 13:45:10", "2011-07-04 13:45:10"},
        {"2011-07-04T13:45:10", "2011-07-04 13:45:10"},
        {"2011-07-04 10:30:00.997", "2011-07-04 10:30:00"},
        {"07/04/2011 12:30:15 PM", "2011-07-04 12:30:15"},
        {"07/04/2011 12:30 AM", "2011-07-04 00:30:00"},
        {"07/04/2011 1:05pm", "2011-07-04 13:05:00"},
        {"07/04/2011 13:00 PM", ""},
        {"07/04/2011 24:00", ""},
        {"07/04/2011 10:60", ""},
        {"Jul  4 2011 12:00AM", "2011-07-04 00:00:00"},
        {"Jul  4 2011  1:05PM", "2011-07-04 13:05:00"},
        {"July 4, 2011", "2011-07-04 00:00:00"},
        {"4 Jul 2011", "2011-07-04 00:00:00"},
        {"04 Jul 11", "2011-07-04 00:00:00"},
        {"04-Jul-2011", "2011-07-04 00:00:00"},
        {"  07/04/2011  ", "2011-07-04 00:00:00"},
        {"10:30", "1900-01-01 10:30:00"},
        {"1752-12-31", ""},
        {"07/04/2011x", ""},
        {"12/12", ""},
        {"12", ""},
        {"", ""},
        {"   ", ""},
        {"abc", ""},
        {"Jux 4 2011", ""},
        {"2011-07-04 00:00:00 junk", ""},
    };
    for (const Case& c : cases) {
        std::string stored;
        // stored is examined only when the parse reports success.
        bool ok = sql::ParseDateText(c.text, stored);
        EXPECT_EQ(ok, *c.stored != 0) << c.text;
        if (ok) {
            EXPECT_EQ(stored, c.stored) << c.text;
        }
    }
}

// Only the exact 19-character 'yyyy-mm-dd hh:mm:ss' with real calendar values passes. A bare date,
// other orders, a 'T' separator and out-of-range fields all fail.
TEST(RuntimeDates, IsStoredDateAcceptsOnlyTheStoredForm) {
    EXPECT_TRUE(sql::IsStoredDate("2011-07-04 00:00:00"));
    EXPECT_TRUE(sql::IsStoredDate("2012-02-29 23:59:59"));
    EXPECT_FALSE(sql::IsStoredDate("2011-07-04"));
    EXPECT_FALSE(sql::IsStoredDate("07/04/2011"));
    EXPECT_FALSE(sql::IsStoredDate("2011-02-30 00:00:00"));
    EXPECT_FALSE(sql::IsStoredDate("2011-07-04 24:00:00"));
    EXPECT_FALSE(sql::IsStoredDate("2011-07-04 10:61:00"));
    EXPECT_FALSE(sql::IsStoredDate("2011-07-04T00:00:00"));
}

// The stored form checked one character at a time, as plainly as it reads:
// the yardstick of the check the date collation uses.
bool StoredFormPlainly(const std::string& s) {
    // The length check comes first, so the template walk reads in range. At a '0' in the template
    // the character must be a digit; anywhere else it must match exactly.
    if (s.size() != 19) return false;
    for (int i = 0; i < 19; ++i) {
        const char want = "0000-00-00 00:00:00"[i];
        if (want == '0' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != want) return false;
    }
    // std::stoi only sees digits here, since the walk above has checked each position.
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)),
              d = std::stoi(s.substr(8, 2));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // For example, '2011-02-30 00:00:00' fails: February allows days[1] = 28, and 2011 adds no
    // leap day.
    return y >= 1753 && m >= 1 && m <= 12 && d >= 1 &&
           d <= days[m - 1] + (m == 2 && leap ? 1 : 0) && std::stoi(s.substr(11, 2)) <= 23 &&
           std::stoi(s.substr(14, 2)) <= 59 && std::stoi(s.substr(17, 2)) <= 59;
}

// Every byte value at every place of a few stored dates, and every month and
// day of a leap and a common year, against the plain check.
TEST(RuntimeDates, IsStoredDateAgreesWithTheFormReadPlainly) {
    // A single changed byte can break a separator, a digit or a range. For example, a '1' at place
    // 3 of '2012-02-29 23:59:59' gives 2011-02-29, which must be refused.
    int accepted = 0, refused = 0;
    auto check = [&](const std::string& s) {
        const bool plain = StoredFormPlainly(s);
        ASSERT_EQ(sql::IsStoredDate(s), plain) << s;
        // The counters show that both answers occur many times, so a check stuck at one answer
        // cannot pass.
        ++(plain ? accepted : refused);
    };
    for (const char* base : {"2011-07-04 10:29:59", "1753-01-01 00:00:00", "2012-02-29 23:59:59",
                             "9999-12-31 19:09:09"}) {
        for (int at = 0; at < 19; ++at)
            for (int b = 0; b < 256; ++b) {
                std::string s = base;
                // b = 0 puts a NUL inside the std::string, which keeps its size of 19.
                s[static_cast<std::size_t>(at)] = static_cast<char>(b);
                check(s);
            }
    }
    // The years cover a leap year, a common year, a century without a leap day (1900) and one year
    // before the range (1752). Months 0 to 13 and days 0 to 32 step just past every edge.
    for (const char* year : {"2000", "2011", "2012", "1900", "1752"})
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 32; ++d) {
                char s[40];
                std::snprintf(s, sizeof s, "%s-%02d-%02d 12:00:00", year, m, d);
                check(s);
            }
    // One character short and one too long test the length rule.
    check("2011-07-04 10:29:5");
    check("2011-07-04 10:29:590");
    // both sides met: the cases are not all one way
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

TEST(RuntimeDates, FunctionsGiveSqlServerResults) {
    RuntimeDb db;
    const std::string kConv =
        "ERR: Conversion failed when converting date and/or time from character string.";
    ExpectQuoted(
        db, {
                {"bo_date('12/12/12')", "'2012-12-12 00:00:00'"},
                {"bo_date('2011-07-04 10:00:00')", "'2011-07-04 10:00:00'"},
                {"bo_date('Jul  4 2011 12:00AM')", "'2011-07-04 00:00:00'"},
                {"bo_date(NULL)", "NULL"},
                {"bo_date('31/12/2011')", kConv},
                {"bo_isdate('02/29/2012')", "1"},
                {"bo_isdate('02/30/2012')", "0"},
                {"bo_isdate('Packing')", "0"},
                {"bo_isdate(NULL)", "0"},
                {"bo_isdate('')", "0"},
                {"bo_date('')", "'1900-01-01 00:00:00'"},  // '' in a date context is 1900-01-01
                {"year(' ')", "1900"},
                {"bo_isdate(20110704)", "1"},
                {"bo_isdate(1.5)", "0"},
                {"year('2011-07-04 10:00:00')", "2011"},
                {"month('07/04/2011')", "7"},
                {"day('2011-07-04 00:00:00')", "4"},
                {"day('12/31/10')", "31"},
                {"year(NULL)", "NULL"},
                {"year('garbage')", kConv},
                {"year(0)", "1900"},
                {"datepart('yy', '2011-07-04 13:45:10')", "2011"},
                {"datepart('qq', '2011-07-04 13:45:10')", "3"},
                {"datepart('MM', '2011-07-04 13:45:10')", "7"},
                {"datepart('dy', '2011-02-01 00:00:00')", "32"},
                {"datepart('d', '2011-07-04 13:45:10')", "4"},
                {"datepart('dw', '2011-07-04 00:00:00')", "2"},  // a Monday; Sunday is 1
                {"datepart('weekday', '2011-07-03 00:00:00')", "1"},
                {"datepart('wk', '2011-01-01 00:00:00')", "1"},
                {"datepart('wk', '2011-01-02 00:00:00')", "2"},  // the first Sunday starts week 2
                {"datepart('hh', '2011-07-04 13:45:10')", "13"},
                {"datepart('mi', '2011-07-04 13:45:10')", "45"},
                {"datepart('ss', '2011-07-04 13:45:10')", "10"},
                {"datepart('fortnight', '2011-07-04')",
                 "ERR: 'fortnight' is not a recognized datepart option."},
                {"datename('month', '2011-07-04 00:00:00')", "'July'"},
                {"datename('dw', '2011-07-04 00:00:00')", "'Monday'"},
                {"datename('yy', '2011-07-04 00:00:00')", "'2011'"},
                {"dateadd('month', 1, '01/31/2011')", "'2011-02-28 00:00:00'"},
                {"dateadd('m', 1, '2012-01-31 00:00:00')", "'2012-02-29 00:00:00'"},
                {"dateadd('yy', 1, '2012-02-29 00:00:00')", "'2013-02-28 00:00:00'"},
                {"dateadd('qq', 1, '2011-11-30 00:00:00')", "'2012-02-29 00:00:00'"},
                {"dateadd('month', -13, '2011-03-31 08:00:00')", "'2010-02-28 08:00:00'"},
                {"dateadd('dd', -1, '2011-03-01 00:00:00')", "'2011-02-28 00:00:00'"},
                {"dateadd('day', 1.9, '2011-03-01 00:00:00')", "'2011-03-02 00:00:00'"},
                {"dateadd('wk', 1, '2011-12-28 00:00:00')", "'2012-01-04 00:00:00'"},
                {"dateadd('hh', 25, '2011-07-04 00:00:00')", "'2011-07-05 01:00:00'"},
                {"dateadd('mi', -1, '2011-01-01 00:00:00')", "'2010-12-31 23:59:00'"},
                {"dateadd('ss', 3600, '2011-07-04 23:30:00')", "'2011-07-05 00:30:00'"},
                {"dateadd('yy', 9000, '2011-07-04 00:00:00')",
                 "ERR: Adding a value to a 'datetime' column caused an overflow."},
                {"dateadd('dd', NULL, '2011-07-04 00:00:00')", "NULL"},
                {"datediff('year', '12/31/2010', '01/01/2011')", "1"},
                {"datediff('yy', '01/01/2011', '12/31/2011')", "0"},
                {"datediff('qq', '2011-03-31 00:00:00', '2011-04-01 00:00:00')", "1"},
                {"datediff('month', '2011-01-31 00:00:00', '2011-02-01 00:00:00')", "1"},
                {"datediff('month', '2011-02-01 00:00:00', '2011-01-31 00:00:00')", "-1"},
                {"datediff('day', '2011-07-04 23:59:59', '2011-07-05 00:00:00')", "1"},
                {"datediff('dd', '2011-01-01', '2012-01-01')", "365"},
                {"datediff('week', '2011-07-02 00:00:00', '2011-07-03 00:00:00')",
                 "1"},  // Saturday to Sunday
                {"datediff('wk', '2011-07-03 00:00:00', '2011-07-09 00:00:00')", "0"},
                {"datediff('hour', '2011-07-04 10:59:59', '2011-07-04 11:00:00')", "1"},
                {"datediff('mi', '2011-07-04 10:00:59', '2011-07-04 10:01:00')", "1"},
                {"datediff('second', '2011-07-04 00:00:00', '2011-07-04 00:01:00')", "60"},
                {"datediff('day', NULL, '2011-07-04')", "NULL"},
            });
}

TEST(RuntimeDates, GetDateIsTheLocalTimeInStoredForm) {
    RuntimeDb db;
    // getdate() must come back in the stored form.
    std::string now = db.Rows("SELECT getdate()");
    ASSERT_TRUE(sql::IsStoredDate(now)) << now;
    // The expected text is the local clock written in the same layout, so the two sides compare as
    // dates.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &tm);
    std::string diff =
        db.Rows("SELECT abs(datediff('second', getdate(), '" + std::string(expected) + "'))");
    // Sixty seconds allows for the time between the two readings of the clock.
    EXPECT_LE(std::stoi(diff), 60);
}

TEST(RuntimeDates, DateColumnsMatchLiteralsInAnyForm) {
    RuntimeDb db;
    // With the BO_DATE collation, '=' and '>' compare the moments, not the bytes. So '07/04/2011'
    // matches the first row, and '> 7/4/11' picks July 31 and August 1, giving 2 + 4 = 6.
    db.Exec(
        "CREATE TABLE StockDetail (sDate TEXT COLLATE BO_DATE, Qty REAL);"
        "INSERT INTO StockDetail VALUES ('2011-07-04 00:00:00', 1), ('2011-07-31 00:00:00', 2),"
        " ('2011-08-01 00:00:00', 4), ('2010-07-04 00:00:00', 8);");
    EXPECT_EQ(db.Rows("SELECT sum(Qty) FROM StockDetail WHERE month(sDate)=7 AND year(sDate)=2011"),
              "3.0");
    EXPECT_EQ(db.Rows("SELECT day(max(sDate)) FROM StockDetail"), "1");
    EXPECT_EQ(db.Rows("SELECT sum(Qty) FROM StockDetail WHERE sDate = '07/04/2011'"), "1.0");
    EXPECT_EQ(db.Rows("SELECT sum(Qty) FROM StockDetail WHERE sDate > '7/4/11'"), "6.0");
}

// The date collation's order: dates by the moment they stand for, in any
// form; texts that are no date (a 30th of February, a word) after every date,
// by their bytes. An index over many rows of few distinct texts compares the
// same texts again and again.
TEST(RuntimeDates, TheDateCollationOrdersEveryTextTheSameWay) {
    // Nine texts times 40 rounds makes 360 rows. The five dates include 2011-07-04 in two forms,
    // and the other four texts are no date.
    RuntimeDb db;
    db.Exec("CREATE TABLE D (d TEXT COLLATE BO_DATE); CREATE INDEX IX_D ON D (d);");
    const char* texts[] = {"2024-02-30 00:00:00", "2024-03-01 00:00:00", "2024-02-29 23:59:00",
                           "07/04/2011",          "2024-03-01 00:00:01", "zzzz-zz-zz zz:zz:zz",
                           "2011-07-04 00:00:00", "2024-13-01 00:00:00", "2024-03-01 24:00:00"};
    for (int round = 0; round < 40; ++round)
        for (const char* t : texts) db.Exec(std::string("INSERT INTO D VALUES ('") + t + "');");
    const std::string order =
        "07/04/2011;2024-02-29 23:59:00;2024-03-01 00:00:00;"
        "2024-03-01 00:00:01;2024-02-30 00:00:00;2024-03-01 24:00:00;2024-13-01 00:00:00;"
        "zzzz-zz-zz zz:zz:zz";
    // The two forms of 2011-07-04 compare equal, so DISTINCT keeps one text for them. The texts
    // that are no date follow in byte order.
    EXPECT_EQ(db.Rows("SELECT DISTINCT d FROM D ORDER BY d"), order);
    // the index agrees with a sort, and finds every row of a key
    EXPECT_EQ(db.Rows("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.Rows("SELECT count(*) FROM D WHERE d = '2024-03-01 00:00:00'"), "40");
    // Both forms of 2011-07-04 match, so the count is 2 × 40.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM D WHERE d = '2011-07-04 00:00:00'"), "80");
    // The count is two later dates plus four texts that are no date, times 40: 6 × 40 = 240.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM D WHERE d > '2024-02-29 23:59:00'"), "240");
}

}  // namespace
