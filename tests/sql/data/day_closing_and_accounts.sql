-- Fixed statements of the day closing, the stock posting, the monthly
-- rebuilds, the vouchers, the account summaries and the customer window, with
-- the values the windows put into them. One statement per block; a line holding
-- only GO ends a block. A comment ending in [key] names a block whose rows the
-- corpus test checks.
-- FrmDailyReport.New: the departments of branch 1
Select * from Department where Branchid=1 and not departmentname='-' Order by Types,DepartmentName
GO
-- FrmDailyReport.DeptID_Change: departments whose name holds the typed text [dept-like]
Select * from Department where Branchid=1 and not departmentname='-' and DepartmentName like '%DAIRY%' Order by Types,DepartmentName
GO
-- NextId: the highest number of a column [next-bill]
select Max(BillNo) from BillMaster
GO
-- Post: forget the check rows before the till checks copy them again
 delete  FROM         SaleCheckTable 
GO
-- Post: the posted bill's header from the counter
INSERT INTO BillMaster   (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName,  Total,Cash, Less,Types,UserID,Shiftid,CardNo,post)  values( 7,'07/04/2011','7/4/2011 10:15:00 AM','Sana',3,'Morning',350,350,0,1,2,1,'-',0)
GO
-- Post: the posted bill's line from the counter
 INSERT INTO BillDetail  (BillDate, BillNo, BarCode, Qty, Price,Cost, ItemCode,Types,UserID,shiftid,CounterID,Post,cPrice,iDiscount,Saleid,Free)  values ('07/04/2011',7,1001,2,100,80,'0',1,2,1,3,0,100,0,'-','-')
GO
-- Post: a bill posted twice is refused by the bill key
-- expect error: the bill's number, date, counter and type are taken, the duplicate key the Post step counts on
INSERT INTO BillMaster   (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName,  Total,Cash, Less,Types,UserID,Shiftid,CardNo,post)  values( 7,'07/04/2011','7/4/2011 10:15:00 AM','Sana',3,'Morning',350,350,0,1,2,1,'-',0)
GO
-- Post: an alias line takes the real item's barcode
Update BillDetail set Barcode=1001 where Barcode=1006
GO
-- Post: a pack line becomes a line of the base item
update BillDetail set ItemCode='NotPacking', BarCode=1001,Qty=1, Price=110, Cost=80 Where Barcode=1003 and BillDate='07/04/2011' and Types=1 and Billno=7 and Qty=2 and Price=55 and Cost=40
GO
-- Post: the posted date once in the date list
delete from BillDate where SaleDate='07/04/2011'
GO
-- Post: the posted date into the date list, positional
insert into BillDate values('07/04/2011')
GO
-- Post: a bill that failed is taken out again (header)
DELETE FROM BILLMASTER WHERE BILLDATE='07/04/2011' AND BILLNO=7 AND COUNTERID=3 AND TYPES=1
GO
-- Post: a bill that failed is taken out again (lines)
DELETE FROM BILLDETAIL WHERE BILLDATE='07/04/2011' AND BILLNO=7 AND COUNTERID=3 AND TYPES=1
GO
-- SaleSummary: posted sale per counter and shift [sale-per-counter]
 SELECT     CounterID, ShiftID, SUM(gTotal) AS Total  FROM    BillDetail WHERE types in(1,6) and Billdate   = '07/04/2011'  GROUP BY CounterID, ShiftID  ORDER BY Shiftid,CounterID 
GO
-- SaleSummary: posted sale per counter and shift from the sale view
SELECT     CounterId, ShiftID, Total From MSaleReport WHERE types in(1,6) and Billdate   = '07/04/2011'
GO
-- SaleSummary: empty the summary table
Delete from SaleTable
GO
-- SaleSummary: the morning cash of a counter
insert into SaleTable (Counter,Shift,Cash) values(3,'Morning',350) 
GO
-- SaleSummary: posted bills per counter, shift and type
 SELECT     CounterID, ShiftName, SUM(Total) AS Total, TYPES  FROM    BillMaster  WHERE Billdate   = '07/04/2011'  GROUP BY CounterID, ShiftName, ShiftID, TYPES  ORDER BY Shiftid,CounterID 
GO
-- SaleSummary: posted bills per counter, shift and type from the sale view
SELECT     CounterId, ShiftID, Total,types From MSaleReport WHERE  Billdate   = '07/04/2011'
GO
-- SaleSummary: card sales of a counter and shift, shift typed in other case
update SaleTable set Cards=150    Where Shift='MORNING' and  Counter=3
GO
-- SaleSummary: credit bills of a counter and shift
update SaleTable set CrBills=0  Where Shift='Morning' and  Counter=3
GO
-- SaleSummary: returns of a counter and shift made negative
update SaleTable set Returnss=30 *-1 Where Shift='Morning' and  Counter=3
GO
-- SaleSummary: the summary [sale-table]
Select * from SaleTable Order by Counter,Shift desc 
GO
-- ClearBills: cleared bills of a counter still to transfer
 Select count(*) as MaxR from BillMasterClear where Post=0 and  counterid=3
GO
-- ClearBills: cleared bills of the day
Select * from BillMasterClear where counterid=3 and Billdate ='07/04/2011' Order by Billno 
GO
-- ClearBills: a cleared bill into the office database
INSERT INTO BillMasterClear   (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName,  Total,Cash, Less,Types,UserID,Shiftid,CardNo,post)  values( 9,'07/04/2011','7/4/2011 11:00:00 AM','Sana',3,'Morning',70,70,0,1,2,1,'-',0)
GO
-- ClearBills: the cleared bill's lines not yet transferred, date given twice
Select * from BillDetailClear where Post=0 and Billno=9 and Billdate ='07/04/2011' and Types=1 and Billdate='07/04/2011' and  counterid=3
GO
-- ClearBills: a cleared line into the office database
 INSERT INTO BillDetailClear  (BillDate, BillNo, BarCode, Qty, Price,Cost, ItemCode,Types,UserID,shiftid,CounterID,Post,cPrice,iDiscount)  values ('07/04/2011',9,1002,1,50,45,'0',1,2,1,3,0,50,0)
GO
-- ClearBills: the cleared bill marked transferred
Update BillMasterClear set Post=1 Where post=0 and billno=9 and  BillDate='07/04/2011' and types=1
GO
-- ClearBills: the cleared bill's lines marked transferred
Update BillDetailClear set Post=1  where billno=9 and  BillDate='07/04/2011' and types=1
GO
-- UnPost: the shift's bills of the day unposted at the counter
update BillMaster Set Post=0 where  1=1  and ShiftID=1 and Billdate='06/30/2010'
GO
-- UnPost: the shift's lines of the day unposted at the counter
update BillDetail Set Post=0 where   1=1  and ShiftID=1 and Billdate='06/30/2010'
GO
-- UnPost: the counters of the shift's bills
select Distinct Counterid from billmaster where  1=1  and ShiftID=1 and Billdate='07/04/2011'
GO
-- UnPost: the office copies of a counter's bills removed
delete from  BillMaster  where  counterid=4 and ShiftID=1 and Billdate='06/30/2010'
GO
-- UnPost: the office copies of a counter's lines removed
delete from  BillDetail  where  counterid=4 and ShiftID=1 and Billdate='06/30/2010'
GO
-- TillChecks: a counter's sale by type, grouped by the table's Types [till-sale-by-type]
Select round(sum(Total),0) as TotalAmount,Types from BillMaster Where BillDate='07/04/2011' and shiftid=1  Group by Types order by types desc
GO
-- TillChecks: cleared bills, an output alias named like the grouped column [alias-shadows-group]
Select round(sum(gTotal),0) as TotalAmount,1 as Types from BillDetailClear Where BillDate='07/04/2011' and shiftid=1  Group by Types order by types desc
GO
-- TillChecks: deleted bills, an output alias named like the grouped column
Select round(sum(Total),0) as TotalAmount,1 as Types from BillMaster Where Types <0 and BillDate='07/04/2011' and shiftid=1  Group by Types order by types desc
GO
-- TillChecks: the office's check rows of a counter removed
 Delete  FROM   SaleCheckTable where counterid=3
GO
-- TillChecks: a counter's check rows of the day
 SELECT     *  FROM         SaleCheckTable where saledate='07/04/2011'  
GO
-- TillChecks: a counter's check row copied into the office database
INSERT INTO SaleCheckTable     (SaleDate, CheckTime, Shift, Cashier, CounterID, LastBillno, ComputerSale, NetSale)  VALUES     ('07/04/2011','7/4/2011 9:30:40 PM', 'Morning', N'Sana',3,7,350,340)
GO
-- SaleCheck: every check row
 SELECT     *  FROM         SaleCheckTable where 1=1 
GO
-- SaleCheck: cash above the computer's sale
 SELECT     *  FROM         SaleCheckTable where Difference>0 
GO
-- SaleCheck: cash below the computer's sale, from the computed difference [sale-check-short]
 SELECT     *  FROM         SaleCheckTable where Difference<0 
GO
-- BillCheck: bills of counter 3 of the day
Select *  from billmaster where counterid=3 and billdate='07/04/2011'
GO
-- BillCheck: the value of a bill's lines [bill-lines-value]
Select sum(Qty*Price) from billdetail where counterid=3 and billno=1 and Billdate='07/04/2011' and Types=1 group by Billno
GO
-- PostStock: the day's sale rows removed from the ledger
Delete from StockDetail where sDate in (select * from BillDate) and  types in(7) 
GO
-- PostStock: sales per posted day and item [post-stock-sales]
select BillDate,BarCode,Sum(Qty) as fQty, SUM(gTotal) as Total from BillDetail where Types >=0 and billdate in (   select Distinct SaleDate from billdate  ) and barcode not in (select barcode from dotdepartment) Group by BillDate,BarCode   Order by Billdate 
GO
-- PostStock: one sale row into the ledger
INSERT INTO StockDetail    (SQty,SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types,avgSale,avgPurchase)  VALUES     (-2,0,'07/04/2011',1001,0,-2,0, 0, 1,7,100,0)
GO
-- PostStock: the day's goods-received rows removed from the ledger
Delete from StockDetail  where sDate in (select * from BillDate) and types in(1) 
GO
-- PostStock: goods received on the posted days [post-stock-grn]
 select * from GrnStock where types=1 and sDate in (select * from BillDate) Order by sDate 
GO
-- PostStock: one goods-received row into the ledger, the average cost stored to two decimals
 INSERT INTO StockDetail    (SQty,SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types,avgSale,avgPurchase)  VALUES     (0,12,'07/04/2011',1001,2,10, 0, 0, 1,1,0,66.6666666666667)
GO
-- PostStock: empty the date list
delete from billdate
GO
-- MonthPurchase: the month's goods-received rows removed from the ledger
Delete from StockDetail where types =1  and month(sDate)=6 and year(sDate)=2011
GO
-- MonthPurchase: goods received in the month [month-grn]
 select * from GrnStock where types=1 and month(sDate)=7 and year(sDate)=2011 Order by sDate 
GO
-- MonthSale: pack lines of the month [month-pack-lines]
 SELECT     *  FROM  BillReport where barcode in (select barcode from items where itemcode='PACKING') and  month(BillDate)=7 and year(BillDate)= 2011   and barcode not in (select barcode from dotdepartment) Order by Billdate 
GO
-- MonthSale: a pack line rewritten to its base item
update BillDetail set ItemCode='NotPacking', BarCode=1001,Qty=0.5, Price=110, Cost=80 Where Barcode=1003 and BillDate='07/05/2011' and Types=1 and Billno=3 and Qty=1 and Price=55 and Cost=40
GO
-- MonthSale: the month's sale rows removed from the ledger
Delete from StockDetail where types=7 and month(sDate)=6 and year(sDate)=2011
GO
-- MonthSale: sales of the month per day and item
select BillDate,BarCode,Sum(Qty) as fQty, SUM(gTotal) as Total from BillDetail where Types>=0 and billdate in (  select Distinct Billdate as SaleDate from Billdetail where  month(BillDate)=7 and year(BillDate)= 2011  ) and barcode not in (select barcode from dotdepartment) Group by BillDate,BarCode   Order by Billdate 
GO
-- SaleMonths: the months with sales as year and month text [sale-months]
SELECT DISTINCT CAST(YEAR(BillDate) AS varchar(5)) + RIGHT('0' + CAST(MONTH(BillDate) AS varchar(5)), 2) AS SaleDate FROM  BillDetail ORDER BY SaleDate
GO
-- SaleMonths: the month's sale outside the dot departments
select sum(gTotal) as t from billdetail where types>=0 and barcode not in (select barcode from dotdepartment) and month(billdate)=7 and year(billdate)=2011
GO
-- SaleMonths: the month's sale, HAVING without GROUP BY [having-no-group]
select SUM(gTotal) as t from BillDetail where Types in (0,1,2,3,4,5,6)  and month(billdate)=7 and year(billdate)=2011 and barcode not in (select barcode from dotdepartment) HAVING      (SUM(Qty) <> 0)
GO
-- SaleMonths: HAVING without GROUP BY on a month without sales gives no row [having-no-group-empty]
select SUM(gTotal) as t from BillDetail where Types in (0,1,2,3,4,5,6)  and month(billdate)=1 and year(billdate)=2011 and barcode not in (select barcode from dotdepartment) HAVING      (SUM(Qty) <> 0)
GO
-- SaleMonths: the month's sale in the ledger
select sum(sqty*avgSale) as t from StockDetail where types=7 and month(sdate)=7 and year(sdate)=2011 and barcode not in (select barcode from dotdepartment)
GO
-- PurchaseMonths: the months with goods received as year and month text [grn-months]
SELECT DISTINCT CAST(YEAR(sDate) AS varchar(5)) + RIGHT('0' + CAST(MONTH(sDate) AS varchar(5)), 2) AS SaleDate FROM  GrnStock where types=1 ORDER BY SaleDate
GO
-- PurchaseMonths: the month's purchases outside the dot departments
select sum(dNetTotal) as t from PurchaseReport where types=1 and barcode not in (select barcode from dotdepartment) and month(Grndate)=7 and year(GrnDate)=2011
GO
-- PurchaseMonths: the month's purchases at average cost
select SUM(fqty*AvgPurchase) as t from GrnStock where Types=1 and month(sdate)=7 and year(sdate)=2011 and barcode not in (select barcode from dotdepartment) 
GO
-- PurchaseMonths: the month's purchases in the ledger
select sum(fqty*avgPurchase) as t from StockDetail where types=1 and month(sdate)=7 and year(sdate)=2011 and barcode not in (select barcode from dotdepartment)
GO
-- ItemMarks: temporary marks for aliases
update items set itemcode='...' where itemcode='.'
GO
-- ItemMarks: temporary marks for packs
update items set itemcode='...' where itemcode='Packing'
GO
-- ItemMarks: every item
Select * from Items 
GO
-- ItemMarks: an alias item marked again
Update items set itemcode='.' where Barcode=1006
GO
-- ItemMarks: a pack item marked again
Update items set itemcode='Packing' where Barcode=1003
GO
-- ItemMarks: stock counts reset
update items set PurchaseQty=0,SaleQty=0
GO
-- AliasConversion: alias items on bill lines
Select * from Items where barcode in (select barcode from billdetail where barcode in (select barcode from items where itemcode='.' ))
GO
-- AliasConversion: alias items on order lines
Select * from Items where barcode in (select barcode from PoDetail where barcode in (select barcode from items where itemcode='.' ))
GO
-- AliasConversion: alias items on goods-received lines
Select * from Items where barcode in (select barcode from PurchaseDetail where barcode in (select barcode from items where itemcode='.' ))
GO
-- AliasConversion: alias items in the ledger
Select * from Items where barcode in (select barcode from StockDetail where barcode in (select barcode from items where itemcode='.' ))
GO
-- AliasConversion: order lines of an alias take the real barcode
Update PoDetail set Barcode=1001 where Barcode=1006
GO
-- AliasConversion: goods-received pack lines
 select * From PurchaseReport WHERE     ItemCode = 'Packing' 
GO
-- AliasConversion: a goods-received pack line rewritten to its base item
update Purchasedetail set BarCode=1001,Qty=1,AcceptQty=1, Price=110, Cost=80 Where Barcode=1003  and Types=1 and Grnno=12 and Qty=2 and Cost=40
GO
-- ClosingStock: empty the closing stock table
Delete from ClosingStock
GO
-- ClosingStock: purchases up to the closing date [closing-purchases]
 SELECT     BarCode, SUM(fQty) AS PQty, SUM(fQty * avgPurchase) AS TotalPurchase  FROM    StockDetail WHERE     Types = 1 and sDate<='07/31/2011'  and barcode not in (select barcode from dotDepartment)  GROUP BY BarCode 
GO
-- ClosingStock: an item's purchases
 insert into ClosingStock ( Barcode, PQty, Cost, TotalPurchase, SQty,Sales, TotalSales ) values (1001,10,80,800,0,0,0 ) 
GO
-- ClosingStock: sales up to the closing date
 SELECT     BarCode, SUM(fQty) AS SQty, SUM(fQty * avgSale) AS TotalSales  FROM         StockDetail    WHERE  Types = 7  and sDate<='07/31/2011'   GROUP BY BarCode 
GO
-- ClosingStock: an item's sales
 UpDate  ClosingStock set SQty=-2,Sales=100,TotalSales=-200 where Barcode=1001
GO
-- ClosingStock: sales of items never received
 SELECT     BarCode, SUM(fQty) AS SQty, SUM(fQty * avgSale) AS TotalSales  FROM         StockDetail    WHERE  Types = 7  and sDate<='07/31/2011' and barcode not in (select barcode from PurchaseDetail where GrnDate<='07/31/2011')   GROUP BY BarCode 
GO
-- ClosingStock: sales of an item never received
 Insert into ClosingStock (Barcode,SQty,Sales,TotalSales) values(1002,-3,50,-150)
GO
-- ClosingStock: closing value per department
SELECT     *    FROM           StockProfitView where (ClosingStock IS not NULL)
GO
-- ClosingStock: the month's closing rows removed
Delete from ClosingTable where MonthClosing='072011'
GO
-- ClosingStock: a department's closing value for the month
insert into   ClosingTable  ( MonthClosing, Departmentid, DepartmentName, Amount)  values ( '072011', 1,'Grocery',640) 
GO
-- ClosingCost: items with a closing cost
Select * from ClosingStock WHERE     Barcode NOT IN   (SELECT     BARCODE      From DotDepartment) Order by Barcode
GO
-- ClosingCost: bill lines take the closing cost
update BillDetail Set cost=80 Where Barcode=1001
GO
-- CounterUpgrade: drop the line view if it is there
 if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[VBillDetail]') and OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[VBillDetail] 
GO
-- CounterUpgrade: the line view with the item's description
 CREATE VIEW dbo.VBillDetail  AS SELECT     TOP 100 PERCENT dbo.BillDetail.BarCode, dbo.ITEMS.Description, dbo.BillDetail.Qty, dbo.BillDetail.Price, dbo.BillDetail.Total, dbo.ITEMS.BARCODE AS BARCODES, dbo.BillDetail.Cost, dbo.BillDetail.CPrice, dbo.BillDetail.BillNo, dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, dbo.BillDetail.CounterId, dbo.BillDetail.iDiscount, dbo.BillDetail.GTotal, dbo.ITEMS.DepartmentID, dbo.BillDetail.Saleid, dbo.BillDetail.Free FROM dbo.BillDetail INNER JOIN                       dbo.ITEMS ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE ORDER BY dbo.BillDetail.BarCode 
GO
-- CounterUpgrade: the line view read back [vbilldetail]
select * from VBillDetail where BillDate='07/04/2011' and BillNo=1
GO
-- frmVouchers.New: the party list
SELECT PCode, PNAME,Balance From Parties  ORDER BY PNAME 
GO
-- frmVouchers.DrCode: the customer of a debit code
Select * from Customer where Supplierid=101
GO
-- frmVouchers.Save: the voucher removed before it is written again
delete from vouchers where vcode=2
GO
-- frmVouchers.Save: a voucher written, a date-shaped text in the store column kept as typed
 INSERT INTO Vouchers    (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, TransType, Store, cDates, Post, RNo)   VALUES     (2,'07/05/2011', N'JV', N'Milk bill',101,500,250,0,N'1',N'Main Store','07/05/2011',0,1) 
GO
-- RecalcPartyBalance: the party's debit reset, text code compared with a number
UPDATE Parties SET DR =0  WHERE PCode = 101
GO
-- RecalcPartyBalance: the party's credit reset
UPDATE Parties SET CR =0  WHERE PCode = 101
GO
-- RecalcPartyBalance: the customer's debit reset
UPDATE Customer SET DR =0  WHERE Supplierid = 101
GO
-- RecalcPartyBalance: the customer's credit reset
UPDATE Customer SET CR =0  WHERE Supplierid = 101
GO
-- RecalcPartyBalance: the party's debit sum of live vouchers [party-debit-sum]
SELECT sum(amount) AS amt FROM Vouchers WHERE not billno=-1 and Dr= 101 GROUP BY Dr
GO
-- RecalcPartyBalance: the party's debit written
UPDATE Parties SET DR = 790 WHERE PCode = 101
GO
-- RecalcPartyBalance: the customer's debit written
UPDATE Customer SET DR = 790 WHERE Supplierid = 101
GO
-- RecalcPartyBalance: the party's credit sum of live vouchers
SELECT sum(amount) AS amt FROM Vouchers WHERE not billno=-1 and Cr= 101 GROUP BY Cr
GO
-- RecalcPartyBalance: the party's credit written
UPDATE Parties SET CR = 0 WHERE PCode = 101
GO
-- RecalcPartyBalance: the customer's credit written
UPDATE Customer SET CR = 0 WHERE Supplierid = 101
GO
-- RecalcPartyBalance: the customer's payment balance from its own row [payment-balance]
Update Customer set PaymentBal=(select (Dr-Cr) from Customer where Supplierid= 101) where Supplierid=101
GO
-- RecalcPartyBalance: the customer's balance read back [customer-balance]
Select SupplierID,PaymentBal,Balance from Customer where Supplierid=101
GO
-- RecalcPartyBalance: account 499, debit side
SELECT sum(amount) AS amt FROM Vouchers WHERE not billno=-1 and Dr= 499  GROUP BY Dr
GO
-- RecalcPartyBalance: account 500, credit side
SELECT sum(amount) AS amt FROM Vouchers WHERE not billno=-1 and Cr= 500 GROUP BY Cr
GO
-- RecalcPartyBalance: account 500's credit written
UPDATE Parties  SET Cr = 250 WHERE PCode = 500
GO
-- frmVouchers.Lists: live vouchers
 Select * from  MultiVouchers where Billno=0  Order by VCode 
GO
-- frmVouchers.Lists: voided vouchers
 Select * from  MultiVouchers where Billno=-1  Order by VCode 
GO
-- frmVouchers.Search: the empty result
Select * from MultiVouchers where 1=4
GO
-- frmVouchers.Search: vouchers of a party on either side, name typed in capitals [voucher-party]
Select * from MultiVouchers where    (( ADr=N'KARIM STORES') or (ACr=N'KARIM STORES' )) and billno=0 ORDER BY DR 
GO
-- frmVouchers.Search: vouchers of a day, the day as the view shows it [voucher-date]
Select * from MultiVouchers where Billno=0 and Date='04/07/2011' order by Dr  
GO
-- frmVouchers.Search: a voucher by number
Select * from  MultiVouchers where Billno=0 and VCode= 1 order by Dr  
GO
-- frmVouchers.Search: vouchers of an amount
Select * from MultiVouchers where Billno=0 and Amount=500 order by Dr  
GO
-- frmVouchers.Search: vouchers of a voucher type
Select * from MultiVouchers where Billno=0  and Vname=N'jv' order by Dr 
GO
-- frmVouchers.Search: vouchers whose narration holds the typed text
Select * from MultiVouchers where Billno=0  and Narration like N'%RICE%' order by Dr  
GO
-- frmVouchers.Search: vouchers whose narration holds a typed word with an accented letter [narration-accent]
Select * from MultiVouchers where Billno=0  and Narration like N'%CAFÉ%' order by Dr  
GO
-- frmVouchers.AllArea: the parties of an area
SELECT PCode,Pname,Area,Balance from Parties where Area='Parties A'  Order by Pcode
GO
-- RecalcPartyBalance: a party whose code is written with a leading zero, text code compared with a number
UPDATE Parties SET DR = 15 WHERE PCode = 200
GO
-- frmVouchers.AllArea: the parties of an area [leading-zero-code]
SELECT PCode,Pname,Area,Balance from Parties where Area='Leading'  Order by Pcode
GO
-- frmVouchers.AllArea: every party
SELECT PCode,Pname,Area,Balance from Parties  Order by Pcode
GO
-- TrialSummary: parties to recompute
SELECT ACode as PCode from Balance  where 1=1  Order by Area,Account
GO
-- TrialSummary: empty the scratch table
delete from balance2
GO
-- TrialSummary: parties with a balance on a live voucher [trial-parties]
Select *   from balance where   (NOT (Cr - Dr = 0)) and (ACode in (Select Dr from Vouchers where 1=1 ) or  ACode in (Select Cr from Vouchers where 1=1 ))  order by Area,Account 
GO
-- TrialSummary: a party into the scratch table
 INSERT INTO balance2 (Account, Area, Dr, Cr, Acode, Arcode, RCode) VALUES     (N'Karim Stores', N'Parties A',790,0,N'101',0,'Parties A') 
GO
-- TrialSummary: debtors among the parties, area matched in any case
update balance2 set area=N'Debtors' where area like N'%PARTIES%' and dr-cr>0 
GO
-- TrialSummary: creditors among the parties
update balance2 set area=N'Creditors' where area like N'%Parties%' and dr-cr<0 
GO
-- TrialSummary: debtors among the stations
update balance2 set area='Debtors' where area like '%station%' and dr-cr>0 
GO
-- TrialSummary: the summary rows
Select * from balance2  where (ACode in (Select Dr from Vouchers where 1=1 ) or  ACode in (Select Cr from Vouchers where 1=1 ))  order by Area,Account 
GO
-- TrialSummary: the main title of an area [main-title]
SELECT MainAccount FROM MainTitle where area=N'debtors'
GO
-- TrialSummary: the area's title written
Update Balance2 Set RCode='Receivables' Where Area=N'Debtors'
GO
-- TrialSummary: the summary per account [expense-sum]
 SELECT     Account, Area, SUM(Dr) AS Dr, SUM(Cr) AS Cr    FROM         balance2    GROUP BY Account, Area 
GO
-- ExpenseSummary: debit totals per area and account in a date range
SELECT Area, DrCode, Account, SUM(Dr) AS Dr  FROM DrView  where 1=1  and   (vdates between '07/01/2011' and '07/31/2011') GROUP BY Area, DrCode, Account Order by Area,Account
GO
-- ExpenseSummary: a debit total into the scratch table
 INSERT INTO balance2 (Account, Area, Dr, Cr, Acode, Arcode, RCode) VALUES     ('Karim Stores', 'Parties A',790,0,N'0',0,'0') 
GO
-- ExpenseSummary: credit totals per area and account
SELECT Area, CrCode, Account, SUM(Cr) AS Cr  FROM CrView  where 1=1  GROUP BY Area, CrCode, Account Order by Area,Account
GO
-- ExpenseSummary: a credit total into the scratch table
 INSERT INTO balance2 (Account, Area, Cr, Dr, Acode, Arcode, RCode) VALUES     ('Sales', 'Income',250,0,N'0',0,'0') 
GO
-- Ledger: empty the ledger scratch table
 Delete from tempvoucher 
GO
-- Ledger: the party's debits before the from-date [ledger-opening]
select sum(amount) as Dramt FROM Vouchers where    not  billno=-1 and  vdate  < '07/05/2011' and DR=101
GO
-- Ledger: the opening row when the party has no voucher
 INSERT INTO TempVoucher     (vdate, Narration, DR, CR, R, vcode, PBal,PName)  VALUES (GETDATE(), N'Previous Balance', 0, 0, 0, 0,500,N'-') 
GO
-- Ledger: the opening balance onto every row
update tempVoucher set PBal=500
GO
-- Ledger: the party's vouchers on one side
select * FROM Vouchers where not billno=-1 and 1=1 and  DR = 101 and   (vdate between '07/01/2011' and '07/31/2011') Order By VDate
GO
-- Ledger: the other party's name
select pname from parties where PCode=499
GO
-- Ledger: a voucher into the ledger, its date written year first
insert into tempvoucher (PName,DR,R,VDate,Narration,CR,vcode) values (N'Cash',500,0,'2011/07/04',N'Rice bill',0,1 )
GO
-- Ledger: the ledger [ledger-rows]
select * from tempvoucher Order by vdate,VCode
GO
-- frmCustomer.New: the customers
 Select * from Customer order by SupplierName
GO
-- frmCustomer.New: the cities
 Select City From city Order by City 
GO
-- frmCustomer.New: the countries
 Select Country from Country Order by Country 
GO
-- frmCustomer.New: the picture folders
 select * from NicTable 
GO
-- frmCustomer.New: the party types
 Select * from city 
GO
-- frmCustomer.Load: this computer's picture folder, computer name in capitals [nic-path]
select NicPath from NicTable where computers='OFFICE-1'
GO
-- frmCustomer.Load: the customer's main head, number column compared with quoted text
Select MainHeads from Customer where supplierid='101'
GO
-- frmCustomer.Load: the customer's debit [customer-dr-text]
Select Dr from Customer where supplierid='101'
GO
-- frmCustomer.Load: the customer's credit
Select Cr from Customer where supplierid='101'
GO
-- frmCustomer.Save: the customer removed before it is written again
delete from Customer where SupplierId=102
GO
-- frmCustomer.Save: the party removed before it is written again
delete from Parties where Pcode=N'102'
GO
-- frmCustomer.Save: the customer written, padded char columns
 INSERT INTO Customer (Dr,Cr,MainHeads, PartyName,SupplierID, SupplierName, ContactPerson, Address, Phone, Mobile, Fax, Country, City, SDate, CreditLimit, PaymentBal, ZipCode, Email, WebSite)  VALUES (0,0,N'-',N'-',102,'Noor Bakers',N'Noor',N'Mall Road',N'042-1',N'0300',N'-',N'Retail',N'Lahore','07/05/2011',5000,0,N'35201',N'noor@mail.pk',N'-')
GO
-- frmCustomer.Save: the customer read back
Select * from Customer where Supplierid=102
GO
-- frmCustomer.Save: the customer's party
 INSERT INTO Parties  (Phone,Email,Fax,Area,PCode, PNAME, ADR2, CITY, Country, Dr, Cr )   VALUES     (0,0,0,'-',N'102', N'Noor Bakers', N'Mall Road', N'Lahore', N'Retail',0, 0)
GO
-- frmCustomer.Email: a padded char column compared without its blanks [char-padding]
Select SupplierID from Customer where Email='noor@mail.pk'
GO
-- frmCustomer.F4: customers by a typed name part or code
Select * from Customer Where SupplierName like '%noor%' or Supplierid=0 or Address like N'%noor%' Order by SupplierName
GO
-- frmCustomer.Range: customers of a code range
 SELECT     *   FROM         Customer  WHERE     (SupplierID >= 100) AND (SupplierID <= 200)   ORDER BY SupplierID 
GO
-- RebuildParties: every party removed
delete from parties
GO
-- RebuildParties: every customer by code
Select * from Customer order by Supplierid 
GO
