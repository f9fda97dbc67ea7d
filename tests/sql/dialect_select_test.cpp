// SQL Server text run on SQLite through the dialect layer: the rows must be
// SQL Server's. Each table of cases builds its fixture with SQL Server DDL.

#include "tests/sql/dialect_support.h"

namespace {

using dialect_test::DialectDb;

// Fixture with Department, holding three departments, one named with trailing blanks, and ITEMS,
// holding four items. Both are built with SQL Server DDL that includes COLLATE, a computed column
// and a clustered primary key.
class Shop : public DialectDb {
  protected:
    void SetUp() override {
        DialectDb::SetUp();
        Exec(
            "CREATE TABLE [dbo].[Department] ( [DepartmentID] [int] NOT NULL , "
            "[DepartmentName] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ) ON "
            "[PRIMARY]");
        // GPrice is computed as round(Price - Cost, 2). For item 1002 that is 12.75 - 10.5 = 2.25,
        // which DboPrefixesBracketsAndJoins reads back.
        Exec(
            "CREATE TABLE [dbo].[ITEMS] ( [BARCODE] [bigint] NOT NULL , [Description] [nvarchar] "
            "(250) NULL , "
            "[DepartmentID] [int] NULL , [Cost] [numeric](18, 2) NULL , [Price] [numeric](18, 2) "
            "NULL , "
            "[Qty] [int] NULL , [ItemDate] [smalldatetime] NULL , [Remarks] [varchar] (50) NULL , "
            "[Uan] [varchar] (20) NULL , "
            "[GPrice] AS (round([Price] - [Cost], 2)) , CONSTRAINT [PK_ITEMS] PRIMARY KEY "
            "CLUSTERED ([BARCODE]) ON [PRIMARY] ) ON [PRIMARY]");
        Exec(
            "insert into Department values(1, N'Grocery'); insert into Department values(2, "
            "'BAKERY')");
        // 'Dairy  ' keeps its trailing blanks, yet it still equals 'dairy' in the text-comparison
        // test.
        Exec("insert into Department values(3, 'Dairy  ')");
        // ItemDate '12/31/2010' is read month first. Remarks '12/12/12' sits in a varchar column
        // and stays as typed, while item 1004's ItemDate '12/12/12' becomes 2012-12-12.
        Exec(
            "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Cost, Price, Qty, ItemDate, "
            "Remarks, Uan) "
            "VALUES (1001, N'Apple', 1, 40, 45, 6, '12/31/2010', '12/12/12', 'abc')");
        // Uan 'ABC ' differs from item 1001's 'abc' only in case and a trailing blank, so the two
        // compare equal.
        Exec(
            "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Cost, Price, Qty, ItemDate, "
            "Remarks, Uan) "
            "VALUES (1002, 'apple juice', 1, 10.5, 12.75, 3, '01/01/2011', 'x', 'ABC ')");
        // Price 2.675 is stored in numeric(18, 2) as 2.68. The 10:30 time means a comparison with
        // '06/04/2011' alone finds no row.
        Exec(
            "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Cost, Price, Qty, ItemDate, "
            "Remarks, Uan) "
            "VALUES (1003, 'Bread', 2, 2, 2.675, 7, '2011-06-04 10:30:00', NULL, '')");
        // Qty 0 feeds the divide-by-zero case, and Uan ' ' equals item 1003's ''.
        Exec(
            "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Cost, Price, Qty, ItemDate, "
            "Remarks, Uan) "
            "VALUES (1004, 'zebra cake', 2, 1, 1.5, 0, '12/12/12', NULL, ' ')");
    }
};

// Uan <> '' puts both abc rows in one group reported as 'abc'. count(distinct Uan) is 2 because
// 'abc'/'ABC ' and ''/' ' each count once, and NULLs are absent. Ordering ignores case, even for
// Description + ''. LEFT puts 'App' and 'app' in one group. '%[bz]%' is a character class matching
// Bread and zebra cake.
TEST_F(Shop, TextComparesIgnoringCaseAndTrailingBlanks) {
    dialect_test::RunCases(
        *db_,
        {
            {"select BARCODE from ITEMS where Description = 'APPLE'", "1001"},
            {"select BARCODE from ITEMS where Description = N'apple   '", "1001"},
            {"select BARCODE from ITEMS where Description in ('BREAD', 'nothing') ", "1003"},
            {"select DepartmentID from Department where DepartmentName='dairy'", "3"},
            {"select BARCODE from ITEMS where Uan = 'abc' order by BARCODE", "1001;1002"},
            {"select BARCODE from ITEMS where not uan='' order by BARCODE", "1001;1002"},
            {"select BARCODE from ITEMS where uan in ('0','',' ') order by BARCODE", "1003;1004"},
            {"select Uan, count(*) from ITEMS where Uan <> '' group by Uan", "abc|2"},
            {"select count(distinct Uan) from ITEMS", "2"},
            {"select Description from ITEMS order by Description",
             "Apple;apple juice;Bread;zebra cake"},
            {"select BARCODE from ITEMS where Description like 'APP%' order by BARCODE",
             "1001;1002"},
            {"select LEFT(Description, 3), count(*) from ITEMS group by LEFT(Description, 3) order "
             "by LEFT(Description, 3) desc",
             "zeb|1;Bre|1;App|2"},
            {"select distinct upper(left(Uan, 2)) + 'x' from ITEMS where Uan <> ''", "ABx"},
            {"select count(*) from ITEMS where LEFT(Description, 5) = 'APPLE'", "2"},
            {"select case when 'abc' = 'ABC ' then 1 else 0 end", "1"},
            {"select Description from ITEMS where BARCODE > 1001 order by Description + '' desc",
             "zebra cake;Bread;apple juice"},
            {"select BARCODE from ITEMS where Description like '%[bz]%' order by BARCODE",
             "1003;1004"},
            {"select BARCODE from ITEMS where Description not like 'a%'order by BARCODE",
             "1003;1004"},
        });
}

// Plus joins two texts, so '2010' + '06' is 201006. With a number on one side it adds, converting
// the text: '5' + 3 is 8 and '2.5' + 1.5 is 4. Both 'Apple' and '2.5' fail to convert against an
// integer. For SaleDate, 2010 and RIGHT('0' + '12', 2) give 201012, and 2012-12-12 gives 201212.
// Joining NULL to text stays NULL.
TEST_F(Shop, PlusJoinsTextsAndAddsNumbers) {
    dialect_test::RunCases(
        *db_, {
                  {"select '2010' + '06'", "201006"},
                  {"select CAST(YEAR(ItemDate) AS varchar(5)) + RIGHT('0' + CAST(MONTH(ItemDate) "
                   "AS varchar(5)), 2) AS SaleDate "
                   "FROM ITEMS where BARCODE=1001",
                   "201012"},
                  {"SELECT DISTINCT CAST(YEAR(ItemDate) AS varchar(5)) + RIGHT('0' + "
                   "CAST(MONTH(ItemDate) AS varchar(5)), 2) AS SaleDate "
                   "FROM ITEMS ORDER BY SaleDate",
                   "201012;201101;201106;201212"},
                  {"select Description + '-' + Uan from ITEMS where BARCODE = 1001", "Apple-abc"},
                  {"select Qty + 1 from ITEMS where BARCODE = 1001", "7"},
                  {"select Price + Cost from ITEMS where BARCODE = 1001", "85"},
                  {"select '5' + 3, 2 + '7', '2.5' + 1.5, '10' - 4", "8|9|4|6"},
                  {"select Description + 5 from ITEMS where BARCODE = 1001",
                   "ERR: Conversion failed when converting the varchar value 'Apple'"},
                  {"select '2.5' + 1", "ERR: Conversion failed"},
                  {"select Remarks + NULL from ITEMS where BARCODE = 1001", "NULL"},
                  {"select LEFT(Description, 3) + '/' + CONVERT(varchar(10), Qty) from ITEMS where "
                   "BARCODE = 1002",
                   "app/3"},
                  {"select Qty * 2 + 1 from ITEMS where BARCODE = 1001", "13"},
              });
}

// After the update, item 1004 has Price 45 and Qty 0. Price / 6 is the decimal 7.5, which rounds
// to 8, while (6 + 39) / 6 and 45/6 stay whole at 7. % keeps the left side's sign, so -7 % 3 is
// -1. The count is 2 (7.5 and 4.25 exceed 1, but 2.68 / 7 does not), and Qty 0 raises no error
// there. Item 1003 gives 2.68 / 1 * 2 = 5.36. round goes half away from zero: 2.675 becomes 2.68,
// -2.5 becomes -3 and 1.005 becomes 1.01.
TEST_F(Shop, DivisionOfAmountsIsDecimalAndOfWholeNumbersWhole) {
    Exec("UPDATE ITEMS SET Price = 45 WHERE BARCODE = 1004");
    dialect_test::RunCases(
        *db_, {
                  {"select Price / 6 from ITEMS where BARCODE = 1004", "7.5"},
                  {"select round(Price/6, 0) from ITEMS where BARCODE = 1004", "8"},
                  {"select (Qty + 39) / 6 from ITEMS where BARCODE = 1001", "7"},
                  {"select 45/6", "7"},
                  {"select 45 % 6, 7.5 % 2, -7 % 3", "3|1.5|-1"},
                  {"select Qty % 4 from ITEMS where BARCODE = 1001", "2"},
                  {"select Price / Qty from ITEMS where BARCODE = 1004",
                   "ERR: Divide by zero error encountered."},
                  {"select count(*) from ITEMS where Qty > 0 and Price / Qty > 1", "2"},
                  {"select Price / (Qty - 6) * 2 from ITEMS where BARCODE = 1003", "5.36"},
                  {"select sum(Price) / sum(Qty) from ITEMS where BARCODE = 1001", "7.5"},
                  {"select round(2.675, 2), round(-2.5, 0), round(1.005, 2), round(2.5, 0)",
                   "2.68|-3|1.01|3"},
                  {"select Price from ITEMS where BARCODE = 1003", "2.68"},
              });
}

// ItemDate compares as a date: '12/12/12' finds item 1004, and the BETWEEN range finds 1001 and
// 1002. '06/04/2011' misses item 1003 because of its 10:30 time. Remarks is text, so only the
// literal '12/12/12' matches it. day(max(ItemDate)) is 12, taken from 2012-12-12. DATEDIFF counts
// one day up to item 1002, and DATEADD and + 1 each add a day.
TEST_F(Shop, DatesCompareAsDatesAndRemarksStayAsTyped) {
    dialect_test::RunCases(
        *db_,
        {
            {"select ItemDate from ITEMS where BARCODE = 1001", "2010-12-31"},
            {"select Remarks from ITEMS where BARCODE = 1001", "12/12/12"},
            {"select BARCODE from ITEMS where ItemDate = '12/31/2010'", "1001"},
            {"select BARCODE from ITEMS where ItemDate='12/12/12'", "1004"},
            {"select BARCODE from ITEMS where ItemDate between '12/30/2010' and '01/01/2011' order "
             "by BARCODE",
             "1001;1002"},
            {"select BARCODE from ITEMS where ItemDate <= '11/30/2011' order by BARCODE",
             "1001;1002;1003"},
            {"select BARCODE from ITEMS where '01/01/2011' >= ItemDate order by BARCODE",
             "1001;1002"},
            {"select BARCODE from ITEMS where ItemDate = '06/04/2011'", ""},
            {"select BARCODE from ITEMS where ItemDate in ('12/31/2010', '12/12/12') order by "
             "BARCODE",
             "1001;1004"},
            {"select BARCODE from ITEMS where Remarks = '12/12/12'", "1001"},
            {"select BARCODE from ITEMS where Remarks = '2012-12-12'", ""},
            {"select Year(ItemDate), Month(ItemDate), day(itemdate) from ITEMS where BARCODE = "
             "1003",
             "2011|6|4"},
            {"select BARCODE from ITEMS where Year(ItemDate)=2011 and Month(ItemDate)=6 and "
             "day(itemdate)=4",
             "1003"},
            {"select day(max(ItemDate)) from ITEMS", "12"},
            {"select DATEPART(yy, ItemDate), DATEPART(month, ItemDate) from ITEMS where BARCODE = "
             "1003",
             "2011|6"},
            {"select DATEDIFF(day, '12/31/2010', ItemDate) from ITEMS where BARCODE = 1002", "1"},
            {"select DATEADD(dd, 1, ItemDate) from ITEMS where BARCODE = 1001", "2011-01-01"},
            {"select ItemDate + 1 from ITEMS where BARCODE = 1001", "2011-01-01"},
        });
}

// Style 103 is dd/mm/yyyy and style 6 is dd Mon yy. Style 0, like a plain CAST to char, pads a
// one-digit day with a blank, so the first 12 characters end in a blank. Casting 12.75 and 10.5 to
// int drops the fraction. RIGHT(1003, 2) is '03', which casts to 3. LEN ignores trailing blanks,
// and CHARINDEX finds 'B' at 2 despite case.
TEST_F(Shop, ConvertCastAndTextFunctions) {
    dialect_test::RunCases(
        *db_,
        {
            {"select CONVERT(char(10), ItemDate, 103) AS [Date] from ITEMS where BARCODE = 1001",
             "31/12/2010"},
            {"select convert(nvarchar(50),ItemDate,6) AS Sdate from ITEMS where BARCODE = 1003",
             "04 Jun 11"},
            {"select CONVERT(varchar(30), ItemDate, 0) from ITEMS where BARCODE = 1003",
             "Jun  4 2011 10:30AM"},
            {"select LEFT(CAST(ItemDate AS char), 12) from ITEMS where BARCODE = 1003",
             "Jun  4 2011 "},
            {"select CAST(Price AS integer), cast(Cost as int) from ITEMS where BARCODE = 1002",
             "12|10"},
            {"select CAST(RIGHT(BARCODE, 2) AS integer) AS GR from ITEMS where BARCODE = 1003",
             "3"},
            {"select LEN('abc  '), CHARINDEX('B', 'abc'), RIGHT('12345', 2), LEFT('12345', 2)",
             "3|2|45|12"},
            {"select ISNULL(Remarks, '-') from ITEMS order by BARCODE", "12/12/12;x;-;-"},
            {"select CAST('7.5' AS money) * 2", "15"},
        });
}

// TOP takes rows after ORDER BY, so the two highest prices are 45 (1001) and 12.75 (1002). TOP 100
// PERCENT returns every row, and a percent other than 100 is refused with a message naming it.
TEST_F(Shop, TopAndPercent) {
    dialect_test::RunCases(
        *db_,
        {
            {"select TOP 2 BARCODE from ITEMS order by BARCODE desc", "1004;1003"},
            {"select top 1 Description from ITEMS where DepartmentID = 2 order by Description",
             "Bread"},
            {"select TOP (1) BARCODE from ITEMS order by BARCODE", "1001"},
            {"select BARCODE from ITEMS where BARCODE in (select TOP 2 BARCODE from ITEMS order by "
             "Price desc) order by BARCODE",
             "1001;1002"},
            {"SELECT TOP 100 PERCENT BARCODE FROM dbo.ITEMS ORDER BY BARCODE",
             "1001;1002;1003;1004"},
            {"SELECT     TOP (100) PERCENT DepartmentID, COUNT(*) AS N FROM ITEMS GROUP BY "
             "DepartmentID ORDER BY DepartmentID",
             "1|2;2|2"},
            {"select TOP 50 PERCENT BARCODE from ITEMS", "ERR: TOP 50 PERCENT"},
        });
}

// Names may carry dbo. prefixes and brackets. A number directly followed by a keyword ('2and',
// '1003and') still splits into two tokens. The NOT BETWEEN case keeps Qty 6 and 7, which are items
// 1001 and 1003. 'row' works as a column name, and '2' compares with an int column. A semicolon
// inside a comment or literal does not end the statement.
TEST_F(Shop, DboPrefixesBracketsAndJoins) {
    dialect_test::RunCases(
        *db_,
        {
            {"SELECT dbo.ITEMS.BARCODE, dbo.Department.DepartmentName FROM dbo.ITEMS INNER JOIN "
             "dbo.Department ON "
             "dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID WHERE dbo.ITEMS.BARCODE = 1003",
             "1003|BAKERY"},
            {"SELECT [dbo].[ITEMS].[Description] FROM [dbo].[ITEMS] WHERE [BARCODE]=1001", "Apple"},
            {"SELECT dbo.Department.* FROM dbo.Department WHERE DepartmentID = 1", "1|Grocery"},
            {"select i.BARCODE from ITEMS i where i.DepartmentID=2and i.Qty= 7", "1003"},
            {"select count(*) from ITEMS where BARCODE Between 1001 and 1003and Qty >= 6", "2"},
            {"select GPrice from ITEMS where BARCODE = 1002", "2.25"},
            {"select BARCODE from ITEMS where (Qty < - 1) or (NOT (Qty BETWEEN - 5 AND 5)) order "
             "by 1",
             "1001;1003"},
            {"select row as R, BARCODE from (select 1 as row, 5 as BARCODE) x", "1|5"},
            {"select * from ITEMS where 1=2", ""},
            {"select BARCODE from ITEMS where DepartmentID='2' order by BARCODE", "1003;1004"},
            {"select count(*) from ITEMS /* a comment; with a semicolon */ where -- and another\n "
             "Qty > 0",
             "3"},
            {"select N'it''s', 'a;b'", "it's|a;b"},
        });
}

TEST_F(Shop, BadInputFailsClearlyWithoutWriting) {
    dialect_test::RunCases(
        *db_,
        {
            {"select 'abc from ITEMS", "ERR: Unclosed quotation mark"},
            {"select [Description from ITEMS", "ERR: Unclosed bracket"},
            {"select 1 /* never closed", "ERR: Missing end comment mark"},
            {"selec * from ITEMS", "ERR:"},
            {"select nosuchfunction(1)", "ERR: no such function: nosuchfunction"},
            {"select NoSuchColumn from ITEMS", "ERR: no such column"},
            {"select \"NoSuchColumn\" from ITEMS", "ERR: no such column"},
            {"declare @x int", "ERR: Unsupported SQL Server construct: the statement DECLARE"},
            {"select * from ITEMS where BARCODE = @code", "ERR: the variable @code"},
            {"select * from Shop..ITEMS", "ERR: Shop.."},
        });
    // a text of several statements writes nothing when one fails
    EXPECT_EQ(
        Rows("insert into Department values (9, 'New') insert into Department values (9, 'Again') "
             "CREATE UNIQUE INDEX UX ON Department (DepartmentID)"),
        "ERR: UNIQUE constraint failed: Department.DepartmentID");
    // Department has no key, so both inserts of 9 succeed before CREATE UNIQUE INDEX fails on the
    // duplicate. The count of 3 shows both inserts were undone.
    EXPECT_EQ(Rows("select count(*) from Department"), "3");
    EXPECT_EQ(Rows("update Department set DepartmentName = 'X'; select 'unterminated"),
              "ERR: Unclosed quotation mark after the character string 'unterminated'.");
    // No department is named X, so the update before the unterminated literal did not take effect.
    EXPECT_EQ(Rows("select count(*) from Department where DepartmentName = 'X'"), "0");
    EXPECT_EQ(Rows("update Department set DepartmentName = 'X'; select nosuch(1)"),
              "ERR: no such function: nosuch");
    // The unknown function likewise undoes the update that precedes it in the same text.
    EXPECT_EQ(Rows("select count(*) from Department where DepartmentName = 'X'"), "0");
}

}  // namespace
