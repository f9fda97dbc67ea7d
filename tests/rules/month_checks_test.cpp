// The month checks of the day closing: which months the sale and purchase
// checks list, with which figures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LedgerShop.h"
#include "rules/StockRebuild.h"

namespace {

using Texts = std::vector<std::string>;

Texts Listed(const std::vector<rules::stock::MonthCheckRow>& rows) {
    Texts out;
    for (const rules::stock::MonthCheckRow& r : rows) {
        std::string line;
        for (const std::string& cell : r.Cells()) line += (line.empty() ? "" : "|") + cell;
        out.push_back(line);
    }
    return out;
}

class MonthCheckTest : public rulestest::LedgerShop {};

TEST_F(MonthCheckTest, TheSaleCheckListsMonthsWhoseLedgerIsOffByMoreThan500) {
    // January: bills 1000, ledger -499: E 501, listed
    BillLine("01/09/2011", 1, 1, 1, 100, 1, 1000);
    LedgerRow(7, 0, "01/09/2011", 100, 0, -1, 0, 499, 0, -1);
    // February: ledger -500: E exactly 500, not listed
    BillLine("02/09/2011", 1, 1, 1, 100, 1, 1000);
    LedgerRow(7, 0, "02/09/2011", 100, 0, -1, 0, 500, 0, -1);
    // March: a line of type 8 counts in A only; no ledger rows at all
    BillLine("03/09/2011", 1, 1, 1, 100, 1, 1000);
    BillLine("03/09/2011", 1, 2, 8, 100, 1, 600);
    // April: quantities that cancel out make B 0; the ledger's 600 shows
    BillLine("04/09/2011", 1, 1, 1, 100, 1, 900);
    BillLine("04/09/2011", 1, 2, 0, 100, -1, 100);
    LedgerRow(7, 0, "04/09/2011", 100, 0, -1, 0, 600, 0, -1);
    // May: halves go to the even neighbour: B 1000.5 -> 1000, C -499.5 ->
    // -500, E 500 (halves away from zero would give 501)
    BillLine("05/07/2011", 1, 1, 1, 100, 1, 1000.5);
    LedgerRow(7, 0, "05/07/2011", 100, 0, -1, 0, 499.5, 0, -1);
    // June: only a dot department's sales and ledger rows: nothing to see
    BillLine("06/09/2011", 1, 1, 1, 300, 1, 5000);
    LedgerRow(7, 0, "06/09/2011", 300, 0, -1, 0, 9000, 0, -1);
    // July: the ledger sold more than the bills: B + C below -500
    BillLine("07/05/2011", 1, 1, 1, 100, 1, 100);
    LedgerRow(7, 0, "07/05/2011", 100, 0, -1, 0, 700, 0, -1);
    // August: deleted bills only, and the ledger agrees with nothing
    BillLine("08/05/2011", 1, 1, -1, 100, 1, 2000);
    // a month with ledger rows and no bill: not a month of the check
    LedgerRow(7, 0, "10/05/2011", 100, 0, -1, 0, 9000, 0, -1);
    EXPECT_EQ(Listed(rules::stock::SaleMonthCheck(*db)),
              (Texts{"1000|1000|0|-499|501|201101", "1600|1000|600|0|1000|201103",
                     "800|0|800|-600|600|201104", "100|100|0|-700|600|201107"}));
}

TEST_F(MonthCheckTest, ThePurchaseCheckListsMonthsOfGoodsReceivedWhoseLedgerIsOff) {
    // January: received 1000, ledger 499: E 501, listed
    Note(1, 1, "01/09/2011");
    NoteLine(1, 1, "01/09/2011", 100, 10, 0, 0, 1000);
    LedgerRow(1, 1, "01/09/2011", 100, 0, 10, 0, 0, 49.9);
    // February: ledger 500: E 500, not listed
    Note(2, 1, "02/09/2011");
    NoteLine(2, 1, "02/09/2011", 100, 10, 0, 0, 1000);
    LedgerRow(1, 2, "02/09/2011", 100, 0, 10, 0, 0, 50);
    // March, rebuilt from its note with 5 of its 12 received into the
    // warehouse: the ledger keeps 7 on the floor and 5 in the warehouse,
    // the whole 12 at 101, as the note: not listed
    Note(3, 1, "03/09/2011");
    NoteLine(3, 1, "03/09/2011", 100, 12, 0, 5, 1212);
    // June: a note of two lines, one partly to the warehouse, rebuilt: not
    // listed; a warehouse row the ledger lost afterwards is seen
    Note(6, 1, "06/11/2011");
    NoteLine(6, 1, "06/11/2011", 100, 10, 0, 8, 1000);
    NoteLine(6, 1, "06/11/2011", 200, 3, 0, 0, 360);
    // April: an opening document and a dot department's goods count nowhere
    Note(4, 4, "04/09/2011");
    NoteLine(4, 4, "04/09/2011", 100, 10, 0, 0, 9000);
    Note(5, 1, "04/09/2011");
    NoteLine(5, 1, "04/09/2011", 300, 10, 0, 0, 9000);
    // May: ledger rows without goods received are no month of the check
    LedgerRow(1, 6, "05/07/2011", 100, 0, 10, 0, 0, 900);
    rules::stock::RebuildPurchaseMonth(*db, {2011, 3});
    rules::stock::RebuildPurchaseMonth(*db, {2011, 6});
    EXPECT_EQ(Listed(rules::stock::PurchaseMonthCheck(*db)), Texts{"1000|1000|0|499|501|201101"});
    // Rebuilding January brings it in line.
    rules::stock::RebuildPurchaseMonth(*db, {2011, 1});
    EXPECT_TRUE(rules::stock::PurchaseMonthCheck(*db).empty());
    // June's warehouse part gone from the ledger: 8 at 100 short
    db->Execute("update StockDetail set wQty=0 where types=1 and BarCode=100 and SrNo=6");
    EXPECT_EQ(Listed(rules::stock::PurchaseMonthCheck(*db)), Texts{"1360|1360|0|560|800|201106"});
}

TEST_F(MonthCheckTest, ASaleRebuildBringsTheMonthInLine) {
    BillLine("07/05/2011", 1, 1, 1, 100, 3, 400);
    BillLine("07/06/2011", 1, 1, 2, 200, 1, 900);
    EXPECT_EQ(Listed(rules::stock::SaleMonthCheck(*db)), Texts{"2100|2100|0|0|2100|201107"});
    rules::stock::RebuildSaleMonth(*db, {2011, 7}, "");
    EXPECT_TRUE(rules::stock::SaleMonthCheck(*db).empty());
    EXPECT_EQ(rules::stock::MonthCheckColumns(), (Texts{"Detail Sale", "Summary Sale", "Differance",
                                                        "Stock Sale", "Difference", "Date"}));
}

}  // namespace
