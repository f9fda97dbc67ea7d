#pragma once
// The report designs of the accounts: the trial summary (VoucherSumRpt and
// its older form VoucherSumRpt5), the party ledger (VoucherRpt), the profit
// and expense summary (ExpenseSumRpt) and the customers' balance list
// (PartyBalanceReport).

namespace report {
class Reports;
}

namespace customer_accounts {

// Declares the five designs. Their text objects: ShopName and Title; the
// ledger's PartyCode, PartyName, Text5, OpeningBalance and the date line
// (lblFrom, FromDate, lblTo, ToDate: hidden until a site shows them); the
// profit and expense summary's DateRange.
void DeclareAccountDesigns(report::Reports& reports);

}  // namespace customer_accounts
