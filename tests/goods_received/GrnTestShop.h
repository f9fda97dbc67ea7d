#pragma once
// The goods-received window on a small shop: one department, suppliers 4 and
// 7, a few items, orders written straight into PoMaster / PODetail, and
// helpers that drive the entry grid as the operator does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/sql/Connection.h"
#include "core/sql/Value.h"
#include "fixtures/ListsIn.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "goods_received/frmPurchase.h"

namespace grntest {

class GrnWindowTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        fixtures::Shop(*db).AddGroceryShelf();
        AddItem(100, "Basmati Rice 5kg", 40, 60);
        AddItem(101, "Brown Rice 1kg", 12, 15);
        AddItem(102, "Red Lentils 1kg", 3, 5);
        session.LoggedUserName = "Manager";
    }

    // With `listsIn`, once its lists are in; else as it opens (a test that
    // holds them at a gate).
    std::unique_ptr<goods_received::frmPurchase> NewWindow(
        int mode = goods_received::kGoodsReceived, bool listsIn = true) {
        session.PurchaseFormMode = mode;
        auto win = std::make_unique<goods_received::frmPurchase>(session);
        win->Load();
        // its lists (orders, notes, suppliers) are read off the window's thread
        if (listsIn) {
            EXPECT_TRUE(fixtures::ListsIn(*win));
        }
        return win;
    }

    void AddItem(long long barcode, const std::string& description, double cost, double price) {
        fixtures::Shop(*session.MainConnection).AddItem(barcode, description, cost, price);
    }

    // An order of a supplier with its header and lines; GrnNo 0 (not yet
    // received) unless given.
    void AddOrder(long long poNo, long long supplier, double total, double discount,
                  const std::vector<fixtures::OrderLine>& lines, const char* date = "03/05/2011",
                  int received = 0, const char* bookNo = "55") {
        fixtures::Shop(*session.MainConnection)
            .AddOrder(poNo, supplier, total, discount, lines, date, received, bookNo);
    }

    // Chooses an order from the window's order list, as the operator does.
    // The list is read off the window's thread: its rows are waited for.
    static void ChooseOrder(goods_received::frmPurchase& w, long long poNo) {
        ASSERT_TRUE(fixtures::ListsIn(w));
        ASSERT_TRUE(w.PoNo.ChooseRowWhere("PoNo", std::to_string(poNo))) << poNo;
    }

    // The saved-notes list, each row as "GrnNo|Types", sorted.
    static std::vector<std::string> ListedNotes(const goods_received::frmPurchase& w) {
        std::vector<std::string> out;
        for (int r = 0; r < w.GrnNo.Rows(); ++r)
            out.push_back(w.GrnNo.CellText(r, "GrnNo") + "|" + w.GrnNo.CellText(r, "Types"));
        std::sort(out.begin(), out.end());
        return out;
    }

    // The order list's numbers in the order it shows them.
    static std::vector<std::string> ListedOrders(const goods_received::frmPurchase& w) {
        std::vector<std::string> out;
        for (int r = 0; r < w.PoNo.Rows(); ++r) out.push_back(w.PoNo.CellText(r, "PoNo"));
        return out;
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
