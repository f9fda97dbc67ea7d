// The goods-received window's quantities typed as the operator types them:
// mouse clicks on cells, key presses into the cell editors.
#include <gtest/gtest.h>

#include "GrnTestShop.h"
#include "fixtures/GridOperator.h"

namespace {

using grntest::GrnWindowTest;

TEST_F(GrnWindowTest, ClickedQuantityCellsChangeTheirOwnLine) {
    AddOrder(7000001, 7, 0, 0,
             {{100, 10, 0, 0, 4.5, 0}, {101, 4, 0, 0, 12, 0}, {102, 6, 0, 0, 3, 0}});
    auto w = NewWindow();
    w->resize(1280, 760);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    ChooseOrder(*w, 7000001);
    auto& g = w->GrdDetails;
    ASSERT_EQ(g.Rows(), 3);
    // Each line's received quantity, then its free quantity, clicked in
    // from the line before.
    const struct {
        int row;
        const char* qty;
        const char* free;
    } typed[] = {{0, "8", "1"}, {2, "5", "2"}, {1, "3", "0"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.row);
        fixtures::ClickCell(g, t.row, "Qty");
        fixtures::TypeKeys(g, t.qty);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.ColumnName(g.Col()), "FreeQty");
        ASSERT_EQ(g.Row(), t.row);
        fixtures::DoubleClickCell(g, t.row, "FreeQty");
        fixtures::TypeKeys(g, t.free);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.ColumnName(g.Col()), "AcceptQty");
    }
    ASSERT_EQ(g.Rows(), 3);
    const char* barcodes[] = {"100", "101", "102"};
    const char* qty[] = {"8", "3", "5"};
    const char* free[] = {"1", "0", "2"};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(g.CellText(r, "BarCode"), barcodes[r]);
        EXPECT_EQ(g.CellText(r, "Qty"), qty[r]);
        EXPECT_EQ(g.CellText(r, "FreeQty"), free[r]);
    }
    EXPECT_EQ(prompt.Count(), 0);
}

// A typed cell the save cannot read, or a quantity above what its column
// holds, stops the save before anything is written, naming the row and the
// column (and the largest value the column holds); nothing is left out of
// the note unsaid.
TEST_F(GrnWindowTest, TypedCellsTheSaveCannotStoreAreRefusedBeforeAnythingIsWritten) {
    const struct {
        int row;
        const char* col;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {1, "AcceptQty", "ten", "Row 2, A.Qty: \"ten\" is not a number this box can take."},
        {2, "FreeQty", "2 3", "Row 3, Free Qty: \"2 3\" is not a number this box can take."},
        {0, "AcceptQty", "99999999999999999999",
         "Row 1, A.Qty: 99999999999999999999 is more than this field can hold. The largest is "
         "999999999999999.999."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Exec("delete from PoMaster");
        Exec("delete from PODetail");
        AddOrder(7000001, 7, 0, 0,
                 {{100, 10, 0, 0, 4.5, 0}, {101, 4, 0, 0, 12, 0}, {102, 6, 0, 0, 3, 0}});
        auto w = NewWindow();
        w->resize(1280, 760);
        ASSERT_TRUE(fixtures::ShowActive(*w));
        ChooseOrder(*w, 7000001);
        w->G.SetText("57");
        auto& g = w->GrdDetails;
        ASSERT_EQ(g.Rows(), 3);
        for (int r = 0; r < 3; ++r) {
            // every line received in full, then the one cell typed over
            fixtures::ClickCell(g, r, "AcceptQty");
            fixtures::TypeKeys(g, "2");
            fixtures::PressKey(g, Qt::Key_Return);
        }
        fixtures::DoubleClickCell(g, c.row, c.col);
        fixtures::TypeKeys(g, c.typed);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.CellText(c.row, c.col), c.typed);
        prompt.Clear();
        QTest::mouseClick(&w->btnSave, Qt::LeftButton);
        fixtures::Settle();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind(c.refusal, 0), 0u) << prompt.Last().text;
        EXPECT_EQ(Rows("select count(*) from Purchase"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select count(*) from PurchaseDetail"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select count(*) from StockDetail"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select GrnNo from PoMaster"), std::vector<std::string>{"0"});
        w->hide();
    }
}

}  // namespace

namespace {

// The lines of a loaded order close without a word; a typed change asks
// first, and No keeps it.
TEST_F(GrnWindowTest, ClosingWithUnsavedLinesAsksFirst) {
    AddOrder(7000001, 7, 0, 0, {{100, 10, 0, 0, 4.5, 0}, {101, 4, 0, 0, 12, 0}});
    auto w = NewWindow();
    w->resize(1280, 760);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    ChooseOrder(*w, 7000001);
    auto& g = w->GrdDetails;
    fixtures::ClickCell(g, 1, "Qty");
    fixtures::TypeKeys(g, "3");
    fixtures::PressKey(g, Qt::Key_Return);
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "The grid holds 2 lines that are not saved. Close the window and lose them?");
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(g.CellText(1, "Qty"), "3");

    ChooseOrder(*w, 7000001);  // the order's lines again, as listed
    prompt.Clear();
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_FALSE(w->IsLoaded());
}

}  // namespace

namespace {

// The header's text boxes take what their columns of Purchase hold: a longer
// typed text stops at the column's length instead of failing the save.
TEST_F(GrnWindowTest, HeaderTextsTakeTheirColumnsLengths) {
    auto w = NewWindow();
    w->resize(1280, 760);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    const std::pair<ui::TextBox*, int> boxes[] = {
        {&w->Billno, 50},       {&w->FileNo, 50},     {&w->Delivery, 50},
        {&w->DeliveryMode, 50}, {&w->BranchName, 50}, {&w->Status, 50},
        {&w->TermName, 50},     {&w->PayMode, 50},    {&w->Remarks, 250}};
    for (const auto& [box, length] : boxes)
        EXPECT_EQ(box->maxLength(), length) << box->objectName().toStdString();
    QTest::mouseClick(&w->Billno, Qt::LeftButton);
    fixtures::TypeKeys(w->Billno, std::string(60, '7'));
    EXPECT_EQ(w->Billno.Text(), std::string(50, '7'));
}

}  // namespace
