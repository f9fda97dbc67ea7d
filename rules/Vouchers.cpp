#include "rules/Vouchers.h"

#include <QString>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "core/ItemRules.h"
#include "core/QueryRoutines.h"
#include "core/TypedNumbers.h"
#include "core/sql/Connection.h"
#include "core/sql/DbError.h"
#include "core/sql/Quote.h"
#include "core/sql/Recordset.h"
#include "core/sql/Value.h"

namespace rules::accounts {

namespace {

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// The number a cell's text reads as (blank: 0). The save has checked that it
// reads whole and fits its column.
double Num(std::string_view text) {
    return sql::LeadingNumber(text);
}

// A whole-number column's value: the number with its fraction cut off, as
// the database stores a decimal written into an int column.
long long Whole(std::string_view text) {
    return static_cast<long long>(std::trunc(Num(text)));
}

std::string AmountLiteral(double v) {
    return sql::NumberLiteral(v);
}

// A party's totals: its live vouchers' sums on either side.
struct SideTotals {
    double dr = 0, cr = 0;
};

// The totals of every party of `codes` (0 for a side without live vouchers),
// in one pass over the vouchers for each side.
std::map<std::int32_t, SideTotals> SideSums(sql::Connection& c, const std::set<std::int32_t>& codes,
                                            const sql::RunWatch& watch) {
    std::map<std::int32_t, SideTotals> out;
    std::string list;
    for (std::int32_t code : codes) {
        out[code];
        list += (list.empty() ? "" : ",") + std::to_string(code);
    }
    if (list.empty()) return out;
    for (const char* side : {"Dr", "Cr"}) {
        watch.Check();
        sql::Recordset rs = c.Execute(
            std::string("SELECT ") + side + ", sum(amount) AS amt FROM Vouchers WHERE not " +
            "billno=-1 and " + side + " in (" + list + ") GROUP BY " + side);
        for (; !rs.Eof(); rs.MoveNext()) {
            if (rs.Field(0).IsNull() || rs.Field(1).IsNull()) continue;
            const double code = rs.Field(0).Number();
            auto at = out.find(static_cast<std::int32_t>(std::llround(code)));
            if (at == out.end() || static_cast<double>(at->first) != code) continue;
            (side[0] == 'D' ? at->second.dr : at->second.cr) = rs.Field(1).Number();
        }
    }
    return out;
}

void WriteTotals(sql::Connection& c, std::int32_t code, const SideTotals& t) {
    const std::string k = std::to_string(code);
    c.Execute("UPDATE Parties SET DR = " + AmountLiteral(t.dr) + ", CR = " + AmountLiteral(t.cr) +
              " WHERE " + PartyCodeIs("PCode", code));
    c.Execute("UPDATE Customer SET DR = " + AmountLiteral(t.dr) + ", CR = " + AmountLiteral(t.cr) +
              " WHERE Supplierid = " + k);
    // From the row's stored totals, as the balance columns compute theirs.
    c.Execute("UPDATE Customer SET PaymentBal = Dr - Cr WHERE Supplierid = " + k);
}

void WriteAllTotals(sql::Connection& c, const std::map<std::int32_t, SideTotals>& totals,
                    const sql::RunWatch& watch) {
    long long done = 0;
    for (const auto& [code, t] : totals) {
        watch.Check();
        WriteTotals(c, code, t);
        watch.Count(++done);
    }
    watch.Check();
}

std::set<std::int32_t> WithAccounts499And500(std::set<std::int32_t> codes) {
    codes.insert(kAccount499);
    codes.insert(kAccount500);
    return codes;
}

// The characters of a text as the database counts them in an nvarchar
// column (UTF-16 code units).
int CharacterCount(std::string_view text) {
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<int>(text.size())).size());
}

std::string RowName(size_t i) {
    return "Row " + std::to_string(i + 1);
}

// The grid row of the i-th line, from 0.
size_t GridRow(const VoucherSave& s, size_t i) {
    const int row = s.lines[i].gridRow;
    return row >= 0 ? static_cast<size_t>(row) : i;
}

std::string RowName(const VoucherSave& s, size_t i) {
    return RowName(GridRow(s, i));
}

// The caption a refusal names the voucher type's column by.
constexpr const char* kTypeColumn = "Voucher Types";

// The voucher type a line is saved with: the list's row its caption names;
// a caption that names none keeps the code the line carries (a voucher
// stored with a caption of its own).
struct LineType {
    std::string caption, code;
    bool named = true;  // false: a caption that names no row, and no code
};
LineType TypeOf(const VoucherLine& l) {
    const std::string caption = Trim(l.typeCaption);
    if (const VoucherType* t = VoucherTypeNamed(caption)) return {t->caption, t->code};
    const std::string code = Trim(l.typeCode);
    return {caption, code, caption.empty() || !code.empty()};
}

bool Live(const VoucherLine& l) {
    return Whole(l.billNo) != kVoidBillNo;
}

// Whether the party totals can hold what the rows make of them: for every
// party a live row names, its debit and credit totals (its other live
// vouchers plus the rows) and its balance, against the totals' column.
// Names the last row that names the party on that side.
std::string TotalsRefusal(sql::Connection& c, const VoucherSave& s) {
    const std::optional<core::NumericColumn> totals = core::NumericColumnOf(c, "Parties", "Dr");
    if (!totals) return {};
    // The stored vouchers the rows replace count no more.
    std::string replaced;
    for (const VoucherLine& l : s.lines)
        if (const long long n = Whole(l.number); n != 0)
            replaced += (replaced.empty() ? "" : ",") + std::to_string(n);
    struct Side {
        double sum = 0;
        size_t lastLine = 0;
        bool named = false;
    };
    std::map<std::int32_t, std::pair<Side, Side>> parties;  // debit, credit
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const VoucherLine& l = s.lines[i];
        if (!Live(l)) continue;
        const double amount = core::RoundHalfEven(Num(l.amount), 0);
        for (auto [code, debit] :
             {std::pair{Whole(l.debitCode), true}, {Whole(l.creditCode), false}}) {
            auto& both = parties[static_cast<std::int32_t>(code)];
            Side& side = debit ? both.first : both.second;
            side.sum += amount;
            side.lastLine = i;
            side.named = true;
        }
    }
    for (auto& [code, both] : parties) {
        for (auto [side, column] : {std::pair{&both.first, "Dr"}, {&both.second, "Cr"}}) {
            sql::Recordset rs = c.Execute(
                std::string("SELECT sum(amount) FROM Vouchers WHERE not billno=-1 and ") + column +
                "= " + std::to_string(code) +
                (replaced.empty() ? std::string() : " and not VCode in (" + replaced + ")"));
            if (!rs.Eof() && !rs.Field(0).IsNull()) side->sum += rs.Field(0).Number();
        }
        const char* what = nullptr;
        double value = 0;
        size_t line = 0;
        if (both.first.named && !core::ColumnHolds(*totals, both.first.sum)) {
            what = "debit total";
            value = both.first.sum;
            line = both.first.lastLine;
        } else if (both.second.named && !core::ColumnHolds(*totals, both.second.sum)) {
            what = "credit total";
            value = both.second.sum;
            line = both.second.lastLine;
        } else if (!core::ColumnHolds(*totals, both.first.sum - both.second.sum)) {
            what = "balance";
            value = both.first.sum - both.second.sum;
            line = std::max(both.first.named ? both.first.lastLine : 0,
                            both.second.named ? both.second.lastLine : 0);
        }
        if (what)
            return RowName(s, line) + ", Amount: the " + what + " of party " +
                   std::to_string(code) + " would be " + sql::FormatNumber(value) +
                   ", more than it can hold (the largest is " + totals->largestText + ").";
    }
    return {};
}

// The numbers of a row: the grid column's name, the member, the Vouchers
// column whose range it must fit.
struct LineNumber {
    const char* column;
    std::string VoucherLine::*member;
    const char* stored;
};
const LineNumber kLineNumbers[] = {
    {"VCode", &VoucherLine::number, "VCode"},   {"DrCode", &VoucherLine::debitCode, "DR"},
    {"CrCode", &VoucherLine::creditCode, "CR"}, {"Amount", &VoucherLine::amount, "Amount"},
    {"BillNo", &VoucherLine::billNo, "BILLNO"}, {"RNo", &VoucherLine::rowNumber, "RNo"},
};

struct LineText {
    const char* column;
    std::string VoucherLine::*member;
    const char* stored;
    bool trimmed;
};
const LineText kLineTexts[] = {
    {"Vname", &VoucherLine::typeCaption, "Vname", true},
    {"Narration", &VoucherLine::narration, "Narration", false},
    {"Vid", &VoucherLine::typeCode, "TransType", true},
};

std::int32_t NextVoucherNumber(sql::Connection& c, const std::set<long long>& taken) {
    sql::Recordset rs = c.Execute("select Max(VCode) from Vouchers");
    double next = rs.Eof() || rs.Field(0).IsNull() ? 1 : std::floor(rs.Field(0).Number()) + 1;
    while (taken.count(static_cast<long long>(next))) ++next;
    if (next > std::numeric_limits<std::int32_t>::max()) throw sql::DbError("Overflow");
    return static_cast<std::int32_t>(next);
}

std::string StoredVoucherText(sql::Recordset& rs) {
    std::string t = core::FormatDate(rs.Field("VDate"), 1);
    const std::string narration = Trim(rs.Field("Narration").Text());
    if (!narration.empty()) t += ", " + narration;
    t += ", " + sql::FormatNumber(rs.Field("Amount").Number());
    return t;
}

}  // namespace

const std::vector<VoucherType>& VoucherTypes() {
    static const std::vector<VoucherType> types = {
        {"OV", "Opening"},
        {"BPV", "Bank Payment Voucher"},
        {"BRV", "Bank Received Voucher"},
        {"CPV", "Cash Payment Voucher"},
        {"CRV", "Cash Received Voucher"},
        {"JV", "Journal Voucher"},
        {"Sales", "Sales"},
        {"Purchase", "Purchase"},
        {"Sales Return", "Sales Return"},
        {"Purchase Return", "Purchase Return"},
    };
    return types;
}

const VoucherType* VoucherTypeNamed(std::string_view caption) {
    const QString typed =
        QString::fromUtf8(caption.data(), static_cast<int>(caption.size())).trimmed();
    if (typed.isEmpty()) return nullptr;
    for (const VoucherType& t : VoucherTypes())
        if (typed.compare(QString::fromUtf8(t.caption), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

std::string PartyCodeNumber(std::string_view column) {
    const std::string t = "LTRIM(RTRIM(" + std::string(column) + "))";
    // The CASE keeps the conversion away from a text that is no number: only
    // digits (after a minus sign for a negative code), at most 18 of them.
    return "(CASE WHEN " + t + " NOT LIKE '%[^0-9]%' AND LEN(" + t +
           ") BETWEEN 1 AND 18 THEN CAST(" + t + " AS bigint) WHEN " + t +
           " LIKE '-%' AND SUBSTRING(" + t + ", 2, 50) NOT LIKE '%[^0-9]%' AND LEN(" + t +
           ") BETWEEN 2 AND 19 THEN CAST(" + t + " AS bigint) END)";
}

std::string PartyCodeIs(std::string_view column, long long code) {
    const std::string t = "LTRIM(RTRIM(" + std::string(column) + "))";
    if (code >= 0)
        return "(CASE WHEN " + t + " NOT LIKE '%[^0-9]%' AND LEN(" + t +
               ") BETWEEN 1 AND 18 THEN CAST(" + t + " AS bigint) END = " + std::to_string(code) +
               ")";
    return "(CASE WHEN " + t + " LIKE '-%' AND SUBSTRING(" + t +
           ", 2, 50) NOT LIKE '%[^0-9]%' AND LEN(" + t + ") BETWEEN 2 AND 19 THEN CAST(" + t +
           " AS bigint) END = " + std::to_string(code) + ")";
}

void RecalcPartyBalance(sql::Connection& c, std::int32_t code) {
    RecalcPartyBalances(c, {code});
}

void RecalcPartyBalances(sql::Connection& c, const std::set<std::int32_t>& codes,
                         const sql::RunWatch& watch) {
    sql::Transaction t(c);
    WriteAllTotals(c, SideSums(c, WithAccounts499And500(codes), watch), watch);
    t.Commit();
}

void RefreshPartyBalances(sql::Connection& c, const std::set<std::int32_t>& codes,
                          const sql::RunWatch& watch) {
    if (c.TransactionDepth() > 0) {
        RecalcPartyBalances(c, codes, watch);
        return;
    }
    const std::set<std::int32_t> all = WithAccounts499And500(codes);
    const std::optional<unsigned long long> before = c.OthersCommits();
    std::map<std::int32_t, SideTotals> totals = SideSums(c, all, watch);
    watch.Check();
    sql::Transaction t(c);
    // A voucher saved meanwhile (here or on another computer) would be
    // missing from the sums: read again, under the lock, whenever anything
    // was committed since the reading began.
    const std::optional<unsigned long long> now = c.OthersCommits();
    if (!before || !now || *before != *now) totals = SideSums(c, all, watch);
    WriteAllTotals(c, totals, watch);
    t.Commit();
}

std::string RefusalOf(sql::Connection& c, const VoucherSave& s) {
    if (s.lines.empty()) return {};
    std::vector<std::string> faults;
    std::map<std::string, std::optional<core::NumericColumn>> ranges;
    for (const LineNumber& n : kLineNumbers)
        ranges[n.column] = core::NumericColumnOf(c, "Vouchers", n.stored);
    std::map<std::string, int> lengths;
    for (const LineText& t : kLineTexts)
        lengths[t.column] = core::ColumnTextLength(c, "Vouchers", t.stored);
    // An amount is summed into its parties' totals, whatever the amount
    // column itself holds.
    if (const auto totals = core::NumericColumnOf(c, "Parties", "Dr")) ranges["Amount"] = totals;
    const std::optional<core::DateColumn> dates = core::DateColumnOf(c, "Vouchers", "VDate");
    const std::optional<core::DateColumn> secondDates = core::DateColumnOf(c, "Vouchers", "cDates");
    std::map<long long, size_t> numbers;  // typed number -> first row
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const VoucherLine& l = s.lines[i];
        const std::string row = RowName(s, i);
        auto add = [&](const std::string& why) {
            if (!why.empty()) faults.push_back(why);
        };
        if (!l.date.isValid()) {
            // A day the calendar has not (31/04, 31/02) is typed, not missing.
            const std::string typed = Trim(l.dateText);
            if (typed.find_first_of("0123456789") == std::string::npos)
                faults.push_back(row +
                                 ", vDate: the voucher has no date. Type its day, month and year.");
            else
                faults.push_back(row + ", vDate: " + typed +
                                 " is not a date. Type a day the month has, its month and year.");
        }
        add(core::DateRefusal(row + ", vDate", l.date, dates));
        if (l.secondDateTyped && !l.secondDate.isValid())
            faults.push_back(
                row + ", cDate: " +
                (Trim(l.secondDateText).empty() ? std::string() : Trim(l.secondDateText) + " is ") +
                "not a date. Type a day, month and year, or leave it "
                "empty for the voucher's date.");
        if (l.secondDateTyped) add(core::DateRefusal(row + ", cDate", l.secondDate, secondDates));
        for (const LineNumber& n : kLineNumbers)
            add(core::NumberAloneRefusal(row + ", " + n.column, l.*n.member, ranges[n.column]));
        if (!TypeOf(l).named)
            faults.push_back(row + ", " + kTypeColumn + ": \"" + Trim(l.typeCaption) +
                             "\" is no voucher type. Choose one from the list.");
        for (const LineText& t : kLineTexts) {
            const std::string text = t.trimmed ? Trim(l.*t.member) : l.*t.member;
            const int most = lengths[t.column];
            const int has = CharacterCount(text);
            if (most > 0 && has > most)
                faults.push_back(row + ", " + t.column + ": " + std::to_string(has) +
                                 " characters; it holds at most " + std::to_string(most) + ".");
        }
        if (sql::ReadsWhole(l.number)) {
            const long long number = Whole(l.number);
            if (number != 0) {
                auto [at, fresh] = numbers.emplace(number, i);
                if (!fresh)
                    faults.push_back(row + ", VCode: " + RowName(s, at->second) +
                                     " carries the same voucher number " + std::to_string(number) +
                                     ". Each voucher stands in one row.");
            }
        }
    }
    if (faults.empty()) return TotalsRefusal(c, s);
    std::string out;
    for (const std::string& f : faults) out += (out.empty() ? "" : "\n") + f;
    return out;
}

rules::records::Snapshot StoredVoucher(long long number) {
    const std::string n = std::to_string(number);
    rules::records::Snapshot s("Voucher " + n, {"select * from Vouchers where VCode=" + n});
    s.SetNextSteps(
        "Find voucher " + n + " with the search to see it as stored, then change it there.",
        "Remove this row from the grid with Ctrl+Delete, and type it again as a new voucher if "
        "it is still wanted.");
    return s;
}

VoucherSaveResult Save(sql::Connection& c, const VoucherSave& s) {
    VoucherSaveResult r;
    if (s.lines.empty()) return r;
    r.refusal = RefusalOf(c, s);
    if (!r.refusal.empty()) return r;

    sql::Transaction t(c);
    // The numbers the rows carry: a typed number of a stored voucher that
    // this window did not load is another's voucher.
    std::set<long long> typed;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const long long number = Whole(s.lines[i].number);
        if (number == 0) continue;
        typed.insert(number);
        if (s.own.count(number)) continue;
        sql::Recordset rs =
            c.Execute("select VCode, VDate, Narration, Amount from Vouchers where VCode = " +
                      std::to_string(number));
        if (rs.Eof()) continue;
        r.refusal = RowName(s, i) + ", VCode: voucher " + std::to_string(number) +
                    " is another voucher already stored (" + StoredVoucherText(rs) +
                    "). Leave the number empty for a new voucher, or find voucher " +
                    std::to_string(number) + " with the search to change it.";
        return r;
    }

    std::set<std::int32_t> parties;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const VoucherLine& l = s.lines[i];
        if (!l.changed && Whole(l.number) != 0) {
            SavedVoucher kept;
            kept.number = static_cast<std::int32_t>(Whole(l.number));
            kept.written = false;
            r.saved.push_back(kept);
            continue;
        }
        // A voucher this window read is replaced only as it read it.
        if (const auto it = s.stored.find(Whole(l.number)); it != s.stored.end()) {
            bool deleted = false;
            if (std::string why = it->second.ChangedSince(c, deleted); !why.empty()) {
                // A void voucher is no longer found by the search, and is
                // never changed: the row can only become a new voucher.
                const std::string k = std::to_string(Whole(l.number));
                if (!deleted && !c.Execute("select VCode from Vouchers where VCode=" + k +
                                           " and BILLNO=" + std::to_string(kVoidBillNo))
                                     .Eof())
                    why = "Voucher " + k +
                          " was voided in another window or on another computer after this "
                          "window opened it: nothing was written. A void voucher is listed only "
                          "under \"Delete Records History\" and is not changed any more: remove "
                          "this row from the grid with Ctrl+Delete, and type it again as a new "
                          "voucher if it is still wanted.";
                r.refusal = RowName(s, i) + ": " + why;
                r.saved.clear();
                return r;
            }
        }
        try {
            long long n = Whole(l.number);
            const std::int32_t number =
                n != 0 ? static_cast<std::int32_t>(n) : NextVoucherNumber(c, typed);
            typed.insert(number);
            const std::string k = std::to_string(number);
            // The parties the stored voucher named follow its change too.
            sql::Recordset before = c.Execute("select DR, CR from Vouchers where VCode = " + k);
            for (; !before.Eof(); before.MoveNext())
                for (const char* side : {"DR", "CR"})
                    if (!before.Field(side).IsNull())
                        parties.insert(static_cast<std::int32_t>(before.Field(side).Int()));
            const auto debit = static_cast<std::int32_t>(Whole(l.debitCode));
            const auto credit = static_cast<std::int32_t>(Whole(l.creditCode));
            const double amount = core::RoundHalfEven(Num(l.amount), 0);
            const long long billNo = Whole(l.billNo);
            const QDate second = l.secondDateTyped ? l.secondDate : l.date;
            const auto rowNumber = static_cast<std::int32_t>(
                Trim(l.rowNumber).empty() ? static_cast<long long>(GridRow(s, i))
                                          : Whole(l.rowNumber));
            const LineType type = TypeOf(l);
            c.Execute("delete from vouchers where vcode=" + k);
            c.Execute(
                " INSERT INTO Vouchers    (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
                "TransType, Store, cDates, Post, RNo)   VALUES     (" +
                k + "," + core::SqlDateLiteral(l.date) + ", " + sql::QuoteN(type.caption) + ", " +
                sql::QuoteN(l.narration) + "," + std::to_string(debit) + "," +
                std::to_string(credit) + "," + AmountLiteral(amount) + "," +
                std::to_string(billNo) + "," + sql::QuoteN(type.code) + ",N'Main Store'," +
                core::SqlDateLiteral(second) + ",0," + std::to_string(rowNumber) + ") ");
            parties.insert(debit);
            parties.insert(credit);
            r.saved.push_back(
                {number, rowNumber, second, amount, debit, credit, type.caption, type.code});
            rules::records::Snapshot now = StoredVoucher(number);
            now.Take(c);
            r.stored[number] = std::move(now);
        } catch (const sql::DbError& e) {
            throw sql::DbError(RowName(s, i) + ": " + e.Description(), e.Number());
        }
    }
    RecalcPartyBalances(c, parties);
    t.Commit();
    r.parties = std::move(parties);
    r.parties.insert(kAccount499);
    r.parties.insert(kAccount500);
    return r;
}

// ---- Lists and the search ----

// The two lists give the rows and columns of the shop's view MultiVouchers
// ("Select * from MultiVouchers where Billno=... Order by VCode"); the view
// itself is left as the shop keeps it, since other programs read it. It
// joins a voucher's party code (a number column) to the party's code (a
// text column): SQLite compares the two as numbers where the text reads as
// one ("007", " 7" and "7.0" all find 7) and as texts otherwise ("A7"), so
// no index serves that join, and a year's vouchers were first copied into
// a temporary index of their own at every read. Here each side's distinct
// codes are first paired with their parties by that same comparison (a few
// hundred codes against a few hundred parties), and every voucher then
// finds its code among those pairs by its own stored value: the same rows,
// whatever the codes hold. TOP keeps SQLite from merging a pairing into the
// outer join, which would bring back the comparison per voucher and party.
#define BO_VOUCHER_PARTIES(side)                                         \
    "(SELECT TOP 2147483647 k.Code, p.PNAME FROM (SELECT DISTINCT " side \
    " AS Code FROM Vouchers) k INNER JOIN Parties p ON k.Code = p.PCode)"
#define BO_VOUCHER_LIST(billNo) \
    "SELECT Vouchers.VCode, CONVERT(char(10), Vouchers.VDate, 103) AS [Date], "              \
    "Vouchers.Vname, Vouchers.Narration, Dr.PNAME AS ADr, Cr.PNAME AS ACr, Vouchers.Amount, " \
    "Vouchers.DR, Vouchers.CR, Vouchers.TransType, Vouchers.BILLNO, Vouchers.cDates, "        \
    "Vouchers.RNo FROM Vouchers INNER JOIN " BO_VOUCHER_PARTIES(                             \
        "DR") " Dr ON Vouchers.DR = Dr.Code INNER JOIN " BO_VOUCHER_PARTIES("CR")            \
        " Cr ON Vouchers.CR = Cr.Code WHERE Vouchers.BILLNO=" billNo                         \
        " ORDER BY Vouchers.VCode"
const char* const kLiveVoucherList = BO_VOUCHER_LIST("0");
const char* const kVoidVoucherList = BO_VOUCHER_LIST("-1");
#undef BO_VOUCHER_LIST
#undef BO_VOUCHER_PARTIES
const char* const kPartyList = "SELECT PCode, PNAME,Balance From Parties  ORDER BY PNAME ";

VoucherSearchPlan PlanVoucherSearch(std::string_view column, std::string_view text) {
    VoucherSearchPlan p;
    if (Trim(text).empty()) return p;
    p.run = true;
    const std::string col(column);
    const std::string typed(text);
    auto number = [&](const char* what) -> std::optional<std::string> {
        if (core::IsNumberText(typed)) return sql::NumberLiteral(sql::LeadingNumber(typed));
        p.run = false;
        p.refusal = std::string("A search by ") + what + " takes a number: \"" + Trim(typed) +
                    "\" is none.";
        return std::nullopt;
    };
    if (!col.empty() && (col.back() == 'R' || col.back() == 'r')) {
        const std::string q = sql::QuoteN(typed);
        p.sql = "Select * from MultiVouchers where    (( ADr=" + q + ") or (ACr=" + q +
                " )) and billno=0 ORDER BY DR ";
    } else if (col == "vDate") {
        p.sql = "Select * from MultiVouchers where Billno=0 and Date=" + sql::Quote(typed) +
                " order by Dr  ";
    } else if (col == "VCode") {
        auto n = number("voucher number");
        if (!n) return p;
        p.sql = "Select * from  MultiVouchers where Billno=0 and VCode= " + *n + " order by Dr  ";
    } else if (col == "Amount") {
        auto n = number("amount");
        if (!n) return p;
        p.sql = "Select * from MultiVouchers where Billno=0 and Amount=" + *n + " order by Dr  ";
    } else if (col == "Vname") {
        p.sql = "Select * from MultiVouchers where Billno=0  and Vname=" + sql::QuoteN(typed) +
                " order by Dr ";
    } else if (col == "Narration") {
        p.sql = "Select * from MultiVouchers where Billno=0  and Narration like " +
                sql::QuoteN("%" + typed + "%") + " order by Dr  ";
    } else {
        p.sql = "Select * from MultiVouchers where 1=4";
    }
    return p;
}

namespace {

// A voucher of the list view's rows; `field` gives a field of the row by
// its name.
template <class Field>
ListedVoucher ListedOf(const Field& field) {
    ListedVoucher v;
    v.number = static_cast<std::int32_t>(field("VCode").Int());
    v.date = core::ReadScreenDate(field("Date").Text()).value_or(QDate());
    v.typeCaption = Trim(field("Vname").Text());
    v.narration = field("Narration").Text();
    v.debitCode = static_cast<std::int32_t>(field("DR").Int());
    v.debitName = Trim(field("ADr").Text());
    v.creditCode = static_cast<std::int32_t>(field("CR").Int());
    v.creditName = Trim(field("ACr").Text());
    v.amount = field("Amount").Number();
    v.typeCode = Trim(field("TransType").Text());
    v.secondDate = core::StoredDate(field("cDates"));
    v.rowNumber = field("RNo").Text();
    return v;
}

}  // namespace

std::vector<ListedVoucher> ReadListedVouchers(sql::Recordset& rs) {
    std::vector<ListedVoucher> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        out.push_back(
            ListedOf([&rs](const char* name) -> const sql::Value& { return rs.Field(name); }));
    return out;
}

std::vector<ListedVoucher> FindVouchers(sql::Connection& c, const std::string& sql) {
    sql::Recordset rs = c.Execute(sql);
    return ReadListedVouchers(rs);
}

FoundVouchers FindVouchersAsStored(sql::Connection& c, const std::string& sql,
                                   std::atomic<long long>* found, const std::atomic<bool>* stop) {
    FoundVouchers out;
    const std::unique_ptr<sql::RowStream> rows = c.Stream(sql);
    const auto field = [&rows](const char* name) -> const sql::Value& {
        return rows->Field(rows->RequiredField(name));
    };
    while (true) {
        if (stop && stop->load()) throw sql::ReadStopped();
        if (!rows->Next()) break;
        ListedVoucher v = ListedOf(field);
        // Read before the search's next row: the stream's read of the
        // database is still open.
        rules::records::Snapshot now = StoredVoucher(v.number);
        now.Take(c);
        out.stored[v.number] = std::move(now);
        out.vouchers.push_back(std::move(v));
        if (found) found->store(static_cast<long long>(out.vouchers.size()));
    }
    return out;
}

}  // namespace rules::accounts
