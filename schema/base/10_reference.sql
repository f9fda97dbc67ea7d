-- Reference data: departments, categories, sections, suppliers, users and the
-- small code tables. Batches are separated by lines holding only GO.

-- Departments of the shop. Types is the department's position in the sale
-- reports (0 keeps it off the counters); a name ending in "." keeps its items
-- out of the stock ledger and the stock lists.
CREATE TABLE Department (
    DepartmentID int NOT NULL,
    DepartmentName nvarchar(50) NULL,
    Status int NULL,
    BranchID int NULL,
    Margin numeric(18, 2) NULL,
    DDiscount numeric(18, 2) NULL,
    Types int NULL,
    CONSTRAINT PK_Department PRIMARY KEY (DepartmentID)
)
GO

-- Categories, numbered within their department.
CREATE TABLE Category (
    CategoryID int NOT NULL,
    CategoryName nvarchar(50) NULL,
    DepartmentID int NOT NULL,
    CONSTRAINT PK_Category PRIMARY KEY (DepartmentID, CategoryID)
)
GO

-- Sections, numbered within their department and category.
CREATE TABLE Sections (
    DepartmentID int NOT NULL,
    CategoryID int NOT NULL,
    SectionID int NOT NULL,
    SectionName nvarchar(50) NULL,
    CONSTRAINT PK_Sections PRIMARY KEY (DepartmentID, CategoryID, SectionID)
)
GO

-- Suppliers of goods.
CREATE TABLE Supplier (
    MainHeads nvarchar(50) NULL,
    PartyName nvarchar(50) NULL,
    SupplierID bigint NOT NULL,
    SupplierName nvarchar(250) NULL,
    ContactPerson nvarchar(50) NULL,
    Address nvarchar(250) NULL,
    Phone nvarchar(100) NULL,
    Mobile nvarchar(50) NULL,
    Fax nvarchar(50) NULL,
    Country nvarchar(50) NULL,
    City nvarchar(50) NULL,
    SDate datetime NULL,
    CreditLimit numeric(18, 2) NULL,
    PaymentBal numeric(18, 2) NULL,
    ZipCode nvarchar(50) NULL,
    Email nvarchar(100) NULL,
    WebSite nvarchar(100) NULL,
    CONSTRAINT PK_Supplier PRIMARY KEY (SupplierID)
)
GO

-- The people who may log on to this program and to the shop's other programs,
-- with their rights (1 holds the right; POS 1 or 2) and the digits of the
-- counters they may log on from.
CREATE TABLE UserMaster (
    UserId int NOT NULL,
    UserName nvarchar(50) NULL,
    UserPassword nvarchar(50) NULL,
    Admin int NULL,
    Inventory int NULL,
    Accounts int NULL,
    Sale int NULL,
    POS int NULL,
    Floats int NULL,
    BarCode int NULL,
    CounterID varchar(50) NULL,
    Address nvarchar(250) NULL,
    Designation nvarchar(50) NULL,
    JoinDate smalldatetime NULL,
    CONSTRAINT PK_UserMaster PRIMARY KEY (UserId)
)
GO

-- Salesmen named on price changes.
CREATE TABLE BARCODEUSER (
    Userid int NOT NULL,
    users nvarchar(50) NULL,
    CONSTRAINT PK_BARCODEUSER PRIMARY KEY (Userid)
)
GO

-- Credit-bill customers of the counters.
CREATE TABLE CrUsers (
    DepartmentID int NOT NULL,
    DepartmentName nvarchar(50) NULL,
    CONSTRAINT PK_CrUsers PRIMARY KEY (DepartmentID)
)
GO

CREATE TABLE City (
    CityID int NOT NULL,
    City nvarchar(50) NULL,
    CONSTRAINT PK_City PRIMARY KEY (CityID)
)
GO

-- Countries. The supplier and customer windows read the name as Country, the
-- currency editor as Description; the computed column serves the second
-- without taking a place in the two-value insert of the code-table editor.
CREATE TABLE Country (
    CountryID int NOT NULL,
    Country nvarchar(50) NULL,
    Description AS (Country),
    CONSTRAINT PK_Country PRIMARY KEY (CountryID)
)
GO

CREATE TABLE Status (
    StatusID int NOT NULL,
    Description nvarchar(50) NULL,
    CONSTRAINT PK_Status PRIMARY KEY (StatusID)
)
GO

-- Currencies, each under a country.
CREATE TABLE Currency (
    CurrencyID int NOT NULL,
    Description nvarchar(50) NULL,
    Countryid int NULL,
    CONSTRAINT PK_Currency PRIMARY KEY (CurrencyID)
)
GO

-- Job titles, each under a status.
CREATE TABLE Designation (
    DesignationID int NOT NULL,
    Description nvarchar(50) NULL,
    StatusId int NULL,
    CONSTRAINT PK_Designation PRIMARY KEY (DesignationID)
)
GO

-- Companies and their branches.
CREATE TABLE Company (
    CompanyID int NOT NULL,
    CompanyName nvarchar(100) NULL,
    CONSTRAINT PK_Company PRIMARY KEY (CompanyID)
)
GO

CREATE TABLE Branch (
    BranchID int NOT NULL,
    BranchName nvarchar(100) NULL,
    NickName nvarchar(50) NULL,
    Address nvarchar(250) NULL,
    Phone nvarchar(100) NULL,
    Fax nvarchar(50) NULL,
    Email nvarchar(100) NULL,
    ContactPerson nvarchar(50) NULL,
    Mobile nvarchar(50) NULL,
    Active varchar(10) NULL,
    CompanyID int NULL,
    CONSTRAINT PK_Branch PRIMARY KEY (BranchID)
)
GO

-- Default label geometry, read from the first row at start: X0 and Y0 the
-- width and height of a strip of three labels (millimetres), X1 to X3 the left
-- edges of the three labels, Y1 to Y3 the text lines (printer dots).
CREATE TABLE FormPosition (
    X0 numeric(18, 3) NULL,
    X1 numeric(18, 3) NULL,
    X2 numeric(18, 3) NULL,
    X3 numeric(18, 3) NULL,
    Y0 numeric(18, 3) NULL,
    Y1 numeric(18, 3) NULL,
    Y2 numeric(18, 3) NULL,
    Y3 numeric(18, 3) NULL,
    z0 numeric(18, 3) NULL,
    z1 numeric(18, 3) NULL
)
GO
