// The order window's lines typed as the operator types them: mouse clicks on
// cells, key presses into the cell editors.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "OrderTestShop.h"
#include "fixtures/GridOperator.h"

namespace {

using ordertest::OrderWindowTest;

class OrderMouseEntryTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        AddItem(101, "Tea", 20, 25, "-", "12");
        AddItem(124, "Bread", 10, 12, "-", "6");
        AddItem(7, "Salt", 5, 8, "-", "24");
        w->resize(1280, 760);
        ASSERT_TRUE(fixtures::ShowActive(*w));
        PickSupplier(*w, "Acme");
    }
};

TEST_F(OrderMouseEntryTest, ClickedCellsTakeEachLineInItsOwnRow) {
    auto& g = w->GrdDetails;
    const struct {
        const char* code;
        const char* units;
        const char* description;
        const char* qty;  // a carton count of 0: the units alone
    } lines[] = {{"101", "3", "Tea", "3"}, {"124", "5", "Bread", "5"}, {"7", "2", "Salt", "2"}};
    int row = 0;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.code);
        // The next line's BarCode cell: the new-row line after the first.
        fixtures::ClickCell(g, row, "BarCode");
        fixtures::TypeKeys(g, l.code);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.ColumnName(g.Col()), "Packing");
        EXPECT_EQ(g.CellText(row, "Description"), l.description);
        fixtures::DoubleClickCell(g, row, "Unit");
        fixtures::TypeKeys(g, l.units);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.ColumnName(g.Col()), "Total");
        ++row;
    }
    ASSERT_GE(g.Rows(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(g.CellText(r, "BarCode"), lines[r].code);
        EXPECT_EQ(g.CellText(r, "Description"), lines[r].description);
        EXPECT_EQ(g.CellText(r, "Unit"), lines[r].units);
        EXPECT_EQ(g.CellText(r, "Qty"), lines[r].qty);
    }
    for (int r = 3; r < g.Rows(); ++r) EXPECT_EQ(g.CellText(r, "BarCode"), "") << r;
    EXPECT_EQ(prompt.shown.size(), 0u);
}

// A typed cell the save cannot read, or a quantity above what its column
// holds, stops the save before anything is written, naming the row and the
// column (and the largest value the column holds).
TEST_F(OrderMouseEntryTest, TypedCellsTheSaveCannotStoreAreRefusedBeforeAnythingIsWritten) {
    auto& g = w->GrdDetails;
    const struct {
        int row;
        const char* col;
        const char* typed;
        const char* refusal;
        const char* retyped;
    } cases[] = {
        {1, "Unit", "abc", "Row 2, Unit: \"abc\" is not a number this box can take.", "2"},
        {0, "Cost", "1,500.50", "Row 1, Cost: \"1,500.50\" is not a number this box can take.",
         "20"},
        {1, "Unit", "99999999999999999999",
         "Row 2, Unit: 99999999999999999999 is more than this field can hold. The largest is "
         "999999999999999.999.",
         "2"},
    };
    const char* codes[] = {"101", "124"};
    for (int row = 0; row < 2; ++row) {
        fixtures::ClickCell(g, row, "BarCode");
        fixtures::TypeKeys(g, codes[row]);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.CellText(row, "BarCode"), codes[row]);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fixtures::DoubleClickCell(g, c.row, c.col);
        fixtures::TypeKeys(g, c.typed);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.CellText(c.row, c.col), c.typed);
        prompt.Clear();
        QTest::mouseClick(&w->btnSave, Qt::LeftButton);
        fixtures::Settle();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind(c.refusal, 0), 0u) << prompt.Last().text;
        EXPECT_EQ(Rows("select count(*) from PoMaster"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select count(*) from PODetail"), std::vector<std::string>{"0"});
        // typed right again
        fixtures::DoubleClickCell(g, c.row, c.col);
        fixtures::TypeKeys(g, c.retyped);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    // Typed right, the same lines save whole.
    prompt.Clear();
    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_GE(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "Record is saved");
    EXPECT_EQ(Rows("select BarCode from PODetail order by R"),
              (std::vector<std::string>{"101", "124"}));
}

}  // namespace

namespace {

// Close with typed lines asks first (No keeps them); lines as last saved,
// opened or listed close without a word.
TEST_F(OrderMouseEntryTest, ClosingWithUnsavedLinesAsksFirst) {
    auto& g = w->GrdDetails;
    w->chkAuto.SetValue(0);
    fixtures::ClickCell(g, 0, "BarCode");
    fixtures::TypeKeys(g, "101");
    fixtures::PressKey(g, Qt::Key_Return);
    fixtures::DoubleClickCell(g, 0, "Unit");
    fixtures::TypeKeys(g, "3");
    fixtures::PressKey(g, Qt::Key_Return);
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "The grid holds 1 line that is not saved. Close the window and lose them?");
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(g.CellText(0, "BarCode"), "101");

    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(Rows("select count(*) from PODetail where Types=1"), std::vector<std::string>{"1"});
    prompt.Clear();
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_FALSE(w->IsLoaded());
}

}  // namespace

namespace {

// The header's text boxes take what their columns of PoMaster hold: a longer
// typed text stops at the column's length instead of failing the save.
TEST_F(OrderMouseEntryTest, HeaderTextsTakeTheirColumnsLengths) {
    const std::pair<QLineEdit*, int> boxes[] = {{&w->Remarks, 250},
                                                {w->TermName.lineEdit(), 50},
                                                {w->PayMode.lineEdit(), 50},
                                                {w->Status.lineEdit(), 50},
                                                {w->BranchName.lineEdit(), 50}};
    for (const auto& [box, length] : boxes) {
        SCOPED_TRACE(box->parentWidget()->objectName().toStdString() + "/" +
                     box->objectName().toStdString());
        EXPECT_EQ(box->maxLength(), length);
    }
    QTest::mouseClick(&w->Remarks, Qt::LeftButton);
    fixtures::TypeKeys(w->Remarks, std::string(260, 'r'));
    EXPECT_EQ(w->Remarks.Text(), std::string(250, 'r'));
}

}  // namespace
