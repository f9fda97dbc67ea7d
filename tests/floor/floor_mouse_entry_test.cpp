// The floor window's lines typed as the operator types them: mouse clicks on
// cells, key presses into the cell editors.
#include <gtest/gtest.h>

#include "FloorTestShop.h"
#include "fixtures/GridOperator.h"

namespace {

using floortest::FloorWindowTest;

// Every test starts with three catalogue items (codes 101, 124 and 7), the window shown and
// active, and a supplier picked. Grid entry can then begin on row 0 with no header work.
class FloorMouseEntryTest : public FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        AddItem(101, "Tea", 20, 25, "-", "12");
        AddItem(124, "Bread", 10, 12, "-", "6");
        AddItem(7, "Salt", 5, 8, "-", "24");
        w->resize(1280, 760);
        // A fatal failure here leaves SetUp before the supplier is picked, and gtest then skips
        // the test body, so no test types into a window that never became active.
        ASSERT_TRUE(fixtures::ShowActive(*w));
        PickSupplier(*w, "Acme");
    }
    // Reads the details grid by row, counted from 0, and by column name.
    std::string At(int row, const char* col) const { return w->GrdDetails.CellText(row, col); }
};

TEST_F(FloorMouseEntryTest, ClickedCellsTakeEachLineInItsOwnRow) {
    auto& g = w->GrdDetails;
    const struct {
        const char* code;
        const char* units;
        const char* description;
    } lines[] = {{"101", "3", "Tea"}, {"124", "5", "Bread"}, {"7", "2", "Salt"}};
    // Each line is typed into an explicitly clicked row rather than wherever the cursor lands, so
    // the test pins both row placement and cursor movement.
    int row = 0;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.code);
        fixtures::ClickCell(g, row, "BarCode");
        fixtures::TypeKeys(g, l.code);
        fixtures::PressKey(g, Qt::Key_Return);
        // Return on a bar code must move the cursor to Unit. The ASSERT stops the loop so later
        // keys are not typed into the wrong cell.
        ASSERT_EQ(g.ColumnName(g.Col()), "Unit");
        fixtures::DoubleClickCell(g, row, "Unit");
        fixtures::TypeKeys(g, l.units);
        fixtures::PressKey(g, Qt::Key_Return);
        // Return on Unit must move on to BarQty. This is the cell the cursor sits in when the next
        // row is clicked.
        ASSERT_EQ(g.ColumnName(g.Col()), "BarQty");
        ++row;
    }
    // Three lines typed must give exactly three rows, with no spare row counted.
    ASSERT_EQ(g.Rows(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(At(r, "BarCode"), lines[r].code);
        // Description is never typed: it must come from the catalogue item added in SetUp, e.g.
        // code 124 fills "Bread".
        EXPECT_EQ(At(r, "Description"), lines[r].description);
        EXPECT_EQ(At(r, "Unit"), lines[r].units);
    }
    // Valid lines raise no message at any step.
    EXPECT_EQ(prompt.shown.size(), 0u);
}

// A typed cell the save cannot read, or a quantity above what its column
// holds, stops the save before anything is written, naming the row and the
// column (and the largest value the column holds).
TEST_F(FloorMouseEntryTest, TypedCellsTheSaveCannotStoreAreRefusedBeforeAnythingIsWritten) {
    auto& g = w->GrdDetails;
    const struct {
        int row;
        const char* col;
        const char* typed;
        const char* refusal;
        const char* retyped;
    } cases[] = {
        {1, "Unit", "ten", "Row 2, Unit: \"ten\" is not a number this box can take.", "2"},
        {0, "Unit", "x3", "Row 1, Unit: \"x3\" is not a number this box can take.", "2"},
        {1, "Unit", "99999999999999999999",
         "Row 2, Unit: 99999999999999999999 is more than this field can hold. The largest is "
         "999999999999999.999.",
         "2"},
    };
    // Two valid lines, each with unit 2, are typed first so that each refused save has good lines
    // it must also hold back.
    const char* codes[] = {"101", "124"};
    for (int row = 0; row < 2; ++row) {
        fixtures::ClickCell(g, row, "BarCode");
        fixtures::TypeKeys(g, codes[row]);
        fixtures::PressKey(g, Qt::Key_Return);
        ASSERT_EQ(g.CellText(row, "BarCode"), codes[row]);
        fixtures::DoubleClickCell(g, row, "Unit");
        fixtures::TypeKeys(g, "2");
        fixtures::PressKey(g, Qt::Key_Return);
    }
    // Header count is taken before any save, so each refused save can be checked against it.
    const auto before = Rows("select count(*) from PoMaster");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fixtures::DoubleClickCell(g, c.row, c.col);
        fixtures::TypeKeys(g, c.typed);
        fixtures::PressKey(g, Qt::Key_Return);
        // The editor keeps the bad text as typed: the refusal comes only at save time.
        ASSERT_EQ(g.CellText(c.row, c.col), c.typed);
        // Cleared so that the count of 1 below is this save's message alone.
        prompt.Clear();
        QTest::mouseClick(&w->btnSave, Qt::LeftButton);
        fixtures::Settle();
        ASSERT_EQ(prompt.Count(), 1);
        // rfind at position 0 checks that the message starts with the refusal, with more text
        // allowed after it. Rows are named from 1, so grid row 1 reads "Row 2".
        EXPECT_EQ(prompt.Last().text.rfind(c.refusal, 0), 0u) << prompt.Last().text;
        EXPECT_EQ(Rows("select count(*) from PoMaster"), before);
        EXPECT_EQ(Rows("select count(*) from PODetail"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select count(*) from StockDetail"), std::vector<std::string>{"0"});
        // typed right again
        fixtures::DoubleClickCell(g, c.row, c.col);
        fixtures::TypeKeys(g, c.retyped);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    prompt.Clear();
    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    fixtures::Settle();
    // After every refusal is cleared, the same save goes through and writes both lines in R order.
    EXPECT_EQ(Rows("select BarCode from PODetail order by R"),
              (std::vector<std::string>{"101", "124"}));
}

}  // namespace

namespace {

using Rows_ = std::vector<std::string>;

// Close with typed lines asks first (No keeps them, Yes closes); the
// question names the lines.
TEST_F(FloorMouseEntryTest, ClosingWithUnsavedLinesAsksFirst) {
    // Only bar codes are typed, with no units, and that is still enough to count as unsaved lines.
    auto& g = w->GrdDetails;
    for (int row = 0; row < 2; ++row) {
        fixtures::ClickCell(g, row, "BarCode");
        fixtures::TypeKeys(g, row == 0 ? "101" : "124");
        fixtures::PressKey(g, Qt::Key_Return);
    }
    prompt.Clear();
    // The prompt answers from this queue: No must leave the window loaded with its grid untouched.
    prompt.answers = {ui::Answer::No};
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 1);
    // The question names the count of unsaved lines, here 2.
    EXPECT_EQ(prompt.Last().text,
              "The grid holds 2 lines that are not saved. Close the window and lose them?");
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(At(1, "BarCode"), "124");
    // A second close answered Yes unloads the window.
    prompt.answers = {ui::Answer::Yes};
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_FALSE(w->IsLoaded());
}

// Lines as the last save left them close without a word.
TEST_F(FloorMouseEntryTest, SavedLinesCloseWithoutAQuestion) {
    auto& g = w->GrdDetails;
    fixtures::ClickCell(g, 0, "BarCode");
    fixtures::TypeKeys(g, "101");
    fixtures::PressKey(g, Qt::Key_Return);
    fixtures::DoubleClickCell(g, 0, "Unit");
    fixtures::TypeKeys(g, "3");
    fixtures::PressKey(g, Qt::Key_Return);
    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    fixtures::Settle();
    // The saved line is stored as type 5, the type this window writes.
    ASSERT_EQ(Rows("select count(*) from PODetail where Types=5"), Rows_{"1"});
    prompt.Clear();
    QTest::mouseClick(&w->btnClose, Qt::LeftButton);
    fixtures::Settle();
    // A close right after a save asks nothing.
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_FALSE(w->IsLoaded());
}

}  // namespace

namespace {

// The header's text boxes take what their columns of PoMaster hold.
TEST_F(FloorMouseEntryTest, HeaderTextsTakeTheirColumnsLengths) {
    // Expected maximum lengths of the header boxes. A failure prints the box's object name.
    const std::pair<ui::TextBox*, int> boxes[] = {{&w->Remarks, 250},
                                                  {&w->TermName, 50},
                                                  {&w->PayMode, 50},
                                                  {&w->Status, 50},
                                                  {&w->BranchName, 50}};
    for (const auto& [box, length] : boxes)
        EXPECT_EQ(box->maxLength(), length) << box->objectName().toStdString();
}

}  // namespace
