// The counter-wise sale report after a transfer: per counter and shift the
// cash, card, credit and return figures of the office's copies of one day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/DayClosingShop.h"
#include "rules/CounterSaleReport.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using rules::day_closing::CounterWiseBillSource;
using Rows = std::vector<std::string>;

class CounterReportTest : public dayclosingtest::DayClosingShop {
  protected:
    // An office bill (posted or cleared) with one line of its Total.
    void OfficeBill(const char* table, int counter, int no, int types, int shift, double total,
                    const char* day = "07/05/2011") {
        const std::string t(table);
        Main().Execute(
            "insert into " + t +
                " (BillNo, BillDate, CounterID, ShiftName, Total, Cash, Less, Types, "
                "Shiftid, post) values (?, '" +
                day + "', ?, ?, ?, ?, 0, ?, ?, 0)",
            {no, counter, shift == 1 ? "Morning" : "Evening", total, total, types, shift});
        const std::string lines = t == "BillMaster" ? "BillDetail" : "BillDetailClear";
        Main().Execute("insert into " + lines +
                           " (BillDate, BillNo, BarCode, Qty, Price, Types, shiftid, CounterID, "
                           "iDiscount) values ('" +
                           day + "', ?, 100, 1, ?, ?, ?, ?, 0)",
                       {no, total, types, shift, counter});
    }

    static Rows Of(sql::Recordset rs) {
        Rows out;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string line;
            for (int i = 0; i < rs.FieldCount(); ++i) line += (i ? "|" : "") + rs.Field(i).Text();
            out.push_back(line);
        }
        return out;
    }

    Rows Report(CounterWiseBillSource source, int mode = 0) {
        return Of(rules::day_closing::CounterWiseSaleRows(Main(), source, mode, kDay));
    }
};

TEST_F(CounterReportTest, EachCounterAndShiftHasItsRowWithEveryKindOfFigure) {
    const char* b = "BillMaster";
    OfficeBill(b, 1, 1, 1, 1, 3000);
    OfficeBill(b, 1, 2, 6, 1, 500);
    OfficeBill(b, 1, 3, 2, 1, 300);
    OfficeBill(b, 1, 4, 3, 1, 250);
    OfficeBill(b, 1, 5, 0, 1, -120);  // returns are negative in the office
    OfficeBill(b, 1, 6, 4, 1, -80);
    OfficeBill(b, 1, 7, -1, 1, 400);  // deleted: sells nothing
    OfficeBill(b, 1, 8, 1, 2, 700);
    OfficeBill(b, 2, 1, 1, 1, 90);
    OfficeBill(b, 2, 2, 1, 2, 60);
    // only a card bill: the row is there all the same
    OfficeBill(b, 3, 1, 2, 2, 45);
    // the day with day and month swapped counts nowhere
    OfficeBill(b, 1, 9, 1, 1, 10000, "05/07/2011");
    EXPECT_EQ(Report(CounterWiseBillSource::Posted),
              (Rows{"1|Morning|3500|300|250|200", "1|Evening|700|0|0|0", "2|Morning|90|0|0|0",
                    "2|Evening|60|0|0|0", "3|Evening|0|45|0|0"}));
    // the work table of the office keeps nothing of the run
    EXPECT_EQ(RowsOf(Main(), "select count(*) from SaleTable"), Rows{"0"});
}

TEST_F(CounterReportTest, TheClearedBillsKeepTheCountersSignOfReturns) {
    const char* c = "BillMasterClear";
    OfficeBill(c, 1, 20, 1, 1, 200);
    OfficeBill(c, 1, 21, 4, 1, 30);  // as the counter holds it
    // the posted bills are not read
    OfficeBill("BillMaster", 1, 1, 1, 1, 3000);
    EXPECT_EQ(Report(CounterWiseBillSource::Cleared), (Rows{"1|Morning|200|0|0|-30"}));
    // the master switch does not touch the cleared bills
    EXPECT_EQ(Report(CounterWiseBillSource::Cleared, 1), (Rows{"1|Morning|200|0|0|-30"}));
}

TEST_F(CounterReportTest, TheMasterSwitchReadsTheSaleView) {
    const char* b = "BillMaster";
    OfficeBill(b, 1, 1, 1, 1, 3000);
    OfficeBill(b, 1, 2, 6, 1, 500);
    OfficeBill(b, 1, 3, 2, 1, 300);
    OfficeBill(b, 1, 5, 0, 1, -120);
    // the view sums the headers' totals: a line value that differs from its
    // header shows which source was read
    Main().Execute("update BillDetail set Price=1 where BillNo=1");
    EXPECT_EQ(Report(CounterWiseBillSource::Posted, 1), (Rows{"1|Morning|3500|300|0|120"}));
    EXPECT_EQ(Report(CounterWiseBillSource::Posted, 0), (Rows{"1|Morning|501|300|0|120"}));
}

TEST_F(CounterReportTest, ADayWithoutBillsHasNoRowsAndTheTitleNamesBothBoxes) {
    EXPECT_TRUE(Report(CounterWiseBillSource::Posted).empty());
    EXPECT_EQ(rules::day_closing::CounterReportTitle(QDate(2010, 6, 1), QDate(2010, 6, 30)),
              " Counter Wise Sale Report From 01/06/2010 To 30/06/2010");
}

}  // namespace
