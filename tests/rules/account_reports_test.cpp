// The account reports of the voucher window called directly on a small shop
// with known vouchers: the trial summary and its older form, the party
// ledger and the profit and expense summary, figure by figure.
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "core/ItemRules.h"
#include "core/PrivateTable.h"
#include "core/QueryRoutines.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "rules/AccountReports.h"
#include "tests/rules/AccountsShop.h"

namespace {

using Rows_ = std::vector<std::string>;
using rules::accounts::ReportSelection;

// The named fields of every row, joined by "|".
Rows_ Fields(const sql::Recordset& rs, std::initializer_list<const char*> names) {
    Rows_ out;
    sql::Recordset copy = rs;
    for (copy.MoveFirst(); !copy.Eof(); copy.MoveNext()) {
        std::string line;
        for (const char* n : names) {
            if (!line.empty()) line += "|";
            const sql::Value& v = copy.Field(n);
            line += v.IsNull() ? std::string("NULL") : v.Text();
        }
        out.push_back(line);
    }
    return out;
}

// A connection that sets the stop flag (as the report window's Cancel does
// from another thread) while it runs the n-th statement holding `part`.
class StopAtStatement : public sql::ForwardingConnection {
  public:
    StopAtStatement(sql::Connection& inner, std::atomic<bool>& stop, std::string part, int n)
        : ForwardingConnection(inner), stop_(stop), part_(std::move(part)), n_(n) {}
    sql::Recordset Execute(std::string_view text) override {
        if (text.find(part_) != std::string_view::npos && ++seen_ == n_) stop_ = true;
        return ForwardingConnection::Execute(text);
    }
    using ForwardingConnection::Execute;
    int seen_ = 0;

  private:
    std::atomic<bool>& stop_;
    std::string part_;
    int n_;
};

// A watch over a run, counting the reads of its finished rows.
struct CountedWatch {
    std::atomic<bool> stop{false};
    std::atomic<long long> done{0};
    int reads = 0;
    rules::accounts::RunWatch watch;
    CountedWatch() {
        watch.stop = &stop;
        watch.rows = &done;
        watch.read = [this](sql::Connection& c, const std::string& query) {
            ++reads;
            return c.Execute(query);
        };
    }
};

class AccountReportsShop : public rulestest::AccountsShop {
  protected:
    void SetArea(const std::string& code, const std::string& area) {
        db->Execute("update Parties set Area = ? where PCode = ?", {area, code});
    }
    void AddTitle(const std::string& area, const std::string& title) {
        db->Execute("insert into MainTitle (area, MainAccount) values (?, ?)", {area, title});
    }
};

// ---- The trial summary ----

class TrialSummaryTest : public AccountReportsShop {
  protected:
    void SetUp() override {
        AccountReportsShop::SetUp();
        AddCustomer(103, "Noor Bakery");
        AddCustomer(104, "City Canteen");
        AddCustomer(105, "Office Rent");
        AddCustomer(106, "Office Rent");
        AddCustomer(108, "Ghost Traders");
        SetArea("101", "Retail Parties");
        SetArea("102", "retail PARTIES");
        SetArea("103", "In Station");
        SetArea("104", "Out Station");
        SetArea("105", "Expenses");
        SetArea("106", "Expenses");
        SetArea("108", "Retail Parties");
        SetArea("499", "Income");
        SetArea("007", "Cash");
        SetArea("A1", "Retail Parties");
        AddTitle("Debtors", "Trade Debtors");
        AddTitle("Creditors", "Trade Creditors");
        AddTitle("Expenses", "Office Expenses");
        const QDate d(2011, 4, 2);
        AddVoucher(1, d, "Opening", 101, 7, 100);
        AddVoucher(2, d, "Goods", 7, 102, 250);
        AddVoucher(3, d, "Bread", 103, 499, 80);
        AddVoucher(4, d, "Tea", 499, 104, 30);
        AddVoucher(5, d, "Rent (void)", 105, 7, 999, "-1");
        AddVoucher(6, d, "Rent", 105, 7, 40);
        AddVoucher(7, d, "Rent", 106, 7, 15);
        AddVoucher(8, d, "Transfer", 101, 101, 5);
        AddVoucher(9, d, "Void only", 108, 7, 70, "-1");
        // stale totals that the summary's recalculation replaces
        Exec("update Parties set Dr = 500, Cr = 1 where PCode = '103'");
        Exec("update Parties set Dr = 70 where PCode = '108'");
    }
    Rows_ Summary(const ReportSelection& s, bool older = false) {
        const rules::accounts::AccountReport r = older ? rules::accounts::OlderTrialSummary(*db, s)
                                                       : rules::accounts::TrialSummary(*db, s);
        EXPECT_TRUE(r.run);
        return Fields(r.rows, {"Account", "Area", "Dr", "Cr", "Acode", "Arcode", "RCode"});
    }
    static ReportSelection All(const std::string& option, const std::string& area = "") {
        ReportSelection s;
        s.option = option;
        s.area = area;
        s.allAccounts = true;
        return s;
    }
};

TEST_F(TrialSummaryTest, AllRegroupsThePartyAreasByTheirBalance) {
    EXPECT_EQ(Summary(All("All")), (Rows_{
                                       "Cash|Cash|250|155|007|0|0",
                                       "Bilal Traders|Creditors|0|250|102|0|Trade Creditors",
                                       "Karim Stores|Debtors|105|5|101|0|Trade Debtors",
                                       "Office Rent|Expenses|40|0|105|0|Office Expenses",
                                       "Office Rent|Expenses|15|0|106|0|Office Expenses",
                                       "Noor Bakery|In Station|80|0|103|0|0",
                                       "Sales Account|Income|30|80|499|0|0",
                                       "City Canteen|Out Station|0|30|104|0|0",
                                   }));
    // the balances were recalculated from the live vouchers first
    EXPECT_EQ(Scalar("select Dr, Cr from Parties where PCode = '103'"), "80|0");
    EXPECT_EQ(Scalar("select Dr, Cr, PaymentBal from Customer where SupplierID = 108"), "0|0|0");
    EXPECT_EQ(Scalar("select Dr, Cr from Parties where PCode = '108'"), "0|0");
}

TEST_F(TrialSummaryTest, TheOptionsAndTheirAreas) {
    struct Case {
        const char* why;
        ReportSelection selection;
        std::string title;
        Rows_ accounts;  // "Account|Area"
    };
    ReportSelection karim = All("All");
    karim.allAccounts = false;
    karim.partyCode = "101";
    ReportSelection cash = karim;
    cash.partyCode = "007";
    ReportSelection none = karim;
    none.partyCode = "";
    const Case cases[] = {
        {"Sale without an area: the two station areas",
         All("Sale"),
         "Trial Sale Summary",
         {"Noor Bakery|In Station", "City Canteen|Out Station"}},
        {"Sale with an area: that area",
         All("Sale", "Out Station"),
         "Trial Sale Summary",
         {"City Canteen|Out Station"}},
        {"Purchase with an area that is no station",
         All("Purchase", "Expenses"),
         "Trial Purchase Summary",
         {"Office Rent|Expenses", "Office Rent|Expenses"}},
        {"Cheque: every area, a blank title, no regrouping",
         All("Cheque"),
         " ",
         {"Cash|Cash", "Office Rent|Expenses", "Office Rent|Expenses", "Noor Bakery|In Station",
          "Sales Account|Income", "City Canteen|Out Station", "Bilal Traders|retail PARTIES",
          "Karim Stores|Retail Parties"}},
        {"Other: no regrouping",
         All("Other"),
         "Trial Other Summary",
         {"Cash|Cash", "Office Rent|Expenses", "Office Rent|Expenses", "Noor Bakery|In Station",
          "Sales Account|Income", "City Canteen|Out Station", "Bilal Traders|retail PARTIES",
          "Karim Stores|Retail Parties"}},
        {"one party chosen", karim, "Trial All Summary", {"Karim Stores|Debtors"}},
        {"a party code with leading zeros", cash, "Trial All Summary", {"Cash|Cash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const rules::accounts::AccountReport r = rules::accounts::TrialSummary(*db, c.selection);
        EXPECT_TRUE(r.run);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(Fields(r.rows, {"Account", "Area"}), c.accounts);
    }
    // No party chosen and not "All": nobody could be listed, which is said
    // naming the box, instead of an empty page.
    const rules::accounts::AccountReport r = rules::accounts::TrialSummary(*db, none);
    EXPECT_FALSE(r.run);
    EXPECT_NE(r.refusal.find("\"Party Accounts\""), std::string::npos) << r.refusal;
}

TEST_F(TrialSummaryTest, NoOptionRunsNothing) {
    Exec(
        "insert into balance2 (Account, Area, Dr, Cr, Acode, Arcode, RCode) values "
        "('Kept', 'X', 1, 0, '1', 0, '0')");
    for (const char* option : {"", "   ", "all", "Nothing"}) {
        const rules::accounts::AccountReport r = rules::accounts::TrialSummary(*db, All(option));
        EXPECT_FALSE(r.run) << option;
        EXPECT_NE(r.refusal.find("\"Options\""), std::string::npos) << option << r.refusal;
    }
    // no recalculation either
    EXPECT_EQ(Scalar("select Dr, Cr from Parties where PCode = '103'"), "500|1");
}

TEST_F(TrialSummaryTest, TheOlderFormRegroupsTheStationAreas) {
    EXPECT_EQ(Summary(All("Sale"), true), (Rows_{
                                              "Cash|Cash|250|155|007|0|0",
                                              "City Canteen|Creditors|0|30|104|0|Trade Creditors",
                                              "Noor Bakery|Debtors|80|0|103|0|Trade Debtors",
                                              "Office Rent|Expenses|40|0|105|0|Office Expenses",
                                              "Office Rent|Expenses|15|0|106|0|Office Expenses",
                                              "Sales Account|Income|30|80|499|0|0",
                                              "Bilal Traders|retail PARTIES|0|250|102|0|0",
                                              "Karim Stores|Retail Parties|105|5|101|0|0",
                                          }));
}

TEST_F(TrialSummaryTest, QuotedNamesAndAreasAndAPartyCodeThatIsNoNumber) {
    Exec(
        "update Parties set PNAME = N'Ali''s Shop', Area = N'Ali''s Parties' where PCode = "
        "'104'");
    AddTitle("Ali's Parties", "Ali's Title");
    ReportSelection s = All("Sale", "Ali's Parties");
    EXPECT_EQ(Summary(s), (Rows_{"Ali's Shop|Ali's Parties|0|30|104|0|Ali's Title"}));
    // 'A1' stands in no voucher and breaks nothing; the database's work
    // table is left as it was
    EXPECT_EQ(Scalar("select count(*) from balance2"), "0");
}

// In two steps, as the voucher window runs it: the balances rewritten on
// the program's connection, then the rows made on a worker connection (one
// that may write only its own temporary tables) through the watch; the same
// rows as in one step. A stop once the work table is filled ends the run
// with nothing read and the work table gone.
TEST_F(TrialSummaryTest, TheRowsMadeOnAWorkerAndStoppedPartWay) {
    const ReportSelection all = All("All");
    const rules::accounts::AccountReport r =
        rules::accounts::PrepareTrialSummary(*db, all, rules::accounts::SummaryForm::Current);
    EXPECT_TRUE(r.run);
    EXPECT_EQ(r.title, "Trial All Summary");
    EXPECT_EQ(r.rows.RecordCount(), 0);
    EXPECT_EQ(Scalar("select Dr, Cr from Parties where PCode = '103'"), "80|0");
    const std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    const auto fields = {"Account", "Area", "Dr", "Cr", "Acode", "Arcode", "RCode"};
    for (const auto form :
         {rules::accounts::SummaryForm::Current, rules::accounts::SummaryForm::Older}) {
        const bool older = form == rules::accounts::SummaryForm::Older;
        SCOPED_TRACE(older ? "older form" : "summary");
        CountedWatch w;
        const sql::Recordset rows = rules::accounts::TrialSummaryRows(*worker, all, form, w.watch);
        EXPECT_EQ(w.reads, 1);
        EXPECT_EQ(Fields(rows, fields), Summary(all, older));
        EXPECT_EQ(Fields(rows, {"Account", "Area", "Dr", "Cr"})[2],
                  older ? "Noor Bakery|Debtors|80|0" : "Karim Stores|Debtors|105|5");

        CountedWatch stopped;
        StopAtStatement stopping(*worker, stopped.stop, "Update Balance2 Set RCode", 1);
        EXPECT_THROW(rules::accounts::TrialSummaryRows(stopping, all, form, stopped.watch),
                     sql::ReadStopped);
        EXPECT_EQ(stopping.seen_, 1);
        EXPECT_EQ(stopped.reads, 0);
        // its private copy went with the run: the database's own table is seen again
        EXPECT_EQ(worker->Execute("select count(*) as n from balance2").Number("n"), 0);
        EXPECT_EQ(Scalar("select count(*) from balance2"), "0");
    }
}

// The balances recalculated on a connection that may write them, off the
// window's thread as the voucher window runs it, looked at between parties:
// a stop part way (as the second party's row is written) ends the run before
// its commit, every balance as it was, the party done first included, and
// the writer holds no transaction. Run to its end, the same balances and
// rows as in one step.
TEST_F(TrialSummaryTest, TheBalancesRecalculatedOnAWriterAndStoppedPartWay) {
    const ReportSelection all = All("All");
    const rules::accounts::AccountReport plan = rules::accounts::PlanTrialSummary(all);
    EXPECT_TRUE(plan.run);
    EXPECT_EQ(plan.title, "Trial All Summary");
    Exec("update Parties set Dr = 1, Cr = 2");
    const std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    CountedWatch stopped;
    StopAtStatement stopping(*writer, stopped.stop, "UPDATE Parties", 2);
    EXPECT_THROW(rules::accounts::RecalcTrialBalances(
                     stopping, all, rules::accounts::SummaryForm::Current, stopped.watch),
                 sql::ReadStopped);
    EXPECT_EQ(stopping.seen_, 2);
    EXPECT_EQ(stopped.done, 2);
    EXPECT_EQ(writer->TransactionDepth(), 0);
    EXPECT_EQ(Scalar("select count(*) from Parties where not (Dr = 1 and Cr = 2)"), "0");

    CountedWatch w;
    rules::accounts::RecalcTrialBalances(*writer, all, rules::accounts::SummaryForm::Current,
                                         w.watch);
    EXPECT_GT(w.done, 2);
    EXPECT_EQ(Scalar("select Dr, Cr from Parties where PCode = '103'"), "80|0");
    const sql::Recordset rows = rules::accounts::TrialSummaryRows(
        *writer, all, rules::accounts::SummaryForm::Current, w.watch);
    EXPECT_EQ(Fields(rows, {"Account", "Area", "Dr", "Cr", "Acode", "Arcode", "RCode"}),
              Summary(all));
}

// A connection that runs another station's summary in the middle of its own
// (when its work table has been filled), as two office computers at once.
class InterleavingConnection : public sql::ForwardingConnection {
  public:
    InterleavingConnection(sql::Connection& inner, std::function<void()> other)
        : ForwardingConnection(inner), other_(std::move(other)) {}
    sql::Recordset Execute(std::string_view text) override {
        sql::Recordset rs = ForwardingConnection::Execute(text);
        if (other_ && text.find("Update Balance2 Set RCode") != std::string_view::npos) {
            auto run = std::move(other_);
            other_ = nullptr;
            run();
        }
        return rs;
    }
    using ForwardingConnection::Execute;

  private:
    std::function<void()> other_;
};

TEST_F(TrialSummaryTest, TwoStationsAtOnceEachGetTheirOwnRows) {
    auto second = std::make_unique<sql::SqliteConnection>(db->Properties(), db->FilePath());
    second->Open();
    Rows_ theirs;
    InterleavingConnection mine(*db, [&] {
        const rules::accounts::AccountReport r =
            rules::accounts::TrialSummary(*second, All("Sale"));
        theirs = Fields(r.rows, {"Account", "Area"});
    });
    const rules::accounts::AccountReport r =
        rules::accounts::TrialSummary(mine, All("Purchase", "Expenses"));
    EXPECT_EQ(theirs, (Rows_{"Noor Bakery|In Station", "City Canteen|Out Station"}));
    EXPECT_EQ(Fields(r.rows, {"Account", "Acode"}), (Rows_{"Office Rent|105", "Office Rent|106"}));
}

// ---- The party ledger ----

class PartyLedgerTest : public AccountReportsShop {
  protected:
    void SetUp() override {
        AccountReportsShop::SetUp();
        AddVoucher(1, QDate(2011, 3, 5), "Opening stock", 101, 7, 100);
        AddVoucher(2, QDate(2011, 3, 31), "Cash received", 7, 101, 40);
        AddVoucher(3, QDate(2011, 3, 20), "Void", 101, 7, 500, "-1");
        AddVoucher(4, QDate(2011, 4, 1), "Part payment", 7, 101, 12.345);
        AddVoucher(5, QDate(2011, 4, 5), "Transfer", 101, 101, 5);
        AddVoucher(6, QDate(2011, 4, 6), "Goods", 101, 102, 70);
        AddVoucher(7, QDate(2011, 4, 3), "Ali's bill", 101, 999, 20);
        AddVoucher(8, QDate(2011, 4, 2), "Void in range", 7, 101, 300, "-1");
    }
    static ReportSelection Of(const std::string& code, bool withDate, const QDate& from = {},
                              const QDate& to = {}) {
        ReportSelection s;
        s.partyCode = code;
        s.withDate = withDate;
        s.from = from;
        s.to = to;
        return s;
    }
    static Rows_ Sorted(Rows_ r) {
        std::sort(r.begin(), r.end());
        return r;
    }
    static Rows_ Lines(const rules::accounts::PartyLedger& l) {
        return Sorted(
            Fields(l.rows, {"VDate", "Narration", "PName", "DR", "CR", "R", "PBal", "vcode"}));
    }
};

TEST_F(PartyLedgerTest, WithDatesTheOpeningBalanceAndTheRowsBetween) {
    const rules::accounts::PartyLedger l = rules::accounts::PartyLedgerRows(
        *db, Of("101", true, QDate(2011, 4, 1), QDate(2011, 4, 5)));
    EXPECT_EQ(l.openingBalance, 60);  // debited 100, credited 40 before the 1st; void left out
    EXPECT_EQ(Lines(l), (Rows_{
                            "2011-04-01|Part payment|Cash|0|12.34|0|60|4",
                            "2011-04-03|Ali's bill|0|20|0|0|60|7",
                            "2011-04-05|Transfer|Karim Stores|0|5|0|60|5",
                            "2011-04-05|Transfer|Karim Stores|5|0|0|60|5",
                        }));
    // ordered by date and number
    const Rows_ order = Fields(l.rows, {"vcode"});
    EXPECT_EQ(order, (Rows_{"4", "7", "5", "5"}));
}

TEST_F(PartyLedgerTest, ACreditOpeningBalanceAndNoDates) {
    const rules::accounts::PartyLedger cash = rules::accounts::PartyLedgerRows(
        *db, Of("007", true, QDate(2011, 4, 1), QDate(2011, 4, 30)));
    EXPECT_EQ(cash.openingBalance, -60);  // debited 40, credited 100 before the 1st
    EXPECT_EQ(Lines(cash), (Rows_{"2011-04-01|Part payment|Karim Stores|12.34|0|0|-60|4"}));

    const rules::accounts::PartyLedger all =
        rules::accounts::PartyLedgerRows(*db, Of("101", false));
    EXPECT_EQ(all.openingBalance, 0);
    EXPECT_EQ(Lines(all), (Rows_{
                              "2011-03-05|Opening stock|Cash|100|0|0|0|1",
                              "2011-03-31|Cash received|Cash|0|40|0|0|2",
                              "2011-04-01|Part payment|Cash|0|12.34|0|0|4",
                              "2011-04-03|Ali's bill|0|20|0|0|0|7",
                              "2011-04-05|Transfer|Karim Stores|0|5|0|0|5",
                              "2011-04-05|Transfer|Karim Stores|5|0|0|0|5",
                              "2011-04-06|Goods|Bilal Traders|70|0|0|0|6",
                          }));
}

TEST_F(PartyLedgerTest, APartyWithoutVouchersGetsThePreviousBalanceRow) {
    const rules::accounts::PartyLedger l = rules::accounts::PartyLedgerRows(
        *db, Of("102", true, QDate(2011, 4, 7), QDate(2011, 4, 30)));
    EXPECT_EQ(l.openingBalance, -70);
    EXPECT_EQ(Fields(l.rows, {"Narration", "PName", "DR", "CR", "R", "PBal", "vcode"}),
              (Rows_{"Previous Balance|-|0|0|0|-70|0"}));
    EXPECT_EQ(Fields(l.rows, {"VDate"}).front().substr(0, 2), "20");

    // no party chosen: no ledger of a code 0 full of zeros, but the box to fill
    const rules::accounts::PartyLedger none = rules::accounts::PartyLedgerRows(*db, Of("", false));
    EXPECT_EQ(none.refusal,
              "Choose a party in \"Party Accounts\": the ledger lists one party's vouchers.");
    EXPECT_EQ(none.rows.RecordCount(), 0);
    // the database's work table is left as it was
    EXPECT_EQ(Scalar("select count(*) from TempVoucher"), "0");
}

// A party named in Arabic with several vouchers a day, listed on a
// connection of its own (as the report window's worker lists it) with a
// stop flag and a count of the rows written. The figures by hand:
// before 1 March, debited 200.00 and credited 50.25: opening 149.75;
// between the dates, debits 30.10 + 7.12 (7.125 to the even digit) + 2.50
// = 39.72 and credits 12.50 + 40.00 = 52.50: closing 136.97.
class PartyLedgerWorkerTest : public PartyLedgerTest {
  protected:
    void SetUp() override {
        PartyLedgerTest::SetUp();
        AddCustomer(110, "مخبز النور");
        AddCustomer(111, "دار السكر");
        AddVoucher(11, QDate(2011, 2, 10), "Opening", 110, 7, 200);
        AddVoucher(12, QDate(2011, 2, 11), "Paid", 7, 110, 50.25);
        AddVoucher(15, QDate(2011, 5, 3), "Sugar", 110, 111, 7.125);
        AddVoucher(13, QDate(2011, 5, 3), "Flour", 110, 101, 30.10);
        AddVoucher(14, QDate(2011, 5, 3), "Cash", 7, 110, 12.50);
        AddVoucher(17, QDate(2011, 7, 9), "Tea", 110, 7, 2.5);
        AddVoucher(16, QDate(2011, 7, 9), "Return", 101, 110, 40);
        AddVoucher(18, QDate(2011, 11, 12), "Void", 110, 7, 99, "-1");
        AddVoucher(19, QDate(2011, 11, 13), "After", 110, 7, 5);
    }
    const ReportSelection between = Of("110", true, QDate(2011, 3, 1), QDate(2011, 11, 12));
};

TEST_F(PartyLedgerWorkerTest, TheRowsAndSumsOnAConnectionOfItsOwn) {
    const std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long long> written{0};
    rules::accounts::RunWatch watch;
    watch.stop = &stop;
    watch.rows = &written;
    int reads = 0;
    watch.read = [&](sql::Connection& c, const std::string& query) {
        ++reads;
        return c.Execute(query);
    };
    const rules::accounts::PartyLedger l =
        rules::accounts::PartyLedgerRows(*worker, between, watch);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(written.load(), 5);
    EXPECT_EQ(l.voucherRows, 5);
    EXPECT_EQ(l.openingBalance, 149.75);
    const Rows_ expected = {
        "2011-05-03|Flour|Karim Stores|30.1|0|0|149.75|13",
        "2011-05-03|Cash|Cash|0|12.5|0|149.75|14",
        "2011-05-03|Sugar|دار السكر|7.12|0|0|149.75|15",
        "2011-07-09|Return|Karim Stores|0|40|0|149.75|16",
        "2011-07-09|Tea|Cash|2.5|0|0|149.75|17",
    };
    const auto fields = {"VDate", "Narration", "PName", "DR", "CR", "R", "PBal", "vcode"};
    EXPECT_EQ(Fields(l.rows, fields), expected);  // in date and number order
    double dr = 0, cr = 0;
    sql::Recordset rows = l.rows;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        dr += rows.Field("DR").Number();
        cr += rows.Field("CR").Number();
    }
    EXPECT_NEAR(dr, 39.72, 1e-9);
    EXPECT_NEAR(cr, 52.50, 1e-9);
    EXPECT_NEAR(l.openingBalance + dr - cr, 136.97, 1e-9);
    // the credit side's selection is the last statement built
    EXPECT_EQ(l.lastStatement,
              "select * FROM Vouchers where not billno=-1 and 1=1 and  CR = 110 and   (vdate "
              "between " +
                  core::SqlDateLiteral(QDate(2011, 3, 1)) + " and " +
                  core::SqlDateLiteral(QDate(2011, 11, 12)) + ") Order By VDate");
    // the same rows as on the program's own connection; neither touched
    // the database's work table
    const rules::accounts::PartyLedger here = rules::accounts::PartyLedgerRows(*db, between);
    EXPECT_EQ(Fields(here.rows, fields), expected);
    EXPECT_EQ(Scalar("select count(*) from TempVoucher"), "0");
}

TEST_F(PartyLedgerWorkerTest, AStopEndsTheRunBetweenRowsAndLeavesNoWorkTable) {
    // stopped from another thread as the third row is written
    struct StopAtThirdRow : sql::ForwardingConnection {
        StopAtThirdRow(sql::Connection& inner, std::atomic<bool>& stop)
            : ForwardingConnection(inner), stop_(stop) {}
        sql::Recordset Execute(std::string_view text) override {
            if (text.find("insert into tempvoucher") != std::string_view::npos && ++inserts_ == 3)
                stop_ = true;
            return ForwardingConnection::Execute(text);
        }
        sql::Recordset Execute(std::string_view text,
                               const std::vector<sql::Value>& params) override {
            if (text.find("insert into tempvoucher") != std::string_view::npos && ++inserts_ == 3)
                stop_ = true;
            return ForwardingConnection::Execute(text, params);
        }
        std::atomic<bool>& stop_;
        int inserts_ = 0;
    };
    const std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long long> written{0};
    rules::accounts::RunWatch watch;
    watch.stop = &stop;
    watch.rows = &written;
    bool read = false;
    watch.read = [&](sql::Connection& c, const std::string& query) {
        read = true;
        return c.Execute(query);
    };
    StopAtThirdRow stopping(*worker, stop);
    EXPECT_THROW(rules::accounts::PartyLedgerRows(stopping, between, watch), sql::ReadStopped);
    EXPECT_EQ(written.load(), 3);
    EXPECT_FALSE(read);
    // its private copy went with the run: the database's own table is seen again
    EXPECT_EQ(worker->Execute("select count(*) as n from TempVoucher").Number("n"), 0);
    EXPECT_EQ(Scalar("select count(*) from TempVoucher"), "0");
    // a stop raised before the run reads nothing
    written = 0;
    EXPECT_THROW(rules::accounts::PartyLedgerRows(*worker, between, watch), sql::ReadStopped);
    EXPECT_EQ(written.load(), 0);
}

// Every value the ledger stores in its work table, as SQLite holds it (its
// quote(): the type and every digit), against what the statements with the
// values written into their text stored. The fixture adds a narration with a
// quote in Arabic, a voucher with no other account and one without a
// narration beside the half cent, the Arabic names and the void voucher.
TEST_F(PartyLedgerWorkerTest, TheWorkTableHoldsWhatTheWrittenOutStatementsStored) {
    AddVoucher(20, QDate(2011, 6, 4), "سكر 'أبيض' O'Neil", 110, 101, 0.375);
    AddVoucher(21, QDate(2011, 6, 4), "No other side", 7, 110, 3.5);
    AddVoucher(22, QDate(2011, 6, 4), "", 110, 111, 1.005);
    Exec("update Vouchers set CR = NULL where VCode = 21");
    Exec("update Vouchers set Narration = NULL where VCode = 22");
    Exec("update Vouchers set DR = 110 where VCode = 21");
    const std::string stored =
        "select quote(VDate) || '|' || quote(Narration) || '|' || quote(PName) || '|' || "
        "quote(DR) || '|' || quote(CR) || '|' || quote(R) || '|' || quote(PBal) || '|' || "
        "quote(vcode) as line from tempvoucher order by vcode, DR, CR";
    auto lines = [&](sql::Connection& c) {
        Rows_ out;
        for (sql::Recordset rs = c.Execute(stored); !rs.Eof(); rs.MoveNext())
            out.push_back(rs.Field(0).Text());
        return out;
    };
    // The statements as they were written, one text for each voucher.
    const std::map<long long, std::string> names = {
        {7, "Cash"}, {101, "Karim Stores"}, {111, "دار السكر"}};
    auto writtenOut = [&](sql::Connection& c) {
        core::PrivateTable work(c, "TempVoucher");
        for (auto [side, other] : {std::pair<const char*, const char*>{"DR", "CR"}, {"CR", "DR"}}) {
            sql::Recordset rs =
                c.Execute("select * FROM Vouchers where not billno=-1 and " + std::string(side) +
                          " = 110 and vdate between " + core::SqlDateLiteral(between.from) +
                          " and " + core::SqlDateLiteral(between.to));
            for (; !rs.Eof(); rs.MoveNext()) {
                const sql::Value& o = rs.Field(other);
                const auto name = names.find(o.IsNull() ? 0 : o.Int());
                c.Execute("insert into tempvoucher (PName," + std::string(side) +
                          ",R,VDate,Narration," + other + ",vcode) values (" +
                          sql::QuoteN(name == names.end() ? "0" : name->second) + "," +
                          sql::NumberLiteral(core::RoundHalfEven(rs.Field("Amount").Number(), 2)) +
                          ",0," + core::SqlDateLiteral(core::StoredDate(rs.Field("VDate"))) + "," +
                          sql::QuoteN(rs.Field("Narration").Text()) + ",0," +
                          std::to_string(rs.Field("VCode").Int()) + " )");
            }
        }
        c.Execute("update tempVoucher set PBal=" + sql::NumberLiteral(149.75));
        return lines(c);
    };
    const std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    for (sql::Connection* c : {worker.get(), static_cast<sql::Connection*>(db.get())}) {
        SCOPED_TRACE(c == db.get() ? "the program's connection" : "a worker");
        const Rows_ expected = writtenOut(*c);
        ASSERT_EQ(expected.size(), 8u);
        // the half cents, the quotes, the missing other side and narration
        // as the written-out statements stored them
        EXPECT_NE(
            std::find_if(
                expected.begin(), expected.end(),
                [](const std::string& l) {
                    return l.find("'سكر ''أبيض'' O''Neil'|'Karim Stores'|0.38|0.0|0|149.75|20") !=
                           std::string::npos;
                }),
            expected.end());
        Rows_ got;
        rules::accounts::RunWatch watch;
        watch.read = [&](sql::Connection& run, const std::string& query) {
            got = lines(run);
            return run.Execute(query);
        };
        const rules::accounts::PartyLedger l = rules::accounts::PartyLedgerRows(*c, between, watch);
        EXPECT_EQ(l.voucherRows, 8);
        EXPECT_EQ(got, expected);
    }
}

// ---- The profit and expense summary ----

class ProfitExpenseTest : public AccountReportsShop {
  protected:
    void SetUp() override {
        AccountReportsShop::SetUp();
        AddCustomer(105, "Office Rent");
        AddCustomer(106, "Office Rent");
        AddCustomer(107, "Electricity");
        for (const char* code : {"105", "106", "107"}) SetArea(code, "Expenses");
        SetArea("101", "Ali's Shops");
        SetArea("007", "Cash");
        AddVoucher(1, QDate(2011, 4, 1), "Rent", 105, 7, 40);
        AddVoucher(2, QDate(2011, 4, 15), "Rent", 106, 7, 15);
        AddVoucher(3, QDate(2011, 4, 30), "Rent", 105, 7, 10);
        AddVoucher(4, QDate(2011, 5, 1), "Bill", 107, 7, 25);
        AddVoucher(5, QDate(2011, 4, 10), "Refund", 7, 107, 5);
        AddVoucher(6, QDate(2011, 4, 10), "Void", 105, 7, 999, "-1");
        AddVoucher(7, QDate(2011, 4, 10), "Goods", 101, 7, 300);
    }
    static ReportSelection Of(const std::string& option, const std::string& area,
                              bool withDate = false) {
        ReportSelection s;
        s.option = option;
        s.area = area;
        s.withDate = withDate;
        s.from = QDate(2011, 4, 1);
        s.to = QDate(2011, 4, 30);
        return s;
    }
};

TEST_F(ProfitExpenseTest, TotalsOfTheAreaAccountsKeptApartByCode) {
    struct Case {
        const char* why;
        ReportSelection selection;
        std::string title;
        Rows_ rows;  // Account|Area|Dr|Cr|Acode
    };
    const Case cases[] = {
        {"every date",
         Of("Profit Expense", "Expenses"),
         "Profit Expense",
         {"Electricity|Expenses|25|5|107", "Office Rent|Expenses|50|0|105",
          "Office Rent|Expenses|15|0|106"}},
        {"within the dates, both ends counted",
         Of("All", "Expenses", true),
         "Trial All Summary",
         {"Electricity|Expenses|0|5|107", "Office Rent|Expenses|50|0|105",
          "Office Rent|Expenses|15|0|106"}},
        {"a quoted area", Of("Cheque", "Ali's Shops"), " ", {"Karim Stores|Ali's Shops|300|0|101"}},
        {"no area: nothing", Of("Other", ""), "Trial Other Summary", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const rules::accounts::AccountReport r =
            rules::accounts::ProfitExpenseSummary(*db, c.selection);
        EXPECT_TRUE(r.run);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(Fields(r.rows, {"Account", "Area", "Dr", "Cr", "Acode"}), c.rows);
    }
    const rules::accounts::AccountReport noOption =
        rules::accounts::ProfitExpenseSummary(*db, Of(" ", "Expenses"));
    EXPECT_FALSE(noOption.run);
    EXPECT_EQ(noOption.refusal.rfind("Choose a report in \"Options\"", 0), 0u) << noOption.refusal;
    EXPECT_EQ(rules::accounts::ProfitExpenseDates(Of("All", "Expenses", true)),
              "01/04/2011 To 30/04/2011");
    EXPECT_EQ(Scalar("select count(*) from balance2"), "0");
}

// On a worker connection through the watch, as the voucher window runs it:
// the same rows, the accounts written counted for the bar; a stop as the
// second account is written ends the run with nothing read and the work
// table gone.
TEST_F(ProfitExpenseTest, TheRowsMadeOnAWorkerAndStoppedPartWay) {
    const ReportSelection s = Of("Profit Expense", "Expenses");
    const rules::accounts::AccountReport plan = rules::accounts::PlanProfitExpenseSummary(s);
    EXPECT_TRUE(plan.run);
    EXPECT_EQ(plan.title, "Profit Expense");
    const std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    CountedWatch w;
    const sql::Recordset rows = rules::accounts::ProfitExpenseRows(*worker, s, w.watch);
    EXPECT_EQ(Fields(rows, {"Account", "Area", "Dr", "Cr", "Acode"}),
              (Rows_{"Electricity|Expenses|25|5|107", "Office Rent|Expenses|50|0|105",
                     "Office Rent|Expenses|15|0|106"}));
    EXPECT_EQ(w.reads, 1);
    EXPECT_EQ(w.done.load(), 4);  // three debit accounts, one credit

    CountedWatch stopped;
    StopAtStatement stopping(*worker, stopped.stop, "INSERT INTO balance2", 2);
    EXPECT_THROW(rules::accounts::ProfitExpenseRows(stopping, s, stopped.watch), sql::ReadStopped);
    EXPECT_EQ(stopped.done.load(), 2);
    EXPECT_EQ(stopped.reads, 0);
    EXPECT_EQ(worker->Execute("select count(*) as n from balance2").Number("n"), 0);
    EXPECT_EQ(Scalar("select count(*) from balance2"), "0");
}

TEST(ReportOptions, TheSixInTheirOrder) {
    std::string texts;
    for (const rules::accounts::ReportOption& o : rules::accounts::ReportOptions())
        texts += std::string(o.options) + "/" + o.summry + ";";
    EXPECT_EQ(texts,
              "All/Trial All Summary;Purchase/Trial Purchase Summary;Sale/Trial Sale "
              "Summary;Cheque/ ;Other/Trial Other Summary;Profit Expense/Profit Expense;");
}

}  // namespace
