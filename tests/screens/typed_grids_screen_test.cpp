// The grids the order and floor windows give the clerk to type into, on the
// demo shop: each typed with real clicks and keys, then what it feeds looked
// at. The order's totals row turns a typed net amount into the discount and
// keeps the book, bill number and pages; the range grids narrow the
// supplier-item search; the page grids total the saved lines of each range.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "core/sql/Rounding.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "fixtures/GridOperator.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "purchase_orders/OrdersRegistration.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "reference/LookupKeys.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"
#include "screens/TypedEntry.h"

namespace typed_grids_screen {

using screens::Settle;
using screens::TypeIntoCell;

std::string Scalar(core::Session& s, const std::string& sqlText) {
    sql::Recordset rs = s.MainConnection->Execute(sqlText);
    if (rs.Eof() || rs.Field(0).IsNull()) return "(none)";
    return rs.Field(0).IsNumber() ? sql::FormatNumber(rs.Field(0).Number()) : rs.Field(0).Text();
}

void PressKey(Qt::Key key) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key);
    Settle();
}

// Three items the first supplier sells at 5, 15 and 25: a range of 10 to 20
// finds the second only.
std::vector<std::string> SupplierItems(core::Session& s) {
    std::vector<std::string> barcodes;
    sql::Recordset rs = s.MainConnection->Execute(
        "select BARCODE from ITEMS where BARCODE > 1000 order by BARCODE");
    for (; !rs.Eof() && barcodes.size() < 3; rs.MoveNext()) barcodes.push_back(rs.Text("BARCODE"));
    const std::string name = Scalar(s, "select SupplierName from Supplier where SupplierID = 1");
    for (size_t i = 0; i < barcodes.size(); ++i)
        s.MainConnection->Execute(
            "insert into SupplierItems (SupplierId, SupplierName, BarCode, Description, Qty, "
            "Price, Sdate) values (1, '" +
            name + "', " + barcodes[i] + ", 'x', 1, " + std::to_string(5 + 10 * i) +
            ", '2026-12-03')");
    return barcodes;
}

struct OrderWindow {
    screens::DemoScreen screen{"typed_grids_order",
                               {reference::RegisterWindows, purchase_orders::RegisterWindows}};
    purchase_orders::frmPurchaseOrder* w = nullptr;

    void Open() {
        ASSERT_TRUE(fixtures::ShowActive(*screen.main));
        screen.main->mnuPurchaseOrder_Click();
        w = screen.Child<purchase_orders::frmPurchaseOrder>();
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        w->BtnNew_Click();
        w->chkAuto.SetValue(0);
        Settle();
        ASSERT_TRUE(w->SupplierID.ChooseRowWhere(
            "SupplierName",
            Scalar(screen.session, "select SupplierName from Supplier where SupplierID = 1")));
        Settle();
    }
    // Lines of 2 cartons of 12 at the cost given, one per barcode.
    void Lines(const std::vector<std::pair<std::string, const char*>>& lines) {
        auto& g = w->GrdDetails;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int row = static_cast<int>(i);
            g.SetCurrentCell(row, g.ColumnAt("BarCode"));
            g.SetText("BarCode", lines[i].first);
            int key = ui::kKeyEnter;
            w->GrdDetails_KeyStroke(key, 0);
            g.EditCell(row, g.ColumnAt("Packing"), "12");
            g.EditCell(row, g.ColumnAt("Ctn"), "2");
            g.EditCell(row, g.ColumnAt("Cost"), lines[i].second);
        }
        Settle();
    }
};

// The totals row: the net amount typed, a double-click, the discount that
// leaves it; the supplier's book, bill number and pages typed; all of it
// saved with the order.
TEST(TypedGridsScreen, TheOrderTotalsRowTakesTheNetAmountAndTheBill) {
    OrderWindow o;
    o.Open();
    ASSERT_NE(o.w, nullptr);
    auto& s = o.screen.session;
    const std::vector<std::string> items = SupplierItems(s);
    o.Lines({{items[0], "3.55"}, {items[1], "4.10"}});
    auto& net = o.w->NetGrid;
    // A click into the totals row counts the lines: 24 x 3.55 + 24 x 4.10.
    fixtures::ClickCell(net, 0, "Total");
    EXPECT_EQ(net.CellText(0, "Total"), "183.6");
    TypeIntoCell(net, 0, "Diffrence", "180");
    EXPECT_EQ(net.CellText(0, "Diffrence"), "180");
    fixtures::DoubleClickCell(net, 0, "Total");
    EXPECT_EQ(net.CellText(0, "Discount"), "3.6");
    EXPECT_EQ(net.CellText(0, "GTotal"), "180");
    TypeIntoCell(net, 0, "BookNo", "57");
    TypeIntoCell(net, 0, "Billno", "INV-12/B");
    TypeIntoCell(net, 0, "BillPages", "3");
    o.screen.prompt.Clear();
    QTest::mouseClick(&o.w->btnSave, Qt::LeftButton);
    Settle();
    ASSERT_GT(o.screen.prompt.Count(), 0);
    EXPECT_EQ(o.screen.prompt.Last().text, "Record is saved");
    const std::string no = sql::TrimBlanksAndTabs(o.w->PoNo.Text());
    std::string stored;
    for (const char* c : {"Total", "Discount", "GrandTotal", "Bookno", "Billno", "BillPages"})
        stored +=
            Scalar(s, std::string("select ") + c + " from PoMaster where Types=1 and PoNo=" + no) +
            "|";
    EXPECT_EQ(stored, "183.6|3.6|180|57|INV-12/B|3|");

    // A net amount that is no number is refused, naming its cell.
    TypeIntoCell(net, 0, "Diffrence", "1,50");
    o.screen.prompt.Clear();
    fixtures::DoubleClickCell(net, 0, "Total");
    ASSERT_GT(o.screen.prompt.Count(), 0);
    EXPECT_EQ(o.screen.prompt.Last().text.rfind("Diffrence: \"1,50\" is not a number", 0), 0u)
        << o.screen.prompt.Last().text;
    EXPECT_EQ(net.CellText(0, "Discount"), "3.6");
    o.screen.main.reset();
    Settle();
}

// The range grid of the supplier-item search: cost bounds typed, F4 from the
// grid; the page grid: ranges typed on its new-row line, Check.
TEST(TypedGridsScreen, TheOrderRangeAndPageGridsTakeTypingAndFeedTheirTools) {
    OrderWindow o;
    o.Open();
    ASSERT_NE(o.w, nullptr);
    auto& s = o.screen.session;
    const std::vector<std::string> items = SupplierItems(s);
    auto& rate = o.w->RateGrid;
    screens::ShowPagesOf(rate);
    TypeIntoCell(rate, 0, "FCost", "10");
    TypeIntoCell(rate, 0, "TCost", "20");
    EXPECT_EQ(rate.CellText(0, "FCost"), "10");
    EXPECT_EQ(rate.CellText(0, "TCost"), "20");
    PressKey(Qt::Key_F4);
    ASSERT_EQ(o.w->SupplierGrid.Rows(), 1);
    EXPECT_EQ(o.w->SupplierGrid.CellText(0, "BarCode"), items[1]);
    o.screen.prompt.Clear();
    TypeIntoCell(rate, 0, "TCost", "2O");
    PressKey(Qt::Key_F4);
    ASSERT_GT(o.screen.prompt.Count(), 0);
    EXPECT_EQ(o.screen.prompt.Last().text.rfind("TCost: \"2O\" is not a number", 0), 0u)
        << o.screen.prompt.Last().text;

    // The page check on the saved lines.
    screens::ShowPagesOf(o.w->GrdDetails);
    o.Lines({{items[0], "2"}, {items[1], "3"}, {items[2], "5"}});
    o.screen.prompt.Clear();
    QTest::mouseClick(&o.w->btnSave, Qt::LeftButton);
    Settle();
    ASSERT_EQ(o.screen.prompt.Last().text, "Record is saved");
    auto& pages = o.w->Grid;
    screens::ShowPagesOf(pages);
    TypeIntoCell(pages, 0, "Page", "1");
    TypeIntoCell(pages, 0, "From", "1");
    TypeIntoCell(pages, 0, "To", "2");
    ASSERT_GE(pages.Rows(), 1);
    TypeIntoCell(pages, 1, "Page", "2");
    TypeIntoCell(pages, 1, "From", "3");
    TypeIntoCell(pages, 1, "To", "3");
    QTest::mouseClick(&o.w->GridTotal, Qt::LeftButton);
    Settle();
    EXPECT_EQ(pages.CellText(0, "Total"), "120");  // 24 x 2 + 24 x 3
    EXPECT_EQ(pages.CellText(1, "Total"), "120");  // 24 x 5
    o.screen.main.reset();
    Settle();
}

TEST(TypedGridsScreen, TheFloorRangeAndPageGridsTakeTypingAndFeedTheirTools) {
    screens::DemoScreen screen("typed_grids_floor", {floor_transfers::RegisterWindows});
    ASSERT_TRUE(fixtures::ShowActive(*screen.main));
    auto& s = screen.session;
    const std::vector<std::string> items = SupplierItems(s);
    screen.main->mnuPurchaseSaleFloor_Click();
    auto* w = screen.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    w->BtnNew_Click();
    Settle();
    ASSERT_TRUE(w->SupplierId.ChooseRowWhere(
        "SupplierName", Scalar(s, "select SupplierName from Supplier where SupplierID = 1")));
    Settle();

    // The sale range and the cost range, each read while its cells are current.
    auto& rate = w->RateGrid;
    screens::ShowPagesOf(rate);
    TypeIntoCell(rate, 0, "FSale", "10");
    TypeIntoCell(rate, 0, "TSale", "20");
    PressKey(Qt::Key_F4);
    ASSERT_EQ(w->SupplierGrid.Rows(), 1);
    EXPECT_EQ(w->SupplierGrid.CellText(0, "BarCode"), items[1]);
    TypeIntoCell(rate, 0, "FCost", "1");
    TypeIntoCell(rate, 0, "TCost", "30");
    PressKey(Qt::Key_F4);
    EXPECT_EQ(w->SupplierGrid.Rows(), 3);

    // Three lines saved, then the page check.
    screens::ShowPagesOf(w->GrdDetails);
    auto& g = w->GrdDetails;
    for (int row = 0; row < 3; ++row) {
        g.SetCurrentCell(row, g.ColumnAt("BarCode"));
        g.SetText("BarCode", items[static_cast<size_t>(row)]);
        int key = ui::kKeyEnter;
        w->GrdDetails_KeyStroke(key, 0);
        g.EditCell(row, g.ColumnAt("Unit"), std::to_string(row + 2));
    }
    screen.prompt.Clear();
    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    Settle();
    ASSERT_GT(screen.prompt.Count(), 0);
    ASSERT_EQ(screen.prompt.Last().text.rfind("Record is saved", 0), 0u)
        << screen.prompt.Last().text;
    const std::string no = sql::TrimBlanksAndTabs(w->PoNo.Text());
    auto& pages = w->Grid;
    screens::ShowPagesOf(pages);
    TypeIntoCell(pages, 0, "Page", "1");
    TypeIntoCell(pages, 0, "From", "1");
    TypeIntoCell(pages, 0, "To", "2");
    TypeIntoCell(pages, 1, "Page", "2");
    TypeIntoCell(pages, 1, "From", "3");
    TypeIntoCell(pages, 1, "To", "3");
    QTest::mouseClick(&w->GridTotal, Qt::LeftButton);
    Settle();
    const auto sum = [&](const char* range) {
        return Scalar(s, "select sum(Qty*Cost) from PoDetail where Types=5 and PoNo=" + no +
                             " and R between " + range);
    };
    EXPECT_EQ(pages.CellText(0, "Total"), sum("1 and 2"));
    EXPECT_EQ(pages.CellText(1, "Total"), sum("3 and 3"));
    EXPECT_NE(pages.CellText(0, "Total"), "0");
    screen.main.reset();
    Settle();
}

}  // namespace typed_grids_screen
