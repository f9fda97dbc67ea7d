/*
 * Builds the accounts report layouts with report::Design's chained calls and binds each to a
 * report name through Reports::Declare. Every builder starts with the ShopName and Title header
 * texts, then sets the columns, any groups and the grand totals. A report run fills header texts
 * by their names, as frmCustomers does with ShopName. The trial summary builder serves two report
 * names.
 */
#include "customer_accounts/AccountDesigns.h"

#include "core/report/Reports.h"

namespace customer_accounts {

namespace {

using namespace report;

// A report-header text that starts hidden, with an optional fixed caption; the ledger uses it both
// for the From and To labels and for the empty date values beside them.
TextObject Hidden(const char* name, const char* text = "") {
    TextObject t;
    t.name = name;
    t.place = Place::ReportHeader;
    t.text = text;
    t.hidden = true;
    return t;
}

// The accounts whose debit and credit totals differ, under their main
// account title and their area, with the totals of each.
void TrialSummary(Design& d) {
    // The first GroupBy is by RCode with an empty caption, the second by Area; each keeps rows in
    // their original order and sums debit and credit into its own fields (TitleDr and TitleCr,
    // AreaDr and AreaCr) under a "Total" caption. Totals adds the sums over the whole report.
    d.Text("ShopName", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Trial Summary", Style::Title)
        .Columns({Txt("Acode", "Code", 8), Txt("Account", "Account", 34), Num("Dr", "Debit", 14),
                  Num("Cr", "Credit", 14)})
        .GroupBy(
            By("RCode", "", {Sum("Dr", "TitleDr"), Sum("Cr", "TitleCr")}, "Total", Order::Original))
        .GroupBy(By("Area", "Area: ", {Sum("Dr", "AreaDr"), Sum("Cr", "AreaCr")}, "Total",
                    Order::Original))
        .Totals({Sum("Dr"), Sum("Cr")});
}

// One party's vouchers in date order, with the other account of each.
void VoucherRpt(Design& d) {
    // PartyCode and PartyName get empty text here, which leaves them for the run to fill; the four
    // hidden texts make up the date line.
    d.Text("ShopName", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Party Ledger", Style::Title)
        .Text("PartyCode", Place::ReportHeader, "", Style::Heading)
        .Text("PartyName", Place::ReportHeader, "", Style::Heading)
        .Text("Text5", Place::ReportHeader)
        .Text(Hidden("lblFrom", "From :"))
        .Text(Hidden("FromDate"))
        .Text(Hidden("lblTo", "To :"))
        .Text(Hidden("ToDate"));
    // Set field by field for its left alignment and its prefix, and placed in the page header
    // rather than in the report header with the other texts.
    TextObject opening;
    opening.name = "OpeningBalance";
    opening.place = Place::PageHeader;
    opening.align = Align::Left;
    opening.prefix = "Previous Balance: ";
    d.Text(std::move(opening))
        .Columns({Day("VDate", "Date"), Txt("vcode", "V.No", 7), Txt("Narration", "Narration", 30),
                  Txt("PName", "Account", 24), Num("DR", "Debit", 13), Num("CR", "Credit", 13)})
        .Totals({Sum("DR"), Sum("CR")});
}

// Each account's debit and credit totals, area by area.
void ExpenseSumRpt(Design& d) {
    // Like the trial summary, but grouped only by area, with By's default order and total caption,
    // and with a DateRange text in the page header.
    d.Text("ShopName", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Profit Expense", Style::Title)
        .Text("DateRange", Place::PageHeader)
        .Columns({Txt("Acode", "Code", 8), Txt("Account", "Account", 34), Num("Dr", "Debit", 14),
                  Num("Cr", "Credit", 14)})
        .GroupBy(By("Area", "Area: ", {Sum("Dr", "AreaDr"), Sum("Cr", "AreaCr")}))
        .Totals({Sum("Dr"), Sum("Cr")});
}

// The credit customers with their totals and balances, by code.
void PartyBalanceReport(Design& d) {
    // No groups: one grand-total row sums debit, credit and balance.
    d.Text("ShopName", Place::ReportHeader)
        .Text("Title", Place::ReportHeader, "Customer Balances", Style::Title)
        .Columns({Txt("SupplierID", "Ac#", 7), Txt("SupplierName", "Customer", 30),
                  Txt("Country", "Type", 12), Txt("Phone", "Phone", 14), Num("Dr", "Debit", 13),
                  Num("Cr", "Credit", 13), Num("PaymentBal", "Balance", 13)})
        .Totals({Sum("Dr"), Sum("Cr"), Sum("PaymentBal")});
}

}  // namespace

void DeclareAccountDesigns(Reports& reports) {
    // The same builder goes under two names, so both names get an identical layout.
    reports.Declare("VoucherSumRpt", TrialSummary);
    reports.Declare("VoucherSumRpt5", TrialSummary);
    reports.Declare("VoucherRpt", VoucherRpt);
    reports.Declare("ExpenseSumRpt", ExpenseSumRpt);
    reports.Declare("PartyBalanceReport", PartyBalanceReport);
}

}  // namespace customer_accounts
