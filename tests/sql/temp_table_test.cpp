// SQL Server's temporary tables (#name) on the embedded backend: private to
// the connection that makes them, with the column types' stored forms and
// comparisons of a table of the database.

#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

// Fixture with an Items table holding two rows (11 Tea, 12 Milk) for joins and SELECT INTO, and a
// second connection, other_, on the same database file.
class TempTable : public DialectDb {
  protected:
    void SetUp() override {
        DialectDb::SetUp();
        Exec(
            "CREATE TABLE Items (BarCode bigint NOT NULL PRIMARY KEY, Description nvarchar(50) "
            "NULL, Price money NULL, Made smalldatetime NULL)");
        Exec("insert into Items values (11, 'Tea', 45.5, '01/06/2011')");
        Exec("insert into Items values (12, 'Milk', 50, '02/07/2011')");
        // other_ uses the same path_ and properties as db_, so it shares the file's tables but not
        // db_'s #tables.
        other_ = std::make_unique<sql::SqliteConnection>(db_->Properties(), path_.string());
        other_->Open();
    }
    void TearDown() override {
        // The second connection is closed before DialectDb::TearDown runs.
        other_.reset();
        DialectDb::TearDown();
    }
    std::unique_ptr<sql::SqliteConnection> other_;
};

TEST_F(TempTable, TypedColumnsKeepStoredFormsAndComparisons) {
    // Expected rows put "|" between columns and ";" between rows. Worked numbers: Cost 1.23456 in
    // money reads 1.2346, and Qty 2.555 in numeric(18,2) reads 2.56. '07/02/2011' is read month
    // first, so it is July 2nd, after March 1st, and gives 2011|7. Cost 3 / 3 reads 1.
    dialect_test::RunCases(
        *db_,
        {
            {"CREATE TABLE #Work (BarCode bigint NULL, Note varchar(20) NULL, Cost money NULL, "
             "Due smalldatetime NULL, Qty numeric(18, 2) NULL)",
             ""},
            {"insert into #Work values (11, 'Tea', 1.23456, '01/06/2011', 2.555)", ""},
            {"insert into #Work (BarCode, Note, Cost, Due) values (12, 'MILK', 3, '07/02/2011')",
             ""},
            // money to four places, numeric(18,2) to two, dates month first
            {"select Cost, Due, Qty from #Work where BarCode = 11", "1.2346|2011-01-06|2.56"},
            // text compares without regard to case, dates as dates
            {"select BarCode from #Work where Note = 'milk'", "12"},
            {"select BarCode from #Work where Due > '03/01/2011'", "12"},
            {"select year(Due), month(Due) from #Work where BarCode = 12", "2011|7"},
            {"update #Work set Due = '12/31/2011', Cost = Cost / 3 where BarCode = 12", ""},
            {"select Due, Cost from #Work where BarCode = 12", "2011-12-31|1"},
            {"select w.BarCode, i.Description from #Work w join Items i on i.BarCode = "
             "w.BarCode order by w.BarCode",
             "11|Tea;12|Milk"},
            {"delete from #Work where BarCode = 11", ""},
            {"select count(*) from #Work", "1"},
            {"drop table #Work", ""},
            {"select count(*) from #Work", "ERR: no such table"},
        });
}

TEST_F(TempTable, SelectIntoCopiesTypesAndTheServersExistenceTestDropsIt) {
    // The object_id guard is run with no table, with the table present, and again after the drop.
    // Only the middle run drops anything. Price 9.87654 comes back as 9.8765, which shows #Copy
    // took Items' money type.
    dialect_test::RunCases(
        *db_, {
                  {"if object_id('tempdb..#Copy') is not null drop table #Copy", ""},
                  {"select BarCode, Price, Made into #Copy from Items where BarCode = 11", ""},
                  {"select * into #Copy from Items", "ERR: There is already an object named"},
                  {"insert into #Copy values (13, 9.87654, '03/04/2012')", ""},
                  {"select BarCode, Price, Made from #Copy where Made >= '01/01/2011' order by 1",
                   "11|45.5|2011-01-06;13|9.8765|2012-03-04"},
                  {"if object_id('tempdb..#Copy') is not null drop table #Copy", ""},
                  {"select count(*) from #Copy", "ERR: no such table"},
                  {"if object_id('tempdb..#Copy') is not null drop table #Copy", ""},
              });
}

TEST_F(TempTable, OnlyTheConnectionThatMadeItSeesItAndTheDatabaseGainsNothing) {
    // db_'s #Mine holds a single row, BarCode 11.
    Exec("select BarCode into #Mine from Items where BarCode = 11");
    // other_ neither sees db_'s #Mine nor clashes with it. It makes its own #Mine with both Items
    // rows.
    dialect_test::RunCases(*other_, {
                                        {"select count(*) from #Mine", "ERR: no such table"},
                                        {"select BarCode into #Mine from Items", ""},
                                        {"select count(*) from #Mine", "2"},
                                    });
    // db_'s #Mine still counts 1, so the two same-named tables stay apart.
    EXPECT_EQ(Rows("select count(*) from #Mine"), "1");
    // The file's sqlite_master holds no name beginning with '#', so no #table reached the shared
    // schema.
    EXPECT_EQ(Rows("select count(*) from sqlite_master where name like '#%'"), "0");
    // gone with the connection
    other_->Close();
    // After reopening, other_'s #Mine is gone.
    other_->Open();
    EXPECT_EQ(dialect_test::Rows(*other_, "select count(*) from #Mine"),
              "ERR: no such table: #Mine");
}

TEST_F(TempTable, KeptTranslationsFollowTheTableAppearingAndGoing) {
    // translated and kept while the table does not exist
    EXPECT_EQ(Rows("select count(*) from #Seen"), "ERR: no such table: #Seen");
    Exec("CREATE TABLE #Seen (Made smalldatetime NULL)");
    Exec("insert into #Seen values ('01/06/2011')");
    EXPECT_EQ(Rows("select count(*) from #Seen"), "1");
    Exec("drop table #Seen");
    // a different type under the same name: the kept insert's stored form must follow
    Exec("CREATE TABLE #Seen (Made varchar(20) NULL)");
    Exec("insert into #Seen values ('01/06/2011')");
    EXPECT_EQ(Rows("select Made from #Seen"), "01/06/2011");
    // a rolled-back creation leaves no table behind, and SELECT INTO may make it again
    Exec("drop table #Seen");
    {
        // t is never committed. Once it leaves the scope, the #Seen made inside it is gone, as the
        // next check expects.
        sql::Transaction t(*db_);
        Exec("select BarCode into #Seen from Items");
        EXPECT_EQ(Rows("select count(*) from #Seen"), "2");
    }
    EXPECT_EQ(Rows("select count(*) from #Seen"), "ERR: no such table: #Seen");
    // Two statements in one text with no separator: the SELECT INTO copies one row (BarCode 12),
    // and the count gives 1.
    EXPECT_EQ(Rows("select BarCode into #Seen from Items where BarCode = 12 select count(*) from "
                   "#Seen"),
              "1");
}

}  // namespace
