-- The accounts program's year database as the back office reads it, on top of
-- the year database's user table (year/): the voucher entries and the view of
-- those that refer to goods received. The accounts program keeps them; the
-- back office only reads VoucherGrns (the reconciliation of goods-received
-- notes with the accounts).
-- Batches are separated by lines holding only GO.

-- One row per voucher entry. VTypes 1 is a supplier's bill entered against a
-- goods-received note: the credit Cr is the bill's amount, Grn the book number
-- as the accountant typed it (may be blank or not a number) and Cheque the
-- bill or cheque number written on the voucher.
CREATE TABLE Vouchers (
    Srno int IDENTITY(1, 1) NOT NULL,
    GrnDate smalldatetime NULL,
    VTypes int NULL,
    SupplierName nvarchar(250) NULL,
    Grn varchar(50) NULL,
    Cheque varchar(50) NULL,
    Narration nvarchar(250) NULL,
    Dr numeric(18, 2) NULL,
    Cr numeric(18, 2) NULL
)
GO

-- The voucher entries as the goods-received reconciliation reads them (it
-- takes the credits of kind 1).
CREATE VIEW VoucherGrns AS
SELECT     Srno, GrnDate, SupplierName, Grn, Cheque, VTypes, Dr, Cr, Narration
FROM       Vouchers
GO
