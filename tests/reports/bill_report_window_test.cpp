// The bill report window driven through its controls: its load, a listing
// printed and its query shown on F9, a summary exported to PDF, a box that
// holds no list refused, the item list narrowed to a department, and a bill
// deleted on its counter and in the office.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ListFill.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Clock.h"
#include "fixtures/DayClosingShop.h"
#include "fixtures/HeldLists.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/TempFolder.h"
#include "fixtures/TypedKeys.h"
#include "items/ItemReports.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "tests/fixtures/Waits.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using reports::FrmBillReport;
using Strings = std::vector<std::string>;

bool AnyContains(const Strings& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class BillReportWindowTest : public dayclosingtest::DayClosingShop {
  protected:
    void SetUp() override {
        DayClosingShop::SetUp();
        session.prompt = &prompt;
        session.ShopName = "Brivalto Test";
        session.MainConnectionString = "office";
        session.reports = std::make_unique<report::Reports>();
        items::DeclareItemDesigns(*session.reports);
        reports::DeclareReportDesigns(*session.reports);
        fixtures::Shop shop(Main());
        shop.AddNamedDepartments({"Grocery", "O'Brien Dairy"});
        for (fixtures::ItemRow item : {fixtures::BareItem(100, "Basmati rice", 1),
                                       fixtures::BareItem(200, "Fresh milk", 2)}) {
            item.stocked = 1;
            shop.AddItem(item);
        }
        Main().Execute("insert into UserMaster (UserID, UserName) values (7, 'Ali')");
        // the office copies of counter 1's bills 57 (cash) and 58 (type 6)
        // of the day, each of one line of item 100; bill 57 is also on the
        // till of counter 1
        Bill(Main(), 1, 57, kDay, 1, 1, 300);
        Bill(Main(), 1, 58, kDay, 6, 1, 150);
        Bill(*tills.Open(1), 1, 57, kDay, 1, 1, 300);
        // what listings 3 and 4 and summaries 6 and 7 list: the office's
        // copy of bill 20 cleared at counter 1, a goods-received note and a
        // return to the supplier, each of a line of item 100, all of the day
        Bill(Main(), 1, 20, kDay, 1, 1, 200, false);
        Main().Execute("insert into BillMasterClear select * from BillMaster where BillNo = 20");
        Main().Execute("delete from BillMaster where BillNo = 20");
        Cleared(Main(), 1, 20, 1, 1, 2, 100);
        for (const int types : {1, 0})
            Main().Execute(
                "insert into Purchase (GrnNo, Types, GrnDate, SupplierId) values (?, ?, "
                "'07/05/2011', 4)",
                {700 + types, types});
        for (const int types : {1, 0})
            Main().Execute(
                "insert into PurchaseDetail (GrnNo, types, BarCode, AcceptQty, FreeQty, "
                "DNetTotal) values (?, ?, 100, 3, 0, 90)",
                {700 + types, types});
        w = std::make_unique<FrmBillReport>(session);
        w->Show();
        w->FDate->SetValue(kDay);
        w->TDate->SetValue(kDay);
    }
    void TearDown() override {
        w.reset();
        session.reports.reset();
    }

    Strings Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : Strings{};
    }
    void Choose(int code) {
        for (int r = 0; r < w->dbPrint->Rows(); ++r)
            if (w->dbPrint->CellText(r, "PrintNo") == std::to_string(code))
                w->dbPrint->ChooseRow(r);
    }

    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<FrmBillReport> w;
};

TEST_F(BillReportWindowTest, LoadsAsDesignedAndAfreshAfterClose) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(w->Caption(), std::string(53, ' ') + "Bill Report");
        EXPECT_TRUE(w->OptCash->isChecked());
        for (ui::CheckBox* c :
             {w->chkAllSale, w->AllT, w->TimeOrder, w->AllC, w->AllS, w->AllU, w->AllB, w->AllD,
              w->AllI, w->AllValue, w->chkDiscount, w->optStock})
            EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_FALSE(w->AllDa->isChecked());
        ASSERT_EQ(w->CounterList->Rows(), 12);
        EXPECT_EQ(w->CounterList->CellText(0, 0), "1");
        EXPECT_EQ(w->CounterList->CellText(11, 0), "12");
        ASSERT_EQ(w->ShiftID->Rows(), 2);
        EXPECT_EQ(w->ShiftID->CellText(1, "ShiftName"), "Evening");
        Strings codes;
        for (int r = 0; r < w->dbPrint->Rows(); ++r) codes.push_back(w->dbPrint->CellText(r, 0));
        EXPECT_EQ(codes, (Strings{"", "1", "2", "3", "4", "5", "8", "6", "7"}));
        EXPECT_EQ(w->dbPrint->CellText(6, "PrintReport"), " Profit of Sale Summary Print ");
        ASSERT_EQ(w->UserList->Rows(), 2);  // the blank row, then Ali
        EXPECT_EQ(w->UserList->CellText(1, "UserName"), "Ali");
        EXPECT_EQ(w->DepartmentID->Rows(), 2);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
        EXPECT_EQ(w->Items->Rows(), 2);
        EXPECT_FALSE(w->btnDelete->isHidden());
        EXPECT_EQ(w->qText->Text(), "");
        w->AllD->setChecked(false);
        w->qText->SetText("left over");
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
        EXPECT_FALSE(w->IsLoaded());
        w = std::make_unique<FrmBillReport>(session);
        w->Show();
    }
}

TEST_F(BillReportWindowTest, PrintShowsTheChosenListingAndF9ItsQuery) {
    Choose(1);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    const Strings lines = Shown();
    // Listing 1 lists posted bills; listing 3 the bills cleared at the counters.
    EXPECT_TRUE(AnyContains(lines, "Bill Detail Report")) << lines.size();
    EXPECT_FALSE(AnyContains(lines, "Cleared"));
    EXPECT_TRUE(AnyContains(lines, "Basmati rice"));
    EXPECT_TRUE(AnyContains(lines, "150.00"));  // bill 58, of type 6
    EXPECT_EQ(prompt.Count(), 0);
    w->qText->setFocus();
    QTest::keyClick(w->qText, Qt::Key_F9);
    EXPECT_EQ(w->qText->Text(), session.SqlText);
    EXPECT_EQ(w->qText->Text(),
              "Select * from BillReport WHERE BILLNo IS NOT NULL   and (Billdate between "
              "'07/05/2011' and '07/05/2011') and Types in (1,2,3,0,4,6)  Order by "
              "BillTime,Counterid,BillDate,BillNo,UserName ");
    for (int code : {3, 4}) {
        Choose(code);
        QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
        EXPECT_TRUE(AnyContains(Shown(), "Cleared Bill Detail Report")) << code;
    }
    Choose(2);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    EXPECT_FALSE(AnyContains(Shown(), "Cleared"));
}

TEST_F(BillReportWindowTest, AShiftOrUserTypedThatNamesNoRowIsRefusedNamingItsBox) {
    struct Case {
        ui::DataCombo* list;
        ui::CheckBox* all;
        int row;  // the row chosen first
        const char* typed;
        const char* box;
    };
    // a bill of the evening shift too, so that each row chosen lists a bill
    Bill(Main(), 1, 59, kDay, 1, 2, 80);
    for (const Case& c : {Case{w->UserList, w->AllU, 1, "Nobody", "User Name: \"Nobody\""},
                          Case{w->ShiftID, w->AllS, 1, "Night", "Shift: \"Night\""}}) {
        SCOPED_TRACE(c.box);
        Choose(1);
        c.list->ChooseRow(c.row);
        QTest::mouseClick(c.all, Qt::LeftButton);
        ASSERT_FALSE(c.all->isChecked());
        typed::Into(*c.list->lineEdit(), c.typed);
        const report::frmPrint* viewerBefore = session.reports->OpenViewer();
        const Strings before = Shown();
        prompt.Clear();
        QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text.rfind(c.box, 0), 0u) << prompt.Last().text;
        // nothing ran: the report window shows what it showed
        EXPECT_EQ(session.reports->OpenViewer(), viewerBefore);
        EXPECT_EQ(Shown(), before);
        // A row's own name is taken.
        c.list->ChooseRow(c.row);
        prompt.Clear();
        QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
        EXPECT_EQ(prompt.Count(), 0);
        EXPECT_TRUE(AnyContains(Shown(), "Bill Detail Report"));
        QTest::mouseClick(c.all, Qt::LeftButton);
    }
}

TEST_F(BillReportWindowTest, TheBlankRowShowsNothingAndSaysWhatToChoose) {
    w->dbPrint->ChooseRow(0);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Choose a report in \"PrintType\": Print has nothing to print without one.");
}

TEST_F(BillReportWindowTest, ATypedItemListThatIsNoListIsRefusedAndReachesNoQuery) {
    Choose(2);
    QTest::mouseClick(w->AllI, Qt::LeftButton);
    ASSERT_FALSE(w->AllI->isChecked());
    // the box takes typing once its list is in
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    typed::Into(*w->Items->lineEdit(), "100) or (1=1");
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("\"ITEM\""), std::string::npos) << prompt.Last().text;
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    // a list of numbers goes through
    w->Items->lineEdit()->clear();
    typed::Into(*w->Items->lineEdit(), "100, 200");
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_TRUE(AnyContains(Shown(), "Basmati rice"));
}

TEST_F(BillReportWindowTest, ASummaryExportedToPdfCarriesItsTitlePeriodAndRows) {
    Choose(5);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CRV->Zoom(), 95);
    fixtures::TempFolder folder("bill_report_pdf");
    const QString path = QString::fromStdString(folder.File("summary.pdf"));
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part : {"Brivalto Test", "DEPARTMENT ITEM SUMMRY SALE REPORT",
                             "From Tuesday-05-July-2011 To Tuesday-05-July-2011",
                             "Department: Grocery", "Basmati rice", "450.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

TEST_F(BillReportWindowTest, TheItemListNarrowsToTheChosenDepartment) {
    w->AllD->setChecked(false);
    ASSERT_TRUE(w->DepartmentID->ChooseRowWhere("DepartmentName", "O'Brien Dairy"));
    w->FillItemsByDepartment();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    ASSERT_EQ(w->Items->Rows(), 1);
    EXPECT_EQ(w->Items->CellText(0, "Description"), "Fresh milk");
    w->AllD->setChecked(true);
    w->FillItemsByDepartment();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    EXPECT_EQ(w->Items->Rows(), 2);
}

// Every item of the shop is read into the item box off the window's thread:
// with the read held the window is open and answers, the box waits disabled
// and says so. Once read it lists exactly the items by description, none
// chosen by the fill; a barcode typed key by key then finds its item (named
// in Arabic script), and the sale summary printed over it lists that item
// alone, summed over its lines.
TEST_F(BillReportWindowTest, TheItemListIsReadOffTheWindowsThreadAndATypedCodeFindsItsItem) {
    w.reset();
    const std::string rice = "\u0623\u0631\u0632 \u0628\u0633\u0645\u062a\u064a";
    const std::string milk = "\u062d\u0644\u064a\u0628 \u0637\u0627\u0632\u062c";
    fixtures::Shop shop(Main());
    for (fixtures::ItemRow item :
         {fixtures::BareItem(300, rice, 1), fixtures::BareItem(400, milk, 2)}) {
        item.stocked = 1;
        shop.AddItem(item);
    }
    // bill 61 of the day: two lines of the milk, one of the rice
    Bill(Main(), 1, 61, kDay, 1, 1, 0, false);
    for (const auto& [barcode, qty] : {std::pair{400, 2.0}, {300, 1.0}, {400, 3.0}})
        Main().Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
            "Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount, DepartmentID) values "
            "(?, 61, ?, ?, 10, 1, '--', 1, 7, 1, 1, 0, 10, 0, ?)",
            {sql::Value::Date("2011-07-05 00:00:00"), barcode, qty, barcode == 400 ? 2 : 1});
    fixtures::HeldLists held(session);
    w = std::make_unique<FrmBillReport>(session);
    w->Show();
    w->FDate->SetValue(kDay);
    w->TDate->SetValue(kDay);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 1; }, 10000))
        << "the item list was not read off the window's thread";
    EXPECT_TRUE(core::FillingLists(*w));
    EXPECT_FALSE(w->Items->isEnabled());
    EXPECT_EQ(w->Items->Rows(), 0);
    EXPECT_EQ(w->Items->lineEdit()->placeholderText().toStdString(), "Reading the list\u2026");
    // the window answers meanwhile: the blank report row says what to choose
    w->dbPrint->ChooseRow(0);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text.rfind("Choose a report in \"PrintType\"", 0), 0u);
    prompt.Clear();

    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    Strings listed;
    for (int r = 0; r < w->Items->Rows(); ++r)
        listed.push_back(w->Items->CellText(r, "BarCode") + "|" +
                         w->Items->CellText(r, "Description"));
    EXPECT_EQ(listed,
              RowsOf(Main(), "SELECT BarCode, Description FROM Items ORDER BY Description"));
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_TRUE(w->Items->isEnabled());
    EXPECT_EQ(w->Items->Row(), -1);
    EXPECT_EQ(w->Items->Text(), "");
    EXPECT_TRUE(w->Items->lineEdit()->placeholderText().isEmpty());

    QTest::mouseClick(w->AllI, Qt::LeftButton);
    ASSERT_FALSE(w->AllI->isChecked());
    w->Items->setFocus();
    QTest::keyClicks(w->Items->lineEdit(), "400");
    ASSERT_GE(w->Items->Row(), 0) << "the typed barcode found no item";
    EXPECT_EQ(w->Items->Value("Description"), milk);
    EXPECT_EQ(w->Items->Value("BarCode"), "400");
    Choose(5);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    ASSERT_EQ(prompt.Count(), 0) << prompt.Last().text;
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    const Strings lines = Shown();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "400 | " + milk + " | 5.000 | 50.00") !=
                lines.end());
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Grand Total |  | 5.000 | 50.00") !=
                lines.end());
    EXPECT_FALSE(AnyContains(lines, rice));
    EXPECT_FALSE(AnyContains(lines, "Basmati rice"));
}

TEST_F(BillReportWindowTest, DeleteAsksWithNoAsDefaultAndTellsWhatEachDatabaseDid) {
    // no counter chosen: nothing at all
    w->btnDelete_Click();
    EXPECT_EQ(prompt.Count(), 0);
    w->CounterList->SetText("1");
    typed::Into(*w->FBill, "57");
    prompt.answers = {ui::Answer::Yes};
    QTest::mouseClick(w->btnDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_EQ(prompt.shown[0].text,
              " Delete Bill=57 ?  and (Types=1 or types=6) BILLDATE=05/07/2011, COUNTERID= 1");
    EXPECT_TRUE(prompt.shown[0].defaultNo);
    EXPECT_EQ(prompt.shown[0].title, w->Caption());
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Information);
    EXPECT_EQ(prompt.Last().text.rfind("Sucessfully Deleted Bills", 0), 0u);
    EXPECT_EQ(RowsOf(Main(), "select BillNo, Types from BillMaster order by Types, BillNo"),
              (Strings{"-57|-1", "58|6"}));
    EXPECT_EQ(RowsOf(*tills.Open(1), "select BillNo, Types from BillDetail"), Strings{"-57|-1"});
    // counter 3 cannot be reached: said, nothing changed
    prompt.Clear();
    w->CounterList->SetText("3");
    w->btnDelete_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Exclamation);
    EXPECT_NE(prompt.Last().text.find("Counter 3 cannot be reached"), std::string::npos);
}

// A listing holds its lines as packed bytes of the twelve fields it prints,
// not a Value for each of the view's 26: a month of bill lines is 170,000
// of them. Its sheet prints the lines as the rows give them.
TEST_F(BillReportWindowTest, AListingHoldsItsLinesInFewBytes) {
    fixtures::Shop shop(Main());
    struct Item {
        long long barcode;
        const char* description;
        int department;
        double price;
    };
    const Item items[] = {
        {4006381333931,
         "\u0632\u064a\u062a \u0632\u064a\u062a\u0648\u0646 \u0645\u0645\u062a\u0627\u0632 1 "
         "\u0644\u062a\u0631",
         1, 12.35},
        {4006381333948, "Brown loaf", 1, 7.5},
        {4006381333955, "\u062d\u0644\u064a\u0628 \u0637\u0627\u0632\u062c", 2, 123456789.25},
        {4006381333962, "Basmati rice 5kg", 1, 1500.5}};
    for (const Item& i : items) {
        fixtures::ItemRow row = fixtures::BareItem(i.barcode, i.description, i.department);
        row.stocked = 1;
        shop.AddItem(row);
    }
    // bills 100 to 159 of the day on counters 1 to 3, three lines each
    int lines = 2;  // the fixture's bills 57 and 58
    for (int bill = 100; bill < 160; ++bill) {
        const int counter = 1 + bill % 3;
        Bill(Main(), counter, bill, kDay, 1, 1, 0, false);
        for (int k = 0; k < 3; ++k) {
            const Item& item = items[(bill + k) % 4];
            Main().Execute(
                "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
                "Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount, DepartmentID) values "
                "(?, ?, ?, ?, ?, 1, '--', 1, 7, 1, ?, 0, ?, ?, ?)",
                {sql::Value::Date("2011-07-05 00:00:00"), bill,
                 sql::Value(static_cast<std::int64_t>(item.barcode)), k == 1 ? 1.125 : 2.0,
                 item.price, counter, item.price, k == 2 ? 5 : 0, item.department});
            ++lines;
        }
    }
    Choose(1);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    ASSERT_EQ(prompt.Count(), 0);
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    const Strings shown = Shown();  // once its rows are in
    const sql::Recordset& rows = *v->CRV->ReportSource()->Data();
    ASSERT_EQ(rows.RecordCount(), lines);
    EXPECT_EQ(rows.FieldCount(), 12);
    EXPECT_LT(rows.RowBytes(), 100u * static_cast<size_t>(lines));
    for (const char* line :
         {"05/07/2011 | 100 | Ali | 4006381333955 | \u062d\u0644\u064a\u0628 "
          "\u0637\u0627\u0632\u062c | 2.000 | "
          "123,456,789.25 | 246,913,578.50 | 5.00 | 12,345,678.92 | 234,567,899.58",
          "05/07/2011 | 100 | Ali | 4006381333948 | Brown loaf | 1.125 | 7.50 | 8.44 |  | 0.00 | "
          "8.44",
          "05/07/2011 | 100 | Ali | 4006381333931 | \u0632\u064a\u062a "
          "\u0632\u064a\u062a\u0648\u0646 "
          "\u0645\u0645\u062a\u0627\u0632 1 \u0644\u062a\u0631 | 2.000 | 12.35 | 24.70 |  | 0.00 | "
          "24.70"})
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), line) != shown.end()) << line;
}

// Two office computers on one shop: while the other holds the posting lock
// (its Post of the day is under way), every listing and summary printed here
// from the posted or cleared bills says so on its first line, naming that
// computer; the purchase summaries, which read no bill, never do; once the
// lock is free, none does.
TEST_F(BillReportWindowTest, ASheetOverTheBillsPrintedWhileAnotherComputerPostsSaysSo) {
    struct Case {
        int code;
        bool overBills;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, true},  {4, true},
                          {5, true}, {8, true}, {6, false}, {7, false}};
    std::vector<fixtures::PrintedSheet> sheets;
    for (const Case& c : cases)
        sheets.push_back({"code " + std::to_string(c.code),
                          [this, c] {
                              Choose(c.code);
                              QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
                          },
                          c.overBills});
    auto other = fixtures::OpenAgain(static_cast<sql::SqliteConnection&>(Main()));
    fixtures::ExpectSheetsTellAnotherComputerPosting(*other, prompt, sheets,
                                                     [this] { return Shown(); });
}

// A listing whose rows are still being read when Print returns (a long
// one: here every read is made one) is shown once they are in, saying what
// a listing read at once says: the "Not final" line while another computer
// posts, and, instead of a sheet of headings, what it found nothing of.
TEST_F(BillReportWindowTest, AListingReadInTheBackgroundSaysTheSameOnceItsRowsAreIn) {
    report::RowsRead::ShortRead background(0, 0);
    auto other = fixtures::OpenAgain(static_cast<sql::SqliteConnection&>(Main()));
    sql::Connection::LockTry lock = other->TryLock("posting", "OFFICE2 (user Sara), running Post");
    ASSERT_TRUE(lock.hold);
    Choose(1);
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }, 60000));
    Strings lines = Shown();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              "Not final: another computer was working on the counters' bills (OFFICE2 (user "
              "Sara), running Post) while this sheet was made; bills it had not finished are "
              "missing from these figures or counted in them.");
    EXPECT_TRUE(AnyContains(lines, "Basmati rice"));
    lock.hold.reset();
    // the sheet shown stays until the new one's rows are in
    const std::shared_ptr<report::Design> first = v->CRV->ReportSource();
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return v->CRV->ReportSource() != first && v->CRV->Counted(); }, 60000));
    EXPECT_FALSE(AnyContains(Shown(), "Not final"));
    EXPECT_TRUE(AnyContains(Shown(), "Basmati rice"));
    EXPECT_EQ(prompt.Count(), 0);

    // a day without a bill: the message, and no report window
    w->FDate->SetValue(QDate(2011, 5, 8));
    w->TDate->SetValue(QDate(2011, 5, 8));
    QTest::mouseClick(w->BtnPrint, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return (prompt.Count()) == (1); }, 60000));
    EXPECT_NE(prompt.Last().text.find("No bill"), std::string::npos) << prompt.Last().text;
    ASSERT_TRUE(
        fixtures::WaitUntil([&] { return (session.reports->OpenViewer()) == (nullptr); }, 60000));
}

}  // namespace
