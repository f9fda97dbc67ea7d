-- A counter's till database as the back office uses it. The counter's
-- point-of-sale program writes the bills; the back office sends the items,
-- users and credit customers and reads the bills. Batches are separated by
-- lines holding only GO.

-- The counter's copy of the item list: Price is the back office's GPrice,
-- DisRange its Less, LongDescription its Description.
CREATE TABLE Items (
    ItemCode nvarchar(50) NULL,
    BARCODE bigint NOT NULL,
    UAN nvarchar(50) NULL,
    Description nvarchar(250) NULL,
    Price money NULL,
    Cost money NULL,
    CRate int NULL,
    iDiscount numeric(18, 2) NULL,
    Departmentid int NULL,
    DisRange numeric(18, 2) NULL,
    LongDescription nvarchar(500) NULL
)
GO
CREATE INDEX IX_Items_BarCode ON Items (BARCODE)
GO

-- Items entered at the counter that the back office does not yet know.
CREATE TABLE NewItems (
    BarCode bigint NULL,
    Description nvarchar(250) NULL,
    Price money NULL,
    Cost money NULL,
    ItemDate smalldatetime NULL
)
GO

-- The credit customers the counter may bill, sent from the back office
-- (four values by position).
CREATE TABLE Department (
    DepartmentID int NULL,
    DepartmentName nvarchar(50) NULL,
    Margin numeric(18, 2) NULL,
    Types int NULL
)
GO

-- The users who may sell at the counter, sent from the back office.
CREATE TABLE UserMaster (
    UserId int NULL,
    UserName nvarchar(50) NULL,
    UserPassword nvarchar(50) NULL,
    POS int NULL,
    Floats int NULL,
    Sale int NULL,
    Admin int NULL,
    Inventory int NULL
)
GO

-- The counter's bills. post 0 not yet posted to the back office, 1 posted.
CREATE TABLE BillMaster (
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
CREATE INDEX IX_BillMaster_Date ON BillMaster (BillDate, post)
GO

-- The counter's bill lines; the line values are computed as in the back
-- office (Total gross, gTotal net of the discount percent, Profit).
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
CREATE INDEX IX_BillDetail_Bill ON BillDetail (BillDate, BillNo, Types)
GO

-- Bills cleared at the counter.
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
-- Clear Bill marks each cleared bill, and counts its lines, by its date,
-- number and type; a till keeps its cleared bills of every earlier day.
CREATE INDEX IX_BillMasterClear_Bill ON BillMasterClear (BillDate, BillNo, Types)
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
CREATE INDEX IX_BillDetailClear_Bill ON BillDetailClear (BillDate, BillNo, Types)
GO

-- The shift state the counter program reads: which shift of which day is open.
CREATE TABLE Shifting (
    Shiftid int NULL,
    ShiftOpen int NULL,
    ShiftClose int NULL,
    ShiftDate smalldatetime NULL,
    CounterID int NULL
)
GO

-- The cash checks the counter program records per shift: the cash counted
-- against the sale the counter recorded.
CREATE TABLE SaleCheckTable (
    SaleDate smalldatetime NULL,
    CheckTime smalldatetime NULL,
    Shift varchar(50) NULL,
    Cashier nvarchar(50) NULL,
    CounterID int NULL,
    LastBillno int NULL,
    ComputerSale numeric(18, 0) NULL,
    NetSale numeric(18, 0) NULL,
    Difference AS (round(NetSale - ComputerSale, 0))
)
GO
