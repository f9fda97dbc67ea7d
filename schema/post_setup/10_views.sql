-- Views that rest on tables and columns the set-up scripts create or add
-- (the vouchers and voucher accounts, the line columns of the goods-received
-- notes, the item view). They are created after the set-up scripts have run.
-- Each view is a batch of its own (a line holding only GO separates them).

-- Goods-received lines as posted to stock: per note, date, item and type the
-- warehouse part, the quantity received (free units included) and the average
-- net unit cost. Groups without quantity are left out, as the posting leaves
-- them out; goods received free only are stock too and come with cost 0.
CREATE VIEW GrnStock AS
SELECT     GrnNo, GrnDate AS sDate, BarCode, SUM(isnull(wQty, 0)) AS wQty,
           SUM(isnull(FreeQty, 0) + isnull(AcceptQty, 0)) AS fQty,
           SUM(isnull(DNetTotal, 0)) / NULLIF(SUM(isnull(FreeQty, 0) + isnull(AcceptQty, 0)), 0) AS avgPurchase,
           types
FROM       PurchaseDetail
GROUP BY   GrnDate, GrnNo, BarCode, types
HAVING     (SUM(isnull(FreeQty, 0) + isnull(AcceptQty, 0)) <> 0)
GO

-- Debit side of the live vouchers (BILLNO -1 marks a void voucher): the
-- debited account with its area, name, the amount and the voucher date.
CREATE VIEW DrView AS
SELECT     Parties.Area, Vouchers.DR AS DrCode, Parties.PNAME AS Account, Vouchers.Amount AS Dr, Vouchers.VDate AS vdates
FROM       Vouchers INNER JOIN
           Parties ON Vouchers.DR = Parties.PCode
WHERE      isnull(Vouchers.BILLNO, 0) <> -1
GO

-- Credit side of the live vouchers.
CREATE VIEW CrView AS
SELECT     Parties.Area, Vouchers.CR AS CrCode, Parties.PNAME AS Account, Vouchers.Amount AS Cr, Vouchers.VDate AS vdates
FROM       Vouchers INNER JOIN
           Parties ON Vouchers.CR = Parties.PCode
WHERE      isnull(Vouchers.BILLNO, 0) <> -1
GO

-- Items marked deleted, in the shape of the item view.
CREATE VIEW DeletedItems AS
SELECT     ITEMS.BARCODE, ITEMS.UAN, ITEMS.Description, ITEMS.COST, ITEMS.Price, ITEMS.CurrentQty, ITEMS.OpeningQty,
           ITEMS.LongDescription, ITEMS.DepartmentID, ITEMS.CategoryID, ITEMS.SectionID, ITEMS.ReOrderQty,
           ITEMS.MaxQty, ITEMS.MinQty, ITEMS.ItemCode, ITEMS.Stocked, ITEMS.StockDate, ITEMS.Packing, ITEMS.ItemDate,
           ITEMS.CRate, ITEMS.wOpeningQty, ITEMS.wCurrentQty, ITEMS.wDamage, ITEMS.wBalance, ITEMS.Ctn, ITEMS.wCtn,
           ITEMS.NetCost, ITEMS.iDiscount, ITEMS.Percents, ITEMS.SaleQty, ITEMS.PurchaseQty, ITEMS.Less, ITEMS.GPrice,
           ITEMS.OpenCost, ITEMS.Closing, Department.DepartmentName, Category.CategoryName, Sections.SectionName,
           ITEMS.[Row]
FROM       ITEMS LEFT OUTER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID LEFT OUTER JOIN
           Category ON ITEMS.DepartmentID = Category.DepartmentID AND ITEMS.CategoryID = Category.CategoryID LEFT OUTER JOIN
           Sections ON ITEMS.DepartmentID = Sections.DepartmentID AND ITEMS.CategoryID = Sections.CategoryID
                   AND ITEMS.SectionID = Sections.SectionID
WHERE      ITEMS.LongDescription = '-'
GO

-- The live items that some supplier has delivered, in the shape of the item
-- view, for the stock lists by supplier.
CREATE VIEW SupplierWiseStock AS
SELECT     BARCODE, UAN, Description, COST, Price, CurrentQty, OpeningQty, LongDescription, DepartmentID, CategoryID,
           SectionID, ReOrderQty, MaxQty, MinQty, ItemCode, Stocked, StockDate, Packing, ItemDate, CRate, wOpeningQty,
           wCurrentQty, wDamage, wBalance, Ctn, wCtn, NetCost, iDiscount, Percents, SaleQty, PurchaseQty, Less, GPrice,
           OpenCost, Closing, DepartmentName, CategoryName, SectionName, [Row]
FROM       ItemView
WHERE      BARCODE IN (SELECT BarCode FROM SupplierItems)
GO
