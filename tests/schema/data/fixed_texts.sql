-- Start-up and set-up statements of the program, in their order
 if not exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[SaleCheckTable]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) CREATE TABLE [dbo].[SaleCheckTable] (   [SaleDate] [smalldatetime] NULL ,   [CheckTime] [smalldatetime] NULL ,  [Shift] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,[Cashier] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [CounterID] [int] NULL ,    [LastBillno] [int] NULL ,[ComputerSale] [numeric](18, 0) NULL , [NetSale] [numeric](18, 0) NULL ,   [Difference] AS (round(([NetSale] - [ComputerSale]),0))  ) ON [PRIMARY] 
GO
update podetail set wqty=0 where wqty is null
GO
update Purchasedetail set wqty=0 where wqty is null
GO
update Purchasedetail set expirey='12/12/12'  where expirey is null
GO
update Podetail set expirey='12/12/12'  where expirey is null
GO
 if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[DepartmentView]') and OBJECTPROPERTY(id, N'IsView') = 1)  drop view [dbo].[DepartmentView] 
GO
CREATE VIEW dbo.DepartmentView AS  SELECT     dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, dbo.Department.DepartmentID, dbo.Department.DepartmentName, dbo.Department.Types AS dTypes,                      SUM(dbo.BillDetail.gTotal) AS Total, SUM(dbo.BillDetail.Total) AS gTotal, SUM(dbo.BillDetail.Total - dbo.BillDetail.gTotal) AS Discount,                        dbo.BillDetail.Profit FROM         dbo.BillDetail INNER JOIN                       dbo.ITEMS ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE INNER JOIN                       dbo.Department ON dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID WHERE     (dbo.BillDetail.TYPES IN (0, 1, 2, 3, 4, 6))  GROUP BY dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, dbo.Department.DepartmentID, dbo.Department.DepartmentName, dbo.Department.Types,                        dbo.BillDetail.Profit  
GO
 UPDATE    Customer SET              PaymentBal = 0    WHERE     (PaymentBal IS NULL) 
GO
Select * from FormPosition 
GO
CREATE TABLE [dbo].[Customer] ( [SupplierID] [bigint] NOT NULL , [SupplierName] [varchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [ContactPerson] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [Address] [varchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [Phone] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [Mobile] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Fax] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Country] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [City] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [SDate] [datetime] NOT NULL , [CreditLimit] [numeric](18, 2) NULL , [PaymentBal] [numeric](18, 2) NOT NULL , [ZipCode] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Email] [char] (25) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [WebSite] [char] (30) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [PartyName] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [MainHeads] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [STypes] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[SalemanID] (    [SaleID] [int] NULL ,[Saleman] [varchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL  ) ON [PRIMARY]
GO
ALTER TABLE Items ADD Closing int Null
GO
ALTER TABLE PoMaster ADD Total numeric(18,2) Null
GO
ALTER TABLE PoMaster ADD GrandTotal numeric(18,2) Null
GO
ALTER TABLE PoMaster ADD Bookno int Null
GO
ALTER TABLE Customer ADD Dr  numeric(18, 2) NULL
GO
ALTER TABLE Customer ADD Cr  numeric(18, 2) NULL
GO
ALTER TABLE Customer ADD [Balance] AS (round(([dr] - [cr]),0))
GO
ALTER TABLE PoMaster ADD Billno varchar(50) Null
GO
ALTER TABLE PoMaster ADD BillPages int Null
GO
Update PoMaster set BillPages=0 where billPages is  Null
GO
ALTER TABLE Purchase ADD BillPages int Null
GO
Update Purchase set BillPages=0 where billPages is  Null
GO
Update Customer set Dr=0 where Dr is  Null
GO
Update Customer set Cr=0 where Cr is  Null
GO
ALTER TABLE StockDetail ADD AvgSale  numeric(18, 2) NULL
GO
ALTER TABLE StockDetail ADD AvgPurchase  numeric(18, 2) NULL
GO
ALTER TABLE StockDetail ADD sQty  numeric(18, 2) NULL
GO
update stockdetail set avgsale=0 where avgsale is null
GO
update stockdetail set AvgPurchase=0 where AvgPurchase is null
GO
update stockdetail set sQty=0 where sQty is null
GO
update Items  set Closing=0 where Closing  is null
GO
ALTER TABLE Supplier ADD STypes int NULL
GO
ALTER TABLE BillDetail ADD Saleid  Varchar(50)
GO
ALTER TABLE BillDetail ADD Free  Varchar(50)
GO
update BillDetail set Saleid='-' where Saleid is null
GO
update BillDetail set Free='-' where Free  is null
GO
CREATE TABLE [dbo].[NicTable] ( [SrNo] [bigint] IDENTITY (1, 1) NOT NULL , [Computers] [varchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [NicPath] [varchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Deleted] [int] NULL ) ON [PRIMARY]
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[PoMasterView]') and OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[PoMasterView]
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[PurchaseMaster]') and OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[PurchaseMaster]
GO
CREATE VIEW dbo.PoMasterView AS SELECT     TOP 100 PERCENT dbo.Supplier.SupplierName, dbo.PoMaster.PoNo, dbo.PoMaster.PoDate, dbo.PoMaster.ReMarks, dbo.PoMaster.Total, dbo.PoMaster.Discount, dbo.PoMaster.GrandTotal, dbo.PoMaster.Bookno, dbo.PoMaster.Billno, dbo.PoMaster.BillPages, dbo.PoMaster.GrnNo, dbo.PoMaster.SupplierId, dbo.Supplier.Address, dbo.Supplier.Phone, dbo.Supplier.Mobile, dbo.Supplier.City, dbo.Supplier.PaymentBal, dbo.Supplier.ZipCode, dbo.PoMaster.PayMode, dbo.PoMaster.TermName, dbo.PoMaster.Status, dbo.PoMaster.BranchName, dbo.Supplier.ContactPerson, dbo.Supplier.Fax, dbo.Supplier.Country, dbo.PoMaster.PayDays, dbo.Supplier.CreditLimit, dbo.Supplier.SDate, dbo.Supplier.Email, dbo.Supplier.WebSite, dbo.PoMaster.Types FROM         dbo.PoMaster INNER JOIN dbo.Supplier ON dbo.PoMaster.SupplierId = dbo.Supplier.SupplierID ORDER BY dbo.Supplier.SupplierName, dbo.PoMaster.PoNo
GO
CREATE VIEW dbo.PurchaseMaster AS SELECT     TOP 100 PERCENT dbo.Purchase.GrnNo, dbo.Purchase.GrnDate, dbo.Purchase.PoNO, dbo.Purchase.PoDate, dbo.Supplier.SupplierName, dbo.Purchase.Total, dbo.Purchase.Discount, dbo.Purchase.PDisc, dbo.Purchase.Gst, dbo.Purchase.Total - dbo.Purchase.Discount + (dbo.Purchase.Total - dbo.Purchase.Discount) * dbo.Purchase.Gst / 100 AS GTotal, dbo.Purchase.Less, dbo.Purchase.Total - dbo.Purchase.Discount + (dbo.Purchase.Total - dbo.Purchase.Discount) * dbo.Purchase.Gst / 100 - dbo.Purchase.Less AS NetTotal, dbo.Purchase.Remarks, dbo.Purchase.Types, dbo.Purchase.SupplierId, dbo.Purchase.UserName, dbo.Purchase.BillNo, dbo.Supplier.City, dbo.Purchase.G AS Grn, CAST(RIGHT(dbo.Purchase.GrnNo, 4) AS integer) AS GR, dbo.Purchase.Post, dbo.Purchase.FileNo, dbo.Purchase.EntryDate, dbo.Purchase.GrnNo AS g, dbo.Purchase.BillPages FROM         dbo.Purchase INNER JOIN dbo.Supplier ON dbo.Purchase.SupplierId = dbo.Supplier.SupplierID WHERE     (dbo.Purchase.GrnNo <> 0) AND (NOT (dbo.Purchase.Types IN (3))) ORDER BY dbo.Purchase.G, dbo.Supplier.SupplierName, dbo.Purchase.GrnNo
GO
update pomaster set grnno=1 where pono in (select pono from purchase where types=1) and types=1
GO
Update PoMaster Set Total=0 where Total is null
GO
select * from Purchase
GO
select Types,Pono,sum(Qty*Cost) as Total  from PoDetail    group by Types,Pono
GO
SELECT DISTINCT BarCode, avgPurchase  FROM         dbo.StockDetail   WHERE (sDate <= '11/30/2010') AND (Types = 1) Order by Barcode
GO
ALTER TABLE Podetail ADD wqty numeric(18, 2) NULL
GO
ALTER TABLE Purchasedetail ADD wqty numeric(18, 2) NULL
GO
ALTER TABLE Podetail ADD expirey [smalldatetime] NULL
GO
ALTER TABLE Podetail ADD PoDate [smalldatetime] NULL
GO
ALTER TABLE Purchasedetail ADD GrnDate [smalldatetime] NULL
GO
ALTER TABLE PurchaseDetail ADD Srno numeric(18, 2) NULL
GO
drop view podetailview
GO
CREATE VIEW [dbo].[PoDetailView] AS SELECT TOP 100 PERCENT dbo.Podetail.BarCode, dbo.Podetail.R, dbo.Podetail.Price, dbo.ITEMS.Description, dbo.Podetail.Qty, dbo.Podetail.Cost, dbo.Podetail.FreeQty, dbo.Podetail.Discount, ROUND(dbo.Podetail.Qty * dbo.Podetail.Cost - dbo.Podetail.Qty * dbo.Podetail.Cost * dbo.Podetail.Discount / 100, 2) AS Total, dbo.Podetail.ItemCode, dbo.Podetail.Cost - dbo.Podetail.OldCost AS Diff, dbo.ITEMS.Packing, dbo.Podetail.Types, dbo.Department.DepartmentName, dbo.Podetail.PoNo, dbo.ITEMS.Price AS Retail, dbo.ITEMS.COST AS OldCost, dbo.Podetail.Bar, dbo.Podetail.Ctn, dbo.Podetail.Unit, dbo.Podetail.P, dbo.Podetail.Expirey, dbo.Podetail.wQty FROM dbo.Podetail INNER JOIN dbo.ITEMS ON dbo.Podetail.BarCode = dbo.ITEMS.BARCODE INNER JOIN dbo.Department ON dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID ORDER BY dbo.Podetail.R
GO
CREATE TABLE [dbo].[BillDate](  [SaleDate] [smalldatetime] NULL) ON [PRIMARY]
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Parties]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[Parties]
GO
CREATE TABLE [dbo].[Parties] ( [PCode] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [PNAME] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Area] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [ADR2] [nvarchar] (300) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Phone] [nvarchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Fax] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [EMail] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Person] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Remarks] [nvarchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Type] [int] NULL , [CITY] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Country] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [BPay] [float] NULL , [Dr] [numeric](18, 2) NULL , [Cr] [numeric](18, 2) NULL , [Balance] AS (round(([dr] - [cr]),0)) , [Purchase] [numeric](18, 0) NULL , [PReturn] [numeric](18, 0) NULL , [Sale] [numeric](18, 0) NULL , [SReturn] [numeric](18, 0) NULL , [tPurchase] AS ([Purchase] - [PReturn]) , [tSale] AS ([Sale] - [sReturn]) ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[Vouchers] ( [VCode] [int] NOT NULL , [VDate] [smalldatetime] NULL , [Vname] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Narration] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [DR] [int] NULL , [CR] [int] NULL , [Amount] [float] NULL , [BILLNO] [bigint] NULL , [TransType] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Store] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [cDates] [smalldatetime] NULL , [Post] [int] NULL , [RNo] [int] NULL ) ON [PRIMARY]
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[MultiVouchers]') and OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[MultiVouchers]
GO
CREATE VIEW dbo.MultiVouchers AS SELECT     TOP 100 PERCENT dbo.Vouchers.VCode, CONVERT(char(10), dbo.Vouchers.VDate, 103) AS [Date], dbo.Vouchers.Vname, dbo.Vouchers.Narration, Dr.PNAME AS ADr, Cr.PNAME AS ACr, dbo.Vouchers.Amount, dbo.Vouchers.DR, dbo.Vouchers.CR, dbo.Vouchers.TransType, dbo.Vouchers.BILLNO, dbo.Vouchers.cDates, dbo.Vouchers.RNo FROM         dbo.Vouchers INNER JOIN dbo.Parties Dr ON dbo.Vouchers.DR = Dr.PCode INNER JOIN dbo.Parties Cr ON dbo.Vouchers.CR = Cr.PCode
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Stores]') and OBJECTPROPERTY(id, N'IsUserTable') = 1)  drop table [dbo].[Stores]
GO
CREATE TABLE [dbo].[Stores] (   [StoreCode] [int] NOT NULL ,    [Store] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY]
GO
delete from Stores
GO
insert into Stores values(1,'MainStore')
GO
Select * from Customer
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Balance]') and OBJECTPROPERTY(id, N'IsView') = 1)drop view [dbo].[Balance]
GO
CREATE VIEW dbo.Balance AS SELECT     PNAME AS Account, Area, Dr, Cr, PCode AS Acode, 0 AS Arcode, Area AS RCode, Country AS City FROM         dbo.Parties WHERE     (PCode IN        (SELECT DISTINCT dr  FROM         vouchers)) OR (PCode IN  (SELECT DISTINCT Cr                FROM         vouchers))
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[balance2]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[balance2]
GO
CREATE TABLE [dbo].[balance2] ( [Account] [nvarchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Area] [nvarchar] (250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [Dr] [numeric](18, 2) NULL , [Cr] [numeric](18, 2) NULL , [Acode] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [Arcode] [int] NOT NULL , [RCode] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL , [City] [nvarchar] (150) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY]
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[ItemView]') and OBJECTPROPERTY(id, N'IsView') = 1)   drop view [dbo].[ItemView]
GO
CREATE VIEW dbo.ItemView AS SELECT     TOP 100 PERCENT dbo.ITEMS.BARCODE, dbo.ITEMS.UAN, dbo.ITEMS.Description, dbo.ITEMS.COST, dbo.ITEMS.Price, dbo.ITEMS.CurrentQty, dbo.ITEMS.OpeningQty, dbo.ITEMS.LongDescription, dbo.ITEMS.DepartmentID, dbo.ITEMS.CategoryID, dbo.ITEMS.SectionID, dbo.ITEMS.ReOrderQty, dbo.ITEMS.MaxQty, dbo.ITEMS.MinQty, dbo.ITEMS.ItemCode, dbo.ITEMS.Stocked, dbo.ITEMS.StockDate, dbo.ITEMS.Packing, dbo.ITEMS.ItemDate, dbo.ITEMS.CRate, dbo.ITEMS.wOpeningQty, dbo.ITEMS.wCurrentQty, dbo.ITEMS.wDamage, dbo.ITEMS.wBalance, dbo.ITEMS.Ctn, dbo.ITEMS.wCtn, dbo.ITEMS.NetCost, dbo.ITEMS.iDiscount, dbo.ITEMS.Percents, dbo.ITEMS.SaleQty, dbo.ITEMS.PurchaseQty, dbo.ITEMS.Less, dbo.ITEMS.GPrice, dbo.ITEMS.OpenCost, dbo.ITEMS.Closing, dbo.Department.DepartmentName, dbo.Category.CategoryName, dbo.Sections.SectionName, dbo.ITEMS.Row FROM         dbo.ITEMS INNER JOIN dbo.Department ON dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID INNER JOIN dbo.Category ON dbo.ITEMS.CategoryID = dbo.Category.CategoryID INNER JOIN dbo.Sections ON dbo.ITEMS.SectionID = dbo.Sections.SectionID GROUP BY dbo.ITEMS.BARCODE, dbo.ITEMS.UAN, dbo.ITEMS.Description, dbo.ITEMS.COST, dbo.ITEMS.Price, dbo.ITEMS.OpeningQty, dbo.ITEMS.CurrentQty, dbo.ITEMS.LongDescription, dbo.ITEMS.DepartmentID, dbo.ITEMS.CategoryID, dbo.ITEMS.SectionID, dbo.ITEMS.ReOrderQty, dbo.ITEMS.MaxQty, dbo.ITEMS.MinQty, dbo.ITEMS.ItemCode, dbo.ITEMS.Stocked, dbo.ITEMS.StockDate, dbo.ITEMS.Packing, dbo.ITEMS.ItemDate, dbo.ITEMS.CRate, dbo.ITEMS.wOpeningQty, dbo.ITEMS.wCurrentQty, dbo.ITEMS.wDamage, dbo.ITEMS.wBalance, dbo.ITEMS.Ctn, dbo.ITEMS.wCtn, dbo.ITEMS.NetCost, dbo.ITEMS.iDiscount, dbo.ITEMS.Percents, dbo.ITEMS.SaleQty, dbo.ITEMS.PurchaseQty, dbo.ITEMS.Less, dbo.ITEMS.GPrice, dbo.ITEMS.OpenCost, dbo.ITEMS.Closing, dbo.Department.DepartmentName, dbo.Category.CategoryName, dbo.Sections.SectionName, dbo.ITEMS.Row HAVING      (NOT (dbo.ITEMS.LongDescription = '-')) ORDER BY dbo.ITEMS.BARCODE, dbo.ITEMS.Description
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[TempVoucher]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[TempVoucher]
GO
CREATE TABLE [dbo].[TempVoucher] ( [VDate] [datetime] NULL , [Narration] [nvarchar] (500) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [PName] [nvarchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL , [DR] [float] NULL , [CR] [float] NULL , [R] [int] NULL , [PBal] [float] NULL , [vcode] [int] NULL ) ON [PRIMARY]
GO
if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[LessTable]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[LessTable]
GO
CREATE TABLE  LessTable (   [Barcode] [bigint] NOT NULL)
GO
ALTER TABLE Department ADD Departments nvarchar(50)
GO
drop view dotdepartment
GO
CREATE VIEW [dbo].[DotDepartment] AS SELECT     dbo.ITEMS.ItemCode, dbo.ITEMS.BARCODE, dbo.ITEMS.UAN, dbo.ITEMS.Description, dbo.ITEMS.LongDescription, dbo.ITEMS.DepartmentID, dbo.ITEMS.CategoryID, dbo.ITEMS.SectionID, dbo.ITEMS.COST, dbo.ITEMS.Price, dbo.ITEMS.OpeningQty, dbo.ITEMS.CurrentQty, dbo.ITEMS.ReOrderQty, dbo.ITEMS.MaxQty, dbo.ITEMS.MinQty, dbo.ITEMS.ItemDate, dbo.ITEMS.StockDate, dbo.ITEMS.SaleQty, dbo.ITEMS.PurchaseQty, dbo.ITEMS.Damage, dbo.ITEMS.Balance, dbo.ITEMS.Stocked, dbo.ITEMS.CRate, dbo.ITEMS.Packing, dbo.ITEMS.wOpeningQty, dbo.ITEMS.wCurrentQty, dbo.ITEMS.wDamage, dbo.ITEMS.wBalance, dbo.ITEMS.Ctn, dbo.ITEMS.wCtn, dbo.ITEMS.NetCost, dbo.ITEMS.iDiscount, dbo.ITEMS.Row, dbo.ITEMS.fCurrentQty, dbo.ITEMS.DisRange, dbo.ITEMS.Percents, dbo.ITEMS.Less, dbo.ITEMS.GPrice, dbo.ITEMS.OpenCost, dbo.ITEMS.Closing, dbo.Department.DepartmentName, dbo.Department.Status, dbo.Department.BranchID, dbo.Department.Margin , dbo.Department.types, dbo.Department.DDiscount, dbo.Department.Departments FROM         dbo.ITEMS INNER JOIN dbo.Department ON dbo.ITEMS.DepartmentID = dbo.Department.DepartmentID WHERE     (dbo.Department.DepartmentName LIKE '%.')
GO
drop view profitReport
GO
CREATE VIEW [dbo].[ProfitReport] AS SELECT     dbo.StockDetail.sDate, dbo.StockDetail.SrNo, dbo.StockDetail.BarCode, dbo.StockDetail.fQty * - 1 AS Qty, dbo.StockDetail.avgSale, dbo.StockDetail.avgPurchase, dbo.StockDetail.avgSale - dbo.StockDetail.avgPurchase AS Profit, dbo.ItemView.Description, dbo.ItemView.DepartmentId , dbo.Department.types, dbo.Department.DepartmentName FROM         dbo.StockDetail INNER JOIN   dbo.ItemView ON dbo.StockDetail.BarCode = dbo.ItemView.BARCODE INNER JOIN dbo.Department ON dbo.ItemView.DepartmentID = dbo.Department.DepartmentID WHERE     (dbo.StockDetail.Types = 7) AND (dbo.StockDetail.BarCode IN                           (SELECT     BarCode FROM         dbo.PurchaseDetail                              WHERE     (Types = 1))) AND (dbo.StockDetail.avgPurchase > 1)
GO
drop table tblArt
GO
drop table tblColor
GO
CREATE TABLE [dbo].[TblArt]( [ID] [bigint] IDENTITY(1,1) NOT NULL, [Color] [nvarchar](250) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL CONSTRAINT [DF_TblArt_Color]  DEFAULT (N'-'), [ARTNO] [nvarchar](250) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL CONSTRAINT [DF_TblArt_ARTNO]  DEFAULT (N'-'), [Qty] [bigint] NOT NULL CONSTRAINT [DF_TblArtNo_Qty]  DEFAULT ((0)) ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[tblColor]( [ID] [bigint] IDENTITY(1,1) NOT NULL, [Color] [nvarchar](250) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ) ON [PRIMARY]
GO
CREATE TABLE [dbo].[TscSetting]( [SrNO] [bigint] IDENTITY(1,1) NOT NULL, [X0] [numeric](18, 3) NULL, [Y0] [numeric](18, 3) NULL, [X1] [numeric](18, 3) NULL, [Y1] [numeric](18, 3) NULL, [X2] [numeric](18, 3) NULL, [X3] [numeric](18, 3) NULL, [ComputerName] [varchar](100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL,    [PrinterName] [varchar](100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL, [FontNames] [varchar](100) COLLATE SQL_Latin1_General_CP1_CI_AS NULL) ON [PRIMARY]
GO
drop view BillDetailProfit
GO
CREATE VIEW [dbo].[BillDetailProfit] AS SELECT     TOP (100) PERCENT dbo.BillDetail.BarCode, dbo.BillDetail.BillDate, dbo.BillDetail.Qty, dbo.BillDetail.Qty * dbo.BillDetail.Cost AS Cost, dbo.BillDetail.gTotal / dbo.BillDetail.Qty AS Price, dbo.BillDetail.gTotal AS Total, dbo.BillDetail.Profit, dbo.ItemView.Description, dbo.ItemView.DepartmentId , dbo.ItemView.DepartmentName FROM         dbo.BillDetail INNER JOIN dbo.ItemView ON dbo.BillDetail.BarCode = dbo.ItemView.BARCODE Where (dbo.BillDetail.types >= 0) ORDER BY dbo.BillDetail.BarCode, dbo.BillDetail.BillDate
GO
