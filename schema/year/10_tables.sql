-- A year database (an earlier back-office or accounts database) as the
-- back office uses it: the user editor copies the whole user table into it.
-- Batches are separated by lines holding only GO.

CREATE TABLE UserMaster (
    UserId int NULL,
    UserName nvarchar(50) NULL,
    UserPassword nvarchar(50) NULL,
    POS int NULL,
    Floats int NULL,
    Sale int NULL,
    Admin int NULL,
    Inventory int NULL,
    Accounts int NULL,
    BarCode int NULL,
    counterid varchar(50) NULL
)
GO
