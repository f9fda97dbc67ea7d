#pragma once
// A goods-received window opened from the menu, as a clerk opens it, on the
// demo shop's first open purchase order (its supplier and the order chosen
// in their lists).
#include <gtest/gtest.h>

#include "core/sql/Recordset.h"
#include "fixtures/GridOperator.h"
#include "goods_received/frmPurchase.h"
#include "screens/DemoScreen.h"

namespace screens {

// The window, or null with the test failed when it cannot be opened so.
inline goods_received::frmPurchase* OpenNoteOnFirstOrder(DemoScreen& screen) {
    EXPECT_TRUE(fixtures::ShowActive(*screen.main));
    screen.main->mnuPurchaseGrn_Click();
    auto* w = screen.Child<goods_received::frmPurchase>();
    if (!w) {
        ADD_FAILURE() << "PurchaseGRN opened no goods-received window";
        return nullptr;
    }
    w->activateWindow();
    Settle();
    w->btnUnPostPo_Click();
    sql::Recordset head = screen.session.MainConnection->Execute(
        "select m.PoNo, s.SupplierName from PoMaster m join Supplier s on s.SupplierID = "
        "m.SupplierID where m.Types = 1 order by m.PoNo");
    if (head.Eof() || !w->Supplier.ChooseRowWhere("SupplierName", head.Text("SupplierName")) ||
        !w->PoNo.ChooseRowWhere("PoNo", head.Text("PoNo"))) {
        ADD_FAILURE() << "the demo shop's first open order cannot be chosen";
        return nullptr;
    }
    Settle();
    return w;
}

}  // namespace screens
