-- Stock documents (goods received, opening, closing, short/excess), the
-- supplier item list, the stock ledger and the closing-stock tables. Batches
-- are separated by lines holding only GO.

-- One header per saved version of a stock document, identified by GrnNo and
-- Types (1 goods received, 4 opening, 5 closing, 7 short/excess, 11 version
-- being replaced during a save, 12 version set aside by Edit, 13 deleted).
-- SrNo numbers the saved versions in the order they were inserted.
CREATE TABLE Purchase (
    SrNo bigint IDENTITY(1, 1) NOT NULL,
    Fileno nvarchar(50) NULL,
    NetProfit money NULL,
    EntryDate smalldatetime NULL,
    G int NULL,
    PLess numeric(18, 2) NULL,
    Less money NULL,
    BillNo nvarchar(50) NULL,
    Post int NULL,
    GrnNo bigint NULL,
    GrnDate smalldatetime NULL,
    PoNO bigint NULL,
    PoDate smalldatetime NULL,
    SupplierId bigint NULL,
    Delivery nvarchar(50) NULL,
    DeliveryMode nvarchar(50) NULL,
    BranchName nvarchar(50) NULL,
    Status nvarchar(50) NULL,
    TermName nvarchar(50) NULL,
    PayMode nvarchar(50) NULL,
    Discount money NULL,
    PayDays int NULL,
    Gst numeric(18, 2) NULL,
    Remarks nvarchar(250) NULL,
    Types int NULL,
    UserName nvarchar(50) NULL,
    Total money NULL,
    Pdisc numeric(18, 2) NULL,
    GTotal money NULL,
    NetTotal money NULL
)
GO
CREATE INDEX IX_Purchase_Document ON Purchase (GrnNo, Types)
GO
-- A period's documents by their date.
CREATE INDEX IX_Purchase_Date ON Purchase (GrnDate, Types)
GO

-- One row per saved line of a stock document. TotalDiscount is the line total
-- after its own and the document's discount, dTotalGst adds the sales tax,
-- DNetTotal (the line's net cost) takes off the further deduction.
CREATE TABLE PurchaseDetail (
    Post int NULL,
    P nvarchar(50) NULL,
    Price money NULL,
    TotalDiscount money NULL,
    dTotalGst money NULL,
    DNetTotal money NULL,
    dPdisc numeric(18, 2) NULL,
    dGst numeric(18, 2) NULL,
    DPLess numeric(18, 2) NULL,
    R int NULL,
    GrnNo bigint NULL,
    BarCode bigint NULL,
    Qty numeric(18, 3) NULL,
    FreeQty numeric(18, 3) NULL,
    AcceptQty numeric(18, 3) NULL,
    RejectQty numeric(18, 3) NULL,
    Cost money NULL,
    Total money NULL,
    Discount money NULL,
    ItemCode nvarchar(50) NULL,
    Expirey smalldatetime NULL,
    types int NULL
)
GO
CREATE INDEX IX_PurchaseDetail_Document ON PurchaseDetail (GrnNo, types)
GO
CREATE INDEX IX_PurchaseDetail_BarCode ON PurchaseDetail (BarCode)
GO

-- The last purchase of an item from a supplier: one row per supplier and item.
CREATE TABLE SupplierItems (
    SupplierId bigint NULL,
    SupplierName nvarchar(250) NULL,
    BarCode bigint NULL,
    Description nvarchar(250) NULL,
    Qty numeric(18, 3) NULL,
    Price money NULL,
    Sdate smalldatetime NULL
)
GO
CREATE INDEX IX_SupplierItems_BarCode ON SupplierItems (BarCode, SupplierId)
GO

-- The stock ledger: signed changes of an item's stock in the warehouse (wQty),
-- on the sales floor (fQty), in damaged stock (dQty) and lost to theft (tQty).
-- Types 1 goods received, 5 sale to floor, 6 damage on floor, 7 sale. SrNo is
-- the posted document's number (0 for sales).
CREATE TABLE StockDetail (
    sDate smalldatetime NOT NULL,
    SrNo bigint NULL,
    BarCode bigint NOT NULL,
    wQty numeric(18, 3) NULL,
    fQty numeric(18, 3) NULL,
    dQty numeric(18, 3) NULL,
    tQty numeric(18, 3) NULL,
    Post int NOT NULL,
    Types int NOT NULL
)
GO
CREATE INDEX IX_StockDetail_BarCode ON StockDetail (BarCode, Types)
GO
CREATE INDEX IX_StockDetail_Posting ON StockDetail (Types, SrNo)
GO
CREATE INDEX IX_StockDetail_Date ON StockDetail (sDate, Types)
GO
-- A period of one type (a month's sales, a day's sale rows replaced): the
-- type then the range. Without it SQLite, which keeps no statistics here,
-- takes Types = 7 on IX_StockDetail_Posting for selective and walks every
-- sale row of the shop's history.
CREATE INDEX IX_StockDetail_TypeDate ON StockDetail (Types, sDate)
GO

-- Work table of the reconciliation of goods received with the accounts: notes
-- with their net total (positive) and accounts entries (negative) under their
-- book number; ACIT marks the source.
CREATE TABLE MixInvoice (
    GrnDate smalldatetime NULL,
    SupplierName nvarchar(250) NULL,
    BookNo int NULL,
    Total numeric(18, 0) NULL,
    ACIT varchar(50) NULL
)
GO

-- Work table of the last closing: per item the quantities and values received
-- (PQty, TotalPurchase, average Cost) and sold (SQty, TotalSales, average
-- Sales; negative) up to the closing date.
CREATE TABLE ClosingStock (
    Barcode bigint NULL,
    PQty numeric(18, 3) NULL,
    Cost money NULL,
    TotalPurchase money NULL,
    SQty numeric(18, 3) NULL,
    Sales money NULL,
    TotalSales money NULL
)
GO

-- Closing stock value per department and month ('MMYYYY').
CREATE TABLE ClosingTable (
    MonthClosing varchar(6) NULL,
    Departmentid int NULL,
    DepartmentName nvarchar(50) NULL,
    Amount money NULL
)
GO

-- Stock documents taken back by Edit and not saved again, one row per
-- document (GrnNo, Types: the type it had). Holder names the running program
-- whose window took it back ("host:pid:start"); empty once that window no
-- longer runs, when any window may take the document up again.
CREATE TABLE NoteHolds (
    GrnNo bigint NOT NULL,
    Types int NOT NULL,
    Holder nvarchar(200) NULL
)
GO
