// The reconciliation of goods-received notes with the accounts vouchers.
#include <gtest/gtest.h>

#include <thread>

#include "app/startup/DemoShop.h"
#include "core/Connections.h"
#include "core/QueryRoutines.h"
#include "core/SessionWindow.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/DbError.h"
#include "core/ui/Adodc.h"
#include "core/ui/Clock.h"
#include "fixtures/ReconcileTestShop.h"
#include "fixtures/Shop.h"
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
    for (const std::string& line : viewer->CRV->ShownLines()) shown += line + "\n";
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
