// The voucher window's "Report List" page as the operator uses it: the
// selection controls and their handlers, and the three reports shown in the
// report window (one exported to PDF).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <thread>

#include "core/Settings.h"
#include "core/ShowReport.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/LockWait.h"
#include "core/sql/Quote.h"
#include "core/ui/Clock.h"
#include "customer_accounts/AccountDesigns.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/CountedLockWaits.h"
#include "fixtures/GridOperator.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShownReport.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "fixtures/WorkerThreads.h"
#include "tests/fixtures/BusyReport.h"

namespace {

using customer_accounts::frmVouchers;
using fixtures::WorkerGate;
using Strings = std::vector<std::string>;

class ReportPageTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        settings = std::make_unique<core::Settings>(
            core::Settings::Defaults((folder.Path() / "data").string()));
        session.settings = settings.get();
        session.ShopName = "Brivalto Test";
        session.reports = std::make_unique<report::Reports>();
        customer_accounts::DeclareAccountDesigns(*session.reports);
        AddCustomer(101, "Karim Stores", "Retail Parties");
        AddCustomer(102, "Bilal Traders", "Retail Parties");
        AddCustomer(103, "Noor Bakery", "In Station");
        AddCustomer(105, "Office Rent", "Expenses");
        AddCustomer(7, "Cash", "Cash");
        Exec("insert into MainTitle (area, MainAccount) values ('Debtors', 'Trade Debtors')");
        AddVoucher(1, "03/05/2011", "Opening", 101, 7, 100, "0");
        AddVoucher(2, "03/31/2011", "Cash received", 7, 101, 40, "0");
        AddVoucher(3, "04/01/2011", "Goods", 101, 102, 250, "0");
        AddVoucher(4, "04/02/2011", "Bread", 103, 7, 80, "0");
        AddVoucher(5, "04/03/2011", "Rent", 105, 7, 30, "0");
        AddVoucher(6, "04/03/2011", "Rent twice", 105, 7, 30, "-1");
        w = std::make_unique<frmVouchers>(session);
        w->Load();
    }
    void TearDown() override {
        w.reset();
        QApplication::processEvents();
    }
    void AddCustomer(long long code, const std::string& name, const std::string& area) {
        fixtures::Shop(*db).AddCustomer(code, name, area);
    }
    void AddVoucher(int number, const std::string& date, const std::string& narration, int dr,
                    int cr, double amount, const std::string& billNo) {
        Exec(
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (" +
            std::to_string(number) + ",'" + date + "', N'Journal Voucher', " +
            sql::QuoteN(narration) + "," + std::to_string(dr) + "," + std::to_string(cr) + "," +
            sql::NumberLiteral(amount) + "," + billNo + ",N'JV',N'Main Store','" + date + "',0," +
            std::to_string(number) + ")");
    }
    Strings Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : Strings{};
    }
    bool AnyLine(const std::string& part) {
        const Strings lines = Shown();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    void ChooseOption(const char* option) {
        ASSERT_TRUE(w->dbOption.ChooseRowWhere("Options", option));
    }

    fixtures::TempFolder folder;
    std::unique_ptr<core::Settings> settings;
    std::unique_ptr<frmVouchers> w;
};

TEST_F(ReportPageTest, ThePageAsTheWindowOpens) {
    ASSERT_EQ(w->dbOption.Rows(), 6);
    Strings options;
    for (int r = 0; r < w->dbOption.Rows(); ++r)
        options.push_back(w->dbOption.CellText(r, "Options"));
    EXPECT_EQ(options, (Strings{"All", "Purchase", "Sale", "Cheque", "Other", "Profit Expense"}));
    EXPECT_EQ(w->FDate.Value(), ui::Today());
    EXPECT_EQ(w->TDate.Value(), ui::Today());
    EXPECT_EQ(reftest::Column(w->dbArea, "Area"),
              (Strings{"", "Cash", "Expenses", "In Station", "Retail Parties"}));
    EXPECT_EQ(w->dbParty.Rows(), 6);
    EXPECT_TRUE(w->Command2.isHidden());
    EXPECT_NE(w->lblSummaryNote.Caption().find("With Date does not apply"), std::string::npos);
}

TEST_F(ReportPageTest, TheAreaAndPartyBoxesKeepEachOtherRight) {
    // an area narrows the party list
    ASSERT_TRUE(w->dbArea.ChooseRowWhere("Area", "Retail Parties"));
    EXPECT_EQ(reftest::Column(w->dbParty, "PCode"), (Strings{"", "101", "102"}));
    // a party writes its area and stays chosen
    ASSERT_TRUE(w->dbParty.ChooseRowWhere("PCode", "102"));
    EXPECT_EQ(w->dbArea.Text(), "Retail Parties");
    EXPECT_EQ(w->dbParty.Value("PCode"), "102");
    // typing another area lets the party go
    w->dbArea.SetText("Cash");
    EXPECT_EQ(w->dbParty.Text(), "");
    EXPECT_EQ(w->dbParty.Value("PCode"), "");
    // All areas: the area box empties and every party is listed
    w->AllArea.click();
    EXPECT_EQ(w->dbArea.Text(), "");
    EXPECT_EQ(w->dbParty.Rows(), 6);
    w->AllArea.click();
    EXPECT_EQ(w->dbParty.Rows(), 1);  // the empty area has no party
}

TEST_F(ReportPageTest, TheTrialSummaryInTheReportWindow) {
    ChooseOption("All");
    w->AllAccount.click();
    w->cmdSummary.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(AnyLine("Trial All Summary"));
    EXPECT_TRUE(AnyLine("Trade Debtors"));
    EXPECT_TRUE(AnyLine("Karim Stores"));  // debited 350, credited 40
    EXPECT_TRUE(AnyLine("310.00") || AnyLine("350.00"));
    EXPECT_FALSE(AnyLine("Retail Parties"));  // regrouped
    // the balances were recalculated for it
    EXPECT_EQ(Rows("select Dr, Cr from Parties where PCode = '101'"), (Strings{"350|40"}));
    // the hidden older form keeps the party areas
    w->Command2_Click();
    EXPECT_TRUE(AnyLine("Retail Parties"));
    // no option: nothing is recalculated (the operator is told which box)
    w->dbOption.SetText("");
    w->dbOption.ClearValues();
    Exec("update Parties set Dr = 1 where PCode = '101'");
    w->cmdSummary.Press();
    EXPECT_EQ(Rows("select Dr from Parties where PCode = '101'"), (Strings{"1"}));
}

// A box left empty that leaves the summary nothing to list is named, on
// both forms of the summary, rather than an empty page shown.
TEST_F(ReportPageTest, TheTrialSummarySaysWhichBoxIsEmpty) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older form" : "summary");
        const auto press = [&] { older ? w->Command2_Click() : w->cmdSummary.Press(); };
        w->dbOption.SetText("");
        w->dbOption.ClearValues();
        const size_t before = prompt.shown.size();
        press();
        ASSERT_EQ(prompt.shown.size(), before + 1);
        EXPECT_NE(prompt.Last().text.find("\"Options\""), std::string::npos) << prompt.Last().text;
        // An option, the area's "All" ticked, but no party and no "All" of
        // the party accounts.
        ChooseOption("All");
        if (!w->AllArea.isChecked()) w->AllArea.click();
        if (w->AllAccount.isChecked()) w->AllAccount.click();
        w->dbParty.SetText("");
        w->dbParty.ClearValues();
        press();
        ASSERT_EQ(prompt.shown.size(), before + 2);
        EXPECT_NE(prompt.Last().text.find("\"Party Accounts\""), std::string::npos)
            << prompt.Last().text;
        EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    }
}

TEST_F(ReportPageTest, TheLedgerWithDatesExportedToPdf) {
    // years of vouchers before the From date: the balance is printed as the
    // amounts beside it are, in money
    AddVoucher(21, "02/11/2011", "Old goods", 101, 7, 422664.57, "0");
    AddVoucher(22, "03/12/2011", "Old goods", 101, 7, 0.1, "0");
    ASSERT_TRUE(w->dbParty.ChooseRowWhere("PCode", "101"));
    w->WithDate.click();
    w->FDate.SetValue(QDate(2011, 4, 1));
    w->TDate.SetValue(QDate(2011, 4, 30));
    w->PrintR.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(AnyLine("Party Ledger"));
    EXPECT_TRUE(AnyLine("Karim Stores"));
    EXPECT_TRUE(AnyLine("Previous Balance: 422,724.67")) << ::testing::PrintToString(Shown());
    EXPECT_TRUE(AnyLine("01/04/2011"));
    EXPECT_TRUE(AnyLine("Goods"));
    EXPECT_FALSE(AnyLine("Cash received"));  // before the From date
    const std::string pdf = (folder.Path() / "ledger.pdf").string();
    ASSERT_TRUE(session.reports->OpenViewer()->CRV->ExportPdf(QString::fromStdString(pdf)));
    QFile f(QString::fromStdString(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_GT(f.size(), 1000);
    // without dates the date line stays hidden and every live voucher is listed
    w->WithDate.click();
    w->PrintR.Press();
    EXPECT_TRUE(AnyLine("Cash received"));
    EXPECT_FALSE(AnyLine("From :"));
}

// The program's connection replaced by one whose workers wait at the gate,
// its statements and theirs kept in the log, the window opened again on it.
struct Gated {
    std::shared_ptr<WorkerGate> gate = std::make_shared<WorkerGate>();
    std::shared_ptr<fixtures::StatementLog> log;
};
Gated GateTheWorkers(core::Session& session, std::unique_ptr<frmVouchers>& w) {
    Gated g;
    w.reset();
    session.MainConnection =
        std::make_unique<fixtures::GatedMain>(std::move(session.MainConnection), g.gate);
    g.log = fixtures::LogStatements(session.MainConnection);
    w = std::make_unique<frmVouchers>(session);
    w->Load();
    return g;
}

// A party's ledger as a long one is listed: its work table filled and read
// off the window's thread, with the report window's bar and Cancel. Cancel
// stops it and shows nothing; run again, the sheet carries the figures
// summed by hand: opening 200.00 - 50.25 = 149.75; debits 30.10 + 7.12
// (7.125 to the even digit) + 2.50 = 39.72; credits 12.50 + 40.00 = 52.50.
TEST_F(ReportPageTest, ALongLedgerIsListedOffTheWindowsThreadWithItsBarAndCancel) {
    report::RowsRead::ShortRead background(0, 0);
    AddCustomer(110, "مخبز النور", "Retail Parties");
    AddVoucher(11, "02/10/2011", "Opening", 110, 7, 200, "0");
    AddVoucher(12, "02/11/2011", "Paid", 7, 110, 50.25, "0");
    AddVoucher(15, "05/03/2011", "Sugar", 110, 102, 7.125, "0");
    AddVoucher(13, "05/03/2011", "Flour", 110, 101, 30.10, "0");
    AddVoucher(14, "05/03/2011", "Cash", 7, 110, 12.50, "0");
    AddVoucher(17, "07/09/2011", "Tea", 110, 7, 2.5, "0");
    AddVoucher(16, "07/09/2011", "Return", 101, 110, 40, "0");
    AddVoucher(18, "11/12/2011", "Void", 110, 7, 99, "-1");
    AddVoucher(19, "11/13/2011", "After", 110, 7, 5, "0");
    const std::shared_ptr<WorkerGate> gate = GateTheWorkers(session, w).gate;
    ASSERT_TRUE(w->dbParty.ChooseRowWhere("PCode", "110"));
    w->WithDate.click();
    w->FDate.SetValue(QDate(2011, 3, 1));
    w->TDate.SetValue(QDate(2011, 11, 12));
    session.SqlText = "what the last report left";

    w->PrintR.Press();
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->CRV->Busy());
    QToolButton* cancel = fixtures::BusyReportCancel(*v);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(fixtures::BusyReportSays(*v).rfind("Reading rows", 0), 0u)
        << fixtures::BusyReportSays(*v);
    EXPECT_TRUE(v->CRV->Busy());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // stopped: the report window goes, with nothing shown
    EXPECT_TRUE(!v || !v->CRV->Busy());
    EXPECT_TRUE(!v || fixtures::ShownLinesOf(*v->CRV).empty());
    EXPECT_TRUE(fixtures::WaitUntil([&] { return !v; }));
    EXPECT_EQ(session.SqlText, "what the last report left");
    EXPECT_EQ(prompt.Count(), 0);

    w->PrintR.Press();
    v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->CRV->Busy());
    EXPECT_TRUE(fixtures::ShownLinesOf(*v->CRV).empty());
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    EXPECT_EQ(prompt.Count(), 0);
    const Strings lines = Shown();
    auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("مخبز النور"));
    EXPECT_TRUE(has("Previous Balance: 149.75"));
    for (const char* row : {"03/05/2011 | 13 | Flour | Karim Stores | 30.10 | 0.00",
                            "03/05/2011 | 14 | Cash | Cash | 0.00 | 12.50",
                            "03/05/2011 | 15 | Sugar | Bilal Traders | 7.12 | 0.00",
                            "09/07/2011 | 16 | Return | Karim Stores | 0.00 | 40.00",
                            "09/07/2011 | 17 | Tea | Cash | 2.50 | 0.00", "39.72 | 52.50"})
        EXPECT_TRUE(has(row)) << row;
    EXPECT_FALSE(has("Void"));
    EXPECT_FALSE(has("After"));
    EXPECT_FALSE(has("Opening"));
    // what the handler leaves: the credit side's selection, and the rows
    EXPECT_EQ(session.SqlText.rfind("select * FROM Vouchers where not billno=-1 and 1=1 and  CR = "
                                    "110",
                                    0),
              0u)
        << session.SqlText;
    EXPECT_EQ(session.SharedRs.RecordCount(), 5);
}

// The page's three summaries on a shop with a party named in Arabic and
// several vouchers a day, each sheet made off the window's thread: the work
// table is filled and read by a worker on a thread of its own, with the
// report window's bar; the balances the trial summaries rewrite are
// rewritten before, off the window's thread too. The figures by hand (live
// vouchers; the void 30.00 counts nowhere):
//   Karim Stores   debits 100 + 250 = 350.00, credits 40.00
//   Bilal Traders  credits 250 + 12.50 = 262.50
//   Noor Bakery    debits 80.00 (In Station)
//   Office Rent    debits 30.00 (Expenses)
//   Cash           debits 40 + 20 = 60.00, credits 100 + 80 + 30 + 45.25 + 3.10 = 258.35
//   مخبز النور      debits 45.25 + 12.50 + 3.10 = 60.85, credits 20.00
// so the party areas' debtors 350 + 60.85 = 410.85 against 40 + 20 = 60.00,
// and every side 580.85. The profit and expense summary of "Retail Parties"
// from 1 April to 3 May: Karim Stores 250.00 debit, مخبز النور 57.75 debit
// and 20.00 credit, Bilal Traders 262.50 credit: 307.75 against 282.50.
TEST_F(ReportPageTest, TheSummariesAreMadeOffTheWindowsThreadWithTheSameSums) {
    report::RowsRead::ShortRead background(0, 0);
    AddCustomer(110, "مخبز النور", "Retail Parties");
    AddVoucher(11, "05/03/2011", "خبز", 110, 7, 45.25, "0");
    AddVoucher(12, "05/03/2011", "Flour", 110, 102, 12.50, "0");
    AddVoucher(13, "05/03/2011", "Cash paid", 7, 110, 20, "0");
    AddVoucher(14, "07/09/2011", "Tea", 110, 7, 3.10, "0");
    const auto [gate, log] = GateTheWorkers(session, w);
    gate->Open();
    const std::thread::id windowThread = std::this_thread::get_id();
    struct Case {
        const char* why;
        std::function<void()> press;
        Strings rows;   // SharedRs: Account|Area|Dr|Cr
        Strings lines;  // on the sheet
        Strings absent;
        bool rewritesBalances;
    };
    const Case cases[] = {
        {"trial summary, All",
         [&] {
             ChooseOption("All");
             if (!w->AllAccount.isChecked()) w->AllAccount.click();
             w->cmdSummary.Press();
         },
         {"Cash|Cash|60|258.35", "Bilal Traders|Creditors|0|262.5", "Karim Stores|Debtors|350|40",
          "مخبز النور|Debtors|60.85|20", "Office Rent|Expenses|30|0",
          "Noor Bakery|In Station|80|0"},
         {"Trial All Summary", "Trade Debtors", "101 | Karim Stores | 350.00 | 40.00",
          "110 | مخبز النور | 60.85 | 20.00", "410.85 | 60.00", "580.85 | 580.85"},
         {"Retail Parties"},
         true},
        {"the older form, All",
         [&] {
             ChooseOption("All");
             if (!w->AllAccount.isChecked()) w->AllAccount.click();
             w->Command2_Click();
         },
         {"Cash|Cash|60|258.35", "Noor Bakery|Debtors|80|0", "Office Rent|Expenses|30|0",
          "Bilal Traders|Retail Parties|0|262.5", "Karim Stores|Retail Parties|350|40",
          "مخبز النور|Retail Parties|60.85|20"},
         {"Trial All Summary", "Trade Debtors", "103 | Noor Bakery | 80.00 | 0.00",
          "410.85 | 322.50", "580.85 | 580.85"},
         {"In Station"},
         true},
        {"profit and expense, Retail Parties, 1 April to 3 May",
         [&] {
             ChooseOption("Profit Expense");
             ASSERT_TRUE(w->dbArea.ChooseRowWhere("Area", "Retail Parties"));
             if (!w->WithDate.isChecked()) w->WithDate.click();
             w->FDate.SetValue(QDate(2011, 4, 1));
             w->TDate.SetValue(QDate(2011, 5, 3));
             w->Profit.Press();
         },
         {"Bilal Traders|Retail Parties|0|262.5", "Karim Stores|Retail Parties|250|0",
          "مخبز النور|Retail Parties|57.75|20"},
         {"Profit Expense", "01/04/2011 To 03/05/2011", "Karim Stores | 250.00 | 0.00",
          "مخبز النور | 57.75 | 20.00", "307.75 | 282.50"},
         {"Tea", "100.00", "Cash"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (QPointer<report::frmPrint> open = session.reports->OpenViewer()) {
            open->close();
            ASSERT_TRUE(fixtures::WaitUntil([&] { return open.isNull(); }));
        }
        Exec("update Parties set Dr = 1, Cr = 2");
        session.SqlText = "what the last report left";
        session.SharedRs = sql::Recordset();
        log->Forget();
        c.press();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        // the work table was filled and read by the worker, off the
        // window's thread, never on the program's connection
        const std::vector<fixtures::StatementLog::Ran> work = log->Naming("balance2");
        ASSERT_FALSE(work.empty());
        for (const fixtures::StatementLog::Ran& r : work) {
            EXPECT_TRUE(r.onWorker) << r.text;
            EXPECT_NE(r.thread, windowThread) << r.text;
        }
        // the balances are recalculated off the window's thread as well, on
        // a connection of the run's own (the vouchers summed and the party
        // and customer rows written), never on the program's connection
        const std::vector<fixtures::StatementLog::Ran> rewrites = log->Naming("update Parties");
        EXPECT_EQ(!rewrites.empty(), c.rewritesBalances);
        for (const char* part : {"update Parties", "update Customer", "sum(amount)"}) {
            const std::vector<fixtures::StatementLog::Ran> ran = log->Naming(part);
            // a case that rewrites balances runs each of them: an empty list
            // here would check nothing
            if (c.rewritesBalances) {
                EXPECT_FALSE(ran.empty()) << part;
            }
            for (const fixtures::StatementLog::Ran& r : ran) {
                EXPECT_TRUE(r.onWorker) << r.text;
                EXPECT_NE(r.thread, windowThread) << r.text;
            }
        }
        if (c.rewritesBalances) {
            EXPECT_EQ(Rows("select Dr, Cr from Parties where PCode = '110'"),
                      (Strings{"60.85|20"}));
            EXPECT_EQ(Rows("select Dr, Cr, PaymentBal from Customer where SupplierID = 110"),
                      (Strings{"60.85|20|40.85"}));
        }
        // the sheet and what the handler leaves
        const Strings lines = Shown();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(AnyLine(line)) << line << "\n" << ::testing::PrintToString(lines);
        for (const std::string& line : c.absent) EXPECT_FALSE(AnyLine(line)) << line;
        Strings rows;
        sql::Recordset shared = session.SharedRs;
        for (shared.MoveFirst(); !shared.Eof(); shared.MoveNext())
            rows.push_back(shared.Field("Account").Text() + "|" + shared.Field("Area").Text() +
                           "|" + shared.Field("Dr").Text() + "|" + shared.Field("Cr").Text());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(session.SqlText, "what the last report left");
        // the database's own work table is left as it was
        EXPECT_EQ(Rows("select count(*) from balance2"), (Strings{"0"}));
    }
}

// A summary whose rows come out empty once they are made off the window's
// thread is told, with the window's caption, instead of a sheet of
// headings; the report window goes. The party "ميزان" was debited and
// credited 50.00 on two days: it has no balance to list.
TEST_F(ReportPageTest, AnEmptySummaryIsToldOnceItsRowsAreIn) {
    report::RowsRead::ShortRead background(0, 0);
    AddCustomer(120, "ميزان", "Retail Parties");
    AddVoucher(21, "05/03/2011", "In", 120, 7, 50, "0");
    AddVoucher(22, "06/04/2011", "Out", 7, 120, 50, "0");
    w.reset();
    w = std::make_unique<frmVouchers>(session);
    w->Load();
    struct Case {
        const char* why;
        std::function<void()> press;
        std::string told;
    };
    const Case cases[] = {
        {"trial summary of a party without a balance",
         [&] {
             ChooseOption("All");
             if (w->AllAccount.isChecked()) w->AllAccount.click();
             ASSERT_TRUE(w->dbParty.ChooseRowWhere("PCode", "120"));
             w->cmdSummary.Press();
         },
         "No account of \"Trial All Summary\" for the chosen party has a balance (its debit "
         "equals its credit, or it stands in no voucher): the summary has nothing to list."},
        {"profit and expense of an area without a voucher",
         [&] {
             ChooseOption("Profit Expense");
             w->dbArea.SetText("Bank");
             w->Profit.Press();
         },
         "No account of the area \"Bank\" stands in a voucher: the profit and expense summary "
         "has nothing to list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prompt.Clear();
        c.press();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0 && v.isNull(); }));
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text, c.told);
        EXPECT_EQ(prompt.Last().title, w->Caption());
        EXPECT_EQ(session.SharedRs.RecordCount(), 0);
    }
}

// Cancel while a trial summary is made, at two moments. While the balances
// are recalculated (the first party's rows written, in the transaction
// that is not yet committed): they stay as they were, also for the party
// already done, and nothing of the rows is made. While its rows are made:
// the balances were recalculated and committed before, and stay so. Either
// way the report window goes with nothing shown and nothing told, SqlText
// and SharedRs stay as they were, no work table is left, and nothing of the
// run holds the database (the program's connection writes at once).
TEST_F(ReportPageTest, CancelStopsATrialSummaryWhileItIsMade) {
    report::RowsRead::ShortRead background(0, 0);
    const auto [gate, log] = GateTheWorkers(session, w);
    const std::thread::id windowThread = std::this_thread::get_id();
    ChooseOption("All");
    w->AllAccount.click();
    struct Case {
        const char* why;
        const char* holdAt;
        int nth;
        Strings parties;    // PCode|Dr|Cr once cancelled
        Strings customers;  // SupplierID|Dr|Cr|PaymentBal
        bool rowsStarted;
        const char* told;  // what the Cancel says, "" for nothing
    };
    // Cash (7) is the first party recalculated: by hand, debits 40.00 and
    // credits 100 + 80 + 30 = 210.00 (the void 30.00 counts nowhere).
    const Case cases[] = {
        {"while the balances are recalculated",
         "update Parties",
         2,
         {"101|1|2", "103|1|2", "7|1|2"},
         {"7|1|2|-1", "101|1|2|-1"},
         false,
         ""},
        {"while the rows are made",
         "balance2",
         1,
         {"101|350|40", "103|80|0", "7|40|210"},
         {"7|40|210|-170", "101|350|40|310"},
         true,
         "The parties' balances were recalculated and saved before the summary was cancelled; "
         "the summary was not shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prompt.Clear();
        Exec("update Parties set Dr = 1, Cr = 2");
        Exec("update Customer set Dr = 1, Cr = 2, PaymentBal = -1");
        gate->HoldAt(c.holdAt, c.nth);
        log->Forget();
        session.SqlText = "what the last report left";
        session.SharedRs = session.MainConnection->Execute("select PCode from Parties");
        const int before = session.SharedRs.RecordCount();
        w->cmdSummary.Press();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Seen() >= c.nth; }));
        v->resize(1200, 800);
        v->show();
        QToolButton* cancel = nullptr;
        ASSERT_TRUE(fixtures::WaitUntil([&] {
            for (QToolButton* b : v->CRV->findChildren<QToolButton*>())
                if (b->text() == "&Cancel" && b->isVisibleTo(v->CRV)) cancel = b;
            return cancel != nullptr;
        }));
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v.isNull(); }));
        QApplication::processEvents();
        if (*c.told) {
            ASSERT_EQ(prompt.Count(), 1);
            EXPECT_EQ(prompt.Last().text, c.told);
        } else {
            EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        }
        EXPECT_EQ(session.SqlText, "what the last report left");
        EXPECT_EQ(session.SharedRs.RecordCount(), before);
        // the run wrote the balances off the window's thread only
        const std::vector<fixtures::StatementLog::Ran> rewrites = log->Naming("update Parties");
        ASSERT_FALSE(rewrites.empty());
        for (const fixtures::StatementLog::Ran& r : rewrites) {
            EXPECT_TRUE(r.onWorker) << r.text;
            EXPECT_NE(r.thread, windowThread) << r.text;
        }
        EXPECT_EQ(!log->Naming("balance2").empty(), c.rowsStarted);
        for (const fixtures::StatementLog::Ran& r : log->Naming("balance2"))
            EXPECT_TRUE(r.onWorker) << r.text;
        EXPECT_EQ(Rows("select PCode, Dr, Cr from Parties where PCode in ('101', '103', '7') "
                       "order by PCode"),
                  c.parties);
        EXPECT_EQ(Rows("select SupplierID, Dr, Cr, PaymentBal from Customer where SupplierID in "
                       "(7, 101) order by SupplierID"),
                  c.customers);
        EXPECT_EQ(Rows("select count(*) from balance2"), (Strings{"0"}));
        // nothing of the run is left holding the write lock
        Exec("update Parties set Dr = 0 where PCode = '105'");
        EXPECT_EQ(Rows("select Dr from Parties where PCode = '105'"), (Strings{"0"}));
    }
}

// A voucher saved in a second voucher window while the trial summary's
// balances are worked out (the writer held at a gate as it sums the
// vouchers' credit side): the save lands at once, the window's thread never
// waiting for the write lock, and the balances the summary writes after
// count the new voucher (nothing the save wrote is lost). By hand: Karim
// Stores debits 100 + 250 = 350.00, credits 40 + 25 = 65.00; Noor Bakery
// debits 80 + 25 = 105.00; Cash debits 40.00, credits 100 + 80 + 30 = 210.00.
TEST_F(ReportPageTest, AVoucherSavedWhileTheSummarysBalancesAreWorkedOutIsStoredAndCounted) {
    report::RowsRead::ShortRead background(0, 0);
    const auto [gate, log] = GateTheWorkers(session, w);
    const fixtures::CountedLockWaits lockWaits;
    Exec("update Parties set Dr = 1, Cr = 2");
    ChooseOption("All");
    w->AllAccount.click();
    gate->HoldAt("sum(amount)", 2);
    w->cmdSummary.Press();
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate->Seen() >= 2; }));

    auto second = std::make_unique<frmVouchers>(session);
    second->Load();
    second->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*second));
    ui::DataGrid& g = second->Grd;
    fixtures::ClickCell(g, 0, "DD");
    for (const char* cell : {"5", "6", "2011", "Loan", "103", "101", "25"}) {
        fixtures::TypeKeys(g, cell);
        fixtures::PressKey(g, Qt::Key_Return);
    }
    prompt.Clear();
    QTest::mouseClick(&second->btnOK, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(lockWaits.Count(), 0);
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select DR, CR, Amount from Vouchers where Narration = 'Loan'"),
              (Strings{"103|101|25"}));
    EXPECT_TRUE(v && v->CRV->Busy());

    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
    EXPECT_EQ(Rows("select PCode, Dr, Cr from Parties where PCode in ('101', '103', '7') "
                   "order by PCode"),
              (Strings{"101|350|65", "103|105|0", "7|40|210"}));
    EXPECT_EQ(Rows("select SupplierID, Dr, Cr, PaymentBal from Customer where SupplierID in "
                   "(101, 103) order by SupplierID"),
              (Strings{"101|350|65|285", "103|105|0|105"}));
    second.reset();
}

TEST_F(ReportPageTest, TheProfitAndExpenseSummary) {
    ChooseOption("Profit Expense");
    ASSERT_TRUE(w->dbArea.ChooseRowWhere("Area", "Expenses"));
    w->Profit.Press();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(AnyLine("Profit Expense"));
    EXPECT_TRUE(AnyLine("Office Rent"));
    EXPECT_TRUE(AnyLine("30.00"));
    EXPECT_FALSE(AnyLine("60.00"));  // the void copy counts nowhere
    EXPECT_FALSE(AnyLine("Karim Stores"));
}

}  // namespace
