-- Purchase-order and floor documents: one header per document version in
-- PoMaster and its lines in PODetail, told apart by Types (1 purchase order,
-- 3 previous version during a save, 5 sale to floor, 6 damage on floor).
-- Batches are separated by lines holding only GO.

-- GrnNo of a purchase order: 0 no goods received against it yet, 1 received;
-- of a floor document: the book number.
CREATE TABLE PoMaster (
    PoNo bigint NOT NULL,
    Types int NOT NULL,
    PoDate smalldatetime NULL,
    SupplierID bigint NULL,
    Remarks nvarchar(250) NULL,
    TermName nvarchar(50) NULL,
    Discount numeric(18, 2) NULL,
    PayMode nvarchar(50) NULL,
    PayDays int NULL,
    Status nvarchar(50) NULL,
    BranchName nvarchar(50) NULL,
    GrnNo bigint NULL
)
GO
CREATE INDEX IX_PoMaster_Document ON PoMaster (PoNo, Types)
GO

-- Document lines, ordered by R. Qty is in units (packing x cartons + units);
-- Discount is a percent of Qty x Cost; P is the pack text "(12x3+4)+1".
CREATE TABLE PODetail (
    PoNo bigint NOT NULL,
    Types int NOT NULL,
    R int NULL,
    BarCode bigint NULL,
    Qty numeric(18, 3) NULL,
    FreeQty numeric(18, 3) NULL,
    Cost money NULL,
    Discount numeric(18, 2) NULL,
    Price money NULL,
    OldCost money NULL,
    ItemCode nvarchar(50) NULL,
    P nvarchar(50) NULL,
    Ctn numeric(18, 3) NULL,
    Unit numeric(18, 3) NULL,
    Bar numeric(18, 3) NULL
)
GO
CREATE INDEX IX_PODetail_Document ON PODetail (PoNo, Types)
GO
CREATE INDEX IX_PODetail_BarCode ON PODetail (BarCode)
GO
