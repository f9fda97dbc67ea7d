-- Views of a counter's till database that the back office reads. Each view is
-- a batch of its own (a line holding only GO separates them).

-- The counter's bills not yet posted to the back office.
CREATE VIEW BillMasterpost AS
SELECT     BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, Total, Cash, Less, Types, UserID,
           Shiftid AS ShiftID, CardNo
FROM       BillMaster
WHERE      post = 0
GO
