#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupDb.h"
#include "ShopRows.h"
#include "app/setup/SetupScripts.h"

using namespace core::setup;
using namespace setuptest;

namespace {

// One small shop, with every script run and a few rows in the tables under
// each view; the tests only read it.
class Views : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        db_ = NewBaseDatabase("views").release();
        RunAllSetupScriptsForNewDatabase(*db_);
        AddItems(*db_);
        AddPurchases(*db_);
        sql::Connection& c = *db_;
        // Stock ledger and goods-received lines for ProfitReport.
        const char* stock =
            "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, "
            "Post) VALUES ";
        c.Execute(std::string(stock) + "('2024-03-01', 1, 1001, 7, -2, 5, 3, 0)");
        c.Execute(std::string(stock) +
                  "('2024-03-01', 2, 1001, 7, -1, 5, 1, 0)");  // cost not above 1
        c.Execute(std::string(stock) +
                  "('2024-03-01', 3, 1002, 7, -1, 6, 4, 0)");  // never received
        c.Execute(std::string(stock) + "('2024-03-01', 4, 1003, 7, -1, 6, 4, 0)");  // deleted item
        c.Execute(std::string(stock) +
                  "('2024-03-01', 5, 1001, 1, 10, 0, 3, 0)");  // a receipt, not a sale
        c.Execute(
            "INSERT INTO PurchaseDetail (GrnNo, BarCode, Types, Qty, Cost) VALUES (10123, 1001, 1, "
            "10, 3)");
        c.Execute(
            "INSERT INTO PurchaseDetail (GrnNo, BarCode, Types, Qty, Cost) VALUES (10123, 1003, 1, "
            "10, 3)");
        c.Execute(
            "INSERT INTO PurchaseDetail (GrnNo, BarCode, Types, Qty, Cost) VALUES (20001, 1002, 3, "
            "10, 3)");
        // Bill lines for BillDetailProfit (line amounts and profit are computed
        // by the table from quantity, price, discount and cost).
        const char* bill =
            "INSERT INTO BillDetail (BarCode, BillDate, Qty, Price, iDiscount, Cost, Types) "
            "VALUES ";
        c.Execute(std::string(bill) + "(1001, '2024-03-02', 2, 5, 10, 1.5, 0)");  // net 9, profit 6
        c.Execute(std::string(bill) +
                  "(1001, '2024-03-01', 4, 2.5, 0, 1.5, 1)");                    // net 10, profit 4
        c.Execute(std::string(bill) + "(1001, '2024-03-03', 0, 5, 0, 1.5, 0)");  // quantity 0
        c.Execute(std::string(bill) + "(1002, '2024-03-02', 1, 5, 0, 4, -1)");   // deleted line
        c.Execute(std::string(bill) + "(1003, '2024-03-02', 1, 1, 0, 1, 0)");    // deleted item
        // Accounts for MultiVouchers and Balance.
        const char* party = "INSERT INTO Parties (PCode, PNAME, Area, Country, Dr, Cr) VALUES ";
        c.Execute(std::string(party) + "('15', 'Khan', 'North', 'PK', 100, 30)");
        c.Execute(std::string(party) + "('16', 'Ali', 'South', 'AE', 0, 12.5)");
        c.Execute(std::string(party) + "('17', 'No vouchers', 'East', 'PK', 0, 0)");
        const char* voucher =
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount) VALUES ";
        c.Execute(std::string(voucher) + "(1, '2024-03-05', 'JV', 'first', 15, 16, 50)");
        c.Execute(std::string(voucher) + "(2, '2024-12-25', 'JV', 'second', 15, 16, 25)");
        c.Execute(std::string(voucher) + "(3, '2024-03-06', 'JV', 'lost account', 15, 99, 5)");
    }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }

    static sql::Recordset Q(const std::string& q) { return db_->Execute(q); }
    static std::vector<std::string> Column(const std::string& q) {
        std::vector<std::string> out;
        sql::Recordset rs = Q(q);
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Field(0).Text());
        return out;
    }

    static sql::SqliteConnection* db_;
};
sql::SqliteConnection* Views::db_ = nullptr;

using V = std::vector<std::string>;

TEST_F(Views, PurchaseMasterTotalsAndBookNumbers) {
    sql::Recordset rs = Q("SELECT * FROM PurchaseMaster");
    // Note 0, the note of type 3 and the note of a missing supplier are left out.
    ASSERT_EQ(rs.RecordCount(), 1);
    // (1000 - 100) + (1000 - 100) * 10 / 100 = 990; less 40 = 950.
    EXPECT_DOUBLE_EQ(rs.Number("GTotal"), 990);
    EXPECT_DOUBLE_EQ(rs.Number("NetTotal"), 950);
    // The last four characters of 10123 are 0123.
    EXPECT_EQ(rs.Field("GR").Number(), 123);
    EXPECT_EQ(rs.Number("Grn"), 7);
    EXPECT_EQ(rs.Number("g"), 10123);
    EXPECT_EQ(rs.Text("SupplierName"), "Alpha Foods");
    EXPECT_EQ(rs.Text("City"), "Lahore");
}

TEST_F(Views, PoMasterViewJoinsTheSupplierInOrder) {
    // Order 9's supplier is missing.
    db_->Execute(
        "INSERT INTO PoMaster (PoNo, Types, SupplierId, PoDate) VALUES (9, 1, 99, '2024-02-20')");
    EXPECT_EQ(Column("SELECT PoNo FROM PoMasterView"), (V{"5", "6", "8"}));
    sql::Recordset rs = Q("SELECT * FROM PoMasterView WHERE PoNo = 6");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("SupplierName"), "Alpha Foods");
    EXPECT_EQ(rs.FieldName(0), "SupplierName");
    EXPECT_EQ(rs.FieldName(rs.FieldCount() - 1), "Types");
}

TEST_F(Views, PoDetailViewLineTotalsAndCosts) {
    sql::Recordset rs = Q("SELECT * FROM PoDetailView WHERE PoNo = 6");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Text("BarCode"), "1001");  // ordered by R
    // 3 x 1.1 less 10 % = 2.97.
    EXPECT_DOUBLE_EQ(rs.Number("Total"), 2.97);
    EXPECT_NEAR(rs.Number("Diff"), 0.1, 1e-9);    // line cost less the line's old cost
    EXPECT_DOUBLE_EQ(rs.Number("OldCost"), 1.2);  // the item's present cost
    EXPECT_DOUBLE_EQ(rs.Number("Retail"), 2);
    EXPECT_EQ(rs.Text("Description"), "Tea");
    EXPECT_EQ(rs.Text("Packing"), "Box");
    EXPECT_EQ(rs.Text("DepartmentName"), "Grocery");
    rs.MoveNext();
    EXPECT_DOUBLE_EQ(rs.Number("Total"), 10);
    EXPECT_DOUBLE_EQ(rs.Number("Diff"), 0);
}

// Each department numbers its categories and sections from 1: an item meets
// only its own department's category and section, once.
TEST_F(Views, ItemViewLeavesOutDeletedUnnamedAndOrphanItems) {
    EXPECT_EQ(Column("SELECT BARCODE FROM ItemView"), (V{"1001", "1002", "1006", "1007"}));
    EXPECT_EQ(Column("SELECT BARCODE || ' ' || CategoryName || ' / ' || SectionName FROM ItemView"),
              (V{"1001 Tea and sugar / Shelf A", "1002 Tea and sugar / Shelf A",
                 "1006 Rice / Bin B", "1007 Cleaning / Shelf C"}));
    sql::Recordset rs = Q("SELECT * FROM ItemView WHERE BARCODE = 1006");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text("DepartmentName"), "Loose.");
    EXPECT_EQ(rs.Text("CategoryName"), "Rice");
    EXPECT_EQ(rs.Text("SectionName"), "Bin B");
    EXPECT_EQ(rs.FieldName(rs.FieldCount() - 1), "Row");
}

TEST_F(Views, DotDepartmentHoldsTheItemsOfDepartmentsEndingWithAPoint) {
    EXPECT_EQ(Column("SELECT BARCODE FROM DotDepartment"), (V{"1006"}));
}

TEST_F(Views, ProfitReportSalesOfReceivedItemsWithACostAboveOne) {
    sql::Recordset rs = Q("SELECT * FROM ProfitReport");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Number("SrNo"), 1);
    EXPECT_DOUBLE_EQ(rs.Number("Qty"), 2);
    EXPECT_DOUBLE_EQ(rs.Number("Profit"), 2);
    EXPECT_EQ(rs.Text("Description"), "Tea");
    EXPECT_EQ(rs.Text("DepartmentName"), "Grocery");
}

TEST_F(Views, BillDetailProfitLeavesOutQuantityZeroInsteadOfFailing) {
    sql::Recordset rs;
    ASSERT_NO_THROW(rs = Q("SELECT * FROM BillDetailProfit"));
    // The deleted line, the line of a deleted item and the line of quantity 0
    // are left out; the rest by barcode and date.
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Field("BillDate").DateText().substr(0, 10), "2024-03-01");
    EXPECT_DOUBLE_EQ(rs.Number("Cost"), 6);     // 4 x 1.5
    EXPECT_DOUBLE_EQ(rs.Number("Price"), 2.5);  // 10 / 4
    EXPECT_DOUBLE_EQ(rs.Number("Profit"), 4);
    rs.MoveNext();
    EXPECT_DOUBLE_EQ(rs.Number("Qty"), 2);
    EXPECT_DOUBLE_EQ(rs.Number("Cost"), 3);
    EXPECT_DOUBLE_EQ(rs.Number("Price"), 4.5);
    EXPECT_DOUBLE_EQ(rs.Number("Total"), 9);
    EXPECT_DOUBLE_EQ(rs.Number("Profit"), 6);
    EXPECT_EQ(rs.Text("DepartmentName"), "Grocery");
    // A sum over the view, as the profit reports take it.
    EXPECT_NO_THROW(Q("SELECT SUM(Price) FROM BillDetailProfit"));
}

TEST_F(Views, MultiVouchersNamesBothAccounts) {
    sql::Recordset rs = Q("SELECT * FROM MultiVouchers ORDER BY VCode");
    ASSERT_EQ(rs.RecordCount(), 2);  // voucher 3 names a missing account
    EXPECT_EQ(rs.Text("Date"), "05/03/2024");
    EXPECT_EQ(rs.Text("ADr"), "Khan");
    EXPECT_EQ(rs.Text("ACr"), "Ali");
    EXPECT_DOUBLE_EQ(rs.Number("Amount"), 50);
    rs.MoveNext();
    EXPECT_EQ(rs.Text("Date"), "25/12/2024");
}

TEST_F(Views, BalanceListsEachAccountWithVouchersOnce) {
    sql::Recordset rs = Q("SELECT * FROM Balance ORDER BY Acode");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Text("Account"), "Khan");
    EXPECT_EQ(rs.Text("Acode"), "15");
    EXPECT_EQ(rs.Number("Arcode"), 0);
    EXPECT_EQ(rs.Text("RCode"), "North");
    EXPECT_EQ(rs.Text("Area"), "North");
    EXPECT_EQ(rs.Text("City"), "PK");
    EXPECT_DOUBLE_EQ(rs.Number("Dr"), 100);
    EXPECT_DOUBLE_EQ(rs.Number("Cr"), 30);
    rs.MoveNext();
    EXPECT_EQ(rs.Text("Acode"), "16");
    EXPECT_DOUBLE_EQ(rs.Number("Cr"), 12.5);
}

TEST_F(Views, ComputedBalancesOfTheAccounts) {
    EXPECT_EQ(Q("SELECT Balance FROM Parties WHERE PCode = '15'").Number("Balance"), 70);
    EXPECT_EQ(Q("SELECT Balance FROM Parties WHERE PCode = '16'").Number("Balance"),
              -13);  // -12.5 away from zero
}

}  // namespace
