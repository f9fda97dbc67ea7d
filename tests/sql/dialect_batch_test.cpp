// Texts of several statements, backups and restores, and a schema changed by
// another connection.

#include <fstream>

#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

using Batch = DialectDb;

// Several statements run as one text whether they are run together, split by semicolons or split
// by GO. RunCases compares each text's rows with the expected string, which joins rows with ';'
// and columns with '|'.
TEST_F(Batch, StatementsFollowEachOtherWithOrWithoutSeparators) {
    // Trace of the cases: only the last select of the first text returns rows. The second case
    // shows that only the first result of a text comes back. The third drops and recreates Stores
    // with one column and leaves row 1. The ';;' and GO text adds 2 and 3, so the count is 3. The
    // insert-select copies 1, 2 and 3 as 11, 12 and 13, so the max is 13. The last text deletes
    // those three and leaves 3. The final two updates each touch 3 rows, which gives 6.
    dialect_test::RunCases(*db_,
                           {
                               {"CREATE TABLE [dbo].[Stores] (   [StoreCode] [int] NOT NULL ,    "
                                "[Store] [varchar] (50) COLLATE "
                                "SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY]  ALTER TABLE "
                                "[dbo].[Stores] ADD [Remarks] [nvarchar] (20) NULL "
                                "insert into Stores values(1,'MainStore', '-') insert into Stores "
                                "values(2,'Back', N'x');"
                                "update Stores set Remarks = 'y' where StoreCode = 2 select Store "
                                "from Stores order by StoreCode",
                                "MainStore;Back"},
                               {"select Remarks from Stores where StoreCode = 2; select 'second "
                                "result is not returned'",
                                "y"},
                               {"if exists (select * from dbo.sysobjects where id = "
                                "object_id(N'[dbo].[Stores]') and OBJECTPROPERTY(id, "
                                "N'IsUserTable') = 1)  drop table [dbo].[Stores] CREATE TABLE "
                                "[dbo].[Stores] ([StoreCode] [int] NOT NULL) ON [PRIMARY] "
                                "delete from Stores insert into Stores values(1)",
                                ""},
                               {"select count(*) from Stores", "1"},
                               {"insert into Stores values (2) ;; insert into Stores values (3) GO "
                                "select count(*) from Stores",
                                "3"},
                               {"insert into Stores select StoreCode + 10 from Stores where "
                                "StoreCode in (select StoreCode from Stores) "
                                "select max(StoreCode) from Stores",
                                "13"},
                               {"update Stores set StoreCode = StoreCode where StoreCode > 10 "
                                "delete Stores where StoreCode > 10 "
                                "select count(*) from Stores",
                                "3"},
                           });
    // the count of changed rows covers the whole text
    EXPECT_EQ(db_->Execute("update Stores set StoreCode = StoreCode + 100 update Stores set "
                           "StoreCode = StoreCode - 100")
                  .RecordsAffected(),
              6);
}

// A failing text inside an open transaction undoes all of its own statements and leaves the
// earlier work of the transaction in place.
TEST_F(Batch, ATextInsideATransactionIsStillWholeOrNothing) {
    Exec("CREATE TABLE T (Code int NOT NULL PRIMARY KEY)");
    // The transaction is opened before the first insert, so row 1 belongs to it and not to the
    // failing text.
    sql::Transaction tx(*db_);
    Exec("insert into T values (1)");
    // The text inserts 2 and then collides with key 1. Row 2 must go back out with it, or the
    // select below would also show 2.
    EXPECT_THROW(Exec("insert into T values (2) insert into T values (1)"), sql::DbError);
    EXPECT_EQ(Rows("select Code from T"), "1");
    // After the commit only row 1 stays, so the failed text left nothing behind.
    tx.Commit();
    EXPECT_EQ(Rows("select Code from T"), "1");
}

// When a text column is compared with a number, the text is converted to the number, so '007'
// equals 7. A value that cannot convert fails the whole statement.
TEST_F(Batch, TextColumnsMeetNumbersAsSqlServerConvertsThem) {
    Exec(
        "CREATE TABLE Parties (PCode nvarchar(50) NULL, Dr numeric(18,2) NULL, DepartmentID int "
        "NULL)");
    // PCode holds '007' and '12', which are different as texts but 7 and 12 as numbers.
    Exec("insert into Parties values ('007', 10, 5) insert into Parties values ('12', 20, 6)");
    // PCode = 7 matches '007' through the conversion. DepartmentID='5' turns the quoted text into
    // an int instead. PCode > 10 and IN (7, 12) also compare numerically. IN ('007') compares as
    // text and so needs the zeros. Once 'A1' is stored, comparing PCode with 7 must convert 'A1'
    // and fails. Comparing with 'a1' stays a text comparison and matches without regard to case.
    dialect_test::RunCases(
        *db_,
        {
            {"UPDATE Parties SET DR =0  WHERE PCode = 7", ""},
            {"select Dr from Parties where PCode = '007'", "0"},
            {"select PCode from Parties where 12 = PCode", "12"},
            {"select PCode from Parties where DepartmentID='5'", "007"},
            {"select PCode from Parties where PCode > 10", "12"},
            {"select count(*) from Parties where PCode in (7, 12)", "2"},
            {"select PCode from Parties where PCode not in (7)", "12"},
            {"select PCode from Parties where PCode in ('007')", "007"},
            {"insert into Parties values ('A1', 0, 7)", ""},
            {"select Dr from Parties where PCode = 7",
             "ERR: Conversion failed when converting the varchar value 'A1' to data type int."},
            {"select Dr from Parties where PCode = 'a1'", "0"},
        });
}

// GROUP BY Types groups on the table's column even though the select list has an alias of the same
// name. HAVING without GROUP BY treats the filtered rows as one group.
TEST_F(Batch, GroupByNamesTheTablesColumnAndHavingWorksWithoutGroupBy) {
    // Both rows share one BillDate but have different Types, so grouping by the alias would make
    // one group while grouping by the column makes two.
    Exec(
        "CREATE TABLE BillDetailClear (gTotal numeric(18,2) NULL, Types int NULL, BillDate "
        "smalldatetime NULL)");
    Exec(
        "insert into BillDetailClear values (10.4, 1, '07/04/2011') insert into BillDetailClear "
        "values (20.3, 2, '07/04/2011')");
    // Grouping by the column gives Types 2 with a sum of 20.3, rounded to 20, and Types 1 with
    // 10.4, rounded to 10. Each row shows the constant 1, and the column order puts 20 first. The
    // HAVING case sums 10.4 + 20.3 = 30.7. With Types > 5 no row passes, the sum is NULL, NULL <>
    // 0 is not true, and no row is returned.
    dialect_test::RunCases(
        *db_,
        {
            {"Select round(sum(gTotal),0) as TotalAmount,1 as Types from BillDetailClear Where "
             "BillDate='07/04/2011' "
             "Group by Types order by types desc",
             "20|1;10|1"},
            {"select round(sum(gTotal), 2) from BillDetailClear where Types > 0 HAVING "
             "(SUM(gTotal) <> 0)",
             "30.7"},
            {"select sum(gTotal) from BillDetailClear where Types > 5 HAVING (SUM(gTotal) <> 0)",
             ""},
        });
}

// BACKUP writes a file from which RESTORE brings the data back. This is checked through a separate
// master connection and through the connection's own database, along with several refused forms.
TEST_F(Batch, BackupCopiesTheDatabaseAndRestoreBringsItBack) {
    Exec("CREATE TABLE Items (BarCode int NOT NULL, Description varchar(20) NULL)");
    Exec("insert into Items values (1, 'Before')");
    // The backup goes to the shared temporary folder.
    auto backup = (dialect_test::TempFolder() / "Shop-backup.bak").string();
    // A leftover file is removed, so the exists check below proves that this BACKUP wrote it.
    std::filesystem::remove(backup);
    // The DISK path is built into the statement text. The WITH options follow SQL Server's form.
    Exec("BACKUP DATABASE [Shop] TO  DISK = N'" + backup +
         "' WITH NOFORMAT, INIT,  NAME = N'Shop-Full Database Backup', SKIP, NOREWIND, NOUNLOAD,  "
         "STATS = 10");
    // If no file exists, the restore steps below would test nothing, so the test stops here.
    ASSERT_TRUE(std::filesystem::exists(backup));
    // These changes come after the backup, so a restore must undo both of them.
    Exec("update Items set Description = 'After'");
    Exec("insert into Items values (2, 'New')");

    // restore from the master database, as the program does
    sql::ConnectionProperties p;
    // The master connection names its catalog Master and works on its own file.
    p.InitialCatalog = "Master";
    // The process id in the file name keeps concurrent test processes from sharing one master
    // file.
    auto masterPath =
        path_.parent_path() / (std::string("Master_") + std::to_string(::getpid()) + ".sqlite");
    // Any master file from an earlier run is removed so the connection starts on a new file.
    std::filesystem::remove(masterPath);
    sql::SqliteConnection master(p, masterPath.string(), true);
    master.Open();
    // the shop database is looked for beside the master database
    auto shopBeside = masterPath.parent_path() / "Shop.sqlite";
    // The current database, with the later changes, is copied to the place the restore writes, so
    // a correct restore must overwrite 'After' and row 2.
    std::filesystem::copy_file(path_, shopBeside,
                               std::filesystem::copy_options::overwrite_existing);
    // The restore runs as one text together with "Use Master". It gives no rows and no error.
    EXPECT_EQ(
        dialect_test::Rows(
            master, "Use Master RESTORE DATABASE [Shop] FILE = N'NewShop_Data' FROM  DISK = N'" +
                        backup + "' WITH  FILE = 1,  NOUNLOAD,  STATS = 10"),
        "");
    {
        // The restored copy is opened with default properties on its own connection and closed at
        // the end of the block.
        sql::SqliteConnection shop(sql::ConnectionProperties{}, shopBeside.string());
        shop.Open();
        // Only the row from before the backup remains, with its old description.
        EXPECT_EQ(
            dialect_test::Rows(shop, "select BarCode, Description from Items order by BarCode"),
            "1|Before");
    }
    // a file that is no database is refused and the database stays as it was
    auto junk = (dialect_test::TempFolder() / "junk.bak").string();
    // The temporary ofstream writes the text and closes at the end of the statement, before the
    // restore reads the file.
    std::ofstream(junk) << "this is not a database backup";
    std::string err = dialect_test::Rows(
        master, "RESTORE DATABASE [Shop] FROM DISK = N'" + junk + "' WITH FILE = 1");
    // rfind with position 0 is a prefix test, so the result must start with "ERR:". The message is
    // printed when it does not.
    EXPECT_EQ(err.rfind("ERR:", 0), 0u) << err;
    {
        sql::SqliteConnection shop(sql::ConnectionProperties{}, shopBeside.string());
        shop.Open();
        // The count is still 1, so the refused restore left the earlier restored copy untouched.
        EXPECT_EQ(dialect_test::Rows(shop, "select count(*) from Items"), "1");
    }
    // restoring the connection's own database
    Exec("RESTORE DATABASE [Shop] FROM DISK = N'" + backup + "' WITH REPLACE");
    // Restoring its own database brings this connection back to the backup's single row.
    EXPECT_EQ(Rows("select BarCode, Description from Items order by BarCode"), "1|Before");
    // A database name that has no file to back up is refused.
    EXPECT_EQ(dialect_test::Rows(master,
                                 "BACKUP DATABASE [NoSuchDb] TO DISK = N'" + backup + "' WITH INIT")
                  .rfind("ERR:", 0),
              0u);
    // without INIT an existing backup would get a second backup set
    EXPECT_NE(Rows("BACKUP DATABASE [Shop] TO DISK = N'" + backup + "' WITH NOFORMAT, NOINIT")
                  .find("without INIT"),
              std::string::npos);
    // A name that would step out of the folder with "../" is refused.
    EXPECT_EQ(dialect_test::Rows(master, "BACKUP DATABASE [../Shop] TO DISK = N'" + backup + "'")
                  .rfind("ERR:", 0),
              0u);
    // not inside a transaction
    sql::Transaction tx(*db_);
    // BACKUP is refused while a transaction is open on the connection.
    EXPECT_EQ(Rows("BACKUP DATABASE [Shop] TO DISK = N'" + backup + "' WITH INIT").rfind("ERR:", 0),
              0u);
    // The files this test made beside the master database are removed. The backup file stays in
    // the temporary folder.
    std::filesystem::remove(shopBeside);
    std::filesystem::remove(masterPath);
}

// A table made through a second connection on the same file becomes visible here, along with its
// identity column.
TEST_F(Batch, SchemaChangedByAnotherConnectionIsSeen) {
    // This connection looks the table up while it is still missing.
    Exec("select count(*) from sysobjects where name = 'Later'");
    // While the table is missing, the insert gives SQLite's own message.
    EXPECT_EQ(Rows("insert into Later values ('a')"), "ERR: no such table: Later");
    {
        // The second connection opens the same file, creates the table and is closed at the end of
        // the block.
        sql::SqliteConnection other(sql::ConnectionProperties{}, path_.string());
        other.Open();
        other.Execute(
            "CREATE TABLE Later ([ID] [bigint] IDENTITY(1,1) NOT NULL, [Name] [varchar] (10) "
            "NULL)");
    }
    // the identity column is skipped although this connection had looked for the table before
    EXPECT_EQ(Rows("insert into Later values ('a')"), "");
    // ID was numbered 1 by the identity and Name got the single value.
    EXPECT_EQ(Rows("select ID, Name from Later"), "1|a");
}

}  // namespace

namespace {

// A text run again is translated for the column types it meets at that moment. The cache of
// translated texts is bounded and keeps working after entries are dropped.
TEST_F(Batch, ARepeatedTextFollowsTheSchemaOfTheMomentAndTheCacheStaysBounded) {
    Exec("CREATE TABLE T (a varchar(10) NULL, b varchar(10) NULL)");
    Exec("insert into T values ('1', '2')");
    // The same text is run before and after the column types change.
    const char* plus = "select a + b from T";
    // With varchar columns, + joins the texts: '1' and '2' give "12".
    EXPECT_EQ(Rows(plus), "12");
    Exec("ALTER TABLE T ALTER COLUMN a int");
    Exec("ALTER TABLE T ALTER COLUMN b int");
    // With int columns the same text must add, so 1 + 2 gives 3, not the "12" of the first
    // translation.
    EXPECT_EQ(Rows(plus), "3");
    // a long generated batch runs whole, translated for its one run
    Exec("CREATE TABLE Lines (a varchar(10) NULL, b nvarchar(30) NULL)");
    // 3000 inserts in one text, each with a different value for a.
    std::string batch;
    for (int i = 0; i < 3000; ++i)
        batch += "insert into Lines (a, b) values ('" + std::to_string(i) +
                 "', N'long text of a batch') ";
    // The affected count adds up every insert in the text, giving 3000.
    EXPECT_EQ(db_->Execute(batch).RecordsAffected(), 3000);
    // The same 3000 inserts plus one insert with two values for one column make the whole text
    // fail.
    EXPECT_EQ(Rows(batch + " insert into Lines (a) values ('x', 'too many')").rfind("ERR:", 0), 0u);
    // The count stays 3000, so none of the 3000 inserts of the failed text remained.
    EXPECT_EQ(Rows("select count(*) from Lines"), "3000");
    // 400 different texts are run, more than the cache may hold.
    for (int i = 0; i < 400; ++i) Rows("select " + std::to_string(i));
    // The cache never grows past kCacheSize, however many texts have run.
    EXPECT_LE(db_->CachedTexts(), sql::SqliteConnection::kCacheSize);
    // The first text still gives 3 after the cache has dropped entries.
    EXPECT_EQ(Rows(plus), "3");
}

// The form "Name = expression" in a select list names a column, while "a = 3" in a WHERE clause
// stays a comparison.
TEST_F(Batch, SelectAliasWrittenWithEquals) {
    Exec("CREATE TABLE T (a int NULL, n varchar(10) NULL)");
    Exec("insert into T values (2, 'x') insert into T values (3, 'y')");
    // sum(a) is 2 + 3 = 5, and min(n) + max(n) joins 'x' and 'y' into "xy".
    dialect_test::RunCases(*db_,
                           {
                               {"select Total = sum(a), Names = min(n) + max(n) from T", "5|xy"},
                               {"select a from T where a = 3", "3"},
                           });
    // The alias written with equals becomes the recordset's field name.
    EXPECT_EQ(db_->Execute("select Total = sum(a) from T").FieldName(0), "Total");
}

}  // namespace

namespace {

// A subquery used as a value must give at most one row, or the statement fails. It gives NULL when
// it finds no row.
TEST_F(Batch, ASubqueryUsedAsAValueMustGiveOneRow) {
    Exec(
        "CREATE TABLE Customer (Supplierid bigint NULL, Dr numeric(18,2) NULL, Cr numeric(18,2) "
        "NULL, "
        "PaymentBal numeric(18,2) NULL)");
    // Supplierid 1 has one row and Supplierid 2 has two, so only 1 can feed a value subquery.
    Exec(
        "insert into Customer values (1, 10, 4, 0) insert into Customer values (2, 5, 1, 0) "
        "insert into Customer values (2, 7, 1, 0)");
    // The first update stores 10 - 4 = 6. The second meets two rows for Supplierid 2 and fails,
    // and the count of nonzero balances stays 1, so it changed nothing. No row gives NULL. The sum
    // for 2 is 5 + 7 = 12, and top 1 by Dr is 10. The correlated max picks Dr 10 for supplier 1
    // and Dr 7 for supplier 2. Matching on both Supplierid and Dr gives one row each: 5|1, 7|1 and
    // 10|4. The c.Cr case fails on supplier 2's two rows, but once the outer filter keeps only
    // supplier 1 it gives 10. EXISTS may see many rows.
    dialect_test::RunCases(*db_,
                           {
                               {"Update Customer set PaymentBal=(select (Dr-Cr) from Customer "
                                "where Supplierid= 1) where Supplierid=1",
                                ""},
                               {"select PaymentBal from Customer where Supplierid = 1", "6"},
                               {"Update Customer set PaymentBal=(select (Dr-Cr) from Customer "
                                "where Supplierid= 2) where Supplierid=2",
                                "ERR: Subquery returned more than 1 value"},
                               {"select count(*) from Customer where PaymentBal <> 0", "1"},
                               {"select (select Dr from Customer where Supplierid = 9)", "NULL"},
                               {"select (select sum(Dr) from Customer where Supplierid = 2), "
                                "(select top 1 Dr from Customer order by Dr desc)",
                                "12|10"},
                               {"select Supplierid from Customer c where Dr = (select max(Dr) from "
                                "Customer where Supplierid = c.Supplierid) "
                                "order by 1",
                                "1;2"},
                               {"select count(*) from (select Supplierid from Customer) x where "
                                "Supplierid in (select Supplierid from Customer)",
                                "3"},
                               {"select c.Dr, (select c2.Cr from Customer c2 where c2.Supplierid = "
                                "c.Supplierid and c2.Dr = c.Dr) from Customer c "
                                "order by c.Dr",
                                "5|1;7|1;10|4"},
                               {"select c.Dr from Customer c where c.Cr = (select c2.Cr from "
                                "Customer c2 where c2.Supplierid = c.Supplierid)",
                                "ERR: Subquery returned more than 1 value"},
                               {"select c.Dr from Customer c where c.Supplierid = 1 and c.Cr = "
                                "(select c2.Cr from Customer c2 where "
                                "c2.Supplierid = c.Supplierid)",
                                "10"},
                               {"select Supplierid from Customer where exists (select Dr from "
                                "Customer c2 where c2.Supplierid = 2) and Supplierid = 1",
                                "1"},
                           });
}

}  // namespace
