#pragma once

// The item window on a shop database of its own: two departments with one
// category and one section each, two salesmen, and helpers that fill the
// editor as the operator does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/ui/DataCombo.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "items/frmItemManager.h"

namespace itemtest {

class ItemWindowTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        fixtures::Shop shop(*db);
        for (const auto& [id, name, margin, types] :
             {std::tuple(1, "Grocery", 10.0, 1), std::tuple(4, "Dairy", 8.0, 2)}) {
            fixtures::DepartmentRow d;
            d.id = id;
            d.name = name;
            d.types = types;
            d.status = 1;
            d.branch = 1;
            d.margin = margin;
            d.discount = 0;
            shop.AddDepartment(d);
        }
        shop.AddCategory(1, "Rice", 1)
            .AddCategory(7, "Milk", 4)
            .AddSection(1, 1, 1, "Basmati")
            .AddSection(4, 7, 3, "Fresh");
        Exec("insert into BARCODEUSER (Userid, users) values (1, 'Asif')");
        Exec("insert into BARCODEUSER (Userid, users) values (2, 'Bilal')");
        session.LoggedUserName = "Manager";
        w = std::make_unique<items::frmItemManager>(session);
        w->Load();
    }

    // An item row written straight into the table (department 1, category 1,
    // section 1 unless given).
    void AddItem(long long barcode, const std::string& description, double cost = 10,
                 double price = 12, int department = 1, int category = 1, int section = 1) {
        fixtures::ItemRow row = fixtures::StockedItem(barcode, description, cost, price);
        row.longDescription = "x-" + description;
        row.department = department;
        row.category = category;
        row.section = section;
        fixtures::Shop(*db).AddItem(row);
    }

    static void Choose(ui::DataCombo& combo, const std::string& name) {
        for (int r = 0; r < combo.Rows(); ++r)
            if (combo.CellText(r, 1) == name) {
                combo.ChooseRow(r);
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }

    // New, then the boxes of an item as the operator fills them.
    void NewItem(const std::string& description, const std::string& department = "Grocery",
                 const std::string& category = "Rice", const std::string& section = "Basmati") {
        w->btnNew_Click();
        Choose(w->Names, "Asif");
        w->Description.SetText(description);
        if (!department.empty()) Choose(w->DepartmentId, department);
        if (!category.empty()) Choose(w->CategoryId, category);
        if (!section.empty()) Choose(w->SectionId, section);
    }

    // Lists every item and loads the one with that barcode into the editor.
    bool Load(long long barcode) {
        w->ShowItems("Select * from ItemView Order by BARCODE");
        const int c = w->ItemGrid.FindColumn("BARCODE");
        for (int r = 0; r < w->ItemGrid.Rows(); ++r)
            if (w->ItemGrid.CellText(r, c) == std::to_string(barcode)) {
                w->ItemGrid.ChooseCell(r, c);
                return true;
            }
        return false;
    }

    std::unique_ptr<items::frmItemManager> w;
};

}  // namespace itemtest
