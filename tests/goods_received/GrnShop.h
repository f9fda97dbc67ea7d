/*
 * Builds the data behind the goods-received save tests. FillShop writes the shop's departments,
 * suppliers, items and one open order into a database. Line and SampleNote build an in-memory
 * GrnDocument whose cells are text, as the entry grid holds them. GrnShopTest makes a new shop
 * database for each test and fills it before the test body runs. Its Rows and Exec helpers then
 * query and change that same connection.
 */
#pragma once
// A small shop for the stock-document save, open and audit tests: two
// departments (one whose name ends with "."), items 100 to 400, suppliers 4
// and 7, and order 4000001 of supplier 4 still to be received.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/Recordset.h"
#include "fixtures/Rows.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "rules/GrnSave.h"

namespace grntest {

inline std::vector<std::string> RowsOf(sql::Connection& c, const std::string& sql) {
    return fixtures::RowsOf(c, sql);
}

// Builds the shop's rows on a database.
inline void FillShop(sql::Connection& c) {
    fixtures::Shop shop(c);
    shop.AddDepartment(1, "Grocery")
        .AddDepartment(2, "Bakery.", 2)
        .AddSupplier(4, "Acme")
        .AddSupplier(7, "Zenith");
    struct Item {
        long long barcode;
        const char* description;
        int department;
        double cost, price;
    };
    // Every item's cost is below its price (for example 40 against 60), and each one becomes an
    // ItemRow with less 0 and netCost 1.
    for (const Item& i : {Item{100, "Basmati Rice", 1, 40, 60}, Item{200, "Brown Rice", 1, 30, 45},
                          Item{300, "Cream Cake", 2, 10, 12}, Item{400, "Dates", 1, 5, 8}}) {
        fixtures::ItemRow row;
        row.barcode = i.barcode;
        row.description = i.description;
        row.department = i.department;
        row.cost = i.cost;
        row.price = i.price;
        row.less = 0;
        row.netCost = 1;
        shop.AddItem(row);
    }
    // The order header is written straight into PoMaster with GrnNo 0. SampleNote's order number
    // 4000001 and supplier 4 point at this row.
    c.Execute(
        "insert into PoMaster (PoNo, Types, PoDate, SupplierID, GrnNo) values (4000001, 1, "
        "'03/01/2026', 4, 0)");
}

// The cells are strings, as typed in the grid. p is always "12", itemCode is always "--", and
// discount is empty unless given.
inline rules::goods_received::GrnLine Line(int row, const std::string& barcode,
                                           const std::string& qty, const std::string& free,
                                           const std::string& accept, const std::string& w,
                                           const std::string& cost, const std::string& sale,
                                           const std::string& total,
                                           const std::string& discount = "") {
    rules::goods_received::GrnLine l;
    l.row = row;
    l.barCode = barcode;
    l.p = "12";
    l.qty = qty;
    l.freeQty = free;
    l.acceptQty = accept;
    l.wQty = w;
    l.cost = cost;
    l.sale = sale;
    l.total = total;
    l.discount = discount;
    l.itemCode = "--";
    return l;
}

// A note of supplier 4 against order 4000001: 100 twice, 200 with a
// warehouse part, an empty grid row, and 300 received free only.
inline rules::goods_received::GrnDocument SampleNote(
    int type = rules::goods_received::doctype::kGoodsReceived) {
    rules::goods_received::GrnDocument d;
    auto& h = d.header;
    h.type = type;
    h.grnNo = "4000001";
    h.ownDocument = false;
    h.book = "57";
    h.grnDate = QDate(2026, 3, 5);
    h.poDate = QDate(2026, 3, 1);
    h.poNo = "4000001";
    h.supplierId = 4;
    h.supplierName = "Acme";
    h.billNo = "B-1";
    h.fileNo = "0";
    h.remarks = "first";
    h.discount = "30";
    h.userName = "Manager";
    // Each line's total is its qty times its cost: 10 x 40 = 400, 5 x 42 = 210 and 6 x 30 = 180.
    // The free-only 300 line has 0 x 0 = 0. Row 3 is skipped, which is the empty grid row.
    d.lines = {Line(0, "100", "10", "0", "10", "4", "40", "60", "400", "0"),
               Line(1, "100", "5", "1", "5", "0", "42", "60", "210", "10"),
               Line(2, "200", "6", "0", "6", "6", "30", "45", "180"),
               Line(4, "300", "0", "6", "0", "0", "0", "12", "0")};
    // Only the first line carries an expiry date.
    d.lines[0].expirey = QDate(2026, 12, 7);
    return d;
}

class GrnShopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter is shared by every test in the process, so each SetUp opens a database under
        // its own name: grn_0, grn_1 and so on.
        static std::atomic<int> n{0};
        db = fixtures::NewShopDatabase("grn_" + std::to_string(n++));
        FillShop(*db);
    }
    std::vector<std::string> Rows(const std::string& sql) { return RowsOf(*db, sql); }
    void Exec(const std::string& sql) { db->Execute(sql); }

    // The connection is owned by the fixture and replaced in each SetUp.
    std::unique_ptr<sql::SqliteConnection> db;
};

}  // namespace grntest
