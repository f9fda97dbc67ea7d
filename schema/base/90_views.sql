-- Views over the base tables. Each view is a batch of its own (a line holding
-- only GO separates them).

-- Present stock of each item: the sums of its ledger rows per place.
CREATE VIEW StockView AS
SELECT     BarCode, SUM(wQty) AS wQty, SUM(fQty) AS fQty, SUM(dQty) AS dQty, SUM(tQty) AS tQty
FROM       StockDetail
GROUP BY   BarCode
GO

-- The ledger's warehouse and floor movements, one row per ledger row.
CREATE VIEW wStocks AS
SELECT     BarCode, wQty, fQty, Types, sDate
FROM       StockDetail
GO

-- Each supplier's items with the last purchase (quantity, price, date) and the
-- item's present cost and sale price.
CREATE VIEW SupplierItemViews AS
SELECT     SupplierItems.SupplierId AS SupplierID, SupplierItems.SupplierName, SupplierItems.BarCode,
           ITEMS.Description, ITEMS.Packing, SupplierItems.Qty, SupplierItems.Price, ITEMS.COST AS Cost,
           ITEMS.Price AS Retail, SupplierItems.Sdate AS SDate
FROM       SupplierItems INNER JOIN
           ITEMS ON SupplierItems.BarCode = ITEMS.BARCODE
GO

-- Lines of purchase-order and floor documents with their header, supplier and
-- item, for the document print.
CREATE VIEW PoReport AS
SELECT     PoMaster.Types, PoMaster.PoNo, PoMaster.PoDate, PoMaster.SupplierID, Supplier.SupplierName,
           Supplier.Address, Supplier.Phone, Supplier.City, PoMaster.Remarks, PoMaster.Discount AS PoDiscount,
           PoMaster.GrnNo, PODetail.R, PODetail.BarCode AS Barcode, ITEMS.Description, ITEMS.Packing,
           PODetail.ItemCode, PODetail.P, PODetail.Ctn, PODetail.Unit, PODetail.Qty, PODetail.FreeQty,
           PODetail.Cost, PODetail.Discount, PODetail.Price, PODetail.OldCost,
           ROUND(PODetail.Qty * PODetail.Cost - PODetail.Qty * PODetail.Cost * PODetail.Discount / 100, 2) AS Total,
           ITEMS.DepartmentID, Department.DepartmentName
FROM       PODetail INNER JOIN
           PoMaster ON PODetail.PoNo = PoMaster.PoNo AND PODetail.Types = PoMaster.Types INNER JOIN
           Supplier ON PoMaster.SupplierID = Supplier.SupplierID LEFT OUTER JOIN
           ITEMS ON PODetail.BarCode = ITEMS.BARCODE LEFT OUTER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GO

-- Lines of stock documents with their header, supplier, item and department.
-- GTotal is the line total after the line discount; NetCost the net cost of
-- one unit received, free units included (0 for a line without quantity).
CREATE VIEW PurchaseReport AS
SELECT     PurchaseDetail.GrnNo, PurchaseDetail.types AS Types, Purchase.GrnDate, Purchase.G, Purchase.PoNO AS PoNo,
           Purchase.Fileno, Purchase.BillNo, Purchase.SupplierId AS SupplierID, Supplier.SupplierName,
           Purchase.UserName, PurchaseDetail.R, ITEMS.[Row], PurchaseDetail.BarCode, ITEMS.Description,
           ITEMS.Packing, PurchaseDetail.ItemCode, PurchaseDetail.P, PurchaseDetail.Qty, PurchaseDetail.FreeQty,
           PurchaseDetail.AcceptQty, PurchaseDetail.RejectQty, PurchaseDetail.Cost, PurchaseDetail.Price,
           PurchaseDetail.Discount, PurchaseDetail.Total, PurchaseDetail.Total - PurchaseDetail.Discount AS GTotal,
           PurchaseDetail.DNetTotal AS dNetTotal,
           isnull(PurchaseDetail.DNetTotal / NULLIF(PurchaseDetail.AcceptQty + PurchaseDetail.FreeQty, 0), 0) AS NetCost,
           PurchaseDetail.Expirey, ITEMS.DepartmentID AS Departmentid, Department.DepartmentName
FROM       PurchaseDetail INNER JOIN
           Purchase ON PurchaseDetail.GrnNo = Purchase.GrnNo AND PurchaseDetail.types = Purchase.Types LEFT OUTER JOIN
           Supplier ON Purchase.SupplierId = Supplier.SupplierID LEFT OUTER JOIN
           ITEMS ON PurchaseDetail.BarCode = ITEMS.BARCODE LEFT OUTER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GO

-- Lines of stock documents with header, supplier, item and department data for
-- the purchase reports. Grnno and g both carry the document number (g matches
-- the g of the goods-received header view); Grn is the book number.
CREATE VIEW PurchaseDetailView AS
SELECT     PurchaseDetail.BarCode, ITEMS.Description, ITEMS.Packing, PurchaseDetail.ItemCode, PurchaseDetail.Qty,
           PurchaseDetail.AcceptQty, PurchaseDetail.FreeQty, PurchaseDetail.R, PurchaseDetail.Cost,
           PurchaseDetail.Price, PurchaseDetail.Discount, PurchaseDetail.Total AS total,
           PurchaseDetail.DNetTotal AS dNetTotal, Department.DepartmentName, ITEMS.DepartmentID AS departmentid,
           PurchaseDetail.GrnNo AS Grnno, Purchase.GrnNo AS g, Purchase.G AS Grn, Purchase.GrnDate, Purchase.PoNO AS PoNo,
           Purchase.PoDate, Purchase.EntryDate, Purchase.BillNo, Purchase.Fileno, Supplier.SupplierName,
           Purchase.SupplierId AS Supplierid, Purchase.UserName, PurchaseDetail.types AS Types
FROM       PurchaseDetail INNER JOIN
           Purchase ON PurchaseDetail.GrnNo = Purchase.GrnNo AND PurchaseDetail.types = Purchase.Types LEFT OUTER JOIN
           Supplier ON Purchase.SupplierId = Supplier.SupplierID LEFT OUTER JOIN
           ITEMS ON PurchaseDetail.BarCode = ITEMS.BARCODE LEFT OUTER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GO

-- For each live stock document, its header's net total less the sum of its
-- lines' net costs: near 0 when header and lines agree.
CREATE VIEW PDiffTotal AS
SELECT     Purchase.GrnNo AS Grnno, Purchase.Types, Purchase.NetTotal - SUM(PurchaseDetail.DNetTotal) AS DiffTotal
FROM       Purchase INNER JOIN
           PurchaseDetail ON PurchaseDetail.GrnNo = Purchase.GrnNo AND PurchaseDetail.types = Purchase.Types
WHERE      Purchase.Types IN (1, 4, 5, 7)
GROUP BY   Purchase.GrnNo, Purchase.Types, Purchase.NetTotal
GO

-- The reconciliation's balance per book number: notes (positive) and accounts
-- entries (negative) summed; near 0 when they agree.
CREATE VIEW MixInEqual AS
SELECT     BookNo, SUM(Total) AS Total
FROM       MixInvoice
GROUP BY   BookNo
GO

-- Posted bill lines with their bill header, item and department. BILLNo comes
-- from the header and is null for a line whose header is missing. Discount is
-- the line's gross less net value.
CREATE VIEW BillReport AS
SELECT     BillMaster.BillNo AS BILLNo, BillDetail.BillDate, BillMaster.BillTime, BillDetail.CounterID,
           BillMaster.UserID, BillMaster.UserName, BillDetail.shiftid AS ShiftID, BillMaster.ShiftName,
           ITEMS.DepartmentID AS Departmentid, Department.DepartmentName, BillDetail.BarCode, ITEMS.Description,
           ITEMS.[Row], BillDetail.ItemCode, BillDetail.Qty, BillDetail.Price, BillDetail.Cost, BillDetail.iDiscount,
           BillDetail.Total, BillDetail.gTotal, BillDetail.Total - BillDetail.gTotal AS Discount, BillDetail.Profit,
           BillDetail.Types, BillMaster.Total AS BillTotal, BillMaster.Less AS BillLess, BillMaster.CardNo
FROM       BillDetail LEFT OUTER JOIN
           BillMaster ON BillDetail.CounterID = BillMaster.CounterID AND BillDetail.BillDate = BillMaster.BillDate
                     AND BillDetail.BillNo = BillMaster.BillNo AND BillDetail.Types = BillMaster.Types LEFT OUTER JOIN
           ITEMS ON BillDetail.BarCode = ITEMS.BARCODE LEFT OUTER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GO

-- The same over the bills cleared at the counters.
CREATE VIEW BillReportClear AS
SELECT     BillMasterClear.BillNo AS BILLNo, BillDetailClear.BillDate, BillMasterClear.BillTime, BillDetailClear.CounterID,
           BillMasterClear.UserID, BillMasterClear.UserName, BillDetailClear.shiftid AS ShiftID, BillMasterClear.ShiftName,
           ITEMS.DepartmentID AS Departmentid, Department.DepartmentName, BillDetailClear.BarCode, ITEMS.Description,
           ITEMS.[Row], BillDetailClear.ItemCode, BillDetailClear.Qty, BillDetailClear.Price, BillDetailClear.Cost,
           BillDetailClear.iDiscount, BillDetailClear.Total, BillDetailClear.gTotal,
           BillDetailClear.Total - BillDetailClear.gTotal AS Discount, BillDetailClear.Profit, BillDetailClear.Types,
           BillMasterClear.Total AS BillTotal, BillMasterClear.Less AS BillLess, BillMasterClear.CardNo
FROM       BillDetailClear LEFT OUTER JOIN
           BillMasterClear ON BillDetailClear.CounterID = BillMasterClear.CounterID
                          AND BillDetailClear.BillDate = BillMasterClear.BillDate
                          AND BillDetailClear.BillNo = BillMasterClear.BillNo
                          AND BillDetailClear.Types = BillMasterClear.Types LEFT OUTER JOIN
           ITEMS ON BillDetailClear.BarCode = ITEMS.BARCODE LEFT OUTER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GO

-- Every item with the columns of the item table under their own names; the
-- source of the item list sent to the counters.
CREATE VIEW itemv AS
SELECT     BARCODE, PurchaseQty, SaleQty, Less, Percents, DisRange, [Row], iDiscount, wOpeningQty, wCurrentQty,
           wDamage, wBalance, wCtn, Ctn, NetCost, Packing, CRate, ItemCode, UAN, Description, LongDescription,
           DepartmentID, CategoryID, SectionID, COST, Price, OpeningQty, CurrentQty, ReOrderQty, MaxQty, MinQty,
           ItemDate, StockDate, Stocked, OpenCost, Damage, Balance, fCurrentQty, GPrice
FROM       ITEMS
GO

-- Posted bill totals per counter, shift, day and bill type; cash bills of
-- types 1 and 6 are summed together under type 1.
CREATE VIEW MSaleReport AS
SELECT     CounterID AS CounterId, Shiftid AS ShiftID, BillDate AS Billdate, 1 AS types, SUM(Total) AS Total
FROM       BillMaster
WHERE      Types IN (1, 6)
GROUP BY   CounterID, Shiftid, BillDate
UNION ALL
SELECT     CounterID, Shiftid, BillDate, Types, SUM(Total)
FROM       BillMaster
WHERE      Types >= 0 AND Types NOT IN (1, 6)
GROUP BY   CounterID, Shiftid, BillDate, Types
GO

-- Closing stock value per department from the last closing: each item's
-- remaining quantity (received less sold) at its average cost.
CREATE VIEW StockProfitView AS
SELECT     ITEMS.DepartmentID AS Departmentid, Department.DepartmentName,
           ROUND(SUM((isnull(ClosingStock.PQty, 0) + isnull(ClosingStock.SQty, 0)) * isnull(ClosingStock.Cost, 0)), 2) AS ClosingStock
FROM       ClosingStock INNER JOIN
           ITEMS ON ClosingStock.Barcode = ITEMS.BARCODE INNER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GROUP BY   ITEMS.DepartmentID, Department.DepartmentName
GO

-- Posted bill lines with the item's department, for the item sale summaries.
CREATE VIEW BillSumQty AS
SELECT     Department.DepartmentName, ITEMS.DepartmentID AS Departmentid, BillDetail.BarCode, ITEMS.Description,
           BillDetail.Qty, BillDetail.Price, BillDetail.Profit, BillDetail.gTotal, BillDetail.BillDate,
           BillDetail.Types, BillDetail.CounterID
FROM       BillDetail INNER JOIN
           ITEMS ON BillDetail.BarCode = ITEMS.BARCODE INNER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GO

-- Stock-document lines with the item's department, for the purchase and
-- purchase-return summaries: Qty is the quantity received (free units
-- included), Total its net cost, BillDate the document's date.
CREATE VIEW TransDetail AS
SELECT     Department.DepartmentName, ITEMS.DepartmentID AS Departmentid, PurchaseDetail.BarCode, ITEMS.Description,
           PurchaseDetail.AcceptQty + PurchaseDetail.FreeQty AS Qty, PurchaseDetail.DNetTotal AS Total,
           Purchase.GrnDate AS BillDate, PurchaseDetail.types AS Types, ITEMS.Stocked, PurchaseDetail.GrnNo
FROM       PurchaseDetail INNER JOIN
           Purchase ON PurchaseDetail.GrnNo = Purchase.GrnNo AND PurchaseDetail.types = Purchase.Types INNER JOIN
           ITEMS ON PurchaseDetail.BarCode = ITEMS.BARCODE INNER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
GO

-- Sales (net gTotal, gross Total) per day, bill type and department, over the
-- bills of sales and returns.
CREATE VIEW DepartmentView2 AS
SELECT     BillDetail.BillDate, BillDetail.Types, ITEMS.DepartmentID, Department.DepartmentName,
           SUM(BillDetail.gTotal) AS gTotal, SUM(BillDetail.Total) AS Total
FROM       BillDetail INNER JOIN
           ITEMS ON BillDetail.BarCode = ITEMS.BARCODE INNER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID
WHERE      BillDetail.Types IN (0, 1, 2, 3, 4, 6)
GROUP BY   BillDetail.BillDate, BillDetail.Types, ITEMS.DepartmentID, Department.DepartmentName
GO

-- The bakery department's (13) goods received per day, as entries of kind 2
-- (bakery purchase). The bakery's own sale, sale-return and opening entries
-- (kinds 6, 10 and 11) are not kept in this database.
CREATE VIEW BackeryPurchase AS
SELECT     Purchase.GrnDate, SUM(PurchaseDetail.DNetTotal) AS NetTotal, 2 AS Types
FROM       PurchaseDetail INNER JOIN
           Purchase ON PurchaseDetail.GrnNo = Purchase.GrnNo AND PurchaseDetail.types = Purchase.Types INNER JOIN
           ITEMS ON PurchaseDetail.BarCode = ITEMS.BARCODE
WHERE      PurchaseDetail.types = 1 AND ITEMS.DepartmentID = 13
GROUP BY   Purchase.GrnDate
GO

-- Stock documents broken down by department: per document and department the
-- header's fields and the net cost of that department's lines.
CREATE VIEW DepartmentPurChase AS
SELECT     Purchase.Types, ITEMS.DepartmentID, Department.DepartmentName, Purchase.SupplierId AS SupplierID,
           Supplier.SupplierName, Purchase.GrnNo, Purchase.G AS Grn, Purchase.GrnDate, Purchase.PoNO AS PoNo,
           Purchase.PoDate, Purchase.EntryDate, Purchase.BillNo, Purchase.Fileno AS FileNo, Purchase.UserName,
           SUM(PurchaseDetail.DNetTotal) AS NetTotal
FROM       Purchase INNER JOIN
           PurchaseDetail ON PurchaseDetail.GrnNo = Purchase.GrnNo AND PurchaseDetail.types = Purchase.Types INNER JOIN
           ITEMS ON PurchaseDetail.BarCode = ITEMS.BARCODE INNER JOIN
           Department ON ITEMS.DepartmentID = Department.DepartmentID LEFT OUTER JOIN
           Supplier ON Purchase.SupplierId = Supplier.SupplierID
GROUP BY   Purchase.Types, ITEMS.DepartmentID, Department.DepartmentName, Purchase.SupplierId, Supplier.SupplierName,
           Purchase.GrnNo, Purchase.G, Purchase.GrnDate, Purchase.PoNO, Purchase.PoDate, Purchase.EntryDate,
           Purchase.BillNo, Purchase.Fileno, Purchase.UserName
GO

-- Each supplier's items with the item's shelf row as the row number.
CREATE VIEW SupplierStock AS
SELECT     ITEMS.[Row] AS R, SupplierItems.BarCode AS barcode, SupplierItems.SupplierName, SupplierItems.SupplierId
FROM       SupplierItems INNER JOIN
           ITEMS ON SupplierItems.BarCode = ITEMS.BARCODE
GO
