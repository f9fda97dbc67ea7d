// Smaller constructs of the program's SQL, each with SQL Server's result.

#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

// Fixture that gives each Misc test a Parties table of three parties and a Vouchers table of two
// vouchers. Both are built with SQL Server DDL, including brackets, ON [PRIMARY] and a named
// column default.
class Misc : public DialectDb {
  protected:
    void SetUp() override {
        DialectDb::SetUp();
        Exec(
            "CREATE TABLE [dbo].[Parties] ( [PCode] [nvarchar] (50) NOT NULL , [PNAME] [nvarchar] "
            "(50) NULL , "
            "[Area] [nvarchar] (50) NULL CONSTRAINT [DF_Parties_Area] DEFAULT (N'-') , [Dr] "
            "[numeric](18, 2) NULL ) ON [PRIMARY]");
        Exec(
            "CREATE TABLE [dbo].[Vouchers] ( [VCode] [int] NOT NULL , [VDate] [smalldatetime] NULL "
            ", "
            "[Narration] [nvarchar] (50) NULL , [DR] [int] NULL , [CR] [int] NULL , [Amount] "
            "[float] NULL ) ON [PRIMARY]");
        // Three INSERTs share one text with no separator between them. Party 5 omits Area, so it
        // takes the DF_Parties_Area default '-', which the first case below reads back.
        Exec(
            "insert into Parties (PCode, PNAME) values (N'5', N'Ali') insert into Parties (PCode, "
            "PNAME, Area) "
            "values ('7', 'Bilal', 'Out Station') insert into Parties (PCode, PNAME, Area) values "
            "('8', 'Émile', 'In Station')");
        // Voucher 1 is stamped with the current time, so the tests check its date against
        // GETDATE() rather than a fixed value.
        Exec(
            "INSERT INTO Vouchers (VCode, VDate, Narration, DR, CR, Amount) VALUES (1, GETDATE(), "
            "N'Previous Balance', 5, 7, 100)");
        // '01/15/2011' is read month first, giving 15 January 2011; it later shows as 2011-01-15
        // and, in style 103, as 15/01/2011.
        Exec(
            "INSERT INTO Vouchers (VCode, VDate, Narration, DR, CR, Amount) VALUES (2, "
            "'01/15/2011', N'Cash', 7, 5, 25.5)");
    }
};

// The one-minute margin over GETDATE() is needed because smalldatetime rounds to the nearest
// minute and may store a time later than the check. The IN case compares nvarchar PCode with int
// DR values 5 and 7, giving Ali and Bilal. 'ÉMILE' finds Émile, so case is ignored beyond ASCII.
// The update's LIKE matches both Station areas, but only party 7 changes.
TEST_F(Misc, DefaultsGetDateAndImplicitConversions) {
    dialect_test::RunCases(
        *db_,
        {
            {"select Area from Parties where PCode = '5'", "-"},
            {"select count(*) from Vouchers where VCode = 1 and year(VDate) = year(getdate()) and "
             "VDate <= dateadd(mi, 1, GETDATE())",
             "1"},
            {"select PNAME from Parties where PCode IN (SELECT DISTINCT dr FROM vouchers) order by "
             "PNAME",
             "Ali;Bilal"},
            {"select Vouchers.VCode from Vouchers inner join Parties Dr on Vouchers.DR = Dr.PCode "
             "where Dr.PNAME = 'ali'",
             "1"},
            {"select PNAME from Parties where Area in ('In Station','Out Station') order by PNAME",
             "Bilal;Émile"},
            {"select PNAME from Parties where PNAME = 'ÉMILE'", "Émile"},
            {"select PNAME from Parties where NOT PNAME LIKE N'%A%' order by PNAME", "Émile"},
            {"update Parties set Area=N'Debtors' where area like N'%STATION%' and PCode = '7'", ""},
            {"select Area from Parties where PCode = '7'", "Debtors"},
        });
}

// In FROM DepartmentPurChase DepartmentView, DepartmentView is an alias of the table, not the view
// created below. 'Grocery' and 'grocery ' form one group because text compares ignoring case and
// trailing blanks. The sum 10.5 + 20 = 30.5 rounds to 31, and HAVING COUNT > 1 finds that group
// with its 2 rows.
TEST_F(Misc, PortableFormsRunUnchanged) {
    Exec("CREATE TABLE BillDate (SaleDate smalldatetime NULL)");
    Exec("insert into BillDate values ('01/15/2011')");
    Exec(
        "CREATE TABLE DepartmentPurChase (DepartmentName varchar(50) NULL, NetTotal numeric(18,2) "
        "NULL, Types int NULL)");
    Exec(
        "insert into DepartmentPurChase values ('Grocery', 10.5, 1) insert into DepartmentPurChase "
        "values ('grocery ', 20, 1)");
    Exec("CREATE VIEW DepartmentView AS SELECT DepartmentName FROM DepartmentPurChase");
    // 'Amount * - 1' turns 25.5 into -25.5. 'not VCode=-1 and 1=1' holds for both vouchers. The
    // update then writes negative literals that the next case reads back.
    dialect_test::RunCases(
        *db_, {
                  {"select VCode from Vouchers where VDate in (select * from BillDate)", "2"},
                  {"SELECT DepartmentView.DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount "
                   "FROM DepartmentPurChase "
                   "DepartmentView where types=1 GROUP BY DepartmentView.DepartmentName",
                   "Grocery|31"},
                  {"SELECT VDate, VDate, Amount FROM Vouchers WHERE VCode = 2",
                   "2011-01-15|2011-01-15|25.5"},
                  {"select Distinct * from BillDate", "2011-01-15"},
                  {"select Amount * - 1 from Vouchers where VCode = 2", "-25.5"},
                  {"select DepartmentName, count(*) from DepartmentPurChase group by "
                   "DepartmentName HAVING COUNT(DepartmentName)>1",
                   "Grocery|2"},
                  {"select count(*) from Vouchers where not VCode=-1 and 1=1", "2"},
                  {"update Vouchers set Amount=-12.5, CR= -3 where VCode = 2", ""},
                  {"select Amount, CR from Vouchers where VCode = 2", "-12.5|-3"},
              });
}

// The guarded drop runs while VVouchers does not exist, so it returns no rows. The view's ORDER BY
// VCode DESC shows in the expected order 2, then 1. In Shouts, 'Ali!' equals 'ALI!  ', and Two
// matches 'Al' and 'Bi' but not 'Ém', giving 2. The first drop succeeds despite the lowercase name
// and blanks, and the second finds no view.
TEST_F(Misc, ViewsWithTopPercentAndOrderAndDroppingThem) {
    dialect_test::RunCases(
        *db_,
        {
            {" if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[VVouchers]') "
             "and OBJECTPROPERTY(id, N'IsView') = 1) "
             "drop view [dbo].[VVouchers] ",
             ""},
            {" CREATE VIEW dbo.VVouchers  AS SELECT     TOP (100) PERCENT dbo.Vouchers.VCode, "
             "dbo.Parties.PNAME, "
             "CONVERT(char(10), dbo.Vouchers.VDate, 103) AS [Date] FROM dbo.Vouchers INNER JOIN "
             "dbo.Parties ON "
             "dbo.Vouchers.DR = dbo.Parties.PCode ORDER BY dbo.Vouchers.VCode DESC",
             ""},
            {"select VCode, PNAME from VVouchers", "2|Bilal;1|Ali"},
            {"select [Date] from VVouchers where VCode = 2", "15/01/2011"},
            {"CREATE VIEW [dbo].[v_BillDetail]  AS SELECT     dbo.Parties.PNAME, dbo.Vouchers.* "
             "FROM         dbo.Vouchers "
             "INNER JOIN                       dbo.Parties ON dbo.Vouchers.DR = dbo.Parties.PCode",
             ""},
            {"select PNAME, VCode, Narration from v_BillDetail where VCode = 2", "Bilal|2|Cash"},
            {"CREATE VIEW Shouts AS SELECT PNAME + '!' AS Shout, LEFT(PNAME, 2) AS Two FROM "
             "Parties",
             ""},
            {"select Two from Shouts where Shout = 'ALI!  '", "Al"},
            {"select count(*) from Shouts where Two in ('al', 'BI')", "2"},
            {"   drop view v_billdetail  ", ""},
            {"   drop view v_billdetail  ", "ERR: no such view"},
            {"drop table NoSuchTable", "ERR: no such table"},
        });
}

TEST_F(Misc, TokenizerCornerCases) {
    dialect_test::RunCases(
        *db_,
        {
            {"select 'a''b', N'c''''d', 'x--y', 'p/*q*/'", "a'b|c''d|x--y|p/*q*/"},
            {"select [Odd]]Name] from (select 1 as [Odd]]Name]) t", "1"},
            {"select \"PNAME\" from Parties where PCode = '5'", "Ali"},
            {"select 1 /* outer /* nested */ still comment */ + 1", "2"},
            {"select .5 + 1.25e1, 0x10", "13|16"},
            {"select count(*) from Parties where PCode<>'5'and PCode!='7'", "1"},
            {"select count(*) from Vouchers where VCode !< 2", "1"},
            {"select [Select] from (select 1 as [Select]) x", "1"},
            {"select ((((((((((1))))))))))", "1"},
            {"select Nothing, Action, Plan from (select 1 as Nothing, 2 as Action, 3 as [Plan]) x",
             "1|2|3"},
        });
}

}  // namespace

namespace {

TEST_F(Misc, UnsupportedConstructsFailNamingThemselvesAndWriteNothing) {
    dialect_test::RunCases(
        *db_,
        {
            {"exec sp_who", "ERR: the statement EXEC"},
            {"DECLARE @n int SET @n = 1", "ERR: the statement DECLARE"},
            {"WHILE 1 = 0 BEGIN select 1 END", "ERR: the statement WHILE"},
            {"CREATE PROCEDURE P AS select 1", "ERR: CREATE PROCEDURE"},
            {"select TOP 10 WITH TIES PCode from Parties order by PCode", "ERR: WITH TIES"},
            {"UPDATE TOP (1) Parties SET Dr = 1", "ERR: UPDATE TOP"},
            {"select * from INFORMATION_SCHEMA.COLUMNS", "ERR: INFORMATION_SCHEMA.COLUMNS"},
            {"select * from OtherDb.dbo.Parties", "ERR: cross-database name"},
            {"SET ROWCOUNT 5", "ERR: SET ROWCOUNT"},
            {"CREATE TABLE Odd (ID int IDENTITY(1, 2) NOT NULL)", "ERR: increment other than 1"},
            {"ALTER TABLE Parties ADD CONSTRAINT DF_Dr DEFAULT (0) FOR Dr",
             "ERR: ALTER TABLE ADD CONSTRAINT ... DEFAULT"},
            {"select 1 union select TOP 1 2", "ERR: TOP inside a UNION"},
            {"insert or replace into Parties (PCode) values ('9')", "ERR: INSERT OR"},
            {"PRAGMA table_info(Parties)",
             "0|PCode|nvarchar(50)|1|NULL|0;1|PNAME|nvarchar(50)|0|NULL|0;"
             "2|Area|nvarchar(50)|0|('-')|0;3|Dr|numeric REAL(18,2)|0|NULL|0"},
            {"DROP TABLE IF EXISTS NoSuchTable select 1", "1"},
            {"CREATE TABLE IF NOT EXISTS Parties (a int) select count(*) from Parties", "3"},
        });
    // a typed text nested beyond reason is refused, not a crash
    EXPECT_EQ(Rows("select " + std::string(100000, '(') + "1" + std::string(100000, ')')),
              "ERR: The statement is nested too deeply.");
    // Ten thousand IF ... BEGIN blocks, each closed by an END in ends, nest statements rather than
    // parentheses and must hit the same limit.
    std::string blocks, ends;
    for (int i = 0; i < 10000; ++i) blocks += "if 1 = 1 begin ", ends += " end";
    EXPECT_EQ(Rows(blocks + "select 1" + ends), "ERR: The statement is nested too deeply.");
    std::string subqueries = "1";
    // Each pass wraps the text in one more subquery, giving 300 levels around the literal 1. The 1
    // = 0 filter keeps every level empty.
    for (int i = 0; i < 300; ++i)
        subqueries = "(select " + subqueries + " from Parties where 1 = 0)";
    EXPECT_EQ(Rows("select " + subqueries), "ERR: The statement is nested too deeply.");
    // the first statement of a text whose second is unsupported leaves nothing behind
    EXPECT_EQ(Rows("delete from Parties exec sp_who"),
              "ERR: Unsupported SQL Server construct: the statement EXEC.");
    // Three is the number of rows SetUp inserted, so the delete did not take effect.
    EXPECT_EQ(Rows("select count(*) from Parties"), "3");
}

}  // namespace
