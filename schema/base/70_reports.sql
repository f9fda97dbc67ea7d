-- Work tables of the sales, purchase and stock reports. Each report empties
-- its table and fills it again; a table keeps the last run's rows. Batches are
-- separated by lines holding only GO.

-- The goods-received numbers of the last purchase listing (one column, read
-- whole as an IN list).
CREATE TABLE tempgrns (
    GrnNo bigint NULL
)
GO

-- Mart and bakery difference: one row per day with the bakery department's
-- sale at the counters and the bakery's own entries of that day.
CREATE TABLE MartBackeryDiffrence (
    sDate smalldatetime NULL,
    MartSale money NULL,
    BackerySale money NULL DEFAULT (0),
    BackeryPurchase money NULL DEFAULT (0),
    BackerySaleReturn money NULL DEFAULT (0),
    OpeningMartSale money NULL DEFAULT (0)
)
GO

-- Department purchase-versus-sale analysis, one row per department. Rows are
-- inserted by position: the ten stored columns stand in this order. CashSale
-- holds the purchases, CreditSale the opening stock, CrBiills the net sale,
-- ReturnSale the closing stock (negative), TNetSale the cost of goods and
-- PerDay the margin percent. NetSale, the gross margin, is computed.
CREATE TABLE DepartmentNetPurchaseSale (
    DepartmentID int NULL,
    DepartmentName nvarchar(50) NULL,
    CashSale money NULL,
    CreditSale money NULL,
    CrBiills money NULL,
    ReturnSale money NULL,
    PerDay numeric(18, 2) NULL,
    TNetSale money NULL,
    Types int NULL,
    Discount money NULL,
    NetSale AS (CrBiills - TNetSale)
)
GO

-- The same analysis under plain names, one row per listed department.
CREATE TABLE DeptPurchaseSale (
    DepartmentID int NULL,
    DepartmentName nvarchar(50) NULL,
    Purchase money NULL,
    Opening money NULL,
    Sales money NULL,
    Closing money NULL,
    NetSale money NULL,
    Percents numeric(18, 2) NULL,
    TPurchase money NULL,
    Types int NULL,
    Discount money NULL
)
GO

-- The department sale sheet, one row per department. Rows are inserted by
-- position: the nine columns stand in this order.
CREATE TABLE DepartmentNetSale (
    DepartmentID int NULL,
    DepartmentName nvarchar(50) NULL,
    CashSale money NULL,
    CreditSale money NULL,
    CrBiills money NULL,
    ReturnSale money NULL,
    NetSale money NULL,
    TNetSale money NULL,
    Types int NULL
)
GO

-- Barcodes of the last order-item check or stock movement table with the row
-- number of their source line. Written by position: Rno, then BarCode.
CREATE TABLE BARS2 (
    Rno int NULL,
    BarCode bigint NULL
)
GO

-- The stock movement table: one row per item with its movements in a span.
CREATE TABLE stockreport (
    StockDate smalldatetime NULL,
    OpenQty numeric(18, 3) NULL,
    Department nvarchar(50) NULL,
    BarCode bigint NULL,
    Description nvarchar(250) NULL,
    PQty numeric(18, 3) NULL,
    PRQty numeric(18, 3) NULL,
    Sale numeric(18, 3) NULL,
    SReturn numeric(18, 3) NULL,
    Change numeric(18, 3) NULL,
    PCost money NULL,
    SPrice money NULL,
    Rno int NULL
)
GO
