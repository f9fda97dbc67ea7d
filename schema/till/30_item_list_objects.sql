-- The tables and views that the sending of the item list renews in every till
-- (it drops and creates them each time); a new till has them from the start,
-- so that its counter can work before the first send.

-- The back-office server and database the counter program reports to: one row.
CREATE TABLE [dbo].[Masters] (
    [ServerName] [varchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL,
    [ServerDatabase] [varchar] (100) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL
) ON [PRIMARY]
GO

-- The counter program's bill being rung up.
CREATE TABLE [dbo].[TempBill2] (
    [BarCode] [bigint] NULL,
    [Description] [nvarchar](80) COLLATE SQL_Latin1_General_CP1_CI_AS NULL,
    [Qty] [numeric](19, 3) NULL,
    [Price] [numeric](18, 2) NULL,
    [Less] [numeric](18, 2) NULL,
    [Total] AS (round(([qty] * [price]), 2) - [less]),
    [DeptID] [bigint] NULL
) ON [PRIMARY]
GO

-- The back office's departments of branch 1 that the counter sells under.
CREATE TABLE [dbo].[DepartmentList] (
    [DeptID] [bigint] NULL,
    [DepartmentName] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL,
    [Types] [int] NULL
) ON [PRIMARY]
GO

-- Bill lines with their item's description, for the counter program.
CREATE VIEW dbo.VBillDetail AS
SELECT     TOP 100 PERCENT dbo.BillDetail.BarCode, dbo.ITEMS.Description, dbo.BillDetail.Qty, dbo.BillDetail.Price,
           dbo.BillDetail.Total, dbo.ITEMS.BARCODE AS BARCODES, dbo.BillDetail.Cost, dbo.BillDetail.CPrice,
           dbo.BillDetail.BillNo, dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, dbo.BillDetail.CounterId,
           dbo.BillDetail.iDiscount, dbo.BillDetail.GTotal, dbo.ITEMS.DepartmentID
FROM       dbo.BillDetail INNER JOIN dbo.ITEMS ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE
ORDER BY   dbo.BillDetail.BarCode
GO

-- Bill lines with each line's item LongDescription (the back office's
-- description): what the day closing reads from the counter.
CREATE VIEW [dbo].[v_BillDetail] AS
SELECT     dbo.ITEMS.LongDescription, dbo.BillDetail.*
FROM       dbo.BillDetail INNER JOIN dbo.ITEMS ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE
GO
