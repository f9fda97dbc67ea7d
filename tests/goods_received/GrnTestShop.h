#pragma once
// The goods-received window on a small shop: one department, suppliers 4 and
// 7, a few items, and helpers that drive the entry grid as the operator does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "goods_received/frmPurchase.h"
#include "reference/RefTestDb.h"

namespace grntest {

class GrnWindowTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        Exec(
            "insert into Department (DepartmentID, DepartmentName, Types) values (1, 'Grocery', "
            "1)");
        Exec("insert into Supplier (SupplierID, SupplierName) values (4, 'Acme')");
        Exec("insert into Supplier (SupplierID, SupplierName) values (7, 'Zenith')");
        session.LoggedUserName = "Manager";
        session.PurchaseFormMode = goods_received::kGoodsReceived;
    }

    std::unique_ptr<goods_received::frmPurchase> NewWindow(int mode) {
        session.PurchaseFormMode = mode;
        auto win = std::make_unique<goods_received::frmPurchase>(session);
        win->Load();
        return win;
    }
};

}  // namespace grntest
