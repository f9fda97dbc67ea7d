/*
 * Builds the rows of the account reports: the trial summaries, the party ledger and the profit and
 * expense summary. Each report has a plan step that only reads the selection and returns a refusal
 * or the title and empty texts. It then has a rows step that fills a private work table (balance2
 * or TempVoucher) and reads it back through the RunWatch, which is checked between statements. For
 * the trial summary, FiltersOf builds the filter texts used by both the balance recalculation and
 * the rows step, so both cover the same parties. TrialSummary, OlderTrialSummary and
 * ProfitExpenseSummary chain these steps on one connection with a default watch.
 */
#include "rules/AccountReports.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "core/ItemRules.h"
#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/Connection.h"
#include "core/sql/Quote.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "rules/Vouchers.h"

namespace rules::accounts {

namespace {

using sql::TrimBlanksAndTabs;

// Numbers go into the SQL text as literals through sql::NumberLiteral; the inserts and updates
// below use this for amounts and balances.
std::string Lit(double v) {
    return sql::NumberLiteral(v);
}

// A party code as the statements take it: the number the text begins with,
// its fraction cut off (a blank or "A1" reads as 0).
long long CodeOf(const std::string& text) {
    // Only the leading number is kept and its fraction is dropped, so "12.7x" reads as 12.
    // Anything outside the 32-bit range reads as 0, so "3000000000" becomes 0 rather than
    // overflowing.
    const double n = std::trunc(sql::LeadingNumber(text));
    if (n > static_cast<double>(std::numeric_limits<std::int32_t>::max()) ||
        n < static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return 0;
    return static_cast<long long>(n);
}

// The rows of the trial summaries, in the shape of the view Balance (the
// parties with their totals), with each party's code as a number beside its
// text: a code that is no number is never converted, so it fails no query.
std::string BalanceRows() {
    // ArCode is always 0 here. RCode starts out holding the area, and TrialSummaryRows later
    // overwrites it with the area's main account title.
    return "(SELECT PNAME AS Account, Area, Dr, Cr, PCode AS ACode, 0 AS ArCode, Area AS RCode, "
           "Country AS City, " +
           PartyCodeNumber("PCode") + " AS NCode FROM Parties) Balance";
}

// The parties that stand on either side of some voucher of the types.
std::string InVouchers(const std::string& types) {
    // The types text is appended after "where 1=1", so an empty text places no restriction on the
    // voucher type.
    return " (NCode in (Select Dr from Vouchers where 1=1 " + types +
           ") or  NCode in (Select Cr from Vouchers where 1=1 " + types + ")) ";
}

std::string DateRange(const char* column, const ReportSelection& s) {
    // Without a date range the text is empty. Otherwise it adds an inclusive BETWEEN on the given
    // column.
    if (!s.withDate) return {};
    return std::string(" and   (") + column + " between " + core::SqlDateLiteral(s.from) + " and " +
           core::SqlDateLiteral(s.to) + ")";
}

// The filter texts of a trial summary's statements.
struct SummaryFilters {
    std::string types, area, option, party;
};

// Only the current form of a "Sale" or "Purchase" summary replaces the option's own area text: it
// uses the chosen area, or both station areas when none is chosen. The party filter is empty when
// "All" is ticked; otherwise it compares NCode with CodeOf of the party text.
SummaryFilters FiltersOf(const ReportOption& o, const ReportSelection& s, SummaryForm form) {
    SummaryFilters f;
    f.types = TrimBlanksAndTabs(o.vtypes);
    f.area = o.area;
    f.option = o.options;
    if (form == SummaryForm::Current && (f.option == "Sale" || f.option == "Purchase"))
        f.area = s.area.empty() ? std::string(" and Area in ('In Station','Out Station') ")
                                : " and Area in (" + sql::QuoteN(s.area) + ")";
    f.party = s.allAccounts ? std::string() : " and NCode = " + std::to_string(CodeOf(s.partyCode));
    return f;
}

}  // namespace

AccountReport PlanTrialSummary(const ReportSelection& s) {
    AccountReport r;
    // A box left empty would give an empty page: say which instead.
    const ReportOption* o = FindReportOption(s.option);
    // FindReportOption matches exactly, so a text that differs only in case or spacing is refused
    // the same way as a blank one.
    if (TrimBlanksAndTabs(s.option).empty() || !o) {
        r.refusal = "Choose a report in \"Options\": the summary has nothing to list without one.";
        return r;
    }
    // A blank code would otherwise read as code 0 and silently list nothing.
    if (!s.allAccounts && TrimBlanksAndTabs(s.partyCode).empty()) {
        r.refusal =
            "Choose a party in \"Party Accounts\", or tick its \"All\": without either the "
            "summary has no account to list.";
        return r;
    }
    r.run = true;
    r.title = o->summry;
    // The empty text reuses the trimmed title, and adds "for the chosen party" only when a single
    // party was picked.
    r.empty = "No account of \"" + TrimBlanksAndTabs(r.title) + "\"" +
              (s.allAccounts ? std::string() : " for the chosen party") +
              " has a balance (its debit equals its credit, or it stands in no voucher): the "
              "summary has nothing to list.";
    return r;
}

void RecalcTrialBalances(sql::Connection& c, const ReportSelection& s, SummaryForm form,
                         const RunWatch& watch) {
    // An unknown option writes nothing. PlanTrialSummary has already refused such a selection.
    const ReportOption* o = FindReportOption(s.option);
    if (!o) return;
    const SummaryFilters f = FiltersOf(*o, s, form);
    // Every party the summary may list is recalculated and committed first:
    // the guard of the work table the rows are made in may be a transaction
    // that is rolled back at its end. The vouchers are summed without the
    // write lock, so that saves in other windows and on other computers go
    // on meanwhile.
    std::set<std::int32_t> codes;
    {
        // The stop is checked before the gathering select, so a stop at this point leaves every
        // balance untouched. The std::set drops duplicate codes, and rows with a null NCode are
        // skipped.
        watch.Check();
        sql::Recordset rs =
            c.Execute("SELECT NCode from " + BalanceRows() + "  where " + InVouchers(f.types) +
                      f.area + f.party + " Order by Area,Account");
        for (; !rs.Eof(); rs.MoveNext())
            if (!rs.Field(0).IsNull()) codes.insert(static_cast<std::int32_t>(rs.Field(0).Int()));
    }
    // With no matching party, RefreshPartyBalances is never called and nothing is written.
    if (!codes.empty()) RefreshPartyBalances(c, codes, watch);
}

// The recalculation runs only when the plan accepted the selection, and it uses the default watch.
AccountReport PrepareTrialSummary(sql::Connection& c, const ReportSelection& s, SummaryForm form) {
    AccountReport r = PlanTrialSummary(s);
    if (r.run) RecalcTrialBalances(c, s, form);
    return r;
}

sql::Recordset TrialSummaryRows(sql::Connection& c, const ReportSelection& s, SummaryForm form,
                                const RunWatch& watch) {
    const ReportOption* o = FindReportOption(s.option);
    if (!o) return sql::Recordset();
    const SummaryFilters f = FiltersOf(*o, s, form);
    watch.Check();
    // The guard lives until return, so the final watch.Read runs while the private balance2 still
    // exists.
    core::PrivateTable work(c, "balance2");
    // Clears whatever rows the work table still holds before this run's inserts.
    c.Execute("delete from balance2");
    watch.Check();
    // Only parties whose credit and debit differ are copied, so a party with Dr 100 and Cr 100
    // never appears. A null RCode is stored as ''.
    c.Execute(
        " INSERT INTO balance2 (Account, Area, Dr, Cr, Acode, Arcode, RCode) SELECT Account, Area, "
        "Dr, Cr, ACode, ArCode, ISNULL(RCode, '') from " +
        BalanceRows() + " where   (NOT (Cr - Dr = 0)) and " + InVouchers(f.types) + f.party +
        f.area + " order by Area,Account ");
    watch.Check();
    // Because balanced parties were excluded, each regrouped row goes one way or the other. For
    // example, Dr 500 with Cr 200 gives dr-cr = 300, so the row becomes Debtors.
    if (form == SummaryForm::Older) {
        c.Execute("update balance2 set area='Debtors' where area like '%station%' and dr-cr>0 ");
        watch.Check();
        c.Execute("update balance2 set area='Creditors' where area like '%station%' and dr-cr<0 ");
    } else if (f.option == "All") {
        c.Execute("update balance2 set area=N'Debtors' where area like N'%Parties%' and dr-cr>0 ");
        watch.Check();
        c.Execute(
            "update balance2 set area=N'Creditors' where area like N'%Parties%' and dr-cr<0 ");
    }
    // Each area carries its main account title, "0" when it has none.
    std::vector<std::string> areas;
    {
        watch.Check();
        sql::Recordset rs =
            c.Execute("select distinct Area from balance2 where Area is not null order by Area");
        for (; !rs.Eof(); rs.MoveNext()) areas.push_back(rs.Field(0).Text());
    }
    // Each distinct area is looked up once in MainTitle, and its first row's MainAccount is used.
    // If there is no row or the value is null, the area gets "0".
    for (const std::string& a : areas) {
        watch.Check();
        sql::Recordset t =
            c.Execute("SELECT MainAccount FROM MainTitle where area=" + sql::QuoteN(a));
        const std::string title = t.Eof() || t.Field(0).IsNull() ? "0" : t.Field(0).Text();
        c.Execute("Update Balance2 Set RCode=" + sql::QuoteN(title) +
                  " Where Area=" + sql::QuoteN(a));
    }
    // Rows are read sorted by area, then account, then code, which is the order the design prints.
    return watch.Read(c, "Select * from balance2 order by Area,Account,Acode");
}

namespace {

// The one-call path: prepare, including the balance recalculation, then the rows, both on the same
// connection.
AccountReport Summary(sql::Connection& c, const ReportSelection& s, SummaryForm form) {
    AccountReport r = PrepareTrialSummary(c, s, form);
    if (r.run) r.rows = TrialSummaryRows(c, s, form);
    return r;
}

}  // namespace

// FindReportOption compares against these option texts exactly, and the list keeps this order.
const std::vector<ReportOption>& ReportOptions() {
    static const std::vector<ReportOption> options = {
        {"All", "", "Trial All Summary", ""},
        {"Purchase", " ", "Trial Purchase Summary", "  "},
        {"Sale", "  ", "Trial Sale Summary", " "},
        {"Cheque", "", " ", " "},
        {"Other", "", "Trial Other Summary", "  "},
        {"Profit Expense", "", "Profit Expense", "  "},
    };
    return options;
}

// A linear search that returns the first option whose text is exactly equal to `text`.
const ReportOption* FindReportOption(const std::string& text) {
    for (const ReportOption& o : ReportOptions())
        if (text == o.options) return &o;
    return nullptr;
}

const char* const kAreaList = "SELECT DISTINCT Area FROM Parties ORDER BY Area";

std::string PartiesOfArea(const std::string& area, bool allAreas) {
    // When allAreas is set, the area text is ignored completely.
    if (allAreas) return "SELECT PCode,Pname,Area,Balance from Parties  Order by Pcode";
    return "SELECT PCode,Pname,Area,Balance from Parties where Area=" +
           sql::QuoteN(TrimBlanksAndTabs(area)) + "  Order by Pcode";
}

AccountReport TrialSummary(sql::Connection& c, const ReportSelection& s) {
    return Summary(c, s, SummaryForm::Current);
}

AccountReport OlderTrialSummary(sql::Connection& c, const ReportSelection& s) {
    return Summary(c, s, SummaryForm::Older);
}

// Only the party is required here. The option may be blank, which simply leaves the ledger without
// a type restriction.
std::string PartyLedgerRefusal(const ReportSelection& s) {
    if (TrimBlanksAndTabs(s.partyCode).empty())
        return "Choose a party in \"Party Accounts\": the ledger lists one party's vouchers.";
    return {};
}

PartyLedger PartyLedgerRows(sql::Connection& c, const ReportSelection& s, const RunWatch& watch) {
    PartyLedger l;
    l.refusal = PartyLedgerRefusal(s);
    if (!l.refusal.empty()) return l;
    auto step = [&] { watch.Check(); };
    const std::string code = std::to_string(CodeOf(s.partyCode));
    std::string types;
    // Only the "Purchase" and "Sale" options restrict the voucher types; every other option lists
    // vouchers of all types.
    if (const ReportOption* o = FindReportOption(s.option);
        o && (s.option == "Purchase" || s.option == "Sale"))
        types = o->vtypes;
    const std::string dates = DateRange("vdate", s);
    // The opening balance is the debit sum minus the credit sum of vouchers before From, excluding
    // billno -1. For example, Dr 1000 and Cr 400 give 600. A null sum (no vouchers) adds nothing.
    if (s.withDate) {
        for (auto [side, sign] : {std::pair<const char*, int>{"Dr", 1}, {"Cr", -1}}) {
            sql::Recordset rs = c.Execute(
                "select sum(amount) as amt FROM Vouchers where    not  billno=-1 and  vdate  < " +
                core::SqlDateLiteral(s.from) + " and " + side + " = " + code + types);
            if (!rs.Eof() && !rs.Field(0).IsNull()) l.openingBalance += sign * rs.Field(0).Number();
        }
    }

    // The ledger's rows are written to a private TempVoucher, which is emptied first.
    core::PrivateTable work(c, "TempVoucher");
    c.Execute(" Delete from tempvoucher ");
    std::map<long long, std::string> names;  // the other accounts' names by code
    // Each other account's name is fetched once and cached, with "0" when the party is missing or
    // its name is null. The returned reference stays valid because std::map entries never move.
    auto nameOf = [&](long long other) -> const std::string& {
        auto it = names.find(other);
        if (it != names.end()) return it->second;
        sql::Recordset rs =
            c.Execute("select pname from parties where " + PartyCodeIs("PCode", other));
        return names[other] = rs.Eof() || rs.Field(0).IsNull() ? "0" : rs.Field(0).Text();
    };
    // The first pass covers vouchers where the party is on the DR side, writing the amount to DR
    // and 0 to CR. The second pass does the reverse, so a voucher is listed once for each side the
    // party stands on.
    for (auto [side, other] : {std::pair<const char*, const char*>{"DR", "CR"}, {"CR", "DR"}}) {
        l.lastStatement = "select * FROM Vouchers where not billno=-1 and 1=1 and  " +
                          std::string(side) + " = " + code + dates + types + " Order By VDate";
        step();
        // The vouchers are walked once, so they are streamed, not held: a
        // backend that cannot stream reads them whole as before. Writing the
        // private work table while the read is open is safe: it is no table
        // the read walks.
        std::unique_ptr<sql::RowStream> rs = c.Stream(l.lastStatement);
        // The column positions are resolved once per pass, before any row is read.
        const int otherAt = rs->RequiredField(other), amountAt = rs->RequiredField("Amount"),
                  dateAt = rs->RequiredField("VDate"), narrationAt = rs->RequiredField("Narration"),
                  codeAt = rs->RequiredField("VCode");
        // One text for every row, its values bound: it is translated and
        // prepared once, and stores what the literals stored.
        const std::string insert = "insert into tempvoucher (PName," + std::string(side) +
                                   ",R,VDate,Narration," + other + ",vcode) values (?,?,0,?,?,0,?)";
        while (rs->Next()) {
            step();
            const sql::Value& o = rs->Field(otherAt);
            const std::string& name = nameOf(o.IsNull() ? 0 : o.Int());
            // Amounts are rounded to two places, with ties going to the even digit, before they
            // are stored.
            const double amount = core::RoundHalfEven(rs->Field(amountAt).Number(), 2);
            c.Execute(insert, {sql::Value(name), sql::Value(amount),
                               core::SqlDateValue(core::StoredDate(rs->Field(dateAt))),
                               sql::Value(rs->Field(narrationAt).Text()),
                               sql::Value(rs->Field(codeAt).Int())});
            // The count carries over from the DR pass to the CR pass, so the watch's progress
            // figure covers both.
            ++l.voucherRows;
            watch.Count(l.voucherRows);
        }
    }
    step();
    // If the party has no voucher rows, a single "Previous Balance" row dated today carries the
    // opening balance. Otherwise every row gets the opening balance in PBal.
    if (l.voucherRows == 0) {
        l.lastStatement =
            " INSERT INTO TempVoucher     (vdate, Narration, DR, CR, R, vcode, PBal,PName)  VALUES "
            "(GETDATE(), N'Previous Balance', 0, 0, 0, 0," +
            Lit(l.openingBalance) + ",N'-') ";
        c.Execute(l.lastStatement);
    } else {
        c.Execute("update tempVoucher set PBal=" + Lit(l.openingBalance));
    }
    const std::string rows = "select * from tempvoucher Order by vdate,VCode";
    l.rows = watch.Read(c, rows);
    return l;
}

// Only the option is checked here. A blank area is not refused; instead the empty text adds a hint
// to choose one.
AccountReport PlanProfitExpenseSummary(const ReportSelection& s) {
    AccountReport r;
    const ReportOption* o = FindReportOption(s.option);
    if (TrimBlanksAndTabs(s.option).empty() || !o) {
        r.refusal =
            "Choose a report in \"Options\": the profit and expense summary has nothing to "
            "list without one.";
        return r;
    }
    r.run = true;
    r.title = o->summry;
    r.empty = "No account of the area \"" + TrimBlanksAndTabs(s.area) + "\" stands in a voucher" +
              (s.withDate ? " from " + ProfitExpenseDates(s) : std::string()) +
              ": the profit and expense summary has nothing to list." +
              (TrimBlanksAndTabs(s.area).empty() ? " Choose the area in \"Area\"." : "");
    return r;
}

sql::Recordset ProfitExpenseRows(sql::Connection& c, const ReportSelection& s,
                                 const RunWatch& watch) {
    // The chosen area is always applied, and there is no "all areas" form. The dates are filtered
    // on the views' vdates column.
    const std::string area = " and Area in (" + sql::QuoteN(s.area) + ")";
    const std::string dates = DateRange("vdates", s);

    watch.Check();
    core::PrivateTable work(c, "balance2");
    c.Execute("delete from balance2");
    long long written = 0;
    // The Dr pass sums DrView per area, code and account; the Cr pass does the same with CrView.
    // Each inserted row sets the opposite side to 0. The final read sums by account, area and
    // code, so a Dr 300 row and a Cr 120 row merge into one row with Dr 300 and Cr 120.
    for (auto [side, view] :
         {std::pair<const char*, const char*>{"Dr", "DrView"}, {"Cr", "CrView"}}) {
        const std::string code = std::string(side) + "Code";
        watch.Check();
        sql::Recordset rs =
            c.Execute("SELECT Area, " + code + ", Account, SUM(" + side + ") AS " + side +
                      "  FROM " + view + "  where 1=1 " + area + dates + " GROUP BY Area, " + code +
                      ", Account Order by Area,Account");
        const char* otherSide = std::string(side) == "Dr" ? "Cr" : "Dr";
        for (; !rs.Eof(); rs.MoveNext()) {
            watch.Check();
            // Each account by its code: two accounts of one name stay apart.
            const sql::Value& k = rs.Field(code);
            c.Execute(
                " INSERT INTO balance2 (Account, Area, " + std::string(side) + ", " + otherSide +
                ", Acode, Arcode, RCode) VALUES     (" + sql::QuoteN(rs.Field("Account").Text()) +
                ", " + sql::QuoteN(rs.Field("Area").Text()) + "," + Lit(rs.Field(side).Number()) +
                ",0," + sql::QuoteN(k.IsNull() ? "0" : std::to_string(k.Int())) + ",0,N'0') ");
            watch.Count(++written);
        }
    }
    return watch.Read(
        c,
        " SELECT     Account, Area, SUM(Dr) AS Dr, SUM(Cr) AS Cr, Acode    FROM         balance2  "
        "  GROUP BY Account, Area, Acode ORDER BY Area, Account, Acode ");
}

AccountReport ProfitExpenseSummary(sql::Connection& c, const ReportSelection& s) {
    AccountReport r = PlanProfitExpenseSummary(s);
    if (r.run) r.rows = ProfitExpenseRows(c, s);
    return r;
}

// Both dates use the same FormatDate style 1, whether or not the date range is applied.
std::string ProfitExpenseDates(const ReportSelection& s) {
    return core::FormatDate(s.from, 1) + " To " + core::FormatDate(s.to, 1);
}

}  // namespace rules::accounts
