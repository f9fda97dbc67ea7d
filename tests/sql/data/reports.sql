-- Fixed statements of the sale, purchase, margin and stock reports, with the
-- filter fragments the report windows join to them. One statement per block; a
-- line holding only GO ends a block. A comment ending in [key] names a block
-- whose rows the corpus test checks.
-- FrmDailyReport.New: the users
Select UserID,UserName from UserMaster
GO
-- FrmDailyReport.New: the departments
Select distinct DepartmentID,DepartmentName from Department Order by DepartmentName
GO
-- FrmDailyReport.New: the items
Select  BarCode,Description from Items Order by Description
GO
-- FillItemsByDepartment: the items of a department
Select  BarCode,Description from Items where Departmentid=1 Order by Description
GO
-- BillListing: cleared bills with every filter [cleared-bill-listing]
 Select * from BillReportClear WHERE BILLNo IS NOT NULL   and (Billdate between '07/01/2011' and '07/31/2011') and CounterID=3 and UserID=2 and ShiftID=1 and DepartmentName='dairy' and BillNo Between 1 and 20 Order by Departmentid,BillDate,Billtime,BillNo,UserName 
GO
-- BillListing: posted bills, value range, time range, credit bill sale glued to the bill range [bill-listing-glued]
 Select * from BillReport WHERE BILLNo IS NOT NULL   and Total between 0 and 100000 and (Billdate between '07/01/2011' and '07/31/2011') and CounterID=3 and BillNo Between 1 and 5and Types= 3  Order by Departmentid,BillDate,Billtime,BillNo,UserName 
GO
-- BillListing: posted cash sale of a day by time of day [bill-listing-time]
 Select * from BillReport WHERE BILLNo IS NOT NULL     and Types= 1  and (Billdate between '07/04/2011' and '07/04/2011') and (BillTime Between '07/04/2011 10:00:00' and '07/04/2011 11:00:00')  Order by Departmentid,BillDate,Billtime,BillNo,UserName 
GO
-- BillListing: every kind of bill, ordered by time
Select * from BillReport WHERE BILLNo IS NOT NULL   and (Billdate between '07/01/2011' and '07/31/2011') and Types in (1,2,3,0,4)  Order by BillTime,Counterid,BillDate,BillNo,UserName 
GO
-- BillListing: sale returns of an item
Select * from BillReport WHERE BILLNo IS NOT NULL   and (Billdate between '07/01/2011' and '07/31/2011') and BarCode in (1001,1002) and Types in (0,4)  Order by Departmentid,BillDate,Billtime,BillNo,UserName 
GO
-- frmDailyReport.btnDelete: a bill marked deleted
update billmaster set types=-1,Billno= -2  where billno=2 and BillDate='07/05/2011'  and Types= 2  and Counterid=3
GO
-- frmDailyReport.btnDelete: the deleted bill's lines marked
update billDetail set types=-1,Billno= -2  where billno=2 and BillDate='07/05/2011'  and Types= 2  and Counterid=3
GO
-- SaleSummary: quantity and value per item sold [sale-summary]
SELECT DepartmentName,BarCode, Description, SUM(Qty) AS TotalQty, SUM(Price * Qty) AS TotalPrice FROM BillSumQty where  1=1  and DepartmentName='Grocery' and (Billdate between '07/01/2011' and '07/31/2011')   and Types in (1,2,3,0,4)   GROUP BY DepartmentName, BarCode, Description HAVING      (SUM(Qty) > 0)  ORDER BY DepartmentName, Description
GO
-- ProfitSummary: quantity and profit per item sold
SELECT DepartmentName,BarCode, Description, SUM(Qty) AS TotalQty, SUM(Profit) AS TotalPrice FROM BillSumQty where  1=1  and (Billdate between '07/01/2011' and '07/31/2011')  and Types=1   GROUP BY DepartmentName, BarCode, Description HAVING      (SUM(Qty) > 0)  ORDER BY DepartmentName, Description
GO
-- PurchaseSummary: quantity and value per item received, a table alias named like nothing else
 SELECT DepartmentName,BarCode,Description, SUM(Qty) AS TotalQty,Sum(Total) as TotalPrice FROM TransDetail SummrySales WHERE 1 = 1  and (Billdate between '07/01/2011' and '07/31/2011') and Types=1 and Stocked=1 GROUP BY DepartmentName, BarCode, Description ORDER BY DepartmentName, Description
GO
-- FrmPurchaseReport.New: the suppliers
 Select  DISTINCT SupplierId,SupplierName from Supplier  Order by SupplierName 
GO
-- FrmPurchaseReport.txtSupplier: suppliers whose name holds the typed text
 Select  DISTINCT SupplierId,SupplierName from Supplier WHERE SupplierName like '%ALPHA%' Order by SupplierName 
GO
-- FrmPurchaseReport.New: the items
Select BarCode,Description From Items Order by Description
GO
-- PurchaseList: empty the note list
delete from tempgrns
GO
-- PurchaseList: notes of the range with the departments chosen, invoice dates [purchase-notes]
Select distinct g,grndate from  PurchaseDetailView where Types=1   and ( PoDate between  '07/01/2011' and  '07/31/2011' )and grndate<='07/06/2011' and SupplierName='Alpha Traders' and departmentid in (1,2) order by Grndate 
GO
-- PurchaseList: a note number into the note list, positional
insert into tempgrns values(12)
GO
-- PurchaseList: return notes of the range
Select g from  PurchaseDetailView where Types=0   and ( GrnDate between  '07/01/2011' and  '07/31/2011' )
GO
-- PurchaseList: the notes of the note list [purchase-note-list]
Select * from PurchaseMaster Where Types=1  and SupplierName='Alpha Traders' and ( GrnDate between  '07/01/2011' and  '07/31/2011' )  and g in (select * from tempgrns)  Order by grnDate
GO
-- PurchaseList: return notes of a typed list
Select * from PurchaseMaster Where Types=0  and ( GrnDate between  '07/01/2011' and  '07/31/2011' )  and g in (-1,12) Order by grnDate
GO
-- DayWiseCross: purchases per department and day, a table alias named like another view [day-wise-cross]
SELECT   DepartmentName, GrnDate AS BillDate, NetTotal AS Total    FROM  DepartmentPurChase  DepartmentView Where types=1  and ( GrnDate between  '07/01/2011' and  '07/31/2011' )  Order by Total Desc 
GO
-- MonthWiseCross: purchases of every type per department and day
SELECT   DepartmentName, GrnDate AS BillDate, NetTotal AS Total    FROM  DepartmentPurChase  DepartmentView Where 1=1  and GrnDate <='07/06/2011' Order by Total Desc 
GO
-- DepartmentPurchase: notes per department
 SELECT DepartmentName, GrnNo, Grn, PoDate, GrnDate, BillNo, FileNo, SUM(NetTotal) AS NetTotal, UserName, SupplierName,PoNo From DepartmentPurChase Where types=1   and ( GrnDate between  '07/01/2011' and  '07/31/2011' ) GROUP BY DepartmentName,grnno, Grn, PoDate, GrnDate, BillNo, FileNo, UserName, SupplierName, DepartmentName,PoNO  ORDER BY DepartmentName,GrnDate,grnno 
GO
-- PurchaseNotes: notes with lines of the departments
Select * from PurchaseMaster Where Types=1  and ( GrnDate between  '07/01/2011' and  '07/31/2011' ) and g in (Select g from  PurchaseDetailView where Types=1   and ( GrnDate between  '07/01/2011' and  '07/31/2011' ) and departmentid in (1)) order by g 
GO
-- PurchaseLines: the lines of the range
 SELECT     *   FROM         PurchaseDetailView where types=1   and ( GrnDate between  '07/01/2011' and  '07/31/2011' ) Order by GrnDate,G,R 
GO
-- PurchaseLines: the lines of an item first
 SELECT     *   FROM         PurchaseDetailView where types=1  and BarCode=1001 and ( GrnDate between  '07/01/2011' and  '07/31/2011' ) Order by GrnDate,G,R,BarCode,Description
GO
-- PurchaseLines: documents dated after today only
 SELECT     *   FROM         PurchaseDetailView where types=1   and grndate>'07/06/2011' Order by GrnDate,G,R 
GO
-- BakeryDifference: empty the work table
 delete from MartBackeryDiffrence
GO
-- BakeryDifference: the bakery's sale per day [bakery-sale]
SELECT BillDate, SUM(gTotal) AS Total   FROM DepartmentView2  WHERE     (DepartmentID IN (13))   and (Billdate between '07/01/2011' and '07/31/2011')  GROUP BY BillDate  ORDER BY BillDate 
GO
-- BakeryDifference: a day's sale into the work table
 INSERT INTO MartBackeryDiffrence    (sDate, MartSale)    VALUES     ('07/04/2011',55) 
GO
-- BakeryDifference: the bakery's documents per day and type, the same column twice [duplicate-columns]
SELECT  Grndate,   GrnDate, ROUND(SUM(NetTotal), 0) AS TotalAmount, Types FROM BackeryPurchase where 1=1  and (GrnDate between '07/01/2011' and '07/31/2011')  GROUP BY GrnDate,Types 
GO
-- BakeryDifference: a day's bakery purchase, date compared with =
update MartBackeryDiffrence  Set  BackeryPurchase=300 Where sDate='07/04/2011'
GO
-- BakeryDifference: the work table [bakery-rows]
 SELECT     *    FROM         MartBackeryDiffrence   ORDER BY sDate 
GO
-- NetPurchaseSale: empty the sheet
 Delete from DepartmentNetPurchaseSale 
GO
-- NetPurchaseSale: empty the plain sheet
 Delete from DeptPurchaseSale 
GO
-- NetPurchaseSale: departments whose name begins with a dash
 Select * from Department where    departmentname like '-%'  Order by DepartmentName 
GO
-- NetPurchaseSale: departments without the placeholder and double-dot names
 Select * from Department where  not (departmentname='-' or departmentname like '%..' )  and DepartmentID in (1,2,13) Order by DepartmentName 
GO
-- NetPurchaseSale: a department's row, positional over a computed column
Insert into DepartmentNetPurchaseSale values(1,'Grocery',0,0,0,0,0,0,1,0)
GO
-- NetPurchaseSale: another department's row
Insert into DepartmentNetPurchaseSale values(2,'Dairy',0,0,0,0,0,0,2,0)
GO
-- NetPurchaseSale: a department's row of the plain sheet
Insert into DeptPurchaseSale   (DepartmentID, DepartmentName, Purchase, Opening, Sales, Closing, NetSale, Percents, TPurchase, Types,Discount) values(1,'Grocery',0,0,0,0,0,0,0,1,0)
GO
-- NetPurchaseSale: purchases per department rounded by the database [purchase-per-dept]
SELECT     DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount FROM DepartmentPurChase where types=1  and ( GrnDate between  '07/01/2011' and  '07/31/2011' )  GROUP BY DepartmentName 
GO
-- NetPurchaseSale: a department's purchases, name typed in other case
update DepartmentNetPurchaseSale Set  CashSale=800 Where DepartmentName='GROCERY'
GO
-- NetPurchaseSale: a department's purchases in the plain sheet
update DeptPurchaseSale Set  Purchase=800 Where DepartmentName='Grocery'
GO
-- NetPurchaseSale: opening documents per department
SELECT     DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount FROM DepartmentPurChase where types=4  and ( GrnDate between  '07/01/2011' and  '07/31/2011' )  GROUP BY DepartmentName 
GO
-- NetPurchaseSale: a department's opening
update DepartmentNetPurchaseSale Set  CreditSale=100 Where DepartmentName='Grocery'
GO
-- NetPurchaseSale: the previous month's closing per department
 SELECT     MonthClosing, Departmentid, DepartmentName, Amount as TotalAmount FROM         ClosingTable Where MonthClosing='062011' and departmentid in (select Departmentid from Department  WHERE      DepartmentName not like '%.' )  order by Departmentid
GO
-- NetPurchaseSale: opening from the previous month's closing
update DepartmentNetPurchaseSale Set  CreditSale=100 Where  DepartmentName='Grocery'
GO
-- NetPurchaseSale: closing documents per department
SELECT     DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount FROM DepartmentPurChase where types=5   and ( GrnDate between  '07/01/2011' and  '07/31/2011' )  GROUP BY DepartmentName 
GO
-- NetPurchaseSale: a department's closing
update DepartmentNetPurchaseSale Set  ReturnSale=-50 Where DepartmentName='Grocery'
GO
-- NetPurchaseSale: the month's closing per department
 SELECT     MonthClosing, Departmentid, DepartmentName, Amount as ClosingStock FROM         ClosingTable Where MonthClosing='072011' and  departmentid in (select Departmentid from Department  WHERE      DepartmentName not like '%.') 
GO
-- NetPurchaseSale: closing from the month's closing where none was found
Update  DepartmentNetPurchaseSale Set ReturnSale=-640 where  ReturnSale=0 and Departmentid=2
GO
-- NetPurchaseSale: closing from the month's closing in the plain sheet
Update  DeptPurchaseSale Set Closing=-640 where  Closing=0 and Departmentid=1
GO
-- NetPurchaseSale: sale per department [sale-per-dept]
 Select DepartmentName,Sum(Total) as TotalAmount,Sum(Discount) as Discount  from DepartmentView   Where    not departmentName='-'  and  BillDate  between  '07/01/2011' and  '07/31/2011'  GROUP BY DepartmentName  ORDER BY DepartmentName 
GO
-- NetPurchaseSale: a department's sale
update DepartmentNetPurchaseSale Set CrBiills=1200 Where DepartmentName='Grocery'
GO
-- NetPurchaseSale: a department's sale in the plain sheet
update DeptPurchaseSale Set Sales=1200 Where DepartmentName='Grocery'
GO
-- NetPurchaseSale: departments without any figure removed
DELETE FROM DepartmentNetPurchaseSale  WHERE     (CashSale = 0) AND (CreditSale = 0) AND (CrBiills = 0) AND (ReturnSale = 0) 
GO
-- NetPurchaseSale: cost of goods per department, the table named like another table [cost-of-goods]
Select (CreditSale+CashSale+ReturnSale) as TPurchase,Departmentid,Types from DepartmentNetPurchaseSale as DepartmentNetSale where 1=1  Order by DepartmentName
GO
-- NetPurchaseSale: a department's cost of goods
Update DepartmentNetPurchaseSale set TNetSale=850 where Departmentid=1
GO
-- NetPurchaseSale: cost of goods of the plain sheet
Select (Opening+Purchase+Closing) as TPurchase,Departmentid,Types from DeptPurchaseSale as DepartmentNetSale where 1=1  Order by DepartmentName
GO
-- NetPurchaseSale: the plain sheet's cost of goods
Update DeptPurchaseSale set TPurchase=160 where Departmentid=1
GO
-- NetPurchaseSale: the plain sheet
Select * from DeptPurchaseSale as DepartmentNetSale where 1=1  Order by DepartmentName
GO
-- NetPurchaseSale: a percentage reset
Update DeptPurchaseSale set Percents=0  where Departmentid=1
GO
-- NetPurchaseSale: a percentage written
Update DeptPurchaseSale set Percents=650 where Departmentid=1
GO
-- NetPurchaseSale: the sheet
Select * from DepartmentNetPurchaseSale as DepartmentNetSale where 1=1  Order by DepartmentName
GO
-- NetPurchaseSale: a margin reset
Update DepartmentNetPurchaseSale set PerDay=0  where Departmentid=1
GO
-- NetPurchaseSale: a margin written
Update DepartmentNetPurchaseSale set PerDay=41.18 where Departmentid=1
GO
-- NetPurchaseSale: departments by group name
Select * from Department where Branchid=1 and not departmentname='-'  Order by departments
GO
-- NetPurchaseSale: a department's group name
update DepartmentNetPurchaseSale Set DepartmentName='Food-' Where DepartmentName='Grocery'
GO
-- NetPurchaseSale: the report, the computed net sale summed [net-purchase-sale]
  SELECT     DepartmentName, SUM(CashSale) AS CashSale, SUM(CreditSale) AS CreditSale, SUM(CrBiills) AS CrBiills, SUM(ReturnSale) AS ReturnSale,                        SUM(NetSale) AS NetSale, SUM(PerDay) AS PerDay, SUM(TNetSale) AS TNetSale, SUM(Discount) AS Discount, Types FROM         DepartmentNetPurchaseSale AS DepartmentNetSale WHERE     (1 = 1) GROUP BY DepartmentName, Types  ORDER BY Types, DepartmentName 
GO
-- NetPurchaseSale: margins of the group names
  SELECT     DepartmentID, PerDay as Margin FROM         DepartmentNetPurchaseSale  WHERE    DepartmentName like '%-' 
GO
-- NetPurchaseSale: a department's margin written back
update Department set Margin=41.18 where departmentid=1
GO
-- MarginReport: a department's row with its margin
Insert into DepartmentNetPurchaseSale values(2,'Dairy',0,0,0,0,5 ,0,2,0)
GO
-- MarginReport: purchases after today only
SELECT     DepartmentName, ROUND(SUM(NetTotal), 0) AS TotalAmount FROM DepartmentPurChase where types=1  and grndate>'07/06/2011'  GROUP BY DepartmentName 
GO
-- MarginReport: sale per department up to today, discount always 0
 Select DepartmentName,Sum(gTotal) as TotalAmount,sum(0) as Discount  from DepartmentView   Where    not departmentName='-'  and BillDate <='07/06/2011'  GROUP BY DepartmentName  ORDER BY DepartmentName 
GO
-- MarginReport: a department's sale and discount
update DepartmentNetPurchaseSale Set Discount=0  , CrBiills=150 Where DepartmentName='Dairy'
GO
-- MarginReport: departments that never reach the report
delete from DepartmentNetPurchaseSale where departmentid in(42,45)
GO
-- MarginReport: a department's target cost
Update DepartmentNetPurchaseSale set TNetSale=100 where Departmentid=2
GO
-- MarginReport: a department's margin [dept-margin]
Select Margin from Department where departmentid=2
GO
-- MarginReport: the report with the percentage computed from the sums [margin-report]
  SELECT     DepartmentName, SUM(CashSale) AS CashSale, SUM(CreditSale) AS CreditSale, SUM(CrBiills) AS CrBiills, SUM(ReturnSale) AS ReturnSale,  SUM(NetSale) AS NetSale, (SUM(CrBiills) - SUM(TNetSale)) * 100 / SUM(TNetSale) AS PerDay, SUM(TNetSale) AS TNetSale, SUM(Discount) AS Discount, Types FROM         DepartmentNetPurchaseSale AS DepartmentNetSale WHERE     (1 = 1) GROUP BY DepartmentName, Types  ORDER BY Types, DepartmentName 
GO
-- MarginReport: totals of purchase and sale
Select sum(CashSale) as CashSale,sum(CrBiills) as CrBiills from DepartmentNetPurchaseSale as DepartmentNetSale 
GO
-- MarginReport: purchase and sale raised by percentages
update DepartmentNetPurchaseSale Set CashSale=880,CRBiills=1320 Where Departmentid=1
GO
-- SaleSheet: empty the sheet
 Delete from DepartmentNetSale 
GO
-- SaleSheet: departments by group name
Select * from Department where Branchid=1 and not departmentname='-'  Order by departments
GO
-- SaleSheet: a department's row, positional
Insert into DepartmentNetSale values(1,'Grocery',0,0,0,0,0,0,1)
GO
-- SaleSheet: another department's row, positional
Insert into DepartmentNetSale values(2,'Dairy',0,0,0,0,0,0,2)
GO
-- SaleSheet: a third department's row, positional
Insert into DepartmentNetSale values(13,'Bakery',0,0,0,0,0,0,1)
GO
-- SaleSheet: cash sale per department
Select departmentname,Sum(Total) as TotalAmount,sum(Discount) as Discount from DepartmentView where 1=1 and types in(1,6)  and (Billdate between '07/01/2011' and '07/31/2011') GROUP BY departmentname 
GO
-- SaleSheet: a department's cash sale
update DepartmentNetSale Set CashSale=200 Where DepartmentName='grocery'
GO
-- SaleSheet: card, credit and return sale per department and type
Select departmentname,Sum(Total) as TotalAmount,Types,sum(Discount) as Discount from DepartmentView where 1=1 and types in(2,3,4,0) and (Billdate between '07/01/2011' and '07/31/2011') GROUP BY departmentname,Types 
GO
-- SaleSheet: a department's card sale
update DepartmentNetSale Set CreditSale=150 Where DepartmentName='Dairy'
GO
-- SaleSheet: the month's sale per department
 Select DepartmentName,Sum(Total) as TotalAmount,sum(Discount) as Discount  from DepartmentView   Where    not departmentName='-'  and month(BillDate)=7 and year(BillDate)=2011 and BillDate<='07/31/2011' GROUP BY DepartmentName  ORDER BY DepartmentName 
GO
-- SaleSheet: a department's month sale
update DepartmentNetSale Set TNetSale=200  Where DepartmentName='Grocery'
GO
-- SaleSheet: the third department's month sale
update DepartmentNetSale Set TNetSale=55  Where DepartmentName='Bakery'
GO
-- SaleSheet: the day of the month of the latest sale [days-of-month]
 SELECT day(max(Billdate)) AS TotalDays FROM  DepartmentView where 1=1   and month(BillDate)=7 and year(BillDate)=2011 and BillDate<='07/31/2011'
GO
-- SaleSheet: every department
 select * from Department 
GO
-- SaleSheet: a department's name by its key
 update DepartmentNetSale set DepartmentName='Grocery' where Departmentid=1
GO
-- SaleSheet: a department's group name
update DepartmentNetSale Set DepartmentName='Food-' Where DepartmentName='Grocery'
GO
-- SaleSheet: the third department's group name, typed in capitals with a trailing blank
update DepartmentNetSale Set DepartmentName='FOOD- ' Where DepartmentName='Bakery'
GO
-- SaleSheet: the sheet with the month's sale per day [sale-sheet]
 SELECT     DepartmentName, SUM(CashSale) AS CashSale, SUM(CreditSale) AS CreditSale, SUM(CrBiills) AS CrBiills, SUM(ReturnSale) AS ReturnSale,       SUM(NetSale) AS NetSale, SUM(TNetSale)  / 5  AS PerDay, SUM(TNetSale) AS TNetSale, Types  From DepartmentNetSale GROUP BY DepartmentName, Types ORDER BY Types, TNetSale DESC, DepartmentName 
GO
-- SaleSheet: the sheet per department
SELECT DepartmentID,DepartmentName,CashSale,CreditSale,CrBiills,ReturnSale,NetSale,TNetSale /5 as PerDay,TNetSale,Types  FROM DepartmentNetSale ORDER BY types,NetSale desc,DepartmentName 
GO
-- SaleSheet: bills per type [bills-per-type]
 SELECT COUNT(BillNo) AS TotalBills,TYPES FROM BillMaster where 1=1 and types in (1,2,3,0,4,6,6)   and (Billdate between '07/01/2011' and '07/31/2011') GROUP BY TYPES
GO
-- SaleSheet: the month's bills
 SELECT COUNT(BillNo) AS TotalBills FROM BillMaster where 1=1 and types in (1,2,3,0,4,6,6)  and month(BillDate)=7 and year(BillDate)=2011
GO
-- DaySale: the sale of every department by day
Select * from DepartmentView Where 1=1  and (Billdate between '07/01/2011' and '07/31/2011') Order by BillDate,Dtypes,Total Desc,DepartmentName 
GO
-- PoSale: empty the barcode list
delete from BARS2
GO
-- PoSale: the order's line numbers and barcodes
SELECT R,barcode From PoDetail WHERE  types = 1 AND pono = 5
GO
-- PoSale: a barcode into the list, positional
INSERT INTO BARS2 VALUES(1,1001)
GO
-- PoSale: another barcode into the list
INSERT INTO BARS2 VALUES(2,1002)
GO
-- PoSale: the day's sale of the order's items, date compared with = [po-sale]
select Row,Barcode,Description,sum(Qty) as TQty from BillReport where billdate='07/04/2011' and barcode in (select Distinct barcode from bars2) GROUP BY BarCode, Description, Row order by Row
GO
-- PoSale: the day's receipts of the order's items [po-receipts]
 select  Row, BarCode, Description, SUM(AcceptQty + FreeQty) AS TQty from PurchaseReport where types in (1,0,9) and grndate='07/04/2011' and barcode in (select Distinct barcode from bars2) GROUP BY BarCode, Description, Row order by Row
GO
-- PoSale: the day's bills of the order's items
 Select * from BillReport WHERE BILLNo IS NOT NULL   and Billdate='07/04/2011' and Types in (1,2,3,0,4) and barcode in( select Distinct barcode from bars2 )  Order by BillTime,Counterid,BillDate,BillNo,UserName 
GO
-- SummaryPoSale: the day's sale of the order's items per department
SELECT DepartmentName,BarCode, Description, SUM(Qty) AS TotalQty, SUM(Price * Qty) AS TotalPrice FROM BillSumQty where  1=1  and (Billdate='07/04/2011') and BarCode in (select barcode from bars2) and Types >-1  GROUP BY DepartmentName, BarCode, Description HAVING      (SUM(Qty) > 0)  ORDER BY DepartmentName, Description
GO
-- DepartmentBills: the bills of typed departments
Select * from BillReport WHERE BILLNo IS NOT NULL   and Billdate between '07/01/2011' and '07/31/2011' and Departmentid in (1,2  ) and Types in (1,2,3,0,4,6)   Order by BillDate,BillTime,Types,BillNo,UserName 
GO
-- BillProfit: profit per item of typed departments [bill-profit]
 SELECT     BarCode, Description, SUM(Qty) AS TotalQty, SUM(Cost * 1) AS Cost, SUM(Total) AS TotalPrice, SUM(Profit) AS Profit, DepartmentID,  DepartmentName FROM   BillDetailProfit  where  1=1  and Departmentid in (1)  and (Billdate between '07/01/2011' and '07/31/2011')   GROUP BY BarCode, Description, DepartmentID, DepartmentName 
GO
-- BillProfit: profit per item of every department
 SELECT     BarCode, Description, SUM(Qty) AS TotalQty, SUM(Cost * 1) AS Cost, SUM(Total) AS TotalPrice, SUM(Profit) AS Profit, DepartmentID,  DepartmentName FROM   BillDetailProfit  where  1=1  and   (Billdate between '07/01/2011' and '07/31/2011')   GROUP BY BarCode, Description, DepartmentID, DepartmentName 
GO
-- BillProfit: the report rows
 SELECT    *   FROM         BillDetailProfit      WHERE   1=1  and Departmentid in (1) and   (BillDate >= '07/01/2011') AND (BillDate <= '07/31/2011') 
GO
-- BillProfit: profit per department for the margins
 SELECT     DepartmentName, SUM(Cost) AS Cost, SUM(Total) AS Total, SUM(Profit) AS Profit, DepartmentId  FROM   BillDetailProfit  WHERE Barcode not in (select Barcode from DotDepartment) and 1=1   and   (BillDate >= '07/01/2011') AND (BillDate <= '07/31/2011') AND Description NOT LIKE '%..'  GROUP BY DepartmentId, DepartmentName 
GO
-- BillProfit: a department's margin
 Update Department Set Margin=25 where Departmentid=1
GO
-- StockProfit: the ledger's profit of a range
select   sDate, SrNo, BarCode, Qty, avgSale * Qty AS avgSale, avgPurchase * Qty AS avgPurchase, Profit * Qty AS Profit, Description, DepartmentID, Types,  DepartmentName  from  ProfitReport where sDate>='07/01/2011' and  sDate<='07/31/2011' Order by Types,DepartmentName,Description
GO
-- StockLists: the order's ledger per item and type
SELECT     BarCode, SUM(fQty) AS Qty, Types   FROM    StockDetail where barcode in (Select barcode from PoDetail where Types=1 and Pono=5)  GROUP BY BarCode, Types   ORDER BY BarCode
GO
-- StockLists: an item's purchased quantity
 Update Items Set PurchaseQty=10 where barcode=1001
GO
-- StockLists: an item's sold quantity
 Update Items Set SaleQty=2 where barcode=1001
GO
-- StockLists: the order's items
 Select * from ItemView where barcode  in (SELECT     BarCode  FROM         PoDetail where types=1 and pono=5) order by Row 
GO
-- StockLists: a department's ledger, department number given as text [stock-dept-text]
SELECT     BarCode, SUM(fQty) AS Qty, Types   FROM    StockDetail where barcode in (Select barcode from Items where Departmentid='1')  and sDate<='07/31/2011' GROUP BY BarCode, Types   ORDER BY BarCode
GO
-- StockLists: a department's items, a view named like another view
 Select * from SupplierWiseStock as ItemView where  Departmentid =1  order by DepartmentName,Barcode 
GO
-- StockLists: typed departments' ledger
SELECT     BarCode, SUM(fQty) AS Qty, Types   FROM    StockDetail where barcode in (Select barcode from Items where Departmentid in (1,2)) GROUP BY BarCode, Types   ORDER BY BarCode
GO
-- StockLists: typed departments' items
 Select * from ItemView where  Departmentid in (1,2)  order by Row 
GO
-- StockLists: items below zero on the floor
SELECT     BarCode, SUM(fQty) AS Qty, Types   FROM    StockDetail where barcode in (select barcode from stockview WHERE  fQty < 0 ) and  barcode not in (select barcode from dotDepartment ) GROUP BY BarCode, Types   ORDER BY BarCode
GO
-- StockLists: items below zero on the floor, every department
 Select * from ItemView where barcode  in (select barcode from stockview WHERE   fQty < 0) and  barcode not in (select barcode from dotDepartment ) order by Row 
GO
-- StockLists: items below zero on the floor, typed departments
 Select * from ItemView where Departmentid in (1,2) and barcode  in (select barcode from stockview WHERE    fQty < 0) and  barcode not in (select barcode from dotDepartment ) order by Row 
GO
-- PurchaseHistory: goods received of the order's items
SELECT * from PurchaseReport where types=1 and barcode in (SELECT  Barcode FROM    Podetail where types=1 and pono=5) Order by GrnDate,Grnno 
GO
-- PurchaseHistory: goods received from a supplier typed in other case [history-supplier]
SELECT * from PurchaseReport where types=1 and SupplierName=N'ALPHA TRADERS' Order by GrnDate,Grnno 
GO
-- PurchaseHistory: goods received of a department's items
SELECT * from PurchaseReport where types=1 and barcode in (SELECT  Barcode FROM    items where Departmentid=1) Order by GrnDate,Grnno 
GO
-- SupplierReconcile: the supplier's notes
Select * From PurchaseMaster          Where Types=1  and SupplierName=N'Alpha Traders' Order by grnDate,Grn 
GO
-- SupplierReconcile: empty the reconciliation table
delete from MixInvoice 
GO
-- SupplierReconcile: a note into the reconciliation table
INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT)   VALUES     ('07/04/2011', N'Alpha Traders',3,1700,'IT')
GO
-- SupplierReconcile: the reconciliation table
 Select * from MixInvoice  Order by Bookno,SupplierName  
GO
-- UserBelowCost: lines below cost of a month entered by a user [user-below-cost]
 Select * from    PurchaseDetailView Where username='ADMIN' and departmentid not in(7,8,10,51,12,13,27) and BarCode in ( SELECT  BarCode  FROM   PurchaseDetailView  WHERE description  not like 'Dept%' and month(GrnDate) = 7 and year(grndate)=2011 AND (Types =1 ) AND (Price - Cost <= 0) ) and month(grndate)=7 and year(grndate)=2011  and types=1  and  BARCODE not IN (15588, 5616, 18533, 1629, 10140, 10307, 8521, 8520, 10114, 9869, 13409, 13919, 9827, 9820, 10119,14623, 15587, 15586, 14009, 18562, 13500, 9820, 12770, 12150, 12149, 10911, 20369,14254) order by BarCode,username,grndate,Grnno,Description 
GO
-- StockMovement: empty the barcode list
DELETE FROM BARS2
GO
-- StockMovement: empty the movement table
 delete from  stockreport 
GO
-- StockMovement: the supplier's items
 SELECT R,barcode From SupplierStock WHERE   SupplierName ='Alpha Traders'
GO
-- StockMovement: a department's items, row as a column before every column [row-star]
 Select row as R,* from Items where Departmentid=1
GO
-- StockMovement: every item, row as a column after every column
 Select *,row as R from Items  
GO
-- StockMovement: a barcode into the list
INSERT INTO BARS2 VALUES(1,1001)
GO
-- StockMovement: the listed items
 Select * from ItemView where 1=1   and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2) 
GO
-- StockMovement: the listed stocked items
 Select * from ItemView where Stocked=1   and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2) 
GO
-- StockMovement: an item's movement row with its stock date
 INSERT INTO stockreport (StockDate,OpenQty,Department,BarCode, Description, PQty, PRQty, Sale, SReturn, Change) VALUES     ('07/01/2011',5,'Grocery',1001,'Basmati Rice',0,0,0,0,0) 
GO
-- StockMovement: rows of the movement table
 Select count(*) as MaxR from StockReport 
GO
-- StockMovement: the movement table
Select * from StockReport 
GO
-- StockMovement: an item's receipts with their average cost [movement-pcost]
Select Barcode,Sum(AcceptQty+FreeQty) as PQty,sum(dNetTotal)/Sum(AcceptQty+FreeQty) as Pcost from PurchaseReport where barcode =1001 and  types in (1,0,9)  and GrnDate>='07/01/2011' and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2)  GROUP BY BarCode  HAVING      (SUM(AcceptQty + FreeQty) <> 0) 
GO
-- StockMovement: an item's receipts and cost written
update stockreport set PQty=16,PCost=78.13 where barcode= 1001
GO
-- StockMovement: an item's receipts
Select Barcode,Sum(AcceptQty+FreeQty) as PQty from purchaseReport where barcode =1001 and types in (1,9)  and GrnDate>='07/01/2011' and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2)  GROUP BY BarCode
GO
-- StockMovement: an item's purchase returns
Select Barcode,Sum(AcceptQty+FreeQty) as PRQty from purchaseReport where barcode=1001 and types in (0)   and GrnDate>='07/01/2011' and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2)  GROUP BY BarCode
GO
-- StockMovement: an item's returns written negative
update stockreport set PRQty=-1 where barcode= 1001
GO
-- StockMovement: an item's sale with its average price [movement-sprice]
 SELECT     BarCode, SUM(Qty) AS Sale,sum(GTotal)/sum(Qty) as SPrice    FROM         BillDetail    WHERE     barcode=1002  and (TYPES IN (1, 2, 3,6,0,4))    and (BillDate between '07/01/2011' and '07/31/2011')   GROUP BY BarCode  HAVING      (SUM(Qty) <> 0) 
GO
-- StockMovement: a weighed item's sale, sold and returned in fractions [movement-weighed]
 SELECT     BarCode, SUM(Qty) AS Sale,sum(GTotal)/sum(Qty) as SPrice    FROM         BillDetail    WHERE     barcode=1008  and (TYPES IN (1, 2, 3,6,0,4))    and (BillDate between '08/01/2011' and '08/31/2011')   GROUP BY BarCode  HAVING      (SUM(Qty) <> 0) 
GO
-- StockMovement: an item's sale
 SELECT     BarCode, SUM(Qty) AS Sale    FROM         BillDetail    WHERE     barcode=1001 and  (TYPES IN (1, 2, 3,6))    and (BillDate between '07/01/2011' and '07/31/2011') and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2)    GROUP BY BarCode 
GO
-- StockMovement: an item's sale returns
 SELECT     BarCode, SUM(Qty) AS Sale    FROM         BillDetail    where barcode=1001 and     (TYPES IN (0,4))   and (BillDate between '07/01/2011' and '07/31/2011') and  BARCODE IN(SELECT Distinct BARCODE FROM BARS2)    GROUP BY BarCode 
GO
-- StockMovement: an item's sale written
update stockreport set Sale=2  where barcode= 1001
GO
-- StockMovement: list positions
Select * from Bars2
GO
-- StockMovement: an item's list position
Update StockReport set Rno=1 where BarCode=1001
GO
-- StockMovementRefresh: an item's sale of a half-open span [movement-span]
 SELECT     BarCode, SUM(Qty) AS Sale    FROM         BillDetail    WHERE barcode =1001 and    (TYPES IN (1, 2, 3,6))    and (BillDate >'07/03/2011' and BillDate <='07/04/2011')   GROUP BY BarCode 
GO
