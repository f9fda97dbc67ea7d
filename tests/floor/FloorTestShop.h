#pragma once
// The floor window on the document windows' shop (fixtures/EntryShop.h), and
// helpers that fill grid rows as the operator does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/sql/Value.h"
#include "fixtures/EntryShop.h"
#include "floor/frmFloorSale.h"

namespace floortest {

class FloorWindowTest : public entryshop::EntryShopTest {
  protected:
    void SetUp() override {
        EntryShopTest::SetUp();
        session.UserAdmin = 1;
        w = NewWindow(rules::floor::kSaleToFloor);
    }

    std::unique_ptr<floor_transfers::frmFloorSale> NewWindow(int type) {
        session.OrderFormMode = type;
        auto win = std::make_unique<floor_transfers::frmFloorSale>(session);
        win->Load();
        win->BtnNew_Click();
        return win;
    }

    static void PickSupplier(floor_transfers::frmFloorSale& win, const std::string& name) {
        ASSERT_TRUE(win.SupplierId.ChooseRowWhere("SupplierName", name)) << name;
    }

    // Types a code into a row's BarCode cell and presses Enter.
    void EnterCode(floor_transfers::frmFloorSale& win, const std::string& code, int row = 0) {
        auto& g = win.GrdDetails;
        while (g.Rows() <= row) g.AddItem("");
        g.SetCurrentCell(row, g.ColumnAt("BarCode"));
        g.SetText("BarCode", code);
        int key = 13;
        win.GrdDetails_KeyStroke(key, 0);
    }

    // Writes a cell of the current row and runs the edit's arithmetic.
    void Edit(floor_transfers::frmFloorSale& win, const std::string& col, const std::string& text) {
        auto& g = win.GrdDetails;
        g.SetCurrentCell(g.Row(), g.ColumnAt(col));
        g.SetText(col, text);
        win.GrdDetails_CellEdited(g.ColumnAt(col));
    }

    // A looked-up line written straight into the grid.
    static void SetLine(floor_transfers::frmFloorSale& win, int row, const std::string& barcode,
                        const std::string& qty, const std::string& cost = "40",
                        const std::string& sale = "60", const std::string& pack = "12") {
        auto& g = win.GrdDetails;
        while (g.Rows() <= row) g.AddItem("");
        g.SetCellText(row, "BarCode", barcode);
        g.SetCellText(row, "Packing", pack);
        g.SetCellText(row, "Qty", qty);
        g.SetCellText(row, "Cost", cost);
        g.SetCellText(row, "OldCost", cost);
        g.SetCellText(row, "Sale", sale);
    }

    bool Shown(const std::string& part) const {
        for (const ui::Shown& s : prompt.shown)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<floor_transfers::frmFloorSale> w;
};

}  // namespace floortest
