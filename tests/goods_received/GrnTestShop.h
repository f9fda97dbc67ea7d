#pragma once
// The goods-received window on a small shop: one department, suppliers 4 and
// 7, a few items, orders written straight into PoMaster / PODetail, and
// helpers that drive the entry grid as the operator does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/sql/Connection.h"
#include "core/sql/Value.h"
#include "fixtures/RefTestDb.h"
#include "goods_received/frmPurchase.h"

namespace grntest {

// One order line as PODetail holds it (Discount a percent).
struct OrderLine {
    long long barcode;
    double qty, freeQty, wQty, cost, discountPercent;
    double price = 0;
    const char* expiry = nullptr;  // 'MM/DD/YYYY' or null
};

// An item as the goods-received tests add it.
inline void AddGrnItem(sql::Connection& c, long long barcode, const std::string& description,
                       double cost, double price) {
    c.Execute(
        "insert into ITEMS (BARCODE, ItemCode, UAN, Description, LongDescription, "
        "DepartmentID, CategoryID, SectionID, COST, Price, Packing) "
        "values (?, '--', '-', ?, 'x', 1, 1, 1, ?, ?, '12')",
        {sql::Value(static_cast<std::int64_t>(barcode)), description, cost, price});
}

// An order of a supplier with its header and lines; GrnNo 0 (not yet
// received) unless given.
inline void AddGrnOrder(sql::Connection& c, long long poNo, long long supplier, double total,
                        double discount, const std::vector<OrderLine>& lines,
                        const char* date = "03/05/2011", int received = 0,
                        const char* bookNo = "55") {
    c.Execute(
        "insert into PoMaster (PoNo, Types, PoDate, SupplierID, Remarks, Discount, GrnNo, "
        "Total, Bookno, Billno, BillPages, GrandTotal) values (" +
        std::to_string(poNo) + ", 1, '" + date + "', " + std::to_string(supplier) +
        ", ' urgent ', " + sql::FormatNumber(discount) + ", " + std::to_string(received) + ", " +
        sql::FormatNumber(total) + ", " + bookNo + ", ' B-17 ', 3, " +
        sql::FormatNumber(total - discount) + ")");
    int r = 0;
    for (const OrderLine& l : lines) {
        ++r;
        c.Execute(
            "insert into PODetail (PoNo, Types, R, BarCode, Qty, FreeQty, wQty, Cost, "
            "Discount, Price, ItemCode, P, Expirey) values (" +
            std::to_string(poNo) + ", 1, " + std::to_string(r) + ", " + std::to_string(l.barcode) +
            ", " + sql::FormatNumber(l.qty) + ", " + sql::FormatNumber(l.freeQty) + ", " +
            sql::FormatNumber(l.wQty) + ", " + sql::FormatNumber(l.cost) + ", " +
            sql::FormatNumber(l.discountPercent) + ", " + sql::FormatNumber(l.price) +
            ", '--', '(12x1+0)+0', " +
            (l.expiry ? std::string("'") + l.expiry + "'" : std::string("null")) + ")");
    }
}

class GrnWindowTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        Exec(
            "insert into Department (DepartmentID, DepartmentName, Types) values (1, 'Grocery', "
            "1)");
        Exec("insert into Category (CategoryID, CategoryName, DepartmentID) values (1, 'Rice', 1)");
        Exec(
            "insert into Sections (DepartmentID, CategoryID, SectionID, SectionName) values (1, 1, "
            "1, 'Basmati')");
        Exec("insert into Supplier (SupplierID, SupplierName) values (4, 'Acme')");
        Exec("insert into Supplier (SupplierID, SupplierName) values (7, 'Zenith')");
        AddItem(100, "Basmati Rice 5kg", 40, 60);
        AddItem(101, "Brown Rice 1kg", 12, 15);
        AddItem(102, "Red Lentils 1kg", 3, 5);
        session.LoggedUserName = "Manager";
    }

    std::unique_ptr<goods_received::frmPurchase> NewWindow(
        int mode = goods_received::kGoodsReceived) {
        session.PurchaseFormMode = mode;
        auto win = std::make_unique<goods_received::frmPurchase>(session);
        win->Load();
        return win;
    }

    void AddItem(long long barcode, const std::string& description, double cost, double price) {
        AddGrnItem(*session.MainConnection, barcode, description, cost, price);
    }

    // An order of a supplier with its header and lines; GrnNo 0 (not yet
    // received) unless given.
    void AddOrder(long long poNo, long long supplier, double total, double discount,
                  const std::vector<OrderLine>& lines, const char* date = "03/05/2011",
                  int received = 0, const char* bookNo = "55") {
        AddGrnOrder(*session.MainConnection, poNo, supplier, total, discount, lines, date, received,
                    bookNo);
    }

    // Chooses an order from the window's order list, as the operator does.
    static void ChooseOrder(goods_received::frmPurchase& w, long long poNo) {
        ASSERT_TRUE(w.PoNo.ChooseRowWhere("PoNo", std::to_string(poNo))) << poNo;
    }

    // Writes a cell and ends the edit as the grid does.
    static void Edit(goods_received::frmPurchase& w, int row, const std::string& col,
                     const std::string& text) {
        auto& g = w.GrdDetails;
        g.SetCurrentCell(row, g.ColumnAt(col));
        g.SetText(col, text);
        w.GrdDetails_CellEdited(g.ColumnAt(col));
    }

    // A grid row of the given cells (by name), the others empty.
    static void AddRow(goods_received::frmPurchase& w,
                       std::initializer_list<std::pair<const char*, const char*>> cells) {
        auto& g = w.GrdDetails;
        std::vector<std::string> row(static_cast<size_t>(g.Cols()));
        for (const auto& [col, text] : cells) row[static_cast<size_t>(g.ColumnAt(col))] = text;
        g.AddRow(std::move(row));
    }
};

}  // namespace grntest
