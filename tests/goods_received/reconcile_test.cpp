// The reconciliation of goods-received notes with the accounts vouchers.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "app/startup/DemoShop.h"
#include "core/Connections.h"
#include "core/QueryRoutines.h"
#include "core/SessionWindow.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/DbError.h"
#include "core/sql/RunWatch.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Adodc.h"
#include "core/ui/Clock.h"
#include "fixtures/BusyReport.h"
#include "fixtures/ReconcileTestShop.h"
#include "fixtures/Shop.h"
#include "fixtures/ShownReport.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "fixtures/WorkerThreads.h"
#include "goods_received/CheckFramePanel.h"
#include "goods_received/DemoNotes.h"
#include "goods_received/ReconcileReports.h"
#include "rules/AccountsReconciliation.h"

namespace {

using recontest::RowTexts;
using rules::goods_received::ReconcileLayout;
using rules::goods_received::ReconcileList;
using rules::goods_received::ReconcileOutcome;

const std::vector<std::string> kCols = {"BookNo", "SupplierName", "Total", "ACIT"};

// The shop's notes of July 2011 and the accounts' credits:
//   512 balanced (1000 against 1000)
//   600 unbalanced by 100; 610 off by exactly 50 (balanced), 620 by 51
//   700 only in the shop
//   77 only in the accounts (Grn "0", Cheque "77": 0 when read by supplier)
//   88 only in the accounts, from a supplier whose name holds a quote
//   950 a note of the shop's own name, which the book-number run leaves out
// and rows no run may take: a note of 5, an opening-stock note, a deleted
// note, a note of August; a payment, a credit of 0.
class Reconcile : public recontest::ReconcileShop {
  protected:
    void SetUp() override {
        ReconcileShop::SetUp();
        fixtures::Shop(*session.MainConnection)
            .AddSupplier(1, "Acme Traders")
            .AddSupplier(2, "Zenith Foods")
            .AddSupplier(3, "Nova Mills")
            .AddSupplier(4, "Brivalto Cash");
        const std::string d4 = "2011-07-04 00:00:00", d5 = "2011-07-05 00:00:00",
                          d6 = "2011-07-06 00:00:00";
        Note(1000001, 1, d4, 1, 512, 1000);
        Note(2000001, 1, d5, 2, 600, 2500.4);
        Note(1000002, 1, d5, 1, 610, 1050);
        Note(1000003, 1, d6, 1, 620, 1051);
        Note(3000001, 1, d6, 3, 700, 800);
        Note(4000001, 1, d6, 4, 950, 300);
        Note(1000004, 1, d6, 1, 901, 5);                        // net total 5: out
        Note(1000001, 4, d6, 1, 902, 4000);                     // opening stock: out
        Note(1000005, 13, d6, 1, 903, 4000);                    // deleted: out
        Note(1000006, 1, "2011-08-01 00:00:00", 1, 904, 4000);  // after the range
        Voucher(d4, 1, "Acme Traders", "512", "", 1000);
        Voucher(d5, 1, "  Zenith Foods ", "600", "", 2400);
        Voucher(d5, 1, "Acme Traders", "610", "", 1000);
        Voucher(d6, 1, "Acme Traders", "620", "", 1000);
        Voucher(d6, 1, "Acme Traders", "0", "77", 450);
        Voucher(d6, 1, "O'Brien Foods", "", "88", 200);
        Voucher(d6, 2, "Acme Traders", "", "CHQ", 5000);  // a payment: out
        Voucher(d6, 1, "Acme Traders", "905", "", 0);     // no credit: out
        Voucher("2011-08-01 00:00:00", 1, "Acme Traders", "906", "", 4000);
    }

    ReconcileOutcome Run(ReconcileLayout layout, ReconcileList list) {
        // as the panel runs it: the accounts database opened for this run
        ReconcileOutcome out;
        out.state = ReconcileOutcome::State::NoAccounts;
        core::RunWithAccounts(session, [&](sql::Connection& main, sql::Connection& acc) {
            out = rules::goods_received::ReconcileOn(main, acc, session.ShopName, QDate(2011, 7, 4),
                                                     QDate(2011, 7, 6), layout, list);
        });
        return out;
    }
};

TEST_F(Reconcile, EachListShowsExactlyItsRows) {
    const std::string n512 = "512|Acme Traders|1000|-", a512 = "512|Acme Traders|-1000|--",
                      n600 = "600|Zenith Foods|2500|-", a600 = "600|Zenith Foods|-2400|--",
                      n610 = "610|Acme Traders|1050|-", a610 = "610|Acme Traders|-1000|--",
                      n620 = "620|Acme Traders|1051|-", a620 = "620|Acme Traders|-1000|--",
                      n700 = "700|Nova Mills|800|-", a77 = "77|Acme Traders|-450|--",
                      a0 = "0|Acme Traders|-450|--", a88 = "88|O'Brien Foods|-200|--",
                      n950 = "950|Brivalto Cash|300|-";
    struct Case {
        ReconcileLayout layout;
        ReconcileList list;
        std::vector<std::string> rows;
    };
    const auto book = ReconcileLayout::ByBookNumber, party = ReconcileLayout::BySupplier;
    const Case cases[] = {
        {book, ReconcileList::Unbalanced, {n600, a600, n620, a620, n700, a77, a88}},
        {book, ReconcileList::Once, {n700, a77, a88}},
        {book, ReconcileList::SupplierOnce, {n700, a88}},
        {book,
         ReconcileList::All,
         {n512, a512, n600, a600, n610, a610, n620, a620, n700, a77, a88}},
        {party, ReconcileList::Unbalanced, {n600, a600, n620, a620, n700, a0, a88, n950}},
        {party, ReconcileList::Once, {n700, a0, a88, n950}},
        {party, ReconcileList::SupplierOnce, {n700, a88, n950}},
        {party,
         ReconcileList::All,
         {n512, a512, n600, a600, n610, a610, n620, a620, n700, a0, a88, n950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rules::goods_received::ReconcileDesign(c.layout)) + " list " +
                     std::to_string(static_cast<int>(c.list)));
        ReconcileOutcome r = Run(c.layout, c.list);
        ASSERT_EQ(r.state, ReconcileOutcome::State::Done);
        EXPECT_EQ(recontest::Sorted(RowTexts(r.rows, kCols)), recontest::Sorted(c.rows));
        // the accounts database is closed again
        EXPECT_FALSE(session.AccountsConnection->IsOpen());
    }
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(Reconcile, ListsComeInTheirLayoutsOrder) {
    ReconcileOutcome byBook = Run(ReconcileLayout::ByBookNumber, ReconcileList::All);
    std::vector<double> books;
    for (const auto& row : byBook.rows.Rows()) books.push_back(row[2].Number());
    EXPECT_TRUE(std::is_sorted(books.begin(), books.end()));
    ReconcileOutcome byParty = Run(ReconcileLayout::BySupplier, ReconcileList::All);
    std::vector<std::pair<std::string, double>> keys;
    for (const auto& row : byParty.rows.Rows()) keys.emplace_back(row[1].Text(), row[3].Number());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// The shop's name comes from the settings: another shop leaves out its own
// name's rows, and Brivalto's rows stay.
TEST_F(Reconcile, TheShopsOwnRowsGoByTheShopsName) {
    session.ShopName = "Nova";
    ReconcileOutcome r = Run(ReconcileLayout::ByBookNumber, ReconcileList::Once);
    EXPECT_EQ(recontest::Sorted(RowTexts(r.rows, kCols)),
              recontest::Sorted({"77|Acme Traders|-450|--", "88|O'Brien Foods|-200|--",
                                 "950|Brivalto Cash|300|-"}));
    // a blank name takes out nothing
    session.ShopName = "  ";
    r = Run(ReconcileLayout::ByBookNumber, ReconcileList::All);
    EXPECT_EQ(r.rows.RecordCount(), 12);
}

TEST_F(Reconcile, WithNoListChosenNothingRuns) {
    Shop("delete from MixInvoice");
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    ReconcileOutcome r = rules::goods_received::ReconcileOn(
        *session.MainConnection, *accounts, session.ShopName, QDate(2011, 7, 4), QDate(2011, 7, 6),
        ReconcileLayout::ByBookNumber, ReconcileList::None);
    EXPECT_EQ(r.state, ReconcileOutcome::State::NoListChosen);
    EXPECT_EQ(r.rows.RecordCount(), 0);
    EXPECT_EQ(session.MainConnection->Execute("select count(*) from MixInvoice").Field(0).Number(),
              1);
    // the panel opens no accounts database for it: ThePanelRunsAndShowsTheReport
}

// A statement that fails leaves the work table as the last run left it, and
// the accounts database that does not open stops the run before it.
TEST_F(Reconcile, AFailedRunLeavesTheWorkTableAsItWas) {
    ASSERT_EQ(Run(ReconcileLayout::ByBookNumber, ReconcileList::All).rows.RecordCount(), 11);
    auto* db = dynamic_cast<sql::SqliteConnection*>(session.MainConnection.get());
    fixtures::Raw(*db,
                  "CREATE TRIGGER refuse_mix BEFORE INSERT ON MixInvoice WHEN new.ACIT = '--' "
                  "BEGIN SELECT RAISE(ABORT, 'insert refused'); END");
    EXPECT_THROW(Run(ReconcileLayout::BySupplier, ReconcileList::All), sql::DbError);
    EXPECT_EQ(session.MainConnection->Execute("select count(*) from MixInvoice").Field(0).Number(),
              11);
    fixtures::Raw(*db, "DROP TRIGGER refuse_mix");

    settings.Set("Database/AccountsCatalog", "NoSuchAccounts");
    ReconcileOutcome r = Run(ReconcileLayout::BySupplier, ReconcileList::All);
    EXPECT_EQ(r.state, ReconcileOutcome::State::NoAccounts);
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(session.MainConnection->Execute("select count(*) from MixInvoice").Field(0).Number(),
              11);
}

TEST(ReconcileBookNumber, AccountsEntriesReadTheirBookNumberByTheLayout) {
    struct Case {
        sql::Value grn, billno;
        long long byBook, byParty;
    };
    const Case cases[] = {
        {"512", "", 512, 512},        {"0", "77", 77, 0},
        {"", "77", 77, 77},           {"  ", "77", 77, 77},
        {sql::Value(), "77", 77, 77}, {"x12", "77", 77, 0},
        {" 41 ", "77", 41, 41},       {"0", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.grn.IsNull() ? std::string("null") : c.grn.Text()) + "/" + c.billno.Text());
        EXPECT_EQ(rules::documents::AccountsBookNumber(
                      c.grn, c.billno,
                      rules::goods_received::BookNumberRuleOf(ReconcileLayout::ByBookNumber)),
                  c.byBook);
        EXPECT_EQ(rules::documents::AccountsBookNumber(
                      c.grn, c.billno,
                      rules::goods_received::BookNumberRuleOf(ReconcileLayout::BySupplier)),
                  c.byParty);
    }
}

// Two stations reconcile at the same time on one shop database, each over
// its own range: each gets exactly its own rows.
TEST_F(Reconcile, TwoRunsAtOnceEachGetTheirOwnRows) {
    const std::vector<std::string> wholeRange = recontest::Sorted(
        RowTexts(Run(ReconcileLayout::ByBookNumber, ReconcileList::All).rows, kCols));
    const std::vector<std::string> firstDay =
        recontest::Sorted({"512|Acme Traders|1000|-", "512|Acme Traders|-1000|--"});
    ASSERT_EQ(wholeRange.size(), 11u);
    session.MainConnection->Close();

    auto station = [&](QDate from, QDate to, const std::vector<std::string>& expected, int* wrong) {
        auto props = core::MainProperties(session);
        sql::SqliteConnection main(props, shopFile, false);
        main.Open();
        auto acc =
            sql::DataSources(settings.DataSourceConfig()).Make(core::AccountsProperties(session));
        acc->Open();
        for (int i = 0; i < 25; ++i) {
            try {
                ReconcileOutcome r = rules::goods_received::ReconcileOn(
                    main, *acc, "Brivalto", from, to, ReconcileLayout::ByBookNumber,
                    ReconcileList::All);
                if (recontest::Sorted(RowTexts(r.rows, kCols)) != expected) ++*wrong;
            } catch (const std::exception&) {
                ++*wrong;
            }
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(station, QDate(2011, 7, 4), QDate(2011, 7, 6), wholeRange, &wrongA);
    std::thread b(station, QDate(2011, 7, 4), QDate(2011, 7, 4), firstDay, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

// The panel as the goods-received window holds it: hidden until lblCheck is
// double-clicked; a run without a list chosen says so and does nothing; a run
// shows its list in the report window without bringing it forward; the check
// dates fill the purchase list.
TEST_F(Reconcile, ThePanelRunsAndShowsTheReport) {
    session.reports = std::make_unique<report::Reports>();
    goods_received::DeclareReconcileDesigns(*session.reports);
    core::SessionWindow window(session);
    QGroupBox frame(&window);
    ui::Adodc adoPurchase(&window, "adoPurchase");
    adoPurchase.SetConnectionSlot(&session.MainConnection);
    goods_received::CheckFramePanel panel(
        window, frame, window, [] { return 1; }, adoPurchase);
    window.show();
    EXPECT_FALSE(frame.isVisible());
    panel.lblCheck_DblClick();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(panel.FChkGrn.Value(), ui::Today());

    Shop("delete from MixInvoice");
    panel.FChkGrn.SetValue(QDate(2011, 7, 4));
    panel.tChkGrn.SetValue(QDate(2011, 7, 6));
    panel.btnGrnDiff_Click();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.Last().text.find("Choose the list"), std::string::npos);
    EXPECT_FALSE(session.AccountsConnection);
    EXPECT_FALSE(session.reports->OpenViewer());

    panel.chkOne.SetValue(true);
    EXPECT_EQ(panel.ChosenList(), ReconcileList::Once);
    panel.btnGrnDiff_Click();
    report::frmPrint* viewer = session.reports->OpenViewer();
    ASSERT_TRUE(viewer);
    std::string shown;
    for (const std::string& line : fixtures::ShownLinesOf(*viewer->CRV)) shown += line + "\n";
    EXPECT_NE(shown.find("Nova Mills"), std::string::npos) << shown;
    EXPECT_NE(shown.find("O'Brien Foods"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Zenith"), std::string::npos) << shown;
    EXPECT_EQ(session.SharedRs.RecordCount(), 3);
    panel.chkSupplier.SetValue(true);
    panel.btnSupplierwise_Click();
    EXPECT_EQ(session.SharedRs.RecordCount(), 3);  // Nova, O'Brien, Brivalto Cash
    EXPECT_EQ(panel.ChosenList(), ReconcileList::SupplierOnce);

    panel.FChkGrn.ChooseDate(QDate(2011, 7, 9));
    EXPECT_EQ(adoPurchase.Recordset().RecordCount(), 7);  // July's type-1 notes
    panel.FChkGrn.SetValue(QDate(2011, 7, 6));
    panel.tChkGrn.ChooseDate(QDate(2011, 8, 1));
    EXPECT_EQ(adoPurchase.Recordset().RecordCount(), 5);
}

// Every row MixInvoice holds, in the order written, each value as SQLite
// stores it (its storage class shows: 12 and 12.0 differ), straight from
// the file.
std::vector<std::string> StoredMix(const std::string& file) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select quote(GrnDate), quote(SupplierName), quote(BookNo), "
                           "quote(Total), quote(ACIT) from MixInvoice order by rowid",
                           -1, &st, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string line;
        for (int i = 0; i < 5; ++i)
            line += (i ? "|" : "") +
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        out.push_back(line);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The run in steps (the accounts read, then the list made on a connection
// that may write only tables of its own, then kept) gives every list of
// both layouts exactly as the one-step run does, and leaves the shop's
// MixInvoice stored as that run leaves it, row for row; the shop's table is
// untouched until it is kept. The run as the window makes it, the list and
// then the rows kept by a connection that may write the shop's tables,
// stopped at any statement, ends with ReadStopped and leaves no copy behind
// and the shop's table as it was.
TEST_F(Reconcile, TheListsMadeOnAWorkerAreTheOneStepRunsAndStopAtAnyStatement) {
    auto* db = dynamic_cast<sql::SqliteConnection*>(session.MainConnection.get());
    ASSERT_NE(db, nullptr);
    std::unique_ptr<sql::Connection> worker = db->NewWorker();
    ASSERT_NE(worker, nullptr);
    const QDate from(2011, 7, 4), to(2011, 7, 6);
    auto mixCount = [&] {
        return session.MainConnection->Execute("select count(*) from MixInvoice").Field(0).Number();
    };
    for (ReconcileLayout layout : {ReconcileLayout::ByBookNumber, ReconcileLayout::BySupplier})
        for (ReconcileList list : {ReconcileList::Unbalanced, ReconcileList::Once,
                                   ReconcileList::SupplierOnce, ReconcileList::All}) {
            SCOPED_TRACE(std::string(rules::goods_received::ReconcileDesign(layout)) + " list " +
                         std::to_string(static_cast<int>(list)));
            const ReconcileOutcome once = Run(layout, list);
            const std::vector<std::string> stored = StoredMix(shopFile);
            Shop("delete from MixInvoice");
            Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
            const rules::goods_received::ReconcileAccounts a =
                rules::goods_received::ReadReconcileAccounts(*accounts, from, to, layout);
            std::atomic<bool> stop{false};
            sql::RunWatch watch;
            watch.stop = &stop;
            fixtures::StopAtStatement count(*worker, stop, -1);
            const ReconcileOutcome r =
                rules::goods_received::ReconcileRows(count, a, session.ShopName, list, watch);
            ASSERT_EQ(r.state, ReconcileOutcome::State::Done);
            EXPECT_EQ(RowTexts(r.rows, {"GrnDate", "BookNo", "SupplierName", "Total", "ACIT"}),
                      RowTexts(once.rows, {"GrnDate", "BookNo", "SupplierName", "Total", "ACIT"}));
            EXPECT_EQ(r.notes, once.notes);
            EXPECT_EQ(r.vouchers, once.vouchers);
            EXPECT_EQ(mixCount(), 1);
            rules::goods_received::KeepReconcile(*session.MainConnection, r.table);
            EXPECT_EQ(StoredMix(shopFile), stored);
        }
    // the last case's rows, by supplier, every row listed
    const std::vector<std::string> storedAll = StoredMix(shopFile);
    Shop("delete from MixInvoice");
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    const rules::goods_received::ReconcileAccounts a = rules::goods_received::ReadReconcileAccounts(
        *accounts, from, to, ReconcileLayout::BySupplier);
    std::unique_ptr<sql::Connection> writer = db->NewWriter();
    ASSERT_NE(writer, nullptr);
    auto makeAndKeep = [&](sql::Connection& c, const sql::RunWatch& watch) {
        const ReconcileOutcome r =
            rules::goods_received::ReconcileRows(c, a, session.ShopName, ReconcileList::All, watch);
        rules::goods_received::KeepReconcile(c, r.table, watch);
    };
    long long statements = 0;
    {
        std::atomic<bool> stop{false};
        sql::RunWatch watch;
        watch.stop = &stop;
        fixtures::StopAtStatement count(*writer, stop, -1);
        makeAndKeep(count, watch);
        statements = count.Statements();
        EXPECT_EQ(StoredMix(shopFile), storedAll);
    }
    Shop("delete from MixInvoice");
    Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    ASSERT_GT(statements, static_cast<long long>(storedAll.size()));
    for (long long at = 1; at < statements; ++at) {
        SCOPED_TRACE("statement " + std::to_string(at) + " of " + std::to_string(statements));
        std::atomic<bool> stop{false};
        sql::RunWatch watch;
        watch.stop = &stop;
        fixtures::StopAtStatement stopping(*writer, stop, at);
        EXPECT_THROW(makeAndKeep(stopping, watch), sql::ReadStopped);
        EXPECT_EQ(mixCount(), 1);
        // no copy left: the connection reads the shop's table and view
        EXPECT_EQ(writer->Execute("select count(*) from MixInvoice").Field(0).Number(), 1);
        EXPECT_EQ(writer->Execute("select Total from MixInEqual").Field(0).Number(), 5);
    }
}

// A shop of two days in May, days under 13 that are not the month: several
// notes of one supplier on a day, a supplier written in Arabic (once with
// blanks around it in the accounts), one note that does not balance (book
// 203, 1,500 received against 1,400 in the accounts) and one off by 5 only
// (book 103, 99.60 received against 95), a note of the shop's own name, and
// a note and a credit of 12 May, after the range.
class ReconcileWindow : public recontest::ReconcileShop {
  protected:
    void SetUp() override {
        ReconcileShop::SetUp();
        fixtures::Shop(*session.MainConnection)
            .AddSupplier(1, "Acme Traders")
            .AddSupplier(2, kArabic)
            .AddSupplier(3, "Zenith Foods")
            .AddSupplier(4, "Brivalto Cash");
        const std::string d3 = "2011-05-03 00:00:00", d9 = "2011-05-09 00:00:00",
                          d12 = "2011-05-12 00:00:00";
        Note(1000001, 1, d3, 1, 101, 1200);
        Note(1000002, 1, d3, 1, 102, 340.25);
        Note(2000001, 1, d3, 2, 201, 875);
        Note(2000002, 1, d3, 2, 202, 410);
        Note(1000003, 1, d9, 1, 103, 99.6);
        Note(2000003, 1, d9, 2, 203, 1500);
        Note(2000004, 1, d9, 2, 204, 260);
        Note(3000001, 1, d9, 3, 301, 650);
        Note(4000001, 1, d9, 4, 950, 300);
        Note(1000004, 1, d12, 1, 104, 700);
        Voucher(d3, 1, "Acme Traders", "101", "", 1200);
        Voucher(d3, 1, "Acme Traders", "102", "", 340);
        Voucher(d3, 1, kArabic, "201", "", 875);
        Voucher(d3, 1, " " + std::string(kArabic) + " ", "202", "", 410);
        Voucher(d9, 1, "Acme Traders", "103", "", 95);
        Voucher(d9, 1, kArabic, "203", "", 1400);
        Voucher(d9, 1, kArabic, "204", "", 260);
        Voucher(d9, 1, "Zenith Foods", "301", "", 650);
        Voucher(d12, 1, "Acme Traders", "104", "", 700);
        // what another station's run left
        Shop("insert into MixInvoice (BookNo, Total, ACIT) values (1, 5, 'IT')");
    }
    static constexpr const char* kArabic = "مخازن الريان";
    std::vector<std::string> Mix() {
        return recontest::Sorted(
            RowTexts(session.MainConnection->Execute("select * from MixInvoice"), kCols));
    }
};

// The check's buttons make their list off the window's thread: the accounts
// entries are read first (on a reader of the accounts database's own), then
// the notes and entries go into a copy of MixInvoice on a worker (held at a
// gate here, so however small the shop the run is long) with the report
// window's bar and Cancel. Cancel shows nothing and leaves MixInvoice as
// another station left it; let go, the sheet has the sums done by hand,
// SharedRs the list's rows and MixInvoice the run's rows. A range without a
// note or entry says so.
TEST_F(ReconcileWindow, TheCheckIsMadeOffTheWindowsThreadWithItsBarAndCancel) {
    report::RowsRead::ShortRead background(0, 0);
    session.reports = std::make_unique<report::Reports>();
    goods_received::DeclareReconcileDesigns(*session.reports);
    session.reports->SetHost({[](QWidget* w) { w->show(); }, [](QWidget*) {}});
    auto gate = std::make_shared<fixtures::WorkerGate>();
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    core::SessionWindow window(session);
    // Every statement on the accounts database, its readers' too, with the
    // thread that ran it: the accounts connection is wrapped as soon as it
    // is opened for a run (the status bar is told then).
    auto accountsLog = std::make_shared<fixtures::StatementLog>();
    session.StatusPanelText = [&](int panel, const std::string&) {
        if (panel == 4 && session.AccountsConnection)
            session.AccountsConnection = std::make_unique<fixtures::LoggedConnection>(
                std::move(session.AccountsConnection), accountsLog, false);
    };
    QGroupBox frame(&window);
    ui::Adodc adoPurchase(&window, "adoPurchase");
    adoPurchase.SetConnectionSlot(&session.MainConnection);
    goods_received::CheckFramePanel panel(
        window, frame, window, [] { return 1; }, adoPurchase);
    window.show();
    panel.lblCheck_DblClick();
    panel.FChkGrn.SetValue(QDate(2011, 5, 3));
    panel.tChkGrn.SetValue(QDate(2011, 5, 11));
    panel.chkAll.SetValue(true);
    const std::string notesQuery = rules::goods_received::ReconcileNotesQuery(
        rules::goods_received::ReconcileRange(QDate(2011, 5, 3), QDate(2011, 5, 11)));
    const std::vector<std::string> before = Mix();

    QTest::mouseClick(&panel.btnGrnDiff, Qt::LeftButton);
    QPointer<report::frmPrint> v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->CRV->Busy());
    EXPECT_EQ(gated->workers, 1);
    QToolButton* cancel = fixtures::BusyReportCancel(*v);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
    EXPECT_EQ(Mix(), before);
    EXPECT_EQ(session.SharedRs.RecordCount(), 0);
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    // the accounts database's connection of the run is closed again (its
    // reader is the fill's)
    EXPECT_FALSE(session.AccountsConnection->IsOpen());

    accountsLog->Forget();
    QTest::mouseClick(&panel.btnGrnDiff, Qt::LeftButton);
    v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->CRV->Busy());
    EXPECT_EQ(Mix(), before);
    gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    EXPECT_EQ(gated->workers, 2);
    EXPECT_NE(gate->RanOn(), std::this_thread::get_id());
    // the accounts entries too were read off the window's thread, on a
    // reader of the accounts database's own
    const std::vector<fixtures::StatementLog::Ran> entriesRead = accountsLog->Naming("VoucherGrns");
    ASSERT_EQ(entriesRead.size(), 1u);
    for (const fixtures::StatementLog::Ran& r : entriesRead) {
        EXPECT_TRUE(r.onWorker) << r.text;
        EXPECT_NE(r.thread, std::this_thread::get_id()) << r.text;
    }
    const std::string a = kArabic;
    // the notes (99.60 and 340.25 stored whole) and the accounts credits
    // negated, book by book; the shop's own note left out
    const std::vector<std::string> all = recontest::Sorted(
        {"101|Acme Traders|1200|-", "101|Acme Traders|-1200|--", "102|Acme Traders|340|-",
         "102|Acme Traders|-340|--", "103|Acme Traders|100|-", "103|Acme Traders|-95|--",
         "201|" + a + "|875|-", "201|" + a + "|-875|--", "202|" + a + "|410|-",
         "202|" + a + "|-410|--", "203|" + a + "|1500|-", "203|" + a + "|-1400|--",
         "204|" + a + "|260|-", "204|" + a + "|-260|--", "301|Zenith Foods|650|-",
         "301|Zenith Foods|-650|--"});
    EXPECT_EQ(recontest::Sorted(RowTexts(session.SharedRs, kCols)), all);
    std::vector<double> books;
    for (const auto& row : session.SharedRs.Rows())
        books.push_back(
            row[static_cast<std::size_t>(session.SharedRs.FieldIndex("BookNo"))].Number());
    EXPECT_TRUE(std::is_sorted(books.begin(), books.end()));
    EXPECT_EQ(Mix(), all);
    EXPECT_EQ(session.SqlText, notesQuery);
    std::string shown;
    for (const std::string& line : fixtures::ShownLinesOf(*v->CRV)) shown += line + "\n";
    // every book's difference 0 but 103's 5 and 203's 100: 105 in all
    for (const std::string& part : {std::string("Book No: 203"), a, std::string("1,500"),
                                    std::string("-1,400"), std::string("Difference")})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;
    EXPECT_EQ(shown.find("Brivalto Cash"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("104"), std::string::npos) << shown;
    int differences = 0;
    std::vector<std::string> nonZero;
    for (const std::string& line : fixtures::ShownLinesOf(*v->CRV)) {
        if (line.find("Difference") == std::string::npos) continue;
        ++differences;
        const std::string figure = line.substr(line.find_last_not_of(" 0123456789,.-") + 1);
        const QString f = QString::fromStdString(figure).trimmed();
        if (f != "0" && f != "0.00" && f != "-0") nonZero.push_back(f.toStdString());
    }
    EXPECT_EQ(differences, 9) << shown;  // eight books and the whole
    EXPECT_EQ(nonZero, (std::vector<std::string>{"5", "100", "105"})) << shown;

    // by supplier, the unbalanced books: 203 and the shop's own note (300
    // against nothing), in supplier, total and book order; MixInvoice keeps
    // every row of the run, the shop's note too
    panel.chkError.SetValue(true);
    QTest::mouseClick(&panel.btnSupplierwise, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] {
        v = session.reports->OpenViewer();
        return v && v->CRV->Counted() && session.SharedRs.RecordCount() == 3;
    }));
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    EXPECT_EQ(RowTexts(session.SharedRs, kCols),
              (std::vector<std::string>{"950|Brivalto Cash|300|-", "203|" + a + "|-1400|--",
                                        "203|" + a + "|1500|-"}));
    std::vector<std::string> withShop = all;
    withShop.push_back("950|Brivalto Cash|300|-");
    EXPECT_EQ(Mix(), recontest::Sorted(withShop));
    EXPECT_EQ(gated->workers, 3);

    // a range of nothing: said, no sheet; MixInvoice emptied as the run
    // leaves it
    panel.FChkGrn.SetValue(QDate(2011, 6, 1));
    panel.tChkGrn.SetValue(QDate(2011, 6, 8));
    QTest::mouseClick(&panel.btnGrnDiff, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !prompt.shown.empty(); }));
    EXPECT_NE(prompt.Last().text.find("nothing to show"), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(session.SharedRs.RecordCount(), 0);
    EXPECT_TRUE(Mix().empty());
}

// The demo shop: two of its orders received, one bill entered as it is and
// one 150 short, beside vouchers that have no note.
TEST(ReconcileDemo, TheDemoShopShowsEveryKindOfRow) {
    // A day on which the demo's orders and notes fall on days of 12 or less
    // that differ from their month.
    ui::FixedToday fixed(QDate(2026, 5, 12));
    fixtures::TempFolder folder("recon_demo");
    core::Settings settings = core::Settings::Defaults(folder.File("data"));
    core::startup::DemoOptions o;
    o.adminPassword = "demo-1";
    o.items = 40;
    core::startup::CreateDemoShop(settings, o);
    core::Session s;
    settings.ApplyTo(s);
    const sql::DataSources sources(settings.DataSourceConfig());
    auto shop = sources.Make(core::MainProperties(s));
    shop->Open();
    auto accounts = sources.Make(core::AccountsProperties(s));
    accounts->Open();
    const QDate today = ui::Today();
    const goods_received::DemoNotes n = goods_received::ReceiveDemoOrders(*shop, *accounts, today);
    EXPECT_EQ(n.notes, 2);
    EXPECT_EQ(n.vouchers, 2);
    EXPECT_EQ(shop->Execute("select count(*) from PoMaster where GrnNo = 1").Field(0).Number(), 2);
    EXPECT_GT(shop->Execute("select count(*) from StockDetail where Types = 1").Field(0).Number(),
              0);
    // Each note is dated the day after its order, entered today, and its
    // ledger rows carry the note's day.
    {
        sql::Recordset notes = shop->Execute(
            "select p.GrnNo, p.GrnDate, p.EntryDate, m.PoDate, (select count(*) from StockDetail "
            "d where d.Types = 1 and d.SrNo = p.GrnNo) as Posted, (select count(*) from "
            "StockDetail d where d.Types = 1 and d.SrNo = p.GrnNo and d.sDate = p.GrnDate) as "
            "OnItsDay from Purchase p inner join PoMaster m on m.PoNo = p.PoNO and m.Types = 1 "
            "where p.Types = 1");
        int seen = 0;
        for (; !notes.Eof(); notes.MoveNext(), ++seen) {
            SCOPED_TRACE(notes.Text("GrnNo"));
            const QDate grn = core::StoredDate(notes.Field("GrnDate"));
            EXPECT_LE(grn.day(), 12);
            EXPECT_NE(grn.day(), grn.month());
            EXPECT_EQ(grn, core::StoredDate(notes.Field("PoDate")).addDays(1));
            EXPECT_EQ(core::StoredDate(notes.Field("EntryDate")), today);
            EXPECT_GT(notes.Number("Posted"), 0);
            EXPECT_EQ(notes.Number("OnItsDay"), notes.Number("Posted"));
        }
        EXPECT_EQ(seen, 2);
    }
    auto rows = [&](ReconcileList list) {
        return RowTexts(
            rules::goods_received::ReconcileOn(*shop, *accounts, s.ShopName, today.addDays(-40),
                                               today, ReconcileLayout::ByBookNumber, list)
                .rows,
            {"BookNo", "ACIT"});
    };
    const std::vector<std::string> unbalanced = rows(ReconcileList::Unbalanced);
    EXPECT_EQ(std::count(unbalanced.begin(), unbalanced.end(), "3102|-"), 1);
    EXPECT_EQ(std::count(unbalanced.begin(), unbalanced.end(), "3102|--"), 1);
    EXPECT_EQ(std::count(unbalanced.begin(), unbalanced.end(), "3101|-"), 0);
    const std::vector<std::string> all = rows(ReconcileList::All);
    EXPECT_EQ(std::count(all.begin(), all.end(), "3101|-"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "3101|--"), 1);
    // the vouchers without a note are listed once
    const std::vector<std::string> once = rows(ReconcileList::Once);
    EXPECT_GE(once.size(), 3u);
    for (const std::string& r : once) EXPECT_EQ(r.substr(r.find('|')), "|--") << r;
}

}  // namespace
