// Dates through the floor window itself: the document's date typed by keys,
// an expiry from the calendar, saved, opened in another window and saved
// again; the ledger rows carry the document's day. Every day here is 12 or
// less and differs from its month, so a day and month swapped anywhere on
// the way shows.
#include <gtest/gtest.h>

#include <QDate>

#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "fixtures/TypedKeys.h"
#include "floor/FloorTestShop.h"

namespace {

using floortest::FloorWindowTest;

// Runs a sale-to-floor document and a damage document through a save, a reopen in a second window
// with a second save, and a third save from the first window. The clock is fixed so the typed and
// calendar dates never depend on when the test runs. Written gathers the rows of the three tables
// a save writes, without the SrNo column, so each later save can be compared with the first.
class FloorDatesTest : public FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        AddItem(101, "Brown Rice", 40, 60);
        AddItem(200, "Red Lentils", 30, 45, "-", "6");
    }

    std::vector<std::string> Written() {
        std::vector<std::string> all;
        for (const char* q : {"select * from PoMaster order by PoNo, Types",
                              "select * from PODetail order by PoNo, Types, R",
                              "select * from StockDetail order by Types, BarCode"})
            for (std::string& r : RowsWithout(q, {"SrNo"})) all.push_back(std::move(r));
        return all;
    }
};

TEST_F(FloorDatesTest, EachKindKeepsItsDatesThroughSaveOpenAndSaveAgain) {
    // Today is held at 6 March 2026 for the whole loop. The typed date and the expiry differ from
    // it, so a value that fell back to today would show.
    ui::FixedToday today(QDate(2026, 3, 6));
    for (int type : {rules::floor::kSaleToFloor, rules::floor::kDamageOnFloor}) {
        SCOPED_TRACE(type);
        const std::string T = std::to_string(type);
        auto win = NewWindow(type);
        PickSupplier(*win, "Zenith");
        // Typed day first: "04032026" must become 4 March 2026, as checked below.
        typed::Into(win->PoDate, "04032026");
        EnterCode(*win, "101", 0);
        Edit(*win, "Unit", "5");
        auto& g = win->GrdDetails;
        g.SetCurrentCell(0, g.ColumnAt("Expirey"));
        // F4 in the Expirey cell opens ddDate. Enter in it writes the chosen date day first, so 5
        // April 2027 becomes 05/04/2027.
        int key = ui::kKeyF4;
        win->GrdDetails_KeyStroke(key, 0);
        win->ddDate.SetValue(QDate(2027, 4, 5));
        int enter = ui::kKeyEnter;
        win->ddDate_KeyPress(enter);
        EnterCode(*win, "200", 1);
        Edit(*win, "Unit", "3");
        EXPECT_EQ(win->PoDate.Value(), QDate(2026, 3, 4));
        EXPECT_EQ(g.CellText(0, "Expirey"), "05/04/2027");

        win->btnSave_Click();
        ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
        EXPECT_EQ(Rows("select PoNo, PoDate from PoMaster where Types=" + T),
                  std::vector<std::string>{"7000001|2026-03-04"});
        // The second line was given no expiry and is stored as 1900-01-01.
        EXPECT_EQ(Rows("select R, BarCode, PoDate, Expirey from PODetail where Types=" + T +
                       " order by R"),
                  (std::vector<std::string>{"1|101|2026-03-04|2027-04-05",
                                            "2|200|2026-03-04|1900-01-01"}));
        EXPECT_EQ(Rows("select SrNo, BarCode, sDate from StockDetail where Types=" + T +
                       " order by BarCode"),
                  (std::vector<std::string>{"7000001|101|2026-03-04", "7000001|200|2026-03-04"}));
        const std::vector<std::string> first = Written();

        auto other = NewWindow(type);
        other->PoRefresh_Click();
        ASSERT_TRUE(other->PoNo.ChooseRowWhere("PoNo", "7000001"));
        EXPECT_EQ(other->PoDate.Value(), QDate(2026, 3, 4));
        EXPECT_EQ(other->GrdDetails.CellText(0, "Expirey"), "05/04/2027");
        prompt.Clear();
        other->btnSave_Click();
        ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
        // Saving the reopened document must write exactly the rows the first save wrote.
        EXPECT_EQ(Written(), first);

        prompt.Clear();
        win->btnSave_Click();
        ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
        EXPECT_EQ(Written(), first);
        prompt.Clear();
        // The tables are emptied so the second kind of document also starts at number 7000001.
        Exec("delete from PoMaster");
        Exec("delete from PODetail");
        Exec("delete from StockDetail");
    }
}

}  // namespace
