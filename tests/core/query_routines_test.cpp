/*
 * Runs core's query routines against a session whose main connection is an SQLite file in a
 * temporary folder, and also tests the date readers and writers, which need no database. NextId
 * gives one above the highest value in a column, where the table text may carry the caller's own
 * where clause. It turns text into numbers, rounds, and throws only outside the 64-bit range or
 * when the query fails. GetScalar gives the first field as text, or "0" on any failure, without
 * prompting and without touching the session's SqlText or SharedRs. ReadScreenDate reads day-first
 * or year-first text, and StoredDate accepts only the stored yyyy-mm-dd form.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <string>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Prompt.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/TempFolder.h"

namespace {

// A session whose MainConnection is a small shop database in a temporary
// folder.
class QueryRoutinesTest : public ::testing::Test {
  protected:
    // Each test gets a fresh constructor and temporary folder, so every table starts empty. The
    // scripted prompt is installed so a test can check that no prompt was shown.
    QueryRoutinesTest() {
        sql::ConnectionProperties p;
        p.InitialCatalog = "Brivalto";
        session_.MainConnection = std::make_unique<sql::SqliteConnection>(
            p, dir_.filePath("shop.sqlite").toStdString(), true);
        session_.MainConnection->Open();
        session_.prompt = &prompt_;
        Run("create table Department (DepartmentID int, DepartmentName varchar(50))");
        Run("create table Items (BarCode int, Description varchar(50), Price real, UAN "
            "varchar(20), "
            "ItemDate datetime)");
        Run("create table Codes (Code varchar(10))");
    }
    void Run(const std::string& sql) { session_.MainConnection->Execute(sql); }

    // Members are destroyed in reverse order, so session_ and its connection go before dir_
    // deletes the folder that holds the database file.
    QTemporaryDir dir_{QString::fromStdString((fixtures::TestRoot() / "qtmp-XXXXXX").string())};
    core::Session session_;
    fixtures::ScriptedPrompt prompt_;
};

// An empty table gives 1, and highest values 7, 9 and 12 give 13.
TEST_F(QueryRoutinesTest, NextIdTakesTheHighestValuePlusOne) {
    EXPECT_EQ(core::NextId(session_, "Department", "DepartmentID"), 1);
    Run("insert into Department values (7, 'a'), (9, 'b'), (12, 'c')");
    EXPECT_EQ(core::NextId(session_, "Department", "DepartmentID"), 13);
}

// The where clause travels inside the table text, so 91126 is the highest row that counts and
// 91127 comes next.
TEST_F(QueryRoutinesTest, NextIdNumbersWithinTheCallersWhereClause) {
    Run("insert into Items (BarCode) values (5), (91126), (91127), (99999)");
    EXPECT_EQ(core::NextId(session_, "Items where barcode<91127 ", "BarCode"), 91127);
    // No row below the limit: a first number.
    EXPECT_EQ(core::NextId(session_, "Items where barcode<5 ", "BarCode"), 1);
}

// The stored text is read for the number it starts with: "007" gives 7, " 41" skips the space and
// gives 41, and "abc" and "" give 0. Each result is one higher than that.
TEST_F(QueryRoutinesTest, NextIdReadsTheNumberATextBeginsWith) {
    struct Case {
        const char* stored;
        int next;
    };
    const Case cases[] = {{"007", 8}, {"abc", 1}, {"12 kg", 13}, {" 41", 42}, {"", 1}};
    for (const auto& c : cases) {
        Run("delete from Codes");
        Run(std::string("insert into Codes values ('") + c.stored + "')");
        EXPECT_EQ(core::NextId(session_, "Codes", "Code"), c.next) << c.stored;
    }
}

// The highest value is 12.5, not 11.4, so NextId rounds 13.5.
TEST_F(QueryRoutinesTest, NextIdRoundsToAWholeNumber) {
    Run("insert into Items (BarCode, Price) values (1, 12.5), (2, 11.4)");
    // 13.5 rounds to the even neighbour.
    EXPECT_EQ(core::NextId(session_, "Items", "Price"), 14);
}

// A code above the 32-bit range (a supplier saved as 99999999999) leaves a
// next number; only past the 64-bit range is there none, and the error says
// which column and number.
TEST_F(QueryRoutinesTest, NextIdNumbersPastThe32BitRange) {
    // 2147483647 is the 32-bit maximum, so the next number only fits in a wider type.
    Run("insert into Items (Price) values (2147483647)");
    EXPECT_EQ(core::NextId(session_, "Items", "Price"), 2147483648LL);
    Run("delete from Items");
    Run("insert into Items (Price) values (99999999999)");
    EXPECT_EQ(core::NextId(session_, "Items", "Price"), 100000000000LL);
    Run("delete from Items");
    // 1e19 is above the long long maximum of about 9.22e18, so there is no next number. The error
    // names the column and the value in full.
    Run("insert into Items (Price) values (1e19)");
    try {
        core::NextId(session_, "Items", "Price");
        ADD_FAILURE() << "no error past the 64-bit range";
    } catch (const sql::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("highest Price (10000000000000000000)"),
                  std::string::npos)
            << e.what();
    }
}

// A missing table or a closed connection throws; it does not fall back to a first number of 1.
TEST_F(QueryRoutinesTest, NextIdPassesErrorsOn) {
    EXPECT_THROW(core::NextId(session_, "NoSuchTable", "Id"), sql::DbError);
    session_.MainConnection->Close();
    EXPECT_THROW(core::NextId(session_, "Department", "DepartmentID"), sql::DbError);
}

// Only the first field counts, so the Price, BarCode query gives 7.5. A datetime gives just its
// date. No rows, null, bad SQL and a statement with no fields all give "0".
TEST_F(QueryRoutinesTest, GetScalarGivesTheFirstFieldOrZero) {
    Run("insert into Items (BarCode, Description, Price, UAN, ItemDate) values "
        "(5, 'Soap', 7.5, null, '2011-03-04 00:00:00')");
    session_.SqlText = "kept";
    struct Case {
        const char* sql;
        const char* result;
    };
    const Case cases[] = {
        {"select BarCode from Items", "5"},
        {"select Price, BarCode from Items", "7.5"},
        {"select Description from Items", "Soap"},
        {"select ItemDate from Items", "2011-03-04"},
        {"select BarCode from Items where BarCode = 6", "0"},  // no rows
        {"select UAN from Items", "0"},                        // null
        {"select max(BarCode) from Items where 1 = 2", "0"},   // null from an aggregate
        {"select nothing from nowhere", "0"},                  // invalid SQL
        {"selec 1", "0"},
        {"update Items set Price = Price", "0"},  // no fields
        {"select 0", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::GetScalar(session_, c.sql), c.result) << c.sql;
    // The failing cases show no prompt, and the session's SqlText and SharedRs stay as they were.
    EXPECT_EQ(prompt_.Count(), 0);
    EXPECT_EQ(session_.SqlText, "kept");
    EXPECT_EQ(session_.SharedRs.FieldCount(), 0);
}

// With the connection closed, and then with none at all, the result is still "0", not an
// exception.
TEST_F(QueryRoutinesTest, GetScalarOnAClosedOrMissingConnectionIsZero) {
    session_.MainConnection->Close();
    EXPECT_EQ(core::GetScalar(session_, "select 5"), "0");
    session_.MainConnection.reset();
    EXPECT_EQ(core::GetScalar(session_, "select 5"), "0");
}

// The screen's rule: every form a typed or shown date takes reads as the
// 4th of March 2011, day first (or year first).
TEST(ScreenDate, EveryTypedFormOfTheFourthOfMarchReadsDayFirst) {
    // These forms cover ISO with and without time, the compact year-first form, dd/mm with two-
    // and four-digit years, dashes, dots, a trailing time, month names, and spaces around the
    // text.
    const char* forms[] = {
        "2011-03-04 00:00:00",
        "2011-03-04",
        "2011-03-04 17:45:10.123",
        "2011-03-04T08:00:00",
        "2011/03/04",
        "20110304",
        "04/03/2011",
        "4/3/2011",
        "04-03-2011",
        "04.03.11",
        "4/3/11 10:15",
        "04/03/2011 10:15:00 PM",
        "4 Mar 2011",
        "04-MAR-2011",
        "Mar  4 2011 12:00AM",
        "March 4, 2011",
        "  04/03/2011  ",
    };
    for (const char* f : forms) EXPECT_EQ(core::ReadScreenDate(f), QDate(2011, 3, 4)) << f;
}

TEST(ScreenDate, TextsThatAreNoDatesReadAsNothing) {
    // "04032011" fails because the compact form is read only year first. "4/3/123" has a
    // three-digit year. "29/02/1900" fails because 1900 is not a leap year. Any trailing text,
    // including SQL, fails the whole date.
    const char* texts[] = {"", "abc", "31/02/2011", "2011-13-01", "32/01/2011", "04/03",
                           "04/03/2011x", "4/3/123", "04032011", "2011-03-04 xx",
                           "04/03/2011'; delete from Items --", "1/1/1/1", "Foo 4 2011", "0/0/0",
                           // No text is ever taken month first: a day of 25
                           // in the month's place is no date, not 25 March.
                           "03/25/2011", "12/31/2024", "29/02/2011", "29/02/1900"};
    for (const char* t : texts) EXPECT_EQ(core::ReadScreenDate(t), std::nullopt) << t;
}

TEST(ScreenDate, DayFirstEdges) {
    struct Case {
        const char* text;
        QDate date;
    };
    // Two-digit years pivot between 29 and 30: "1/1/29" is 2029 and "1/1/30" is 1930. The months
    // "Sept" and "Mar" are accepted.
    const Case cases[] = {
        {"29/02/2012", QDate(2012, 2, 29)},  // leap day
        {"29/02/2000", QDate(2000, 2, 29)}, {"25/12/2010", QDate(2010, 12, 25)},
        {"05/03/2026", QDate(2026, 3, 5)},  {"03/05/2026", QDate(2026, 5, 3)},
        {"12/12/12", QDate(2012, 12, 12)},  {"1/1/29", QDate(2029, 1, 1)},
        {"1/1/30", QDate(1930, 1, 1)},      {"1/1/99", QDate(1999, 1, 1)},
        {"9 Sept 2011", QDate(2011, 9, 9)},
    };
    for (const auto& c : cases) EXPECT_EQ(core::ReadScreenDate(c.text), c.date) << c.text;
}

// Text is made only at the two edges: the screen and the SQL literal.
TEST(FormatDate, ADateInEveryStyleAndAtBothEdges) {
    // Style 1 is day first, 2 and 3 are month first, and 4 is ISO. Every other style number gives
    // "", and so does an invalid date in every style.
    struct Style {
        int style;
        const char* text;
    };
    // The 4th of March: day and month both 12 or less, and different.
    const Style styles[] = {{1, "04/03/2011"}, {2, "03/04/2011"}, {3, "03/04/2011"},
                            {4, "2011-03-04"}, {7, ""},           {0, ""},
                            {5, ""},           {-1, ""}};
    for (const auto& s : styles) {
        EXPECT_EQ(core::FormatDate(QDate(2011, 3, 4), s.style), s.text) << s.style;
        EXPECT_EQ(core::FormatDate(QDate(), s.style), "") << s.style;
    }
    EXPECT_EQ(core::ScreenDate(QDate(2011, 3, 4)), "04/03/2011");
    EXPECT_EQ(core::ScreenDate(QDate()), "");
    // The SQL literal is month first in quotes, and an invalid date becomes the word null.
    // SqlDateValue gives a null Value for the same case.
    EXPECT_EQ(core::SqlDateLiteral(QDate(2011, 3, 4)), "'03/04/2011'");
    EXPECT_EQ(core::SqlDateLiteral(QDate()), "null");
    EXPECT_EQ(core::SqlDateValue(QDate(2011, 3, 4)), sql::Value("03/04/2011"));
    EXPECT_TRUE(core::SqlDateValue(QDate()).IsNull());
}

// A value the database returned is a date only in the stored form: no text
// of another form is read as one, so none is ever read twice.
TEST(FormatDate, StoredValuesOnly) {
    // Only yyyy-mm-dd, with or without a time, is taken. Numbers and slashed texts are rejected
    // either way round, so FormatDate of "04/03/2011" gives "".
    EXPECT_EQ(core::StoredDate(sql::Value::Date("2011-03-04 00:00:00")), QDate(2011, 3, 4));
    EXPECT_EQ(core::StoredDate(sql::Value("2011-03-04")), QDate(2011, 3, 4));
    EXPECT_EQ(core::StoredDate(sql::Value("2011-03-04 10:15:00")), QDate(2011, 3, 4));
    for (const sql::Value& v : {sql::Value(), sql::Value(40606), sql::Value("04/03/2011"),
                                sql::Value("03/04/2011"), sql::Value("x")})
        EXPECT_FALSE(core::StoredDate(v).isValid()) << v.Text();
    EXPECT_EQ(core::FormatDate(sql::Value::Date("2011-03-04 00:00:00"), 2), "03/04/2011");
    EXPECT_EQ(core::FormatDate(sql::Value("2011-03-04"), 1), "04/03/2011");
    EXPECT_EQ(core::FormatDate(sql::Value("04/03/2011"), 4), "");
    EXPECT_EQ(core::FormatDate(sql::Value(), 1), "");
}

}  // namespace
