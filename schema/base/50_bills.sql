-- The counters' bills as posted into the back office, the bills cleared at the
-- counters, and the counter-wise sale report's work table. Batches are
-- separated by lines holding only GO.

-- One row per posted bill. A bill is identified by CounterID, BillDate, BillNo
-- and Types (1 and 6 cash, 2 card, 3 credit on a customer card, 0 and 4
-- return, -1 deleted). Returns carry a negative Total here. Posting the same
-- bill twice is refused by the unique index.
CREATE TABLE BillMaster (
    BillNo int NOT NULL,
    BillDate smalldatetime NOT NULL,
    BillTime datetime NULL,
    UserName nvarchar(50) NULL,
    CounterID int NOT NULL,
    ShiftName varchar(50) NULL,
    Total money NULL,
    Cash money NULL,
    Less money NULL,
    Types int NOT NULL,
    UserID int NULL,
    Shiftid int NULL,
    CardNo varchar(50) NULL,
    post int NULL
)
GO
CREATE UNIQUE INDEX IX_BillMaster_Bill ON BillMaster (CounterID, BillDate, BillNo, Types)
GO
-- A month's bills by their date and type, counted without the table.
CREATE INDEX IX_BillMaster_Date ON BillMaster (BillDate, Types, BillNo)
GO

-- One row per posted bill line (quantities of returns negative). The database
-- computes the line values: Total the gross value, gTotal the net value after
-- the line's discount percent iDiscount, Profit the net value less the cost.
CREATE TABLE BillDetail (
    BillDate smalldatetime NULL,
    BillNo int NULL,
    BarCode bigint NULL,
    Qty numeric(18, 3) NULL,
    Price money NULL,
    Cost money NULL,
    ItemCode varchar(50) NULL,
    Types int NULL,
    UserID int NULL,
    shiftid int NULL,
    CounterID int NULL,
    Post int NULL,
    cPrice money NULL,
    iDiscount numeric(18, 2) NULL,
    DepartmentID int NULL,
    Total AS (round(Qty * Price, 2)),
    gTotal AS (round(Qty * Price - Qty * Price * isnull(iDiscount, 0) / 100, 2)),
    Profit AS (round(Qty * Price - Qty * Price * isnull(iDiscount, 0) / 100 - Qty * isnull(Cost, 0), 2))
)
GO
CREATE INDEX IX_BillDetail_Date ON BillDetail (BillDate, Types)
GO
CREATE INDEX IX_BillDetail_BarCode ON BillDetail (BarCode)
GO
CREATE INDEX IX_BillDetail_Bill ON BillDetail (CounterID, BillDate, BillNo, Types)
GO

-- Bills cleared at the counters, copied as they stand there (returns keep
-- the counter's sign). A bill is identified as in BillMaster; the unique
-- index refuses a second copy of one (a shop's older table may lack it, and
-- the transfer looks each bill up before it copies).
CREATE TABLE BillMasterClear (
    BillNo int NULL,
    BillDate smalldatetime NULL,
    BillTime datetime NULL,
    UserName nvarchar(50) NULL,
    CounterID int NULL,
    ShiftName varchar(50) NULL,
    Total money NULL,
    Cash money NULL,
    Less money NULL,
    Types int NULL,
    UserID int NULL,
    Shiftid int NULL,
    CardNo varchar(50) NULL,
    post int NULL
)
GO
CREATE UNIQUE INDEX IX_BillMasterClear_Bill ON BillMasterClear (CounterID, BillDate, BillNo, Types)
GO

CREATE TABLE BillDetailClear (
    BillDate smalldatetime NULL,
    BillNo int NULL,
    BarCode bigint NULL,
    Qty numeric(18, 3) NULL,
    Price money NULL,
    Cost money NULL,
    ItemCode varchar(50) NULL,
    Types int NULL,
    UserID int NULL,
    shiftid int NULL,
    CounterID int NULL,
    Post int NULL,
    cPrice money NULL,
    iDiscount numeric(18, 2) NULL,
    DepartmentID int NULL,
    Total AS (round(Qty * Price, 2)),
    gTotal AS (round(Qty * Price - Qty * Price * isnull(iDiscount, 0) / 100, 2)),
    Profit AS (round(Qty * Price - Qty * Price * isnull(iDiscount, 0) / 100 - Qty * isnull(Cost, 0), 2))
)
GO
CREATE INDEX IX_BillDetailClear_Date ON BillDetailClear (BillDate, Types)
GO
-- A second Clear Bill of a day looks each bill's lines up, as BillDetail's are.
CREATE INDEX IX_BillDetailClear_Bill ON BillDetailClear (CounterID, BillDate, BillNo, Types)
GO

-- Rows of the last counter-wise sale report: per counter and shift the cash
-- sale, card sale, credit bills and returns.
CREATE TABLE SaleTable (
    Counter int NULL,
    Shift varchar(50) NULL,
    Cash money NULL,
    Cards money NULL,
    CrBills money NULL,
    Returnss money NULL
)
GO
