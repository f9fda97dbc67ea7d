/*
 * Defines the schema-upgrade scripts of the numbered setup buttons and runs them on a connection.
 * A Script holds its button's caption and control name, an error mode and ordered statements, each
 * either plain text or a row copy: a query whose every row perRow turns into one statement to
 * send. RunScript hands a script to the Runner inside one transaction. In stop mode the first
 * failure undoes everything; in skip mode each statement or row runs under a nested transaction,
 * and a failure is undone alone and recorded. DescribeRun and DescribeRunDetails report failures
 * not marked as tolerable, and RunAllSetupScriptsForNewDatabase runs every script in order,
 * throwing on any such failure.
 */
#include "app/setup/SetupScripts.h"

#include <cmath>
#include <exception>
#include <initializer_list>

#include "core/PartyRows.h"
#include "core/Session.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"

namespace core::setup {

namespace {

// A statement written as pieces is the pieces joined with one blank.
std::string Join(std::initializer_list<const char*> pieces) {
    // A blank is added only once the text is non-empty: Join({"CREATE VIEW v AS", "SELECT 1"})
    // gives "CREATE VIEW v AS SELECT 1", and a leading empty piece adds no blank before the next
    // one.
    std::string s;
    for (const char* p : pieces) {
        if (!s.empty()) s += ' ';
        s += p;
    }
    return s;
}

// A plain statement is sent once as written. Its tolerance only decides whether a skipped failure
// of it is reported; the runner itself treats every tolerance alike.
Statement Plain(std::string text, Tolerance t = Tolerance::None) {
    Statement s;
    s.text = std::move(text);
    s.tolerance = t;
    return s;
}

// A row copy sends query first, then calls perRow at each of its rows in turn to build one
// statement. Tolerance, rowsToSharedRs and statementToSqlText stay as Statement leaves them unless
// the caller sets them afterwards.
Statement RowCopy(std::string query, std::function<std::string(const sql::Recordset&)> perRow) {
    Statement s;
    s.query = std::move(query);
    s.perRow = std::move(perRow);
    return s;
}

// A script's button: its caption, its control's name, its error mode and
// whether it shows the hourglass.
Script Button(const char* caption, const char* control, ErrorMode mode, bool hourglass = false) {
    Script s;
    s.caption = caption;
    s.control = control;
    s.mode = mode;
    s.hourglass = hourglass;
    return s;
}

// A field read as a number and written as a plain decimal. A null cannot be
// read as a number: the statement for that row is not made.
double NumberOf(const sql::Recordset& rs, const char* name) {
    // Reads the named field of the recordset's current row. The thrown error goes up through
    // perRow into the runner, which records it against that row.
    const sql::Value& v = rs.Field(name);
    if (v.IsNull())
        throw sql::DbError(std::string("The value of ") + name +
                           " is null and cannot be written as a number.");
    return v.Number();
}
// NumberOf written through sql::FormatNumber: the unquoted form every row copy here splices into
// its statements.
std::string Num(const sql::Recordset& rs, const char* name) {
    return sql::FormatNumber(NumberOf(rs, name));
}

// ---------------------------------------------------------------------------
// "Settings"

const char* kCreateCustomer =
    "CREATE TABLE [dbo].[Customer] ( "
    "[SupplierID] [bigint] NOT NULL , "
    "[SupplierName] [varchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[ContactPerson] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[Address] [varchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[Phone] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[Mobile] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Fax] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Country] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[City] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[SDate] [datetime] NOT NULL , "
    "[CreditLimit] [numeric](18, 2) NULL , "
    "[PaymentBal] [numeric](18, 2) NOT NULL , "
    "[ZipCode] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Email] [char] (25) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[WebSite] [char] (30) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[PartyName] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[MainHeads] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[STypes] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL "
    ") ON [PRIMARY]";

// SrNo numbers itself from 1, so rows go in without it.
const char* kCreateNicTable =
    "CREATE TABLE [dbo].[NicTable] ( "
    "[SrNo] [bigint] IDENTITY (1, 1) NOT NULL , "
    "[Computers] [varchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[NicPath] [varchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Deleted] [int] NULL "
    ") ON [PRIMARY]";

// Adds the columns, tables and views the purchase and customer records use. It runs in skip mode
// with the hourglass, and most additions are marked WhenPresent, so a second run passes over what
// already exists without reporting it.
Script Settings() {
    Script s = Button("Settings", "btnParties", ErrorMode::Skip, true);
    const auto P = Tolerance::WhenPresent;
    // Order matters: each column is added before the update that turns its nulls into 0 and before
    // the views that select it. PoMaster's Total, GrandTotal, Bookno, Billno and BillPages precede
    // PoMasterView, and Customer's Dr and Cr precede the computed Balance that subtracts them.
    s.statements = {
        Plain(kCreateCustomer, P),
        Plain("CREATE TABLE [dbo].[SalemanID] (    [SaleID] [int] NULL ,[Saleman] [varchar] (250) "
              "COLLATE "
              "SQL_Latin1_General_CP1_CI_AS NULL  ) ON [PRIMARY]",
              P),
        Plain("ALTER TABLE Items ADD Closing int Null", P),
        Plain("ALTER TABLE PoMaster ADD Total numeric(18,2) Null", P),
        Plain("ALTER TABLE PoMaster ADD GrandTotal numeric(18,2) Null", P),
        Plain("ALTER TABLE PoMaster ADD Bookno int Null", P),
        Plain("ALTER TABLE Customer ADD Dr  numeric(18, 2) NULL", P),
        Plain("ALTER TABLE Customer ADD Cr  numeric(18, 2) NULL", P),
        Plain("ALTER TABLE Customer ADD [Balance] AS (round(([dr] - [cr]),0))", P),
        Plain("ALTER TABLE PoMaster ADD Billno varchar(50) Null", P),
        Plain("ALTER TABLE PoMaster ADD BillPages int Null", P),
        Plain("Update PoMaster set BillPages=0 where billPages is  Null"),
        Plain("ALTER TABLE Purchase ADD BillPages int Null", P),
        Plain("Update Purchase set BillPages=0 where billPages is  Null"),
        Plain("Update Customer set Dr=0 where Dr is  Null"),
        Plain("Update Customer set Cr=0 where Cr is  Null"),
        Plain("ALTER TABLE StockDetail ADD AvgSale  numeric(18, 2) NULL", P),
        Plain("ALTER TABLE StockDetail ADD AvgPurchase  numeric(18, 2) NULL", P),
        Plain("ALTER TABLE StockDetail ADD sQty  numeric(18, 2) NULL", P),
        Plain("update stockdetail set avgsale=0 where avgsale is null"),
        Plain("update stockdetail set AvgPurchase=0 where AvgPurchase is null"),
        Plain("update stockdetail set sQty=0 where sQty is null"),
        Plain("update Items  set Closing=0 where Closing  is null"),
        Plain("ALTER TABLE Supplier ADD STypes int NULL", P),
        Plain("ALTER TABLE BillDetail ADD Saleid  Varchar(50)", P),
        Plain("ALTER TABLE BillDetail ADD Free  Varchar(50)", P),
        Plain("update BillDetail set Saleid='-' where Saleid is null"),
        Plain("update BillDetail set Free='-' where Free  is null"),
        Plain(kCreateNicTable, P),
        Plain("if exists (select * from dbo.sysobjects where id = "
              "object_id(N'[dbo].[PoMasterView]') and "
              "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[PoMasterView]"),
        Plain("if exists (select * from dbo.sysobjects where id = "
              "object_id(N'[dbo].[PurchaseMaster]') and "
              "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[PurchaseMaster]"),
        Plain(Join({
            "CREATE VIEW dbo.PoMasterView AS",
            "SELECT     TOP 100 PERCENT dbo.Supplier.SupplierName, dbo.PoMaster.PoNo, "
            "dbo.PoMaster.PoDate, "
            "dbo.PoMaster.ReMarks, dbo.PoMaster.Total,",
            "dbo.PoMaster.Discount, dbo.PoMaster.GrandTotal, dbo.PoMaster.Bookno, "
            "dbo.PoMaster.Billno, "
            "dbo.PoMaster.BillPages, dbo.PoMaster.GrnNo,",
            "dbo.PoMaster.SupplierId, dbo.Supplier.Address, dbo.Supplier.Phone, "
            "dbo.Supplier.Mobile, "
            "dbo.Supplier.City, dbo.Supplier.PaymentBal,",
            "dbo.Supplier.ZipCode, dbo.PoMaster.PayMode, dbo.PoMaster.TermName, "
            "dbo.PoMaster.Status, "
            "dbo.PoMaster.BranchName,",
            "dbo.Supplier.ContactPerson, dbo.Supplier.Fax, dbo.Supplier.Country, "
            "dbo.PoMaster.PayDays, "
            "dbo.Supplier.CreditLimit, dbo.Supplier.SDate,",
            "dbo.Supplier.Email, dbo.Supplier.WebSite, dbo.PoMaster.Types",
            "FROM         dbo.PoMaster INNER JOIN",
            "dbo.Supplier ON dbo.PoMaster.SupplierId = dbo.Supplier.SupplierID",
            "ORDER BY dbo.Supplier.SupplierName, dbo.PoMaster.PoNo",
        })),
        Plain(Join({
            "CREATE VIEW dbo.PurchaseMaster AS",
            "SELECT     TOP 100 PERCENT dbo.Purchase.GrnNo, dbo.Purchase.GrnDate, "
            "dbo.Purchase.PoNO, "
            "dbo.Purchase.PoDate, dbo.Supplier.SupplierName,",
            "dbo.Purchase.Total, dbo.Purchase.Discount, dbo.Purchase.PDisc, dbo.Purchase.Gst,",
            "dbo.Purchase.Total - dbo.Purchase.Discount + (dbo.Purchase.Total - "
            "dbo.Purchase.Discount) * "
            "dbo.Purchase.Gst / 100 AS GTotal, dbo.Purchase.Less,",
            "dbo.Purchase.Total - dbo.Purchase.Discount + (dbo.Purchase.Total - "
            "dbo.Purchase.Discount)",
            "* dbo.Purchase.Gst / 100 - dbo.Purchase.Less AS NetTotal, dbo.Purchase.Remarks, "
            "dbo.Purchase.Types, "
            "dbo.Purchase.SupplierId,",
            "dbo.Purchase.UserName, dbo.Purchase.BillNo, dbo.Supplier.City, dbo.Purchase.G AS Grn, "
            "CAST(RIGHT(dbo.Purchase.GrnNo, 4) AS integer) AS GR,",
            "dbo.Purchase.Post, dbo.Purchase.FileNo, dbo.Purchase.EntryDate, dbo.Purchase.GrnNo AS "
            "g, "
            "dbo.Purchase.BillPages",
            "FROM         dbo.Purchase INNER JOIN",
            "dbo.Supplier ON dbo.Purchase.SupplierId = dbo.Supplier.SupplierID",
            "WHERE     (dbo.Purchase.GrnNo <> 0) AND (NOT (dbo.Purchase.Types IN (3)))",
            "ORDER BY dbo.Purchase.G, dbo.Supplier.SupplierName, dbo.Purchase.GrnNo",
        })),
        Plain("update pomaster set grnno=1 where pono in (select pono from purchase where types=1) "
              "and types=1"),
    };
    return s;
}

// ---------------------------------------------------------------------------
// "Setting2" and "Setting3"

// A difference of two amounts without the binary noise of the subtraction
// (Total 10.1 less NetTotal 10 is written 0.1, not 0.0999999999999996).
double Difference(double a, double b) {
    // (a - b) is scaled by a million, rounded and scaled back, keeping six decimals: 0.1234567
    // gives 123456.7, rounded to 123457, so 0.123457. A difference smaller than half a millionth
    // comes out as 0.
    return std::round((a - b) * 1e6) / 1e6;
}

// Rebuilds purchase-order totals from the purchases and, where still unset, from the order lines.
// It runs in stop mode, so one failing row undoes all three steps.
Script Setting2() {
    Script s = Button("Setting2", "btnSetting", ErrorMode::Stop, true);
    // For each Purchase row, the order with the same pono and types takes the purchase's figures.
    // Total 250 and NetTotal 230 write Total 250, GrandTotal 230 and Discount 20, with Bookno
    // taken from G. A null in any of these fields stops the script.
    Statement fromNotes = RowCopy("select * from Purchase", [](const sql::Recordset& rs) {
        return "update pomaster Set Discount=" +
               sql::FormatNumber(Difference(NumberOf(rs, "Total"), NumberOf(rs, "NetTotal"))) +
               ",Total=" + Num(rs, "Total") + ",Bookno=" + Num(rs, "G") +
               ",GrandTotal=" + Num(rs, "NetTotal") + " where pono=" + Num(rs, "Pono") +
               "  and types=" + Num(rs, "Types");
    });
    // The Purchase rows stay in the session's SharedRs, at their last row, once the copy ends.
    fromNotes.rowsToSharedRs = true;
    // Sums each order's line amounts Qty*Cost. The update reaches only orders whose Total is still
    // 0, so a total already written from the purchases is kept.
    Statement fromLines = RowCopy(
        "select Types,Pono,sum(Qty*Cost) as Total  from PoDetail    group by Types,Pono",
        [](const sql::Recordset& rs) {
            return "update pomaster Set Total=" + Num(rs, "Total") +
                   " ,GrandTotal=" + Num(rs, "Total") +
                   " where Total=0 and pono=" + Num(rs, "Pono") + "  and types=" + Num(rs, "Types");
        });
    fromLines.rowsToSharedRs = true;
    // The first update turns null totals into 0 before the copies run, because the line copy's
    // "where Total=0" matches no row whose Total is null.
    s.statements = {
        Plain("Update PoMaster Set Total=0 where Total is null"),
        std::move(fromNotes),
        std::move(fromLines),
    };
    return s;
}

// Copies the average purchase cost of type 1 stock rows dated up to the date fixed in the query
// onto the type 7 rows with the same barcode. It runs in stop mode without the hourglass.
Script Setting3() {
    Script s = Button("Setting3", "btnSetting3", ErrorMode::Stop);
    Statement copy = RowCopy(
        "SELECT DISTINCT BarCode, avgPurchase  FROM         dbo.StockDetail   WHERE (sDate <= "
        "'11/30/2010') AND "
        "(Types = 1) Order by Barcode",
        [](const sql::Recordset& rs) {
            // A barcode with several distinct averages gets one update per pair, in the query's
            // order, so the last one sent is the value that stays.
            return "update stockdetail set avgPurchase=" + Num(rs, "avgPurchase") +
                   " where barcode=" + Num(rs, "BarCode") + " and types=7";
        });
    copy.rowsToSharedRs = true;
    s.statements = {std::move(copy)};
    return s;
}

// ---------------------------------------------------------------------------
// "4" and "6": the accounts

const char* kCreateParties =
    "CREATE TABLE [dbo].[Parties] ( "
    "[PCode] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[PNAME] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Area] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[ADR2] [nvarchar] (300) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Phone] [nvarchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Fax] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[EMail] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Person] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Remarks] [nvarchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Type] [int] NULL , "
    "[CITY] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Country] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[BPay] [float] NULL , "
    "[Dr] [numeric](18, 2) NULL , "
    "[Cr] [numeric](18, 2) NULL , "
    "[Balance] AS (round(([dr] - [cr]),0)) , "
    "[Purchase] [numeric](18, 0) NULL , "
    "[PReturn] [numeric](18, 0) NULL , "
    "[Sale] [numeric](18, 0) NULL , "
    "[SReturn] [numeric](18, 0) NULL , "
    "[tPurchase] AS ([Purchase] - [PReturn]) , "
    "[tSale] AS ([Sale] - [sReturn]) "
    ") ON [PRIMARY]";

const char* kCreateVouchers =
    "CREATE TABLE [dbo].[Vouchers] ( "
    "[VCode] [int] NOT NULL , "
    "[VDate] [smalldatetime] NULL , "
    "[Vname] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Narration] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[DR] [int] NULL , "
    "[CR] [int] NULL , "
    "[Amount] [float] NULL , "
    "[BILLNO] [bigint] NULL , "
    "[TransType] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Store] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[cDates] [smalldatetime] NULL , "
    "[Post] [int] NULL , "
    "[RNo] [int] NULL "
    ") ON [PRIMARY]";

const char* kCreateBalance2 =
    "CREATE TABLE [dbo].[balance2] ( "
    "[Account] [nvarchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Area] [nvarchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[Dr] [numeric](18, 2) NULL , "
    "[Cr] [numeric](18, 2) NULL , "
    "[Acode] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[Arcode] [int] NOT NULL , "
    "[RCode] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , "
    "[City] [nvarchar] (150) COLLATE SQL_Latin1_General_CP1_CI_AS NULL "
    ") ON [PRIMARY]";

Script Setting4() {
    // Drops and rebuilds Parties, then refills it from Customer. The confirmation text spells out
    // what is lost.
    Script s = Button("4", "btnSetting4", ErrorMode::Skip);
    s.confirmation =
        "Setting 4 rebuilds the accounts table Parties from the customers.\n"
        "Every account that is not a customer will be deleted, with its balances, and vouchers "
        "that "
        "name such an account will no longer be listed.\n\nContinue?";
    // Each customer becomes the account whose code is the customer's number.
    // The copied texts are quoted, so a name with a quote is copied too.
    Statement copy = RowCopy("Select * from Customer", core::PartiesRowInsert);
    // statementToSqlText puts each built insert into the session's SqlText before it is sent, so
    // after the copy SqlText holds the last row's statement.
    copy.rowsToSharedRs = true;
    copy.statementToSqlText = true;
    // Parties is created before MultiVouchers and before the copy, both of which need it. Vouchers
    // is only created where missing, so existing vouchers keep their rows. MultiVouchers joins
    // Parties twice by inner joins, as Dr and Cr, so a voucher is listed only while both its
    // accounts exist. Stores is new and empty when cleared, then gets the one store coded 1.
    s.statements = {
        Plain(
            "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Parties]') and "
            "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[Parties]"),
        Plain(kCreateParties),
        Plain(kCreateVouchers, Tolerance::WhenPresent),
        Plain("if exists (select * from dbo.sysobjects where id = "
              "object_id(N'[dbo].[MultiVouchers]') and "
              "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[MultiVouchers]"),
        Plain(Join({
            "CREATE VIEW dbo.MultiVouchers AS",
            "SELECT     TOP 100 PERCENT dbo.Vouchers.VCode, CONVERT(char(10), dbo.Vouchers.VDate, "
            "103) AS [Date], "
            "dbo.Vouchers.Vname, dbo.Vouchers.Narration,",
            "Dr.PNAME AS ADr, Cr.PNAME AS ACr, dbo.Vouchers.Amount, dbo.Vouchers.DR, "
            "dbo.Vouchers.CR, "
            "dbo.Vouchers.TransType, dbo.Vouchers.BILLNO,",
            "dbo.Vouchers.cDates, dbo.Vouchers.RNo",
            "FROM         dbo.Vouchers INNER JOIN dbo.Parties Dr ON dbo.Vouchers.DR = Dr.PCode "
            "INNER JOIN "
            "dbo.Parties Cr ON dbo.Vouchers.CR = Cr.PCode",
        })),
        Plain("if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Stores]') and "
              "OBJECTPROPERTY(id, N'IsUserTable') = 1)  drop table [dbo].[Stores]"),
        Plain("CREATE TABLE [dbo].[Stores] (   [StoreCode] [int] NOT NULL ,    [Store] [varchar] "
              "(50) COLLATE "
              "SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY]"),
        Plain("delete from Stores"),
        Plain("insert into Stores values(1,'MainStore')"),
        std::move(copy),
    };
    return s;
}

// Makes the Balance view over the accounts that some voucher names as debit or credit, and
// recreates balance2 empty. It needs the Parties and Vouchers tables that Setting4 makes.
Script Setting6() {
    Script s = Button("6", "btn6", ErrorMode::Stop);
    s.statements = {
        Plain(
            "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Balance]') and "
            "OBJECTPROPERTY(id, N'IsView') = 1)drop view [dbo].[Balance]"),
        Plain(Join({
            "CREATE VIEW dbo.Balance AS",
            "SELECT     PNAME AS Account, Area, Dr, Cr, PCode AS Acode, 0 AS Arcode, Area AS "
            "RCode, Country AS City",
            "FROM         dbo.Parties WHERE     (PCode IN        (SELECT DISTINCT dr  FROM         "
            "vouchers)) OR",
            "(PCode IN  (SELECT DISTINCT Cr                FROM         vouchers))",
        })),
        Plain(
            "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[balance2]') and "
            "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[balance2]"),
        Plain(kCreateBalance2),
    };
    return s;
}

// ---------------------------------------------------------------------------
// "5", "7", "8", "9", "11", "13": items, reports and labels

const char* kCreateTempVoucher =
    "CREATE TABLE [dbo].[TempVoucher] ( "
    "[VDate] [datetime] NULL , "
    "[Narration] [nvarchar] (500) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[PName] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , "
    "[DR] [float] NULL , "
    "[CR] [float] NULL , "
    "[R] [int] NULL , "
    "[PBal] [float] NULL , "
    "[vcode] [int] NULL "
    ") ON [PRIMARY]";

// Recreates ItemView, which ProfitReport in Setting9 and BillDetailProfit in Setting13 read, and
// recreates TempVoucher empty.
Script Setting5() {
    Script s = Button("5", "btnSetting5", ErrorMode::Stop);
    s.statements = {
        Plain(
            "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[ItemView]') and "
            "OBJECTPROPERTY(id, N'IsView') = 1)   drop view [dbo].[ItemView]"),
        Plain(Join({
            "CREATE VIEW dbo.ItemView AS",
            "SELECT     TOP 100 PERCENT dbo.ITEMS.BARCODE, dbo.ITEMS.UAN, dbo.ITEMS.Description, "
            "dbo.ITEMS.COST, "
            "dbo.ITEMS.Price, dbo.ITEMS.CurrentQty,",
            "dbo.ITEMS.OpeningQty, dbo.ITEMS.LongDescription, dbo.ITEMS.DepartmentID, "
            "dbo.ITEMS.CategoryID, "
            "dbo.ITEMS.SectionID, dbo.ITEMS.ReOrderQty,",
            "dbo.ITEMS.MaxQty, dbo.ITEMS.MinQty, dbo.ITEMS.ItemCode, dbo.ITEMS.Stocked, "
            "dbo.ITEMS.StockDate, "
            "dbo.ITEMS.Packing, dbo.ITEMS.ItemDate,",
            "dbo.ITEMS.CRate, dbo.ITEMS.wOpeningQty, dbo.ITEMS.wCurrentQty, dbo.ITEMS.wDamage, "
            "dbo.ITEMS.wBalance, "
            "dbo.ITEMS.Ctn, dbo.ITEMS.wCtn,",
            "dbo.ITEMS.NetCost, dbo.ITEMS.iDiscount, dbo.ITEMS.Percents, dbo.ITEMS.SaleQty, "
            "dbo.ITEMS.PurchaseQty, "
            "dbo.ITEMS.Less, dbo.ITEMS.GPrice,",
            "dbo.ITEMS.OpenCost, dbo.ITEMS.Closing, dbo.Department.DepartmentName, "
            "dbo.Category.CategoryName, "
            "dbo.Sections.SectionName,",
            "dbo.ITEMS.Row",
            "FROM         dbo.ITEMS INNER JOIN",
            "dbo.Department ON dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID INNER JOIN",
            // Category and section numbers restart in every department (and
            // sections in every category): the join names the parents too,
            // or each item meets the namesakes of other departments.
            "dbo.Category ON dbo.ITEMS.DepartmentID = dbo.Category.DepartmentID AND "
            "dbo.ITEMS.CategoryID = "
            "dbo.Category.CategoryID INNER JOIN",
            "dbo.Sections ON dbo.ITEMS.DepartmentID = dbo.Sections.DepartmentID AND "
            "dbo.ITEMS.CategoryID = "
            "dbo.Sections.CategoryID AND dbo.ITEMS.SectionID = dbo.Sections.SectionID",
            // Every join meets one parent row by its key, so each item is one
            // row: a plain filter, not a grouping of all the columns, which
            // would sort the whole catalogue before the caller's WHERE applied
            // and keep lookups from reaching the items by their key.
            "WHERE      (NOT (dbo.ITEMS.LongDescription = '-'))",
            "ORDER BY dbo.ITEMS.BARCODE, dbo.ITEMS.Description",
        })),
        Plain("if exists (select * from dbo.sysobjects where id = "
              "object_id(N'[dbo].[TempVoucher]') and "
              "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[TempVoucher]"),
        Plain(kCreateTempVoucher),
    };
    return s;
}

// Leaves LessTable empty, with a single barcode column, whatever it held before.
Script Setting7() {
    Script s = Button("7", "setting7", ErrorMode::Stop);
    s.confirmation =
        "Setting 7 re-creates the rate list (LessTable).\n"
        "Every item on the rate list will be taken off it.\n\nContinue?";
    s.statements = {
        Plain("if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[LessTable]') "
              "and "
              "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[LessTable]"),
        Plain("CREATE TABLE  LessTable (   [Barcode] [bigint] NOT NULL)"),
    };
    return s;
}

// Adds Departments to Department; DotDepartment in Setting9 selects this column. A second run
// fails harmlessly because the column exists.
Script Setting8() {
    Script s = Button("8", "btn8", ErrorMode::Skip);
    s.statements = {
        Plain("ALTER TABLE Department ADD Departments nvarchar(50)", Tolerance::WhenPresent)};
    return s;
}

// Drops with plain DROP statements marked WhenMissing: on a database lacking the view or table,
// the failure is undone alone and not reported. TblArt and tblColor come back empty.
Script Setting9() {
    Script s = Button("9", "btn9", ErrorMode::Skip);
    s.confirmation =
        "Setting 9 re-creates the article-label queue (TblArt) and the colour list (tblColor).\n"
        "Every article label waiting to be printed and every colour of the list will be "
        "deleted.\n\nContinue?";
    const auto M = Tolerance::WhenMissing;
    // DotDepartment lists the items of departments whose name ends in a full stop. ProfitReport
    // lists type 7 stock rows with their per-unit profit, avgSale less avgPurchase. It keeps only
    // barcodes bought as type 1 with an average purchase cost above 1.
    s.statements = {
        Plain("drop view dotdepartment", M),
        Plain(Join({
            "CREATE VIEW [dbo].[DotDepartment] AS",
            "SELECT     dbo.ITEMS.ItemCode, dbo.ITEMS.BARCODE, dbo.ITEMS.UAN, "
            "dbo.ITEMS.Description, "
            "dbo.ITEMS.LongDescription, dbo.ITEMS.DepartmentID,",
            "dbo.ITEMS.CategoryID, dbo.ITEMS.SectionID, dbo.ITEMS.COST, dbo.ITEMS.Price, "
            "dbo.ITEMS.OpeningQty, "
            "dbo.ITEMS.CurrentQty,",
            "dbo.ITEMS.ReOrderQty, dbo.ITEMS.MaxQty, dbo.ITEMS.MinQty, dbo.ITEMS.ItemDate, "
            "dbo.ITEMS.StockDate, "
            "dbo.ITEMS.SaleQty,",
            "dbo.ITEMS.PurchaseQty, dbo.ITEMS.Damage, dbo.ITEMS.Balance, dbo.ITEMS.Stocked, "
            "dbo.ITEMS.CRate, "
            "dbo.ITEMS.Packing,",
            "dbo.ITEMS.wOpeningQty, dbo.ITEMS.wCurrentQty, dbo.ITEMS.wDamage, dbo.ITEMS.wBalance, "
            "dbo.ITEMS.Ctn, "
            "dbo.ITEMS.wCtn, dbo.ITEMS.NetCost,",
            "dbo.ITEMS.iDiscount, dbo.ITEMS.Row, dbo.ITEMS.fCurrentQty, dbo.ITEMS.DisRange, "
            "dbo.ITEMS.Percents, "
            "dbo.ITEMS.Less, dbo.ITEMS.GPrice,",
            "dbo.ITEMS.OpenCost, dbo.ITEMS.Closing, dbo.Department.DepartmentName, "
            "dbo.Department.Status, "
            "dbo.Department.BranchID,",
            "dbo.Department.Margin , dbo.Department.types, dbo.Department.DDiscount, "
            "dbo.Department.Departments",
            "FROM         dbo.ITEMS INNER JOIN",
            "dbo.Department ON dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID",
            "WHERE     (dbo.Department.DepartmentName LIKE '%.')",
        })),
        Plain("drop view profitReport", M),
        Plain(Join({
            "CREATE VIEW [dbo].[ProfitReport] AS",
            "SELECT     dbo.StockDetail.sDate, dbo.StockDetail.SrNo, dbo.StockDetail.BarCode, "
            "dbo.StockDetail.fQty * - 1 "
            "AS Qty, dbo.StockDetail.avgSale,",
            "dbo.StockDetail.avgPurchase, dbo.StockDetail.avgSale - dbo.StockDetail.avgPurchase AS "
            "Profit, "
            "dbo.ItemView.Description,",
            "dbo.ItemView.DepartmentId , dbo.Department.types, dbo.Department.DepartmentName",
            "FROM         dbo.StockDetail INNER JOIN   dbo.ItemView ON dbo.StockDetail.BarCode = "
            "dbo.ItemView.BARCODE "
            "INNER JOIN",
            "dbo.Department ON dbo.ItemView.DepartmentID = dbo.Department.DepartmentID WHERE     "
            "(dbo.StockDetail.Types = 7) AND (dbo.StockDetail.BarCode IN                           "
            "(SELECT     BarCode",
            "FROM         dbo.PurchaseDetail                              WHERE     (Types = 1))) "
            "AND "
            "(dbo.StockDetail.avgPurchase > 1)",
        })),
        Plain("drop table tblArt", M),
        Plain("drop table tblColor", M),
        Plain(Join({
            "CREATE TABLE [dbo].[TblArt](",
            "[ID] [bigint] IDENTITY(1,1) NOT NULL,",
            "[Color] [nvarchar](250) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL CONSTRAINT "
            "[DF_TblArt_Color]  "
            "DEFAULT (N'-'),",
            "[ARTNO] [nvarchar](250) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL CONSTRAINT "
            "[DF_TblArt_ARTNO]  "
            "DEFAULT (N'-'),",
            "[Qty] [bigint] NOT NULL CONSTRAINT [DF_TblArtNo_Qty]  DEFAULT ((0))",
            ") ON [PRIMARY]",
        })),
        Plain(Join({
            "CREATE TABLE [dbo].[tblColor](",
            "[ID] [bigint] IDENTITY(1,1) NOT NULL,",
            "[Color] [nvarchar](250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL",
            ") ON [PRIMARY]",
        })),
    };
    return s;
}

// Adds quantity, date and serial columns to the order and purchase lines, each marked WhenPresent
// so a repeat run reports nothing; PoDetailView in Setting12 reads wqty and expirey.
Script Setting10() {
    Script s = Button("10", "btn10", ErrorMode::Skip);
    const auto P = Tolerance::WhenPresent;
    s.statements = {
        Plain("ALTER TABLE Podetail ADD wqty numeric(18, 2) NULL", P),
        Plain("ALTER TABLE Purchasedetail ADD wqty numeric(18, 2) NULL", P),
        Plain("ALTER TABLE Podetail ADD expirey [smalldatetime] NULL", P),
        Plain("ALTER TABLE Podetail ADD PoDate [smalldatetime] NULL", P),
        Plain("ALTER TABLE Purchasedetail ADD GrnDate [smalldatetime] NULL", P),
        Plain("ALTER TABLE PurchaseDetail ADD Srno numeric(18, 2) NULL", P),
    };
    return s;
}

// Creates TscSetting once. On later runs the CREATE fails because the table exists, is undone
// alone and is not reported.
Script Setting11() {
    Script s = Button("11", "btn11", ErrorMode::Skip);
    s.statements = {
        Plain("CREATE TABLE [dbo].[TscSetting]( [SrNO] [bigint] IDENTITY(1,1) NOT NULL, [X0] "
              "[numeric](18, 3) NULL, [Y0] "
              "[numeric](18, 3) NULL, [X1] [numeric](18, 3) NULL, [Y1] [numeric](18, 3) NULL, [X2] "
              "[numeric](18, 3) NULL, "
              "[X3] [numeric](18, 3) NULL, [ComputerName] [varchar](100) COLLATE "
              "SQL_Latin1_General_CP1_CI_AS NULL,    "
              "[PrinterName] [varchar](100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL, [FontNames] "
              "[varchar](100) COLLATE "
              "SQL_Latin1_General_CP1_CI_AS NULL) ON [PRIMARY]",
              Tolerance::WhenPresent)};
    return s;
}

// Recreates PoDetailView and creates BillDate if missing. Each line's Total is its amount less its
// percent discount, rounded to 2 places: Qty 3, Cost 10 and Discount 5 give 30 - 1.5 = 28.5.
Script Setting12() {
    Script s = Button("12", "btn12", ErrorMode::Skip);
    s.statements = {
        Plain("drop view podetailview", Tolerance::WhenMissing),
        Plain(Join({
            "CREATE VIEW [dbo].[PoDetailView] AS SELECT",
            "TOP 100 PERCENT dbo.Podetail.BarCode, dbo.Podetail.R, dbo.Podetail.Price, "
            "dbo.ITEMS.Description, "
            "dbo.Podetail.Qty, dbo.Podetail.Cost, dbo.Podetail.FreeQty, dbo.Podetail.Discount,",
            "ROUND(dbo.Podetail.Qty * dbo.Podetail.Cost - dbo.Podetail.Qty * dbo.Podetail.Cost * "
            "dbo.Podetail.Discount / 100, 2) AS Total, dbo.Podetail.ItemCode,",
            "dbo.Podetail.Cost - dbo.Podetail.OldCost AS Diff, dbo.ITEMS.Packing, "
            "dbo.Podetail.Types, "
            "dbo.Department.DepartmentName, dbo.Podetail.PoNo,",
            "dbo.ITEMS.Price AS Retail, dbo.ITEMS.COST AS OldCost, dbo.Podetail.Bar, "
            "dbo.Podetail.Ctn, "
            "dbo.Podetail.Unit, dbo.Podetail.P, dbo.Podetail.Expirey,",
            "dbo.Podetail.wQty FROM",
            "dbo.Podetail INNER JOIN",
            "dbo.ITEMS ON dbo.Podetail.BarCode = dbo.ITEMS.BARCODE INNER JOIN",
            "dbo.Department ON dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID ORDER BY "
            "dbo.Podetail.R",
        })),
        Plain("CREATE TABLE [dbo].[BillDate](  [SaleDate] [smalldatetime] NULL) ON [PRIMARY]",
              Tolerance::WhenPresent),
    };
    return s;
}

// The view also needs ItemView, from Setting5, for each line's description and department.
Script Setting13() {
    Script s = Button("13", "btn13", ErrorMode::Skip);
    // A line of quantity 0 sold nothing; it is left out of the view, so that
    // its price (the line amount divided by the quantity) is never divided by
    // zero and a report over the view does not fail on it.
    s.statements = {
        Plain("drop view BillDetailProfit", Tolerance::WhenMissing),
        Plain(Join({
            "CREATE VIEW [dbo].[BillDetailProfit]",
            "AS SELECT     TOP (100) PERCENT dbo.BillDetail.BarCode, dbo.BillDetail.BillDate, "
            "dbo.BillDetail.Qty, "
            "dbo.BillDetail.Qty * dbo.BillDetail.Cost AS Cost,",
            "dbo.BillDetail.gTotal / dbo.BillDetail.Qty AS Price, dbo.BillDetail.gTotal AS Total, "
            "dbo.BillDetail.Profit, dbo.ItemView.Description,",
            "dbo.ItemView.DepartmentId , dbo.ItemView.DepartmentName",
            "FROM         dbo.BillDetail INNER JOIN dbo.ItemView ON dbo.BillDetail.BarCode = "
            "dbo.ItemView.BARCODE",
            "Where (dbo.BillDetail.types >= 0) AND (dbo.BillDetail.Qty <> 0) ORDER BY "
            "dbo.BillDetail.BarCode, "
            "dbo.BillDetail.BillDate",
        })),
    };
    return s;
}

// The list order is the run order of RunAllSetupScriptsForNewDatabase, and later scripts lean on
// earlier ones. Setting2 fills columns that Settings adds, and Setting6 reads Setting4's tables.
// Setting9 and Setting13 read Setting5's ItemView, Setting9 needs Setting8's column, and Setting12
// needs Setting10's columns.
std::vector<Script> MakeScripts() {
    return {Settings(), Setting2(), Setting3(),  Setting4(),  Setting5(),  Setting6(), Setting7(),
            Setting8(), Setting9(), Setting10(), Setting11(), Setting12(), Setting13()};
}

// ---------------------------------------------------------------------------
// The runner

class Runner {
  public:
    // StopAt has no base class, so Guarded's std::exception handler lets it through. It carries
    // the failure out of Run up to RunScript.
    struct StopAt {
        Failure failure;
    };

    // Holds references only: the connection, script, options and result must outlive the Runner,
    // which RunScript ensures by keeping it on its own frame.
    Runner(sql::Connection& c, const Script& s, const RunOptions& o, RunResult& r)
        : c_(c), script_(s), opt_(o), r_(r) {}

    // Steps run in the script's order, each numbered by its index, the number Failure.step later
    // points back to.
    void Run() {
        for (size_t i = 0; i < script_.statements.size(); ++i)
            Step(static_cast<int>(i), script_.statements[i]);
    }

  private:
    // Sends one statement; returns its rows. Throws what the database throws.
    sql::Recordset Send(std::string text) {
        // sent counts, from 0, every statement handed to the database, including failing ones and
        // each row copy's row statements. beforeSend sees that number and the text before the
        // statement goes out.
        int n = r_.sent++;
        if (opt_.beforeSend) opt_.beforeSend(n, text);
        // Stored before Execute, so when Execute throws, Record names this text as the failing
        // statement.
        currentSent_ = n;
        currentText_ = text;
        return c_.Execute(text);
    }

    // Runs fn; in skip mode under a savepoint of its own, a failure recorded
    // and passed over. In stop mode a failure ends the run. Returns false
    // when fn failed.
    template <class Fn>
    bool Guarded(int step, int row, const std::string& what, Fn&& fn) {
        // Cleared first, so a failure before any Send is recorded with what, not with the previous
        // step's statement.
        currentSent_ = -1;
        currentText_.clear();
        // Stop mode runs fn bare; the outer transaction in RunScript undoes everything once StopAt
        // reaches it.
        if (script_.mode == ErrorMode::Stop) {
            try {
                fn();
            } catch (const std::exception& e) {
                throw StopAt{Record(step, row, what, e.what())};
            }
            return true;
        }
        // Skip mode opens a nested transaction per call; rolling it back undoes only fn's writes,
        // so earlier steps keep theirs. Only std::exception failures are caught here.
        c_.BeginTrans();
        try {
            fn();
        } catch (const std::exception& e) {
            c_.RollbackTrans();
            r_.skipped.push_back(Record(step, row, what, e.what()));
            return false;
        }
        c_.CommitTrans();
        return true;
    }

    void Step(int index, const Statement& st) {
        // A plain statement is one guarded send; its result is not needed, because a skipped
        // failure is already recorded.
        if (!st.IsRowCopy()) {
            Guarded(index, -1, st.text, [&] { Send(st.text); });
            return;
        }
        sql::Recordset rows;
        // When the query itself fails in skip mode, the step ends with no row copied; in stop mode
        // StopAt has already left.
        if (!Guarded(index, -1, st.query, [&] { rows = Send(st.query); })) return;
        int row = 0;
        // row counts from 0 and is shown as row + 1, so the third row of Purchase is described as
        // "(row 3 of: select * from Purchase)".
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext(), ++row) {
            Guarded(index, row, "(row " + std::to_string(row + 1) + " of: " + st.query + ")", [&] {
                std::string built = st.perRow(rows);
                // SqlText is set before the send, so it holds the statement even when sending it
                // fails.
                if (opt_.session && st.statementToSqlText) opt_.session->SqlText = built;
                Send(std::move(built));
            });
        }
        // The rows stay handed over, at the last of them.
        if (opt_.session && st.rowsToSharedRs) {
            // Never reached after a stop-mode row failure, because StopAt leaves the loop first.
            opt_.session->SharedRs = rows;
            opt_.session->SharedRs.MoveLast();
        }
    }

    // The failing statement is the one just sent, or, when the failure came
    // before anything was sent (a row whose value cannot be written), what
    // was being made.
    Failure Record(int step, int row, const std::string& what, const char* error) const {
        // row is -1 for a plain statement or a row copy's query, and sent is -1 when this guarded
        // call sent nothing.
        Failure f;
        f.step = step;
        f.row = row;
        f.error = error;
        f.sent = currentSent_;
        // currentText_ is non-empty only after a Send in this guarded call, so it wins. Otherwise
        // what, the statement text or row description, is used.
        f.statement = currentText_.empty() && currentSent_ < 0 ? what : currentText_;
        return f;
    }

    sql::Connection& c_;
    const Script& script_;
    const RunOptions& opt_;
    RunResult& r_;
    // Guarded resets these two and Send sets them; together they tell whether the current guarded
    // call has sent anything yet.
    int currentSent_ = -1;
    std::string currentText_;
};

}  // namespace

// Built on the first call and kept for the program's life, so pointers from FindScript stay valid.
const std::vector<Script>& AllScripts() {
    static const std::vector<Script> scripts = MakeScripts();
    return scripts;
}

// Matches the caption or the control's name and returns the first match in AllScripts' order: "4"
// and "btnSetting4" both find Setting4. Returns nullptr when neither matches.
const Script* FindScript(const std::string& name) {
    for (const auto& s : AllScripts())
        if (s.caption == name || s.control == name) return &s;
    return nullptr;
}

// result.sent keeps its count even when a stop rolls everything back.
RunResult RunScript(sql::Connection& connection, const Script& script, const RunOptions& options) {
    RunResult result;
    // The whole script is one transaction; in skip mode each statement is a
    // savepoint inside it, so a failing one is undone alone.
    sql::Transaction tx(connection);
    Runner runner(connection, script, options, result);
    try {
        runner.Run();
    } catch (const Runner::StopAt& stop) {
        // A stop undoes every statement of the script, skipped and successful alike, which is why
        // DescribeRun can say it changed nothing.
        tx.Rollback();
        result.stopped = true;
        result.stopError = stop.failure;
        return result;
    }
    // Commits every step that was not undone; the skipped failures stay in result for the caller.
    tx.Commit();
    return result;
}

namespace {
// The skipped statements that were not marked as failing harmlessly.
std::vector<const Failure*> Unexpected(const Script& script, const RunResult& result) {
    // A failure whose step lies outside the script's statements counts as unexpected. A row copy's
    // row failures are judged by the copy statement's own tolerance.
    std::vector<const Failure*> out;
    for (const Failure& f : result.skipped) {
        const bool marked =
            f.step >= 0 && static_cast<size_t>(f.step) < script.statements.size() &&
            script.statements[static_cast<size_t>(f.step)].tolerance != Tolerance::None;
        if (!marked) out.push_back(&f);
    }
    return out;
}
}  // namespace

// A stop outweighs everything; otherwise an empty text means nothing unexpected failed. With 40
// statements sent and 5 skipped, 3 of them WhenPresent additions, the text reads "2 of 40
// statements failed and were skipped" and gives the first of the two errors.
std::string DescribeRun(const Script& script, const RunResult& result) {
    if (result.stopped)
        return "Setting \"" + script.caption + "\" failed and changed nothing.\n\n" +
               result.stopError.error;
    const auto failed = Unexpected(script, result);
    if (failed.empty()) return {};
    return "Setting \"" + script.caption + "\" finished; " + std::to_string(failed.size()) +
           " of " + std::to_string(result.sent) +
           " statements failed and were skipped.\n\nThe first error: " + failed.front()->error;
}

// When stopped, only the failing statement is given, because its error is already in DescribeRun's
// text. Otherwise each unexpected failure appears as its error then its statement, in the order it
// happened, blocks separated by a blank line.
std::string DescribeRunDetails(const Script& script, const RunResult& result) {
    if (result.stopped) return "Statement:\n" + result.stopError.statement;
    std::string out;
    for (const Failure* f : Unexpected(script, result))
        out += (out.empty() ? "" : "\n\n") + f->error + "\nStatement:\n" + f->statement;
    return out;
}

void RunAllSetupScriptsForNewDatabase(sql::Connection& connection) {
    // Builds the error naming the script, the database's message and the failing statement or row
    // description.
    auto fail = [](const Script& s, const Failure& f) {
        return sql::DbError("Setting \"" + s.caption + "\" failed: " + f.error +
                            " (statement: " + f.statement + ")");
    };
    // Each script commits on its own before the next starts, so when this throws, the scripts
    // before it stay applied.
    for (const auto& s : AllScripts()) {
        RunResult r = RunScript(connection, s);
        // A stopped script was rolled back in full. A skipped failure of an unmarked statement
        // throws only after its script has already committed the rest.
        if (r.stopped) throw fail(s, r.stopError);
        // Only a statement that may fail harmlessly is passed over here; any
        // other would leave the new database without a table, column or view.
        for (const auto& f : r.skipped)
            if (f.step >= 0 &&
                s.statements[static_cast<size_t>(f.step)].tolerance == Tolerance::None)
                throw fail(s, f);
    }
}

}  // namespace core::setup
