// The order window's party-bill comparison: one supplier's goods-received
// notes against the accounts program's credit entries in MixInvoice.
#include <gtest/gtest.h>

#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <memory>
#include <thread>

#include "core/Connections.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/DbError.h"
#include "fixtures/ReconcileTestShop.h"
#include "fixtures/Shop.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "goods_received/ReconcileReports.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "rules/MixInvoice.h"
#include "rules/PartyBills.h"
#include "tests/fixtures/BusyReport.h"

namespace {

using recontest::RowTexts;
using recontest::Sorted;
using rules::stock::PartyBillsOutcome;

const std::vector<std::string> kCols = {"BookNo", "SupplierName", "Total", "ACIT"};

// Acme Traders' notes and entries of July 2011:
//   512 balanced (1000 against 1000)
//   600 unbalanced: the note 2500.4 (stored 2500) against a credit of 2399.6
//       (stored -2400)
//   700 a note without entry
//   77  an entry with a blank Grn, filed under its cheque number
//   0   an entry whose Grn "0" is not blank: it stays under 0
// and rows no run of Acme may take: an opening-stock note, a payment, a
// credit of 0, the notes and entries of Zenith Foods and of O'Brien Foods.
class PartyBills : public recontest::ReconcileShop {
  protected:
    void SetUp() override {
        ReconcileShop::SetUp();
        session.MainConnectionString = session.MainConnection->ConnectionString();
        fixtures::Shop(*session.MainConnection)
            .AddSupplier(1, "Acme Traders")
            .AddSupplier(2, "Zenith Foods")
            .AddSupplier(3, "O'Brien Foods")
            .AddSupplier(5, "Idle Mills");
        const std::string d4 = "2011-07-04 00:00:00", d5 = "2011-07-05 00:00:00",
                          d6 = "2011-07-06 00:00:00";
        Note(1000001, 1, d4, 1, 512, 1000);
        Note(1000002, 1, d5, 1, 600, 2500.4);
        Note(1000003, 1, d6, 1, 700, 800);
        Note(1000001, 4, d6, 1, 902, 4000);  // opening stock: out
        Note(2000001, 1, d5, 2, 512, 300);   // Zenith's own book 512
        Note(3000001, 1, d6, 3, 88, 200);
        Voucher(d4, 1, "Acme Traders", "512", "", 1000);
        Voucher(d5, 1, "Acme Traders", "600", "", 2399.6);
        Voucher(d6, 1, "Acme Traders", "  ", "77", 450);
        Voucher(d6, 1, "Acme Traders", "0", "78", 120);
        Voucher(d6, 2, "Acme Traders", "", "CHQ", 5000);  // a payment: out
        Voucher(d6, 1, "Acme Traders", "905", "", 0);     // no credit: out
        Voucher(d5, 1, "Zenith Foods", "512", "", 280);
        Voucher(d6, 1, "O'Brien Foods", "88", "", 200);
    }

    long long MixCount() {
        return static_cast<long long>(
            session.MainConnection->Execute("select count(*) from MixInvoice").Field(0).Number());
    }

    // as the order window runs it: the accounts database opened for this run
    PartyBillsOutcome Run(const std::string& supplier) {
        PartyBillsOutcome out;
        out.state = PartyBillsOutcome::State::NoAccounts;
        core::RunWithAccounts(session, [&](sql::Connection& main, sql::Connection& acc) {
            out = rules::stock::ReconcilePartyBillsOn(main, acc, supplier);
        });
        return out;
    }

    const std::vector<std::string> acme = {"0|Acme Traders|-120|AC",   "77|Acme Traders|-450|AC",
                                           "512|Acme Traders|1000|IT", "512|Acme Traders|-1000|AC",
                                           "600|Acme Traders|2500|IT", "600|Acme Traders|-2400|AC",
                                           "700|Acme Traders|800|IT"};
};

TEST_F(PartyBills, OneSuppliersNotesAndEntriesUnderTheirBookNumbers) {
    sql::Connection* mainBefore = session.MainConnection.get();
    PartyBillsOutcome r = Run("  Acme Traders ");
    ASSERT_EQ(r.state, PartyBillsOutcome::State::Done);
    EXPECT_EQ(Sorted(RowTexts(r.rows, kCols)), Sorted(acme));
    EXPECT_EQ(r.notes, 3);
    EXPECT_EQ(r.entries, 4);
    // listed by book number
    std::vector<double> books;
    for (const auto& row : r.rows.Rows()) books.push_back(row[2].Number());
    EXPECT_TRUE(std::is_sorted(books.begin(), books.end()));
    // per book number: 512 agrees, 600 does not
    EXPECT_EQ(RowTexts(session.MainConnection->Execute(
                           "select BookNo, sum(Total) as Total from MixInvoice group by BookNo "
                           "order by BookNo"),
                       {"BookNo", "Total"}),
              (std::vector<std::string>{"0|-120", "77|-450", "512|0", "600|100", "700|800"}));
    // the table holds what was listed; the back-office connection is the
    // same open object; the accounts database is closed again
    EXPECT_EQ(MixCount(), 7);
    EXPECT_EQ(session.MainConnection.get(), mainBefore);
    EXPECT_TRUE(session.MainConnection->IsOpen());
    EXPECT_FALSE(session.AccountsConnection->IsOpen());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PartyBills, NamesWithAQuoteAndSuppliersWithoutRows) {
    PartyBillsOutcome r = Run("O'Brien Foods");
    ASSERT_EQ(r.state, PartyBillsOutcome::State::Done);
    EXPECT_EQ(Sorted(RowTexts(r.rows, kCols)),
              Sorted({"88|O'Brien Foods|200|IT", "88|O'Brien Foods|-200|AC"}));

    r = Run("Idle Mills");
    ASSERT_EQ(r.state, PartyBillsOutcome::State::Done);
    EXPECT_EQ(r.rows.RecordCount(), 0);
    EXPECT_EQ(MixCount(), 0);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PartyBills, ABlankSupplierRunsNothing) {
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    for (const char* blank : {"", "   "}) {
        PartyBillsOutcome r =
            rules::stock::ReconcilePartyBillsOn(*session.MainConnection, *accounts, blank);
        EXPECT_EQ(r.state, PartyBillsOutcome::State::NoSupplier);
    }
    EXPECT_EQ(MixCount(), 1);
    // the order window opens no accounts database for it:
    // TheOrderWindowsButtonShowsTheComparison
    EXPECT_TRUE(prompt.shown.empty());
}

// An accounts database that does not open, and a statement that fails,
// leave MixInvoice as the last whole run left it.
TEST_F(PartyBills, AFailedRunLeavesTheWorkTableAsItWas) {
    ASSERT_EQ(Run("Acme Traders").rows.RecordCount(), 7);
    sql::Connection* mainBefore = session.MainConnection.get();

    const std::string catalog = settings.AccountsCatalog();
    settings.Set("Database/AccountsCatalog", "NoSuchAccounts");
    PartyBillsOutcome r = Run("Zenith Foods");
    EXPECT_EQ(r.state, PartyBillsOutcome::State::NoAccounts);
    EXPECT_EQ(prompt.shown.size(), 1u);  // the opener's own message
    EXPECT_EQ(Sorted(RowTexts(session.MainConnection->Execute("select * from MixInvoice"), kCols)),
              Sorted(acme));
    EXPECT_EQ(session.MainConnection.get(), mainBefore);
    settings.Set("Database/AccountsCatalog", catalog);

    auto* db = dynamic_cast<sql::SqliteConnection*>(session.MainConnection.get());
    fixtures::Raw(*db,
                  "CREATE TRIGGER refuse_mix BEFORE INSERT ON MixInvoice WHEN new.ACIT = 'AC' "
                  "BEGIN SELECT RAISE(ABORT, 'insert refused'); END");
    EXPECT_THROW(
        rules::stock::ReconcilePartyBillsOn(*session.MainConnection, *accounts, "Zenith Foods"),
        sql::DbError);
    EXPECT_EQ(Sorted(RowTexts(session.MainConnection->Execute("select * from MixInvoice"), kCols)),
              Sorted(acme));
}

TEST(PartyBillNumber, AnEntryWithABlankGrnIsFiledUnderItsCheque) {
    struct Case {
        sql::Value grn, billno;
        long long book;
    };
    const Case cases[] = {{"512", "", 512},         {"", "77", 77}, {"  ", "77", 77},
                          {sql::Value(), "77", 77}, {"0", "77", 0}, {"x12", "77", 0},
                          {" 41 ", "77", 41},       {"", "abc", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.grn.IsNull() ? std::string("null") : c.grn.Text()) + "/" + c.billno.Text());
        EXPECT_EQ(rules::documents::AccountsBookNumber(
                      c.grn, c.billno, rules::documents::BookNumberRule::ChequeWhenGrnBlank),
                  c.book);
    }
}

// Two stations compare two suppliers at the same time on one shop database:
// each reads exactly its own supplier's rows.
TEST_F(PartyBills, TwoStationsAtOnceEachGetTheirOwnSupplier) {
    const std::vector<std::string> zenith =
        Sorted({"512|Zenith Foods|300|IT", "512|Zenith Foods|-280|AC"});
    session.MainConnection->Close();
    auto station = [&](const std::string& supplier, const std::vector<std::string>& expected,
                       int* wrong) {
        sql::SqliteConnection main(core::MainProperties(session), shopFile, false);
        main.Open();
        auto acc =
            sql::DataSources(settings.DataSourceConfig()).Make(core::AccountsProperties(session));
        acc->Open();
        for (int i = 0; i < 25; ++i) {
            try {
                PartyBillsOutcome r = rules::stock::ReconcilePartyBillsOn(main, *acc, supplier);
                if (Sorted(RowTexts(r.rows, kCols)) != expected) ++*wrong;
            } catch (const std::exception&) {
                ++*wrong;
            }
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(station, "Acme Traders", Sorted(acme), &wrongA);
    std::thread b(station, "Zenith Foods", zenith, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

// The "::" button of the order window: the supplier box's text is the
// supplier; the report window gets ACITGrnReport without coming forward.
TEST_F(PartyBills, TheOrderWindowsButtonShowsTheComparison) {
    session.reports = std::make_unique<report::Reports>();
    goods_received::DeclareReconcileDesigns(*session.reports);
    int fronts = 0;
    session.reports->SetHost({[](QWidget* w) { w->show(); }, [&](QWidget*) { ++fronts; }});
    session.OrderFormMode = 1;
    purchase_orders::frmPurchaseOrder w(session);
    w.Load();
    w.BtnNew_Click();
    sql::Connection* mainBefore = session.MainConnection.get();

    // nothing chosen: nothing runs, and the operator is told what to choose
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    w.btnPartyPurchase_Click();
    EXPECT_EQ(MixCount(), 1);
    EXPECT_FALSE(session.reports->OpenViewer());
    EXPECT_FALSE(session.AccountsConnection);  // not even opened
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text.rfind("Choose a supplier first", 0), 0u) << prompt.Last().text;
    prompt.Clear();

    ASSERT_TRUE(w.SupplierID.ChooseRowWhere("SupplierName", "Acme Traders"));
    w.btnPartyPurchase.click();
    // the comparison's rows are made off the window's thread: the click may
    // return before they are in
    ASSERT_TRUE(fixtures::ReportRunEnded(*session.reports));
    report::frmPrint* viewer = session.reports->OpenViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(fronts, 0);
    EXPECT_EQ(session.SharedRs.RecordCount(), 7);
    std::string shown;
    for (const std::string& line : fixtures::ShownLinesOf(*viewer->CRV)) shown += line + "\n";
    EXPECT_NE(shown.find("Acme Traders"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Zenith"), std::string::npos) << shown;
    EXPECT_EQ(session.MainConnection.get(), mainBefore);
    EXPECT_TRUE(prompt.shown.empty());

    // a failing statement is told, and the window stays
    auto* db = dynamic_cast<sql::SqliteConnection*>(session.MainConnection.get());
    fixtures::Raw(*db,
                  "CREATE TRIGGER refuse_mix BEFORE INSERT ON MixInvoice "
                  "BEGIN SELECT RAISE(ABORT, 'insert refused'); END");
    w.btnPartyPurchase_Click();
    ASSERT_TRUE(fixtures::ReportRunEnded(*session.reports));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.Last().text.find("insert refused"), std::string::npos);
    EXPECT_EQ(MixCount(), 7);
}

// The comparison in two steps, as the order window makes it off its thread:
// the rows made on a connection that may write only tables of its own are
// the one-step run's, the shop's MixInvoice untouched until KeepPartyBills
// writes them; stopped at any statement, the run ends with ReadStopped and
// leaves no copy behind.
TEST_F(PartyBills, TheRowsMadeOnAWorkerAndStoppedAtAnyStatement) {
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    const rules::stock::PartyAccounts a =
        rules::stock::ReadPartyAccounts(*accounts, "  Acme Traders ");
    EXPECT_EQ(a.supplier, "Acme Traders");
    EXPECT_EQ(a.entries.size(), 4u);
    auto* db = dynamic_cast<sql::SqliteConnection*>(session.MainConnection.get());
    ASSERT_NE(db, nullptr);
    std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    std::atomic<bool> stop{false};
    sql::RunWatch watch;
    watch.stop = &stop;
    long long whole = 0;
    {
        fixtures::StopAtStatement count(*worker, stop, -1);
        const PartyBillsOutcome r = rules::stock::PartyBillsRows(count, a, watch);
        ASSERT_EQ(r.state, PartyBillsOutcome::State::Done);
        EXPECT_EQ(Sorted(RowTexts(r.rows, kCols)), Sorted(acme));
        EXPECT_EQ(r.notes, 3);
        EXPECT_EQ(r.entries, 4);
        whole = count.Statements();
        // the shop's table as it was, until the window keeps the rows
        EXPECT_EQ(MixCount(), 1);
        rules::stock::KeepPartyBills(*session.MainConnection, r.rows);
        EXPECT_EQ(
            Sorted(RowTexts(session.MainConnection->Execute("select * from MixInvoice"), kCols)),
            Sorted(acme));
    }
    Shop("delete from MixInvoice");
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    ASSERT_GT(whole, 2);
    for (long long at = 1; at < whole; ++at) {
        SCOPED_TRACE("statement " + std::to_string(at) + " of " + std::to_string(whole));
        stop = false;
        fixtures::StopAtStatement stopping(*worker, stop, at);
        EXPECT_THROW(rules::stock::PartyBillsRows(stopping, a, watch), sql::ReadStopped);
        EXPECT_EQ(MixCount(), 1);
        // no copy left on the worker: it reads the shop's table
        EXPECT_EQ(worker->Execute("select count(*) from MixInvoice").Field(0).Number(), 1);
    }
}

// "::" makes the comparison on a connection of its own off the window's
// thread (its workers wait at a gate the test opens), with the report
// window's bar and Cancel. Cancel shows nothing and leaves MixInvoice as
// another station left it; let go, the report window has Acme's rows, and
// MixInvoice holds them.
TEST_F(PartyBills, TheOrderWindowsComparisonIsMadeOffTheWindowsThread) {
    report::RowsRead::ShortRead background(0, 0);
    session.reports = std::make_unique<report::Reports>();
    goods_received::DeclareReconcileDesigns(*session.reports);
    session.reports->SetHost({[](QWidget* w) { w->show(); }, [](QWidget*) {}});
    session.OrderFormMode = 1;
    auto gate = std::make_shared<fixtures::WorkerGate>();
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    purchase_orders::frmPurchaseOrder w(session);
    w.Load();
    w.BtnNew_Click();
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    ASSERT_TRUE(w.SupplierID.ChooseRowWhere("SupplierName", "Acme Traders"));

    w.btnPartyPurchase.click();
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->CRV->Busy());
    QToolButton* cancel = fixtures::BusyReportCancel(*v);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
    EXPECT_EQ(MixCount(), 1);
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;

    w.btnPartyPurchase.click();
    v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->CRV->Busy());
    EXPECT_EQ(MixCount(), 1);
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    std::string shown;
    for (const std::string& line : fixtures::ShownLinesOf(*v->CRV)) shown += line + "\n";
    for (const char* part : {"Acme Traders", "512", "600", "700", "2,500", "-2,400"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;
    EXPECT_EQ(shown.find("Zenith"), std::string::npos) << shown;
    EXPECT_EQ(session.SharedRs.RecordCount(), 7);
    EXPECT_EQ(Sorted(RowTexts(session.MainConnection->Execute("select * from MixInvoice"), kCols)),
              Sorted(acme));
    EXPECT_EQ(session.SqlText, rules::stock::PartyNotesQuery("Acme Traders"));
    EXPECT_GE(gated->workers.load(), 2);
}

}  // namespace
