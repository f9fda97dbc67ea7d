// Dates through the order window itself: the order's date typed by keys,
// expiry dates from the calendar (F4) and typed into a cell, saved, opened in
// another window and saved again. Every day here is 12 or less and differs
// from its month, so a day and month swapped anywhere on the way shows.
#include <gtest/gtest.h>

#include <QDate>

#include "core/ui/Clock.h"
#include "core/ui/Keys.h"
#include "fixtures/TypedKeys.h"
#include "purchase_orders/OrderTestShop.h"

namespace {

using ordertest::OrderWindowTest;

class OrderDatesTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        session.UserAdmin = 1;
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "Brown Rice", 30, 45, "-", "6");
        AddItem(300, "Red Lentils", 3, 5, "-", "4");
        w->chkAuto.SetValue(0);
    }

    bool Shown(const std::string& part) const {
        for (const ui::Shown& s : prompt.shown)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    }

    // The live order (the previous version of type 3 stays until the check).
    std::vector<std::string> Written() {
        std::vector<std::string> all;
        for (const char* q : {"select * from PoMaster where Types=1 order by PoNo",
                              "select * from PODetail where Types=1 order by PoNo, R"})
            for (std::string& r : RowsWithout(q, {"SrNo"})) all.push_back(std::move(r));
        return all;
    }

    // An order typed as the operator does: the date by keys, line 1's expiry
    // from the calendar, line 2's typed into its cell, line 3 without one.
    void Type() {
        PickSupplier(*w, "Acme");
        typed::Into(w->PoDate, "04032026");
        auto& g = w->GrdDetails;
        EnterCode("100", 0);
        Edit("Unit", "5");
        g.SetCurrentCell(0, g.ColumnAt("Expirey"));
        int key = ui::kKeyF4;
        w->GrdDetails_KeyStroke(key, 0);
        ASSERT_TRUE(w->ddDate.isVisibleTo(w.get()));
        w->ddDate.SetValue(QDate(2027, 4, 5));
        int enter = ui::kKeyEnter;
        w->ddDate_KeyPress(enter);
        EnterCode("200", 1);
        Edit("Unit", "3");
        Edit("Expirey", "07/08/2027");
        EnterCode("300", 2);
        Edit("Unit", "2");
    }
};

TEST_F(OrderDatesTest, AnOrderKeepsItsDatesThroughSaveOpenAndSaveAgain) {
    ui::FixedToday today(QDate(2026, 3, 6));
    Type();
    EXPECT_EQ(w->PoDate.Value(), QDate(2026, 3, 4));
    EXPECT_EQ(reftest::Column(w->GrdDetails, "Expirey"),
              (std::vector<std::string>{"05/04/2027", "07/08/2027", ""}));
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
    EXPECT_EQ(Rows("select PoNo, PoDate from PoMaster"),
              std::vector<std::string>{"4000001|2026-03-04"});
    EXPECT_EQ(
        Rows("select R, BarCode, PoDate, Expirey from PODetail order by R"),
        (std::vector<std::string>{"1|100|2026-03-04|2027-04-05", "2|200|2026-03-04|2027-08-07",
                                  "3|300|2026-03-04|1900-01-01"}));
    const std::vector<std::string> first = Written();

    auto other = NewWindow();
    other->chkAuto.SetValue(0);
    other->PoRefresh_Click();
    ASSERT_TRUE(other->PoNo.ChooseRowWhere("PoNo", "4000001"));
    EXPECT_EQ(other->PoDate.Value(), QDate(2026, 3, 4));
    EXPECT_EQ(reftest::Column(other->GrdDetails, "Expirey"),
              (std::vector<std::string>{"05/04/2027", "07/08/2027", ""}));
    prompt.Clear();
    other->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
    EXPECT_EQ(Written(), first);

    prompt.Clear();
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved")) << prompt.Last().text;
    EXPECT_EQ(Written(), first);
}

TEST_F(OrderDatesTest, AnExpiryCellThatIsNoDateIsRefusedByName) {
    ui::FixedToday today(QDate(2026, 3, 6));
    Type();
    for (const char* text : {"04/25/2027", "31/02/2027", "soon"}) {
        SCOPED_TRACE(text);
        w->GrdDetails.SetCurrentCell(1, w->GrdDetails.ColumnAt("Expirey"));
        Edit("Expirey", text);
        prompt.Clear();
        w->btnSave_Click();
        EXPECT_TRUE(Shown("Row 2, Expiry: ")) << prompt.Last().text;
        EXPECT_TRUE(Shown(text)) << prompt.Last().text;
        EXPECT_FALSE(Shown("Record is saved"));
        EXPECT_TRUE(Rows("select * from PoMaster").empty());
        EXPECT_TRUE(Rows("select * from PODetail").empty());
    }
}

}  // namespace

namespace {

// 31/04/2026 typed into the order's date, which holds 14/12/2026: refused at
// Enter, the typing stays in the box, and Save goes no further while it does
// (never saving 14/12/2026, nor 31/12/2026). Mended, the order is saved
// with the typed date.
TEST_F(OrderDatesTest, ASaveNeverGoesOnWhileTheDateBoxHoldsNoDate) {
    PickSupplier(*w, "Acme");
    w->PoDate.SetValue(QDate(2026, 12, 14));
    EnterCode("100", 0);
    Edit("Unit", "5");
    typed::Into(w->PoDate, "31/04/2026");
    ui::PressKey(w->PoDate, ui::kKeyEnter);
    ASSERT_GT(prompt.Count(), 0);
    EXPECT_EQ(prompt.Last().text,
              "Po.Date: 31/04/2026 is not a date. Type a day the month has, its month and year.");
    EXPECT_EQ(w->PoDate.text(), QStringLiteral("31/04/2026"));
    prompt.Clear();
    w->btnSave_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Po.Date: 31/04/2026 is not a date. Type a day the month has, its month and year.");
    EXPECT_TRUE(Written().empty());
    typed::Into(w->PoDate, "30042026");
    ui::PressKey(w->PoDate, ui::kKeyEnter);
    prompt.Clear();
    w->btnSave_Click();
    EXPECT_TRUE(Shown("Record is saved")) << prompt.Last().text;
    EXPECT_EQ(Rows("select PoDate from PoMaster where Types=1"),
              std::vector<std::string>{"2026-04-30"});
}

}  // namespace
