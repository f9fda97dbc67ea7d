// Definitions, control flow and the statement forms SQLite lacks, in the SQL
// Server dialect, checked by the rows they leave behind.

#include <sqlite3.h>

#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

using Ddl = DialectDb;

// An identity column numbers rows from its seed and step. A positional insert that leaves the
// identity column out fills the other columns in order. Deleted numbers are not handed out again
// until TRUNCATE.
TEST_F(Ddl, IdentityColumnsNumberRowsAndPositionalInsertsSkipThem) {
    // IDENTITY(1,1) starts at 1 and counts up by 1.
    Exec(
        "CREATE TABLE [dbo].[NicTable] ( [ID] [bigint] IDENTITY(1,1) NOT NULL, [Computers] "
        "[varchar] (50) NULL, "
        "[NicPath] [nvarchar] (250) NULL ) ON [PRIMARY]");
    // IDENTITY (100, 1) starts at 100. The key constraint, FILLFACTOR and ON [PRIMARY] clauses
    // must be accepted as well.
    Exec(
        "CREATE TABLE [dbo].[TblArt] ( [SrNo] [int] IDENTITY (100, 1) NOT NULL , [ArtName] "
        "[varchar] (50) NULL, "
        "CONSTRAINT [PK_TblArt] PRIMARY KEY CLUSTERED ( [SrNo] ) WITH FILLFACTOR = 90 ON [PRIMARY] "
        ") ON [PRIMARY]");
    // Two values fill Computers and NicPath, with ID left to the identity. Deleting ID 3 does not
    // let the next row reuse 3, so TILL4 gets 4. 'till2' matches 'TILL2' without regard to case.
    // TblArt numbers rows 100 and 101, and insert-select skips the identity too. Two values for
    // TblArt's one non-identity column are refused.
    dialect_test::RunCases(
        *db_, {
                  {"insert into NicTable values ('TILL1', 'c:\\nic')", ""},
                  {"insert into NicTable (Computers, NicPath) values ('TILL2', 'd:\\nic')", ""},
                  {"insert into NicTable values ('TILL3', 'e:\\nic')", ""},
                  {"delete from NicTable where ID = 3", ""},
                  {"insert into NicTable values ('TILL4', 'f:\\nic')", ""},
                  {"select ID, Computers from NicTable order by ID", "1|TILL1;2|TILL2;4|TILL4"},
                  {"select NicPath from NicTable where computers='till2'", "d:\\nic"},
                  {"insert into TblArt values ('Cotton')", ""},
                  {"insert into TblArt select 'Silk'", ""},
                  {"select SrNo, ArtName from TblArt order by SrNo", "100|Cotton;101|Silk"},
                  {"select max(SrNo) from TblArt", "101"},
                  {"insert into TblArt values ('a', 'b')", "ERR:"},
              });
    // TILL5 is numbered 5, and the insert counts one affected row.
    EXPECT_EQ(db_->Execute("insert into NicTable values ('TILL5', 'g')").RecordsAffected(), 1);
    // Both @@IDENTITY and SCOPE_IDENTITY() give the number just handed out.
    EXPECT_EQ(Rows("select @@IDENTITY, SCOPE_IDENTITY()"), "5|5");
    // TRUNCATE restarts the counter, so the next row is 1 again.
    EXPECT_EQ(Rows("truncate table NicTable insert into NicTable values ('T', 'p') select ID from "
                   "NicTable"),
              "1");
}

// Computed columns, whether declared in CREATE TABLE or added by ALTER, are worked out from the
// stored values. Positional inserts leave them out.
TEST_F(Ddl, ComputedColumnsAndPositionalInsertsSkipThem) {
    // Difference is computed from the two numeric(18,0) columns after those have been rounded to
    // whole numbers.
    Exec(
        "CREATE TABLE [dbo].[SaleCheckTable] (   [SaleDate] [smalldatetime] NULL ,   [Shift] "
        "[varchar] (50) COLLATE "
        "SQL_Latin1_General_CP1_CI_AS NULL , [ComputerSale] [numeric](18, 0) NULL , [NetSale] "
        "[numeric](18, 0) NULL ,   "
        "[Difference] AS (round(([NetSale] - [ComputerSale]),0))  ) ON [PRIMARY] ");
    Exec(
        "CREATE TABLE Parties (PCode nvarchar(50) NOT NULL, dr numeric(18,2) NULL, cr "
        "numeric(18,2) NULL)");
    // Balance is added as a computed column after the table exists.
    Exec("ALTER TABLE Parties ADD [Balance] AS (round(([dr] - [cr]),0))");
    // 100.4 is stored as 100 and 112.6 as 113, so Difference is 113 - 100 = 13. Balance starts at
    // round(150.25 - 20) = 130. After cr becomes 120.5 it is round(29.75) = 30, worked out again
    // from the new stored value. A second Balance is refused as a duplicate.
    dialect_test::RunCases(
        *db_, {
                  {"insert into SaleCheckTable values ('07/04/2011', 'Morning', 100.4, 112.6)", ""},
                  {"select SaleDate, ComputerSale, NetSale, Difference from SaleCheckTable",
                   "2011-07-04|100|113|13"},
                  {"insert into Parties values ('007', 150.25, 20)", ""},
                  {"select Balance from Parties", "130"},
                  {"update Parties set cr = cr + 100.5", ""},
                  {"select cr, Balance from Parties", "120.5|30"},
                  {"ALTER TABLE Parties ADD [Balance] AS (dr)", "ERR: duplicate column name"},
              });
}

// A value is stored in the form of its column's declared type, not in the form it was written in.
// Texts become dates and numbers are rounded or cut to their scale.
TEST_F(Ddl, StoredValuesTakeTheColumnsForm) {
    Exec(
        "CREATE TABLE MixInvoice (GrnDate smalldatetime NULL, SupplierName nvarchar(250) NULL, "
        "Total numeric(18,0) NULL, "
        "Avg numeric(18,2) NULL, Qty int NULL, Amount money NULL, Remarks varchar(50) NULL, Rate "
        "float NULL)");
    // Trace of the cases: numeric(18,0) turns 12.6 into 13 and -12.5 into -13. numeric(18,2) turns
    // 2.675 into 2.68 and -0.125 into -0.13. int cuts 7.9 to 7 and -7.5 to -7. money keeps four
    // places, so 1.23456 becomes 1.2346. The varchar Remarks keeps its text exactly as written,
    // and a date text with PM becomes 22:30:00. smalldatetime rounds 10:29:31 to 10:30:00, and
    // literals compared with it are rounded the same way. avg(Qty) over 7 and -7 is 0, and
    // avg(Avg) is (2.68 - 0.13) / 2 = 1.275. A 51st character is refused, while trailing spaces
    // past 50 are accepted.
    dialect_test::RunCases(
        *db_,
        {
            {"INSERT INTO MixInvoice (GrnDate, SupplierName, Total, Avg, Qty, Amount, Remarks, "
             "Rate) VALUES ('12/12/12', "
             "N'Acme', 12.6, 2.675, 7.9, 1.23456, '12/12/12', 0.1)",
             ""},
            {"select GrnDate, Total, Avg, Qty, Amount, Remarks, Rate from MixInvoice",
             "2012-12-12|13|2.68|7|1.2346|12/12/12|0.1"},
            {"insert into MixInvoice values ('7/4/2011 10:30 PM', 'B', -12.5, -0.125, -7.5, 0, "
             "'7/4/2011', 1)",
             ""},
            {"select GrnDate, Total, Avg, Qty from MixInvoice where SupplierName = 'b'",
             "2011-07-04 22:30:00|-13|-0.13|-7"},
            {"insert into MixInvoice (GrnDate, SupplierName) select Remarks, 'C' from MixInvoice "
             "where SupplierName='acme'",
             ""},
            {"select GrnDate from MixInvoice where SupplierName = 'C'", "2012-12-12"},
            {"update MixInvoice set GrnDate = '01/02/2013', Total = 99.5 where SupplierName = 'C'",
             ""},
            {"select GrnDate, Total from MixInvoice where SupplierName = 'C'", "2013-01-02|100"},
            {"update MixInvoice set GrnDate = Remarks where SupplierName = 'B'", ""},
            {"select GrnDate from MixInvoice where SupplierName = 'B'", "2011-07-04"},
            {"update MixInvoice set GrnDate = 'not a date' where SupplierName = 'B'",
             "ERR: Conversion failed"},
            {"select count(*) from MixInvoice where GrnDate > '12/31/2011'", "2"},
            {"update MixInvoice set GrnDate = '2011-07-04 10:29:31' where SupplierName = 'B'", ""},
            {"select GrnDate from MixInvoice where SupplierName = 'B'", "2011-07-04 10:30:00"},
            {"select SupplierName from MixInvoice where GrnDate = '07/04/2011 10:29:31'", "B"},
            {"select SupplierName from MixInvoice where GrnDate between '07/04/2011 10:29:45' and "
             "'7/4/2011 10:30:10'",
             "B"},
            {"select avg(Qty), avg(Avg) from MixInvoice where Qty is not null", "0|1.275"},
            {"insert into MixInvoice (Remarks) values "
             "('12345678901234567890123456789012345678901234567890X')",
             "ERR: String or binary data would be truncated."},
            {"insert into MixInvoice (Remarks) values "
             "('12345678901234567890123456789012345678901234567890   ')",
             ""},
            {"update MixInvoice set Remarks = Remarks + 'X' where Remarks like '1234%'",
             "ERR: String or binary data"},
        });
    // the column's type reaches the recordset: dates read as dates
    auto rs = db_->Execute("select GrnDate, Remarks from MixInvoice where SupplierName = 'Acme'");
    // GrnDate reads back as a date, not as the text it was inserted from.
    EXPECT_TRUE(rs.Field("GrnDate").IsDate());
    // Remarks reads as text even though it holds a date text.
    EXPECT_TRUE(rs.Field("Remarks").IsText());
}

// IF EXISTS and IF NOT EXISTS run the statement that follows only when the condition holds. The
// same goes for IF with ELSE and for BEGIN...END blocks.
TEST_F(Ddl, IfExistsRunsTheStatementOnlyWhenTheConditionHolds) {
    // The table is created only when sysobjects holds no user table with that object id.
    const char* createIfMissing =
        " if not exists (select * from dbo.sysobjects where id = "
        "object_id(N'[dbo].[SaleCheckTable]') and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1) CREATE TABLE [dbo].[SaleCheckTable] ( [Shift] "
        "[varchar] (50) NULL ) ON [PRIMARY] ";
    // On the first run the table is missing and is created.
    Exec(createIfMissing);
    Exec("insert into SaleCheckTable values ('Kept')");
    Exec(createIfMissing);  // exists now: nothing runs
    // The row survives, so the second run did not recreate the table.
    EXPECT_EQ(Rows("select Shift from SaleCheckTable"), "Kept");
    // The view has the name that the next IsUserTable check looks for.
    Exec("CREATE VIEW dbo.Balance AS SELECT Shift FROM SaleCheckTable");
    // "IsUserTable" does not match a view
    EXPECT_EQ(
        Rows("if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Balance]') and "
             "OBJECTPROPERTY(id, N'IsUserTable') = 1)drop table [dbo].[Balance] select count(*) "
             "from Balance"),
        "1");
    // IsView matches the view and drops it, leaving no sysobjects entry. The upper-case text with
    // wide spacing still finds and drops the table. A check on a table that never existed runs
    // nothing and gives no error. The ELSE branch runs when the condition is false. OBJECT_ID of a
    // missing name is NULL. A BEGIN...END block may create a table that the select after the block
    // reads.
    dialect_test::RunCases(
        *db_, {
                  {"if exists (select * from dbo.sysobjects where id = "
                   "object_id(N'[dbo].[Balance]') and OBJECTPROPERTY(id, "
                   "N'IsView') = 1)drop view [dbo].[Balance]",
                   ""},
                  {"select count(*) from sysobjects where name = 'Balance'", "0"},
                  {"IF   EXISTS   (SELECT * FROM DBO.SYSOBJECTS WHERE ID = "
                   "OBJECT_ID(N'[DBO].[SALECHECKTABLE]') AND "
                   "OBJECTPROPERTY(ID, N'ISUSERTABLE') = 1)   DROP TABLE [DBO].[SALECHECKTABLE]",
                   ""},
                  {"select count(*) from sysobjects where name = 'SaleCheckTable'", "0"},
                  {"if exists (select * from dbo.sysobjects where id = "
                   "object_id(N'[dbo].[PoTesting]')) drop table [dbo].[PoTesting]",
                   ""},
                  {"if exists (select 1 where 1 = 2) select 'yes' else select 'no'", "no"},
                  {"if object_id('NoSuchTable') is null begin select 'absent' end", "absent"},
                  {"if 1 = 1 begin create table T1 (a int) insert into T1 values (5) end select a "
                   "from T1",
                   "5"},
              });
}

// INFORMATION_SCHEMA.TABLES, syscolumns and sysobjects describe the tables and views of the
// database.
TEST_F(Ddl, CatalogViews) {
    Exec("CREATE TABLE [dbo].[BillDetail] ( [BillNo] [int] NULL, [Qty] [numeric](18, 3) NULL )");
    Exec("CREATE VIEW dbo.VBillDetail AS SELECT BillNo FROM BillDetail");
    // LIKE '%bill%' matches both names without regard to case, and the table and the view are told
    // apart by TABLE_TYPE. The catalog is the database name, Shop. colid follows the column order
    // of the definition. xtype 'V' counts only the one view.
    dialect_test::RunCases(
        *db_,
        {
            {"SELECT     TABLE_NAME, TABLE_TYPE     FROM         INFORMATION_SCHEMA.TABLES WHERE   "
             "  (Table_Name LIKE '%bill%') "
             "order by TABLE_NAME",
             "BillDetail|BASE TABLE;VBillDetail|VIEW"},
            {"select TABLE_CATALOG from INFORMATION_SCHEMA.TABLES where TABLE_NAME = 'BillDetail'",
             "Shop"},
            {"SELECT Name FROM syscolumns WHERE id = object_id(N'BillDetail') order by colid",
             "BillNo;Qty"},
            {"select count(*) from dbo.sysobjects where xtype = 'V'", "1"},
        });
}

// SELECT INTO makes a new table whose columns keep the types of their source, including columns
// computed in a view or in the select.
TEST_F(Ddl, SelectIntoMakesATableOfTheSameColumnTypes) {
    Exec(
        "CREATE TABLE PoDetail (PoNo int, BarCode bigint, Description varchar(50), PoDate "
        "smalldatetime, Cost numeric(18,2))");
    // PoNo 1 has two lines and PoNo 2 has one.
    Exec(
        "insert into PoDetail values (1, 11, 'Tea', '01/05/2011', 2.5) insert into PoDetail values "
        "(1, 12, 'Milk', '01/06/2011', 3)");
    Exec("insert into PoDetail values (2, 13, 'Salt', '02/05/2011', 1)");
    // Twice is computed in the view as Cost * 2.
    Exec(
        "CREATE VIEW PoDetailView AS SELECT PoNo, BarCode, Description, PoDate, Cost, Cost * 2 AS "
        "Twice FROM PoDetail");
    // Trace of the cases: PoNo 1 copies Tea with Twice 2.5 * 2 = 5 and Milk with 3 * 2 = 6. 'TEA '
    // matches 'Tea', since case and trailing spaces are ignored. PoDate compares as a date, and
    // Cost / 2 gives 1.5 because Cost stays numeric. Low is the lowered description plus '-', and
    // Two is PoNo * 2, so 'salt-' has Two = 4 and 4 / 4 = 1. An existing name is refused. TOP 1
    // with a descending order copies only 13.
    dialect_test::RunCases(
        *db_,
        {
            {"Select * into PoTesting from PoDetailView Where PoNo=1", ""},
            {"select BarCode, Description, Twice from PoTesting order by BarCode",
             "11|Tea|5;12|Milk|6"},
            {"select BarCode from PoTesting where Description = 'TEA '", "11"},
            {"select BarCode from PoTesting where PoDate = '01/06/2011'", "12"},
            {"select Cost / 2 from PoTesting where BarCode = 12", "1.5"},
            {"select Lower(Description) + '-' AS Low, PoNo * 2 AS Two INTO Lows FROM PoDetail", ""},
            {"select Two from Lows where Low = 'TEA-  '", "2"},
            {"select Two / 4 from Lows where Low = 'salt-'", "1"},
            {"Select * into PoTesting from PoDetail",
             "ERR: There is already an object named 'PoTesting'"},
            {"SELECT TOP 1 BarCode AS B INTO dbo.Top1 FROM PoDetail ORDER BY BarCode DESC", ""},
            {"select B from Top1", "13"},
        });
    auto rs = db_->Execute("select PoDate from PoTesting");
    // The copied PoDate column reads as a date.
    EXPECT_TRUE(rs.Field(0).IsDate());
}

// UPDATE and DELETE may take a FROM clause with joins. The target may be named by its alias.
TEST_F(Ddl, UpdateAndDeleteWithJoins) {
    Exec("CREATE TABLE Items (BarCode bigint, Price numeric(18,2), Description varchar(50))");
    Exec(
        "CREATE TABLE ChangeRate (BarCode bigint, OldPrice numeric(18,2), Price numeric(18,2), "
        "Deleted int, Description varchar(20))");
    Exec(
        "insert into Items values (1, 10, 'a') insert into Items values (2, 20, 'b') insert into "
        "Items values (3, 30, 'c')");
    // BarCode 3 is the only row marked Deleted, and row 2 has OldPrice equal to Price.
    Exec(
        "insert into ChangeRate values (1, 10, 11, 0, 'a') insert into ChangeRate values (2, 20, "
        "20, 0, 'b') insert into ChangeRate values (3, 5, 5, 1, 'c')");
    // Trace of the cases: the join with Deleted = 0 sets prices 1 and 2 to 11 and 20 and leaves 3
    // at 30. Updating through alias i changes only 3's Description. A FROM clause without a join,
    // using a WHERE link, raises 30 to 31. The plain delete removes only row 2 of ChangeRate,
    // because row 3 has Deleted = 1. The join delete then removes item 3. The LEFT JOIN delete
    // removes item 2, which now has no ChangeRate row, and leaves 1.
    dialect_test::RunCases(
        *db_, {
                  {"UPDATE Items SET Price = ChangeRate.Price FROM Items INNER JOIN ChangeRate ON "
                   "Items.BarCode = ChangeRate.BarCode "
                   "WHERE ChangeRate.Deleted = 0",
                   ""},
                  {"select BarCode, Price from Items order by BarCode", "1|11;2|20;3|30"},
                  {"UPDATE i SET i.Description = 'changed ' + c.Description FROM dbo.Items AS i "
                   "JOIN ChangeRate c ON c.BarCode = i.BarCode WHERE c.Deleted = 1",
                   ""},
                  {"select Description from Items where BarCode = 3", "changed c"},
                  {"update Items set Price = Items.Price + 1 from ChangeRate where "
                   "ChangeRate.BarCode = Items.BarCode and ChangeRate.Deleted = 1",
                   ""},
                  {"select Price from Items where BarCode = 3", "31"},
                  {" delete ChangeRate  WHERE (OldPrice = Price) AND (Deleted = 0)", ""},
                  {"select BarCode from ChangeRate order by BarCode", "1;3"},
                  {"DELETE Items FROM Items INNER JOIN ChangeRate ON Items.BarCode = "
                   "ChangeRate.BarCode WHERE ChangeRate.Deleted = 1",
                   ""},
                  {"select BarCode from Items order by BarCode", "1;2"},
                  {"DELETE FROM x FROM Items x LEFT JOIN ChangeRate c ON c.BarCode = x.BarCode "
                   "WHERE c.BarCode IS NULL",
                   ""},
                  {"select BarCode from Items order by BarCode", "1"},
              });
}

// A view naming a missing column or table is refused and not recorded. A refused ALTER VIEW keeps
// the view as it was.
TEST_F(Ddl, ViewOverAMissingColumnIsRefused) {
    Exec("CREATE TABLE ITEMS (BarCode bigint, Price numeric(18,2))");
    // The refused view leaves no sysobjects row. Once Closing exists, the same view is accepted.
    // ALTER VIEW swaps Closing for Price. The refused ALTER VIEW that follows must leave that
    // definition.
    dialect_test::RunCases(
        *db_,
        {
            {"CREATE VIEW dbo.StockView AS SELECT BarCode, Closing FROM dbo.ITEMS",
             "ERR: no such column: Closing"},
            {"select count(*) from sysobjects where name = 'StockView'", "0"},
            {"CREATE VIEW dbo.StockView2 AS SELECT BarCode FROM dbo.NoSuchTable",
             "ERR: no such table"},
            {"ALTER TABLE ITEMS ADD Closing int Null", ""},
            {"CREATE VIEW dbo.StockView AS SELECT BarCode, Closing FROM dbo.ITEMS", ""},
            {"select count(*) from StockView", "0"},
            {"ALTER VIEW dbo.StockView AS SELECT BarCode, Price FROM dbo.ITEMS", ""},
            {"ALTER VIEW dbo.StockView AS SELECT Nothing FROM dbo.ITEMS", "ERR: no such column"},
            {"select * from StockView where 1=2", ""},
        });
    auto rs = db_->Execute("select * from StockView where 1=2");
    // Two columns remain after the refused change.
    EXPECT_EQ(rs.FieldCount(), 2);
    // The second column is Price, from the last accepted ALTER VIEW.
    EXPECT_EQ(rs.FieldName(1), "Price");
}

// ALTER COLUMN changes a column's type and keeps the rows, the key, the index and a view that
// reads the table.
TEST_F(Ddl, AlterColumnKeepsTheRows) {
    Exec(
        "CREATE TABLE Purchase (GrnNo int NOT NULL PRIMARY KEY, Remarks varchar(10) NULL, Total "
        "numeric(18,2) NULL)");
    // The index and the view are made before the change so their survival can be checked.
    Exec("CREATE INDEX IX_Remarks ON Purchase (Remarks)");
    Exec("CREATE VIEW PurchaseView AS SELECT GrnNo, Remarks FROM Purchase");
    Exec(
        "insert into Purchase values (1, '01/02/2011', 10.25) insert into Purchase values (2, "
        "NULL, 3)");
    // The varchar date text becomes a date, and NULL stays NULL, as seen through the view.
    // numeric(18,0) rounds 10.25 to 10. The primary key still refuses GrnNo 1, and IX_Remarks is
    // still in sqlite_master. An unknown column gets SQL Server's message.
    dialect_test::RunCases(
        *db_,
        {
            {"ALTER TABLE Purchase ALTER COLUMN Remarks smalldatetime NULL", ""},
            {"select GrnNo, Remarks from PurchaseView order by GrnNo", "1|2011-01-02;2|NULL"},
            {"ALTER TABLE Purchase ALTER COLUMN Total numeric(18,0)", ""},
            {"select Total from Purchase order by GrnNo", "10;3"},
            {"insert into Purchase values (1, NULL, 1)", "ERR: UNIQUE constraint failed"},
            {"select count(*) from sqlite_master where name = 'IX_Remarks'", "1"},
            {"ALTER TABLE Purchase ALTER COLUMN Nothing int", "ERR: Invalid column name 'Nothing'"},
        });
}

// Changing one column's type keeps the identity counter and the computed column of the table.
TEST_F(Ddl, AlterColumnKeepsIdentityAndComputedColumns) {
    Exec(
        "CREATE TABLE [dbo].[Customer] ( [SrNo] [bigint] IDENTITY(1,1) NOT NULL, [Name] [varchar] "
        "(5) NULL, "
        "[Dr] [numeric](18, 2) NULL, [Cr] [numeric](18, 2) NULL, [Balance] AS (round(([dr] - "
        "[cr]),0)) ) ON [PRIMARY]");
    Exec("insert into Customer values ('a', 10.4, 2) insert into Customer values ('b', 5, 1)");
    // Rows 1 and 2 were numbered, and deleting 'b' leaves the counter at 2.
    Exec("delete from Customer where Name = 'b'");
    // After the change, the next row gets 3, not 2. Balance is round(10.4 - 2) = 8 for 'a' and 7 -
    // 7 = 0 for 'c'. The nvarchar column still compares without regard to case.
    dialect_test::RunCases(
        *db_, {
                  {"ALTER TABLE Customer ALTER COLUMN [Name] [nvarchar] (50) NULL", ""},
                  {"insert into Customer values ('c', 7, 7)", ""},
                  {"select SrNo, Name, Balance from Customer order by SrNo", "1|a|8;3|c|0"},
                  {"select SrNo from Customer where Name = 'C'", "3"},
              });
}

// SQLite refusing to read what an ALTER COLUMN must keep (here the identity
// counter, refused as a damaged catalog or a lock would refuse it) refuses the
// change: the table keeps its definition, its rows and its counter, so that
// no number a deleted row had is handed out again.
TEST_F(Ddl, AlterColumnThatCannotReadTheCounterChangesNothing) {
    Exec("CREATE TABLE Customer (SrNo bigint IDENTITY(1,1) NOT NULL, Name varchar(5) NULL)");
    // The counter reaches 2, and only 1 stays after the delete.
    Exec("insert into Customer values ('a') insert into Customer values ('b')");
    Exec("delete from Customer where Name = 'b'");
    // The declared type of Name is read from the table's own description and saved to compare
    // after the change.
    const std::string nameType =
        "select type from pragma_table_info('Customer') where name = 'Name'";
    const std::string before = Rows(nameType);
    // The authorizer refuses only reads of the seq column of sqlite_sequence, where SQLite keeps
    // AUTOINCREMENT counters. Names are compared without case. table and column are checked
    // against null because the callback also runs for actions that have none.
    const auto denyCounter = [](void*, int action, const char* table, const char* column,
                                const char*, const char*) {
        return action == SQLITE_READ && table && column &&
                       sqlite3_stricmp(table, "sqlite_sequence") == 0 &&
                       sqlite3_stricmp(column, "seq") == 0
                   ? SQLITE_DENY
                   : SQLITE_OK;
    };
    const std::string alter = "ALTER TABLE Customer ALTER COLUMN Name nvarchar(50) NULL";
    // Statements prepared on this handle from here on consult the authorizer.
    sqlite3_set_authorizer(db_->Handle(), denyCounter, nullptr);
    // The change fails because the counter cannot be read.
    EXPECT_EQ(Rows(alter).rfind("ERR:", 0), 0u);
    // A null callback removes the authorizer, so later statements run normally.
    sqlite3_set_authorizer(db_->Handle(), nullptr, nullptr);
    // The type is still the old one, so the table definition was kept.
    EXPECT_EQ(Rows(nameType), before);
    Exec("insert into Customer values ('c')");
    // 'c' gets 3, so the counter still remembers the deleted row 2.
    EXPECT_EQ(Rows("select SrNo, Name from Customer order by SrNo"), "1|a;3|c");
    // and once it can read, the change is made and the counting goes on
    EXPECT_EQ(Rows(alter), "");
    // With reads allowed, the type changes.
    EXPECT_NE(Rows(nameType), before);
    Exec("insert into Customer values ('d')");
    // The counter is carried through the rebuild: the next number after 3 is 4.
    EXPECT_EQ(Rows("select SrNo from Customer where Name = 'd'"), "4");
}

// A table whose definition cannot be read is refused, not taken for a table
// the catalog does not know: the text would be translated without what the
// definition says (its columns' stored forms, its identity, its key).
TEST_F(Ddl, ATableWhoseDefinitionCannotBeReadIsRefused) {
    Exec("CREATE TABLE Sale (Day datetime NULL, Amount numeric(18,2) NULL)");
    // Denying reads of sqlite_master and sqlite_temp_master hides every table definition from the
    // translation.
    const auto denyCatalog = [](void*, int action, const char* table, const char*, const char*,
                                const char*) {
        return action == SQLITE_READ && table &&
                       (sqlite3_stricmp(table, "sqlite_master") == 0 ||
                        sqlite3_stricmp(table, "sqlite_temp_master") == 0)
                   ? SQLITE_DENY
                   : SQLITE_OK;
    };
    sqlite3_set_authorizer(db_->Handle(), denyCatalog, nullptr);
    // The insert fails instead of going ahead without knowing Day's type.
    EXPECT_EQ(Rows("insert into Sale values ('05/03/2026', 1.5)").rfind("ERR:", 0), 0u);
    sqlite3_set_authorizer(db_->Handle(), nullptr, nullptr);
    // The refused insert wrote no row.
    EXPECT_EQ(Rows("select count(*) from Sale"), "0");
    Exec("insert into Sale values ('05/03/2026', 1.5)");
    // With the catalog readable, the date text is stored in the form the comparison's ISO text
    // matches.
    EXPECT_EQ(Rows("select count(*) from Sale where Day = '2026-05-03'"), "1");
}

// SQL Server converts a quoted number to the type of the numeric expression it
// is compared with; a column a view or a table computes must do the same,
// while a computed text stays a text ('0200' is not '200').
TEST_F(Ddl, QuotedNumbersMeetComputedColumnsAsNumbers) {
    // Code is a varchar, so '0200' and '200' differ as texts.
    Exec(
        "CREATE TABLE PoDetail (PoNo int, Types int, Qty int, Cost numeric(18,2), Discount "
        "numeric(18,2), Code varchar(10))");
    // Total works out to 9 * 100 - 10% = 810 for PoNo 5, to 3 * 2.5 = 7.5 for PoNo 6 and to 5 *
    // 2.4 = 12 for PoNo 7.
    Exec(
        "insert into PoDetail values (5, 1, 9, 100, 10, '0200') insert into PoDetail values (6, 1, "
        "3, 2.5, 0, '7') "
        "insert into PoDetail values (7, 1, 5, 2.4, 0, '200')");
    // The view has a rounded numeric Total, Gross named with equals, Trimmed as a computed text,
    // and an unnamed Qty * 2.
    Exec(
        "CREATE VIEW PoDetailView AS SELECT PoNo, Types, Code, ROUND(Qty * Cost - Qty * Cost * "
        "Discount / 100, 2) AS Total, "
        "Gross = Qty * Cost, LTRIM(Code) AS Trimmed, Qty * 2 FROM PoDetail");
    // For Types 1, QtyByType sums Qty to 9 + 3 + 5 = 17 and counts 3 lines.
    Exec(
        "CREATE VIEW QtyByType AS SELECT Types, SUM(Qty) AS Qty, COUNT(*) AS Lines FROM PoDetail "
        "GROUP BY Types");
    // Total = '810' picks 5. Total > '9' compares numerically, so 810 and 12 pass and 7.5 does
    // not. Gross 12 matches '12'. Gross / 8 is 12 / 8 = 1.5, while the whole numbers 17 and 3
    // divide to 8 and 1. Trimmed is a text, so '200' finds only PoNo 7.
    dialect_test::RunCases(
        *db_,
        {
            {"select PoNo from PoDetailView where Types=1 and Total ='810'", "5"},
            {"select PoNo from PoDetailView where Total > '9' order by PoNo", "5;7"},
            {"select PoNo from PoDetailView where Total in ('810', '7.5') order by PoNo", "5;6"},
            {"select PoNo from PoDetail where PoNo in (Select Pono from PoDetailView Where Types=1 "
             "and Total ='810')",
             "5"},
            {"select PoNo from PoDetailView where Gross = '12'", "7"},
            // the values are as they were: reals stay reals, whole numbers whole
            {"select Total, Gross / 8 from PoDetailView where PoNo = 7", "12|1.5"},
            {"select Qty / 2, Lines / 2 from QtyByType", "8|1"},
            {"select Qty from QtyByType where Qty = '17'", "17"},
            // a computed text compares as text
            {"select PoNo from PoDetailView where Trimmed = '200'", "7"},
            {"select PoNo from PoDetailView where Trimmed = '0200'", "5"},
        });
    // the columns keep their names; an unnamed expression is named as a select names it
    auto rs = db_->Execute("select * from PoDetailView where 1=2");
    // The view's seven columns come through, and ASSERT stops before indexing past them.
    ASSERT_EQ(rs.FieldCount(), 7);
    EXPECT_EQ(rs.FieldName(3), "Total");
    EXPECT_EQ(rs.FieldName(4), "Gross");
    // The unnamed expression gets the same name a plain select of Qty * 2 gets.
    EXPECT_EQ(rs.FieldName(6), db_->Execute("select Qty * 2 from PoDetail where 1=2").FieldName(0));

    // GPrice is a rounded number and Tag is a text taken from Code.
    Exec(
        "CREATE TABLE [dbo].[ITEMS] ( [BarCode] [bigint] NOT NULL, [Price] [numeric](18, 2) NULL, "
        "[Cost] [numeric](18, 2) NULL, [Code] [varchar] (10) NULL, [GPrice] AS (round([Price] - "
        "[Cost], 2)), "
        "[Tag] AS (left([Code], 4)) ) ON [PRIMARY]");
    // Item 1 has GPrice 60 - 10 = 50 and Tag '0200'. Item 2 has 9.5 - 2 = 7.5 and Tag '200'.
    Exec(
        "insert into ITEMS values (1, 60, 10, '0200') insert into ITEMS values (2, 9.5, 2, '200')");
    Exec("ALTER TABLE ITEMS ADD [Margin] AS ([Price] - [Cost])");
    // Quoted numbers meet GPrice and Margin as numbers, and GPrice / 3 rounds to 16.67. Tag
    // compares as text with '200' or '0200' but converts when compared with the number 200, which
    // matches both. After Code widens, item 3 has GPrice 70 - 20 = 50 and Tag '0200', so the
    // numeric and text comparisons still behave the same.
    dialect_test::RunCases(
        *db_, {
                  {"select GPrice from ITEMS where GPrice='50'", "50"},
                  {"select BarCode from ITEMS where GPrice > '9'", "1"},
                  {"select BarCode from ITEMS where Margin = '7.5'", "2"},
                  {"select round(GPrice / 3, 2) from ITEMS where BarCode = 1", "16.67"},
                  {"select BarCode from ITEMS where Tag = '200'", "2"},
                  {"select BarCode from ITEMS where Tag = '0200'", "1"},
                  {"select BarCode from ITEMS where Tag = 200 order by BarCode", "1;2"},
                  // the rebuild of a column change keeps the computed columns' types
                  {"ALTER TABLE ITEMS ALTER COLUMN [Code] [varchar] (20) NULL", ""},
                  {"insert into ITEMS values (3, 70, 20, '0200')", ""},
                  {"select BarCode from ITEMS where GPrice = '50' order by BarCode", "1;3"},
                  {"select BarCode from ITEMS where Tag = '200'", "2"},
              });
}

// A duplicate primary key raises DbError, with the same Number for a composite key made in CREATE
// TABLE and for a key added by ALTER TABLE.
TEST_F(Ddl, DuplicateKeyCarriesTheProviderNumber) {
    Exec(
        "CREATE TABLE BillMaster (CounterID int NOT NULL, BillNo int NOT NULL, "
        "CONSTRAINT PK_BillMaster PRIMARY KEY CLUSTERED (CounterID, BillNo))");
    Exec("CREATE TABLE Users (UserName varchar(20) NOT NULL)");
    // The key on Users is added after the table exists.
    Exec("ALTER TABLE Users ADD CONSTRAINT PK_Users PRIMARY KEY (UserName)");
    Exec("insert into BillMaster values (1, 1)");
    Exec("insert into Users values ('Admin')");
    // 'ADMIN ' collides with 'Admin' because the key ignores case and trailing spaces.
    for (const char* dup :
         {"insert into BillMaster values (1, 1)", "insert into Users values ('ADMIN ')"}) {
        try {
            db_->Execute(dup);
            // Reaching this line means Execute did not throw.
            ADD_FAILURE() << "no error for " << dup;
        } catch (const sql::DbError& e) {
            // Both kinds of key must give exactly this number.
            EXPECT_EQ(e.Number(), -2147217873) << dup;
        }
    }
}

// USE of the master or the connection's own database and SET NOCOUNT are accepted. Another
// database and an explicit BEGIN TRANSACTION are refused.
TEST_F(Ddl, UseAndSetStatementsAreAccepted) {
    // USE with another database's name is refused with a message that names the statement. SET
    // NOCOUNT ON lets the select in the same text return its row.
    dialect_test::RunCases(*db_, {
                                     {"Use Master", ""},
                                     {"Use [Shop]", ""},
                                     {"USE Accounts", "ERR: USE Accounts"},
                                     {"SET NOCOUNT ON select 1", "1"},
                                     {"BEGIN TRANSACTION", "ERR: BEGIN"},
                                 });
}

// The plan SQLite makes for a statement in its own form.
std::string FilteredIndexPlan(sqlite3* db, const std::string& statement) {
    // EXPLAIN QUERY PLAN is put in front of the statement. A prepare failure returns "ERR " with
    // SQLite's message instead of a plan.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + statement).c_str(), -1, &st, nullptr) !=
        SQLITE_OK)
        return std::string("ERR ") + sqlite3_errmsg(db);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Column 3 of EXPLAIN QUERY PLAN is the step's detail text. Each step's detail ends with
        // ';', and a null detail adds only the ';'.
        const unsigned char* d = sqlite3_column_text(st, 3);
        out += d ? reinterpret_cast<const char*>(d) : "";
        out += ";";
    }
    // The statement is finalized once all rows have been read.
    sqlite3_finalize(st);
    return out;
}

// A filtered index holds only the rows its condition keeps, and the catalog's
// list of indexes (sys.indexes) tells whether one is there, so that "if not
// exists" makes it once; a missing condition is refused.
TEST_F(Ddl, FilteredIndexesAndTheCatalogsListOfIndexes) {
    // In the table, wqty and expirey can be NULL.
    Exec(
        "CREATE TABLE [dbo].[PurchaseDetail] ( [GrnNo] [int] NULL, [wqty] [numeric](18, 3) NULL, "
        "[expirey] [smalldatetime] NULL ) ON [PRIMARY]");
    Exec("CREATE INDEX IX_Grn ON PurchaseDetail (GrnNo)");
    // The filtered index is made only when sys.indexes lacks its name for this table. The
    // FILLFACTOR and ON clauses follow the WHERE.
    const std::string make =
        " if not exists (select * from sys.indexes where name = N'IX_PurchaseDetail_wqty_Null' "
        "and object_id = object_id(N'[dbo].[PurchaseDetail]')) CREATE NONCLUSTERED INDEX "
        "IX_PurchaseDetail_wqty_Null ON dbo.PurchaseDetail (wqty) WHERE wqty IS NULL WITH "
        "(FILLFACTOR = 90) ON [PRIMARY]";
    Exec(make);
    Exec(make);  // there already: nothing to do
    // A condition of two parts joined by AND.
    Exec(
        "CREATE INDEX IX_Expiry ON PurchaseDetail (expirey) WHERE expirey IS NULL AND (GrnNo > "
        "0)");
    // Trace of the cases: the rows are (1, NULL, date), (2, 4.5, NULL) and (3, NULL, NULL).
    // sys.indexes shows has_filter as 1 for the two filtered indexes and 0 for IX_Grn, and finds
    // the name without regard to case. No sys-named object appears in sysobjects or
    // INFORMATION_SCHEMA. A WHERE with no condition is refused, even when ON follows it. The
    // update sets rows 1 and 3 to 0. The expirey filter finds rows 2 and 3.
    dialect_test::RunCases(
        *db_,
        {
            {"insert into PurchaseDetail values (1, NULL, '03/09/2013')", ""},
            {"insert into PurchaseDetail values (2, 4.5, NULL)", ""},
            {"insert into PurchaseDetail values (3, NULL, NULL)", ""},
            {"select name, has_filter, is_unique from sys.indexes where object_id = "
             "object_id('purchasedetail') order by name",
             "IX_Expiry|1|0;IX_Grn|0|0;IX_PurchaseDetail_wqty_Null|1|0"},
            {"select count(*) from sys.indexes where name = 'ix_purchasedetail_wqty_null'", "1"},
            {"select count(*) from dbo.sysobjects where name like 'sys%'", "0"},
            {"select count(*) from INFORMATION_SCHEMA.TABLES where TABLE_NAME like 'sys%'", "0"},
            {"CREATE INDEX IX_Bad ON PurchaseDetail (wqty) WHERE", "ERR:"},
            {"CREATE INDEX IX_Bad ON PurchaseDetail (wqty) WHERE ON [PRIMARY]", "ERR:"},
            {"select GrnNo from PurchaseDetail where wqty is null order by GrnNo", "1;3"},
            {"update PurchaseDetail set wqty = 0 where wqty is null", ""},
            {"select GrnNo, wqty from PurchaseDetail order by GrnNo", "1|0;2|4.5;3|0"},
            {"select GrnNo from PurchaseDetail where expirey is null order by GrnNo", "2;3"},
        });
    // the null rows are found through the index, without reading the table
    EXPECT_NE(
        FilteredIndexPlan(db_->Handle(), "UPDATE PurchaseDetail SET wqty = 0 WHERE wqty IS NULL")
            .find("INDEX IX_PurchaseDetail_wqty_Null"),
        std::string::npos);
    // and the index holds only them
    EXPECT_EQ(Rows("select count(*) from PurchaseDetail"), "3");
    sqlite3_stmt* st = nullptr;
    // INDEXED BY makes SQLite use this index, or the prepare fails.
    ASSERT_EQ(sqlite3_prepare_v2(db_->Handle(),
                                 "SELECT count(*) FROM PurchaseDetail INDEXED BY "
                                 "IX_PurchaseDetail_wqty_Null WHERE wqty IS NULL",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // After the update no row has a NULL wqty, so the index holds no entry and the count is 0.
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    // The statement is finalized after its one row has been read.
    sqlite3_finalize(st);
}

}  // namespace
