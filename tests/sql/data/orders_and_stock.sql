-- Fixed statements of the order, floor, goods-received and label windows, with
-- the values the windows put into them. One statement per block; a line holding
-- only GO ends a block. A comment ending in [key] names a block whose rows the
-- corpus test checks.
-- ShowItemSaleHistory: the item's bill lines [item-sale-history]
Select * from BillReport WHERE BILLNo IS NOT NULL   and barcode=1002 and Types>=0 and types<=5  Order by Counterid,BillDate,Types,BillNo,BillTime,UserName 
GO
-- ShowItemPurchaseHistory: the item's goods-received lines
SELECT * from PurchaseReport where types=1 and barcode =1001 Order by GrnDate,Grnno 
GO
-- frmPurchaseOrder.NewNumber: highest order number of the supplier and type
SELECT MAX(PoNo) AS MaxPoNo From  POMaster Where  SupplierID =7 and types=1
GO
-- frmPurchaseOrder.New: items of the entry grid's drop-down
 SELECT  BARCODE,UAN,Description,DepartmentName,CategoryName,SectionName,COST,Price,ItemCode  FROM ItemView   ORDER BY Description 
GO
-- frmPurchaseOrder.New: the supplier list, names in any case [supplier-order]
 Select * from Supplier Order by SupplierName 
GO
-- frmPurchaseOrder.New: the label printer settings
SELECT     *     FROM         TscSetting 
GO
-- frmPurchaseOrder.New: the article list
Select * from tblArt order by id
GO
-- frmPurchaseOrder.New: the colour list
select * from tblColor 
GO
-- frmPurchaseOrder.New: the document list of the type
Select * from PoMasterView where Types=1
GO
-- frmPurchaseOrder.New: column names of the order lines from an empty result [po-fields]
Select * from PoDetailView   where 1=2 
GO
-- frmPurchaseOrder.New: the department grid of the sale stock tab
Select Margin,Departmentid as ID,DepartmentName,Types as Position from Department  Order by Types,DepartmentName 
GO
-- frmPurchaseOrder.New: departments for the department loader
Select DepartmentID,DepartmentName from Department Order by DepartmentName 
GO
-- frmPurchaseOrder.SupplierID_DblClick: items on the printed documents of one supplier [po-items-of-supplier]
Select * from items where barcode in (SELECT     BarCode   FROM         PoReport    WHERE  SupplierName = 'alpha traders')
GO
-- frmPurchaseOrder.GrdDetails: the item of a typed barcode or UAN [item-by-uan]
Select BarCode,UAN,Description,ItemCode,Price,Cost,DepartmentID,CategoryID,SectionID,Packing,DepartmentName from ItemView  Where  BarCode=0 or (UAN='ABC' and not uan='')
GO
-- frmPurchaseOrder.GrdDetails: the supplier's last price of the item
Select Price from SupplierItems Where Supplierid=7  and BarCode=1001
GO
-- frmPurchaseOrder.GrdDetails: the supplier's last quantity of the item
Select Qty from SupplierItems Where Supplierid=7  and BarCode=1001
GO
-- frmPurchaseOrder.GrdDetails: counter price of a pack item's base item [gprice]
select GPrice from Items where barcode=1002
GO
-- frmPurchaseOrder.GrdDetails: warehouse stock of the item
Select sum(wQty) as wQty from wStocks where barcode=1001
GO
-- frmPurchaseOrder.GrdDetails: floor stock of the item
Select sum(fQty) as fQty from wStocks where barcode=1001
GO
-- frmPurchaseOrder.GrdDetails: the item's stock by place
Select * from StockView  where BarCode=1001
GO
-- frmPurchaseOrder.RateGrid F4: the supplier's items matching typed words, date in style 6 [supplier-items-style6]
 SELECT  SupplierID, SupplierName, BarCode, Description, Packing,Qty, Price,Cost,Retail, convert(nvarchar(50),SDate,6) AS Sdate From SupplierItemViews where  SupplierID='7'  and description like '%rice%' and Price between  70 and 90 order by Description
GO
-- frmPurchaseOrder.RateGrid F5: all items of the supplier
 SELECT  SupplierID, SupplierName, BarCode, Description,Packing, Qty, Price,Cost,Retail, convert(nvarchar(50),SDate,6) AS Sdate From SupplierItemViews where  SupplierID='7'  order by Description
GO
-- frmPurchaseOrder.RateGrid F6: every supplier's items matching the words
 SELECT  SupplierID, SupplierName, BarCode, Description, Packing,Qty, Price,Cost,Retail, convert(nvarchar(50),SDate,6) AS Sdate From SupplierItemViews where 1=1  and description like '%milk%'  order by Description
GO
-- frmPurchaseOrder.RateGrid F7: catalogue items in the supplier item shape [catalogue-as-supplier-items]
 SELECT  '-' as SupplierID, '-' as SupplierName, BarCode, Description,Packing, 1 as Qty, Cost as Price,Cost,Price as Retail, 1 AS Sdate From Items where 1=1  and description like '%MILK%' order by Description
GO
-- frmPurchaseOrder.RateGrid F4: a typed word holding a bracket [like-typed-bracket]
 SELECT  SupplierID, SupplierName, BarCode, Description, Packing,Qty, Price,Cost,Retail, convert(nvarchar(50),SDate,6) AS Sdate From SupplierItemViews where 1=1  and description like '%[Promo]%'  order by Description
GO
-- frmPurchaseOrder.btnSave: mark the previous version of the order
update PoMaster set types=3 where PoNo=5 and Types=1
GO
-- frmPurchaseOrder.btnSave: mark the previous version's lines
update PoDetail set types=3 where PoNo=5 and Types=1
GO
-- frmPurchaseOrder.btnSave: write an order line
 INSERT INTO PODetail (Podate,wQty,expirey,P,Ctn,Unit,Bar,OldCost,Price,PoNo, BarCode, Qty,FreeQty,Cost, Discount, ItemCode, Types,R)  VALUES      ('07/04/2011',0,'01/01/1900', '(5x2+0)+0',2,0,0,	80,100, 5,1001,10,0,80,0,'--',1,1)
GO
-- frmPurchaseOrder.btnSave: write an order line with a discount
 INSERT INTO PODetail (Podate,wQty,expirey,P,Ctn,Unit,Bar,OldCost,Price,PoNo, BarCode, Qty,FreeQty,Cost, Discount, ItemCode, Types,R)  VALUES      ('07/04/2011',0,'12/12/12', '(1x20+0)+0',20,0,0,	45,50, 5,1002,20,0,45,10,'--',1,2)
GO
-- frmPurchaseOrder.btnSave: the line's pack size into the catalogue
Update items set Packing='5 kg' where  barcode=1001
GO
-- frmPurchaseOrder.btnSave: the line's position into the catalogue
Update items set Row=1 where BarCode=1001
GO
-- frmPurchaseOrder.btnSave: the item before a price change
Select * from items where barcode=1001
GO
-- frmPurchaseOrder.btnSave: log the price change
Insert into ChangeRate (Name,OldDescription,NewDescription,userid,BarCode,Cost,Price,ItemDate,Deleted,oldCost,OldPrice) values(N'Bill','Basmati Rice','Basmati Rice',N'admin',1001,80,105,'07/06/2011',1,80,100 ) 
GO
-- frmPurchaseOrder.btnSave: the item's change date
Update items set itemdate='07/06/2011' where  barcode=1001
GO
-- frmPurchaseOrder.btnSave: a new sale price
update items set Price=105 where barcode=1001
GO
-- frmPurchaseOrder.btnSave: a new cost
update items set Cost=82  where barcode=1001
GO
-- frmPurchaseOrder.btnSave: a new cost and sale price
update items set Cost=82 ,Price=105 where barcode=1001
GO
-- frmPurchaseOrder.btnSave: write the order header
INSERT INTO POMaster  (BillPages,Bookno,Billno,Total,GrandTotal,PoNo, PoDate, SupplierID, Remarks, TermName, Discount, PayMode, PayDays, Status, BranchName,GrnNo,Types) VALUES     (1,44,'B-1',1610, 1610, 5,'07/04/2011',7,'07/04/2011','Cash',0,'Cash',0,'Open','Main',0 ,1)
GO
-- frmPurchaseOrder.btnSave: the order's items in line order
select Row,cRate as Fix,iDiscount,Uan,BarCode,Description,Packing,Cost,Less,Price,GPrice,Stocked,StockDate,OpeningQty,Departmentid,Categoryid,Sectionid from items where barcode in (select barcode from poDetail where Pono=5 and Types=1) order by Row,Description 
GO
-- frmPurchaseOrder.PoDate_DateChosen: the orders of one day, date compared with = [po-date-eq]
Select * from PoMasterView where Types=1 and PODATE='07/04/2011'
GO
-- frmPurchaseOrder.PoRefresh: every order of the type
Select * from PoMasterView where Types=1
GO
-- frmPurchaseOrder.btnUnPost: orders without goods received
Select * from PoMasterView where grnno=0 and Types=1
GO
-- frmPurchaseOrder.btnNotZero: orders never received
Select * from PoMasterView WHERE Pono not in (select pono from Purchase where types=1)  
GO
-- frmPurchaseOrder.UpPostedItems: orders holding items never received
SELECT     * FROM   PoMasterView   WHERE Types = 1 AND (PoNo IN (SELECT  pono FROM PoDetail  WHERE types = 1 AND Barcode IN    (SELECT     Barcode   FROM NotGrnItems )))
GO
-- frmPurchaseOrder.SearchV: orders with a line whose computed total equals the typed text [search-total-text]
Select * from PoMasterView where Types=1 and pono in (Select Pono from PoDetailView Where Types=1 and Total ='810')
GO
-- frmPurchaseOrder.SearchV: orders with a line whose description equals the typed text
Select * from PoMasterView where Types=1 and pono in (Select Pono from PoDetailView Where Types=1 and Description ='fresh milk')
GO
-- frmPurchaseOrder.SearchV: orders with a line whose expiry date equals the typed text [search-po-expiry]
Select * from PoMasterView where Types=1 and pono in (Select Pono from PoDetailView Where Types=1 and Expirey ='01/01/1900')
GO
-- frmPurchaseOrder.SearchV: orders whose book number equals the typed text
Select * from PoMasterView where Types=1  and BookNo ='44'
GO
-- frmPurchaseOrder.PoNo_RowChosen: the order's lines [po-lines]
Select * from PoDetailView Where Types=1 and Pono=5 order by R 
GO
-- frmPurchaseOrder.PoNo_KeyStroke F3: latest sale-to-floor document of the supplier
Select max(pono) as Pono from PoMasterView where Types=5 and Supplierid=7
GO
-- frmPurchaseOrder.PoDate_Change: the supplier's last purchases, date in style 6
 SELECT  SupplierID, SupplierName, BarCode, Description, Qty, Price, convert(nvarchar(50),SDate,6) AS Sdate From SupplierItems where SupplierName='Alpha Traders' order by Description
GO
-- frmPurchaseOrder.PoDate_Change: orders of the day
Select * from PoMasterView where Types=1 and Podate='07/04/2011'
GO
-- frmPurchaseOrder.CmdCheck: clear the UAN placeholder
Update Items Set Uan='-' where Uan='0'
GO
-- frmPurchaseOrder.CmdCheck: drop the scratch table of the check
 if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[PoTesting]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[PoTesting] 
GO
-- frmPurchaseOrder.CmdCheck: copy the order's lines into the scratch table
Select * into PoTesting from PoDetailView Where Types=1 and Pono=5
GO
-- frmPurchaseOrder.CmdCheck: the order's lines for the proper-case rewrite
Select * from Podetailview where Types=1 and pono=5
GO
-- frmPurchaseOrder.CmdCheck: a description in proper case
Update items set Description='Fresh Milk' where barcode=1002
GO
-- frmPurchaseOrder.CmdCheck: lines priced at or below cost
 SELECT *   FROM  PoTesting Where  BarCode in ( SELECT  BarCode  FROM PoTesting WHERE description not in('-','Expenses','test') ) AND (Price - Cost <= 0)   order by BarCode,Description,R 
GO
-- frmPurchaseOrder.CmdCheck: barcodes on more than one line
 Select * from  PoTesting Where  BarCode in (  SELECT BarCode FROM PoTesting WHERE  description not in('-','Expenses','test')  GROUP BY BarCode, Description   HAVING      (COUNT(BarCode) > 1)  )  order by BarCode,Description,R 
GO
-- frmPurchaseOrder.CmdCheck: lines whose UAN more than one item carries [uan-duplicates]
 Select * from  PoTesting Where  BarCode in ( select Barcode from Items where uan in ( select Uan  from items where not uan in ('-',' ','Dup','DUP') Group by Uan  having Count(Uan)>1)  )  order by BarCode,Description,R 
GO
-- frmPurchaseOrder.CmdCheck: the check again drops its scratch table
 if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[PoTesting]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[PoTesting] 
GO
-- frmPurchaseOrder.CmdCheck: an empty number box leaves the statement without its number
-- expect error: the number box is empty, so the text ends in "pono=" and the database rejects it
Select * from Podetailview where Types=1 and pono=
GO
-- frmPurchaseOrder.BtnPrint: the order's lines for the print, by line
 Select * from PoReport Where not  Cost*Qty=0 and   types=1 and PoNo=5 Order by R 
GO
-- frmPurchaseOrder.BtnPrint: the order's lines for the print, by barcode
 Select * from PoReport Where not Cost*Qty=0 and   types=1 and PoNo=5 Order by Barcode 
GO
-- frmPurchaseOrder.GridTotal: the order's value over a range of lines [po-range-total]
Select sum(Qty*Cost) as Total from PoDetail where Pono=5 and Types=1 and R between 1 and 2
GO
-- frmPurchaseOrder.NewCodes: items whose description begins with a dot
 SELECT  BARCODE,UAN,Description,DepartmentName,CategoryName,SectionName,COST,Price,ItemCode  FROM ItemView  where description like '.%' ORDER BY Description 
GO
-- frmPurchaseOrder.SupItems: the supplier's items
 SELECT  BARCODE,UAN,Description,DepartmentName,CategoryName,SectionName,COST,Price,ItemCode  FROM ItemView  where barcode in ( SELECT  BarCode From SupplierItemViews where SupplierName='Alpha Traders') ORDER BY Description 
GO
-- frmPurchaseOrder.cmdBarcodeRange: items of a barcode range
select * from  items where barcode>=1001 and barcode<=1003  order by Barcode 
GO
-- frmPurchaseOrder.Items F9: pack items whose description begins with the typed word [like-word-blank]
Select * from ItemView where Description like '1001 %' and Price=1 Order by BarCode 
GO
-- frmPurchaseOrder.qText F9: items of a typed barcode list
select * from items where barcode in(1001,1002) order by Barcode
GO
-- frmPurchaseOrder.qText F8: items of a typed subquery, by description
select * from items where barcode in(select barcode from items where departmentid=1) order by Description
GO
-- frmPurchaseOrder.qText F6: items with a price error
select * from items where barcode in(select * from ErrorPrice) order by Description
GO
-- frmPurchaseOrder.d_Click: barcodes of a department
 Select  barcode from ItemView Where Departmentid= 1
GO
-- frmPurchaseOrder.btnCost: the order's items by cost
select Row,cRate as Fix,iDiscount,Uan,BarCode,Description,Packing,Cost,Less,Price,GPrice,Stocked,StockDate,OpeningQty,Departmentid,Categoryid,Sectionid from items where barcode in (select barcode from poDetail where Pono=5 and Types=1) order by Cost 
GO
-- frmPurchaseOrder.cmdAlias: every item
Select * from items   
GO
-- frmPurchaseOrder.cmdAlias: items that are no alias yet
Select * from items where itemcode not in('-','.') 
GO
-- frmPurchaseOrder.cmdAlias: an item whose description is a number becomes an alias
Update items set ItemCode='.' where barcode=1006
GO
-- frmPurchaseOrder.cmdProperCase: items with a barcode
Select * from items where barcode>0 Order by Barcode 
GO
-- frmFloorSale.btnSave: mark the previous version of a floor document
update PoMaster set types=3 where PoNo=6 and Types=5
GO
-- frmFloorSale.btnSave: write a floor line
 INSERT INTO PODetail (PoDate,wQty,expirey,P,Ctn,Unit,Bar,OldCost,Price,PoNo, BarCode, Qty,FreeQty,Cost, Discount, ItemCode, Types,R)  VALUES      ('07/05/2011',0,'01/01/1900', '(1x4+0)+0',4,0,0,	80,100, 6,1001,4,0,80,0,'--',5,1)
GO
-- frmFloorSale.btnSave: write the floor document's header
INSERT INTO POMaster  (PoNo, PoDate, SupplierID, Remarks, TermName, Discount, PayMode, PayDays, Status, BranchName,GrnNo,Types) VALUES     (6,'07/05/2011',7,'-','-',0,'-',0,'-','Main',0 ,5)
GO
-- frmFloorSale.btnSave: remove the document's ledger rows
 delete from StockDetail where types=5 and  SrNo=6
GO
-- frmFloorSale.btnSave: floor quantities per date and barcode [floor-post-rows]
 SELECT     PoDate AS sDate, BarCode, SUM(Qty) AS fQty FROM  PoDetail WHERE Types = 5 and PoNo=6 GROUP BY PODate,Pono, BarCode 
GO
-- frmFloorSale.btnSave: ledger row of a sale to the floor
INSERT INTO StockDetail    (SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types)  VALUES     (6,'07/05/2011',1001,-4,4, 0, 0, 1,5)
GO
-- frmFloorDamage.btnSave: ledger row of damage on the floor
INSERT INTO StockDetail    (SrNo,sDate, BarCode, fQty, DQty, wQty, tQty, Post, Types)  VALUES     (7,'07/05/2011',1002,-1,1, 0, 0, 1,6)
GO
-- frmFloorSale.PoNo_KeyStroke F3: latest purchase order of the supplier
 Select max(pono) as Pono from PoMasterView where Types=1 and Supplierid=7
GO
-- frmFloorSale.SupplierId_RowChosen: the supplier's purchase orders
Select * from PoMasterView where Types=1 and Supplierid=7
GO
-- frmFloorSale.PriceList_RowChosen: the order's lines
Select * from PoDetailView Where Types=1 and Pono=5
GO
-- frmFloorSale.btnDelete: remove the floor document's ledger rows
 delete from StockDetail where types=6 and  SrNo=7
GO
-- frmFloorSale.BtnPrint: the floor document's lines with a value
 Select * from PoReport Where Cost*Qty>0 and   types=5 and PoNo=6 Order by R 
GO
-- PrintLabels: empty the label queue
Delete from Pobarcode
GO
-- PrintLabels: queue one label
Insert into PoBarCode values (1001,N'Basmati Rice P',105,1)
GO
-- PrintLabels: queue another label
Insert into PoBarCode values (1002,N'Fresh Milk Pu',50,2)
GO
-- PrintLabels: read the queue back
Select * from PoBarCode  Order by R desc
GO
-- PrintLabels: queued labels ending in " P" [labels-p]
Select * from PoBarCode where description like '% P' Order by R desc
GO
-- PrintLabels: queued labels ending in " Pu"
Select * from PoBarCode where description like '% Pu' Order by R desc
GO
-- PrintLabels: empty the barcode print table
Delete from Barcode
GO
-- PrintLabels: one barcode print row with a zero-padded code
Insert into Barcode (Itemcode,Bcode,Description,SalePrice) values(1001,'!0000001001!','Basmati Rice',105)
GO
-- PrintArtLabels: an article label
Insert into PoBarCode values (1,N'A-100',1,1)
GO
-- PrintArtLabels: empty the article list
 delete  from tblArt  
GO
-- frmPurchase.New: the goods-received notes of the type
Select * from PurchaseMaster where types=1
GO
-- frmPurchase.New: column names of the goods-received lines [grn-fields]
Select * from PurchaseReport   where 1=2 
GO
-- frmPurchase.New: the supplier list with an always-true condition
Select * from Supplier where 1=1 Order by SupplierName
GO
-- frmPurchase.New: purchase orders to receive against
 SELECT    * FROM   PoMasterview where types=1   Order by SupplierName,PoNo
GO
-- frmPurchase.NewNumber: highest note number of the supplier
SELECT MAX(GrnNo) AS MaxGrnNo From  Purchase Where Types=1  and SupplierID =7
GO
-- frmPurchase.btnUnPostPo: open orders of ordinary suppliers
Select * from PoMasterView WHERE     (GrnNo = 0) AND (Types = 1) AND (NOT (Total = 0)) AND (SupplierName NOT IN ('Market','Check Stock List ( It Self Made)','Closing Suppliers')) 
GO
-- frmPurchase.PoNo_RowChosen: the order's lines with the item's cost, division by 100 [receive-lines-discount]
SELECT     PODetail.BarCode,PODetail.wQty,PoDetail.P,PoDetail.Expirey, ITEMS.Description, PODetail.Qty, PODetail.Cost,ITEMS.COST AS PreCost,PoDetail.Price,PODetail.FreeQty, PODetail.Discount,  PODetail.Qty * PODetail.Cost - PODetail.Qty * PODetail.Cost * PODetail.Discount / 100 AS Total, PODetail.ItemCode ,   dbo.Podetail.R  FROM PODetail INNER JOIN ITEMS ON PODetail.BarCode = ITEMS.BarCode  WHERE types=1 and PODetail.PoNo =5 ORDER BY  PODetail.R 
GO
-- frmPurchase.btnSave: mark the previous version of the note
update Purchase  set types=11 Where Grnno=12 and types=1
GO
-- frmPurchase.btnSave: mark the previous version's lines
update PurchaseDetail set types=11 Where Grnno=12 and types=1
GO
-- frmPurchase.btnSave: remove the note's ledger rows
Delete from  StockDetail  Where Srno=12 and types=1
GO
-- frmPurchase.btnSave: is the number taken
Select GrnNo from  Purchase where GrnNo=12 and types=1
GO
-- frmPurchase.btnSave: write a goods-received line
INSERT INTO PurchaseDetail  (GrnDate,Post,P,Price,TotalDiscount,dTotalGst,DNetTotal,dPdisc,dGst,DPLess,R,GrnNo, BarCode, Qty, FreeQty, AcceptQty, RejectQty, Cost, Total, Discount, ItemCode,   Expirey,types,wQty)  VALUES     ('07/04/2011',0,'-',100,0,0,800,0,0,0,1,12,1001,10,2,10,0,80,800,0,'--','01/01/1900',1,2) 
GO
-- frmPurchase.btnSave: write a goods-received line sold below cost
INSERT INTO PurchaseDetail  (GrnDate,Post,P,Price,TotalDiscount,dTotalGst,DNetTotal,dPdisc,dGst,DPLess,R,GrnNo, BarCode, Qty, FreeQty, AcceptQty, RejectQty, Cost, Total, Discount, ItemCode,   Expirey,types,wQty)  VALUES     ('07/04/2011',0,'-',40,0,0,900,0,0,0,2,12,1002,20,0,20,0,45,900,0,'--','12/12/12',1,0) 
GO
-- frmPurchase.btnSave: write the note's header
INSERT INTO Purchase  (Fileno,NetProfit,EntryDate,G,PLess,less,BillNo,Post,GrnNo, GrnDate, PoNO, PoDate, SupplierId, Delivery, DeliveryMode, BranchName, Status, TermName, PayMode, Discount, PayDays, Gst, Remarks,Types,UserName,Total,Pdisc,GTotal,NetTotal)  VALUES      ('0',-100,'07/06/2011',3,0,0,'INV-9',0,12,'07/04/2011',5,'07/04/2011',7,'-','-','Main','-','Cash','Cash',0,0,0,'12/12/12',1,N'admin',1700.75,0,1700.75,1700.75)
GO
-- frmPurchase.btnSave: the serial number the database gave the header [max-srno]
select max(SrNo) from Purchase
GO
-- frmPurchase.btnSave: the serial number onto the lines
update purchasedetail set SrNo=2 where Types=1 and Grnno=12
GO
-- frmPurchase.btnSave: remove the marked header
Delete from Purchase       where   types=11 and  Grnno=12
GO
-- frmPurchase.btnSave: remove the marked lines
Delete from PurchaseDetail where   types=11 and  Grnno=12
GO
-- frmPurchase.btnSave: the month's unfiled notes, net total cast to a whole number [unfiled-month]
Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, UserName, FileNo, Grn, GR, Post  from PurchaseMaster where Fileno='0' and types=1 and month(Grndate)=7 and year(GrnDate)=2011 Order by Grn,GrnDate,SupplierName 
GO
-- frmPurchase.btnSave: the month's unfiled notes in full
Select * from PurchaseMaster where year(GrnDate)=2011  and month(grndate)=7 and Fileno='0' and types=1 Order by suppliername
GO
-- frmPurchase.btnSave: mark the order received
 update PoMaster set Grnno=1 where pono=5 and types=1
GO
-- frmPurchase.btnSave: remove the note's ledger rows before posting
 delete from StockDetail where types=1 and  SrNo=12
GO
-- frmPurchase.btnSave: quantities and average cost of the note [grn-ledger-rows]
 SELECT     GrnDate AS sDate, BarCode, SUM(FreeQty + AcceptQty) AS fQty, SUM(wQty) AS wQty , SUM(dNetTotal) / SUM(FreeQty + AcceptQty)    AS avgPurchase  FROM  PurchaseDetail WHERE (Types = 1) and GrnNO=12 GROUP BY GrnDate,Grnno, BarCode HAVING      (SUM(FreeQty + AcceptQty) <> 0) AND (SUM(dNetTotal) <> 0) 
GO
-- frmPurchase.btnSave: the note's ledger row
INSERT INTO StockDetail    (SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types,AvgSale,AvgPurchase)  VALUES     (12,'07/04/2011',1001,2,8, 0, 0, 1,1,0,80)
GO
-- frmPurchase.btnSave: how many notes carry the book number
Select count(*) as t  from PurchaseMaster where types=1 and grn=3
GO
-- frmPurchase.btnSave: the notes of the book number
Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, UserName, FileNo, Grn, GR, Post  from PurchaseMaster where types=1 and grn=3
GO
-- frmPurchase.btnSave: the note's lines per item
 SELECT     BarCode, Description, SUM(Qty) AS Qty, Cost  FROM  PurchaseReport where Grnno=12 and types=1  GROUP BY BarCode, Description, Cost 
GO
-- frmPurchase.btnSave: forget the supplier's last purchase of the item
Delete from SupplierItems Where Barcode=1001 and SupplierId=7
GO
-- frmPurchase.btnSave: the supplier's last purchase of the item
insert into SupplierItems (SupplierId,SupplierName,BarCode,Description,Qty,Price,Sdate) values (7,N'Alpha Traders',1001,N'Basmati Rice',10,80,'07/04/2011')
GO
-- frmPurchase.btnSave: the note's lines for the net cost refresh
select * from purchasereport where types=1 and grnno=12
GO
-- frmPurchase.btnSave: the net cost of one line, number compared with quoted text [net-cost]
 SELECT     NetCost  FROM         PurchaseReport   WHERE     Types = 1 AND BarCode =1001 AND GrnNo = '12'
GO
-- frmPurchase.btnSave: the item's net cost
Update items set NetCost=80 where barcode=1001
GO
-- frmPurchase.GrnNo_RowChosen: the note's lines
 Select  * from PurchaseReport where Grnno=12 and types=1 order by R 
GO
-- frmPurchase.GrnNo_RowChosen: the book number of the note
Select G from Purchase Where Grnno=12
GO
-- frmPurchase.btnEdit: mark the note taken back
update Purchase  set types=12 Where types=1 and Grnno=13
GO
-- frmPurchase.btnEdit: mark its lines taken back
update PurchaseDetail  set types=12 Where types=1 and Grnno=13
GO
-- frmPurchase.btnEdit: the order is no longer received
update PoMaster set Grnno=0 where pono=9 and types=1
GO
-- frmPurchase.btnDelete: mark the note deleted
update Purchase  set types=13 Where Grnno=13 and types=12
GO
-- frmPurchase.btnDelete: mark its lines deleted
update PurchaseDetail set types=13 Where Grnno=13 and types=12
GO
-- frmPurchase.BtnPrint: the note's header
Select * from Purchase Where Types=1 and GrnNo=12
GO
-- frmPurchase.BtnPrint: the note's lines by barcode
 Select * from  PurchaseReport Where GrnNo=12  and types=1 order by BarCode 
GO
-- frmPurchase.BtnPrint: lines of items priced at or below cost [print-below-cost]
 Select * from  PurchaseReport Where BarCode in ( SELECT  BarCode  FROM PurchaseReport  WHERE GrnNo = 12 AND types=1 AND (Price - Cost <= 0) ) and GrnNo=12  and types=1 order by Description 
GO
-- frmPurchase.BtnPrint: lines of barcodes that repeat
 Select * from  PurchaseReport Where BarCode in ( SELECT BarCode FROM PurchaseReport WHERE GrnNo = 12 AND Types = 1   GROUP BY BarCode, Description   HAVING      (COUNT(BarCode) > 1) ) and GrnNo=12  and types=1 order by Description 
GO
-- frmPurchase.FileNo_DblClick: the month's unfiled notes in full
Select * from PurchaseMaster where year(GrnDate)=2011  and month(grndate)=7 and Fileno='0' and types=1 Order by suppliername
GO
-- frmPurchase.GrnDate_DateChosen: the notes of one day [grn-date-eq]
Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, UserName, FileNo, Grn, GR, Post  from PurchaseMaster where types=1 and Grndate='07/04/2011' Order by Grn,GrnDate,SupplierName 
GO
-- frmPurchase.GrnDate_DateChosen: the notes of one day in full
Select * from PurchaseMaster where grndate='07/04/2011' and types=1 Order by Grnno,GrnDate, suppliername
GO
-- frmPurchase.GrnDate_DateChosen: suppliers with a note that day [suppliers-of-day]
Select * from Supplier where  supplierid in (Select Supplierid from purchase where grndate='07/04/2011') Order by SupplierName
GO
-- frmPurchase.SearchV F4: notes having a line whose column equals the typed text
Select  GrnNo, GrnDate, PoDate, SupplierName,CAST(NetTotal AS integer) AS  NetTotal, UserName, FileNo, Grn, GR, Post  from PurchaseMaster where types=1 and GrnNo in (Select GrnNo from PurchaseReport Where Types=1 and Description ='BASMATI RICE') Order by GrnDate,SupplierName
GO
-- frmPurchase.SearchV F4: notes having a line whose date equals the typed text [search-grn-date]
Select * from PurchaseMaster where  types=1 and GrnNo in (Select GrnNo from PurchaseReport Where Types=1 and GrnDate ='07/04/2011') Order by GrnDate,SupplierName
GO
-- frmPurchase.SearchV F4: notes having a line whose computed total equals the typed text [search-grn-computed]
Select * from PurchaseMaster where  types=1 and GrnNo in (Select GrnNo from PurchaseReport Where Types=1 and GTotal ='900') Order by GrnDate,SupplierName
GO
-- frmPurchase.FChkGrn_DateChosen: the notes of a month for the check list
 Select PoDate,Grndate,G,BillNo,NetTotal from Purchase Where month(GrnDate)=7 and Year(grndate)=2011 and  Types=1 Order by G
GO
-- frmPurchase.tChkGrn_DateChosen: the notes between two dates [grn-between]
 Select PoDate,Grndate,G,BillNo,NetTotal from Purchase Where  Types=1 and GrnDate Between '07/01/2011' and '07/04/2011' Order by G
GO
-- CheckPoTesting: drop the scratch table, spelt in capitals with long blank runs
 IF EXISTS (SELECT     *                         FROM         dbo.sysobjects                         WHERE     id = object_id(N'[dbo].[PoTesting]') AND OBJECTPROPERTY(id, N'IsUserTable') = 1) DROP TABLE [dbo].[PoTesting]
GO
-- CheckPoTesting: copy the note into the scratch table
 Select * into PoTesting from  PurchaseReport WHERE  GrnNo = 12 AND Types = 1
GO
-- CheckPoTesting: the note's lines priced at or below cost [check-below-cost]
 Select *   from  PoTesting Where BarCode in (  SELECT  BarCode  FROM PoTesting  WHERE description not in('-','Expenses','test')  AND (Price - Cost <= 0) ) and GrnNo=12  and types=1 order by Description 
GO
-- CheckPoTesting: the note's repeated lines
 Select * from  PoTesting  Where BarCode in (SELECT BarCode FROM PoTesting  WHERE description not in('-','Expenses','test')   GROUP BY BarCode, Description   HAVING      (COUNT(BarCode) > 1) ) and GrnNo=12  and types=1 order by Description 
GO
-- ShowDuplicateGrnLines: repeated lines outside the dot departments
 Select * from  PurchaseReport Where DepartmentName Not Like '%.' and BarCode in ( SELECT BarCode FROM PurchaseReport WHERE DepartmentName Not Like '%.' and  GrnNo = 12 AND Types = 1   GROUP BY BarCode, Description   HAVING      (COUNT(BarCode) > 1) ) and GrnNo=12  and types=1 order by Description 
GO
-- ShowMonthPriceLines: the month's lines sold below cost [month-below-cost]
 Select * from  PurchaseReport Where Description not like '%.' and DepartmentName Not Like '%.' and BarCode in ( SELECT  BarCode  FROM PurchaseReport  WHERE DepartmentName Not Like '%.' and  month(grndate) = 7 and year(grndate)=2011 AND (Types = 1) AND (Price - Cost < 0) ) and month(grndate)=7 and year(grndate)=2011  and types=1  order by Description 
GO
-- frmPurchase.btnDouble: notes whose lines repeat a row number
 Select PoDate,Grndate,G,BillNo,NetTotal from Purchase where grnno in (SELECT     GrnNo   FROM         PurchaseDetail  WHERE      Types=1    GROUP BY GrnNo, R   HAVING      (COUNT(R) > 1)) and  Types=1 Order by G
GO
-- frmPurchase.btnErrors1: notes whose header exceeds its lines
Select * from PurchaseMaster where  types=1 and grnno in ( select Grnno from PDiffTotal WHERE     (DiffTotal > 100) ) Order by Grnno
GO
-- frmPurchase.btnErrors2: notes whose lines exceed the header, unary minus with a blank
Select * from PurchaseMaster where  types=1 and grnno in ( select Grnno from PDiffTotal WHERE     (DiffTotal < - 300) ) Order by Grnno
GO
-- frmPurchase.btnErrors3: every note of the difference view
Select * from PurchaseMaster where  types=1 and grnno in ( select Grnno from PDiffTotal ) Order by Grnno
GO
-- frmPurchase.PriceGrid_DblClick: the item's goods-received lines
SELECT * from PurchaseReport where types=1 and barcode =1002 Order by GrnDate,Grnno 
GO
-- frmMixInvoice.cmdRun: the notes of the range above a net total [mix-range]
Select * From PurchaseMaster          Where Types=1 and nettotal>5  and ( GrnDate between  '07/01/2011' and  '07/31/2011' )   Order by grnDate,Grn 
GO
-- frmMixInvoice.cmdRun: empty the reconciliation table
delete from MixInvoice 
GO
-- frmMixInvoice.cmdRun: a note into the reconciliation table, total rounded by the column
INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT)   VALUES     ('07/04/2011', N'Alpha Traders',3,1700.4,'-')
GO
-- frmMixInvoice.cmdRun: an accounts entry into the reconciliation table
INSERT INTO MixInvoice   (GrnDate, SupplierName, BookNo, Total,ACIT)   VALUES     ('07/04/2011', N'Alpha Traders',3,-1650,'AC')
GO
-- frmMixInvoice.cmdRun: rows of the shop's own name taken out
Delete from MixInvoice where SupplierName like '%Brivalto%'
GO
-- frmMixInvoice.chkError: book numbers whose balance is outside fifty [mix-balance]
 Select * from MixInvoice where bookno in ( SELECT     BookNo  FROM         MixInEqual    WHERE     (NOT (Total BETWEEN - 50 AND 50)) ) Order by Bookno,SupplierName  
GO
-- frmMixInvoice.chkOne: book numbers with one row only
 Select * from MixInvoice where bookno in   (SELECT     BookNo   FROM         MixInvoice   GROUP BY BookNo    HAVING      (COUNT(BookNo) < 2) ) 
GO
-- frmMixInvoice.chkSupplier: suppliers with one row only
 Select * from MixInvoice where  SupplierName in   (SELECT     SupplierName  FROM         MixInvoice  GROUP BY SupplierName  HAVING      (COUNT(SupplierName) < 2)) 
GO
-- frmMixInvoice.chkAll: every row [mix-all]
 Select * from MixInvoice  Order by SupplierName ,Total,Bookno 
GO
-- frmGrnChecking.CheckingReport: notes of a date range [checking-range]
Select Distinct Grnno,G,SupplierName from PurchaseReport Where types=1  and ( grndate>='07/01/2011' and grndate<='07/04/2011' ) Order by SupplierName,G
GO
-- frmGrnChecking.CheckingReport: notes with lines above their sale price outside the dot departments
Select Distinct Grnno,G,SupplierName from PurchaseReport Where types=1 and Departmentid  in (SELECT     DepartmentID FROM         Department WHERE     NOT DepartmentName LIKE N'%.%') and  types=1 and Cost>Price  and ( grndate>='07/01/2011' and grndate<='07/04/2011' ) and Description not like '%.' Order by SupplierName,G
GO
-- frmGrnChecking.CheckedGrid: the note's header
Select * from Purchase Where types=1   and Grnno=12
GO
-- frmGrnChecking.CheckedGrid: the note's lines above their sale price
 Select * from  PurchaseReport Where types=1 and Grnno=12 AND cost > Price and departmentid in (SELECT     DepartmentID FROM         Department WHERE     NOT DepartmentName LIKE N'%.%')  order by R 
GO
-- frmPurchaseOrder.btnDelete: remove the order's header
delete from PoMaster where PoNo=5 and Types=3
GO
-- frmPurchaseOrder.btnDelete: remove the order's lines
delete from PoDetail where PoNo=5 and Types=3
GO
-- frmPurchaseOrder.CmdCheck: remove the previous versions' lines
delete from Podetail where types=3 and pono=6
GO
-- frmPurchaseOrder.CmdCheck: remove the previous versions' headers
delete from PoMaster where types=3 and pono=6
GO
