#pragma once
// The stock tools' shop: the rules shop with a dot department (2,
// "Bakery."), a few items, and helpers that write posted bill lines, stock
// documents with their headers, floor lines, BillDate rows and ledger rows
// straight into the office tables, as Post and the document saves leave
// them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/sql/Value.h"
#include "fixtures/RulesShop.h"
#include "fixtures/Shop.h"

namespace rulestest {

class LedgerShop : public RulesShop {
  protected:
    void SetUp() override {
        RulesShop::SetUp();
        fixtures::Shop(*db).AddDepartment(2, "Bakery.", 2);
        Item(100, "Rice", 1);
        Item(200, "Sugar", 1);
        Item(300, "Bread", 2);  // a dot department's item
        Item(777, "Eggs", 1);
    }

    void Item(long long barcode, const std::string& description, int department,
              const std::string& mark = "--") {
        fixtures::ItemRow row;
        row.barcode = barcode;
        row.itemCode = mark;
        row.description = description;
        row.department = department;
        row.less = 0;
        row.packing = "1";
        row.purchaseQty = 5;
        row.saleQty = 6;
        fixtures::Shop(*db).AddItem(row);
    }

    // A posted bill line; `date` is 'MM/DD/YYYY'.
    void BillLine(const std::string& date, int counter, int billNo, int types, long long barcode,
                  double qty, double price, double discount = 0, double cost = 1,
                  const std::string& itemCode = "0") {
        db->Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
            "UserID, shiftid, CounterID, Post, cPrice, iDiscount, DepartmentID) values ('" +
                date + "', ?, ?, ?, ?, ?, ?, ?, 7, 1, ?, 0, ?, ?, 1)",
            {billNo, sql::Value(static_cast<std::int64_t>(barcode)), qty, price, cost, itemCode,
             types, counter, price, discount});
    }

    // A stock document's header.
    void Note(long long grn, int types, const std::string& date) {
        db->Execute("insert into Purchase (GrnNo, Types, GrnDate, SupplierId) values (?, ?, '" +
                        date + "', 4)",
                    {sql::Value(static_cast<std::int64_t>(grn)), types});
    }

    // A stock document's line: accepted, free, warehouse part, net total;
    // Qty, Price and Cost as the entry grid leaves them.
    void NoteLine(long long grn, int types, const std::string& date, long long barcode,
                  double accept, double free, double w, double net, double qty = -1,
                  double price = 2, double cost = 1, const std::string& itemCode = "--") {
        db->Execute(
            "insert into PurchaseDetail (GrnNo, types, GrnDate, BarCode, AcceptQty, FreeQty, wQty, "
            "DNetTotal, Qty, Price, Cost, Total, ItemCode) values (?, ?, '" +
                date + "', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {sql::Value(static_cast<std::int64_t>(grn)), types,
             sql::Value(static_cast<std::int64_t>(barcode)), accept, free, w, net,
             qty < 0 ? accept : qty, price, cost, net, itemCode});
    }

    // A ledger row as another writer (or an earlier run) left it.
    void LedgerRow(int types, long long srNo, const std::string& date, long long barcode, double w,
                   double f, double d, double avgSale = 0, double avgPurchase = 0,
                   double sQty = 0) {
        db->Execute(
            "insert into StockDetail (SrNo, sDate, BarCode, wQty, fQty, dQty, tQty, Post, Types, "
            "AvgSale, AvgPurchase, SQty) values (?, '" +
                date + "', ?, ?, ?, ?, 0, 1, ?, ?, ?, ?)",
            {sql::Value(static_cast<std::int64_t>(srNo)),
             sql::Value(static_cast<std::int64_t>(barcode)), w, f, d, types, avgSale, avgPurchase,
             sQty});
    }

    void PostedDay(const std::string& date) {
        Exec("insert into BillDate (SaleDate) values ('" + date + "')");
    }

    // The ledger rows of a type as
    // "sDate|SrNo|BarCode|wQty|fQty|dQty|tQty|Post|AvgSale|AvgPurchase|SQty".
    std::vector<std::string> Ledger(int types) {
        return Rows(
            "select sDate, SrNo, BarCode, wQty, fQty, dQty, tQty, Post, AvgSale, AvgPurchase, SQty "
            "from StockDetail where Types=" +
            std::to_string(types) + " order by sDate, SrNo, BarCode");
    }

    std::vector<std::string> WholeLedger() {
        return Rows(
            "select Types, sDate, SrNo, BarCode, wQty, fQty, dQty, tQty, Post, AvgSale, "
            "AvgPurchase, SQty from StockDetail order by Types, sDate, SrNo, BarCode, fQty");
    }

    std::vector<std::string> PostedDays() {
        return Rows("select SaleDate from BillDate order by SaleDate");
    }

    std::vector<std::string> BillLines() {
        return Rows(
            "select BillDate, CounterID, BillNo, Types, BarCode, Qty, Price, Cost, ItemCode from "
            "BillDetail order by BillDate, CounterID, BillNo, BarCode, Qty");
    }
};

}  // namespace rulestest
