// A new shop database built from schema/ through the database layer: the base
// tables and views, the program's start-up statements and set-up scripts, the
// views that rest on them; and a counter's till database.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/setup/SetupScripts.h"
#include "core/sql/DbError.h"
#include "core/sql/Names.h"
#include "core/sql/Recordset.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSchemaDir = BACKOFFICE_SCHEMA_DIR;
// The corpus holds the program's start-up and set-up statements as batches separated by GO lines,
// and Corpus reads it anew on every call.
const fs::path kCorpus = fs::path(BACKOFFICE_TESTS_DIR) / "schema" / "data" / "fixed_texts.sql";

// The file is read in binary so its line ends arrive unchanged; SplitBatches removes any carriage
// return itself.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing file throws, so a bad path is an error and not an empty text that would split into
    // no statements.
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The batches of a text whose batches end at lines holding only GO. The
// corpus keeps a statement's own blanks, so only the line end before GO goes.
std::vector<std::string> SplitBatches(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing carriage return is dropped so that a file with CRLF line ends still has lines
        // that equal GO exactly.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a line that is exactly GO ends a batch; GOTO on its own line or 'GO' inside a
        // statement stay text, as BatchesSplitAtGoLinesOnly shows.
        if (line == "GO") {
            // Only the single line end before GO is removed; blanks inside the statement and at
            // the ends of its own lines are kept.
            if (!current.empty() && current.back() == '\n') current.pop_back();
            // A batch of nothing but blanks, tabs and line ends is dropped instead of being run as
            // an empty statement.
            if (current.find_first_not_of(" \t\n") != std::string::npos) out.push_back(current);
            current.clear();
            continue;
        }
        // A line starting with -- is skipped only while the batch is still empty, so leading
        // comment lines vanish but comment lines inside a statement stay; in the split test "--
        // note" is dropped before the select.
        if (!current.empty() || line.rfind("--", 0) != 0) current += line + "\n";
    }
    // The last batch needs no closing GO, and since no GO follows it keeps its final line end, so
    // "GOTO\n" comes back with its newline.
    if (current.find_first_not_of(" \t\n") != std::string::npos) out.push_back(current);
    return out;
}

// Only regular files with the .sql extension are taken, sorted by full path, so the run order
// within a folder follows the file names.
std::vector<fs::path> SqlFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Each instance owns a fresh SQLite database file in its own folder, opened on construction and
// removed with the folder on destruction, so tests never share data.
class Db {
  public:
    explicit Db(const std::string& catalog) {
        // The process id keeps test processes that run at once apart, and the static atomic
        // counter keeps instances within one process apart, so no two instances share a folder.
        static std::atomic<int> n{0};
        dir_ = fixtures::TestRoot() /
               ("bo_schema_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories(dir_);
        sql::ConnectionProperties p;
        p.DataSource = "testserver";
        // The catalog name also names the database file inside the folder.
        p.InitialCatalog = catalog;
        conn_ = std::make_unique<sql::SqliteConnection>(p, (dir_ / (catalog + ".sqlite")).string(),
                                                        true);
        // The connection is opened here, so a constructed Db is ready for Execute at once.
        conn_->Open();
    }
    ~Db() {
        // The connection goes first so the database file is released before its folder is removed.
        conn_.reset();
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir_, ec);
    }
    // The live connection, valid only while this Db exists.
    sql::SqliteConnection& c() { return *conn_; }

    // Runs every batch of every file of a folder; a failing batch is a test
    // failure naming the file and the database's message.
    void RunFolder(const fs::path& dir) {
        // Files run in sorted order and batches in file order, so a later file or batch may rely
        // on objects an earlier one made.
        for (const auto& f : SqlFiles(dir)) {
            for (const auto& batch : SplitBatches(ReadFile(f))) {
                try {
                    conn_->Execute(batch);
                } catch (const std::exception& e) {
                    // The failure is recorded and the loop goes on, so one bad batch does not hide
                    // the failures of the batches after it.
                    ADD_FAILURE() << f.filename() << ": " << e.what() << "\n" << batch;
                }
            }
        }
    }

    // The column names of a table or view, empty when it cannot be read.
    std::vector<std::string> Columns(const std::string& object, std::string* error = nullptr) {
        try {
            // The condition 1=2 yields no rows but the result still carries the field list, which
            // is all that is read.
            sql::Recordset rs = conn_->Execute("select * from " + object + " where 1=2");
            std::vector<std::string> names;
            for (int i = 0; i < rs.FieldCount(); ++i) names.push_back(rs.FieldName(i));
            return names;
        } catch (const std::exception& e) {
            // The database message is handed back only when the caller asks for it; the empty list
            // alone does not say why the object could not be read.
            if (error) *error = e.what();
            return {};
        }
    }

    // Reads the first column of the first row, for single-figure queries such as sums and counts.
    double Number(const std::string& query) {
        sql::Recordset rs = conn_->Execute(query);
        // An empty result throws instead of giving a number, so a query that matches nothing fails
        // the test.
        if (rs.Eof()) throw std::runtime_error("no row: " + query);
        return rs.Field(0).Number();
    }

  private:
    // Folder holding the database file; it and everything in it are removed in the destructor.
    fs::path dir_;
    // Owns the connection, which the destructor resets before dir_ is removed.
    std::unique_ptr<sql::SqliteConnection> conn_;
};

// One object to check and the column names the program uses on it; with an empty list only the
// read itself is checked.
struct ObjectColumns {
    const char* object;
    std::vector<const char*> columns;
};

// Checks that each object can be read and has the named columns (any case).
void ExpectColumns(Db& db, const std::vector<ObjectColumns>& table) {
    for (const auto& oc : table) {
        // Every failure inside this pass of the loop is labelled with the object's name.
        SCOPED_TRACE(oc.object);
        std::string err;
        sql::Recordset rs;
        try {
            // The same no-row select as Columns, but a failure here is reported and that object's
            // column checks are skipped.
            rs = db.c().Execute(std::string("select * from ") + oc.object + " where 1=2");
        } catch (const std::exception& e) {
            ADD_FAILURE() << oc.object << " cannot be read: " << e.what();
            continue;
        }
        for (const char* col : oc.columns)
            EXPECT_GE(rs.FieldIndex(col), 0) << oc.object << " lacks the column " << col;
    }
}

// Tables and views of the base schema, with the columns the program names.
const std::vector<ObjectColumns> kBaseObjects = {
    {"Department",
     {"DepartmentID", "DepartmentName", "Status", "BranchID", "Margin", "DDiscount", "Types"}},
    {"Category", {"CategoryID", "CategoryName", "DepartmentID"}},
    {"Sections", {"DepartmentID", "CategoryID", "SectionID", "SectionName"}},
    {"Supplier",
     {"MainHeads", "PartyName", "SupplierID", "SupplierName", "ContactPerson", "Address", "Phone",
      "Mobile", "Fax", "Country", "City", "SDate", "CreditLimit", "PaymentBal", "ZipCode", "Email",
      "WebSite"}},
    {"UserMaster",
     {"UserId", "UserName", "UserPassword", "Admin", "Inventory", "Accounts", "Sale", "POS",
      "Floats", "BarCode", "CounterID", "Address", "Designation", "JoinDate"}},
    {"BARCODEUSER", {"Userid", "users"}},
    {"CrUsers", {"DepartmentID", "DepartmentName"}},
    {"City", {"CityID", "City"}},
    {"Country", {"CountryID", "Country", "Description"}},
    {"Status", {"StatusID", "Description"}},
    {"Currency", {"CurrencyID", "Description", "Countryid"}},
    {"Designation", {"DesignationID", "Description", "StatusId"}},
    {"Branch",
     {"BranchID", "BranchName", "NickName", "Address", "Phone", "Fax", "Email", "ContactPerson",
      "Mobile", "Active", "CompanyID"}},
    {"Company", {"CompanyID", "CompanyName"}},
    {"FormPosition", {"X0", "X1", "X2", "X3", "Y0", "Y1", "Y2", "Y3", "z0", "z1"}},
    {"ITEMS", {"PurchaseQty",  "SaleQty",     "Less",
               "Percents",     "DisRange",    "Row",
               "iDiscount",    "wOpeningQty", "wCurrentQty",
               "wDamage",      "wBalance",    "wCtn",
               "Ctn",          "NetCost",     "Packing",
               "CRate",        "ItemCode",    "BARCODE",
               "UAN",          "Description", "LongDescription",
               "DepartmentID", "CategoryID",  "SectionID",
               "COST",         "Price",       "OpeningQty",
               "CurrentQty",   "ReOrderQty",  "MaxQty",
               "MinQty",       "ItemDate",    "StockDate",
               "Stocked",      "GPrice",      "OpenCost",
               "Damage",       "Balance",     "fCurrentQty"}},
    {"ChangeRate",
     {"Name", "OldDescription", "NewDescription", "userid", "BarCode", "Cost", "Price", "ItemDate",
      "Deleted", "OldCost", "OldPrice"}},
    {"NotGrnItems", {"Barcode"}},
    {"ErrorPrice", {"Barcode"}},
    {"PoBarCode", {"BarCode", "Description", "Price", "R"}},
    {"Barcode", {"Itemcode", "Bcode", "Description", "SalePrice"}},
    {"PoMaster",
     {"PoNo", "Types", "PoDate", "SupplierID", "Remarks", "TermName", "Discount", "PayMode",
      "PayDays", "Status", "BranchName", "GrnNo"}},
    {"PODetail",
     {"PoNo", "Types", "R", "BarCode", "Qty", "FreeQty", "Cost", "Discount", "Price", "OldCost",
      "ItemCode", "P", "Ctn", "Unit", "Bar"}},
    {"Purchase", {"Fileno",     "NetProfit", "EntryDate",    "G",          "PLess",    "less",
                  "BillNo",     "Post",      "GrnNo",        "GrnDate",    "PoNO",     "PoDate",
                  "SupplierId", "Delivery",  "DeliveryMode", "BranchName", "Status",   "TermName",
                  "PayMode",    "Discount",  "PayDays",      "Gst",        "Remarks",  "Types",
                  "UserName",   "Total",     "Pdisc",        "GTotal",     "NetTotal", "SrNo"}},
    {"PurchaseDetail",
     {"Post",      "P",         "Price", "TotalDiscount", "dTotalGst", "DNetTotal", "dPdisc",
      "dGst",      "DPLess",    "R",     "GrnNo",         "BarCode",   "Qty",       "FreeQty",
      "AcceptQty", "RejectQty", "Cost",  "Total",         "Discount",  "ItemCode",  "Expirey",
      "types"}},
    {"SupplierItems",
     {"SupplierId", "SupplierName", "BarCode", "Description", "Qty", "Price", "Sdate"}},
    {"StockDetail", {"sDate", "SrNo", "BarCode", "wQty", "fQty", "dQty", "tQty", "Post", "Types"}},
    {"MixInvoice", {"GrnDate", "SupplierName", "BookNo", "Total", "ACIT"}},
    {"ClosingStock", {"Barcode", "PQty", "Cost", "TotalPurchase", "SQty", "Sales", "TotalSales"}},
    {"ClosingTable", {"MonthClosing", "Departmentid", "DepartmentName", "Amount"}},
    {"BillMaster",
     {"BillNo", "BillDate", "BillTime", "UserName", "CounterID", "ShiftName", "Total", "Cash",
      "Less", "Types", "UserID", "Shiftid", "CardNo", "post"}},
    {"BillDetail",
     {"BillDate", "BillNo", "BarCode", "Qty", "Price", "Cost", "ItemCode", "Types", "UserID",
      "shiftid", "CounterID", "Post", "cPrice", "iDiscount", "Total", "gTotal", "Profit"}},
    {"BillMasterClear",
     {"BillNo", "BillDate", "BillTime", "UserName", "CounterID", "ShiftName", "Total", "Cash",
      "Less", "Types", "UserID", "Shiftid", "CardNo", "post"}},
    {"BillDetailClear",
     {"BillDate", "BillNo", "BarCode", "Qty", "Price", "Cost", "ItemCode", "Types", "UserID",
      "shiftid", "CounterID", "Post", "cPrice", "iDiscount", "Total", "gTotal", "Profit"}},
    {"SaleTable", {"Counter", "Shift", "Cash", "Cards", "CrBills", "Returnss"}},
    {"MainTitle", {"area", "MainAccount"}},
    {"tempgrns", {}},
    {"MartBackeryDiffrence",
     {"sDate", "MartSale", "BackerySale", "BackeryPurchase", "BackerySaleReturn",
      "OpeningMartSale"}},
    {"DepartmentNetPurchaseSale",
     {"DepartmentID", "DepartmentName", "CashSale", "CreditSale", "CrBiills", "ReturnSale",
      "PerDay", "TNetSale", "Types", "Discount", "NetSale"}},
    {"DeptPurchaseSale",
     {"DepartmentID", "DepartmentName", "Purchase", "Opening", "Sales", "Closing", "NetSale",
      "Percents", "TPurchase", "Types", "Discount"}},
    {"DepartmentNetSale",
     {"DepartmentID", "DepartmentName", "CashSale", "CreditSale", "CrBiills", "ReturnSale",
      "NetSale", "TNetSale", "Types"}},
    {"BARS2", {"Rno", "BarCode"}},
    {"stockreport",
     {"StockDate", "OpenQty", "Department", "BarCode", "Description", "PQty", "PRQty", "Sale",
      "SReturn", "Change", "PCost", "SPrice", "Rno"}},
    // views
    {"StockView", {"BarCode", "wQty", "fQty", "dQty", "tQty"}},
    {"wStocks", {"barcode", "wQty", "fQty"}},
    {"SupplierItemViews",
     {"SupplierID", "SupplierName", "BarCode", "Description", "Packing", "Qty", "Price", "Cost",
      "Retail", "SDate"}},
    {"PoReport", {"Types", "PoNo", "R", "Barcode", "Cost", "Qty", "SupplierName"}},
    {"PurchaseReport", {"GrnNo",         "Types",        "GrnDate",  "G",        "PoNo",
                        "Fileno",        "SupplierName", "R",        "Row",      "BarCode",
                        "Description",   "Packing",      "ItemCode", "Qty",      "FreeQty",
                        "AcceptQty",     "Cost",         "Price",    "Discount", "Total",
                        "GTotal",        "dNetTotal",    "NetCost",  "Expirey",  "Departmentid",
                        "DepartmentName"}},
    {"PurchaseDetailView",
     {"BarCode", "Description", "AcceptQty",      "FreeQty",      "R",        "Cost", "Price",
      "total",   "dNetTotal",   "DepartmentName", "departmentid", "Grnno",    "g",    "GrnDate",
      "PoDate",  "EntryDate",   "SupplierName",   "Supplierid",   "UserName", "Types"}},
    {"PDiffTotal", {"Grnno", "DiffTotal"}},
    {"MixInEqual", {"BookNo", "Total"}},
    {"BillReport",
     {"BILLNo", "BillDate", "BillTime", "CounterID", "UserID", "UserName", "ShiftID",
      "Departmentid", "DepartmentName", "BarCode", "Description", "Row", "Qty", "Price", "Cost",
      "Total", "Types"}},
    {"BillReportClear",
     {"BILLNo", "BillDate", "BillTime", "CounterID", "UserID", "UserName", "ShiftID",
      "Departmentid", "DepartmentName", "BarCode", "Description", "Row", "Qty", "Price", "Cost",
      "Total", "Types"}},
    {"itemv",
     {"ItemCode", "BARCODE", "UAN", "Description", "GPrice", "CRate", "Cost", "LongDescription",
      "iDiscount", "Departmentid", "Less", "ItemDate"}},
    {"MSaleReport", {"CounterId", "ShiftID", "Total", "types", "Billdate"}},
    {"StockProfitView", {"Departmentid", "DepartmentName", "ClosingStock"}},
    {"BillSumQty",
     {"DepartmentName", "Departmentid", "BarCode", "Description", "Qty", "Price", "Profit",
      "BillDate", "Types"}},
    {"TransDetail",
     {"DepartmentName", "Departmentid", "BarCode", "Description", "Qty", "Total", "BillDate",
      "Types", "Stocked"}},
    {"DepartmentView2", {"DepartmentID", "BillDate", "gTotal"}},
    {"BackeryPurchase", {"GrnDate", "NetTotal", "Types"}},
    {"DepartmentPurChase",
     {"Types", "DepartmentID", "DepartmentName", "SupplierID", "SupplierName", "GrnNo", "Grn",
      "GrnDate", "PoNo", "PoDate", "BillNo", "FileNo", "UserName", "NetTotal"}},
    {"SupplierStock", {"R", "barcode", "SupplierName"}},
};

// Columns the set-up scripts add with a plain ALTER TABLE ... ADD: the base
// tables must not have them yet, or the scripts' statements would fail.
const std::vector<ObjectColumns> kScriptAddedColumns = {
    {"ITEMS", {"Closing"}},
    {"PoMaster", {"Total", "GrandTotal", "Bookno", "Billno", "BillPages"}},
    {"Purchase", {"BillPages"}},
    {"StockDetail", {"AvgSale", "AvgPurchase", "sQty"}},
    {"Supplier", {"STypes"}},
    {"BillDetail", {"Saleid", "Free"}},
    {"PODetail", {"wqty", "expirey", "PoDate"}},
    {"PurchaseDetail", {"wqty", "GrnDate", "Srno"}},
    {"Department", {"Departments"}},
};

// What the program reads once the set-up scripts and the views resting on
// them are in place.
const std::vector<ObjectColumns> kAfterSetupObjects = {
    {"SaleCheckTable",
     {"SaleDate", "CheckTime", "Shift", "Cashier", "CounterID", "LastBillno", "ComputerSale",
      "NetSale", "Difference"}},
    {"DepartmentView",
     {"BillDate", "TYPES", "DepartmentID", "DepartmentName", "dTypes", "Total", "gTotal",
      "Discount", "Profit"}},
    {"Customer",
     {"SupplierID", "SupplierName", "City", "Country", "SDate", "PaymentBal", "Dr", "Cr",
      "Balance"}},
    {"PoMasterView",
     {"SupplierName",  "PoNo",    "PoDate",      "ReMarks",    "TermName", "Discount",
      "PayMode",       "PayDays", "Status",      "BranchName", "GrnNo",    "SupplierId",
      "ContactPerson", "Address", "Phone",       "Mobile",     "Fax",      "Country",
      "City",          "SDate",   "CreditLimit", "PaymentBal", "ZipCode",  "Email",
      "WebSite",       "Bookno",  "Billno",      "BillPages",  "Total",    "GrandTotal",
      "Types"}},
    {"PurchaseMaster",
     {"GrnNo", "GrnDate", "PoDate", "SupplierName", "NetTotal", "UserName", "FileNo", "Grn", "GR",
      "Post", "Types", "g", "EntryDate", "Supplierid"}},
    {"PoDetailView",
     {"R",     "BarCode", "Description",    "P",        "Ctn",     "Unit",  "Qty",
      "wQty",  "FreeQty", "Cost",           "Discount", "OldCost", "Total", "ItemCode",
      "Price", "Retail",  "DepartmentName", "Expirey",  "Types",   "PoNo"}},
    {"BillDate", {"SaleDate"}},
    {"Parties", {"PCode", "PNAME", "Area", "Dr", "Cr", "Balance", "tPurchase", "tSale"}},
    {"Vouchers",
     {"VCode", "VDate", "Vname", "Narration", "DR", "CR", "Amount", "BILLNO", "TransType", "Store",
      "cDates", "Post", "RNo"}},
    {"MultiVouchers", {"VCode", "Date", "ADr", "ACr", "Amount", "cDates", "RNo"}},
    {"Balance", {"Account", "Area", "Dr", "Cr", "Acode", "Arcode", "RCode", "City"}},
    {"balance2", {"Account", "Area", "Dr", "Cr", "Acode", "Arcode", "RCode", "City"}},
    {"ItemView",
     {"BARCODE", "Description", "DepartmentName", "CategoryName", "SectionName", "Closing", "Row",
      "GPrice"}},
    {"TempVoucher", {"VDate", "Narration", "PName", "DR", "CR", "R", "PBal", "vcode"}},
    {"LessTable", {"Barcode"}},
    {"DotDepartment", {"BARCODE", "Departments"}},
    {"ProfitReport",
     {"sDate", "BarCode", "Qty", "avgSale", "avgPurchase", "Profit", "DepartmentName"}},
    {"TblArt", {"ID", "Color", "ARTNO", "Qty"}},
    {"tblColor", {"ID", "Color"}},
    {"TscSetting",
     {"SrNO", "X0", "Y0", "X1", "Y1", "X2", "X3", "ComputerName", "PrinterName", "FontNames"}},
    {"BillDetailProfit",
     {"BarCode", "BillDate", "Qty", "Cost", "Price", "Total", "Profit", "DepartmentName"}},
    {"ITEMS", {"Closing"}},
    {"PoMaster", {"Total", "GrandTotal", "Bookno", "Billno", "BillPages"}},
    {"StockDetail", {"AvgSale", "AvgPurchase", "sQty"}},
    {"BillDetail", {"Saleid", "Free"}},
    {"PODetail", {"wqty", "expirey", "PoDate"}},
    {"PurchaseDetail", {"wqty", "GrnDate", "Srno"}},
    // views over what the scripts add
    {"GrnStock", {"GrnNo", "sDate", "BarCode", "wQty", "fQty", "avgPurchase", "types"}},
    {"DrView", {"Area", "DrCode", "Account", "Dr", "vdates"}},
    {"CrView", {"Area", "CrCode", "Account", "Cr", "vdates"}},
    {"DeletedItems",
     {"BARCODE", "Description", "DepartmentName", "CategoryName", "Closing", "Row"}},
    {"SupplierWiseStock",
     {"Departmentid", "DepartmentName", "Barcode", "Description", "PurchaseQty", "SaleQty", "COST",
      "Price"}},
};

// Statements of the corpus that fail where they stand, by a text they hold.
struct ExpectedFailure {
    // A text searched for in each corpus statement; the first entry whose text occurs marks that
    // statement as one that must fail.
    const char* text;
    // Shown only in the failure message when such a statement succeeds.
    const char* reason;
};

// On a database that holds only the base schema, running the corpus once in
// its order.
const std::vector<ExpectedFailure> kFirstRunFailures = {
    {"update podetail set wqty=0",
     "PODetail.wqty comes with set-up script \"10\", which runs later"},
    {"update Purchasedetail set wqty=0", "PurchaseDetail.wqty comes with set-up script \"10\""},
    {"update Podetail set expirey=", "PODetail.expirey comes with set-up script \"10\""},
    {"UPDATE    Customer SET", "Customer is created by the script \"Settings\", which runs later"},
    {"drop view podetailview", "a plain drop of a view that is not there yet (skip script \"12\")"},
    {"drop view dotdepartment", "a plain drop of a view that is not there yet (skip script \"9\")"},
    {"drop view profitReport", "a plain drop of a view that is not there yet (skip script \"9\")"},
    {"drop table tblArt", "a plain drop of a table that is not there yet (skip script \"9\")"},
    {"drop table tblColor", "a plain drop of a table that is not there yet (skip script \"9\")"},
    {"drop view BillDetailProfit",
     "a plain drop of a view that is not there yet (skip script \"13\")"},
};

// Running the corpus a second time: every start-up statement now succeeds; what
// the skip scripts create without a test, or add, is there and is refused.
const std::vector<ExpectedFailure> kSecondRunFailures = {
    {"ALTER TABLE", "the column exists: a second add is refused"},
    {"CREATE TABLE [dbo].[Customer]", "kept when it exists"},
    {"CREATE TABLE [dbo].[SalemanID]", "kept when it exists"},
    {"CREATE TABLE [dbo].[NicTable]", "kept when it exists"},
    {"CREATE TABLE [dbo].[BillDate]", "kept when it exists"},
    {"CREATE TABLE [dbo].[Vouchers]", "kept when it exists"},
    {"CREATE TABLE [dbo].[TscSetting]", "kept when it exists"},
};

// Reads and splits the corpus file again on every call, so each caller gets the statements in file
// order.
std::vector<std::string> Corpus() {
    return SplitBatches(ReadFile(kCorpus));
}

// Runs the corpus in order; each statement must succeed unless the list names
// it. Every entry of the list must meet at least one statement.
void RunCorpus(Db& db, const std::vector<ExpectedFailure>& failures, const char* pass) {
    // Counts the statements each expected failure matched, so an entry that matched none can be
    // reported at the end.
    std::vector<int> used(failures.size(), 0);
    for (const auto& stmt : Corpus()) {
        int expected = -1;
        // Entries are tried in list order and matched as case-sensitive substrings, so a broad
        // text such as "ALTER TABLE" in the second-run list marks every statement that holds it.
        for (size_t i = 0; i < failures.size(); ++i)
            if (stmt.find(failures[i].text) != std::string::npos) {
                expected = static_cast<int>(i);
                break;
            }
        std::string error;
        bool ok = true;
        // Every statement runs whether or not it is expected to fail, so what the succeeding ones
        // create is there for the statements after them.
        try {
            db.c().Execute(stmt);
        } catch (const std::exception& e) {
            ok = false;
            error = e.what();
        }
        if (expected >= 0) {
            ++used[expected];
            // A listed statement that succeeds is a failure too, so the list cannot keep an entry
            // whose reason no longer holds.
            EXPECT_FALSE(ok) << pass << ": expected to fail (" << failures[expected].reason << ")\n"
                             << stmt;
        } else {
            // An unlisted statement that fails is reported with the database's message and the
            // statement's text.
            EXPECT_TRUE(ok) << pass << ": " << error << "\n" << stmt;
        }
    }
    // An entry that no statement holds points at text that is no longer in the corpus.
    for (size_t i = 0; i < failures.size(); ++i)
        EXPECT_GT(used[i], 0) << pass << ": no statement holds \"" << failures[i].text << "\"";
}

// Each test gets its own database with the base folder already run; BuildAll adds the corpus and
// the post_setup folder on top of it.
class SchemaTest : public ::testing::Test {
  protected:
    // Built anew for each test, so no test sees another's rows or objects.
    Db db{"Brivalto"};
    // The base folder runs before every test, so each test starts from the base schema alone.
    void SetUp() override { db.RunFolder(kSchemaDir / "base"); }
    void BuildAll() {
        // The post_setup views rest on objects the corpus creates, so the corpus must run before
        // that folder.
        RunCorpus(db, kFirstRunFailures, "first run");
        db.RunFolder(kSchemaDir / "post_setup");
    }
};

TEST(SchemaFiles, BatchesSplitAtGoLinesOnly) {
    // The leading comment line is dropped, 'GO' inside a string and the GOTO line do not split,
    // and the last batch keeps its newline because no GO follows it.
    auto b = SplitBatches("-- note\nselect 'GO' as x\nGO\n  keep  \nGO\nGOTO\n");
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], "select 'GO' as x");
    EXPECT_EQ(b[1], "  keep  ");
    EXPECT_EQ(b[2], "GOTO\n");
}

TEST(SchemaFiles, CorpusHoldsTheStatementsInOrder) {
    auto c = Corpus();
    // The count pins the corpus, and the index checks below rely on the order, so adding, removing
    // or moving a statement changes them.
    ASSERT_EQ(c.size(), 88u);
    // The first statement keeps its leading blank, since SplitBatches trims nothing but the line
    // end before GO.
    EXPECT_EQ(c.front().rfind(" if not exists (select * from dbo.sysobjects where id = "
                              "object_id(N'[dbo].[SaleCheckTable]')",
                              0),
              0u);
    EXPECT_EQ(c[1], "update podetail set wqty=0 where wqty is null");
    // Index 8 is the label geometry select, where TheProgramsSetUpScriptsBuildOnTheBase stops
    // running the start-up statements.
    EXPECT_EQ(c[8], "Select * from FormPosition ");
    EXPECT_EQ(
        c.back().rfind("CREATE VIEW [dbo].[BillDetailProfit] AS SELECT     TOP (100) PERCENT", 0),
        0u);
}

TEST_F(SchemaTest, BaseHasEveryObjectWithItsColumns) {
    // Every base table and view must be readable and carry each column the program names on it.
    ExpectColumns(db, kBaseObjects);
}

TEST_F(SchemaTest, BaseLeavesTheScriptAddedColumnsToTheScripts) {
    // Each table must be readable yet lack every column a script adds, since a second plain ADD of
    // a column is refused.
    for (const auto& oc : kScriptAddedColumns) {
        auto cols = db.Columns(oc.object);
        // An unreadable table would give an empty list and let the absence checks below pass
        // without checking anything, so it stops the test.
        ASSERT_FALSE(cols.empty()) << oc.object;
        for (const char* c : oc.columns)
            EXPECT_TRUE(std::none_of(cols.begin(), cols.end(),
                                     [&](const std::string& n) { return sql::SameName(n, c); }))
                << oc.object << " already has " << c;
    }
    // These objects are made by the program's own scripts and must not be in the base at all.
    for (const char* owned :
         {"Customer", "SaleCheckTable", "ItemView", "Parties", "Vouchers", "BillDate"})
        EXPECT_TRUE(db.Columns(owned).empty()) << owned << " belongs to the program's own scripts";
}

TEST_F(SchemaTest, WorkTablesWrittenByPositionHaveExactlyTheirPlaces) {
    // The computed columns take no place in an insert without a column list.
    const char* inserts[] = {
        "Insert into PoBarCode values (123,N'Tea',45.5,3)",
        "INSERT INTO BARS2 VALUES(4,123)",
        "insert into tempgrns values(15000001)",
        "Insert into DepartmentNetPurchaseSale values(1,'Grocery',100,50,300,-40,0,110,1,0)",
        "Insert into DepartmentNetSale values(1,'Grocery',10,20,30,-5,0,55,1)",
        "Insert into City values(4,'Alpha')",
        "Insert into Country values(2,'Utopia')",
    };
    // Each insert supplies one value per column that is not computed, so a table with a place too
    // many or too few throws here.
    for (const char* s : inserts) EXPECT_NO_THROW(db.c().Execute(s)) << s;
    // NetSale is not among the ten values given, yet reads 190, so it is computed by the schema
    // from the inserted figures.
    EXPECT_DOUBLE_EQ(db.Number("select NetSale from DepartmentNetPurchaseSale"), 190);
    sql::Recordset rs =
        db.c().Execute("select Country, Description from Country where CountryID=2");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Text("Description"), "Utopia");
    // Both columns read the one inserted name, so one of them is derived from the other.
    EXPECT_EQ(rs.Text("Country"), "Utopia");
    // A day row of the mart and bakery report starts with 0 in the bakery's columns.
    db.c().Execute(
        " INSERT INTO MartBackeryDiffrence    (sDate, MartSale)    VALUES     ('07/04/2011',500)");
    rs = db.c().Execute("select * from MartBackeryDiffrence where sDate='07/04/2011'");
    ASSERT_FALSE(rs.Eof());
    for (const char* col :
         {"BackerySale", "BackeryPurchase", "BackerySaleReturn", "OpeningMartSale"}) {
        EXPECT_FALSE(rs.IsNull(col)) << col;
        EXPECT_DOUBLE_EQ(rs.Number(col), 0) << col;
    }
}

// The figures traced here: 50 less 5 gives 45, an item with Less unset keeps 45.5, and after the
// update 50 less 7.5 gives 42.5, which itemv shows unchanged.
TEST_F(SchemaTest, ItemGrossPriceIsPriceLessTheReduction) {
    db.c().Execute(
        "INSERT INTO ITEMS (BARCODE, Description, Price, Less) VALUES (1, N'Milk', 50, 5)");
    db.c().Execute("INSERT INTO ITEMS (BARCODE, Description, Price) VALUES (2, N'Tea', 45.5)");
    EXPECT_DOUBLE_EQ(db.Number("select GPrice from ITEMS where BARCODE=1"), 45);
    EXPECT_DOUBLE_EQ(db.Number("select GPrice from ITEMS where BARCODE=2"), 45.5);
    db.c().Execute("update ITEMS set Less=7.5 where BARCODE=1");
    EXPECT_DOUBLE_EQ(db.Number("select GPrice from ITEMS where BARCODE=1"), 42.5);
    EXPECT_DOUBLE_EQ(db.Number("select GPrice from itemv where BARCODE=1"), 42.5);
    // The barcode is the item's key.
    try {
        // Reaching the next line means the duplicate was stored, which is the failure case; a
        // DbError of another kind still fails on the number check below.
        db.c().Execute("INSERT INTO ITEMS (BARCODE, Description) VALUES (1, N'Again')");
        ADD_FAILURE() << "a second item with barcode 1 was stored";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), sql::kDuplicateKeyError);
    }
}

// The cases fit Total as Qty times Price, gTotal as Total less iDiscount percent, and Profit as
// gTotal less Qty times Cost: 2 x 50 = 100, less 10 percent is 90, less 2 x 30 gives 30; for the
// return each figure is negated; NULL discount and cost count as nothing; 1.5 x 10 = 15 less 1.5 x
// 12 gives -3.
TEST_F(SchemaTest, BillLineValuesAreComputed) {
    struct Case {
        const char* qty;
        const char* price;
        const char* discount;
        const char* cost;
        double total, gTotal, profit;
    } cases[] = {
        {"2", "50", "10", "30", 100, 90, 30},
        {"-2", "50", "10", "30", -100, -90, -30},  // a posted return
        {"3", "19.99", "NULL", "NULL", 59.97, 59.97, 59.97},
        {"1.5", "10", "0", "12", 15, 15, -3},
    };
    // Each case gets its own BillNo so the select reads back only the row just inserted.
    int n = 1;
    for (const auto& c : cases) {
        std::string insert =
            "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, iDiscount, Cost, "
            "Types, CounterID) "
            "VALUES ('07/04/2011', " +
            std::to_string(n) + ", 1, " + c.qty + ", " + c.price + ", " + c.discount + ", " +
            c.cost + ", 1, 1)";
        db.c().Execute(insert);
        sql::Recordset rs = db.c().Execute(
            "select Total, gTotal, Profit from BillDetail where BillNo=" + std::to_string(n));
        ASSERT_FALSE(rs.Eof()) << insert;
        // A tolerance is used because results such as 3 x 19.99 are not exact in binary floating
        // point.
        EXPECT_NEAR(rs.Number("Total"), c.total, 1e-9) << insert;
        EXPECT_NEAR(rs.Number("gTotal"), c.gTotal, 1e-9) << insert;
        EXPECT_NEAR(rs.Number("Profit"), c.profit, 1e-9) << insert;
        ++n;
    }
}

TEST_F(SchemaTest, PostingABillTwiceIsADuplicateKey) {
    const std::string bill =
        "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
        "Total, Cash, Less, Types, "
        "UserID, Shiftid, CardNo, post) values( 7,'07/04/2011','7/4/2011 10:15:00 "
        "AM','Ali',3,'Morning',";
    // The first posting of the bill is stored.
    db.c().Execute(bill + "100,100,0,1,2,1,'',0)");
    try {
        // An identical second posting must fail with the duplicate-key number; a success falls
        // through to ADD_FAILURE.
        db.c().Execute(bill + "100,100,0,1,2,1,'',0)");
        ADD_FAILURE() << "the same bill was stored twice";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), sql::kDuplicateKeyError);
    }
    // Same number on the same counter and day, other type or other counter: other bills.
    EXPECT_NO_THROW(db.c().Execute(bill + "-20,20,0,4,2,1,'',0)"));
    EXPECT_NO_THROW(
        db.c().Execute("INSERT INTO BillMaster (BillNo, BillDate, CounterID, Types) VALUES (7, "
                       "'07/04/2011', 4, 1)"));
    // Three rows: the first posting, the other type and the other counter.
    EXPECT_DOUBLE_EQ(db.Number("select count(*) from BillMaster"), 3);
}

TEST_F(SchemaTest, FormPositionHoldsOneRowOfLabelGeometry) {
    sql::Recordset rs = db.c().Execute("Select * from FormPosition ");
    // Exactly one row must be present as soon as the base folder has run.
    ASSERT_EQ(rs.RecordCount(), 1);
    for (const char* c : {"X0", "X1", "X2", "X3", "Y0", "Y1", "Y2", "Y3", "z0", "z1"})
        EXPECT_FALSE(rs.IsNull(c)) << c;
    EXPECT_GT(rs.Number("X0"), 0);
    EXPECT_GT(rs.Number("Y0"), 0);
    // The X positions must rise from X1 through X3.
    EXPECT_LT(rs.Number("X1"), rs.Number("X2"));
    EXPECT_LT(rs.Number("X2"), rs.Number("X3"));
    // The text lines stand where a label-printer settings row puts them.
    EXPECT_DOUBLE_EQ(rs.Number("Y2"), rs.Number("Y1") + 30);
    EXPECT_DOUBLE_EQ(rs.Number("Y3"), rs.Number("Y1") + 75);
}

TEST_F(SchemaTest, ViewsOverDocumentsAndBills) {
    auto& c = db.c();
    c.Execute(
        "INSERT INTO Department (DepartmentID, DepartmentName, Types) VALUES (1, N'Grocery', 1)");
    c.Execute("INSERT INTO Supplier (SupplierID, SupplierName) VALUES (15, N'Acme')");
    c.Execute(
        "INSERT INTO ITEMS (BARCODE, Description, DepartmentID, Price, COST, [Row]) VALUES (100, "
        "N'Rice', 1, 60, 40, 3)");
    c.Execute(
        "INSERT INTO Purchase (GrnNo, Types, GrnDate, G, SupplierId, Total, Discount, NetTotal, "
        "UserName) "
        "VALUES (15000001, 1, '07/04/2011', 9, 15, 500, 0, 500, N'admin')");
    // A line with quantity and one without: the second must not break a read.
    c.Execute(
        "INSERT INTO PurchaseDetail (GrnNo, types, BarCode, R, Qty, AcceptQty, FreeQty, Cost, "
        "Total, Discount, DNetTotal) "
        "VALUES (15000001, 1, 100, 1, 10, 10, 2, 40, 400, 0, 360)");
    c.Execute(
        "INSERT INTO PurchaseDetail (GrnNo, types, BarCode, R, Qty, AcceptQty, FreeQty, Cost, "
        "Total, Discount, DNetTotal) "
        "VALUES (15000001, 1, 100, 2, 0, 0, 0, 40, 100, 0, 100)");
    // Both lines of the note come back, ordered by R.
    sql::Recordset rs =
        c.Execute("SELECT * from PurchaseReport where types=1 and barcode =100 order by R");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(rs.Number("NetCost"), 30);  // 360 / (10 + 2)
    EXPECT_EQ(rs.Text("SupplierName"), "Acme");
    EXPECT_DOUBLE_EQ(rs.Number("G"), 9);
    rs.MoveNext();
    // The line with no quantity gets NetCost 0 rather than a division error.
    EXPECT_DOUBLE_EQ(rs.Number("NetCost"), 0);
    // The 460 is the lines' DNetTotal, 360 + 100, set against the header's NetTotal of 500.
    EXPECT_DOUBLE_EQ(db.Number("select DiffTotal from PDiffTotal where Grnno=15000001"),
                     40);  // 500 - 460
    // This view takes its NetTotal from the detail lines, 360 + 100, and not from the header's
    // 500.
    EXPECT_DOUBLE_EQ(db.Number("select sum(NetTotal) from DepartmentPurChase where types=1"), 460);
    // The document check copies a note's rows of the view into its scratch table.
    c.Execute(
        " Select * into PoTesting from  PurchaseReport WHERE  GrnNo = 15000001 AND Types = 1");
    // The stored description is 'Rice', so this comparison ignores case and finds both lines.
    EXPECT_DOUBLE_EQ(db.Number("select count(*) from PoTesting where Description='rice'"), 2);

    // Bills: the line reaches its header; cash of types 1 and 6 is one figure.
    c.Execute(
        "INSERT INTO BillMaster (BillNo, BillDate, UserName, CounterID, Total, Types, Shiftid) "
        "VALUES (1, '07/04/2011', N'Ali', 2, 120, 1, 1)");
    c.Execute(
        "INSERT INTO BillMaster (BillNo, BillDate, UserName, CounterID, Total, Types, Shiftid) "
        "VALUES (2, '07/04/2011', N'Ali', 2, 60, 6, 1)");
    c.Execute(
        "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, CounterID, "
        "shiftid) VALUES ('07/04/2011', 1, 100, 2, 60, 40, 1, 2, 1)");
    rs = c.Execute(
        "Select * from BillReport WHERE BILLNo IS NOT NULL   and barcode=100 and Types>=0 and "
        "types<=5");
    // Only bill 1 has a line; its Total 120 is 2 x 60, and the department name comes through the
    // item's DepartmentID.
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("UserName"), "Ali");
    EXPECT_EQ(rs.Text("DepartmentName"), "Grocery");
    EXPECT_DOUBLE_EQ(rs.Number("Total"), 120);
    rs = c.Execute(
        "SELECT     CounterId, ShiftID, Total From MSaleReport WHERE types in(1,6) and Billdate   "
        "= '07/04/2011'");
    // Bills of types 1 and 6 on the same counter and shift fold into one row: 120 + 60 = 180.
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rs.Number("Total"), 180);

    // Stock: the ledger's sums per item.
    c.Execute(
        "INSERT INTO StockDetail (SrNo,sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types) VALUES "
        "(1,'07/04/2011',100,-5,5, 0, 0, 1,5)");
    // This insert names its columns in another order, so it stores fQty -2, DQty 2 and wQty 0.
    c.Execute(
        "INSERT INTO StockDetail (SrNo,sDate, BarCode, fQty, DQty, wQty, tQty, Post, Types) VALUES "
        "(2,'07/05/2011',100,-2,2, 0, 0, 1,6)");
    // The view sums both rows of the item: wQty -5 + 0 = -5, fQty 5 - 2 = 3 and dQty 0 + 2 = 2.
    rs = c.Execute("Select * from StockView  where BarCode=100");
    ASSERT_FALSE(rs.Eof());
    EXPECT_DOUBLE_EQ(rs.Number("wQty"), -5);
    EXPECT_DOUBLE_EQ(rs.Number("fQty"), 3);
    EXPECT_DOUBLE_EQ(rs.Number("dQty"), 2);
}

TEST_F(SchemaTest, StartUpAndSetUpStatementsRunOnANewDatabase) {
    // The first run's expected failures are checked as part of the build.
    BuildAll();
    // After the full build the new objects must read with their columns and the base objects must
    // still do so.
    ExpectColumns(db, kAfterSetupObjects);
    ExpectColumns(db, kBaseObjects);
}

TEST_F(SchemaTest, EveryStatementRunsAgainOnABuiltDatabase) {
    // The first run's list is checked again here, before the corpus is run a second time on the
    // built database.
    BuildAll();
    // A second start and a second run of every script, as an operator may do.
    RunCorpus(db, kSecondRunFailures, "second run");
    // The objects the scripts made must survive the second run with their columns.
    ExpectColumns(db, kAfterSetupObjects);
}

// The way a new shop database is made: the base, the program's own set-up
// scripts, the views resting on them; then the program starts on it.
TEST_F(SchemaTest, TheProgramsSetUpScriptsBuildOnTheBase) {
    // The program's own set-up code takes the corpus's place, and the post_setup views must then
    // build on what it made.
    ASSERT_NO_THROW(core::setup::RunAllSetupScriptsForNewDatabase(db.c()));
    db.RunFolder(kSchemaDir / "post_setup");
    auto corpus = Corpus();
    // The start-up statements come first in the corpus, up to the label geometry.
    for (const auto& stmt : corpus) {
        try {
            db.c().Execute(stmt);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "start-up: " << e.what() << "\n" << stmt;
        }
        // The FormPosition select runs before the loop breaks, so the start-up part includes it.
        if (stmt.rfind("Select * from FormPosition", 0) == 0) break;
    }
    // The result must hold the same objects and columns as the build from the corpus.
    ExpectColumns(db, kAfterSetupObjects);
}

TEST_F(SchemaTest, ViewsOverTheScriptsTables) {
    // The full build comes first, since the views read here rest on tables the scripts make.
    BuildAll();
    auto& c = db.c();
    // Two parties with codes 15 and 500, the DR and CR codes of the vouchers below.
    c.Execute(
        " INSERT INTO Parties  (Phone,Email,Fax,Area,PCode, PNAME, ADR2, CITY, Country, Dr, Cr )   "
        "VALUES     (0,0,0,'-',N'15', N'Acme', N'', N'', N'',0, 0)");
    c.Execute(
        " INSERT INTO Parties  (Phone,Email,Fax,Area,PCode, PNAME, ADR2, CITY, Country, Dr, Cr )   "
        "VALUES     (0,0,0,'Cash',N'500', N'Cash', N'', N'', N'',0, 0)");
    c.Execute(
        "INSERT INTO Vouchers    (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
        "TransType, Store, cDates, Post, RNo)   VALUES     (1,'07/04/2011','Cash Payment "
        "Voucher','paid',15,500,250,0,'CPV','MainStore','07/04/2011',0,1)");
    // The second voucher, with BILLNO -1 and amount 99, is not counted by either view: both sums
    // are 250, not 250 + 99.
    c.Execute(
        "INSERT INTO Vouchers    (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
        "TransType, Store, cDates, Post, RNo)   VALUES     (2,'07/05/2011','Cash Payment "
        "Voucher','void',15,500,99,-1,'CPV','MainStore','07/05/2011',0,2)");
    EXPECT_DOUBLE_EQ(db.Number("select sum(Dr) from DrView where DrCode=15"), 250);
    EXPECT_DOUBLE_EQ(db.Number("select sum(Cr) from CrView where CrCode=500 and (vdates between "
                               "'07/01/2011' and '07/31/2011')"),
                     250);

    // Barcode 100 gets two lines, and barcode 200 gets a line of free goods only.
    c.Execute(
        "INSERT INTO PurchaseDetail (GrnDate, GrnNo, types, BarCode, AcceptQty, FreeQty, wQty, "
        "DNetTotal) VALUES ('07/04/2011', 7, 1, 100, 10, 2, 4, 360)");
    c.Execute(
        "INSERT INTO PurchaseDetail (GrnDate, GrnNo, types, BarCode, AcceptQty, FreeQty, wQty, "
        "DNetTotal) VALUES ('07/04/2011', 7, 1, 100, 6, 0, 0, 120)");
    c.Execute(
        "INSERT INTO PurchaseDetail (GrnDate, GrnNo, types, BarCode, AcceptQty, FreeQty, wQty, "
        "DNetTotal) VALUES ('07/04/2011', 7, 1, 200, 0, 5, 0, 0)");
    // One row per barcode; for 100, fQty is (10 + 2) + (6 + 0) = 18, wQty is 4 + 0 = 4, and
    // avgPurchase is (360 + 120) / 18.
    sql::Recordset rs = c.Execute("select * from GrnStock where types=1 order by BarCode");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(rs.Number("fQty"), 18);
    EXPECT_DOUBLE_EQ(rs.Number("wQty"), 4);
    EXPECT_NEAR(rs.Number("avgPurchase"), 480.0 / 18, 1e-9);
    // sDate comes from the lines' GrnDate and is read in year-month-day form.
    EXPECT_EQ(rs.Field("sDate").DateText().substr(0, 10), "2011-07-04");
    // Goods received free only are stock, at no cost.
    rs.MoveNext();
    EXPECT_DOUBLE_EQ(rs.Number("fQty"), 5);
    EXPECT_DOUBLE_EQ(rs.Number("avgPurchase"), 0);
}

// The till: what the back office reads there, and the statements it sends.
const std::vector<ObjectColumns> kTillObjects = {
    {"Items",
     {"ItemCode", "BARCODE", "UAN", "Description", "Price", "Cost", "CRate", "iDiscount",
      "Departmentid", "DisRange", "LongDescription", "DepartmentID"}},
    {"NewItems", {"Price"}},
    {"Department", {"DepartmentID", "DepartmentName"}},
    {"UserMaster",
     {"UserId", "UserName", "UserPassword", "POS", "Floats", "Sale", "Admin", "Inventory"}},
    {"BillMaster",
     {"BillNo", "BillDate", "BillTime", "UserName", "CounterID", "ShiftName", "Total", "Cash",
      "Less", "Types", "UserID", "Shiftid", "CardNo", "Post"}},
    {"BillDetail",
     {"BillDate", "BillNo", "BarCode", "Qty", "Price", "Cost", "ItemCode", "Types", "UserID",
      "shiftid", "CounterID", "Post", "cPrice", "iDiscount", "Total", "gTotal", "Profit",
      "DepartmentID"}},
    {"BillMasterClear", {"BillNo", "BillDate", "Total", "Types", "shiftid", "counterid", "Post"}},
    {"BillDetailClear", {"BillDate", "BillNo", "gTotal", "Types", "shiftid", "Post"}},
    {"Shifting", {"Shiftid", "ShiftOpen", "ShiftClose", "ShiftDate", "CounterID"}},
    {"SaleCheckTable",
     {"SaleDate", "CheckTime", "Shift", "Cashier", "CounterID", "LastBillno", "ComputerSale",
      "NetSale", "Difference"}},
    {"BillMasterpost",
     {"BillNo", "BillDate", "BillTime", "UserName", "CounterID", "ShiftName", "Total", "Cash",
      "Less", "Types", "UserID", "ShiftID", "CardNo"}},
    // what the sending of the item list renews: a new till has it already
    {"Masters", {"ServerName", "ServerDatabase"}},
    {"TempBill2", {"BarCode", "Description", "Qty", "Price", "Less", "Total", "DeptID"}},
    {"DepartmentList", {"DeptID", "DepartmentName", "Types"}},
    {"VBillDetail",
     {"BarCode", "Description", "Qty", "Price", "Total", "BARCODES", "Cost", "CPrice", "BillNo",
      "BillDate", "TYPES", "CounterId", "iDiscount", "GTotal", "DepartmentID"}},
    {"v_BillDetail", {"LongDescription", "BillDate", "BillNo", "BarCode", "gTotal"}},
};

// A till database is built from the till folder; bills are written as the counter program would,
// the back office's statements are sent, and the reads the post makes are checked.
TEST(TillSchema, HoldsWhatTheBackOfficeReadsAndTakesItsStatements) {
    Db till("Till3");
    till.RunFolder(kSchemaDir / "till");
    ExpectColumns(till, kTillObjects);

    // Bills the counter program wrote before the back office came by.
    auto& c = till.c();
    // Bill 1 is unposted, with post 0, and gets a line below; bill 2 is already posted.
    c.Execute(
        "INSERT INTO BillMaster (BillNo, BillDate, BillTime, UserName, CounterID, ShiftName, "
        "Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) "
        "VALUES (1, '07/04/2011', '07/04/2011 10:00:00', N'Ali', 3, 'Morning', 110, 110, 0, 1, 1, "
        "1, '', 0)");
    c.Execute(
        "INSERT INTO BillMaster (BillNo, BillDate, CounterID, Total, Types, Shiftid, post) VALUES "
        "(2, '07/04/2011', 3, 50, 1, 1, 1)");
    c.Execute(
        "INSERT INTO BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, cPrice, iDiscount) "
        "VALUES ('07/04/2011', 1, 100, 2, 55, 40, '--', 1, 1, 1, 3, 0, 55, 0)");
    // The back office's own objects on a till, as it sends them.
    const char* sent[] = {
        " delete from newitems ",
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Masters]') and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[Masters] ",
        " CREATE TABLE [dbo].[Masters] (  [ServerName] [varchar] (100) COLLATE "
        "SQL_Latin1_General_CP1_CI_AS NOT NULL ,    [ServerDatabase] [varchar] (100) COLLATE "
        "SQL_Latin1_General_CP1_CI_AS NOT NULL  ) ON [PRIMARY] ",
        " INSERT INTO ITEMS  (ItemCode, BARCODE, UAN, "
        "Description,Price,Cost,CRate,iDiscount,Departmentid,DisRange,LongDescription)  VALUES "
        "('--',100,'-',N'Rice',55,40,1,0,1,5,N'Rice')",
        "Insert into Department   Values(1,'Khan',0,0)",
        "INSERT INTO UserMaster  (UserId, UserName, UserPassword, POS,Floats, "
        "Sale,Admin,Inventory)  VALUES  (1,N'Ali','pw',1,1,1,0,1)",
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[VBillDetail]') and "
        "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[VBillDetail] ",
        " CREATE VIEW dbo.VBillDetail AS  SELECT     TOP 100 PERCENT dbo.BillDetail.BarCode, "
        "dbo.ITEMS.Description, dbo.BillDetail.Qty, dbo.BillDetail.Price, dbo.BillDetail.Total, "
        "dbo.ITEMS.BARCODE AS BARCODES, dbo.BillDetail.Cost, dbo.BillDetail.CPrice, "
        "dbo.BillDetail.BillNo, dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, "
        "dbo.BillDetail.CounterId, dbo.BillDetail.iDiscount, dbo.BillDetail.GTotal, "
        "dbo.ITEMS.DepartmentID FROM         dbo.BillDetail INNER JOIN dbo.ITEMS ON "
        "dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE ORDER BY dbo.BillDetail.BarCode ",
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[DepartmentList]') "
        "and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[DepartmentList] ",
        " CREATE TABLE [dbo].[DepartmentList] ( [DeptID] [bigint] NULL ,[DepartmentName] [varchar] "
        "(50) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,[Types] [int] NULL ) ON [PRIMARY] ",
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[v_BillDetail]') "
        "and "
        "OBJECTPROPERTY(id, N'IsView') = 1) Drop view v_BillDetail ",
        "  CREATE VIEW [dbo].[v_BillDetail]  AS SELECT     dbo.ITEMS.LongDescription, "
        "dbo.BillDetail.* FROM         dbo.BillDetail INNER JOIN                       dbo.ITEMS "
        "ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE   ",
        // the counter upgrade
        "CREATE TABLE [dbo].[SalemanID] (    [SaleID] [int] NULL ,[Saleman] [varchar] (250) "
        "COLLATE SQL_Latin1_General_CP1_CI_AS NULL  ) ON [PRIMARY] ",
        " ALTER TABLE BillDetail ADD Saleid  Varchar(50) ",
        " ALTER TABLE BillDetail ADD Free  Varchar(50)",
        "update BillDetail set Saleid='-' where Saleid is null",
        // the till checks create the line view anew, so it carries the added columns
        "   drop view v_billdetail  ",
        "    CREATE VIEW [dbo].[v_BillDetail]  AS SELECT     dbo.ITEMS.LongDescription, "
        "dbo.BillDetail.* FROM         dbo.BillDetail INNER JOIN                       dbo.ITEMS "
        "ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE   ",
        " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[VBillDetail]') and "
        "OBJECTPROPERTY(id, N'IsView') = 1) drop view [dbo].[VBillDetail] ",
        " CREATE VIEW dbo.VBillDetail  AS SELECT     TOP 100 PERCENT dbo.BillDetail.BarCode, "
        "dbo.ITEMS.Description, dbo.BillDetail.Qty, dbo.BillDetail.Price, dbo.BillDetail.Total, "
        "dbo.ITEMS.BARCODE AS BARCODES, dbo.BillDetail.Cost, dbo.BillDetail.CPrice, "
        "dbo.BillDetail.BillNo, dbo.BillDetail.BillDate, dbo.BillDetail.TYPES, "
        "dbo.BillDetail.CounterId, dbo.BillDetail.iDiscount, dbo.BillDetail.GTotal, "
        "dbo.ITEMS.DepartmentID, dbo.BillDetail.Saleid, dbo.BillDetail.Free FROM dbo.BillDetail "
        "INNER JOIN                       dbo.ITEMS ON dbo.BillDetail.BarCode = dbo.ITEMS.BARCODE "
        "ORDER BY dbo.BillDetail.BarCode ",
        " CREATE VIEW [dbo].[DepartmentSale] AS  SELECT     TOP (100) PERCENT "
        "BillDetail.DepartmentID, SUM(BillDetail.GTotal) AS Total, DepartmentList.DepartmentName, "
        "BillDetail.BillNo,                        BillDetail.BillDate, BillDetail.TYPES    FROM   "
        "      BillDetail INNER JOIN                       DepartmentList ON "
        "BillDetail.DepartmentID = DepartmentList.DeptID     WHERE     (BillDetail.TYPES IN (1, "
        "2)) GROUP BY BillDetail.DepartmentID, DepartmentList.DepartmentName, BillDetail.BillNo, "
        "BillDetail.BillDate, BillDetail.TYPES,                        DepartmentList.Types ORDER "
        "BY DepartmentList.Types,  billDetail.DepartmentID  ",
    };
    // Each statement runs even after an earlier one failed, and every failure is reported with its
    // text.
    for (const char* s : sent) {
        try {
            till.c().Execute(s);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << s;
        }
    }

    // Post reads the unposted bills and their lines with the item's description.
    sql::Recordset rs = c.Execute(
        "Select * from BillMasterpost where 1=1  and Billdate ='07/04/2011' Order by Billno ");
    // Only bill 1 comes back, so BillMasterpost holds just the unposted bills.
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rs.Number("BillNo"), 1);
    rs = c.Execute(
        " Select * from v_BillDetail where Post=0 and counterid=3 and Billno=1 and Billdate "
        "='07/04/2011' and Types=1 and Billdate='07/04/2011'");
    // The line view recreated after the ALTER statements carries Saleid, and its LongDescription
    // comes from the item sent above.
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("LongDescription"), "Rice");
    // The line's gTotal is 2 x 55 with no discount.
    EXPECT_DOUBLE_EQ(rs.Number("gTotal"), 110);
    // The sent update filled the bill's null Saleid with '-'.
    EXPECT_EQ(rs.Text("Saleid"), "-");
}

}  // namespace
