// The sale-check lists over a date range and the hidden bill check.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/DayClosingShop.h"
#include "rules/SaleChecks.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;
using rules::day_closing::SaleCheckList;

class SaleChecksTest : public dayclosingtest::DayClosingShop {
  protected:
    void SetUp() override {
        DayClosingShop::SetUp();
        // differences -1, 0 and 1 on 5 July, an excess on 4 July and one on
        // 7 May (the day with month and day swapped)
        CashCheck(Main(), "07/05/2011", "13:00:00", "Morning", "Ali", 1, 500, 499);
        CashCheck(Main(), "07/05/2011", "14:00:00", "Morning", "Sara", 2, 500, 500);
        CashCheck(Main(), "07/05/2011", "21:00:00", "Evening", "Omar", 2, 500, 501);
        CashCheck(Main(), "07/04/2011", "21:00:00", "Evening", "Zia", 3, 100, 150);
        CashCheck(Main(), "05/07/2011", "21:00:00", "Evening", "Zia", 3, 100, 190);
    }
    Rows List(SaleCheckList list, const QDate& from, const QDate& to) {
        return RowsOf(Main(), "select Cashier, Difference from (" +
                                  rules::day_closing::SaleCheckQuery(list, from, to) +
                                  ") q order by CheckTime");
    }
};

TEST_F(SaleChecksTest, EachListTakesItsChecksOfTheRangeBothDaysIncluded) {
    EXPECT_EQ(List(SaleCheckList::All, kDay, kDay), (Rows{"Ali|-1", "Sara|0", "Omar|1"}));
    EXPECT_EQ(List(SaleCheckList::Excess, kDay, kDay), Rows{"Omar|1"});
    EXPECT_EQ(List(SaleCheckList::Short, kDay, kDay), Rows{"Ali|-1"});
    EXPECT_EQ(List(SaleCheckList::Excess, kDay.addDays(-1), kDay), (Rows{"Zia|50", "Omar|1"}));
    // From after To: nothing
    EXPECT_EQ(List(SaleCheckList::All, kDay, kDay.addDays(-1)), Rows{});
    // every column of the table
    sql::Recordset rs =
        Main().Execute(rules::day_closing::SaleCheckQuery(SaleCheckList::All, kDay, kDay));
    EXPECT_EQ(rs.FieldCount(), 9);
}

TEST_F(SaleChecksTest, ABoxWithoutADateIsNamed) {
    EXPECT_EQ(rules::day_closing::SaleCheckRefusal(kDay, kDay), "");
    EXPECT_NE(
        rules::day_closing::SaleCheckRefusal(QDate(), kDay).find("The From box holds no date"),
        std::string::npos);
    EXPECT_NE(rules::day_closing::SaleCheckRefusal(kDay, QDate()).find("The To box holds no date"),
              std::string::npos);
}

// The hidden bill check: counter 3's posted bills of the day whose lines add
// up to their Total (to the cent); a bill without lines counts as 0.
TEST_F(SaleChecksTest, TheBillCheckListsTheBillsWhoseLinesMakeTheirTotal) {
    session.DbServerName = "Office";
    auto bill = [&](int no, int types, double total, int counter = 3,
                    const char* day = "07/05/2011") {
        Main().Execute(
            "insert into BillMaster (BillNo, BillDate, CounterID, Total, Types, post) "
            "values (" +
            std::to_string(no) + ", '" + day + "', " + std::to_string(counter) + ", " +
            sql::FormatNumber(total) + ", " + std::to_string(types) + ", 0)");
    };
    auto line = [&](int no, int types, double qty, double price, int counter = 3) {
        Main().Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Types, "
            "CounterID) values ('07/05/2011', " +
            std::to_string(no) + ", 100, " + sql::FormatNumber(qty) + ", " +
            sql::FormatNumber(price) + ", " + std::to_string(types) + ", " +
            std::to_string(counter) + ")");
    };
    bill(1, 1, 30.3);  // 10.1 + 20.2, equal to the cent
    line(1, 1, 1, 10.1);
    line(1, 1, 2, 10.1);
    bill(2, 1, 50);  // lines of 45: not listed
    line(2, 1, 1, 45);
    bill(2, 0, -20);  // the return of the same number: its own lines
    line(2, 0, -1, 20);
    bill(3, 1, 0);      // no lines: 0, listed
    bill(4, 1, 10, 2);  // another counter
    line(4, 1, 1, 10, 2);
    bill(5, 1, 10, 3, "05/07/2011");  // 7 May
    EXPECT_EQ(rules::day_closing::BillsMatchingTheirLines(
                  *session.MainConnection, rules::day_closing::kBillCheckCounter, kDay),
              (Rows{"1", "2", "3"}));
}

}  // namespace
