// Dates through the goods-received window itself: an order's dates loaded,
// the note's date typed by keys, expiry dates typed into a cell and taken
// from the calendar, saved, opened in another window and saved again. Every
// day here is 12 or less and differs from its month, so a day and month
// swapped anywhere on the way shows.
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>

#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "fixtures/TypedKeys.h"
#include "goods_received/GrnTestShop.h"

namespace {

using grntest::GrnWindowTest;

class GrnDatesTest : public GrnWindowTest {
  protected:
    void SetUp() override {
        GrnWindowTest::SetUp();
        session.UserAdmin = 1;
        // Order 4000001 of the 4th of March 2026; its first line expires on
        // the 5th of April 2027 (the SQL literal is month first).
        AddOrder(4000001, 4, 532, 0,
                 {{100, 10, 0, 4, 40, 0, 60, "04/05/2027"},
                  {101, 6, 2, 0, 12, 0, 15, nullptr},
                  {102, 20, 0, 0, 3, 0, 5, nullptr}},
                 "03/04/2026");
    }

    bool Shown(const std::string& part) const {
        return std::any_of(prompt.shown.begin(), prompt.shown.end(), [&](const ui::Shown& s) {
            return s.text.find(part) != std::string::npos;
        });
    }

    // The three tables a note writes, every column but the serials.
    std::vector<std::string> Written() {
        std::vector<std::string> all;
        for (const char* sql : {"select * from Purchase where Types=1",
                                "select * from PurchaseDetail where Types=1 "
                                "order by R",
                                "select * from StockDetail order by BarCode"})
            for (std::string& r : RowsWithout(sql, {"SrNo"})) all.push_back(std::move(r));
        return all;
    }

    // The order received as the operator does it: chosen from the list, the
    // note's date typed, line 2's expiry from the calendar (F4), line 3's
    // typed into its cell.
    std::unique_ptr<goods_received::frmPurchase> Receive() {
        auto w = NewWindow();
        ChooseOrder(*w, 4000001);
        typed::Into(w->GrnDate, "05032026");
        auto& g = w->GrdDetails;
        g.SetCurrentCell(1, goods_received::colExpirey);
        int key = ui::kKeyF4;
        w->GrdDetails_KeyStroke(key, 0);
        w->ddDate.SetValue(QDate(2027, 9, 10));
        w->ddDate_DateChosen();
        Edit(*w, 2, "Expirey", "07/08/2027");
        return w;
    }
};

TEST_F(GrnDatesTest, AReceivedOrderKeepsItsDatesThroughSaveOpenAndSaveAgain) {
    ui::FixedToday today(QDate(2026, 3, 6));
    auto w = Receive();
    EXPECT_EQ(w->PoDate.Value(), QDate(2026, 3, 4));
    EXPECT_EQ(w->GrnDate.Value(), QDate(2026, 3, 5));
    // The screen shows every date day first.
    EXPECT_EQ(reftest::Column(w->GrdDetails, "Expirey"),
              (std::vector<std::string>{"05/04/2027", "10/09/2027", "07/08/2027"}));

    w->btnSave_Click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(Rows("select GrnNo, GrnDate, PoDate, EntryDate from Purchase"),
              std::vector<std::string>{"4000001|2026-03-05|2026-03-04|2026-03-06"});
    EXPECT_EQ(
        Rows("select R, BarCode, GrnDate, Expirey from PurchaseDetail order by R"),
        (std::vector<std::string>{"1|100|2026-03-05|2027-04-05", "2|101|2026-03-05|2027-09-10",
                                  "3|102|2026-03-05|2027-08-07"}));
    EXPECT_EQ(Rows("select SrNo, BarCode, sDate, Types from StockDetail order by BarCode"),
              (std::vector<std::string>{"4000001|100|2026-03-05|1", "4000001|101|2026-03-05|1",
                                        "4000001|102|2026-03-05|1"}));
    EXPECT_EQ(Rows("select Sdate from SupplierItems"),
              (std::vector<std::string>{"2026-03-05", "2026-03-05", "2026-03-05"}));
    const std::vector<std::string> first = Written();

    // Opened in another window: the same dates on the screen, and taken
    // back with Edit and saved again unchanged, the same rows.
    auto other = NewWindow();
    ASSERT_TRUE(other->GrnNo.ChooseRowWhere("GrnNo", "4000001"));
    EXPECT_EQ(other->GrnDate.Value(), QDate(2026, 3, 5));
    EXPECT_EQ(other->PoDate.Value(), QDate(2026, 3, 4));
    EXPECT_EQ(reftest::Column(other->GrdDetails, "Expirey"),
              (std::vector<std::string>{"05/04/2027", "10/09/2027", "07/08/2027"}));
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    other->btnEdit_Click();
    ASSERT_TRUE(Shown("was taken back for editing")) << prompt.Last().text;
    prompt.Clear();
    other->btnSave_Click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(Written(), first);

    // The first window, which saved the note before the other window took it
    // back and saved it, saves nothing over it: still the same.
    prompt.Clear();
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Note 4000001 was changed in another window or on another computer"))
        << prompt.Last().text;
    EXPECT_EQ(Written(), first);
}

// An expiry cell is read once, day first, as the screen shows it; a text
// that is no date that way is refused, naming the line and the column, and
// nothing is written.
TEST_F(GrnDatesTest, AnExpiryCellThatIsNoDateIsRefusedByName) {
    ui::FixedToday today(QDate(2026, 3, 6));
    const char* refused[] = {"04/25/2027", "31/02/2027", "next year", "2027-13-01"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        auto w = Receive();
        Edit(*w, 2, "Expirey", text);
        prompt.Clear();
        w->btnSave_Click();
        EXPECT_TRUE(Shown("Row 3, ExpireDate: ")) << prompt.Last().text;
        EXPECT_TRUE(Shown(text)) << prompt.Last().text;
        EXPECT_FALSE(Shown("Record Saved"));
        EXPECT_TRUE(Rows("select * from Purchase").empty());
        EXPECT_TRUE(Rows("select * from StockDetail").empty());
    }
    // Typed day first, in any of the screen's forms, the day typed is kept.
    const std::pair<const char*, const char*> kept[] = {
        {"7/8/2027", "2027-08-07"}, {"07-08-27", "2027-08-07"}, {"7 Aug 2027", "2027-08-07"}};
    for (const auto& [text, stored] : kept) {
        SCOPED_TRACE(text);
        Exec("delete from Purchase");
        Exec("delete from PurchaseDetail");
        Exec("delete from StockDetail");
        auto w = Receive();
        Edit(*w, 2, "Expirey", text);
        prompt.Clear();
        w->btnSave_Click();
        ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
        EXPECT_EQ(One("select Expirey from PurchaseDetail where R=3"), stored);
    }
}

// The note's date typed by keys is read once, day first; a text that is no
// date is refused by the box, naming it, and the note keeps the date it had:
// a typed 31st of February never becomes the 28th or the 31st of January.
TEST_F(GrnDatesTest, ANoteDateTypedThatIsNoDateIsRefusedByTheBox) {
    ui::FixedToday today(QDate(2026, 3, 6));
    auto w = Receive();
    ui::PressKey(w->GrnDate, ui::kKeyEnter);  // the typed 05/03/2026 taken
    ASSERT_EQ(w->GrnDate.Value(), QDate(2026, 3, 5));
    for (const char* text : {"31/02/2026", "31022026", "12/31/2026", "5/3/202"}) {
        SCOPED_TRACE(text);
        prompt.Clear();
        typed::Into(w->GrnDate, text);
        ui::PressKey(w->GrnDate, ui::kKeyEnter);
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind("Grn Date: ", 0), 0u) << prompt.Last().text;
        EXPECT_TRUE(Shown("is not a date")) << prompt.Last().text;
        // the box keeps its date and shows the typing, to be mended
        EXPECT_EQ(w->GrnDate.Value(), QDate(2026, 3, 5));
        EXPECT_EQ(w->GrnDate.Text(), "05/03/2026");
        EXPECT_NE(w->GrnDate.text().toStdString(), "05/03/2026");
        // a save goes no further while it does
        prompt.Clear();
        w->btnSave_Click();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind("Grn Date: ", 0), 0u) << prompt.Last().text;
        EXPECT_TRUE(Rows("select * from Purchase").empty());
        ui::PressKey(w->GrnDate, ui::kKeyEscape);
    }
    prompt.Clear();
    w->btnSave_Click();
    ASSERT_TRUE(Shown(" Record Saved Successfully ")) << prompt.Last().text;
    EXPECT_EQ(One("select GrnDate from Purchase"), "2026-03-05");
}

}  // namespace
