#pragma once
// The order window on the document windows' shop (fixtures/EntryShop.h), and
// helpers that fill grid rows as the operator does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/EntryShop.h"
#include "fixtures/ListsIn.h"
#include "purchase_orders/frmPurchaseOrder.h"

namespace ordertest {

class OrderWindowTest : public entryshop::EntryShopTest {
  protected:
    void SetUp() override {
        EntryShopTest::SetUp();
        session.OrderFormMode = 1;
        w = NewWindow();
    }

    // With `listsIn`, once its lists are in; else as it opens (a test that
    // holds them at a gate).
    std::unique_ptr<purchase_orders::frmPurchaseOrder> NewWindow(bool listsIn = true) {
        auto win = std::make_unique<purchase_orders::frmPurchaseOrder>(session);
        win->Load();
        win->BtnNew_Click();
        // its lists are read off the window's thread
        if (listsIn) {
            EXPECT_TRUE(fixtures::ListsIn(*win));
        }
        return win;
    }

    static void PickSupplier(purchase_orders::frmPurchaseOrder& win, const std::string& name) {
        ASSERT_TRUE(win.SupplierID.ChooseRowWhere("SupplierName", name)) << name;
    }

    // Types a code into the current row's BarCode cell and presses Enter.
    void EnterCode(const std::string& code, int row = 0) {
        auto& g = w->GrdDetails;
        while (g.Rows() <= row) g.AddItem("");
        g.SetCurrentCell(row, g.ColumnAt("BarCode"));
        g.SetText("BarCode", code);
        int key = 13;
        w->GrdDetails_KeyStroke(key, 0);
    }

    // Writes a cell of the current row and runs the edit's arithmetic.
    void Edit(const std::string& col, const std::string& text) {
        auto& g = w->GrdDetails;
        g.SetCurrentCell(g.Row(), g.ColumnAt(col));
        g.SetText(col, text);
        w->GrdDetails_CellEdited(g.ColumnAt(col));
    }

    std::string Cell(const std::string& col) const { return w->GrdDetails.Text(col); }

    std::unique_ptr<purchase_orders::frmPurchaseOrder> w;
};

}  // namespace ordertest
