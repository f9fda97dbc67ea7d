-- Accounts tables that the voucher window reads but never writes. The voucher
-- accounts, the vouchers and their scratch tables come from the set-up
-- scripts. Batches are separated by lines holding only GO.

-- The main account title of each area of the trial summary.
CREATE TABLE MainTitle (
    area nvarchar(50) NULL,
    MainAccount nvarchar(100) NULL
)
GO
